#pragma once
// The stereo image block: its channel object and "Stereo Image Input Channel %02d - Intermediate",
// which links a stereo pair's two channel objects.
// stand-in: the full stereo image block (channel object, intermediate and driver) replaces these.

#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cNonVolatileStorageManager;

// "Stereo Image Input Channel %02d": the block's channel object (width and swap).
constexpr UWORD STEREO_IMAGE_CHANNEL_PARAMETERS = 2;
cStandInNetObject* CreateStereoImageChannelObject(char const* name, cNonVolatileStorageManager& storage,
                                                  bool forceDefaults);

class cStereoImageIntermediate : public cStandInIntermediate
{
public:
    cStereoImageIntermediate(char const* name, UBYTE input);
    ~cStereoImageIntermediate() override;
};
