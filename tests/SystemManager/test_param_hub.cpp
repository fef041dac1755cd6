// The parameter hub and its typed drivers: a local fixture whose deliveries and ticks the
// test drives (flushing, conversions, factories, retargeting, teardown), and a hub linked to
// an object of another program over loopback, with the real message-poll and tick threads.
#include "HelperProcess.h"
#include "NetworkFixture.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"
#include "SystemManager/ApplicationConstants.h"
#include "QtGUIComponents/TWCCFormat.h"
#include "SystemManager/ParamHub.h"
#include "TWNet/Core/ActionTick.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace test_param_hub {

namespace {

constexpr UWORD P(int i) { return static_cast<UWORD>(PARAMETER_BASE + i); }

void ProcessQueued()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

class cParamHubTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        cSyscallMessagesPollLocker lock;
        mUnit = new cRecordingNetObject("Mixer", 16);
        mHub = new cParamHub("SM Test Hub", "Mixer", 16);
    }
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            delete mHub;
            delete mUnit;
        }
        cSyscallFixture::TearDown();
    }
    // Every parameter message the unit object received for one hub parameter, as bytes.
    QList<QByteArray> Sent(int i) const
    {
        QList<QByteArray> out;
        for (auto const& r : mUnit->ReceivedWithMethod(P(i)))
            out << r.data;
        return out;
    }
    // A message from the unit object to the hub's parameter i.
    void FromUnit(int i, QByteArray const& data)
    {
        cSyscallMessagesPollLocker lock;
        cTWNetMessage m(static_cast<UWORD>(data.size()));
        m.mConnectionId = LOCAL_CONNECTION_ID;
        m.mDestination = mHub->GetHandle();
        m.mSource = mUnit->GetHandle();
        m.mMethod = P(i);
        if (!data.isEmpty())
            memcpy(m.GetDataBuffer(), data.constData(), size_t(data.size()));
        SyscallSendMessage(m);
    }
    void Flush()
    {
        Tick();
        ProcessQueued();
        Pump();
    }
    void Deliver()
    {
        Pump();
        ProcessQueued();
    }

    cRecordingNetObject* mUnit = nullptr;
    cParamHub* mHub = nullptr;
};

TEST_F(cParamHubTest, FactoriesReturnOneDriverPerParameterAndRefuseBadRequests)
{
    cParamHubCCDriver* fader = mHub->CCDriverForParam(P(0), 0, 100, false, false);
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(mHub->CCDriverForParam(P(0), 0, 100, false, false), fader);
    EXPECT_EQ(mHub->CCDriverForParam(P(0), 0, 200, false, false), fader);   // kept as made, logged
    EXPECT_TRUE(mLog.HasError("Requested CCDriver, one already exists for that param but with different range or "
                              "zero behaviour"));
    EXPECT_EQ(fader->max(), 100);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(gSystemBuilder->GetRequested(), 1u);   // one link request, however often asked
    EXPECT_EQ(mUnit->GetNumberOfInformListItems(P(0)), 1);

    ASSERT_NE(mHub->BoolDriverForParam(P(1)), nullptr);
    EXPECT_EQ(mHub->UBYTEDriverForParam(P(1)), nullptr);
    EXPECT_TRUE(mLog.HasError("Requested UBYTE driver for param 4097 but Boolw driver already in use"));
    EXPECT_EQ(mHub->StringDriverForParam(0x0FFF), nullptr);
    EXPECT_TRUE(mLog.HasError("Invalid param 4095 requested"));
    EXPECT_EQ(mHub->RangeDriverForParam(P(16)), nullptr);
    EXPECT_TRUE(mLog.HasError("Invalid param 4112 requested"));

    QPointer<QObject> cleared = mHub->DriverOfParam(P(1));
    mHub->ClearParam(P(1));
    EXPECT_EQ(mHub->KindOfParam(P(1)), cParamHub::DRIVER_TYPE_NONE);
    EXPECT_NE(mHub->UBYTEDriverForParam(P(1)), nullptr);   // another kind once cleared
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(cleared.isNull());
}

// Changes wait for the tick; each parameter goes once, with its newest value, in the order
// in which the parameters first changed.
TEST_F(cParamHubTest, ChangesAreFlushedOncePerTickWithTheLastValue)
{
    auto* two = mHub->CCDriverForParam(P(2), 0, 1000, false, false);
    auto* five = mHub->CCDriverForParam(P(5), 0, 1000, false, false);
    ASSERT_TRUE(PumpUntilLinked());
    mUnit->ClearReceived();

    for (int v = 1; v <= 10; ++v)
        five->setValueUWORD(UWORD(v * 10));
    two->setValueUWORD(7);
    five->setValueUWORD(555);
    Pump();
    ProcessQueued();
    EXPECT_TRUE(mUnit->Received().isEmpty());   // nothing before the tick

    Flush();
    ASSERT_EQ(Sent(5).size(), 1);
    EXPECT_EQ(Sent(5)[0], QByteArray::fromHex("022b"));   // 555
    ASSERT_EQ(Sent(2).size(), 1);
    auto const all = mUnit->Received();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].method, P(5));
    EXPECT_EQ(all[1].method, P(2));

    Flush();   // nothing new: nothing sent
    EXPECT_EQ(mUnit->Received().size(), 2);
}

// A hub with nothing to send is not ticked; an edit puts it on the tick list and goes out on
// the next tick, and so does an edit after a long clean spell.
TEST_F(cParamHubTest, OnlyAHubWithEditsIsTickedAndEveryEditStillGoesOnTheNextTick)
{
    auto* fader = mHub->CCDriverForParam(P(3), 0, 1000, false, false);
    ASSERT_TRUE(PumpUntilLinked());
    Flush();
    mUnit->ClearReceived();
    EXPECT_FALSE(mHub->Ticking());

    fader->setValueUWORD(300);
    EXPECT_TRUE(mHub->Ticking());
    Flush();
    EXPECT_EQ(Sent(3), QList<QByteArray>({QByteArray::fromHex("012c")}));
    EXPECT_FALSE(mHub->Ticking());

    for (int k = 0; k < 20; ++k)
        Flush();
    EXPECT_EQ(Sent(3).size(), 1);
    fader->setValueUWORD(301);
    Flush();
    EXPECT_EQ(Sent(3), QList<QByteArray>({QByteArray::fromHex("012c"), QByteArray::fromHex("012d")}));
    EXPECT_FALSE(mHub->Ticking());
}

// A value set on a driver before its link is made waits for the link instead of going to
// no one, and the unit's first answer to the link (its old value) does not undo it: the
// value is sent once more, so unit and driver agree. Later messages are taken as usual.
TEST_F(cParamHubTest, AValueSetBeforeItsLinkIsMadeWaitsForItAndOutlivesTheFirstAnswer)
{
    auto* fader = mHub->CCDriverForParam(P(3), 0, 1000, false, false);
    ASSERT_NE(fader, nullptr);
    fader->setValueUWORD(321);
    mHub->actionTickSlot();   // the link is still queued
    ASSERT_TRUE(PumpUntilLinked());
    Flush();
    EXPECT_EQ(Sent(3), QList<QByteArray>({QByteArray::fromHex("0141")}));

    FromUnit(3, QByteArray::fromHex("0005"));
    Deliver();
    EXPECT_EQ(fader->networkValue(), 321);
    Flush();
    EXPECT_EQ(Sent(3), QList<QByteArray>({QByteArray::fromHex("0141"), QByteArray::fromHex("0141")}));

    FromUnit(3, QByteArray::fromHex("0007"));
    Deliver();
    EXPECT_EQ(fader->networkValue(), 7);
    Flush();
    EXPECT_EQ(Sent(3).size(), 2);   // no echo
}

// A value the unit sent before it got an edit made here (it crossed the edit, which waits for
// the next tick) does not undo that edit: the edit goes out, and the unit's later messages
// are taken again.
TEST_F(cParamHubTest, AValueFromTheUnitThatCrossesAnUnsentEditDoesNotUndoIt)
{
    auto* table = mHub->MultiUBYTEDriverForParam(P(2), 4);
    auto* fader = mHub->CCDriverForParam(P(3), 0, 1000, false, false);
    ASSERT_TRUE(PumpUntilLinked());
    Flush();
    mUnit->ClearReceived();

    table->setValue({4, 8, 254, 254});
    fader->setValueUWORD(321);
    FromUnit(2, QByteArray::fromHex("fefefefe"));
    FromUnit(3, QByteArray::fromHex("0005"));
    Deliver();
    EXPECT_EQ(table->value(), QList<int>({4, 8, 254, 254}));
    EXPECT_EQ(fader->networkValue(), 321);
    Flush();
    EXPECT_EQ(Sent(2), QList<QByteArray>({QByteArray::fromHex("0408fefe")}));
    EXPECT_EQ(Sent(3), QList<QByteArray>({QByteArray::fromHex("0141")}));

    FromUnit(2, QByteArray::fromHex("09fefefe"));
    FromUnit(3, QByteArray::fromHex("0007"));
    Deliver();
    EXPECT_EQ(table->value(), QList<int>({9, 254, 254, 254}));
    EXPECT_EQ(fader->networkValue(), 7);
    Flush();
    EXPECT_EQ(Sent(2).size() + Sent(3).size(), 2);   // no echo
}

// QML writes the drivers' properties; each written parameter goes out once on the next tick.
TEST_F(cParamHubTest, QmlWritesReachTheUnitOnTheNextTick)
{
    auto* fader = mHub->CCDriverForParam(P(0), 0, 1000, false, false);
    auto* mode = mHub->UBYTEDriverForParam(P(1));
    auto* mute = mHub->BoolDriverForParam(P(2));
    auto* name = mHub->StringDriverForParam(P(3));
    auto* taps = mHub->MultiUWORDDriverForParam(P(4), 2);
    ASSERT_TRUE(PumpUntilLinked());
    mUnit->ClearReceived();

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\n"
                      "QtObject { property QtObject fader; property QtObject mode; property QtObject mute;\n"
                      "  property QtObject name; property QtObject taps\n"
                      "  function go() { for (var i = 1; i <= 5; ++i) fader.value = i / 10;\n"
                      "    mode.value = 7; mute.value = true; name.value = 'Bar'; taps.value = [3, 500] } }",
                      QUrl());
    std::unique_ptr<QObject> page(component.create());
    ASSERT_TRUE(page) << component.errorString().toStdString();
    page->setProperty("fader", QVariant::fromValue<QObject*>(fader));
    page->setProperty("mode", QVariant::fromValue<QObject*>(mode));
    page->setProperty("mute", QVariant::fromValue<QObject*>(mute));
    page->setProperty("name", QVariant::fromValue<QObject*>(name));
    page->setProperty("taps", QVariant::fromValue<QObject*>(taps));
    ASSERT_TRUE(QMetaObject::invokeMethod(page.get(), "go"));
    EXPECT_EQ(fader->networkValue(), 500);
    EXPECT_EQ(mode->value(), 7);

    Flush();
    QByteArray sent;
    for (auto const& r : mUnit->Received())
        sent += QByteArray::number(r.method - PARAMETER_BASE) + ":" + r.data.toHex() + " ";
    EXPECT_EQ(sent, QByteArray("0:01f4 1:07 2:01 3:42617200 4:000301f4 "));
}

// What each driver sends for a value set from QML, as a table.
TEST_F(cParamHubTest, DriversConvertQmlValuesToWireWords)
{
    struct sCase {
        char const* what;
        std::function<void(cParamHub&, UWORD)> act;
        char const* hex;   // the data the unit object receives
    };
    sCase const cases[] = {
        {"CC 17408..35328 at 0.5", [](cParamHub& h, UWORD id) { h.CCDriverForParam(id, 17408, 35328, false, false)->setValue(0.5f); }, "6700"},
        {"CC at 0", [](cParamHub& h, UWORD id) { auto* d = h.CCDriverForParam(id, 17408, 35328, false, false); d->setValue(0.3f); d->setValue(0.0f); }, "4400"},
        {"CC at 0 with zeroAtMin", [](cParamHub& h, UWORD id) { auto* d = h.CCDriverForParam(id, 17408, 35328, true, false); d->setValue(0.3f); d->setValue(0.0f); }, "0000"},
        {"CC at 1.2 is held at 1", [](cParamHub& h, UWORD id) { auto* d = h.CCDriverForParam(id, 17408, 35328, false, false); d->setValue(1.2f); EXPECT_FLOAT_EQ(d->value(), 1.0f); }, "8a00"},
        {"CC word 0 with zeroInfAtMax", [](cParamHub& h, UWORD id) { auto* d = h.CCDriverForParam(id, 100, 300, false, true); d->setValueUWORD(200); d->setValueUWORD(0); EXPECT_FLOAT_EQ(d->value(), 1.0f); }, "0000"},
        {"CC word above max", [](cParamHub& h, UWORD id) { auto* d = h.CCDriverForParam(id, 100, 300, false, false); d->setValueUWORD(999); EXPECT_FLOAT_EQ(d->value(), 1.0f); }, "012c"},
        {"CC word above max with zeroInfAtMax", [](cParamHub& h, UWORD id) { h.CCDriverForParam(id, 100, 300, false, true)->setValueUWORD(999); }, "0000"},
        {"balance at 1", [](cParamHub& h, UWORD id) { h.BalanceDriverForParam(id)->setValue(1.0f); }, "004a"},
        {"SWORD -12800..0 at 0.25", [](cParamHub& h, UWORD id) { h.SWORDDriverForParam(id, -12800, 0)->setValue(0.25f); }, "da80"},
        {"SWORD word below min", [](cParamHub& h, UWORD id) { auto* d = h.SWORDDriverForParam(id, -100, 100); d->setValueSWORD(-500); EXPECT_FLOAT_EQ(d->value(), 0.0f); }, "ff9c"},
        {"Bool true", [](cParamHub& h, UWORD id) { h.BoolDriverForParam(id)->setValue(true); }, "01"},
        {"Bool inverted holding true", [](cParamHub& h, UWORD id) { h.BoolDriverForParam(id, true)->setValue(true); }, "00"},
        {"UBYTE", [](cParamHub& h, UWORD id) { h.UBYTEDriverForParam(id)->setValue(200); }, "c8"},
        {"three bytes", [](cParamHub& h, UWORD id) { h.MultiUBYTEDriverForParam(id, 3)->setValue({1, 2, 300}); }, "01022c"},
        {"unsigned words", [](cParamHub& h, UWORD id) { h.MultiUWORDDriverForParam(id, 2)->setValue({1, 65535}); }, "0001ffff"},
        {"signed words, count may change", [](cParamHub& h, UWORD id) { h.MultiSWORDDriverForParam(id, 1)->setValue({-2, 3}); }, "fffe0003"},
        {"text in Latin-1 with its NUL", [](cParamHub& h, UWORD id) { h.StringDriverForParam(id)->setValue(QString::fromUtf8("Hall \xc3\xa9")); }, "48616c6c20e900"},
    };
    int i = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        UWORD const id = P(i % 16);
        if (i == 16) {   // a fresh hub once the first one is full
            cSyscallMessagesPollLocker lock;
            delete mHub;
            mHub = new cParamHub("SM Test Hub", "Mixer", 16);
        }
        c.act(*mHub, id);
        ASSERT_TRUE(PumpUntilLinked());
        mUnit->ClearReceived();
        Flush();
        auto const sent = Sent(id - PARAMETER_BASE);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].toHex(), QByteArray(c.hex));
        ++i;
    }
    EXPECT_TRUE(mLog.HasError("cParamHubMultiValDriver::setValue non-byte value submitted"));
}

TEST_F(cParamHubTest, RangeChangeMovesThePositionAndSendsTheValueAgain)
{
    auto* d = mHub->CCDriverForParam(P(0), 0, 100, false, false);
    d->setValueUWORD(50);
    ASSERT_TRUE(PumpUntilLinked());
    Flush();
    mUnit->ClearReceived();
    QStringList order;
    QObject::connect(d, &cParamHubCCDriver::rangeChanged, [&] { order << "range"; });
    QObject::connect(d, &cParamHubCCDriver::valueChanged, [&] { order << "value"; });
    d->setRange(0, 1000, false);
    EXPECT_FLOAT_EQ(d->value(), 0.05f);
    EXPECT_EQ(order, QStringList({"range", "value"}));
    Flush();
    ASSERT_EQ(Sent(0).size(), 1);
    EXPECT_EQ(Sent(0)[0].toHex(), QByteArray("0032"));
    d->setValue(1.0f);
    Flush();
    EXPECT_EQ(Sent(0).last().toHex(), QByteArray("03e8"));
}

// What each driver makes of a message from the unit, as a table; nothing goes back.
TEST_F(cParamHubTest, ValuesFromTheUnitReachTheDriversWithoutEcho)
{
    auto* cc = mHub->CCDriverForParam(P(0), 100, 300, false, false);
    auto* inverted = mHub->BoolDriverForParam(P(1), true);
    auto* bytes = mHub->MultiUBYTEDriverForParam(P(2), 3);
    auto* words = mHub->MultiUWORDDriverForParam(P(3), 2);
    auto* text = mHub->StringDriverForParam(P(4));
    auto* range = mHub->RangeDriverForParam(P(5));
    auto* signedWord = mHub->SWORDDriverForParam(P(6), -12800, 0);
    ASSERT_TRUE(PumpUntilLinked());
    mUnit->ClearReceived();
    QSignalSpy ranges(range, &cParamHubRangeDriver::rangeChanged);

    struct sCase {
        int param;
        char const* hex;
        std::function<void()> check;
    };
    sCase const cases[] = {
        {0, "00c8", [&] { EXPECT_FLOAT_EQ(cc->value(), 0.5f); EXPECT_EQ(cc->networkValue(), 200); }},
        {0, "00", [&] { EXPECT_EQ(cc->networkValue(), 200); }},   // too short: dropped
        {1, "01", [&] { EXPECT_FALSE(inverted->value()); }},
        {1, "00", [&] { EXPECT_TRUE(inverted->value()); }},
        {2, "01020304", [&] { EXPECT_EQ(bytes->value(), QList<int>({1, 2, 3, 4})); }},
        {3, "0001000203", [&] { EXPECT_EQ(words->value(), QList<int>({1, 2})); }},
        {4, "48616c6c00ffff", [&] { EXPECT_EQ(text->value(), QString("Hall")); }},
        {4, "4869", [&] { EXPECT_EQ(text->value(), QString("Hi")); }},   // no NUL: read to the end only
        {5, "000a001401", [&] { EXPECT_EQ(ranges.size(), 1); }},
        {5, "000a001401", [&] { EXPECT_EQ(ranges.size(), 2); }},   // also when unchanged
        {6, "da80", [&] { EXPECT_FLOAT_EQ(signedWord->value(), 0.25f); }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.hex);
        FromUnit(c.param, QByteArray::fromHex(c.hex));
        Deliver();
        c.check();
    }
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_EQ(ranges[0], QList<QVariant>({10, 20, true}));
    EXPECT_TRUE(mLog.HasError("too short"));
    Flush();
    EXPECT_TRUE(mUnit->Received().isEmpty());   // no echo
}

struct sCountingCallback : cParamHubUpdateCallback {
    std::atomic<int> count{0};
    void ParamHubUpdateCallback() override { ++count; }
};

// The first-message signal fires once; the update callback counts every parameter message,
// with or without a driver, and no system message.
TEST_F(cParamHubTest, FirstMessageSignalAndUpdateCallback)
{
    sCountingCallback counter;
    cParamHub::mUpdateCallback = &counter;
    QSignalSpy first(mHub, &cParamHub::firstMessageReceivedSignal);
    mHub->RequestSignalOnFirstMessage(P(3));
    FromUnit(2, QByteArray::fromHex("0001"));   // another parameter, no driver
    Deliver();
    EXPECT_EQ(first.size(), 0);
    FromUnit(3, QByteArray::fromHex("0001"));
    FromUnit(3, QByteArray::fromHex("0002"));
    Deliver();
    EXPECT_EQ(first.size(), 1);
    EXPECT_EQ(counter.count.load(), 3);
    cParamHub::mUpdateCallback = nullptr;
    FromUnit(3, QByteArray::fromHex("0003"));
    Deliver();
    EXPECT_EQ(counter.count.load(), 3);
}

// The message-poll thread hands what it delivers to the GUI thread, which may be busy: every
// value still reaches its driver, in the order sent (also several of one parameter before the
// GUI thread looks), and the first message signals once, ahead of the value it came with.
TEST_F(cParamHubTest, ValuesDeliveredWhileTheGuiThreadIsBusyAllReachTheDriversInOrder)
{
    auto* cc = mHub->CCDriverForParam(P(0), 0, 1000, false, false);
    auto* text = mHub->StringDriverForParam(P(1));
    auto* bytes = mHub->MultiUBYTEDriverForParam(P(2), 2);
    ASSERT_TRUE(PumpUntilLinked());
    QStringList seen;
    QObject::connect(cc, &cParamHubCCDriver::valueChanged, [&] { seen << QString::number(cc->networkValue()); });
    QObject::connect(text, &cParamHubStringDriver::valueChanged, [&] { seen << text->value(); });
    QObject::connect(mHub, &cParamHub::firstMessageReceivedSignal, [&] { seen << "first"; });
    QList<QList<int>> records;
    QObject::connect(mHub, &cParamHub::multiValueFromUnit, [&](int index, QList<int> const& v) {
        if (index == 2)
            records << v;
    });
    mHub->RequestSignalOnFirstMessage(P(0));
    sCountingCallback counter;
    cParamHub::mUpdateCallback = &counter;

    cSyscallThread poll;
    poll.StartSyscall();
    FromUnit(0, QByteArray::fromHex("0064"));
    FromUnit(1, QByteArray::fromHex("4100"));
    FromUnit(0, QByteArray::fromHex("00c8"));
    FromUnit(2, QByteArray::fromHex("0102"));
    FromUnit(2, QByteArray::fromHex("0102"));   // the same record again still counts
    FromUnit(0, QByteArray::fromHex("012c"));
    // All delivered on the message-poll thread before the GUI thread takes any.
    QElapsedTimer waited;
    waited.start();
    while (counter.count.load() < 6 && waited.elapsed() < 30000)
        QThread::msleep(1);
    EXPECT_EQ(counter.count.load(), 6);
    EXPECT_TRUE(seen.isEmpty());
    for (int round = 0; round < 100 && seen.size() < 5; ++round)
        ProcessQueued();
    poll.QuitSyscallAndWait();
    cParamHub::mUpdateCallback = nullptr;
    EXPECT_EQ(seen, QStringList({"first", "100", "A", "200", "300"}));
    EXPECT_EQ(cc->networkValue(), 300);
    EXPECT_EQ(bytes->value(), QList<int>({1, 2}));
    EXPECT_EQ(records, QList<QList<int>>({{1, 2}, {1, 2}}));
}

// Round after round, the list of values the GUI thread takes is given back emptied for the
// next: nothing of an earlier round comes again and nothing of a later one is lost, whatever
// the sizes of the rounds.
TEST_F(cParamHubTest, EveryRoundOfValuesFromTheUnitArrivesOnceAndInOrder)
{
    auto* cc = mHub->CCDriverForParam(P(0), 0, 60000, false, false);
    auto* text = mHub->StringDriverForParam(P(1));
    ASSERT_TRUE(PumpUntilLinked());
    QStringList seen;
    QObject::connect(cc, &cParamHubCCDriver::valueChanged, [&] { seen << QString::number(cc->networkValue()); });
    QObject::connect(text, &cParamHubStringDriver::valueChanged, [&] { seen << text->value(); });
    sCountingCallback counter;
    cParamHub::mUpdateCallback = &counter;
    cSyscallThread poll;
    poll.StartSyscall();
    QStringList expected;
    int sent = 0;
    for (int round : {300, 3, 120, 1, 200}) {
        SCOPED_TRACE(round);
        for (int i = 0; i < round; ++i) {
            int const value = 1 + sent;
            FromUnit(0, QByteArray(1, char(value >> 8)).append(char(value & 0xFF)));
            expected << QString::number(value);
            ++sent;
        }
        QByteArray const label = "round " + QByteArray::number(round);
        FromUnit(1, label + '\0');
        expected << QString::fromLatin1(label);
        ++sent;
        QElapsedTimer waited;
        waited.start();
        while (counter.count.load() < sent && waited.elapsed() < 30000)
            QThread::msleep(1);
        ASSERT_EQ(counter.count.load(), sent);
        for (int pass = 0; pass < 1000 && seen.size() < expected.size(); ++pass)
            ProcessQueued();
        ASSERT_EQ(seen, expected);
    }
    poll.QuitSyscallAndWait();
    cParamHub::mUpdateCallback = nullptr;
}

TEST_F(cParamHubTest, RetargetMovesTheLinksAndNullLeavesNone)
{
    cRecordingNetObject* other;
    {
        cSyscallMessagesPollLocker lock;
        other = new cRecordingNetObject("Zones", 16);
    }
    mHub->CCDriverForParam(P(0), 0, 100, false, false);
    mHub->BoolDriverForParam(P(7));
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(mUnit->GetNumberOfInformListItems(P(7)), 1);

    mHub->Retarget("Zones", false);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(mUnit->GetNumberOfInformListItems(P(0)) + mUnit->GetNumberOfInformListItems(P(7)), 0);
    EXPECT_EQ(other->GetNumberOfInformListItems(P(0)) + other->GetNumberOfInformListItems(P(7)), 2);

    u32 const before = gSystemBuilder->GetRequested();
    mHub->Retarget(nullptr, false);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(gSystemBuilder->GetRequested() - before, 2u);   // two removals
    EXPECT_FALSE(mHub->HasTarget());
    EXPECT_EQ(other->GetNumberOfInformListItems(P(0)) + other->GetNumberOfInformListItems(P(7)), 0);
    mHub->UBYTEDriverForParam(P(9));
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(gSystemBuilder->GetRequested() - before, 2u);   // no link without target

    cSyscallMessagesPollLocker lock;
    delete other;
}

TEST_F(cParamHubTest, RetiredHubLeavesNothingRegisteredOrLinked)
{
    QPointer<cParamHub> hub = mHub;
    QPointer<cParamHubCCDriver> driver = mHub->CCDriverForParam(P(0), 0, 100, false, false);
    mHub->StringDriverForParam(P(1));
    ASSERT_TRUE(PumpUntilLinked());
    driver->setValue(0.5f);   // pending when retired
    EXPECT_EQ(mUnit->GetNumberOfInformListItems(P(0)), 1);

    mHub->UnregisterAndDeleteLater();
    mHub = nullptr;
    Pump();
    EXPECT_EQ(gRegistryRouter->FindHandle("SM Test Hub"), INVALID_HANDLE);
    EXPECT_EQ(mUnit->GetNumberOfInformListItems(P(0)) + mUnit->GetNumberOfInformListItems(P(1)), 0);
    mUnit->ClearReceived();
    {
        cSyscallMessagesPollLocker lock;
        mUnit->SetParameter(0, 42);   // reaches no one
    }
    Tick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ProcessQueued();
    Pump();
    EXPECT_TRUE(hub.isNull());
    EXPECT_TRUE(driver.isNull());
    EXPECT_TRUE(Sent(0).isEmpty());
}

TEST(ApplicationConstants, ShowVersionsAndUnitTexts)
{
    for (int v : {1, 2, 3, 4})
        EXPECT_TRUE(cSystemManagerConstants::IsValidShowVersion(v)) << v;
    for (int v : {0, 5, 152, 200, 203, 204, -1, 256 + 4})
        EXPECT_FALSE(cSystemManagerConstants::IsValidShowVersion(v)) << v;
    EXPECT_EQ(cSystemManagerConstants::SHOW_VERSION_WRITTEN_TO_CONFIG, 4);
    EXPECT_EQ(cSystemManagerConstants::SHOW_VERSION_1_3_BETA, 204);
    auto const* t = nApplicationConstants::TextsForUnitType(nZRXUnitType::ZRX_16_DUNMOLE);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->offlineLockKey, "ZRX16OfflineRunning");
    EXPECT_STREQ(t->offlineName, "Offline ZRX-16");
    EXPECT_EQ(nApplicationConstants::TextsForUnitType(0), nullptr);
    EXPECT_EQ(nApplicationConstants::PEQ_TYPE_VALUES, QList<int>({0, 1, 2, 3, 4, 10, 16}));
}

TEST(ApplicationConstants, StandardValueFormatsFollowTheCatalogue)
{
    using F = cTWCCFormat;
    struct sRow {
        F::eTWCCType type;
        int places;
        bool compress;
    };
    sRow const rows[] = {
        {F::NO_UNITS, 0, false}, {F::RAW_PLUS_1, 0, false}, {F::DONT_INTERPRET, 0, false},
        {F::GAIN_OFFSET_DB, 1, false}, {F::GAIN_OFFSET_DB, 2, false}, {F::PADDED_GAIN_OFFSET_DB, 0, false},
        {F::GAIN_OFFSET_DB_FORCE_ZERO, 1, false}, {F::GAIN_OFFSET_DB_NO_UNITS, 1, false},
        {F::GAIN_OFFSET_DB, 1, true}, {F::GAIN_OFFSET_DB_SUB_40, 1, false}, {F::TIME_SEC, 0, false},
        {F::TIME_SEC_INVERTED, 0, false}, {F::TIME_SEC_DOUBLED, 0, false}, {F::FREQ_HZ, 0, false},
        {F::FREQ_HZ_COMPACT, 0, true}, {F::DELAY_TIME_SAMPLES, 2, false}, {F::TEMP_C, 0, false},
        {F::TEMP_F, 0, false}, {F::DOUBLED_VALUE, 0, false}, {F::TIME_8_DOT_8_SECONDS, 1, false},
        {F::RAW_DIVIDED_10, 1, false}, {F::RAW_DIVIDED_100, 2, false}, {F::RAW_DIVIDED_1000, 3, false},
        {F::RAW_DIVIDED_10000, 4, false}, {F::RAW_OFFSET, 0, false}, {F::RAW_OFFSET_DIVIDED_10, 1, false},
        {F::RAW_OFFSET_DIVIDED_100, 2, false}, {F::RAW_HEX, 0, false}, {F::RAW_HEX_SHIFTED_1, 0, false},
        {F::PERCENTAGE, 0, false},
    };
    static_assert(sizeof(rows) / sizeof(rows[0]) == nApplicationConstants::NUMBER_OF_STANDARD_VALUE_FORMATS, "");
    for (int i = 0; i < nApplicationConstants::NUMBER_OF_STANDARD_VALUE_FORMATS; ++i) {
        F const* f = nApplicationConstants::STANDARD_VALUE_FORMATS[i];
        ASSERT_NE(f, nullptr) << i;
        EXPECT_EQ(f->twCCType(), rows[i].type) << "row " << i + 1;
        EXPECT_EQ(int(f->decimalPlaces()), rows[i].places) << "row " << i + 1;
        EXPECT_EQ(f->compressUnits(), rows[i].compress) << "row " << i + 1;
    }
}

// A hub in this program mirrors "Peer Object" of the twnet_peer helper, reached over
// loopback; the message-poll and tick threads are the real ones.
class cParamHubPeerTest : public cNetworkFixture
{
protected:
    cParamHubPeerTest() : cNetworkFixture(20) {}
    void TearDown() override
    {
        SyscallSetStartTicks(false);
        delete mTicker;
        if (mPoll)
            mPoll->QuitSyscallAndWait();
        delete mPoll;
        mPeer.reset();
        cNetworkFixture::TearDown();
    }

    std::unique_ptr<cHelperProcess> mPeer;
    cSyscallThread* mPoll = nullptr;
    cActionTickDriver* mTicker = nullptr;
};

TEST_F(cParamHubPeerTest, HubMirrorsAnObjectOfAnotherProgram)
{
    mPeer = std::make_unique<cHelperProcess>("twnet_peer", QStringList({"--reserve", "2", "--keepalive-ms", "10"}));
    ASSERT_FALSE(mPeer->WaitForLine("^READY", 30000).isEmpty());

    cParamHub* hub;
    {
        cSyscallMessagesPollLocker lock;
        hub = new cParamHub("SM Peer Hub", "127.0.0.1/Peer Object", 4);
        mTicker = new cActionTickDriver;
    }
    mPoll = new cSyscallThread;
    mPoll->StartSyscall();
    SyscallSetStartTicks(true);
    mTicker->StartTimer();

    cParamHubCCDriver* level = hub->CCDriverForParam(P(0), 0, 65535, false, false);
    cParamHubCCDriver* trim = hub->CCDriverForParam(P(1), 0, 1000, false, false);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(trim, nullptr);
    QThread* deliveredOn = nullptr;
    QObject::connect(level, &cParamHubCCDriver::valueChanged, [&] { deliveredOn = QThread::currentThread(); });
    ASSERT_FALSE(mPeer->WaitForLine("^ADD ", 10000).isEmpty());
    ASSERT_TRUE(WaitUntil([] { return !gSystemBuilder->IsBusy(); }, 10000, false));

    // From the unit: a queued signal on the GUI thread.
    mPeer->Command("set Peer Object 0 1234");
    EXPECT_TRUE(WaitUntil([&] { return level->networkValue() == 1234; }, 5000, false));
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());

    // From QML: the newest value reaches the unit.
    for (int v = 1; v <= 20; ++v)
        trim->setValueUWORD(UWORD(v * 10));
    EXPECT_FALSE(mPeer->WaitForLine("^VALUE Peer Object 1 200 ", 5000).isEmpty());
    EXPECT_TRUE(mPeer->WaitForLine("^VALUE Peer Object 0 ", 300).isEmpty());   // no echo

    // Retired: the unit's link to it goes and later values reach no one.
    QPointer<cParamHub> gone = hub;
    hub->UnregisterAndDeleteLater();
    mPeer->Command("set Peer Object 0 99");
    Spin(200, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    {
        cSyscallMessagesPollLocker lock;
        EXPECT_EQ(gRegistryRouter->FindHandle("SM Peer Hub"), INVALID_HANDLE);
    }
}

} // namespace

}  // namespace test_param_hub
