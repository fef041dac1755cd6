// The controller status hub against an offline unit's "IP Controller Holder" in this process:
// the slots of each model, the inhibit switch both ways, a target sent to the holder's slot
// manager and an unassignment as a lone NUL, typed targets that are not dotted addresses
// refused, the state texts, malformed records from the unit dropped with a log entry, and the
// assignment grid of 70 found controllers. The holder stays inhibited throughout: no
// connection to a controller is ever tried.
#include "ConnectedUnitFixture.h"
#include "LogCapture.h"
#include "RecordingNetObject.h"

#include "NamesAndMessages/Unit/IPControllerMessages.h"
#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/IPController/IPCStatusHub.h"
#include "TWNet/QT/UnitFinder.h"
#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManagerBase.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManagerHolderBase.h"
#include "SystemManager/ParamHub.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanelBrightness.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/VBBoxTovemark.h"
#include "UnitFirmware/Core/VBBox.h"

#include <QSignalSpy>
#include <memory>

#include <gtest/gtest.h>

namespace test_ipc_status_hub {

namespace {

constexpr char const* OBSERVER = "Hub Target Observer";
constexpr char const* FEEDER = "Hub Record Feeder";

class IPCStatusHubTest : public cConnectedUnitFixture<>
{
protected:
    void ReleaseTestObjects() override
    {
        mObserver.reset();
        mFeeder.reset();
    }
    void TearDown() override
    {
        if (mHub)
            mHub->UnregisterAndDeleteLater();
        mHub = nullptr;
        cConnectedUnitFixture<>::TearDown();
        delete gMultiUnitFinder;
        gMultiUnitFinder = nullptr;
    }

    // The unit, the hub linked to its holder, and an observer of everything the hub sends on
    // the targets of RP1 slot 3.
    bool Open(nZRXUnitType::eZRXUnitType type)
    {
        int const channels = type == nZRXUnitType::ZRX_64_BRINDLET ? 64 : type == nZRXUnitType::ZRX_32_TOVEMARK ? 32 : 16;
        if (!BuildUnit(type))
            return false;
        TSM().PretendConnecting(mUnit, type, channels, channels, 0, 0);
        mHub = new cIPCStatusHub(SM());
        {
            cSyscallMessagesPollLocker lock;
            mObserver = std::make_unique<cRecordingNetObject>(OBSERVER, cIPCStatusHub::NUMBER_OF_PARAMETERS);
            mFeeder = std::make_unique<cRecordingNetObject>(FEEDER, 1);
            UWORD const target = cIPCStatusHub::TargetParameter(cIPCStatusHub::RP_1, 3);
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand(cIPCStatusHub::NAME, target, OBSERVER, target, false), false);
        }
        return WaitForBuilder();
    }
    cIPCtlrManagerHolderBase* Holder() const { return mUnit->GetAudioCore()->GetIPCtlrManagerHolder(); }
    QString UnitTarget(int type, int slot) const
    {
        cSyscallMessagesPollLocker lock;
        cIPCtlrManagerBase* manager = Holder()->GetManager(ULONG(type), slot);
        return manager ? QString::fromLatin1(manager->GetTargetHostName()) : QStringLiteral("<no manager>");
    }
    bool UnitInhibited() const
    {
        cSyscallMessagesPollLocker lock;
        return Holder()->IsInhibited();
    }
    // A record sent to the hub as the holder would send it.
    void Feed(UWORD method, QByteArray const& data)
    {
        cSyscallMessagesPollLocker lock;
        mFeeder->Send(LOCAL_CONNECTION_ID, mHub->GetHandle(), method, data);
    }
    QList<QByteArray> TargetsSent() const
    {
        QList<QByteArray> out;
        for (auto const& r : mObserver->ReceivedWithMethod(cIPCStatusHub::TargetParameter(cIPCStatusHub::RP_1, 3)))
            out << r.data;
        return out;
    }
    cIPCStatusManager* Slot(int type, int index) const { return mHub->StatusManager(type, index); }

    cIPCStatusHub* mHub = nullptr;
    std::unique_ptr<cRecordingNetObject> mObserver;
    std::unique_ptr<cRecordingNetObject> mFeeder;
};

// The whole flow on the largest model: 104 slots, inhibit followed both ways, an address
// typed by the user reaches the slot manager on the unit, a malformed one does not, and an
// unassignment sends one NUL byte.
TEST_F(IPCStatusHubTest, AssignsAndUnassignsOnTheUnitsSlotManager)
{
    ASSERT_TRUE(Open(nZRXUnitType::ZRX_64_BRINDLET));
    int const counts[] = {16, 16, 64, 8};
    for (int type = 0; type < 4; ++type)
        EXPECT_EQ(mHub->ipcStatusManagerLists()->at(type)->managers()->count(), counts[type]) << type;

    // The offline unit starts inhibited; the hub learns it from the holder.
    ASSERT_TRUE(WaitFor([this] { return mHub->connectionsInhibited(); }, 20000));
    mHub->setConnectionsInhibited(false);
    ASSERT_TRUE(WaitFor([this] { return !UnitInhibited(); }, 20000));
    mHub->setConnectionsInhibited(true);
    ASSERT_TRUE(WaitFor([this] { return UnitInhibited(); }, 20000));

    mHub->ipcManagerSelectionChanged(cIPCStatusHub::RP_1, 3);
    cLogCapture log;
    for (QString typed : {"127.0.0.300", "127.0.0", "lobby wall; rm", "127.0.0.12.5"}) {
        mHub->setDevice(typed);
        EXPECT_TRUE(log.HasError(typed.left(12))) << typed.toStdString();
    }
    EXPECT_TRUE(TargetsSent().isEmpty());
    EXPECT_FALSE(Slot(cIPCStatusHub::RP_1, 3)->unitAssigned());

    mHub->setDevice(QStringLiteral("127.0.0.12"));
    EXPECT_TRUE(Slot(cIPCStatusHub::RP_1, 3)->unitAssigned());
    EXPECT_EQ(Slot(cIPCStatusHub::RP_1, 3)->unitName(), QStringLiteral("127.0.0.12"));
    ASSERT_TRUE(WaitFor([this] { return UnitTarget(cIPCStatusHub::RP_1, 3) == "127.0.0.12"; }, 20000));
    EXPECT_EQ(UnitTarget(cIPCStatusHub::RP_1, 4), QString());

    mHub->setDevice(QString::fromLatin1(cIPCStatusHub::UNASSIGNED));
    ASSERT_TRUE(WaitFor([this] { return UnitTarget(cIPCStatusHub::RP_1, 3).isEmpty(); }, 20000));
    EXPECT_FALSE(Slot(cIPCStatusHub::RP_1, 3)->unitAssigned());
    ASSERT_TRUE(WaitFor([this] { return TargetsSent().size() >= 2; }, 20000));
    EXPECT_EQ(TargetsSent().last(), QByteArray(1, '\0'));
    EXPECT_EQ(TargetsSent().first(), QByteArray("127.0.0.12", 11));
    EXPECT_TRUE(UnitInhibited());
}

// Records as the holder sends them, well-formed and not: the state texts, the error flag,
// targets, and what is dropped (with a log entry) or ignored (a slot the model lacks).
TEST_F(IPCStatusHubTest, ReadsTheHoldersRecordsWithChecks)
{
    ASSERT_TRUE(Open(nZRXUnitType::ZRX_16_DUNMOLE));
    EXPECT_EQ(mHub->ipcStatusManagerLists()->at(0)->managers()->count(), 2);
    EXPECT_EQ(mHub->ipcStatusManagerLists()->at(2)->managers()->count(), 8);
    EXPECT_EQ(mHub->ipcStatusManagerLists()->at(3)->managers()->count(), 8);
    cIPCStatusManager* rp8 = Slot(cIPCStatusHub::RP_8, 1);
    QSignalSpy stateChanges(rp8, &cIPCStatusManager::unitStateChanged);
    UWORD const status = cIPCStatusHub::StatusParameter(cIPCStatusHub::RP_8, 1);
    struct sState {
        int state;
        char const* text;
    };
    for (sState s : {sState{1, "Connecting"}, sState{2, "Updating"}, sState{3, "Connected"}, sState{0, "Not Connected"}}) {
        Feed(status, QByteArray(1, char(s.state)).append('\0'));
        ASSERT_TRUE(WaitFor([&] { return rp8->unitState() == s.state; }, 10000)) << s.text;
        EXPECT_EQ(rp8->unitStateText(), QString(s.text));
        EXPECT_EQ(rp8->unitConnected(), s.state == 3);
    }
    EXPECT_EQ(stateChanges.count(), 4);
    Feed(status, QByteArray::fromHex("0301"));
    ASSERT_TRUE(WaitFor([&] { return rp8->unitError(); }, 10000));

    cLogCapture log;
    UWORD const target = cIPCStatusHub::TargetParameter(cIPCStatusHub::RP_8, 1);
    struct sBad {
        UWORD method;
        QByteArray data;
        char const* logged;
    };
    for (sBad const& bad : {sBad{status, QByteArray(1, '\0'), "status record of 1 bytes"},
                            sBad{target, QByteArray("Lobby Wall"), "target record of 10 bytes"},
                            sBad{target, QByteArray(17, 'N').append('\0'), "target record of 18 bytes"},
                            sBad{cIPCStatusHub::INHIBIT, QByteArray(), "connections-inhibited record of 0 bytes"}}) {
        Feed(bad.method, bad.data);
        EXPECT_TRUE(WaitFor([&] { return log.HasError(bad.logged); }, 10000)) << bad.logged;
    }
    // RP6 slot 3 does not exist on this model.
    Feed(cIPCStatusHub::StatusParameter(cIPCStatusHub::RP_6, 3), QByteArray::fromHex("0300"));
    Feed(target, QByteArray("Lobby Wall", 11));
    ASSERT_TRUE(WaitFor([&] { return rp8->unitName() == "Lobby Wall"; }, 10000));
    EXPECT_EQ(rp8->unitState(), 3);
    EXPECT_TRUE(rp8->unitError());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Slot(cIPCStatusHub::RP_6, i)->unitState(), 0);
    EXPECT_EQ(Slot(cIPCStatusHub::RP_6, 3), nullptr);
}

// 70 controllers found: two tabs of 64 and 6 in 8 columns, sorted, the assigned one
// highlighted on its tab, which opens first; choosing one held by another slot asks first,
// and accepting moves it.
TEST_F(IPCStatusHubTest, GridOfSeventyFoundControllers)
{
    ASSERT_TRUE(Open(nZRXUnitType::ZRX_16_DUNMOLE));
    gMultiUnitFinder = new cMultiUnitFinder(nullptr, 600000);
    for (int i = 0; i < 70; ++i) {
        sUnit unit;
        unit.Address = QHostAddress(QStringLiteral("127.0.1.%1").arg(i + 1));
        unit.Name = QStringLiteral("Wall %1").arg(i, 2, 10, QChar('0'));
        unit.FindString = cIPCStatusHub::FindString(cIPCStatusHub::RP_1);
        gMultiUnitFinder->UnitSeen(unit);
    }
    mHub->ipcManagerSelectionChanged(cIPCStatusHub::RP_1, 3);
    EXPECT_EQ(mHub->ipcAvailableDevices().size(), 71);
    EXPECT_EQ(mHub->ipcAvailableDevices().first(), QStringLiteral("<unassigned>"));

    mHub->setDevice(QStringLiteral("Wall 66"));
    std::unique_ptr<cGridSelectionTabsBackend> grid(mHub->createIpcAvailableDevicesGrid());
    EXPECT_EQ(grid->title(), QStringLiteral("Select Device to Assign"));
    EXPECT_EQ(grid->topLevelChoice(), QStringLiteral("Unassigned"));
    EXPECT_FALSE(grid->topLevelChoiceActive());
    ASSERT_EQ(grid->grids()->count(), 2);
    EXPECT_EQ(grid->initialTab(), 1);
    struct sTab {
        char const* title;
        int items;
    };
    int t = 0;
    for (sTab tab : {sTab{"1", 64}, sTab{"2", 6}}) {
        cGridSelectionBackend* g = grid->grids()->at(t++);
        EXPECT_EQ(g->title(), QString(tab.title));
        EXPECT_EQ(g->columns(), 8);
        EXPECT_EQ(g->items()->count(), tab.items);
    }
    cGridSelectionBackendItem* assigned = grid->grids()->at(1)->items()->at(2);
    EXPECT_EQ(assigned->text(), QStringLiteral("Wall 66"));
    EXPECT_TRUE(assigned->highlighted());
    EXPECT_EQ(assigned->param1(), 66);

    // Wall 66 is held by slot 3; choose it for slot 5.
    mHub->ipcManagerSelectionChanged(cIPCStatusHub::RP_1, 5);
    grid.reset(mHub->createIpcAvailableDevicesGrid());
    EXPECT_TRUE(grid->topLevelChoiceActive());
    QSignalSpy asked(mHub, &cIPCStatusHub::ipcAlreadyConnected);
    mHub->gridItemChosen(0, 66, 0);
    EXPECT_EQ(asked.count(), 1);
    mHub->reassignIPControllerAccepted(true);
    EXPECT_EQ(Slot(cIPCStatusHub::RP_1, 3)->unitName(), QString());
    EXPECT_EQ(Slot(cIPCStatusHub::RP_1, 5)->unitName(), QStringLiteral("Wall 66"));
    ASSERT_TRUE(WaitFor([this] { return UnitTarget(cIPCStatusHub::RP_1, 5) == "Wall 66"; }, 20000));
    EXPECT_EQ(UnitTarget(cIPCStatusHub::RP_1, 3), QString());
    EXPECT_EQ(TargetsSent().last(), QByteArray(1, '\0'));
}

// A target a slot cannot take is refused with the reason in the main dialog: a found
// controller whose name is too long for the holder, and a controller held by another slot
// that drops from discovery before the user accepts the move. The refused move leaves the
// controller on its old slot, on the unit too.
TEST_F(IPCStatusHubTest, ARefusedTargetIsToldAndAReassignmentKeepsTheOldSlot)
{
    ASSERT_TRUE(Open(nZRXUnitType::ZRX_16_DUNMOLE));
    gMultiUnitFinder = new cMultiUnitFinder(nullptr, 600000);
    int host = 1;
    for (char const* name : {"Wall 01", "Reception Desk 01"}) {
        sUnit unit;
        unit.Address = QHostAddress(QStringLiteral("127.0.1.%1").arg(host++));
        unit.Name = QString::fromLatin1(name);
        unit.FindString = cIPCStatusHub::FindString(cIPCStatusHub::RP_1);
        gMultiUnitFinder->UnitSeen(unit);
    }
    mHub->ipcManagerSelectionChanged(cIPCStatusHub::RP_1, 3);
    mHub->setDevice(QStringLiteral("Wall 01"));
    ASSERT_TRUE(WaitFor([this] { return UnitTarget(cIPCStatusHub::RP_1, 3) == "Wall 01"; }, 20000));

    QSignalSpy dialog(&SM(), &cSystemManager::showMainDialogSignal);
    QSignalSpy refused(mHub, &cIPCStatusHub::deviceRefused);
    mHub->ipcManagerSelectionChanged(cIPCStatusHub::RP_1, 5);
    std::unique_ptr<cGridSelectionTabsBackend> grid(mHub->createIpcAvailableDevicesGrid());
    ASSERT_EQ(grid->grids()->at(0)->items()->count(), 2);
    ASSERT_EQ(grid->grids()->at(0)->items()->at(0)->text(), QStringLiteral("Reception Desk 01"));
    mHub->gridItemChosen(0, 0, 0);
    ASSERT_EQ(dialog.count(), 1);
    EXPECT_EQ(dialog.takeFirst().first().toString(),
              QStringLiteral("\"Reception Desk 01\" was not assigned: a controller's name or address has at most 16 "
                             "characters"));

    QSignalSpy asked(mHub, &cIPCStatusHub::ipcAlreadyConnected);
    mHub->gridItemChosen(0, 1, 0);
    ASSERT_EQ(asked.count(), 1);
    gMultiUnitFinder->StopFindingUnits(cIPCStatusHub::FindString(cIPCStatusHub::RP_1));
    mHub->reassignIPControllerAccepted(true);
    ASSERT_EQ(dialog.count(), 1);
    EXPECT_EQ(dialog.takeFirst().first().toString(),
              QStringLiteral("\"Wall 01\" was not assigned: it is neither a controller found on the network nor an IP "
                             "address"));
    EXPECT_EQ(refused.count(), 2);
    EXPECT_EQ(Slot(cIPCStatusHub::RP_1, 3)->unitName(), QStringLiteral("Wall 01"));
    EXPECT_FALSE(Slot(cIPCStatusHub::RP_1, 5)->unitAssigned());
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(UnitTarget(cIPCStatusHub::RP_1, 3), QStringLiteral("Wall 01"));
    EXPECT_EQ(UnitTarget(cIPCStatusHub::RP_1, 5), QString());
    EXPECT_EQ(TargetsSent(), QList<QByteArray>{QByteArray("Wall 01", 8)}) << "slot 3 never let go";
}

// The front panel's three levels follow the unit's brightness object both ways (the smaller
// units have the panel).
TEST_F(IPCStatusHubTest, FrontPanelBrightnessFollowsTheUnitsPanel)
{
    ASSERT_TRUE(Open(nZRXUnitType::ZRX_32_TOVEMARK));
    auto* box = dynamic_cast<cVBBoxTovemark*>(mUnit);
    ASSERT_NE(box, nullptr);
    cFrontPanelBrightness* unit = box->GetFrontPanelBrightness();
    ASSERT_NE(unit, nullptr);
    cParamHubCCDriver* const fields[3] = {mHub->frontPanelScreenBrightness(), mHub->frontPanelLEDBrightness(),
                                          mHub->frontPanelKeyBrightness()};
    UBYTE const defaults[3] = {cFrontPanelBrightness::DEFAULT_SCREEN, cFrontPanelBrightness::DEFAULT_LEDS,
                               cFrontPanelBrightness::DEFAULT_BACKLIGHT};
    auto unitLevel = [&](int i) {
        cSyscallMessagesPollLocker lock;
        return i == 0 ? unit->GetScreenBrightness() : i == 1 ? unit->GetLEDBrightness() : unit->GetBacklight();
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(fields[i], nullptr);
        EXPECT_TRUE(WaitFor([&] { return fields[i]->networkValue() == UWORD(defaults[i] << 8); }));
        fields[i]->setValueUWORD(UWORD((40 + i) << 8));
        EXPECT_TRUE(WaitFor([&] { return unitLevel(i) == 40 + i; })) << int(unitLevel(i));
    }
}

} // namespace

} // namespace test_ipc_status_hub
