/*
 * Sets five board outputs to default levels, in a fixed order, through the derived class's
 * SetGPOState.
 */
#include "UnitFirmware/Core/HWGPIODriverBase.h"

cHWGPIODriverBase::~cHWGPIODriverBase() = default;

void cHWGPIODriverBase::SetupGPODefaultStates()
{
    SetGPOState(HW_GPIO_1, false);
    SetGPOState(HW_GPIO_0, false);
    SetGPOState(HW_GPIO_2, true);
    SetGPOState(HW_GPIO_4, true);
    SetGPOState(HW_GPIO_3, true);
}
