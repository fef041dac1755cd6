/*
 * Maps one page of registers in the programmable logic and turns calls for fan speed, backlight,
 * sync source and audio playback into single 32-bit register accesses. The constructor maps the
 * block, reads the build date and writes the start values before it creates the fan control and
 * the audio playback, which both get a pointer back to this object. Setters whose level has a
 * getter store it first and then write, so the getters also answer when no block is mapped.
 * Register traffic goes through WriteRegister and ReadRegister, which catch the unmapped case.
 */
#include "UnitFirmware/Core/TovemarkAndDunmole/ZynqClockControl.h"

#include "UnitFirmware/Core/Services/AudioPlayback.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/PWMControl.h"

#include "TWNet/Core/Trace.h"

#include <cstdio>
#include <cstring>

cZynqClockControl::cZynqClockControl(cZynqStatusMonitor* statusMonitor, cHWGPIODriverBase* gpio,
                                     cLinuxMemoryMapper& mapper)
    : mMapper(mapper), mStatusMonitor(statusMonitor)
{
    mWindowSize = mMapper.GetPageSize();
    mWindow = mMapper.MapMemory(BLOCK_PHYSICAL_ADDRESS, mWindowSize);
    if (mWindow)
    {
        // The window holds 32-bit words: the block's offset in its page counts in words.
        ULONG const pageOffset = BLOCK_PHYSICAL_ADDRESS & mMapper.GetPageOffsetMask();
        mRegisters = static_cast<volatile UBYTE*>(mWindow) + 4 * pageOffset;

        QByteArray const text = FormatBuildDate(ReadRegister(REG_BUILD_DATE));
        std::snprintf(mBuildDate, sizeof(mBuildDate), "%s", text.constData());
        TRACE_HIST("%s", mBuildDate);

        // Matches the stored INITIAL_FAN_SPEED as SetFan1Speed would write it: 128 * 256 = 0x8000.
        WriteRegister(REG_FAN_1, 0x8000);
        WriteRegister(REG_FAN_2, 0x8000);
        WriteRegister(REG_SCREEN, 0xFF00);
        WriteRegister(REG_PB_BUFFER_ADDRESS, 0x20420200);
        // Start level of the logic's playback level control (full scale of a 15-bit gain).
        WriteRegister(REG_START_LEVEL, 0x7FFF);
    }
    mScreenBrightness = 0;
    mFan1Speed = INITIAL_FAN_SPEED;
    mFan2Speed = INITIAL_FAN_SPEED;

    mFanControl = new cPWMControl(this, mStatusMonitor);
    mAudioPlayback = new cAudioPlayback(this, gpio, mMapper);
}

cZynqClockControl::~cZynqClockControl()
{
    // Both helpers were given a pointer to this object, so they go while the registers are still
    // mapped. The backlight is switched off just before the unmap, the last moment a write can
    // reach it.
    delete mAudioPlayback;
    mAudioPlayback = nullptr;
    delete mFanControl;
    mFanControl = nullptr;
    if (mWindow)
    {
        WriteRegister(REG_SCREEN, 0);
        mMapper.UnMapMemory(mWindow, BLOCK_PHYSICAL_ADDRESS, mWindowSize);
    }
    mWindow = nullptr;
    mRegisters = nullptr;
}

// The masks bound the fields, so the year ends at 2063 and the text is at most 29 characters long.
// For example 0xB40 in the low bits gives minute 45, since 0xB40 >> 6 is 0x2D; bits 0-5 are
// ignored.
QByteArray cZynqClockControl::FormatBuildDate(ULONG word)
{
    unsigned const day = (word >> 27) & 0x1F;
    unsigned const month = (word >> 23) & 0x0F;
    unsigned const year = 2000 + ((word >> 17) & 0x3F);
    unsigned const hour = (word >> 12) & 0x1F;
    unsigned const minute = (word >> 6) & 0x3F;
    char text[64];
    std::snprintf(text, sizeof(text), "FPGA-Build %02u/%02u/%04u - %02u:%02u", day, month, year, hour, minute);
    return QByteArray(text);
}

void cZynqClockControl::WriteRegister(ULONG offset, ULONG value)
{
    // The offset counts bytes because mRegisters is a byte pointer; the cast to a 32-bit pointer
    // comes after the addition.
    if (mRegisters == nullptr)
        return;
    *reinterpret_cast<volatile ULONG*>(mRegisters + offset) = value;
}

ULONG cZynqClockControl::ReadRegister(ULONG offset) const
{
    if (mRegisters == nullptr)
        return 0;
    return *reinterpret_cast<volatile ULONG const*>(mRegisters + offset);
}

void cZynqClockControl::SetScreenBrightness(UBYTE level)
{
    mScreenBrightness = level;
    // The level becomes the upper byte of a 16-bit value: 255 gives 0xFF00, 1 gives 0x0100.
    WriteRegister(REG_SCREEN, ULONG(level) * 256);
}

void cZynqClockControl::SetFan1Speed(UBYTE speed)
{
    mFan1Speed = speed;
    WriteRegister(REG_FAN_1, ULONG(speed) * 256);
}

void cZynqClockControl::SetFan2Speed(UBYTE speed)
{
    mFan2Speed = speed;
    WriteRegister(REG_FAN_2, ULONG(speed) * 256);
}

void cZynqClockControl::SetSyncFromPortB(bool on)
{
    WriteRegister(REG_SYNC_PORT_B, on ? 1 : 0);
}

UBYTE cZynqClockControl::GetPLLStatus()
{
    // Without a mapped block this is 0, so the PLL_LOCKED bit reads as clear.
    return UBYTE(ReadRegister(REG_PLL_STATUS) & 0xFF);
}

void cZynqClockControl::SetAudioPBRatio(unsigned int ratio)
{
    WriteRegister(REG_PB_RATIO, ratio);
}

void cZynqClockControl::SetAudioPBMute(bool on)
{
    WriteRegister(REG_PB_MUTE, on ? 1 : 0);
}

void cZynqClockControl::SetAudioPBEnable(bool on)
{
    WriteRegister(REG_PB_ENABLE, on ? 1 : 0);
}

unsigned int cZynqClockControl::GetAudioPBOffset()
{
    return ReadRegister(REG_PB_OFFSET);
}
