/*
 * On the key edge that matches the activation state, sends a fixed scene number over a one-way
 * link to the scene manager.
 */
#include "UnitFirmware/Core/SoftControls/SceneRecallSoftControl.h"

#include "UnitFirmware/Core/SoftControls/SoftControlLinks.h"

cSceneRecallSoftControl::cSceneRecallSoftControl(char const* name, bool activationState, UWORD scene)
    : cSoftSwitchControl(name, 1, activationState, false), mScene(scene)
{
    CreateAssignments(false);
}

cSceneRecallSoftControl::~cSceneRecallSoftControl() = default;

void cSceneRecallSoftControl::CreateAssignments(bool remove)
{
    // Neither sync nor a way back is requested: the key keeps no state that the scene manager
    // could update.
    nSoftControlLinks::QueueLink(GetName(), VALUE_METHOD, nSoftControlLinks::SCENE_MANAGER, PARAMETER_BASE, false,
                                 false, remove, LinkFailedCallback);
}

void cSceneRecallSoftControl::SwitchStateChanged(bool state)
{
    if (state != mActivationState)
        return;
    cTWNetMessage m(2);
    m.SetDataBufferUWORD(mScene, 0);
    InformOwnValue(m);
}
