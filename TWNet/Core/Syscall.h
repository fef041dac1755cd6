#pragma once
// The syscall interface: free functions through which objects send messages without
// knowing whether the destination is local or on the other end of a connection.
#include "TWNetTypes.h"
#include <QString>

class cTWNetMessage;
class cRegistryRouter;
class cSystemBuilder;


class cConnectionTerminatedBehaviourDelegate
{
public:
    enum eConnectionTerminatedBehaviour {
        GIVE_UP_CURRENT_COMMAND = 0,   // give up the head command when it names the ended host
        ABORT_ALL_COMMANDS = 1,        // drop every queued link command
    };
    virtual ~cConnectionTerminatedBehaviourDelegate();
    virtual eConnectionTerminatedBehaviour ConnectionTerminatedBehaviour(UWORD connectionId, bool lostComms) = 0;
};
typedef cConnectionTerminatedBehaviourDelegate::eConnectionTerminatedBehaviour eConnectionTerminatedBehaviour;

extern cRegistryRouter* gRegistryRouter;
extern cSystemBuilder* gSystemBuilder;

void InitialiseSyscall(eConnectionTerminatedBehaviour behaviour, bool createSystemBuilder);
void NetworkInitialise();
void SetSystemBuilder(cSystemBuilder* builder);
void UninitialiseSyscall();

void SyscallSendMessage(cTWNetMessage& message);
void SyscallSendDatagramMessage(cTWNetMessage const& message);
void SendNetworkMessage(cTWNetMessage const& message);
void SendNetworkDatagramMessage(cTWNetMessage const& message);
UWORD NetworkFindConnection(char const* host);
QString NetworkGetHostNameFromConnId(UWORD connectionId);

bool SyscallGetStartTicks();
void SyscallSetStartTicks(bool on);
u32 SyscallGetNumberOfMessagesInBuffer();
void SyscallMessagesPollLock();
void SyscallMessagesPollUnLock();
// The lock if it comes within the time; on true, release it with SyscallMessagesPollUnLock.
// For a thread that must not block for ever on a holder that waits for that thread to end.
bool SyscallMessagesPollTryLock(int timeoutMs);

// Wakes the message-poll thread (after a message was queued). Costs one atomic load while
// that thread is awake.
void SyscallWakeMessagePoll();
// Whether the message-poll thread sleeps (or is about to): a wake would cost a system call.
bool SyscallMessagePollAsleep();
// The message-poll thread's sleep: returns once stay() is false, after a wake or at once.
// stay is asked again after every wake; a wake that comes between its last look and the sleep
// itself is never lost.
void SyscallMessagePollSleep(bool (*stay)(void*), void* context);

// Scoped message-poll lock for threads other than the message-poll thread.
class cSyscallMessagesPollLocker
{
public:
    cSyscallMessagesPollLocker() { SyscallMessagesPollLock(); }
    ~cSyscallMessagesPollLocker() { SyscallMessagesPollUnLock(); }
    cSyscallMessagesPollLocker(cSyscallMessagesPollLocker const&) = delete;
    cSyscallMessagesPollLocker& operator=(cSyscallMessagesPollLocker const&) = delete;
};
