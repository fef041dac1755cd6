// The graphic EQ tab of a zone, the analyser (the Assign page's monitoring tab), the signal
// generator and the metering ballistics popups, driven through the main window against an
// offline ZRX-64: every control used here is checked on the unit's own objects through a
// second client. Screenshots of each page and popup.
#include "E2EMainWindow.h"
#include "GraphicEqProbe.h"
#include "UnitPeer.h"

#include "RecordingNetObject.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/ParamHub.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotContinuousControllerDriver.h"
#include "SystemManager/ProcessingPages/GEQBackend.h"
#include "SystemManager/ProcessingPages/RTABackend.h"
#include "SystemManager/ProcessingPages/GEQFormBackend.h"
#include "SystemManager/ProcessingPages/GEQGraphBackend.h"
#include "SystemManager/ProcessingPages/MeteringBallisticsBackend.h"
#include "SystemManager/ProcessingPages/SignalGeneratorBackend.h"
#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/Metering/MonitorManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"

#include <algorithm>
#include <cmath>

namespace test_e2e_processing_pages {

namespace
{

class E2EProcessingPages : public cE2EMainWindow
{
protected:
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mWatch.reset();
        }
        cE2EMainWindow::TearDown();
    }

    static std::function<bool(QObject*)> WithText(char const* text)
    {
        return [text](QObject* o) { return o->property("text").toString() == QLatin1String(text); };
    }
    // Drags with the left button from a scene point by dy in steps.
    void DragBy(QPointF from, qreal dy)
    {
        QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, from.toPoint());
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(Window(), (from + QPointF(0, dy * step / 10)).toPoint());
        QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, (from + QPointF(0, dy)).toPoint());
        QCoreApplication::processEvents();
    }
    // Picks entry n of a drop-down list.
    bool Choose(QString const& combo, int n)
    {
        if (!Click(combo))
            return false;
        QObject* popup = Find(combo)->property("popup").value<QObject*>();
        if (!popup || !WaitFor([popup] { return popup->property("opened").toBool(); }, UI_WAIT_MS))
            return false;
        QQuickItem* entry = In(popup, QStringLiteral("comboBoxItem%1").arg(n));
        if (!entry)
            return false;
        ClickItem(entry);
        return WaitFor([popup] { return !popup->property("visible").toBool(); }, UI_WAIT_MS);
    }
    static UWORD UnitFader(int band) { return nGraphicEqProbe::Fader("GEQ, Zone 03", band); }
    static double FromTheUnit(cGEQGraphBackend const* graph)
    {
        return nGraphicEqProbe::LargestDifference(graph->TotalCurve(), nGraphicEqProbe::Words("GEQ, Zone 03"));
    }
    static cMonitorManager* UnitMonitor()
    {
        return dynamic_cast<cMonitorManager*>(gRegistryRouter->GetObject(gRegistryRouter->FindHandle("Monitor Manager")));
    }
    static bool UnitMuted()
    {
        cSyscallMessagesPollLocker lock;
        return UnitMonitor() && UnitMonitor()->GetMute();
    }
    static int UnitMonitorLevel()
    {
        cSyscallMessagesPollLocker lock;
        return UnitMonitor() ? int(GainToUWORD(UnitMonitor()->GetLevel())) : -1;
    }
    bool WaitBuilder() { return WaitFor([] { return !gSystemBuilder || !gSystemBuilder->IsBusy(); }, 60000); }
    // The curve's largest distance from 0 dB from column "from" up.
    static double LargestDeviation(cGEQGraphBackend const* graph, double from)
    {
        std::vector<double> const& curve = graph->TotalCurve();
        double most = 0;
        for (int x = std::max(0, int(from)); x < int(curve.size()); ++x)
            most = std::max(most, std::abs(curve[x]));
        return curve.empty() ? 1e9 : most;
    }

    std::unique_ptr<cRecordingNetObject> mWatch;
};

constexpr int ZONE = 2;   // zone 3

// The zone's GEQ tab: a flat curve for the unit's pass-through bands, a dragged fader writes
// its band on the unit and lifts the curve there, the analyser over the curve, the type
// switch to the parametric EQ and back, and the tool column's bypass.
TEST_F(E2EProcessingPages, GEQFadersWriteTheUnitsBandsAndTheCurveFollows)
{
    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX64Button")));
    ASSERT_TRUE(Click(QStringLiteral("tabChannels")));
    ASSERT_TRUE(WaitShown(QStringLiteral("channelsPage"), UI_WAIT_MS));
    QQuickItem* zonesTab = ItemOfType(Find(QStringLiteral("channelsPage")), "TabButton", WithText("Zones"));
    ASSERT_NE(zonesTab, nullptr);
    ClickItem(zonesTab);
    ASSERT_TRUE(WaitShown(QStringLiteral("zonesForm"), UI_WAIT_MS));
    cZoneChannelBackend* zone = SM().zoneChannelBackend(ZONE);
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(WaitFor([zone] { return zone->channelConnectionCompleted(); }, 20000));
    QQuickItem* strip = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (strip = Item(QStringLiteral("zoneStrip%1").arg(ZONE))) && Shown(strip); }, UI_WAIT_MS));
    QQuickItem* level = ItemOfType(strip, "StripFaderMute");
    ASSERT_NE(level, nullptr);
    ClickItem(level);
    ASSERT_TRUE(WaitShown(QStringLiteral("selectedZoneForm"), UI_WAIT_MS));
    ASSERT_TRUE(Click(QStringLiteral("zoneTitle6")));
    ASSERT_TRUE(WaitShown(QStringLiteral("zoneGEQForm"), UI_WAIT_MS));

    cGEQFormBackend* form = zone->GEQForm(-1);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->LinkedPath(), QByteArray("GEQ, Zone Channel 03 - Intermediate"));
    auto* graph = Find(QStringLiteral("geqGraph"))->property("backend").value<cGEQGraphBackend*>();
    ASSERT_NE(graph, nullptr);
    // At the default window size the graph and the faders are readable.
    QQuickItem* plot = Item(QStringLiteral("geqGraphPlot"));
    QQuickItem* faders = Item(QStringLiteral("geqFaders"));
    EXPECT_GE(plot->width(), 600);
    EXPECT_GE(plot->height(), 100);
    EXPECT_GE(faders->property("fullScale").toReal(), 0.6);
    // The curve is the unit's words' response: its 0 dB sections within a quarter dB from 40 Hz up.
    EXPECT_TRUE(WaitFor([graph] { return graph->IsReady() && FromTheUnit(graph) < 1e-6; }, 20000)) << FromTheUnit(graph);
    EXPECT_LT(LargestDeviation(graph, graph->getGraphPosFromFreq(40)), 0.25);
    Screenshot(QStringLiteral("geq_flat"));

    cParamHub* unit = Mirror("GEQ, Zone 03", 60);
    cParamHubBoolDriver* unitBypass = unit->BoolDriverForParam(0x1000);
    cParamHubUBYTEDriver* unitType = unit->UBYTEDriverForParam(0x1002);
    ASSERT_TRUE(WaitBuilder());
    ASSERT_EQ(UnitFader(10), 32768);   // 315 Hz

    // Band 10's knob dragged up by a third of its travel: about +8 dB on the unit.
    QQuickItem* knob = Item(QStringLiteral("geqKnob10"));
    ASSERT_NE(knob, nullptr);
    qreal const travel = 271 * faders->property("fullScale").toReal();
    DragBy(knob->mapToScene(QPointF(knob->width() / 2, knob->height() / 2)), -travel / 3);
    cParamHubCCDriver* band = form->geqBackend()->BandDriver(10);
    EXPECT_TRUE(WaitFor([band] { return UnitFader(10) > 33800 && UnitFader(10) == band->networkValue(); }, 10000))
        << UnitFader(10) << " " << band->networkValue();
    // The unit's new coefficients lift the curve at 315 Hz, and only around it.
    int const at315 = int(std::lround(graph->getGraphPosFromFreq(315)));
    EXPECT_TRUE(WaitFor([graph, at315] { return graph->TotalCurve()[at315] > 6.0; }, 10000)) << graph->TotalCurve()[at315];
    EXPECT_LT(std::abs(graph->TotalCurve()[graph->TotalCurve().size() - 5]), 0.5);
    for (int k = 0; k < 28; ++k) {
        if (k != 10)
            EXPECT_EQ(form->geqBackend()->BandDriver(k)->networkValue(), 32768) << k;
    }

    // The analyser's bars stand on the EQ bands without being asked for.
    EXPECT_EQ(Find(QStringLiteral("geqGraphRTABars"))->property("count").toInt(), 28);
    EXPECT_EQ(Find(QStringLiteral("geqGraphPeakLamps"))->property("count").toInt(), 28);
    Screenshot(QStringLiteral("geq_band_lifted_with_rta"));

    // The tool column's IN switch bypasses the slot on the unit.
    QQuickItem* toolset = Item(QStringLiteral("channelToolset"));
    ASSERT_NE(toolset, nullptr);
    QQuickItem* in = ItemOfType(toolset, "BrindletToggleButton", [](QObject* o) { return Shown(o); });
    ASSERT_NE(in, nullptr);
    ASSERT_FALSE(unitBypass->value());
    ClickItem(in);
    EXPECT_TRUE(WaitFor([unitBypass] { return unitBypass->value(); }, 10000));
    EXPECT_TRUE(WaitFor([graph] { return graph->bypassed(); }, 10000));
    Screenshot(QStringLiteral("geq_bypassed"));
    ClickItem(in);
    EXPECT_TRUE(WaitFor([unitBypass] { return !unitBypass->value(); }, 10000));

    // A double click puts the band back to 0 dB; the curve falls back at 315 Hz.
    knob = Item(QStringLiteral("geqKnob10"));
    QPointF const centre = knob->mapToScene(QPointF(knob->width() / 2, knob->height() / 2));
    QTest::mouseDClick(Window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    EXPECT_TRUE(WaitFor([] { return UnitFader(10) == 32768; }, 10000)) << UnitFader(10);
    EXPECT_TRUE(WaitFor([graph, at315] { return std::abs(graph->TotalCurve()[at315]) < 0.1; }, 10000))
        << graph->TotalCurve()[at315];
    EXPECT_TRUE(WaitFor([graph] { return FromTheUnit(graph) < 1e-6; }, 10000)) << FromTheUnit(graph);

    // The type switch: the parametric EQ on the unit, its page in the form; back again.
    QQuickItem* typeBar = Item(QStringLiteral("geqTypeBar"));
    QPointF const peqSide(typeBar->width() * 3 / 4, typeBar->height() / 2);
    ClickItem(typeBar, &peqSide);
    EXPECT_TRUE(WaitFor([unitType] { return unitType->value() == 4; }, 10000)) << int(unitType->value());
    EXPECT_TRUE(WaitShown(QStringLiteral("peqPage"), UI_WAIT_MS));
    EXPECT_FALSE(Shown(QStringLiteral("geqPage")));
    Screenshot(QStringLiteral("geq_slot_as_peq"));
    QPointF const geqSide(typeBar->width() / 4, typeBar->height() / 2);
    ClickItem(typeBar, &geqSide);
    EXPECT_TRUE(WaitFor([unitType] { return unitType->value() == 0; }, 10000));
    EXPECT_TRUE(WaitShown(QStringLiteral("geqPage"), UI_WAIT_MS));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

// The analyser page: the point being monitored named, the monitor output's mute and level
// reach the unit's monitor manager.
TEST_F(E2EProcessingPages, TheAnalyserPageShowsThePointAndSetsTheMonitorOutput)
{
    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX64Button")));
    {
        cSyscallMessagesPollLocker lock;
        mWatch = std::make_unique<cRecordingNetObject>("Test Monitor Watch", 1);
        cAudioDriver::QueueLink("Monitor Manager", 0x1000, "Test Monitor Watch", 0x1000, false, false, false);
    }
    ASSERT_TRUE(WaitBuilder());

    ASSERT_TRUE(Click(QStringLiteral("tabAssign")));
    QQuickItem* monitoringTab = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        return (monitoringTab = ItemOfType(Find(QStringLiteral("assignTabBar")), "TabButton", WithText("Monitoring")));
    }, UI_WAIT_MS));
    ClickItem(monitoringTab);
    ASSERT_TRUE(WaitShown(QStringLiteral("monitoringForm"), UI_WAIT_MS));
    EXPECT_EQ(Text(QStringLiteral("rtaTitle")), QString::fromUtf8("RTA 31 Band \u2153 Octave Analyser"));
    EXPECT_TRUE(WaitShown(QStringLiteral("rtaMonitorColumn"), UI_WAIT_MS));

    // Input 3's point 1 monitored (as the crosspoint pages ask): on the unit, and named here.
    SM().monitorInputPoint(2, 1);
    EXPECT_TRUE(WaitFor([this] { return !mWatch->ReceivedWithMethod(0x1000).isEmpty(); }, 10000));
    EXPECT_TRUE(WaitFor([this] { return Text(QStringLiteral("rtaMonitorPoint")).startsWith(QLatin1String("Monitor Point:\nI/P3")); }, UI_WAIT_MS))
        << Text(QStringLiteral("rtaMonitorPoint")).toStdString();

    // The unit takes level and mute without echoing them: they are read from its object.
    bool const wasMuted = UnitMuted();
    ASSERT_TRUE(Click(QStringLiteral("rtaMute")));
    EXPECT_TRUE(WaitFor([wasMuted] { return UnitMuted() != wasMuted; }, 10000));

    int const before = UnitMonitorLevel();
    QQuickItem* fader = Item(QStringLiteral("rtaLevelFader"));
    ASSERT_NE(fader, nullptr);
    QPointF const knob = fader->mapToScene(QPointF(fader->width() / 2, fader->property("knobCentreY").toReal()));
    DragBy(knob, before > 30000 ? 40 : -40);
    EXPECT_TRUE(WaitFor([before] { return UnitMonitorLevel() != before; }, 10000)) << before << " " << UnitMonitorLevel();
    EXPECT_TRUE(WaitFor([this] { return UnitMonitorLevel() == SM().rtaBackend()->levelDriver()->GetNetworkValue(); }, 10000))
        << UnitMonitorLevel() << " " << SM().rtaBackend()->levelDriver()->GetNetworkValue();
    Screenshot(QStringLiteral("rta_page"));
    SM().monitorClear();
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

// The signal generator popup: generator 3 chosen, its type and mute on the unit's generator,
// the frequency row only for the types that have a frequency.
TEST_F(E2EProcessingPages, TheSignalGeneratorPopupSetsTheChosenGenerator)
{
    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX64Button")));
    cParamHub* unit = Mirror("Signal Generator 03", 4);
    cParamHubUBYTEDriver* unitType = unit->UBYTEDriverForParam(0x1000);
    cParamHubBoolDriver* unitMute = unit->BoolDriverForParam(0x1003);
    ASSERT_TRUE(WaitBuilder());

    ASSERT_TRUE(Click(QStringLiteral("tabConfigure")));
    ASSERT_TRUE(WaitShown(QStringLiteral("unitConfigManagement")));
    ASSERT_TRUE(Click(QStringLiteral("signalGeneratorsButton")));
    ASSERT_TRUE(WaitShown(QStringLiteral("signalGenerator"), UI_WAIT_MS));
    EXPECT_EQ(Text(QStringLiteral("sigGenTitle")), QStringLiteral("Configure Signal Generators"));
    ASSERT_TRUE(Choose(QStringLiteral("sigGenIndex"), 2));
    EXPECT_EQ(SM().signalGeneratorBackend()->index(), 2);
    EXPECT_TRUE(WaitFor([this] { return SM().signalGeneratorBackend()->Hub()->TargetPath().endsWith(QLatin1String("Signal Generator 03")); }, UI_WAIT_MS))
        << SM().signalGeneratorBackend()->Hub()->TargetPath().toStdString();
    ASSERT_TRUE(WaitBuilder());

    constexpr UBYTE pink = 2;
    ASSERT_TRUE(Choose(QStringLiteral("sigGenType"), pink));
    EXPECT_TRUE(WaitFor([unitType] { return unitType->value() == pink; }, 10000)) << int(unitType->value());
    EXPECT_FALSE(Shown(QStringLiteral("sigGenFrequency")));
    ASSERT_TRUE(Choose(QStringLiteral("sigGenType"), 0));   // sine
    EXPECT_TRUE(WaitFor([unitType] { return unitType->value() == 0; }, 10000));
    EXPECT_TRUE(WaitShown(QStringLiteral("sigGenFrequency"), UI_WAIT_MS));

    bool const wasMuted = unitMute->value();
    ASSERT_TRUE(Click(QStringLiteral("sigGenMute")));
    EXPECT_TRUE(WaitFor([unitMute, wasMuted] { return unitMute->value() != wasMuted; }, 10000));
    Screenshot(QStringLiteral("signal_generator_popup"));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

// The metering ballistics popup: the attack typed in and the defaults reach the unit's
// metering repeater; the example meter's source comes from the picker.
TEST_F(E2EProcessingPages, TheMeteringBallisticsPopupSetsTheUnitsRepeater)
{
    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX64Button")));
    cMeteringBallisticsBackend* backend = SM().meteringBallisticsBackend();
    ASSERT_NE(backend, nullptr);
    ASSERT_TRUE(WaitFor([backend] { return backend->RepeaterFound(); }, 10000));
    cParamHub* unit = Mirror("Metering Repeater", cMeteringBallisticsBackend::HUB_PARAMETERS);
    cParamHubCCDriver* unitAttack = unit->CCDriverForParam(0x15D3, 0, 65535, false, false);
    cParamHubCCDriver* unitHold = unit->CCDriverForParam(0x15D5, 0, 65535, false, false);
    ASSERT_TRUE(WaitBuilder());

    ASSERT_TRUE(Click(QStringLiteral("tabConfigure")));
    ASSERT_TRUE(WaitShown(QStringLiteral("unitConfigManagement")));
    ASSERT_TRUE(Click(QStringLiteral("meteringBallisticsButton")));
    ASSERT_TRUE(WaitShown(QStringLiteral("meteringConfig"), UI_WAIT_MS));
    EXPECT_EQ(Text(QStringLiteral("meteringTitle")), QStringLiteral("Configure Metering Ballistics"));

    UWORD const attackBefore = unitAttack->networkValue();
    ASSERT_TRUE(TypeValue(QStringLiteral("meteringAttack"), QStringLiteral("40")));
    EXPECT_TRUE(WaitFor([unitAttack, attackBefore, backend] {
        return unitAttack->networkValue() != attackBefore && unitAttack->networkValue() == backend->attackDriver()->networkValue();
    }, 10000)) << attackBefore << " " << unitAttack->networkValue();
    ASSERT_TRUE(TypeValue(QStringLiteral("meteringPeakHold"), QStringLiteral("2")));
    EXPECT_TRUE(WaitFor([unitHold] { return unitHold->networkValue() == 100; }, 10000)) << unitHold->networkValue();

    // The picker: zone 2 as the example.
    ASSERT_TRUE(Click(QStringLiteral("meteringSourceButton")));
    ASSERT_TRUE(WaitShown(QStringLiteral("gridSelectionPopup"), UI_WAIT_MS));
    QQuickItem* zonesTab = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        return (zonesTab = ItemOfType(Find(QStringLiteral("gridSelectionPopup")), "", [](QObject* o) {
                    return o->property("text").toString() == QLatin1String("Zones") && Shown(o);
                }));
    }, UI_WAIT_MS));
    ClickItem(zonesTab);
    Screenshot(QStringLiteral("metering_source_picker"));
    ASSERT_TRUE(Click(QStringLiteral("cell1")));
    ASSERT_TRUE(WaitGone(QStringLiteral("gridSelectionPopup")));
    EXPECT_TRUE(WaitFor([this] { return Text(QStringLiteral("meteringSourceButton")) == SM().zoneChannelBackend(1)->numberedName(); }, UI_WAIT_MS))
        << Text(QStringLiteral("meteringSourceButton")).toStdString();

    ASSERT_TRUE(Click(QStringLiteral("meteringResetDefaults")));
    EXPECT_TRUE(WaitFor([unitHold] { return unitHold->networkValue() == 25; }, 10000)) << unitHold->networkValue();
    Screenshot(QStringLiteral("metering_ballistics_popup"));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

} // namespace

}  // namespace test_e2e_processing_pages
