// "Expander Return Mixer" through the registry and the system builder, with the crosspoint
// words read back from the FPGA mixing engine: the applied-gain rules and coefficients,
// stereo pairs, refused and out-of-range messages, sync answers, status records under the
// recall filter, crossfades on the action tick, stereo and configuration changes, and the
// settings kept in the store across a rebuild.
#include "CrosspointMatrixFixture.h"
#include "RecordingMixerEngine.h"

#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/Mixing/ExpanderReturnMixer.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/ValueConversions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace test_expander_return_mixer {

namespace {

using cReturns = cExpanderReturnMixer;
// Gains count 256 to the dB, so -10 dB is -2560.
constexpr GAIN MINUS_10_DB = -2560;
constexpr ULONG UNITY_WORD = 0x08000000;   // S4.27 1.0, low four bits clear

// A status record for m mixes a return, every crosspoint off unless given.
using sEntry = sCrosspointEntry;
using tEntries = tCrosspointEntries;   // (return, mix)
// Entries lie return by return, six bytes each: gain, fade length, mute, on. Version 2 puts the
// version and the number of mixes in front; version 1 has the version alone and always 64 mixes a
// return.
QByteArray StatusRecord(int mixes, tEntries const& entries, int version = 2)
{
    return CrosspointStatusRecord(cReturns::RETURNS, mixes, entries, version);
}

class ExpanderReturnMixerTest : public cCrosspointMatrixFixture
{
protected:
    ExpanderReturnMixerTest()
        : cCrosspointMatrixFixture("Returns Sender", "Returns Watcher", cReturns::NUMBER_OF_PARAMETERS)
    {
    }

    void SetUp() override
    {
        cCrosspointMatrixFixture::SetUp();
        // A recall passes over mixes that are not configured as zones, so all 16 must be in use
        // unless a test narrows them.
        mConfiguration.SetNumberOfZones(16);
    }

    // Builds the driver and its object as the audio core does, over the store file (kept
    // across builds unless fresh); the recall filter is handed over unless withheld.
    void Build(bool fresh = false, UBYTE mixes = 16, bool withFilter = true)
    {
        // The old driver holds references to the store and the engine, so it has to go before
        // either is replaced.
        Destroy();
        mMixes = mixes;
        mStore.reset(new cNonVolatileStorageManager(mFolder.filePath("nv.bin"), 0x200000, fresh, true));
        SyscallMessagesPollLock();
        mEngine.reset(new cRecordingMixerEngine(16, mixes));
        // Marked before the driver exists, so that the writes made while it is being constructed
        // count as well; the rebuild tests read exactly those.
        mEngine->Mark();
        mDriver.reset(new cExpanderReturnMixerDriver(*mStore, &mEngine->Mixer(), mConfiguration, mixes));
        if (withFilter)
            mDriver->SetRecallFilters(mFilter);
        SyscallMessagesPollUnLock();
        // A failed assertion here returns from Build alone, and the calling test carries on.
        ASSERT_TRUE(PumpUntilLinked());
    }
    void Destroy() override
    {
        // The driver goes first because it was given a pointer to the engine's mixer. The store
        // stays, and Build replaces it later.
        SyscallMessagesPollLock();
        mDriver.reset();
        mEngine.reset();
        SyscallMessagesPollUnLock();
    }

    cReturns* Returns() const { return mDriver->GetExpanderReturnMixer(); }

    void Send(UWORD method, QByteArray const& data = QByteArray()) override { Deliver(*Returns(), method, data); }
    void SendParameter(cReturns::eParameter kind, UBYTE r, UBYTE m, QByteArray const& data)
    {
        Send(UWORD(PARAMETER_BASE + cReturns::ParameterOf(kind, r, m)), data);
    }
    // Mute first, so that a crosspoint set muted or off never opens on the way.
    void Set(UBYTE r, UBYTE m, GAIN gain, bool on = true, bool mute = false)
    {
        SendParameter(cReturns::MATRIX_MUTE, r, m, QByteArray(1, char(mute)));
        SendParameter(cReturns::MATRIX_GAIN, r, m, WordBytes(GainToUWORD(gain)));
        // On comes last so that a closed crosspoint opens once, at its final gain, with one engine
        // write and one announcement. On a crosspoint that is already on and unmuted, the gain
        // message takes effect by itself.
        SendParameter(cReturns::MATRIX_ON, r, m, QByteArray(1, char(on)));
    }
    // With sync set, the present value is asked for at once and arrives as a recorded message;
    // without it, only later changes are seen.
    void Watch(cReturns::eParameter kind, UBYTE r, UBYTE m, bool sync = false)
    {
        WatchParameter("Expander Return Mixer", cReturns::ParameterOf(kind, r, m), sync);
    }
    QVector<sRecordedMessage> Seen(cReturns::eParameter kind, UBYTE r, UBYTE m) const
    {
        return SeenParameter(cReturns::ParameterOf(kind, r, m));
    }
    // The engine's word at crosspoint (r, m).
    ULONG Word(int r, int m) const { return mEngine->ExpanderReturnMixWord(r, m); }
    // Every applied gain, for before-and-after comparisons.
    std::vector<GAIN> Applied() const
    {
        std::vector<GAIN> a;
        for (UBYTE r = 0; r < cReturns::RETURNS; ++r)
            for (UBYTE m = 0; m < mMixes; ++m)
                a.push_back(Returns()->GetAppliedGain(r, m));
        return a;
    }

    cMixerConfiguration mConfiguration{16, 64};
    // The engine is declared before the driver so that it is destroyed after it, should a test end
    // without calling Destroy.
    std::unique_ptr<cRecordingMixerEngine> mEngine;
    std::unique_ptr<cExpanderReturnMixerDriver> mDriver;
    UBYTE mMixes = 16;
};

// Coefficient returns the word without its low four bits, shifted down by four; shifted up again
// it is what the engine holds. Gains of -26603 and -26604 both fall in table entry 1279, so
// closing at the second is a limit of its own and not the table running out.
TEST(ExpanderReturnCoefficient, IsTheS4d27CoefficientWithItsLowBitsClearAndClosesBelowTheLowestOpenGain)
{
    struct sCase {
        GAIN gain;
        double dB;   // -1000: closed
    };
    std::vector<sCase> const cases = {
        {0, 0.0}, {MINUS_10_DB, -10.0}, {-256, -1.0}, {1536, 6.0}, {-15360, -60.0},
        {-26603, -26603 / 256.0}, {-26604, -1000}, {GAIN_OFF, -1000}, {GAIN(-32768), -1000},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.gain);
        ULONG const coefficient = cExpanderReturnMixerDriver::Coefficient(c.gain);
        if (c.dB == -1000) {
            EXPECT_EQ(coefficient, 0u);
            continue;
        }
        // Against the linear gain itself: the table steps 0.1 dB, the word keeps 28 bits.
        double const reference = std::ldexp(std::pow(10.0, c.dB / 20.0), 27) / 16.0;
        // The added 1.0 covers the bits cut off by the shift, which matter at the quiet end: at
        // -26603 the reference is about 53.4 and the word is 53, more than the 0.6 percent alone
        // would allow.
        EXPECT_NEAR(double(coefficient), reference, reference * 0.006 + 1.0);
        EXPECT_EQ(coefficient, ULONG(COEFF_LOOKUP.GetCoeffS4d27(c.gain)) >> 4);
    }
    EXPECT_EQ(cExpanderReturnMixerDriver::Coefficient(0) << 4, UNITY_WORD);
}

TEST_F(ExpanderReturnMixerTest, TheAppliedGainIsTheCurrentGainOnlyWhenOnAndNotMuted)
{
    Build(true);
    struct sCase {
        char const* what;
        GAIN gain;
        bool on, mute;
        GAIN applied;
        ULONG word;
    };
    std::vector<sCase> const cases = {
        {"on at 0 dB", 0, true, false, 0, UNITY_WORD},
        {"muted", 0, true, true, GAIN_OFF, 0},
        {"not on", 0, false, false, GAIN_OFF, 0},
        {"not on and muted", MINUS_10_DB, false, true, GAIN_OFF, 0},
        {"on at -10 dB", MINUS_10_DB, true, false, MINUS_10_DB,
         ULONG(COEFF_LOOKUP.GetCoeffS4d27(MINUS_10_DB)) & ~ULONG(0xF)},
        {"on below -103.9 dB", -26700, true, false, -26700, 0},
    };
    UBYTE r = 0;
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a return and mix of its own, so it starts from a crosspoint that is off
        // and nothing left by an earlier case can open or close it.
        UBYTE const m = UBYTE(r % 16);
        Watch(cReturns::APPLIED_GAIN, r, m);
        mEngine->Mark();
        Set(r, m, c.gain, c.on, c.mute);
        EXPECT_EQ(Returns()->GetAppliedGain(r, m), c.applied);
        EXPECT_EQ(Returns()->CalculateGain(r, m), c.applied);
        EXPECT_EQ(Word(r, m), c.word);
        auto const told = Seen(cReturns::APPLIED_GAIN, r, m);
        if (c.applied == GAIN_OFF) {
            // Never open: nothing reached the engine or the subscribers.
            EXPECT_TRUE(mEngine->ExpanderReturnMixWrites().empty());
            EXPECT_TRUE(told.isEmpty());
        } else {
            // Announcements follow the applied gain and not the word: at -26700 the engine keeps
            // 0, yet subscribers are still told the gain.
            ASSERT_FALSE(told.isEmpty());
            EXPECT_EQ(WordAt(told.last().data), GainToUWORD(c.applied));
        }
        ++r;
    }
}

// On the wire a gain of 0 dB is 0x8000 and off is 0, which is why opening and muting announce
// those two words.
TEST_F(ExpanderReturnMixerTest, MutingAnOpenCrosspointWritesZeroAndAnnouncesOffAndSwitchingOnAppliesTheStoredGain)
{
    Build(true);
    Watch(cReturns::APPLIED_GAIN, 3, 7);
    Set(3, 7, 0);
    EXPECT_EQ(Word(3, 7), UNITY_WORD);
    ASSERT_EQ(Seen(cReturns::APPLIED_GAIN, 3, 7).size(), 1);
    EXPECT_EQ(WordAt(Seen(cReturns::APPLIED_GAIN, 3, 7).last().data), 0x8000);

    SendParameter(cReturns::MATRIX_MUTE, 3, 7, QByteArray(1, 1));
    EXPECT_EQ(Word(3, 7), 0u);
    ASSERT_EQ(Seen(cReturns::APPLIED_GAIN, 3, 7).size(), 2);
    EXPECT_EQ(WordAt(Seen(cReturns::APPLIED_GAIN, 3, 7).last().data), 0);

    // An off crosspoint takes its gain silently, and opens with it when switched on.
    SendParameter(cReturns::MATRIX_MUTE, 3, 7, QByteArray(1, 0));
    SendParameter(cReturns::MATRIX_ON, 3, 7, QByteArray(1, 0));
    mEngine->Mark();
    SendParameter(cReturns::MATRIX_GAIN, 3, 7, WordBytes(GainToUWORD(MINUS_10_DB)));
    SendParameter(cReturns::MATRIX_GAIN, 3, 7, WordBytes(GainToUWORD(-512)));
    EXPECT_TRUE(mEngine->ExpanderReturnMixWrites().empty());
    EXPECT_EQ(Returns()->GetAppliedGain(3, 7), GAIN_OFF);
    // Two gains were stored while the crosspoint was off. Opening must write the later one alone,
    // so the list below holds a single entry with -512.
    SendParameter(cReturns::MATRIX_ON, 3, 7, QByteArray(1, 1));
    std::vector<cRecordingMixerEngine::sCrosspointWrite> const writes = {
        {3, 7, ULONG(COEFF_LOOKUP.GetCoeffS4d27(-512)) & ~ULONG(0xF)}};
    EXPECT_EQ(mEngine->ExpanderReturnMixWrites(), writes);
    // The same gain again writes nothing.
    mEngine->Mark();
    SendParameter(cReturns::MATRIX_GAIN, 3, 7, WordBytes(GainToUWORD(-512)));
    EXPECT_TRUE(mEngine->ExpanderReturnMixWrites().empty());
}

// Pair p covers mixes 2p and 2p + 1, and the even one leads. Settings for the odd one are not
// taken, so the two cannot drift apart, but other subscribers still get to see the message.
TEST_F(ExpanderReturnMixerTest, OnAStereoPairTheFirstMixSetsBothAndTheSecondChangesNothingButIsPassedOn)
{
    mConfiguration.SetZoneStereoPair(2, true);   // mixes 4 and 5
    Build(true);
    Watch(cReturns::MATRIX_GAIN, 2, 5);
    Watch(cReturns::MATRIX_GAIN, 2, 4);

    // Everything goes to mix 4 alone, so whatever mix 5 shows in the loop below was carried over
    // by the pair.
    Set(2, 4, MINUS_10_DB);
    SendParameter(cReturns::FADE_LENGTH, 2, 4, WordBytes(30));
    for (UBYTE m : {UBYTE(4), UBYTE(5)}) {
        SCOPED_TRACE(int(m));
        EXPECT_EQ(Returns()->GetAppliedGain(2, m), MINUS_10_DB);
        EXPECT_EQ(Word(2, m), ULONG(COEFF_LOOKUP.GetCoeffS4d27(MINUS_10_DB)) & ~ULONG(0xF));
        EXPECT_EQ(Returns()->GetGain(2, m).mFadeLength, 30);
        EXPECT_TRUE(Returns()->GetOn(2, m));
    }
    EXPECT_EQ(Seen(cReturns::MATRIX_GAIN, 2, 4).size(), 1);

    std::vector<GAIN> const before = Applied();
    mEngine->Mark();
    SendParameter(cReturns::MATRIX_GAIN, 2, 5, WordBytes(GainToUWORD(0)));
    SendParameter(cReturns::MATRIX_MUTE, 2, 5, QByteArray(1, 1));
    SendParameter(cReturns::MATRIX_ON, 2, 5, QByteArray(1, 0));
    SendParameter(cReturns::FADE_LENGTH, 2, 5, WordBytes(7));
    EXPECT_EQ(Applied(), before);
    EXPECT_EQ(Returns()->GetGain(2, 5).mFadeLength, 30);
    EXPECT_TRUE(mEngine->ExpanderReturnMixWrites().empty());
    auto const passed = Seen(cReturns::MATRIX_GAIN, 2, 5);
    ASSERT_EQ(passed.size(), 1);
    // The subscriber sees the 0 dB that was sent and not the -10 dB that the mix keeps.
    EXPECT_EQ(WordAt(passed[0].data), 0x8000);
}

// Parameter numbers leave room for mixes up to 63 on each return, more than the 16 of this unit,
// so a well-formed number can still name a mix that is not there.
TEST_F(ExpanderReturnMixerTest, ShortOutOfRangeAndReadOutMessagesChangeNothing)
{
    Build(true);
    Set(1, 1, MINUS_10_DB);
    std::vector<GAIN> const before = Applied();
    sGainXFade const record = Returns()->GetGain(1, 1);
    Watch(cReturns::MATRIX_GAIN, 1, 20);
    mEngine->Mark();
    mLog.Clear();

    // Values missing, mixes beyond the unit's 16, and the applied gains (read-outs).
    SendParameter(cReturns::MATRIX_GAIN, 1, 1, QByteArray(1, 0));
    SendParameter(cReturns::FADE_LENGTH, 1, 1, QByteArray());
    SendParameter(cReturns::MATRIX_MUTE, 1, 1, QByteArray());
    SendParameter(cReturns::MATRIX_ON, 1, 1, QByteArray());
    SendParameter(cReturns::MATRIX_GAIN, 1, 20, WordBytes(0x8000));
    SendParameter(cReturns::MATRIX_ON, 1, 63, QByteArray(1, 1));
    SendParameter(cReturns::MATRIX_MUTE, 31, 40, QByteArray(1, 1));
    // 0x8000 would be 0 dB, so if the read-out could be set, the applied gains compared below
    // would differ.
    SendParameter(cReturns::APPLIED_GAIN, 1, 1, WordBytes(0x8000));

    EXPECT_EQ(Applied(), before);
    EXPECT_EQ(Returns()->GetGain(1, 1).mCurrentGain, record.mCurrentGain);
    EXPECT_EQ(Returns()->GetGain(1, 1).mFadeLength, record.mFadeLength);
    EXPECT_TRUE(Returns()->GetOn(1, 1));
    EXPECT_TRUE(mEngine->ExpanderReturnMixWrites().empty());
    EXPECT_EQ(Seen(cReturns::MATRIX_GAIN, 1, 20).size(), 1) << "passed on all the same";
}

TEST_F(ExpanderReturnMixerTest, SyncAnswersGiveEachParametersPresentValue)
{
    Build(true);
    Set(4, 9, MINUS_10_DB, true, false);
    SendParameter(cReturns::FADE_LENGTH, 4, 9, WordBytes(25));
    struct sCase {
        cReturns::eParameter kind;
        QByteArray value;
    };
    std::vector<sCase> const cases = {
        {cReturns::APPLIED_GAIN, WordBytes(GainToUWORD(MINUS_10_DB))},
        {cReturns::MATRIX_GAIN, WordBytes(GainToUWORD(MINUS_10_DB))},
        {cReturns::FADE_LENGTH, WordBytes(25)},
        {cReturns::MATRIX_MUTE, QByteArray(1, 0)},
        {cReturns::MATRIX_ON, QByteArray(1, 1)},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // The value was set before watching, so the single message that arrives is the sync answer
        // itself and not a change.
        Watch(c.kind, 4, 9, true);
        auto const seen = Seen(c.kind, 4, 9);
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0].data, c.value);
    }
    // A mix the unit does not have gets no answer.
    Watch(cReturns::MATRIX_GAIN, 4, 30, true);
    EXPECT_TRUE(Seen(cReturns::MATRIX_GAIN, 4, 30).isEmpty());
}

TEST_F(ExpanderReturnMixerTest, TheStatusRecordCarriesEveryCrosspointAndRestoresThemAll)
{
    Build(true);
    Set(0, 0, 0);
    // A muted crosspoint is recorded with its stored gain of -10 dB and its mute. Recording the
    // applied gain would lose the level to return to when the mute is lifted.
    Set(5, 3, MINUS_10_DB, true, true);
    Set(31, 15, -512, false);
    SendParameter(cReturns::FADE_LENGTH, 31, 15, WordBytes(12));
    QByteArray const status = Status();
    ASSERT_EQ(status.size(), 2 + 192 * 16);
    EXPECT_EQ(UBYTE(status[0]), 2);
    EXPECT_EQ(UBYTE(status[1]), 16);
    // This is the last entry: 2 + 6 * 511 = 3068, and its six bytes end exactly at the record's
    // 3074.
    int const at = 2 + 6 * (31 * 16 + 15);
    // Records hold the gain as a plain signed word, unlike parameter messages, which carry the
    // GainToUWORD form.
    EXPECT_EQ(WordAt(status, at), UWORD(-512));
    EXPECT_EQ(WordAt(status, at + 2), 12);
    EXPECT_EQ(status[at + 4], 0);
    EXPECT_EQ(status[at + 5], 0);
    EXPECT_EQ(status, StatusRecord(16, {{{0, 0}, {0, 0, 0, 1}},
                                        {{5, 3}, {MINUS_10_DB, 0, 1, 1}},
                                        {{31, 15}, {-512, 12, 0, 0}}}));

    std::vector<GAIN> const applied = Applied();
    // A fresh store makes sure that the gains can come back from the record alone; the next check
    // shows that they were really gone.
    Build(true);
    EXPECT_NE(Applied(), applied);
    Send(M_ALL_SET_CURRENT_STORE, status);
    EXPECT_EQ(Applied(), applied);
    EXPECT_EQ(Status(), status);
    EXPECT_EQ(Word(0, 0), UNITY_WORD);
}

// The length is checked before anything is applied, so a record lacking a single byte changes
// nothing, not even the crosspoints it does hold. The version is checked before the length, which
// is why an empty record complains of its version.
TEST_F(ExpanderReturnMixerTest, RecordsThatCannotBeAppliedAreRefusedWhole)
{
    Build(true, 16, false);
    Set(2, 2, MINUS_10_DB);
    std::vector<GAIN> const before = Applied();
    tEntries const scene = {{{2, 2}, {0, 0, 0, 1}}, {{3, 3}, {0, 0, 0, 1}}};
    struct sCase {
        char const* what;
        QByteArray record;
        char const* log;
    };
    QByteArray const good = StatusRecord(16, scene);
    std::vector<sCase> const cases = {
        {"no filter yet", good, "No filters set!"},
        {"version 3", [&] { QByteArray r = good; r[0] = 3; return r; }(), "Mismatch version numbers"},
        {"one byte short", good.left(good.size() - 1), "too short"},
        {"header only", good.left(2), "too short"},
        {"empty", QByteArray(), "Mismatch version numbers"},
        {"version 1, 64 mixes less one entry", StatusRecord(64, scene, 1).left(1 + 192 * 64 - 6), "too short"},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        // The case without a filter has to stay first, since the filter is handed over for every
        // case after it and is not taken back.
        if (std::string(c.what) != "no filter yet") {
            SyscallMessagesPollLock();
            mDriver->SetRecallFilters(mFilter);
            SyscallMessagesPollUnLock();
        }
        mLog.Clear();
        mEngine->Mark();
        for (UWORD method : {UWORD(M_ALL_SET_CURRENT_STORE), UWORD(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED)})
            Send(method, c.record);
        EXPECT_EQ(Applied(), before);
        EXPECT_TRUE(mEngine->ExpanderReturnMixWrites().empty());
        EXPECT_TRUE(mLog.HasError(c.log)) << mLog.Errors().join('\n').toStdString();
    }
    // The whole record, version 1 (64 mixes a return) and version 2, is taken.
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        // The empty record closes both crosspoints first. Without it the version 2 round would
        // find them open from version 1 and prove nothing.
        Send(M_ALL_SET_CURRENT_STORE, StatusRecord(64, {}, version));
        EXPECT_EQ(Returns()->GetAppliedGain(2, 2), GAIN_OFF);
        Send(M_ALL_SET_CURRENT_STORE, StatusRecord(64, scene, version));
        EXPECT_EQ(Returns()->GetAppliedGain(2, 2), 0);
        EXPECT_EQ(Returns()->GetAppliedGain(3, 3), 0);
    }
}

TEST_F(ExpanderReturnMixerTest, ARecordOfSixtyFourMixesOnAThirtyTwoMixUnitTakesItsOwnMixesAndSkipsTheRest)
{
    // Mixes 16 to 31 must be configured as zones too, or the recall would leave them out.
    mConfiguration.SetNumberOfZones(32);
    Build(true, 32);
    tEntries scene;
    for (int r = 0; r < cReturns::RETURNS; ++r) {
        // Each return has its own gain, from -1 dB on return 0 to -32 dB on return 31, so stepping
        // through the record by 32 mixes instead of 64 would show up as a wrong value.
        scene[{r, 31}] = {GAIN(-256 * (r + 1)), 0, 0, 1};
        scene[{r, 32}] = {0, 0, 0, 1};   // beyond the unit's mixes
    }
    Send(M_ALL_SET_CURRENT_STORE, StatusRecord(64, scene));
    for (UBYTE r = 0; r < cReturns::RETURNS; ++r) {
        ASSERT_EQ(Returns()->GetAppliedGain(r, 31), GAIN(-256 * (r + 1))) << int(r);
        ASSERT_EQ(Returns()->GetAppliedGain(r, 0), GAIN_OFF) << int(r);
    }
    // And a smaller record fills only its own mixes of each return.
    Send(M_ALL_SET_CURRENT_STORE, StatusRecord(4, {{{7, 3}, {-768, 0, 0, 1}}}));
    EXPECT_EQ(Returns()->GetAppliedGain(7, 3), -768);
    // Mix 31 is not in the record of four mixes, so return 7 keeps the -2048 of the recall before.
    EXPECT_EQ(Returns()->GetAppliedGain(7, 31), -256 * 8);
}

TEST_F(ExpanderReturnMixerTest, AStereoPairAtTheEndOfAShortRecordNeverReadsIntoTheNextReturn)
{
    mConfiguration.SetZoneStereoPair(1, true);   // mixes 2 and 3
    Build(true);
    // Three mixes a return: mix 2's record serves mix 3 too, and return 1 starts at entry 3.
    Send(M_ALL_SET_CURRENT_STORE, StatusRecord(3, {{{0, 2}, {-512, 0, 0, 1}}, {{1, 0}, {-768, 0, 0, 1}},
                                                   {{31, 2}, {-1024, 0, 0, 1}}}));
    EXPECT_EQ(Returns()->GetAppliedGain(0, 2), -512);
    // Mix 3 has no entry of its own. Reading on would reach entry 3, which is return 1 mix 0, and
    // give -768.
    EXPECT_EQ(Returns()->GetAppliedGain(0, 3), -512);
    EXPECT_EQ(Returns()->GetAppliedGain(1, 0), -768);
    // On the last return, reading on would even leave the record: 31 * 3 + 3 is entry 96, and the
    // entries end at 95.
    EXPECT_EQ(Returns()->GetAppliedGain(31, 3), -1024);
    EXPECT_EQ(Returns()->GetAppliedGain(1, 1), GAIN_OFF);
}

TEST_F(ExpanderReturnMixerTest, ASceneRecallLeavesProtectedSettingsAndUnconfiguredMixesAlone)
{
    // Six zones leave mixes 0 to 5 in use, so mix 7 exists in the unit but lies outside the
    // configuration.
    mConfiguration.SetNumberOfZones(6);
    Build(true);
    Set(1, 4, MINUS_10_DB);
    Set(2, 3, MINUS_10_DB);
    Set(3, 2, MINUS_10_DB);
    Set(1, 7, MINUS_10_DB);   // a mix the configuration does not use as a zone
    tEntries const scene = {
        {{1, 4}, {0, 0, 0, 1}},             // gain protected by mix 4's byte 206 + 1
        {{2, 3}, {MINUS_10_DB, 0, 1, 1}},   // mute protected by mix 3's byte 270 + 2
        {{3, 2}, {MINUS_10_DB, 0, 0, 0}},   // on protected by mix 2's byte 238 + 3
        {{0, 5}, {-256, 0, 0, 1}},          // open
        {{1, 7}, {0, 0, 0, 0}},             // not a configured zone
    };
    // Each mix has one flag per return for gain, mute and on separately; the return is added to
    // the base of the kind. Protecting one setting leaves the other two open to the recall.
    mFilter.mMixes[4].mFlags[sMixSceneSafeRecallFilter::SEND_TO_AEC + 1] = true;
    mFilter.mMixes[3].mFlags[sMixSceneSafeRecallFilter::MUTE_IN_AEC + 2] = true;
    mFilter.mMixes[2].mFlags[sMixSceneSafeRecallFilter::ON_IN_AEC + 3] = true;
    // Bytes of other returns and other zones protect nothing here.
    mFilter.mMixes[5].mFlags[sMixSceneSafeRecallFilter::SEND_TO_AEC + 1] = true;
    // These two would matter only to a lookup that swapped or ignored the return: the first
    // belongs to return 1 on mix 5, while the scene changes return 0 there.
    mFilter.mMixes[4].mFlags[sMixSceneSafeRecallFilter::SEND_TO_AEC + 0] = true;
    Watch(cReturns::MATRIX_GAIN, 0, 5);
    Watch(cReturns::MATRIX_MUTE, 2, 3);

    Send(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, StatusRecord(16, scene));
    EXPECT_EQ(Returns()->GetAppliedGain(1, 4), MINUS_10_DB);
    EXPECT_FALSE(Returns()->GetMute(2, 3));
    // A setting held back is not announced either, so subscribers never hear of a value that was
    // not taken.
    EXPECT_TRUE(Seen(cReturns::MATRIX_MUTE, 2, 3).isEmpty());
    EXPECT_TRUE(Returns()->GetOn(3, 2));
    EXPECT_EQ(Returns()->GetAppliedGain(0, 5), -256);
    ASSERT_EQ(Seen(cReturns::MATRIX_GAIN, 0, 5).size(), 1);
    EXPECT_EQ(WordAt(Seen(cReturns::MATRIX_GAIN, 0, 5)[0].data), GainToUWORD(-256));
    EXPECT_EQ(Returns()->GetAppliedGain(1, 7), MINUS_10_DB);

    // 10 takes what the filter protects, never what the configuration leaves out.
    Send(M_ALL_SET_CURRENT_STORE, StatusRecord(16, scene));
    // The same flags are still set, so the changes from here on show that this method does not ask
    // them.
    EXPECT_EQ(Returns()->GetAppliedGain(1, 4), 0);
    EXPECT_TRUE(Returns()->GetMute(2, 3));
    EXPECT_EQ(Seen(cReturns::MATRIX_MUTE, 2, 3).size(), 1);
    EXPECT_EQ(Returns()->GetAppliedGain(2, 3), GAIN_OFF);
    EXPECT_FALSE(Returns()->GetOn(3, 2));
    EXPECT_EQ(Returns()->GetAppliedGain(1, 7), MINUS_10_DB);
    EXPECT_TRUE(Returns()->GetOn(1, 7));
}

// A pass comes every fourth tick and moves by four frames' worth, so the fade length counts ticks:
// 18432 / 50 = 368, times 4 is 1472 a pass. Twelve passes reach -768, and the thirteenth stops at
// 0 instead of overshooting to 704.
TEST_F(ExpanderReturnMixerTest, ARecallWithAFadeLengthFadesOnTheTickAndAnnouncesEveryStepWhileTenJumps)
{
    mConfiguration.SetZoneStereoPair(2, true);   // mixes 4 and 5
    Build(true);
    SendParameter(cReturns::MATRIX_ON, 1, 4, QByteArray(1, 1));
    Watch(cReturns::MATRIX_GAIN, 1, 4);
    Watch(cReturns::FADE_LENGTH, 1, 4);
    Watch(cReturns::APPLIED_GAIN, 1, 5);
    tEntries const scene = {{{1, 4}, {0, 50, 0, 1}}};

    Send(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, StatusRecord(16, scene));
    EXPECT_TRUE(Returns()->IsFading());
    ASSERT_EQ(Seen(cReturns::FADE_LENGTH, 1, 4).size(), 1);
    EXPECT_EQ(WordAt(Seen(cReturns::FADE_LENGTH, 1, 4)[0].data), 50);
    EXPECT_TRUE(Seen(cReturns::MATRIX_GAIN, 1, 4).isEmpty()) << "a fade is announced by the tick";
    EXPECT_EQ(Returns()->GetAppliedGain(1, 4), -18432) << "a fade from off starts at -72 dB";

    int ticks = 0;
    // The limit lets a fade that never ends fail the checks below instead of hanging the test.
    while (Returns()->IsFading() && ticks < 200) {
        Tick();
        ++ticks;
        // Nothing moves between the passes, which come every fourth tick.
        ASSERT_EQ(Seen(cReturns::MATRIX_GAIN, 1, 4).size(), std::min(ticks / 4, 13)) << ticks;
    }
    auto const steps = Seen(cReturns::MATRIX_GAIN, 1, 4);
    ASSERT_EQ(steps.size(), 13);
    EXPECT_EQ(WordAt(steps[0].data), GainToUWORD(-18432 + 1472));
    EXPECT_EQ(WordAt(steps.last().data), 0x8000);
    // IsFading stays true until a pass finds nothing left to move, so it ends one pass after the
    // target is reached: 56 ticks, not 52.
    EXPECT_EQ(ticks, 14 * 4) << "13 passes that move, one that finds nothing moving";
    EXPECT_EQ(Word(1, 4), UNITY_WORD);
    // The pair's second mix followed the same fade.
    EXPECT_EQ(Returns()->GetAppliedGain(1, 5), 0);
    // The jump from off to -18432 is announced when the recall arrives, and 13 passes follow. The
    // matrix gain has no such first message, hence its 13.
    EXPECT_EQ(Seen(cReturns::APPLIED_GAIN, 1, 5).size(), 14) << "the start and every step";
    EXPECT_EQ(Word(1, 5), UNITY_WORD);

    // 10 jumps, whatever the fade length, and says so at once.
    Send(M_ALL_SET_CURRENT_STORE, StatusRecord(16, {{{1, 4}, {MINUS_10_DB, 50, 0, 1}}}));
    EXPECT_FALSE(Returns()->IsFading());
    EXPECT_EQ(Returns()->GetAppliedGain(1, 4), MINUS_10_DB);
    EXPECT_EQ(Returns()->GetAppliedGain(1, 5), MINUS_10_DB);
    EXPECT_EQ(WordAt(Seen(cReturns::MATRIX_GAIN, 1, 4).last().data), GainToUWORD(MINUS_10_DB));
    // The ticks find nothing to do.
    mEngine->Mark();
    for (int t = 0; t < 8; ++t)
        Tick();
    EXPECT_TRUE(mEngine->ExpanderReturnMixWrites().empty());
}

TEST_F(ExpanderReturnMixerTest, ACurrentGainOfMinus32768IsOff)
{
    Build(true);
    Send(M_ALL_SET_CURRENT_STORE, StatusRecord(16, {{{6, 6}, {GAIN(-32768), 0, 0, 1}}}));
    // The value is kept as it was received and is turned into off only on the way to the applied
    // gain, so a status record would give back -32768.
    EXPECT_EQ(Returns()->GetGain(6, 6).mCurrentGain, GAIN(-32768));
    EXPECT_EQ(Returns()->GetAppliedGain(6, 6), GAIN_OFF);
    EXPECT_EQ(Word(6, 6), 0u);
}

TEST_F(ExpanderReturnMixerTest, AZonePairBecomingStereoGivesTheSecondMixTheFirstOnesCrosspoints)
{
    Build(true);
    Set(0, 2, MINUS_10_DB);
    // The muted crosspoint shows that the stored settings are copied and not the applied gain: mix
    // 3 must end with -512 and the mute, where the applied gain alone would be off.
    Set(9, 2, -512, true, true);
    Set(9, 3, 0);   // the right mix's own setting gives way
    // The configuration has to say stereo before the driver is told, because the call names only
    // the pair and the driver copies nothing for a pair that is not stereo.
    mConfiguration.SetZoneStereoPair(1, true);   // mixes 2 and 3
    mEngine->Mark();
    SyscallMessagesPollLock();
    mDriver->ZoneStereoChanged(1);
    SyscallMessagesPollUnLock();
    EXPECT_EQ(Returns()->GetAppliedGain(0, 3), MINUS_10_DB);
    EXPECT_TRUE(Returns()->GetMute(9, 3));
    EXPECT_EQ(Returns()->GetGain(9, 3).mCurrentGain, -512);
    EXPECT_EQ(Returns()->GetAppliedGain(9, 3), GAIN_OFF);
    // Return 9 mix 3 was open at 0 dB and closes through the copied mute, hence its zero. Returns
    // whose two mixes already agreed cause no write.
    std::vector<cRecordingMixerEngine::sCrosspointWrite> const writes = {
        {0, 3, ULONG(COEFF_LOOKUP.GetCoeffS4d27(MINUS_10_DB)) & ~ULONG(0xF)}, {9, 3, 0}};
    EXPECT_EQ(mEngine->ExpanderReturnMixWrites(), writes);

    // A pair that is not stereo copies nothing; a pair beyond the mixes is ignored.
    SyscallMessagesPollLock();
    mDriver->ZoneStereoChanged(4);
    mDriver->ZoneStereoChanged(200);
    SyscallMessagesPollUnLock();
    EXPECT_EQ(Returns()->GetAppliedGain(0, 9), GAIN_OFF);

    // A configuration change writes only what changed.
    mEngine->Mark();
    SyscallMessagesPollLock();
    mDriver->MixerConfigurationChanged();
    SyscallMessagesPollUnLock();
    EXPECT_TRUE(mEngine->ExpanderReturnMixWrites().empty());
}

TEST_F(ExpanderReturnMixerTest, TheMatrixSurvivesARebuildOverTheSameStoreAndOnlyOpenCrosspointsAreWritten)
{
    Build(true);
    Set(1, 4, MINUS_10_DB);
    Set(30, 15, 0, true, true);
    SendParameter(cReturns::FADE_LENGTH, 1, 4, WordBytes(40));
    // An equal offset after the rebuild means that the cells were found again in the store and not
    // laid out anew.
    qint64 const first = Returns()->GetStoredCells().FirstOffset();
    Build();
    EXPECT_TRUE(Returns()->GetStoredCells().WereValid());
    EXPECT_EQ(Returns()->GetStoredCells().FirstOffset(), first);
    EXPECT_EQ(Returns()->GetGain(1, 4).mCurrentGain, MINUS_10_DB);
    EXPECT_EQ(Returns()->GetGain(1, 4).mFadeLength, 40);
    EXPECT_TRUE(Returns()->GetOn(1, 4));
    EXPECT_TRUE(Returns()->GetMute(30, 15));
    // Return 30 mix 15 has a gain of 0 dB but is muted, so it comes back closed and the start-up
    // leaves it out.
    std::vector<cRecordingMixerEngine::sCrosspointWrite> const writes = {
        {1, 4, ULONG(COEFF_LOOKUP.GetCoeffS4d27(MINUS_10_DB)) & ~ULONG(0xF)}};
    EXPECT_EQ(mEngine->ExpanderReturnMixWrites(), writes);
}

TEST_F(ExpanderReturnMixerTest, AFreshStoreStartsWithEveryCrosspointOffInItsCells)
{
    Build(true);
    // WereValid tells what the constructor found in the store, so it stays false here although the
    // defaults have been written since.
    EXPECT_FALSE(Returns()->GetStoredCells().WereValid());
    EXPECT_TRUE(mEngine->ExpanderReturnMixWrites().empty());
    // 0x142A and 0xBB42 around 32 return groups of 8M + M + M bytes.
    ASSERT_EQ(Returns()->GetStoredCells().NumberOfCells(), size_t(3 * 32));
    // Three cells follow one another for each return: the fade records at eight bytes a mix, then
    // the mutes and the on switches at one byte a mix. With 16 mixes that is 128, 16 and 16 bytes,
    // and c % 3 == 0 picks the first.
    for (size_t c = 0; c < 3 * 32; ++c)
        EXPECT_EQ(Returns()->GetStoredCells().CellSize(c), c % 3 == 0 ? size_t(8 * 16) : size_t(16)) << c;
    for (UBYTE r = 0; r < cReturns::RETURNS; ++r)
        for (UBYTE m = 0; m < 16; ++m) {
            sGainXFade const g = Returns()->GetGain(r, m);
            ASSERT_EQ(g.mCurrentGain, GAIN_OFF);
            ASSERT_EQ(g.mTargetGain, GAIN_OFF);
            ASSERT_EQ(g.mStep, 0);
            ASSERT_EQ(g.mFadeLength, 0);
            ASSERT_FALSE(Returns()->GetMute(r, m));
            ASSERT_FALSE(Returns()->GetOn(r, m));
        }
    // The defaults are sealed: the next build finds them valid.
    Build();
    EXPECT_TRUE(Returns()->GetStoredCells().WereValid());
}

} // namespace

}  // namespace test_expander_return_mixer
