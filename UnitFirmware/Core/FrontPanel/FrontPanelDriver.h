#pragma once
// The front panel's LED and backlight driver.
#include "UnitFirmware/Core/SoftControls/ControlSurfacesStandIns.h"
