// The zone's priority-inputs and outputs pages in the real main window, on an offline ZRX-64
// run from the connect page, reached as a user reaches them: the Channels page's Zones tab and
// a click on the zone strip's "Priority Inputs" or "Outputs/Limiters" box, which selects the
// zone on that tab. A choice in the priority picker reaches the unit's ducker and shows on the
// button and the strip; the configuration popup opens for the chosen input; the output picker
// patches the unit and the page shows the socket. A screenshot of each page and popup.
#include "E2EMainWindow.h"

#include "Common/ChannelMapperDiscovery.h"
#include "SystemManager/MixerPages/MixerPagesBackends.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "UnitFirmware/Core/Mixing/MultiPriorityDucker.h"

#include <gtest/gtest.h>

namespace test_e2e_zone_routing {

namespace
{

constexpr int ZONE = 0;

class E2EZoneRouting : public cE2EMainWindow
{
protected:
    // The Channels page's Zones tab, and the zone selected by a click on its strip's box.
    bool ShowZoneTab(int box)
    {
        if (!OpenChannelsPage())
            return false;
        // No meters: the 64 inputs' meter traffic only keeps the window busy on a loaded
        // machine, and these pages show none that a case reads.
        SM().DisableMetering();
        return OpenChannelTab(ZONES_TAB) && SelectZoneBox(ZONE, box) &&
               Find(QStringLiteral("zonesForm"))->property("selectedTab").toInt() == box;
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
};

constexpr int PRIORITY_BOX = 2;
constexpr int OUTPUTS_BOX = 12;

TEST_F(E2EZoneRouting, ThePriorityPickerSetsTheUnitsDuckerAndTheConfigurationOpens)
{
    ASSERT_TRUE(ShowZoneTab(PRIORITY_BOX));
    ASSERT_TRUE(WaitShown("priorityInput1Button"));
    EXPECT_TRUE(ShowsText("priorityInput1Button", "Unassigned"));
    EXPECT_FALSE(Item("priorityInput1ConfigureButton")->isEnabled());
    EXPECT_TRUE(Shown("priorityInputRow2"));   // the 64-channel unit has both
    Screenshot("zones_priority_page");

    ASSERT_TRUE(Click("priorityInput1Button"));
    ASSERT_TRUE(WaitShown("zoneGridSelection"));
    EXPECT_TRUE(ShowsText("zoneGridSelection",
                          QStringLiteral("Select Priority Input 1 for %1")
                              .arg(SM().zoneChannelBackend(ZONE)->numberedName())));
    Screenshot("zones_priority_picker");
    ASSERT_TRUE(ClickCell(2));   // input 3
    ASSERT_TRUE(WaitGone("zoneGridSelection"));
    ASSERT_TRUE(WaitFor([] { return UnitPriority1() == 2; }));
    QString const name = SM().inputChannelBackend(2)->name();
    EXPECT_TRUE(WaitFor([&] { return ShowsText("priorityInput1Button", name); }));
    // The selected zone's strip above shows it in its priority box.
    EXPECT_TRUE(WaitFor([&] { return ShowsText("selectedZoneStrip", name); }));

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
    ASSERT_TRUE(WaitShown("zoneGridSelection"));
    ASSERT_TRUE(Click("topLevelButton"));
    ASSERT_TRUE(WaitFor([] { return UnitPriority1() == 255; }));
    EXPECT_TRUE(WaitFor([&] { return ShowsText("priorityInput1Button", "Unassigned"); }));
}

TEST_F(E2EZoneRouting, TheOutputPickerPatchesTheUnitAndThePageShowsTheSocket)
{
    ASSERT_TRUE(ShowZoneTab(OUTPUTS_BOX));
    ASSERT_TRUE(WaitShown("zoneOutputTargetButton0"));
    cChannelMapperManager* mapper = SM().ChannelMapperManager();
    auto const local = cChannelMapperBase::LOCAL_OUTPUT_PATCH;
    sAudioSource const ours(AUDIO_SOURCE_ZONE_OUTPUT, ZONE);
    Screenshot("zones_outputs_page");

    ASSERT_TRUE(Click("zoneOutputTargetButton0"));
    ASSERT_TRUE(WaitShown("zoneGridSelection"));
    Screenshot("zones_outputs_picker");
    // Local output 5 on, then OK; a socket that another source feeds asks first.
    ASSERT_TRUE(ClickCell(4));
    ASSERT_TRUE(Click("okButton"));
    if (WaitFor([&] { return Shown("confirmButtons") || !Shown("zoneGridSelection"); }) && Shown("confirmButtons")) {
        Screenshot("zones_outputs_confirm");
        ASSERT_TRUE(ConfirmInPicker());
    }
    ASSERT_TRUE(WaitGone("zoneGridSelection"));
    ASSERT_TRUE(WaitFor([&] { return mapper->GetSourceForPatch(local, 4) == ours; }));
    EXPECT_TRUE(WaitFor([&] {
        return Text("zoneOutputTargetButton0").contains(QStringLiteral("Local Output 5"));
    })) << Text("zoneOutputTargetButton0").toStdString();
    Screenshot("zones_outputs_page_routed");
}

} // namespace

}  // namespace test_e2e_zone_routing
