#include "UnitFirmware/Core/Processing/TessunModuleDriver.h"

#include "UnitFirmware/Core/SPIMasterBase.h"

cTessunModuleDriver::cTessunModuleDriver(cSPIMasterBase* spi) : mSPI(spi) {}

cTessunModuleDriver::~cTessunModuleDriver() = default;
