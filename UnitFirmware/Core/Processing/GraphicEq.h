#pragma once
// The graphic EQ block: its channel object and its intermediate.
// stand-in: the full GEQ (channel object with its coefficients, intermediate and driver) replaces these.

#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cNonVolatileStorageManager;

// "GEQ, ...": the block's channel object.
constexpr UWORD GRAPHIC_EQ_CHANNEL_PARAMETERS = 60;
cStandInNetObject* CreateGraphicEqChannelObject(char const* name, cNonVolatileStorageManager& storage);

class cGraphicEqIntermediate : public cStandInIntermediate
{
public:
    cGraphicEqIntermediate(char const* name, char const* channel1, char const* channel2);
    ~cGraphicEqIntermediate() override;

protected:
    int ChannelParameter(UWORD parameter) const override;
};
