#pragma once
// A front-panel soft key that opens a preset page: the name of the current scene, and on a
// press a list of the scenes of its range by name, browsed with Up and Down and recalled
// with Select (through the unit scene manager's parameter 4096, linked both ways).
#include "UnitFirmware/Core/SoftControls/SoftSwitchControl.h"

class cFrontPanel;
class cSarnelSceneHeaderGetter;

class cFrontPanelSceneSelectSwitch : public cSoftSwitchControl
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 1;
    static constexpr UWORD METHOD_SCENE = PARAMETER_BASE;
    static constexpr char const* SCENE_MANAGER = "Unit Scene Manager";

    cFrontPanelSceneSelectSwitch(char const* name, bool activationState, UWORD firstScene, UWORD lastScene,
                                 cFrontPanel* frontPanel, cSarnelSceneHeaderGetter* sceneHeaderGetter);
    ~cFrontPanelSceneSelectSwitch() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void SwitchStateChanged(bool state) override;
    void UpSwitchStateChanged(bool state) override;
    void DownSwitchStateChanged(bool state) override;
    bool SelSwitchStateChanged(bool state) override;
    bool ScreenControl(bool take) override;
    void NewSceneHeader(UWORD scene) override;

    UWORD GetFirstScene() const { return mFirstScene; }
    UWORD GetLastScene() const { return mLastScene; }
    UWORD GetCurrentScene() const { return mCurrentScene; }
    UWORD GetHighlightedScene() const { return mHighlightedScene; }
    bool IsSelecting() const { return mSelecting; }
    bool IsShown() const { return mShown; }

private:
    void DisplaySceneSelection();
    QString SceneName(int scene) const;
    bool InRange(UWORD scene) const { return scene >= mFirstScene && scene <= mLastScene; }

    UWORD mFirstScene;
    UWORD mLastScene;
    cFrontPanel* mFrontPanel;
    cSarnelSceneHeaderGetter* mSceneHeaderGetter;
    bool mShown = false;
    bool mSelecting = false;
    UWORD mCurrentScene;
    UWORD mHighlightedScene;
};
