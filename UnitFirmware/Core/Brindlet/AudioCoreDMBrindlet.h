#pragma once
// The 64-channel unit's audio core: 64 inputs and 64 mixes on the mix FPGA reached over the
// USB co-processor's SPI, with the unit's own expander port ("YK Net Object"). It keeps the
// audio core's unit type 4.
#include "UnitFirmware/Core/AudioCoreDM.h"

class cUSBManager;

class cAudioCoreDMBrindlet : public cAudioCoreDM
{
public:
    static constexpr UBYTE CHANNELS = 64;

    cAudioCoreDMBrindlet(cNonVolatileStorageManager& storage, cMixerConfigurationBase& mixerConfiguration,
                         cUSBManager* usbManager, cSPIMasterBase* spi, cHWGPIODriverBase* gpio,
                         cUnitMicPreInputDriver* micPreDriver);
    ~cAudioCoreDMBrindlet() override;

    cUSBManager* GetUSBManager() const { return mUSBManager; }
    // The expander port's MAC address as read at creation (0 without a co-processor link).
    uint64_t GetMirobusMACAddress() const { return mMirobusMACAddress; }

protected:
    void CreateAudioCoreObjects(cEthernetSwitchSetup* ethernetSwitch) override;

private:
    cUSBManager* mUSBManager;
    uint64_t mMirobusMACAddress = 0;
};
