#pragma once
// The limiter block: its channel object and its intermediate.
// stand-in: the full limiter (channel object, intermediate and driver) replaces these.

#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cNonVolatileStorageManager;

// "Limiter, ...": the block's channel object (threshold, attack, release, bypass),
// recall-protected.
constexpr UWORD LIMITER_CHANNEL_PARAMETERS = 4;
cStandInNetObject* CreateLimiterChannelObject(char const* name, cNonVolatileStorageManager& storage,
                                              bool forceDefaults);

class cLimiterIntermediate : public cStandInIntermediate
{
public:
    cLimiterIntermediate(char const* name, char const* channel1, char const* channel2);
    ~cLimiterIntermediate() override;
};
