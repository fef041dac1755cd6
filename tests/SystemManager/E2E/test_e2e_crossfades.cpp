// The preset crossfades page of the main window against an offline ZRX-64 run from the
// connect page: the Manage page's "Preset Crossfades" tab with its texts, a time typed and
// applied to one ticked input, then to one crosspoint picked on the crosspoint grid, each
// found stored in the unit's mixer objects; a screenshot of the page and of the grid.
#include "E2EMainWindow.h"

#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/MixerPages/SceneCrossfadeBackend.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"

#include <QQuickItem>

namespace test_e2e_crossfades {

namespace
{

class E2ECrossfades : public cE2EMainWindow
{
protected:
    // The unit's crossfade time of an input (zone < 0) or of an input-to-zone crosspoint.
    static int UnitTime(int input, int zone = -1)
    {
        cSyscallMessagesPollLocker lock;
        UWORD const handle = gRegistryRouter ? gRegistryRouter->FindHandle("Mixer") : INVALID_HANDLE;
        auto* mixer = handle == INVALID_HANDLE ? nullptr : dynamic_cast<cMixer*>(gRegistryRouter->GetObject(handle));
        cMixer::sInputAttributes const* in = mixer ? mixer->GetInput(UBYTE(input)) : nullptr;
        if (!in)
            return -1;
        return zone < 0 ? in->mGain.mFadeLength : in->mXPointGain[zone].mFadeLength;
    }

    // The shown item under the named one that reads exactly that text.
    QQuickItem* ItemWithText(QString const& under, QString const& text) const
    {
        return qobject_cast<QQuickItem*>(FindIn(Find(under), [&](QObject* o) {
            return o->property("text").toString() == text && qobject_cast<QQuickItem*>(o);
        }));
    }
    QQuickItem* ItemNamed(QString const& under, QString const& name) const
    {
        return qobject_cast<QQuickItem*>(FindIn(Find(under), [&](QObject* o) { return o->objectName() == name; }));
    }

    // Types a time into the page's value edit and commits it with Return.
    bool TypeTime(QString const& text)
    {
        if (!Type(QStringLiteral("crossfadeTimeInput"), text))
            return false;
        QTest::keyClick(mWindow, Qt::Key_Return);
        QCoreApplication::processEvents();
        return true;
    }
    // Cell k of the item grid the page shows.
    cGridSelectionBackendItem* ItemCell(int k)
    {
        cSceneCrossfadeBackend* backend = SM().sceneCrossfadeBackend();
        cGridSelectionBackend* grid = backend ? backend->ItemGrid() : nullptr;
        return grid ? grid->items()->at(k) : nullptr;
    }
    int PageTime() const { return Find(QStringLiteral("crossfadeTimeValue"))->property("networkValue").toInt(); }
};

} // namespace

TEST_F(E2ECrossfades, ApplyATimeSinglyAndOnTheGridAndFindItInTheUnit)
{
    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX64Button")));
    ASSERT_TRUE(Click(QStringLiteral("tabManage")));
    ASSERT_TRUE(WaitShown(QStringLiteral("managePage")));
    ASSERT_TRUE(Click(QStringLiteral("manageTabCrossfades"))) << mWarnings.join('\n').toStdString();
    ASSERT_TRUE(WaitShown(QStringLiteral("sceneCrossfadePage")));
    ASSERT_TRUE(WaitShown(QStringLiteral("crossfadeItemGrid")));

    // The page's own texts; the returns' tab only on a unit with echo cancellers (the
    // offline ZRX-64 has them).
    for (char const* tab : {"Input", "Zone", "Control Groups", "Input/Zone XPoint", "Zone/Zone XPoint"})
        EXPECT_TRUE(ShowsText(QStringLiteral("crossfadeTabBar"), QString::fromLatin1(tab))) << tab;
    EXPECT_TRUE(SM().hasAEC());
    EXPECT_TRUE(ShowsText(QStringLiteral("crossfadeTabBar"), QStringLiteral("AEC SR/Zone XPoint")));
    EXPECT_TRUE(ShowsText(QStringLiteral("crossfadeTimeRow"), QStringLiteral("Crossfade time:")));
    EXPECT_EQ(Text(QStringLiteral("crossfadeApplyButton")), QStringLiteral("Apply to selected Inputs"));
    EXPECT_EQ(Text(QStringLiteral("crossfadeStoredText")),
              QStringLiteral("These settings are stored together with the level that they control in presets"));
    EXPECT_TRUE(Shown(QStringLiteral("crossfadeStoredText")));
    EXPECT_FALSE(Shown(QStringLiteral("crossfadeSelectAllButton")));
    EXPECT_FALSE(Shown(QStringLiteral("crossfadeGridControl")));

    // Singly: tick input 2, type 2.5 s, apply.
    QQuickItem* cell = ItemNamed(QStringLiteral("crossfadeItemGrid"), QStringLiteral("cell1"));
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(ItemCell(1), nullptr);
    EXPECT_TRUE(ItemCell(1)->text().startsWith(QStringLiteral("2: "))) << ItemCell(1)->text().toStdString();
    ASSERT_TRUE(ClickItem(cell));
    EXPECT_TRUE(ItemCell(1)->selected());
    ASSERT_TRUE(TypeTime(QStringLiteral("2.5")));
    EXPECT_EQ(PageTime(), 125);
    int const otherInput = UnitTime(2);
    ASSERT_TRUE(Click(QStringLiteral("crossfadeApplyButton")));
    EXPECT_TRUE(WaitFor([] { return UnitTime(1) == 125; }, 10000)) << UnitTime(1);
    EXPECT_EQ(UnitTime(2), otherInput);
    EXPECT_TRUE(WaitFor([this] { return ItemCell(1)->text().endsWith(QStringLiteral(" 2.5s")); }, UI_WAIT_MS))
        << ItemCell(1)->text().toStdString();
    Screenshot(QStringLiteral("manage_crossfades_inputs"));

    // On the grid: the input/zone crosspoints, pick input 1 into zone 2, apply.
    QQuickItem* gridTab = ItemWithText(QStringLiteral("crossfadeTabBar"), QStringLiteral("Input/Zone XPoint"));
    ASSERT_TRUE(ClickItem(gridTab));
    ASSERT_TRUE(WaitShown(QStringLiteral("crossfadeGridControl")));
    EXPECT_EQ(Text(QStringLiteral("crossfadeApplyButton")), QStringLiteral("Apply to selected Input/Zone XPoints"));
    EXPECT_TRUE(Shown(QStringLiteral("crossfadeSelectAllButton")));
    EXPECT_TRUE(Shown(QStringLiteral("crossfadeDeselectAllButton")));
    EXPECT_EQ(Text(QStringLiteral("crossfadeSelectAllButton")), QStringLiteral("Select all"));
    EXPECT_EQ(Text(QStringLiteral("crossfadeDeselectAllButton")), QStringLiteral("Deselect all"));
    EXPECT_FALSE(Shown(QStringLiteral("crossfadeStoredText")));
    EXPECT_FALSE(Shown(QStringLiteral("crossfadeItemGrid")));
    QQuickItem* gridControl = Item(QStringLiteral("crossfadeGridControl"));
    EXPECT_EQ(gridControl->property("leftAxisLabel").toString(), QStringLiteral("Inputs"));
    EXPECT_EQ(gridControl->property("topAxisLabel").toString(), QStringLiteral("Zones"));
    EXPECT_EQ(gridControl->property("topAxisHeight").toInt(), 95);
    QObject* grid = gridControl->property("interfaceObject").value<QObject*>();
    ASSERT_NE(grid, nullptr);

    double const cellSize = gridControl->property("cellWidth").toDouble();
    QPointF const place(gridControl->property("gridAreaX").toDouble() + cellSize * 1 + cellSize / 2,
                        gridControl->property("gridAreaY").toDouble() + cellSize * 0 + cellSize / 2);
    ASSERT_TRUE(ClickItem(gridControl, &place));
    bool picked = false;
    QMetaObject::invokeMethod(grid, "valueAt", Q_RETURN_ARG(bool, picked), Q_ARG(int, 0), Q_ARG(int, 1));
    EXPECT_TRUE(picked);
    // The time typed before stays with the page.
    EXPECT_EQ(PageTime(), 125);
    int const otherCrosspoint = UnitTime(0, 2);
    ASSERT_TRUE(Click(QStringLiteral("crossfadeApplyButton")));
    EXPECT_TRUE(WaitFor([] { return UnitTime(0, 1) == 125; }, 10000)) << UnitTime(0, 1);
    EXPECT_EQ(UnitTime(0, 2), otherCrosspoint);
    QString text;
    EXPECT_TRUE(WaitFor(
        [&] {
            QMetaObject::invokeMethod(grid, "textAt", Q_RETURN_ARG(QString, text), Q_ARG(int, 0), Q_ARG(int, 1));
            return text == QStringLiteral("2.5s");
        },
        UI_WAIT_MS))
        << text.toStdString();
    Screenshot(QStringLiteral("manage_crossfades_grid"));

    // Back on the input tab, the tick on input 2 is still there.
    ASSERT_TRUE(ClickItem(ItemWithText(QStringLiteral("crossfadeTabBar"), QStringLiteral("Input"))));
    ASSERT_TRUE(WaitShown(QStringLiteral("crossfadeItemGrid")));
    ASSERT_NE(ItemCell(1), nullptr);
    EXPECT_TRUE(ItemCell(1)->selected());
    EXPECT_TRUE(ItemCell(1)->text().endsWith(QStringLiteral(" 2.5s")));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

}  // namespace test_e2e_crossfades
