#include "UnitFirmware/Core/FrontPanel/FrontPanelDriver.h"

#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"

cFrontPanelDriver::cFrontPanelDriver(cLinuxMemoryMapper& mapper) : mMapper(mapper) {}

cFrontPanelDriver::~cFrontPanelDriver() = default;
