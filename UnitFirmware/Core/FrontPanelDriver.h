#pragma once
// The front panel's LED and backlight driver.
#include "ControlSurfacesStandIns.h"
