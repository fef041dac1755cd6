// The channel mapper: the router tables it starts with (sequence RAM, coefficient RAM, the
// fixed routing), each source type turned into a map entry and its routing word, patch
// messages stored, refused and passed on, the status record per unit type and read back
// (versions, short records, recall filter), the tables kept in the store across a restart,
// the stereo rules, the monitor inputs, side chains and input gains.
#include "RoutingFixture.h"

#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/Routing/ChannelMapperDriver.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include <gtest/gtest.h>
#include <vector>

namespace test_channel_mapper {

namespace {

using namespace nRouting;

// Methods of the mapper's patch tables. The same number serves both directions: the controller
// sends a whole table to it, and a page linked to it is sent that table.
constexpr UWORD M_INPUTS = PARAMETER_BASE + 0;
constexpr UWORD M_INSERT_A = PARAMETER_BASE + 1;
constexpr UWORD M_INSERT_B = PARAMETER_BASE + 2;
constexpr UWORD M_ZONE_INSERTS = PARAMETER_BASE + 3;
constexpr UWORD M_LOCAL_OUTPUTS = PARAMETER_BASE + 4;
constexpr UWORD M_MIROBUS_OUTPUTS = PARAMETER_BASE + 7;
constexpr UWORD M_EXPANSION = PARAMETER_BASE + 8;

using cBase = cChannelMapperBase;

class ChannelMapper : public cRoutingFixture
{
};

// ---------------------------------------------------------------------------------------
// The router tables at start

TEST_F(ChannelMapper, SequenceRAMWords)
{
    // The map is laid out in blocks, one after another, and indices 0 to 2767 are in use. For the
    // delay unit at index 2224, port 3 gives 3 * 2048 = 0x1800, and flipping the top bit makes it
    // 0x9800. That bit also tells a used entry from an unused one: port 0 with address 0 is
    // 0x8000, not 0.
    Build(UNIT_32);
    struct sCase {
        int index;
        UWORD word;
    };
    // (port * 2048 + address) ^ 0x8000 in hardware order; unused entries 0.
    sCase const cases[] = {
        {0, 0xE800},    {11, 0xE80B},   // local outputs
        {12, 0xA000},   {15, 0xA003},   // iMX6 inputs
        {16, 0x8800},   {1039, 0x8BFF}, // input processor
        {1040, 0x8000}, {1551, 0x81FF}, // mixer inputs 0-511
        {1552, 0x8200}, {1553, 0x8204}, {1583, 0x827C},   // mixer inputs 512, 516 ... 636
        {1584, 0xC800}, {1711, 0xC87F}, // Mirobus outputs
        {1712, 0xB000}, {1839, 0xB07F}, // I/O-port outputs
        {1840, 0x9000}, {2223, 0x917F}, // mix processor
        {2224, 0x9800}, {2479, 0x98FF}, // delay unit
        {2480, 0xD000}, {2511, 0xD01F}, // monitor processor
        {2512, 0xF000}, {2767, 0xF0FF}, // expansion module
        {2768, 0x0000}, {3729, 0x0000},
    };
    for (sCase const& c : cases)
        EXPECT_EQ(mMapper->GetSequenceRAM()[c.index], c.word) << "index " << c.index;

    struct sPort {
        UWORD port;
        UWORD index;
    };
    // The first map index of each port. Port 0 has two ranges in the map, and the lookup gives the
    // start of the first one, 1040, not 1552.
    sPort const ports[] = {{13, 0}, {4, 12}, {1, 16}, {0, 1040}, {9, 1584}, {6, 1712},
                           {2, 1840}, {3, 2224}, {10, 2480}, {14, 2512}};
    for (sPort const& p : ports)
        EXPECT_EQ(mMapper->GetChannelMapIndex(p.port), p.index) << "port " << p.port;
    // Emptied here so that the error found below comes from this lookup. A port without a block
    // yields the size of the map, a value that no valid index can have.
    mLog.Clear();
    EXPECT_EQ(mMapper->GetChannelMapIndex(7), cChannelMapper::CHANNEL_MAP_SIZE);
    EXPECT_TRUE(mLog.HasError("ChannelMapperPort 7, Not found!"));
}

TEST_F(ChannelMapper, CoefficientRAMStartsAtUnityEveryEntryMarked)
{
    // Coefficients have 27 fraction bits, so 1.0 is 0x08000000. After the fixed pair at 0 and 1,
    // every input has two entries, its gain and the negated gain: twelve local inputs from 2, then
    // 128 inputs from 26 and another 128 from 282. The last pair is therefore 282 + 2 * 127 = 536
    // and 537.
    Build(UNIT_16);
    struct sCase {
        int index;
        SLONG coefficient;
    };
    // +1.0, -1.0, then each input's gain and its negation, at unity.
    sCase const cases[] = {{0, 0x08000000},   {1, SLONG(0xF8000000)},   {2, 0x08000000},
                           {3, SLONG(0xF8000000)}, {24, 0x08000000},     {25, SLONG(0xF8000000)},
                           {26, 0x08000000},  {281, SLONG(0xF8000000)}, {282, 0x08000000},
                           {283, SLONG(0xF8000000)}, {536, 0x08000000}, {537, SLONG(0xF8000000)}};
    for (sCase const& c : cases)
        EXPECT_EQ(mMapper->GetCoefficientRAM()[c.index].mCoefficient, c.coefficient) << "entry " << c.index;
    // Checks the mark on the whole table, not just on the sampled entries. ASSERT stops at the
    // first unmarked one instead of reporting hundreds.
    for (int n = 0; n < cChannelMapper::COEFFICIENT_RAM_SIZE; ++n)
        ASSERT_EQ(mMapper->GetCoefficientRAM()[n].mChanged, 1) << n;
    EXPECT_TRUE(mMapper->CoefficientsChanged());
}

TEST_F(ChannelMapper, FixedRoutingPerUnitType)
{
    // Mixer inputs start at map index 1040 and take four entries per channel, so input n is fed by
    // channel n / 4: 1043 still has channel 1, and 1044 has channel 2. The zones follow after all
    // the channels, at 1040 + 4 * 64 = 1296 on the largest unit and at 1040 + 4 * 32 = 1168 with
    // 32 channels.
    struct sCase {
        eUnit unit;
        int index;
        sRoute route;
        char const* what;
    };
    // The delay unit is used in banks of 64 inputs, and the second half of the channels starts in
    // the next bank. With 16 channels the halves are eight long, so channel 16, number 15 from
    // zero, returns from 64 + (15 - 8) = 71. Zones do the same from address 128 on: zone 17 of 32
    // returns from 192.
    std::vector<sCase> const cases = {
        {UNIT_64, 1040, Routed(1, 0), "mixer input 0: input channel 1 after its processing"},
        {UNIT_64, 1043, Routed(1, 0), "four mixer inputs per channel"},
        {UNIT_64, 1044, Routed(1, 1), "input channel 2"},
        {UNIT_64, 1296, Routed(2, 768), "first zone before its limiter"},
        {UNIT_64, 1551, Routed(2, 831), "last zone"},
        {UNIT_64, 1552, Routed(14, 1), "expansion returns on mixer input 512 (echo canceller)"},
        {UNIT_64, 1583, Routed(14, 125), "last expansion return"},
        {UNIT_32, 1168, Routed(2, 768), "first zone of 32"},
        {UNIT_32, 1296, Routed(14, 1), "expansion returns on mixer inputs 256-287"},
        {UNIT_32, 1327, Routed(14, 125), ""},
        {UNIT_32, 1328, Untouched(), "beyond: nothing routed"},
        {UNIT_64, 1968, Routed(0, 0), "zone chain 1 from mixer output 1"},
        {UNIT_16, 2031, Routed(0, 63), "every zone chain, whatever the count"},
        {UNIT_64, 2224, Routed(1, 128), "delay unit input 0: input channel 1"},
        {UNIT_64, 2288, Routed(1, 160), "delay unit input 64: input channel 33"},
        {UNIT_64, 16, Routed(3, 0), "input channel 1's delay return"},
        {UNIT_64, 48, Routed(3, 64), "input channel 33's delay return"},
        {UNIT_64, 2352, Routed(2, 0), "delay unit input 128: zone 1"},
        {UNIT_64, 2416, Routed(2, 32), "delay unit input 192: zone 33"},
        {UNIT_64, 1840, Routed(3, 128), "zone 1's delay return"},
        {UNIT_64, 1872, Routed(3, 192), "zone 33's delay return"},
        // The second half of the channels returns from where it was sent (bank 1 of the
        // delay unit) on the smaller units as well.
        {UNIT_32, 2288, Routed(1, 144), "delay unit input 64: input channel 17"},
        {UNIT_32, 32, Routed(3, 64), "input channel 17's delay return"},
        {UNIT_16, 31, Routed(3, 71), "input channel 16's delay return"},
        {UNIT_32, 1856, Routed(3, 192), "zone 17's delay return"},
        {UNIT_64, 2324, Untouched(), "delay unit input 100 is not used"},
        {UNIT_64, 2480, Untouched(), "monitor inputs stay as they started"},
    };
    for (sCase const& c : cases) {
        // The cases only read the map, so one mapper serves neighbouring cases of the same unit.
        if (!mMapper || mUnit != c.unit)
            Build(c.unit);
        EXPECT_EQ(RouteOf(Entry(c.index)), c.route) << UnitName(c.unit) << " map " << c.index << ": " << c.what;
    }
}

TEST_F(ChannelMapper, ExpansionReturnsWithoutTheEchoCanceller)
{
    // Put together by hand because Build passes the echo canceller as the expansion module on
    // every unit.
    mStore = std::make_unique<cNonVolatileStorageManager>(mFolder.filePath("nv.bin"), 0x200000, true, true);
    mConfiguration = std::make_unique<cMixerConfiguration>(64, 64);
    SyscallMessagesPollLock();
    mMapper = std::make_unique<cChannelMapper>(*mStore, *mConfiguration, nullptr, 64, 64, true,
                                               EXPANSION_MODULE_NONE, false);
    SyscallMessagesPollUnLock();
    // Without the echo canceller the 32 returns have consecutive addresses, 0 to 31. With it they
    // are four apart, from 1 to 1 + 4 * 31 = 125, as the fixed routing test expects.
    EXPECT_EQ(RouteOf(Entry(1552)), Routed(14, 0));
    EXPECT_EQ(RouteOf(Entry(1583)), Routed(14, 31));
}

// ---------------------------------------------------------------------------------------
// One source into one map entry

TEST_F(ChannelMapper, SourceTypesIntoMapEntries)
{
    struct sCase {
        eUnit unit;
        // For type 10 the number has two parts, the zone in the high byte and the way in the low
        // byte, both counted from zero: 0x0101 is zone 2, way 2.
        sAudioSource source;
        bool invert;
        sRoute route;
        // The result expected from both the range check and ConfigurePatchBay. It is false when
        // the unit can never have that number, and true for a source that is merely silent at
        // present: with eight zones in use, zone 11 is silent but in range, while zone 65 is out
        // of range.
        bool inRange;
    };
    // Local inputs sit in rows of six whose addresses start eight apart, so number 7 has address 8
    // + 1 = 9 and number 11 has 8 + 5 = 13. UNIT_16 has one row of eight, and number 7 stays at 7.
    // Where a source has a gain, the coefficient index is the start of its block plus twice the
    // number: number 5 gives 2 + 10 = 12 for type 0, 26 + 10 = 36 for type 8 and 282 + 10 = 292
    // for type 7.
    std::vector<sCase> const cases = {
        {UNIT_64, Source(0, 0), false, Routed(5, 0, 2), true},
        {UNIT_64, Source(0, 5), false, Routed(5, 5, 12), true},
        {UNIT_64, Source(0, 6), false, Routed(5, 8, 14), true},
        {UNIT_64, Source(0, 7), false, Routed(5, 9, 16), true},   // second row of the unit's inputs
        {UNIT_64, Source(0, 11), true, Routed(5, 13, 24, 1), true},
        {UNIT_64, Source(0, 12), false, Silence(), false},   // no third row
        {UNIT_32, Source(0, 600), false, Silence(), false},
        {UNIT_16, Source(0, 7), false, Routed(5, 7, 16), true},
        {UNIT_16, Source(0, 8), false, Silence(), false},
        {UNIT_64, Source(1, 0), false, Silence(), true},
        {UNIT_64, Source(1, 0), true, Silence(1), true},
        {UNIT_64, Source(2, 63), false, Routed(0, 63), true},
        {UNIT_64, Source(2, 64), false, Silence(), false},
        {UNIT_64, Source(3, 3), false, Routed(1, 515), true},
        {UNIT_64, Source(4, 3), false, Routed(4, 3), true},
        {UNIT_64, Source(4, 4), false, Silence(), false},
        {UNIT_64, Source(5, 7), false, Routed(10, 7), true},
        {UNIT_64, Source(6, 255), false, Routed(14, 255), true},
        {UNIT_64, Source(7, 5), false, Routed(6, 5, 292), true},
        {UNIT_64, Source(7, 127), true, Routed(6, 127, 536, 1), true},
        {UNIT_64, Source(7, 128), false, Silence(), false},
        {UNIT_64, Source(8, 5), false, Routed(9, 5, 36), true},
        {UNIT_64, Source(9, 3), true, Routed(2, 643, 0, 1), true},   // coefficient 1: -1.0
        {UNIT_64, Source(9, 10), false, Silence(), true},            // zone not in the configuration
        {UNIT_64, Source(9, 64), false, Silence(), false},
        {UNIT_64, Source(10, 0x0101), false, Routed(2, 640 + 11), true},   // zone 2 way 2
        {UNIT_64, Source(10, 0x0103), false, Silence(), true},             // zone 2 has three ways
        {UNIT_64, Source(10, 0x0900), false, Silence(), true},             // zone 10 is not in use
        {UNIT_64, Source(11, 4), false, Routed(10, 10), true},
        {UNIT_64, Source(11, 5), false, Routed(10, 18), true},
        {UNIT_64, Source(11, 16), false, Silence(), false},
        {UNIT_64, Source(12, 2), false, Routed(1, 258), true},
        {UNIT_64, Source(13, 2), false, Routed(1, 386), true},
        {UNIT_64, Source(14, 2), false, Routed(2, 130), true},
        {UNIT_64, Source(15, 0), false, Routed(15, 0), true},
        {UNIT_64, Source(15, 1), false, Silence(), false},
        {UNIT_64, Source(16, 4), false, Routed(1, 4), true},
        {UNIT_64, Source(17, 0), false, Silence(), true},
        {UNIT_64, Source(200, 0), false, Silence(), true},
    };
    for (sCase const& c : cases) {
        if (!mMapper || mUnit != c.unit) {
            Build(c.unit, false, 8);
            // Set after the mapper was built: it consults the configuration when it routes a
            // source, so later changes count for the cases below.
            mConfiguration->SetXOverWays(0, 2);
            mConfiguration->SetXOverWays(1, 3);
            // The crossover ways are numbered after the zones. Zones take mixes 0 to 7, the two
            // ways of zone 1 take 8 and 9, and those of zone 2 start at 10, so its second way is
            // 11. The cases rely on this for address 640 + 11.
            ASSERT_EQ(mConfiguration->GetMixNumberForXOver(1, 1), 11);
        }
        SCOPED_TRACE(testing::Message() << UnitName(c.unit) << " source " << int(c.source.mSourceType) << "/"
                                        << c.source.mSourceNumber << (c.invert ? " inverted" : ""));
        // Each case starts from a routed entry, so that a case that leaves it alone shows.
        mMapper->ConfigurePatchBay(Source(2, 1), 0, 0, false);
        EXPECT_EQ(mMapper->IsSourceInRange(c.source), c.inRange);
        // The return value tells range, not sound: a source can be accepted and still leave the
        // entry muted. That is why the route is compared separately, and why a refused source has
        // to give silence rather than the route set just before.
        EXPECT_EQ(mMapper->ConfigurePatchBay(c.source, 0, 0, c.invert), c.inRange);
        EXPECT_EQ(RouteOf(Entry(0)), c.route);
    }
}

TEST_F(ChannelMapper, OffsetMovesTheChannelExceptForSignalGenerators)
{
    Build(UNIT_64);
    // The offset is added to the channel number, so 3 + 4 gives address 7. For type 5 it is
    // ignored, and the address stays 3.
    mMapper->ConfigurePatchBay(Source(2, 3), 0, 4, false);
    EXPECT_EQ(RouteOf(Entry(0)), Routed(0, 7));
    mMapper->ConfigurePatchBay(Source(5, 3), 0, 4, false);
    EXPECT_EQ(RouteOf(Entry(0)), Routed(10, 3));
    // Taken in 32 bits: the largest channel and offset do not wrap into range.
    EXPECT_FALSE(mMapper->ConfigurePatchBay(Source(2, 0xFFFF), 0, 1, false));
    // In 16 bits 0xFFFF + 1 would be 0, a valid channel. The entry must end up silent instead.
    EXPECT_EQ(RouteOf(Entry(0)), Silence());
    mMapper->ConfigurePatchBay(Source(2, 1), 3730, 0, false);   // past the map: nothing
}

TEST_F(ChannelMapper, RoutingWordsOfRealEntries)
{
    // Eight zones are enough for Source(9, 3), which would be silent if its zone were not in use.
    Build(UNIT_64, false, 8);
    struct sCase {
        sAudioSource source;
        bool invert;
        ULONG word;
    };
    // port << 24 | address << 13 | 0x1000 unless muted | coefficient index
    sCase const cases[] = {
        {Source(0, 7), false, 0x05013010},
        {Source(9, 3), true, 0x02507001},
        {Source(7, 127), true, 0x060FF219},
        {Source(1, 0), false, 0x10000000},
        {Source(1, 0), true, 0x10000001},
        {Source(3, 63), false, 0x0147F000},
    };
    for (sCase const& c : cases) {
        mMapper->ConfigurePatchBay(c.source, 5, 0, c.invert);
        EXPECT_EQ(cChannelMapperDriver::RoutingWord(Entry(5)), c.word)
            << int(c.source.mSourceType) << "/" << c.source.mSourceNumber << std::hex << " want " << c.word;
    }
}

// ---------------------------------------------------------------------------------------
// Patch messages

TEST_F(ChannelMapper, PatchesAreStoredRoutedAndPassedOnAsSent)
{
    struct sCase {
        eUnit unit;
        int type;
        int entry;
        sAudioSource sent;
        // A source the unit cannot take is replaced by type 1, number 0 before it is stored. The
        // number is cleared for type 1 as well, so "no source" has a single form in the table.
        sAudioSource stored;
        // The start of the table's block in the map plus the entry: 144 for input channels, 912
        // for insert return B, 1584 for Mirobus outputs, 1712 for I/O-port outputs, 2032 for zone
        // insert returns and 2512 for the expansion inputs. Entry 255 of the last one is 2767.
        int mapIndex;
        sRoute route;
        char const* what;
    };
    std::vector<sCase> const cases = {
        {UNIT_32, cBase::INPUT_CHANNEL_PATCH, 0, Source(4, 2), Source(4, 2), 144, Routed(4, 2), "playback"},
        {UNIT_32, cBase::INPUT_CHANNEL_PATCH, 1, Source(8, 5), Source(1, 0), 145, Silence(), "no Mirobus here"},
        {UNIT_32, cBase::INPUT_CHANNEL_PATCH, 2, Source(0, 12), Source(1, 0), 146, Silence(), "no local input 13"},
        {UNIT_32, cBase::INPUT_CHANNEL_PATCH, 3, Source(3, 32), Source(1, 0), 147, Silence(), "no input 33"},
        {UNIT_32, cBase::INPUT_CHANNEL_PATCH, 4, Source(1, 7), Source(1, 0), 148, Silence(), "no source, any number"},
        {UNIT_16, cBase::INPUT_CHANNEL_PATCH, 0, Source(0, 8), Source(1, 0), 144, Silence(), "no local input 9"},
        {UNIT_16, cBase::INPUT_CHANNEL_PATCH, 1, Source(0, 7), Source(0, 7), 145, Routed(5, 7, 16), "local input 8"},
        {UNIT_16, cBase::INPUT_CHANNEL_PATCH, 2, Source(6, 0), Source(1, 0), 146, Silence(), "no expansion module"},
        {UNIT_64, cBase::LOCAL_OUTPUT_PATCH, 0, Source(9, 70), Source(1, 0), 0, Silence(), "no zone 71"},
        {UNIT_64, cBase::LOCAL_OUTPUT_PATCH, 1, Source(11, 16), Source(1, 0), 1, Silence(), "no monitor 9"},
        {UNIT_64, cBase::LOCAL_OUTPUT_PATCH, 2, Source(4, 4), Source(1, 0), 2, Silence(), "no playback 5"},
        {UNIT_64, cBase::LOCAL_OUTPUT_PATCH, 3, Source(9, 3), Source(9, 3), 3, Routed(2, 643), "zone 4"},
        {UNIT_64, cBase::MIROBUS_OUTPUT_PATCH, 5, Source(8, 127), Source(8, 127), 1589, Routed(9, 127, 280), ""},
        {UNIT_64, cBase::IO_PORT_OUTPUT_PATCH, 5, Source(7, 200), Source(1, 0), 1717, Silence(), "no port input"},
        {UNIT_64, cBase::AEC_CHANNEL_PATCH, 255, Source(16, 63), Source(16, 63), 2767, Routed(1, 63), ""},
        {UNIT_64, cBase::IMX6_INPUT_PATCH, 3, Source(2, 9), Source(2, 9), 15, Routed(0, 9), ""},
        {UNIT_64, cBase::ZONE_INSERT_RETURN_PATCH, 63, Source(14, 2), Source(14, 2), 2095, Routed(2, 130), ""},
        {UNIT_64, cBase::INPUT_INSERT_RETURN_B_PATCH, 0, Source(5, 3), Source(5, 3), 912, Routed(10, 3), ""},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(testing::Message() << UnitName(c.unit) << " table " << c.type << " entry " << c.entry << ": "
                                        << c.what);
        if (!mMapper || mUnit != c.unit)
            Build(c.unit);
        UWORD const method = cBase::MethodForPatchType(c.type);
        Link("Channel Mapper", method, method);
        // What was routed before: the refused source must not leave it playing.
        SendPatch(c.type, {{c.entry, Source(5, 1)}});
        // Without a route that is known to be in place, a refused source could pass simply because
        // the entry was silent before.
        ASSERT_EQ(RouteOf(Entry(c.mapIndex)), Routed(10, 1));
        // The link has passed on the preparing patch too, so the page is emptied before the
        // message under test.
        mPage->ClearReceived();
        // Kept in a variable because the page must receive these very bytes, including a source
        // that the mapper has replaced in its own table.
        QByteArray const patch = Patch(c.type, {{c.entry, c.sent}});
        Send(*mMapper, method, patch);
        EXPECT_EQ(mMapper->GetPatchTable(c.type)[c.entry], c.stored);
        EXPECT_EQ(RouteOf(Entry(c.mapIndex)), c.route);
        EXPECT_EQ(Last(*mPage, method), patch);   // passed on as it was sent
    }
}

TEST_F(ChannelMapper, ARepeatedPatchMarksNothingAndIsStillPassedOn)
{
    Build(UNIT_64);
    Link("Channel Mapper", M_LOCAL_OUTPUTS, M_LOCAL_OUTPUTS);
    // Sets the entry to a known source and lets its marks be cleared, so that the next message is
    // a true repeat.
    SendPatch(cBase::LOCAL_OUTPUT_PATCH, {{0, Source(2, 5)}});
    ClearMarks();
    mPage->ClearReceived();
    // No changes are listed, so this sends the table exactly as the mapper holds it.
    SendPatch(cBase::LOCAL_OUTPUT_PATCH, {});
    EXPECT_EQ(MarkedEntries(), 0);
    EXPECT_FALSE(mMapper->ChannelMapChanged());
    // Passing on does not depend on a change: the page still gets one message although no map
    // entry was touched.
    EXPECT_EQ(mPage->ReceivedWithMethod(M_LOCAL_OUTPUTS).size(), 1);

    SendPatch(cBase::LOCAL_OUTPUT_PATCH, {{0, Source(2, 6)}});
    // The whole table is sent again, but just the entry whose source differs is marked.
    EXPECT_EQ(MarkedEntries(), 1);
    EXPECT_EQ(Entry(0).mChanged, 1);
    EXPECT_TRUE(mMapper->ChannelMapChanged());
}

TEST_F(ChannelMapper, AShortPatchChangesNothingAndIsNotPassedOn)
{
    Build(UNIT_32);
    Link("Channel Mapper", M_INPUTS, M_INPUTS);
    mPage->ClearReceived();
    // The change is in the first entry, and one byte is missing at the far end. The entry itself
    // would arrive complete, so a mapper that checked the length while storing would already have
    // changed it.
    QByteArray const patch = Patch(cBase::INPUT_CHANNEL_PATCH, {{0, Source(4, 1)}});
    mLog.Clear();
    Send(*mMapper, M_INPUTS, patch.left(patch.size() - 1));
    EXPECT_TRUE(mLog.HasError("too short"));
    // Still the source of a fresh store, local input 1, with its route and gain index 2.
    EXPECT_EQ(mMapper->GetInputChannelSource(0), Source(0, 0));
    EXPECT_EQ(RouteOf(Entry(144)), Routed(5, 0, 2));
    EXPECT_TRUE(mPage->ReceivedWithMethod(M_INPUTS).isEmpty());
    // A longer one is read up to its table.
    Send(*mMapper, M_INPUTS, patch + Bytes({4, 0, 3}));
    // The three extra bytes lie behind the last entry and are ignored, while the table before them
    // is taken.
    EXPECT_EQ(mMapper->GetInputChannelSource(0), Source(4, 1));
}

TEST_F(ChannelMapper, ANewLinkGetsTheWholeTable)
{
    Build(UNIT_64);
    // Patched before any page is linked, so the page can learn of it only through the link itself.
    SendPatch(cBase::MIROBUS_OUTPUT_PATCH, {{127, Source(8, 3)}});
    // The page's method number differs from the mapper's. The table arrives under the number the
    // page asked for, and sync makes it arrive without another patch.
    Link("Channel Mapper", M_MIROBUS_OUTPUTS, PARAMETER_BASE + 20, true);
    QByteArray const table = Last(*mPage, PARAMETER_BASE + 20);
    ASSERT_EQ(table.size(), 3 * 128);
    // Entry 127 starts at byte 3 * 127 = 381. Entry 0 was not patched and shows the default of
    // this table, no source.
    EXPECT_EQ(table.mid(3 * 127), Bytes({8, 0, 3}));
    EXPECT_EQ(table.left(3), Bytes({1, 0, 0}));
    Link("Channel Mapper", M_LOCAL_OUTPUTS, PARAMETER_BASE + 21, true);
    // Local outputs do have a default: output n starts with source type 9, number n, so the
    // twelfth is 9, 0, 11.
    EXPECT_EQ(Last(*mPage, PARAMETER_BASE + 21).mid(3 * 11), Bytes({9, 0, 11}));
}

TEST_F(ChannelMapper, InsertReturnsAssignTheInsertsAndDoNotHoldTheLinkQueue)
{
    Build(UNIT_32, false, 4);
    // No mic pre objects exist here: the zero-dB links for a patched analogue input are
    // dropped, and later links still go through.
    SendPatch(cBase::INPUT_INSERT_RETURN_A_PATCH, {{1, Source(0, 2)}, {2, Source(7, 3)}});
    // The linking list must be empty again. A link command that kept waiting for an object that
    // does not exist would keep it busy.
    EXPECT_FALSE(gSystemBuilder->IsBusy());
    // Returns of insert A start at map index 528, so entry 1 is 529. Its source is a local input
    // with gain index 2 + 2 * 2 = 6, and entry 2 uses 282 + 2 * 3 = 288.
    EXPECT_EQ(RouteOf(Entry(529)), Routed(5, 2, 6));
    EXPECT_EQ(RouteOf(Entry(530)), Routed(6, 3, 288));
    Link("Channel Mapper", M_INSERT_A, M_INSERT_A, true);
    // Six bytes from offset 3 are entries 1 and 2. They also show that a link made after the patch
    // goes through.
    EXPECT_EQ(Last(*mPage, M_INSERT_A).mid(3, 6), Bytes({0, 0, 2, 7, 0, 3}));
}

// ---------------------------------------------------------------------------------------
// Status

QByteArray FreshStatus(eUnit unit)
{
    // Builds the expected record from the unit type alone, without asking the mapper. Its four
    // header bytes are the version 2, the channel count twice, and a byte that is 1 on the unit
    // with the Mirobus table.
    int const channels = Channels(unit);
    QByteArray out = Bytes({2, channels, channels, unit == UNIT_64 ? 1 : 0});
    // The local inputs are dealt out in turn and start over when they run out: with 64 channels
    // and twelve inputs, channel 13 is back at input 1; UNIT_16 starts over after eight.
    for (int n = 0; n < channels; ++n)
        out.append(Bytes({0, 0, n % (unit == UNIT_16 ? 8 : 12)}));
    // Three tables of one entry per channel, both insert returns and the zone returns, begin
    // without a source.
    for (int n = 0; n < 3 * channels; ++n)
        out.append(Bytes({1, 0, 0}));
    for (int n = 0; n < 12; ++n)
        out.append(Bytes({9, 0, n}));
    // Four iMX6 inputs, 128 I/O-port outputs, the 128 Mirobus outputs where the unit has them, and
    // 256 expansion inputs, in that order.
    int const rest = 4 + 128 + (unit == UNIT_64 ? 128 : 0) + 256;
    for (int n = 0; n < rest; ++n)
        out.append(Bytes({1, 0, 0}));
    // Units without the Mirobus table end with 3 * 128 = 384 zero bytes in its place, so the part
    // of the record that does not depend on the channel count has the same size everywhere.
    if (unit != UNIT_64)
        out.append(QByteArray(384, '\0'));
    return out;
}

TEST_F(ChannelMapper, FreshStatusPerUnitType)
{
    for (eUnit unit : {UNIT_64, UNIT_32, UNIT_16}) {
        SCOPED_TRACE(UnitName(unit));
        Build(unit);
        // Nothing had been written to the new store, so the mapper cannot have found its sentinels
        // and must have loaded the defaults.
        EXPECT_FALSE(mMapper->SentinelsWereCorrect());
        QByteArray const status = Status(*mMapper);
        // Four tables of three bytes per channel give 12 * channels. The rest is 4 + 36 + 3 * (4 +
        // 128 + 128 + 256) = 1588, whether the Mirobus block is data or padding.
        EXPECT_EQ(status.size(), 1588 + 12 * Channels(unit));
        EXPECT_EQ(status, FreshStatus(unit));
    }
}

TEST_F(ChannelMapper, StatusIsReadBackByAnotherMapper)
{
    Build(UNIT_64, false, 8);
    // One change in each of four tables, some at the end or in the middle, so that a table read
    // from a wrong offset shows.
    SendPatch(cBase::INPUT_CHANNEL_PATCH, {{5, Source(5, 2)}});
    SendPatch(cBase::INPUT_INSERT_RETURN_B_PATCH, {{63, Source(3, 1)}});
    SendPatch(cBase::MIROBUS_OUTPUT_PATCH, {{7, Source(2, 1)}});
    SendPatch(cBase::AEC_CHANNEL_PATCH, {{200, Source(12, 4)}});
    QByteArray const status = Status(*mMapper);

    // A store of its own in another folder: the second mapper can know the patches only from the
    // record.
    QTemporaryDir other;
    cNonVolatileStorageManager store(other.filePath("nv.bin"), 0x200000, true, true);
    // The first mapper goes before the second is built, so there is one at a time; the status
    // already taken is all that is left of it.
    Destroy();
    SyscallMessagesPollLock();
    auto copy = std::make_unique<cChannelMapper>(store, *mConfiguration, nullptr, 64, 64, true, EXPANSION_MODULE_AEC,
                                                 false);
    SyscallMessagesPollUnLock();
    Send(*copy, M_ALL_SET_CURRENT_STORE, status);
    EXPECT_EQ(Status(*copy), status);
    // Equal records do not prove that the routing was redone, so the map is checked as well: 1584
    // + 7 = 1591, and 2512 + 200 = 2712.
    EXPECT_EQ(RouteOf(copy->GetChannelMap()[1591]), Routed(0, 1));
    EXPECT_EQ(RouteOf(copy->GetChannelMap()[2712]), Routed(1, 260));
    // Destroyed here under the lock, as the fixture does for its own mapper, and before the local
    // store goes out of scope.
    SyscallMessagesPollLock();
    copy.reset();
    SyscallMessagesPollUnLock();
}

TEST_F(ChannelMapper, StatusWithAnUnknownVersionOrTooShortChangesNothing)
{
    Build(UNIT_32);
    Link("Channel Mapper", M_INPUTS, M_INPUTS);
    QByteArray const before = Status(*mMapper);
    QByteArray record = before;
    // One changed input makes the record differ from what the mapper holds. Otherwise a record
    // applied by mistake would look the same as one refused.
    record.replace(4, 3, Bytes({4, 0, 1}));
    mPage->ClearReceived();

    struct sCase {
        QByteArray record;
        char const* error;
    };
    QByteArray wrongVersion = record;
    wrongVersion[0] = 3;
    QByteArray versionZero = record;
    versionZero[0] = 0;
    // The record without its padding is whole; one byte less is not.
    int const needed = 4 + 9 * 32 + 3 * 32 + 36 + 12 + 384 + 768;
    // Both neighbours of the version in use are not tested; 3 and 0 are unknown, while 1 has a
    // layout of its own. An empty record and one shorter than the header must be refused for their
    // length, before any header byte is used.
    sCase const cases[] = {
        {wrongVersion, "Mismatch version numbers"},
        {versionZero, "Mismatch version numbers"},
        {record.left(needed - 1), "too short"},
        {record.left(3), "too short"},
        {QByteArray(), "too short"},
    };
    for (sCase const& c : cases) {
        mLog.Clear();
        Send(*mMapper, M_ALL_SET_CURRENT_STORE, c.record);
        EXPECT_TRUE(mLog.HasError(c.error)) << c.error << " / " << c.record.size();
        // The status is compared in full, so a record that was applied in part is noticed too.
        EXPECT_EQ(Status(*mMapper), before);
        EXPECT_TRUE(mPage->ReceivedWithMethod(M_INPUTS).isEmpty());
    }
    // The shortest record that is accepted. It shows that the refusals above were due to the one
    // missing byte and not to the content.
    Send(*mMapper, M_ALL_SET_CURRENT_STORE, record.left(needed));
    EXPECT_EQ(mMapper->GetInputChannelSource(0), Source(4, 1));
    EXPECT_EQ(mPage->ReceivedWithMethod(M_INPUTS).size(), 1);
}

TEST_F(ChannelMapper, VersionOneIsTheSixtyFourChannelRecordWithoutAHeader)
{
    Build(UNIT_64);
    // Drops the four header bytes and puts a single version byte in front, so each table starts
    // three bytes earlier than in version 2.
    QByteArray record = FreshStatus(UNIT_64).mid(4);
    record.prepend(char(1));
    record.replace(1 + 3 * 2, 3, Bytes({4, 0, 3}));                          // input 3
    // 1 + 576 + 192 + 36 + 12 + 384 = 1201. The expansion table follows 384 bytes later, and its
    // entry 255 fills the last three bytes of the record.
    int const mirobus = 1 + 9 * 64 + 3 * 64 + 36 + 12 + 384;
    record.replace(mirobus + 3 * 4, 3, Bytes({2, 0, 5}));                    // Mirobus output 5
    record.replace(mirobus + 384 + 3 * 255, 3, Bytes({6, 0, 9}));            // expansion input 256
    Send(*mMapper, M_ALL_SET_CURRENT_STORE, record);
    EXPECT_EQ(mMapper->GetInputChannelSource(2), Source(4, 3));
    EXPECT_EQ(mMapper->GetPatchTable(cBase::MIROBUS_OUTPUT_PATCH)[4], Source(2, 5));
    EXPECT_EQ(mMapper->GetPatchTable(cBase::AEC_CHANNEL_PATCH)[255], Source(6, 9));
}

TEST_F(ChannelMapper, ALargerUnitsRecordOnASmallerUnit)
{
    // The 64-channel record: the entries past this unit's tables are skipped, and so is
    // the Mirobus block this unit does not have.
    Build(UNIT_64);
    // Entry 40 exists on the sending unit but not on one with 16 channels.
    SendPatch(cBase::INPUT_CHANNEL_PATCH, {{0, Source(5, 6)}, {40, Source(5, 7)}});
    SendPatch(cBase::MIROBUS_OUTPUT_PATCH, {{0, Source(5, 5)}});
    SendPatch(cBase::AEC_CHANNEL_PATCH, {{3, Source(2, 2)}});
    SendPatch(cBase::LOCAL_OUTPUT_PATCH, {{11, Source(5, 4)}});
    QByteArray const record = Status(*mMapper);
    // This also starts a fresh store and a new configuration, so whatever is found below came out
    // of the record.
    Build(UNIT_16);
    Send(*mMapper, M_ALL_SET_CURRENT_STORE, record);
    EXPECT_EQ(mMapper->GetInputChannelSource(0), Source(5, 6));
    // The tables have to be located with the channel counts in the record, not with the unit's
    // own: the local outputs start at 4 + 12 * 64 = 772 here, but at 4 + 12 * 16 = 196 in a record
    // of UNIT_16.
    EXPECT_EQ(mMapper->GetPatchTable(cBase::LOCAL_OUTPUT_PATCH)[11], Source(5, 4));
    // The expansion table comes after the Mirobus block. If that block were not stepped over,
    // these entries would be read 384 bytes too early.
    EXPECT_EQ(mMapper->GetPatchTable(cBase::AEC_CHANNEL_PATCH)[3], Source(2, 2));
    EXPECT_EQ(mMapper->GetPatchTable(cBase::AEC_CHANNEL_PATCH)[4], Source(1, 0));
    EXPECT_EQ(mMapper->GetPatchTable(cBase::MIROBUS_OUTPUT_PATCH)[0], Source(1, 0));
}

TEST_F(ChannelMapper, SceneRecallHonoursTheFilterBytes)
{
    struct sCase {
        // A flag that is set protects its group from a scene recall, and the stored sources stay
        // as they were.
        bool inputs, inserts, outputs;
    };
    sCase const cases[] = {{false, false, false}, {true, false, false}, {false, true, false},
                           {false, false, true},  {true, true, true}};
    for (sCase const& c : cases) {
        SCOPED_TRACE(testing::Message() << "filter " << c.inputs << c.inserts << c.outputs);
        Build(UNIT_32);
        QByteArray record = Status(*mMapper);
        // Byte offsets for 32 channels, where a table of one entry per channel takes 96 bytes.
        // Insert return B lies between insertA and zoneReturns, which are therefore 192 apart, and
        // the 48 after local are twelve outputs and four iMX6 inputs.
        int const inputs = 4, insertA = inputs + 96, zoneReturns = inputs + 288, local = zoneReturns + 96;
        int const ioPort = local + 48, expansion = ioPort + 384;
        record.replace(inputs, 3, Bytes({4, 0, 0}));
        record.replace(insertA, 3, Bytes({4, 0, 1}));
        record.replace(zoneReturns, 3, Bytes({4, 0, 2}));
        record.replace(local, 3, Bytes({4, 0, 3}));
        record.replace(ioPort, 3, Bytes({5, 0, 1}));
        record.replace(expansion, 3, Bytes({5, 0, 2}));
        sChannelMapperSceneSafeRecallFilter filter;
        // Three groups cover the six tables changed here: inputs alone, then both kinds of insert
        // return with the expansion inputs, then the local and I/O-port outputs.
        filter.mFlags[0] = c.inputs;
        filter.mFlags[1] = c.inserts;
        filter.mFlags[2] = c.outputs;
        mMapper->SetRecallFilter(filter);

        Send(*mMapper, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, record);
        auto const& p = *mMapper;
        // Compares two truth values: the new source must be there exactly when the flag of its
        // group is clear, so a single line covers both outcomes.
        EXPECT_EQ(p.GetPatchTable(cBase::INPUT_CHANNEL_PATCH)[0] == Source(4, 0), !c.inputs);
        EXPECT_EQ(p.GetPatchTable(cBase::INPUT_INSERT_RETURN_A_PATCH)[0] == Source(4, 1), !c.inserts);
        EXPECT_EQ(p.GetPatchTable(cBase::ZONE_INSERT_RETURN_PATCH)[0] == Source(4, 2), !c.inserts);
        EXPECT_EQ(p.GetPatchTable(cBase::AEC_CHANNEL_PATCH)[0] == Source(5, 2), !c.inserts);
        EXPECT_EQ(p.GetPatchTable(cBase::LOCAL_OUTPUT_PATCH)[0] == Source(4, 3), !c.outputs);
        EXPECT_EQ(p.GetPatchTable(cBase::IO_PORT_OUTPUT_PATCH)[0] == Source(5, 1), !c.outputs);

        Send(*mMapper, M_ALL_SET_CURRENT_STORE, record);   // 10 applies everything
        // The plain store message does not look at the filter, so the mapper now reports the
        // record byte for byte even when all the flags are set.
        EXPECT_EQ(Status(*mMapper), record);
    }
}

// ---------------------------------------------------------------------------------------
// The store

TEST_F(ChannelMapper, PatchesSurviveARestart)
{
    Build(UNIT_64);
    // The second source, local input 21, does not exist on this unit and is replaced before it is
    // stored.
    SendPatch(cBase::INPUT_CHANNEL_PATCH, {{0, Source(4, 2)}, {1, Source(0, 20)}});
    SendPatch(cBase::IO_PORT_OUTPUT_PATCH, {{127, Source(7, 1)}});
    SendPatch(cBase::AEC_CHANNEL_PATCH, {{255, Source(13, 63)}});
    QByteArray const status = Status(*mMapper);

    Rebuild();
    // The constructor found both the file and its sentinels intact, so what follows was loaded and
    // not set up anew.
    EXPECT_TRUE(mMapper->SentinelsWereCorrect());
    EXPECT_EQ(Status(*mMapper), status);
    // The restart brings back the replacement, not the source that was sent.
    EXPECT_EQ(mMapper->GetInputChannelSource(1), Source(1, 0));
    // The map is built again from the kept tables.
    EXPECT_EQ(RouteOf(Entry(144)), Routed(4, 2));
    EXPECT_EQ(RouteOf(Entry(145)), Silence());
    EXPECT_EQ(RouteOf(Entry(1839)), Routed(6, 1, 284));
    EXPECT_EQ(RouteOf(Entry(2767)), Routed(1, 447));
}

TEST_F(ChannelMapper, DamagedStoreStartsFromTheDefaultMap)
{
    Build(UNIT_32);
    SendPatch(cBase::INPUT_CHANNEL_PATCH, {{0, Source(4, 2)}});
    Destroy();
    // Only the first cell is spoiled. The patch behind it is still in the file, yet it must not be
    // used.
    WriteStoredWord(0, 0x1234);   // the start sentinel
    Rebuild();
    EXPECT_FALSE(mMapper->SentinelsWereCorrect());
    // The complete record is back to the defaults, including the input patched above.
    EXPECT_EQ(Status(*mMapper), FreshStatus(UNIT_32));
    // Loading the defaults has also written proper sentinels, so the next start takes the store as
    // it is.
    Rebuild();
    EXPECT_TRUE(mMapper->SentinelsWereCorrect());
}

TEST_F(ChannelMapper, AStoredSourceTheUnitCannotTakeIsLoadedAsNoSource)
{
    Build(UNIT_32);
    Destroy();
    struct sCase {
        ULONG type;
        UWORD number;
        sAudioSource loaded;
    };
    // 0x105 has 5, a known type, in its low byte, so it would pass if the stored value were cut to
    // a byte before the check. The last case is a valid source and shows that the cells written
    // are the ones the mapper reads.
    sCase const cases[] = {
        {0, 12, Source(1, 0)},      // no third row of local inputs
        {8, 0, Source(1, 0)},       // no Mirobus on this unit
        {0x105, 1, Source(1, 0)},   // no such type on the wire
        {1, 9, Source(1, 0)},
        {5, 7, Source(5, 7)},
    };
    for (sCase const& c : cases) {
        // Input channel 1's cell (type, channel, two zero bytes) follows the start sentinel.
        WriteStoredLong(8, c.type);
        WriteStoredWord(12, c.number);
        Rebuild();
        // The sentinels do not depend on the cells between them, so a bad source is dealt with by
        // itself and the other tables are kept.
        ASSERT_TRUE(mMapper->SentinelsWereCorrect());
        EXPECT_EQ(mMapper->GetInputChannelSource(0), c.loaded) << c.type << "/" << c.number;
        // The store can be written only while no mapper is built, so it has to go before the next
        // case.
        Destroy();
    }
}

// ---------------------------------------------------------------------------------------
// Stereo rules and the mixer configuration

TEST_F(ChannelMapper, MakingAnInputPairStereo)
{
    Build(UNIT_32);
    Link("Channel Mapper", M_INPUTS, M_INPUTS);
    mPage->ClearReceived();
    // The poll lock is held around direct calls that may send messages, and Pump afterwards
    // delivers them to the page.
    SyscallMessagesPollLock();
    mMapper->InputsStereoed(0);   // local inputs 1 and 2 pair
    SyscallMessagesPollUnLock();
    Pump();
    EXPECT_TRUE(mPage->ReceivedWithMethod(M_INPUTS).isEmpty());
    // Numbers 0 and 1 form a pair already, so the call changes nothing and sends nothing.
    EXPECT_EQ(mMapper->GetInputChannelSource(1), Source(0, 1));

    // Numbers 1 and 2 are neighbours but no pair, because a pair starts at an even number. Stereo
    // pair 1 is made of channels 2 and 3, counted from zero.
    SendPatch(cBase::INPUT_CHANNEL_PATCH, {{2, Source(0, 1)}, {3, Source(0, 2)}});
    mPage->ClearReceived();
    SyscallMessagesPollLock();
    mMapper->InputsStereoed(1);
    mMapper->InputsStereoed(16);   // no such pair here: nothing
    SyscallMessagesPollUnLock();
    Pump();
    EXPECT_EQ(mMapper->GetInputChannelSource(2), Source(1, 0));
    EXPECT_EQ(mMapper->GetInputChannelSource(3), Source(1, 0));
    EXPECT_EQ(RouteOf(Entry(146)), Silence());
    // Both channels are cleared before the table is passed on, so there is one message for the
    // pair.
    ASSERT_EQ(mPage->ReceivedWithMethod(M_INPUTS).size(), 1);
    EXPECT_EQ(Last(*mPage, M_INPUTS).mid(6, 6), Bytes({1, 0, 0, 1, 0, 0}));
}

TEST_F(ChannelMapper, AnInvalidInsertPairClearsTheExpansionInputsOnItsSends)
{
    Build(UNIT_64);
    // The returns of channels 5 and 6 come from numbers 1 and 2, which is not a pair. Insert A is
    // therefore removed from both when they become stereo.
    SendPatch(cBase::INPUT_INSERT_RETURN_A_PATCH, {{4, Source(5, 1)}, {5, Source(5, 2)}});
    // Type 12 is the send of insert A and type 13 that of insert B. Expansion inputs 1 and 2
    // listen to the sends of the two channels that lose insert A.
    SendPatch(cBase::AEC_CHANNEL_PATCH, {{0, Source(12, 4)}, {1, Source(12, 5)}, {2, Source(12, 6)},
                                         {3, Source(13, 4)}});
    Link("Channel Mapper", M_INSERT_A, M_INSERT_A);
    Link("Channel Mapper", M_EXPANSION, M_EXPANSION);
    Link("Channel Mapper", M_INSERT_B, M_INSERT_B);
    mPage->ClearReceived();
    SyscallMessagesPollLock();
    mMapper->InputsStereoed(2);
    SyscallMessagesPollUnLock();
    Pump();
    sAudioSource const* expansion = mMapper->GetPatchTable(cBase::AEC_CHANNEL_PATCH);
    EXPECT_EQ(expansion[0], Source(1, 0));
    EXPECT_EQ(expansion[1], Source(1, 0));
    EXPECT_EQ(expansion[2], Source(12, 6));   // another channel's send
    EXPECT_EQ(expansion[3], Source(13, 4));   // insert B is a valid pair
    EXPECT_EQ(RouteOf(Entry(2512)), Silence());
    EXPECT_EQ(mPage->ReceivedWithMethod(M_INSERT_A).size(), 1);
    // Insert B has no source on either channel, which is accepted as it is, and its table is not
    // sent.
    EXPECT_TRUE(mPage->ReceivedWithMethod(M_INSERT_B).isEmpty());
    ASSERT_EQ(mPage->ReceivedWithMethod(M_EXPANSION).size(), 1);
    // One message with all 256 entries, although two of them were cleared.
    EXPECT_EQ(Last(*mPage, M_EXPANSION).size(), 768);
}

TEST_F(ChannelMapper, StatusKeepsStereoPairsValid)
{
    Build(UNIT_32, false, 8);
    // Set on the configuration alone. The mapper is not told through InputsStereoed or
    // ZonesStereoed, so the rule has to be applied while the record is loaded.
    mConfiguration->SetInputStereoPair(1, true);
    mConfiguration->SetZoneStereoPair(0, true);
    Link("Channel Mapper", M_INPUTS, M_INPUTS);
    Link("Channel Mapper", M_ZONE_INSERTS, M_ZONE_INSERTS);
    QByteArray record = Status(*mMapper);
    // Both replacements put the same two sources into neighbouring channels; only the first lands
    // on a stereo pair, and only that one is cleared.
    record.replace(4 + 3 * 2, 6, Bytes({4, 0, 1, 4, 0, 2}));   // inputs 3 and 4: not a pair
    record.replace(4 + 3 * 4, 6, Bytes({4, 0, 1, 4, 0, 2}));   // inputs 5 and 6: mono, kept
    // Zone returns follow the three input tables of 96 bytes. Numbers 3 and 4 again start at an
    // odd number.
    record.replace(4 + 288, 6, Bytes({14, 0, 3, 14, 0, 4}));   // zone returns 1 and 2: not a pair
    mPage->ClearReceived();
    Send(*mMapper, M_ALL_SET_CURRENT_STORE, record);
    EXPECT_EQ(mMapper->GetInputChannelSource(2), Source(1, 0));
    EXPECT_EQ(mMapper->GetInputChannelSource(3), Source(1, 0));
    EXPECT_EQ(mMapper->GetInputChannelSource(4), Source(4, 1));
    EXPECT_EQ(mMapper->GetPatchTable(cBase::ZONE_INSERT_RETURN_PATCH)[0], Source(1, 0));
    EXPECT_EQ(RouteOf(Entry(146)), Silence());
    EXPECT_EQ(RouteOf(Entry(2032)), Silence());
    // The last message of each table shows what the unit holds.
    EXPECT_EQ(Last(*mPage, M_INPUTS).mid(6, 6), Bytes({1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(Last(*mPage, M_ZONE_INSERTS).left(6), Bytes({1, 0, 0, 1, 0, 0}));
}

TEST_F(ChannelMapper, ZonePairAndMixerConfiguration)
{
    Build(UNIT_64, false, 8);
    SendPatch(cBase::ZONE_INSERT_RETURN_PATCH, {{2, Source(14, 2)}, {3, Source(14, 3)}, {4, Source(2, 3)}});
    // Zone 11 and the second way of zone 1 do not exist with eight zones and no crossover. They
    // are accepted all the same, and the entries stay silent until the configuration catches up.
    SendPatch(cBase::LOCAL_OUTPUT_PATCH, {{0, Source(9, 10)}, {1, Source(10, 0x0001)}});
    SendPatch(cBase::INPUT_CHANNEL_PATCH, {{0, Source(10, 0x0001)}});
    EXPECT_EQ(RouteOf(Entry(0)), Silence());
    EXPECT_EQ(RouteOf(Entry(1)), Silence());
    Link("Channel Mapper", M_ZONE_INSERTS, M_ZONE_INSERTS);
    mPage->ClearReceived();
    SyscallMessagesPollLock();
    mMapper->ZonesStereoed(1);   // zone sends 3 and 4: a pair
    mMapper->ZonesStereoed(2);   // zone 5 from a mixer output, zone 6 from nothing
    SyscallMessagesPollUnLock();
    Pump();
    EXPECT_EQ(mMapper->GetPatchTable(cBase::ZONE_INSERT_RETURN_PATCH)[2], Source(14, 2));
    EXPECT_EQ(mMapper->GetPatchTable(cBase::ZONE_INSERT_RETURN_PATCH)[4], Source(1, 0));
    // The valid pair caused no message, so this one comes from the second call.
    EXPECT_EQ(mPage->ReceivedWithMethod(M_ZONE_INSERTS).size(), 1);

    // Twelve zones, zone 1 split in two ways: the zone and crossover sources follow,
    // wherever they are patched.
    mConfiguration->SetNumberOfZones(12);
    mConfiguration->SetXOverWays(0, 2);
    SyscallMessagesPollLock();
    // Changing the configuration does not touch the map by itself; this call routes the sources
    // that depend on it again.
    mMapper->NewMixerConfiguration();
    SyscallMessagesPollUnLock();
    // The stored sources were kept, and they are heard now: zone 11 is 640 + 10 = 650. The ways
    // follow the twelve zones, so way 2 of zone 1 is mix 13 and has address 653.
    EXPECT_EQ(RouteOf(Entry(0)), Routed(2, 650));
    EXPECT_EQ(RouteOf(Entry(1)), Routed(2, 653));
    EXPECT_EQ(RouteOf(Entry(144)), Routed(2, 653));
}

// ---------------------------------------------------------------------------------------
// Monitor inputs, side chains, input gains

TEST_F(ChannelMapper, MonitorInputs)
{
    Build(UNIT_64);
    struct sCase {
        // A member pointer lets both operations go through the same checks.
        void (cChannelMapper::*operation)();
        sRoute left;
        sRoute right;
    };
    sCase const cases[] = {
        {&cChannelMapper::MonitorInputsFromInputProcListens, Routed(1, 96), Routed(1, 224)},
        {&cChannelMapper::MonitorInputsFromSilence, Untouched(), Untouched()},
    };
    for (sCase const& c : cases) {
        ClearMarks();
        (mMapper.get()->*c.operation)();
        // Six of the monitor inputs are switched, three on each side: 0, 1 and 16 on the left, 2,
        // 3 and 24 on the right. Input 4 belongs to neither and must stay untouched.
        for (int input : {0, 1, 16})
            EXPECT_EQ(RouteOf(Entry(2480 + input)), c.left) << input;
        for (int input : {2, 3, 24})
            EXPECT_EQ(RouteOf(Entry(2480 + input)), c.right) << input;
        EXPECT_EQ(RouteOf(Entry(2484)), Untouched());
    }
    // Silence twice: the second changes nothing.
    ClearMarks();
    mMapper->MonitorInputsFromSilence();
    EXPECT_EQ(MarkedEntries(), 0);
    mMapper->MonitorInputsFromMixProcListens(false);
    // The entries were silent before, so every switched entry differs and is marked: three left
    // and three right.
    EXPECT_EQ(MarkedEntries(), 6);
    EXPECT_EQ(RouteOf(Entry(2480)), Routed(2, 64));
    EXPECT_EQ(RouteOf(Entry(2504)), Routed(2, 192));
}

TEST_F(ChannelMapper, SideChainSources)
{
    Build(UNIT_64, false, 8);
    // Pairs count from zero: zone pair 1 is zones 3 and 4, input pair 5 is inputs 11 and 12.
    mConfiguration->SetZoneStereoPair(1, true);
    mConfiguration->SetInputStereoPair(5, true);
    struct sCase {
        bool compressor;
        eAudioChannelType destination;
        int destinationChannel;
        eAudioChannelType source;
        int sourceChannel;
        bool accepted;
        // The two sides of one destination channel, not of a pair. The blocks start at 656 and 784
        // for an input's compressor, at 272 and 400 for its gate, and at 2096 and 2160 for a
        // zone's compressor, each plus the channel.
        int left, right;        // map indices
        sRoute leftRoute, rightRoute;
    };
    auto const IN = AUDIO_CHANNEL_INPUT;
    auto const ZONE = AUDIO_CHANNEL_ZONE_MIX;
    // The source decides what the two sides get. From a stereo pair they take its two channels
    // whichever one was asked for, so zone number 3 gives addresses 770 and 771. A mono source
    // feeds both sides, as number 4 does with 772.
    std::vector<sCase> const cases = {
        // Zones 3-4 are a stereo pair: asked for zone 4, both sides come from the pair.
        {true, IN, 5, ZONE, 3, true, 661, 789, Routed(2, 770), Routed(2, 771)},
        {false, IN, 5, ZONE, 4, true, 277, 405, Routed(2, 772), Routed(2, 772)},
        {true, ZONE, 7, IN, 11, true, 2103, 2167, Routed(1, 10), Routed(1, 11)},
        {true, ZONE, 7, IN, 12, true, 2103, 2167, Routed(1, 12), Routed(1, 12)},
        {false, ZONE, 7, IN, 1, false, 2103, 2167, {}, {}},    // no gate side chain on a zone
        {true, IN, 5, ZONE, 8, false, 661, 789, {}, {}},       // zone not in the configuration
        {true, IN, 5, IN, 64, false, 661, 789, {}, {}},        // no input 65
        {true, IN, 64, IN, 1, false, 0, 0, {}, {}},            // no destination channel 65
        {true, ZONE, 200, IN, 1, false, 0, 0, {}, {}},
        {true, eAudioChannelType(2), 5, IN, 1, false, 0, 0, {}, {}},
        {true, IN, 5, eAudioChannelType(2), 1, false, 0, 0, {}, {}},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.compressor ? "compressor " : "gate ") << int(c.destination) << "/"
                                        << c.destinationChannel << " from " << int(c.source) << "/" << c.sourceChannel);
        ClearMarks();
        EXPECT_EQ(mMapper->SetSideChainSelect(c.compressor, c.destination, UBYTE(c.destinationChannel), c.source,
                                              UBYTE(c.sourceChannel)),
                  c.accepted);
        if (c.accepted) {
            EXPECT_EQ(RouteOf(Entry(c.left)), c.leftRoute);
            EXPECT_EQ(RouteOf(Entry(c.right)), c.rightRoute);
        } else {
            // A refused request must leave the whole map alone, so the entries named in the case
            // play no part here.
            EXPECT_EQ(MarkedEntries(), 0);
        }
    }
}

TEST_F(ChannelMapper, InputGainsWriteTheCoefficientAndItsNegation)
{
    Build(UNIT_64);
    struct sCase {
        void (cChannelMapper::*set)(UBYTE, GAIN);
        int input;
        GAIN gain;
        // The first entry of the input's pair: 2 + 2 * 11 = 24, 26 + 2 * 127 = 280 and 282 + 2 *
        // 127 = 536. Input 12 of the local inputs has no pair, since 2 + 2 * 12 = 26 is where the
        // next block begins; in the same way 26 + 2 * 128 is 282.
        int entry;   // -1: nothing changes
    };
    sCase const cases[] = {
        {&cChannelMapper::SetUnitInputGain, 0, GAIN_OFF, 2},
        {&cChannelMapper::SetUnitInputGain, 11, 6 * 256, 24},
        {&cChannelMapper::SetUnitInputGain, 12, 0, -1},
        {&cChannelMapper::SetYKInputGain, 0, -20 * 256, 26},
        {&cChannelMapper::SetYKInputGain, 127, 24 * 256, 280},
        {&cChannelMapper::SetYKInputGain, 128, 0, -1},
        {&cChannelMapper::SetPortBTavlexInputGain, 0, -32768, 282},
        {&cChannelMapper::SetPortBTavlexInputGain, 127, 1, 536},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(testing::Message() << "input " << c.input << " gain " << c.gain);
        ClearMarks();
        (mMapper.get()->*c.set)(UBYTE(c.input), c.gain);
        if (c.entry < 0) {
            EXPECT_FALSE(mMapper->CoefficientsChanged());
            continue;
        }
        // The off value stands for a coefficient of exactly 0 and is not looked up. Its negation
        // is 0 as well, so an inverted route is silent too.
        SLONG const expected = c.gain == GAIN_OFF ? 0 : COEFF_LOOKUP.GetCoeffS4d27(c.gain);
        auto const* ram = mMapper->GetCoefficientRAM();
        EXPECT_EQ(ram[c.entry].mCoefficient, expected);
        EXPECT_EQ(ram[c.entry + 1].mCoefficient, -expected);
        EXPECT_EQ(ram[c.entry].mChanged, 1);
        EXPECT_EQ(ram[c.entry + 1].mChanged, 1);
        EXPECT_TRUE(mMapper->CoefficientsChanged());
        // The same gain again changes nothing.
        ClearMarks();
        (mMapper.get()->*c.set)(UBYTE(c.input), c.gain);
        // Setting an unchanged gain must not raise the flag, as ClearMarks has just lowered it.
        EXPECT_FALSE(mMapper->CoefficientsChanged());
    }
    // Read after the whole loop: the gains set for other inputs have not disturbed these, and
    // entry 3, the negated half of input 1, is still 0.
    EXPECT_EQ(mMapper->GetUnitInputGainCoefficient(11), COEFF_LOOKUP.GetCoeffS4d27(6 * 256));
    EXPECT_EQ(mMapper->GetUnitInputGainCoefficient(0), 0);
    EXPECT_EQ(mMapper->GetCoefficientRAM()[3].mCoefficient, 0);
}

} // namespace

}  // namespace test_channel_mapper
