// The zone's priority-inputs and outputs pages in the real main window, on an offline ZRX-64
// run from the connect page: each page is placed on the Channels page where the selected
// zone's form shows it, with the window's own picker popup, and driven by mouse. A choice in
// the priority picker reaches the unit's ducker and shows on the button; the configuration
// popup opens for the chosen input; the output picker patches the unit and the page shows
// the socket. A screenshot of each page and popup.
#include "E2EMainWindow.h"

#include "Common/ChannelMapperDiscovery.h"
#include "SystemManager/MixerPages/MixerPagesBackends.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "UnitFirmware/Core/Mixing/MultiPriorityDucker.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <memory>

#include <gtest/gtest.h>

namespace
{

constexpr int ZONE = 0;

class E2EZoneRouting : public cE2EMainWindow
{
protected:
    void TearDown() override
    {
        mHost.reset();
        cE2EMainWindow::TearDown();
    }

    // Runs the unit, opens the Channels page and places the page (its QML type) on it for
    // the zone, with the window's picker popup.
    bool ShowPage(char const* type, char const* backendProperty)
    {
        if (!RunOffline(QStringLiteral("runOfflineZRX64Button")) || !Click(QStringLiteral("tabChannels")) ||
            !WaitShown(QStringLiteral("channelsPage")))
            return false;
        // No meters: the 64 inputs' meter traffic only keeps the window busy on a loaded
        // machine, and these pages show none that a case reads.
        SM().DisableMetering();
        QQuickItem* channels = Item(QStringLiteral("channelsPage"));
        QObject* popup = Find(QStringLiteral("gridSelectionPopup"));
        cZoneChannelBackend* zone = SM().zoneChannelBackend(ZONE);
        if (!channels || !popup || !zone)
            return false;
        QQmlComponent component(mEngine.get());
        component.setData(QStringLiteral("import QtQuick 2.15\n"
                                         "Rectangle {\n"
                                         "    objectName: \"e2eZoneFormHost\"\n"
                                         "    color: \"#1e1e1e\"\n"
                                         "    anchors.fill: parent\n"
                                         "    z: 10\n"
                                         "    %1 { anchors.fill: parent; anchors.margins: 10 }\n"
                                         "}\n")
                              .arg(QLatin1String(type))
                              .toUtf8(),
                          QUrl(QStringLiteral("qrc:/E2EZoneFormHost.qml")));
        QObject* made = component.beginCreate(mEngine->rootContext());
        auto* host = qobject_cast<QQuickItem*>(made);
        if (!host) {
            ADD_FAILURE() << component.errorString().toStdString();
            delete made;
            return false;
        }
        host->setParentItem(channels);
        component.completeCreate();
        mHost.reset(host);
        QQuickItem* page = host->childItems().value(0);
        if (!page)
            return false;
        page->setProperty(backendProperty, QVariant::fromValue<QObject*>(zone));
        page->setProperty("gridSelection", QVariant::fromValue(popup));
        return true;
    }

    static UBYTE UnitPriority1()
    {
        cSyscallMessagesPollLocker lock;
        auto* ducker = dynamic_cast<cMultiPriorityDucker*>(
            gRegistryRouter->GetObject(gRegistryRouter->FindHandle("Multi Priority Ducker")));
        return ducker ? ducker->GetPriority1Input(ZONE) : 0;
    }
    // The picker popup's cell of that index on the tab shown.
    bool ClickCell(int index) { return Click(QStringLiteral("cell%1").arg(index)); }

    std::unique_ptr<QQuickItem> mHost;
};

TEST_F(E2EZoneRouting, ThePriorityPickerSetsTheUnitsDuckerAndTheConfigurationOpens)
{
    ASSERT_TRUE(ShowPage("PriorityInputsForm", "channelBackend"));
    ASSERT_TRUE(WaitShown("priorityInput1Button"));
    EXPECT_TRUE(ShowsText("priorityInput1Button", "Unassigned"));
    EXPECT_FALSE(Item("priorityInput1ConfigureButton")->isEnabled());
    EXPECT_TRUE(Shown("priorityInputRow2"));   // the 64-channel unit has both
    Screenshot("zones_priority_page");

    ASSERT_TRUE(Click("priorityInput1Button"));
    ASSERT_TRUE(WaitShown("gridSelectionPopup"));
    EXPECT_TRUE(ShowsText("gridSelectionPopup",
                          QStringLiteral("Select Priority Input 1 for %1")
                              .arg(SM().zoneChannelBackend(ZONE)->numberedName())));
    Screenshot("zones_priority_picker");
    ASSERT_TRUE(ClickCell(2));   // input 3
    ASSERT_TRUE(WaitGone("gridSelectionPopup"));
    ASSERT_TRUE(WaitFor([] { return UnitPriority1() == 2; }));
    QString const name = SM().inputChannelBackend(2)->name();
    EXPECT_TRUE(WaitFor([&] { return ShowsText("priorityInput1Button", name); }));

    ASSERT_TRUE(Click("priorityInput1ConfigureButton"));
    ASSERT_TRUE(WaitShown("priorityConfigurePopup"));
    EXPECT_EQ(Text("priorityConfigureTitle"),
              QStringLiteral("Configure Priority Input Settings for ") + SM().inputChannelBackend(2)->numberedName());
    EXPECT_TRUE(Shown("priorityThresholdGraph"));
    EXPECT_TRUE(Shown("priorityThresholdEdit"));
    Screenshot("zones_priority_configure");
    ASSERT_TRUE(Click("priorityConfigureCloseButton"));
    EXPECT_TRUE(WaitGone("priorityConfigurePopup"));

    // Back to none through the picker's top-level choice.
    ASSERT_TRUE(Click("priorityInput1Button"));
    ASSERT_TRUE(WaitShown("gridSelectionPopup"));
    ASSERT_TRUE(Click("topLevelButton"));
    ASSERT_TRUE(WaitFor([] { return UnitPriority1() == 255; }));
    EXPECT_TRUE(WaitFor([&] { return ShowsText("priorityInput1Button", "Unassigned"); }));
}

TEST_F(E2EZoneRouting, TheOutputPickerPatchesTheUnitAndThePageShowsTheSocket)
{
    ASSERT_TRUE(ShowPage("ZoneOutputs", "zoneChannelBackend"));
    ASSERT_TRUE(WaitShown("zoneOutputTargetButton0"));
    cChannelMapperManager* mapper = SM().ChannelMapperManager();
    auto const local = cChannelMapperBase::LOCAL_OUTPUT_PATCH;
    sAudioSource const ours(AUDIO_SOURCE_ZONE_OUTPUT, ZONE);
    Screenshot("zones_outputs_page");

    ASSERT_TRUE(Click("zoneOutputTargetButton0"));
    ASSERT_TRUE(WaitShown("gridSelectionPopup"));
    Screenshot("zones_outputs_picker");
    // Local output 5 on, then OK; a socket that another source feeds asks first.
    ASSERT_TRUE(ClickCell(4));
    ASSERT_TRUE(Click("okButton"));
    if (WaitFor([&] { return Shown("confirmButtons") || !Shown("gridSelectionPopup"); }) && Shown("confirmButtons")) {
        Screenshot("zones_outputs_confirm");
        QObject* buttons = Find("confirmButtons");
        QObject* ok = FindIn(buttons, [](QObject* o) { return o->objectName() == QLatin1String("okButton"); });
        ASSERT_NE(ok, nullptr);
        QQuickItem* okItem = qobject_cast<QQuickItem*>(ok);
        QPointF const centre = okItem->mapToScene(QPointF(okItem->width() / 2, okItem->height() / 2));
        QTest::mouseClick(okItem->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    ASSERT_TRUE(WaitGone("gridSelectionPopup"));
    ASSERT_TRUE(WaitFor([&] { return mapper->GetSourceForPatch(local, 4) == ours; }));
    EXPECT_TRUE(WaitFor([&] {
        return Text("zoneOutputTargetButton0").contains(QStringLiteral("Local Output 5"));
    })) << Text("zoneOutputTargetButton0").toStdString();
    Screenshot("zones_outputs_page_routed");
}

} // namespace
