#pragma once
// A zone's crossover: "XOver %02d - Intermediate", the object the crossover page talks to.
// It holds the three crossover frequencies and six slopes, designs the band pairs that carry
// the ways' filters and sends them to the ways' parametric EQs ("Parametric EQ, XOver Zone
// %02d Way %02d - %02d"): crossover point k lies between way k and way k + 1, its low-pass
// (slope 2k) in bands 6 and 7 of way k, its high-pass (slope 2k + 1) in bands 0 and 1 of way
// k + 1. Nothing is stored here: the ways' PEQs keep the bands and the bypass, and their
// all-bands reports bring the slopes and frequencies back.
//
// Parameters: 2 (4098) crossover bypass, linked with way 0's PEQ bypass; 3 + w (4099 + w)
// band set of way w; 7 + w (4103 + w) all bands of way w; 11-16 (4107-4112) slopes 0-5;
// 17-19 (4113-4115) crossover frequencies 0-2; 20 (4116) crossover bypass for the pages.
#include "UnitFirmware/Core/Processing/BiquadFunctions.h"
#include "UnitFirmware/Core/ProcessingObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cXOverIntermediate : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 21;
    static constexpr UWORD INITIAL_FREQUENCY = 30615;   // 400 Hz
    static constexpr UBYTE INITIAL_SLOPE = nPEQ::PEQ_LPASS_LWR_24;
    static constexpr int MAX_WAYS = 4;
    static constexpr int POINTS = 3;
    static constexpr int SLOPES = 6;
    static constexpr UWORD Q_WORD = 512;

    enum eParameter : UWORD {
        PEQ_BYPASS = 2,
        FIRST_BAND_SET = 3,
        FIRST_ALL_BANDS = 7,
        FIRST_SLOPE = 11,
        FIRST_FREQUENCY = 17,
        PAGE_BYPASS = 20,
    };

    cXOverIntermediate(char const* name, UBYTE zone, UBYTE ways, bool stereo);
    ~cXOverIntermediate() override;

    // Links the ways' PEQs that exist (and, for the left zone of a stereo pair, the right
    // zone's way PEQs); remove takes the links down again.
    void CreateAssignments(bool stereo, bool remove = false);

    UBYTE GetZone() const { return mZone; }
    UBYTE GetWays() const { return mWays; }
    bool IsStereo() const { return mStereo; }
    UWORD GetFrequency(int point) const { return point >= 0 && point < POINTS ? mFrequencies[point] : 0; }
    UBYTE GetSlope(int slope) const { return slope >= 0 && slope < SLOPES ? mSlopes[slope] : 0; }
    bool IsBypassed() const { return mBypass; }
    // The name of way w's PEQ of this zone (or of the next zone, the right one of a pair).
    static void WayPEQName(char* out, size_t size, int zone, int way, int ways);

    // The words of a crossover band as sent (flat while bypassed). False for a slope type
    // that is not a crossover slope: the words are then zero coefficients.
    bool BandWords(int band, UBYTE slope, UWORD frequency, sBiquadWords& words) const;

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool HasStatusRecord() const override { return false; }

private:
    // Whether crossover point k lies between two ways this zone has.
    bool PointExists(int point) const { return point >= 0 && point + 1 < mWays && point + 1 < MAX_WAYS; }
    // Whether the named way PEQ is there to be linked.
    bool WayExists(char const* peq, bool remove) const;
    void NewSlope(int slope, UBYTE type);
    void NewFreq(int point, UWORD frequency);
    void NewBypass(UBYTE bypass);
    void NewEQParametricSet(int way, cTWNetMessage const& message);
    void RefreshPoint(int point);
    void RefreshBand(int way, int slope, int point, int band);
    void UpdateFrontEnd();

    UBYTE mZone;
    UBYTE mWays;
    bool mStereo;
    UWORD mFrequencies[POINTS];
    UBYTE mSlopes[SLOPES];
    bool mBypass = false;
};
