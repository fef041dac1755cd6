#pragma once
// The side-chain blocks: the side-chain filter and the side-chain source select, their channel
// objects and their intermediates.
// stand-in: the full side-chain filter and select (with their drivers) replace these.

#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/TWNetTypes.h"

#include <vector>

class cNonVolatileStorageManager;

// The side-chain filter's channel object ("SCF Gate, ...") and the side-chain source
// select ("... side chain, ...").
constexpr UBYTE SIDE_CHAIN_BANDS = 2;
constexpr UWORD SIDE_CHAIN_FILTER_CHANNEL_PARAMETERS = 7 * SIDE_CHAIN_BANDS + 4;
constexpr UWORD SIDE_CHAIN_SELECT_CHANNEL_PARAMETERS = 1;
// The side-chain filter's cells (its own group) for a band count.
std::vector<size_t> SideChainFilterCells(UBYTE bands);
cStandInNetObject* CreateSideChainFilterChannelObject(char const* name, cNonVolatileStorageManager& storage);
cStandInNetObject* CreateSideChainSelectChannelObject(char const* name, cNonVolatileStorageManager& storage);

class cSideChainPEQIntermediate : public cStandInIntermediate
{
public:
    cSideChainPEQIntermediate(char const* name, UBYTE bands, char const* channel1, char const* channel2);
    ~cSideChainPEQIntermediate() override;
};

class cSideChainSelectIntermediate : public cStandInIntermediate
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 1;
    explicit cSideChainSelectIntermediate(char const* name);
    ~cSideChainSelectIntermediate() override;
};
