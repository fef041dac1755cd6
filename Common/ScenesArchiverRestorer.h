#pragma once
// Moves every scene of a unit between the unit's scene manager and a folder of scene files.
// Archive mode fetches the current settings ("CurrentSettings.dat") and then scenes 0 to 499
// ("Scene1.dat" ... "Scene500.dat"), one request at a time. Restore mode sends every scene
// file of the folder back to the unit and deletes on the unit each scene that has no file,
// then sends the current settings when their file exists.
//
// The owner polls IsBusy() and deletes the object once it is false; RunFailed() then says
// whether anything went wrong (scene manager not found, the unit busy or gone silent, a
// malformed scene, a file that could not be written or read), each also reported in the log.
#include "Scene.h"
#include "TWNet/Core/SeekObject.h"

#include <QDir>
#include <QString>
#include <atomic>

class cSceneUploaderDownloader;

class cScenesArchiverRestorer : public cSeekObject
{
public:
    enum eLoadResult { SCENE_LOADED, SCENE_FILE_MISSING, SCENE_FILE_UNREADABLE };

    // Registers the object, builds the scene and its transfer object and starts the seek
    // for the scene manager.
    cScenesArchiverRestorer(char const* name, char const* sceneManagerPath, QString folder, bool restore);
    ~cScenesArchiverRestorer() override;

    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override;
    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void ConnectionTerminated(UWORD connectionId, bool lostComms) override;

    // Request the current scene of a fetch, or end the fetch at 500.
    void GetScenes();
    // The whole restore.
    void RestoreScenes();
    // Writes the held scene to the current number's file; false (reported) when the file
    // could not be created or written completely. An existing file is replaced only by a
    // complete new one.
    bool StoreSceneToFile();
    // Reads the current number's file into the held scene; false when there is none or it
    // could not be read (see LoadSceneFile).
    bool LoadScene();
    // The held scene is reset first, so a file that cannot be read leaves an empty scene,
    // never the previous one.
    eLoadResult LoadSceneFile();

    void GetScene();
    void AdvanceSceneNumber();
    void SceneGotInfo(cTWNetMessage& message);
    void SceneDoesNotExist();
    void SendScene();
    void DeleteScene();

    bool IsBusy() const { return mBusy.load(); }
    bool RunFailed() const { return mFailed.load(); }
    UWORD CurrentSceneNumber() const { return mCurrentSceneNumber.load(); }
    QString ScenePath(UWORD sceneNumber) const;

    // Ticks (20 ms each) that a fetch waits for the next reply before it gives up.
    void SetReplyTimeoutTicks(int ticks) { mReplyTimeoutTicks = ticks; }
    static constexpr int kDefaultReplyTimeoutTicks = 1500;

private:
    void EndRun(bool failed);

    bool mRestore;
    QDir mSceneFolder;
    UWORD mSceneManagerConnectionId = INVALID_CONNECTION_ID;
    UWORD mSceneManagerHandle = INVALID_HANDLE;
    bool mFound = false;
    std::atomic<UWORD> mCurrentSceneNumber{0};
    bool mAwaitingReply = false;
    std::atomic<bool> mBusy{true};
    std::atomic<bool> mFailed{false};
    cUnitScene mScene;
    cSceneUploaderDownloader* mSceneUploaderDownloader = nullptr;
    int mReplyTimeoutTicks = kDefaultReplyTimeoutTicks;
    int mTicksWaiting = 0;
    cTWNetMessage mRequest;
};
