/*
 * Fetches the current settings from the scene manager into one kept scene ahead of a configuration
 * change, and later sends that scene back. A store runs across several calls: StoreCurrentSettings
 * sends a request or waits for the lookup, EntrypointMessage feeds the replies to the transfer
 * object, and ActionTick counts the delays. The flags and counter read by IsStoring tell how far a
 * store has come. Each way a store can end leads through FinishStore, which tells the box.
 */
#include "UnitFirmware/Core/Services/SceneManagerIntermediate.h"

#include "UnitFirmware/Core/VBBox.h"

#include "Common/Scene.h"
#include "Common/SceneUploaderDownloader.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"

// The header declares mKeptScene before mTransfer, and that order decides construction, so the
// scene exists when the transfer is built from it.
cSceneManagerIntermediate::cSceneManagerIntermediate(cVBBox* box)
    : cSeekObject(OBJECT_NAME, 0, true, 0), mBox(box), mKeptScene(std::make_unique<cUnitScene>()),
      mTransfer(std::make_unique<cSceneUploaderDownloader>(*mKeptScene))
{
    mKeptScene->Reset();
    mTransfer->SetSourceHandle(GetHandle());
    SeekObject(SCENE_MANAGER_NAME);
}

cSceneManagerIntermediate::~cSceneManagerIntermediate() { Unregister(); }

void cSceneManagerIntermediate::FoundObject(char const* name, UWORD connectionId, UWORD handle)
{
    // Kept even when no store is waiting, so that a later store can send its request at once.
    mSceneManagerConnectionId = connectionId;
    mSceneManagerHandle = handle;
    if (handle == INVALID_HANDLE)
        TRACE_ERR("%s: \"%s\" not found; the current settings cannot be kept", GetName(), name);
    if (!mWaitingForSceneManager)
        return;
    mWaitingForSceneManager = false;
    if (handle == INVALID_HANDLE)
        mFinishOnTick = true;
    else
        RequestCurrentSettings();
}

void cSceneManagerIntermediate::StoreCurrentSettings()
{
    ++mStoreCount;
    if (IsStoring())
        return;   // the store under way serves this one too
    if (mSceneManagerHandle != INVALID_HANDLE) {
        mRetries = 0;
        RequestCurrentSettings();
    } else if (IsLookupPending()) {
        mWaitingForSceneManager = true;
    } else {
        TRACE_ERR("%s: no scene manager; the configuration changes without keeping the current settings", GetName());
        mFinishOnTick = true;   // not from inside the caller's own change
    }
}

// Serves retries as well as first requests, so it must leave mRetries alone: clearing it here
// would let refusals repeat without limit.
void cSceneManagerIntermediate::RequestCurrentSettings()
{
    mSystemMessage.mConnectionId = mSceneManagerConnectionId;
    mSystemMessage.mDestination = mSceneManagerHandle;
    mSystemMessage.mMethod = SCENE_MANAGER_DOWNLOAD_SCENE;
    mSystemMessage.SetLength(2);
    mSystemMessage.SetDataBufferUWORD(CURRENT_SETTINGS_SCENE_NUMBER, 0);
    SyscallSendMessage(mSystemMessage);
    mReceiving = true;
    mRetryIn = 0;
    mSilentTicks = 0;
    mTransfer->NewScene();
}

void cSceneManagerIntermediate::EntrypointMessage(cTWNetMessage& message)
{
    bool const fromSceneManager =
        message.mConnectionId == mSceneManagerConnectionId && message.mSource == mSceneManagerHandle;
    if (mReceiving && fromSceneManager && message.mMethod == M_REPLY_OK) {
        SceneGotInfo(message);
        return;
    }
    if (mReceiving && fromSceneManager && message.mMethod == M_REPLY_FAIL) {
        // Busy with a store or a recall of its own: asked again shortly.
        mReceiving = false;
        // With a limit of 150, refusals 1 to 150 each start a new wait and the 151st ends the
        // store.
        if (++mRetries > MAX_RETRIES) {
            TRACE_ERR("%s: the scene manager refused the current settings %d times; the configuration changes "
                      "without keeping them",
                      GetName(), mRetries - 1);
            mKeptScene->Reset();
            FinishStore();
            return;
        }
        mRetryIn = RETRY_TICKS;
        return;
    }
    cSeekObject::EntrypointMessage(message);
}

bool cSceneManagerIntermediate::SceneGotInfo(cTWNetMessage& message)
{
    mSilentTicks = 0;
    if (!mTransfer->SceneGotInfo(message))
        return false;
    // Cleared before FinishStore, so that IsStoring() is already false when the box is told and a
    // store asked for from there can start.
    mReceiving = false;
    if (mTransfer->TransferFailed())
        TRACE_ERR("%s: the current settings arrived malformed; only what was whole is kept", GetName());
    FinishStore();
    return true;
}

void cSceneManagerIntermediate::FinishStore()
{
    mRetries = 0;
    if (mBox)
        mBox->CurrentSettingsStored(false);
}

void cSceneManagerIntermediate::ActionTick()
{
    if (mFinishOnTick) {
        mFinishOnTick = false;
        mKeptScene->Reset();
        FinishStore();
        return;
    }
    // The count stays at 0 when no retry is due. The handle is tested again because a lookup
    // answer may have changed it during the wait.
    if (mRetryIn > 0 && --mRetryIn == 0) {
        if (mSceneManagerHandle != INVALID_HANDLE) {
            RequestCurrentSettings();
        } else {
            mKeptScene->Reset();
            FinishStore();
        }
        return;
    }
    // SceneGotInfo sets the count back to 0 at each reply, so the limit applies to one silent gap
    // and not to the whole transfer.
    if (mReceiving && ++mSilentTicks >= SILENCE_TICKS) {
        TRACE_ERR("%s: no answer from the scene manager in %d ticks; the configuration changes without keeping the "
                  "current settings",
                  GetName(), SILENCE_TICKS);
        mReceiving = false;
        mKeptScene->Reset();
        FinishStore();
    }
}

void cSceneManagerIntermediate::RestoreCurrentSettings()
{
    ++mRestoreCount;
    if (mSceneManagerHandle == INVALID_HANDLE) {
        TRACE_ERR("%s: no scene manager to give the current settings back to", GetName());
        return;
    }
    // The object that received the scene also sends it.
    mTransfer->SendScene(mSceneManagerConnectionId, mSceneManagerHandle, CURRENT_SETTINGS_SCENE_NUMBER);
}
