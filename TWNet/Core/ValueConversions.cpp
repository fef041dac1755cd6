#include "ValueConversions.h"

#include "Trace.h"

#include <cmath>

namespace {
constexpr double FREQUENCY_BASE_HZ = 4.0;
constexpr double STEPS_PER_OCTAVE = 4608.0;
constexpr double LOG10_OF_2 = 0.3010299956639812;
constexpr double TIME_BASE_SECONDS = 0.000001;
// 11 decades over 65536 steps; exact in binary.
constexpr double DECADES_PER_STEP = 0.0001678466796875;

// Truncates toward zero and holds the result within the word's range. A value that is not
// a number counts as the bottom of the scale.
UWORD TruncateToWord(double value)
{
    if (!(value >= 0.0))
        return 0;
    if (value >= 65535.0)
        return 0xFFFF;
    return static_cast<UWORD>(value);
}
} // namespace

bool UBYTEToBool(UBYTE b)
{
    if (b == 0)
        return false;
    if (b != 1)
        TRACE_ERR("Bad conversion to boolean for UBYTE with value 0x%X", b);
    return true;
}

UBYTE BoolToUBYTE(bool b) { return b ? 1 : 0; }

SWORD UWORDToGain(UWORD w)
{
    if (w == 0)
        return GAIN_OFF;
    // Word 1 becomes -32767 as well: off has two wire forms on input, one (0) on output.
    return static_cast<SWORD>(w ^ 0x8000);
}

UWORD GainToUWORD(SWORD g)
{
    if (g <= GAIN_OFF)
        return 0;
    return static_cast<UWORD>(static_cast<UWORD>(g) ^ 0x8000);
}

double UWORDToFreq(UWORD w) { return FREQUENCY_BASE_HZ * std::pow(2.0, w / STEPS_PER_OCTAVE); }

UWORD FreqToUWORD(double f)
{
    if (!(f > 0.0))
        return 0;
    return TruncateToWord(std::log10(f / FREQUENCY_BASE_HZ) / LOG10_OF_2 * STEPS_PER_OCTAVE);
}

double UWORDToTime(UWORD w)
{
    if (w == 0)
        return 0.0;
    return std::pow(10.0, (w - 1) * DECADES_PER_STEP) * TIME_BASE_SECONDS;
}

UWORD TimeToUWORD(double t)
{
    if (!(t > 0.0))
        return 0;
    return TruncateToWord(std::log10(t / TIME_BASE_SECONDS) / DECADES_PER_STEP + 1.0);
}
