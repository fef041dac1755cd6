#pragma once
// One controller strip's LCD screen as something to draw on: the screen object it owns
// receives the thirteen screen parameters and calls these operations with the decoded
// values. A driver that draws on another thread hands the values over itself.
#include "NamesAndMessages/Unit/IPCtlrLCDScreenTypes.h"
#include "TWNet/Core/TWNetTypes.h"

class cLCDScreenNetObject;

class cLCDScreenDriverBase
{
public:
    // The screen object is registered under name.
    explicit cLCDScreenDriverBase(char const* name);
    virtual ~cLCDScreenDriverBase();
    cLCDScreenDriverBase(cLCDScreenDriverBase const&) = delete;
    cLCDScreenDriverBase& operator=(cLCDScreenDriverBase const&) = delete;

    virtual void SetBorderColour(eIPCtlrLCDBacklightColours colour) = 0;
    virtual void SetMixSendColour(eIPCtlrLCDBacklightColours colour) = 0;
    virtual void SetNorthWidgetType(eLCDNorthWidgetType type) = 0;
    virtual void SetNorthButtonImages(eLCDButtonImages off, eLCDButtonImages on) = 0;
    virtual void SetNorthButtonText(char const* text) = 0;
    virtual void SetNorthButtonWidgetState(bool on) = 0;
    virtual void SetNorthTextWidgetText(char const* text) = 0;
    virtual void SetMidAreaText1(char const* text) = 0;
    virtual void SetMidAreaText2(char const* text) = 0;
    virtual void SetEastWidgetType(eLCDEastWidgetType type) = 0;
    virtual void SetEastFaderWidgetValue(UBYTE value) = 0;
    virtual void SetEastMeterWidgetValue(UBYTE value) = 0;
    virtual void SetSouthWidgetType(eLCDSouthWidgetType type) = 0;
    virtual void SetSouthButtonImages(eLCDButtonImages off, eLCDButtonImages on) = 0;
    virtual void SetSouthButtonText(char const* text) = 0;
    virtual void SetSouthButtonWidgetState(bool on) = 0;
    virtual void SetSouthGainWidgetValue(UBYTE value) = 0;
    virtual void SetSouthPanWidgetValue(signed char value) = 0;
    virtual void SetSouthTextWidgetTextAlign(eTextHAlign alignment) = 0;
    virtual void SetSouthTextWidgetText(char const* text) = 0;

    cLCDScreenNetObject* GetScreenNetObject() const { return mScreenNetObject; }

private:
    cLCDScreenNetObject* mScreenNetObject;
};
