// The expander page and the routing page of the real main window with an offline ZRX-64 whose
// expander link runs over simulated link hardware: the page says when no device is present,
// shows each device the link finds with its link mode, power supplies and sync lock, and an
// expander input's column on the patchbay is shaded while its device is gone.
#include "E2EMainWindow.h"
#include "UnitExpanderLink.h"

#include "SystemManager/MixerPages/IOGridBackend.h"
#include "SystemManager/StatusPages/ChannelStatusBackend.h"

#include <QImage>

namespace test_e2e_expander_status {

namespace {

constexpr UBYTE QV32 = 1;
constexpr UBYTE QV1608 = 4;

class E2EExpanderStatus : public cE2EMainWindow
{
protected:
    void TearDown() override
    {
        mLink.Detach();
        cE2EMainWindow::TearDown();
    }
    // Ticks the unit's link until the page shows the text in that item.
    bool TickUntilShown(QString const& name, QString const& text)
    {
        return mLink.TickUntil([&] { return ShowsText(name, text); });
    }
    QString IconOf(QString const& name) const
    {
        QObject* icon = Find(name);
        return icon ? icon->property("source").toString() : QString();
    }
    bool MirobusInputPresent()
    {
        return SM().ChannelStatusBackend() &&
               SM().ChannelStatusBackend()->AudioSourcePresent(sAudioSource(AUDIO_SOURCE_MIROBUS_INPUT, 0));
    }
    // The shading of the patchbay's first column, as the grid's header item has it.
    bool FirstColumnShaded()
    {
        cIOGridBackend* grid = SM().ioGrid();
        return grid && grid->TopAxis()->size() > 0 && !grid->TopAxis()->at(0)->available();
    }

    cUnitExpanderLink mLink;
};

} // namespace

TEST_F(E2EExpanderStatus, ThePageFollowsTheDevicesOnTheLinkAndThePatchbayFollowsTheirChannels)
{
    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX64Button")));
    SM().DisableMetering();
    ASSERT_TRUE(mLink.Attach(SM().OfflineUnit()));
    ASSERT_TRUE(Click(QStringLiteral("tabConfigure")));
    ASSERT_TRUE(Click(QStringLiteral("configureTabMirobus")));
    ASSERT_TRUE(WaitShown(QStringLiteral("mirobusStatusPage")));
    EXPECT_TRUE(ShowsText(QStringLiteral("noDevicesText"), QStringLiteral("No devices present")));
    EXPECT_FALSE(Shown(QStringLiteral("mirobusStatusIcon")));
    Screenshot(QStringLiteral("expander_status_none"));

    // A QV32 that reports only its first supply and has lost sync, and a QV1608.
    sSimulatedExpander& qv32 = mLink.Plug(0x01, QV32, {1, 3, 4, 2}, cUnitExpanderLink::LINKS | cUnitExpanderLink::PSU1);
    mLink.Plug(0x02, QV1608, {1, 1, 0, 0});
    ASSERT_TRUE(mLink.TickUntil([this] { return Shown(QStringLiteral("mirobusDeviceTab1")); }));
    EXPECT_FALSE(Shown(QStringLiteral("noDevicesText")));
    // The first tab's device is the one found first; find the QV32's tab.
    int const qv32Tab = ShowsText(QStringLiteral("mirobusDeviceTab0"), QStringLiteral("QV32\nQV 1 Primary")) ? 0 : 1;
    ASSERT_TRUE(Click(QStringLiteral("mirobusDeviceTab") + QString::number(qv32Tab)));
    ASSERT_TRUE(TickUntilShown(QStringLiteral("psu1Text"), QStringLiteral("PSU1 Status: Good")));
    EXPECT_TRUE(ShowsText(QStringLiteral("productText"), QStringLiteral("Product: QV32")));
    EXPECT_TRUE(ShowsText(QStringLiteral("psu2Text"), QStringLiteral("PSU2 Status: Fail/Not Present")));
    EXPECT_TRUE(Shown(QStringLiteral("mirobusStatusIcon")));
    EXPECT_TRUE(IconOf(QStringLiteral("mirobusStatusIcon")).endsWith(QStringLiteral("Red_cross.svg")));
    EXPECT_TRUE(IconOf(QStringLiteral("audioSyncIcon")).endsWith(QStringLiteral("Red_cross.svg")));
    Screenshot(QStringLiteral("expander_status_qv32_unlocked"));

    // Sync and the second supply come: the cross goes.
    mLink.Edit(qv32, [](sSimulatedExpander& d) {
        d.mStatusBits = cUnitExpanderLink::LINKS | cUnitExpanderLink::LOCKED | cUnitExpanderLink::PSU1 |
                        cUnitExpanderLink::PSU2;
    });
    ASSERT_TRUE(TickUntilShown(QStringLiteral("psu2Text"), QStringLiteral("PSU2 Status: Good")));
    ASSERT_TRUE(mLink.TickUntil([this] { return IconOf(QStringLiteral("mirobusStatusIcon")).endsWith(QStringLiteral("Tick_Icon.svg")); }));
    EXPECT_TRUE(IconOf(QStringLiteral("audioSyncIcon")).endsWith(QStringLiteral("Tick_Icon.svg")));

    // The QV1608's link mode, as its hardware reports it.
    ASSERT_TRUE(Click(QStringLiteral("mirobusDeviceTab") + QString::number(1 - qv32Tab)));
    ASSERT_TRUE(TickUntilShown(QStringLiteral("thruModeText"), QStringLiteral("Mode: Redundant")));
    EXPECT_FALSE(Shown(QStringLiteral("psu1Text")));
    Screenshot(QStringLiteral("expander_status_qv1608_redundant"));
    sSimulatedExpander& qv1608 = mLink.Link().mDevices.back();
    mLink.Edit(qv1608, [](sSimulatedExpander& d) { d.mThru = 1; });
    ASSERT_TRUE(TickUntilShown(QStringLiteral("thruModeText"), QStringLiteral("Mode: Cascade")));

    // On the patchbay, the Mirobus inputs as input channel sources: present now.
    ASSERT_TRUE(MirobusInputPresent());
    ASSERT_TRUE(Click(QStringLiteral("tabAssign")));
    ASSERT_TRUE(WaitShown(QStringLiteral("ioGridControl")));
    ASSERT_TRUE(Click(QStringLiteral("ioModeButton3")));
    ASSERT_TRUE(Click(QStringLiteral("ioChoiceButton2")));
    ASSERT_TRUE(WaitFor([this] { return SM().ioGrid()->SourceType() == AUDIO_SOURCE_MIROBUS_INPUT; }));
    EXPECT_FALSE(FirstColumnShaded());
    Screenshot(QStringLiteral("expander_patchbay_present"));

    // The devices leave: the column is shaded; a device back: it is not.
    mLink.Unplug();
    ASSERT_TRUE(mLink.TickUntil([this] { return !MirobusInputPresent(); }));
    EXPECT_TRUE(WaitFor([this] { return FirstColumnShaded(); }));
    Screenshot(QStringLiteral("expander_patchbay_absent"));
    mLink.Plug(0x03, QV32, {1, 3, 4, 2});
    ASSERT_TRUE(mLink.TickUntil([this] { return MirobusInputPresent(); }));
    EXPECT_TRUE(WaitFor([this] { return !FirstColumnShaded(); }));

    // Back on the expander page: the new device alone.
    ASSERT_TRUE(Click(QStringLiteral("tabConfigure")));
    ASSERT_TRUE(WaitShown(QStringLiteral("mirobusStatusPage")));
    EXPECT_TRUE(mLink.TickUntil([this] { return Shown(QStringLiteral("mirobusDeviceTab0")) && !Shown(QStringLiteral("mirobusDeviceTab1")); }));
}

} // namespace test_e2e_expander_status
