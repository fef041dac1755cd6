#pragma once
// What every mixing and level object of the unit shares to turn gains into coefficients:
// the gain-to-coefficient tables (one process-wide instance, COEFF_LOOKUP, built at program
// start and only read after), the crossfading gain record the mixers keep in their cells
// with the ramp schedule of its owners, and the pan and balance laws.
#include "TWNet/Core/TWNetTypes.h"
#include "TWNet/Core/ValueConversions.h"

// Linear gains by gain in 1/256 dB: three tables from their own top down to about -128 dB
// in steps of 0.1 dB. Table 1 gives 1.0 = 2^27, table 2 1.0 = 2^28, table 3 1.0 = 2^30.
class cCoeffLookup
{
public:
    struct sTable {
        UWORD entries = 0;
        SWORD maximum = 0;
        SLONG* values = nullptr;
        SLONG span = 0;   // minimum gain less the top gain
        // Gain in 1/256 dB that entry i stands for.
        SLONG GainOfEntry(int i) const;
        // The entry of a gain: 0 for off, the top entry at or above the top, the last at or
        // below the bottom.
        SLONG Lookup(GAIN gain) const;
    };

    cCoeffLookup(int pointsPerdB, SLONG minimum, SWORD max1, SWORD max2, SWORD max3);
    ~cCoeffLookup();
    cCoeffLookup(cCoeffLookup const&) = delete;
    cCoeffLookup& operator=(cCoeffLookup const&) = delete;

    SLONG GetCoeffS4d27(GAIN gain) const { return mTables[0].Lookup(gain); }
    // Negated (two's complement) for an inverted polarity.
    SLONG GetCoeffS3d24(GAIN gain, bool negate) const;
    SLONG GetCoeffS1d23(GAIN gain) const { return mTables[2].Lookup(gain); }

    // Below this gain (about -103.9 dB) a crosspoint or a zone level closes instead of taking
    // the table's last coefficient.
    static constexpr GAIN LOWEST_OPEN_GAIN = -26603;
    // The mixing engine's crosspoint word of a gain: the table 1 coefficient with the
    // send-source index in its low four bits; 0 for off and below LOWEST_OPEN_GAIN.
    ULONG GetCrosspointWord(GAIN gain, UBYTE sendSourceIndex) const;

    sTable const& Table(int n) const { return mTables[n]; }

private:
    void Build(sTable& table, SWORD maximum, double scale);
    int mPointsPerdB;
    SLONG mMinimum;
    sTable mTables[3];
};

extern cCoeffLookup const COEFF_LOOKUP;

// A gain that moves towards its target in equal steps, one step per ramp call, over a fade
// length in frames (20 ms action ticks). Kept as is in the owners' cells: four 16-bit fields
// in this order, native byte order.
struct sGainXFade {
    GAIN mCurrentGain = GAIN_OFF;
    GAIN mTargetGain = GAIN_OFF;
    SWORD mStep = 0;
    UWORD mFadeLength = 0;

    // Sets the target; prepares a fade and returns true when a fade length is set and fade
    // is true, otherwise jumps and returns false.
    bool SetGain(GAIN gain, bool fade);
    void CalculateFrameDelta();
    void RampGain();
    bool IsFading() const { return mCurrentGain != mTargetGain; }
};
static_assert(sizeof(sGainXFade) == 8, "a crossfade record is 8 bytes in storage");

// When the owner of crossfade records ramps them: it keeps one fading flag and a countdown,
// and while anything fades one ramp pass runs every fourth action tick (every 80 ms).
class cRampSchedule
{
public:
    static constexpr int TICKS = 4;

    // From the action tick: whether a ramp pass runs on this one.
    bool PassDue()
    {
        if (!mFading)
            return false;
        if (--mCountdown > 0)
            return false;
        mCountdown = TICKS;
        return true;
    }
    // A fade began; or a pass found nothing left to move.
    void Start() { mFading = true; }
    void Stop() { mFading = false; }
    bool IsFading() const { return mFading; }

private:
    bool mFading = false;
    int mCountdown = TICKS;
};

// Pan and balance laws: 75 positions, 37 the centre.
class cPanLookup
{
public:
    static constexpr int POSITIONS = 75;
    static void GetPanGains(GAIN& first, GAIN& second, UWORD position);
    static void GetBalanceGains(GAIN& first, GAIN& second, UWORD position);
    static GAIN const PAN_LAW[POSITIONS];
    static GAIN const BALANCE_LAW[POSITIONS];
};
