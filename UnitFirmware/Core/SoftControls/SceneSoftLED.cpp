/*
 * Compares each current-scene report with its own scene number and sends the on or off colour
 * accordingly. The result stays in mColour, which starts as the off colour until the first report.
 */
#include "UnitFirmware/Core/SoftControls/SceneSoftLED.h"

#include "UnitFirmware/Core/SoftControls/SoftControlLinks.h"

#include "TWNet/Core/Trace.h"

cSceneSoftLED::cSceneSoftLED(char const* name, char const* ledOwner, UWORD ledParameter, UWORD scene, UBYTE offColour,
                             UBYTE onColour)
    : cSoftLEDControl(name, 2, false, ledOwner, ledParameter), mScene(scene), mOffColour(offColour),
      mOnColour(onColour), mColour(offColour)
{
    CreateAssignments(false);
}

cSceneSoftLED::~cSceneSoftLED() = default;

void cSceneSoftLED::CreateAssignments(bool remove)
{
    // The source is the same scene manager parameter that the recall keys send to, here read
    // instead of written.
    nSoftControlLinks::QueueLink(nSoftControlLinks::SCENE_MANAGER, PARAMETER_BASE, GetName(), STATE_METHOD, true,
                                 false, remove, LinkFailedCallback);
}

void cSceneSoftLED::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod != STATE_METHOD) {
        cSoftLEDControl::EntrypointMessage(message);
        return;
    }
    if (!message.HasBytes(0, 2)) {
        TRACE_ERR("Current scene of %d bytes for \"%s\" dropped", int(message.GetLength()), GetName());
        return;
    }
    // With mScene 3, a report of 3 gives the on colour and a report of 4 the off colour, so a
    // change of scene also puts out the old LED.
    mColour = message.GetDataBufferUWORD(0) == mScene ? mOnColour : mOffColour;
    InformLEDValue(mColour);
}
