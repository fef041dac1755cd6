// The priority ducker "Multi Priority Ducker" with a stand-in for the unit's metering
// repeater (whose post-fade input meters it links to through the system builder) and the
// real zone send matrix (whose sends into a ducked zone it turns down): its stored words and
// parameter word rules, the gain-reduction envelope, stereo inputs and zones, meter links,
// status records under the recall filter, defaults, and settings kept in the store. Last, a
// whole audio core: a paging input's post-fade meter from the unit's repeater ducks the
// other inputs' crosspoints and the sends of its zone, in the mixing engine's words.
#include "AudioCoreTestUnit.h"
#include "SendMatrixFixture.h"

#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"

#include "Common/DuckerSettings.h"
#include "Common/FileLocations.h"
#include "Common/MeteringRepeater.h"
#include "TWNet/Core/ValueConversions.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace test_priority_ducker {

namespace {

// Gains, meter levels and depths here are signed 1/256 dB steps, so -30 * DB is -7680.
constexpr SWORD DB = 256;
using cDucker = cMultiPriorityDucker;

// Drives the ducker the way the unit does: parameter words and records arrive as messages, meter
// levels come through the repeater's links, and the result is read from the ducker, the send
// matrix or a watcher. Zone and input numbers are added to the base of a parameter kind, so
// PRIORITY_1 + 6 is zone 6.
class PriorityDuckerTest : public cSendMatrixFixture
{
protected:
    // METER_SOURCE_METHOD is a method number, while SetParameter and InformListSize are given
    // numbers without PARAMETER_BASE, hence the subtraction.
    static constexpr UWORD POST_FADE = cDucker::METER_SOURCE_METHOD - PARAMETER_BASE;   // repeater parameter

    PriorityDuckerTest() : cSendMatrixFixture("Ducker Sender", "Ducker Watcher", cDucker::NUMBER_OF_PARAMETERS) {}

    // A priority change can make or drop meter links, and these settle through further messages,
    // so each send pumps until linking is done. The ASSERT leaves just this helper when it fails;
    // the calling test goes on.
    void Send(UWORD method, QByteArray const& data = QByteArray()) override
    {
        SyscallMessagesPollLock();
        mSender->Send(LOCAL_CONNECTION_ID, mDucker->GetHandle(), method, data);
        SyscallMessagesPollUnLock();
        ASSERT_TRUE(PumpUntilLinked());
    }
    void SendParameter(UWORD parameter, QByteArray const& data) { Send(UWORD(PARAMETER_BASE + parameter), data); }
    // Any value of which other than 1 selects the second priority input. The input is a single
    // byte, with 255 standing for none.
    void SetPriority(UBYTE zone, int which, UBYTE input)
    {
        SendParameter(UWORD((which == 1 ? cDucker::PRIORITY_1 : cDucker::PRIORITY_2) + zone),
                      QByteArray(1, char(input)));
    }
    // One meter level of an input, as the repeater's post-fade meter link carries it.
    void Meter(UBYTE input, SWORD level)
    {
        // The level travels as a plain two's complement word, not as a gain word centred on
        // 0x8000: -40 dB is -10240, sent as 0xD800. No links change here, so a plain Pump is
        // enough.
        SyscallMessagesPollLock();
        mRepeater->SetParameter(UWORD(POST_FADE + input), UWORD(level));
        SyscallMessagesPollUnLock();
        Pump();
    }
    // Exactly one entry is expected, so an input that two zones share but that was linked twice
    // would also read as not linked.
    bool Linked(UBYTE input) { return mRepeater->InformListSize(UWORD(POST_FADE + input)) == 1; }
    void Watch(UWORD parameter, bool sync = false) { WatchParameter("Multi Priority Ducker", parameter, sync); }
    QVector<sRecordedMessage> Seen(UWORD parameter) const { return SeenParameter(parameter); }
    // A send of the send matrix switched on at a gain.
    void OpenSend(UBYTE s, UBYTE d, GAIN gain)
    {
        // A send needs both its gain and its switch. Both messages are queued under one lock and
        // delivered by the single Pump afterwards.
        SyscallMessagesPollLock();
        cMixMixer* sends = mSends->GetMixMixer();
        mSender->Send(LOCAL_CONNECTION_ID, sends->GetHandle(),
                      UWORD(PARAMETER_BASE + cMixMixer::ParameterOf(cMixMixer::SEND_GAIN, s, d)),
                      WordBytes(GainToUWORD(gain)));
        mSender->Send(LOCAL_CONNECTION_ID, sends->GetHandle(),
                      UWORD(PARAMETER_BASE + cMixMixer::ParameterOf(cMixMixer::SEND_ON, s, d)), QByteArray(1, 1));
        SyscallMessagesPollUnLock();
        Pump();
    }
    // The send's gain after ducking, in 1/256 dB: a send at -5 dB in a zone ducked by 20 dB gives
    // -6400.
    GAIN SendResult(UBYTE s, UBYTE d) const { return mSends->GetMixMixer()->GetResultGain(s, d); }
};

// A version 2 status record: every input at the settings given (defaults otherwise), every
// zone's priority inputs as given (none otherwise).
QByteArray StatusRecord(int inputs, int zones, std::map<int, sDuckerSettings> const& settings,
                        std::map<int, std::pair<UBYTE, UBYTE>> const& priorities, int version = 2)
{
    // Layout: the version byte, then for version 2 the input and zone counts, then six bytes per
    // input and two per zone. With 16 of each that is 3 + 96 + 32 = 131 bytes. Entries in the maps
    // beyond the given counts are silently left out.
    QByteArray r;
    r.append(char(version));
    // Version 1 carries no counts, so its settings begin at byte 1 instead of byte 3.
    if (version == 2) {
        r.append(char(inputs));
        r.append(char(zones));
    }
    for (int i = 0; i < inputs; ++i) {
        auto const it = settings.find(i);
        sDuckerSettings const s = it == settings.end() ? sDuckerSettings() : it->second;
        // Records hold the stored signed values, without the offset or scaling that parameter
        // words have: the default threshold goes in as -12288, not as the word for -7680.
        r.append(WordBytes(UWORD(s.mThreshold)));
        r.append(WordBytes(UWORD(s.mDepth)));
        r.append(WordBytes(UWORD(s.mRelease)));
    }
    for (int z = 0; z < zones; ++z) {
        auto const it = priorities.find(z);
        r.append(char(it == priorities.end() ? 255 : it->second.first));
        r.append(char(it == priorities.end() ? 255 : it->second.second));
    }
    return r;
}

// Both directions share one rule: the offset advances by six when the settings fit, and on refusal
// neither the offset nor the target changes. A caller can therefore read on from the offset after
// a success and trust it after a failure.
TEST(DuckerSettings, TravelAsThreeBigEndianWordsAndAShortMessageIsRefused)
{
    sDuckerSettings settings;
    // The defaults in dB are a threshold of -48, a depth of -30 and a release step of 1.
    EXPECT_EQ(settings.mThreshold, -12288);
    EXPECT_EQ(settings.mDepth, -7680);
    EXPECT_EQ(settings.mRelease, 256);
    settings = {-1000, -2000, 300};
    cTWNetMessage message(8);
    message.SetLength(8);
    // Starting at 1 rather than 0 shows that the given offset is honoured; three words take bytes
    // 1 to 6.
    int offset = 1;
    ASSERT_TRUE(settings.PackMessage(message, offset));
    EXPECT_EQ(offset, 7);
    EXPECT_EQ(message.GetDataBufferSWORD(1), -1000);
    EXPECT_EQ(message.GetDataBufferSWORD(3), -2000);
    EXPECT_EQ(message.GetDataBufferSWORD(5), 300);
    // Six bytes no longer fit from offset 7, so nothing is packed and the offset stays where it
    // was.
    EXPECT_FALSE(settings.PackMessage(message, offset)) << "two bytes left";
    EXPECT_EQ(offset, 7);

    sDuckerSettings read;
    offset = 1;
    ASSERT_TRUE(read.FromMessage(message, offset));
    EXPECT_EQ(read, settings);
    EXPECT_EQ(offset, 7);
    // A separate object still at its defaults makes a partial read visible: had any word been
    // taken before the refusal, the comparison below would differ.
    sDuckerSettings untouched;
    EXPECT_FALSE(untouched.FromMessage(message, offset));
    EXPECT_EQ(offset, 7);
    EXPECT_EQ(untouched, sDuckerSettings());
    read.Reset();
    EXPECT_EQ(read, sDuckerSettings());
}

// Checks the same defaults twice: as raw cells in the store, then as the words a watcher gets when
// it links with sync. The cell order and sizes matter because stored settings are read back from
// them on a rebuild.
TEST_F(PriorityDuckerTest, AFreshStoreHoldsTheDefaultWordsAndSyncAnswersFollowTheWordRules)
{
    Build(true);
    cStoredCells const& cells = mDucker->GetStoredCells();
    EXPECT_FALSE(cells.WereValid());
    // One cell of settings per input, then one byte for each zone's two priority inputs: 16 + 32 =
    // 48 cells.
    ASSERT_EQ(cells.NumberOfCells(), size_t(CHANNELS + 2 * CHANNELS));
    for (size_t i = 0; i < CHANNELS; ++i) {
        ASSERT_EQ(cells.CellSize(i), 6u);
        SWORD words[3];
        // Copying avoids reading words through a byte pointer. The cells hold words in the
        // machine's own byte order, unlike messages, which are big-endian.
        std::memcpy(words, cells.Cell(i), sizeof(words));
        EXPECT_EQ(words[0], -12288);
        EXPECT_EQ(words[1], -7680);
        EXPECT_EQ(words[2], 256);
    }
    for (size_t c = CHANNELS; c < cells.NumberOfCells(); ++c) {
        ASSERT_EQ(cells.CellSize(c), 1u);
        EXPECT_EQ(*cells.Cell(c), 255);
    }

    struct sSync {
        UWORD parameter;
        QByteArray value;
    };
    // Threshold, depth and release each have their own word rule. Threshold adds 4608, so -12288
    // becomes -7680 and the word 0x6200. Depth changes sign, so -7680 becomes 0x9E00. Release is
    // multiplied by 50, so 256 becomes 12800 and 0xB200. The ducking read-outs are plain signed
    // values, so no ducking is 0 and not 0x8000.
    std::vector<sSync> const syncs = {
        {cDucker::THRESHOLD + 3, WordBytes(GainToUWORD(-7680))},
        {cDucker::DEPTH + 3, WordBytes(GainToUWORD(7680))},
        {cDucker::RELEASE + 3, WordBytes(GainToUWORD(12800))},
        {cDucker::PRIORITY_1 + 2, QByteArray(1, char(255))},
        {cDucker::PRIORITY_2 + 2, QByteArray(1, char(255))},
        {cDucker::DUCKING_1 + 2, WordBytes(0)},
        {cDucker::DUCKING_2 + 2, WordBytes(0)},
    };
    for (sSync const& s : syncs) {
        // With sync on, linking itself brings the current value, so exactly one message is
        // expected although nothing was changed.
        Watch(s.parameter, true);
        auto const seen = Seen(s.parameter);
        ASSERT_EQ(seen.size(), 1) << s.parameter;
        EXPECT_EQ(seen[0].data, s.value) << s.parameter;
    }
}

// Converts words to stored values and back, with the ends of the scale as the interesting cases.
// Word 0 means off and skips the arithmetic; 0xFFFF is 32767 above the middle and gives a
// threshold of 32767 - 4608 = 28159, which still fits a signed word.
TEST_F(PriorityDuckerTest, ParameterWordsAreConvertedAndEndsOfTheScaleStayInRange)
{
    Build(true);
    struct sCase {
        char const* what;
        UWORD kind;
        UWORD word;
        SWORD stored;
        UWORD announced;   // the stored value as its word again
    };
    // The announced word can differ from the one sent, since it is made from the stored value.
    // Release 1001 / 50 is stored as 20 and comes back as 1000; -1001 gives -20 and -1000. A depth
    // word of -512 would mean a boost of 512, so it is held at 0 and comes back as 0x8000.
    std::vector<sCase> const cases = {
        {"threshold -48 dB", cDucker::THRESHOLD, GainToUWORD(-7680), -12288, GainToUWORD(-7680)},
        {"threshold 0 dB word", cDucker::THRESHOLD, 0x8000, -4608, 0x8000},
        {"threshold word off", cDucker::THRESHOLD, 0, GAIN_OFF, 0},
        {"threshold at the top", cDucker::THRESHOLD, 0xFFFF, 32767 - 4608, 0xFFFF},
        {"depth 30 dB", cDucker::DEPTH, GainToUWORD(7680), -7680, GainToUWORD(7680)},
        {"depth endless", cDucker::DEPTH, 0, GAIN_OFF, 0},
        {"depth of a negative attenuation", cDucker::DEPTH, GainToUWORD(-512), 0, 0x8000},
        {"release 1 dB a second", cDucker::RELEASE, GainToUWORD(12800), 256, GainToUWORD(12800)},
        {"release truncated", cDucker::RELEASE, GainToUWORD(1001), 20, GainToUWORD(1000)},
        {"release truncated towards zero", cDucker::RELEASE, GainToUWORD(-1001), -20, GainToUWORD(-1000)},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases use input 5 in turn; each one looks at just the field it has written, so
        // values left by earlier cases do not matter.
        SendParameter(UWORD(c.kind + 5), WordBytes(c.word));
        sDuckerSettings const s = mDucker->GetSettings(5);
        SWORD const stored = c.kind == cDucker::THRESHOLD ? s.mThreshold
                             : c.kind == cDucker::DEPTH   ? s.mDepth
                                                          : s.mRelease;
        EXPECT_EQ(stored, c.stored);
        UWORD const word = c.kind == cDucker::THRESHOLD ? cDucker::ThresholdToWord(stored)
                           : c.kind == cDucker::DEPTH   ? cDucker::DepthToWord(stored)
                                                        : cDucker::ReleaseToWord(stored);
        EXPECT_EQ(word, c.announced);
    }
    // A release too fast for the word is announced at the top of the scale.
    EXPECT_EQ(cDucker::ReleaseToWord(1000), 0xFFFF);
    // -1000 x 50 is -50000, below what a word around 0x8000 can hold, so it stops at 0 instead of
    // wrapping; 1000 stops at the top in the same way.
    EXPECT_EQ(cDucker::ReleaseToWord(-1000), 0);
}

// Follows one whole envelope: full depth at once, a hold, a linear release. The ducker's state,
// its announcements and the send matrix are compared at each stage, so a ducker that computes
// correctly but fails to pass its gain on would show.
TEST_F(PriorityDuckerTest, APriorityInputAboveItsThresholdDucksItsZoneHoldsAndReleases)
{
    Build(true);
    SetPriority(0, 1, 3);
    ASSERT_TRUE(Linked(3));
    Watch(cDucker::DUCKING_1 + 0);
    OpenSend(4, 0, 0);

    // -40 dB is above the default threshold of -48 dB. How far above does not matter: the
    // reduction is the full depth of -30 dB, not the 8 dB difference.
    Meter(3, -40 * DB);
    EXPECT_EQ(mDucker->GetGainReduction(3), -30 * DB);
    EXPECT_EQ(mDucker->GetDucking1(0), -30 * DB);
    ASSERT_EQ(Seen(cDucker::DUCKING_1 + 0).size(), 1);
    // The ducking read-out is announced as a signed value, so it is cast back to SWORD and not
    // converted as a gain word.
    EXPECT_EQ(SWORD(WordAt(Seen(cDucker::DUCKING_1 + 0)[0].data)), -30 * DB);
    EXPECT_EQ(SendResult(4, 0), -30 * DB);

    // Held for 16 updates below the threshold, then 1 dB up per update.
    for (int n = 0; n < 16; ++n) {
        Meter(3, -60 * DB);
        ASSERT_EQ(mDucker->GetGainReduction(3), -30 * DB) << n;
    }
    // The default release of 256 gives 1 dB per meter update: step 1 leaves -29 dB and step 30
    // reaches 0. Release advances with meter messages here, not with a clock.
    for (int step = 1; step <= 30; ++step) {
        Meter(3, -60 * DB);
        ASSERT_EQ(mDucker->GetGainReduction(3), SWORD((step - 30) * DB)) << step;
        ASSERT_EQ(SendResult(4, 0), SWORD((step - 30) * DB)) << step;
    }
    // One more update at 0 shows that the release stops there and does not run into a boost.
    Meter(3, -60 * DB);
    EXPECT_EQ(mDucker->GetGainReduction(3), 0);
    // One announcement for the attack and 30 for the release steps. The 16 held updates and the
    // extra one at 0 changed nothing and were not announced.
    EXPECT_EQ(Seen(cDucker::DUCKING_1 + 0).size(), 31);
    // 0x08000000 is unity gain; the engine's coefficient for a send is that value shifted down by
    // four bits.
    EXPECT_EQ(SendCoefficient(4, 0), 0x08000000u >> 4);

    // At the threshold is not above it; a new peak restarts the hold.
    Meter(3, -48 * DB);
    EXPECT_EQ(mDucker->GetGainReduction(3), 0);
    // The -60 dB update between the two peaks uses up one step of the hold. Were the hold not
    // restarted by the -30 dB peak, 15 updates would remain and the 16th below would already have
    // released to -29 dB.
    Meter(3, -47 * DB);
    Meter(3, -60 * DB);
    Meter(3, -30 * DB);
    for (int n = 0; n < 16; ++n)
        Meter(3, -60 * DB);
    EXPECT_EQ(mDucker->GetGainReduction(3), -30 * DB);
}

// Two rules are separated here. Where both priority inputs duck, the lower of the two gains
// applies and they are not added; and zone sends follow the ducking only if the zone has a first
// priority input, while the mixer's inputs follow a second one too.
TEST_F(PriorityDuckerTest, ZoneSendsAreDuckedByTheSmallerGainOnlyWhereTheZoneHasAPriorityOneInput)
{
    Build(true);
    // Depth is sent as a positive attenuation and stored negative: 20 dB becomes -20 * DB.
    SendParameter(cDucker::DEPTH + 2, WordBytes(GainToUWORD(20 * DB)));
    SendParameter(cDucker::DEPTH + 9, WordBytes(GainToUWORD(12 * DB)));
    SetPriority(6, 1, 2);
    SetPriority(6, 2, 9);
    SetPriority(5, 2, 2);   // zone 5 has a priority-2 input only
    OpenSend(3, 6, -5 * DB);
    OpenSend(3, 5, -5 * DB);
    OpenSend(3, 4, -5 * DB);
    // Meters come in input order; the ducking gains are taken at the last priority input's.
    Meter(2, 0);
    // Input 9 is the highest priority input, so its meter is the one that brings the ducking gains
    // up to date; checking after input 2 alone would be too early.
    Meter(9, 0);
    EXPECT_EQ(mDucker->GetDucking1(6), -20 * DB);
    EXPECT_EQ(mDucker->GetDucking2(6), -12 * DB);
    // -5 dB for the send plus -20 dB, the lower of -20 and -12, gives -25 dB. Adding both duckings
    // would give -37 dB.
    EXPECT_EQ(SendResult(3, 6), -25 * DB);
    EXPECT_EQ(SendCoefficient(3, 6), ULONG(COEFF_LOOKUP.GetCoeffS4d27(-25 * DB)) >> 4);
    // Zone 5 is ducked through its second priority input alone, so its send stays at its own -5
    // dB; zone 4 has no priority input at all.
    EXPECT_EQ(SendResult(3, 5), -5 * DB);
    EXPECT_EQ(SendResult(3, 4), -5 * DB);

    struct sDepth {
        UBYTE input;
        UBYTE zone;
        GAIN depth;
    };
    // The input number 255 asks for the depth of the zone's sends rather than of an input. The two
    // rows for zone 5 differ for exactly that reason: -20 dB for input 4, 0 for the sends.
    std::vector<sDepth> const depths = {
        {2, 6, 0},              // the priority-1 input itself
        {9, 6, -20 * DB},       // the priority-2 input: by priority 1 only
        {4, 6, -20 * DB},       // everything else by the smaller gain
        {255, 6, -20 * DB},
        {4, 5, -20 * DB},       // the mixer's inputs are ducked by zone 5's priority-2 input
        {255, 5, 0},            // its sends are not
        {4, 4, 0},
        {4, 40, 0},             // beyond the zones
    };
    for (sDepth const& d : depths)
        EXPECT_EQ(mDucker->GetDuckerDepth(d.input, d.zone), d.depth) << int(d.input) << " in " << int(d.zone);
}

// A stereo pair is one priority input with two meters. Its state is kept under the first,
// even-numbered input, whichever side was chosen, and both sides are exempt from the ducking they
// cause.
TEST_F(PriorityDuckerTest, AStereoPriorityPairMetersAsOneAndNeverDucksItself)
{
    // Pairs are counted from 0, so pair 2 is inputs 4 and 5. It is set before Build so that the
    // ducker starts with the pair already stereo.
    mConfiguration.SetInputStereoPair(2, true);   // inputs 4 and 5
    Build(true);
    SetPriority(1, 1, 4);
    EXPECT_TRUE(Linked(4));
    EXPECT_TRUE(Linked(5));
    // The pair's second input counts as the highest, so the ducking is worked out once both sides
    // have sent their levels.
    EXPECT_EQ(mDucker->GetHighestPriorityInput(), 5);
    // The louder side counts: here the right one.
    Meter(4, -60 * DB);
    EXPECT_EQ(mDucker->GetDucking1(1), 0);
    Meter(5, -20 * DB);
    EXPECT_EQ(mDucker->GetDucking1(1), -30 * DB);
    EXPECT_EQ(mDucker->GetGainReduction(4), -30 * DB);
    // Both sides of the priority pair pass undimmed; every other input is ducked.
    EXPECT_EQ(mDucker->GetDuckerDepth(4, 1), 0);
    EXPECT_EQ(mDucker->GetDuckerDepth(5, 1), 0);
    EXPECT_EQ(mDucker->GetDuckerDepth(6, 1), -30 * DB);

    // Chosen by its second input, the pair is the same priority input.
    SetPriority(1, 1, 255);
    EXPECT_FALSE(Linked(4));
    EXPECT_FALSE(Linked(5));
    SetPriority(1, 1, 5);
    EXPECT_TRUE(Linked(4));
    EXPECT_TRUE(Linked(5));
    // Now the first side is the loud one: -10 dB on input 4 counts although input 5, whose level
    // arrives last, is at -60 dB.
    Meter(4, -10 * DB);
    Meter(5, -60 * DB);
    EXPECT_EQ(mDucker->GetDucking1(1), -30 * DB);
    EXPECT_EQ(mDucker->GetDuckerDepth(4, 1), 0);
}

// While the pair is stereo, zone 3 looks up zone 2's priority inputs and ducking. Its own choice
// of input 7 stays stored but has no effect, so input 7 is ducked in zone 3 like any other input.
TEST_F(PriorityDuckerTest, TheSecondZoneOfAStereoPairFollowsTheFirstZonesPriorities)
{
    mConfiguration.SetZoneStereoPair(1, true);   // zones 2 and 3
    Build(true);
    SetPriority(2, 1, 6);
    SetPriority(3, 1, 7);   // kept, but not used while the pair is stereo
    OpenSend(0, 2, 0);
    Meter(6, 0);
    Meter(7, 0);
    EXPECT_EQ(mDucker->GetDucking1(2), -30 * DB);
    // The second zone's own read-out stays at 0; the depth asked for zone 3 below comes from zone
    // 2.
    EXPECT_EQ(mDucker->GetDucking1(3), 0);
    EXPECT_EQ(mDucker->GetDuckerDepth(1, 3), -30 * DB);
    EXPECT_EQ(mDucker->GetDuckerDepth(6, 3), 0);
    EXPECT_EQ(mDucker->GetDuckerDepth(7, 3), -30 * DB);
    // The send into the pair is ducked on both sides.
    EXPECT_EQ(SendResult(0, 2), -30 * DB);
    EXPECT_EQ(SendResult(0, 3), -30 * DB);
}

// Parameter numbers can exceed what this unit has: it has 16 inputs and 16 zones, so index 16 is
// the first one out of range. Such messages must be refused before any array or cell is indexed
// with them.
TEST_F(PriorityDuckerTest, MessagesBeyondTheUnitsInputsAndZonesAreRefusedWithoutTouchingAnything)
{
    Build(true);
    Watch(cDucker::PRIORITY_1 + 0);
    QByteArray const before = Status();
    // Errors logged while building are dropped, so the count of seven below covers just the seven
    // messages that follow.
    mLog.Clear();
    SendParameter(cDucker::THRESHOLD + 20, WordBytes(0x8000));
    SendParameter(cDucker::DEPTH + 63, WordBytes(0x8000));
    SendParameter(cDucker::RELEASE + CHANNELS, WordBytes(0x8000));
    SendParameter(cDucker::PRIORITY_1 + 40, QByteArray(1, 2));
    SendParameter(cDucker::PRIORITY_2 + CHANNELS, QByteArray(1, 2));
    SendParameter(cDucker::DUCKING_1 + 0, WordBytes(0x1234));   // a read-out
    Send(UWORD(cDucker::METER_LEVEL_METHOD + 20), WordBytes(0));
    EXPECT_EQ(mLog.ErrorCount("Unknown Method"), 7) << mLog.Errors().join("\n").toStdString();
    EXPECT_EQ(Status(), before);

    // An input beyond the unit chosen as a priority input is none (and still echoed);
    // a message without its byte changes nothing.
    SetPriority(0, 1, 20);
    EXPECT_EQ(mDucker->GetPriority1Input(0), 255);
    SetPriority(0, 1, 15);
    EXPECT_EQ(mDucker->GetPriority1Input(0), 15);
    SendParameter(cDucker::PRIORITY_1 + 0, QByteArray());
    // The empty message does not fall back to 0 or 255; the choice made before it stays.
    EXPECT_EQ(mDucker->GetPriority1Input(0), 15);
    // Three messages were sent to this parameter since the watcher was linked, and three were
    // seen: a message is passed on even when its value is not taken.
    EXPECT_EQ(Seen(cDucker::PRIORITY_1 + 0).size(), 3);
    // A level needs two bytes. Had this single byte been read as level 0, it would lie above the
    // -48 dB threshold and input 15 would start ducking.
    Send(UWORD(cDucker::METER_LEVEL_METHOD + 15), QByteArray(1, 0));
    EXPECT_EQ(mDucker->GetGainReduction(15), 0);
}

// A meter link belongs to an input, not to a zone's choice. It has to stay while any zone still
// uses the input and go with the last one; dropping it too early would leave a zone's ducking
// without meter updates.
TEST_F(PriorityDuckerTest, MeterLinksFollowTheInputsThatAreStillPriorityInputsSomewhere)
{
    Build(true);
    SetPriority(0, 1, 9);
    SetPriority(5, 2, 9);
    EXPECT_TRUE(Linked(9));
    SetPriority(0, 1, 255);
    EXPECT_TRUE(Linked(9)) << "still zone 5's priority-2 input";
    SetPriority(5, 2, 255);
    EXPECT_FALSE(Linked(9));
    // The ducker's own note of the link must agree with the repeater's list, or a later choice of
    // the same input would not link again, as the next step checks.
    EXPECT_FALSE(mDucker->IsMeterLinked(9));
    SetPriority(3, 1, 9);
    EXPECT_TRUE(Linked(9));

    // Replacing an input takes the old one's link down once no zone uses it.
    SetPriority(3, 1, 10);
    EXPECT_FALSE(Linked(9));
    EXPECT_TRUE(Linked(10));
    EXPECT_EQ(mDucker->GetHighestPriorityInput(), 10);
    SetPriority(4, 2, 12);
    EXPECT_EQ(mDucker->GetHighestPriorityInput(), 12);

    // A pair becoming stereo meters its second input for the first one, and stops when mono.
    SetPriority(1, 1, 6);
    mConfiguration.SetInputStereoPair(3, true);   // inputs 6 and 7
    SyscallMessagesPollLock();
    // Changing the configuration alone does not reach the ducker; it has to be told the pair
    // number. The call is made directly and not as a message, so the test holds the poll lock
    // itself.
    mDucker->InputStereoChanged(3);
    SyscallMessagesPollUnLock();
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_TRUE(Linked(7));
    mConfiguration.SetInputStereoPair(3, false);
    SyscallMessagesPollLock();
    mDucker->InputStereoChanged(3);
    SyscallMessagesPollUnLock();
    // The link for input 7 is taken down by messages too, so its absence can be checked only after
    // pumping.
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_FALSE(Linked(7));
    EXPECT_TRUE(Linked(6));

    // A rebuild links what the stored settings need.
    Build();
    // Zones 1, 3 and 4 still hold inputs 6, 10 and 12. Input 9 was used earlier but no stored
    // setting names it, so it must not be linked.
    for (UBYTE i = 0; i < CHANNELS; ++i)
        EXPECT_EQ(Linked(i), i == 6 || i == 10 || i == 12) << int(i);
    EXPECT_EQ(mDucker->GetHighestPriorityInput(), 12);
}

// Covers the record's layout, a full recall, and a filtered recall. The filter has two separate
// parts: one switch for the threshold, depth and release of the inputs, and a flag per zone for
// its priority inputs.
TEST_F(PriorityDuckerTest, StatusRecordsRoundTripAndTheRecallFilterProtectsSettingsAndZones)
{
    Build(true);
    SendParameter(cDucker::THRESHOLD + 1, WordBytes(GainToUWORD(-10 * DB)));
    SetPriority(2, 1, 1);
    SetPriority(2, 2, 3);
    QByteArray const record = Status();
    ASSERT_EQ(record.size(), 3 + 6 * CHANNELS + 2 * CHANNELS);
    EXPECT_EQ(QByteArray(record.constData(), 3), QByteArray("\x02\x10\x10", 3));
    // Input 1's settings begin at byte 3 + 6 = 9, threshold first. The stored value is written:
    // -2560 - 4608 = -7168.
    EXPECT_EQ(SWORD(WordAt(record, 3 + 6 * 1)), -10 * DB - 4608);
    EXPECT_EQ(SWORD(WordAt(record, 3 + 6 * 1 + 2)), -7680);
    // Zone 2's two bytes follow all the input settings: 3 + 96 + 2 x 2 = 103 and 104.
    EXPECT_EQ(UBYTE(record[3 + 6 * CHANNELS + 4]), 1);
    EXPECT_EQ(UBYTE(record[3 + 6 * CHANNELS + 5]), 3);

    // Loading the defaults first makes the recall prove something: the record has to bring back
    // both the settings and the meter links.
    Send(M_ALL_COPY_DEFAULT_TO_CURRENT_STORE);
    EXPECT_NE(Status(), record);
    Send(M_ALL_SET_CURRENT_STORE, record);
    EXPECT_EQ(Status(), record);
    EXPECT_TRUE(Linked(1));
    EXPECT_TRUE(Linked(3));

    // A scene (14): the settings byte and each zone's byte 0 protect their parts.
    Watch(cDucker::THRESHOLD + 4);
    Watch(cDucker::PRIORITY_1 + 6);
    QByteArray const scene = StatusRecord(CHANNELS, CHANNELS, {{4, {-1000, -2000, 100}}}, {{6, {7, 8}}, {7, {9, 255}}});
    // Protects zone 7's priority inputs. The flag stays set in mFilter for the second recall as
    // well.
    mFilter.mMixes[7].mFlags[sMixSceneSafeRecallFilter::PRIORITY_INPUTS] = true;
    SyscallMessagesPollLock();
    // True protects the inputs' settings, so this recall may change priority inputs but no
    // threshold, depth or release.
    mDucker->SetRecallFilters(mFilter.mMixes, true);
    SyscallMessagesPollUnLock();
    Send(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, scene);
    EXPECT_EQ(mDucker->GetSettings(4), sDuckerSettings());
    EXPECT_EQ(mDucker->GetPriority1Input(6), 7);
    EXPECT_EQ(mDucker->GetPriority2Input(6), 8);
    EXPECT_EQ(mDucker->GetPriority1Input(7), 255);
    EXPECT_EQ(mDucker->GetPriority1Input(2), 255) << "the scene has none there";
    EXPECT_EQ(Seen(cDucker::PRIORITY_1 + 6).size(), 1);
    EXPECT_EQ(UBYTE(Seen(cDucker::PRIORITY_1 + 6)[0].data[0]), 7);
    EXPECT_TRUE(Seen(cDucker::THRESHOLD + 4).isEmpty());

    SyscallMessagesPollLock();
    // The settings are opened while zone 7 remains protected, which shows that the two parts of
    // the filter work independently.
    mDucker->SetRecallFilters(mFilter.mMixes, false);
    SyscallMessagesPollUnLock();
    Send(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, scene);
    EXPECT_EQ(mDucker->GetSettings(4), (sDuckerSettings{-1000, -2000, 100}));
    ASSERT_EQ(Seen(cDucker::THRESHOLD + 4).size(), 1);
    // The announcement uses the parameter word rule and not the record's raw value: -1000 + 4608 =
    // 3608, the word 0x8E18.
    EXPECT_EQ(WordAt(Seen(cDucker::THRESHOLD + 4)[0].data), GainToUWORD(-1000 + 4608));
    EXPECT_EQ(mDucker->GetPriority1Input(7), 255);
    // This method does not consult the filter, so zone 7 takes input 9 at last.
    Send(M_ALL_SET_CURRENT_STORE, scene);
    EXPECT_EQ(mDucker->GetPriority1Input(7), 9);
}

// A record's length is checked against the counts it carries before anything is taken, so a bad
// record cannot be half applied. Counts larger than the unit's are fine as long as the data is
// there.
TEST_F(PriorityDuckerTest, ShortUnknownAndForeignRecordsAreReadByTheirOwnCounts)
{
    Build(true);
    SetPriority(1, 1, 2);
    QByteArray const before = Status();
    // Differs from the current state in both input 0's settings and zone 1's priority inputs, so
    // any part taken from a damaged copy would show in the status.
    QByteArray const whole = StatusRecord(CHANNELS, CHANNELS, {{0, {0, 0, 0}}}, {{1, {5, 6}}});
    struct sCase {
        char const* what;
        QByteArray record;
    };
    std::vector<sCase> const cases = {
        {"unknown version", [&] { QByteArray r = whole; r[0] = 3; return r; }()},
        {"one byte short", whole.left(whole.size() - 1)},
        {"counts only", whole.left(3)},
        {"empty", QByteArray()},
        {"more inputs than it holds", [&] { QByteArray r = whole; r[1] = char(64); return r; }()},
    };
    // In the last case the header claims 64 inputs, which would need 3 + 384 + 32 = 419 bytes
    // where the record has 131.
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        Send(M_ALL_SET_CURRENT_STORE, c.record);
        EXPECT_TRUE(mLog.HasError("Mismatched version numbers"));
        EXPECT_EQ(Status(), before);
    }

    // Version 1 holds 64 inputs and 64 zones from byte 1; priority inputs beyond this unit are none.
    QByteArray v1 = StatusRecord(64, 64, {{3, {-100, -200, 10}}, {40, {1, 2, 3}}}, {{1, {5, 6}}, {2, {30, 4}}}, 1);
    // This record is 1 + 384 + 128 = 513 bytes. Settings of inputs 16 to 63 must be stepped over,
    // not skipped in the count, or zone 1's pair would be read from the wrong place.
    Send(M_ALL_SET_CURRENT_STORE, v1);
    EXPECT_EQ(mDucker->GetSettings(3), (sDuckerSettings{-100, -200, 10}));
    EXPECT_EQ(mDucker->GetPriority1Input(1), 5);
    EXPECT_EQ(mDucker->GetPriority2Input(1), 6);
    // Each priority byte is judged by itself: 30 is beyond the 16 inputs and becomes none, while 4
    // beside it is kept.
    EXPECT_EQ(mDucker->GetPriority1Input(2), 255);
    EXPECT_EQ(mDucker->GetPriority2Input(2), 4);
    // A depth above 0 dB from a record is none.
    Send(M_ALL_SET_CURRENT_STORE, StatusRecord(CHANNELS, CHANNELS, {{3, {-100, 512, 10}}}, {}));
    // A record bypasses the parameter word rules, so the same upper limit has to hold here: 512
    // would be a 2 dB boost and is held at 0.
    EXPECT_EQ(mDucker->GetSettings(3).mDepth, 0);
}

// On this unit type the second byte of each zone in a record is ignored. The inputs named there
// must not get a meter link either, since no zone uses them.
TEST_F(PriorityDuckerTest, TheSixteenInputUnitTakesNoSecondPriorityInputFromARecord)
{
    Build(true, nZRXUnitType::ZRX_16_DUNMOLE);
    Send(M_ALL_SET_CURRENT_STORE, StatusRecord(CHANNELS, CHANNELS, {}, {{0, {1, 2}}, {3, {4, 5}}}));
    EXPECT_EQ(mDucker->GetPriority1Input(0), 1);
    EXPECT_EQ(mDucker->GetPriority2Input(0), 255);
    EXPECT_EQ(mDucker->GetPriority2Input(3), 255);
    EXPECT_FALSE(Linked(2));
    EXPECT_FALSE(Linked(5));
}

// Loading the defaults removes the priority inputs and with them the meter links, so no later
// meter update could release the ducking. It has to be ended and passed to the sends at once.
TEST_F(PriorityDuckerTest, LoadingTheDefaultsEndsEveryDuckingAndOpensTheZonesAgain)
{
    Build(true);
    SendParameter(cDucker::DEPTH + 2, WordBytes(GainToUWORD(20 * DB)));
    // The word for 0 dB stores -4608, which is -18 dB, so the 0 dB meter level below is still
    // above the threshold.
    SendParameter(cDucker::THRESHOLD + 2, WordBytes(GainToUWORD(0)));
    SetPriority(6, 1, 2);
    SetPriority(4, 2, 2);
    OpenSend(3, 6, -5 * DB);
    Watch(cDucker::DUCKING_1 + 6);
    Meter(2, 0);
    ASSERT_EQ(SendResult(3, 6), -25 * DB);
    // Zone 4 is ducked through its second priority input, so both kinds of ducking are active
    // before the defaults are loaded.
    ASSERT_EQ(mDucker->GetDuckerDepth(1, 4), -20 * DB);

    Send(M_ALL_COPY_DEFAULT_TO_CURRENT_STORE);
    EXPECT_EQ(mDucker->GetDucking1(6), 0);
    EXPECT_EQ(mDucker->GetDucking2(4), 0);
    EXPECT_EQ(mDucker->GetGainReduction(2), 0);
    EXPECT_EQ(mDucker->GetDuckerDepth(1, 4), 0);
    EXPECT_EQ(SendResult(3, 6), -5 * DB);
    EXPECT_EQ(SendCoefficient(3, 6), ULONG(COEFF_LOOKUP.GetCoeffS4d27(-5 * DB)) >> 4);
    // Watchers need the final 0 as well, or a display would go on showing a ducked zone.
    EXPECT_EQ(SWORD(WordAt(Seen(cDucker::DUCKING_1 + 6).last().data)), 0);
    EXPECT_EQ(mDucker->GetSettings(2), sDuckerSettings());
    EXPECT_EQ(mDucker->GetPriority1Input(6), 255);
    EXPECT_FALSE(Linked(2));
    // A meter still on its way changes nothing.
    Send(UWORD(cDucker::METER_LEVEL_METHOD + 2), WordBytes(0));
    // Input 2 is no longer a priority input anywhere, so even a 0 dB level sent straight to the
    // ducker leaves the zone open.
    EXPECT_EQ(SendResult(3, 6), -5 * DB);
    EXPECT_EQ(mDucker->GetDucking1(6), 0);
}

// Settings and priority inputs live in the store and come back; the meter links are made again
// from them, and the envelope starts from no ducking.
TEST_F(PriorityDuckerTest, SettingsSurviveARebuildOverTheSameStore)
{
    Build(true);
    SendParameter(cDucker::THRESHOLD + 7, WordBytes(GainToUWORD(-20 * DB)));
    // Twice the word offset for 1 dB: 25600 / 50 is stored as 512.
    SendParameter(cDucker::RELEASE + 7, WordBytes(GainToUWORD(2 * 12800)));
    SetPriority(3, 1, 7);
    SetPriority(3, 2, 8);
    QByteArray const before = Status();
    Build();
    EXPECT_TRUE(mDucker->GetStoredCells().WereValid());
    EXPECT_EQ(Status(), before);
    EXPECT_EQ(mDucker->GetSettings(7).mRelease, 512);
    EXPECT_TRUE(Linked(7));
    EXPECT_TRUE(Linked(8));
    // The ducking itself is not kept.
    EXPECT_EQ(mDucker->GetDucking1(3), 0);
}

// ---------------------------------------------------------------------------------------
// In the unit.

class DuckerInTheUnit : public cAudioCoreFixture
{
protected:
    // The object is looked up by its registered name for each message, so no handle is held across
    // a rebuild of the unit.
    void Send(cRecordingNetObject& sender, char const* object, UWORD method, QByteArray const& data)
    {
        SyscallMessagesPollLock();
        sender.Send(LOCAL_CONNECTION_ID, gRegistryRouter->FindHandle(object), method, data);
        SyscallMessagesPollUnLock();
        ASSERT_TRUE(PumpUntilLinked());
    }
    // The crosspoint words the engine holds now.
    std::map<UWORD, ULONG> const& Words()
    {
        // Moves the words queued by the driver into mWords, where later ones replace earlier ones
        // at the same address. The map keeps what earlier calls collected, so an unchanged
        // crosspoint can still be read.
        DrainMixerWords(*static_cast<cQueueingFDSPDriver*>(mCore->GetFDSPDriver()), mWords);
        return mWords;
    }
    ULONG Word(UWORD address)
    {
        // Words() has to run first: it brings the map up to date and returns that same map, which
        // makes the comparison with mWords.end() valid. An address that was not written reads as
        // 0.
        auto const it = Words().find(address);
        return it == mWords.end() ? 0 : it->second;
    }
    std::map<UWORD, ULONG> mWords;
};

// Traces a page through the real objects: the repeater's post-fade meter reaches the ducker, the
// ducker changes the mixer's crosspoints and the zone sends, and both end as words in the engine.
// Result gains and engine words are both checked, because a gain can be right while its word was
// not written.
TEST_F(DuckerInTheUnit, APagingInputDucksTheOtherInputsAndTheSendsOfItsZoneByItsDepth)
{
    sTestLayout layout;
    layout.mChannels = 16;
    layout.mZones = 8;
    Build(layout, cAudioCore::NO_EXPANSION_MODULE, true);
    cRecordingNetObject sender("Ducking Sender", 8);
    cMixer* mixer = mCore->GetMixerDriver()->GetMixer();
    cMixMixer* sends = mCore->GetMixMixerDriver()->GetMixMixer();
    cDucker* ducker = mCore->GetMultiPriorityDucker();
    // The registry gives out a general network object, so the cast checks that the name really
    // belongs to a metering repeater; the ASSERT stops the test if it is missing or of another
    // type.
    auto* repeater = dynamic_cast<cMeteringRepeaterBase*>(
        gRegistryRouter->GetObject(gRegistryRouter->FindHandle(cDucker::METERING_REPEATER_NAME)));
    ASSERT_NE(repeater, nullptr);
    cFPGAMixer const& engine = *mCore->GetFPGAMixer();

    // Inputs 1 and 2 at 0 dB into zone 3, and zone 5's send into zone 3.
    for (UBYTE i : {UBYTE(1), UBYTE(2)}) {
        Send(sender, "Mixer", UWORD(cMixer::INPUT_GAIN + i), WordBytes(0x8000));
        Send(sender, "Mixer", cMixer::XPointMethod(cMixer::XPOINT_GAIN, i, 3), WordBytes(0x8000));
        Send(sender, "Mixer", cMixer::XPointMethod(cMixer::XPOINT_ON, i, 3), QByteArray(1, 1));
    }
    Send(sender, "Mix Mixer", UWORD(PARAMETER_BASE + cMixMixer::ParameterOf(cMixMixer::SEND_GAIN, 5, 3)),
         WordBytes(0x8000));
    Send(sender, "Mix Mixer", UWORD(PARAMETER_BASE + cMixMixer::ParameterOf(cMixMixer::SEND_ON, 5, 3)),
         QByteArray(1, 1));
    // Input 2 pages into zone 3; its post-fade meter is its level at its 0 dB fader.
    Send(sender, "Multi Priority Ducker", UWORD(PARAMETER_BASE + cDucker::PRIORITY_1 + 3), QByteArray(1, 2));
    EXPECT_EQ(repeater->GetNumberOfInformListItems(UWORD(cDucker::METER_SOURCE_METHOD + 2)), 1);
    Send(sender, "Metering Repeater", UWORD(cMeteringRepeaterBase::METHOD_INPUT_LEVEL_BASE + 2), WordBytes(0x8000));
    // All three paths must start at 0 dB, so that -30 dB later can come from the ducker alone.
    ASSERT_EQ(mixer->GetResultGain(1, 3), 0);
    ASSERT_EQ(mixer->GetResultGain(2, 3), 0);
    ASSERT_EQ(sends->GetResultGain(5, 3), 0);

    auto meter = [&](SWORD level) {
        SyscallMessagesPollLock();
        // The repeater works out the post-fade level itself and passes it to whatever is linked,
        // so the ducker gets it over the same route as in the unit.
        repeater->CalculateAndSendPostFadeInputMeter(2, level);
        SyscallMessagesPollUnLock();
        Pump();
    };
    for (int n = 0; n < 3; ++n)
        meter(-6 * DB);
    EXPECT_EQ(ducker->GetDucking1(3), -30 * DB);
    EXPECT_EQ(mixer->GetResultGain(1, 3), -30 * DB);
    EXPECT_EQ(mixer->GetResultGain(2, 3), 0) << "the paging input itself";
    EXPECT_EQ(sends->GetResultGain(5, 3), -30 * DB);
    EXPECT_EQ(Word(engine.GetInputMixAddress(1, 3)), cMixerDriver::CrosspointWord(-30 * DB));
    EXPECT_EQ(Word(engine.GetInputMixAddress(2, 3)), cMixerDriver::CrosspointWord(0));
    // A send's word shares its lowest four bits with the source index, so the coefficient's low
    // bits are cleared by the two shifts before the index is put in.
    EXPECT_EQ(Word(engine.GetMixMixAddress(5, 3)),
              ((cMixMixerDriver::CoefficientWord(-30 * DB) >> 4) << 4) | MIX_MIX_SEND_SOURCE_INDEX);
    // Other zones are not touched.
    EXPECT_EQ(ducker->GetDuckerDepth(1, 4), 0);

    // Once the page is over the zone comes back after the hold and the release.
    int updates = 0;
    // The limit of 400 updates ends the loop if the ducking never clears; the checks after it then
    // fail instead of the test hanging.
    while (ducker->GetDucking1(3) != 0 && updates < 400) {
        meter(METER_SILENT);
        ++updates;
    }
    EXPECT_EQ(mixer->GetResultGain(1, 3), 0);
    EXPECT_EQ(sends->GetResultGain(5, 3), 0);
    EXPECT_EQ(Word(engine.GetInputMixAddress(1, 3)), cMixerDriver::CrosspointWord(0));

    // Loading the defaults takes the priority input and its meter link away.
    Send(sender, "Multi Priority Ducker", M_ALL_COPY_DEFAULT_TO_CURRENT_STORE, QByteArray());
    EXPECT_EQ(ducker->GetPriority1Input(3), 255);
    EXPECT_EQ(repeater->GetNumberOfInformListItems(UWORD(cDucker::METER_SOURCE_METHOD + 2)), 0);
}

TEST_F(DuckerInTheUnit, TheDuckersSettingsAndTheSendsSurviveARebuildOfTheUnit)
{
    sTestLayout layout;
    layout.mChannels = 16;
    layout.mZones = 8;
    Build(layout, cAudioCore::NO_EXPANSION_MODULE, true);
    {
        // The sender exists just within this block, so it is gone before the unit it talks to is
        // built again.
        cRecordingNetObject sender("Ducking Sender", 8);
        Send(sender, "Multi Priority Ducker", UWORD(PARAMETER_BASE + cDucker::PRIORITY_1 + 6), QByteArray(1, 9));
        Send(sender, "Multi Priority Ducker", UWORD(PARAMETER_BASE + cDucker::THRESHOLD + 9),
             WordBytes(GainToUWORD(-10 * DB)));
        Send(sender, "Mix Mixer", UWORD(PARAMETER_BASE + cMixMixer::ParameterOf(cMixMixer::SEND_GAIN, 1, 6)),
             WordBytes(GainToUWORD(-3 * DB)));
        Send(sender, "Mix Mixer", UWORD(PARAMETER_BASE + cMixMixer::ParameterOf(cMixMixer::SEND_ON, 1, 6)),
             QByteArray(1, 1));
    }
    Build(layout);
    // The ducker's meter link is restored by messages after construction, so the last check needs
    // this pump.
    ASSERT_TRUE(PumpUntilLinked());
    // Fetched after the second Build, since objects of the first unit may not be used any more.
    cDucker* ducker = mCore->GetMultiPriorityDucker();
    EXPECT_TRUE(ducker->GetStoredCells().WereValid());
    EXPECT_EQ(ducker->GetPriority1Input(6), 9);
    EXPECT_EQ(ducker->GetSettings(9).mThreshold, -10 * DB - 4608);
    EXPECT_TRUE(mCore->GetMixMixerDriver()->GetMixMixer()->GetStoredCells().WereValid());
    // Zone 6 has a first priority input again, but no meter level has arrived, so the send stands
    // at its own -3 dB without ducking.
    EXPECT_EQ(mCore->GetMixMixerDriver()->GetMixMixer()->GetResultGain(1, 6), -3 * DB);
    auto* repeater = gRegistryRouter->GetObject(gRegistryRouter->FindHandle(cDucker::METERING_REPEATER_NAME));
    ASSERT_NE(repeater, nullptr);
    EXPECT_EQ(repeater->GetNumberOfInformListItems(UWORD(cDucker::METER_SOURCE_METHOD + 9)), 1);
}

} // namespace

}  // namespace test_priority_ducker
