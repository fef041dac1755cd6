// The parametric EQ: its defaults (word for word where the words are given, otherwise against
// designs worked out here), the intermediate's band designs as they reach the channel object
// and the DSP, the intermediate's ranges and limits, a stereo pair, the channel object's
// refusals (short records, band numbers beyond the bands, unknown status versions), its
// recall filter and its stored settings across a restart.
#include "EqFixture.h"

#include "UnitFirmware/Core/Processing/ParametricEq.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstring>

namespace test_parametric_eq {

using namespace nEqTest;

namespace {

// Drives a parametric EQ through messages and compares three views of each band: the settings and
// coefficient words the channel object holds, the words written to the recording DSP, and what a
// linked page receives. Page edits go to the intermediate, which designs the band and passes a
// band set on to one or two channel objects; other tests send records straight to the channel
// object, which takes their words as they come. The channel PEQ has to exist before its
// intermediate, which syncs from it and drops edits until then. Expected words come from reference
// designs computed separately from the EQ.
constexpr SLONG WORD_OF_ONE = 268435464;   // the coefficient word of 1.0
constexpr char const* PEQ_NAME = "Parametric EQ, Zone 01";
constexpr char const* PEQ2_NAME = "Parametric EQ, Zone 02";
constexpr char const* INTERMEDIATE_NAME = "Parametric EQ, Zone Channel 01 - Intermediate";

// Makes the 29-byte band set: band number, five 4-byte words, gain, frequency and Q of 2 bytes
// each, then type and bypass. The gain is plain two's complement here, so -1024 (-4 dB) goes out
// as 0xFC00, unlike a page edit, which counts from 0x8000.
QByteArray BandSet(UBYTE band, sWords const& w, SWORD gain, UWORD frequency, UWORD q, UBYTE type, UBYTE bypass)
{
    QByteArray b = Bytes({band});
    for (SLONG v : w.w)
        b += Long(ULONG(v));
    return b + Word(UWORD(gain)) + Word(frequency) + Word(q) + Bytes({type, bypass});
}

class ParametricEq : public cEqFixture
{
protected:
    // Bands follow one another from here at five addresses each, so band 4 starts at Base + 20.
    static UWORD Base(UBYTE channel) { return cFPGAMixProcBrindlet::Base(channel) + 3; }

    // The driver takes force before enabled, while this helper takes it last. Both are bools, so
    // swapping them would still compile.
    std::unique_ptr<cParametricEQDriver> MakePEQ(char const* name = PEQ_NAME, UBYTE channel = 0, bool enabled = true,
                                                 UBYTE bands = PEQ_BANDS, bool xover = false, UBYTE ways = 0,
                                                 UBYTE way = 0, bool force = false)
    {
        return std::make_unique<cParametricEQDriver>(name, bands, *mStore, 1.0, T, FS, 0x10000000, Base(channel),
                                                     mMix.get(), force, enabled, xover, ways, way);
    }
    // Pumps until linked, so that the intermediate has taken over the settings of the first
    // channel before a test edits anything.
    std::unique_ptr<cParametricEqIntermediate> MakeIntermediate(char const* channel1, char const* channel2 = nullptr)
    {
        auto i = std::make_unique<cParametricEqIntermediate>(INTERMEDIATE_NAME, PEQ_BANDS, channel1, channel2, 1.0,
                                                             true, false, FS, T, 0x10000000);
        EXPECT_TRUE(PumpUntilLinked());
        return i;
    }
    // A page edit of one band parameter, sent from the page.
    void Edit(cParametricEqIntermediate& i, cParametricEqIntermediate::eBandParameter kind, UBYTE band,
              QByteArray const& value)
    {
        // The page is named as the sender, which matters to the tests that check that an edit is
        // not echoed to it.
        Send(i, UWORD(PARAMETER_BASE + i.BandParameter(kind, band)), value, mPage.get());
    }
    // Reads the words the object holds, whether or not they were written to the DSP.
    static sWords Stored(cParametricEQ const& peq, UBYTE band)
    {
        cParametricEQ::sBand const b = peq.GetBand(band);
        return {{b.words[0], b.words[1], b.words[2], b.words[3], b.words[4]}};
    }
};

// ---------------------------------------------------------------------------------------
// Defaults

TEST_F(ParametricEq, DefaultsByBandCount)
{
    // Frequency words are logarithmic with 4608 steps to the octave: 30615, 35223 and 39831 stand
    // for 400, 800 and 1600 Hz.
    struct sDefault {
        UBYTE bands;
        UBYTE band;
        UBYTE type;
        UWORD frequency;
        double design;   // Hz of the flat bell
    };
    sDefault const cases[] = {
        {1, 0, 10, 21398, 100},   {2, 0, 10, 16791, 50},   {2, 1, 4, 56622, 20000}, {4, 0, 0, 18327, 63},
        {4, 1, 0, 26007, 200},    {4, 2, 0, 42798, 2500},  {4, 3, 0, 52014, 7000},  {8, 0, 2, 18327, 63},
        {8, 1, 0, 26007, 200},    {8, 2, 0, 30615, 400},   {8, 3, 0, 35223, 800},   {8, 4, 0, 39831, 1600},
        {8, 5, 0, 42798, 2500},   {8, 6, 0, 47406, 5000},  {8, 7, 3, 49643, 7000},
    };
    for (sDefault const& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.bands) << " bands, band " << int(c.band));
        OpenStore();
        // Without the removal the driver would find the cells of the case before and load them
        // instead of setting defaults.
        QFile::remove(mPath);
        OpenStore();
        auto driver = MakePEQ(PEQ_NAME, 0, true, c.bands);
        cParametricEQ const& peq = *driver->GetParametricEQ();
        cParametricEQ::sBand const b = peq.GetBand(c.band);
        EXPECT_EQ(b.type, c.type);
        EXPECT_EQ(b.frequency, c.frequency);
        EXPECT_EQ(b.gain, 0);
        EXPECT_EQ(b.q, 512);
        EXPECT_EQ(b.bypass, 0);
        sWords const w = Stored(peq, c.band);
        // A 0 dB bell is a pass-through: b0 is exactly 1 and the feedback mirrors the feed-forward.
        EXPECT_EQ(w.w[0], WORD_OF_ONE);
        // Words are the coefficient times 0x10000000 plus 8, so 0 is 8 and 1.0 is 268435464.
        // Negating a coefficient therefore turns word w into 16 - w.
        EXPECT_EQ(w.w[3], 16 - w.w[1]);
        EXPECT_EQ(w.w[4], 16 - w.w[2]);
        // The default words are a flat bell whatever the band's type says, and they are designed
        // at Q 2.41 although the stored Q word 512 means 2.0 (512 / 256).
        EXPECT_TRUE(Near(w, WordsOf(RefBell(0.0, c.design, 2.41, false)))) << w;
        EXPECT_EQ(Written(UWORD(Base(0) + 5 * c.band)), AsWritten(w));
        // The driver was built on the store, so it goes before the next round opens the store
        // again.
        driver.reset();
    }
}

TEST_F(ParametricEq, AnotherBandCountHasZeroCoefficients)
{
    auto driver = MakePEQ(PEQ_NAME, 0, true, 3);
    EXPECT_TRUE(mLog.HasError("Unknown number of bands"));
    // A word of 8 is a coefficient of 0, so these bands let no signal through.
    for (UBYTE b = 0; b < 3; ++b)
        EXPECT_EQ(Stored(*driver->GetParametricEQ(), b), (sWords{{8, 8, 8, 8, 8}}));
}

TEST_F(ParametricEq, CrossoverWayDefaults)
{
    // Neighbouring ways share a cut: with three ways, 36707 is the low-pass of way 0 and the
    // high-pass of way 1.
    struct sWay {
        UBYTE ways;
        UBYTE way;
        UWORD low;    // bands 0, 1; 0 for none
        UWORD high;   // bands 6, 7
    };
    sWay const cases[] = {{2, 0, 0, 45922}, {2, 1, 45922, 0},     {3, 0, 0, 36707},     {3, 1, 36707, 50530},
                          {3, 2, 50530, 0}, {4, 0, 0, 36707},     {4, 1, 36707, 45922}, {4, 2, 45922, 50530},
                          {4, 3, 50530, 0}};
    // Knows only the three cut words of the table; a further word would silently be taken for 8
    // kHz and needs a branch of its own.
    auto design = [](UWORD word) { return word == 36707 ? 1000.0 : word == 45922 ? 4000.0 : 8000.0; };
    for (sWay const& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.ways) << " ways, way " << int(c.way));
        QFile::remove(mPath);
        OpenStore();
        auto driver = MakePEQ("Parametric EQ, XOver Zone 01 Way 01 - 02", 0, true, 8, true, c.ways, c.way);
        cParametricEQ const& peq = *driver->GetParametricEQ();
        for (UBYTE band = 0; band < 8; ++band) {
            SCOPED_TRACE(int(band));
            cParametricEQ::sBand const b = peq.GetBand(band);
            // The outer pairs of bands carry the cuts and bands 2 to 5 stay flat. Way 0 of 2 has
            // no lower cut, so its bands 0 and 1 are flat as well.
            UWORD const cut = band <= 1 ? c.low : band >= 6 ? c.high : 0;
            EXPECT_EQ(b.gain, 0);
            EXPECT_EQ(b.q, 512);
            if (cut == 0) {
                EXPECT_EQ(b.type, 0);
                EXPECT_EQ(b.frequency, 39831);
                EXPECT_TRUE(Near(Stored(peq, band), WordsOf(RefBell(0.0, 1600.0, 2.41, false))));
            } else {
                // A cut is set only for bands 0, 1, 6 and 7, so this one comparison is enough to
                // tell high-pass from low-pass. Both bands of a pair get the same section of Q
                // 0.7071; two of these in series fall by 24 dB an octave and are 6 dB down at the
                // cut.
                bool const high = band <= 1;
                EXPECT_EQ(b.type, high ? 14 : 8);
                EXPECT_EQ(b.frequency, cut);
                EXPECT_TRUE(Near(Stored(peq, band), WordsOf(RefPass(high, design(cut), 0.707106781187))))
                    << Stored(peq, band);
            }
        }
        driver.reset();
    }
    QFile::remove(mPath);
    OpenStore();
    // Ways count from 0, so way 2 of 2 is one past the last.
    auto bad = MakePEQ("Parametric EQ, XOver Zone 01 Way 03 - 02", 0, true, 8, true, 2, 2);
    EXPECT_TRUE(mLog.HasError("mXOverBandNumber = 2"));
}

// ---------------------------------------------------------------------------------------
// The intermediate's designs, through the channel object to the DSP

TEST_F(ParametricEq, BandDesignsReachTheChannelObjectAndTheDSP)
{
    struct sDesign {
        char const* what;
        UBYTE band;
        UBYTE type;
        double gainDb;
        UWORD frequency;
        UWORD q;
        sBiquadCoeffs expected;
    };
    // The word stands for slightly less than 1000 Hz, so the references are designed at the
    // frequency of the word and not at the round number.
    double const kHz1 = Hz(36707);
    // The steeper Butterworth types need two neighbouring bands of the same type: the even band
    // takes one section and the odd band the other. For 24 dB these have Q 0.541 and 1.307; for 18
    // dB they are a second-order section of Q 1.0 and a first-order one. For the notch, type 16,
    // the Q word sets the depth in steps of 256.
    sDesign const cases[] = {
        {"bell +12 dB", 1, 0, 12.0, 36707, 362, RefBell(12.0, kHz1, 362 / 256.0, false)},
        {"bell -9 dB", 2, 0, -9.0, 30615, 1024, RefBell(-9.0, Hz(30615), 4.0, false)},
        {"constant-Q bell +6 dB", 3, 1, 6.0, 36707, 512, RefBell(6.0, kHz1, 2.0, true)},
        {"constant-Q bell -6 dB", 4, 1, -6.0, 36707, 512, RefBell(-6.0, kHz1, 2.0, true)},
        {"LF shelf +6 dB", 0, 2, 6.0, 21398, 512, RefShelf(false, 6.0, Hz(21398))},
        {"HF shelf -6 dB", 7, 3, -6.0, 47406, 512, RefShelf(true, -6.0, Hz(47406))},
        {"Butterworth 24 low-pass, even band", 2, 6, 0.0, 36707, 512, RefPass(false, kHz1, 0.541196100146)},
        {"Butterworth 24 low-pass, odd band", 3, 6, 0.0, 36707, 512, RefPass(false, kHz1, 1.306562964876)},
        {"Butterworth 24 high-pass, even band", 4, 12, 0.0, 36707, 512, RefPass(true, kHz1, 0.541196100146)},
        {"Butterworth 24 high-pass, odd band", 5, 12, 0.0, 36707, 512, RefPass(true, kHz1, 1.306562964876)},
        {"Butterworth 18 high-pass, even band", 4, 11, 0.0, 36707, 512, RefPass(true, kHz1, 1.0)},
        {"Butterworth 18 high-pass, odd band", 5, 11, 0.0, 36707, 512, RefRC(true, kHz1)},
        {"Butterworth 12 low-pass", 5, 4, 0.0, 36707, 512, RefPass(false, kHz1, 0.707106781187)},
        {"Butterworth 12 low-pass at 20 Hz: designed at 40 Hz", 6, 4, 0.0, 10699, 512,
         RefPass(false, 40.0, 0.707106781187)},
        {"Butterworth 18 low-pass RC section at 20 Hz: at 40 Hz", 7, 5, 0.0, 10699, 512, RefRC(false, 40.0)},
        // Word 10699 is 19.9987 Hz: held to the 20 Hz bottom of the range.
        {"Butterworth 12 high-pass at 20 Hz: at 20 Hz", 6, 10, 0.0, 10699, 512, RefPass(true, 20.0, 0.707106781187)},
        {"Linkwitz-Riley 12 low-pass", 1, 7, 0.0, 45922, 512, RefRC(false, Hz(45922))},
        {"notch, depth 1", 3, 16, 0.0, 36707, 256, RefNotch(kHz1, 0.998691)},
        {"notch, depth 7 uses the deepest", 3, 16, 0.0, 36707, 7 * 256, RefNotch(kHz1, 0.996729)},
    };
    auto driver = MakePEQ();
    cParametricEQ const& peq = *driver->GetParametricEQ();
    auto intermediate = MakeIntermediate(PEQ_NAME);
    // An intermediate that is not synced drops page edits, and each case below would then fail for
    // that reason alone.
    ASSERT_TRUE(intermediate->IsSynced());
    for (sDesign const& c : cases) {
        SCOPED_TRACE(c.what);
        // Bands are used by several cases and keep their settings, so all four values are sent
        // each time and checked only after the last. Band 3, for example, comes to the low-pass
        // case with +6 dB from the constant-Q bell.
        Edit(*intermediate, cParametricEqIntermediate::BAND_TYPE, c.band, Bytes({c.type}));
        Edit(*intermediate, cParametricEqIntermediate::BAND_FREQUENCY, c.band, Word(c.frequency));
        Edit(*intermediate, cParametricEqIntermediate::BAND_Q, c.band, Word(c.q));
        // A page's gain word counts 256 steps a dB from 0x8000: +12 dB is 0x8C00 and -9 dB is
        // 0x7700. The channel object holds the signed value, 3072 and -2304.
        Edit(*intermediate, cParametricEqIntermediate::BAND_GAIN, c.band,
             Word(UWORD(0x8000 + SWORD(std::lround(c.gainDb * 256)))));
        cParametricEQ::sBand const b = peq.GetBand(c.band);
        EXPECT_EQ(b.type, c.type);
        EXPECT_EQ(b.frequency, c.frequency);
        EXPECT_EQ(b.q, c.q);
        EXPECT_EQ(b.gain, SWORD(std::lround(c.gainDb * 256)));
        sWords const w = Stored(peq, c.band);
        EXPECT_TRUE(Near(w, WordsOf(c.expected))) << w << " against " << WordsOf(c.expected);
        EXPECT_EQ(Written(UWORD(Base(0) + 5 * c.band)), AsWritten(w));
    }
    // The bell peaks at its gain, and the constant-Q boost and cut mirror each other.
    EXPECT_NEAR(MagnitudeDb(WordsOf(cases[0].expected), kHz1), 12.0, 0.01);
    // These checks test the references themselves. They pick rows 0, 2 and 3 of the table by
    // index, so new rows must not be put in front of them.
    for (double f : {100.0, 700.0, 1000.0, 3000.0})
        EXPECT_NEAR(MagnitudeDb(WordsOf(cases[2].expected), f) + MagnitudeDb(WordsOf(cases[3].expected), f), 0.0,
                    1e-4);
}

TEST_F(ParametricEq, DesignsHoldFrequencyAndQToTheirRanges)
{
    auto driver = MakePEQ();
    cParametricEQ const& peq = *driver->GetParametricEQ();
    auto intermediate = MakeIntermediate(PEQ_NAME);
    // Q 0 and a frequency word far above 20 kHz: the bell is designed at Q 0.5 and 20 kHz (the
    // band's top word, 56622, is 20000.67 Hz, itself held to 20 kHz).
    Edit(*intermediate, cParametricEqIntermediate::BAND_GAIN, 2, Word(0x8000 + 6 * 256));
    Edit(*intermediate, cParametricEqIntermediate::BAND_Q, 2, Word(0));
    Edit(*intermediate, cParametricEqIntermediate::BAND_FREQUENCY, 2, Word(0xFFFF));
    EXPECT_TRUE(Near(Stored(peq, 2), WordsOf(RefBell(6.0, 20000.0, 0.5, false)))) << Stored(peq, 2);
    // None of the words may be 8, the zero coefficient, as they would be if the design had been
    // given up.
    for (SLONG w : Stored(peq, 2).w)
        EXPECT_NE(w, 8);
    // Type 17 has no design: the band passes nothing, and that is logged.
    mLog.Clear();
    Edit(*intermediate, cParametricEqIntermediate::BAND_TYPE, 2, Bytes({17}));
    EXPECT_TRUE(mLog.HasError("Unknown filter type!!"));
    EXPECT_EQ(Stored(peq, 2), (sWords{{8, 8, 8, 8, 8}}));
}

TEST_F(ParametricEq, GainIsLimitedAndThePageIsNotToldOfTheLimit)
{
    auto driver = MakePEQ();
    auto intermediate = MakeIntermediate(PEQ_NAME);
    UWORD const gainParameter = UWORD(PARAMETER_BASE + intermediate->BandParameter(cParametricEqIntermediate::BAND_GAIN, 1));
    Link(INTERMEDIATE_NAME, gainParameter, PARAMETER_BASE + 1, false);
    mPage->ClearReceived();
    // 20 dB is 5120 steps; the intermediate holds it to 3840, which is 15 dB, and passes that on
    // to the channel.
    Edit(*intermediate, cParametricEqIntermediate::BAND_GAIN, 1, Word(0x8000 + 20 * 256));
    EXPECT_EQ(intermediate->GetGain(1), 3840);
    EXPECT_EQ(driver->GetParametricEQ()->GetBand(1).gain, 3840);
    // The page sent 5120 and is not corrected, so its value and the stored one differ from here
    // on.
    EXPECT_TRUE(mPage->ReceivedWithMethod(PARAMETER_BASE + 1).isEmpty());
}

TEST_F(ParametricEq, TypeChangeSendsTheTypesQRange)
{
    auto driver = MakePEQ();
    auto intermediate = MakeIntermediate(PEQ_NAME);
    UWORD const range = UWORD(PARAMETER_BASE + intermediate->BandParameter(cParametricEqIntermediate::BAND_Q_RANGE, 3));
    Link(INTERMEDIATE_NAME, range, PARAMETER_BASE + 2, false);
    Edit(*intermediate, cParametricEqIntermediate::BAND_TYPE, 3, Bytes({16}));
    // The record starts with the lowest and the highest Q word. A bell's 128 and 1536 are Q 0.5
    // and 6.0; the notch, whose Q word is a depth, may go down to 0.
    EXPECT_EQ(LastTo(*mPage, PARAMETER_BASE + 2), Word(0) + Word(896) + Bytes({0}));
    Edit(*intermediate, cParametricEqIntermediate::BAND_TYPE, 3, Bytes({0}));
    EXPECT_EQ(LastTo(*mPage, PARAMETER_BASE + 2), Word(128) + Word(1536) + Bytes({0}));
    // Every unit intermediate offers every band the full range.
    UWORD const frequencyRange =
        UWORD(PARAMETER_BASE + intermediate->BandParameter(cParametricEqIntermediate::BAND_FREQUENCY_RANGE, 0));
    // Linked without the false used above, so the current value arrives with the link and no edit
    // is needed to see it.
    Link(INTERMEDIATE_NAME, frequencyRange, PARAMETER_BASE + 3);
    EXPECT_EQ(LastTo(*mPage, PARAMETER_BASE + 3), Word(10699) + Word(56622) + Bytes({0}));
}

TEST_F(ParametricEq, BypassSendsFlatSectionsAndClearingItRestoresTheDesigns)
{
    auto driver = MakePEQ();
    cParametricEQ const& peq = *driver->GetParametricEQ();
    auto intermediate = MakeIntermediate(PEQ_NAME);
    Edit(*intermediate, cParametricEqIntermediate::BAND_GAIN, 1, Word(0x8000 + 9 * 256));
    // Kept to show below that the same words come back bit for bit.
    sWords const designed = Stored(peq, 1);
    Send(*intermediate, PARAMETER_BASE + cParametricEqIntermediate::PAGE_BYPASS, Bytes({1}), mPage.get());
    EXPECT_TRUE(peq.IsBypassed());
    // Flat: the 0 dB bell at the band's frequency and Q (type 0) or Q 2.41 (the others).
    EXPECT_TRUE(Near(Stored(peq, 1), WordsOf(RefBell(0.0, Hz(26007), 2.0, false))));
    // Band 4 was never edited and held its default design of Q 2.41. Finding Q 2.0 here shows that
    // bypass designs each band anew from its stored settings.
    EXPECT_TRUE(Near(Stored(peq, 4), WordsOf(RefBell(0.0, Hz(39831), 2.0, false))));
    EXPECT_EQ(Stored(peq, 1).w[0], WORD_OF_ONE);
    // A band change while bypassed is recomputed flat.
    Edit(*intermediate, cParametricEqIntermediate::BAND_GAIN, 1, Word(0x8000 + 3 * 256));
    // The new gain of 3 dB is stored but must not show in the words while the bypass is on.
    EXPECT_EQ(Stored(peq, 1).w[0], WORD_OF_ONE);
    // Back to 9 dB, since the words are designed from the stored gain when the bypass ends; with 3
    // dB left in place they could not equal the saved ones.
    Edit(*intermediate, cParametricEqIntermediate::BAND_GAIN, 1, Word(0x8000 + 9 * 256));
    Send(*intermediate, PARAMETER_BASE + cParametricEqIntermediate::PAGE_BYPASS, Bytes({0}), mPage.get());
    EXPECT_FALSE(peq.IsBypassed());
    EXPECT_EQ(Stored(peq, 1), designed);
    EXPECT_EQ(Written(UWORD(Base(0) + 5)), AsWritten(designed));
}

TEST_F(ParametricEq, AnUnsyncedIntermediateDropsPageEdits)
{
    // No channel PEQ to sync from.
    cParametricEqIntermediate intermediate(INTERMEDIATE_NAME, PEQ_BANDS, "", nullptr, 1.0, true, false, FS,
                                           T, 0x10000000);
    Link(INTERMEDIATE_NAME, UWORD(PARAMETER_BASE + intermediate.BandParameter(cParametricEqIntermediate::BAND_GAIN, 0)),
         PARAMETER_BASE + 0, false);
    // The empty channel name gives it nothing to sync from. It is built directly because
    // MakeIntermediate expects the linking to succeed.
    EXPECT_FALSE(intermediate.IsSynced());
    mPage->ClearReceived();
    // Sent without naming the page as the sender, so the page's silence cannot be put down to the
    // rule that a sender gets no echo.
    Send(intermediate, UWORD(PARAMETER_BASE + intermediate.BandParameter(cParametricEqIntermediate::BAND_GAIN, 0)),
         Word(0x9000));
    EXPECT_EQ(intermediate.GetGain(0), 0);
    EXPECT_TRUE(mPage->ReceivedWithMethod(PARAMETER_BASE + 0).isEmpty());
}

TEST_F(ParametricEq, StereoPairTakesTheFirstChannelAndOneEditReachesBoth)
{
    auto first = MakePEQ(PEQ_NAME, 0);
    auto second = MakePEQ(PEQ2_NAME, 1);
    // The first channel has a band of its own before the pair is joined.
    sWords const boost = WordsOf(RefBell(4.0, 1000.0, 1.0, false));
    // Goes past the intermediate straight to the first channel. The gain of 1024 is 4 dB and the Q
    // word of 256 is 1.0.
    Send(*first->GetAudioObject(), PARAMETER_BASE, BandSet(5, boost, 1024, 36707, 256, 0, 0));
    ASSERT_EQ(Stored(*first->GetParametricEQ(), 5), boost);
    auto intermediate = MakeIntermediate(PEQ_NAME, PEQ2_NAME);
    // Joining the pair copied the band's words and settings to the second channel, and did so
    // before any edit was made.
    EXPECT_EQ(Stored(*second->GetParametricEQ(), 5), boost);
    EXPECT_EQ(second->GetParametricEQ()->GetBand(5).gain, 1024);
    EXPECT_EQ(Written(UWORD(Base(1) + 25)), AsWritten(boost));

    // The page edits band 2 through the intermediate: one band set, applied by both channels,
    // none echoed back to the page that made the change.
    UWORD const gain2 = UWORD(PARAMETER_BASE + intermediate->BandParameter(cParametricEqIntermediate::BAND_GAIN, 2));
    Link(INTERMEDIATE_NAME, gain2, PARAMETER_BASE + 4, false);
    Link(PEQ2_NAME, PARAMETER_BASE, PARAMETER_BASE + 5, false);
    mPage->ClearReceived();
    // -5 dB, sent as 0x8000 - 1280 = 0x7B00.
    Edit(*intermediate, cParametricEqIntermediate::BAND_GAIN, 2, Word(0x8000 - 5 * 256));
    sWords const cut = Stored(*first->GetParametricEQ(), 2);
    EXPECT_TRUE(Near(cut, WordsOf(RefBell(-5.0, Hz(30615), 2.0, false))));
    // Compared exactly: the second channel takes the words of the first and does not design its
    // own.
    EXPECT_EQ(Stored(*second->GetParametricEQ(), 2), cut);
    EXPECT_EQ(Written(UWORD(Base(0) + 10)), AsWritten(cut));
    EXPECT_EQ(Written(UWORD(Base(1) + 10)), AsWritten(cut));
    EXPECT_TRUE(mPage->ReceivedWithMethod(PARAMETER_BASE + 4).isEmpty());
    // The second PEQ passes on the one band set it got (to the page linked to it).
    EXPECT_EQ(mPage->ReceivedWithMethod(PARAMETER_BASE + 5).size(), 1);
    // Offset 1 skips the band number at the head of the band set.
    EXPECT_EQ(WordsAt(LastTo(*mPage, PARAMETER_BASE + 5), 1), cut);
}

TEST_F(ParametricEq, ReportsFromTheChannelReachThePages)
{
    auto driver = MakePEQ();
    auto intermediate = MakeIntermediate(PEQ_NAME);
    UWORD const q6 = UWORD(PARAMETER_BASE + intermediate->BandParameter(cParametricEqIntermediate::BAND_Q, 6));
    Link(INTERMEDIATE_NAME, q6, PARAMETER_BASE + 6, false);
    Link(INTERMEDIATE_NAME, PARAMETER_BASE + cParametricEqIntermediate::PAGE_BYPASS, PARAMETER_BASE + 7, false);
    mPage->ClearReceived();
    // A band set from elsewhere: only what changed reaches the page's band parameters.
    cParametricEQ::sBand const b = driver->GetParametricEQ()->GetBand(6);
    sWords const w = Stored(*driver->GetParametricEQ(), 6);
    // Q changes from 512 to 700 while the words stay as they were; the channel object does not
    // check one against the other.
    Send(*driver->GetAudioObject(), PARAMETER_BASE, BandSet(6, w, b.gain, b.frequency, 700, b.type, 0));
    EXPECT_EQ(intermediate->GetQ(6), 700);
    EXPECT_EQ(LastTo(*mPage, PARAMETER_BASE + 6), Word(700));
    Send(*driver->GetAudioObject(), PARAMETER_BASE, BandSet(6, w, b.gain, b.frequency, 700, b.type, 0));
    // Still one message: the repeated record holds nothing that the intermediate does not already
    // have.
    EXPECT_EQ(mPage->ReceivedWithMethod(PARAMETER_BASE + 6).size(), 1);
    // A scene recall: the object announces bypass and all bands, the page sees its bypass.
    driver->SetRecallFilter(false);
    QByteArray status = Status(*driver->GetAudioObject());
    // The last byte of the status record is the bypass flag.
    status[status.size() - 1] = 1;
    Send(*driver->GetAudioObject(), M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, status);
    EXPECT_TRUE(intermediate->IsBypassed());
    EXPECT_EQ(LastTo(*mPage, PARAMETER_BASE + 7), Bytes({1}));
}

// ---------------------------------------------------------------------------------------
// The channel object

TEST_F(ParametricEq, RecordsAreCheckedBeforeAnythingChanges)
{
    auto driver = MakePEQ();
    cNetObject& peq = *driver->GetAudioObject();
    Link(PEQ_NAME, PARAMETER_BASE, PARAMETER_BASE + 0, false);
    // The reference for the whole test; none of the records below may change a byte of it.
    QByteArray const before = Status(peq);
    mDriver.mCommands.clear();
    mPage->ClearReceived();
    sWords const w = WordsOf(RefBell(3.0, 500.0, 1.0, false));

    // A band number beyond the bands: logged, nothing stored or written, still passed on.
    Send(peq, PARAMETER_BASE, BandSet(8, w, 768, 32098, 256, 0, 0));
    // Eight bands are numbered 0 to 7, so 8 is the first number out of range.
    EXPECT_TRUE(mLog.HasError("Parametric EQ Band number out-of-range = 8"));
    EXPECT_EQ(mPage->ReceivedWithMethod(PARAMETER_BASE).size(), 1);
    // Short records are refused as a whole and not passed on.
    mPage->ClearReceived();
    // One byte short of the 29 a band set needs. The all-bands record in the next line is short by
    // one as well, with 224 of 225 bytes.
    Send(peq, PARAMETER_BASE, BandSet(1, w, 768, 32098, 256, 0, 0).left(28));
    Send(peq, PARAMETER_BASE + 1, QByteArray(28 * 8, 0));
    Send(peq, PARAMETER_BASE + 2, QByteArray());
    EXPECT_TRUE(mPage->ReceivedWithMethod(PARAMETER_BASE).isEmpty());
    QByteArray shortStatus = before.left(before.size() - 1);
    // Changes a byte inside band 0's first word, so that a record wrongly accepted would show in
    // the comparison at the end.
    shortStatus[2] = 0x55;
    Send(peq, M_ALL_SET_CURRENT_STORE, shortStatus);
    // An unknown status version changes nothing.
    QByteArray version2 = before;
    version2[0] = 2;
    version2[2] = 0x55;
    Send(peq, M_ALL_SET_CURRENT_STORE, version2);
    EXPECT_TRUE(mLog.HasError("PEQ - Mismatch version numbers"));
    EXPECT_EQ(Status(peq), before);
    // Eight bands of five addresses make the 40 that are watched.
    EXPECT_EQ(WritesTo(Base(0), 40), 0);
}

TEST_F(ParametricEq, SceneRecallsWaitForTheChainsFilter)
{
    auto driver = MakePEQ();
    cNetObject& peq = *driver->GetAudioObject();
    QByteArray const defaults = Status(peq);
    QByteArray recalled = defaults;
    // Band 2's gain word in the status: version byte, then 28 bytes a band, gain after the words.
    recalled[1 + 28 * 2 + 20] = 0x02;
    // A new driver starts out protected, so a scene recall is ignored until the filter has been
    // cleared.
    Send(peq, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, recalled);
    EXPECT_EQ(Status(peq), defaults);
    // The chain's reset clears the filter.
    driver->Reset();
    // The page methods are crossed: all bands (parameter 1) arrive as method 0 and the bypass
    // (parameter 2) as method 1.
    Link(PEQ_NAME, PARAMETER_BASE + 1, PARAMETER_BASE + 0, false);
    Link(PEQ_NAME, PARAMETER_BASE + 2, PARAMETER_BASE + 1, false);
    mPage->ClearReceived();
    // An equal record sends nothing; a changed one sends the bypass, then all bands.
    Send(peq, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, defaults);
    EXPECT_TRUE(mPage->Received().isEmpty());
    Send(peq, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, recalled);
    // Only the gain's high byte was set, which makes 0x0200, or 2 dB.
    EXPECT_EQ(driver->GetParametricEQ()->GetBand(2).gain, 0x0200);
    auto const received = mPage->Received();
    ASSERT_EQ(received.size(), 2);
    // Method 1 is the bypass under the crossed links, so it comes before the bands.
    EXPECT_EQ(received[0].method, PARAMETER_BASE + 1);
    EXPECT_EQ(received[1].method, PARAMETER_BASE + 0);
    EXPECT_EQ(received[1].data.size(), 28 * 8 + 1);
}

TEST_F(ParametricEq, BandSetSyncIsRefusedAndAllBandsAnswered)
{
    auto driver = MakePEQ();
    mLog.Clear();
    Link(PEQ_NAME, PARAMETER_BASE, PARAMETER_BASE + 0);
    EXPECT_TRUE(mLog.HasError("M_EQ_BAND_SET - Cannot by read"));
    EXPECT_TRUE(mPage->ReceivedWithMethod(PARAMETER_BASE + 0).isEmpty());
    Link(PEQ_NAME, PARAMETER_BASE + 1, PARAMETER_BASE + 1);
    // Parameter 1 can be read, and the answer is the same record the object builds for all its
    // bands.
    EXPECT_EQ(LastTo(*mPage, PARAMETER_BASE + 1), driver->GetParametricEQ()->AllBandsRecord());
}

TEST_F(ParametricEq, ADisabledPEQStoresAndWritesNothingUntilEnabled)
{
    auto driver = MakePEQ("GEQ-PEQ, Zone 01", 0, false);
    EXPECT_EQ(WritesTo(Base(0), 40), 0);
    sWords const w = WordsOf(RefBell(6.0, 2000.0, 2.0, false));
    Send(*driver->GetAudioObject(), PARAMETER_BASE, BandSet(3, w, 1536, 41314, 512, 0, 0));
    EXPECT_EQ(Stored(*driver->GetParametricEQ(), 3), w);
    EXPECT_EQ(WritesTo(Base(0), 40), 0);
    driver->GetParametricEQ()->SetEnabled(true);
    // One write for each band, so enabling catches up on the settings stored in the meantime as
    // well as on the defaults.
    EXPECT_EQ(WritesTo(Base(0), 40), 8);
    EXPECT_EQ(Written(UWORD(Base(0) + 15)), AsWritten(w));
}

TEST_F(ParametricEq, ARestartKeepsTheSettingsAndWritesThemWithoutAnnouncing)
{
    sWords const w = WordsOf(RefBell(-4.0, 300.0, 1.5, false));
    {
        auto driver = MakePEQ();
        Send(*driver->GetAudioObject(), PARAMETER_BASE, BandSet(4, w, -1024, 27920, 384, 0, 1));
        // Parameter 2 is the bypass of the whole EQ, separate from the bypass flag of band 4 in
        // the record above.
        Send(*driver->GetAudioObject(), PARAMETER_BASE + 2, Bytes({1}));
    }
    OpenStore();
    // From here on only the writes of the restarted driver are counted.
    mDriver.mCommands.clear();
    auto driver = MakePEQ();
    cParametricEQ const& peq = *driver->GetParametricEQ();
    EXPECT_TRUE(peq.Cells().WereValid());
    EXPECT_EQ(Stored(peq, 4), w);
    EXPECT_EQ(peq.GetBand(4).gain, -1024);
    EXPECT_EQ(peq.GetBand(4).frequency, 27920);
    EXPECT_EQ(peq.GetBand(4).q, 384);
    EXPECT_EQ(peq.GetBand(4).bypass, 1);
    EXPECT_TRUE(peq.IsBypassed());
    // The new driver sends each band to the DSP once, without waiting for a message.
    EXPECT_EQ(WritesTo(Base(0), 40), 8);
    EXPECT_EQ(Written(UWORD(Base(0) + 20)), AsWritten(w));
    // The sentinels as the store holds them.
    EXPECT_EQ(ReadCellWord(peq.Cells().StartSentinelCell()), 48561);
    EXPECT_EQ(ReadCellWord(peq.Cells().EndSentinelCell()), 43839);
    // Used below as an index into the store's memory, hence the check that it is not negative.
    qint64 const start = peq.Cells().FirstOffset();
    ASSERT_GE(start, 0);
    // The driver goes before its cells are damaged, so that it no longer works on them. Flipping
    // all bits of a byte is sure to change it, whatever its value.
    driver.reset();

    // A damaged start sentinel: the defaults again.
    mStore->StartAddress()[start] ^= 0xFF;
    OpenStore();
    driver = MakePEQ();
    EXPECT_FALSE(driver->GetParametricEQ()->Cells().WereValid());
    // The -1024 stored before is gone: one bad sentinel discards the stored settings as a whole,
    // the bypass included.
    EXPECT_EQ(driver->GetParametricEQ()->GetBand(4).gain, 0);
    EXPECT_FALSE(driver->GetParametricEQ()->IsBypassed());
}

} // namespace

}  // namespace test_parametric_eq
