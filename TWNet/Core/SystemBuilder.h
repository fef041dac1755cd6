#pragma once
// The link maker: queued link commands are worked through one at a time (find the source,
// find the destination, ask the source to add or remove the destination on the inform list
// of the source parameter). Remote paths of a burst are looked up in advance, host by host.
//
// Locks: the connection table tells the builder of an ended connection under the table's
// mutex, so the builder never takes the table's mutex under its own. Link messages for other
// hosts wait until the builder's mutex is released (cBuilderLock), and what the builder asks
// of the table (a host name) it asks before it locks.
#include "SeekObject.h"
#include "Syscall.h"
#include "TWNetMessage.h"
#include <QMutex>
#include <QByteArray>
#include <QString>
#include <atomic>
#include <deque>
#include <string>
#include <unordered_map>
#include <functional>
#include <vector>

struct sParameterLinkingCommand {
    UWORD SourceParam = 0;
    UWORD DestParam = 0;
    char mSourcePath[MAX_PATH_LENGTH + 1] = {0};
    char mDestinationPath[MAX_PATH_LENGTH + 1] = {0};
    bool DataGram = false;
    bool Sync = false;
    bool Remove = false;
    bool Bidirect = false;
    std::function<void(sParameterLinkingCommand*)> FailureCallback;

    sParameterLinkingCommand() = default;
    sParameterLinkingCommand(char const* source, UWORD sourceParam, char const* destination, UWORD destParam,
                             bool sync = false, bool remove = false, bool datagram = false);
    void SetSourcePath(char const* path);
    void SetDestinationPath(char const* path);
};

class cSystemBuilder : public cSeekObject
{
public:
    enum eSystemBuilderState { STATE_IDLE = 0, STATE_SEEK_SOURCE = 1, STATE_SEEK_DESTINATION = 2, STATE_PRECACHE = 3 };
    enum eSystemBuilderEvent {
        EVENT_FOUND = 0,
        EVENT_NOT_FOUND = 1,
        EVENT_NEXT_COMMAND = 2,
        EVENT_CACHE_MISS = 3,
        EVENT_PRECACHE_FINISHED = 4,
    };
    struct sTerminatedConnection {
        char hostName[MAX_OBJECT_NAME_LENGTH + 1];
    };

    cSystemBuilder(char const* name, int numberOfParameters, UWORD cacheSize,
                   eConnectionTerminatedBehaviour behaviour, cConnectionTerminatedBehaviourDelegate* delegate);
    ~cSystemBuilder() override;

    void AddLinkCommandToList(sParameterLinkingCommand const& command, bool bidirect);
    // A local object has been deleted: a queued link that names it was asked for the object
    // that has gone, so when it cannot be found it is given up instead of being looked for
    // until an object of that name appears (which held back every later link); its handle
    // is forgotten, so a new object of the same name is looked up afresh.
    void ObjectUnregistered(char const* name);
    // A local object has been made: when the head command waits for an object of that name,
    // it is looked up again now (the answer comes through the queue, after the object's
    // constructor has finished).
    void ObjectRegistered(char const* name);
    void AbortAllLinksAndExitbusy();
    sParameterLinkingCommand GetHead();
    void ReportCurrentLinkAsAnError();
    static bool IsRemotePath(char const* path);
    bool IsRemoteCacheMiss(char const* path);

    virtual void EnterBusy();
    virtual void ExitBusy();

    void EntrypointMessage(cTWNetMessage& message) override;
    // The round a missing local object is waited for until (its command is then given up).
    void ActionTick() override;
    void ConnectionTerminated(UWORD connectionId, bool lostComms) override;
    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override;
    void ClearObjectCache(UWORD connectionId) override;
    bool TryCacheFind(char const* name, UWORD& connectionId, UWORD& handle) override;
    void AddObjectToCache(char const* name, UWORD connectionId, UWORD handle) override;

    // Read without the builder's mutex (the waits for queued links poll it from other threads).
    bool IsBusy() const { return mBusy.load(); }
    // Whether the head command waits for a local object that could not be found.
    bool IsWaitingForLocalObject() const { return mWaitingLocal.load(); }
    // Rounds a missing local object is waited for before its link is given up: links to
    // objects that are made a moment later (in the same burst of creation, or a round or two
    // on) are still made, while one to an object that never comes holds the later links back
    // for no more than this.
    static constexpr u32 LOCAL_WAIT_ROUNDS = 25;
    int GetState() const { return mState; }
    UWORD GetQueued() const { return mQueued; }
    u32 GetRequested() const { return mRequested; }
    u32 GetMade() const { return mMade; }

protected:
    void ProcessEvent(eSystemBuilderEvent event, UWORD connectionId, UWORD handle);
    void FindSource();
    void FindDestination();
    void StoreSource(UWORD connectionId, UWORD handle);
    void StoreDestination(UWORD connectionId, UWORD handle);
    void MakeLink();
    void RemoveLink();
    void NextLinkingCommand();
    void BeginPrecache();
    void SendPrecacheRequests();
    void CheckPrecacheComplete();
    bool CheckParamHeadForTerminatedUnit(UWORD connectionId);
    void ObjectNotFound(char const* name, UWORD connectionId, UWORD handle, bool connectionEnded);

private:
    friend class cBuilderLock;
    struct sQueuedCommand {
        sParameterLinkingCommand command;
        bool precached = false;
        quint64 sequence = 0;   // order in which the commands were asked for
    };
    // Whether the named local object went after the head command was asked for.
    bool GoneSinceHeadWasQueued(char const* name) const;
    void SendLinkMessage(UWORD toConnection, UWORD toHandle, UWORD method, UWORD subscriberConnection,
                         UWORD subscriberHandle, UWORD destMethod, UWORD sourceMethod, bool datagram, bool sync);
    void FinishCommand();
    void RunNextCommand();
    void AbandonPendingLookups();
    void WaitForLocalObject(char const* name);
    void StopWaitingForLocalObject();

    QMutex mBuilderMutex{QMutex::Recursive};
    int mState = STATE_IDLE;
    std::deque<sQueuedCommand> mQueue;
    UWORD mSourceConnectionId = INVALID_CONNECTION_ID;
    UWORD mSourceHandle = INVALID_HANDLE;
    UWORD mDestinationConnectionId = INVALID_CONNECTION_ID;
    UWORD mDestinationHandle = INVALID_HANDLE;
    eConnectionTerminatedBehaviour mBehaviour;
    cConnectionTerminatedBehaviourDelegate* mDelegate;
    bool mFailureReported = false;
    std::vector<sTerminatedConnection> mTerminatedConnections;
    cObjectHandleCache* mRemotePathCache = nullptr;
    std::vector<QByteArray> mPrecacheList;
    u32 mPrecacheRequestsSent = 0;
    u32 mPrecacheAnswersReceived = 0;
    UWORD mQueued = 0;
    std::atomic<bool> mBusy{false};
    int mLockDepth = 0;                       // holds of the builder's mutex by its holder
    std::vector<cTWNetMessage> mToNetwork;    // link messages for other hosts, sent on release
    u32 mRequested = 0;
    u32 mMade = 0;
    bool mInNextCommand = false;
    bool mNextCommandRequested = false;
    quint64 mSequence = 0;
    // Local objects deleted while links were queued, with the sequence number of the last
    // command queued before each went; cleared whenever the queue runs empty.
    std::unordered_map<std::string, quint64> mGone;
    // The local object the head command waits for: a failed local lookup is answered at
    // once, so looking again straight away would keep the message-poll thread delivering
    // lookups that fail for as long as the object is missing. It is looked for again when
    // an object of that name is made, and given up after LOCAL_WAIT_ROUNDS rounds.
    std::atomic<bool> mWaitingLocal{false};
    char mWaitingFor[MAX_PATH_LENGTH + 1] = {0};
    uint64_t mWaitUntilRound = 0;
};
