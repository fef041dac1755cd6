/*
 * Runs a copy as a small state machine. Start looks up the source, FoundObject asks it for its
 * status, EntrypointMessage keeps the reply's data in mHeldMessage, and ProcessPastQueue then
 * looks up one destination after another, with FoundObject writing the held data to each. mMutex
 * guards the state, the queue, the source name and the tick count, and it is released before a
 * message is sent or a lookup begins.
 */
#include "SystemManager/ScenePages/CopyPasteSeekObject.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <cstring>

cCopyPasteSeekObject::cCopyPasteSeekObject(char const* name) : cSeekObject(name, 0, true, 0) {}

cCopyPasteSeekObject::~cCopyPasteSeekObject() { Unregister(); }

cCopyPasteSeekObject::eState cCopyPasteSeekObject::State()
{
    QMutexLocker lock(&mMutex);
    return mState;
}

bool cCopyPasteSeekObject::StartCopyPaste(char const* source, char const* destination)
{
    // A null destination gives an empty queue: the source is still read, then the copy goes idle
    // with nothing written.
    return Start(source, destination ? std::vector<std::string>{destination} : std::vector<std::string>{});
}

bool cCopyPasteSeekObject::StartCopyPaste(char const* source, std::vector<std::string>& destinations)
{
    return Start(source, destinations);
}

bool cCopyPasteSeekObject::Start(char const* source, std::vector<std::string> const& destinations)
{
    if (!source || !*source) {
        TRACE_ERR("%s: copy without a source refused", GetName());
        return false;
    }
    {
        QMutexLocker lock(&mMutex);
        if (mState != IDLE) {
            TRACE_ERR("%s: copy of \"%s\" refused: a copy is still running", GetName(), source);
            return false;
        }
        mState = SEEKING_SOURCE;
        mPasteQueue = destinations;
        mSource = source;
        mWaitTicks = 0;
    }
    // Called with mMutex released, because FoundObject locks it again through State() and a QMutex
    // is not recursive by default.
    SeekObject(source);
    return true;
}

void cCopyPasteSeekObject::Abandon(char const* why)
{
    std::string source;
    {
        QMutexLocker lock(&mMutex);
        // Without this return a late failure, such as a lookup answered after the time-out, would
        // be counted a second time.
        if (mState == IDLE)
            return;
        source = mSource;
        // Counted before the copier shows idle, so whoever waits for idle sees the failure.
        ++mFailures;
        mState = IDLE;
        mPasteQueue.clear();
    }
    mFoundConnectionId = INVALID_CONNECTION_ID;
    mFoundHandle = INVALID_HANDLE;
    mFound = false;
    // A lookup still on its way is answered to nobody.
    mLookupPending = false;
    TRACE_ERR("%s: copy of \"%s\" abandoned: %s", GetName(), source.c_str(), why);
}

void cCopyPasteSeekObject::FoundObject(char const* name, UWORD connectionId, UWORD handle)
{
    mFoundConnectionId = connectionId;
    mFoundHandle = handle;
    mFound = true;
    if (connectionId == INVALID_CONNECTION_ID || handle == INVALID_HANDLE) {
        TRACE_ERR("%s: \"%s\" not found", GetName(), name);
        Abandon("an object was not found");
        return;
    }
    eState const state = State();
    if (state == SEEKING_SOURCE) {
        SendGetStatusMessage();
    } else if (state == PASTING) {
        SendSetStatusMessage();
        // Counts writes sent; no reply is waited for before the next destination is looked up.
        ++mPasted;
        ProcessPastQueue();
    }
}

void cCopyPasteSeekObject::SendGetStatusMessage()
{
    if (!mFound)
        return;
    mSystemMessage.mConnectionId = mFoundConnectionId;
    mSystemMessage.mDestination = mFoundHandle;
    mSystemMessage.mMethod = M_ALL_GET_CURRENT_STORE;
    mSystemMessage.SetLength(0);
    // The connection and handle stay set, since EntrypointMessage recognises the source's reply by
    // them.
    mFound = false;
    {
        QMutexLocker lock(&mMutex);
        mState = AWAITING_STATUS;
        mWaitTicks = 0;
    }
    SyscallSendMessage(mSystemMessage);
}

void cCopyPasteSeekObject::SendSetStatusMessage()
{
    // Just the address and method change from one destination to the next; the data copied from
    // the source's reply stays in place.
    mHeldMessage.mConnectionId = mFoundConnectionId;
    mHeldMessage.mDestination = mFoundHandle;
    mHeldMessage.mSource = mHandle;
    mHeldMessage.mMethod = M_ALL_SET_CURRENT_STORE;
    mFound = false;
    SyscallSendMessage(mHeldMessage);
}

void cCopyPasteSeekObject::CopyMessageDataBuffer(cTWNetMessage const& message)
{
    mHeldMessage.SetLength(message.GetLength());
    if (message.GetLength())
        std::memcpy(mHeldMessage.GetDataBuffer(), message.GetDataBuffer(), message.GetLength());
}

void cCopyPasteSeekObject::EntrypointMessage(cTWNetMessage& message)
{
    bool const fromSource = message.mConnectionId == mFoundConnectionId && message.mSource == mFoundHandle;
    // Replies from other senders, or while a lookup is pending, are left to the base class, so
    // that they are not taken for the source's status.
    if (State() == AWAITING_STATUS && fromSource && !mLookupPending) {
        if (message.mMethod == M_REPLY_OK) {
            CopyMessageDataBuffer(message);
            {
                QMutexLocker lock(&mMutex);
                mState = PASTING;
            }
            ProcessPastQueue();
            return;
        }
        if (message.mMethod == M_REPLY_FAIL) {
            Abandon("the source refused its status");
            return;
        }
    }
    cSeekObject::EntrypointMessage(message);
}

void cCopyPasteSeekObject::ProcessPastQueue()
{
    std::string next;
    {
        QMutexLocker lock(&mMutex);
        if (mPasteQueue.empty()) {
            mState = IDLE;
            mFoundConnectionId = INVALID_CONNECTION_ID;
            mFoundHandle = INVALID_HANDLE;
            mFound = false;
            return;
        }
        // Taken from the back: A, B, C are written in the order C, B, A.
        next = mPasteQueue.back();
        mPasteQueue.pop_back();
        // Each destination gets the full time-out for its own lookup.
        mWaitTicks = 0;
    }
    SeekObject(next.c_str());
}

void cCopyPasteSeekObject::ActionTick()
{
    bool expired;
    {
        QMutexLocker lock(&mMutex);
        expired = mState != IDLE && ++mWaitTicks >= TIMEOUT_TICKS;
    }
    // Abandon locks mMutex itself, so it has to wait until the block above has released it.
    if (expired)
        Abandon("no answer in time");
}
