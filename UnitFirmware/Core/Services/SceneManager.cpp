/*
 * Stores, recalls, updates and uploads scenes, which are byte runs of named records, one record
 * per stored object status. Messages enter at EntrypointMessage: replies go through TakeReply,
 * requests through a handler table. Work that must reach other objects goes through ProcessEvent,
 * whose table picks the next state and action; mActionQueue holds objects to be asked and
 * mRecallQueue the recalls that wait. Stores, recalls and updates share one working scene, named
 * by mSceneSceneNumber and marked by mDirty when it needs saving, so the engine does one job at a
 * time. Batch flags must be set before entries are queued, and a batch is saved before it is
 * answered.
 */
#include "UnitFirmware/Core/Services/SceneManager.h"

#include "Common/Scene.h"
#include "Common/SceneUploaderDownloader.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QByteArray>
#include <QString>
#include <cstring>
#include <memory>

// The table of the engine: next state and action for every state and event. Replies and
// lookups only reach it from the object in hand (see TakeReply).
cSceneManager::sTransition const cSceneManager::FSM[NUMBER_OF_STATES][NUMBER_OF_EVENTS] = {
    // not found / refused, found / accepted, add object, remove objects, start recall, continue
    {{IDLE, REFUSE}, {IDLE, REFUSE}, {IDLE, ADD_OBJECT}, {IDLE, REMOVE_OBJECTS}, {PRE_RECALL_WORK, START_PRE_RECALL_WORK},
     {IDLE, CHECK_ACTION_QUEUE}},
    {{IDLE, HEAD_OBJECT_NOT_FOUND}, {WAITING_FOR_REPLY, SEND_ACTION_TO_OBJECT}, {LOOKING_UP, ADD_OBJECT},
     {LOOKING_UP, REFUSE}, {LOOKING_UP, REFUSE}, {LOOKING_UP, DO_NOTHING}},
    {{IDLE, ACTION_REFUSED}, {IDLE, ACTION_ACKNOWLEDGED}, {WAITING_FOR_REPLY, ADD_OBJECT},
     {WAITING_FOR_REPLY, REFUSE}, {WAITING_FOR_REPLY, REFUSE}, {WAITING_FOR_REPLY, DO_NOTHING}},
    {{PRE_RECALL_WORK, REFUSE}, {PRE_RECALL_WORK, SET_OBJECT_STATUS}, {PRE_RECALL_WORK, REFUSE},
     {PRE_RECALL_WORK, REFUSE}, {PRE_RECALL_WORK, REFUSE}, {RECALLING, LOOK_UP_RECORD}},
    {{RECALLING, SKIP_RECORD}, {RECALLING, SET_OBJECT_STATUS}, {RECALLING, REFUSE}, {RECALLING, REFUSE},
     {RECALLING, REFUSE}, {IDLE, CHECK_RECALL_QUEUE}},
};

namespace {
bool IsNamed(char const* name, char const* object) { return std::strcmp(name, object) == 0; }
} // namespace

// ---------------------------------------------------------------------------------------
// Records

bool cSceneManager::NextRecord(cSceneData const& data, ULONG offset, sRecord& record, bool* malformed)
{
    // Cleared first, since the plain end of the data and a broken record both return false and
    // this flag is what tells them apart.
    if (malformed)
        *malformed = false;
    ULONG const used = data.GetUsedLength();
    if (offset >= used)
        return false;
    UBYTE const* bytes = data.GetDataBuffer();
    char const* why = nullptr;
    ULONG length = 0;
    // The offset is below the used length here, so the subtraction cannot wrap. A single byte left
    // over, such as offset 8 of 9 used, cannot hold the two-byte length.
    if (used - offset < 2) {
        why = "a length word cut by the end of the data";
    } else {
        // The length is stored high byte first and counts the name, its zero byte and the status,
        // but not itself. Name "AB" with 3 status bytes is stored as 0, 6 and takes 8 bytes in
        // all.
        length = (ULONG(bytes[offset]) << 8) | bytes[offset + 1];
        // Compared with what is left behind the length word, so that the search for the end of the
        // name below never reads past the used data.
        if (length > used - offset - 2)
            why = "a record running past the end of the data";
    }
    void const* nul = nullptr;
    if (!why) {
        // A length of 0 finds no zero byte, and a zero byte in first place is an empty name. Both
        // are refused, so a record handed out has a name of at least one character that ends
        // inside the record.
        nul = std::memchr(bytes + offset + 2, 0, length);
        if (nul == nullptr || nul == bytes + offset + 2)
            why = "a record without a name";
    }
    if (why) {
        TRACE_ERR("Scene data holds %s at offset %u (record length %u, used length %u); walk stopped", why,
                  unsigned(offset), unsigned(length), unsigned(used));
        if (malformed)
            *malformed = true;
        return false;
    }
    record.mOffset = offset;
    record.mLength = length;
    record.mName = reinterpret_cast<char const*>(bytes + offset + 2);
    record.mNameLength = ULONG(static_cast<UBYTE const*>(nul) - (bytes + offset + 2));
    // Points into the scene's own buffer, as mName does. Once the data is edited these pointers
    // may show other bytes, so a record must be used up or looked up again before the next change.
    record.mStatus = bytes + offset + 2 + record.mNameLength + 1;
    // Cannot go below zero, because the zero byte was found within the length. The "AB" record
    // gives 6 - 2 - 1 = 3; a record that ends with its name gives 0, and an empty status is valid.
    record.mStatusLength = length - record.mNameLength - 1;
    return true;
}

// Finds the first record of the name; later ones of the same name are not reported. A broken
// record ends the walk, so a match behind it counts as absent.
bool cSceneManager::FindRecord(cSceneData const& data, char const* name, sRecord& record)
{
    for (ULONG offset = 0; NextRecord(data, offset, record); offset = record.End())
        if (IsNamed(record.mName, name))
            return true;
    return false;
}

// Takes the same walk that stores and recalls use, so data that passes here can later be walked to
// its end. Empty data passes.
bool cSceneManager::RecordsAreWellFormed(cSceneData const& data)
{
    sRecord record;
    bool malformed = false;
    for (ULONG offset = 0; NextRecord(data, offset, record, &malformed); offset = record.End()) {
    }
    return !malformed;
}

// Closes the gap by moving the following records down. The next record then starts at
// record.mOffset, and offsets taken earlier for later records are too high by the size removed.
void cSceneManager::DeleteRecord(cSceneData& data, sRecord const& record)
{
    ULONG const used = data.GetUsedLength();
    ULONG const end = record.End();
    UBYTE* bytes = data.GetDataBuffer();
    // The two ranges overlap whenever the tail is longer than the deleted record, which memcpy
    // does not allow.
    std::memmove(bytes + record.mOffset, bytes + end, used - end);
    data.SetUsedLength(used - (end - record.mOffset));
}

void cSceneManager::RemoveAllButPreserve(cSceneData& data)
{
    // Kept records move down over the dropped ones, in their order.
    UBYTE* bytes = data.GetDataBuffer();
    // Bytes kept so far, and the place where the next kept record goes. It never passes the record
    // being read, so a move cannot overwrite one still to be visited. With records of 8, 10 and 12
    // bytes and the second dropped, the third moves from 18 to 8 and 20 bytes remain.
    ULONG kept = 0;
    sRecord record;
    for (ULONG offset = 0; NextRecord(data, offset, record); offset = record.End()) {
        bool preserved = false;
        for (char const* name : PRESERVED_OBJECTS)
            preserved = preserved || IsNamed(record.mName, name);
        if (!preserved)
            continue;
        ULONG const size = record.End() - record.mOffset;
        std::memmove(bytes + kept, bytes + record.mOffset, size);
        kept += size;
    }
    // If nothing was kept the data becomes empty. Whatever lies behind a broken record is cut off
    // too, as the walk stopped there. The header and its flags are not touched.
    data.SetUsedLength(kept);
}

// Removes one embedded recall record, index counting from 0 over the records of that name alone,
// and returns whether another one remains. With three of them and index 1, the first sets another,
// the second is deleted and the third sets another again, so the result is true. False comes back
// both when none is left and when the index matches no record.
bool cSceneManager::RemoveEmbeddedSceneRecall(UWORD index, cSceneData& data)
{
    sRecord record;
    UWORD count = 0;
    bool removed = false;
    bool another = false;
    ULONG offset = 0;
    while (NextRecord(data, offset, record)) {
        if (IsNamed(record.mName, EMBEDDED_SCENE_RECALL_OBJECT_NAME)) {
            if (!removed && count == index) {
                DeleteRecord(data, record);
                removed = true;
                ++count;
                continue;   // the next record now starts at this offset
            }
            another = true;
            ++count;
        }
        // Reached when the record stays in place. After a deletion the offset must not move, or
        // the record that slid into the gap would be missed.
        offset = record.End();
    }
    if (!removed) {
        TRACE_ERR("Ask to remove embedded recall that doesn't exist - EmbeddedRecallNumber = %d", index);
        return false;
    }
    return another;
}

// ---------------------------------------------------------------------------------------
// Construction

cSceneManager::cSceneManager(char const* name, cSceneStorageManagerBase* sceneStore, UWORD cacheSize)
    : cSeekObject(name, NUMBER_OF_PARAMETERS, true, cacheSize), mSceneStore(sceneStore)
{
}

cSceneManager::~cSceneManager() { Unregister(); }

// ---------------------------------------------------------------------------------------
// The state machine

void cSceneManager::ProcessEvent(ULONG event, cTWNetMessage* message)
{
    if (event >= NUMBER_OF_EVENTS) {
        TRACE_ERR("Unknown Scene Manager Event %u", unsigned(event));
        return;
    }
    // A state outside the table would index past its rows, so the engine starts again from IDLE
    // before the lookup.
    if (mState >= NUMBER_OF_STATES) {
        TRACE_ERR("Scene Manager in unknown state %u; made idle", unsigned(mState));
        mState = IDLE;
    }
    ULONG const oldState = mState;
    sTransition const& cell = FSM[oldState][event];
    // The new state is in place before the action runs, because actions raise further events or
    // set mState themselves. An add request in IDLE stays in IDLE, then AddObjectToScene raises
    // CONTINUE_EVENT and the engine ends up LOOKING_UP; setting the state after the action would
    // undo that.
    mState = cell.mNextState;
    RunAction(cell.mAction, event, oldState, message);
}

// Carries out one table cell. Several actions lead back into ProcessEvent before they return, so
// nothing after such a call may rely on mState or on the head of the queue being what it was.
void cSceneManager::RunAction(ULONG action, ULONG event, ULONG oldState, cTWNetMessage* message)
{
    switch (action) {
    case DO_NOTHING:
        return;
    case REFUSE:
        Refuse(event, oldState, message);
        return;
    case SEND_ACTION_TO_OBJECT:
        SendActionToObject();
        return;
    case ADD_OBJECT:
        AddObjectToScene(message);
        return;
    case REMOVE_OBJECTS:
        RemoveObjectFromScene(message);
        // The answer says that the pairs were worked through. It is the same when a named object
        // had no record in its scene.
        if (message)
            SendReply(M_REPLY_OK, *message);
        return;
    case CHECK_RECALL_QUEUE:
        CheckRecallQ();
        return;
    case START_PRE_RECALL_WORK:
        // A zero result means there is nothing to do before the recall, and CONTINUE_EVENT moves
        // straight on to RECALLING and its first record. Otherwise the engine stays in
        // PRE_RECALL_WORK, where found objects are served through SetObjectStatus and
        // ContinuePreRecallWork.
        mPreRecallFlag = DoPreRecallWork();
        if (!mPreRecallFlag)
            ProcessEvent(CONTINUE_EVENT, nullptr);
        return;
    case LOOK_UP_RECORD:
        LookUpRecord();
        return;
    case SET_OBJECT_STATUS:
        SetObjectStatus();
        return;
    case HEAD_OBJECT_NOT_FOUND:
        if (!mActionQueue.empty()) {
            sSceneObjectInfo const& head = mActionQueue.front();
            // Absent objects are normal in a batch (the tables name more than a unit has);
            // a single request is told.
            if (head.mBatch != NO_BATCH || head.mAction != ADD_OBJECT_TO_SCENE_ACTION)
                TRACE("Object could not be found - %s", head.mName);
            else
                SendReply(M_REPLY_FAIL, head.mConnectionId, head.mHandle);
        }
        // The entry is dropped after its requester was answered from it, and before the queue is
        // checked, which would otherwise look up the same absent object again.
        DropHeadEntry();
        CheckSceneActionQueue();
        return;
    case SKIP_RECORD:
        SkipRecord();
        return;
    case CHECK_ACTION_QUEUE:
        CheckSceneActionQueue();
        return;
    case ACTION_REFUSED:
        SceneActionRefused(message);
        return;
    case ACTION_ACKNOWLEDGED:
        if (message)
            SceneActionAcknowledged(*message);
        return;
    default:
        TRACE_ERR("Unknown Scene Manager Action %u", unsigned(action));
        return;
    }
}

// Reports an event that the current state does not take. The table keeps the state in its refusing
// cells, so the job in hand goes on undisturbed. Events raised without a message are just traced.
void cSceneManager::Refuse(ULONG event, ULONG oldState, cTWNetMessage* message)
{
    TRACE_ERR("cSceneManager Error - Cannot do this operation, mState: %d, Event:  %d, OldmState: %d", int(mState),
              int(event), int(oldState));
    // The refused request's own sender is told; nobody else's request was refused.
    if (message && (event == ADD_OBJECT_EVENT || event == REMOVE_OBJECTS_EVENT))
        SendReply(M_REPLY_FAIL, *message);
}

// Takes the served entry off the queue and keeps mBatchEntriesQueued in step with it.
// CheckSceneActionQueue ends a batch when that count reaches 0, so popping the queue directly
// would leave the batch open.
void cSceneManager::DropHeadEntry()
{
    if (mActionQueue.empty())
        return;
    if (mActionQueue.front().mBatch != NO_BATCH && mBatchEntriesQueued > 0)
        --mBatchEntriesQueued;
    mActionQueue.pop_front();
}

void cSceneManager::AddObjectToScene(cTWNetMessage* message)
{
    if (!message)
        return;
    // The entry gets its own copy of the name and the return address, because it may wait in the
    // queue long after the message has been handled.
    sSceneObjectInfo entry;
    entry.mHandle = message->mSource;
    entry.mConnectionId = message->mConnectionId;
    entry.mScene = message->GetDataBufferUWORD(0);
    strlcpy(entry.mName, message->GetDataBufferString(2), sizeof(entry.mName));
    entry.mAction = ADD_OBJECT_TO_SCENE_ACTION;
    cSceneHeader header;
    ReadSceneHeader(entry.mScene, header);
    // Checked before queueing, so that a locked scene costs no lookup and its requester hears at
    // once. The header comes from the working scene if that is the one meant, otherwise from the
    // store.
    if (header.GetFlag(cSceneHeader::LOCKED)) {
        SendReply(M_REPLY_FAIL, entry.mConnectionId, entry.mHandle);
        return;
    }
    mActionQueue.push_back(entry);
    // An idle engine has to be started by hand. While it is LOOKING_UP or WAITING_FOR_REPLY the
    // new entry simply waits, and CheckSceneActionQueue reaches it after those in front.
    if (mState == IDLE)
        ProcessEvent(CONTINUE_EVENT, nullptr);
}

void cSceneManager::QueueForEveryObject(UWORD handle, UWORD connectionId, UWORD scene, eSceneObjectAction action)
{
    sSceneObjectInfo entry;
    entry.mHandle = handle;
    entry.mConnectionId = connectionId;
    entry.mScene = scene;
    entry.mAction = action;
    // The kind of batch is read from the flags, so callers set mWholeSceneStore or mUpdateApplying
    // before they come here. It later decides whether a status is appended or replaces a record,
    // and whether the entry is answered by itself or with its batch.
    entry.mBatch = mWholeSceneStore ? STORE_BATCH : mUpdateApplying ? UPDATE_BATCH : NO_BATCH;
    AddAllObjectsToSceneQueue(entry);
}

void cSceneManager::AddAllObjectsToScene(UWORD scene)
{
    // Set before the entries are queued, since QueueForEveryObject marks them as a store batch
    // from it. The locked case below has to take it back, or the next check of the queue would end
    // a batch that never ran.
    mWholeSceneStore = true;
    mBatchDroppedRecords = false;
    mBatchScene = scene;
    UpdatemScene(scene);
    if (GetmSceneHeader().GetFlag(cSceneHeader::LOCKED)) {
        mWholeSceneStore = false;
        mBatchScene = NO_SCENE;
        SendReply(M_REPLY_FAIL, mRequesterConnectionId, mRequesterHandle);
        return;
    }
    // The scenes held in memory are taken afresh; a user scene keeps the records a store
    // does not make.
    if (IsInternalScene(scene))
        ResetmScene();
    else
        RemoveAllButPreserve(GetmSceneData());
    // Marks the scene for saving even if no object answers, so that the records just removed also
    // disappear from where the scene is kept.
    mDirty = true;
    QueueForEveryObject(mRequesterHandle, mRequesterConnectionId, scene, ADD_OBJECT_TO_SCENE_ACTION);
    // Starts the queue when the engine is idle. In LOOKING_UP or WAITING_FOR_REPLY the table makes
    // this event do nothing.
    ProcessEvent(CONTINUE_EVENT, nullptr);
}

void cSceneManager::CheckSceneActionQueue()
{
    // A batch ends with its own last entry: a single-object store queued behind it is served
    // after the batch's scene is saved and answered, so that it neither makes its scene the
    // batch's nor is taken for one of its records.
    if ((mWholeSceneStore || mUpdateApplying) && mBatchEntriesQueued == 0)
        EndBatch();
    // The next object is taken one at a time: its answer, refusal or timeout drops the entry and
    // comes back here. The engine leaves this loop when the queue is empty.
    if (!mActionQueue.empty()) {
        sSceneObjectInfo const& head = mActionQueue.front();
        // Entries that start or stop change tracking carry NO_SCENE and leave the working scene as
        // it is. EndBatch depends on this when stop entries follow the last scene of an update.
        if (head.mScene != NO_SCENE)
            UpdatemScene(head.mScene);
        // Set before the search, so that an answer arriving within the SeekObject call finds the
        // state that expects it.
        mState = LOOKING_UP;
        SeekObject(head.mName);
        return;
    }
    // Covers single-object stores, which have no batch end to save them. After a batch that left
    // nothing unsaved this does nothing.
    SaveWorkingScene();
    // IDLE comes before the recall queue is checked, because SceneRecall puts a scene back in the
    // queue in any other state.
    mState = IDLE;
    CheckRecallQ();
}

// Closes a whole store or an applied update: resets its flags, throws away or saves the scene,
// then answers the requester. CheckSceneActionQueue calls it when no entry of the batch is left,
// possibly with single stores still queued behind.
void cSceneManager::EndBatch()
{
    if (mUpdateApplying) {
        mUpdateMode = NO_UPDATE_MODE;
        mUpdateScope = NO_SCOPE;
        InformOtherObjectsOfSceneUpdateStatusChanged();
    }
    // An update walks several scenes and ends in the last one it changed.
    UWORD const scene = mWholeSceneStore ? mBatchScene : mSceneSceneNumber;
    // Scene number and loss are copied before the members are cleared, as the rest of the method
    // still needs them.
    bool const dropped = mBatchDroppedRecords;
    mWholeSceneStore = false;
    mUpdateApplying = false;
    mBatchDroppedRecords = false;
    mBatchScene = NO_SCENE;
    // The undo and update base scenes are kept even when short.
    if (dropped && scene != UNDO_SCENE && scene != UPDATE_BASE_SCENE) {
        // A scene that lost records is not kept: its file stays as it was, and the current
        // settings are refused rather than sent short.
        TRACE_ERR("Scene %d lost records to the size limit; not kept", int(scene));
        if (scene == CURRENT_SETTINGS_SCENE) {
            SendReply(M_REPLY_FAIL, mRequesterConnectionId, mRequesterHandle);
            ResetmScene();
        }
        // Clearing mDirty makes the save below skip the short scene. Giving up the scene number
        // forces the next user to load it again instead of trusting this copy.
        if (scene == mSceneSceneNumber) {
            mDirty = false;
            mSceneSceneNumber = NO_SCENE;   // read again from its file when next used
        }
    }
    // Saved before it is answered: whoever is told of it finds it in its file.
    SaveWorkingScene();
    // For a user scene this is the one answer to the whole batch. Internal scenes get neither this
    // reply nor the header inform.
    if (!IsInternalScene(scene)) {
        SendReply(dropped ? M_REPLY_FAIL : M_REPLY_OK, mRequesterConnectionId, mRequesterHandle);
        if (!dropped)
            InformOthersSceneHeaderChanged(scene);
    }
}

// Brings the working scene to where its number says it lives: a copy in memory for undo and update
// base, a message for the current settings, the store for others. It returns at once when nothing
// changed, so it can be called at the end of a batch and again at the end of the queue.
void cSceneManager::SaveWorkingScene()
{
    if (!mDirty)
        return;
    switch (mSceneSceneNumber) {
    case UNDO_SCENE:
        CopymSceneToUndoScene();
        break;
    case CURRENT_SETTINGS_SCENE:
        SendCurrentSettings();
        mDirty = false;
        break;
    case UPDATE_BASE_SCENE:
        CopymSceneToUpdateScene();
        break;
    default:
        SavemScene();
        mDirty = false;
        break;
    }
}

// Sends the request for the head entry to the object just found. The engine is already in
// WAITING_FOR_REPLY, so a path that sends nothing, or expects no answer, must move the queue on
// itself or the engine would sit until the timeout.
void cSceneManager::SendActionToObject()
{
    if (mActionQueue.empty())
        return;
    // A copy, not a reference: skip pops this entry, and the next one may be handled before skip
    // returns.
    sSceneObjectInfo const head = mActionQueue.front();
    // Restarted for each object, so that one slow answer does not shorten the time given to the
    // next.
    mTicksWaitingForReply = 0;
    mOutgoing.mConnectionId = mFoundConnectionId;
    mOutgoing.mDestination = mFoundHandle;
    mOutgoing.mSource = GetHandle();
    // Drops the head and takes the next object. CheckSceneActionQueue sets mState itself, so no
    // event is needed to leave WAITING_FOR_REPLY.
    auto skip = [this] {
        DropHeadEntry();
        CheckSceneActionQueue();
    };
    switch (head.mAction) {
    case ADD_OBJECT_TO_SCENE_ACTION:
        mOutgoing.mMethod = M_ALL_GET_CURRENT_STORE;
        mOutgoing.SetLength(0);
        SyscallSendMessage(mOutgoing);
        return;
    case MANUAL_SCENE_UPDATE_ACTION:
    case AUTO_SCOPE_UPDATE_ACTION: {
        UWORD length = 0;
        bool packed = true;
        // A relative update sends two statuses in one message, the base first and the scene's own
        // behind it: 10 and 12 bytes make a length of 22. The order also leaves head.mScene as the
        // working scene, where AddStatusToScene will put the answer. If either record is missing,
        // the object is passed over.
        if (mUpdateMode == RELATIVE_UPDATE && head.mRelativeUpdate) {
            mOutgoing.mMethod = M_ALL_RELATIVE_UPDATE_CURRENT_STORE;
            packed = PackObjectStatusIntoMessage(UPDATE_BASE_SCENE, head.mName, length) &&
                     PackObjectStatusIntoMessage(head.mScene, head.mName, length);
        } else if (mUpdateMode == RELATIVE_UPDATE || mUpdateMode == ABSOLUTE_UPDATE) {
            mOutgoing.mMethod = M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE;
            // Without a stored status to carry, the request goes out with length 0. An entry not
            // marked for a relative update takes this absolute form even in relative mode.
            if (head.mCarryStoredStatus)
                packed = PackObjectStatusIntoMessage(head.mScene, head.mName, length);
        } else {
            // Nothing is sent, so no answer will come: the object is passed over.
            TRACE_ERR("Incorrect eSceneUpdateMode in Auto Scope Update Stop");
            packed = false;
        }
        if (!packed) {
            skip();
            return;
        }
        // Filled in again because packing replaces mOutgoing with a new message that keeps just
        // the method and the packed bytes.
        mOutgoing.mConnectionId = mFoundConnectionId;
        mOutgoing.mDestination = mFoundHandle;
        mOutgoing.mSource = GetHandle();
        mOutgoing.SetLength(length);
        SyscallSendMessage(mOutgoing);
        return;
    }
    case AUTO_SCOPE_START_ACTION:
    case AUTO_SCOPE_STOP_ACTION:
        // Objects do not answer this: the next object is taken at once.
        mOutgoing.mMethod = M_CURRENT_STORE_TRACKING_CHANGES;
        mOutgoing.SetLength(1);
        // One byte tells the object to begin tracking its changes, 1, or to end it, 0.
        mOutgoing.SetDataBufferUBYTE(head.mAction == AUTO_SCOPE_START_ACTION ? 1 : 0, 0);
        SyscallSendMessage(mOutgoing);
        skip();
        return;
    default:
        TRACE_ERR("Unhandled SceneObjectAction %d", int(head.mAction));
        return;
    }
}

// Appends the stored status of one object to mOutgoing and moves offset behind it, so that calls
// can be chained. On false, message and offset are unchanged, but the working scene may have
// become the given one.
bool cSceneManager::PackObjectStatusIntoMessage(UWORD scene, char const* name, UWORD& offset)
{
    if (scene != mSceneSceneNumber)
        UpdatemScene(scene);
    sRecord record;
    if (!FindRecord(GetmSceneData(), name, record))
        return false;
    // Lengths are 16 bits wide. An offset of 60000 and a status of 6000 bytes make 66000, above
    // 65535, and the cast below would cut that to 464.
    if (ULONG(offset) + record.mStatusLength > 0xFFFF) {
        TRACE_ERR("Status of %s too long for one message (%u bytes at %d)", name, unsigned(record.mStatusLength),
                  int(offset));
        return false;
    }
    // The message keeps what is packed before when it grows.
    cTWNetMessage grown{UWORD(offset + record.mStatusLength)};
    if (offset)
        std::memcpy(grown.GetDataBuffer(), mOutgoing.GetDataBuffer(), offset);
    if (record.mStatusLength)
        std::memcpy(grown.GetDataBuffer() + offset, record.mStatus, record.mStatusLength);
    offset = UWORD(offset + record.mStatusLength);
    grown.mMethod = mOutgoing.mMethod;
    mOutgoing = grown;
    return true;
}

// Takes the accepted answer of the object in hand. For stores and updates the reply's data is the
// object's status and goes into the working scene.
void cSceneManager::SceneActionAcknowledged(cTWNetMessage& reply)
{
    if (mActionQueue.empty())
        return;
    switch (mActionQueue.front().mAction) {
    case ADD_OBJECT_TO_SCENE_ACTION:
    case MANUAL_SCENE_UPDATE_ACTION:
    case AUTO_SCOPE_UPDATE_ACTION:
        // Stored while the entry is still at the head, since AddStatusToScene reads the name,
        // batch and return address from it.
        AddStatusToScene(reply);
        DropHeadEntry();
        CheckSceneActionQueue();
        return;
    case AUTO_SCOPE_START_ACTION:
    case AUTO_SCOPE_STOP_ACTION:
        TRACE("Auto Start / Stop reply received");
        return;
    default:
        TRACE_ERR("Unhandled Scene Object Action %d", int(mActionQueue.front().mAction));
        return;
    }
}

// Leaves the object out and goes on with the next entry; the working scene keeps whatever record
// it had. The message is null when ActionTick gave up waiting, so nothing here may read it.
void cSceneManager::SceneActionRefused(cTWNetMessage* reply)
{
    (void)reply;
    if (mActionQueue.empty())
        return;
    sSceneObjectInfo const& head = mActionQueue.front();
    switch (head.mAction) {
    case ADD_OBJECT_TO_SCENE_ACTION:
        TRACE_ERR("M_REPLY_FAIL in ADD_OBJECT_TO_SCENE_ACTION for %s", head.mName);
        break;
    case MANUAL_SCENE_UPDATE_ACTION:
        TRACE_ERR("Manual Scene Update M_REPLY_FAIL for %s", head.mName);
        break;
    case AUTO_SCOPE_UPDATE_ACTION:
        break;   // the object had nothing to change
    case AUTO_SCOPE_START_ACTION:
    case AUTO_SCOPE_STOP_ACTION:
        TRACE("Auto Start / Stop reply received");
        return;
    default:
        TRACE_ERR("Unhandled Scene Object Action %d", int(head.mAction));
        return;
    }
    DropHeadEntry();
    CheckSceneActionQueue();
}

// Swaps the status inside an existing record, keeping its place among the others. Returns 1 when
// done, 0 when the scene has no such record, and -1 when the result would be too long, with the
// data left as it was.
int cSceneManager::ReplaceObjectStatusInScene(char const* name, cTWNetMessage& reply)
{
    cSceneData& data = GetmSceneData();
    sRecord record;
    if (!FindRecord(data, name, record))
        return 0;
    ULONG const used = data.GetUsedLength();
    ULONG const newStatus = reply.GetLength();
    // A scene of 100 bytes whose 10-byte status is replaced by 14 bytes comes to 104. The old
    // status is subtracted first, so a full scene can still take one of the same size or smaller.
    ULONG const newUsed = used - record.mStatusLength + newStatus;
    ULONG const newLength = record.mNameLength + 1 + newStatus;
    if (newUsed > MAX_SCENE_DATA_LENGTH || newLength > 0xFFFF) {
        TRACE_ERR("Scene exceeds maximum size, mSceneSceneNumber = %d, Size: %u", int(mSceneSceneNumber),
                  unsigned(newUsed));
        return -1;
    }
    UBYTE* bytes = data.GetDataBuffer();
    ULONG const statusAt = record.mOffset + 2 + record.mNameLength + 1;
    // The records behind are moved before the new status is written, as a longer one would
    // overwrite them. For "AB" at offset 0 growing from 3 to 5 status bytes, the tail moves from 8
    // to 10.
    std::memmove(bytes + statusAt + newStatus, bytes + record.End(), used - record.End());
    if (newStatus)
        std::memcpy(bytes + statusAt, reply.GetDataBuffer(), newStatus);
    // The length word is rewritten high byte first, the way NextRecord reads it. With an old
    // length here the walk would land in the middle of a record.
    bytes[record.mOffset] = UBYTE(newLength >> 8);
    bytes[record.mOffset + 1] = UBYTE(newLength);
    data.SetUsedLength(newUsed);
    mDirty = true;
    return 1;
}

// Puts the status just received into the working scene and raises the header flags that follow
// from it. The queue must not be empty, and the entry must stay at its head until this returns.
// Single stores are answered here; batch entries just note a loss for EndBatch.
void cSceneManager::AddStatusToScene(cTWNetMessage& reply)
{
    sSceneObjectInfo const& head = mActionQueue.front();
    char const* name = head.mName;
    // A batch answers its requester once, at its end.
    bool const batchEntry = head.mBatch != NO_BATCH;
    auto refuse = [&] {
        if (batchEntry)
            mBatchDroppedRecords = true;
        else
            SendReply(M_REPLY_FAIL, head.mConnectionId, head.mHandle);
    };
    // A whole store emptied the scene of what it asks for; any other store of an object
    // replaces its record.
    if (head.mBatch != STORE_BATCH && !IsNamed(name, EMBEDDED_SCENE_RECALL_OBJECT_NAME)) {
        // Embedded recall records do not come this way, because a scene may hold several under the
        // same name. They are appended instead.
        int const replaced = ReplaceObjectStatusInScene(name, reply);
        if (replaced < 0) {
            refuse();
            return;
        }
        if (replaced > 0) {
            if (!batchEntry)
                SendReply(M_REPLY_OK, head.mConnectionId, head.mHandle);
            return;
        }
    }
    cSceneData& data = GetmSceneData();
    // The record length leaves out its own two bytes, which are added in the total: "AB" with 3
    // status bytes has a length of 6 and adds 8 to the scene.
    ULONG const recordLength = ULONG(std::strlen(name)) + 1 + reply.GetLength();
    ULONG const size = data.GetUsedLength() + 2 + recordLength;
    // Both limits are tested before AddRecord is reached, so data that is too long never touches
    // the scene. The second one keeps the length within its 16 bits.
    if (size > MAX_SCENE_DATA_LENGTH || recordLength > 0xFFFF ||
        !data.AddRecord(name, reply.GetDataBuffer(), reply.GetLength())) {
        TRACE_ERR("Scene exceeds maximum size, mSceneSceneNumber = %d, Size: %u", int(mSceneSceneNumber),
                  unsigned(size));
        refuse();
        return;
    }
    mDirty = true;
    cSceneHeader& header = GetmSceneHeader();
    // Remembers whether the header really changed, so that subscribers are not told again for each
    // further object of the same scene.
    bool changed = false;
    auto raise = [&](int flag) {
        if (!header.GetFlag(flag)) {
            header.SetFlag(flag, true);
            changed = true;
        }
    };
    // ApplySceneUpdate passes over scenes without this flag, so a scene's first record has to
    // raise it.
    raise(cSceneHeader::HAS_DATA);
    if (header.GetName().isEmpty()) {
        // Shown numbers start at 1: scene 0 gets "Preset 1". A name given earlier is kept.
        header.SetName(QStringLiteral("Preset %1").arg(int(mSceneSceneNumber) + 1));
        changed = true;
    }
    if (IsNamed(name, EMBEDDED_SCENE_RECALL_OBJECT_NAME))
        raise(cSceneHeader::HAS_EMBEDDED_RECALL);
    else if (IsNamed(name, PLAYBACK_MANAGER_OBJECT_NAME))
        raise(cSceneHeader::HAS_PLAYBACK);
    else if (IsNamed(name, SCENE_CUSTOM_MIDI_OBJECT_NAME) || IsNamed(name, CUSTOM_IP_SEND_OBJECT_NAME))
        raise(cSceneHeader::HAS_EXTERNAL_CONTROL);
    // A batch is announced and answered once, in EndBatch, after the scene has been saved.
    if (batchEntry)
        return;
    if (changed)
        InformOthersSceneHeaderChanged(mSceneSceneNumber);
    SendReply(M_REPLY_OK, head.mConnectionId, head.mHandle);
}

void cSceneManager::RemoveObjectFromScene(cTWNetMessage* message)
{
    if (!message)
        return;
    // The pairs were checked whole before the event was raised.
    int offset = 0;
    // A pair is a two-byte scene number and a name with its zero byte. Scene and "AB" take 2 + 3 =
    // 5 bytes, so the next pair starts 5 further on.
    while (message->HasBytes(offset, 3) && message->IsStringTerminated(offset + 2)) {
        UWORD const scene = message->GetDataBufferUWORD(offset);
        char name[OBJECT_NAME_SIZE];
        strlcpy(name, message->GetDataBufferString(offset + 2), sizeof(name));
        offset += 2 + int(std::strlen(message->GetDataBufferString(offset + 2))) + 1;
        UpdatemScene(scene);
        RemoveObjectFromScene(name);
        // Saved within the loop, because the next pair may make another scene the working one.
        SavemScene();
        mDirty = false;
    }
}

// Removes the first record of the name from the working scene and lowers the header flag that no
// longer holds. A scene left without records is deleted from the store. An unknown name changes
// nothing.
void cSceneManager::RemoveObjectFromScene(char const* name)
{
    cSceneData& data = GetmSceneData();
    sRecord record;
    if (!FindRecord(data, name, record))
        return;
    DeleteRecord(data, record);
    cSceneHeader& header = GetmSceneHeader();
    // Noted before the reset, since the store and the inform below need the number of the scene
    // being emptied.
    UWORD const scene = mSceneSceneNumber;
    if (data.GetUsedLength() == 0) {
        ResetmScene();
        if (mSceneStore)
            mSceneStore->DeleteScene(scene);
        InformOthersSceneHeaderChanged(scene);
        return;
    }
    sRecord other;
    // Stays -1 when no flag has to go, as for an object that has none or when another record still
    // justifies it.
    int flag = -1;
    if (IsNamed(name, PLAYBACK_MANAGER_OBJECT_NAME)) {
        flag = cSceneHeader::HAS_PLAYBACK;
    } else if (IsNamed(name, EMBEDDED_SCENE_RECALL_OBJECT_NAME)) {
        if (!FindRecord(data, EMBEDDED_SCENE_RECALL_OBJECT_NAME, other))
            flag = cSceneHeader::HAS_EMBEDDED_RECALL;
    } else if (IsNamed(name, SCENE_CUSTOM_MIDI_OBJECT_NAME) || IsNamed(name, CUSTOM_IP_SEND_OBJECT_NAME)) {
        // Two kinds of object share this flag, so it goes down when neither of them has a record
        // left.
        if (!FindRecord(data, SCENE_CUSTOM_MIDI_OBJECT_NAME, other) && !FindRecord(data, CUSTOM_IP_SEND_OBJECT_NAME, other))
            flag = cSceneHeader::HAS_EXTERNAL_CONTROL;
    }
    if (flag >= 0) {
        header.SetFlag(flag, false);
        InformOthersSceneHeaderChanged(scene);
    }
}

// ---------------------------------------------------------------------------------------
// Recall

void cSceneManager::SceneRecall(UWORD scene, bool first)
{
    // A recall that cannot start now is queued, and CheckRecallQ takes it when the engine is idle
    // again. It is stored as no request, so that its undo copy is not made a second time.
    if (mState != IDLE) {
        // StartRecallRequest asks for the front: its undo store has just made the engine busy, and
        // its recall must follow that store before other waiting recalls change the settings.
        if (first)
            mRecallQueue.push_front({scene, false});
        else
            mRecallQueue.push_back({scene, false});
        return;
    }
    if (IsUserScene(scene))
        InformOthersSceneNumber(RECALL_STARTING_PARAMETER, scene);
    if (scene != CURRENT_SETTINGS_SCENE)
        LogRecallScene(scene);
    UpdatemScene(scene);
    if (GetmSceneData().GetUsedLength() == 0) {
        // Nothing to walk: complete at once (a waiting request is told by CheckRecallQ).
        if (!(mRecallCompletePending && mRecallQueue.empty()))
            SendSceneRecallComplete();
        // For the last of the waiting requests CheckRecallQ announces the completion itself, which
        // is why the inform above is left out in that case; it would be sent twice.
        CheckRecallQ();
        return;
    }
    // Filters and index are prepared before the event, as the event may run through the first
    // records before it returns.
    SetRecallFilters();
    mRecallIndex = 0;
    ProcessEvent(START_RECALL_EVENT, nullptr);
}

// Looks up the object of the record at mRecallIndex. The index stays on that record while the
// search runs; SetObjectStatus moves it on after sending, SkipRecord when the object is absent.
void cSceneManager::LookUpRecord()
{
    sRecord record;
    while (NextRecord(GetmSceneData(), mRecallIndex, record)) {
        // The sought name needs room for its zero byte. A name cut to fit could match a different
        // object, so such a record is skipped whole.
        if (record.mNameLength < OBJECT_NAME_SIZE) {
            strlcpy(mSoughtName, record.mName, sizeof(mSoughtName));
            SeekObject(mSoughtName);
            return;
        }
        TRACE_ERR("Scene %d: record of an object name of %u characters skipped", int(mSceneSceneNumber),
                  unsigned(record.mNameLength));
        mRecallIndex = record.End();
    }
    // Reached at the end of the data, or at a broken record. In RECALLING the event makes the
    // engine idle and checks the recall queue, which finishes the recall.
    ProcessEvent(CONTINUE_EVENT, nullptr);
}

// Passes over a record whose object was not found. If the record can no longer be read, the index
// goes to the end so that the recall finishes instead of trying the same place for ever.
void cSceneManager::SkipRecord()
{
    sRecord record;
    if (NextRecord(GetmSceneData(), mRecallIndex, record))
        mRecallIndex = record.End();
    else
        mRecallIndex = GetmSceneData().GetUsedLength();
    LookUpRecord();
}

// Sends the record at mRecallIndex to the object just found. No answer is awaited, so the next
// lookup follows at once; a reply that does come is ignored by TakeReply because the state is not
// WAITING_FOR_REPLY.
void cSceneManager::SetObjectStatus()
{
    sRecord record;
    if (!NextRecord(GetmSceneData(), mRecallIndex, record)) {
        mRecallIndex = GetmSceneData().GetUsedLength();
        LookUpRecord();
        return;
    }
    // Undo and current settings use the plain set method. Other scenes use the one that lets an
    // object keep its status if it is marked for that.
    bool const all = mSceneSceneNumber == UNDO_SCENE || mSceneSceneNumber == CURRENT_SETTINGS_SCENE;
    mOutgoing.mConnectionId = mFoundConnectionId;
    mOutgoing.mDestination = mFoundHandle;
    mOutgoing.mSource = GetHandle();
    mOutgoing.mMethod = all ? M_ALL_SET_CURRENT_STORE : M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED;
    // Fits in 16 bits, since the status is part of a record whose own length is a 16-bit word.
    mOutgoing.SetLength(UWORD(record.mStatusLength));
    if (record.mStatusLength)
        std::memcpy(mOutgoing.GetDataBuffer(), record.mStatus, record.mStatusLength);
    SyscallSendMessage(mOutgoing);
    mRecallIndex = record.End();
    // During the work before a recall, ContinuePreRecallWork decides what follows. The ordinary
    // walk over the records must not go on from here.
    if (mPreRecallFlag) {
        ContinuePreRecallWork();
        return;
    }
    LookUpRecord();
}

// Starts the next waiting recall, or closes the series when there is none. It starts one and
// returns; the end of that recall brings control back here.
void cSceneManager::CheckRecallQ()
{
    if (!mRecallQueue.empty()) {
        sQueuedRecall const next = mRecallQueue.front();
        mRecallQueue.pop_front();
        if (next.mRequest)
            StartRecallRequest(next.mScene);
        else
            SceneRecall(next.mScene);
        return;
    }
    // Sent when no recall is left waiting, so several requests in a row end in one completion. The
    // mark is cleared first, so that work set off by the inform cannot send it again.
    if (mRecallCompletePending) {
        mRecallCompletePending = false;
        SendSceneRecallComplete();
    }
    if (mState == IDLE && mActionQueue.empty())
        ServeWaitingWork();
}

void cSceneManager::SetCurrentScene(UWORD scene)
{
    mCurrentScene = scene;
    InformOthersSceneNumber(CURRENT_SCENE_PARAMETER, scene);
}

// Begins a requested recall by storing the present settings as the undo scene, then recalls. The
// engine must be idle. A recall of the current settings makes no undo copy and does not change the
// current scene number.
void cSceneManager::StartRecallRequest(UWORD scene)
{
    if (scene != CURRENT_SETTINGS_SCENE) {
        // The undo store answers nobody.
        mRequesterHandle = INVALID_HANDLE;
        mRequesterConnectionId = INVALID_CONNECTION_ID;
        AddAllObjectsToScene(UNDO_SCENE);
        // Kept before SetCurrentScene overwrites it; UndoRecall goes back to this number.
        mPreviousCurrentScene = mCurrentScene;
        SetCurrentScene(scene);
    }
    SceneRecall(scene, true);
}

void cSceneManager::RecallRequest(cTWNetMessage& message)
{
    UWORD const scene = message.GetDataBufferUWORD(0);
    if (!IsUserScene(scene) && scene != CURRENT_SETTINGS_SCENE) {
        TRACE_ERR("%s: recall of scene %d refused: no such scene", GetName(), int(scene));
        return;
    }
    // Set before the recall starts, because an empty scene can be completed within the call and
    // the mark must be there by then.
    mRecallCompletePending = true;
    // A busy engine takes the request after the work in hand, so that the undo copy holds
    // the settings of just before this recall.
    if (mState == IDLE)
        StartRecallRequest(scene);
    else
        mRecallQueue.push_back({scene, true});
    // Subscribers hear of the request now, even when the recall itself is still queued.
    InformOtherObjects(message);
}

// Recalls a scene on behalf of another one. Unlike RecallRequest it makes no undo copy and leaves
// mPreviousCurrentScene alone, so an undo still leads back to before the outer recall. The current
// scene number follows only if embedded recalls are tracked.
void cSceneManager::EmbeddedRecallRequest(cTWNetMessage& message)
{
    UWORD const scene = message.GetDataBufferUWORD(0);
    if (!IsUserScene(scene)) {
        TRACE_ERR("%s: embedded recall of scene %d refused: no such scene", GetName(), int(scene));
        return;
    }
    mLastEmbeddedRecallScene = scene;
    InformOthersSceneNumber(LAST_EMBEDDED_RECALL_PARAMETER, scene);
    if (TrackEmbeddedRecalls())
        SetCurrentScene(scene);
    SceneRecall(scene);
    InformOtherObjects(message);
}

void cSceneManager::UndoRecall(cTWNetMessage&)
{
    // The recall may be queued behind other work, while the scene number is set back at once. No
    // new undo copy is made.
    SceneRecall(UNDO_SCENE);
    SetCurrentScene(mPreviousCurrentScene);
}

// ---------------------------------------------------------------------------------------
// Replies, lookups and the tick

void cSceneManager::TakeReply(cTWNetMessage& message)
{
    bool const local = message.mConnectionId == LOCAL_CONNECTION_ID;
    // The answer must come from the very object that was asked, over the same connection, with no
    // lookup open. A late reply of an object that was given up therefore does not count as the
    // answer of the next one.
    bool const fromObjectInHand = !mLookupPending && mState == WAITING_FOR_REPLY && message.mSource == mFoundHandle &&
                                  message.mConnectionId == mFoundConnectionId;
    if (fromObjectInHand) {
        ProcessEvent(message.mMethod == M_REPLY_OK ? FOUND_OR_ACCEPTED : NOT_FOUND_OR_REFUSED, &message);
        return;
    }
    // The loopback test's download comes back from this object itself.
    if (mLoopbackTest && message.mMethod == M_REPLY_OK && local && message.mSource == GetHandle()) {
        UploadPart(message);
        return;
    }
    // The registry (or the name cache) answers lookups.
    if (mLookupPending && local && message.mSource == REGISTRY_HANDLE) {
        cSeekObject::EntrypointMessage(message);
        return;
    }
    TRACE("%s: reply %d from connection %d handle %d that nothing waits for; ignored", GetName(), message.mMethod,
          message.mConnectionId, message.mSource);
}

// Ends a lookup. An invalid address or an empty name counts as not found, and the event then drops
// the queue entry or skips the record.
void cSceneManager::FoundObject(char const* name, UWORD connectionId, UWORD handle)
{
    if (handle != INVALID_HANDLE && connectionId != INVALID_CONNECTION_ID && name && *name) {
        // Stored before the event is raised, since the actions it runs address their message with
        // these two values.
        mFoundHandle = handle;
        mFoundConnectionId = connectionId;
        ProcessEvent(FOUND_OR_ACCEPTED, nullptr);
        return;
    }
    ProcessEvent(NOT_FOUND_OR_REFUSED, nullptr);
}

void cSceneManager::ActionTick()
{
    // The count goes up just while an answer is due. When time runs out the object is treated as
    // if it had refused, with no message, so one silent object cannot hold up the whole queue.
    if (mState == WAITING_FOR_REPLY && !mActionQueue.empty() && ++mTicksWaitingForReply >= REPLY_TIMEOUT_TICKS) {
        TRACE_ERR("%s: %s did not answer; left out", GetName(), mActionQueue.front().mName);
        ProcessEvent(NOT_FOUND_OR_REFUSED, nullptr);
    }
    ULONG const length = ULONG(mActionQueue.size());
    // The first growth from 0 is announced on the next tick. After that a change is sent at most
    // every tenth tick: a queue going from 40 to 33 in that time gives one inform with 33. The
    // fall to 0 is announced the same way and makes the next growth immediate again.
    if (mLastAnnouncedQueueLength == 0) {
        if (length != 0) {
            InformObjectsOfNumberOfObjectsInAddObjectQueue(length);
            mLastAnnouncedQueueLength = length;
            mTickDivider = 0;
        }
        return;
    }
    if (++mTickDivider < 10)
        return;
    mTickDivider = 0;
    if (length != mLastAnnouncedQueueLength) {
        InformObjectsOfNumberOfObjectsInAddObjectQueue(length);
        mLastAnnouncedQueueLength = length;
    }
}

void cSceneManager::ConnectionTerminated(UWORD connectionId, bool lostComms)
{
    // Its connection id may soon name another peer: nothing more is sent to the one gone.
    if (mRequesterConnectionId == connectionId) {
        mRequesterConnectionId = INVALID_CONNECTION_ID;
        mRequesterHandle = INVALID_HANDLE;
    }
    // The entries stay in the queue and their objects are still stored. Only the return address is
    // taken out, and CanReply then holds back the answer.
    for (sSceneObjectInfo& entry : mActionQueue)
        if (entry.mConnectionId == connectionId) {
            entry.mConnectionId = INVALID_CONNECTION_ID;
            entry.mHandle = INVALID_HANDLE;
        }
    // An update scope does not outlive the connection that opened it. Null is passed because
    // nobody is left to be answered.
    if (!(mUpdateMode == NO_UPDATE_MODE && mUpdateScope == NO_SCOPE) && connectionId == mScopeOwner)
        CancelSceneUpdate(nullptr);
    if (mUploading && connectionId == mUploadConnectionId) {
        // Closed without a reply, unlike AbandonUpload, as the sender is gone. Parts that still
        // arrive find no open upload and are ignored.
        mUploading = false;
        mLoopbackTest = false;
        TRACE_ERR("%s: upload to scene %d cut by the end of its connection; nothing stored", GetName(),
                  int(mUploadTarget));
    }
    cSeekObject::ConnectionTerminated(connectionId, lostComms);
}

// Gives a new subscriber the present value of the parameter it asked for, so that it need not wait
// for the next change.
void cSceneManager::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    cTWNetMessage sync = MessageTo(connectionId, handle, destinationMethod);
    // Taken as int, so that a method below PARAMETER_BASE becomes negative and falls to the
    // default branch instead of wrapping to a large number.
    switch (int(sourceMethod) - PARAMETER_BASE) {
    case RECALL_PARAMETER:
    case CURRENT_SCENE_PARAMETER:
        sync.SetLength(2);
        sync.SetDataBufferUWORD(mCurrentScene, 0);
        break;
    case LAST_EMBEDDED_RECALL_PARAMETER:
        sync.SetLength(2);
        sync.SetDataBufferUWORD(mLastEmbeddedRecallScene, 0);
        break;
    case SCOPE_PARAMETER:
    case SCOPE_COPY_PARAMETER:
        sync.SetLength(1);
        sync.SetDataBufferUBYTE(UBYTE(mUpdateScope), 0);
        break;
    case CONSTANT_PARAMETER:
        sync.SetLength(1);
        sync.SetDataBufferUBYTE(2, 0);
        break;
    default:
        cSeekObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    SyscallSendMessage(sync);
}

// ---------------------------------------------------------------------------------------
// Replies and informs

cTWNetMessage cSceneManager::MessageTo(UWORD connectionId, UWORD handle, UWORD method, UWORD length) const
{
    cTWNetMessage message(length);
    message.mConnectionId = connectionId;
    message.mDestination = handle;
    message.mSource = GetHandle();
    message.mMethod = method;
    return message;
}

// Replies to a vanished or deliberately empty return address end here quietly. Callers therefore
// do not test the address themselves.
void cSceneManager::SendReply(UWORD method, UWORD connectionId, UWORD handle)
{
    if (!CanReply(connectionId, handle))
        return;
    cTWNetMessage reply = MessageTo(connectionId, handle, method);
    SyscallSendMessage(reply);
}

void cSceneManager::SendReplyData(cTWNetMessage const& request, UBYTE const* data, ULONG length)
{
    if (!CanReply(request.mConnectionId, request.mSource))
        return;
    cTWNetMessage reply = MessageTo(request.mConnectionId, request.mSource, M_REPLY_OK, UWORD(length));
    if (length)
        std::memcpy(reply.GetDataBuffer(), data, length);
    SyscallSendMessage(reply);
}

void cSceneManager::SendSceneHeader(UWORD connectionId, UWORD handle, UWORD method, cSceneHeader const& header)
{
    if (!CanReply(connectionId, handle))
        return;
    cTWNetMessage message = MessageTo(connectionId, handle, method);
    header.CreateTWNetMessage(message);
    SyscallSendMessage(message);
}

void cSceneManager::InformOthers(UWORD parameter, ULONG value, UWORD width)
{
    // Sent as from this object, so that no subscriber is left out as its sender.
    cTWNetMessage inform = MessageTo(LOCAL_CONNECTION_ID, INVALID_HANDLE, UWORD(PARAMETER_BASE + parameter), width);
    // Writes the value high byte first. With width 2 the number 258 goes out as 1 and then 2: a
    // shift by 8 for the first byte and by 0 for the second.
    for (UWORD i = 0; i < width; ++i)
        inform.SetDataBufferUBYTE(UBYTE(value >> (8 * (width - 1 - i))), i);
    InformOtherObjects(inform);
}

void cSceneManager::InformOthersSceneNumber(UWORD parameter, UWORD scene) { InformOthers(parameter, scene, 2); }

void cSceneManager::InformOthersByte(UWORD parameter, UBYTE value) { InformOthers(parameter, value, 1); }

void cSceneManager::InformOthersSceneHeaderChanged(UWORD scene)
{
    if (!IsInternalScene(scene))
        InformOthersSceneNumber(HEADER_CHANGED_PARAMETER, scene);
}

// Names the working scene, so after several queued recalls it is the last one walked.
void cSceneManager::SendSceneRecallComplete() { InformOthersSceneNumber(RECALL_COMPLETE_PARAMETER, mSceneSceneNumber); }

void cSceneManager::InformOtherObjectsOfSceneUpdateStatusChanged()
{
    InformOthersByte(SCOPE_PARAMETER, UBYTE(mUpdateScope));
    InformOthersByte(SCOPE_COPY_PARAMETER, UBYTE(mUpdateScope));
}

void cSceneManager::InformObjectsOfNumberOfObjectsInAddObjectQueue(ULONG count)
{
    InformOthers(ACTION_QUEUE_LENGTH_PARAMETER, count, 4);
}

void cSceneManager::ReadSceneHeader(UWORD scene, cSceneHeader& header)
{
    // The working scene may hold header changes that are not saved yet, so it is preferred to the
    // stored one. Without a store the header comes back reset.
    if (scene == mSceneSceneNumber)
        header = GetmSceneHeader();
    else if (mSceneStore)
        mSceneStore->LoadSceneHeader(scene, header);
    else
        header.Reset();
}

// Tests the length before a handler reads the message. On false the request is already traced and,
// if wanted, answered, so the caller just returns.
bool cSceneManager::Needs(cTWNetMessage const& message, int length, bool replyFail)
{
    if (message.HasBytes(0, length))
        return true;
    TRACE_ERR("%s: request %d of %d bytes refused (it needs %d)", GetName(), message.mMethod, message.GetLength(),
              length);
    if (replyFail)
        SendReply(M_REPLY_FAIL, message);
    return false;
}

bool cSceneManager::Idle(cTWNetMessage const& message, char const* refusal)
{
    if (mState == IDLE)
        return true;
    TRACE_ERR("%s", refusal);
    SendReply(M_REPLY_FAIL, message);
    return false;
}

// On false the sender has already had its M_REPLY_FAIL; a caller that answers again would send
// two.
bool cSceneManager::Unlocked(UWORD scene, cTWNetMessage const& request)
{
    cSceneHeader header;
    ReadSceneHeader(scene, header);
    if (!header.GetFlag(cSceneHeader::LOCKED))
        return true;
    SendReply(M_REPLY_FAIL, request);
    return false;
}

// Reads and checks the scene number that a request starts with. The scene is written even when the
// number is refused, so it may be used just after true.
bool cSceneManager::UserScene(cTWNetMessage const& message, char const* what, bool replyFail, UWORD& scene)
{
    if (!Needs(message, 2, replyFail))
        return false;
    scene = message.GetDataBufferUWORD(0);
    if (IsUserScene(scene))
        return true;
    TRACE_ERR("%s: %s of scene %d refused: no such scene", GetName(), what, int(scene));
    if (replyFail)
        SendReply(M_REPLY_FAIL, message);
    return false;
}

// ---------------------------------------------------------------------------------------
// Messages

// The requests: method, the bytes a request needs at least (fewer are refused with a trace,
// and answered M_REPLY_FAIL where the request expects an answer), and its handler.
struct cSceneManager::sRequest {
    UWORD mMethod;
    int mMinimumLength;
    bool mAnswered;
    void (cSceneManager::*mHandler)(cTWNetMessage&);
};

cSceneManager::sRequest const cSceneManager::REQUESTS[] = {
    {ADD_OBJECT_TO_SCENE, 3, true, &cSceneManager::AddObjectRequest},
    {REMOVE_OBJECTS_FROM_SCENES, 1, true, &cSceneManager::RemoveObjectsRequest},
    {STORE_SCENE, 2, true, &cSceneManager::StoreSceneRequest},
    {DELETE_SCENE, 2, true, &cSceneManager::DeleteSceneRequest},
    {GET_SCENE_HEADER, 2, true, &cSceneManager::SceneHeaderRequest},
    {DOWNLOAD_SCENE, 2, false, &cSceneManager::SceneDownload},
    {GET_OBJECT_STATUS, 3, true, &cSceneManager::ObjectStatusRequest},
    {UPLOAD_START, 2, true, &cSceneManager::UploadStart},
    {UPLOAD_PART, 0, false, &cSceneManager::UploadPart},
    {COPY_SCENE, 2, false, &cSceneManager::CopyScene},
    {PASTE_SCENE, 2, false, &cSceneManager::PasteScene},
    {REMOVE_EMBEDDED_RECALL, 4, false, &cSceneManager::RemoveEmbeddedRecallRequest},
    {SET_SCENE_NAME, 3, true, &cSceneManager::SceneNameRequest},
    {SET_SCENE_DESCRIPTION, 3, true, &cSceneManager::SceneDescriptionRequest},
    {SET_SCENE_LOCKED, 3, false, &cSceneManager::SceneLockRequest},
    {UNDO_RECALL, 0, false, &cSceneManager::UndoRecall},
    {LOOPBACK_TEST, 0, false, &cSceneManager::LoopbackTest},
    {SET_RELATIVE_UPDATE_MODE, 1, false, &cSceneManager::UpdateModeRequest},
    {SET_ABSOLUTE_UPDATE_MODE, 1, false, &cSceneManager::UpdateModeRequest},
    {MANUAL_UPDATE_SCOPE, 1, true, &cSceneManager::SetManualSceneUpdateScope},
    {AUTO_UPDATE_SCOPE, 1, true, &cSceneManager::SetAutoSceneUpdateScope},
    {APPLY_SCENE_UPDATE, 2, true, &cSceneManager::ApplySceneUpdate},
    {CANCEL_SCENE_UPDATE, 0, false, &cSceneManager::CancelSceneUpdateRequest},
    {FORGET_PREVIOUS_SCENE, 0, false, &cSceneManager::ForgetPreviousScene},
    {PARAMETER_BASE + RECALL_PARAMETER, 2, false, &cSceneManager::RecallRequest},
    {PARAMETER_BASE + EMBEDDED_RECALL_PARAMETER, 2, false, &cSceneManager::EmbeddedRecallRequest},
    {PARAMETER_BASE + RECALL_COMPLETE_PARAMETER, 0, false, &cSceneManager::PassOn},
};

// Replies are taken first, as they belong to the job in hand and not to the table. The first table
// entry with the method decides; parameters without an entry are traced and dropped, and other
// methods go to the base class.
void cSceneManager::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod == M_REPLY_OK || message.mMethod == M_REPLY_FAIL) {
        TakeReply(message);
        return;
    }
    for (sRequest const& request : REQUESTS) {
        if (request.mMethod != message.mMethod)
            continue;
        if (Needs(message, request.mMinimumLength, request.mAnswered))
            (this->*request.mHandler)(message);
        return;
    }
    if (IsParameterMethod(message.mMethod))
        TRACE_ERR("%s: parameter %d is not taken from others", GetName(), message.mMethod - PARAMETER_BASE);
    else
        cSeekObject::EntrypointMessage(message);
}

void cSceneManager::AddObjectRequest(cTWNetMessage& message)
{
    UWORD const scene = message.GetDataBufferUWORD(0);
    // A name without its zero byte is given the length OBJECT_NAME_SIZE, which the next test
    // refuses. That size includes the zero byte, so the longest name allowed is one character
    // shorter.
    size_t const nameLength =
        message.IsStringTerminated(2) ? std::strlen(message.GetDataBufferString(2)) : size_t(OBJECT_NAME_SIZE);
    if (!IsUserScene(scene) || nameLength == 0 || nameLength >= size_t(OBJECT_NAME_SIZE)) {
        TRACE_ERR("%s: store of one object refused: scene %d, name of %d characters", GetName(), int(scene),
                  int(nameLength));
        SendReply(M_REPLY_FAIL, message);
        return;
    }
    ProcessEvent(ADD_OBJECT_EVENT, &message);
}

void cSceneManager::RemoveObjectsRequest(cTWNetMessage& message)
{
    // Every pair is checked before any is removed.
    int offset = 0;
    bool whole = true;
    // Walks the pairs as the removal will, and must end exactly at the last byte. A spare byte at
    // the end starts a pair that is not whole, and the entire request is refused.
    while (whole && offset < message.GetLength()) {
        whole = message.HasBytes(offset, 3) && message.IsStringTerminated(offset + 2) &&
                IsUserScene(message.GetDataBufferUWORD(offset));
        size_t const nameLength = whole ? std::strlen(message.GetDataBufferString(offset + 2)) : 0;
        whole = whole && nameLength > 0 && nameLength < size_t(OBJECT_NAME_SIZE);
        offset += 2 + int(nameLength) + 1;
    }
    if (!whole) {
        TRACE_ERR("%s: removal of %d bytes refused: not whole pairs of a scene and a name", GetName(),
                  message.GetLength());
        SendReply(M_REPLY_FAIL, message);
        return;
    }
    // The engine takes this when idle. In any other state the table leads to Refuse, which answers
    // the sender.
    ProcessEvent(REMOVE_OBJECTS_EVENT, &message);
}

void cSceneManager::RemoveEmbeddedRecallRequest(cTWNetMessage& message)
{
    UWORD scene = NO_SCENE;
    if (UserScene(message, "embedded recall removal", false, scene))
        RemoveEmbeddedSceneRecall(message);
}

// One handler for both methods. A zero byte switches the mode off whichever of the two was sent.
void cSceneManager::UpdateModeRequest(cTWNetMessage& message)
{
    eSceneUpdateMode const on = message.mMethod == SET_RELATIVE_UPDATE_MODE ? RELATIVE_UPDATE : ABSOLUTE_UPDATE;
    mUpdateMode = message.GetDataBufferUBYTE(0) ? on : NO_UPDATE_MODE;
}

void cSceneManager::CancelSceneUpdateRequest(cTWNetMessage& message) { CancelSceneUpdate(&message); }

void cSceneManager::ForgetPreviousScene(cTWNetMessage&) { mPreviousCurrentScene = NO_SCENE; }

void cSceneManager::PassOn(cTWNetMessage& message) { InformOtherObjects(message); }

void cSceneManager::StoreSceneRequest(cTWNetMessage& message)
{
    UWORD scene = NO_SCENE;
    if (!UserScene(message, "store", true, scene))
        return;
    // Refused instead of queued, because there is one set of requester and batch members and a
    // second store would overwrite those of the first.
    if (mState != IDLE) {
        TRACE_ERR("%s: store of scene %d refused: busy (state %d)", GetName(), int(scene), int(mState));
        SendReply(M_REPLY_FAIL, message);
        return;
    }
    // Noted before the store begins, as a locked scene is refused within the call, using this
    // address.
    mRequesterHandle = message.mSource;
    mRequesterConnectionId = message.mConnectionId;
    AddAllObjectsToScene(scene);
}

void cSceneManager::DeleteSceneRequest(cTWNetMessage& message)
{
    UWORD scene = NO_SCENE;
    if (!UserScene(message, "delete", true, scene) || !Unlocked(scene, message))
        return;
    bool const deleted = mSceneStore && mSceneStore->DeleteScene(scene);
    // Empties the working copy as well and clears its mark, so that a later save cannot bring the
    // deleted scene back.
    if (deleted && scene == mSceneSceneNumber) {
        ResetmScene();
        mDirty = false;
    }
    SendReply(deleted ? M_REPLY_OK : M_REPLY_FAIL, message);
    if (deleted)
        InformOthersSceneHeaderChanged(scene);
}

void cSceneManager::SceneHeaderRequest(cTWNetMessage& message)
{
    cSceneHeader header;
    ReadSceneHeader(message.GetDataBufferUWORD(0), header);
    SendSceneHeader(message.mConnectionId, message.mSource, M_REPLY_OK, header);
}

void cSceneManager::ObjectStatusRequest(cTWNetMessage& message)
{
    UWORD const scene = message.GetDataBufferUWORD(0);
    // The name is sent with a length byte in front and needs no zero byte. Scene, length byte and
    // a 4-character name take 2 + 1 + 4 = 7 bytes.
    int const nameLength = message.GetDataBufferUBYTE(2);
    if (nameLength == 0 || nameLength >= OBJECT_NAME_SIZE || !Needs(message, 3 + nameLength, false)) {
        TRACE_ERR("%s: status request with a name of %d bytes refused", GetName(), nameLength);
        SendReply(M_REPLY_FAIL, message);
        return;
    }
    std::string const name(message.GetDataBufferString(3), size_t(nameLength));
    std::unique_ptr<cSceneData> stored;
    cSceneData* data = &GetmSceneData();
    // Another scene is read into a buffer of its own, so that a status request does not replace
    // the working scene of a store or recall in progress. The working scene itself is read
    // directly, with changes not yet saved.
    if (scene != mSceneSceneNumber) {
        stored = std::make_unique<cSceneData>();
        DownloadSceneData(scene, *stored);
        data = stored.get();
    }
    sRecord record;
    if (!FindRecord(*data, name.c_str(), record)) {
        SendReply(M_REPLY_FAIL, message);
        return;
    }
    // The record points into the data found above, so that buffer has to live until the reply has
    // been filled.
    SendReplyData(message, record.mStatus, record.mStatusLength);
}

void cSceneManager::SceneNameRequest(cTWNetMessage& message) { SceneTextRequest(message, true); }

void cSceneManager::SceneDescriptionRequest(cTWNetMessage& message) { SceneTextRequest(message, false); }

void cSceneManager::SceneTextRequest(cTWNetMessage& message, bool name)
{
    UWORD scene = NO_SCENE;
    if (!UserScene(message, name ? "name" : "description", true, scene))
        return;
    if (!message.IsStringTerminated(2)) {
        TRACE_ERR("%s: scene %s refused: the text has no end", GetName(), name ? "name" : "description");
        SendReply(M_REPLY_FAIL, message);
        return;
    }
    if (!Unlocked(scene, message))
        return;
    QString const text = QString::fromUtf8(message.GetDataBufferString(2));
    int const width = name ? cSceneHeader::kMaxNameLength : cSceneHeader::kMaxDescriptionLength;
    // Cut once by characters and then as a field of bytes, because the two differ: é is one
    // character and two bytes in UTF-8.
    std::string cut = cSceneHeader::FieldBytes(text.left(width), width).toStdString();
    if (name)
        SceneSetName(scene, cut);
    else
        SceneSetDescription(scene, cut);
    SendReply(M_REPLY_OK, message);
    InformOthersSceneHeaderChanged(scene);
}

void cSceneManager::SceneLockRequest(cTWNetMessage& message)
{
    UWORD scene = NO_SCENE;
    if (!UserScene(message, "lock", false, scene))
        return;
    // The lock is not checked here, or a locked scene could never be unlocked.
    SceneSetLocked(scene, message.GetDataBufferUBYTE(2) != 0);
    InformOthersSceneHeaderChanged(scene);
}

void cSceneManager::LoopbackTest(cTWNetMessage&)
{
    // The download of scene 0 comes back here as replies and goes up again as scene 501.
    cTWNetMessage request = MessageTo(LOCAL_CONNECTION_ID, GetHandle(), SCENE_MANAGER_UPLOAD_START, 2);
    request.SetDataBufferUWORD(LOOPBACK_SCENE, 0);
    // The upload is opened before the download is asked for, so that the parts find it waiting. It
    // is sent from this object's own address, which is also the one the download's replies will
    // carry, as UploadPart demands.
    SyscallSendMessage(request);
    request.mMethod = SCENE_MANAGER_DOWNLOAD_SCENE;
    request.SetDataBufferUWORD(0, 0);
    SyscallSendMessage(request);
    // While this is set, TakeReply hands this object's own replies to UploadPart. The end of the
    // upload, kept or not, clears it.
    mLoopbackTest = true;
}

// ---------------------------------------------------------------------------------------
// Scene update

void cSceneManager::SetManualSceneUpdateScope(cTWNetMessage& message)
{
    if (!Idle(message, "SetAutoSceneUpdateScope in Non Idle State"))
        return;
    mUpdateScope = message.GetDataBufferUBYTE(0) ? MANUAL_SCOPE : NO_SCOPE;
    // Ties the scope to this connection: when it ends, ConnectionTerminated cancels the update.
    mScopeOwner = message.mConnectionId;
    StoreUpdateSceneBase();
    InformOtherObjectsOfSceneUpdateStatusChanged();
}

void cSceneManager::SetAutoSceneUpdateScope(cTWNetMessage& message)
{
    if (!Idle(message, "SetAutoSceneUpdateScope in Non Idle State"))
        return;
    bool const start = message.GetDataBufferUBYTE(0) != 0;
    mUpdateScope = start ? AUTO_SCOPE : NO_SCOPE;
    // The entries name no scene, so telling the objects to track changes leaves the working scene
    // alone.
    QueueForEveryObject(message.mSource, message.mConnectionId, NO_SCENE,
                        start ? AUTO_SCOPE_START_ACTION : AUTO_SCOPE_STOP_ACTION);
    InformOtherObjectsOfSceneUpdateStatusChanged();
    ProcessEvent(CONTINUE_EVENT, nullptr);
    mScopeOwner = message.mConnectionId;
    mRequesterHandle = message.mSource;
    mRequesterConnectionId = message.mConnectionId;
    StoreUpdateSceneBase();
}

void cSceneManager::ApplySceneUpdate(cTWNetMessage& message)
{
    if (!Idle(message, "ApplySceneUpdate when not Idle"))
        return;
    int const count = message.GetDataBufferUWORD(0);
    // The count must be matched by the bytes that follow: 3 scenes need 2 + 6 = 8. The sum is made
    // in int, where the largest count of 65535 does not overflow.
    if (!Needs(message, 2 + 2 * count, true))
        return;
    for (int k = 0; k < count; ++k) {
        UWORD const scene = message.GetDataBufferUWORD(2 + 2 * k);
        // Numbers that are no user scene, and scenes that are locked or empty, are passed over
        // without refusing the rest of the request.
        if (!IsUserScene(scene))
            continue;
        cSceneHeader header;
        ReadSceneHeader(scene, header);
        if (!header.GetFlag(cSceneHeader::LOCKED) && header.GetFlag(cSceneHeader::HAS_DATA))
            mUpdateQueue.push_back(scene);
    }
    // Set before anything is queued, so that QueueForEveryObject marks the entries as an update
    // batch and EndBatch later answers the requester noted here.
    mUpdateApplying = true;
    mRequesterHandle = message.mSource;
    mRequesterConnectionId = message.mConnectionId;
    switch (mUpdateScope) {
    case MANUAL_SCOPE:
        break;   // the scenes wait for an automatic apply
    case AUTO_SCOPE:
        ApplyAutoScopeSceneUpdate(message);
        break;
    default:
        TRACE_ERR("ApplySceneUpdate with no Scope");
        break;
    }
}

void cSceneManager::ApplyAutoScopeSceneUpdate(cTWNetMessage& message)
{
    mBatchDroppedRecords = false;
    // With no scene to change the request is answered now. mUpdateApplying is taken back so that
    // the stop entries queued below form no batch and no second answer follows.
    if (mUpdateQueue.empty()) {
        mUpdateApplying = false;
        mUpdateMode = NO_UPDATE_MODE;
        mUpdateScope = NO_SCOPE;
        InformOtherObjectsOfSceneUpdateStatusChanged();
        SendReply(M_REPLY_OK, message);
    }
    while (!mUpdateQueue.empty()) {
        UWORD const scene = mUpdateQueue.front();
        mUpdateQueue.pop_front();
        QueueForEveryObject(message.mSource, message.mConnectionId, scene, AUTO_SCOPE_UPDATE_ACTION);
    }
    mUpdateScope = NO_SCOPE;
    // Queued behind the updates, so that objects go on tracking until the last scene has been
    // served. With an update running these entries belong to its batch, which therefore ends after
    // them.
    QueueForEveryObject(message.mSource, message.mConnectionId, NO_SCENE, AUTO_SCOPE_STOP_ACTION);
    InformOtherObjectsOfSceneUpdateStatusChanged();
    ProcessEvent(CONTINUE_EVENT, nullptr);
}

// Gives up an open scope and the scenes waiting for an update. The message is null when the
// owner's connection has ended; the stop entries then carry an invalid return address.
void cSceneManager::CancelSceneUpdate(cTWNetMessage* message)
{
    if (mUpdateScope == AUTO_SCOPE) {
        // Objects were told to track changes for an automatic scope, so they have to be told to
        // stop, which needs an idle engine. A manual scope sent them nothing to take back.
        if (mState == IDLE) {
            QueueForEveryObject(message ? message->mSource : INVALID_HANDLE,
                                message ? message->mConnectionId : INVALID_CONNECTION_ID, NO_SCENE,
                                AUTO_SCOPE_STOP_ACTION);
            mUpdateScope = NO_SCOPE;
            InformOtherObjectsOfSceneUpdateStatusChanged();
            ProcessEvent(CONTINUE_EVENT, nullptr);
        } else if (message) {
            SendReply(M_REPLY_FAIL, *message);
        }
    }
    mUpdateMode = NO_UPDATE_MODE;
    mUpdateScope = NO_SCOPE;
    mScopeOwner = INVALID_CONNECTION_ID;
    mUpdateQueue.clear();
    InformOtherObjectsOfSceneUpdateStatusChanged();
}

// ---------------------------------------------------------------------------------------
// Upload: header, recall filter block, data length, data chunks, read by the transfer reader
// into the upload scene. Only a whole, well-formed scene is kept.

void cSceneManager::UploadStart(cTWNetMessage& message)
{
    // There is room for one upload. The sender of the earlier one is told that it failed before
    // its target and address are overwritten.
    if (mUploading)
        AbandonUpload("a new upload started before it was complete");
    UWORD const scene = message.GetDataBufferUWORD(0);
    // The number is not checked here; FinishUpload refuses an unknown target once the transfer is
    // complete.
    mUploadTarget = scene;
    mUploadStep = 0;
    mUploading = true;
    // Connection and handle together identify the sender. Parts from elsewhere are ignored, so two
    // senders cannot mix their data in one scene.
    mUploadConnectionId = message.mConnectionId;
    mUploadSource = message.mSource;
    GetUploadSceneHeader().Reset();
    GetUploadSceneData().Reset();
    GetSceneUploader().NewScene();
}

void cSceneManager::UploadPart(cTWNetMessage& message)
{
    if (!mUploading || message.mConnectionId != mUploadConnectionId || message.mSource != mUploadSource) {
        TRACE_ERR("%s: scene upload part of %d bytes from connection %d handle %d without its upload start; ignored",
                  GetName(), message.GetLength(), message.mConnectionId, message.mSource);
        return;
    }
    cSceneUploaderDownloader& reader = GetSceneUploader();
    bool done = false;
    switch (mUploadStep) {
    case 0:
        reader.ExtractSceneHeader(message);
        break;
    case 1:
        ExtractSceneRecallFilters(message);
        break;
    case 2:
        if (!message.HasBytes(0, 4)) {
            AbandonUpload("a data length part too short");
            return;
        }
        // The announced length is checked before the reader sees it, so that no data part is
        // accepted for a scene that could never be held.
        if (message.GetDataBufferULONG(0) > MAX_SCENE_DATA_LENGTH) {
            TRACE_ERR("%s: upload of %u bytes of scene data is above the %u a scene holds", GetName(),
                      unsigned(message.GetDataBufferULONG(0)), unsigned(MAX_SCENE_DATA_LENGTH));
            AbandonUpload("scene data too long");
            return;
        }
        done = reader.ExtractSceneDataLength(message);
        break;
    default:
        done = reader.ExtractSceneData(message);
        break;
    }
    // Counts parts to tell header, filters and length from the data that follows. It stops at 255,
    // since any value above 2 means data and a return to 0 would read data as a header.
    if (mUploadStep < 0xFF)
        ++mUploadStep;
    if (done)
        FinishUpload();
}

// Judges the complete upload and keeps it or refuses it as a whole. Until here the parts touched
// the upload scene alone, so a refusal leaves stored scenes and the working scene as they were.
void cSceneManager::FinishUpload()
{
    mUploading = false;
    mLoopbackTest = false;
    mUploadStep = 0;
    UWORD const scene = mUploadTarget;
    if (scene == CURRENT_SETTINGS_SCENE)
        ++mCurrentSettingsUploadsEnded;
    // Targets that are saved to the store. The current settings are a valid target too, but they
    // are recalled instead of saved.
    bool const kept = IsUserScene(scene) || scene == LOOPBACK_SCENE || scene == COPY_BUFFER_SCENE;
    char const* refusal = nullptr;
    if (!kept && scene != CURRENT_SETTINGS_SCENE)
        refusal = "no such scene";
    else if (GetSceneUploader().TransferFailed())
        refusal = "malformed transfer";
    else if (!RecordsAreWellFormed(GetUploadSceneData()))
        refusal = "malformed records";
    else if (scene == CURRENT_SETTINGS_SCENE && mState != IDLE)
        refusal = "the scene engine is busy";
    // The first reason found is the one traced. Broken records are refused because later walks
    // would stop at them and lose what follows; current settings need an idle engine because they
    // are recalled at once.
    if (refusal) {
        TRACE_ERR("%s: upload to scene %d refused (%s); nothing stored", GetName(), int(scene), refusal);
        SendReply(M_REPLY_FAIL, mUploadConnectionId, mUploadSource);
        return;
    }
    if (scene == CURRENT_SETTINGS_SCENE) {
        // The unit's settings are replaced: it is in no scene now.
        UpdatemScene(CURRENT_SETTINGS_SCENE);
        // The working scene is given the right number first, then the uploaded content.
        // SceneRecall relies on that number to send the status to the objects with the plain set
        // method.
        CopyUploadSceneTomScene();
        SetCurrentScene(NO_SCENE);
        SceneRecall(CURRENT_SETTINGS_SCENE);
        return;
    }
    SavemUploadScene(scene);
    // If the uploaded scene is also the working one, that copy is renewed. Otherwise a later save
    // would put the old content back over the upload.
    if (scene == mSceneSceneNumber) {
        CopyUploadSceneTomScene();
        mDirty = false;
    }
    InformOthersSceneHeaderChanged(scene);
}

// Ends an upload that cannot be completed and tells its sender. The target and address must still
// be those of the old upload, so UploadStart calls this before it writes the new ones.
void cSceneManager::AbandonUpload(char const* why)
{
    if (mUploadTarget == CURRENT_SETTINGS_SCENE)
        ++mCurrentSettingsUploadsEnded;
    mUploading = false;
    mLoopbackTest = false;
    mUploadStep = 0;
    TRACE_ERR("%s: upload to scene %d ended (%s); nothing stored", GetName(), int(mUploadTarget), why);
    SendReply(M_REPLY_FAIL, mUploadConnectionId, mUploadSource);
}
