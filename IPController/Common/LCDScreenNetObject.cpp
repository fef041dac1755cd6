/*
 * Turns the network messages of one LCD screen into calls on its driver. EntrypointMessage picks
 * the operation by method number; simple values are decoded in place, while NorthWidget and
 * SouthWidget unpack the composite messages. Has and HasText check the data before it is read, so
 * a message that is too short is logged and dropped without reaching the driver.
 */
#include "IPController/Common/LCDScreenNetObject.h"

#include "IPController/Common/LCDScreenDriverBase.h"

#include "NamesAndMessages/Unit/IPControllerMessages.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

using namespace nIPControllerMessages;

cLCDScreenNetObject::cLCDScreenNetObject(char const* name, cLCDScreenDriverBase* driver)
    : cNetObject(name, LCD_SCREEN_PARAMETERS), mDriver(driver)
{
}

cLCDScreenNetObject::~cLCDScreenNetObject() { Unregister(); }

// Tests that width bytes exist from offset on, and logs when they do not, so callers only need to
// skip the message.
bool cLCDScreenNetObject::Has(cTWNetMessage const& message, int offset, int width) const
{
    if (message.HasBytes(offset, width))
        return true;
    TRACE_ERR("%s: screen message 0x%X of %d bytes is too short; dropped", GetName(), unsigned(message.mMethod),
              int(message.GetLength()));
    return false;
}

bool cLCDScreenNetObject::HasText(cTWNetMessage const& message, int offset) const
{
    // The first byte is tested before the terminator, so the search for the terminator starts
    // inside the data. An empty text passes, as its terminator is that one byte.
    if (message.HasBytes(offset, 1) && message.IsStringTerminated(offset))
        return true;
    TRACE_ERR("%s: screen message 0x%X has no terminated text at %d; dropped", GetName(), unsigned(message.mMethod),
              offset);
    return false;
}

void cLCDScreenNetObject::EntrypointMessage(cTWNetMessage& message)
{
    // Without a driver even screen parameters go to the base class; past this point mDriver can be
    // used unchecked, in the two widget methods as well.
    if (!mDriver || !IsParameterMethod(message.mMethod)) {
        cNetObject::EntrypointMessage(message);
        return;
    }
    switch (message.mMethod) {
    case LCD_BORDER_COLOUR:
        if (Has(message, 0, 1))
            mDriver->SetBorderColour(eIPCtlrLCDBacklightColours(message.GetDataBufferUBYTE(0)));
        break;
    case LCD_MIX_SEND_COLOUR:
        if (Has(message, 0, 1))
            mDriver->SetMixSendColour(eIPCtlrLCDBacklightColours(message.GetDataBufferUBYTE(0)));
        break;
    case LCD_NORTH_WIDGET: NorthWidget(message); break;
    case LCD_NORTH_BUTTON_STATE:
        if (Has(message, 0, 1))
            mDriver->SetNorthButtonWidgetState(UBYTEToBool(message.GetDataBufferUBYTE(0)));
        break;
    case LCD_MID_TEXT_1:
        if (HasText(message, 0))
            mDriver->SetMidAreaText1(message.GetDataBufferString(0));
        break;
    case LCD_MID_TEXT_2:
        if (HasText(message, 0))
            mDriver->SetMidAreaText2(message.GetDataBufferString(0));
        break;
    case LCD_EAST_WIDGET_TYPE:
        if (Has(message, 0, 1))
            mDriver->SetEastWidgetType(eLCDEastWidgetType(message.GetDataBufferUBYTE(0)));
        break;
    case LCD_EAST_FADER_VALUE:
        if (Has(message, 0, 1))
            mDriver->SetEastFaderWidgetValue(message.GetDataBufferUBYTE(0));
        break;
    case LCD_EAST_METER_VALUE:
        if (Has(message, 0, 1))
            mDriver->SetEastMeterWidgetValue(message.GetDataBufferUBYTE(0));
        break;
    case LCD_SOUTH_WIDGET: SouthWidget(message); break;
    case LCD_SOUTH_BUTTON_STATE:
        if (Has(message, 0, 1))
            mDriver->SetSouthButtonWidgetState(UBYTEToBool(message.GetDataBufferUBYTE(0)));
        break;
    case LCD_SOUTH_GAIN_VALUE:
        if (Has(message, 0, 1))
            mDriver->SetSouthGainWidgetValue(message.GetDataBufferUBYTE(0));
        break;
    case LCD_SOUTH_PAN_VALUE:
        if (Has(message, 0, 1))
            mDriver->SetSouthPanWidgetValue(static_cast<signed char>(message.GetDataBufferSBYTE(0)));
        // Pan is the one signed value here: a byte of 0xFF means -1, not 255.
        break;
    default: cNetObject::EntrypointMessage(message); break;
    }
}

// Byte 0 selects the widget and thereby the layout of the rest. The checks for a known type are
// complete before the first driver call, so a bad message never leaves the widget half changed.
void cLCDScreenNetObject::NorthWidget(cTWNetMessage const& message)
{
    if (!Has(message, 0, 1))
        return;
    UBYTE const type = message.GetDataBufferUBYTE(0);
    switch (type) {
    case LCD_NORTH_TEXT:
        if (!HasText(message, LCD_NORTH_TEXT_OFFSET))
            return;
        mDriver->SetNorthWidgetType(LCD_NORTH_TEXT);
        mDriver->SetNorthTextWidgetText(message.GetDataBufferString(LCD_NORTH_TEXT_OFFSET));
        break;
    case LCD_NORTH_BUTTON:
        // The first check covers the fixed bytes ahead of the text: type, off image, on image and
        // state. The second covers the text itself.
        if (!Has(message, 0, LCD_BUTTON_TEXT_OFFSET) || !HasText(message, LCD_BUTTON_TEXT_OFFSET))
            return;
        // The driver hears the type before the contents, so it knows which widget the images,
        // state and text belong to.
        mDriver->SetNorthWidgetType(LCD_NORTH_BUTTON);
        mDriver->SetNorthButtonImages(eLCDButtonImages(message.GetDataBufferUBYTE(1)),
                                      eLCDButtonImages(message.GetDataBufferUBYTE(2)));
        mDriver->SetNorthButtonWidgetState(UBYTEToBool(message.GetDataBufferUBYTE(3)));
        mDriver->SetNorthButtonText(message.GetDataBufferString(LCD_BUTTON_TEXT_OFFSET));
        break;
    default:
        // An unknown type is still handed on, without contents, so a driver must cope with values
        // outside the enumeration.
        mDriver->SetNorthWidgetType(eLCDNorthWidgetType(type));
        TRACE_ERR("Unknown North widget type");
        break;
    }
}

// Works like NorthWidget, with two more widget types that carry no contents.
void cLCDScreenNetObject::SouthWidget(cTWNetMessage const& message)
{
    if (!Has(message, 0, 1))
        return;
    UBYTE const type = message.GetDataBufferUBYTE(0);
    switch (type) {
    case LCD_SOUTH_GAIN_BAR:
    // The bars get only their type here; their positions arrive separately as LCD_SOUTH_GAIN_VALUE
    // and LCD_SOUTH_PAN_VALUE.
    case LCD_SOUTH_PAN_BAR: mDriver->SetSouthWidgetType(eLCDSouthWidgetType(type)); break;
    case LCD_SOUTH_TEXT:
        // Here the bytes ahead of the text include the alignment in byte 1, which the north text
        // widget does not have.
        if (!Has(message, 0, LCD_SOUTH_TEXT_OFFSET) || !HasText(message, LCD_SOUTH_TEXT_OFFSET))
            return;
        mDriver->SetSouthWidgetType(LCD_SOUTH_TEXT);
        mDriver->SetSouthTextWidgetTextAlign(eTextHAlign(message.GetDataBufferUBYTE(1)));
        mDriver->SetSouthTextWidgetText(message.GetDataBufferString(LCD_SOUTH_TEXT_OFFSET));
        break;
    case LCD_SOUTH_BUTTON:
        if (!Has(message, 0, LCD_BUTTON_TEXT_OFFSET) || !HasText(message, LCD_BUTTON_TEXT_OFFSET))
            return;
        mDriver->SetSouthWidgetType(LCD_SOUTH_BUTTON);
        mDriver->SetSouthButtonImages(eLCDButtonImages(message.GetDataBufferUBYTE(1)),
                                      eLCDButtonImages(message.GetDataBufferUBYTE(2)));
        mDriver->SetSouthButtonWidgetState(UBYTEToBool(message.GetDataBufferUBYTE(3)));
        mDriver->SetSouthButtonText(message.GetDataBufferString(LCD_BUTTON_TEXT_OFFSET));
        break;
    default:
        // As on the north side, the driver receives the raw type and the message is logged.
        mDriver->SetSouthWidgetType(eLCDSouthWidgetType(type));
        TRACE_ERR("Unknown South widget type");
        break;
    }
}
