#pragma once
// Turns the process's Unix termination signals into an orderly quit of the Qt event loop.
// The signal handler only writes the signal number to a socket; the manager reads it on the
// thread that owns it and quits the application there.
#include <QObject>

class QSocketNotifier;

class cUnixSignalManager : public QObject
{
    Q_OBJECT
public:
    explicit cUnixSignalManager(QObject* parent = nullptr);
    ~cUnixSignalManager() override;

    // Installs UnixSignalHandler for SIGHUP, SIGINT, SIGQUIT, SIGTERM and SIGUSR1.
    // Returns 0 when all succeed, 1 at the first failure.
    static int SetUpUnixHandler();
    static void UnixSignalHandler(int signal);

    // [0] is written by the signal handler, [1] is read by the manager; -1 while not created.
    static int SignalFileDescriptor[2];

public slots:
    void HandleSigInt();

private:
    QSocketNotifier* mSignalNotifier = nullptr;
};
