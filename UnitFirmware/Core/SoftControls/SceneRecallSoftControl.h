#pragma once
// A preset recall key: sends its scene number (0-based) to the scene manager's recall
// parameter, which recalls that scene.
#include "UnitFirmware/Core/SoftControls/SoftSwitchControl.h"

class cSceneRecallSoftControl : public cSoftSwitchControl
{
public:
    cSceneRecallSoftControl(char const* name, bool activationState, UWORD scene);
    ~cSceneRecallSoftControl() override;

    void SwitchStateChanged(bool state) override;

    void CreateAssignments(bool remove);
    UWORD GetScene() const { return mScene; }

private:
    UWORD mScene;
};
