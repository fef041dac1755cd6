// A zone's source selector, ambient noise compensation and speaker processing driven through
// the main window against an offline ZRX-64: sources picked, renamed, reordered and removed on
// the selector tab reach the unit's selector (and another client's name comes back), the
// compensator's metering point and switch reach the unit's compensator, and the ways, a
// crossover's frequency dragged on the graph, a slope and the filters switch reach the unit's
// crossover. Screenshots of each page and popup.
#include "E2EMainWindow.h"

#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/ProcessingPages/LimiterBackend.h"
#include "SystemManager/ProcessingPages/SourceSelectorBackend.h"
#include "SystemManager/ParamHub.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "UnitFirmware/Core/Mixing/SourceSelectorController.h"
#include "RecordingNetObject.h"

namespace test_e2e_zone_processing {

namespace
{

constexpr int ZONE = 2;   // zone 3

class E2EZoneProcessing : public cE2EMainWindow
{
protected:
    // Opens the combo box's list and clicks its entry.
    bool ChooseInCombo(QString const& name, int entry)
    {
        QQuickItem* combo = Item(name);
        if (!combo || !Shown(combo))
            return false;
        ClickItem(combo, QPointF(combo->width() / 2, combo->height() / 2));
        QCoreApplication::processEvents();
        ClickItem(combo, QPointF(combo->width() / 2, combo->height() + 1 + (entry + 0.5) * combo->height()));
        return true;
    }


    template <class F> static auto OnSelector(F f)
    {
        cSyscallMessagesPollLocker lock;
        auto* unit = dynamic_cast<cSourceSelectorController*>(
            gRegistryRouter->GetObject(gRegistryRouter->FindHandle("Source Select Controller 03")));
        return f(unit);
    }
    static QList<int> UnitChannels()
    {
        return OnSelector([](cSourceSelectorController* u) {
            QList<int> channels;
            for (UBYTE j = 0; u && j < u->GetNumberOfSources(); ++j)
                channels << int(u->GetSourceChannel(j));
            return channels;
        });
    }
    static QByteArray UnitName(int slot)
    {
        return OnSelector([slot](cSourceSelectorController* u) { return u ? QByteArray(u->GetSourceName(UBYTE(slot))) : QByteArray(); });
    }

};

TEST_F(E2EZoneProcessing, SourceSelectorEditsReachTheUnitsSelectorAndComeBack)
{
    ASSERT_TRUE(OpenZoneTab(ZONE, 1) && WaitShown(QStringLiteral("sourceSelectorPage"), UI_WAIT_MS));
    EXPECT_FALSE(Shown(QStringLiteral("sourceSelectorSettings")));
    EXPECT_FALSE(Shown(QStringLiteral("currentSourceCombo")));
    Screenshot(QStringLiteral("zone_selector_empty"));

    // Inputs 3 and 6 from the picker.
    ASSERT_TRUE(Click(QStringLiteral("addSourcesButton")));
    ASSERT_TRUE(WaitShown(QStringLiteral("zoneGridSelection")));
    ASSERT_TRUE(Click(QStringLiteral("cell2")));
    ASSERT_TRUE(Click(QStringLiteral("cell5")));
    Screenshot(QStringLiteral("zone_selector_add_picker"));
    ASSERT_TRUE(Click(QStringLiteral("okButton")));
    ASSERT_TRUE(WaitGone(QStringLiteral("zoneGridSelection")));
    ASSERT_TRUE(WaitFor([] { return UnitChannels() == QList<int>({2, 5}); }, 10000)) << UnitChannels().size();
    EXPECT_EQ(UnitName(0), SM().inputChannelBackend(2)->name().toUtf8());
    ASSERT_TRUE(WaitShown(QStringLiteral("sourceSelectorSettings")));
    EXPECT_TRUE(ShowsText(QStringLiteral("sourceChannelButton"), SM().inputChannelBackend(2)->numberedName()));

    // The second source renamed, with a character beyond ASCII; then moved up and made current.
    ASSERT_TRUE(Click(QStringLiteral("sourceRow1")));
    EXPECT_TRUE(ShowsText(QStringLiteral("selectedSourceTitle"), QStringLiteral("Selected Source: 2")));
    QString const name = QStringLiteral("Bar \u00a35");
    ASSERT_TRUE(Type(QStringLiteral("sourceNameInput"), name));
    EXPECT_TRUE(WaitFor([name] { return UnitName(1) == name.toUtf8(); }, 10000)) << UnitName(1).toHex().data();
    Screenshot(QStringLiteral("zone_selector_settings"));
    ASSERT_TRUE(Click(QStringLiteral("sourceMoveUpButton")));
    EXPECT_TRUE(WaitFor([] { return UnitChannels() == QList<int>({5, 2}); }, 10000));
    EXPECT_TRUE(WaitFor([name] { return UnitName(0) == name.toUtf8(); }, 10000));
    EXPECT_TRUE(ShowsText(QStringLiteral("selectedSourceTitle"), QStringLiteral("Selected Source: 1")));
    ASSERT_TRUE(ChooseInCombo(QStringLiteral("currentSourceCombo"), 1));
    EXPECT_TRUE(WaitFor([] { return OnSelector([](cSourceSelectorController* u) { return u && u->GetCurrentSource() == 1; }); },
                        10000));

    // Another client renames the first source: the page's list shows it.
    QByteArray const stage = QStringLiteral("B\u00fchne").toUtf8();
    ASSERT_TRUE(SendToUnit("Source Select Controller 03", 0x1015, stage + QByteArray(17 - stage.size(), '\0')));
    EXPECT_TRUE(WaitFor([&] { return ShowsText(QStringLiteral("sourceList"), QStringLiteral("1: B\u00fchne")); }, 10000));

    // The strip's selector box shows the names; Remove takes the first source off the unit.
    EXPECT_TRUE(Shown(QStringLiteral("zoneStripSelectorNames")));
    ASSERT_TRUE(Click(QStringLiteral("sourceRemoveButton")));
    EXPECT_TRUE(WaitFor([] { return UnitChannels() == QList<int>({2}); }, 10000));
    Screenshot(QStringLiteral("zone_selector_after_remove"));

    // The remaining source moved to input 8 through its own picker.
    ASSERT_TRUE(Click(QStringLiteral("sourceChannelButton")));
    ASSERT_TRUE(WaitShown(QStringLiteral("zoneGridSelection")));
    Screenshot(QStringLiteral("zone_selector_channel_picker"));
    ASSERT_TRUE(Click(QStringLiteral("cell7")));
    ASSERT_TRUE(WaitGone(QStringLiteral("zoneGridSelection")));
    EXPECT_TRUE(WaitFor([] { return UnitChannels() == QList<int>({7}); }, 10000));

    // A preset added from the presets picker: a third kind of source on the unit.
    ASSERT_TRUE(Click(QStringLiteral("addPresetsButton")));
    ASSERT_TRUE(WaitShown(QStringLiteral("zoneGridSelection")));
    Screenshot(QStringLiteral("zone_selector_presets_picker"));
    ASSERT_TRUE(Click(QStringLiteral("cell0")));
    ASSERT_TRUE(Click(QStringLiteral("okButton")));
    ASSERT_TRUE(WaitGone(QStringLiteral("zoneGridSelection")));
    EXPECT_TRUE(WaitFor([] {
        return OnSelector([](cSourceSelectorController* u) {
            return u && u->GetNumberOfSources() == 2 && u->GetSourceKind(1) == SOURCE_SELECTOR_SCENE && u->GetSourceChannel(1) == 0;
        });
    }, 10000));
    Screenshot(QStringLiteral("zone_selector_with_preset"));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

TEST_F(E2EZoneProcessing, AmbientCompensationEditsReachTheUnitsCompensator)
{
    ASSERT_TRUE(OpenZoneTab(ZONE, 9) && WaitShown(QStringLiteral("ambientCompensationPage"), UI_WAIT_MS));
    cParamHub* unit = Mirror("Ambient Noise Compensator 03", 13);
    cParamHubUBYTEDriver* type = unit->UBYTEDriverForParam(0x1000);
    cParamHubUBYTEDriver* index = unit->UBYTEDriverForParam(0x1001);
    cParamHubUBYTEDriver* enable = unit->UBYTEDriverForParam(0x1008);
    ASSERT_TRUE(WaitForBuilder());
    ASSERT_TRUE(WaitFor([&] { return !Text(QStringLiteral("ancChannelButton")).isEmpty(); }, 10000));
    Screenshot(QStringLiteral("zone_anc_page"));

    // Zone 2 as the metering point: a zone point, zone post PEQ.
    ASSERT_TRUE(Click(QStringLiteral("ancChannelButton")));
    ASSERT_TRUE(WaitShown(QStringLiteral("zoneGridSelection")));
    QQuickItem* tabs = Item(QStringLiteral("tabBar"));
    ASSERT_NE(tabs, nullptr);
    ClickItem(tabs, QPointF(tabs->width() * 0.75, tabs->height() / 2));   // the "Zones" tab
    Screenshot(QStringLiteral("zone_anc_picker"));
    ASSERT_TRUE(WaitFor([&] { return Click(QStringLiteral("cell1")); }, UI_WAIT_MS));
    ASSERT_TRUE(WaitGone(QStringLiteral("zoneGridSelection")));
    EXPECT_TRUE(WaitFor([&] { return type->value() == 11 && index->value() == 1; }, 10000))
        << int(type->value()) << " " << int(index->value());
    EXPECT_TRUE(WaitFor([&] { return Text(QStringLiteral("ancChannelButton")).startsWith(QStringLiteral("2: ")); }, UI_WAIT_MS));

    // Zone post fader from the combo; the tool column's switch turns it on.
    ASSERT_TRUE(ChooseInCombo(QStringLiteral("ancMeterPointCombo"), 1));
    EXPECT_TRUE(WaitFor([&] { return type->value() == 14; }, 10000)) << int(type->value());
    bool const wasOn = enable->value() != 0;
    ASSERT_TRUE(Click(QStringLiteral("toolsetIn")));
    EXPECT_TRUE(WaitFor([&] { return (enable->value() != 0) != wasOn; }, 10000));
    Screenshot(QStringLiteral("zone_anc_page_set"));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

TEST_F(E2EZoneProcessing, CrossoverPageSetsTheWaysAndEditsTheUnitsCrossover)
{
    ASSERT_TRUE(OpenZoneTab(ZONE, 11) && WaitShown(QStringLiteral("xoversPage"), UI_WAIT_MS));
    EXPECT_FALSE(Shown(QStringLiteral("xoverGraph")));
    Screenshot(QStringLiteral("zone_xovers_none"));

    // Three ways from the combo ("None", "2", "3", "4").
    ASSERT_TRUE(ChooseInCombo(QStringLiteral("xoverWaysCombo"), 2));
    cZoneChannelBackend* zone = SM().zoneChannelBackend(ZONE);
    ASSERT_TRUE(WaitFor([&] { return zone->numberOfXOvers() == 3 && SM().zonesXOverConfig().value(ZONE) == 3 && !SM().isBusy(); },
                        60000));
    ASSERT_TRUE(WaitShown(QStringLiteral("xoverGraph")));
    ASSERT_TRUE(WaitShown(QStringLiteral("xoverWay2")));
    cParamHub* unit = Mirror("XOver 03 - Intermediate", 21);
    cParamHubCCDriver* freq0 = unit->CCDriverForParam(0x1011, 0, 65535, false, false);
    cParamHubCCDriver* freq1 = unit->CCDriverForParam(0x1012, 0, 65535, false, false);
    cParamHubUBYTEDriver* lowPass0 = unit->UBYTEDriverForParam(0x100B);
    cParamHubBoolDriver* bypass = unit->BoolDriverForParam(0x1014);
    ASSERT_TRUE(WaitForBuilder());
    ASSERT_TRUE(WaitFor([&] { return freq0->networkValue() != 0 && freq0->networkValue() == zone->xoverFreq0Driver()->networkValue(); },
                        10000));
    Screenshot(QStringLiteral("zone_xovers_three_ways"));

    // The second crossover's handle dragged right by 150 px: a higher frequency on the unit,
    // the first crossover left alone below it.
    QQuickItem* handle = Item(QStringLiteral("xoverHandle1"));
    ASSERT_NE(handle, nullptr);
    UWORD const before = freq1->networkValue();
    UWORD const first = freq0->networkValue();
    QPointF const from = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2));
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, from.toPoint());
    for (int dx = 10; dx <= 150; dx += 10)
        QTest::mouseMove(Window(), (from + QPointF(dx, 0)).toPoint());
    QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, (from + QPointF(150, 0)).toPoint());
    EXPECT_TRUE(WaitFor([&] { return freq1->networkValue() > before + 5000; }, 10000))
        << before << " " << freq1->networkValue();
    EXPECT_EQ(freq0->networkValue(), first);

    // Way 1's high slope to L-R 24; the filters switched out.
    ASSERT_TRUE(ChooseInCombo(QStringLiteral("xoverSlope0H"), 4));
    EXPECT_TRUE(WaitFor([&] { return lowPass0->value() == 8; }, 10000)) << int(lowPass0->value());
    bool const wasBypassed = bypass->value();
    ASSERT_TRUE(Click(QStringLiteral("xoverFiltersIn")));
    EXPECT_TRUE(WaitFor([&] { return bypass->value() != wasBypassed; }, 10000));
    Screenshot(QStringLiteral("zone_xovers_edited"));

    // The level and delay popups of way 2.
    ASSERT_TRUE(Click(QStringLiteral("xoverWayLevelBox1")));
    ASSERT_TRUE(WaitShown(QStringLiteral("levelPopup")));
    Screenshot(QStringLiteral("zone_xovers_level_popup"));
    QTest::keyClick(Window(), Qt::Key_Escape);
    ASSERT_TRUE(WaitGone(QStringLiteral("levelPopup")));
    ASSERT_TRUE(Click(QStringLiteral("xoverWayDelayBox1")));
    ASSERT_TRUE(WaitShown(QStringLiteral("xoverDelayPopup")));
    Screenshot(QStringLiteral("zone_xovers_delay_popup"));
    QTest::keyClick(Window(), Qt::Key_Escape);
    ASSERT_TRUE(WaitGone(QStringLiteral("xoverDelayPopup")));

    // Way 2's EQ slot opens on its own form.
    ASSERT_TRUE(Click(QStringLiteral("xoverWayGEQBox1")));
    ASSERT_TRUE(WaitShown(QStringLiteral("xoverGEQPopup")));
    QObject* const wayForm = zone->xover1GEQFormBackend();
    ASSERT_NE(wayForm, nullptr);
    QQuickItem* geqForm = qobject_cast<QQuickItem*>(FindIn(Window(), [wayForm](QObject* o) {
        return o->objectName() == QLatin1String("geqForm") && o->property("formBackend").value<QObject*>() == wayForm;
    }));
    ASSERT_NE(geqForm, nullptr);
    EXPECT_TRUE(Shown(geqForm));
    EXPECT_TRUE(ShowsText(QStringLiteral("xoverGEQPopupTitle"), zone->numberedName() + QStringLiteral(" Mid GEQ / PEQ")));
    Screenshot(QStringLiteral("zone_xovers_geq_popup"));
    ASSERT_TRUE(Click(QStringLiteral("xoverGEQPopupClose")));
    ASSERT_TRUE(WaitGone(QStringLiteral("xoverGEQPopup")));

    // Way 2's limiter dialog: its IN switch reaches the way's limiter on the unit.
    cParamHub* limiter = Mirror("Limiter, XOver 03 Way 02 - Intermediate", 4);
    cParamHubBoolDriver* limiterBypass = limiter->BoolDriverForParam(0x1003);
    ASSERT_TRUE(WaitForBuilder());
    ASSERT_TRUE(Click(QStringLiteral("xoverWayLimiterBox1")));
    ASSERT_TRUE(WaitShown(QStringLiteral("limiterPopup")));
    EXPECT_EQ(Find(QStringLiteral("limiterPopup"))->property("backend").value<QObject*>(),
              static_cast<QObject*>(zone->xover1LimiterBackend()));
    bool const limiterWasBypassed = limiterBypass->value();
    ASSERT_TRUE(Click(QStringLiteral("limiterPopupIn")));
    EXPECT_TRUE(WaitFor([&] { return limiterBypass->value() != limiterWasBypassed; }, 10000));
    Screenshot(QStringLiteral("zone_xovers_limiter_popup"));
    ASSERT_TRUE(Click(QStringLiteral("limiterPopupClose")));
    ASSERT_TRUE(WaitGone(QStringLiteral("limiterPopup")));

    // Four ways share the page's width.
    ASSERT_TRUE(ChooseInCombo(QStringLiteral("xoverWaysCombo"), 3));
    ASSERT_TRUE(WaitFor([&] { return zone->numberOfXOvers() == 4 && !SM().isBusy(); }, 60000));
    ASSERT_TRUE(WaitShown(QStringLiteral("xoverWay3")));
    QQuickItem* last = Item(QStringLiteral("xoverWay3"));
    QQuickItem* editor = Item(QStringLiteral("selectedZoneEditor"));
    ASSERT_TRUE(last && editor);
    EXPECT_LE(last->mapToItem(editor, QPointF(last->width(), 0)).x(), editor->width());
    Screenshot(QStringLiteral("zone_xovers_four_ways"));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

} // namespace

}  // namespace test_e2e_zone_processing
