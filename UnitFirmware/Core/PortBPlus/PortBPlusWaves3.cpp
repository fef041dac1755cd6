/*
 * Drives the Waves3 card in three steps: the constructor writes the card's program register,
 * SetupCard loads the FPGA, and CreateNetObjects adds the setting object.
 */
#include "UnitFirmware/Core/PortBPlus/PortBPlusWaves3.h"

#include "UnitFirmware/Core/PortBPlus/PortBPlusWaves3NetObject.h"

#include "TWNet/Core/Trace.h"

cOptionCardFPGAImage const& cPortBPlusWaves3::FPGAImage()
{
    // Built on the first call and shared by all later ones.
    static cOptionCardFPGAImage const image(FPGA_IMAGE_SIZE, 1, 7);
    return image;
}

cPortBPlusWaves3::cPortBPlusWaves3(cSPIMasterBase* spi, ULONG programRegisterSelect, ULONG cardDataSelect,
                                   cEthernetSwitchSetup* ethernetSwitch)
    : cOptionCardDriverBase(spi, cardDataSelect),
      mProgramRegisterSelect(programRegisterSelect),
      mEthernetSwitch(ethernetSwitch)
{
    SetupProgReg();
}

cPortBPlusWaves3::~cPortBPlusWaves3()
{
    // The driver owns its net object; deleting null is harmless when CreateNetObjects was never
    // called.
    delete mNetObject;
    mNetObject = nullptr;
}

void cPortBPlusWaves3::SetupProgReg() { WriteProgramRegister(mProgramRegisterSelect, PROGRAM_REGISTER); }

void cPortBPlusWaves3::SetupCard()
{
    cOptionCardFPGAImage const& image = FPGAImage();
    // Programming goes over the program register's select line, not the data line given to the
    // base class. A failure is logged and kept in mHardwareFailure; the driver object itself stays
    // usable for its net object.
    if (ProgramFPGA(mProgramRegisterSelect, image.Data(), image.Size(), PROGRAM_REGISTER))
        return;
    TRACE_ERR("FPGA Programming failed");
    mHardwareFailure = HW_FAILURE_FPGA_PROGRAMMING;
}

void cPortBPlusWaves3::CreateNetObjects(cNonVolatileStorageManager& storage)
{
    // A second call keeps the existing object, so its pointer stays valid. Until the first call
    // GetNetObject returns null.
    if (mNetObject == nullptr)
        mNetObject = new cPortBPlusWaves3NetObject("Port B Waves3", storage, mEthernetSwitch);
}

cNetObject* cPortBPlusWaves3::GetNetObject() const { return mNetObject; }
