#pragma once
// The front panel of the 32/16-channel units ("Unit Front Panel").
#include "UnitFirmware/Core/SoftControls/ControlSurfacesStandIns.h"
