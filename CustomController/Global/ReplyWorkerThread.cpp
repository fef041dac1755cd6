/*
 * Moves the slow work of answering configuration requests onto one thread. Callers queue items
 * under the queue mutex; the worker takes them from the front, handles each with that mutex
 * released and sends the messages itself. Each runner reply records which layouts it selected, and
 * a later scene-change check selects again and notifies only the runners whose selection differs.
 * The scene has a mutex of its own, since callers set it while the worker reads it, and the
 * recorded selections need none because only the worker touches them.
 */
#include "CustomController/Global/ReplyWorkerThread.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QFile>
#include <QMutexLocker>
#include <cstring>
#include <memory>

namespace CustomController {

namespace {

// Part numbers travel as UWORD, so no document may need more parts than that.
constexpr qint64 MAX_PARTS = 65536;

} // namespace

// Does not start the thread. The mutex is borrowed and must outlive the worker; it may be null,
// which means no locking. The scene name stays empty until the first scene change.
cReplyWorkerThread::cReplyWorkerThread(UWORD initialSceneNumber, QString const& configFilePath,
                                       QMutex* configFileMutex)
    : mCurrentSceneNumber(initialSceneNumber), mConfigFilePath(configFilePath), mConfigFileMutex(configFileMutex)
{
}

cReplyWorkerThread::~cReplyWorkerThread()
{
    // The thread has to end before the members go, because run() uses the queue, its mutex and the
    // wait condition until it returns.
    Quit();
    wait();
    // The thread has ended: nothing else touches the queue now.
    if (!mQueue.empty()) {
        TRACE_ERR("Queue not empty on destruction");
        for (sQueueItem* item : mQueue)
            delete item;
        mQueue.clear();
    }
}

void cReplyWorkerThread::AddFullReplyToQueue(cTWNetMessage const& reply)
{
    // Filled in before the lock is taken, so the mutex is held only for the push. The queue owns
    // the item from then on, until run() takes it over.
    auto* item = new sReplyQueueItem;
    item->mMessage = reply;
    item->mFullConfig = true;
    QMutexLocker lock(&mQueueMutex);
    mQueue.push_back(item);
    mQueueWaitCondition.wakeAll();
}

void cReplyWorkerThread::AddRunnerReplyToQueue(cTWNetMessage const& reply, UBYTE deviceType,
                                               std::string const& userName, std::set<int> const& resourceIdsHeld)
{
    auto* item = new sReplyQueueItem;
    item->mMessage = reply;
    item->mFullConfig = false;
    item->mDeviceType = deviceType;
    item->mUserName = userName;
    item->mResourceIds = resourceIdsHeld;
    QMutexLocker lock(&mQueueMutex);
    mQueue.push_back(item);
    mQueueWaitCondition.wakeAll();
}

void cReplyWorkerThread::SetCurrentSceneNumberAndName(UWORD scene, std::string const& name,
                                                      std::list<sRunnerInformItem> const& runners,
                                                      UWORD sourceHandle)
{
    {
        // The scene is stored before the check is queued. The check reads the current scene
        // through the getters, so in the other order the worker could select layouts for the old
        // scene and miss the change. The lock is released first, so the two mutexes are never held
        // together here.
        QMutexLocker lock(&mSceneMutex);
        mCurrentSceneNumber = scene;
        mCurrentSceneName = name;
    }
    AddSceneChangedQueueItem(runners, scene, name, sourceHandle);
}

void cReplyWorkerThread::AddSceneChangedQueueItem(std::list<sRunnerInformItem> const& runners, UWORD scene,
                                                  std::string const& name, UWORD sourceHandle)
{
    auto* item = new sSceneChangedQueueItem;
    item->mRunners = runners;
    item->mSceneNumber = scene;
    item->mSceneName = name;
    item->mSourceHandle = sourceHandle;

    std::list<sQueueItem*> superseded;
    {
        // Removing the old checks and adding the new one under a single lock leaves at most one
        // waiting. A check the worker has already taken is not affected.
        QMutexLocker lock(&mQueueMutex);
        // Only the newest check matters: it compares against the scene as it is now.
        for (auto it = mQueue.begin(); it != mQueue.end();) {
            if (dynamic_cast<sSceneChangedQueueItem*>(*it) != nullptr) {
                superseded.push_back(*it);
                it = mQueue.erase(it);
            } else {
                ++it;
            }
        }
        mQueue.push_back(item);
        mQueueWaitCondition.wakeAll();
    }
    // Deleted after the lock is released, so freeing the runner lists does not hold up the worker.
    for (sQueueItem* old : superseded)
        delete old;
}

void cReplyWorkerThread::ForgetConnection(UWORD connectionId)
{
    auto* item = new sConnectionEndedQueueItem;
    item->mConnectionId = connectionId;
    QMutexLocker lock(&mQueueMutex);
    mQueue.push_back(item);
    mQueueWaitCondition.wakeAll();
}

// Jumps from one runner to the next with upper_bound instead of counting entries: two layouts for
// one runner and one for another give 2. A runner whose selection is empty has no entry and is not
// counted.
void cReplyWorkerThread::CountRememberedRunners()
{
    size_t runners = 0;
    for (auto it = mCurrentLayoutIndices.begin(); it != mCurrentLayoutIndices.end();
         it = mCurrentLayoutIndices.upper_bound(it->first))
        ++runners;
    mRememberedRunners.store(runners);
}

UWORD cReplyWorkerThread::GetCurrentSceneNumber() const
{
    QMutexLocker lock(&mSceneMutex);
    return mCurrentSceneNumber;
}

std::string cReplyWorkerThread::GetCurrentSceneName() const
{
    QMutexLocker lock(&mSceneMutex);
    return mCurrentSceneName;
}

void cReplyWorkerThread::Quit()
{
    // The flag is set under the mutex the worker waits with, so the wake-up cannot fall between
    // its test of the flag and its wait.
    QMutexLocker lock(&mQueueMutex);
    mQuit = true;
    mQueueWaitCondition.wakeAll();
}

// The queue mutex is held at the top of each round and given up only while waiting or while an
// item is handled, so the queue is never looked at without it.
void cReplyWorkerThread::run()
{
    mQueueMutex.lock();
    for (;;) {
        while (mQueue.empty()) {
            if (mQuit) {
                mQueueMutex.unlock();
                return;
            }
            mQueueWaitCondition.wait(&mQueueMutex);
            if (mQuit) {
                mQueueMutex.unlock();
                return;
            }
        }
        // Ownership passes from the queue to this pointer, which frees the item however it is
        // handled.
        std::unique_ptr<sQueueItem> item(mQueue.front());
        mQueue.pop_front();
        // Released before the file is read and messages are sent, so callers can go on queueing
        // meanwhile.
        mQueueMutex.unlock();

        if (auto* reply = dynamic_cast<sReplyQueueItem*>(item.get())) {
            if (reply->mFullConfig)
                SendFullConfigData(reply->mMessage);
            else
                SendRunnerConfigData(reply->mMessage, reply->mDeviceType, reply->mUserName, reply->mResourceIds);
        } else if (auto* scene = dynamic_cast<sSceneChangedQueueItem*>(item.get())) {
            SendSceneChange(scene);
        } else if (auto* ended = dynamic_cast<sConnectionEndedQueueItem*>(item.get())) {
            // The first half of the key is the connection, so this drops all its runners whatever
            // their handles; erase returns the next entry, which keeps the walk valid.
            for (auto it = mCurrentLayoutIndices.begin(); it != mCurrentLayoutIndices.end();)
                it = it->first.first == ended->mConnectionId ? mCurrentLayoutIndices.erase(it) : std::next(it);
        }
        CountRememberedRunners();
        // Freed here rather than at the end of the round, when the queue mutex would be held
        // again.
        item.reset();

        mQueueMutex.lock();
    }
}

// The existence and size test comes first, so a missing file counts as no configuration rather
// than as an error. OPENED therefore also promises at least one byte, which the part arithmetic in
// SendFullConfigData relies on.
cReplyWorkerThread::eConfigFileState cReplyWorkerThread::OpenConfigFile(QFile& file) const
{
    file.setFileName(mConfigFilePath);
    if (!file.exists() || file.size() < 1)
        return eConfigFileState::NO_CONFIG;
    if (!file.open(QIODevice::ReadOnly)) {
        TRACE_ERR("Could not open custom controller config file");
        return eConfigFileState::UNREADABLE;
    }
    return eConfigFileState::OPENED;
}

bool cReplyWorkerThread::OpenConfigFileForReply(QFile& file, cTWNetMessage& reply)
{
    switch (OpenConfigFile(file)) {
    case eConfigFileState::OPENED:
        return true;
    case eConfigFileState::NO_CONFIG:
        SendConfigDataMessage(reply, QByteArray(), 0, 0);
        return false;
    case eConfigFileState::UNREADABLE:
        SendFailReply(reply);
        return false;
    }
    return false;
}

void cReplyWorkerThread::SendFailReply(cTWNetMessage& reply)
{
    // Changes the method of the caller's message, so it must be the last thing sent with that
    // reply.
    reply.mMethod = M_REPLY_FAIL;
    reply.SetLength(0);
    SyscallSendMessage(reply);
}

void cReplyWorkerThread::SendFullConfigData(cTWNetMessage& reply)
{
    QMutexLocker fileLock(mConfigFileMutex);   // null: no locking
    QFile file;
    if (!OpenConfigFileForReply(file, reply))
        return;

    qint64 const size = file.size();
    // With size at least 1, (size - 1) / CONFIG_PART_SIZE is the number of the last part: a file
    // that exactly fills two parts gives 1, not 2.
    if ((size - 1) / CONFIG_PART_SIZE >= MAX_PARTS) {
        TRACE_ERR("Custom controller config file too large to send (%lld bytes)", static_cast<long long>(size));
        SendFailReply(reply);
        return;
    }
    int const lastPart = static_cast<int>((size - 1) / CONFIG_PART_SIZE);
    int partsSent = 0;
    while (!file.atEnd()) {
        QByteArray const data = file.read(CONFIG_PART_SIZE);
        if (data.isEmpty())
            break;   // a read error: counted below as a file that ended early
        SendConfigDataMessage(reply, data, partsSent, lastPart);
        ++partsSent;
        // Never sends more parts than announced, even if the file has grown since its size was
        // taken.
        if (partsSent > lastPart)
            break;
    }
    if (partsSent != lastPart + 1) {
        TRACE_ERR("Problem sending file %d %d %d", partsSent, lastPart, file.atEnd() ? 1 : 0);
        SendFailReply(reply);
    }
}

// Puts the part number at byte 0, the last part's number at byte 2 and the data from byte 4. The
// length includes those four bytes and must fit a UWORD, so data may be at most 65531 bytes. The
// same message is refilled for each part.
void cReplyWorkerThread::SendConfigDataMessage(cTWNetMessage& reply, QByteArray const& data, int part, int lastPart)
{
    reply.SetLength(static_cast<UWORD>(data.size() + 4));
    reply.SetDataBufferUWORD(static_cast<UWORD>(part), 0);
    reply.SetDataBufferUWORD(static_cast<UWORD>(lastPart), 2);
    if (!data.isEmpty())
        std::memcpy(reply.GetDataBuffer() + 4, data.constData(), static_cast<size_t>(data.size()));
    SyscallSendMessage(reply);
}

void cReplyWorkerThread::SendSceneChange(sSceneChangedQueueItem* item)
{
    cTWNetMessage notice;
    notice.mMethod = M_SCENE_LAYOUTS_CHANGED;
    notice.mSource = item->mSourceHandle;
    notice.SetLength(0);
    for (sRunnerInformItem const& runner : item->mRunners) {
        // The lists are compared in order. A notice carries no data and does not alter the
        // remembered selection, which changes only when the runner's next configuration reply is
        // built or its connection ends.
        if (GetMatchingLayoutIndices(runner) == GetCurrentLayoutIndices(runner))
            continue;
        notice.mConnectionId = runner.mConnectionId;
        notice.mDestination = runner.mHandle;
        SyscallSendMessage(notice);
    }
}

// Entries with equal keys keep the order they were inserted in, which is file order, so the result
// can be compared directly with GetMatchingLayoutIndices. An unknown runner gives an empty list.
std::list<int> cReplyWorkerThread::GetCurrentLayoutIndices(sRunnerInformItem const& runner)
{
    std::list<int> indices;
    auto const range = mCurrentLayoutIndices.equal_range({runner.mConnectionId, runner.mHandle});
    for (auto it = range.first; it != range.second; ++it)
        indices.push_back(it->second);
    return indices;
}

} // namespace CustomController
