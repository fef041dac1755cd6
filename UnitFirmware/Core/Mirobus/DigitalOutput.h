#pragma once
// One digital output pair of an expander link ("Unit Mirobus Digital Output, Number %02d",
// "Port B Digital Output, Number %02d"): the pair's output sample rate, kept in the store and
// handed to the link driver that owns the pair.
//
// Parameter 0 (4096): the rate (eDigitalOutputSampleRate, kept as sent: the expander message
// codes a rate it does not know as 44.1 kHz). Status record (version 1, 2 bytes): version,
// the rate's low byte; every record taken counts as a change since tracking.
#include "UnitFirmware/Core/Mirobus/LinkPairSetting.h"
#include "UnitFirmware/Core/Mirobus/OutputDriverBase.h"

#include "TWNet/Core/TWNetTypes.h"

class cNonVolatileStorageManager;

class cDigitalOutput : public cLinkPairSetting
{
public:
    static constexpr UWORD SENTINEL_BEGINNING = 44016;   // 0xABF0
    static constexpr UWORD SENTINEL_END = 47634;         // 0xBA12
    static constexpr ULONG DEFAULT_RATE = DIGITAL_OUTPUT_96K;
    enum eParameter : UWORD { SAMPLE_RATE = 0 };

    cDigitalOutput(cNonVolatileStorageManager& storage, cOutputDriverBase* driver, UWORD pair, char const* name);
    ~cDigitalOutput() override;

    ULONG GetSampleRate() const { return Stored(); }

protected:
    void Apply() override;

private:
    cOutputDriverBase* mDriver;
};
