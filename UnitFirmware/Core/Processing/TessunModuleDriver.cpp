/*
 * Drives the expansion module as a state machine: DoNextTransaction does the work of the state in
 * mState and leaves the next one there, so no step sleeps. Flash operations share a detour: Wait
 * parks the state to follow in mNextState, WaitForFlash polls until the flash is idle, and erases
 * and programming then pass through a write enable. Erase, Program and Verify walk the same
 * mAddress up to mLastAddress, and each walk hands it on reset to 0. Bytes go out through
 * Transfer, except those of the per-FPGA control and sensor objects. mBootStart is the shared
 * reference for the boot time limit.
 */
#include "UnitFirmware/Core/Processing/TessunModuleDriver.h"

#include "UnitFirmware/Core/MixFPGASensorsDriver.h"
#include "UnitFirmware/Core/Processing/FPGASystemControl.h"

#include "TWNet/Core/Trace.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// A flash transfer: the module's flash prefix, the command, then a 24-bit address.
constexpr UBYTE FLASH_PREFIX = 0x04;
// Opens a transfer to the module itself rather than its flash. It has the value of
// FLASH_READ_STATUS, but that one is a command and stands in the second byte.
constexpr UBYTE CONTROL_PREFIX = 0x05;
constexpr UBYTE FLASH_READ = 0x03;
constexpr UBYTE FLASH_WRITE_ENABLE = 0x06;
constexpr UBYTE FLASH_ERASE_SECTOR = 0x20;
constexpr UBYTE FLASH_ERASE_BLOCK = 0xD8;
constexpr UBYTE FLASH_READ_STATUS = 0x05;
constexpr UBYTE FLASH_PROGRAM_PAGE = 0x02;
constexpr ULONG FLASH_HEADER = 5;   // prefix, command, three address bytes

// Every image must leave the version sector alone.
static_assert(cTessunModuleDriver::FLASH_IMAGE_SIZES[0] <= cTessunModuleDriver::FLASH_VERSION_SECTOR);
static_assert(cTessunModuleDriver::FLASH_IMAGE_SIZES[1] <= cTessunModuleDriver::FLASH_VERSION_SECTOR);
static_assert(cTessunModuleDriver::FLASH_IMAGE_SIZES[2] <= cTessunModuleDriver::FLASH_VERSION_SECTOR);

// The payload stands in for the FPGA configuration the module runs: the same bytes every
// time, different for each image, and not a pattern a stuck flash would read back.
std::vector<UBYTE> MakeImage(ULONG size, UBYTE version)
{
    std::vector<UBYTE> image(size);
    // The size and the shifted version stay below bit 24, so the seed keeps its top byte 0x9E and
    // is never zero; a zero state would stay zero through the shifts and give an all-zero image.
    ULONG state = 0x9E3779B9u ^ (ULONG(version) << 16) ^ size;
    for (UBYTE& b : image) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = UBYTE(state >> 24);
    }
    return image;
}

// A steady clock, so that setting the system time can neither trip nor stretch a boot limit.
ULONGLONG SteadyMilliseconds()
{
    return ULONGLONG(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

} // namespace

// Each image has its own once flag, so concurrent first callers build it once and only the images
// asked for take memory. The vectors are not changed afterwards, so the returned reference stays
// good. An index out of range gives the operational image.
std::vector<UBYTE> const& cTessunModuleDriver::FlashImage(eFlashImage image)
{
    static std::once_flag made[NUMBER_OF_FLASH_IMAGES];
    static std::vector<UBYTE> images[NUMBER_OF_FLASH_IMAGES];
    int const i = image < NUMBER_OF_FLASH_IMAGES ? image : FLASH_IMAGE_OPERATIONAL;
    std::call_once(made[i], [i] { images[i] = MakeImage(FLASH_IMAGE_SIZES[i], FLASH_IMAGE_VERSIONS[i]); });
    return images[i];
}

cTessunModuleDriver::cTessunModuleDriver(cSPIMasterBase* spi, tClock clock)
    : mSPI(spi)
    , mClock(clock ? std::move(clock) : tClock(&SteadyMilliseconds))
{
    mConfig.mClockKHz = SPI_CLOCK_KHZ;
    mConfig.mChipSelect = SPI_SELECT;
    SetFanSpeedPercent(INITIAL_FAN_SPEED_PERCENT);
    SelectImage(FLASH_IMAGE_OPERATIONAL);
    // The first boot's limit counts from construction, not from the first step.
    mBootStart = Now();
    // Each FPGA is reached through a prefix byte of its own: its index.
    for (UBYTE fpga = 0; fpga < mFPGACount; ++fpga) {
        UBYTE const prefix = fpga;
        mSystemControls[fpga] =
            std::make_unique<cFPGASystemControl>(spi, SPI_SELECT, FPGA_SYSTEM_CONTROL_ADDRESS, 1, &prefix);
        mSensorReaders[fpga] = std::make_unique<cMixFPGASensorsDriver>(
            spi, SPI_SELECT, FPGA_SENSORS_DEVICE, QStringLiteral("AEC FPGA %1").arg(fpga),
            cMixFPGASensorsDriver::PRINT_CONTROL_QUIET, false, true, prefix, false, 0);
    }
    mInitialised = true;
}

// Defaulted here and not in the header, because the unique_ptr members need the complete types of
// the system control and the sensor driver to delete them.
cTessunModuleDriver::~cTessunModuleDriver() = default;

cFPGASystemControl* cTessunModuleDriver::GetSystemControl(UBYTE fpga) const
{
    return fpga < NUMBER_OF_AEC_FPGAS ? mSystemControls[fpga].get() : nullptr;
}

cMixFPGASensorsDriver* cTessunModuleDriver::GetSensorReader(UBYTE fpga) const
{
    return fpga < NUMBER_OF_AEC_FPGAS ? mSensorReaders[fpga].get() : nullptr;
}

ULONGLONG cTessunModuleDriver::Now() const { return mClock(); }

// A clock that reads at or before the start gives 0; the unsigned subtraction would otherwise wrap
// to a huge time and trip the limit at once.
ULONGLONG cTessunModuleDriver::ElapsedMs(ULONGLONG since) const
{
    ULONGLONG const now = Now();
    return now > since ? now - since : 0;
}

// Keeps image, version and last address in step. The last address is inclusive: the operational
// image of 2674192 bytes ends at 2674191, so the walks over the flash test with <= and >.
void cTessunModuleDriver::SelectImage(eFlashImage image)
{
    mSelectedImage = image < NUMBER_OF_FLASH_IMAGES ? image : FLASH_IMAGE_OPERATIONAL;
    mImageVersion = FLASH_IMAGE_VERSIONS[mSelectedImage];
    mLastAddress = FLASH_IMAGE_SIZES[mSelectedImage] - 1;
}

// Scales percent to the byte that every control transfer carries: 85 gives 85 * 255 / 100 = 216,
// rounded down. A request below the minimum runs the fan at full speed, not at the minimum.
void cTessunModuleDriver::SetFanSpeedPercent(SLONG percent)
{
    if (percent < MIN_FAN_SPEED_PERCENT) {
        TRACE_ERR("Expansion module minimum fan speed is %d%%", int(MIN_FAN_SPEED_PERCENT));
        mFanByte = 255;
    } else if (percent < MAX_FAN_SPEED_PERCENT) {
        mFanByte = UBYTE(percent * 255 / 100);
    } else {
        mFanByte = 255;
    }
}

float cTessunModuleDriver::GetDeviceCoreTemperature(UBYTE fpga) const
{
    if (!mInitialised || fpga >= mFPGACount || !mSensorReaders[fpga])
        return 0.0f;
    float const t = mSensorReaders[fpga]->GetValue();
    // Must come before the clamp, which would let a NaN through.
    if (!std::isfinite(t))
        return 0.0f;
    return std::clamp(t, LOWEST_SENSOR_CELCIUS, HIGHEST_SENSOR_CELCIUS);
}

// The answer overwrites the bytes sent, so callers that read pass a buffer long enough for command
// and data together. Without an SPI master the zeros make the version read 0 and the flash look
// idle.
void cTessunModuleDriver::Transfer(UBYTE* bytes, ULONG length, bool write)
{
    if (mSPI == nullptr) {
        // Nothing on the other end: a read finds nothing.
        if (!write)
            std::memset(bytes, 0, length);
        return;
    }
    mConfig.mWriteOnly = write;
    mSPI->SPITransaction(mConfig, bytes, length);
}

// For commands with an address and no data; the address goes high byte first, so 0x3FFFFF is sent
// as 3F FF FF.
void cTessunModuleDriver::FlashCommand(UBYTE command, ULONG address, bool write)
{
    UBYTE bytes[FLASH_HEADER] = {FLASH_PREFIX, command, UBYTE(address >> 16), UBYTE(address >> 8), UBYTE(address)};
    Transfer(bytes, FLASH_HEADER, write);
}

UBYTE cTessunModuleDriver::ReadFlashVersion()
{
    UBYTE bytes[FLASH_HEADER + 1] = {FLASH_PREFIX,
                                     FLASH_READ,
                                     UBYTE(FLASH_VERSION_ADDRESS >> 16),
                                     UBYTE(FLASH_VERSION_ADDRESS >> 8),
                                     UBYTE(FLASH_VERSION_ADDRESS),
                                     0};
    Transfer(bytes, sizeof(bytes), false);
    // The answer lines up with the bytes sent: nothing useful comes back during the five header
    // bytes, and the data starts right after them.
    return bytes[FLASH_HEADER];
}

// There is no transfer for the fan alone: start, reset and status polls all carry mFanByte, so a
// new speed reaches the module with the next of them. With an answer buffer, which must hold three
// bytes, the transfer also reads the status back.
void cTessunModuleDriver::ControlTransfer(UBYTE control, UBYTE* answer)
{
    UBYTE bytes[3] = {CONTROL_PREFIX, mFanByte, control};
    Transfer(bytes, sizeof(bytes), answer == nullptr);
    if (answer)
        std::memcpy(answer, bytes, sizeof(bytes));
}

// Called after starting a flash operation, or before the first one. The next state is entered only
// when the flash reports idle, by way of STATE_WRITE_ENABLE if it is one that erases or programs.
void cTessunModuleDriver::Wait(eState next)
{
    mNextState = next;
    mState = STATE_WAIT;
}

// A step that finds the limit passed does only the restart. The running and failed states have no
// limit, and nothing here leaves the failed state.
void cTessunModuleDriver::DoNextTransaction()
{
    if (mState != STATE_RUNNING && mState != STATE_FAILED &&
        ElapsedMs(mBootStart) > ULONGLONG(GetBootTimeLimitSeconds()) * 1000) {
        BootTimedOut();
        return;
    }
    switch (mState) {
    case STATE_CHECK_IMAGE: {
        UBYTE const version = ReadFlashVersion();
        SelectImage(FLASH_IMAGE_OPERATIONAL);
        if (version == mImageVersion) {
            mState = STATE_START;
        } else {
            // The flash may still be busy with what it was doing when the module was reset (a
            // restarted unit, a boot restart): a busy flash ignores the erase, and the old
            // version byte would stay under the new one.
            Wait(STATE_ERASE_VERSION);
        }
        break;
    }
    case STATE_WRITE_ENABLE: {
        // Flash of this kind drops its write enable after each erase or program, so this step
        // comes before every one of them, not once per image.
        UBYTE bytes[2] = {FLASH_PREFIX, FLASH_WRITE_ENABLE};
        Transfer(bytes, sizeof(bytes), true);
        mState = mNextState;
        break;
    }
    case STATE_ERASE_VERSION:
        // The version goes first and is written back last. If the rewrite is cut short, the erased
        // byte reads 0xFF, which is not the operational version 25, and the next boot starts the
        // rewrite again.
        FlashCommand(FLASH_ERASE_SECTOR, FLASH_VERSION_ADDRESS, true);
        mAddress = 0;
        Wait(STATE_ERASE);
        break;
    case STATE_ERASE: Erase(); break;
    case STATE_WAIT: WaitForFlash(); break;
    case STATE_PROGRAM: Program(); break;
    case STATE_VERIFY: Verify(); break;
    case STATE_WRITE_VERSION: {
        UBYTE bytes[FLASH_HEADER + 1] = {FLASH_PREFIX,
                                         FLASH_PROGRAM_PAGE,
                                         UBYTE(FLASH_VERSION_ADDRESS >> 16),
                                         UBYTE(FLASH_VERSION_ADDRESS >> 8),
                                         UBYTE(FLASH_VERSION_ADDRESS),
                                         mImageVersion};
        Transfer(bytes, sizeof(bytes), true);
        Wait(STATE_CHECK_WRITTEN_VERSION);
        break;
    }
    case STATE_CHECK_WRITTEN_VERSION:
        // The version byte is what tells the next boot that the image is whole: it must read
        // back as written before the module counts as programmed.
        if (ReadFlashVersion() == mImageVersion) {
            mState = STATE_START;
        } else {
            TRACE_ERR("Expansion module program verify failed, address 0x%06x, aborting",
                      unsigned(FLASH_VERSION_ADDRESS));
            mVerifyFailed = true;
            mState = STATE_VERIFY;
        }
        break;
    case STATE_START:
        // Sent once to start the FPGAs; WaitReady then repeats the same control byte to poll the
        // status.
        ControlTransfer(CONTROL_START, nullptr);
        mState = STATE_WAIT_READY;
        break;
    case STATE_RESET:
        ControlTransfer(CONTROL_RESET, nullptr);
        mState = STATE_CHECK_IMAGE;
        break;
    case STATE_WAIT_READY: WaitReady(); break;
    case STATE_CALIBRATION_DELAY:
        // The memories calibrate after the FPGAs are ready; later steps wait, none sleeps.
        if (ElapsedMs(mCalibrationStart) >= DDR_CALIBRATION_DELAY_MS)
            mState = STATE_MEMORY_CHECK;
        break;
    case STATE_MEMORY_CHECK: MemoryCheck(); break;
    case STATE_RUNNING: Running(); break;
    case STATE_FAILED: break;
    default:
        TRACE_ERR("Expansion module in unknown state %u", unsigned(mState));
        mState = STATE_FAILED;
        break;
    }
}

// The fifth time-out ends in the failed state without another reset, so at most four restarts
// follow the first boot. The count is not cleared by a boot that succeeds.
void cTessunModuleDriver::BootTimedOut()
{
    ++mBootTimeOuts;
    mBootStart = Now();
    ++mBootAttempts;
    if (mBootAttempts >= MAX_BOOT_ATTEMPTS) {
        TRACE_ERR("Expansion module boot failed after %d attempts", int(MAX_BOOT_ATTEMPTS));
        mState = STATE_FAILED;
        return;
    }
    ControlTransfer(CONTROL_RESET, nullptr);
    mState = STATE_CHECK_IMAGE;
}

// One block per step, each with its own wait. The operational image takes 41 blocks, 0x000000 to
// 0x280000; the last ends at 0x28FFFF, well below the version sector. The step after the last
// block sends no erase and only rewinds the address for programming.
void cTessunModuleDriver::Erase()
{
    if (mAddress <= mLastAddress) {
        FlashCommand(FLASH_ERASE_BLOCK, mAddress, true);
        mAddress += FLASH_BLOCK_SIZE;
        Wait(STATE_ERASE);
    } else {
        mAddress = 0;
        Wait(STATE_PROGRAM);
    }
}

void cTessunModuleDriver::WaitForFlash()
{
    UBYTE bytes[3] = {FLASH_PREFIX, FLASH_READ_STATUS, 0};
    Transfer(bytes, sizeof(bytes), false);
    if (bytes[2] & FLASH_STATUS_BUSY)
        return;   // the boot time limit bounds a flash that stays busy
    // A whole image takes longer than one boot may: while the flash is written and read
    // back, the limit counts from its last finished operation or verified page.
    mBootStart = Now();
    // Only these three need the write enable from here. Verifying and reading the version back are
    // reads, and Verify itself sets up the enable for STATE_WRITE_VERSION.
    if (mNextState == STATE_ERASE_VERSION || mNextState == STATE_ERASE || mNextState == STATE_PROGRAM)
        mState = STATE_WRITE_ENABLE;
    else
        mState = mNextState;
}

void cTessunModuleDriver::Program()
{
    if (mAddress > mLastAddress) {
        mVerifyFailed = false;
        mAddress = 0;
        Wait(STATE_VERIFY);
        return;
    }
    std::vector<UBYTE> const& image = FlashImage(mSelectedImage);
    // The last page may be short: the operational image is 10446 full pages and 16 bytes.
    // Addresses start at 0 and advance by whole pages, so no program crosses a page boundary,
    // where the flash would wrap to the start of the page.
    ULONG const n = std::min<ULONG>(FLASH_PAGE_SIZE, mLastAddress - mAddress + 1);
    UBYTE bytes[FLASH_HEADER + FLASH_PAGE_SIZE] = {
        FLASH_PREFIX, FLASH_PROGRAM_PAGE, UBYTE(mAddress >> 16), UBYTE(mAddress >> 8), UBYTE(mAddress)};
    std::memcpy(bytes + FLASH_HEADER, image.data() + mAddress, n);
    Transfer(bytes, FLASH_HEADER + n, true);
    mAddress += n;
    Wait(STATE_PROGRAM);
}

// Compares one page per step. A mismatch only sets mVerifyFailed, and the next step turns it into
// the failed state; a version byte that does not read back comes in by the same flag.
void cTessunModuleDriver::Verify()
{
    if (mVerifyFailed) {
        TRACE_ERR("Expansion module programming operation failed");
        mAddress = 0;
        mState = STATE_FAILED;
        return;
    }
    if (mAddress > mLastAddress) {
        mAddress = 0;
        // Goes straight to the write enable without a wait: the flash has only been read since it
        // was last found idle.
        mState = STATE_WRITE_ENABLE;
        mNextState = STATE_WRITE_VERSION;
        return;
    }
    std::vector<UBYTE> const& image = FlashImage(mSelectedImage);
    ULONG const n = std::min<ULONG>(FLASH_PAGE_SIZE, mLastAddress - mAddress + 1);
    UBYTE bytes[FLASH_HEADER + FLASH_PAGE_SIZE] = {
        FLASH_PREFIX, FLASH_READ, UBYTE(mAddress >> 16), UBYTE(mAddress >> 8), UBYTE(mAddress)};
    // Reads a whole page even at the end of the image, but only the n bytes that belong to the
    // image are compared.
    Transfer(bytes, sizeof(bytes), false);
    for (ULONG i = 0; i < n; ++i) {
        if (bytes[FLASH_HEADER + i] != image[mAddress + i]) {
            TRACE_ERR("Expansion module program verify failed, address 0x%06x, aborting", unsigned(mAddress + i));
            mVerifyFailed = true;
            return;
        }
    }
    mAddress += n;
    mBootStart = Now();   // progress, as a finished flash operation is
}

void cTessunModuleDriver::WaitReady()
{
    UBYTE answer[3] = {};
    ControlTransfer(CONTROL_START, answer);
    UBYTE const status = answer[1];
    // Bit n of the status is FPGA n's done flag. A status of 0x83 means both done, no reset and
    // module ready. Only the ready bit moves the boot on; the done flags are just recorded.
    for (UBYTE fpga = 0; fpga < mFPGACount; ++fpga)
        mFPGADone[fpga] = (status >> fpga) & 1;
    if (status & MODULE_STATUS_RESET) {
        // Traced once per assertion, not at every poll.
        if (!mResetSeen)
            TRACE_ERR("Expansion module on-board reset asserted");
        mResetSeen = true;
    } else {
        mResetSeen = false;
    }
    if (status & MODULE_STATUS_READY) {
        mCalibrationStart = Now();
        mState = STATE_CALIBRATION_DELAY;
    }
}

// A good word has 0xBF in its low byte: 23 in bits 3-7 and all three memory bits set. If the test
// bits are wrong, the memory bits mean nothing and are skipped. Failures are traced, but the
// module goes on to run either way.
void cTessunModuleDriver::MemoryCheck()
{
    bool failed = false;
    for (UBYTE fpga = 0; fpga < mFPGACount; ++fpga) {
        ULONG const word = mSystemControls[fpga] ? mSystemControls[fpga]->ReadGPIO() : 0;
        UBYTE const test = UBYTE((word >> 3) & 0x1F);
        if (test != SPI_TEST_EXPECTED_BYTE) {
            TRACE_ERR("AEC FPGA %d SPI communication failed (expected 0x%02X. received 0x%02X)", int(fpga),
                      unsigned(SPI_TEST_EXPECTED_BYTE), unsigned(test));
            ++mCommunicationFailures;
            failed = true;
            continue;
        }
        if (!(word & FPGA_STATUS_FABRIC_DDR_0)) {
            TRACE_ERR("AEC FPGA %d fabric DDR 0 calibration failed.", int(fpga));
            failed = true;
        }
        if (!(word & FPGA_STATUS_FABRIC_DDR_1)) {
            TRACE_ERR("AEC FPGA %d fabric DDR 1 calibration failed.", int(fpga));
            failed = true;
        }
        if (!(word & FPGA_STATUS_PS_DDR)) {
            TRACE_ERR("AEC FPGA %d PS DDR test failed.", int(fpga));
            failed = true;
        }
    }
    if (!failed)
        TRACE_DIAG("Quillet card all DDR tests passed.");
    // Lets the first running step read the sensors at once.
    mRunningCountdown = 0;
    mState = STATE_RUNNING;
}

void cTessunModuleDriver::Running()
{
    // The sensors are read, and the fan follows them, once every TICK_INTERLEAVE steps: the
    // law adds the error to the fan speed, so it must see each reading once.
    if (mRunningCountdown > 0) {
        --mRunningCountdown;
        return;
    }
    // Set before the readings, so a failed one also waits the full 250 steps. It leaves the fan
    // speed as it was and skips the control transfer.
    mRunningCountdown = TICK_INTERLEAVE - 1;
    float t = 0.0f;
    for (UBYTE fpga = 0; fpga < mFPGACount; ++fpga) {
        cMixFPGASensorsDriver* reader = mSensorReaders[fpga].get();
        if (reader == nullptr)
            return;
        reader->SetSensorAddress(0);
        reader->ReadSensorValue(0);
        if (!reader->ValueValid() || !std::isfinite(reader->GetValue()))
            return;
        t = fpga == 0 ? GetDeviceCoreTemperature(fpga) : std::max(t, GetDeviceCoreTemperature(fpga));
    }
    mHighestCoreTemperature = t;
    if (t > MAX_CORE_TEMPERATURE_CELCIUS)
        TRACE_ERR("Quillet card core temperature %.1f exceeds maximum!", double(t));

    mPreviousFanPercent = mFanPercent;
    // The speed moves by the error each time and so settles where the core is at target. From 85
    // percent, 70 degrees gives 85 + 5 = 90 and a fan byte of 229; 60 degrees gives 80. The clamp
    // also keeps the sum from running away while the temperature stays off target.
    float const next = float(mFanPercent) + FAN_CONTROL_KP * (t - TARGET_CORE_TEMPERATURE_CELCIUS);
    mFanPercent = std::clamp(SLONG(std::trunc(next)), MIN_FAN_SPEED_PERCENT, MAX_FAN_SPEED_PERCENT);
    mFanByte = mFanPercent >= MAX_FAN_SPEED_PERCENT ? 255 : UBYTE(mFanPercent * 255 / 100);

    UBYTE answer[3] = {};
    ControlTransfer(CONTROL_START, answer);
    mFanStatus = answer[2];
    // mFanStalled remembers the last state, so a stall and its end are each traced once.
    if (mFanStatus == FAN_STATUS_STALLED) {
        if (!mFanStalled)
            TRACE_ERR("Quillet Expansion Module fan stalled");
        mFanStalled = true;
    } else if (mFanStalled) {
        TRACE_NOTIF("Quillet Expansion Module fan no longer stalled");
        mFanStalled = false;
    }
}
