#include "UnitFirmware/Core/Services/SceneManagerIntermediate.h"

#include "UnitFirmware/Core/VBBox.h"

cSceneManagerIntermediate::cSceneManagerIntermediate(cVBBox* box) : cSeekObject(OBJECT_NAME, 0, true, 0), mBox(box)
{
    SeekObject("Unit Scene Manager");
}

cSceneManagerIntermediate::~cSceneManagerIntermediate() { Unregister(); }

void cSceneManagerIntermediate::FoundObject(char const* name, UWORD connectionId, UWORD handle)
{
    (void)name;
    mSceneManagerConnectionId = connectionId;
    mSceneManagerHandle = handle;
}

void cSceneManagerIntermediate::StoreCurrentSettings()
{
    ++mStoreCount;
    mStorePending = true;
}

void cSceneManagerIntermediate::ActionTick()
{
    if (!mStorePending)
        return;
    // The settings are "kept" at once: the configuration change goes on as after a
    // completed transfer.
    mStorePending = false;
    if (mBox)
        mBox->CurrentSettingsStored(false);
}

void cSceneManagerIntermediate::RestoreCurrentSettings() { ++mRestoreCount; }
