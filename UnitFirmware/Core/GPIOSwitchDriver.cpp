#include "GPIOSwitchDriver.h"

// The unit's GPIO driver holds the input and output states; until it is part of the build
// the inputs read inactive and outputs go nowhere (as on a unit without GPIO hardware).
#if __has_include("GPIODriver.h")
#include "GPIODriver.h"
#define ZRX_GPIO_HAS_GPIO_DRIVER 1
#endif

cGPIOSwitchDriver::cGPIOSwitchDriver(const char* name, cGPIODriver* gpio, UBYTE input)
    : cSwitchBaseDriver(name, true), mGPIO(gpio), mInput(input)
{
    mValue = InputState() ? 1 : 0;
}

cGPIOSwitchDriver::~cGPIOSwitchDriver() = default;

bool cGPIOSwitchDriver::InputState() const
{
#ifdef ZRX_GPIO_HAS_GPIO_DRIVER
    return mGPIO ? mGPIO->GetSwitchState(mInput) : false;
#else
    (void)mGPIO;
    return false;
#endif
}

UBYTE cGPIOSwitchDriver::ReadSwitch()
{
    return InputState() ? 1 : 0;
}

void cGPIOSwitchDriver::WriteSwitch(UBYTE value)
{
    mValue = value;
}

cGPODriver::cGPODriver(const char* name, cGPIODriver* gpio, UBYTE output)
    : cLEDBaseDriver(name), mGPIO(gpio), mOutput(output)
{
}

cGPODriver::~cGPODriver() = default;

void cGPODriver::WriteLed(UBYTE value)
{
    mState = value;
#ifdef ZRX_GPIO_HAS_GPIO_DRIVER
    if (mGPIO)
        mGPIO->SetGPOState(mOutput, value != 0);
#else
    (void)mGPIO;
#endif
}
