// The PEQ graph's back end and bands on their own (a driver of the test's): the axes, the
// scale's lines and labels, each filter type's sketched curve where no unit section is known,
// the band-pass band, drags and pinches of bands, the combined curve and its bypasses, the
// driver binding, and the curve simplification.
#include "LogCapture.h"

#include "SystemManager/PEQ/BandPassQmlBand.h"
#include "SystemManager/PEQ/PEQDriverInterface.h"
#include "SystemManager/PEQ/PEQQmlBackEnd2.h"
#include "SystemManager/PEQ/PEQQmlBand2.h"
#include "SystemManager/PEQ/PEQScaleText.h"
#include "SystemManager/ProcessingPages/QPainterPathWrapper.h"
#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/Processing/BiquadFunctions.h"

#include "EventLoopWait.h"

#include <QPainterPath>
#include <QQuickItem>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace test_peq_graph {

namespace
{

// A PEQ of the test's own: values kept per band, setters recorded.
class cFakePEQ : public cPEQDriverInterface
{
public:
    struct sBand {
        GAIN gain = 0;
        UWORD freq = 30000;
        UWORD width = 512;
        UWORD min = 10699;
        UWORD max = 56622;
        UBYTE type = 0;
        bool bypassed = false;
    };
    std::vector<sBand> bands = std::vector<sBand>(8);
    bool whole = false;
    // A section to hand out, when set.
    bool withSection = false;
    sPEQBandSection section;
    QStringList calls;

    GAIN GetGain(uint b) override { return b < 8 ? bands[b].gain : 0; }
    UWORD GetFreq(uint b) override { return b < 8 ? bands[b].freq : 0; }
    UWORD GetQualityFactor(uint b) override { return b < 8 ? bands[b].width : 0; }
    UWORD GetFreqMin(uint b) override { return b < 8 ? bands[b].min : 0; }
    UWORD GetFreqMax(uint b) override { return b < 8 ? bands[b].max : 0; }
    UBYTE GetType(uint b) override { return b < 8 ? bands[b].type : 0; }
    bool IsBypassed(uint b) override { return b < 8 && bands[b].bypassed; }
    bool IsFullyBypassed() override { return whole; }
    void SetBandGain(uint b, GAIN g) override { calls << QStringLiteral("gain %1 %2").arg(b).arg(g); }
    void SetBandFreq(uint b, UWORD f) override { calls << QStringLiteral("freq %1 %2").arg(b).arg(f); }
    void SetBandQualityFactor(uint b, UWORD q) override { calls << QStringLiteral("width %1 %2").arg(b).arg(q); }
    void SetBandFreqRange(uint, UWORD, UWORD) override {}
    void SetBandType(uint b, UBYTE t) override { calls << QStringLiteral("type %1 %2").arg(b).arg(t); }
    void SetBandBypassed(uint, bool) override {}
    void SetFullyBypassed(bool) override {}
    bool GetBandSection(uint, GAIN, UWORD, UWORD, UBYTE, sPEQBandSection& s) const override
    {
        if (withSection)
            s = section;
        return withSection;
    }
    // The flat section of a bypassed band, when set.
    bool withFlat = false;
    sPEQBandSection flat;
    bool GetBypassedBandSection(uint, UWORD, UWORD, UBYTE, sPEQBandSection& s) const override
    {
        if (withFlat)
            s = flat;
        return withFlat;
    }
};

class cPEQGraphTest : public ::testing::Test
{
protected:
    // A graph of width x height with count PEQ bands, started as the QML graph starts it.
    void Make(int width = 500, int height = 300, int count = 8, int gainMin = -20, int gainMax = 20)
    {
        mGraph = std::make_unique<cPEQQmlBackEnd2>();
        mGraph->setGainRangeMin(gainMin);
        mGraph->setGainRangeMax(gainMax);
        for (int b = 0; b < count; ++b) {
            mBands.push_back(std::make_unique<cPEQQmlBand2>());
            mGraph->AppendBand(mBands.back().get());
        }
        mGraph->setQMLPEQObjectAndStart(nullptr);
        mGraph->setHeight(height);
        mGraph->setWidth(width);
        mGraph->setAllowSizeChanges(true);
        mGraph->InternalActionTick();
    }
    cPEQQmlBand2* Band(int b) { return mBands[size_t(b)].get(); }
    // Only band b takes part in the combined curve.
    void Alone(int b)
    {
        for (size_t k = 0; k < mBands.size(); ++k)
            mBands[k]->setAddToCombined(int(k) == b);
    }
    // The column of a frequency in Hz.
    int Column(double hz) const { return int(std::lround(mGraph->GetGraphPosFromFreq(FreqToUWORD(hz)))); }
    double At(cPEQQmlBand2* band, double hz) const { return band->Response()[size_t(Column(hz))]; }
    void Set(cPEQQmlBand2* band, int type, double dB, double hz, UWORD width)
    {
        band->SetType(UBYTE(type));
        band->SetGain(UWORD(GAIN(std::lround(dB * 256))));
        band->SetFrequency(FreqToUWORD(hz));
        band->SetQualityFactor(width);
        mGraph->InternalActionTick();
    }

    std::unique_ptr<cPEQQmlBackEnd2> mGraph;
    std::vector<std::unique_ptr<cPEQQmlBand2>> mBands;
};

TEST_F(cPEQGraphTest, AxesMapFrequencyWordsAndGainsToPixels)
{
    Make(500, 300);
    EXPECT_EQ(mGraph->PixelWidth(), 500);
    EXPECT_EQ(mGraph->PixelHeight(), 300);
    EXPECT_DOUBLE_EQ(mGraph->PixelsPerDB(), 300.0 / 40.0);
    EXPECT_EQ(mGraph->GetFreqFromGraphPos(0), 10699);
    EXPECT_EQ(mGraph->GetFreqFromGraphPos(500), 56621);
    EXPECT_EQ(mGraph->GetFreqFromGraphPos(900), 56621);   // beyond the width: the right edge
    EXPECT_EQ(mGraph->GetFreqFromGraphPos(250), 10699 + (56621 - 10699) * 250 / 500);
    EXPECT_DOUBLE_EQ(mGraph->GetGraphPosFromFreq(56621), 500.0);
    EXPECT_DOUBLE_EQ(mGraph->GetGraphPosFromFreq(10699), 0.0);
    EXPECT_NEAR(mGraph->GetGraphPosFromFreq(FreqToUWORD(1000)), 500.0 * std::log(1000 / 20.0) / std::log(1000.0), 0.1);
    EXPECT_DOUBLE_EQ(mGraph->GetGraphPosFromGain(20), 0.5);
    EXPECT_DOUBLE_EQ(mGraph->GetGraphPosFromGain(0), 150.5);
    EXPECT_DOUBLE_EQ(mGraph->GetGraphPosFromGain(-20), 300.5);
    EXPECT_EQ(mGraph->GetGainFromGraphPos(0), 20 * 256);
    EXPECT_EQ(mGraph->GetGainFromGraphPos(150), 0);
    EXPECT_EQ(mGraph->GetGainFromGraphPos(300), -20 * 256);
    EXPECT_EQ(mGraph->GetGainFromGraphPos(5000), -20 * 256);   // below the bottom: the bottom
    EXPECT_DOUBLE_EQ(mGraph->zeroYPos(), 150.5);
}

// Lines at 20, 12, 6, 0, -6, -12 and -20 dB where they fit inside the graph, labelled with
// the gain (a cut with its minus sign); frequency labels from 50 Hz to 10 kHz; the 0 dB line and the decades major.
TEST_F(cPEQGraphTest, ScaleLinesAndLabelsFitTheRange)
{
    struct sCase {
        int min, max;
        QStringList gains;
    };
    sCase const cases[] = {
        {-20, 20, {"12", "6", "0", "-6", "-12"}},   // the ±20 lines fall on the edges
        {-24, 24, {"20", "12", "6", "0", "-6", "-12", "-20"}},
        {-20, 2, {"0", "-6", "-12"}},   // the side chain's range: every label a cut
        {-2, 30, {"20", "12", "6", "0"}},
    };
    for (sCase const& c : cases) {
        mBands.clear();
        Make(500, 300, 0, c.min, c.max);
        QStringList frequencies;
        QStringList gains;
        for (cPEQScaleText const* t : mGraph->ScaleTexts()) {
            bool const onAxis = std::abs(t->position().y() - 300.0) < 1e-9;
            (onAxis ? frequencies : gains) << t->scaleText();
            if (!onAxis) {
                EXPECT_GT(t->position().y(), 0.0);
                EXPECT_LT(t->position().y(), 300.0);
            }
        }
        EXPECT_EQ(frequencies, QStringList({"50", "100", "200", "500", "1k", "2k", "5k", "10k"})) << c.min;
        EXPECT_EQ(gains, c.gains) << c.min << ".." << c.max;
    }
    // Decade lines are major: 100 Hz, 1 kHz and 10 kHz, with the 0 dB line.
    mBands.clear();
    Make(500, 300, 0);
    QPainterPath const major = mGraph->svgPathDataScaleMajor()->path();
    std::vector<double> verticals;
    std::vector<double> horizontals;
    for (int i = 0; i + 1 < major.elementCount(); i += 2) {
        QPainterPath::Element const a = major.elementAt(i);
        QPainterPath::Element const b = major.elementAt(i + 1);
        (a.x == b.x ? verticals : horizontals).push_back(a.x == b.x ? a.x : a.y);
    }
    ASSERT_EQ(verticals.size(), 3u);
    EXPECT_NEAR(verticals[0], Column(100), 1.0);
    EXPECT_NEAR(verticals[1], Column(1000), 1.0);
    EXPECT_NEAR(verticals[2], Column(10000), 1.0);
    ASSERT_EQ(horizontals.size(), 1u);
    EXPECT_DOUBLE_EQ(horizontals[0], 150.5);
    // Minor lines: every other 1-2-..-9 step of the decades from 20 Hz, and the gain lines.
    EXPECT_GT(mGraph->svgPathDataScaleMinor()->path().elementCount(), 2 * 20);
    // An x-axis margin raises the frequency labels into it.
    mGraph->setXScaleMargin(20);
    EXPECT_DOUBLE_EQ(mGraph->ScaleTexts().front()->position().y(), 290.0);
    // A y-axis margin keeps the gain lines out of the label column: no line runs through a label.
    mGraph->setYScaleMargin(24);
    for (QPainterPath const& path : {mGraph->svgPathDataScaleMajor()->path(), mGraph->svgPathDataScaleMinor()->path()}) {
        for (int i = 0; i + 1 < path.elementCount(); i += 2) {
            QPainterPath::Element const a = path.elementAt(i);
            QPainterPath::Element const b = path.elementAt(i + 1);
            if (a.y == b.y)
                EXPECT_GE(std::min(a.x, b.x), 24.0) << "a gain line at y " << a.y;
        }
    }
}

// Without a unit section each type is sketched from its analogue prototype.
TEST_F(cPEQGraphTest, EachTypeIsSketchedWhereNoUnitSectionIsKnown)
{
    Make();
    cPEQQmlBand2* b = Band(0);
    Set(b, nPEQ::PEQ_BELL, 12, 1000, 512);
    EXPECT_FALSE(b->DrewUnitSection());
    EXPECT_NEAR(At(b, 1000), 12.0, 0.05);
    EXPECT_NEAR(At(b, 20), 0.0, 0.2);
    EXPECT_NEAR(At(b, 20000), 0.0, 0.2);
    Set(b, nPEQ::PEQ_BELL, -9, 1000, 512);
    EXPECT_NEAR(At(b, 1000), -9.0, 0.05);
    Set(b, nPEQ::PEQ_BELL, 0, 1000, 512);   // flat
    for (double level : b->Response())
        EXPECT_NEAR(level, 0.0, 1e-9);
    Set(b, nPEQ::PEQ_BELL_CONSTANT_Q, 6, 2000, 512);
    EXPECT_NEAR(At(b, 2000), 6.0, 0.05);
    Set(b, nPEQ::PEQ_LFSHELF, 10, 200, 512);
    EXPECT_NEAR(At(b, 20), 10.0, 0.3);
    EXPECT_NEAR(At(b, 20000), 0.0, 0.1);
    Set(b, nPEQ::PEQ_HFSHELF, -8, 5000, 512);
    EXPECT_NEAR(At(b, 20), 0.0, 0.1);
    EXPECT_NEAR(At(b, 20000), -8.0, 0.5);
    Set(b, nPEQ::PEQ_LPASS_BUTT_12, 0, 1000, 512);
    EXPECT_NEAR(At(b, 1000), -3.0, 0.1);
    EXPECT_NEAR(At(b, 10000), -40.0, 1.0);   // 12 dB an octave
    Set(b, nPEQ::PEQ_HPASS_BUTT_12, 0, 1000, 512);
    EXPECT_NEAR(At(b, 1000), -3.0, 0.1);
    EXPECT_NEAR(At(b, 100), -40.0, 1.0);
    // The notch reads -40 dB at its own column.
    Set(b, nPEQ::PEQ_NOTCH, 0, 1000, 256);
    EXPECT_NEAR(b->Response()[size_t(std::lround(mGraph->GetGraphPosFromFreq(FreqToUWORD(1000))))], -40.0, 1e-9);
    EXPECT_NEAR(At(b, 20), 0.0, 0.1);
    // The contours are a fixed -9 dB shelf.
    Set(b, nPEQ::PEQ_LOW_CONTOUR, 5, 200, 512);
    EXPECT_NEAR(At(b, 20), -9.0, 0.3);
    Set(b, nPEQ::PEQ_HIGH_CONTOUR, 5, 5000, 512);
    EXPECT_NEAR(At(b, 20000), -9.0, 0.6);
    // Types without a sketch of their own are drawn as a bell.
    Set(b, nPEQ::PEQ_LPASS_BUTT_24, 4, 1000, 512);
    EXPECT_NEAR(At(b, 1000), 4.0, 0.05);
    // Every level drawn is finite.
    for (int type = 0; type <= nPEQ::PEQ_HIGH_CONTOUR; ++type) {
        Set(b, type, 15, 20, 128);
        for (double level : b->Response())
            ASSERT_TRUE(std::isfinite(level)) << type;
    }
}

// When the driver knows the unit's section, the band draws that section's digital level.
TEST_F(cPEQGraphTest, AUnitSectionIsDrawnAsItsDigitalLevel)
{
    Make();
    cFakePEQ peq;
    peq.withSection = true;
    sBiquadCoeffs c;
    ASSERT_TRUE(cBiquadFunctions().CalculatePEQCoeffs(0, nPEQ::PEQ_HFSHELF, 9.0, 3000.0, 1.0, c));
    peq.section = {c.b0, c.b1, c.b2, c.a1, c.a2, 96000.0};
    mGraph->setDriver(&peq);
    mGraph->InternalActionTick();
    cPEQQmlBand2* b = Band(0);
    EXPECT_TRUE(b->DrewUnitSection());
    auto level = [&](sBiquadCoeffs const& k, int x) {
        double const w = 2 * 3.141592653589793 * UWORDToFreq(mGraph->GetFreqFromGraphPos(UWORD(x))) / 96000.0;
        std::complex<double> const z1 = std::polar(1.0, -w);
        return 20 * std::log10(std::abs(k.b0 + k.b1 * z1 + k.b2 * z1 * z1) / std::abs(1.0 - k.a1 * z1 - k.a2 * z1 * z1));
    };
    for (int x = 0; x <= 500; x += 25)
        EXPECT_NEAR(b->Response()[size_t(x)], level(c, x), 1e-9) << x;
    // Far below a high-pass's corner, where the level is tiny, it keeps its precision.
    ASSERT_TRUE(cBiquadFunctions().CalculatePEQCoeffs(0, nPEQ::PEQ_HPASS_BUTT_12, 0.0, 2000.0, 1.0, c));
    peq.section = {c.b0, c.b1, c.b2, c.a1, c.a2, 96000.0};
    b->SetDirty(true);
    mGraph->InternalActionTick();
    EXPECT_LT(b->Response()[0], -70.0);
    for (int x = 0; x <= 500; ++x)
        ASSERT_NEAR(b->Response()[size_t(x)], level(c, x), 1e-6) << x;
    // A bypassed band adds to the combined curve the flat section its unit runs meanwhile.
    Alone(0);
    sBiquadCoeffs flat;
    ASSERT_TRUE(cBiquadFunctions().CalculatePEQCoeffs(0, nPEQ::PEQ_BELL, 0.05, 500.0, 1.0, flat));
    peq.withFlat = true;
    peq.flat = {flat.b0, flat.b1, flat.b2, flat.a1, flat.a2, 96000.0};
    b->SetBypassed(true);
    mGraph->InternalActionTick();
    EXPECT_NEAR(b->Response()[0], level(c, 0), 1e-6);   // its own shape still drawn
    for (int x = 0; x <= 500; x += 10)
        EXPECT_NEAR(mGraph->CombinedResponse()[size_t(x)], level(flat, x), 1e-9) << x;
    peq.withFlat = false;
    b->SetDirty(true);
    mGraph->InternalActionTick();
    for (double dB : mGraph->CombinedResponse())
        EXPECT_EQ(dB, 0.0);
    // A section that passes nothing is drawn at the floor, not as minus infinity.
    peq.section = {0, 0, 0, 0, 0, 96000.0};
    b->SetDirty(true);
    mGraph->InternalActionTick();
    for (double level : b->Response())
        EXPECT_EQ(level, cPEQQmlBandBase2::SILENT_DB);
    mGraph->setDriver(nullptr);
}

// The band-pass band: 0 dB at its frequency, a fixed fourth-order skirt, moved only sideways.
TEST_F(cPEQGraphTest, TheBandPassBandPeaksAtItsFrequencyAndMovesSideways)
{
    mGraph = std::make_unique<cPEQQmlBackEnd2>();
    cBandPassQmlBand band;
    mGraph->AppendBand(&band);
    mGraph->setQMLPEQObjectAndStart(nullptr);
    mGraph->setHeight(300);
    mGraph->setWidth(500);
    mGraph->setAllowSizeChanges(true);
    band.SetFrequency(FreqToUWORD(1000));
    band.SetGain(UWORD(GAIN(10 * 256)));   // a band-pass has no gain
    mGraph->InternalActionTick();
    int const centre = Column(1000);
    EXPECT_NEAR(band.Response()[size_t(centre)], 0.0, 0.05);
    // One octave off: 40 log10 of the second-order band-pass at Q 2.9.
    double const r = 2.0;
    double const octave = 40 * std::log10((r / 2.9) / std::hypot(1 - r * r, r / 2.9));
    EXPECT_NEAR(band.Response()[size_t(Column(2000))], octave, 0.5);
    EXPECT_NEAR(band.Response()[size_t(Column(500))], octave, 0.5);
    EXPECT_LT(band.Response()[size_t(Column(20))], -60);
    EXPECT_FALSE(band.TypeHasGainControl());
    EXPECT_EQ(band.graphDragPoint().y(), mGraph->GetGraphPosFromGain(0));
    // A drag moves the frequency; the height of the drag does nothing; a pinch nothing either.
    QSignalSpy moved(&band, &cPEQQmlBandBase2::FreqChanged);
    band.setDragPos(250, 10);
    EXPECT_EQ(band.Frequency(), mGraph->GetFreqFromGraphPos(250));
    EXPECT_EQ(moved.count(), 1);
    band.setPinchDelta(5);
    EXPECT_EQ(band.QualityFactor(), cPEQQmlBandBase2::DEFAULT_WIDTH);
    mGraph->ClearBands();
}

// A drag moves a band's frequency and, for bells and shelves, its gain, inside the band's
// ranges, and reaches the driver with the band's number; a pinch changes the width.
TEST_F(cPEQGraphTest, DragsAndPinchesMoveTheBandInsideItsRanges)
{
    Make();
    cFakePEQ peq;
    mGraph->setDriver(&peq);
    cPEQQmlBand2* b = Band(3);
    b->SetType(nPEQ::PEQ_BELL);
    struct sCase {
        int type, x, y;
        UWORD freq;
        GAIN gain;
    };
    sCase const cases[] = {
        {nPEQ::PEQ_BELL, 250, 75, UWORD(10699 + 45922 * 250 / 500), GAIN(10 * 256)},
        {nPEQ::PEQ_BELL, 600, -40, 56621, GAIN(15 * 256)},   // beyond the right edge and the top: 15 dB limit
        {nPEQ::PEQ_LFSHELF, -20, 290, 10699, GAIN(-15 * 256)},
        {nPEQ::PEQ_HPASS_BUTT_12, 100, 10, UWORD(10699 + 45922 * 100 / 500), GAIN(-15 * 256)},   // gain kept
    };
    for (sCase const& c : cases) {
        b->SetType(UBYTE(c.type));
        peq.calls.clear();
        b->setDragPos(c.x, c.y);
        EXPECT_EQ(b->Frequency(), c.freq) << c.x;
        EXPECT_EQ(b->Gain(), c.gain) << c.y;
        EXPECT_TRUE(peq.calls.contains(QStringLiteral("freq 3 %1").arg(c.freq))) << peq.calls.join(',').toStdString();
        EXPECT_TRUE(peq.calls.contains(QStringLiteral("gain 3 %1").arg(c.gain))) << peq.calls.join(',').toStdString();
    }
    // The unit's range holds the drag.
    mGraph->SetBandFreqRange(3, 20000, 40000);
    b->setDragPos(500, 0);
    EXPECT_EQ(b->Frequency(), 40000);
    b->setDragPos(0, 0);
    EXPECT_EQ(b->Frequency(), 20000);
    // The handle follows: frequency across, gain down for bells, the 0 dB row for the rest.
    b->SetType(nPEQ::PEQ_BELL);
    b->SetGain(UWORD(GAIN(-10 * 256)));
    b->SetFrequency(30000);
    EXPECT_DOUBLE_EQ(b->graphDragPoint().x(), std::round(mGraph->GetGraphPosFromFreq(30000)));
    EXPECT_DOUBLE_EQ(b->graphDragPoint().y(), mGraph->GetGraphPosFromGain(-10));
    b->SetType(nPEQ::PEQ_NOTCH);
    EXPECT_DOUBLE_EQ(b->graphDragPoint().y(), mGraph->GetGraphPosFromGain(0));

    // Pinch: 1 mm apart narrows by (1536 - 128) / 50 words, within 128..1536.
    b->SetQualityFactor(512);
    peq.calls.clear();
    b->setPinchDelta(1.0);
    EXPECT_EQ(b->QualityFactor(), UWORD(std::trunc(512 - 1408.0 / 50)));
    EXPECT_TRUE(peq.calls.contains(QStringLiteral("width 3 %1").arg(b->QualityFactor())));
    b->setPinchDelta(-1000);
    EXPECT_EQ(b->QualityFactor(), 1536);
    b->setPinchDelta(1000);
    EXPECT_EQ(b->QualityFactor(), 128);
    // The graph's pinch goes to the selected bands only.
    Band(1)->SetQualityFactor(512);
    Band(1)->setBandSelected(true);
    b->setBandSelected(false);
    mGraph->setPinchDelta(-2.0);
    EXPECT_EQ(Band(1)->QualityFactor(), UWORD(std::trunc(512 + 2 * 1408.0 / 50)));
    EXPECT_EQ(b->QualityFactor(), 128);
    mGraph->setDriver(nullptr);
}

// The combined curve is the sum of the bands that take part and are not bypassed; a bypassed
// band still draws its own shape.
TEST_F(cPEQGraphTest, TheCombinedCurveSumsTheBandsThatTakePart)
{
    Make();
    Set(Band(0), nPEQ::PEQ_BELL, 6, 1000, 512);
    Set(Band(1), nPEQ::PEQ_BELL, -4, 1000, 512);
    Set(Band(2), nPEQ::PEQ_LFSHELF, 3, 100, 512);
    int const x = Column(1000);
    auto combined = [&] { return mGraph->CombinedResponse()[size_t(x)]; };
    double const sum = At(Band(0), 1000) + At(Band(1), 1000) + At(Band(2), 1000);
    EXPECT_NEAR(combined(), sum, 1e-9);
    Band(1)->SetBypassed(true);
    mGraph->InternalActionTick();
    EXPECT_NEAR(combined(), At(Band(0), 1000) + At(Band(2), 1000), 1e-9);
    EXPECT_NEAR(At(Band(1), 1000), -4.0, 0.05);   // its own shape still drawn
    Band(2)->setAddToCombined(false);
    Band(2)->SetDirty(true);
    mGraph->InternalActionTick();
    EXPECT_NEAR(combined(), At(Band(0), 1000), 1e-9);
    // The paths: the line has a point a column (fewer where straight), the fill closes on 0 dB.
    QPainterPath const line = mGraph->combinedPathLine()->path();
    ASSERT_GE(line.elementCount(), 2);
    EXPECT_DOUBLE_EQ(line.elementAt(0).x, 0.0);
    EXPECT_DOUBLE_EQ(line.elementAt(line.elementCount() - 1).x, 500.0);
    EXPECT_LT(line.elementCount(), 501);
    QPainterPath const fill = mGraph->combinedPath()->path();
    EXPECT_DOUBLE_EQ(fill.elementAt(0).y, 20 * mGraph->PixelsPerDB() + 0.5);
    // The band's own paths: line through its levels, fill down to the 0 dB row.
    QPainterPath const own = Band(0)->linePath()->path();
    ASSERT_GE(own.elementCount(), 2);
    EXPECT_NEAR(own.pointAtPercent(0).y(), mGraph->GetGraphPosFromGain(Band(0)->Response().front()), 1e-9);
}

// A graph on a page not shown does not tick; what changed while it was hidden shows as soon
// as it is shown again, and its tick draws later changes again.
TEST_F(cPEQGraphTest, AGraphShownAgainDrawsWhatChangedWhileHidden)
{
    Make();
    Alone(0);
    QQuickItem item;
    mGraph->setQMLPEQObjectAndStart(&item);
    int const x = Column(1000);
    auto combined = [&] { return mGraph->CombinedResponse()[size_t(x)]; };
    item.setVisible(false);
    Band(0)->SetType(UBYTE(nPEQ::PEQ_BELL));
    Band(0)->SetGain(UWORD(GAIN(6 * 256)));
    Band(0)->SetFrequency(FreqToUWORD(1000));
    item.setVisible(true);
    EXPECT_NEAR(combined(), 6.0, 0.05);
    Band(0)->SetGain(UWORD(GAIN(-3 * 256)));
    EXPECT_TRUE(nTestEvents::WaitFor([&] { return std::abs(combined() + 3.0) < 0.05; }, 20000)) << combined();
}

// Size changes: the bands' columns follow; a size below a pixel or equal gain limits is not
// taken; the driver's values reach the bands, and a destroyed driver or band leaves nothing
// dangling.
TEST_F(cPEQGraphTest, SizeDriverAndBandLifetimes)
{
    Make(400, 200);
    EXPECT_EQ(Band(0)->Response().size(), 401u);
    mGraph->setWidth(0.5);
    EXPECT_EQ(mGraph->PixelWidth(), 400);
    mGraph->setWidth(400);
    mGraph->setHeight(0.5);
    EXPECT_EQ(mGraph->PixelHeight(), 200);
    mGraph->setWidth(640);
    mGraph->setHeight(0);
    EXPECT_EQ(mGraph->PixelWidth(), 400);
    mGraph->setHeight(320);
    mGraph->InternalActionTick();
    EXPECT_EQ(mGraph->PixelWidth(), 640);
    EXPECT_EQ(Band(5)->Response().size(), 641u);
    EXPECT_EQ(mGraph->CombinedResponse().size(), 641u);
    {
        cLogCapture log;
        mGraph->setGainRangeMin(10);
        mGraph->setGainRangeMax(10);
        mGraph->setWidth(700);
        EXPECT_EQ(mGraph->PixelWidth(), 640);
        EXPECT_TRUE(log.HasError(QStringLiteral("equal gain range limits")));
        mGraph->setGainRangeMin(-20);
        mGraph->setGainRangeMax(20);
    }

    auto peq = std::make_unique<cFakePEQ>();
    peq->bands[2] = {GAIN(5 * 256), 33000, 700, 20000, 50000, nPEQ::PEQ_HFSHELF, true};
    QSignalSpy driverChanged(mGraph.get(), &cPEQQmlBackEnd2::driverChanged);
    mGraph->setDriver(peq.get());
    mGraph->setDriver(peq.get());   // again: nothing
    EXPECT_EQ(driverChanged.count(), 1);
    EXPECT_EQ(mGraph->GetBandFreq(2), 33000);
    EXPECT_EQ(mGraph->GetBandGain(2), 5 * 256);
    EXPECT_EQ(mGraph->GetBandQualityFactor(2), 700);
    EXPECT_EQ(mGraph->GetBandType(2), nPEQ::PEQ_HFSHELF);
    EXPECT_EQ(mGraph->GetBandFreqRangeMin(2), 20000);
    EXPECT_EQ(mGraph->GetBandFreqRangeMax(2), 50000);
    EXPECT_TRUE(Band(2)->bypassed());
    emit peq->GainChanged(2, GAIN(-3 * 256));
    EXPECT_EQ(Band(2)->Gain(), -3 * 256);
    emit peq->FullyBypassedChanged(true);
    EXPECT_TRUE(mGraph->fullyBypassed());
    // Band numbers beyond the graph's bands are logged.
    {
        cLogCapture log;
        emit peq->GainChanged(8, 0);
        emit peq->FreqChanged(100, 0);
        emit peq->QualityFactorChanged(9, 0);
        EXPECT_EQ(mGraph->GetBandFreq(8), 0);
        EXPECT_EQ(mGraph->GetBandGain(-1), 0);
        EXPECT_EQ(log.ErrorCount(QStringLiteral("Band index out of range 8")), 1);
        EXPECT_EQ(log.ErrorCount(QStringLiteral("Band index out of range 100")), 1);
        EXPECT_GE(log.ErrorCount(QStringLiteral("Band index out of range")), 5);
    }
    peq.reset();
    EXPECT_EQ(mGraph->driver(), nullptr);
    EXPECT_EQ(driverChanged.count(), 2);
    Band(0)->setDragPos(100, 100);   // no driver: only the band moves
    mGraph->InternalActionTick();

    // A band destroyed before its graph leaves the graph's lists.
    mBands.erase(mBands.begin() + 4);
    EXPECT_EQ(mGraph->BandCount(), 7);
    Band(0)->SetDirty(true);
    mGraph->InternalActionTick();
    // A graph destroyed before its bands leaves them without a graph.
    QPointer<cPEQQmlBand2> survivor = Band(0);
    mGraph.reset();
    EXPECT_EQ(survivor->Graph(), nullptr);
    survivor->setDragPos(10, 10);
    survivor->UpdateSPlaneCalculation();
}

// Every other point within 0.1 pixel of the line through its neighbours goes, pass after pass.
TEST_F(cPEQGraphTest, SimplifyCurveDropsOnlyPointsOnTheLine)
{
    using B = cPEQQmlBandBase2;
    std::vector<QPointF> line;
    for (int x = 0; x <= 100; ++x)
        line.emplace_back(x, 2.0 * x + 1);
    std::vector<QPointF> const straight = B::SimplifyCurve(line);
    EXPECT_EQ(straight.size(), 2u);
    EXPECT_EQ(straight.front(), QPointF(0, 1));
    EXPECT_EQ(straight.back(), QPointF(100, 201));

    std::vector<QPointF> corner = {{0, 0}, {1, 0}, {2, 0}, {3, 5}, {4, 10}};
    std::vector<QPointF> const kept = B::SimplifyCurve(corner);
    EXPECT_EQ(kept, (std::vector<QPointF>{{0, 0}, {2, 0}, {4, 10}}));
    EXPECT_EQ(B::SimplifyCurve({{0, 0}, {1, 1}}).size(), 2u);
    EXPECT_TRUE(B::SimplifyCurve({}).empty());
    EXPECT_DOUBLE_EQ(B::PerpendicularDistanceSquared({1, 1}, {0, 0}, {2, 0}), 1.0);
    EXPECT_DOUBLE_EQ(B::PerpendicularDistanceSquared({3, 4}, {0, 0}, {0, 0}), 25.0);

    // On a real curve no original point ends up further than a pixel from the simplified line.
    std::vector<QPointF> curve;
    for (int x = 0; x <= 600; ++x)
        curve.emplace_back(x, 150 + 60 * std::sin(x / 40.0) + 20 * std::exp(-std::pow((x - 300) / 15.0, 2)));
    std::vector<QPointF> const s = B::SimplifyCurve(curve);
    EXPECT_LT(s.size(), curve.size());
    size_t j = 0;
    for (QPointF const& p : curve) {
        while (j + 1 < s.size() && s[j + 1].x() < p.x())
            ++j;
        QPointF const a = s[j];
        QPointF const b = s[std::min(j + 1, s.size() - 1)];
        double const y = a.x() == b.x() ? a.y() : a.y() + (b.y() - a.y()) * (p.x() - a.x()) / (b.x() - a.x());
        EXPECT_NEAR(y, p.y(), 1.0) << p.x();
    }
}

} // namespace

}  // namespace test_peq_graph
