#pragma once
// The stored soft-control records of a control surface.
// stand-in: the full soft-control manager, which builds the soft controls from the records, replaces it.

#include "UnitFirmware/Core/StoredCells.h"
#include "UnitFirmware/Core/UnitStandInObject.h"

#include "Common/SoftControlSetting.h"
#include "TWNet/Core/TWNetTypes.h"

#include <vector>

class cMixerConfigurationBase;
class cNonVolatileStorageManager;
class cTWNetMessage;

// A control surface's stored soft-control records: a begin sentinel, then per kind (press,
// release, LED) one 80-byte record per slot, then an end sentinel. Record k (press records
// first, then release, then LED) is parameter firstRecordParameter + k. The status record
// (version 1) holds, per slot, the press and the release record, then the LED records.
// A record that the application changes is kept and passed on; a scene recall (14) skips
// the records whose slot is recall-safe.
class cSoftControlRecordsStandIn : public cUnitStandInObject
{
public:
    static constexpr UBYTE CURRENT_VERSION = 1;
    static constexpr size_t RECORD_SIZE = sizeof(cSoftControlSetting);

    struct sLayout {
        UWORD numberOfParameters;
        UWORD beginSentinel;
        UWORD endSentinel;
        int slotCount;
        bool release;             // release records after the press records
        bool leds;                // LED records after those
        UWORD firstRecordParameter;
        bool scan;
    };

    cSoftControlRecordsStandIn(char const* name, sLayout const& layout, cNonVolatileStorageManager& storage,
                               cMixerConfigurationBase& mixerConfiguration);
    ~cSoftControlRecordsStandIn() override;

    int NumberOfRecords() const { return mNumberOfRecords; }
    cSoftControlSetting GetRecord(int record) const;
    // Stores a record; false when it equals the stored one.
    bool SetRecord(int record, cSoftControlSetting const& setting);
    int PressRecord(int slot) const { return slot; }
    int ReleaseRecord(int slot) const { return mLayout.release ? mLayout.slotCount + slot : -1; }
    int LEDRecord(int slot) const { return mLayout.leds ? mLayout.slotCount * (mLayout.release ? 2 : 1) + slot : -1; }
    void SetSwitchRecallSafe(int slot, bool on);
    void SetLEDRecallSafe(int slot, bool on);
    bool IsSwitchRecallSafe(int slot) const;
    bool IsLEDRecallSafe(int slot) const;
    // The soft controls are rebuilt from the records here (none exist in this build).
    virtual void NewMixerConfiguration() { ++mNewMixerConfigurationCount; }
    int GetNewMixerConfigurationCount() const { return mNewMixerConfigurationCount; }
    // True when the store was new or damaged: every record was set unused.
    bool WasFreshStore() const { return mFreshStore; }

    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

protected:
    bool TakeParameter(UWORD parameter, cTWNetMessage const& message) override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    // 14 (ignoreFilter not set) skips the records whose slot is recall-safe.
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    std::vector<int> StatusOrder() const;
    std::vector<size_t> CellSizes() const;

    sLayout mLayout;
    cMixerConfigurationBase& mMixerConfiguration;
    int mNumberOfRecords;
    bool mFreshStore = false;
    cStoredCells mCells;
    std::vector<bool> mSwitchRecallSafe;
    std::vector<bool> mLEDRecallSafe;
    int mNewMixerConfigurationCount = 0;
};
