#pragma once
// What one controller strip's LCD screen shows, kept on the unit and sent as the thirteen
// screen parameters to the controller's screen object linked to it. A setter sends its values
// as given; a newly linked screen is brought up to date from the kept values, with the texts
// cut to what a screen has room for and button states as 0 or 1 (and no meter value or
// separate button states: those travel inside the widget records).
#include "NamesAndMessages/Unit/IPCtlrLCDScreenTypes.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetMessage.h"

class cIPCtlrLCDScreenManager : public cNetObject
{
public:
    static constexpr int NORTH_TEXT_LENGTH = 11;
    static constexpr int MID_TEXT_1_LENGTH = 11;
    static constexpr int MID_TEXT_2_LENGTH = 10;
    static constexpr int SOUTH_TEXT_LENGTH = 11;

    explicit cIPCtlrLCDScreenManager(char const* name);
    ~cIPCtlrLCDScreenManager() override;

    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    void SetLCDChannelColour(ULONG colour);
    void SetNorthWidget(ULONG type, char const* text, ULONG onImage, UBYTE state);
    void SetNorthWidgetState(UBYTE state);
    void SetMidAreaText1(char const* text);
    void SetMidAreaText2(char const* text);
    void SetEastWidgetType(ULONG type);
    void SetEastWidgetFaderValue(UBYTE value);
    void SetEastWidgetMeterUpdate(UBYTE value);
    void SetSouthWidget(ULONG type, ULONG alignment, char const* text, ULONG onImage, UBYTE state);
    void SetSouthWidgetState(UBYTE state);
    void SetSouthGainWidgetValue(UBYTE value);
    void SetSouthPanWidgetValue(SBYTE value);

    // Links every screen parameter one way to the same parameter of the screen at path.
    void LinkToLCDScreen(char const* path);

    ULONG GetBorderColour() const { return mBorderColour; }
    ULONG GetNorthWidgetType() const { return mNorthWidgetType; }
    char const* GetNorthText() const { return mNorthText; }
    bool GetNorthState() const { return mNorthState; }
    char const* GetMidAreaText1() const { return mMidText1; }
    char const* GetMidAreaText2() const { return mMidText2; }
    ULONG GetSouthWidgetType() const { return mSouthWidgetType; }
    char const* GetSouthText() const { return mSouthText; }
    bool GetSouthState() const { return mSouthState; }

private:
    void SendByte(UWORD method, UBYTE value, UWORD connectionId = INVALID_CONNECTION_ID, UWORD handle = 0);
    void SendText(UWORD method, char const* text, UWORD connectionId = INVALID_CONNECTION_ID, UWORD handle = 0);
    // A widget record: type, then for a button off image, on image, state; for a south text the
    // alignment; then the text. Sent to the linked objects, or to one new subscriber.
    void SendWidget(UWORD method, UBYTE type, bool button, UBYTE alignment, bool hasAlignment, UBYTE onImage,
                    UBYTE state, char const* text, UWORD connectionId, UWORD handle);
    void Send(UWORD connectionId, UWORD handle);
    bool SendNorth(UWORD method, char const* text, UBYTE state, UWORD connectionId, UWORD handle);
    bool SendSouth(UWORD method, char const* text, UBYTE state, UWORD connectionId, UWORD handle);

    cTWNetMessage mOutgoingMessage;
    ULONG mBorderColour = 4;
    ULONG mNorthWidgetType = LCD_NORTH_TEXT;
    char mNorthText[NORTH_TEXT_LENGTH + 1] = {};
    ULONG mNorthOnImage = 2;
    bool mNorthState = false;
    char mMidText1[MID_TEXT_1_LENGTH + 1] = {};
    char mMidText2[MID_TEXT_2_LENGTH + 1] = {};
    ULONG mEastWidgetType = LCD_EAST_NONE;
    UBYTE mEastFaderValue = 0;
    UBYTE mEastMeterValue = 0;
    ULONG mSouthWidgetType = LCD_SOUTH_TEXT;
    char mSouthText[SOUTH_TEXT_LENGTH + 1] = {};
    ULONG mSouthAlignment = TEXT_HALIGN_CENTRE;
    ULONG mSouthOnImage = 2;
    bool mSouthState = false;
    UBYTE mSouthGainValue = 0;
    SBYTE mSouthPanValue = 0;
};
