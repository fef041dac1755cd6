// The QML drivers against network objects, with message delivery and ticks driven by the test
// (cSyscallFixture): value conversions, what each change emits and sends, second names and
// deletion, deltas, the read-only touched flag, the poll divisor and the meter's ballistics.
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtBooleanSwitchDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtIntegerSwitchDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotContinuousControllerDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotMeterDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotSwitchDriver.h"
#include "EventLoopWait.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace test_drivers {

namespace {
constexpr UWORD VALUE = 0x1000;
constexpr UWORD TOUCHED = 0x1001;
constexpr UWORD RANGE = 0x1002;
constexpr UWORD DELTA = 0x1004;

class DriverTest : public cSyscallFixture
{
protected:
    static bool IsRegistered(char const* name)
    {
        cSyscallMessagesPollLocker lock;
        return gRegistryRouter->FindHandle(name) != INVALID_HANDLE;
    }
    // (from, fromMethod) -> (to, toMethod), without sync.
    static void LinkObjects(char const* from, UWORD fromMethod, char const* to, UWORD toMethod)
    {
        cAudioDriver::QueueLink(from, fromMethod, to, toMethod, false, false, false);
        ASSERT_TRUE(PumpUntilLinked());
    }
    // Words from the peer, each sent and delivered by a thread of its own making, as the
    // message-poll thread delivers them while the test's (GUI) thread does not run.
    static void DeliverFromAnotherThread(cRecordingNetObject& peer, UWORD method, std::initializer_list<int> words)
    {
        std::thread poll([&] {
            for (int word : words) {
                cTWNetMessage message(2);
                message.SetDataBufferSWORD(static_cast<SWORD>(word), 0);
                message.mConnectionId = LOCAL_CONNECTION_ID;
                message.mDestination = message.mSource = peer.GetHandle();
                message.mMethod = method;
                cSyscallMessagesPollLocker lock;
                peer.InformOtherObjects(message);
                gRegistryRouter->SyscallPoll();
            }
        });
        poll.join();
    }
    // Sends from the peer to everything linked to that method of it, and delivers.
    static void Send(cRecordingNetObject& peer, UWORD method, std::initializer_list<int> bytes)
    {
        cTWNetMessage message(static_cast<UWORD>(bytes.size()));
        int i = 0;
        for (int b : bytes)
            message.SetDataBufferUBYTE(static_cast<UBYTE>(b), i++);
        message.mConnectionId = LOCAL_CONNECTION_ID;
        message.mDestination = message.mSource = peer.GetHandle();
        message.mMethod = method;
        {
            cSyscallMessagesPollLocker lock;
            peer.InformOtherObjects(message);
        }
        Pump();
    }
    static void SendWord(cRecordingNetObject& peer, UWORD method, int word)
    {
        Send(peer, method, {(word >> 8) & 0xFF, word & 0xFF});
    }
    static QVector<int> Words(cRecordingNetObject const& peer, UWORD method)
    {
        QVector<int> out;
        for (auto const& m : peer.ReceivedWithMethod(method))
            out << (m.data.size() >= 2 ? (static_cast<UBYTE>(m.data[0]) << 8 | static_cast<UBYTE>(m.data[1]))
                                       : (m.data.isEmpty() ? 0 : static_cast<UBYTE>(m.data[0])));
        return out;
    }
};

// Every driver kind behind one face, for the cases they share.
struct sAnyDriver {
    virtual ~sAnyDriver() = default;
    virtual void Name(QString const& name) = 0;
    virtual QString Name() const = 0;
    virtual void Destroy() = 0;
};
template <class T, bool SWITCH = false> struct sDriverOf : sAnyDriver {
    std::unique_ptr<T> d{new T};
    void Name(QString const& name) override
    {
        if constexpr (SWITCH)
            d->setNetObjectName(name, true);
        else
            d->setNetObjectName(name);
    }
    QString Name() const override { return d->netObjectName(); }
    void Destroy() override { d->DestroyDriver(); }
};
template <class T> using sSwitchOf = sDriverOf<T, true>;
std::vector<std::unique_ptr<sAnyDriver>> EveryDriverKind()
{
    std::vector<std::unique_ptr<sAnyDriver>> all;
    all.emplace_back(new sSwitchOf<cQtBooleanSwitchDriver>);
    all.emplace_back(new sSwitchOf<cQtIntegerSwitchDriver>);
    all.emplace_back(new sSwitchOf<cQtSignalSlotSwitchDriver>);
    all.emplace_back(new sDriverOf<cQtSignalSlotContinuousControllerDriver>);
    all.emplace_back(new sDriverOf<cQtSignalSlotMeterDriver>);
    return all;
}
} // namespace

TEST_F(DriverTest, SecondNameReleasesTheFirstObjectAndDeletionLeavesNothingRegistered)
{
    int kind = 0;
    for (auto& driver : EveryDriverKind()) {
        SCOPED_TRACE(kind++);
        mLog.Clear();
        driver->Name(QString());
        EXPECT_EQ(driver->Name(), QString());
        driver->Name("First Name");
        EXPECT_TRUE(IsRegistered("First Name"));
        EXPECT_EQ(mLog.ErrorCount("Driver already has a net object"), 0);

        driver->Name("Second Name");
        EXPECT_EQ(mLog.ErrorCount("Driver already has a net object"), 1);
        EXPECT_FALSE(IsRegistered("First Name"));
        EXPECT_TRUE(IsRegistered("Second Name"));
        EXPECT_EQ(driver->Name(), "Second Name");

        // Re-targeted as the backends do it: no error.
        driver->Destroy();
        EXPECT_FALSE(IsRegistered("Second Name"));
        EXPECT_EQ(driver->Name(), QString());
        driver->Name("Third Name");
        EXPECT_EQ(mLog.ErrorCount("Driver already has a net object"), 1);
        driver.reset();
        EXPECT_FALSE(IsRegistered("Third Name"));
        Tick();   // nothing left on the scan list calls into a deleted driver
    }
}

TEST_F(DriverTest, DeletedDriverIsForgottenByTheObjectsLinkedToIt)
{
    cRecordingNetObject peer("Peer", 2);
    auto driver = std::make_unique<cQtIntegerSwitchDriver>("SM Selector", 50, true);
    driver->Link("Peer", VALUE, 0, 0, true);
    ASSERT_TRUE(PumpUntilLinked());
    ASSERT_EQ(peer.InformListSize(0), 1);
    driver.reset();
    Pump();
    EXPECT_FALSE(IsRegistered("SM Selector"));
    EXPECT_EQ(peer.InformListSize(0), 0);
    // The peer's value still goes out; it reaches nothing and nothing breaks.
    Send(peer, VALUE, {5});
    Tick();
}

TEST_F(DriverTest, SwitchValueTravelsBothWaysWithinOneTick)
{
    cRecordingNetObject peer("Peer", 2);
    cQtBooleanSwitchDriver driver("SM Audio Sync Lock", 50, true);
    driver.Link("Peer", VALUE, 0, 0, true);
    ASSERT_TRUE(PumpUntilLinked());
    Tick();   // baseline
    peer.ClearReceived();
    QSignalSpy changed(&driver, &cQtBooleanSwitchDriver::valueChanged);

    driver.setValue(true);
    driver.setValue(true);
    EXPECT_EQ(changed.count(), 1);
    Tick();
    EXPECT_EQ(Words(peer, VALUE), QVector<int>{1});

    // Two changes within one tick: one message with the last value; there and back: none.
    cQtIntegerSwitchDriver selector("SM Clock Source Selector", 50, true);
    LinkObjects("SM Clock Source Selector", VALUE, "Peer", VALUE + 1);
    Tick();
    selector.SetValue(2);
    selector.SetValue(3);
    Tick();
    selector.SetValue(4);
    selector.SetValue(3);
    Tick();
    EXPECT_EQ(Words(peer, VALUE + 1), QVector<int>{3});

    // From the network: stored, reported, not sent back.
    peer.ClearReceived();
    changed.clear();
    Send(peer, VALUE, {0});
    EXPECT_FALSE(driver.GetValue());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toBool(), false);
    Tick();
    EXPECT_TRUE(peer.ReceivedWithMethod(VALUE).isEmpty());
}

// A key's driver: a press and release between two polls both leave, in order, one a poll; so
// do two quick clicks and a key pressed before its new object's first poll. The selector
// beside it merges its changes as before.
TEST_F(DriverTest, AKeysDriverSendsEveryPressAndReleaseHoweverQuick)
{
    cRecordingNetObject peer("Peer", 3);
    cQtBooleanSwitchDriver key("Sim Key", 50, true);
    key.SetSendsEveryChange(true);
    LinkObjects("Sim Key", VALUE, "Peer", VALUE);
    Tick();   // baseline
    peer.ClearReceived();

    key.setValue(true);
    key.setValue(false);
    EXPECT_FALSE(key.GetValue());   // QML sees the key up at once
    for (int round = 0; round < 4; ++round)
        Tick();
    EXPECT_EQ(Words(peer, VALUE), (QVector<int>{1, 0}));

    peer.ClearReceived();
    for (int click = 0; click < 2; ++click) {
        key.setValue(true);
        key.setValue(false);
    }
    for (int round = 0; round < 6; ++round)
        Tick();
    EXPECT_EQ(Words(peer, VALUE), (QVector<int>{1, 0, 1, 0}));

    // Pressed and let go before the object's first poll: the press is not its starting value.
    cQtBooleanSwitchDriver fresh("Sim Fresh Key", 50, true);
    fresh.SetSendsEveryChange(true);
    fresh.setValue(true);
    LinkObjects("Sim Fresh Key", VALUE, "Peer", VALUE + 1);
    fresh.setValue(false);
    for (int round = 0; round < 4; ++round)
        Tick();
    EXPECT_EQ(Words(peer, VALUE + 1), (QVector<int>{1, 0}));

    // Without the setting a quick there-and-back is still one value or none.
    cQtBooleanSwitchDriver lamp("Sim Lamp", 50, true);
    LinkObjects("Sim Lamp", VALUE, "Peer", VALUE + 2);
    Tick();
    lamp.setValue(true);
    lamp.setValue(false);
    Tick();
    Tick();
    EXPECT_TRUE(Words(peer, VALUE + 2).isEmpty());
}

TEST_F(DriverTest, SwitchSignalsPerChange)
{
    cRecordingNetObject peer("Peer", 2);
    cRecordingNetObject other("Other", 2);
    cQtSignalSlotSwitchDriver driver("SM Input Polarity 01", 50, true);
    LinkObjects("Peer", VALUE, "SM Input Polarity 01", VALUE);
    LinkObjects("SM Input Polarity 01", VALUE, "Other", VALUE);
    QSignalSpy asInt(&driver, QOverload<int>::of(&cQtSignalSlotSwitchDriver::ValueChanged));
    QSignalSpy asBool(&driver, QOverload<bool>::of(&cQtSignalSlotSwitchDriver::ValueChanged));
    QSignalSpy property(&driver, &cQtSignalSlotSwitchDriver::ValuePropertyChanged);
    QSignalSpy integerProperty(&driver, &cQtSignalSlotSwitchDriver::IntegerValuePropertyChanged);

    // From QML or a backend: the property notifications only.
    driver.setValue(true);
    EXPECT_EQ(asInt.count() + asBool.count(), 0);
    EXPECT_EQ(property.count(), 1);
    EXPECT_EQ(integerProperty.count(), 1);

    // From the network: both ValueChanged forms too.
    Send(peer, VALUE, {2});
    ASSERT_EQ(asInt.count(), 1);
    EXPECT_EQ(asInt.at(0).at(0).toInt(), 2);
    ASSERT_EQ(asBool.count(), 1);
    EXPECT_TRUE(asBool.at(0).at(0).toBool());
    EXPECT_EQ(property.count(), 2);
    EXPECT_EQ(integerProperty.count(), 2);
    EXPECT_EQ(Words(other, VALUE), QVector<int>{2});

    // The stored value again: nothing emitted, still passed on.
    Send(peer, VALUE, {2});
    EXPECT_EQ(asInt.count(), 1);
    EXPECT_EQ(property.count(), 2);
    EXPECT_EQ(Words(other, VALUE), (QVector<int>{2, 2}));

    // The bool view of a byte above 1.
    mLog.Clear();
    EXPECT_TRUE(driver.GetValue());
    EXPECT_TRUE(mLog.HasError("Bad conversion to boolean for UBYTE with value 0x2"));

    // The integer driver keeps the low 8 bits and reports the value as given.
    cQtIntegerSwitchDriver selector;
    QSignalSpy selectorChanged(&selector, &cQtIntegerSwitchDriver::ValueChanged);
    selector.SetValue(300);
    EXPECT_EQ(selector.GetIntegerValue(), 44);
    ASSERT_EQ(selectorChanged.count(), 1);
    EXPECT_EQ(selectorChanged.at(0).at(0).toInt(), 300);
}

TEST_F(DriverTest, PollDivisorFiresTheReadSignal)
{
    struct sCase {
        UBYTE divisor;
        int ticks;
        int reads;
    };
    for (sCase c : {sCase{50, 49, 0}, sCase{50, 50, 1}, sCase{50, 100, 2}, sCase{1, 3, 3}, sCase{0, 255, 0},
                    sCase{0, 256, 1}}) {
        SCOPED_TRACE(testing::Message() << "divisor " << int(c.divisor) << ", ticks " << c.ticks);
        cQtBooleanSwitchDriver sw(nullptr, c.divisor, true);
        sw.setNetObjectName("Polled Switch", true);
        cQtSignalSlotContinuousControllerDriver cc(nullptr, 0, 100, false, c.divisor);
        cc.setNetObjectName("Polled Fader");
        cc.SetNetworkValue(42);
        QSignalSpy switchReads(&sw, &cQtBooleanSwitchDriver::SwitchRead);
        QSignalSpy controllerReads(&cc, &cQtSignalSlotContinuousControllerDriver::ControllerValueRead);
        for (int i = 0; i < c.ticks; ++i)
            Tick();
        EXPECT_EQ(switchReads.count(), c.reads);
        EXPECT_EQ(controllerReads.count(), c.reads);
        if (!controllerReads.isEmpty())
            EXPECT_EQ(controllerReads.at(0).at(0).toInt(), 42);
    }
    // Without a network object nothing polls.
    cQtBooleanSwitchDriver unnamed(nullptr, 1, true);
    QSignalSpy reads(&unnamed, &cQtBooleanSwitchDriver::SwitchRead);
    unnamed.setValue(true);
    Tick();
    EXPECT_EQ(reads.count(), 0);
}

// A control is polled only after its value changes and when its read signal is due: a change
// made after a long quiet still reaches its links with the next tick, whichever rounds the
// changes fall in, and the read signal keeps its pace.
TEST_F(DriverTest, ChangesAfterLongQuietsReachTheLinksWithTheNextTickAndReadsKeepTheirPace)
{
    cRecordingNetObject peer("Peer", 5);
    cQtBooleanSwitchDriver sw(nullptr, 50, true);
    sw.setNetObjectName("SM Quiet Switch", true);
    cQtSignalSlotContinuousControllerDriver fader(nullptr, 0, 1000, false, 50);
    fader.setNetObjectName("SM Quiet Fader");
    LinkObjects("SM Quiet Switch", VALUE, "Peer", VALUE);
    LinkObjects("SM Quiet Fader", VALUE, "Peer", VALUE + 1);
    QSignalSpy switchReads(&sw, &cQtBooleanSwitchDriver::SwitchRead);
    QSignalSpy faderReads(&fader, &cQtSignalSlotContinuousControllerDriver::ControllerValueRead);
    int ticks = 0;
    auto tick = [&] {
        Tick();
        ++ticks;
    };
    tick();   // the first poll: the starting point
    peer.ClearReceived();
    QVector<int> switchSent, faderSent;
    int const quiets[] = {300, 7, 49, 1, 0, 130};
    for (int round = 0; round < int(sizeof quiets / sizeof quiets[0]); ++round) {
        SCOPED_TRACE(round);
        for (int q = 0; q < quiets[round]; ++q)
            tick();
        EXPECT_TRUE(peer.Received().isEmpty()) << "nothing while nothing changes";
        sw.setValue(round % 2 == 0);
        fader.SetNetworkValue(100 + round);
        switchSent << (round % 2 == 0 ? 1 : 0);
        faderSent << 100 + round;
        tick();
        EXPECT_EQ(Words(peer, VALUE), QVector<int>{switchSent.back()});
        EXPECT_EQ(Words(peer, VALUE + 1), QVector<int>{faderSent.back()});
        peer.ClearReceived();
    }
    // Once per 50 rounds since the objects were made, however the polls fell.
    EXPECT_EQ(switchReads.count(), ticks / 50);
    EXPECT_EQ(faderReads.count(), ticks / 50);
    ASSERT_FALSE(faderReads.isEmpty());
    // A range change that changes how the value travels goes out with the next tick too.
    for (int q = 0; q < 60; ++q)
        tick();
    fader.SetNetworkValue(5);
    tick();
    peer.ClearReceived();
    for (int q = 0; q < 20; ++q)
        tick();
    fader.setRange(5, 1000, true);   // level type: the bottom, 5, travels as 0
    tick();
    EXPECT_EQ(Words(peer, VALUE + 1), QVector<int>{0});
}

TEST_F(DriverTest, ContinuousControllerConversions)
{
    enum eOp { SET_POSITION, SET_NETWORK, WRITE };
    struct sCase {
        UWORD lower, upper;
        bool levelType;
        eOp op;
        double argument;
        int stored;        // network value as stored
        int sent;          // as read by the network object
        float position;
    };
    sCase const cases[] = {
        {0, 65535, false, SET_POSITION, 1.0, 65535, 65535, 1.0f},
        {0, 65535, false, SET_POSITION, 0.5, 32768, 32768, 32768.0f / 65535},   // 32767.5 rounds up
        {0, 65535, false, SET_POSITION, 0.0, 0, 0, 0.0f},
        {0, 65535, false, SET_POSITION, 1.7, 65535, 65535, 1.0f},
        {0, 65535, false, SET_POSITION, -0.2, 0, 0, 0.0f},
        {4096, 61440, false, SET_POSITION, 0.0, 4096, 4096, 0.0f},
        {4096, 61440, true, SET_POSITION, 0.0, 0, 0, 0.0f},   // level type: bottom is off, 0
        {4096, 61440, true, SET_POSITION, 1.0, 61440, 61440, 1.0f},
        {4096, 61440, true, SET_POSITION, 0.5, 32768, 32768, 0.5f},
        {4096, 61440, true, SET_NETWORK, 4096, 0, 0, 0.0f},
        {4096, 61440, true, SET_NETWORK, 100, 0, 0, 0.0f},   // clamped to the bottom, then off
        {4096, 61440, true, SET_NETWORK, 70000, 61440, 61440, 1.0f},
        {4096, 61440, true, WRITE, 0, 0, 0, 0.0f},
        {4096, 61440, true, WRITE, 4096, 4096, 0, 0.0f},
        {4096, 61440, false, WRITE, 100, 100, 100, 0.0f},   // stored as it comes, shown clamped
        {100, 100, false, SET_POSITION, 0.7, 100, 100, 0.0f},   // empty range
        {100, 100, false, WRITE, 100, 100, 100, 0.0f},
    };
    int row = 0;
    for (sCase const& c : cases) {
        SCOPED_TRACE(row++);
        cQtSignalSlotContinuousControllerDriver driver(nullptr, c.lower, c.upper, c.levelType, 50);
        if (c.op == SET_POSITION)
            driver.SetValue(static_cast<float>(c.argument));
        else if (c.op == SET_NETWORK)
            driver.SetNetworkValue(static_cast<int>(c.argument));
        else
            driver.WriteControllerValue(static_cast<UWORD>(c.argument));
        EXPECT_EQ(driver.GetNetworkValue(), c.stored);
        EXPECT_EQ(driver.ReadControllerValue(), c.sent);
        EXPECT_FLOAT_EQ(driver.GetValue(), c.position);
    }
}

TEST_F(DriverTest, ContinuousControllerValueAndRangeOverTheNetwork)
{
    cRecordingNetObject peer("Peer", 5);
    cQtSignalSlotContinuousControllerDriver driver("SM Gain", 4096, 61440, true, 50);
    driver.SetNetworkValue(30000);
    LinkObjects("SM Gain", VALUE, "Peer", VALUE);
    LinkObjects("Peer", RANGE, "SM Gain", RANGE);
    Tick();
    QSignalSpy property(&driver, &cQtSignalSlotContinuousControllerDriver::ValuePropertyChanged);

    // The bottom of a level-type control reaches the network as 0.
    driver.SetValue(0.0f);
    Tick();
    EXPECT_EQ(Words(peer, VALUE), QVector<int>{0});
    EXPECT_EQ(property.count(), 1);

    // A position that rounds to the stored value changes nothing; a write from the network
    // reports even the stored value.
    driver.SetValue(0.0f);
    EXPECT_EQ(property.count(), 1);
    driver.WriteControllerValue(0);
    EXPECT_EQ(property.count(), 2);

    // A 7-byte range message sets the range, then the carried value clamped into it.
    QSignalSpy range(&driver, &cQtSignalSlotContinuousControllerDriver::rangeChanged);
    Send(peer, RANGE, {0, 10, 0, 20, 0, 0, 50});
    EXPECT_EQ(range.count(), 1);
    EXPECT_EQ(driver.GetMin(), 10);
    EXPECT_EQ(driver.GetMax(), 20);
    EXPECT_EQ(driver.GetNetworkValue(), 20);

    // Upper below lower is refused.
    Send(peer, RANGE, {0, 30, 0, 20, 0});
    EXPECT_TRUE(mLog.HasError("ControllerRangeUpper = 20, is lower than ControllerRangeLower = 30"));
    EXPECT_EQ(driver.GetMin(), 10);

    // setRange leaves the stored value and emits no value change.
    property.clear();
    driver.setRange(0, 1024, false);
    EXPECT_EQ(range.count(), 2);
    EXPECT_EQ(driver.GetNetworkValue(), 20);
    EXPECT_EQ(property.count(), 0);
    EXPECT_FLOAT_EQ(driver.GetValue(), 20.0f / 1024);
}

TEST_F(DriverTest, ContinuousControllerDeltas)
{
    struct sCase {
        UWORD lower, upper;
        int start;
        std::vector<int> deltas;
        int expected;
    };
    sCase const cases[] = {
        {2, 13, 5, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 5},      // 10 units per step
        {2, 13, 5, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 6},
        {2, 13, 5, {-10, -10}, 3},
        {2, 13, 5, {25}, 7},                             // two steps, 5 kept
        {0, 100, 50, {1, 1, 1}, 53},                     // one step per message
        {0, 65535, 1000, {3}, 1007},                     // 0.0001 x 65535 + 0.5
        {0, 65535, 1000, {-3}, 993},
        {0, 65535, 1000, {1}, 1001},
        {0, 65535, 1000, {-1}, 999},
        {0, 65535, 1000, {2}, 1002},
        {0, 600, 300, {3}, 303},                         // 3 / 600 above the minimum
        {0, 600, 300, {-3}, 297},
        {0, 1000, 500, {13}, 500 + 67},                  // 0.067 x 1000 + 0.5
        {0, 1000, 999, {5}, 1000},                       // stops at the top
        {0, 1000, 1000, {5}, 1000},
        {0, 1000, 1, {-5}, 0},
        {0, 1, 0, {5}, 0},                               // span below 2: nothing
    };
    int row = 0;
    for (sCase const& c : cases) {
        SCOPED_TRACE(row++);
        cQtSignalSlotContinuousControllerDriver driver(nullptr, c.lower, c.upper, false, 50);
        driver.WriteControllerValue(static_cast<UWORD>(c.start));
        for (int d : c.deltas)
            driver.WriteControllerDelta(static_cast<SWORD>(d));
        EXPECT_EQ(driver.GetNetworkValue(), c.expected);
    }

    // Over the network: the delta moves the value, and the next tick sends it.
    cRecordingNetObject peer("Peer", 5);
    cQtSignalSlotContinuousControllerDriver driver("SM Encoder", 0, 100, false, 50);
    LinkObjects("Peer", DELTA, "SM Encoder", DELTA);
    LinkObjects("SM Encoder", VALUE, "Peer", VALUE);
    Tick();
    SendWord(peer, DELTA, 0xFFFE);   // -2
    EXPECT_EQ(driver.GetNetworkValue(), 0);
    SendWord(peer, DELTA, 7);
    Tick();
    EXPECT_EQ(Words(peer, VALUE), QVector<int>{7});
    EXPECT_TRUE(peer.ReceivedWithMethod(DELTA).isEmpty());   // the driver makes no deltas

    // A level-type control that is off moves up from the bottom of its range.
    cQtSignalSlotContinuousControllerDriver level(nullptr, 4096, 61440, true, 50);
    level.SetValue(0.0f);
    level.WriteControllerDelta(1);
    EXPECT_EQ(level.GetNetworkValue(), 4097);
    level.WriteControllerDelta(-1);
    EXPECT_EQ(level.ReadControllerValue(), 0);
}

TEST_F(DriverTest, TouchedFlagIsReadOnlyAndNeverSent)
{
    cRecordingNetObject peer("Peer", 5);
    cQtSignalSlotContinuousControllerDriver driver("SM Fader", 0, 65535, false, 50);
    LinkObjects("SM Fader", TOUCHED, "Peer", TOUCHED);
    cAudioDriver::QueueLink("SM Fader", TOUCHED, "Peer", TOUCHED + 1, true, false, false);   // answered at once
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(Words(peer, TOUCHED + 1), QVector<int>{0});
    for (int i = 0; i < 3; ++i) {
        driver.SetValue(i / 3.0f);
        Tick();
    }
    EXPECT_TRUE(peer.ReceivedWithMethod(TOUCHED).isEmpty());

    LinkObjects("Peer", TOUCHED, "SM Fader", TOUCHED);
    Send(peer, TOUCHED, {1});
    EXPECT_TRUE(mLog.HasError("M_CONTINUOUS_CONTROLLER_TOUCHED - is read only"));
    EXPECT_EQ(driver.ReadControllerTouched(), 0);
}

TEST_F(DriverTest, MeterShowsLevelsAndPeaks)
{
    cQtSignalSlotMeterDriver meter;   // as QML makes it: -60 .. 0 dB
    QSignalSpy values(&meter, &cQtSignalSlotMeterDriver::MeterValuesChanged);
    QSignalSpy gains(&meter, &cQtSignalSlotMeterDriver::GainValueChanged);
    EXPECT_EQ(meter.GetGainValue(), -32767);

    meter.NewMeterValueLog(-3072, -6144);
    EXPECT_EQ(meter.GetGainPeak(), -3072);   // never below the level
    EXPECT_FLOAT_EQ(meter.GetValue(), (15360.0f - 3072) / 15360);
    meter.NewMeterValueLog(-3072, -6144);
    EXPECT_EQ(values.count(), 1);   // nothing changed the second time

    meter.NewMeterValueLog(-20000, -20000);
    EXPECT_FLOAT_EQ(meter.GetValue(), 0.0f);
    EXPECT_EQ(gains.last().at(0).value<GAIN>(), -20000);

    // An empty or inverted display range shows 0, and a range wider than 128 dB is counted
    // in full.
    meter.setTopOfMeter(-15360);
    EXPECT_FLOAT_EQ(meter.GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(meter.GetPeak(), 0.0f);
    meter.setTopOfMeter(-20480);
    EXPECT_FLOAT_EQ(meter.getFloatForUWORD(static_cast<UWORD>(-16000)), 0.0f);
    meter.setBottomOfMeter(-32767);
    meter.setTopOfMeter(6144);
    EXPECT_NEAR(meter.getFloatForUWORD(0), 32767.0f / 38911, 1e-6);

    cQtSignalSlotMeterDriver atZero(nullptr, -12288, 0, 32767, -768, true, cQtSignalSlotMeterDriver::NO_BALLISTICS);
    EXPECT_EQ(atZero.GetGainValue(), 0);
    EXPECT_TRUE(atZero.GetNoBallistics());
}

TEST_F(DriverTest, MeterBallisticsOverTheNetwork)
{
    cRecordingNetObject source("Meter Source", 7);
    cQtSignalSlotMeterDriver meter("QML Meter");
    meter.Link("Meter Source", VALUE, 0);
    ASSERT_TRUE(PumpUntilLinked());
    auto level = [&](int gain, std::initializer_list<int> extra = {}) {
        std::vector<int> bytes{(gain >> 8) & 0xFF, gain & 0xFF};
        bytes.insert(bytes.end(), extra.begin(), extra.end());
        cTWNetMessage message(static_cast<UWORD>(bytes.size()));
        for (size_t i = 0; i < bytes.size(); ++i)
            message.SetDataBufferUBYTE(static_cast<UBYTE>(bytes[i]), static_cast<int>(i));
        message.mConnectionId = LOCAL_CONNECTION_ID;
        message.mDestination = message.mSource = source.GetHandle();
        message.mMethod = VALUE;
        {
            cSyscallMessagesPollLocker lock;
            source.InformOtherObjects(message);
        }
        Pump();
    };

    // Immediate attack, 3 dB decay per level.
    std::vector<int> shown;
    for (int g : {0, -15360, -15360}) {
        level(g);
        shown.push_back(meter.GetGainValue());
    }
    EXPECT_EQ(shown, (std::vector<int>{0, -768, -1536}));
    meter.resetMeterBallistics();
    level(-15360);
    EXPECT_EQ(meter.GetGainValue(), -15360);
    level(-3072);
    EXPECT_EQ(meter.GetGainValue(), -3072);   // up at once
    level(-12000, {1});                        // reset byte: shown at once
    EXPECT_EQ(meter.GetGainValue(), -12000);
    EXPECT_EQ(meter.GetGainPeak(), -12000);

    // A slow attack set from QML reaches the network object.
    meter.setAttackStep(256);
    level(-6000);
    EXPECT_EQ(meter.GetGainValue(), -11744);
    meter.setAttackStep(32767);

    // Peak hold with a hold time of 3 levels.
    cRecordingNetObject control("Meter Control", 7);
    LinkObjects("Meter Control", 0x1004, "QML Meter", 0x1004);
    LinkObjects("Meter Control", 0x1005, "QML Meter", 0x1005);
    LinkObjects("Meter Control", 0x1003, "QML Meter", 0x1003);
    Send(control, 0x1004, {3});
    Send(control, 0x1005, {1});
    level(-3000, {1});
    level(-1000);   // a new peak: held for 3 levels
    std::vector<int> peaks;
    for (int i = 0; i < 3; ++i) {
        level(-2000);
        peaks.push_back(meter.GetGainPeak());
    }
    EXPECT_EQ(peaks, (std::vector<int>{-1000, -1000, -2000}));

    // A decay step from the network (0x8000 is 0) reaches the driver.
    QSignalSpy decay(&meter, &cQtSignalSlotMeterDriver::decayStepChanged);
    SendWord(control, 0x1003, 0x8000 - 512);
    EXPECT_EQ(decay.count(), 1);
    EXPECT_EQ(meter.GetDecayStep(), -512);

    // The link stays on the ballistics input after noBallistics changes.
    meter.setNoBallistics(true);
    meter.resetMeterBallistics();
    level(-7000);
    level(-15000);
    EXPECT_EQ(meter.GetGainValue(), -7512);
}

// Levels that the message-poll thread delivers while the GUI thread is busy: every change
// reaches the GUI thread's receivers, in order, with its own level and peak, and the stored
// level is the newest at once.
TEST_F(DriverTest, MeterLevelsFromAnotherThreadAllReachTheDriversThreadInOrder)
{
    cRecordingNetObject source("Meter Source", 7);
    cQtSignalSlotMeterDriver meter("QML Meter");
    cQtSignalSlotMeterDriver other("QML Other Meter");
    meter.Link("Meter Source", VALUE, 0);
    other.Link("Meter Source", VALUE, 0);
    ASSERT_TRUE(PumpUntilLinked());

    QThread* const gui = QThread::currentThread();
    std::vector<std::pair<int, int>> shown;
    std::vector<float> positions;
    int peaks = 0;
    bool allOnGui = true;
    QObject::connect(&meter, &cQtSignalSlotMeterDriver::MeterValuesChanged, [&](GAIN level, GAIN peak) {
        allOnGui = allOnGui && QThread::currentThread() == gui;
        shown.emplace_back(level, peak);
    });
    QObject::connect(&meter, &cQtSignalSlotMeterDriver::FloatValueChanged, [&](float p) { positions.push_back(p); });
    QObject::connect(&meter, &cQtSignalSlotMeterDriver::PeakChanged, [&] { ++peaks; });

    // Immediate attack, 3 dB decay per level.
    DeliverFromAnotherThread(source, VALUE, {0, -15360, -15360, -15360});
    EXPECT_EQ(meter.GetGainValue(), -2304);
    EXPECT_TRUE(nTestEvents::WaitFor([&] { return shown.size() >= 4; }, 30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{0, 0}, {-768, -768}, {-1536, -1536}, {-2304, -2304}}));
    ASSERT_EQ(positions.size(), 4u);
    EXPECT_FLOAT_EQ(positions[1], (15360.0f - 768) / 15360);
    EXPECT_EQ(peaks, 4);
    EXPECT_TRUE(allOnGui);
    EXPECT_EQ(other.GetGainValue(), -2304);

    // A level equal to the shown one emits nothing; the next one goes through.
    meter.resetMeterBallistics();
    DeliverFromAnotherThread(source, VALUE, {-2304, -1000});
    EXPECT_TRUE(nTestEvents::WaitFor([&] { return shown.size() >= 5; }, 30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown.back(), std::make_pair(-1000, -1000));
}

// A driver deleted while its changes wait for the GUI thread takes them with it; the other
// drivers' changes still arrive.
TEST_F(DriverTest, MeterDeletedWithChangesWaitingLeavesTheOthersTheirs)
{
    cRecordingNetObject source("Meter Source", 7);
    auto doomed = std::make_unique<cQtSignalSlotMeterDriver>("QML Doomed Meter");
    cQtSignalSlotMeterDriver kept("QML Kept Meter");
    doomed->Link("Meter Source", VALUE, 0);
    kept.Link("Meter Source", VALUE, 0);
    ASSERT_TRUE(PumpUntilLinked());
    int doomedChanges = 0;
    std::vector<int> keptLevels;
    QObject::connect(doomed.get(), &cQtSignalSlotMeterDriver::GainValueChanged, [&](GAIN) { ++doomedChanges; });
    QObject::connect(&kept, &cQtSignalSlotMeterDriver::GainValueChanged, [&](GAIN g) { keptLevels.push_back(g); });

    DeliverFromAnotherThread(source, VALUE, {-3072});
    doomed.reset();
    EXPECT_TRUE(nTestEvents::WaitFor([&] { return !keptLevels.empty(); }, 30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(keptLevels, std::vector<int>{-3072});
    EXPECT_EQ(doomedChanges, 0);
}

}  // namespace test_drivers
