/*
 * Builds, addresses and tears down the processing blocks behind one input channel and fans
 * channel-wide commands out to them. The constructor walks the block enumeration once: the
 * attenuator goes to its own pointer, the other blocks to mBlocks, whose slot 0 therefore stays
 * null. Loops over the whole chain have to treat the attenuator apart for that reason. Trim
 * travels both ways: MIDITrim goes down to the attenuator driver, while a network change comes up
 * through NewAttenuation and on to the MIDI manager.
 */
#include "UnitFirmware/Core/Inputs/InputChannel.h"

#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Inputs/DigitalAttenuator.h"
#include "UnitFirmware/Core/Inputs/InputDigitalAttenuatorDriver.h"
#include "UnitFirmware/Core/MIDI/UnitMIDIManager.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"

#include "TWNet/Core/NetObject.h"

#include <cstdio>

// The input channel's attenuator reports network trim changes through its channel.
namespace {
cDigitalAttenuatorDriver* NewChannelAttenuator(char const* name, cNonVolatileStorageManager& storage,
                                               cFPGAAudioProc* processor, UWORD address, cInputChannel* channel)
{
    // The closing 0 is the reset flag, so building a channel does not ask the attenuator for a
    // reset.
    return new cInputDigitalAttenuatorDriver(name, storage, processor, address, channel, 0);
}
} // namespace

// The constructor passes the result to snprintf with one int, so a new format must hold exactly
// one integer conversion. A value outside the listed blocks gives an empty string, not null.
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

namespace {
// The builder of each block, in block (and build) order; the attenuator is built apart.
tBlockBuilder const BLOCK_BUILDERS[cInputChannel::NUMBER_OF_BLOCKS] = {
    nullptr,
    BuildStereoImage,
    BuildGateSideChainFilter,
    BuildGate,
    BuildInputInsert1,
    BuildInputParametricEQ,
    BuildInputCompressor,
    BuildDirectOutput,
    BuildInputInsert2,
    BuildGateSideChainSelect,
    BuildCompressorSideChainSelect,
    BuildInputDelay,
};
} // namespace

cInputChannel::cInputChannel(cAudioCoreDM* audioCore, UBYTE channel, cNonVolatileStorageManager& storage, bool stereo,
                             cFPGAInputProc* inputProcessor, cFPGADelayUnitBase* delayUnit, cChannelMapper* mapper)
    : mAudioCore(audioCore), mChannel(channel), mStereo(stereo), mChannelMapper(mapper)
{
    // Names count from 1 while mChannel counts from 0: channel 0 yields "Gate Input Channel 01".
    int const number = channel + 1;
    UWORD const base = cFPGAInputProc::GetChannelBaseAddress(channel);
    for (int b = 0; b < NUMBER_OF_BLOCKS; ++b) {
        eBlock const block = static_cast<eBlock>(b);
        char name[MAX_OBJECT_NAME_LENGTH + 1] = {};
        std::snprintf(name, sizeof(name), BlockNameFormat(block), number);
        // The builder table holds null for this block; the continue keeps the builder call below
        // from going through that null pointer.
        if (block == BLOCK_DIGITAL_ATTENUATOR) {
            mAttenuator = NewChannelAttenuator(name, storage, inputProcessor, static_cast<UWORD>(base + 3), this);
            continue;
        }
        sBlockContext context;
        context.mName = name;
        context.mStorage = &storage;
        context.mChannel = channel;
        context.mStereo = stereo;
        context.mInputProcessor = inputProcessor;
        context.mDelayUnit = delayUnit;
        context.mChannelMapper = mapper;
        // The selects are given the block they belong to. Gate (3) and compressor (6) stand before
        // their selects (9 and 10) in the enumeration, so both pointers are already filled; moving
        // a select ahead of its block would hand over null.
        if (block == BLOCK_GATE_SIDE_CHAIN)
            context.mKeyedBlock = mBlocks[BLOCK_GATE];
        else if (block == BLOCK_COMPRESSOR_SIDE_CHAIN)
            context.mKeyedBlock = mBlocks[BLOCK_COMPRESSOR];
        mBlocks[b] = BLOCK_BUILDERS[b](context);
    }
    if (inputProcessor)
        inputProcessor->ForceUpdate();
    // Registration comes last, so that the mapper is not given a channel whose blocks are still
    // being built.
    if (mChannelMapper)
        mChannelMapper->RegisterInputChannel(mChannel, this);
}

cInputChannel::~cInputChannel()
{
    // Undone before any block is deleted, so that the mapper lets go of the channel while it is
    // still whole.
    if (mChannelMapper)
        mChannelMapper->UnregisterInputChannel(mChannel, this);
    // Each block needs an entry here, since one left out would never be deleted. The order is
    // independent of the build order.
    static eBlock const order[] = {BLOCK_STEREO_IMAGE,    BLOCK_SIDE_CHAIN_GATE_FILTER, BLOCK_GATE,
                                   BLOCK_PARAMETRIC_EQ,   BLOCK_COMPRESSOR,             BLOCK_DIGITAL_ATTENUATOR,
                                   BLOCK_DIRECT_OUTPUT,   BLOCK_GATE_SIDE_CHAIN,        BLOCK_COMPRESSOR_SIDE_CHAIN,
                                   BLOCK_INSERT_1,        BLOCK_INSERT_2,               BLOCK_DELAY};
    for (eBlock block : order) {
        if (block == BLOCK_DIGITAL_ATTENUATOR) {
            delete mAttenuator;
            mAttenuator = nullptr;
        } else {
            delete mBlocks[block];
            mBlocks[block] = nullptr;
        }
    }
}

cProcessingBlock* cInputChannel::GetBlock(eBlock block) const
{
    return (block >= 0 && block < NUMBER_OF_BLOCKS) ? mBlocks[block] : nullptr;
}

void cInputChannel::Reset()
{
    // The two side-chain selects are not in this list, so their Reset is not called from here. The
    // stereo and insert flags also keep their values.
    static eBlock const order[] = {BLOCK_PARAMETRIC_EQ, BLOCK_DIGITAL_ATTENUATOR,     BLOCK_STEREO_IMAGE,
                                   BLOCK_SIDE_CHAIN_GATE_FILTER, BLOCK_GATE,          BLOCK_COMPRESSOR,
                                   BLOCK_DIRECT_OUTPUT, BLOCK_INSERT_1,               BLOCK_INSERT_2,
                                   BLOCK_DELAY};
    for (eBlock block : order) {
        if (block == BLOCK_DIGITAL_ATTENUATOR) {
            if (mAttenuator)
                mAttenuator->Reset();
        } else if (mBlocks[block]) {
            mBlocks[block]->Reset();
        }
    }
}

void cInputChannel::SetStereo(bool stereo)
{
    mStereo = stereo;
    // Only these four blocks are told of a later switch; the others see the stereo flag just once,
    // in their build context.
    for (eBlock block : {BLOCK_STEREO_IMAGE, BLOCK_DIRECT_OUTPUT, BLOCK_GATE_SIDE_CHAIN, BLOCK_COMPRESSOR_SIDE_CHAIN})
        if (mBlocks[block])
            mBlocks[block]->SetStereo(stereo);
}

void cInputChannel::RecallFilterChanged(sInputSceneSafeRecallFilter const& filter)
{
    auto flag = [&](int index) { return filter.mFlags[index] != 0; };
    if (mAttenuator)
        mAttenuator->SetRecallFilter(flag(0));
    // Index into mFlags for each block, in enumeration order. Related blocks share a flag: 2
    // covers the gate, its filter and its side chain, 4 the compressor and its side chain, 9 both
    // inserts. The first entry only keeps the positions aligned, as the attenuator was served
    // above.
    int const byBlock[NUMBER_OF_BLOCKS] = {0, 1, 2, 2, 9, 3, 4, 10, 9, 2, 4, 5};
    for (int b = 0; b < NUMBER_OF_BLOCKS; ++b)
        if (b != BLOCK_DIGITAL_ATTENUATOR && mBlocks[b])
            mBlocks[b]->SetRecallFilter(flag(byBlock[b]));
}

void cInputChannel::RefreshSideChainSources()
{
    for (eBlock block : {BLOCK_GATE_SIDE_CHAIN, BLOCK_COMPRESSOR_SIDE_CHAIN})
        if (mBlocks[block])
            mBlocks[block]->RefreshSource();
}

void cInputChannel::AssignInsert1(bool assigned)
{
    // Recorded even when there is no insert block, so IsInsert1Assigned tells the last request and
    // not what a block did with it.
    mInsert1Assigned = assigned;
    if (mBlocks[BLOCK_INSERT_1])
        mBlocks[BLOCK_INSERT_1]->AssignInsert(assigned, false);
}

void cInputChannel::AssignInsert2(bool assigned)
{
    mInsert2Assigned = assigned;
    if (mBlocks[BLOCK_INSERT_2])
        mBlocks[BLOCK_INSERT_2]->AssignInsert(assigned, false);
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

// Without an audio core or a MIDI manager the change goes unreported, but the trim itself stays in
// force.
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
