#pragma once
// The gate block: its channel object and its intermediate.
// stand-in: the full gate (channel object, intermediate and driver) replaces these.

#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cNonVolatileStorageManager;

// "Gate Input Channel %02d": the block's channel object.
constexpr UWORD GATE_CHANNEL_PARAMETERS = 7;
cStandInNetObject* CreateGateChannelObject(char const* name, cNonVolatileStorageManager& storage);

class cGateIntermediate : public cStandInIntermediate
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 7;
    explicit cGateIntermediate(char const* name);
    ~cGateIntermediate() override;
};
