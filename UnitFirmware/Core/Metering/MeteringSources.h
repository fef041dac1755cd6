#pragma once
// "Metering Sources": on every action tick the metering driver's raw levels, converted to
// 1/256 dB, go out as five blocks to the linked objects (the unit's own metering repeater
// and, over datagram links, the application's):
//   0x1001  per input 5 levels: input sets 0-4                          10 bytes per input
//   0x1002  per input 4 levels: input sets 5, 6, 7, 8                    8 bytes per input
//   0x1003  per mix 10 levels: mix sets 0-9                             20 bytes per mix
//   0x1007  8 monitor levels, 31 left and 31 right analyser bands      140 bytes
//   0x1008  the echo-canceller module's 48 levels (only with a module)   96 bytes
// Every level is a big-endian SWORD. 0x1000 with a zero byte stops the blocks, with any
// other byte resumes them.
#include "TWNet/Core/NetObject.h"

class cMeteringDriverBase;

class cMeteringSources : public cNetObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 9;
    enum eMethod : UWORD {
        M_ENABLE = PARAMETER_BASE,
        M_INPUT_METERS_1 = PARAMETER_BASE + 1,
        M_INPUT_METERS_2 = PARAMETER_BASE + 2,
        M_MIX_METERS = PARAMETER_BASE + 3,
        M_MONITOR_METERS = PARAMETER_BASE + 7,
        M_AEC_METERS = PARAMETER_BASE + 8,
    };
    static constexpr int MONITOR_BLOCK_LENGTH = 140;
    static constexpr int AEC_METERS = 48;

    cMeteringSources(const char* name, cMeteringDriverBase* driver, UBYTE inputs, UBYTE mixes);
    ~cMeteringSources() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void GetMeters();

    bool IsEnabled() const { return mEnabled; }

    // A raw level of full scale 2^21 / 2^23 in 1/256 dB (0 dB at and above full scale).
    static SWORD Convert21Bit(ULONG raw);
    static SWORD Convert23Bit(ULONG raw);

private:
    void Send(UWORD method, int length);

    cMeteringDriverBase* mDriver;
    UBYTE mInputs;
    UBYTE mMixes;
    bool mEnabled = true;
    cTWNetMessage mBlock;
};
