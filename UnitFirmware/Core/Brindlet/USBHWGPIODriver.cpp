/*
 * Translates board signal idents into co-processor port pins and passes each get or set to the USB
 * manager, which does the traffic. Construction drives a fixed set of outputs to their starting
 * levels. The manager is borrowed and may be null; reads then answer false and writes are dropped.
 */
#include "UnitFirmware/Core/Brindlet/USBHWGPIODriver.h"

#include "UnitFirmware/Core/Brindlet/USBManager.h"

#include "TWNet/Core/Trace.h"

namespace {
// Indexed by ident; NO_PIN marks an ident that is not wired on this unit.
const UBYTE PINS[NUMBER_OF_HW_GPIO_IDENTS] = {
    73, 17, 11, 56, 77, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 27, 32, 88, 89, 90, 72, 76, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
};
} // namespace

cUSBHWGPIODriver::cUSBHWGPIODriver(cUSBManager* usb) : mUSB(usb)
{
    if (mUSB)
        mUSB->USBSetPortPin(17, false);
    SetGPOState(HW_GPIO_0, false);
    SetGPOState(HW_GPIO_2, true);
    SetGPOState(HW_GPIO_4, true);
    SetGPOState(HW_GPIO_3, true);
}

cUSBHWGPIODriver::~cUSBHWGPIODriver() = default;

UBYTE cUSBHWGPIODriver::PinFromIdent(eHWGPIOIdents ident)
{
    if (ident < NUMBER_OF_HW_GPIO_IDENTS && PINS[ident] != NO_PIN)
        return PINS[ident];
    TRACE_ERR("No GPIO with that Ident");
    return 0;
}

bool cUSBHWGPIODriver::GetGPIState(eHWGPIOIdents ident)
{
    UBYTE const pin = PinFromIdent(ident);
    return mUSB ? mUSB->USBGetPortPin(pin) : false;
}

void cUSBHWGPIODriver::SetGPOState(eHWGPIOIdents ident, bool on)
{
    UBYTE const pin = PinFromIdent(ident);
    if (mUSB)
        mUSB->USBSetPortPin(pin, on);
}

bool cUSBHWGPIODriver::OutputsReachHardware() const
{
    // A manager alone is not enough: one built without a device path has a null file yet does not
    // count as failed, so both are tested.
    return mUSB != nullptr && mUSB->GetFile() != nullptr && !mUSB->Failed();
}
