// The signal generators on a monitor processor whose DSP commands the test records: the
// level kept for each control value (near-silent levels stay silent, the offset taken in
// 32 bits), the coefficient words of each signal type, the set-up phases on the action tick
// (new signal on the tenth tick, gain back on the nineteenth) with what changes during them,
// the band-pass design against a textbook reference and over the whole frequency scale,
// status records, short messages, a generator the processor lacks, the eight generators of
// an audio core, and the settings found again after a restart of the store and of a whole
// offline unit.
#include "AudioCoreTestUnit.h"
#include "OfflineUnitFixture.h"
#include "RecordingMixerEngine.h"
#include "RecordingNetObject.h"
#include "SyncAnswer.h"
#include "SyscallFixture.h"
#include "TempHome.h"

#include "Common/FileLocations.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Metering/SignalGenerator.h"
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <complex>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace test_signal_generator {

namespace {

using cManager = cSignalGeneratorManager;

constexpr UBYTE GENERATOR = 2;
constexpr char const* NAME = "Signal Generator 03";
// Generator 2's addresses: its processor channel starts at 512.
constexpr UWORD OSC_FEEDBACK = 512 + 94;
constexpr UWORD OSC_START = 512 + 95;
constexpr UWORD OSC_GAIN = 512 + 0;
constexpr UWORD NOISE_GAIN = 512 + 1;
constexpr UWORD SECTION_1 = 512 + 2;
constexpr UWORD SECTION_2 = 512 + 7;

constexpr double TWO_30 = 1073741824.0;
constexpr double PI = 3.14159265358979323846;

QByteArray Word(UWORD w)
{
    QByteArray b(2, '\0');
    b[0] = char(w >> 8);
    b[1] = char(w & 0xFF);
    return b;
}

QByteArray Status(UBYTE version, UBYTE type, UWORD frequency, SWORD level, UBYTE mute)
{
    QByteArray b;
    b.append(char(version));
    b.append(char(type));
    b.append(Word(frequency));
    b.append(Word(UWORD(level)));
    b.append(char(mute));
    return b;
}

// One command as the processor receives it.
struct sWrite {
    UWORD address;
    std::vector<ULONG> words;
    bool operator==(sWrite const& o) const { return address == o.address && words == o.words; }
};
std::ostream& operator<<(std::ostream& out, sWrite const& w)
{
    out << "@" << w.address << ":";
    for (ULONG word : w.words)
        out << " " << SLONG(word);
    return out;
}

// What the writers make of a designed word: a single word loses its low four bits; a
// section's first word also gets bit 0 set.
sWrite Single(UWORD address, SLONG word) { return {address, {ULONG(word) & ~0xFu}}; }
sWrite Section(UWORD address, sBiquadWords const& s)
{
    return {address,
            {(ULONG(s.b2) & ~0xFu) | 1u, ULONG(s.b1) & ~0xFu, ULONG(s.b0) & ~0xFu, ULONG(s.a2) & ~0xFu,
             ULONG(s.a1) & ~0xFu}};
}
sWrite ZeroSection(UWORD address) { return Section(address, sBiquadWords()); }
ULONG GainWord(GAIN level) { return ULONG(COEFF_LOOKUP.GetCoeffS1d23(level)); }

// The section words back as coefficients (the + 127 taken off).
double Coefficient(SLONG word) { return (double(word) - 127.0) / TWO_30; }

// |H| at f of b0 + b1 z^-1 + b2 z^-2 over 1 - a1 z^-1 - a2 z^-2.
double Magnitude(sBiquadWords const& s, double f)
{
    std::complex<double> const z1 = std::polar(1.0, -2.0 * PI * f / 96000.0);
    std::complex<double> const z2 = z1 * z1;
    std::complex<double> const num = Coefficient(s.b0) + Coefficient(s.b1) * z1 + Coefficient(s.b2) * z2;
    std::complex<double> const den = 1.0 - Coefficient(s.a1) * z1 - Coefficient(s.a2) * z2;
    return std::abs(num / den);
}

class SignalGeneratorTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        mProcessor = std::make_unique<cFPGAMonitorProc>(&mFDSP);
        mPage = std::make_unique<cRecordingNetObject>("Generator Page", 4);
        Build();
    }
    void TearDown() override
    {
        mPage.reset();
        mDriver.reset();
        mStore.reset();
        mProcessor.reset();
        cSyscallFixture::TearDown();
    }
    // (Re)builds store and driver over the same file, as a restart does, and links the page
    // to every parameter.
    void Build(UBYTE generator = GENERATOR)
    {
        mDriver.reset();
        mStore.reset();
        Pump();
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("nv.bin"), 0x10000, false, true);
        Mark();
        mDriver = std::make_unique<cSignalGeneratorDriver>(mProcessor.get(), *mStore, generator);
        for (UWORD p = 0; p < 4; ++p)
            gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(Manager().GetName(), UWORD(PARAMETER_BASE + p),
                                                                          "Generator Page", UWORD(PARAMETER_BASE + p)),
                                                 false);
        ASSERT_TRUE(PumpUntilLinked());
        mPage->ClearReceived();
    }
    cManager& Manager() { return *mDriver->GetManager(); }
    void Send(UWORD method, QByteArray const& data = QByteArray())
    {
        mPage->ClearReceived();
        mPage->Send(LOCAL_CONNECTION_ID, Manager().GetHandle(), method, data);
        Pump();
    }
    void Mark() { mMark = mFDSP.mCommands.size(); }
    // The monitor processor's commands since the mark; the mark moves on.
    std::vector<sWrite> Written()
    {
        std::vector<sWrite> out;
        for (size_t n = mMark; n < mFDSP.mCommands.size(); ++n)
            if (mFDSP.mCommands[n].mProcessor == FDSP_MONITOR_PROCESSOR)
                out.push_back({mFDSP.mCommands[n].mAddress, mFDSP.mCommands[n].mWords});
        Mark();
        return out;
    }
    // Ticks n times; returns what each tick wrote, by tick number from 1, ticks that wrote
    // nothing left out.
    std::map<int, std::vector<sWrite>> TickTimes(int n)
    {
        std::map<int, std::vector<sWrite>> out;
        Mark();
        for (int t = 1; t <= n; ++t) {
            Tick();
            std::vector<sWrite> w = Written();
            if (!w.empty())
                out[t] = w;
        }
        return out;
    }
    // Lets the signal change that a build or a type change began run to its end.
    void Settle()
    {
        for (int t = 0; t < 19; ++t)
            Tick();
        ASSERT_FALSE(Manager().IsUpdating());
        Mark();
    }
    // The page's sync answer of a parameter.
    QByteArray Synced(UWORD parameter) { return SyncAnswer(NAME, "Generator Asker", 4, parameter); }
    QByteArray StatusRecord()
    {
        Send(M_ALL_GET_CURRENT_STORE);
        auto const r = mPage->ReceivedWithMethod(M_REPLY_OK);
        return r.isEmpty() ? QByteArray() : r.last().data;
    }

    QTemporaryDir mDir;
    cRecordingFDSPDriver mFDSP;
    size_t mMark = 0;
    std::unique_ptr<cFPGAMonitorProc> mProcessor;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cSignalGeneratorDriver> mDriver;
    std::unique_ptr<cRecordingNetObject> mPage;
};

} // namespace

// Each control value as it is kept, what a newly linked object is told, and the oscillator
// gain it writes (the default sine): offset by 7690 in 32 bits, so that a level near off
// becomes off rather than turning round to the top of the scale.
TEST_F(SignalGeneratorTest, LevelsKeptAndWrittenAsATable)
{
    Settle();
    struct sCase {
        char const* what;
        UWORD word;
        GAIN kept;
        UWORD answered;
    } const cases[] = {
        {"-30 dB", GainToUWORD(-7680), -15370, GainToUWORD(-7680)},
        {"0 dB", 0x8000, -7690, 0x8000},
        {"off", 0, GAIN_OFF, 0},
        {"near silent: not +108.8 dB", GainToUWORD(-30000), GAIN_OFF, 0},
        {"lowest step", GainToUWORD(-32766), GAIN_OFF, 0},
        {"exactly the offset above off", GainToUWORD(-25077), GAIN_OFF, 0},
        {"one step above it", GainToUWORD(-25076), -32766, GainToUWORD(-25076)},
        {"top of the scale", 0xFFFF, 25077, 0xFFFF},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        Send(PARAMETER_BASE + cManager::LEVEL, Word(c.word));
        EXPECT_EQ(Manager().GetLevel(), c.kept);
        EXPECT_EQ(Synced(cManager::LEVEL), Word(c.answered));
        std::vector<sWrite> const expected = {{OSC_GAIN, {GainWord(c.kept) & ~0xFu}}, {NOISE_GAIN, {0}}};
        EXPECT_EQ(Written(), expected);
        if (c.kept == GAIN_OFF)
            EXPECT_EQ(GainWord(c.kept), 0u);
    }
}

TEST_F(SignalGeneratorTest, DefaultsOfANewGenerator)
{
    EXPECT_EQ(Manager().GetSignalType(), ULONG(cManager::SINE));
    EXPECT_EQ(Manager().GetFrequencyWord(), 31249);
    EXPECT_NEAR(UWORDToFreq(31249), 440.03, 0.005);
    EXPECT_EQ(Manager().GetLevel(), -7680);
    EXPECT_FALSE(Manager().GetMute());
    // The control is told +10/256 dB, the level kept plus 7690.
    EXPECT_EQ(Synced(cManager::LEVEL), Word(GainToUWORD(10)));
    EXPECT_EQ(Synced(cManager::SIGNAL_TYPE), QByteArray(1, '\0'));
    EXPECT_EQ(Synced(cManager::FREQUENCY), Word(31249));
    EXPECT_EQ(Synced(cManager::MUTE), QByteArray(1, '\0'));
    EXPECT_EQ(StatusRecord(), Status(1, 0, 31249, -7680, 0));
    // The cells as the store keeps them.
    cStoredCells const& cells = Manager().Cells();
    ASSERT_EQ(cells.NumberOfCells(), 4u);
    EXPECT_EQ(ReadCellWord(cells.StartSentinelCell()), cManager::SENTINEL_BEGINNING);
    EXPECT_EQ(ReadCellWord(cells.EndSentinelCell()), cManager::SENTINEL_END);
    EXPECT_EQ(SWORD(ReadCellWord(cells.Cell(2))), -7680);
}

// Coefficient words: 1.0 = 2^30, truncated toward zero, + 127, held to the word.
TEST(SignalGeneratorWords, CoefficientWordsAsATable)
{
    struct sCase {
        double c;
        SLONG word;
    } const cases[] = {
        {0.0, 127},
        {1.0, 0x40000000 + 127},
        {1.5 / TWO_30, 128},
        {-1.5 / TWO_30, 126},
        {-0.000225638, -242276 + 127},
        {1.99954701, 2146997253 + 127},
        {-2.0, -2147483647 - 1 + 127},
        {2.0, 2147483647},
        {-3.0, -2147483647 - 1},
        {std::nan(""), 127},
        {INFINITY, 127},
    };
    for (sCase const& c : cases)
        EXPECT_EQ(cManager::CoefficientWord(c.c), c.word) << c.c;

    // Sine at 1 kHz: w = 2 pi / 96, no + 127 on the oscillator words.
    EXPECT_EQ(cManager::OscTapInit(1000.0), 70226075);
    EXPECT_EQ(cManager::OscCoef(1000.0), 2142885720);
}

// What each signal type writes on the tenth tick, word for word.
TEST_F(SignalGeneratorTest, EachSignalTypeWritesItsWords)
{
    Settle();
    UWORD const frequency = 36706;   // 1000 Hz less 0.06 Hz
    double const f = UWORDToFreq(frequency);
    sBiquadWords const white1 = {0, 0, 0x40000000, 0, 0};
    sBiquadWords const white2 = {0, 0, 0x4000000, 0, 0};
    sBiquadWords const pink1 = {-8411067, 5776262, 14187455, 192414247, 879696028};
    sBiquadWords const pink2 = {626057792, -1283364088, 657439567, -57659164, 124635392};
    cManager::sNoiseSections const band = cManager::FillCoeffsBandPassNoise(f);
    struct sCase {
        UBYTE type;
        std::vector<sWrite> setUp;
        ULONG oscillatorGain;
        ULONG noiseGain;
    } const cases[] = {
        {cManager::WHITE_NOISE, {Section(SECTION_1, white1), Section(SECTION_2, white2)}, 0, GainWord(-7680) & ~0xFu},
        {cManager::PINK_NOISE, {Section(SECTION_1, pink1), Section(SECTION_2, pink2)}, 0, GainWord(-7680) & ~0xFu},
        {cManager::BAND_PASS_NOISE, {Section(SECTION_1, band.mFirst), Section(SECTION_2, band.mSecond)}, 0,
         GainWord(-7680) & ~0xFu},
        {cManager::SINE, {Single(OSC_FEEDBACK, cManager::OscCoef(f)), Single(OSC_START, cManager::OscTapInit(f))},
         GainWord(-7680) & ~0xFu, 0},
    };
    Send(PARAMETER_BASE + cManager::FREQUENCY, Word(frequency));
    for (sCase const& c : cases) {
        SCOPED_TRACE(int(c.type));
        Mark();
        Send(PARAMETER_BASE + cManager::SIGNAL_TYPE, QByteArray(1, char(c.type)));
        std::vector<sWrite> const muted = {{OSC_GAIN, {0}}, {NOISE_GAIN, {0}}, ZeroSection(SECTION_1),
                                           ZeroSection(SECTION_2)};
        EXPECT_EQ(Written(), muted);
        std::map<int, std::vector<sWrite>> const ticks = TickTimes(25);
        std::vector<sWrite> const gains = {{OSC_GAIN, {c.oscillatorGain}}, {NOISE_GAIN, {c.noiseGain}}};
        std::map<int, std::vector<sWrite>> const expected = {{10, c.setUp}, {19, gains}};
        EXPECT_EQ(ticks, expected);
    }
    // The band-pass section's zero b1 is the word 127, which the writer clears to 112.
    EXPECT_EQ(band.mFirst.b1, 127);
}

// A new generator is silent from the start, sets its stored signal up on the tenth tick and
// gives its gain back on the nineteenth.
TEST_F(SignalGeneratorTest, StartUpRunsTheSetUpPhases)
{
    // Built again over the stored settings: the constructor's writes.
    std::vector<sWrite> const muted = {{OSC_GAIN, {0}}, {NOISE_GAIN, {0}}, ZeroSection(SECTION_1),
                                       ZeroSection(SECTION_2)};
    Build();
    EXPECT_EQ(Written(), muted);
    EXPECT_TRUE(Manager().IsUpdating());
    double const f = UWORDToFreq(31249);
    std::map<int, std::vector<sWrite>> const expected = {
        {10, {Single(OSC_FEEDBACK, cManager::OscCoef(f)), Single(OSC_START, cManager::OscTapInit(f))}},
        {19, {{OSC_GAIN, {GainWord(-7680) & ~0xFu}}, {NOISE_GAIN, {0}}}},
    };
    EXPECT_EQ(TickTimes(40), expected);
    EXPECT_FALSE(Manager().IsUpdating());
}

TEST_F(SignalGeneratorTest, ChangesDuringASignalChange)
{
    Settle();
    Send(PARAMETER_BASE + cManager::SIGNAL_TYPE, QByteArray(1, char(cManager::BAND_PASS_NOISE)));
    Written();
    TickTimes(3);

    // A new frequency is designed at once (the gains stay 0), and again on the tenth tick.
    UWORD const frequency = FreqToUWORD(2500.0);
    cManager::sNoiseSections const band = cManager::FillCoeffsBandPassNoise(UWORDToFreq(frequency));
    std::vector<sWrite> const sections = {Section(SECTION_1, band.mFirst), Section(SECTION_2, band.mSecond)};
    Send(PARAMETER_BASE + cManager::FREQUENCY, Word(frequency));
    EXPECT_EQ(Written(), sections);

    // Mute on and off again, a new level: kept, but nothing written until the nineteenth.
    Send(PARAMETER_BASE + cManager::MUTE, QByteArray(1, '\1'));
    Send(PARAMETER_BASE + cManager::MUTE, QByteArray(1, '\0'));
    Send(PARAMETER_BASE + cManager::LEVEL, Word(GainToUWORD(-2000)));
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(Manager().GetLevel(), -9690);

    std::map<int, std::vector<sWrite>> const expected = {
        {7, sections},   // the tenth tick of the change
        {16, {{OSC_GAIN, {0}}, {NOISE_GAIN, {GainWord(-9690) & ~0xFu}}}},
    };
    EXPECT_EQ(TickTimes(30), expected);

    // Muted after the change: both gains 0 at once.
    Send(PARAMETER_BASE + cManager::MUTE, QByteArray(1, '\1'));
    std::vector<sWrite> const silent = {{OSC_GAIN, {0}}, {NOISE_GAIN, {0}}};
    EXPECT_EQ(Written(), silent);
}

// A generator is on the router's tick list only while a signal change runs. However the
// change begins (a build over the stored settings, a type, a status record, a type again in
// the middle of a change), the new signal comes on its tenth tick and the gain on its
// nineteenth, and the generator leaves the list with the last.
TEST_F(SignalGeneratorTest, OnTheTickListOnlyWhileASignalChangeRuns)
{
    double const f = UWORDToFreq(cManager::DEFAULT_FREQUENCY);
    std::map<int, std::vector<sWrite>> const expected = {
        {10, {Single(OSC_FEEDBACK, cManager::OscCoef(f)), Single(OSC_START, cManager::OscTapInit(f))}},
        {19, {{OSC_GAIN, {GainWord(cManager::DEFAULT_LEVEL) & ~0xFu}}, {NOISE_GAIN, {0}}}},
    };
    auto sine = [this] { Send(PARAMETER_BASE + cManager::SIGNAL_TYPE, QByteArray(1, char(cManager::SINE))); };
    struct sCase {
        char const* how;
        std::function<void()> start;
    } const cases[] = {
        {"a build", [this] { Build(); }},
        {"a type", sine},
        {"a status record",
         [this] {
             Send(M_ALL_SET_CURRENT_STORE,
                  Status(1, cManager::SINE, cManager::DEFAULT_FREQUENCY, cManager::DEFAULT_LEVEL, 0));
         }},
        {"a type in the middle of a change",
         [&] {
             sine();
             for (int t = 0; t < 5; ++t)
                 Tick();
             EXPECT_TRUE(gRegistryRouter->IsObjectOnScan(&Manager()));
             sine();
         }},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.how);
        Settle();
        for (int t = 0; t < 30; ++t)
            Tick();
        EXPECT_FALSE(gRegistryRouter->IsObjectOnScan(&Manager())) << "idle";
        c.start();
        Mark();   // past the muting writes at the start
        std::map<int, std::vector<sWrite>> writes;
        int lastTickOnList = 0;
        for (int t = 1; t <= 30; ++t) {
            Tick();
            std::vector<sWrite> w = Written();
            if (!w.empty())
                writes[t] = w;
            if (gRegistryRouter->IsObjectOnScan(&Manager()))
                lastTickOnList = t;
        }
        EXPECT_EQ(writes, expected);
        EXPECT_EQ(lastTickOnList, 18);
        EXPECT_FALSE(Manager().IsUpdating());
    }
}

// An unknown type is kept: muted at once, logged on the tenth tick, and on the nineteenth the
// level goes to the noise path (whose sections pass nothing).
TEST_F(SignalGeneratorTest, UnknownSignalType)
{
    Settle();
    mLog.Clear();
    Send(PARAMETER_BASE + cManager::SIGNAL_TYPE, QByteArray(1, '\7'));
    EXPECT_EQ(Manager().GetSignalType(), 7u);
    EXPECT_EQ(Written().size(), 4u);
    for (int t = 1; t <= 9; ++t)
        Tick();
    EXPECT_FALSE(mLog.HasError("Unknown SignalType"));
    Tick();
    EXPECT_EQ(mLog.ErrorCount("Unknown SignalType = 7"), 1);
    std::map<int, std::vector<sWrite>> const expected = {{9, {{OSC_GAIN, {0}}, {NOISE_GAIN, {GainWord(-7680) & ~0xFu}}}}};
    EXPECT_EQ(TickTimes(20), expected);
    EXPECT_EQ(Synced(cManager::SIGNAL_TYPE), QByteArray(1, '\7'));
}

// The band-pass noise against the textbook band-pass (bilinear transform, constant 0 dB
// peak, Q = 1 / 0.22936), its peak gain at the centre and its level compensation.
TEST(SignalGeneratorWords, BandPassAgainstAReference)
{
    for (double f : {20.0, 100.0, 440.0, 1000.0, 4000.0, 12500.0, 20000.0}) {
        SCOPED_TRACE(f);
        cManager::sNoiseSections const s = cManager::FillCoeffsBandPassNoise(f);
        double const w0 = 2.0 * PI * f / 96000.0;
        double const alpha = std::sin(w0) * 0.22936 / 2.0;
        double const b0 = alpha / (1.0 + alpha);
        double const a1 = 2.0 * std::cos(w0) / (1.0 + alpha);
        double const a2 = -(1.0 - alpha) / (1.0 + alpha);
        EXPECT_NEAR(Coefficient(s.mFirst.b0), b0, 2.0 / TWO_30);
        EXPECT_NEAR(Coefficient(s.mFirst.b2), -b0, 2.0 / TWO_30);
        EXPECT_EQ(s.mFirst.b1, 127);
        EXPECT_NEAR(Coefficient(s.mFirst.a1), a1, 2.0 / TWO_30);
        EXPECT_NEAR(Coefficient(s.mFirst.a2), a2, 2.0 / TWO_30);
        EXPECT_NEAR(Magnitude(s.mFirst, f), 1.0, 1e-5);
        EXPECT_LT(Magnitude(s.mFirst, f * 2.0), 0.3);
        sBiquadWords const second = {0, 0, cManager::CoefficientWord(std::pow(10.0, 1.95) / std::sqrt(f) / 16.0), 0, 0};
        EXPECT_EQ(s.mSecond.b0, second.b0);
        EXPECT_EQ(s.mSecond.b2, 0);
    }
}

// Over the whole frequency scale (4 Hz to 76 kHz) every band-pass word fits and the section
// is stable: below 20 Hz the level compensation would outgrow its word, near half the sample
// rate the feedback would, and beyond it the section would run away, so the design is held
// to 20 Hz - 20 kHz.
TEST(SignalGeneratorWords, BandPassHeldToItsRangeOverTheWholeScale)
{
    SLONG const top = 2147483647;
    SLONG const bottom = -2147483647 - 1;
    for (int word = 0; word <= 0xFFFF; ++word) {
        double const f = UWORDToFreq(UWORD(word));
        cManager::sNoiseSections const s = cManager::FillCoeffsBandPassNoise(f);
        for (SLONG w : {s.mFirst.b0, s.mFirst.b1, s.mFirst.b2, s.mFirst.a1, s.mFirst.a2, s.mSecond.b0})
            ASSERT_TRUE(w != top && w != bottom) << "word " << word;
        double const a1 = Coefficient(s.mFirst.a1);
        double const a2 = Coefficient(s.mFirst.a2);
        ASSERT_TRUE(std::abs(a2) < 1.0 && std::abs(a1) < 1.0 - a2) << "word " << word;
        // The oscillator words are the plain truncations.
        double const w0 = 2.0 * PI * f / 96000.0;
        ASSERT_EQ(cManager::OscCoef(f), SLONG(std::trunc(2.0 * std::cos(w0) * TWO_30))) << "word " << word;
    }
    auto const same = [](cManager::sNoiseSections const& a, cManager::sNoiseSections const& b) {
        return a.mFirst.b0 == b.mFirst.b0 && a.mFirst.a1 == b.mFirst.a1 && a.mFirst.a2 == b.mFirst.a2 &&
               a.mSecond.b0 == b.mSecond.b0;
    };
    EXPECT_TRUE(same(cManager::FillCoeffsBandPassNoise(UWORDToFreq(0)), cManager::FillCoeffsBandPassNoise(20.0)));
    EXPECT_TRUE(same(cManager::FillCoeffsBandPassNoise(UWORDToFreq(0xFFFF)), cManager::FillCoeffsBandPassNoise(20000.0)));
    EXPECT_TRUE(same(cManager::FillCoeffsBandPassNoise(std::nan("")), cManager::FillCoeffsBandPassNoise(20.0)));
}

TEST_F(SignalGeneratorTest, StatusRecords)
{
    Settle();
    // Applied: every parameter announced, and a signal change begins.
    Send(M_ALL_SET_CURRENT_STORE, Status(1, cManager::PINK_NOISE, 20000, -3000, 1));
    EXPECT_EQ(Manager().GetSignalType(), ULONG(cManager::PINK_NOISE));
    EXPECT_EQ(Manager().GetFrequencyWord(), 20000);
    EXPECT_EQ(Manager().GetLevel(), -3000);
    EXPECT_TRUE(Manager().GetMute());
    EXPECT_TRUE(Manager().IsUpdating());
    EXPECT_EQ(mPage->ReceivedWithMethod(PARAMETER_BASE + cManager::SIGNAL_TYPE).value(0).data, QByteArray(1, '\2'));
    EXPECT_EQ(mPage->ReceivedWithMethod(PARAMETER_BASE + cManager::FREQUENCY).value(0).data, Word(20000));
    EXPECT_EQ(mPage->ReceivedWithMethod(PARAMETER_BASE + cManager::LEVEL).value(0).data, Word(GainToUWORD(4690)));
    EXPECT_EQ(mPage->ReceivedWithMethod(PARAMETER_BASE + cManager::MUTE).value(0).data, QByteArray(1, '\1'));
    std::vector<sWrite> const muted = {{OSC_GAIN, {0}}, {NOISE_GAIN, {0}}, ZeroSection(SECTION_1),
                                       ZeroSection(SECTION_2)};
    EXPECT_EQ(Written(), muted);
    EXPECT_EQ(StatusRecord(), Status(1, cManager::PINK_NOISE, 20000, -3000, 1));

    // A scene recall applies it the same way; a level kept as off is announced as off, one
    // near the top saturates instead of turning round.
    Send(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Status(1, cManager::SINE, 100, GAIN_OFF, 0));
    EXPECT_EQ(mPage->ReceivedWithMethod(PARAMETER_BASE + cManager::LEVEL).value(0).data, Word(0));
    Send(M_ALL_SET_CURRENT_STORE, Status(1, cManager::SINE, 100, 30000, 0));
    EXPECT_EQ(mPage->ReceivedWithMethod(PARAMETER_BASE + cManager::LEVEL).value(0).data, Word(0xFFFF));
    Send(M_ALL_SET_CURRENT_STORE, Status(1, cManager::SINE, 100, SWORD(-32768), 0));
    EXPECT_EQ(Manager().GetLevel(), GAIN_OFF);
    Written();

    // Refused, with nothing changed, written or announced: another version, a short record.
    QByteArray const before = StatusRecord();
    mLog.Clear();
    Send(M_ALL_SET_CURRENT_STORE, Status(2, cManager::WHITE_NOISE, 1, 0, 0));
    EXPECT_TRUE(mLog.HasError("Mismatched version numbers"));
    EXPECT_TRUE(mPage->ReceivedWithMethod(PARAMETER_BASE + cManager::SIGNAL_TYPE).isEmpty());
    Send(M_ALL_SET_CURRENT_STORE, Status(1, cManager::WHITE_NOISE, 1, 0, 0).left(6));
    EXPECT_TRUE(mPage->ReceivedWithMethod(PARAMETER_BASE + cManager::SIGNAL_TYPE).isEmpty());
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(StatusRecord(), before);
}

// Parameter messages too short for their value change nothing, write nothing, and are
// passed on as they came; whole ones are passed on to the other subscribers.
TEST_F(SignalGeneratorTest, ShortParameterMessagesAreRefused)
{
    Settle();
    QByteArray const before = StatusRecord();
    mLog.Clear();
    struct sCase {
        UWORD parameter;
        QByteArray data;
    } const cases[] = {
        {cManager::SIGNAL_TYPE, QByteArray()},
        {cManager::FREQUENCY, QByteArray(1, '\x70')},
        {cManager::LEVEL, QByteArray(1, '\x80')},
        {cManager::MUTE, QByteArray()},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.parameter);
        Send(UWORD(PARAMETER_BASE + c.parameter), c.data);
        EXPECT_TRUE(Written().empty());
        EXPECT_FALSE(Manager().IsUpdating());
    }
    EXPECT_EQ(mLog.ErrorCount("ignored"), 4);
    EXPECT_EQ(StatusRecord(), before);
}

// A generator number beyond the processor's eight: named after it, it works and keeps its
// cells, but writes nothing anywhere.
TEST_F(SignalGeneratorTest, AGeneratorTheProcessorLacksWritesNothing)
{
    mLog.Clear();
    {
        cSignalGeneratorDriver extra(mProcessor.get(), *mStore, 8);
        EXPECT_TRUE(mLog.HasError("Signal generator 8"));
        EXPECT_FALSE(extra.HasAddresses());
        ASSERT_NE(extra.GetManager(), nullptr);
        EXPECT_STREQ(extra.GetManager()->GetName(), "Signal Generator 09");
        Mark();
        for (int t = 0; t < 20; ++t)
            Tick();
        EXPECT_EQ(Written().size(), 4u) << "only generator 3's own set-up";
    }
    Pump();
}

// The settings are kept in the store; each start begins with a signal change. Start
// sentinel damaged: the defaults.
TEST_F(SignalGeneratorTest, SettingsSurviveARestart)
{
    Send(PARAMETER_BASE + cManager::SIGNAL_TYPE, QByteArray(1, char(cManager::BAND_PASS_NOISE)));
    Send(PARAMETER_BASE + cManager::FREQUENCY, Word(FreqToUWORD(315.0)));
    Send(PARAMETER_BASE + cManager::LEVEL, Word(GainToUWORD(-1000)));
    Settle();
    QByteArray const status = StatusRecord();
    qint64 const start = Manager().Cells().FirstOffset();

    Build();
    EXPECT_EQ(StatusRecord(), status);
    EXPECT_TRUE(Manager().IsUpdating());
    cManager::sNoiseSections const band = cManager::FillCoeffsBandPassNoise(UWORDToFreq(FreqToUWORD(315.0)));
    std::map<int, std::vector<sWrite>> const expected = {
        {10, {Section(SECTION_1, band.mFirst), Section(SECTION_2, band.mSecond)}},
        {19, {{OSC_GAIN, {0}}, {NOISE_GAIN, {GainWord(-8690) & ~0xFu}}}},
    };
    EXPECT_EQ(TickTimes(20), expected);

    mDriver.reset();
    mStore.reset();
    {
        cNonVolatileStorageManager store(mDir.filePath("nv.bin"), 0x10000, false, true);
        WriteCellWord(store.StartAddress() + start, 0x1234);
    }
    Build();
    EXPECT_EQ(StatusRecord(), Status(1, 0, 31249, -7680, 0));
}

// The eight generators an audio core builds, each at its own six addresses of the monitor
// processor: silent at the build, the stored sine set up on the tenth tick, the gain back on
// the nineteenth.
class SignalGeneratorsInAnAudioCore : public cAudioCoreFixture
{
};

TEST_F(SignalGeneratorsInAnAudioCore, EachSetsUpOnTheTick)
{
    sTestLayout layout;
    layout.mChannels = 32;
    layout.mZones = 32;
    Build(layout);
    auto* driver = dynamic_cast<cQueueingFDSPDriver*>(mCore->GetFDSPDriver());
    ASSERT_NE(driver, nullptr);
    // Each generator's writes, by the tick they came on (0 for the build).
    auto const drain = [&](int tick, std::map<int, std::map<int, std::vector<sWrite>>>& out) {
        for (sQueuedCommand const& c : driver->Drain(FDSP_MONITOR_PROCESSOR)) {
            int const n = c.mAddress / 256;
            int const offset = c.mAddress % 256;
            if (n < 8 && (offset <= 11 || offset == 94 || offset == 95))
                out[n][tick].push_back({UWORD(offset), c.mWords});
        }
    };
    std::map<int, std::map<int, std::vector<sWrite>>> writes;
    drain(0, writes);
    for (int t = 1; t <= 25; ++t) {
        Tick();
        drain(t, writes);
    }
    double const f = UWORDToFreq(cManager::DEFAULT_FREQUENCY);
    std::map<int, std::vector<sWrite>> const expected = {
        {0, {{0, {0}}, {1, {0}}, ZeroSection(2), ZeroSection(7)}},
        {10, {Single(94, cManager::OscCoef(f)), Single(95, cManager::OscTapInit(f))}},
        {19, {{0, {GainWord(-7680) & ~0xFu}}, {1, {0}}}},
    };
    ASSERT_EQ(writes.size(), 8u);
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(writes[n], expected) << "generator " << n + 1;
}

// In a whole offline unit: the eight generators, their settings kept when the unit is built
// again over its store, and each start silent until its set-up has run.
class SignalGeneratorsInAnOfflineUnit : public cOfflineUnitFixture
{
protected:
    SignalGeneratorsInAnOfflineUnit() : cOfflineUnitFixture(nZRXUnitType::ZRX_16_DUNMOLE) {}
    void Build() { ASSERT_TRUE(RebuildUnit()); }
    static cManager* Find(int n)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "Signal Generator %02d", n);
        return FindRegistered<cManager>(name);
    }
    void Send(cNetObject const& to, UWORD parameter, QByteArray const& data)
    {
        {
            cSyscallMessagesPollLocker lock;
            cRecordingNetObject page("Generator Page", 0);
            page.Send(LOCAL_CONNECTION_ID, to.GetHandle(), UWORD(PARAMETER_BASE + parameter), data);
        }
        Pump();
    }
};

TEST_F(SignalGeneratorsInAnOfflineUnit, SettingsSurviveARebuild)
{
    Build();
    for (int n = 1; n <= 8; ++n)
        ASSERT_NE(Find(n), nullptr) << n;
    EXPECT_EQ(Find(9), nullptr);
    Send(*Find(5), cManager::SIGNAL_TYPE, QByteArray(1, char(cManager::WHITE_NOISE)));
    Send(*Find(5), cManager::FREQUENCY, Word(12345));
    Send(*Find(5), cManager::LEVEL, Word(GainToUWORD(-512)));
    Send(*Find(5), cManager::MUTE, QByteArray(1, '\1'));
    EXPECT_EQ(Find(5)->GetLevel(), -512 - 7690);

    Build();
    cManager* const fifth = Find(5);
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(fifth->GetSignalType(), ULONG(cManager::WHITE_NOISE));
    EXPECT_EQ(fifth->GetFrequencyWord(), 12345);
    EXPECT_EQ(fifth->GetLevel(), -512 - 7690);
    EXPECT_TRUE(fifth->GetMute());
    EXPECT_TRUE(fifth->IsUpdating());
    // The others kept their defaults.
    EXPECT_EQ(Find(4)->GetLevel(), -7680);
    EXPECT_EQ(Find(4)->GetSignalType(), ULONG(cManager::SINE));
    for (int t = 0; t < 19; ++t)
        Tick();
    EXPECT_FALSE(fifth->IsUpdating());
}

}  // namespace test_signal_generator
