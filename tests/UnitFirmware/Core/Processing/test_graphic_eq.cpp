// The graphic EQ: a new graphic EQ's state and words, the band-interaction correction as the
// tick runs it (against a correction and bell designs worked out here for the constant-Q
// type), PEQ mode and the muted wet path after a type change, status and scene recalls, the
// intermediate's graph data and a stereo pair, refused records, and a restart.
#include "EqFixture.h"

#include "UnitFirmware/Core/Processing/GraphicEq.h"
#include "UnitFirmware/Core/Processing/ParametricEq.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace test_graphic_eq {

using namespace nEqTest;

namespace {

constexpr char const* GEQ_NAME = "GEQ, Zone 01";
constexpr char const* GEQ2_NAME = "GEQ, Zone 02";
constexpr char const* INTERMEDIATE_NAME = "GEQ, Zone Channel 01 - Intermediate";
constexpr ULONG UNITY = 0x10000000;

constexpr double CENTRES[28] = {31.25, 39.37, 49.6,    62.5,    78.75, 99.2, 125,  157.49, 198.4, 250,
                                314.98, 396.85, 500,   629.963, 793.702, 1000, 1260, 1587,  1999,  2519,
                                3174,  3999,  5038,    6347,    7997,  10080, 12699, 16000};

// The constant-Q bell of a band at G dB (bandwidth term w / (4.318 d)).
sBiquadCoeffs RefBand(int band, double G)
{
    double const f = CENTRES[band];
    double const w = 2.0 * PI * f;
    double const d = 1.0 + 5.06e-6 * f - 2.79e-9 * f * f;
    double const B = w / (d * 4.318);
    double const V = std::pow(10.0, G / 20.0);
    double const K = w / std::tan(PI * f * T);
    return Bilinear(K, 1.0, V >= 1.0 ? V * B : B, w * w, 1.0, V >= 1.0 ? B : B / V, w * w);
}

// The constant-Q type's correction: each band lowered by 0.00092 E^3, E the neighbours'
// spill within 1, 2 and 3 bands in three sweeps (up, down, up), in single precision.
struct sReference {
    float gain[28];
    float afterFirstPass[28];
};
sReference RefCorrection(UWORD const faders[28])
{
    auto spill = [](int d, float g) {
        float const x = std::fabs(g);
        float s = 0.0f;
        if (d == 1)
            s = 0.177f * x + 0.0266f * (x * x);
        else if (d == 2)
            s = 0.073f * x + 0.001f * (x * x * x);
        else
            s = 0.0255f * x + 0.0004f * (x * x) + 0.00053f * (x * x * x);
        return g < 0.0f ? -s : s;
    };
    sReference r;
    for (int k = 0; k < 28; ++k)
        r.gain[k] = float(SWORD(faders[k] ^ 0x8000)) / 256.0f;
    auto sweep = [&](int k, int reach) {
        float E = 0.0f;
        for (int o = -reach; o <= reach; ++o)
            if (o != 0 && k + o >= 0 && k + o < 28)
                E += spill(std::abs(o), r.gain[k + o]);
        r.gain[k] -= float(0.00092 * std::pow(double(E), 3.0));
    };
    for (int k = 0; k < 28; ++k)
        sweep(k, 1);
    std::copy(r.gain, r.gain + 28, r.afterFirstPass);
    for (int k = 27; k >= 0; --k)
        sweep(k, 2);
    for (int k = 0; k < 28; ++k)
        sweep(k, 3);
    for (float& g : r.gain)
        g = std::trunc(g * 256.0f) / 256.0f;
    return r;
}

class GraphicEq : public cEqFixture
{
protected:
    static UWORD Base(UBYTE channel) { return UWORD(cFPGAMixProcBrindlet::Base(channel) + 43); }
    static UWORD Dry(UBYTE channel) { return UWORD(cFPGAMixProcBrindlet::Base(channel) + 183); }
    static UWORD Wet(UBYTE channel) { return UWORD(cFPGAMixProcBrindlet::Base(channel) + 184); }

    struct sZone {
        std::unique_ptr<cParametricEQDriver> peq;
        std::unique_ptr<cGraphicEQDriver> geq;
        cGraphicEQUnit& Unit() const { return *geq->GetGraphicEQ(); }
    };
    sZone MakeZone(UBYTE channel = 0, bool force = false)
    {
        char peqName[32];
        char geqName[32];
        std::snprintf(peqName, sizeof peqName, "GEQ-PEQ, Zone %02d", channel + 1);
        std::snprintf(geqName, sizeof geqName, "GEQ, Zone %02d", channel + 1);
        sZone z;
        z.peq = std::make_unique<cParametricEQDriver>(peqName, PEQ_BANDS, *mStore, 1.0, T, FS, 0x10000000,
                                                      Base(channel), mMix.get(), force, false, false, 0, 0);
        z.geq = std::make_unique<cGraphicEQDriver>(geqName, mMix.get(), Base(channel), Dry(channel), Wet(channel),
                                                   *mStore, z.peq->GetParametricEQ(), force);
        return z;
    }
    ULONG Latest(UWORD address) const { return mDriver.Latest(FDSP_MIX_PROCESSOR, address); }
    static QByteArray Fader(double dB) { return Word(UWORD(0x8000 + SWORD(std::lround(dB * 256)))); }
    static sWords PassThrough() { return {{0x10000000, 0, 1, 0, 0}}; }
};

TEST_F(GraphicEq, ANewGraphicEQ)
{
    sZone z = MakeZone();
    cGraphicEQUnit& geq = z.Unit();
    EXPECT_FALSE(geq.IsBypassed());
    EXPECT_EQ(geq.GetType(), 0);
    EXPECT_FALSE(z.peq->GetParametricEQ()->IsEnabled());
    for (int band = 0; band < 28; ++band) {
        SCOPED_TRACE(band);
        EXPECT_EQ(geq.GetFader(band), 32768);
        sWords const w = WordsOf(geq.GetBandWords(band));
        EXPECT_EQ(w.w[0], 0x10000008);
        EXPECT_EQ(w.w[3], 16 - w.w[1]);
        EXPECT_EQ(w.w[4], 16 - w.w[2]);
        EXPECT_TRUE(Near(w, WordsOf(RefBand(band, 0.0)))) << w;
        EXPECT_EQ(Written(UWORD(Base(0) + 5 * band)), AsWritten(w));
    }
    EXPECT_EQ(Latest(Dry(0)), 0u);
    EXPECT_EQ(Latest(Wet(0)), UNITY);
    EXPECT_EQ(Status(*z.geq->GetAudioObject()).size(), 619);
    Link(GEQ_NAME, PARAMETER_BASE + 1, PARAMETER_BASE + 0);
    QByteArray const package = LastTo(*mPage, PARAMETER_BASE + 0);
    ASSERT_EQ(package.size(), 618);
    EXPECT_EQ(package.left(2), Bytes({0, 0}));
    EXPECT_EQ(WordAt(package, 2 + 22 * 5), 32768);
    EXPECT_EQ(WordsAt(package, 4 + 22 * 5), WordsOf(geq.GetBandWords(5)));
}

TEST_F(GraphicEq, TheTickCorrectsTheFadersTogetherAndDesignsTheChangedBands)
{
    sZone z = MakeZone();
    cGraphicEQUnit& geq = z.Unit();
    Link(GEQ_NAME, PARAMETER_BASE + 4 + 9, PARAMETER_BASE + 0, false);   // band record of band 9
    Link(GEQ_NAME, PARAMETER_BASE + 3, PARAMETER_BASE + 1, false);       // band data
    mDriver.mCommands.clear();
    mPage->ClearReceived();

    Send(*z.geq->GetAudioObject(), PARAMETER_BASE + 32 + 10, Fader(12.0));
    Send(*z.geq->GetAudioObject(), PARAMETER_BASE + 32 + 20, Fader(-7.5));
    // Nothing reaches the DSP before the tick, and a fader is not echoed.
    EXPECT_EQ(WritesTo(Base(0), 140), 0);
    EXPECT_TRUE(mPage->Received().isEmpty());
    EXPECT_TRUE(geq.IsGraphicDirty());
    Tick();
    EXPECT_FALSE(geq.IsGraphicDirty());

    UWORD faders[28];
    for (int k = 0; k < 28; ++k)
        faders[k] = geq.GetFader(k);
    sReference const reference = RefCorrection(faders);
    // The worked example: in the first sweep the band below the +12 dB band sees a spill of
    // 0.177 x 12 + 0.0266 x 144 = 5.9544 dB and is lowered by 0.00092 x 5.9544^3.
    EXPECT_NEAR(reference.afterFirstPass[9], -0.00092 * std::pow(5.9544, 3), 1e-5);
    int redesigned = 0;
    for (int band = 0; band < 28; ++band) {
        SCOPED_TRACE(band);
        EXPECT_FLOAT_EQ(geq.Correction().CorrectedGain(band), reference.gain[band]);
        if (reference.gain[band] == 0.0f) {
            EXPECT_EQ(WordsOf(geq.GetBandWords(band)), WordsOf(cGraphicEQUnit::DefaultWords(band)));
            continue;
        }
        ++redesigned;
        sWords const w = WordsOf(geq.GetBandWords(band));
        EXPECT_TRUE(Near(w, WordsOf(RefBand(band, reference.gain[band])))) << w;
        EXPECT_EQ(Written(UWORD(Base(0) + 5 * band)), AsWritten(w));
    }
    // Only the bands whose corrected gain moved are designed and written: the two bands and
    // the neighbours that the correction lowered by at least 1/256 dB.
    EXPECT_GE(redesigned, 4);
    EXPECT_EQ(WritesTo(Base(0), 140), redesigned);
    EXPECT_LT(reference.gain[9], 0.0f);
    EXPECT_LT(reference.gain[11], 0.0f);
    // Each designed band is announced: its band record, then its coefficient data.
    QByteArray const record = LastTo(*mPage, PARAMETER_BASE + 0);
    ASSERT_EQ(record.size(), 22);
    EXPECT_EQ(WordAt(record, 0), 32768);
    EXPECT_EQ(WordsAt(record, 2), WordsOf(geq.GetBandWords(9)));
    EXPECT_EQ(mPage->ReceivedWithMethod(PARAMETER_BASE + 1).size(), redesigned);
    // A second tick with nothing new does nothing.
    mDriver.mCommands.clear();
    Tick();
    EXPECT_EQ(WritesTo(Base(0), 140), 0);
}

TEST_F(GraphicEq, PEQModeAndBackWithTheWetPathMutedForNineTicks)
{
    sZone z = MakeZone();
    cGraphicEQUnit& geq = z.Unit();
    cNetObject& object = *z.geq->GetAudioObject();
    Send(object, PARAMETER_BASE + 32 + 3, Fader(6.0));
    Tick();
    sWords const band3 = WordsOf(geq.GetBandWords(3));
    mDriver.mCommands.clear();

    Send(object, PARAMETER_BASE + 2, Bytes({4}));
    EXPECT_EQ(geq.GetType(), 4);
    EXPECT_TRUE(z.peq->GetParametricEQ()->IsEnabled());
    // The companion PEQ writes its eight bands over the first eight pass-through ones.
    for (int band = 8; band < 28; ++band)
        EXPECT_EQ(Written(UWORD(Base(0) + 5 * band)), PassThrough()) << band;
    cParametricEQ::sBand const peq0 = z.peq->GetParametricEQ()->GetBand(0);
    sWords const peqBand0 = {{peq0.words[0], peq0.words[1], peq0.words[2], peq0.words[3], peq0.words[4]}};
    EXPECT_EQ(Written(Base(0)), AsWritten(peqBand0));
    EXPECT_EQ(Latest(Dry(0)), 0u);
    EXPECT_EQ(Latest(Wet(0)), UNITY);
    // A fader in PEQ mode is kept, not designed.
    mDriver.mCommands.clear();
    Send(object, PARAMETER_BASE + 32 + 12, Fader(3.0));
    Tick();
    EXPECT_EQ(WritesTo(Base(0), 140), 0);

    Send(object, PARAMETER_BASE + 2, Bytes({0}));
    EXPECT_FALSE(z.peq->GetParametricEQ()->IsEnabled());
    EXPECT_EQ(Written(UWORD(Base(0) + 15)), AsWritten(band3));
    EXPECT_EQ(Latest(Wet(0)), 0u);
    EXPECT_TRUE(geq.IsTempBypassed());
    for (int tick = 1; tick <= 9; ++tick) {
        Tick();
        EXPECT_EQ(Latest(Wet(0)), 0u) << tick;
    }
    Tick();
    EXPECT_EQ(Latest(Wet(0)), UNITY);
    EXPECT_FALSE(geq.IsTempBypassed());
    // The fader kept in PEQ mode was designed on the first tick back.
    EXPECT_NE(WordsOf(geq.GetBandWords(12)), WordsOf(cGraphicEQUnit::DefaultWords(12)));
}

TEST_F(GraphicEq, BypassSwapsTheDryAndWetGains)
{
    sZone z = MakeZone();
    Send(*z.geq->GetAudioObject(), PARAMETER_BASE + 0, Bytes({1}));
    EXPECT_EQ(Latest(Dry(0)), UNITY);
    EXPECT_EQ(Latest(Wet(0)), 0u);
    Send(*z.geq->GetAudioObject(), PARAMETER_BASE + 0, Bytes({0}));
    EXPECT_EQ(Latest(Dry(0)), 0u);
    EXPECT_EQ(Latest(Wet(0)), UNITY);
}

TEST_F(GraphicEq, StatusAndSceneRecalls)
{
    sZone z = MakeZone();
    cNetObject& object = *z.geq->GetAudioObject();
    QByteArray const defaults = Status(object);
    ASSERT_EQ(defaults.size(), 619);
    EXPECT_EQ(defaults[0], 1);
    QByteArray peqMode = defaults;
    peqMode[618] = 4;
    // Scenes wait for the chain's filter.
    Send(object, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, peqMode);
    EXPECT_EQ(z.Unit().GetType(), 0);
    z.geq->SetRecallFilter(false);
    Link(GEQ_NAME, PARAMETER_BASE + 1, PARAMETER_BASE + 0, false);
    mPage->ClearReceived();
    Send(object, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, defaults);
    EXPECT_TRUE(mPage->Received().isEmpty());
    Send(object, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, peqMode);
    EXPECT_EQ(z.Unit().GetType(), 4);
    EXPECT_EQ(mPage->ReceivedWithMethod(PARAMETER_BASE + 0).size(), 1);
    // Leaving PEQ mode rewrites all 28 bands, though their words did not change.
    mDriver.mCommands.clear();
    Send(object, M_ALL_SET_CURRENT_STORE, defaults);
    EXPECT_EQ(z.Unit().GetType(), 0);
    EXPECT_EQ(WritesTo(Base(0), 140), 28);
    // Another version, or a short record, changes nothing.
    mLog.Clear();
    QByteArray version2 = peqMode;
    version2[0] = 2;
    Send(object, M_ALL_SET_CURRENT_STORE, version2);
    EXPECT_TRUE(mLog.HasError("Version number mismatch"));
    Send(object, M_ALL_SET_CURRENT_STORE, peqMode.left(618));
    EXPECT_EQ(z.Unit().GetType(), 0);
}

TEST_F(GraphicEq, ShortAndOutOfRangeRecordsAreRefused)
{
    sZone z = MakeZone();
    cNetObject& object = *z.geq->GetAudioObject();
    Link(GEQ_NAME, PARAMETER_BASE + 4 + 2, PARAMETER_BASE + 0, false);
    Link(GEQ_NAME, PARAMETER_BASE + 1, PARAMETER_BASE + 1, false);
    QByteArray const before = Status(object);
    mDriver.mCommands.clear();
    mPage->ClearReceived();
    Send(object, PARAMETER_BASE + 4 + 2, QByteArray(21, 0x11));
    Send(object, PARAMETER_BASE + 1, QByteArray(617, 0x11));
    Send(object, PARAMETER_BASE + 32 + 1, Bytes({0x81}));
    Send(object, PARAMETER_BASE + 2, QByteArray());
    Tick();
    EXPECT_EQ(Status(object), before);
    EXPECT_EQ(WritesTo(Base(0), 140), 0);
    EXPECT_TRUE(mPage->Received().isEmpty());
    // A whole band record is stored, written and announced.
    sWords const w = WordsOf(RefBand(2, 4.0));
    QByteArray record = Fader(4.0);
    for (SLONG v : w.w)
        record += Long(ULONG(v));
    Send(object, PARAMETER_BASE + 4 + 2, record);
    EXPECT_EQ(WordsOf(z.Unit().GetBandWords(2)), w);
    EXPECT_EQ(Written(UWORD(Base(0) + 10)), AsWritten(w));
    EXPECT_EQ(mPage->ReceivedWithMethod(PARAMETER_BASE + 0).size(), 1);
}

TEST_F(GraphicEq, FadersBeyondTwelveDecibelsAreHeldWhereTheyAreStored)
{
    // However a fader arrives, the graphic EQ keeps it within +-12 dB, and its status and its
    // announcements say the gain its bands are designed for.
    struct sCase {
        char const* what;
        double dB;
        UWORD kept;
    };
    sCase const cases[] = {{"+18 dB", 18.0, 32768 + 12 * 256}, {"-30 dB", -30.0, 32768 - 12 * 256},
                           {"+12 dB", 12.0, 32768 + 12 * 256}, {"+6 dB", 6.0, 32768 + 6 * 256}};
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        sZone z = MakeZone(0, true);
        cNetObject& object = *z.geq->GetAudioObject();
        Link(GEQ_NAME, PARAMETER_BASE + 4 + 10, PARAMETER_BASE + 0, false);   // band record of band 10
        mPage->ClearReceived();
        mLog.Clear();
        Send(object, PARAMETER_BASE + 32 + 10, Fader(c.dB));
        Tick();
        EXPECT_EQ(z.Unit().GetFader(10), c.kept);
        EXPECT_EQ(mLog.HasError("beyond +-12 dB"), std::fabs(c.dB) > 12.0);
        QByteArray const status = Status(object);
        ASSERT_EQ(status.size(), 619);
        EXPECT_EQ(WordAt(status, 1 + 22 * 10), c.kept);
        QByteArray const record = LastTo(*mPage, PARAMETER_BASE + 0);
        ASSERT_EQ(record.size(), 22);
        EXPECT_EQ(WordAt(record, 0), c.kept);
        // The band's bell is the one of the kept fader.
        sZone same = MakeZone(1, true);
        Send(*same.geq->GetAudioObject(), PARAMETER_BASE + 32 + 10, Word(c.kept));
        Tick();
        EXPECT_EQ(WordsOf(z.Unit().GetBandWords(10)), WordsOf(same.Unit().GetBandWords(10)));
        EXPECT_NE(WordsOf(z.Unit().GetBandWords(10)), WordsOf(cGraphicEQUnit::DefaultWords(10)));
    }

    // A band record and a status record are held the same way.
    sZone z = MakeZone();
    cNetObject& object = *z.geq->GetAudioObject();
    QByteArray record = Fader(20.0);
    for (SLONG v : WordsOf(RefBand(3, 12.0)).w)
        record += Long(ULONG(v));
    Send(object, PARAMETER_BASE + 4 + 3, record);
    EXPECT_EQ(z.Unit().GetFader(3), 32768 + 12 * 256);
    QByteArray status = Status(object);
    status[1 + 22 * 5] = char(0x01);   // band 5 at -127 dB
    status[1 + 22 * 5 + 1] = char(0x00);
    Send(object, M_ALL_SET_CURRENT_STORE, status);
    EXPECT_EQ(z.Unit().GetFader(5), 32768 - 12 * 256);
    EXPECT_EQ(WordAt(Status(object), 1 + 22 * 5), 32768 - 12 * 256);
}

TEST_F(GraphicEq, TheIntermediateServesTheGraphAndRelaysAStereoPair)
{
    sZone left = MakeZone(0);
    sZone right = MakeZone(1);
    Send(*left.geq->GetAudioObject(), PARAMETER_BASE + 0, Bytes({1}));
    cGraphicEqIntermediate intermediate(INTERMEDIATE_NAME, GEQ_NAME, GEQ2_NAME);
    ASSERT_TRUE(PumpUntilLinked());
    // The first zone's package came with the link and went on to the second zone.
    EXPECT_EQ(intermediate.GetBypass(), 1);
    EXPECT_TRUE(right.Unit().IsBypassed());

    // A new subscriber of the band data gets all 28 bands.
    Link(INTERMEDIATE_NAME, PARAMETER_BASE + 3, PARAMETER_BASE + 0);
    auto const graph = mPage->ReceivedWithMethod(PARAMETER_BASE + 0);
    ASSERT_EQ(graph.size(), 28);
    EXPECT_EQ(graph[27].data.size(), 21);
    EXPECT_EQ(UBYTE(graph[27].data[0]), 27);
    Link(INTERMEDIATE_NAME, PARAMETER_BASE + 4, PARAMETER_BASE + 1, false);
    Link(INTERMEDIATE_NAME, PARAMETER_BASE + 33 + 6, PARAMETER_BASE + 2, false);

    // A fader from the page: the first zone corrects it on its tick, the intermediate shows
    // the new words (with a graph invalidate) and the second zone takes the band records.
    mPage->ClearReceived();
    Send(intermediate, PARAMETER_BASE + 33 + 6, Fader(-9.0), mPage.get());
    EXPECT_EQ(left.Unit().GetFader(6), 0x8000 - 9 * 256);
    EXPECT_TRUE(mPage->ReceivedWithMethod(PARAMETER_BASE + 2).isEmpty());   // not back to the page
    Tick();
    for (int band = 3; band <= 9; ++band) {
        SCOPED_TRACE(band);
        EXPECT_EQ(WordsOf(intermediate.GetBandWords(band)), WordsOf(left.Unit().GetBandWords(band)));
        EXPECT_EQ(WordsOf(right.Unit().GetBandWords(band)), WordsOf(left.Unit().GetBandWords(band)));
        EXPECT_EQ(Written(UWORD(Base(1) + 5 * band)), AsWritten(WordsOf(left.Unit().GetBandWords(band))));
    }
    EXPECT_EQ(right.Unit().GetFader(6), 0x8000 - 9 * 256);
    // One graph message and one invalidate for each band the tick designed.
    int designed = 0;
    for (int band = 0; band < 28; ++band)
        designed += WordsOf(left.Unit().GetBandWords(band)) != WordsOf(cGraphicEQUnit::DefaultWords(band));
    EXPECT_GE(designed, 3);
    EXPECT_EQ(mPage->ReceivedWithMethod(PARAMETER_BASE + 0).size(), designed);
    EXPECT_EQ(mPage->ReceivedWithMethod(PARAMETER_BASE + 1).size(), designed);
}

TEST_F(GraphicEq, ARestartKeepsTheSettings)
{
    sWords band4;
    {
        sZone z = MakeZone();
        Send(*z.geq->GetAudioObject(), PARAMETER_BASE + 32 + 4, Fader(5.0));
        Tick();
        band4 = WordsOf(z.Unit().GetBandWords(4));
        Send(*z.geq->GetAudioObject(), PARAMETER_BASE + 2, Bytes({4}));
    }
    OpenStore();
    mDriver.mCommands.clear();
    sZone z = MakeZone();
    EXPECT_TRUE(z.Unit().Cells().WereValid());
    EXPECT_EQ(z.Unit().GetFader(4), 0x8000 + 5 * 256);
    EXPECT_EQ(WordsOf(z.Unit().GetBandWords(4)), band4);
    // Stored in PEQ mode: the bands pass through and the companion PEQ is on.
    EXPECT_EQ(z.Unit().GetType(), 4);
    EXPECT_TRUE(z.peq->GetParametricEQ()->IsEnabled());
    EXPECT_EQ(Written(UWORD(Base(0) + 5 * 20)), PassThrough());
    EXPECT_EQ(Latest(Wet(0)), UNITY);
    EXPECT_EQ(ReadCellWord(z.Unit().Cells().StartSentinelCell()), 14118);
    EXPECT_EQ(ReadCellWord(z.Unit().Cells().EndSentinelCell()), 45378);
}

// Faders not yet designed by the tick: a status record taken then already carries the words
// the tick gives them, and the object going before the tick stores those words, so that a
// recall or the next start has the bands as designed and nothing left to design.
TEST_F(GraphicEq, FadersStillWaitingForTheTickAreDesignedInTheStatusAndInTheStore)
{
    QByteArray waiting;
    {
        sZone z = MakeZone();
        cNetObject& object = *z.geq->GetAudioObject();
        Send(object, PARAMETER_BASE + 32 + 12, Fader(6.0));
        ASSERT_TRUE(z.Unit().IsGraphicDirty());
        QByteArray const beforeTheTick = Status(object);
        Tick();
        ASSERT_NE(WordsOf(z.Unit().GetBandWords(12)), WordsOf(cGraphicEQUnit::DefaultWords(12)));
        EXPECT_EQ(Status(object), beforeTheTick);

        Send(object, PARAMETER_BASE + 32 + 20, Fader(-4.0));
        ASSERT_TRUE(z.Unit().IsGraphicDirty());
        waiting = Status(object);
        EXPECT_NE(waiting, beforeTheTick);
    }
    OpenStore();
    sZone z = MakeZone();
    EXPECT_TRUE(z.Unit().Cells().WereValid());
    EXPECT_FALSE(z.Unit().IsGraphicDirty());
    EXPECT_EQ(Status(*z.geq->GetAudioObject()), waiting);
    EXPECT_NE(WordsOf(z.Unit().GetBandWords(20)), WordsOf(cGraphicEQUnit::DefaultWords(20)));
}

TEST_F(GraphicEq, APackageThatSwitchesToPEQModeHandsTheBlockOver)
{
    sZone z = MakeZone();
    cNetObject& object = *z.geq->GetAudioObject();
    Send(object, PARAMETER_BASE + 32 + 20, Fader(6.0));
    Tick();
    ASSERT_NE(Written(UWORD(Base(0) + 5 * 20)), PassThrough());
    QByteArray package = z.Unit().SendSettings();
    package[1] = 4;
    Send(object, PARAMETER_BASE + 1, package);
    EXPECT_EQ(z.Unit().GetType(), 4);
    EXPECT_TRUE(z.peq->GetParametricEQ()->IsEnabled());
    // None of the graphic EQ's bells stay in the block the PEQ now uses.
    for (int band = 8; band < 28; ++band)
        EXPECT_EQ(Written(UWORD(Base(0) + 5 * band)), PassThrough()) << band;
    EXPECT_EQ(Latest(Dry(0)), 0u);
    EXPECT_EQ(Latest(Wet(0)), UNITY);
}

TEST_F(GraphicEq, ATypeChangeDesignsTheBandsWithTheNewTypesShapes)
{
    sZone z = MakeZone();
    cNetObject& object = *z.geq->GetAudioObject();
    Send(object, PARAMETER_BASE + 32 + 10, Fader(6.0));
    Tick();
    sWords const constantQ = WordsOf(z.Unit().GetBandWords(10));
    Send(object, PARAMETER_BASE + 2, Bytes({1}));
    Tick();
    UWORD faders[28];
    for (int k = 0; k < 28; ++k)
        faders[k] = z.Unit().GetFader(k);
    cGraphicEqCorrection reference;
    reference.ModifyGainsForCombinationalGainReduction(faders, 1);
    sWords const nonConstantQ = WordsOf(reference.BandWords(reference.CorrectedGain(10), 10));
    EXPECT_NE(nonConstantQ, constantQ);
    EXPECT_EQ(WordsOf(z.Unit().GetBandWords(10)), nonConstantQ);
    EXPECT_EQ(Written(UWORD(Base(0) + 50)), AsWritten(nonConstantQ));
}

// The graphic EQ is on the router's tick list only while faders wait to be corrected or a
// temporary bypass runs, and not while either waits for something else (PEQ mode, the bypass
// on). However that work begins, the tick writes the same bands and gains in the same ticks.
TEST_F(GraphicEq, OnTheTickListOnlyWhileThereIsWorkForTheTick)
{
    sZone z;
    auto object = [&]() -> cNetObject& { return *z.geq->GetAudioObject(); };
    auto settle = [&] {
        for (int tick = 0; tick < 30; ++tick)
            Tick();
    };
    // The tick's writes to the block: the bands written, and the dry and wet gains.
    auto writesSince = [&](size_t from) {
        std::string out;
        for (size_t n = from; n < mDriver.mCommands.size(); ++n) {
            auto const& c = mDriver.mCommands[n];
            if (c.mProcessor != FDSP_MIX_PROCESSOR)
                continue;
            if (c.mAddress >= Base(0) && c.mAddress < Base(0) + 140)
                out += " band " + std::to_string((c.mAddress - Base(0)) / 5);
            else if (c.mAddress == Dry(0) || c.mAddress == Wet(0))
                out += std::string(c.mAddress == Dry(0) ? " dry " : " wet ") + (c.mWords.at(0) == UNITY ? "1" : "0");
        }
        return out;
    };
    using tTicks = std::vector<std::pair<int, std::string>>;
    struct sCase {
        char const* how;
        std::function<void()> prepare;
        std::function<void()> start;
        tTicks ticks;
        int lastTickOnList;   // -1: never on the list
    };
    auto none = [] {};
    std::string allBands;
    for (int band = 0; band < 28; ++band)
        allBands += " band " + std::to_string(band);
    QByteArray peqStatus;
    sCase const cases[] = {
        {"a fader", none, [&] { Send(object(), PARAMETER_BASE + 32 + 10, Fader(6.0)); },
         {{1, " band 9 band 10 band 11"}}, 0},
        {"a type", none, [&] { Send(object(), PARAMETER_BASE + 2, Bytes({1})); },
         {{1, allBands}, {10, " wet 1"}}, 9},
        {"a package with another type", none,
         [&] {
             QByteArray package = z.Unit().SendSettings();
             package[1] = 2;
             Send(object(), PARAMETER_BASE + 1, package);
         },
         {{10, " wet 1"}}, 9},
        {"a status record with another type", none,
         [&] {
             QByteArray status = Status(object());
             status[618] = 3;
             Send(object(), M_ALL_SET_CURRENT_STORE, status);
         },
         {{10, " wet 1"}}, 9},
        {"a reset of a type", [&] { Send(object(), PARAMETER_BASE + 2, Bytes({1})); },
         [&] {
             SyscallMessagesPollLock();
             z.geq->Reset();
             SyscallMessagesPollUnLock();
         },
         {{10, " wet 1"}}, 9},
        {"a restart over a stored type", [&] { Send(object(), PARAMETER_BASE + 2, Bytes({1})); },
         [&] {
             z = sZone();
             OpenStore();
             z = MakeZone();
         },
         {}, -1},
        {"the bypass off after it held a temporary bypass",
         [&] {
             Send(object(), PARAMETER_BASE + 2, Bytes({1}));
             Tick();
             Send(object(), PARAMETER_BASE + 0, Bytes({1}));
         },
         [&] { Send(object(), PARAMETER_BASE + 0, Bytes({0})); }, {{1, " wet 1"}}, 0},
        {"the defaults after the bypass held a temporary bypass",
         [&] {
             Send(object(), PARAMETER_BASE + 2, Bytes({1}));
             Send(object(), PARAMETER_BASE + 0, Bytes({1}));
         },
         [&] { Send(object(), M_ALL_COPY_DEFAULT_TO_CURRENT_STORE, QByteArray()); }, {{1, " wet 1"}}, 0},
        {"a status record that leaves PEQ mode bypassed, with a fader kept from PEQ mode",
         [&] {
             Send(object(), PARAMETER_BASE + 2, Bytes({4}));
             Send(object(), PARAMETER_BASE + 32 + 12, Fader(3.0));
             peqStatus = Status(object());
         },
         [&] {
             QByteArray status = peqStatus;
             status[617] = 1;
             status[618] = 0;
             Send(object(), M_ALL_SET_CURRENT_STORE, status);
         },
         {{1, " band 12"}}, 0},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.how);
        z = sZone();
        z = MakeZone(0, true);
        settle();
        c.prepare();
        settle();
        EXPECT_FALSE(gRegistryRouter->IsObjectOnScan(&object())) << "idle";
        c.start();
        EXPECT_EQ(gRegistryRouter->IsObjectOnScan(&object()), c.lastTickOnList >= 0);
        tTicks ticks;
        int lastTickOnList = -1;
        if (gRegistryRouter->IsObjectOnScan(&object()))
            lastTickOnList = 0;
        for (int tick = 1; tick <= 30; ++tick) {
            size_t const from = mDriver.mCommands.size();
            Tick();
            std::string const writes = writesSince(from);
            if (!writes.empty())
                ticks.push_back({tick, writes});
            if (gRegistryRouter->IsObjectOnScan(&object()))
                lastTickOnList = tick;
        }
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(lastTickOnList, c.lastTickOnList);
        EXPECT_FALSE(z.Unit().IsTempBypassed());
        EXPECT_FALSE(z.Unit().IsGraphicDirty());
    }
}

TEST_F(GraphicEq, TheIntermediateRefusesABandBeyondTheBands)
{
    sZone z = MakeZone();
    cGraphicEqIntermediate intermediate(INTERMEDIATE_NAME, GEQ_NAME, nullptr);
    ASSERT_TRUE(PumpUntilLinked());
    Link(INTERMEDIATE_NAME, PARAMETER_BASE + 4, PARAMETER_BASE + 0, false);
    mPage->ClearReceived();
    mLog.Clear();
    Send(intermediate, PARAMETER_BASE + 3, Bytes({28}) + QByteArray(20, 0x22));
    Send(intermediate, PARAMETER_BASE + 3, Bytes({3}) + QByteArray(19, 0x22));
    EXPECT_TRUE(mLog.HasError("Band out of range: 28"));
    EXPECT_TRUE(mPage->Received().isEmpty());
    EXPECT_EQ(WordsOf(intermediate.GetBandWords(3)), WordsOf(cGraphicEQUnit::DefaultWords(3)));
}

} // namespace

}  // namespace test_graphic_eq
