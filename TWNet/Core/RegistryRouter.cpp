#include "RegistryRouter.h"
#include "HeldTransmits.h"
#include "NetObject.h"
#include "SystemBuilder.h"
#include "Syscall.h"
#include "Trace.h"

#include <QDateTime>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <unordered_set>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------------------
// cNetObjectHashMap

namespace {
constexpr u32 kInitialBuckets = 800;
constexpr double kLoadFactor = 0.75;
} // namespace

cNetObjectHashMap::cNetObjectHashMap()
    : mBuckets(new sNode*[kInitialBuckets]()), mBucketCount(kInitialBuckets), mThreshold(600)
{
}

cNetObjectHashMap::~cNetObjectHashMap()
{
    for (u32 i = 0; i < mBucketCount; ++i) {
        sNode* n = mBuckets[i];
        while (n) {
            sNode* next = n->next;
            delete n;
            n = next;
        }
    }
    delete[] mBuckets;
}

int cNetObjectHashMap::Hash(char const* name)
{
    uint32_t h = 0;
    for (char const* p = name; *p; ++p)
        h = h * 31u + static_cast<uint32_t>(static_cast<int>(static_cast<signed char>(*p)));
    return static_cast<int>(h);
}

static u32 BucketOf(char const* name, u32 count)
{
    // The hash is taken as an unsigned 32-bit value so that the bucket is never negative.
    return static_cast<u32>(cNetObjectHashMap::Hash(name)) % count;
}

bool cNetObjectHashMap::Insert(char const* key, cNetObject* object)
{
    u32 b = BucketOf(key, mBucketCount);
    sNode** tail = &mBuckets[b];
    while (*tail) {
        if (strcmp((*tail)->key, key) == 0)
            return false;
        tail = &(*tail)->next;
    }
    *tail = new sNode{key, object, nullptr};
    if (++mCount > mThreshold)
        Grow();
    return true;
}

cNetObject* cNetObjectHashMap::Find(char const* name) const
{
    for (sNode* n = mBuckets[BucketOf(name, mBucketCount)]; n; n = n->next)
        if (strcmp(n->key, name) == 0)
            return n->object;
    return nullptr;
}

bool cNetObjectHashMap::Remove(char const* name)
{
    sNode** link = &mBuckets[BucketOf(name, mBucketCount)];
    while (*link) {
        if (strcmp((*link)->key, name) == 0) {
            sNode* dead = *link;
            *link = dead->next;
            delete dead;
            --mCount;
            return true;
        }
        link = &(*link)->next;
    }
    return false;
}

void cNetObjectHashMap::Grow()
{
    u32 newCount = mBucketCount * 2 + 1;
    sNode** buckets = new sNode*[newCount]();
    std::vector<sNode**> tails(newCount);
    for (u32 i = 0; i < newCount; ++i)
        tails[i] = &buckets[i];
    for (u32 i = 0; i < mBucketCount; ++i) {
        sNode* n = mBuckets[i];
        while (n) {
            sNode* next = n->next;
            n->next = nullptr;
            u32 b = BucketOf(n->key, newCount);
            *tails[b] = n;
            tails[b] = &n->next;
            n = next;
        }
    }
    delete[] mBuckets;
    mBuckets = buckets;
    mBucketCount = newCount;
    mThreshold = static_cast<u32>(newCount * kLoadFactor);
}

// ---------------------------------------------------------------------------------------
// cRegistryRouter

cRegistryRouter::cRegistryRouter()
    : mNameTable(new char[MAX_HANDLES][MAX_OBJECT_NAME_LENGTH + 1]()),
      mObjectTable(new cNetObject*[MAX_HANDLES]()), mFreeHandles(new UWORD[MAX_HANDLES]), mFreeCount(MAX_HANDLES)
{
    for (u32 i = 0; i < MAX_HANDLES; ++i)
        mFreeHandles[i] = static_cast<UWORD>(i + 1);
}

cRegistryRouter::~cRegistryRouter()
{
    {
        QMutexLocker lock(&mQueueMutex);
        for (cTWNetMessage* m : mQueue)
            mPool.ReturnTWNetMessage(m);
        mQueue.clear();
        mQueueCount = 0;
    }
    delete[] mNameTable;
    delete[] mObjectTable;
    delete[] mFreeHandles;
}

cRegistryRouter::sListNode* cRegistryRouter::NewNode(cNetObject* object)
{
    if (!mFreeNodes) {
        constexpr size_t BLOCK = 1024;
        mNodeBlocks.emplace_back(new sListNode[BLOCK]);
        sListNode* block = mNodeBlocks.back().get();
        for (size_t i = BLOCK; i-- > 0;) {
            block[i].next = mFreeNodes;
            mFreeNodes = &block[i];
        }
    }
    sListNode* node = mFreeNodes;
    mFreeNodes = node->next;
    *node = sListNode{object, mNextSerial++, nullptr};
    return node;
}

void cRegistryRouter::FreeNode(sListNode* node)
{
    node->object = nullptr;
    node->next = mFreeNodes;
    mFreeNodes = node;
}

void cRegistryRouter::Append(sList& list, cNetObject* object)
{
    *list.tail = NewNode(object);
    list.tail = &(*list.tail)->next;
    ++list.count;
}

bool cRegistryRouter::Remove(sList& list, cNetObject* object)
{
    sListNode** link = &list.head;
    while (*link) {
        if ((*link)->object == object) {
            sListNode* dead = *link;
            *link = dead->next;
            if (list.tail == &dead->next)
                list.tail = link;
            FreeNode(dead);
            --list.count;
            ++list.removals;
            return true;
        }
        link = &(*link)->next;
    }
    return false;
}

void cRegistryRouter::RunOnSnapshot(sList& list, void (cNetObject::*action)())
{
    // The copy reuses the list's buffer; a round started from inside this one (an object
    // ticking the router) takes an empty one of its own.
    std::vector<std::pair<cNetObject*, uint64_t>> entries;
    entries.swap(list.spare);
    entries.clear();
    entries.reserve(list.count);
    for (sListNode* n = list.head; n; n = n->next)
        entries.emplace_back(n->object, n->serial);
    u32 seen = list.removals;
    std::unordered_set<uint64_t> present;   // serials, filled once something has left the list
    bool checking = false;
    // The objects lie wherever they were made: each would cost the round a cache miss or
    // more when its turn comes, so the first lines of the objects a few turns ahead are
    // asked for early.
    constexpr size_t AHEAD = 8;
    constexpr int LINES = 4;
    auto prefetch = [&entries](size_t i) {
        if (i < entries.size()) {
            char const* object = reinterpret_cast<char const*>(entries[i].first);
            for (int line = 0; line < LINES; ++line)
                __builtin_prefetch(object + 64 * line);
        }
    };
    for (size_t i = 0; i < AHEAD; ++i)
        prefetch(i);
    for (size_t index = 0; index < entries.size(); ++index) {
        prefetch(index + AHEAD);
        auto const& entry = entries[index];
        if (list.removals != seen) {
            seen = list.removals;
            checking = true;
            present.clear();
            for (sListNode* n = list.head; n; n = n->next)
                present.insert(n->serial);
        }
        if (!checking || present.count(entry.second) != 0)
            (entry.first->*action)();
    }
    entries.clear();
    if (entries.capacity() > list.spare.capacity())
        entries.swap(list.spare);
}

UWORD cRegistryRouter::TakeHandle()
{
    u32 next = (mTake + 1) % MAX_HANDLES;
    if (next == mRelease) {
        TRACE_ERR("Not enough handles available!");
        return INVALID_HANDLE;
    }
    UWORD handle = mFreeHandles[mTake];
    mTake = next;
    --mFreeCount;
    return handle;
}

void cRegistryRouter::ReleaseHandle(UWORD handle)
{
    if (mFreeCount >= MAX_HANDLES) {
        TRACE_ERR("There are no used handles to release!");
        return;
    }
    mFreeHandles[mRelease] = handle;
    mRelease = (mRelease + 1) % MAX_HANDLES;
    ++mFreeCount;
}

void cRegistryRouter::RegisterNetworkObject(cNetObject* object, char const* name)
{
    QMutexLocker lock(&mDispatchMutex);
    size_t length = name ? strlen(name) : 0;
    if (!name || length > static_cast<size_t>(MAX_OBJECT_NAME_LENGTH)) {
        TRACE_ERR("ObjectName length too long: %d", static_cast<int>(length));
        TRACE_ERR("Name: \"%s\"", name ? name : "");
        return;
    }
    UWORD handle = TakeHandle();
    if (handle == INVALID_HANDLE) {
        TRACE_ERR("Registry is full");
        return;
    }
    char* slot = mNameTable[handle - 1];
    memcpy(slot, name, length + 1);
    if (!mNameIndex.Insert(slot, object)) {
        // The first object keeps the name; restore the slot's owner's text untouched.
        ReleaseHandle(handle);
        slot[0] = 0;
        TRACE_ERR("Net object name is not unique, %s", name);
        return;
    }
    mObjectTable[handle - 1] = object;
    object->YourHandleIs(handle, slot);
}

void cRegistryRouter::UnRegisterNetworkObject(cNetObject* object)
{
    QMutexLocker lock(&mDispatchMutex);
    Remove(mScanList, object);
    Remove(mTockList, object);
    if (mOnDemand.erase(object) != 0) {
        QMutexLocker soon(&mSoonMutex);
        mSoon.erase(std::remove(mSoon.begin(), mSoon.end(), object), mSoon.end());
    }
    UWORD handle = object->GetHandle();
    if (handle == INVALID_HANDLE || handle == 0 || handle > MAX_HANDLES || mObjectTable[handle - 1] != object)
        return;
    mNameIndex.Remove(mNameTable[handle - 1]);
    mObjectTable[handle - 1] = nullptr;
    ReleaseHandle(handle);
}

void cRegistryRouter::AddObjectToScan(cNetObject* object)
{
    QMutexLocker lock(&mDispatchMutex);
    Append(mScanList, object);
}

bool cRegistryRouter::RemoveObjectFromScan(cNetObject* object)
{
    QMutexLocker lock(&mDispatchMutex);
    return Remove(mScanList, object);
}

bool cRegistryRouter::IsObjectOnScan(cNetObject const* object)
{
    QMutexLocker lock(&mDispatchMutex);
    for (sListNode* n = mScanList.head; n; n = n->next)
        if (n->object == object)
            return true;
    return false;
}

void cRegistryRouter::AddObjectToTockScan(cNetObject* object)
{
    QMutexLocker lock(&mDispatchMutex);
    Append(mTockList, object);
}

char const* cRegistryRouter::GetObjectName(UWORD handle) const
{
    if (handle == 0 || handle > MAX_HANDLES) {
        TRACE_ERR("Invalid Handle %d", handle);
        return nullptr;
    }
    return mNameTable[handle - 1];
}

cNetObject* cRegistryRouter::GetObject(UWORD handle) const
{
    if (handle == 0 || handle > MAX_HANDLES)
        return nullptr;
    return mObjectTable[handle - 1];
}

UWORD cRegistryRouter::FindHandle(char const* name) const
{
    cNetObject* object = mNameIndex.Find(name);
    return object ? object->GetHandle() : INVALID_HANDLE;
}

void cRegistryRouter::ConnectionTerminated(UWORD connectionId, bool lostComms)
{
    QMutexLocker lock(&mDispatchMutex);
    for (u32 i = 0; i < MAX_HANDLES; ++i)
        if (cNetObject* object = mObjectTable[i])
            object->ConnectionTerminated(connectionId, lostComms);
}

namespace {
// A drain of the queue under way on this thread (SyscallPoll), innermost first. Its batch
// holds the messages taken from the queue, [0, queued), the pool's; behind them what its
// deliveries sent to local objects while nothing else waited in the queue, messages of this
// thread's own, delivered in the same round. The queue count counts both.
struct sDrain {
    cRegistryRouter* router;
    std::vector<cTWNetMessage*>* batch;
    size_t queued;
    size_t delivering;
    bool inDelivery;
    sDrain* outer;
};
thread_local sDrain* tDrain = nullptr;

// This thread's own messages for follow-ons, reused from round to round.
struct sSpareMessages {
    std::vector<cTWNetMessage*> free;
    ~sSpareMessages()
    {
        for (cTWNetMessage* m : free)
            delete m;
    }
    cTWNetMessage* Take()
    {
        if (free.empty())
            return new cTWNetMessage(cTWNetMessagePool::STATIC_MESSAGE_SIZE);
        cTWNetMessage* m = free.back();
        free.pop_back();
        return m;
    }
};
thread_local sSpareMessages tSpareMessages;
} // namespace

void cRegistryRouter::PostLocalMessage(cTWNetMessage const& message)
{
    // From a delivery, while nothing but the rest of its own batch waits: the message goes
    // behind that batch, as it would through the queue, without the queue's mutex and pool.
    sDrain* drain = tDrain;
    if (drain && drain->router == this && drain->inDelivery) {
        // The batch's undelivered messages, this one included, are all the queue count holds.
        size_t const waiting = drain->batch->size() - drain->delivering;
        if (mQueueCount.load() == waiting) {
            cTWNetMessage* copy = tSpareMessages.Take();
            copy->CopyFrom(message);
            drain->batch->push_back(copy);
            ++mQueueCount;
            return;
        }
    }
    AddMessageToMessageBuffer(message);
    SyscallWakeMessagePoll();
}

void cRegistryRouter::Deliver(cTWNetMessage& message)
{
    if (message.mDestination == REGISTRY_HANDLE) {
        EntrypointMessage(message);
    } else if (cNetObject* object = GetObject(message.mDestination)) {
        object->EntrypointMessage(message);
    }
}

void cRegistryRouter::AddMessageToMessageBuffer(cTWNetMessage const& message)
{
    {
        QMutexLocker lock(&mQueueMutex);
        cTWNetMessage* copy = mPool.GetTWNetMessage(message.GetLength());
        if (copy) {
            copy->CopyFrom(message);
            mQueue.push_back(copy);
            ++mQueueCount;
            return;
        }
        if (mPoolsFullReported)
            return;
        mPoolsFullReported = true;
    }
    // The report is made outside the queue mutex: it asks the system builder, whose mutex
    // may be held by a thread that is itself waiting to queue a message.
    TRACE_ERR("Message Pools Full, Length: %d,  CID:%d, S:%d, D:%d, M:%d", message.GetLength(), message.mConnectionId,
              message.mSource, message.mDestination, message.mMethod);
    if (GetObject(message.mSource))
        TRACE_ERR("Possible Local Source = 0x%X :- \"%s\"", message.mSource, GetObjectName(message.mSource));
    if (GetObject(message.mDestination))
        TRACE_ERR("Possible Local Destination = 0x%X :- \"%s\"", message.mDestination,
                  GetObjectName(message.mDestination));
    if (gSystemBuilder) {
        if (gSystemBuilder->IsBusy()) {
            TRACE_ERR("SysBuild is busy. Current link is:");
            gSystemBuilder->ReportCurrentLinkAsAnError();
        }
        TRACE_ERR("SysBuild LinkPerformance:-  Requested: %lu   Made: %lu   Queued: %lu",
                  static_cast<unsigned long>(gSystemBuilder->GetRequested()),
                  static_cast<unsigned long>(gSystemBuilder->GetMade()),
                  static_cast<unsigned long>(gSystemBuilder->GetQueued()));
    }
}

void cRegistryRouter::AddMessagesToMessageBuffer(cTWNetMessage const* messages, size_t count)
{
    size_t queued = 0;
    {
        QMutexLocker lock(&mQueueMutex);
        for (; queued < count; ++queued) {
            cTWNetMessage* copy = mPool.GetTWNetMessage(messages[queued].GetLength());
            if (!copy)
                break;
            copy->CopyFrom(messages[queued]);
            mQueue.push_back(copy);
            ++mQueueCount;
        }
    }
    // What the pool could not take goes the single way, which reports and drops it.
    for (; queued < count; ++queued)
        AddMessageToMessageBuffer(messages[queued]);
}

u32 cRegistryRouter::GetNumberOfMessagesInBuffer()
{
    // Queued and not yet delivered, including the batch being delivered.
    return mQueueCount.load();
}

namespace {
constexpr size_t kTransmitFlushEvery = 256;   // deliveries between writes to peers
}

void cRegistryRouter::SyscallPoll()
{
    // Counted, never waited for: a reader's drain holds the message-poll lock throughout, so
    // what this one takes meanwhile is delivered after it, and the reader takes no further
    // batch once it sees this one.
    ++mDrains;
    Drain(false);
    --mDrains;
}

bool cRegistryRouter::DrainOnThisThread()
{
    if (!mCanRun || tDrain || !SyscallMessagePollAsleep())
        return false;
    int idle = 0;
    if (!mDrains.compare_exchange_strong(idle, 1))
        return false;
    if (!mDispatchMutex.tryLock()) {
        --mDrains;
        return false;
    }
    Drain(true);
    mDispatchMutex.unlock();
    --mDrains;
    // What was queued after this drain's last look, or left when another drain began, is
    // the message-poll thread's again.
    if (mQueueCount.load() > 0)
        SyscallWakeMessagePoll();
    return true;
}

void cRegistryRouter::Drain(bool alone)
{
    // The queue is taken over in batches, so that posting threads and this thread meet on the
    // queue mutex once per batch rather than twice per message. Messages posted during a
    // batch are appended to the queue and delivered in the next batch of the same drain
    // (those of this thread's deliveries to the batch itself while the queue is empty).
    // The batch is local (its buffer borrowed from mSpareBatch), so a delivery that itself
    // drains the queue cannot disturb it.
    // What the deliveries send to peers is written out every few messages and at the end of
    // each batch, in one write per connection (SyscallHoldTransmits): a single request's
    // answer leaves as soon as it is made, and a flood of them does not cost a write each.
    std::vector<cTWNetMessage*> batch;
    sDrain drain{this, &batch, 0, 0, false, tDrain};
    if (drain.outer && drain.outer->router == this) {
        // A delivery draining the queue itself: what it sent to the outer batch would have
        // been queued, so this drain delivers it, first.
        std::vector<cTWNetMessage*>& outer = *drain.outer->batch;
        size_t const from = std::max(drain.outer->delivering + 1, drain.outer->queued);
        if (from < outer.size()) {
            batch.assign(outer.begin() + static_cast<std::ptrdiff_t>(from), outer.end());
            outer.resize(from);
        }
    }
    tDrain = &drain;
    size_t sinceFlush = 0;
    SyscallHoldTransmits();
    mQueueMutex.lock();
    bool taken = !batch.empty();
    if (!taken)
        batch.swap(mSpareBatch);
    while (mCanRun && (taken || !mQueue.empty()) && (!alone || mDrains.load() == 1)) {
        if (!taken)
            batch.swap(mQueue);
        drain.queued = taken ? 0 : batch.size();
        taken = false;
        mQueueMutex.unlock();

        size_t delivered = 0;
        for (; delivered < batch.size() && mCanRun; ++delivered) {
            drain.delivering = delivered;
            mDispatchMutex.lock();
            drain.inDelivery = true;
            Deliver(*batch[delivered]);
            drain.inDelivery = false;
            mDispatchMutex.unlock();
            if (delivered >= drain.queued) {
                // Taken again by the next follow-on: a few messages, warm in the cache, serve
                // a whole flood of them.
                tSpareMessages.free.push_back(batch[delivered]);
                batch[delivered] = nullptr;
            }
            --mQueueCount;
            if (++sinceFlush == kTransmitFlushEvery) {
                sinceFlush = 0;
                SyscallFlushHeldTransmits();
            }
        }
        SyscallFlushHeldTransmits();
        sinceFlush = 0;

        mQueueMutex.lock();
        size_t const queued = std::min(drain.queued, batch.size());
        for (size_t i = 0; i < std::min(delivered, queued); ++i)
            mPool.ReturnTWNetMessage(batch[i]);
        // Stopped part way: what was not delivered goes back to the front, in order.
        RequeueUndelivered(batch, delivered, queued);
        batch.clear();
    }
    if (taken) {   // stopped before delivering what an outer delivery sent
        RequeueUndelivered(batch, 0, 0);
        batch.clear();
    }
    if (batch.capacity() > mSpareBatch.capacity())
        batch.swap(mSpareBatch);
    mQueueMutex.unlock();
    tDrain = drain.outer;
    SyscallReleaseTransmits();
}

void cRegistryRouter::RequeueUndelivered(std::vector<cTWNetMessage*>& batch, size_t delivered, size_t queued)
{
    if (delivered >= batch.size())
        return;
    std::vector<cTWNetMessage*> rest;
    for (size_t i = delivered; i < batch.size(); ++i) {
        if (i < queued) {
            rest.push_back(batch[i]);
            continue;
        }
        // A follow-on becomes a queued message like any other.
        if (cTWNetMessage* copy = mPool.GetTWNetMessage(batch[i]->GetLength())) {
            copy->CopyFrom(*batch[i]);
            rest.push_back(copy);
        } else {
            --mQueueCount;
        }
        tSpareMessages.free.push_back(batch[i]);
    }
    mQueue.insert(mQueue.begin(), rest.begin(), rest.end());
}

void cRegistryRouter::SendLocalMessage(cTWNetMessage& message)
{
    QMutexLocker lock(&mDispatchMutex);
    Deliver(message);
}

void cRegistryRouter::SetSyscallPollCanRun(bool canRun) { mCanRun = canRun; }

void cRegistryRouter::RegistryTick()
{
    QMutexLocker lock(&mDispatchMutex);
    mRound.fetch_add(1, std::memory_order_relaxed);
    // An object may create or delete others while it ticks.
    RunOnSnapshot(mScanList, &cNetObject::ActionTick);
    RunOnDemand();
}

void cRegistryRouter::TickObjectOnDemand(cNetObject* object)
{
    QMutexLocker lock(&mDispatchMutex);
    if (object)
        mOnDemand.emplace(object, 0);
}

void cRegistryRouter::TickObjectLater(cNetObject* object, u32 rounds)
{
    QMutexLocker lock(&mDispatchMutex);
    auto const onDemand = object ? mOnDemand.find(object) : mOnDemand.end();
    if (onDemand == mOnDemand.end())
        return;
    rounds = std::max<u32>(1, std::min<u32>(rounds, MAX_ROUNDS_AHEAD));
    if (mWheel.empty())
        mWheel.resize(2 * MAX_ROUNDS_AHEAD);
    uint64_t const due = GetRound() + rounds;
    onDemand->second = due;
    std::vector<cNetObject*>& slot = mWheel[due % mWheel.size()];
    // A slot holds a buffer only while something waits in it: the first entry takes the one
    // the last slot run handed back.
    if (slot.capacity() == 0)
        slot.swap(mWheelSpare);
    slot.push_back(object);
}

size_t cRegistryRouter::OnDemandRoom() const
{
    size_t room = mWheelSpare.capacity();
    for (auto const& slot : mWheel)
        room += slot.capacity();
    return room;
}

void cRegistryRouter::TickObjectSoon(cNetObject* object)
{
    if (!object)
        return;
    QMutexLocker lock(&mSoonMutex);
    mSoon.push_back(object);
}

void cRegistryRouter::RunOnDemand()
{
    uint64_t const round = GetRound();
    mDueNow.clear();
    if (!mWheel.empty()) {
        std::vector<cNetObject*> slot;
        slot.swap(mWheel[round % mWheel.size()]);
        for (cNetObject* object : slot) {
            auto const due = mOnDemand.find(object);
            if (due != mOnDemand.end() && due->second == round) {
                due->second = 0;
                mDueNow.push_back(object);
            }
        }
        // The buffer is kept for the next slot that fills (the larger of the two): were it
        // left in its slot, a group of objects whose period does not divide the wheel's
        // would leave a buffer in every slot in turn.
        slot.clear();
        if (slot.capacity() > mWheelSpare.capacity())
            mWheelSpare.swap(slot);
    }
    {
        QMutexLocker lock(&mSoonMutex);
        mSoonNow.swap(mSoon);
    }
    mDueNow.insert(mDueNow.end(), mSoonNow.begin(), mSoonNow.end());
    mSoonNow.clear();
    if (mDueNow.empty())
        return;
    std::sort(mDueNow.begin(), mDueNow.end());
    mDueNow.erase(std::unique(mDueNow.begin(), mDueNow.end()), mDueNow.end());
    // A tick may make or delete objects (and ask for rounds): the list is taken first, and
    // each object is looked up again just before its tick.
    std::vector<cNetObject*> now;
    now.swap(mDueNow);
    for (cNetObject* object : now)
        if (mOnDemand.count(object) != 0)
            object->ActionTick();
    now.clear();
    if (mDueNow.empty())
        mDueNow.swap(now);
}

void cRegistryRouter::RegistryTock()
{
    QMutexLocker lock(&mDispatchMutex);
    RunOnSnapshot(mTockList, &cNetObject::ActionTock);
}

void cRegistryRouter::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case M_REG_TICK:
        RegistryTick();
        mReplyMessage.SetLength(0);
        mReplyMessage.mConnectionId = LOCAL_CONNECTION_ID;
        mReplyMessage.mDestination = REGISTRY_HANDLE;
        mReplyMessage.mSource = 0;
        mReplyMessage.mMethod = M_REG_TOCK;
        SyscallSendMessage(mReplyMessage);
        break;
    case M_REG_FIND_OBJECT:
        FindObject(message);
        break;
    case M_TEST_PRINT_REGISTRY:
        break;
    case M_REG_TOCK:
        RegistryTock();
        break;
    case M_TEST_PRINT_MESS_POOLS:
        PrintMesspools();
        break;
    default:
        TRACE_ERR("Reg EntrypointMessage unknown method 0x%X, Message->mSource = 0x%X, Message->mConnectionId = 0x%X",
                  message.mMethod, message.mSource, message.mConnectionId);
        break;
    }
}

void cRegistryRouter::FindObject(cTWNetMessage& message)
{
    mReplyMessage.mConnectionId = message.mConnectionId;
    mReplyMessage.mDestination = message.mSource;
    mReplyMessage.mSource = 0;

    auto fail = [this]() {
        mReplyMessage.mMethod = M_REPLY_FAIL;
        mReplyMessage.SetLength(0);
        SyscallSendMessage(mReplyMessage);
    };

    // The name must be a terminated string within the message.
    if (message.GetLength() == 0 || !message.IsStringTerminated(0)) {
        TRACE_ERR("Find request without a terminated name, length %d", message.GetLength());
        fail();
        return;
    }
    char const* text = message.GetDataBufferString(0);
    char const* slash = strchr(text, '/');
    if (!slash) {
        cNetObject* object = mNameIndex.Find(text);
        if (!object) {
            fail();
            return;
        }
        mReplyMessage.mMethod = M_REPLY_OK;
        mReplyMessage.SetLength(2);
        mReplyMessage.SetDataBufferUWORD(object->GetHandle(), 0);
        SyscallSendMessage(mReplyMessage);
        return;
    }

    // "host/name": only this program's own requests may open or use a connection to another
    // host; a peer cannot make this program look up (or connect to) a third one.
    if (message.mConnectionId != LOCAL_CONNECTION_ID) {
        fail();
        return;
    }
    std::string host(text, static_cast<size_t>(slash - text));
    std::string name(slash + 1);
    UWORD connection = NetworkFindConnection(host.c_str());
    if (connection == INVALID_CONNECTION_ID) {
        fail();
        return;
    }
    message.mConnectionId = connection;
    message.SetLength(static_cast<UWORD>(name.size() + 1));
    message.SetDataBufferString(name.c_str(), 0);
    SendNetworkMessage(message);
}

QString cRegistryRouter::DescribeHandle(UWORD handle, UWORD connectionId, bool isSource) const
{
    if (handle == 0)
        return "\"Registry\"";
    if (isSource && connectionId != 0)
        return QString("\"Remote Object - Handle %1\"").arg(handle);
    if (handle > MAX_HANDLES)
        return "\"INVALID_HANDLE\"";
    if (mObjectTable[handle - 1])
        return QString("\"%1\"").arg(mNameTable[handle - 1]);
    return QString("\"NULL Object - Handle %1\"").arg(handle);
}

void cRegistryRouter::PrintMesspools()
{
    std::vector<cTWNetMessage> snapshot;
    {
        QMutexLocker lock(&mQueueMutex);
        for (cTWNetMessage* m : mQueue)
            snapshot.push_back(*m);
    }
    QFile file("Messpools.txt");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        TRACE_ERR("Could not open Messpools.txt for writing");
        return;
    }
    QString now = QDateTime::currentDateTime().toString("HH:mm:ss dd/MM/yyyy");
    QTextStream out(&file);
    out << "-------------------Messpools Printout: " << now << "\n";
    for (cTWNetMessage const& m : snapshot) {
        int adjusted = 0;
        char const* description = TWNetMethodDescription(m.mMethod, adjusted);
        out << QString::asprintf("Message - Connection ID: %d   RawMethod: %d  Adjusted: %d  %s   Length: %d   Source: ",
                                 m.mConnectionId, m.mMethod, adjusted, description, m.GetLength())
            << DescribeHandle(m.mSource, m.mConnectionId, true) << "   Destination: "
            << DescribeHandle(m.mDestination, m.mConnectionId, false) << "\n";
    }
    out << "----------------------------------End: " << now << "\n";
}

// ---------------------------------------------------------------------------------------
// cSyscallThread

namespace {
long long NowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Traffic is dense once several drains in a row each began within kDenseGapNs of the last
// one's end: requests answered over the network one after another, or a stream of values.
// Then the thread looks at the queue for a while (SetSpinNs) before it sleeps, so that the
// next message of the exchange finds it awake instead of paying a wake-up, which costs more
// than the look; an idle program (a tick every 20 ms, a few messages each) never looks.
constexpr long long kDenseGapNs = 300000;
constexpr int kDenseDrains = 8;
constexpr long long kSpinBeforeYieldNs = 5000;
} // namespace

cSyscallThread::cSyscallThread() = default;

cSyscallThread::~cSyscallThread()
{
    QuitSyscallAndWait();
}

void cSyscallThread::StartSyscall()
{
    if (mStarted)
        return;
    mStarted = true;
    if (gRegistryRouter)
        gRegistryRouter->SetSyscallPollCanRun(true);
    mRunning = true;
    start(QThread::NormalPriority);
}

void cSyscallThread::QuitSyscallAndWait()
{
    if (gRegistryRouter)
        gRegistryRouter->SetSyscallPollCanRun(false);
    mRunning = false;
    SyscallWakeMessagePoll();
    if (isRunning())
        wait();
    if (gSystemBuilder)
        gSystemBuilder->AbortAllLinksAndExitbusy();
}

bool cSyscallThread::StaysAsleep(void* context)
{
    auto* self = static_cast<cSyscallThread*>(context);
    return self->mRunning.load() && gRegistryRouter && gRegistryRouter->GetNumberOfMessagesInBuffer() == 0;
}

void cSyscallThread::run()
{
    long long lastDrainEnd = 0;
    int denseDrains = 0;
    while (mRunning) {
        long long const start = NowNs();
        denseDrains = start - lastDrainEnd < kDenseGapNs ? denseDrains + 1 : 0;
        if (gRegistryRouter)
            gRegistryRouter->SyscallPoll();
        lastDrainEnd = NowNs();
        long long const spinNs = mSpinNs.load(std::memory_order_relaxed);
        if (denseDrains >= kDenseDrains && spinNs > 0) {
            // After a first few microseconds the look gives its core away at each turn, so
            // that on a machine with more runnable threads than cores it does not keep the
            // thread it waits for (a connection's, with the next message) from running.
            long long const until = lastDrainEnd + spinNs;
            long long const yieldFrom = lastDrainEnd + kSpinBeforeYieldNs;
            for (long long now = lastDrainEnd; StaysAsleep(this) && now < until; now = NowNs()) {
                if (now < yieldFrom)
                    CpuRelax();
                else
                    QThread::yieldCurrentThread();
            }
        }
        SyscallMessagePollSleep(&cSyscallThread::StaysAsleep, this);
    }
}
