#pragma once
// The program's registry router: names and handles of network objects, the tick and tock
// lists, and the local message queue drained by the message-poll thread.
#include "TWNetMessage.h"
#include "TWNetMessPool.h"
#include <QMutex>
#include <QThread>
#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

class cNetObject;

// Name index: separate chaining over buckets; keys point into the router's name table.
class cNetObjectHashMap
{
public:
    cNetObjectHashMap();
    ~cNetObjectHashMap();
    static int Hash(char const* name);
    // False (and nothing changes) when the name is present already.
    bool Insert(char const* key, cNetObject* object);
    cNetObject* Find(char const* name) const;
    bool Remove(char const* name);
    u32 Count() const { return mCount; }
    u32 BucketCount() const { return mBucketCount; }

private:
    struct sNode {
        char const* key;
        cNetObject* object;
        sNode* next;
    };
    void Grow();
    sNode** mBuckets;
    u32 mBucketCount;
    u32 mCount = 0;
    u32 mThreshold;
};

class cRegistryRouter
{
public:
    cRegistryRouter();
    virtual ~cRegistryRouter();
    cRegistryRouter(cRegistryRouter const&) = delete;
    cRegistryRouter& operator=(cRegistryRouter const&) = delete;

    void RegisterNetworkObject(cNetObject* object, char const* name);
    void UnRegisterNetworkObject(cNetObject* object);
    void AddObjectToScan(cNetObject* object);
    // Takes the object off the tick list (a walk of the list); false when it was not on it.
    bool RemoveObjectFromScan(cNetObject* object);
    // Whether the object is on the tick list now (a walk of the list).
    bool IsObjectOnScan(cNetObject const* object);
    void AddObjectToTockScan(cNetObject* object);
    // Ticks on demand, for an object off the tick list that needs a round only now and then
    // (a control that is polled for its changes): once marked, it is ticked in the rounds it
    // asks for, and in the next round after a TickObjectSoon from any thread. Unregistering
    // forgets it. The first two under the message-poll lock.
    void TickObjectOnDemand(cNetObject* object);
    // The round that many rounds from now (1 the next, at most MAX_ROUNDS_AHEAD); an earlier
    // request is replaced.
    void TickObjectLater(cNetObject* object, u32 rounds);
    void TickObjectSoon(cNetObject* object);
    // Tick rounds run so far.
    uint64_t GetRound() const { return mRound.load(std::memory_order_relaxed); }
    static constexpr u32 MAX_ROUNDS_AHEAD = 256;
    // The entries the rounds ahead have room for, all buffers together (under the lock).
    size_t OnDemandRoom() const;
    UWORD TakeHandle();
    void ReleaseHandle(UWORD handle);
    char const* GetObjectName(UWORD handle) const;
    // Registered object of a handle, or null.
    cNetObject* GetObject(UWORD handle) const;
    // Handle of a registered name, or 0xFFFF.
    UWORD FindHandle(char const* name) const;
    void ConnectionTerminated(UWORD connectionId, bool lostComms);

    // A message for an object of this program, delivered after every message queued before
    // it. Sent by a delivery (SyscallPoll) while the queue is empty, it goes straight behind
    // the delivery's batch: the updates a value brings among the unit's own objects cost no
    // trip through the queue's mutex and pool.
    void PostLocalMessage(cTWNetMessage const& message);
    void AddMessageToMessageBuffer(cTWNetMessage const& message);
    // Queues copies of count messages in one step (a connection hands over one read's worth).
    void AddMessagesToMessageBuffer(cTWNetMessage const* messages, size_t count);
    u32 GetNumberOfMessagesInBuffer();
    void SyscallPoll();
    // Delivers what the queue holds on the calling thread, a connection's reader that has
    // just queued a read's messages, instead of waking the message-poll thread for them: an
    // isolated request then costs no wake-up of a second thread. Only while that thread
    // sleeps, no other drain runs and the message-poll lock comes without waiting (its holder
    // may be waiting for this very thread); false when it left the queue alone.
    bool DrainOnThisThread();
    void SendLocalMessage(cTWNetMessage& message);
    void SetSyscallPollCanRun(bool canRun);
    bool SyscallPollCanRun() const { return mCanRun; }

    void EntrypointMessage(cTWNetMessage& message);
    void MessagesPollLock() { mDispatchMutex.lock(); }
    void MessagesPollUnLock() { mDispatchMutex.unlock(); }
    bool MessagesPollTryLock(int timeoutMs) { return mDispatchMutex.tryLock(timeoutMs); }
    void FindObject(cTWNetMessage& message);
    void RegistryTick();
    void RegistryTock();
    void PrintMesspools();
    void PrintRegistry() {}
    void PrintRegistry(UWORD, UWORD) {}
    void CheckNetObjectNameLength(char const*) {}

private:
    // An entry of a tick or tock list. The serial tells entries apart: an object made during a
    // round may take the address of one deleted in it.
    struct sListNode {
        cNetObject* object;
        uint64_t serial;
        sListNode* next;
    };
    // A tick or tock list with its tail, so that appending does not walk it, and the buffer its
    // rounds copy it into, kept between rounds.
    struct sList {
        sListNode* head = nullptr;
        sListNode** tail = &head;
        u32 count = 0;
        u32 removals = 0;   // objects taken off the list so far
        std::vector<std::pair<cNetObject*, uint64_t>> spare;
    };
    void Append(sList& list, cNetObject* object);
    // Answers whether the object was in the list.
    bool Remove(sList& list, cNetObject* object);
    // Runs action on every object of the list as it was when called; once an object has left
    // the list meanwhile (removals changed), only on the entries still in it.
    static void RunOnSnapshot(sList& list, void (cNetObject::*action)());
    // Nodes come from blocks of the router's own: a round walks the whole list every 20 ms,
    // and nodes allocated one by one between the objects' own allocations cost it a cache
    // miss each.
    sListNode* NewNode(cNetObject* object);
    void FreeNode(sListNode* node);
    QString DescribeHandle(UWORD handle, UWORD connectionId, bool isSource) const;
    void Deliver(cTWNetMessage& message);
    // Puts batch[delivered..] back at the front of the queue (call with the queue mutex held);
    // the follow-ons among them, from queued on, as messages of the pool.
    void RequeueUndelivered(std::vector<cTWNetMessage*>& batch, size_t delivered, size_t queued);

    // The objects on demand that this round ticks (each once), then the ticks.
    void RunOnDemand();
    // The drain itself. alone: a reader's, which begins only while no other drain runs and
    // takes no further batch once one has begun, so that batches keep their order.
    void Drain(bool alone);

    // Drains under way (SyscallPoll, DrainOnThisThread).
    std::atomic<int> mDrains{0};

    QMutex mDispatchMutex{QMutex::Recursive};
    QMutex mQueueMutex;   // never taken twice by one thread
    cNetObjectHashMap mNameIndex;
    char (*mNameTable)[MAX_OBJECT_NAME_LENGTH + 1];
    cNetObject** mObjectTable;
    UWORD* mFreeHandles;
    u32 mTake = 0;
    u32 mRelease = 0;
    u32 mFreeCount;
    sList mScanList;
    sList mTockList;
    std::atomic<uint64_t> mRound{0};
    // On demand: the objects, each with the round it asked for (0 for none; kept while it is
    // registered, so that asking costs no allocation), a wheel of the rounds ahead (an entry
    // whose object asked for another round since is passed over), and those asked for soon.
    std::unordered_map<cNetObject*, uint64_t> mOnDemand;
    std::vector<std::vector<cNetObject*>> mWheel;
    std::vector<cNetObject*> mWheelSpare;
    std::vector<cNetObject*> mDueNow;
    QMutex mSoonMutex;
    std::vector<cNetObject*> mSoon;
    std::vector<cNetObject*> mSoonNow;
    std::vector<std::unique_ptr<sListNode[]>> mNodeBlocks;
    sListNode* mFreeNodes = nullptr;
    uint64_t mNextSerial = 0;
    cTWNetMessage mReplyMessage;
    std::vector<cTWNetMessage*> mQueue;
    std::atomic<u32> mQueueCount{0};
    std::vector<cTWNetMessage*> mSpareBatch;   // the drain's reusable buffer
    cTWNetMessagePool mPool;
    std::atomic<bool> mCanRun{false};
    bool mPoolsFullReported = false;
};

// The message-poll thread: drains the router's queue and delivers each message.
class cSyscallThread : public QThread
{
public:
    cSyscallThread();
    ~cSyscallThread() override;
    void StartSyscall();
    void QuitSyscallAndWait();

    // How long the thread looks at the queue before it sleeps while traffic is dense; 0 never.
    void SetSpinNs(long long spinNs) { mSpinNs = spinNs; }

protected:
    void run() override;

private:
    static bool StaysAsleep(void* context);
    std::atomic<bool> mRunning{false};
    bool mStarted = false;
    std::atomic<long long> mSpinNs{DEFAULT_SPIN_NS};

public:
    static constexpr long long DEFAULT_SPIN_NS = 100000;
};
