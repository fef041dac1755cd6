#pragma once
// The application's mirror of the unit's "IP Controller Holder" ("SM IPC Status Hub"): per
// controller slot the assigned controller (its announced name or a dotted IPv4 address) and
// the connection state, the controllers discovery finds for the selected slot's kind, the
// assignment of a controller to a slot, and the unit's switch that inhibits connections.
//
// Parameters (global slot s: RP6 0-15, RP8 16-31, RP1 32-95, RPGPIO 96-103):
//   4096      connections inhibited, 1 byte       <-> holder 4304
//   4097 + s  status of slot s: state, error flag  <-  holder 4200 + s
//   4201 + s  target of slot s: Latin-1 + NUL      <-> holder 4096 + s
// Records from the unit are checked before use: a status shorter than 2 bytes, a target with
// no NUL inside its length or longer than a controller name, and an empty inhibit record are
// dropped with a log entry.
//
// Threads: messages arrive on the message-poll thread and reach the QML-visible state only
// through queued calls to the GUI thread; sends from the GUI thread hold the message-poll lock.
#include "QtGUIComponents/QQmlObjectListModel.h"
#include "TWNet/Core/NetObject.h"

#include <QObject>
#include <QString>
#include <QStringList>

class cGridSelectionTabsBackend;
class cIPCUnitManager;
class cParamHub;
class cParamHubCCDriver;
class cSystemManager;
#include "TWNet/QT/UnitFinder.h"

// One controller slot as the unit reports it.
class cIPCStatusManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString unitName READ unitName NOTIFY unitNameChanged)
    Q_PROPERTY(bool unitAssigned READ unitAssigned NOTIFY unitAssignedChanged)
    Q_PROPERTY(int unitState READ unitState NOTIFY unitStateChanged)
    Q_PROPERTY(bool unitConnected READ unitConnected NOTIFY unitStateChanged)
    Q_PROPERTY(bool unitError READ unitError NOTIFY unitErrorChanged)
    Q_PROPERTY(QString unitStateText READ unitStateText NOTIFY unitStateChanged)
public:
    explicit cIPCStatusManager(QObject* parent = nullptr);

    QString unitName() const { return mName; }
    bool unitAssigned() const { return mAssigned; }
    int unitState() const { return mState; }
    bool unitConnected() const { return mState == 3; }
    bool unitError() const { return mError; }
    // "Not Connected", "Connecting", "Updating", "Connected"; empty for another state.
    QString unitStateText() const;

    void AssignName(QString const& name);
    void UpdateStatus(int state, bool error);

signals:
    void unitNameChanged();
    void unitAssignedChanged();
    void unitStateChanged();
    void unitErrorChanged();

private:
    QString mName;
    bool mAssigned = false;
    bool mError = false;
    int mState = 0;
};

// The slots of one controller kind.
class cIPCStatusManagerList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQmlObjectListModelBase* managers READ managersModel CONSTANT)
public:
    cIPCStatusManagerList(int count, QObject* parent);
    QQmlObjectListModelBase* managersModel() const { return mManagers; }
    QQmlObjectListModel<cIPCStatusManager>* managers() const { return mManagers; }

private:
    QQmlObjectListModel<cIPCStatusManager>* mManagers;
};

class cIPCStatusHub : public QObject, public cNetObject
{
    Q_OBJECT
    Q_PROPERTY(QQmlObjectListModelBase* ipcStatusManagerLists READ ipcStatusManagerListsModel CONSTANT)
    Q_PROPERTY(QStringList ipcAvailableDevices READ ipcAvailableDevices NOTIFY ipcAvailableDevicesChanged)
    Q_PROPERTY(int ipcSelectedType READ ipcSelectedType NOTIFY ipcSelectedTypeChanged)
    Q_PROPERTY(int ipcSelectedIndex READ ipcSelectedIndex NOTIFY ipcSelectedIndexChanged)
    Q_PROPERTY(cIPCUnitManager* selectedUnitManager READ selectedUnitManager NOTIFY selectedUnitManagerChanged)
    Q_PROPERTY(bool connectionsInhibited READ connectionsInhibited WRITE setConnectionsInhibited NOTIFY
                   connectionsInhibitedChanged)
    Q_PROPERTY(cParamHubCCDriver* frontPanelScreenBrightness READ frontPanelScreenBrightness CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* frontPanelLEDBrightness READ frontPanelLEDBrightness CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* frontPanelKeyBrightness READ frontPanelKeyBrightness CONSTANT)
public:
    enum eControllerType : int { RP_6 = 0, RP_8 = 1, RP_1 = 2, RP_GPIO = 3, NUMBER_OF_TYPES = 4 };

    static constexpr char const* NAME = "SM IPC Status Hub";
    static constexpr char const* HOLDER = "IP Controller Holder";
    static constexpr char const* UNASSIGNED = "<unassigned>";
    static constexpr UWORD NUMBER_OF_PARAMETERS = 209;
    static constexpr UWORD INHIBIT = PARAMETER_BASE;           // 4096
    static constexpr UWORD STATUS_BASE = PARAMETER_BASE + 1;   // 4097 + s
    static constexpr UWORD TARGET_BASE = PARAMETER_BASE + 105; // 4201 + s
    static constexpr UWORD HOLDER_TARGET_BASE = PARAMETER_BASE;        // 4096 + s
    static constexpr UWORD HOLDER_STATUS_BASE = PARAMETER_BASE + 104;  // 4200 + s
    static constexpr UWORD HOLDER_INHIBIT = PARAMETER_BASE + 208;      // 4304
    static constexpr int TOTAL_SLOTS = 104;
    static constexpr int MAX_TARGET_LENGTH = 16;
    static constexpr int GRID_TAB_SIZE = 64;
    // The unit's front panel brightness: screen, LED and key levels, on the 32- and
    // 16-channel units only (the 64-channel unit has no such panel).
    static constexpr char const* BRIGHTNESS_HUB = "Front Panel Brightness Hub";
    static constexpr char const* UNIT_BRIGHTNESS = "Unit Front Panel Brightness";

    explicit cIPCStatusHub(cSystemManager& systemManager);
    ~cIPCStatusHub() override;

    QQmlObjectListModelBase* ipcStatusManagerListsModel() const { return mLists; }
    QQmlObjectListModel<cIPCStatusManagerList>* ipcStatusManagerLists() const { return mLists; }
    QStringList ipcAvailableDevices() const;
    int ipcSelectedType() const { return mSelectedType; }
    int ipcSelectedIndex() const { return mSelectedIndex; }
    cIPCUnitManager* selectedUnitManager() const { return mSelectedUnitManager; }
    bool connectionsInhibited() const { return mConnectionsInhibited; }
    void setConnectionsInhibited(bool inhibited);
    cParamHubCCDriver* frontPanelScreenBrightness() const { return mBrightness[0]; }
    cParamHubCCDriver* frontPanelLEDBrightness() const { return mBrightness[1]; }
    cParamHubCCDriver* frontPanelKeyBrightness() const { return mBrightness[2]; }

    int SlotCount(int type) const;
    // The status item of a slot, or null outside the lists.
    cIPCStatusManager* StatusManager(int type, int index) const;
    QString GetAssignedDeviceName(int type, int index) const;
    // The first slot of the type, other than the selected index, that holds the name;
    // 0xFFFFFFFF when there is none.
    unsigned GetIndexOfIPControllerName(int type, QString const& name) const;
    // The find string discovery announces controllers of a kind with; empty for another kind.
    static QString FindString(int type);
    // The hub parameter of a slot's status or target; 0 for a slot outside the unit's kinds.
    static UWORD StatusParameter(int type, int index);
    static UWORD TargetParameter(int type, int index);

    Q_INVOKABLE bool isIPControllerNameCurrentlyInUse(QString name) const;
    Q_INVOKABLE cGridSelectionTabsBackend* createIpcAvailableDevicesGrid();
    Q_INVOKABLE void gridItemChosen(int gridType, int param1, int param2);
    Q_INVOKABLE void reassignIPControllerAccepted(bool accepted);

    // Sends the target of a slot to the holder (an empty name unassigns it) and shows it at once.
    // Why a slot cannot take the name or address (empty: it can; an empty text unassigns).
    QString TargetRefusal(QString const& text) const;
    // A target refused is logged, told to the user and signalled; true when refused.
    bool RefuseTarget(QString const& text);
    void AssignUnitToSlot(int type, int index, QString const& name);

    void EntrypointMessage(cTWNetMessage& message) override;
    void UnregisterAndDeleteLater();

public slots:
    void ipcManagerSelectionChanged(int type, int whichSelected);
    // A found controller's name, "" or "<unassigned>" (unassign), or a dotted IPv4 address the
    // user typed; anything else is refused with a log entry.
    void setDevice(QString text);
    void UpdateIPCAvailableUnits(sUnit unit);

signals:
    void ipcAvailableDevicesChanged();
    void ipcSelectedTypeChanged();
    void ipcSelectedIndexChanged();
    void selectedUnitManagerChanged();
    void connectionsInhibitedChanged();
    void ipcAlreadyConnected();
    void updateIPCUnitListSignal();
    // A target was refused before it was sent.
    void deviceRefused(QString text);

    void InternalSignalSetTargetUnit(int whichType, int managerIndex, QString unitName);
    void InternalSignalConnectionsInhibited(bool inhibited);
    void InternalSignalStatus(int whichType, int managerIndex, int state, bool error);

private slots:
    void InternalSlotSetTargetUnit(int whichType, int managerIndex, QString unitName);
    void InternalSlotConnectionsInhibited(bool inhibited);
    void InternalSlotStatus(int whichType, int managerIndex, int state, bool error);

private:
    void CreateAssignments();
    // Passes a value of one of the hub's parameters on to the linked objects (the holder).
    void Send(UWORD parameter, QByteArray const& data);
    QList<sUnit> FoundUnits(int type) const;
    // Kind and index of a global slot number; false outside this unit's slots.
    bool SlotOf(int slot, int& type, int& index) const;

    cSystemManager& mSystemManager;
    int mSlots[NUMBER_OF_TYPES] = {16, 16, 64, 8};
    QQmlObjectListModel<cIPCStatusManagerList>* mLists;
    int mSelectedType = 0;
    int mSelectedIndex = 0;
    cIPCUnitManager* mSelectedUnitManager = nullptr;
    cParamHub* mBrightnessHub = nullptr;
    cParamHubCCDriver* mBrightness[3] = {};
    bool mConnectionsInhibited = false;
    QStringList mGridDevices;
    QString mPendingReassignment;
    bool mRetired = false;
};
