// The controller slot mirror against offline units in this process: the boxes' texts of every
// function, a key set through the mirror reaching the unit's slot manager and coming back from
// the unit's store after a restart, re-pointing at another slot and kind, copying between
// slots, the unit's own controls mirrored by the system manager, and malformed records from a
// peer dropped with a log entry. The controller holder stays inhibited: no controller is tried.
#include "ConnectedUnitFixture.h"
#include "LogCapture.h"
#include "RecordingNetObject.h"

#include "SystemManager/IPController/IPCContinuousControlSettingBackend.h"
#include "SystemManager/IPController/IPCItemDisplay.h"
#include "SystemManager/IPController/IPCSoftControlSettingBackend.h"
#include "SystemManager/IPController/IPCStatusHub.h"
#include "SystemManager/IPController/IPCUnitManager.h"
#include "SystemManager/ScenePages/CopyPasteSeekObject.h"
#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManager.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManagerHolderBase.h"
#include "UnitFirmware/Core/VBBox.h"

#include <QSignalSpy>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace test_ipc_unit_manager {

namespace {

using nSystemManagerControllers::eControllerType;
using cSCS = cSoftControlSetting;
using cCC = cIPCtlrContinuousControllerSetting;

constexpr char const* MIRROR = "Test IPC Unit Manager";
constexpr char const* FEEDER = "Mirror Record Feeder";
constexpr char const* OBSERVER = "Mirror Network Observer";

cSCS Mute(cSCS::eSoftControlFunction function, int first, int second, cSCS::eMuteType type)
{
    cSCS r;
    r.SetMute(function, {UBYTE(first), UBYTE(second), type, false});
    return r;
}

cSCS Level(cSCS::eSoftControlFunction function, int first, int second)
{
    cSCS r;
    r.SetLevel(function, {UBYTE(first), UBYTE(second), 35328, 17408, false});
    return r;
}

cSCS Paging(int input, std::initializer_list<int> zones)
{
    cSCS::sPagingData data{};
    data.mInputChannel = UBYTE(input);
    for (int zone : zones)
        data.mZones[zone] = true;
    cSCS r;
    r.SetPaging(data);
    return r;
}

cSCS SceneRecall(int scene)
{
    cSCS r;
    r.SetSceneRecall(UWORD(scene));
    return r;
}

class IPCUnitManagerTest : public cConnectedUnitFixture<>
{
protected:
    void ReleaseTestObjects() override
    {
        mFeeder.reset();
        mObserver.reset();
    }
    void TearDown() override
    {
        Retire();
        cConnectedUnitFixture<>::TearDown();
    }
    void Retire()
    {
        if (mMirror)
            mMirror->UnregisterAndDeleteLater();
        mMirror = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The unit, connected to as far as the controller pages need, and a mirror of RP6 slot 0.
    bool Open(nZRXUnitType::eZRXUnitType type)
    {
        int const channels = type == nZRXUnitType::ZRX_64_BRINDLET ? 64 : type == nZRXUnitType::ZRX_32_TOVEMARK ? 32 : 16;
        if (!BuildUnit(type))
            return false;
        mType = type;
        TSM().PretendConnecting(mUnit, type, channels, channels, 0, 0);
        {
            cSyscallMessagesPollLocker lock;
            mFeeder = std::make_unique<cRecordingNetObject>(FEEDER, 1);
        }
        return MakeMirror();
    }
    bool MakeMirror()
    {
        mMirror = new cIPCUnitManager(SM(), MIRROR, nSystemManagerControllers::RP_6_TYPE);
        return WaitForBuilder() && Settle();
    }
    // Until the unit's answers to the links have reached the mirror's GUI-thread side.
    static bool Settle()
    {
        for (int i = 0; i < 20; ++i) {
            SyscallMessagesPollLock();
            SyscallMessagesPollUnLock();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }
    cIPCtlrManager* UnitManager(int type, int slot) const
    {
        cIPCtlrManagerHolderBase* holder = mUnit->GetAudioCore()->GetIPCtlrManagerHolder();
        return dynamic_cast<cIPCtlrManager*>(holder->GetManager(ULONG(type), UBYTE(slot)));
    }
    template <class tValue>
    tValue OnUnit(std::function<tValue()> const& read) const
    {
        cSyscallMessagesPollLocker lock;
        return read();
    }
    cSCS UnitPress(int type, int slot, int layer, int item) const
    {
        return OnUnit<cSCS>([&] { return UnitManager(type, slot)->PressSetting(UBYTE(layer), UBYTE(item)); });
    }
    cSCS UnitRelease(int type, int slot, int layer, int item) const
    {
        return OnUnit<cSCS>([&] { return UnitManager(type, slot)->ReleaseSetting(UBYTE(layer), UBYTE(item)); });
    }
    // A record sent to the mirror as its linked unit object would send it.
    void Feed(UWORD method, QByteArray const& data)
    {
        cSyscallMessagesPollLocker lock;
        mFeeder->Send(LOCAL_CONNECTION_ID, mMirror->GetHandle(), method, data);
    }
    static QByteArray Packed(cSCS const& record)
    {
        cTWNetMessage message;
        record.SetLengthAndPackMessage(message);
        return QByteArray(reinterpret_cast<char const*>(message.GetDataBuffer()), message.GetLength());
    }
    QString ItemText(int index, int position) const { return mMirror->getSwitchItemDisplay(index, position)->text(); }

    nZRXUnitType::eZRXUnitType mType = nZRXUnitType::ZRX_16_DUNMOLE;
    cIPCUnitManager* mMirror = nullptr;
    std::unique_ptr<cRecordingNetObject> mFeeder;
    std::unique_ptr<cRecordingNetObject> mObserver;
};

// One row per function code: the short text a control box shows.
TEST_F(IPCUnitManagerTest, TheBoxesShowWhatEachFunctionIsSetTo)
{
    ASSERT_TRUE(Open(nZRXUnitType::ZRX_16_DUNMOLE));
    cSCS midi;
    UBYTE const bytes[] = {0x90, 0x40, 0x7F};
    midi.SetMIDIString(bytes, 3);
    cSCS layer;
    layer.SetLayer(2);
    cSCS track;
    track.SetAudioPlayback(7, 1);
    cSCS sensing;
    sensing.SetLevelSensing({11, 3, 100, -100, 25});
    cSCS staticLED;
    staticLED.SetStaticLED(3);
    sCustomIPMessage ip{};
    std::strcpy(ip.mAddress, "127.0.0.9");
    cSCS ipControl;
    ipControl.SetCustomIPMessage(ip);
    cSCS source;
    source.SetZoneControlSource({7, 0, 35328, 17408, false});
    cSCS select;
    select.SetSceneSelect(2, 10);

    struct sCase {
        cSCS record;
        bool isLED;
        char const* text;
    } const cases[] = {
        {cSCS(), false, "UNUSED"},
        {Mute(cSCS::INPUT_MUTE, 3, 0, cSCS::MUTE_TOGGLE), false, "Ip 4 Mute Tog"},
        {Mute(cSCS::ZONE_MUTE, 0, 0, cSCS::MUTE_SET_ON), false, "Zn 1 Mute On "},
        {Mute(cSCS::CONTROL_GROUP_MUTE, 31, 0, cSCS::MUTE_SET_OFF), false, "Gp 32 Mute Off"},
        {Mute(cSCS::INPUT_XPOINT_MUTE, 2, 5, cSCS::MUTE_TOGGLE), false, "IpXP 3/6 Mute Tog"},
        {Mute(cSCS::ZONE_XPOINT_MUTE, 0, 1, cSCS::MUTE_SET_OFF), false, "ZnXP 1/2 Mute Off"},
        {Mute(cSCS::INPUT_MUTE, 3, 0, cSCS::MUTE_TOGGLE), true, "Ip 4 Mute "},
        {SceneRecall(9), false, "Preset 10"},
        {midi, false, "External Control"},
        {layer, false, "Layer 3"},
        {track, false, "Track 7"},
        {sensing, false, "Lvl Sns"},
        {Level(cSCS::INPUT_LEVEL_UP, 0, 0), false, "Ip 1 Lvl Up"},
        {Level(cSCS::INPUT_LEVEL_DOWN, 1, 0), false, "Ip 2 Lvl Dn"},
        {Level(cSCS::ZONE_LEVEL_UP, 4, 0), false, "Zn 5 Lvl Up"},
        {Level(cSCS::ZONE_LEVEL_DOWN, 4, 0), false, "Zn 5 Lvl Dn"},
        {Level(cSCS::CONTROL_GROUP_LEVEL_UP, 6, 0), false, "Gp 7 Lvl Up"},
        {Level(cSCS::CONTROL_GROUP_LEVEL_DOWN, 6, 0), false, "Gp 7 Lvl Dn"},
        {Level(cSCS::INPUT_XPOINT_UP, 0, 1), false, "IpXP 1/2 Lvl Up"},
        {Level(cSCS::INPUT_XPOINT_DOWN, 0, 1), false, "IpXP 1/2 Lvl Dn"},
        {Level(cSCS::ZONE_XPOINT_UP, 2, 3), false, "ZnXP 3/4 Lvl Up"},
        {Level(cSCS::ZONE_XPOINT_DOWN, 2, 3), false, "ZnXP 3/4 Lvl Dn"},
        {Paging(1, {0}), false, "Paging Ip 2"},
        {staticLED, false, "Static LED"},
        {ipControl, false, "IP Control"},
        {Level(cSCS::INPUT_LEVEL, 2, 0), false, "Ip 3 Lvl"},
        {Level(cSCS::ZONE_LEVEL, 2, 0), false, "Zn 3 Lvl"},
        {Level(cSCS::CONTROL_GROUP_LEVEL, 2, 0), false, "Gp 3 Lvl"},
        {Level(cSCS::INPUT_XPOINT_LEVEL, 0, 1), false, "IpXP 1/2 Lvl"},
        {Level(cSCS::ZONE_XPOINT_LEVEL, 0, 1), false, "ZnXP 1/2 Lvl"},
        {source, false, "Zn 8 Source"},
        {select, false, "Preset 3-11"},
    };
    for (sCase const& c : cases)
        EXPECT_EQ(mMirror->SettingDisplayText(c.record, c.isLED, true).toStdString(), c.text)
            << "function " << c.record.GetFunction();
    EXPECT_EQ(mMirror->SettingDisplayText(cSCS(), false, false), QString());

    struct sCCCase {
        cCC record;
        char const* text;
    } const ccCases[] = {
        {cCC(), ""},
        {cCC(cCC::CC_INPUT_LEVEL, 3), "Ip 4 Level"},
        {cCC(cCC::CC_ZONE_LEVEL, 0), "Zn 1 Level"},
        {cCC(cCC::CC_ZONE_SOURCE_SELECT, 0, 0, 0, 0xFFFF, false, 5), "Zn 6 Sel"},
        {cCC(cCC::CC_PRESET_SELECT, 0, 0, 200, 1000), "Preset Sel"},
        {cCC(cCC::CC_CONTROL_GROUP_LEVEL, 1), "Grp 2 Level"},
        {cCC(cCC::CC_INPUT_XPOINT_LEVEL, 0, 2), "IpXP 1/3"},
        {cCC(cCC::CC_ZONE_XPOINT_LEVEL, 3, 4), "ZnXP 4/5"},
    };
    // The RP6's upper rotary of strip 2 is number 8.
    for (sCCCase const& c : ccCases) {
        mMirror->SetContinuousControllerSetting(0, 8, c.record);
        ASSERT_TRUE(WaitFor([&] { return mMirror->getCCItemDisplay(2, 0)->text() == QLatin1String(c.text); }, 5000))
            << c.text << " shown as " << mMirror->getCCItemDisplay(2, 0)->text().toStdString();
    }

    // A key of the second row (index 2, position 1 is number 8) with an input mute that
    // toggles, a release that sets the mute off and a lamp that follows the press.
    cSCS const press = Mute(cSCS::INPUT_MUTE, 3, 0, cSCS::MUTE_TOGGLE);
    mMirror->SetSoftSwitchSetting(0, 8, true, press);
    mMirror->SetSoftSwitchSetting(0, 8, false, Mute(cSCS::INPUT_MUTE, 3, 0, cSCS::MUTE_SET_OFF));
    mMirror->SetSoftLEDSetting(0, 8, press);
    EXPECT_TRUE(WaitFor([&] { return ItemText(2, 1) == QStringLiteral("Ip 4 Mute Tog\nRls: Ip 4 Mute Off"); }, 5000))
        << ItemText(2, 1).toStdString();
    EXPECT_EQ(mMirror->getSwitchItemDisplay(2, 1)->altText(), ItemText(2, 1));

    // A paging key shows its zones, the first four and a mark for more; its release is cleared
    // and its lamp follows it.
    mMirror->SetSoftSwitchSetting(0, 0, true, Paging(0, {0, 1, 4, 8, 11}));
    EXPECT_TRUE(WaitFor([&] { return ItemText(0, 0) == QStringLiteral("Paging Ip 1\nZn 1,2,5,9..."); }, 5000))
        << ItemText(0, 0).toStdString();
    EXPECT_EQ(mMirror->GetSoftSwitchSetting(0, 0, false).GetFunction(), cSCS::UNUSED);
    EXPECT_EQ(mMirror->GetSoftLEDSetting(0, 0), Paging(0, {0, 1, 4, 8, 11}));
    // A lamp that does not follow its key shows on a line of its own.
    mMirror->SetSoftSwitchSetting(0, 1, true, SceneRecall(4));
    EXPECT_TRUE(WaitFor([&] { return ItemText(1, 0) == QStringLiteral("Preset 5\nLED: UNUSED"); }, 5000))
        << ItemText(1, 0).toStdString();
}

// The whole flow on the largest model: a key set through the mirror reaches "RP6 Manager 01"
// and comes back from the unit's store after a restart; the mirror re-pointed at an RP8 and
// an RP1 slot links to their managers and shows what they hold; settings copied between RP6
// slots land on the other slot managers.
TEST_F(IPCUnitManagerTest, ASettingReachesTheSlotManagerAndSurvivesARestart)
{
    ASSERT_TRUE(Open(nZRXUnitType::ZRX_64_BRINDLET));
    EXPECT_EQ(mMirror->totalLayers(), 6);
    EXPECT_EQ(mMirror->numberOfVisibleStrips(), 6);

    // Layer 1, the layer key of strip 2 (position 2): number 14.
    mMirror->setLayerToConfigure(1);
    cSCS const press = Mute(cSCS::INPUT_MUTE, 3, 0, cSCS::MUTE_TOGGLE);
    cSCS const release = Mute(cSCS::INPUT_MUTE, 3, 0, cSCS::MUTE_SET_OFF);
    mMirror->SetSoftSwitchSetting(1, 14, true, press);
    mMirror->SetSoftSwitchSetting(1, 14, false, release);
    ASSERT_TRUE(WaitFor([&] { return UnitPress(0, 0, 1, 14) == press && UnitRelease(0, 0, 1, 14) == release; }, 20000));
    EXPECT_EQ(UnitPress(0, 0, 0, 14).GetFunction(), cSCS::UNUSED);
    EXPECT_EQ(UnitPress(0, 1, 1, 14).GetFunction(), cSCS::UNUSED);
    EXPECT_TRUE(WaitFor([&] { return ItemText(2, 2).startsWith(QStringLiteral("Ip 4 Mute Tog\nRls: Ip 4 Mute Off")); }, 5000))
        << ItemText(2, 2).toStdString();
    // Another layer's boxes do not show it.
    mMirror->setLayerToConfigure(0);
    EXPECT_EQ(ItemText(2, 2), QString());

    // Copy slot 1's settings onto slots 3 and 6.
    ASSERT_NE(mMirror->CopyPaste(), nullptr);
    mMirror->gridItemsChosen(0, {2, 5});
    EXPECT_TRUE(WaitFor([&] { return UnitPress(0, 2, 1, 14) == press && UnitPress(0, 5, 1, 14) == press; }, 20000));
    EXPECT_EQ(UnitPress(0, 3, 1, 14).GetFunction(), cSCS::UNUSED);

    // Re-pointed at RP8 slot index 3 (the unit's "RP8 Manager 04"), the mirror shows what that
    // manager holds and sends to it.
    cSCS const rp8 = SceneRecall(41);
    OnUnit<bool>([&] {
        UnitManager(1, 3)->NewSoftSwitchPressSetting(2, 5, rp8);
        return true;
    });
    QSignalSpy selected(mMirror, &cIPCUnitManager::SelectedUnitChanged);
    mMirror->selectedSlotChanged(nSystemManagerControllers::RP_8_TYPE, 3);
    EXPECT_EQ(selected.count(), 1);
    // An edit made at once, before the builder has unlinked the previous slot, does not land
    // on that slot's manager (number 1 of layer 0 is parameter 4101 of both kinds).
    mMirror->SetSoftSwitchSetting(0, 1, true, SceneRecall(60));
    ASSERT_TRUE(WaitForBuilder() && Settle());
    EXPECT_EQ(UnitPress(0, 0, 0, 1).GetFunction(), cSCS::UNUSED);
    EXPECT_EQ(mMirror->numberOfVisibleStrips(), 8);
    mMirror->setLayerToConfigure(2);
    ASSERT_TRUE(WaitFor([&] { return ItemText(5, 0) == QStringLiteral("Preset 42\nLED: UNUSED"); }, 20000))
        << ItemText(5, 0).toStdString();
    mMirror->SetSoftSwitchSetting(2, 22, true, SceneRecall(7));
    EXPECT_TRUE(WaitFor([&] { return UnitPress(1, 3, 2, 22) == SceneRecall(7); }, 20000));
    EXPECT_EQ(UnitPress(0, 0, 2, 22).GetFunction(), cSCS::UNUSED);

    cCC const rotary(cCC::CC_ZONE_LEVEL, 5);
    mMirror->selectedSlotChanged(nSystemManagerControllers::RP_1_TYPE, 0);
    EXPECT_EQ(mMirror->totalLayers(), 1);
    ASSERT_TRUE(WaitForBuilder() && Settle());
    mMirror->SetContinuousControllerSetting(0, 1, rotary);
    EXPECT_TRUE(WaitFor([&] {
        return OnUnit<bool>([&] { return UnitManager(2, 0)->CCSetting(0, 1) == rotary; });
    }, 20000));

    // After a restart the slot manager holds the key, and a new mirror shows it.
    Retire();
    ASSERT_TRUE(WaitForBuilder());
    ASSERT_TRUE(RebuildUnit(nZRXUnitType::ZRX_64_BRINDLET));
    TSM().PretendConnecting(mUnit, nZRXUnitType::ZRX_64_BRINDLET, 64, 64, 0, 0);
    EXPECT_EQ(UnitPress(0, 0, 1, 14), press);
    EXPECT_EQ(UnitRelease(0, 0, 1, 14), release);
    ASSERT_TRUE(MakeMirror());
    mMirror->setLayerToConfigure(1);
    EXPECT_TRUE(WaitFor([&] { return mMirror->GetSoftSwitchSetting(1, 14, false) == release; }, 20000));
    EXPECT_TRUE(WaitFor([&] { return ItemText(2, 2).startsWith(QStringLiteral("Ip 4 Mute Tog\nRls: Ip 4 Mute Off")); }, 5000))
        << ItemText(2, 2).toStdString();
}

// Records that do not fit what the mirror's parameters carry are dropped with a log entry and
// leave what it holds as it was; addresses the user types follow the dotted-address rule.
TEST_F(IPCUnitManagerTest, MalformedRecordsFromAPeerAreDroppedWithALogEntry)
{
    ASSERT_TRUE(Open(nZRXUnitType::ZRX_16_DUNMOLE));
    cSCS const kept = SceneRecall(3);
    mMirror->SetSoftSwitchSetting(0, 4, true, kept);
    ASSERT_TRUE(WaitFor([&] { return ItemText(4, 0).startsWith(QStringLiteral("Preset 4")); }, 5000));
    cCC const keptCC(cCC::CC_INPUT_LEVEL, 2);
    mMirror->SetContinuousControllerSetting(0, 0, keptCC);
    mMirror->updateUnitName(QStringLiteral("Lobby"));
    QByteArray const mute = Packed(Mute(cSCS::INPUT_MUTE, 1, 0, cSCS::MUTE_TOGGLE));
    ASSERT_TRUE(Settle());

    UWORD const press4 = UWORD(4100 + 4);
    struct sCase {
        char const* what;
        UWORD method;
        QByteArray data;
        char const* logged;
    } const cases[] = {
        {"a mute record cut short", press4, mute.left(mute.size() - 2), "malformed soft-control record"},
        {"an empty press record", press4, QByteArray(), "malformed soft-control record"},
        {"a mute record with bytes after it", press4, mute + QByteArray(2, '\1'), "malformed soft-control record"},
        {"an unknown function", press4, QByteArray("\x40\x01\x00\x00\x00", 5), "malformed soft-control record"},
        {"another record version", press4, QByteArray("\x01\x02").append(mute.mid(2)), "malformed soft-control record"},
        {"a continuous record of 5 bytes", 4442, QByteArray(5, '\1'), "malformed continuous-control record"},
        {"a continuous record of 13 bytes", 4442, QByteArray(13, '\1'), "malformed continuous-control record"},
        {"a name without its end", 4096, QByteArray("Lobby wall"), "controller name record"},
        {"a name of 17 characters", 4096, QByteArray("ABCDEFGHIJKLMNOPQ", 18), "controller name record"},
        {"a network record of 10 bytes", 4097, QByteArray(10, '\0'), "network record of 10 bytes"},
        {"an empty auto-dim record", 4098, QByteArray(), "empty auto-dim record"},
    };
    cLogCapture log;
    for (sCase const& c : cases) {
        log.Clear();
        Feed(c.method, c.data);
        EXPECT_TRUE(WaitFor([&] { return log.HasError(QLatin1String(c.logged)); }, 5000))
            << c.what << ": " << log.Errors().join("; ").toStdString();
    }
    ASSERT_TRUE(Settle());
    EXPECT_EQ(mMirror->GetSoftSwitchSetting(0, 4, true), kept);
    EXPECT_EQ(mMirror->GetContinuousControllerSetting(0, 0), keptCC);
    EXPECT_TRUE(ItemText(4, 0).startsWith(QStringLiteral("Preset 4")));
    EXPECT_EQ(mMirror->assignedUnitName(), QStringLiteral("Lobby"));
    EXPECT_EQ(UnitPress(0, 0, 0, 4), kept);

    // A well-formed record from the peer is taken.
    Feed(press4, mute);
    EXPECT_TRUE(WaitFor([&] { return ItemText(4, 0).startsWith(QStringLiteral("Ip 2 Mute Tog")); }, 5000));
    Feed(4097, QByteArray("\x01\x7F\x00\x00\x05\xFF\xFF\xFF\x00\x7F\x00\x00\x01\x01", 14));
    EXPECT_TRUE(WaitFor([&] { return mMirror->assignedUnitIPAddress() == QStringLiteral("127.0.0.5"); }, 5000));
    EXPECT_EQ(mMirror->assignedUnitSubnet(), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(mMirror->assignedUnitGateway(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(mMirror->assignedUnitDHCPEnabled());
    EXPECT_TRUE(mMirror->assignedUnitHTTPEnabled());

    // Typed addresses: a text that is not a dotted address is refused and nothing changes.
    for (QString typed : {"127.0.0.300", "127.0.0", "lobby; rm", "127.0.0.12.5"}) {
        log.Clear();
        mMirror->updateUnitConfig(false, typed, QStringLiteral("255.0.0.0"), QStringLiteral("127.0.0.1"), false);
        EXPECT_TRUE(log.HasError(typed.left(12))) << typed.toStdString();
        EXPECT_EQ(mMirror->assignedUnitIPAddress(), QStringLiteral("127.0.0.5"));
    }
    // A good one goes to the slot manager as the 14-byte record (which the manager takes only
    // from a connected controller, and says so).
    {
        cSyscallMessagesPollLocker lock;
        mObserver = std::make_unique<cRecordingNetObject>(OBSERVER, 2);
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(MIRROR, cIPCUnitManager::NETWORK_PARAMETER,
                                                                      OBSERVER, PARAMETER_BASE, false),
                                             false);
    }
    ASSERT_TRUE(WaitForBuilder());
    log.Clear();
    mMirror->updateUnitConfig(false, QStringLiteral("127.0.0.7"), QStringLiteral("255.0.0.0"),
                              QStringLiteral("127.0.0.1"), true);
    EXPECT_EQ(mMirror->assignedUnitIPAddress(), QStringLiteral("127.0.0.7"));
    ASSERT_TRUE(WaitFor([&] { return !mObserver->ReceivedWithMethod(PARAMETER_BASE).isEmpty(); }, 5000));
    EXPECT_EQ(mObserver->ReceivedWithMethod(PARAMETER_BASE).last().data,
              QByteArray("\x00\x7F\x00\x00\x07\xFF\x00\x00\x00\x7F\x00\x00\x01\x01", 14));
    EXPECT_TRUE(WaitFor([&] { return log.HasError(QStringLiteral("SetNetworkSettings when not connected")); }, 5000));
}

// The editors of a key: the user sets the press to an input mute that toggles and the release
// to mute off through them, and the slot manager on the unit gets both; a report from the unit
// refills the open editors; a continuous control's preset range is stored in hundreds.
TEST_F(IPCUnitManagerTest, TheEditorsShowTheKeyAndSendWhatTheUserChanges)
{
    ASSERT_TRUE(Open(nZRXUnitType::ZRX_16_DUNMOLE));
    QSignalSpy pressChanged(mMirror, &cIPCUnitManager::softControlSettingBeingConfiguredPressChanged);
    // The key of strip 3 in the second row: number 9.
    mMirror->setSoftControlBeingConfigured(3, 1);
    EXPECT_EQ(mMirror->SelectedSwitchNumber(), 9);
    EXPECT_EQ(pressChanged.count(), 1);
    cIPCSoftControlSettingBackend* press = mMirror->softControlSettingBeingConfiguredPress();
    cIPCSoftControlSettingBackend* release = mMirror->softControlSettingBeingConfiguredRelease();
    ASSERT_NE(press, nullptr);
    ASSERT_NE(release, nullptr);
    ASSERT_NE(mMirror->softControlSettingBeingConfiguredLED(), nullptr);
    EXPECT_TRUE(press->isPress());
    EXPECT_TRUE(release->isRelease());
    EXPECT_TRUE(press->pressSetsLED());
    EXPECT_EQ(mMirror->continuousControlSettingBeingConfigured(), nullptr);

    press->setFunctionIndex(cSCS::INPUT_MUTE);
    press->setInputChannel(3);
    press->setMuteType(cSCS::MUTE_TOGGLE);
    release->setFunctionIndex(cSCS::INPUT_MUTE);
    release->setInputChannel(3);
    release->setMuteType(cSCS::MUTE_SET_OFF);
    cSCS const wantPress = Mute(cSCS::INPUT_MUTE, 3, 0, cSCS::MUTE_TOGGLE);
    cSCS const wantRelease = Mute(cSCS::INPUT_MUTE, 3, 0, cSCS::MUTE_SET_OFF);
    EXPECT_TRUE(WaitFor([&] { return UnitPress(0, 0, 0, 9) == wantPress && UnitRelease(0, 0, 0, 9) == wantRelease; }, 5000));
    EXPECT_EQ(mMirror->GetSoftLEDSetting(0, 9), wantPress);
    EXPECT_TRUE(WaitFor([&] { return ItemText(3, 1) == QStringLiteral("Ip 4 Mute Tog\nRls: Ip 4 Mute Off"); }, 5000))
        << ItemText(3, 1).toStdString();

    // The unit reports another press record for the key: the open editors show it.
    Feed(UWORD(4100 + 9), Packed(SceneRecall(12)));
    EXPECT_TRUE(WaitFor([&] { return press->functionIndex() == cSCS::PRESET_RECALL && press->sceneIndex() == 12; }, 5000));
    EXPECT_TRUE(release->active());
    // That report left the press and the lamp records unlike: the press no longer sets the
    // lamp, and the next edit sends the press alone.
    EXPECT_FALSE(press->pressSetsLED());
    press->setFunctionIndex(cSCS::LAYER_CHANGE);
    press->setLayerIndex(2);
    cSCS layer;
    layer.SetLayer(2);
    auto unitLED = [&] { return OnUnit<cSCS>([&] { return UnitManager(0, 0)->LEDSetting(0, 9); }); };
    EXPECT_TRUE(WaitFor([&] { return UnitPress(0, 0, 0, 9) == layer; }, 5000));
    EXPECT_EQ(unitLED(), wantPress);

    // The user lets the press set the lamp again; then sets a static lamp on the LED tab,
    // which the next press edit leaves alone.
    press->setPressSetsLED(true);
    EXPECT_TRUE(WaitFor([&] { return unitLED() == layer; }, 5000));
    cIPCSoftControlSettingBackend* led = mMirror->softControlSettingBeingConfiguredLED();
    led->setFunctionIndex(cSCS::STATIC_LED);
    EXPECT_TRUE(WaitFor([&] { return unitLED().GetFunction() == cSCS::STATIC_LED; }, 5000));
    cSCS const staticLamp = unitLED();
    EXPECT_TRUE(WaitFor([&] { return !press->pressSetsLED(); }, 5000));
    press->setFunctionIndex(cSCS::PRESET_RECALL);
    press->setSceneIndex(4);
    EXPECT_TRUE(WaitFor([&] { return UnitPress(0, 0, 0, 9) == SceneRecall(4); }, 5000));
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(unitLED(), staticLamp);
    EXPECT_EQ(mMirror->GetSoftLEDSetting(0, 9), staticLamp);

    // Closing removes the key's editors without a notification.
    pressChanged.clear();
    mMirror->setSoftControlBeingConfigured(-1, -1);
    EXPECT_EQ(mMirror->softControlSettingBeingConfiguredPress(), nullptr);
    EXPECT_EQ(pressChanged.count(), 0);

    // The upper rotary of strip 2 (number 8) as a preset select over presets 3 to 11.
    mMirror->setContinuousControlBeingConfigured(2, 0);
    cIPCContinuousControlSettingBackend* cc = mMirror->continuousControlSettingBeingConfigured();
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->ccIndex(), 8);
    cc->setFunctionIndex(cCC::CC_PRESET_SELECT);
    cc->setSceneIndexLow(2);
    cc->setSceneIndexHigh(10);
    EXPECT_TRUE(WaitFor([&] {
        cCC const stored = OnUnit<cCC>([&] { return UnitManager(0, 0)->CCSetting(0, 8); });
        return stored.mFunction == cCC::CC_PRESET_SELECT && stored.mRangeMinimum == 200 && stored.mRangeMaximum == 1000;
    }, 5000));
    EXPECT_TRUE(WaitFor([&] { return mMirror->getCCItemDisplay(2, 0)->text() == QStringLiteral("Preset Sel"); }, 5000));
    mMirror->disableControlBeingConfigured();
    EXPECT_EQ(mMirror->continuousControlSettingBeingConfigured(), nullptr);
}

// The unit's own controls are mirrored by the system manager's "SM Internal GPIO Manager":
// the unit's "GPIO Manager" with its two inputs and outputs, and no copying between slots.
TEST_F(IPCUnitManagerTest, TheSystemManagerMirrorsTheUnitsOwnGPIO)
{
    ASSERT_TRUE(BuildAndConnectZRX16());
    cIPCUnitManager* gpio = SM().internalGPIOManager();
    ASSERT_NE(gpio, nullptr);
    EXPECT_STREQ(gpio->GetName(), "SM Internal GPIO Manager");
    EXPECT_EQ(gpio->Kind(), nSystemManagerControllers::INTERNAL_GPIO_TYPE);
    EXPECT_EQ(gpio->numberOfVisibleStrips(), 2);
    EXPECT_EQ(gpio->CopyPaste(), nullptr);
    ASSERT_NE(SM().ipcHub(), nullptr);
    cIPCUnitManager* slot = SM().ipcHub()->selectedUnitManager();
    ASSERT_NE(slot, nullptr);
    SM().ipcHub()->ipcManagerSelectionChanged(cIPCStatusHub::RP_GPIO, 2);
    EXPECT_EQ(slot->Kind(), nSystemManagerControllers::RP_GPIO_TYPE);
    EXPECT_EQ(slot->Slot(), 2);

    // A paging input on the unit's GPIO: the output box says so, and clicking it opens nothing.
    gpio->SetSoftSwitchSetting(0, 1, true, Paging(0, {0, 1}));
    EXPECT_TRUE(WaitFor([&] { return gpio->getSwitchItemDisplay(1, 1)->altText() == QStringLiteral("Paging"); }, 5000));
    EXPECT_EQ(gpio->getSwitchItemDisplay(1, 0)->text(), QStringLiteral("Paging Ip 1\nZn 1,2"));
    gpio->setSoftControlBeingConfigured(1, 1);
    EXPECT_EQ(gpio->softControlSettingBeingConfiguredLED(), nullptr);
    EXPECT_EQ(gpio->softControlSettingBeingConfiguredPress(), nullptr);
    // Its input has a press and a release editor and no lamp.
    gpio->setSoftControlBeingConfigured(1, 0);
    ASSERT_NE(gpio->softControlSettingBeingConfiguredPress(), nullptr);
    EXPECT_EQ(gpio->softControlSettingBeingConfiguredPress()->functionIndex(), cSCS::PAGING);
    EXPECT_NE(gpio->softControlSettingBeingConfiguredRelease(), nullptr);
    EXPECT_EQ(gpio->softControlSettingBeingConfiguredLED(), nullptr);
    cLogCapture log;
    gpio->gridItemsChosen(0, {1});
    EXPECT_TRUE(log.HasError(QStringLiteral("Copy Not Availble for Manager type 4")));
}

} // namespace

} // namespace test_ipc_unit_manager
