#include "UnitFirmware/Core/PortBPlus/PortBPlusManager.h"

#include "UnitFirmware/Core/BoardSetup.h"
#include "UnitFirmware/Core/HWGPIODriverBase.h"
#include "UnitFirmware/Core/PortBPlus/PortBSocketType.h"
#include "UnitFirmware/Core/SPIMasterBase.h"

cPortBPlusManager::cPortBPlusManager(cHWGPIODriverBase* gpio, cSPIMasterBase* spi, ULONG backplaneSelect,
                                     ULONG cardIdSelect, ULONG cardDataSelect, cPortBSocketType* socketType,
                                     cEthernetSwitchSetup* ethernetSwitch)
{
    (void)gpio;
    (void)spi;
    (void)backplaneSelect;
    (void)cardIdSelect;
    (void)cardDataSelect;
    (void)socketType;
    (void)ethernetSwitch;
}

cPortBPlusManager::~cPortBPlusManager() = default;
