#pragma once
// The register block in the 32/16-channel unit's programmable logic that drives the fans,
// the screen backlight, the audio clock's sync source, the clock PLL status and the audio
// playback buffer, and reports the logic image's build date. On the desktop the block is
// never mapped: writes are skipped, reads give 0 and the build-date text stays empty; the
// stored levels are kept in any case.
#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>

class cAudioPlayback;
class cHWGPIODriverBase;
class cLinuxMemoryMapper;
class cPWMControl;
class cZynqStatusMonitor;

class cZynqClockControl
{
public:
    static constexpr ULONG BLOCK_PHYSICAL_ADDRESS = 0x80280000;

    // Byte offsets of the 32-bit registers from the register base.
    enum eRegister : ULONG {
        REG_FAN_1 = 0x00,
        REG_FAN_2 = 0x08,
        REG_SCREEN = 0x10,
        REG_PLL_STATUS = 0x18,
        REG_BUILD_DATE = 0x40,
        REG_SYNC_PORT_B = 0x48,
        REG_PB_RATIO = 0x50,
        REG_PB_BUFFER_ADDRESS = 0x58,
        REG_START_LEVEL = 0x60,
        REG_PB_MUTE = 0x68,
        REG_PB_ENABLE = 0x70,
        REG_PB_OFFSET = 0x78,
    };

    static constexpr UBYTE INITIAL_FAN_SPEED = 128;
    static constexpr UBYTE PLL_LOCKED = 0x80;

    cZynqClockControl(cZynqStatusMonitor* statusMonitor, cHWGPIODriverBase* gpio, cLinuxMemoryMapper& mapper);
    virtual ~cZynqClockControl();
    cZynqClockControl(cZynqClockControl const&) = delete;
    cZynqClockControl& operator=(cZynqClockControl const&) = delete;

    void SetScreenBrightness(UBYTE level);
    void SetFan1Speed(UBYTE speed);
    void SetFan2Speed(UBYTE speed);
    void SetSyncFromPortB(bool on);
    UBYTE GetPLLStatus();
    void SetAudioPBRatio(unsigned int ratio);
    void SetAudioPBMute(bool on);
    void SetAudioPBEnable(bool on);
    unsigned int GetAudioPBOffset();

    UBYTE GetScreenBrightness() const { return mScreenBrightness; }
    UBYTE GetFan1Speed() const { return mFan1Speed; }
    UBYTE GetFan2Speed() const { return mFan2Speed; }
    // "FPGA-Build dd/mm/yyyy - hh:mm" once read from a mapped block; empty otherwise.
    const char* GetBuildDate() const { return mBuildDate; }
    bool IsMapped() const { return mRegisters != nullptr; }
    cAudioPlayback* GetAudioPlayback() const { return mAudioPlayback; }
    cPWMControl* GetFanControl() const { return mFanControl; }
    cZynqStatusMonitor* GetStatusMonitor() const { return mStatusMonitor; }

    // The build-date text for a build-date register word. The fields are taken as they
    // stand (no range check): day bits 27-31, month 23-26, year 2000 + bits 17-22,
    // hour 12-16, minute 6-11.
    static QByteArray FormatBuildDate(ULONG word);

private:
    void WriteRegister(ULONG offset, ULONG value);
    ULONG ReadRegister(ULONG offset) const;

    cLinuxMemoryMapper& mMapper;
    void* mWindow = nullptr;
    volatile UBYTE* mRegisters = nullptr;
    cZynqStatusMonitor* mStatusMonitor;
    cPWMControl* mFanControl = nullptr;
    cAudioPlayback* mAudioPlayback = nullptr;
    char mBuildDate[256] = {};
    UBYTE mScreenBrightness = 0;
    UBYTE mFan1Speed = INITIAL_FAN_SPEED;
    UBYTE mFan2Speed = INITIAL_FAN_SPEED;
    ULONG mWindowSize = 0;
};
