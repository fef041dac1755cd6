// The transfer curves of the compressor and limiter graphs: the compressor's curve follows the
// hard-knee law (and bends early with a soft knee), places its threshold and ratio handles,
// and refuses ratio indexes the table does not have; the limiter's line is the 45-degree line
// up to the threshold and flat above it.
#include "LogCapture.h"

#include "SystemManager/ProcessingPages/CompQmlBackEnd.h"
#include "SystemManager/ProcessingPages/LimiterQMLBackEnd.h"
#include "SystemManager/ProcessingPages/QPainterPathWrapper.h"

#include <QPainterPath>
#include <QSignalSpy>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace test_dynamics_graphs {

namespace
{

constexpr double SIZE = 264.0;   // 4 px per dB on both axes

// Graph level (dB, +20 at the top) of a pixel row.
double LevelOfY(double y) { return 20.0 - y / SIZE * 66.0; }
// Graph level of column i of n.
double LevelOfColumn(int i, int n) { return 20.0 - 66.0 * (1.0 - double(i) / double(n + 1)); }

struct sCurve {
    cCompQmlBackEnd item;
    sCurve(int points, double threshold, int ratio, bool softKnee)
    {
        item.setHeight(SIZE);
        item.setNumberOfPoints(points);
        item.setThreshold(threshold);
        item.setRatio(ratio);
        item.setSoftKnee(softKnee);
    }
    QPainterPath Path() const { return item.PathWrapper()->path(); }
    // The output level at column i (the path leaves out a point where it already is: column 0
    // when it lies on the start).
    double Out(int i) const
    {
        QPainterPath const path = Path();
        for (int e = path.elementCount() - 1; e >= 0; --e)
            if (path.elementAt(e).x == i)
                return LevelOfY(path.elementAt(e).y);
        ADD_FAILURE() << "no point at column " << i;
        return 0;
    }
};

TEST(cCompressorGraph, FollowsTheHardKneeLawAboveTheThresholdAndUnityBelow)
{
    struct sCase {
        double threshold;
        int ratio;
        double slope;
    };
    sCase const cases[] = {{0, 16, 1 / 2.0}, {-20, 24, 1 / 4.0}, {-10, 40, 1 / 60.0}, {5, 0, 1.0}};
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.threshold);
        sCurve curve(264, c.threshold, c.ratio, false);
        QPainterPath const path = curve.Path();
        // The start, then one point per column (column 0 lies on the start).
        ASSERT_EQ(path.elementCount(), 264);
        EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(0, SIZE));
        for (int i : {0, 30, 100, 180, 263}) {
            double const in = LevelOfColumn(i, 264);
            double const expected = in <= c.threshold ? in : c.threshold + (in - c.threshold) * c.slope;
            EXPECT_NEAR(curve.Out(i), expected, 1e-6) << i;
        }
        // The threshold handle: the first column at or above the threshold, half a column back.
        int first = 0;
        while (LevelOfColumn(first, 264) < c.threshold - 1e-9)
            ++first;
        EXPECT_DOUBLE_EQ(curve.item.thresholdDragPoint().x(), first - 0.5);
        // The ratio handle: path element N - 12.
        EXPECT_EQ(curve.item.ratioDragPoint(), QPointF(path.elementAt(264 - 12)));
    }
}

TEST(cCompressorGraph, ASoftKneeBendsAbout14dBBelowTheThresholdAndCompressesAtIt)
{
    sCurve curve(660, -10, 16, true);   // 10 columns per dB
    // The knee's quadratic turns positive about 13.9 dB below the threshold: the handle is there.
    double const handle = LevelOfColumn(int(curve.item.thresholdDragPoint().x() + 0.5), 660);
    EXPECT_NEAR(handle, -23.9, 0.2);
    for (int i = 0; LevelOfColumn(i, 660) < handle - 0.05; i += 7)
        EXPECT_NEAR(curve.Out(i), LevelOfColumn(i, 660), 1e-9) << i;
    // At the threshold itself the output is already below the input, and further up the
    // curve approaches the 2:1 line.
    int at = 0;
    while (LevelOfColumn(at, 660) < -10.0)
        ++at;
    EXPECT_LT(curve.Out(at), LevelOfColumn(at, 660) - 0.5);
    EXPECT_NEAR(curve.Out(659), -10 + (LevelOfColumn(659, 660) + 10) / 2, 1.5);
}

TEST(cCompressorGraph, OutOfTableRatiosAndFewPointsAreRefusedOrRaised)
{
    cLogCapture log;
    sCurve curve(100, -10, 20, false);
    QSignalSpy ratio(&curve.item, &cCompQmlBackEnd::ratioChanged);
    QSignalSpy path(curve.item.PathWrapper(), &QPainterPathWrapper::pathChanged);
    for (int bad : {41, -1, 1000})
        curve.item.setRatio(bad);
    EXPECT_EQ(log.ErrorCount(QStringLiteral("setRatio out of bounds")), 3);
    curve.item.setRatio(20);
    EXPECT_EQ(curve.item.ratio(), 20);
    EXPECT_EQ(ratio.count(), 0);
    EXPECT_EQ(path.count(), 0);

    // A threshold above every column keeps the handle where it was.
    QPointF const handle = curve.item.thresholdDragPoint();
    curve.item.setThreshold(25);
    EXPECT_EQ(curve.item.thresholdDragPoint(), handle);
    EXPECT_EQ(path.count(), 1);
    // Values that are no numbers change nothing.
    curve.item.setThreshold(std::numeric_limits<double>::quiet_NaN());
    curve.item.setMakeUpGain(std::numeric_limits<double>::infinity());
    EXPECT_EQ(curve.item.threshold(), 25);
    EXPECT_EQ(curve.item.makeUpGain(), 0);

    QSignalSpy points(&curve.item, &cCompQmlBackEnd::numberOfPointsChanged);
    curve.item.setNumberOfPoints(5);
    EXPECT_EQ(curve.item.numberOfPoints(), 20);
    ASSERT_EQ(points.count(), 1);
    EXPECT_EQ(points.at(0).at(0).toInt(), 20);
    EXPECT_EQ(curve.Path().elementCount(), 20);
    curve.item.setNumberOfPoints(1 << 30);
    EXPECT_EQ(curve.item.numberOfPoints(), cCompQmlBackEnd::MAX_POINTS);

    curve.item.setMakeUpGain(6.6);
    EXPECT_DOUBLE_EQ(curve.item.yPixelMakeupGain(), -0.1);
}

TEST(cLimiterGraph, TheLineRisesAtFortyFiveDegreesToTheThresholdAndStaysFlat)
{
    cLimiterQMLBackEnd item;
    item.setWidth(420);
    item.setHeight(420);
    struct sCase {
        float threshold;
        QPointF knee;
    };
    sCase const cases[] = {{-22, {0, 420}}, {20, {420, 0}}, {0, {220, 200}}, {-12, {100, 320}}};
    for (sCase const& c : cases) {
        item.setThreshold(c.threshold);
        // A knee on a corner is one point with it.
        QPainterPath const path = item.PathWrapper()->path();
        ASSERT_GE(path.elementCount(), 2);
        EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(0, 420));
        QPointF const last = path.elementAt(path.elementCount() - 1);
        EXPECT_NEAR(last.x(), 420, 1e-9);
        EXPECT_NEAR(last.y(), c.knee.y(), 1e-3) << c.threshold;
        EXPECT_TRUE(path.elementCount() == 3 || c.threshold == -22 || c.threshold == 20);
        QPointF const knee = path.elementCount() == 3 ? QPointF(path.elementAt(1)) : c.knee;
        EXPECT_NEAR(knee.x(), c.knee.x(), 1e-3) << c.threshold;
        EXPECT_NEAR(knee.y(), c.knee.y(), 1e-3) << c.threshold;
    }
    cLogCapture log;
    item.setThreshold(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(item.threshold(), -12);
    EXPECT_TRUE(log.HasError(QStringLiteral("Limiter graph")));
}

} // namespace

}  // namespace test_dynamics_graphs
