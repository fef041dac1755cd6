// A fresh offline ZRX-64 whose zone 1 is given three crossover ways while its graphic EQ has
// its 1 kHz band raised, as the zone page does, in the moments around that change: before the
// unit commits it, before the tick designs the band, or after both. The unit is then taken
// down and run again over the same store: the ways, the band's fader and its designed words
// come back whatever the moment, and so does a limiter of zone 2 set before the change.
#include "OfflineUnitFixture.h"
#include "RecordingNetObject.h"

#include "UnitFirmware/Core/Mixing/MixerConfigurationNonVolatile.h"
#include "UnitFirmware/Core/Processing/GraphicEq.h"
#include "UnitFirmware/Core/ProcessingObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace test_way_change_and_restart {

namespace {

constexpr int MIXES = 64;
constexpr int BAND = 15;   // 1 kHz
constexpr UWORD RAISED = 0x8000 + 6 * 256;   // +6 dB
constexpr char const* GEQ = "GEQ, Zone 01";
constexpr char const* GEQ_PAGE_PATH = "GEQ, Zone Channel 01 - Intermediate";
constexpr char const* LIMITER = "Limiter, Zone 02";

using tWords = std::vector<SLONG>;

tWords WordsOf(sBiquadWords const& w) { return {w.b0, w.b1, w.b2, w.a1, w.a2}; }

// The words every band has once the raised band is designed from flat faders.
std::vector<tWords> DesignedWords()
{
    UWORD faders[cGraphicEQUnit::BANDS];
    std::vector<tWords> words;
    for (int band = 0; band < cGraphicEQUnit::BANDS; ++band) {
        faders[band] = cGraphicEQUnit::FLAT_FADER;
        words.push_back(WordsOf(cGraphicEQUnit::DefaultWords(band)));
    }
    faders[BAND] = RAISED;
    cGraphicEqCorrection correction;
    correction.ModifyGainsForCombinationalGainReduction(faders, 0);
    correction.CalculateNewCoeffs([&words](int band, sBiquadWords const& w) { words[band] = WordsOf(w); });
    return words;
}

class WayChangeAndRestart : public cOfflineUnitFixture
{
protected:
    WayChangeAndRestart() : cOfflineUnitFixture(nZRXUnitType::ZRX_64_BRINDLET) {}

    // A message to the object of that name as it is registered now, as from a page.
    void Send(char const* name, UWORD method, QByteArray const& data)
    {
        {
            cSyscallMessagesPollLocker lock;
            if (!mPage)
                mPage = std::make_unique<cRecordingNetObject>("Test Zone Page", 1);
            mPage->Send(LOCAL_CONNECTION_ID, gRegistryRouter->FindHandle(name), method, data);
        }
        Pump();
    }
    // Zone 1 split into three ways, the zone count and pairs as they are, committed once the
    // settings are saved (the zone page's request).
    void GiveZoneOneThreeWays()
    {
        QByteArray zones(1 + MIXES + MIXES / 2 + 1, '\0');
        zones[0] = 52;
        zones[1] = 3;
        Send(MIXER_CONFIGURATION_OBJECT_NAME, PARAMETER_BASE, zones);
    }
    void RaiseTheBand()
    {
        QByteArray fader(2, '\0');
        fader[0] = char(RAISED >> 8);
        fader[1] = char(RAISED & 0xFF);
        Send(GEQ_PAGE_PATH, UWORD(PARAMETER_BASE + cGraphicEqIntermediate::FIRST_FADER + BAND), fader);
    }
    // A tick, and the links of whatever it built.
    bool TickAndLink()
    {
        Tick();
        return PumpUntilLinked(100000);
    }
    static QByteArray StatusOf(char const* name)
    {
        cSyscallMessagesPollLocker lock;
        auto* object = FindRegistered<cProcessingObject>(name);
        return object ? object->StatusRecord() : QByteArray();
    }
    static int WaysOfZoneOne()
    {
        auto* configuration = FindRegistered<cMixerConfigurationNonVolatile>(MIXER_CONFIGURATION_OBJECT_NAME);
        return configuration ? configuration->GetXOverWays(0) : -1;
    }
};

TEST_F(WayChangeAndRestart, ABandRaisedAroundTheWayChangeComesBackWithTheWays)
{
    struct sCase {
        char const* mName;
        bool mCommittedBeforeTheRaise;
        bool mTickBeforeTheRestart;
    } const cases[] = {
        {"raised before the commit, taken down at once", false, false},
        {"raised before the commit, taken down after its rebuild", false, true},
        {"raised after the rebuild, taken down before the band is designed", true, false},
        {"raised after the rebuild and designed", true, true},
    };
    std::vector<tWords> const designed = DesignedWords();
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.mName);
        ResetPage();
        nOfflineUnit::TearDown(mUnit);
        QFile::remove(cFileLocations::NonVolatileFilePath());
        ASSERT_TRUE(RebuildUnit());
        QByteArray const limiterByDefault = StatusOf(LIMITER);
        Send(LIMITER, PARAMETER_BASE + 0, QByteArray::fromHex("7a00"));   // threshold -6 dB
        QByteArray const limiter = StatusOf(LIMITER);
        ASSERT_NE(limiter, limiterByDefault);

        GiveZoneOneThreeWays();
        if (c.mCommittedBeforeTheRaise)
            ASSERT_TRUE(TickAndLink());
        RaiseTheBand();
        if (c.mTickBeforeTheRestart) {
            ASSERT_TRUE(TickAndLink());
            EXPECT_EQ(WaysOfZoneOne(), 3);
            auto* geq = FindRegistered<cGraphicEQUnit>(GEQ);
            ASSERT_NE(geq, nullptr);
            EXPECT_EQ(geq->GetFader(BAND), RAISED);
            EXPECT_EQ(StatusOf(LIMITER), limiter);
        }

        ASSERT_TRUE(RebuildUnit());
        EXPECT_EQ(WaysOfZoneOne(), 3);
        EXPECT_NE(FindRegistered<cNetObject>("GEQ, XOver Zone 01 Way 03 - 03"), nullptr);
        auto* geq = FindRegistered<cGraphicEQUnit>(GEQ);
        ASSERT_NE(geq, nullptr);
        EXPECT_TRUE(geq->Cells().WereValid());
        EXPECT_EQ(geq->GetFader(BAND), RAISED);
        EXPECT_NE(WordsOf(geq->GetBandWords(BAND)), WordsOf(cGraphicEQUnit::DefaultWords(BAND)));
        for (int band = 0; band < cGraphicEQUnit::BANDS; ++band)
            EXPECT_EQ(WordsOf(geq->GetBandWords(band)), designed[band]) << "band " << band;
        EXPECT_FALSE(geq->IsGraphicDirty());
        EXPECT_EQ(StatusOf(LIMITER), limiter);
    }
}

} // namespace

}  // namespace test_way_change_and_restart
