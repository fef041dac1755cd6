#pragma once
// The insert block: its channel object and its intermediate.
// stand-in: the full insert block (channel object, intermediate and driver) replaces these.

#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cNonVolatileStorageManager;

// "Insert 1, ...", "Insert 2, ...", "Insert, ...": the block's channel object.
constexpr UWORD INSERT_CHANNEL_PARAMETERS = 3;
cStandInNetObject* CreateInsertChannelObject(char const* name, cNonVolatileStorageManager& storage);

class cInsertIntermediate : public cStandInIntermediate
{
public:
    cInsertIntermediate(char const* name, char const* channel1, char const* channel2);
    ~cInsertIntermediate() override;
};
