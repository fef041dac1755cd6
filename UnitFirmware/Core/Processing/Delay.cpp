#include "UnitFirmware/Core/Processing/Delay.h"

#include "Common/Qt/NonVolatileStorageManager.h"

cStandInNetObject* CreateDelayChannelObject(char const* name, cNonVolatileStorageManager& storage, bool forceDefaults)
{
    auto* object = new cStandInNetObject(name, DELAY_CHANNEL_PARAMETERS, true);
    object->SetParameterKind(2, STANDIN_BYTE);
    object->BindParameters({{0, 0, 0, STANDIN_WORD, 0}, {1, 1, 0, STANDIN_BYTE, 1}});
    object->AllocateGroup(storage, 42677, {2, 1}, 18087, name, forceDefaults);
    return object;
}

cDelayIntermediate::cDelayIntermediate(char const* name, char const* channel1, char const* channel2)
    : cStandInIntermediate(name, 3)
{
    SetParameterKind(1, STANDIN_BYTE);
    SetParameterKind(2, STANDIN_BYTE);
    // The change-muting parameter is not relayed.
    SetRelayedParameters(2);
    CreateAssignments(channel1, channel2);
}

cDelayIntermediate::~cDelayIntermediate() = default;
