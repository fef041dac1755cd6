#pragma once
// "Unit Scene Manager Intermediate": keeps the current settings across a mixer
// configuration change. Without the scene engine there is nothing to keep: a store is
// reported complete to the top object on the next action tick, a restore sends nothing.
// stand-in: the full intermediate, which keeps and restores the settings through the scene engine, replaces it.

#include "TWNet/Core/SeekObject.h"
#include "TWNet/Core/TWNetTypes.h"

class cVBBox;

class cSceneManagerIntermediate : public cSeekObject
{
public:
    static constexpr char const* OBJECT_NAME = "Unit Scene Manager Intermediate";

    explicit cSceneManagerIntermediate(cVBBox* box);
    ~cSceneManagerIntermediate() override;

    void ActionTick() override;
    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override;

    void StoreCurrentSettings();
    void RestoreCurrentSettings();

    bool IsStorePending() const { return mStorePending; }
    int GetStoreCount() const { return mStoreCount; }
    int GetRestoreCount() const { return mRestoreCount; }

private:
    cVBBox* mBox;
    UWORD mSceneManagerConnectionId = INVALID_CONNECTION_ID;
    UWORD mSceneManagerHandle = INVALID_HANDLE;
    bool mStorePending = false;
    int mStoreCount = 0;
    int mRestoreCount = 0;
};
