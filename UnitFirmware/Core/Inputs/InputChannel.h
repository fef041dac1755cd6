#pragma once
// One input channel: it builds and owns the drivers of its twelve processing blocks on the
// input processor, in a fixed order that is also the order of their stored cells, and is
// the one place through which the audio core resets the channel, switches it between mono
// and stereo, hands out its recall filter, assigns its inserts, refreshes its side-chain
// sources and passes MIDI trim both ways. It has no network object of its own.
#include "UnitFirmware/Core/Processing/ProcessingBlocks.h"

#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/TWNetTypes.h"

class cAudioCoreDM;
class cChannelMapper;
class cDigitalAttenuatorDriver;
class cFPGADelayUnitBase;
class cFPGAInputProc;
class cNonVolatileStorageManager;

class cInputChannel
{
public:
    enum eBlock {
        BLOCK_DIGITAL_ATTENUATOR = 0,
        BLOCK_STEREO_IMAGE,
        BLOCK_SIDE_CHAIN_GATE_FILTER,
        BLOCK_GATE,
        BLOCK_INSERT_1,
        BLOCK_PARAMETRIC_EQ,
        BLOCK_COMPRESSOR,
        BLOCK_DIRECT_OUTPUT,
        BLOCK_INSERT_2,
        BLOCK_GATE_SIDE_CHAIN,
        BLOCK_COMPRESSOR_SIDE_CHAIN,
        BLOCK_DELAY,
        NUMBER_OF_BLOCKS,
    };

    cInputChannel(cAudioCoreDM* audioCore, UBYTE channel, cNonVolatileStorageManager& storage, bool stereo,
                  cFPGAInputProc* inputProcessor, cFPGADelayUnitBase* delayUnit, cChannelMapper* mapper);
    ~cInputChannel();
    cInputChannel(cInputChannel const&) = delete;
    cInputChannel& operator=(cInputChannel const&) = delete;

    void Reset();
    void SetStereo(bool stereo);
    void RecallFilterChanged(sInputSceneSafeRecallFilter const& filter);
    void RefreshSideChainSources();
    void AssignInsert1(bool assigned);
    void AssignInsert2(bool assigned);
    void MIDITrim(UWORD word);
    UWORD GetTrim() const;
    // Trim of this channel as a gain word for the MIDI manager (0x8000 without attenuator).
    void NewAttenuation();

    UBYTE GetChannel() const { return mChannel; }
    cAudioCoreDM* GetAudioCore() const { return mAudioCore; }
    bool IsStereo() const { return mStereo; }
    bool IsInsert1Assigned() const { return mInsert1Assigned; }
    bool IsInsert2Assigned() const { return mInsert2Assigned; }
    cDigitalAttenuatorDriver* GetDigitalAttenuatorDriver() const { return mAttenuator; }
    // The driver of a block; none for the digital attenuator, which is reached through
    // GetDigitalAttenuatorDriver.
    cProcessingBlock* GetBlock(eBlock block) const;
    // Names of the blocks' channel objects, by block.
    static char const* BlockNameFormat(eBlock block);

private:
    cAudioCoreDM* mAudioCore;
    UBYTE mChannel;
    bool mStereo;
    cChannelMapper* mChannelMapper;
    bool mInsert1Assigned = false;
    bool mInsert2Assigned = false;
    cDigitalAttenuatorDriver* mAttenuator = nullptr;
    cProcessingBlock* mBlocks[NUMBER_OF_BLOCKS] = {};
};
