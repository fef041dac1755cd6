#include "UnitFirmware/Core/Routing/OutputPolarity.h"

cOutputPolarity::cOutputPolarity(char const* name, cNonVolatileStorageManager& storage, cChannelMapper* mapper)
    : cStandInNetObject(name, NUMBER_OF_PARAMETERS, false, STANDIN_BYTE), mChannelMapper(mapper)
{
    BindParameters({
        {0, 0, 0, STANDIN_BYTE, 0, LOCAL_OUTPUTS, 1},
        {LOCAL_OUTPUTS, 1, 0, STANDIN_BYTE, 0, MIROBUS_OUTPUTS, 1},
        {LOCAL_OUTPUTS + MIROBUS_OUTPUTS, 2, 0, STANDIN_BYTE, 0, PORT_B_OUTPUTS, 1},
    });
    AllocateGroup(storage, 14117, {LOCAL_OUTPUTS, MIROBUS_OUTPUTS, PORT_B_OUTPUTS}, 28604, "Output Socket Polarity");
    EnableStatusRecord(1);
}

cOutputPolarity::~cOutputPolarity() = default;

bool cOutputPolarity::GetLocalOutputPolarity(UWORD output) const
{
    return output < LOCAL_OUTPUTS && GetParameterByte(output) != 0;
}

bool cOutputPolarity::GetMirobusPolarity(UWORD output) const
{
    return output < MIROBUS_OUTPUTS && GetParameterByte(static_cast<UWORD>(LOCAL_OUTPUTS + output)) != 0;
}

bool cOutputPolarity::GetPortBPolarity(UWORD output) const
{
    return output < PORT_B_OUTPUTS &&
           GetParameterByte(static_cast<UWORD>(LOCAL_OUTPUTS + MIROBUS_OUTPUTS + output)) != 0;
}
