#pragma once
// The side-chain filter block: its channel object and its intermediate.
// stand-in: the full side-chain filter (with its driver) replaces these.

#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/TWNetTypes.h"

#include <vector>

class cNonVolatileStorageManager;

// The side-chain filter's channel object ("SCF Gate, ...").
constexpr UBYTE SIDE_CHAIN_BANDS = 2;
constexpr UWORD SIDE_CHAIN_FILTER_CHANNEL_PARAMETERS = 7 * SIDE_CHAIN_BANDS + 4;
// The side-chain filter's cells (its own group) for a band count.
std::vector<size_t> SideChainFilterCells(UBYTE bands);
cStandInNetObject* CreateSideChainFilterChannelObject(char const* name, cNonVolatileStorageManager& storage);

class cSideChainPEQIntermediate : public cStandInIntermediate
{
public:
    cSideChainPEQIntermediate(char const* name, UBYTE bands, char const* channel1, char const* channel2);
    ~cSideChainPEQIntermediate() override;
};
