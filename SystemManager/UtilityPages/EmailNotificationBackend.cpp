/*
 * Holds the edited e-mail settings and a copy of them, and exchanges both settings and test mails
 * with the unit through linked parameters. A configuration from the unit is unpacked into a
 * report, queued to the GUI thread and put through the setters, after which it becomes the copy.
 * In the other direction, Send packs the current settings for applyUnitSettings and sendTestEmail.
 * A running mTestAnswerTimer means that a test outcome is awaited, and mUnitSendsEmail, once
 * false, stops further tests.
 */
#include "SystemManager/UtilityPages/EmailNotificationBackend.h"

#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "UnitFirmware/Core/Services/EmailConnectionProfile.h"
#include "UnitFirmware/Core/Services/EmailNotificationManager.h"

#include <cstring>

namespace
{
constexpr UWORD NO_ONE = 0xFFFF;

// The bytes of a text up to its first NUL: a NUL typed or pasted would end the text on the
// wire early and shift everything behind it.
QByteArray WireText(QByteArray bytes)
{
    // Five bytes with a NUL at index 2 come back as the first two; without a NUL the bytes come
    // back unchanged.
    int const nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}
} // namespace

bool cEmailNotificationBackend::sSettings::operator==(sSettings const& o) const
{
    // Every field of the settings has to be compared here: one left out could be edited without
    // settingsChanged noticing.
    return server == o.server && port == o.port && connectionType == o.connectionType && loginName == o.loginName &&
           password == o.password && senderEmail == o.senderEmail && senderName == o.senderName &&
           authType == o.authType && receiverEmail == o.receiverEmail && receiverName == o.receiverName &&
           loggingLevel == o.loggingLevel;
}

cEmailNotificationBackend::cEmailNotificationBackend(cSystemManager& systemManager)
    : cQObjectCppOwned(&systemManager), cNetObject(NAME, NUMBER_OF_PARAMETERS)
{
    setObjectName(QString::fromLatin1(NAME));
    // A queued connection stores a copy of its argument, which Qt can do only for a registered
    // type; without this the reports would never reach the slot.
    qRegisterMetaType<sEmailServerConfigReport>("sEmailServerConfigReport");
    connect(this, &cEmailNotificationBackend::ServerConfigChanged, this,
            &cEmailNotificationBackend::ServerConfigChangedSlot, Qt::QueuedConnection);
    connect(this, &cEmailNotificationBackend::TestEmailResult, this, &cEmailNotificationBackend::TestEmailResultSlot,
            Qt::QueuedConnection);
    mTestAnswerTimer.setSingleShot(true);
    mTestAnswerTimer.setInterval(TEST_ANSWER_TIMEOUT_MS);
    // Giving up does not cancel the test: an outcome that arrives later still replaces this text
    // through TestEmailResultSlot.
    connect(&mTestAnswerTimer, &QTimer::timeout, this, [this] {
        TRACE_ERR("E-mail test: no outcome from the unit in %d s", mTestAnswerTimer.interval() / 1000);
        setTestEmailStatus(QString::fromLatin1(NO_ANSWER_TEXT));
    });
    // Linked last, when the signals are connected, so that a configuration or result arriving over
    // the new links finds its slot.
    CreateAssignments(systemManager);
}

cEmailNotificationBackend::~cEmailNotificationBackend()
{
    {
        // Unregistered under the lock before anything is torn down, so the poll thread cannot
        // deliver a message into a half-destroyed object. The inner braces release the lock before
        // the wiping.
        cSyscallMessagesPollLocker lock;
        Unregister();
    }
    // The settings and the copy both hold the password in plain text, so both are wiped.
    WipeEmailPassword(mSettings.password);
    WipeEmailPassword(mCopy.password);
}

void cEmailNotificationBackend::UnregisterAndDeleteLater()
{
    {
        cSyscallMessagesPollLocker lock;
        Unregister();
    }
    deleteLater();
}

void cEmailNotificationBackend::CreateAssignments(cSystemManager& systemManager)
{
    // Without a system builder the object stays unlinked, and its properties can still be edited.
    if (!gSystemBuilder)
        return;
    // A named copy keeps the path's characters alive for the three commands that point into it.
    QByteArray const unitObject = QByteArray(systemManager.ConnectedUnitPath(UNIT_OBJECT_NAME));
    cSyscallMessagesPollLocker lock;
    // Each command pairs parameters of the same number on the two objects. The configuration
    // parameter serves both directions: the unit's reports arrive on it and applyUnitSettings
    // sends on it.
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand(unitObject.constData(), SERVER_CONFIG, NAME, SERVER_CONFIG, true), true);
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand(unitObject.constData(), TEST_RESULT, NAME, TEST_RESULT, true), false);
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand(NAME, TEST_REQUEST, unitObject.constData(), TEST_REQUEST, false), false);
}

// ---- properties

#define EMAIL_SETTER(setter, type, field, signal)                                                                     \
    void cEmailNotificationBackend::setter(type value)                                                                \
    {                                                                                                                 \
        if (mSettings.field == value)                                                                                 \
            return;                                                                                                   \
        mSettings.field = value;                                                                                      \
        emit signal();                                                                                                \
    }
// An equal value returns early, so Apply and the unit's reports raise signals just for the fields
// that differ. The password is not in this list because its old text must be wiped before it is
// replaced.
EMAIL_SETTER(setSmtpAddressString, QString const&, server, smtpAddressStringChanged)
EMAIL_SETTER(setLoginName, QString const&, loginName, loginNameChanged)
EMAIL_SETTER(setSenderEmail, QString const&, senderEmail, senderEmailChanged)
EMAIL_SETTER(setSenderName, QString const&, senderName, senderNameChanged)
EMAIL_SETTER(setReceiverEmail, QString const&, receiverEmail, receiverEmailChanged)
EMAIL_SETTER(setReceiverName, QString const&, receiverName, receiverNameChanged)
#undef EMAIL_SETTER

void cEmailNotificationBackend::setPassword(QString const& value)
{
    // This test also protects the wipe below: a caller passing the stored password itself returns
    // here, before its text is erased.
    if (mSettings.password == value)
        return;
    // Plain assignment would merely let go of the old buffer, with the password still in it.
    WipeEmailPassword(mSettings.password);
    mSettings.password = value;
    emit passwordChanged();
}

// Refuses instead of clamping, and the old value stays: port 65536 is logged as outside 0 to
// 65535. Profile and Send rely on these limits when they narrow the numbers to UWORD and UBYTE,
// where 65536 would turn into 0.
#define EMAIL_RANGE_SETTER(setter, field, maximum, signal)                                                            \
    void cEmailNotificationBackend::setter(int value)                                                                 \
    {                                                                                                                 \
        if (value < 0 || value > (maximum)) {                                                                         \
            TRACE_ERR("E-mail settings: %s %d refused (0 to %d)", #field, value, int(maximum));                      \
            return;                                                                                                   \
        }                                                                                                             \
        if (mSettings.field == value)                                                                                 \
            return;                                                                                                   \
        mSettings.field = value;                                                                                      \
        emit signal();                                                                                                \
    }
EMAIL_RANGE_SETTER(setSmtpPort, port, MAX_PORT, smtpPortChanged)
EMAIL_RANGE_SETTER(setConnectionType, connectionType, MAX_CONNECTION_TYPE, connectionTypeChanged)
EMAIL_RANGE_SETTER(setAuthType, authType, MAX_AUTH_TYPE, authTypeChanged)
EMAIL_RANGE_SETTER(setLoggingLevel, loggingLevel, MAX_LOGGING_LEVEL, loggingLevelChanged)
#undef EMAIL_RANGE_SETTER

void cEmailNotificationBackend::setTestEmailStatus(QString const& value)
{
    if (mTestEmailStatus == value)
        return;
    mTestEmailStatus = value;
    emit testEmailStatusChanged();
}

// ---- the copy

bool cEmailNotificationBackend::settingsChanged() const { return !(mSettings == mCopy); }

void cEmailNotificationBackend::TakeCopyOfSettings()
{
    // The assignment below replaces this password, so its old text is wiped while it can still be
    // reached.
    WipeEmailPassword(mCopy.password);
    mCopy = mSettings;
}

// Changes the page's values alone; nothing is sent to the unit.
void cEmailNotificationBackend::revertSettings() { Apply(mCopy); }

// Goes through the setters rather than assigning the whole structure, because the page learns of a
// restored field from that field's signal.
void cEmailNotificationBackend::Apply(sSettings const& settings)
{
    setSmtpAddressString(settings.server);
    setSmtpPort(settings.port);
    setConnectionType(settings.connectionType);
    setLoginName(settings.loginName);
    setPassword(settings.password);
    setSenderEmail(settings.senderEmail);
    setSenderName(settings.senderName);
    setAuthType(settings.authType);
    setLoggingLevel(settings.loggingLevel);
    setReceiverEmail(settings.receiverEmail);
    setReceiverName(settings.receiverName);
}

// ---- to the unit

cEmailConnectionProfile cEmailNotificationBackend::Profile() const
{
    // A named local, so that the enciphered bytes outlive the constructor call that reads them
    // through data(). The WireText temporaries likewise last until the end of that statement.
    // Server, login and sender texts use the local 8-bit encoding, matching how EntrypointMessage
    // reads them back.
    auto const password = EncipherEmailPassword(mSettings.password);
    return cEmailConnectionProfile(WireText(mSettings.server.toLocal8Bit()).constData(), UWORD(mSettings.port),
                                   WireText(mSettings.loginName.toLocal8Bit()).constData(), password.data(),
                                   WireText(mSettings.senderEmail.toLocal8Bit()).constData(),
                                   WireText(mSettings.senderName.toLocal8Bit()).constData(),
                                   UBYTE(mSettings.connectionType), UBYTE(mSettings.authType));
}

void cEmailNotificationBackend::Send(UWORD method, bool withLevel)
{
    sEmailServerConfig config;
    config.profile = Profile();
    config.triggerLevel = UBYTE(mSettings.loggingLevel);
    // The receiver's two texts are UTF-8, unlike those in the profile, and are read back as UTF-8
    // too.
    config.receiverAddress = WireText(mSettings.receiverEmail.toUtf8());
    config.receiverName = WireText(mSettings.receiverName.toUtf8());
    cSyscallMessagesPollLocker lock;
    // After unregistering there is nobody to send for, so the call ends silently; the callers are
    // not told.
    if (!IsRegistered())
        return;
    // mOutgoing is one message reused for every send, so it is packed and addressed with the lock
    // held.
    config.Pack(mOutgoing, withLevel);
    // No single receiver is named: InformOtherObjects passes the message to the objects linked to
    // this method.
    mOutgoing.mConnectionId = NO_ONE;
    mOutgoing.mDestination = NO_ONE;
    mOutgoing.mSource = NO_ONE;
    mOutgoing.mMethod = method;
    InformOtherObjects(mOutgoing);
}

void cEmailNotificationBackend::applyUnitSettings()
{
    // The copy is taken whether or not the message gets out: from here settingsChanged is false
    // and a revert returns to these values.
    TakeCopyOfSettings();
    Send(SERVER_CONFIG, true);
}

void cEmailNotificationBackend::sendTestEmail()
{
    // Answered locally with the unit's own text; no request is sent and no timer starts.
    if (!mUnitSendsEmail) {
        setTestEmailStatus(QString::fromLatin1(cEmailNotificationManager::SENDS_NO_MAIL_TEXT));
        return;
    }
    setTestEmailStatus(QString::fromLatin1(SENDING_TEST_TEXT));
    // Starting a running timer begins the full wait again, so a second test gets its own time.
    mTestAnswerTimer.start();
    // A test request leaves the level byte out, and the copy is not touched: trying settings does
    // not apply them.
    Send(TEST_REQUEST, false);
}

// ---- from the unit

void cEmailNotificationBackend::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case SERVER_CONFIG: {
        sEmailServerConfig config;
        // Refused as a whole, so a damaged message changes none of the settings.
        if (!config.Unpack(message, true)) {
            TRACE_ERR("E-mail server configuration of %d bytes from the unit refused: cut short or of unknown types",
                      message.GetLength());
            return;
        }
        cEmailConnectionProfile const& profile = config.profile;
        // The report owns its texts and password bytes, so it can wait in the event queue after
        // the message is gone.
        sEmailServerConfigReport report;
        report.server = QString::fromLocal8Bit(profile.GetSMTPServer());
        report.encipheredPassword = profile.GetSMTPServerPasswordQVector();
        report.port = profile.GetPort();
        report.connectionType = profile.GetConnectionType();
        report.loginName = QString::fromLocal8Bit(profile.GetLoginName());
        report.senderEmail = QString::fromLocal8Bit(profile.GetSenderAddress());
        report.senderName = QString::fromLocal8Bit(profile.GetSenderName());
        report.authType = profile.GetAuthenticationType();
        report.loggingLevel = config.triggerLevel;
        report.receiverEmail = QString::fromUtf8(config.receiverAddress);
        report.receiverName = QString::fromUtf8(config.receiverName);
        emit ServerConfigChanged(report);
        return;
    }
    case TEST_RESULT: {
        // The whole text, up to its NUL or the message's end: a failure carries the server's
        // reply and the TLS error, far beyond the 255 bytes of a setting.
        if (message.GetLength() == 0) {
            TRACE_ERR("E-mail test result refused: it is empty");
            return;
        }
        char const* text = reinterpret_cast<char const*>(message.GetDataBuffer());
        // The search for the NUL is bounded by the message length, so a text without one is taken
        // whole and nothing beyond the data is read.
        emit TestEmailResult(QString::fromUtf8(text, int(qstrnlen(text, message.GetLength()))));
        return;
    }
    default: cNetObject::EntrypointMessage(message);
    }
}

void cEmailNotificationBackend::ServerConfigChangedSlot(sEmailServerConfigReport Report)
{
    // The unit's values replace edits not yet applied. A number outside its range is refused by
    // its setter, and the previous one then stays in the settings and in the copy.
    setSmtpAddressString(Report.server);
    setSmtpPort(Report.port);
    setConnectionType(Report.connectionType);
    setLoginName(Report.loginName);
    // The decipher call gets a bare pointer with no length, so the size is checked first; a wrong
    // size gives an empty password.
    QString password = Report.encipheredPassword.size() == cEmailConnectionProfile::PASSWORD_SIZE
                           ? DecipherEmailPassword(Report.encipheredPassword.constData())
                           : QString();
    setPassword(password);
    WipeEmailPassword(password);
    setSenderEmail(Report.senderEmail);
    setSenderName(Report.senderName);
    setAuthType(Report.authType);
    setLoggingLevel(Report.loggingLevel);
    setReceiverEmail(Report.receiverEmail);
    setReceiverName(Report.receiverName);
    // Taken after the last setter, so the page shows no unsaved changes following a report.
    TakeCopyOfSettings();
}

void cEmailNotificationBackend::TestEmailResultSlot(QString Result)
{
    // Read before the stop, which would make isActive false in every case.
    bool const awaited = mTestAnswerTimer.isActive();
    mTestAnswerTimer.stop();
    // The unit announces that it sends no mail with this fixed text, either unasked or as the
    // answer to a test. In both cases the flag goes false, with one signal; only the answer to a
    // test reaches the status line.
    if (Result == QLatin1String(cEmailNotificationManager::SENDS_NO_MAIL_TEXT)) {
        if (mUnitSendsEmail) {
            mUnitSendsEmail = false;
            emit unitSendsEmailChanged();
        }
        // Told as the page linked: the page's note says it, the status line stays clear.
        if (!awaited)
            return;
    }
    // Reached by an ordinary outcome even when the wait has already run out, so a late result is
    // still shown.
    setTestEmailStatus(Result);
}
