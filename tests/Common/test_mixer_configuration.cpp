// Mixer configuration record: the fit rule, mix numbering of crossover ways, copying, the
// two message forms, the "Mixer.cfg" text form, and the discovery object against a stand-in
// for the unit's "Mixer Configuration" object.
#include "Common/MixerConfiguration.h"
#include "Common/MixerConfigurationFile.h"
#include "FakeMixerConfigurationUnit.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace test_mixer_configuration {

namespace {

// One table row describing a configuration, which Fill turns into setter calls. Zones, pairs and
// ways are plain int here and are narrowed to UBYTE only when they are applied. Pairs count from
// 0, and pair p covers inputs or zones 2p and 2p + 1, so zone pair 1 is zones 2 and 3.
struct sConfigSpec {
    char const* name;
    UBYTE inputs;
    UBYTE mixes;
    int zones;
    std::vector<int> inputPairs;              // stereo input pairs
    std::vector<int> zonePairs;               // stereo zone pairs
    std::vector<std::pair<int, int>> ways;    // (zone, ways)
    int allWays = 0;                          // ways of every zone not listed
};

// Applies a spec on top of what c already holds. The zone count and the ways entries are
// overwritten, but pairs are only switched on, so a pair that is already stereo in c stays stereo
// even if the spec does not list it.
void Fill(cMixerConfigurationBase& c, sConfigSpec const& s)
{
    c.SetNumberOfZones(static_cast<UBYTE>(s.zones));
    for (int p : s.inputPairs)
        c.SetInputStereoPair(p, true);
    for (int p : s.zonePairs)
        c.SetZoneStereoPair(p, true);
    // Covers the whole ways table up to the unit's maximum, not just the zones in use, because
    // some rows put ways past the zone count. It has to run before the next loop, which overrides
    // single zones with their listed values.
    for (int z = 0; z < c.GetMaxMixes(); ++z)
        c.SetXOverWays(z, static_cast<UBYTE>(s.allWays));
    for (auto const& w : s.ways)
        c.SetXOverWays(w.first, static_cast<UBYTE>(w.second));
}

// Builds on a freshly constructed record, so the result depends on the spec alone. Expected values
// in the tests are made this way and compared with SameConfiguration.
cMixerConfiguration Make(sConfigSpec const& s)
{
    cMixerConfiguration c(s.inputs, s.mixes);
    Fill(c, s);
    return c;
}

// Copies the message's bytes out, so the result stays usable after the message is changed or gone.
QByteArray Bytes(cTWNetMessage const& m)
{
    return QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), m.GetLength());
}

// Sound configurations (valid, ways 0-4, a stereo pair's right zone holding its left zone's
// ways): these survive every form unchanged.
std::vector<sConfigSpec> const kRoundTripCases = {
    {"empty ZRX-64", 64, 64, 0, {}, {}, {}},
    {"worked example", 64, 64, 8, {}, {1}, {{0, 2}, {2, 3}, {3, 3}}},
    {"all mono full ZRX-64", 64, 64, 64, {}, {}, {}},
    {"every pair stereo ZRX-64", 64, 64, 32, {0, 1, 5, 31}, {0, 1, 2, 3, 15}, {{0, 4}, {1, 4}, {2, 2}, {3, 2}}},
    {"ways beyond zone count kept", 64, 64, 2, {3}, {}, {{0, 2}, {40, 4}, {63, 3}}},
    {"ZRX-32 mixed", 32, 32, 10, {0, 15}, {2}, {{0, 3}, {4, 4}, {5, 4}, {9, 2}}},
    {"ZRX-16 example", 16, 16, 6, {2}, {}, {{0, 2}, {1, 2}}},
    {"ZRX-16 full crossovers", 16, 16, 4, {}, {0, 1}, {{0, 3}, {1, 3}, {2, 3}, {3, 3}}},
};

} // namespace

// ---------------------------------------------------------------------------------------
// The rules.

TEST(MixerConfigurationRules, IsConfigValidTable)
{
    struct sCase {
        sConfigSpec spec;
        bool valid;
    };
    // A configuration fits when the zone count plus the ways of the zones in use is at most M, the
    // number of mixes. The worked example needs 8 + 2 + 3 + 3 = 16 of 64. On a ZRX-16, 8 zones and
    // a stereo pair with 4 ways need 8 + 2 x 4 = 16 and pass, while 9 zones need 17 and fail. In
    // the 255 + 1 row the ways add up to 256, which a byte would hold as 0.
    std::vector<sCase> const cases = {
        {{"zero zones, ways ignored", 64, 64, 0, {}, {}, {}, 4}, true},
        {{"zone count above M", 64, 64, 65, {}, {}, {}}, false},
        {{"ZRX-16 zone count above M", 16, 16, 17, {}, {}, {}}, false},
        {{"64 zones, no ways", 64, 64, 64, {}, {}, {}}, true},
        {{"64 zones, one zone with 2 ways", 64, 64, 64, {}, {}, {{17, 2}}}, false},
        // 64 x 4 = 256 extra mixes: a byte sum would be 0 and pass.
        {{"64 mono zones x 4 ways", 64, 64, 64, {}, {}, {}, 4}, false},
        {{"32 stereo pairs x 4 ways", 64, 64, 64, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                                         18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31},
           {}, 4},
         false},
        {{"worked example", 64, 64, 8, {}, {1}, {{0, 2}, {2, 3}, {3, 3}}}, true},
        // A stereo pair whose left zone has 4 ways takes 8; the right zone's entry is not read.
        {{"stereo 4 ways fits exactly", 16, 16, 8, {}, {0}, {{0, 4}, {1, 0}}}, true},
        {{"stereo 4 ways, right entry ignored", 16, 16, 8, {}, {0}, {{0, 4}, {1, 4}}}, true},
        {{"stereo 4 ways one too many", 16, 16, 9, {}, {0}, {{0, 4}}}, false},
        {{"mono 4 + 4 fits exactly", 16, 16, 8, {}, {}, {{0, 4}, {1, 4}}}, true},
        {{"ways past the zone count ignored", 16, 16, 12, {}, {}, {{12, 4}, {15, 4}}}, true},
        {{"byte-sized ways never wrap", 16, 16, 2, {}, {}, {{0, 255}, {1, 1}}}, false},
        {{"ZRX-32, 16 zones with 1 way each", 32, 32, 16, {}, {}, {}, 1}, true},
        {{"ZRX-32, 17 zones with 1 way each", 32, 32, 17, {}, {}, {}, 1}, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.spec.name);
        EXPECT_EQ(Make(c.spec).IsConfigValid(), c.valid);
    }
}

// Crossover mixes are numbered after the zones' own mixes: zone count, plus the ways of the zones
// to the left, plus the way. With 8 zones, zone 2 way 1 is 8 + 2 + 0 + 1 = 11.
TEST(MixerConfigurationRules, MixNumbersOfCrossoverWays)
{
    // Worked example: zone 0 mono with 2 ways, zones 2+3 stereo with 3 ways, 8 zones.
    cMixerConfiguration c = Make({"worked", 64, 64, 8, {}, {1}, {{0, 2}, {2, 3}, {3, 3}}});
    struct sCase {
        UBYTE zone, way, mix;
    };
    // Zone 1 has no ways, yet it gets 10, the place where its ways would start and the same number
    // as zone 2 way 0. The call does not check the way against the zone's count, so a caller has
    // to do that.
    std::vector<sCase> const expected = {{0, 0, 8},  {0, 1, 9},  {2, 0, 10}, {2, 1, 11}, {2, 2, 12},
                                         {3, 0, 13}, {3, 1, 14}, {3, 2, 15}, {4, 0, 16}, {1, 0, 10}};
    for (auto const& e : expected) {
        SCOPED_TRACE(testing::Message() << "zone " << int(e.zone) << " way " << int(e.way));
        EXPECT_EQ(c.GetMixNumberForXOver(e.zone, e.way), e.mix);
    }

    // The right zone of a stereo pair takes the left zone's count, whatever its own entry.
    c.SetXOverWays(3, 0);
    EXPECT_EQ(c.GetMixNumberForXOver(3, 0), 13);
    // Zone 4 stays at 8 + 2 + 3 + 3 = 16: zone 3 still counts with the 3 ways of zone 2 although
    // its own entry is now 0.
    EXPECT_EQ(c.GetMixNumberForXOver(4, 0), 16);

    // A mono odd zone follows its left neighbour directly.
    cMixerConfiguration m = Make({"mono", 16, 16, 4, {}, {}, {{0, 2}, {1, 3}, {2, 2}}});
    // 4 zones + 2 ways of zone 0 = 6. The next check adds the 3 ways of zone 1 and way 1 to reach
    // 10.
    EXPECT_EQ(m.GetMixNumberForXOver(1, 0), 6);
    EXPECT_EQ(m.GetMixNumberForXOver(2, 1), 10);

    // A zone outside the unit, or a sum out of a byte's reach, names no mix at all rather than
    // a wrapped-round real one.
    EXPECT_EQ(m.GetMixNumberForXOver(16, 0), NO_XOVER_MIX);
    EXPECT_EQ(m.GetMixNumberForXOver(200, 0), NO_XOVER_MIX);
    cMixerConfiguration huge = Make({"huge", 64, 64, 64, {}, {}, {}, 4});
    EXPECT_EQ(huge.GetMixNumberForXOver(63, 3), NO_XOVER_MIX);   // 64 + 63 x 4 + 3 = 319
    // 64 + 47 x 4 = 252 still fits in a byte and is returned, although the unit has just 64 mixes.
    // The call guards the byte range, not the fit rule; that is left to IsConfigValid.
    EXPECT_EQ(huge.GetMixNumberForXOver(47, 0), 252);
}

TEST(MixerConfigurationRules, CopyAndAssignment)
{
    // Rows of kRoundTripCases are picked by position here and in later tests, so add new rows at
    // the end or adjust these indexes. Row 3 has 32 zones, input pairs 0, 1, 5 and 31, and ways in
    // zones 0 to 3.
    cMixerConfiguration a = Make(kRoundTripCases[3]);
    cMixerConfiguration const before(a);
    EXPECT_TRUE(before.SameConfiguration(a));

    cMixerConfiguration& alias = a;
    a = alias;   // to itself: unchanged
    EXPECT_TRUE(before.SameConfiguration(a));
    // Through base references overload resolution picks the base class's assignment operator, a
    // different function from the one used above, so self-assignment is checked there as well.
    cMixerConfigurationBase& base = a;
    cMixerConfigurationBase const& baseAlias = a;
    base = baseAlias;
    EXPECT_TRUE(before.SameConfiguration(a));

    // The copy has its own storage.
    cMixerConfiguration b(a);
    // Both edits change values that a holds differently, 4 ways and a stereo flag, so shared
    // storage would show up in the two checks on a.
    b.SetXOverWays(0, 0);
    b.SetZoneStereoPair(0, false);
    EXPECT_EQ(a.GetXOverWays(0), 4);
    EXPECT_TRUE(a.IsZoneStereoPair(0));

    // Assignment keeps the destination's maxima; a larger source gives its first entries.
    cMixerConfiguration small(16, 16);
    small = a;
    EXPECT_EQ(small.GetMaxMixes(), 16);
    // The zone count is copied as it stands and not cut to the 16 mixes of the destination. Such a
    // record breaks the fit rule, so call IsConfigValid after assigning from a larger unit.
    EXPECT_EQ(small.GetNumberOfZones(), 32);
    EXPECT_TRUE(small.IsZoneStereoPair(3));
    EXPECT_EQ(small.GetXOverWays(2), 2);
    EXPECT_TRUE(small.IsInputStereoPair(5));

    // A smaller source never reads past its own areas: the rest becomes mono without ways.
    cMixerConfiguration large = Make({"large", 64, 64, 64, {30}, {20}, {}, 1});
    cMixerConfiguration tiny = Make(kRoundTripCases[6]);
    large = tiny;
    EXPECT_EQ(large.GetMaxMixes(), 64);
    EXPECT_EQ(large.GetNumberOfZones(), 6);
    EXPECT_TRUE(large.IsInputStereoPair(2));
    EXPECT_FALSE(large.IsInputStereoPair(30));
    EXPECT_FALSE(large.IsZoneStereoPair(20));
    EXPECT_EQ(large.GetXOverWays(1), 2);
    EXPECT_EQ(large.GetXOverWays(40), 0);
}

// ---------------------------------------------------------------------------------------
// Message form.

class MixerConfigurationMessages : public cSyscallFixture
{
};

// Writes each sound configuration into the two messages and reads them into a blank record. Both
// messages are needed, since the zones message carries the zone count, ways and zone pairs, and
// the inputs message carries the input pairs.
TEST_F(MixerConfigurationMessages, RoundTripTable)
{
    for (auto const& spec : kRoundTripCases) {
        SCOPED_TRACE(spec.name);
        cMixerConfiguration const original = Make(spec);
        cTWNetMessage zones, inputs;
        original.WriteZonesMessage(zones, false);
        original.WriteInputsMessage(inputs);
        EXPECT_EQ(zones.mMethod, 4096);
        EXPECT_EQ(inputs.mMethod, 4097);
        // One byte for the zone count, one per mix for the ways, one per zone pair, and the
        // restore flag: 64 + 32 + 2 = 98 on a ZRX-64.
        EXPECT_EQ(zones.GetLength(), spec.mixes + spec.mixes / 2 + 2);
        EXPECT_EQ(inputs.GetLength(), spec.inputs / 2);

        cMixerConfiguration back(spec.inputs, spec.mixes);
        EXPECT_TRUE(back.ReadZonesMessage(zones));
        EXPECT_TRUE(back.ReadInputsMessage(inputs));
        EXPECT_TRUE(back.SameConfiguration(original));
        // The restore flag travels in the message but is not part of the record, so it is read
        // through its own call and does not affect SameConfiguration.
        EXPECT_FALSE(back.ZonesMessageRestoreFlag(zones));
    }
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
}

// Pins the exact byte order. The round trip alone would still pass if writer and reader changed in
// the same way, and the messages would then no longer match the unit's layout.
TEST_F(MixerConfigurationMessages, LiteralLayout)
{
    cMixerConfiguration const c = Make(kRoundTripCases[7]);   // ZRX-16, zones 4, pairs 0,1 stereo, 3 ways each
    cTWNetMessage zones, inputs;
    c.WriteZonesMessage(zones, true);
    c.WriteInputsMessage(inputs);
    QByteArray expected;
    expected += char(4);                                          // zones
    expected += QByteArray::fromHex("03030303000000000000000000000000");   // ways of zones 0-15
    expected += QByteArray::fromHex("0101000000000000");          // zone pair flags 0-7
    expected += char(1);                                          // restore flag
    // Compared as hex so that a failure prints readable bytes.
    EXPECT_EQ(Bytes(zones).toHex(), expected.toHex());
    EXPECT_EQ(zones.GetLength(), 26);
    // One flag byte per input pair, all 0 because this row has no stereo inputs.
    EXPECT_EQ(Bytes(inputs).toHex(), QByteArray(8, '\0').toHex());
    EXPECT_TRUE(c.ZonesMessageRestoreFlag(zones));

    cMixerConfiguration const z64(64, 64), z32(32, 32);
    EXPECT_EQ(z64.ZonesMessageLength(), 98);
    EXPECT_EQ(z32.ZonesMessageLength(), 50);
    EXPECT_EQ(z64.InputsMessageLength(), 32);
    EXPECT_EQ(z32.InputsMessageLength(), 16);
}

TEST_F(MixerConfigurationMessages, ShortMessagesAreRefusedAndBadFlagsLogged)
{
    // The held record differs from both messages sent below: it has 8 zones and no stereo inputs.
    // A refused message that had been partly applied would therefore fail the comparison with the
    // copy.
    cMixerConfiguration held = Make(kRoundTripCases[1]);
    cMixerConfiguration const before(held);

    cTWNetMessage zones;
    Make(kRoundTripCases[3]).WriteZonesMessage(zones, false);
    // The restore flag may be missing; one byte fewer than that is refused.
    zones.SetLength(static_cast<UWORD>(zones.GetLength() - 2));
    // A ZRX-64 has 32 input pairs, so 31 flag bytes are one too few. They are all 1, which would
    // turn pairs stereo if any were applied.
    cTWNetMessage inputs(31);
    inputs.mMethod = 4097;
    for (int i = 0; i < 31; ++i)
        inputs.SetDataBufferUBYTE(1, i);
    EXPECT_FALSE(held.ReadZonesMessage(zones));
    EXPECT_FALSE(held.ReadInputsMessage(inputs));
    EXPECT_TRUE(held.SameConfiguration(before));
    // One error for each refused message. The log is cleared afterwards so that the next checks
    // see new entries.
    EXPECT_EQ(mLog.ErrorCount("too short"), 2);
    mLog.Clear();

    cTWNetMessage flags(32);
    for (int i = 0; i < 32; ++i)
        flags.SetDataBufferUBYTE(0, i);
    // A flag byte other than 0 or 1 does not refuse the message: 2 counts as true, and the odd
    // value is logged.
    flags.SetDataBufferUBYTE(2, 7);
    EXPECT_TRUE(held.ReadInputsMessage(flags));
    EXPECT_TRUE(held.IsInputStereoPair(7));
    EXPECT_TRUE(mLog.HasError("Bad conversion to boolean for UBYTE with value 0x2"));
}

// ---------------------------------------------------------------------------------------
// "Mixer.cfg".

class MixerConfigurationFile : public cSyscallFixture
{
protected:
    // googletest builds a new fixture object for each test, so every test gets its own empty
    // folder, which is removed when the object goes.
    QTemporaryDir mDir;
    QString Path(char const* name = MIXER_CONFIG_FILE_NAME) const { return mDir.filePath(name); }
    // Puts exact bytes under the default file name. The file is opened without text mode, so line
    // endings reach the reader as given, and it is closed on return, before the test reads it. A
    // failed ASSERT leaves this helper but not the calling test.
    void WriteRaw(QByteArray const& text)
    {
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
};

TEST_F(MixerConfigurationFile, RoundTripTable)
{
    for (auto const& spec : kRoundTripCases) {
        SCOPED_TRACE(spec.name);
        cMixerConfiguration const original = Make(spec);
        ASSERT_TRUE(WriteMixerConfigFile(Path(), original));
        sMixerConfigFileContents contents;
        ASSERT_TRUE(ReadMixerConfigFile(Path(), contents));
        // The contents hold one entry per character found in the file, so a complete file gives
        // one per input pair, one per zone pair and one way digit per mix.
        EXPECT_EQ(contents.inputPairs.size(), spec.inputs / 2);
        EXPECT_EQ(contents.zonePairs.size(), spec.mixes / 2);
        EXPECT_EQ(contents.ways.size(), spec.mixes);
        EXPECT_EQ(contents.zones, spec.zones);
        cMixerConfiguration back(spec.inputs, spec.mixes);
        // The target starts with other values: 1 zone, input and zone pair 0 stereo, 1 way
        // everywhere. Applying the contents must replace all of them, including entries past the
        // zone count.
        Fill(back, {"noise", spec.inputs, spec.mixes, 1, {0}, {0}, {}, 1});
        ApplyMixerConfigFileContents(contents, back);
        EXPECT_TRUE(back.SameConfiguration(original));
    }
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
}

// Pins the text form line by line: header, input pairs, zone pairs, zone count, one ways digit per
// zone. S marks a stereo pair and m two mono channels. The S at index 2 is the pair of inputs 4
// and 5 counted from 0, which are inputs 5 and 6 counted from 1.
TEST_F(MixerConfigurationFile, LiteralText)
{
    // ZRX-16, inputs 5 and 6 paired, six mono zones, zones 1 and 2 with 2 ways each.
    ASSERT_TRUE(WriteMixerConfigFile(Path(), Make(kRoundTripCases[6])));
    QFile f(Path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("MixerConfigV1\nmmSmmmmm\nmmmmmmmm\n6\n2200000000000000\n"));
}

// Damaged or foreign text is still read and then fitted to the unit, dropping ways from the
// highest zone down. With 14 zones and 2 + 2 ways the need is 18 of 16 mixes, so zone 1 loses its
// ways and 14 + 2 = 16 fits. In the cut pair row, zone 8 counts double: 9 + 2 x 4 = 17, so its
// ways go, although 9 + 4 = 13 would have fitted.
TEST_F(MixerConfigurationFile, ReaderTable)
{
    struct sCase {
        char const* name;
        UBYTE units;   // inputs = mixes
        QByteArray text;
        // The fields from here on are the outcome after fitting, which can differ from what the
        // text says.
        int zones;
        std::vector<int> inputPairs;
        std::vector<int> zonePairs;
        std::vector<std::pair<int, int>> ways;
    };
    std::vector<sCase> const cases = {
        {"other first line is read the same", 16, "SomethingElse\nmmSmmmmm\nmmmmmmmm\n6\n2200000000000000\n", 6, {2}, {},
         {{0, 2}, {1, 2}}},
        {"carriage returns dropped", 16, "MixerConfigV1\r\nmmSmmmmm\r\nmmmmmmmS\r\n6\r\n2200000000000000\r\n", 6, {2},
         {7}, {{0, 2}, {1, 2}}},
        {"10 input characters on a ZRX-64", 64, "MixerConfigV1\nSSSSSSSSSS\n" + QByteArray(32, 'm') + "\n0\n" +
                                                    QByteArray(64, '0') + "\n",
         0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, {}},
        {"zones M + 1 become M without ways", 16, "MixerConfigV1\nmmmmmmmm\nmmmmmmmm\n17\n2200000000000000\n", 16, {},
         {}, {}},
        {"digit 5 ends the ways", 16, "MixerConfigV1\nmmmmmmmm\nmmmmmmmm\n4\n2252000000000000\n", 4, {}, {},
         {{0, 2}, {1, 2}}},
        {"blank after the number eats the first digit", 16, "MixerConfigV1\nmmmmmmmm\nmmmmmmmm\n4 \n2200000000000000\n",
         4, {}, {}, {}},
        {"no number is 0 zones", 16, "MixerConfigV1\nmmmmmmmm\nmmmmmmmm\nx\n2200000000000000\n", 0, {}, {}, {}},
        {"too many ways: highest dropped (M = 16)", 16,
         "MixerConfigV1\nmmmmmmmm\nmmmmmmmm\n14\n2200000000000000\n", 14, {}, {}, {{0, 2}}},
        {"stereo right zone takes left ways", 16, "MixerConfigV1\nmmmmmmmm\nSmmmmmmm\n2\n3000000000000000\n", 2, {},
         {0}, {{0, 3}, {1, 3}}},
        {"ways ending at a stereo left zone count for both zones (M = 16)", 16,
         "MixerConfigV1\nmmmmmmmm\nSSmmmmmm\n6\n333\n", 6, {}, {0, 1}, {{0, 3}, {1, 3}}},
        {"a stereo pair cut by the zone count counts twice (M = 16)", 16,
         "MixerConfigV1\nmmmmmmmm\nmmmmSmmm\n9\n000000004\n", 9, {}, {4}, {}},
        {"negative zone count is 0", 16, "MixerConfigV1\nmmmmmmmm\nmmmmmmmm\n-3\n0000000000000000\n", 0, {}, {}, {}},
        {"truncated after the number", 16, "MixerConfigV1\nmmSm\nmm\n3", 3, {2}, {}, {}},
        {"empty file", 16, "", 0, {}, {}, {}},
        {"huge zone count", 16, "MixerConfigV1\nmmmmmmmm\nmmmmmmmm\n99999999999999999999\n22\n", 16, {}, {}, {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRaw(c.text);
        sMixerConfigFileContents contents;
        // Even an empty file reads successfully. Defects in the text lead to defaults, not to a
        // failed read.
        ASSERT_TRUE(ReadMixerConfigFile(Path(), contents));
        cMixerConfiguration got(c.units, c.units);
        // The reader was given just a path, so the size of the unit comes in here, through the
        // target record.
        ApplyMixerConfigFileContents(contents, got);
        EXPECT_TRUE(got.IsConfigValid()) << "the fitted configuration must be one the unit takes";
        cMixerConfiguration want = Make({c.name, c.units, c.units, c.zones, c.inputPairs, c.zonePairs, c.ways});
        EXPECT_TRUE(got.SameConfiguration(want))
            << "zones " << int(got.GetNumberOfZones()) << " text " << MixerConfigFileText(got).toStdString();
    }
}

// These cases do make the calls return false: a file that is not there, a target folder that does
// not exist, and a file of 100 KiB. Callers must check the result.
TEST_F(MixerConfigurationFile, MissingUnwritableAndOversizedFiles)
{
    sMixerConfigFileContents contents;
    EXPECT_FALSE(ReadMixerConfigFile(Path("absent.cfg"), contents));
    EXPECT_TRUE(mLog.HasError("Unable to open path for config restore"));

    EXPECT_FALSE(WriteMixerConfigFile(mDir.filePath("no/such/folder/Mixer.cfg"), Make(kRoundTripCases[0])));

    WriteRaw(QByteArray(100 * 1024, 'm'));
    // Drops the errors logged by the two failures above, so the check below can only match the
    // oversized file.
    mLog.Clear();
    EXPECT_FALSE(ReadMixerConfigFile(Path(), contents));
    EXPECT_TRUE(mLog.HasError("too large"));
}

// ---------------------------------------------------------------------------------------
// The discovery object against the unit's "Mixer Configuration".

namespace {
// Turns each change callback into a line of text, in the order of arrival, so that a test can
// compare the whole sequence, including callbacks that should not have come.
class cRecordingMixerDiscovery : public cMixerConfigurationDiscovery
{
public:
    using cMixerConfigurationDiscovery::cMixerConfigurationDiscovery;
    // Grows until a test clears it, so clear it after linking if the first sync is not what is
    // being tested.
    std::vector<std::string> events;
    void NumberOfZonesChanged(UBYTE oldZones, UBYTE newZones) override
    {
        events.push_back("zones " + std::to_string(oldZones) + "->" + std::to_string(newZones));
    }
    void InputStereoPairChanged(UBYTE pair) override { events.push_back("input pair " + std::to_string(pair)); }
    void ZoneStereoPairChanged(UBYTE pair) override { events.push_back("zone pair " + std::to_string(pair)); }
    // Records at most the first four zones to keep the expected text short; a change in a higher
    // zone shows up as an event but not in its numbers. The suffix marks a call made with changed
    // false.
    void XOversChanged(UBYTE const* ways, UBYTE count, bool changed) override
    {
        std::string e = "ways";
        for (int i = 0; i < count && i < 4; ++i)
            e += " " + std::to_string(ways[i]);
        events.push_back(e + (changed ? "" : " unchanged"));
    }
};
} // namespace

class MixerConfigurationDiscovery : public cSyscallFixture
{
};

TEST_F(MixerConfigurationDiscovery, MirrorsTheUnitAndReportsOnlyChanges)
{
    cFakeMixerConfigurationUnit unit(16, 16);
    // Has to be in place before the links come up, because the first sync is what carries it to
    // the discovery object.
    Fill(unit.Config(), {"initial", 16, 16, 6, {2}, {1}, {{0, 2}, {2, 3}, {3, 3}}});
    cRecordingNetObject editor("Editor", 0);
    cRecordingMixerDiscovery discovery("", "Test Mixer Discovery", 16, 16);
    ASSERT_TRUE(PumpUntilLinked());

    // The links' sync brought the unit's state.
    EXPECT_TRUE(discovery.SameConfiguration(unit.Config()));
    // The zones message reports the count, then the ways, then the zone pairs; the input pair
    // comes from the separate inputs message.
    std::vector<std::string> const initial = {"zones 0->6", "ways 2 0 3 3", "zone pair 1", "input pair 2"};
    EXPECT_EQ(discovery.events, initial);
    discovery.events.clear();

    // The same report again changes nothing and tells nothing.
    SyscallMessagesPollLock();
    unit.ReportZones();
    SyscallMessagesPollUnLock();
    Pump();
    EXPECT_TRUE(discovery.events.empty());

    // An edit: two zones more, zone pair 1 mono, pair 3 stereo, one way changed.
    cMixerConfiguration edit(unit.Config());
    edit.SetNumberOfZones(8);
    edit.SetZoneStereoPair(1, false);
    edit.SetZoneStereoPair(3, true);
    edit.SetXOverWays(0, 1);
    cTWNetMessage m;
    edit.WriteZonesMessage(m, false);
    // The edit goes to the unit, not to the discovery object, which learns of it through the
    // unit's report.
    editor.Send(LOCAL_CONNECTION_ID, unit.GetHandle(), m.mMethod,
                QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), m.GetLength()));
    Pump();
    // A pair event names the pair but not its new state: pair 1 became mono and pair 3 stereo. The
    // comparison with the edit below covers the states. No input event appears, since input pairs
    // were not touched.
    std::vector<std::string> const edited = {"zones 6->8", "ways 1 0 3 3", "zone pair 1", "zone pair 3"};
    EXPECT_EQ(discovery.events, edited);
    EXPECT_TRUE(discovery.SameConfiguration(edit));
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
}

TEST_F(MixerConfigurationDiscovery, InvalidConfigurationIsReplacedByTheUnit)
{
    cFakeMixerConfigurationUnit unit(64, 64);
    cRecordingNetObject editor("Editor", 0);
    // The first argument is a null pointer here, and the link must come up all the same.
    cRecordingMixerDiscovery discovery(nullptr, "Test Mixer Discovery", 64, 64);
    ASSERT_TRUE(PumpUntilLinked());
    discovery.events.clear();

    // 64 mono zones with 4 ways each: 256 extra mixes, which must not count as none.
    cMixerConfiguration edit = Make({"64x4", 64, 64, 64, {}, {}, {}, 4});
    cTWNetMessage m;
    edit.WriteZonesMessage(m, true);
    editor.Send(LOCAL_CONNECTION_ID, unit.GetHandle(), m.mMethod,
                QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), m.GetLength()));
    Pump();
    // The unit sees the restore flag even though the configuration that came with it is invalid.
    EXPECT_TRUE(unit.LastRestoreFlag());
    EXPECT_TRUE(mLog.HasError("Invalid Mixer Config!"));
    // The zone count survives and the ways are dropped: 64 + 0 fits, where 64 + 256 = 320 did not.
    EXPECT_EQ(discovery.GetNumberOfZones(), 64);
    for (int z = 0; z < 64; ++z)
        EXPECT_EQ(discovery.GetXOverWays(z), 0);
    // There is no ways event, because the ways were all 0 before and are 0 in the replacement.
    std::vector<std::string> const expected = {"zones 0->64"};
    EXPECT_EQ(discovery.events, expected);
}

TEST_F(MixerConfigurationDiscovery, ShortAndOddMessages)
{
    cFakeMixerConfigurationUnit unit(64, 64);
    // The events are not cleared after linking. The unit is left at its defaults, which match the
    // discovery object's starting state, so the sync reports nothing.
    cRecordingMixerDiscovery discovery("", "Test Mixer Discovery", 64, 64);
    ASSERT_TRUE(PumpUntilLinked());
    mLog.Clear();
    cRecordingNetObject peer("Peer", 0);

    // These messages go straight to the discovery object, past the unit. Their bytes are 1, so a
    // partly applied zones message would show as 1 zone in the check below.
    peer.Send(LOCAL_CONNECTION_ID, discovery.GetHandle(), 4096, QByteArray(96, '\x01'));   // needs 97
    peer.Send(LOCAL_CONNECTION_ID, discovery.GetHandle(), 4097, QByteArray(31, '\x01'));   // needs 32
    peer.Send(LOCAL_CONNECTION_ID, discovery.GetHandle(), 4097, QByteArray());
    Pump();
    EXPECT_TRUE(discovery.events.empty());
    EXPECT_EQ(mLog.ErrorCount("too short"), 3);
    EXPECT_EQ(discovery.GetNumberOfZones(), 0);

    // Without the restore flag is enough; a flag byte of 2 reads as set and is logged.
    QByteArray zones(97, '\0');
    zones[0] = 2;
    // Byte 0 is the zone count and bytes 1 to 64 are the ways, so 1 + 64 is the flag of zone pair
    // 0.
    zones[1 + 64] = 2;
    mLog.Clear();
    peer.Send(LOCAL_CONNECTION_ID, discovery.GetHandle(), 4096, zones);
    Pump();
    EXPECT_EQ(discovery.GetNumberOfZones(), 2);
    EXPECT_TRUE(discovery.IsZoneStereoPair(0));
    EXPECT_TRUE(mLog.HasError("Bad conversion to boolean for UBYTE with value 0x2"));
    // The ways in this message are all 0, as before, so no ways event is expected.
    std::vector<std::string> const expected = {"zones 0->2", "zone pair 0"};
    EXPECT_EQ(discovery.events, expected);
}

}  // namespace test_mixer_configuration
