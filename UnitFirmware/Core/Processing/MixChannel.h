#pragma once
// The processing chain of one zone, crossover way or unused mix on the mix processor: it
// builds, owns and resets the drivers of its eight blocks, in signal order (insert, PEQ, the
// graphic EQ's companion PEQ, graphic EQ, compressor with its side-chain selector, delay,
// limiter), and hands them the channel's recall-filter flags.
#include "UnitFirmware/Core/Processing/ProcessingBlocks.h"

#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>

class cChannelMapper;
class cFPGADelayUnitBase;
class cFPGAMixProcManager;
class cNonVolatileStorageManager;

class cMixChannel
{
public:
    enum eBlock {
        BLOCK_INSERT = 0,
        BLOCK_PARAMETRIC_EQ,
        BLOCK_GEQ_PEQ,
        BLOCK_GRAPHIC_EQ,
        BLOCK_COMPRESSOR,
        BLOCK_SIDE_CHAIN,
        BLOCK_DELAY,
        BLOCK_LIMITER,
        NUMBER_OF_BLOCKS,
    };

    cMixChannel(char const* mixName, UBYTE mix, cNonVolatileStorageManager& storage, bool stereo,
                cFPGAMixProcManager* mixProcessors, cFPGADelayUnitBase* delayUnit, cChannelMapper* mapper,
                bool recreate, bool xover, UBYTE ways, UBYTE way);
    ~cMixChannel();
    cMixChannel(cMixChannel const&) = delete;
    cMixChannel& operator=(cMixChannel const&) = delete;

    // Every block with stored defaults returns to them and announces them.
    void Reset();
    // The side-chain selector follows the zone pair.
    void SetStereo(bool stereo);
    void RecallFilterChanged(sMixSceneSafeRecallFilter const& filter);
    void XOverRecallFilterChanged(bool protect);
    void AssignInsert(bool assigned);
    void RefreshSideChainSources();

    char const* GetName() const { return mName.constData(); }
    UBYTE GetMix() const { return mMix; }
    bool IsStereo() const { return mStereo; }
    bool IsInsertAssigned() const { return mInsertAssigned; }
    bool IsXOver() const { return mXOver; }
    UBYTE GetWays() const { return mWays; }
    UBYTE GetWay() const { return mWay; }
    cProcessingBlock* GetBlock(eBlock block) const;
    static char const* BlockNameFormat(eBlock block);

private:
    QByteArray mName;
    UBYTE mMix;
    bool mStereo;
    bool mXOver;
    UBYTE mWays;
    UBYTE mWay;
    cChannelMapper* mChannelMapper;
    bool mInsertAssigned = false;
    cProcessingBlock* mBlocks[NUMBER_OF_BLOCKS] = {};
};
