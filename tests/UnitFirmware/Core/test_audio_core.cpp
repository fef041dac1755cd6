// The audio core as the unit variants build it: which objects it registers for a mixer
// configuration, with the system's names; the mix numbers of zones, crossover ways and
// spare mixes; the tick; and that destroying it leaves the registry as it found it.
#include "AudioCoreTestUnit.h"
#include "StandInNetObject.h"

#include "UnitFirmware/Core/Routing/ChannelMapper.h"
#include "UnitFirmware/Core/Processing/ParametricEq.h"
#include "UnitFirmware/Core/Processing/MixChannel.h"
#include "UnitFirmware/Core/ProcessingIntermediate.h"

#include <gtest/gtest.h>

namespace test_audio_core {

namespace {

// One mixer configuration with the names it must and must not register. The absent names mostly
// sit just past a limit, such as channel 17 of 16, so that one object too many is caught as well
// as one too few.
struct sNamesCase {
    const char* mLabel;
    sTestLayout mLayout;
    std::vector<std::string> mPresent;
    std::vector<std::string> mAbsent;
    // Counts of names beginning with a prefix.
    std::vector<std::pair<std::string, int>> mCounts;
};

std::vector<sNamesCase> NamesCases()
{
    std::vector<sNamesCase> cases;

    // 16 zones take all 16 mixes, so there is no "Unused Mix". The noise compensators number 64
    // whatever the size of the mixer, while the source selectors and crossover levels follow the
    // channel count. The names are compared letter for letter: "Delay, ZoneChannel 01" is
    // registered, and the same name with a space in "Zone Channel" must be absent.
    sTestLayout mono16;
    mono16.mChannels = 16;
    mono16.mZones = 16;
    cases.push_back({"16 channels, all mono",
                     mono16,
                     {"Gate Input Channel 01 - Intermediate", "Gate Input Channel 16 - Intermediate",
                      "Parametric EQ, Input Channel 02 - Intermediate", "SCF Gate, Input Channel 16 - Intermediate",
                      "SC Select Gate, Input Channel 01 - Intermediate",
                      "SC Select Compressor, Input Channel 01 - Intermediate",
                      "Insert 1, Input Channel 01 - Intermediate", "Insert 2, Input Channel 16 - Intermediate",
                      "Delay, Input Channel 09 - Intermediate", "Compressor Input Channel 05 - Intermediate",
                      "Parametric EQ, Zone Channel 16 - Intermediate",
                      "Second Parametric EQ, Zone Channel 01 - Intermediate", "GEQ, Zone Channel 01 - Intermediate",
                      "Compressor, Zone Channel 01 - Intermediate",
                      "SC Select Compressor, Zone Channel 01 - Intermediate",
                      "Delay, ZoneChannel 01 - Intermediate", "Limiter, ZoneChannel 16 - Intermediate",
                      "Insert, Zone Channel 01 - Intermediate", "Ambient Noise Compensator 64",
                      "Source Select Controller 16", "XOver Levels 16", "Input Channel Name Colour Manager",
                      "Zone Channel Name Colour Manager", "Group Channel Name Colour Manager", "Multi Priority Ducker",
                      "Metering Repeater", "IP Controller Holder", "MIDI Soft Control Manager", "MIDI Manager",
                      "Zero dB Mic-Pre", "Port B Socket Type", "Channel Mapper", "Mixer", "Unit Analogue Input, Number 01"},
                     {"Stereo Image Input Channel 01 - Intermediate", "Gate Input Channel 17 - Intermediate",
                      "Source Select Controller 17", "XOver Levels 17", "Delay, Zone Channel 01 - Intermediate",
                      "XOver 01 - Intermediate", "Parametric EQ, Unused Mix 16"},
                     {{"Ambient Noise Compensator ", 64},
                      {"Source Select Controller ", 16},
                      {"XOver Levels ", 16},
                      {"Gate Input Channel * - Intermediate", 16},
                      {"Stereo Image Input Channel * - Intermediate", 0},
                      {"Limiter, ZoneChannel * - Intermediate", 16}}});

    sTestLayout stereo32;
    stereo32.mChannels = 32;
    stereo32.mZones = 26;
    // Pairs are given by their index from 0: pair p joins channels 2p + 1 and 2p + 2, so 15 means
    // inputs 31 and 32, and zone pair 1 means zones 3 and 4. The intermediate of a pair carries
    // the odd number and the even one has none.
    stereo32.mInputPairs = {0, 15};
    // One pair among 26 zones leaves 26 - 1 = 25 zone intermediates of a kind. The mixes are not
    // shared in that way: both zones of the pair keep their own, so the spare ones start at 27.
    stereo32.mZonePairs = {1};
    cases.push_back({"32 channels, stereo inputs 1+2 and 31+32, stereo zones 3+4",
                     stereo32,
                     {"Stereo Image Input Channel 01 - Intermediate", "Stereo Image Input Channel 31 - Intermediate",
                      "Gate Input Channel 01 - Intermediate", "Gate Input Channel 03 - Intermediate",
                      "Parametric EQ, Zone Channel 03 - Intermediate", "Limiter, ZoneChannel 03 - Intermediate",
                      "Parametric EQ, Zone Channel 05 - Intermediate", "Parametric EQ, Unused Mix 27",
                      "Parametric EQ, Unused Mix 32", "Ambient Noise Compensator 01", "Ambient Noise Compensator 64"},
                     {"Gate Input Channel 02 - Intermediate", "Stereo Image Input Channel 03 - Intermediate",
                      "Gate Input Channel 32 - Intermediate", "Parametric EQ, Zone Channel 04 - Intermediate",
                      "Delay, ZoneChannel 04 - Intermediate", "Parametric EQ, Unused Mix 26",
                      "Parametric EQ, Zone Channel 27 - Intermediate"},
                     {{"Ambient Noise Compensator ", 64},
                      {"Source Select Controller ", 32},
                      {"XOver Levels ", 32},
                      {"Stereo Image Input Channel * - Intermediate", 2},
                      {"Delay, ZoneChannel * - Intermediate", 25}}});

    sTestLayout xover64;
    xover64.mChannels = 64;
    xover64.mZones = 4;
    // Each entry is a zone index from 0 and its number of ways. 4 zones and 3 ways use mixes 1 to
    // 7, which leaves 8 to 64 as spares, 57 in all. In names such as "Way 01 - 03" the second
    // number is the count of ways. The double comma in "Second Parametric EQ,, XOver" belongs to
    // the registered name; the form with one comma is listed as absent.
    xover64.mXOverWays = {{0, 3}};
    cases.push_back({"64 channels, 4 zones, 3 crossover ways on the first",
                     xover64,
                     {"Parametric EQ, Zone 01", "Parametric EQ, Zone 04", "Parametric EQ, XOver Zone 01 Way 01 - 03",
                      "Limiter, XOver Zone 01 Way 03 - 03", "Parametric EQ, Unused Mix 08",
                      "Parametric EQ, Unused Mix 64", "XOver 01 - Intermediate",
                      "Second Parametric EQ,, XOver 01 Way 01 - Intermediate",
                      "Second Parametric EQ,, XOver 01 Way 03 - Intermediate",
                      "GEQ, XOver 01 Way 02 - Intermediate", "Delay, XOver 01 Way 03 - Intermediate",
                      "Limiter, XOver 01 Way 01 - Intermediate", "Gate Input Channel 64 - Intermediate",
                      "Source Select Controller 64", "XOver Levels 64"},
                     {"Parametric EQ, Unused Mix 07", "Parametric EQ, Zone 05",
                      "Parametric EQ, XOver Zone 01 Way 04 - 03", "XOver 02 - Intermediate",
                      "Second Parametric EQ,, XOver 01 Way 04 - Intermediate",
                      "Second Parametric EQ, XOver 01 Way 01 - Intermediate",
                      "Parametric EQ, Zone Channel 05 - Intermediate"},
                     {{"Ambient Noise Compensator ", 64},
                      {"Source Select Controller ", 64},
                      {"XOver Levels ", 64},
                      {"Parametric EQ, Unused Mix ", 57},
                      {"Second Parametric EQ,, XOver * - Intermediate", 3},
                      {"XOver * - Intermediate", 1}}});

    sTestLayout stereoXover;
    stereoXover.mChannels = 64;
    stereoXover.mZones = 2;
    stereoXover.mZonePairs = {0};
    // Both zones of the pair have their own 2 ways, so 2 + 2 * 2 = 6 mixes are taken and the
    // spares start at 07. The intermediates are shared by the pair, so there is one "XOver 01" and
    // no "XOver 02".
    stereoXover.mXOverWays = {{0, 2}, {1, 2}};
    cases.push_back({"64 channels, a stereo zone pair with 2 crossover ways",
                     stereoXover,
                     {"XOver 01 - Intermediate", "Second Parametric EQ,, XOver 01 Way 02 - Intermediate",
                      "Parametric EQ, XOver Zone 01 Way 01 - 02", "Parametric EQ, XOver Zone 02 Way 02 - 02",
                      "Parametric EQ, Unused Mix 07"},
                     {"XOver 02 - Intermediate", "Second Parametric EQ,, XOver 02 Way 01 - Intermediate",
                      "Parametric EQ, Zone Channel 02 - Intermediate", "Parametric EQ, Unused Mix 06"},
                     {{"XOver * - Intermediate", 1}, {"Parametric EQ, Zone Channel * - Intermediate", 1}}});
    return cases;
}

class AudioCore : public cAudioCoreFixture
{
};

// Builds and destroys a core for each case in turn. The check after Destroy matters to the next
// case too, since a name left behind would spoil its absent names and its counts.
TEST_F(AudioCore, RegistersTheNamesOfEachConfiguration)
{
    int index = 0;
    for (sNamesCase const& c : NamesCases()) {
        SCOPED_TRACE(c.mLabel);
        Build(c.mLayout);
        std::set<std::string> names = CoreNames();
        // The index keeps the property keys apart; a second value under the same key would replace
        // the first in the test report.
        RecordProperty("objects_" + std::to_string(index++), int(names.size()));
        for (std::string const& name : c.mPresent)
            EXPECT_TRUE(names.count(name)) << name;
        for (std::string const& name : c.mAbsent)
            EXPECT_FALSE(names.count(name)) << name;
        for (auto const& count : c.mCounts)
            EXPECT_EQ(CountPrefix(names, count.first), count.second) << count.first;
        Destroy();
        EXPECT_TRUE(CoreNames().empty());
    }
}

// Mix numbers count from 0 and are given out in a fixed order, here zones 0 to 3, ways 4 to 6 and
// spares 7 to 63. An object's GetMix must agree with the place it is found at.
TEST_F(AudioCore, ZonesThenCrossoverWaysThenSpareMixesTakeTheMixNumbers)
{
    sTestLayout layout;
    layout.mZones = 4;
    layout.mXOverWays = {{0, 3}};
    Build(layout);

    for (int z = 0; z < 4; ++z) {
        ASSERT_NE(mCore->GetMixChannel(z), nullptr);
        EXPECT_EQ(mCore->GetMixChannel(z)->GetMix(), z);
    }
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(mCore->GetMixChannel(4 + k), nullptr);   // held in the zone's array only
        ASSERT_NE(mCore->GetXOverMixChannel(0, k), nullptr);
        EXPECT_EQ(mCore->GetXOverMixChannel(0, k)->GetMix(), 4 + k);
    }
    // Null both for a way past the zone's 3 and for a zone that has no crossover.
    EXPECT_EQ(mCore->GetXOverMixChannel(0, 3), nullptr);
    EXPECT_EQ(mCore->GetXOverMixChannel(1, 0), nullptr);
    // Starts at 7, after 4 zones and 3 ways. ASSERT stops the test at a missing channel, before
    // the next line would use the null pointer.
    for (int m = 7; m < 64; ++m) {
        ASSERT_NE(mCore->GetMixChannel(m), nullptr) << m;
        EXPECT_EQ(mCore->GetMixChannel(m)->GetMix(), m);
    }
    // Names count from 1 and indices from 0, so mix 7 is "Unused Mix 08" and way 2 is "Way 03".
    EXPECT_STREQ(mCore->GetMixChannel(7)->GetName(), "Unused Mix 08");
    EXPECT_STREQ(mCore->GetXOverMixChannel(0, 2)->GetName(), "XOver Zone 01 Way 03 - 03");
}

TEST_F(AudioCore, CrossoverWaysPastTheMixesAreCutAndLogged)
{
    // Ways that no longer fit in the mixes never give a mix number twice.
    sTestLayout layout;
    // 14 zones leave 16 - 14 = 2 mixes for the 4 ways asked for: ways 0 and 1 are built, 2 and 3
    // are dropped.
    layout.mChannels = 16;
    layout.mZones = 14;
    layout.mXOverWays = {{0, 4}};
    Build(layout);

    EXPECT_NE(mCore->GetXOverMixChannel(0, 1), nullptr);
    EXPECT_EQ(mCore->GetXOverMixChannel(0, 2), nullptr);
    EXPECT_TRUE(mLog.HasError("crossover ways do not fit"));
    // The prefix stops before the way number, so this counts all the ways registered for the zone.
    EXPECT_EQ(CountPrefix(CoreNames(), "Parametric EQ, XOver Zone 01 Way "), 2);
}

// An intermediate stands for one logical channel and names the one or two channel objects it
// drives. Input pair 0 and zone pair 1 give a paired and a mono example of each kind.
TEST_F(AudioCore, IntermediatesAreBoundToOneOrBothChannelObjects)
{
    sTestLayout layout;
    layout.mZones = 4;
    layout.mInputPairs = {0};
    layout.mZonePairs = {1};
    Build(layout);

    auto channels = [](cNetObject* object) {
        auto named = [](auto* intermediate) {
            std::string second = intermediate->GetChannel2() ? intermediate->GetChannel2() : "";
            return std::make_pair(std::string(intermediate->GetChannel1()), second);
        };
        if (auto* intermediate = dynamic_cast<cProcessingIntermediate*>(object))
            return named(intermediate);
        auto* intermediate = dynamic_cast<cStandInIntermediate*>(object);
        EXPECT_NE(intermediate, nullptr);
        return intermediate ? named(intermediate) : std::make_pair(std::string(), std::string());
    };
    // The row is looked up by its name pattern and the channel is an index from 0. Index 0 holds
    // both inputs of the pair.
    EXPECT_EQ(channels(mCore->GetIntermediate(IntermediateRowOf("Gate Input Channel %02d - Intermediate"), 0)),
              std::make_pair(std::string("Gate Input Channel 01"), std::string("Gate Input Channel 02")));
    // Input 2 is the second half of the pair, so its place in the row stays null.
    EXPECT_EQ(mCore->GetIntermediate(IntermediateRowOf("Gate Input Channel %02d - Intermediate"), 1), nullptr);
    // Index 2 is input 3, which is mono: the second name is empty.
    EXPECT_EQ(channels(mCore->GetIntermediate(IntermediateRowOf("SC Select Gate, Input Channel %02d - Intermediate"), 2)),
              std::make_pair(std::string("Gate side chain, Input Channel 03"), std::string()));
    // Zone pair 1 starts at index 2, and its one delay intermediate drives zones 3 and 4.
    EXPECT_EQ(channels(mCore->GetIntermediate(IntermediateRowOf("Delay, ZoneChannel %02d - Intermediate"), 2)),
              std::make_pair(std::string("Mix Delay, Zone 03"), std::string("Mix Delay, Zone 04")));
    // Null if the place is empty or holds another type, hence the ASSERT_NE before each result is
    // used.
    auto peq = [&](char const* row, int channel) {
        return dynamic_cast<cParametricEqIntermediate*>(mCore->GetIntermediate(IntermediateRowOf(row), channel));
    };
    cParametricEqIntermediate* second = peq("Second Parametric EQ, Zone Channel %02d - Intermediate", 0);
    ASSERT_NE(second, nullptr);
    // The object behind the second equaliser goes by another name than its intermediate, so one
    // can't be derived from the other.
    EXPECT_STREQ(second->GetChannel1(), "GEQ-PEQ, Zone 01");
    EXPECT_EQ(second->GetChannel2(), nullptr);
    cParametricEqIntermediate* pair = peq("Parametric EQ, Zone Channel %02d - Intermediate", 2);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->GetBands(), 8);
    EXPECT_STREQ(pair->GetChannel1(), "Parametric EQ, Zone 03");
    EXPECT_STREQ(pair->GetChannel2(), "Parametric EQ, Zone 04");
}

TEST_F(AudioCore, TheExpansionModuleBringsTheEchoCancellerAndIsReportedToTheLinkStatus)
{
    sTestLayout layout;
    layout.mZones = 2;
    Build(layout, cAudioCoreDM::ECHO_CANCELLER_MODULE);
    ASSERT_NE(mCore->GetAECController(), nullptr);
    EXPECT_TRUE(mCore->GetLinkStatusDriver()->GetExpanderPresent());
    EXPECT_FALSE(mCore->GetLinkStatusDriver()->GetPortBPresent());   // no option card offline
    // The layout stays the same, so the module argument alone accounts for the missing controller
    // and for the expander no longer being reported.
    Build(layout, cAudioCoreDM::NO_EXPANSION_MODULE);
    EXPECT_EQ(mCore->GetAECController(), nullptr);
    EXPECT_FALSE(mCore->GetLinkStatusDriver()->GetExpanderPresent());
}

TEST_F(AudioCore, TheTickSendsTheRoutersMarkedEntries)
{
    sTestLayout layout;
    layout.mChannels = 32;
    layout.mZones = 8;
    Build(layout);
    cChannelMapper* router = mCore->GetChannelMapper();
    ASSERT_NE(router, nullptr);
    // A change is marked twice, on the entry and on the table as a whole. The test writes to the
    // tables directly and so sets both marks itself, for the coefficients and for the channel map.
    router->GetCoefficientRAM()[3].mChanged = 1;
    router->CoefficientsChanged() = true;
    router->GetChannelMap()[9].mChanged = 1;
    router->ChannelMapChanged() = true;

    // One tick must deal with both tables and clear the marks at both levels; a mark left set
    // would show that its entry was not handled.
    mCore->TickEvent();

    EXPECT_EQ(router->GetCoefficientRAM()[3].mChanged, 0);
    EXPECT_FALSE(router->CoefficientsChanged());
    EXPECT_EQ(router->GetChannelMap()[9].mChanged, 0);
    EXPECT_FALSE(router->ChannelMapChanged());
}

TEST_F(AudioCore, DestructionEmptiesTheRegistryAndASecondBuildWorks)
{
    sTestLayout layout;
    layout.mZones = 6;
    layout.mInputPairs = {1};
    layout.mZonePairs = {0};
    // Mixes a paired crossover on zones 1 and 2 with a mono one on zone 5, so that shared and
    // single objects are both torn down. 6 zones and 2 + 2 + 4 ways take 14 mixes.
    layout.mXOverWays = {{0, 2}, {1, 2}, {4, 4}};
    Build(layout, cAudioCoreDM::ECHO_CANCELLER_MODULE);
    std::set<std::string> first = CoreNames();
    // Guards the comparisons below, which two empty sets would pass as well.
    EXPECT_GT(first.size(), 1000u);
    // All settings together must fit in 0x200000 bytes, the 2 MiB of the store.
    EXPECT_LE(mStorage->NextFreeOffset(), quint64(0x200000));
    RecordProperty("objects", int(first.size()));
    RecordProperty("storage_bytes", int(mStorage->NextFreeOffset()));
    // Gives the links time to form, so that the core is destroyed after messages have passed and
    // not straight after being built.
    PumpUntilLinked(20);

    Destroy();
    // Compares the whole registry with the names recorded as the baseline, so an object left over
    // under an unexpected name shows up too.
    EXPECT_EQ(RegisteredNames(), mBaseline);

    Build(layout, cAudioCoreDM::ECHO_CANCELLER_MODULE);
    // The second build must register exactly the same names, with none missing or added because of
    // the first.
    EXPECT_EQ(CoreNames(), first);
}

} // namespace

}  // namespace test_audio_core
