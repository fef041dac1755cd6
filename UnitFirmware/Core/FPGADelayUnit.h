#pragma once
// Per-channel delays: through the FDSP driver's delay processor (64-channel unit) or a
// register window (32- and 16-channel units).
#include "UnitFirmware/Core/FDSPDriver.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"

class cFPGADelayUnitBase
{
public:
    virtual ~cFPGADelayUnitBase();
    virtual void WriteDelayAmount(UWORD channel, ULONG samples) = 0;
};

class cFPGADelayUnit : public cFPGADelayUnitBase
{
public:
    static constexpr UWORD CHANNELS = 128;
    static constexpr ULONG MAX_DELAY_SAMPLES = 65535;
    static constexpr int CONFIGURATION_ATTEMPTS = 5;
    // Program payloads supplied with the build.
    static const ULONGLONG DELAY_UNIT_SEQUENCE[1472];
    static const ULONGLONG DELAY_UNIT_INIT_SEQUENCE[64];

    explicit cFPGADelayUnit(cFDSPDriver* driver);
    ~cFPGADelayUnit() override;

    void WriteDelayAmount(UWORD channel, ULONG samples) override;
    static UWORD GetChannelAddress(UBYTE channel);
    void StartSDRAMInitSequence();

private:
    cFDSPDriver* mDriver;
    UWORD mChannels;
};

class cZynqFPGADelayUnit : public cFPGADelayUnitBase
{
public:
    static constexpr ULONG WINDOW_BASE = 0x80300000;
    static constexpr ULONG WINDOW_SIZE = 512;
    static constexpr int REGISTERS = 64;

    explicit cZynqFPGADelayUnit(cLinuxMemoryMapper& mapper);
    ~cZynqFPGADelayUnit() override;
    cZynqFPGADelayUnit(cZynqFPGADelayUnit const&) = delete;
    cZynqFPGADelayUnit& operator=(cZynqFPGADelayUnit const&) = delete;

    void WriteDelayAmount(UWORD channel, ULONG samples) override;
    // Register of a channel (0-31: 0-31, 64-95: 32-63), or -1 for a channel it does not serve.
    static int RegisterOfChannel(UWORD channel);
    // What the register receives for a delay.
    static ULONGLONG RegisterValue(ULONG samples);

protected:
    // The register pointer; a harness may point it at plain memory (nothing is unmapped then).
    volatile ULONGLONG*& Registers() { return mRegisters; }

private:
    cLinuxMemoryMapper& mMapper;
    void* mRaw;
    volatile ULONGLONG* mRegisters;
};
