#pragma once
// The front panel's LED and backlight driver.
// stand-in: the full driver, which writes the panel's registers, replaces it.

#include "TWNet/Core/TWNetTypes.h"

class cLinuxMemoryMapper;

class cFrontPanelDriver
{
public:
    explicit cFrontPanelDriver(cLinuxMemoryMapper& mapper);
    virtual ~cFrontPanelDriver();
    cFrontPanelDriver(cFrontPanelDriver const&) = delete;
    cFrontPanelDriver& operator=(cFrontPanelDriver const&) = delete;

    // Levels 0-255; kept (no panel registers are mapped on the desktop).
    void SetLEDBrightness(UBYTE level) { mLEDBrightness = level; }
    void SetBacklight(UBYTE level) { mBacklight = level; }
    UBYTE GetLEDBrightness() const { return mLEDBrightness; }
    UBYTE GetBacklight() const { return mBacklight; }
    cLinuxMemoryMapper& GetMapper() const { return mMapper; }

private:
    cLinuxMemoryMapper& mMapper;
    UBYTE mLEDBrightness = 0;
    UBYTE mBacklight = 0;
};
