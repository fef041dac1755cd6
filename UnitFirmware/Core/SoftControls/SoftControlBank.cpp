/*
 * Keeps three setting records per slot (press, release and LED) in non-volatile cells and builds
 * the live controls from them. The constructor only prepares the records; CreateSoftSwitches and
 * CreateSoftLEDs must run before key edges or LED queries have an effect. Changing a record
 * rewrites its cell and replaces that one control. The same records are packed into and read from
 * status messages in the order StatusOrder gives.
 */
#include "UnitFirmware/Core/SoftControls/SoftControlBank.h"

#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"
#include "UnitFirmware/Core/SoftControls/SoftSwitchControl.h"

#include "Common/MixerConfiguration.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"

#include <cstdio>
#include <cstring>

// Records are copied to and from the cells as raw bytes, so a change in the size of the class
// would no longer fit what is stored.
static_assert(sizeof(cSoftControlSetting) == cSoftControlBank::RECORD_SIZE, "a stored record is 80 bytes");

cSoftControlBank::cSoftControlBank(cNetObject& owner, sLayout const& layout, cNonVolatileStorageManager& storage,
                                   cMixerConfigurationBase& mixerConfiguration)
    : mOwner(owner), mLayout(layout), mMixerConfiguration(mixerConfiguration),
      mCells(&storage, layout.beginSentinel, layout.endSentinel, owner.GetName()),
      mPress(size_t(layout.slotCount), nullptr), mRelease(size_t(layout.slotCount), nullptr),
      mLEDs(size_t(layout.slotCount), nullptr), mLEDStates(size_t(layout.slotCount), false)
{
    // One cell for each kind and slot, taken in the order that Cell computes its index by.
    for (int k = 0; k < KINDS * mLayout.slotCount; ++k)
        mCells.Take(RECORD_SIZE);
    // When Close succeeds, the stored records are used as they are and the defaults below are
    // skipped.
    if (mCells.Close())
        return;
    mFreshStore = true;
    cSoftControlSetting const unused;
    for (int slot = 0; slot < mLayout.slotCount; ++slot) {
        std::memcpy(Cell(PRESS, slot), static_cast<void const*>(&unused), RECORD_SIZE);
        std::memcpy(Cell(RELEASE, slot), static_cast<void const*>(&unused), RECORD_SIZE);
        cSoftControlSetting const led = mLayout.defaultLED ? mLayout.defaultLED(slot) : unused;
        std::memcpy(Cell(LED, slot), static_cast<void const*>(&led), RECORD_SIZE);
    }
    // Sealed only after all the cells have been filled with defaults.
    mCells.Seal();
}

// The bank owns its controls. Slots that were never built hold null, which delete accepts.
cSoftControlBank::~cSoftControlBank()
{
    for (int slot = 0; slot < mLayout.slotCount; ++slot) {
        delete mPress[size_t(slot)];
        delete mRelease[size_t(slot)];
        delete mLEDs[size_t(slot)];
    }
}

UBYTE* cSoftControlBank::Cell(eKind kind, int slot) const
{
    // Cells are grouped by kind: with 8 slots, slot 2 of the kind with value 1 is cell 1 * 8 + 2 =
    // 10. There is no range check here, so callers check the slot first.
    return mCells.Cell(size_t(int(kind) * mLayout.slotCount + slot));
}

cUnitSoftControlSetting cSoftControlBank::GetRecord(eKind kind, int slot) const
{
    cUnitSoftControlSetting record;
    // A slot out of range yields a default record instead of an error.
    if (slot < 0 || slot >= mLayout.slotCount)
        return record;
    std::memcpy(static_cast<void*>(&record), Cell(kind, slot), RECORD_SIZE);
    return record;
}

bool cSoftControlBank::SetRecord(eKind kind, int slot, cSoftControlSetting const& record)
{
    // An unchanged record returns false and leaves the live control alone, so its state, such as a
    // latched paging, survives.
    if (slot < 0 || slot >= mLayout.slotCount || GetRecord(kind, slot) == record)
        return false;
    // The cell is written first because the create methods read the record back from it.
    std::memcpy(Cell(kind, slot), static_cast<void const*>(&record), RECORD_SIZE);
    if (kind == LED)
        CreateLED(slot);
    else
        CreateSwitch(kind, slot);
    return true;
}

void cSoftControlBank::Name(char* buffer, size_t size, eKind kind, int slot) const
{
    char const* pattern = kind == PRESS ? mLayout.pressName : kind == RELEASE ? mLayout.releaseName : mLayout.ledName;
    // Slots are numbered from 1 in names, so slot 0 gives 1. The function code is passed too, so a
    // pattern that uses it gives a new name when the function changes.
    std::snprintf(buffer, size, pattern, slot + 1, int(GetRecord(kind, slot).GetFunction()));
}

void cSoftControlBank::CreateSwitch(eKind kind, int slot)
{
    std::vector<cSoftSwitchControl*>& controls = kind == PRESS ? mPress : mRelease;
    // The old control goes before the new one is made, as both may have the same name. Clearing
    // the pointer keeps the slot from referring to a deleted object meanwhile.
    delete controls[size_t(slot)];
    controls[size_t(slot)] = nullptr;
    char name[64];
    Name(name, sizeof name, kind, slot);
    // The second argument is the activation state: true makes a press control act when the key
    // goes down, false makes a release control act when it comes up.
    controls[size_t(slot)] =
        GetRecord(kind, slot).CreateSoftControl(name, kind == PRESS, mOwner.GetName(), mMixerConfiguration);
}

void cSoftControlBank::CreateLED(int slot)
{
    delete mLEDs[size_t(slot)];
    mLEDs[size_t(slot)] = nullptr;
    // A new LED counts as unlit, so TakeLEDState reports a change the next time it is lit.
    mLEDStates[size_t(slot)] = false;
    char name[64];
    Name(name, sizeof name, LED, slot);
    char pressName[64];
    // The name comes from the press record as stored now, so that record has to be set before the
    // LED that pairs with it.
    Name(pressName, sizeof pressName, PRESS, slot);
    // Each slot has its own LED parameter on the owner: with firstLEDParameter 10, slot 2 uses
    // PARAMETER_BASE + 12.
    mLEDs[size_t(slot)] = GetRecord(LED, slot).CreateSoftLED(
        name, mLayout.pairLEDWithPress ? pressName : nullptr, mOwner.GetName(),
        UWORD(PARAMETER_BASE + mLayout.firstLEDParameter + slot), mMixerConfiguration);
}

void cSoftControlBank::CreateSoftSwitches()
{
    for (int slot = 0; slot < mLayout.slotCount; ++slot) {
        CreateSwitch(PRESS, slot);
        CreateSwitch(RELEASE, slot);
    }
}

void cSoftControlBank::CreateSoftLEDs()
{
    for (int slot = 0; slot < mLayout.slotCount; ++slot)
        CreateLED(slot);
}

// Both controls receive both edges and pick out what they need themselves; paging and playback
// hold need the press as well as the release.
void cSoftControlBank::SwitchStateChanged(int slot, bool state)
{
    if (slot < 0 || slot >= mLayout.slotCount)
        return;
    if (cSoftSwitchControl* press = mPress[size_t(slot)])
        press->SwitchStateChanged(state);
    if (cSoftSwitchControl* release = mRelease[size_t(slot)])
        release->SwitchStateChanged(state);
}

UBYTE cSoftControlBank::CurrentLEDValue(int slot) const
{
    cSoftLEDControl const* led = GetLED(slot);
    return led ? led->CurrentLEDValue() : 0;
}

// Returns true only when the state differs from the remembered one, so a caller can act on changes
// alone.
bool cSoftControlBank::TakeLEDState(int slot, bool lit)
{
    if (slot < 0 || slot >= mLayout.slotCount || mLEDStates[size_t(slot)] == lit)
        return false;
    mLEDStates[size_t(slot)] = lit;
    return true;
}

cSoftSwitchControl* cSoftControlBank::GetSwitch(eKind kind, int slot) const
{
    // LED is refused here, since the choice below would otherwise return the release control for
    // it.
    if (slot < 0 || slot >= mLayout.slotCount || kind == LED)
        return nullptr;
    return (kind == PRESS ? mPress : mRelease)[size_t(slot)];
}

cSoftLEDControl* cSoftControlBank::GetLED(int slot) const
{
    return slot >= 0 && slot < mLayout.slotCount ? mLEDs[size_t(slot)] : nullptr;
}

// For two slots the order is press 0, release 0, press 1, release 1, LED 0, LED 1. This differs
// from the cell order, and both packing and reading depend on it.
std::vector<cSoftControlBank::sStatusItem> cSoftControlBank::StatusOrder() const
{
    std::vector<sStatusItem> order;
    for (int slot = 0; slot < mLayout.slotCount; ++slot) {
        order.push_back({PRESS, slot});
        order.push_back({RELEASE, slot});
    }
    for (int slot = 0; slot < mLayout.slotCount; ++slot)
        order.push_back({LED, slot});
    return order;
}

int cSoftControlBank::StatusLength() const
{
    // Starts at 1 for the version byte. The record lengths are asked for one by one and added up.
    int length = 1;
    for (sStatusItem const& item : StatusOrder())
        length += GetRecord(item.kind, item.slot).GetMessageLength();
    return length;
}

// PackMessage moves the offset on past each record. The message must have room for StatusLength
// bytes from the starting offset.
void cSoftControlBank::PackStatus(cTWNetMessage& message, int offset) const
{
    message.SetDataBufferUBYTE(STATUS_VERSION, offset++);
    for (sStatusItem const& item : StatusOrder())
        GetRecord(item.kind, item.slot).PackMessage(message, offset);
}

void cSoftControlBank::ReplyStatus(cTWNetMessage const& request) const
{
    cTWNetMessage reply{UWORD(StatusLength())};
    PackStatus(reply, 0);
    // Connection and source of the request are turned around, so the reply goes back to the object
    // that asked.
    reply.mConnectionId = request.mConnectionId;
    reply.mDestination = request.mSource;
    reply.mSource = mOwner.GetHandle();
    reply.mMethod = M_REPLY_OK;
    SyscallSendMessage(reply);
}

// Appends to records without clearing them, and a failure can leave some already added, so the
// caller should use them only on true. Entry i then belongs to entry i of StatusOrder when the
// vector was empty at the start.
bool cSoftControlBank::ReadStatus(cTWNetMessage const& message, std::vector<cSoftControlSetting>& records) const
{
    // An empty message counts as version 0.
    UBYTE const version = message.HasBytes(0, 1) ? message.GetDataBufferUBYTE(0) : 0;
    if (version != STATUS_VERSION) {
        TRACE_ERR("Version number mismatch, Version  = %d", int(version));
        return false;
    }
    // The whole record is read before anything is applied: a damaged one changes nothing.
    size_t const count = StatusOrder().size();
    cTWNetMessage& readable = const_cast<cTWNetMessage&>(message);   // the reader only reads
    int offset = 1;
    for (size_t i = 0; i < count; ++i) {
        cSoftControlSetting record;
        if (!record.FromMessage(readable, offset)) {
            TRACE_ERR("%s: status record cut short after %d records; nothing changed", mOwner.GetName(), int(i));
            return false;
        }
        records.push_back(record);
    }
    return true;
}

bool cSoftControlBank::ReadRecord(cTWNetMessage const& message, cSoftControlSetting& record) const
{
    // A single record has no version byte in front, so reading starts at offset 0.
    int offset = 0;
    if (record.FromMessage(const_cast<cTWNetMessage&>(message), offset))
        return true;
    TRACE_ERR("%s: malformed setting record for parameter %d dropped", mOwner.GetName(),
              int(message.mMethod) - int(PARAMETER_BASE));
    return false;
}

// Goes to whatever is linked to this parameter of the owner; SendRecord addresses one given
// receiver instead.
void cSoftControlBank::InformRecord(cSoftControlSetting const& record, UWORD method) const
{
    cTWNetMessage inform;
    record.SetLengthAndPackMessage(inform);
    inform.mConnectionId = INVALID_CONNECTION_ID;
    inform.mSource = mOwner.GetHandle();
    inform.mMethod = method;
    mOwner.InformOtherObjects(inform);
}

void cSoftControlBank::SendRecord(eKind kind, int slot, UWORD connectionId, UWORD handle,
                                  UWORD destinationMethod) const
{
    cTWNetMessage reply;
    GetRecord(kind, slot).SetLengthAndPackMessage(reply);
    reply.mConnectionId = connectionId;
    reply.mDestination = handle;
    reply.mSource = mOwner.GetHandle();
    reply.mMethod = destinationMethod;
    SyscallSendMessage(reply);
}
