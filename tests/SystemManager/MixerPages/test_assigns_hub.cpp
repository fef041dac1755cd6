// The assigns hub on a real offline unit in this process, built by the system manager with
// the rest of the unit's backends: the unit's assignments show in the hub (its signals on the
// GUI thread), the hub's edits reach the unit's mixers, group flags go out only when they
// change and always whole, and what is out of range — a short message, a crosspoint beyond
// the unit, an index a caller got wrong — changes nothing. Last, the same hub on a unit in
// another program, reached over loopback.
#include "ConnectedUnitFixture.h"
#include "HelperProcess.h"
#include "LogCapture.h"
#include "OfflineUnit.h"
#include "RecordingNetObject.h"

#include "SystemManager/MixerPages/AssignsHub.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "UnitFirmware/Core/Mixing/ExpanderReturnMixer.h"
#include "UnitFirmware/Core/Mixing/MixMixer.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace test_assigns_hub {

namespace
{

// The counts handed to PretendConnecting, so the valid indices are 0 to 15 for inputs and zones
// and 0 to 3 for returns. The tests also use the constants themselves as the first index that must
// be refused.
constexpr int INPUTS = 16;
constexpr int MIXES = 16;
constexpr int RETURNS = 4;
constexpr int GROUPS = 32;

// The mixer numbers crosspoints in rows of 64 zones per input, even on a unit with 16: input 2,
// zone 4 is 0x82E0 + 128 + 4 = 0x8364.
UWORD CrosspointGroupsParam(int input, int zone) { return UWORD(0x82E0 + 64 * input + zone); }

// One byte per group, 1 for a member and 0 otherwise, as group messages carry them. An empty list
// still gives 32 zero bytes, which means "no groups" and is not an empty message. A shorter length
// makes a cut-off message; the groups listed must then lie below it.
QByteArray Flags(std::initializer_list<int> groups, int length = GROUPS)
{
    QByteArray bytes(length, '\0');
    for (int g : groups)
        bytes[g] = 1;
    return bytes;
}

// The same flags in the form the hub's calls take and return, at full length.
QVector<bool> FlagVector(std::initializer_list<int> groups)
{
    QVector<bool> flags(GROUPS, false);
    for (int g : groups)
        flags[g] = true;
    return flags;
}

// A network object of a test that reaches a unit object as another client would.
class cTestClient : public cRecordingNetObject
{
public:
    explicit cTestClient(char const* name) : cRecordingNetObject(name, 16) {}
    // Sends bytes as parameter n to every object linked to it (the linked unit object).
    void Tell(UWORD parameter, QByteArray const& data)
    {
        cSyscallMessagesPollLocker lock;
        cTWNetMessage m(static_cast<UWORD>(data.size()));
        m.mConnectionId = LOCAL_CONNECTION_ID;
        // The client names itself as both source and destination: the links, not an address in the
        // message, decide who receives it.
        m.mDestination = GetHandle();
        m.mSource = GetHandle();
        // Client() links ids[k] to the client's parameter PARAMETER_BASE + k, so the number given
        // here is the position in that list and not the unit's own parameter number.
        m.mMethod = UWORD(PARAMETER_BASE + parameter);
        for (int i = 0; i < data.size(); ++i)
            m.SetDataBufferUBYTE(static_cast<UBYTE>(data[i]), i);
        InformOtherObjects(m);
    }
};

// SetUp builds the unit and reports its counts, but the strips and the links wait for Connect().
// That lets a test put assignments on the unit beforehand, or connect first and watch the changes
// arrive.
class cAssignsHubTest : public cConnectedUnitFixture<>
{
protected:
    void SetUp() override
    {
        cConnectedUnitFixture::SetUp();
        ASSERT_TRUE(BuildUnit(nZRXUnitType::ZRX_16_DUNMOLE));
        // The hub takes its table sizes from these reported counts, within its own limits.
        TSM().PretendConnecting(mUnit, nZRXUnitType::ZRX_16_DUNMOLE, INPUTS, MIXES, RETURNS, 0);
    }
    void ReleaseTestObjects() override
    {
        // The fixture owns the clients that tests add to mClients; clearing the list afterwards
        // leaves no pointer to a deleted one.
        for (cTestClient* client : mClients)
            delete client;
        mClients.clear();
    }

    // The unit's backends built and linked, and every queued answer taken on this thread.
    cAssignsHub& Connect()
    {
        SM().CreateStripsAndBanks();
        // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT's bare
        // return. After a failure here the code runs on and still dereferences the hub below.
        EXPECT_TRUE(WaitFor([this] { return SM().connectedToUnit(); }, 60000));
        EXPECT_TRUE(WaitForBuilder());
        Settle();
        return *SM().AssignsHub();
    }

    // Lets the message-poll thread deliver what is queued and this thread take its signals.
    static void Settle()
    {
        // Taking and releasing the lock waits out a delivery in progress, and processEvents then
        // runs the signals queued for this thread. Several rounds are made because handling one
        // signal can cause another message. Tests call this before checking that something did not
        // happen, where there is no condition to wait for.
        for (int i = 0; i < 20; ++i) {
            SyscallMessagesPollLock();
            SyscallMessagesPollUnLock();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    // A client whose parameter k is linked both ways to parameter ids[k] of a unit object
    // (or, with fromSource, takes what parameter ids[k] of that object sends).
    cTestClient* Client(char const* name, char const* object, QList<UWORD> const& ids)
    {
        cTestClient* client = nullptr;
        {
            // The client and its link commands are made under one lock, in a block of its own: the
            // lock must be free again before WaitForBuilder, or the wait would keep the poll
            // thread out.
            cSyscallMessagesPollLocker lock;
            client = new cTestClient(name);
            mClients << client;
            // An empty list makes a client without links, which can still send straight to a
            // handle.
            for (int k = 0; k < ids.size(); ++k) {
                sParameterLinkingCommand command(object, ids.at(k), name, UWORD(PARAMETER_BASE + k), false, false,
                                                 false);
                gSystemBuilder->AddLinkCommandToList(command, true);
            }
        }
        EXPECT_TRUE(WaitForBuilder());
        return client;
    }

    template <class tObject> static tObject* UnitObject(char const* name)
    {
        cSyscallMessagesPollLocker lock;
        // Null when the object is of another type, so callers check the result. The lock ends with
        // this call: anything read later through the pointer has to go through OnUnit.
        return dynamic_cast<tObject*>(gRegistryRouter->GetObject(gRegistryRouter->FindHandle(name)));
    }

    // Reads the unit's state under the message-poll lock.
    static bool OnUnit(std::function<bool()> const& read)
    {
        // The lock is held for a single read. Inside WaitFor it is taken afresh on every try,
        // which leaves the poll thread room to deliver the change being waited for.
        cSyscallMessagesPollLocker lock;
        return read();
    }

    // Owned here and deleted by ReleaseTestObjects.
    QList<cTestClient*> mClients;
};

// ---- across the link to the unit

TEST_F(cAssignsHubTest, TheUnitsAssignmentsFillTheHubWhenItLinks)
{
    // Tell's numbers 0 to 3 follow this list: groups of crosspoint 2/4, input 6 in group 9, input
    // 1 to zone 3, zone 5 in group 12. Group tables have rows of 32, so input 6, group 9 is 0x72E0
    // + 192 + 9 = 0x73A9; 64 such rows take 0x800 numbers and end where the zone groups begin, at
    // 0x7AE0.
    cTestClient* other = Client("Test Mixer Client", "Mixer",
                                {CrosspointGroupsParam(2, 4), UWORD(0x72E0 + 32 * 6 + 9), UWORD(0x5000 + 64 * 1 + 3),
                                 UWORD(0x7AE0 + 32 * 5 + 12)});
    other->Tell(0, Flags({1, 30}));
    other->Tell(1, QByteArray(1, '\1'));
    other->Tell(2, QByteArray(1, '\1'));
    other->Tell(3, QByteArray(1, '\1'));
    cMixer* mixer = UnitObject<cMixer>("Mixer");
    ASSERT_NE(mixer, nullptr);
    // The flags must be in the mixer before Connect, so that it is the linking itself, and not a
    // later change, that brings them into the hub.
    ASSERT_TRUE(WaitFor([mixer] { return OnUnit([mixer] { return mixer->GetInput(2)->mXPointGroups[4][30] != 0; }); }));

    cAssignsHub& hub = Connect();
    EXPECT_EQ(hub.NumberOfInputs(), INPUTS);
    EXPECT_EQ(hub.NumberOfMixes(), MIXES);
    EXPECT_EQ(hub.NumberOfExpanderReturns(), RETURNS);
    EXPECT_EQ(hub.crosspointToGroupsVector(2, 4), FlagVector({1, 30}));
    // Group -1 asks whether the crosspoint has any group at all.
    EXPECT_TRUE(hub.crosspointToGroup(2, 4, -1));
    EXPECT_TRUE(hub.crosspointToGroups(2, 4));
    EXPECT_TRUE(hub.crosspointToGroup(2, 4, 30));
    EXPECT_FALSE(hub.crosspointToGroup(2, 4, 0));
    // The neighbouring zone stays clear, as do group 8 of input 6 and the swapped pair 3/1 below:
    // a slip in the row arithmetic or exchanged indices would show here.
    EXPECT_FALSE(hub.crosspointToGroup(2, 5, -1));
    EXPECT_TRUE(hub.inputToGroup(6, 9));
    EXPECT_FALSE(hub.inputToGroup(6, 8));
    EXPECT_TRUE(hub.inputToZone(1, 3));
    EXPECT_FALSE(hub.inputToZone(3, 1));
    EXPECT_TRUE(hub.zoneToGroup(5, 12));
}

TEST_F(cAssignsHubTest, AChangeOnTheUnitReachesTheHubsListenersOnTheGuiThread)
{
    // Connected before the clients send anything, so each assignment below arrives as a change and
    // is signalled.
    cAssignsHub& hub = Connect();
    cTestClient* other = Client("Test Mixer Client", "Mixer",
                                {CrosspointGroupsParam(2, 4), UWORD(0x7AE0 + 32 * 5 + 12), UWORD(0x72E0 + 32 * 3 + 0)});
    // The mix mixer numbers its zone-to-zone sends from 0x5000, as the mixer does its
    // input-to-zone switches; only the object name tells them apart. Zone 6 to zone 2 is 0x5000 +
    // 384 + 2 = 0x5182.
    cTestClient* mixOther = Client("Test Mix Mixer Client", "Mix Mixer", {UWORD(0x5000 + 64 * 6 + 2)});
    cTestClient* returnOther = Client("Test Return Client", "Expander Return Mixer", {UWORD(0x3000 + 64 * 3 + 9)});

    QThread* const gui = QCoreApplication::instance()->thread();
    QList<QString> seen;
    // The lambdas below are connected without a context object, so Qt calls them directly in the
    // thread that emits. A signal from the poll thread would therefore get the suffix here and
    // fail the comparison of the list.
    auto record = [&seen, gui](QString const& what) {
        seen << (QThread::currentThread() == gui ? what : what + " off the GUI thread");
    };
    QObject::connect(&hub, &cAssignsHub::crosspointToGroupsChanged, [&](int i, int z) {
        record(QStringLiteral("groups %1/%2").arg(i).arg(z));
    });
    QObject::connect(&hub, &cAssignsHub::zoneToGroupChanged, [&](int z, int g) {
        record(QStringLiteral("zone %1 group %2").arg(z).arg(g));
    });
    QObject::connect(&hub, &cAssignsHub::inputToGroupChanged, [&](int i, int g) {
        record(QStringLiteral("input %1 group %2").arg(i).arg(g));
    });
    QObject::connect(&hub, &cAssignsHub::zoneToZoneChanged, [&](int f, int t) {
        record(QStringLiteral("zone %1 to %2").arg(f).arg(t));
    });
    QObject::connect(&hub, &cAssignsHub::expanderToZoneChanged, [&](int r, int z) {
        record(QStringLiteral("return %1 to %2").arg(r).arg(z));
    });
    // This call takes the zone first and then the input, the reverse of the hub's order: it is the
    // hub's crosspoint 2/4.
    cZoneInputCrossBackend* crosspoint = SM().zoneInputCrossBackend(4, 2);
    ASSERT_NE(crosspoint, nullptr);
    QSignalSpy summary(crosspoint, &cZoneInputCrossBackend::groupGainSummaryChanged);

    other->Tell(0, Flags({7}));
    ASSERT_TRUE(WaitFor([&] { return hub.crosspointToGroup(2, 4, 7); }));
    EXPECT_EQ(hub.crosspointToGroupsVector(2, 4), FlagVector({7}));
    EXPECT_EQ(summary.count(), 1);
    other->Tell(1, QByteArray(1, '\1'));
    other->Tell(2, QByteArray(1, '\1'));
    mixOther->Tell(0, QByteArray(1, '\1'));
    returnOther->Tell(0, QByteArray(1, '\1'));
    // Five entries are the group change above and the four relations just sent. Settle then gives
    // a surplus signal time to arrive, and comparing the whole list checks order and number as
    // well.
    ASSERT_TRUE(WaitFor([&] { return seen.size() >= 5; }));
    Settle();
    EXPECT_EQ(seen, (QList<QString>{"groups 2/4", "zone 5 group 12", "input 3 group 0", "zone 6 to 2", "return 3 to 9"}));
    EXPECT_TRUE(hub.zoneToGroup(5, 12));
    EXPECT_TRUE(hub.inputToGroup(3, 0));
    EXPECT_TRUE(hub.zoneToZone(6, 2));
    EXPECT_TRUE(hub.expanderToZone(3, 9));

    // Clearing the last group on the unit clears the crosspoint's any-group flag.
    other->Tell(0, Flags({}));
    ASSERT_TRUE(WaitFor([&] { return !hub.crosspointToGroup(2, 4, -1); }));
    EXPECT_FALSE(hub.crosspointToGroups(2, 4));
    // One summary for setting the flags and one for clearing them: the four other relations in
    // between did not touch this crosspoint's summary.
    EXPECT_EQ(summary.count(), 2);
}

TEST_F(cAssignsHubTest, EditsThroughTheHubReachTheUnitsMixers)
{
    cAssignsHub& hub = Connect();
    cMixer* mixer = UnitObject<cMixer>("Mixer");
    cMixMixer* mixMixer = UnitObject<cMixMixer>("Mix Mixer");
    cExpanderReturnMixer* returns = UnitObject<cExpanderReturnMixer>("Expander Return Mixer");
    ASSERT_NE(mixer, nullptr);
    ASSERT_NE(mixMixer, nullptr);
    ASSERT_NE(returns, nullptr);

    // Of the seven edits below only setInputToZone may raise this signal. It is counted without
    // running the event loop, so the hub has to emit within the call.
    QSignalSpy zones(&hub, &cAssignsHub::inputToZoneChanged);
    hub.setCrosspointToGroup(2, 4, 20, true);
    // Groups 0 and 31 are the two ends of the flag message, so an offset or a lost last byte would
    // show on the unit.
    hub.setCrosspointToGroups(6, 10, FlagVector({0, 31}));
    hub.setInputToZone(6, 8, true);
    hub.setInputToGroup(4, 1, true);
    hub.setZoneToGroup(3, 31, true);
    hub.setZoneToZone(1, 6, true);
    hub.setExpanderToZone(2, 5, true);
    ASSERT_EQ(zones.count(), 1);
    EXPECT_EQ(zones.at(0), (QList<QVariant>{6, 8}));

    // Group flags go at once; the driver relations on the next action tick.
    EXPECT_TRUE(WaitFor([&] {
        return OnUnit([&] {
            auto const* in2 = mixer->GetInput(2);
            auto const* in6 = mixer->GetInput(6);
            return in2->mXPointGroups[4][20] && in6->mXPointGroups[10][0] && in6->mXPointGroups[10][31] &&
                   in6->mXPointOn[8] && mixer->GetInput(4)->mGroups[1] && mixer->GetZone(3)->mGroups[31] &&
                   mixMixer->GetSendOn(1, 6) && returns->GetOn(2, 5);
        });
    }));
    // Putting crosspoint 2/4 into a group must not route it, and the groups between 0 and 31 must
    // stay off.
    EXPECT_TRUE(OnUnit([&] { return !mixer->GetInput(6)->mXPointGroups[10][1] && !mixer->GetInput(2)->mXPointOn[4]; }));

    // And back off.
    hub.setCrosspointToGroup(2, 4, 20, false);
    hub.setInputToZone(6, 8, false);
    EXPECT_TRUE(WaitFor([&] {
        return OnUnit([&] { return !mixer->GetInput(2)->mXPointGroups[4][20] && !mixer->GetInput(6)->mXPointOn[8]; });
    }));
    EXPECT_FALSE(hub.inputToZone(6, 8));
}

// ---- what the hub sends, and when

TEST_F(cAssignsHubTest, GroupFlagsGoOutOnlyWhenTheyChangeAndAlwaysWhole)
{
    // The expected traffic depends on the crosspoint having no groups at the start.
    cAssignsHub& hub = Connect();
    // A listener on the hub's own parameter of crosspoint 2/4 sees every message it sends.
    cTestClient* listener = nullptr;
    {
        cSyscallMessagesPollLocker lock;
        listener = new cTestClient("Test Hub Listener");
        mClients << listener;
        // Crosspoint 2/4 is number 0x1000 + 128 + 4 = 0x1084 on the hub. Linking to the hub and
        // not to the mixer shows what the hub itself sends.
        sParameterLinkingCommand command(cAssignsHub::OBJECT_NAME, UWORD(0x1000 + 64 * 2 + 4), "Test Hub Listener",
                                         UWORD(PARAMETER_BASE), false, false, false);
        gSystemBuilder->AddLinkCommandToList(command, false);
    }
    ASSERT_TRUE(WaitForBuilder());
    QSignalSpy changed(&hub, &cAssignsHub::crosspointToGroupsChanged);
    QSignalSpy summary(SM().zoneInputCrossBackend(4, 2), &cZoneInputCrossBackend::groupGainSummaryChanged);

    struct sStep {
        char const* what;
        std::function<void()> call;
        QByteArray sent;   // empty: nothing sent, nothing emitted
        // Whether the crosspoint has any group after the step.
        bool any;
    };
    // Each step starts from the flags the one before left: {5}, then {5, 31}, then {31}, then
    // none. Reordering them changes which calls count as a change. Clearing the last group expects
    // 32 zero bytes, which is not the empty array that stands for "nothing sent". The list of 31
    // flags is refused whole, so the any-group flag stays false.
    QList<sStep> const steps = {
        {"set group 5", [&] { hub.setCrosspointToGroup(2, 4, 5, true); }, Flags({5}), true},
        {"set group 5 again", [&] { hub.setCrosspointToGroup(2, 4, 5, true); }, {}, true},
        {"the same 32 flags", [&] { hub.setCrosspointToGroups(2, 4, FlagVector({5})); }, {}, true},
        {"one flag more", [&] { hub.setCrosspointToGroups(2, 4, FlagVector({5, 31})); }, Flags({5, 31}), true},
        {"clear group 5", [&] { hub.setCrosspointToGroup(2, 4, 5, false); }, Flags({31}), true},
        {"clear group 5 again", [&] { hub.setCrosspointToGroup(2, 4, 5, false); }, {}, true},
        {"clear the last", [&] { hub.setCrosspointToGroup(2, 4, 31, false); }, Flags({}), false},
        {"too few flags", [&] { hub.setCrosspointToGroups(2, 4, QVector<bool>(31, true)); }, {}, false},
    };
    // The running total of messages expected; the listener's record is not cleared between steps.
    int sent = 0;
    for (sStep const& step : steps) {
        int const signalsBefore = changed.count();
        int const summariesBefore = summary.count();
        step.call();
        int const expected = step.sent.isEmpty() ? 0 : 1;
        EXPECT_EQ(changed.count() - signalsBefore, expected) << step.what;
        EXPECT_EQ(summary.count() - summariesBefore, expected) << step.what;
        if (expected)
            EXPECT_EQ(changed.last(), (QList<QVariant>{2, 4})) << step.what;
        EXPECT_EQ(hub.crosspointToGroup(2, 4, -1), step.any) << step.what;
        sent += expected;
        // When a step should send nothing, this is true at once. Settle then gives an unwanted
        // message time to come in, and the exact count below catches it.
        ASSERT_TRUE(WaitFor([&] { return listener->ReceivedWithMethod(PARAMETER_BASE).size() >= sent; })) << step.what;
        Settle();
        QVector<sRecordedMessage> const received = listener->ReceivedWithMethod(PARAMETER_BASE);
        ASSERT_EQ(received.size(), sent) << step.what;
        if (expected) {
            EXPECT_EQ(received.last().method, PARAMETER_BASE) << step.what;
            EXPECT_EQ(received.last().data, step.sent) << step.what;
        }
    }
}

// ---- messages from the unit

TEST_F(cAssignsHubTest, GroupFlagMessagesAreCheckedBeforeTheyReachTheTables)
{
    cAssignsHub& hub = Connect();
    // No links are needed: the cases go straight to the hub's handle.
    cTestClient* sender = Client("Test Sender", "Mixer", {});
    UWORD const hubHandle = hub.GetHandle();
    QSignalSpy changed(&hub, &cAssignsHub::crosspointToGroupsChanged);
    cLogCapture log;

    struct sCase {
        char const* what;
        UWORD method;
        QByteArray data;
        QVector<bool> flags;   // of crosspoint 3/5 afterwards
        bool emitted;
        char const* error;     // an error trace that names the fault, or null
    };
    QVector<bool> const none(GROUPS, false);
    // Byte 9 holds 2, neither off nor on. The hub is expected to take it as on and to log it, so
    // groups 4 and 9 are both set afterwards.
    QByteArray badByte = Flags({4});
    badByte[9] = 2;
    // 0x10C5 is 0x1000 + 64 * 3 + 5, input 3 and zone 5. The cases build on each other: the flags
    // {4} from the first must survive the short messages and those beyond the unit. Zone 40 still
    // fits in input 3's row of 64, giving 0x10E8, so it cannot land on another input; it is
    // dropped without an error because the unit has 16 zones.
    QList<sCase> const cases = {
        {"input 3, zone 5", 0x10C5, Flags({4}), FlagVector({4}), true, nullptr},
        {"31 bytes", 0x10C5, Flags({6}, 31), FlagVector({4}), false, "dropped"},
        {"no bytes", 0x10C5, QByteArray(), FlagVector({4}), false, "dropped"},
        {"input beyond the unit", UWORD(0x1000 + 64 * 20 + 5), Flags({1}), FlagVector({4}), false, nullptr},
        {"zone beyond the unit", UWORD(0x1000 + 64 * 3 + 40), Flags({1}), FlagVector({4}), false, nullptr},
        {"a byte neither 0 nor 1", 0x10C5, badByte, FlagVector({4, 9}), true, "Bad conversion"},
        {"all clear", 0x10C5, Flags({}), none, true, nullptr},
    };
    for (sCase const& c : cases) {
        log.Clear();
        changed.clear();
        sender->Send(LOCAL_CONNECTION_ID, hubHandle, c.method, c.data);
        // A whole message after each case marks when the case has been taken.
        sender->Send(LOCAL_CONNECTION_ID, hubHandle, 0x1000 + 64 * 1 + 1, Flags({2}));
        // Waiting for the marker on crosspoint 1/1 gives a definite end even to cases that emit
        // nothing. An accepted case then counts two signals, its own first, and a dropped one
        // counts only the marker.
        ASSERT_TRUE(WaitFor([&] { return changed.count() >= 1 && changed.last() == QList<QVariant>{1, 1}; }))
            << c.what;
        EXPECT_EQ(changed.count(), c.emitted ? 2 : 1) << c.what;
        if (c.emitted)
            EXPECT_EQ(changed.first(), (QList<QVariant>{3, 5})) << c.what;
        EXPECT_EQ(hub.crosspointToGroupsVector(3, 5), c.flags) << c.what;
        if (c.error)
            EXPECT_TRUE(log.HasError(c.error)) << c.what << ": " << log.Errors().join("; ").toStdString();
        else
            EXPECT_TRUE(log.Errors().isEmpty()) << c.what << ": " << log.Errors().join("; ").toStdString();
        // Takes the marker's group off again, so that the next marker is a change. The signal this
        // raises is discarded by changed.clear() at the start of the next case.
        hub.setCrosspointToGroups(1, 1, none);
    }
}

// ---- callers' indices

TEST_F(cAssignsHubTest, IndicesOutsideTheUnitAreLoggedAndIgnored)
{
    cAssignsHub& hub = Connect();
    QSignalSpy groups(&hub, &cAssignsHub::crosspointToGroupsChanged);
    QSignalSpy zones(&hub, &cAssignsHub::inputToZoneChanged);
    // Compared at the end: a refused index must not leave a new driver behind.
    int const mixerDrivers = SM().MixerHub()->NumberOfDrivers();
    cLogCapture log;

    struct sCase {
        char const* what;
        std::function<bool()> call;   // a getter's answer; setters answer false
    };
    // Gives setters the shape of a getter that answers false, so one loop can check both kinds.
    auto set = [](std::function<void()> f) {
        return [f]() {
            f();
            return false;
        };
    };
    // Most cases use -1 or the first number past the end. Group -1 is good for the getter, where
    // it means any group, but not for the setter; the getter's own limit is tried with -2. The
    // vector getter must still answer 32 clear flags for a bad input, so its case tests for a
    // difference and expects none.
    QList<sCase> const cases = {
        {"inputToZone input -1", [&] { return hub.inputToZone(-1, 0); }},
        {"inputToZone input 16", [&] { return hub.inputToZone(INPUTS, 0); }},
        {"inputToZone zone 16", [&] { return hub.inputToZone(0, MIXES); }},
        {"expanderToZone return 4", [&] { return hub.expanderToZone(RETURNS, 0); }},
        {"expanderToZone zone -1", [&] { return hub.expanderToZone(0, -1); }},
        {"zoneToZone from 16", [&] { return hub.zoneToZone(MIXES, 0); }},
        {"zoneToZone to 64", [&] { return hub.zoneToZone(0, 64); }},
        {"inputToGroup group 32", [&] { return hub.inputToGroup(0, GROUPS); }},
        {"inputToGroup input 100", [&] { return hub.inputToGroup(100, 0); }},
        {"zoneToGroup group -1", [&] { return hub.zoneToGroup(0, -1); }},
        {"zoneToGroup zone 16", [&] { return hub.zoneToGroup(MIXES, 0); }},
        {"crosspointToGroup group 32", [&] { return hub.crosspointToGroup(0, 0, GROUPS); }},
        {"crosspointToGroup group -2", [&] { return hub.crosspointToGroup(0, 0, -2); }},
        {"crosspointToGroup input 16, any", [&] { return hub.crosspointToGroup(INPUTS, 0, -1); }},
        {"crosspointToGroups zone 16", [&] { return hub.crosspointToGroups(0, MIXES); }},
        {"crosspointToGroupsVector input -1",
         [&] { return hub.crosspointToGroupsVector(-1, 0) != QVector<bool>(GROUPS, false); }},
        {"setInputToZone input 16", set([&] { hub.setInputToZone(INPUTS, 0, true); })},
        {"setInputToZone zone -1", set([&] { hub.setInputToZone(0, -1, true); })},
        {"setExpanderToZone return 4", set([&] { hub.setExpanderToZone(RETURNS, 0, true); })},
        {"setZoneToZone to 16", set([&] { hub.setZoneToZone(0, MIXES, true); })},
        {"setInputToGroup group 32", set([&] { hub.setInputToGroup(0, GROUPS, true); })},
        {"setZoneToGroup zone 16", set([&] { hub.setZoneToGroup(MIXES, 0, true); })},
        {"setCrosspointToGroup group 32", set([&] { hub.setCrosspointToGroup(0, 0, GROUPS, true); })},
        {"setCrosspointToGroup group -1", set([&] { hub.setCrosspointToGroup(0, 0, -1, true); })},
        {"setCrosspointToGroup zone 16", set([&] { hub.setCrosspointToGroup(0, MIXES, 0, true); })},
        {"setCrosspointToGroups input 16", set([&] { hub.setCrosspointToGroups(INPUTS, 0, FlagVector({0})); })},
        {"UpdateComboCrosspoints zone 16", set([&] { hub.UpdateComboCrosspoints(0, MIXES); })},
        {"SendCrosspointGroupMessage input 16", set([&] { hub.SendCrosspointGroupMessage(INPUTS, 0); })},
    };
    for (sCase const& c : cases) {
        log.Clear();
        EXPECT_FALSE(c.call()) << c.what;
        // Exactly one error: a call must neither stay silent nor report the same index twice on
        // its way through the hub.
        EXPECT_EQ(log.Errors().size(), 1) << c.what << ": " << log.Errors().join("; ").toStdString();
    }
    // Signals still on their way must arrive before the counts mean anything.
    Settle();
    EXPECT_EQ(groups.count(), 0);
    EXPECT_EQ(zones.count(), 0);
    EXPECT_EQ(SM().MixerHub()->NumberOfDrivers(), mixerDrivers);
    for (int i = 0; i < INPUTS; ++i)
        for (int z = 0; z < MIXES; ++z)
            ASSERT_FALSE(hub.crosspointToGroup(i, z, -1)) << i << "/" << z;
}

// ---- the counts and the retirement

TEST_F(cAssignsHubTest, CountsBeyondTheParameterRoomAreBoundedAndRetirementUnregisters)
{
    // The input strips link their unit objects too, so the over-reporting unit is a ZRX-64,
    // which has an object for every input and zone the hub can hold.
    ASSERT_TRUE(RebuildUnit(nZRXUnitType::ZRX_64_BRINDLET));
    // Reports 80 inputs, 70 mixes and 40 returns; the hub is expected to stop at 64, 64 and 32. A
    // larger zone number would run over into the next input's row of 64 parameters.
    TSM().PretendConnecting(mUnit, nZRXUnitType::ZRX_64_BRINDLET, 80, 70, 40, 0);
    cAssignsHub& hub = Connect();
    EXPECT_EQ(hub.NumberOfInputs(), 64);
    EXPECT_EQ(hub.NumberOfMixes(), 64);
    EXPECT_EQ(hub.NumberOfExpanderReturns(), 32);
    // The last of each table is there and reads back what it was set to.
    hub.setCrosspointToGroup(63, 63, 31, true);
    // The last crosspoint is number 0x1000 + 64 * 63 + 63 = 0x1FFF.
    EXPECT_TRUE(hub.crosspointToGroup(63, 63, 31));
    hub.setExpanderToZone(31, 63, true);
    EXPECT_TRUE(hub.expanderToZone(31, 63));
    hub.setZoneToGroup(63, 31, true);
    EXPECT_TRUE(hub.zoneToGroup(63, 31));
    // Input 64 is refused although the unit reported 80: the bounded count decides.
    EXPECT_FALSE(hub.inputToZone(64, 0));

    EXPECT_TRUE(OnUnit([] { return gRegistryRouter->FindHandle(cAssignsHub::OBJECT_NAME) != INVALID_HANDLE; }));
    // The reference hub must not be used after this. The name has to leave the registry in this
    // call already, before the deferred deletions below are run.
    SM().ClearModels();
    EXPECT_EQ(SM().AssignsHub(), nullptr);
    EXPECT_TRUE(OnUnit([] { return gRegistryRouter->FindHandle(cAssignsHub::OBJECT_NAME) == INVALID_HANDLE; }));
    // Runs pending deleteLater calls now, as no event loop of the test would get to them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// ---- a unit in another program, over loopback

class cAssignsHubNetworkTest : public cAppCoreFixture
{
protected:
    // The test connects to a known address on this machine and has no need to find the unit.
    bool WithDiscovery() const override { return false; }

    void TearDown() override
    {
        {
            // The client goes first, under the lock so that no message is being delivered to it.
            // The helper program is ended last, after the base fixture has torn down, so the unit
            // is still there while the connection closes.
            cSyscallMessagesPollLocker lock;
            delete mClient;
            mClient = nullptr;
        }
        cAppCoreFixture::TearDown();
        mUnit.reset();
    }

    std::unique_ptr<cHelperProcess> mUnit;
    cTestClient* mClient = nullptr;
};

TEST_F(cAssignsHubNetworkTest, TheHubFollowsAndEditsANetworkUnitsMixer)
{
    mUnit = std::make_unique<cHelperProcess>("offline_unit", QStringList{"3"});
    // An empty line means that the helper never announced itself in time; connecting earlier could
    // find no unit listening.
    ASSERT_FALSE(mUnit->WaitForLine("^READY", 60000).isEmpty());
    SM().connectToUnit("127.0.0.1", "Admin", "");
    ASSERT_TRUE(WaitFor([this] { return SM().connectedToUnit(); }, 60000));
    ASSERT_TRUE(WaitFor([] { return !gSystemBuilder->IsBusy(); }, 60000));
    cAssignsHub* hub = SM().AssignsHub();
    ASSERT_NE(hub, nullptr);
    ASSERT_EQ(hub->NumberOfInputs(), INPUTS);

    // Another client of the unit's "Mixer", in this program too but linked through the
    // connection as the hub is: it sees what the unit passes on and makes changes of its own.
    QByteArray const mixer = SM().ConnectedUnitPath("Mixer");
    // The path must differ from the bare name, which would be looked up among the objects of this
    // program and not on the connected unit.
    ASSERT_NE(mixer, QByteArray("Mixer"));
    {
        cSyscallMessagesPollLocker lock;
        mClient = new cTestClient("Test Remote Mixer Client");
        // Tell's number 1 is therefore the groups of crosspoint 7/1, and number 2 is input 9 to
        // zone 3, 0x5000 + 576 + 3 = 0x5243.
        QList<UWORD> const ids = {CrosspointGroupsParam(2, 4), CrosspointGroupsParam(7, 1), UWORD(0x5000 + 64 * 9 + 3)};
        for (int k = 0; k < ids.size(); ++k) {
            sParameterLinkingCommand command(mixer.constData(), ids.at(k), "Test Remote Mixer Client",
                                             UWORD(PARAMETER_BASE + k), false, false, false);
            gSystemBuilder->AddLinkCommandToList(command, true);
        }
    }
    ASSERT_TRUE(WaitFor([] { return !gSystemBuilder->IsBusy(); }, 60000));

    // The hub's edit reaches the unit, which passes it on to its other client.
    hub->setCrosspointToGroup(2, 4, 17, true);
    ASSERT_TRUE(WaitFor([this] { return !mClient->ReceivedWithMethod(PARAMETER_BASE).isEmpty(); }, 10000));
    EXPECT_EQ(mClient->ReceivedWithMethod(PARAMETER_BASE).last().data, Flags({17}));
    // Also prepares the end of the test: the other client can only switch this relation off
    // visibly if it is on.
    hub->setInputToZone(9, 3, true);
    ASSERT_TRUE(WaitFor([this] { return !mClient->ReceivedWithMethod(PARAMETER_BASE + 2).isEmpty(); }, 10000));
    EXPECT_EQ(mClient->ReceivedWithMethod(PARAMETER_BASE + 2).last().data, QByteArray(1, '\1'));

    // A change made by the other client reaches the hub and its listeners.
    QSignalSpy changed(hub, &cAssignsHub::crosspointToGroupsChanged);
    // The spies are made after the hub's own edits, so what they count comes from the other
    // client.
    mClient->Tell(1, Flags({0, 8}));
    ASSERT_TRUE(WaitFor([&] { return changed.count() > 0; }, 10000));
    EXPECT_EQ(changed.last(), (QList<QVariant>{7, 1}));
    EXPECT_EQ(hub->crosspointToGroupsVector(7, 1), FlagVector({0, 8}));
    QSignalSpy zones(hub, &cAssignsHub::inputToZoneChanged);
    mClient->Tell(2, QByteArray(1, '\0'));
    ASSERT_TRUE(WaitFor([&] { return zones.count() > 0; }, 10000));
    EXPECT_EQ(zones.last(), (QList<QVariant>{9, 3}));
    EXPECT_FALSE(hub->inputToZone(9, 3));
}

}  // namespace test_assigns_hub
