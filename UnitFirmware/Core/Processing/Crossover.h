#pragma once
// The crossover block: "XOver %02d - Intermediate", which links a zone's crossover to the
// parametric EQs of its way channels.
// stand-in: the full crossover (intermediate and the ways' filters) replaces it.

#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>

// "XOver %02d - Intermediate": three crossover frequencies, six slopes and a bypass of a
// zone's crossover; 21 parameters.
class cXOverIntermediate : public cStandInIntermediate
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 21;
    static constexpr UWORD INITIAL_FREQUENCY = 30615;   // 400 Hz; in memory the bytes 0x97, 0x77
    static constexpr UBYTE INITIAL_SLOPE = 8;

    cXOverIntermediate(char const* name, UBYTE zone, UBYTE ways, bool stereo);
    ~cXOverIntermediate() override;

    // Links the crossover parameters to the zone's way channel objects (remove undoes them).
    void CreateAssignments(bool stereo, bool remove = false);

    UBYTE GetZone() const { return mZone; }
    UBYTE GetWays() const { return mWays; }
    bool IsStereo() const { return mStereo; }
    // The state as it lies in memory: three frequency words (native byte order), six
    // slopes, the bypass.
    QByteArray GetStateBytes() const;
    UWORD GetFrequency(int point) const { return (point >= 0 && point < 3) ? mFrequencies[point] : 0; }
    UBYTE GetSlope(int slope) const { return (slope >= 0 && slope < 6) ? mSlopes[slope] : 0; }
    bool IsBypassed() const { return mBypass != 0; }

protected:
    int ChannelParameter(UWORD parameter) const override { (void)parameter; return -1; }
    void ParameterChanged(UWORD parameter) override;

private:
    UBYTE mZone;
    UBYTE mWays;
    bool mStereo;
    UWORD mFrequencies[3];
    UBYTE mSlopes[6];
    UBYTE mBypass;
};
