// The soft key and LED setting editor on an offline ZRX-16 run as the connect page runs one:
// each family of function codes loads from a record into the rows and values the page shows
// and is written back into the same record; the functions offered per controller and editor
// type; the function changes that keep or reset their parameters; the level-sensing
// thresholds relative to the top of the range; the Preset Select window; and the pickers,
// which give the chosen channel, preset and paging zones (a stereo zone pair included).
#include "InputStripUnitFixture.h"
#include "LogCapture.h"

#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/IPController/IPCSoftControlSettingBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/IPController/IPCStatusHub.h"
#include "SystemManager/IPController/IPCUnitManager.h"

#include <QSignalSpy>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

namespace test_ipc_soft_control_setting {

namespace {

using cEditor = cIPCSoftControlSettingBackend;
using cSCS = cSoftControlSetting;

// Fixture for the editor tests. Open() must succeed first, since Load() uses mEditor without a
// null check. PairZones() needs the running unit but not the editor, and comes before any picker
// that should show the stereo pair.
class cSoftControlEditorTest : public cInputStripUnitFixture
{
protected:
    // The editor was built on SM() and on the selected slot's mirror, so it is destroyed before
    // the base class takes the unit down.
    void TearDown() override
    {
        mEditor.reset();
        cInputStripUnitFixture::TearDown();
    }

    // Returns false instead of asserting, so each test wraps the call in ASSERT_TRUE and stops
    // there when the unit doesn't run or no slot is selected.
    bool Open()
    {
        if (!RunOffline(nZRXUnitType::ZRX_16_DUNMOLE))
            return false;
        // The slot the controller pages show: its mirror is the editor's owner.
        cIPCUnitManager* mirror = SM().ipcHub() ? SM().ipcHub()->selectedUnitManager() : nullptr;
        if (!mirror)
            return false;
        // The editor gets the mirror by reference and doesn't receive ownership of it here.
        mEditor = std::make_unique<cEditor>(SM(), *mirror);
        return true;
    }
    // Feeds one record to the editor, replacing what an earlier Load() left. Only the record,
    // editor type and controller kind vary between cases; the other arguments stay fixed, so a
    // difference in rows or offered functions comes from those three.
    void Load(cSCS const& record, cEditor::eSoftControlType type = cEditor::PRESS, int kind = nSystemManagerControllers::RP_6_TYPE)
    {
        mEditor->setFromSoftControlSetting(kind, 2, 1, type, record, false);
    }
    // Zones 0-7 with pair 4/5 stereo, as the zone page sets them; true once the strips show it.
    bool PairZones()
    {
        // These are local copies. Nothing reaches the unit until setZonesConfig() is called with
        // both lists.
        QList<bool> pairs = SM().zonesStereoConfig();
        QList<int> xovers = SM().zonesXOverConfig();
        // The pair to be joined has index 2, so the list must hold at least three entries.
        if (pairs.size() < 3)
            return false;
        // Entry p stands for zones 2p and 2p+1, so p == 2 joins zones 4 and 5. All other entries
        // are set to false, which also undoes any pair set before.
        for (int p = 0; p < pairs.size(); ++p)
            pairs[p] = p == 2;
        for (int& x : xovers)
            x = 0;
        SM().setZonesConfig(8, pairs, xovers);
        // The new configuration isn't taken as finished when the call returns. The wait checks the
        // zone count, then that both strips exist before asking for their halves, and last that
        // the system manager is no longer busy. A timeout gives false.
        return WaitFor([this] {
            cZoneChannelBackend const* left = SM().zoneChannelBackend(4);
            cZoneChannelBackend const* right = SM().zoneChannelBackend(5);
            return SM().numberOfZones() == 8 && left && right && left->isStereoLHS() && right->isStereoRHS() &&
                   !SM().isBusy();
        }, 60000);
    }

    // Null until Open() succeeds, and reset in TearDown().
    std::unique_ptr<cEditor> mEditor;
};

// One flag for each row the page can show. The order matters: UsesOf() fills the struct by
// position and UsesText() pairs the flags with names by position. As all are bool, two swapped
// entries still compile and would only show up as wrong row names.
struct sUses {
    bool input, zone, zoneFrom, zoneTo, group, midi, layer, scene, sceneRange, invert, muteType, audio, sensing,
        rangeMin, rangeMax, minusInf, paging, colour, ip;
};

sUses UsesOf(cEditor const& e)
{
    // Positional initialisation, so a new flag must be added at the same place here as in sUses.
    return sUses{e.usesInputChannel(),  e.usesZoneChannel(),    e.usesZoneFromChannel(), e.usesZoneToChannel(),
                 e.usesGroupChannel(),  e.usesMIDI(),           e.usesLayer(),           e.usesScene(),
                 e.usesSceneRange(),    e.usesInvertMute(),     e.usesMuteType(),        e.usesAudioPlayer(),
                 e.usesLevelSensing(),  e.usesLevelRangeMin(),  e.usesLevelRangeMax(),   e.usesMinusInfMin(),
                 e.usesPagingZones(),   e.usesLEDColourChoice(), e.usesIPSetup()};
}

// Turns the flags into one string, so that a failed comparison names the rows instead of printing
// 19 booleans. With input, invert and muteType set it gives "input invert mute"; with none set it
// gives an empty string. Expected strings must use the order of the names array.
QString UsesText(sUses const& u)
{
    bool const flags[] = {u.input,     u.zone,   u.zoneFrom, u.zoneTo,   u.group,    u.midi,    u.layer,
                          u.scene,     u.sceneRange, u.invert, u.muteType, u.audio,  u.sensing, u.rangeMin,
                          u.rangeMax,  u.minusInf, u.paging, u.colour,   u.ip};
    // Parallel to flags. The loop below takes its bound from flags, so a flag without a name here
    // would read past the end of this array.
    char const* names[] = {"input", "zone",  "from",   "to",    "group", "midi",   "layer",
                           "scene", "range", "invert", "mute",  "audio", "sense",  "min",
                           "max",   "-inf",  "paging", "colour", "ip"};
    QStringList on;
    for (size_t i = 0; i < sizeof(flags) / sizeof(flags[0]); ++i)
        if (flags[i])
            on << QString::fromLatin1(names[i]);
    return on.join(QLatin1Char(' '));
}

// Builds a mute record. Functions with a single channel pass 0 as second; crosspoint mutes use
// first as the source and second as the destination.
cSCS Mute(cSCS::eSoftControlFunction function, UBYTE first, UBYTE second, cSCS::eMuteType type, bool invert)
{
    cSCS record;
    record.SetMute(function, cSCS::sMuteData{first, second, type, invert});
    return record;
}
// Builds a level record. The maximum comes before the minimum and both are UWORD, so swapped
// arguments compile unnoticed. Levels count 256 steps per dB with 32768 as 0 dB: 35328 is +10 dB
// and 17408 is -60 dB.
cSCS Level(cSCS::eSoftControlFunction function, UBYTE first, UBYTE second, UWORD maximum, UWORD minimum, bool minusInf)
{
    cSCS record;
    record.SetLevel(function, cSCS::sLevelData{first, second, maximum, minimum, minusInf});
    return record;
}

// One row of the table below. The check function runs after the record has been loaded and covers
// only the values that matter for that family; the rows and the round trip are tested for each
// case by the loop.
struct sFamilyCase {
    char const* what;
    cSCS record;
    cEditor::eSoftControlType type;
    char const* uses;   // the rows shown
    std::function<void(cEditor const&)> check;
};

// Each family of codes: the rows the page shows, the values it shows, and the same record
// built back from the editor.
TEST_F(cSoftControlEditorTest, EachFunctionFamilyLoadsItsRowsAndValuesAndIsWrittenBackUnchanged)
{
    ASSERT_TRUE(Open());
    int const inputs = SM().unitNumberOfInputs();
    int const zones = SM().numberOfZones();
    ASSERT_GT(zones, 0);

    cSCS midi;
    UBYTE const bytes[] = {0x90, 0x3C, 0x7F};
    midi.SetMIDIString(bytes, 3);
    cSCS scene;
    scene.SetSceneRecall(42);
    cSCS layer;
    layer.SetLayer(0);
    cSCS playback;
    playback.SetAudioPlayback(7, 1);
    cSCS sensing;
    // Both thresholds are stored relative to +18 dB, which is 32768 + 18 * 256 = 37376. So -7376
    // stands for 30000 and -20480 stands for 16896.
    sensing.SetLevelSensing(cSCS::sLevelSensingData{14, 3, SWORD(-7376), SWORD(-20480), 120});
    cSCS paging;
    cSCS::sPagingData pagingData{};
    pagingData.mInputChannel = 5;
    // Five zones are set on purpose, one more than the label spells out, so that the shortened
    // form of the label is tested as well.
    pagingData.mZones[0] = pagingData.mZones[1] = pagingData.mZones[4] = pagingData.mZones[8] =
        pagingData.mZones[11] = true;
    paging.SetPaging(pagingData);
    cSCS led;
    led.SetStaticLED(6);
    cSCS ip;
    sCustomIPMessage message{};
    message.mSendType = 1;
    strcpy(message.mAddress, "127.0.0.9");
    message.mPort = 5005;
    // The length counts just the two payload bytes; no terminator is included.
    message.mLength = 2;
    message.mMessage[0] = 'H';
    message.mMessage[1] = 'i';
    ip.SetCustomIPMessage(message);
    cSCS source;
    source.SetZoneControlSource(cSCS::sZoneControlSourceData{2, 0, 35328, 17408, true});
    cSCS select;
    select.SetSceneSelect(10, 29);

    // The same editor takes all these records one after the other, so each case also shows that
    // rows of the previous function are gone after the next load.
    std::vector<sFamilyCase> const cases = {
        {"unused", cSCS(), cEditor::PRESS, "", [](cEditor const& e) { EXPECT_EQ(e.functionIndex(), 0); }},
        {"input mute press", Mute(cSCS::INPUT_MUTE, 3, 0, cSCS::MUTE_TOGGLE, true), cEditor::PRESS,
         "input invert mute",
         [inputs](cEditor const& e) {
             // Channels are zero-based while the maximum is a count, so with N inputs the highest
             // valid channel is N - 1.
             EXPECT_EQ(e.inputChannel(), 3);
             EXPECT_EQ(e.maxInputChannel(), inputs);
             EXPECT_TRUE(e.invertMute());
         }},
        {"zone mute release", Mute(cSCS::ZONE_MUTE, 1, 0, cSCS::MUTE_SET_OFF, false), cEditor::RELEASE, "zone mute",
         [zones](cEditor const& e) {
             EXPECT_EQ(e.zoneChannel(), 1);
             // MUTE_SET_OFF appears as 2, MUTE_SET_ON as 1 in the crosspoint case below. This
             // release case has no invert row, whereas the press case above shows both invert and
             // mute type, and the LED case below shows invert alone.
             EXPECT_EQ(e.muteType(), 2);
             EXPECT_EQ(e.maxZoneChannel(), zones);
         }},
        {"group mute LED", Mute(cSCS::CONTROL_GROUP_MUTE, 31, 0, cSCS::MUTE_SET_ON, true), cEditor::LED,
         "group invert",
         [](cEditor const& e) {
             // 31 is the last of the 32 groups, the upper edge of the range.
             EXPECT_EQ(e.groupChannel(), 31);
             EXPECT_EQ(e.maxGroupChannel(), 32);
         }},
        {"input crosspoint mute", Mute(cSCS::INPUT_XPOINT_MUTE, 4, 2, cSCS::MUTE_SET_ON, false), cEditor::PRESS,
         "input zone invert mute",
         [](cEditor const& e) {
             // For an input crosspoint the record's first channel is the input and the second is
             // the zone; the zone crosspoint case below maps them to the from and to zones
             // instead.
             EXPECT_EQ(e.inputChannel(), 4);
             EXPECT_EQ(e.zoneChannel(), 2);
             EXPECT_EQ(e.muteType(), 1);
         }},
        {"zone crosspoint mute", Mute(cSCS::ZONE_XPOINT_MUTE, 0, 3, cSCS::MUTE_TOGGLE, false), cEditor::PRESS,
         "from to invert mute",
         [](cEditor const& e) {
             EXPECT_EQ(e.zoneFromChannel(), 0);
             EXPECT_EQ(e.zoneToChannel(), 3);
         }},
        {"preset recall", scene, cEditor::PRESS, "scene",
         [](cEditor const& e) {
             EXPECT_EQ(e.sceneIndex(), 42);
             EXPECT_EQ(e.maxScene(), 100);
         }},
        {"external control", midi, cEditor::PRESS, "midi",
         [](cEditor const& e) { EXPECT_EQ(e.midi(), (QList<int>{0x90, 0x3C, 0x7F})); }},
        {"layer change", layer, cEditor::PRESS, "layer",
         [](cEditor const& e) {
             EXPECT_EQ(e.layerIndex(), 0);
             EXPECT_GE(e.maxLayer(), 1);
         }},
        {"audio playback", playback, cEditor::PRESS, "audio",
         [](cEditor const& e) {
             EXPECT_EQ(e.audioTrackIndex(), 7);
             EXPECT_EQ(e.audioTrackMode(), 1);
         }},
        {"level sensing on a zone meter", sensing, cEditor::LED, "zone sense",
         [](cEditor const& e) {
             // The meter decides which channel row applies: with 14 the record's channel 3 is read
             // as a zone, so the zone row shows and the input row doesn't.
             EXPECT_EQ(e.levelSensingMeter(), 14);
             EXPECT_EQ(e.zoneChannel(), 3);
             // The editor shows absolute levels: 37376 - 7376 = 30000 for on, and 37376 - 20480 =
             // 16896 for off.
             EXPECT_EQ(e.levelSensingOn(), 30000);
             EXPECT_EQ(e.levelSensingOff(), 16896);   // -62 dB
             EXPECT_EQ(e.levelSensingHold(), 120);
         }},
        {"input level up", Level(cSCS::INPUT_LEVEL_UP, 6, 0, 33048, 27648, false), cEditor::PRESS,
         "input min max -inf",
         [](cEditor const& e) {
             EXPECT_EQ(e.inputChannel(), 6);
             // The up and plain level functions show both limits. The down functions in the cases
             // below show only the minimum, though the maximum is still kept and written back.
             EXPECT_EQ(e.levelRangeMax(), 33048);
             EXPECT_EQ(e.levelRangeMin(), 27648);
             EXPECT_EQ(e.maxInputChannel(), 0);   // a level function sets no maxima
         }},
        {"zone level down", Level(cSCS::ZONE_LEVEL_DOWN, 2, 0, 35328, 17408, true), cEditor::PRESS, "zone min -inf",
         [](cEditor const& e) { EXPECT_TRUE(e.minusInfMin()); }},
        {"group level", Level(cSCS::CONTROL_GROUP_LEVEL, 9, 0, 32768, 20000, false), cEditor::PRESS,
         "group min max -inf", [](cEditor const& e) { EXPECT_EQ(e.groupChannel(), 9); }},
        {"input crosspoint down", Level(cSCS::INPUT_XPOINT_DOWN, 1, 5, 32768, 20000, false), cEditor::PRESS,
         "input zone min -inf",
         [](cEditor const& e) {
             EXPECT_EQ(e.inputChannel(), 1);
             EXPECT_EQ(e.zoneChannel(), 5);
         }},
        {"zone crosspoint level", Level(cSCS::ZONE_XPOINT_LEVEL, 1, 6, 32768, 20000, false), cEditor::PRESS,
         "from to min max -inf",
         [](cEditor const& e) {
             EXPECT_EQ(e.zoneFromChannel(), 1);
             EXPECT_EQ(e.zoneToChannel(), 6);
         }},
        {"paging", paging, cEditor::PRESS, "input paging",
         [](cEditor const& e) {
             EXPECT_EQ(e.inputChannel(), 5);
             // Zones 0, 1, 4, 8 and 11 are shown one-based. The label lists the first four and
             // puts dots in place of the rest.
             EXPECT_EQ(e.pagingZonesLabel(), QStringLiteral("Zn 1,2,5,9..."));
             EXPECT_TRUE(e.showOnlyPress());
         }},
        {"static LED", led, cEditor::LED, "colour", [](cEditor const& e) { EXPECT_EQ(e.rgbColour(), 6); }},
        {"IP control", ip, cEditor::PRESS, "ip",
         [](cEditor const& e) {
             EXPECT_EQ(e.customIPSendType(), 1);
             EXPECT_EQ(e.customIPAddress(), QStringLiteral("127.0.0.9"));
             EXPECT_EQ(e.customIPPortNumber(), 5005);
             // The payload of an IP message is read through midi(), the same accessor that serves
             // the external control string.
             EXPECT_EQ(e.midi(), (QList<int>{'H', 'i'}));
         }},
        {"zone source select", source, cEditor::PRESS, "zone min max -inf",
         [zones](cEditor const& e) {
             EXPECT_EQ(e.zoneChannel(), 2);
             // Unlike the level functions, this one does set the zone maximum, although it shows
             // the same limit rows.
             EXPECT_EQ(e.maxZoneChannel(), zones);
         }},
        {"preset select", select, cEditor::PRESS, "range",
         [](cEditor const& e) {
             // 10 to 29 inclusive is 20 presets, the widest range the editor keeps when a limit is
             // changed.
             EXPECT_EQ(e.sceneIndexLow(), 10);
             EXPECT_EQ(e.sceneIndexHigh(), 29);
         }},
    };
    for (sFamilyCase const& c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.record, c.type);
        EXPECT_TRUE(mEditor->active());
        EXPECT_EQ(UsesText(UsesOf(*mEditor)), QString::fromLatin1(c.uses));
        c.check(*mEditor);
        // The comparison covers the whole record, so values whose rows are hidden must survive the
        // round trip too, such as the maximum of a down function. The function code is printed on
        // failure to tell which record came back.
        EXPECT_TRUE(mEditor->BuildSoftControlSetting() == c.record)
            << "function " << mEditor->BuildSoftControlSetting().GetFunction();
    }

    // Unknown codes show no rows; disabling makes the editor inactive.
    mEditor->disable();
    EXPECT_FALSE(mEditor->active());
    EXPECT_TRUE(mEditor->availableFunctions().isEmpty());
    // 31 is one above the highest code offered in any list of the next test, so it has to fall
    // back to the unknown label.
    EXPECT_EQ(mEditor->functionLabelForFunctionType(31), QStringLiteral("Unknown function type"));
    EXPECT_EQ(mEditor->functionLabelForFunctionType(23), QStringLiteral("IP Control"));
}

TEST_F(cSoftControlEditorTest, EachControllerAndEditorTypeOffersItsFunctionsAndPlaybackOnlyWhenConnected)
{
    ASSERT_TRUE(Open());
    // The lists below contain function 6, which is offered only while the connected unit has
    // playback. Without this check a missing 6 would look like an error in the lists.
    ASSERT_TRUE(SM().connectedUnitHasPlayback());
    struct sCase {
        int kind;
        cEditor::eSoftControlType type;
        QList<int> offered;
    };
    // These ten codes are offered as one block. They appear in the press and release lists of the
    // slots below, but in no LED list and not on the front panel.
    QList<int> const steps{11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    // The order is compared too, as it is the order of the offered list. In these cases 8 and 22
    // belong to LED editors only, 21 to press only, and 4 and 23 to press and release. Code 5 is
    // absent on the GPIO, level-sensing and front panel kinds.
    std::vector<sCase> const cases = {
        {nSystemManagerControllers::RP_8_TYPE, cEditor::PRESS, QList<int>{0, 1, 2, 7, 9, 10} + steps + QList<int>{3, 4, 5, 6, 21, 23}},
        {nSystemManagerControllers::RP_8_TYPE, cEditor::RELEASE, QList<int>{0, 1, 2, 7, 9, 10} + steps + QList<int>{3, 4, 5, 6, 23}},
        {nSystemManagerControllers::RP_1_TYPE, cEditor::LED, {0, 1, 2, 7, 9, 10, 3, 5, 6, 8, 22}},
        {nSystemManagerControllers::RP_GPIO_TYPE, cEditor::PRESS, QList<int>{0, 1, 2, 7, 9, 10} + steps + QList<int>{3, 4, 6, 21, 23}},
        {nSystemManagerControllers::INTERNAL_GPIO_TYPE, cEditor::LED, {0, 1, 2, 7, 9, 10, 3, 6, 8, 22}},
        {nSystemManagerControllers::LEVEL_SENSING_TYPE, cEditor::RELEASE, QList<int>{0, 1, 2, 7, 9, 10} + steps + QList<int>{3, 4, 6, 23}},
        {nSystemManagerControllers::FRONT_PANEL_TYPE, cEditor::PRESS,
         {0, 1, 2, 7, 9, 10, 24, 25, 26, 27, 28, 3, 30, 4, 6, 21, 23, 29}},
        {nSystemManagerControllers::FRONT_PANEL_TYPE, cEditor::RELEASE, {0, 1, 2, 7, 9, 10, 3, 4, 6, 23}},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " type " << c.type);
        // An unused record is loaded, so the list can depend only on the controller kind and the
        // editor type.
        Load(cSCS(), c.type, c.kind);
        EXPECT_EQ(mEditor->availableFunctions(), c.offered);
    }
    EXPECT_EQ(mEditor->functionLabelForFunctionType(22), QStringLiteral("Static LED"));
    Load(cSCS(), cEditor::LED, nSystemManagerControllers::RP_GPIO_TYPE);
    // The label of code 22 follows the loaded controller kind, so it must be asked for after the
    // Load() of a GPIO slot.
    EXPECT_EQ(mEditor->functionLabelForFunctionType(22), QStringLiteral("Static State"));

    // Mute rows by editor type on a GPIO slot: invert on the LED only.
    Load(Mute(cSCS::ZONE_MUTE, 0, 0, cSCS::MUTE_TOGGLE, false), cEditor::PRESS, nSystemManagerControllers::RP_GPIO_TYPE);
    // The same kind of press on the default RP_6_TYPE shows an invert row, so it is the slot kind
    // that hides it here.
    EXPECT_FALSE(mEditor->usesInvertMute());
    EXPECT_TRUE(mEditor->usesMuteType());
    Load(Mute(cSCS::ZONE_MUTE, 0, 0, cSCS::MUTE_TOGGLE, false), cEditor::LED, nSystemManagerControllers::RP_GPIO_TYPE);
    EXPECT_TRUE(mEditor->usesInvertMute());
    EXPECT_FALSE(mEditor->usesMuteType());

    // The record is loaded again after the connection is dropped, and the offered list is read
    // from that load.
    TSM().PretendNotConnected();
    Load(cSCS(), cEditor::PRESS, nSystemManagerControllers::RP_8_TYPE);
    // The connected press list for this kind has 6 + 10 + 6 = 22 entries; losing code 6 leaves 21.
    EXPECT_EQ(mEditor->availableFunctions().size(), 21);
    EXPECT_FALSE(mEditor->availableFunctions().contains(6));
}

TEST_F(cSoftControlEditorTest, FunctionChangesKeepLevelParametersOnlyBetweenLikeLevelsAndOtherwiseApplyDefaults)
{
    ASSERT_TRUE(Open());
    // -20 dB to +5 dB on input 4.
    Load(Level(cSCS::INPUT_LEVEL_UP, 4, 0, 32768 + 5 * 256, 32768 - 20 * 256, false));
    // The spy is created after Load(), so it counts only the signal of the function change.
    QSignalSpy core(mEditor.get(), SIGNAL(coreChanged()));
    // An up and a down function count as alike, so the range carries over although one is for
    // inputs and the other for zones.
    mEditor->setFunctionIndex(cSCS::ZONE_LEVEL_DOWN);
    EXPECT_EQ(core.count(), 1);
    EXPECT_EQ(mEditor->levelRangeMin(), 32768 - 20 * 256);
    EXPECT_EQ(mEditor->levelRangeMax(), 32768 + 5 * 256);
    EXPECT_FALSE(mEditor->minusInfMin());
    // The input channel keeps its value while its row is hidden; the maximum checked above does
    // the same.
    EXPECT_EQ(mEditor->inputChannel(), 4);
    EXPECT_TRUE(mEditor->usesZoneChannel());
    EXPECT_FALSE(mEditor->usesInputChannel());
    EXPECT_FALSE(mEditor->usesLevelRangeMax());

    // Moves the group away from 0 so that the reset by the next function change can be seen.
    mEditor->setGroupChannel(7);
    mEditor->setFunctionIndex(cSCS::CONTROL_GROUP_LEVEL);
    // From a down function to a plain level the range isn't kept. The defaults are -60 dB (17408)
    // to +10 dB (35328) with minus infinity on, and the group goes back to 0.
    EXPECT_EQ(mEditor->levelRangeMin(), 17408);
    EXPECT_EQ(mEditor->levelRangeMax(), 35328);
    EXPECT_TRUE(mEditor->minusInfMin());
    EXPECT_EQ(mEditor->groupChannel(), 0);

    Load(cSCS());
    mEditor->setFunctionIndex(cSCS::ZONE_XPOINT_LEVEL);
    EXPECT_EQ(mEditor->zoneFromChannel(), 0);
    // The default destination differs from the default source, so the new crosspoint doesn't point
    // a zone at itself.
    EXPECT_EQ(mEditor->zoneToChannel(), 2);

    mEditor->setFunctionIndex(cSCS::STATIC_LED);
    EXPECT_EQ(mEditor->rgbColour(), 1);
    EXPECT_TRUE(mEditor->usesLEDColourChoice());

    // The lambda is called on the spot to build a record in which address, port, send type and
    // length are all non-zero, so each reset below is visible.
    Load([] {
        cSCS record;
        sCustomIPMessage message{};
        strcpy(message.mAddress, "127.0.0.2");
        message.mPort = 80;
        message.mSendType = 1;
        message.mLength = 1;
        record.SetCustomIPMessage(message);
        return record;
    }());
    // Leaving IP control and coming back must not restore the old message. The payload is checked
    // as well, because both functions use midi() for their bytes.
    mEditor->setFunctionIndex(cSCS::EXTERNAL_CONTROL);
    mEditor->setFunctionIndex(cSCS::IP_CONTROL);
    EXPECT_TRUE(mEditor->customIPAddress().isEmpty());
    EXPECT_EQ(mEditor->customIPPortNumber(), 0);
    EXPECT_EQ(mEditor->customIPSendType(), 0);
    EXPECT_TRUE(mEditor->midi().isEmpty());

    // The level-sensing position moves between input and zone meters, keeping both channels.
    Load(cSCS());
    mEditor->setFunctionIndex(cSCS::LEVEL_SENSING);
    // Both channels are set to different values before the meter moves, so a mix-up or reset of
    // either would be noticed.
    mEditor->setInputChannel(3);
    mEditor->setZoneChannel(1);
    mEditor->setLevelSensingMeter(2);
    EXPECT_TRUE(mEditor->usesInputChannel());
    // Meter 2 reads an input and meter 14 a zone. Only the visible row changes; the channel of the
    // other kind stays stored.
    mEditor->setLevelSensingMeter(14);
    EXPECT_FALSE(mEditor->usesInputChannel());
    EXPECT_TRUE(mEditor->usesZoneChannel());
    EXPECT_EQ(mEditor->inputChannel(), 3);
    EXPECT_EQ(mEditor->zoneChannel(), 1);
    // Thresholds go to the record relative to +18 dB.
    mEditor->levelSensingOnDriver()->SetValue(30000);
    EXPECT_EQ(mEditor->levelSensingOn(), 30000);
    // 30000 - 37376 = -7376, the reverse of the conversion done on loading.
    EXPECT_EQ(mEditor->BuildSoftControlSetting().GetLevelSensingData().mOnThreshold, -7376);
    // The record has a single channel field. With a zone meter chosen it takes the zone channel 1,
    // not the input channel 3.
    EXPECT_EQ(mEditor->BuildSoftControlSetting().GetLevelSensingData().mChannel, 1);
    QSignalSpy hold(mEditor->levelSensingHoldDriver(), SIGNAL(networkValueChanged()));
    mEditor->setLevelSensingHold(12.7f);
    // The fraction is dropped, not rounded: 12.7 becomes 12.
    EXPECT_EQ(mEditor->levelSensingHold(), 12);
    EXPECT_EQ(hold.count(), 1);

    // A Preset Select range spans at most 20 presets.
    struct sRange {
        int low, high;
        bool setLow;
        int value, wantLow, wantHigh;
    };
    // The limit just set wins and the other one follows. Low 30 above high 9 pulls high up to 30;
    // low 5 with high 40 cuts high to 5 + 19 = 24. High 3 below low 10 pulls low down to 3; high
    // 40 with low 10 raises low to 40 - 19 = 21.
    for (sRange const& r : {sRange{0, 9, true, 30, 30, 30}, sRange{0, 40, true, 5, 5, 24},
                            sRange{10, 20, false, 3, 3, 3}, sRange{10, 20, false, 40, 21, 40}}) {
        cSCS select;
        select.SetSceneSelect(UWORD(r.low), UWORD(r.high));
        Load(select);
        // The low limit goes through its setter and the high one through a picker answer, so both
        // ways of changing the range are covered.
        if (r.setLow)
            mEditor->setSceneIndexLow(r.value);
        else
            mEditor->gridItemChosen(cEditor::GRID_SCENE_HIGH, r.value, 0);
        EXPECT_EQ(mEditor->sceneIndexLow(), r.wantLow) << r.low << "-" << r.high << " set " << r.value;
        EXPECT_EQ(mEditor->sceneIndexHigh(), r.wantHigh) << r.low << "-" << r.high << " set " << r.value;
    }

    // A control string longer than the record holds is cut, never written past 50 bytes.
    Load(cSCS());
    mEditor->setFunctionIndex(cSCS::EXTERNAL_CONTROL);
    QList<int> tooLong;
    for (int i = 0; i < 60; ++i)
        tooLong << i;
    // The capture must exist before setMIDI(), or the error about the cut would be missed.
    cLogCapture log;
    mEditor->setMIDI(tooLong);
    EXPECT_EQ(mEditor->midi().size(), 50);
    // The length in the record must match the cut list, not the 60 values passed in.
    EXPECT_EQ(mEditor->BuildSoftControlSetting().GetSoftSwitchMIDIStringData().mLength, 50);
    EXPECT_TRUE(log.HasError(QStringLiteral("cut to 50")));
}

TEST_F(cSoftControlEditorTest, PickersOfferTheUnitsChannelsAndGiveTheChosenChannelPresetAndPagingZones)
{
    ASSERT_TRUE(Open());
    // The pair has to be in place before the pickers are created, because the item texts and
    // visibility checked below depend on it.
    ASSERT_TRUE(PairZones());
    Load(Mute(cSCS::INPUT_XPOINT_MUTE, 2, 1, cSCS::MUTE_TOGGLE, false));

    // The caller owns the returned picker, hence the unique_ptr; the same goes for the other
    // create functions used here.
    std::unique_ptr<cGridSelectionTabsBackend> inputs(mEditor->createInputChannelGridSelection());
    ASSERT_TRUE(inputs);
    EXPECT_EQ(inputs->title(), QStringLiteral("Select input channel"));
    EXPECT_EQ(inputs->gridType(), cEditor::GRID_INPUT);
    EXPECT_TRUE(inputs->isSingleSelectionMode());
    // The picker reports to the editor, which receives the choice through gridItemChosen()
    // together with the grid type.
    EXPECT_EQ(inputs->resultObject(), mEditor.get());
    ASSERT_EQ(inputs->grids()->count(), 1);
    cGridSelectionBackend* grid = inputs->grids()->at(0);
    EXPECT_EQ(grid->columns(), 8);
    ASSERT_EQ(grid->items()->count(), SM().unitNumberOfInputs());
    // Input 2 comes from the loaded record, and param1 carries the zero-based channel that is
    // handed back as the answer.
    EXPECT_TRUE(grid->items()->at(2)->highlighted());
    EXPECT_EQ(grid->items()->at(2)->param1(), 2);

    std::unique_ptr<cGridSelectionTabsBackend> zones(mEditor->createZoneChannelGridSelection());
    ASSERT_TRUE(zones);
    EXPECT_EQ(zones->title(), QStringLiteral("Select zone channel"));
    cGridSelectionBackend* zoneGrid = zones->grids()->at(0);
    // A stereo pair doesn't shorten the list. The right half stays as a hidden item, so an item's
    // position still equals its zone index.
    ASSERT_EQ(zoneGrid->items()->count(), 8);
    EXPECT_TRUE(zoneGrid->items()->at(1)->highlighted());
    // The left half, index 4, is labelled with both one-based numbers; a mono zone such as index 3
    // carries just its own.
    EXPECT_TRUE(zoneGrid->items()->at(4)->text().startsWith(QStringLiteral("5/6: ")))
        << zoneGrid->items()->at(4)->text().toStdString();
    EXPECT_FALSE(zoneGrid->items()->at(5)->visible());
    EXPECT_TRUE(zoneGrid->items()->at(3)->text().startsWith(QStringLiteral("4: ")));

    std::unique_ptr<cGridSelectionTabsBackend> to(mEditor->createZoneToChannelGridSelection());
    EXPECT_EQ(to->gridType(), cEditor::GRID_ZONE_TO);

    std::unique_ptr<cGridSelectionTabsBackend> groups(mEditor->createGroupChannelGridSelection());
    EXPECT_EQ(groups->title(), QStringLiteral("Select Control Group"));
    ASSERT_EQ(groups->grids()->at(0)->items()->count(), 32);
    EXPECT_TRUE(groups->grids()->at(0)->items()->at(mEditor->groupChannel())->highlighted());

    // The answers set the field of their grid type, and only a change applies.
    QSignalSpy input(mEditor.get(), SIGNAL(inputChannelChanged()));
    // The same answer is given twice: the second changes nothing, so the signal count stays at 1.
    mEditor->gridItemChosen(cEditor::GRID_INPUT, 9, 0);
    mEditor->gridItemChosen(cEditor::GRID_INPUT, 9, 0);
    EXPECT_EQ(mEditor->inputChannel(), 9);
    EXPECT_EQ(input.count(), 1);
    mEditor->gridItemChosen(cEditor::GRID_ZONE, 6, 0);
    EXPECT_EQ(mEditor->zoneChannel(), 6);
    // For this crosspoint mute the input lands in the first channel and the zone in the second, so
    // the picker answers reach the right halves of the record.
    EXPECT_EQ(mEditor->BuildSoftControlSetting().GetMuteData().mChannel, 9);
    EXPECT_EQ(mEditor->BuildSoftControlSetting().GetMuteData().mSecondChannel, 6);
    // Group and preset have no row under the loaded crosspoint function, yet an answer still sets
    // their field.
    mEditor->gridItemChosen(cEditor::GRID_GROUP, 17, 0);
    EXPECT_EQ(mEditor->groupChannel(), 17);
    mEditor->gridItemChosen(cEditor::GRID_SCENE, 77, 0);
    EXPECT_EQ(mEditor->sceneIndex(), 77);

    // Preset picker: laid out by the system manager, answering to this editor.
    std::unique_ptr<cGridSelectionTabsBackend> presets(mEditor->createSceneGridSelection());
    ASSERT_TRUE(presets);
    EXPECT_EQ(presets->title(), QStringLiteral("Select Preset"));
    EXPECT_EQ(presets->gridType(), cEditor::GRID_SCENE);
    EXPECT_EQ(presets->resultObject(), mEditor.get());

    // Paging zones: several choices; a chosen left half brings its right half.
    cSCS paging;
    cSCS::sPagingData data{};
    // Starts with zone 1 alone, which isn't in the later choice, so it can be seen whether the old
    // selection is dropped.
    data.mZones[1] = true;
    paging.SetPaging(data);
    Load(paging);
    std::unique_ptr<cGridSelectionTabsBackend> pagingPicker(mEditor->createPagingZonesGridSelection());
    EXPECT_EQ(pagingPicker->title(), QStringLiteral("Select Paging Zone Channels"));
    EXPECT_TRUE(pagingPicker->isSingleParamMode());
    cGridSelectionBackend* pagingGrid = pagingPicker->grids()->at(0);
    ASSERT_EQ(pagingGrid->items()->count(), 8);
    EXPECT_TRUE(pagingGrid->items()->at(1)->selected());
    EXPECT_FALSE(pagingGrid->items()->at(0)->selected());
    QSignalSpy label(mEditor.get(), SIGNAL(pagingZonesLabelChanged()));
    // The answer is the complete new set, not an addition: zone 1 goes, 0 and 4 come, and 4 brings
    // its right half 5. The label shows them one-based as 1, 5 and 6, after a single change
    // signal.
    mEditor->gridItemsChosen(cEditor::GRID_PAGING_ZONES, {0, 4});
    EXPECT_EQ(label.count(), 1);
    EXPECT_EQ(mEditor->pagingZonesLabel(), QStringLiteral("Zn 1,5,6"));
    // The array is left uninitialised, so the entries tested below, false ones included, have to
    // be written by ApplyPagingZonesToSimpleArray().
    bool zones64[64];
    mEditor->ApplyPagingZonesToSimpleArray(zones64);
    EXPECT_TRUE(zones64[0] && zones64[4] && zones64[5]);
    EXPECT_FALSE(zones64[1]);
    // An empty choice is a valid answer that clears all zones, and the label then says so in
    // words.
    mEditor->gridItemsChosen(cEditor::GRID_PAGING_ZONES, {});
    EXPECT_EQ(mEditor->pagingZonesLabel(), QStringLiteral("No Zones Set"));
}

}   // namespace

}   // namespace test_ipc_soft_control_setting
