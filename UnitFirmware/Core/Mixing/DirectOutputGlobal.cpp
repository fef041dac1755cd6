/*
 * Builds an object whose whole behaviour comes from its base class; the storage and input count it
 * is given are ignored.
 */
#include "UnitFirmware/Core/Mixing/DirectOutputGlobal.h"

#include "Common/Qt/NonVolatileStorageManager.h"

cDirectOutputGlobal::cDirectOutputGlobal(cNonVolatileStorageManager& storage, UBYTE inputs)
    : cStandInNetObject("Global Direct Outputs", 4, false, STANDIN_BYTE)
{
    (void)storage;
    (void)inputs;
}

cDirectOutputGlobal::~cDirectOutputGlobal() = default;
