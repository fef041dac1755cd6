/*
 * Keeps one invert switch per output socket in stored cells and has the channel mapper route an
 * output again when its switch is written. All switches share one numbering: 0 to 11 local, 12 to
 * 139 Mirobus, 140 to 267 I/O port. Messages, status recalls, defaults and the direct setters all
 * end in Apply; recalls and defaults also report each switch they write.
 */
#include "UnitFirmware/Core/Routing/OutputPolarity.h"

#include "UnitFirmware/Core/Routing/ChannelMapper.h"

#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

cOutputPolarity::cOutputPolarity(char const* name, cNonVolatileStorageManager& storage, cChannelMapper* mapper)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS), mChannelMapper(mapper),
      mCells(&storage, START_SENTINEL, END_SENTINEL, name)
{
    // The order of these calls fixes the cell layout; swapping them would give stored switches to
    // other outputs.
    UBYTE* const local = mCells.Take(LOCAL_OUTPUTS);
    UBYTE* const mirobus = mCells.Take(MIROBUS_OUTPUTS);
    UBYTE* const portB = mCells.Take(PORT_B_OUTPUTS);
    for (UWORD n = 0; n < LOCAL_OUTPUTS; ++n)
        mSwitches[n] = local + n;
    for (UWORD n = 0; n < MIROBUS_OUTPUTS; ++n)
        mSwitches[FIRST_MIROBUS_PARAMETER + n] = mirobus + n;
    for (UWORD n = 0; n < PORT_B_OUTPUTS; ++n)
        mSwitches[FIRST_PORT_B_PARAMETER + n] = portB + n;
    // Wrong sentinels leave every switch at 0 (normal).
    if (!mCells.Close())
        mCells.Seal();
}

cOutputPolarity::~cOutputPolarity()
{
    // Done while the cells and switch pointers still exist, since members are destroyed after this
    // body.
    Unregister();
}

bool cOutputPolarity::GetLocalOutputPolarity(UWORD output) const
{
    return output < LOCAL_OUTPUTS && Switch(output);
}

bool cOutputPolarity::GetMirobusPolarity(UWORD output) const
{
    // The range is checked before the offset is added: output 130 would otherwise land on
    // parameter 142, which is I/O-port output 2.
    return output < MIROBUS_OUTPUTS && Switch(UWORD(FIRST_MIROBUS_PARAMETER + output));
}

bool cOutputPolarity::GetPortBPolarity(UWORD output) const
{
    return output < PORT_B_OUTPUTS && Switch(UWORD(FIRST_PORT_B_PARAMETER + output));
}

// The mapper is told only which output to route and reads the switch back itself, so the cell must
// be written before the call. Parameter 150, for example, becomes I/O-port output 150 - 140 = 10.
// Without a mapper the switch is still stored.
void cOutputPolarity::Apply(UWORD parameter, bool invert)
{
    if (parameter >= NUMBER_OF_PARAMETERS)
        return;
    *mSwitches[parameter] = BoolToUBYTE(invert);
    if (!mChannelMapper)
        return;
    if (parameter < FIRST_MIROBUS_PARAMETER)
        mChannelMapper->NewLocalOutputPolarity(UBYTE(parameter));
    else if (parameter < FIRST_PORT_B_PARAMETER)
        mChannelMapper->NewMirobusPolarity(UBYTE(parameter - FIRST_MIROBUS_PARAMETER));
    else
        mChannelMapper->NewPortBPolarity(UBYTE(parameter - FIRST_PORT_B_PARAMETER));
}

void cOutputPolarity::NewLocalOutputPolarity(UBYTE output, bool invert)
{
    if (output < LOCAL_OUTPUTS)
        Apply(output, invert);
}

void cOutputPolarity::NewMirobusPolarity(UBYTE output, bool invert)
{
    if (output < MIROBUS_OUTPUTS)
        Apply(UWORD(FIRST_MIROBUS_PARAMETER + output), invert);
}

void cOutputPolarity::NewPortBPolarity(UBYTE output, bool invert)
{
    if (output < PORT_B_OUTPUTS)
        Apply(UWORD(FIRST_PORT_B_PARAMETER + output), invert);
}

// ParameterMessage reads byte 0 without checking that it is there, so the check has to happen
// here.
void cOutputPolarity::EntrypointMessage(cTWNetMessage& message)
{
    // A switch message without its byte changes nothing and is not passed on.
    if (IsParameterMethod(message.mMethod) && !HasByte(message)) {
        TRACE_ERR("%s: parameter message without data, Method = %d", GetName(), int(message.mMethod));
        return;
    }
    cProcessingObject::EntrypointMessage(message);
}

bool cOutputPolarity::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    // Routed again whether the switch changed or not.
    Apply(parameter, UBYTEToBool(message.GetDataBufferUBYTE(0)));
    return true;
}

bool cOutputPolarity::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter >= NUMBER_OF_PARAMETERS)
        return false;
    value.Byte(BoolToUBYTE(Switch(parameter)));
    return true;
}

bool cOutputPolarity::GetStatusRecord(cRecordWriter& record) const
{
    // One version byte, then 268 switches in parameter order; SetStatus reads the same layout.
    record.Reserve(STATUS_LENGTH);
    record.Byte(STATUS_VERSION);
    for (UWORD n = 0; n < NUMBER_OF_PARAMETERS; ++n)
        record.Byte(BoolToUBYTE(Switch(n)));
    return true;
}

// Nothing is changed until the version and the full 268 bytes have been checked, so a refused
// record leaves every switch as it was. Refusals return true as well.
bool cOutputPolarity::SetStatus(cTWNetMessage const& message, bool ignoreFilter)
{
    (void)ignoreFilter;   // one recall flag, which the base checks for 14
    cRecordReader reader(message);
    UBYTE const version = reader.Byte();
    if (reader.Failed()) {
        TRACE_ERR("%s: status message too short, Length = %d", GetName(), int(message.GetLength()));
        return true;
    }
    if (version != STATUS_VERSION) {
        TRACE_ERR("Version number mismatch");
        return true;
    }
    if (!reader.Has(NUMBER_OF_PARAMETERS)) {
        TRACE_ERR("%s: status message too short, Length = %d, needed %d", GetName(), int(message.GetLength()),
                  STATUS_LENGTH);
        return true;
    }
    for (UWORD n = 0; n < NUMBER_OF_PARAMETERS; ++n) {
        UBYTE const byte = reader.Byte();
        bool const invert = UBYTEToBool(byte);
        if (invert == Switch(n))
            continue;
        Apply(n, invert);
        // Reports the byte as received, not reduced to 0 or 1.
        InformByte(n, byte);
    }
    return true;
}

// With two local switches set and none on Mirobus, this writes and reports 2 + 128 = 130 switches.
bool cOutputPolarity::CopyDefaults()
{
    for (UWORD n = 0; n < NUMBER_OF_PARAMETERS; ++n) {
        // The I/O-port outputs are cleared and reported whatever they were.
        if (n < FIRST_PORT_B_PARAMETER && !Switch(n))
            continue;
        Apply(n, false);
        InformByte(n, 0);
    }
    return true;
}
