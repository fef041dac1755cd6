/*
 * Works through a queue of link commands one at a time: it finds the source, then the destination,
 * and sends the source a message to add the destination to its inform list or remove it. A command
 * added to an empty queue starts the state table, lookup replies drive it on through FoundObject
 * and ProcessEvent, and FinishCommand starts the next command. Names on other hosts are first
 * fetched in batches into a cache of their own. Each entry takes cBuilderLock, and link messages
 * for other hosts leave when the outermost one ends. Where both locks are needed, the message-poll
 * lock comes first.
 */
#include "SystemBuilder.h"
#include "RegistryRouter.h"
#include "Syscall.h"
#include "Trace.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

sParameterLinkingCommand::sParameterLinkingCommand(char const* source, UWORD sourceParam, char const* destination,
                                                   UWORD destParam, bool sync, bool remove, bool datagram)
    : SourceParam(sourceParam), DestParam(destParam), DataGram(datagram), Sync(sync), Remove(remove)
{
    SetSourcePath(source);
    SetDestinationPath(destination);
}

// A null path is stored as an empty one, and a path too long for the buffer is cut.
void sParameterLinkingCommand::SetSourcePath(char const* path) { strlcpy(mSourcePath, path ? path : "", sizeof(mSourcePath)); }

void sParameterLinkingCommand::SetDestinationPath(char const* path)
{
    strlcpy(mDestinationPath, path ? path : "", sizeof(mDestinationPath));
}

namespace {
// One cell of the table: the state to enter and the action to run there. A source found in "seek
// source" gives {2, 3}: enter "seek dest", store the source and look for the destination. A
// destination found there gives {0, 5}: back to idle, make or remove the link and finish. Action 1
// marks an event that does not fit the state; it is logged and the state falls back to idle.
struct sTableEntry {
    int next;
    int action;
};
// [state][event] -> (next state, action)
constexpr sTableEntry kStateTable[4][5] = {
    /* idle        */ {{0, 1}, {0, 1}, {1, 2}, {0, 1}, {0, 1}},
    /* seek source */ {{2, 3}, {1, 2}, {1, 2}, {3, 6}, {0, 1}},
    /* seek dest   */ {{0, 5}, {2, 4}, {1, 2}, {0, 1}, {0, 1}},
    /* precache    */ {{3, 7}, {3, 7}, {1, 2}, {0, 1}, {0, 0}},
};

// "desk/fader" gives "desk"; a path without a slash comes back whole.
std::string HostPart(char const* path)
{
    char const* slash = strchr(path, '/');
    return slash ? std::string(path, static_cast<size_t>(slash - path)) : std::string(path);
}

char const* TrueFalse(bool b) { return b ? "True" : "False"; }

// A destination answered without a lookup through the queue: in the builder's cache, or an
// object of this program as the router would answer (a missing one is asked for through the
// queue as before, and so waited for). Called while a message is delivered, with the
// message-poll lock held.
bool KnownNow(cSystemBuilder& builder, char const* path, UWORD& connectionId, UWORD& handle)
{
    if (builder.TryCacheFind(path, connectionId, handle))
        return true;
    if (cSystemBuilder::IsRemotePath(path) || gRegistryRouter == nullptr)
        return false;
    UWORD const found = gRegistryRouter->FindHandle(path);
    if (found == INVALID_HANDLE)
        return false;
    connectionId = LOCAL_CONNECTION_ID;
    handle = found;
    // Kept so that later commands with the same destination find it in the cache.
    builder.AddObjectToCache(path, connectionId, handle);
    return true;
}
} // namespace

// The builder's mutex for one entry into the builder (entries nest). As the outermost one
// ends, the link messages for other hosts are sent with the mutex released.
class cBuilderLock
{
public:
    explicit cBuilderLock(cSystemBuilder& builder) : mBuilder(builder)
    {
        // The depth is changed only with the mutex held, so it counts the nested entries of the
        // one thread that has it.
        mBuilder.mBuilderMutex.lock();
        ++mBuilder.mLockDepth;
    }
    ~cBuilderLock()
    {
        std::vector<cTWNetMessage> toNetwork;
        // An inner entry leaves the messages for the outermost one. They are swapped into a local
        // list while the mutex is still held, as another thread may fill mToNetwork as soon as it
        // is released.
        if (--mBuilder.mLockDepth == 0)
            toNetwork.swap(mBuilder.mToNetwork);
        mBuilder.mBuilderMutex.unlock();
        for (cTWNetMessage& message : toNetwork)
            SyscallSendMessage(message);
    }
    cBuilderLock(cBuilderLock const&) = delete;
    cBuilderLock& operator=(cBuilderLock const&) = delete;

private:
    cSystemBuilder& mBuilder;
};

cSystemBuilder::cSystemBuilder(char const* name, int numberOfParameters, UWORD cacheSize,
                               eConnectionTerminatedBehaviour behaviour, cConnectionTerminatedBehaviourDelegate* delegate)
    : cSeekObject(name, numberOfParameters, false, cacheSize), mBehaviour(behaviour), mDelegate(delegate)
{
    // Names on other hosts get a cache of their own with the same limit; the base class's cache
    // keeps the local ones.
    if (cacheSize)
        mRemotePathCache = new cObjectHandleCache(cacheSize);
}

cSystemBuilder::~cSystemBuilder()
{
    // Done first, while the queue and caches still exist, so that no message is delivered to a
    // builder already partly destroyed.
    Unregister();
    mQueue.clear();
    delete mRemotePathCache;
}

void cSystemBuilder::EnterBusy() { mBusy = true; }
void cSystemBuilder::ExitBusy() { mBusy = false; }

bool cSystemBuilder::IsRemotePath(char const* path) { return strchr(path, '/') != nullptr; }

// True if a lookup of this path would have to ask another host. A local path is never a miss here,
// since the precache fetches only names with a host part.
bool cSystemBuilder::IsRemoteCacheMiss(char const* path)
{
    if (!IsRemotePath(path))
        return false;
    UWORD c, h;
    return !(mRemotePathCache && mRemotePathCache->TryCacheFind(path, c, h));
}

void cSystemBuilder::AddLinkCommandToList(sParameterLinkingCommand const& command, bool bidirect)
{
    cBuilderLock lock(*this);
    ++mQueued;
    ++mRequested;
    // Taken before the command is added: only a command that meets an empty queue starts the
    // machine, the others are reached through FinishCommand.
    bool wasEmpty = mQueue.empty();
    sQueuedCommand queued;
    queued.command = command;
    queued.command.Bidirect = bidirect;
    queued.sequence = ++mSequence;
    mQueue.push_back(queued);
    if (!wasEmpty)
        return;
    if (mState != STATE_IDLE) {
        TRACE_ERR("Empty linking list but not idle");
        return;
    }
    // A new run starts with empty caches, so that it uses no handle found before the builder went
    // idle.
    ClearObjectCache(INVALID_CONNECTION_ID);
    EnterBusy();
    RunNextCommand();
}

void cSystemBuilder::ObjectUnregistered(char const* name)
{
    if (!name || !*name)
        return;
    cBuilderLock lock(*this);
    // Without this, a later command could be linked to the handle of an object that is gone.
    cSeekObject::RemoveObjectFromCache(name);
    // Notes the newest command queued so far. If that is 7, a waiting command 5 is given up when
    // it misses this name, while command 8, queued after the deletion, waits for a new object of
    // that name.
    if (!mQueue.empty())
        mGone[name] = mSequence;
}

void cSystemBuilder::ObjectRegistered(char const* name)
{
    // Every object made passes here: nothing is locked unless a command waits.
    if (!mWaitingLocal.load() || !name)
        return;
    cBuilderLock lock(*this);
    // Asked again under the lock, as the wait may have ended or moved to another name since the
    // first look.
    if (!mWaitingLocal.load() || mQueue.empty() || strcmp(name, mWaitingFor) != 0)
        return;
    StopWaitingForLocalObject();
    // mState is still the seek state in which the lookup failed, so the answer carries the command
    // on from there.
    SeekObject(name);
}

void cSystemBuilder::WaitForLocalObject(char const* name)
{
    strlcpy(mWaitingFor, name, sizeof(mWaitingFor));
    mWaitingLocal = true;
    if (gRegistryRouter == nullptr)
        return;
    // The deadline is the head command's, however often its object is looked for again.
    uint64_t const round = gRegistryRouter->GetRound();
    // 0 means that the head command has no deadline yet; FinishCommand sets it back to 0 for the
    // next one.
    if (mWaitUntilRound == 0)
        mWaitUntilRound = round + LOCAL_WAIT_ROUNDS;
    gRegistryRouter->TickObjectOnDemand(this);
    // With the deadline at round 500, a wait begun at round 480 asks for a tick 20 rounds later.
    // Once the deadline is reached, it asks for the next round.
    gRegistryRouter->TickObjectLater(this, mWaitUntilRound > round ? u32(mWaitUntilRound - round) : 1);
}

void cSystemBuilder::StopWaitingForLocalObject()
{
    // The deadline is left alone, so that an object that appears and vanishes again does not give
    // the command a fresh wait.
    mWaitingLocal = false;
    mWaitingFor[0] = 0;
}

void cSystemBuilder::ActionTick()
{
    cBuilderLock lock(*this);
    if (!mWaitingLocal.load() || mQueue.empty() || gRegistryRouter == nullptr)
        return;
    uint64_t const round = gRegistryRouter->GetRound();
    // A tick can come early, for instance one asked for by an earlier command's wait; it only asks
    // again for the rounds that remain.
    if (round < mWaitUntilRound) {
        gRegistryRouter->TickObjectLater(this, u32(mWaitUntilRound - round));
        return;
    }
    char name[MAX_PATH_LENGTH + 1];
    // Copied because StopWaitingForLocalObject empties mWaitingFor.
    strlcpy(name, mWaitingFor, sizeof name);
    StopWaitingForLocalObject();
    // A last look at the deadline: if the object is there after all, the command goes on instead
    // of being given up.
    if (gRegistryRouter->FindHandle(name) != INVALID_HANDLE) {
        SeekObject(name);
        return;
    }
    sParameterLinkingCommand const& head = mQueue.front().command;
    TRACE_NOTIF("Link from \"%s\" to \"%s\" given up: \"%s\" did not appear", head.mSourcePath,
                head.mDestinationPath, name);
    // FinishCommand resets the state only when more commands follow. If the last one left it in a
    // seek state, AddLinkCommandToList would refuse to start the next run.
    mState = STATE_IDLE;
    FinishCommand();
}

bool cSystemBuilder::GoneSinceHeadWasQueued(char const* name) const
{
    if (mQueue.empty() || !name || IsRemotePath(name))
        return false;
    auto const it = mGone.find(name);
    // A head with the same sequence number as the note was queued before the object went, hence
    // "<=".
    return it != mGone.end() && mQueue.front().sequence <= it->second;
}

void cSystemBuilder::RunNextCommand()
{
    // Giving a command up can chain into the next one (and that into the next); run the chain
    // as a loop rather than as a recursion as deep as the queue.
    if (mInNextCommand) {
        mNextCommandRequested = true;
        return;
    }
    mInNextCommand = true;
    do {
        // Cleared before each event; a command that finishes during the event sets it again
        // through the nested call, which asks for another round of the loop.
        mNextCommandRequested = false;
        ProcessEvent(EVENT_NEXT_COMMAND, INVALID_CONNECTION_ID, INVALID_HANDLE);
    } while (mNextCommandRequested && !mQueue.empty());
    mInNextCommand = false;
}

void cSystemBuilder::AbortAllLinksAndExitbusy()
{
    // The message-poll lock first, as everywhere: a new handle is taken under it.
    cSyscallMessagesPollLocker pollLock;
    cBuilderLock lock(*this);
    // Must come before the resets below, since it judges by mState and the precache counters
    // whether answers are still due.
    AbandonPendingLookups();
    mQueue.clear();
    mState = STATE_IDLE;
    mSourceConnectionId = mDestinationConnectionId = INVALID_CONNECTION_ID;
    mSourceHandle = mDestinationHandle = INVALID_HANDLE;
    mQueued = 0;
    ExitBusy();
    mTerminatedConnections.clear();
    // Stops a RunNextCommand loop that may be running further up the call chain.
    mNextCommandRequested = false;
    StopWaitingForLocalObject();
    mWaitUntilRound = 0;
}

void cSystemBuilder::AbandonPendingLookups()
{
    // A precache can have several answers on the way at once: with 5 requests sent and 3 answers
    // in, two are still due.
    bool const answersDue =
        mLookupPending || (mState == STATE_PRECACHE && mPrecacheAnswersReceived < mPrecacheRequestsSent);
    mLookupPending = false;
    if (!answersDue || gRegistryRouter == nullptr || !IsRegistered())
        return;
    // An answer still on its way is addressed to this object's handle, and would be taken for
    // the answer to the next lookup (and every answer after it for the one before). Under a
    // new handle such answers reach no one.
    char name[MAX_OBJECT_NAME_LENGTH + 1];
    // The name is copied so that registering again does not depend on what unregistering does with
    // it.
    strlcpy(name, GetName(), sizeof name);
    gRegistryRouter->UnRegisterNetworkObject(this);
    gRegistryRouter->RegisterNetworkObject(this, name);
}

sParameterLinkingCommand cSystemBuilder::GetHead()
{
    cSyscallMessagesPollLocker lock;
    cBuilderLock builderLock(*this);
    // Returns a copy, which stays valid when the queue moves on; an empty queue gives a default
    // command.
    return mQueue.empty() ? sParameterLinkingCommand() : mQueue.front().command;
}

void cSystemBuilder::ReportCurrentLinkAsAnError()
{
    cBuilderLock lock(*this);
    sParameterLinkingCommand head = mQueue.empty() ? sParameterLinkingCommand() : mQueue.front().command;
    TRACE_ERR("mSourcePath = %s, mDestinationPath = %s", head.mSourcePath, head.mDestinationPath);
    TRACE_ERR("SourceParam: %d,  DestParam: %d,  Remove: %s,  Sync: %s,  Bidirect: %s,  DataGram: %s,", head.SourceParam,
              head.DestParam, TrueFalse(head.Remove), TrueFalse(head.Sync), TrueFalse(head.Bidirect),
              TrueFalse(head.DataGram));
}

void cSystemBuilder::ProcessEvent(eSystemBuilderEvent event, UWORD connectionId, UWORD handle)
{
    cBuilderLock lock(*this);
    // Keeps both table indexes in range.
    if (mState < 0 || mState > 3 || event < 0 || event > 4)
        return;
    sTableEntry entry = kStateTable[mState][event];
    // The new state is set before the action runs, because actions can raise the next event
    // themselves. FindDestination, for one, reports a destination it already knows from inside
    // action 3, and that event must meet "seek dest".
    mState = entry.next;
    switch (entry.action) {
    case 0:
        break;
    case 1:
        TRACE_ERR("ACTION_ERROR");
        break;
    case 2:
        FindSource();
        break;
    case 3:
        StoreSource(connectionId, handle);
        // False means that the head named an ended host and was given up, and that the next
        // command may already be running; nothing more may then be done for the old one.
        if (CheckParamHeadForTerminatedUnit(INVALID_CONNECTION_ID))
            FindDestination();
        break;
    case 4:
        if (CheckParamHeadForTerminatedUnit(INVALID_CONNECTION_ID))
            FindDestination();
        break;
    case 5:
        StoreDestination(connectionId, handle);
        if (!mQueue.empty() && mQueue.front().command.Remove)
            RemoveLink();
        else
            MakeLink();
        // The link message is only posted or collected at this point; the command counts as done
        // without an answer from the source.
        FinishCommand();
        break;
    case 6:
        BeginPrecache();
        break;
    case 7:
        CheckPrecacheComplete();
        break;
    default:
        TRACE_ERR("Unhandle action in system builder, %d", entry.action);
        break;
    }
}

void cSystemBuilder::FindSource()
{
    if (mQueue.empty()) {
        mState = STATE_IDLE;
        return;
    }
    sQueuedCommand& head = mQueue.front();
    // Each command goes through the precache at most once. Without the flag, a remote name that
    // was not found would stay a miss and send the same command back to the precache again and
    // again.
    if (mRemotePathCache && !head.precached) {
        if (IsRemoteCacheMiss(head.command.mSourcePath) || IsRemoteCacheMiss(head.command.mDestinationPath)) {
            ProcessEvent(EVENT_CACHE_MISS, INVALID_CONNECTION_ID, INVALID_HANDLE);
            return;
        }
    }
    // True also means that the queue was left alone, so the reference to the head is still valid.
    if (CheckParamHeadForTerminatedUnit(INVALID_CONNECTION_ID))
        SeekObject(head.command.mSourcePath);
}

void cSystemBuilder::FindDestination()
{
    if (mQueue.empty()) {
        mState = STATE_IDLE;
        return;
    }
    // The source's answer came through the queue, after everything asked before the command:
    // a destination known now is taken at once instead of by a second trip through the queue
    // (a connection's tens of thousands of links spent a good part of their time on it).
    char const* path = mQueue.front().command.mDestinationPath;
    UWORD connectionId = INVALID_CONNECTION_ID;
    UWORD handle = INVALID_HANDLE;
    // Raises the event from within the action that led here, so that a destination already known
    // completes the command in this same call.
    if (KnownNow(*this, path, connectionId, handle)) {
        ProcessEvent(EVENT_FOUND, connectionId, handle);
        return;
    }
    SeekObject(path);
}

void cSystemBuilder::StoreSource(UWORD connectionId, UWORD handle)
{
    mSourceConnectionId = connectionId;
    mSourceHandle = handle;
}

void cSystemBuilder::StoreDestination(UWORD connectionId, UWORD handle)
{
    mDestinationConnectionId = connectionId;
    mDestinationHandle = handle;
}

void cSystemBuilder::SendLinkMessage(UWORD toConnection, UWORD toHandle, UWORD method, UWORD subscriberConnection,
                                     UWORD subscriberHandle, UWORD destMethod, UWORD sourceMethod, bool datagram,
                                     bool sync)
{
    // The receiver gets ten bytes: the subscriber's connection and handle, the method to call on
    // it, the receiver's own parameter, and the datagram and sync flags.
    mSystemMessage.mConnectionId = toConnection;
    mSystemMessage.mDestination = toHandle;
    mSystemMessage.mMethod = method;
    mSystemMessage.SetLength(10);
    mSystemMessage.SetDataBufferUWORD(subscriberConnection, 0);
    mSystemMessage.SetDataBufferUWORD(subscriberHandle, 2);
    mSystemMessage.SetDataBufferUWORD(destMethod, 4);
    mSystemMessage.SetDataBufferUWORD(sourceMethod, 6);
    mSystemMessage.SetDataBufferUBYTE(datagram ? 1 : 0, 8);
    mSystemMessage.SetDataBufferUBYTE(sync ? 1 : 0, 9);
    // A local message is only posted to the router's queue, which can be done under the mutex. The
    // others wait in mToNetwork until cBuilderLock has released it.
    if (toConnection == LOCAL_CONNECTION_ID)
        SyscallSendMessage(mSystemMessage);
    else
        mToNetwork.push_back(mSystemMessage);
}

void cSystemBuilder::MakeLink()
{
    if (mQueue.empty())
        return;
    sParameterLinkingCommand const& c = mQueue.front().command;
    // Sent to the source with the destination as subscriber: from then on the source's SourceParam
    // is passed to the destination's DestParam.
    SendLinkMessage(mSourceConnectionId, mSourceHandle, M_OBJECT_ADD_TO_INFORM_LIST, mDestinationConnectionId,
                    mDestinationHandle, c.DestParam, c.SourceParam, c.DataGram, c.Sync);
    // The way back is a second link with both ends and both parameters swapped. Only the forward
    // link carries the command's Sync flag.
    if (c.Bidirect)
        SendLinkMessage(mDestinationConnectionId, mDestinationHandle, M_OBJECT_ADD_TO_INFORM_LIST, mSourceConnectionId,
                        mSourceHandle, c.SourceParam, c.DestParam, c.DataGram, false);
}

void cSystemBuilder::RemoveLink()
{
    if (mQueue.empty())
        return;
    sParameterLinkingCommand const& c = mQueue.front().command;
    // The same addressing as in MakeLink, so that it names the entry made there; the two flags are
    // sent as 0.
    SendLinkMessage(mSourceConnectionId, mSourceHandle, M_OBJECT_REMOVE_FROM_INFORM_LIST, mDestinationConnectionId,
                    mDestinationHandle, c.DestParam, c.SourceParam, false, false);
    if (c.Bidirect)
        SendLinkMessage(mDestinationConnectionId, mDestinationHandle, M_OBJECT_REMOVE_FROM_INFORM_LIST,
                        mSourceConnectionId, mSourceHandle, c.SourceParam, c.DestParam, false, false);
}

// Ends the head command whether it was carried out or given up, and counts both in mMade. On
// return the next command may already have run, so callers must not use a reference to the old
// head.
void cSystemBuilder::FinishCommand()
{
    if (mQueue.empty())
        return;
    if (mQueued)
        --mQueued;
    ++mMade;
    mQueue.pop_front();
    // What follows belongs to one command only: its failure report, its wait and its deadline.
    mFailureReported = false;
    StopWaitingForLocalObject();
    mWaitUntilRound = 0;
    if (!mQueue.empty()) {
        mState = STATE_IDLE;
        RunNextCommand();
    } else {
        // With the queue empty no command can refer to the notes of deleted objects or the cached
        // handles any more.
        ClearObjectCache(INVALID_CONNECTION_ID);
        mGone.clear();
        ExitBusy();
    }
}

void cSystemBuilder::NextLinkingCommand() { FinishCommand(); }

void cSystemBuilder::EntrypointMessage(cTWNetMessage& message)
{
    cBuilderLock lock(*this);
    // In the precache several answers follow one another, so there the state and not
    // mLookupPending tells that a reply is expected.
    if ((message.mMethod == M_REPLY_OK || message.mMethod == M_REPLY_FAIL) &&
        (mLookupPending || mState == STATE_PRECACHE)) {
        // Cleared before FoundObject, which may lead straight into the next SeekObject; that would
        // do nothing while a lookup was still pending.
        mLookupPending = false;
        if (message.mMethod == M_REPLY_OK && message.HasBytes(0, 2)) {
            UWORD handle = message.GetDataBufferUWORD(0);
            // A cached answer made by SeekObject has three bytes and is not stored again.
            if (message.GetLength() == 2)
                AddObjectToCache(mPendingName, message.mConnectionId, handle);
            FoundObject(mPendingName, message.mConnectionId, handle);
        } else {
            if (message.mMethod == M_REPLY_OK)
                TRACE_ERR("Find reply for \"%s\" without a handle, length %d", mPendingName, message.GetLength());
            FoundObject(mPendingName, INVALID_CONNECTION_ID, INVALID_HANDLE);
        }
        return;
    }
    // A reply nobody waits for is dropped here and does not reach the base class.
    if (message.mMethod == M_REPLY_OK || message.mMethod == M_REPLY_FAIL)
        return;
    cNetObject::EntrypointMessage(message);
}

void cSystemBuilder::FoundObject(char const* name, UWORD connectionId, UWORD handle)
{
    if (handle == INVALID_HANDLE)
        ObjectNotFound(name, connectionId, INVALID_HANDLE, false);
    else
        ProcessEvent(EVENT_FOUND, connectionId, handle);
}

void cSystemBuilder::ObjectNotFound(char const* name, UWORD connectionId, UWORD handle, bool connectionEnded)
{
    cBuilderLock lock(*this);
    // A missing name is an answer like any other to the precache: it is counted, and the command
    // that needs it deals with the failure later.
    if (mState == STATE_PRECACHE) {
        ProcessEvent(EVENT_NOT_FOUND, connectionId, handle);
        return;
    }
    if (mQueue.empty())
        return;
    sParameterLinkingCommand& head = mQueue.front().command;
    if (head.FailureCallback) {
        auto callback = head.FailureCallback;
        // The callback gets a copy, so what it changes does not reach the queue. The command is
        // given up afterwards, whatever the callback did.
        sParameterLinkingCommand copy = head;
        callback(&copy);
        mState = STATE_IDLE;
        FinishCommand();
        return;
    }
    if (connectionEnded) {
        mState = STATE_IDLE;
        FinishCommand();
        return;
    }
    if (GoneSinceHeadWasQueued(name)) {
        TRACE_NOTIF("Link from \"%s\" to \"%s\" given up: \"%s\" was deleted", head.mSourcePath,
                    head.mDestinationPath, name);
        mState = STATE_IDLE;
        FinishCommand();
        return;
    }
    // The same command can fail again on each new try, but is reported only once; FinishCommand
    // clears the flag.
    if (!mFailureReported) {
        TRACE_ERR("Can't find = \"%s\"", name);
        ReportCurrentLinkAsAnError();
        mFailureReported = true;
    }
    // A command that removes a link does not wait for a missing object to appear.
    if (head.Remove) {
        mState = STATE_IDLE;
        FinishCommand();
        return;
    }
    // A missing local object may still be made: the command keeps its state and waits for
    // ObjectRegistered or the deadline in ActionTick.
    if (!IsRemotePath(name) && (mState == STATE_SEEK_SOURCE || mState == STATE_SEEK_DESTINATION)) {
        WaitForLocalObject(name);
        return;
    }
    // Leads to another try: the table answers with {1, 2} for the source or {2, 4} for the
    // destination, so a remote name is asked for again.
    ProcessEvent(EVENT_NOT_FOUND, connectionId, handle);
}

void cSystemBuilder::ClearObjectCache(UWORD connectionId)
{
    cSeekObject::ClearObjectCache(connectionId);
    if (mRemotePathCache)
        mRemotePathCache->ClearObjectCache(connectionId);
}

bool cSystemBuilder::TryCacheFind(char const* name, UWORD& connectionId, UWORD& handle)
{
    // Remote names are stored under their full "host/name", so the slash alone tells which cache
    // to ask.
    if (IsRemotePath(name))
        return mRemotePathCache && mRemotePathCache->TryCacheFind(name, connectionId, handle);
    return cSeekObject::TryCacheFind(name, connectionId, handle);
}

void cSystemBuilder::AddObjectToCache(char const* name, UWORD connectionId, UWORD handle)
{
    // Here the answer's connection decides: one found in this program goes to the base class's
    // cache, the others to the remote one.
    if (connectionId != LOCAL_CONNECTION_ID) {
        if (mRemotePathCache)
            mRemotePathCache->AddObjectToCache(name, connectionId, handle);
    } else {
        cSeekObject::AddObjectToCache(name, connectionId, handle);
    }
}

void cSystemBuilder::BeginPrecache()
{
    mPrecacheList.clear();
    mPrecacheRequestsSent = 0;
    mPrecacheAnswersReceived = 0;
    if (mRemotePathCache)
        mRemotePathCache->ClearObjectCache(INVALID_CONNECTION_ID);
    // A set asks for each path once, however many commands share it: a hundred links to the same
    // remote object cost one request.
    std::set<std::string> paths;
    size_t limit = mCacheSize ? mCacheSize : 1;
    for (sQueuedCommand& q : mQueue) {
        // Commands beyond the limit stay unmarked; one of them starts another precache if it
        // reaches the head with a path that is not cached.
        if (paths.size() >= limit)
            break;
        if (IsRemotePath(q.command.mSourcePath))
            paths.insert(q.command.mSourcePath);
        if (IsRemotePath(q.command.mDestinationPath))
            paths.insert(q.command.mDestinationPath);
        q.precached = true;
    }
    // std::set orders by byte value, which keeps the paths of one host together.
    for (std::string const& p : paths)
        mPrecacheList.emplace_back(p.c_str());
    SendPrecacheRequests();
}

void cSystemBuilder::SendPrecacheRequests()
{
    // All batches are answered. The event leads from the precache state to FindSource, which now
    // finds the head marked and looks up its source.
    if (mPrecacheRequestsSent >= mPrecacheList.size()) {
        mPrecacheList.clear();
        mPrecacheRequestsSent = 0;
        mPrecacheAnswersReceived = 0;
        ProcessEvent(mQueue.empty() ? EVENT_PRECACHE_FINISHED : EVENT_NEXT_COMMAND, INVALID_CONNECTION_ID,
                     INVALID_HANDLE);
        return;
    }
    QByteArray const& first = mPrecacheList[mPrecacheRequestsSent];
    // The first path of the batch belongs to the first answer; CheckPrecacheComplete moves the
    // name on from there.
    strlcpy(mPendingName, first.constData(), sizeof(mPendingName));
    // The slash is part of the comparison, so a batch for "desk" does not take in "desk2/fader".
    std::string host = HostPart(first.constData()) + "/";
    // Sends the requests for one host and stops at the first path of another; that batch goes out
    // once all answers of this one are in.
    while (mPrecacheRequestsSent < mPrecacheList.size() &&
           mPrecacheList[mPrecacheRequestsSent].startsWith(QByteArray(host.c_str()))) {
        FindObject(mPrecacheList[mPrecacheRequestsSent].constData());
        ++mPrecacheRequestsSent;
    }
}

void cSystemBuilder::CheckPrecacheComplete()
{
    ++mPrecacheAnswersReceived;
    // The counters run on over all batches, so being equal means that the batch just sent is
    // answered in full.
    if (mPrecacheAnswersReceived >= mPrecacheRequestsSent) {
        SendPrecacheRequests();
        return;
    }
    // Answers are matched to requests by their order: after the first answer the count is 1, and
    // the next one belongs to the path at index 1. A lost or extra answer would shift every name
    // after it.
    strlcpy(mPendingName, mPrecacheList[mPrecacheAnswersReceived].constData(), sizeof(mPendingName));
}

void cSystemBuilder::ConnectionTerminated(UWORD connectionId, bool lostComms)
{
    // Goes past cSeekObject's version, which would clear the caches before the builder lock is
    // taken.
    cNetObject::ConnectionTerminated(connectionId, lostComms);
    // Asked of the table (and of the delegate) before the builder locks.
    sTerminatedConnection record;
    strlcpy(record.hostName, NetworkGetHostNameFromConnId(connectionId).toUtf8().constData(), sizeof(record.hostName));
    eConnectionTerminatedBehaviour const behaviour =
        mDelegate ? mDelegate->ConnectionTerminatedBehaviour(connectionId, lostComms) : mBehaviour;
    cBuilderLock lock(*this);
    // Stays in the list while the commands below run on, so that following commands naming the
    // same host are given up in the same chain as they reach the head.
    mTerminatedConnections.push_back(record);
    if (behaviour == cConnectionTerminatedBehaviourDelegate::ABORT_ALL_COMMANDS) {
        AbortAllLinksAndExitbusy();
    } else if (!mQueue.empty()) {
        ClearObjectCache(connectionId);
        CheckParamHeadForTerminatedUnit(connectionId);
    }
    // The record serves this one event only; commands queued later may name the host again once it
    // is back.
    mTerminatedConnections.clear();
}

// Gives the head up if one of its paths lies on a host whose connection has just ended. On false
// the head has been removed and the caller must stop; true, also for an empty queue, lets it go
// on.
bool cSystemBuilder::CheckParamHeadForTerminatedUnit(UWORD connectionId)
{
    if (mQueue.empty())
        return true;
    for (sTerminatedConnection const& t : mTerminatedConnections) {
        // An unknown host name is empty and would otherwise match an empty path.
        if (!t.hostName[0])
            continue;
        sParameterLinkingCommand const& head = mQueue.front().command;
        char const* matched = nullptr;
        if (HostPart(head.mSourcePath) == t.hostName)
            matched = head.mSourcePath;
        else if (HostPart(head.mDestinationPath) == t.hostName)
            matched = head.mDestinationPath;
        if (matched) {
            char path[MAX_PATH_LENGTH + 1];
            // Copied because the match points into the head command, which ObjectNotFound removes
            // from the queue.
            strlcpy(path, matched, sizeof(path));
            // Has to come before the command is given up: the next command starts its lookup
            // inside ObjectNotFound, and must neither find the old one pending nor receive its
            // late answer.
            AbandonPendingLookups();
            ObjectNotFound(path, connectionId, INVALID_HANDLE, true);
            // Returns at once, as the chain started above may have changed the queue and the list
            // being walked.
            return false;
        }
    }
    return true;
}
