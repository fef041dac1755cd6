#pragma once
// "GPIO Manager": what the unit's two GPIs and two GPOs do. Each input has a press switch
// (acts when the input closes) and a release switch (acts when it opens), each output follows
// one soft LED; the six records live in the battery-backed store. The input objects "GPI 01"
// and "GPI 02" report their state on parameters 4096/4097; the LEDs' values arrive on
// 4098/4099 and go on to "GPO 01"/"GPO 02" and the application's mirror; 4100-4105 are the
// press, release and LED records of GPI/GPO 1 and 2.
#include "UnitFirmware/Core/SoftControls/SoftControlBankObject.h"

#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetTypes.h"

class cMixerConfigurationBase;
class cNonVolatileStorageManager;

class cGPIOManager : public cSoftControlBankObject
{
public:
    static constexpr UWORD SENTINEL_BEGINNING = 5034;
    static constexpr UWORD SENTINEL_END = 5195;
    static constexpr UBYTE GPIO_MANAGER_VERSION_1 = 1;
    static constexpr UBYTE CURRENT_VERSION = GPIO_MANAGER_VERSION_1;
    static constexpr UWORD NUMBER_OF_PARAMETERS = 10;
    static constexpr int CHANNELS = 2;
    static constexpr UWORD GPI_STATE_PARAMETER = PARAMETER_BASE;          // 4096, 4097
    static constexpr UWORD LED_VALUE_PARAMETER = PARAMETER_BASE + 2;      // 4098, 4099
    static constexpr UWORD PRESS_SETTING_PARAMETER = PARAMETER_BASE + 4;  // 4100, 4101
    static constexpr UWORD RELEASE_SETTING_PARAMETER = PARAMETER_BASE + 6;
    static constexpr UWORD LED_SETTING_PARAMETER = PARAMETER_BASE + 8;

    cGPIOManager(char const* name, cNonVolatileStorageManager& storage, cMixerConfigurationBase& mixerConfiguration);
    ~cGPIOManager() override;

    // Two switch flags (each covers an input's press and release) and two LED flags.
    void SetSceneFilters(bool const* switchFlags, bool const* ledFlags);

    void EntrypointMessage(cTWNetMessage& message) override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;


    bool IsSwitchRecallSafe(int index) const { return index >= 0 && index < CHANNELS && mSwitchSafe[index]; }
    bool IsLEDRecallSafe(int index) const { return index >= 0 && index < CHANNELS && mLEDSafe[index]; }

private:
    void SetStatus(cTWNetMessage const& message, bool fromSetCurrentStore) override;
    void QueueLinks();

    bool mSwitchSafe[CHANNELS] = {true, true};
    bool mLEDSafe[CHANNELS] = {true, true};
};
