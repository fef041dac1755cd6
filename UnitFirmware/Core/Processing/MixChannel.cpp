#include "UnitFirmware/Core/Processing/MixChannel.h"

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
    (void)mixProcessors;
    (void)delayUnit;
    static eProcessingChannelObject const kinds[NUMBER_OF_BLOCKS] = {
        CHANNEL_OBJECT_INSERT,     CHANNEL_OBJECT_PARAMETRIC_EQ,     CHANNEL_OBJECT_PARAMETRIC_EQ,
        CHANNEL_OBJECT_GRAPHIC_EQ, CHANNEL_OBJECT_COMPRESSOR,        CHANNEL_OBJECT_SIDE_CHAIN_SELECT,
        CHANNEL_OBJECT_DELAY,      CHANNEL_OBJECT_LIMITER,
    };
    for (int b = 0; b < NUMBER_OF_BLOCKS; ++b) {
        char name[MAX_OBJECT_NAME_LENGTH + 1] = {};
        std::snprintf(name, sizeof(name), BlockNameFormat(static_cast<eBlock>(b)), mName.constData());
        mBlocks[b] = CreateProcessingChannelObject(kinds[b], name, storage, recreate);
    }
    if (mChannelMapper && !mXOver)
        mChannelMapper->RegisterZoneChannel(mMix, this);
}

cMixChannel::~cMixChannel()
{
    if (mChannelMapper && !mXOver)
        mChannelMapper->UnregisterZoneChannel(mMix, this);
    for (cStandInNetObject*& block : mBlocks) {
        delete block;
        block = nullptr;
    }
}

cStandInNetObject* cMixChannel::GetBlock(eBlock block) const
{
    return (block >= 0 && block < NUMBER_OF_BLOCKS) ? mBlocks[block] : nullptr;
}

void cMixChannel::Reset()
{
    for (cStandInNetObject* block : mBlocks)
        if (block)
            block->LoadDefaults();
}

void cMixChannel::AssignInsert(bool assigned)
{
    mInsertAssigned = assigned;
    if (mBlocks[BLOCK_INSERT])
        mBlocks[BLOCK_INSERT]->SetParameterWord(0, assigned ? 1 : 0, true);
}

void cMixChannel::RecallFilterChanged(sMixSceneSafeRecallFilter const& filter)
{
    // Filter byte of each block, in block order.
    static int const byBlock[NUMBER_OF_BLOCKS] = {1, 2, 3, 3, 4, 4, 5, 6};
    for (int b = 0; b < NUMBER_OF_BLOCKS; ++b)
        if (mBlocks[b])
            mBlocks[b]->SetRecallFilter(filter.mFlags[byBlock[b]] != 0);
}

void cMixChannel::XOverRecallFilterChanged(bool protect)
{
    for (int b = 0; b < NUMBER_OF_BLOCKS; ++b)
        if (b != BLOCK_INSERT && mBlocks[b])
            mBlocks[b]->SetRecallFilter(protect);
}
