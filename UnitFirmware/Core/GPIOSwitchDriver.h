#pragma once
// The unit's user GPIO as network objects: a GPI switch ("GPI 01", "GPI 02") that reports
// its input through the unit's GPIO driver, and a GPO ("GPO 01", "GPO 02") whose value
// drives an output through it.
#include "TWNet/Core/LEDObject.h"
#include "TWNet/Core/SwitchObject.h"

class cGPIODriver;

class cGPIOSwitchDriver : public cSwitchBaseDriver
{
public:
    cGPIOSwitchDriver(const char* name, cGPIODriver* gpio, UBYTE input);
    ~cGPIOSwitchDriver() override;

    // 1 while the input is active, else 0.
    UBYTE ReadSwitch() override;
    // Only kept: an input cannot be written.
    void WriteSwitch(UBYTE value) override;

    UBYTE GetInput() const { return mInput; }
    UBYTE GetStoredValue() const { return mValue; }

private:
    bool InputState() const;

    cGPIODriver* mGPIO;
    UBYTE mInput;
    UBYTE mValue = 0;
};

class cGPODriver : public cLEDBaseDriver
{
public:
    cGPODriver(const char* name, cGPIODriver* gpio, UBYTE output);
    ~cGPODriver() override;

    void WriteLed(UBYTE value) override;

    UBYTE GetOutput() const { return mOutput; }

private:
    cGPIODriver* mGPIO;
    UBYTE mOutput;
    UBYTE mState = 0;
};
