/*
 * Carries out one whole save or restore of a unit's scenes, driven by messages and ticks. The
 * constructor starts a seek, and the answer in FoundObject chooses the direction. A save goes
 * round through messages: GetScene asks, EntrypointMessage hands the replies to SceneGotInfo, and
 * that stores the finished scene and asks for the next. A restore runs from start to end inside
 * RestoreScenes, without waiting for replies here. One mScene serves all scenes in turn, and every
 * end of a run goes through EndRun.
 */
#include "ScenesArchiverRestorer.h"
#include "SceneUploaderDownloader.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

cScenesArchiverRestorer::cScenesArchiverRestorer(char const* name, char const* sceneManagerPath, QString folder,
                                                 bool restore)
    : cSeekObject(name, 0, true, 0), mRestore(restore), mSceneFolder(folder)
{
    // The transfer object has to exist before SeekObject is called, because the answer to the seek
    // leads straight into GetScene or SendScene, and both use it.
    mSceneUploaderDownloader = new cSceneUploaderDownloader(mScene);
    mSceneUploaderDownloader->SetSourceHandle(GetHandle());
    SeekObject(sceneManagerPath);
}

cScenesArchiverRestorer::~cScenesArchiverRestorer()
{
    // Unregistering comes first, so that the message handlers, which use the transfer object, are
    // out of reach before it is deleted.
    Unregister();
    delete mSceneUploaderDownloader;
    mSceneUploaderDownloader = nullptr;
}

QString cScenesArchiverRestorer::ScenePath(UWORD sceneNumber) const
{
    return mSceneFolder.path() + QDir::separator() + SceneFileName(sceneNumber);
}

// mBusy goes false last. The owner may delete the object as soon as it sees that, so mFailed must
// already hold its final value and callers must not touch a member after this call.
void cScenesArchiverRestorer::EndRun(bool failed)
{
    mAwaitingReply = false;
    if (failed)
        mFailed = true;
    mBusy = false;
}

void cScenesArchiverRestorer::FoundObject(char const* name, UWORD connectionId, UWORD handle)
{
    // A second answer, or one that comes after the run has ended, must not start the scenes over
    // again.
    if (!mBusy.load() || mFound)
        return;
    mSceneManagerConnectionId = connectionId;
    mSceneManagerHandle = handle;
    mFound = true;
    if (connectionId == INVALID_CONNECTION_ID || handle == INVALID_HANDLE) {
        TRACE_ERR("%s: scene manager \"%s\" not found; no scenes %s", GetName(), name,
                  mRestore ? "restored" : "saved");
        EndRun(true);
        return;
    }
    if (mRestore) {
        mCurrentSceneNumber = 0;
        RestoreScenes();
    } else {
        mCurrentSceneNumber = CURRENT_SETTINGS_SCENE_NUMBER;
        GetScenes();
    }
}

void cScenesArchiverRestorer::GetScenes()
{
    if (mCurrentSceneNumber.load() == NUMBER_OF_USER_SCENES) {
        EndRun(false);
        return;
    }
    GetScene();
}

void cScenesArchiverRestorer::GetScene()
{
    mScene.Reset();
    mRequest.mConnectionId = mSceneManagerConnectionId;
    mRequest.mDestination = mSceneManagerHandle;
    mRequest.mSource = GetHandle();
    mRequest.mMethod = SCENE_MANAGER_DOWNLOAD_SCENE;
    mRequest.SetLength(2);
    mRequest.SetDataBufferUWORD(mCurrentSceneNumber.load(), 0);
    mAwaitingReply = true;
    mTicksWaiting = 0;
    // The transfer object is made ready before the request goes out, so that the first reply
    // already belongs to the new scene.
    mSceneUploaderDownloader->NewScene();
    SyscallSendMessage(mRequest);
}

// A save steps from CURRENT_SETTINGS_SCENE_NUMBER to 0, then 1 and so on up to 499. The step after
// 499 gives 500, at which GetScenes ends the run.
void cScenesArchiverRestorer::AdvanceSceneNumber()
{
    UWORD const n = mCurrentSceneNumber.load();
    mCurrentSceneNumber = n == CURRENT_SETTINGS_SCENE_NUMBER ? 0 : static_cast<UWORD>(n + 1);
}

void cScenesArchiverRestorer::EntrypointMessage(cTWNetMessage& message)
{
    bool const fromSceneManager =
        message.mConnectionId == mSceneManagerConnectionId && message.mSource == mSceneManagerHandle;
    if (mAwaitingReply && fromSceneManager) {
        if (message.mMethod == M_REPLY_OK) {
            SceneGotInfo(message);
            return;
        }
        if (message.mMethod == M_REPLY_FAIL) {
            SceneDoesNotExist();
            return;
        }
    }
    // Replies from elsewhere stop here while a scene is awaited. During the seek mAwaitingReply is
    // still false, so replies then go on to the base class.
    if (mAwaitingReply && (message.mMethod == M_REPLY_OK || message.mMethod == M_REPLY_FAIL)) {
        TRACE_ERR("%s: reply from connection %d handle %d ignored while scene %d is awaited", GetName(),
                  message.mConnectionId, message.mSource, mCurrentSceneNumber.load());
        return;
    }
    cSeekObject::EntrypointMessage(message);
}

void cScenesArchiverRestorer::SceneGotInfo(cTWNetMessage& message)
{
    // Each reply restarts the wait, so the timeout measures silence and not the time a whole scene
    // takes. While the transfer object returns false the scene is incomplete and mAwaitingReply
    // stays set for the next piece.
    mTicksWaiting = 0;
    if (!mSceneUploaderDownloader->SceneGotInfo(message))
        return;
    mAwaitingReply = false;
    if (mSceneUploaderDownloader->TransferFailed()) {
        TRACE_ERR("%s: scene %d arrived malformed; save stopped", GetName(), mCurrentSceneNumber.load());
        EndRun(true);
        return;
    }
    if (!StoreSceneToFile()) {
        EndRun(true);
        return;
    }
    AdvanceSceneNumber();
    GetScenes();
}

// A refusal ends the whole save instead of skipping one scene. Files stored before it stay in the
// folder.
void cScenesArchiverRestorer::SceneDoesNotExist()
{
    TRACE_ERR("%s: the unit did not send scene %d (its scene manager is busy); save stopped", GetName(),
              mCurrentSceneNumber.load());
    EndRun(true);
}

// Only GetScene sets mAwaitingReply, so this timeout covers saves alone. With the default of 1500
// ticks of 20 ms, the run ends on the 1500th silent tick, after 30 seconds.
void cScenesArchiverRestorer::ActionTick()
{
    if (!mAwaitingReply || !mBusy.load())
        return;
    if (++mTicksWaiting < mReplyTimeoutTicks)
        return;
    TRACE_ERR("%s: no reply for scene %d from the unit's scene manager; save stopped", GetName(),
              mCurrentSceneNumber.load());
    EndRun(true);
}

void cScenesArchiverRestorer::ConnectionTerminated(UWORD connectionId, bool lostComms)
{
    cSeekObject::ConnectionTerminated(connectionId, lostComms);
    if (mBusy.load() && mFound && connectionId == mSceneManagerConnectionId) {
        TRACE_ERR("%s: connection to the unit ended during scene %d", GetName(), mCurrentSceneNumber.load());
        EndRun(true);
    }
}

bool cScenesArchiverRestorer::StoreSceneToFile()
{
    // Written beside its final name and moved over it once complete, so that an existing
    // file is replaced only by a whole new one.
    QString const path = ScenePath(mCurrentSceneNumber.load());
    QString const partial = path + QStringLiteral(".part");
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        TRACE_ERR("Could not create scene file %s: %s", path.toLocal8Bit().constData(),
                  file.errorString().toLocal8Bit().constData());
        return false;
    }
    // QFile buffers its writes, so an error such as a full disk may show up only in flush. The
    // error state is looked at again after close, before the old file is replaced.
    bool const written = mScene.WriteSceneFile(file) && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        TRACE_ERR("Could not write scene file %s: %s", path.toLocal8Bit().constData(),
                  file.errorString().toLocal8Bit().constData());
        QFile::remove(partial);
        return false;
    }
    // On POSIX systems std::rename replaces an existing target, whereas QFile::rename refuses when
    // the target exists.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
        TRACE_ERR("Could not write scene file %s: %s", path.toLocal8Bit().constData(), strerror(errno));
        QFile::remove(partial);
        return false;
    }
    return true;
}

// A missing file and an unreadable one are kept apart because RestoreScenes deletes the unit's
// scene for the first and leaves it alone for the second.
cScenesArchiverRestorer::eLoadResult cScenesArchiverRestorer::LoadSceneFile()
{
    mScene.Reset();
    QString const path = ScenePath(mCurrentSceneNumber.load());
    QFile file(path);
    if (!file.exists())
        return SCENE_FILE_MISSING;
    if (!file.open(QIODevice::ReadOnly)) {
        TRACE_ERR("Could not open file %s", path.toLocal8Bit().constData());
        return SCENE_FILE_UNREADABLE;
    }
    bool const read = mScene.ReadSceneFile(file);
    file.close();
    if (!read) {
        TRACE_ERR("Scene file %s is not a complete scene", path.toLocal8Bit().constData());
        mScene.Reset();
        return SCENE_FILE_UNREADABLE;
    }
    return SCENE_LOADED;
}

bool cScenesArchiverRestorer::LoadScene() { return LoadSceneFile() == SCENE_LOADED; }

void cScenesArchiverRestorer::SendScene()
{
    mSceneUploaderDownloader->SendScene(mSceneManagerConnectionId, mSceneManagerHandle, mCurrentSceneNumber.load());
}

void cScenesArchiverRestorer::DeleteScene()
{
    mRequest.mConnectionId = mSceneManagerConnectionId;
    mRequest.mDestination = mSceneManagerHandle;
    mRequest.mSource = GetHandle();
    mRequest.mMethod = SCENE_MANAGER_DELETE_SCENE;
    mRequest.SetLength(2);
    mRequest.SetDataBufferUWORD(mCurrentSceneNumber.load(), 0);
    SyscallSendMessage(mRequest);
}

void cScenesArchiverRestorer::RestoreScenes()
{
    // Without this check a folder that is not there would make every file look missing, and the
    // loop below would delete all user scenes on the unit.
    if (!mSceneFolder.exists()) {
        TRACE_ERR("%s: scene folder %s does not exist; nothing restored", GetName(),
                  mSceneFolder.path().toLocal8Bit().constData());
        EndRun(true);
        return;
    }
    bool failed = false;
    for (UWORD n = 0; n < NUMBER_OF_USER_SCENES; ++n) {
        mCurrentSceneNumber = n;
        switch (LoadSceneFile()) {
        case SCENE_LOADED:
            SendScene();
            break;
        case SCENE_FILE_MISSING:
            DeleteScene();
            break;
        case SCENE_FILE_UNREADABLE:
            // The unit keeps its own scene: neither the previous scene nor an empty one is sent.
            TRACE_ERR("%s: scene %d not restored", GetName(), n + 1);
            // One bad file marks the run as failed, but the remaining scenes are still restored.
            failed = true;
            break;
        }
    }
    mCurrentSceneNumber = CURRENT_SETTINGS_SCENE_NUMBER;
    switch (LoadSceneFile()) {
    case SCENE_LOADED:
        SendScene();
        break;
    case SCENE_FILE_MISSING:
        break;
    case SCENE_FILE_UNREADABLE:
        TRACE_ERR("%s: current settings not restored", GetName());
        failed = true;
        break;
    }
    EndRun(failed);
}
