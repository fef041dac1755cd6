// The side-chain selectors of input and zone channels over the real channel mapper of a
// 32-input unit, the DSP flag words read back from the FDSP commands: sources routed (inputs,
// zones, stereo sources), and the ones the unit cannot take falling back to the channel
// itself with the linked objects told; a stereo channel keyed by the first channel of its
// pair; short messages and foreign records; the source found again by a second selector on
// the same store; and the intermediate relaying to both selectors of a stereo pair.
#include "DynamicsFixture.h"

#include "Common/MixerConfiguration.h"
#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Processing/SideChainSelect.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace test_side_chain_select {

using namespace nDynamics;

namespace {

constexpr UBYTE UNIT_INPUTS = 32;

// Where a router entry takes its signal from.
struct sRoute {
    int mPort;
    int mAddress;
    bool operator==(sRoute const& o) const { return mPort == o.mPort && mAddress == o.mAddress; }
};
std::ostream& operator<<(std::ostream& out, sRoute const& r) { return out << "{" << r.mPort << ", " << r.mAddress << "}"; }

// A selector's construction arguments.
struct sSelector {
    char const* mName;
    eAudioChannelType mType;
    UBYTE mChannel;
    bool mStereo;
    bool mCompressor;
    UWORD mStereoFlag;
    UWORD mSelfKeyedFlag;
};

sSelector const GATE_5 = {"Gate side chain, Input Channel 06", AUDIO_CHANNEL_INPUT, 5, false, false, 0, 1};

class SideChainSelectTest : public cDynamicsFixture
{
protected:
    void SetUp() override
    {
        cDynamicsFixture::SetUp();
        mConfiguration = std::make_unique<cMixerConfiguration>(UNIT_INPUTS, UNIT_INPUTS);
        mConfiguration->SetNumberOfZones(8);
        mConfiguration->SetInputStereoPair(3, true);   // inputs 6 and 7
        mConfiguration->SetZoneStereoPair(1, true);    // zones 2 and 3
        mInputProcessor = std::make_unique<cFPGAInputProc>(&mFDSP);
        mMixProcessor = std::make_unique<cFPGAMixProcBrindlet>(&mFDSP);
        BuildMapper();
    }
    void TearDown() override
    {
        mDriver.reset();
        mMapper.reset();
        mMixProcessor.reset();
        mInputProcessor.reset();
        cDynamicsFixture::TearDown();
    }
    void BuildMapper()
    {
        mMapper = std::make_unique<cChannelMapper>(*mStore, *mConfiguration, nullptr, UNIT_INPUTS, UNIT_INPUTS, false,
                                                   EXPANSION_MODULE_NONE, false);
    }
    std::unique_ptr<cSideChainSelectDriver> Make(sSelector const& s, bool forceDefaults = false)
    {
        cFPGAAudioProc* processor = s.mType == AUDIO_CHANNEL_INPUT ? static_cast<cFPGAAudioProc*>(mInputProcessor.get())
                                                                   : mMixProcessor.get();
        return std::make_unique<cSideChainSelectDriver>(s.mName, mMapper.get(), s.mType, s.mChannel, s.mStereo,
                                                        s.mCompressor, *mStore, processor, s.mStereoFlag,
                                                        s.mSelfKeyedFlag, forceDefaults);
    }
    void Build(sSelector const& s)
    {
        mSelector = s;
        mDriver.reset();
        mDriver = Make(s);
        LinkPage(s.mName, 1);
    }
    // A restart: the store reopened, the mapper and the selector built again in their order.
    void Restart()
    {
        mDriver.reset();
        mMapper.reset();
        OpenStore(false);
        BuildMapper();
        Build(mSelector);
    }
    cSideChainSelect& Select() { return *mDriver->GetSideChainSelect(); }

    // The router entries of a side-chain destination (left, right).
    std::pair<UWORD, UWORD> Entries(sSelector const& s) const
    {
        if (s.mType == AUDIO_CHANNEL_ZONE_MIX)
            return {UWORD(cChannelMapper::MIX_PROCESSOR_MAP_INDEX + 256 + s.mChannel),
                    UWORD(cChannelMapper::MIX_PROCESSOR_MAP_INDEX + 320 + s.mChannel)};
        UWORD const base = cChannelMapper::INPUT_PROCESSOR_MAP_INDEX;
        return s.mCompressor ? std::make_pair(UWORD(base + 640 + s.mChannel), UWORD(base + 768 + s.mChannel))
                             : std::make_pair(UWORD(base + 256 + s.mChannel), UWORD(base + 384 + s.mChannel));
    }
    sRoute RouteOf(UWORD entry) const
    {
        RouterStructures::sChannelMap const& e = mMapper->GetChannelMap()[entry];
        return {e.mSourcePort, e.mSourceAddress};
    }
    std::pair<sRoute, sRoute> Routes(sSelector const& s) const
    {
        auto const e = Entries(s);
        return {RouteOf(e.first), RouteOf(e.second)};
    }
    // The channel's flag word as last written (flag n is bit n).
    ULONG Flags(sSelector const& s) const
    {
        eFPGAProcessors const p = s.mType == AUDIO_CHANNEL_INPUT ? FDSP_INPUT_PROCESSOR : FDSP_MIX_PROCESSOR;
        return mFDSP.Latest(p, UWORD(s.mChannel - 0x1F80));
    }
    bool SelfKeyed(sSelector const& s) const { return (Flags(s) >> s.mSelfKeyedFlag) & 1u; }
    bool StereoFlag(sSelector const& s) const { return (Flags(s) >> s.mStereoFlag) & 1u; }

    std::unique_ptr<cMixerConfiguration> mConfiguration;
    std::unique_ptr<cFPGAInputProc> mInputProcessor;
    std::unique_ptr<cFPGAMixProcBrindlet> mMixProcessor;
    std::unique_ptr<cChannelMapper> mMapper;
    std::unique_ptr<cSideChainSelectDriver> mDriver;
    sSelector mSelector = GATE_5;
};

QByteArray Source(int type, int channel) { return Bytes({type, channel}); }
std::string Hex(int type, int channel) { return Source(type, channel).toHex().toStdString(); }

} // namespace

// A new selector keys the gate from its own channel; each row sends a source to the gate
// selector of input 5: where the router takes the side chain from afterwards (unchanged for
// self), the self-keyed flag, and what the page hears. A source the unit has no channel
// for, or that the mapper refuses, falls back to self, announced after the echo of the
// message, so the page ends on the source in use.
TEST_F(SideChainSelectTest, SourcesAreRoutedThroughTheChannelMapper)
{
    Build(GATE_5);
    EXPECT_EQ(Status(Select()), "01" "00" "05");
    EXPECT_TRUE(SelfKeyed(GATE_5));
    EXPECT_FALSE(StereoFlag(GATE_5));

    sRoute const unchanged = {-1, -1};
    struct sCase {
        char const* what;
        int type, channel;
        sRoute left, right;   // unchanged: as before the message
        bool selfKeyed;
        std::vector<tAnnounced> announced;
    } const cases[] = {
        {"another input", 0, 12, {1, 12}, {1, 12}, false, {{0, Hex(0, 12)}}},
        {"a zone, before its limiter", 1, 4, {2, 772}, {2, 772}, false, {{0, Hex(1, 4)}}},
        {"itself: nothing routed", 0, 5, unchanged, unchanged, true, {{0, Hex(0, 5)}}},
        {"the second input of a stereo pair: both sides of the pair", 0, 7, {1, 6}, {1, 7}, false, {{0, Hex(0, 7)}}},
        {"a zone of a stereo pair", 1, 2, {2, 770}, {2, 771}, false, {{0, Hex(1, 2)}}},
        {"the last input of the unit", 0, 31, {1, 31}, {1, 31}, false, {{0, Hex(0, 31)}}},
        {"input 40 on a 32-input unit falls back", 0, 40, unchanged, unchanged, true,
         {{0, Hex(0, 40)}, {0, Hex(0, 5)}}},
        {"a zone the configuration lacks: the mapper refuses", 1, 20, unchanged, unchanged, true,
         {{0, Hex(1, 20)}, {0, Hex(0, 5)}}},
        {"a type without side chains", 2, 1, unchanged, unchanged, true, {{0, Hex(2, 1)}, {0, Hex(0, 5)}}},
        {"channel 255", 0, 255, unchanged, unchanged, true, {{0, Hex(0, 255)}, {0, Hex(0, 5)}}},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        auto const before = Routes(GATE_5);
        Send(Select(), PARAMETER_BASE, Source(c.type, c.channel));
        auto const after = Routes(GATE_5);
        EXPECT_EQ(after.first, c.left == unchanged ? before.first : c.left);
        EXPECT_EQ(after.second, c.right == unchanged ? before.second : c.right);
        EXPECT_EQ(SelfKeyed(GATE_5), c.selfKeyed);
        EXPECT_EQ(Announced(), c.announced);
        int const type = c.selfKeyed ? 0 : c.type;
        int const channel = c.selfKeyed ? 5 : c.channel;
        EXPECT_EQ(Status(Select()), "01" + Hex(type, channel));
    }
}

// The compressor selector of a zone routes into the mix processor's side-chain inputs and
// writes the mix processor's flags; a gate selector on a zone has no side chain to route
// (the mapper refuses) and stays self-keyed.
TEST_F(SideChainSelectTest, ZoneSelectors)
{
    sSelector const compressor = {"Compressor side chain, Zone 04", AUDIO_CHANNEL_ZONE_MIX, 3, false, true,
                                  mMixProcessor->GetCompSCStereoFlag(3), mMixProcessor->GetCompSCSelfKeyedFlag(3)};
    Build(compressor);
    EXPECT_EQ(Status(Select()), "01" "01" "03");
    EXPECT_TRUE(SelfKeyed(compressor));
    Send(Select(), PARAMETER_BASE, Source(0, 9));
    EXPECT_EQ(Routes(compressor), std::make_pair(sRoute{1, 9}, sRoute{1, 9}));
    EXPECT_FALSE(SelfKeyed(compressor));
    EXPECT_EQ(Flags(compressor), 0u);

    sSelector const gate = {"Gate side chain, Zone 05", AUDIO_CHANNEL_ZONE_MIX, 4, false, false, 0, 1};
    Build(gate);
    mLog.Clear();
    Send(Select(), PARAMETER_BASE, Source(0, 9));
    EXPECT_TRUE(mLog.HasError("Attempting to set gate sidechain in Mix Channel"));
    EXPECT_EQ(Status(Select()), "01" "01" "04");
    EXPECT_TRUE(SelfKeyed(gate));
}

// The second channel of a stereo pair keys from the first one, which counts as self (and so
// does the channel itself); the stereo flag follows the pairing, and a change of pairing
// brings the defaults back.
TEST_F(SideChainSelectTest, StereoChannelsKeyFromTheFirstChannelOfThePair)
{
    sSelector const right = {"Compressor side chain, Input Channel 08", AUDIO_CHANNEL_INPUT, 7, true, true, 2, 3};
    Build(right);
    EXPECT_EQ(Status(Select()), "01" "00" "06");
    EXPECT_EQ(Flags(right), 0b1100u) << "self-keyed and stereo";

    Send(Select(), PARAMETER_BASE, Source(0, 7));
    EXPECT_TRUE(SelfKeyed(right));
    Send(Select(), PARAMETER_BASE, Source(0, 1));
    EXPECT_EQ(Routes(right), std::make_pair(sRoute{1, 1}, sRoute{1, 1}));
    EXPECT_EQ(Flags(right), 0b0100u);

    mPage->ClearReceived();
    mDriver->SetStereo(false);
    Pump();
    EXPECT_EQ(Announced(), (std::vector<tAnnounced>{{0, Hex(0, 7)}}));
    EXPECT_EQ(Flags(right), 0b1000u) << "self-keyed, not stereo";
    mPage->ClearReceived();
    mDriver->SetStereo(false);
    Pump();
    EXPECT_TRUE(Announced().empty()) << "no change, no defaults";

    mDriver->SetStereo(true);
    Send(Select(), PARAMETER_BASE, Source(0, 7));
    EXPECT_EQ(Status(Select()), "01" "00" "07");
    EXPECT_TRUE(SelfKeyed(right));
}

// Short messages and records are refused and change nothing; a record of another version is
// logged; a record naming the current source sends nothing; a new one is applied and
// announced; 14 is held back by the recall filter; 12 loads the defaults.
TEST_F(SideChainSelectTest, MessagesAndRecords)
{
    Build(GATE_5);
    Send(Select(), PARAMETER_BASE, Source(0, 12));
    Mark();
    struct sCase {
        char const* what;
        UWORD method;
        QByteArray data;
        char const* error;
    } const cases[] = {
        {"a source of one byte", PARAMETER_BASE, Bytes({1}), "source of 1 bytes"},
        {"version 2", M_ALL_SET_CURRENT_STORE, Bytes({2, 0, 3}), "Side chain select version mismatch: 2"},
        {"a record of 2 bytes", M_ALL_SET_CURRENT_STORE, Bytes({1, 0}), "status of 2 bytes"},
        {"an empty record", M_ALL_SET_CURRENT_STORE, {}, "empty status"},
        {"the current source", M_ALL_SET_CURRENT_STORE, Bytes({1, 0, 12}), nullptr},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        Send(Select(), c.method, c.data);
        EXPECT_TRUE(Announced().empty());
        EXPECT_TRUE(Written(FDSP_INPUT_PROCESSOR).empty());
        if (c.error)
            EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join("|").toStdString();
        else
            EXPECT_TRUE(mLog.Errors().isEmpty());
        EXPECT_EQ(Status(Select()), "01" "00" "0c");
    }

    Send(Select(), M_ALL_SET_CURRENT_STORE, Bytes({1, 1, 6}));
    EXPECT_EQ(Announced(), (std::vector<tAnnounced>{{0, Hex(1, 6)}}));
    EXPECT_EQ(Routes(GATE_5), std::make_pair(sRoute{2, 774}, sRoute{2, 774}));

    mDriver->SetRecallFilter(true);
    Send(Select(), M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Bytes({1, 0, 9}));
    EXPECT_EQ(Status(Select()), "01" "01" "06");
    mDriver->SetRecallFilter(false);
    Send(Select(), M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Bytes({1, 0, 9}));
    EXPECT_EQ(Status(Select()), "01" "00" "09");

    Send(Select(), M_ALL_COPY_DEFAULT_TO_CURRENT_STORE);
    EXPECT_EQ(Announced(), (std::vector<tAnnounced>{{0, Hex(0, 5)}}));
    EXPECT_TRUE(SelfKeyed(GATE_5));
}

// A second selector on the same store keys from the stored source and routes it again at
// start; a stored source this unit has no channel for starts from self.
TEST_F(SideChainSelectTest, RestartKeepsTheSource)
{
    Build(GATE_5);
    Send(Select(), PARAMETER_BASE, Source(0, 12));
    qint64 const channelCell = Select().Cells().OffsetOf(Select().Cells().Cell(1));
    ASSERT_GE(channelCell, 0);

    Restart();
    EXPECT_EQ(Status(Select()), "01" "00" "0c");
    EXPECT_EQ(Routes(GATE_5), std::make_pair(sRoute{1, 12}, sRoute{1, 12}));
    EXPECT_FALSE(SelfKeyed(GATE_5));

    mDriver.reset();
    mMapper.reset();
    OpenStore(false);
    mStore->StartAddress()[channelCell] = 40;
    BuildMapper();
    Build(GATE_5);
    EXPECT_EQ(Status(Select()), "01" "00" "05");
    EXPECT_TRUE(SelfKeyed(GATE_5));
}

// The intermediate of a stereo input pair: the second selector takes over the first one's
// source when linked; a source from the application reaches both selectors and is not sent
// back; one the first selector refuses comes back to the application as the fallback.
TEST_F(SideChainSelectTest, TheIntermediateRelaysToBothSelectorsOfAPair)
{
    sSelector const left = {"Gate side chain, Input Channel 07", AUDIO_CHANNEL_INPUT, 6, true, false, 0, 1};
    sSelector const right = {"Gate side chain, Input Channel 08", AUDIO_CHANNEL_INPUT, 7, true, false, 0, 1};
    Build(left);
    std::unique_ptr<cSideChainSelectDriver> second = Make(right);
    Send(Select(), PARAMETER_BASE, Source(0, 12));

    cSideChainSelectIntermediate intermediate("SC Select Gate, Input Channel 07 - Intermediate");
    intermediate.CreateAssignments(left.mName, right.mName);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(intermediate.GetSourceChannel(), 12);
    EXPECT_EQ(second->GetSideChainSelect()->GetSourceChannel(), 12);
    EXPECT_EQ(Routes(right), std::make_pair(sRoute{1, 12}, sRoute{1, 12}));

    cRecordingNetObject application("Side Chain Application", 1);
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("SC Select Gate, Input Channel 07 - Intermediate",
                                                                  PARAMETER_BASE, "Side Chain Application",
                                                                  PARAMETER_BASE, true),
                                         false);
    ASSERT_TRUE(PumpUntilLinked());
    ASSERT_EQ(application.ReceivedWithMethod(PARAMETER_BASE).size(), 1);
    EXPECT_EQ(application.ReceivedWithMethod(PARAMETER_BASE)[0].data, Source(0, 12)) << "answered from the copy";
    application.ClearReceived();

    application.Send(LOCAL_CONNECTION_ID, intermediate.GetHandle(), PARAMETER_BASE, Source(1, 5));
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(Routes(left), std::make_pair(sRoute{2, 773}, sRoute{2, 773}));
    EXPECT_EQ(Routes(right), std::make_pair(sRoute{2, 773}, sRoute{2, 773}));
    EXPECT_TRUE(application.Received().isEmpty()) << "not sent back";

    application.Send(LOCAL_CONNECTION_ID, intermediate.GetHandle(), PARAMETER_BASE, Source(0, 50));
    ASSERT_TRUE(PumpUntilLinked());
    auto const told = application.ReceivedWithMethod(PARAMETER_BASE);
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last().data, Source(0, 6)) << "the first channel's fallback";
    EXPECT_EQ(Select().GetSourceChannel(), 6);
    EXPECT_EQ(second->GetSideChainSelect()->GetSourceChannel(), 6);
    EXPECT_TRUE(SelfKeyed(left));
    EXPECT_TRUE(SelfKeyed(right));
}

}  // namespace test_side_chain_select
