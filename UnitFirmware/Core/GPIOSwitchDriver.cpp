#include "UnitFirmware/Core/GPIOSwitchDriver.h"

// The unit's GPIO driver holds the input and output states; without one the inputs read
// inactive and outputs go nowhere (as on a unit without GPIO hardware).
#include "UnitFirmware/Core/GPIODriver.h"

cGPIOSwitchDriver::cGPIOSwitchDriver(const char* name, cGPIODriver* gpio, UBYTE input)
    : cSwitchBaseDriver(name, true), mGPIO(gpio), mInput(input)
{
    mValue = InputState() ? 1 : 0;
}

cGPIOSwitchDriver::~cGPIOSwitchDriver() = default;

bool cGPIOSwitchDriver::InputState() const
{
    return mGPIO ? mGPIO->GetSwitchState(mInput) : false;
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
    if (mGPIO)
        mGPIO->SetGPOState(mOutput, value != 0);
}
