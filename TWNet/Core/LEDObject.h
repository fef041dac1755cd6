#pragma once
// A byte written to an indicator, as a driver and its network object (one parameter,
// 0x1000, UBYTE). The network object passes a value on only when it changed, but always
// writes it to the driver.
#include "AudioDriver.h"
#include "NetObject.h"

class cLEDObject;

class cLEDBaseDriver : public cAudioDriver
{
public:
    static constexpr UWORD VALUE_PARAMETER = 0x1000;

    // With a name, creates the network object.
    explicit cLEDBaseDriver(char const* name);
    ~cLEDBaseDriver() override;

    virtual void WriteLed(UBYTE value) = 0;

    cLEDObject* GetLEDObject() const;
};

class cLEDObject : public cNetObject
{
public:
    cLEDObject(char const* name, cLEDBaseDriver* driver);
    ~cLEDObject() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    UBYTE GetLastValue() const { return mLastValue; }

private:
    cLEDBaseDriver* mDriver;
    UBYTE mLastValue = 0;
};
