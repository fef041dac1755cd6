/*
 * Ties a worker's life to its thread: the start signal initialises it there and the finish signal
 * deletes it.
 */
#include "ThreadController.h"

#include "TWNet/Core/Trace.h"

cThreadController::cThreadController(QThread::Priority priority)
    : QObject(nullptr), mPriority(priority)
{
}

cThreadController::~cThreadController()
{
    mThread.quit();
    mThread.wait();
}

void cThreadController::SetThreadWorkerAndStartThread(cThreadWorker* worker)
{
    if (!worker) {
        TRACE_ERR("No thread worker given");
        return;
    }
    // Qt does not move an object that has a parent.
    worker->moveToThread(&mThread);
    connect(&mThread, &QThread::started, worker, &cThreadWorker::InitOnThread);
    connect(&mThread, &QThread::finished, worker, &QObject::deleteLater);
    mThread.start(mPriority);
}
