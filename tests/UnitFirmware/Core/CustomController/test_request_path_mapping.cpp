// The request paths of the custom controllers against the objects and parameters they name:
// every form once on a 64-input unit with 16 zones (inputs 6/7 and zones 2/3 stereo pairs),
// the channel counts of the 16-channel unit, and the failures (numbers out of range, words
// the unit does not know, paths too short or malformed), each answered with mapping word 1
// and the one empty entry after whatever the form had already given.
#include "LogCapture.h"

#include "UnitFirmware/Core/CustomController/RequestPathMapping.h"

#include "Common/MixerConfiguration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_request_path_mapping {

namespace {

using CustomController::cRequestPathMapping;
using tList = std::vector<std::pair<std::string, UWORD>>;

// Resolve takes the name of the scene-name object from its caller, so the tests hand this one in
// and expect it back in the entries. Scene n is parameter 0x1001 + n there: scene 499 (0x1F3)
// gives 0x11F4.
constexpr char const* SCENE_NAMES = "Custom Controller Scene Names";
// The whole entry list when a path fails before it has given anything. A path that fails later has
// its earlier entries first and then this same empty one.
tList const FAILED{{"", 0}};

// One row of the tables below: a path and what it must resolve to on the paired unit. Both tables
// use it, so success and failure go through the same checks.
struct sCase
{
    char const* path;
    // 0 for a path that resolves, 1 for one that fails.
    UWORD word;
    // Compared as a vector, so order and repeats count: "playback" must give 0x1006, 0x1007 and
    // 0x1002 in that order, and "paging/7/3/2/99/x" gives 0x4182 twice because zones 3 and 2 are
    // one pair.
    tList entries;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of sCase.
// Without it a failing row would be shown as raw bytes and not by its path.
void PrintTo(sCase const& c, std::ostream* os) { *os << '"' << c.path << '"'; }

// The 64-channel unit of the cases: 16 zones, inputs 6/7 and zones 2/3 joined.
cMixerConfiguration PairedConfiguration()
{
    cMixerConfiguration configuration(64, 64);
    // The first zone number refused is therefore 16: "mute/zone/15" resolves and "mute/zone/16"
    // does not.
    configuration.SetNumberOfZones(16);
    // The argument is the number of the pair, not of a channel: pair 3 is inputs 2 * 3 = 6 and 7.
    // Controls of either side then land on the even one, so "mute/ip/7" gives 0x7080 + 6 = 0x7086,
    // the same as "mute/ip/6".
    configuration.SetInputStereoPair(3, true);
    // Pair 1 is zones 2 and 3, so "sendlevel/ip/7/zone/3" becomes input 6 and zone 2: 0x2000 + 64
    // * 6 + 2 = 0x2182. The "meter" points and the zone limiter are not folded:
    // "meter/postpre/zone/3" stays at 0x1288 + 3 = 0x128B.
    configuration.SetZoneStereoPair(1, true);
    return configuration;
}

// Holds both outputs of one Resolve call, so that a test can compare them after the call.
struct sResult
{
    // Neither 0 nor 1, so a call that leaves the word unwritten fails the comparison whichever
    // answer was expected.
    UWORD word = 0xBEEF;
    tList entries;
};

// Runs one path with outputs that start out dirty. The default of 8 mic mixers is what makes
// "amminout/7" resolve and "amminout/8" fail in the tables; a test of that bound passes its own
// number.
sResult Resolve(cRequestPathMapping const& mapping, std::string const& path, cMixerConfigurationBase const& mixer,
                UBYTE amms = 8)
{
    // If the call appended without clearing, this pair would stand ahead of the expected entries
    // and every comparison of entries would fail.
    cRequestPathMapping::tEntries entries{{"left over", 0x1234}};   // emptied first
    sResult result;
    mapping.Resolve(path, result.word, entries, SCENE_NAMES, mixer, amms);
    // Copied into the list type of the expected values, so that the two can be compared directly
    // with EXPECT_EQ.
    result.entries.assign(entries.begin(), entries.end());
    return result;
}

// Adds nothing to the GoogleTest base, but TEST_P and both instantiations need a class of this
// name to tie the rows to the test body.
class PathMappingTest : public ::testing::TestWithParam<sCase>
{
};

// Runs once for each row of both tables. Every row must also leave the error log empty, the
// failing ones included, so a refused path is answered through its word and entries and not by a
// trace.
TEST_P(PathMappingTest, ResolvesAsTheFormsSay)
{
    // Must exist before the call, or a trace written while the path resolves would not be seen by
    // the check at the end.
    cLogCapture log;
    cMixerConfiguration const configuration = PairedConfiguration();
    sResult const r = Resolve(cRequestPathMapping(64, 64), GetParam().path, configuration);
    EXPECT_EQ(r.word, GetParam().word);
    EXPECT_EQ(r.entries, GetParam().entries);
    // Only an unknown metering point of a valid channel is worth a trace.
    EXPECT_TRUE(log.Errors().isEmpty()) << log.Errors().join('\n').toStdString();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EveryForm, PathMappingTest, ::testing::Values(
    sCase{"mute/ip/7", 0, {{"Mixer", 0x7086}}},
    sCase{"mute/ip/6", 0, {{"Mixer", 0x7086}}},
    sCase{"mute/ip/5", 0, {{"Mixer", 0x7085}}},
    sCase{"mute/ip/63", 0, {{"Mixer", 0x70BF}}},
    sCase{"mute/zone/3", 0, {{"Mixer", 0x71C2}}},
    sCase{"mute/zone/15", 0, {{"Mixer", 0x71CF}}},
    sCase{"mute/controlgrp/31", 0, {{"Mixer", 0x72DF}}},
    sCase{"levelup/zone/3", 0, {{"Mixer", 0x7102}}},
    sCase{"leveldown/ip/7", 0, {{"Mixer", 0x7006}}},
    sCase{"mainlevel/controlgrp/0", 0, {{"Mixer", 0x7280}}},
    sCase{"faderonoff/ip/0", 0, {{"Mixer", 0x7000}}},
    sCase{"faderstart/zone/0", 0, {{"Mixer", 0x7100}}},
    sCase{"playback", 0, {{"Playback Manager", 0x1006}, {"Playback Manager", 0x1007}, {"Playback Manager", 0x1002}}},
    sCase{"sendlevel/ip/7/zone/3", 0, {{"Mixer", 0x2182}}},
    sCase{"sendlevel/zone/3/ip/7", 0, {{"Mixer", 0x2182}}},
    sCase{"sendlevelup/ip/0/zone/0", 0, {{"Mixer", 0x2000}}},
    sCase{"sendleveldown/zone/15/zone/0", 0, {{"Mix Mixer", 0x23C0}}},
    sCase{"xpmute/zone/1/zone/3", 0, {{"Mix Mixer", 0x4042}}},
    sCase{"xpmute/ip/7/zone/3", 0, {{"Mixer", 0x4182}}},
    sCase{"outputBal/any/zone/3", 0, {{"Mixer", 0x7242}}},
    sCase{"outputBal/x/zone/2", 0, {{"Mixer", 0x7242}}},
    sCase{"sourcesel/0", 0, {{"Source Select Controller 01", 0x103F}, {"Source Select Controller 01", 0x1040},
                             {"Source Select Controller 01", 0x1015}, {"Source Select Controller 01", 0x1029}}},
    sCase{"sourcesel/63", 0, {{"Source Select Controller 64", 0x103F}, {"Source Select Controller 64", 0x1040},
                              {"Source Select Controller 64", 0x1015}, {"Source Select Controller 64", 0x1029}}},
    sCase{"meter/postpre/ip/7", 0, {{"Metering Repeater", 0x100F}}},
    sCase{"meter/postpeq/ip/0", 0, {{"Metering Repeater", 0x1048}}},
    sCase{"meter/postcomp/ip/1", 0, {{"Metering Repeater", 0x1089}}},
    sCase{"meter/postdelay/ip/63", 0, {{"Metering Repeater", 0x1107}}},
    sCase{"meter/postpre/zone/3", 0, {{"Metering Repeater", 0x128B}}},
    sCase{"meter/postpeq/zone/0", 0, {{"Metering Repeater", 0x1308}}},
    sCase{"meter/postcomp/zone/0", 0, {{"Metering Repeater", 0x1388}}},
    sCase{"meter/postgeq/zone/1", 0, {{"Metering Repeater", 0x1349}}},
    sCase{"meter/postfad/zone/0", 0, {{"Metering Repeater", 0x13C8}}},
    sCase{"meter/postlim/zone/0", 0, {{"Metering Repeater", 0x1408}}},
    sCase{"meter/postins/zone/15", 0, {{"Metering Repeater", 0x1457}}},
    sCase{"grmeter/comp/ip/7", 0, {{"Metering Repeater", 0x120E}, {"Compressor Input Channel 07", 0x1007}}},
    sCase{"grmeter/gate/ip/7", 0, {{"Metering Repeater", 0x11CE}, {"Gate Input Channel 07", 0x1006}}},
    sCase{"grmeter/comp/zone/3", 0, {{"Metering Repeater", 0x14CA}, {"Compressor, Zone 03", 0x1007}}},
    sCase{"grmeter/limiter/zone/3", 0, {{"Metering Repeater", 0x150B}, {"Limiter, Zone 04", 0x1003}}},
    sCase{"scenerecall/0", 0, {{"Unit Scene Manager", 0x1000}}},
    sCase{"scenerecall/499", 0, {{"Unit Scene Manager", 0x1000}}},
    sCase{"scenename/0", 0, {{SCENE_NAMES, 0x1001}}},
    sCase{"scenename/499", 0, {{SCENE_NAMES, 0x11F4}}},
    sCase{"ammchactive/7", 0, {{"Automatic Mic Mixer", 0x1008}}},
    sCase{"amminout/7", 0, {{"Automatic Mic Mixer", 0x115A}}},
    sCase{"custmidi", 0, {{"MIDI Manager", 0x1000}}},
    sCase{"custip", 0, {{"Custom IP Send", 0x000A}}},
    sCase{"channelname/ip/7", 0, {{"Input Channel Name Colour Manager", 0x1046}, {"Input Channel Name Colour Manager", 0x1006}}},
    sCase{"channelname/zone/3", 0, {{"Zone Channel Name Colour Manager", 0x1042}, {"Zone Channel Name Colour Manager", 0x1002}}},
    sCase{"channelname/controlgrp/31", 0, {{"Group Channel Name Colour Manager", 0x103F}, {"Group Channel Name Colour Manager", 0x101F}}},
    sCase{"channellevel/mainlevel/ip/7", 0, {{"Input Channel Name Colour Manager", 0x1046}, {"Mixer", 0x7006}}},
    sCase{"channellevel/mainlevel/zone/3", 0, {{"Zone Channel Name Colour Manager", 0x1042}, {"Mixer", 0x7102}}},
    sCase{"channellevel/mainlevel/controlgrp/2", 0, {{"Group Channel Name Colour Manager", 0x1022}, {"Mixer", 0x7282}}},
    sCase{"channellevel/sendlevel/ip/7/zone/3", 0, {{"Input Channel Name Colour Manager", 0x1046}, {"Mixer", 0x2182}}},
    sCase{"channellevel/sendlevel/zone/1/zone/3", 0, {{"Zone Channel Name Colour Manager", 0x1041}, {"Mix Mixer", 0x2042}}},
    sCase{"paging/7/3/2/99/x", 0, {{"Mixer", 0x4182}, {"Mixer", 0x4182}}},
    sCase{"paging/0/0/15", 0, {{"Mixer", 0x4000}, {"Mixer", 0x400F}}},
    sCase{"mute/ip/007", 0, {{"Mixer", 0x7086}}},
    sCase{"mute/ip/7/extra", 0, {{"Mixer", 0x7086}}},
    sCase{"mute/ip/7/", 0, {{"Mixer", 0x7086}}}));

// Most rows sit just past a bound or one step away from a valid form. 258 is 2 in its low eight
// bits, so a number cut to a byte before its range check would pass as zone 2.
// "meter/nowhere/ip/64" has both a bad point and a bad channel and must stay untraced, which holds
// only while the channel is judged first. In the "channellevel" rows with two entries the colour
// entry is given before the crosspoint is looked up: group 1 leaves 0x1020 + 1 = 0x1021.
INSTANTIATE_TEST_SUITE_P(Failures, PathMappingTest, ::testing::Values(
    // numbers out of range
    sCase{"mute/ip/64", 1, FAILED},
    sCase{"mute/ip/99999", 1, FAILED},
    sCase{"mute/zone/16", 1, FAILED},
    sCase{"mute/controlgrp/32", 1, FAILED},
    sCase{"levelup/zone/255", 1, FAILED},
    sCase{"sendlevel/ip/64/zone/0", 1, FAILED},
    sCase{"sendlevel/ip/0/zone/16", 1, FAILED},
    sCase{"sendlevel/ip/0/zone/258", 1, FAILED},   // never folded onto zone 2
    sCase{"xpmute/zone/0/zone/272", 1, FAILED},
    sCase{"outputBal/any/zone/16", 1, FAILED},
    sCase{"sourcesel/64", 1, FAILED},
    sCase{"meter/postpre/ip/64", 1, FAILED},
    sCase{"meter/postins/zone/16", 1, FAILED},
    sCase{"grmeter/limiter/zone/16", 1, FAILED},
    sCase{"grmeter/comp/ip/64", 1, FAILED},
    sCase{"scenerecall/500", 1, FAILED},
    sCase{"scenename/500", 1, FAILED},
    sCase{"ammchactive/64", 1, FAILED},
    sCase{"amminout/8", 1, FAILED},
    sCase{"channelname/controlgrp/32", 1, FAILED},
    sCase{"channelname/zone/16", 1, FAILED},
    sCase{"paging/64/0", 1, FAILED},
    sCase{"paging/7/99", 1, FAILED},
    sCase{"paging/7/x/16", 1, FAILED},
    // what the unit has no crosspoint or pair for
    sCase{"sendlevel/ip/1/ip/2", 1, FAILED},
    sCase{"sendlevel/controlgrp/1/zone/0", 1, FAILED},
    sCase{"xpmute/ip/0/bus/0", 1, FAILED},
    sCase{"outputBal/any/zone/4", 1, FAILED},
    sCase{"outputBal/any/ip/3", 1, FAILED},
    sCase{"grmeter/limiter/ip/0", 1, FAILED},
    sCase{"grmeter/gate/zone/0", 1, FAILED},
    sCase{"grmeter/peak/ip/0", 1, FAILED},
    sCase{"meter/postpre/controlgrp/0", 1, FAILED},
    sCase{"meter/nowhere/ip/64", 1, FAILED},
    sCase{"channellevel/levelup/ip/0", 1, FAILED},
    sCase{"channellevel/sendlevel/ip/64/zone/0", 1, FAILED},
    // the colour entry stays ahead of the failure
    sCase{"channellevel/sendlevel/controlgrp/1/zone/0", 1, {{"Group Channel Name Colour Manager", 0x1021}, {"", 0}}},
    sCase{"channellevel/sendlevel/ip/0/ip/1", 1, {{"Input Channel Name Colour Manager", 0x1040}, {"", 0}}},
    sCase{"channellevel/sendlevel/zone/3/zone/16", 1, {{"Zone Channel Name Colour Manager", 0x1042}, {"", 0}}},
    // unknown words, wrong case
    sCase{"unknown", 1, FAILED},
    sCase{"Mute/ip/7", 1, FAILED},
    sCase{"mute/IP/7", 1, FAILED},
    sCase{"mute/input/7", 1, FAILED},
    sCase{"outputbal/any/zone/3", 1, FAILED},
    // malformed: no number, too few segments, empty segments
    sCase{"", 1, FAILED},
    sCase{"/", 1, FAILED},
    sCase{"//", 1, FAILED},
    sCase{"/mute/ip/7", 1, FAILED},
    sCase{"mute//7", 1, FAILED},
    sCase{"mute/ip/", 1, FAILED},
    sCase{"mute/ip", 1, FAILED},
    sCase{"mute/ip/+7", 1, FAILED},
    sCase{"mute/ip/-1", 1, FAILED},
    sCase{"mute/ip/123456", 1, FAILED},
    sCase{"mute/ip/7x", 1, FAILED},
    sCase{"mute/ip/ 7", 1, FAILED},
    sCase{"sendlevel/ip/0/zone", 1, FAILED},
    sCase{"outputBal/zone/3", 1, FAILED},
    sCase{"grmeter/comp/ip", 1, FAILED},
    sCase{"channellevel/mainlevel/ip", 1, FAILED},
    sCase{"channellevel/sendlevel/ip/0/zone", 1, FAILED},
    sCase{"scenename", 1, FAILED},
    sCase{"amminout/", 1, FAILED}));
// clang-format on

// A metering point the channel does not have is reported, once, with the point named; a
// channel that is not there is not.
TEST(PathMappingMeterPoints, AnUnknownPointOfAValidChannelIsReported)
{
    // Zone 1 and input 1, used below, are valid here and belong to no pair, so nothing but the
    // metering point can make these paths fail.
    cMixerConfiguration const configuration = PairedConfiguration();
    cRequestPathMapping const mapping(64, 64);
    struct sTrace
    {
        char const* path;
        char const* error;
    };
    // "postdelay" is a point of inputs and "postgeq" one of zones, so each is asked of the other
    // kind. "POSTPRE" shows that the match is case-sensitive and that the trace repeats the word
    // as it was given. The trace calls a zone a mix channel.
    for (sTrace const& c : {sTrace{"meter/postdelay/zone/1", "Invalid Metering Source Point for mix channel type postdelay"},
                            sTrace{"meter/postgeq/ip/1", "Invalid Metering Source Point for input channel type postgeq"},
                            sTrace{"meter/POSTPRE/ip/1", "Invalid Metering Source Point for input channel type POSTPRE"}}) {
        // A fresh capture for each path, so that the counts below belong to this path alone.
        cLogCapture log;
        sResult const r = Resolve(mapping, c.path, configuration);
        EXPECT_EQ(r.word, 1) << c.path;
        EXPECT_EQ(r.entries, FAILED) << c.path;
        // The total is checked as well as the text: the next line alone would let a second,
        // different trace pass.
        EXPECT_EQ(log.Errors().size(), 1) << c.path;
        EXPECT_EQ(log.ErrorCount(QString::fromLatin1(c.error)), 1) << log.Errors().join('\n').toStdString();
    }
}

// The 16-channel unit: its own counts bound inputs and source selectors, the configured zone
// count bounds zones, and without stereo pairs every channel names its own parameters.
TEST(PathMappingUnitCounts, TheSixteenChannelUnitsCountsBoundTheNumbers)
{
    cMixerConfiguration configuration(16, 16);
    // Fewer zones than the 16 mixes, so that "mute/zone/8" can fail on the zone count alone.
    configuration.SetNumberOfZones(8);
    cRequestPathMapping const mapping(16, 16);
    struct sCount
    {
        char const* path;
        UWORD word;
        tList entries;
    };
    // With no pairs input 7 keeps its own parameter, 0x7087, where the paired unit gives 0x7086,
    // and "outputBal" has no pair to act on. The crosspoint row stays 64 wide on this smaller
    // unit: input 15 to zone 7 is 0x2000 + 64 * 15 + 7 = 0x23C7. Paging passes over zone 8, which
    // is out of range, and still gives zones 0 and 7 from 0x4000 + 64 * 3 = 0x40C0.
    for (sCount const& c : {
             sCount{"mute/ip/15", 0, {{"Mixer", 0x708F}}},
             sCount{"mute/ip/7", 0, {{"Mixer", 0x7087}}},
             sCount{"mute/ip/16", 1, FAILED},
             sCount{"mute/zone/7", 0, {{"Mixer", 0x71C7}}},
             sCount{"mute/zone/8", 1, FAILED},
             sCount{"sourcesel/15", 0, {{"Source Select Controller 16", 0x103F}, {"Source Select Controller 16", 0x1040},
                                        {"Source Select Controller 16", 0x1015}, {"Source Select Controller 16", 0x1029}}},
             sCount{"sourcesel/16", 1, FAILED},
             sCount{"sendlevel/ip/15/zone/7", 0, {{"Mixer", 0x2000 + 64 * 15 + 7}}},
             sCount{"sendlevel/ip/16/zone/7", 1, FAILED},
             sCount{"ammchactive/15", 0, {{"Automatic Mic Mixer", 0x1010}}},
             sCount{"ammchactive/16", 1, FAILED},
             sCount{"outputBal/any/zone/1", 1, FAILED},
             sCount{"paging/3/0/8/7", 0, {{"Mixer", 0x40C0}, {"Mixer", 0x40C7}}},
         }) {
        sResult const r = Resolve(mapping, c.path, configuration);
        EXPECT_EQ(r.word, c.word) << c.path;
        EXPECT_EQ(r.entries, c.entries) << c.path;
    }
    // A configuration claiming more zones than it has mixes still bounds zones by its mixes.
    configuration.SetNumberOfZones(200);
    // The smaller of the two counts is the bound: 200 zones against 16 mixes leaves 15 as the last
    // valid number.
    EXPECT_EQ(Resolve(mapping, "mute/zone/15", configuration).word, 0);
    EXPECT_EQ(Resolve(mapping, "mute/zone/16", configuration).entries, FAILED);
}

// The number of automatic mic mixers bounds "amminout", and nothing else.
TEST(PathMappingUnitCounts, TheNumberOfMicMixersBoundsTheMixerPaths)
{
    cMixerConfiguration const configuration = PairedConfiguration();
    cRequestPathMapping const mapping(64, 64);
    // Mixer n is parameter 0x1153 + n, so 3 gives 0x1156. The parentheses keep the macro from
    // splitting the braced list at its comma.
    EXPECT_EQ(Resolve(mapping, "amminout/3", configuration, 4).entries, (tList{{"Automatic Mic Mixer", 0x1156}}));
    EXPECT_EQ(Resolve(mapping, "amminout/4", configuration, 4).entries, FAILED);
    // With no mixers even number 0 is out of range.
    EXPECT_EQ(Resolve(mapping, "amminout/0", configuration, 0).entries, FAILED);
    // The channel number is bounded by the inputs and not by the mixers, so 63 still resolves with
    // none: 0x1001 + 63 = 0x1040.
    EXPECT_EQ(Resolve(mapping, "ammchactive/63", configuration, 0).entries, (tList{{"Automatic Mic Mixer", 0x1040}}));
}

TEST(PathMappingSegments, SplitLikeLinesWithSlashAsTheEnd)
{
    using S = std::vector<std::string>;
    // No text gives no segments at all, while a lone slash ends one empty segment.
    EXPECT_EQ(cRequestPathMapping::Segments(""), S{});
    EXPECT_EQ(cRequestPathMapping::Segments("/"), S{""});
    // A slash at the end closes the last segment and starts no new one. That is why "mute/ip/7/"
    // resolves like "mute/ip/7", while "mute/ip/" has two segments and no number.
    EXPECT_EQ(cRequestPathMapping::Segments("a/b/"), (S{"a", "b"}));
    // Leading and doubled slashes do give empty segments, which push the words out of place:
    // "/mute/ip/7" starts with an empty word and fails.
    EXPECT_EQ(cRequestPathMapping::Segments("/a//b"), (S{"", "a", "", "b"}));
    // The length is given because a string made from the bare literal would end at the null byte.
    // The null is an ordinary character of its segment.
    EXPECT_EQ(cRequestPathMapping::Segments(std::string("a\0b/c", 5)), (S{std::string("a\0b", 3), "c"}));
}

} // namespace

} // namespace test_request_path_mapping
