#include "UnitFirmware/Core/UnitStandInObject.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

#include <cstring>


cUnitStandInObject::cUnitStandInObject(char const* name, UWORD numberOfParameters, bool scan)
    : cNetObject(name, numberOfParameters, scan), mValues(numberOfParameters)
{
}

cUnitStandInObject::~cUnitStandInObject() { Unregister(); }

void cUnitStandInObject::EntrypointMessage(cTWNetMessage& message)
{
    if (IsParameterMethod(message.mMethod)) {
        UWORD const parameter = UWORD(message.mMethod - PARAMETER_BASE);
        if (message.GetLength() > MAX_VALUE_LENGTH) {
            TRACE_ERR("%s: parameter %d value of %d bytes refused", GetName(), parameter, message.GetLength());
            return;
        }
        if (ParameterMessage(parameter, message))
            InformOtherObjects(message);
        return;
    }
    switch (message.mMethod) {
    case M_ALL_SET_CURRENT_STORE:
    case M_ALL_GET_CURRENT_STORE:
    case M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED:
        StatusMessage(message);
        return;
    case M_REPLY_OK:
    case M_REPLY_FAIL:
        return;
    default:
        cNetObject::EntrypointMessage(message);
    }
}

bool cUnitStandInObject::ParameterMessage(UWORD parameter, cTWNetMessage& message)
{
    mValues[parameter] = QByteArray(reinterpret_cast<char const*>(message.GetDataBuffer()), message.GetLength());
    return true;
}

void cUnitStandInObject::StatusMessage(cTWNetMessage& message)
{
    if (message.mMethod == M_ALL_GET_CURRENT_STORE) {
        ReplyFail(message);
        return;
    }
    TRACE("%s keeps no status record; method %d ignored", GetName(), message.mMethod);
}

void cUnitStandInObject::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                         UWORD sourceMethod)
{
    if (!IsParameterMethod(sourceMethod)) {
        cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    QByteArray const& value = mValues[sourceMethod - PARAMETER_BASE];
    if (value.isEmpty())
        return;   // nothing known yet
    cTWNetMessage m(UWORD(value.size()));
    m.mConnectionId = connectionId;
    m.mDestination = handle;
    m.mSource = GetHandle();
    m.mMethod = destinationMethod;
    std::memcpy(m.GetDataBuffer(), value.constData(), size_t(value.size()));
    SyscallSendMessage(m);
}

QByteArray cUnitStandInObject::GetParameterValue(UWORD parameter) const
{
    return parameter < mValues.size() ? mValues[parameter] : QByteArray();
}

void cUnitStandInObject::SetParameterValue(UWORD parameter, QByteArray const& value, bool inform)
{
    if (parameter >= mValues.size())
        return;
    mValues[parameter] = value;
    if (inform)
        Inform(parameter, value);
}

void cUnitStandInObject::Inform(UWORD parameter, QByteArray const& value)
{
    cTWNetMessage m(UWORD(value.size()));
    m.mConnectionId = INVALID_CONNECTION_ID;
    m.mSource = INVALID_HANDLE;
    m.mMethod = UWORD(PARAMETER_BASE + parameter);
    if (!value.isEmpty())
        std::memcpy(m.GetDataBuffer(), value.constData(), size_t(value.size()));
    InformOtherObjects(m);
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
    m.mDestination = request.mSource;
    m.mSource = GetHandle();
    m.mMethod = method;
    if (!data.isEmpty())
        std::memcpy(m.GetDataBuffer(), data.constData(), size_t(data.size()));
    SyscallSendMessage(m);
}
