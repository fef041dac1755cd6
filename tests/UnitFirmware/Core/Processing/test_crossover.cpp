// The crossover: the intermediate's starting state and what the ways' PEQs report back, the
// band pairs designed for slopes and frequencies (against designs worked out here), the
// crossover points that exist for the way count, the bypass, invalid slopes, a stereo zone
// pair, and the way levels with their status, scene filter, links and restart.
#include "EqFixture.h"

#include "Common/MixerConfiguration.h"
#include "UnitFirmware/Core/Processing/Crossover.h"
#include "UnitFirmware/Core/Processing/ParametricEq.h"
#include "UnitFirmware/Core/Processing/XOverLevelControl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace test_crossover {

using namespace nEqTest;

namespace {

constexpr char const* XOVER_NAME = "XOver 01 - Intermediate";
constexpr double Q12 = 0.707106781187;

class Crossover : public cEqFixture
{
protected:
    static UWORD Base(UBYTE channel) { return UWORD(cFPGAMixProcBrindlet::Base(channel) + 3); }

    // The way PEQs of a zone (and of the next zone for a pair), on mix channels from first.
    void MakeWays(int zone, int ways, UBYTE first)
    {
        for (int w = 0; w < ways; ++w) {
            char name[64];
            cXOverIntermediate::WayPEQName(name, sizeof name, zone, w, ways);
            mWays.push_back(std::make_unique<cParametricEQDriver>(name, 8, *mStore, 1.0, T, FS, 0x10000000,
                                                                  Base(UBYTE(first + w)), mMix.get(), false, true,
                                                                  true, UBYTE(ways), UBYTE(w)));
        }
    }
    cParametricEQ& Way(size_t n) { return *mWays[n]->GetParametricEQ(); }
    static sWords Stored(cParametricEQ const& peq, UBYTE band)
    {
        cParametricEQ::sBand const b = peq.GetBand(band);
        return {{b.words[0], b.words[1], b.words[2], b.words[3], b.words[4]}};
    }
    std::unique_ptr<cXOverIntermediate> MakeXOver(int ways, bool stereo = false)
    {
        auto x = std::make_unique<cXOverIntermediate>(XOVER_NAME, 0, UBYTE(ways), stereo);
        EXPECT_TRUE(PumpUntilLinked());
        return x;
    }
    void TearDown() override
    {
        mWays.clear();
        cEqFixture::TearDown();
    }

    std::vector<std::unique_ptr<cParametricEQDriver>> mWays;
};

TEST_F(Crossover, StartsAt400HzAndSlope8UntilTheWaysReport)
{
    {
        cXOverIntermediate empty(XOVER_NAME, 0, 0, false);
        EXPECT_EQ(empty.GetNumberOfParameters(), 21);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(empty.GetFrequency(k), 30615);
        for (int s = 0; s < 6; ++s)
            EXPECT_EQ(empty.GetSlope(s), 8);
        EXPECT_FALSE(empty.IsBypassed());
        Link(XOVER_NAME, PARAMETER_BASE + 17, PARAMETER_BASE + 0);
        EXPECT_EQ(LastTo(*mPage, PARAMETER_BASE + 0), Word(30615));
    }
    MakeWays(0, 3, 0);
    auto xover = MakeXOver(3);
    // The ways' stored defaults: 1 kHz and 8 kHz, type 8 low-pass and type 14 high-pass.
    EXPECT_EQ(xover->GetFrequency(0), 36707);
    EXPECT_EQ(xover->GetFrequency(1), 50530);
    EXPECT_EQ(xover->GetFrequency(2), 30615);
    UBYTE const slopes[6] = {8, 14, 8, 14, 8, 8};
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(xover->GetSlope(s), slopes[s]) << s;
}

TEST_F(Crossover, SlopesAndFrequenciesDesignTheirBandPairs)
{
    MakeWays(0, 4, 0);
    auto xover = MakeXOver(4);
    // Point 1 to 2 kHz: way 1's high cut and way 2's low cut.
    Send(*xover, PARAMETER_BASE + 18, Word(41314));
    double const f = Hz(41314);
    for (UBYTE band : {6, 7}) {
        EXPECT_TRUE(Near(Stored(Way(1), band), WordsOf(RefPass(false, f, Q12)))) << int(band);
        EXPECT_EQ(Way(1).GetBand(band).frequency, 41314);
        EXPECT_EQ(Way(1).GetBand(band).type, 8);
        EXPECT_EQ(Written(UWORD(Base(1) + 5 * band)), AsWritten(Stored(Way(1), band)));
    }
    for (UBYTE band : {0, 1})
        EXPECT_TRUE(Near(Stored(Way(2), band), WordsOf(RefPass(true, f, Q12)))) << int(band);

    struct sSlope {
        int slope;
        UBYTE type;
        size_t way;
        UBYTE even;   // the band pair's first band
        sBiquadCoeffs evenSection;
        sBiquadCoeffs oddSection;
    };
    double const f0 = Hz(36707);
    double const f2 = Hz(50530);
    sSlope const cases[] = {
        {3, 12, 2, 0, RefPass(true, f, 0.541196100146), RefPass(true, f, 1.306562964876)},
        {0, 6, 0, 6, RefPass(false, f0, 0.541196100146), RefPass(false, f0, 1.306562964876)},
        {4, 5, 2, 6, RefPass(false, f2, 1.0), RefRC(false, f2)},
        {5, 15, 3, 0, RefRC(true, f2), RefBell(0.0, 1000.0, 2.41, false)},
        {1, 13, 1, 0, RefRC(true, f0), RefRC(true, f0)},
        {2, 4, 1, 6, RefPass(false, f, Q12), RefBell(0.0, 1000.0, 2.41, false)},
    };
    for (sSlope const& c : cases) {
        SCOPED_TRACE(c.slope);
        Send(*xover, UWORD(PARAMETER_BASE + 11 + c.slope), Bytes({c.type}));
        EXPECT_EQ(xover->GetSlope(c.slope), c.type);
        EXPECT_TRUE(Near(Stored(Way(c.way), c.even), WordsOf(c.evenSection))) << Stored(Way(c.way), c.even);
        EXPECT_TRUE(Near(Stored(Way(c.way), UBYTE(c.even + 1)), WordsOf(c.oddSection)))
            << Stored(Way(c.way), UBYTE(c.even + 1));
        EXPECT_EQ(Way(c.way).GetBand(c.even).type, c.type);
        EXPECT_EQ(Way(c.way).GetBand(c.even).q, 512);
        EXPECT_EQ(Way(c.way).GetBand(c.even).gain, 0);
    }
}

TEST_F(Crossover, OnlyThePointsOfTheWayCountAreDesigned)
{
    MakeWays(0, 2, 0);
    auto xover = MakeXOver(2);
    Link(XOVER_NAME, PARAMETER_BASE + 18, PARAMETER_BASE + 0, false);
    Link(XOVER_NAME, PARAMETER_BASE + 13, PARAMETER_BASE + 1, false);
    cMixerConfiguration none(1, 1);
    QByteArray const top = Way(1).AllBandsRecord();
    QByteArray const bottom = Way(0).AllBandsRecord();
    mDriver.mCommands.clear();
    // Frequency 1 and slopes 2-5 of a two-way crossover: kept and passed on, designed nowhere:
    // the top way keeps its open high end.
    Send(*xover, PARAMETER_BASE + 18, Word(45000), mPage.get());
    Send(*xover, PARAMETER_BASE + 13, Bytes({10}), mPage.get());
    Send(*xover, PARAMETER_BASE + 19, Word(50000));
    for (int s = 2; s < 6; ++s)
        Send(*xover, UWORD(PARAMETER_BASE + 11 + s), Bytes({6}));
    EXPECT_EQ(xover->GetFrequency(1), 45000);
    EXPECT_EQ(xover->GetSlope(2), 6);
    EXPECT_EQ(Way(1).AllBandsRecord(), top);
    EXPECT_EQ(Way(0).AllBandsRecord(), bottom);
    EXPECT_EQ(WritesTo(Base(0), 80), 0);
    EXPECT_EQ(Way(1).GetBand(6).type, 0);
    // The senders were not sent their own messages back.
    EXPECT_TRUE(mPage->ReceivedWithMethod(PARAMETER_BASE + 0).isEmpty());
    // Point 0 exists.
    Send(*xover, PARAMETER_BASE + 17, Word(40000));
    EXPECT_EQ(Way(0).GetBand(6).frequency, 40000);
    EXPECT_EQ(Way(1).GetBand(0).frequency, 40000);
}

TEST_F(Crossover, BypassFlattensTheFilterBandsAndIsKeptByWayZero)
{
    MakeWays(0, 3, 0);
    auto xover = MakeXOver(3);
    Link(XOVER_NAME, PARAMETER_BASE + 20, PARAMETER_BASE + 0, false);
    std::vector<QByteArray> before;
    for (size_t w = 0; w < 3; ++w)
        before.push_back(Way(w).AllBandsRecord());
    Send(*xover, PARAMETER_BASE + 20, Bytes({1}), mPage.get());
    EXPECT_TRUE(xover->IsBypassed());
    EXPECT_TRUE(Way(0).IsBypassed());
    sWords const flat = WordsOf(RefBell(0.0, 1000.0, 2.41, false));
    struct sBand {
        size_t way;
        UBYTE band;
    };
    for (sBand b : {sBand{0, 6}, {0, 7}, {1, 0}, {1, 1}, {1, 6}, {1, 7}, {2, 0}, {2, 1}}) {
        SCOPED_TRACE(testing::Message() << b.way << "/" << int(b.band));
        EXPECT_TRUE(Near(Stored(Way(b.way), b.band), flat));
        EXPECT_EQ(Stored(Way(b.way), b.band).w[0], 268435464);
    }
    // The bands without crossover filters are as they were.
    for (UBYTE band = 2; band < 6; ++band)
        for (size_t w = 0; w < 3; ++w)
            EXPECT_EQ(WordsAt(Way(w).AllBandsRecord(), 28 * band), WordsAt(before[w], 28 * band));
    EXPECT_EQ(WordsAt(Way(0).AllBandsRecord(), 0), WordsAt(before[0], 0));
    EXPECT_EQ(WordsAt(Way(2).AllBandsRecord(), 28 * 6), WordsAt(before[2], 28 * 6));
    // Way 0's PEQ keeps the bypass: a rebuilt crossover reads it back.
    xover.reset();
    xover = MakeXOver(3);
    EXPECT_TRUE(xover->IsBypassed());
    Send(*xover, PARAMETER_BASE + 20, Bytes({0}));
    EXPECT_FALSE(Way(0).IsBypassed());
    EXPECT_TRUE(Near(Stored(Way(1), 0), WordsOf(RefPass(true, Hz(36707), Q12))));
}

TEST_F(Crossover, AnInvalidSlopeIsKeptAndItsBandsPassNothing)
{
    MakeWays(0, 2, 0);
    auto xover = MakeXOver(2);
    mLog.Clear();
    Send(*xover, PARAMETER_BASE + 11, Bytes({2}));
    EXPECT_EQ(xover->GetSlope(0), 2);
    EXPECT_TRUE(mLog.HasError("XOver 01 - Intermediate - Invalid filter type!! BandNumber = 6, SelectSwitch = 2"));
    EXPECT_EQ(Stored(Way(0), 6), (sWords{{8, 8, 8, 8, 8}}));
    EXPECT_EQ(Way(0).GetBand(6).type, 2);
}

TEST_F(Crossover, AStereoPairsRightZoneTakesTheBandSets)
{
    MakeWays(0, 2, 0);
    MakeWays(1, 2, 2);
    auto xover = MakeXOver(2, true);
    Send(*xover, PARAMETER_BASE + 17, Word(44000));
    for (size_t w : {0u, 1u}) {
        UBYTE const band = w == 0 ? 6 : 0;
        EXPECT_EQ(Stored(Way(2 + w), band), Stored(Way(w), band)) << w;
        EXPECT_EQ(Way(2 + w).GetBand(band).frequency, 44000);
    }
    Send(*xover, PARAMETER_BASE + 20, Bytes({1}));
    EXPECT_TRUE(Way(2).IsBypassed());
}

// A way without its PEQ (a zone whose ways did not all fit in the mixes, or a pair's right
// zone with another way count) is not linked: the system builder ends idle at once, the ways
// that are there take the bands, and the missing one is named in the log.
TEST_F(Crossover, OnlyTheWaysThatExistAreLinked)
{
    struct sCase {
        char const* what;
        int leftWays;    // way PEQs made for zone 1
        int rightWays;   // way PEQs made for zone 2 (stereo only)
        int ways;
        bool stereo;
        char const* missing;
    };
    for (sCase const& c : {sCase{"one way of two", 1, 0, 2, false, "Parametric EQ, XOver Zone 01 Way 02 - 02"},
                           sCase{"right zone left with one way", 1, 0, 1, true,
                                 "Parametric EQ, XOver Zone 02 Way 01 - 01"}}) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        MakeWays(0, c.ways, 0);
        mWays.resize(size_t(c.leftWays));
        MakeWays(1, c.rightWays, 4);
        auto xover = std::make_unique<cXOverIntermediate>(XOVER_NAME, 0, UBYTE(c.ways), c.stereo);
        Pump();
        EXPECT_FALSE(gSystemBuilder->IsBusy());
        EXPECT_TRUE(mLog.HasError(QString("no \"%1\" for the crossover").arg(c.missing)))
            << mLog.Errors().join('\n').toStdString();
        EXPECT_FALSE(mLog.HasError("Can't find"));
        // Way 0 is linked both ways: its band sets arrive, its reports come back.
        Send(*xover, PARAMETER_BASE + 17, Word(44000));
        if (c.ways > 1)
            EXPECT_EQ(Way(0).GetBand(6).frequency, 44000);
        Send(*xover, PARAMETER_BASE + 20, Bytes({1}));
        EXPECT_TRUE(Way(0).IsBypassed());
        // A link asked for next is made at once.
        Link(XOVER_NAME, PARAMETER_BASE + 20, PARAMETER_BASE + 0, false);
        xover.reset();
        mWays.clear();
        Pump();
    }
}

// ---------------------------------------------------------------------------------------
// Way levels

class CrossoverLevels : public cEqFixture
{
};

TEST_F(CrossoverLevels, StatusVersionsAndTheSceneFilter)
{
    cMixerConfiguration configuration(16, 16);
    cXOverLevelControl levels("XOver Levels 02", *mStore, configuration, 1);
    Send(levels, PARAMETER_BASE + 1, Word(0x7000));
    Send(levels, PARAMETER_BASE + 5, Bytes({1}));
    EXPECT_EQ(Status(levels), Bytes({2, 0x80, 0, 0, 0x70, 0, 1, 0x80, 0, 0, 0x80, 0, 0}));
    // Protected from scenes until the audio core hands over the filter.
    EXPECT_TRUE(levels.IsRecallProtected());
    Send(levels, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Bytes({1, 0x60, 0, 0x60, 0, 0x60, 0, 0x60, 0}));
    EXPECT_EQ(levels.GetLevel(0), 0x8000);
    // Version 1 carries no polarity: every way becomes normal; each change is announced.
    Link("XOver Levels 02", PARAMETER_BASE + 5, PARAMETER_BASE + 0, false);
    Send(levels, M_ALL_SET_CURRENT_STORE, Bytes({1, 0x60, 0, 0x60, 0, 0x60, 0, 0x60, 0}));
    EXPECT_EQ(levels.GetLevel(3), 0x6000);
    EXPECT_FALSE(levels.GetPolarity(1));
    EXPECT_EQ(LastTo(*mPage, PARAMETER_BASE + 0), Bytes({0}));
    mLog.Clear();
    Send(levels, M_ALL_SET_CURRENT_STORE, Bytes({3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(mLog.HasError("Mismatched version numbers"));
    // A short version-2 record changes nothing.
    Send(levels, M_ALL_SET_CURRENT_STORE, Bytes({2, 0x50, 0, 1, 0x50, 0, 1}));
    EXPECT_EQ(levels.GetLevel(0), 0x6000);
    levels.SetRecallFilter(false);
    Send(levels, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Bytes({2, 0x50, 0, 1, 0x80, 0, 0, 0x80, 0, 0, 0x80, 0, 0}));
    EXPECT_EQ(levels.GetLevel(0), 0x5000);
    EXPECT_TRUE(levels.GetPolarity(0));
}

TEST_F(CrossoverLevels, LinksToTheWaysMixerOutputsAndKeepsItsSettings)
{
    cMixerConfiguration configuration(16, 16);
    configuration.SetNumberOfZones(4);
    configuration.SetXOverWays(0, 3);
    cRecordingNetObject mixer("Mixer", 33504);
    {
        cXOverLevelControl levels("XOver Levels 01", *mStore, configuration, 0);
        ASSERT_TRUE(PumpUntilLinked());
        UBYTE const m = configuration.GetMixNumberForXOver(0, 2);
        // The synced link gave the mixer the way's level; a change follows.
        EXPECT_EQ(mixer.Value(UWORD(28928 + m - PARAMETER_BASE)), 0x8000);
        Send(levels, PARAMETER_BASE + 2, Word(0x7400));
        EXPECT_EQ(mixer.Value(UWORD(28928 + m - PARAMETER_BASE)), 0x7400);
        Send(levels, PARAMETER_BASE + 6, Bytes({1}));
    }
    OpenStore();
    cXOverLevelControl levels("XOver Levels 01", *mStore, configuration, 0);
    EXPECT_TRUE(levels.Cells().WereValid());
    EXPECT_EQ(levels.GetLevel(2), 0x7400);
    EXPECT_EQ(levels.GetLevel(1), 0x8000);
    EXPECT_TRUE(levels.GetPolarity(2));
    ASSERT_TRUE(PumpUntilLinked());
}

} // namespace

}  // namespace test_crossover
