/*
 * Builds the object for a direct output channel: parameter kinds first, then the gain binding of
 * parameter 1, then the stored group. The caller receives the raw pointer that new returned.
 */
#include "UnitFirmware/Core/Mixing/DirectOutput.h"

#include "Common/Qt/NonVolatileStorageManager.h"

cStandInNetObject* CreateDirectOutputChannelObject(char const* name, cNonVolatileStorageManager& storage,
                                                   bool forceDefaults)
{
    auto* object = new cStandInNetObject(name, DIRECT_OUTPUT_CHANNEL_PARAMETERS);
    object->SetParameterKind(0, STANDIN_BYTE);
    object->SetParameterKind(2, STANDIN_BYTE);
    object->SetParameterKind(3, STANDIN_BYTE);
    object->SetParameterKind(4, STANDIN_BYTE);
    object->BindParameters({{1, 0, 0, STANDIN_GAIN, 0}});
    object->AllocateGroup(storage, 55709, {2}, 47685, name, forceDefaults);
    return object;
}
