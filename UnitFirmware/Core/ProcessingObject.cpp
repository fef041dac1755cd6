/*
 * Routes the messages of a processing object: parameter messages go to the derived class and are
 * then echoed, while status and default requests go to its virtual operations. Whatever these
 * decline falls back to OtherMessage() or cNetObject. Incoming records are read through a reader
 * that checks each field against the message length. Sync answers, replies and announcements are
 * all built in the one mOutgoing message, so its contents last only until the next send.
 */
#include "UnitFirmware/Core/ProcessingObject.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

bool cRecordReader::Take(int n)
{
    // The failure is sticky: after a word that does not fit, a single byte that would still fit is
    // refused too, so later fields cannot be read from the wrong place. The offset is left alone
    // here; the callers advance it after a successful check.
    if (mFailed || !mMessage.HasBytes(mOffset, n)) {
        mFailed = true;
        return false;
    }
    return true;
}

UBYTE cRecordReader::Byte()
{
    if (!Take(1))
        return 0;
    return mMessage.GetDataBufferUBYTE(mOffset++);
}

UWORD cRecordReader::Word()
{
    if (!Take(2))
        return 0;
    UWORD const value = mMessage.GetDataBufferUWORD(mOffset);
    mOffset += 2;
    return value;
}

ULONG cRecordReader::Long()
{
    if (!Take(4))
        return 0;
    ULONG const value = mMessage.GetDataBufferULONG(mOffset);
    mOffset += 4;
    return value;
}

void cRecordReader::Skip(int n)
{
    if (Take(n))
        mOffset += n;
}

cProcessingObject::cProcessingObject(char const* name, UWORD numberOfParameters, bool tick)
    : cNetObject(name, numberOfParameters, tick), mOutgoing(16)
{
}

cProcessingObject::~cProcessingObject() = default;

void cProcessingObject::EntrypointMessage(cTWNetMessage& message)
{
    UWORD const method = message.mMethod;
    if (IsParameterMethod(method)) {
        // The flag is saved and restored because handling one parameter may lead to another
        // message entering this same object. Without that, a DoNotEcho() meant for the inner
        // message would also silence the outer one.
        bool const outer = mEcho;
        mEcho = true;
        // The class stores and applies the value before the echo goes out, so a subscriber that
        // reacts to the echo finds the new value here.
        if (!ParameterMessage(static_cast<UWORD>(method - PARAMETER_BASE), message))
            cNetObject::EntrypointMessage(message);
        else if (mEcho)
            InformOtherObjects(message);
        mEcho = outer;
        return;
    }
    switch (method) {
    case M_ALL_GET_CURRENT_STORE: {
        cRecordWriter record;
        if (GetStatusRecord(record))
            SendReply(message, record.Bytes());
        else
            OtherMessage(message);
        return;
    }
    case M_ALL_SET_CURRENT_STORE:
        if (!SetStatus(message, true))
            OtherMessage(message);
        return;
    case M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED:
        // A protected object drops the request silently. One without a status record goes on, so
        // that OtherMessage() can deal with it.
        if (mRecallFilter && HasStatusRecord())
            return;
        if (!SetStatus(message, false))
            OtherMessage(message);
        return;
    case M_ALL_COPY_DEFAULT_TO_CURRENT_STORE:
        if (!CopyDefaults())
            OtherMessage(message);
        return;
    default:
        OtherMessage(message);
    }
}

void cProcessingObject::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    cRecordWriter value;
    // The answer carries the subscriber's method number, not this object's own. A crossover level
    // linked from 4096 to mixer gain 28928 is therefore sent as 28928.
    if (IsParameterMethod(sourceMethod) && ParameterValue(static_cast<UWORD>(sourceMethod - PARAMETER_BASE), value)) {
        SendValue(connectionId, handle, destinationMethod, value.Bytes());
        return;
    }
    cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
}

void cProcessingObject::SendValue(UWORD connectionId, UWORD destination, UWORD method, QByteArray const& value)
{
    mOutgoing.SetLength(static_cast<UWORD>(value.size()));
    for (int i = 0; i < value.size(); ++i)
        mOutgoing.SetDataBufferUBYTE(static_cast<UBYTE>(value[i]), i);
    mOutgoing.mConnectionId = connectionId;
    mOutgoing.mDestination = destination;
    mOutgoing.mSource = GetHandle();
    mOutgoing.mMethod = method;
    SyscallSendMessage(mOutgoing);
}

void cProcessingObject::Inform(UWORD parameter, QByteArray const& value)
{
    // Leaving before mOutgoing is filled saves the copy when nobody listens.
    if (!HasSubscribers(static_cast<UWORD>(PARAMETER_BASE + parameter)))
        return;
    mOutgoing.SetLength(static_cast<UWORD>(value.size()));
    for (int i = 0; i < value.size(); ++i)
        mOutgoing.SetDataBufferUBYTE(static_cast<UBYTE>(value[i]), i);
    InformOutgoing(parameter);
}

void cProcessingObject::InformOutgoing(UWORD parameter)
{
    mOutgoing.mConnectionId = 0xFFFF;
    mOutgoing.mDestination = 0xFFFF;
    mOutgoing.mSource = GetHandle();
    mOutgoing.mMethod = static_cast<UWORD>(PARAMETER_BASE + parameter);
    InformOtherObjects(mOutgoing);
}

// A single byte or word is written into the message as it is: a fader move informs of up to
// a few hundred read-outs, most of which nobody subscribes to.
void cProcessingObject::InformByte(UWORD parameter, UBYTE value)
{
    if (!HasSubscribers(static_cast<UWORD>(PARAMETER_BASE + parameter)))
        return;
    mOutgoing.SetLength(1);
    mOutgoing.SetDataBufferUBYTE(value, 0);
    InformOutgoing(parameter);
}

void cProcessingObject::InformWord(UWORD parameter, UWORD value)
{
    if (!HasSubscribers(static_cast<UWORD>(PARAMETER_BASE + parameter)))
        return;
    mOutgoing.SetLength(2);
    mOutgoing.SetDataBufferUWORD(value, 0);
    InformOutgoing(parameter);
}

bool cProcessingObject::IsShortValue(UWORD parameter, cTWNetMessage const& message, bool word)
{
    // True means the message was refused, so the caller returns at once without storing anything.
    if (word ? HasWord(message) : HasByte(message))
        return false;
    TRACE_ERR("%s - parameter %d of %d bytes; ignored", GetName(), parameter, message.GetLength());
    DoNotEcho();
    return true;
}

void cProcessingObject::InformGain(UWORD parameter, SWORD gain)
{
    InformWord(parameter, GainToUWORD(gain));
}

QByteArray cProcessingObject::StatusRecord() const
{
    cRecordWriter record;
    return GetStatusRecord(record) ? record.Bytes() : QByteArray();
}

void cProcessingObject::SendReply(cTWNetMessage const& request, QByteArray const& data)
{
    SendValue(request.mConnectionId, request.mSource, M_REPLY_OK, data);
}

SWORD AddGains(SWORD a, SLONG b)
{
    // Off is tested before adding, otherwise a gain could lift it: -32767 plus 1000 stays -32767
    // instead of becoming -31767. At the top, 32000 plus 1000 is held at 32767.
    if (a <= -32767)
        return -32767;
    SLONG const sum = SLONG(a) + b;
    if (sum <= -32767)
        return -32767;
    if (sum > 32767)
        return 32767;
    return static_cast<SWORD>(sum);
}

void cProcessingObject::SetTrackingChanges(cTWNetMessage const& request)
{
    cRecordReader reader(request);
    UBYTE const on = reader.Byte();
    // A request without data leaves both flags as they were; a valid one clears the changed flag
    // whether it turns tracking on or off.
    if (reader.Failed()) {
        TRACE_ERR("%s - tracking request without data; ignored", GetName());
        return;
    }
    mTrackingChanges = on != 0;
    mChangedSinceTracking = false;
}

void cProcessingObject::UpdateCurrentStore(cTWNetMessage const& request)
{
    // Answering does not clear the changed flag, so after a change each further request gets the
    // full record until tracking is set again.
    if (mTrackingChanges && !mChangedSinceTracking) {
        ReplyFail(request);
        return;
    }
    cRecordWriter record;
    GetStatusRecord(record);
    SendReply(request, record.Bytes());
}

int cProcessingObject::ReadStatusVersion(cRecordReader& reader, cTWNetMessage const& message, int length) const
{
    // The length counts the version byte, as nothing has been read yet. Checking first keeps -1
    // distinct from every real version, 0 included.
    if (!reader.Has(length)) {
        TRACE_ERR("%s - status of %d bytes, %d expected; ignored", GetName(), message.GetLength(), length);
        return -1;
    }
    return reader.Byte();
}
