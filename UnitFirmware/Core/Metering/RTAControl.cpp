#include "UnitFirmware/Core/Metering/RTAControl.h"

#include "UnitFirmware/Core/FPGAAudioProc.h"

void cRTAControl::InitaliseRTA(cFPGAMonitorProc* monitorProcessor)
{
    (void)monitorProcessor;
}
