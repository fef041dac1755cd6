// An RP6 in another program on loopback (the controller_peer helper) against an offline
// ZRX-32 in this one: once the unit's first RP6 manager has found and linked it, a key
// pressed on the controller mutes the input of the key's record, and the mute comes back to
// the controller's key lamp and to the button on its first strip's screen.
#include "ControllerPeer.h"
#include "NetworkFixture.h"
#include "OfflineUnit.h"
#include "RecordingNetObject.h"
#include "TempHome.h"

#include "Common/FileLocations.h"
#include "NamesAndMessages/Unit/IPControllerMessages.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManager.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"
#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <memory>

namespace test_ip_controller_two_programs {

namespace {

using namespace nIPControllerMessages;

constexpr char const* PEER = "127.0.0.2";
constexpr nZRXUnitType::eZRXUnitType UNIT_TYPE = nZRXUnitType::ZRX_32_TOVEMARK;

// Gives the setting's payload as bytes, so that it can go through Send like any other data. The
// message gets its length while packing, so GetLength is read afterwards, and the bytes are copied
// out before the message goes out of scope.
QByteArray Packed(cSoftControlSetting const& setting)
{
    cTWNetMessage m;
    setting.SetLengthAndPackMessage(m);
    return QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), m.GetLength());
}

class IPControllerTwoPrograms : public cNetworkFixture
{
protected:
    IPControllerTwoPrograms() : cNetworkFixture(LOST_COMMS_PERIOD_MS) {}

    // The home directory and the unit type are settled before the base fixture and the unit are
    // built on them. The recording objects come after the first PumpUntilLinked, when the unit's
    // own objects are in place, and a second one completes the link made for the watch.
    void SetUp() override
    {
        cTempHome::Path();
        cFileLocations::ConfigureForUnitType(UNIT_TYPE);
        cNetworkFixture::SetUp();
        // Settings kept by an earlier run would otherwise be loaded by Build, and the test relies
        // on input 6 starting unmuted.
        QFile::remove(cFileLocations::NonVolatileFilePath());
        mUnit = nOfflineUnit::Build(UNIT_TYPE);
        ASSERT_NE(mUnit, nullptr);
        ASSERT_TRUE(PumpUntilLinked());
        mManager = FindManager();
        ASSERT_NE(mManager, nullptr);
        {
            // The lock is confined to this block so that it is released before PumpUntilLinked
            // runs.
            cSyscallMessagesPollLocker lock;
            mPage = std::make_unique<cRecordingNetObject>("Test Controller Page", HOLDER_PARAMETERS);
            mMixerWatch = std::make_unique<cRecordingNetObject>("Test Mixer Watch", 1);
            // Channels count from 0 here, so INPUT_MUTE + 5 is input 6, the channel the key's
            // record names. Muted() must read 0 before any key is pressed, so the link has to
            // bring the present value as well as later changes.
            gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Mixer", UWORD(cMixer::INPUT_MUTE + 5),
                                                                          mMixerWatch->GetName(), PARAMETER_BASE, true),
                                                 false);
        }
        ASSERT_TRUE(PumpUntilLinked());
    }
    // Runs after a failed SetUp too, so members may still be null. The peer goes first, while the
    // unit it talks to still exists; the recording objects go before the unit and the base
    // fixture.
    void TearDown() override
    {
        if (mPeer)
            mPeer->Quit();
        mPeer.reset();
        {
            cSyscallMessagesPollLocker lock;
            mPage.reset();
            mMixerWatch.reset();
        }
        nOfflineUnit::TearDown(mUnit);
        cNetworkFixture::TearDown();
    }
    // Null when the name is not registered or the object is of another type; SetUp stops on
    // either.
    static cIPCtlrManager* FindManager()
    {
        cSyscallMessagesPollLocker lock;
        UWORD const handle = gRegistryRouter->FindHandle("RP6 Manager 01");
        return handle == INVALID_HANDLE ? nullptr : dynamic_cast<cIPCtlrManager*>(gRegistryRouter->GetObject(handle));
    }
    // The payload leaves from the test page, and the pump runs after the lock is released. An
    // ASSERT that fails here ends this helper only, not the test that called it.
    void Send(UWORD handle, UWORD method, QByteArray const& data)
    {
        {
            cSyscallMessagesPollLocker lock;
            mPage->Send(LOCAL_CONNECTION_ID, handle, method, data);
        }
        ASSERT_TRUE(PumpUntilLinked());
    }
    // Suits lines awaited for the first time. A change of value is checked with LastLine instead,
    // because an older line with the same text could satisfy a pattern.
    bool TickUntilLine(QString const& pattern, int maxTicks = 3000)
    {
        return TickUntil([&] { return mPeer->HasLineMatching(pattern); }, maxTicks, 60000);
    }
    // The mixer's last mute of input 6 as the watch saw it (0xEE before any).
    int Muted() const
    {
        // The fallback is neither 0 nor 1, so a wait for either state cannot succeed before a real
        // message has come.
        auto const r = mMixerWatch->ReceivedWithMethod(PARAMETER_BASE);
        return r.isEmpty() || r.last().data.isEmpty() ? 0xEE : UBYTE(r.last().data[0]);
    }
    QString LastLine(QString const& prefix) const
    {
        QStringList const lines = mPeer->LinesStartingWith(prefix);
        return lines.isEmpty() ? QString() : lines.last();
    }

    // Obtained from nOfflineUnit::Build and handed back to nOfflineUnit::TearDown. The manager
    // below it is a plain pointer found through the registry and is not deleted here.
    cVBBox* mUnit = nullptr;
    cIPCtlrManager* mManager = nullptr;
    std::unique_ptr<cRecordingNetObject> mPage;
    std::unique_ptr<cRecordingNetObject> mMixerWatch;
    std::unique_ptr<cControllerPeerProcess> mPeer;
};

TEST_F(IPControllerTwoPrograms, AKeyOnTheControllerMutesTheInputAndTheMuteReachesItsLampAndScreen)
{
    cSoftControlSetting mute;
    cSoftControlSetting::sMuteData data{};
    // Input 6, counted from 0, the same channel as the watch's link. With MUTE_TOGGLE the same key
    // both mutes and unmutes, which the second half of the test uses.
    data.mChannel = 5;
    data.mMuteType = cSoftControlSetting::MUTE_TOGGLE;
    mute.SetMute(cSoftControlSetting::INPUT_MUTE, data);
    // One record serves twice: as a press setting it says what the key does, as a lamp setting
    // what the lamp shows. The bare base index addresses the first key and the first lamp, "01" in
    // the peer's lines.
    Send(mManager->GetHandle(), mManager->ParameterBase(cIPCtlrManager::PRESS_SETTINGS), Packed(mute));
    Send(mManager->GetHandle(), mManager->ParameterBase(cIPCtlrManager::LAMP_SETTINGS), Packed(mute));

    // A controller whose firmware counts as current, with an RP6's objects.
    mPeer = std::make_unique<cControllerPeerProcess>(QStringList{"--unit-type", "3", "--version", "V9.99", "--switches",
                                                                 "19", "--leds", "19", "--screens", "6", "--continuous",
                                                                 "12"});
    ASSERT_TRUE(mPeer->WaitReady()) << "the controller peer did not start";
    UWORD const holder = nOfflineUnit::HandleOf(HOLDER_OBJECT_NAME);
    ASSERT_NE(holder, INVALID_HANDLE);
    // The address is sent as a zero-terminated string, and before the inhibit is set to 0, so the
    // target is known by then.
    Send(holder, HOLDER_TARGET_BASE[RP6_MANAGER], QByteArray(PEER).append('\0'));
    Send(holder, HOLDER_INHIBIT, QByteArray(1, 0));
    ASSERT_TRUE(TickUntil([&] { return mManager->GetSequenceState() == cIPCtlrManagerBase::LINKED; }, 3000, 60000))
        << mPeer->Lines().join('\n').toStdString();
    // The unit's links to the key, the lamp and the screen are in place once the lamp and the
    // screen have been given their first values.
    ASSERT_TRUE(TickUntilLine("^LINKED IP Controller Soft Switch 01 ", 500));
    ASSERT_TRUE(TickUntilLine("^VALUE IP Controller Soft LED 01 1000 ", 500));
    ASSERT_TRUE(TickUntilLine("^SCREEN 1 NorthButtonText 'Mute'$", 500));
    ASSERT_EQ(Muted(), 0) << "input 6 starts unmuted";

    cSoftLEDControl* led = mManager->SoftLED(0);
    ASSERT_NE(led, nullptr);
    // Taken from the unit before the press, so the test compares with whatever value the lamp has
    // and needs no fixed colour.
    UBYTE const unmuted = led->CurrentLEDValue();
    // Down, then up. The pair makes one toggle: the mute goes to 1 here and returns to 0 after the
    // second pair.
    mPeer->Command("press 1 1");
    mPeer->Command("press 1 0");
    ASSERT_TRUE(TickUntil([&] { return Muted() == 1; }, 500, 30000)) << "the mixer's mute";
    UBYTE const muted = led->CurrentLEDValue();
    ASSERT_NE(muted, unmuted);
    // The value is written as two lower-case hex digits with a leading zero, so 10 would appear as
    // 0a.
    QString const lamp = QString("VALUE IP Controller Soft LED 01 1000 %1").arg(muted, 2, 16, QChar('0'));
    EXPECT_TRUE(TickUntil([&] { return LastLine("VALUE IP Controller Soft LED 01 ") == lamp; }, 500, 30000))
        << LastLine("VALUE IP Controller Soft LED 01 ").toStdString();
    EXPECT_TRUE(TickUntil([&] { return LastLine("SCREEN 1 NorthState") == "SCREEN 1 NorthState 1"; }, 500, 30000));

    // The key again: unmuted, and both follow.
    mPeer->Command("press 1 1");
    mPeer->Command("press 1 0");
    ASSERT_TRUE(TickUntil([&] { return Muted() == 0; }, 500, 30000));
    QString const unlit = QString("VALUE IP Controller Soft LED 01 1000 %1").arg(unmuted, 2, 16, QChar('0'));
    EXPECT_TRUE(TickUntil([&] { return LastLine("VALUE IP Controller Soft LED 01 ") == unlit; }, 500, 30000));
    EXPECT_TRUE(TickUntil([&] { return LastLine("SCREEN 1 NorthState") == "SCREEN 1 NorthState 0"; }, 500, 30000));
}

} // namespace

} // namespace test_ip_controller_two_programs
