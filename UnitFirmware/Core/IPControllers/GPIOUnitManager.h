#pragma once
// The unit's manager of one networked GPIO box slot ("RPGPIO Manager %02d"). A box has eight
// inputs and eight outputs and nothing else: each input acts as a key with a press and a
// release function, each output is driven by a key light. The manager keeps the sixteen switch
// records and the eight LED records in its stored cells, makes the soft switches and soft LEDs
// from them with the soft-control factory (they exist whether or not a box is connected), and
// once the connection half has found and checked the box links the box's inputs and outputs
// to its own parameters.
//
// Parameters: 0 the box name, 1 its network settings (the connection half), 2 + i input i
// closed, 10 + i output i (what LED i shows, passed on to the box as 0 or 1), 18 + i, 26 + i,
// 34 + i the press, release and LED record of channel i.
// Status record (version 1): per channel the press and the release record, then the eight LED
// records, each packed with its own length.
#include "UnitFirmware/Core/IPControllers/IPCtlrManagerBase.h"
#include "UnitFirmware/Core/SoftControls/UnitSoftControlSetting.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "Common/SceneSafesOrRecallFilter.h"

class cSoftLEDControl;
class cSoftSwitchControl;

class cGPIOUnitManager : public cIPCtlrManagerBase
{
public:
    static constexpr int NUMBER_OF_CHANNELS = 8;
    static constexpr UWORD NUMBER_OF_PARAMETERS = 42;
    static constexpr UBYTE CURRENT_VERSION = 1;
    static constexpr UWORD SENTINEL_BEGINNING = 43587;
    static constexpr UWORD SENTINEL_END = 5068;
    static constexpr int NAME_PREFIX_LENGTH = 10;

    static constexpr UWORD INPUT_STATE_PARAMETER = 2;     // + channel
    static constexpr UWORD OUTPUT_STATE_PARAMETER = 10;   // + channel
    static constexpr UWORD PRESS_SETTING_PARAMETER = 18;  // + channel
    static constexpr UWORD RELEASE_SETTING_PARAMETER = 26;
    static constexpr UWORD LED_SETTING_PARAMETER = 34;

    // managerType is always the networked GPIO box's; the holder names the manager
    // "RPGPIO Manager %02d" with slot + 1.
    cGPIOUnitManager(cIPCtlrManagerHolderBase* holder, char const* name, eIPControllerManagerType managerType,
                     UBYTE slotNumber, cNonVolatileStorageManager& storage, UWORD numberOfParameters,
                     cMixerConfigurationBase& mixerConfiguration);
    ~cGPIOUnitManager() override;

    void CreateAssignments() override;
    void NewMixerConfiguration() override;
    void SetGPIORecallFilter(sGPIOControllerSceneSafeRecallFilter const& filter) override;
    void SetRecallFilters(sGPIOControllerSceneSafeRecallFilter const& filter) { SetGPIORecallFilter(filter); }

    void CreateSoftSwitches();
    void CreateSoftLEDs();

    // Each stores a record that differs from the kept one and remakes that channel's object;
    // false when nothing changed (or the channel is not one of the box's).
    bool NewSoftSwitchPressSetting(int channel, cSoftControlSetting const& setting);
    bool NewSoftSwitchReleaseSetting(int channel, cSoftControlSetting const& setting);
    bool NewSoftLEDSetting(int channel, cSoftControlSetting const& setting);

    cSoftControlSetting GetPressSetting(int channel) const { return Record(mPress, channel); }
    cSoftControlSetting GetReleaseSetting(int channel) const { return Record(mRelease, channel); }
    cSoftControlSetting GetLEDSetting(int channel) const { return Record(mLED, channel); }
    cSoftSwitchControl* GetPressSwitch(int channel) const { return InRange(channel) ? mPressSwitches[channel] : nullptr; }
    cSoftSwitchControl* GetReleaseSwitch(int channel) const
    {
        return InRange(channel) ? mReleaseSwitches[channel] : nullptr;
    }
    cSoftLEDControl* GetSoftLED(int channel) const { return InRange(channel) ? mSoftLEDs[channel] : nullptr; }
    char const* GetNamePrefix() const { return mNamePrefix; }
    sGPIOControllerSceneSafeRecallFilter const& GetRecallFilters() const { return mRecallFilter; }
    // True when the cells were new or damaged at construction and the defaults were written.
    bool WasFreshStore() const { return mFreshStore; }
    // Where the cells start in the store (the start sentinel), -1 when they are not in it.
    qint64 StoredOffset() const { return mCells.FirstOffset(); }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool HasStatusRecord() const override { return true; }
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;

private:
    enum eKind { PRESS = 0, RELEASE = 1, LED = 2 };

    static bool InRange(int channel) { return channel >= 0 && channel < NUMBER_OF_CHANNELS; }
    static cSoftControlSetting Record(UBYTE* const* cells, int channel);
    static void PackRecord(cSoftControlSetting const& setting, cRecordWriter& record);
    void LoadFromNonVolatileStorage(cNonVolatileStorageManager& storage);
    void StoreRecord(UBYTE** cells, int channel, cSoftControlSetting const& setting);
    void CreateSoftSwitch(int channel, bool press);
    void CreateSoftLED(int channel);
    void SwitchName(int channel, bool press, char* name, size_t size) const;
    bool NewSetting(eKind kind, int channel, cSoftControlSetting const& setting);
    void InformSetting(UWORD parameter, cSoftControlSetting const& setting);
    void SendOutputState(int channel, UBYTE value);

    char mNamePrefix[NAME_PREFIX_LENGTH + 1] = {};
    cStoredCells mCells;
    UBYTE* mPress[NUMBER_OF_CHANNELS] = {};
    UBYTE* mRelease[NUMBER_OF_CHANNELS] = {};
    UBYTE* mLED[NUMBER_OF_CHANNELS] = {};
    bool mFreshStore = false;
    cSoftSwitchControl* mPressSwitches[NUMBER_OF_CHANNELS] = {};
    cSoftSwitchControl* mReleaseSwitches[NUMBER_OF_CHANNELS] = {};
    cSoftLEDControl* mSoftLEDs[NUMBER_OF_CHANNELS] = {};
    sGPIOControllerSceneSafeRecallFilter mRecallFilter;
};
