#pragma once
// The network side of the program, brought up and taken down in the program's fixed order:
// the registry router and system builder, the connection table with lost-comms detection,
// the message-poll thread, the action tick, the unit finder (every find string the
// application listens for), and the application's own event-log server. main uses it, and
// so do the tests that run the application core in one process, so both see the same
// framework. The event logger, the GUI singletons and the system manager are not part of it.
#include <QString>

class cActionTickDriver;
class cEventLogServer;
class cSyscallThread;

class cApplicationFramework
{
public:
    cApplicationFramework() = default;
    ~cApplicationFramework();   // Stop() when still running
    cApplicationFramework(cApplicationFramework const&) = delete;
    cApplicationFramework& operator=(cApplicationFramework const&) = delete;

    // Up to the point where the system manager is created: syscall, connection table and
    // lost comms, message-poll thread (not yet polling), tick (timer running), the unit
    // finder (gMultiUnitFinder, also handed to the connection table) and the event-log
    // server. withDiscovery false leaves the finder out (gMultiUnitFinder stays null).
    void Start(bool withDiscovery = true);
    // Lets the message-poll thread deliver and the tick run (after the system manager exists).
    void StartPolling();
    // Takes down everything Start made, in the reverse order. The system manager must be gone.
    // The unit finder goes first (StopDiscovery), so that the system manager may be deleted
    // between the two.
    void StopDiscovery();
    void Stop();
    bool IsRunning() const { return mRunning; }

private:
    bool mRunning = false;
    cSyscallThread* mSyscall = nullptr;
    cActionTickDriver* mTick = nullptr;
    cEventLogServer* mEventLogServer = nullptr;
};
