/*
 * Maps the panel's register window and turns backlight levels and LED colour codes into register
 * writes. Colour codes and brightness are kept in memory, so a change of either recomputes the LED
 * registers from the kept values. The key and LED drivers at the end are thin adaptors over a
 * shared panel driver: one tests its mask against the key register, the other forwards a colour
 * code to its LED.
 */
#include "UnitFirmware/Core/FrontPanel/FrontPanelDriver.h"

#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"

#include "TWNet/Core/Trace.h"

namespace {
// Byte offsets of an LED's colour registers.
ULONG BlueRegister(UBYTE index) { return 32u * index + 8u; }
// Each LED spans 32 bytes, so LED 2 has its green register at 32 × 2 + 16 = 80.
ULONG GreenRegister(UBYTE index) { return 32u * index + 16u; }
ULONG RedRegister(UBYTE index) { return 32u * index + 24u; }
} // namespace

cFrontPanelDriver::cFrontPanelDriver(bool sixteenChannel, cLinuxMemoryMapper& mapper)
    : mSixteenChannel(sixteenChannel), mMapper(mapper), mNumberOfLEDs(sixteenChannel ? 4 : 8)
{
    mWindow = mMapper.MapMemory(WINDOW_PHYSICAL_ADDRESS, WINDOW_SIZE);
    mRegisters = static_cast<volatile UBYTE*>(mMapper.RegisterPointer(mWindow, WINDOW_PHYSICAL_ADDRESS));
    if (!IsMapped())
        return;
    WriteRegister(REG_BACKLIGHT, mBacklight);
    for (UBYTE i = 0; i < mNumberOfLEDs; ++i)
        WriteLEDRegisters(i);
}

cFrontPanelDriver::~cFrontPanelDriver()
{
    if (!IsMapped())
        return;
    // The LEDs and backlight go dark before the window is unmapped, since WriteRegister() needs
    // the mapping.
    for (UBYTE i = 0; i < mNumberOfLEDs; ++i) {
        mColours[i] = 0;
        WriteLEDRegisters(i);
    }
    mBacklight = 0;
    WriteRegister(REG_BACKLIGHT, 0);
    mMapper.UnMapMemory(mWindow, WINDOW_PHYSICAL_ADDRESS, WINDOW_SIZE);
    mWindow = nullptr;
    mRegisters = nullptr;
}

void cFrontPanelDriver::WriteRegister(ULONG offset, ULONG value)
{
    if (!IsMapped())
        return;
    // On the 16-channel model LED 0's blue register moves from 8 to 136, while the key register
    // stays at 4088.
    ULONG const shifted = offset == REG_KEYS || !mSixteenChannel ? offset : offset + SIXTEEN_CHANNEL_OFFSET;
    *reinterpret_cast<volatile ULONG*>(mRegisters + shifted) = value;
}

void cFrontPanelDriver::WriteLEDRegisters(UBYTE index)
{
    UBYTE red = 0, green = 0, blue = 0;
    GetRGBValues(mColours[index], red, green, blue);
    WriteRegister(BlueRegister(index), blue);
    WriteRegister(GreenRegister(index), green);
    WriteRegister(RedRegister(index), red);
}

void cFrontPanelDriver::SetBacklight(UBYTE level)
{
    mBacklight = level;
    WriteRegister(REG_BACKLIGHT, level);
}

void cFrontPanelDriver::SetLED(UBYTE index, UBYTE colour)
{
    if (index >= MAX_LEDS) {
        TRACE_ERR("Front panel LED %d does not exist", index);
        return;
    }
    // Kept before writing, because WriteLEDRegisters() reads the code from here and later
    // brightness changes reuse it.
    mColours[index] = colour;
    WriteLEDRegisters(index);
}

void cFrontPanelDriver::SetLEDBrightness(UBYTE brightness)
{
    mLEDBrightness = brightness;
    // Brightness is part of the colour values written, so each LED has to be rewritten for a new
    // level to show.
    for (UBYTE i = 0; i < mNumberOfLEDs; ++i)
        WriteLEDRegisters(i);
}

void cFrontPanelDriver::GetRGBValues(UBYTE colour, UBYTE& red, UBYTE& green, UBYTE& blue) const
{
    red = green = blue = 0;
    if (colour > RGB_LED_WHITE) {
        TRACE_ERR("Invalid LED Colour");
        return;
    }
    UBYTE const b = mLEDBrightness;
    // The code is a set of colour bits: with red and blue set and a brightness of 128, the result
    // is 128, 0, 128.
    red = (colour & RGB_LED_RED) ? b : 0;
    green = (colour & RGB_LED_GREEN) ? b : 0;
    blue = (colour & RGB_LED_BLUE) ? b : 0;
}

UWORD cFrontPanelDriver::ReadSwitches() const
{
    if (!IsMapped())
        return KEYS_RELEASED;
    return UWORD(*reinterpret_cast<volatile ULONG const*>(mRegisters + REG_KEYS));
}

cFrontPanelSwitchDriver::cFrontPanelSwitchDriver(char const* name, cFrontPanelDriver* driver, UWORD mask)
    : cSwitchBaseDriver(name, true), mDriver(driver), mMask(mask)
{
}

cFrontPanelSwitchDriver::~cFrontPanelSwitchDriver() = default;

UBYTE cFrontPanelSwitchDriver::ReadSwitch()
{
    // A pressed key pulls its bit to 0: with mask 0x0010, a reading of 0xFFE0 gives 1 and 0xFFF0
    // gives 0. Without a driver the key reads as released.
    return mDriver && (mDriver->ReadSwitches() & mMask) == 0 ? 1 : 0;
}

void cFrontPanelSwitchDriver::WriteSwitch(UBYTE) {}

cFrontPanelLEDDriver::cFrontPanelLEDDriver(char const* name, cFrontPanelDriver* driver, UBYTE index)
    : cLEDBaseDriver(name), mDriver(driver), mIndex(index)
{
}

cFrontPanelLEDDriver::~cFrontPanelLEDDriver()
{
    DestroyAudioObject();
}

void cFrontPanelLEDDriver::WriteLed(UBYTE value)
{
    if (mDriver)
        mDriver->SetLED(mIndex, value);
}
