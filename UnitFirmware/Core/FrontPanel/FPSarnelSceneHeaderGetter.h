#pragma once
// The front panel's keeper of scene headers: full headers of the unit's own scenes, and each
// header that arrives or changes is handed to the page the panel shows (a preset page shows
// scene names).
#include "UnitFirmware/Core/IPControllers/SarnelSceneHeaderGetter.h"

class cFrontPanel;

class cFPSarnelSceneHeaderGetter : public cSarnelSceneHeaderGetter
{
public:
    static constexpr char const* OBJECT_NAME = "Front Panel Scene Header Getter";

    cFPSarnelSceneHeaderGetter(char const* name, char const* unitPath, cFrontPanel* frontPanel);
    ~cFPSarnelSceneHeaderGetter() override;

protected:
    void SceneHeaderRxed(UWORD scene) override;

private:
    cFrontPanel* mFrontPanel;
};
