#pragma once
// The processing blocks of the unit's channels, as one table: every block an input channel
// or a mix channel (zone or crossover way) builds, and every " - Intermediate" relay the
// audio core builds for a channel or a stereo pair, is a row with its names and a builder.
// The chains and the audio core walk the rows; a block's own file defines its builders.
//
// A block is a driver that owns its channel object: the chain resets it, hands it its
// recall-filter flag and, where the block has them, its stereo flag, insert assignment and
// side-chain source refresh, all through cProcessingBlock.
#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/TWNetTypes.h"

class cChannelMapper;
class cFPGADelayUnitBase;
class cFPGAInputProc;
class cFPGAMixProc;
class cFPGAMixProcManager;
class cNetObject;
class cNonVolatileStorageManager;

class cProcessingBlock : public cAudioDriver
{
public:
    ~cProcessingBlock() override = default;

    // The chain's reset of the block (defaults, written and announced as the block does it).
    virtual void Reset() = 0;
    virtual void SetRecallFilter(bool protect) = 0;
    // Blocks that follow the channel's stereo pairing take the flag; others ignore it.
    virtual void SetStereo(bool stereo) { (void)stereo; }
    // Inserts only: the assignment the channel mapper gives.
    virtual void AssignInsert(bool assigned, bool second)
    {
        (void)assigned;
        (void)second;
    }
    // Side-chain selectors only: apply the chosen key source again.
    virtual void RefreshSource() {}
};

// A block that owns one channel object and hands the chain's reset, recall filter and stereo
// flag straight to it. The block's constructor makes the object and hands it to Own.
template <class tObject>
class cSingleObjectBlock : public cProcessingBlock
{
public:
    ~cSingleObjectBlock() override
    {
        mObject = nullptr;
        DestroyAudioObject();
    }

    void Reset() override
    {
        if (mObject)
            mObject->Reset();
    }
    void SetRecallFilter(bool protect) override
    {
        if (mObject)
            mObject->SetRecallFilter(protect);
    }
    void SetStereo(bool stereo) override
    {
        if (mObject)
            mObject->SetStereo(stereo);
    }

protected:
    void Own(tObject* object)
    {
        mObject = object;
        mAudioObject = object;
    }
    tObject* mObject = nullptr;
};

// What a block's builder is given by its chain.
struct sBlockContext {
    char const* mName = "";                    // the block's channel object name
    cNonVolatileStorageManager* mStorage = nullptr;
    bool mForceDefaults = false;               // start from the defaults over valid settings
    UBYTE mChannel = 0;                        // input channel, or the channel on the mix processor
    bool mStereo = false;                      // the channel's input or zone pair is a stereo pair
    cFPGAInputProc* mInputProcessor = nullptr; // input channels
    cFPGAMixProcManager* mMixProcessors = nullptr;  // mix channels
    cFPGAMixProc* mMixProcessor = nullptr;     // mix channels: the manager's first processor
    cFPGADelayUnitBase* mDelayUnit = nullptr;
    cChannelMapper* mChannelMapper = nullptr;
    bool mXOver = false;                       // a crossover way's mix channel
    UBYTE mWays = 0;                           // crossover ways of the zone
    UBYTE mWay = 0;                            // this way, from 0
    // Blocks built before this one that it works with: the dynamics block a side-chain
    // selector keys (gate or compressor), the companion PEQ of a graphic EQ.
    cProcessingBlock* mKeyedBlock = nullptr;
    cProcessingBlock* mCompanionPEQ = nullptr;
};

using tBlockBuilder = cProcessingBlock* (*)(sBlockContext const& context);

// The builders, each defined in its block's file.
cProcessingBlock* BuildStereoImage(sBlockContext const& context);
cProcessingBlock* BuildGateSideChainFilter(sBlockContext const& context);
cProcessingBlock* BuildGate(sBlockContext const& context);
cProcessingBlock* BuildInputInsert1(sBlockContext const& context);
cProcessingBlock* BuildInputInsert2(sBlockContext const& context);
cProcessingBlock* BuildMixInsert(sBlockContext const& context);
cProcessingBlock* BuildInputParametricEQ(sBlockContext const& context);
cProcessingBlock* BuildMixParametricEQ(sBlockContext const& context);
cProcessingBlock* BuildGEQParametricEQ(sBlockContext const& context);
cProcessingBlock* BuildGraphicEQ(sBlockContext const& context);
cProcessingBlock* BuildInputCompressor(sBlockContext const& context);
cProcessingBlock* BuildMixCompressor(sBlockContext const& context);
cProcessingBlock* BuildDirectOutput(sBlockContext const& context);
cProcessingBlock* BuildGateSideChainSelect(sBlockContext const& context);
cProcessingBlock* BuildCompressorSideChainSelect(sBlockContext const& context);
cProcessingBlock* BuildMixSideChainSelect(sBlockContext const& context);
cProcessingBlock* BuildInputDelay(sBlockContext const& context);
cProcessingBlock* BuildMixDelay(sBlockContext const& context);
cProcessingBlock* BuildLimiter(sBlockContext const& context);

// What an intermediate's builder is given by the audio core.
struct sIntermediateContext {
    char const* mName = "";         // the intermediate's own name
    char const* mChannel1 = "";     // the first channel's block object name
    char const* mChannel2 = nullptr;  // the second channel's, for a stereo pair
    UBYTE mChannel = 0;             // the first channel (input or zone), from 0
};

using tIntermediateBuilder = cNetObject* (*)(sIntermediateContext const& context);

cNetObject* BuildStereoImageIntermediate(sIntermediateContext const& context);
cNetObject* BuildSideChainFilterIntermediate(sIntermediateContext const& context);
cNetObject* BuildGateIntermediate(sIntermediateContext const& context);
cNetObject* BuildSideChainSelectIntermediate(sIntermediateContext const& context);
cNetObject* BuildParametricEQIntermediate(sIntermediateContext const& context);
cNetObject* BuildCompressorIntermediate(sIntermediateContext const& context);
cNetObject* BuildInsertIntermediate(sIntermediateContext const& context);
cNetObject* BuildDelayIntermediate(sIntermediateContext const& context);
cNetObject* BuildGraphicEQIntermediate(sIntermediateContext const& context);
cNetObject* BuildLimiterIntermediate(sIntermediateContext const& context);

// Where an intermediate belongs.
enum eIntermediatePlace : UBYTE {
    INTERMEDIATE_INPUT = 0,  // per input channel or input pair
    INTERMEDIATE_ZONE,       // per zone or zone pair
    INTERMEDIATE_XOVER_WAY,  // per crossover way of a zone or zone pair
};

// One row of the intermediates table. The intermediate's name takes the channel number
// from 1 (a crossover way's the zone and the way); the block's name takes the channel number
// (inputs) or the mix channel's name (zones and ways, "%s").
struct sIntermediateRow {
    eIntermediatePlace mPlace;
    char const* mNameFormat;
    char const* mBlockFormat;
    tIntermediateBuilder mBuild;
    bool mStereoOnly;           // built only for a stereo pair
    bool mMonoFirst;            // a mono channel builds this row before the others
};

// The rows in the order the audio core builds them for a stereo pair; a mono channel builds
// the rows marked first, then the others in order, less the stereo-only ones.
constexpr int MAX_INTERMEDIATE_ROWS = 24;
int IntermediateRowCount();
sIntermediateRow const& IntermediateRow(int row);
// Row of a name format, -1 for none (tests and callers that address one intermediate).
int IntermediateRowOf(char const* nameFormat);
