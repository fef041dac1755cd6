#pragma once
// The firmware updater ("SM Updater Backend", 7 parameters numbered like the unit's "Update
// Uploader"): finds a unit by name or dotted address (an empty name is the offline unit in
// this program), links itself with the unit's uploader, sends the firmware package (the one
// packaged for the unit's type, or a file the user picked) with the administrator's password
// value, shows the versions the unit reports, and on the user's confirmation follows the unit
// through its restart until it reports the outcome. It lives as long as the system manager, so
// a unit can be updated without being connected to it.
//
// Uploader parameters: 0x1000 confirm, 0x1001 cancel, 0x1002 the file, 0x1003 ready (current
// unit, current M4, new unit, new M4 version), 0x1004 cannot begin (a text), 0x1005 the
// administrator password value, 0x1006 the outcome after the restart (code, "did not reboot"
// flag, current unit and M4 versions, status text).
//
// When the unit is found again but reports no outcome, the update counts as done only when the
// version the unit then reports is the one that was sent.
//
// Threads: parameter messages arrive on the message-poll thread and are handed on as queued
// signals; every state change happens on the GUI thread, which creates the discovery objects
// and the file sender and sends under the message-poll lock. The password is never kept, shown
// or logged: only its password value, and that never logged either.
#include "SystemManager/QObjectCppOwned.h"
#include "TWNet/Core/NetObject.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <atomic>

class cDiscoveryObject;
class cSystemManager;
class cTestDottedIPAddress;
class cTWNetFileSender;

class cUpdaterBackend : public cQObjectCppOwned, public cNetObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasPackagedFirmware READ hasPackagedFirmware NOTIFY packagedFirmwareChanged)
    Q_PROPERTY(QString unitName READ unitName NOTIFY unitNameChanged)
    Q_PROPERTY(QString unitTypeString READ unitTypeString NOTIFY updateStatusChanged)
    Q_PROPERTY(QString updateStatus READ updateStatus NOTIFY updateStatusChanged)
    Q_PROPERTY(QString uploadedUnitFirmwareVersion READ uploadedUnitFirmwareVersion NOTIFY uploadedFirmwareVersionChanged)
    Q_PROPERTY(QString uploadedM4FirmwareVersion READ uploadedM4FirmwareVersion NOTIFY uploadedFirmwareVersionChanged)
    Q_PROPERTY(QString currentUnitFirmwareVersion READ currentUnitFirmwareVersion NOTIFY currentFirmwareVersionChanged)
    Q_PROPERTY(QString currentM4FirmwareVersion READ currentM4FirmwareVersion NOTIFY currentFirmwareVersionChanged)
    Q_PROPERTY(bool readyToUpdate READ readyToUpdate NOTIFY readyToUpdateChanged)
    Q_PROPERTY(bool finishedUpload READ finishedUpload NOTIFY finishedUploadChanged)
    Q_PROPERTY(bool isDowngrade READ isDowngrade NOTIFY readyToUpdateChanged)
    Q_PROPERTY(int updateProgressElapsed READ updateProgressElapsed NOTIFY updateProgressElapsedChanged)
    Q_PROPERTY(bool updateSuccessful READ updateSuccessful NOTIFY updateSuccessfulChanged)
    Q_PROPERTY(bool updateFailed READ updateFailed NOTIFY updateFailedChanged)
    Q_PROPERTY(int unitBeingUpdatedType READ unitBeingUpdatedType NOTIFY updateStatusChanged)
    Q_PROPERTY(bool unitBeingUpdatedIsDevMode READ unitBeingUpdatedIsDevMode NOTIFY currentFirmwareVersionChanged)
    Q_PROPERTY(int uploadNoProgressSeconds READ uploadNoProgressSeconds NOTIFY uploadNoProgressSecondsChanged)
    Q_PROPERTY(bool checkingAddress READ checkingAddress NOTIFY checkingAddressChanged)
public:
    static constexpr char const* OBJECT_NAME = "SM Updater Backend";
    static constexpr char const* UNIT_OBJECT_NAME = "Update Uploader";
    static constexpr char const* DISCOVERY_NAME = "SM Updater Discovery Object";
    static constexpr char const* FILE_SENDER_NAME = "SM UpdaterFile Sender";
    static constexpr UWORD NUMBER_OF_PARAMETERS = 7;
    enum eParameter : UWORD {
        P_CONFIRM = 0x1000,
        P_CANCEL = 0x1001,
        P_FILE = 0x1002,
        P_READY = 0x1003,
        P_CANNOT_BEGIN = 0x1004,
        P_ADMIN_PASSWORD = 0x1005,
        P_OUTCOME = 0x1006,
    };
    static constexpr int MAX_UNIT_NAME_LENGTH = 63;
    static constexpr int TICK_MS = 1000;
    static constexpr int RECONNECT_AFTER_TICKS = 30;
    static constexpr int REPORT_COUNTDOWN_TICKS = 5;
    static constexpr int RECONNECT_RETRIES = 60;
    // The longest wait for the system builder to make the links before the upload.
    static constexpr int LINK_WAIT_MS = 60000;
    static constexpr char const* NO_CONTACT_TEXT = "Unable to contact unit";

    // resources: the folder that holds "PackagedFirmware" and "PackagedFirmware32".
    explicit cUpdaterBackend(cSystemManager& systemManager, QString resources = QString());
    ~cUpdaterBackend() override;

    bool hasPackagedFirmware() const { return mHasPackagedFirmware; }
    // Another folder for the packaged firmware (tests); the flag follows it.
    void SetResourcesFolder(QString const& resources);
    QString unitName() const { return mUnitName; }
    QString unitTypeString() const;
    QString updateStatus() const { return mUpdateStatus; }
    QString uploadedUnitFirmwareVersion() const { return mUploadedUnitVersion; }
    QString uploadedM4FirmwareVersion() const { return mUploadedM4Version; }
    QString currentUnitFirmwareVersion() const { return mCurrentUnitVersion; }
    QString currentM4FirmwareVersion() const { return mCurrentM4Version; }
    bool readyToUpdate() const { return mReadyToUpdate; }
    bool finishedUpload() const { return mFinishedUpload; }
    bool isDowngrade() const { return mIsDowngrade; }
    int updateProgressElapsed() const { return mUpdateProgressElapsed; }
    bool updateSuccessful() const { return mUpdateSuccessful; }
    bool updateFailed() const { return mUpdateFailed; }
    int unitBeingUpdatedType() const;
    bool unitBeingUpdatedIsDevMode() const { return CheckIfDevVersion(mCurrentUnitVersion); }
    int uploadNoProgressSeconds() const { return mUploadNoProgressSeconds; }
    bool checkingAddress() const { return !mAddressTest.isNull(); }

    Q_INVOKABLE void uploadPackagedFirmware(QString UnitName, QString AdminPassword);
    Q_INVOKABLE void uploadFirmware(QString UnitName, QUrl Location, QString AdminPassword);
    Q_INVOKABLE void confirmUpdate();
    Q_INVOKABLE void cancelUpdate();
    // Whether anything answers at the address as a unit would, tried beside the GUI thread (a
    // silent address takes seconds to give up on): the answer comes as dottedAddressChecked.
    // On failure the main dialog says "Unable to contact unit". A new check replaces one that
    // is still running, whose answer then never comes.
    Q_INVOKABLE void checkDottedAddress(QString UnitName);
    Q_INVOKABLE void reestablishConnectionAfterUpdate();

    void UploadFirmwareFile(QString const& name, QString const& path, QString const& password);
    void EntrypointMessage(cTWNetMessage& message) override;
    void UnregisterAndDeleteLater();

    // "V1.31": major 1, minor 3, revision 1 (-1 for a character that is no digit); anything
    // else that does not start with "V" and have five characters gives 0, 0, 0.
    static void GetVersionInfo(QString const& version, int& major, int& minor, int& revision);
    // A development build's version has no "- Rev.".
    static bool CheckIfDevVersion(QString const& version);
    static bool IsOlder(QString const& uploaded, QString const& current);
    // Tests run the clock faster: the tick in ms and the ticks until the unit is sought again.
    void SetTimings(int tickMs, int reconnectAfterTicks);
    bool IsApplying() const { return mUpdateApplying; }
    bool IsLinked() const { return mLinked; }

signals:
    void packagedFirmwareChanged();
    void unitNameChanged();
    void updateStatusChanged();
    void uploadedFirmwareVersionChanged();
    void currentFirmwareVersionChanged();
    void readyToUpdateChanged();
    void finishedUploadChanged();
    void updateProgressElapsedChanged();
    void updateSuccessfulChanged();
    void updateFailedChanged();
    void uploadNoProgressSecondsChanged();
    void dottedAddressChecked(QString UnitName, bool reachable);
    void checkingAddressChanged();
    void ReadyToBeginSignal(QString currentUnit, QString currentM4, QString uploadedUnit, QString uploadedM4);
    void CannotBeginSignal(QString text);
    void ReestablishedConnectionReceivedInfoSignal(int code, bool didNotReboot, QString currentUnit,
                                                   QString currentM4, QString status);

private slots:
    void ReadyToStartUpload();
    void ReadyToBeginSlot(QString currentUnit, QString currentM4, QString uploadedUnit, QString uploadedM4);
    void CannotBeginSlot(QString text);
    void ReestablishedConnectionSlot();
    void ReestablishedConnectionReceivedInfoSlot(int code, bool didNotReboot, QString currentUnit, QString currentM4,
                                                 QString status);
    void ProgressTick();
    void WatchForUploadStall();
    void fileProgressChanged();
    void FileSendFailed();
    void AddressTestEnded();

private:
    void SetUnitName(QByteArray const& name);
    void LinkToUnit(bool unlink);
    void StartSending();
    QByteArray UnitObjectPath() const;
    // The packaged image for the unit type; empty when there is none for it.
    QString PackagedFirmwareFor(int unitType) const;
    void SendParameter(UWORD parameter, QByteArray const& data);
    // Any thread; takes the message-poll lock.
    void SendPasswordOnce();
    void RetireSenderAndDiscovery();
    void SetStatus(QString const& status);
    // The version the unit reported on being found again (empty when it is not known).
    QString ReportedUnitVersion() const;

    cSystemManager& mSystemManager;
    QString mResources;
    bool mHasPackagedFirmware;
    QString mUnitName;
    cTWNetFileSender* mFileSender = nullptr;
    cDiscoveryObject* mDiscovery = nullptr;
    QString mUpdateStatus;
    QString mUploadedUnitVersion;
    QString mUploadedM4Version;
    QString mCurrentUnitVersion;
    QString mCurrentM4Version;
    QString mReconnectedVersion;
    bool mReadyToUpdate = false;
    bool mFinishedUpload = false;
    std::atomic<quint32> mPasswordValue{0};
    std::atomic<bool> mPasswordSent{false};
    QString mFirmwarePath;
    int mFoundUnitType = 4;
    int mUpdateProgressElapsed = 0;
    bool mUpdateSuccessful = false;
    bool mUpdateFailed = false;
    bool mUpdateApplying = false;
    bool mLinked = false;
    int mReportCountdown = 0;
    int mUploadNoProgressSeconds = 0;
    bool mIsDowngrade = false;
    int mTickMs = TICK_MS;
    int mReconnectAfterTicks = RECONNECT_AFTER_TICKS;
    int mLinkWaitRounds = 0;
    QPointer<cTestDottedIPAddress> mAddressTest;
    QString mAddressTested;
    QTimer mStallTimer;
    QTimer mProgressTimer;
    QTimer mLinkWaitTimer;
};
