// The gate, side-chain selectors and limiter as the audio core of a 16-channel unit builds
// them in its input and zone chains, with their intermediates: a change through a stereo
// pair's gate intermediate reaches both gates and their words in the input processor; a
// source through a selector's intermediate is routed by the unit's channel mapper; a zone's
// limiter ignores scene recalls until the audio core hands out the recall filters, and
// then follows its byte; a restart over the same store keeps gate and source (routed
// again); and joining an input pair brings the selectors' stereo defaults.
#include "AudioCoreTestUnit.h"
#include "RecordingNetObject.h"

#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Inputs/InputChannel.h"
#include "UnitFirmware/Core/Processing/Gate.h"
#include "UnitFirmware/Core/Processing/Limiter.h"
#include "UnitFirmware/Core/Processing/MixChannel.h"
#include "UnitFirmware/Core/Processing/ProcessingBlocks.h"
#include "UnitFirmware/Core/Processing/SideChainSelect.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace test_dynamics_in_audio_core {

namespace {

// Each int is narrowed to one byte, so 0xFA arrives as that bit pattern even where char is signed.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// High byte first, the order in which the parameters and records carry their words: 30428 (0x76DC)
// becomes 76 DC.
QByteArray Word(UWORD w) { return Bytes({w >> 8, w & 0xFF}); }

// A test calls Start, sends messages as a remote application would, then reads the outcome from
// the blocks themselves, the channel map or the queued DSP commands. The accessors look blocks up
// in the current core on each call, so they also work after a second Start.
class DynamicsInAudioCore : public cAudioCoreFixture
{
protected:
    // With fresh false the unit is built over the store the previous one left, which is how a
    // restart is played. The function returns void because ASSERT_TRUE can only leave a void
    // function.
    void Start(bool fresh = true)
    {
        sTestLayout layout;
        layout.mChannels = 16;
        layout.mZones = 4;
        // Pair 0 makes inputs 0 and 1 stereo from the start, while inputs 2 and 3 stay mono until
        // a test joins them.
        layout.mInputPairs = {0};
        mApplication.reset();
        Build(layout, cAudioCore::NO_EXPANSION_MODULE, fresh);
        ASSERT_TRUE(PumpUntilLinked(2000));
        mApplication.reset(new cRecordingNetObject("Dynamics Application", 8));
        // The commands of the start are thrown away so that a later Drain shows what the test
        // itself caused.
        Drain();
    }
    void TearDown() override
    {
        // The application object goes before the fixture takes down the unit it was talking to,
        // the same order as in Start.
        mApplication.reset();
        cAudioCoreFixture::TearDown();
    }
    // Pumps after sending, so the effects can be checked as soon as this returns. Start must have
    // run, as it creates the sender.
    void Send(cNetObject const& to, UWORD method, QByteArray const& data)
    {
        mApplication->Send(LOCAL_CONNECTION_ID, to.GetHandle(), method, data);
        ASSERT_TRUE(PumpUntilLinked(200));
    }
    std::vector<sQueuedCommand> Drain()
    {
        // The static_cast relies on the fixture having given the core a queueing driver; no check
        // is made here.
        return static_cast<cQueueingFDSPDriver*>(mCore->GetFDSPDriver())->Drain(FDSP_INPUT_PROCESSOR);
    }
    cGate* Gate(int input) const
    {
        // The dynamic_cast gives null for a missing block or one of another kind, and the accessor
        // passes that null on for the test to check.
        auto* driver = dynamic_cast<cGateDriver*>(mCore->GetInputChannel(input)->GetBlock(cInputChannel::BLOCK_GATE));
        return driver ? driver->GetGate() : nullptr;
    }
    cSideChainSelect* Selector(int input, cInputChannel::eBlock block) const
    {
        auto* driver = dynamic_cast<cSideChainSelectDriver*>(mCore->GetInputChannel(input)->GetBlock(block));
        return driver ? driver->GetSideChainSelect() : nullptr;
    }
    cLimiter* Limiter(int zone) const
    {
        auto* driver = dynamic_cast<cLimiterDriver*>(mCore->GetMixChannel(zone)->GetBlock(cMixChannel::BLOCK_LIMITER));
        return driver ? driver->GetLimiter() : nullptr;
    }
    cNetObject* Intermediate(char const* format, int channel) const
    {
        // The format is passed with its %02d unfilled, since it identifies the row; the zero-based
        // channel picks the object within it.
        return mCore->GetIntermediate(IntermediateRowOf(format), channel);
    }
    // Where the router takes an entry's signal from.
    std::pair<int, int> Route(UWORD entry) const
    {
        RouterStructures::sChannelMap const& e = mCore->GetChannelMapper()->GetChannelMap()[entry];
        return {e.mSourcePort, e.mSourceAddress};
    }
    // A true flag holds a recall back, so clearing all of them yields a filter that lets recalls
    // through.
    static cUnitSceneSafesOrRecallFilter OpenFilter()
    {
        cUnitSceneSafesOrRecallFilter filter;
        for (auto& input : filter.mInputs)
            std::fill(std::begin(input.mFlags), std::end(input.mFlags), false);
        for (auto& mix : filter.mMixes)
            std::fill(std::begin(mix.mFlags), std::end(mix.mFlags), false);
        return filter;
    }

    std::unique_ptr<cRecordingNetObject> mApplication;
};

} // namespace

TEST_F(DynamicsInAudioCore, AStereoPairsGateIntermediateReachesBothGatesAndTheirWords)
{
    Start();
    ASSERT_NE(Gate(0), nullptr);
    ASSERT_NE(Gate(1), nullptr);
    cNetObject* intermediate = Intermediate("Gate Input Channel %02d - Intermediate", 0);
    ASSERT_NE(intermediate, nullptr);

    Drain();
    // -1792 is -7 dB in steps of 1/256 dB and travels offset by 0x8000, as 0x7900.
    Send(*intermediate, PARAMETER_BASE + cGate::THRESHOLD, Word(GainToUWORD(-1792)));
    EXPECT_EQ(Gate(0)->GetThreshold(), -1792);
    EXPECT_EQ(Gate(1)->GetThreshold(), -1792);
    std::vector<std::pair<UWORD, ULONG>> written;
    // Address and first word are kept in the order written, so the comparison also fixes the
    // sequence: input 1's words before input 2's.
    for (sQueuedCommand const& c : Drain())
        written.push_back({c.mAddress, c.mWords.empty() ? 0 : c.mWords[0]});
    // Input 1's block at 0, input 2's at 128: both threshold words of each.
    EXPECT_EQ(written, (std::vector<std::pair<UWORD, ULONG>>{{14, 3791744}, {16, 2684352}, {128 + 14, 3791744},
                                                             {128 + 16, 2684352}}));
}

TEST_F(DynamicsInAudioCore, SelectorsRouteThroughTheUnitsChannelMapperAndKeepTheirSourceOverARestart)
{
    Start();
    cNetObject* intermediate = Intermediate("SC Select Gate, Input Channel %02d - Intermediate", 2);
    ASSERT_NE(intermediate, nullptr);
    Send(*intermediate, PARAMETER_BASE, Bytes({0, 9}));
    // The selector owns two map entries 128 apart, each offset by the input number 2. A single
    // source feeds both, so both must show the same port and address.
    UWORD const left = UWORD(cChannelMapper::INPUT_PROCESSOR_MAP_INDEX + 256 + 2);
    UWORD const right = UWORD(cChannelMapper::INPUT_PROCESSOR_MAP_INDEX + 384 + 2);
    EXPECT_EQ(Route(left), std::make_pair(1, 9));
    EXPECT_EQ(Route(right), std::make_pair(1, 9));
    EXPECT_FALSE(Selector(2, cInputChannel::BLOCK_GATE_SIDE_CHAIN)->IsSelfKeyed());

    // Input 20 is beyond a 16-input unit: the selector keys from its own channel again.
    Send(*intermediate, PARAMETER_BASE, Bytes({0, 20}));
    EXPECT_TRUE(Selector(2, cInputChannel::BLOCK_GATE_SIDE_CHAIN)->IsSelfKeyed());
    // Source 9 is set once more because the refused source left the selector self-keyed, and the
    // restart needs a source worth finding again.
    Send(*intermediate, PARAMETER_BASE, Bytes({0, 9}));
    Send(*Intermediate("Gate Input Channel %02d - Intermediate", 2), PARAMETER_BASE + cGate::HOLD, Word(30428));

    Start(false);
    EXPECT_EQ(Selector(2, cInputChannel::BLOCK_GATE_SIDE_CHAIN)->GetSourceChannel(), 9);
    EXPECT_EQ(Route(left), std::make_pair(1, 9)) << "routed again at start";
    EXPECT_EQ(Gate(2)->GetHoldTime(), 30428);
    // Word 30428 is about 0.12796 s, which at 96 kHz gives 12284 whole samples.
    EXPECT_EQ(Gate(2)->GetHoldSamples(), 12284u);
}

TEST_F(DynamicsInAudioCore, AZonesLimiterFollowsTheRecallFilterOnceHandedOver)
{
    Start();
    cLimiter* limiter = Limiter(0);
    ASSERT_NE(limiter, nullptr);
    // Byte 0 is the version, 0xFA00 the threshold (-1536) and the last byte the bypass, here off.
    // The limiter starts bypassed, so an applied record shows at once.
    QByteArray const active = Bytes({1, 0xFA, 0x00, 0x25, 0x49, 0x6D, 0x5C, 0});
    Send(*limiter, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, active);
    EXPECT_TRUE(limiter->IsBypassed()) << "no filter handed over yet";

    cUnitSceneSafesOrRecallFilter filter = OpenFilter();
    // Lock and unlock are separate calls, so nothing that can leave the test early may stand
    // between them.
    SyscallMessagesPollLock();
    mCore->SetRecallFilters(filter);
    SyscallMessagesPollUnLock();
    Send(*limiter, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, active);
    EXPECT_FALSE(limiter->IsBypassed());
    EXPECT_EQ(limiter->GetThreshold(), -1536);

    filter.mMixes[0].mFlags[sMixSceneSafeRecallFilter::LIMITER] = true;
    SyscallMessagesPollLock();
    mCore->SetRecallFilters(filter);
    SyscallMessagesPollUnLock();
    // This record would switch the bypass on and the threshold to 0; the limiter staying active
    // shows that it was held back.
    Send(*limiter, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Bytes({1, 0, 0, 0x25, 0x49, 0x6D, 0x5C, 1}));
    EXPECT_FALSE(limiter->IsBypassed());
    // The flag was set for zone 0 alone, so zone 1 must still be open to recalls.
    EXPECT_FALSE(Limiter(1)->GetRecallFilter());
}

TEST_F(DynamicsInAudioCore, JoiningAnInputPairBringsTheSelectorsStereoDefaults)
{
    Start();
    // Source 1 and, below, the ducker type are moved off their defaults first, so that the join
    // has something visible to undo.
    Send(*Selector(3, cInputChannel::BLOCK_COMPRESSOR_SIDE_CHAIN), PARAMETER_BASE, Bytes({1, 1}));
    Send(*Gate(3), PARAMETER_BASE + cGate::TYPE, Bytes({1}));
    EXPECT_FALSE(Selector(3, cInputChannel::BLOCK_COMPRESSOR_SIDE_CHAIN)->IsSelfKeyed());

    SyscallMessagesPollLock();
    // The configuration changes before the core is told, because InputStereoChanged carries just
    // the pair number and not the new state. Pair 1 is inputs 2 and 3.
    mConfiguration->SetInputStereoPair(1, true);
    mCore->InputStereoChanged(1);
    SyscallMessagesPollUnLock();
    ASSERT_TRUE(PumpUntilLinked(2000));
    for (auto block : {cInputChannel::BLOCK_GATE_SIDE_CHAIN, cInputChannel::BLOCK_COMPRESSOR_SIDE_CHAIN}) {
        SCOPED_TRACE(block);
        EXPECT_TRUE(Selector(3, block)->IsStereo());
        EXPECT_EQ(Selector(3, block)->GetSourceChannel(), 2) << "the first input of the pair";
        // For a stereo selector, keying from the pair's first input counts as self-keyed, although
        // input 3 is then fed from input 2.
        EXPECT_TRUE(Selector(3, block)->IsSelfKeyed());
    }
    EXPECT_EQ(Gate(3)->GetType(), GATE_TYPE_GATE) << "the channel's reset";
}

}  // namespace test_dynamics_in_audio_core
