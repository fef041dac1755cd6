// The zone source selector between the zone mixer and the scene manager: its defaults and
// status record, the fades of a source choice stepped on the action tick and announced to the
// mixer step by step, jumps without fade times, scene sources, sources that a stereo pair or a
// configuration takes away, the links it makes (and those it must not), names cut to their
// field, and its MIDI reports.
#include "ZoneObjectsFixture.h"

#include "MIDIPortRecorder.h"
#include "UnitFirmware/Core/MIDI/UnitMIDIManager.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"
#include "UnitFirmware/Core/Mixing/SourceSelectorController.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace test_source_selector {

namespace {

using namespace nZoneObjectsTest;
using cSelector = cSourceSelectorController;

// Turns a parameter index into the method number that messages carry. SetParameter on the mixer
// takes the bare index instead, which is why the tests subtract PARAMETER_BASE from a crosspoint
// or group gain before calling it.
constexpr UWORD Method(UWORD parameter) { return UWORD(PARAMETER_BASE + parameter); }
constexpr UWORD SourceGain(int j) { return Method(UWORD(cSelector::SOURCE_GAIN + j)); }
UWORD Crosspoint(int input, int zone) { return cMixer::XPointMethod(cMixer::XPOINT_GAIN, input, zone); }
// GROUP_GAIN already includes PARAMETER_BASE, unlike the selector's own parameters, so it must not
// go through Method().
constexpr UWORD GroupGain(int group) { return UWORD(cMixer::GROUP_GAIN + group); }

// One entry of the source table. Kind 0 makes channel a mixer input, 1 a mixer group and 2 a scene
// number. Inputs and groups count from zero.
struct sSource {
    bool enabled;
    UBYTE kind;
    UWORD channel;
};

// Builds the full 80-byte table of MAX_SOURCES entries, four bytes each: enabled, kind, then
// channel with the high byte first. Entries beyond the given list are disabled, so {true, 1, 2}
// alone gives 01 01 00 02 and then 76 zero bytes. A shorter message would be refused as a whole.
QByteArray Table(std::vector<sSource> const& sources)
{
    QByteArray table;
    for (int j = 0; j < cSelector::MAX_SOURCES; ++j) {
        sSource const s = j < int(sources.size()) ? sources[size_t(j)] : sSource{false, 0, 0};
        table += Byte(s.enabled ? 1 : 0) + Byte(s.kind) + Word(s.channel);
    }
    return table;
}

// Holds one selector and the MIDI manager it reports to, built on the store, configuration, mixer
// and scene manager of the base fixture. A test calls Build() first, then drives the selector by
// messages and reads what its neighbours received.
class SourceSelector : public cZoneObjectsFixture
{
protected:
    // The selector refers to the store and the configuration of the base fixture, so it has to go
    // before the base is torn down.
    void TearDown() override
    {
        Destroy();
        cZoneObjectsFixture::TearDown();
    }
    // Makes a selector for a zone counted from zero; only its name counts from one. With fresh
    // left false the store opens with what an earlier selector left in it, which is how a rebuild
    // is tested. The failing ASSERT at the end leaves only this helper, not the test that called
    // it.
    void Build(UBYTE zone, bool fresh = false)
    {
        Destroy();
        OpenStore(fresh);
        char name[64];
        std::snprintf(name, sizeof(name), "Source Select Controller %02d", zone + 1);
        // Creating and wiring both objects under the message lock keeps messages from being
        // handled while the selector has no MIDI manager yet. The lock is released before pumping.
        SyscallMessagesPollLock();
        mSelector.reset(new cSelector(name, *mStore, zone, mConfiguration));
        mMIDI.reset(new cUnitMIDIManager("MIDI Manager", nullptr, nullptr, nullptr, nullptr, mConfiguration, nullptr,
                                         CHANNELS));
        mSelector->SetMIDIManager(mMIDI.get());
        mMIDI->SetPort(&mMIDIPort);
        SyscallMessagesPollUnLock();
        ASSERT_TRUE(PumpUntilLinked());
    }
    // Also runs before the first Build(), when both pointers are still empty. The selector goes
    // first because it was handed a raw pointer to the MIDI manager. Pumping afterwards lets the
    // messages left by the removal run out before anything new is built.
    void Destroy()
    {
        SyscallMessagesPollLock();
        mSelector.reset();
        mMIDI.reset();
        SyscallMessagesPollUnLock();
        Pump();
    }
    void Set(UWORD parameter, QByteArray const& value) { Send(*mSelector, Method(parameter), value); }
    void Choose(UBYTE source) { Set(cSelector::CURRENT_SOURCE, Byte(source)); }
    void Ticks(int n)
    {
        for (int k = 0; k < n; ++k)
            Tick();
    }
    // The gains the mixer was sent on one of its parameters, as GAINs.
    std::vector<GAIN> Gains(UWORD mixerMethod) const
    {
        // Holds one entry for each message since the last ClearReceived(), oldest first. The size
        // therefore counts the steps sent, and an empty result means that the mixer was left
        // alone.
        std::vector<GAIN> gains;
        for (UWORD w : Words(*mMixer, mixerMethod))
            gains.push_back(UWORDToGain(w));
        return gains;
    }

    std::unique_ptr<cSelector> mSelector;
    std::unique_ptr<cUnitMIDIManager> mMIDI;
    // Members are destroyed in reverse order, so the port would go before the manager that points
    // to it. TearDown() prevents this by resetting the manager while the port still exists.
    cMIDIPortRecorder mMIDIPort;
};

TEST_F(SourceSelector, AFreshSelectorHasNoSourcesAndWaitsForItsRecallFilter)
{
    Build(0, true);
    QByteArray const record = Status(*mSelector);
    ASSERT_EQ(record.size(), cSelector::STATUS_LENGTH);
    // The record opens with version 1, then 80 bytes of source table, 40 of on-levels and 5 that
    // end with the current source at offset 125. Zero on-levels mean 0 dB, not off.
    EXPECT_EQ(Hex(record.left(1 + 80 + 40 + 5)), "01" + std::string(2 * (80 + 40 + 5), '0'));
    for (int j = 0; j < cSelector::MAX_SOURCES; ++j) {
        QByteArray expected = QByteArray("Source") + QByteArray::number(j);
        expected.append(QByteArray(cSelector::NAME_BYTES - expected.size(), '\0'));
        // Names start at 126 and take 17 bytes each, so the twenty of them end at 126 + 340 = 466,
        // where one colour byte per source begins.
        EXPECT_EQ(Hex(record.mid(126 + cSelector::NAME_BYTES * j, cSelector::NAME_BYTES)), Hex(expected)) << j;
        EXPECT_EQ(record[466 + j], '\0');
    }
    EXPECT_EQ(Hex(Synced(*mSelector, Method(cSelector::NUMBER_OF_SOURCES))), "00");
    EXPECT_EQ(Hex(Synced(*mSelector, SourceGain(0))), "8000") << "the current source at its on-level";
    EXPECT_EQ(Hex(Synced(*mSelector, SourceGain(1))), "0000") << "every other off";

    // Scene recalls wait for the zone's recall filter; 10 applies at once.
    QByteArray changed = record;
    changed[466] = 5;
    // A fresh selector has its recall filter set and ignores this form of the record. The same
    // bytes sent as M_ALL_SET_CURRENT_STORE are taken, which shows that the filter and not the
    // record was the reason.
    Send(*mSelector, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, changed);
    EXPECT_EQ(mSelector->GetSourceColour(0), 0);
    Send(*mSelector, M_ALL_SET_CURRENT_STORE, changed);
    EXPECT_EQ(mSelector->GetSourceColour(0), 5);
    mSelector->SetRecallFilter(false);
    changed[466] = 6;
    Send(*mSelector, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, changed);
    EXPECT_EQ(mSelector->GetSourceColour(0), 6);
}

TEST_F(SourceSelector, AChoiceFadesTheNewSourceUpAndTheOthersDownStepByStepOnTheTick)
{
    Build(2, true);
    Set(cSelector::SOURCE_TABLE, Table({{true, 0, 0}, {true, 0, 1}, {true, 0, 2}}));
    // Gains count in 1/256 dB: -1536 is -6 dB and -768 is -3 dB. The two on-levels differ so that
    // a fade to the wrong source's level would show.
    Set(cSelector::ON_LEVEL + 1, GainWord(-1536));
    Set(cSelector::ON_LEVEL + 2, GainWord(-768));
    Set(cSelector::ON_FADE_TIME, Word(100));
    Set(cSelector::OFF_FADE_TIME, Word(50));
    // Every source is linked to its crosspoint in the zone; the links gave it the mixer's value.
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(Subscribers(*mMixer, Crosspoint(j, 2)), 1) << j;
    SyscallMessagesPollLock();
    // Changed in the mixer and not in the selector: the link carries the value back, so the fade
    // down starts from 0 dB. The pump must deliver it before the choice, and the clearing after it
    // keeps this preparation out of the counted steps.
    mMixer->SetParameter(UWORD(Crosspoint(0, 2) - PARAMETER_BASE), 0x8000);   // source 0 playing at 0 dB
    SyscallMessagesPollUnLock();
    Pump();
    mMixer->ClearReceived();
    mMIDIPort.Clear();

    Choose(2);
    // The selector's settings go to MIDI: zone 2, its sources, source 2 current, and the names.
    ASSERT_EQ(mMIDIPort.Sent().size(), 1);
    QString const settings = mMIDIPort.Sent().front();
    EXPECT_TRUE(settings.startsWith(QString("F0 00 6B 3C 50 12 01 00 00 08 02 %1 02")
                                        .arg(mSelector->GetNumberOfSources(), 2, 16, QChar('0'))
                                        .toUpper()))
        << settings.toStdString();
    // The length of 8 takes in the terminator, as names travel with it. The last name's terminator
    // is also the 00 before the closing F7.
    EXPECT_TRUE(settings.contains(cMIDIPortRecorder::Hex(QByteArray("Source2", 8)))) << settings.toStdString();
    EXPECT_TRUE(settings.endsWith("00 F7"));
    EXPECT_TRUE(Gains(Crosspoint(2, 2)).empty()) << "nothing moves before the first ramp";

    // The ramp steps on every fourth tick, so three ticks must send nothing and the next one
    // exactly one gain to each of the two moving sources.
    Ticks(3);
    EXPECT_TRUE(Gains(Crosspoint(2, 2)).empty());
    Ticks(1);
    ASSERT_EQ(Gains(Crosspoint(2, 2)).size(), 1u) << "a step every fourth tick";
    ASSERT_EQ(Gains(Crosspoint(0, 2)).size(), 1u);
    // Far more than the longer fade needs, so a ramp that fails to stop would send too many steps
    // or still report that it is fading.
    Ticks(200);
    EXPECT_FALSE(mSelector->IsFading());

    // Up to -3 dB over about 100 frames, down to off over about 50.
    struct sFade {
        int input;
        GAIN target;
        size_t minSteps, maxSteps;
    };
    // With a step every fourth tick, 100 frames give about 25 steps and 50 give about 12, and the
    // bounds leave room for rounding. Source 1 is neither the old nor the new choice and rests at
    // off already, so it must not be sent anything.
    for (sFade const& f : {sFade{2, -768, 24, 27}, sFade{0, GAIN_OFF, 12, 14}, sFade{1, GAIN_OFF, 0, 0}}) {
        SCOPED_TRACE(f.input);
        std::vector<GAIN> const steps = Gains(Crosspoint(f.input, 2));
        EXPECT_GE(steps.size(), f.minSteps);
        EXPECT_LE(steps.size(), f.maxSteps);
        // Each step has to move strictly towards the target; a repeated gain fails as well as one
        // in the wrong direction.
        for (size_t k = 1; k < steps.size(); ++k)
            EXPECT_TRUE(f.target == GAIN_OFF ? steps[k] < steps[k - 1] : steps[k] > steps[k - 1]) << k;
        if (!steps.empty())
            EXPECT_EQ(steps.back(), f.target);
    }
    EXPECT_EQ(mSelector->GetSourceGain(2).mCurrentGain, -768);
}

TEST_F(SourceSelector, WithoutFadeTimesTheGainsJumpAtOnce)
{
    Build(0, true);
    // One input and one group, so the jump is checked on both kinds of mixer parameter. The fade
    // times stay at the zero of a fresh store.
    Set(cSelector::SOURCE_TABLE, Table({{true, 0, 4}, {true, 1, 3}}));
    EXPECT_EQ(Subscribers(*mMixer, Crosspoint(4, 0)), 1);
    EXPECT_EQ(Subscribers(*mMixer, GroupGain(3)), 1);
    mMixer->ClearReceived();
    Choose(1);
    EXPECT_EQ(Gains(GroupGain(3)), std::vector<GAIN>{0});
    EXPECT_EQ(Gains(Crosspoint(4, 0)), std::vector<GAIN>{GAIN_OFF});
    EXPECT_FALSE(mSelector->IsFading());

    // The current source's new on-level moves its gain at once; another's changes nothing.
    mMixer->ClearReceived();
    // Source 1 is current, so its level of -10 dB goes straight to the mixer. The -2 dB for source
    // 0 is only stored, because that source is off.
    Set(cSelector::ON_LEVEL + 1, GainWord(-2560));
    Set(cSelector::ON_LEVEL + 0, GainWord(-512));
    EXPECT_EQ(Gains(GroupGain(3)), std::vector<GAIN>{-2560});
    EXPECT_TRUE(Gains(Crosspoint(4, 0)).empty());

    // A gain changed in the mixer is the source's gain from then on.
    SyscallMessagesPollLock();
    // A change from the mixer's side, -20 dB, has to reach the selector over the link; otherwise
    // its next fade would start from an outdated gain.
    mMixer->SetParameter(UWORD(GroupGain(3) - PARAMETER_BASE), GainToUWORD(-5120));
    SyscallMessagesPollUnLock();
    Pump();
    EXPECT_EQ(mSelector->GetSourceGain(1).mCurrentGain, -5120);
}

TEST_F(SourceSelector, ASceneSourceAsksForItsSceneAndBecomesCurrentWhenTheSceneIsRecalled)
{
    Build(1, true);
    Set(cSelector::SOURCE_TABLE, Table({{true, 0, 0}, {true, 2, 17}, {true, 2, 23}}));
    // Two sources name scenes, yet the scene manager must carry a single link, since one report of
    // the current scene serves both.
    EXPECT_EQ(Subscribers(*mScenes, cSelector::SCENE_MANAGER_SCENE_METHOD), 1);
    Watch(*mSelector, Method(cSelector::CURRENT_SOURCE));
    mMixer->ClearReceived();
    Choose(2);
    // The selector passes on the table's channel as the scene number: choosing entry 2 asks for
    // scene 23, not for scene 2.
    EXPECT_EQ(Words(*mScenes, cSelector::SCENE_MANAGER_SCENE_METHOD), std::vector<UWORD>{23});
    EXPECT_TRUE(mMixer->Received().isEmpty()) << "a scene source changes no gain";
    Ticks(8);
    EXPECT_TRUE(mMixer->Received().isEmpty());

    // The scene manager reports scene 17: its source is current.
    mWatcher->ClearReceived();
    SyscallMessagesPollLock();
    // Parameter 0 is the scene manager's current scene. The selector looks the reported number up
    // in its table, finds 17 in entry 1 and makes that entry current, and watchers are told as
    // they would be for a direct choice.
    mScenes->SetParameter(0, 17);
    SyscallMessagesPollUnLock();
    Pump();
    EXPECT_EQ(mSelector->GetCurrentSource(), 1);
    EXPECT_EQ(Hex(Values(*mWatcher, Method(cSelector::CURRENT_SOURCE)).back()), "01");
    // A scene no source names changes nothing.
    SyscallMessagesPollLock();
    mScenes->SetParameter(0, 99);
    SyscallMessagesPollUnLock();
    Pump();
    EXPECT_EQ(mSelector->GetCurrentSource(), 1);
}

TEST_F(SourceSelector, SourcesThatAStereoPairTakesAwayAreRemovedAndTheListMovesUp)
{
    Build(0, true);
    // Entry 1, input channel 5, is the one to be taken away. The entries after it are a group and
    // another input, so both kinds have to move up and keep their links.
    Set(cSelector::SOURCE_TABLE, Table({{true, 0, 3}, {true, 0, 5}, {true, 1, 2}, {true, 0, 6}}));
    Set(cSelector::NAME + 1, QByteArray("Lectern"));
    Set(cSelector::NAME + 2, QByteArray("Band"));
    Set(cSelector::COLOUR + 2, Byte(3));
    Set(cSelector::ON_LEVEL + 2, GainWord(-256));
    Watch(*mSelector, Method(cSelector::NUMBER_OF_SOURCES));
    Watch(*mSelector, Method(cSelector::SOURCE_TABLE));
    Watch(*mSelector, Method(cSelector::NAME + 1));

    // Pair 2 covers channels 4 and 5. Channels 3 and 6 belong to the neighbouring pairs 1 and 3,
    // which stay mono, so their sources remain.
    mConfiguration.SetInputStereoPair(2, true);   // inputs 5 and 6: input 6 (channel 5) goes
    SyscallMessagesPollLock();
    // The selector has to be told about the new configuration. It then rebuilds its list and
    // links, so the links are waited for again before they are checked.
    mSelector->NewMixerConfiguration();
    SyscallMessagesPollUnLock();
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(mSelector->GetNumberOfSources(), 3);
    EXPECT_EQ(Hex(Values(*mWatcher, Method(cSelector::NUMBER_OF_SOURCES)).back()), "03");
    // The remaining entries read as 01 00 0003, 01 01 0002 and 01 00 0006: input 3, group 2 and
    // input 6, with no gap where input 5 was.
    EXPECT_EQ(Hex(Values(*mWatcher, Method(cSelector::SOURCE_TABLE)).back().left(12)), "010000030101000201000006");
    // Name, colour and on-level have to move up with their entry. If only the table moved, the
    // group would now carry the name Lectern and the level of the removed input.
    EXPECT_STREQ(mSelector->GetSourceName(1), "Band");
    EXPECT_EQ(mSelector->GetSourceColour(1), 3);
    EXPECT_EQ(mSelector->GetOnLevel(1), -256);
    EXPECT_EQ(Hex(Values(*mWatcher, Method(cSelector::NAME + 1)).back().left(5)), Hex(QByteArray("Band\0", 5)));
    EXPECT_EQ(Subscribers(*mMixer, Crosspoint(5, 0)), 0);
    EXPECT_EQ(Subscribers(*mMixer, Crosspoint(3, 0)), 1);
    EXPECT_EQ(Subscribers(*mMixer, GroupGain(2)), 1);
    EXPECT_EQ(Subscribers(*mMixer, Crosspoint(6, 0)), 1);
}

TEST_F(SourceSelector, OnlyChannelsTheirKindHasAreLinkedAndTheSecondZoneOfAPairLinksNothing)
{
    Build(3, true);
    // Input 17 of a 16-input unit and group 33 would name other parameters of the mixer.
    Set(cSelector::SOURCE_TABLE, Table({{true, 0, 16}, {true, 1, 32}, {true, 0, 65535}, {true, 1, 31},
                                        {true, 0, 0}, {true, 7, 2}}));
    // The count takes in every enabled entry, even those that cannot be linked. Being in the list
    // and having a mixer link are separate matters.
    EXPECT_EQ(mSelector->GetNumberOfSources(), 6);
    // Each pair is the mixer's method and the selector's own gain method, in table order. Only
    // group 31, the last one, and input 0 pass: the other channels are out of range and kind 7 is
    // no known kind.
    std::vector<std::pair<UWORD, UWORD>> const expected = {{GroupGain(31), SourceGain(3)},
                                                           {Crosspoint(0, 3), SourceGain(4)}};
    EXPECT_EQ(mSelector->GetMixerLinks(), expected);
    EXPECT_EQ(Subscribers(*mMixer, Crosspoint(16, 3)), 0);
    EXPECT_EQ(Subscribers(*mMixer, GroupGain(32)), 0);

    // With entry 0 off and 1, 2 on, the list is two long: entry 1 is linked and can be
    // chosen, entry 2 neither.
    Set(cSelector::SOURCE_TABLE, Table({{false, 0, 1}, {true, 0, 2}, {true, 0, 3}}));
    EXPECT_EQ(mSelector->GetNumberOfSources(), 2);
    EXPECT_EQ(mSelector->GetMixerLinks(), (std::vector<std::pair<UWORD, UWORD>>{{Crosspoint(2, 3), SourceGain(1)}}));
    Watch(*mSelector, Method(cSelector::CURRENT_SOURCE));
    // The list is two long, so index 2 is refused although that entry is enabled. A refused choice
    // must not reach the watchers either, or they would show a source that is not current.
    Choose(2);
    EXPECT_EQ(mSelector->GetCurrentSource(), 0);
    EXPECT_TRUE(Values(*mWatcher, Method(cSelector::CURRENT_SOURCE)).empty()) << "not passed on";
    Choose(1);
    EXPECT_EQ(mSelector->GetCurrentSource(), 1);
    EXPECT_EQ(Hex(Values(*mWatcher, Method(cSelector::CURRENT_SOURCE)).back()), "01");

    // Zone 4 as the second zone of the pair 3+4: no links at all.
    mConfiguration.SetZoneStereoPair(1, true);
    SyscallMessagesPollLock();
    mSelector->NewMixerConfiguration();
    SyscallMessagesPollUnLock();
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_TRUE(mSelector->GetMixerLinks().empty());
    EXPECT_EQ(Subscribers(*mMixer, Crosspoint(2, 3)), 0);
}

TEST_F(SourceSelector, NamesAreCutToTheirFieldAndReadOnlyAsFarAsTheMessageGoes)
{
    Build(0, true);
    Watch(*mSelector, Method(cSelector::NAME + 4));
    QByteArray const longName = "Main Hall Lectern Mic";   // 21 characters, no terminator
    Set(cSelector::NAME + 4, longName);
    EXPECT_STREQ(mSelector->GetSourceName(4), "Main Hall Lecter");
    // Watchers get the message itself and not the stored name, so what they hold can be longer
    // than what GetSourceName() returns.
    EXPECT_EQ(Hex(Values(*mWatcher, Method(cSelector::NAME + 4)).back()), Hex(longName)) << "passed on as it came";
    Set(cSelector::NAME + 4, QByteArray("Pod"));   // three bytes, no terminator
    EXPECT_STREQ(mSelector->GetSourceName(4), "Pod");
    // Read back, the name fills its whole field of 17 bytes: three letters and 14 zeros. Nothing
    // of the longer name before it may remain behind the terminator.
    EXPECT_EQ(Hex(Synced(*mSelector, Method(cSelector::NAME + 4))), Hex(QByteArray("Pod") + QByteArray(14, '\0')));
    Set(cSelector::NAME + 4, QByteArray());
    EXPECT_STREQ(mSelector->GetSourceName(4), "Pod") << "an empty message is no name";

    // A status record's name field without a terminator is taken to 16 characters too.
    QByteArray record = Status(*mSelector);
    // Fills all 17 bytes of the first name, so nothing in the field ends it. The last byte has to
    // give way to a terminator, which leaves 16 characters.
    record.replace(126, cSelector::NAME_BYTES, QByteArray(cSelector::NAME_BYTES, 'x'));
    Send(*mSelector, M_ALL_SET_CURRENT_STORE, record);
    EXPECT_STREQ(mSelector->GetSourceName(0), "xxxxxxxxxxxxxxxx");
}

// Names are UTF-8, as the application writes them: one cut to its field never keeps part of a
// character, in a parameter message or a status record alike.
TEST_F(SourceSelector, NamesAreCutWhereAUtf8CharacterStarts)
{
    Build(0, true);
    // A name keeps at most 16 bytes. Thirteen letters and a three-byte character make exactly 16
    // and stay whole; with a four-byte character they make 17, so the whole character is dropped.
    // The literals split after \xBC because a hex escape runs on as long as hex digits follow, and
    // the c of "che" would be read as part of it.
    struct sCase {
        QByteArray sent;
        QByteArray kept;
    } const cases[] = {
        {QByteArray("Fifteen letters") + "\xC3\xBC", "Fifteen letters"},            // ü would need bytes 16-17
        {QByteArray("Fourteen lette") + "\xE2\x82\xAC", "Fourteen lette"},        // so would €
        {QByteArray("Thirteen lett") + "\xE2\x82\xAC", QByteArray("Thirteen lett") + "\xE2\x82\xAC"},   // fits
        {QByteArray("K\xC3\xBC" "che ") + "\xF0\x9F\x94\x8A" + "Nord", QByteArray("K\xC3\xBC" "che ") + "\xF0\x9F\x94\x8A" + "Nord"},
        {QByteArray("Fifteen letters") + "\xE2" + QByteArray(1, '\0'), "Fifteen letters"},   // a character cut short
        {QByteArray("Twelve lette") + "\xF0\x9F\x94\x8A" + "x", QByteArray("Twelve lette") + "\xF0\x9F\x94\x8A"},   // 16 bytes
        {QByteArray("Thirteen lett") + "\xF0\x9F\x94\x8A", "Thirteen lett"},
    };
    for (sCase const& c : cases) {
        Set(cSelector::NAME + 2, c.sent);
        EXPECT_EQ(Hex(QByteArray(mSelector->GetSourceName(2))), Hex(c.kept)) << Hex(c.sent);
    }

    QByteArray record = Status(*mSelector);
    // 14 letters and the two-byte character fill the 16 bytes, and only the z is lost. With 15
    // letters, as in the next record, the character would end at byte 17 and goes as a whole.
    record.replace(126, cSelector::NAME_BYTES, QByteArray(14, 'y') + "\xC3\xBC" + "z");
    Send(*mSelector, M_ALL_SET_CURRENT_STORE, record);
    EXPECT_EQ(Hex(QByteArray(mSelector->GetSourceName(0))), Hex(QByteArray(14, 'y') + "\xC3\xBC"));
    record.replace(126, cSelector::NAME_BYTES, QByteArray(15, 'y') + "\xC3\xBC");
    Send(*mSelector, M_ALL_SET_CURRENT_STORE, record);
    EXPECT_EQ(Hex(QByteArray(mSelector->GetSourceName(0))), Hex(QByteArray(15, 'y')));
}

TEST_F(SourceSelector, RecordsThatCannotBeReadChangeNothing)
{
    Build(0, true);
    Set(cSelector::SOURCE_TABLE, Table({{true, 0, 1}, {true, 0, 2}}));
    QByteArray const before = Status(*mSelector);
    QByteArray record = before;
    // Offset 9 is the enabled byte of entry 2: one version byte, then two entries of four bytes.
    // This and the changed current source make the record differ from the stored state, so a
    // refused record that was applied even in part would show.
    record[1 + 4 * 2] = 1;   // a third source
    record[125] = 2;
    struct sCase {
        char const* what;
        UWORD method;
        QByteArray data;
    };
    QByteArray wrongVersion = record;
    wrongVersion[0] = 2;
    std::vector<sCase> const cases = {
        {"status a byte short", M_ALL_SET_CURRENT_STORE, record.left(cSelector::STATUS_LENGTH - 1)},
        {"status of another version", M_ALL_SET_CURRENT_STORE, wrongVersion},
        {"table a byte short", Method(cSelector::SOURCE_TABLE), Table({{true, 0, 1}, {true, 0, 2}, {true, 0, 3}}).left(79)},
        {"empty on-level", Method(cSelector::ON_LEVEL), QByteArray()},
        {"empty current source", Method(cSelector::CURRENT_SOURCE), QByteArray()},
        {"empty scene report", Method(cSelector::SCENE), QByteArray()},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        Send(*mSelector, c.method, c.data);
        EXPECT_EQ(Hex(Status(*mSelector)), Hex(before));
        EXPECT_EQ(mSelector->GetNumberOfSources(), 2);
    }
    EXPECT_TRUE(mLog.HasError("Mismatch version numbers"));

    // A current source beyond the twenty is not taken from a record; the rest is.
    record[125] = char(200);
    Send(*mSelector, M_ALL_SET_CURRENT_STORE, record);
    EXPECT_EQ(mSelector->GetCurrentSource(), 0);
    EXPECT_EQ(mSelector->GetNumberOfSources(), 3);
}

TEST_F(SourceSelector, DefaultsTakeTheSourcesLinksAndCountWithThem)
{
    Build(0, true);
    Set(cSelector::SOURCE_TABLE, Table({{true, 0, 1}, {true, 1, 2}}));
    Set(cSelector::NAME + 0, QByteArray("Choir"));
    ASSERT_EQ(mSelector->GetMixerLinks().size(), 2u);
    Watch(*mSelector, Method(cSelector::NUMBER_OF_SOURCES));
    // Restoring the defaults empties the table, so the count has to be announced and the links to
    // the old channels given up. A link left behind would let this selector go on moving gains it
    // no longer owns.
    Send(*mSelector, M_ALL_COPY_DEFAULT_TO_CURRENT_STORE);
    EXPECT_EQ(mSelector->GetNumberOfSources(), 0);
    EXPECT_EQ(Hex(Values(*mWatcher, Method(cSelector::NUMBER_OF_SOURCES)).back()), "00");
    EXPECT_TRUE(mSelector->GetMixerLinks().empty());
    EXPECT_EQ(Subscribers(*mMixer, Crosspoint(1, 0)), 0);
    EXPECT_EQ(Subscribers(*mMixer, GroupGain(2)), 0);
    EXPECT_STREQ(mSelector->GetSourceName(0), "Source0");
    mMixer->ClearReceived();
    Choose(1);
    EXPECT_TRUE(mMixer->Received().isEmpty());
}

TEST_F(SourceSelector, MIDIChoosesWithinTheListAndAsksForTheSettings)
{
    Build(4, true);
    Set(cSelector::SOURCE_TABLE, Table({{true, 0, 1}, {true, 0, 2}}));
    Set(cSelector::COLOUR + 1, Byte(6));
    Set(cSelector::NAME + 1, QByteArray("Organ"));
    Watch(*mSelector, Method(cSelector::CURRENT_SOURCE));
    mMIDIPort.Clear();
    SyscallMessagesPollLock();
    // Valid choices are 0 and 1. If 2 were accepted, a third settings message and a second value
    // at the watcher would appear below.
    mSelector->MIDISetSource(2);   // beyond the list
    mSelector->MIDISetSource(1);
    mSelector->MIDIGetSourceSelectorSettings();
    SyscallMessagesPollUnLock();
    Pump();
    // Zone 4, two sources, source 1 current, colours then names; once for the choice and once
    // asked for.
    ASSERT_EQ(mMIDIPort.Sent().size(), 2);
    EXPECT_EQ(mMIDIPort.Sent()[0], mMIDIPort.Sent()[1]);
    QString const settings = mMIDIPort.Sent()[0];
    // The colour of source 0 was not set here, so it is read from the selector; only the 06 of
    // source 1 is fixed by the test.
    QString const colours = QString("%1 06").arg(mSelector->GetSourceColour(0), 2, 16, QChar('0')).toUpper();
    EXPECT_TRUE(settings.startsWith("F0 00 6B 3C 50 12 01 00 00 08 04 02 01 " + colours)) << settings.toStdString();
    EXPECT_TRUE(settings.endsWith(cMIDIPortRecorder::Hex(QByteArray("Organ", 6)) + " F7")) << settings.toStdString();
    EXPECT_EQ(Hex(Values(*mWatcher, Method(cSelector::CURRENT_SOURCE)).back()), "01");
    EXPECT_EQ(Values(*mWatcher, Method(cSelector::CURRENT_SOURCE)).size(), 1u);
}

// The selector is on the router's tick list only while a fade runs. However the fade begins
// (a choice by message or by MIDI, one after a fade the defaults cut short, one in the middle
// of a fade), its steps come in the rounds the ramp's own count gives, a step every fourth
// round counted only over rounds that fade; the selector leaves the list with the pass that
// finds nothing left to move.
TEST_F(SourceSelector, OnTheTickListOnlyWhileAFadeRuns)
{
    auto prepare = [this] {
        Set(cSelector::SOURCE_TABLE, Table({{true, 0, 0}, {true, 0, 1}}));
        Set(cSelector::ON_FADE_TIME, Word(12));
        Set(cSelector::OFF_FADE_TIME, Word(8));
        SyscallMessagesPollLock();
        mMixer->SetParameter(UWORD(Crosspoint(0, 0) - PARAMETER_BASE), 0x8000);   // source 0 playing at 0 dB
        // Puts source 1 at off in the mixer, so both fades have the same starting points each time
        // prepare runs. One case calls it a second time, after an earlier fade.
        mMixer->SetParameter(UWORD(Crosspoint(1, 0) - PARAMETER_BASE), 0);
        SyscallMessagesPollUnLock();
        Pump();
    };
    auto byMIDI = [this](UBYTE source) {
        SyscallMessagesPollLock();
        mSelector->MIDISetSource(source);
        SyscallMessagesPollUnLock();
        Pump();
    };
    using tSteps = std::vector<std::pair<int, int>>;   // (round, input) of each gain sent
    struct sCase {
        char const* how;
        std::function<void()> start;
        tSteps steps;
        int lastRoundOnList;
    };
    // Fades of 12 and 8 frames both take three steps, at rounds 4, 8 and 12. The pass at round 16
    // finds nothing to move and takes the selector off the list, so 15 is the last round that
    // still sees it there.
    tSteps const fade = {{4, 0}, {4, 1}, {8, 0}, {8, 1}, {12, 0}, {12, 1}};
    sCase const cases[] = {
        {"a choice by message", [&] { Choose(1); }, fade, 15},
        {"a choice by MIDI", [&] { byMIDI(1); }, fade, 15},
        {"a choice after a fade cut short by the defaults",
         [&] {
             // Two rounds of the first fade are counted before the defaults end it, and the count
             // is kept. The next fade therefore steps after only two more rounds: 2, 6 and 10, and
             // leaves the list at 14.
             Choose(1);
             Ticks(2);
             Send(*mSelector, M_ALL_COPY_DEFAULT_TO_CURRENT_STORE);
             Ticks(20);
             EXPECT_FALSE(gRegistryRouter->IsObjectOnScan(mSelector.get())) << "the defaults end the fade";
             prepare();
             mMixer->ClearReceived();
             Choose(1);
         },
         {{2, 0}, {2, 1}, {6, 0}, {6, 1}, {10, 0}, {10, 1}}, 13},
        {"a choice in the middle of a fade",
         [&] {
             // Five rounds give one step at the fourth and leave one round counted. Turning back
             // keeps that count, so the steps come at 3, 7 and 11, and the selector leaves the
             // list at 15.
             Choose(1);
             Ticks(5);
             // The collecting loop below starts with nothing seen, so the step already sent has to
             // be cleared or it would be booked to round 1.
             mMixer->ClearReceived();
             Choose(0);
         },
         {{3, 0}, {3, 1}, {7, 0}, {7, 1}, {11, 0}, {11, 1}}, 14},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.how);
        // A new selector for each case starts the round count at zero; a count left by the
        // previous case would shift all the expected rounds.
        Build(0, true);
        prepare();
        // Thirty is two more than a multiple of four. If idle rounds were counted, the first step
        // would come at round 2 instead of 4.
        Ticks(30);
        EXPECT_FALSE(gRegistryRouter->IsObjectOnScan(mSelector.get())) << "idle";
        mMixer->ClearReceived();
        c.start();
        tSteps steps;
        int lastRoundOnList = 0;
        std::vector<GAIN> sent[2];
        for (int round = 1; round <= 40; ++round) {
            Tick();
            for (int input = 0; input < 2; ++input) {
                std::vector<GAIN> const gains = Gains(Crosspoint(input, 0));
                // Gains() returns everything since the last clearing, so only entries beyond those
                // seen in earlier rounds are new. Input 0 is always booked before input 1,
                // whatever order they were sent in within the round.
                for (size_t k = sent[input].size(); k < gains.size(); ++k)
                    steps.push_back({round, input});
                sent[input] = gains;
            }
            // Looked at after the tick, so the round in which the selector leaves the list is no
            // longer counted.
            if (gRegistryRouter->IsObjectOnScan(mSelector.get()))
                lastRoundOnList = round;
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(lastRoundOnList, c.lastRoundOnList);
        EXPECT_FALSE(mSelector->IsFading());
        // The last case turns back and ends on source 0, the others on source 1, so the source
        // that must be off is found as 1 - current.
        UBYTE const current = mSelector->GetCurrentSource();
        EXPECT_EQ(sent[current].back(), 0) << "the current source ends at its on-level";
        EXPECT_EQ(sent[1 - current].back(), GAIN_OFF);
    }
}

TEST_F(SourceSelector, SettingsSurviveARebuildAndTheFadesStartAtRest)
{
    Build(0, true);
    // One source of each kind, so the rebuild has to restore an input, a group and a scene entry.
    Set(cSelector::SOURCE_TABLE, Table({{true, 0, 1}, {true, 1, 2}, {true, 2, 40}}));
    Set(cSelector::ON_LEVEL + 1, GainWord(-1024));
    Set(cSelector::NAME + 2, QByteArray("Evening"));
    Set(cSelector::COLOUR + 0, Byte(2));
    Set(cSelector::ON_FADE_TIME, Word(20));
    Set(cSelector::OFF_FADE_TIME, Word(30));
    Choose(1);
    Ticks(8);   // half way
    ASSERT_TRUE(mSelector->IsFading());
    // Taken in the middle of the fade. The record holds the settings and the current source but
    // not the moving gains, so it can match after the rebuild although the fade is gone.
    QByteArray const before = Status(*mSelector);

    // Opens the store without making it fresh, so everything the new selector knows comes from
    // what the old one saved.
    Build(0);
    EXPECT_EQ(Hex(Status(*mSelector)), Hex(before));
    EXPECT_FALSE(mSelector->IsFading());
    // The interrupted fade is not resumed: the targets are set from the stored choice and
    // on-levels, -4 dB for source 1 and off for the rest.
    EXPECT_EQ(mSelector->GetSourceGain(1).mTargetGain, -1024) << "the current source rests at its on-level";
    EXPECT_EQ(mSelector->GetSourceGain(0).mTargetGain, GAIN_OFF);
    EXPECT_TRUE(mSelector->GetRecallFilter());
}

} // namespace

}  // namespace test_source_selector
