#pragma once
// The 64-channel unit's top object. Its hardware sits behind the USB co-processor: SPI, the
// board signals, the real-time clock, the RGB status LED and the network switch all go over
// one device link. Without a link (the desktop) the manager runs as "Dummy", reports no
// failure and every driver that needs the link does nothing; the mix FPGA is not programmed.
//
// The whole hardware tick runs under the tick critical section, which the USB manager also
// takes around its port-pin accesses.
#include "UnitFirmware/Core/VBBox.h"

#include <memory>

class QFile;
class cApplicationBase;
class cMixFPGASensorsDriver;

class cVBBoxBrindlet : public cVBBox
{
public:
    static constexpr char const* EXPECTED_USB_VERSION = "Version 1.1";

    // application: not used (this program passes none).
    cVBBoxBrindlet(cApplicationBase* application, bool rescanScenes, nZRXUnitType::eZRXUnitType unitType);
    ~cVBBoxBrindlet() override;

    void Initialise(const char* unitName) override;
    void TickEvent() override;

    void LockTickEventCritSect();
    void UnlockTickEventCritSect();

    cMixFPGASensorsDriver* GetSensorsDriver() const { return mSensorsDriver; }
    cUSBManager* GetUSBManager() const { return mUSBManager; }

private:
    cMixFPGASensorsDriver* mSensorsDriver = nullptr;
    // The co-processor link as the date-time and clock-source drivers read it (none without
    // a link).
    std::unique_ptr<QFile> mDeviceFile;
};
