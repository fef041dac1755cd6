/*
 * Publishes an expander link's device slots and link ports to the network and keeps its stereo
 * links in stored cells. Changes to slots and local status only set atomic flags; ActionTick
 * clears them, fetches fresh data from the driver and sends the records. Stereo links go the other
 * way too: they can be set by a parameter message or a whole status record, and are read back from
 * the same cells. Without a driver, slot records are built from a default device.
 */
#include "UnitFirmware/Core/Mirobus/TavlexNetObject.h"

#include "UnitFirmware/Core/Mirobus/TavlexDriverBase.h"

#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

// mCells is declared before mStereoLinks and so is constructed first, which Take() relies on; the
// declarations must keep that order.
cTavlexNetObject::cTavlexNetObject(cNonVolatileStorageManager& storage, cTavlexDriverBase* driver, char const* name)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS, true),
      mDriver(driver),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, GetName()),
      mStereoLinks(mCells.Take(STEREO_PAIRS))
{
    for (auto& changed : mDeviceChanged)
        changed = false;
    // When Close() returns false the cells' content is not kept: the links are set to unlinked
    // before Seal(). When it returns true they are left as they were found.
    if (!mCells.Close()) {
        for (UBYTE k = 0; k < STEREO_PAIRS; ++k)
            mStereoLinks[k] = 0;
        mCells.Seal();
    }
}

// Done here rather than left to the base destructor, where this class's overrides could no longer
// be reached.
cTavlexNetObject::~cTavlexNetObject() { Unregister(); }

void cTavlexNetObject::TavlexDeviceStatusChanged(UBYTE slot)
{
    if (slot < SLOTS)
        mDeviceChanged[slot] = true;
}

void cTavlexNetObject::SetStereoLink(UBYTE pair, bool linked)
{
    if (pair >= STEREO_PAIRS) {
        TRACE_ERR("ChannelPair = %d out-of-range", pair);
        return;
    }
    mStereoLinks[pair] = BoolToUBYTE(linked);
    MarkChangedSinceTracking();
}

bool cTavlexNetObject::GetStereoLink(UBYTE pair) const
{
    if (pair >= STEREO_PAIRS) {
        TRACE_ERR("ChannelPair = %d out-of-range", pair);
        return false;
    }
    return mStereoLinks[pair] != 0;
}

void cTavlexNetObject::ResetBatteryBackedMembers()
{
    for (UBYTE k = 0; k < STEREO_PAIRS; ++k)
        mStereoLinks[k] = 0;
}

void cTavlexNetObject::ResetStatus()
{
    ResetBatteryBackedMembers();
    MarkChangedSinceTracking();
    // Every pair is announced, even one that was already unlinked; SetStatus announces only those
    // that differ.
    for (UBYTE k = 0; k < STEREO_PAIRS; ++k)
        InformByte(k, 0);
}

sDiscoveredVezirDevice cTavlexNetObject::DeviceDetails(UBYTE slot) const
{
    return mDriver ? mDriver->GetDeviceDetails(slot) : sDiscoveredVezirDevice();
}

// The order and widths are the wire format, so a new or moved field changes what readers see. Nine
// bytes of slot and address, six single bytes, three status flags, four link flags, four card
// kinds and five closing bytes make 31. The address goes out high half first: 0x0000AABBCCDDEEFF
// becomes 0x0000AABB, then 0xCCDDEEFF. Without a device entry the type code is 255 and the product
// type KELVASTOR_NONE.
void cTavlexNetObject::WriteDeviceRecord(UBYTE slot, sDiscoveredVezirDevice const& d, cRecordWriter& out)
{
    out.Byte(slot);
    out.Long(ULONG(d.mMACAddress >> 32));
    out.Long(ULONG(d.mMACAddress & 0xFFFFFFFFu));
    out.Byte(BoolToUBYTE(d.mState == sDiscoveredVezirDevice::PRESENT));
    out.Byte(d.mDevice ? d.mDevice->mDeviceTypeCode : UBYTE(255));
    out.Byte(d.mDeviceID);
    out.Byte(d.mLink);
    out.Byte(d.mPosition);
    out.Byte(UBYTE(d.mUpdateState));
    for (int k = 0; k < 3; ++k)
        out.Byte(BoolToUBYTE(d.mStatusFlag[k]));
    for (int k = 0; k < 4; ++k)
        out.Byte(BoolToUBYTE(d.mLinkFlag[k]));
    for (int k = 0; k < 4; ++k)
        out.Byte(d.mCardKind[k]);
    out.Byte(BoolToUBYTE(d.mThru));
    out.Byte(BoolToUBYTE(d.mStatusFlag[3]));
    out.Byte(d.mStartInputPort);
    out.Byte(d.mStartOutputPort);
    out.Byte(UBYTE(d.mDevice ? ULONG(d.mDevice->mProductType) : ULONG(KELVASTOR_NONE)));
}

void cTavlexNetObject::BuildDeviceStatus(UBYTE slot, sDiscoveredVezirDevice const& device, cRecordWriter& out) const
{
    // Written from the caller's copy before the driver is told, so this record still carries the
    // completed state.
    WriteDeviceRecord(slot, device, out);
    // A completed update is published once; the slot then reads as no update.
    if (device.mUpdateState == sDiscoveredVezirDevice::UPDATE_COMPLETE && mDriver)
        mDriver->UpdateCompleteStateSent(slot);
}

void cTavlexNetObject::WriteDeviceStatusNow(UBYTE slot, cRecordWriter& out) const
{
    BuildDeviceStatus(slot, DeviceDetails(slot), out);
}

void cTavlexNetObject::WriteLocalStatus(cRecordWriter& out) const
{
    for (UBYTE k = 0; k < LINK_PORTS; ++k)
        out.Byte(BoolToUBYTE(mDriver && mDriver->IsLinkUp(k)));
}

void cTavlexNetObject::ActionTick()
{
    for (UBYTE slot = 0; slot < SLOTS; ++slot) {
        // The flag is cleared before the record is read. A change arriving while the record is
        // being built sets it again and goes out on the next tick, whereas clearing it afterwards
        // could lose that change. Several marks between two ticks give one record.
        if (!mDeviceChanged[slot].exchange(false))
            continue;
        sDiscoveredVezirDevice device = DeviceDetails(slot);
        // The driver gets the local copy by reference, so whatever it alters shows in the record
        // sent below.
        if (mDriver)
            mDriver->NewDeviceStatus(device);
        cRecordWriter record;
        BuildDeviceStatus(slot, device, record);
        Inform(UWORD(FIRST_DEVICE_STATUS + slot), record.Bytes());
    }
    if (mLocalStatusChanged.exchange(false)) {
        cRecordWriter local;
        WriteLocalStatus(local);
        Inform(LOCAL_STATUS, local.Bytes());
    }
}

bool cTavlexNetObject::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter < STEREO_PAIRS) {
        if (IsShortValue(parameter, message, false))
            return true;
        SetStereoLink(UBYTE(parameter), UBYTEToBool(message.GetDataBufferUBYTE(0)));
        return true;
    }
    // The device records are the unit's to say: passed on, never taken.
    if (parameter >= FIRST_DEVICE_STATUS && parameter < FIRST_DEVICE_STATUS + SLOTS)
        return true;
    // The local status, parameter 20, also ends here, unlike the device records.
    return false;
}

bool cTavlexNetObject::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter < STEREO_PAIRS) {
        value.Byte(mStereoLinks[parameter] ? 1 : 0);
        return true;
    }
    if (parameter == LOCAL_STATUS) {
        // With no driver there is no local status to give, so the value is refused rather than
        // sent as five zeros.
        if (!mDriver)
            return false;
        WriteLocalStatus(value);
        return true;
    }
    if (parameter >= FIRST_DEVICE_STATUS && parameter < FIRST_DEVICE_STATUS + SLOTS) {
        WriteDeviceStatusNow(UBYTE(parameter - FIRST_DEVICE_STATUS), value);
        return true;
    }
    return false;
}

bool cTavlexNetObject::GetStatusRecord(cRecordWriter& record) const
{
    // One version byte and 20 links make the 21 bytes that SetStatus requires.
    record.Byte(STATUS_VERSION);
    for (UBYTE k = 0; k < STEREO_PAIRS; ++k)
        record.Byte(mStereoLinks[k] ? 1 : 0);
    return true;
}

bool cTavlexNetObject::SetStatus(cTWNetMessage const& message, bool)
{
    cRecordReader reader(message);
    // Checked before anything is read, so a short record changes no link. It still returns true,
    // as does a wrong version.
    if (!reader.Has(STATUS_LENGTH)) {
        TRACE_ERR("%s - status of %d bytes, %d expected; ignored", GetName(), message.GetLength(), STATUS_LENGTH);
        return true;
    }
    UBYTE const version = reader.Byte();
    if (version != STATUS_VERSION) {
        TRACE_ERR("Mismatched version numbers");
        return true;
    }
    for (UBYTE k = 0; k < STEREO_PAIRS; ++k) {
        // Any incoming byte is reduced to 0 or 1 first, and the stored link is compared in the
        // same form, so a different non-zero value for an already linked pair is not announced as
        // a change.
        UBYTE const linked = BoolToUBYTE(UBYTEToBool(reader.Byte()));
        if (linked != (mStereoLinks[k] ? 1 : 0)) {
            mStereoLinks[k] = linked;
            InformByte(k, linked);
        }
    }
    MarkChangedSinceTracking();
    return true;
}

bool cTavlexNetObject::CopyDefaults()
{
    ResetStatus();
    return true;
}

void cTavlexNetObject::OtherMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE: UpdateCurrentStore(message); return;
    case M_CURRENT_STORE_TRACKING_CHANGES: SetTrackingChanges(message); return;
    default: cProcessingObject::OtherMessage(message); return;
    }
}
