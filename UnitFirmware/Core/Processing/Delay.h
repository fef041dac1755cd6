#pragma once
// The delay block: its channel object and its intermediate.
// stand-in: the full delay block (channel object, intermediate and delay-unit driver) replaces these.

#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cNonVolatileStorageManager;

// "Delay, Input Channel %02d", "Mix Delay, ...": the block's channel object.
constexpr UWORD DELAY_CHANNEL_PARAMETERS = 3;
cStandInNetObject* CreateDelayChannelObject(char const* name, cNonVolatileStorageManager& storage, bool forceDefaults);

class cDelayIntermediate : public cStandInIntermediate
{
public:
    cDelayIntermediate(char const* name, char const* channel1, char const* channel2);
    ~cDelayIntermediate() override;
};
