#pragma once
// Work that must not block its caller runs on a thread of its own: the controller owns the
// QThread and lives with its owner; the worker is moved onto the thread, told when the
// thread has started, and deleted on that thread when it ends.
#include <QObject>
#include <QThread>

class cThreadWorker : public QObject
{
    Q_OBJECT
public:
    explicit cThreadWorker(QObject* parent = nullptr) : QObject(parent) {}
    ~cThreadWorker() override = default;

public slots:
    // Runs on the worker's thread once the thread has started.
    virtual void InitOnThread() {}
};

class cThreadController : public QObject
{
    Q_OBJECT
public:
    explicit cThreadController(QThread::Priority priority = QThread::NormalPriority);
    // Quits the thread's event loop and waits for the thread to end. The worker is deleted
    // on its own thread as the thread finishes. Never delete a controller from its own
    // worker thread.
    ~cThreadController() override;

    // Moves the worker to the thread, arranges InitOnThread at start and deletion at finish,
    // and starts the thread. Call once, from the owner's thread.
    void SetThreadWorkerAndStartThread(cThreadWorker* worker);

    QThread* Thread() { return &mThread; }

private:
    QThread mThread;
    QThread::Priority mPriority;
};
