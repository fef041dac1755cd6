#pragma once
// The remote controllers' scene header getter: every header that arrives or changes is
// passed to the controller holder, which redraws the key screens that show that scene.
#include "UnitFirmware/Core/IPControllers/SarnelSceneHeaderGetter.h"

class cIPCtlrManagerHolderBase;

class cIPCtlrSarnelSceneHeaderGetter : public cSarnelSceneHeaderGetter
{
public:
    cIPCtlrSarnelSceneHeaderGetter(char const* name, char const* unitPath, cIPCtlrManagerHolderBase* holder);
    ~cIPCtlrSarnelSceneHeaderGetter() override;

    cIPCtlrManagerHolderBase* GetHolder() const { return mHolder; }

protected:
    void SceneHeaderRxed(UWORD scene) override;

private:
    cIPCtlrManagerHolderBase* mHolder;
};
