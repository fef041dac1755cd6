#include "UnitFirmware/Core/PortBPlus/PortBSocketType.h"

cPortBSocketType::cPortBSocketType(char const* name) : cStandInNetObject(name, NUMBER_OF_PARAMETERS, false, STANDIN_BYTE)
{
}

cPortBSocketType::~cPortBSocketType() = default;
