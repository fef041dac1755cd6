/*
 * Keeps the last value of each parameter as raw bytes and serves it to linked objects. Incoming
 * parameter messages pass the length check in ParameterMessage and then TakeParameter, which
 * derived classes may replace; ParameterValue later writes the kept bytes out again. An empty
 * entry in mValues stands for a value that is not known yet, and UpdateNewObject relies on that to
 * stay silent.
 */
#include "UnitFirmware/Core/UnitStandInObject.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

#include <cstring>

cUnitStandInObject::cUnitStandInObject(char const* name, UWORD numberOfParameters, bool scan)
    : cProcessingObject(name, numberOfParameters, scan), mValues(numberOfParameters)
{
}

cUnitStandInObject::~cUnitStandInObject() { Unregister(); }

bool cUnitStandInObject::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    // A value of exactly 1100 bytes is still taken. The method returns true even on refusal, so
    // DoNotEcho is what keeps a refused value from being passed on.
    if (message.GetLength() > MAX_VALUE_LENGTH) {
        TRACE_ERR("%s: parameter %d value of %d bytes refused", GetName(), parameter, message.GetLength());
        DoNotEcho();
        return true;
    }
    if (!TakeParameter(parameter, message))
        DoNotEcho();
    return true;
}

bool cUnitStandInObject::TakeParameter(UWORD parameter, cTWNetMessage const& message)
{
    // Copies the bytes, so the kept value does not depend on the message buffer. The parameter
    // must be below the count given to the constructor.
    mValues[parameter] = QByteArray(reinterpret_cast<char const*>(message.GetDataBuffer()), message.GetLength());
    return true;
}

void cUnitStandInObject::OtherMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case M_ALL_GET_CURRENT_STORE:
        ReplyFail(message);
        return;
    case M_ALL_SET_CURRENT_STORE:
    case M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED:
        TRACE("%s keeps no status record; method %d ignored", GetName(), message.mMethod);
        return;
    // Dropped here without a trace, so that the base does not see them as requests.
    case M_REPLY_OK:
    case M_REPLY_FAIL:
        return;
    default:
        cProcessingObject::OtherMessage(message);
    }
}

bool cUnitStandInObject::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    // Writes nothing for an empty value and still answers true; the unknown case has to be
    // filtered out before.
    for (char byte : mValues[parameter])
        value.Byte(static_cast<UBYTE>(byte));
    return true;
}

void cUnitStandInObject::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                         UWORD sourceMethod)
{
    // The method test must come first, since only a parameter method gives a usable index: 0x1003
    // looks at entry 3.
    if (IsParameterMethod(sourceMethod) && mValues[sourceMethod - PARAMETER_BASE].isEmpty())
        return;   // nothing known yet
    cProcessingObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
}

QByteArray cUnitStandInObject::GetParameterValue(UWORD parameter) const
{
    // Out of range and not yet known both come back as an empty array.
    return parameter < mValues.size() ? mValues[parameter] : QByteArray();
}

void cUnitStandInObject::SetParameterValue(UWORD parameter, QByteArray const& value, bool inform)
{
    if (parameter >= mValues.size())
        return;
    // Stores directly, without TakeParameter or the MAX_VALUE_LENGTH check that messages go
    // through.
    mValues[parameter] = value;
    if (inform)
        Inform(parameter, value);
}

void cUnitStandInObject::QueueLink(char const* source, UWORD sourceMethod, char const* destination,
                                   UWORD destinationMethod, bool sync)
{
    if (gSystemBuilder == nullptr)
        return;
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand(source, sourceMethod, destination, destinationMethod, sync), false);
}

void cUnitStandInObject::SendReply(cTWNetMessage const& request, UWORD method, QByteArray const& data)
{
    cTWNetMessage m(UWORD(data.size()));
    m.mConnectionId = request.mConnectionId;
    // The asker's handle becomes the destination, and its connection id is taken over above so
    // that the reply returns the way the request came.
    m.mDestination = request.mSource;
    m.mSource = GetHandle();
    m.mMethod = method;
    if (!data.isEmpty())
        std::memcpy(m.GetDataBuffer(), data.constData(), size_t(data.size()));
    SyscallSendMessage(m);
}
