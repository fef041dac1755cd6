#pragma once
// "MIDI Soft Control Manager": twenty soft switches that MIDI presses (system exclusive command
// 7 with the number), each made by the soft-control factory from a stored record. Records are
// parameters 4096-4115; the status record (version 1) is the twenty records one after another.
// MIDI only ever presses these switches, never releases them.
#include "UnitFirmware/Core/SoftControls/UnitSoftControlSetting.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetTypes.h"

class cMixerConfigurationBase;
class cNonVolatileStorageManager;
class cSoftSwitchControl;

class cMIDISoftControlManager : public cNetObject
{
public:
    static constexpr int SOFT_CONTROLS = 20;
    static constexpr UWORD SENTINEL_BEGINNING = 5034;
    static constexpr UWORD SENTINEL_END = 5195;
    static constexpr UBYTE CURRENT_VERSION = 1;
    static constexpr size_t RECORD_SIZE = sizeof(cSoftControlSetting);

    cMIDISoftControlManager(char const* name, cNonVolatileStorageManager& storage,
                            cMixerConfigurationBase& mixerConfiguration);
    ~cMIDISoftControlManager() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    // Presses soft control n (0-19) when it has a switch.
    void MIDISoftControlRxed(UBYTE number);
    // Stores record n and rebuilds its switch when the record differs from the stored one.
    void NewSoftSwitchPressSetting(UBYTE number, cSoftControlSetting const& setting);
    // The configuration changed: every switch is made again (a channel may have come or gone).
    void NewMixerConfiguration();

    cUnitSoftControlSetting GetRecord(int number) const;
    cSoftSwitchControl* GetSoftSwitch(int number) const
    {
        return number >= 0 && number < SOFT_CONTROLS ? mSwitches[number] : nullptr;
    }
    // True when the store was new or damaged at construction: every record was set unused.
    bool WasFreshStore() const { return mFreshStore; }

private:
    void CreateSoftSwitch(int number);
    void DeleteSoftSwitch(int number);
    void SetStatus(cTWNetMessage& message);
    void GetStatus(cTWNetMessage const& request);
    void InformRecord(int number);

    cMixerConfigurationBase& mMixerConfiguration;
    cStoredCells mCells;
    bool mFreshStore = false;
    cSoftSwitchControl* mSwitches[SOFT_CONTROLS] = {};
};
