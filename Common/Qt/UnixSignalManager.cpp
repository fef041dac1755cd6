/*
 * Carries termination signals out of signal context into the Qt event loop through a socket pair.
 * UnixSignalHandler writes to descriptor 0, the notifier sees descriptor 1 become readable, and
 * HandleSigInt reads the value and asks the application to quit. The pair is static and shared by
 * handler and manager. A signal that arrives before a manager has created it is dropped, so
 * construct the manager before calling SetUpUnixHandler.
 */
#include "UnixSignalManager.h"

#include "TWNet/Core/Trace.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

int cUnixSignalManager::SignalFileDescriptor[2] = {-1, -1};

cUnixSignalManager::cUnixSignalManager(QObject* parent) : QObject(parent)
{
    // The pair lives as long as the process: a handler installed once may fire at any time.
    if (SignalFileDescriptor[0] < 0 || SignalFileDescriptor[1] < 0) {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
            TRACE_ERR("Couldn't create signal socketpair");
        } else {
            // The handler must never block, even when signals arrive faster than they are read.
            int flags = ::fcntl(fds[0], F_GETFL);
            if (flags >= 0)
                ::fcntl(fds[0], F_SETFL, flags | O_NONBLOCK);
            ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
            ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
            // The handler tests only descriptor 0, so that one is published last, when its peer is
            // already stored.
            SignalFileDescriptor[1] = fds[1];
            SignalFileDescriptor[0] = fds[0];
        }
    }
    if (SignalFileDescriptor[1] >= 0) {
        mSignalNotifier = new QSocketNotifier(SignalFileDescriptor[1], QSocketNotifier::Read, this);
        connect(mSignalNotifier, &QSocketNotifier::activated, this, &cUnixSignalManager::HandleSigInt);
    }
}

cUnixSignalManager::~cUnixSignalManager()
{
    delete mSignalNotifier;
    mSignalNotifier = nullptr;
}

int cUnixSignalManager::SetUpUnixHandler()
{
    static const int handledSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1};
    struct sigaction action;
    action.sa_handler = cUnixSignalManager::UnixSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (int sig : handledSignals) {
        if (::sigaction(sig, &action, nullptr) != 0) {
            TRACE_ERR("Error setting up unix signal handler");
            return 1;
        }
    }
    return 0;
}

void cUnixSignalManager::UnixSignalHandler(int signal)
{
    // Catching SIGUSR1 and returning replaces its default action, which would end the process.
    if (signal == SIGUSR1)
        return;
    // The handler can interrupt code between a system call and its errno test, so the value write
    // may change is put back at the end.
    int savedErrno = errno;
    int32_t value = signal;
    int fd = SignalFileDescriptor[0];
    if (fd >= 0) {
        ssize_t written = ::write(fd, &value, sizeof(value));
        (void)written;
    }
    errno = savedErrno;
}

void cUnixSignalManager::HandleSigInt()
{
    if (mSignalNotifier)
        mSignalNotifier->setEnabled(false);
    int32_t value = 0;
    ssize_t got = ::read(SignalFileDescriptor[1], &value, sizeof(value));
    (void)got;
    QCoreApplication::quit();
    if (mSignalNotifier)
        mSignalNotifier->setEnabled(true);
}
