#pragma once
// The interface through which a digital output of an expander link reaches the link driver
// that owns it, and the output sample rates the expanders' digital outputs run at.
#include "TWNet/Core/TWNetTypes.h"

class cDigitalOutput;

enum eDigitalOutputSampleRate : ULONG {
    DIGITAL_OUTPUT_44K1 = 0,
    DIGITAL_OUTPUT_48K = 1,
    DIGITAL_OUTPUT_88K2 = 2,
    DIGITAL_OUTPUT_96K = 3,
};

class cOutputDriverBase
{
public:
    virtual ~cOutputDriverBase();

    virtual void SetSampleRate(UWORD pair, eDigitalOutputSampleRate rate) = 0;
    virtual cDigitalOutput* GetDigitalOutput(UWORD pair) const = 0;

    // Sets whether a scene recall may change one output pair's rate; nothing without an output.
    void SetDigitalOutputRecallFilter(UWORD pair, bool protect);
};
