#pragma once
// The parametric EQ block: its channel object and its intermediate, which relays the band set,
// all bands and the bypass to one channel object, or to both of a stereo pair.
// stand-in: the full PEQ (channel object with its coefficients, intermediate and driver) replaces these.

#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cNonVolatileStorageManager;

// "Parametric EQ, ...": the block's channel object (band set, all bands, bypass).
constexpr UBYTE PEQ_BANDS = 8;
constexpr UWORD PARAMETRIC_EQ_CHANNEL_PARAMETERS = 3;
cStandInNetObject* CreateParametricEqChannelObject(char const* name, cNonVolatileStorageManager& storage);

class cParametricEqIntermediate : public cStandInIntermediate
{
public:
    cParametricEqIntermediate(char const* name, UBYTE bands, char const* channel1, char const* channel2, double scale,
                              bool allowFullRange, bool bellWidth, double sampleRate, double samplePeriod,
                              ULONG coefficientScale);
    ~cParametricEqIntermediate() override;
    UBYTE GetBands() const { return mBands; }

private:
    UBYTE mBands;
};
