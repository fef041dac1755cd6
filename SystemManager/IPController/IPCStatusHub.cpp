/*
 * Mirrors the controller slots of the connected unit for QML: which controller each slot is
 * assigned to, its connection state and whether connections are inhibited. Links made at
 * construction bring the unit's records to EntrypointMessage, which checks them and passes them on
 * by queued signals to the per-slot managers. Edits go the other way: the choice is checked, the
 * local manager is updated, and Send passes the record to the linked objects. The selected kind
 * and index are shared state behind the device list, the picker and the reassignment dialogue, so
 * a selection must be made before these are used.
 */
#include "SystemManager/IPController/IPCStatusHub.h"

#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/IPController/IPCUnitManager.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/QT/UnitFinder.h"

#include <QQmlEngine>
#include <algorithm>
#include <cstring>

namespace
{
// First global slot number of each kind.
constexpr int SLOT_BASE[cIPCStatusHub::NUMBER_OF_TYPES] = {0, 16, 32, 96};
// Size of each kind's number range. The ranges join without gaps (32 + 64 = 96), and a unit with
// fewer slots leaves numbers unused instead of shifting the kinds after it.
constexpr int MAX_SLOTS[cIPCStatusHub::NUMBER_OF_TYPES] = {16, 16, 64, 8};
} // namespace

// One slot's name and state, as shown by QML. C++ ownership is set explicitly so that the QML
// garbage collector cannot delete an object its parent still holds.
cIPCStatusManager::cIPCStatusManager(QObject* parent) : QObject(parent)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

// A state outside 0 to 3 gives a null string.
QString cIPCStatusManager::unitStateText() const
{
    switch (mState) {
    case 0: return QStringLiteral("Not Connected");
    case 1: return QStringLiteral("Connecting");
    case 2: return QStringLiteral("Updating");
    case 3: return QStringLiteral("Connected");
    default: return QString();
    }
}

// The assigned flag flips only between empty and non-empty, so replacing one name with another
// emits just unitNameChanged. mName still holds the old name while unitAssignedChanged is emitted.
void cIPCStatusManager::AssignName(QString const& name)
{
    if (name == mName)
        return;
    if (name.isEmpty()) {
        mAssigned = false;
        emit unitAssignedChanged();
    } else if (mName.isEmpty()) {
        mAssigned = true;
        emit unitAssignedChanged();
    }
    mName = name;
    emit unitNameChanged();
}

// State and error are compared separately, so a repeated status report emits nothing and a change
// in one does not notify the other.
void cIPCStatusManager::UpdateStatus(int state, bool error)
{
    if (state != mState) {
        mState = state;
        emit unitStateChanged();
    }
    if (error != mError) {
        mError = error;
        emit unitErrorChanged();
    }
}

// Creates every manager of one kind up front; a manager's position in the model is its slot index.
// The model is their parent and the list is the model's, so they are all deleted together.
cIPCStatusManagerList::cIPCStatusManagerList(int count, QObject* parent)
    : QObject(parent), mManagers(new QQmlObjectListModel<cIPCStatusManager>(this))
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    for (int i = 0; i < count; ++i)
        mManagers->append(new cIPCStatusManager(mManagers));
}

// The slot counts must be settled first, because both the manager lists and the parameter links
// are sized from them.
cIPCStatusHub::cIPCStatusHub(cSystemManager& systemManager)
    : QObject(&systemManager), cNetObject(NAME, NUMBER_OF_PARAMETERS), mSystemManager(systemManager),
      mLists(new QQmlObjectListModel<cIPCStatusManagerList>(this))
{
    setObjectName(QString::fromLatin1(NAME));
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // The two smaller units override the first three counts; the last kind, and any other unit
    // type, keep the members' initial values.
    switch (systemManager.connectedUnitType()) {
    case nZRXUnitType::ZRX_32_TOVEMARK: mSlots[0] = mSlots[1] = 8, mSlots[2] = 32; break;
    case nZRXUnitType::ZRX_16_DUNMOLE: mSlots[0] = mSlots[1] = 2, mSlots[2] = 8; break;
    default: break;
    }
    for (int type = 0; type < NUMBER_OF_TYPES; ++type)
        mLists->append(new cIPCStatusManagerList(mSlots[type], this));

    // Without a finder the hub still works, but it finds no units. Each event refreshes the device
    // list whatever the unit's kind, while UpdateIPCAvailableUnits signals only for the selected
    // kind.
    if (gMultiUnitFinder) {
        connect(gMultiUnitFinder, &cMultiUnitFinder::UnitFound, this, &cIPCStatusHub::ipcAvailableDevicesChanged);
        connect(gMultiUnitFinder, &cMultiUnitFinder::UnitLost, this, &cIPCStatusHub::ipcAvailableDevicesChanged);
        connect(gMultiUnitFinder, &cMultiUnitFinder::UnitFound, this, &cIPCStatusHub::UpdateIPCAvailableUnits);
        connect(gMultiUnitFinder, &cMultiUnitFinder::UnitLost, this, &cIPCStatusHub::UpdateIPCAvailableUnits);
    }
    // EntrypointMessage emits these three signals. Queued delivery runs the slots later from the
    // hub's own event loop, so managers and QML properties do not change inside the message call.
    connect(this, &cIPCStatusHub::InternalSignalSetTargetUnit, this, &cIPCStatusHub::InternalSlotSetTargetUnit,
            Qt::QueuedConnection);
    connect(this, &cIPCStatusHub::InternalSignalConnectionsInhibited, this,
            &cIPCStatusHub::InternalSlotConnectionsInhibited, Qt::QueuedConnection);
    connect(this, &cIPCStatusHub::InternalSignalStatus, this, &cIPCStatusHub::InternalSlotStatus,
            Qt::QueuedConnection);

    CreateAssignments();
    // The slot settings' editor follows the selected slot.
    mSelectedUnitManager = new cIPCUnitManager(systemManager, "SM IPC Unit Manager", nSystemManagerControllers::RP_6_TYPE);
    QQmlEngine::setObjectOwnership(mSelectedUnitManager, QQmlEngine::CppOwnership);

    // The brightness fields exist on every unit; only the smaller units have the object.
    bool const hasFrontPanel = systemManager.connectedUnitType() != nZRXUnitType::ZRX_64_BRINDLET;
    mBrightnessHub = new cParamHub(BRIGHTNESS_HUB, hasFrontPanel ? systemManager.ConnectedUnitPath(UNIT_BRIGHTNESS) : nullptr, 3);
    for (int i = 0; i < 3; ++i) {
        mBrightness[i] = mBrightnessHub->CCDriverForParam(UWORD(PARAMETER_BASE + i), 0, 65535, false, false);
        // A driver can be null, so ownership is set only on one that exists.
        if (mBrightness[i])
            QQmlEngine::setObjectOwnership(mBrightness[i], QQmlEngine::CppOwnership);
    }
}

// After UnregisterAndDeleteLater this calls Unregister a second time; when the hub is deleted
// directly, it is the only call.
cIPCStatusHub::~cIPCStatusHub()
{
    cSyscallMessagesPollLocker lock;
    Unregister();
}

// Retires the hub in steps; mRetired makes a second call do nothing. The pointers are cleared
// before their objects retire, because the hub itself lives on until the event loop deletes it and
// may still be called, as ipcManagerSelectionChanged allows for.
void cIPCStatusHub::UnregisterAndDeleteLater()
{
    if (mRetired)
        return;
    mRetired = true;
    if (cIPCUnitManager* manager = std::exchange(mSelectedUnitManager, nullptr))
        manager->UnregisterAndDeleteLater();
    if (cParamHub* hub = std::exchange(mBrightnessHub, nullptr)) {
        std::fill(std::begin(mBrightness), std::end(mBrightness), nullptr);
        hub->UnregisterAndDeleteLater();
    }
    {
        cSyscallMessagesPollLocker lock;
        Unregister();
    }
    deleteLater();
}

// Ties the unit's holder fields to the hub's parameters, for the slots this unit has. Status is
// linked one way, as the hub only shows it; targets and the inhibit flag are linked both ways
// because the user edits them here. Slot 3 of kind 1 is global slot 16 + 3 = 19, so it uses offset
// 19 from each base.
void cIPCStatusHub::CreateAssignments()
{
    if (!gSystemBuilder) {
        TRACE_ERR("No system builder to link \"%s\"", NAME);
        return;
    }
    char holder[cSystemManager::UNIT_PATH_BUFFER_SIZE];
    mSystemManager.SetConnectedUnitPath(holder, HOLDER, sizeof holder);
    cSyscallMessagesPollLocker lock;
    auto link = [&](UWORD holderParam, UWORD hubParam, bool bothWays) {
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand(holder, holderParam, NAME, hubParam, true), bothWays);
    };
    link(HOLDER_INHIBIT, INHIBIT, true);
    for (int type = 0; type < NUMBER_OF_TYPES; ++type)
        for (int i = 0; i < mSlots[type]; ++i) {
            int const s = SLOT_BASE[type] + i;
            link(UWORD(HOLDER_STATUS_BASE + s), UWORD(STATUS_BASE + s), false);
            link(UWORD(HOLDER_TARGET_BASE + s), UWORD(TARGET_BASE + s), true);
        }
}

int cIPCStatusHub::SlotCount(int type) const
{
    return type >= 0 && type < NUMBER_OF_TYPES ? mSlots[type] : 0;
}

// Null for a kind or index out of range, which lets callers pass the current selection without
// checking it first.
cIPCStatusManager* cIPCStatusHub::StatusManager(int type, int index) const
{
    if (type < 0 || type >= mLists->count())
        return nullptr;
    auto* managers = mLists->at(type)->managers();
    return index >= 0 && index < managers->count() ? managers->at(index) : nullptr;
}

QString cIPCStatusHub::GetAssignedDeviceName(int type, int index) const
{
    cIPCStatusManager const* manager = StatusManager(type, index);
    return manager ? manager->unitName() : QString();
}

// Returns 0 for no such parameter. The limit is the numbering's maximum, not the connected unit's
// count: kind 2, index 40 gives STATUS_BASE + 72 even where only 32 such slots exist.
UWORD cIPCStatusHub::StatusParameter(int type, int index)
{
    if (type < 0 || type >= NUMBER_OF_TYPES || index < 0 || index >= MAX_SLOTS[type])
        return 0;
    return UWORD(STATUS_BASE + SLOT_BASE[type] + index);
}

UWORD cIPCStatusHub::TargetParameter(int type, int index)
{
    if (type < 0 || type >= NUMBER_OF_TYPES || index < 0 || index >= MAX_SLOTS[type])
        return 0;
    return UWORD(TARGET_BASE + SLOT_BASE[type] + index);
}

// Finds the kind by trying the highest base first, then checks the index against this unit's
// count. Slot 40 is kind 2, index 8, which a unit with 8 slots of that kind rejects. Both outputs
// are written even when the result is false, so use them only on true.
bool cIPCStatusHub::SlotOf(int slot, int& type, int& index) const
{
    for (type = NUMBER_OF_TYPES - 1; type >= 0; --type)
        if (slot >= SLOT_BASE[type]) {
            index = slot - SLOT_BASE[type];
            return index < mSlots[type];
        }
    return false;
}

// Takes records from the linked unit and checks their length before reading them; a short or
// malformed one is traced and dropped. Other parameters go to the base class.
void cIPCStatusHub::EntrypointMessage(cTWNetMessage& message)
{
    UWORD const method = message.mMethod;
    int const length = message.GetLength();
    UBYTE const* data = message.GetDataBuffer();
    int type = 0;
    int index = 0;
    if (method == INHIBIT) {
        if (length < 1) {
            TRACE_ERR("\"%s\": connections-inhibited record of %d bytes dropped", NAME, length);
            return;
        }
        emit InternalSignalConnectionsInhibited(data[0] != 0);
    } else if (method >= STATUS_BASE && method < STATUS_BASE + TOTAL_SLOTS) {
        // Byte 0 is the state, byte 1 the error flag.
        if (length < 2) {
            TRACE_ERR("\"%s\": status record of %d bytes for parameter %u dropped", NAME, length, method);
            return;
        }
        if (SlotOf(method - STATUS_BASE, type, index))
            emit InternalSignalStatus(type, index, data[0], data[1] != 0);
    } else if (method >= TARGET_BASE && method < TARGET_BASE + TOTAL_SLOTS) {
        // A target is a controller name or a dotted address: at most 16 characters and its NUL.
        void const* end = length > 0 ? std::memchr(data, 0, size_t(length)) : nullptr;
        // The NUL is not counted: 17 bytes ending in NUL make a 16-character name and pass. A
        // record with bytes but no NUL is dropped, while an empty one gives an empty name, which
        // unassigns the slot.
        int const textLength = end ? int(static_cast<UBYTE const*>(end) - data) : length;
        if ((length > 0 && !end) || textLength > MAX_TARGET_LENGTH) {
            TRACE_ERR("\"%s\": target record of %d bytes for parameter %u dropped (no end or too long)", NAME,
                      length, method);
            return;
        }
        QString const name = QString::fromLatin1(reinterpret_cast<char const*>(data), textLength);
        if (SlotOf(method - TARGET_BASE, type, index))
            emit InternalSignalSetTargetUnit(type, index, name);
        // Reached by each well-formed target record, including one for a slot this unit does not
        // have.
        InformOtherObjects(message);
    } else {
        cNetObject::EntrypointMessage(message);
    }
}

// Takes over the reported value without calling Send, so a report is not echoed back to the unit.
void cIPCStatusHub::InternalSlotConnectionsInhibited(bool inhibited)
{
    if (inhibited == mConnectionsInhibited)
        return;
    mConnectionsInhibited = inhibited;
    emit connectionsInhibitedChanged();
}

void cIPCStatusHub::InternalSlotStatus(int whichType, int managerIndex, int state, bool error)
{
    if (cIPCStatusManager* manager = StatusManager(whichType, managerIndex))
        manager->UpdateStatus(state, error);
}

// Serves both the unit's report and the local edit in AssignUnitToSlot. When the report repeats a
// name already set here, AssignName does nothing.
void cIPCStatusHub::InternalSlotSetTargetUnit(int whichType, int managerIndex, QString unitName)
{
    cIPCStatusManager* manager = StatusManager(whichType, managerIndex);
    if (!manager)
        return;
    manager->AssignName(unitName);
    emit ipcAvailableDevicesChanged();
}

// The property changes before the record is sent, so a later report of the same value finds
// nothing to change.
void cIPCStatusHub::setConnectionsInhibited(bool inhibited)
{
    if (inhibited == mConnectionsInhibited)
        return;
    mConnectionsInhibited = inhibited;
    emit connectionsInhibitedChanged();
    Send(INHIBIT, QByteArray(1, inhibited ? '\1' : '\0'));
}

// The hub names itself as source and destination, and InformOtherObjects hands the message on to
// the linked objects. The size is cast to UWORD, so data must stay below 65536 bytes.
void cIPCStatusHub::Send(UWORD parameter, QByteArray const& data)
{
    cTWNetMessage message(UWORD(data.size()));
    std::memcpy(message.GetDataBuffer(), data.constData(), size_t(data.size()));
    message.mConnectionId = INVALID_CONNECTION_ID;
    message.mSource = GetHandle();
    message.mDestination = GetHandle();
    message.mMethod = parameter;
    cSyscallMessagesPollLocker lock;
    InformOtherObjects(message);
}

// Does not check the name: callers run RefuseTarget first, or pass an empty name to free the slot.
// The manager is checked as well as the parameter, since the parameter range can exceed this
// unit's slots.
void cIPCStatusHub::AssignUnitToSlot(int type, int index, QString const& name)
{
    UWORD const parameter = TargetParameter(type, index);
    if (!parameter || !StatusManager(type, index))
        return;
    InternalSlotSetTargetUnit(type, index, name);
    // The end mark is part of the record, as EntrypointMessage requires it; an empty name is sent
    // as a single NUL byte.
    Send(parameter, name.toLatin1().append('\0'));
}

QList<sUnit> cIPCStatusHub::FoundUnits(int type) const
{
    QString const findString = FindString(type);
    if (findString.isEmpty() || !gMultiUnitFinder)
        return {};
    return gMultiUnitFinder->GetFoundUnitsOfFindString(findString);
}

QString cIPCStatusHub::FindString(int type)
{
    switch (type) {
    case RP_6: return QStringLiteral("RP 6 Find");
    case RP_8: return QStringLiteral("RP 8 Find");
    case RP_1: return QStringLiteral("RP 1 Find");
    case RP_GPIO: return QStringLiteral("KORD-8 Find");
    default: return QString();
    }
}

// Returns the reason for refusal, or an empty string if the text is accepted. Empty text passes,
// as it means unassign. A name found on the network skips the address check.
QString cIPCStatusHub::TargetRefusal(QString const& text) const
{
    if (text.isEmpty())
        return QString();
    // The holder field takes 16 Latin-1 characters.
    if (text.size() > MAX_TARGET_LENGTH)
        return QStringLiteral("a controller's name or address has at most %1 characters").arg(MAX_TARGET_LENGTH);
    // Characters outside Latin-1 do not survive the conversion and back, so any difference shows
    // that the record could not carry the text.
    if (QString::fromLatin1(text.toLatin1()) != text)
        return QStringLiteral("it has characters a controller's name cannot hold");
    bool found = false;
    for (sUnit const& unit : FoundUnits(mSelectedType))
        found = found || unit.Name == text;
    // What the user types is checked like every address the application takes.
    if (!found && !mSystemManager.isIPAddressValid(text))
        return QStringLiteral("it is neither a controller found on the network nor an IP address");
    return QString();
}

// True means refused, with the user already told, so the caller just returns.
bool cIPCStatusHub::RefuseTarget(QString const& text)
{
    QString const why = TargetRefusal(text);
    if (why.isEmpty())
        return false;
    TRACE_ERR("\"%s\": controller target \"%.40s\" refused: %s", NAME, text.toLatin1().constData(),
              qPrintable(why));
    mSystemManager.showMainDialog(QStringLiteral("\"%1\" was not assigned: %2").arg(text, why));
    emit deviceRefused(text);
    return true;
}

// The list's unassigned entry is turned into an empty name before the check, otherwise it would be
// tested as a controller name.
void cIPCStatusHub::setDevice(QString text)
{
    if (text == QLatin1String(UNASSIGNED))
        text.clear();
    if (RefuseTarget(text))
        return;
    AssignUnitToSlot(mSelectedType, mSelectedIndex, text);
    emit ipcAvailableDevicesChanged();
}

// The selection and the slot editor are updated before any signal, because listeners read the
// device list, which depends on both kind and index.
void cIPCStatusHub::ipcManagerSelectionChanged(int type, int whichSelected)
{
    mSelectedType = type;
    mSelectedIndex = whichSelected;
    if (mSelectedUnitManager)
        mSelectedUnitManager->selectedSlotChanged(nSystemManagerControllers::eControllerType(type), UWORD(whichSelected));
    emit ipcAvailableDevicesChanged();
    emit ipcSelectedIndexChanged();
    emit ipcSelectedTypeChanged();
    emit selectedUnitManagerChanged();
}

// The range check matters: FindString is empty for an unknown kind and would match a unit whose
// own find string is empty.
void cIPCStatusHub::UpdateIPCAvailableUnits(sUnit unit)
{
    if (mSelectedType >= 0 && mSelectedType < NUMBER_OF_TYPES && unit.FindString == FindString(mSelectedType))
        emit updateIPCUnitListSignal();
}

// The current controller comes first, even if it is not on the network now, and is skipped among
// the found units so that it is not listed twice.
QStringList cIPCStatusHub::ipcAvailableDevices() const
{
    QString const current = GetAssignedDeviceName(mSelectedType, mSelectedIndex);
    QStringList devices;
    if (!current.isEmpty())
        devices << current;
    devices << QString::fromLatin1(UNASSIGNED);
    for (sUnit const& unit : FoundUnits(mSelectedType))
        if (unit.Name != current)
            devices << unit.Name;
    return devices;
}

// Returns 0xFFFFFFFF when no slot matches. The selected index is passed over, so choosing a slot's
// own controller again does not count as a conflict.
unsigned cIPCStatusHub::GetIndexOfIPControllerName(int type, QString const& name) const
{
    if (type < 0 || type >= mLists->count())
        return 0xFFFFFFFFu;
    auto* managers = mLists->at(type)->managers();
    for (int i = 0; i < managers->count(); ++i)
        if (i != mSelectedIndex && managers->at(i)->unitName() == name)
            return unsigned(i);
    return 0xFFFFFFFFu;
}

bool cIPCStatusHub::isIPControllerNameCurrentlyInUse(QString name) const
{
    for (int type = 0; type < NUMBER_OF_TYPES; ++type)
        if (GetIndexOfIPControllerName(type, name) != 0xFFFFFFFFu)
            return true;
    return false;
}

// The sorted names are kept in mGridDevices and each item carries its index there. gridItemChosen
// looks the answer up in that copy, so units found or lost while the picker is open do not shift
// the choice.
cGridSelectionTabsBackend* cIPCStatusHub::createIpcAvailableDevicesGrid()
{
    mGridDevices.clear();
    for (sUnit const& unit : FoundUnits(mSelectedType))
        mGridDevices << unit.Name;
    std::sort(mGridDevices.begin(), mGridDevices.end());
    int const n = mGridDevices.size();
    QString const current = GetAssignedDeviceName(mSelectedType, mSelectedIndex);
    int const position = current.isEmpty() ? -1 : mGridDevices.indexOf(current);
    auto* tabs = new cGridSelectionTabsBackend(nullptr, 0, cGridSelectionTabsBackend::SINGLE_SELECTION,
                                               QStringLiteral("Select Device to Assign"), this,
                                               position / GRID_TAB_SIZE, QStringLiteral("Unassigned"),
                                               position == -1, -1, -1, 350, 150);
    // The hub keeps no pointer to the picker, so the QML engine may delete it once it is unused.
    QQmlEngine::setObjectOwnership(tabs, QQmlEngine::JavaScriptOwnership);
    // 16 devices give 4 columns, 17 to 36 give 6, and 37 or more give 8.
    int const columns = n < 17 ? 4 : n < 37 ? 6 : 8;
    static char const* const EMPTY[NUMBER_OF_TYPES] = {"No RP6 devices found", "No RP8 devices found",
                                                       "No RP1 devices found", "No GPIO devices found"};
    QString const empty = n == 0 && mSelectedType >= 0 && mSelectedType < NUMBER_OF_TYPES
                              ? QString::fromLatin1(EMPTY[mSelectedType])
                              : QString();
    // Rounds up, so one device beyond a full tab opens another. With no devices one tab remains to
    // show the empty text.
    int const tabCount = std::max(1, (n + GRID_TAB_SIZE - 1) / GRID_TAB_SIZE);
    for (int t = 0; t < tabCount; ++t) {
        cGridSelectionBackend* grid = tabs->AddGrid(QString::number(t + 1), columns, 100, 40, empty, true);
        for (int i = t * GRID_TAB_SIZE; i < std::min(n, (t + 1) * GRID_TAB_SIZE); ++i)
            grid->AddItem(mGridDevices.at(i), false, true, i == position, i, 0, true);
    }
    return tabs;
}

// An answer of -1 unassigns the slot. A controller held by another slot of the same kind is not
// moved at once: its name waits in mPendingReassignment until reassignIPControllerAccepted brings
// the user's answer.
void cIPCStatusHub::gridItemChosen(int, int param1, int)
{
    if (param1 == -1) {
        setDevice(QString());
        return;
    }
    if (param1 < 0 || param1 >= mGridDevices.size())
        return;
    QString const name = mGridDevices.at(param1);
    if (GetIndexOfIPControllerName(mSelectedType, name) == 0xFFFFFFFFu) {
        setDevice(name);
        return;
    }
    mPendingReassignment = name;
    emit ipcAlreadyConnected();
}

// The pending name is taken and cleared whatever the answer, so a second answer does nothing.
void cIPCStatusHub::reassignIPControllerAccepted(bool accepted)
{
    QString const pending = std::exchange(mPendingReassignment, QString());
    if (!accepted || pending.isEmpty())
        return;
    // Checked before the holder lets go: a refused controller stays where it was.
    if (RefuseTarget(pending))
        return;
    // The holder is looked up again because it may have changed while the question was open. It is
    // freed before the selected slot takes the name, so the two do not hold the same controller at
    // once.
    unsigned const holder = GetIndexOfIPControllerName(mSelectedType, pending);
    if (holder != 0xFFFFFFFFu)
        AssignUnitToSlot(mSelectedType, int(holder), QString());
    AssignUnitToSlot(mSelectedType, mSelectedIndex, pending);
    emit ipcAvailableDevicesChanged();
}
