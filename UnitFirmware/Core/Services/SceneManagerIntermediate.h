#pragma once
// "Unit Scene Manager Intermediate": keeps the unit's whole current settings while the mixer
// configuration changes. The store asks "Unit Scene Manager" for its current-settings copy
// (261 with scene 65534) and keeps the scene transfer that comes back; once it is complete the
// top object is told, and lets the configuration change. The restore sends the kept scene
// back as scene 65534, which the scene manager recalls into the rebuilt objects with method 10.
//
// A store that the scene manager refuses while it is busy is asked again a little later; a
// scene manager that cannot be found, or that stops answering, does not hold the change up
// for ever: the store then ends without settings, traced as an error.
#include "TWNet/Core/SeekObject.h"
#include "TWNet/Core/TWNetTypes.h"

#include <memory>

class cSceneUploaderDownloader;
class cUnitScene;
class cVBBox;

class cSceneManagerIntermediate : public cSeekObject
{
public:
    static constexpr char const* OBJECT_NAME = "Unit Scene Manager Intermediate";
    static constexpr char const* SCENE_MANAGER_NAME = "Unit Scene Manager";
    // A refused store is asked again after this many ticks, this many times at most.
    static constexpr int RETRY_TICKS = 10;
    static constexpr int MAX_RETRIES = 150;
    // Ticks without a reply after which a store in progress is given up.
    static constexpr int SILENCE_TICKS = 1500;

    explicit cSceneManagerIntermediate(cVBBox* box);
    ~cSceneManagerIntermediate() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override;

    void StoreCurrentSettings();
    // Takes one reply of the current-settings transfer; true once it is complete.
    bool SceneGotInfo(cTWNetMessage& message);
    void RestoreCurrentSettings();

    // Whether a store is under way (asking, receiving, or waiting to ask again).
    bool IsStoring() const { return mReceiving || mWaitingForSceneManager || mFinishOnTick || mRetryIn > 0; }
    int GetStoreCount() const { return mStoreCount; }
    int GetRestoreCount() const { return mRestoreCount; }
    cUnitScene const& GetKeptScene() const { return *mKeptScene; }

private:
    void RequestCurrentSettings();
    // The store has ended (with the kept scene, or without settings): the top object goes on.
    void FinishStore();

    cVBBox* mBox;
    UWORD mSceneManagerConnectionId = INVALID_CONNECTION_ID;
    UWORD mSceneManagerHandle = INVALID_HANDLE;
    bool mReceiving = false;
    bool mWaitingForSceneManager = false;   // a store asked for before the lookup answered
    bool mFinishOnTick = false;             // a store that cannot be made ends on the next tick
    int mRetryIn = 0;                       // ticks until a refused store is asked again
    int mRetries = 0;
    int mSilentTicks = 0;
    int mStoreCount = 0;
    int mRestoreCount = 0;
    std::unique_ptr<cUnitScene> mKeptScene;
    std::unique_ptr<cSceneUploaderDownloader> mTransfer;
};
