/*
 * Hands each received scene header to the base getter first and then, if there is a front panel,
 * to that panel, which may pass it to its page.
 */
#include "UnitFirmware/Core/FrontPanel/FPSarnelSceneHeaderGetter.h"

#include "UnitFirmware/Core/FrontPanel/FrontPanel.h"

cFPSarnelSceneHeaderGetter::cFPSarnelSceneHeaderGetter(char const* name, char const* unitPath, cFrontPanel* frontPanel)
    : cSarnelSceneHeaderGetter(name, unitPath, false), mFrontPanel(frontPanel)
{
}

cFPSarnelSceneHeaderGetter::~cFPSarnelSceneHeaderGetter() = default;

void cFPSarnelSceneHeaderGetter::SceneHeaderRxed(UWORD scene)
{
    cSarnelSceneHeaderGetter::SceneHeaderRxed(scene);
    if (mFrontPanel)
        mFrontPanel->NewSceneHeader(scene);
}
