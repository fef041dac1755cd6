#pragma once
// The configuration server's reply worker: one thread per server that reads the configuration
// file for clients and sends the replies itself, so the message-poll thread never waits on the
// file. The server queues whole-file replies, runner replies and scene-change checks; the worker
// takes them in order, holds the configuration-file mutex for each reply, and sends with
// SyscallSendMessage without the message-poll lock. The runner document (the header without
// passwords, the layouts for the runner's device, user and scene, the resources it lacks) is
// built in ReplyWorkerRunnerFilter.cpp.
#include "CustomController/Global/ConfigProtocol.h"
#include "TWNet/Core/TWNetMessage.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>

class QFile;

namespace CustomController {

struct sQueueItem
{
    virtual ~sQueueItem() = default;
};

struct sReplyQueueItem : sQueueItem
{
    cTWNetMessage mMessage;
    bool mFullConfig = false;
    UBYTE mDeviceType = DEVICE_DESKTOP;
    std::string mUserName;
    std::set<int> mResourceIds;
};

struct sSceneChangedQueueItem : sQueueItem
{
    std::list<sRunnerInformItem> mRunners;
    UWORD mSceneNumber = 0xFFFF;
    std::string mSceneName;
    UWORD mSourceHandle = 0xFFFF;
};

// A connection has ended: what the worker remembers of its runners goes.
struct sConnectionEndedQueueItem : sQueueItem
{
    UWORD mConnectionId = 0xFFFF;
};

class cReplyWorkerThread : public QThread
{
public:
    cReplyWorkerThread(UWORD initialSceneNumber, QString const& configFilePath, QMutex* configFileMutex);
    // Stops the thread: the item in hand and those queued are finished first.
    ~cReplyWorkerThread() override;

    // Called by the server on the message-poll thread; the message, texts and sets are copied.
    void AddFullReplyToQueue(cTWNetMessage const& reply);
    void AddRunnerReplyToQueue(cTWNetMessage const& reply, UBYTE deviceType, std::string const& userName,
                               std::set<int> const& resourceIdsHeld);
    void SetCurrentSceneNumberAndName(UWORD scene, std::string const& name,
                                      std::list<sRunnerInformItem> const& runners, UWORD sourceHandle);
    // Replaces a scene-change check still waiting in the queue.
    void AddSceneChangedQueueItem(std::list<sRunnerInformItem> const& runners, UWORD scene,
                                  std::string const& name, UWORD sourceHandle);

    // Forgets the layout selections of the connection's runners once the items queued before
    // are done (a runner reply still queued would otherwise bring them back).
    void ForgetConnection(UWORD connectionId);
    // Runners whose layout selection the worker remembers (read from any thread).
    size_t RememberedRunnerCount() const { return mRememberedRunners.load(); }

    UWORD GetCurrentSceneNumber() const;
    std::string GetCurrentSceneName() const;

    void Quit();

protected:
    void run() override;

private:
    friend class cReplyWorkerThreadTest;

    void SendFullConfigData(cTWNetMessage& reply);
    void SendRunnerConfigData(cTWNetMessage& reply, UBYTE deviceType, std::string const& userName,
                              std::set<int> const& resourceIdsHeld);
    void SendSceneChange(sSceneChangedQueueItem* item);
    void SendConfigDataMessage(cTWNetMessage& reply, QByteArray const& data, int part, int lastPart);
    std::list<int> GetMatchingLayoutIndices(sRunnerInformItem const& runner);
    std::list<int> GetCurrentLayoutIndices(sRunnerInformItem const& runner);

    // How the configuration file was found: opened for reading, absent or empty (no
    // configuration), or present but unreadable (logged).
    enum class eConfigFileState { OPENED, NO_CONFIG, UNREADABLE };
    eConfigFileState OpenConfigFile(QFile& file) const;
    // Opens the file for a reply; when there is none to read, answers the client (no
    // configuration: one part 0 of 0 without bytes; unreadable: the failure answer) and
    // returns false.
    bool OpenConfigFileForReply(QFile& file, cTWNetMessage& reply);
    // The failure answer: method 3 without data.
    void SendFailReply(cTWNetMessage& reply);

    // Runner filtering (ReplyWorkerRunnerFilter.cpp).
    bool GetTopLevelTag(QFile& file, QString& tag);
    void GetDataUpToLayouts(QFile& file, QStringList& lines);
    void AddUnitIpAddressesAndRemovePasswords(QStringList& lines);
    void GetLayoutData(QFile& file, UBYTE deviceType, std::string const& userName, QByteArray& layouts,
                       std::set<int>& resourceIds, std::list<int>& layoutIndices);
    bool DoesLayoutDataMatch(QByteArray const& layout, UBYTE deviceType, std::string const& userName,
                             int& orientation);
    bool SceneInSceneString(std::string const& scenes, UWORD sceneNumber, std::string const& sceneName) const;
    void AppendResourceIds(QByteArray layout, std::set<int>& resourceIds);
    int GetResourceSeekPositionsAndLength(QFile& file, std::set<int> resourceIds, std::list<qint64>& positions);

    std::list<sQueueItem*> mQueue;
    QMutex mQueueMutex;
    QWaitCondition mQueueWaitCondition;
    bool mQuit = false;

    mutable QMutex mSceneMutex;
    UWORD mCurrentSceneNumber;
    std::string mCurrentSceneName;

    QString mConfigFilePath;
    QMutex* mConfigFileMutex;

    // Worker thread only.
    std::multimap<std::pair<UWORD, UWORD>, int> mCurrentLayoutIndices;
    // The distinct runners in mCurrentLayoutIndices, for readers on other threads.
    std::atomic<size_t> mRememberedRunners{0};
    void CountRememberedRunners();
};

} // namespace CustomController
