#pragma once
// Board signals on the 64-channel unit's USB co-processor port pins. Without a co-processor
// link every request does nothing and inputs read off.
#include "UnitFirmware/Core/HWGPIODriverBase.h"

class cUSBManager;

class cUSBHWGPIODriver : public cHWGPIODriverBase
{
public:
    static constexpr UBYTE NO_PIN = 0xFF;

    explicit cUSBHWGPIODriver(cUSBManager* usb);
    ~cUSBHWGPIODriver() override;

    bool GetGPIState(eHWGPIOIdents ident) override;
    void SetGPOState(eHWGPIOIdents ident, bool on) override;
    bool OutputsReachHardware() const override;

    // The co-processor pin of an ident; outside the table "No GPIO with that Ident" and pin 0.
    static UBYTE PinFromIdent(eHWGPIOIdents ident);

private:
    cUSBManager* mUSB;
};
