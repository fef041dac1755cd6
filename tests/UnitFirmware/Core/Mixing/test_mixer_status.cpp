// The zone mixer's status record and stored settings: a record read back whole, records that
// are short, of another version or for another unit size, the recall filter's bytes, scene
// crossfades on the action tick, and what a rebuild over the same store keeps.
#include "MixerFixture.h"

#include "UnitFirmware/Core/StoredCellWords.h"

#include <functional>
#include <string>

namespace test_mixer_status {

using namespace nMixerTest;

namespace {

constexpr UWORD XP(cMixer::eMethod kind, int i, int z) { return UWORD(kind + 64 * i + z); }

class MixerStatusTest : public cMixerFixture
{
protected:
    // Settings of every kind, on a 64-channel mixer with 8 zones and some stereo pairs.
    void MakeSettings()
    {
        SetInputPair(1, true);   // inputs 2, 3
        SetZonePair(2, true);    // zones 4, 5
        OpenXPoint(0, 0, -256);
        OpenXPoint(2, 4, -512);
        OpenXPoint(9, 7, -768);
        Send(XP(cMixer::XPOINT_FADE_LENGTH, 9, 7), Word(30));
        SendSwitch(XP(cMixer::XPOINT_MUTE, 9, 6), true);
        QByteArray groups(32, '\0');
        groups[0] = 1;
        groups[9] = 1;
        groups[31] = 1;
        Send(XP(cMixer::XPOINT_GROUP_ASSIGNS, 9, 7), groups);
        SendGain(cMixer::INPUT_GAIN + 9, -1024);
        Send(cMixer::INPUT_FADE_LENGTH + 9, Word(12));
        SendSwitch(cMixer::INPUT_MUTE + 10, true);
        SendSwitch(UWORD(cMixer::INPUT_GROUP_ASSIGN + 32 * 9 + 31), true);
        SendGain(cMixer::ZONE_GAIN + 7, -128);
        SendGain(cMixer::ZONE_GAIN + 4, 256);
        Send(cMixer::ZONE_FADE_LENGTH + 7, Word(7));
        SendSwitch(cMixer::ZONE_MUTE + 6, true);
        Send(cMixer::ZONE_BALANCE + 4, Word(50));
        SendSwitch(UWORD(cMixer::ZONE_GROUP_ASSIGN + 32 * 7 + 9), true);
        SendGain(cMixer::GROUP_GAIN + 9, -2048);
        Send(cMixer::GROUP_FADE_LENGTH + 31, Word(99));
        SendSwitch(cMixer::GROUP_MUTE + 30, true);
    }

    void Recall(UWORD method, QByteArray const& record)
    {
        Send(method, record);
        Pump();
    }
};

} // namespace

TEST_F(MixerStatusTest, ARecordTakenWholeGivesTheSameRecordAndTheSameWords)
{
    Build(64, 8);
    MakeSettings();
    QByteArray const record = Status();
    ASSERT_EQ(record.size(), cMixer::StatusLength(64, 64));
    std::vector<ULONG> words;
    for (int i = 0; i < 64; ++i)
        for (int z = 0; z < 64; ++z)
            words.push_back(mEngine->InputMixWord(i, z));
    std::vector<ULONG> levels;
    for (int z = 0; z < 64; ++z)
        levels.push_back(mEngine->ZoneLevelWord(z));

    // A fresh mixer of the same configuration takes it with method 10.
    Build(64, 8, true);
    ASSERT_NE(Status(), record);
    Recall(M_ALL_SET_CURRENT_STORE, record);
    EXPECT_EQ(Status(), record);
    for (int i = 0; i < 64; ++i)
        for (int z = 0; z < 64; ++z)
            EXPECT_EQ(mEngine->InputMixWord(i, z), words[size_t(64 * i + z)]) << i << " " << z;
    for (int z = 0; z < 64; ++z)
        EXPECT_EQ(mEngine->ZoneLevelWord(z), levels[size_t(z)]) << z;
    EXPECT_FALSE(mMixer->IsFading());
    // Polarity is not part of the record.
    SendSwitch(cMixer::ZONE_POLARITY + 1, true);
    EXPECT_EQ(Status(), record);
}

TEST_F(MixerStatusTest, RecordsThatCannotBeReadChangeNothing)
{
    Build(64, 8);
    MakeSettings();
    QByteArray const record = Status();
    Build(64, 8, true);
    QByteArray const fresh = Status();
    QByteArray version3 = record;
    version3[0] = 3;
    struct {
        char const* what;
        QByteArray record;
        char const* error;
    } const cases[] = {
        {"one byte short", record.left(record.size() - 1), "Mismatch version numbers"},
        {"header only", record.left(3), "Mismatch version numbers"},
        {"version alone", record.left(1), "Mismatch version numbers"},
        {"empty", QByteArray(), "Mismatch version numbers"},
        {"version 3", version3, "Mismatch version numbers"},
        {"version 1 one byte short", QByteArray(1, '\1') + record.mid(3, record.size() - 4), "Mismatch version numbers"},
    };
    for (auto const& c : cases) {
        for (UWORD method : {M_ALL_SET_CURRENT_STORE, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED}) {
            cLogCapture log;
            mEngine->Mark();
            Recall(method, c.record);
            EXPECT_TRUE(log.HasError(c.error)) << c.what;
            EXPECT_EQ(Status(), fresh) << c.what;
            EXPECT_TRUE(mEngine->InputMixWrites().empty()) << c.what;
            EXPECT_TRUE(mEngine->ZoneLevelWrites().empty()) << c.what;
        }
    }

    // Without the unit's recall filter nothing is taken either.
    Build(64, 8, true, false);
    cLogCapture log;
    Recall(M_ALL_SET_CURRENT_STORE, record);
    EXPECT_TRUE(log.HasError("No filters set!"));
    EXPECT_EQ(Status(), fresh);
    // Method 12 is not handled.
    Recall(M_ALL_COPY_DEFAULT_TO_CURRENT_STORE, QByteArray());
    EXPECT_TRUE(log.HasError("Unknown Method: 12"));
}

TEST_F(MixerStatusTest, RecordsOfVersionOneAndOfOtherUnitSizes)
{
    Build(64, 8);
    MakeSettings();
    QByteArray const record = Status();

    // Version 1: no counts, read as 64 inputs and 64 zones from byte 1.
    Build(64, 8, true);
    Recall(M_ALL_SET_CURRENT_STORE, QByteArray(1, '\1') + record.mid(3));
    EXPECT_EQ(Status(), record);

    // The 64-channel record given to a 32-channel mixer: what the mixer has is taken, the rest
    // is stepped over by its size, and the groups are found where they are.
    Build(32, 8, true);
    Recall(M_ALL_SET_CURRENT_STORE, record);
    EXPECT_EQ(mMixer->GetGroupGain(9).mCurrentGain, -2048);
    EXPECT_EQ(mMixer->GetGroupGain(31).mFadeLength, 99);
    EXPECT_TRUE(mMixer->GetGroupMute(30));
    EXPECT_EQ(mMixer->GetInput(9)->mGain.mCurrentGain, -1024);
    EXPECT_EQ(mMixer->GetInput(9)->mXPointGain[7].mCurrentGain, -768);
    EXPECT_EQ(mMixer->GetZone(7)->mGain.mCurrentGain, -128);
    QByteArray const small = Status();
    ASSERT_EQ(small.size(), cMixer::StatusLength(32, 32));

    // And the 32-channel record to a 64-channel mixer: the channels it does not carry stay.
    Build(64, 8, true);
    SendGain(cMixer::INPUT_GAIN + 40, -5);
    Recall(M_ALL_SET_CURRENT_STORE, small);
    EXPECT_EQ(mMixer->GetInput(9)->mGain.mCurrentGain, -1024);
    EXPECT_EQ(mMixer->GetInput(40)->mGain.mCurrentGain, -5);
    EXPECT_EQ(mMixer->GetGroupGain(9).mCurrentGain, -2048);
}

TEST_F(MixerStatusTest, TheRecallFilterProtectsEachSettingByItsByte)
{
    sStatusLayout const at{64, 64};
    struct sCase {
        char const* what;
        std::function<bool&(cUnitSceneSafesOrRecallFilter&)> flag;
        int offset;   // of the field in the record
        int size;     // 2: a gain word, 1: a switch, 4: packed group flags
    };
    sCase const cases[] = {
        {"zone gain", [](auto& f) -> bool& { return f.mMixes[5].mFlags[7]; }, at.Zone(5), 2},
        {"zone mute", [](auto& f) -> bool& { return f.mMixes[5].mFlags[8]; }, at.Zone(5) + 4, 1},
        {"zone balance", [](auto& f) -> bool& { return f.mMixes[5].mFlags[9]; }, at.Zone(5) + 5, 1},
        {"zone group", [](auto& f) -> bool& { return f.mMixes[5].mFlags[12]; }, at.Zone(5) + 6 + 17, 1},
        {"input gain", [](auto& f) -> bool& { return f.mInputs[3].mFlags[6]; }, at.Input(3), 2},
        {"input mute", [](auto& f) -> bool& { return f.mInputs[3].mFlags[7]; }, at.Input(3) + 4, 1},
        {"input group", [](auto& f) -> bool& { return f.mInputs[3].mFlags[11]; }, at.Input(3) + 5 + 2, 1},
        {"crosspoint gain", [](auto& f) -> bool& { return f.mInputs[3].mFlags[12 + 5]; }, at.XPoint(3, 5), 2},
        {"crosspoint on", [](auto& f) -> bool& { return f.mInputs[3].mFlags[76 + 5]; }, at.XPoint(3, 5) + 5, 1},
        {"crosspoint mute", [](auto& f) -> bool& { return f.mInputs[3].mFlags[140 + 5]; }, at.XPoint(3, 5) + 4, 1},
        {"crosspoint groups", [](auto& f) -> bool& { return f.mInputs[3].mFlags[11]; }, at.XPoint(3, 5) + 6, 4},
        {"crosspoint groups by the zone", [](auto& f) -> bool& { return f.mMixes[5].mFlags[12]; }, at.XPoint(3, 5) + 6, 4},
        {"group gain", [](auto& f) -> bool& { return f.mGroups[7].mFlags[0]; }, at.Group(7), 2},
        {"group mute", [](auto& f) -> bool& { return f.mGroups[7].mFlags[1]; }, at.Group(7) + 4, 1},
    };
    for (sCase const& c : cases) {
        ClearFilter();
        Build(64, 8, true);
        QByteArray const before = Status();
        QByteArray changed = before;
        if (c.size == 2)
            PutWord(changed, c.offset, UWORD(-2560));
        else if (c.size == 4)
            changed[c.offset] = char(0x40);
        else
            changed[c.offset] = c.what == std::string("zone balance") ? char(60) : char(1);
        ASSERT_NE(changed, before) << c.what;

        c.flag(mFilter) = true;
        Recall(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, changed);
        EXPECT_EQ(Status(), before) << c.what << ": a protected setting stays";
        Recall(M_ALL_SET_CURRENT_STORE, changed);
        EXPECT_EQ(Status(), changed) << c.what << ": method 10 takes it";

        Recall(M_ALL_SET_CURRENT_STORE, before);
        c.flag(mFilter) = false;
        Recall(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, changed);
        EXPECT_EQ(Status(), changed) << c.what << ": an open one is taken";
    }

    // Fade lengths are taken whatever the filter says.
    ClearFilter();
    Build(64, 8, true);
    QByteArray changed = Status();
    PutWord(changed, at.Zone(5) + 2, 50);
    mFilter.mMixes[5].mFlags[7] = true;
    Recall(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, changed);
    EXPECT_EQ(mMixer->GetZone(5)->mGain.mFadeLength, 50);
}

TEST_F(MixerStatusTest, RecallsFadeOnTheTickAndMethodTenJumps)
{
    Build(64, 8);
    OpenXPoint(2, 3, GAIN_OFF);
    SendGain(cMixer::ZONE_GAIN + 3, 0);
    Link({XP(cMixer::XPOINT_GAIN, 2, 3), UWORD(cMixer::ZONE_GAIN + 1), XP(cMixer::RESULT_GAIN, 2, 3)});
    // The scene: crosspoint (2, 3) to 0 dB and zone 1 to -6 dB, both over 50 frames.
    sStatusLayout const at{64, 64};
    QByteArray scene = Status();
    PutWord(scene, at.XPoint(2, 3), 0);
    PutWord(scene, at.XPoint(2, 3) + 2, 50);
    PutWord(scene, at.Zone(1), UWORD(-1536));
    PutWord(scene, at.Zone(1) + 2, 50);

    mA->ClearReceived();
    mEngine->Mark();
    Recall(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, scene);
    EXPECT_TRUE(mMixer->IsFading());
    EXPECT_TRUE(WordsTo(*mA, XP(cMixer::XPOINT_GAIN, 2, 3)).empty()) << "nothing jumps";
    EXPECT_TRUE(WordsTo(*mA, cMixer::ZONE_GAIN + 1).empty());
    // A fade from off starts at -72 dB.
    using W = std::vector<cRecordingMixerEngine::sCrosspointWrite>;
    EXPECT_EQ(mEngine->InputMixWrites(), (W{{2, 3, XPointWord(-18432)}}));
    mEngine->Mark();

    // One ramp pass every fourth tick, each step announced and written: from off the
    // crosspoint starts at -72 dB and steps 4 x trunc(18432 / 50) up, 13 passes to 0 dB.
    int ticks = 0;
    while (mMixer->IsFading() && ticks < 200) {
        Tick();
        ++ticks;
        size_t const passes = WordsTo(*mA, XP(cMixer::XPOINT_GAIN, 2, 3)).size();
        EXPECT_EQ(passes, size_t(std::min(ticks / 4, 13))) << "tick " << ticks;
    }
    EXPECT_EQ(ticks, 14 * 4) << "the pass after the last step clears the fade";
    std::vector<UWORD> steps = WordsTo(*mA, XP(cMixer::XPOINT_GAIN, 2, 3));
    ASSERT_EQ(steps.size(), 13u);
    EXPECT_EQ(steps[0], Gain(-18432 + 1472));
    EXPECT_EQ(steps.back(), 0x8000);
    for (size_t n = 1; n < steps.size(); ++n)
        EXPECT_GT(steps[n], steps[n - 1]);
    auto const writes = mEngine->InputMixWrites();
    ASSERT_EQ(writes.size(), 13u);
    EXPECT_EQ(writes.back(), (cRecordingMixerEngine::sCrosspointWrite{2, 3, 0x08000000}));
    EXPECT_EQ(WordsTo(*mA, XP(cMixer::RESULT_GAIN, 2, 3)).size(), 1u + 13u);   // -72 dB at the recall, then each step
    // The zone went down to -6 dB alongside.
    std::vector<UWORD> zone = WordsTo(*mA, cMixer::ZONE_GAIN + 1);
    ASSERT_FALSE(zone.empty());
    EXPECT_EQ(zone.back(), Gain(-1536));

    // Method 10 with the same kind of change jumps at once, announced once.
    QByteArray back = Status();
    PutWord(back, at.XPoint(2, 3), UWORD(-6144));
    mA->ClearReceived();
    mEngine->Mark();
    Recall(M_ALL_SET_CURRENT_STORE, back);
    EXPECT_FALSE(mMixer->IsFading());
    EXPECT_EQ(WordsTo(*mA, XP(cMixer::XPOINT_GAIN, 2, 3)), std::vector<UWORD>{Gain(-6144)});
    EXPECT_EQ(mEngine->InputMixWord(2, 3), XPointWord(-6144));

    // A group fades too, and everything assigned follows it on each pass.
    SendSwitch(UWORD(cMixer::INPUT_GROUP_ASSIGN + 32 * 2 + 4), true);
    QByteArray group = Status();
    PutWord(group, at.Group(4), UWORD(-3072));
    PutWord(group, at.Group(4) + 2, 8);
    mEngine->Mark();
    Recall(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, group);
    for (int n = 0; n < 8; ++n)
        Tick();
    EXPECT_EQ(mEngine->InputMixWrites().size(), 2u);
    for (int n = 0; n < 40; ++n)
        Tick();
    EXPECT_FALSE(mMixer->IsFading());
    EXPECT_EQ(mEngine->InputMixWord(2, 3), XPointWord(-6144 - 3072));
}

TEST_F(MixerStatusTest, TheSettingsSurviveARebuildOverTheSameStore)
{
    Build(64, 8);
    MakeSettings();
    mMIDI.reset(new cUnitMIDIManager("MIDI Manager", mMixer, nullptr, nullptr, nullptr, *mConfiguration, nullptr, 64));
    // A fade that the restart cuts short.
    sStatusLayout const at{64, 64};
    QByteArray scene = Status();
    PutWord(scene, at.Zone(2), 0);
    PutWord(scene, at.Zone(2) + 2, 50);
    Recall(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, scene);
    for (int n = 0; n < 8; ++n)
        Tick();
    QByteArray const record = Status();
    std::vector<ULONG> words;
    for (int i = 0; i < 64; ++i)
        for (int z = 0; z < 64; ++z)
            words.push_back(mEngine->InputMixWord(i, z));
    SendSwitch(cMixer::ZONE_POLARITY + 7, true);

    Build(64, 8, false, false);
    EXPECT_TRUE(mMixer->GetStoredCells().WereValid());
    EXPECT_EQ(Status(), record);
    EXPECT_TRUE(mMixer->GetZone(7)->mPolarity);
    // The results are worked out again and written at construction.
    for (int i = 0; i < 64; ++i)
        for (int z = 0; z < 64; ++z)
            EXPECT_EQ(mEngine->InputMixWord(i, z), words[size_t(64 * i + z)]) << i << " " << z;
    EXPECT_EQ(mEngine->ZoneLevelWord(7), LevelWord(-128 - 2048, true));   // its group's gain added
    // Not kept: the recall filter and the MIDI manager.
    EXPECT_EQ(mMixer->GetRecallFilters(), nullptr);
    EXPECT_EQ(mMixer->GetUnitMIDIManager(), nullptr);
    // The cut fade goes on to its target.
    EXPECT_TRUE(mMixer->IsFading());
    for (int n = 0; n < 200 && mMixer->IsFading(); ++n)
        Tick();
    EXPECT_EQ(mMixer->GetZone(2)->mGain.mCurrentGain, 0);

    // A damaged sentinel: the mixer starts from its defaults.
    qint64 const start = mMixer->GetStoredCells().FirstOffset();
    WriteCellWord(mStore->StartAddress() + start, 0);
    Build(64, 8);
    EXPECT_FALSE(mMixer->GetStoredCells().WereValid());
    EXPECT_EQ(mMixer->GetGroupGain(9).mCurrentGain, 0);
    EXPECT_EQ(mMixer->GetZone(4)->mBalancePosition, 37);
    EXPECT_EQ(mMixer->GetInput(9)->mGain.mCurrentGain, GAIN_OFF);
    EXPECT_EQ(ReadCellWord(mStore->StartAddress() + start), cMixer::START_SENTINEL);
}

}  // namespace test_mixer_status
