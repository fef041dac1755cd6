// The unit's analogue inputs: stored settings across a restart of the store, the messages as
// a table (gain with and without the tracking delta, pad and phantom switched inside a short
// mute, status records), and the mic-pre driver that creates one input per socket.
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/Inputs/AnalogueInput.h"
#include "UnitFirmware/Core/Inputs/InputDriverBase.h"
#include "UnitFirmware/Core/Inputs/UnitMicPreInputDriver.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test_analogue_input {

namespace {
// Stands in for the hardware side and keeps each call as text, so tests can compare whole
// sequences. The MIDI setters and getters the tests call on it are inherited, and reach the input
// through GetAnalogueInput.
class cRecordingInputDriver : public cInputDriverBase
{
public:
    void SetGain(UWORD port, SWORD gain) override { Add("gain", port, gain); }
    void SetPad(UWORD port, bool on) override { Add("pad", port, on); }
    void SetPhPwr(UWORD port, bool on) override { Add("phantom", port, on); }
    // Muting carries no value, so the 0 in "mute 2 0" and "unmute 2 0" only fills the format.
    void MuteInput(UWORD port) override { Add("mute", port, 0); }
    void UnMuteInput(UWORD port) override { Add("unmute", port, 0); }
    void SendMIDIPad(UWORD port, bool on) override { Add("midi pad", port, on); }
    void SendMIDIPhPwr(UWORD port, bool on) override { Add("midi phantom", port, on); }
    // Port 0 alone has an input; any other port gives null, which a later test uses to send a MIDI
    // gain to a port without one.
    cAnalogueInput* GetAnalogueInput(UWORD port) const override { return port == 0 ? mInput : nullptr; }

    void Add(char const* what, UWORD port, int value)
    {
        // Calls read as name, port, value: "gain 4 6912" is port 4 at 27 dB, gains being in 1/256
        // dB. A bool arrives here as 0 or 1.
        mCalls.push_back(std::string(what) + " " + std::to_string(port) + " " + std::to_string(value));
    }
    std::vector<std::string> mCalls;
    // Not owned, and null until a test sets it. The input takes the driver in its constructor, so
    // the driver has to exist first and learns of its input afterwards.
    cAnalogueInput* mInput = nullptr;
};

class AnalogueInputTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        // One file for the whole test, so a second store opened on this path finds what the first
        // one left.
        mPath = mDir.filePath("nv.bin");
    }
    // The driver calls of that many ticks, each with the tick (from 1) it came in.
    static std::vector<std::pair<int, std::string>> CallsOverTicks(cRecordingInputDriver& driver, int ticks)
    {
        std::vector<std::pair<int, std::string>> calls;
        for (int frame = 1; frame <= ticks; ++frame) {
            // Remembering the size picks out the calls of this tick without clearing the driver's
            // list. Calls made before the first tick are therefore not returned.
            size_t const before = driver.mCalls.size();
            Tick();
            for (size_t i = before; i < driver.mCalls.size(); ++i)
                calls.push_back({frame, driver.mCalls[i]});
        }
        return calls;
    }
    QTemporaryDir mDir;
    QString mPath;
};

// High byte first, the order the input's messages use: 6912 is 0x1B00 and gives 1B 00.
QByteArray Word(UWORD w)
{
    QByteArray b(2, '\0');
    b[0] = char(w >> 8);
    b[1] = char(w);
    return b;
}
} // namespace

TEST_F(AnalogueInputTest, DefaultsThenStoredSettingsSurviveARestart)
{
    {
        // The inner block plays the first run. Its objects are destroyed at the closing brace, the
        // input before the store it uses, and only then is the file opened again.
        cNonVolatileStorageManager store(mPath, 0x200000, false, true);
        cRecordingInputDriver driver;
        cAnalogueInput input(store, &driver, 4, "Unit Analogue Input, Number 05");
        // The constructor itself sends the three settings to the driver, at once and without a
        // mute cycle. 6912 is 27 dB times 256.
        EXPECT_EQ(driver.mCalls, (std::vector<std::string>{"gain 4 6912", "pad 4 0", "phantom 4 0"}));
        EXPECT_EQ(input.GetGain(), 6912);
        cRecordingNetObject page("Page", 0);
        // 0x1002 sets the gain, 0x1004 the pad and 0x1003 the phantom power. All three differ from
        // the defaults, so the second run cannot pass on defaults alone.
        page.Send(LOCAL_CONNECTION_ID, input.GetHandle(), 0x1002, Word(GainToUWORD(40 * 256)));
        page.Send(LOCAL_CONNECTION_ID, input.GetHandle(), 0x1004, QByteArray(1, '\1'));
        page.Send(LOCAL_CONNECTION_ID, input.GetHandle(), 0x1003, QByteArray(1, '\1'));
        Pump();
    }
    cNonVolatileStorageManager store(mPath, 0x200000, false, true);
    cRecordingInputDriver driver;
    cAnalogueInput input(store, &driver, 4, "Unit Analogue Input, Number 05");
    // 40 dB is 40 * 256 = 10240; the stored values go to the driver in the same order as the
    // defaults did.
    EXPECT_EQ(driver.mCalls, (std::vector<std::string>{"gain 4 10240", "pad 4 1", "phantom 4 1"}));
    cRecordingNetObject page("Page", 0);
    // Method 11 asks for the status record. The answer reads 01 for the version, 2800 for the gain
    // (10240), 01 for the pad and 01 for the phantom power.
    page.Send(LOCAL_CONNECTION_ID, input.GetHandle(), 11);
    Pump();
    ASSERT_EQ(page.ReceivedWithMethod(M_REPLY_OK).size(), 1);
    EXPECT_EQ(page.ReceivedWithMethod(M_REPLY_OK)[0].data.toHex().toStdString(), "0128000101");
}

TEST_F(AnalogueInputTest, MessagesAsATable)
{
    cNonVolatileStorageManager store(mPath, 0x200000, false, true);
    cRecordingInputDriver driver;
    cAnalogueInput input(store, &driver, 0, "Unit Analogue Input, Number 01");
    driver.mInput = &input;
    cRecordingNetObject channel("Trim", 6);
    cRecordingNetObject page("Page", 0);
    // Links the five parameters 0x1001 to 0x1005 to the same numbers on the recorder, so the
    // methods it receives name the parameter that was announced.
    for (UWORD p = 1; p <= 5; ++p)
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand("Unit Analogue Input, Number 01", UWORD(0x1000 + p), "Trim",
                                     UWORD(0x1000 + p), false),
            false);
    ASSERT_TRUE(PumpUntilLinked());

    // The rows run in order on one input, and each starts from the state the row before left. The
    // delta is old minus new in whole decibels: 27 to 30 dB gives -3 * 256, the status record
    // moves the gain to 10 dB, so 12 dB then gives -2 * 256, and the reset to 27 dB gives -15 *
    // 256. A gain is announced on both gain parameters, and a gain message puts its own parameter
    // first. The reset announces the pad although it was already off.
    struct sCase {
        char const* what;
        UWORD method;
        QByteArray data;
        SWORD gain;                        // afterwards
        std::vector<UWORD> informs;        // methods the linked object receives, in order
        QByteArray delta;                  // the 4101 payload, if one is expected
        // Text the log must contain; null means the log must stay empty.
        char const* error;
    } const cases[] = {
        {"tracked gain up 3 dB", 0x1001, Word(GainToUWORD(30 * 256)), 30 * 256, {0x1005, 0x1001, 0x1002},
         Word(UWORD(SWORD(-3 * 256))), nullptr},
        {"tracked gain within the same dB", 0x1001, Word(GainToUWORD(30 * 256 + 100)), 30 * 256 + 100,
         {0x1001, 0x1002}, QByteArray(), nullptr},
        {"untracked gain", 0x1002, Word(GainToUWORD(20 * 256)), 20 * 256, {0x1002, 0x1001}, QByteArray(), nullptr},
        {"gain too short", 0x1001, QByteArray(1, '\1'), 20 * 256, {}, QByteArray(), "2 expected"},
        {"pad on", 0x1004, QByteArray(1, '\1'), 20 * 256, {0x1004}, QByteArray(), nullptr},
        {"pad on again is passed on", 0x1004, QByteArray(1, '\1'), 20 * 256, {0x1004}, QByteArray(), nullptr},
        {"status of version 2", 10, QByteArray::fromHex("0200000000"), 20 * 256, {}, QByteArray(),
         "Mismatched version numbers"},
        {"short status", 10, QByteArray::fromHex("0100"), 20 * 256, {}, QByteArray(), "expected"},
        {"status: 10 dB, pad off, phantom on", 10, QByteArray::fromHex("010a000001"), 10 * 256,
         {0x1001, 0x1002, 0x1004, 0x1003}, QByteArray(), nullptr},
        {"256: 12 dB with the delta", 256, QByteArray::fromHex("010c000001"), 12 * 256, {0x1001, 0x1002, 0x1005},
         Word(UWORD(SWORD(-2 * 256))), nullptr},
        {"reset", 12, QByteArray(), 6912, {0x1001, 0x1002, 0x1004, 0x1003, 0x1005}, Word(UWORD(SWORD(-15 * 256))),
         nullptr},
    };
    for (auto const& c : cases) {
        channel.ClearReceived();
        mLog.Clear();
        page.Send(LOCAL_CONNECTION_ID, input.GetHandle(), c.method, c.data);
        Pump();
        EXPECT_EQ(input.GetGain(), c.gain) << c.what;
        std::vector<UWORD> methods;
        QByteArray delta;
        for (auto const& r : channel.Received()) {
            methods.push_back(r.method);
            if (r.method == 0x1005)
                delta = r.data;
        }
        // The order of the announcements is compared as well as their set.
        EXPECT_EQ(methods, c.informs) << c.what;
        EXPECT_EQ(delta.toHex().toStdString(), c.delta.toHex().toStdString()) << c.what;
        if (c.error)
            EXPECT_TRUE(mLog.HasError(c.error)) << c.what;
        else
            EXPECT_TRUE(mLog.Errors().isEmpty()) << c.what << ": " << mLog.Errors().join("|").toStdString();
    }
}

TEST_F(AnalogueInputTest, PadSwitchRunsInsideAShortMuteAndSceneRecallRespectsTheFilter)
{
    cNonVolatileStorageManager store(mPath, 0x200000, false, true);
    cRecordingInputDriver driver;
    cAnalogueInput input(store, &driver, 2, "Unit Analogue Input, Number 03");
    cRecordingNetObject page("Page", 0);
    // Drops the three calls the constructor made.
    driver.mCalls.clear();
    page.Send(LOCAL_CONNECTION_ID, input.GetHandle(), 0x1004, QByteArray(1, '\1'));
    Pump();
    // The message itself only echoes the new pad to MIDI; the hardware is left alone until the
    // ticks below.
    EXPECT_EQ(driver.mCalls, (std::vector<std::string>{"midi pad 2 1"}));
    driver.mCalls.clear();
    // 5 muting frames, the switch, 20 holding frames.
    auto const calls = CallsOverTicks(driver, 30);
    EXPECT_EQ(calls, (std::vector<std::pair<int, std::string>>{
                         {1, "mute 2 0"}, {6, "phantom 2 0"}, {6, "pad 2 1"}, {26, "unmute 2 0"}}));
    EXPECT_EQ(input.GetSwitchingState(), 0);

    // Method 14 carries a scene's status record, here 0x1000 = 16 dB with pad and phantom off. The
    // same record is sent twice, so the filter alone decides whether the gain moves from 27 dB.
    input.SetRecallFilter(true);
    page.Send(LOCAL_CONNECTION_ID, input.GetHandle(), 14, QByteArray::fromHex("0110000000"));
    Pump();
    EXPECT_EQ(input.GetGain(), 6912) << "a recall-protected input ignores a scene";
    input.SetRecallFilter(false);
    page.Send(LOCAL_CONNECTION_ID, input.GetHandle(), 14, QByteArray::fromHex("0110000000"));
    Pump();
    EXPECT_EQ(input.GetGain(), 16 * 256);
}

// The input is ticked while a cycle runs: each switch that comes after the last cycle has
// ended, however long after, runs a whole cycle of its own on the router's ticks.
TEST_F(AnalogueInputTest, EverySwitchAfterAnEndedCycleRunsAWholeCycleOfItsOwn)
{
    cNonVolatileStorageManager store(mPath, 0x200000, false, true);
    cRecordingInputDriver driver;
    cAnalogueInput input(store, &driver, 4, "Unit Analogue Input, Number 05");
    cRecordingNetObject page("Page", 0);
    // The field applied names the switch in a failure's trace; the expected calls are built
    // further down from the state at that point.
    struct sSwitch {
        UWORD method;
        char value;
        std::string applied;
    } const switches[] = {{0x1004, 1, "pad 4 1"}, {0x1003, 1, "phantom 4 1"}, {0x1004, 0, "pad 4 0"}};
    // The phantom state expected so far. It is kept from the messages sent, since every cycle
    // writes phantom and pad together whichever of them changed.
    bool phantom = false;
    for (sSwitch const& s : switches) {
        SCOPED_TRACE(s.applied);
        // More ticks than a full cycle of 26, so the input has long been idle when the next switch
        // comes.
        for (int quiet = 0; quiet < 40; ++quiet)
            Tick();   // long after the last cycle
        EXPECT_EQ(input.GetSwitchingState(), cAnalogueInput::SWITCH_IDLE);
        page.Send(LOCAL_CONNECTION_ID, input.GetHandle(), s.method, QByteArray(1, s.value));
        Pump();
        if (s.method == 0x1003)
            phantom = s.value != 0;
        // Removes the MIDI echo made while the message was handled, leaving the calls of the cycle
        // alone.
        driver.mCalls.clear();
        auto const calls = CallsOverTicks(driver, 30);
        // In the second round, for example, the phantom is switched on while the pad is still on
        // from the first, so tick 6 must give "phantom 4 1" and "pad 4 1".
        std::string const phantomCall = std::string("phantom 4 ") + (phantom ? "1" : "0");
        std::string const padCall = std::string("pad 4 ") + (input.GetPad() ? "1" : "0");
        EXPECT_EQ(calls, (std::vector<std::pair<int, std::string>>{
                             {1, "mute 4 0"}, {6, phantomCall}, {6, padCall}, {26, "unmute 4 0"}}));
        EXPECT_EQ(input.GetSwitchingState(), cAnalogueInput::SWITCH_IDLE);
    }
    EXPECT_TRUE(input.GetPhantomPower());
    EXPECT_FALSE(input.GetPad());
}

TEST_F(AnalogueInputTest, MicPreDriverCreatesOneInputPerSocket)
{
    // Pairs a unit type with the number of inputs its driver must create.
    struct sCase {
        nZRXUnitType::eZRXUnitType type;
        int inputs;
    } const cases[] = {{nZRXUnitType::ZRX_64_BRINDLET, 12}, {nZRXUnitType::ZRX_32_TOVEMARK, 12},
                       {nZRXUnitType::ZRX_16_DUNMOLE, 8}};
    for (auto const& c : cases) {
        SCOPED_TRACE(int(c.type));
        cNonVolatileStorageManager store(mPath, 0x200000, true, true);
        cUnitMicPreInputDriver driver(nullptr, nullptr, c.type);
        driver.CreateNetObjects(store, nullptr, nullptr);
        // Looks up all 12 names for every type, so surplus inputs are found as well as missing
        // ones: with 8 inputs, "Number 08" must exist and "Number 09" must not.
        for (int i = 0; i < 12; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "Unit Analogue Input, Number %02d", i + 1);
            bool const exists = gRegistryRouter->FindHandle(name) != INVALID_HANDLE;
            EXPECT_EQ(exists, i < c.inputs) << name;
        }
        ASSERT_NE(driver.GetAnalogueInput(0), nullptr);
        // The stored 27 dB reached the driver: code and trim of the 27 dB entry.
        EXPECT_EQ(driver.GetGainCode(0), cUnitMicPreInputDriver::GAIN_TABLE[27].mCode);
        EXPECT_EQ(driver.GetGainTrim(0), cUnitMicPreInputDriver::GAIN_TABLE[27].mTrim);
        // MIDI reads the gain in the word form of the messages, not in the signed 1/256 dB form
        // that GetGain returns.
        EXPECT_EQ(driver.MIDIGetGain(0), GainToUWORD(6912));
        driver.MIDISetPad(1, true);
        EXPECT_TRUE(driver.MIDIGetPad(1));
        mLog.Clear();
        // Ports count from 0, so the number of inputs is the first port without one. It gives null
        // and a log entry, and the MIDI getter answers with a fixed word instead of using the
        // null.
        EXPECT_EQ(driver.GetAnalogueInput(UWORD(c.inputs)), nullptr);
        EXPECT_TRUE(mLog.HasError("Invalid Port Number"));
        EXPECT_EQ(driver.MIDIGetGain(UWORD(c.inputs)), cInputDriverBase::NO_INPUT_GAIN_WORD);
    }
}

namespace {
// An input on port 0 with a recording driver, and a linked object standing for the input
// channel's trim (every parameter linked, so it sees each announcement).
class AnalogueInputLinkedTest : public AnalogueInputTest
{
protected:
    void SetUp() override
    {
        // The base comes first because it provides mPath. The store precedes the input, which
        // holds on to it, and the recorders exist before the links name them.
        AnalogueInputTest::SetUp();
        mStore = std::make_unique<cNonVolatileStorageManager>(mPath, 0x200000, false, true);
        mInput = std::make_unique<cAnalogueInput>(*mStore, &mDriver, 0, "Unit Analogue Input, Number 01");
        mDriver.mInput = mInput.get();
        mTrim = std::make_unique<cRecordingNetObject>("Trim", 6);
        mPage = std::make_unique<cRecordingNetObject>("Page", 0);
        for (UWORD p = 1; p <= 5; ++p)
            gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Unit Analogue Input, Number 01",
                                                                          UWORD(0x1000 + p), "Trim", UWORD(0x1000 + p),
                                                                          false),
                                                 false);
        ASSERT_TRUE(PumpUntilLinked());
        // Clears what construction and linking caused, so a test sees its own effects alone.
        mDriver.mCalls.clear();
        mTrim->ClearReceived();
    }
    void TearDown() override
    {
        // The input is destroyed before its store. The driver is a plain member declared ahead of
        // the input, so it is still there when the input goes.
        mPage.reset();
        mTrim.reset();
        mInput.reset();
        mStore.reset();
        AnalogueInputTest::TearDown();
    }
    void Send(UWORD method, QByteArray const& data = QByteArray())
    {
        // Both recorders are emptied first, so Reply, TrimMethods and Delta speak of the latest
        // request only. The driver's calls and the log are not cleared here; tests do that where
        // they need it.
        mPage->ClearReceived();
        mTrim->ClearReceived();
        mPage->Send(LOCAL_CONNECTION_ID, mInput->GetHandle(), method, data);
        Pump();
    }
    // The one reply the page had to its last request: method and data.
    std::pair<UWORD, std::string> Reply() const
    {
        // Any number of replies other than one gives method 0 and a text with the count, so a
        // comparison fails and shows how many came.
        auto const r = mPage->Received();
        if (r.size() != 1)
            return {0, "replies: " + std::to_string(r.size())};
        return {r[0].method, r[0].data.toHex().toStdString()};
    }
    std::vector<UWORD> TrimMethods() const
    {
        std::vector<UWORD> methods;
        // Messages below PARAMETER_BASE are left out, so the list holds parameter announcements
        // alone, in the order they came.
        for (auto const& r : mTrim->Received())
            if (r.method >= PARAMETER_BASE)
                methods.push_back(r.method);
        return methods;
    }
    QByteArray Delta() const
    {
        // An empty array means that no delta was announced, which differs from a delta of 0.
        auto const d = mTrim->ReceivedWithMethod(0x1005);
        return d.isEmpty() ? QByteArray() : d.last().data;
    }

    cRecordingInputDriver mDriver;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cAnalogueInput> mInput;
    std::unique_ptr<cRecordingNetObject> mTrim;
    std::unique_ptr<cRecordingNetObject> mPage;
};

// Builds the five-byte record of version 1: the gain high byte first, then pad and phantom.
// Status(55 * 256, false, true) is 01 37 00 00 01. The gain is cast to UWORD before it is shifted,
// so a negative one is split into its plain 16-bit pattern.
QByteArray Status(SWORD gain, bool pad, bool phantom)
{
    QByteArray b(5, '\0');
    b[0] = 1;
    b[1] = char(UWORD(gain) >> 8);
    b[2] = char(UWORD(gain) & 0xFF);
    b[3] = char(pad);
    b[4] = char(phantom);
    return b;
}
} // namespace

// Whole-decibel steps only are reported, as old minus new; a step too large for 16 bits
// (the top of the range to off) is held at the largest step instead of turning round.
TEST_F(AnalogueInputLinkedTest, GainTrackingDeltaAsATable)
{
    // Each row starts from the gain the last one left. 27.5 and 27.9 dB are both 27 whole decibels
    // and report nothing; 28.1 dB reports 27 - 28, or -256. The untracked 40 dB is silent but
    // becomes the new reference, so 41 dB reports -256 again. The word 0 is gain -32768: from 60
    // dB the difference would be 15360 + 32768 = 48128, beyond a signed word, and the way back
    // would be -48128, so both are held at the limits.
    struct sCase {
        char const* what;
        UWORD method;
        QByteArray data;
        int delta;   // the 4101 value, or 0 for none
    } const cases[] = {
        {"to 27.5 dB", 0x1001, Word(GainToUWORD(27 * 256 + 128)), 0},
        {"27.5 dB to 27.9 dB", 0x1001, Word(GainToUWORD(27 * 256 + 230)), 0},
        {"27.9 dB to 28.1 dB", 0x1001, Word(GainToUWORD(28 * 256 + 26)), -256},
        {"untracked to 40 dB moves the tracked gain", 0x1002, Word(GainToUWORD(40 * 256)), 0},
        {"tracked 40 dB to 41 dB", 0x1001, Word(GainToUWORD(41 * 256)), -256},
        {"tracked down to 5 dB", 0x1001, Word(GainToUWORD(5 * 256)), 36 * 256},
        {"status with the delta: 7 dB", 256, Status(7 * 256, false, false), -2 * 256},
        {"status without the delta: 9 dB", 10, Status(9 * 256, false, false), 0},
        {"tracked 60 dB", 0x1001, Word(GainToUWORD(60 * 256)), -51 * 256},
        {"tracked 60 dB to off", 0x1001, Word(0), cAnalogueInput::MAX_TRACKING_DELTA},
        {"off to 60 dB", 0x1001, Word(GainToUWORD(60 * 256)), -32768},
    };
    for (auto const& c : cases) {
        Send(c.method, c.data);
        // 0 in the table stands for no message at all, hence an empty array and not a word of
        // zero.
        QByteArray const expected = c.delta ? Word(UWORD(SWORD(c.delta))) : QByteArray();
        EXPECT_EQ(Delta().toHex().toStdString(), expected.toHex().toStdString()) << c.what;
        // Holds after untracked changes too: the reference follows the gain even when no delta is
        // sent.
        EXPECT_EQ(mInput->GetTrackedGain(), cAnalogueInput::WholeDecibels(mInput->GetGain())) << c.what;
    }
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("|").toStdString();
}

// 18 switches tracking and clears the changed flag; while nothing changed 15 and 19 answer
// an empty 3; afterwards 15 answers the status and 19 the current gain moved by the
// difference of its two records, within 5-60 dB, storing nothing.
TEST_F(AnalogueInputLinkedTest, SceneChangeTracking)
{
    // The gain is set before tracking starts, so it does not count as a change. 55 dB is close
    // enough to the top to test the upper limit below.
    Send(0x1002, Word(GainToUWORD(55 * 256)));
    Send(M_CURRENT_STORE_TRACKING_CHANGES, QByteArray(1, '\1'));
    EXPECT_TRUE(mPage->Received().isEmpty()) << "18 is not answered";
    Send(M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE);
    EXPECT_EQ(Reply(), (std::pair<UWORD, std::string>{M_REPLY_FAIL, ""}));
    Send(M_ALL_RELATIVE_UPDATE_CURRENT_STORE, Status(20 * 256, false, false) + Status(30 * 256, false, false));
    EXPECT_EQ(Reply(), (std::pair<UWORD, std::string>{M_REPLY_FAIL, ""}));

    Send(0x1003, QByteArray(1, '\1'));   // phantom on: a change
    Send(M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE);
    // 0x37 is 55, so the record gives 55 dB, pad off, phantom on.
    EXPECT_EQ(Reply(), (std::pair<UWORD, std::string>{M_REPLY_OK, "0137000001"}));

    // The answer is the current gain plus second record minus first. 20 to 30 dB at 55 dB would be
    // 65 and is held at 60 (0x3c); 30 to 20 gives 45 (0x2d); 60 to 0 would be -5 and is held at 5.
    // Pad and phantom in the answer are the input's own, whatever the records say: the second
    // row's records change both, and the answer still ends in 00 01. A bad second record fails the
    // request even when the first is good.
    struct sCase {
        char const* what;
        QByteArray request;
        UWORD method;
        char const* answer;
        char const* error;
    } const cases[] = {
        {"20 dB to 30 dB at 55 dB", Status(20 * 256, false, false) + Status(30 * 256, false, false), M_REPLY_OK,
         "013c000001", nullptr},
        {"30 dB to 20 dB", Status(30 * 256, true, false) + Status(20 * 256, false, true), M_REPLY_OK, "012d000001",
         nullptr},
        {"down past 5 dB", Status(60 * 256, false, false) + Status(0, false, false), M_REPLY_OK, "0105000001",
         nullptr},
        {"second record of version 2", Status(20 * 256, false, false) + QByteArray::fromHex("021e000000"),
         M_REPLY_FAIL, "", "Mismatched version numbers"},
        {"second record short", Status(20 * 256, false, false) + QByteArray::fromHex("011e00"), M_REPLY_FAIL, "",
         "expected"},
        {"no records", QByteArray(), M_REPLY_FAIL, "", "expected"},
    };
    for (auto const& c : cases) {
        mLog.Clear();
        Send(M_ALL_RELATIVE_UPDATE_CURRENT_STORE, c.request);
        EXPECT_EQ(Reply(), (std::pair<UWORD, std::string>{c.method, c.answer})) << c.what;
        EXPECT_EQ(mInput->GetGain(), 55 * 256) << c.what << ": a relative update stores nothing";
        EXPECT_TRUE(mInput->GetPhantomPower()) << c.what;
        // Nothing is announced either, since the result goes to the requester alone.
        EXPECT_TRUE(mTrim->Received().isEmpty()) << c.what;
        if (c.error)
            EXPECT_TRUE(mLog.HasError(c.error)) << c.what;
        else
            EXPECT_TRUE(mLog.Errors().isEmpty()) << c.what;
    }

    // Tracking again clears the flag; off answers the status whatever changed.
    Send(M_CURRENT_STORE_TRACKING_CHANGES, QByteArray(1, '\1'));
    Send(M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE);
    EXPECT_EQ(Reply().first, M_REPLY_FAIL);
    Send(M_CURRENT_STORE_TRACKING_CHANGES, QByteArray(1, '\0'));
    // With tracking off the status is answered although nothing has changed since the flag was
    // last cleared.
    Send(M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE);
    EXPECT_EQ(Reply(), (std::pair<UWORD, std::string>{M_REPLY_OK, "0137000001"}));
    mLog.Clear();
    Send(M_CURRENT_STORE_TRACKING_CHANGES);
    EXPECT_TRUE(mLog.HasError("tracking request without data"));

    // Each of a status record, a reset and a parameter counts as a change.
    for (auto const& change : std::vector<std::pair<UWORD, QByteArray>>{
             {10, Status(12 * 256, false, false)}, {12, QByteArray()}, {0x1004, QByteArray(1, '\1')}}) {
        // Clears the flag left by the previous round, so an OK answer can come only from the
        // change sent next. Each change differs from the state before it: a new gain, the
        // defaults, then the pad on.
        Send(M_CURRENT_STORE_TRACKING_CHANGES, QByteArray(1, '\1'));
        Send(change.first, change.second);
        Send(M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE);
        EXPECT_EQ(Reply().first, M_REPLY_OK) << change.first;
    }
}

// Status records: a short or foreign record changes nothing, whichever method brings it;
// each changed field is announced; 14 is ignored while the input is recall-protected.
TEST_F(AnalogueInputLinkedTest, StatusRecordsShortOrForeignChangeNothing)
{
    for (UWORD method : {UWORD(10), UWORD(14), UWORD(256)}) {
        // In turn: no data, the version alone, a record one byte short, and full records of
        // versions 0 and 2. The longer ones ask for 16 dB with the pad on, so a record applied in
        // part before its refusal would show in the checks below.
        for (QByteArray const& bad : {QByteArray(), QByteArray::fromHex("01"), QByteArray::fromHex("01100001"),
                                      QByteArray::fromHex("0010000101"), QByteArray::fromHex("0210000101")}) {
            mLog.Clear();
            Send(method, bad);
            EXPECT_EQ(mInput->GetGain(), 6912) << method << " " << bad.toHex().toStdString();
            EXPECT_FALSE(mInput->GetPad());
            EXPECT_FALSE(mInput->GetPhantomPower());
            EXPECT_EQ(mInput->GetSwitchingState(), cAnalogueInput::SWITCH_IDLE);
            EXPECT_TRUE(mTrim->Received().isEmpty());
            EXPECT_TRUE(mDriver.mCalls.empty());
            EXPECT_FALSE(mLog.Errors().isEmpty()) << "a refused record is logged";
        }
    }
    // Only what differs is applied and announced.
    Send(10, Status(6912, true, false));
    EXPECT_EQ(TrimMethods(), (std::vector<UWORD>{0x1004}));
    EXPECT_EQ(mInput->GetSwitchingState(), cAnalogueInput::SWITCH_MUTING);
    // The empty list also shows that a pad set by a status record is not echoed to MIDI.
    EXPECT_TRUE(mDriver.mCalls.empty()) << "the pad is switched on the tick, not at once";
    Send(10, Status(6912, true, false));
    EXPECT_TRUE(mTrim->Received().isEmpty());
    // A byte other than 0 and 1 counts as on, logged.
    mLog.Clear();
    // 1b00 is the current gain and the pad is on already, so the last byte, 2, is the one field
    // that changes anything.
    Send(10, QByteArray::fromHex("011b000102"));
    EXPECT_TRUE(mInput->GetPhantomPower());
    EXPECT_TRUE(mLog.HasError("Bad conversion to boolean for UBYTE with value 0x2"));
}

// Sync answers give each parameter in its own form; the delta is sent only.
TEST_F(AnalogueInputLinkedTest, SyncAnswersTheCurrentValues)
{
    Send(0x1002, Word(GainToUWORD(33 * 256)));
    Send(0x1004, QByteArray(1, '\1'));
    cRecordingNetObject page2("Page 2", 5);
    // The links are shifted down by one: the input's 0x1001 arrives at the page as 0x1000, and so
    // on. The last argument is true here, unlike in the fixture's links, and the page then
    // receives the current values.
    for (UWORD p = 1; p <= 5; ++p)
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Unit Analogue Input, Number 01",
                                                                      UWORD(0x1000 + p), "Page 2", UWORD(0x1000 + p - 1),
                                                                      true),
                                             false);
    mLog.Clear();
    ASSERT_TRUE(PumpUntilLinked());
    std::vector<std::pair<UWORD, std::string>> answers;
    for (auto const& r : page2.Received())
        if (r.method >= PARAMETER_BASE)
            answers.push_back({r.method, r.data.toHex().toStdString()});
    // 33 dB is 0x2100, and the word form adds 0x8000, giving a100 for both gain parameters. Then
    // come the phantom, off, and the pad, on. Nothing arrives as 0x1004, where the delta is
    // linked.
    EXPECT_EQ(answers, (std::vector<std::pair<UWORD, std::string>>{
                           {0x1000, "a100"}, {0x1001, "a100"}, {0x1002, "00"}, {0x1003, "01"}}));
    EXPECT_TRUE(mLog.HasError("UpdateNewObject needs overloading")) << "the delta has no value to answer";
}

// MIDI changes are applied and announced but not echoed to MIDI and not compensated (the
// tracked gain stays, so the next tracked step reports the whole change); a pad or phantom
// change during a switching cycle starts it again; without a driver the cycle runs all the same.
TEST_F(AnalogueInputLinkedTest, MIDIChangesAndARestartedSwitchingCycle)
{
    UWORD const tracked = mInput->GetTrackedGain();
    // If the reference were already 40 dB, the check of the first tracked step at the end would
    // prove nothing.
    ASSERT_NE(tracked, 40 * 256);
    mInput->MIDISetGain(40 * 256);
    Pump();
    EXPECT_EQ(TrimMethods(), (std::vector<UWORD>{0x1001, 0x1002}));
    // The gain goes to the driver at once; unlike pad and phantom it needs no muted cycle.
    EXPECT_EQ(mDriver.mCalls, (std::vector<std::string>{"gain 0 10240"}));
    EXPECT_EQ(mInput->GetTrackedGain(), tracked);
    mTrim->ClearReceived();
    mDriver.mCalls.clear();
    mInput->MIDISetGain(40 * 256);
    mInput->MIDISetPad(false);
    Pump();
    EXPECT_TRUE(mTrim->Received().isEmpty()) << "an unchanged MIDI value does nothing";

    // Goes through the driver's inherited MIDI entry, which finds the input by its port, where the
    // calls above went to the input directly.
    mDriver.MIDISetPad(0, true);
    Pump();
    EXPECT_EQ(TrimMethods(), (std::vector<UWORD>{0x1004}));
    EXPECT_TRUE(mDriver.mCalls.empty()) << "no MIDI echo of a MIDI change";
    // Ten ticks lie between the switch on tick 6 and the unmute on tick 26.
    for (int i = 0; i < 10; ++i)
        Tick();   // into the holding phase
    EXPECT_EQ(mInput->GetSwitchingState(), cAnalogueInput::SWITCH_HOLDING);
    mDriver.MIDISetPhPwr(0, true);
    Pump();
    mDriver.mCalls.clear();
    // The count starts at 1 again with a new mute, so the unmute comes 26 ticks after the phantom
    // change, not at the end of the first cycle. The pad set in that cycle is written again with
    // the phantom.
    auto const calls = CallsOverTicks(mDriver, 30);
    EXPECT_EQ(calls, (std::vector<std::pair<int, std::string>>{
                         {1, "mute 0 0"}, {6, "phantom 0 1"}, {6, "pad 0 1"}, {26, "unmute 0 0"}}));
    EXPECT_TRUE(mDriver.MIDIGetPhantomPower(0));
    mDriver.MIDISetGain(1, 10 * 256);   // no input on that port: nothing
    EXPECT_EQ(mInput->GetGain(), 40 * 256);
    Send(0x1001, Word(GainToUWORD(41 * 256)));
    // The reference is still 27 dB, so 41 dB reports 27 - 41 = -14 dB, not the single decibel from
    // the 40 dB that MIDI set.
    EXPECT_EQ(Delta().toHex().toStdString(), Word(UWORD(SWORD(tracked - 41 * 256))).toHex().toStdString())
        << "the first tracked step after MIDI";

    // The driver pointer may be null. The timing is then followed through the state alone: muting
    // during the first 5 ticks, then switching, and idle after 21 more, which makes the same 26
    // ticks as with a driver.
    cAnalogueInput alone(*mStore, nullptr, 7, "Unit Analogue Input, Number 08");
    alone.MIDISetPad(true);
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(alone.GetSwitchingState(), cAnalogueInput::SWITCH_MUTING) << frame;
        Tick();
    }
    EXPECT_EQ(alone.GetSwitchingState(), cAnalogueInput::SWITCH_SWITCHING);
    for (int frame = 0; frame < 21; ++frame)
        Tick();
    EXPECT_EQ(alone.GetSwitchingState(), cAnalogueInput::SWITCH_IDLE);
}

// A damaged start sentinel gives the defaults, and only the input's own cells are cleared.
TEST_F(AnalogueInputTest, DamagedSentinelGivesTheDefaults)
{
    qint64 start = -1;
    {
        // Two inputs share the store, so the second run can show that damage to the first one's
        // cells leaves its neighbour's values alone.
        cNonVolatileStorageManager store(mPath, 0x200000, false, true);
        cAnalogueInput input(store, nullptr, 0, "Unit Analogue Input, Number 01");
        cAnalogueInput next(store, nullptr, 1, "Unit Analogue Input, Number 02");
        input.MIDISetGain(50 * 256);
        input.MIDISetPad(true);
        next.MIDISetGain(45 * 256);
        start = input.Cells().FirstOffset();
        EXPECT_EQ(start, 0);
        EXPECT_EQ(next.Cells().FirstOffset(), 40) << "five regions of the store, each rounded up to 8 bytes";
        // Flipping all eight bits is sure to change the byte, whatever it held. It is done while
        // this store is still open, before the block ends and the file is opened again.
        store.StartAddress()[start] ^= 0xFF;
    }
    cNonVolatileStorageManager store(mPath, 0x200000, false, true);
    cRecordingInputDriver driver;
    // The inputs are created in the same order as before, so each is given the cells it had in the
    // first run.
    cAnalogueInput input(store, &driver, 0, "Unit Analogue Input, Number 01");
    cAnalogueInput next(store, nullptr, 1, "Unit Analogue Input, Number 02");
    EXPECT_FALSE(input.Cells().WereValid());
    // Not only the flag but the hardware must show the defaults: the stored 50 dB and the pad are
    // not sent to the driver.
    EXPECT_EQ(driver.mCalls, (std::vector<std::string>{"gain 0 6912", "pad 0 0", "phantom 0 0"}));
    EXPECT_EQ(input.GetGain(), cAnalogueInput::DEFAULT_GAIN);
    EXPECT_TRUE(next.Cells().WereValid());
    EXPECT_EQ(next.GetGain(), 45 * 256);
}

}  // namespace test_analogue_input
