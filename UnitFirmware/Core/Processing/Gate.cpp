#include "UnitFirmware/Core/Processing/Gate.h"

#include "Common/Qt/NonVolatileStorageManager.h"

cStandInNetObject* CreateGateChannelObject(char const* name, cNonVolatileStorageManager& storage)
{
    auto* object = new cStandInNetObject(name, GATE_CHANNEL_PARAMETERS);
    object->AllocateCells(storage, {2, 4, 2, 2, 2, 4, 2, 4, 2, 4, 2, 2});
    return object;
}

cGateIntermediate::cGateIntermediate(char const* name) : cStandInIntermediate(name, NUMBER_OF_PARAMETERS)
{
    SetParameterKind(0, STANDIN_BYTE);
    SetParameterKind(6, STANDIN_BYTE);
}

cGateIntermediate::~cGateIntermediate() = default;
