#pragma once
// The compressor block: its channel object and its intermediate.
// stand-in: the full compressor (channel object, intermediate and driver) replaces these.

#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cNonVolatileStorageManager;

// "Compressor Input Channel %02d", "Compressor, ...": the block's channel object, its
// side-chain filter cells first.
constexpr UWORD COMPRESSOR_CHANNEL_PARAMETERS = 53;
cStandInNetObject* CreateCompressorChannelObject(char const* name, cNonVolatileStorageManager& storage);

class cCompressorIntermediate : public cStandInIntermediate
{
public:
    cCompressorIntermediate(char const* name, char const* channel1, char const* channel2);
    ~cCompressorIntermediate() override;
};
