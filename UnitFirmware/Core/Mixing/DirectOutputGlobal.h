#pragma once
// The input direct outputs' global settings ("Direct Output Global").
// stand-in: the full direct-output settings object, which sets the direct outputs' pick-off, replaces it.

#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cNonVolatileStorageManager;

class cDirectOutputGlobal : public cStandInNetObject
{
public:
    cDirectOutputGlobal(cNonVolatileStorageManager& storage, UBYTE inputs);
    ~cDirectOutputGlobal() override;
};
