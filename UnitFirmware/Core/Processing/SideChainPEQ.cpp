// The side-chain filter unit, the gate key filter's network object and driver, and its
// intermediate.
#include "UnitFirmware/Core/Processing/SideChainPEQ.h"

#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <cmath>
#include <cstring>

namespace {
constexpr double PI = 3.14159265358979323846;

// A NaN compares false with both limits and would pass through, so it is caught first and becomes
// the lower limit. An explicit Q is read back from raw stored bytes, where any bit pattern can
// turn up.
double Hold(double v, double lo, double hi)
{
    if (std::isnan(v) || v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

// Band designs are held to the range every filter type is designed in, so that no section
// is designed at or beyond half the sample rate.
double DesignFrequency(UWORD word)
{
    return Hold(UWORDToFreq(word), cBiquadFunctions::MIN_FREQUENCY, cBiquadFunctions::MAX_FREQUENCY);
}

// Has to list the same types as the switch in RefreshBand. A bypassed band never reaches that
// switch, and this test is what still reports an unknown type there.
bool HasDesign(ULONG type)
{
    return type == nPEQ::PEQ_BELL || type == nPEQ::PEQ_LPASS_BUTT_12 || type == nPEQ::PEQ_HPASS_BUTT_12 ||
           type == nPEQ::PEQ_LOW_CONTOUR || type == nPEQ::PEQ_HIGH_CONTOUR;
}
} // namespace

// One Q for each row of the band width, rising from wide to narrow. RefreshBand also takes the
// last row as the upper limit of an explicit Q.
double const cSideChainPEQUnit::BELL_WIDTH_TABLE[BELL_WIDTH_ROWS] = {
    0.92,  0.991, 1.073, 1.169, 1.281, 1.415, 1.492, 1.578, 1.673, 1.781, 1.903,  2.041, 2.145,
    2.388, 2.608, 2.872, 3.194, 3.596, 4.319, 4.801, 5.765, 7.209, 8.653, 11.096, 12.022};

// The high byte of the width picks the row and the low byte is ignored: 0x0312 gives row 3, a Q of
// 1.169. Widths past the table use its last row.
double cSideChainPEQUnit::WidthToQ(UWORD width)
{
    int row = width >> 8;
    if (row >= BELL_WIDTH_ROWS)
        row = BELL_WIDTH_ROWS - 1;
    return BELL_WIDTH_TABLE[row];
}

// The settings live directly in cells taken from the storage. C++ initialises members in the order
// the class declares them, whatever the order here, so mCells has to be declared before the
// pointers, and the pointers' declaration order fixes the stored layout. Two bands take 4 + 41 * 2
// = 86 bytes of settings.
cSideChainPEQUnit::cSideChainPEQUnit(UBYTE bands, cSideChainDriverInterface* driver,
                                     cNonVolatileStorageManager* storage, double S, double T, double fs,
                                     ULONG coefficientScale, bool forceDefaults, char const* owner)
    : mBands(bands),
      mDriver(driver),
      mS(S),
      mT(T),
      mFs(fs),
      mCoefficientScale(coefficientScale),
      mCells(storage, SENTINEL_BEGINNING, SENTINEL_END, owner),
      mBypass(mCells.Take(1)),
      mBandPass(mCells.Take(1)),
      mBandPassFreq(mCells.Take(2)),
      mGains(mCells.Take(2 * size_t(bands))),
      mFrequencies(mCells.Take(2 * size_t(bands))),
      mWidths(mCells.Take(2 * size_t(bands))),
      mTypes(mCells.Take(4 * size_t(bands))),
      mQTypes(mCells.Take(size_t(bands))),
      mBandBypass(mCells.Take(size_t(bands))),
      mWords(mCells.Take(20 * size_t(bands))),
      mExplicitQFlags(mCells.Take(size_t(bands))),
      mExplicitQs(mCells.Take(8 * size_t(bands)))
{
    // If the stored settings stand, the coefficient words go out as they were stored, without a
    // new design, apart from the band-pass case below. Otherwise the defaults are written first
    // and the cells sealed after them.
    if (mCells.Close(forceDefaults)) {
        mTransition = false;
        mTransitionCounter = 0;
        // A transition that a restart cut short left the 12 kHz words in the cells: with
        // band-pass on over an active filter the bands are designed again instead.
        if (IsBandPass() && !IsBypassed())
            RefreshAll();
        else
            for (UBYTE band = 0; band < mBands; ++band)
                SendBandCoeffsToDriver(band);
    } else {
        LoadDefaults();
        mCells.Seal();
    }
}

cSideChainPEQUnit::~cSideChainPEQUnit() = default;

bool cSideChainPEQUnit::CheckBand(UBYTE band) const
{
    if (band < mBands)
        return true;
    TRACE_ERR("Band out of range: %d", int(band));
    return false;
}

UWORD cSideChainPEQUnit::GetBandPassFreq() const { return ReadCellWord(mBandPassFreq); }

GAIN cSideChainPEQUnit::GetBandGain(UBYTE band) const
{
    return band < mBands ? GAIN(ReadCellWord(Word16(mGains, band))) : GAIN(0);
}

UWORD cSideChainPEQUnit::GetBandFrequency(UBYTE band) const
{
    return band < mBands ? ReadCellWord(Word16(mFrequencies, band)) : UWORD(0);
}

UWORD cSideChainPEQUnit::GetBandWidth(UBYTE band) const
{
    return band < mBands ? ReadCellWord(Word16(mWidths, band)) : UWORD(0);
}

ULONG cSideChainPEQUnit::GetBandType(UBYTE band) const
{
    return band < mBands ? ReadCellLong(mTypes + 4 * size_t(band)) : ULONG(0);
}

UBYTE cSideChainPEQUnit::GetBandQType(UBYTE band) const { return band < mBands ? mQTypes[band] : UBYTE(0); }

bool cSideChainPEQUnit::GetBandBypass(UBYTE band) const { return band < mBands && mBandBypass[band] != 0; }

bool cSideChainPEQUnit::HasExplicitQ(UBYTE band) const { return band < mBands && mExplicitQFlags[band] != 0; }

double cSideChainPEQUnit::GetExplicitQ(UBYTE band) const
{
    double q = 0.0;
    if (band < mBands)
        std::memcpy(&q, mExplicitQs + 8 * size_t(band), sizeof(q));
    return q;
}

// Gathers one band's cells into a record. The type is stored in 32 bits but the record has only
// its low byte, so 0x0102 would come out as 0x02. A band out of range gives a default record.
sSideChainBand cSideChainPEQUnit::GetBand(UBYTE band) const
{
    sSideChainBand b;
    if (band >= mBands)
        return b;
    b.mGain = GetBandGain(band);
    b.mFrequency = GetBandFrequency(band);
    b.mWidth = GetBandWidth(band);
    b.mType = UBYTE(GetBandType(band) & 0xFF);
    b.mQType = GetBandQType(band);
    b.mBypass = GetBandBypass(band);
    for (int i = 0; i < 5; ++i)
        b.mWords[i] = ReadCellLong(mWords + 20 * size_t(band) + 4 * size_t(i));
    return b;
}

void cSideChainPEQUnit::ClearExplicitQ(UBYTE band)
{
    mExplicitQFlags[band] = 0;
    double const zero = 0.0;
    std::memcpy(mExplicitQs + 8 * size_t(band), &zero, sizeof(zero));
}

// A bell without gain passes the signal unchanged, whatever its frequency. If that design is not
// usable, CalculateXOverFlatCoeffs supplies the section instead.
sBiquadCoeffs cSideChainPEQUnit::FlatSection(double f) const
{
    sBiquadCoeffs c;
    double const G = 0.0;
    double const Q = DEFAULT_Q;
    mDesigns.Bell(G, f, Q, mS, mT, c.b0, c.b1, c.b2, c.a1, c.a2);
    if (!cBiquadFunctions::IsUsable(c))
        mDesigns.CalculateXOverFlatCoeffs(c);
    return c;
}

// A bilinear band-pass: the two edges become tangents, d is their distance and m their product.
// With b1 = 0 and b2 = -b0 the section blocks 0 Hz and half the sample rate. The a1 and a2 kept
// here are the negated denominator terms. With tU = 0.2 and tL = 0.1, d is 0.1, m is 0.02 and D is
// 1.12, which gives b0 = 0.089, a1 = 1.75 and a2 = -0.821.
sBiquadCoeffs cSideChainPEQUnit::BandPassSection(double f) const
{
    // The band-pass design with its edges given directly; it has no coefficient divisor.
    double const fU = BAND_PASS_UPPER_EDGE * f / 2.0;
    double const fL = BAND_PASS_LOWER_EDGE * f / 2.0;
    double const tU = std::tan(PI * fU * mT);
    double const tL = std::tan(PI * fL * mT);
    double const d = tU - tL;
    double const m = tU * tL;
    double const D = d + 1.0 + m;
    sBiquadCoeffs c;
    c.b0 = d / D;
    c.b1 = 0.0;
    c.b2 = -c.b0;
    c.a1 = -(2.0 * m - 2.0) / D;
    c.a2 = -(m + 1.0 - d) / D;
    return c;
}

// Each band has 20 bytes, five 32-bit words in the order b0, b1, b2, a1, a2, so a1 of band 1
// starts at byte 20 + 12 = 32. The factor takes the values from the scale CoefficientWord works in
// to this unit's own, and is 1 where the two are equal.
void cSideChainPEQUnit::StoreWords(UBYTE band, sBiquadCoeffs const& c)
{
    double const factor = double(mCoefficientScale) / cBiquadFunctions::COEFF_WORD_SCALE;
    double const values[5] = {c.b0, c.b1, c.b2, c.a1, c.a2};
    for (int i = 0; i < 5; ++i)
        WriteCellLong(mWords + 20 * size_t(band) + 4 * size_t(i),
                      ULONG(cBiquadFunctions::CoefficientWord(values[i] * factor)));
}

// Designs one band from the cells and stores its words, but does not send them; callers follow
// with one of the send methods. Band-pass mode is looked at first, then the bypass of the unit or
// the band, then the band's type.
void cSideChainPEQUnit::RefreshBand(UBYTE band, bool defaults)
{
    if (!CheckBand(band))
        return;
    // Gains are stored in steps of 1/256 dB: a cell of 384 gives 1.5 dB.
    double const G = GetBandGain(band) / 256.0;
    double Q;
    // An explicit Q comes before the default Q and the width, so a band set by Q keeps it through
    // later changes of gain or frequency.
    if (HasExplicitQ(band))
        Q = Hold(GetExplicitQ(band), cBiquadFunctions::MIN_Q, BELL_WIDTH_TABLE[BELL_WIDTH_ROWS - 1]);
    else if (defaults)
        Q = DEFAULT_Q;
    else
        Q = WidthToQ(GetBandWidth(band));
    double const f = DesignFrequency(GetBandFrequency(band));
    ULONG const type = GetBandType(band);

    sBiquadCoeffs c;
    // In band-pass mode each band gets the same section, and its own gain, type and bypass play no
    // part. A running transition is tested first, so until it ends the section stays at the
    // transition frequency.
    if (IsBandPass()) {
        if (mTransition)
            c = BandPassSection(DesignFrequency(TRANSITION_FREQUENCY_WORD));
        else if (IsBypassed())
            c = FlatSection(DesignFrequency(GetBandPassFreq()));
        else
            c = BandPassSection(DesignFrequency(GetBandPassFreq()));
    } else if (IsBypassed() || GetBandBypass(band)) {
        // Every type passes the signal unchanged while bypassed, a bell included.
        if (!HasDesign(type))
            TRACE_ERR("Unknown filter type: %d", int(type));
        c = FlatSection(f);
    } else {
        switch (type) {
        case nPEQ::PEQ_BELL:
            if (GetBandQType(band) == 0)
                mDesigns.Bell(G, f, Q, mS, mT, c.b0, c.b1, c.b2, c.a1, c.a2);
            else
                mDesigns.ConstantQBell(G, f, Q, mS, mT, c.b0, c.b1, c.b2, c.a1, c.a2);
            break;
        case nPEQ::PEQ_LPASS_BUTT_12: {
            // The low-pass has its own lower limit on top of DesignFrequency. Both Butterworth
            // types use a fixed Q and leave the band's gain and width unused.
            double const fLow = f < LPF_LOWER_FREQ_LIMIT ? LPF_LOWER_FREQ_LIMIT : f;
            mDesigns.LPF(cBiquadFunctions::Q_BUTTERWORTH_12, fLow, mS, mT, mFs, c.b0, c.b1, c.b2, c.a1, c.a2);
            break;
        }
        case nPEQ::PEQ_HPASS_BUTT_12:
            mDesigns.HPF(cBiquadFunctions::Q_BUTTERWORTH_12, f, mS, mT, mFs, c.b0, c.b1, c.b2, c.a1, c.a2);
            break;
        // Both contours use the fixed CONTOUR_GAIN_DB, so the band's stored gain has no effect on
        // them.
        case nPEQ::PEQ_LOW_CONTOUR:
            mDesigns.LFShelf(CONTOUR_GAIN_DB, f, mS, mT, c.b0, c.b1, c.b2, c.a1, c.a2);
            break;
        case nPEQ::PEQ_HIGH_CONTOUR:
            mDesigns.HFShelf(CONTOUR_GAIN_DB, f, mS, mT, c.b0, c.b1, c.b2, c.a1, c.a2);
            break;
        default:
            // A type without a design passes the signal rather than keep words of another.
            TRACE_ERR("Unknown filter type: %d", int(type));
            c = FlatSection(f);
            break;
        }
    }
    // A section that cannot be used (an extreme gain) is replaced by the pass-through.
    if (!cBiquadFunctions::IsUsable(c))
        c = FlatSection(f);
    StoreWords(band, c);
}

// Sends what the cells hold, without a design and without looking at the transition, so the caller
// has to know that this is the moment. Without a driver it does nothing.
void cSideChainPEQUnit::SendBandCoeffsToDriver(UBYTE band)
{
    if (!CheckBand(band) || !mDriver)
        return;
    sSideChainBand const b = GetBand(band);
    mDriver->UpdateCoefficients(band, b.mWords[0], b.mWords[1], b.mWords[2], b.mWords[3], b.mWords[4]);
}

void cSideChainPEQUnit::SendAllCoefsToDriver()
{
    // During a transition the driver has to keep the transition section, while the cells may
    // already hold the words of a received record. TypeChangeTransition designs and sends every
    // band when the transition ends.
    if (mTransition)
        return;
    for (UBYTE band = 0; band < mBands; ++band)
        SendBandCoeffsToDriver(band);
}

// Unlike SendAllCoefsToDriver this also sends during a transition: it is how the transition
// section itself reaches the driver.
void cSideChainPEQUnit::RefreshAll()
{
    for (UBYTE band = 0; band < mBands; ++band) {
        RefreshBand(band, false);
        SendBandCoeffsToDriver(band);
    }
}

// A two-band unit starts bypassed, so both bands are first designed as flat sections, although
// their types are already high-pass (band 0) and low-pass (band 1). Announcing the defaults is
// left to the caller.
void cSideChainPEQUnit::LoadDefaults()
{
    *mBypass = BoolToUBYTE(mBands < 3);
    *mBandPass = 0;
    WriteCellWord(mBandPassFreq, DEFAULT_BAND_PASS_FREQUENCY);
    // Has to be cleared before SendAllCoefsToDriver below, which sends nothing while a transition
    // runs.
    mTransition = false;
    mTransitionCounter = 0;
    for (UBYTE band = 0; band < mBands; ++band) {
        WriteCellWord(Word16(mGains, band), 0);
        WriteCellWord(Word16(mWidths, band), DEFAULT_WIDTH);
        mQTypes[band] = 0;
        mBandBypass[band] = 0;
        ClearExplicitQ(band);
        // Only two bands have default types and frequencies. With another count those cells keep
        // what they held.
        if (mBands == 2) {
            bool const high = band == 0;
            WriteCellLong(mTypes + 4 * size_t(band), high ? nPEQ::PEQ_HPASS_BUTT_12 : nPEQ::PEQ_LPASS_BUTT_12);
            WriteCellWord(Word16(mFrequencies, band), high ? HIGH_PASS_DEFAULT_FREQUENCY : LOW_PASS_DEFAULT_FREQUENCY);
        } else {
            TRACE_ERR("Unknown number of bands");
        }
        RefreshBand(band, true);
    }
    SendAllCoefsToDriver();
}

// The result tells the net object whether to announce the settings. Leaving bypass with band-pass
// on starts a transition, which has to happen before RefreshAll so that the bands are designed at
// the transition frequency first.
bool cSideChainPEQUnit::SetBypassed(bool bypassed)
{
    if (bypassed == IsBypassed())
        return false;
    *mBypass = BoolToUBYTE(bypassed);
    if (!bypassed && IsBandPass())
        StartTransition();
    RefreshAll();
    return true;
}

bool cSideChainPEQUnit::SetBandPass(bool bandPass)
{
    if (bandPass == IsBandPass())
        return false;
    *mBandPass = BoolToUBYTE(bandPass);
    if (!IsBypassed() && bandPass)
        StartTransition();
    RefreshAll();
    return true;
}

// With band-pass off the word is stored but false returned, so no design, sending or announcement
// follows. The frequency comes into use once band-pass is turned on.
bool cSideChainPEQUnit::SetBandPassFreq(UWORD frequency)
{
    if (frequency == GetBandPassFreq())
        return false;
    WriteCellWord(mBandPassFreq, frequency);
    if (!IsBandPass())
        return false;
    RefreshAll();
    return true;
}

// The single-value setters share one pattern: return false for a bad band or an unchanged value,
// else store it, design the band again and send it. In a band-pass transition RefreshBand gives
// the transition section again, so sending then does no harm to it.
bool cSideChainPEQUnit::SetBandGain(UBYTE band, GAIN gain)
{
    if (!CheckBand(band) || gain == GetBandGain(band))
        return false;
    WriteCellWord(Word16(mGains, band), UWORD(gain));
    RefreshBand(band, false);
    SendBandCoeffsToDriver(band);
    return true;
}

bool cSideChainPEQUnit::SetBandFrequency(UBYTE band, UWORD frequency)
{
    if (!CheckBand(band) || frequency == GetBandFrequency(band))
        return false;
    WriteCellWord(Word16(mFrequencies, band), frequency);
    RefreshBand(band, false);
    SendBandCoeffsToDriver(band);
    return true;
}

bool cSideChainPEQUnit::SetBandWidthIndex(UBYTE band, UWORD width)
{
    if (!CheckBand(band) || width == GetBandWidth(band))
        return false;
    WriteCellWord(Word16(mWidths, band), width);
    // Cleared before the design, because RefreshBand prefers an explicit Q and would not look at
    // the new width.
    ClearExplicitQ(band);
    RefreshBand(band, false);
    SendBandCoeffsToDriver(band);
    return true;
}

bool cSideChainPEQUnit::SetBandType(UBYTE band, ULONG type)
{
    if (!CheckBand(band) || type == GetBandType(band))
        return false;
    WriteCellLong(mTypes + 4 * size_t(band), type);
    RefreshBand(band, false);
    SendBandCoeffsToDriver(band);
    return true;
}

bool cSideChainPEQUnit::SetBandQType(UBYTE band, UBYTE qType)
{
    if (!CheckBand(band) || qType == GetBandQType(band))
        return false;
    mQTypes[band] = qType;
    RefreshBand(band, false);
    SendBandCoeffsToDriver(band);
    return true;
}

bool cSideChainPEQUnit::SetBandBypass(UBYTE band, bool bypass)
{
    if (!CheckBand(band) || bypass == GetBandBypass(band))
        return false;
    mBandBypass[band] = BoolToUBYTE(bypass);
    RefreshBand(band, false);
    SendBandCoeffsToDriver(band);
    return true;
}

// Stores a received record with its coefficient words as given, without a design or sending. A
// record has no explicit Q, so one that was set is dropped, and that counts as a change. The type
// is compared in its full 32 bits, so a stored type above 255 counts too.
bool cSideChainPEQUnit::UpdateBandFullData(UBYTE band, sSideChainBand const& data)
{
    if (!CheckBand(band))
        return false;
    sSideChainBand const old = GetBand(band);
    bool changed = HasExplicitQ(band) || old.mGain != data.mGain || old.mFrequency != data.mFrequency ||
                   old.mWidth != data.mWidth || GetBandType(band) != data.mType || old.mQType != data.mQType ||
                   old.mBypass != data.mBypass;
    for (int i = 0; i < 5; ++i)
        changed = changed || old.mWords[i] != data.mWords[i];
    WriteCellWord(Word16(mGains, band), UWORD(data.mGain));
    WriteCellWord(Word16(mFrequencies, band), data.mFrequency);
    WriteCellWord(Word16(mWidths, band), data.mWidth);
    WriteCellLong(mTypes + 4 * size_t(band), data.mType);
    mQTypes[band] = data.mQType;
    mBandBypass[band] = BoolToUBYTE(data.mBypass);
    for (int i = 0; i < 5; ++i)
        WriteCellLong(mWords + 20 * size_t(band) + 4 * size_t(i), data.mWords[i]);
    ClearExplicitQ(band);
    return changed;
}

// Returns whether the band exists, not whether it changed. In a transition the record is only
// stored, and the design at the end replaces its words.
bool cSideChainPEQUnit::SetBandFullData(UBYTE band, sSideChainBand const& data, bool send)
{
    if (!CheckBand(band))
        return false;
    UpdateBandFullData(band, data);
    if (send && !mTransition)
        SendBandCoeffsToDriver(band);
    return true;
}

// Writes the cells only. The coefficient words stay as they were until RefreshBand runs, which
// then takes q, held to its range, in place of the width.
bool cSideChainPEQUnit::SetBandDataWithQ(UBYTE band, GAIN gain, UWORD frequency, double q, ULONG type, UBYTE qType,
                                         bool bypass)
{
    if (!CheckBand(band))
        return false;
    WriteCellWord(Word16(mGains, band), UWORD(gain));
    WriteCellWord(Word16(mFrequencies, band), frequency);
    WriteCellWord(Word16(mWidths, band), 0);
    WriteCellLong(mTypes + 4 * size_t(band), type);
    mQTypes[band] = qType;
    mBandBypass[band] = BoolToUBYTE(bypass);
    mExplicitQFlags[band] = 1;
    std::memcpy(mExplicitQs + 8 * size_t(band), &q, sizeof(q));
    return true;
}

// For callers that bring finished coefficient words: it designs and sends only where a transition
// starts. The bypass is stored before band-pass is looked at. Going from bypassed without
// band-pass to active with it, the first test finds band-pass still off and the second one starts
// the transition.
bool cSideChainPEQUnit::PartialSetParametricData(bool bypassed, bool bandPass, UWORD frequency)
{
    bool changed = false;
    if (bypassed != IsBypassed()) {
        changed = true;
        *mBypass = BoolToUBYTE(bypassed);
        if (!bypassed && IsBandPass()) {
            StartTransition();
            RefreshAll();
        }
    }
    if (bandPass != IsBandPass()) {
        changed = true;
        *mBandPass = BoolToUBYTE(bandPass);
        if (bandPass && !IsBypassed()) {
            StartTransition();
            RefreshAll();
        }
    }
    if (frequency != GetBandPassFreq()) {
        changed = true;
        WriteCellWord(mBandPassFreq, frequency);
    }
    return changed;
}

// Here the bands are designed and sent in any case, and just once. If a transition started,
// RefreshAll has already run, and a new frequency is not needed before the transition ends, so the
// last call is skipped.
void cSideChainPEQUnit::CompleteParametricData(bool bypassed, bool bandPass, UWORD frequency)
{
    bool started = false;
    if (bypassed != IsBypassed()) {
        *mBypass = BoolToUBYTE(bypassed);
        if (!bypassed && IsBandPass()) {
            StartTransition();
            started = true;
            RefreshAll();
        }
    }
    if (bandPass != IsBandPass()) {
        *mBandPass = BoolToUBYTE(bandPass);
        if (bandPass && !IsBypassed()) {
            StartTransition();
            started = true;
            RefreshAll();
        }
    }
    if (frequency != GetBandPassFreq())
        WriteCellWord(mBandPassFreq, frequency);
    if (!started)
        RefreshAll();
}

void cSideChainPEQUnit::SetTransitionChange(bool on)
{
    if (on) {
        StartTransition();
    } else {
        mTransition = false;
        mTransitionCounter = 0;
    }
    RefreshAll();
}

// Runs once a tick. Counting from 0, the counter first has to reach the limit and the tick after
// that ends the transition, so a limit of 2 would take three ticks. The flag is cleared before
// RefreshAll, which then designs at the chosen band-pass frequency.
void cSideChainPEQUnit::TypeChangeTransition()
{
    if (!mTransition)
        return;
    if (mTransitionCounter == NUMBER_OF_FRAMES_FOR_TEMP_TRANSITION) {
        mTransition = false;
        mTransitionCounter = 0;
        RefreshAll();
    } else {
        ++mTransitionCounter;
    }
}

// Takes 29 bytes: three words, three single bytes and five 32-bit words. ReadBandRecord reads the
// same order, so the two have to change together.
void cSideChainPEQUnit::WriteBandRecord(UBYTE band, cRecordWriter& out) const
{
    sSideChainBand const b = GetBand(band);
    out.Word(GainToUWORD(b.mGain));
    out.Word(b.mFrequency);
    out.Word(b.mWidth);
    out.Byte(b.mType);
    out.Byte(b.mQType);
    out.Byte(BoolToUBYTE(b.mBypass));
    for (ULONG w : b.mWords)
        out.Long(w);
}

// The status form has the same fields and length as the band record, but the coefficients come
// first and the gain is a signed word, so neither can be read as the other.
void cSideChainPEQUnit::WriteStatusBand(UBYTE band, cRecordWriter& out) const
{
    sSideChainBand const b = GetBand(band);
    for (ULONG w : b.mWords)
        out.Long(w);
    out.SignedWord(b.mGain);
    out.Word(b.mFrequency);
    out.Word(b.mWidth);
    out.Byte(b.mType);
    out.Byte(b.mQType);
    out.Byte(BoolToUBYTE(b.mBypass));
}

void cSideChainPEQUnit::WritePackage(cRecordWriter& out) const
{
    out.Reserve(PACKAGE_HEADER_LENGTH + BAND_RECORD_LENGTH * mBands);
    out.Byte(BoolToUBYTE(IsBypassed()));
    out.Byte(BoolToUBYTE(IsBandPass()));
    out.Word(GetBandPassFreq());
    for (UBYTE band = 0; band < mBands; ++band)
        WriteBandRecord(band, out);
}

// A short record is skipped as a whole and the band left as it was. SideChainMessage ignores the
// result and looks at the reader's Failed after all its reading.
bool cSideChainPEQUnit::ReadBandRecord(cRecordReader& in, sSideChainBand& band)
{
    if (!in.Has(BAND_RECORD_LENGTH)) {
        in.Skip(BAND_RECORD_LENGTH);
        return false;
    }
    band.mGain = UWORDToGain(in.Word());
    band.mFrequency = in.Word();
    band.mWidth = in.Word();
    band.mType = in.Byte();
    band.mQType = in.Byte();
    band.mBypass = UBYTEToBool(in.Byte());
    for (ULONG& w : band.mWords)
        w = in.Long();
    return !in.Failed();
}

bool cSideChainPEQUnit::ReadStatusBand(cRecordReader& in, sSideChainBand& band)
{
    if (!in.Has(BAND_RECORD_LENGTH)) {
        in.Skip(BAND_RECORD_LENGTH);
        return false;
    }
    for (ULONG& w : band.mWords)
        w = in.Long();
    band.mGain = in.SignedWord();
    band.mFrequency = in.Word();
    band.mWidth = in.Word();
    band.mType = in.Byte();
    band.mQType = in.Byte();
    band.mBypass = UBYTEToBool(in.Byte());
    return !in.Failed();
}

// ---------------------------------------------------------------------------------------

cSideChainPEQNetObject::cSideChainPEQNetObject(char const* name, UBYTE bands, cSideChainDriverInterface* driver,
                                               cNonVolatileStorageManager* storage, double S, double T, double fs,
                                               ULONG coefficientScale, bool forceDefaults)
    : cProcessingObject(name, NumberOfParameters(bands))
{
    mUnit = std::make_unique<cSideChainPEQUnit>(bands, driver, storage, S, T, fs, coefficientScale, forceDefaults,
                                                GetName());
    // The listener can only be set once the unit exists, so a start inside the unit's constructor
    // would go unheard; the test below covers that.
    mUnit->SetTransitionStartListener([this] { mTicks.Start(*this); });
    if (mUnit->InTransition())
        mTicks.Start(*this);
}

cSideChainPEQNetObject::~cSideChainPEQNetObject() { Unregister(); }

// Ticks run only as long as a transition: the listener starts them, and the tick that ends the
// transition stops them.
void cSideChainPEQNetObject::ActionTick()
{
    mUnit->TypeChangeTransition();
    if (!mUnit->InTransition())
        mTicks.Stop(*this);
}

void cSideChainPEQNetObject::InformObjectsOfNewSettings()
{
    cRecordWriter package;
    mUnit->WritePackage(package);
    Inform(SETTINGS_PACKAGE, package.Bytes());
}

void cSideChainPEQNetObject::Reset()
{
    mUnit->LoadDefaults();
    InformObjectsOfNewSettings();
}

void cSideChainPEQNetObject::BandFullDataInformObjects(UBYTE band)
{
    cRecordWriter record;
    mUnit->WriteBandRecord(band, record);
    Inform(BandParameter(KIND_FULL_DATA, band), record.Bytes());
}

// Changed single values are answered with a package or a band record, since one value can change
// the coefficient words as well. Messages that are too short are logged and dropped before the
// unit is touched, and still return true.
bool cSideChainPEQNetObject::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    UBYTE const bands = mUnit->GetBands();
    cRecordReader in(message);
    switch (parameter) {
    case BYPASS:
    case BAND_PASS: {
        DoNotEcho();
        UBYTE const value = in.Byte();
        if (in.Failed()) {
            TRACE_ERR("%s - parameter %d without its value; ignored", GetName(), int(parameter));
            return true;
        }
        bool const on = UBYTEToBool(value);
        if (parameter == BYPASS ? mUnit->SetBypassed(on) : mUnit->SetBandPass(on))
            InformObjectsOfNewSettings();
        return true;
    }
    case BAND_PASS_FREQUENCY: {
        DoNotEcho();
        UWORD const frequency = in.Word();
        if (in.Failed()) {
            TRACE_ERR("%s - band-pass frequency without its word; ignored", GetName());
            return true;
        }
        if (mUnit->SetBandPassFreq(frequency))
            InformObjectsOfNewSettings();
        return true;
    }
    case SETTINGS_PACKAGE: {
        int const length = cSideChainPEQUnit::PACKAGE_HEADER_LENGTH + cSideChainPEQUnit::BAND_RECORD_LENGTH * bands;
        // The whole length is checked first, so a short package cannot change the mode and leave
        // the bands as they were. Two bands need 4 + 29 * 2 = 62 bytes.
        if (!in.Has(length)) {
            TRACE_ERR("%s - settings package of %d bytes, %d expected; ignored", GetName(), int(message.GetLength()),
                      length);
            DoNotEcho();
            return true;
        }
        bool const bypassed = UBYTEToBool(in.Byte());
        bool const bandPass = UBYTEToBool(in.Byte());
        UWORD const frequency = in.Word();
        std::vector<sSideChainBand> records(bands);
        for (sSideChainBand& r : records)
            cSideChainPEQUnit::ReadBandRecord(in, r);
        // The order counts. If this starts a transition, it designs and sends the bands itself;
        // the package's words then go into the cells unsent, and SendAllCoefsToDriver returns at
        // once. Without a transition that last call brings the words to the driver.
        mUnit->PartialSetParametricData(bypassed, bandPass, frequency);
        for (UBYTE band = 0; band < bands; ++band)
            mUnit->SetBandFullData(band, records[band], false);
        if (bands > 0)
            mUnit->SendAllCoefsToDriver();
        return true;
    }
    default:
        break;
    }
    if (bands == 0)
        return false;
    // Band parameters are numbered by kind, then by band: with two bands an index of 5 is kind 2,
    // band 1. The test for no bands above keeps the division valid.
    UWORD const index = UWORD(parameter - FIRST_BAND_PARAMETER);
    eBandKind const kind = eBandKind(index / bands);
    UBYTE const band = UBYTE(index % bands);
    if (kind == KIND_FULL_DATA) {
        sSideChainBand record;
        if (!cSideChainPEQUnit::ReadBandRecord(in, record)) {
            TRACE_ERR("%s - band record of %d bytes, %d expected; ignored", GetName(), int(message.GetLength()),
                      cSideChainPEQUnit::BAND_RECORD_LENGTH);
            DoNotEcho();
            return true;
        }
        mUnit->SetBandFullData(band, record, true);
        return true;
    }
    DoNotEcho();
    // Other objects get the band's full record, because the new design may have changed its
    // coefficient words too.
    if (BandValue(kind, band, message))
        BandFullDataInformObjects(band);
    return true;
}

bool cSideChainPEQNetObject::BandValue(eBandKind kind, UBYTE band, cTWNetMessage const& message)
{
    cRecordReader in(message);
    bool const word = kind == KIND_GAIN || kind == KIND_FREQUENCY || kind == KIND_WIDTH;
    UWORD const value = word ? in.Word() : in.Byte();
    if (in.Failed()) {
        TRACE_ERR("%s - band %d value of %d bytes; ignored", GetName(), int(band), int(message.GetLength()));
        return false;
    }
    switch (kind) {
    case KIND_GAIN: return mUnit->SetBandGain(band, UWORDToGain(value));
    case KIND_FREQUENCY: return mUnit->SetBandFrequency(band, value);
    case KIND_WIDTH: return mUnit->SetBandWidthIndex(band, value);
    case KIND_TYPE: return mUnit->SetBandType(band, value);
    case KIND_Q_TYPE: return mUnit->SetBandQType(band, UBYTE(value));
    case KIND_BYPASS: return mUnit->SetBandBypass(band, UBYTEToBool(UBYTE(value)));
    default: return false;
    }
}

bool cSideChainPEQNetObject::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter != SETTINGS_PACKAGE)
        return false;
    mUnit->WritePackage(value);
    return true;
}

// The bands come before the unit's own settings here, unlike in the package. Two bands give 1 + 29
// * 2 + 4 = 63 bytes, and SetStatus reads them in this order.
bool cSideChainPEQNetObject::GetStatusRecord(cRecordWriter& record) const
{
    record.Byte(cSideChainPEQUnit::STATUS_VERSION);
    for (UBYTE band = 0; band < mUnit->GetBands(); ++band)
        mUnit->WriteStatusBand(band, record);
    record.Byte(BoolToUBYTE(mUnit->IsBypassed()));
    record.Byte(BoolToUBYTE(mUnit->IsBandPass()));
    record.Word(mUnit->GetBandPassFreq());
    return true;
}

// A record that is empty, of another version or too short is logged and ignored as a whole, and
// true is returned all the same.
bool cSideChainPEQNetObject::SetStatus(cTWNetMessage const& message, bool)
{
    UBYTE const bands = mUnit->GetBands();
    int const length = 1 + cSideChainPEQUnit::BAND_RECORD_LENGTH * bands + 4;
    cRecordReader in(message);
    UBYTE const version = in.Byte();
    if (in.Failed()) {
        TRACE_ERR("%s - empty status record; ignored", GetName());
        return true;
    }
    if (version != cSideChainPEQUnit::STATUS_VERSION) {
        TRACE_ERR("SideChainPEQ - Mismatch version numbers: %d", int(version));
        return true;
    }
    if (!in.Has(length - 1)) {
        TRACE_ERR("%s - status record of %d bytes, %d expected; ignored", GetName(), int(message.GetLength()), length);
        return true;
    }
    std::vector<sSideChainBand> blocks(bands);
    for (sSideChainBand& b : blocks)
        cSideChainPEQUnit::ReadStatusBand(in, b);
    bool const bypassed = UBYTEToBool(in.Byte());
    bool const bandPass = UBYTEToBool(in.Byte());
    UWORD const frequency = in.Word();
    bool changed = false;
    // The call stands before changed in the expression. The other way round, || would skip the
    // store for the bands after the first change.
    for (UBYTE band = 0; band < bands; ++band)
        changed = mUnit->UpdateBandFullData(band, blocks[band]) || changed;
    // Comes after the bands, because a transition started here designs them again and those words
    // have to be the last ones stored.
    changed = mUnit->PartialSetParametricData(bypassed, bandPass, frequency) || changed;
    if (changed) {
        mUnit->SendAllCoefsToDriver();
        InformObjectsOfNewSettings();
    }
    return true;
}

bool cSideChainPEQNetObject::CopyDefaults()
{
    Reset();
    return true;
}

// ---------------------------------------------------------------------------------------

cSideChainPEQDriver::cSideChainPEQDriver(char const* name, UBYTE bands, cNonVolatileStorageManager* storage, double S,
                                         double T, double fs, ULONG coefficientScale, ULONG coefficientBase,
                                         cFPGAAudioProc* processor, bool forceDefaults)
    : mProcessor(processor), mCoefficientBase(coefficientBase)
{
    // The unit sends its first coefficients while it is being built, which calls back into this
    // driver. That works because mProcessor and mCoefficientBase are set in the initialiser list;
    // UpdateCoefficients must not use mNetObject, which is not assigned until the object is
    // complete.
    mNetObject = new cSideChainPEQNetObject(name, bands, this, storage, S, T, fs, coefficientScale, forceDefaults);
    mAudioObject = mNetObject;
}

cSideChainPEQDriver::~cSideChainPEQDriver()
{
    mNetObject = nullptr;
    DestroyAudioObject();
}

// Each band takes five addresses from the base, so with a base of 0x100 band 1 starts at 0x105.
// WriteOneBiquad takes b2, b1, b0, a2, a1, not the order of the cells. Without a processor nothing
// is written.
void cSideChainDriverInterface::WriteBandBiquad(cFPGAAudioProc* processor, ULONG base, UBYTE band, ULONG b0,
                                                ULONG b1, ULONG b2, ULONG a1, ULONG a2)
{
    if (processor)
        processor->WriteOneBiquad(UWORD(base + 5u * band), b2, b1, b0, a2, a1);
}

void cSideChainPEQDriver::UpdateCoefficients(UBYTE band, ULONG b0, ULONG b1, ULONG b2, ULONG a1, ULONG a2)
{
    WriteBandBiquad(mProcessor, mCoefficientBase, band, b0, b1, b2, a1, a2);
}

void cSideChainPEQDriver::Reset()
{
    if (mNetObject)
        mNetObject->Reset();
}

void cSideChainPEQDriver::SetRecallFilter(bool protect)
{
    if (mNetObject)
        mNetObject->SetRecallFilter(protect);
}

// ---------------------------------------------------------------------------------------
// The input chain's and the audio core's builders: the gate's two-band key filter of an
// input channel, and its intermediate.

cProcessingBlock* BuildGateSideChainFilter(sBlockContext const& context)
{
    // Without an input processor the address is 0, but it is not used then, since WriteBandBiquad
    // writes nothing. The settings are still stored.
    cFPGAInputProc* processor = context.mInputProcessor;
    return new cSideChainPEQDriver(context.mName, GATE_KEY_FILTER_BANDS, context.mStorage, cBiquadFunctions::COEFF_SCALE,
                                   cBiquadFunctions::SAMPLE_PERIOD, cBiquadFunctions::SAMPLE_RATE, 0x10000000,
                                   processor ? processor->GetGateSideChainPEQAddress(context.mChannel) : 0, processor,
                                   context.mForceDefaults);
}

cNetObject* BuildSideChainFilterIntermediate(sIntermediateContext const& context)
{
    return new cSideChainPEQIntermediate(context.mName, GATE_KEY_FILTER_BANDS, context.mChannel1, context.mChannel2);
}

// ---------------------------------------------------------------------------------------

cSideChainIntermediateBase::cSideChainIntermediateBase(char const* name, UWORD numberOfParameters, UBYTE bands,
                                                       UWORD first)
    : cProcessingObject(name, numberOfParameters),
      mBands(bands),
      mFirst(first),
      mGains(bands, 0),
      mFrequencies(bands, 41314),   // 2 kHz until the first channel answers
      mWidths(bands, cSideChainPEQUnit::DEFAULT_WIDTH),
      mTypes(bands, 0),
      mQTypes(bands, 0),
      mBandBypass(bands, false),
      mItem(8)
{
}

// The 0 is mFirst, the number at which the filter's parameters begin. The base's methods work
// relative to it, so they can also serve an object whose filter group begins later.
cSideChainPEQIntermediate::cSideChainPEQIntermediate(char const* name, UBYTE bands, char const* channel1,
                                                     char const* channel2)
    : cSideChainIntermediateBase(name, cSideChainPEQNetObject::NumberOfParameters(bands), bands, 0)
{
    CreateAssignments(channel1, channel2);
}

cSideChainPEQIntermediate::~cSideChainPEQIntermediate() { Unregister(); }

// Sets up a loop around the first channel: single values go from here to channel1, and its band
// records and package come back. With a second channel those records are passed on to it, so
// channel2 gets finished data and has no link back. A null or empty channel2 leaves that part out.
void cSideChainIntermediateBase::CreateSideChainAssignments(char const* channel1, char const* channel2)
{
    auto method = [](UWORD parameter) { return UWORD(PARAMETER_BASE + parameter); };
    char const* self = GetName();
    using K = cSideChainPEQNetObject;
    UWORD const package = UWORD(mFirst + K::SETTINGS_PACKAGE);
    if (channel2 && *channel2) {
        for (UBYTE band = 0; band < mBands; ++band)
            cAudioDriver::QueueLink(self, method(BandParameter(K::KIND_FULL_DATA, band)), channel2,
                                    method(BandParameter(K::KIND_FULL_DATA, band)), false, false, false);
        cAudioDriver::QueueLink(self, method(package), channel2, method(package), false, false, false);
    }
    for (UWORD p : {K::BYPASS, K::BAND_PASS, K::BAND_PASS_FREQUENCY})
        cAudioDriver::QueueLink(self, method(UWORD(mFirst + p)), channel1, method(UWORD(mFirst + p)), false, false,
                                false);
    for (UBYTE band = 0; band < mBands; ++band)
        for (UBYTE kind = K::KIND_GAIN; kind < K::NUMBER_OF_KINDS; ++kind)
            cAudioDriver::QueueLink(self, method(BandParameter(kind, band)), channel1,
                                    method(BandParameter(kind, band)), false, false, false);
    for (UBYTE band = 0; band < mBands; ++band)
        cAudioDriver::QueueLink(channel1, method(BandParameter(K::KIND_FULL_DATA, band)), self,
                                method(BandParameter(K::KIND_FULL_DATA, band)), false, false, false);
    cAudioDriver::QueueLink(channel1, method(package), self, method(package), true, false, false);
}

// Makes a single-value message out of a change found in a record. Connection and source are taken
// from the message that caused it, so the receivers see the same origin. mItem is used again for
// each value, so its length is set first.
void cSideChainIntermediateBase::Item(cTWNetMessage const& cause, UWORD parameter, QByteArray const& value)
{
    mItem.SetLength(UWORD(value.size()));
    for (int i = 0; i < value.size(); ++i)
        mItem.SetDataBufferUBYTE(UBYTE(value[i]), i);
    mItem.mConnectionId = cause.mConnectionId;
    mItem.mSource = cause.mSource;
    mItem.mDestination = 0xFFFF;
    mItem.mMethod = UWORD(PARAMETER_BASE + parameter);
    InformOtherObjects(mItem);
}

// Sends out only the values that differ from the cache. Each one is cached before it is sent, so
// if it comes back TakeValue finds it unchanged. The coefficient words are not cached or compared.
void cSideChainIntermediateBase::BandItems(cTWNetMessage const& cause, UBYTE band, sSideChainBand const& data)
{
    using K = cSideChainPEQNetObject;
    auto word = [](UWORD w) {
        cRecordWriter out;
        out.Word(w);
        return out.Bytes();
    };
    auto byte = [](UBYTE b) { return QByteArray(1, char(b)); };
    if (data.mGain != mGains[band]) {
        mGains[band] = data.mGain;
        Item(cause, BandParameter(K::KIND_GAIN, band), word(GainToUWORD(data.mGain)));
    }
    if (data.mFrequency != mFrequencies[band]) {
        mFrequencies[band] = data.mFrequency;
        Item(cause, BandParameter(K::KIND_FREQUENCY, band), word(data.mFrequency));
    }
    if (data.mWidth != mWidths[band]) {
        mWidths[band] = data.mWidth;
        Item(cause, BandParameter(K::KIND_WIDTH, band), word(data.mWidth));
    }
    if (data.mType != mTypes[band]) {
        mTypes[band] = data.mType;
        Item(cause, BandParameter(K::KIND_TYPE, band), byte(data.mType));
    }
    if (data.mQType != mQTypes[band]) {
        mQTypes[band] = data.mQType;
        Item(cause, BandParameter(K::KIND_Q_TYPE, band), byte(data.mQType));
    }
    if (data.mBypass != mBandBypass[band]) {
        mBandBypass[band] = data.mBypass;
        Item(cause, BandParameter(K::KIND_BYPASS, band), byte(BoolToUBYTE(data.mBypass)));
    }
}

// Puts a single value into the cache and returns whether it was new; a short message is logged and
// counts as no change. Kind and band are split as in the net object: with two bands an index of 6
// is kind 3, band 0.
bool cSideChainIntermediateBase::TakeValue(UWORD parameter, cTWNetMessage const& message)
{
    using K = cSideChainPEQNetObject;
    UWORD const p = UWORD(parameter - mFirst);
    cRecordReader in(message);
    auto fail = [&] {
        TRACE_ERR("%s - parameter %d of %d bytes; ignored", GetName(), int(parameter), int(message.GetLength()));
        return false;
    };
    if (p == K::BYPASS || p == K::BAND_PASS) {
        UBYTE const b = in.Byte();
        if (in.Failed())
            return fail();
        bool& cached = p == K::BYPASS ? mBypass : mBandPass;
        bool const on = UBYTEToBool(b);
        if (on == cached)
            return false;
        cached = on;
        return true;
    }
    if (p == K::BAND_PASS_FREQUENCY) {
        UWORD const w = in.Word();
        if (in.Failed())
            return fail();
        if (w == mBandPassFreq)
            return false;
        mBandPassFreq = w;
        return true;
    }
    UWORD const index = UWORD(p - K::FIRST_BAND_PARAMETER);
    UBYTE const kind = UBYTE(index / mBands);
    UBYTE const band = UBYTE(index % mBands);
    bool const word = kind == K::KIND_GAIN || kind == K::KIND_FREQUENCY || kind == K::KIND_WIDTH;
    UWORD const value = word ? in.Word() : in.Byte();
    if (in.Failed())
        return fail();
    switch (kind) {
    case K::KIND_GAIN: {
        GAIN const g = UWORDToGain(value);
        if (g == mGains[band])
            return false;
        mGains[band] = g;
        return true;
    }
    case K::KIND_FREQUENCY:
        if (value == mFrequencies[band])
            return false;
        mFrequencies[band] = value;
        return true;
    case K::KIND_WIDTH:
        if (value == mWidths[band])
            return false;
        mWidths[band] = value;
        return true;
    case K::KIND_TYPE:
        if (value == mTypes[band])
            return false;
        mTypes[band] = value;
        return true;
    case K::KIND_Q_TYPE:
        if (value == mQTypes[band])
            return false;
        mQTypes[band] = UBYTE(value);
        return true;
    default: {
        bool const on = UBYTEToBool(UBYTE(value));
        if (on == mBandBypass[band])
            return false;
        mBandBypass[band] = on;
        return true;
    }
    }
}

// A record is passed on whole and its changes are then sent as single values, while a single value
// that arrives here only updates the cache.
bool cSideChainIntermediateBase::SideChainMessage(UWORD parameter, cTWNetMessage const& message)
{
    using K = cSideChainPEQNetObject;
    UWORD const p = UWORD(parameter - mFirst);
    cRecordReader in(message);
    // Full data is the first kind, so its parameters are the first mBands numbers of the band
    // range.
    bool const fullData = p >= K::FIRST_BAND_PARAMETER && p < K::FIRST_BAND_PARAMETER + UWORD(mBands);
    if (p == K::SETTINGS_PACKAGE || fullData) {
        DoNotEcho();
        sSideChainBand record;
        std::vector<sSideChainBand> records;
        bool bypassed = false;
        bool bandPass = false;
        UWORD frequency = 0;
        if (p == K::SETTINGS_PACKAGE) {
            bypassed = UBYTEToBool(in.Byte());
            bandPass = UBYTEToBool(in.Byte());
            frequency = in.Word();
            records.resize(mBands);
            for (sSideChainBand& r : records)
                cSideChainPEQUnit::ReadBandRecord(in, r);
        } else {
            cSideChainPEQUnit::ReadBandRecord(in, record);
        }
        // Checked after all reading and before the first change or send, so a short record leaves
        // the cache and the second channel as they were.
        if (in.Failed()) {
            TRACE_ERR("%s - record of parameter %d of %d bytes; ignored", GetName(), int(parameter),
                      int(message.GetLength()));
            return true;
        }
        // The record goes on first (to the second channel), then what changed in it as
        // single values.
        InformOtherObjects(message);
        if (p != K::SETTINGS_PACKAGE) {
            BandItems(message, UBYTE(p - K::FIRST_BAND_PARAMETER), record);
            return true;
        }
        if (bypassed != mBypass) {
            mBypass = bypassed;
            Item(message, UWORD(mFirst + K::BYPASS), QByteArray(1, char(BoolToUBYTE(bypassed))));
        }
        if (bandPass != mBandPass) {
            mBandPass = bandPass;
            Item(message, UWORD(mFirst + K::BAND_PASS), QByteArray(1, char(BoolToUBYTE(bandPass))));
        }
        if (frequency != mBandPassFreq) {
            mBandPassFreq = frequency;
            cRecordWriter w;
            w.Word(frequency);
            Item(message, UWORD(mFirst + K::BAND_PASS_FREQUENCY), w.Bytes());
        }
        for (UBYTE band = 0; band < mBands; ++band)
            BandItems(message, band, records[band]);
        return true;
    }
    // A value that is already in the cache is not echoed, which ends the round trip between this
    // object and the first channel.
    if (!TakeValue(parameter, message))
        DoNotEcho();
    return true;
}

bool cSideChainIntermediateBase::SideChainValue(UWORD parameter, cRecordWriter& value) const
{
    using K = cSideChainPEQNetObject;
    UWORD const p = UWORD(parameter - mFirst);
    switch (p) {
    case K::BYPASS: value.Byte(BoolToUBYTE(mBypass)); return true;
    case K::BAND_PASS: value.Byte(BoolToUBYTE(mBandPass)); return true;
    case K::BAND_PASS_FREQUENCY: value.Word(mBandPassFreq); return true;
    // The package holds coefficient words, which are not cached, so it cannot be answered from
    // here. A band's full data ends in the default below and gets false as well.
    case K::SETTINGS_PACKAGE: return false;
    default: break;
    }
    if (mBands == 0)
        return false;
    UWORD const index = UWORD(p - K::FIRST_BAND_PARAMETER);
    UBYTE const kind = UBYTE(index / mBands);
    UBYTE const band = UBYTE(index % mBands);
    switch (kind) {
    case K::KIND_GAIN: value.Word(GainToUWORD(mGains[band])); return true;
    case K::KIND_FREQUENCY: value.Word(mFrequencies[band]); return true;
    case K::KIND_WIDTH: value.Word(mWidths[band]); return true;
    case K::KIND_TYPE: value.Byte(UBYTE(mTypes[band])); return true;
    case K::KIND_Q_TYPE: value.Byte(mQTypes[band]); return true;
    case K::KIND_BYPASS: value.Byte(BoolToUBYTE(mBandBypass[band])); return true;
    default: return false;
    }
}
