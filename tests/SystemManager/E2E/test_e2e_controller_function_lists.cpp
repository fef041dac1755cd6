// The function lists of the Controllers tab in the real main window at its least size,
// 1024 x 768, against offline units: for a key of an RP6, a GPI and a GPO of the unit's GPIO and
// a key of the ZRX-32's front panel, the list opens inside the window with a cell for every
// function the editor offers, and the last of them can be brought into view and chosen.
#include "E2EMainWindow.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace test_e2e_controller_function_lists
{
namespace
{
class E2EControllerFunctionLists : public cE2EMainWindow
{
protected:
    // Opens the editor's Function list of the control, checks the list and chooses its last
    // entry; the entry's text.
    QString CheckListOf(QString const& control, QString const& shot)
    {
        SCOPED_TRACE(control.toStdString());
        QString chosen;
        EXPECT_TRUE(Click(control));
        EXPECT_TRUE(WaitShown("ipcSwitchFunction"));
        QObject* combo = Find("ipcSwitchFunction");
        QStringList const entries = combo ? combo->property("model").toStringList() : QStringList();
        EXPECT_GT(entries.size(), 1);
        if (!combo || entries.size() < 2 || !Click("ipcSwitchFunction"))
            return chosen;
        auto* popup = combo->property("popup").value<QObject*>();
        EXPECT_TRUE(WaitFor([&] { return Shown(popup); }, UI_WAIT_MS));
        auto* list = qobject_cast<QQuickItem*>(FindNamed(popup, "comboBoxList"));
        EXPECT_NE(list, nullptr);
        if (!list)
            return chosen;
        // Inside the window, whole.
        QRectF const window(0, 0, Window()->width(), Window()->height());
        QRectF const shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        EXPECT_TRUE(window.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                            << shown.height();
        // A cell for every function, in rows of the list's columns.
        int const columns = combo->property("columns").toInt();
        for (int i = 0; i < entries.size(); ++i) {
            QQuickItem* cell = In(list, QStringLiteral("comboBoxItem%1").arg(i));
            EXPECT_NE(cell, nullptr) << i;
        }
        double const cellHeight = combo->property("shownItemHeight").toDouble();
        EXPECT_NEAR(list->property("contentHeight").toDouble(),
                    cellHeight * ((entries.size() + columns - 1) / columns), 0.5);
        Screenshot(shot);
        // The last: scrolled into view where the list scrolls, then chosen with the mouse.
        QQuickItem* last = In(list, QStringLiteral("comboBoxItem%1").arg(entries.size() - 1));
        if (!last)
            return chosen;
        double const room = list->property("contentHeight").toDouble() - list->height();
        if (room > 0)
            list->setProperty("contentY", room);
        EXPECT_TRUE(WaitFor([&] {
            QRectF const r = last->mapRectToItem(list, QRectF(0, 0, last->width(), last->height()));
            return r.top() >= -0.5 && r.bottom() <= list->height() + 0.5;
        }, UI_WAIT_MS));
        EXPECT_TRUE(ClickItem(last));
        EXPECT_TRUE(WaitFor([&] { return !Shown(popup); }, UI_WAIT_MS));
        chosen = combo->property("button").value<QObject*>()->property("text").toString();
        EXPECT_EQ(chosen, entries.last());
        return chosen;
    }
};
} // namespace

TEST_F(E2EControllerFunctionLists, EveryFunctionOfAKeyGPIAndGPOIsReachableInTheSmallestWindow)
{
    ASSERT_EQ(Window()->size(), QSize(1024, 768));
    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX32Button")));
    ASSERT_TRUE(Click("tabConfigure"));
    ASSERT_TRUE(Click("configureTabControllers"));
    ASSERT_TRUE(WaitShown("ipControllersPage"));

    // The unit's GPIO: a GPI (press) and a GPO (LED).
    ASSERT_TRUE(Click("ipcUnitRow0"));
    CheckListOf(QStringLiteral("ipcSwitch_0_0"), QStringLiteral("controller_functions_gpi"));
    CheckListOf(QStringLiteral("ipcSwitch_1_1"), QStringLiteral("controller_functions_gpo"));
    // The front panel's soft key, the longest list.
    ASSERT_TRUE(Click("ipcUnitRow2"));
    CheckListOf(QStringLiteral("ipcSwitch_3_0"), QStringLiteral("controller_functions_front_panel_key"));
    // An RP6 key.
    ASSERT_TRUE(Click("ipcTabRP6"));
    ASSERT_TRUE(WaitShown("ipcSlotRow0"));
    ASSERT_TRUE(Click("ipcSlotRow0"));
    CheckListOf(QStringLiteral("ipcSwitch_5_0"), QStringLiteral("controller_functions_rp6_key"));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

} // namespace test_e2e_controller_function_lists
