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

#include <string>
#include <vector>

namespace {
class cRecordingInputDriver : public cInputDriverBase
{
public:
    void SetGain(UWORD port, SWORD gain) override { Add("gain", port, gain); }
    void SetPad(UWORD port, bool on) override { Add("pad", port, on); }
    void SetPhPwr(UWORD port, bool on) override { Add("phantom", port, on); }
    void MuteInput(UWORD port) override { Add("mute", port, 0); }
    void UnMuteInput(UWORD port) override { Add("unmute", port, 0); }
    void SendMIDIPad(UWORD port, bool on) override { Add("midi pad", port, on); }
    void SendMIDIPhPwr(UWORD port, bool on) override { Add("midi phantom", port, on); }
    cAnalogueInput* GetAnalogueInput(UWORD port) const override { return port == 0 ? mInput : nullptr; }

    void Add(char const* what, UWORD port, int value)
    {
        mCalls.push_back(std::string(what) + " " + std::to_string(port) + " " + std::to_string(value));
    }
    std::vector<std::string> mCalls;
    cAnalogueInput* mInput = nullptr;
};

class AnalogueInputTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        mPath = mDir.filePath("nv.bin");
    }
    QTemporaryDir mDir;
    QString mPath;
};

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
        cNonVolatileStorageManager store(mPath, 0x200000, false, true);
        cRecordingInputDriver driver;
        cAnalogueInput input(store, &driver, 4, "Unit Analogue Input, Number 05");
        EXPECT_EQ(driver.mCalls, (std::vector<std::string>{"gain 4 6912", "pad 4 0", "phantom 4 0"}));
        EXPECT_EQ(input.GetGain(), 6912);
        cRecordingNetObject page("Page", 0);
        page.Send(LOCAL_CONNECTION_ID, input.GetHandle(), 0x1002, Word(GainToUWORD(40 * 256)));
        page.Send(LOCAL_CONNECTION_ID, input.GetHandle(), 0x1004, QByteArray(1, '\1'));
        page.Send(LOCAL_CONNECTION_ID, input.GetHandle(), 0x1003, QByteArray(1, '\1'));
        Pump();
    }
    cNonVolatileStorageManager store(mPath, 0x200000, false, true);
    cRecordingInputDriver driver;
    cAnalogueInput input(store, &driver, 4, "Unit Analogue Input, Number 05");
    EXPECT_EQ(driver.mCalls, (std::vector<std::string>{"gain 4 10240", "pad 4 1", "phantom 4 1"}));
    cRecordingNetObject page("Page", 0);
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
    for (UWORD p = 1; p <= 5; ++p)
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand("Unit Analogue Input, Number 01", UWORD(0x1000 + p), "Trim",
                                     UWORD(0x1000 + p), false),
            false);
    ASSERT_TRUE(PumpUntilLinked());

    struct sCase {
        char const* what;
        UWORD method;
        QByteArray data;
        SWORD gain;                        // afterwards
        std::vector<UWORD> informs;        // methods the linked object receives, in order
        QByteArray delta;                  // the 4101 payload, if one is expected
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
    driver.mCalls.clear();
    page.Send(LOCAL_CONNECTION_ID, input.GetHandle(), 0x1004, QByteArray(1, '\1'));
    Pump();
    EXPECT_EQ(driver.mCalls, (std::vector<std::string>{"midi pad 2 1"}));
    driver.mCalls.clear();
    // 5 muting frames, the switch, 20 holding frames.
    std::vector<std::pair<int, std::string>> calls;
    for (int frame = 1; frame <= 30; ++frame) {
        size_t const before = driver.mCalls.size();
        Tick();
        for (size_t i = before; i < driver.mCalls.size(); ++i)
            calls.push_back({frame, driver.mCalls[i]});
    }
    EXPECT_EQ(calls, (std::vector<std::pair<int, std::string>>{
                         {1, "mute 2 0"}, {6, "phantom 2 0"}, {6, "pad 2 1"}, {26, "unmute 2 0"}}));
    EXPECT_EQ(input.GetSwitchingState(), 0);

    input.SetRecallFilter(true);
    page.Send(LOCAL_CONNECTION_ID, input.GetHandle(), 14, QByteArray::fromHex("0110000000"));
    Pump();
    EXPECT_EQ(input.GetGain(), 6912) << "a recall-protected input ignores a scene";
    input.SetRecallFilter(false);
    page.Send(LOCAL_CONNECTION_ID, input.GetHandle(), 14, QByteArray::fromHex("0110000000"));
    Pump();
    EXPECT_EQ(input.GetGain(), 16 * 256);
}

TEST_F(AnalogueInputTest, MicPreDriverCreatesOneInputPerSocket)
{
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
        EXPECT_EQ(driver.MIDIGetGain(0), GainToUWORD(6912));
        driver.MIDISetPad(1, true);
        EXPECT_TRUE(driver.MIDIGetPad(1));
        mLog.Clear();
        EXPECT_EQ(driver.GetAnalogueInput(UWORD(c.inputs)), nullptr);
        EXPECT_TRUE(mLog.HasError("Invalid Port Number"));
        EXPECT_EQ(driver.MIDIGetGain(UWORD(c.inputs)), cInputDriverBase::NO_INPUT_GAIN_WORD);
    }
}
