#include "UnitFirmware/Core/Processing/GraphicEq.h"

#include "Common/Qt/NonVolatileStorageManager.h"

namespace {
// The graphic EQ intermediate has a graph-invalidate parameter (4100) that the channel
// object lacks; its later parameters lie one further on.
class cGraphicEqRelay
{
public:
    static int ChannelParameter(UWORD parameter)
    {
        if (parameter < 4)
            return parameter;
        if (parameter == 4)
            return -1;
        return parameter - 1;
    }
};
} // namespace

cStandInNetObject* CreateGraphicEqChannelObject(char const* name, cNonVolatileStorageManager& storage)
{
    auto* object = new cStandInNetObject(name, GRAPHIC_EQ_CHANNEL_PARAMETERS, true);
    object->AllocateCells(storage, {2, 560, 56, 1, 1, 2});
    return object;
}

cGraphicEqIntermediate::cGraphicEqIntermediate(char const* name, char const* channel1, char const* channel2)
    : cStandInIntermediate(name, 61)
{
    SetParameterKind(0, STANDIN_BYTE);
    SetParameterKind(2, STANDIN_BYTE);
    SetParameterKind(4, STANDIN_BYTE);
    CreateAssignments(channel1, channel2);
}

cGraphicEqIntermediate::~cGraphicEqIntermediate() = default;

int cGraphicEqIntermediate::ChannelParameter(UWORD parameter) const
{
    return cGraphicEqRelay::ChannelParameter(parameter);
}
