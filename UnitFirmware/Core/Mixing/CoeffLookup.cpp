/*
 * Turns gains in 1/256 dB into fixed-point linear coefficients, steps crossfades and gives the pan
 * and balance gains of a position. The constructor fills three tables through Build, and the
 * coefficient getters then only read them through Lookup. For a crossfade, SetGain sets the target
 * and has CalculateFrameDelta work out the step; the owner then calls RampGain once per pass until
 * IsFading turns false.
 */
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"

#include "TWNet/Core/Trace.h"

#include <cmath>

// Tops of +24, +18 and +6 dB over a -128 dB bottom at 10 points per dB give 1520, 1460 and 1340
// entries.
cCoeffLookup const COEFF_LOOKUP(10, -32768, 6144, 4608, 1536);

namespace {
// -72 dB: where a fade from or to off starts or ends its straight part.
constexpr SLONG FADE_FLOOR = -18432;
} // namespace

SLONG cCoeffLookup::sTable::GainOfEntry(int i) const
{
    return static_cast<SWORD>(maximum + static_cast<SLONG>((static_cast<long long>(i) * span) / entries));
}

SLONG cCoeffLookup::sTable::Lookup(GAIN gain) const
{
    if (gain == GAIN_OFF || entries == 0)
        return 0;
    // (gain - top) * count fits in 32 bits: at most 65535 * 1520.
    SLONG const index = (SLONG(gain) - maximum) * SLONG(entries) / span;
    // The span is negative, so gains below the top give a positive index: 0 dB in table 1 is -6144
    // * 1520 / -38912 = entry 240, which holds exactly 2^27.
    if (index <= 0)
        return values[0];
    if (index >= entries)
        return values[entries - 1];
    return values[index];
}

cCoeffLookup::cCoeffLookup(int pointsPerdB, SLONG minimum, SWORD max1, SWORD max2, SWORD max3)
    : mPointsPerdB(pointsPerdB), mMinimum(minimum)
{
    // Each scale keeps its table's top just inside a signed 32-bit value: +24 dB is a factor of
    // 15.85, times 2^27 about 2.127e9, below 2^31. A higher top needs a smaller scale.
    Build(mTables[0], max1, 134217728.0);    // 2^27
    Build(mTables[1], max2, 268435456.0);    // 2^28
    Build(mTables[2], max3, 1073741824.0);   // 2^30
}

cCoeffLookup::~cCoeffLookup()
{
    for (sTable& t : mTables) {
        delete[] t.values;
        t.values = nullptr;
    }
}

void cCoeffLookup::Build(sTable& table, SWORD maximum, double scale)
{
    table.maximum = maximum;
    table.entries = static_cast<UWORD>(((maximum / 256) - (mMinimum / 256)) * mPointsPerdB);
    table.span = mMinimum - maximum;
    table.values = new SLONG[table.entries];
    for (int i = 0; i < table.entries; ++i) {
        double const g = static_cast<double>(table.GainOfEntry(i));
        table.values[i] = static_cast<SLONG>(std::pow(10.0, g / 5120.0) * scale);
    }
}

SLONG cCoeffLookup::GetCoeffS3d24(GAIN gain, bool negate) const
{
    SLONG const c = mTables[1].Lookup(gain);
    // Every entry is below 2^31, so the negation never overflows.
    return negate ? -c : c;
}

ULONG cCoeffLookup::GetCrosspointWord(GAIN gain, UBYTE sendSourceIndex) const
{
    if (gain <= GAIN_OFF || gain < LOWEST_OPEN_GAIN)
        return 0;
    // The index is not masked, so it must stay within 0 to 15 to keep out of the coefficient bits.
    // Unity with index 3 gives 0x08000003.
    return (ULONG(GetCoeffS4d27(gain)) & ~ULONG(0xF)) | sendSourceIndex;
}

bool sGainXFade::SetGain(GAIN gain, bool fade)
{
    mTargetGain = gain;
    if (mFadeLength == 0 || !fade) {
        mCurrentGain = gain;
        return false;
    }
    CalculateFrameDelta();
    return true;
}

void sGainXFade::CalculateFrameDelta()
{
    if (mFadeLength == 0) {
        TRACE_ERR("No Crossfade time set");
        return;
    }
    if (mCurrentGain == mTargetGain) {
        mStep = 0;
        return;
    }
    if (mCurrentGain == GAIN_OFF)
        mCurrentGain = static_cast<GAIN>(FADE_FLOOR);
    SLONG const target = mTargetGain == GAIN_OFF ? FADE_FLOOR : mTargetGain;
    // Taken in 32 bits: a fade from -72 dB to a gain above +56 dB would wrap in 16.
    SLONG const d = target - mCurrentGain;
    // From 0 to -10 dB in 50 frames, d is -2560, q is -51 and the step -204; the 13th pass lands
    // on the target.
    SLONG const q = d / SLONG(mFadeLength);
    // One step covers the four ticks between passes, and 4 * q fits 16 bits only for q from -8192
    // to 8191. A q of 0 still steps by 1, or the fade would never end.
    if (q <= -8193)
        mStep = -32768;
    else if (q >= 8192)
        mStep = 32767;
    else if (q == 0)
        mStep = d < 0 ? -1 : 1;
    else
        mStep = static_cast<SWORD>(4 * q);
}

void sGainXFade::RampGain()
{
    SLONG n = SLONG(mCurrentGain) + mStep;
    if (mTargetGain > mCurrentGain) {
        mCurrentGain = static_cast<GAIN>(n < mTargetGain ? n : mTargetGain);
        return;
    }
    // Off is reached by a jump once the ramp goes below -72 dB: at -2048 a pass from 0 dB, nine
    // passes reach -18432 and the tenth sets off.
    if (mTargetGain == GAIN_OFF && n < FADE_FLOOR)
        n = GAIN_OFF;
    mCurrentGain = static_cast<GAIN>(n > mTargetGain ? n : mTargetGain);
}

GAIN const cPanLookup::PAN_LAW[POSITIONS] = {
    0,     -5,    -12,   -23,   -35,   -51,   -68,   -86,   -107,  -129,  -152,  -176,  -201,  -227,  -255,
    -283,  -312,  -342,  -372,  -403,  -435,  -468,  -501,  -535,  -570,  -605,  -640,  -676,  -713,  -750,
    -788,  -826,  -865,  -904,  -944,  -984,  -1024, -1024, -1024, -1066, -1107, -1149, -1191, -1234, -1277,
    -1321, -1366, -1410, -1456, -1502, -1549, -1597, -1646, -1696, -1749, -1803, -1861, -1923, -1990, -2064,
    -2147, -2243, -2355, -2488, -2649, -2848, -3098, -3413, -3819, -4345, -5037, -5958, -7202, -8914, -32767};

GAIN const cPanLookup::BALANCE_LAW[POSITIONS] = {
    0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,
    0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,
    0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     -85,   -170,  -255,  -340,  -425,
    -512,  -640,  -768,  -896,  -1152, -1260, -1368, -1476, -1584, -1920, -2080, -2240, -2400, -2560, -2880,
    -3200, -3520, -3840, -4160, -4480, -4800, -5120, -5760, -6400, -7040, -7680, -8480, -9280, -10080, -32767};

namespace {
void Gains(GAIN const* law, GAIN& first, GAIN& second, UWORD position)
{
    // Out of range, both gains keep what the caller had in them.
    if (position >= cPanLookup::POSITIONS) {
        TRACE_ERR("Value Out of Range = %d", position);
        return;
    }
    first = law[position];
    // The second side reads the law mirrored: pan position 20 gives -435 and law[54] = -1749, and
    // the centre gives both -1024 (-4 dB).
    second = law[cPanLookup::POSITIONS - 1 - position];
}
} // namespace

void cPanLookup::GetPanGains(GAIN& first, GAIN& second, UWORD position)
{
    Gains(PAN_LAW, first, second, position);
}

void cPanLookup::GetBalanceGains(GAIN& first, GAIN& second, UWORD position)
{
    Gains(BALANCE_LAW, first, second, position);
}
