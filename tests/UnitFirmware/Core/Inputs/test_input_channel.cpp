// One input channel's chain built as the audio core builds it, on an input processor whose
// command queue the test reads: which blocks each byte of the channel's recall filter
// protects.
#include "RecordingMixerEngine.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Inputs/DigitalAttenuator.h"
#include "UnitFirmware/Core/Inputs/InputChannel.h"
#include "UnitFirmware/Core/Processing/StereoImage.h"
#include "UnitFirmware/Core/ProcessingObject.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace test_input_channel {

namespace {

class InputChannelTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("nv.bin"), 0x40000, false, true);
        mProcessor = std::make_unique<cFPGAInputProc>(&mFDSP);
        // The direct output follows the zone mixer's input gain, mute and total.
        mMixer = std::make_unique<cRecordingNetObject>("Mixer", 33504);
    }
    void TearDown() override
    {
        mChannel.reset();
        mMixer.reset();
        mProcessor.reset();
        mStore.reset();
        cSyscallFixture::TearDown();
    }
    void Build(UBYTE channel, bool stereo = false)
    {
        mChannel = std::make_unique<cInputChannel>(nullptr, channel, *mStore, stereo, mProcessor.get(), nullptr,
                                                   nullptr);
        PumpUntilLinked(1000);
    }
    bool Protected(cInputChannel::eBlock block) const
    {
        if (block == cInputChannel::BLOCK_DIGITAL_ATTENUATOR)
            return mChannel->GetDigitalAttenuatorDriver()->GetAudioObject() &&
                   static_cast<cDigitalAttenuator*>(mChannel->GetDigitalAttenuatorDriver()->GetAudioObject())
                       ->GetRecallFilter();
        cProcessingBlock* driver = mChannel->GetBlock(block);
        auto* object = driver ? dynamic_cast<cProcessingObject*>(driver->GetAudioObject()) : nullptr;
        EXPECT_NE(object, nullptr) << cInputChannel::BlockNameFormat(block);
        return object && object->GetRecallFilter();
    }

    QTemporaryDir mDir;
    cRecordingFDSPDriver mFDSP;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cFPGAInputProc> mProcessor;
    std::unique_ptr<cRecordingNetObject> mMixer;
    std::unique_ptr<cInputChannel> mChannel;
};

TEST_F(InputChannelTest, EachRecallFilterByteProtectsItsBlocks)
{
    Build(9);
    using B = cInputChannel;
    struct sCase {
        int mByte;
        std::set<B::eBlock> mBlocks;
    } const cases[] = {
        {0, {B::BLOCK_DIGITAL_ATTENUATOR}},
        {1, {B::BLOCK_STEREO_IMAGE}},
        {2, {B::BLOCK_SIDE_CHAIN_GATE_FILTER, B::BLOCK_GATE, B::BLOCK_GATE_SIDE_CHAIN}},
        {3, {B::BLOCK_PARAMETRIC_EQ}},
        {4, {B::BLOCK_COMPRESSOR, B::BLOCK_COMPRESSOR_SIDE_CHAIN}},
        {5, {B::BLOCK_DELAY}},
        {9, {B::BLOCK_INSERT_1, B::BLOCK_INSERT_2}},
        {10, {B::BLOCK_DIRECT_OUTPUT}},
        {6, {}},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.mByte);
        sInputSceneSafeRecallFilter filter;
        std::fill(std::begin(filter.mFlags), std::end(filter.mFlags), false);
        filter.mFlags[c.mByte] = true;
        mChannel->RecallFilterChanged(filter);
        for (int b = 0; b < B::NUMBER_OF_BLOCKS; ++b)
            EXPECT_EQ(Protected(B::eBlock(b)), c.mBlocks.count(B::eBlock(b)) == 1)
                << B::BlockNameFormat(B::eBlock(b));
    }
}

} // namespace

namespace {

// Channel 9 (the tenth) has its 128 words at 1152 of the input processor: the attenuator's
// coefficient at 1155, the PEQ's bands from 1176, the compressor's key filter from 1216 and the
// direct output's trim at 1248; nothing lands in another channel's words.
TEST_F(InputChannelTest, TheTenthChannelWritesItsBlocksAtItsOwnAddresses)
{
    mFDSP.mCommands.clear();
    Build(9);
    std::set<UWORD> written;
    for (auto const& c : mFDSP.mCommands)
        if (c.mProcessor == FDSP_INPUT_PROCESSOR)
            for (size_t k = 0; k < c.mWords.size(); ++k)
                written.insert(UWORD(c.mAddress + k));
    for (UWORD address : {1155, 1176, 1176 + 5 * 7 + 4, 1216, 1248})
        EXPECT_EQ(written.count(address), 1u) << address;
    for (UWORD address : written)
        if (address < cFPGAInputProc::GetChannelBaseAddress(63) + 128)
            EXPECT_TRUE(address >= 1152 && address < 1280) << address;
}

// An even channel's stereo image is the left side of its pair, an odd one's the right.
TEST_F(InputChannelTest, EvenChannelsAreTheLeftSideOfTheirStereoImage)
{
    for (UBYTE channel : {4, 5}) {
        SCOPED_TRACE(int(channel));
        mFDSP.mCommands.clear();
        Build(channel, true);
        auto* image = dynamic_cast<cStereoImageDriver*>(mChannel->GetBlock(cInputChannel::BLOCK_STEREO_IMAGE));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->IsLeft(), channel % 2 == 0);
        mChannel.reset();
    }
}

} // namespace

}  // namespace test_input_channel
