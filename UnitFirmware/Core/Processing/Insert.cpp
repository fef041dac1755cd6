#include "UnitFirmware/Core/Processing/Insert.h"

#include "Common/Qt/NonVolatileStorageManager.h"

cStandInNetObject* CreateInsertChannelObject(char const* name, cNonVolatileStorageManager& storage)
{
    auto* object = new cStandInNetObject(name, INSERT_CHANNEL_PARAMETERS, true);
    object->SetParameterKind(0, STANDIN_BYTE);
    object->SetParameterKind(1, STANDIN_BYTE);
    object->SetParameterKind(2, STANDIN_BYTE);
    object->AllocateCells(storage, {2, 1, 4, 2});
    return object;
}

cInsertIntermediate::cInsertIntermediate(char const* name, char const* channel1, char const* channel2)
    : cStandInIntermediate(name, 3, STANDIN_BYTE)
{
    CreateAssignments(channel1, channel2);
}

cInsertIntermediate::~cInsertIntermediate() = default;
