#pragma once
// The front panel's register block on the 32/16-channel units: the key register, the keys'
// backlight and the soft keys' RGB LEDs; and the key and LED drivers through which the front
// panel reads its keys and lights its LEDs. On the desktop the block is never mapped: the
// driver keeps every colour and level it is given, writes nothing, and reads every key as
// released.
#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"

#include "TWNet/Core/LEDObject.h"
#include "TWNet/Core/SwitchObject.h"
#include "TWNet/Core/TWNetTypes.h"

class cLinuxMemoryMapper;

class cFrontPanelDriver
{
public:
    static constexpr ULONG WINDOW_PHYSICAL_ADDRESS = 0x80080000;
    static constexpr ULONG WINDOW_SIZE = 4096;
    static constexpr ULONG REG_BACKLIGHT = 0;
    static constexpr ULONG REG_KEYS = 4088;
    // On the 16-channel model every register but the key register lies this much further.
    static constexpr ULONG SIXTEEN_CHANNEL_OFFSET = 128;
    static constexpr UWORD KEYS_RELEASED = 0xFFF0;
    static constexpr UBYTE DEFAULT_BACKLIGHT = 64;
    static constexpr UBYTE DEFAULT_LED_BRIGHTNESS = 255;
    static constexpr int MAX_LEDS = 8;

    cFrontPanelDriver(bool sixteenChannel, cLinuxMemoryMapper& mapper);
    virtual ~cFrontPanelDriver();
    cFrontPanelDriver(cFrontPanelDriver const&) = delete;
    cFrontPanelDriver& operator=(cFrontPanelDriver const&) = delete;

    void SetBacklight(UBYTE level);
    // A colour code of 8 or more is reported and lights the LED off; the code is kept.
    void SetLED(UBYTE index, UBYTE colour);
    void SetLEDBrightness(UBYTE brightness);
    // The components of a colour code at the current brightness.
    void GetRGBValues(UBYTE colour, UBYTE& red, UBYTE& green, UBYTE& blue) const;
    // The key register, one bit a key, 0 pressed.
    UWORD ReadSwitches() const;

    UBYTE GetLEDBrightness() const { return mLEDBrightness; }
    UBYTE GetBacklight() const { return mBacklight; }
    UBYTE GetLEDColour(UBYTE index) const { return index < MAX_LEDS ? mColours[index] : 0; }
    int GetNumberOfLEDs() const { return mNumberOfLEDs; }
    bool IsSixteenChannel() const { return mSixteenChannel; }
    bool IsMapped() const { return mRegisters != nullptr; }
    cLinuxMemoryMapper& GetMapper() const { return mMapper; }

private:
    void WriteRegister(ULONG offset, ULONG value);
    void WriteLEDRegisters(UBYTE index);

    bool mSixteenChannel;
    cLinuxMemoryMapper& mMapper;
    void* mWindow = nullptr;
    volatile UBYTE* mRegisters = nullptr;
    int mNumberOfLEDs;
    UBYTE mColours[MAX_LEDS] = {};
    UBYTE mLEDBrightness = DEFAULT_LED_BRIGHTNESS;
    UBYTE mBacklight = DEFAULT_BACKLIGHT;
};

// One key of the panel: pressed while its bit of the key register is 0. Scanned, so its
// switch object reports every change of the key.
class cFrontPanelSwitchDriver : public cSwitchBaseDriver
{
public:
    cFrontPanelSwitchDriver(char const* name, cFrontPanelDriver* driver, UWORD mask);
    ~cFrontPanelSwitchDriver() override;

    UBYTE ReadSwitch() override;
    // The key's state comes from the panel only.
    void WriteSwitch(UBYTE value) override;

    UWORD GetMask() const { return mMask; }

private:
    cFrontPanelDriver* mDriver;
    UWORD mMask;
};

// One soft key's LED: a colour code written through to the panel's LED of its index.
class cFrontPanelLEDDriver : public cLEDBaseDriver
{
public:
    cFrontPanelLEDDriver(char const* name, cFrontPanelDriver* driver, UBYTE index);
    ~cFrontPanelLEDDriver() override;

    void WriteLed(UBYTE value) override;

    UBYTE GetIndex() const { return mIndex; }

private:
    cFrontPanelDriver* mDriver;
    UBYTE mIndex;
};
