/*
 * Keeps a table of input types that the unit and outside messages both write. Both paths call the
 * two hooks around the write, but just the unit's path skips equal values and informs listeners.
 * The table is not stored, so types begin at 0 at each start.
 */
#include "UnitFirmware/Core/PortBPlus/PortBSocketType.h"

#include "TWNet/Core/Trace.h"

cPortBSocketType::cPortBSocketType(char const* name) : cProcessingObject(name, NUMBER_OF_PARAMETERS) {}

cPortBSocketType::~cPortBSocketType() { Unregister(); }

void cPortBSocketType::SetInputSocketType(UWORD channel, ULONG type)
{
    if (channel >= NUMBER_OF_PARAMETERS) {
        TRACE_ERR("Out-of-range ChannelNumber = %d", channel);
        return;
    }
    // Device reports may repeat the same types; leaving here keeps repeats from calling the hooks
    // or sending anything.
    if (mTypes[channel] == type)
        return;
    // The first hook still finds the old type in the table, the second finds the new one.
    SocketTypeAboutToChange(channel, type);
    mTypes[channel] = type;
    SocketTypeChanged(channel);
    // One byte travels, so a type must stay below 256.
    InformByte(channel, UBYTE(type));
}

bool cPortBSocketType::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter >= NUMBER_OF_PARAMETERS)
        return false;
    if (IsShortValue(parameter, message, false))
        return true;
    ULONG const type = message.GetDataBufferUBYTE(0);
    // There is no test for an equal value here: the hooks run even when the type is unchanged.
    SocketTypeAboutToChange(parameter, type);
    mTypes[parameter] = type;
    SocketTypeChanged(parameter);
    return true;
}

bool cPortBSocketType::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter >= NUMBER_OF_PARAMETERS)
        return false;
    value.Byte(UBYTE(mTypes[parameter]));
    return true;
}
