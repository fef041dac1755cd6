// The dynamics pages through the real main window on an offline ZRX-64: an input's compressor
// page (its graph's handles dragged, the key source picked) and gate page, a zone's compressor
// page, and a zone's limiter dialog opened from its outputs page. Every edit is checked on the
// unit's own objects through a second client; screenshots of each page and popup.
#include "E2EMainWindow.h"

#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/ProcessingPages/CompressorBackend.h"
#include "SystemManager/ProcessingPages/GateBackend.h"
#include "SystemManager/ProcessingPages/HistoryMeterDriver.h"
#include "SystemManager/ProcessingPages/QPainterPathWrapper.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"

#include <QPainterPath>
#include <algorithm>
#include <functional>
#include <vector>

namespace test_e2e_dynamics {

namespace
{

class E2EDynamics : public cE2EMainWindow
{
protected:
    static QPoint Centre(QQuickItem* item)
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    // Presses on the named handle's centre, moves by the offset in steps and lets go.
    bool Drag(QString const& handle, QPoint offset)
    {
        QQuickItem* item = nullptr;
        if (!WaitFor([&] { return (item = Item(handle)) && Shown(item); }, UI_WAIT_MS))
            return false;
        QWindow* window = item->window();
        QPoint const start = Centre(item);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
        int const steps = 8;
        for (int k = 1; k <= steps; ++k)
            QTest::mouseMove(window, start + offset * k / steps, 10);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, start + offset, 10);
        QCoreApplication::processEvents();
        return true;
    }

    // What the named value edit shows.
    QString Shows(QString const& edit) const
    {
        QObject* o = Find(edit);
        return o ? o->property("displayText").toString() : QString();
    }

    // The offline unit and the Channels page's inputs; the input's column opened on that box.
    bool OpenInputColumn(int entry, QString const& box)
    {
        if (!RunOffline(QStringLiteral("runOfflineZRX64Button")) || !Click(QStringLiteral("tabChannels")) ||
            !WaitShown(QStringLiteral("inputsForm")))
            return false;
        QQuickItem* row = nullptr;
        if (!WaitFor([&] { return (row = Item(QStringLiteral("inputRow%1").arg(entry))) && row->property("linked").toBool(); },
                     20000))
            return false;
        return ClickItem(In(row, box)) && WaitShown(QStringLiteral("selectedInputForm"), UI_WAIT_MS);
    }

};

constexpr int INPUT = 2;   // input 3
constexpr int ZONE = 2;    // zone 3

TEST_F(E2EDynamics, TheCompressorPagesGraphAndKeySourceChangeTheUnitsCompressor)
{
    ASSERT_TRUE(OpenInputColumn(INPUT, QStringLiteral("compBox")));
    ASSERT_TRUE(WaitShown("compressorForm"));
    cCompressorBackend* compressor = SM().inputChannelBackend(INPUT)->compressorBackend();
    cParamHub* unit = Mirror("Compressor Input Channel 03 - Intermediate", 53);
    cParamHubCCDriver* threshold = unit->CCDriverForParam(0x1000, 0, 65535, false, false);
    cParamHubCCDriver* ratio = unit->CCDriverForParam(0x1002, 0, 65535, false, false);
    cParamHubCCDriver* gain = unit->CCDriverForParam(0x1006, 0, 65535, false, false);
    cParamHubMultiValDriver* key =
        Mirror("SC Select Compressor, Input Channel 03 - Intermediate", 1)->MultiUBYTEDriverForParam(0x1000, 2);
    ASSERT_TRUE(WaitFor([&] { return threshold->networkValue() == compressor->thresholdDriver()->networkValue(); }));
    EXPECT_TRUE(WaitFor([this] { return Text("sideChainSourceButton") == QStringLiteral("Self Keyed"); }))
        << Text("sideChainSourceButton").toStdString();
    QString const ratioText = Shows("compressorRatioEdit");
    QString const thresholdText = Shows("compressorThresholdEdit");
    EXPECT_TRUE(thresholdText.endsWith(QStringLiteral(" dB"))) << thresholdText.toStdString();
    Screenshot(QStringLiteral("dynamics_input_compressor"));

    QObject* graph = Find("compressorPageGraph");
    ASSERT_NE(graph, nullptr);
    QObject* curve = qvariant_cast<QObject*>(graph->property("curveItem"));
    ASSERT_NE(curve, nullptr);

    // The threshold handle dragged right: a higher threshold on the unit, and the curve above
    // the threshold (the ratio handle on it) drawn higher.
    UWORD const thresholdBefore = threshold->networkValue();
    QPointF const ratioPointBefore = curve->property("ratioDragPoint").toPointF();
    ASSERT_TRUE(Drag("compressorThresholdHandle", QPoint(40, 0)));
    EXPECT_TRUE(WaitFor([&] { return threshold->networkValue() > thresholdBefore; }))
        << thresholdBefore << " -> " << threshold->networkValue();
    EXPECT_TRUE(WaitFor([&] { return curve->property("ratioDragPoint").toPointF().y() < ratioPointBefore.y(); }));
    // The drag's last value, once the unit has taken it (the drag sends a stream of them).
    EXPECT_TRUE(WaitFor([&] { return compressor->thresholdDriver()->networkValue() == threshold->networkValue(); }))
        << compressor->thresholdDriver()->networkValue() << " on the page, " << threshold->networkValue() << " on the unit";
    EXPECT_TRUE(WaitFor([&] { return Shows("compressorThresholdEdit") != thresholdText; }));

    // The ratio handle dragged down: a flatter slope above the threshold, a higher ratio on the
    // unit, and the curve drawn again with its end lower.
    UWORD const ratioBefore = ratio->networkValue();
    QPointF const endBefore = curve->property("ratioDragPoint").toPointF();
    ASSERT_TRUE(Drag("compressorRatioHandle", QPoint(0, 10)));
    EXPECT_TRUE(WaitFor([&] { return ratio->networkValue() > ratioBefore; }))
        << ratioBefore << " -> " << ratio->networkValue();
    EXPECT_TRUE(WaitFor([&] { return curve->property("ratioDragPoint").toPointF().y() > endBefore.y(); }))
        << endBefore.y() << " -> " << curve->property("ratioDragPoint").toPointF().y();
    EXPECT_TRUE(WaitFor([&] { return Shows("compressorRatioEdit") != ratioText; })) << ratioText.toStdString();

    // The make-up gain handle on the left edge dragged up: more gain.
    UWORD const gainBefore = gain->networkValue();
    ASSERT_TRUE(Drag("compressorGainHandle", QPoint(0, -30)));
    EXPECT_TRUE(WaitFor([&] { return gain->networkValue() > gainBefore; }))
        << gainBefore << " -> " << gain->networkValue();
    Screenshot(QStringLiteral("dynamics_input_compressor_dragged"));

    // The key filter in the PEQ graph: the high-pass corner dragged right raises the unit's
    // high-pass frequency; the band-pass button turns band-pass on, which the graph then shows
    // alone, and its band dragged left lowers the unit's band-pass frequency.
    cParamHubCCDriver* highPass = unit->CCDriverForParam(0x102B, 0, 65535, false, false);
    cParamHubBoolDriver* bandPass = unit->BoolDriverForParam(0x1024);
    cParamHubCCDriver* bandPassFrequency = unit->CCDriverForParam(0x1025, 0, 65535, false, false);
    ASSERT_TRUE(WaitShown("sideChainCornersGraph"));
    QQuickItem* corners = Item("sideChainCornersGraph");
    QQuickItem* highPassHandle = In(corners, QStringLiteral("peqBandHandle0"));
    ASSERT_NE(highPassHandle, nullptr);
    UWORD const highPassBefore = highPass->networkValue();
    // (A graph's band handle covers the graph; its point is where the band is drawn.)
    auto const pointOf = [](QQuickItem* handle) {
        return handle->mapToScene(handle->property("dragPoint").toPointF()).toPoint();
    };
    QPoint const from = pointOf(highPassHandle);
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, from);
    for (int k = 1; k <= 8; ++k)
        QTest::mouseMove(Window(), from + QPoint(5 * k, 0), 10);
    QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, from + QPoint(40, 0), 10);
    EXPECT_TRUE(WaitFor([&] { return highPass->networkValue() > highPassBefore; }))
        << highPassBefore << " -> " << highPass->networkValue();
    Screenshot(QStringLiteral("dynamics_key_filter_corners"));
    ASSERT_FALSE(bandPass->value());
    ASSERT_TRUE(Click("sideChainBandPassButton"));
    EXPECT_TRUE(WaitFor([&] { return bandPass->value(); }));
    ASSERT_TRUE(WaitShown("sideChainBandPassGraph"));
    EXPECT_FALSE(Shown("sideChainCornersGraph"));
    QQuickItem* band = In(Item("sideChainBandPassGraph"), QStringLiteral("peqBandHandle0"));
    ASSERT_NE(band, nullptr);
    UWORD const bandBefore = bandPassFrequency->networkValue();
    QPoint const at = pointOf(band);
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, at);
    for (int k = 1; k <= 8; ++k)
        QTest::mouseMove(Window(), at - QPoint(4 * k, 0), 10);
    QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, at - QPoint(32, 0), 10);
    EXPECT_TRUE(WaitFor([&] { return bandPassFrequency->networkValue() < bandBefore; }))
        << bandBefore << " -> " << bandPassFrequency->networkValue();
    Screenshot(QStringLiteral("dynamics_key_filter_band_pass"));

    // The key source: input 6 from the picker.
    ASSERT_TRUE(Click("sideChainSourceButton"));
    ASSERT_TRUE(WaitShown("inputGridSelection"));
    Screenshot(QStringLiteral("dynamics_key_source_picker"));
    ASSERT_TRUE(Click("cell5"));
    EXPECT_TRUE(WaitGone("inputGridSelection"));
    EXPECT_TRUE(WaitFor([key] { return key->value() == QList<int>({0, 5}); })) << key->value().size();
    EXPECT_TRUE(WaitFor([this] { return Text("sideChainSourceButton") == QStringLiteral("6: Input 6"); }))
        << Text("sideChainSourceButton").toStdString();
    Screenshot(QStringLiteral("dynamics_input_compressor_keyed"));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

TEST_F(E2EDynamics, TheGatePageChangesTheUnitsGate)
{
    ASSERT_TRUE(OpenInputColumn(INPUT, QStringLiteral("gateBox")));
    ASSERT_TRUE(WaitShown("gateForm"));
    cGateBackend* gate = SM().inputChannelBackend(INPUT)->gateBackend();
    cParamHub* unit = Mirror("Gate Input Channel 03 - Intermediate", 7);
    cParamHubUBYTEDriver* type = unit->UBYTEDriverForParam(0x1000);
    cParamHubCCDriver* threshold = unit->CCDriverForParam(0x1001, 0, 65535, false, false);
    cParamHubCCDriver* depth = unit->CCDriverForParam(0x1004, 0, 65535, false, false);
    cParamHubBoolDriver* enable = unit->BoolDriverForParam(0x1006);
    ASSERT_TRUE(WaitFor([&] { return threshold->networkValue() == gate->thresholdDriver()->networkValue(); }));
    Screenshot(QStringLiteral("dynamics_input_gate"));

    // The threshold handle across, the depth handle down.
    UWORD const thresholdBefore = threshold->networkValue();
    ASSERT_TRUE(Drag("gateThresholdHandle", QPoint(30, 0)));
    EXPECT_TRUE(WaitFor([&] { return threshold->networkValue() > thresholdBefore; }))
        << thresholdBefore << " -> " << threshold->networkValue();
    UWORD const depthBefore = depth->networkValue();
    QString const depthText = Shows("gateDepthEdit");
    ASSERT_TRUE(Drag("gateDepthHandle", QPoint(0, 25)));
    EXPECT_TRUE(WaitFor([&] { return depth->networkValue() > depthBefore; }))
        << depthBefore << " -> " << depth->networkValue();
    EXPECT_TRUE(WaitFor([&] { return Shows("gateDepthEdit") != depthText; })) << depthText.toStdString();

    // Ducker, and the block's IN switch.
    QQuickItem* ducker = qobject_cast<QQuickItem*>(FindIn(Find("gateType"), [](QObject* o) {
        return o->property("text").toString() == QLatin1String("Ducker") && qobject_cast<QQuickItem*>(o);
    }));
    ASSERT_TRUE(ClickItem(ducker));
    EXPECT_TRUE(WaitFor([type] { return type->value() == 1; })) << int(type->value());
    bool const wasEnabled = enable->value();
    QQuickItem* in = qobject_cast<QQuickItem*>(FindIn(Find("selectedInputForm"), [](QObject* o) {
        return o->objectName() == QLatin1String("toolsetIn");
    }));
    ASSERT_NE(in, nullptr);
    ASSERT_TRUE(ClickItem(in));
    EXPECT_TRUE(WaitFor([enable, wasEnabled] { return enable->value() != wasEnabled; }));
    Screenshot(QStringLiteral("dynamics_input_ducker"));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

TEST_F(E2EDynamics, AZonesCompressorPageAndLimiterDialogChangeTheUnitsObjects)
{
    ASSERT_TRUE(OpenZoneTab(ZONE, 7));
    ASSERT_TRUE(WaitShown("compressorForm"));
    cZoneChannelBackend* zone = SM().zoneChannelBackend(ZONE);
    cParamHub* unitCompressor = Mirror("Compressor, Zone Channel 03 - Intermediate", 53);
    cParamHubCCDriver* compThreshold = unitCompressor->CCDriverForParam(0x1000, 0, 65535, false, false);
    ASSERT_TRUE(WaitFor([&] {
        return compThreshold->networkValue() == zone->compressorBackend()->thresholdDriver()->networkValue();
    }));
    UWORD const compBefore = compThreshold->networkValue();
    ASSERT_TRUE(Drag("compressorThresholdHandle", QPoint(-40, 0)));
    EXPECT_TRUE(WaitFor([&] { return compThreshold->networkValue() < compBefore; }))
        << compBefore << " -> " << compThreshold->networkValue();
    Screenshot(QStringLiteral("dynamics_zone_compressor"));

    // The outputs tab; the zone's limiter box opens the limiter dialog.
    ASSERT_TRUE(Click("zoneTitle12"));
    ASSERT_TRUE(WaitShown("zoneOutputs"));
    Screenshot(QStringLiteral("dynamics_zone_outputs"));
    ASSERT_TRUE(Click("zoneOutputLimiterOpen0"));
    ASSERT_TRUE(WaitShown("limiterPopup"));
    // Titled after the output, with the main output's level.
    EXPECT_EQ(Text("limiterPopupTitle"), zone->zoneOutputs().first() + QStringLiteral(" Limiter"));
    EXPECT_EQ(Text("limiterLevelTitle"), QStringLiteral("Main Level"));
    cParamHub* unit = Mirror("Limiter, ZoneChannel 03 - Intermediate", 4);
    cParamHubCCDriver* threshold = unit->CCDriverForParam(0x1000, 0, 65535, false, false);
    cParamHubBoolDriver* bypass = unit->BoolDriverForParam(0x1003);
    cLimiterBackend* limiter = zone->LimiterBackend(-1);
    ASSERT_NE(limiter, nullptr);
    ASSERT_TRUE(WaitFor([&] { return threshold->networkValue() == limiter->thresholdDriver()->networkValue(); }));
    Screenshot(QStringLiteral("dynamics_limiter_popup"));

    UWORD const before = threshold->networkValue();
    QString const thresholdText = Shows("limiterThresholdEdit");
    ASSERT_TRUE(Drag("limiterThresholdHandle", QPoint(-30, 0)));
    EXPECT_TRUE(WaitFor([&] { return threshold->networkValue() < before; }))
        << before << " -> " << threshold->networkValue();
    EXPECT_TRUE(WaitFor([&] { return Shows("limiterThresholdEdit") != thresholdText; })) << thresholdText.toStdString();
    bool const wasBypassed = bypass->value();
    ASSERT_TRUE(Click("limiterPopupIn"));
    EXPECT_TRUE(WaitFor([&] { return bypass->value() != wasBypassed; }));
    Screenshot(QStringLiteral("dynamics_limiter_popup_dragged"));

    // "Reset" puts the unit's limiter back to its defaults.
    ASSERT_TRUE(Click("limiterPopupReset"));
    EXPECT_TRUE(WaitFor([&] { return threshold->networkValue() == before && bypass->value() == wasBypassed; }))
        << threshold->networkValue() << " (default " << before << ")";

    // "Copy To..." gives zone 6 this limiter.
    cParamHubCCDriver* otherThreshold =
        Mirror("Limiter, ZoneChannel 06 - Intermediate", 4)->CCDriverForParam(0x1000, 0, 65535, false, false);
    ASSERT_TRUE(WaitFor([&] { return otherThreshold->networkValue() == before; })) << otherThreshold->networkValue();
    ASSERT_TRUE(Drag("limiterThresholdHandle", QPoint(-30, 0)));
    ASSERT_TRUE(WaitFor([&] { return threshold->networkValue() < before; }));
    // The drag's last value, once the unit holds it.
    ASSERT_TRUE(WaitFor([&] { return threshold->networkValue() == limiter->thresholdDriver()->networkValue(); }));
    UWORD const copied = threshold->networkValue();
    ASSERT_TRUE(Click("limiterPopupCopyTo"));
    ASSERT_TRUE(WaitShown("okButton"));
    QQuickItem* cell = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (cell = In(Find(QStringLiteral("zoneGridSelection")), QStringLiteral("cell5"))) && Shown(cell); }, UI_WAIT_MS));
    ASSERT_TRUE(ClickItem(cell));
    Screenshot(QStringLiteral("dynamics_limiter_copy_to"));
    ASSERT_TRUE(Click("okButton"));
    EXPECT_TRUE(WaitFor([&] { return otherThreshold->networkValue() == copied; }))
        << otherThreshold->networkValue() << " (copied " << copied << ")";
    EXPECT_EQ(threshold->networkValue(), copied);

    ASSERT_TRUE(Click("limiterPopupClose"));
    EXPECT_TRUE(WaitGone("limiterPopup"));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

// A quiet offline unit reports no gain reduction anywhere (its processors read nothing, the off
// level): every reduction bar the pages and strips draw is empty and every history has no
// area, on the input's gate page with the strip's gate and compressor boxes above it, the
// zone's compressor page, its outputs' limiter boxes and the limiter dialog.
TEST_F(E2EDynamics, AtRestNoGainReductionMeterDrawsABar)
{
    // Every shown reduction bar under the form: how many, and the tallest one's height.
    auto bars = [this](QString const& form, int& count, qreal& tallest) {
        count = 0;
        tallest = 0;
        FindIn(Find(form), [&](QObject* o) {
            if (o->objectName() == QLatin1String("gainReductionBar") && Shown(o)) {
                ++count;
                tallest = std::max(tallest, qobject_cast<QQuickItem*>(o)->height());
            }
            return false;
        });
    };
    struct sPage {
        char const* form;
        std::function<bool()> open;
        char const* history;   // the histogram on the page, or none
        int bars;              // at least this many bars shown
    };
    cInputChannelBackend* input = nullptr;
    sPage const pages[] = {
        {"channelsPage",
         [&] {
             if (!OpenInputColumn(INPUT, QStringLiteral("gateBox")) || !WaitShown("gateForm"))
                 return false;
             input = SM().inputChannelBackend(INPUT);
             // The unit's levels have reached the page's meters.
             return WaitFor([&] { return !input->compressorBackend()->meterGRDriver()->History().isEmpty() &&
                                         !input->gateBackend()->meterGateGRDriver()->History().isEmpty(); },
                            20000);
         },
         "gateHistory", 3},   // the gate page's bar and the strip's gate and compressor boxes
        {"compressorForm",
         [&] {
             return OpenChannelTab(ZONES_TAB) && SelectZoneBox(ZONE, 0) && Click(QStringLiteral("zoneTitle7")) &&
                    WaitShown("compressorForm") &&
                    WaitFor([&] {
                        return !SM().zoneChannelBackend(ZONE)->compressorBackend()->meterGRDriver()->History().isEmpty();
                    }, 20000);
         },
         "compressorHistory", 1},
        {"zoneOutputs", [&] { return Click(QStringLiteral("zoneTitle12")) && WaitShown("zoneOutputs"); }, nullptr, 1},
        {"limiterPopup", [&] { return Click(QStringLiteral("zoneOutputLimiterOpen0")) && WaitShown("limiterPopup"); },
         "limiterHistory", 1},
    };
    for (sPage const& page : pages) {
        SCOPED_TRACE(page.form);
        ASSERT_TRUE(page.open());
        QCoreApplication::processEvents();
        int count = 0;
        qreal tallest = -1;
        bars(page.form, count, tallest);
        EXPECT_GE(count, page.bars);
        EXPECT_EQ(tallest, 0.0);
        if (page.history) {
            QObject* histogram = Find(QLatin1String(page.history));
            ASSERT_TRUE(Shown(histogram));
            auto* meter = qobject_cast<cHistoryMeterDriver*>(histogram->property("backend").value<QObject*>());
            ASSERT_NE(meter, nullptr);
            EXPECT_GT(meter->width(), 0.0);
            EXPECT_EQ(meter->PathWrapper()->path().boundingRect().height(), 0.0);
        }
        Screenshot(QStringLiteral("dynamics_at_rest_%1").arg(QLatin1String(page.form)));
    }
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

} // namespace

}  // namespace test_e2e_dynamics
