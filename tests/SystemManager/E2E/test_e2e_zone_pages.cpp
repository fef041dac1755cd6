// The zone pages driven through the main window against an offline ZRX-64: the Channels page's
// zones list, a zone selected by a click on one of its boxes, its fader dragged and its mute
// pressed on the level tab (both reach the unit's mixer), the tabs switched by their titles and
// the list again by the selected tab's title. Screenshots of the list and of the selected zone.
#include "E2EMainWindow.h"

#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/ParamHub.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"

namespace test_e2e_zone_pages {

namespace
{

class E2EZonePages : public cE2EMainWindow
{
protected:
    void TearDown() override
    {
        if (mMirror) {
            cSyscallMessagesPollLocker lock;
            mMirror->UnregisterAndDeleteLater();
            mMirror = nullptr;
        }
        cE2EMainWindow::TearDown();
    }

    // The unit's own "Mixer", seen by a second client.
    cParamHub* MirrorOfMixer()
    {
        {
            cSyscallMessagesPollLocker lock;
            mMirror = new cParamHub("Test Mixer Mirror", "Mixer", 33504);
        }
        WaitFor([] { return !gSystemBuilder || !gSystemBuilder->IsBusy(); }, 60000);
        return mMirror;
    }

    cParamHub* mMirror = nullptr;
};

constexpr int ZONE = 2;   // zone 3, the third strip of the list

TEST_F(E2EZonePages, AZoneIsSelectedFromTheListAndItsFaderAndMuteReachTheUnit)
{
    ASSERT_TRUE(OpenChannelsPage());
    ASSERT_TRUE(OpenChannelTab(ZONES_TAB));

    cZoneChannelBackend* zone = SM().zoneChannelBackend(ZONE);
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(WaitFor([zone] { return zone->channelConnectionCompleted(); }, 20000));
    QQuickItem* strip = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (strip = Item(QStringLiteral("zoneStrip%1").arg(ZONE))) && Shown(strip); }, UI_WAIT_MS));
    EXPECT_EQ(SM().zoneChannelBackendsNoRHS().size(), 52);
    Screenshot(QStringLiteral("zones_list"));
    // The outputs box names the zone's socket whole, though the name is wider than the box.
    QQuickItem* output = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (output = In(strip, QStringLiteral("zoneStripOutput0"))) && Shown(output); }, UI_WAIT_MS));
    EXPECT_EQ(output->property("text").toString(), QStringLiteral("Local Output %1").arg(ZONE + 1));
    EXPECT_FALSE(output->property("truncated").toBool());

    // A click on the strip's level box selects the zone on the level tab.
    ASSERT_TRUE(SelectZoneBox(ZONE, 10));
    ASSERT_TRUE(WaitShown(QStringLiteral("zoneLevelForm"), UI_WAIT_MS));
    EXPECT_FALSE(Shown(QStringLiteral("zonesList")));
    QQuickItem* form = Item(QStringLiteral("zoneLevelForm"));

    cParamHub* mixer = MirrorOfMixer();
    cParamHubBoolDriver* mute = mixer->BoolDriverForParam(UWORD(0x71C0 + ZONE));
    cParamHubCCDriver* fader = mixer->CCDriverForParam(UWORD(0x7100 + ZONE), 0, 65535, false, false);
    ASSERT_TRUE(WaitFor([zone, fader] { return fader->networkValue() == zone->faderDriver()->networkValue(); }, UI_WAIT_MS));
    bool const wasMuted = mute->value();
    UWORD const before = fader->networkValue();

    QQuickItem* muteButton = ItemOfType(form, "BrindletToggleButton",
                                        [](QObject* o) { return o->property("text").toString() == QLatin1String("MUTE"); });
    ASSERT_NE(muteButton, nullptr);
    ASSERT_TRUE(ClickItem(muteButton));
    EXPECT_TRUE(WaitFor([mute, wasMuted] { return mute->value() != wasMuted; }, UI_WAIT_MS));
    EXPECT_EQ(zone->muteSwitchDriver()->value(), !wasMuted);

    // Drag the fader's knob up by 40 px: a louder level on the unit.
    QQuickItem* faderItem = ItemOfType(form, "BrindletFader");
    ASSERT_NE(faderItem, nullptr);
    QPointF const knob = faderItem->mapToScene(
        QPointF(faderItem->width() / 2, faderItem->property("knobCentreY").toReal()));
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, knob.toPoint());
    for (int dy = 4; dy <= 40; dy += 4)
        QTest::mouseMove(Window(), (knob - QPointF(0, dy)).toPoint());
    QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, (knob - QPointF(0, 40)).toPoint());
    EXPECT_TRUE(WaitFor([fader, before] { return fader->networkValue() > before; }, UI_WAIT_MS))
        << before << " " << fader->networkValue();
    // The drag's last value is the one the unit keeps.
    EXPECT_TRUE(WaitFor([zone, fader] { return fader->networkValue() == zone->faderDriver()->networkValue(); }, UI_WAIT_MS))
        << zone->faderDriver()->networkValue() << " " << fader->networkValue();
    Screenshot(QStringLiteral("zones_selected_level"));

    // The titles switch the tab; the delay tab shows the zone's delay.
    ASSERT_TRUE(Click(QStringLiteral("zoneTitle8")));
    EXPECT_TRUE(WaitShown(QStringLiteral("delayForm"), UI_WAIT_MS));
    Screenshot(QStringLiteral("zones_selected_delay"));
    // The selected tab's title again: back to the list.
    ASSERT_TRUE(Click(QStringLiteral("zoneTitle8")));
    EXPECT_TRUE(WaitShown(QStringLiteral("zonesList"), UI_WAIT_MS));
    EXPECT_FALSE(Shown(QStringLiteral("selectedZoneForm")));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

} // namespace

}  // namespace test_e2e_zone_pages
