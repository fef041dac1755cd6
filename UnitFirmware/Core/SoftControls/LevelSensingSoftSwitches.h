#pragma once
// "level Sensing Soft Switch Manager": ten level-sensing channels. Each channel's soft LED
// (by default lit while its input's post-PEQ meter is above -18 dB, until 50 meter updates
// below -30 dB) stands for a key: every change of its state, arriving here on 4126-4135,
// presses or releases the channel's two soft switches. Parameters 4096-4105 are the press
// records, 4106-4115 the release records and 4116-4125 the LED records of channels 1-10.
#include "UnitFirmware/Core/SoftControls/SoftControlBankObject.h"

#include "Common/SoftControlSetting.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetTypes.h"

#include <cstdint>

class cMixerConfigurationBase;
class cNonVolatileStorageManager;

class cLevelSensingSoftSwitches : public cSoftControlBankObject
{
public:
    static constexpr int CHANNELS = 10;
    static constexpr UWORD SENTINEL_BEGINNING = 9146;
    static constexpr UWORD SENTINEL_END = 13675;
    static constexpr UBYTE CURRENT_VERSION = 1;
    static constexpr UWORD NUMBER_OF_PARAMETERS = 40;
    static constexpr UWORD PRESS_SETTING_PARAMETER = PARAMETER_BASE;         // 4096-4105
    static constexpr UWORD RELEASE_SETTING_PARAMETER = PARAMETER_BASE + 10;  // 4106-4115
    static constexpr UWORD LED_SETTING_PARAMETER = PARAMETER_BASE + 20;      // 4116-4125
    static constexpr UWORD LED_STATE_PARAMETER = PARAMETER_BASE + 30;        // 4126-4135
    // LED changes of one channel that move its keys within one tick round.
    static constexpr int MAX_CHANGES_PER_ROUND = 8;

    cLevelSensingSoftSwitches(char const* name, cNonVolatileStorageManager& storage,
                              cMixerConfigurationBase& mixerConfiguration);
    ~cLevelSensingSoftSwitches() override;

    // Ten recall-safe flags, channel 1 first.
    void SetPresetFilters(bool const* flags);

    void EntrypointMessage(cTWNetMessage& message) override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    // The LED record a new store gives channel index c (0-9): level sensing of input c.
    static cSoftControlSetting DefaultLEDRecord(int channel);

    bool IsRecallSafe(int index) const { return index >= 0 && index < CHANNELS && mSafe[index]; }

private:
    void SetStatus(cTWNetMessage const& message, bool fromSetCurrentStore) override;
    bool TooManyChanges(int slot);

    bool mSafe[CHANNELS];
    uint64_t mChangeRound[CHANNELS] = {};
    int mChangesInRound[CHANNELS] = {};
};
