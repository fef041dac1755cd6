/*
 * Reads one host scene from the connected unit and adds or removes embedded recalls in it.
 * SeekNext and FoundObject first find the two unit objects in turn; after that ActionTick starts
 * waiting work, and EntrypointMessage matches the scene manager's replies to the request in
 * progress. mFetching and mWaitingForStore say which reply is expected and are never both set,
 * because replies do not tell what they answer. A confirmed store and a removal both set
 * mRefreshPending, so that the scene is read again.
 */
#include "SystemManager/ScenePages/EmbeddedPatchRecallInt.h"

#include "Common/SceneUploaderDownloader.h"
#include "SystemManager/ScenePages/EmbeddedRecallFormBackend.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <cstring>

namespace
{
// Serves both as the name to look up, behind the path prefix, and as the object name sent in the
// add request.
constexpr char const* RECALL_OBJECT_NAME = "Embedded Scene Recall";
constexpr char const* SCENE_MANAGER_NAME = "Unit Scene Manager";
} // namespace

cEmbeddedPatchRecallInt::cEmbeddedPatchRecallInt(char const* name, cEmbeddedRecallFormBackend* form,
                                                 char const* unitPathPrefix)
    : cSeekObject(name, 0, true, 0), mForm(form), mPathPrefix(unitPathPrefix ? unitPathPrefix : ""),
      mDownload(mScene)
{
    SeekNext();
}

cEmbeddedPatchRecallInt::~cEmbeddedPatchRecallInt() { Unregister(); }

void cEmbeddedPatchRecallInt::SeekNext()
{
    // One lookup at a time, in a fixed order on which FoundObject relies to tell whose answer it
    // has.
    if (!mRecallFound)
        SeekObject((mPathPrefix + RECALL_OBJECT_NAME).constData());
    else if (!mSceneManagerFound)
        SeekObject((mPathPrefix + SCENE_MANAGER_NAME).constData());
}

void cEmbeddedPatchRecallInt::FoundObject(char const* name, UWORD connectionId, UWORD handle)
{
    if (handle == INVALID_HANDLE) {
        TRACE_ERR("%s: \"%s\" not found; looked for again shortly", GetName(), name);
        // The found flags stay as they are, so the later SeekNext asks for the same name again.
        mSeekAgainIn = SEEK_AGAIN_TICKS;
        return;
    }
    if (!mRecallFound) {
        mRecallConnectionId = connectionId;
        mRecallHandle = handle;
        mRecallFound = true;
    } else {
        mSceneManagerConnectionId = connectionId;
        mSceneManagerHandle = handle;
        mSceneManagerFound = true;
    }
    SeekNext();
}

void cEmbeddedPatchRecallInt::ConnectionTerminated(UWORD connectionId, bool lostComms)
{
    cSeekObject::ConnectionTerminated(connectionId, lostComms);
    bool const lost = (mRecallFound && connectionId == mRecallConnectionId) ||
                      (mSceneManagerFound && connectionId == mSceneManagerConnectionId);
    if (!lost)
        return;
    // Taken before the flags are cleared, after which IsIdle() would be true in any case.
    bool const busy = !IsIdle();
    // Both objects are dropped even if just one was on the lost connection, so the search starts
    // again with the recall object.
    mRecallFound = mSceneManagerFound = false;
    mRecallHandle = mSceneManagerHandle = INVALID_HANDLE;
    mFetching = mWaitingForStore = mStorePending = false;
    mSeekAgainIn = SEEK_AGAIN_TICKS;
    if (busy)
        Fail("Embedded recalls: the connection to the unit was lost");
}

void cEmbeddedPatchRecallInt::SendTo(UWORD connectionId, UWORD handle, UWORD method)
{
    // The caller has already set the length and data of mSystemMessage; here it gets its address
    // and method.
    mSystemMessage.mConnectionId = connectionId;
    mSystemMessage.mDestination = handle;
    mSystemMessage.mMethod = method;
    SyscallSendMessage(mSystemMessage);
}

void cEmbeddedPatchRecallInt::SetHostScene(unsigned short hostScene)
{
    mHostScene = hostScene;
    mRefreshPending = true;
}

void cEmbeddedPatchRecallInt::ClearCurrentPatch(unsigned short hostScene)
{
    mHostScene = hostScene;
    mScene.Reset();
}

void cEmbeddedPatchRecallInt::GetScene(unsigned short scene)
{
    mHostScene = scene;
    // Set first, so that a later tick does the fetch if it cannot start now; StartFetch clears it.
    mRefreshPending = true;
    if (mSceneManagerFound && IsIdle())
        StartFetch();
}

void cEmbeddedPatchRecallInt::ActionTick()
{
    if (!BothFound()) {
        // Zero means no retry is due; the step from 1 to 0 starts a single lookup.
        if (mSeekAgainIn > 0 && --mSeekAgainIn == 0)
            SeekNext();
        return;
    }
    if (!IsIdle()) {
        // Incoming parts of a scene do not restart the count, so the limit covers the whole fetch.
        if (++mWaitTicks >= REPLY_TIMEOUT_TICKS) {
            bool const fetching = mFetching;
            mFetching = mWaitingForStore = false;
            if (fetching) {
                // Drops what had arrived, so that the form is not given half a scene.
                mScene.mSceneData.Reset();
                // Scene numbers count from 0 and presets from 1: scene 4 is shown as preset 5.
                Fail(QString("No answer from the unit for preset %1 in time: its embedded recalls are not shown")
                         .arg(int(mHostScene) + 1));
                EndFetch();
            } else {
                Fail("No answer from the unit for the new embedded recall in time: it may not have been added");
                // The unit may have added the recall even though no answer came; reading the scene
                // again shows what it really holds.
                mRefreshPending = true;
            }
        }
        return;
    }
    // A waiting store goes before a refresh, so the scene is read after the change.
    if (mStorePending)
        SendStore();
    else if (mRefreshPending && IsUserScene(mHostScene))
        StartFetch();
}

void cEmbeddedPatchRecallInt::StartFetch()
{
    // Cleared at the start and not at the end, so that a refresh asked for during this fetch leads
    // to another one.
    mRefreshPending = false;
    mScene.Reset();
    mDownload.NewScene();
    mFetching = true;
    mWaitTicks = 0;
    mSystemMessage.SetLength(2);
    mSystemMessage.SetDataBufferUWORD(mHostScene, 0);
    SendTo(mSceneManagerConnectionId, mSceneManagerHandle, SCENE_MANAGER_DOWNLOAD_SCENE);
}

void cEmbeddedPatchRecallInt::EndFetch()
{
    mFetching = false;
    // Also counts fetches that were refused, malformed or timed out, so whoever waits on the
    // number is not left waiting.
    ++mFetchesCompleted;
    if (mForm)
        mForm->GotNewPatch(mScene);
}

void cEmbeddedPatchRecallInt::FinishFetch()
{
    // A refused download leaves the scene without data.
    if (mDownload.TransferFailed())
        Fail(QString("Preset %1 came from the unit malformed: its embedded recalls are not shown")
                 .arg(int(mHostScene) + 1));
    EndFetch();
}

void cEmbeddedPatchRecallInt::Fail(QString const& text)
{
    TRACE_ERR("%s: %s", GetName(), text.toUtf8().constData());
    if (mForm)
        mForm->RequestFailed(text);
}

bool cEmbeddedPatchRecallInt::storeEmbeddedRecall(int hostScene, QString unitName, unsigned short targetScene,
                                                  int delay)
{
    if (!BothFound()) {
        Fail("The unit's embedded recall objects have not been found: nothing was added");
        return false;
    }
    // There is a single set of mStore fields, which a second store would overwrite before the
    // first was sent.
    if (mWaitingForStore || mStorePending) {
        Fail("An embedded recall is still being added: try again in a moment");
        return false;
    }
    // The delay is sent as 16 bits: 65535 is accepted, 65536 refused.
    if (!IsUserScene(UWORD(hostScene)) || !IsUserScene(targetScene) || delay < 0 || delay > 0xFFFF) {
        Fail(QString("Embedded recall of preset %1 into preset %2 refused").arg(targetScene + 1).arg(hostScene + 1));
        return false;
    }
    if (unitName == cEmbeddedRecallFormBackend::LOCAL_UNIT_ALIAS())
        unitName = "Local Unit";
    QByteArray const unit = unitName.toUtf8();
    // The size is in UTF-8 bytes, so nine two-byte letters make 18 and are refused. A zero inside
    // the name would end it early, as it is sent zero-terminated.
    if (unit.isEmpty() || unit.size() > MAX_UNIT_TEXT_LENGTH || unit.contains('\0')) {
        Fail(QString("The unit name \"%1\" does not fit an embedded recall (1 to %2 characters)")
                 .arg(unitName)
                 .arg(MAX_UNIT_TEXT_LENGTH));
        return false;
    }
    // The request is kept in fields because a running fetch may delay it; ActionTick then sends it
    // once idle.
    mStorePending = true;
    mStoreHostScene = UWORD(hostScene);
    mStoreUnit = unit;
    mStoreTargetScene = targetScene;
    mStoreDelay = UWORD(delay);
    // Replies carry no request identifier: the store waits until no fetch is running.
    if (IsIdle())
        SendStore();
    return true;
}

void cEmbeddedPatchRecallInt::SendStore()
{
    mStorePending = false;
    // Target scene at 0, delay at 2, then the name and its closing zero: "Local Unit" has 10
    // bytes, which makes the length 15 and puts the zero at 14.
    mSystemMessage.SetLength(UWORD(mStoreUnit.size() + 5));
    mSystemMessage.SetDataBufferUWORD(mStoreTargetScene, 0);
    mSystemMessage.SetDataBufferUWORD(mStoreDelay, 2);
    std::memcpy(mSystemMessage.GetDataBuffer() + 4, mStoreUnit.constData(), size_t(mStoreUnit.size()));
    mSystemMessage.GetDataBuffer()[4 + mStoreUnit.size()] = 0;
    // The settings must go out first, since the add request below carries just the object's name.
    // The reply awaited is the scene manager's, not this object's.
    SendTo(mRecallConnectionId, mRecallHandle, SET_RECALL_SETTINGS);

    int const nameLength = int(std::strlen(RECALL_OBJECT_NAME));
    // The name has 21 characters, so the length is 26: host scene at 0, name from 2, its closing
    // zero at 23 and two zero bytes at 24 and 25.
    mSystemMessage.SetLength(UWORD(2 + nameLength + 1 + 2));
    mSystemMessage.SetDataBufferUWORD(mStoreHostScene, 0);
    std::memcpy(mSystemMessage.GetDataBuffer() + 2, RECALL_OBJECT_NAME, size_t(nameLength) + 1);
    mSystemMessage.GetDataBuffer()[2 + nameLength + 1] = 0;
    mSystemMessage.GetDataBuffer()[2 + nameLength + 2] = 0;
    SendTo(mSceneManagerConnectionId, mSceneManagerHandle, ADD_OBJECT_TO_SCENE);
    mWaitingForStore = true;
    mWaitTicks = 0;
}

void cEmbeddedPatchRecallInt::DeleteEmbeddedPatchRecall(int hostScene, int index)
{
    if (!mSceneManagerFound || !IsUserScene(UWORD(hostScene)) || index < 0 || index > 0xFFFF)
        return;
    mSystemMessage.SetLength(4);
    mSystemMessage.SetDataBufferUWORD(UWORD(hostScene), 0);
    mSystemMessage.SetDataBufferUWORD(UWORD(index), 2);
    SendTo(mSceneManagerConnectionId, mSceneManagerHandle, REMOVE_EMBEDDED_RECALL);
    // The removal's scene becomes the host scene, so that the refresh reads the scene that was
    // changed.
    mHostScene = UWORD(hostScene);
    mRefreshPending = true;
}

void cEmbeddedPatchRecallInt::EntrypointMessage(cTWNetMessage& message)
{
    bool const fromSceneManager = mSceneManagerFound && message.mConnectionId == mSceneManagerConnectionId &&
                                  message.mSource == mSceneManagerHandle;
    bool const reply = message.mMethod == M_REPLY_OK || message.mMethod == M_REPLY_FAIL;
    if (!fromSceneManager || !reply || mLookupPending) {
        cSeekObject::EntrypointMessage(message);
        return;
    }
    if (mFetching) {
        if (message.mMethod == M_REPLY_FAIL) {
            // A refusal still ends the fetch, so the form receives an emptied scene and not the
            // previous one.
            mScene.Reset();
            // A false result means more of the scene is to come, and the fetch stays open.
            EndFetch();
        } else if (mDownload.SceneGotInfo(message)) {
            FinishFetch();
        }
        return;
    }
    if (mWaitingForStore) {
        mWaitingForStore = false;
        if (message.mMethod == M_REPLY_OK) {
            ++mStoresConfirmed;
            // The form's list changes through this new fetch, not through the reply itself.
            mRefreshPending = true;
        } else {
            Fail("Failed to add object to scene");
        }
        return;
    }
    TRACE_ERR("%s: unexpected reply %d from the scene manager", GetName(), int(message.mMethod));
}
