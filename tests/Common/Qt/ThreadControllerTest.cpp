/*
 * Checks the controller that owns a thread and the worker living on it. The controller creates the
 * thread without starting it; handing over a worker starts the thread, calls InitOnThread there
 * and lets queued calls reach the worker. Destroying the controller deletes the worker on that
 * same thread and returns only afterwards. The workers note what happened in records or atomics,
 * which the test thread polls with a time limit.
 */
#include "Common/Qt/ThreadController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace thread_controller_test {

namespace {

// Holds what a worker saw. It belongs to the test and must outlive the controller, because the
// worker writes to it from its destructor.
struct sWorkerRecord
{
    // Guards the plain members. The atomics can also be polled without it.
    QMutex mutex;
    QThread* initThread = nullptr;
    QThread* destructorThread = nullptr;
    QThread::Priority initPriority = QThread::InheritPriority;
    std::atomic<int> initCalls{0};
    std::atomic<bool> destroyed{false};
};

class cRecordingWorker : public cThreadWorker
{
public:
    explicit cRecordingWorker(sWorkerRecord* record) : mRecord(record) {}
    ~cRecordingWorker() override
    {
        // Give a racing controller destructor every chance to return early.
        QThread::msleep(30);
        QMutexLocker lock(&mRecord->mutex);
        mRecord->destructorThread = QThread::currentThread();
        // Set last, so whoever sees it true also finds the destructor thread filled in.
        mRecord->destroyed = true;
    }
    void InitOnThread() override
    {
        QMutexLocker lock(&mRecord->mutex);
        mRecord->initThread = QThread::currentThread();
        mRecord->initPriority = QThread::currentThread()->priority();
        // Raised last, so a test that has waited for the count can rely on the thread noted above.
        ++mRecord->initCalls;
    }

private:
    sWorkerRecord* mRecord;
};

bool WaitFor(const std::atomic<int>& value, int expected, int timeoutMs = 2000)
{
    QElapsedTimer timer;
    timer.start();
    while (value.load() != expected && timer.elapsed() < timeoutMs)
        QThread::msleep(2);
    // The value is read once more after the loop, so a change that comes just at the time limit
    // still counts.
    return value.load() == expected;
}

} // namespace

TEST(ThreadController, WorkerStartsAndDiesOnItsOwnThreadBeforeControllerIsGone)
{
    sWorkerRecord record;
    QThread* workerThread = nullptr;
    {
        cThreadController controller(QThread::LowPriority);
        // Kept only for its address: once the controller is gone the pointer is compared but no
        // longer followed.
        workerThread = controller.Thread();
        EXPECT_FALSE(workerThread->isRunning());
        // The controller takes over the worker, so the test does not delete it.
        controller.SetThreadWorkerAndStartThread(new cRecordingWorker(&record));
        ASSERT_TRUE(WaitFor(record.initCalls, 1));
        EXPECT_TRUE(workerThread->isRunning());
        EXPECT_EQ(controller.Thread()->priority(), QThread::LowPriority);
        EXPECT_FALSE(record.destroyed);
    }
    // The controller's destructor has returned: the worker must be gone, killed on its thread.
    EXPECT_TRUE(record.destroyed);
    EXPECT_EQ(record.initThread, workerThread);
    EXPECT_EQ(record.destructorThread, workerThread);
    EXPECT_NE(record.destructorThread, QThread::currentThread());
    EXPECT_EQ(record.initCalls.load(), 1);
}

namespace {
// The slot is called by name, which needs Q_OBJECT. As the class is declared in a source file, its
// generated code comes in through the .moc include at the end.
class cEchoWorker : public cThreadWorker
{
    Q_OBJECT
public:
    std::atomic<QThread*> handledOn{nullptr};
public slots:
    void Handle() { handledOn = QThread::currentThread(); }
};
} // namespace

TEST(ThreadController, QueuedSignalsReachTheWorkerOnItsThread)
{
    cThreadController controller(QThread::NormalPriority);
    auto* worker = new cEchoWorker;
    controller.SetThreadWorkerAndStartThread(worker);
    // A queued call is delivered by the event loop of the worker's thread, so it arrives only if
    // that thread runs one.
    QMetaObject::invokeMethod(worker, "Handle", Qt::QueuedConnection);
    QElapsedTimer timer;
    timer.start();
    while (!worker->handledOn.load() && timer.elapsed() < 2000)
        QThread::msleep(2);
    EXPECT_EQ(worker->handledOn.load(), controller.Thread());
}

TEST(ThreadController, SeveralControllersEachRunTheirOwnThread)
{
    sWorkerRecord records[3];
    QThread* threads[3] = {};
    {
        // The three are destroyed in reverse order, c first, and each waits for its own worker.
        cThreadController a(QThread::LowestPriority), b(QThread::NormalPriority), c(QThread::HighPriority);
        cThreadController* controllers[3] = {&a, &b, &c};
        for (int i = 0; i < 3; ++i) {
            threads[i] = controllers[i]->Thread();
            controllers[i]->SetThreadWorkerAndStartThread(new cRecordingWorker(&records[i]));
        }
        // Waiting for every worker before the scope ends makes sure that each record holds an init
        // thread to compare.
        for (auto& r : records)
            ASSERT_TRUE(WaitFor(r.initCalls, 1));
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(records[i].destroyed);
        EXPECT_EQ(records[i].initThread, threads[i]);
        EXPECT_EQ(records[i].destructorThread, threads[i]);
    }
    EXPECT_NE(threads[0], threads[1]);
    EXPECT_NE(threads[1], threads[2]);
}

TEST(ThreadController, ControllerWithoutWorkerDestroysCleanly)
{
    cThreadController controller(QThread::NormalPriority);
    // A null worker leaves the thread unstarted. The destructor at the end of the test then has to
    // return without waiting for a thread that never ran.
    controller.SetThreadWorkerAndStartThread(nullptr);
    EXPECT_FALSE(controller.Thread()->isRunning());
}

}  // namespace thread_controller_test

#include "ThreadControllerTest.moc"
