#pragma once
// One zone or crossover-way channel: the channel objects of its eight blocks.
// stand-in: the full mix channel chain, whose blocks drive the mix processors, replaces it.
#include "UnitFirmware/Core/Processing/ProcessingChannelObjects.h"
#include "UnitFirmware/Core/StandInNetObject.h"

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
    void SetStereo(bool stereo) { mStereo = stereo; }
    void RecallFilterChanged(sMixSceneSafeRecallFilter const& filter);
    void XOverRecallFilterChanged(bool protect);
    void AssignInsert(bool assigned);
    void RefreshSideChainSources() {}

    char const* GetName() const { return mName.constData(); }
    UBYTE GetMix() const { return mMix; }
    bool IsStereo() const { return mStereo; }
    bool IsInsertAssigned() const { return mInsertAssigned; }
    bool IsXOver() const { return mXOver; }
    UBYTE GetWays() const { return mWays; }
    UBYTE GetWay() const { return mWay; }
    cStandInNetObject* GetBlock(eBlock block) const;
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
    cStandInNetObject* mBlocks[NUMBER_OF_BLOCKS] = {};
};
