#pragma once
// A front-panel level key: the level key of its function, with a page that shows the
// channel's name (for a crosspoint both names), the level as a bar and, for inputs and
// zones, the channel's meters. Select gives the screen back.
#include "UnitFirmware/Core/SoftControls/LevelSoftControl.h"

#include <QString>

class cFrontPanel;
class cMixerConfigurationBase;

class cFrontPanelLevelSoftControl : public cLevelSoftControl
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 7;
    static constexpr UWORD METHOD_NAME_1 = PARAMETER_BASE + 1;
    static constexpr UWORD METHOD_NAME_2 = PARAMETER_BASE + 2;
    static constexpr UWORD METHOD_COLOUR_1 = PARAMETER_BASE + 3;
    static constexpr UWORD METHOD_COLOUR_2 = PARAMETER_BASE + 4;
    static constexpr UWORD METHOD_LEFT_METER = PARAMETER_BASE + 5;
    static constexpr UWORD METHOD_RIGHT_METER = PARAMETER_BASE + 6;
    static constexpr int NAME_LENGTH = 8;

    cFrontPanelLevelSoftControl(char const* name, bool activationState, cSoftControlSetting::eSoftControlFunction function,
                                UBYTE firstChannel, UBYTE secondChannel, UWORD minimum, UWORD maximum,
                                bool minusInfinity, cFrontPanel* frontPanel, UBYTE slot,
                                cMixerConfigurationBase& mixerConfiguration);
    ~cFrontPanelLevelSoftControl() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    bool ScreenControl(bool take) override;
    void DrawLevel() override;

    UBYTE GetSlot() const { return mSlot; }
    QString GetName1() const { return mName1; }
    QString GetName2() const { return mName2; }
    bool IsShown() const { return mShown; }

private:
    void CreateAssignments(UBYTE first, UBYTE second, cMixerConfigurationBase& mixerConfiguration);
    void DrawScreen();
    bool IsCrosspoint() const;

    cFrontPanel* mFrontPanel;
    UBYTE mSlot;
    QString mName1;
    QString mName2;
    UBYTE mColour1 = 0;
    UBYTE mColour2 = 0;
    bool mShown = false;
};
