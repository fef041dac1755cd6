/*
 * Joins an asynchronous object lookup with a command that may be asked for before the answer is
 * there. Link records the wanted path and starts the lookup, FoundObject stores the answer, and
 * SendResetMessage either sends at once or leaves a flag that FoundObject acts on. The wanted
 * path, the found ids and the flag are shared between threads, so the public methods take the
 * message-poll lock.
 */
#include "SystemManager/ProcessingPages/ResetSeekObject.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"

cResetSeekObject::cResetSeekObject(char const* name) : cSeekObject(name, 0, false, 0) {}

cResetSeekObject::~cResetSeekObject() { Unregister(); }

void cResetSeekObject::Link(char const* path)
{
    cSyscallMessagesPollLocker lock;
    // The old result is cleared before the new lookup, so a reset asked for in between waits
    // instead of going to the previous object.
    mFound = false;
    mConnectionId = INVALID_CONNECTION_ID;
    mHandle = INVALID_HANDLE;
    mWanted = path ? QByteArray(path) : QByteArray();
    // A pending lookup is answered first (one at a time): FoundObject then seeks this path.
    if (!mWanted.isEmpty() && !IsLookupPending())
        SeekObject(mWanted.constData());
}

void cResetSeekObject::SendResetMessage()
{
    cSyscallMessagesPollLocker lock;
    if (mFound)
        Send();
    else
        mResetPending = true;
}

void cResetSeekObject::FoundObject(char const* name, UWORD connectionId, UWORD handle)
{
    // Link to A, then to B while A is pending: the answer for A ends here and starts the lookup of
    // B. After a Link to an empty path nothing more is sought.
    if (mWanted != name) {
        // The answer to a path linked before: not the object wanted now.
        if (!mWanted.isEmpty())
            SeekObject(mWanted.constData());
        return;
    }
    // One invalid id is enough to count as a failed lookup.
    if (connectionId == INVALID_CONNECTION_ID || handle == INVALID_HANDLE) {
        if (mResetPending) {
            mResetPending = false;
            TRACE_ERR("\"%s\" not found: the reset asked for is dropped", mWanted.constData());
        } else {
            TRACE_ERR("\"%s\" not found: its reset is not available", mWanted.constData());
        }
        return;
    }
    mConnectionId = connectionId;
    mHandle = handle;
    mFound = true;
    if (mResetPending) {
        // Cleared before sending, so the reset goes out once.
        mResetPending = false;
        Send();
    }
}

bool cResetSeekObject::IsFound() const
{
    cSyscallMessagesPollLocker lock;
    return mFound;
}

bool cResetSeekObject::IsResetPending() const
{
    cSyscallMessagesPollLocker lock;
    return mResetPending;
}

bool cResetSeekObject::IsSeeking() const
{
    cSyscallMessagesPollLocker lock;
    // The pending lookup may still be the one for an older path; FoundObject then goes on to the
    // wanted one.
    return !mFound && !mWanted.isEmpty() && IsLookupPending();
}

UWORD cResetSeekObject::FoundConnectionId() const
{
    cSyscallMessagesPollLocker lock;
    return mConnectionId;
}

UWORD cResetSeekObject::FoundHandle() const
{
    cSyscallMessagesPollLocker lock;
    return mHandle;
}

void cResetSeekObject::Send()
{
    // Relies on the caller for the lock and for valid ids from a successful lookup.
    cTWNetMessage message;
    message.mConnectionId = mConnectionId;
    message.mDestination = mHandle;
    message.mSource = GetHandle();
    message.mMethod = M_ALL_COPY_DEFAULT_TO_CURRENT_STORE;
    message.SetLength(0);
    SyscallSendMessage(message);
}
