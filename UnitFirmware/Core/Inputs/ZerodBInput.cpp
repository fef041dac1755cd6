/*
 * Answers parameter writes and new links from one constant table, so nothing a peer sends changes
 * any state. Both paths fill the same reused outgoing message from the table, then add the
 * addressing and send it. A write that differs from the table is answered to the subscribers,
 * while a new link is answered alone.
 */
#include "UnitFirmware/Core/Inputs/ZerodBInput.h"

#include "TWNet/Core/Syscall.h"

namespace {
struct sFixed {
    UWORD mValue;
    int mLength;
};
constexpr sFixed FIXED[cZerodBInput::NUMBER_OF_PARAMETERS] = {
    {37888, 2},    // gain
    {0, 1},
    {1, 1},
    {0x8000, 2},   // 0 dB
    {0, 2},
};
} // namespace

cZerodBInput::cZerodBInput(char const* name) : cNetObject(name, NUMBER_OF_PARAMETERS), mOutgoing(2) {}

cZerodBInput::~cZerodBInput() { Unregister(); }

UWORD cZerodBInput::FixedValue(UWORD parameter)
{
    // A parameter outside the table reads as value 0 with length 0.
    return parameter < NUMBER_OF_PARAMETERS ? FIXED[parameter].mValue : 0;
}

int cZerodBInput::PayloadLength(UWORD parameter)
{
    return parameter < NUMBER_OF_PARAMETERS ? FIXED[parameter].mLength : 0;
}

void cZerodBInput::WriteFixedValue(UWORD parameter)
{
    // The message is reused, so its length is set each time before the value is written: 2 bytes
    // for parameter 0, 1 byte for parameter 1.
    mOutgoing.SetLength(static_cast<UWORD>(PayloadLength(parameter)));
    if (PayloadLength(parameter) == 2)
        mOutgoing.SetDataBufferUWORD(FixedValue(parameter), 0);
    else
        mOutgoing.SetDataBufferUBYTE(static_cast<UBYTE>(FixedValue(parameter)), 0);
}

void cZerodBInput::EntrypointMessage(cTWNetMessage& message)
{
    if (!IsParameterMethod(message.mMethod)) {
        cNetObject::EntrypointMessage(message);
        return;
    }
    UWORD const parameter = static_cast<UWORD>(message.mMethod - PARAMETER_BASE);
    int const length = PayloadLength(parameter);
    // A short message carries no value at all: it too is answered with the fixed one.
    if (message.HasBytes(0, length)) {
        UWORD const value = length == 2 ? message.GetDataBufferUWORD(0) : message.GetDataBufferUBYTE(0);
        // A matching write gets no answer, so a subscriber that sends back the value it was just
        // given does not start another round.
        if (value == FixedValue(parameter))
            return;
    }
    // To every subscriber: no subscriber has connection 0xFFFF, so none is skipped.
    WriteFixedValue(parameter);
    mOutgoing.mConnectionId = 0xFFFF;
    mOutgoing.mDestination = 0xFFFF;
    mOutgoing.mSource = GetHandle();
    mOutgoing.mMethod = message.mMethod;
    InformOtherObjects(mOutgoing);
}

void cZerodBInput::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    if (!IsParameterMethod(sourceMethod))
        return;
    WriteFixedValue(static_cast<UWORD>(sourceMethod - PARAMETER_BASE));
    mOutgoing.mConnectionId = connectionId;
    mOutgoing.mDestination = handle;
    mOutgoing.mSource = GetHandle();
    mOutgoing.mMethod = destinationMethod;
    SyscallSendMessage(mOutgoing);
}
