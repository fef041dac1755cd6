/*
 * Lays out the side-chain filter's stored cells for a band count, makes the channel object that
 * holds them, and builds the intermediate that works with one or two such objects by name.
 */
#include "UnitFirmware/Core/Processing/SideChain.h"

#include "Common/Qt/NonVolatileStorageManager.h"

std::vector<size_t> SideChainFilterCells(UBYTE bands)
{
    return {2,         1,         1,         2,         size_t(2) * bands, size_t(2) * bands, size_t(2) * bands,
            size_t(4) * bands, size_t(bands), size_t(bands), size_t(20) * bands, size_t(bands), size_t(8) * bands, 2};
}

cStandInNetObject* CreateSideChainFilterChannelObject(char const* name, cNonVolatileStorageManager& storage)
{
    auto* object = new cStandInNetObject(name, SIDE_CHAIN_FILTER_CHANNEL_PARAMETERS, true);
    // The full filter's defaults include designed coefficients: its cells are only laid out.
    object->AllocateCells(storage, SideChainFilterCells(SIDE_CHAIN_BANDS));
    return object;
}

// Each band has seven parameters and the whole filter four more, so two bands give 7 * 2 + 4 = 18.
cSideChainPEQIntermediate::cSideChainPEQIntermediate(char const* name, UBYTE bands, char const* channel1,
                                                     char const* channel2)
    : cStandInIntermediate(name, static_cast<UWORD>(7 * bands + 4))
{
    CreateAssignments(channel1, channel2);
}

cSideChainPEQIntermediate::~cSideChainPEQIntermediate() = default;
