// The embedded recall popup in the real main window, on its form and an offline ZRX-16 run as
// the user runs one: Add checks for loops aside and stores a safe recall, which the unit then
// lists for the preset; a recall of the preset itself is refused with a warning and stores
// nothing; Remove takes the listed one away again.
#include "E2EMainWindow.h"

#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotContinuousControllerDriver.h"
#include "SystemManager/ScenePages/EmbeddedRecallFormBackend.h"

#include <QQmlComponent>

#include <gtest/gtest.h>

namespace test_e2e_embedded_recall
{
namespace
{
class E2EEmbeddedRecall : public cE2EMainWindow
{
protected:
    void TearDown() override
    {
        delete mPopup;
        delete mScene;
        delete mForm;
        cE2EMainWindow::TearDown();
    }
    // The popup as the scene page opens it: on the form, for host preset 5.
    bool OpenPopup()
    {
        if (!RunOffline(QStringLiteral("runOfflineZRX16Button")) || !SM().sceneManager())
            return false;
        mForm = new cEmbeddedRecallFormBackend(SM(), *SM().sceneManager(), nullptr);
        QQmlComponent scene(mEngine.get());
        scene.setData("import QtQml 2.12\nQtObject { property int sceneNumber: 4; property string name: \"\";"
                      " property bool locked: false }",
                      QUrl());
        mScene = scene.create();
        QQmlComponent popup(mEngine.get(), QUrl(QStringLiteral("qrc:/EmbeddedRecallPopup.qml")));
        mPopup = popup.create();
        if (!mScene || !mPopup) {
            ADD_FAILURE() << popup.errorString().toStdString();
            return false;
        }
        mPopup->setParent(Window()->contentItem());
        mPopup->setProperty("parent", QVariant::fromValue<QObject*>(Window()->contentItem()));
        mPopup->setProperty("embeddedRecallFormBackend", QVariant::fromValue<QObject*>(mForm));
        mPopup->setProperty("selectedScene", QVariant::fromValue<QObject*>(mScene));
        mForm->initialise();
        mForm->setHostScene(4);
        QMetaObject::invokeMethod(mPopup, "open");
        return WaitShown("embeddedRecallPopup") &&
               Text("embeddedRecallTitle") == QStringLiteral("Embedded Recalls for Preset 5");
    }
    int Rows() const
    {
        QObject* list = Find("embeddedRecallList");
        QObject* view = list ? list->property("view").value<QObject*>() : nullptr;
        return view ? view->property("count").toInt() : -1;
    }

    cEmbeddedRecallFormBackend* mForm = nullptr;
    QObject* mScene = nullptr;
    QObject* mPopup = nullptr;
};

TEST_F(E2EEmbeddedRecall, AddChecksForLoopsStoresTheSafeOneAndRemoveTakesItAway)
{
    ASSERT_TRUE(OpenPopup());
    EXPECT_EQ(Rows(), 0);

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
