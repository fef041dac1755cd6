#pragma once
// The per-port settings an expander-link driver keeps for its devices' inputs and outputs,
// which the card messages carry to the devices.

#include "TWNet/Core/TWNetTypes.h"

struct sTavlexPortSettings
{
    static constexpr int INPUT_PORTS = 128;
    static constexpr int PAIRS = 64;

    UWORD mMicPreWord[INPUT_PORTS] = {};
    SWORD mUserGain[INPUT_PORTS] = {};   // 1/256 dB, 0 to 60 dB
    bool mPhantomPower[INPUT_PORTS] = {};
    bool mPad[INPUT_PORTS];
    bool mSRCBypass[PAIRS] = {};
    UBYTE mOutputRate[PAIRS];   // eDigitalOutputSampleRate; 3 is 96 kHz

    sTavlexPortSettings()
    {
        for (bool& pad : mPad)
            pad = true;
        for (UBYTE& rate : mOutputRate)
            rate = 3;
    }
};
