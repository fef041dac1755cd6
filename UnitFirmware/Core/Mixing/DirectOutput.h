#pragma once
// The input direct-output block: its channel object.
// stand-in: the full direct output (channel object and driver) replaces it.

#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cNonVolatileStorageManager;

// "Direct Output, Input Channel %02d": the block's channel object.
constexpr UWORD DIRECT_OUTPUT_CHANNEL_PARAMETERS = 6;
cStandInNetObject* CreateDirectOutputChannelObject(char const* name, cNonVolatileStorageManager& storage,
                                                   bool forceDefaults);
