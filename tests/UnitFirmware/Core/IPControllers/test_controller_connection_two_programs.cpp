// A unit's controller holder seeking a controller that runs in another program on loopback
// (the controller_peer helper): the connection sequence over the real transport, the
// firmware push when the controller's version differs from the unit's files, the model
// check, the answers that do not hold what they must, the rename and the readdress, and the
// connect attempts on every 251st tick. The holder runs in this program, on a 16-channel
// unit's store; its ticks are driven here.
#include "ControllerPeer.h"
#include "NetworkFixture.h"
#include "RecordingNetObject.h"

#include "Common/FileLocations.h"
#include "TWNet/QT/ConnectionThread.h"
#include "TWNet/QT/UnitFinder.h"
#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "NamesAndMessages/Unit/IPControllerMessages.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManagerBase.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManagerHolderBase.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace test_controller_connection_two_programs {

namespace {

using namespace nIPControllerMessages;

constexpr char const* PEER = "127.0.0.2";
// The name under which discovery has seen the controller at PEER, and the one it takes after a
// rename: a controller sought by name is found through discovery.
constexpr char const* PEER_NAME = "Lobby Wall";
constexpr char const* RENAMED = "Lobby East Entra";

class ControllerConnectionTest : public cNetworkFixture
{
protected:
    ControllerConnectionTest() : cNetworkFixture(LOST_COMMS_PERIOD_MS) {}

    void SetUp() override
    {
        cNetworkFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        for (char const* name : {PEER_NAME, RENAMED}) {
            sUnit unit;
            unit.Address = QHostAddress(QString(PEER));
            unit.Name = name;
            unit.FindString = "RP6";
            mFinder.UnitSeen(unit);
        }
        SetConnectionUnitFinder(&mFinder);
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("store"), 0x200000, false, true);
        cSyscallMessagesPollLocker lock;
        mHolder = std::make_unique<cIPCtlrManagerHolderBase>(HOLDER_OBJECT_NAME, *mStore, mConfiguration,
                                                             nZRXUnitType::ZRX_16_DUNMOLE);
        mHub = std::make_unique<cRecordingNetObject>("Test Controller Status Hub", HOLDER_PARAMETERS);
    }
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mSlotMirror.reset();
            mHub.reset();
            mHolder.reset();
        }
        mPeer.reset();
        mStore.reset();
        cNetworkFixture::TearDown();
        SetConnectionUnitFinder(nullptr);
    }

    // The peer has the control objects of the largest model, so that a linked manager of any
    // model finds every object it links to.
    void StartPeer(QStringList const& options)
    {
        mPeer = std::make_unique<cControllerPeerProcess>(
            options + QStringList{"--switches", "23", "--leds", "23", "--screens", "8", "--continuous", "12"});
        ASSERT_TRUE(mPeer->WaitReady()) << "the controller peer did not start";
    }
    // Links the hub to the slot's target and status on the holder and a mirror to the slot's
    // name and network settings on its manager, as the application's pages do.
    void Watch(ULONG type, int slot)
    {
        mType = type;
        mSlot = slot;
        cIPCtlrManagerBase* manager = Manager();
        ASSERT_NE(manager, nullptr);
        {
            cSyscallMessagesPollLocker lock;
            mSlotMirror.reset();
            mSlotMirror = std::make_unique<cRecordingNetObject>("Test Slot Mirror", 2);
            UWORD const target = UWORD(HOLDER_TARGET_BASE[type] + slot);
            UWORD const status = UWORD(HOLDER_STATUS_BASE[type] + slot);
            for (UWORD method : {target, status})
                gSystemBuilder->AddLinkCommandToList(
                    sParameterLinkingCommand(HOLDER_OBJECT_NAME, method, mHub->GetName(), method, false), false);
            for (UWORD method : {MANAGER_NAME, MANAGER_NETWORK_SETTINGS})
                gSystemBuilder->AddLinkCommandToList(
                    sParameterLinkingCommand(manager->GetName(), method, mSlotMirror->GetName(), method, false), false);
        }
        ASSERT_TRUE(PumpUntilLinked());
    }
    cIPCtlrManagerBase* Manager() const { return mHolder->GetManager(mType, mSlot); }
    // Sets the slot's target through the holder and lets every manager seek.
    void Point(char const* target)
    {
        SendToHolder(UWORD(HOLDER_TARGET_BASE[mType] + mSlot), QByteArray(target).append('\0'));
        SendToHolder(HOLDER_INHIBIT, QByteArray(1, 0));
    }
    void SendToHolder(UWORD method, QByteArray const& data)
    {
        {
            cSyscallMessagesPollLocker lock;
            mHub->Send(LOCAL_CONNECTION_ID, mHolder->GetHandle(), method, data);
        }
        Pump();
    }
    // The slot statuses the holder sent, as "state/error".
    QStringList StatusesSent() const
    {
        QStringList out;
        for (auto const& r : mHub->ReceivedWithMethod(UWORD(HOLDER_STATUS_BASE[mType] + mSlot)))
            out << (r.data.size() == 2 ? QString("%1/%2").arg(int(r.data[0])).arg(int(r.data[1])) : QString("?"));
        return out;
    }
    // The fixture's rounds, but a find that an attempt sends is let answer before the next tick.
    // The ticks here come many times faster than the unit's 20 ms, so on a slow machine a find
    // could otherwise still be out when a later attempt sends another.
    bool TickUntil(std::function<bool()> const& done, int maxTicks, int timeoutMs)
    {
        return cNetworkFixture::TickUntil(
            [&] {
                if (mHolder && Manager() && Manager()->IsFindOutstanding())
                    WaitUntil([&] { return !Manager()->IsFindOutstanding(); }, timeoutMs);
                return done();
            },
            maxTicks, timeoutMs);
    }
    bool TickUntilState(eIPConnectionState state, int maxTicks = 3000)
    {
        return TickUntil([&] { return Manager()->GetIPConnectionState() == state; }, maxTicks, 60000);
    }
    bool TickUntilLine(QString const& pattern, int maxTicks = 3000)
    {
        return TickUntil([&] { return mPeer->HasLineMatching(pattern); }, maxTicks, 60000);
    }
    // The errors logged here, but for the one of a test machine that gives no real-time priority.
    QStringList Errors() const
    {
        QStringList out;
        for (QString const& e : mLog.Errors())
            if (!e.contains("LostCommsSender priority"))
                out << e;
        return out;
    }
    QStringList Requests() const { return mPeer->LinesStartingWith("REQUEST"); }
    static QByteArray CarriedImage(ULONG code)
    {
        QFile file(cIPCtlrManagerBase::FirmwareImagePath(code));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir mDir;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    cMultiUnitFinder mFinder{nullptr, 0};
    cMixerConfiguration mConfiguration{16, 16};
    std::unique_ptr<cIPCtlrManagerHolderBase> mHolder;
    std::unique_ptr<cRecordingNetObject> mHub;
    std::unique_ptr<cRecordingNetObject> mSlotMirror;
    std::unique_ptr<cControllerPeerProcess> mPeer;
    ULONG mType = RP6_MANAGER;
    int mSlot = 0;
};

TEST_F(ControllerConnectionTest, ACurrentControllerIsIdentifiedNamedAndLinked)
{
    StartPeer({"--unit-type", "3", "--version", "V1.07", "--name", "Lobby Wall", "--settings",
               "017f000002ffffff007f00000100"});
    Watch(RP6_MANAGER, 1);
    Point(PEER);
    ASSERT_TRUE(TickUntilState(IP_CONNECTED)) << Requests().join('\n').toStdString();
    ASSERT_TRUE(TickUntil([&] { return Manager()->GetSequenceState() == cIPCtlrManagerBase::LINKED; }, 500, 30000));

    EXPECT_EQ(Requests(), (QStringList{"REQUEST 1000 0", "REQUEST 1001 0", "REQUEST 1004 0", "REQUEST 1006 0"}));
    EXPECT_TRUE(mPeer->LinesStartingWith("FIRMWARE").isEmpty());
    EXPECT_EQ(StatusesSent(), (QStringList{"1/0", "3/0"}));
    EXPECT_STREQ(ConnectionStateText(Manager()->GetIPConnectionState()), "Connected");
    EXPECT_STREQ(Manager()->GetFirmwareVersion(), "V1.07");
    EXPECT_EQ(Manager()->GetUnitTypeCode(), 3u);
    auto const names = mSlotMirror->ReceivedWithMethod(MANAGER_NAME);
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.last().data, QByteArray("Lobby Wall", 11));
    auto const settings = mSlotMirror->ReceivedWithMethod(MANAGER_NETWORK_SETTINGS);
    ASSERT_FALSE(settings.isEmpty());
    EXPECT_EQ(settings.last().data.toHex(), QByteArray("017f000002ffffff007f00000100"));
    EXPECT_EQ(Manager()->GetNetworkSettings().mIPAddress, 0x7f000002u);
    EXPECT_TRUE(Manager()->GetNetworkSettings().mDHCP);
    EXPECT_FALSE(Manager()->GetNetworkSettings().mHTTP);

    // Inhibiting every connection says goodbye to the controller and resets the slot.
    SendToHolder(HOLDER_INHIBIT, QByteArray(1, 1));
    EXPECT_EQ(Manager()->GetIPConnectionState(), IP_NOT_CONNECTED);
    EXPECT_EQ(StatusesSent().last(), "0/0");
    EXPECT_STREQ(ConnectionStateText(Manager()->GetIPConnectionState()), "Not Connected");
    ASSERT_TRUE(TickUntilLine("^DISCONNECTED$", 200));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

TEST_F(ControllerConnectionTest, ADifferentVersionGetsTheCarriedImageIn512BytePartsThenLinks)
{
    struct sCase {
        char const* what;
        ULONG type;
        int unitType;
        char const* carried;
        QStringList parts;
    };
    std::vector<sCase> const cases = {
        {"RP6, 1300 bytes", RP6_MANAGER, 3, "V1.07", {"FIRMWARE PART 1 512", "FIRMWARE PART 2 512", "FIRMWARE PART 3 276"}},
        {"RP8, one whole part (version file with blanks)", RP8_MANAGER, 4, "V2.00", {"FIRMWARE PART 1 512"}},
        {"GPIO box, empty image", RPGPIO_MANAGER, 8, "V3.00", {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        StartPeer({"--unit-type", QString::number(c.unitType), "--version", "V0.01", "--updated-version", c.carried});
        Watch(c.type, 0);
        mHub->ClearReceived();
        Point(PEER);
        ASSERT_TRUE(TickUntil([&] { return Manager()->GetSequenceState() == cIPCtlrManagerBase::LINKED; }, 3000, 60000))
            << mPeer->Lines().join('\n').toStdString();
        ASSERT_TRUE(TickUntilLine("^REQUEST 1006 0$", 100));

        QByteArray const image = CarriedImage(ULONG(c.unitType));
        ULONG sum = 0;
        for (char b : image)
            sum += UBYTE(b);
        EXPECT_EQ(mPeer->LinesStartingWith("FIRMWARE HEADER"),
                  QStringList{QString("FIRMWARE HEADER %1 %2").arg(sum).arg(image.size())});
        EXPECT_EQ(mPeer->LinesStartingWith("FIRMWARE PART"), c.parts);
        if (!image.isEmpty())
            EXPECT_EQ(mPeer->LinesStartingWith("FIRMWARE DONE"), QStringList{"FIRMWARE DONE 1"});
        // Found again after the push, now current: the second sequence reaches the name.
        EXPECT_EQ(Requests().filter("REQUEST 1000").size(), 2);
        EXPECT_EQ(Requests().filter("REQUEST 1004").size(), 1);
        EXPECT_EQ(StatusesSent(), (QStringList{"1/0", "2/0", "0/0", "1/0", "3/0"}));
        EXPECT_TRUE(mLog.Others().join('\n').contains(QString("Updating IP Controller Firmware to - %1").arg(c.carried)))
            << mLog.Others().join('\n').toStdString();
        EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();

        SendToHolder(HOLDER_INHIBIT, QByteArray(1, 1));
        {
            cSyscallMessagesPollLocker lock;
            Manager()->SetTargetHostName("");
        }
        mPeer.reset();
    }
}

TEST_F(ControllerConnectionTest, APushThatCannotBeginOrIsRefusedRestsWithoutLinking)
{
    struct sCase {
        char const* what;
        ULONG type;
        QStringList options;
        char const* logged;
        eIPConnectionState state;
        cIPCtlrManagerBase::eSequenceState sequence;
        bool retries;   // still connecting: attempts go on, each one from the start
    };
    std::vector<sCase> const cases = {
        {"the controller refuses the second part", RP6_MANAGER, {"--unit-type", "3", "--fail-part", "2"}, "ACTION_ERROR",
         IP_UPDATING_FIRMWARE, cIPCtlrManagerBase::LINKED, false},
        {"the unit carries no image", RP1_MANAGER, {"--unit-type", "6"},
         "Could not open Firmware Binary file. Connection will not be completed.", IP_CONNECTING,
         cIPCtlrManagerBase::WAITING_FOR_NAME, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        StartPeer(QStringList{"--version", "V0.01"} + c.options);
        Watch(c.type, 0);
        Point(PEER);
        ASSERT_TRUE(TickUntil([&] { return mLog.HasError(c.logged); }, 3000, 60000)) << Errors().join('\n').toStdString();
        EXPECT_EQ(Manager()->GetIPConnectionState(), c.state);
        EXPECT_EQ(Manager()->GetSequenceState(), c.sequence);
        if (c.retries)
            ASSERT_TRUE(TickUntil([&] { return mLog.ErrorCount(c.logged) == 2; }, 1200, 60000));
        else
            TickUntil([] { return false; }, 1200, 60000);
        if (!c.retries)
            EXPECT_EQ(Requests().filter("REQUEST 1000").size(), 1) << "no attempt while updating";
        EXPECT_TRUE(Requests().filter("REQUEST 1004").isEmpty());
        EXPECT_TRUE(mPeer->LinesStartingWith("FIRMWARE DONE").isEmpty());
        SendToHolder(HOLDER_INHIBIT, QByteArray(1, 1));
        mPeer.reset();
    }
}

TEST_F(ControllerConnectionTest, WrongModelsAndMalformedAnswersStopTheSequenceWithALogEntry)
{
    struct sCase {
        char const* what;
        QStringList options;
        QString lastRequest;   // the last request the controller gets
        QString logged;
        bool error;
    };
    std::vector<sCase> const cases = {
        {"an RP8 in an RP6 slot", {"--unit-type", "4"}, "REQUEST 1000 0", "Invalid IP Controller: MT: 0, UT: 4", true},
        {"a unit type answer without data", {"--short", "0x1000"}, "REQUEST 1000 0", "unit type answer without data",
         false},
        {"network settings cut short", {"--short", "0x1006"}, "REQUEST 1006 0", "network settings of 6 bytes", false},
        {"an RP6 of the older code", {"--unit-type", "1"}, "REQUEST 1001 0",
         "Invalid unit type for checking firmware version", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        StartPeer(QStringList{"--version", "V1.07"} + c.options);
        Watch(RP6_MANAGER, 0);
        Point(PEER);
        // Ticks until the controller is found; from there on the sequence runs on its answers
        // alone, and no tick goes while they are on the way: the next attempt would find the
        // controller again 502 ticks after this one.
        ASSERT_TRUE(TickUntil([&] { return Manager()->GetControllerHandle() != INVALID_HANDLE; }, 3000, 60000));
        ASSERT_TRUE(WaitUntil([&] { return mPeer->HasLineMatching("^" + c.lastRequest + "$"); }, 30000))
            << mPeer->Lines().join('\n').toStdString();
        ASSERT_TRUE(WaitUntil([&] { return mLog.HasError(c.logged); }, 30000)) << Errors().join('\n').toStdString();
        // A while more: nothing further goes to the controller. A wrong model also stops the
        // attempts: none is made in 600 ticks while it stays.
        Spin(300);
        if (c.error)
            TickUntil([] { return false; }, 600, 30000);
        EXPECT_EQ(Requests().last(), c.lastRequest);
        EXPECT_EQ(Requests().filter("REQUEST 1000").size(), 1);
        EXPECT_NE(Manager()->GetSequenceState(), cIPCtlrManagerBase::LINKED);
        EXPECT_EQ(Manager()->GetErrorState(), c.error);
        if (c.error)
            EXPECT_EQ(StatusesSent().last(), "1/1");

        SendToHolder(HOLDER_INHIBIT, QByteArray(1, 1));
        EXPECT_EQ(Manager()->GetErrorState(), false) << "a reset clears the error";
        mPeer.reset();
    }

    // A name that does not end inside its answer is read to 16 characters and no further.
    mLog.Clear();
    StartPeer({"--version", "V1.07", "--short", "0x1004"});
    Watch(RP6_MANAGER, 0);
    Point(PEER);
    ASSERT_TRUE(TickUntil([&] { return Manager()->GetSequenceState() == cIPCtlrManagerBase::LINKED; }, 3000, 60000));
    EXPECT_STREQ(Manager()->GetUnitName(), "NNNNNNNNNNNNNNNN");
}

TEST_F(ControllerConnectionTest, ARenameAndAReaddressReachTheControllerAndItIsSoughtAnew)
{
    // Sought by name: the new name becomes the target and the holder reports it.
    StartPeer({"--version", "V1.07", "--name", "Lobby Wall"});
    Watch(RP6_MANAGER, 0);
    Point(PEER_NAME);
    ASSERT_TRUE(TickUntil([&] { return Manager()->GetSequenceState() == cIPCtlrManagerBase::LINKED; }, 3000, 60000));
    mHub->ClearReceived();
    {
        cSyscallMessagesPollLocker lock;
        mSlotMirror->Send(LOCAL_CONNECTION_ID, Manager()->GetHandle(), MANAGER_NAME, QByteArray("Lobby East Entrance", 20));
    }
    Pump();
    ASSERT_TRUE(TickUntilLine("^DISCONNECTED$", 300));
    EXPECT_EQ(mPeer->LinesStartingWith("RENAMED"), QStringList{"RENAMED Lobby East Entra"});
    EXPECT_STREQ(Manager()->GetTargetHostName(), "Lobby East Entra");
    auto const targets = mHub->ReceivedWithMethod(UWORD(HOLDER_TARGET_BASE[RP6_MANAGER]));
    ASSERT_EQ(targets.size(), 1);
    EXPECT_EQ(targets[0].data, QByteArray("Lobby East Entra", 17));
    EXPECT_EQ(Manager()->GetIPConnectionState(), IP_NOT_CONNECTED);

    // Not connected now: a request is refused with a log entry.
    {
        cSyscallMessagesPollLocker lock;
        Manager()->SetUnitName("Again");
    }
    EXPECT_TRUE(mLog.HasError("SetUnitName when not connected"));

    // Sought by address: the new address becomes the target.
    SendToHolder(HOLDER_INHIBIT, QByteArray(1, 1));
    mPeer.reset();
    StartPeer({"--version", "V1.07"});
    Point(PEER);
    ASSERT_TRUE(TickUntil([&] { return Manager()->GetSequenceState() == cIPCtlrManagerBase::LINKED; }, 3000, 60000));
    {
        cSyscallMessagesPollLocker lock;
        mSlotMirror->Send(LOCAL_CONNECTION_ID, Manager()->GetHandle(), MANAGER_NETWORK_SETTINGS,
                          QByteArray::fromHex("007f000005ffffff007f00000101"));
    }
    Pump();
    ASSERT_TRUE(TickUntilLine("^DISCONNECTED$", 300));
    EXPECT_EQ(mPeer->LinesStartingWith("READDRESSED"), QStringList{"READDRESSED 007f000005ffffff007f00000101"});
    EXPECT_STREQ(Manager()->GetTargetHostName(), "127.0.0.5");
    EXPECT_EQ(Manager()->GetIPConnectionState(), IP_NOT_CONNECTED);

    // A settings record cut short is dropped with a log entry and not passed on.
    mLog.Clear();
    {
        cSyscallMessagesPollLocker lock;
        mSlotMirror->Send(LOCAL_CONNECTION_ID, Manager()->GetHandle(), MANAGER_NETWORK_SETTINGS, QByteArray(5, 1));
    }
    Pump();
    EXPECT_TRUE(mLog.HasError("network settings of 5 bytes"));
}

TEST_F(ControllerConnectionTest, AttemptsComeOnEvery251stTick)
{
    // A device without the identity object: every find fails and the next attempt waits.
    StartPeer({"--no-identity"});
    Watch(RP1_MANAGER, 3);
    Point(PEER_NAME);
    QVector<int> attempts;
    for (int tick = 1; tick <= 3 * 251; ++tick) {
        int const before = StatusesSent().size();
        Tick();
        if (StatusesSent().size() > before) {
            // The attempt's "connecting" comes first; a find that fails at once may bring its
            // "not connected" within the same tick.
            EXPECT_EQ(StatusesSent().at(before), "1/0") << tick;
            attempts << tick;
            // The answer comes back over the network; no tick until it is in.
            ASSERT_TRUE(WaitUntil([&] { return Manager()->GetIPConnectionState() == IP_NOT_CONNECTED; }, 30000));
        }
    }
    EXPECT_EQ(attempts, (QVector<int>{251, 502, 753}));
    EXPECT_EQ(StatusesSent(), (QStringList{"1/0", "0/0", "1/0", "0/0", "1/0", "0/0"}));

    // An inhibited holder makes no attempt at all.
    SendToHolder(HOLDER_INHIBIT, QByteArray(1, 1));
    for (int tick = 0; tick < 600; ++tick)
        Tick();
    EXPECT_EQ(Manager()->GetIPConnectionState(), IP_NOT_CONNECTED);
    EXPECT_EQ(StatusesSent().size(), 6);
}

} // namespace

} // namespace test_controller_connection_two_programs
