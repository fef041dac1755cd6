// The "Controllers" tab of the real main window against an offline ZRX-64 and an RP6 played by
// the controller_peer helper on 127.0.0.2: the unit's own controls, the slots of each kind, the
// offline-mode inhibit switch, the assignment grid of 70 found controllers, an address typed by
// the user (only a dotted one is taken), the slot's status as the unit connects, updates and
// links the controller, and the unassignment, which reaches the unit's slot as a lone NUL.
#include "ControllerPeer.h"
#include "E2EMainWindow.h"
#include "RecordingNetObject.h"

#include "SystemManager/IPController/IPCStatusHub.h"
#include "SystemManager/IPController/IPCUnitManager.h"
#include "TWNet/QT/UnitFinder.h"
#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManagerBase.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManagerHolderBase.h"
#include "UnitFirmware/Core/VBBox.h"

#include <QSignalSpy>
#include <memory>

#include <gtest/gtest.h>

namespace test_e2e_controllers {

namespace {

constexpr char const* PEER = "127.0.0.2";
constexpr char const* TARGET_WATCH = "E2E Controller Target Watch";

class E2EControllers : public cE2EMainWindow
{
protected:
    void TearDown() override
    {
        if (mPeer)
            mPeer->Quit();
        mPeer.reset();
        {
            cSyscallMessagesPollLocker lock;
            mTargets.reset();
        }
        cE2EMainWindow::TearDown();
    }

    cIPCtlrManagerHolderBase* Holder()
    {
        cVBBox* unit = SM().OfflineUnit();
        return unit && unit->GetAudioCore() ? unit->GetAudioCore()->GetIPCtlrManagerHolder() : nullptr;
    }
    QString UnitTarget(int type, int slot)
    {
        cSyscallMessagesPollLocker lock;
        cIPCtlrManagerBase* manager = Holder() ? Holder()->GetManager(ULONG(type), slot) : nullptr;
        return manager ? QString::fromLatin1(manager->GetTargetHostName()) : QStringLiteral("<no manager>");
    }
    bool UnitInhibited()
    {
        cSyscallMessagesPollLocker lock;
        return Holder() && Holder()->IsInhibited();
    }
    // Records every target the page's hub sends for the slot, as the holder receives it.
    void WatchTargets(int type, int slot)
    {
        {
            cSyscallMessagesPollLocker lock;
            mTargets = std::make_unique<cRecordingNetObject>(TARGET_WATCH, cIPCStatusHub::NUMBER_OF_PARAMETERS);
            UWORD const target = cIPCStatusHub::TargetParameter(type, slot);
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand(cIPCStatusHub::NAME, target, TARGET_WATCH, target, false), false);
        }
        WaitForBuilder();
        mWatchedTarget = cIPCStatusHub::TargetParameter(type, slot);
    }
    QList<QByteArray> TargetsSent() const
    {
        QList<QByteArray> out;
        if (mTargets)
            for (auto const& r : mTargets->ReceivedWithMethod(mWatchedTarget))
                out << r.data;
        return out;
    }
    // Controllers announced on the network as discovery reports them.
    static void Announce(int type, int count)
    {
        for (int i = 0; i < count; ++i) {
            sUnit unit;
            unit.Address = QHostAddress(QStringLiteral("127.0.1.%1").arg(i + 1));
            unit.Name = QStringLiteral("Wall %1").arg(i, 2, 10, QChar('0'));
            unit.FindString = cIPCStatusHub::FindString(type);
            gMultiUnitFinder->UnitSeen(unit);
        }
    }
    QObject* Grid() const { return Find(QStringLiteral("ipcAssignmentGrid")); }
    // The cells the assignment grid's tab shows.
    int GridCells(int tab) const
    {
        QObject* grid = Find(QStringLiteral("ipcAssignmentGrid"));
        QObject* model = grid ? grid->property("model").value<QObject*>() : nullptr;
        if (!model)
            return -1;
        auto* tabs = qobject_cast<QQmlObjectListModelBase*>(model->property("grids").value<QObject*>());
        if (!tabs || tab >= tabs->count())
            return -1;
        auto* items = qobject_cast<QQmlObjectListModelBase*>(tabs->get(tab)->property("items").value<QObject*>());
        return items ? items->count() : -1;
    }
    int GridColumns(int tab) const
    {
        QObject* grid = Find(QStringLiteral("ipcAssignmentGrid"));
        QObject* model = grid ? grid->property("model").value<QObject*>() : nullptr;
        auto* tabs = model ? qobject_cast<QQmlObjectListModelBase*>(model->property("grids").value<QObject*>()) : nullptr;
        return tabs && tab < tabs->count() ? tabs->get(tab)->property("columns").toInt() : -1;
    }
    // The rows the slot list has (it makes delegates only for those in view).
    int SlotRows() const
    {
        QObject* list = Find(QStringLiteral("ipcSlotList"));
        QObject* view = list ? list->property("view").value<QObject*>() : nullptr;
        return view ? view->property("count").toInt() : -1;
    }
    // The text of a row of the slot list.
    QString RowText(int row) const
    {
        QQuickItem* item = In(Find(QStringLiteral("ipcSlotRow%1").arg(row)), QStringLiteral("ipcSlotRowText"));
        return item ? item->property("text").toString() : QStringLiteral("<no row>");
    }
    // Whether a tab of the grid dialog's tab bar reads the text.
    bool GridShowsTab(QString const& title) const
    {
        return ShowsText(QStringLiteral("ipcAssignmentGrid"), title);
    }

    std::unique_ptr<cControllerPeerProcess> mPeer;
    std::unique_ptr<cRecordingNetObject> mTargets;
    UWORD mWatchedTarget = 0;
};

TEST_F(E2EControllers, SlotsAreAssignedByGridOrAddressFollowTheUnitsConnectionAndAreUnassigned)
{
    // An RP6 whose firmware is older than the unit's, so that the unit updates it first.
    mPeer = std::make_unique<cControllerPeerProcess>(
        QStringList{"--unit-type", "3", "--version", "V0.01", "--updated-version", "V1.07", "--name", "Lobby Wall",
                    "--switches", "23", "--leds", "23", "--screens", "8", "--continuous", "12"});
    ASSERT_TRUE(mPeer->WaitReady()) << "the controller peer did not start";

    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX64Button")));
    ASSERT_TRUE(Click("tabConfigure"));
    ASSERT_TRUE(Click("configureTabControllers"));
    ASSERT_TRUE(WaitShown("ipControllersPage"));
    cIPCStatusHub* hub = SM().ipcHub();
    ASSERT_NE(hub, nullptr);

    // The "Unit" tab: the unit's own controls, the largest model without a front panel, and
    // no inhibit switch here even offline.
    EXPECT_TRUE(Shown("ipcUnitList"));
    EXPECT_TRUE(Shown("ipcUnitRow1"));
    EXPECT_FALSE(Shown("ipcUnitRow2"));
    EXPECT_TRUE(ShowsText("ipcSelectionPanel", "Current selection: Unit GPIO"));
    EXPECT_FALSE(Shown("ipcConnectionsInhibited"));
    Screenshot(QStringLiteral("controllers_unit_tab"));

    ASSERT_TRUE(Click("ipcTabRP6"));
    ASSERT_TRUE(WaitShown("ipcSlotList"));
    ASSERT_TRUE(WaitFor([&] { return SlotRows() == 16; }, UI_WAIT_MS));
    EXPECT_EQ(RowText(0), QStringLiteral(" 1: Not assigned"));
    EXPECT_TRUE(ShowsText("ipcSelectionPanel", "Current selection: RP6 Slot 1"));
    ASSERT_TRUE(WaitShown("ipcConnectionsInhibited"));
    // The offline unit starts with its connections inhibited; the box follows the unit.
    ASSERT_TRUE(WaitFor([&] { return Item("ipcConnectionsInhibited")->property("checked").toBool(); }, 20000));
    EXPECT_TRUE(UnitInhibited());

    ASSERT_TRUE(Click("ipcSlotRow2"));
    EXPECT_TRUE(ShowsText("ipcSelectionPanel", "Current selection: RP6 Slot 3"));
    EXPECT_EQ(hub->ipcSelectedIndex(), 2);
    ASSERT_TRUE(Click("ipcSlotRow0"));
    EXPECT_EQ(hub->ipcSelectedIndex(), 0);
    EXPECT_EQ(hub->ipcSelectedType(), int(cIPCStatusHub::RP_6));
    WatchTargets(cIPCStatusHub::RP_6, 0);

    // 70 controllers found: two tabs of 64 and 6 in 8 columns, and nothing assigned yet.
    Announce(cIPCStatusHub::RP_6, 70);
    ASSERT_TRUE(Click("ipcAssignmentButton"));
    ASSERT_TRUE(WaitShown("ipcAssignmentGrid"));
    EXPECT_TRUE(ShowsText("ipcAssignmentGrid", "Select Device to Assign"));
    EXPECT_TRUE(ShowsText("ipcAssignmentGrid", "Unassigned"));
    EXPECT_TRUE(GridShowsTab(QStringLiteral("1")));
    EXPECT_TRUE(GridShowsTab(QStringLiteral("2")));
    EXPECT_EQ(GridCells(0), 64);
    EXPECT_EQ(GridCells(1), 6);
    EXPECT_EQ(GridColumns(0), 8);
    EXPECT_EQ(GridColumns(1), 8);
    EXPECT_TRUE(ShowsText("ipcAssignmentGrid", "Wall 00"));
    EXPECT_TRUE(ShowsText("ipcAssignmentGrid", "Connect by IP Address"));
    Screenshot(QStringLiteral("controllers_assignment_grid"));

    // Only a dotted address can be connected to.
    for (char const* typed : {"127.0.0.300", "127.0.0", "lobby wall"}) {
        ASSERT_TRUE(Type("ipcAddressField", QString::fromLatin1(typed)));
        EXPECT_FALSE(Item("ipcConnectButton")->isEnabled()) << typed;
    }
    ASSERT_TRUE(Type("ipcAddressField", QString::fromLatin1(PEER)));
    ASSERT_TRUE(Item("ipcConnectButton")->isEnabled());

    // Every text the slot's row shows from now on.
    QStringList rowTexts;
    cIPCStatusManager* slot = hub->StatusManager(cIPCStatusHub::RP_6, 0);
    ASSERT_NE(slot, nullptr);
    auto const record = [&] {
        QString const text = RowText(0);
        if (rowTexts.isEmpty() || rowTexts.last() != text)
            rowTexts << text;
    };
    QObject::connect(slot, &cIPCStatusManager::unitStateChanged, Window(), record);
    QObject::connect(slot, &cIPCStatusManager::unitNameChanged, Window(), record);

    ASSERT_TRUE(Click("ipcConnectButton"));
    EXPECT_TRUE(WaitGone("ipcAssignmentGrid", UI_WAIT_MS));
    ASSERT_TRUE(WaitFor([&] { return UnitTarget(cIPCStatusHub::RP_6, 0) == PEER; }, 20000));
    EXPECT_EQ(Text("ipcAssignmentButton"), QString::fromLatin1(PEER));
    ASSERT_TRUE(WaitShown("ipcDeviceStatus"));
    EXPECT_EQ(Text("ipcDeviceStatus"), QStringLiteral("Not Connected"));
    EXPECT_EQ(RowText(0), QStringLiteral(" 1: 127.0.0.2 (Not Connected)"));
    // Inhibited, the unit does not try; released, it connects, updates and links.
    EXPECT_FALSE(Shown("ipcChangeNameButton"));
    ASSERT_TRUE(Click("ipcConnectionsInhibited"));
    ASSERT_TRUE(WaitFor([&] { return !UnitInhibited(); }, 20000));
    ASSERT_TRUE(WaitFor([&] { return Text("ipcDeviceStatus") == "Connected"; }, 90000))
        << rowTexts.join('\n').toStdString() << '\n' << mPeer->Lines().join('\n').toStdString();
    EXPECT_TRUE(mPeer->HasLineMatching("^FIRMWARE DONE 1$"));
    for (char const* state : {"Connecting", "Updating", "Not Connected", "Connected"})
        EXPECT_TRUE(rowTexts.contains(QStringLiteral(" 1: 127.0.0.2 (%1)").arg(state)))
            << state << '\n' << rowTexts.join('\n').toStdString();
    EXPECT_LT(rowTexts.indexOf(" 1: 127.0.0.2 (Updating)"), rowTexts.lastIndexOf(" 1: 127.0.0.2 (Connected)"));
    EXPECT_TRUE(WaitShown("ipcChangeNameButton"));
    EXPECT_TRUE(Shown("ipcConfigureNetworkButton"));
    EXPECT_FALSE(Shown("ipcDeviceError"));

    // The controller's own name, changed from the page, reaches the controller.
    cIPCUnitManager* mirror = hub->selectedUnitManager();
    ASSERT_NE(mirror, nullptr);
    ASSERT_TRUE(WaitFor([&] { return mirror->assignedUnitName() == "Lobby Wall"; }, 20000));
    ASSERT_TRUE(Click("ipcChangeNameButton"));
    ASSERT_TRUE(WaitShown("ipcNameDialog"));
    EXPECT_EQ(Text("ipcNameInput"), QStringLiteral("Lobby Wall"));
    QQuickItem* renameOk = In(Find("ipcNameDialog"), QStringLiteral("okButton"));
    ASSERT_NE(renameOk, nullptr);
    EXPECT_FALSE(renameOk->isEnabled());
    ASSERT_TRUE(Type("ipcNameInput", QStringLiteral("Lobby East")));
    ASSERT_TRUE(renameOk->isEnabled());
    ASSERT_TRUE(ClickItem(renameOk));
    EXPECT_TRUE(WaitGone("ipcNameDialog", UI_WAIT_MS));
    EXPECT_TRUE(WaitFor([&] { return mPeer->HasLineMatching("^RENAMED Lobby East$"); }, 30000))
        << mPeer->Lines().join('\n').toStdString();

    // A key of the drawn controller opens its editor and is marked; a rotary opens the
    // continuous-control editor instead.
    ASSERT_TRUE(Click("ipcSwitch_2_0"));
    ASSERT_TRUE(WaitShown("ipcSwitchFunction"));
    EXPECT_TRUE(Shown("ipcSwitchSettings"));
    EXPECT_TRUE(Item("ipcSwitch_2_0")->property("selected").toBool());
    EXPECT_FALSE(Shown("ipcContinuousSettings"));
    Screenshot(QStringLiteral("controllers_connected"));
    ASSERT_TRUE(Click("ipcContinuous_4_1"));
    ASSERT_TRUE(WaitShown("ipcContinuousSettings"));
    EXPECT_FALSE(Item("ipcSwitch_2_0")->property("selected").toBool());
    EXPECT_TRUE(Item("ipcContinuous_4_1")->property("selected").toBool());
    EXPECT_FALSE(Shown("ipcSwitchFunction"));
    Screenshot(QStringLiteral("controllers_rotary_editor"));

    // The grid's "Unassigned" empties the slot on the unit with a target of one NUL.
    ASSERT_TRUE(Click("ipcAssignmentButton"));
    ASSERT_TRUE(WaitShown("ipcAssignmentGrid"));
    QQuickItem* unassign = In(Grid(), QStringLiteral("topLevelButton"));
    ASSERT_NE(unassign, nullptr);
    ASSERT_TRUE(ClickItem(unassign));
    EXPECT_TRUE(WaitGone("ipcAssignmentGrid", UI_WAIT_MS));
    ASSERT_TRUE(WaitFor([&] { return UnitTarget(cIPCStatusHub::RP_6, 0).isEmpty(); }, 20000));
    ASSERT_TRUE(WaitFor([&] { return !TargetsSent().isEmpty() && TargetsSent().last() == QByteArray(1, '\0'); }, 20000));
    EXPECT_EQ(TargetsSent().first(), QByteArray("127.0.0.2", 10));
    EXPECT_TRUE(WaitFor([&] { return RowText(0) == " 1: Not assigned"; }, 20000)) << RowText(0).toStdString();
    EXPECT_EQ(Text("ipcAssignmentButton"), QStringLiteral("Not assigned"));
    EXPECT_FALSE(Shown("ipcDeviceStatus"));

    // Each kind keeps the slot last chosen on it; tabs clicked in quick succession apply only
    // the last one; the "Unit" tab hides the inhibit switch again.
    ASSERT_TRUE(Click("ipcTabRP8"));
    ASSERT_TRUE(WaitFor([&] { return hub->ipcSelectedType() == cIPCStatusHub::RP_8 && SlotRows() == 16; }, UI_WAIT_MS));
    ASSERT_TRUE(Click("ipcSlotRow3"));
    EXPECT_TRUE(ShowsText("ipcSelectionPanel", "Current selection: RP8 Slot 4"));
    QSignalSpy typeChanges(hub, &cIPCStatusHub::ipcSelectedTypeChanged);
    ASSERT_TRUE(Click("ipcTabRP6"));
    ASSERT_TRUE(Click("ipcTabRP1"));
    ASSERT_TRUE(WaitFor([&] { return hub->ipcSelectedType() == cIPCStatusHub::RP_1 && SlotRows() == 64; }, UI_WAIT_MS));
    EXPECT_EQ(typeChanges.count(), 1);
    EXPECT_TRUE(ShowsText("ipcSelectionPanel", "Current selection: RP1 Slot 1"));
    EXPECT_TRUE(Shown("ipcConnectionsInhibited"));
    ASSERT_TRUE(Click("ipcTabRP8"));
    ASSERT_TRUE(WaitFor([&] { return hub->ipcSelectedType() == cIPCStatusHub::RP_8; }, UI_WAIT_MS));
    EXPECT_EQ(hub->ipcSelectedIndex(), 3);
    EXPECT_TRUE(ShowsText("ipcSelectionPanel", "Current selection: RP8 Slot 4"));
    Screenshot(QStringLiteral("controllers_rp8"));
    ASSERT_TRUE(Click("ipcTabUnit"));
    ASSERT_TRUE(WaitShown("ipcUnitList"));
    EXPECT_FALSE(Shown("ipcConnectionsInhibited"));

    // The unit's level-sensing switches: ten numbered boxes and no simulator.
    ASSERT_TRUE(Click("ipcUnitRow1"));
    cIPCUnitManager* unitControls = SM().internalGPIOManager();
    ASSERT_NE(unitControls, nullptr);
    ASSERT_TRUE(WaitFor([&] { return unitControls->Kind() == nSystemManagerControllers::LEVEL_SENSING_TYPE; }, UI_WAIT_MS));
    EXPECT_TRUE(ShowsText("ipcSelectionPanel", "Current selection: Unit Level Sensing"));
    EXPECT_FALSE(Shown("ipcOpenSimulationButton"));
    EXPECT_TRUE(Shown("ipcSwitch_9_0"));
    EXPECT_FALSE(Shown("ipcCopyToButton"));
    ASSERT_TRUE(Click("ipcUnitRow0"));
    ASSERT_TRUE(WaitFor([&] { return unitControls->Kind() == nSystemManagerControllers::INTERNAL_GPIO_TYPE; }, UI_WAIT_MS));
    EXPECT_TRUE(Shown("ipcOpenSimulationButton"));
}

} // namespace
} // namespace test_e2e_controllers
