/*
 * Connects the scene header getter to the controller holder: each scene number the base class
 * reports is forwarded, and the holder hands it to its RP6 and RP8 managers.
 */
#include "UnitFirmware/Core/IPControllers/IPCtlrSarnelSceneHeaderGetter.h"

#include "UnitFirmware/Core/IPControllers/IPCtlrManagerHolderBase.h"

// The controllers show the whole header (lock and content flags too).
cIPCtlrSarnelSceneHeaderGetter::cIPCtlrSarnelSceneHeaderGetter(char const* name, char const* unitPath,
                                                               cIPCtlrManagerHolderBase* holder)
    : cSarnelSceneHeaderGetter(name, unitPath, false), mHolder(holder)
{
}

cIPCtlrSarnelSceneHeaderGetter::~cIPCtlrSarnelSceneHeaderGetter() = default;

void cIPCtlrSarnelSceneHeaderGetter::SceneHeaderRxed(UWORD scene)
{
    // Without a holder the notification is simply dropped.
    if (mHolder)
        mHolder->NewSceneHeader(scene);
}
