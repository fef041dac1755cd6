// The PEQ pages through the main window against an offline ZRX-64: an input's PEQ column opens
// the PEQ form, a band's handle dragged with the mouse moves the band's frequency and gain on
// the unit, and the curve the page draws is, at every pixel column, the level of the
// coefficient words the unit then publishes (evaluated here on their own: the path drawn and
// the pixels on screen). The type choice and Reset reach the unit; a zone's PEQ tab edits the
// zone's PEQ. Screenshots of both pages.
#include "BiquadResponse.h"
#include "E2EMainWindow.h"
#include "RecordingNetObject.h"

#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/PEQ/PEQBandDriverInterface.h"
#include "SystemManager/PEQ/PEQQmlBackEnd2.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/ProcessingPages/QPainterPathWrapper.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/Processing/BiquadFunctions.h"

#include <QPainterPath>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace test_e2e_peq {

namespace
{

class E2EPEQ : public cE2EMainWindow
{
protected:

    QQuickItem* In(QObject* root, QString const& name) const
    {
        return qobject_cast<QQuickItem*>(FindIn(root, [&](QObject* o) { return o->objectName() == name; }));
    }
    bool ClickItem(QQuickItem* item)
    {
        if (!item || !Shown(item))
            return false;
        QPointF const centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
        return true;
    }
    // The PEQ form of an input: the Channels page, the input's row, its PEQ box.
    bool OpenInputPEQ(int input)
    {
        if (!RunOffline(QStringLiteral("runOfflineZRX64Button")) || !Click(QStringLiteral("tabChannels")) ||
            !WaitShown(QStringLiteral("inputsForm")))
            return false;
        QQuickItem* row = nullptr;
        if (!WaitFor([&] {
                row = Item(QStringLiteral("inputRow%1").arg(input));
                return row && row->property("linked").toBool();
            }, 20000))
            return false;
        return ClickItem(In(row, QStringLiteral("peqBox"))) && WaitShown(QStringLiteral("inputPEQForm"), UI_WAIT_MS);
    }

    // Presses at from, moves in steps and releases at to (scene pixels).
    void Drag(QPoint from, QPoint to, int steps = 12)
    {
        QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, from);
        for (int k = 1; k <= steps; ++k)
            QTest::mouseMove(Window(), from + (to - from) * k / steps);
        QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, to);
        QCoreApplication::processEvents();
    }

    // The graph's axes, as the page's scale shows them: 20 Hz .. 20 kHz in frequency words
    // across the width, gainMax at the top and gainMin at the bottom.
    static int FrequencyWordOfColumn(int x, int width)
    {
        x = std::max(0, std::min(x, width));
        return 10699 + (56621 - 10699) * x / width;
    }
    static int GainOfRow(double y, int height)
    {
        double const perDB = height / 40.0;
        y = std::max(0.0, std::min(y, double(height)));
        int const gain = int(std::trunc((20.0 - y / perDB) * 256.0));
        return std::max(-3840, std::min(gain, 3840));
    }

    // Checks that the form's graph draws, at every column, the summed level of the words the
    // unit publishes in its all-bands record (read as another client reads it).
    void ExpectCurveIsTheUnitsResponse(QQuickItem* form, cParamHub* channel, cParamHubMultiValDriver* record,
                                       std::function<bool(std::vector<nBiquadResponse::sSettings> const&)> const& current,
                                       QString const& shot)
    {
        auto* backEnd = qobject_cast<cPEQQmlBackEnd2*>(FindIn(form, [](QObject* o) {
            return o->objectName() == QLatin1String("peqBackEnd");
        }));
        QQuickItem* graph = In(form, QStringLiteral("peqGraph"));
        ASSERT_NE(backEnd, nullptr);
        ASSERT_NE(graph, nullptr);
        int const W = backEnd->PixelWidth();
        int const H = backEnd->PixelHeight();
        EXPECT_EQ(W, 500);
        EXPECT_EQ(H, 300);

        std::vector<nBiquadResponse::sWords> words;
        ASSERT_TRUE(WaitFor([&] {
            channel->RefreshLink(0x1001);
            return WaitFor([&] {
                std::vector<nBiquadResponse::sSettings> const s = nBiquadResponse::SettingsOfAllBandsRecord(record->value());
                if (s.size() != 8 || !current(s))
                    return false;
                words = nBiquadResponse::WordsOfAllBandsRecord(record->value());
                return true;
            }, 1000);
        }, 10000)) << "the unit's record never showed the settings";
        std::vector<double> expected(size_t(W) + 1);
        for (int x = 0; x <= W; ++x) {
            double sum = 0;
            for (nBiquadResponse::sWords const& w : words)
                sum += nBiquadResponse::LevelDB(w, nBiquadResponse::ColumnHz(x, W));
            expected[size_t(x)] = sum;
        }
        // The page's curve follows on its next tick.
        double const tolerance = 1e-6;
        auto matches = [&] {
            std::vector<double> const& drawn = backEnd->CombinedResponse();
            if (drawn.size() != expected.size())
                return false;
            for (size_t x = 0; x < drawn.size(); ++x)
                if (!(std::abs(drawn[x] - expected[x]) < tolerance || (expected[x] < -60 && drawn[x] < -40)))
                    return false;
            return true;
        };
        ASSERT_TRUE(WaitFor(matches, 5000));
        std::vector<double> const& drawn = backEnd->CombinedResponse();
        for (int x = 0; x <= W; ++x)
            if (expected[size_t(x)] >= -60)
                EXPECT_NEAR(drawn[size_t(x)], expected[size_t(x)], tolerance) << "column " << x;

        // The line handed to the scene: at every column within a pixel of the level's row.
        double const perDB = backEnd->PixelsPerDB();
        auto row = [&](double dB) { return (backEnd->gainRangeMax() - dB) * perDB + 0.5; };
        QPainterPath const line = backEnd->combinedPathLine()->path();
        ASSERT_GE(line.elementCount(), 2);
        std::vector<QPointF> points;
        for (int i = 0; i < line.elementCount(); ++i)
            points.emplace_back(line.elementAt(i).x, line.elementAt(i).y);
        size_t j = 0;
        for (int x = 0; x <= W; ++x) {
            while (j + 2 < points.size() && points[j + 1].x() < x)
                ++j;
            QPointF const a = points[j];
            QPointF const b = points[j + 1];
            double const y = a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x());
            double const want = row(std::max(expected[size_t(x)], -80.0));
            if (want < 0 || want > H)
                continue;   // off the graph
            EXPECT_NEAR(y, want, 1.0) << "column " << x;
        }

        // And on screen: the combined line's yellow lies on that row in every column shown
        // (the band handles' circles and the scale's labels are drawn over it).
        QImage const image = ScreenshotAfterAFrame(shot);
        ASSERT_FALSE(image.isNull());
        QPointF const origin = graph->mapToScene(QPointF(0, 0));
        std::vector<double> handles;
        for (int b = 0; b < 8; ++b)
            if (QQuickItem* h = In(form, QStringLiteral("peqBandHandle%1").arg(b)))
                handles.push_back(h->property("dragPoint").toPointF().x());
        EXPECT_EQ(handles.size(), 8u);
        int missing = 0;
        int checked = 0;
        for (int x = 2; x <= W - 2; ++x) {
            double const want = row(expected[size_t(x)]);
            if (want < 3 || want > H - 3 || x < backEnd->yScaleMargin() || want > H - backEnd->xScaleMargin())
                continue;
            if (std::any_of(handles.begin(), handles.end(), [x](double h) { return std::abs(h - x) <= 11; }))
                continue;
            ++checked;
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy) {
                QColor const c = image.pixelColor(int(origin.x()) + x, int(std::floor(origin.y() + want)) + dy);
                found = c.red() > 200 && c.green() > 200 && c.blue() < 120;
            }
            if (!found)
                ++missing;
        }
        EXPECT_GT(checked, W / 2);
        EXPECT_EQ(missing, 0) << "of " << checked << " columns";
    }

    // The curve's state is final here; a fixed pause before the grab may still catch the frame
    // drawn before it on a loaded machine, so grab only after a frame drawn from now on.
    QImage ScreenshotAfterAFrame(QString const& name)
    {
        std::atomic<int> swapped{0};
        QMetaObject::Connection const c =
            QObject::connect(mWindow, &QQuickWindow::frameSwapped, mWindow, [&swapped] { ++swapped; },
                             Qt::DirectConnection);
        mWindow->update();
        bool const drawn = WaitFor([&swapped] { return swapped.load() >= 1; }, 10000);
        QObject::disconnect(c);
        return drawn ? Screenshot(name) : QImage();
    }

};

constexpr int INPUT = 0;   // input 1

TEST_F(E2EPEQ, AnInputBandDraggedOnTheGraphMovesTheUnitsBandAndTheCurveIsTheUnitsResponse)
{
    ASSERT_TRUE(OpenInputPEQ(INPUT));
    QQuickItem* form = Item(QStringLiteral("inputPEQForm"));
    cPEQBandDriverInterface* peq = SM().inputChannelBackend(INPUT)->bandDriverInterface();
    ASSERT_EQ(form->property("driver").value<QObject*>(), peq);
    cParamHub* unit = Mirror("Parametric EQ, Input Channel 01 - Intermediate", 62);
    cParamHub* channel = Mirror("Parametric EQ, Input Channel 01", 3);
    cParamHubMultiValDriver* record = channel->MultiUBYTEDriverForParam(0x1001, 225);
    std::vector<cParamHubCCDriver*> gain, freq, width;
    std::vector<cParamHubUBYTEDriver*> type;
    for (int b = 0; b < 8; ++b) {
        gain.push_back(unit->CCDriverForParam(UWORD(0x1006 + b), 0, 65535, false, false));
        freq.push_back(unit->CCDriverForParam(UWORD(0x100E + b), 0, 65535, false, false));
        width.push_back(unit->CCDriverForParam(UWORD(0x1016 + b), 0, 65535, false, false));
        type.push_back(unit->UBYTEDriverForParam(UWORD(0x101E + b)));
    }
    ASSERT_TRUE(WaitForBuilder());
    ASSERT_TRUE(WaitFor([&] { return freq[2]->networkValue() != 0 && peq->GetFreq(2) == freq[2]->networkValue(); }, 10000));

    // Another client shapes some bands on the unit; the page follows.
    struct sShape {
        int band, type;
        GAIN gain;
        UWORD freq, width;
    };
    sShape const shapes[] = {
        {0, nPEQ::PEQ_HPASS_BUTT_12, 0, 15000, 512},   {1, nPEQ::PEQ_LFSHELF, 4 * 256, 22000, 512},
        {3, nPEQ::PEQ_BELL_CONSTANT_Q, -6 * 256, 38000, 900}, {5, nPEQ::PEQ_HFSHELF, 3 * 256, 50000, 512},
    };
    for (sShape const& s : shapes) {
        type[size_t(s.band)]->setValue(UBYTE(s.type));
        gain[size_t(s.band)]->setValueUWORD(GainToUWORD(s.gain));
        freq[size_t(s.band)]->setValueUWORD(s.freq);
        width[size_t(s.band)]->setValueUWORD(s.width);
    }
    type[2]->setValue(nPEQ::PEQ_BELL);
    gain[2]->setValueUWORD(GainToUWORD(0));
    freq[2]->setValueUWORD(30000);
    width[2]->setValueUWORD(400);
    ASSERT_TRUE(WaitFor([&] { return peq->GetFreq(5) == 50000 && peq->GetFreq(2) == 30000 && peq->GetGain(3) == -6 * 256; }, UI_WAIT_MS));

    // Band 3's handle (band 2), dragged right and up.
    QQuickItem* graph = In(form, QStringLiteral("peqGraph"));
    QQuickItem* handle = In(form, QStringLiteral("peqBandHandle2"));
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(handle, nullptr);
    QPointF point;
    ASSERT_TRUE(WaitFor([&] {
        point = handle->property("dragPoint").toPointF();
        return std::abs(point.x() - std::round(500.0 * (30000 - 10699) / (56621 - 10699))) < 0.5;
    }, UI_WAIT_MS)) << point.x();
    QPoint const from = graph->mapToScene(point).toPoint();
    QPoint const delta(60, -45);
    Drag(from, from + delta);
    int const wantFreq = FrequencyWordOfColumn(int(point.x()) + delta.x(), 500);
    // The handle's row lies on a half pixel; either neighbour may be the one reported.
    int const gainA = GainOfRow(std::floor(point.y()) + delta.y(), 300);
    int const gainB = GainOfRow(std::ceil(point.y()) + delta.y(), 300);
    EXPECT_TRUE(WaitFor([&] { return freq[2]->networkValue() == wantFreq; }, UI_WAIT_MS))
        << freq[2]->networkValue() << " wanted " << wantFreq;
    EXPECT_TRUE(WaitFor([&] {
        int const g = UWORDToGain(gain[2]->networkValue());
        return g == gainA || g == gainB;
    }, UI_WAIT_MS)) << UWORDToGain(gain[2]->networkValue()) << " wanted " << gainA << " or " << gainB;
    EXPECT_GT(gainA, 5 * 256);   // 45 pixels up: about 6 dB
    EXPECT_EQ(peq->GetFreq(2), wantFreq);
    // The band dragged is the one selected.
    EXPECT_EQ(form->property("graph").value<QObject*>()->property("selectedBandIndex").toInt(), 2);

    ExpectCurveIsTheUnitsResponse(
        form, channel, record,
        [&](std::vector<nBiquadResponse::sSettings> const& s) {
            return s[2].frequency == wantFreq && s[5].frequency == 50000 && s[3].gain == -6 * 256;
        },
        QStringLiteral("peq_input"));

    // The type choice: "Notch" for the selected band.
    QQuickItem* combo = In(form, QStringLiteral("peqTypeCombo"));
    ASSERT_TRUE(ClickItem(combo));
    QQuickItem* notch = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        notch = qobject_cast<QQuickItem*>(FindIn(combo, [](QObject* o) {
            return o->property("text").toString() == QLatin1String("Notch") && Shown(o);
        }));
        return notch != nullptr;
    }, UI_WAIT_MS));
    ASSERT_TRUE(ClickItem(notch));
    EXPECT_TRUE(WaitFor([&] { return type[2]->value() == nPEQ::PEQ_NOTCH; }, UI_WAIT_MS)) << int(type[2]->value());
    EXPECT_TRUE(WaitShown(QStringLiteral("peqWidthEdit"), UI_WAIT_MS));
    EXPECT_FALSE(Shown(QStringLiteral("peqGainEdit")));
    Screenshot(QStringLiteral("peq_input_notch"));

    // A frequency typed in shorthand sets what it means; a text that is no frequency sets
    // nothing and the box shows the band's frequency again.
    auto typeFrequency = [&](QString const& text) {
        QString shown;
        return TypeValue(QStringLiteral("peqFreqEdit"), text, &shown) ? shown : QString();
    };
    int const word1k5 = int(std::lround(4608 * std::log2(1500.0 / 4)));
    EXPECT_EQ(typeFrequency(QStringLiteral("1k5")), QStringLiteral("1.50kHz"));
    EXPECT_TRUE(WaitFor([&] { return freq[2]->networkValue() == word1k5; }, UI_WAIT_MS)) << freq[2]->networkValue();
    EXPECT_EQ(typeFrequency(QStringLiteral("1,5k")), QStringLiteral("1.50kHz"));
    EXPECT_EQ(peq->GetFreq(2), word1k5);

    // Reset: the unit's defaults, shown on the page.
    ASSERT_TRUE(Click(QStringLiteral("toolsetReset")));
    EXPECT_TRUE(WaitFor([&] { return type[0]->value() != nPEQ::PEQ_HPASS_BUTT_12 && UWORDToGain(gain[3]->networkValue()) == 0; }, UI_WAIT_MS));
    EXPECT_TRUE(WaitFor([&] { return peq->GetGain(1) == 0 && peq->GetGain(3) == 0 && peq->GetGain(5) == 0; }, UI_WAIT_MS));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

// The PEQ form left for another page while another client shapes a band on the unit: back on
// the Channels page the graph draws the unit's response with that band.
TEST_F(E2EPEQ, APEQGraphShownAgainDrawsWhatTheUnitChangedWhileItWasHidden)
{
    ASSERT_TRUE(OpenInputPEQ(INPUT));
    QQuickItem* form = Item(QStringLiteral("inputPEQForm"));
    cPEQBandDriverInterface* peq = SM().inputChannelBackend(INPUT)->bandDriverInterface();
    cParamHub* unit = Mirror("Parametric EQ, Input Channel 01 - Intermediate", 62);
    cParamHub* channel = Mirror("Parametric EQ, Input Channel 01", 3);
    cParamHubMultiValDriver* record = channel->MultiUBYTEDriverForParam(0x1001, 225);
    cParamHubCCDriver* gain = unit->CCDriverForParam(0x1006 + 4, 0, 65535, false, false);
    cParamHubCCDriver* freq = unit->CCDriverForParam(0x100E + 4, 0, 65535, false, false);
    cParamHubUBYTEDriver* type = unit->UBYTEDriverForParam(0x101E + 4);
    ASSERT_TRUE(WaitForBuilder());
    ASSERT_TRUE(WaitFor([&] { return freq->networkValue() != 0 && peq->GetFreq(4) == freq->networkValue(); }, 10000));

    ASSERT_TRUE(Click(QStringLiteral("tabSystem")));
    ASSERT_TRUE(WaitGone(QStringLiteral("inputPEQForm")));
    QQuickItem* graph = In(form, QStringLiteral("peqGraph"));
    ASSERT_NE(graph, nullptr);
    EXPECT_FALSE(graph->isVisible());
    type->setValue(UBYTE(nPEQ::PEQ_BELL));
    gain->setValueUWORD(GainToUWORD(5 * 256));
    freq->setValueUWORD(40000);
    ASSERT_TRUE(WaitFor([&] { return peq->GetFreq(4) == 40000 && peq->GetGain(4) == 5 * 256; }, 10000));

    ASSERT_TRUE(Click(QStringLiteral("tabChannels")));
    ASSERT_TRUE(WaitShown(QStringLiteral("inputPEQForm")));
    ExpectCurveIsTheUnitsResponse(
        form, channel, record,
        [](std::vector<nBiquadResponse::sSettings> const& s) { return s[4].frequency == 40000 && s[4].gain == 5 * 256; },
        QStringLiteral("peq_input_shown_again"));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

constexpr int ZONE = 2;   // zone 3

TEST_F(E2EPEQ, AZonesPEQTabEditsTheZonesPEQ)
{
    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX64Button")));
    ASSERT_TRUE(Click(QStringLiteral("tabChannels")));
    ASSERT_TRUE(WaitShown(QStringLiteral("channelsPage"), UI_WAIT_MS));
    QQuickItem* zonesTab = qobject_cast<QQuickItem*>(FindIn(Find(QStringLiteral("channelsPage")), [](QObject* o) {
        return QString::fromLatin1(o->metaObject()->className()).contains(QLatin1String("TabButton")) &&
               o->property("text").toString() == QLatin1String("Zones");
    }));
    ASSERT_TRUE(ClickItem(zonesTab));
    ASSERT_TRUE(WaitShown(QStringLiteral("zonesForm"), UI_WAIT_MS));
    cZoneChannelBackend* zone = SM().zoneChannelBackend(ZONE);
    ASSERT_TRUE(WaitFor([zone] { return zone->channelConnectionCompleted(); }, 20000));
    QQuickItem* strip = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (strip = Item(QStringLiteral("zoneStrip%1").arg(ZONE))) && Shown(strip); }, UI_WAIT_MS));
    // The strip's PEQ box shows the zone's curve.
    QQuickItem* box = In(strip, QStringLiteral("zonePEQBox"));
    ASSERT_NE(box, nullptr);
    QQuickItem* overview = In(box, QStringLiteral("peqOverview"));
    ASSERT_NE(overview, nullptr);
    EXPECT_TRUE(Shown(overview));
    EXPECT_EQ(overview->property("driver").value<QObject*>(), zone->bandDriverInterface());
    ASSERT_TRUE(ClickItem(box));
    ASSERT_TRUE(WaitShown(QStringLiteral("zonePEQForm"), UI_WAIT_MS));
    QQuickItem* form = Item(QStringLiteral("zonePEQForm"));
    cPEQBandDriverInterface* peq = zone->bandDriverInterface();
    EXPECT_EQ(form->property("driver").value<QObject*>(), peq);

    cParamHub* unit = Mirror("Parametric EQ, Zone Channel 03 - Intermediate", 62);
    cParamHubCCDriver* freq4 = unit->CCDriverForParam(UWORD(0x100E + 4), 0, 65535, false, false);
    cParamHubCCDriver* gain4 = unit->CCDriverForParam(UWORD(0x1006 + 4), 0, 65535, false, false);
    cParamHubUBYTEDriver* type4 = unit->UBYTEDriverForParam(UWORD(0x101E + 4));
    cParamHub* channel = Mirror("Parametric EQ, Zone 03", 3);
    cParamHubMultiValDriver* record = channel->MultiUBYTEDriverForParam(0x1001, 225);
    ASSERT_TRUE(WaitForBuilder());
    ASSERT_TRUE(WaitFor([&] { return freq4->networkValue() != 0 && peq->GetFreq(4) == freq4->networkValue(); }, 10000));
    type4->setValue(nPEQ::PEQ_BELL);
    ASSERT_TRUE(WaitFor([&] { return peq->GetType(4) == nPEQ::PEQ_BELL; }, UI_WAIT_MS));

    // Band 5's radio button selects it; its handle dragged left and down.
    ASSERT_TRUE(Click(QStringLiteral("peqBandButton4")));
    EXPECT_EQ(form->property("graph").value<QObject*>()->property("selectedBandIndex").toInt(), 4);
    QQuickItem* graph = In(form, QStringLiteral("peqGraph"));
    QQuickItem* handle = In(form, QStringLiteral("peqBandHandle4"));
    QPointF const point = handle->property("dragPoint").toPointF();
    QPoint const from = graph->mapToScene(point).toPoint();
    int const dx = point.x() > 150 ? -80 : 80;
    Drag(from, from + QPoint(dx, 60));
    int const wantFreq = FrequencyWordOfColumn(int(point.x()) + dx, 500);
    EXPECT_TRUE(WaitFor([&] { return freq4->networkValue() == wantFreq; }, UI_WAIT_MS))
        << freq4->networkValue() << " wanted " << wantFreq;
    EXPECT_TRUE(WaitFor([&] { return UWORDToGain(gain4->networkValue()) < -7 * 256; }, UI_WAIT_MS))
        << UWORDToGain(gain4->networkValue());

    ExpectCurveIsTheUnitsResponse(
        form, channel, record,
        [&](std::vector<nBiquadResponse::sSettings> const& s) { return s[4].frequency == wantFreq && s[4].gain < -7 * 256; },
        QStringLiteral("peq_zone"));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

} // namespace

}  // namespace test_e2e_peq
