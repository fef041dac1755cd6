/*
 * Builds the channel objects and blocks that a chain asks for by kind, here the side-chain filter
 * and the compressor. A builder hands the chain's context to StandInBlock, which has
 * CreateProcessingChannelObject make an object with the right parameter count, lay out its cells
 * in the storage and wrap it in a cStandInBlock. The block owns that object and sends resets and
 * the recall-filter flag straight to it. The intermediates' builders are apart from this path:
 * they name the one or two channel objects an intermediate works with.
 */
#include "UnitFirmware/Core/Processing/ProcessingChannelObjects.h"

#include "UnitFirmware/Core/Processing/Compressor.h"
#include "UnitFirmware/Core/Processing/ProcessingBlocks.h"
#include "UnitFirmware/Core/Processing/SideChain.h"

#include <vector>

namespace {
constexpr UBYTE CHAIN_SIDE_CHAIN_BANDS = 2;

// The side-chain filter's cells (its own group) for a band count.
std::vector<size_t> ChainSideChainFilterCells(UBYTE bands)
{
    // Eight bytes are fixed and each band adds 41, so two bands take 8 + 82 = 90. The order is
    // that of the stored layout, so moving an entry would shift the ones behind it.
    return {2,         1,         1,         2,         size_t(2) * bands, size_t(2) * bands, size_t(2) * bands,
            size_t(4) * bands, size_t(bands), size_t(bands), size_t(20) * bands, size_t(bands), size_t(8) * bands, 2};
}
} // namespace

UWORD ProcessingChannelObjectParameters(eProcessingChannelObject kind)
{
    switch (kind) {
    case CHANNEL_OBJECT_SIDE_CHAIN_FILTER:
        return 7 * CHAIN_SIDE_CHAIN_BANDS + 4;
    case CHANNEL_OBJECT_COMPRESSOR:
        return 53;
    }
    return 0;
}

cStandInNetObject* CreateProcessingChannelObject(eProcessingChannelObject kind, char const* name,
                                                 cNonVolatileStorageManager& storage, bool forceDefaults)
{
    bool const scan = kind == CHANNEL_OBJECT_SIDE_CHAIN_FILTER;
    auto* object = new cStandInNetObject(name, ProcessingChannelObjectParameters(kind), scan);
    switch (kind) {
    case CHANNEL_OBJECT_SIDE_CHAIN_FILTER:
        // The full filter's defaults include designed coefficients: its cells are only laid out.
        object->AllocateCells(storage, ChainSideChainFilterCells(CHAIN_SIDE_CHAIN_BANDS));
        break;
    case CHANNEL_OBJECT_COMPRESSOR:
        // The compressor has a side-chain filter group ahead of its other cells, so this call
        // stays before the next one.
        object->AllocateCells(storage, ChainSideChainFilterCells(CHAIN_SIDE_CHAIN_BANDS));
        object->AllocateCells(storage, {2, 1, 2, 2, 2, 2, 2, 1, 4, 2, 2, 1, 1, 1, 1, 1, 2, 2,
                                        1, 2, 2, 1, 2, 2, 1, 2, 2, 2, 1, 2, 2, 2, 1, 1, 1, 2});
        break;
    }
    return object;
}

// ---------------------------------------------------------------------------------------
// The blocks' builders until each block's own driver takes its rows over.

cStandInBlock::cStandInBlock(cStandInNetObject* object)
{
    mAudioObject = object;
}

cStandInBlock::~cStandInBlock()
{
    DestroyAudioObject();
}

cStandInNetObject* cStandInBlock::GetObject() const
{
    // The cast holds because the constructor, which takes only this type, is what sets
    // mAudioObject.
    return static_cast<cStandInNetObject*>(mAudioObject);
}

void cStandInBlock::Reset()
{
    GetObject()->LoadDefaults();
}

void cStandInBlock::SetRecallFilter(bool protect)
{
    GetObject()->SetRecallFilter(protect);
}

namespace {
cProcessingBlock* StandInBlock(eProcessingChannelObject kind, sBlockContext const& context)
{
    // The storage pointer is dereferenced here and starts as null in sBlockContext, so the chain
    // has to set it first.
    return new cStandInBlock(
        CreateProcessingChannelObject(kind, context.mName, *context.mStorage, context.mForceDefaults));
}
} // namespace

cProcessingBlock* BuildGateSideChainFilter(sBlockContext const& c)
{
    return StandInBlock(CHANNEL_OBJECT_SIDE_CHAIN_FILTER, c);
}
cProcessingBlock* BuildInputCompressor(sBlockContext const& c) { return StandInBlock(CHANNEL_OBJECT_COMPRESSOR, c); }
cProcessingBlock* BuildMixCompressor(sBlockContext const& c) { return StandInBlock(CHANNEL_OBJECT_COMPRESSOR, c); }

// ---------------------------------------------------------------------------------------
// The intermediates' builders until each block's own intermediate takes its rows over.

cNetObject* BuildSideChainFilterIntermediate(sIntermediateContext const& c)
{
    return new cSideChainPEQIntermediate(c.mName, 2, c.mChannel1, c.mChannel2);
}
cNetObject* BuildCompressorIntermediate(sIntermediateContext const& c)
{
    return new cCompressorIntermediate(c.mName, c.mChannel1, c.mChannel2);
}
