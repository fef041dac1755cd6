// Widgets linked through their drivers to an offline unit's mixer: a fader dragged with the
// mouse sets the unit's input gain and a change from another client moves the fader; a switch
// clicked mutes the input and another client's unmute turns it off. Also the switch and
// combo-box drivers on their own: values kept without a control, refused states sent back,
// combo-box steps, and deletion separated from delivery.
#include "QtGUIComponents/TWNetDrivers/Widgets/SwitchDrivers.h"
#include "QtGUIComponents/TWNetDrivers/Widgets/UserControlDriverWrapper.h"
#include "QtGUIComponents/TWNetDrivers/Widgets/UserControlDrivers.h"
#include "QtGUIComponents/Widgets/Controls/ComboBoxWidget.h"
#include "QtGUIComponents/Widgets/Controls/FaderWidget.h"
#include "QtGUIComponents/Widgets/Switches/SwitchWidget.h"
#include "ControlTestSupport.h"
#include "EventLoopWait.h"
#include "OfflineUnitFixture.h"
#include "SwitchImageSupport.h"

#include <QSignalSpy>
#include <atomic>
#include <thread>

namespace test_widget_unit_links {

namespace {
// The input number is added to a base, so input 2 has its gain at 0x7002 and its mute at 0x7082.
constexpr int INPUT = 2;
constexpr UWORD GAIN = UWORD(0x7000 + INPUT);
constexpr UWORD MUTE = UWORD(0x7080 + INPUT);

// Turns a number into two bytes, high byte first: 24576 is 0x6000 and gives 60 00. The padding to
// four digits keeps small values at two bytes, where 5 would otherwise become a single one.
QByteArray Word(int w) { return QByteArray::fromHex(QByteArray::number(w, 16).rightJustified(4, '0')); }

// Joins three parties on one offline unit: the mixer, a watcher (mPage) that records what the
// mixer reports, and a second client (mOther) that changes parameters. A test adds a widget with
// its driver, then drives either side with Tick() and FromOtherClient() and reads the result
// through Heard().
class UnitLinks : public cOfflineUnitFixture
{
protected:
    UnitLinks()
        : cOfflineUnitFixture(nZRXUnitType::ZRX_16_DUNMOLE)
    {
    }
    void SetUp() override
    {
        nControlTest::EnsureGui();
        cOfflineUnitFixture::SetUp();
        ASSERT_TRUE(RebuildUnit());
        {
            // The network objects are created while message polling is locked out. The block ends
            // before the links are queued and pumped, so the lock is not held during that work.
            cSyscallMessagesPollLocker lock;
            mPage = std::make_unique<cRecordingNetObject>("UL Watcher", 2);
            mOther = std::make_unique<cRecordingNetObject>("UL Other Client", 1);
        }
        // The watcher hears every change the mixer makes to the two parameters.
        cAudioDriver::QueueLink("Mixer", GAIN, "UL Watcher", PARAMETER_BASE + 0, false, false, false);
        cAudioDriver::QueueLink("Mixer", MUTE, "UL Watcher", PARAMETER_BASE + 1, false, false, false);
        // QueueLink only asks for a link. Going on before the links exist would lose the mixer's
        // first reports.
        ASSERT_TRUE(PumpUntilLinked());
        mMixer = nOfflineUnit::HandleOf("Mixer");
        ASSERT_NE(mMixer, INVALID_HANDLE);
    }
    void TearDown() override
    {
        {
            // The client is destroyed under the lock, and the block gives the lock up again before
            // the base fixture tears down the rest.
            cSyscallMessagesPollLocker lock;
            mOther.reset();
        }
        cOfflineUnitFixture::TearDown();
    }
    // Another client of the unit sets a mixer parameter.
    void FromOtherClient(UWORD method, QByteArray const& data)
    {
        {
            // Only the sending is locked; Pump() then runs without the lock to get the message
            // delivered.
            cSyscallMessagesPollLocker lock;
            mOther->Send(LOCAL_CONNECTION_ID, mMixer, method, data);
        }
        Pump();
    }
    QVector<int> Heard(int parameter) const
    {
        QVector<int> out;
        // Two bytes or more are read as a word with the high byte first, so 60 00 gives 24576 for
        // a gain, while a mute arrives as a single byte. The casts to UBYTE keep bytes from 0x80
        // up from turning negative.
        for (auto const& m : mPage->ReceivedWithMethod(PARAMETER_BASE + parameter))
            out << (m.data.size() >= 2 ? (UBYTE(m.data[0]) << 8 | UBYTE(m.data[1])) : UBYTE(m.data[0]));
        return out;
    }

    std::unique_ptr<cRecordingNetObject> mOther;
    UWORD mMixer = INVALID_HANDLE;
    // The fader wrappers are given the address of this format, so it is a fixture member and
    // outlives the widgets of a test.
    cTWCCFormat mFormat{cTWCCFormat::GAIN_OFFSET_DB, cTWCCFormat::ONE_DECIMAL_PLACE, false};
};
} // namespace

TEST_F(UnitLinks, DraggingTheFaderSetsTheUnitsGainAndAnotherClientMovesIt)
{
    cFaderWidget fader({});
    fader.resize(40, 240);
    fader.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fader));
    // Linear law over 0 to 32768, so the position is simply the value divided by 32768.
    auto* wrapper = new cUserControlDriverWrapper(&mFormat, &fader, "UL Gain Fader", 0, 32768, false, nullptr,
                                                  cUserControl::LINEAR);
    wrapper->Link("Mixer", GAIN, 0, true);
    ASSERT_TRUE(PumpUntilLinked());
    Tick();
    Tick();
    // Linking may itself exchange values. Two ticks let that settle, and clearing the watcher
    // leaves only what the drag causes.
    mPage->ClearReceived();

    // Grab the knob at its bottom edge and drag it up 50 pixels.
    QRect const knob = fader.GetFaderBounds();
    // Column 20 is the middle of the 40 pixel wide fader.
    QPoint const grab(20, knob.bottom());
    QTest::mousePress(&fader, Qt::LeftButton, {}, grab);
    // The move is built by hand so that it carries the left button as held, which is what marks it
    // as part of a drag.
    QMouseEvent move(QEvent::MouseMove, grab - QPoint(0, 50), fader.mapToGlobal(grab - QPoint(0, 50)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(&fader, &move);
    QTest::mouseRelease(&fader, Qt::LeftButton, {}, grab - QPoint(0, 50));
    // The expected value comes from where the fader ended up, so the test does not depend on how
    // pixels turn into positions. The check against 0 rules out a drag that did nothing.
    int const expected = UserControlValueForPosition(fader.GetPosition(), 0, 32768, 32768, false);
    EXPECT_NE(expected, 0);
    // The new value goes out with the tick, not within the mouse event.
    Tick();
    ASSERT_FALSE(Heard(0).isEmpty()) << "the unit's mixer took the fader's value";
    // The drag may cause more than one report, and the last one is the value that stands.
    EXPECT_EQ(Heard(0).last(), expected);

    // Another client sets 0.75 of the range: the knob's top goes to a quarter of the travel.
    FromOtherClient(GAIN, Word(24576));
    // 24576 / 32768 = 0.75.
    EXPECT_FLOAT_EQ(fader.GetPosition(), 0.75f);
    // The knob takes 40 of the 240 pixels and leaves a travel of 200. Position 1 is at the top, so
    // the knob's top lies at (1 - 0.75) * 200 = 50.
    EXPECT_EQ(fader.GetFaderBounds().top(), 50);
    // Drops the report of the other client's own change, so anything heard after the tick could
    // only be an echo from the fader.
    mPage->ClearReceived();
    Tick();
    EXPECT_TRUE(Heard(0).isEmpty()) << "the other client's value is not sent back";
    nControlTest::Shoot(fader, "fader_linked_0.75");
}

TEST_F(UnitLinks, ANonLinearFaderSendsTheFaderLawsGainWords)
{
    // Declared before the fader, so it is destroyed after it. The wrapper works with the address
    // of this table.
    cFaderLookup lookup(255);
    cFaderWidget fader({});
    fader.resize(40, 295);  // a travel of 255 pixels: one pixel per step
    fader.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fader));
    auto* wrapper = new cUserControlDriverWrapper(&mFormat, &fader, "UL Law Fader", &lookup, nullptr);
    wrapper->Link("Mixer", GAIN, 0, true);
    ASSERT_TRUE(PumpUntilLinked());
    Tick();
    Tick();

    // Another client sets 0 dB: the knob goes to step 196 of 255.
    FromOtherClient(GAIN, Word(32768));
    // The law is not linear: 32768, the top of the range in the linear test, lies at step 196 here
    // and leaves 59 steps above it.
    EXPECT_FLOAT_EQ(fader.GetPosition(), 196.0f / 255.0f);
    mPage->ClearReceived();

    // Dragged 20 pixels up: 20 steps up the law, sent as that step's gain word.
    QPoint const grab(20, fader.GetFaderBounds().bottom());
    // The knob is held at its bottom edge, so the drag has to count from the point of the grab and
    // not jump to the pointer.
    QTest::mousePress(&fader, Qt::LeftButton, {}, grab);
    QMouseEvent move(QEvent::MouseMove, grab - QPoint(0, 20), fader.mapToGlobal(grab - QPoint(0, 20)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(&fader, &move);
    QTest::mouseRelease(&fader, Qt::LeftButton, {}, grab - QPoint(0, 20));
    Tick();
    ASSERT_FALSE(Heard(0).isEmpty());
    // One pixel is one step, so 196 + 20 = 216 is the table entry that the mixer must report.
    EXPECT_EQ(Heard(0).last(), gFaderLawTable[216]);
}

TEST_F(UnitLinks, ClickingTheSwitchMutesTheInputAndAnotherClientUnmutes)
{
    // Declared first, so the image factory outlives the window and the switch in it.
    cCountingSwitchImageFactory images;
    QWidget window;
    window.resize(100, 60);
    auto* button = new cSwitchWidget(&window);
    button->setGeometry(10, 10, 40, 20);
    button->SetStyle("BASIC_RED_RECT_BUTTON");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* wrapper = new cSwitchControlDriverWrapper(button, "UL Mute Switch");
    // The wrapper gives the driver's name to the widget as well.
    EXPECT_EQ(button->objectName(), "UL Mute Switch");
    wrapper->Link("Mixer", MUTE, 0, 1);
    ASSERT_TRUE(PumpUntilLinked());
    Tick();
    Tick();
    mPage->ClearReceived();

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(20, 10));
    // The widget changes at once, but the unit hears of it only on the next tick.
    EXPECT_EQ(button->GetStateProperty(), 1u);
    Tick();
    // Comparing the whole list also proves that a click is sent exactly once.
    EXPECT_EQ(Heard(1), QVector<int>{1});

    // One byte with the value 0, which is the unmuted state.
    FromOtherClient(MUTE, QByteArray(1, 0));
    EXPECT_EQ(button->GetStateProperty(), 0u);
    mPage->ClearReceived();
    Tick();
    // A state received from the unit must not go back to it, or two clients could keep answering
    // each other.
    EXPECT_TRUE(Heard(1).isEmpty());

    // The switch goes: its driver and object first, once.
    QPointer<cSwitchControlDriverWrapper> watch(wrapper);
    // The switch is a child of the window. Deleting it here also takes it off the window's list,
    // so it is not deleted a second time.
    delete button;
    EXPECT_TRUE(watch.isNull());
    // An invalid handle shows that the driver's object has left the registry together with the
    // widget.
    EXPECT_EQ(nOfflineUnit::HandleOf("UL Mute Switch"), INVALID_HANDLE);
}

// ---- the drivers on their own ---------------------------------------------------------------

namespace {
// Tests the drivers without a unit. A recording peer stands at the other end of the links:
// SendByte() and SendStep() play its values into a driver, and Heard() returns what the driver
// sent back.
class SwitchDriverTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        nControlTest::EnsureGui();
        // The base fixture is set up before the lock is taken, and the lock then covers the
        // creation of the peer.
        cSyscallFixture::SetUp();
        cSyscallMessagesPollLocker lock;
        mPeer.reset(new cRecordingNetObject("SD Peer", 2));
    }
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mPeer.reset();
        }
        cSyscallFixture::TearDown();
    }
    // Delivers one value to everything linked to the given parameter of the peer. Queueing and
    // polling happen inside this call, so the drivers have it on return.
    void SendByte(UWORD parameter, UBYTE value, bool fromOtherThread = false)
    {
        auto send = [&] {
            cTWNetMessage m(1);
            m.mConnectionId = LOCAL_CONNECTION_ID;
            // Source and destination are both the peer: the message reports a change of its own
            // parameter, and the linked objects are informed from there.
            m.mDestination = m.mSource = mPeer->GetHandle();
            m.mMethod = PARAMETER_BASE + parameter;
            m.SetDataBufferUBYTE(value, 0);
            // One lock covers both the queueing and the poll, so no other thread can poll in
            // between.
            cSyscallMessagesPollLocker lock;
            mPeer->InformOtherObjects(m);
            gRegistryRouter->SyscallPoll();
        };
        // The join makes the call wait, yet the delivery itself runs on a foreign thread. Whatever
        // a driver hands over to the GUI thread is then still pending, and the tests use that to
        // tell the two apart.
        if (fromOtherThread)
            std::thread(send).join();
        else
            send();
    }
    void SendStep(UWORD parameter, SWORD step)
    {
        {
            cSyscallMessagesPollLocker lock;
            // The cast keeps the bits of a negative step: -1 travels as 0xFFFF and -300 as 0xFED4,
            // and the receiver has to read them as signed.
            mPeer->SetParameter(parameter, static_cast<UWORD>(step));
        }
        Pump();
    }
    QVector<int> Heard(int parameter) const
    {
        QVector<int> out;
        // Switch values are single bytes, so the first byte is the value.
        for (auto const& m : mPeer->ReceivedWithMethod(PARAMETER_BASE + parameter))
            out << UBYTE(m.data[0]);
        return out;
    }
    std::unique_ptr<cRecordingNetObject> mPeer;
};
} // namespace

TEST_F(SwitchDriverTest, WithoutAControlTheDriverKeepsTheValue)
{
    std::unique_ptr<cSwitchWidgetDriver> driver;
    {
        // Drivers are created and destroyed under the poll lock, so no message can reach one that
        // is half built or half gone.
        cSyscallMessagesPollLocker lock;
        driver.reset(new cSwitchWidgetDriver(nullptr, "SD Bare"));
    }
    QSignalSpy pressed(driver.get(), &cSwitchWidgetDriver::Pressed);
    QSignalSpy changed(driver.get(), &cSwitchWidgetDriver::StateChanged);
    driver->WriteSwitch(3);
    driver->WriteSwitch(3);
    // Each write counts as a press, but only the first one changes the state, so the repeated 3 is
    // not announced again.
    EXPECT_EQ(pressed.count(), 2);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(driver->ReadSwitch(), 3);
    cSyscallMessagesPollLocker lock;
    driver.reset();
}

TEST_F(SwitchDriverTest, ARefusedStateIsSentBackAndAnnouncedDeletionLeavesNoDriver)
{
    cCountingSwitchImageFactory images;
    auto* button = new cSwitchWidget;
    auto* wrapper = new cSwitchControlDriverWrapper(button, "SD Switch");
    // Parameter 0 of the peer is tied to the switch's input 0x1000, the one that takes states.
    cAudioDriver::QueueLink("SD Peer", PARAMETER_BASE, "SD Switch", 0x1000, false, false, true);
    ASSERT_TRUE(PumpUntilLinked());
    Tick();
    mLog.Clear();
    // From the delivering thread, as the message-poll thread would.
    SendByte(0, 5, true);
    // The switch has no state 5, so it stays at 0 and logs one error.
    EXPECT_EQ(button->GetStateProperty(), 0u);
    EXPECT_EQ(mLog.ErrorCount("SwitchValue out of range (5)"), 1);
    // Empties the record so that only the answer to the refused state is seen. It brings the
    // sender back in line with the switch.
    mPeer->ClearReceived();
    Tick();
    EXPECT_EQ(Heard(0), QVector<int>{0}) << "the actual state goes back";

    // Announces the deletion while the button still exists, so the wrapper's reaction can be
    // looked at before the real delete.
    button->SignalDeletion();
    EXPECT_EQ(wrapper->GetAudioObject(), nullptr);
    // QObject::disconnect returns false when there is no matching connection left to remove.
    EXPECT_FALSE(QObject::disconnect(button, &cSwitchControlWidget::AboutToBeDeleted, wrapper, nullptr))
        << "the first notice undoes the wrapper's link to it";
    wrapper->Link("SD Peer", PARAMETER_BASE, 0, 1);  // nothing left to link
    EXPECT_EQ(nOfflineUnit::HandleOf("SD Switch"), INVALID_HANDLE);
    delete button;
}

TEST_F(SwitchDriverTest, ComboBoxFollowsValuesAndStepsOnItsOwnThread)
{
    cComboBoxWidget combo;
    for (int i = 0; i < 4; ++i)
        combo.addItem(QString("Entry %1").arg(i));
    combo.setCurrentIndex(0);
    // A plain pointer is enough, as the driver belongs to the combo box and goes with it.
    cComboBoxSwitchDriverQObject* driver;
    {
        cSyscallMessagesPollLocker lock;
        driver = new cComboBoxSwitchDriverQObject(&combo, "SD Combo", nullptr);
    }
    EXPECT_EQ(combo.objectName(), "SD Combo");
    // The driver has two inputs: 0x1000 takes an entry number and 0x1001 takes steps up or down.
    cAudioDriver::QueueLink("SD Peer", PARAMETER_BASE + 0, "SD Combo", 0x1000, false, false, true);
    cAudioDriver::QueueLink("SD Peer", PARAMETER_BASE + 1, "SD Combo", 0x1001, false, false, false);
    ASSERT_TRUE(PumpUntilLinked());
    Tick();

    // A value from another thread: the combo box changes only once its own thread runs.
    SendByte(0, 9, true);
    // Entries run from 0 to 3, so 9 is cut to 3. The driver holds the new value at once, before
    // the combo box shows it.
    EXPECT_EQ(driver->ReadSwitch(), 3) << "limited to the last entry";
    EXPECT_EQ(combo.currentIndex(), 0) << "not touched from the delivering thread";
    ASSERT_TRUE(nTestEvents::WaitFor([&] { return combo.currentIndex() == 3; }, 5000));

    // Four entries: a step is 9/256 of an entry; 29 steps from entry 0 reach entry 1.
    SendByte(0, 0);
    QCoreApplication::processEvents();
    // 28 steps add up to 28 * 9 = 252, just short of the 256 that make an entry. The next one
    // reaches 261.
    for (int i = 0; i < 28; ++i)
        SendStep(1, 1);
    EXPECT_EQ(driver->ReadSwitch(), 0);
    SendStep(1, 1);
    EXPECT_EQ(driver->ReadSwitch(), 1);
    // 300 steps down would be -2700, far below the start. The position stops at 0 and keeps no
    // debt that later steps would have to work off.
    SendStep(1, -300);
    EXPECT_EQ(driver->ReadSwitch(), 0);
    EXPECT_EQ(driver->GetDeltaPosition(), 0);

    // The user picks entry 2: it goes out on the next tick and steps start from there.
    ASSERT_TRUE(nTestEvents::WaitFor([&] { return combo.currentIndex() == 0; }, 5000));
    mPeer->ClearReceived();
    combo.setCurrentIndex(2);
    // The step position is reset to the start of the chosen entry: 2 * 256 = 512.
    EXPECT_EQ(driver->GetDeltaPosition(), 512);
    Tick();
    EXPECT_EQ(Heard(0), QVector<int>{2});
}

TEST_F(SwitchDriverTest, ComboBoxOfAHundredEntriesStepsOneEntryAtATime)
{
    cComboBoxWidget combo;
    for (int i = 0; i < 100; ++i)
        combo.addItem(QString::number(i));
    {
        cSyscallMessagesPollLocker lock;
        // The pointer is not kept, since the combo box is the parent and findChild() gets the
        // driver back below.
        new cComboBoxSwitchDriverQObject(&combo, "SD Long Combo", nullptr);
    }
    cAudioDriver::QueueLink("SD Peer", PARAMETER_BASE + 1, "SD Long Combo", 0x1001, false, false, false);
    ASSERT_TRUE(PumpUntilLinked());
    auto* driver = combo.findChild<cComboBoxSwitchDriverQObject*>();
    SendStep(1, 1);
    // With this many entries a single step is worth a whole entry, unlike the 29 steps needed with
    // four.
    EXPECT_EQ(driver->ReadSwitch(), 1);
    for (int i = 0; i < 150; ++i)
        SendStep(1, 1);
    // 150 more steps would lead to 151, but the last entry is 99.
    EXPECT_EQ(driver->ReadSwitch(), 99);
    SendStep(1, -1);
    // One step back leaves the end at once, so the steps beyond it were not stored up.
    EXPECT_EQ(driver->ReadSwitch(), 98);
}

TEST_F(SwitchDriverTest, DeletingTheComboBoxNeverOverlapsADelivery)
{
    // A delivering thread sends values and steps as fast as it can while the GUI thread builds
    // and destroys combo boxes with drivers; the sanitizers and the registry see every overlap.
    std::atomic<bool> stop{false};
    std::thread delivery([&] {
        UBYTE v = 0;
        while (!stop) {
            cTWNetMessage m(1);
            m.mConnectionId = LOCAL_CONNECTION_ID;
            m.mDestination = m.mSource = mPeer->GetHandle();
            m.mMethod = PARAMETER_BASE;
            // The remainder keeps the values at 0 to 4, all valid for the five entries, so no
            // range errors get in the way.
            m.SetDataBufferUBYTE(v++ % 5, 0);
            // Taken anew in each pass and released at its end, which gives the GUI thread its
            // chance to create or destroy a driver between two deliveries.
            cSyscallMessagesPollLocker lock;
            mPeer->InformOtherObjects(m);
            gRegistryRouter->SyscallPoll();
            gRegistryRouter->RegistryTick();
        }
    });
    for (int round = 0; round < 30; ++round) {
        auto* combo = new cComboBoxWidget;
        for (int i = 0; i < 5; ++i)
            combo->addItem(QString::number(i));
        {
            cSyscallMessagesPollLocker lock;
            new cComboBoxSwitchDriverQObject(combo, "SD Racing Combo", nullptr);
        }
        cAudioDriver::QueueLink("SD Peer", PARAMETER_BASE, "SD Racing Combo", 0x1000, false, false, false);
        // The wait ends after about 20 ms even if the link is not made yet, so a combo box may
        // also be deleted while its link is still being set up.
        for (int i = 0; i < 20 && gSystemBuilder->IsBusy(); ++i)
            QThread::msleep(1);
        QCoreApplication::processEvents();
        // The test does not hold the poll lock here, unlike at creation, so keeping deletion and
        // delivery apart is left to the driver.
        delete combo;
    }
    // The flag has to be set before the join, otherwise the loop would never end. The join in turn
    // must come before the locals and the peer used by the thread go away.
    stop = true;
    delivery.join();
    EXPECT_EQ(nOfflineUnit::HandleOf("SD Racing Combo"), INVALID_HANDLE);
}

} // namespace test_widget_unit_links

namespace test_widget_unit_links {

TEST_F(SwitchDriverTest, AnOpenedComboBoxIsTakenOverByTheExternalControl)
{
    // Declared before the combo box, so it is still there when the driver that was given its
    // address is destroyed.
    cExternalControllerManagerBase manager;
    cComboBoxWidget combo;
    combo.addItem("a");
    combo.addItem("b");
    {
        cSyscallMessagesPollLocker lock;
        new cComboBoxSwitchDriverQObject(&combo, "SD Ext Combo", &manager);
    }
    // The signal is raised directly, standing for the user opening the list, so no popup is
    // needed.
    emit combo.UserControl(true);
    EXPECT_EQ(manager.GetCurrentWidget(), &combo);
    EXPECT_EQ(manager.GetCurrentObjectName(), "SD Ext Combo");
    // The manager is given the step input 0x1001 and not the value input 0x1000, which fits the
    // DELTA_VALUE type below: an external knob sends steps.
    EXPECT_EQ(manager.GetCurrentValueParameter(), 0x1001);
    EXPECT_EQ(manager.GetCurrentRangeParameter(), 0);
    EXPECT_EQ(manager.GetCurrentControlType(), cExternalControllerManagerBase::DELTA_VALUE);
    EXPECT_TRUE(combo.IsConnectedToExternalControl());
    emit combo.UserControl(true);  // already attached: stays
    EXPECT_EQ(manager.GetCurrentWidget(), &combo);
    // Releasing clears both sides: the manager forgets the widget, and the combo box no longer
    // counts as connected.
    emit combo.UserControl(false);
    EXPECT_EQ(manager.GetCurrentWidget(), nullptr);
    EXPECT_FALSE(combo.IsConnectedToExternalControl());
}

} // namespace test_widget_unit_links
