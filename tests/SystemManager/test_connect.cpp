// Connecting and logging in, disconnecting, and the offline unit: the application core in this
// process against an offline unit built here or a unit hosted by another program on 127.0.0.1.
#include "AppCoreFixture.h"
#include "FakeBoxIdentification.h"
#include "HelperProcess.h"
#include "LogCapture.h"
#include "OfflineUnit.h"

#include "Common/DiscoveryObject.h"
#include "Common/Encryption.h"
#include "Common/UserProfile.h"
#include "SystemManager/DottedIPAddressConnectionCheck.h"
#include "TWNet/QT/ConnectionBase.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSharedMemory>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace test_connect {

namespace
{
// Whether a process holds the offline lock of that key (this probe lets go at once).
bool LockHeld(char const* key)
{
    // QSharedMemory can attach for as long as a segment of that key exists, even one that a dead
    // process left behind. On Unix the last detach also removes the segment, so calling this on a
    // stale lock clears it. Use Attachments() where the stale segment has to survive the look.
    QSharedMemory probe(QString::fromLatin1(key));
    if (!probe.attach())
        return false;
    probe.detach();
    return true;
}

// The number of processes attached to the segment of that key; -1 when there is none.
int Attachments(char const* key)
{
    // Constructing the object neither creates nor attaches anything.
    QSharedMemory unused(QString::fromLatin1(key));   // only for the name of its key file
    // The path and the 'Q' must be the same pair QSharedMemory derives its System V key from, or
    // the lookup finds a different segment. ftok fails with -1 when the key file does not exist.
    key_t const sysvKey = ftok(QFile::encodeName(unused.nativeKey()).constData(), 'Q');
    // Size 0 without IPC_CREAT only looks up an existing segment and never makes one.
    int const id = sysvKey == -1 ? -1 : shmget(sysvKey, 0, 0);
    struct shmid_ds state;
    // IPC_STAT reads the attach count without attaching. The probe therefore does not count
    // itself, and it does not remove a segment with a count of 0 as an attach and detach would.
    if (id == -1 || shmctl(id, IPC_STAT, &state) != 0)
        return -1;
    return int(state.shm_nattch);
}

// Gives the hex digits that the tests put behind the "=" of a --box-reply option, which is how the
// peer program is told to send another text than its usual one.
QByteArray Hex(char const* text, int width = 0) { return cFakeBoxIdentification::Text(text, width).toHex(); }

// Compared as a whole, line break included.
char const* const OFFLINE_32_REFUSED =
    "Unable to run offline unit of type ZRX-32\nAnother instance of that offline unit type is already running.";
} // namespace

// Common ground of the connection tests. Two spies record what the manager tells the user
// (mDialogs) and when permissions are given out (mLogins), and the helpers wait on those records.
// The spies accumulate until a test clears them, so a test that expects a second login or dialog
// must clear the matching spy first. A test that needs a unit in another process keeps it in
// mPeer.
class ConnectTest : public cAppCoreFixture
{
protected:
    bool WithDiscovery() const override { return false; }

    void SetUp() override
    {
        // The base set-up has to come first, because the spies connect to the object behind SM().
        cAppCoreFixture::SetUp();
        mDialogs = std::make_unique<QSignalSpy>(&SM(), &cSystemManager::showMainDialogSignal);
        mLogins = std::make_unique<QSignalSpy>(&SM(), &cSystemManager::currentUserPermissionsChanged);
    }

    void TearDown() override
    {
        // Reverse order of the set-up: the spies go while the manager they watch still stands, and
        // the peer process goes last, after the application core has been taken down.
        mDialogs.reset();
        mLogins.reset();
        cAppCoreFixture::TearDown();
        mPeer.reset();
    }

    // The texts in the order they were shown. Tests compare the whole list, so one dialog too many
    // fails as surely as a missing one.
    QStringList Dialogs() const
    {
        QStringList texts;
        for (QList<QVariant> const& call : *mDialogs)
            texts << call.at(0).toString();
        return texts;
    }
    // Returns at once when a dialog is already on record, whenever it came.
    bool WaitForDialog(int timeoutMs) { return WaitFor([this] { return !mDialogs->isEmpty(); }, timeoutMs); }
    // The credentials were accepted (the permissions are given to QML once they are).
    bool WaitForLogin(int timeoutMs)
    {
        // The count on entry lets earlier dialogs pass, such as a refusal the test has already
        // checked. Only a new dialog ends the wait early, so a failed login is reported at once
        // instead of after the full timeout. Logins have no such baseline: one already recorded
        // counts as success.
        int const dialogs = mDialogs->count();
        return WaitFor([this, dialogs] { return !mLogins->isEmpty() || mDialogs->count() > dialogs; }, timeoutMs) &&
               !mLogins->isEmpty();
    }
    // Every per-connection object is gone and the manager is back at rest.
    void ExpectTornDown()
    {
        // Nothing is waited for here. A caller that has just cancelled therefore also checks that
        // cancelConnection() takes everything down before it returns. The checks are EXPECTs, so
        // one failure does not hide the other objects that were left behind.
        EXPECT_EQ(SM().ConnectionState(), cSystemManager::NOT_CONNECTED);
        EXPECT_FALSE(SM().isBusy());
        EXPECT_EQ(SM().DiscoveryObject(), nullptr);
        EXPECT_EQ(SM().userProfileManager(), nullptr);
        EXPECT_EQ(SM().MixerConfigurationHub(), nullptr);
        EXPECT_EQ(SM().audioPlaybackBackend(), nullptr);
        EXPECT_EQ(SM().sceneManager(), nullptr);
        EXPECT_EQ(SM().ioGrid(), nullptr);
        EXPECT_EQ(SM().MixerHub(), nullptr);
        EXPECT_EQ(SM().OfflineUnit(), nullptr);
        EXPECT_TRUE(SM().connectedUnitName().isEmpty());
    }
    // A unit on 127.0.0.1 in another program: identification and user profiles only.
    void StartPeer(QStringList extra)
    {
        // The extra options follow the fixed ones. Waiting for the READY line keeps a test from
        // connecting before the unit is up.
        mPeer = std::make_unique<cHelperProcess>(
            "twnet_peer", QStringList{"--quiet", "--box-identification", "--user-profiles"} + extra);
        ASSERT_FALSE(mPeer->WaitForLine("^READY", 30000).isEmpty());
    }

    // Argument 0 of each recorded call is the text. Argument 1 is a flag that the tests expect to
    // be true when a connection attempt or a connection ended, and false for a mere refusal, such
    // as a wrong password in changeUser().
    std::unique_ptr<QSignalSpy> mDialogs;
    std::unique_ptr<QSignalSpy> mLogins;
    std::unique_ptr<cHelperProcess> mPeer;
};

// ---- the offline unit in this process

struct sOfflineCase {
    // Used three ways: in the failure output, as the end of the "Disconnected from Offline ..."
    // text, and, without its first four characters, in the test's name.
    char const* label;
    // The slot behind one of the offline buttons, called through this pointer so that one test
    // body serves the three types.
    void (cSystemManager::*run)();
    nZRXUnitType::eZRXUnitType type;
    // Key of the shared memory segment that marks this type as running, as LockHeld() takes it.
    char const* key;
    int inputs;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label instead of the
// raw bytes of the struct.
void PrintTo(sOfflineCase const& c, std::ostream* os) { *os << c.label; }

// ConnectTest's fixture with one offline unit type as the parameter.
class OfflineRunTest : public ConnectTest, public ::testing::WithParamInterface<sOfflineCase>
{
};

// One full life of an offline unit, done twice in the same process. The second round fails if the
// first left its lock, an object or a state behind.
TEST_P(OfflineRunTest, RunsLogsInDisconnectsAndRunsAgain)
{
    sOfflineCase const c = GetParam();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // Without this the second round's WaitForLogin() would be satisfied by the login of the
        // first.
        mLogins->clear();
        (SM().*c.run)();
        // No event loop has run since the call, so the lock, the bare path and the busy state must
        // be there by the time the run method returns.
        ASSERT_TRUE(SM().OfflineUnitExists());
        EXPECT_TRUE(LockHeld(c.key));
        // Bare for a unit in this process; with no offline unit the same call gives "/Mixer", as
        // checked after the disconnect.
        EXPECT_STREQ(SM().ConnectedUnitPath("Mixer"), "Mixer");
        EXPECT_TRUE(SM().isBusy());
        ASSERT_TRUE(WaitForLogin(60000)) << Dialogs().join(" | ").toStdString();
        EXPECT_EQ(SM().connectedUnitType(), int(c.type));
        EXPECT_EQ(SM().unitNumberOfInputs(), c.inputs);
        EXPECT_FALSE(SM().connectedUnitName().isEmpty());
        // An offline unit has a name but no address to show.
        EXPECT_TRUE(SM().connectedUnitNameOrAddress().isEmpty());
        EXPECT_TRUE(SM().currentUserPermissions()->hasPermission(cUserProfile::CONFIG_PERMISSION));
        // The login comes before the connection is complete: the backends are built in between,
        // and only then does connectedToUnit() turn true.
        ASSERT_TRUE(WaitFor([this] { return SM().connectedToUnit(); }, 60000));
        EXPECT_TRUE(SM().isRunningOffline());
        EXPECT_FALSE(SM().isBusy());
        EXPECT_NE(SM().audioPlaybackBackend(), nullptr);
        // A second run while this one stands changes nothing.
        (SM().*c.run)();
        EXPECT_TRUE(Dialogs().isEmpty());

        SM().disconnectFromUnit();
        ASSERT_TRUE(WaitFor([this] { return SM().ConnectionState() == cSystemManager::NOT_CONNECTED; }, 10000));
        EXPECT_EQ(Dialogs(), QStringList{QString("Disconnected from Offline ") + c.label});
        // Cleared so that the next round's check for an empty list and its exact comparison start
        // afresh.
        mDialogs->clear();
        ExpectTornDown();
        EXPECT_FALSE(SM().isRunningOffline());
        EXPECT_FALSE(LockHeld(c.key));
        EXPECT_STREQ(SM().ConnectedUnitPath("Mixer"), "/Mixer");
    }
}

// GoogleTest allows only letters, digits and underscores in a parameter name. Skipping the four
// characters "ZRX-" and putting "ZRX" in front turns "ZRX-64" into "ZRX64".
INSTANTIATE_TEST_SUITE_P(
    Types, OfflineRunTest,
    ::testing::Values(
        sOfflineCase{"ZRX-64", &cSystemManager::runOfflineBrindlet, nZRXUnitType::ZRX_64_BRINDLET, "ZRX64OfflineRunning", 64},
        sOfflineCase{"ZRX-32", &cSystemManager::runOfflineTovemark, nZRXUnitType::ZRX_32_TOVEMARK, "ZRX32OfflineRunning", 32},
        sOfflineCase{"ZRX-16", &cSystemManager::runOfflineDunmole, nZRXUnitType::ZRX_16_DUNMOLE, "ZRX16OfflineRunning", 16}),
    [](::testing::TestParamInfo<sOfflineCase> const& info) { return std::string("ZRX") + (info.param.label + 4); });

// Covers a cancel during the first stage, while the unit itself is still being built. The manager
// is at rest at once, but the unit and its lock live on until the build ends, whether another run
// follows or not.
TEST_F(ConnectTest, TheOfflineUnitIsBuiltOffTheGuiThreadAndACancelMeanwhileTakesItDown)
{
    // The click returns while the unit is still being built: connecting, busy, bare paths.
    SM().runOfflineBrindlet();
    // Still true because no event has been processed since the click.
    EXPECT_TRUE(SM().OfflineUnitBuilding());
    EXPECT_TRUE(SM().connectingToUnit());
    EXPECT_TRUE(SM().isBusy());
    EXPECT_STREQ(SM().ConnectedUnitPath("Mixer"), "Mixer");
    SM().cancelConnection();
    ExpectTornDown();
    EXPECT_STREQ(SM().ConnectedUnitPath("Mixer"), "/Mixer");
    // A second run waits for the abandoned unit to go: one unit at a time. Nothing of the
    // abandoned attempt (no link, lookup or answer) reaches the new unit's objects.
    cLogCapture log;
    // Another type than the abandoned one, so that the two locks and the unit type tell which unit
    // is standing afterwards.
    SM().runOfflineDunmole();
    ASSERT_TRUE(WaitForLogin(60000)) << Dialogs().join(" | ").toStdString();
    // Messages meant for the abandoned unit's objects but delivered to the new ones would show up
    // as these errors.
    EXPECT_EQ(log.ErrorCount("Add Parameter out of range"), 0);
    EXPECT_EQ(log.ErrorCount("Unknown Method"), 0);
    EXPECT_EQ(SM().connectedUnitType(), int(nZRXUnitType::ZRX_16_DUNMOLE));
    EXPECT_FALSE(LockHeld("ZRX64OfflineRunning"));
    EXPECT_TRUE(LockHeld("ZRX16OfflineRunning"));
    SM().cancelConnection();
    ExpectTornDown();

    // Cancelled and left alone: the unit that was being built goes once its build ends, with
    // its lock and every object it registered.
    SM().runOfflineBrindlet();
    SM().cancelConnection();
    // The manager already reports rest, yet the lock must stay as long as a unit of this type is
    // in memory.
    EXPECT_TRUE(LockHeld("ZRX64OfflineRunning")) << "held while the unit of its type still exists";
    ASSERT_TRUE(WaitFor([this] { return !SM().OfflineUnitBuilding(); }, 60000));
    EXPECT_FALSE(LockHeld("ZRX64OfflineRunning"));
    // The names still in the registry. An object left there would be found by the next unit's
    // lookups.
    QStringList const left = nOfflineUnit::RegisteredNames();
    EXPECT_FALSE(left.contains("Box Identification"));
    EXPECT_FALSE(left.contains("User Profile Manager"));
    // A condition that is never met simply lets events run for 300 ms, so that a late answer or
    // dialog has the chance to show itself before the checks.
    WaitFor([] { return false; }, 300);
    EXPECT_TRUE(Dialogs().isEmpty()) << Dialogs().join(" | ").toStdString();
    ExpectTornDown();
}

// The next stage: the unit is up and the login accepted, but connectedToUnit() is not reached yet.
TEST_F(ConnectTest, CancellingWhileTheBackendsAreBuiltTakesThemAndTheOfflineUnitDown)
{
    SM().runOfflineBrindlet();
    ASSERT_TRUE(WaitForLogin(60000)) << Dialogs().join(" | ").toStdString();
    // Makes sure that the cancel really falls into this stage. If the connection were already
    // complete, the test would prove nothing about it.
    ASSERT_TRUE(SM().connectingToUnit());
    ASSERT_NE(SM().audioPlaybackBackend(), nullptr);
    SM().cancelConnection();
    ExpectTornDown();
    // Gone without any wait, unlike a cancel during the unit's own build, where the lock stays
    // until that build has ended.
    EXPECT_FALSE(LockHeld("ZRX64OfflineRunning"));
    WaitFor([] { return false; }, 500);
    EXPECT_TRUE(Dialogs().isEmpty()) << Dialogs().join(" | ").toStdString();
    EXPECT_EQ(SM().ConnectionState(), cSystemManager::NOT_CONNECTED);
}

// The backends are built in turns of the event loop: a cancel between two turns stops the
// build there and takes down what the turns before built.
TEST_F(ConnectTest, CancellingBetweenTwoTurnsOfTheBuildStopsItAndTakesItDown)
{
    // Both flags are set in the queued slot below and read by the test body after the wait.
    bool cancelled = false;
    bool buildingAtCancel = false;
    // The first row's signal: the cancel is queued after the turn that made it.
    QObject::connect(&SM(), &cSystemManager::copyResetBackendChanged, &SM(), [&] {
        // The signal can also come when the backend is taken away, and it comes again in the
        // second run below. The null check and the flag limit the slot to a single cancel, at the
        // first backend made.
        if (cancelled || SM().copyResetBackend() == nullptr)
            return;
        cancelled = true;
        // Read before cancelling, since the cancel itself ends the build. It proves that the
        // cancel fell between two turns and not after the last one.
        buildingAtCancel = SM().BuildingStripsAndBanks();
        EXPECT_EQ(SM().PSUHub(), nullptr);   // the last row not built yet
        SM().cancelConnection();
    }, Qt::QueuedConnection);
    SM().runOfflineBrindlet();
    ASSERT_TRUE(WaitFor([&] { return cancelled; }, 60000)) << Dialogs().join(" | ").toStdString();
    EXPECT_TRUE(buildingAtCancel);
    ExpectTornDown();
    EXPECT_EQ(SM().copyResetBackend(), nullptr);
    // A channel strip stands for the rows after the first: none may be left, or built, after the
    // cancel.
    EXPECT_EQ(SM().inputChannelBackend(0), nullptr);
    // No later turn builds anything, nor logs in.
    WaitFor([] { return false; }, 500);
    EXPECT_FALSE(SM().BuildingStripsAndBanks());
    EXPECT_EQ(SM().MixerHub(), nullptr);
    EXPECT_EQ(SM().PSUHub(), nullptr);
    EXPECT_TRUE(mLogins->isEmpty());
    EXPECT_FALSE(LockHeld("ZRX64OfflineRunning"));

    // The next connection builds all of it.
    SM().runOfflineBrindlet();
    ASSERT_TRUE(WaitForLogin(60000)) << Dialogs().join(" | ").toStdString();
    ASSERT_TRUE(WaitFor([this] { return SM().connectedToUnit(); }, 60000));
    EXPECT_NE(SM().PSUHub(), nullptr);
    // Index 63 is the last of the 64 inputs of this type, so its presence shows that the strips
    // were built to the end.
    EXPECT_NE(SM().inputChannelBackend(63), nullptr);
}

// Follows a profile from the unit to the application's mirror of it, first with a damaged message
// and then with a real change. The offline unit is in this process, so its objects can be reached
// directly.
TEST_F(ConnectTest, AProfileChangedOnTheUnitReachesTheCurrentUser)
{
    SM().runOfflineDunmole();
    ASSERT_TRUE(WaitForLogin(60000)) << Dialogs().join(" | ").toStdString();
    mLogins->clear();

    // A damaged profile message (a version byte and nothing else) changes nothing.
    cUIUserProfileManager* mirror = SM().userProfileManager();
    ASSERT_NE(mirror, nullptr);
    {
        // Held only while a message is handed in by hand. The block ends before the test waits
        // again.
        cSyscallMessagesPollLocker lock;
        cTWNetMessage damaged(1);
        // The version is valid, so the message can only be turned down for what is missing after
        // it.
        damaged.GetDataBuffer()[0] = cUserProfile::MESSAGE_VERSION;
        damaged.mMethod = PARAMETER_BASE;
        mirror->EntrypointMessage(damaged);
    }
    ASSERT_NE(mirror->currentUserProfile(), nullptr);
    // Still the original administrator with the default password code: no part of the damaged
    // message was taken over.
    EXPECT_EQ(mirror->currentUserProfile()->userName(), QString("Admin"));
    EXPECT_EQ(mirror->currentUserProfile()->passwordValue(), cUserProfile::DefaultPasswordCode());

    // The administrator's password changes on the unit (as the profile page of another copy
    // would change it): the unit passes the profile on to the application's mirror.
    cUserProfile admin = cUserProfile::CreateAdminProfile();
    admin.SetPasswordCode(cSystemManager::EncryptPassword("changed"));
    {
        cSyscallMessagesPollLocker lock;
        // The unit's own profile object, found by its registered name, in contrast to the mirror
        // used above.
        cNetObject* unitProfiles = gRegistryRouter->GetObject(gRegistryRouter->FindHandle("User Profile Manager"));
        ASSERT_NE(unitProfiles, nullptr);
        cTWNetMessage message;
        cUserProfile::PackTWNetMessage(admin, message);
        message.mConnectionId = 0;
        message.mSource = 0;
        message.mDestination = unitProfiles->GetHandle();
        message.mMethod = PARAMETER_BASE;
        // Handed straight to the object, which is why the header fields above are filled in by
        // hand.
        unitProfiles->EntrypointMessage(message);
    }
    ASSERT_TRUE(WaitFor([this] { return !mLogins->isEmpty(); }, 5000));   // the current user's profile changed
    EXPECT_TRUE(SM().currentUserPermissions()->hasPermission(cUserProfile::CONFIG_PERMISSION));

    // The old, empty password must fail now. It would still work if the change had stayed on the
    // unit.
    SM().changeUser("Admin", "");
    EXPECT_EQ(Dialogs(), QStringList{"Invalid user/password"});
    mLogins->clear();
    SM().changeUser("Admin", "changed");
    // changeUser() answers before it returns, so no wait is needed. The one dialog on record is
    // the refusal of the old password.
    EXPECT_EQ(mLogins->count(), 1);
    EXPECT_EQ(Dialogs().size(), 1);
}

TEST_F(ConnectTest, TheOfflineLoginUsesTheStoredPasswordCode)
{
    // Stores a code that does not match the unit's default administrator password, so the
    // automatic offline login must fail.
    cSystemManager::SetOfflineLoginPassword("not the unit's");
    QSettings settings;
    // The setting holds the code and not the typed text: no piece of the password can be found in
    // it.
    EXPECT_EQ(settings.value(cSystemManager::OFFLINE_PASSWORD_SETTING).toString().indexOf("unit"), -1);
    SM().runOfflineDunmole();
    ASSERT_TRUE(WaitForDialog(60000));
    // The two spaces are right: the place of the address is empty for an offline unit.
    EXPECT_EQ(Dialogs(), QStringList{"Unable to connect to  (invalid Admin password)"});
    ExpectTornDown();

    settings.remove(cSystemManager::OFFLINE_PASSWORD_SETTING);   // the empty password again
    SM().runOfflineDunmole();
    EXPECT_TRUE(WaitForLogin(60000)) << Dialogs().join(" | ").toStdString();
}

// ---- the single-instance lock across processes

TEST_F(ConnectTest, ASecondCopyCannotRunTheSameOfflineTypeButAnother)
{
    // A separate process is needed because the lock is meant to work between copies of the
    // program. The wait below shows that this one took the ZRX-32 lock.
    cHelperProcess first("app_offline_instance", {"2"});
    ASSERT_TRUE(WaitFor([] { return LockHeld("ZRX32OfflineRunning"); }, 60000))
        << first.Lines().join(" | ").toStdString() << " exit " << first.Process().exitCode();

    SM().runOfflineTovemark();
    // The refusal comes within the call itself, with no event loop in between.
    ASSERT_EQ(Dialogs(), QStringList{OFFLINE_32_REFUSED}) << first.Lines().join(" | ").toStdString();
    EXPECT_FALSE((*mDialogs)[0].at(1).toBool());
    EXPECT_EQ(SM().OfflineUnit(), nullptr);
    EXPECT_EQ(SM().ConnectionState(), cSystemManager::NOT_CONNECTED);
    EXPECT_TRUE(LockHeld("ZRX32OfflineRunning"));   // the first copy's lock is untouched

    // The lock is per type, so a ZRX-16 may run beside the other copy's ZRX-32.
    SM().runOfflineDunmole();
    EXPECT_TRUE(SM().OfflineUnitExists());
    EXPECT_TRUE(WaitForLogin(60000)) << Dialogs().join(" | ").toStdString();
    // Just the earlier refusal; the second run added none.
    EXPECT_EQ(Dialogs().size(), 1);
}

TEST_F(ConnectTest, TheLockOfACrashedCopyDoesNotBlock)
{
    {
        cHelperProcess crashed("app_offline_instance", {"2"});
        ASSERT_TRUE(WaitFor([] { return LockHeld("ZRX32OfflineRunning"); }, 60000))
            << crashed.Lines().join(" | ").toStdString();
        crashed.Kill();   // SIGKILL: the segment is left behind, detached by nobody
    }
    // The kernel drops a dead process's attachment a moment after it ended: wait for that, so
    // that the segment is stale for certain (it exists, nobody is attached).
    ASSERT_TRUE(WaitFor([] { return Attachments("ZRX32OfflineRunning") == 0; }, 5000));
    // The segment still exists here with no process attached. The run has to take it over instead
    // of reading its existence as a running copy.
    SM().runOfflineTovemark();
    EXPECT_TRUE(SM().OfflineUnitExists());
    EXPECT_TRUE(WaitForLogin(60000)) << Dialogs().join(" | ").toStdString();
    EXPECT_TRUE(Dialogs().isEmpty());
}

// ---- a unit on the network

struct sLoginCase {
    char const* label;
    // Added to the fixed options of StartPeer(). An empty list leaves the peer with its usual
    // replies.
    QStringList peerOptions;
    char const* password;
    char const* dialog;       // nullptr: the login is accepted
    char const* dipWarning;   // when accepted
};

void PrintTo(sLoginCase const& c, std::ostream* os) { *os << c.label; }

// ConnectTest's fixture with one peer set-up and password, and the outcome expected from them.
class NetworkLoginTest : public ConnectTest, public ::testing::WithParamInterface<sLoginCase>
{
};

// Goes through reachability, identification, version and password against a unit in another
// process. The cases either end in a login or stop with exactly one dialog and everything taken
// down.
TEST_P(NetworkLoginTest, IdentifiesChecksTheVersionAndLogsIn)
{
    sLoginCase const c = GetParam();
    StartPeer(c.peerOptions);
    SM().connectToUnit("127.0.0.1", "Admin", c.password);
    EXPECT_EQ(SM().DiscoveryObject(), nullptr);   // the reachability test comes first
    EXPECT_TRUE(SM().connectingToUnit());
    // The address stands in for the name until the unit has identified itself; after a login the
    // unit's own name has replaced it.
    EXPECT_EQ(SM().connectedUnitName(), QString("127.0.0.1"));

    // Waits for either outcome, so that an unexpected one fails on the checks below and not on a
    // timeout.
    ASSERT_TRUE(WaitFor([this] { return !mLogins->isEmpty() || !mDialogs->isEmpty(); }, 30000));
    if (c.dialog == nullptr) {
        EXPECT_TRUE(Dialogs().isEmpty()) << Dialogs().join(" | ").toStdString();
        EXPECT_EQ(SM().connectedUnitName(), QString("Rehearsal Room"));
        EXPECT_EQ(SM().connectedUnitNameOrAddress(), QString("127.0.0.1"));
        EXPECT_EQ(SM().connectedUnitType(), int(nZRXUnitType::ZRX_32_TOVEMARK));
        EXPECT_EQ(SM().unitNumberOfInputs(), 32);
        EXPECT_EQ(SM().unitNumberOfExpanderReturns(), 12);   // expansion module 1
        EXPECT_TRUE(SM().hasAEC());
        EXPECT_EQ(SM().dIPSwitchWarning(), QString(c.dipWarning));
        EXPECT_NE(SM().userProfileManager(), nullptr);
        EXPECT_TRUE(SM().currentUserPermissions()->hasPermission(cUserProfile::CONFIG_PERMISSION));
    } else {
        ASSERT_EQ(Dialogs(), QStringList{c.dialog});
        EXPECT_TRUE((*mDialogs)[0].at(1).toBool());
        EXPECT_TRUE(mLogins->isEmpty());
        ExpectTornDown();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkLoginTest,
    ::testing::Values(
        sLoginCase{"Version131Accepted", {}, "", nullptr, "DIP Switches 1, 3, 5 Set"},
        sLoginCase{"LetterVersionAccepted",
                   {"--box-reply", "256=" + Hex("ZRX-32-Unit V1.9b - Rev. 1"), "--box-reply", "265=000000000001"},
                   "",
                   nullptr,
                   "DIP Switch 6 Set"},
        sLoginCase{"Version132Refused",
                   {"--box-reply", "256=" + Hex("ZRX-32-Unit V1.32 - Rev. 76070")},
                   "",
                   "Unable to connect to 127.0.0.1 (Incompatible version)",
                   nullptr},
        sLoginCase{"Major2WithLetterRefused",
                   {"--box-reply", "256=" + Hex("ZRX-32-Unit V2.3a - Rev. 1")},
                   "",
                   "Unable to connect to 127.0.0.1 (Incompatible version)",
                   nullptr},
        sLoginCase{"WrongPasswordRefused", {}, "not the password",
                   "Unable to connect to 127.0.0.1 (invalid Admin password)", nullptr}),
    [](::testing::TestParamInfo<sLoginCase> const& info) { return std::string(info.param.label); });

// No unit is started, so the attempt must be ended by the reachability test. The wait is that
// test's own limit plus two seconds of slack.
TEST_F(ConnectTest, NothingAnsweringTimesOut)
{
    SM().connectToUnit("127.0.0.2", "Admin", "");
    ASSERT_TRUE(WaitForDialog(cDottedIPAddressConnectionCheck::TIMEOUT_MS + 2000));
    EXPECT_EQ(Dialogs(), QStringList{"Unable to connect to 127.0.0.2 (Timed out)"});
    ExpectTornDown();
}

TEST_F(ConnectTest, AnUnansweredEnquiryEndsAtItsLimit)
{
    // This peer can be reached but leaves the identification enquiry unanswered, so the attempt
    // gets past the first stage and hangs in the second.
    StartPeer({"--box-silent"});
    // The first limit is in ticks: 50 of them make one second, so a tick is 20 ms.
    SM().SetConnectWaitLimits(50, 1000);   // one second of enquiry
    SM().connectToUnit("127.0.0.1", "Admin", "");
    ASSERT_TRUE(WaitForDialog(15000));
    EXPECT_EQ(Dialogs(), QStringList{"Unable to connect to 127.0.0.1 (Timed out)"});
    ExpectTornDown();
}

TEST_F(ConnectTest, MissingUserProfilesEndTheAttempt)
{
    // A unit that identifies itself but has no user profiles to log in with.
    mPeer = std::make_unique<cHelperProcess>("twnet_peer", QStringList{"--quiet", "--box-identification"});
    ASSERT_FALSE(mPeer->WaitForLine("^READY", 30000).isEmpty());
    // Keeps the normal enquiry limit and shortens only the second one, the limit that ends this
    // attempt after the identification has succeeded.
    SM().SetConnectWaitLimits(cSystemManager::DEFAULT_ENQUIRY_TIME_LIMIT_TICKS, 1500);
    SM().connectToUnit("127.0.0.1", "Admin", "");
    ASSERT_TRUE(WaitForDialog(20000));
    EXPECT_EQ(Dialogs(), QStringList{"Unable to connect to 127.0.0.1 (Timed out)"});
    ExpectTornDown();
}

TEST_F(ConnectTest, ConnectingCanBeCancelledInEveryStage)
{
    // The silent unit holds the attempt in the identification stage, so it cannot run on to the
    // login before the cancel comes.
    StartPeer({"--box-silent"});
    struct sStage {
        char const* label;
        std::function<bool(cSystemManager&)> reached;
    };
    // Each stage has a test of whether it has been reached. The first is true from the start, so
    // that cancel follows directly on connectToUnit(); the second waits for the discovery object,
    // which appears once the unit has proved reachable.
    sStage const stages[] = {
        {"reachability test", [](cSystemManager&) { return true; }},
        {"identification", [](cSystemManager& sm) { return sm.DiscoveryObject() != nullptr; }},
    };
    for (sStage const& stage : stages) {
        SCOPED_TRACE(stage.label);
        SM().connectToUnit("127.0.0.1", "Admin", "");
        ASSERT_TRUE(WaitFor([&] { return stage.reached(SM()); }, 10000));
        SM().cancelConnection();
        ExpectTornDown();
        WaitFor([] { return false; }, 500);   // nothing of the attempt comes back later
        EXPECT_TRUE(Dialogs().isEmpty()) << Dialogs().join(" | ").toStdString();
        EXPECT_EQ(SM().ConnectionState(), cSystemManager::NOT_CONNECTED);
    }
}

TEST_F(ConnectTest, AfterTheLoginUsersChangeAndOnlyTheUnitsConnectionCounts)
{
    // Template show files of the unit's type: only the .cfg files are offered.
    QDir const templates(cFileLocations::TemplateShowPath(nZRXUnitType::ZRX_32_TOVEMARK));
    // Creates the template folder and, in the same call, a directory whose name ends in .cfg. That
    // directory must not be offered as a show file.
    ASSERT_TRUE(templates.mkpath(templates.filePath("folder.cfg")));
    for (char const* name : {"Lecture.cfg", "Gala.cfg", "notes.txt"}) {
        QFile file(templates.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    StartPeer({});
    SM().connectToUnit("127.0.0.1", "Admin", "");
    ASSERT_TRUE(WaitForLogin(30000)) << Dialogs().join(" | ").toStdString();
    QStringList offered = SM().templateConfigList();
    // Sorted so that the check does not depend on the order in which the files are listed.
    offered.sort();
    EXPECT_EQ(offered, (QStringList{"Gala.cfg", "Lecture.cfg"}));
    mLogins->clear();

    SM().changeUser("Admin", "wrong");
    EXPECT_EQ(Dialogs(), QStringList{"Invalid user/password"});
    EXPECT_FALSE((*mDialogs)[0].at(1).toBool());
    EXPECT_TRUE(mLogins->isEmpty());
    // A refused change leaves the session as it was, and the right password still works
    // afterwards.
    SM().changeUser("Admin", "");
    EXPECT_EQ(mLogins->count(), 1);
    mDialogs->clear();

    UWORD const box = SM().DiscoveryObject()->GetBoxConnectionId();
    // A neighbouring id, zero and the invalid id: reports about any of these connections must not
    // end the session with the unit.
    for (UWORD other : {UWORD(box + 1), UWORD(0), INVALID_CONNECTION_ID}) {
        SM().HostLostComms(other, "other");
        SM().HostDisconnected(other, "other");
    }
    EXPECT_TRUE(Dialogs().isEmpty());
    EXPECT_NE(SM().ConnectionState(), cSystemManager::NOT_CONNECTED);

    // The same report with the unit's own id ends the session. The dialog names the unit as it
    // identified itself, although the name passed in is empty.
    SM().HostLostComms(box, "");
    EXPECT_EQ(Dialogs(), QStringList{"Lost connection to Rehearsal Room"});
    ExpectTornDown();
}

struct sEndCase {
    char const* label;
    bool named;       // the unit reports a name (else an empty one, as a unit being updated)
    bool peerQuits;   // the peer closes with BYE; else its keep-alives stop (lost comms)
    char const* told;
};

void PrintTo(sEndCase const& c, std::ostream* os) { *os << c.label; }

// ConnectTest's fixture with one way for an established connection to end.
class ConnectionEndTest : public ConnectTest, public ::testing::WithParamInterface<sEndCase>
{
};

TEST_P(ConnectionEndTest, TheUserIsToldHowTheConnectionEnded)
{
    sEndCase const c = GetParam();
    // Seventeen zero bytes as the reply make an empty name, which the check after the login
    // confirms.
    StartPeer(c.named ? QStringList{} : QStringList{"--box-reply", "259=" + QByteArray(17, '\0').toHex()});
    SM().connectToUnit("127.0.0.1", "Admin", "");
    ASSERT_TRUE(WaitForLogin(30000)) << Dialogs().join(" | ").toStdString();
    EXPECT_EQ(SM().connectedUnitName(), QString(c.named ? "Rehearsal Room" : ""));
    QSignalSpy popupsClosed(&SM(), &cSystemManager::forceCloseAllPopups);
    // In the lost-comms case the peer keeps running. The manager is told directly, with the id of
    // the unit's connection, which spares the test the wait for a real timeout.
    if (c.peerQuits)
        mPeer->Command("quit");
    else
        SM().HostLostComms(SM().DiscoveryObject()->GetBoxConnectionId(), "");
    ASSERT_TRUE(WaitForDialog(15000));
    EXPECT_EQ(Dialogs(), QStringList{c.told});
    EXPECT_TRUE((*mDialogs)[0].at(1).toBool());
    // Popups are closed once in every case but the goodbye of an unnamed unit: 1 for the named
    // goodbye, 0 for the unnamed goodbye, 1 for the lost comms.
    EXPECT_EQ(popupsClosed.count(), c.named || !c.peerQuits ? 1 : 0);
    ExpectTornDown();
}

// The fourth combination, lost comms to a named unit, is checked at the end of
// AfterTheLoginUsersChangeAndOnlyTheUnitsConnectionCounts.
INSTANTIATE_TEST_SUITE_P(
    Ends, ConnectionEndTest,
    ::testing::Values(sEndCase{"ByeFromANamedUnit", true, true, "Disconnected from Rehearsal Room"},
                      sEndCase{"ByeFromAnUnnamedUnit", false, true, "Unit being updated is rebooting"},
                      sEndCase{"LostCommsToAnUnnamedUnit", false, false, "Warning: Lost comms to unit selected for update"}),
    [](::testing::TestParamInfo<sEndCase> const& info) { return std::string(info.param.label); });

TEST_F(ConnectTest, AKilledUnitTearsEverythingDown)
{
    // A program hosting a fuller unit than the fixture's peer, so that the connection can be
    // completed, backends and mixer included.
    mPeer = std::make_unique<cHelperProcess>("offline_unit", QStringList{"1"});
    ASSERT_FALSE(mPeer->WaitForLine("^READY", 60000).isEmpty());
    SM().connectToUnit("127.0.0.1", "Admin", "");
    ASSERT_TRUE(WaitForLogin(60000)) << Dialogs().join(" | ").toStdString();
    ASSERT_TRUE(WaitFor([this] { return SM().connectedToUnit(); }, 60000));
    EXPECT_NE(SM().audioPlaybackBackend(), nullptr);
    EXPECT_NE(SM().MixerHub(), nullptr);
    EXPECT_FALSE(SM().isRunningOffline());
    // Kept now, because the teardown empties the name before the dialog is compared.
    QString const name = SM().connectedUnitName();
    ASSERT_FALSE(name.isEmpty());

    mPeer->Kill();
    ASSERT_TRUE(WaitForDialog(40000));
    QString const told = Dialogs().value(0);
    // Either text is right: a killed process may be noticed by its closed connection or by its
    // silence.
    EXPECT_TRUE(told == "Disconnected from " + name || told == "Lost connection to " + name) << told.toStdString();
    ExpectTornDown();
}

TEST_F(ConnectTest, DisconnectingFromANetworkUnitAsksItOnceAndTearsDown)
{
    mPeer = std::make_unique<cHelperProcess>("offline_unit", QStringList{"2"});
    ASSERT_FALSE(mPeer->WaitForLine("^READY", 60000).isEmpty());
    SM().connectToUnit("127.0.0.1", "Admin", "");
    // A dialog ends the wait too, so that a failed attempt is reported with its text by the next
    // check.
    ASSERT_TRUE(WaitFor([this] { return SM().connectedToUnit() || !mDialogs->isEmpty(); }, 60000));
    ASSERT_TRUE(SM().connectedToUnit()) << Dialogs().join(" | ").toStdString();
    QString const name = SM().connectedUnitName();

    SM().disconnectFromUnit();
    SM().disconnectFromUnit();   // while the first is under way: nothing more
    ASSERT_TRUE(WaitForDialog(15000));
    // Leaves time for a second dialog, which the second disconnect call would cause if it were not
    // ignored.
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(Dialogs(), QStringList{"Disconnected from " + name});
    ExpectTornDown();
}

// ---- the pieces

TEST(ConnectPieces, PasswordsAreEncodedFromSixteenLatin1Characters)
{
    // Builds the expected code independently of the system manager: the text is padded with
    // spaces, or cut, to exactly 16 bytes and then encrypted. "secret" becomes six letters and ten
    // spaces, and the 20 letters of "abcdefghijklmnopqrst" are cut after the "p".
    auto code = [](QByteArray block) {
        block = block.leftJustified(16, ' ', true);
        return cEncryption::EncryptPassword(reinterpret_cast<UBYTE const*>(block.constData()));
    };
    struct sCase {
        QString password;
        unsigned int expected;
    } const cases[] = {
        {QString(), cUserProfile::DefaultPasswordCode()},
        {QString(), code("")},
        {"secret", code("secret")},
        {"abcdefghijklmnopqrst", code("abcdefghijklmnop")},
        {QString::fromUtf8("caf\xc3\xa9"), code("caf\xe9")},
        {QString::fromUtf8("a\xe2\x82\xac" "b"), code(QByteArray("a\0b", 3))},   // above Latin-1: 0
    };
    // The accented letter arrives as two UTF-8 bytes and must count as the single byte E9. The
    // euro sign has no Latin-1 byte and becomes 0 without ending the text; the expected block
    // therefore gives its length of 3, as a plain literal would stop at the zero. The "b" stands
    // in its own literal because it would otherwise be read as part of the hex escape.
    for (sCase const& c : cases)
        EXPECT_EQ(cSystemManager::EncryptPassword(c.password), c.expected) << c.password.toStdString();
    // Upper and lower case must lead to different codes.
    EXPECT_NE(cSystemManager::EncryptPassword("secret"), cSystemManager::EncryptPassword("Secret"));
}

TEST(ConnectPieces, TheReachabilityTestSaysByeOrFails)
{
    QTcpServer unit;
    ASSERT_TRUE(unit.listen(QHostAddress::LocalHost, cDottedIPAddressConnectionCheck::UNIT_PORT));
    QByteArray received;
    QObject::connect(&unit, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = unit.nextPendingConnection();
        // Adds up what arrives, since TCP may deliver the goodbye in more than one piece.
        QObject::connect(s, &QTcpSocket::readyRead, [s, &received] { received += s->readAll(); });
    });

    // An address is kept in 16 bytes: a longer text is cut and reaches nothing.
    struct sCase {
        char const* host;
        // Fifteen characters and a terminating zero fill the 16 bytes, so the 18 characters of
        // "127.0.0.1234567890" are cut to "127.0.0.1234567".
        char const* kept;
        bool reachable;
    } const cases[] = {{"127.0.0.1", "127.0.0.1", true},
                       {"127.0.0.3", "127.0.0.3", false},
                       {"127.0.0.1234567890", "127.0.0.1234567", false}};
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.host);
        received.clear();
        cDottedIPAddressConnectionCheck check(c.host, nullptr);
        EXPECT_EQ(check.Host(), QByteArray(c.kept));
        QSignalSpy success(&check, &cDottedIPAddressConnectionCheck::ConnectedSuccessSignal);
        QSignalSpy failure(&check, &cDottedIPAddressConnectionCheck::ConnectionFailureSignal);
        check.RunTest();
        EXPECT_TRUE(WaitUntil([&] { return success.count() + failure.count() > 0; },
                              cDottedIPAddressConnectionCheck::TIMEOUT_MS + 2000, false));
        // Exactly one of the two signals, and only once.
        EXPECT_EQ(success.count(), c.reachable ? 1 : 0);
        EXPECT_EQ(failure.count(), c.reachable ? 0 : 1);
        EXPECT_EQ(check.Succeeded(), c.reachable);
        // A reachable unit must also be sent the goodbye message, so that the test connection is
        // closed properly on its side. It can arrive after the success signal, hence the separate
        // wait.
        if (c.reachable)
            EXPECT_TRUE(WaitUntil([&] { return received == cConnectionBaseQt::GetByeMessage(); }, 3000, false))
                << received.toHex().toStdString();
    }
}

TEST_F(ConnectTest, ABootFailureIsToldOnceTheUnitsOwnLogHasArrived)
{
    mPeer = std::make_unique<cHelperProcess>(
        "eventlog_peer", QStringList{"--server", "--box-identification", "--box-reply", "257=02"});
    ASSERT_FALSE(mPeer->WaitForLine("^READY", 30000).isEmpty());
    // The entry is in the unit's log before the application connects, so it can only get there by
    // being fetched.
    mPeer->Command("add 3 mixer logic did not load");
    int unitEventsWhenTold = -1;
    // Takes the number of unit events at the very moment the dialog is raised; a count read after
    // the wait could include events that came later. It stays -1 if no dialog is shown.
    QObject::connect(&SM(), &cSystemManager::showMainDialogSignal,
                     [&] { unitEventsWhenTold = SM().eventLogUnit().size(); });
    SM().connectToUnit("127.0.0.1", "Admin", "");
    ASSERT_TRUE(WaitForDialog(20000));
    EXPECT_EQ(Dialogs(), QStringList{"Error connecting to 127.0.0.1...\nHardware failure: Failed to program Mixer FPGA"});
    // The failure is announced only after at least one entry of the unit's log is there to be
    // read.
    EXPECT_GT(unitEventsWhenTold, 0);
    ExpectTornDown();
}

TEST_F(ConnectTest, DestroyedWhileConnectingItLetsTheOfflineUnitAndItsLockGo)
{
    SM().runOfflineBrindlet();
    ASSERT_TRUE(SM().OfflineUnitExists());
    // Destroys the manager with the attempt still under way and without a cancel, so its
    // destructor has to deal with the unit.
    mSystemManager.reset();
    // Objects released with deleteLater() need an event loop to go. None runs here, so their
    // deletion is carried out by hand before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // No wait stands before this check: once the manager is gone, the unit, its lock and its
    // registered names must be gone as well.
    EXPECT_FALSE(LockHeld("ZRX64OfflineRunning"));
    QStringList const left = nOfflineUnit::RegisteredNames();
    EXPECT_FALSE(left.contains("Box Identification"));
    EXPECT_FALSE(left.contains("User Profile Manager"));
    EXPECT_FALSE(left.contains(DISCOVERY_OBJECT_NAME));
}

}  // namespace test_connect
