/*
 * Turns the raw slot records of one expander link into typed state and answers questions about
 * devices, cards and ports from it. A record arrives in ParameterMessage, is checked and decoded,
 * is stored field by field with a notification for what changed, and is also kept as raw bytes so
 * that ParameterValue can hand it back unchanged. The port questions go through FindDeviceForPort
 * to pick a device and CardIndex to pick a card, both combining the stored slots with the device
 * table. CreateAssignments sets up the links that the records come through.
 */
#include "UnitFirmware/Core/Mirobus/TavlexStatusManager.h"

#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

cTavlexStatusManager::cTavlexStatusManager(cTavlexStatusManagerParent* parent, int location, char const* name,
                                           UWORD parameterCount)
    : cProcessingObject(name, parameterCount), mParent(parent), mLocation(location)
{
}

// By the time the base destructor runs, the members and overrides of this class are already gone,
// so the call sits in this body.
cTavlexStatusManager::~cTavlexStatusManager() { Unregister(); }

void cTavlexStatusManager::CreateAssignments(char const* unitObject)
{
    if (unitObject == nullptr || gSystemBuilder == nullptr)
        return;
    // Both limits apply: a manager built with four parameters links 4117-4120 to 4096-4099 and
    // leaves the other slots without a link.
    for (UWORD d = 0; d < SLOTS && d < GetNumberOfParameters(); ++d)
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(unitObject, UWORD(FIRST_DEVICE_STATUS_PARAMETER + d),
                                                                      GetName(), UWORD(PARAMETER_BASE + d), true),
                                             false);
}

bool cTavlexStatusManager::DecodeDeviceStatus(cRecordReader& reader, sTavlexDeviceStatus& out)
{
    // The 31 bytes are slot 1, MAC address 8, nine single fields from present to PSU 2, four link
    // flags, four card kinds, two flags, two start ports and the product type. Adding or moving a
    // field means changing DEVICE_RECORD_LENGTH and the read order together.
    if (!reader.Has(DEVICE_RECORD_LENGTH))
        return false;
    // Decoding fills a local copy, so the caller's structure stays as it was on every path that
    // returns false.
    sTavlexDeviceStatus d;
    d.mSlot = reader.Byte();
    if (d.mSlot >= SLOTS)
        return false;
    // The high half comes first. Two separate statements fix that order, which the operands of a
    // single | would not guarantee, and the 64-bit type is what makes the shift by 32 valid.
    uint64_t const upper = reader.Long();
    uint64_t const lower = reader.Long();
    d.mMACAddress = (upper << 32) | lower;
    d.mPresent = UBYTEToBool(reader.Byte());
    d.mDeviceTypeCode = reader.Byte();
    d.mDeviceID = reader.Byte();
    d.mLink = reader.Byte();
    d.mPosition = reader.Byte();
    d.mUpdateState = reader.Byte();
    d.mLocked = UBYTEToBool(reader.Byte());
    d.mPSU1Good = UBYTEToBool(reader.Byte());
    d.mPSU2Good = UBYTEToBool(reader.Byte());
    for (bool& flag : d.mLinkFlag)
        flag = UBYTEToBool(reader.Byte());
    for (UBYTE& kind : d.mCardKind)
        kind = reader.Byte();
    d.mThru = UBYTEToBool(reader.Byte());
    d.mStatusFlag4 = UBYTEToBool(reader.Byte());
    d.mStartInputPort = reader.Byte();
    d.mStartOutputPort = reader.Byte();
    UBYTE const type = reader.Byte();
    // A type the table does not know is shown as no device.
    if (type > KELVASTOR_NONE)
        TRACE_ERR("Unhandled eKelvastorProductType %d", int(type));
    // An unknown type does not refuse the record: the other fields are still delivered, with the
    // type set to KELVASTOR_NONE. A byte equal to KELVASTOR_NONE ends up the same way but without
    // the trace.
    d.mProductType = type < KELVASTOR_NONE ? eKelvastorProductType(type) : KELVASTOR_NONE;
    if (reader.Failed())
        return false;
    out = d;
    return true;
}

sTavlexDeviceStatus const& cTavlexStatusManager::GetDeviceStatus(UBYTE slot) const
{
    // An out-of-range slot gets this shared default, which reads as not present with position 255,
    // so callers can use the reference without a check. For a valid slot the reference is to live
    // state and shows later records too.
    static sTavlexDeviceStatus const empty;
    return slot < SLOTS ? mDevices[slot] : empty;
}

bool cTavlexStatusManager::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    // The parameter counts from 0 here and doubles as the slot number. False means it is not one
    // of the slot parameters; true means it was dealt with, even when the record was refused.
    if (parameter >= SLOTS)
        return false;
    cRecordReader reader(message);
    sTavlexDeviceStatus status;
    // A record names its slot; one that names another slot than its parameter's is not its.
    if (!DecodeDeviceStatus(reader, status) || status.mSlot != parameter) {
        // A refused record leaves the slot's decoded state, raw bytes and known flag as the last
        // good record set them.
        TRACE_ERR("%s - device status %d of %d bytes refused", GetName(), parameter, message.GetLength());
        DoNotEcho();
        return true;
    }
    // The parent and the Inform hooks run inside this call, before the raw bytes and mKnown are
    // updated. On a slot's first record IsDeviceStatusKnown therefore still answers false to them.
    StoreDeviceStatus(UBYTE(parameter), status);
    // The raw copy keeps what decoding drops, such as the original byte of an unknown product
    // type. Decoding has already established that all 31 bytes are there.
    for (int k = 0; k < DEVICE_RECORD_LENGTH; ++k)
        mRecords[parameter][k] = message.GetDataBufferUBYTE(k);
    mKnown[parameter] = true;
    return true;
}

bool cTavlexStatusManager::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    // Until a first record has come the buffer holds just its initial zeros, so no value is given
    // rather than a record that no device sent.
    if (parameter >= SLOTS || !mKnown[parameter])
        return false;
    for (UBYTE byte : mRecords[parameter])
        value.Byte(byte);
    return true;
}

void cTavlexStatusManager::OtherMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    // Reading the store gets an explicit failure reply, while the two set methods below are traced
    // and dropped without one.
    case M_ALL_GET_CURRENT_STORE:
        ReplyFail(message);
        return;
    case M_ALL_SET_CURRENT_STORE:
    case M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED:
        TRACE("%s keeps no status record; method %d ignored", GetName(), message.mMethod);
        return;
    // Replies end here and are not passed to the base class.
    case M_REPLY_OK:
    case M_REPLY_FAIL:
        return;
    default:
        cProcessingObject::OtherMessage(message);
    }
}

sKelvastorDevice const* cTavlexStatusManager::GetKelvastorDevice(eKelvastorProductType type)
{
    if (type == KELVASTOR_NONE)
        return nullptr;
    // KELVASTOR_NONE is an ordinary answer and returns quietly above; other values outside the
    // table are traced. The unsigned cast lets one comparison catch negative values as well.
    if (uint32_t(type) > KELVASTOR_NONE) {
        TRACE_ERR("Unhandled eKelvastorProductType %d", int(type));
        return nullptr;
    }
    return cKelvastorDeviceTable::ForProductType(type);
}

bool cTavlexStatusManager::HasLocalIO(eKelvastorProductType type)
{
    return cKelvastorDeviceTable::HasLocalIO(type);
}

UBYTE cTavlexStatusManager::GetNumberOfCards(eKelvastorProductType type)
{
    sKelvastorDevice const* row = GetKelvastorDevice(type);
    // A type without a table row counts as having no cards.
    return row ? row->mCards : UBYTE(0);
}

UBYTE cTavlexStatusManager::GetNumberOfInputsPerCard(eKelvastorProductType type)
{
    return cKelvastorDeviceTable::InputsPerCard(GetKelvastorDevice(type));
}

// Works in a fixed order: compare, warn the parent while the slot still holds the old values,
// store with one hook per changed field, then tell the parent again. A record equal to the stored
// one causes no calls at all.
void cTavlexStatusManager::StoreDeviceStatus(UBYTE slot, sTavlexDeviceStatus const& in)
{
    sTavlexDeviceStatus& d = mDevices[slot];
    // The four card kinds are compared as a group, so a record that changes several of them still
    // gives one InformIOCardsChanged.
    bool cardsChanged = false;
    for (int k = 0; k < 4; ++k)
        cardsChanged = cardsChanged || d.mCardKind[k] != in.mCardKind[k];
    // Only what changes which channels exist is worth the parent's attention.
    bool const counts = d.mPresent != in.mPresent || cardsChanged || d.mStatusFlag4 != in.mStatusFlag4;
    if (counts && mParent)
        mParent->TavlexDeviceStatusAboutToChange(mLocation, d);

    // The field is written before its hook runs, so a hook sees its own new value. Fields further
    // down the list still hold their old ones at that point, so a hook should not combine them.
    auto store = [slot](auto& field, auto value, void (cTavlexStatusManager::*inform)(UBYTE), cTavlexStatusManager* self) {
        if (field == value)
            return;
        field = value;
        (self->*inform)(slot);
    };
    store(d.mPresent, in.mPresent, &cTavlexStatusManager::InformPresentChanged, this);
    store(d.mDeviceTypeCode, in.mDeviceTypeCode, &cTavlexStatusManager::InformBoardIdChanged, this);
    store(d.mUpdateState, in.mUpdateState, &cTavlexStatusManager::InformUpdateStateChanged, this);
    store(d.mLocked, in.mLocked, &cTavlexStatusManager::InformLockedChanged, this);
    store(d.mPSU1Good, in.mPSU1Good, &cTavlexStatusManager::InformPSU1GoodChanged, this);
    store(d.mPSU2Good, in.mPSU2Good, &cTavlexStatusManager::InformPSU2GoodChanged, this);
    store(d.mLinkFlag[0], in.mLinkFlag[0], &cTavlexStatusManager::InformLinkAChanged, this);
    store(d.mLinkFlag[1], in.mLinkFlag[1], &cTavlexStatusManager::InformLinkBChanged, this);
    if (cardsChanged) {
        // All four kinds are in place before the hook runs, so it never sees a mix of old and new
        // cards.
        for (int k = 0; k < 4; ++k)
            d.mCardKind[k] = in.mCardKind[k];
        InformIOCardsChanged(slot);
    }
    store(d.mThru, in.mThru, &cTavlexStatusManager::InformThruModeChanged, this);
    store(d.mStatusFlag4, in.mStatusFlag4, &cTavlexStatusManager::InformMeActiveChanged, this);
    // The rest of the record has no notification of its own.
    d.mSlot = in.mSlot;
    d.mMACAddress = in.mMACAddress;
    d.mDeviceID = in.mDeviceID;
    d.mLink = in.mLink;
    d.mPosition = in.mPosition;
    // Flags 0 and 1 were stored above with the link A and link B hooks; these two change silently.
    d.mLinkFlag[2] = in.mLinkFlag[2];
    d.mLinkFlag[3] = in.mLinkFlag[3];
    d.mStartInputPort = in.mStartInputPort;
    d.mStartOutputPort = in.mStartOutputPort;
    d.mProductType = in.mProductType;

    // Uses the result from the top, because comparing again here would find no difference. The
    // whole slot is now up to date, and without a parent InformStatusChanged is not called either.
    if (counts && mParent) {
        mParent->TavlexDeviceStatusChanged(mLocation, d);
        InformStatusChanged(slot);
    }
}

bool cTavlexStatusManager::IsTavlexDevice(eKelvastorProductType t)
{
    return t == KELVASTOR_QV32 || t == KELVASTOR_QV1608 || t == KELVASTOR_QV1604 || t == KELVASTOR_QV_HUB ||
           t == KELVASTOR_DE4816 || t == KELVASTOR_QV012;
}

bool cTavlexStatusManager::IsPrellixDevice(eKelvastorProductType t)
{
    return t == KELVASTOR_PXN_RO2412 || t == KELVASTOR_PXN_DA84 || t == KELVASTOR_PXN_UW168;
}

// Card kinds are plain codes without an enum. Code 3 is the digital input card, code 4 the digital
// output card, and IsOutputConnected also takes code 2 as an output.
bool cTavlexStatusManager::IsAnalogueInputCard(UBYTE card)
{
    switch (card) {
    case 1: case 7: case 9: case 10: case 11: case 13: case 16: case 17: case 254: return true;
    default: return false;
    }
}

bool cTavlexStatusManager::IsDigitalInputCard(UBYTE card) { return card == 3; }

bool cTavlexStatusManager::IsDigitalOutputCard(UBYTE card) { return card == 4; }

// These codes are a subset of the analogue input cards; 7, 10 and 17 are analogue inputs without
// it. A new analogue code has to be considered for both lists.
bool cTavlexStatusManager::CardHasDigitalAssistance(UBYTE card)
{
    switch (card) {
    case 1: case 9: case 11: case 13: case 16: case 254: return true;
    default: return false;
    }
}

UBYTE cTavlexStatusManager::GetTavlexDeviceIDFromDevice(eTavlexDevice device)
{
    // DEVICE_NONE (10) lands here too, so a result of 0 can mean either slot 0 or a device that
    // was out of range.
    if (uint32_t(device) >= SLOTS) {
        TRACE_ERR("Unknown Device %d", int(device));
        return 0;
    }
    return UBYTE(device);
}

cTavlexStatusManager::eTavlexDevice cTavlexStatusManager::GetTavlexDeviceFromDeviceID(UBYTE id)
{
    if (id >= SLOTS) {
        TRACE_ERR("Unknown Device ID %d", int(id));
        return DEVICE_NONE;
    }
    // The enum names no slots, but its fixed int type makes each slot number a valid value.
    return eTavlexDevice(id);
}

bool cTavlexStatusManager::IsAudioSourcedFromTavlexLocation(int location, sAudioSource const& source)
{
    if (source.mSourceType == AUDIO_SOURCE_IO_PORT_INPUT)
        return location == IO_PORT_1;
    if (source.mSourceType == AUDIO_SOURCE_MIROBUS_INPUT)
        return location == MIROBUS_PORT;
    return false;
}

bool cTavlexStatusManager::GetIsYKPresent() const
{
    // Looks at slots 8 and 9 alone; the Prellix and Tavlex questions below cover slots 0-7.
    for (UBYTE s = 8; s < SLOTS; ++s)
        if (mDevices[s].mPresent && mDevices[s].mProductType == KELVASTOR_DE4816)
            return true;
    return false;
}

bool cTavlexStatusManager::AreAnyPrellixDevicesPresent() const
{
    for (UBYTE s = 0; s < 8; ++s)
        if (mDevices[s].mPresent && IsPrellixDevice(mDevices[s].mProductType))
            return true;
    return false;
}

bool cTavlexStatusManager::AreAnyTavlexDevicesPresent() const
{
    for (UBYTE s = 0; s < 8; ++s)
        if (mDevices[s].mPresent && IsTavlexDevice(mDevices[s].mProductType))
            return true;
    return false;
}

bool cTavlexStatusManager::IsDualMasterDevicePresent() const
{
    // Slot 0 alone decides; a dual master device reported in another slot does not count.
    return mDevices[0].mPresent && cKelvastorDeviceTable::IsDualMasterDevice(mDevices[0].mProductType);
}

// Searches in slot order, so the lowest slot wins if port ranges overlap. The pointer refers to
// live state that the next record may change, and is null when no present device covers the port.
sTavlexDeviceStatus const* cTavlexStatusManager::FindDeviceForPort(UBYTE port, bool input) const
{
    for (sTavlexDeviceStatus const& d : mDevices) {
        if (!d.mPresent || d.mProductType == KELVASTOR_NONE)
            continue;
        sKelvastorDevice const* row = GetKelvastorDevice(d.mProductType);
        if (!row)
            continue;
        // The sums are done in int so that a range near 255 does not wrap. With start 32 and 16
        // inputs the device holds ports 32-47, and a count of 0 holds none.
        int const first = input ? d.mStartInputPort : d.mStartOutputPort;
        int const count = input ? row->mInputs : row->mOutputs;
        if (first <= port && port < first + count)
            return &d;
    }
    return nullptr;
}

sTavlexDeviceStatus const* cTavlexStatusManager::GetDeviceStatusForInputPortNumber(UBYTE port) const
{
    return FindDeviceForPort(port, true);
}

sTavlexDeviceStatus const* cTavlexStatusManager::GetDeviceStatusForOutputPortNumber(UBYTE port) const
{
    return FindDeviceForPort(port, false);
}

// The port must lie in the device's range for the same direction, as FindDeviceForPort ensures. A
// port just below the start would otherwise round towards zero and pass as card 0.
int cTavlexStatusManager::CardIndex(sTavlexDeviceStatus const& device, UBYTE port, bool input)
{
    sKelvastorDevice const* row = GetKelvastorDevice(device.mProductType);
    if (!row || device.mProductType == KELVASTOR_QV_HUB)
        return -1;
    UBYTE const perCard = input ? cKelvastorDeviceTable::InputsPerCard(row) : cKelvastorDeviceTable::OutputsPerCard(row);
    // Guards the division below for devices without cards in this direction.
    if (perCard == 0)
        return -1;
    int const first = input ? device.mStartInputPort : device.mStartOutputPort;
    // With start 32 and 8 ports per card, port 45 gives 13 / 8, which is card 1.
    int const card = (port - first) / perCard;
    // The limit of 4 is the size of mCardKind, which callers index with the result; the row's own
    // card count may be lower.
    return card >= 0 && card < 4 && card < row->mCards ? card : -1;
}

bool cTavlexStatusManager::IsInputConnected(UBYTE port) const
{
    sTavlexDeviceStatus const* d = FindDeviceForPort(port, true);
    if (!d)
        return false;
    // Other device types have their ports whatever the cards are, so being in range is enough.
    if (d->mProductType != KELVASTOR_QV32)
        return true;
    // A QV32 input exists only where an input card is fitted.
    int const card = CardIndex(*d, port, true);
    return card >= 0 && (IsAnalogueInputCard(d->mCardKind[card]) || IsDigitalInputCard(d->mCardKind[card]));
}

bool cTavlexStatusManager::IsAnalogueInputCardForChannel(UBYTE port) const
{
    sTavlexDeviceStatus const* d = FindDeviceForPort(port, true);
    // A missing device also becomes -1, so the test below keeps d from being used when it is null.
    int const card = d ? CardIndex(*d, port, true) : -1;
    return card >= 0 && IsAnalogueInputCard(d->mCardKind[card]);
}

bool cTavlexStatusManager::IsDigitalInputCardForChannel(UBYTE port) const
{
    sTavlexDeviceStatus const* d = FindDeviceForPort(port, true);
    int const card = d ? CardIndex(*d, port, true) : -1;
    return card >= 0 && IsDigitalInputCard(d->mCardKind[card]);
}

bool cTavlexStatusManager::IsOutputConnected(UBYTE port) const
{
    sTavlexDeviceStatus const* d = FindDeviceForPort(port, false);
    if (!d)
        return false;
    if (d->mProductType != KELVASTOR_QV32)
        return true;
    int const card = CardIndex(*d, port, false);
    // Output cards are code 2 and the digital output code 4.
    return card >= 0 && (d->mCardKind[card] == 2 || d->mCardKind[card] == 4);
}

bool cTavlexStatusManager::IsDigitalOutput(int port) const
{
    // Checked before narrowing, since 256 would otherwise become port 0.
    if (port < 0 || port > 255)
        return false;
    sTavlexDeviceStatus const* d = FindDeviceForPort(UBYTE(port), false);
    int const card = d ? CardIndex(*d, UBYTE(port), false) : -1;
    return card >= 0 && IsDigitalOutputCard(d->mCardKind[card]);
}

bool cTavlexStatusManager::IsDeviceConnected(sAudioSource const& source) const
{
    // The low byte of the source number is the port, so 0x0105 asks about port 5. Unlike
    // IsInputConnected, this does not look at which cards are fitted.
    return FindDeviceForPort(UBYTE(source.mSourceNumber & 0xFF), true) != nullptr;
}

bool cTavlexStatusManager::IsAnalogueInputCard(sAudioSource const& source) const
{
    return IsAnalogueInputCardForChannel(UBYTE(source.mSourceNumber & 0xFF));
}

bool cTavlexStatusManager::IsDigitalInputCard(sAudioSource const& source) const
{
    return IsDigitalInputCardForChannel(UBYTE(source.mSourceNumber & 0xFF));
}

eKelvastorProductType cTavlexStatusManager::GetKelvastorProductType(eTavlexDevice device) const
{
    if (uint32_t(device) >= SLOTS) {
        TRACE_ERR("Unknown Device %d", int(device));
        device = eTavlexDevice(0);
    }
    // The cast selects the UBYTE overload; passing device itself would call this function again.
    return GetKelvastorProductType(UBYTE(device));
}

eKelvastorProductType cTavlexStatusManager::GetKelvastorProductType(UBYTE slot) const
{
    if (slot >= SLOTS)
        return KELVASTOR_NONE;
    // An absent slot may still hold the type from its record, so presence is tested first.
    return mDevices[slot].mPresent ? mDevices[slot].mProductType : KELVASTOR_NONE;
}
