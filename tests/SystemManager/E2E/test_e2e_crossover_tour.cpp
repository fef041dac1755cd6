// An offline unit of each type with crossovers on every zone (a stereo pair among them, and
// two, three and four ways), connected afresh and toured through the main window: every main
// page and its tabs, the first input's tabs, every zone selected in turn and, for one zone of
// each shape (the stereo pair, three, four and two ways), every tab, each way's popups and an
// edit of the crossover. Neither side may log an error on the way: every object the pages link
// with an initial sync has to answer it, and every answer has to fit the driver that takes it.
// Every zone's crossover links as the connection is made; the zones of one shape share their
// pages, so touring one of each shows what touring all would (at seconds a zone).
#include "E2EMainWindow.h"
#include "LogCapture.h"

#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "TWNet/Core/SystemBuilder.h"

#include <algorithm>
#include <vector>

namespace test_e2e_crossover_tour {

namespace
{

struct sUnitCase {
    char const* Button;
    char const* Model;
};

void PrintTo(sUnitCase const& c, std::ostream* os) { *os << c.Model; }

constexpr int TOURED_ZONES = 4;   // list entries 0-3: the stereo pair, three, four and two ways

constexpr int ZONE_TABS = 13;   // the zone form's boxes: 0 the name .. 12 the outputs
constexpr int XOVER_TAB = 11;

class E2ECrossoverTour : public cE2EMainWindow, public ::testing::WithParamInterface<sUnitCase>
{
protected:
    // Zones 1 and 2 a stereo pair with two ways, then three, four and two ways in turn, as
    // many zones as the unit's mixes carry together with their ways; as the unit reports it.
    bool ConfigureCrossoversOnEveryZone()
    {
        int const mixes = SM().unitNumberOfMixes();
        QList<bool> pairs = SM().zonesStereoConfig();
        QList<int> ways = SM().zonesXOverConfig();
        if (pairs.isEmpty() || ways.size() < 2) {
            ADD_FAILURE() << "no zone configuration: " << pairs.size() << " pairs, " << ways.size() << " zones";
            return false;
        }
        std::fill(pairs.begin(), pairs.end(), false);
        std::fill(ways.begin(), ways.end(), 0);
        pairs[0] = true;
        ways[0] = ways[1] = 2;
        int zones = 2;
        int used = 2 * (1 + 2);
        for (int z = 2; z < ways.size(); ++z) {
            int const w = 2 + (z - 1) % 3;
            if (used + 1 + w > mixes)
                break;
            ways[z] = w;
            used += 1 + w;
            zones = z + 1;
        }
        mZones = zones;
        mWays = ways.mid(0, zones);
        SM().setZonesConfig(zones, pairs, ways);
        return WaitForConfiguration(120000);
    }
    bool WaitForConfiguration(int ms)
    {
        bool const done = WaitFor(
            [this] {
                return SM().numberOfZones() == mZones && SM().zonesXOverConfig().mid(0, mZones) == mWays &&
                       !SM().zonesStereoConfig().isEmpty() && SM().zonesStereoConfig().first() && !SM().isBusy();
            },
            ms);
        if (!done) {
            QList<int> const ways = SM().zonesXOverConfig();
            ADD_FAILURE() << "zones " << SM().numberOfZones() << " of " << mZones << ", ways "
                          << ::testing::PrintToString(std::vector<int>(ways.begin(), ways.end()));
        }
        return done && WaitForBuilder();
    }

    // Disconnects and takes the dialog that tells of it, which would keep the connect page's
    // buttons from the next click.
    bool Disconnect()
    {
        SM().disconnectFromUnit();
        if (!WaitFor([this] { return SM().ConnectionState() == cSystemManager::NOT_CONNECTED; }, 20000))
            return false;
        if (WaitShown(QStringLiteral("mainDialog"), 10000) &&
            (!Click(QStringLiteral("mainDialogOkButton")) || !WaitGone(QStringLiteral("mainDialog"), UI_WAIT_MS)))
            return false;
        return WaitShown(QStringLiteral("connectPage"));
    }

    // After a step: the links it asked for made and their first answers taken.
    void Settle()
    {
        WaitForBuilder();
        QCoreApplication::processEvents();
    }

    // Clicks each tab that the page offers here (one disabled for this unit is left).
    void VisitTabs(std::initializer_list<char const*> tabs)
    {
        for (char const* tab : tabs) {
            QQuickItem* item = Item(QLatin1String(tab));
            if (!item || !Shown(item) || !item->isEnabled())
                continue;
            SCOPED_TRACE(tab);
            EXPECT_TRUE(Click(QLatin1String(tab)));
            Settle();
        }
    }

    QVariant ZonesForm(char const* property) const
    {
        QObject* form = Find(QStringLiteral("zonesForm"));
        return form ? form->property(property) : QVariant();
    }

    // The crossover tab's popups of every way the zone shows.
    void VisitWays(int ways)
    {
        for (int w = 0; w < ways; ++w) {
            SCOPED_TRACE(w);
            // Each box's popup and its close button (none: Escape closes it).
            struct sPopup {
                char const* Box;
                char const* Popup;
                char const* Close;
            } const popups[] = {{"xoverWayGEQBox", "xoverGEQPopup", "xoverGEQPopupClose"},
                                {"xoverWayLimiterBox", "limiterPopup", "limiterPopupClose"},
                                {"xoverWayLevelBox", "levelPopup", nullptr},
                                {"xoverWayDelayBox", "xoverDelayPopup", nullptr}};
            for (sPopup const& p : popups) {
                ASSERT_TRUE(Click(QLatin1String(p.Box) + QString::number(w))) << p.Box;
                ASSERT_TRUE(WaitShown(QLatin1String(p.Popup), UI_WAIT_MS)) << p.Popup;
                Settle();
                if (p.Close)
                    ASSERT_TRUE(Click(QLatin1String(p.Close)));
                else
                    QTest::keyClick(Window(), Qt::Key_Escape);
                ASSERT_TRUE(WaitGone(QLatin1String(p.Popup), UI_WAIT_MS)) << p.Popup;
            }
        }
    }

    // The crossover's filters switched out and in again from the page, and its last point's
    // slope changed and put back: the unit sends the ways' new bands and the bypass to every
    // subscriber, the page's own hubs among them.
    void EditCrossover(cZoneChannelBackend& zone)
    {
        cParamHubBoolDriver* bypass = zone.bypassXOversDriver();
        ASSERT_NE(bypass, nullptr);
        bool const bypassed = bypass->value();
        for (bool const want : {!bypassed, bypassed}) {
            ASSERT_TRUE(Click(QStringLiteral("xoverFiltersIn")));
            ASSERT_TRUE(WaitFor([&] { return bypass->value() == want; }, 10000)) << want;
        }
        int const point = zone.numberOfXOvers() - 2;
        int const slope = zone.xoverNHigherSlope(point);
        for (int const want : {(slope + 1) % 6, slope}) {
            zone.setXOverNHigherSlope(point, want);
            ASSERT_TRUE(WaitFor([&] { return zone.xoverNHigherSlope(point) == want; }, 10000)) << want;
        }
        Settle();
    }

    // Every zone of the list selected in turn, the first of each shape with each of its tabs
    // shown.
    void VisitZones()
    {
        QList<QObject*> const zones = SM().zoneChannelBackendsNoRHS();
        ASSERT_FALSE(zones.isEmpty());
        ASSERT_TRUE(SelectZoneBox(0, 0));
        for (int entry = 0; entry < zones.size(); ++entry) {
            SCOPED_TRACE(entry);
            auto* zone = qobject_cast<cZoneChannelBackend*>(zones.at(entry));
            ASSERT_NE(zone, nullptr);
            if (entry > 0) {
                ASSERT_TRUE(WaitFor([zone] { return zone->channelConnectionCompleted(); }, 30000));
                ASSERT_TRUE(Click(QStringLiteral("zonesListDownButton")));
                ASSERT_TRUE(WaitFor([&] { return ZonesForm("selectedEntry").toInt() == entry; }, UI_WAIT_MS));
            }
            EXPECT_GT(zone->numberOfXOvers(), 0);
            if (entry >= TOURED_ZONES)
                continue;
            for (int tab = 1; tab < ZONE_TABS; ++tab) {
                SCOPED_TRACE(tab);
                ASSERT_TRUE(Click(QStringLiteral("zoneTitle%1").arg(tab)));
                ASSERT_TRUE(WaitFor([&] { return ZonesForm("selectedTab").toInt() == tab; }, UI_WAIT_MS));
                Settle();
                if (tab == XOVER_TAB) {
                    ASSERT_TRUE(WaitShown(QStringLiteral("xoverWay%1").arg(zone->numberOfXOvers() - 1)));
                    VisitWays(zone->numberOfXOvers());
                    EditCrossover(*zone);
                }
            }
        }
    }

    // Every main page with its tabs; on the Channels page the first input's tabs, the zones and
    // the groups.
    void Tour()
    {
        VisitTabs({"tabSystem", "systemTabLibraries", "systemTabLogs", "systemTabFirst"});
        VisitTabs({"tabConfigure", "configureTabUnit", "configureTabControllers", "configureTabMirobus",
                   "configureTabIOPort", "configureTabProfiles", "configureTabExternalControl"});
        // The 64-channel unit's own expander port, with nothing on its link.
        if (SM().tavlexStatusBackendUnit()) {
            ASSERT_TRUE(Click(QStringLiteral("configureTabMirobus")));
            ASSERT_TRUE(WaitShown(QStringLiteral("noDevicesText")));
            EXPECT_EQ(Text(QStringLiteral("noDevicesText")), QStringLiteral("No devices present"));
            EXPECT_EQ(Text(QStringLiteral("mirobusTitle")), QStringLiteral("Mirobus"));
            EXPECT_FALSE(Shown(QStringLiteral("mirobusStatusIcon")));
            EXPECT_FALSE(Shown(QStringLiteral("mirobusDeviceTabs")));
            Screenshot("mirobus_status_no_devices");
        }
        VisitTabs({"tabManage", "manageTabPresets", "manageTabCrossfades", "manageTabPlayback", "manageTabEvents"});
        ASSERT_TRUE(Click(QStringLiteral("tabChannels")) && WaitShown(QStringLiteral("channelsPage")));
        ASSERT_TRUE(OpenChannelTab(INPUTS_TAB));
        ASSERT_TRUE(SelectInputBox(0, QStringLiteral("inputBox")));
        for (int head = 1; Item(QStringLiteral("head%1").arg(head)); ++head) {
            SCOPED_TRACE(head);
            ASSERT_TRUE(Click(QStringLiteral("head%1").arg(head)));
            Settle();
        }
        ASSERT_TRUE(OpenChannelTab(ZONES_TAB));
        VisitZones();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(OpenChannelTab(GROUPS_TAB));
        Settle();
        VisitTabs({"tabAssign", "tabSystem"});
    }

    int mZones = 0;
    QList<int> mWays;
};

} // namespace

TEST_P(E2ECrossoverTour, ConnectingAndTouringEveryPageLogsNoError)
{
    cLogCapture log;
    auto errors = [&log] { return log.Errors().join(QLatin1Char('\n')).toStdString(); };
    ASSERT_TRUE(RunOffline(QLatin1String(GetParam().Button)));
    ASSERT_TRUE(ConfigureCrossoversOnEveryZone());
    EXPECT_TRUE(log.Errors().isEmpty()) << "while configuring:\n" << errors();
    log.Clear();

    // A fresh connection to the configuration the unit keeps: every zone links its crossover
    // as it links the rest.
    ASSERT_TRUE(Disconnect());
    ASSERT_TRUE(RunOffline(QLatin1String(GetParam().Button)));
    ASSERT_TRUE(WaitForConfiguration(30000));
    EXPECT_TRUE(log.Errors().isEmpty()) << "while connecting:\n" << errors();
    log.Clear();

    Tour();
    if (HasFatalFailure())
        return;
    Settle();
    // The unit's answers come in order: once a new link's answer is here, the tour's are too.
    cParamHub* probe = Mirror("XOver 01 - Intermediate", 21);
    cParamHubCCDriver* frequency = probe->CCDriverForParam(0x1011, 0, 65535, false, false);
    ASSERT_TRUE(WaitForBuilder());
    EXPECT_TRUE(WaitFor([&] { return frequency->networkValue() != 0; }, 10000));
    EXPECT_EQ(frequency->networkValue(), SM().zoneChannelBackend(0)->xoverFreq0Driver()->networkValue());
    EXPECT_TRUE(log.Errors().isEmpty()) << "during the tour:\n" << errors();
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Types, E2ECrossoverTour,
                         ::testing::Values(sUnitCase{"runOfflineZRX64Button", "ZRX-64"},
                                           sUnitCase{"runOfflineZRX32Button", "ZRX-32"},
                                           sUnitCase{"runOfflineZRX16Button", "ZRX-16"}),
                         [](::testing::TestParamInfo<sUnitCase> const& info) {
                             return std::string(info.param.Model).erase(3, 1);
                         });

}  // namespace test_e2e_crossover_tour
