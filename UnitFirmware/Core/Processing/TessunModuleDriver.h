#pragma once
// The echo-cancelling expansion module's own driver: the board that carries the two AEC
// FPGAs (the echo canceller's processors), their configuration flash, a fan and the FPGAs'
// temperature sensors, all behind select line 9 of the unit's SPI master.
//
// Its step function brings the module up one SPI transfer at a time: reset the module, read
// which image the flash holds (the version lies in the flash's last byte), rewrite and
// verify the flash from the operational image the program carries when it holds another,
// start the FPGAs, wait for them and check their memories; once running it holds the core
// temperature near its target with the fan and watches the fan. Every wait is a state that
// later steps look at again, bounded by the boot time limit (while the flash is rewritten,
// counted from its last progress); a limit that passes restarts the boot, a few times at
// most, and a flash that does not read back as written ends the sequence. Time comes from
// a monotonic clock that a test can replace.
//
// The unit creates the driver when the expansion module type is 1, but never steps it (its
// tick does nothing), so the module is left as it starts; the status monitor reads the two
// core temperatures from here. The three flash images are opaque payloads, made the first
// time one is asked for.
#include "UnitFirmware/Core/SPIMasterBase.h"

#include <functional>
#include <memory>
#include <vector>

class cFPGASystemControl;
class cMixFPGASensorsDriver;

class cTessunModuleDriver
{
public:
    static constexpr UBYTE CURRENT_FLASH_VERSION = 25;
    static constexpr UBYTE THERMAL_STRESS_FLASH_VERSION = 254;
    static constexpr UBYTE QUICK_MEMORY_TEST_FLASH_VERSION = 253;
    static constexpr UWORD MAX_BOOT_ATTEMPTS = 5;
    static constexpr UBYTE NUMBER_OF_AEC_FPGAS = 2;
    static constexpr float TARGET_CORE_TEMPERATURE_CELCIUS = 65.0f;
    static constexpr float MAX_CORE_TEMPERATURE_CELCIUS = 90.0f;
    // What a core temperature reading is held to: the FPGAs' rated junction range.
    static constexpr float LOWEST_SENSOR_CELCIUS = -40.0f;
    static constexpr float HIGHEST_SENSOR_CELCIUS = 125.0f;
    static constexpr SLONG INITIAL_FAN_SPEED_PERCENT = 85;
    static constexpr SLONG MIN_FAN_SPEED_PERCENT = 30;
    static constexpr SLONG MAX_FAN_SPEED_PERCENT = 100;
    static constexpr float FAN_CONTROL_KP = 1.0f;
    static constexpr ULONG BOOT_TIME_LIMIT_SECONDS = 100;
    static constexpr ULONG REBOOT_TEST_BOOT_TIME_LIMIT_SECONDS = 15;
    static constexpr ULONG DRAM_TEST_BOOT_TIME_LIMIT_SECONDS = 70;
    static constexpr ULONG DDR_CALIBRATION_DELAY_MS = 250;
    static constexpr UBYTE SPI_TEST_EXPECTED_BYTE = 23;   // 0x17
    static constexpr UWORD TICK_INTERLEAVE = 250;
    static constexpr ULONG SECONDS_PER_MINUTE = 60;

    static constexpr UWORD SPI_CLOCK_KHZ = 3000;
    static constexpr eSPIChipSelect SPI_SELECT = SPI_CS_EXPANSION_MODULE_MESSAGES;
    static constexpr UBYTE FPGA_SYSTEM_CONTROL_ADDRESS = 2;
    static constexpr UBYTE FPGA_SENSORS_DEVICE = 0xE0;

    // The module's configuration flash: 4 MB, erased in 64 KB blocks, programmed in 256-byte
    // pages; the image's version is the last byte, in a 4 KB sector of its own.
    static constexpr ULONG FLASH_SIZE = 0x400000;
    static constexpr ULONG FLASH_VERSION_ADDRESS = FLASH_SIZE - 1;
    static constexpr ULONG FLASH_VERSION_SECTOR = FLASH_SIZE - 0x1000;
    static constexpr ULONG FLASH_BLOCK_SIZE = 0x10000;
    static constexpr ULONG FLASH_PAGE_SIZE = 256;
    static constexpr UBYTE FLASH_STATUS_BUSY = 0x01;

    // The answer to a control transfer: byte 1 the module status, byte 2 the fan status.
    static constexpr UBYTE MODULE_STATUS_RESET = 0x40;
    static constexpr UBYTE MODULE_STATUS_READY = 0x80;
    static constexpr UBYTE FAN_STATUS_STALLED = 0xFF;
    static constexpr UBYTE CONTROL_START = 0xFE;
    static constexpr UBYTE CONTROL_RESET = 0x01;

    // The FPGA status word: bits 3-7 must read SPI_TEST_EXPECTED_BYTE; bits 0-2 set when the
    // fabric DDR 0 and 1 calibrated and the PS DDR test passed.
    static constexpr ULONG FPGA_STATUS_FABRIC_DDR_0 = 0x01;
    static constexpr ULONG FPGA_STATUS_FABRIC_DDR_1 = 0x02;
    static constexpr ULONG FPGA_STATUS_PS_DDR = 0x04;

    enum eFlashImage : UBYTE {
        FLASH_IMAGE_OPERATIONAL,
        FLASH_IMAGE_THERMAL_STRESS,
        FLASH_IMAGE_QUICK_MEMORY_TEST,
        NUMBER_OF_FLASH_IMAGES
    };
    static constexpr ULONG FLASH_IMAGE_SIZES[NUMBER_OF_FLASH_IMAGES] = {2674192, 1368608, 1212540};
    static constexpr UBYTE FLASH_IMAGE_VERSIONS[NUMBER_OF_FLASH_IMAGES] = {
        CURRENT_FLASH_VERSION, THERMAL_STRESS_FLASH_VERSION, QUICK_MEMORY_TEST_FLASH_VERSION};

    enum eState : ULONG {
        STATE_CHECK_IMAGE = 0,
        STATE_WRITE_ENABLE = 1,
        STATE_ERASE_VERSION = 2,
        STATE_ERASE = 3,
        STATE_WAIT = 4,
        STATE_PROGRAM = 5,
        STATE_VERIFY = 6,
        STATE_WRITE_VERSION = 7,
        STATE_START = 8,
        STATE_RESET = 9,
        STATE_WAIT_READY = 10,
        STATE_CALIBRATION_DELAY = 11,
        STATE_MEMORY_CHECK = 13,
        STATE_RUNNING = 14,
        STATE_FAILED = 15,
        STATE_CHECK_WRITTEN_VERSION = 16,
    };

    // Milliseconds of a monotonic clock.
    using tClock = std::function<ULONGLONG()>;

    // Without a clock the steady clock of the system is used.
    explicit cTessunModuleDriver(cSPIMasterBase* spi, tClock clock = tClock());
    virtual ~cTessunModuleDriver();
    cTessunModuleDriver(cTessunModuleDriver const&) = delete;
    cTessunModuleDriver& operator=(cTessunModuleDriver const&) = delete;

    // The unit's hardware tick does not step the module.
    void TickEvent() {}
    // One step of the boot sequence, or of the running module's fan control.
    void DoNextTransaction();

    void SetFanSpeedPercent(SLONG percent);
    // The FPGA's core temperature (held to the sensor range), 0 before initialisation,
    // without a sensor reader or before it has read.
    float GetDeviceCoreTemperature(UBYTE fpga) const;
    float GetHighestCurrentCoreTemperatureCelcius() const { return mHighestCoreTemperature; }

    // The image a module is programmed with, made at first use.
    static std::vector<UBYTE> const& FlashImage(eFlashImage image);

    cSPIMasterBase* GetSPIMaster() const { return mSPI; }
    eState GetState() const { return mState; }
    eState GetNextState() const { return mNextState; }
    ULONG GetAddress() const { return mAddress; }
    ULONG GetLastAddress() const { return mLastAddress; }
    eFlashImage GetSelectedImage() const { return mSelectedImage; }
    UBYTE GetImageVersion() const { return mImageVersion; }
    bool IsVerifyFailed() const { return mVerifyFailed; }
    bool IsFPGADone(UBYTE fpga) const { return fpga < NUMBER_OF_AEC_FPGAS && mFPGADone[fpga]; }
    bool IsResetSeen() const { return mResetSeen; }
    UBYTE GetFanByte() const { return mFanByte; }
    SLONG GetFanPercent() const { return mFanPercent; }
    SLONG GetPreviousFanPercent() const { return mPreviousFanPercent; }
    UBYTE GetFanStatus() const { return mFanStatus; }
    bool IsFanStalled() const { return mFanStalled; }
    UWORD GetBootAttempts() const { return mBootAttempts; }
    UWORD GetBootTimeOuts() const { return mBootTimeOuts; }
    UWORD GetCommunicationFailures() const { return mCommunicationFailures; }
    ULONG GetBootTimeLimitSeconds() const { return BOOT_TIME_LIMIT_SECONDS; }
    cFPGASystemControl* GetSystemControl(UBYTE fpga) const;
    cMixFPGASensorsDriver* GetSensorReader(UBYTE fpga) const;

private:
    ULONGLONG Now() const;
    ULONGLONG ElapsedMs(ULONGLONG since) const;
    void SelectImage(eFlashImage image);
    // The step's one transfer; a write does not read the answer back.
    void Transfer(UBYTE* bytes, ULONG length, bool write);
    void FlashCommand(UBYTE command, ULONG address, bool write);
    UBYTE ReadFlashVersion();
    void ControlTransfer(UBYTE control, UBYTE* answer);
    void Wait(eState next);
    void BootTimedOut();
    void Erase();
    void WaitForFlash();
    void Program();
    void Verify();
    void WaitReady();
    void MemoryCheck();
    void Running();

    cSPIMasterBase* mSPI;
    cSPIMasterBase::sSPIConfig mConfig;
    tClock mClock;
    eState mState = STATE_RESET;
    eState mNextState = STATE_CHECK_IMAGE;
    ULONG mAddress = 0;
    ULONG mLastAddress = 0;
    bool mVerifyFailed = false;
    eFlashImage mSelectedImage = FLASH_IMAGE_OPERATIONAL;
    UBYTE mImageVersion = CURRENT_FLASH_VERSION;
    UBYTE mFPGACount = NUMBER_OF_AEC_FPGAS;
    bool mFPGADone[NUMBER_OF_AEC_FPGAS] = {};
    bool mResetSeen = false;
    bool mInitialised = false;
    UBYTE mFanByte = 0;
    SLONG mFanPercent = INITIAL_FAN_SPEED_PERCENT;
    SLONG mPreviousFanPercent = INITIAL_FAN_SPEED_PERCENT;
    float mHighestCoreTemperature = 0.0f;
    UBYTE mFanStatus = 0;
    bool mFanStalled = false;
    ULONGLONG mBootStart = 0;
    ULONGLONG mCalibrationStart = 0;
    UWORD mRunningCountdown = 0;
    UWORD mBootAttempts = 0;
    UWORD mBootTimeOuts = 0;
    UWORD mCommunicationFailures = 0;
    std::unique_ptr<cFPGASystemControl> mSystemControls[NUMBER_OF_AEC_FPGAS];
    std::unique_ptr<cMixFPGASensorsDriver> mSensorReaders[NUMBER_OF_AEC_FPGAS];
};
