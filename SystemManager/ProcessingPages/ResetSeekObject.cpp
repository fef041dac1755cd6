#include "SystemManager/ProcessingPages/ResetSeekObject.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/TWNetMessage.h"

cResetSeekObject::cResetSeekObject(char const* name) : cSeekObject(name, 0, false, 0) {}

cResetSeekObject::~cResetSeekObject() { Unregister(); }

void cResetSeekObject::Link(char const* path)
{
    cSyscallMessagesPollLocker lock;
    mFound = false;
    mConnectionId = 0xFFFF;
    mHandle = 0xFFFF;
    if (path && *path)
        SeekObject(path);
}

void cResetSeekObject::SendResetMessage()
{
    cSyscallMessagesPollLocker lock;
    if (mFound)
        Send();
    else
        mResetPending = true;
}

void cResetSeekObject::FoundObject(char const*, UWORD connectionId, UWORD handle)
{
    if (connectionId == 0xFFFF)
        return;
    mConnectionId = connectionId;
    mHandle = handle;
    mFound = true;
    if (mResetPending) {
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

void cResetSeekObject::Send()
{
    cTWNetMessage message;
    message.mConnectionId = mConnectionId;
    message.mDestination = mHandle;
    message.mSource = GetHandle();
    message.mMethod = M_ALL_COPY_DEFAULT_TO_CURRENT_STORE;
    SyscallSendMessage(message);
}
