/*
 * Turns screen commands into stored, display-ready values and Qt change signals. Each setter
 * converts its argument, an enum to a colour or int, a text to a shortened QString, a byte to a
 * fraction, and gives it to Store, which writes one field and queues that property's number.
 * InternalSlot later emits the matching change signal and then ScreenChanged. The value itself
 * does not travel with the signal: getters and State read whatever is stored at that moment, so
 * after quick successive changes a reader may see the newest value more than once.
 */
#include "SystemManager/IPController/QtSignalSlotLCDScreenDriver.h"

#include "TWNet/Core/Trace.h"

#include <QMutexLocker>

cQtSignalSlotLCDScreenDriver::cQtSignalSlotLCDScreenDriver(char const* name, QObject* parent)
    : QObject(parent), cLCDScreenDriverBase(name)
{
    // Every colour except mTextColour gets a start value. That one stays invalid, which the
    // painter takes as white. The button colours come from the backlight table here and from the
    // button image table once the images are set.
    QColor const off = LCDBacklightColourToQColor(LCD_COLOUR_DEFAULT);
    mState.mBorderColour = off;
    mState.mMixSendColour = off;
    mState.mNorthOffColour = off;
    mState.mNorthOnColour = off;
    mState.mSouthOffColour = off;
    mState.mSouthOnColour = off;
    // Always queued, also when the setter runs on the GUI thread: the order of the changes is
    // kept and no QML binding runs inside the message poll.
    connect(this, &cQtSignalSlotLCDScreenDriver::InternalSignal, this, &cQtSignalSlotLCDScreenDriver::InternalSlot,
            Qt::QueuedConnection);
}

cQtSignalSlotLCDScreenDriver::~cQtSignalSlotLCDScreenDriver() = default;

QColor cQtSignalSlotLCDScreenDriver::LCDBacklightColourToQColor(eIPCtlrLCDBacklightColours colour)
{
    switch (colour) {
    case LCD_COLOUR_1: return QColor(255, 69, 74);
    case LCD_COLOUR_2: return QColor(46, 204, 113);
    case LCD_COLOUR_3: return QColor(245, 215, 110);
    case LCD_COLOUR_4: return QColor(68, 108, 179);
    case LCD_COLOUR_5: return QColor(200, 80, 200);
    case LCD_COLOUR_6: return QColor(78, 205, 196);
    case LCD_COLOUR_7: return QColor(225, 225, 225);
    // This dark grey is one step away from the screen's own fill of 31, so a frame in it hardly
    // shows.
    default: return QColor(30, 30, 30);
    }
}

QColor cQtSignalSlotLCDScreenDriver::ButtonImageTypeToQColor(eLCDButtonImages image)
{
    // There is no default case: a number outside the five images drops out of the switch, is
    // traced as an error and still yields a usable light grey.
    switch (image) {
    case LCD_BUTTON_IMAGE_0: return QColor(130, 130, 130);
    case LCD_BUTTON_IMAGE_1: return QColor(237, 28, 36);
    case LCD_BUTTON_IMAGE_2: return QColor(140, 197, 64);
    case LCD_BUTTON_IMAGE_3: return QColor(255, 242, 0);
    case LCD_BUTTON_IMAGE_4: return QColor(0, 174, 239);
    }
    TRACE_ERR("Unknown eLCDButtonImages type");
    return QColor(225, 225, 225);
}

// The backlight is ignored and the text is white on each of them. SetBorderColour still asks here,
// so this is the one place to make the text depend on the backlight.
QColor cQtSignalSlotLCDScreenDriver::TextColourForLCDBackLightColour(eIPCtlrLCDBacklightColours)
{
    return QColor(255, 255, 255);
}

QString cQtSignalSlotLCDScreenDriver::ScreenText(char const* text)
{
    if (!text)
        return QString();
    // The text is copied, so the caller's buffer need not outlive the call. The length is cut
    // after decoding and therefore cannot split a UTF-8 sequence: ten two-byte letters, 20 bytes,
    // all stay.
    QString const s = QString::fromUtf8(text);
    return s.size() > TEXT_LENGTH ? s.left(TEXT_LENGTH) : s;
}

// The member pointer selects the field. T is deduced from both the field and the value, so the two
// types must match exactly; this is why the setters cast their enums to int.
template <typename T>
void cQtSignalSlotLCDScreenDriver::Store(T sState::*member, T const& value, eProperty property)
{
    {
        // The inner block releases the mutex before the signal goes out. QMutex is not recursive,
        // so a directly connected receiver that called a getter would otherwise lock up.
        QMutexLocker lock(&mMutex);
        mState.*member = value;
    }
    // There is no comparison with the old value: storing the same value again signals again. The
    // number is sent as an int, a type Qt can queue without registration.
    emit InternalSignal(int(property));
}

void cQtSignalSlotLCDScreenDriver::SetBorderColour(eIPCtlrLCDBacklightColours colour)
{
    // Two stores, hence two queued changes, border before text. This is also where the text colour
    // first becomes valid.
    Store(&sState::mBorderColour, LCDBacklightColourToQColor(colour), BORDER_COLOUR);
    Store(&sState::mTextColour, TextColourForLCDBackLightColour(colour), TEXT_COLOUR);
}

void cQtSignalSlotLCDScreenDriver::SetMixSendColour(eIPCtlrLCDBacklightColours colour)
{
    // PaintScreen does not use this colour; it reaches QML through its property only, though
    // ScreenChanged still follows.
    Store(&sState::mMixSendColour, LCDBacklightColourToQColor(colour), MIX_SEND_COLOUR);
}

void cQtSignalSlotLCDScreenDriver::SetNorthWidgetType(eLCDNorthWidgetType type)
{
    Store(&sState::mNorthWidgetType, int(type), NORTH_WIDGET_TYPE);
}

void cQtSignalSlotLCDScreenDriver::SetNorthButtonImages(eLCDButtonImages off, eLCDButtonImages on)
{
    // Colours are stored rather than image numbers, so the painter needs no image table. Off and
    // on are separate changes, queued in this order.
    Store(&sState::mNorthOffColour, ButtonImageTypeToQColor(off), NORTH_OFF_COLOUR);
    Store(&sState::mNorthOnColour, ButtonImageTypeToQColor(on), NORTH_ON_COLOUR);
}

void cQtSignalSlotLCDScreenDriver::SetNorthButtonText(char const* text)
{
    // Button caption and text widget share mNorthText: the last writer wins, and a change of
    // widget type keeps the text.
    Store(&sState::mNorthText, ScreenText(text), NORTH_TEXT);
}

void cQtSignalSlotLCDScreenDriver::SetNorthTextWidgetText(char const* text)
{
    Store(&sState::mNorthText, ScreenText(text), NORTH_TEXT);
}

void cQtSignalSlotLCDScreenDriver::SetNorthButtonWidgetState(bool on)
{
    Store(&sState::mNorthState, on, NORTH_STATE);
}

void cQtSignalSlotLCDScreenDriver::SetMidAreaText1(char const* text)
{
    Store(&sState::mMidText1, ScreenText(text), MID_TEXT_1);
}

void cQtSignalSlotLCDScreenDriver::SetMidAreaText2(char const* text)
{
    Store(&sState::mMidText2, ScreenText(text), MID_TEXT_2);
}

void cQtSignalSlotLCDScreenDriver::SetEastWidgetType(eLCDEastWidgetType type)
{
    Store(&sState::mEastWidgetType, int(type), EAST_WIDGET_TYPE);
}

// A byte of full scale 255 as 0..1, worked out in single precision as the controllers do.
static double FullScale(UBYTE value) { return double(float(value) / 255.0f); }

void cQtSignalSlotLCDScreenDriver::SetEastFaderWidgetValue(UBYTE value)
{
    // 0 gives 0, 51 about 0.2 and 255 exactly 1, so the result already lies in the range the fader
    // is drawn for.
    Store(&sState::mEastFaderValue, FullScale(value), EAST_FADER_VALUE);
}

void cQtSignalSlotLCDScreenDriver::SetEastMeterWidgetValue(UBYTE value)
{
    Store(&sState::mEastMeterValue, FullScale(value), EAST_METER_VALUE);
}

void cQtSignalSlotLCDScreenDriver::SetSouthWidgetType(eLCDSouthWidgetType type)
{
    Store(&sState::mSouthWidgetType, int(type), SOUTH_WIDGET_TYPE);
}

void cQtSignalSlotLCDScreenDriver::SetSouthButtonImages(eLCDButtonImages off, eLCDButtonImages on)
{
    Store(&sState::mSouthOffColour, ButtonImageTypeToQColor(off), SOUTH_OFF_COLOUR);
    Store(&sState::mSouthOnColour, ButtonImageTypeToQColor(on), SOUTH_ON_COLOUR);
}

void cQtSignalSlotLCDScreenDriver::SetSouthButtonText(char const* text)
{
    // As in the north, caption and text widget share one field, mSouthText.
    Store(&sState::mSouthText, ScreenText(text), SOUTH_TEXT);
}

void cQtSignalSlotLCDScreenDriver::SetSouthTextWidgetText(char const* text)
{
    Store(&sState::mSouthText, ScreenText(text), SOUTH_TEXT);
}

void cQtSignalSlotLCDScreenDriver::SetSouthButtonWidgetState(bool on)
{
    Store(&sState::mSouthState, on, SOUTH_STATE);
}

void cQtSignalSlotLCDScreenDriver::SetSouthGainWidgetValue(UBYTE value)
{
    // The gain bar fills from the left, so it takes the same 0 to 1 scale as the fader.
    Store(&sState::mSouthGainValue, FullScale(value), SOUTH_GAIN_VALUE);
}

void cQtSignalSlotLCDScreenDriver::SetSouthPanWidgetValue(signed char value)
{
    // -128 and 127 are both full scale, each to its own side.
    double const pan = value < 0 ? double(float(value) / 128.0f) : double(float(value) / 127.0f);
    // The sign is kept because the pan bar fills from its middle: -64 gives -0.5, a quarter of the
    // groove to the left, 0 gives an empty fill and 127 gives 1, the right end.
    Store(&sState::mSouthPanValue, pan, SOUTH_PAN_VALUE);
}

void cQtSignalSlotLCDScreenDriver::SetSouthTextWidgetTextAlign(eTextHAlign alignment)
{
    // Only the south text widget uses this; a button's caption stays centred.
    Store(&sState::mSouthAlignment, int(alignment), SOUTH_ALIGNMENT);
}

cQtSignalSlotLCDScreenDriver::sState cQtSignalSlotLCDScreenDriver::State() const
{
    // The lock is held until the return value has been copied, so all fields belong to the same
    // moment. The mutex is mutable to allow this in a const method.
    QMutexLocker lock(&mMutex);
    return mState;
}

// Getters return copies, since a reference could be overwritten once the lock is gone. Two getters
// called in turn may straddle a change; State gives a matching set.
#define ZRX_LCD_GETTER(type, name, member) \
    type cQtSignalSlotLCDScreenDriver::name() const \
    { \
        QMutexLocker lock(&mMutex); \
        return mState.member; \
    }
ZRX_LCD_GETTER(QColor, borderColour, mBorderColour)
ZRX_LCD_GETTER(QColor, mixSendColour, mMixSendColour)
ZRX_LCD_GETTER(QColor, textColour, mTextColour)
ZRX_LCD_GETTER(int, northWidgetType, mNorthWidgetType)
ZRX_LCD_GETTER(QColor, northButtonWidgetOffColour, mNorthOffColour)
ZRX_LCD_GETTER(QColor, northButtonWidgetOnColour, mNorthOnColour)
ZRX_LCD_GETTER(bool, northButtonWidgetState, mNorthState)
ZRX_LCD_GETTER(QString, northText, mNorthText)
ZRX_LCD_GETTER(QString, midAreaText1, mMidText1)
ZRX_LCD_GETTER(QString, midAreaText2, mMidText2)
ZRX_LCD_GETTER(int, eastWidgetType, mEastWidgetType)
ZRX_LCD_GETTER(double, eastFaderWidgetValue, mEastFaderValue)
ZRX_LCD_GETTER(double, eastMeterWidgetValue, mEastMeterValue)
ZRX_LCD_GETTER(int, southWidgetType, mSouthWidgetType)
ZRX_LCD_GETTER(QColor, southButtonWidgetOffColour, mSouthOffColour)
ZRX_LCD_GETTER(QColor, southButtonWidgetOnColour, mSouthOnColour)
ZRX_LCD_GETTER(bool, southButtonWidgetState, mSouthState)
ZRX_LCD_GETTER(QString, southText, mSouthText)
ZRX_LCD_GETTER(int, southTextAlignment, mSouthAlignment)
ZRX_LCD_GETTER(double, southGainWidgetValue, mSouthGainValue)
ZRX_LCD_GETTER(double, southPanWidgetValue, mSouthPanValue)
#undef ZRX_LCD_GETTER

void cQtSignalSlotLCDScreenDriver::InternalSlot(int property)
{
    // A new property needs its enum entry, its Store call and a case here. Without the case only
    // ScreenChanged fires: the painted item refreshes, but QML bindings to the property do not.
    switch (eProperty(property)) {
    case BORDER_COLOUR: emit BorderColourChanged(); break;
    case MIX_SEND_COLOUR: emit MixSendColourChanged(); break;
    case TEXT_COLOUR: emit TextColourChanged(); break;
    case NORTH_WIDGET_TYPE: emit NorthWidgetTypeChanged(); break;
    case NORTH_OFF_COLOUR: emit NorthButtonWidgetOffColourChanged(); break;
    case NORTH_ON_COLOUR: emit NorthButtonWidgetOnColourChanged(); break;
    case NORTH_STATE: emit NorthButtonWidgetStateChanged(); break;
    case NORTH_TEXT: emit NorthTextChanged(); break;
    case MID_TEXT_1: emit MidAreaText1Changed(); break;
    case MID_TEXT_2: emit MidAreaText2Changed(); break;
    case EAST_WIDGET_TYPE: emit EastWidgetTypeChanged(); break;
    case EAST_FADER_VALUE: emit EastFaderWidgetValueChanged(); break;
    case EAST_METER_VALUE: emit EastMeterWidgetValueChanged(); break;
    case SOUTH_WIDGET_TYPE: emit SouthWidgetTypeChanged(); break;
    case SOUTH_OFF_COLOUR: emit SouthButtonWidgetOffColourChanged(); break;
    case SOUTH_ON_COLOUR: emit SouthButtonWidgetOnColourChanged(); break;
    case SOUTH_STATE: emit SouthButtonWidgetStateChanged(); break;
    case SOUTH_TEXT: emit SouthTextChanged(); break;
    case SOUTH_ALIGNMENT: emit SouthTextAlignmentChanged(); break;
    case SOUTH_GAIN_VALUE: emit SouthGainWidgetValueChanged(); break;
    case SOUTH_PAN_VALUE: emit SouthPanWidgetValueChanged(); break;
    }
    // Fires once per stored field, so SetBorderColour causes two. That stays cheap for the item,
    // because Qt merges repeated update() calls into one paint.
    emit ScreenChanged();
}
