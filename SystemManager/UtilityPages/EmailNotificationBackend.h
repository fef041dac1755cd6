#pragma once
// The e-mail settings page's backend ("SM Email Notification Backend", 3 parameters numbered
// like the unit's "Email Notification Manager": 0x1000 the server configuration, 0x1001 the
// test request, 0x1002 the test result). It holds the settings the page edits as QML
// properties, takes over every configuration the unit reports, sends the settings when the
// user applies them, and sends test requests with the settings as they stand.
//
// A test mail's outcome is awaited for a bounded time; a unit that mails nothing says so when
// the page links to it, and the page then offers no test.
//
// Beside the settings it keeps a copy of what was last applied or reported, which the page's
// Cancel restores. The password is shown in plain text to the page only: it travels and rests
// enciphered, and is enciphered afresh for every message.
//
// Threads: the unit's messages arrive on the message-poll thread and only raise queued
// signals; the properties change on the GUI thread, which sends under the message-poll lock.
#include "SystemManager/QObjectCppOwned.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetMessage.h"

#include <QMetaType>
#include <QString>
#include <QTimer>
#include <QVector>

class cEmailConnectionProfile;
class cSystemManager;

// A configuration as the unit reported it, on its way to the GUI thread; the password still
// enciphered.
struct sEmailServerConfigReport {
    QString server;
    QVector<unsigned char> encipheredPassword;
    int port = 0;
    int connectionType = 0;
    QString loginName;
    QString senderEmail;
    QString senderName;
    int authType = 0;
    int loggingLevel = 0;
    QString receiverEmail;
    QString receiverName;
};
Q_DECLARE_METATYPE(sEmailServerConfigReport)

class cEmailNotificationBackend : public cQObjectCppOwned, public cNetObject
{
    Q_OBJECT
    Q_PROPERTY(QString smtpAddressString READ smtpAddressString WRITE setSmtpAddressString NOTIFY smtpAddressStringChanged)
    Q_PROPERTY(int smtpPort READ smtpPort WRITE setSmtpPort NOTIFY smtpPortChanged)
    Q_PROPERTY(int connectionType READ connectionType WRITE setConnectionType NOTIFY connectionTypeChanged)
    Q_PROPERTY(QString loginName READ loginName WRITE setLoginName NOTIFY loginNameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString senderEmail READ senderEmail WRITE setSenderEmail NOTIFY senderEmailChanged)
    Q_PROPERTY(QString senderName READ senderName WRITE setSenderName NOTIFY senderNameChanged)
    Q_PROPERTY(int authType READ authType WRITE setAuthType NOTIFY authTypeChanged)
    Q_PROPERTY(QString receiverEmail READ receiverEmail WRITE setReceiverEmail NOTIFY receiverEmailChanged)
    Q_PROPERTY(QString receiverName READ receiverName WRITE setReceiverName NOTIFY receiverNameChanged)
    Q_PROPERTY(int loggingLevel READ loggingLevel WRITE setLoggingLevel NOTIFY loggingLevelChanged)
    Q_PROPERTY(QString testEmailStatus READ testEmailStatus WRITE setTestEmailStatus NOTIFY testEmailStatusChanged)
    Q_PROPERTY(bool unitSendsEmail READ unitSendsEmail NOTIFY unitSendsEmailChanged)
    Q_PROPERTY(int maxEmailAddressStringLength READ maxEmailAddressStringLength CONSTANT)
    Q_PROPERTY(int maxEmailPasswordStringLength READ maxEmailPasswordStringLength CONSTANT)

public:
    static constexpr char const* NAME = "SM Email Notification Backend";
    static constexpr char const* UNIT_OBJECT_NAME = "Email Notification Manager";
    static constexpr UWORD NUMBER_OF_PARAMETERS = 3;
    static constexpr UWORD SERVER_CONFIG = PARAMETER_BASE + 0;
    static constexpr UWORD TEST_REQUEST = PARAMETER_BASE + 1;
    static constexpr UWORD TEST_RESULT = PARAMETER_BASE + 2;
    static constexpr int MAX_TEXT_LENGTH = 127;
    static constexpr int MAX_PORT = 65535;
    static constexpr int MAX_CONNECTION_TYPE = 2;   // TCP, VEV, TLS
    static constexpr int MAX_AUTH_TYPE = 1;         // plain, login
    static constexpr int MAX_LOGGING_LEVEL = 3;     // none, errors, errors and notifications, all
    static constexpr char const* SENDING_TEST_TEXT = "Sending test email...";
    static constexpr char const* NO_ANSWER_TEXT = "No answer from the unit: the test email may not have been sent";
    // Longer than the unit's sender takes for one mail at most (a 5 s connection, 5 s for
    // each answer of the server, 60 s for the message) with one mail ahead of it.
    static constexpr int TEST_ANSWER_TIMEOUT_MS = 180000;

    explicit cEmailNotificationBackend(cSystemManager& systemManager);
    ~cEmailNotificationBackend() override;

    QString smtpAddressString() const { return mSettings.server; }
    int smtpPort() const { return mSettings.port; }
    int connectionType() const { return mSettings.connectionType; }
    QString loginName() const { return mSettings.loginName; }
    QString password() const { return mSettings.password; }
    QString senderEmail() const { return mSettings.senderEmail; }
    QString senderName() const { return mSettings.senderName; }
    int authType() const { return mSettings.authType; }
    QString receiverEmail() const { return mSettings.receiverEmail; }
    QString receiverName() const { return mSettings.receiverName; }
    int loggingLevel() const { return mSettings.loggingLevel; }
    QString testEmailStatus() const { return mTestEmailStatus; }
    // False once the unit has said that it mails nothing (an offline unit): the page offers
    // no test mail.
    bool unitSendsEmail() const { return mUnitSendsEmail; }
    // How long a test mail's outcome is waited for (cases wait less).
    void SetTestAnswerTimeout(int milliseconds) { mTestAnswerTimer.setInterval(milliseconds); }
    int maxEmailAddressStringLength() const { return MAX_TEXT_LENGTH; }
    int maxEmailPasswordStringLength() const { return MAX_TEXT_LENGTH; }

    // Each emits its signal only on a change; a number outside its range is refused.
    void setSmtpAddressString(QString const& value);
    void setSmtpPort(int value);
    void setConnectionType(int value);
    void setLoginName(QString const& value);
    void setPassword(QString const& value);
    void setSenderEmail(QString const& value);
    void setSenderName(QString const& value);
    void setAuthType(int value);
    void setReceiverEmail(QString const& value);
    void setReceiverName(QString const& value);
    void setLoggingLevel(int value);
    void setTestEmailStatus(QString const& value);

    // The settings become the copy and go to the unit.
    Q_INVOKABLE void applyUnitSettings();
    // The settings go back to the copy.
    Q_INVOKABLE void revertSettings();
    // A test mail with the settings as they stand, applied or not.
    Q_INVOKABLE void sendTestEmail();
    // Whether any setting differs from the copy.
    Q_INVOKABLE bool settingsChanged() const;

    void UnregisterAndDeleteLater();

    // cNetObject (message-poll thread).
    void EntrypointMessage(cTWNetMessage& message) override;

signals:
    void smtpAddressStringChanged();
    void smtpPortChanged();
    void connectionTypeChanged();
    void loginNameChanged();
    void passwordChanged();
    void senderEmailChanged();
    void senderNameChanged();
    void authTypeChanged();
    void receiverEmailChanged();
    void receiverNameChanged();
    void loggingLevelChanged();
    void testEmailStatusChanged();
    void unitSendsEmailChanged();

    void ServerConfigChanged(sEmailServerConfigReport Report);
    void TestEmailResult(QString Result);

private slots:
    void ServerConfigChangedSlot(sEmailServerConfigReport Report);
    void TestEmailResultSlot(QString Result);

private:
    struct sSettings {
        QString server;
        int port = 465;
        int connectionType = 1;
        QString loginName;
        QString password;
        QString senderEmail;
        QString senderName;
        int authType = 0;
        QString receiverEmail;
        QString receiverName;
        int loggingLevel = 0;
        bool operator==(sSettings const& other) const;
    };

    void CreateAssignments(cSystemManager& systemManager);
    void TakeCopyOfSettings();
    void Apply(sSettings const& settings);
    // The profile of the settings, with the password freshly enciphered.
    cEmailConnectionProfile Profile() const;
    // Packs the full profile form, the level byte when withLevel, and the receiver; sends it
    // to the objects linked to the method, under the message-poll lock.
    void Send(UWORD method, bool withLevel);

    sSettings mSettings;
    sSettings mCopy;
    QString mTestEmailStatus;
    bool mUnitSendsEmail = true;
    QTimer mTestAnswerTimer;   // GUI thread: runs while a test mail's outcome is awaited
    cTWNetMessage mOutgoing;   // GUI thread, under the message-poll lock
};
