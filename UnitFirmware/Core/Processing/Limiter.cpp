#include "UnitFirmware/Core/Processing/Limiter.h"

#include "Common/Qt/NonVolatileStorageManager.h"

cStandInNetObject* CreateLimiterChannelObject(char const* name, cNonVolatileStorageManager& storage,
                                              bool forceDefaults)
{
    auto* object = new cStandInNetObject(name, LIMITER_CHANNEL_PARAMETERS);
    object->BindParameters({{0, 0, 0, STANDIN_GAIN, 0},
                            {1, 1, 0, STANDIN_WORD, 9545},
                            {2, 2, 0, STANDIN_WORD, 27996},
                            {3, 3, 0, STANDIN_BYTE, 1}});
    object->AllocateGroup(storage, 43852, {2, 2, 2, 1}, 5695, name, forceDefaults);
    object->SetRecallFilter(true);
    return object;
}

cLimiterIntermediate::cLimiterIntermediate(char const* name, char const* channel1, char const* channel2)
    : cStandInIntermediate(name, 4)
{
    SetParameterKind(3, STANDIN_BYTE);
    CreateAssignments(channel1, channel2);
}

cLimiterIntermediate::~cLimiterIntermediate() = default;
