// The Zynq clock control on a desktop: the register block is never mapped, so every write is
// skipped and every read answers 0 while the stored levels still follow; the build-date word
// decodes into its text; the front-panel brightness and the audio file player reach their
// registers through it without touching hardware.
#include "UnitFirmware/Core/TovemarkAndDunmole/ZynqClockControl.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"
#include "UnitFirmware/Core/Services/AudioPlayback.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanelBrightness.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/PWMControl.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <dirent.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace test_zynq_clock_control {

namespace {

// Counts this process's open descriptors whose link target starts with /dev/mem or /dev/uio. If
// the descriptor directory can't be opened it returns -1 instead of 0, so a caller expecting 0
// fails instead of passing on a check that never ran.
int OpenMemoryDevices()
{
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    if (d == nullptr)
        return -1;
    while (dirent* e = readdir(d)) {
        // readlink writes no terminator. The zeroed buffer and the size less one keep the text
        // terminated even when a long target is cut short.
        char link[512] = {};
        QByteArray path = QByteArray("/proc/self/fd/") + QByteArray(e->d_name);
        ssize_t len = readlink(path.constData(), link, sizeof(link) - 1);
        // A failed readlink gives -1, as for the "." and ".." entries, and the length test drops
        // it before the prefix is looked at.
        if (len > 0 && (QByteArray(link).startsWith("/dev/mem") || QByteArray(link).startsWith("/dev/uio")))
            ++n;
    }
    closedir(d);
    return n;
}

// Packs day in bits 27 to 31, month in 23 to 26, year in 17 to 22, hour in 12 to 16 and minute in
// 6 to 11. Nothing is masked, so a value too wide for its field spills into the one above it. For
// 27, 1, 23, 13, 7 the word is 0xD8AED1C0.
ULONG BuildDateWord(ULONG day, ULONG month, ULONG yearField, ULONG hour, ULONG minute)
{
    return (day << 27) | (month << 23) | (yearField << 17) | (hour << 12) | (minute << 6);
}

class ZynqClockControl : public cSyscallFixture
{
};

} // namespace

TEST_F(ZynqClockControl, UnmappedBlockSkipsWritesReadsZeroAndKeepsTheLevels)
{
    // Declared before the clock that takes it by reference, so it is destroyed after the clock.
    cLinuxMemoryMapper mapper;
    cZynqClockControl clock(nullptr, nullptr, mapper);
    EXPECT_FALSE(clock.IsMapped());
    EXPECT_STREQ(clock.GetBuildDate(), "");
    EXPECT_EQ(clock.GetScreenBrightness(), 0);
    EXPECT_EQ(clock.GetFan1Speed(), 128);
    EXPECT_EQ(clock.GetFan2Speed(), 128);
    ASSERT_NE(clock.GetAudioPlayback(), nullptr);
    EXPECT_EQ(clock.GetAudioPlayback()->GetPlaybackState(), cPlayback::Idle);

    struct sCase {
        const char* name;
        std::function<void(cZynqClockControl&)> act;
        UBYTE screen, fan1, fan2;
    };
    // The rows run in order on one clock, so each expects the levels left by the rows before it:
    // fan 1 stays at 255 from the second row on. Moving or removing a row changes what the later
    // ones must expect.
    sCase const cases[] = {
        {"screen 200", [](cZynqClockControl& c) { c.SetScreenBrightness(200); }, 200, 128, 128},
        {"fan 1 full", [](cZynqClockControl& c) { c.SetFan1Speed(255); }, 200, 255, 128},
        {"fan 2 off", [](cZynqClockControl& c) { c.SetFan2Speed(0); }, 200, 255, 0},
        {"screen off", [](cZynqClockControl& c) { c.SetScreenBrightness(0); }, 0, 255, 0},
        {"sync from port B", [](cZynqClockControl& c) { c.SetSyncFromPortB(true); }, 0, 255, 0},
        {"playback registers",
         [](cZynqClockControl& c) {
             c.SetAudioPBRatio(cAudioPlayback::RATE_RATIO);
             c.SetAudioPBMute(false);
             c.SetAudioPBEnable(true);
         },
         0, 255, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        c.act(clock);
        EXPECT_EQ(clock.GetScreenBrightness(), c.screen);
        EXPECT_EQ(clock.GetFan1Speed(), c.fan1);
        EXPECT_EQ(clock.GetFan2Speed(), c.fan2);
        EXPECT_EQ(clock.GetPLLStatus(), 0);
        EXPECT_EQ(clock.GetAudioPBOffset(), 0u);
        EXPECT_FALSE(clock.IsMapped());
    }
    // Counted while the clock and mapper are still alive, so a descriptor that either of them held
    // open would show up here.
    EXPECT_EQ(OpenMemoryDevices(), 0);
}

TEST_F(ZynqClockControl, BuildDateWordDecodes)
{
    // The year field counts from 2000, so 23 reads 2023 and its largest value, 63, reads 2063. No
    // field is range-checked: a zero word gives day 00 and month 00. The five fields and the six
    // low bits fill 32 bits, which makes the last two rows the same word.
    struct sCase {
        ULONG word;
        const char* text;
    } const cases[] = {
        {BuildDateWord(27, 1, 23, 13, 7), "FPGA-Build 27/01/2023 - 13:07"},
        {0, "FPGA-Build 00/00/2000 - 00:00"},
        {BuildDateWord(31, 12, 63, 23, 59), "FPGA-Build 31/12/2063 - 23:59"},
        // Fields are taken as they stand; the low six bits carry nothing.
        {BuildDateWord(31, 15, 63, 31, 63) | 0x3F, "FPGA-Build 31/15/2063 - 31:63"},
        {0xFFFFFFFF, "FPGA-Build 31/15/2063 - 31:63"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(cZynqClockControl::FormatBuildDate(c.word), QByteArray(c.text)) << std::hex << c.word;
}

TEST_F(ZynqClockControl, BuildingAndDestroyingRepeatedlyLeavesNothingBehind)
{
    // One mapper serves all three rounds and outlives them, so the count at the end covers
    // whatever any round left open through it.
    cLinuxMemoryMapper mapper;
    for (int i = 0; i < 3; ++i) {
        auto clock = std::make_unique<cZynqClockControl>(nullptr, nullptr, mapper);
        clock->SetScreenBrightness(UBYTE(50 + i));
        EXPECT_EQ(clock->GetScreenBrightness(), 50 + i);
        // Destroyed here, before the next round builds its clock, so two never exist at once.
        clock.reset();
    }
    EXPECT_EQ(OpenMemoryDevices(), 0);
}

namespace {
class ZynqClockBrightnessTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        // The store's file lies in a temporary directory made for each test, so no saved
        // brightness carries over from one test to another.
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("nv.bin"), 4096, false, false);
        mController = std::make_unique<cRecordingNetObject>("Clock Brightness Controller", 0);
    }
    // Runs after the test body has returned, so the brightness object, a local there, is gone
    // before the store it was given. The base fixture is torn down last, as it was set up first.
    void TearDown() override
    {
        mController.reset();
        mStore.reset();
        cSyscallFixture::TearDown();
    }
    QTemporaryDir mDir;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cRecordingNetObject> mController;
};
} // namespace

TEST_F(ZynqClockBrightnessTest, ScreenLevelsReachTheClockControl)
{
    cLinuxMemoryMapper mapper;
    cZynqClockControl clock(nullptr, nullptr, mapper);
    cFrontPanelBrightness brightness(&clock, nullptr, *mStore);
    EXPECT_EQ(brightness.GetClockControl(), &clock);

    // The level is the first byte of a level message and the second byte of the status record: C8
    // 00 sets 0xC8, and 01 21 02 03 sets 0x21. The lengths are given explicitly because a
    // QByteArray built from a bare literal stops at the first zero byte, which would turn C8 00
    // into a one-byte message. The rows build on each other, so an unchanged level means the
    // previous row's value.
    struct sCase {
        const char* name;
        UWORD method;
        QByteArray data;
        UBYTE screen;
    } const cases[] = {
        {"screen level message", cFrontPanelBrightness::METHOD_SCREEN, QByteArray("\xC8\x00", 2), 0xC8},
        {"LED level leaves the screen", cFrontPanelBrightness::METHOD_LEDS, QByteArray("\x12\x00", 2), 0xC8},
        {"status record", M_ALL_SET_CURRENT_STORE, QByteArray("\x01\x21\x02\x03", 4), 0x21},
        {"short level message changes nothing", cFrontPanelBrightness::METHOD_SCREEN, QByteArray("\x09", 1), 0x21},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        mController->Send(LOCAL_CONNECTION_ID, brightness.GetHandle(), c.method, c.data);
        Pump();
        EXPECT_EQ(clock.GetScreenBrightness(), c.screen);
        EXPECT_EQ(clock.GetPLLStatus(), 0);
    }
}

namespace {
// A fan controller fed with scripted temperatures in place of the status monitor's.
class cScriptedPWMControl : public cPWMControl
{
public:
    cScriptedPWMControl() : cPWMControl(nullptr, nullptr) {}
    double mTemperatures[3] = {0, 0, 0};
    // Counts the loop's readings, which shows on which tick it ran and that it stops when
    // disabled.
    int mReads = 0;

protected:
    bool ReadTemperatures(double t[3]) override
    {
        ++mReads;
        for (int i = 0; i < 3; ++i)
            t[i] = mTemperatures[i];
        return true;
    }
};
// Calls the tick handler directly, so the loop's period is counted in calls and no real time has
// to pass.
void Ticks(cPWMControl& p, int n)
{
    for (int i = 0; i < n; ++i)
        p.ActionTick();
}
} // namespace

TEST_F(ZynqClockControl, FanControllerIsCreatedAndItsSpeedMessagesReachTheFans)
{
    cLinuxMemoryMapper mapper;
    cZynqClockControl clock(nullptr, nullptr, mapper);
    cPWMControl* pwm = clock.GetFanControl();
    ASSERT_NE(pwm, nullptr);
    EXPECT_EQ(pwm->GetNumberOfParameters(), 2);
    EXPECT_TRUE(pwm->IsEnabled());
    EXPECT_EQ(pwm->GetDuty(), 205);

    // Without a status monitor the loop reads nothing and leaves the fans alone.
    Ticks(*pwm, 1000);
    // The duty belongs to the controller and the fan levels to the clock, so 205 and 128 can
    // differ until something is written to the fans. The 1000 ticks span five periods of 200.
    EXPECT_EQ(pwm->GetDuty(), 205);
    EXPECT_EQ(clock.GetFan1Speed(), 128);

    cRecordingNetObject controller("Fan Test Controller", 0);
    // The first of two bytes is the speed: C0 11 sets fan 1 to 0xC0 and the 11 has no effect. A
    // one-byte message is refused with an error and fan 2 keeps 0x30 from the row before.
    struct sCase {
        UWORD method;
        QByteArray data;
        UBYTE fan1, fan2;
        const char* error;
    } const cases[] = {
        {cPWMControl::METHOD_FAN_1, QByteArray("\xC0\x11", 2), 0xC0, 128, nullptr},
        {cPWMControl::METHOD_FAN_2, QByteArray("\x30\x00", 2), 0xC0, 0x30, nullptr},
        {cPWMControl::METHOD_FAN_2, QByteArray("\x99", 1), 0xC0, 0x30, "Fan speed message too short"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.method);
        // Cleared for each row, so an error logged earlier can't satisfy or spoil this row's
        // check.
        mLog.Clear();
        controller.Send(LOCAL_CONNECTION_ID, pwm->GetHandle(), c.method, c.data);
        Pump();
        EXPECT_EQ(clock.GetFan1Speed(), c.fan1);
        EXPECT_EQ(clock.GetFan2Speed(), c.fan2);
        // The index starts at 0, so this is fan 1.
        EXPECT_EQ(pwm->GetFanSpeed(0), c.fan1);
        if (c.error)
            EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join("\n").toStdString();
        else
            EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
    }
}

TEST_F(ZynqClockControl, FanLoopRunsEvery200thTickOnTheHottestRoundedTemperature)
{
    cScriptedPWMControl pwm;
    // The hottest value sits in the middle slot, so using just the first or last reading would
    // fail. Unrounded it would give an error of -10.06, which the 1e-9 tolerances below would
    // reject.
    pwm.mTemperatures[0] = 60.04;
    pwm.mTemperatures[1] = 85.06;   // rounds to 85.1
    pwm.mTemperatures[2] = 70.0;
    Ticks(pwm, 199);
    EXPECT_EQ(pwm.mReads, 0);
    Ticks(pwm, 1);
    EXPECT_EQ(pwm.mReads, 1);

    // error -10.1: correction -8.08 -> duty 213.08 -> 213
    EXPECT_EQ(pwm.GetDuty(), 213);
    // The error is 75 less the hottest temperature: 75 - 85.1 = -10.1. After one round the
    // integral equals that error.
    EXPECT_NEAR(pwm.GetIntegral(), -10.1, 1e-9);
    EXPECT_NEAR(pwm.GetPreviousError(), -10.1, 1e-9);
    EXPECT_EQ(pwm.GetFanSpeed(0), 213);
    EXPECT_EQ(pwm.GetFanSpeed(1), 213);

    // error 55, integral 44.9: correction 43.9798 -> 169.02 -> 169
    pwm.mTemperatures[0] = pwm.mTemperatures[1] = pwm.mTemperatures[2] = 20.0;
    // Exactly one more round. The correction is taken from the rounded duty, 213 - 43.9798 =
    // 169.0202, and the integral adds up to -10.1 + 55 = 44.9.
    Ticks(pwm, 200);
    EXPECT_EQ(pwm.GetDuty(), 169);
    EXPECT_NEAR(pwm.GetIntegral(), 44.9, 1e-9);

    // Cold for long: the duty stops at 40 and the integral at +100.
    for (int i = 0; i < 20; ++i)
        Ticks(pwm, 200);
    EXPECT_EQ(pwm.GetDuty(), 40);
    // The sum would pass the bound in the second cold round: 44.9 + 55 = 99.9, then 154.9, held at
    // 100.
    EXPECT_DOUBLE_EQ(pwm.GetIntegral(), 100.0);

    // Hot for long: 255 and -100.
    pwm.mTemperatures[2] = 120.0;
    // One hot sensor is enough, as the other two still read 20. Each round adds 75 - 120 = -45, so
    // the integral goes from 100 to its lower bound in the fifth round, well within the 20.
    for (int i = 0; i < 20; ++i)
        Ticks(pwm, 200);
    EXPECT_EQ(pwm.GetDuty(), 255);
    EXPECT_DOUBLE_EQ(pwm.GetIntegral(), -100.0);

    // Disabled: nothing is read.
    int const reads = pwm.mReads;
    pwm.SetEnabled(false);
    // Two whole periods, so a loop still running would have read twice.
    Ticks(pwm, 400);
    EXPECT_EQ(pwm.mReads, reads);
}

}  // namespace test_zynq_clock_control
