#pragma once
// The unit's RGB status LED: the driver keeps the colour its network object ("Front Panel
// RGB LED") was given; the 64-channel unit sends it to the USB co-processor.
#include "TWNet/Core/NetObject.h"

#include <cstdio>

class cFrontPanel;
class cRGBLEDDriver;

// "Front Panel RGB LED": parameters 0, 1 and 2 are red, green and blue (a byte each); a
// new value goes to the driver with the other two as they stand.
class cRGBLEDNetObject : public cNetObject
{
public:
    // 0x1000-0x1002 red, green, blue (a word whose low byte is the level), 0x1003 all three
    // at once (three bytes).
    static constexpr UWORD NUMBER_OF_PARAMETERS = 4;

    explicit cRGBLEDNetObject(cRGBLEDDriver* driver);
    ~cRGBLEDNetObject() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

private:
    cRGBLEDDriver* mDriver;
    UBYTE mColour[3] = {0, 0, 0};
};

class cRGBLEDDriver
{
public:
    cRGBLEDDriver();
    virtual ~cRGBLEDDriver();
    cRGBLEDDriver(const cRGBLEDDriver&) = delete;
    cRGBLEDDriver& operator=(const cRGBLEDDriver&) = delete;

    virtual void TickEvent();
    // Stores the colour and marks it changed.
    virtual void SetRGBLED(UBYTE red, UBYTE green, UBYTE blue);

    bool IsChanged() const { return mChanged; }
    UBYTE GetRed() const { return mRed; }
    UBYTE GetGreen() const { return mGreen; }
    UBYTE GetBlue() const { return mBlue; }
    cRGBLEDNetObject* GetNetObject() const { return mNetObject; }

protected:
    cRGBLEDNetObject* mNetObject = nullptr;
    bool mChanged = false;
    UBYTE mRed = 0;
    UBYTE mGreen = 0;
    UBYTE mBlue = 0;
};

// The 64-channel unit's LED on the USB co-processor link; without a link nothing is sent.
class cRGBLEDUSBDriver : public cRGBLEDDriver
{
public:
    explicit cRGBLEDUSBDriver(FILE* file);
    ~cRGBLEDUSBDriver() override;

    void TickEvent() override;

private:
    void SendColour(UBYTE red, UBYTE green, UBYTE blue);

    FILE* mFile;
};

// The 32/16-channel unit's LED: the colour is shown on the front panel's chromatic-meter
// screen.
class cRGBLEDDriverTovemark : public cRGBLEDDriver
{
public:
    explicit cRGBLEDDriverTovemark(cFrontPanel* frontPanel);
    ~cRGBLEDDriverTovemark() override;

    void SetRGBLED(UBYTE red, UBYTE green, UBYTE blue) override;

    cFrontPanel* GetFrontPanel() const { return mFrontPanel; }

private:
    cFrontPanel* mFrontPanel;
};
