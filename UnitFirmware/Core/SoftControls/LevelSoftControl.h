#pragma once
// A level key: steps a gain (an input or zone fader, a control group level, an
// input-to-zone crosspoint or a zone-to-zone send) between a minimum and a maximum while it
// is held. Codes 11-20 step one way on their own key; codes 24-28 step up or down with the
// surface's Up and Down keys. The first step is 1 dB, then 76/256 dB on every action tick
// (about 15 dB a second). Its parameter 0x1000 is linked both ways, with sync, to the gain,
// so the key starts from the gain as the mixer has it. Levels are gain words (0x8000 0 dB,
// 0 off).
#include "Common/SoftControlSetting.h"
#include "UnitFirmware/Core/SoftControls/SoftSwitchControl.h"

class cLevelSoftControl : public cSoftSwitchControl
{
public:
    static constexpr SWORD FIRST_STEP = 256;
    static constexpr SWORD TICK_STEP = 76;

    cLevelSoftControl(char const* name, bool activationState, cSoftControlSetting::eSoftControlFunction function,
                      UBYTE firstChannel, UBYTE secondChannel, UWORD minimum, UWORD maximum, bool minusInfinity,
                      UWORD numberOfParameters);
    ~cLevelSoftControl() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void SwitchStateChanged(bool state) override;
    void UpSwitchStateChanged(bool state) override;
    void DownSwitchStateChanged(bool state) override;
    // Shows the level where the surface has a display for it; nothing here.
    virtual void DrawLevel();

    void CreateAssignments(bool remove);
    void ChangeLevel(SWORD step);
    void SendLevel();

    UWORD GetLevel() const { return mLevel; }
    bool IsStepping() const { return mStepping; }
    bool IsUpward() const { return mUpward; }

protected:
    // Codes 24-28: the Up and Down keys step, the key itself does not.
    bool StepsWithUpAndDown() const;
    void UpOrDown(bool upward, bool state);

    cSoftControlSetting::eSoftControlFunction mFunction;
    UBYTE mFirstChannel;
    UBYTE mSecondChannel;
    UWORD mMinimum;
    UWORD mMaximum;
    bool mMinusInfinity;
    UWORD mLevel = 0;
    bool mStepping = false;
    bool mUpward = false;
};
