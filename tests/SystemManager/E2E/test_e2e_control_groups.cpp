// The Channels page's control groups in the real main window against an offline ZRX-64 run
// from the connect page: a group strip selected by its header, an input made a member in the
// group's input picker, the group's fader dragged with the mouse (the group's gain on the
// unit's "Mixer"), and the member input's level panel, whose group summary follows the gain
// and the mute the unit is given for the group by another client.
#include "E2EMainWindow.h"
#include "UnitPeer.h"

#include "SystemManager/MixerPages/GroupBackend.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"

namespace test_e2e_control_groups {

namespace
{

constexpr int GROUP = 1;   // group 2, the second strip
constexpr int INPUT = 2;   // input 3
constexpr UWORD GROUP_FADER = UWORD(0x7280 + GROUP);
constexpr UWORD GROUP_MUTE = UWORD(0x72C0 + GROUP);

class E2EControlGroups : public cE2EMainWindow
{
protected:
    static bool InputIsMemberOnUnit()
    {
        cSyscallMessagesPollLocker lock;
        auto const* mixer = dynamic_cast<cMixer*>(gRegistryRouter->GetObject(gRegistryRouter->FindHandle("Mixer")));
        return mixer && mixer->GetInput(UBYTE(INPUT)) && mixer->GetInput(UBYTE(INPUT))->mGroups[GROUP] != 0;
    }
    // A group fader word in dB, as the summary writes it.
    static QString GainText(int word)
    {
        return (word > 32768 ? QStringLiteral("+%1 dB") : QStringLiteral("%1 dB")).arg((word - 32768) / 256.0, 0, 'f', 1);
    }
    static QString Summary(QString const& line) { return QStringLiteral("Control Groups Assigned:\n\n") + line; }
};

TEST_F(E2EControlGroups, AGroupFaderDraggedSetsTheUnitsGainAndAMemberInputsSummaryFollowsTheUnit)
{
    ASSERT_TRUE(OpenChannelsPage());
    cGroupBackend* group = SM().groupBackend(GROUP);
    ASSERT_NE(group, nullptr);
    cParamHubCCDriver* unitGain = Mirror("Mixer", 33504)->CCDriverForParam(GROUP_FADER, 0, 65535, false, false);
    ASSERT_TRUE(OpenChannelTab(GROUPS_TAB));
    ASSERT_TRUE(WaitFor([] { return !gSystemBuilder->IsBusy(); }, 60000));
    ASSERT_TRUE(WaitFor([&] { return unitGain->networkValue() == group->faderDriver()->networkValue(); }));

    // The strip's header selects the group.
    QQuickItem* strip = nullptr;
    ASSERT_TRUE(WaitFor([&] { return Shown(strip = Item(QStringLiteral("groupStrip%1").arg(GROUP))); }));
    ASSERT_TRUE(ClickItem(In(strip, QStringLiteral("stripHeaderArea"))));
    EXPECT_TRUE(WaitFor([this] { return SM().selectedGroup() == GROUP; }));
    EXPECT_EQ(Text(QStringLiteral("selectedGroupTitle")), QStringLiteral("Selected Control Group: %1").arg(GROUP + 1));
    EXPECT_TRUE(Shown(QStringLiteral("selectedGroupNameColour")));

    // Input 3 made a member in the group's input picker.
    ASSERT_FALSE(InputIsMemberOnUnit());
    ASSERT_TRUE(Click(QStringLiteral("editAssignedInputsButton")));
    ASSERT_TRUE(WaitShown(QStringLiteral("groupStripsPickerPopup")));
    EXPECT_EQ(Text(QStringLiteral("title")), QStringLiteral("Inputs assigned to ") + group->name());
    Screenshot(QStringLiteral("channels_groups_input_picker"));
    ASSERT_TRUE(Click(QStringLiteral("cell%1").arg(INPUT)));
    ASSERT_TRUE(Click(QStringLiteral("okButton")));
    ASSERT_TRUE(WaitGone(QStringLiteral("groupStripsPickerPopup")));
    EXPECT_TRUE(WaitFor([] { return InputIsMemberOnUnit(); }, 20000));

    // The group's fader dragged down: the group's gain on the unit.
    QQuickItem* fader = In(strip, QStringLiteral("stripFader"));
    ASSERT_NE(fader, nullptr);
    auto* knob = fader->property("knob").value<QQuickItem*>();
    ASSERT_NE(knob, nullptr);
    int const before = group->faderDriver()->networkValue();
    DragItem(knob, 60);
    int const after = group->faderDriver()->networkValue();
    EXPECT_LT(after, before);
    EXPECT_TRUE(WaitFor([&] { return unitGain->networkValue() == after; }, 30000))
        << unitGain->networkValue() << " on the unit, " << after << " on the strip";
    // The strip shows the new gain whole, above its mute.
    QQuickItem* gain = In(strip, QStringLiteral("stripGain"));
    ASSERT_NE(gain, nullptr);
    EXPECT_TRUE(WaitFor([&] { return gain->property("displayText").toString() == GainText(after); }))
        << gain->property("displayText").toString().toStdString();
    auto* gainInput = gain->property("input").value<QQuickItem*>();
    ASSERT_NE(gainInput, nullptr);
    EXPECT_LE(gainInput->property("contentWidth").toReal(), gainInput->width());
    EXPECT_LE(gain->y() + gain->height(), In(strip, QStringLiteral("stripMute"))->y());
    Screenshot(QStringLiteral("channels_groups"));

    // The member's level panel sums up the group's gain.
    ASSERT_TRUE(OpenChannelTab(INPUTS_TAB));
    ASSERT_TRUE(SelectInputBox(INPUT, QStringLiteral("levelBox")));
    ASSERT_TRUE(WaitShown(QStringLiteral("levelForm")));
    EXPECT_TRUE(WaitFor([&] { return Text(QStringLiteral("groupGainSummary")) == Summary(group->name() + ": " + GainText(after)); }))
        << Text(QStringLiteral("groupGainSummary")).toStdString();

    // Another client sets the group's gain on the unit, then mutes the group: the summary follows.
    UWORD const minus6 = UWORD(32768 - 6 * 256);
    ASSERT_TRUE(SendToUnit("Mixer", GROUP_FADER, Word(minus6)));
    EXPECT_TRUE(WaitFor([&] { return Text(QStringLiteral("groupGainSummary")) == Summary(group->name() + ": -6.0 dB"); }))
        << Text(QStringLiteral("groupGainSummary")).toStdString();
    EXPECT_TRUE(Shown(QStringLiteral("groupGainSummary")));
    Screenshot(QStringLiteral("channels_input_group_summary"));
    ASSERT_TRUE(SendToUnit("Mixer", GROUP_MUTE, Byte(1)));
    EXPECT_TRUE(WaitFor([&] { return Text(QStringLiteral("groupGainSummary")) == Summary(group->name() + ": MUTED"); }))
        << Text(QStringLiteral("groupGainSummary")).toStdString();
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

} // namespace

}  // namespace test_e2e_control_groups
