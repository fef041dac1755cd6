// The crosspoint strip page in the real main window against an offline ZRX-64 run from the
// connect page: on the Channels page, an input's mix routing opened from the page's routing
// button and a zone ticked in the picker routes the input on the unit's "Mixer"; a fader strip
// for the new crosspoint appears, and moving its fader sets the crosspoint's gain on the unit.
// The page is reached as a user reaches it: the input's crosspoint box in the inputs list opens
// the selected input on its crosspoint routing column.
#include "E2EMainWindow.h"

#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneInputCrossBackend.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"

namespace test_e2e_crosspoints {


namespace
{

constexpr int INPUT = 2;   // input 3
constexpr int ZONE = 1;    // zone 2
constexpr UWORD CROSSPOINT = UWORD((INPUT << 6) + ZONE);

class E2ECrosspoints : public cE2EMainWindow
{
protected:
    void TearDown() override
    {
        if (mUnitMixer) {
            cSyscallMessagesPollLocker lock;
            mUnitMixer->UnregisterAndDeleteLater();
            mUnitMixer = nullptr;
        }
        cE2EMainWindow::TearDown();
    }

    // The inputs list, then the selected input on its crosspoint column.
    bool OpenCrosspointColumn(int entry)
    {
        return WaitShown(QStringLiteral("inputsForm")) && SelectInputBox(entry, QStringLiteral("xpointBox")) &&
               WaitShown(QStringLiteral("crosspointStrips"));
    }

    // A second client's view of the unit's "Mixer".
    cParamHub* UnitMixer()
    {
        cSyscallMessagesPollLocker lock;
        if (!mUnitMixer)
            mUnitMixer = new cParamHub("Test E2E Mixer Mirror", "Mixer", 33504);
        return mUnitMixer;
    }

    cParamHub* mUnitMixer = nullptr;
};

} // namespace

TEST_F(E2ECrosspoints, RoutingAnInputToAZoneShowsAStripWhoseFaderSetsTheUnitsGain)
{
    ASSERT_TRUE(OpenChannelsPage());
    cInputChannelBackend* input = SM().inputChannelBackend(INPUT);
    ASSERT_NE(input, nullptr);
    cParamHubBoolDriver* unitAssign = UnitMixer()->BoolDriverForParam(UWORD(0x5000 + CROSSPOINT));
    cParamHubCCDriver* unitGain = UnitMixer()->CCDriverForParam(UWORD(0x2000 + CROSSPOINT), 0, 65535, false, false);
    ASSERT_TRUE(WaitFor([] { return !gSystemBuilder->IsBusy(); }, 60000));
    ASSERT_FALSE(unitAssign->value());

    ASSERT_TRUE(OpenCrosspointColumn(INPUT));   // no pairs: entry k is input k
    ASSERT_TRUE(WaitShown(QStringLiteral("noChannelsAssignedText")));
    EXPECT_FALSE(Shown(QStringLiteral("crosspointStrip0")));
    Screenshot(QStringLiteral("channels_crosspoints_none"));

    // The routing picker: zone 2 ticked, OK.
    ASSERT_TRUE(Click(QStringLiteral("editRoutingButton")));
    ASSERT_TRUE(WaitShown(QStringLiteral("inputGridSelection")));
    EXPECT_EQ(Text(QStringLiteral("title")), QStringLiteral("Zones using ") + input->numberedName());
    Screenshot(QStringLiteral("channels_mix_routing_picker"));
    ASSERT_TRUE(Click(QStringLiteral("cell%1").arg(ZONE)));
    ASSERT_TRUE(Click(QStringLiteral("okButton")));
    ASSERT_TRUE(WaitGone(QStringLiteral("inputGridSelection")));
    EXPECT_TRUE(WaitFor([unitAssign] { return unitAssign->value(); }, UI_WAIT_MS));

    // A fader strip for the new crosspoint.
    ASSERT_TRUE(WaitShown(QStringLiteral("crosspointStrip0")));
    EXPECT_FALSE(Shown(QStringLiteral("noChannelsAssignedText")));
    EXPECT_FALSE(Shown(QStringLiteral("crosspointStrip1")));
    cZoneInputCrossBackend* crosspoint = SM().zoneInputCrossBackend(ZONE, INPUT);
    EXPECT_EQ(Find(QStringLiteral("crosspointStrip0"))->property("crosspoint").value<QObject*>(), crosspoint);
    ASSERT_NE(crosspoint->faderDriver(), nullptr);
    Screenshot(QStringLiteral("channels_crosspoint_strip"));

    // Its fader moved up once its links are made: the crosspoint's gain on the unit.
    ASSERT_TRUE(WaitFor([] { return !gSystemBuilder->IsBusy(); }, 60000));
    QQuickItem* fader = qobject_cast<QQuickItem*>(
        FindIn(Find(QStringLiteral("crosspointStrip0")), [](QObject* o) { return o->objectName() == "stripFader"; }));
    ASSERT_NE(fader, nullptr);
    auto* knob = fader->property("knob").value<QQuickItem*>();
    ASSERT_NE(knob, nullptr);
    int const before = crosspoint->faderDriver()->networkValue();
    DragItem(knob, -60);
    int const after = crosspoint->faderDriver()->networkValue();
    EXPECT_GT(after, before);
    EXPECT_TRUE(WaitFor([unitGain, after] { return unitGain->networkValue() == after; }, UI_WAIT_MS))
        << unitGain->networkValue() << " on the unit, " << after << " in the strip";
    Screenshot(QStringLiteral("channels_crosspoint_strip_moved"));
}

}  // namespace test_e2e_crosspoints
