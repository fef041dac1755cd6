#pragma once
// Board signals on the Zynq processing system's GPIO block (32/16-channel units). Without
// the block mapped every input reads off and outputs are ignored.
#include "UnitFirmware/Core/HWGPIODriverBase.h"

class cLinuxMemoryMapper;

class cZynqPSGPIODriver : public cHWGPIODriverBase
{
public:
    static constexpr ULONG GPIO_PHYSICAL_ADDRESS = 0xE000A000;
    // Register word offsets inside the block: output data and input data of bank n.
    static constexpr ULONG DATA_OFFSET = 0x40;
    static constexpr ULONG DATA_RO_OFFSET = 0x60;
    static constexpr UBYTE NO_BANK = 255;
    static constexpr UBYTE NUMBER_OF_BANKS = 4;

    explicit cZynqPSGPIODriver(cLinuxMemoryMapper& mapper);
    ~cZynqPSGPIODriver() override;
    bool OutputsReachHardware() const override;

    bool GetGPIState(eHWGPIOIdents ident) override;
    void SetGPOState(eHWGPIOIdents ident, bool on) override;
    // The base's defaults, then 7, 10, 11, 6, 15, 23-27 and 28 off.
    void SetupGPODefaultStates() override;

    // Bank and bit mask of an ident; outside the table "No GPO with that Ident", bank 255, mask 0.
    static ULONG GetGPIOMaskFromIdent(eHWGPIOIdents ident, UBYTE& bank);
    static bool GetGPIState(volatile ULONG* reg, ULONG mask);
    static void SetGPOState(volatile ULONG* reg, ULONG mask, bool on);

    bool IsMapped() const { return mRegisters != nullptr; }

private:
    volatile ULONG* Register(ULONG offset) const;

    cLinuxMemoryMapper& mMapper;
    void* mWindow = nullptr;
    volatile ULONG* mRegisters = nullptr;
    ULONG mWindowSize = 0;
};
