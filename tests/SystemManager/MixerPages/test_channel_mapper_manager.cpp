// The channel mapper manager of a connected offline ZRX-16 or ZRX-64 (run in this process as
// the program runs it), and of a ZRX-16 in another program over loopback: its tables follow
// the unit's "Channel Mapper", its patches reach the unit with the stereo rule, a source the
// unit refuses ends as what the unit holds, bad requests change nothing, and its combined
// change signal is coalesced.
#include "AppCoreFixture.h"
#include "BuilderWait.h"
#include "HelperProcess.h"
#include "LogCapture.h"

#include "Common/ChannelMapperDiscovery.h"
#include "SystemManager/MixerPages/ChannelMapperManager.h"
#include "SystemManager/SourceLabels.h"
#include "SystemManager/MixerPages/MixerPagesBackends.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerMixerConfigurationDiscovery.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"

#include <QSignalSpy>

#include "QtPrinters.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace test_channel_mapper_manager {

namespace
{
} // namespace


namespace
{

using ePatch = cChannelMapperBase::ePatchType;
constexpr int INPUTS = 16;
constexpr int MIC_PRES = 8;
constexpr int STEREO_LEFT = 4;   // inputs 4 and 5 (pair 2) are joined where a test needs a pair

sAudioSource Src(int type, int number) { return sAudioSource(static_cast<eAudioSourceType>(type), UWORD(number)); }

std::string Text(sAudioSource s)
{
    return std::to_string(int(s.mSourceType)) + "/" + std::to_string(int(s.mSourceNumber));
}

class cChannelMapperManagerTest : public cAppCoreFixture
{
protected:
    bool WithDiscovery() const override { return false; }

    void SetUp() override
    {
        cAppCoreFixture::SetUp();
        if (RunsTheLargeUnit()) {
            mInputs = 64;
            SM().runOfflineBrindlet();
        } else {
            SM().runOfflineDunmole();
        }
        ASSERT_TRUE(WaitFor([this] { return SM().connectedToUnit(); }, 60000));
        ASSERT_TRUE(WaitForBuilder());
        mManager = SM().ChannelMapperManager();
        ASSERT_NE(mManager, nullptr);
        ASSERT_EQ(SM().unitNumberOfMicPres(), RunsTheLargeUnit() ? 12 : MIC_PRES);
        ASSERT_NE(UnitMapper(), nullptr);
        // The sync link has delivered the unit's tables.
        ASSERT_TRUE(WaitFor([this] { return InputsAgree(); }, 10000));
        ASSERT_TRUE(WaitFor([this] { return !mManager->ChangesPending(); }, 10000));
        mChanges = std::make_unique<QSignalSpy>(mManager, &cChannelMapperManager::PatchSourceChanged);
        mCombined = std::make_unique<QSignalSpy>(mManager, &cChannelMapperManager::combinedChanged);
    }

    void TearDown() override
    {
        mChanges.reset();
        mCombined.reset();
        if (mPeer) {
            cSyscallMessagesPollLocker lock;
            mPeer.reset();
        }
        cAppCoreFixture::TearDown();
    }

    virtual bool RunsTheLargeUnit() const { return false; }

    static bool WaitForBuilder()
    {
        return nTestEvents::WaitForBuilder(60000);
    }

    static cChannelMapper* UnitMapper()
    {
        cSyscallMessagesPollLocker lock;
        if (!gRegistryRouter)
            return nullptr;
        UWORD const handle = gRegistryRouter->FindHandle(CHANNEL_MAPPER_OBJECT_NAME);
        return handle == INVALID_HANDLE ? nullptr : dynamic_cast<cChannelMapper*>(gRegistryRouter->GetObject(handle));
    }
    static sAudioSource UnitInput(int input)
    {
        cSyscallMessagesPollLocker lock;
        cChannelMapper* mapper = UnitMapper();
        return mapper ? mapper->GetInputChannelSource(UBYTE(input)) : sAudioSource();
    }
    sAudioSource Ours(int type, int index) { return mManager->GetSourceForPatch(ePatch(type), UWORD(index)); }
    bool InputsAgree()
    {
        for (int i = 0; i < mInputs; ++i)
            if (Ours(ePatch::INPUT_CHANNEL_PATCH, i) != UnitInput(i))
                return false;
        return true;
    }
    std::vector<sAudioSource> Snapshot()
    {
        std::vector<sAudioSource> all;
        for (int type = 0; type < cChannelMapperBase::NUMBER_OF_PATCH_TYPES; ++type)
            for (int n = 0; n < mManager->GetNumberOfEntries(type); ++n)
                all.push_back(Ours(type, n));
        return all;
    }

    // Joins inputs 4 and 5 on the unit, as the input page does.
    void JoinPair()
    {
        cSystemManagerMixerConfigurationDiscovery* configuration = SM().MixerConfigurationHub();
        ASSERT_NE(configuration, nullptr);
        QList<bool> pairs = configuration->GetInputsStereoConfig();
        ASSERT_GT(pairs.size(), STEREO_LEFT / 2);
        pairs[STEREO_LEFT / 2] = true;
        configuration->SetInputsStereoConfig(pairs);
        ASSERT_TRUE(WaitFor([configuration] { return configuration->IsInputStereoLeft(STEREO_LEFT); }, 10000));
        ASSERT_TRUE(WaitFor([this] { return InputsAgree(); }, 10000));
    }

    // Another client of the unit's "Channel Mapper", so that patches are made on the unit
    // without this manager.
    cChannelMapperDiscovery& Peer()
    {
        if (!mPeer) {
            {
                cSyscallMessagesPollLocker lock;
                mPeer = std::make_unique<cChannelMapperDiscovery>("Test Patch Client", CHANNEL_MAPPER_OBJECT_NAME,
                                                                  UBYTE(mInputs), UBYTE(mInputs));
            }
            EXPECT_TRUE(WaitForBuilder());
        }
        return *mPeer;
    }
    void PeerPatch(int type, std::vector<std::pair<int, sAudioSource>> const& entries)
    {
        cChannelMapperDiscovery& peer = Peer();
        UWORD const count = peer.GetNumberOfEntries(type);
        std::vector<sAudioSource> table(count);
        for (UWORD i = 0; i < count; ++i)
            table[i] = peer.GetSourceForPatch(ePatch(type), i);
        for (auto const& e : entries)
            table[size_t(e.first)] = e.second;
        peer.SendNewPatch(cChannelMapperBase::MethodForPatchType(type), table.data(), count);
    }

    // The change signals seen since the last call, for one patch point.
    QList<QList<int>> ChangesOf(int type, int index)
    {
        QList<QList<int>> found;
        for (QList<QVariant> const& call : *mChanges) {
            if (call.at(0).toInt() != type || call.at(1).toInt() != index)
                continue;
            QList<int> numbers;
            for (QVariant const& v : call)
                numbers << v.toInt();
            found << numbers;
        }
        return found;
    }

    int mInputs = INPUTS;
    cChannelMapperManager* mManager = nullptr;
    std::unique_ptr<cChannelMapperDiscovery> mPeer;
    std::unique_ptr<QSignalSpy> mChanges;
    std::unique_ptr<QSignalSpy> mCombined;
};

// ---- the tables mirror the unit

TEST_F(cChannelMapperManagerTest, APatchMadeOnTheUnitShowsInTheManagerAndReachesTheStrip)
{
    PeerPatch(ePatch::INPUT_CHANNEL_PATCH, {{2, Src(AUDIO_SOURCE_LOCAL_INPUT, 6)}});
    PeerPatch(ePatch::LOCAL_OUTPUT_PATCH, {{3, Src(AUDIO_SOURCE_MIXER_OUTPUT, 5)}});
    PeerPatch(ePatch::IO_PORT_OUTPUT_PATCH, {{7, Src(AUDIO_SOURCE_PLAYBACK, 2)}});
    ASSERT_TRUE(WaitFor([this] {
        return Ours(ePatch::INPUT_CHANNEL_PATCH, 2) == Src(AUDIO_SOURCE_LOCAL_INPUT, 6) &&
               Ours(ePatch::LOCAL_OUTPUT_PATCH, 3) == Src(AUDIO_SOURCE_MIXER_OUTPUT, 5) &&
               Ours(ePatch::IO_PORT_OUTPUT_PATCH, 7) == Src(AUDIO_SOURCE_PLAYBACK, 2);
    }));
    EXPECT_EQ(UnitInput(2), Src(AUDIO_SOURCE_LOCAL_INPUT, 6));
    // The system manager hands the input patch to its strip.
    cInputChannelBackend* strip = SM().inputChannelBackend(2);
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(WaitFor([strip] { return strip->sourceType() == AUDIO_SOURCE_LOCAL_INPUT && strip->sourceNumber() == 6; }));
    ASSERT_EQ(ChangesOf(ePatch::LOCAL_OUTPUT_PATCH, 3).size(), 1);
    EXPECT_EQ(ChangesOf(ePatch::LOCAL_OUTPUT_PATCH, 3).at(0).mid(2, 2), (QList<int>{AUDIO_SOURCE_MIXER_OUTPUT, 5}));
}

TEST_F(cChannelMapperManagerTest, APatchSetThroughTheManagerReachesTheUnitForBothHalvesOfAStereoPair)
{
    JoinPair();
    struct sCase {
        sAudioSource left;
        sAudioSource right;   // what the partner gets
    };
    sCase const cases[] = {
        {Src(AUDIO_SOURCE_LOCAL_INPUT, 2), Src(AUDIO_SOURCE_LOCAL_INPUT, 3)},
        {Src(AUDIO_SOURCE_SIGNAL_GENERATOR, 3), Src(AUDIO_SOURCE_SIGNAL_GENERATOR, 3)},
        {Src(AUDIO_SOURCE_PLAYBACK, 1), Src(AUDIO_SOURCE_PLAYBACK, 2)},
        {Src(AUDIO_SOURCE_IO_PORT_INPUT, 10), Src(AUDIO_SOURCE_IO_PORT_INPUT, 11)},
        {Src(AUDIO_SOURCE_NONE, 0), Src(AUDIO_SOURCE_NONE, 0)},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(Text(c.left));
        mChanges->clear();
        sAudioSource const priorLeft = Ours(ePatch::INPUT_CHANNEL_PATCH, STEREO_LEFT);
        sAudioSource const priorRight = Ours(ePatch::INPUT_CHANNEL_PATCH, STEREO_LEFT + 1);
        ASSERT_TRUE(mManager->SetSourceForPatch(ePatch::INPUT_CHANNEL_PATCH, STEREO_LEFT, c.left));
        // Shown at once, before the unit answers.
        EXPECT_EQ(Ours(ePatch::INPUT_CHANNEL_PATCH, STEREO_LEFT), c.left);
        EXPECT_EQ(Ours(ePatch::INPUT_CHANNEL_PATCH, STEREO_LEFT + 1), c.right);
        EXPECT_TRUE(WaitFor([&] { return UnitInput(STEREO_LEFT) == c.left && UnitInput(STEREO_LEFT + 1) == c.right; }));
        ASSERT_TRUE(WaitFor([&] { return !ChangesOf(0, STEREO_LEFT + 1).isEmpty(); }));
        EXPECT_EQ(ChangesOf(0, STEREO_LEFT).value(0), (QList<int>{0, STEREO_LEFT, c.left.mSourceType,
                                                                  c.left.mSourceNumber, priorLeft.mSourceType,
                                                                  priorLeft.mSourceNumber}));
        EXPECT_EQ(ChangesOf(0, STEREO_LEFT + 1).value(0), (QList<int>{0, STEREO_LEFT + 1, c.right.mSourceType,
                                                                      c.right.mSourceNumber, priorRight.mSourceType,
                                                                      priorRight.mSourceNumber}));
        EXPECT_TRUE(WaitFor([this] { return InputsAgree(); }));
    }
    // A mono input patches itself alone.
    sAudioSource const neighbour = Ours(ePatch::INPUT_CHANNEL_PATCH, 1);
    ASSERT_TRUE(mManager->SetSourceForPatch(ePatch::INPUT_CHANNEL_PATCH, 0, Src(AUDIO_SOURCE_LOCAL_INPUT, 5)));
    EXPECT_TRUE(WaitFor([] { return UnitInput(0) == Src(AUDIO_SOURCE_LOCAL_INPUT, 5); }));
    EXPECT_EQ(Ours(ePatch::INPUT_CHANNEL_PATCH, 1), neighbour);
    EXPECT_EQ(UnitInput(1), neighbour);
}

// The 64-channel unit's status carries the Mirobus outputs between the I/O port outputs and
// the echo-canceller channels: every table keeps its own entries once the status is taken.
class cChannelMapperManager64Test : public cChannelMapperManagerTest
{
protected:
    bool RunsTheLargeUnit() const override { return true; }
};

TEST_F(cChannelMapperManager64Test, TheStatusOfAUnitWithMirobusOutputsKeepsEveryTableInPlace)
{
    struct sCase {
        int type;
        int index;
        sAudioSource source;
    };
    sCase const cases[] = {
        {ePatch::MIROBUS_OUTPUT_PATCH, 5, Src(AUDIO_SOURCE_MIXER_OUTPUT, 40)},
        {ePatch::AEC_CHANNEL_PATCH, 7, Src(AUDIO_SOURCE_LOCAL_INPUT, 11)},
        {ePatch::IO_PORT_OUTPUT_PATCH, 3, Src(AUDIO_SOURCE_MIROBUS_INPUT, 100)},
        {ePatch::ZONE_INSERT_RETURN_PATCH, 63, Src(AUDIO_SOURCE_ZONE_INSERT_SEND, 63)},
        {ePatch::INPUT_CHANNEL_PATCH, 60, Src(AUDIO_SOURCE_MIROBUS_INPUT, 127)},
    };
    std::vector<sAudioSource> expected = Snapshot();
    auto position = [this](int type, int index) {
        size_t p = 0;
        for (int t = 0; t < type; ++t)
            p += mManager->GetNumberOfEntries(t);
        return p + size_t(index);
    };
    for (sCase const& c : cases) {
        ASSERT_TRUE(mManager->SetSourceForPatch(ePatch(c.type), UWORD(c.index), c.source));
        expected[position(c.type, c.index)] = c.source;
    }
    ASSERT_TRUE(WaitFor([] { return UnitInput(60) == Src(AUDIO_SOURCE_MIROBUS_INPUT, 127); }));
    ASSERT_TRUE(WaitFor([this] {
        cSyscallMessagesPollLocker lock;
        return !mManager->UnitStatusPending();
    }));
    std::vector<sAudioSource> const after = Snapshot();
    ASSERT_EQ(after.size(), expected.size());
    for (size_t p = 0; p < after.size(); ++p)
        EXPECT_EQ(after[p], expected[p]) << p << ": " << Text(after[p]) << " for " << Text(expected[p]);
    EXPECT_TRUE(InputsAgree());
}

// ---- mends

TEST_F(cChannelMapperManagerTest, TheLastChannelOfATypeOnAStereoLeftLeavesThePartnerAlone)
{
    JoinPair();
    sAudioSource const sources[] = {
        Src(AUDIO_SOURCE_LOCAL_INPUT, MIC_PRES - 1),
        Src(AUDIO_SOURCE_PLAYBACK, 3),
        Src(AUDIO_SOURCE_MONITOR_OUTPUT, 1),
        Src(AUDIO_SOURCE_ZONE_OUTPUT, INPUTS - 1),
        Src(AUDIO_SOURCE_ZONE_XOVER_OUTPUT, 0xFFFF),
    };
    // A partner source of its own, so that a change to it would show.
    ASSERT_TRUE(mManager->SetSourceForPatch(ePatch::INPUT_CHANNEL_PATCH, STEREO_LEFT, Src(AUDIO_SOURCE_LOCAL_INPUT, 0)));
    ASSERT_TRUE(WaitFor([] { return UnitInput(STEREO_LEFT + 1) == Src(AUDIO_SOURCE_LOCAL_INPUT, 1); }));
    for (sAudioSource const& source : sources) {
        SCOPED_TRACE(Text(source));
        cLogCapture log;
        ASSERT_TRUE(mManager->SetSourceForPatch(ePatch::INPUT_CHANNEL_PATCH, STEREO_LEFT, source));
        EXPECT_EQ(log.ErrorCount("Stereo partner of input 6 keeps its source"), 1) << log.Errors().join("|").toStdString();
        EXPECT_EQ(Ours(ePatch::INPUT_CHANNEL_PATCH, STEREO_LEFT), source);
        EXPECT_EQ(Ours(ePatch::INPUT_CHANNEL_PATCH, STEREO_LEFT + 1), Src(AUDIO_SOURCE_LOCAL_INPUT, 1));
        EXPECT_TRUE(WaitFor([&] { return UnitInput(STEREO_LEFT) == source; }));
        EXPECT_EQ(UnitInput(STEREO_LEFT + 1), Src(AUDIO_SOURCE_LOCAL_INPUT, 1));
        EXPECT_TRUE(WaitFor([this] { return InputsAgree(); }));
    }
}

TEST_F(cChannelMapperManagerTest, APatchTheUnitRefusesEndsAsWhatTheUnitHolds)
{
    // A ZRX-16 has no Mirobus inputs nor echo cancellers; the manager's bounds do not know that.
    struct sCase {
        int type;
        int index;
        sAudioSource asked;
        bool byPeer;   // asked by another client of the unit, which relays the request to us
    };
    sCase const cases[] = {
        {ePatch::INPUT_CHANNEL_PATCH, 2, Src(AUDIO_SOURCE_MIROBUS_INPUT, 3), false},
        {ePatch::LOCAL_OUTPUT_PATCH, 1, Src(AUDIO_SOURCE_AEC_OUTPUT, 0), false},
        {ePatch::INPUT_CHANNEL_PATCH, 3, Src(AUDIO_SOURCE_MIROBUS_INPUT, 5), true},
        {ePatch::IO_PORT_OUTPUT_PATCH, 9, Src(AUDIO_SOURCE_AEC_OUTPUT, 4), true},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + ":" + std::to_string(c.index));
        // First a source the unit takes, so that the refusal is a change from it.
        ASSERT_TRUE(mManager->SetSourceForPatch(ePatch(c.type), UWORD(c.index), Src(AUDIO_SOURCE_PLAYBACK, 1)));
        if (c.byPeer) {
            // The peer sends its whole table: let it hold what the unit holds first.
            cChannelMapperDiscovery& peer = Peer();
            ASSERT_TRUE(WaitFor([&] {
                return peer.GetSourceForPatch(ePatch(c.type), UWORD(c.index)) == Src(AUDIO_SOURCE_PLAYBACK, 1);
            }));
        }
        ASSERT_TRUE(WaitFor([&] { return Ours(c.type, c.index) == Src(AUDIO_SOURCE_PLAYBACK, 1); }));
        mChanges->clear();
        if (c.byPeer)
            PeerPatch(c.type, {{c.index, c.asked}});
        else
            ASSERT_TRUE(mManager->SetSourceForPatch(ePatch(c.type), UWORD(c.index), c.asked));
        EXPECT_TRUE(WaitFor([&] { return Ours(c.type, c.index) == sAudioSource(); }))
            << Text(Ours(c.type, c.index));
        if (c.type == ePatch::INPUT_CHANNEL_PATCH)
            EXPECT_EQ(UnitInput(c.index), sAudioSource());
        // The last word to the pages is the unit's.
        ASSERT_TRUE(WaitFor([&] {
            QList<QList<int>> const seen = ChangesOf(c.type, c.index);
            return !seen.isEmpty() && seen.last().mid(2, 2) == (QList<int>{AUDIO_SOURCE_NONE, 0});
        }));
    }
    EXPECT_TRUE(WaitFor([this] { return InputsAgree(); }));
    cInputChannelBackend* strip = SM().inputChannelBackend(2);
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(WaitFor([strip] { return strip->sourceType() == AUDIO_SOURCE_NONE; }));
}

TEST_F(cChannelMapperManagerTest, BadPatchPointsAndSourcesAreRefusedAndChangeNothing)
{
    struct sCase {
        int type;
        int index;
        sAudioSource source;
        char const* error;
    };
    sCase const cases[] = {
        {0, 0, Src(15, 0), "Unknown SourceType"},
        {0, 0, Src(200, 0), "Unknown SourceType"},
        {0, 0, Src(AUDIO_SOURCE_LOCAL_INPUT, MIC_PRES), "SourceNumber out-of-bounds (max 8, value 8, type 0)"},
        {0, 0, Src(AUDIO_SOURCE_NONE, 1), "SourceNumber out-of-bounds (max 1, value 1, type 1)"},
        {0, 0, Src(AUDIO_SOURCE_ZONE_OUTPUT, INPUTS), "SourceNumber out-of-bounds (max 16, value 16, type 9)"},
        {0, 0, Src(AUDIO_SOURCE_INPUT_INSERT_SEND_B, INPUTS), "SourceNumber out-of-bounds (max 16, value 16, type 13)"},
        {0, 0, Src(AUDIO_SOURCE_PLAYBACK, 4), "SourceNumber out-of-bounds (max 4, value 4, type 4)"},
        {0, 0, Src(AUDIO_SOURCE_SIGNAL_GENERATOR, 8), "SourceNumber out-of-bounds (max 8, value 8, type 5)"},
        {0, 0, Src(AUDIO_SOURCE_MONITOR_OUTPUT, 2), "SourceNumber out-of-bounds (max 2, value 2, type 11)"},
        {0, 0, Src(AUDIO_SOURCE_AEC_OUTPUT, 256), "SourceNumber out-of-bounds (max 256, value 256, type 6)"},
        {9, 0, Src(AUDIO_SOURCE_LOCAL_INPUT, 1), "Unknown Patch Type 9"},
        {-1, 0, Src(AUDIO_SOURCE_LOCAL_INPUT, 1), "Unknown Patch Type -1"},
        {0, INPUTS, Src(AUDIO_SOURCE_LOCAL_INPUT, 1), "out-of-bounds for patch type 0"},
        {4, 12, Src(AUDIO_SOURCE_LOCAL_INPUT, 1), "out-of-bounds for patch type 4"},
        {8, 256, Src(AUDIO_SOURCE_LOCAL_INPUT, 1), "out-of-bounds for patch type 8"},
    };
    std::vector<sAudioSource> const before = Snapshot();
    std::vector<sAudioSource> unitBefore;
    for (int i = 0; i < INPUTS; ++i)
        unitBefore.push_back(UnitInput(i));
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.error);
        cLogCapture log;
        EXPECT_FALSE(mManager->SetSourceForPatch(ePatch(c.type), UWORD(c.index), c.source));
        EXPECT_EQ(log.ErrorCount(c.error), 1) << log.Errors().join("|").toStdString();
    }
    EXPECT_TRUE(Snapshot() == before);
    // A good patch afterwards is the first change anyone hears of, and the unit had nothing before it.
    ASSERT_TRUE(mManager->SetSourceForPatch(ePatch::LOCAL_OUTPUT_PATCH, 0, Src(AUDIO_SOURCE_MIXER_OUTPUT, 1)));
    ASSERT_TRUE(WaitFor([this] { return !mChanges->isEmpty(); }));
    EXPECT_EQ(mChanges->at(0).at(0).toInt(), int(ePatch::LOCAL_OUTPUT_PATCH));
    for (int i = 0; i < INPUTS; ++i)
        EXPECT_EQ(UnitInput(i), unitBefore[size_t(i)]) << i;
}

// ---- the combined change signal

TEST_F(cChannelMapperManagerTest, FiftyChangesInOneBurstGiveFiftyChangeSignalsAndOneCombinedSignal)
{
    std::vector<std::pair<int, sAudioSource>> entries;
    for (int n = 0; n < 50; ++n)
        entries.push_back({n, Src(AUDIO_SOURCE_MIXER_OUTPUT, n % INPUTS)});
    // Entries that already hold the source would not change: start from another one.
    for (int n = 0; n < 50; ++n)
        if (Ours(ePatch::IO_PORT_OUTPUT_PATCH, n) == entries[size_t(n)].second)
            entries[size_t(n)].second = Src(AUDIO_SOURCE_PLAYBACK, n % 4);
    PeerPatch(ePatch::IO_PORT_OUTPUT_PATCH, entries);
    ASSERT_TRUE(WaitFor([this] { return !mCombined->isEmpty(); }));
    int burst = 0;
    for (QList<QVariant> const& call : *mChanges)
        burst += call.at(0).toInt() == ePatch::IO_PORT_OUTPUT_PATCH ? 1 : 0;
    EXPECT_EQ(burst, 50);
    EXPECT_EQ(mCombined->count(), 1);

    // The next change, after the combined signal, gives one more.
    ASSERT_TRUE(mManager->SetSourceForPatch(ePatch::LOCAL_OUTPUT_PATCH, 5, Src(AUDIO_SOURCE_MIXER_OUTPUT, 2)));
    ASSERT_TRUE(WaitFor([this] { return mCombined->count() == 2; }));
    EXPECT_EQ(mChanges->count(), 51);
}

// ---- zones told of their outputs

TEST_F(cChannelMapperManagerTest, ZonesAreToldWhenAPatchTakesOrLeavesTheirOutputs)
{
    ASSERT_NE(SM().zoneChannelBackend(3), nullptr);
    ASSERT_TRUE(mManager->SetSourceForPatch(ePatch::LOCAL_OUTPUT_PATCH, 6, Src(AUDIO_SOURCE_PLAYBACK, 0)));
    ASSERT_TRUE(WaitFor([this] { return !ChangesOf(ePatch::LOCAL_OUTPUT_PATCH, 6).isEmpty(); }));
    auto counts = [this] {
        QList<int> c;
        for (int z = 0; z < 4; ++z)
            c << SM().zoneChannelBackend(z)->OutputChanges();
        return c;
    };
    struct sCase {
        sAudioSource source;
        QList<int> more;   // notifications of zones 0-3
    };
    sCase const cases[] = {
        {Src(AUDIO_SOURCE_ZONE_OUTPUT, 2), {0, 0, 1, 0}},
        {Src(AUDIO_SOURCE_ZONE_XOVER_OUTPUT, 2 * 256 + 1), {0, 0, 1, 0}},   // the same zone: once
        {Src(AUDIO_SOURCE_ZONE_OUTPUT, 3), {0, 0, 1, 1}},
        {Src(AUDIO_SOURCE_LOCAL_INPUT, 1), {0, 0, 0, 1}},
        {Src(AUDIO_SOURCE_PLAYBACK, 0), {0, 0, 0, 0}},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(Text(c.source));
        QList<int> const before = counts();
        mChanges->clear();
        ASSERT_TRUE(mManager->SetSourceForPatch(ePatch::LOCAL_OUTPUT_PATCH, 6, c.source));
        ASSERT_TRUE(WaitFor([this] { return !ChangesOf(ePatch::LOCAL_OUTPUT_PATCH, 6).isEmpty(); }));
        QList<int> const after = counts();
        QList<int> more;
        for (int z = 0; z < 4; ++z)
            more << after[z] - before[z];
        EXPECT_EQ(more, c.more);
    }
}

// ---- a unit in another program, over loopback

class cChannelMapperManagerNetworkTest : public cAppCoreFixture
{
protected:
    bool WithDiscovery() const override { return false; }
    void TearDown() override
    {
        cAppCoreFixture::TearDown();
        mUnit.reset();
    }
    std::unique_ptr<cHelperProcess> mUnit;
};

TEST_F(cChannelMapperManagerNetworkTest, PatchesOfARemoteUnitEndAsTheUnitHoldsThem)
{
    mUnit = std::make_unique<cHelperProcess>("offline_unit", QStringList{"3"});
    ASSERT_FALSE(mUnit->WaitForLine("^READY", 60000).isEmpty());
    SM().connectToUnit("127.0.0.1", "Admin", "");
    ASSERT_TRUE(WaitFor([this] { return SM().connectedToUnit(); }, 60000));
    ASSERT_TRUE(WaitFor([] { return !gSystemBuilder || !gSystemBuilder->IsBusy(); }, 60000));
    cChannelMapperManager* manager = SM().ChannelMapperManager();
    ASSERT_NE(manager, nullptr);
    auto ours = [manager](int index) { return manager->GetSourceForPatch(ePatch::INPUT_CHANNEL_PATCH, UWORD(index)); };
    auto settled = [manager] {
        cSyscallMessagesPollLocker lock;
        return !manager->UnitStatusPending();
    };

    // One the unit takes, and one a ZRX-16 refuses (it has no Mirobus inputs). The tables the
    // links' sync brings may still be on their way, so only the end is checked: the unit's.
    ASSERT_TRUE(manager->SetSourceForPatch(ePatch::INPUT_CHANNEL_PATCH, 2, Src(AUDIO_SOURCE_LOCAL_INPUT, 5)));
    ASSERT_TRUE(manager->SetSourceForPatch(ePatch::INPUT_CHANNEL_PATCH, 3, Src(AUDIO_SOURCE_MIROBUS_INPUT, 3)));
    EXPECT_TRUE(WaitFor([&] { return ours(3) == sAudioSource() && settled(); }, 10000)) << Text(ours(3));
    EXPECT_EQ(ours(2), Src(AUDIO_SOURCE_LOCAL_INPUT, 5));
    cInputChannelBackend* strip = SM().inputChannelBackend(3);
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(WaitFor([strip] { return strip->sourceType() == AUDIO_SOURCE_NONE; }));
}

// ---- labels

TEST_F(cChannelMapperManagerTest, AssignmentTextsListThePatchPointsOfASourceAndCheckTheirArguments)
{
    // A source that no other case of this file patches, into six of the ZRX-16's eight local
    // outputs (the tables have twelve).
    sAudioSource const source = Src(AUDIO_SOURCE_INPUT_DIRECT_OUTPUT, 13);
    for (int output : {0, 2, 3, 5, 6, 7})
        ASSERT_TRUE(mManager->SetSourceForPatch(ePatch::LOCAL_OUTPUT_PATCH, UWORD(output), source));
    QStringList labels;
    for (int output : {0, 2, 3, 5, 6, 7})
        labels << cSourceLabels::LabelForPatch(ePatch::LOCAL_OUTPUT_PATCH, output);
    EXPECT_EQ(mManager->assignmentsForSource(source, 4, ", "), labels.mid(0, 4).join(", ") + ", + 2 more");
    EXPECT_EQ(mManager->assignmentsForSource(source, 6, " / "), labels.join(" / "));
    EXPECT_EQ(mManager->assignmentsForSource(source, 0, ", "), QString("+ 6 more"));
    EXPECT_EQ(mManager->assignmentsForSource(source, -3, ", "), QString("+ 6 more"));
    EXPECT_EQ(mManager->assignmentsForSource(Src(AUDIO_SOURCE_INPUT_DIRECT_OUTPUT, 14), 4, ", "), QString());

    ASSERT_TRUE(mManager->SetSourceForPatch(ePatch::INPUT_CHANNEL_PATCH, 7, Src(AUDIO_SOURCE_LOCAL_INPUT, 3)));
    EXPECT_FALSE(mManager->assignmentForPatch(ePatch::INPUT_CHANNEL_PATCH, 7).isEmpty());
    EXPECT_EQ(mManager->assignmentForPatch(ePatch::INPUT_CHANNEL_PATCH, 7),
              cSourceLabels().LabelForAudioSource(Src(AUDIO_SOURCE_LOCAL_INPUT, 3)));
    ASSERT_TRUE(mManager->SetSourceForPatch(ePatch::INPUT_CHANNEL_PATCH, 7, sAudioSource()));
    EXPECT_EQ(mManager->assignmentForPatch(ePatch::INPUT_CHANNEL_PATCH, 7), QString());

    struct sBad {
        int type;
        int index;
    };
    for (sBad const b : {sBad{9, 0}, sBad{-1, 0}, sBad{0, -1}, sBad{0, INPUTS}, sBad{4, 12}, sBad{8, 65536}}) {
        cLogCapture log;
        EXPECT_EQ(mManager->assignmentForPatch(ePatch(b.type), b.index), QString()) << b.type << ":" << b.index;
        EXPECT_EQ(log.ErrorCount("Assignment asked for patch point"), 1) << b.type << ":" << b.index;
    }
}

} // namespace

}  // namespace test_channel_mapper_manager
