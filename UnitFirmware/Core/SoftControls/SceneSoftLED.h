#pragma once
// The LED of a preset recall key: follows the scene manager's current scene (synced) and is
// lit while that scene is its own.
#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"

class cSceneSoftLED : public cSoftLEDControl
{
public:
    cSceneSoftLED(char const* name, char const* ledOwner, UWORD ledParameter, UWORD scene, UBYTE offColour,
                  UBYTE onColour);
    ~cSceneSoftLED() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    UBYTE CurrentLEDValue() const override { return mColour; }

    void CreateAssignments(bool remove);

private:
    UWORD mScene;
    UBYTE mOffColour;
    UBYTE mOnColour;
    UBYTE mColour;
};
