// The recall-scope filter: its block layout, message and file forms (three file versions),
// damaged input, and the two tests that feed a scene header's flags 2 and 3.
#include "Common/MixerConfiguration.h"
#include "Common/SceneSafesOrRecallFilter.h"
#include "LogCapture.h"

#include <QBuffer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace test_recall_filter {

namespace {

using tFilter = cUnitSceneSafesOrRecallFilter;

// GoogleTest builds a new fixture object for each test, so an error captured in one test cannot
// satisfy a check in another. A test that looks for several messages clears the log between them.
class cRecallFilterTest : public ::testing::Test
{
protected:
    cLogCapture mLog;
};

// Writes the filter's block at position lead and returns the whole message. The add call advances
// the offset it is given, which must end exactly one block further on. The lead bytes come back as
// well, so a caller can check that nothing was written in front of the block.
QByteArray ToMessage(tFilter const& f, int lead = 0)
{
    cTWNetMessage m(static_cast<UWORD>(lead + tFilter::kMessageLength));
    int offset = lead;
    f.AddSceneSafesOrRecallFilterToTWNetMessage(m, offset);
    EXPECT_EQ(offset, lead + tFilter::kMessageLength);
    return QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), m.GetLength());
}

// The message is exactly as long as the bytes, so a short array gives the reader a short message.
// The offset goes in as the block's start and comes back past its end; a refused read leaves it
// alone.
bool FromMessage(QByteArray const& bytes, tFilter& f, int& offset)
{
    cTWNetMessage m(static_cast<UWORD>(bytes.size()));
    memcpy(m.GetDataBuffer(), bytes.constData(), static_cast<size_t>(bytes.size()));
    return f.GetSceneSafesOrRecallFilterFromTWNetMessage(m, offset);
}

QByteArray ToFile(tFilter const& f)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    b << f;
    return b.data();
}

bool FromFile(QByteArray const& bytes, tFilter& f)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    return f.ReadFileRecord(b);
}

// Offsets of the areas in the block.
constexpr int kMixesAt = 64 * 204;
// An input takes 204 bytes: 12 flags of its own and a triplet for each of 64 zones. A zone takes
// 302: 14 flags, 64 zone triplets and 32 echo-canceller triplets (14 + 192 + 96). The groups
// therefore start at 13,056 + 19,328 = 32,384.
constexpr int kGroupsAt = kMixesAt + 64 * 302;
// The areas up to here add 591 bytes, which gives 32,975. A change in an area's size moves every
// offset after it.
constexpr int kOtherAt = kGroupsAt + 96 + 12 + 128 + 128 + 96 + 128 + 3;
constexpr int kANCAt = kOtherAt + 36;
constexpr int kExpanderAt = kANCAt + 64;

// The byte counts from the start of the block, so a test adds the lead of a message or the version
// byte of a file.
struct sFlagCase {
    char const* what;
    std::function<void(tFilter&)> clear;
    int byte;   // the one zero byte of the message form
};

// Each case clears one flag; its message form has a single zero at a known place.
std::vector<sFlagCase> FlagCases()
{
    // The block interleaves flags that the record keeps in separate runs. Zone 2's send to zone 3
    // is flag SEND_TO_ZONE + 2 in memory, but its byte is 302 + 14 + 3 * 2 = 322 into the mixes,
    // because the three flags for one target travel together. Many cases sit at the end of a run,
    // where a wrong stride or count shows.
    return {
        {"input 1 on in zone 2", [](tFilter& f) { f.mInputs[0].OnInZone(1) = false; }, 12 + 3 * 1 + 1},
        {"input 1 trim", [](tFilter& f) { f.mInputs[0].mFlags[sInputSceneSafeRecallFilter::TRIM] = false; }, 0},
        {"input 2 crosspoint to zone 64", [](tFilter& f) { f.mInputs[1].XPoint(63) = false; }, 204 + 12 + 3 * 63},
        {"input 64 mute in zone 64", [](tFilter& f) { f.mInputs[63].MuteInZone(63) = false; }, kMixesAt - 1},
        {"zone 1 priority", [](tFilter& f) { f.mMixes[0].mFlags[0] = false; }, kMixesAt},
        {"zone 2 send to zone 3", [](tFilter& f) { f.mMixes[1].mFlags[sMixSceneSafeRecallFilter::SEND_TO_ZONE + 2] = false; },
         kMixesAt + 302 + 14 + 3 * 2},
        {"zone 1 mute in echo canceller 32",
         [](tFilter& f) { f.mMixes[0].mFlags[sMixSceneSafeRecallFilter::MUTE_IN_AEC + 31] = false; },
         kMixesAt + 14 + 64 * 3 + 31 * 3 + 2},
        {"group 32 name", [](tFilter& f) { f.mGroups[31].mFlags[2] = false; }, kGroupsAt + 95},
        {"unit GPI 1", [](tFilter& f) { f.mOther.mFlags[sOtherSceneSafeRecallFilter::UNIT_GPI] = false; }, kOtherAt + 6},
        {"front-panel switch 1",
         [](tFilter& f) { f.mOther.mFlags[sOtherSceneSafeRecallFilter::FRONT_PANEL_SWITCH] = false; }, kOtherAt + 20},
        {"front-panel LED 8", [](tFilter& f) { f.mOther.mFlags[sOtherSceneSafeRecallFilter::FRONT_PANEL_LED + 7] = false; },
         kOtherAt + 35},
        {"ANC zone 1", [](tFilter& f) { f.mANC.mFlags[0] = false; }, kANCAt},
        {"expander flag 64", [](tFilter& f) { f.mExpander.mFlags[63] = false; }, kExpanderAt + 63},
    };
}

TEST_F(cRecallFilterTest, SizesOfTheForms)
{
    auto f = std::make_unique<tFilter>();
    EXPECT_EQ(f->GetMessageLength(), 33139);
    // The hand-written offsets must add up to the class's own length; otherwise the positions in
    // FlagCases are wrong too.
    EXPECT_EQ(kExpanderAt + 64, 33139);
    QByteArray const file = ToFile(*f);
    // The file form puts a version byte in front and a sentinel behind: 1 + 33,139 + 1.
    ASSERT_EQ(file.size(), 33141);
    EXPECT_EQ(static_cast<UBYTE>(file[0]), 3);
    EXPECT_EQ(static_cast<UBYTE>(file[33140]), 0xBA);
    EXPECT_EQ(file.mid(1, 33139), QByteArray(33139, '\1'));
}

TEST_F(cRecallFilterTest, OneFlagRoundTripsThroughMessageAndFile)
{
    for (sFlagCase const& c : FlagCases()) {
        SCOPED_TRACE(c.what);
        auto f = std::make_unique<tFilter>();
        c.clear(*f);

        // Message form after two lead bytes (as in the request that sets a scene's filter).
        QByteArray const message = ToMessage(*f, 2);
        // Comparing the whole message also catches a neighbouring flag that was disturbed. For
        // input 1 on in zone 2 the only zero in the block is at 2 + 16 = 18.
        QByteArray expected(2 + 33139, '\1');
        expected[0] = expected[1] = 0;
        expected[2 + c.byte] = 0;
        ASSERT_EQ(message, expected);
        // The receiving filter starts with every flag set, so equality needs the zero to reach the
        // flag it came from.
        auto back = std::make_unique<tFilter>();
        int offset = 2;
        ASSERT_TRUE(FromMessage(message, *back, offset));
        EXPECT_EQ(offset, 2 + 33139);
        EXPECT_EQ(*back, *f);

        // File form.
        QByteArray const file = ToFile(*f);
        ASSERT_EQ(file.size(), 33141);
        EXPECT_EQ(file[1 + c.byte], 0);
        auto fromFile = std::make_unique<tFilter>();
        ASSERT_TRUE(FromFile(file, *fromFile));
        EXPECT_EQ(*fromFile, *f);
    }
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();
}

TEST_F(cRecallFilterTest, AreasWriteAndReadOnTheirOwn)
{
    auto f = std::make_unique<tFilter>();
    f->mOther.mFlags[sOtherSceneSafeRecallFilter::FRONT_PANEL_LED] = false;
    // The message holds this one area and nothing else, so the area's routines must count from the
    // given offset and not from the area's place in the full block.
    cTWNetMessage m(36);
    int offset = 0;
    f->AddOtherSceneSafesOrRecallFilterToTWNetMessage(m, offset);
    EXPECT_EQ(offset, 36);
    EXPECT_EQ(m.GetDataBufferUBYTE(21), 0);   // button 1: switch, then LED
    auto back = std::make_unique<tFilter>();
    offset = 0;
    EXPECT_TRUE(back->GetOtherSceneSafesOrRecallFilterFromTWNetMessage(m, offset));
    EXPECT_EQ(*back, *f);
    // An area that does not fit is refused without reading.
    offset = 1;
    EXPECT_FALSE(back->GetOtherSceneSafesOrRecallFilterFromTWNetMessage(m, offset));
    EXPECT_EQ(offset, 1);
}

TEST_F(cRecallFilterTest, OlderFileVersions)
{
    // Version 1: every part present is clear; the parts it lacks come back set.
    QByteArray v1 = QByteArray(1, '\1') + QByteArray(26914, '\0') + QByteArray(1, '\xBA');
    // Version 1 lacks 6,225 of the current 33,139 block bytes: 32 echo-canceller triplets in 64
    // zones (6,144), 64 expander flags and 17 unit-wide flags. That leaves 26,914, plus version
    // and sentinel.
    ASSERT_EQ(v1.size(), 26916);
    auto f = std::make_unique<tFilter>();
    ASSERT_TRUE(FromFile(v1, *f)) << mLog.Errors().join('\n').toStdString();
    EXPECT_FALSE(f->mInputs[63].MuteInZone(63));
    EXPECT_FALSE(f->mMixes[10].mFlags[sMixSceneSafeRecallFilter::MUTE_IN_ZONE + 63]);
    EXPECT_TRUE(f->mMixes[10].mFlags[sMixSceneSafeRecallFilter::SEND_TO_AEC]);
    EXPECT_TRUE(f->mMixes[63].mFlags[301]);
    EXPECT_TRUE(f->mExpander.AreAllFiltersSet());
    EXPECT_FALSE(f->mANC.AreAnyFiltersSet());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(f->mOther.mFlags[i], i == sOtherSceneSafeRecallFilter::FRONT_PANEL_BRIGHTNESS) << i;
    for (int i = 20; i < 36; ++i)
        EXPECT_TRUE(f->mOther.mFlags[i]) << i;

    // Version 2: echo-canceller triplets and the expansion module from the file.
    QByteArray v2 = QByteArray(1, '\2') + QByteArray(33122, '\0') + QByteArray(1, '\xBA');
    // Only the 17 unit-wide flags are missing now: the brightness flag and the 16 for front-panel
    // switches and LEDs.
    ASSERT_EQ(v2.size(), 33124);
    f = std::make_unique<tFilter>();
    ASSERT_TRUE(FromFile(v2, *f));
    EXPECT_FALSE(f->mMixes[63].mFlags[301]);
    EXPECT_FALSE(f->mExpander.AreAnyFiltersSet());
    EXPECT_TRUE(f->mOther.mFlags[sOtherSceneSafeRecallFilter::FRONT_PANEL_BRIGHTNESS]);
    EXPECT_FALSE(f->mOther.mFlags[19]);
    for (int i = 20; i < 36; ++i)
        EXPECT_TRUE(f->mOther.mFlags[i]) << i;

    // In version 2 the unit-wide items skip flag 5: the byte after flag 4 is flag 6.
    v2[1 + kOtherAt + 4] = 1;
    // With both bytes set, a reader that did not skip would fill flags 4 and 5 and leave 6 clear.
    // kOtherAt also fits version 2, because the areas ahead of it have their current sizes.
    v2[1 + kOtherAt + 5] = 1;
    f = std::make_unique<tFilter>();
    ASSERT_TRUE(FromFile(v2, *f));
    EXPECT_TRUE(f->mOther.mFlags[4]);
    EXPECT_TRUE(f->mOther.mFlags[6]);
    EXPECT_FALSE(f->mOther.mFlags[7]);
}

TEST_F(cRecallFilterTest, DamagedFilesAreReported)
{
    auto reference = std::make_unique<tFilter>();
    // One clear flag makes the reference differ from a new filter and from an all-clear one, so a
    // reader that reset the record before failing would be noticed.
    reference->mInputs[5].mFlags[3] = false;
    auto zeros = std::make_unique<tFilter>();
    int offset = 0;
    ASSERT_TRUE(FromMessage(QByteArray(33139, '\0'), *zeros, offset));
    QByteArray const allClear = ToFile(*zeros);

    // The sizes in the truncation messages leave out the version byte: 33,140 is the block and its
    // sentinel. The sentinel is judged after the flags are stored, so only that case changes the
    // filter.
    struct sCase {
        char const* what;
        QByteArray bytes;
        char const* error;
        bool changed;
    } const cases[] = {
        {"unknown version", QByteArray(1, '\4') + allClear.mid(1), "Unknown scene safes version: 4", false},
        {"one byte short", allClear.left(33140), "Truncated SceneSafesOrRecallFilter (Expected 33140, got 33139)", false},
        {"version 1 short", QByteArray(1, '\1') + QByteArray(26000, '\0'),
         "Truncated SceneSafesOrRecallFilter (Expected 26915, got 26000)", false},
        {"bad sentinel", allClear.left(33140) + "\x07", "Unexpected safes sentinel = 7", true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        auto f = std::make_unique<tFilter>(*reference);
        EXPECT_FALSE(FromFile(c.bytes, *f));
        EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join('\n').toStdString();
        EXPECT_EQ(*f == *reference, !c.changed);
        if (c.changed) {
            EXPECT_EQ(*f, *zeros);   // the flags read stay
        }
    }
}

TEST_F(cRecallFilterTest, BadMessagesAreReported)
{
    // Too short for the block at its offset: refused, nothing read.
    auto f = std::make_unique<tFilter>();
    int offset = 1;
    // The message is as long as a block, but from offset 1 only 33,138 bytes remain.
    EXPECT_FALSE(FromMessage(QByteArray(33139, '\0'), *f, offset));
    EXPECT_EQ(offset, 1);
    EXPECT_TRUE(f->mInputs[0].AreAllFiltersSet(true));
    EXPECT_TRUE(mLog.HasError("Recall filter message too short"));

    // A flag byte other than 0 or 1 reads as set and is reported.
    QByteArray bytes(33139, '\0');
    bytes[100] = 2;
    offset = 0;
    mLog.Clear();
    ASSERT_TRUE(FromMessage(bytes, *f, offset));
    EXPECT_TRUE(mLog.HasError("Bad conversion to boolean for UBYTE with value 0x2"));
    // The odd value is not kept: written out again, the flag is a plain 1.
    EXPECT_EQ(ToMessage(*f).at(100), 1);
}

TEST_F(cRecallFilterTest, AnyAndAllCountOnlyWhatTheConfigurationUses)
{
    cMixerConfiguration configuration(64, 64);
    configuration.SetNumberOfZones(32);
    configuration.SetInputStereoPair(0, true);   // inputs 1 and 2
    configuration.SetZoneStereoPair(0, true);    // zones 1 and 2

    // Each change is made to a new filter, so clearing a counted flag turns only all to false and
    // clearing an uncounted one alters neither result. The zone limit applies to the mix records
    // but not to the flags inside an input: zone 40's own mix is ignored, while a crosspoint to
    // zone 40 counts.
    struct sCase {
        char const* what;
        std::function<void(tFilter&)> change;
        bool any;
        bool all;
    } const cases[] = {
        {"new record", [](tFilter&) {}, true, true},
        {"input 1 trim clear", [](tFilter& f) { f.mInputs[0].mFlags[0] = false; }, true, false},
        {"stereo image of a mono input", [](tFilter& f) { f.mInputs[2].mFlags[1] = false; }, true, true},
        {"stereo image of a pair's first input", [](tFilter& f) { f.mInputs[0].mFlags[1] = false; }, true, false},
        {"second input of a pair", [](tFilter& f) { f.mInputs[1].mFlags[6] = false; }, true, true},
        {"zone 40 of 32", [](tFilter& f) { f.mMixes[39].Reset(); f.mMixes[39].mFlags[7] = false; }, true, true},
        {"crosspoint to zone 40", [](tFilter& f) { f.mInputs[5].XPoint(39) = false; }, true, false},
        {"second zone of a pair", [](tFilter& f) { f.mMixes[1].mFlags[0] = false; }, true, true},
        {"spare unit-wide flag", [](tFilter& f) { f.mOther.mFlags[4] = false; }, true, false},
        {"expander flag 64", [](tFilter& f) { f.mExpander.mFlags[63] = false; }, true, false},
        {"all clear", [](tFilter& f) {
             int offset = 0;
             FromMessage(QByteArray(33139, '\0'), f, offset);
         }, false, false},
        {"only uncounted flags set", [](tFilter& f) {
             // Starting from all clear, flags are set only where the count must pass over them:
             // the second member of a pair, a mono input's stereo image and a zone beyond the 32
             // in use.
             int offset = 0;
             FromMessage(QByteArray(33139, '\0'), f, offset);
             f.mInputs[1].Reset();
             f.mInputs[2].mFlags[1] = true;
             f.mMixes[1].Reset();
             f.mMixes[40].Reset();
         }, false, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = std::make_unique<tFilter>();
        c.change(*f);
        EXPECT_EQ(f->AreAnyFiltersSet(configuration), c.any);
        EXPECT_EQ(f->AreAllFiltersSet(configuration), c.all);
    }

    // A smaller unit: its configuration holds fewer pair flags, inputs beyond count as mono.
    cMixerConfiguration small(16, 16);
    small.SetNumberOfZones(16);
    auto f = std::make_unique<tFilter>();
    // Input 42 lies beyond this configuration and still counts, unlike a zone beyond the
    // configured number.
    f->mInputs[41].mFlags[0] = false;
    EXPECT_FALSE(f->AreAllFiltersSet(small));
}

} // namespace

}  // namespace test_recall_filter
