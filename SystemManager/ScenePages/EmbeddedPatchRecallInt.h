#pragma once
// "Embedded Recall Naming Intermediate": the embedded recall form's go-between with the
// connected unit's "Embedded Scene Recall" and "Unit Scene Manager". It fetches the host scene
// (whose embedded-recall records the form lists), stores a new embedded recall into it (the
// recall object is given the settings, then the scene manager adds that object's record to the
// scene) and removes one. One request at a time; a refresh asked for meanwhile is served on a
// later tick. Every request has a time-out, after which the form is told and the intermediate
// is idle again. Runs on the message-poll thread; the form calls it under the message-poll lock.
#include "Common/Scene.h"
#include "Common/SceneUploaderDownloader.h"
#include "TWNet/Core/SeekObject.h"

#include <QByteArray>
#include <QString>

class cEmbeddedRecallFormBackend;

class cEmbeddedPatchRecallInt : public cSeekObject
{
public:
    static constexpr char const* OBJECT_NAME = "Embedded Recall Naming Intermediate";
    static constexpr UWORD SET_RECALL_SETTINGS = 256;   // of "Embedded Scene Recall"
    static constexpr UWORD ADD_OBJECT_TO_SCENE = 256;   // of "Unit Scene Manager"
    static constexpr UWORD REMOVE_EMBEDDED_RECALL = 267;
    // 5 s of 20 ms ticks for an answer; a name not found is looked for again after 1 s.
    static constexpr int REPLY_TIMEOUT_TICKS = 250;
    static constexpr int SEEK_AGAIN_TICKS = 50;
    static constexpr int MAX_UNIT_TEXT_LENGTH = 16;

    // form may be null (the intermediate then only keeps the fetched scene); unitPathPrefix is
    // the unit's path and a slash, or empty for the unit in this program.
    cEmbeddedPatchRecallInt(char const* name, cEmbeddedRecallFormBackend* form, char const* unitPathPrefix);
    ~cEmbeddedPatchRecallInt() override;

    // False (reported) when the two objects are not found yet, a store is already waiting or
    // the unit text does not fit ("This ZRX" becomes "Local Unit").
    bool storeEmbeddedRecall(int hostScene, QString unitName, unsigned short targetScene, int delay);
    void DeleteEmbeddedPatchRecall(int hostScene, int index);
    // Sets the host scene and asks for it to be fetched.
    void SetHostScene(unsigned short hostScene);
    void RequestRefresh() { mRefreshPending = true; }
    void ClearCurrentPatch(unsigned short hostScene);
    // Fetches the scene now when idle (else once idle).
    void GetScene(unsigned short scene);

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override;
    void ConnectionTerminated(UWORD connectionId, bool lostComms) override;

    bool BothFound() const { return mRecallFound && mSceneManagerFound; }
    bool IsIdle() const { return !mFetching && !mWaitingForStore; }
    bool IsStorePending() const { return mStorePending || mWaitingForStore; }
    bool IsRefreshPending() const { return mRefreshPending; }
    UWORD HostScene() const { return mHostScene; }
    // The last scene fetched (its header and the data received).
    cScene const& Scene() const { return mScene; }
    // Counts of completed fetches and of stores the unit confirmed, for those who wait on them.
    int FetchesCompleted() const { return mFetchesCompleted; }
    int StoresConfirmed() const { return mStoresConfirmed; }

private:
    void SeekNext();
    void StartFetch();
    void FinishFetch();
    void EndFetch();
    void Fail(QString const& text);
    void SendStore();
    void SendTo(UWORD connectionId, UWORD handle, UWORD method);

    cEmbeddedRecallFormBackend* mForm;
    QByteArray mPathPrefix;
    UWORD mRecallConnectionId = INVALID_CONNECTION_ID;
    UWORD mRecallHandle = INVALID_HANDLE;
    UWORD mSceneManagerConnectionId = INVALID_CONNECTION_ID;
    UWORD mSceneManagerHandle = INVALID_HANDLE;
    bool mRecallFound = false;
    bool mSceneManagerFound = false;
    bool mFetching = false;
    bool mWaitingForStore = false;
    UWORD mHostScene = 0xFFFF;
    bool mRefreshPending = false;
    int mWaitTicks = 0;
    int mSeekAgainIn = 0;
    int mFetchesCompleted = 0;
    int mStoresConfirmed = 0;
    bool mStorePending = false;
    UWORD mStoreHostScene = 0;
    QByteArray mStoreUnit;
    UWORD mStoreTargetScene = 0;
    UWORD mStoreDelay = 0;
    cUnitScene mScene;
    cSceneUploaderDownloader mDownload;
};
