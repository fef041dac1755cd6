// The gate of an input channel on an input processor whose DSP commands the test reads: the
// defaults of both types with their stored coefficients and the words they write, word for
// word; the time, threshold and depth words as tables (the sample interval in single
// precision, thresholds near off and depths at the ends of the range); type changes;
// status records (foreign, short, with coefficients of their own); the recall filter; the
// settings found again by a second gate on the same store; and the intermediate relaying to
// both gates of a stereo pair.
#include "DynamicsFixture.h"

#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Processing/Gate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace test_gate {

using namespace nDynamics;

namespace {

constexpr UWORD BLOCK = 1152;   // input channel 9: (9 mod 8) × 128 + (9 div 8) × 1024
constexpr char const* NAME = "Gate Input Channel 10";

// The status record as the gate writes it.
QByteArray Record(UBYTE type, SWORD threshold, SWORD depth, UWORD hold, ULONG holdSamples, UWORD release,
                  ULONG releaseCoefficient, UWORD attack, ULONG attackCoefficient, UBYTE enable)
{
    return Bytes({1, type}) + Word(UWORD(threshold)) + Word(UWORD(depth)) + Word(hold) + Long(holdSamples) +
           Word(release) + Long(releaseCoefficient) + Word(attack) + Long(attackCoefficient) + Bytes({enable});
}

sWrite At(UWORD offset, ULONG word) { return {UWORD(BLOCK + offset), word}; }

class GateTest : public cDynamicsFixture
{
protected:
    void SetUp() override
    {
        cDynamicsFixture::SetUp();
        mProcessor = std::make_unique<cFPGAInputProc>(&mFDSP);
        Mark();
        Build();
    }
    void TearDown() override
    {
        mDriver.reset();
        mProcessor.reset();
        cDynamicsFixture::TearDown();
    }
    // A gate on the store as it stands (a restart when one was built before).
    void Build()
    {
        mDriver.reset();
        mDriver = std::make_unique<cGateDriver>(NAME, *mStore, mProcessor.get(), BLOCK);
        LinkPage(NAME, cGate::NUMBER_OF_PARAMETERS);
    }
    cGate& Gate() { return *mDriver->GetGate(); }
    std::vector<sWrite> Written() { return cDynamicsFixture::Written(FDSP_INPUT_PROCESSOR); }

    std::unique_ptr<cFPGAInputProc> mProcessor;
    std::unique_ptr<cGateDriver> mDriver;
};

// The gate's defaults in the order a new gate writes them: enable, the two threshold words,
// the depth words of a gate, release, attack and hold (the low four bits of each cleared).
std::vector<sWrite> const GATE_DEFAULT_WORDS = {
    At(21, 0),        At(14, 134528),   At(16, 95232),  At(19, 0x10000000),
    At(20, 26843536), At(18, 40176),    At(17, 25082112), At(15, 17706 * 16),
};

} // namespace

TEST_F(GateTest, ANewGateStoresAndWritesTheGateDefaults)
{
    EXPECT_EQ(Written(), GATE_DEFAULT_WORDS);
    // Type 0, -36 dB, depth 20 dB, hold 0.184 s (17706 samples), release 69.6 ms, attack
    // 0.106 ms with their coefficients, disabled: 25 bytes.
    EXPECT_EQ(Status(Gate()), "01" "00" "dc00" "1400" "7a8e" "0000452a" "70b4" "00009cf2" "2f28" "017eb905" "00");
    EXPECT_EQ(Reply().size(), 50u);
    EXPECT_FALSE(Gate().GetRecallFilter());
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("|").toStdString();
}

// Each row: what happens, the message, the page's announcements (parameter, data), the
// DSP words written and the status after.
TEST_F(GateTest, DefaultsOfEachTypeAsTheyAreAnnouncedAndWritten)
{
    Written();
    struct sStep {
        char const* what;
        UWORD method;
        QByteArray data;
        std::vector<tAnnounced> announced;
        std::vector<sWrite> written;
        char const* status;
    } const steps[] = {
        {"a ducker keeps its depth and places it first", PARAMETER_BASE + cGate::TYPE, Bytes({1}),
         {{0, "01"}},
         {At(19, 26843536), At(20, 0x10000000)},
         "01" "01" "dc00" "1400" "7a8e" "0000452a" "70b4" "00009cf2" "2f28" "017eb905" "00"},
        {"12 loads the ducker's own defaults and keeps the type", M_ALL_COPY_DEFAULT_TO_CURRENT_STORE, {},
         {{0, "01"}, {6, "00"}, {1, "7900"}, {4, "9400"}, {2, "6419"}, {5, "702a"}, {3, "76dc"}},
         {At(21, 0), At(14, 3791744), At(16, 2684352), At(19, 26843536), At(20, 0x10000000), At(18, 42368),
          At(17, 139808), At(15, 12284 * 16)},
         // -7 dB, hold 0.128 s (12284 samples), release 66.0 ms, attack 20.0 ms.
         "01" "01" "f900" "1400" "76dc" "00002ffc" "702a" "0000a58b" "6419" "00022226" "00"},
        {"12 on a gate loads the gate's", M_ALL_COPY_DEFAULT_TO_CURRENT_STORE, {},
         {{0, "01"}, {6, "00"}, {1, "7900"}, {4, "9400"}, {2, "6419"}, {5, "702a"}, {3, "76dc"}},
         {At(21, 0), At(14, 3791744), At(16, 2684352), At(19, 26843536), At(20, 0x10000000), At(18, 42368),
          At(17, 139808), At(15, 12284 * 16)},
         "01" "01" "f900" "1400" "76dc" "00002ffc" "702a" "0000a58b" "6419" "00022226" "00"},
    };
    for (sStep const& s : steps) {
        SCOPED_TRACE(s.what);
        Send(Gate(), s.method, s.data);
        EXPECT_EQ(Announced(), s.announced);
        EXPECT_EQ(Written(), s.written);
        EXPECT_EQ(Status(Gate()), s.status);
    }

    // A reset makes the ducker a gate with the gate's defaults.
    mPage->ClearReceived();
    mDriver->Reset();
    Pump();
    EXPECT_EQ(Announced(), (std::vector<tAnnounced>{
                               {0, "00"}, {6, "00"}, {1, "5c00"}, {4, "9400"}, {2, "2f28"}, {5, "70b4"}, {3, "7a8e"}}));
    EXPECT_EQ(Written(), GATE_DEFAULT_WORDS);
    EXPECT_EQ(Gate().GetType(), GATE_TYPE_GATE);
}

// Hold samples at the DSP's sample interval in single precision (1/96000 as a float), and
// one-pole coefficients 1 - exp(-T/t) in 4.28. A time of 0 is instant: coefficient 1.0 and no
// hold, with no division by the time. Holds too long for the DSP word stop at its top.
TEST_F(GateTest, TimeWordsGiveHoldSamplesAndCoefficients)
{
    EXPECT_EQ(double(cGate::DSP_SIDECHAIN_SAMPLE_INTERVAL), 1.0416666555101983e-5);
    struct sCase {
        char const* what;
        UWORD word;
        ULONG samples;
        ULONG coefficient;
    } const cases[] = {
        {"zero", 0, 0, 0x10000000},
        {"1 us", 1, 0, 268427421},
        {"single-precision interval: the double one gives 268318837", 769, 0, 268318836},
        {"0.106 ms", 12072, 10, 25082117},
        {"20.0 ms", 25625, 1919, 139814},
        {"66.0 ms", 28714, 6333, 42379},
        {"69.6 ms", 28852, 6680, 40178},
        {"0.128 s", 30428, 12284, 21851},
        {"0.184 s", 31374, 17706, 15160},
        {"single-precision interval: the double one gives 30806", 32807, 30807, 8713},
        {"the longest hold the DSP word carries", 56281, 268338118, 1},
        {"longer holds stop there", 56282, 0x0FFFFFFF, 0},
        {"the longest time word", 65535, 0x0FFFFFFF, 0},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cGate::ConvertHoldTimeToCoeff(c.word), c.samples);
        EXPECT_EQ(cGate::ConvertTimeToCoeff(c.word), c.coefficient);
        // Independently: the formulas in long double with the interval widened from float.
        long double const t = c.word ? std::pow(10.0L, (c.word - 1) * 11.0L / 65536.0L) * 1e-6L : 0.0L;
        long double const T = static_cast<long double>(1.0f / 96000.0f);
        if (c.word && c.samples < 0x0FFFFFFF)
            EXPECT_NEAR(double(t / T), double(c.samples) + 0.5, 0.5);
        if (c.word)
            EXPECT_NEAR(double((1.0L - std::exp(-T / t)) * 268435456.0L), double(c.coefficient) + 0.5, 0.51);

        // Through the parameters: the words written and what is kept.
        Written();
        Send(Gate(), PARAMETER_BASE + cGate::ATTACK, Word(c.word));
        Send(Gate(), PARAMETER_BASE + cGate::RELEASE, Word(c.word));
        Send(Gate(), PARAMETER_BASE + cGate::HOLD, Word(c.word));
        EXPECT_EQ(Written(), (std::vector<sWrite>{At(17, c.coefficient & ~0xFu), At(18, c.coefficient & ~0xFu),
                                                  At(15, c.samples * 16u)}));
        EXPECT_EQ(Gate().GetAttackCoefficient(), c.coefficient);
        EXPECT_EQ(Gate().GetReleaseCoefficient(), c.coefficient);
        EXPECT_EQ(Gate().GetHoldSamples(), c.samples);
    }
}

// The threshold is sent as two levels, 30.04 dB and 33.04 dB below it, and the depth as the
// attenuation of -depth, each as the S3.24 coefficient. The offsets are taken in 32 bits and
// held to the gain range: a threshold near off gives 0 (closed), where 16 bits would turn
// round to the top of the table (2132258608, +18 dB).
TEST_F(GateTest, ThresholdAndDepthWords)
{
    struct sDepth {
        char const* what;
        SWORD depth;
        ULONG word;
    } const depths[] = {
        {"20 dB", 5120, 26843536},
        {"10 dB", 2560, 84886736},
        {"none", 0, 0x10000000},
        {"the deepest open", 32766, 96},
        {"32767 closes", 32767, 0},
        {"-32768 (a record's) is taken in 32 bits: the top, not the last entry", -32768, 2132258608},
    };
    for (sDepth const& c : depths) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cGateDriver::DepthWord(c.depth) & ~0xFu, c.word);
        Written();
        QByteArray const record = Record(0, -9216, c.depth, 31374, 17706, 28852, 40178, 12072, 25082117, 0);
        Send(Gate(), M_ALL_SET_CURRENT_STORE, record);
        std::vector<sWrite> const written = Written();
        if (c.depth == 5120)
            EXPECT_TRUE(written.empty()) << "the depth did not change";
        else
            EXPECT_EQ(written, (std::vector<sWrite>{At(19, 0x10000000), At(20, c.word)}));
    }

    struct sThreshold {
        char const* what;
        SWORD threshold;
        ULONG first;
        ULONG second;
    } const thresholds[] = {
        {"-36 dB", -9216, 134528, 95232},
        {"-7 dB", -1792, 3791744, 2684352},
        {"0 dB", 0, 8488672, 6009520},
        {"the top", 32767, 2132258608, 2132258608},
        {"second level at the last entry", -24308, 144, 96},
        {"second level off", -24309, 144, 0},
        {"first level at the last entry", -25076, 96, 0},
        {"first level off", -25077, 0, 0},
        {"near off: no turning round", -30000, 0, 0},
        {"off", -32767, 0, 0},
    };
    for (sThreshold const& c : thresholds) {
        SCOPED_TRACE(c.what);
        Written();
        Send(Gate(), PARAMETER_BASE + cGate::THRESHOLD, Word(GainToUWORD(c.threshold)));
        EXPECT_EQ(Written(), (std::vector<sWrite>{At(14, c.first), At(16, c.second)}));
        EXPECT_EQ(Announced(), (std::vector<tAnnounced>{{1, Word(GainToUWORD(c.threshold)).toHex().toStdString()}}))
            << "echoed as it came";
    }
}

// A type other than gate or ducker is stored, but the driver leaves the depth words alone;
// 12 then resets it to a gate.
TEST_F(GateTest, AnUnknownTypeIsStoredAndLaterReset)
{
    Written();
    Send(Gate(), PARAMETER_BASE + cGate::TYPE, Bytes({5}));
    EXPECT_EQ(Announced(), (std::vector<tAnnounced>{{0, "05"}}));
    EXPECT_TRUE(Written().empty());
    EXPECT_TRUE(mLog.HasError("Unhandled Tpye: 5"));
    EXPECT_EQ(Gate().GetType(), eGateType(5));

    Send(Gate(), M_ALL_COPY_DEFAULT_TO_CURRENT_STORE);
    EXPECT_TRUE(mLog.HasError("Unhandled Gate Type: 5"));
    EXPECT_EQ(Gate().GetType(), GATE_TYPE_GATE);
    EXPECT_EQ(Written(), GATE_DEFAULT_WORDS);
}

// Short messages and records are refused as a whole: nothing stored, written or passed on.
TEST_F(GateTest, ShortMessagesAndForeignRecordsChangeNothing)
{
    std::string const before = Status(Gate());
    Written();
    struct sCase {
        char const* what;
        UWORD method;
        QByteArray data;
        char const* error;
    } const cases[] = {
        {"threshold of one byte", PARAMETER_BASE + cGate::THRESHOLD, Bytes({0x70}), "parameter 1 of 1 bytes"},
        {"empty type", PARAMETER_BASE + cGate::TYPE, {}, "parameter 0 of 0 bytes"},
        {"empty enable", PARAMETER_BASE + cGate::ENABLE, {}, "parameter 6 of 0 bytes"},
        {"version 2", M_ALL_SET_CURRENT_STORE,
         QByteArray(Record(1, 0, 0, 0, 0, 0, 0, 0, 0, 1)).replace(0, 1, Bytes({2})), "Mismatched version numbers: 2"},
        {"24 bytes", M_ALL_SET_CURRENT_STORE, Record(1, 0, 0, 0, 0, 0, 0, 0, 0, 1).left(24), "status of 24 bytes"},
        {"empty status", M_ALL_SET_CURRENT_STORE, {}, "empty status"},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        Send(Gate(), c.method, c.data);
        EXPECT_TRUE(Announced().empty());
        EXPECT_TRUE(Written().empty());
        EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join("|").toStdString();
        EXPECT_EQ(Status(Gate()), before);
    }
}

// A record's precomputed values are taken as they come: with the stored time words, the
// coefficients and hold samples replace the stored ones without a DSP write or a message;
// changed fields are written and announced, each on its own parameter. Values the DSP words
// cannot carry are held to them.
TEST_F(GateTest, StatusRecordsTakeTheirOwnCoefficients)
{
    Written();
    Send(Gate(), M_ALL_SET_CURRENT_STORE, Record(0, -9216, 5120, 31374, 1000, 28852, 2000, 12072, 3000, 0));
    EXPECT_TRUE(Announced().empty());
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(Status(Gate()), "01" "00" "dc00" "1400" "7a8e" "000003e8" "70b4" "000007d0" "2f28" "00000bb8" "00");

    Send(Gate(), M_ALL_SET_CURRENT_STORE, Record(0, -1792, 5120, 30000, 4000, 28852, 2000, 12000, 5000, 1));
    EXPECT_EQ(Announced(), (std::vector<tAnnounced>{{1, "7900"}, {3, "7530"}, {2, "2ee0"}, {6, "01"}}));
    EXPECT_EQ(Written(), (std::vector<sWrite>{At(14, 3791744), At(16, 2684352), At(15, 4000 * 16), At(17, 5000 & ~0xFu),
                                              At(21, 0x10000000)}));

    // A hold beyond the DSP word and coefficients above 1.0 stop at what the words carry.
    Send(Gate(), M_ALL_SET_CURRENT_STORE,
         Record(0, -1792, 5120, 30001, 0x20000000, 28853, 0x30000000, 12001, 0xFFFFFFFF, 1));
    EXPECT_EQ(Written(), (std::vector<sWrite>{At(15, 0xFFFFFFF0), At(18, 0x10000000), At(17, 0x10000000)}));
    EXPECT_EQ(Gate().GetHoldSamples(), cGate::MAX_HOLD_SAMPLES);

    // A changed type sends the type and the depth.
    Send(Gate(), M_ALL_SET_CURRENT_STORE,
         Record(1, -1792, 5120, 30001, 0x0FFFFFFF, 28853, 0x10000000, 12001, 0x10000000, 1));
    EXPECT_EQ(Announced(), (std::vector<tAnnounced>{{0, "01"}, {4, "9400"}}));
    EXPECT_EQ(Written(), (std::vector<sWrite>{At(19, 26843536), At(20, 0x10000000)}));
}

// 14 is ignored as a whole while the recall filter is set; 10 applies the record anyway.
TEST_F(GateTest, TheRecallFilterHoldsBackSceneRecalls)
{
    QByteArray const record = Record(1, -1792, 2560, 30428, 12284, 28714, 42379, 25625, 139814, 1);
    mDriver->SetRecallFilter(true);
    Written();
    Send(Gate(), M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, record);
    EXPECT_TRUE(Announced().empty());
    EXPECT_TRUE(Written().empty());
    Send(Gate(), M_ALL_SET_CURRENT_STORE, record);
    EXPECT_EQ(Status(Gate()), record.toHex().toStdString());

    mDriver->SetRecallFilter(false);
    Send(Gate(), M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Record(0, -1792, 2560, 30428, 12284, 28714, 42379, 25625, 139814, 1));
    EXPECT_EQ(Gate().GetType(), GATE_TYPE_GATE);
}

// A new subscriber that asks for sync gets each parameter in its payload form.
TEST_F(GateTest, SyncAnswersWithTheCurrentValues)
{
    Send(Gate(), PARAMETER_BASE + cGate::ENABLE, Bytes({1}));
    cRecordingNetObject subscriber("Gate Subscriber", 8);
    for (UWORD n = 0; n < cGate::NUMBER_OF_PARAMETERS; ++n)
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand(NAME, UWORD(PARAMETER_BASE + n), "Gate Subscriber", UWORD(PARAMETER_BASE + n), true),
            false);
    ASSERT_TRUE(PumpUntilLinked());
    std::vector<tAnnounced> answers;
    for (auto const& r : subscriber.Received())
        if (r.method >= PARAMETER_BASE)
            answers.push_back({r.method - PARAMETER_BASE, r.data.toHex().toStdString()});
    EXPECT_EQ(answers, (std::vector<tAnnounced>{
                           {0, "00"}, {1, "5c00"}, {2, "2f28"}, {3, "7a8e"}, {4, "9400"}, {5, "70b4"}, {6, "01"}}));
}

// A second gate on the same store finds the settings and writes them at start; a damaged
// sentinel brings the defaults back.
TEST_F(GateTest, RestartKeepsTheSettings)
{
    Send(Gate(), PARAMETER_BASE + cGate::TYPE, Bytes({1}));
    Send(Gate(), PARAMETER_BASE + cGate::THRESHOLD, Word(GainToUWORD(-2560)));
    Send(Gate(), PARAMETER_BASE + cGate::HOLD, Word(30428));
    Send(Gate(), PARAMETER_BASE + cGate::ENABLE, Bytes({1}));
    std::string const before = Status(Gate());
    qint64 const start = Gate().Cells().FirstOffset();

    mDriver.reset();
    OpenStore(false);
    Written();
    Build();
    EXPECT_EQ(Gate().Cells().FirstOffset(), start);
    EXPECT_EQ(Status(Gate()), before);
    EXPECT_EQ(Written(), (std::vector<sWrite>{At(21, 0x10000000), At(14, 2684352), At(16, 1900368), At(19, 26843536),
                                              At(20, 0x10000000), At(18, 40176), At(17, 25082112), At(15, 12284 * 16)}));

    mDriver.reset();
    OpenStore(false);
    WriteCellWord(mStore->StartAddress() + start, 0);
    Build();
    EXPECT_EQ(Status(Gate()), "01" "00" "dc00" "1400" "7a8e" "0000452a" "70b4" "00009cf2" "2f28" "017eb905" "00");
}

// The intermediate of a stereo pair: the second gate takes over the first gate's settings
// when linked; a change from the application reaches both gates and is not sent back to
// the application; a change inside the first gate reaches the second and the application.
TEST_F(GateTest, TheIntermediateRelaysToBothGatesOfAPair)
{
    cGateDriver second("Gate Input Channel 11", *mStore, mProcessor.get(), 1280);
    Send(Gate(), PARAMETER_BASE + cGate::THRESHOLD, Word(0x7000));
    Send(Gate(), PARAMETER_BASE + cGate::TYPE, Bytes({1}));

    cGateIntermediate intermediate("Gate Input Channel 10 - Intermediate");
    intermediate.CreateAssignments(NAME, "Gate Input Channel 11");
    EXPECT_STREQ(intermediate.GetChannel1(), NAME);
    EXPECT_STREQ(intermediate.GetChannel2(), "Gate Input Channel 11");
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(intermediate.GetThreshold(), 0x7000);
    EXPECT_EQ(intermediate.GetType(), 1);
    EXPECT_EQ(second.GetGate()->GetThreshold(), UWORDToGain(0x7000));
    EXPECT_EQ(second.GetGate()->GetType(), GATE_TYPE_DUCKER);

    // The application: linked to the intermediate's parameters, sending to it.
    cRecordingNetObject application("Gate Application", 8);
    for (UWORD n = 0; n < cGate::NUMBER_OF_PARAMETERS; ++n)
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Gate Input Channel 10 - Intermediate",
                                                                      UWORD(PARAMETER_BASE + n), "Gate Application",
                                                                      UWORD(PARAMETER_BASE + n)),
                                             false);
    ASSERT_TRUE(PumpUntilLinked());
    application.Send(LOCAL_CONNECTION_ID, intermediate.GetHandle(), PARAMETER_BASE + cGate::DEPTH, Word(0x9800));
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(Gate().GetDepth(), 0x1800);
    EXPECT_EQ(second.GetGate()->GetDepth(), 0x1800);
    EXPECT_EQ(intermediate.GetDepth(), 0x9800);
    EXPECT_TRUE(application.ReceivedWithMethod(PARAMETER_BASE + cGate::DEPTH).isEmpty()) << "not sent back";

    Send(Gate(), M_ALL_SET_CURRENT_STORE, Record(1, 0x7000 - 0x8000, 0x1800, 30000, 1, 28852, 2, 12072, 3, 1));
    EXPECT_TRUE(second.GetGate()->GetEnable());
    EXPECT_EQ(second.GetGate()->GetHoldTime(), 30000);
    auto const enable = application.ReceivedWithMethod(PARAMETER_BASE + cGate::ENABLE);
    ASSERT_EQ(enable.size(), 1);
    EXPECT_EQ(enable[0].data, Bytes({1}));
    EXPECT_TRUE(intermediate.GetEnable());

    // The relay keeps no record of its own: 11 goes to the base handler.
    mLog.Clear();
    Send(intermediate, M_ALL_GET_CURRENT_STORE);
    EXPECT_TRUE(mController->ReceivedWithMethod(M_REPLY_OK).isEmpty());
    EXPECT_TRUE(mLog.HasError("Unknown Method: 11"));
    EXPECT_FALSE(mLog.HasError("out of range"));
}

}  // namespace test_gate
