// The embedded recall popup in the real main window, on its form and an offline ZRX-16 run as
// the user runs one: Add checks for loops aside and stores a safe recall, which the unit then
// lists for the preset; a recall of the preset itself is refused with a warning and stores
// nothing; Remove takes the listed one away again.
#include "E2EMainWindow.h"

#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotContinuousControllerDriver.h"
#include "SystemManager/ScenePages/EmbeddedRecallFormBackend.h"
#include "SystemManager/ScenePages/SceneManagerBackend.h"

#include <QQuickItem>

#include <cmath>

#include <gtest/gtest.h>

namespace test_e2e_embedded_recall
{
namespace
{
class E2EEmbeddedRecall : public cE2EMainWindow
{
protected:
    // The popup as the user opens it: Manage, the presets page, preset 5's row, then the
    // scene page's Embedded Recall button; the popup works on the scene manager's own form.
    bool OpenPopup()
    {
        if (!RunOffline(QStringLiteral("runOfflineZRX16Button")) || !SM().sceneManager())
            return false;
        mForm = SM().sceneManager()->embeddedRecallBackend();
        if (!mForm || !Click(QStringLiteral("tabManage")) || !WaitShown(QStringLiteral("sceneManagerPage")))
            return false;
        auto row = [this] {
            return ItemOfType(Window(), "SceneListItem", [](QObject* o) {
                QObject* scene = o->property("scene").value<QObject*>();
                return scene && scene->property("sceneNumber").toInt() == HOST;
            });
        };
        if (!WaitFor([&] { return row() != nullptr; }, UI_WAIT_MS) || !ClickItem(row()) ||
            !WaitFor([this] { return Find(QStringLiteral("sceneList"))->property("currentIndex").toInt() == HOST; },
                     5000))
            return false;
        if (!Click(QStringLiteral("embeddedRecallButton")) || !WaitShown("embeddedRecallPopup"))
            return false;
        EXPECT_EQ(Find("embeddedRecallPopup")->property("embeddedRecallFormBackend").value<QObject*>(), mForm);
        return Text("embeddedRecallTitle") == QStringLiteral("Embedded Recalls for Preset 5");
    }
    int Rows() const
    {
        QObject* list = Find("embeddedRecallList");
        QObject* view = list ? list->property("view").value<QObject*>() : nullptr;
        return view ? view->property("count").toInt() : -1;
    }

    static constexpr int HOST = 4;   // shown as preset 5
    cEmbeddedRecallFormBackend* mForm = nullptr;   // the scene manager's; it goes with it
};

TEST_F(E2EEmbeddedRecall, AddChecksForLoopsStoresTheSafeOneAndRemoveTakesItAway)
{
    ASSERT_TRUE(OpenPopup());
    EXPECT_EQ(Rows(), 0);
    // In the middle of the window, whole.
    auto* frame = Find("embeddedRecallPopup")->property("background").value<QQuickItem*>();
    ASSERT_NE(frame, nullptr);
    QRectF const shown = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
    QRectF const window(0, 0, Window()->width(), Window()->height());
    EXPECT_TRUE(window.contains(shown));
    EXPECT_LE(std::abs(shown.center().x() - window.center().x()), 1.0) << shown.x();
    EXPECT_LE(std::abs(shown.center().y() - window.center().y()), 1.0) << shown.y();
    Screenshot(QStringLiteral("embedded_recall_popup"));

    // Preset 12 of this unit, after a second.
    mForm->sceneNumberDriver()->SetNetworkValue(12);
    mForm->delayControlDriver()->SetNetworkValue(256);
    ASSERT_TRUE(Click("embeddedRecallAdd"));
    ASSERT_TRUE(WaitFor([this] { return Rows() == 1; }, 30000)) << "the unit's scene lists the new recall";
    EXPECT_EQ(mForm->embeddedRecalls()->at(0)->mUnitName, "Local Unit");
    EXPECT_EQ(mForm->embeddedRecalls()->at(0)->mSceneName, "Preset 12");
    EXPECT_EQ(mForm->embeddedRecalls()->at(0)->mDelayTime, 256);

    // The preset itself: refused, nothing stored.
    mForm->sceneNumberDriver()->SetNetworkValue(5);
    ASSERT_TRUE(Click("embeddedRecallAdd"));
    ASSERT_TRUE(WaitShown("embeddedRecallWarning"));
    EXPECT_EQ(Find("embeddedRecallWarning")->property("messageText").toString(), "Embedded Recall - Loop Detected");
    auto* ok = qobject_cast<QQuickItem*>(FindIn(
        Find("embeddedRecallWarning"), [](QObject* o) { return o->property("text").toString() == "OK" && Shown(o); }));
    ASSERT_TRUE(ClickItem(ok));
    EXPECT_TRUE(WaitGone("embeddedRecallWarning"));
    EXPECT_EQ(Rows(), 1);

    QObject* list = Find("embeddedRecallList");
    list->setProperty("currentIndex", 0);
    ASSERT_TRUE(Click("embeddedRecallRemove"));
    EXPECT_TRUE(WaitFor([this] { return Rows() == 0; }, 30000));
    ASSERT_TRUE(Click("embeddedRecallClose"));
    EXPECT_TRUE(WaitGone("embeddedRecallPopup"));
}

} // namespace
} // namespace test_e2e_embedded_recall
