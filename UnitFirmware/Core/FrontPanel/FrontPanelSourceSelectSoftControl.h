#pragma once
// A front-panel soft key that opens a zone's source page: the zone's current source and its
// level; Select opens the zone's list of sources, browsed with Up and Down and chosen with
// Select (through the zone's source selector); outside the list Up and Down move the zone's
// level while held. Names, colours, the level and the zone's meters come by links.
#include "UnitFirmware/Core/SoftControls/SoftSwitchControl.h"

#include <QString>

class cFrontPanel;

class cFrontPanelSourceSelectSoftControl : public cSoftSwitchControl
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 47;
    static constexpr int MAX_SOURCES = 20;
    static constexpr int SOURCE_NAME_LENGTH = 16;
    static constexpr int ZONE_NAME_LENGTH = 8;
    static constexpr UWORD METHOD_NUMBER_OF_SOURCES = PARAMETER_BASE + 0;
    static constexpr UWORD METHOD_CURRENT_SOURCE = PARAMETER_BASE + 1;
    static constexpr UWORD METHOD_FIRST_NAME = PARAMETER_BASE + 2;       // 4098-4117
    static constexpr UWORD METHOD_FIRST_COLOUR = PARAMETER_BASE + 22;    // 4118-4137
    static constexpr UWORD METHOD_LEFT_METER = PARAMETER_BASE + 42;
    static constexpr UWORD METHOD_RIGHT_METER = PARAMETER_BASE + 43;
    static constexpr UWORD METHOD_ZONE_LEVEL = PARAMETER_BASE + 44;
    static constexpr UWORD METHOD_ZONE_NAME = PARAMETER_BASE + 45;
    static constexpr UWORD METHOD_ZONE_COLOUR = PARAMETER_BASE + 46;
    static constexpr UWORD FIRST_STEP = 256;
    static constexpr UWORD TICK_STEP = 76;

    cFrontPanelSourceSelectSoftControl(char const* name, bool activationState, UBYTE zone, UWORD minimumLevel,
                                       UWORD maximumLevel, bool minusInfinity, cFrontPanel* frontPanel, bool stereo);
    ~cFrontPanelSourceSelectSoftControl() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void SwitchStateChanged(bool state) override;
    void UpSwitchStateChanged(bool state) override;
    void DownSwitchStateChanged(bool state) override;
    bool SelSwitchStateChanged(bool state) override;
    bool ScreenControl(bool take) override;

    UBYTE GetZone() const { return mZone; }
    UBYTE GetNumberOfSources() const { return mNumberOfSources; }
    UBYTE GetCurrentSource() const { return mCurrentSource; }
    UBYTE GetHighlightedSource() const { return mHighlightedSource; }
    QString GetSourceName(int source) const { return source >= 0 && source < MAX_SOURCES ? mSourceNames[source] : QString(); }
    UWORD GetLevel() const { return mLevel; }
    bool IsSelecting() const { return mSelecting; }
    bool IsShown() const { return mShown; }

private:
    void CreateAssignments(bool stereo);
    void LinkSourceSelectorSourceNamesAndColours(bool remove);
    void ChangeLevel(UWORD step);
    void Redraw();
    void DrawSelectedScreen(int source);
    void DrawSelectingScreen(int source);
    void DrawNoSourcesScreen();

    cFrontPanel* mFrontPanel;
    UBYTE mZone;
    UBYTE mNumberOfSources = 0;
    QString mSourceNames[MAX_SOURCES];
    UBYTE mSourceColours[MAX_SOURCES] = {};
    UBYTE mCurrentSource = 0;
    UBYTE mHighlightedSource = 0;
    bool mSelecting = false;
    UWORD mMinimumLevel;
    UWORD mMaximumLevel;
    bool mMinusInfinity;
    UWORD mLevel = 0;
    bool mMoving = false;
    bool mMovingUp = false;
    bool mShown = false;
    QString mZoneName;
    UBYTE mZoneColour = 0;
};
