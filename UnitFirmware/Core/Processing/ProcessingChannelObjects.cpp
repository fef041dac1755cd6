#include "UnitFirmware/Core/Processing/ProcessingChannelObjects.h"

#include "UnitFirmware/Core/Processing/Compressor.h"
#include "UnitFirmware/Core/Processing/Delay.h"
#include "UnitFirmware/Core/Processing/Gate.h"
#include "UnitFirmware/Core/Processing/Insert.h"
#include "UnitFirmware/Core/Processing/Limiter.h"
#include "UnitFirmware/Core/Processing/ProcessingBlocks.h"
#include "UnitFirmware/Core/Processing/SideChain.h"
#include "UnitFirmware/Core/Processing/StereoImage.h"

#include <vector>

namespace {
constexpr UBYTE CHAIN_SIDE_CHAIN_BANDS = 2;

// The side-chain filter's cells (its own group) for a band count.
std::vector<size_t> ChainSideChainFilterCells(UBYTE bands)
{
    return {2,         1,         1,         2,         size_t(2) * bands, size_t(2) * bands, size_t(2) * bands,
            size_t(4) * bands, size_t(bands), size_t(bands), size_t(20) * bands, size_t(bands), size_t(8) * bands, 2};
}
} // namespace

UWORD ProcessingChannelObjectParameters(eProcessingChannelObject kind)
{
    switch (kind) {
    case CHANNEL_OBJECT_STEREO_IMAGE:
        return 2;
    case CHANNEL_OBJECT_SIDE_CHAIN_FILTER:
        return 7 * CHAIN_SIDE_CHAIN_BANDS + 4;
    case CHANNEL_OBJECT_GATE:
        return 7;
    case CHANNEL_OBJECT_INSERT:
        return 3;
    case CHANNEL_OBJECT_COMPRESSOR:
        return 53;
    case CHANNEL_OBJECT_DIRECT_OUTPUT:
        return 6;
    case CHANNEL_OBJECT_SIDE_CHAIN_SELECT:
        return 1;
    case CHANNEL_OBJECT_DELAY:
        return 3;
    case CHANNEL_OBJECT_LIMITER:
        return 4;
    }
    return 0;
}

cStandInNetObject* CreateProcessingChannelObject(eProcessingChannelObject kind, char const* name,
                                                 cNonVolatileStorageManager& storage, bool forceDefaults)
{
    bool const scan = kind == CHANNEL_OBJECT_SIDE_CHAIN_FILTER || kind == CHANNEL_OBJECT_INSERT ||
                      kind == CHANNEL_OBJECT_DELAY;
    auto* object = new cStandInNetObject(name, ProcessingChannelObjectParameters(kind), scan);
    switch (kind) {
    case CHANNEL_OBJECT_STEREO_IMAGE:
        object->BindParameters({{0, 0, 0, STANDIN_WORD, 100}, {1, 1, 0, STANDIN_BYTE, 0}});
        object->AllocateGroup(storage, 11093, {2, 1}, 38769, name, forceDefaults);
        break;
    case CHANNEL_OBJECT_SIDE_CHAIN_FILTER:
        // The full filter's defaults include designed coefficients: its cells are only laid out.
        object->AllocateCells(storage, ChainSideChainFilterCells(CHAIN_SIDE_CHAIN_BANDS));
        break;
    case CHANNEL_OBJECT_GATE:
        object->AllocateCells(storage, {2, 4, 2, 2, 2, 4, 2, 4, 2, 4, 2, 2});
        break;
    case CHANNEL_OBJECT_INSERT:
        object->SetParameterKind(0, STANDIN_BYTE);
        object->SetParameterKind(1, STANDIN_BYTE);
        object->SetParameterKind(2, STANDIN_BYTE);
        object->AllocateCells(storage, {2, 1, 4, 2});
        break;
    case CHANNEL_OBJECT_COMPRESSOR:
        object->AllocateCells(storage, ChainSideChainFilterCells(CHAIN_SIDE_CHAIN_BANDS));
        object->AllocateCells(storage, {2, 1, 2, 2, 2, 2, 2, 1, 4, 2, 2, 1, 1, 1, 1, 1, 2, 2,
                                        1, 2, 2, 1, 2, 2, 1, 2, 2, 2, 1, 2, 2, 2, 1, 1, 1, 2});
        break;
    case CHANNEL_OBJECT_DIRECT_OUTPUT:
        object->SetParameterKind(0, STANDIN_BYTE);
        object->SetParameterKind(2, STANDIN_BYTE);
        object->SetParameterKind(3, STANDIN_BYTE);
        object->SetParameterKind(4, STANDIN_BYTE);
        object->BindParameters({{1, 0, 0, STANDIN_GAIN, 0}});
        object->AllocateGroup(storage, 55709, {2}, 47685, name, forceDefaults);
        break;
    case CHANNEL_OBJECT_SIDE_CHAIN_SELECT:
        object->SetParameterKind(0, STANDIN_BLOCK, 5);
        object->AllocateCells(storage, {2, 4, 1, 2});
        break;
    case CHANNEL_OBJECT_DELAY:
        object->SetParameterKind(2, STANDIN_BYTE);
        object->BindParameters({{0, 0, 0, STANDIN_WORD, 0}, {1, 1, 0, STANDIN_BYTE, 1}});
        object->AllocateGroup(storage, 42677, {2, 1}, 18087, name, forceDefaults);
        break;
    case CHANNEL_OBJECT_LIMITER:
        object->BindParameters({{0, 0, 0, STANDIN_GAIN, 0},
                                {1, 1, 0, STANDIN_WORD, 9545},
                                {2, 2, 0, STANDIN_WORD, 27996},
                                {3, 3, 0, STANDIN_BYTE, 1}});
        object->AllocateGroup(storage, 43852, {2, 2, 2, 1}, 5695, name, forceDefaults);
        object->SetRecallFilter(true);
        break;
    }
    return object;
}

// ---------------------------------------------------------------------------------------
// The blocks' builders until each block's own driver takes its rows over.

cStandInBlock::cStandInBlock(cStandInNetObject* object, bool insert) : mInsert(insert)
{
    mAudioObject = object;
}

cStandInBlock::~cStandInBlock()
{
    DestroyAudioObject();
}

cStandInNetObject* cStandInBlock::GetObject() const
{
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

void cStandInBlock::AssignInsert(bool assigned, bool second)
{
    (void)second;
    if (mInsert)
        GetObject()->SetParameterWord(0, assigned ? 1 : 0, true);
}

namespace {
cProcessingBlock* StandInBlock(eProcessingChannelObject kind, sBlockContext const& context)
{
    return new cStandInBlock(
        CreateProcessingChannelObject(kind, context.mName, *context.mStorage, context.mForceDefaults),
        kind == CHANNEL_OBJECT_INSERT);
}
} // namespace

cProcessingBlock* BuildStereoImage(sBlockContext const& c) { return StandInBlock(CHANNEL_OBJECT_STEREO_IMAGE, c); }
cProcessingBlock* BuildGateSideChainFilter(sBlockContext const& c)
{
    return StandInBlock(CHANNEL_OBJECT_SIDE_CHAIN_FILTER, c);
}
cProcessingBlock* BuildGate(sBlockContext const& c) { return StandInBlock(CHANNEL_OBJECT_GATE, c); }
cProcessingBlock* BuildInputInsert1(sBlockContext const& c) { return StandInBlock(CHANNEL_OBJECT_INSERT, c); }
cProcessingBlock* BuildInputInsert2(sBlockContext const& c) { return StandInBlock(CHANNEL_OBJECT_INSERT, c); }
cProcessingBlock* BuildMixInsert(sBlockContext const& c) { return StandInBlock(CHANNEL_OBJECT_INSERT, c); }
cProcessingBlock* BuildInputCompressor(sBlockContext const& c) { return StandInBlock(CHANNEL_OBJECT_COMPRESSOR, c); }
cProcessingBlock* BuildMixCompressor(sBlockContext const& c) { return StandInBlock(CHANNEL_OBJECT_COMPRESSOR, c); }
cProcessingBlock* BuildDirectOutput(sBlockContext const& c) { return StandInBlock(CHANNEL_OBJECT_DIRECT_OUTPUT, c); }
cProcessingBlock* BuildGateSideChainSelect(sBlockContext const& c)
{
    return StandInBlock(CHANNEL_OBJECT_SIDE_CHAIN_SELECT, c);
}
cProcessingBlock* BuildCompressorSideChainSelect(sBlockContext const& c)
{
    return StandInBlock(CHANNEL_OBJECT_SIDE_CHAIN_SELECT, c);
}
cProcessingBlock* BuildMixSideChainSelect(sBlockContext const& c)
{
    return StandInBlock(CHANNEL_OBJECT_SIDE_CHAIN_SELECT, c);
}
cProcessingBlock* BuildInputDelay(sBlockContext const& c) { return StandInBlock(CHANNEL_OBJECT_DELAY, c); }
cProcessingBlock* BuildMixDelay(sBlockContext const& c) { return StandInBlock(CHANNEL_OBJECT_DELAY, c); }
cProcessingBlock* BuildLimiter(sBlockContext const& c) { return StandInBlock(CHANNEL_OBJECT_LIMITER, c); }

// ---------------------------------------------------------------------------------------
// The intermediates' builders until each block's own intermediate takes its rows over.

cNetObject* BuildStereoImageIntermediate(sIntermediateContext const& c)
{
    return new cStereoImageIntermediate(c.mName, c.mChannel);
}
cNetObject* BuildSideChainFilterIntermediate(sIntermediateContext const& c)
{
    return new cSideChainPEQIntermediate(c.mName, 2, c.mChannel1, c.mChannel2);
}
cNetObject* BuildGateIntermediate(sIntermediateContext const& c)
{
    auto* intermediate = new cGateIntermediate(c.mName);
    intermediate->CreateAssignments(c.mChannel1, c.mChannel2);
    return intermediate;
}
cNetObject* BuildSideChainSelectIntermediate(sIntermediateContext const& c)
{
    auto* intermediate = new cSideChainSelectIntermediate(c.mName);
    intermediate->CreateAssignments(c.mChannel1, c.mChannel2);
    return intermediate;
}
cNetObject* BuildCompressorIntermediate(sIntermediateContext const& c)
{
    return new cCompressorIntermediate(c.mName, c.mChannel1, c.mChannel2);
}
cNetObject* BuildInsertIntermediate(sIntermediateContext const& c)
{
    return new cInsertIntermediate(c.mName, c.mChannel1, c.mChannel2);
}
cNetObject* BuildDelayIntermediate(sIntermediateContext const& c)
{
    return new cDelayIntermediate(c.mName, c.mChannel1, c.mChannel2);
}
cNetObject* BuildLimiterIntermediate(sIntermediateContext const& c)
{
    return new cLimiterIntermediate(c.mName, c.mChannel1, c.mChannel2);
}
