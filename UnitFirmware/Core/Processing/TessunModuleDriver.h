#pragma once
// The echo-canceller module (Tessun) on the unit's SPI bus.
// stand-in: the full module driver, which loads the module and reads its sensors, replaces it.

#include "TWNet/Core/TWNetTypes.h"

class cSPIMasterBase;

class cTessunModuleDriver
{
public:
    explicit cTessunModuleDriver(cSPIMasterBase* spi);
    ~cTessunModuleDriver();
    void TickEvent() {}
    // No module sensors without the module: 0 °C.
    int GetDeviceCoreTemperature(UBYTE device) const { (void)device; return 0; }
    cSPIMasterBase* GetSPIMaster() const { return mSPI; }

private:
    cSPIMasterBase* mSPI;
};
