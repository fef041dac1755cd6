// Controls that attach to an external hardware control, the list-box driver and the string
// driver, against network objects with delivery driven by the test.
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotContinuousControllerDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotListBoxDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotStringDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/StringNetObject.h"
#include "QtGUIComponents/Widgets/ExternalControllerManagerBase.h"
#include "QtGUIComponents/qml/QMLContinuousControllerBackend.h"
#include "QtGUIComponents/qml/QMLListBoxBackend.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <memory>

namespace test_external_control {

namespace {
// The driver and the backend run in one process here. LinkObjects connects two named objects and
// waits for the link, and Send plays the hardware side through a recording peer. Each helper pumps
// before it returns, so a test can check results directly afterwards.
class ExternalControlTest : public cSyscallFixture
{
protected:
    // Links have a direction: what `from` sends on fromMethod arrives at `to` as toMethod. The
    // ASSERT leaves only this helper when linking fails, so the calling test still runs on.
    static void LinkObjects(char const* from, UWORD fromMethod, char const* to, UWORD toMethod, bool sync = false)
    {
        cAudioDriver::QueueLink(from, fromMethod, to, toMethod, sync, false, false);
        ASSERT_TRUE(PumpUntilLinked());
    }
    static void Send(cRecordingNetObject& peer, UWORD method, QByteArray const& data)
    {
        // The message is sized from the payload first, then filled byte by byte, so a terminating
        // zero travels only if the caller counted it in data.
        cTWNetMessage message(static_cast<UWORD>(data.size()));
        for (int i = 0; i < data.size(); ++i)
            message.SetDataBufferUBYTE(static_cast<UBYTE>(data[i]), i);
        message.mConnectionId = LOCAL_CONNECTION_ID;
        message.mDestination = message.mSource = peer.GetHandle();
        message.mMethod = method;
        {
            // The lock covers just the sending call; the inner block releases it before Pump runs.
            cSyscallMessagesPollLocker lock;
            peer.InformOtherObjects(message);
        }
        Pump();
    }
};
} // namespace

TEST_F(ExternalControlTest, ListBoxDriverMovesThroughItsValues)
{
    cQtSignalSlotListBoxDriver driver;
    for (UBYTE v : {10, 20, 30, 40})
        driver.AddItem(v);
    EXPECT_EQ(driver.GetCurrentIndex(), -1);
    // With no matching item the selection stays empty, and an empty selection reads as value 0.
    driver.SetValue(25);   // not a value of the list
    EXPECT_EQ(driver.GetValue(), 0);
    driver.SetValue(30);
    EXPECT_EQ(driver.GetCurrentIndex(), 2);
    // Valid indexes are 0 to 3, so 4 is one past the end and leaves the selection at 2.
    driver.SetCurrentIndex(4);
    EXPECT_EQ(driver.GetCurrentIndex(), 2);

    // Four items: a step of 9/256 of an index per delta unit, rounded to the nearest index.
    struct sCase {
        int delta;
        int index;
    };
    driver.SetCurrentIndex(0);
    int row = 0;
    // The rows share one driver and build on each other. 14 * 9 / 256 = 0.49 rounds to 0, but one
    // more unit makes 0.53 and selects 1, so fractions are carried over. 1000 units would be 35
    // indexes; the position stops at 3 and the excess is dropped, otherwise the following -14 and
    // -15 could not bring it down to 3 - 1.02 = 1.98, index 2.
    for (sCase c : {sCase{14, 0}, sCase{1, 1}, sCase{-100, 0}, sCase{1000, 3}, sCase{-14, 3}, sCase{-15, 2}}) {
        SCOPED_TRACE(row++);
        driver.WriteSwitchDelta(static_cast<SWORD>(c.delta));
        EXPECT_EQ(driver.GetCurrentIndex(), c.index);
    }

    // Over the network: the delta selects, the next tick sends the value.
    cRecordingNetObject peer("Peer", 2);
    cQtSignalSlotListBoxDriver named("SM Source List", 50, true);
    for (UBYTE v : {5, 6})
        named.AddItem(v);
    LinkObjects("Peer", cSwitchBaseDriver::DELTA_PARAMETER, "SM Source List", cSwitchBaseDriver::DELTA_PARAMETER);
    LinkObjects("SM Source List", cSwitchBaseDriver::VALUE_PARAMETER, "Peer", cSwitchBaseDriver::VALUE_PARAMETER);
    Tick();
    Send(peer, cSwitchBaseDriver::DELTA_PARAMETER, QByteArray::fromHex("0080"));   // +128: half way
    Tick();
    // The count covers the whole test so far, so it also shows that the tick before the delta sent
    // no value.
    ASSERT_EQ(peer.ReceivedWithMethod(cSwitchBaseDriver::VALUE_PARAMETER).size(), 1);
    EXPECT_EQ(peer.ReceivedWithMethod(cSwitchBaseDriver::VALUE_PARAMETER).at(0).data, QByteArray::fromHex("06"));
}

TEST_F(ExternalControlTest, StringDriverCarriesTextBothWays)
{
    cRecordingNetObject peer("Peer", 2);
    cQtSignalSlotStringDriver driver("SM Unit Name");
    // Outgoing text reaches the peer as 0x1000 and incoming text leaves it as 0x1001, which keeps
    // the two directions apart in the peer's record.
    LinkObjects("SM Unit Name", cStringNetObject::TEXT_PARAMETER, "Peer", 0x1000);
    LinkObjects("Peer", 0x1001, "SM Unit Name", cStringNetObject::TEXT_PARAMETER);
    QSignalSpy changed(&driver, &cQtSignalSlotStringDriver::ValueChanged);

    driver.SetValue("Hall");
    driver.SetValue("Hall");   // the same text is sent once
    Pump();
    auto sent = peer.ReceivedWithMethod(0x1000);
    ASSERT_EQ(sent.size(), 1);
    // Length 5 takes in the literal's terminating zero, which the driver sends along with the four
    // letters.
    EXPECT_EQ(sent.at(0).data, QByteArray("Hall", 5));
    EXPECT_EQ(changed.count(), 1);

    // A received text reaches the driver queued; one without a terminator ends at its length.
    Send(peer, 0x1001, QByteArray("Bar", 4));
    // Pumping alone is not enough here: the queued call runs only when Qt's event loop is
    // processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(driver.GetValue(), "Bar");
    Send(peer, 0x1001, QByteArray("Abc"));
    QCoreApplication::processEvents();
    EXPECT_EQ(driver.GetValue(), "Abc");
    // One change each for Hall, Bar and Abc; the repeated Hall added none.
    EXPECT_EQ(changed.count(), 3);

    // A new link is answered with the current text.
    LinkObjects("SM Unit Name", cStringNetObject::TEXT_PARAMETER, "Peer", 0x1001, true);
    auto answered = peer.ReceivedWithMethod(0x1001);
    ASSERT_EQ(answered.size(), 1);
    EXPECT_EQ(answered.at(0).data, QByteArray("Abc", 4));

    // A second name releases the first object.
    driver.setNetObjectName("SM Other Name");
    EXPECT_TRUE(mLog.HasError("Driver already has a net object"));
    {
        cSyscallMessagesPollLocker lock;
        EXPECT_EQ(gRegistryRouter->FindHandle("SM Unit Name"), INVALID_HANDLE);
    }
    EXPECT_EQ(driver.netObjectName(), "SM Other Name");
}

TEST_F(ExternalControlTest, BackendsAttachOneAtATimeThroughTheManager)
{
    cExternalControllerManagerBase manager;
    auto fader = std::make_unique<cQMLContinuousControllerBackend>(cControlData(&manager), "SM Ext Fader", 0,
                                                                   61440, false);
    QSignalSpy connection(fader.get(), &cQMLUserControl::ConnectionChanged);
    // The same request attaches a detached control and detaches an attached one, so the two calls
    // give two ConnectionChanged signals.
    fader->requestToggleExternalControl();
    EXPECT_EQ(manager.GetCurrentWidget(), fader.get());
    EXPECT_EQ(manager.GetCurrentObjectName(), "SM Ext Fader");
    EXPECT_EQ(manager.GetCurrentValueParameter(), 0x1000);
    EXPECT_EQ(manager.GetCurrentRangeParameter(), 0x1002);
    EXPECT_TRUE(fader->IsConnected());
    fader->requestToggleExternalControl();
    EXPECT_EQ(manager.GetCurrentWidget(), nullptr);
    EXPECT_FALSE(fader->IsConnected());
    EXPECT_EQ(connection.count(), 2);

    // A second control takes over; deleting the attached one leaves the manager with none.
    auto list = std::make_unique<cQMLListBoxBackend>(cControlData(&manager), "SM Ext List");
    fader->requestToggleExternalControl();
    // The fader is still attached at this point; the manager holds one widget, so attaching the
    // list disconnects the fader.
    list->requestToggleExternalControl();
    EXPECT_FALSE(fader->IsConnected());
    EXPECT_EQ(manager.GetCurrentWidget(), list.get());
    QSignalSpy deleting(list.get(), &cQMLUserControl::AboutToBeDeleted);
    // The spy is a separate object, so its count can still be read once the list is destroyed.
    list.reset();
    EXPECT_EQ(deleting.count(), 1);
    EXPECT_EQ(manager.GetCurrentWidget(), nullptr);

    // Without a manager nothing happens.
    cQMLContinuousControllerBackend alone(cControlData(), nullptr, 0, 100, false);
    alone.requestToggleExternalControl();
    EXPECT_FALSE(alone.IsConnected());

    // The display flag notifies on changes only.
    QSignalSpy display(fader.get(), &cQMLUserControl::displayAsConnectedChanged);
    fader->requstDisplayAsConnectedToExternalControl();
    fader->requstDisplayAsConnectedToExternalControl();
    EXPECT_EQ(display.count(), 1);

    // The 0 dB point of the range.
    struct sCase {
        UWORD lower, upper;
        double zero;
    };
    // The expected value is (32768 - lower) / (upper - lower), held within 0 to 1. For 0 to 61440
    // that is 0.533; a range ending below 32768 gives 1, and one starting above it gives 0. The
    // empty range 100 to 100 must give 0 without dividing by its zero width.
    for (sCase c : {sCase{0, 61440, 32768.0 / 61440}, sCase{0, 0x7000, 1.0}, sCase{0x9000, 0xF000, 0.0},
                    sCase{100, 100, 0.0}}) {
        cQMLContinuousControllerBackend b(cControlData(), nullptr, c.lower, c.upper, false);
        EXPECT_NEAR(b.GetZeroValue(), c.zero, 1e-6) << c.lower << ".." << c.upper;
    }
    // The backend outlives its driver, and GetValue must still answer, with 0.
    fader->DestroyDriver();
    EXPECT_EQ(fader->GetValue(), 0.0);
}

TEST_F(ExternalControlTest, ListBoxBackendReportsIndexDescriptionAndValue)
{
    cQMLListBoxBackend list(cControlData(), "SM Mode List");
    list.AddItem(1, "Off");
    list.AddItem(2, "On");
    // The spies start after the items are added, so the counts below cover only the selection.
    QSignalSpy index(&list, &cQMLListBoxBackend::currentIndexChanged);
    QSignalSpy description(&list, &cQMLListBoxBackend::currentDescriptionChanged);
    QSignalSpy value(&list, &cQMLListBoxBackend::valueChanged);
    list.setCurrentIndex(1);
    ASSERT_EQ(index.count(), 1);
    EXPECT_EQ(index.at(0).at(0).toInt(), 1);
    EXPECT_EQ(description.at(0).at(0).toString(), "On");
    EXPECT_EQ(value.count(), 1);
    // Index and value differ: index 1 is the second item, whose value is 2.
    EXPECT_EQ(list.GetValue(), 2);

    // A value from the network that no item has.
    list.GetDriver()->WriteSwitch(9);
    EXPECT_EQ(list.GetCurrentIndex(), -1);
    EXPECT_EQ(list.GetCurrentDescription(), QString());
    EXPECT_TRUE(mLog.HasError("List box index out of range"));
}

}  // namespace test_external_control
