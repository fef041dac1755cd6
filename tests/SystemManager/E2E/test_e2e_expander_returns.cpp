// Expander returns routed into a zone in the real main window against an offline ZRX-64 (whose
// echo cancellers give it returns): on the zone's crosspoint page, the routing picker's "AEC SR
// Returns" tab ticks a return into the zone on the unit's "Expander Return Mixer", and a strip
// named after the return appears under the "AEC SR" marker. Another program, connected to the
// unit over loopback as a second copy of the application would be, routes a second return and
// takes the first away: the open page follows both.
#include "E2EOtherClient.h"

#include "SystemManager/StatusPages/ZoneExpanderCrossBackend.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "UnitFirmware/Core/Mixing/ExpanderReturnMixer.h"

namespace test_e2e_expander_returns {

namespace {

constexpr int ZONE = 1;          // zone 2
constexpr int RETURN = 2;        // "AEC 3"
constexpr int OTHER_RETURN = 4;  // "AEC 5"
constexpr UWORD ASSIGN_BASE = 0x3000;

class E2EExpanderReturns : public cE2EOtherClient
{
protected:
    // Whether the unit's expander return mixer routes the return into the zone.
    static bool UnitRoutes(int expanderReturn, int zone)
    {
        cSyscallMessagesPollLocker lock;
        auto const* mixer = dynamic_cast<cExpanderReturnMixer*>(
            gRegistryRouter->GetObject(gRegistryRouter->FindHandle("Expander Return Mixer")));
        return mixer && mixer->GetOn(UBYTE(expanderReturn), UBYTE(zone));
    }
    // The names on the page's shown strips, left to right.
    QStringList StripNames() const
    {
        QStringList names;
        for (int k = 0; k < 10; ++k) {
            QObject* view = Find(QStringLiteral("crosspointStrip%1").arg(k));
            if (!view || !Shown(view))
                continue;
            auto* crosspoint = view->property("crosspoint").value<QObject*>();
            if (crosspoint && crosspoint->property("isZoneExpanderCross").toBool())
                names << crosspoint->property("name").toString();
        }
        return names;
    }
};

} // namespace

TEST_F(E2EExpanderReturns, AReturnRoutedOnThePageReachesTheUnitAndThePageFollowsAnotherClient)
{
    ASSERT_TRUE(OpenZoneTab(ZONE, 3));
    ASSERT_TRUE(WaitShown(QStringLiteral("crosspointStrips")));
    ASSERT_TRUE(SM().hasAEC());
    ASSERT_FALSE(UnitRoutes(RETURN, ZONE));
    ASSERT_FALSE(UnitRoutes(OTHER_RETURN, ZONE));
    EXPECT_TRUE(StripNames().isEmpty());

    // The routing picker, its returns' tab, the third return ticked, OK.
    ASSERT_TRUE(Click(QStringLiteral("editRoutingButton")));
    ASSERT_TRUE(WaitShown(QStringLiteral("zoneGridSelection")));
    QQuickItem* tab = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        tab = qobject_cast<QQuickItem*>(FindIn(Find(QStringLiteral("tabBar")), [](QObject* o) {
            return o->property("text").toString() == QLatin1String("AEC SR Returns");
        }));
        return Shown(tab);
    }));
    ASSERT_TRUE(ClickItem(tab));
    QQuickItem* grid = Item(QStringLiteral("grid2"));
    ASSERT_TRUE(WaitFor([&] { return Shown(grid = Item(QStringLiteral("grid2"))); }));
    QQuickItem* cell = In(grid, QStringLiteral("cell%1").arg(RETURN));
    ASSERT_TRUE(Shown(cell));
    Screenshot(QStringLiteral("zone_routing_aec_returns_picker"));
    ASSERT_TRUE(ClickItem(cell));
    ASSERT_TRUE(Click(QStringLiteral("okButton")));
    ASSERT_TRUE(WaitGone(QStringLiteral("zoneGridSelection")));
    EXPECT_TRUE(WaitFor([] { return UnitRoutes(RETURN, ZONE); }, 10000));

    // Its strip, named after the return, under the returns' marker.
    EXPECT_TRUE(WaitFor([this] { return StripNames() == QStringList{QStringLiteral("AEC 3")}; }, 10000))
        << StripNames().join(',').toStdString();
    EXPECT_TRUE(WaitShown(QStringLiteral("expanderCrosspointMarker")));
    EXPECT_EQ(Text(QStringLiteral("expanderCrosspointMarkerLabel")), QStringLiteral("AEC SR"));
    cZoneExpanderCrossBackend* crosspoint = SM().zoneExpanderCrossBackend(ZONE, RETURN);
    ASSERT_NE(crosspoint, nullptr);
    EXPECT_TRUE(WaitFor([crosspoint] { return crosspoint->faderDriver() && crosspoint->muteSwitchDriver(); }, 10000));
    Screenshot(QStringLiteral("zone_crosspoints_aec_return"));

    // Another program routes the fifth return and takes the third away.
    ASSERT_TRUE(StartClient()) << ClientLines().toStdString();
    ASSERT_TRUE(ClientSets(QStringLiteral("set 0x%1 byte 1 Expander Return Mixer")
                               .arg(ASSIGN_BASE + 64 * OTHER_RETURN + ZONE, 0, 16)))
        << ClientLines().toStdString();
    EXPECT_TRUE(WaitFor([] { return UnitRoutes(OTHER_RETURN, ZONE); }, 30000));
    EXPECT_TRUE(WaitFor([this] { return StripNames() == QStringList({"AEC 3", "AEC 5"}); }, 30000))
        << StripNames().join(',').toStdString();
    Screenshot(QStringLiteral("zone_crosspoints_aec_returns_other_client"));
    ASSERT_TRUE(ClientSets(QStringLiteral("set 0x%1 byte 0 Expander Return Mixer")
                               .arg(ASSIGN_BASE + 64 * RETURN + ZONE, 0, 16)))
        << ClientLines().toStdString();
    EXPECT_TRUE(WaitFor([] { return !UnitRoutes(RETURN, ZONE); }, 30000));
    EXPECT_TRUE(WaitFor([this] { return StripNames() == QStringList{QStringLiteral("AEC 5")}; }, 30000))
        << StripNames().join(',').toStdString();
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

} // namespace test_e2e_expander_returns
