// The Assign page's grids in the real main window against an offline ZRX-64 run from the
// connect page: cells of the crosspoint grid and of the control-group grid clicked with the
// mouse, the right-click menu of a crosspoint used, the combined group view's picker
// confirmed, and each edit checked on the unit's own mixer.
#include "E2EMainWindow.h"

#include "SystemManager/MixerPages/AssignGridBackend.h"
#include "SystemManager/MixerPages/AssignsHub.h"
#include "SystemManager/MixerPages/CrosspointGainRange.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"

#include <functional>

#include <QSysInfo>

namespace test_e2e_assign_grid {

namespace {

class E2EAssignGrid : public cE2EMainWindow
{
protected:
    // The unit's mixer, read under the message-poll lock.
    static bool OnMixer(std::function<bool(cMixer const&)> const& read)
    {
        cSyscallMessagesPollLocker lock;
        auto const* mixer = dynamic_cast<cMixer*>(gRegistryRouter->GetObject(gRegistryRouter->FindHandle("Mixer")));
        return mixer && read(*mixer);
    }
    bool MixerWaits(std::function<bool(cMixer const&)> const& read)
    {
        return WaitFor([&] { return OnMixer(read); }, 60000);
    }

    // The point of a cell of a grid control, in the window.
    static QPoint CellPoint(QQuickItem* grid, int row, int column)
    {
        qreal const cell = grid->property("scaledCell").toReal();
        qreal const x = grid->property("gridAreaX").toReal() + cell * column + cell / 2;
        qreal const y = grid->property("gridAreaY").toReal() + cell * row + cell / 2;
        return grid->mapToScene(QPointF(x, y)).toPoint();
    }
    void ClickCell(QQuickItem* grid, int row, int column, Qt::MouseButton button = Qt::LeftButton)
    {
        // The pointer goes there first, as a user's does.
        QTest::mouseMove(grid->window(), CellPoint(grid, row, column));
        QCoreApplication::processEvents();
        QTest::mouseClick(grid->window(), button, Qt::NoModifier, CellPoint(grid, row, column));
        QCoreApplication::processEvents();
    }
    // Right-clicks a cell until its menu shows, as a user clicks again when a click falls
    // while the grid takes the unit's last change (the grid's mouse area gives up a press
    // that a rebuild interrupts).
    bool OpenCellMenu(QQuickItem* grid, int row, int column)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            ClickCell(grid, row, column, Qt::RightButton);
            if (WaitShown(QStringLiteral("gridContextMenu"), 2000))
                return true;
        }
        return false;
    }
    // Clicks the shown item under root whose text reads text.
    bool ClickText(QString const& root, QString const& text)
    {
        QQuickItem* item = nullptr;
        bool const shown = WaitFor(
            [&] {
                item = qobject_cast<QQuickItem*>(
                    FindIn(Find(root), [&](QObject* o) { return o->property("text").toString() == text; }));
                return item && Shown(item);
            },
            UI_WAIT_MS);
        if (!shown)
            return false;
        QPointF const centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
        return true;
    }
    bool ClickIn(QString const& root, QString const& name)
    {
        QQuickItem* item = qobject_cast<QQuickItem*>(FindIn(Find(root), [&](QObject* o) { return o->objectName() == name; }));
        if (!item || !Shown(item))
            return false;
        QPointF const centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
        return true;
    }
    cAssignGridBackend* Grid() { return SM().assignGrid(); }
    // The right-click menu gone, its closing transition over: it opens again only then.
    bool MenuClosed()
    {
        return WaitFor([&] {
            QObject* menu = Find(QStringLiteral("gridContextMenu"));
            return menu && !menu->property("visible").toBool();
        });
    }
};

} // namespace

TEST_F(E2EAssignGrid, CrosspointAndControlGroupGridsEditTheUnitByMouse)
{
    ASSERT_TRUE(RunOffline("runOfflineZRX64Button"));
    ASSERT_TRUE(Click("tabAssign"));
    ASSERT_TRUE(WaitShown("assignPage"));

    // ---- the crosspoint grid: inputs against zones
    ASSERT_TRUE(ClickText("assignTabBar", "XPoints"));
    ASSERT_TRUE(WaitShown("xpointsGridControl"));
    ASSERT_NE(Grid(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return Grid()->showing() && Grid()->Mode() == cAssignGridBackend::MODE_INPUT_TO_ZONE &&
                                     Grid()->Rows() > 0 && Grid()->Columns() > 0; }));
    // The hint names the box-assign key of the platform the window runs on.
    bool const mac = QSysInfo::kernelType() == QLatin1String("darwin");
    EXPECT_TRUE(ShowsText("xpointsAssignHint", mac ? "Shift-drag for line assign\nShift-Cmd-drag for box assign"
                                                   : "Shift-drag for line assign\nShift-Ctrl-drag for box assign"))
        << Text("xpointsAssignHint").toStdString();
    auto* xpoints = Item("xpointsGridControl");
    EXPECT_EQ(xpoints->property("topAxisLabel").toString(), QStringLiteral("Zones"));
    EXPECT_EQ(xpoints->property("leftAxisLabel").toString(), QStringLiteral("Input Channels"));
    int const input = Grid()->RowChannel(2);
    int const zone = Grid()->ColumnChannel(1);
    ASSERT_GE(input, 0);
    ASSERT_GE(zone, 0);
    bool const wasOn = OnMixer([&](cMixer const& m) { return m.GetInput(UBYTE(input))->mXPointOn[zone] != 0; });
    ClickCell(xpoints, 2, 1);
    EXPECT_EQ(Grid()->valueAt(2, 1), !wasOn);
    EXPECT_TRUE(MixerWaits([&](cMixer const& m) { return (m.GetInput(UBYTE(input))->mXPointOn[zone] != 0) == !wasOn; }));
    if (wasOn)
        ClickCell(xpoints, 2, 1);
    Screenshot("assign_xpoints_grid");

    // The right-click menu, with the fader/mute view on.
    ASSERT_TRUE(Click("xpointsShowFaderMuteButton"));
    ASSERT_TRUE(WaitFor([&] { return xpoints->property("showFaderMute").toBool(); }));
    Screenshot("assign_xpoints_fader_mute");
    ASSERT_TRUE(OpenCellMenu(xpoints, 2, 1));
    for (QString const& text : {"Set to 0dB", "Set to -Inf", "Toggle Mute", "Close Menu"})
        EXPECT_TRUE(ShowsText("gridContextMenu", text)) << text.toStdString();
    Screenshot("assign_xpoints_menu");
    ASSERT_TRUE(Click("gridMenuSet0dB"));
    EXPECT_TRUE(MixerWaits([&](cMixer const& m) { return m.GetInput(UBYTE(input))->mXPointGain[zone].mTargetGain == 0; }));
    bool const muted = OnMixer([&](cMixer const& m) { return m.GetInput(UBYTE(input))->mXPointMute[zone] != 0; });
    ASSERT_TRUE(MenuClosed());
    ASSERT_TRUE(OpenCellMenu(xpoints, 2, 1));
    ASSERT_TRUE(Click("gridMenuToggleMute"));
    EXPECT_TRUE(MixerWaits([&](cMixer const& m) { return (m.GetInput(UBYTE(input))->mXPointMute[zone] != 0) == !muted; }));
    ASSERT_TRUE(MenuClosed());
    ASSERT_TRUE(OpenCellMenu(xpoints, 2, 1));
    ASSERT_TRUE(Click("gridMenuSetMInf"));
    // The fader's bottom: off on a zero-at-minimum driver, and never above -60 dB.
    EXPECT_TRUE(MixerWaits([&](cMixer const& m) {
        return m.GetInput(UBYTE(input))->mXPointGain[zone].mTargetGain <= SWORD(CROSSPOINT_GAIN_MIN - 0x8000);
    }));
    EXPECT_TRUE(WaitGone("gridContextMenu"));

    // Zone to zone.
    ASSERT_TRUE(Click("assignZoneZoneRadio"));
    EXPECT_TRUE(WaitFor([&] { return Grid()->Mode() == cAssignGridBackend::MODE_ZONE_TO_ZONE; }));
    EXPECT_EQ(xpoints->property("topAxisLabel").toString(), QStringLiteral("To Zones"));
    EXPECT_EQ(xpoints->property("leftAxisLabel").toString(), QStringLiteral("From Zones"));

    // ---- the control-group grid: inputs against groups
    ASSERT_TRUE(ClickText("assignTabBar", "Control Groups"));
    ASSERT_TRUE(WaitShown("groupsGridControl"));
    ASSERT_TRUE(WaitFor([&] { return Grid()->showing() && Grid()->Mode() == cAssignGridBackend::MODE_INPUT_TO_GROUP &&
                                     Grid()->Columns() == 32; }));
    auto* groups = Item("groupsGridControl");
    EXPECT_EQ(groups->property("topAxisLabel").toString(), QStringLiteral("Control Groups"));
    EXPECT_FALSE(Shown("groupsShowFaderMuteButton"));
    int const groupInput = Grid()->RowChannel(4);
    ClickCell(groups, 4, 6);
    EXPECT_TRUE(MixerWaits([&](cMixer const& m) { return m.GetInput(UBYTE(groupInput))->mGroups[6] != 0; }));
    EXPECT_TRUE(Grid()->valueAt(4, 6));
    Screenshot("assign_groups_grid");

    // Crosspoints in the combined view: a cell opens the picker of its groups.
    ASSERT_TRUE(Click("assignXPointsRadio"));
    ASSERT_TRUE(WaitFor([&] { return Grid()->Mode() == cAssignGridBackend::MODE_CROSSPOINT_GROUP; }));
    EXPECT_TRUE(ShowsText("crosspointGroupButton", "Combined"));
    int const xInput = Grid()->RowChannel(1);
    int const xZone = Grid()->ColumnChannel(3);
    ClickCell(groups, 1, 3);
    ASSERT_TRUE(WaitShown("groupsGridSelectionPopup"));
    EXPECT_TRUE(ShowsText("groupsGridSelectionPopup",
                          QStringLiteral("Select Control Groups affecting crosspoint for Input %1 to Zone %2")
                              .arg(xInput + 1)
                              .arg(xZone + 1)));
    ASSERT_TRUE(ClickIn("groupsGridSelectionPopup", "cell1"));
    Screenshot("assign_groups_crosspoint_picker");
    ASSERT_TRUE(ClickIn("groupsGridSelectionPopup", "okButton"));
    EXPECT_TRUE(WaitGone("groupsGridSelectionPopup"));
    EXPECT_TRUE(MixerWaits([&](cMixer const& m) { return m.GetInput(UBYTE(xInput))->mXPointGroups[xZone][1] != 0; }));
    EXPECT_TRUE(WaitFor([&] { return Grid()->textAt(1, 3) == QStringLiteral("2"); }));
    Screenshot("assign_groups_crosspoints_combined");

    // The group button shows one group at a time.
    ASSERT_TRUE(Click("crosspointGroupButton"));
    ASSERT_TRUE(WaitShown("groupsGridSelectionPopup"));
    EXPECT_TRUE(ShowsText("groupsGridSelectionPopup", "View Individual Control Group or Combined"));
    Screenshot("assign_groups_view_picker");
    ASSERT_TRUE(ClickIn("groupsGridSelectionPopup", "cell1"));
    EXPECT_TRUE(WaitFor([&] { return Grid()->crosspointGroup() == 1; }));
    EXPECT_TRUE(WaitGone("groupsGridSelectionPopup"));
    EXPECT_TRUE(ShowsText("crosspointGroupButton", "Control Group 2"));
    EXPECT_TRUE(Grid()->valueAt(1, 3));
    ClickCell(groups, 1, 3);
    EXPECT_TRUE(MixerWaits([&](cMixer const& m) { return m.GetInput(UBYTE(xInput))->mXPointGroups[xZone][1] == 0; }));

    // Back on the crosspoint tab the grid shows its own matrix again.
    ASSERT_TRUE(ClickText("assignTabBar", "XPoints"));
    EXPECT_TRUE(WaitFor([&] { return Grid()->showing() && Grid()->Mode() == cAssignGridBackend::MODE_ZONE_TO_ZONE; }));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

}  // namespace test_e2e_assign_grid
