// The side-chain (key) filter as the gate's key filter of an input channel: its defaults and
// stored cells, each band type's words against designs worked out here (cookbook
// Butterworth sections, bell and shelf gains where they must be, the band-pass section's
// centre and edges), the clamps that keep every word usable, the band-pass transition on
// the 20 ms tick, records and packages taken as they come, refusals of short and foreign
// records, the intermediate of a stereo pair, and what a restart keeps.
#include "ProcessingFixture.h"

#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/Processing/SideChainPEQ.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include <gtest/gtest.h>

namespace test_side_chain_peq {

using namespace nProcessingTest;

namespace {

constexpr UBYTE CHANNEL = 2;
constexpr char const* NAME = "SCF Gate, Input Channel 03";
constexpr char const* NAME_2 = "SCF Gate, Input Channel 04";

// Parameter numbers of a two-band filter.
constexpr UWORD P_BYPASS = 0;
constexpr UWORD P_BAND_PASS = 1;
constexpr UWORD P_BAND_PASS_FREQ = 2;
constexpr UWORD P_PACKAGE = 3;
constexpr UWORD P_RECORD = 4;      // + band
constexpr UWORD P_GAIN = 6;        // + band
constexpr UWORD P_FREQUENCY = 8;   // + band
constexpr UWORD P_WIDTH = 10;
constexpr UWORD P_TYPE = 12;
constexpr UWORD P_Q_TYPE = 14;
constexpr UWORD P_BAND_BYPASS = 16;

// Q of the band-pass section, and its edges worked out from it (about a quarter octave).
constexpr double BAND_PASS_Q = 2.9;

class SideChainFilterTest : public cProcessingFixture
{
protected:
    void TearDown() override
    {
        mFilter2.reset();
        mFilter.reset();
        cProcessingFixture::TearDown();
    }
    std::unique_ptr<cSideChainPEQDriver> Make(char const* name, UBYTE channel)
    {
        return std::make_unique<cSideChainPEQDriver>(name, 2, mStore.get(), 1.0, 1.0 / 96000.0, 96000.0, 0x10000000,
                                                     mInput->GetGateSideChainPEQAddress(channel), mInput.get(),
                                                     false);
    }
    void Build()
    {
        mFilter = Make(NAME, CHANNEL);
        // The page hears every parameter of the filter.
        for (UWORD p = 0; p < 18; ++p)
            Link(NAME, p, "Page");
        ASSERT_TRUE(PumpUntilLinked());
        mPage->ClearReceived();
        mDSP->Mark();
    }
    cSideChainPEQNetObject& Object() { return *mFilter->GetNetObject(); }
    cSideChainPEQUnit& Unit() { return Object().Unit(); }
    static UWORD Base(UBYTE channel) { return cFPGAInputProc::GetChannelBaseAddress(channel) + 4; }
    QByteArray Status()
    {
        Send(Object(), M_ALL_GET_CURRENT_STORE);
        return Reply(*mPage);
    }
    // The stored words of a band, b0 b1 b2 a1 a2.
    void Words(UBYTE band, ULONG out[5])
    {
        sSideChainBand const b = Unit().GetBand(band);
        std::copy(std::begin(b.mWords), std::end(b.mWords), out);
    }
    sSection Section(UBYTE band)
    {
        ULONG w[5];
        Words(band, w);
        return FromWords(w);
    }
    // Every biquad written since the mark, checked against the stored words of its band.
    void ExpectWritten(std::vector<UBYTE> const& bands)
    {
        auto const written = mDSP->Biquads();
        ASSERT_EQ(written.size(), bands.size());
        for (size_t i = 0; i < bands.size(); ++i) {
            ULONG w[5];
            Words(bands[i], w);
            EXPECT_EQ(written[i].mAddress, Base(CHANNEL) + 5 * bands[i]);
            // b2, b1, b0, a2, a1; low bits cleared, bit 0 of the first set.
            std::vector<ULONG> const expected = {(w[2] & ~0xFu) | 1u, w[1] & ~0xFu, w[0] & ~0xFu, w[4] & ~0xFu,
                                                 w[3] & ~0xFu};
            EXPECT_EQ(written[i].mWords, expected) << "write " << i;
        }
    }

    std::unique_ptr<cSideChainPEQDriver> mFilter;
    std::unique_ptr<cSideChainPEQDriver> mFilter2;
};

// Where a band is designed: its frequency held to 20 Hz..20 kHz (the word of "20 kHz", 56622,
// is 20.0007 kHz; that of "20 Hz", 10699, 19.9987 Hz).
double Held(UWORD word) { return std::min(20000.0, std::max(20.0, UWORDToFreq(word))); }

constexpr UWORD KHZ_1 = 36707;   // 999.9 Hz

// A section is flat when it passes every frequency unchanged.
void ExpectFlat(sSection const& s)
{
    for (double f : {20.0, 200.0, 2000.0, 20000.0, 47000.0})
        EXPECT_NEAR(dB(Magnitude(s, f)), 0.0, 1e-4) << f << " Hz";
}

void ExpectBandPassAt(sSection const& s, double f)
{
    double const r = std::sqrt(1.0 / (BAND_PASS_Q * BAND_PASS_Q) + 4.0);
    double const fU = (1.0 / BAND_PASS_Q + r) * f / 2.0;
    double const fL = (r - 1.0 / BAND_PASS_Q) * f / 2.0;
    // The bilinear transform keeps the edges where they were set; the peak lies at the
    // geometric mean of the prewarped edges.
    double const T = 1.0 / FS;
    double const f0 = std::atan(std::sqrt(std::tan(PI * fU * T) * std::tan(PI * fL * T))) / (PI * T);
    EXPECT_NEAR(dB(Magnitude(s, f0)), 0.0, 1e-3);
    EXPECT_NEAR(dB(Magnitude(s, fU)), -3.0103, 1e-3);
    EXPECT_NEAR(dB(Magnitude(s, fL)), -3.0103, 1e-3);
    EXPECT_LT(dB(Magnitude(s, f / 4.0)), -15.0);
}

} // namespace

TEST_F(SideChainFilterTest, NewFilterStartsFromItsDefaults)
{
    mFilter = Make(NAME, CHANNEL);
    // Both bands went to the DSP at once: pass-through sections, the filter being bypassed.
    ExpectWritten({0, 1});
    ExpectFlat(Section(0));
    ExpectFlat(Section(1));

    QByteArray const status = Status();
    ASSERT_EQ(status.size(), 63);
    sRecordField const fields[] = {
        {"version", 0, 1, 1},
        {"band 0 gain", 21, 2, 0},          {"band 0 frequency", 23, 2, 16791}, {"band 0 width", 25, 2, 3328},
        {"band 0 type", 27, 1, 10},         {"band 0 Q type", 28, 1, 0},        {"band 0 bypass", 29, 1, 0},
        {"band 1 gain", 50, 2, 0},          {"band 1 frequency", 52, 2, 56622}, {"band 1 width", 54, 2, 3328},
        {"band 1 type", 56, 1, 4},          {"band 1 Q type", 57, 1, 0},        {"band 1 bypass", 58, 1, 0},
        {"bypass", 59, 1, 1},               {"band-pass", 60, 1, 0},            {"band-pass frequency", 61, 2, 26007},
    };
    ExpectFields(status, fields);
    ULONG w[5];
    Words(0, w);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(LongAt(status, 1 + 4 * i), w[i]) << "band 0 word " << i;

    // The package of a sync: 62 bytes, gains as gain words.
    Link(NAME, P_PACKAGE, "Page", true);
    ASSERT_TRUE(PumpUntilLinked());
    auto const package = mPage->ReceivedWithMethod(PARAMETER_BASE + P_PACKAGE);
    ASSERT_EQ(package.size(), 1);
    EXPECT_EQ(package[0].data.size(), 62);
    EXPECT_EQ(package[0].data.left(4), Bytes({1, 0, 0x65, 0x97}));
    EXPECT_EQ(WordAt(package[0].data, 4), 0x8000) << "0 dB as a gain word";
    EXPECT_EQ(WordAt(package[0].data, 6), 16791);
    EXPECT_EQ(package[0].data[10], char(10));
}

TEST_F(SideChainFilterTest, StoredCellsInTheirOrderAndSizes)
{
    mFilter = Make(NAME, CHANNEL);
    cStoredCells const& cells = Unit().Cells();
    std::vector<size_t> const sizes = {1, 1, 2, 4, 4, 4, 8, 2, 2, 40, 2, 16};
    ASSERT_EQ(cells.NumberOfCells(), sizes.size());
    qint64 last = cells.OffsetOf(cells.StartSentinelCell());
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(cells.CellSize(i), sizes[i]) << "cell " << i;
        qint64 const offset = cells.OffsetOf(cells.Cell(i));
        EXPECT_GT(offset, last) << "cell " << i;
        last = offset;
    }
    EXPECT_GT(cells.OffsetOf(cells.EndSentinelCell()), last);
    EXPECT_EQ(ReadCellWord(cells.StartSentinelCell()), 0x4351);
    EXPECT_EQ(ReadCellWord(cells.EndSentinelCell()), 0xFA72);
}

// With the bypass off, the two default bands are the 12 dB Butterworth high-pass and low-pass
// of the audio cookbook; the low-pass is not designed below 40 Hz, the high-pass is.
TEST_F(SideChainFilterTest, ButterworthBandsAgainstTheCookbook)
{
    Build();
    Send(Object(), PARAMETER_BASE + P_BYPASS, Bytes({0}));
    ExpectWritten({0, 1});
    struct sCase {
        char const* what;
        UBYTE band;
        UWORD frequency;   // 0: the default
        bool high;
        double designed;   // Hz
    } const cases[] = {
        {"default high-pass, 50 Hz", 0, 0, true, Held(16791)},
        {"default low-pass, 20 kHz", 1, 0, false, Held(56622)},
        {"high-pass at 1 kHz", 0, KHZ_1, true, Held(KHZ_1)},
        {"low-pass at 1 kHz", 1, KHZ_1, false, Held(KHZ_1)},
        {"low-pass at 20 Hz is designed at 40 Hz", 1, 10699, false, 40.0},
        {"high-pass at 20 Hz stays at 20 Hz", 0, 10699, true, Held(10699)},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.frequency) {
            mDSP->Mark();
            Send(Object(), PARAMETER_BASE + P_FREQUENCY + c.band, Word(c.frequency));
            ExpectWritten({c.band});
        }
        sSection const ref = CookbookPass(c.high, c.designed, 1.0 / std::sqrt(2.0));
        ULONG w[5];
        Words(c.band, w);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(double(SLONG(w[i])), double(ReferenceWord(ref.c[i])), 1.0) << "word " << i;
    }
}

TEST_F(SideChainFilterTest, BellsAndContoursHaveTheirGainsWhereTheyBelong)
{
    Build();
    Send(Object(), PARAMETER_BASE + P_BYPASS, Bytes({0}));
    double const f = UWORDToFreq(KHZ_1);
    Send(Object(), PARAMETER_BASE + P_FREQUENCY + 0, Word(KHZ_1));
    Send(Object(), PARAMETER_BASE + P_TYPE + 0, Bytes({0}));

    // Bells peak (or dip) by exactly their gain at their frequency, both kinds.
    for (UBYTE qType : {0, 1}) {
        Send(Object(), PARAMETER_BASE + P_Q_TYPE + 0, Bytes({qType}));
        for (GAIN gain : {GAIN(12 * 256), GAIN(-6 * 256), GAIN(3 * 256)}) {
            Send(Object(), PARAMETER_BASE + P_GAIN + 0, Word(GainToUWORD(gain)));
            EXPECT_NEAR(dB(Magnitude(Section(0), f)), gain / 256.0, 0.01) << "Q type " << int(qType);
        }
    }
    // The constant-Q bell's cut mirrors its boost.
    Send(Object(), PARAMETER_BASE + P_GAIN + 0, Word(GainToUWORD(6 * 256)));
    sSection const boost = Section(0);
    Send(Object(), PARAMETER_BASE + P_GAIN + 0, Word(GainToUWORD(-6 * 256)));
    sSection const cut = Section(0);
    for (double at : {100.0, 700.0, 1000.0, 1500.0, 8000.0})
        EXPECT_NEAR(dB(Magnitude(boost, at)) + dB(Magnitude(cut, at)), 0.0, 0.01) << at << " Hz";

    // Low contour: -9 dB at DC, unity at half the sample rate; high contour the other way.
    Send(Object(), PARAMETER_BASE + P_TYPE + 0, Bytes({17}));
    EXPECT_NEAR(dB(Magnitude(Section(0), 0.0)), -9.0, 0.01);
    EXPECT_NEAR(dB(Magnitude(Section(0), FS / 2.0)), 0.0, 0.01);
    Send(Object(), PARAMETER_BASE + P_TYPE + 0, Bytes({18}));
    EXPECT_NEAR(dB(Magnitude(Section(0), 0.0)), 0.0, 0.01);
    EXPECT_NEAR(dB(Magnitude(Section(0), FS / 2.0)), -9.0, 0.01);

    // A bypassed band passes the signal, a bell's included.
    Send(Object(), PARAMETER_BASE + P_TYPE + 0, Bytes({0}));
    mLog.Clear();
    Send(Object(), PARAMETER_BASE + P_BAND_BYPASS + 0, Bytes({1}));
    ExpectFlat(Section(0));
    EXPECT_FALSE(mLog.HasError("Unknown filter type"));
}

TEST_F(SideChainFilterTest, WidthWordsPickTableRows)
{
    Build();
    Send(Object(), PARAMETER_BASE + P_BYPASS, Bytes({0}));
    Send(Object(), PARAMETER_BASE + P_TYPE + 0, Bytes({0}));
    Send(Object(), PARAMETER_BASE + P_FREQUENCY + 0, Word(KHZ_1));
    Send(Object(), PARAMETER_BASE + P_GAIN + 0, Word(GainToUWORD(9 * 256)));
    auto wordsOf = [&](UWORD width) {
        Send(Object(), PARAMETER_BASE + P_WIDTH + 0, Word(width));
        sSideChainBand const b = Unit().GetBand(0);
        return std::vector<ULONG>(std::begin(b.mWords), std::end(b.mWords));
    };
    auto const row24 = wordsOf(0x1800);
    EXPECT_EQ(wordsOf(0x18FF), row24) << "the low byte does not matter";
    EXPECT_EQ(wordsOf(0x1900), row24) << "rows above 24 use row 24";
    EXPECT_EQ(wordsOf(0xFFFF), row24);
    EXPECT_NE(wordsOf(0x1700), row24);
    auto const row13 = wordsOf(0x0D00);
    EXPECT_EQ(wordsOf(0x0D7F), row13);
    EXPECT_DOUBLE_EQ(cSideChainPEQUnit::WidthToQ(0x1800), 12.022);
    EXPECT_DOUBLE_EQ(cSideChainPEQUnit::WidthToQ(0x0D00), 2.388);
}

// Settings at the ends of their words never give a word that stands for no usable section:
// frequencies are held to 20 Hz..20 kHz before designing, and a design that still cannot be
// used (a boost of +127 dB) is replaced by the pass-through.
TEST_F(SideChainFilterTest, ExtremeSettingsGiveUsableWords)
{
    Build();
    Send(Object(), PARAMETER_BASE + P_BYPASS, Bytes({0}));
    struct sCase {
        char const* what;
        UBYTE type;
        UBYTE qType;
        UWORD frequency;
        GAIN gain;
        double designedAt;   // 0: flat
    } const cases[] = {
        {"high-pass at 76 kHz is designed at 20 kHz", 10, 0, 0xFFFF, 0, 20000.0},
        {"high-pass at 4 Hz is designed at 20 Hz", 10, 0, 0, 0, 20.0},
        {"low-pass at 4 Hz is designed at 40 Hz", 4, 0, 0, 0, 40.0},
        {"constant-Q boost of +127 dB is flat", 0, 1, KHZ_1, 32512, 0.0},
        {"bell at 76 kHz is finite", 0, 0, 0xFFFF, 12 * 256, -1.0},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        UBYTE const band = c.type == 4 ? 1 : 0;
        Send(Object(), PARAMETER_BASE + P_TYPE + band, Bytes({c.type}));
        Send(Object(), PARAMETER_BASE + P_Q_TYPE + band, Bytes({c.qType}));
        Send(Object(), PARAMETER_BASE + P_GAIN + band, Word(GainToUWORD(c.gain)));
        Send(Object(), PARAMETER_BASE + P_FREQUENCY + band, Word(c.frequency));
        sSection const s = Section(band);
        for (double v : s.c)
            EXPECT_TRUE(std::isfinite(v) && std::fabs(v) < 8.0);
        if (c.designedAt == 0.0) {
            ExpectFlat(s);
        } else if (c.designedAt > 0.0) {
            sSection const ref = CookbookPass(c.type == 10, c.designedAt, 1.0 / std::sqrt(2.0));
            for (int i = 0; i < 5; ++i)
                EXPECT_NEAR(s.c[i], ref.c[i], 1e-8) << "coefficient " << i;
        } else {
            EXPECT_NEAR(dB(Magnitude(s, 20000.0)), 12.0, 0.01);
        }
    }
}

TEST_F(SideChainFilterTest, BandPassOverAnActiveFilterStartsAtTwelveKilohertz)
{
    Build();
    Send(Object(), PARAMETER_BASE + P_BYPASS, Bytes({0}));
    mDSP->Mark();
    Send(Object(), PARAMETER_BASE + P_BAND_PASS, Bytes({1}));
    EXPECT_TRUE(Unit().InTransition());
    ExpectWritten({0, 1});
    double const transition = UWORDToFreq(53226);
    ExpectBandPassAt(Section(0), transition);
    ExpectBandPassAt(Section(1), transition);
    // The change is reported as a package, not as an echo.
    auto const told = Told(*mPage);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, P_PACKAGE);
    EXPECT_EQ(told[0].second.left(2), Bytes({0, 1}));

    mDSP->Mark();
    Tick();
    Tick();
    EXPECT_TRUE(mDSP->Biquads().empty()) << "held for two ticks";
    EXPECT_TRUE(Unit().InTransition());
    Tick();
    EXPECT_FALSE(Unit().InTransition());
    ExpectWritten({0, 1});
    ExpectBandPassAt(Section(0), UWORDToFreq(26007));
    ExpectBandPassAt(Section(1), UWORDToFreq(26007));

    // A new band-pass frequency moves both bands at once.
    mDSP->Mark();
    Send(Object(), PARAMETER_BASE + P_BAND_PASS_FREQ, Word(41314));
    ExpectWritten({0, 1});
    ExpectBandPassAt(Section(0), UWORDToFreq(41314));
    ASSERT_EQ(Told(*mPage).size(), 1u);
    EXPECT_EQ(Told(*mPage)[0].first, P_PACKAGE);
}

// The filter is ticked only while a transition runs: one started long after the last has
// ended still holds its 12 kHz words for two ticks and then designs the bands.
TEST_F(SideChainFilterTest, EveryTransitionStartedAfterAnEndedOneRunsToItsEnd)
{
    Build();
    Send(Object(), PARAMETER_BASE + P_BYPASS, Bytes({0}));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Send(Object(), PARAMETER_BASE + P_BAND_PASS, Bytes({0}));
        for (int quiet = 0; quiet < 20; ++quiet)
            Tick();
        EXPECT_FALSE(Unit().InTransition());
        Send(Object(), PARAMETER_BASE + P_BAND_PASS, Bytes({1}));
        EXPECT_TRUE(Unit().InTransition());
        ExpectBandPassAt(Section(0), UWORDToFreq(53226));
        mDSP->Mark();
        Tick();
        Tick();
        EXPECT_TRUE(mDSP->Biquads().empty()) << "held for two ticks";
        Tick();
        EXPECT_FALSE(Unit().InTransition());
        ExpectWritten({0, 1});
        ExpectBandPassAt(Section(0), UWORDToFreq(26007));
        ExpectBandPassAt(Section(1), UWORDToFreq(26007));
    }
}

TEST_F(SideChainFilterTest, BandPassOverABypassedFilterIsAPassThroughAtOnce)
{
    Build();
    Send(Object(), PARAMETER_BASE + P_BAND_PASS, Bytes({1}));
    EXPECT_FALSE(Unit().InTransition());
    ExpectWritten({0, 1});
    ExpectFlat(Section(0));
    ExpectFlat(Section(1));
    mDSP->Mark();
    for (int i = 0; i < 4; ++i)
        Tick();
    EXPECT_TRUE(mDSP->Biquads().empty());
}

TEST_F(SideChainFilterTest, BandPassFrequencyWhileOffIsOnlyStored)
{
    Build();
    Send(Object(), PARAMETER_BASE + P_BAND_PASS_FREQ, Word(41314));
    EXPECT_TRUE(mDSP->Biquads().empty());
    EXPECT_TRUE(Told(*mPage).empty());
    EXPECT_EQ(Unit().GetBandPassFreq(), 41314);
    // Reported with the next package.
    Send(Object(), PARAMETER_BASE + P_BYPASS, Bytes({0}));
    ASSERT_EQ(Told(*mPage).size(), 1u);
    EXPECT_EQ(WordAt(Told(*mPage)[0].second, 2), 41314);
}

// Single values are answered with the band's full record (words included), not echoed; an
// unchanged value sends nothing.
TEST_F(SideChainFilterTest, SingleValuesAreAnsweredWithTheBandRecord)
{
    Build();
    Send(Object(), PARAMETER_BASE + P_BYPASS, Bytes({0}));
    mDSP->Mark();
    Send(Object(), PARAMETER_BASE + P_FREQUENCY + 1, Word(41314));
    ExpectWritten({1});
    auto const told = Told(*mPage);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, P_RECORD + 1);
    ASSERT_EQ(told[0].second.size(), 29);
    EXPECT_EQ(WordAt(told[0].second, 2), 41314);
    EXPECT_EQ(UBYTE(told[0].second[6]), 4);
    ULONG w[5];
    Words(1, w);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(LongAt(told[0].second, 9 + 4 * i), w[i]);

    mDSP->Mark();
    Send(Object(), PARAMETER_BASE + P_FREQUENCY + 1, Word(41314));
    EXPECT_TRUE(Told(*mPage).empty());
    EXPECT_TRUE(mDSP->Biquads().empty());
}

// What a package or a band record carries is taken as it comes, words included: the second
// channel of a stereo pair does not design its own.
TEST_F(SideChainFilterTest, RecordsAndPackagesAreTakenAsTheyCome)
{
    Build();
    QByteArray record = Word(GainToUWORD(512)) + Word(30000) + Word(0x0500) + Bytes({0, 1, 0});
    for (ULONG w : {0x11111118u, 0x22222228u, 0x33333338u, 0x04444448u, 0x05555558u})
        record += Long(w);
    Send(*mOther, Object(), PARAMETER_BASE + P_RECORD + 1, record);
    sSideChainBand const b = Unit().GetBand(1);
    EXPECT_EQ(b.mGain, 512);
    EXPECT_EQ(b.mFrequency, 30000);
    EXPECT_EQ(b.mWidth, 0x0500);
    EXPECT_EQ(b.mType, 0);
    EXPECT_EQ(b.mQType, 1);
    EXPECT_EQ(b.mWords[0], 0x11111118u);
    EXPECT_EQ(b.mWords[4], 0x05555558u);
    auto const written = mDSP->Biquads();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].mWords, (std::vector<ULONG>{0x33333331, 0x22222220, 0x11111110, 0x05555550, 0x04444440}));
    // Echoed to the other linked objects as it came.
    ASSERT_EQ(Told(*mPage).size(), 1u);
    EXPECT_EQ(Told(*mPage)[0].second, record);

    // A package: the header, then both records, each band's words to the DSP.
    mDSP->Mark();
    QByteArray record0 = record;
    record0[2] = char(0x40);
    QByteArray const package = Bytes({0, 0, 0x65, 0x97}) + record0 + record;
    Send(Object(), PARAMETER_BASE + P_PACKAGE, package);
    EXPECT_FALSE(Unit().IsBypassed());
    EXPECT_EQ(Unit().GetBandFrequency(0), 0x4030);
    EXPECT_EQ(mDSP->Biquads().size(), 2u);
    EXPECT_EQ(Unit().GetBand(0).mWords[2], 0x33333338u) << "not designed again";
}

TEST_F(SideChainFilterTest, ShortAndForeignRecordsChangeNothing)
{
    Build();
    QByteArray const before = Status();
    struct sCase {
        char const* what;
        UWORD method;
        QByteArray data;
        char const* error;
    } const cases[] = {
        {"band record of 28 bytes", PARAMETER_BASE + P_RECORD, QByteArray(28, '\x01'), "band record of 28 bytes"},
        {"package of 61 bytes", PARAMETER_BASE + P_PACKAGE, QByteArray(61, '\0'), "settings package of 61 bytes"},
        {"status of 62 bytes", M_ALL_SET_CURRENT_STORE, Bytes({1}) + QByteArray(61, '\x02'), "status record of 62"},
        {"status of version 2", M_ALL_SET_CURRENT_STORE, Bytes({2}) + QByteArray(62, '\0'),
         "SideChainPEQ - Mismatch version numbers: 2"},
        {"empty status", M_ALL_SET_CURRENT_STORE, QByteArray(), "empty status record"},
        {"gain without its word", PARAMETER_BASE + P_GAIN, Bytes({0x80}), "value of 1 bytes"},
        {"bypass without its byte", PARAMETER_BASE + P_BYPASS, QByteArray(), "without its value"},
        {"band-pass frequency without its word", PARAMETER_BASE + P_BAND_PASS_FREQ, Bytes({1}), "without its word"},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        mDSP->Mark();
        Send(Object(), c.method, c.data);
        EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join("\n").toStdString();
        EXPECT_TRUE(mDSP->Biquads().empty());
        EXPECT_TRUE(Told(*mPage).empty()) << "nothing passed on";
        EXPECT_EQ(Status(), before);
    }
    // Bands the filter does not have.
    mLog.Clear();
    EXPECT_FALSE(Unit().SetBandGain(2, 256));
    EXPECT_FALSE(Unit().SetBandFullData(7, sSideChainBand(), true));
    EXPECT_TRUE(mLog.HasError("Band out of range: 2"));
    EXPECT_TRUE(mLog.HasError("Band out of range: 7"));
    EXPECT_EQ(Status(), before);
}

TEST_F(SideChainFilterTest, StatusAndPackageCarryGainsInTheirOwnForms)
{
    Build();
    Send(Object(), PARAMETER_BASE + P_GAIN + 1, Word(0));   // off
    EXPECT_EQ(Unit().GetBandGain(1), -32767);
    ASSERT_FALSE(Told(*mPage).empty());
    EXPECT_EQ(WordAt(Told(*mPage).back().second, 0), 0) << "the band record carries a gain word";
    QByteArray const status = Status();
    EXPECT_EQ(WordAt(status, 30 + 20), 0x8001) << "the status carries the gain as it stands";

    // The status record back as it came changes nothing and reports nothing.
    Send(Object(), M_ALL_SET_CURRENT_STORE, status);
    EXPECT_TRUE(Told(*mPage).empty());
    // A changed one is stored, words as they come, and reported as a package.
    QByteArray changed = status;
    changed[59] = 0;   // bypass off
    mDSP->Mark();
    Send(Object(), M_ALL_SET_CURRENT_STORE, changed);
    EXPECT_FALSE(Unit().IsBypassed());
    EXPECT_EQ(mDSP->Biquads().size(), 2u);
    ASSERT_EQ(Told(*mPage).size(), 1u);
    EXPECT_EQ(Told(*mPage)[0].first, P_PACKAGE);
}

TEST_F(SideChainFilterTest, RecallFilterProtectsFromSceneRecallsOnly)
{
    Build();
    QByteArray status = Status();
    status[59] = 0;
    mFilter->SetRecallFilter(true);
    Send(Object(), M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, status);
    EXPECT_TRUE(Unit().IsBypassed());
    Send(Object(), M_ALL_SET_CURRENT_STORE, status);
    EXPECT_FALSE(Unit().IsBypassed());
    // Defaults (12) and the chain's reset both report the package.
    Send(Object(), M_ALL_COPY_DEFAULT_TO_CURRENT_STORE);
    EXPECT_TRUE(Unit().IsBypassed());
    ASSERT_EQ(Told(*mPage).size(), 1u);
    EXPECT_EQ(Told(*mPage)[0].first, P_PACKAGE);
    mPage->ClearReceived();
    mFilter->Reset();
    Pump();
    ASSERT_EQ(Told(*mPage).size(), 1u);
    EXPECT_EQ(Told(*mPage)[0].second.size(), 62);
}

// The application edits the pair through the intermediate: the first channel designs, the
// second takes the first's records, and the sender never gets its own message back.
TEST_F(SideChainFilterTest, StereoIntermediateForwardsToBothChannels)
{
    mFilter = Make(NAME, CHANNEL);
    mFilter2 = Make(NAME_2, CHANNEL + 1);
    // Channel 1 has settings of its own before the pair is made.
    Send(Object(), PARAMETER_BASE + P_BYPASS, Bytes({0}));
    Send(Object(), PARAMETER_BASE + P_FREQUENCY + 0, Word(20000));
    cSideChainPEQIntermediate intermediate("SCF Gate, Input Channel 03 - Intermediate", 2, NAME, NAME_2);
    ASSERT_TRUE(PumpUntilLinked());
    cSideChainPEQUnit& second = mFilter2->GetNetObject()->Unit();
    EXPECT_FALSE(second.IsBypassed()) << "the second channel took the first's settings";
    EXPECT_EQ(second.GetBandFrequency(0), 20000);
    EXPECT_EQ(intermediate.GetBandFrequency(0), 20000);

    // The page stands for the application's hub: linked both ways to every parameter.
    for (UWORD p = 0; p < 18; ++p)
        Link("SCF Gate, Input Channel 03 - Intermediate", p, "Page", false, true);
    ASSERT_TRUE(PumpUntilLinked());
    mDSP->Mark();
    Send(intermediate, PARAMETER_BASE + P_FREQUENCY + 1, Word(41314));
    EXPECT_EQ(Unit().GetBandFrequency(1), 41314);
    EXPECT_EQ(second.GetBandFrequency(1), 41314);
    sSideChainBand const a = Unit().GetBand(1);
    sSideChainBand const b = second.GetBand(1);
    EXPECT_TRUE(std::equal(std::begin(a.mWords), std::end(a.mWords), std::begin(b.mWords)));
    // One design, written for both channels.
    auto const written = mDSP->Biquads();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].mWords, written[1].mWords);
    EXPECT_EQ(written[1].mAddress, Base(CHANNEL + 1) + 5);
    for (auto const& t : Told(*mPage))
        EXPECT_NE(t.first, P_FREQUENCY + 1) << "the sender does not get its own value back";

    // An unchanged value goes nowhere.
    mDSP->Mark();
    Send(intermediate, PARAMETER_BASE + P_FREQUENCY + 1, Word(41314));
    EXPECT_TRUE(mDSP->Biquads().empty());

    // A package from the first channel with one changed value reaches the second channel
    // as it is and the page as that one value.
    Unit().SetBandGain(0, 768);
    cRecordingNetObject& page = *mPage;
    page.ClearReceived();
    mFilter->GetNetObject()->InformObjectsOfNewSettings();
    Pump();
    EXPECT_EQ(second.GetBandGain(0), 768);
    auto const told = Told(page);
    std::vector<UWORD> parameters;
    for (auto const& t : told)
        parameters.push_back(t.first);
    EXPECT_EQ(parameters, (std::vector<UWORD>{P_PACKAGE, P_GAIN + 0}));
    EXPECT_EQ(told.back().second, Word(GainToUWORD(768)));
}

TEST_F(SideChainFilterTest, IntermediateAnswersFromItsCache)
{
    mFilter = Make(NAME, CHANNEL);
    cSideChainPEQIntermediate intermediate("SCF Gate, Input Channel 03 - Intermediate", 2, NAME, nullptr);
    ASSERT_TRUE(PumpUntilLinked());
    for (UWORD p : {P_BYPASS, P_BAND_PASS_FREQ, P_FREQUENCY, P_GAIN, P_TYPE})
        Link("SCF Gate, Input Channel 03 - Intermediate", p, "Page", true);
    ASSERT_TRUE(PumpUntilLinked());
    auto value = [&](UWORD p) {
        auto const r = mPage->ReceivedWithMethod(PARAMETER_BASE + p);
        return r.isEmpty() ? QByteArray("none") : r.last().data;
    };
    EXPECT_EQ(value(P_BYPASS), Bytes({1}));
    EXPECT_EQ(value(P_BAND_PASS_FREQ), Word(26007));
    EXPECT_EQ(value(P_FREQUENCY), Word(16791));
    EXPECT_EQ(value(P_GAIN), Word(0x8000));
    EXPECT_EQ(value(P_TYPE), Bytes({10}));
    // A value equal to the cache is not passed on.
    Send(*mOther, intermediate, PARAMETER_BASE + P_BYPASS, Bytes({1}));
    EXPECT_TRUE(mPage->Received().isEmpty());
}

TEST_F(SideChainFilterTest, RestartKeepsSettingsButNotARunningTransition)
{
    Build();
    Send(Object(), PARAMETER_BASE + P_BYPASS, Bytes({0}));
    Send(Object(), PARAMETER_BASE + P_FREQUENCY + 0, Word(20000));
    Send(Object(), PARAMETER_BASE + P_BAND_PASS_FREQ, Word(41314));
    Send(Object(), PARAMETER_BASE + P_BAND_PASS, Bytes({1}));
    ASSERT_TRUE(Unit().InTransition());
    mFilter->SetRecallFilter(true);
    QByteArray const status = Status();
    mFilter.reset();
    OpenStore();
    mDSP->Mark();
    mFilter = Make(NAME, CHANNEL);
    EXPECT_FALSE(Unit().InTransition());
    EXPECT_FALSE(Object().GetRecallFilter()) << "the recall filter comes from the chain again";
    EXPECT_EQ(Unit().GetBandFrequency(0), 20000);
    EXPECT_EQ(Unit().GetBandPassFreq(), 41314);
    // The restart writes the sections of the settings: the band-pass at its own frequency,
    // not the 12 kHz one a transition cut short left behind.
    ExpectWritten({0, 1});
    ExpectBandPassAt(Section(0), UWORDToFreq(41314));
    QByteArray const now = Status();
    EXPECT_EQ(now.mid(21, 9), status.mid(21, 9)) << "band 0 settings";
    EXPECT_EQ(now.mid(50, 9), status.mid(50, 9)) << "band 1 settings";
    EXPECT_EQ(now.right(4), status.right(4));

    // Valid cells without band-pass: the stored words are sent as they are.
    Send(Object(), PARAMETER_BASE + P_BAND_PASS, Bytes({0}));
    ULONG before[5];
    Words(0, before);
    mFilter.reset();
    OpenStore();
    mDSP->Mark();
    mFilter = Make(NAME, CHANNEL);
    ExpectWritten({0, 1});
    ULONG after[5];
    Words(0, after);
    EXPECT_TRUE(std::equal(before, before + 5, after));
}

}  // namespace test_side_chain_peq
