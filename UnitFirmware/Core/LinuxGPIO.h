#pragma once
// The processor's six DIP switch states (all off on the desktop) and the boot status that a
// unit's top object hands to its identity object.
#include "TWNet/Core/TWNetTypes.h"

class cLinuxGPIO
{
public:
    static constexpr int NUMBER_OF_DIP_SWITCHES = 6;
    // Switch 1..6; false for any other number.
    bool GetDIPSwitch(int n) const { return n >= 1 && n <= NUMBER_OF_DIP_SWITCHES && mDIPSwitches[n - 1]; }
    void SetDIPSwitch(int n, bool on)
    {
        if (n >= 1 && n <= NUMBER_OF_DIP_SWITCHES)
            mDIPSwitches[n - 1] = on;
    }

private:
    bool mDIPSwitches[NUMBER_OF_DIP_SWITCHES] = {false, false, false, false, false, false};
};

// A unit's boot status: 0 = started without failure; any other value is a hardware fault.
enum eHardwareFailure : SLONG {
    HARDWARE_FAILURE_NONE = 0,
};
