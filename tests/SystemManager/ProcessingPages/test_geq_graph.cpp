// The graphic EQ's response graph and its coefficient driver, through the real router: band
// records sent to the driver's network object reach the graph, which sums the bands' biquad
// magnitudes per pixel column (pass-through bands draw the 0 dB line, a zero numerator
// -80 dB), coalesces a burst into one pass on a 0 ms timer, recomputes on resize and ignores
// what it cannot use. Records shorter than their layout are dropped with a trace.
#include "EventLoopWait.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "SystemManager/ProcessingPages/GEQDriver.h"
#include "SystemManager/ProcessingPages/GEQGraphBackend.h"
#include "SystemManager/ProcessingPages/QPainterPathWrapper.h"
#include "UnitFirmware/Core/Processing/GraphicEqCorrection.h"
#include "QtGUIComponents/QQmlVariantListModel.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QPainterPath>
#include <QSignalSpy>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

namespace test_geq_graph {

namespace
{
constexpr SLONG UNITY = 1 << 28;

QByteArray Record(int band, SLONG a0, SLONG a1 = 0, SLONG a2 = 0, SLONG b1 = 0, SLONG b2 = 0)
{
    QByteArray data(1, char(band));
    for (SLONG v : {a0, a1, a2, b1, b2})
        for (int shift = 24; shift >= 0; shift -= 8)
            data.append(char((ULONG(v) >> shift) & 0xFF));
    return data;
}

// A peaking filter of gain dB at f Hz (96 kHz), in the graph's coefficient form.
sGEQBandData Peak(double f, double dB, double q = 4.3)
{
    double const A = std::pow(10.0, dB / 40.0);
    double const w = 2 * M_PI * f / 96000.0;
    double const alpha = std::sin(w) / (2 * q);
    double const a0 = 1 + alpha / A;
    auto word = [](double v) { return SLONG(std::lround(v * UNITY)); };
    return {word((1 + alpha * A) / a0), word(-2 * std::cos(w) / a0), word((1 - alpha * A) / a0),
            word(2 * std::cos(w) / a0), word(-(1 - alpha / A) / a0)};
}

class cGEQGraphTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        {
            cSyscallMessagesPollLocker lock;
            mUnit = std::make_unique<cRecordingNetObject>("Test GEQ Source", 1);
        }
        mDriver = std::make_unique<cGEQDriver>("Test GEQ Graph Driver", 28);
    }
    void TearDown() override
    {
        mGraph.reset();
        mDriver.reset();
        {
            cSyscallMessagesPollLocker lock;
            mUnit.reset();
        }
        cSyscallFixture::TearDown();
    }

    // A message to the driver's network object as the unit sends it.
    void SendToDriver(UWORD method, QByteArray const& data)
    {
        {
            cSyscallMessagesPollLocker lock;
            UWORD const handle = gRegistryRouter->FindHandle("Test GEQ Graph Driver");
            mUnit->Send(LOCAL_CONNECTION_ID, handle, method, data);
        }
        Pump();
    }
    void SendAllBands(sGEQBandData const& d)
    {
        for (int b = 0; b < 28; ++b)
            SendToDriver(cGEQNetObject::BAND_DATA, Record(b, d.a0, d.a1, d.a2, d.b1, d.b2));
    }
    cGEQGraphBackend& Graph(double width = 700, double height = 150)
    {
        mGraph = std::make_unique<cGEQGraphBackend>();
        mGraph->setWidth(width);
        mGraph->setHeight(height);
        mGraph->setDriver(mDriver.get());
        return *mGraph;
    }
    // Runs the pending evaluation pass.
    bool Evaluate()
    {
        return nTestEvents::WaitFor([this] { return !mGraph->EvaluationPending(); }, 5000);
    }

    std::unique_ptr<cRecordingNetObject> mUnit;
    std::unique_ptr<cGEQDriver> mDriver;
    std::unique_ptr<cGEQGraphBackend> mGraph;
};

// 28 pass-through bands draw the 0 dB line; one zeroed numerator pulls every column to -80 dB;
// a boosted band lifts the curve around its centre only.
TEST_F(cGEQGraphTest, BandsSumToTheCurveOneSamplePerColumn)
{
    cGEQGraphBackend& graph = Graph(700, 150);
    QSignalSpy path(graph.path(), &QPainterPathWrapper::pathChanged);
    SendAllBands({UNITY, 0, 0, 0, 0});
    SendToDriver(cGEQNetObject::REDRAW, QByteArray(1, 0));
    ASSERT_TRUE(Evaluate());
    EXPECT_EQ(path.count(), 1);   // one pass, one path
    double const zeroLine = 150.0 * 24 / 54 + 0.5;
    ASSERT_EQ(graph.TotalY().size(), 700u);
    for (double y : graph.TotalY())
        ASSERT_NEAR(y, zeroLine, 1e-9);
    QPolygonF const points = graph.CurvePoints();
    ASSERT_FALSE(points.isEmpty());
    EXPECT_EQ(points.first(), QPointF(0, zeroLine));
    EXPECT_EQ(points.last(), QPointF(699, zeroLine));
    EXPECT_LT(points.size(), 400);   // a straight line keeps every second point only
    EXPECT_EQ(graph.path()->path().elementCount(), points.size());

    SendToDriver(cGEQNetObject::BAND_DATA, Record(5, 0));
    SendToDriver(cGEQNetObject::REDRAW, QByteArray(1, 0));
    ASSERT_TRUE(Evaluate());
    for (double level : graph.TotalCurve())
        ASSERT_NEAR(level, -80.0, 1e-9);

    // Band 15 (1 kHz) up 12 dB, the rest pass through: the peak near 1 kHz, flat far away.
    SendToDriver(cGEQNetObject::BAND_DATA, Record(5, UNITY));
    sGEQBandData const peak = Peak(1000, 12);
    SendToDriver(cGEQNetObject::BAND_DATA, Record(15, peak.a0, peak.a1, peak.a2, peak.b1, peak.b2));
    SendToDriver(cGEQNetObject::REDRAW, QByteArray(1, 0));
    ASSERT_TRUE(Evaluate());
    int const atPeak = int(std::lround(graph.getGraphPosFromFreq(1000)));
    EXPECT_NEAR(graph.TotalCurve()[atPeak], 12.0, 1.0);
    EXPECT_NEAR(graph.TotalCurve()[0], 0.0, 0.1);
    EXPECT_NEAR(graph.TotalCurve()[699], 0.0, 0.1);
    EXPECT_LT(graph.TotalY()[atPeak], zeroLine - 12 * 150 / 54.0 + 5);
}

// Every band flat as the unit designs it, words as the unit sends them: the 0 dB line down to
// the lowest column (within the few hundredths of a decibel the DSP's 24 fractional bits leave),
// as the DSP running those words with their low four bits cleared sounds; taken as sent they
// read about +1 dB below 40 Hz. A band cut by 6 dB as designed reads about -6 dB at its centre.
TEST_F(cGEQGraphTest, AFlatGraphicEqAsTheUnitDesignsItDrawsTheZeroLine)
{
    cGEQGraphBackend& graph = Graph(700, 150);
    cGraphicEqCorrection const designs;
    auto send = [&](int band, sBiquadWords const& w) {
        SendToDriver(cGEQNetObject::BAND_DATA, Record(band, w.b0, w.b1, w.b2, w.a1, w.a2));
    };
    for (int b = 0; b < 28; ++b)
        send(b, designs.FlatWords(b));
    SendToDriver(cGEQNetObject::REDRAW, QByteArray(1, 0));
    ASSERT_TRUE(Evaluate());
    std::vector<double> const& curve = graph.TotalCurve();
    ASSERT_EQ(curve.size(), 700u);
    for (size_t x = 0; x < curve.size(); ++x)
        ASSERT_NEAR(curve[x], 0.0, 0.1) << "column " << x;

    send(1, designs.BandWords(-6.0, 1));
    SendToDriver(cGEQNetObject::REDRAW, QByteArray(1, 0));
    ASSERT_TRUE(Evaluate());
    EXPECT_NEAR(graph.TotalCurve()[size_t(std::lround(graph.getGraphPosFromFreq(39.37)))], -6.0, 0.5);
    EXPECT_NEAR(graph.TotalCurve()[699], 0.0, 0.1);
}

// The graph's positions: +24 dB at the top edge, -30 dB at the bottom; frequencies on the
// frequency-word axis.
TEST_F(cGEQGraphTest, PositionsOfGainsAndFrequencies)
{
    cGEQGraphBackend& graph = Graph(700, 150);
    EXPECT_DOUBLE_EQ(graph.getGraphPosFromGain(24), 0.5);
    EXPECT_DOUBLE_EQ(graph.getGraphPosFromGain(-30), 150.5);
    EXPECT_DOUBLE_EQ(graph.getGraphPosFromGain(0), 150.0 * 24 / 54 + 0.5);
    EXPECT_NEAR(graph.getGraphPosFromFreq(30), 0.0, 1e-3);
    EXPECT_NEAR(graph.getGraphPosFromFreq(22500), 700.0, 1e-3);
    EXPECT_GT(graph.getGraphPosFromFreq(1000), graph.getGraphPosFromFreq(999));
    ASSERT_EQ(graph.bandLabels()->count(), 28);
    EXPECT_EQ(graph.bandLabels()->get(0).toString(), QStringLiteral("31"));
    EXPECT_EQ(graph.bandLabels()->get(18).toString(), QStringLiteral("2k"));
    EXPECT_EQ(graph.bandLabels()->get(27).toString(), QStringLiteral("16k"));
    EXPECT_DOUBLE_EQ(graph.bandFrequencies()->get(15).toDouble(), 1000.0);
}

// The same coefficients again emit nothing; a band the EQ does not have and records shorter
// than their layout are dropped (traced); bypass follows the unit's byte.
TEST_F(cGEQGraphTest, TheDriverTakesOnlyWholeNewRecords)
{
    cGEQGraphBackend& graph = Graph();
    QSignalSpy band(mDriver.get(), &cGEQDriverInterface::BandDataChanged);
    QSignalSpy bypass(mDriver.get(), &cGEQDriverInterface::BypassedChanged);
    QSignalSpy graphBypass(&graph, &cGEQGraphBackend::bypassedChanged);

    SendToDriver(cGEQNetObject::BAND_DATA, Record(3, UNITY, 7));
    SendToDriver(cGEQNetObject::BAND_DATA, Record(3, UNITY, 7));
    EXPECT_EQ(band.count(), 1);
    EXPECT_EQ(mDriver->GetBandData(3).a1, 7);

    mLog.Clear();
    struct sBad {
        char const* what;
        QByteArray data;
    };
    QList<sBad> const bad = {{"one byte short", Record(4, UNITY).left(20)},
                             {"index only", QByteArray(1, char(4))},
                             {"empty", QByteArray()},
                             {"band 28", Record(28, UNITY)},
                             {"band 255", Record(255, UNITY)}};
    for (sBad const& b : bad)
        SendToDriver(cGEQNetObject::BAND_DATA, b.data);
    EXPECT_EQ(band.count(), 1);
    EXPECT_EQ(mDriver->GetBandData(4), sGEQBandData());
    EXPECT_EQ(mLog.ErrorCount(QStringLiteral("band record of")), 3) << mLog.Errors().join('\n').toStdString();
    EXPECT_EQ(mLog.ErrorCount(QStringLiteral("of 28; ignored")), 2);
    EXPECT_EQ(mDriver->GetBandData(200), sGEQBandData());

    SendToDriver(cGEQNetObject::BYPASS, QByteArray());
    EXPECT_TRUE(mLog.HasError(QStringLiteral("bypass without its byte")));
    SendToDriver(cGEQNetObject::BYPASS, QByteArray(1, 2));
    SendToDriver(cGEQNetObject::BYPASS, QByteArray(1, 1));
    EXPECT_EQ(bypass.count(), 1);
    EXPECT_TRUE(mDriver->IsBypassed());
    EXPECT_TRUE(graph.bypassed());
    EXPECT_EQ(graphBypass.count(), 1);
    SendToDriver(cGEQNetObject::BYPASS, QByteArray(1, 0));
    EXPECT_FALSE(graph.bypassed());

    // The graph's own slot refuses bands it does not have.
    graph.SetBandData(28, UNITY, 0, 0, 0, 0);
    graph.SetBandData(-1, UNITY, 0, 0, 0, 0);
    EXPECT_EQ(mLog.ErrorCount(QStringLiteral("GEQ graph: band")), 2);
}

// Nothing is drawn before a positive size; a new width recomputes every band at the new
// columns once a driver is set; band messages are drawn without waiting for a redraw request
// (the unit's request may come before the last of its band records).
TEST_F(cGEQGraphTest, ResizingRecomputesAtTheNewColumns)
{
    SendAllBands({UNITY, 0, 0, 0, 0});
    mGraph = std::make_unique<cGEQGraphBackend>();
    mGraph->setDriver(mDriver.get());
    EXPECT_FALSE(mGraph->IsReady());
    ASSERT_TRUE(Evaluate());
    EXPECT_TRUE(mGraph->TotalCurve().empty());

    mGraph->setWidth(300);
    mGraph->setHeight(108);
    ASSERT_TRUE(Evaluate());
    ASSERT_EQ(mGraph->TotalY().size(), 300u);
    EXPECT_NEAR(mGraph->TotalY()[150], 48.5, 1e-9);

    SendToDriver(cGEQNetObject::BAND_DATA, Record(0, UNITY / 2));   // -6 dB everywhere
    ASSERT_TRUE(Evaluate());
    EXPECT_NEAR(mGraph->TotalCurve()[10], 20 * std::log10(0.5), 1e-6);
    QSignalSpy path(mGraph->path(), &QPainterPathWrapper::pathChanged);
    mGraph->setWidth(450);
    ASSERT_TRUE(Evaluate());
    EXPECT_EQ(path.count(), 1);
    ASSERT_EQ(mGraph->TotalCurve().size(), 450u);
    for (double level : mGraph->TotalCurve())
        ASSERT_NEAR(level, 20 * std::log10(0.5), 1e-6);
    mGraph->setWidth(450 * (1 + 1e-14));   // fuzzily the same: nothing
    EXPECT_FALSE(mGraph->EvaluationPending());
}

// The curve's simplification keeps the ends, every second point and the corners between.
TEST(cGEQCurveSimplification, KeepsEndsEverySecondPointAndCorners)
{
    QPolygonF line;
    for (int x = 0; x < 11; ++x)
        line << QPointF(x, 5);
    QPolygonF const kept = cGEQGraphBackend::SimplifyCurve(line);
    EXPECT_EQ(kept, QPolygonF({{0, 5}, {2, 5}, {4, 5}, {6, 5}, {8, 5}, {9, 5}, {10, 5}}));

    QPolygonF corner = line;
    corner[3] = QPointF(3, 5.2);   // 0.04 off the line: kept
    corner[5] = QPointF(5, 5.05);  // 0.0025: dropped
    QPolygonF const withCorner = cGEQGraphBackend::SimplifyCurve(corner);
    EXPECT_TRUE(withCorner.contains(QPointF(3, 5.2)));
    EXPECT_FALSE(withCorner.contains(QPointF(5, 5.05)));
    EXPECT_EQ(cGEQGraphBackend::SimplifyCurve(QPolygonF(QVector<QPointF>{{0, 1}, {1, 2}})).size(), 2);
}

} // namespace

}  // namespace test_geq_graph
