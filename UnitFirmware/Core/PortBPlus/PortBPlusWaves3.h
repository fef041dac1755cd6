#pragma once
// The Waves3 option card (card ids 33 and 35) for the Waves network-audio system: the unit
// programs its FPGA and offers one setting, the internal network bridge, through
// "Port B Waves3".

#include "UnitFirmware/Core/PortBPlus/OptionCardDriverBase.h"
#include "UnitFirmware/Core/PortBPlus/OptionCardFPGAImage.h"

#include "TWNet/Core/TWNetTypes.h"

class cEthernetSwitchSetup;
class cPortBPlusWaves3NetObject;

class cPortBPlusWaves3 : public cOptionCardDriverBase
{
public:
    static constexpr ULONG FPGA_IMAGE_SIZE = 464476;
    static constexpr UBYTE PROGRAM_REGISTER = 0x5F;

    static cOptionCardFPGAImage const& FPGAImage();

    cPortBPlusWaves3(cSPIMasterBase* spi, ULONG programRegisterSelect, ULONG cardDataSelect,
                     cEthernetSwitchSetup* ethernetSwitch);
    ~cPortBPlusWaves3() override;

    void SetupProgReg();
    void SetupCard() override;
    void CreateNetObjects(cNonVolatileStorageManager& storage) override;
    cNetObject* GetNetObject() const override;

private:
    ULONG mProgramRegisterSelect;
    cEthernetSwitchSetup* mEthernetSwitch;
    cPortBPlusWaves3NetObject* mNetObject = nullptr;
};
