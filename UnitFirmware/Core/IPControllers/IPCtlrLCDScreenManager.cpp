/*
 * Mirrors the contents of one small controller display and turns each change into a network
 * message. A setter stores its value first and then broadcasts it, while UpdateNewObject answers a
 * single new subscriber from the stored values. Both routes go through the same packing helpers,
 * which fill the one shared mOutgoingMessage and finish in Send. The connection id given to Send
 * decides between broadcast and single reply. Since the message buffer is shared, a helper has to
 * fill it and send it before another one starts.
 */
#include "UnitFirmware/Core/IPControllers/IPCtlrLCDScreenManager.h"

#include "NamesAndMessages/Unit/IPControllerMessages.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <cstring>

using namespace nIPControllerMessages;

namespace {

// The destination must hold capacity + 1 bytes. Everything after the copied text is zeroed, so the
// result is terminated and no tail of a longer earlier text stays behind. With capacity 11, "Mute"
// copies 4 bytes and clears the other 8; a null text clears all 12.
void Keep(char* destination, int capacity, char const* text)
{
    int n = 0;
    if (text)
        while (n < capacity && text[n] != '\0') {
            destination[n] = text[n];
            ++n;
        }
    std::memset(destination + n, 0, size_t(capacity + 1 - n));
}

char const* OrEmpty(char const* text) { return text ? text : ""; }

// The longest text a record may carry and still fit a message.
constexpr size_t MAX_TEXT = 1000;

} // namespace

cIPCtlrLCDScreenManager::cIPCtlrLCDScreenManager(char const* name) : cNetObject(name, LCD_SCREEN_PARAMETERS) {}

cIPCtlrLCDScreenManager::~cIPCtlrLCDScreenManager() { Unregister(); }

// INVALID_CONNECTION_ID means all linked objects, and handle is then ignored. With a real
// connection id the message goes to that one handle. Method, length and data must already be in
// mOutgoingMessage.
void cIPCtlrLCDScreenManager::Send(UWORD connectionId, UWORD handle)
{
    if (connectionId == INVALID_CONNECTION_ID) {
        InformOtherObjects(mOutgoingMessage);
        return;
    }
    mOutgoingMessage.mConnectionId = connectionId;
    mOutgoingMessage.mDestination = handle;
    mOutgoingMessage.mSource = GetHandle();
    SyscallSendMessage(mOutgoingMessage);
}

void cIPCtlrLCDScreenManager::SendByte(UWORD method, UBYTE value, UWORD connectionId, UWORD handle)
{
    mOutgoingMessage.mMethod = method;
    mOutgoingMessage.SetLength(1);
    mOutgoingMessage.SetDataBufferUBYTE(value, 0);
    Send(connectionId, handle);
}

// The text travels with its terminating zero, so "Page" makes a message of 5 bytes and a null or
// empty text one of a single zero byte. Text beyond MAX_TEXT characters is cut.
void cIPCtlrLCDScreenManager::SendText(UWORD method, char const* text, UWORD connectionId, UWORD handle)
{
    size_t const length = strnlen(OrEmpty(text), MAX_TEXT);
    mOutgoingMessage.mMethod = method;
    mOutgoingMessage.SetLength(UWORD(length + 1));
    std::memcpy(mOutgoingMessage.GetDataBuffer(), OrEmpty(text), length);
    mOutgoingMessage.SetDataBufferUBYTE(0, int(length));
    Send(connectionId, handle);
}

// The kind of widget decides where the text starts, because a button has three more bytes after
// the type and an aligned text has one. The button flag wins over hasAlignment. The length covers
// that offset, the text and its closing zero.
void cIPCtlrLCDScreenManager::SendWidget(UWORD method, UBYTE type, bool button, UBYTE alignment, bool hasAlignment,
                                         UBYTE onImage, UBYTE state, char const* text, UWORD connectionId,
                                         UWORD handle)
{
    size_t const length = strnlen(OrEmpty(text), MAX_TEXT);
    int const textOffset = button ? LCD_BUTTON_TEXT_OFFSET : hasAlignment ? LCD_SOUTH_TEXT_OFFSET : LCD_NORTH_TEXT_OFFSET;
    mOutgoingMessage.mMethod = method;
    mOutgoingMessage.SetLength(UWORD(textOffset + length + 1));
    mOutgoingMessage.SetDataBufferUBYTE(type, 0);
    if (button) {
        mOutgoingMessage.SetDataBufferUBYTE(0, 1);   // the off look is always the plain one
        mOutgoingMessage.SetDataBufferUBYTE(onImage, 2);
        mOutgoingMessage.SetDataBufferUBYTE(state, 3);
    } else if (hasAlignment) {
        mOutgoingMessage.SetDataBufferUBYTE(alignment, 1);
    }
    std::memcpy(mOutgoingMessage.GetDataBuffer() + textOffset, OrEmpty(text), length);
    mOutgoingMessage.SetDataBufferUBYTE(0, int(textOffset + length));
    Send(connectionId, handle);
}

// Type and image are taken from the kept members but text and state from the caller, so
// SetNorthWidget has to store the type and image before it calls this. An unknown type is traced
// and nothing is sent.
bool cIPCtlrLCDScreenManager::SendNorth(UWORD method, char const* text, UBYTE state, UWORD connectionId, UWORD handle)
{
    switch (mNorthWidgetType) {
    case LCD_NORTH_TEXT:
        SendWidget(method, LCD_NORTH_TEXT, false, 0, false, 0, 0, text, connectionId, handle);
        return true;
    case LCD_NORTH_BUTTON:
        SendWidget(method, LCD_NORTH_BUTTON, true, 0, false, UBYTE(mNorthOnImage), state, text,
                   connectionId, handle);
        return true;
    default: TRACE_ERR("Unknown LCD North Widget Type"); return false;
    }
}

bool cIPCtlrLCDScreenManager::SendSouth(UWORD method, char const* text, UBYTE state, UWORD connectionId, UWORD handle)
{
    switch (mSouthWidgetType) {
    case LCD_SOUTH_TEXT:
        SendWidget(method, LCD_SOUTH_TEXT, false, UBYTE(mSouthAlignment), true, 0, 0, text, connectionId,
                   handle);
        return true;
    case LCD_SOUTH_BUTTON:
        SendWidget(method, LCD_SOUTH_BUTTON, true, 0, false, UBYTE(mSouthOnImage), state, text,
                   connectionId, handle);
        return true;
    // A bar has no text or image, so its record is the type byte alone. The position of the bar
    // travels separately, through SetSouthGainWidgetValue or SetSouthPanWidgetValue.
    case LCD_SOUTH_GAIN_BAR:
    case LCD_SOUTH_PAN_BAR:
        mOutgoingMessage.mMethod = method;
        mOutgoingMessage.SetLength(1);
        mOutgoingMessage.SetDataBufferUBYTE(UBYTE(mSouthWidgetType), 0);
        Send(connectionId, handle);
        return true;
    default: TRACE_ERR("Unknown LCD South Widget Type"); return false;
    }
}

void cIPCtlrLCDScreenManager::SetLCDChannelColour(ULONG colour)
{
    mBorderColour = colour;
    SendByte(LCD_BORDER_COLOUR, UBYTE(colour));
}

void cIPCtlrLCDScreenManager::SetNorthWidget(ULONG type, char const* text, ULONG onImage, UBYTE state)
{
    mNorthWidgetType = type;
    // Only the kept copy is cut to the screen's length; the message below carries the text as the
    // caller gave it.
    Keep(mNorthText, NORTH_TEXT_LENGTH, text);
    mNorthOnImage = onImage;
    mNorthState = state != 0;
    SendNorth(LCD_NORTH_WIDGET, text, state, INVALID_CONNECTION_ID, 0);
}

// Changes the state alone. The kept flag is updated too, so a screen linked later gets the current
// state inside its whole widget record.
void cIPCtlrLCDScreenManager::SetNorthWidgetState(UBYTE state)
{
    mNorthState = state != 0;
    SendByte(LCD_NORTH_BUTTON_STATE, BoolToUBYTE(mNorthState));
}

void cIPCtlrLCDScreenManager::SetMidAreaText1(char const* text)
{
    Keep(mMidText1, MID_TEXT_1_LENGTH, text);
    SendText(LCD_MID_TEXT_1, text);
}

void cIPCtlrLCDScreenManager::SetMidAreaText2(char const* text)
{
    Keep(mMidText2, MID_TEXT_2_LENGTH, text);
    SendText(LCD_MID_TEXT_2, text);
}

void cIPCtlrLCDScreenManager::SetEastWidgetType(ULONG type)
{
    mEastWidgetType = type;
    SendByte(LCD_EAST_WIDGET_TYPE, UBYTE(type));
}

void cIPCtlrLCDScreenManager::SetEastWidgetFaderValue(UBYTE value)
{
    mEastFaderValue = value;
    SendByte(LCD_EAST_FADER_VALUE, value);
}

void cIPCtlrLCDScreenManager::SetEastWidgetMeterUpdate(UBYTE value)
{
    mEastMeterValue = value;
    SendByte(LCD_EAST_METER_VALUE, value);
}

void cIPCtlrLCDScreenManager::SetSouthWidget(ULONG type, ULONG alignment, char const* text, ULONG onImage,
                                             UBYTE state)
{
    mSouthWidgetType = type;
    mSouthAlignment = alignment;
    Keep(mSouthText, SOUTH_TEXT_LENGTH, text);
    mSouthOnImage = onImage;
    mSouthState = state != 0;
    SendSouth(LCD_SOUTH_WIDGET, text, state, INVALID_CONNECTION_ID, 0);
}

void cIPCtlrLCDScreenManager::SetSouthWidgetState(UBYTE state)
{
    mSouthState = state != 0;
    SendByte(LCD_SOUTH_BUTTON_STATE, BoolToUBYTE(mSouthState));
}

void cIPCtlrLCDScreenManager::SetSouthGainWidgetValue(UBYTE value)
{
    mSouthGainValue = value;
    SendByte(LCD_SOUTH_GAIN_VALUE, value);
}

void cIPCtlrLCDScreenManager::SetSouthPanWidgetValue(SBYTE value)
{
    mSouthPanValue = value;
    // The signed pan goes out as its two's complement byte, so -1 is sent as 255 and the receiver
    // has to read it as signed again.
    SendByte(LCD_SOUTH_PAN_VALUE, UBYTE(value));
}

// Queues the links with the system builder and sends nothing itself. Without a builder or a path
// it does nothing.
void cIPCtlrLCDScreenManager::LinkToLCDScreen(char const* path)
{
    if (!gSystemBuilder || !path)
        return;
    // The values first, with sync; the states and the meter only as they change.
    static constexpr UWORD SYNCED[] = {0, 1, 2, 4, 5, 6, 7, 9, 11, 12};
    // Together the two lists name each of the offsets 0 to 12 once; a new screen parameter has to
    // be added to one of them or it will not be linked.
    static constexpr UWORD UNSYNCED[] = {3, 10, 8};
    for (UWORD parameter : SYNCED)
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(GetName(), UWORD(PARAMETER_BASE + parameter),
                                                                      path, UWORD(PARAMETER_BASE + parameter), true),
                                             false);
    for (UWORD parameter : UNSYNCED)
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(GetName(), UWORD(PARAMETER_BASE + parameter),
                                                                      path, UWORD(PARAMETER_BASE + parameter), false),
                                             false);
}

void cIPCtlrLCDScreenManager::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                              UWORD sourceMethod)
{
    // The answer carries the subscriber's own method number, which may differ from the number of
    // the parameter here. sourceMethod only selects which kept value is sent.
    UWORD const method = destinationMethod;
    auto byte = [&](UBYTE value) {
        mOutgoingMessage.mMethod = method;
        mOutgoingMessage.SetLength(1);
        mOutgoingMessage.SetDataBufferUBYTE(value, 0);
        Send(connectionId, handle);
    };
    auto text = [&](char const* value) { SendText(method, value, connectionId, handle); };
    switch (sourceMethod) {
    case LCD_BORDER_COLOUR: byte(UBYTE(mBorderColour)); return;
    // No value is kept for this parameter, so a new subscriber gets a fixed 0.
    case LCD_MIX_SEND_COLOUR: byte(0); return;
    case LCD_NORTH_WIDGET:
        SendNorth(method, mNorthText, BoolToUBYTE(mNorthState), connectionId, handle);
        return;
    case LCD_MID_TEXT_1: text(mMidText1); return;
    case LCD_MID_TEXT_2: text(mMidText2); return;
    case LCD_EAST_WIDGET_TYPE: byte(UBYTE(mEastWidgetType)); return;
    case LCD_EAST_FADER_VALUE: byte(mEastFaderValue); return;
    case LCD_SOUTH_WIDGET:
        SendSouth(method, mSouthText, BoolToUBYTE(mSouthState), connectionId, handle);
        return;
    case LCD_SOUTH_GAIN_VALUE: byte(mSouthGainValue); return;
    case LCD_SOUTH_PAN_VALUE: byte(UBYTE(mSouthPanValue)); return;
    default: cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod); return;
    }
}
