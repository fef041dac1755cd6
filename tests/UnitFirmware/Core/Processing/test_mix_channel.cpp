// One zone's processing chain built as the audio core builds it, on a mix processor whose
// writes the test reads: which blocks each byte of the zone's recall filter protects, and what
// a zone reset announces.
#include "RecordingMixerEngine.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/SystemBuilder.h"
#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Processing/MixChannel.h"
#include "UnitFirmware/Core/ProcessingObject.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace test_mix_channel {

namespace {

// Builds one mix channel on a recording FDSP driver and checks it from outside, through its
// blocks' recall filters and through the messages a linked page object receives. SetUp makes the
// store, then the processor manager on the driver, then the channel that is handed both, and pumps
// until the objects are linked. One test feeds filters to the channel and asks Protected about
// each block. The other adds links to a page, resets the channel and pumps before it looks at what
// arrived.
class MixChannelTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("nv.bin"), 0x40000, false, true);
        mProcessors = std::make_unique<cFPGAMixProcManager>(&mFDSP);
        mChannel = std::make_unique<cMixChannel>("Zone 01", 0, *mStore, false, mProcessors.get(), nullptr, nullptr,
                                                 false, false, 0, 0);
        ASSERT_TRUE(PumpUntilLinked(1000));
    }
    void TearDown() override
    {
        // The order is the reverse of construction: the channel was given the store and the
        // manager, so it must go before either of them.
        mPage.reset();
        mChannel.reset();
        mProcessors.reset();
        mStore.reset();
        cSyscallFixture::TearDown();
    }
    bool Protected(cMixChannel::eBlock block) const
    {
        cProcessingBlock* driver = mChannel->GetBlock(block);
        // A block without a driver, or whose audio object is of another type, fails the test here
        // and then counts as unprotected, so the loop over the blocks can go on.
        auto* object = driver ? dynamic_cast<cProcessingObject*>(driver->GetAudioObject()) : nullptr;
        EXPECT_NE(object, nullptr) << cMixChannel::BlockNameFormat(block);
        return object && object->GetRecallFilter();
    }

    QTemporaryDir mDir;
    // Declared before mProcessors, which holds its address, so that it is also destroyed after it.
    cRecordingFDSPDriver mFDSP;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cFPGAMixProcManager> mProcessors;
    std::unique_ptr<cMixChannel> mChannel;
    std::unique_ptr<cRecordingNetObject> mPage;
};

TEST_F(MixChannelTest, EachRecallFilterByteProtectsItsBlocks)
{
    using B = cMixChannel;
    struct sCase {
        int mByte;
        std::set<B::eBlock> mBlocks;
    } const cases[] = {
        {1, {B::BLOCK_INSERT}},
        {2, {B::BLOCK_PARAMETRIC_EQ}},
        {3, {B::BLOCK_GEQ_PEQ, B::BLOCK_GRAPHIC_EQ}},
        {4, {B::BLOCK_COMPRESSOR, B::BLOCK_SIDE_CHAIN}},
        {5, {B::BLOCK_DELAY}},
        {6, {B::BLOCK_LIMITER}},
        {0, {}},
    };
    // One channel serves all cases, so each case also shows that the flag before it was taken
    // back: byte 2 must free the insert that byte 1 protected. Byte 0 comes last and must leave no
    // block protected.
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.mByte);
        sMixSceneSafeRecallFilter filter;
        std::fill(std::begin(filter.mFlags), std::end(filter.mFlags), false);
        filter.mFlags[c.mByte] = true;
        mChannel->RecallFilterChanged(filter);
        for (int b = 0; b < B::NUMBER_OF_BLOCKS; ++b)
            EXPECT_EQ(Protected(B::eBlock(b)), c.mBlocks.count(B::eBlock(b)) == 1) << B::BlockNameFormat(B::eBlock(b));
    }
    // A crossover way's one flag reaches every block but the insert.
    mChannel->XOverRecallFilterChanged(true);
    // The last case left each block unprotected, so a true found here comes from the crossover
    // call.
    for (int b = 0; b < B::NUMBER_OF_BLOCKS; ++b)
        EXPECT_EQ(Protected(B::eBlock(b)), b != B::BLOCK_INSERT) << B::BlockNameFormat(B::eBlock(b));
}

// A zone reset leaves an insert that is at its defaults (not bypassed, digital level) silent,
// while the delay and the limiter always announce their defaults.
TEST_F(MixChannelTest, AResetAnnouncesTheDelayAndLimiterButNotAnInsertAtItsDefaults)
{
    mPage = std::make_unique<cRecordingNetObject>("Zone Page", 3);
    // Each source parameter arrives under its own page method, which tells the senders apart: the
    // limiter's parameter 0 arrives as method 2.
    struct sLink {
        char const* mObject;
        UWORD mMethod;
        UWORD mPageMethod;
    } const links[] = {
        {"Insert, Zone 01", PARAMETER_BASE + 1, PARAMETER_BASE + 0},
        {"Mix Delay, Zone 01", PARAMETER_BASE + 0, PARAMETER_BASE + 1},
        {"Limiter, Zone 01", PARAMETER_BASE + 0, PARAMETER_BASE + 2},
    };
    for (sLink const& l : links)
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(l.mObject, l.mMethod, "Zone Page", l.mPageMethod),
                                             false);
    ASSERT_TRUE(PumpUntilLinked(1000));
    // Drops whatever linking itself delivered, so that only the reset is judged.
    mPage->ClearReceived();
    mChannel->Reset();
    Pump();
    EXPECT_TRUE(mPage->ReceivedWithMethod(PARAMETER_BASE + 0).isEmpty()) << "insert";
    EXPECT_FALSE(mPage->ReceivedWithMethod(PARAMETER_BASE + 1).isEmpty()) << "delay";
    EXPECT_FALSE(mPage->ReceivedWithMethod(PARAMETER_BASE + 2).isEmpty()) << "limiter";
}

} // namespace

}  // namespace test_mix_channel
