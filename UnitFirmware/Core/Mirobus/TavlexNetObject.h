#pragma once
// The network object of one expander link ("YK Net Object" on the unit's own port, "Port B
// Plus Tavlex Option Card" on the option card): the stereo links of the link's twenty
// channel pairs, kept in the store, the link's local state and the state of each of the
// ten device slots, which the application's expander status pages follow.
//
// Parameters: 0-19 (4096-4115) stereo link of pair k (switch); 20 (4116) local status, one
// switch per link port (5 bytes, read only); 21-30 (4117-4126) the 31-byte record of device
// slot s (read only). Status record (version 1, 21 bytes): version, the 20 stereo links.
// A slot's changes are collected and sent on the next action tick, one record per slot.
#include "UnitFirmware/Core/Expanders/DiscoveredVezirDevice.h"
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"

#include <atomic>

class cNonVolatileStorageManager;
class cTavlexDriverBase;

class cTavlexNetObject : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 31;
    static constexpr UWORD SENTINEL_BEGINNING = 43862;   // 0xAB56
    static constexpr UWORD SENTINEL_END = 6113;          // 0x17E1
    static constexpr UBYTE STATUS_VERSION = 1;
    static constexpr int STATUS_LENGTH = 21;
    static constexpr UBYTE STEREO_PAIRS = 20;
    static constexpr UBYTE SLOTS = 10;
    static constexpr UBYTE LINK_PORTS = 5;
    static constexpr int DEVICE_RECORD_LENGTH = 31;
    static constexpr UWORD LOCAL_STATUS = 20;         // parameter 4116
    static constexpr UWORD FIRST_DEVICE_STATUS = 21;  // parameters 4117-4126

    cTavlexNetObject(cNonVolatileStorageManager& storage, cTavlexDriverBase* driver, char const* name);
    ~cTavlexNetObject() override;

    void ActionTick() override;

    // The device manager marks a slot whose record changed (from the hardware tick); the
    // record goes out on the next action tick.
    void TavlexDeviceStatusChanged(UBYTE slot);
    void TavlexLocalStatusChanged() { mLocalStatusChanged = true; }

    void SetStereoLink(UBYTE pair, bool linked);
    // False (logged) above pair 19.
    bool GetStereoLink(UBYTE pair) const;
    void ResetBatteryBackedMembers();
    void ResetStatus();

    // The 31-byte record of a slot as the pages read it; a record of an update just
    // completed tells the driver that the complete state has been published.
    void BuildDeviceStatus(UBYTE slot, sDiscoveredVezirDevice const& device, cRecordWriter& out) const;
    static void WriteDeviceRecord(UBYTE slot, sDiscoveredVezirDevice const& device, cRecordWriter& out);

    bool IsDeviceStatusChanged(UBYTE slot) const { return slot < SLOTS && mDeviceChanged[slot]; }
    cStoredCells const& Cells() const { return mCells; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    bool CopyDefaults() override;
    void OtherMessage(cTWNetMessage& message) override;

private:
    sDiscoveredVezirDevice DeviceDetails(UBYTE slot) const;
    void WriteLocalStatus(cRecordWriter& out) const;
    // The record of a slot for a sync answer (a copy taken now, as the tick does).
    void WriteDeviceStatusNow(UBYTE slot, cRecordWriter& out) const;

    cTavlexDriverBase* mDriver;
    cStoredCells mCells;
    UBYTE* mStereoLinks;
    // Set from the hardware tick, cleared on the message thread: one byte each.
    std::atomic<bool> mDeviceChanged[SLOTS];
    std::atomic<bool> mLocalStatusChanged{false};
};
