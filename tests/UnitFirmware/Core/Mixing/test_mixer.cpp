// The zone mixer "Mixer" against the recording mixing engine: the words a fresh mixer writes,
// crosspoint and zone level words, stereo pairs, groups, gain sums held in range, messages for
// channels the mixer does not have, configuration changes, and what it reports to MIDI.
#include "MIDIPortRecorder.h"
#include "MixerFixture.h"

#include "UnitFirmware/Core/StoredCellWords.h"

#include <set>

namespace test_mixer {

using namespace nMixerTest;

namespace {

class MixerTest : public cMixerFixture
{
};

class MixerUnitTypeTest : public cMixerFixture, public testing::WithParamInterface<int>
{
};

constexpr UWORD XP(cMixer::eMethod kind, int i, int z) { return UWORD(kind + 64 * i + z); }

} // namespace

TEST_P(MixerUnitTypeTest, AFreshMixerPassesNothingAndHasTheStatusRecordOfItsSize)
{
    UBYTE const channels = UBYTE(GetParam());
    Build(channels, channels, true);
    // No crosspoint has a result: none is written; every zone level is written once, as 0.
    EXPECT_TRUE(mBuildXPointWrites.empty());
    auto const& levels = mBuildLevelWrites;
    ASSERT_EQ(levels.size(), size_t(channels));
    for (int z = 0; z < channels; ++z)
        EXPECT_EQ(levels[size_t(z)], (cRecordingMixerEngine::sZoneLevelWrite{z, 0}));

    // The cells lie between the class's two sentinels.
    cStoredCells const& cells = mMixer->GetStoredCells();
    ASSERT_EQ(cells.NumberOfCells(), 4u);
    EXPECT_EQ(cells.CellSize(0), size_t(2730) * channels);
    EXPECT_EQ(cells.CellSize(1), size_t(48) * channels);
    EXPECT_EQ(cells.CellSize(2), 256u);
    EXPECT_EQ(cells.CellSize(3), 32u);
    EXPECT_EQ(ReadCellWord(mStore->StartAddress() + cells.FirstOffset()), cMixer::START_SENTINEL);

    int const expected[] = {45923, 12803, 3923};
    int const size = expected[channels == 64 ? 0 : channels == 32 ? 1 : 2];
    EXPECT_EQ(cMixer::StatusLength(channels, channels), size);
    QByteArray const status = Status();
    ASSERT_EQ(status.size(), size);
    EXPECT_EQ(UBYTE(status[0]), 2);
    EXPECT_EQ(UBYTE(status[1]), channels);
    EXPECT_EQ(UBYTE(status[2]), channels);

    // A fresh unit reads back every gain off, group gains 0 dB, balances at the centre.
    EXPECT_EQ(SyncValue(XP(cMixer::XPOINT_GAIN, 3, 2)), Word(0));
    EXPECT_EQ(SyncValue(XP(cMixer::RESULT_GAIN, 3, 2)), Word(0));
    EXPECT_EQ(SyncValue(UWORD(cMixer::INPUT_GAIN + 1)), Word(0));
    EXPECT_EQ(SyncValue(UWORD(cMixer::ZONE_GAIN + 1)), Word(0));
    EXPECT_EQ(SyncValue(UWORD(cMixer::GROUP_GAIN + 31)), Word(0x8000));
    EXPECT_EQ(SyncValue(UWORD(cMixer::ZONE_BALANCE + channels - 1)), Word(37));
    EXPECT_EQ(SyncValue(XP(cMixer::XPOINT_ON, channels - 1, channels - 1)), Byte(0));
    EXPECT_EQ(SyncValue(XP(cMixer::XPOINT_GROUP_ASSIGNS, 0, 0)), QByteArray(32, '\0'));
}

INSTANTIATE_TEST_SUITE_P(UnitTypes, MixerUnitTypeTest, testing::Values(64, 32, 16));

TEST_F(MixerTest, OneCrosspointChangeWritesOneWord)
{
    Build();
    Link({XP(cMixer::RESULT_GAIN, 3, 5), XP(cMixer::XPOINT_TOTAL, 3, 5), UWORD(cMixer::INPUT_TOTAL + 3)});
    SendGain(cMixer::INPUT_GAIN + 3, 0);
    SendGain(XP(cMixer::XPOINT_GAIN, 3, 5), 0);
    mEngine->Mark();
    SendSwitch(XP(cMixer::XPOINT_ON, 3, 5), true);
    using W = std::vector<cRecordingMixerEngine::sCrosspointWrite>;
    EXPECT_EQ(mEngine->InputMixWrites(), (W{{3, 5, 0x08000000}}));
    EXPECT_EQ(WordsTo(*mA, XP(cMixer::RESULT_GAIN, 3, 5)), std::vector<UWORD>{0x8000});
    EXPECT_EQ(WordsTo(*mA, XP(cMixer::XPOINT_TOTAL, 3, 5)), std::vector<UWORD>{0x8000});
    EXPECT_EQ(WordsTo(*mA, UWORD(cMixer::INPUT_TOTAL + 3)), std::vector<UWORD>{0x8000});

    struct {
        SWORD gain;
        ULONG word;
    } const cases[] = {
        {-1536, XPointWord(-1536)},
        {6144, 0x7ECA9CD0},   // the table's top
        {-26603, XPointWord(-26603)},
        {-26604, 0},          // below about -103.9 dB
        {0, 0x08000000},
    };
    for (auto const& c : cases) {
        mEngine->Mark();
        SendGain(XP(cMixer::XPOINT_GAIN, 3, 5), c.gain);
        EXPECT_EQ(mEngine->InputMixWrites(), (W{{3, 5, c.word}})) << c.gain;
        EXPECT_EQ(mEngine->InputMixWord(3, 5), c.word);
    }
    EXPECT_NE(XPointWord(-26603), 0u);

    // The same value again changes no result: nothing is written.
    mEngine->Mark();
    SendGain(XP(cMixer::XPOINT_GAIN, 3, 5), 0);
    EXPECT_TRUE(mEngine->InputMixWrites().empty());

    // A muted input writes 0 and announces word 0 on the result.
    mA->ClearReceived();
    SendSwitch(UWORD(cMixer::INPUT_MUTE + 3), true);
    EXPECT_EQ(mEngine->InputMixWrites(), (W{{3, 5, 0}}));
    EXPECT_EQ(WordsTo(*mA, XP(cMixer::RESULT_GAIN, 3, 5)), std::vector<UWORD>{0});
    EXPECT_EQ(WordsTo(*mA, UWORD(cMixer::INPUT_TOTAL + 3)), std::vector<UWORD>{0});
    SendSwitch(UWORD(cMixer::INPUT_MUTE + 3), false);
    EXPECT_EQ(mEngine->InputMixWord(3, 5), 0x08000000u);

    // A crosspoint switched off or muted: 0; the result message writes what it is given.
    mEngine->Mark();
    SendSwitch(XP(cMixer::XPOINT_MUTE, 3, 5), true);
    SendSwitch(XP(cMixer::XPOINT_MUTE, 3, 5), false);
    SendGain(XP(cMixer::RESULT_GAIN, 3, 5), -1536);
    EXPECT_EQ(mEngine->InputMixWrites(), (W{{3, 5, 0}, {3, 5, 0x08000000}, {3, 5, XPointWord(-1536)}}));
}

TEST_F(MixerTest, ZoneLevelWordsPolarityAndBalance)
{
    Build(64, 8);
    using L = std::vector<cRecordingMixerEngine::sZoneLevelWrite>;
    SendGain(cMixer::ZONE_GAIN + 2, 0);
    EXPECT_EQ(mEngine->ZoneLevelWrites(), (L{{2, 0x04000000}}));
    mEngine->Mark();
    SendSwitch(cMixer::ZONE_POLARITY + 2, true);
    EXPECT_EQ(mEngine->ZoneLevelWrites(), (L{{2, 0xFC000000}}));
    mEngine->Mark();
    SendSwitch(cMixer::ZONE_MUTE + 2, true);
    EXPECT_EQ(mEngine->ZoneLevelWrites(), (L{{2, 0}}));

    // A stereo pair's balance: the second zone at -100 dB with the balance at position 1
    // (its side -39.375 dB) is off; at position 74 the first zone is off.
    SetZonePair(2, true);
    SendGain(cMixer::ZONE_GAIN + 4, -25600);
    mEngine->Mark();
    Send(cMixer::ZONE_BALANCE + 4, Word(1));
    EXPECT_EQ(mEngine->ZoneLevelWord(4), LevelWord(-25600));
    EXPECT_EQ(mEngine->ZoneLevelWord(5), 0u);
    EXPECT_EQ(mEngine->ZoneLevelWrites().size(), 2u);
    SendGain(cMixer::ZONE_GAIN + 4, 0);
    Send(cMixer::ZONE_BALANCE + 4, Word(74));
    EXPECT_EQ(mEngine->ZoneLevelWord(4), 0u);
    EXPECT_EQ(mEngine->ZoneLevelWord(5), 0x04000000u);
    Send(cMixer::ZONE_BALANCE + 4, Word(40));
    EXPECT_EQ(mEngine->ZoneLevelWord(4), LevelWord(-85));
    EXPECT_EQ(mEngine->ZoneLevelWord(5), 0x04000000u);
    EXPECT_EQ(SyncValue(cMixer::ZONE_BALANCE + 4), Word(40));

    // A message for the pair's second zone stores nothing; a position beyond the law is
    // stored, and leaves the gains as they were.
    Send(cMixer::ZONE_BALANCE + 5, Word(0));
    EXPECT_EQ(mMixer->GetZone(4)->mBalancePosition, 40);
    Send(cMixer::ZONE_BALANCE + 4, Word(75));
    EXPECT_TRUE(mLog.HasError("Value Out of Range = 75"));
    EXPECT_EQ(mMixer->GetZone(4)->mBalancePosition, 75);
    EXPECT_EQ(mEngine->ZoneLevelWord(4), LevelWord(-85));

    // The pair split: the balance no longer counts, on either zone.
    SetZonePair(2, false);
    EXPECT_EQ(mEngine->ZoneLevelWord(4), 0x04000000u);
    EXPECT_EQ(mEngine->ZoneLevelWord(5), 0x04000000u);
}

TEST_F(MixerTest, StereoInputsAndZones)
{
    Build(64, 16);
    SetInputPair(0, true);
    OpenXPoint(0, 4);
    // Each side of a stereo input goes into a mono zone 6 dB down.
    EXPECT_EQ(mEngine->InputMixWord(0, 4), XPointWord(-1536));
    EXPECT_EQ(mEngine->InputMixWord(1, 4), XPointWord(-1536));

    // Zone pair (4, 5) becomes stereo: left to left, right to right; only the pair's
    // crosspoints and levels are written.
    mEngine->Mark();
    SetZonePair(2, true);
    EXPECT_EQ(mEngine->InputMixWord(0, 4), 0x08000000u);
    EXPECT_EQ(mEngine->InputMixWord(1, 5), 0x08000000u);
    EXPECT_EQ(mEngine->InputMixWord(0, 5), 0u);
    EXPECT_EQ(mEngine->InputMixWord(1, 4), 0u);
    for (auto const& w : mEngine->InputMixWrites())
        EXPECT_TRUE(w.mTo == 4 || w.mTo == 5) << w.mFrom << " " << w.mTo;
    std::set<int> zones;
    for (auto const& w : mEngine->ZoneLevelWrites())
        zones.insert(w.mZone);
    EXPECT_EQ(zones, (std::set<int>{4, 5}));

    // A message for the pair's second input is passed on and changes nothing.
    Link({XP(cMixer::XPOINT_GAIN, 1, 8), XP(cMixer::XPOINT_GAIN, 0, 8)});
    mEngine->Mark();
    SendGain(XP(cMixer::XPOINT_GAIN, 1, 8), 0);
    EXPECT_EQ(mB->ReceivedWithMethod(XP(cMixer::XPOINT_GAIN, 1, 8)).size(), 1);
    EXPECT_TRUE(mA->ReceivedWithMethod(XP(cMixer::XPOINT_GAIN, 1, 8)).isEmpty()) << "no echo to the sender";
    EXPECT_EQ(mMixer->GetInput(1)->mXPointGain[8].mCurrentGain, GAIN_OFF);
    // The first input's message sets both inputs, and with zones 8, 9 stereo all four.
    SetZonePair(4, true);
    SendGain(XP(cMixer::XPOINT_GAIN, 0, 8), -256);
    for (int i : {0, 1})
        for (int z : {8, 9})
            EXPECT_EQ(mMixer->GetInput(UBYTE(i))->mXPointGain[z].mCurrentGain, -256) << i << z;
    SendSwitch(XP(cMixer::XPOINT_ON, 0, 8), true);
    EXPECT_EQ(mEngine->InputMixWord(0, 8), XPointWord(-256));
    EXPECT_EQ(mEngine->InputMixWord(1, 9), XPointWord(-256));
    EXPECT_EQ(mEngine->InputMixWord(0, 9), 0u);

    // A pair made stereo gives its second input the first one's settings.
    OpenXPoint(6, 2, -1024);
    SetInputPair(3, true);
    EXPECT_EQ(mMixer->GetInput(7)->mXPointGain[2].mCurrentGain, -1024);
    EXPECT_EQ(mEngine->InputMixWord(6, 2), XPointWord(-1536 - 1024));
    EXPECT_EQ(mEngine->InputMixWord(7, 2), XPointWord(-1536 - 1024));
}

TEST_F(MixerTest, GroupsMuteAndOffsetWhatIsAssigned)
{
    Build(64, 8);
    OpenXPoint(2, 0);
    SendGain(cMixer::ZONE_GAIN + 0, 0);
    Link({UWORD(cMixer::INPUT_TOTAL + 2), XP(cMixer::RESULT_GAIN, 2, 0)});
    SendSwitch(UWORD(cMixer::INPUT_GROUP_ASSIGN + 32 * 2 + 3), true);
    mA->ClearReceived();
    SendSwitch(cMixer::GROUP_MUTE + 3, true);
    EXPECT_EQ(mEngine->InputMixWord(2, 0), 0u);
    EXPECT_EQ(WordsTo(*mA, UWORD(cMixer::INPUT_TOTAL + 2)), std::vector<UWORD>{0});
    EXPECT_EQ(WordsTo(*mA, XP(cMixer::RESULT_GAIN, 2, 0)), std::vector<UWORD>{0});
    EXPECT_TRUE(mMixer->IsInputChannelMutedByGroup(2));
    SendSwitch(cMixer::GROUP_MUTE + 3, false);
    EXPECT_EQ(mEngine->InputMixWord(2, 0), 0x08000000u);

    // The group's gain adds to everything assigned to it; a group off closes them.
    SendGain(cMixer::GROUP_GAIN + 3, -2560);
    EXPECT_EQ(mEngine->InputMixWord(2, 0), XPointWord(-2560));
    Send(XP(cMixer::XPOINT_GROUP_ASSIGNS, 2, 0), [] {
        QByteArray flags(32, '\0');
        flags[3] = 1;
        return flags;
    }());
    EXPECT_EQ(mEngine->InputMixWord(2, 0), XPointWord(-5120));
    SendSwitch(UWORD(cMixer::ZONE_GROUP_ASSIGN + 32 * 0 + 3), true);
    EXPECT_EQ(mEngine->ZoneLevelWord(0), LevelWord(-2560));
    SendGain(cMixer::GROUP_GAIN + 3, GAIN_OFF);
    EXPECT_EQ(mEngine->InputMixWord(2, 0), 0u);
    EXPECT_EQ(mEngine->ZoneLevelWord(0), 0u);
}

TEST_F(MixerTest, GainSumsAreHeldInRange)
{
    // +128 dB of input and crosspoint and +24 dB of group: held at the top, not turned round.
    Build(64, 8);
    SendGain(cMixer::GROUP_GAIN + 0, 6144);
    SendSwitch(UWORD(cMixer::INPUT_GROUP_ASSIGN + 32 * 1 + 0), true);
    SendGain(cMixer::INPUT_GAIN + 1, 32767);
    SendGain(XP(cMixer::XPOINT_GAIN, 1, 1), 32767);
    SendSwitch(XP(cMixer::XPOINT_ON, 1, 1), true);
    EXPECT_EQ(mMixer->GetTotalInputGain(1), 32767);
    EXPECT_EQ(mMixer->GetResultGain(1, 1), 32767);
    EXPECT_EQ(mEngine->InputMixWord(1, 1), 0x7ECA9CD0u);
    SendGain(cMixer::ZONE_GAIN + 1, 32767);
    SendSwitch(UWORD(cMixer::ZONE_GROUP_ASSIGN + 32 * 1 + 0), true);
    EXPECT_EQ(mEngine->ZoneLevelWord(1), LevelWord(32767));
    // Down at the bottom: a sum below off is off.
    SendGain(cMixer::GROUP_GAIN + 0, -32000);
    SendGain(cMixer::INPUT_GAIN + 1, -32000);
    EXPECT_EQ(mMixer->GetTotalInputGain(1), GAIN_OFF);
}

TEST_F(MixerTest, MessagesForChannelsTheMixerHasNotAreEchoedAndChangeNothing)
{
    Build(32, 32);
    QByteArray const before = Status();
    struct {
        UWORD method;
        QByteArray data;
    } const cases[] = {
        {XP(cMixer::XPOINT_GAIN, 40, 0), Word(0x8000)},
        {XP(cMixer::XPOINT_ON, 40, 0), Byte(1)},
        {XP(cMixer::XPOINT_GAIN, 0, 40), Word(0x8000)},
        {XP(cMixer::RESULT_GAIN, 0, 40), Word(0x8000)},
        {XP(cMixer::XPOINT_GROUP_ASSIGNS, 0, 40), QByteArray(32, '\1')},
        {UWORD(cMixer::INPUT_GAIN + 40), Word(0x8000)},
        {UWORD(cMixer::INPUT_FADE_LENGTH + 40), Word(50)},
        {UWORD(cMixer::ZONE_GAIN + 40), Word(0x8000)},
        {UWORD(cMixer::ZONE_BALANCE + 40), Word(3)},
        {UWORD(cMixer::INPUT_GROUP_ASSIGN + 32 * 40 + 1), Byte(1)},
        {UWORD(cMixer::ZONE_GROUP_ASSIGN + 32 * 40 + 1), Byte(1)},
        // Values too short to read.
        {XP(cMixer::XPOINT_GAIN, 1, 1), Byte(0x80)},
        {XP(cMixer::XPOINT_ON, 1, 1), QByteArray()},
        {XP(cMixer::XPOINT_GROUP_ASSIGNS, 1, 1), QByteArray(31, '\1')},
        {UWORD(cMixer::GROUP_GAIN + 1), Byte(0x80)},
        {UWORD(cMixer::ZONE_BALANCE + 1), Byte(3)},
    };
    for (auto const& c : cases) {
        Link({c.method});
        mB->ClearReceived();
        mEngine->Mark();
        Send(c.method, c.data);
        EXPECT_EQ(mB->ReceivedWithMethod(c.method).size(), 1) << c.method;
        EXPECT_TRUE(mEngine->InputMixWrites().empty()) << c.method;
        EXPECT_TRUE(mEngine->ZoneLevelWrites().empty()) << c.method;
    }
    EXPECT_EQ(Status(), before);

    // Read-outs are not settable, and go to the base class as unknown; so does a method
    // past the parameters.
    for (UWORD m : {XP(cMixer::XPOINT_TOTAL, 1, 1), UWORD(cMixer::INPUT_TOTAL + 1), UWORD(cMixer::ZONE_TOTAL + 1)}) {
        cLogCapture log;
        Link({m});
        mB->ClearReceived();
        SendGain(m, 0);
        EXPECT_TRUE(log.HasError("Unknown Method")) << m;
        EXPECT_TRUE(mB->ReceivedWithMethod(m).isEmpty()) << m;
    }
    cLogCapture log;
    Send(cMixer::END_OF_METHODS, Word(0x8000));
    EXPECT_TRUE(log.HasError("Unknown Method"));
    EXPECT_EQ(Status(), before);
    // Nor is a sync answer given for an input the mixer has not.
    EXPECT_TRUE(SyncValue(UWORD(cMixer::INPUT_MUTE + 40)).isEmpty());
    EXPECT_TRUE(log.HasError("UpdateNewObject needs overloading"));
}

TEST_F(MixerTest, SyncAnswersCarryEachParameterInItsForm)
{
    Build(64, 8);
    SendGain(XP(cMixer::XPOINT_GAIN, 4, 6), -768);
    Send(XP(cMixer::XPOINT_FADE_LENGTH, 4, 6), Word(50));
    SendSwitch(XP(cMixer::XPOINT_ON, 4, 6), true);
    SendSwitch(UWORD(cMixer::ZONE_POLARITY + 6), true);
    SendSwitch(UWORD(cMixer::INPUT_GROUP_ASSIGN + 32 * 4 + 9), true);
    QByteArray groups(32, '\0');
    groups[9] = 1;
    groups[31] = 1;
    Send(XP(cMixer::XPOINT_GROUP_ASSIGNS, 4, 6), groups);
    EXPECT_EQ(SyncValue(XP(cMixer::XPOINT_GAIN, 4, 6)), Word(Gain(-768)));
    EXPECT_EQ(SyncValue(XP(cMixer::XPOINT_FADE_LENGTH, 4, 6)), Word(50));
    EXPECT_EQ(SyncValue(XP(cMixer::XPOINT_ON, 4, 6)), Byte(1));
    EXPECT_EQ(SyncValue(XP(cMixer::XPOINT_MUTE, 4, 6)), Byte(0));
    EXPECT_EQ(SyncValue(UWORD(cMixer::ZONE_POLARITY + 6)), Byte(1));
    EXPECT_EQ(SyncValue(UWORD(cMixer::INPUT_GROUP_ASSIGN + 32 * 4 + 9)), Byte(1));
    EXPECT_EQ(SyncValue(XP(cMixer::XPOINT_GROUP_ASSIGNS, 4, 6)), groups);
    EXPECT_EQ(SyncValue(XP(cMixer::XPOINT_TOTAL, 4, 6)), Word(Gain(-768)));
    EXPECT_EQ(SyncValue(UWORD(cMixer::ZONE_TOTAL + 6)), Word(0));
}

TEST_F(MixerTest, ZonesBeyondTheConfiguredCount)
{
    Build(64, 8);
    OpenXPoint(0, 6);
    EXPECT_EQ(mEngine->InputMixWord(0, 6), 0x08000000u);
    OpenXPoint(0, 10);
    EXPECT_EQ(mEngine->InputMixWord(0, 10), 0u) << "a crossover way's mix takes no input";

    // The configured count falls to 4 (a committed configuration): on the next tick the
    // crosspoints into zones 4-7 close, and nothing else is written.
    mConfiguration->SetNumberOfZones(4);
    mEngine->Mark();
    Tick();
    using W = std::vector<cRecordingMixerEngine::sCrosspointWrite>;
    EXPECT_EQ(mEngine->InputMixWrites(), (W{{0, 6, 0}}));
    EXPECT_TRUE(mEngine->ZoneLevelWrites().empty());
    mEngine->Mark();
    mConfiguration->SetNumberOfZones(8);
    SendGain(cMixer::INPUT_GAIN + 2, 0);   // any message finds the change first
    EXPECT_EQ(mEngine->InputMixWrites(), (W{{0, 6, 0x08000000}}));

    // Gain and polarity of a zone beyond the count are taken as they come, also for its
    // pair's second zone, and are not sent to MIDI.
    mMIDI.reset(new cUnitMIDIManager("MIDI Manager", mMixer, nullptr, nullptr, nullptr, *mConfiguration, nullptr, 64));
    cMIDIPortRecorder port;
    mMIDI->SetPort(&port);
    mConfiguration->SetZoneStereoPair(6, true);   // zones 12, 13
    SendGain(cMixer::ZONE_GAIN + 13, -256);
    EXPECT_EQ(mMixer->GetZone(13)->mGain.mCurrentGain, -256);
    EXPECT_EQ(mMixer->GetZone(12)->mGain.mCurrentGain, GAIN_OFF);
    SendGain(cMixer::ZONE_GAIN + 12, -512);
    EXPECT_EQ(mMixer->GetZone(13)->mGain.mCurrentGain, -512);
    EXPECT_TRUE(port.Sent().isEmpty());
    // Its mute keeps the pair rule.
    SendSwitch(cMixer::ZONE_MUTE + 13, true);
    EXPECT_FALSE(mMixer->GetZone(13)->mMute);
}

TEST_F(MixerTest, WhatReachesMIDI)
{
    Build(64, 8);
    SetInputPair(0, true);
    mMIDI.reset(new cUnitMIDIManager("MIDI Manager", mMixer, nullptr, nullptr, nullptr, *mConfiguration, nullptr, 64));
    cMIDIPortRecorder port;
    mMIDI->SetPort(&port);
    EXPECT_EQ(mMixer->GetUnitMIDIManager(), mMIDI.get());
    // Given the manager, the mixer has it note every gain target (inputs, zones, crosspoints,
    // groups) as the MIDI value a report would carry, sending nothing.
    EXPECT_EQ(int(mMIDI->GetInputLevel(0)), 0);
    EXPECT_EQ(int(mMIDI->GetZoneLevel(0)), 0);
    EXPECT_EQ(int(mMIDI->GetInputSendLevel(2, 3)), 0);
    EXPECT_EQ(int(mMIDI->GetGroupLevel(31)), 105);   // 0 dB
    EXPECT_TRUE(port.Sent().isEmpty());

    auto level = [](GAIN g) { return QString("%1").arg(cUnitMIDIManager::CCValueToMIDIByte(Gain(g)), 2, 16, QChar('0')).toUpper(); };
    SendGain(XP(cMixer::XPOINT_GAIN, 2, 3), -256);
    SendSwitch(XP(cMixer::XPOINT_MUTE, 2, 3), true);
    SendSwitch(XP(cMixer::XPOINT_ON, 2, 3), true);       // not a MIDI value
    SendGain(cMixer::INPUT_GAIN + 1, -512);               // second input of a pair: passed on all the same
    SendSwitch(cMixer::INPUT_MUTE + 1, true);             // ... but a mute is not
    SendSwitch(cMixer::ZONE_MUTE + 2, true);
    SendGain(cMixer::ZONE_GAIN + 2, 0);
    SendGain(cMixer::GROUP_GAIN + 4, -256);
    SendSwitch(cMixer::GROUP_MUTE + 4, true);
    QStringList const expected = {
        "F0 00 6B 3C 50 12 01 00 00 02 02 01 03 " + level(-256) + " F7",
        "F0 00 6B 3C 50 12 01 00 00 03 02 01 03 7F F7",
        "B0 63 01 62 17 06 " + level(-512),
        "91 02 7F 02 00",
        "B1 63 02 62 17 06 69",
        "B2 63 04 62 17 06 " + level(-256),
        "92 04 7F 04 00",
    };
    EXPECT_EQ(port.Sent(), expected);
    EXPECT_EQ(mMixer->GetInput(1)->mGain.mCurrentGain, GAIN_OFF);

    // From MIDI: a pair's second input stands for the first; the change is announced on the
    // first input's parameter and not sent back to MIDI.
    Link({UWORD(cMixer::INPUT_GAIN + 0), UWORD(cMixer::INPUT_GAIN + 1)});
    port.Clear();
    mMixer->MIDISetInputMainGain(1, Gain(-1024));
    Pump();
    EXPECT_EQ(mMixer->GetInput(0)->mGain.mCurrentGain, -1024);
    EXPECT_EQ(mMixer->GetInput(1)->mGain.mCurrentGain, -1024);
    EXPECT_EQ(WordsTo(*mA, UWORD(cMixer::INPUT_GAIN + 0)), std::vector<UWORD>{Gain(-1024)});
    EXPECT_TRUE(mA->ReceivedWithMethod(cMixer::INPUT_GAIN + 1).isEmpty());
    mMixer->MIDISetInputSendMute(1, 3, false);
    EXPECT_FALSE(mMixer->GetInput(2)->mXPointMute[3] == 0);   // another input: untouched
    mMixer->MIDISetInputSendMute(2, 3, false);
    EXPECT_EQ(mMixer->GetInput(2)->mXPointMute[3], 0);
    EXPECT_TRUE(port.Sent().isEmpty());
    mMixer->MIDISetGroupGain(40, 0);   // no such group
    mMixer->MIDISetOutputMainGain(70, 0);

    // Asked for, it sends the target values.
    mMixer->MIDIGetInputGain(0);
    mMixer->MIDIGetInputSendMute(2, 3);
    mMixer->MIDIGetGroupGain(4);
    mMixer->MIDIGetOutputMute(2);
    mMixer->MIDIGetInputSendGain(63, 63);
    mMixer->MIDIGetInputGain(64);   // no such input
    QStringList const answers = {
        "B0 63 00 62 17 06 " + level(-1024),
        "F0 00 6B 3C 50 12 01 00 00 03 02 01 03 3F F7",
        "B2 63 04 62 17 06 " + level(-256),
        "91 02 7F 02 00",
        "F0 00 6B 3C 50 12 01 00 00 02 3F 01 3F 00 F7",
    };
    EXPECT_EQ(port.Sent(), answers);

    // The manager takes itself back when it goes.
    mMIDI.reset();
    EXPECT_EQ(mMixer->GetUnitMIDIManager(), nullptr);
    SendGain(XP(cMixer::XPOINT_GAIN, 2, 3), 0);
}

}  // namespace test_mixer
