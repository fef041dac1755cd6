#pragma once
// The application's central object. main creates exactly one, installs it as the
// application's event filter and hands it to QML as "systemManager". It owns the connection
// to at most one unit, everything built for that connection, and the objects that live as
// long as the application: the lists of available and recent units, the busy state, the main
// dialog and the unit-path helpers every page backend reaches the connected unit through.
//
// This object grows in steps. Present: the object and its QML interface for the busy state,
// the main dialog, the connection state, the build-time answers, the event filter, the
// debounced channel-change signal, the colour tables, the unit path, and the available and
// recent units. The connection itself (connect, log in, backends, disconnect, the offline
// unit), the unit settings, show files and event-log views attach to the members marked
// below.
#include "Common/FileLocations.h"
#include "QtGUIComponents/QQmlObjectListModel.h"
#include "SystemManager/ApplicationConstants.h"
#include "SystemManager/AvailableUnits.h"
#include "SystemManager/ParamHub.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QColor>
#include <QObject>
#include <QSharedMemory>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <cstddef>
#include <string>

class cMultiUnitFinder;
class cVBBox;

// The application's unit finder (main creates it before cSystemManager).
extern cMultiUnitFinder* gMultiUnitFinder;

// Bases: the QObject (owned by its creator, never by QML), the class constants, and the one
// receiver of every parameter message that reaches a hub (it counts them while connecting).
class cSystemManager : public QObject, public cSystemManagerConstants, public cParamHubUpdateCallback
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
    static constexpr int CHANNEL_COLOUR_COUNT = 8;
    static constexpr int CHANNEL_CHANGE_DEBOUNCE_MS = 100;
    static constexpr int AUTO_TIME_SYNC_MAX_DISCREPANCY_SECONDS = 120;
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
    bool runningOnWindows() const { return false; }
    bool isMac() const { return true; }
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
    void SetZoneMixConfigChangedBusy();
    bool connectingToUnit() const { return mConnectionState == CONNECTING; }
    bool connectedToUnit() const { return mConnectionState == CONNECTED; }
    int ConnectionState() const { return mConnectionState; }
    QString connectedUnitNameOrAddress() const { return mConnectedUnitNameOrAddress; }
    QString connectedUnitName() const { return mConnectedUnitName; }
    int connectedUnitType() const { return mUnitType; }
    bool isRunningOffline() const { return mOfflineUnit != nullptr; }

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
    void ParamHubUpdateCallback() override { mHubMessagesReceived.fetch_add(1, std::memory_order_relaxed); }

    // Tracks the shift and control modifiers; never consumes an event.
    bool eventFilter(QObject* object, QEvent* event) override;

    // Channel colours 0..7; any other index is reported and answered with the fallback.
    Q_INVOKABLE QColor colourForIndex(int index) const;
    Q_INVOKABLE QColor contrastColourForIndex(int index) const;

signals:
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
    void connectionStatusChanged();
    void HostDisconnectedInternalSignal(UWORD connectionId, std::string host);
    void selectedZoneChanged();
    void selectedInputChanged();
    void selectedGroupChanged();
    void lastConnectedUnitsChanged();
    void unavailableRecentUnitsChanged();
    void availableUnitsChanged();
    void connectedUnitNameChanged();
    void shiftKeyDownChanged();
    void controlKeyDownChanged();
    void isRunningOfflineChanged();
    void anyChannelChangedNameOrStereoStatus();

public slots:
    // Available and recent units.
    void AvailableUnitsForConnectionChangedSlot();
    void removeRecentUnit(QString Name);
    void clearRecentUnits();

    void showMainDialog(QString dialogMessage, bool jumpToUnitTab = false);
    void errorOccurredBeforeStartedSlot(int whichComboEntry, QString errorText);
    void groupSelected(int group);
    void jumpToZonesConfig();

    // Disconnecting (the whole teardown lives with the connection; until a connection can be
    // made this only makes QML re-read the busy state).
    void disconnectFromUnit();

    // Debounced name and stereo changes of the strips.
    void anyChannelChangedNameOrStereoStatusSlot();
    void anyChannelChangedNameOrStereoStatusCheckFinishedSlot();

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

    char mConnectedUnitPathBuffer[UNIT_PATH_BUFFER_SIZE] = {};
};
