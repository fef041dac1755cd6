#pragma once
// "Delay Settings": the unit-wide settings of the delay blocks, with a status record of its
// four parameters.
// stand-in: the full delay settings object, which sets the delay units' scaling, replaces it.

#include "UnitFirmware/Core/StandInNetObject.h"

class cNonVolatileStorageManager;

class cDelaySettings : public cStandInNetObject
{
public:
    explicit cDelaySettings(cNonVolatileStorageManager& storage);
    ~cDelaySettings() override;
};
