// The zone send matrix "Mix Mixer" through the registry and the system builder, with the
// coefficients read back from the FPGA mixing engine's words: crossover routing, stereo send
// rules, refused and out-of-range messages, sync answers, status records under the recall
// filter, fades on the action tick, stereo changes, what MIDI is told and settings kept in
// the store.
#include "SendMatrixFixture.h"

#include "MIDIPortRecorder.h"
#include "UnitFirmware/Core/MIDI/UnitMIDIManager.h"
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"

#include "Common/FileLocations.h"
#include "TWNet/Core/ValueConversions.h"

#include <map>
#include <set>
#include <vector>

namespace test_mix_mixer {

namespace {

// The coefficient part of a crosspoint word as the send matrix must leave it.
ULONG ExpectedCoefficient(GAIN gain)
{
    if (gain == GAIN_OFF || gain < -26603)
        return 0;
    return ULONG(COEFF_LOOKUP.GetCoeffS4d27(gain)) >> 4;
}

constexpr GAIN MINUS_10_DB = -2560;

class MixMixerTest : public cSendMatrixFixture
{
protected:
    static constexpr UBYTE M = CHANNELS;

    MixMixerTest() : cSendMatrixFixture("Sends Sender", "Sends Watcher", cMixMixer::NUMBER_OF_PARAMETERS) {}

    cMixMixer* Sends() const { return mSends->GetMixMixer(); }

    // The coefficient the engine holds for crosspoint (s, d), and the send-source index.
    ULONG Coefficient(UBYTE s, UBYTE d) const { return SendCoefficient(s, d); }
    ULONG SourceIndex(UBYTE s, UBYTE d) const { return mRecorder->Word(mFPGA->GetMixMixAddress(s, d)) & 0xF; }

    void Send(UWORD method, QByteArray const& data = QByteArray()) override { Deliver(*Sends(), method, data); }
    void SendParameter(cMixMixer::eParameter kind, UBYTE s, UBYTE d, QByteArray const& data)
    {
        Send(UWORD(PARAMETER_BASE + cMixMixer::ParameterOf(kind, s, d)), data);
    }
    void SetSend(UBYTE s, UBYTE d, GAIN gain, bool on = true, bool mute = false)
    {
        SendParameter(cMixMixer::SEND_GAIN, s, d, WordBytes(GainToUWORD(gain)));
        SendParameter(cMixMixer::SEND_ON, s, d, QByteArray(1, char(on)));
        SendParameter(cMixMixer::SEND_MUTE, s, d, QByteArray(1, char(mute)));
    }
    // The watcher subscribes to a parameter of the send matrix.
    void Watch(cMixMixer::eParameter kind, UBYTE s, UBYTE d, bool sync = false)
    {
        WatchParameter("Mix Mixer", cMixMixer::ParameterOf(kind, s, d), sync);
    }
    QVector<sRecordedMessage> Seen(cMixMixer::eParameter kind, UBYTE s, UBYTE d) const
    {
        return SeenParameter(cMixMixer::ParameterOf(kind, s, d));
    }

    // Every result of the matrix, for before-and-after comparisons.
    std::vector<GAIN> Results() const
    {
        std::vector<GAIN> r;
        for (UBYTE s = 0; s < M; ++s)
            for (UBYTE d = 0; d < M; ++d)
                r.push_back(Sends()->GetResultGain(s, d));
        return r;
    }
};

// A status record for m mixes, every send off and closed unless given.
using sEntry = sCrosspointEntry;
QByteArray StatusRecord(int mixes, tCrosspointEntries const& entries, int version = 2)
{
    return CrosspointStatusRecord(mixes, mixes, entries, version);
}

TEST_F(MixMixerTest, CrossoverZonesFeedTheirWayMixesAtZeroDbAndNothingElseOpensIntoThem)
{
    struct sLayout {
        char const* what;
        std::vector<std::pair<int, int>> ways;   // zone, ways
        std::map<int, std::pair<int, int>> feeds;   // zone: first way mix, ways
    };
    std::vector<sLayout> const layouts = {
        {"zone 3 with 3 ways, zone 6 with 2", {{2, 3}, {5, 2}}, {{2, {8, 3}}, {5, {11, 2}}}},
        {"then zone 1 with 1 way and zone 3 with 2", {{0, 1}, {2, 2}, {5, 2}}, {{0, {8, 1}}, {2, {9, 2}}, {5, {11, 2}}}},
    };
    bool built = false;
    for (sLayout const& layout : layouts) {
        SCOPED_TRACE(layout.what);
        for (int z = 0; z < M; ++z)
            mConfiguration.SetXOverWays(z, 0);
        for (auto const& w : layout.ways)
            mConfiguration.SetXOverWays(w.first, UBYTE(w.second));
        if (!built) {
            Build(true);
            built = true;
        } else {
            SyscallMessagesPollLock();
            mSends->MixerConfigurationChanged();
            SyscallMessagesPollUnLock();
        }
        for (UBYTE s = 0; s < M; ++s)
            for (UBYTE d = 8; d < M; ++d) {
                auto const it = layout.feeds.find(s);
                bool const feeds = it != layout.feeds.end() && d >= it->second.first &&
                                   d < it->second.first + it->second.second;
                EXPECT_EQ(Sends()->GetResultGain(s, d), feeds ? 0 : GAIN_OFF) << int(s) << " -> " << int(d);
                EXPECT_EQ(Coefficient(s, d), feeds ? 0x08000000u >> 4 : 0u) << int(s) << " -> " << int(d);
                if (feeds)
                    EXPECT_EQ(SourceIndex(s, d), 3u);
            }
        for (auto const& f : layout.feeds) {
            EXPECT_EQ(Sends()->GetXOverBase(UBYTE(f.first)), f.second.first);
            EXPECT_EQ(Sends()->GetXOverWays(UBYTE(f.first)), f.second.second);
        }
    }
    // The way mix that changed hands was closed with a write, not left open.
    EXPECT_EQ(mRecorder->Word(mFPGA->GetMixMixAddress(2, 8)), ULONG(MIX_MIX_SEND_SOURCE_INDEX));
}

TEST_F(MixMixerTest, StereoPairsFeedMonoZonesSixDecibelsDownAndStereoZonesSideToSide)
{
    mConfiguration.SetZoneStereoPair(0, true);   // mixes 0 and 1
    mConfiguration.SetZoneStereoPair(3, true);   // mixes 6 and 7
    Build(true);
    SetSend(0, 4, MINUS_10_DB);   // stereo into mono
    SetSend(0, 6, MINUS_10_DB);   // stereo into stereo
    SetSend(3, 6, MINUS_10_DB);   // mono into stereo
    SetSend(3, 4, MINUS_10_DB);   // mono into mono
    SetSend(5, 2, MINUS_10_DB, true, true);   // muted
    SetSend(5, 3, MINUS_10_DB, false);        // not on

    GAIN const sixDown = GAIN(MINUS_10_DB - 1536);
    struct sCase {
        UBYTE s, d;
        GAIN result;
    };
    std::vector<sCase> const cases = {
        {0, 4, sixDown}, {1, 4, sixDown},                   // each side of the pair into the mono zone
        {0, 6, MINUS_10_DB}, {1, 7, MINUS_10_DB},           // left to left, right to right
        {0, 7, GAIN_OFF}, {1, 6, GAIN_OFF},
        {3, 6, MINUS_10_DB}, {3, 7, MINUS_10_DB},           // a mono zone into both sides
        {3, 4, MINUS_10_DB},
        {5, 2, GAIN_OFF}, {5, 3, GAIN_OFF},
        {4, 3, GAIN_OFF},                                   // never set
    };
    for (sCase const& c : cases) {
        EXPECT_EQ(Sends()->GetResultGain(c.s, c.d), c.result) << int(c.s) << " -> " << int(c.d);
        EXPECT_EQ(Coefficient(c.s, c.d), ExpectedCoefficient(c.result)) << int(c.s) << " -> " << int(c.d);
    }
    // The pair's second zone took the first one's send settings.
    EXPECT_TRUE(Sends()->GetSendOn(1, 7));
    EXPECT_EQ(Sends()->GetSendGain(1, 7).mCurrentGain, MINUS_10_DB);
    EXPECT_EQ(Sends()->GetSendGain(1, 7).mTargetGain, MINUS_10_DB);
}

TEST_F(MixMixerTest, RefusedAndOutOfRangeMessagesAreEchoedAndChangeNothing)
{
    mConfiguration.SetZoneStereoPair(0, true);
    Build(true);
    SetSend(0, 4, MINUS_10_DB);
    Watch(cMixMixer::SEND_GAIN, 1, 4);
    Watch(cMixMixer::SEND_GAIN, 2, 15);
    Watch(cMixMixer::SEND_ON, 3, 5);
    std::vector<GAIN> const before = Results();
    mRecorder->ClearWrites();
    mLog.Clear();

    // The second zone of a stereo pair, a message too short for its value, and sends beyond
    // the unit's mixes (method 8192 + 64 * 20 + 3 and the like).
    SendParameter(cMixMixer::SEND_GAIN, 1, 4, WordBytes(GainToUWORD(0)));
    SendParameter(cMixMixer::SEND_ON, 3, 5, QByteArray());
    SendParameter(cMixMixer::SEND_GAIN, 2, 15, WordBytes(0x8000));
    for (UBYTE far : {UBYTE(16), UBYTE(40), UBYTE(63)}) {
        SendParameter(cMixMixer::SEND_GAIN, far, 3, WordBytes(0x8000));
        SendParameter(cMixMixer::SEND_ON, 3, far, QByteArray(1, 1));
        SendParameter(cMixMixer::SEND_MUTE, far, far, QByteArray(1, 1));
        SendParameter(cMixMixer::SEND_FADE_LENGTH, far, 0, WordBytes(50));
    }
    EXPECT_EQ(Results(), before);
    EXPECT_TRUE(mRecorder->mWrites.empty());
    EXPECT_EQ(Seen(cMixMixer::SEND_GAIN, 1, 4).size(), 1);
    EXPECT_EQ(Seen(cMixMixer::SEND_ON, 3, 5).size(), 1);
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
    // Mix 15 is a mix of this unit (an unused one): the send is kept, nothing opens.
    EXPECT_EQ(Sends()->GetSendGain(2, 15).mCurrentGain, 0);
    EXPECT_EQ(Seen(cMixMixer::SEND_GAIN, 2, 15).size(), 1);

    // A result is a read-out: the base class refuses it.
    SendParameter(cMixMixer::RESULT_GAIN, 3, 4, WordBytes(0x8000));
    EXPECT_TRUE(mLog.HasError("Unknown Method: 4292"));
    EXPECT_EQ(Results(), before);
}

TEST_F(MixMixerTest, SyncAnswersCarryEachParameterInItsOwnForm)
{
    Build(true);
    SetSend(3, 4, MINUS_10_DB, true, true);
    SendParameter(cMixMixer::SEND_FADE_LENGTH, 3, 4, WordBytes(25));
    struct sCase {
        cMixMixer::eParameter kind;
        QByteArray value;
    };
    std::vector<sCase> const cases = {
        {cMixMixer::RESULT_GAIN, WordBytes(0)},   // muted
        {cMixMixer::SEND_GAIN, WordBytes(GainToUWORD(MINUS_10_DB))},
        {cMixMixer::SEND_FADE_LENGTH, WordBytes(25)},
        {cMixMixer::SEND_MUTE, QByteArray(1, 1)},
        {cMixMixer::SEND_ON, QByteArray(1, 1)},
    };
    for (sCase const& c : cases) {
        Watch(c.kind, 3, 4, true);
        auto const seen = Seen(c.kind, 3, 4);
        ASSERT_EQ(seen.size(), 1) << c.kind;
        EXPECT_EQ(seen[0].data, c.value) << c.kind;
    }
}

TEST_F(MixMixerTest, StatusRecordRoundTripsAndLaysEverySendOutInOrder)
{
    mConfiguration.SetZoneStereoPair(2, true);   // mixes 4 and 5
    Build(true);
    SetSend(1, 4, MINUS_10_DB);                  // lands on (1, 4) and (1, 5)
    SetSend(5, 2, -512, true, true);             // from the pair's second mix: refused
    SendParameter(cMixMixer::SEND_FADE_LENGTH, 3, 7, WordBytes(77));
    QByteArray const record = Status();
    ASSERT_EQ(record.size(), 2 + 6 * M * M);
    EXPECT_EQ(UBYTE(record[0]), 2);
    EXPECT_EQ(UBYTE(record[1]), M);
    auto entry = [&](int s, int d) { return 2 + 6 * (s * M + d); };
    for (int d : {4, 5}) {
        EXPECT_EQ(SWORD(WordAt(record, entry(1, d))), MINUS_10_DB) << d;
        EXPECT_EQ(UBYTE(record[entry(1, d) + 4]), 0) << d;
        EXPECT_EQ(UBYTE(record[entry(1, d) + 5]), 1) << d;
    }
    EXPECT_EQ(SWORD(WordAt(record, entry(5, 2))), GAIN_OFF);
    EXPECT_EQ(UBYTE(record[entry(5, 2) + 4]), 0);
    EXPECT_EQ(WordAt(record, entry(3, 7) + 2), 77);

    // Everything changed, then the record taken back (10): every send as it was, at once.
    SetSend(1, 4, 0, false, true);
    SendParameter(cMixMixer::SEND_FADE_LENGTH, 3, 7, WordBytes(5));
    SetSend(4, 2, -256);
    Send(M_ALL_SET_CURRENT_STORE, record);
    EXPECT_EQ(Status(), record);
    EXPECT_EQ(Sends()->GetResultGain(1, 4), MINUS_10_DB);
    EXPECT_EQ(Sends()->GetResultGain(1, 5), MINUS_10_DB);
    EXPECT_EQ(Sends()->GetResultGain(4, 2), GAIN_OFF);
    EXPECT_EQ(Sends()->GetResultGain(5, 2), GAIN_OFF);
    EXPECT_EQ(Coefficient(1, 5), ExpectedCoefficient(MINUS_10_DB));
    EXPECT_FALSE(Sends()->IsFading());
}

TEST_F(MixMixerTest, ShortUnknownAndUnfilteredRecordsChangeNothing)
{
    Build(true);
    SetSend(1, 4, MINUS_10_DB);
    QByteArray const before = Status();
    std::map<std::pair<int, int>, sEntry> const changed = {{{1, 4}, {0, 0, 0, 1}}, {{2, 3}, {-256, 10, 0, 1}}};

    struct sCase {
        char const* what;
        QByteArray record;
        char const* error;
    };
    QByteArray const whole = StatusRecord(M, changed);
    std::vector<sCase> const cases = {
        {"unknown version", [&] { QByteArray r = whole; r[0] = 3; return r; }(), "Mismatch version numbers"},
        {"one byte short", whole.left(whole.size() - 1), "Mismatch version numbers"},
        {"header only", whole.left(2), "Mismatch version numbers"},
        {"empty", QByteArray(), "Mismatch version numbers"},
        {"more mixes than the message holds", [&] { QByteArray r = whole; r[1] = char(64); return r; }(),
         "Mismatch version numbers"},
    };
    for (sCase const& c : cases) {
        for (UWORD method : {UWORD(M_ALL_SET_CURRENT_STORE), UWORD(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED)}) {
            SCOPED_TRACE(std::string(c.what) + (method == M_ALL_SET_CURRENT_STORE ? " (10)" : " (14)"));
            mLog.Clear();
            Send(method, c.record);
            EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join("\n").toStdString();
            EXPECT_EQ(Status(), before);
        }
    }

    // Without the unit's filter block nothing is taken, not even with 10.
    SyscallMessagesPollLock();
    Sends()->SetRecallFilters(nullptr);
    SyscallMessagesPollUnLock();
    mLog.Clear();
    Send(M_ALL_SET_CURRENT_STORE, whole);
    EXPECT_TRUE(mLog.HasError("No filters set!"));
    EXPECT_EQ(Status(), before);
}

TEST_F(MixMixerTest, VersionOneAndLargerRecordsAreReadByTheirOwnMixCount)
{
    Build(true);
    // Version 1 holds 64 mixes from byte 1; a 64-mix version 2 record the same after its count.
    std::map<std::pair<int, int>, sEntry> const entries = {
        {{2, 5}, {MINUS_10_DB, 0, 0, 1}}, {{5, 2}, {-512, 0, 0, 1}}, {{2, 40}, {0, 0, 0, 1}}, {{40, 2}, {0, 0, 0, 1}}};
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        Send(M_ALL_SET_CURRENT_STORE, StatusRecord(64, {}, version));
        EXPECT_EQ(Sends()->GetResultGain(2, 5), GAIN_OFF);
        Send(M_ALL_SET_CURRENT_STORE, StatusRecord(64, entries, version));
        EXPECT_EQ(Sends()->GetResultGain(2, 5), MINUS_10_DB);
        EXPECT_EQ(Sends()->GetResultGain(5, 2), -512);
        EXPECT_EQ(Sends()->GetResultGain(2, 6), GAIN_OFF);
    }
    // A smaller record fills only its own mixes.
    Send(M_ALL_SET_CURRENT_STORE, StatusRecord(4, {{{2, 3}, {-256, 0, 0, 1}}}));
    EXPECT_EQ(Sends()->GetResultGain(2, 3), -256);
    EXPECT_EQ(Sends()->GetResultGain(2, 5), MINUS_10_DB);
}

TEST_F(MixMixerTest, SceneRecallLeavesProtectedAndUnconfiguredSendsAlone)
{
    mConfiguration.SetNumberOfZones(6);
    Build(true);
    SetSend(1, 4, MINUS_10_DB);
    SetSend(2, 3, MINUS_10_DB);
    SetSend(3, 2, MINUS_10_DB);
    SetSend(1, 7, MINUS_10_DB);   // into a mix the configuration does not use as a zone
    std::map<std::pair<int, int>, sEntry> const scene = {
        {{1, 4}, {0, 0, 0, 1}},     // gain protected by mix 1's byte 14 + 4
        {{2, 3}, {MINUS_10_DB, 0, 1, 1}},   // mute protected by mix 2's byte 142 + 3
        {{3, 2}, {MINUS_10_DB, 0, 0, 0}},   // on protected by mix 3's byte 78 + 2
        {{0, 5}, {-256, 0, 0, 1}},  // open
        {{1, 7}, {0, 0, 0, 1}},     // not a configured zone
        {{7, 1}, {0, 0, 0, 1}},
    };
    mFilter.mMixes[1].mFlags[sMixSceneSafeRecallFilter::SEND_TO_ZONE + 4] = true;
    mFilter.mMixes[2].mFlags[sMixSceneSafeRecallFilter::MUTE_IN_ZONE + 3] = true;
    mFilter.mMixes[3].mFlags[sMixSceneSafeRecallFilter::ON_IN_ZONE + 2] = true;
    // Bytes of other sends protect nothing here.
    mFilter.mMixes[4].mFlags[sMixSceneSafeRecallFilter::SEND_TO_ZONE + 1] = true;
    Watch(cMixMixer::SEND_GAIN, 0, 5);

    Send(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, StatusRecord(M, scene));
    EXPECT_EQ(Sends()->GetResultGain(1, 4), MINUS_10_DB);
    EXPECT_FALSE(Sends()->GetSendMute(2, 3));
    EXPECT_TRUE(Sends()->GetSendOn(3, 2));
    EXPECT_EQ(Sends()->GetResultGain(0, 5), -256);
    EXPECT_EQ(Seen(cMixMixer::SEND_GAIN, 0, 5).size(), 1);
    EXPECT_EQ(Sends()->GetSendGain(1, 7).mTargetGain, MINUS_10_DB);
    EXPECT_FALSE(Sends()->GetSendOn(7, 1));

    // 10 takes what the filter protects, never what the configuration leaves out.
    Send(M_ALL_SET_CURRENT_STORE, StatusRecord(M, scene));
    EXPECT_EQ(Sends()->GetResultGain(1, 4), 0);
    EXPECT_TRUE(Sends()->GetSendMute(2, 3));
    EXPECT_EQ(Sends()->GetResultGain(2, 3), GAIN_OFF);
    EXPECT_FALSE(Sends()->GetSendOn(3, 2));
    EXPECT_EQ(Sends()->GetSendGain(1, 7).mTargetGain, MINUS_10_DB);
    EXPECT_FALSE(Sends()->GetSendOn(7, 1));
}

TEST_F(MixMixerTest, ARecallFadesOnTheTickAndAnnouncesEveryStep)
{
    mConfiguration.SetZoneStereoPair(2, true);   // mixes 4 and 5
    Build(true);
    SetSend(1, 4, GAIN_OFF);
    SendParameter(cMixMixer::SEND_ON, 1, 4, QByteArray(1, 1));
    Watch(cMixMixer::SEND_GAIN, 1, 4);
    Watch(cMixMixer::RESULT_GAIN, 1, 5);
    std::map<std::pair<int, int>, sEntry> const scene = {{{1, 4}, {0, 50, 0, 1}}};

    Send(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, StatusRecord(M, scene));
    EXPECT_TRUE(Sends()->IsFading());
    EXPECT_TRUE(Seen(cMixMixer::SEND_GAIN, 1, 4).isEmpty()) << "a fade is announced by the tick";
    EXPECT_EQ(Sends()->GetResultGain(1, 4), -18432) << "a fade from off starts at -72 dB";

    int ticks = 0;
    while (Sends()->IsFading() && ticks < 200) {
        Tick();
        ++ticks;
    }
    auto const steps = Seen(cMixMixer::SEND_GAIN, 1, 4);
    ASSERT_EQ(steps.size(), 13);
    EXPECT_EQ(WordAt(steps[0].data), GainToUWORD(-18432 + 1472));
    EXPECT_EQ(WordAt(steps.last().data), 0x8000);
    EXPECT_EQ(ticks, 14 * 4) << "13 passes that move, one that finds nothing moving";
    EXPECT_EQ(Sends()->GetResultGain(1, 4), 0);
    EXPECT_EQ(Coefficient(1, 4), 0x08000000u >> 4);
    // The pair's second zone followed the same fade.
    EXPECT_EQ(Sends()->GetResultGain(1, 5), 0);
    EXPECT_FALSE(Seen(cMixMixer::RESULT_GAIN, 1, 5).isEmpty());

    // 10 jumps, whatever the fade length, and says so at once.
    Send(M_ALL_SET_CURRENT_STORE, StatusRecord(M, {{{1, 4}, {MINUS_10_DB, 50, 0, 1}}}));
    EXPECT_FALSE(Sends()->IsFading());
    EXPECT_EQ(Sends()->GetResultGain(1, 4), MINUS_10_DB);
    EXPECT_EQ(WordAt(Seen(cMixMixer::SEND_GAIN, 1, 4).last().data), GainToUWORD(MINUS_10_DB));
}

TEST_F(MixMixerTest, AZonePairBecomingStereoGivesTheSecondZoneTheFirstOnesSends)
{
    Build(true);
    SetSend(2, 4, MINUS_10_DB);
    SetSend(4, 2, -512, true, true);
    SetSend(2, 3, -256);   // from the left mix of the pair-to-be into its right one
    SetSend(3, 6, 0);
    mConfiguration.SetZoneStereoPair(1, true);   // mixes 2 and 3
    SyscallMessagesPollLock();
    mSends->ZoneStereoChanged(1);
    SyscallMessagesPollUnLock();
    EXPECT_EQ(Sends()->GetSendGain(3, 4).mCurrentGain, MINUS_10_DB);
    EXPECT_TRUE(Sends()->GetSendMute(4, 3));
    EXPECT_EQ(Sends()->GetSendGain(4, 3).mCurrentGain, -512);
    // The right zone's own send (3 to 6) gave way to the left zone's (2 to 6, never set).
    EXPECT_FALSE(Sends()->GetSendOn(3, 6));
    EXPECT_EQ(Sends()->GetResultGain(3, 6), GAIN_OFF);
    // A stereo pair into a mono zone: both sides 6 dB down.
    EXPECT_EQ(Sends()->GetResultGain(2, 4), MINUS_10_DB - 1536);
    EXPECT_EQ(Sends()->GetResultGain(3, 4), MINUS_10_DB - 1536);
    // Left into right is no longer a path.
    EXPECT_EQ(Sends()->GetResultGain(2, 3), GAIN_OFF);
}

TEST_F(MixMixerTest, SendsSurviveARebuildOverTheSameStoreAndAreWrittenAtOnce)
{
    Build(true);
    SetSend(1, 4, MINUS_10_DB);
    SendParameter(cMixMixer::SEND_FADE_LENGTH, 1, 4, WordBytes(40));
    quint64 const first = Sends()->GetStoredCells().FirstOffset();
    Build();
    EXPECT_TRUE(Sends()->GetStoredCells().WereValid());
    EXPECT_EQ(Sends()->GetStoredCells().FirstOffset(), first);
    EXPECT_EQ(Sends()->GetSendGain(1, 4).mCurrentGain, MINUS_10_DB);
    EXPECT_EQ(Sends()->GetSendGain(1, 4).mFadeLength, 40);
    EXPECT_TRUE(Sends()->GetSendOn(1, 4));
    EXPECT_EQ(Coefficient(1, 4), ExpectedCoefficient(MINUS_10_DB));
    // Only what is open was written at construction.
    EXPECT_EQ(mRecorder->Writes(mFPGA->GetMixMixAddress(1, 4)), 2);   // zeroed with the matrix, then set
    EXPECT_EQ(mRecorder->Writes(mFPGA->GetMixMixAddress(1, 5)), 1);
}

TEST_F(MixMixerTest, AFreshStoreStartsWithEverySendOff)
{
    Build(true);
    EXPECT_FALSE(Sends()->GetStoredCells().WereValid());
    // 47793 and 53681 around M source groups of 8M + M + M bytes.
    ASSERT_EQ(Sends()->GetStoredCells().NumberOfCells(), size_t(3 * M));
    for (size_t c = 0; c < 3 * M; ++c)
        EXPECT_EQ(Sends()->GetStoredCells().CellSize(c), c % 3 == 0 ? size_t(8 * M) : size_t(M)) << c;
    for (UBYTE s = 0; s < M; ++s)
        for (UBYTE d = 0; d < M; ++d) {
            sGainXFade const g = Sends()->GetSendGain(s, d);
            ASSERT_EQ(g.mCurrentGain, GAIN_OFF);
            ASSERT_EQ(g.mTargetGain, GAIN_OFF);
            ASSERT_EQ(g.mFadeLength, 0);
            ASSERT_FALSE(Sends()->GetSendMute(s, d));
            ASSERT_FALSE(Sends()->GetSendOn(s, d));
        }
    EXPECT_EQ(Results(), std::vector<GAIN>(size_t(M) * M, GAIN_OFF));
}

TEST_F(MixMixerTest, MIDIIsToldOfSendChangesAndSetsSendsAsTheMessagesDo)
{
    mConfiguration.SetZoneStereoPair(0, true);   // mixes 0 and 1
    mConfiguration.SetZoneStereoPair(2, true);   // mixes 4 and 5
    Build(true);
    SetSend(3, 6, MINUS_10_DB);
    SyscallMessagesPollLock();
    auto midi = std::make_unique<cUnitMIDIManager>("MIDI Manager", nullptr, Sends(), nullptr, nullptr, mConfiguration,
                                                   nullptr, M);
    cMIDIPortRecorder port;
    midi->SetPort(&port);
    SyscallMessagesPollUnLock();
    // A send's system exclusive report: zone channel 1, source, zone channel, destination, value.
    auto sysex = [](int command, int source, int destination, int value) {
        return QString("F0 00 6B 3C 50 12 01 00 01 %1 %2 01 %3 %4 F7")
            .arg(command, 2, 16, QChar('0'))
            .arg(source, 2, 16, QChar('0'))
            .arg(destination, 2, 16, QChar('0'))
            .arg(value, 2, 16, QChar('0'))
            .toUpper();
    };
    auto level = [](GAIN g) { return int(cUnitMIDIManager::CCValueToMIDIByte(GainToUWORD(g))); };
    // Taking the manager, the matrix has it note every result, sending nothing.
    EXPECT_EQ(int(midi->GetMixSendLevel(3, 6)), level(MINUS_10_DB));
    EXPECT_EQ(int(midi->GetMixSendLevel(2, 4)), 0);
    EXPECT_TRUE(port.Sent().isEmpty());

    // Messages: a gain and a mute are passed on as they came, an on switch and a refused send are not.
    SendParameter(cMixMixer::SEND_GAIN, 2, 4, WordBytes(GainToUWORD(-512)));
    SendParameter(cMixMixer::SEND_MUTE, 2, 4, QByteArray(1, 1));
    SendParameter(cMixMixer::SEND_ON, 2, 4, QByteArray(1, 1));
    SendParameter(cMixMixer::SEND_GAIN, 1, 4, WordBytes(0x8000));
    EXPECT_EQ(port.Sent(), (QStringList{sysex(2, 2, 4, level(-512)), sysex(3, 2, 4, 127)}));

    // From MIDI: the second mix of a pair stands for its first; the change is announced on the
    // first send's parameter and not told back to MIDI.
    Watch(cMixMixer::SEND_GAIN, 0, 4);
    Watch(cMixMixer::SEND_MUTE, 0, 4);
    port.Clear();
    SyscallMessagesPollLock();
    Sends()->MIDISetZoneSendGain(1, 5, GainToUWORD(-768));
    Sends()->MIDISetZoneSendMute(1, 5, true);
    Sends()->MIDISetZoneSendGain(40, 2, 0x8000);
    SyscallMessagesPollUnLock();
    Pump();
    for (UBYTE s : {UBYTE(0), UBYTE(1)})
        for (UBYTE d : {UBYTE(4), UBYTE(5)}) {
            EXPECT_EQ(Sends()->GetSendGain(s, d).mCurrentGain, -768) << int(s) << " -> " << int(d);
            EXPECT_TRUE(Sends()->GetSendMute(s, d)) << int(s) << " -> " << int(d);
        }
    ASSERT_EQ(Seen(cMixMixer::SEND_GAIN, 0, 4).size(), 1);
    EXPECT_EQ(WordAt(Seen(cMixMixer::SEND_GAIN, 0, 4)[0].data), GainToUWORD(-768));
    ASSERT_EQ(Seen(cMixMixer::SEND_MUTE, 0, 4).size(), 1);
    EXPECT_TRUE(port.Sent().isEmpty());

    // MIDI asks for a send's present values.
    SyscallMessagesPollLock();
    Sends()->MIDIGetZoneSendGain(3, 6);
    Sends()->MIDIGetZoneSendMute(0, 5);
    Sends()->MIDIGetZoneSendGain(3, 60);
    SyscallMessagesPollUnLock();
    EXPECT_EQ(port.Sent(), (QStringList{sysex(2, 3, 6, level(MINUS_10_DB)), sysex(3, 0, 5, 127)}));

    // A status record ends with every result noted again.
    port.Clear();
    midi->SyncMixSendGain(3, 6, 0);
    Send(M_ALL_SET_CURRENT_STORE, Status());
    EXPECT_EQ(int(midi->GetMixSendLevel(3, 6)), level(MINUS_10_DB));
    EXPECT_TRUE(port.Sent().isEmpty());

    SyscallMessagesPollLock();
    midi.reset();
    SyscallMessagesPollUnLock();
    EXPECT_EQ(Sends()->GetUnitMIDIManager(), nullptr);
}

} // namespace

}  // namespace test_mix_mixer
