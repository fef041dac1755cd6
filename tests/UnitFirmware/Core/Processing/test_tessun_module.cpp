// The echo-cancelling module's driver, stepped by the test against the simulated module
// board: a flash that already holds the operational image boots without a write; any other
// version is erased, programmed and verified from the operational image; a flash that does
// not read back, or a boot that never comes up within its limit, ends in the failed state;
// the memory check, the fan law and the fan watch; the status monitor's temperature read;
// and the FPGA status read's frame. The clock is the test's, so no case waits.
#include "LogCapture.h"
#include "SimulatedAECModule.h"

#include "UnitFirmware/Core/MixFPGASensorsDriver.h"
#include "UnitFirmware/Core/Processing/FPGASystemControl.h"
#include "UnitFirmware/Core/Processing/TessunModuleDriver.h"
#include "UnitFirmware/Core/StatusMonitors.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace test_tessun_module {

namespace {

using tDriver = cTessunModuleDriver;
using tBytes = std::vector<UBYTE>;

// The size is 10446 full pages of 256 bytes plus 16 bytes, so 10447 page writes. Its last byte
// lies in 64 KB block 0x28, so blocks 0 to 40, 41 in all, must be erased. The counts in the
// reprogramming test follow from this.
constexpr ULONG OPERATIONAL_SIZE = 2674192;
constexpr ULONG LAST_ADDRESS = OPERATIONAL_SIZE - 1;   // 0x28CE0F

// This must hand out a reference to one lasting vector: callers take begin() and end() from two
// separate calls, which form a range only if both come from the same object.
std::vector<UBYTE> const& Operational() { return tDriver::FlashImage(tDriver::FLASH_IMAGE_OPERATIONAL); }

// What the driver reads for a temperature: the sensor's 12-bit code through its law.
double Quantised(float celsius)
{
    // One step of the code is about 0.123 degrees, far coarser than the 1e-4 the tests allow, so
    // an expected temperature has to carry the sensor's rounding too.
    return double(cSimulatedAECModule::SensorWord(celsius) >> 4) * 0.12304077 - 273.15;
}

// Records each frame and its select line, and answers 0xA0 + i in byte i.
class cRecordingSPIMasterForStatus : public cSPIMasterBase
{
public:
    void SPITransaction(sSPIConfig& config, UBYTE* data, ULONG length) override
    {
        // The buffer holds the sent bytes on entry and the answer on return, so the frame has to
        // be copied before the loop below overwrites it.
        mFrames.emplace_back(data, data + length);
        mSelects.push_back(config.mChipSelect);
        for (ULONG i = 0; i < length; ++i)
            data[i] = UBYTE(0xA0 + i);
    }
    std::vector<tBytes> mFrames;
    std::vector<eSPIChipSelect> mSelects;
};

// Joins the driver, the simulated board and a clock that moves only when a test moves it. The
// driver keeps a pointer to the board and a callback that reads the clock through the fixture, so
// it is declared last and destroyed first.
class TessunModule : public ::testing::Test
{
protected:
    void SetUp() override { Build(); }
    // Stands for a restart of the unit. The old driver is destroyed before the new one is made,
    // while the board, its flash contents and the clock stay as they were.
    void Build()
    {
        mDriver.reset();
        mDriver = std::make_unique<tDriver>(&mModule, [this] { return mNow; });
    }
    // The clock moves after the transaction, so a step sees the time from before its own advance.
    // With the default of 0 the time stands still however many steps are taken.
    void Step(int n = 1, ULONGLONG msPerStep = 0)
    {
        for (int i = 0; i < n; ++i) {
            mDriver->DoNextTransaction();
            mNow += msPerStep;
        }
    }
    // Steps until the state is reached (bounded); the steps taken, -1 when it was not.
    int StepUntil(tDriver::eState state, int limit, ULONGLONG msPerStep = 0)
    {
        // The state is looked at before each step, so a state already reached gives 0 and sends
        // nothing. The check after the loop catches a state that the last permitted step brings
        // about.
        for (int i = 0; i < limit; ++i) {
            if (mDriver->GetState() == state)
                return i;
            Step(1, msPerStep);
        }
        return mDriver->GetState() == state ? limit : -1;
    }
    // A module whose flash holds the operational image, brought to the running state.
    void BootToRunning()
    {
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on with a
        // driver that is not running. The clock jumps by the whole calibration delay, so the steps
        // after it are only those of the memory check.
        mModule.LoadFlash(Operational(), tDriver::CURRENT_FLASH_VERSION);
        ASSERT_GE(StepUntil(tDriver::STATE_CALIBRATION_DELAY, 20), 0);
        mNow += tDriver::DDR_CALIBRATION_DELAY_MS;
        ASSERT_GE(StepUntil(tDriver::STATE_RUNNING, 5), 0);
    }
    // One running step that reads the sensors and drives the fan, then the rest of its interleave.
    void RunningReading()
    {
        // A call has to begin on an interleave boundary, as it does straight after STATE_RUNNING
        // is reached. Running out the remaining steps keeps the next call on a boundary too, so
        // each call gives one reading.
        Step();
        Step(tDriver::TICK_INTERLEAVE - 1);
    }
    // The error entries' texts (without the mark in front and the source location), in order.
    QStringList Errors() const
    {
        QStringList out;
        // The mark "ERROR: " is 7 characters long, and the source location follows the first tab,
        // so what remains is the bare message and can be compared exactly.
        for (QString e : mLog.Errors()) {
            if (e.startsWith(QLatin1String("ERROR: ")))
                e = e.mid(7);
            out << e.section(QLatin1Char('\t'), 0, 0);
        }
        return out;
    }
    std::vector<tBytes> Sent() const
    {
        std::vector<tBytes> out;
        for (auto const& t : mModule.mTransactions)
            out.push_back(t.mData);
        return out;
    }

    cLogCapture mLog;
    cSimulatedAECModule mModule;
    // Starting above zero leaves room to set the clock back behind the start of the boot.
    ULONGLONG mNow = 5000;
    std::unique_ptr<tDriver> mDriver;
};

TEST_F(TessunModule, ImagesAreOpaquePayloadsOfTheirSizesAndVersions)
{
    struct sCase {
        tDriver::eFlashImage image;
        ULONG size;
        UBYTE version;
    } const cases[] = {{tDriver::FLASH_IMAGE_OPERATIONAL, 2674192, 25},
                       {tDriver::FLASH_IMAGE_THERMAL_STRESS, 1368608, 254},
                       {tDriver::FLASH_IMAGE_QUICK_MEMORY_TEST, 1212540, 253}};
    for (sCase const& c : cases) {
        std::vector<UBYTE> const& image = tDriver::FlashImage(c.image);
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(tDriver::FLASH_IMAGE_VERSIONS[c.image], c.version);
        // Comparing addresses, not contents, proves that a second request returns the same vector
        // and not an equal copy.
        EXPECT_EQ(&image, &tDriver::FlashImage(c.image)) << "made once";
        // Not a blank or constant flash: a page that never programmed would not pass for it.
        EXPECT_NE(std::count(image.begin(), image.begin() + 256, image[0]), 256);
    }
    // The two images must differ near their start; otherwise replacing the test image by the
    // operational one could not be told from leaving the flash alone.
    EXPECT_FALSE(std::equal(Operational().begin(), Operational().begin() + 4096,
                            tDriver::FlashImage(tDriver::FLASH_IMAGE_QUICK_MEMORY_TEST).begin()));
}

// TickEvent must not touch the bus or the state; only DoNextTransaction moves the module on. The
// getters must already give usable values before the first step.
TEST_F(TessunModule, TheUnitNeverStepsTheModule)
{
    EXPECT_TRUE(mModule.mTransactions.empty()) << "building the driver sends nothing";
    for (int i = 0; i < 1000; ++i)
        mDriver->TickEvent();
    EXPECT_TRUE(mModule.mTransactions.empty());
    EXPECT_EQ(mDriver->GetState(), tDriver::STATE_RESET);
    // 85 x 255 / 100 is 216.75, truncated to 216.
    EXPECT_EQ(mDriver->GetFanByte(), 216);   // 85 %
    EXPECT_EQ(mDriver->GetDeviceCoreTemperature(0), 0.0f);
    EXPECT_EQ(mDriver->GetDeviceCoreTemperature(1), 0.0f);
    EXPECT_EQ(mDriver->GetDeviceCoreTemperature(2), 0.0f);
    EXPECT_EQ(mDriver->GetSelectedImage(), tDriver::FLASH_IMAGE_OPERATIONAL);
    EXPECT_EQ(mDriver->GetSensorReader(0)->GetName(), QStringLiteral("AEC FPGA 0"));
    EXPECT_EQ(mDriver->GetSensorReader(1)->GetName(), QStringLiteral("AEC FPGA 1"));

    // Without an SPI master every read finds zeros: the flash is rewritten into nothing and
    // never reads back, so the module is never taken for programmed.
    tDriver alone(nullptr, [this] { return mNow; });
    // The clock stands still in this loop, so the boot time limit cannot be what ends it; the
    // failure has to come from the read-back. The bound keeps a driver that never fails from
    // hanging the test.
    for (int i = 0; i < 200000 && alone.GetState() != tDriver::STATE_FAILED; ++i)
        alone.DoNextTransaction();
    EXPECT_EQ(alone.GetState(), tDriver::STATE_FAILED);
    EXPECT_TRUE(mLog.HasError(QStringLiteral("Expansion module programming operation failed")));
}

TEST_F(TessunModule, AFlashWithTheCurrentVersionBootsWithoutAWrite)
{
    mModule.LoadFlash(Operational(), tDriver::CURRENT_FLASH_VERSION);
    Step();   // reset
    EXPECT_EQ(mDriver->GetState(), tDriver::STATE_CHECK_IMAGE);
    Step();   // check the image
    EXPECT_EQ(mDriver->GetState(), tDriver::STATE_START);
    Step();   // start
    EXPECT_EQ(mDriver->GetState(), tDriver::STATE_WAIT_READY);
    // The control transfers start with 0x05 and carry the fan byte second. The middle frame starts
    // with 0x04, followed by the flash read command 0x03, the 24-bit address 0x3FFFFF of the
    // version byte, and one empty byte during which the answer is clocked in.
    std::vector<tBytes> const opening = {{0x05, 216, 0x01}, {0x04, 0x03, 0x3F, 0xFF, 0xFF, 0x00}, {0x05, 216, 0xFE}};
    EXPECT_EQ(Sent(), opening);
    bool const writes[] = {true, false, true};
    for (size_t i = 0; i < 3; ++i) {
        // Only the version read needs an answer, so it alone must not be marked write-only.
        EXPECT_EQ(mModule.mTransactions[i].mConfig.mWriteOnly, writes[i]) << i;
        EXPECT_EQ(mModule.mTransactions[i].mConfig.mClockKHz, 3000);
        EXPECT_EQ(mModule.mTransactions[i].mConfig.mChipSelect, SPI_CS_EXPANSION_MODULE_MESSAGES);
    }

    // The FPGAs come up with the third start transfer; the memories then get 250 ms.
    Step();
    EXPECT_EQ(mDriver->GetState(), tDriver::STATE_WAIT_READY);
    // The start step already sent the first start transfer, so the first waiting step sends the
    // second and the FPGAs are still down; the next step sends the third.
    EXPECT_FALSE(mDriver->IsFPGADone(0));
    Step();
    EXPECT_EQ(mDriver->GetState(), tDriver::STATE_CALIBRATION_DELAY);
    EXPECT_TRUE(mDriver->IsFPGADone(0));
    EXPECT_TRUE(mDriver->IsFPGADone(1));
    size_t const before = mModule.mTransactions.size();
    // One millisecond short of the delay, ten steps must neither change the state nor use the bus.
    // The added millisecond then makes the elapsed time equal to the delay, which is enough to
    // move on.
    mNow += tDriver::DDR_CALIBRATION_DELAY_MS - 1;
    Step(10);
    EXPECT_EQ(mDriver->GetState(), tDriver::STATE_CALIBRATION_DELAY) << "no step sleeps, none moves on early";
    EXPECT_EQ(mModule.mTransactions.size(), before);
    mNow += 1;
    Step();
    EXPECT_EQ(mDriver->GetState(), tDriver::STATE_MEMORY_CHECK);
    Step();
    EXPECT_EQ(mDriver->GetState(), tDriver::STATE_RUNNING);
    EXPECT_TRUE(mLog.Others().contains(QStringLiteral("Quillet card all DDR tests passed.")));
    EXPECT_TRUE(mLog.Errors().isEmpty()) << Errors().join('\n').toStdString();
    EXPECT_TRUE(mModule.mFlash.mOperations.empty()) << "nothing erased or programmed";
    // 0x06 is the flash's write enable command. Counting it catches a driver that prepares a write
    // even if no erase or program follows.
    EXPECT_EQ(mModule.CountTransfers({0x04, 0x06}), 0);
    EXPECT_EQ(mDriver->GetBootAttempts(), 0);
}

// The blank flash, another operational version and the two test images alike: the
// operational image goes in, whatever the flash held.
class TessunModuleReprogram : public TessunModule, public ::testing::WithParamInterface<int>
{
};

// The value 0xFF loads nothing and leaves the new module's flash blank. With 24 the flash already
// holds the right image bytes, so the version byte alone has to trigger the rewrite.
TEST_P(TessunModuleReprogram, AnotherVersionIsErasedProgrammedAndVerifiedFromTheOperationalImage)
{
    int const held = GetParam();
    if (held == 253)
        mModule.LoadFlash(tDriver::FlashImage(tDriver::FLASH_IMAGE_QUICK_MEMORY_TEST), 253);
    else if (held == 254)
        mModule.LoadFlash(tDriver::FlashImage(tDriver::FLASH_IMAGE_THERMAL_STRESS), 254);
    else if (held != 0xFF)
        mModule.LoadFlash(Operational(), UBYTE(held));

    // 10 ms a step: the whole rewrite takes far longer than one boot may, yet only a flash
    // operation that stays busy counts against the limit.
    ASSERT_GE(StepUntil(tDriver::STATE_WAIT_READY, 200000, 10), 0)
        << mDriver->GetState() << " " << Errors().join('\n').toStdString();
    // The clock has passed the boot limit by now, which gives the zero time-out count on the next
    // line its meaning: the limit must be measured per flash operation, not over the whole
    // rewrite.
    EXPECT_GT(mNow, 5000 + 1000ull * tDriver::BOOT_TIME_LIMIT_SECONDS);
    EXPECT_EQ(mDriver->GetBootTimeOuts(), 0);
    EXPECT_TRUE(mLog.Errors().isEmpty()) << Errors().join('\n').toStdString();

    // The version byte lies far above the image, whose blocks end at 0x28FFFF, so no block erase
    // clears it and its sector needs an erase of its own.
    auto const sectors = mModule.FlashOperations(0x20);
    ASSERT_EQ(sectors.size(), 1u);
    EXPECT_EQ(sectors[0].mAddress, 0x3FFFFFu);
    auto const blocks = mModule.FlashOperations(0xD8);
    // The last image byte is 0x28CE0F, and 0x28CE0F / 0x10000 is 0x28, or 40; counting block 0
    // gives 41.
    ASSERT_EQ(blocks.size(), 41u) << "64 KB blocks 0 to 0x280000";
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].mAddress, 0x10000u * i);
        EXPECT_TRUE(blocks[i].mEnabled);
    }
    auto const pages = mModule.FlashOperations(0x02);
    ASSERT_EQ(pages.size(), 10447u + 1) << "every page, then the version byte";
    // The final entry is the version byte, so the loop stops before it. The last image page is
    // therefore at index size - 2, here 10446, and holds 2674192 - 10446 x 256 = 16 bytes.
    for (size_t i = 0; i + 1 < pages.size(); ++i) {
        ASSERT_EQ(pages[i].mAddress, 256u * i);
        ASSERT_EQ(pages[i].mLength, i + 2 < pages.size() ? 256u : 16u) << "the last page carries the rest";
        ASSERT_TRUE(pages[i].mEnabled);
    }
    EXPECT_EQ(pages.back().mAddress, 0x3FFFFFu);
    EXPECT_EQ(pages.back().mLength, 1u);
    EXPECT_TRUE(pages.back().mEnabled);
    // Erases and pages each waited for the flash; the version went in after the read-back.
    EXPECT_GE(mModule.mFlash.mStatusReads, 41 * 3 + 10447 * 2);
    EXPECT_EQ(mModule.CountTransfers({0x04, 0x03}), 1 + 10447 + 1) << "version, every page back, version again";
    size_t lastReadBack = 0, versionWrite = 0;
    for (size_t i = 0; i < mModule.mTransactions.size(); ++i) {
        tBytes const& d = mModule.mTransactions[i].mData;
        // A full page read back is 261 bytes: the 0x04 prefix, the command, three address bytes
        // and 256 data bytes. Page writes have the same length, so the command byte has to tell
        // them apart.
        if (d.size() == 261 && d[1] == 0x03)
            lastReadBack = i;
        // Six bytes with the program command are the prefix, the command, three address bytes and
        // a single data byte, which fits only the version write.
        if (d.size() == 6 && d[1] == 0x02)
            versionWrite = i;
    }
    EXPECT_LT(lastReadBack, versionWrite);

    // Only the image's own length is compared; what the flash holds beyond it does not matter
    // here.
    EXPECT_TRUE(std::equal(Operational().begin(), Operational().end(), mModule.mFlash.mBytes.begin()));
    EXPECT_EQ(mModule.FlashVersion(), tDriver::CURRENT_FLASH_VERSION);
    EXPECT_FALSE(mDriver->IsVerifyFailed());
    EXPECT_EQ(mDriver->GetSelectedImage(), tDriver::FLASH_IMAGE_OPERATIONAL);

    // The next driver (a restart) finds the current version and writes nothing.
    mModule.mFlash.mOperations.clear();
    // The board outlives the driver, so the new driver reads the flash the last one wrote. The
    // recorded operations were cleared first, and ten steps are far too few for a rewrite.
    Build();
    ASSERT_GE(StepUntil(tDriver::STATE_WAIT_READY, 10), 0);
    EXPECT_TRUE(mModule.mFlash.mOperations.empty());
}

// The suffix names each case by its value in decimal, so the blank flash appears as Version255.
INSTANTIATE_TEST_SUITE_P(FlashHolds, TessunModuleReprogram, ::testing::Values(0xFF, 24, 253, 254),
                         [](auto const& info) { return "Version" + std::to_string(info.param); });

TEST_F(TessunModule, AFlashStillBusyWhenTheModuleStartsIsWaitedForBeforeItIsErased)
{
    // The unit restarted while the flash was busy: the version read finds nothing, and the
    // erase of the version sector must wait until the flash takes it.
    mModule.LoadFlash(Operational(), 24);
    mModule.mFlash.mBusyReads = 6;
    ASSERT_GE(StepUntil(tDriver::STATE_WAIT_READY, 200000), 0) << Errors().join('\n').toStdString();
    auto const sectors = mModule.FlashOperations(0x20);
    ASSERT_EQ(sectors.size(), 1u);
    // A busy flash ignores a write enable, so an erase that arrives enabled shows that the driver
    // waited first.
    EXPECT_TRUE(sectors[0].mEnabled);
    EXPECT_EQ(mModule.FlashVersion(), tDriver::CURRENT_FLASH_VERSION);
    EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(TessunModule, AFlashThatDoesNotReadBackAsWrittenEndsTheBoot)
{
    // The rows cover a byte inside a page, the end of the short last page, and the version byte,
    // which is checked in a separate read after the image has passed. The addresses are expected
    // as six lower-case hex digits.
    struct sCase {
        char const* what;
        long badByte;
        char const* address;
    } const cases[] = {{"a byte of the image", 0x1234, "0x001234"},
                       {"the last byte of the image", long(LAST_ADDRESS), "0x28ce0f"},
                       {"the version byte", 0x3FFFFF, "0x3fffff"}};
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigning over the member gives a fresh board at the same address, so the old driver's
        // pointer stays valid until Build replaces that driver.
        mModule = cSimulatedAECModule();
        mModule.mFlash.mBadByte = c.badByte;
        mLog.Clear();
        Build();
        ASSERT_GE(StepUntil(tDriver::STATE_FAILED, 200000), 0) << mDriver->GetState();
        EXPECT_TRUE(mDriver->IsVerifyFailed());
        EXPECT_EQ(Errors(),
                  QStringList({QStringLiteral("Expansion module program verify failed, address %1, aborting").arg(c.address),
                               QStringLiteral("Expansion module programming operation failed")}));
        // The version row is left out because there the version has been written and the faulty
        // byte is the version itself.
        if (c.badByte != 0x3FFFFF)
            EXPECT_EQ(mModule.FlashVersion(), 0xFF) << "a flash that failed its read-back gets no version";
        EXPECT_EQ(mModule.mBoard.mStarts, 0) << "never started as if programmed";
        size_t const sent = mModule.mTransactions.size();
        // Even 1000 seconds later no time-out or retry may bring the driver out of the failed
        // state or put anything on the bus.
        mNow += 1000000;
        Step(100);
        EXPECT_EQ(mDriver->GetState(), tDriver::STATE_FAILED) << "final";
        EXPECT_EQ(mModule.mTransactions.size(), sent);
    }
}

TEST_F(TessunModule, ABootThatDoesNotComeUpWithinItsLimitRestartsFiveTimesAtMost)
{
    // The two rows stall in different places. With the current image the boot gets as far as
    // waiting for the FPGAs; with a blank flash that stays busy it hangs in the wait before the
    // first erase can be done.
    struct sCase {
        char const* what;
        bool stuckBusy;
        int readyAfterStarts;
    } const cases[] = {{"FPGAs never ready", false, -1}, {"flash stays busy", true, 3}};
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        mModule = cSimulatedAECModule();
        if (!c.stuckBusy)
            mModule.LoadFlash(Operational(), tDriver::CURRENT_FLASH_VERSION);
        mModule.mFlash.mStuckBusy = c.stuckBusy;
        mModule.mBoard.mReadyAfterStarts = c.readyAfterStarts;
        mLog.Clear();
        Build();
        // Taken before the first step. The clock does not move during the five steps below, so
        // this is also the moment the boot starts.
        ULONGLONG const start = mNow;
        Step(5);
        ASSERT_EQ(mDriver->GetState(), c.stuckBusy ? tDriver::STATE_WAIT : tDriver::STATE_WAIT_READY);
        // Exactly the limit is not yet past it.
        mNow = start + 1000ull * tDriver::BOOT_TIME_LIMIT_SECONDS;
        Step(3);
        EXPECT_EQ(mDriver->GetBootTimeOuts(), 0);
        for (UWORD attempt = 1; attempt <= tDriver::MAX_BOOT_ATTEMPTS; ++attempt) {
            // One millisecond beyond the limit is needed because the limit itself still counts as
            // in time. A single step must then notice the time-out, count it and send the reset.
            mNow += 1000ull * tDriver::BOOT_TIME_LIMIT_SECONDS + 1;
            int const resetsBefore = mModule.mBoard.mResets;
            Step();
            EXPECT_EQ(mDriver->GetBootTimeOuts(), attempt);
            EXPECT_EQ(mDriver->GetBootAttempts(), attempt);
            if (attempt < tDriver::MAX_BOOT_ATTEMPTS) {
                EXPECT_EQ(mDriver->GetState(), tDriver::STATE_CHECK_IMAGE);
                EXPECT_EQ(mModule.mBoard.mResets, resetsBefore + 1) << "restarted with a reset";
                // Brings the restarted boot back to its waiting state. These five seconds count
                // towards the new attempt, whose time runs from its own start.
                Step(5, 1000);
            }
        }
        EXPECT_EQ(mDriver->GetState(), tDriver::STATE_FAILED);
        EXPECT_EQ(mLog.ErrorCount(QStringLiteral("Expansion module boot failed after 5 attempts")), 1);
        // One reset belongs to the first boot and four to the restarts; the fifth time-out ends in
        // the failed state without another reset.
        EXPECT_EQ(mModule.mBoard.mResets, 1 + 4);
        size_t const sent = mModule.mTransactions.size();
        mNow += 1000000;
        Step(100);
        EXPECT_EQ(mModule.mTransactions.size(), sent);
        EXPECT_EQ(mLog.ErrorCount(QStringLiteral("boot failed")), 1);
    }
}

TEST_F(TessunModule, AClockThatGoesBackIsNoTimeOut)
{
    mModule.LoadFlash(Operational(), tDriver::CURRENT_FLASH_VERSION);
    mModule.mBoard.mReadyAfterStarts = -1;
    Step(4);
    mNow = 0;   // behind the boot start: no time passed, not years
    Step(10);
    // The clock values are unsigned, so a plain 0 - 5000 would wrap to a huge elapsed time and
    // count as a time-out at once.
    EXPECT_EQ(mDriver->GetBootTimeOuts(), 0);
    EXPECT_EQ(mDriver->GetState(), tDriver::STATE_WAIT_READY);
}

TEST_F(TessunModule, TheOnBoardResetIsReportedOnceUntilItClears)
{
    mModule.LoadFlash(Operational(), tDriver::CURRENT_FLASH_VERSION);
    // The start step sends the first start transfer and each waiting step one more. The reset is
    // thus still asserted after five steps, cleared by the sixth, and the seventh sends the fifth
    // start, which brings the FPGAs up.
    mModule.mBoard.mResetAssertedStarts = 3;
    mModule.mBoard.mReadyAfterStarts = 5;
    Step(3);   // reset, check, start
    Step(2);
    EXPECT_TRUE(mDriver->IsResetSeen());
    EXPECT_EQ(mLog.ErrorCount(QStringLiteral("Expansion module on-board reset asserted")), 1);
    Step();
    EXPECT_FALSE(mDriver->IsResetSeen());
    EXPECT_EQ(mDriver->GetState(), tDriver::STATE_WAIT_READY);
    Step();
    EXPECT_EQ(mDriver->GetState(), tDriver::STATE_CALIBRATION_DELAY);
    // Neither the clearing of the reset nor the move to the calibration delay may add an error.
    EXPECT_EQ(mLog.Errors().size(), 1);
}

TEST_F(TessunModule, TheMemoryCheckReportsEachFPGAsFailuresAndStillRuns)
{
    // The low byte shifted right by 3 must give 0x17, as 0xBF does. Bits 0 and 1 then report the
    // two fabric DDRs and bit 2 the PS DDR, so 0xBD, with bit 1 clear, fails DDR 1. When the upper
    // bits are wrong, as in 0x47, which gives 0x08, the lower bits mean nothing and only the
    // communication error is expected.
    struct sCase {
        ULONG status0, status1;
        QStringList errors;
        bool passed;
    } const cases[] = {
        {0xBF, 0xBF, {}, true},
        {0xB8, 0xBF,
         {"AEC FPGA 0 fabric DDR 0 calibration failed.", "AEC FPGA 0 fabric DDR 1 calibration failed.",
          "AEC FPGA 0 PS DDR test failed."},
         false},
        {0xBF, 0xBD, {"AEC FPGA 1 fabric DDR 1 calibration failed."}, false},
        {0x00, 0xBB,
         {"AEC FPGA 0 SPI communication failed (expected 0x17. received 0x00)", "AEC FPGA 1 PS DDR test failed."},
         false},
        {0xBF, 0x47, {"AEC FPGA 1 SPI communication failed (expected 0x17. received 0x08)"}, false},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.status0 << " " << c.status1);
        mModule = cSimulatedAECModule();
        mModule.mBoard.mFPGAStatus[0] = c.status0;
        mModule.mBoard.mFPGAStatus[1] = c.status1;
        mLog.Clear();
        Build();
        BootToRunning();
        EXPECT_EQ(Errors(), c.errors);
        EXPECT_EQ(mLog.Others().contains(QStringLiteral("Quillet card all DDR tests passed.")), c.passed);
        EXPECT_EQ(mDriver->GetState(), tDriver::STATE_RUNNING);
        // Each FPGA was asked through its own prefix byte.
        EXPECT_EQ(mModule.mBoard.mStatusReads[0], 1);
        EXPECT_EQ(mModule.mBoard.mStatusReads[1], 1);
    }
}

TEST_F(TessunModule, TheStatusReadFramesItsTransferByteForByte)
{
    EXPECT_EQ(mDriver->GetSystemControl(0)->GetPrefix(0), 0);
    EXPECT_EQ(mDriver->GetSystemControl(1)->GetPrefix(0), 1);
    EXPECT_EQ(mDriver->GetSystemControl(1)->GetAddress(), 2);

    mModule.mBoard.mFPGAStatus[1] = 0x12345678;
    EXPECT_EQ(mDriver->GetSystemControl(1)->ReadGPIO(), 0x12345678u);
    ASSERT_EQ(mModule.mTransactions.size(), 1u);
    auto const& t = mModule.mTransactions[0];
    // The byte after the prefix is the address shifted left by 5 with 0x0C in the low bits:
    // address 2 gives 0x40 + 0x0C = 0x4C. Thirteen zero bytes follow to clock the answer in.
    EXPECT_EQ(t.mData, (tBytes{0x01, 0x4C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(t.mConfig.mClockKHz, 2000);
    EXPECT_EQ(t.mConfig.mChipSelect, SPI_CS_EXPANSION_MODULE_MESSAGES);
    EXPECT_FALSE(t.mConfig.mWriteOnly);

    // The word is read high byte first, starting 9 bytes after the prefix. With no prefix that is
    // bytes 9 to 12, answered as 0xA9 to 0xAC; with two prefix bytes it starts at byte 11,
    // answered as 0xAB. The last row starts at 13, since only four of its six prefix bytes are
    // sent.
    struct sCase {
        tBytes prefix;
        UBYTE address;
        eSPIChipSelect select;
        tBytes frame;
        ULONG word;   // the answer carries 0xA0 + i at byte i
    } const cases[] = {
        {{}, 0, SPI_CS_MIX_FPGA_COMMAND, {0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0xA9AAABACu},
        {{0x07, 0x33}, 5, SPI_CS_11, {0x07, 0x33, 0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0xABACADAEu},
        {{1, 2, 3, 4, 5, 6}, 7, SPI_CS_12, {1, 2, 3, 4, 0xEC, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0xADAEAFB0u},
    };
    for (sCase const& c : cases) {
        cRecordingSPIMasterForStatus spi;
        cFPGASystemControl control(&spi, c.select, c.address, UBYTE(c.prefix.size()), c.prefix.data());
        EXPECT_EQ(control.ReadGPIO(), c.word);
        ASSERT_EQ(spi.mFrames.size(), 1u);
        EXPECT_EQ(spi.mFrames[0], c.frame) << "a prefix longer than four bytes is cut";
        EXPECT_EQ(spi.mSelects[0], c.select);
    }
    // With no SPI master the read has to return 0 instead of using the null pointer.
    cFPGASystemControl none(nullptr, SPI_CS_EXPANSION_MODULE_MESSAGES, 2, 0, nullptr);
    EXPECT_EQ(none.ReadGPIO(), 0u);
}

TEST_F(TessunModule, FanSpeedsBecomeFanBytes)
{
    // The byte is percent x 255 / 100, truncated: 30 gives 76.5 and so 76. A speed below 30 is an
    // error and runs the fan at full speed rather than too slowly, while one above 100 is held at
    // 100 without an error.
    struct sCase {
        SLONG percent;
        UBYTE byte;
        bool error;
    } const cases[] = {{29, 255, true}, {-5, 255, true}, {30, 76, false}, {85, 216, false},
                       {99, 252, false}, {100, 255, false}, {150, 255, false}};
    for (sCase const& c : cases) {
        mLog.Clear();
        mDriver->SetFanSpeedPercent(c.percent);
        EXPECT_EQ(mDriver->GetFanByte(), c.byte) << c.percent;
        EXPECT_EQ(Errors(), c.error ? QStringList{QStringLiteral("Expansion module minimum fan speed is 30%")}
                                         : QStringList{})
            << c.percent;
    }
    mDriver->SetFanSpeedPercent(50);
    mModule.LoadFlash(Operational(), tDriver::CURRENT_FLASH_VERSION);
    Step();
    EXPECT_EQ(mModule.mBoard.mFanByte, 127) << "the byte goes out with the next control transfer";
}

TEST_F(TessunModule, TheFanFollowsTheHottestCore)
{
    BootToRunning();
    mLog.Clear();
    // The rows depend on their order, since each starts from the fan speed the last one left. The
    // new speed is the old one plus the hottest core's distance from 65 degrees, truncated after
    // the addition and then limited. The third row goes from 45 with about 59.9 degrees to just
    // under 40, hence 39.
    struct sCase {
        float core0, core1;
        SLONG percent;
        UBYTE byte;
        double highest;
    } const cases[] = {
        {70.0f, 60.0f, 90, 229, Quantised(70.0f)},    // 85 % and 5 degrees over
        {20.0f, 15.0f, 45, 114, Quantised(20.0f)},
        {30.0f, 59.98f, 39, 99, Quantised(59.98f)},   // the second core is the hotter
        {40.0f, 40.0f, 30, 76, Quantised(40.0f)},     // held at the minimum
        {64.5f, 65.5f, 30, 76, Quantised(65.5f)},     // under a degree: no change
        {88.0f, 91.0f, 56, 142, Quantised(91.0f)},    // over the maximum: reported
    };
    int reads = 0;
    for (sCase const& c : cases) {
        mModule.mBoard.mCoreTemperature[0] = c.core0;
        mModule.mBoard.mCoreTemperature[1] = c.core1;
        SLONG const before = mDriver->GetFanPercent();
        size_t const sent = mModule.mTransactions.size();
        RunningReading();
        ++reads;
        EXPECT_EQ(mDriver->GetPreviousFanPercent(), before);
        EXPECT_EQ(mDriver->GetFanPercent(), c.percent) << c.core0 << " " << c.core1;
        EXPECT_EQ(mDriver->GetFanByte(), c.byte);
        EXPECT_NEAR(mDriver->GetHighestCurrentCoreTemperatureCelcius(), c.highest, 1e-4);
        // Per reading: each sensor addressed and read, then one control transfer with the byte.
        ASSERT_EQ(mModule.mTransactions.size(), sent + 5);
        EXPECT_EQ(mModule.mTransactions.back().mData, (tBytes{0x05, c.byte, 0xFE}));
        EXPECT_EQ(mModule.mBoard.mSensorReads[0], reads);
        EXPECT_EQ(mModule.mBoard.mSensorReads[1], reads);
    }
    // The log was cleared after the boot, so this also shows that the five cooler rows reported
    // nothing.
    EXPECT_EQ(Errors(),
              QStringList{QString::asprintf("Quillet card core temperature %.1f exceeds maximum!", Quantised(91.0f))});
}

TEST_F(TessunModule, ASensorOutOfItsRangeIsHeldToIt)
{
    struct sCase {
        float reading;     // what the sensor's code stands for
        float held;
        SLONG percent;     // from 85 %
    } const cases[] = {{-273.15f, -40.0f, 30}, {230.0f, 125.0f, 100}};
    for (sCase const& c : cases) {
        mDriver = nullptr;
        // A new driver is needed for each row so that the fan starts from 85 % again.
        Build();
        BootToRunning();
        mModule.mBoard.mCoreTemperature[0] = c.reading;
        mModule.mBoard.mCoreTemperature[1] = c.reading;
        RunningReading();
        // An exact comparison works here because a held value is the limit itself and no longer a
        // converted code.
        EXPECT_EQ(mDriver->GetDeviceCoreTemperature(0), c.held);
        EXPECT_EQ(mDriver->GetHighestCurrentCoreTemperatureCelcius(), c.held);
        EXPECT_EQ(mDriver->GetFanPercent(), c.percent);
        EXPECT_TRUE(std::isfinite(mDriver->GetHighestCurrentCoreTemperatureCelcius()));
    }
}

TEST_F(TessunModule, TheFanHoldsTheCoreNearItsTarget)
{
    // With the thermal model on, the simulated cores respond to the fan, so this runs the control
    // as a closed loop instead of checking single readings.
    mModule.mBoard.mThermalModel = true;
    mModule.mBoard.mCoreTemperature[0] = 80.0f;
    mModule.mBoard.mCoreTemperature[1] = 78.0f;
    BootToRunning();
    std::vector<double> highest;
    for (int i = 0; i < 120; ++i) {
        RunningReading();
        highest.push_back(mDriver->GetHighestCurrentCoreTemperatureCelcius());
    }
    // The first 80 readings are left for the temperature to settle; only the last 40 must stay
    // within 2 degrees of the target.
    for (size_t i = 80; i < highest.size(); ++i)
        EXPECT_NEAR(highest[i], tDriver::TARGET_CORE_TEMPERATURE_CELCIUS, 2.0) << i;
    // A fan resting on either limit would not be regulating, so the final speed has to lie
    // strictly between them.
    EXPECT_GT(mDriver->GetFanPercent(), tDriver::MIN_FAN_SPEED_PERCENT);
    EXPECT_LT(mDriver->GetFanPercent(), tDriver::MAX_FAN_SPEED_PERCENT);
}

TEST_F(TessunModule, AStalledFanIsReportedOnceAndItsRecovery)
{
    BootToRunning();
    mLog.Clear();
    mModule.mBoard.mFanStatus = 0xFF;
    RunningReading();
    EXPECT_TRUE(mDriver->IsFanStalled());
    // A second reading with the fan still stalled must not add another report; only the change of
    // state is logged.
    RunningReading();
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Quillet Expansion Module fan stalled")});
    mModule.mBoard.mFanStatus = 0x3C;
    RunningReading();
    EXPECT_FALSE(mDriver->IsFanStalled());
    EXPECT_EQ(mDriver->GetFanStatus(), 0x3C);
    EXPECT_TRUE(mLog.Others().contains(QStringLiteral("Quillet Expansion Module fan no longer stalled")))
        << mLog.Others().join('\n').toStdString();
    RunningReading();
    // The recovery is logged as an ordinary entry, so the stall remains the only error.
    EXPECT_EQ(mLog.Errors().size(), 1);
}

// A Zynq status monitor over a register block of the test's own.
class cWindowedZynqMonitor : public cZynqStatusMonitor
{
public:
    explicit cWindowedZynqMonitor(cLinuxMemoryMapper& mapper) : cZynqStatusMonitor(mapper)
    {
        // The base class is built first, so its register pointer can be redirected here, by which
        // time the zeroed block below has been initialised too.
        mRegisters = reinterpret_cast<volatile UBYTE*>(mMemory);
    }
    // The block is destroyed before the base class destructor runs, so the pointer is cleared here
    // to keep the base from finding memory that is gone.
    ~cWindowedZynqMonitor() override { mRegisters = nullptr; }
    // Using 64-bit elements aligns the 0x200-byte block for wide register accesses, which a plain
    // byte array would not promise.
    ULONGLONG mMemory[0x200 / 8] = {};
};

TEST_F(TessunModule, TheStatusMonitorReadsBothCoreTemperaturesEvery100Ticks)
{
    cLinuxMemoryMapper mapper;
    cWindowedZynqMonitor monitor(mapper);
    monitor.SetTessunModuleDriver(mDriver.get());
    monitor.TickEvent();
    EXPECT_EQ(monitor.GetModuleDevice0Temperature(), 0.0) << "nothing read yet";

    mModule.mBoard.mCoreTemperature[0] = 61.5f;
    mModule.mBoard.mCoreTemperature[1] = 70.25f;
    BootToRunning();
    RunningReading();
    // The interval counts from the tick made before the boot. These 99 ticks must still show the
    // old value although the driver already holds new ones, and the next tick, the hundredth since
    // then, picks them up.
    for (int tick = 1; tick < 100; ++tick)
        monitor.TickEvent();
    EXPECT_EQ(monitor.GetModuleDevice0Temperature(), 0.0);
    monitor.TickEvent();
    EXPECT_NEAR(monitor.GetModuleDevice0Temperature(), Quantised(61.5f), 1e-4);
    EXPECT_NEAR(monitor.GetModuleDevice1Temperature(), Quantised(70.25f), 1e-4);
    // Index 3 of the monitor's general temperature getter has to give the same value as the
    // module's second device.
    EXPECT_NEAR(monitor.GetTemperature(3), Quantised(70.25f), 1e-4);
}

} // namespace

}  // namespace test_tessun_module
