/*
 * Carries a text over network messages in both directions and remembers the last one in mText.
 * SendText encodes and sends a changed local text, EntrypointMessage decodes an incoming one,
 * signals a change and passes the message on, and UpdateNewObject sends the remembered text to a
 * single object. mTextMutex guards mText, which the GUI and message-poll threads share.
 */
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/StringNetObject.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

cStringNetObject::cStringNetObject(char const* name) : QObject(nullptr), cNetObject(name, 1, false, false) {}

// Unregisters while the overrides and mText still exist; by the time the base destructor runs they
// are gone.
cStringNetObject::~cStringNetObject() { Unregister(); }

QString cStringNetObject::GetText() const
{
    QMutexLocker lock(&mTextMutex);
    return mText;
}

QByteArray cStringNetObject::Encode(QString const& text)
{
    QByteArray bytes = text.toLocal8Bit();
    int const nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    // With the terminator the length is at most 65535, the largest a UWORD holds, so the casts to
    // UWORD cannot wrap.
    if (bytes.size() > MAX_TEXT_BYTES - 1)
        bytes.truncate(MAX_TEXT_BYTES - 1);
    return bytes;
}

void cStringNetObject::Fill(cTWNetMessage& message, QByteArray const& bytes) const
{
    message.SetLength(static_cast<UWORD>(bytes.size() + 1));
    for (int i = 0; i < bytes.size(); ++i)
        message.SetDataBufferUBYTE(static_cast<UBYTE>(bytes[i]), i);
    message.SetDataBufferUBYTE(0, bytes.size());
}

void cStringNetObject::SendText(QString const& text)
{
    {
        QMutexLocker lock(&mTextMutex);
        if (text == mText)
            return;
        mText = text;
    }
    // The text mutex is released by here, so it is not held while waiting for the message-poll
    // lock.
    QByteArray const bytes = Encode(text);
    cSyscallMessagesPollLocker lock;
    // With no handle nothing is sent, but mText already has the text for UpdateNewObject.
    if (GetHandle() == INVALID_HANDLE)
        return;
    cTWNetMessage message(static_cast<UWORD>(bytes.size() + 1));
    message.mConnectionId = LOCAL_CONNECTION_ID;
    message.mDestination = GetHandle();
    message.mSource = GetHandle();
    message.mMethod = TEXT_PARAMETER;
    Fill(message, bytes);
    InformOtherObjects(message);
}

void cStringNetObject::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod != TEXT_PARAMETER) {
        cNetObject::EntrypointMessage(message);
        return;
    }
    // The text ends at its terminator or at the end of the data, whichever comes first: a
    // message without a terminator is not read past its length.
    int const length = message.GetLength();
    QByteArray bytes;
    for (int i = 0; i < length; ++i) {
        UBYTE const b = message.GetDataBufferUBYTE(i);
        if (b == 0)
            break;
        bytes.append(static_cast<char>(b));
    }
    QString const text = QString::fromLocal8Bit(bytes);
    bool changed = false;
    {
        QMutexLocker lock(&mTextMutex);
        if (text != mText) {
            mText = text;
            changed = true;
        }
    }
    // Emitted after the mutex is released: a directly connected slot that calls GetText would
    // otherwise deadlock.
    if (changed)
        emit TextReceived(text);
    InformOtherObjects(message);
}

void cStringNetObject::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    if (sourceMethod != TEXT_PARAMETER) {
        cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    mSystemMessage.mConnectionId = connectionId;
    mSystemMessage.mDestination = handle;
    mSystemMessage.mMethod = destinationMethod;
    Fill(mSystemMessage, Encode(GetText()));
    SyscallSendMessage(mSystemMessage);
}
