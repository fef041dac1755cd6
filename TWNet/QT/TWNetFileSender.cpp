/*
 * Works through a queue of file paths, sending each file to one receiver as a chain of messages
 * driven by the receiver's answers. SendFiles raises mStarted, the next ActionTick sends the first
 * piece through SendNextMessage, and an awaited M_REPLY_OK reaching HandleAnswer sends the
 * following one. ActionTick also counts down the wait for an answer. A refusal, a time-out or a
 * read error sets mError and CancelSend sets mCancelled; neither is cleared again, so nothing more
 * of the queue is sent. The two concrete senders differ in how they learn the receiver's address.
 */
#include "TWNetFileSender.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QMetaType>
#include <QMutexLocker>

#include <algorithm>

cTWNetFileSenderBase::cTWNetFileSenderBase(UWORD method, UWORD receiverConnectionId, UWORD receiverHandle,
                                           bool receiverReady)
    : mReceiverReady(receiverReady), mFirstMethod(method), mFollowOnMethod(method),
      mReceiverConnectionId(receiverConnectionId), mReceiverHandle(receiverHandle)
{
    qRegisterMetaType<UBYTE>("UBYTE");
}

cTWNetFileSenderBase::~cTWNetFileSenderBase() { delete mTransfer; }

void cTWNetFileSenderBase::SendFiles(QStringList paths)
{
    QMutexLocker lock(&mMutex);
    mQueue.append(paths);
    mStarted = true;
    emit filesRemainingChanged();
}

// SendNextMessage reads the methods afresh for each message, so a change made in mid-file applies
// from the next message on.
void cTWNetFileSenderBase::SetFileTransferParameter(UWORD method)
{
    QMutexLocker lock(&mMutex);
    mFirstMethod = method;
    mFollowOnMethod = method;
}

void cTWNetFileSenderBase::SetDualFileTransferParameter(UWORD first, UWORD second)
{
    QMutexLocker lock(&mMutex);
    mFirstMethod = first;
    mFollowOnMethod = second;
}

void cTWNetFileSenderBase::SetReplyTimeoutTicks(int ticks)
{
    QMutexLocker lock(&mMutex);
    // At least 1, because ActionTickBase takes a count of 0 as no wait running and would never
    // time out.
    mReplyTimeoutTicks = std::max(1, ticks);
}

bool cTWNetFileSenderBase::uploadingFiles()
{
    QMutexLocker lock(&mMutex);
    // mTransfer is gone once a file's last message is out, so mAwaitingLastAnswer keeps this true
    // until that message is answered.
    return !mCancelled && !mError && (mTransfer || !mQueue.isEmpty() || mAwaitingLastAnswer);
}

float cTWNetFileSenderBase::fileProgress()
{
    QMutexLocker lock(&mMutex);
    return mTransfer ? mTransfer->Progress() : 0.0f;
}

UBYTE cTWNetFileSenderBase::filesRemaining()
{
    QMutexLocker lock(&mMutex);
    // Clamped, not wrapped: 300 queued paths read as 255, where a plain cast would give 44. The
    // file being sent has already left the queue.
    return static_cast<UBYTE>(std::min(mQueue.size(), 0xFF));
}

QStringList cTWNetFileSenderBase::FilePathsRemaining()
{
    QMutexLocker lock(&mMutex);
    return mQueue;
}

bool cTWNetFileSenderBase::IsCancelled()
{
    QMutexLocker lock(&mMutex);
    return mCancelled;
}

bool cTWNetFileSenderBase::IsInError()
{
    QMutexLocker lock(&mMutex);
    return mError;
}

bool cTWNetFileSenderBase::IsReceiverReady()
{
    QMutexLocker lock(&mMutex);
    return mReceiverReady;
}

void cTWNetFileSenderBase::SendMessage(cTWNetMessage& message)
{
    message.mConnectionId = mReceiverConnectionId;
    message.mDestination = mReceiverHandle;
    message.mSource = SenderHandle();
    SyscallSendMessage(message);
}

bool cTWNetFileSenderBase::SendNextMessage(cTWNetMessage& message)
{
    if (mCancelled || mError || !mReceiverReady || mAwaitingAnswer)
        return false;
    while (!mTransfer) {
        if (mQueue.isEmpty())
            return false;
        // A file that cannot be opened is dropped (and reported), so that the queue moves on.
        QString path = mQueue.takeFirst();
        mTransfer = cTWNetFileTransfer::Construct(path);
        emit filesRemainingChanged();
        if (!mTransfer)
            emit errorEncountered();
    }
    // Chosen before packing, since PackMessage marks the header as done: a file of three messages
    // goes out with first, follow-on, follow-on.
    message.mMethod = mTransfer->IsHeaderDone() ? mFollowOnMethod : mFirstMethod;
    if (!mTransfer->IsDone() && !mTransfer->PackMessage(message)) {
        // Reading failed: the receiver is told to drop the file rather than being sent a
        // piece of it that was never read.
        delete mTransfer;
        mTransfer = nullptr;
        // cTWNetFileTransfer takes an empty message as a cancellation. With mError set,
        // HandleAnswer swallows the M_REPLY_FAIL it draws, so the error is reported once.
        message.SetLength(0);
        message.mMethod = mFollowOnMethod;
        SendMessage(message);
        mError = true;
        mReplyTimeout = 0;
        emit fileProgressChanged();
        emit errorEncountered();
        return false;
    }
    mReplyTimeout = mReplyTimeoutTicks;
    mAwaitingAnswer = true;
    SendMessage(message);
    if (mTransfer->IsDone()) {
        delete mTransfer;
        mTransfer = nullptr;
        mAwaitingLastAnswer = true;
    }
    emit fileProgressChanged();
    return true;
}

// Needs the mutex held. Paths still in mQueue stay there, so FilePathsRemaining() can tell what
// was not started; the file in progress is not among them.
void cTWNetFileSenderBase::Fail()
{
    mError = true;
    mAwaitingAnswer = false;
    mAwaitingLastAnswer = false;
    mReplyTimeout = 0;
    if (mTransfer) {
        delete mTransfer;
        mTransfer = nullptr;
        emit fileProgressChanged();
    }
    emit errorEncountered();
}

void cTWNetFileSenderBase::ActionTickBase()
{
    // Zero means that no wait is running. A count of 3 goes to 2, then 1, and fails on the third
    // tick.
    if (mReplyTimeout > 0 && --mReplyTimeout == 0) {
        TRACE_ERR("No answer during file transfer within %d ticks", mReplyTimeoutTicks);
        mReceiverReady = false;
        Fail();
    }
}

void cTWNetFileSenderBase::ActionTick()
{
    QMutexLocker lock(&mMutex);
    ActionTickBase();
    if (mStarted) {
        mStarted = false;
        // While a message awaits its answer the answer moves the queue on.
        if (!mAwaitingAnswer)
            SendNextMessage(mMessage);
    }
}

bool cTWNetFileSenderBase::HandleAnswer(cTWNetMessage& message)
{
    if (!mReceiverReady || (message.mMethod != M_REPLY_OK && message.mMethod != M_REPLY_FAIL))
        return false;
    if (message.mConnectionId != mReceiverConnectionId || message.mSource != mReceiverHandle) {
        TRACE_ERR("File transfer answer %u from connection %u, handle %u ignored: not the receiver",
                  static_cast<unsigned>(message.mMethod), static_cast<unsigned>(message.mConnectionId),
                  static_cast<unsigned>(message.mSource));
        return true;
    }
    if (message.mMethod == M_REPLY_FAIL) {
        if (!mError) {
            TRACE_ERR("Failure during file transfer");
            Fail();
        }
        return true;
    }
    // An M_REPLY_OK that is not awaited, such as one arriving after a cancel, must not push a
    // piece out.
    if (mCancelled || mError || !mAwaitingAnswer)
        return true;
    mAwaitingAnswer = false;
    mReplyTimeout = 0;
    if (mAwaitingLastAnswer) {
        mAwaitingLastAnswer = false;
        // Emitted before the next file is begun and with the mutex held: a directly connected slot
        // may call SendFiles or CancelSend, and SendNextMessage below sees the result.
        emit Finished();
    }
    SendNextMessage(mMessage);
    return true;
}

void cTWNetFileSenderBase::EntrypointMessage(cTWNetMessage& message)
{
    QMutexLocker lock(&mMutex);
    HandleAnswer(message);
}

// Needs the mutex held. Paths queued before the receiver was known start from here, as ActionTick
// may have used up mStarted without sending anything.
void cTWNetFileSenderBase::ReceiverFound(UWORD connectionId, UWORD handle)
{
    mReceiverConnectionId = connectionId;
    mReceiverHandle = handle;
    mReceiverReady = true;
    if (!mQueue.isEmpty() && !mCancelled)
        SendNextMessage(mMessage);
}

void cTWNetFileSenderBase::CancelSend()
{
    QMutexLocker lock(&mMutex);
    if (mCancelled || mError)
        return;
    // Once the last message of the last queued file is out there is nothing to take back, even
    // while its answer is pending.
    if (!mTransfer && mQueue.isEmpty())
        return;
    mQueue.clear();
    emit filesRemainingChanged();
    mCancelled = true;
    delete mTransfer;
    mTransfer = nullptr;
    mAwaitingAnswer = false;
    mAwaitingLastAnswer = false;
    mReplyTimeout = 0;
    emit fileProgressChanged();
    mMessage.SetLength(0);
    mMessage.mMethod = mFollowOnMethod;
    SendMessage(mMessage);
}

// ---------------------------------------------------------------------------------------

cTWNetFileSender::cTWNetFileSender(char const* name, char const* receiverName, UWORD method)
    : cTWNetFileSenderBase(method), cSeekObject(name, 0, true, 0)
{
    // Held across the seek, so that a FoundObject call on another thread waits until SeekObject
    // has returned.
    QMutexLocker lock(&mMutex);
    SeekObject(receiverName);
}

// Unregister runs while the object is still whole: the base holding the mutex and the transfer is
// destroyed last.
cTWNetFileSender::~cTWNetFileSender() { Unregister(); }

void cTWNetFileSender::FoundObject(char const* name, UWORD connectionId, UWORD handle)
{
    QMutexLocker lock(&mMutex);
    if (connectionId == INVALID_CONNECTION_ID && handle == INVALID_HANDLE)
        TRACE_ERR("File receiver \"%s\" not found", name ? name : "");
    ReceiverFound(connectionId, handle);
}

void cTWNetFileSender::EntrypointMessage(cTWNetMessage& message)
{
    QMutexLocker lock(&mMutex);
    if (!HandleAnswer(message))
        cSeekObject::EntrypointMessage(message);
}

void cTWNetFileSender::ActionTick() { cTWNetFileSenderBase::ActionTick(); }

void cTWNetFileSender::UnregisterAndDeleteLater()
{
    Unregister();
    deleteLater();
}

// ---------------------------------------------------------------------------------------

cTWNetFileSenderWithoutSeek::cTWNetFileSenderWithoutSeek(char const* name, UWORD receiverConnectionId,
                                                         UWORD receiverHandle, UWORD method)
    : cTWNetFileSenderBase(method, receiverConnectionId, receiverHandle, true), cNetObject(name, 0, true)
{
}

cTWNetFileSenderWithoutSeek::~cTWNetFileSenderWithoutSeek() { Unregister(); }

void cTWNetFileSenderWithoutSeek::EntrypointMessage(cTWNetMessage& message)
{
    QMutexLocker lock(&mMutex);
    // After a time-out mReceiverReady is false and HandleAnswer returns false for answers too,
    // which is why they are filtered out below.
    if (HandleAnswer(message))
        return;
    // Late answers after a time-out are dropped quietly.
    if (message.mMethod == M_REPLY_OK || message.mMethod == M_REPLY_FAIL)
        return;
    cNetObject::EntrypointMessage(message);
}

void cTWNetFileSenderWithoutSeek::ActionTick() { cTWNetFileSenderBase::ActionTick(); }

void cTWNetFileSenderWithoutSeek::UnregisterAndDeleteLater()
{
    Unregister();
    deleteLater();
}
