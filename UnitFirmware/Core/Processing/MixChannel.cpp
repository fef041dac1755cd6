/*
 * Builds the eight processing blocks of one mix through a table of builder functions, then passes
 * resets, stereo changes, insert assignment and recall protection on to them. The constructor
 * fills one context per block in enum order, so a later block can be given a pointer to an earlier
 * one, and keeps what the builder returns. The channel owns the blocks, and its forwarding methods
 * test each pointer for null first. A zone channel, unlike a crossover way, is also registered
 * with the channel mapper from the end of construction until destruction starts.
 */
#include "UnitFirmware/Core/Processing/MixChannel.h"

#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"

#include "TWNet/Core/NetObject.h"

#include <cstdio>

char const* cMixChannel::BlockNameFormat(eBlock block)
{
    switch (block) {
    case BLOCK_INSERT:
        return "Insert, %s";
    case BLOCK_PARAMETRIC_EQ:
        return "Parametric EQ, %s";
    case BLOCK_GEQ_PEQ:
        return "GEQ-PEQ, %s";
    case BLOCK_GRAPHIC_EQ:
        return "GEQ, %s";
    case BLOCK_COMPRESSOR:
        return "Compressor, %s";
    case BLOCK_SIDE_CHAIN:
        return "Compressor side chain, %s";
    case BLOCK_DELAY:
        return "Mix Delay, %s";
    case BLOCK_LIMITER:
        return "Limiter, %s";
    default:
        return "";
    }
}

namespace {
// The builder of each block, in block (and build) order.
tBlockBuilder const BLOCK_BUILDERS[cMixChannel::NUMBER_OF_BLOCKS] = {
    BuildMixInsert, BuildMixParametricEQ,    BuildGEQParametricEQ, BuildGraphicEQ,
    BuildMixCompressor, BuildMixSideChainSelect, BuildMixDelay,    BuildLimiter,
};
} // namespace

cMixChannel::cMixChannel(char const* mixName, UBYTE mix, cNonVolatileStorageManager& storage, bool stereo,
                         cFPGAMixProcManager* mixProcessors, cFPGADelayUnitBase* delayUnit, cChannelMapper* mapper,
                         bool recreate, bool xover, UBYTE ways, UBYTE way)
    : mName(mixName ? mixName : ""),
      mMix(mix),
      mStereo(stereo),
      mXOver(xover),
      mWays(ways),
      mWay(way),
      mChannelMapper(mapper)
{
    // Without a manager the blocks are still built, with a null processor in their contexts.
    cFPGAMixProc* processor = mixProcessors ? mixProcessors->GetFPGAMixProc1() : nullptr;
    for (int b = 0; b < NUMBER_OF_BLOCKS; ++b) {
        // The context points into this buffer, which ends with the loop pass, so a builder that
        // keeps the name has to copy it. Longer names are cut by snprintf.
        char name[MAX_OBJECT_NAME_LENGTH + 1] = {};
        std::snprintf(name, sizeof(name), BlockNameFormat(static_cast<eBlock>(b)), mName.constData());
        sBlockContext context;
        context.mName = name;
        context.mStorage = &storage;
        context.mForceDefaults = recreate;
        context.mChannel = mix;
        context.mStereo = stereo;
        context.mMixProcessors = mixProcessors;
        context.mMixProcessor = processor;
        context.mDelayUnit = delayUnit;
        context.mChannelMapper = mapper;
        context.mXOver = xover;
        context.mWays = ways;
        context.mWay = way;
        // The partner must already be built: block 2 comes before 3 and block 4 before 5.
        // Reordering the enum would hand over a null pointer.
        if (b == BLOCK_GRAPHIC_EQ)
            context.mCompanionPEQ = mBlocks[BLOCK_GEQ_PEQ];
        else if (b == BLOCK_SIDE_CHAIN)
            context.mKeyedBlock = mBlocks[BLOCK_COMPRESSOR];
        mBlocks[b] = BLOCK_BUILDERS[b](context);
    }
    // Comes after the loop, when whatever the builders wrote is in place.
    if (mixProcessors) {
        if (cFPGAMixProc* first = mixProcessors->GetFPGAMixProc1())
            first->ForceUpdate();
        if (cFPGAMixProc* second = mixProcessors->GetFPGAMixProc2())
            second->ForceUpdate();
    }
    // Registered last, so the mapper receives a channel whose blocks are built.
    if (mChannelMapper && !mXOver)
        mChannelMapper->RegisterZoneChannel(mMix, this);
}

cMixChannel::~cMixChannel()
{
    // Leaves the mapper before the blocks are deleted, so it is not left with a channel whose
    // blocks are gone.
    if (mChannelMapper && !mXOver)
        mChannelMapper->UnregisterZoneChannel(mMix, this);
    for (cProcessingBlock*& block : mBlocks) {
        delete block;
        block = nullptr;
    }
}

cProcessingBlock* cMixChannel::GetBlock(eBlock block) const
{
    return (block >= 0 && block < NUMBER_OF_BLOCKS) ? mBlocks[block] : nullptr;
}

void cMixChannel::Reset()
{
    // The insert is reset after the side chain, not first as in the signal chain.
    static eBlock const order[] = {BLOCK_PARAMETRIC_EQ, BLOCK_GEQ_PEQ, BLOCK_GRAPHIC_EQ, BLOCK_COMPRESSOR,
                                   BLOCK_SIDE_CHAIN,    BLOCK_INSERT,  BLOCK_DELAY,      BLOCK_LIMITER};
    for (eBlock block : order)
        if (mBlocks[block])
            mBlocks[block]->Reset();
}

void cMixChannel::SetStereo(bool stereo)
{
    mStereo = stereo;
    if (mBlocks[BLOCK_SIDE_CHAIN])
        mBlocks[BLOCK_SIDE_CHAIN]->SetStereo(stereo);
}

void cMixChannel::RefreshSideChainSources()
{
    if (mBlocks[BLOCK_SIDE_CHAIN])
        mBlocks[BLOCK_SIDE_CHAIN]->RefreshSource();
}

void cMixChannel::AssignInsert(bool assigned)
{
    mInsertAssigned = assigned;
    if (mBlocks[BLOCK_INSERT])
        mBlocks[BLOCK_INSERT]->AssignInsert(assigned, false);
}

void cMixChannel::RecallFilterChanged(sMixSceneSafeRecallFilter const& filter)
{
    // Filter byte of each block, in block order.
    static int const byBlock[NUMBER_OF_BLOCKS] = {1, 2, 3, 3, 4, 4, 5, 6};
    // Blocks 2 and 3 both follow mFlags[3], and blocks 4 and 5 both follow mFlags[4], so each pair
    // is protected together.
    for (int b = 0; b < NUMBER_OF_BLOCKS; ++b)
        if (mBlocks[b])
            mBlocks[b]->SetRecallFilter(filter.mFlags[byBlock[b]] != 0);
}

void cMixChannel::XOverRecallFilterChanged(bool protect)
{
    // The insert keeps the protection it had.
    for (int b = 0; b < NUMBER_OF_BLOCKS; ++b)
        if (b != BLOCK_INSERT && mBlocks[b])
            mBlocks[b]->SetRecallFilter(protect);
}
