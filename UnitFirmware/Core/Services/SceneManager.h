#pragma once
// The scene engine. It copies the state of the unit's objects into a scene (one status record
// per object, asked for with method 11) and writes it back on recall (method 10 or 14), one
// object at a time: look the object up by name, send, wait for the reply. A table of states
// and events decides what every request, reply and internal step does; work asked for while
// the engine is busy waits in an action queue (objects to talk to) and a recall queue (scene
// numbers). Which objects belong in a scene, where the scenes live and what the special scene
// numbers mean comes from the derived unit class through the virtual operations below.
//
// Scene data is a run of records: UWORD big-endian length of what follows, the object's name
// and its NUL, the object's status bytes. Every walk over records checks each length against
// the used length first; a record that runs past it ends the walk with a trace.
#include "UnitFirmware/Core/Services/SceneStorageManagerBase.h"

#include "TWNet/Core/SeekObject.h"
#include "TWNet/Core/TWNetMessage.h"

#include <deque>
#include <string>

class cSceneData;
class cSceneHeader;
class cSceneUploaderDownloader;

class cSceneManager : public cSeekObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 13;
    // The buffer holds 400,000 bytes; the records never take more than this.
    static constexpr ULONG MAX_SCENE_DATA_LENGTH = 399999;
    static constexpr int OBJECT_NAME_SIZE = 64;   // 63 characters and the NUL
    // Scene objects answer at once; one that has not answered after this many action ticks
    // never will, and is left out rather than holding up every later store and recall.
    static constexpr int REPLY_TIMEOUT_TICKS = 25;
    static constexpr UWORD LOOPBACK_SCENE = 501;
    static constexpr UWORD UPDATE_BASE_SCENE = 65531;
    static constexpr UWORD COPY_BUFFER_SCENE = 65532;
    static constexpr UWORD UNDO_SCENE = 65533;
    static constexpr UWORD CURRENT_SETTINGS_SCENE = 65534;
    static constexpr UWORD NO_SCENE = 65535;
    static constexpr char const* PRESERVED_OBJECTS[] = {"Embedded Scene Recall", "Scene Custom MIDI",
                                                        "Custom IP Send", "Playback Manager"};

    // The scenes that live in memory only: stores into them are not announced or answered.
    static constexpr bool IsInternalScene(UWORD scene)
    {
        return scene == UPDATE_BASE_SCENE || scene == UNDO_SCENE || scene == CURRENT_SETTINGS_SCENE;
    }

    enum eMethod : UWORD {
        ADD_OBJECT_TO_SCENE = 256,
        REMOVE_OBJECTS_FROM_SCENES = 257,
        STORE_SCENE = 258,
        DELETE_SCENE = 259,
        GET_SCENE_HEADER = 260,
        DOWNLOAD_SCENE = 261,
        GET_OBJECT_STATUS = 262,
        UPLOAD_START = 263,
        UPLOAD_PART = 264,
        COPY_SCENE = 265,
        PASTE_SCENE = 266,
        REMOVE_EMBEDDED_RECALL = 267,
        SET_SCENE_NAME = 268,
        SET_SCENE_DESCRIPTION = 269,
        SET_SCENE_LOCKED = 270,
        GET_RECALL_FILTERS = 271,
        SET_RECALL_FILTERS = 272,
        UNDO_RECALL = 273,
        LOOPBACK_TEST = 274,
        CONTINUE_RECALL = 275,
        SET_RELATIVE_UPDATE_MODE = 276,
        SET_ABSOLUTE_UPDATE_MODE = 277,
        MANUAL_UPDATE_SCOPE = 278,
        AUTO_UPDATE_SCOPE = 279,
        APPLY_SCENE_UPDATE = 280,
        CANCEL_SCENE_UPDATE = 281,
        FORGET_PREVIOUS_SCENE = 282,
    };
    enum eParameter : UWORD {
        RECALL_PARAMETER = 0,
        POWER_UP_SCENE_PARAMETER = 1,
        EMBEDDED_RECALL_PARAMETER = 2,
        RECALL_COMPLETE_PARAMETER = 3,
        HEADER_CHANGED_PARAMETER = 4,
        CURRENT_SCENE_PARAMETER = 5,
        LAST_EMBEDDED_RECALL_PARAMETER = 6,
        ACTION_QUEUE_LENGTH_PARAMETER = 7,
        SCOPE_PARAMETER = 8,
        SCOPE_COPY_PARAMETER = 9,
        CONSTANT_PARAMETER = 10,
        RECALL_STARTING_PARAMETER = 11,
        TRACK_EMBEDDED_RECALLS_PARAMETER = 12,
    };

    enum eState : ULONG { IDLE, LOOKING_UP, WAITING_FOR_REPLY, PRE_RECALL_WORK, RECALLING, NUMBER_OF_STATES };
    enum eEvent : ULONG {
        NOT_FOUND_OR_REFUSED,
        FOUND_OR_ACCEPTED,
        ADD_OBJECT_EVENT,
        REMOVE_OBJECTS_EVENT,
        START_RECALL_EVENT,
        CONTINUE_EVENT,
        NUMBER_OF_EVENTS
    };
    enum eAction : ULONG {
        DO_NOTHING,
        REFUSE,
        SEND_ACTION_TO_OBJECT,
        ADD_OBJECT,
        UNUSED_ACTION,
        REMOVE_OBJECTS,
        CHECK_RECALL_QUEUE,
        START_PRE_RECALL_WORK,
        LOOK_UP_RECORD,
        SET_OBJECT_STATUS,
        HEAD_OBJECT_NOT_FOUND,
        SKIP_RECORD,
        CHECK_ACTION_QUEUE,
        ACTION_REFUSED,
        ACTION_ACKNOWLEDGED,
    };
    struct sTransition {
        ULONG mNextState;
        ULONG mAction;
    };
    static sTransition const FSM[NUMBER_OF_STATES][NUMBER_OF_EVENTS];

    enum eSceneObjectAction : ULONG {
        ADD_OBJECT_TO_SCENE_ACTION,
        MANUAL_SCENE_UPDATE_ACTION,
        AUTO_SCOPE_START_ACTION,
        AUTO_SCOPE_UPDATE_ACTION,
        AUTO_SCOPE_STOP_ACTION,
    };
    enum eSceneUpdateMode : ULONG { RELATIVE_UPDATE, ABSOLUTE_UPDATE, NO_UPDATE_MODE };
    enum eSceneUpdateScope : ULONG { MANUAL_SCOPE, AUTO_SCOPE, NO_SCOPE };
    // The batch an entry belongs to: a whole-scene store or an applied scene update answers
    // its requester once, when its last entry is done.
    enum eBatch : UBYTE { NO_BATCH, STORE_BATCH, UPDATE_BATCH };

    struct sSceneObjectInfo {
        UWORD mHandle = INVALID_HANDLE;
        UWORD mConnectionId = INVALID_CONNECTION_ID;
        UWORD mScene = NO_SCENE;
        char mName[OBJECT_NAME_SIZE] = {0};
        UBYTE mCarryStoredStatus = 0;
        UBYTE mRelativeUpdate = 0;
        eSceneObjectAction mAction = ADD_OBJECT_TO_SCENE_ACTION;
        eBatch mBatch = NO_BATCH;
    };

    // One record of scene data, as found by NextRecord.
    struct sRecord {
        ULONG mOffset = 0;         // of its length word
        ULONG mLength = 0;         // of name, NUL and status
        char const* mName = nullptr;
        ULONG mNameLength = 0;
        UBYTE const* mStatus = nullptr;
        ULONG mStatusLength = 0;
        ULONG End() const { return mOffset + 2 + mLength; }
    };
    // The record at offset. False at the end of the data and (traced) for a record whose
    // length runs past the used length or whose name has no NUL; malformed tells which.
    static bool NextRecord(cSceneData const& data, ULONG offset, sRecord& record, bool* malformed = nullptr);
    // The first record of that exact name.
    static bool FindRecord(cSceneData const& data, char const* name, sRecord& record);
    // Whether every record is whole and named.
    static bool RecordsAreWellFormed(cSceneData const& data);
    // Deletes the bytes of a record; the records behind it move down.
    static void DeleteRecord(cSceneData& data, sRecord const& record);

    cSceneManager(char const* name, cSceneStorageManagerBase* sceneStore, UWORD cacheSize);
    ~cSceneManager() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void ConnectionTerminated(UWORD connectionId, bool lostComms) override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;
    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override;

    void ProcessEvent(ULONG event, cTWNetMessage* message);
    // Starts a recall now when idle, else after the work in hand (first of the waiting
    // recalls when first is set).
    void SceneRecall(UWORD scene, bool first = false);
    // A whole-scene store for the recorded requester.
    void AddAllObjectsToScene(UWORD scene);

    ULONG GetState() const { return mState; }
    UWORD GetSceneNumber() const { return mSceneSceneNumber; }
    UWORD GetCurrentScene() const { return mCurrentScene; }
    UWORD GetPreviousCurrentScene() const { return mPreviousCurrentScene; }
    size_t GetActionQueueLength() const { return mActionQueue.size(); }
    std::deque<sSceneObjectInfo> const& GetActionQueue() const { return mActionQueue; }
    // A waiting recall; a request (through the recall parameter) keeps the settings for an
    // undo when it is taken.
    struct sQueuedRecall {
        UWORD mScene;
        bool mRequest;
    };
    std::deque<sQueuedRecall> const& GetRecallQueue() const { return mRecallQueue; }
    eSceneUpdateMode GetUpdateMode() const { return mUpdateMode; }
    eSceneUpdateScope GetUpdateScope() const { return mUpdateScope; }
    bool IsDirty() const { return mDirty; }
    bool IsUploading() const { return mUploading; }
    // Uploads of the current settings that have ended, taken or refused.
    int GetCurrentSettingsUploadsEnded() const { return mCurrentSettingsUploadsEnded; }

protected:
    virtual bool TrackEmbeddedRecalls() const { return false; }
    virtual cSceneHeader& GetmSceneHeader() = 0;
    virtual cSceneData& GetmSceneData() = 0;
    virtual cSceneHeader& GetUploadSceneHeader() = 0;
    virtual cSceneData& GetUploadSceneData() = 0;
    // The transfer reader bound to the upload scene.
    virtual cSceneUploaderDownloader& GetSceneUploader() = 0;
    // Appends one copy of the entry per scene object, with each object's name and flags.
    virtual void AddAllObjectsToSceneQueue(sSceneObjectInfo& entry) = 0;
    virtual void SetRecallFilters() = 0;
    virtual void UpdatemScene(UWORD scene) = 0;
    virtual void SavemScene() = 0;
    virtual void ResetmScene() = 0;
    virtual void CopymSceneToUndoScene() = 0;
    virtual void CopymSceneToUpdateScene() = 0;
    virtual void SavemUploadScene(UWORD scene) = 0;
    // The upload scene, whole and checked, becomes the working scene.
    virtual void CopyUploadSceneTomScene() = 0;
    virtual bool DoPreRecallWork() { return false; }
    virtual void ContinuePreRecallWork() {}
    virtual void RemoveEmbeddedSceneRecall(cTWNetMessage& message) { (void)message; }
    virtual void SceneDownload(cTWNetMessage& message) = 0;
    virtual void DownloadSceneData(UWORD scene, cSceneData& data) = 0;
    virtual void SendCurrentSettings() = 0;
    virtual void SceneSetName(UWORD scene, std::string& name) = 0;
    virtual void SceneSetDescription(UWORD scene, std::string& description) = 0;
    virtual void SceneSetLocked(UWORD scene, bool locked) = 0;
    virtual void CopyScene(cTWNetMessage& message) = 0;
    virtual void PasteScene(cTWNetMessage& message) = 0;
    virtual void ExtractSceneRecallFilters(cTWNetMessage& message) = 0;
    virtual void StoreUpdateSceneBase() = 0;
    virtual void LogRecallScene(UWORD scene) = 0;
    // Work the derived class held back while the engine was busy; offered each time the
    // engine has gone idle with no recall waiting.
    virtual void ServeWaitingWork() {}

    void QueueEntry(sSceneObjectInfo const& entry)
    {
        mActionQueue.push_back(entry);
        if (entry.mBatch != NO_BATCH)
            ++mBatchEntriesQueued;
    }
    // The header of a scene: the working scene's own, else the stored one.
    void ReadSceneHeader(UWORD scene, cSceneHeader& header);
    // Removes the index-th "Embedded Scene Recall" record; whether another one remains.
    bool RemoveEmbeddedSceneRecall(UWORD index, cSceneData& data);
    void RemoveAllButPreserve(cSceneData& data);

    // A message from this object to (connection, handle), with room for length bytes.
    cTWNetMessage MessageTo(UWORD connectionId, UWORD handle, UWORD method, UWORD length = 0) const;
    // Replies and informs.
    void SendReply(UWORD method, UWORD connectionId, UWORD handle);
    void SendReply(UWORD method, cTWNetMessage const& request) { SendReply(method, request.mConnectionId, request.mSource); }
    void SendReplyData(cTWNetMessage const& request, UBYTE const* data, ULONG length);
    void SendSceneHeader(UWORD connectionId, UWORD handle, UWORD method, cSceneHeader const& header);
    void InformOthersSceneHeaderChanged(UWORD scene);
    void InformOthersSceneNumber(UWORD parameter, UWORD scene);
    void InformOthersByte(UWORD parameter, UBYTE value);
    // The low width bytes of value, big-endian, to the subscribers of the parameter.
    void InformOthers(UWORD parameter, ULONG value, UWORD width);
    void SendSceneRecallComplete();
    void InformOtherObjectsOfSceneUpdateStatusChanged();
    void InformObjectsOfNumberOfObjectsInAddObjectQueue(ULONG count);
    static bool CanReply(UWORD connectionId, UWORD handle)
    {
        return connectionId < INVALID_CONNECTION_ID && handle < INVALID_HANDLE;
    }
    void SetCurrentScene(UWORD scene);
    // Keeps the present settings in the undo scene (unless the scene is the current-settings
    // copy), makes the scene the current one and recalls it.
    void StartRecallRequest(UWORD scene);

    cSceneStorageManagerBase* mSceneStore;
    ULONG mState = IDLE;
    UWORD mSceneSceneNumber = NO_SCENE;
    bool mDirty = false;
    bool mPreRecallFlag = false;
    ULONG mRecallIndex = 0;
    UWORD mRequesterHandle = INVALID_HANDLE;
    UWORD mRequesterConnectionId = INVALID_CONNECTION_ID;
    UWORD mCurrentScene = NO_SCENE;
    UWORD mPreviousCurrentScene = NO_SCENE;
    cTWNetMessage mOutgoing;

private:
    void RunAction(ULONG action, ULONG event, ULONG oldState, cTWNetMessage* message);
    void Refuse(ULONG event, ULONG oldState, cTWNetMessage* message);
    void AddObjectToScene(cTWNetMessage* message);
    void RemoveObjectFromScene(cTWNetMessage* message);
    void RemoveObjectFromScene(char const* name);
    void CheckSceneActionQueue();
    // The end of a whole-scene store or an applied update: its scene kept or not, saved,
    // its requester answered.
    void EndBatch();
    // Saves a dirty working scene where its number says.
    void SaveWorkingScene();
    void SendActionToObject();
    void SceneActionAcknowledged(cTWNetMessage& reply);
    void SceneActionRefused(cTWNetMessage* reply);
    void AddStatusToScene(cTWNetMessage& reply);
    // Replace in place: 1 replaced, 0 no such record, -1 it would not fit.
    int ReplaceObjectStatusInScene(char const* name, cTWNetMessage& reply);
    bool PackObjectStatusIntoMessage(UWORD scene, char const* name, UWORD& offset);
    void LookUpRecord();
    void SkipRecord();
    void SetObjectStatus();
    void CheckRecallQ();
    void DropHeadEntry();
    void QueueForEveryObject(UWORD handle, UWORD connectionId, UWORD scene, eSceneObjectAction action);
    // A reply: from the object in hand, the registry answering a lookup, or the loopback test
    // coming back; any other is traced and ignored.
    void TakeReply(cTWNetMessage& message);

    // Message handlers, each given a request at least as long as the table says.
    struct sRequest;
    static sRequest const REQUESTS[];
    void AddObjectRequest(cTWNetMessage& message);
    void RemoveObjectsRequest(cTWNetMessage& message);
    void RecallRequest(cTWNetMessage& message);
    void EmbeddedRecallRequest(cTWNetMessage& message);
    void UndoRecall(cTWNetMessage& message);
    void StoreSceneRequest(cTWNetMessage& message);
    void DeleteSceneRequest(cTWNetMessage& message);
    void SceneHeaderRequest(cTWNetMessage& message);
    void ObjectStatusRequest(cTWNetMessage& message);
    void SceneNameRequest(cTWNetMessage& message);
    void SceneDescriptionRequest(cTWNetMessage& message);
    void SceneTextRequest(cTWNetMessage& message, bool name);
    void SceneLockRequest(cTWNetMessage& message);
    void RemoveEmbeddedRecallRequest(cTWNetMessage& message);
    void UpdateModeRequest(cTWNetMessage& message);
    void CancelSceneUpdateRequest(cTWNetMessage& message);
    void ForgetPreviousScene(cTWNetMessage& message);
    void PassOn(cTWNetMessage& message);
    void LoopbackTest(cTWNetMessage& message);
    void SetAutoSceneUpdateScope(cTWNetMessage& message);
    void SetManualSceneUpdateScope(cTWNetMessage& message);
    void ApplySceneUpdate(cTWNetMessage& message);
    void ApplyAutoScopeSceneUpdate(cTWNetMessage& message);
    void CancelSceneUpdate(cTWNetMessage* message);
    void UploadStart(cTWNetMessage& message);
    void UploadPart(cTWNetMessage& message);
    void FinishUpload();
    void AbandonUpload(char const* why);
    // Checks a request's length; traces and answers M_REPLY_FAIL (when wanted) when short.
    bool Needs(cTWNetMessage const& message, int length, bool replyFail);
    // Whether the engine is idle; otherwise the refusal is traced and the sender answered
    // M_REPLY_FAIL.
    bool Idle(cTWNetMessage const& message, char const* refusal);
    // Whether the scene is not locked; otherwise the request is answered M_REPLY_FAIL.
    bool Unlocked(UWORD scene, cTWNetMessage const& request);

protected:
    // The user scene (0-499) a request starts with; traced (and answered M_REPLY_FAIL when
    // wanted) when the request is short or names another scene.
    bool UserScene(cTWNetMessage const& message, char const* what, bool replyFail, UWORD& scene);

private:

    eSceneUpdateMode mUpdateMode = NO_UPDATE_MODE;
    eSceneUpdateScope mUpdateScope = NO_SCOPE;
    UWORD mScopeOwner = INVALID_CONNECTION_ID;
    std::deque<sSceneObjectInfo> mActionQueue;
    int mCurrentSettingsUploadsEnded = 0;
    bool mWholeSceneStore = false;
    bool mUpdateApplying = false;
    // A record of the running batch was dropped (the scene was full): it ends in failure.
    bool mBatchDroppedRecords = false;
    // The scene a whole-scene store fills, and how many of the batch's entries are queued.
    UWORD mBatchScene = NO_SCENE;
    size_t mBatchEntriesQueued = 0;
    char mSoughtName[OBJECT_NAME_SIZE] = {0};
    std::deque<UWORD> mUpdateQueue;
    UBYTE mUploadStep = 0;
    UWORD mUploadTarget = NO_SCENE;
    bool mUploading = false;
    UWORD mUploadConnectionId = INVALID_CONNECTION_ID;
    UWORD mUploadSource = INVALID_HANDLE;
    UWORD mFoundHandle = INVALID_HANDLE;
    UWORD mFoundConnectionId = INVALID_CONNECTION_ID;
    std::deque<sQueuedRecall> mRecallQueue;
    bool mRecallCompletePending = false;
    UWORD mLastEmbeddedRecallScene = NO_SCENE;
    bool mLoopbackTest = false;
    ULONG mLastAnnouncedQueueLength = 0;
    UBYTE mTickDivider = 0;
    int mTicksWaitingForReply = 0;
};
