#pragma once
// Event-loop helpers for transport tests: every wait is bounded.
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

// Processes events (and delivers queued messages when pump is set) until done() holds or
// the time is up; returns done().
inline bool WaitUntil(std::function<bool()> const& done, int timeoutMs = 5000, bool pump = true)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (pump && gRegistryRouter) {
            SyscallMessagesPollLock();
            gRegistryRouter->SyscallPoll();
            SyscallMessagesPollUnLock();
        }
        QThread::usleep(500);
    }
    return true;
}

// Processes events for a while.
inline void Spin(int ms, bool pump = true)
{
    WaitUntil([] { return false; }, ms, pump);
}
