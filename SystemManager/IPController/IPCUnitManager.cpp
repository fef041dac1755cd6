/*
 * Keeps the application's copy of one controller slot's soft switch, LED and continuous-control
 * settings and exchanges it with the matching object on the unit. Selecting a slot drops the links
 * to the old unit object, sizes the setting blocks for the new kind and links each of their
 * parameters to the new one. Records from the unit arrive in EntrypointMessage on the message-poll
 * thread, are checked and stored under mMutex, and reach the GUI thread through queued signals.
 * Edits take the opposite way: the setters store a change and send it on the same parameter
 * numbers. Where both locks are needed, the poll lock is taken before mMutex, so mMutex has to be
 * released before anything is sent.
 */
#include "SystemManager/IPController/IPCUnitManager.h"

#include "Common/FileLocations.h"
#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/IPController/IPCItemDisplay.h"
#include "SystemManager/ScenePages/CopyPasteSeekObject.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

#include <QHostAddress>
#include <QMetaType>
#include <QMutexLocker>
#include <QQmlEngine>
#include <cstring>

using namespace nSystemManagerControllers;

namespace
{
// The rows of the kinds 0-5; the front panel's row is made per model in LayoutOf.
constexpr cIPCUnitManager::sKindLayout KIND_TABLE[] = {
    {6, 6, 19, 19, 12, 4100, 4214, 4328, 4442, "RP6 Manager %02d", 4189, 4303, 4417, 4531},
    {6, 8, 23, 23, 8, 4100, 4238, 4376, 4514, "RP8 Manager %02d", 4173, 4311, 4449, 4587},
    {1, 1, 0, 0, 2, 4100, 4100, 4100, 4100, "RP1 Manager %02d", 4111, 4111, 4111, 4111},
    {1, 8, 8, 8, 0, 4100, 4108, 4116, 0, "RPGPIO Manager %02d", 4114, 4122, 4130, 0},
    {1, 2, 2, 2, 0, 4100, 4102, 4104, 0, "GPIO Manager", 4100, 4102, 4104, 0},
    {1, 10, 10, 10, 0, 4100, 4110, 4120, 0, "level Sensing Soft Switch Manager", 4096, 4106, 4116, 0},
};

// Slots per kind on the unit's models (RP6, RP8, RP1, RPGPIO).
int SlotsOf(int kind, int unitType)
{
    // The divisor turns the largest slot counts into those of the smaller models: with 2, 16 and
    // 64 slots become 8 and 32; with 8 they become 2 and 8. The RPGPIO count does not depend on
    // the model, and a kind without slots of its own counts as one.
    int const scale = unitType == nZRXUnitType::ZRX_32_TOVEMARK ? 2 : unitType == nZRXUnitType::ZRX_16_DUNMOLE ? 8 : 1;
    switch (kind) {
    case RP_6_TYPE:
    case RP_8_TYPE: return 16 / scale;
    case RP_1_TYPE: return 64 / scale;
    case RP_GPIO_TYPE: return 8;
    default: return 1;
    }
}

// Takes the address in host byte order, so the most significant byte becomes the first number of
// the text.
QString DottedText(ULONG address)
{
    return QHostAddress(quint32(address)).toString();
}

// The reverse of DottedText. Empty text, text that does not parse and IPv6 addresses all give 0,
// which is how a field left empty under DHCP ends up in the network record.
ULONG AddressValue(QString const& text)
{
    QHostAddress address;
    if (!address.setAddress(text) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return 0;
    return ULONG(address.toIPv4Address());
}
} // namespace

// Leaves the layout untouched and returns false for a kind outside the table and the front panel.
// In each row a block starts where the previous one ends: RP6 has 6 layers of 19 switches, 114
// parameters, so press starts at 4100, release at 4214 and LED at 4328. Changing a count therefore
// means moving the bases behind it, here and on the unit's side.
bool cIPCUnitManager::LayoutOf(int kind, int unitType, sKindLayout& layout)
{
    if (kind < 0 || kind > FRONT_PANEL_TYPE)
        return false;
    if (kind < FRONT_PANEL_TYPE) {
        layout = KIND_TABLE[kind];
        return true;
    }
    // The panel's blocks lie 8 parameters apart, so 8 keys fill them exactly and 4 keys use the
    // first half of each. With 0 keys the blocks are empty, and no parameter is linked or matched
    // for them.
    UWORD const keys = unitType == nZRXUnitType::ZRX_32_TOVEMARK ? 8 : unitType == nZRXUnitType::ZRX_16_DUNMOLE ? 4 : 0;
    layout = {1, keys, keys, keys, 0, 4100, 4108, 4116, 0, "Unit Front Panel", 4117, 4125, 4133, 0};
    return true;
}

// Slots count from 0 while the unit's object names count from 1, so slot 0 of the first kind gives
// "RP6 Manager 01". The model passed to LayoutOf has no influence here, since it changes key
// counts but not names.
QString cIPCUnitManager::UnitObjectName(int kind, int slot)
{
    sKindLayout layout{};
    if (!LayoutOf(kind, nZRXUnitType::ZRX_64_BRINDLET, layout))
        return QString();
    return IsRemoteKind(kind) ? QString::asprintf(layout.unitObject, slot + 1) : QString::fromLatin1(layout.unitObject);
}

cIPCUnitManager::cIPCUnitManager(cSystemManager& systemManager, char const* name, eControllerType kind)
    : QObject(&systemManager), cNetObject(name, NUMBER_OF_PARAMETERS), mSystemManager(systemManager), mKind(kind)
{
    setObjectName(QString::fromLatin1(name));
    // Keeps the QML engine from garbage-collecting this object when it is handed to a page; its
    // lifetime stays with the C++ side.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // Queued signals copy their arguments into an event and look the types up by name, so these
    // typedef names must be registered before the connections below are used.
    qRegisterMetaType<UBYTE>("UBYTE");
    qRegisterMetaType<UWORD>("UWORD");
    qRegisterMetaType<ULONG>("ULONG");

    for (int i = 0; i < SWITCH_DISPLAY_ITEMS; ++i)
        mSwitchItems << new cIPCItemDisplay(this);
    for (int i = 0; i < CC_DISPLAY_ITEMS; ++i)
        mCCItems << new cIPCItemDisplay(this);

    // The internal signals are emitted from the message-poll thread as well as the GUI thread.
    // Queuing makes every slot run later in this object's own thread, where QML-visible members
    // may be changed.
    connect(this, &cIPCUnitManager::SwitchSettingChangedInternalSignal, this,
            &cIPCUnitManager::SwitchSettingChangedInternalSlot, Qt::QueuedConnection);
    connect(this, &cIPCUnitManager::CCSettingChangedInternalSignal, this,
            &cIPCUnitManager::CCSettingChangedInternalSlot, Qt::QueuedConnection);
    connect(this, &cIPCUnitManager::UnitNameChangedInternalSignal, this,
            &cIPCUnitManager::UnitNameChangedInternalSlot, Qt::QueuedConnection);
    connect(this, &cIPCUnitManager::NetworkConfigChangedInternalSignal, this,
            &cIPCUnitManager::NetworkConfigChangedInternalSlot, Qt::QueuedConnection);
    connect(this, &cIPCUnitManager::UnitAutoDimChangedInternalSignal, this,
            &cIPCUnitManager::UnitAutoDimChangedInternalSlot, Qt::QueuedConnection);

    CreateContinuousEditor();
    // Sizes the blocks and creates the first links, so the object is usable for slot 0 as soon as
    // it is constructed.
    selectedSlotChanged(kind, 0);
    // The copy object is made for the kind given at construction. CopyBetweenSlots checks for null
    // because other kinds have none.
    if (IsRemoteKind(kind)) {
        cSyscallMessagesPollLocker lock;
        mCopyPaste = new cCopyPasteSeekObject(COPY_PASTE_NAME);
    }
}

cIPCUnitManager::~cIPCUnitManager()
{
    {
        // The poll lock keeps message delivery out while the object leaves the network and its
        // copy helper goes away.
        cSyscallMessagesPollLocker lock;
        Unregister();
        delete std::exchange(mCopyPaste, nullptr);
    }
    DeleteEditors(true);
}

// Takes the object off the network at once but leaves its deletion to the event loop, so calls
// still on the stack can finish. A second call does nothing.
void cIPCUnitManager::UnregisterAndDeleteLater()
{
    if (mRetired)
        return;
    mRetired = true;
    {
        cSyscallMessagesPollLocker lock;
        Unregister();
        // Leaving null behind makes the same statement in the destructor do nothing when it runs
        // later.
        delete std::exchange(mCopyPaste, nullptr);
    }
    DeleteEditors(false);
    {
        QMutexLocker lock(&mMutex);
        mPress.clear();
        mRelease.clear();
        mLED.clear();
        mCC.clear();
    }
    deleteLater();
}

// Returns a copy, so the caller can work through the layout without holding mMutex, for instance
// while it takes the poll lock.
cIPCUnitManager::sKindLayout cIPCUnitManager::Layout() const
{
    QMutexLocker lock(&mMutex);
    return mLayout;
}

QByteArray cIPCUnitManager::UnitObjectPath(int slot) const
{
    char path[cSystemManager::UNIT_PATH_BUFFER_SIZE];
    mSystemManager.SetConnectedUnitPath(path, UnitObjectName(mKind, slot).toLatin1().constData(), sizeof path);
    return QByteArray(path);
}

// Moves this object to another slot, and if need be another kind. An unknown kind is logged and
// leaves the present selection and its links as they are. Selecting the current slot again is not
// a shortcut: it clears the settings and links anew.
void cIPCUnitManager::selectedSlotChanged(eControllerType kind, UWORD slot)
{
    sKindLayout layout{};
    if (!LayoutOf(kind, mSystemManager.connectedUnitType(), layout)) {
        TRACE_ERR("\"%s\": Unknown Manager Type %d", GetName(), int(kind));
        return;
    }
    // Every kind has at least one layer, so 0 means no slot has been selected yet and there is
    // nothing to unlink. The removal has to come before the members change, because it builds the
    // unit path and parameter numbers from the old kind, slot and layout.
    if (mLayout.layers != 0) {
        DropSubscribers();
        CreateAssignments(1);
    }
    {
        // Layout and blocks change under one lock, so a record arriving meanwhile is checked
        // against a matching pair. The new blocks hold default settings until the unit's values
        // arrive over the links made below.
        QMutexLocker lock(&mMutex);
        mKind = kind;
        mSlot = slot;
        mLayout = layout;
        mPress.assign(size_t(layout.layers) * layout.switches, cSoftControlSetting());
        mRelease.assign(size_t(layout.layers) * layout.switches, cSoftControlSetting());
        mLED.assign(size_t(layout.layers) * layout.leds, cSoftControlSetting());
        mCC.assign(size_t(layout.layers) * layout.ccs, cIPCtlrContinuousControllerSetting());
    }
    CreateAssignments(0);
    emit totalLayersChanged();
    emit numberOfVisibleStripsChanged();
    emit SelectedUnitChanged();
    setLayerToConfigure(0);
}

// Adds the links of the selected slot, or removes them when remove is not 0. Both cases go through
// the same loops, so exactly the pairs once linked are unlinked, provided kind, slot and layout
// have not changed in between.
void cIPCUnitManager::CreateAssignments(UBYTE remove)
{
    if (mKind > FRONT_PANEL_TYPE) {
        TRACE_ERR("\"%s\": Unknown Manager type", GetName());
        return;
    }
    if (!gSystemBuilder) {
        TRACE_ERR("No system builder to link \"%s\"", GetName());
        return;
    }
    QByteArray const unit = UnitObjectPath(mSlot);
    sKindLayout const l = Layout();
    cSyscallMessagesPollLocker lock;
    auto link = [&](UWORD own, UWORD theirs) {
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand(unit.constData(), theirs, GetName(), own, true, remove != 0), true);
    };
    // Name, network settings and auto-dim belong to the remote controller itself; the RPGPIO kind
    // has no auto-dim parameter to link.
    if (IsRemoteKind(mKind)) {
        link(NAME_PARAMETER, NAME_PARAMETER);
        link(NETWORK_PARAMETER, NETWORK_PARAMETER);
        if (mKind != RP_GPIO_TYPE)
            link(AUTO_DIM_PARAMETER, UNIT_AUTO_DIM_PARAMETER);
    }
    // Elements run layer by layer. On an RP6, layer 1 switch 3 is k = 1 * 19 + 3 = 22, which links
    // own press parameter 4122 to the unit's 4211 and release parameter 4236 to 4325.
    for (int k = 0; k < l.layers * l.switches; ++k) {
        link(UWORD(l.pressBase + k), UWORD(l.unitPressBase + k));
        link(UWORD(l.releaseBase + k), UWORD(l.unitReleaseBase + k));
    }
    for (int k = 0; k < l.layers * l.leds; ++k)
        link(UWORD(l.ledBase + k), UWORD(l.unitLEDBase + k));
    for (int k = 0; k < l.layers * l.ccs; ++k)
        link(UWORD(l.ccBase + k), UWORD(l.unitCCBase + k));
}

// Empties this object's own subscriber lists directly, before the unlink commands are handed to
// the system builder. Otherwise settings of the next slot could still be passed on to the previous
// slot's unit object.
void cIPCUnitManager::DropSubscribers()
{
    cSyscallMessagesPollLocker lock;
    if (!mInformLists)
        return;
    cTWNetMessage request(8);
    for (int p = 0; p < mNumberOfParameters && p < MAX_PARAMETERS; ++p) {
        // Each removal takes the head entry, so the list shrinks by one every time.
        for (int guard = 0; mInformLists[p] && guard < 1000; ++guard) {
            // The request is filled from the entry before the removal call, as the entry must not
            // be read afterwards. The guard ends the loop after 1000 rounds should a removal leave
            // the head entry in place.
            sInformEntry const* e = mInformLists[p];
            request.SetDataBufferUWORD(e->connectionId, 0);
            request.SetDataBufferUWORD(e->handle, 2);
            request.SetDataBufferUWORD(e->destinationMethod, 4);
            request.SetDataBufferUWORD(UWORD(PARAMETER_BASE + p), 6);
            RemoveObjectFromInformList(request);
        }
    }
}

void cIPCUnitManager::setNumberOfVisibleStrips(int strips)
{
    // The strips follow the kind; a page may only ask again.
    if (strips != mLayout.strips)
        TRACE("\"%s\": %d visible strips asked for, the kind has %d", GetName(), strips, int(mLayout.strips));
    // Sent even though nothing changed, so that a page which asked for another number reads the
    // kind's own count again.
    emit numberOfVisibleStripsChanged();
}

// ---- incoming records (message-poll thread) -------------------------------------------------

bool cIPCUnitManager::SwitchSettingFromMessage(std::vector<cSoftControlSetting>& block, UWORD count, UWORD element,
                                               cTWNetMessage& message, char const* indexText)
{
    // Caller holds mMutex.
    UWORD const layer = count ? UWORD(element / count) : 0;
    // With 19 switches per layer, element 22 is layer 1, number 3. A count of 0 skips the division
    // and is then rejected by the number check, which no other count can fail.
    UWORD const number = count ? UWORD(element % count) : element;
    if (layer >= mLayout.layers) {
        TRACE_ERR("\"%s\": LayerIndex %d out of bounds", GetName(), int(layer));
        return false;
    }
    // The comparison with the block's size also rejects records that arrive after
    // UnregisterAndDeleteLater has emptied the blocks while the layout still holds its counts.
    if (number >= count || element >= block.size()) {
        TRACE_ERR("\"%s\": %s %d out of bounds", GetName(), indexText, int(number));
        return false;
    }
    // Unpacks into a local record first, so a malformed one leaves the stored setting as it was.
    // The function number is checked too, since a record can unpack and still carry a function
    // outside the known range.
    cSoftControlSetting record;
    int offset = 0;
    if (!record.FromMessage(message, offset) || record.GetFunction() >= cSoftControlSetting::NUMBER_OF_FUNCTIONS) {
        TRACE_ERR("\"%s\": malformed soft-control record of %d bytes on parameter %u dropped", GetName(),
                  int(message.GetLength()), unsigned(message.mMethod));
        return false;
    }
    block[element] = record;
    return true;
}

// Works like SwitchSettingFromMessage, with mMutex held by the caller, but also insists on the
// exact record length before unpacking.
bool cIPCUnitManager::ContinuousControllerSettingFromMessage(UWORD element, cTWNetMessage& message)
{
    UWORD const count = mLayout.ccs;
    UWORD const layer = count ? UWORD(element / count) : 0;
    UWORD const number = count ? UWORD(element % count) : element;
    if (layer >= mLayout.layers) {
        TRACE_ERR("\"%s\": LayerIndex %d out of bounds", GetName(), int(layer));
        return false;
    }
    if (number >= count || element >= mCC.size()) {
        TRACE_ERR("\"%s\": ContCtlrSettingIndex %d out of bounds", GetName(), int(number));
        return false;
    }
    cIPCtlrContinuousControllerSetting record;
    int offset = 0;
    if (message.GetLength() != cIPCtlrContinuousControllerSetting::kSizeofData || !record.FromMessage(message, offset)) {
        TRACE_ERR("\"%s\": malformed continuous-control record of %d bytes on parameter %u dropped", GetName(),
                  int(message.GetLength()), unsigned(message.mMethod));
        return false;
    }
    mCC[element] = record;
    return true;
}

// Runs on the message-poll thread, so it touches the setting blocks under mMutex and leaves
// everything QML sees to queued signals. The controller's own parameters are handled first and are
// not passed on to subscribers; the setting blocks follow, and what matches neither goes to the
// base class.
void cIPCUnitManager::EntrypointMessage(cTWNetMessage& message)
{
    UWORD const method = message.mMethod;
    int const length = message.GetLength();
    UBYTE const* data = message.GetDataBuffer();
    bool const remote = IsRemoteKind(mKind);

    if (remote && method == AUTO_DIM_PARAMETER && mKind != RP_GPIO_TYPE) {
        if (length < 1) {
            TRACE_ERR("\"%s\": empty auto-dim record dropped", GetName());
            return;
        }
        emit UnitAutoDimChangedInternalSignal(data[0] != 0);
        return;
    }
    if (remote && method == NETWORK_PARAMETER) {
        if (length != NETWORK_RECORD_LENGTH) {
            TRACE_ERR("\"%s\": network record of %d bytes dropped (%d expected)", GetName(), length,
                      NETWORK_RECORD_LENGTH);
            return;
        }
        // The record holds the DHCP flag in byte 0, then address, mask and gateway at 1, 5 and 9,
        // and the HTTP flag in byte 13. updateUnitConfig writes the same order, so the two must
        // change together.
        emit NetworkConfigChangedInternalSignal(data[0] != 0, message.GetDataBufferULONG(1),
                                                message.GetDataBufferULONG(5), message.GetDataBufferULONG(9),
                                                data[13] != 0);
        return;
    }
    if (remote && method == NAME_PARAMETER) {
        // The name must end with a NUL inside the record, since the text is read from the raw
        // buffer. A record of length 0 is accepted and gives an empty name.
        void const* end = length > 0 ? std::memchr(data, 0, size_t(length)) : nullptr;
        int const textLength = end ? int(static_cast<UBYTE const*>(end) - data) : length;
        if ((length > 0 && !end) || textLength > MAX_NAME_LENGTH) {
            TRACE_ERR("\"%s\": controller name record of %d bytes dropped (no end or too long)", GetName(), length);
            return;
        }
        emit UnitNameChangedInternalSignal(QString::fromLatin1(reinterpret_cast<char const*>(data), textLength));
        return;
    }

    int mode = -1;
    UBYTE layer = 0;
    UWORD number = 0;
    bool stored = false;
    {
        // Covers the range test, the storing and the index calculation, so a slot change on the
        // GUI thread cannot swap the layout in between.
        QMutexLocker lock(&mMutex);
        sKindLayout const& l = mLayout;
        // The size test matters where blocks share a base: the RP1 kind has all four at 4100, but
        // its three switch and LED blocks are empty, so 4100 and 4101 reach the continuous
        // controls.
        auto in = [method](UWORD base, int size) { return size > 0 && method >= base && method < base + size; };
        if (in(l.pressBase, l.layers * l.switches)) {
            mode = PRESS_MODE;
            stored = SwitchSettingFromMessage(mPress, l.switches, UWORD(method - l.pressBase), message,
                                              "SwitchSettingIndex");
        } else if (in(l.releaseBase, l.layers * l.switches)) {
            mode = RELEASE_MODE;
            stored = SwitchSettingFromMessage(mRelease, l.switches, UWORD(method - l.releaseBase), message,
                                              "SwitchSettingIndex");
        } else if (in(l.ledBase, l.layers * l.leds)) {
            mode = LED_MODE;
            stored = SwitchSettingFromMessage(mLED, l.leds, UWORD(method - l.ledBase), message, "LEDSettingIndex");
        } else if (in(l.ccBase, l.layers * l.ccs)) {
            mode = 3;
            stored = ContinuousControllerSettingFromMessage(UWORD(method - l.ccBase), message);
        }
        if (stored) {
            // Turns the parameter back into layer and number for the signal. For an RP8, method
            // 4270 lies in the release block at 4238: element 32 of 23 per layer is layer 1,
            // switch 9. The count cannot be 0 here, as an empty block matches nothing.
            UWORD const base = mode == PRESS_MODE ? l.pressBase : mode == RELEASE_MODE ? l.releaseBase
                                                              : mode == LED_MODE       ? l.ledBase
                                                                                       : l.ccBase;
            UWORD const count = mode == LED_MODE ? l.leds : mode == 3 ? l.ccs : l.switches;
            layer = UBYTE((method - base) / count);
            number = UWORD((method - base) % count);
        }
    }
    if (mode < 0) {
        cNetObject::EntrypointMessage(message);
        return;
    }
    // A rejected record was logged where it was found; it neither refreshes the display nor
    // reaches the subscribers.
    if (!stored)
        return;
    if (mode == 3)
        emit CCSettingChangedInternalSignal(layer, number);
    else
        emit SwitchSettingChangedInternalSignal(layer, number, mode);
    // Done after mMutex is released, so no subscriber is called with it held.
    InformOtherObjects(message);
}

// Takes over the unit's value without sending it back, unlike setAssignedUnitAutoDim.
void cIPCUnitManager::UnitAutoDimChangedInternalSlot(bool autoDim)
{
    mAssignedUnitAutoDim = autoDim;
    emit unitAutoDimChanged();
}

// The addresses are kept as text, the form the page edits, so updateUnitConfig can compare what
// was typed with what the unit reported.
void cIPCUnitManager::NetworkConfigChangedInternalSlot(bool dhcp, ULONG address, ULONG mask, ULONG gateway, bool http)
{
    mAssignedUnitDHCPEnabled = dhcp;
    mAssignedUnitIPAddress = DottedText(address);
    mAssignedUnitSubnet = DottedText(mask);
    mAssignedUnitGateway = DottedText(gateway);
    mAssignedUnitHTTPEnabled = http;
    emit unitConfigChanged();
}

void cIPCUnitManager::UnitNameChangedInternalSlot(QString name)
{
    mAssignedUnitName = name;
    emit unitConfigChanged();
}

// ---- storing and sending (GUI thread) -------------------------------------------------------

void cIPCUnitManager::SendSetting(UWORD method, cSoftControlSetting const* setting,
                                  cIPCtlrContinuousControllerSetting const* cc)
{
    // The poll lock comes first and mMutex is held just for packing. Exactly one of the two
    // pointers is expected: cc is used without a check when setting is null.
    cSyscallMessagesPollLocker poll;
    cTWNetMessage message;
    {
        QMutexLocker lock(&mMutex);
        if (setting)
            setting->SetLengthAndPackMessage(message);
        else
            cc->SetLengthAndPackMessage(message);
    }
    // The message is addressed to this object itself, so an edit takes the same path as a record
    // from the unit: EntrypointMessage checks and stores it again, then passes it on to the linked
    // objects.
    message.mConnectionId = LOCAL_CONNECTION_ID;
    message.mDestination = GetHandle();
    message.mSource = GetHandle();
    message.mMethod = method;
    SyscallSendMessage(message);
}

// Hands the data straight to the subscribers instead of going through EntrypointMessage, whose
// branches for name, network and auto-dim return without passing anything on.
void cIPCUnitManager::SendOwnParameter(UWORD method, QByteArray const& data)
{
    cTWNetMessage message(UWORD(data.size()));
    if (!data.isEmpty())
        std::memcpy(message.GetDataBuffer(), data.constData(), size_t(data.size()));
    message.mConnectionId = INVALID_CONNECTION_ID;
    message.mSource = GetHandle();
    message.mDestination = GetHandle();
    message.mMethod = method;
    cSyscallMessagesPollLocker lock;
    InformOtherObjects(message);
}

// Stores an edit and sends it if it differs from the stored setting, then signals the display in
// either case. A press setting also governs its neighbours: paging clears the release setting and
// is copied to the LED of the same number, which exists because every kind has as many LEDs as
// switches.
void cIPCUnitManager::SetSoftSwitchSetting(UBYTE layer, UWORD number, bool isPress, cSoftControlSetting const& setting)
{
    bool changed = false;
    bool replacedGPIOPaging = false;
    UWORD method = 0;
    {
        QMutexLocker lock(&mMutex);
        if (number >= mLayout.switches) {
            TRACE_ERR("Soft switch index %d greater than total number of soft switches %d", int(number),
                      int(mLayout.switches));
            return;
        }
        if (layer >= mLayout.layers)
            return;
        size_t const element = size_t(layer) * mLayout.switches + number;
        cSoftControlSetting& stored = isPress ? mPress[element] : mRelease[element];
        if (stored != setting) {
            // Has to be decided before the old setting is overwritten. On a GPIO kind the LED took
            // its paging from the press setting, so it is reset below once the press setting is
            // something else.
            replacedGPIOPaging = isPress && IsGPIOKind(mKind) && stored.GetFunction() == cSoftControlSetting::PAGING &&
                                 setting.GetFunction() != cSoftControlSetting::PAGING;
            stored = setting;
            changed = true;
            // On an RP6, the release setting of layer 2 switch 5 is element 2 * 19 + 5 = 43 and
            // goes out on parameter 4214 + 43 = 4257.
            method = UWORD((isPress ? mLayout.pressBase : mLayout.releaseBase) + element);
        }
    }
    // Sending waits until mMutex is released, because SendSetting takes the poll lock and then
    // mMutex again.
    if (changed)
        SendSetting(method, &setting, nullptr);
    emit SwitchSettingChangedInternalSignal(layer, number, isPress ? PRESS_MODE : RELEASE_MODE);
    if (isPress && setting.GetFunction() == cSoftControlSetting::PAGING) {
        // The recursion ends after one step, since the nested call is for the release setting and
        // this branch needs a press.
        SetSoftSwitchSetting(layer, number, false, cSoftControlSetting());
        SetSoftLEDSetting(layer, number, setting);
    }
    if (replacedGPIOPaging)
        SetSoftLEDSetting(layer, number, cSoftControlSetting());
}

// Same pattern as the switches: send on a change, signal in any case. It has no follow-up on other
// settings, so the paging logic can call it without a loop.
void cIPCUnitManager::SetSoftLEDSetting(UBYTE layer, UWORD number, cSoftControlSetting const& setting)
{
    bool changed = false;
    UWORD method = 0;
    {
        QMutexLocker lock(&mMutex);
        if (number >= mLayout.leds) {
            TRACE_ERR("Soft LED index %d greater than total number of soft switches %d", int(number),
                      int(mLayout.leds));
            return;
        }
        if (layer >= mLayout.layers)
            return;
        size_t const element = size_t(layer) * mLayout.leds + number;
        if (mLED[element] != setting) {
            mLED[element] = setting;
            changed = true;
            method = UWORD(mLayout.ledBase + element);
        }
    }
    if (changed)
        SendSetting(method, &setting, nullptr);
    emit SwitchSettingChangedInternalSignal(layer, number, LED_MODE);
}

void cIPCUnitManager::SetContinuousControllerSetting(UBYTE layer, UWORD number,
                                                     cIPCtlrContinuousControllerSetting const& setting)
{
    UWORD method = 0;
    {
        QMutexLocker lock(&mMutex);
        if (number >= mLayout.ccs) {
            TRACE_ERR("ContinuousCtlr index %d greater than total number of ContinuousCtlrs %d", int(number),
                      int(mLayout.ccs));
            return;
        }
        if (layer >= mLayout.layers)
            return;
        size_t const element = size_t(layer) * mLayout.ccs + number;
        // An unchanged setting ends here without a signal, unlike the switch and LED setters,
        // which refresh the display even then.
        if (mCC[element] == setting)
            return;
        mCC[element] = setting;
        method = UWORD(mLayout.ccBase + element);
    }
    SendSetting(method, nullptr, &setting);
    emit CCSettingChangedInternalSignal(layer, number);
}

// Changes the stored copy and nothing else: no message goes to the unit and no signal to the
// display, so the caller has to see to both. An index outside the layout is ignored without a log
// entry.
void cIPCUnitManager::NewSwitchSetting(UBYTE layer, UWORD number, bool isPress, cSoftControlSetting const& setting)
{
    QMutexLocker lock(&mMutex);
    if (layer < mLayout.layers && number < mLayout.switches)
        (isPress ? mPress : mRelease)[size_t(layer) * mLayout.switches + number] = setting;
}

void cIPCUnitManager::NewLEDSetting(UBYTE layer, UWORD number, cSoftControlSetting const& setting)
{
    QMutexLocker lock(&mMutex);
    if (layer < mLayout.layers && number < mLayout.leds)
        mLED[size_t(layer) * mLayout.leds + number] = setting;
}

void cIPCUnitManager::NewContinuousControllerSetting(UBYTE layer, UWORD number,
                                                     cIPCtlrContinuousControllerSetting const& setting)
{
    QMutexLocker lock(&mMutex);
    if (layer < mLayout.layers && number < mLayout.ccs)
        mCC[size_t(layer) * mLayout.ccs + number] = setting;
}

// Copies under the lock instead of returning a reference, which a slot change could leave
// dangling. On false, out keeps the value the caller gave it.
bool cIPCUnitManager::CopySoftSwitchSetting(UBYTE layer, UWORD number, bool isPress, cSoftControlSetting& out) const
{
    QMutexLocker lock(&mMutex);
    if (layer >= mLayout.layers || number >= mLayout.switches)
        return false;
    out = (isPress ? mPress : mRelease)[size_t(layer) * mLayout.switches + number];
    return true;
}

bool cIPCUnitManager::CopySoftLEDSetting(UBYTE layer, UWORD number, cSoftControlSetting& out) const
{
    QMutexLocker lock(&mMutex);
    if (layer >= mLayout.layers || number >= mLayout.leds)
        return false;
    out = mLED[size_t(layer) * mLayout.leds + number];
    return true;
}

bool cIPCUnitManager::CopySoftContinuousControllerSetting(UBYTE layer, UWORD number,
                                                          cIPCtlrContinuousControllerSetting& out) const
{
    QMutexLocker lock(&mMutex);
    if (layer >= mLayout.layers || number >= mLayout.ccs)
        return false;
    out = mCC[size_t(layer) * mLayout.ccs + number];
    return true;
}

// An index outside the layout gives a default setting, which cannot be told from a stored default;
// use CopySoftSwitchSetting where the difference matters.
cSoftControlSetting cIPCUnitManager::GetSoftSwitchSetting(UBYTE layer, UWORD number, bool isPress) const
{
    cSoftControlSetting out;
    CopySoftSwitchSetting(layer, number, isPress, out);
    return out;
}

cSoftControlSetting cIPCUnitManager::GetSoftLEDSetting(UBYTE layer, UWORD number) const
{
    cSoftControlSetting out;
    CopySoftLEDSetting(layer, number, out);
    return out;
}

cIPCtlrContinuousControllerSetting cIPCUnitManager::GetContinuousControllerSetting(UBYTE layer, UWORD number) const
{
    cIPCtlrContinuousControllerSetting out;
    CopySoftContinuousControllerSetting(layer, number, out);
    return out;
}

// ---- the controller's own data (remote kinds) -----------------------------------------------

void cIPCUnitManager::updateUnitName(QString UnitName)
{
    if (UnitName != mAssignedUnitName)
        mAssignedUnitName = UnitName;
    if (IsRemoteKind(mKind)) {
        // Cutting the text and adding the NUL gives the form EntrypointMessage accepts for a name:
        // Latin-1, one byte per character, ended inside the record.
        QByteArray text = UnitName.left(MAX_NAME_LENGTH).toLatin1();
        text.append('\0');
        SendOwnParameter(NAME_PARAMETER, text);
    }
    emit unitConfigChanged();
}

// Checks all three addresses before it stores any, so a refused entry leaves the whole
// configuration as it was. The signal is sent on every way out, which lets the page return to the
// stored values after a refusal.
void cIPCUnitManager::updateUnitConfig(bool DHCPEnabled, QString IPAddress, QString Subnet, QString Gateway,
                                       bool HTTPEnabled)
{
    if (DHCPEnabled == mAssignedUnitDHCPEnabled && IPAddress == mAssignedUnitIPAddress &&
        Subnet == mAssignedUnitSubnet && Gateway == mAssignedUnitGateway && HTTPEnabled == mAssignedUnitHTTPEnabled) {
        emit unitConfigChanged();
        return;
    }
    // What the user typed is checked like every address the application takes; with DHCP on
    // the fixed addresses are kept but may be left empty.
    for (QString const* text : {&IPAddress, &Subnet, &Gateway})
        if (!(DHCPEnabled && text->isEmpty()) && !mSystemManager.isIPAddressValid(*text)) {
            TRACE_ERR("\"%s\": controller network setting \"%.20s\" refused: not a dotted address", GetName(),
                      text->toLatin1().constData());
            emit unitConfigChanged();
            return;
        }
    mAssignedUnitDHCPEnabled = DHCPEnabled;
    mAssignedUnitIPAddress = IPAddress;
    mAssignedUnitSubnet = Subnet;
    mAssignedUnitGateway = Gateway;
    mAssignedUnitHTTPEnabled = HTTPEnabled;
    if (IsRemoteKind(mKind)) {
        QByteArray record(NETWORK_RECORD_LENGTH, '\0');
        // Writes the most significant byte first: 0xFFFFFF00 put at 5 fills bytes 5 to 8 with FF,
        // FF, FF, 00.
        auto put = [&record](int at, ULONG value) {
            for (int i = 0; i < 4; ++i)
                record[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
        };
        record[0] = DHCPEnabled ? 1 : 0;
        put(1, AddressValue(IPAddress));
        put(5, AddressValue(Subnet));
        put(9, AddressValue(Gateway));
        record[13] = HTTPEnabled ? 1 : 0;
        SendOwnParameter(NETWORK_PARAMETER, record);
    }
    emit unitConfigChanged();
}

// Shows the new value at once and does not wait for the unit to confirm it. Kinds without an
// auto-dim parameter keep it locally and send nothing.
void cIPCUnitManager::setAssignedUnitAutoDim(bool autoDim)
{
    mAssignedUnitAutoDim = autoDim;
    emit unitAutoDimChanged();
    if (IsRemoteKind(mKind) && mKind != RP_GPIO_TYPE)
        SendOwnParameter(AUTO_DIM_PARAMETER, QByteArray(1, autoDim ? '\1' : '\0'));
}

// ---- copying between slots ------------------------------------------------------------------

cGridSelectionTabsBackend* cIPCUnitManager::createIPSlotManagerGridSelection(bool CopyFrom)
{
    // With CopyFrom set, the selected slot is the source and several targets may be picked;
    // otherwise a single source is picked for the selected slot.
    auto* tabs = new cGridSelectionTabsBackend(
        nullptr, 0, CopyFrom ? cGridSelectionTabsBackend::MULTI_SELECTION_SINGLE_PARAM
                             : cGridSelectionTabsBackend::SINGLE_SELECTION,
        CopyFrom ? QStringLiteral("Copy Settings To Unit Manager Slots")
                 : QStringLiteral("Copy Settings From Unit Manager Slot"),
        this, 0, QString(), false, -1, -1, 200, 100);
    // The object is created without a parent, so the QML engine is made its owner and frees it
    // once no page refers to it.
    QQmlEngine::setObjectOwnership(tabs, QQmlEngine::JavaScriptOwnership);
    cGridSelectionBackend* grid = tabs->AddGrid(QString(), 5, 150, 30, QString(), true);
    int const slotCount = SlotsOf(mKind, mSystemManager.connectedUnitType());
    // Items are labelled from 1 but carry the slot number from 0, which is what the chosen
    // handlers expect. The current slot gets a different flag from the others, as copying it onto
    // itself has no use.
    for (int i = 0; i < slotCount; ++i)
        grid->AddItem(QString::number(i + 1), false, i != mSlot, false, i, 0, true);
    return tabs;
}

void cIPCUnitManager::CopyBetweenSlots(QByteArray const& source, std::vector<std::string>& destinations)
{
    if (!IsRemoteKind(mKind) || !mCopyPaste) {
        TRACE_ERR("Copy Not Availble for Manager type %d", int(mKind));
        return;
    }
    // Held while the copy is started, because the copy object is itself driven by messages.
    cSyscallMessagesPollLocker lock;
    if (!mCopyPaste->StartCopyPaste(source.constData(), destinations))
        TRACE_ERR("\"%s\": a copy between controller slots is still running; this one is not started", GetName());
}

// The picked slot is the source and the selected slot the one destination, the reverse of
// gridItemsChosen. The range is checked against the connected model, which may have fewer slots
// than the largest one.
void cIPCUnitManager::gridItemChosen(int, int Param, int)
{
    int const slotCount = SlotsOf(mKind, mSystemManager.connectedUnitType());
    if (Param < 0 || Param >= slotCount) {
        TRACE_ERR("\"%s\": copy from slot %d refused: no such slot", GetName(), Param);
        return;
    }
    std::vector<std::string> destinations{UnitObjectPath(mSlot).toStdString()};
    CopyBetweenSlots(UnitObjectPath(Param), destinations);
}

void cIPCUnitManager::gridItemsChosen(int, QList<int> Params)
{
    int const slotCount = SlotsOf(mKind, mSystemManager.connectedUnitType());
    std::vector<std::string> destinations;
    // Numbers outside the model's slots and the source slot itself are left out without a log
    // entry.
    for (int slot : Params)
        if (slot >= 0 && slot < slotCount && slot != mSlot)
            destinations.push_back(UnitObjectPath(slot).toStdString());
    // An empty choice on a remote kind simply ends here. Other kinds go on to CopyBetweenSlots,
    // which logs that they cannot be copied.
    if (destinations.empty() && IsRemoteKind(mKind))
        return;
    CopyBetweenSlots(UnitObjectPath(mSlot), destinations);
}
