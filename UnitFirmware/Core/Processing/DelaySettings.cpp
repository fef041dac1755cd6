#include "UnitFirmware/Core/Processing/DelaySettings.h"

#include "Common/Qt/NonVolatileStorageManager.h"

cDelaySettings::cDelaySettings(cNonVolatileStorageManager& storage) : cStandInNetObject("Delay Settings", 4)
{
    BindParameters({{0, 0, 0, STANDIN_LONG, 0},
                    {1, 1, 0, STANDIN_LONG, 0},
                    {2, 2, 0, STANDIN_LONG, 0},
                    {3, 3, 0, STANDIN_WORD, 37888}});
    AllocateGroup(storage, 54890, {4, 4, 4, 2}, 30462, "Delay Settings");
    EnableStatusRecord(1);
}

cDelaySettings::~cDelaySettings() = default;
