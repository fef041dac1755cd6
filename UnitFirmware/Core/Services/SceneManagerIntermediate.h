#pragma once
// "Unit Scene Manager Intermediate": keeps the current settings across a mixer
// configuration change. Without the scene engine it keeps those of the zone side: when the
// store is due (on the next action tick, as after a completed transfer) it takes the status
// record of every block of the mix channels, and only then reports the store complete to the
// top object, so that a change the blocks took while the store waited is kept too. The
// restore sets each record again (method 10) on the rebuilt block of the same name; a block
// the new configuration names differently starts from its defaults.
// stand-in: the full intermediate, which keeps and restores the settings through the scene engine, replaces it.

#include "TWNet/Core/SeekObject.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>
#include <utility>
#include <vector>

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
    void KeepZoneSideSettings();

    cVBBox* mBox;
    UWORD mSceneManagerConnectionId = INVALID_CONNECTION_ID;
    UWORD mSceneManagerHandle = INVALID_HANDLE;
    bool mStorePending = false;
    int mStoreCount = 0;
    int mRestoreCount = 0;
    // Block name and status record, as kept for the restore.
    std::vector<std::pair<QByteArray, QByteArray>> mKept;
};
