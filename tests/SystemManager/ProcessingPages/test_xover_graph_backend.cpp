// The crossover graph against zones of an offline unit in this process: its fixed scale, the
// ways' outlines from the zone's crossover frequencies and slopes (flat on top, or peaked
// where close corners meet), nothing for a zone without ways, and one redraw per burst.
#include "InputStripUnitFixture.h"
#include "OfflineUnit.h"

#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/ProcessingPages/XOverGraphBackend.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/ValueConversions.h"

#include <QPainterPath>
#include <QSignalSpy>
#include <cmath>

#include <gtest/gtest.h>

namespace test_xover_graph_backend {

namespace
{

class cXOverGraphTest : public cInputStripUnitFixture
{
protected:
    cXOverGraphBackend* Graph() { return SM().xoverGraphBackend(); }
    cZoneChannelBackend* Zone(int zone) { return SM().zoneChannelBackend(zone); }

    // Zone 1 of a ZRX-64 (mixes to spare) at the given ways, linked.
    bool ZoneWithWays(int ways)
    {
        if (!RunOffline(nZRXUnitType::ZRX_64_BRINDLET))
            return false;
        cZoneChannelBackend* zone = Zone(0);
        // A ZRX-64's strips take long to link on a loaded machine, and new ways rebuild every
        // zone on the unit, so every zone links again.
        if (!WaitFor([zone] { return zone->channelConnectionCompleted(); }, 90000))
            return false;
        zone->setXOversConfig(ways);
        if (!WaitFor([this, zone, ways] { return zone->numberOfXOvers() == ways && !SM().isBusy(); }, 120000)) {
            ADD_FAILURE() << "zone 1 has " << zone->numberOfXOvers() << " ways";
            return false;
        }
        if (!nOfflineUnit::WaitForSettingsAtRest(SM().OfflineUnit())) {
            ADD_FAILURE() << "the unit did not take its settings back";
            return false;
        }
        if (!WaitFor([] { return !gSystemBuilder || !gSystemBuilder->IsBusy(); }, 120000)) {
            sParameterLinkingCommand const head = gSystemBuilder->GetHead();
            ADD_FAILURE() << "the links are still being made: " << gSystemBuilder->GetMade() << " of "
                          << gSystemBuilder->GetRequested() << ", now " << head.mSourcePath << " to "
                          << head.mDestinationPath;
            return false;
        }
        return true;
    }
    // Crossover frequencies and slopes as the unit would report them.
    void SetCrossover(int point, UWORD word, int lowerSlope, int higherSlope)
    {
        cZoneChannelBackend* zone = Zone(0);
        cParamHubCCDriver* freq[3] = {zone->xoverFreq0Driver(), zone->xoverFreq1Driver(), zone->xoverFreq2Driver()};
        freq[point]->setValueFromHub(word);
        zone->XOverSlopeDriver(2 * point)->setValueFromHub(UBYTE(4 + lowerSlope));     // low-pass family
        zone->XOverSlopeDriver(2 * point + 1)->setValueFromHub(UBYTE(10 + higherSlope));   // high-pass family
    }
    bool Redrawn(int before)
    {
        return WaitFor([this, before] { return Graph()->Updates() > before && !Graph()->UpdateScheduled(); }, 5000);
    }
    static bool Near(QPointF a, QPointF b) { return std::abs(a.x() - b.x()) < 0.01 && std::abs(a.y() - b.y()) < 0.01; }
};

// The scale: decade lines major, the others minor, inside the left margin nothing; the labels of
// the frequencies along the bottom and of the levels at the left.
TEST_F(cXOverGraphTest, TheScaleIsFixedAndLabelled)
{
    cXOverGraphBackend* graph = Graph();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->uwordFMin(), 10699);
    EXPECT_EQ(graph->uwordFMax(), 56621);
    EXPECT_FLOAT_EQ(graph->xFMin(), 0.0f);
    EXPECT_FLOAT_EQ(graph->xFMax(), 750.0f);
    EXPECT_FLOAT_EQ(graph->ydBMin(), 180.5f);
    EXPECT_FLOAT_EQ(graph->ydBMax(), 0.5f);
    EXPECT_EQ(graph->zone(), -1);

    QVariantList const major = graph->scaleLines(true);
    QVariantList const minor = graph->scaleLines(false);
    // 100 Hz, 1 kHz, 10 kHz and the 0 dB line; 30-90 Hz, 200-900 Hz, 2-9 kHz and four levels.
    ASSERT_EQ(major.size(), 4);
    EXPECT_EQ(minor.size(), 7 + 8 + 8 + 4);
    EXPECT_EQ(int(major.at(0).toMap().value("x").toDouble()), int(graph->XOfWord(FreqToUWORD(100.0))));
    EXPECT_DOUBLE_EQ(major.at(3).toMap().value("y").toDouble(), 20.0);   // 0 dB
    EXPECT_EQ(graph->ScaleMajorPath()->path().elementCount(), 8);
    for (QVariant const& line : minor)
        EXPECT_GE(line.toMap().value("x").toDouble(), 0.0);

    QStringList texts;
    for (cPEQScaleText const* text : graph->ScaleTexts())
        texts << text->scaleText();
    EXPECT_EQ(texts, (QStringList{"50", "100", "200", "500", "1k", "2k", "5k", "10k", "0", "-6", "-12", "-20", "-30"}));
    EXPECT_FLOAT_EQ(float(graph->ScaleTexts().at(0)->position().y()), 174.0f);
    EXPECT_FLOAT_EQ(float(graph->ScaleTexts().at(9)->position().y()), cXOverGraphBackend::YOfLevel(-6));
    EXPECT_FLOAT_EQ(float(graph->ScaleTexts().at(9)->position().x()), 6.0f);

    EXPECT_EQ(graph->lineColour(0), QColor(Qt::white));
    EXPECT_EQ(graph->lineColour(1), QColor(Qt::yellow));
    EXPECT_EQ(graph->lineColour(2), QColor(Qt::cyan));
    EXPECT_EQ(graph->lineColour(3), QColor(Qt::red));
    EXPECT_EQ(graph->lineColour(-1), QColor(Qt::red));
    int const slopes[][3] = {{0, 12, -12}, {1, 18, -18}, {2, 24, -24}, {3, 12, -12}, {4, 24, -24}, {5, 6, -6},
                             {6, 24, -24}, {-4, 24, -24}};
    for (auto const& s : slopes) {
        EXPECT_EQ(cXOverGraphBackend::SlopeDbPerOctave(s[0], false), s[1]);
        EXPECT_EQ(cXOverGraphBackend::SlopeDbPerOctave(s[0], true), s[2]);
    }
    EXPECT_EQ(graph->wordAtX(-30), 10699);
    EXPECT_EQ(graph->wordAtX(2000), 56621);
}

// Two ways: the low way starts at 0 dB on the left edge and falls from its corner; the high
// way rises to it and runs on beyond the right edge.
TEST_F(cXOverGraphTest, TwoWaysMeetAtTheirCrossover)
{
    ASSERT_TRUE(ZoneWithWays(2));
    cXOverGraphBackend* graph = Graph();
    QSignalSpy ways(graph, &cXOverGraphBackend::numberOfXOversChanged);
    SetCrossover(0, 30000, 2, 2);   // Butterworth 24 both sides
    int const before = graph->Updates();
    graph->setZone(0);
    ASSERT_TRUE(Redrawn(before));
    EXPECT_EQ(graph->numberOfXOvers(), 2);
    EXPECT_GE(ways.count(), 1);
    EXPECT_FLOAT_EQ(graph->xFreq0(), graph->XOfWord(30000));

    float const y0 = cXOverGraphBackend::YOfLevel(0), yBottom = cXOverGraphBackend::YOfLevel(-35);
    double const a = 4608.0 / 24, b = 4608.0 / -24;
    QList<QPointF> const low = graph->WayPoints(0);
    ASSERT_EQ(low.size(), 3);
    EXPECT_TRUE(Near(low.at(0), QPointF(0, y0)));
    EXPECT_TRUE(Near(low.at(1), QPointF(graph->XOfWord(30000 + 3 * b), y0)));
    EXPECT_TRUE(Near(low.at(2), QPointF(graph->XOfWord(30000 + b * -32), yBottom)));
    QList<QPointF> const high = graph->WayPoints(1);
    ASSERT_EQ(high.size(), 3);
    EXPECT_TRUE(Near(high.at(0), QPointF(graph->XOfWord(30000 + a * -32), yBottom)));
    EXPECT_TRUE(Near(high.at(1), QPointF(graph->XOfWord(30000 + 3 * a), y0)));
    EXPECT_NEAR(high.at(2).x(), 755.3, 0.1);
    EXPECT_TRUE(graph->WayPoints(2).isEmpty());
    EXPECT_EQ(graph->WayPath(1)->path().elementCount(), 3);
    EXPECT_EQ(graph->linePoints(1).size(), 3);
    EXPECT_TRUE(graph->linePoints(7).isEmpty());
}

// A middle way whose corners are close peaks where its sides meet, below 0 dB; a slope index
// outside the family draws at 24 dB per octave.
TEST_F(cXOverGraphTest, AMiddleWayWithCloseCornersPeaksWhereItsSidesMeet)
{
    ASSERT_TRUE(ZoneWithWays(3));
    cXOverGraphBackend* graph = Graph();
    SetCrossover(0, 30000, 0, 0);   // the middle way's high-pass side: Butterworth 12
    SetCrossover(1, 30100, 1, 1);   // its low-pass side: Butterworth 18
    int before = graph->Updates();
    graph->setZone(0);
    ASSERT_TRUE(Redrawn(before));
    double const a = 4608.0 / 12, b = 4608.0 / -18, d = a - b;
    double const t = (30100 - 30000 - 3 * d) / d;
    ASSERT_LT(t, 0);
    QList<QPointF> const middle = graph->WayPoints(1);
    ASSERT_EQ(middle.size(), 3);
    EXPECT_TRUE(Near(middle.at(1), QPointF(graph->XOfWord(30000 + a * (t + 3)), cXOverGraphBackend::YOfLevel(t))));
    EXPECT_GT(middle.at(1).y(), cXOverGraphBackend::YOfLevel(0));

    // Far apart, flat on top: four corner points.
    SetCrossover(1, 45000, 1, 9);   // 9 is no slope of the family: 24 dB per octave
    before = graph->Updates();
    emit Zone(0)->xoverDetailsChanged();
    ASSERT_TRUE(Redrawn(before));
    ASSERT_EQ(graph->WayPoints(1).size(), 4);
    QList<QPointF> const top = graph->WayPoints(2);
    ASSERT_EQ(top.size(), 3);
    EXPECT_TRUE(Near(top.at(1), QPointF(graph->XOfWord(45000 + 3 * (4608.0 / 24)), cXOverGraphBackend::YOfLevel(0))));
}

// A zone without ways, or none at all: no outlines, and the ways and positions stay as they
// were. A burst of changes within 20 ms redraws once.
TEST_F(cXOverGraphTest, NoWaysDrawNothingAndABurstRedrawsOnce)
{
    ASSERT_TRUE(ZoneWithWays(2));
    cXOverGraphBackend* graph = Graph();
    int before = graph->Updates();
    graph->setZone(0);
    ASSERT_TRUE(Redrawn(before));
    float const x0 = graph->xFreq0();

    before = graph->Updates();
    for (int k = 0; k < 10; ++k) {
        SetCrossover(0, UWORD(28000 + 100 * k), k % 6, k % 6);
        graph->ScheduleUpdate();
    }
    ASSERT_TRUE(Redrawn(before));
    EXPECT_EQ(graph->Updates(), before + 1);
    EXPECT_FLOAT_EQ(graph->xFreq0(), graph->XOfWord(28900));

    before = graph->Updates();
    graph->setZone(3);   // a zone without ways
    ASSERT_TRUE(Redrawn(before));
    for (int w = 0; w < cXOverGraphBackend::MAX_WAYS; ++w) {
        EXPECT_TRUE(graph->WayPoints(w).isEmpty()) << w;
        EXPECT_TRUE(graph->WayPath(w)->path().isEmpty()) << w;
    }
    EXPECT_EQ(graph->numberOfXOvers(), 2);
    EXPECT_FLOAT_EQ(graph->xFreq0(), graph->XOfWord(28900));
    before = graph->Updates();
    graph->setZone(-1);
    ASSERT_TRUE(Redrawn(before));
    EXPECT_TRUE(graph->WayPoints(0).isEmpty());
    EXPECT_NE(x0, graph->xFreq0());
}

} // namespace

}  // namespace test_xover_graph_backend
