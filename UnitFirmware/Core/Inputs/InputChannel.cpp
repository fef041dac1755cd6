#include "UnitFirmware/Core/Inputs/InputChannel.h"

#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Inputs/DigitalAttenuator.h"
#include "UnitFirmware/Core/Inputs/InputDigitalAttenuatorDriver.h"
#include "UnitFirmware/Core/MIDI/UnitMIDIManager.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"

// The input channel's attenuator reports network trim changes through its channel.
namespace {
cDigitalAttenuatorDriver* NewChannelAttenuator(char const* name, cNonVolatileStorageManager& storage,
                                               cFPGAAudioProc* processor, UWORD address, cInputChannel* channel)
{
    return new cInputDigitalAttenuatorDriver(name, storage, processor, address, channel, 0);
}
} // namespace

char const* cInputChannel::BlockNameFormat(eBlock block)
{
    switch (block) {
    case BLOCK_DIGITAL_ATTENUATOR:
        return "Digital Attenuator Input Channel %02d";
    case BLOCK_STEREO_IMAGE:
        return "Stereo Image Input Channel %02d";
    case BLOCK_SIDE_CHAIN_GATE_FILTER:
        return "SCF Gate, Input Channel %02d";
    case BLOCK_GATE:
        return "Gate Input Channel %02d";
    case BLOCK_INSERT_1:
        return "Insert 1, Input Channel %02d";
    case BLOCK_PARAMETRIC_EQ:
        return "Parametric EQ, Input Channel %02d";
    case BLOCK_COMPRESSOR:
        return "Compressor Input Channel %02d";
    case BLOCK_DIRECT_OUTPUT:
        return "Direct Output, Input Channel %02d";
    case BLOCK_INSERT_2:
        return "Insert 2, Input Channel %02d";
    case BLOCK_GATE_SIDE_CHAIN:
        return "Gate side chain, Input Channel %02d";
    case BLOCK_COMPRESSOR_SIDE_CHAIN:
        return "Compressor side chain, Input Channel %02d";
    case BLOCK_DELAY:
        return "Delay, Input Channel %02d";
    default:
        return "";
    }
}

cInputChannel::cInputChannel(cAudioCoreDM* audioCore, UBYTE channel, cNonVolatileStorageManager& storage, bool stereo,
                             cFPGAInputProc* inputProcessor, cFPGADelayUnitBase* delayUnit, cChannelMapper* mapper)
    : mAudioCore(audioCore), mChannel(channel), mStereo(stereo), mChannelMapper(mapper)
{
    (void)delayUnit;
    int const number = channel + 1;
    UWORD const base = static_cast<UWORD>(1024 * (channel / 8) + 128 * (channel % 8));
    for (int b = 0; b < NUMBER_OF_BLOCKS; ++b) {
        eBlock const block = static_cast<eBlock>(b);
        QByteArray const name = StandInName(BlockNameFormat(block), number);
        if (block == BLOCK_DIGITAL_ATTENUATOR) {
            mAttenuator = NewChannelAttenuator(name.constData(), storage,
                                               inputProcessor,
                                               static_cast<UWORD>(base + 3), this);
            continue;
        }
        mBlocks[b] = CreateProcessingChannelObject(ChannelObjectKind(block), name.constData(), storage, false);
    }
    if (mChannelMapper)
        mChannelMapper->RegisterInputChannel(mChannel, this);
}

cInputChannel::~cInputChannel()
{
    if (mChannelMapper)
        mChannelMapper->UnregisterInputChannel(mChannel, this);
    for (int b = 0; b < NUMBER_OF_BLOCKS; ++b) {
        if (b == BLOCK_DIGITAL_ATTENUATOR)
            continue;
        delete mBlocks[b];
        mBlocks[b] = nullptr;
    }
    mBlocks[BLOCK_DIGITAL_ATTENUATOR] = nullptr;
    delete mAttenuator;
    mAttenuator = nullptr;
}

eProcessingChannelObject cInputChannel::ChannelObjectKind(eBlock block)
{
    switch (block) {
    case BLOCK_STEREO_IMAGE:
        return CHANNEL_OBJECT_STEREO_IMAGE;
    case BLOCK_SIDE_CHAIN_GATE_FILTER:
        return CHANNEL_OBJECT_SIDE_CHAIN_FILTER;
    case BLOCK_GATE:
        return CHANNEL_OBJECT_GATE;
    case BLOCK_INSERT_1:
    case BLOCK_INSERT_2:
        return CHANNEL_OBJECT_INSERT;
    case BLOCK_PARAMETRIC_EQ:
        return CHANNEL_OBJECT_PARAMETRIC_EQ;
    case BLOCK_COMPRESSOR:
        return CHANNEL_OBJECT_COMPRESSOR;
    case BLOCK_DIRECT_OUTPUT:
        return CHANNEL_OBJECT_DIRECT_OUTPUT;
    case BLOCK_GATE_SIDE_CHAIN:
    case BLOCK_COMPRESSOR_SIDE_CHAIN:
        return CHANNEL_OBJECT_SIDE_CHAIN_SELECT;
    case BLOCK_DELAY:
        return CHANNEL_OBJECT_DELAY;
    default:
        return CHANNEL_OBJECT_DELAY;
    }
}

cStandInNetObject* cInputChannel::GetBlock(eBlock block) const
{
    return (block >= 0 && block < NUMBER_OF_BLOCKS) ? mBlocks[block] : nullptr;
}

void cInputChannel::Reset()
{
    for (int b = 0; b < NUMBER_OF_BLOCKS; ++b) {
        if (b == BLOCK_DIGITAL_ATTENUATOR) {
            if (mAttenuator)
                mAttenuator->Reset();
        } else if (mBlocks[b]) {
            mBlocks[b]->LoadDefaults();
        }
    }
}

void cInputChannel::SetStereo(bool stereo)
{
    mStereo = stereo;
}

void cInputChannel::RecallFilterChanged(sInputSceneSafeRecallFilter const& filter)
{
    auto flag = [&](int index) { return filter.mFlags[index] != 0; };
    if (mAttenuator)
        mAttenuator->SetRecallFilter(flag(0));
    int const byBlock[NUMBER_OF_BLOCKS] = {0, 1, 2, 2, 9, 3, 4, 10, 9, 2, 4, 5};
    for (int b = 0; b < NUMBER_OF_BLOCKS; ++b)
        if (b != BLOCK_DIGITAL_ATTENUATOR && mBlocks[b])
            mBlocks[b]->SetRecallFilter(flag(byBlock[b]));
}

void cInputChannel::RefreshSideChainSources() {}

void cInputChannel::AssignInsert1(bool assigned)
{
    mInsert1Assigned = assigned;
    if (mBlocks[BLOCK_INSERT_1])
        mBlocks[BLOCK_INSERT_1]->SetParameterWord(0, assigned ? 1 : 0, true);
}

void cInputChannel::AssignInsert2(bool assigned)
{
    mInsert2Assigned = assigned;
    if (mBlocks[BLOCK_INSERT_2])
        mBlocks[BLOCK_INSERT_2]->SetParameterWord(0, assigned ? 1 : 0, true);
}

void cInputChannel::MIDITrim(UWORD word)
{
    if (mAttenuator)
        mAttenuator->MIDITrim(word);
}

UWORD cInputChannel::GetTrim() const
{
    return mAttenuator ? mAttenuator->GetTrim() : UWORD(0x8000);
}

void cInputChannel::NewAttenuation()
{
    if (!mAudioCore)
        return;
    cUnitMIDIManager* midi = mAudioCore->GetMIDIManager();
    if (!midi)
        return;
    // The audio core's input channel of this number is this one.
    midi->SendInputTrim(mChannel, GetTrim());
}
