#pragma once
// The application's central object. main creates exactly one, installs it as the
// application's event filter and hands it to QML as "systemManager". It owns the connection
// to at most one unit, everything built for that connection, and the objects that live as
// long as the application: the lists of available and recent units, the busy state, the main
// dialog and the unit-path helpers every page backend reaches the connected unit through.
//
// The class is written in sections, one per area, each implemented in its own source file:
// the object itself (SystemManager.cpp), connecting and logging in, disconnecting and the
// offline unit (SystemManagerConnect.cpp, SystemManagerDisconnect.cpp,
// SystemManagerOffline.cpp), the unit's backends (SystemManagerBackends.cpp, and their table
// in SystemManagerBackendTable.cpp), unit settings
// and event logs (SystemManagerUnitSettings.cpp, SystemManagerEventLogs.cpp), the mixer
// configuration, grid selections, message texts and monitor points
// (SystemManagerMixerConfiguration.cpp) and show files (SystemManagerShowFileSave.cpp,
// SystemManagerShowFileRestore.cpp).
// What QML asks of it that is no work of its own it forwards to helpers: the message texts
// (cMessageTexts), the unit settings' texts (cUnitSettingTexts), the show files' names
// (cShowFileNames), the file dialogs' folders (cFileDialogFolders), the recent-units file
// (cRecentUnitsFile) and the channel colours (cChannelColours).
#include "Common/FileLocations.h"
#include "QtGUIComponents/QQmlObjectListModel.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtBooleanSwitchDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtIntegerSwitchDriver.h"
#include "SystemManager/ApplicationConstants.h"
#include "SystemManager/AvailableUnits.h"
#include "SystemManager/ChannelColours.h"
#include "SystemManager/CrosspointDrivers.h"
#include "SystemManager/EventLogBackend.h"
#include "SystemManager/GridSelectionBuilders.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/CustomControllerConfigTransferClient.h"
#include "SystemManager/MixerPages/MixerPagesBackends.h"
#include "SystemManager/ProcessingPages/XOverGraphBackend.h"
#include "SystemManager/ProcessingPages/MeteringBallisticsBackend.h"
#include "SystemManager/ProcessingPages/MonitoringNetObject.h"
#include "SystemManager/ProcessingPages/RTABackend.h"
#include "SystemManager/ProcessingPages/SignalGeneratorBackend.h"
#include "SystemManager/ProcessingPages/AECBackend.h"
#include "SystemManager/ProcessingPages/AMMManagerBackend.h"
#include "SystemManager/ProcessingPages/ChromaticMeterBackend.h"
#include "SystemManager/ProcessingPages/CopyResetBackend.h"
#include "SystemManager/ProcessingPages/DirectOutFormBackend.h"
#include "SystemManager/ScenePages/SceneManagerBackend.h"
#include "SystemManager/IPController/IPCPopoutManager.h"
#include "SystemManager/IPController/IPCStatusHub.h"
#include "SystemManager/IPController/IPCUnitManager.h"
#include "SystemManager/StatusPages/PortBBackend.h"
#include "SystemManager/StatusPages/ChannelStatusBackend.h"
#include "SystemManager/StatusPages/TavlexStatusBackend.h"
#include "SystemManager/StatusPages/SSLMIDIBackend.h"
#include "SystemManager/StatusPages/ZoneExpanderCrossBackend.h"
#include "SystemManager/UtilityPages/EmailNotificationBackend.h"
#include "SystemManager/ScenePages/AudioPlaybackBackend.h"
#include "SystemManager/ScenePages/ScheduledEventsManagerBackend.h"
#include "SystemManager/UtilityPages/FrontPanelBackend.h"
#include "SystemManager/Library/LibraryManager.h"
#include "SystemManager/UtilityPages/DateTimeUIManager.h"
#include "SystemManager/UtilityPages/UIUserProfileManager.h"
#include "SystemManager/UtilityPages/UpdaterBackend.h"
#include "SystemManager/UtilityPages/UserPermissionsQuery.h"
#include "SystemManager/SystemManagerMixerConfigurationDiscovery.h"
#include "TWNet/Core/TWNetTypes.h"
#include "TWNet/QT/UnitFinder.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QUrl>
#include <QObject>
#include <QSharedMemory>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class QThread;

class cDiscoveryObject;
class cDottedIPAddressConnectionCheck;
class cEventLogClient;
class cMeteringRepeaterBase;
class cMultiUnitFinder;
class cTWNetTCPServer;
class cVBBox;

// The application's unit finder (main creates it before cSystemManager).
extern cMultiUnitFinder* gMultiUnitFinder;

// Bases: the QObject (owned by its creator, never by QML), the class constants, and the one
// receiver of every parameter message that reaches a hub (it counts them while connecting).
class cSystemManager : public QObject,
                       public cTavlexStatusManagerParent,
                       public cParamHubUpdateCallback,
                       public cSystemManagerConstants,
                       public cMixerConfigurationHubOwner
{
    Q_OBJECT
    // Build-time answers.
    Q_PROPERTY(bool isDebugApp READ isDebugApp CONSTANT)
    Q_PROPERTY(bool allowFirmwareSelection READ allowFirmwareSelection CONSTANT)
    Q_PROPERTY(bool allowAECDirectRouting READ allowAECDirectRouting CONSTANT)
    Q_PROPERTY(bool allowOfflineZRX32 READ allowOfflineZRX32 CONSTANT)
    Q_PROPERTY(bool allowOfflineZRX16 READ allowOfflineZRX16 CONSTANT)
    Q_PROPERTY(bool showSplashScreen READ showSplashScreen CONSTANT)
    Q_PROPERTY(QString betaShowInfo READ betaShowInfo CONSTANT)
    Q_PROPERTY(bool useANGLEActiveStatus READ GetANGLEActiveStatus WRITE SetANGLEActiveStatus NOTIFY useANGLEActiveStatusChanged)
    Q_PROPERTY(bool runningOnWindows READ runningOnWindows CONSTANT)
    Q_PROPERTY(bool isMac READ isMac CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    // Busy state and connection state.
    Q_PROPERTY(bool isBusy READ isBusy WRITE setBusy NOTIFY isBusyChanged)
    Q_PROPERTY(bool connectingToUnit READ connectingToUnit NOTIFY connectionStatusChanged)
    Q_PROPERTY(bool connectedToUnit READ connectedToUnit NOTIFY connectionStatusChanged)
    Q_PROPERTY(QString connectedUnitNameOrAddress READ connectedUnitNameOrAddress NOTIFY connectedUnitNameChanged)
    Q_PROPERTY(QString connectedUnitName READ connectedUnitName NOTIFY connectedUnitNameChanged)
    Q_PROPERTY(int connectedUnitType READ connectedUnitType NOTIFY connectionStatusChanged)
    Q_PROPERTY(bool isRunningOffline READ isRunningOffline NOTIFY isRunningOfflineChanged)
    // Available and recent units.
    Q_PROPERTY(QQmlObjectListModelBase* availableUnitsForConnection READ availableUnitsForConnectionModel CONSTANT)
    Q_PROPERTY(QQmlObjectListModelBase* availableRecentUnits READ availableRecentUnitsModel CONSTANT)
    Q_PROPERTY(QQmlObjectListModelBase* availableUnitsExcludingRecent READ availableUnitsExcludingRecentModel CONSTANT)
    Q_PROPERTY(QStringList unavailableRecentUnits READ unavailableRecentUnits NOTIFY unavailableRecentUnitsChanged)
    Q_PROPERTY(QStringList lastConnectedUnits READ lastConnectedUnits NOTIFY lastConnectedUnitsChanged)
    // Selection and modifier keys.
    Q_PROPERTY(int selectedZone READ selectedZone NOTIFY selectedZoneChanged)
    Q_PROPERTY(int selectedInput READ selectedInput NOTIFY selectedInputChanged)
    Q_PROPERTY(int selectedGroup READ selectedGroup NOTIFY selectedGroupChanged)
    Q_PROPERTY(bool shiftKeyDown READ shiftKeyDown NOTIFY shiftKeyDownChanged)
    Q_PROPERTY(bool controlKeyDown READ controlKeyDown NOTIFY controlKeyDownChanged)

public:
    // Connection state.
    enum eConnectionState { NOT_CONNECTED = 0, CONNECTING = 1, CONNECTED = 2 };
    // The recent-units list never holds more names than this after an update.
    static constexpr int MAX_RECENT_UNITS = 10;
    // Unit object paths: host text, "/", object name (at most 127 characters and the end).
    static constexpr std::size_t UNIT_PATH_BUFFER_SIZE = 128;
    static constexpr int CHANNEL_COLOUR_COUNT = cChannelColours::COUNT;
    static constexpr int CHANNEL_CHANGE_DEBOUNCE_MS = 100;
    static constexpr int AUTO_TIME_SYNC_MAX_DISCREPANCY_SECONDS = 120;
    // Told to the user when help is asked for and none is installed beside the program.
    static constexpr char const* HELP_NOT_AVAILABLE_TEXT = "Help is not installed on this computer.";
    static char const* const RECENT_UNITS_FIND_STRING;   // "Brindlet Find"

    cSystemManager();
    ~cSystemManager() override;
    cSystemManager(cSystemManager const&) = delete;
    cSystemManager& operator=(cSystemManager const&) = delete;

    // ---- build-time answers
    bool isDebugApp() const { return false; }
    bool allowFirmwareSelection() const { return false; }
    bool allowAECDirectRouting() const { return false; }
    bool allowOfflineZRX32() const { return true; }
    bool allowOfflineZRX16() const { return true; }
    bool showSplashScreen() const { return true; }
    QString betaShowInfo() const { return QString(); }
    // The platform this build runs on: it names the box-assign key (Cmd or Ctrl) and offers
    // the OpenGL choice where ANGLE is the alternative.
#ifdef Q_OS_WIN
    bool runningOnWindows() const { return true; }
#else
    bool runningOnWindows() const { return false; }
#endif
#ifdef Q_OS_MACOS
    bool isMac() const { return true; }
#else
    bool isMac() const { return false; }
#endif
    QString version() const;
    static void SetANGLERegistryPath(QString path) { mANGLERegistryPath = std::move(path); }
    bool GetANGLEActiveStatus() const { return false; }
    void SetANGLEActiveStatus(bool) {}   // no effect on this platform
    static void StartTimeDelta(char const*) {}
    static void ShowTimeDelta(char const*) {}

    // ---- busy and connection state
    bool isBusy() const { return mIsBusy; }
    void setBusy(bool busy);
    void SetIsBusy(bool busy) { setBusy(busy); }
    bool connectingToUnit() const { return mConnectionState == CONNECTING; }
    bool connectedToUnit() const { return mConnectionState == CONNECTED; }
    int ConnectionState() const { return mConnectionState; }
    QString connectedUnitNameOrAddress() const { return mConnectedUnitNameOrAddress; }
    QString connectedUnitName() const { return mConnectedUnitName; }
    int connectedUnitType() const { return mUnitType; }
    // True while connected (state 2) to the offline unit this process runs.
    bool isRunningOffline() const { return mConnectionState == CONNECTED && mOfflineUnit != nullptr; }
    // True while the offline unit exists in this process, or is being built for the attempt
    // under way (from RunOffline until the clean-up): unit paths are bare names meanwhile.
    bool OfflineUnitExists() const { return mOfflineUnit != nullptr || mOfflineUnitStarting; }
    // True while a build of the offline unit is still running on its thread (also one whose
    // attempt has been cancelled and that is taken down once it ends).
    bool OfflineUnitBuilding() const { return mOfflineBuildThread != nullptr; }

    // ---- unit paths (GUI thread only)
    // The path of a unit object in one shared buffer: the bare name while the offline unit
    // runs in this process, else the unit path, a slash and the name. Use it at once.
    char const* ConnectedUnitPath(char const* name);
    // The same into the caller's buffer of dstSize characters (truncated, always ended).
    void SetConnectedUnitPath(char* dst, char const* name, std::size_t dstSize = UNIT_PATH_BUFFER_SIZE) const;

    // ---- available and recent units
    QQmlObjectListModel<cAvailableUnit>* availableUnitsForConnection() const { return mAvailableUnitsForConnection; }
    QQmlObjectListModel<cAvailableUnit>* availableRecentUnits() const { return mAvailableRecentUnits; }
    QQmlObjectListModel<cAvailableUnit>* availableUnitsExcludingRecent() const { return mAvailableUnitsExcludingRecent; }
    QQmlObjectListModelBase* availableUnitsForConnectionModel() const { return mAvailableUnitsForConnection; }
    QQmlObjectListModelBase* availableRecentUnitsModel() const { return mAvailableRecentUnits; }
    QQmlObjectListModelBase* availableUnitsExcludingRecentModel() const { return mAvailableUnitsExcludingRecent; }
    QStringList unavailableRecentUnits() const { return mUnavailableRecentUnits; }
    QStringList lastConnectedUnits() const { return mLastConnectedUnits; }
    void ReadLastConnectedUnits();
    void WriteLastConnectedUnits();
    // Puts the name first (a connection by that name completed) and keeps at most ten.
    void UpdateLastConnected(QString name);

    // ---- selection and modifier keys
    int selectedZone() const { return mSelectedZone; }
    int selectedInput() const { return mSelectedInput; }
    int selectedGroup() const { return mSelectedGroup; }
    bool shiftKeyDown() const { return mShiftKeyDown; }
    bool controlKeyDown() const { return mControlKeyDown; }

    // cParamHubUpdateCallback (message-poll thread): one more hub message received.
    void ParamHubUpdateCallback() override;

    // Tracks the shift and control modifiers; never consumes an event.
    bool eventFilter(QObject* object, QEvent* event) override;

    // Channel colours 0..7; any other index is reported and answered with the fallback.
    Q_INVOKABLE QColor colourForIndex(int index) const;
    Q_INVOKABLE QColor contrastColourForIndex(int index) const;

signals:
    // Every signal of the QML interface, in one place (each section emits its own).
    void isBusyChanged();
    void showMainDialogSignal(QString dialogMessage, bool jumpToUnitTab = false);
    void jumpToZonesConfigSignal();
    void errorOccurred(int whichComboEntry, QString errorText);
    void notificationOccurred();
    void errorOccurredBeforeStartedSignal(int whichComboEntry, QString errorText);
    void forceViewToLatestError();
    void forceViewToLatestNotification();
    void forceViewToConnectionStatus();
    void useANGLEActiveStatusChanged();
    void restoringConfigChanged();
    void writingConfigChanged();
    void configProgressChanged();
    void showRestoreConfigOptions();
    void templateConfigsChanged();
    void completedRestoringConfig();
    void connectionStatusChanged();
    void HostDisconnectedInternalSignal(UWORD connectionId, std::string host);
    void selectedZoneChanged();
    void selectedInputChanged();
    void selectedGroupChanged();
    void ipcHubChanged();
    void internalGPIOManagerChanged();
    void userProfileManagerChanged();
    void lastConnectedUnitsChanged();
    void unavailableRecentUnitsChanged();
    void availableUnitsChanged();
    void connectedUnitNameChanged();
    void currentUserPermissionsChanged();
    void inputStereosChanged();
    void zoneStereosChanged();
    void unitEventOccurred();
    void localEventOccurred();
    void psu1GoodChanged();
    void psu2GoodChanged();
    void numberOfZonesChanged();
    void shiftKeyDownChanged();
    void controlKeyDownChanged();
    void ioGridChanged();
    void assignGridChanged();
    void audioPlaybackBackendChanged();
    void sceneManagerChanged();
    void scheduledEventsManagerChanged();
    void clockSourceSelectorDriverChanged();
    void audioSyncLockDriverChanged();
    void signalGeneratorBackendChanged();
    void updaterBackendChanged();
    void sceneCrossfadeBackendChanged();
    void numberOfSpareChannelsChanged();
    void delaySettingsUnitInputDriverChanged();
    void delaySettingsUnitZoneDriverChanged();
    void delaySettingsUnitXOverDriverChanged();
    void delaySettingsTemperatureDriverChanged();
    void chromaticMeterBackendChanged();
    void meteringBallisticsBackendChanged();
    void isRunningOfflineChanged();
    void unitTimeSyncNeededSignal();
    void dateTimeManagerChanged();
    void vevMIDIBackendChanged();
    void portBBackendChanged();
    void oldEventsSuppressed();
    void eventLogUnitChanged();
    void eventLogLocalChanged();
    void eventLogCombinedChanged();
    void forceCloseAllPopups();
    void tavlexStatusBackendUnitChanged();
    void rtaBackendChanged();
    void ammManagerBackendChanged();
    void ipcPopoutManagerChanged();
    void directOutFormBackendChanged();
    void monitorPointInfoChanged();
    void libraryManagerChanged();
    void copyResetBackendChanged();
    void inputChannelBackendsNoRHSChanged();
    void zoneChannelBackendsNoRHSChanged();
    void dIPSwitchWarningChanged();
    void unitNumberOfInputsChanged();
    void unitNumberOfMixesChanged();
    void unitNumberOfMicPresChanged();
    void unitNumberOfPlaybackSlotsChanged();
    void emailNotificationBackendChanged();
    void connectionCompletionPercentChanged();
    void aecBackendChanged();
    void unitNumberOfExpanderReturnsChanged();
    void unitNumberOfAECChannelsChanged();
    void hasAECChanged();
    void frontPanelBackendChanged();
    void anyChannelChangedNameOrStereoStatus();

public slots:
    // Available and recent units: the finder's whole list taken again, or one unit heard
    // or lost.
    void AvailableUnitsForConnectionChangedSlot();
    void UnitFoundSlot(sUnit unit);
    void UnitLostSlot(sUnit unit);
    void removeRecentUnit(QString Name);
    void clearRecentUnits();

    void showMainDialog(QString dialogMessage, bool jumpToUnitTab = false);
    void errorOccurredBeforeStartedSlot(int whichComboEntry, QString errorText);
    void groupSelected(int group);
    void jumpToZonesConfig();

    // Debounced name and stereo changes of the strips.
    void anyChannelChangedNameOrStereoStatusSlot();
    void anyChannelChangedNameOrStereoStatusCheckFinishedSlot();


    // =====================================================================================
    // [connect] Connecting and logging in, disconnecting, the offline unit
    // (SystemManagerConnect.cpp, SystemManagerDisconnect.cpp, SystemManagerOffline.cpp).
    // =====================================================================================
public:
    Q_PROPERTY(QString dIPSwitchWarning READ dIPSwitchWarning WRITE setDIPSwitchWarning NOTIFY dIPSwitchWarningChanged)
    Q_PROPERTY(QStringList templateConfigList READ templateConfigList NOTIFY templateConfigsChanged)
    Q_PROPERTY(cUIUserProfileManager* userProfileManager READ userProfileManager NOTIFY userProfileManagerChanged)
    Q_PROPERTY(cUserPermissionsQuery* currentUserPermissions READ currentUserPermissions NOTIFY currentUserPermissionsChanged)
public:
    QString dIPSwitchWarning() const { return mDIPSwitchWarning; }
    void setDIPSwitchWarning(QString warning);
    QStringList templateConfigList() const { return mTemplateConfigList; }
    cUIUserProfileManager* userProfileManager() const { return mUserProfileManager; }
    cUserPermissionsQuery* currentUserPermissions() { return &mCurrentUserPermissions; }
    cDiscoveryObject* DiscoveryObject() const { return mDiscoveryObject; }
    cSystemManagerMixerConfigurationDiscovery* MixerConfigurationHub() const { return mMixerConfigurationHub; }
    cVBBox* OfflineUnit() const { return mOfflineUnit; }
    static quint32 EncryptPassword(QString const& password);
    void NotifyOfCurrentUserPermissionsChanged();
    void UpdateTemplateConfigs();
    void CleanupAfterConnectionFailed();
    void RunOffline(nZRXUnitType::eZRXUnitType type);
    bool GrabUniqueInstanceLockForOfflineUnit(nZRXUnitType::eZRXUnitType type);
    Q_INVOKABLE QString disconnectFromUnitConfirm();
    Q_INVOKABLE void runOfflineBrindlet();
    Q_INVOKABLE void runOfflineTovemark();
    Q_INVOKABLE void runOfflineDunmole();
    Q_INVOKABLE void launchAdditionalInstance();
    // Ends a connection that is still being made (state 1) with the usual clean-up, without a
    // dialog; the busy overlay's "Cancel" button calls it.
    Q_INVOKABLE void cancelConnection();
    // The bounds of the waits while connecting: the whole identification enquiry in action
    // ticks, and the wait for the unit's user profiles in milliseconds (tests shorten them).
    static constexpr int DEFAULT_ENQUIRY_TIME_LIMIT_TICKS = 12 * 125;
    static constexpr int DEFAULT_USER_PROFILES_WAIT_MS = 30000;
    // A unit that failed to boot: its earlier events are awaited at most this many seconds.
    static constexpr int MAX_BOOT_FAILURE_LOG_CHECKS = 10;
    void SetConnectWaitLimits(int enquiryTimeLimitTicks, int userProfilesWaitMs);
    // The login to the offline unit's administrator: a setting that keeps the password's code,
    // never the password; without it the empty password.
    static constexpr char const* OFFLINE_PASSWORD_SETTING = "OfflineUnit/AdminPasswordCode";
    static quint32 OfflineLoginPasswordCode();
    // The code of the password typed for the current connection (0 without one): the unit keeps
    // the same code, so the custom-controller login hashes it instead of the password.
    quint32 ConnectionPasswordCode() const { return mPasswordCode; }
    static void SetOfflineLoginPassword(QString const& password);
    // "ZRX-64", "ZRX-32", "ZRX-16"; "Error" for any other type.
    static char const* OfflineUnitTypeName(int type);
public slots:
    void connectToUnit(QString UnitName, QString UserName, QString Password);
    void changeUser(QString UserName, QString Password);
    void InitialEnquiryCompleteSlot();
    void UserProfilesReceivedSlot();
    void disconnectFromUnit();
    void HostLostComms(UWORD connectionId, std::string reason);
    void HostDisconnected(UWORD connectionId, std::string reason);
private slots:
    void ConnectionCheckSuccess();
    void ConnectionCheckFailed();
private:
    // Connects the current connection table's two signals (at construction and whenever the
    // table is renewed).
    void ConnectConnectionTableSignals();
    QString mDIPSwitchWarning;
    QStringList mTemplateConfigList;
    quint32 mPasswordCode = 0;
    cDiscoveryObject* mDiscoveryObject = nullptr;
    cDottedIPAddressConnectionCheck* mConnectionCheck = nullptr;
    cUIUserProfileManager* mUserProfileManager = nullptr;
    cSystemManagerMixerConfigurationDiscovery* mMixerConfigurationHub = nullptr;
    cUserPermissionsQuery mCurrentUserPermissions;
    cTWNetTCPServer* mOfflineListener = nullptr;
    // The offline unit is built on a thread of its own, under the message-poll lock, so that
    // its construction does not hold up the GUI thread; OfflineUnitBuilt (on the GUI thread)
    // takes the unit over, or takes it down when its attempt has ended meanwhile.
    QThread* mOfflineBuildThread = nullptr;
    cVBBox* mOfflineUnitBuilt = nullptr;   // set by the build thread, read once it has ended
    bool mOfflineUnitStarting = false;
    void OfflineUnitBuilt(QThread* build, int generation);
    // Waits for the build thread to end and answers the unit it built.
    cVBBox* JoinOfflineBuild();
    // Waits for a build still running and takes down a unit no attempt will take over.
    void EndOfflineBuild();
    // Takes down a unit no attempt took over, with the links its build queued, and lets the
    // lock go unless an attempt still wants it.
    void DestroyAbandonedOfflineUnit(cVBBox* unit);
    // A new attempt: connecting and busy, the earlier attempt's answers ignored from now on.
    void BeginConnectionAttempt(QString const& unitName);
    void StartDiscovery(QString const& unitPath);
    void UserProfilesTimedOut();
    void StopConnectTimers();
    void ReportConnectionFailure(QString const& message);
    int mEnquiryTimeLimitTicks = DEFAULT_ENQUIRY_TIME_LIMIT_TICKS;
    int mUserProfilesWaitMs = DEFAULT_USER_PROFILES_WAIT_MS;
    int mBootFailureChecks = 0;
    // The unit's earlier events were seen complete once (reported on the next check, so that
    // they have reached the event list by then).
    bool mBootFailureLogComplete = false;
    // Counts connection attempts; a queued answer of an earlier attempt is ignored.
    int mConnectGeneration = 0;
    QTimer mBootFailureTimer;
    QTimer mEnquiryWatchdog;
    QTimer mUserProfilesTimer;
    // [connect] end

    // =====================================================================================
    // [backends] The unit's backends: built after login, cleared on disconnection
    // (SystemManagerBackends.cpp); a new one is a row of the table (SystemManagerBackendTable.cpp).
    // =====================================================================================
public:
    Q_PROPERTY(int connectionCompletionPercent READ connectionCompletionPercent NOTIFY connectionCompletionPercentChanged)
    Q_PROPERTY(QQmlObjectListModelBase* inputChannelBackends READ inputChannelBackendsModel CONSTANT)
    Q_PROPERTY(QQmlObjectListModelBase* zoneChannelBackends READ zoneChannelBackendsModel CONSTANT)
    Q_PROPERTY(QQmlObjectListModelBase* groupBackends READ groupBackendsModel CONSTANT)
    Q_PROPERTY(QList<QObject*> inputChannelBackendsNoRHS READ inputChannelBackendsNoRHS NOTIFY inputChannelBackendsNoRHSChanged)
    Q_PROPERTY(QList<QObject*> zoneChannelBackendsNoRHS READ zoneChannelBackendsNoRHS NOTIFY zoneChannelBackendsNoRHSChanged)
    Q_PROPERTY(cIPCStatusHub* ipcHub READ ipcHub NOTIFY ipcHubChanged)
    Q_PROPERTY(cIOGridBackend* ioGrid READ ioGrid NOTIFY ioGridChanged)
    Q_PROPERTY(cAssignGridBackend* assignGrid READ assignGrid NOTIFY assignGridChanged)
    Q_PROPERTY(cAudioPlaybackBackend* audioPlaybackBackend READ audioPlaybackBackend NOTIFY audioPlaybackBackendChanged)
    Q_PROPERTY(cSceneManagerBackend* sceneManager READ sceneManager NOTIFY sceneManagerChanged)
    Q_PROPERTY(cScheduledEventsManagerBackend* scheduledEventsManager READ scheduledEventsManager NOTIFY scheduledEventsManagerChanged)
    Q_PROPERTY(cIPCUnitManager* internalGPIOManager READ internalGPIOManager NOTIFY internalGPIOManagerChanged)
    Q_PROPERTY(cQtIntegerSwitchDriver* clockSourceSelectorDriver READ clockSourceSelectorDriver NOTIFY clockSourceSelectorDriverChanged)
    Q_PROPERTY(cQtBooleanSwitchDriver* audioSyncLockDriver READ audioSyncLockDriver NOTIFY audioSyncLockDriverChanged)
    Q_PROPERTY(cSignalGeneratorBackend* signalGeneratorBackend READ signalGeneratorBackend NOTIFY signalGeneratorBackendChanged)
    Q_PROPERTY(cSceneCrossfadeBackend* sceneCrossfadeBackend READ sceneCrossfadeBackend NOTIFY sceneCrossfadeBackendChanged)
    Q_PROPERTY(cParamHubUBYTEDriver* delaySettingsUnitInputDriver READ delaySettingsUnitInputDriver NOTIFY delaySettingsUnitInputDriverChanged)
    Q_PROPERTY(cParamHubUBYTEDriver* delaySettingsUnitZoneDriver READ delaySettingsUnitZoneDriver NOTIFY delaySettingsUnitZoneDriverChanged)
    Q_PROPERTY(cParamHubUBYTEDriver* delaySettingsUnitXOverDriver READ delaySettingsUnitXOverDriver NOTIFY delaySettingsUnitXOverDriverChanged)
    Q_PROPERTY(cParamHubCCDriver* delaySettingsTemperatureDriver READ delaySettingsTemperatureDriver NOTIFY delaySettingsTemperatureDriverChanged)
    Q_PROPERTY(cCopyResetBackend* copyResetBackend READ copyResetBackend NOTIFY copyResetBackendChanged)
    Q_PROPERTY(cChromaticMeterBackend* chromaticMeterBackend READ chromaticMeterBackend NOTIFY chromaticMeterBackendChanged)
    Q_PROPERTY(cMeteringBallisticsBackend* meteringBallisticsBackend READ meteringBallisticsBackend NOTIFY meteringBallisticsBackendChanged)
    Q_PROPERTY(cDateTimeUIManager* dateTimeManager READ dateTimeManager NOTIFY dateTimeManagerChanged)
    Q_PROPERTY(cSSLMIDIBackend* vevMIDIBackend READ vevMIDIBackend NOTIFY vevMIDIBackendChanged)
    Q_PROPERTY(cEmailNotificationBackend* emailNotificationBackend READ emailNotificationBackend NOTIFY emailNotificationBackendChanged)
    Q_PROPERTY(cPortBBackend* portBBackend READ portBBackend NOTIFY portBBackendChanged)
    Q_PROPERTY(cTavlexStatusBackend* tavlexStatusBackendUnit READ tavlexStatusBackendUnit NOTIFY tavlexStatusBackendUnitChanged)
    Q_PROPERTY(bool connectedUnitSupportsMirobus READ connectedUnitSupportsMirobus NOTIFY tavlexStatusBackendUnitChanged)
    Q_PROPERTY(cRTABackend* rtaBackend READ rtaBackend NOTIFY rtaBackendChanged)
    Q_PROPERTY(cAMMManagerBackend* ammManagerBackend READ ammManagerBackend NOTIFY ammManagerBackendChanged)
    Q_PROPERTY(cIPCPopoutManager* ipcPopoutManager READ ipcPopoutManager NOTIFY ipcPopoutManagerChanged)
    Q_PROPERTY(cDirectOutFormBackend* directOutFormBackend READ directOutFormBackend NOTIFY directOutFormBackendChanged)
    Q_PROPERTY(cAECBackend* aecBackend READ aecBackend NOTIFY aecBackendChanged)
    Q_PROPERTY(cFrontPanelBackend* frontPanelBackend READ frontPanelBackend NOTIFY frontPanelBackendChanged)
    Q_PROPERTY(cUpdaterBackend* updaterBackend READ updaterBackend NOTIFY updaterBackendChanged)
    Q_PROPERTY(cXOverGraphBackend* xoverGraphBackend READ xoverGraphBackend CONSTANT)
    Q_PROPERTY(cLibraryManager* libraryManager READ libraryManager NOTIFY libraryManagerChanged)
public:
    // Accessors (declared here, defined in SystemManagerBackends.cpp unless trivial).
    int connectionCompletionPercent() const { return mConnectionCompletionPercent.load(std::memory_order_relaxed); }
    QQmlObjectListModelBase* inputChannelBackendsModel() const;
    QQmlObjectListModelBase* zoneChannelBackendsModel() const;
    QQmlObjectListModelBase* groupBackendsModel() const;
    QList<QObject*> inputChannelBackendsNoRHS() const;
    QList<QObject*> zoneChannelBackendsNoRHS() const;
    cIPCStatusHub* ipcHub() const { return mIPCHub; }
    cIOGridBackend* ioGrid() const { return mIOGrid; }
    cAssignGridBackend* assignGrid() const { return mAssignGrid; }
    cAudioPlaybackBackend* audioPlaybackBackend() const { return mAudioPlaybackBackend; }
    cSceneManagerBackend* sceneManager() const { return mSceneManager; }
    cScheduledEventsManagerBackend* scheduledEventsManager() const { return mScheduledEventsManager; }
    cIPCUnitManager* internalGPIOManager() const { return mInternalGPIOManager; }
    cQtIntegerSwitchDriver* clockSourceSelectorDriver() const { return mClockSourceSelectorDriver; }
    cQtBooleanSwitchDriver* audioSyncLockDriver() const { return mAudioSyncLockDriver; }
    cSignalGeneratorBackend* signalGeneratorBackend() const { return mSignalGeneratorBackend; }
    cSceneCrossfadeBackend* sceneCrossfadeBackend() const { return mSceneCrossfadeBackend; }
    cParamHubUBYTEDriver* delaySettingsUnitInputDriver() const { return mDelaySettingsUnitInputDriver; }
    cParamHubUBYTEDriver* delaySettingsUnitZoneDriver() const { return mDelaySettingsUnitZoneDriver; }
    cParamHubUBYTEDriver* delaySettingsUnitXOverDriver() const { return mDelaySettingsUnitXOverDriver; }
    cParamHubCCDriver* delaySettingsTemperatureDriver() const { return mDelaySettingsTemperatureDriver; }
    cCopyResetBackend* copyResetBackend() const { return mCopyResetBackend; }
    cChromaticMeterBackend* chromaticMeterBackend() const { return mChromaticMeterBackend; }
    cMeteringBallisticsBackend* meteringBallisticsBackend() const { return mMeteringBallisticsBackend; }
    cDateTimeUIManager* dateTimeManager() const { return mDateTimeManager; }
    cSSLMIDIBackend* vevMIDIBackend() const { return mVevMIDIBackend; }
    cEmailNotificationBackend* emailNotificationBackend() const { return mEmailNotificationBackend; }
    cPortBBackend* portBBackend() const { return mPortBBackend; }
    cTavlexStatusBackend* tavlexStatusBackendUnit() const { return mTavlexStatusBackendUnit; }
    bool connectedUnitSupportsMirobus() const { return mTavlexStatusBackendUnit != nullptr; }
    cRTABackend* rtaBackend() const { return mRTABackend; }
    cAMMManagerBackend* ammManagerBackend() const { return mAMMManagerBackend; }
    cIPCPopoutManager* ipcPopoutManager() const { return mIPCPopoutManager; }
    cDirectOutFormBackend* directOutFormBackend() const { return mDirectOutFormBackend; }
    cAECBackend* aecBackend() const { return mAECBackend; }
    cFrontPanelBackend* frontPanelBackend() const { return mFrontPanelBackend; }
    cUpdaterBackend* updaterBackend() const { return mUpdaterBackend; }
    cXOverGraphBackend* xoverGraphBackend() const { return mXOverGraphBackend; }
    cLibraryManager* libraryManager() const { return mLibraryManager; }
    cCustomControllerConfigTransferClient* CustomControllerConfigClient() const { return mCustomControllerConfigClient; }
    cChannelMapperManager* ChannelMapperManager() const { return mChannelMapperManager; }
    cMonitoringNetObject* MonitoringObject() const { return mMonitoringObject; }
    cMeteringRepeaterBase* MeterRepeater() const { return mMeterRepeater; }
    cParamHub* MixerHub() const { return mMixerHub; }
    cParamHub* MixMixerHub() const { return mMixMixerHub; }
    cParamHub* ExpanderReturnMixerHub() const { return mExpRetMixerHub; }
    cParamHub* PSUHub() const { return mPSUHub; }
    cAssignsHub* AssignsHub() const { return mAssignsHub; }
    cParamHub* InputNamesHub() const { return mInputNamesHub; }
    cParamHub* ZoneNamesHub() const { return mZoneNamesHub; }
    cParamHub* GroupNamesHub() const { return mGroupNamesHub; }
    cParamHub* SocketTypeHub() const { return mSocketTypeHub; }
    cParamHub* OutputPolarityHub() const { return mOutputPolarityHub; }
    cParamHub* DelaySettingsHub() const { return mDelaySettingsHub; }
    cParamHub* PriorityDuckerHub() const { return mPriorityDuckerHub; }
    cChannelStatusBackend* ChannelStatusBackend() const { return mChannelStatusBackend; }
    cParamHubBoolDriver* PSU1Driver() const { return mPSU1Driver; }
    cParamHubBoolDriver* PSU2Driver() const { return mPSU2Driver; }
    QList<cZoneInputCrossBackend*> const& ZoneInputCrossBackends() const { return mZoneInputCrossBackends; }
    QList<cZoneZoneCrossBackend*> const& ZoneZoneCrossBackends() const { return mZoneZoneCrossBackends; }
    QList<cZoneExpanderCrossBackend*> const& ZoneExpanderCrossBackends() const { return mZoneExpanderCrossBackends; }
    // The unit prefix of the objects that take one: the unit path and "/", empty while the
    // offline unit runs in this process.
    QByteArray UnitPrefix() const;

    // What one connection's backends are built with: the unit prefix and the counts built.
    struct sUnitBuild {
        QByteArray prefix;
        int inputs = 0;
        int mixes = 0;
        int returns = 0;
    };
    // One row of the unit's backend set (SystemManagerBackendTable.cpp): a backend, or a step
    // of the build that belongs to no one backend. make builds it into its member, link makes
    // its connections and links, publish tells QML (ownership, change signal); retire takes it
    // down and tells QML. A null step does nothing. CreateStripsAndBanks walks the rows in
    // table order (make, link, publish each), ClearModels by retireOrder.
    struct sUnitBackendRow {
        char const* name;
        void (*make)(cSystemManager&, sUnitBuild const&);
        void (*link)(cSystemManager&, sUnitBuild const&);
        void (*publish)(cSystemManager&);
        int retireOrder;
        void (*retire)(cSystemManager&);
    };
    static std::vector<sUnitBackendRow> const& UnitBackends();
    static std::vector<sUnitBackendRow const*> const& UnitBackendsInRetireOrder();

private:
    // The build in turns: the next row, what it builds, and what follows the last row.
    QTimer mBuildTimer;
    std::size_t mBuildNextRow = 0;
    sUnitBuild mBuild;
    int mBuildGeneration = 0;
    std::function<void()> mBuildDone;
    void BeginStripsAndBanks();
    // Builds rows until the time is up (always one at least); true when all are built.
    bool BuildRows(qint64 budgetNs);
    void EndStripsAndBanks();
    void BuildTurn();
    // The strips' links once the unit answers, in turns as well.
    QTimer mLinkTimer;
    int mLinkNextChannel = 0;
    int mLinkGeneration = 0;
    void LinkTurn();

public:
    // Every row at once (what a test or a benchmark calls).
    void CreateStripsAndBanks();
    // The connection's build: the same rows, a few in each turn of the event loop (each turn
    // under the message-poll lock), so that the window keeps drawing the progress; done runs
    // once the last row is built. A connection that ends meanwhile drops the rest.
    void StartBuildingStripsAndBanks(std::function<void()> done);
    bool BuildingStripsAndBanks() const { return mBuildTimer.isActive(); }
    void ClearModels();
    void NotifyInputChannelLinkCompleted(cInputChannelBackend& backend);
    void DoSecondaryChannelLinking();
    void EnableMetering();
    Q_INVOKABLE cInputChannelBackend* inputChannelBackend(int InputChannel) const;
    Q_INVOKABLE cZoneChannelBackend* zoneChannelBackend(int ZoneChannel) const;
    Q_INVOKABLE cZoneInputCrossBackend* zoneInputCrossBackend(int ZoneChannel, int InputChannel) const;
    Q_INVOKABLE cZoneZoneCrossBackend* zoneZoneCrossBackend(int ZoneToChannel, int ZoneFromChannel) const;
    Q_INVOKABLE cZoneExpanderCrossBackend* zoneExpanderCrossBackend(int ZoneChannel, int ExpanderChannel) const;
    Q_INVOKABLE cGroupBackend* groupBackend(int WhichGroup) const;
    Q_INVOKABLE void createFrontPanelBackend();
    Q_INVOKABLE void clearFrontPanelBackend();
    Q_INVOKABLE int numberOfFrontPanelSwitchesAndLEDs() const;
public slots:
    void unitInitialConnectionCompletedSlot();
    void unitConnectionCompleted();
    void PatchSourceChangedSlot(int PatchType, int IndexNumber, int SourceType, int SourceNumber, int PriorSourceType,
                                int PriorSourceNumber);
private:
    // Progress counters (the hub callback runs on the message-poll thread).
    std::atomic<int> mConnectionCompletionPercent{0};
    int mExpectedHubMessages = 15000;
    // [backends] members: add below.
    cMeteringRepeaterBase* mMeterRepeater = nullptr;
    cParamHub* mMixerHub = nullptr;
    cParamHub* mMixMixerHub = nullptr;
    cParamHub* mExpRetMixerHub = nullptr;
    cParamHub* mPSUHub = nullptr;
    cAssignsHub* mAssignsHub = nullptr;
    cIPCStatusHub* mIPCHub = nullptr;
    cIOGridBackend* mIOGrid = nullptr;
    cAssignGridBackend* mAssignGrid = nullptr;
    cAudioPlaybackBackend* mAudioPlaybackBackend = nullptr;
    cSceneManagerBackend* mSceneManager = nullptr;
    cScheduledEventsManagerBackend* mScheduledEventsManager = nullptr;
    cIPCUnitManager* mInternalGPIOManager = nullptr;
    cQtIntegerSwitchDriver* mClockSourceSelectorDriver = nullptr;
    cQtBooleanSwitchDriver* mAudioSyncLockDriver = nullptr;
    cSignalGeneratorBackend* mSignalGeneratorBackend = nullptr;
    cSceneCrossfadeBackend* mSceneCrossfadeBackend = nullptr;
    cParamHubUBYTEDriver* mDelaySettingsUnitInputDriver = nullptr;
    cParamHubUBYTEDriver* mDelaySettingsUnitZoneDriver = nullptr;
    cParamHubUBYTEDriver* mDelaySettingsUnitXOverDriver = nullptr;
    cParamHubCCDriver* mDelaySettingsTemperatureDriver = nullptr;
    cCopyResetBackend* mCopyResetBackend = nullptr;
    cChromaticMeterBackend* mChromaticMeterBackend = nullptr;
    cMeteringBallisticsBackend* mMeteringBallisticsBackend = nullptr;
    cDateTimeUIManager* mDateTimeManager = nullptr;
    cSSLMIDIBackend* mVevMIDIBackend = nullptr;
    cEmailNotificationBackend* mEmailNotificationBackend = nullptr;
    cPortBBackend* mPortBBackend = nullptr;
    cTavlexStatusBackend* mTavlexStatusBackendUnit = nullptr;
    cRTABackend* mRTABackend = nullptr;
    cAMMManagerBackend* mAMMManagerBackend = nullptr;
    cIPCPopoutManager* mIPCPopoutManager = nullptr;
    cDirectOutFormBackend* mDirectOutFormBackend = nullptr;
    cAECBackend* mAECBackend = nullptr;
    cFrontPanelBackend* mFrontPanelBackend = nullptr;
    cUpdaterBackend* mUpdaterBackend = nullptr;
    cXOverGraphBackend* mXOverGraphBackend = nullptr;
    cLibraryManager* mLibraryManager = nullptr;
    cCustomControllerConfigTransferClient* mCustomControllerConfigClient = nullptr;
    cChannelMapperManager* mChannelMapperManager = nullptr;
    cMonitoringNetObject* mMonitoringObject = nullptr;
    cParamHub* mInputNamesHub = nullptr;
    cParamHub* mZoneNamesHub = nullptr;
    cParamHub* mGroupNamesHub = nullptr;
    cParamHub* mSocketTypeHub = nullptr;
    cParamHub* mOutputPolarityHub = nullptr;
    cParamHub* mDelaySettingsHub = nullptr;
    cParamHub* mPriorityDuckerHub = nullptr;
    cChannelStatusBackend* mChannelStatusBackend = nullptr;
    cParamHubBoolDriver* mPSU1Driver = nullptr;
    cParamHubBoolDriver* mPSU2Driver = nullptr;
    // The strip models (made by the constructor, children of this object) and the flat
    // crosspoint lists: zone-input at zone x inputs + input, zone-zone at to x mixes + from,
    // zone-expander at zone x expander returns + return.
    QQmlObjectListModel<cInputChannelBackend>* mInputChannelBackends = nullptr;
    QQmlObjectListModel<cZoneChannelBackend>* mZoneChannelBackends = nullptr;
    QQmlObjectListModel<cGroupBackend>* mGroupBackends = nullptr;
    QList<cZoneInputCrossBackend*> mZoneInputCrossBackends;
    QList<cZoneZoneCrossBackend*> mZoneZoneCrossBackends;
    QList<cZoneExpanderCrossBackend*> mZoneExpanderCrossBackends;
    // The counts the lists were built with (the unit's, at most 64 inputs and mixes and 32
    // expander returns; 0 while nothing is built): the strides of the flat lists.
    int mBuiltInputs = 0;
    int mBuiltMixes = 0;
    int mBuiltExpanderReturns = 0;
    // Makes the strip models and the application-lifetime backends (construction).
    void CreatePermanentBackends();
    // Retires the application-lifetime backends and the strip models (destruction).
    void ReleasePermanentBackends();
    // [backends] end

    // =====================================================================================
    // [settings] Unit settings, help, and the event logs (SystemManagerUnitSettings.cpp,
    // SystemManagerEventLogs.cpp).
    // =====================================================================================
public:
    Q_PROPERTY(bool connectedUnitDHCPEnabled READ connectedUnitDHCPEnabled NOTIFY connectionStatusChanged)
    Q_PROPERTY(QString connectedUnitIPAddress READ connectedUnitIPAddress NOTIFY connectionStatusChanged)
    Q_PROPERTY(QString connectedUnitSubnet READ connectedUnitSubnet NOTIFY connectionStatusChanged)
    Q_PROPERTY(QString connectedUnitGateway READ connectedUnitGateway NOTIFY connectionStatusChanged)
    Q_PROPERTY(QString connectedUnitDNS1 READ connectedUnitDNS1 NOTIFY connectionStatusChanged)
    Q_PROPERTY(QString connectedUnitDNS2 READ connectedUnitDNS2 NOTIFY connectionStatusChanged)
    Q_PROPERTY(QString connectedUnitFirmwareVersion READ connectedUnitFirmwareVersion NOTIFY connectionStatusChanged)
    Q_PROPERTY(QString connectedUnitM4Version READ connectedUnitM4Version NOTIFY connectionStatusChanged)
    Q_PROPERTY(QString connectedUnitIPAddressActual READ connectedUnitIPAddressActual NOTIFY connectionStatusChanged)
    Q_PROPERTY(QString connectedUnitMACAddress READ connectedUnitMACAddress NOTIFY connectionStatusChanged)
    Q_PROPERTY(bool connectedUnitHasPlayback READ connectedUnitHasPlayback NOTIFY connectionStatusChanged)
    Q_PROPERTY(bool psu1Good READ psu1Good NOTIFY psu1GoodChanged)
    Q_PROPERTY(bool psu2Good READ psu2Good NOTIFY psu2GoodChanged)
    Q_PROPERTY(int unitNumberOfInputs READ unitNumberOfInputs NOTIFY unitNumberOfInputsChanged)
    Q_PROPERTY(int unitNumberOfMixes READ unitNumberOfMixes NOTIFY unitNumberOfMixesChanged)
    Q_PROPERTY(int unitNumberOfMicPres READ unitNumberOfMicPres NOTIFY unitNumberOfMicPresChanged)
    Q_PROPERTY(int unitNumberOfPlaybackSlots READ unitNumberOfPlaybackSlots NOTIFY unitNumberOfPlaybackSlotsChanged)
    Q_PROPERTY(int unitNumberOfExpanderReturns READ unitNumberOfExpanderReturns NOTIFY unitNumberOfExpanderReturnsChanged)
    Q_PROPERTY(int unitNumberOfAECChannels READ unitNumberOfAECChannels NOTIFY unitNumberOfAECChannelsChanged)
    Q_PROPERTY(bool hasAEC READ hasAEC NOTIFY hasAECChanged)
    Q_PROPERTY(QList<QObject*> eventLogUnit READ eventLogUnit NOTIFY eventLogUnitChanged)
    Q_PROPERTY(QList<QObject*> eventLogLocal READ eventLogLocal NOTIFY eventLogLocalChanged)
    Q_PROPERTY(QList<QObject*> eventLogCombined READ eventLogCombined NOTIFY eventLogCombinedChanged)
public:
    bool connectedUnitDHCPEnabled() const;
    QString connectedUnitIPAddress() const;
    QString connectedUnitSubnet() const;
    QString connectedUnitGateway() const;
    QString connectedUnitDNS1() const;
    QString connectedUnitDNS2() const;
    QString connectedUnitFirmwareVersion() const;
    QString connectedUnitM4Version() const;
    QString connectedUnitIPAddressActual() const;
    // Where the connected unit was reached: the peer's address, or "offline" for this
    // program's own offline unit (the export header names it).
    QString ReachedUnitAddress() const;
    QString connectedUnitMACAddress() const;
    bool connectedUnitHasPlayback() const { return connectedToUnit(); }
    bool psu1Good() const;
    bool psu2Good() const;
    int unitNumberOfInputs() const { return mUnitNumberOfInputs; }
    int unitNumberOfMixes() const { return mUnitNumberOfMixes; }
    int unitNumberOfMicPres() const { return mUnitNumberOfMicPres; }
    int unitNumberOfPlaybackSlots() const { return mUnitNumberOfPlaybackSlots; }
    int unitNumberOfExpanderReturns() const { return mUnitNumberOfExpanderReturns; }
    int unitNumberOfAECChannels() const { return mUnitNumberOfAECChannels; }
    int unitNumberOfLocalOutputs() const { return mUnitNumberOfLocalOutputs; }
    bool hasAEC() const { return mUnitNumberOfAECChannels > 0; }
    QList<QObject*> eventLogUnit() const;
    QList<QObject*> eventLogLocal() const;
    QList<QObject*> eventLogCombined() const;
    // The event lists and their clients (the local client lives as long as this object).
    cEventLogBackend* EventLogs() const { return mEventLogs; }
    void CheckUnitTimeAutoSync();
    // True when the unit's clock differs from the local one by more than
    // AUTO_TIME_SYNC_MAX_DISCREPANCY_SECONDS (whole seconds; the difference, unit minus local,
    // into differenceSeconds when given).
    static bool UnitTimeSyncNeeded(QDateTime const& unitTime, QDateTime const& localTime,
                                   qint64* differenceSeconds = nullptr);
    Q_INVOKABLE void changeUnitName(QString name);
    Q_INVOKABLE void changeNetworkConfig(bool DHCPEnabled, QString NewIPAddress, QString NewSubnetMask,
                                         QString NewGateway, QString NewDNS1, QString NewDNS2);
    Q_INVOKABLE void syncUnitToLocalTime();
    Q_INVOKABLE bool isIPAddressValid(QString IPAddress) const;
    Q_INVOKABLE bool isUnitNameValid(QString name) const;
    Q_INVOKABLE bool isIPControllerNameValid(QString name) const;
    Q_INVOKABLE void requestUnitRestart();
    Q_INVOKABLE void showHelp();
    Q_INVOKABLE void showHelpContext(QString page);
    Q_INVOKABLE void closingMainWindow();
    Q_INVOKABLE bool writeEventLogs(QUrl Location);
    Q_INVOKABLE void suppressOldEvents();
public slots:
    void PriorEventsOccurredLocal(QList<sTraceEvent> Events, bool PriorListComplete);
    void EventOccurredLocal(sTraceEvent Event);
    void PriorEventsOccurredUnit(QList<sTraceEvent> Events, bool PriorListComplete);
    void EventOccurredUnit(sTraceEvent Event);
private:
    // Made by the constructor (the event lists, with the local client linked); the destructor
    // deletes them and the help window.
    void CreateEventLogs();
    void DeleteSettingsMembers();
    cEventLogBackend* mEventLogs = nullptr;
    class cHelpViewer* mHelpViewer = nullptr;
    // [settings] end

    // =====================================================================================
    // [mixerconfig] Stereo pairs and zones, grid selections, message texts, monitor points
    // (SystemManagerMixerConfiguration.cpp).
    // =====================================================================================
public:
    Q_PROPERTY(int numberOfZones READ numberOfZones NOTIFY numberOfZonesChanged)
    Q_PROPERTY(int numberOfSpareChannels READ numberOfSpareChannels NOTIFY numberOfSpareChannelsChanged)
    Q_PROPERTY(QString monitorPointInfo READ monitorPointInfo NOTIFY monitorPointInfoChanged)
public:
    int numberOfZones() const;
    int numberOfSpareChannels() const;
    QString monitorPointInfo() const;
    // cMixerConfigurationHubOwner
    int MixerHubNumberOfInputs() const override;
    int MixerHubNumberOfMixes() const override;
    QString MixerHubUnitObjectPath(char const* objectName) override;
    void InputStereoChanged(int pair, bool stereo) override;
    void ZonesMixConfigChanged(int oldZones, bool waysChanged) override;
    void SetZoneMixConfigChangedBusy() override;
    Q_INVOKABLE void setInputsStereoConfig(QList<bool> flags);
    Q_INVOKABLE QList<bool> inputsStereoConfig() const;
    Q_INVOKABLE QList<bool> zonesStereoConfig() const;
    Q_INVOKABLE QList<int> zonesXOverConfig() const;
    Q_INVOKABLE void setZonesConfig(int NumberOfZones, QList<bool> StereoPairs, QList<int> XOvers);
    Q_INVOKABLE void monitorZonePoint(int WhichZone, int WhichPoint);
    Q_INVOKABLE void monitorInputPoint(int WhichInput, int WhichPoint);
    Q_INVOKABLE void monitorXOverPoint(int WhichZone, int WhichWay, int WhichPoint);
    Q_INVOKABLE void monitorClear();
    // Every zone report clears the monitoring point (cMixerConfigurationHubOwner).
    void ClearMonitoringPoint() override;
    // Crosspoints: a group assignment change of (input, zone), and the assign grid's pass that
    // makes the gain and mute drivers of every assigned crosspoint of a kind.
    void CrosspointGroupAssignmentsChanged(int input, int zone);
    void ConfirmAllZoneInputCrosspointAdditionalDrivers();
    void ConfirmAllZoneZoneCrosspointAdditionalDrivers();
    void ConfirmAllZoneExpanderCrosspointAdditionalDrivers();
    // The mix that carries a crossover way; the number of mixes for none.
    int GetMixNumberForXOver(int zone, int way) const;
    // Name or colour of a strip or group changed: the grids refresh, a monitor point on that
    // channel re-reads its text.
    void InputNameColourChanged(int input);
    void ZoneNameColourChanged(int zone);
    void GroupNameColourChanged(int group);
    // Grid selections (the dialogs go to QML, which owns them from then on).
    cGridSelectionTabsBackend* createSceneGridSelection(QString title, QObject* resultObject, int gridID,
                                                        int currentScene, bool offerNone, bool noneActive,
                                                        bool includeEmptyScenes, bool multipleSelection);
    Q_INVOKABLE QObject* createGenericNumberedGridSelection(QObject* ResultObject, QString Title, int GridID, int Min,
                                                            int Max, int Columns, int CurrentValue, bool EvenOnly,
                                                            int MinWidth);
    Q_INVOKABLE QObject* createOutputPolaritySelection();
    Q_INVOKABLE QObject* createTrackGridSelection(QObject* ResultObject, int GridID, int CurrentUniqueIndex);
    Q_INVOKABLE void gridItemsChanged(int gridType, QList<int> params, QList<bool> states);
    cParamHubBoolDriver* OutputPolarityDriver(cChannelMapperDiscovery::ePatchType patchType, int index);
    // MIDI and custom IP message texts.
    Q_INVOKABLE int verifyMIDIFromQString(QString text, int Base) const;
    Q_INVOKABLE int verifyCustomIPMessageFromQString(QString text, int Base) const;
    Q_INVOKABLE bool verifyCustomIPPlainString(QString text) const;
    Q_INVOKABLE int verifyPresetCustomIPMessageFromQString(QString text, int Base) const;
    Q_INVOKABLE bool verifyPresetCustomIPPlainString(QString text) const;
    Q_INVOKABLE QList<int> convertMIDIFromQString(QString text, int Base) const;
    Q_INVOKABLE QString convertMIDIOrCustomIPToQString(QList<int> values, int Base) const;
    Q_INVOKABLE QList<int> convertCustomIPFromQString(QString text, int Base) const;
    Q_INVOKABLE QString convertCustomIPToPlainQString(QList<int> values) const;
    Q_INVOKABLE QList<int> convertPlainStringToList(QString text) const;
    QList<int> convertMIDIOrCustomIPFromQStringWithError(QString text, int& errorPosition, int Base) const;
private:
    // [mixerconfig] members: add below.
    // Hands the current backends to the monitor-point and grid-selection helpers (they hold
    // views, so this only notices a new monitoring object or polarity hub).
    void UpdateCrosspointDrivers();
    void UpdateGridSelectionBuilders();
    void ScheduleGridRefreshes();
    cCrosspointDrivers mCrosspointDrivers;
    cGridSelectionBuilders mGridSelectionBuilders{this};
    QObject const* mCrosspointDriversMonitoring = nullptr;
    bool mCrosspointDriversConnected = false;
    // [mixerconfig] end

    // =====================================================================================
    // [showfile] Saving and restoring show files (SystemManagerShowFileSave.cpp,
    // SystemManagerShowFileRestore.cpp).
    // =====================================================================================
public:
    Q_PROPERTY(bool restoringConfig READ restoringConfig NOTIFY restoringConfigChanged)
    Q_PROPERTY(bool writingConfig READ writingConfig NOTIFY writingConfigChanged)
    Q_PROPERTY(int configProgress READ configProgress NOTIFY configProgressChanged)
public:
    bool restoringConfig() const { return mRestoringConfig; }
    bool writingConfig() const { return mWritingConfig; }
    int configProgress() const;
    Q_INVOKABLE void writeConfig(QUrl Location, int ConfigOptions);
    Q_INVOKABLE void restoreConfig(QUrl Location);
    Q_INVOKABLE void continueRestoreConfig(int ConfigOptions);
    Q_INVOKABLE void cancelRestoreConfig();
    Q_INVOKABLE void restoreTemplateConfig(int Index);
    Q_INVOKABLE int availableWriteConfigOptions() const;
    Q_INVOKABLE int configOptions() const;
    Q_INVOKABLE QString fileNameForQUrl(QUrl Url) const;
    // Where the file dialog of that name opens, and where the user left it.
    Q_INVOKABLE QUrl fileDialogFolder(QString Dialog) const;
    Q_INVOKABLE void rememberFileDialogFolder(QString Dialog, QUrl Chosen);
public slots:
    void writeConfigCheckScenesComplete();
    void restoreConfigCheckScenesComplete();
    void restoreConfigCheckAudioComplete();
    void restoreConfigCompletedSlot();
    void writeConfigAfterAudioDownloadError();
    void writeConfigAfterAudioDownloadComplete();
    void writeConfigAfterCustomControllerConfigDownloadComplete();
    void writeConfigAfterCustomControllerConfigDownloadError();
    void restoreConfigAfterCustomControllerConfigUploadComplete();
    void restoreConfigAfterCustomControllerConfigUploadError();
private:
    bool mRestoringConfig = false;
    bool mWritingConfig = false;
    // [showfile] members: add below.
public:
    // 0 scenes, 1 audio, 2 custom-controller configuration, 3 finished.
    int ConfigStage() const { return mConfigStage; }
    // The running save's or restore's work folder and its "archive" folder (empty when none).
    QString ConfigWorkFolder() const;
    QString ConfigArchiveFolder() const;
    // A restore's show file is being unpacked and checked (nothing has been sent to the unit yet).
    bool ShowFileChecking() const;
    // The mixer configuration hub's zone report (called on every report): completes the
    // restore's mixer step while a restore waits for it.
    void ZoneReportForRestore();
    bool RestoreWaitsForMixerReport() const { return mRestoreMixerWait; }
    // How long a restore waits for the unit (its zone report, its power-supply status).
    static constexpr int DEFAULT_RESTORE_UNIT_WAIT_MS = 60000;
    void SetRestoreUnitWaitLimit(int ms) { mRestoreUnitWaitMs = ms; }
    void writeConfigAfterScenesComplete();
    void restoreConfigMixConfigComplete();
    void restoreConfigAfterScenesComplete();
    void restoreConfigAfterAudioComplete();
    void DisableMetering();
private:
    struct sScenesArchiverDeleter {
        void operator()(class cScenesArchiverRestorer* archiver) const;
    };
    void EndSave(QString const& message);
    void EndRestore(QString const& message, bool relinkUnit);
    void ShowFileOpened();
    void ShowFileRefused(QString const& message);
    void StartConfigCheck(int ms, void (cSystemManager::*check)());
    void StartScenesArchiver(bool restore);
    void StopScenesArchiver(bool* failed);
    void RelinkPowerSupplyStatus(bool signalWhenAnswered);
    void RestoreUnitWaitTimedOut();
    // Ends a running save or restore when the connection ends.
    void ConfigConnectionChanged();
    void WriteConfigCustomControllerStep();
    void RestoreConfigCustomControllerStep();
    int mConfigOptions = 0;
    int mOfferedRestoreOptions = 0;
    int mRestoreAudioFileCount = 0;
    int mConfigStage = 3;
    bool mRestoreMixerWait = false;
    bool mRestoreMixerSent = false;
    // What of the show did not reach the unit, for the closing message (empty: all of it).
    QString mRestoreProblem;
    // The show being restored, as the closing message names it.
    QString mRestoreSourceName;
    bool mSavePacking = false;
    bool mRestoreFinishing = false;
    int mRestoreUnitWaitMs = DEFAULT_RESTORE_UNIT_WAIT_MS;
    int mRestoreDrainChecks = 0;
    std::unique_ptr<class cScenesArchiverRestorer, sScenesArchiverDeleter> mScenesArchiver;
    // The last run's archiver, deleted when the next run starts (or with this object), so
    // that the GUI thread never waits for the message-poll lock at the end of a run.
    std::unique_ptr<class cScenesArchiverRestorer, sScenesArchiverDeleter> mRetiredScenesArchiver;
    class cShowFileWriter* mShowFileWriter = nullptr;
    class cShowFileReader* mShowFileReader = nullptr;
    QTimer mConfigCheckTimer;
    QTimer mRestoreUnitWaitTimer;
    // [showfile] end

protected:
    // Connection members, filled by the connection sequence.
    int mConnectionState = NOT_CONNECTED;
    bool mDisconnecting = false;
    QString mUserName;
    QString mConnectedUnitName;
    QString mConnectedUnitNameOrAddress;
    char mUnitPath[UNIT_PATH_BUFFER_SIZE] = {};
    int mUnitType = nZRXUnitType::NUMBER_OF_ZRX_UNIT_TYPES;
    int mExpansionModuleType = 63;
    int mUnitNumberOfInputs = 1;
    int mUnitNumberOfMixes = 1;
    int mUnitNumberOfMicPres = 1;
    int mUnitNumberOfExpanderReturns = 0;
    int mUnitNumberOfAECChannels = 0;
    int mUnitNumberOfLocalOutputs = 0;
    int mUnitNumberOfPlaybackSlots = 0;
    // Hub messages counted for the connection progress (reset per connection attempt).
    std::atomic<int> mHubMessagesReceived{0};
    // The in-process unit while the offline unit runs, and its single-instance lock.
    cVBBox* mOfflineUnit = nullptr;
    QSharedMemory mOfflineLock;

private:
    static QString mANGLERegistryPath;

    bool mIsBusy = false;
    bool mZoneMixConfigChanged = false;
    int mSelectedZone = 0;
    int mSelectedInput = 0;
    int mSelectedGroup = 0;
    bool mShiftKeyDown = false;
    bool mControlKeyDown = false;
    bool mChannelChangePending = false;
    QTimer mChannelChangeTimer;

    QStringList mLastConnectedUnits;
    QStringList mUnavailableRecentUnits;
    QQmlObjectListModel<cAvailableUnit>* mAvailableUnitsForConnection = nullptr;
    QQmlObjectListModel<cAvailableUnit>* mAvailableRecentUnits = nullptr;
    QQmlObjectListModel<cAvailableUnit>* mAvailableUnitsExcludingRecent = nullptr;
    // The items of mAvailableUnitsForConnection by the unit they show.
    QHash<sUnitKey, cAvailableUnit*> mHeardUnits;
    // Each false when the unit was listed (not listed) already.
    bool ListHeardUnit(sUnit const& unit);
    bool UnlistHeardUnit(sUnitKey const& key);
    // The recent names applied to the units heard: the recent, other and not-heard lists.
    void DistributeAvailableUnits();

    char mConnectedUnitPathBuffer[UNIT_PATH_BUFFER_SIZE] = {};
};
