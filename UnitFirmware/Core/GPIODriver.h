#pragma once
// The unit's two user GPIs and two GPOs ("GPI 01", "GPI 02", "GPO 01", "GPO 02") with their
// "GPIO Manager". The base keeps the raw input bits and the requested output bits; the
// 64-channel unit exchanges them with its GPIO expander over SPI on every tick, the
// 32/16-channel units map them onto numbered board signals.
#include "UnitFirmware/Core/HWGPIODriverBase.h"
#include "UnitFirmware/Core/SPIMasterBase.h"

class cGPIOManager;
class cGPIOSwitchDriver;
class cGPODriver;
class cMixerConfigurationBase;
class cNonVolatileStorageManager;

class cGPIODriver
{
public:
    static constexpr UBYTE NUMBER_OF_GPIS = 2;
    static constexpr UBYTE NUMBER_OF_GPOS = 2;

    cGPIODriver();
    virtual ~cGPIODriver();
    cGPIODriver(cGPIODriver const&) = delete;
    cGPIODriver& operator=(cGPIODriver const&) = delete;

    virtual void TickEvent() {}
    // True when bit gpi of the input states is 0 (the inputs are active low).
    virtual bool GetSwitchState(UBYTE gpi);
    // Sets or clears bit gpo of the output states; nothing goes out before the next tick.
    virtual void SetGPOState(UBYTE gpo, bool on);

    void CreateNetObjects(cNonVolatileStorageManager& storage, cMixerConfigurationBase& mixerConfiguration);
    void NewMixerConfiguration();
    void SetSceneFilters(bool const* first, bool const* second);

    UBYTE GetGPIStates() const { return mGPIStates; }
    UBYTE GetGPOStates() const { return mGPOStates; }
    cGPIOManager* GetGPIOManager() const { return mGPIOManager; }

protected:
    ULONG mSpare = 0;
    UBYTE mGPIStates = 0;
    UBYTE mGPOStates = 0;
    cGPIOSwitchDriver* mGPI[NUMBER_OF_GPIS] = {nullptr, nullptr};
    cGPODriver* mGPO[NUMBER_OF_GPOS] = {nullptr, nullptr};
    cGPIOManager* mGPIOManager = nullptr;
};

// 64-channel unit: a GPIO expander on chip select 12, one full-duplex byte per tick (the
// output bits go out, the input bits come back). Without the expander every GPI reads open.
class cBrindletGPIODriver : public cGPIODriver
{
public:
    cBrindletGPIODriver(cHWGPIODriverBase* hwGPIO, cSPIMasterBase* spi, cNonVolatileStorageManager& storage,
                        cMixerConfigurationBase& mixerConfiguration);

    void TickEvent() override;
    void SetGPOGetGPI();
    cSPIMasterBase::sSPIConfig const& GetSPIConfig() const { return mConfig; }

private:
    // The input bits (active low) when no expander answers, as on the desktop: all open.
    static constexpr UBYTE NO_INPUTS = 0xFF;
    bool ReachesExpander() const;

    cHWGPIODriverBase* mHWGPIO;
    cSPIMasterBase* mSPI;
    cSPIMasterBase::sSPIConfig mConfig;
};

// 32/16-channel units: GPI 0 and 1 are board inputs 8 and 9 (inverted), GPO 0 and 1 board
// outputs 10 and 11, written at once. Without the board's registers every GPI reads open.
class cExtGPIODriver : public cGPIODriver
{
public:
    cExtGPIODriver(cNonVolatileStorageManager& storage, cMixerConfigurationBase& mixerConfiguration,
                   cHWGPIODriverBase* hwGPIO);

    bool GetSwitchState(UBYTE gpi) override;
    void SetGPOState(UBYTE gpo, bool on) override;

private:
    cHWGPIODriverBase* mHWGPIO;
};
