/*
 * Turns a 16-bit value into display texts and passes a widget's attach and detach requests on to
 * an external controller manager. A new value, exponent or format is emitted as a request signal,
 * reaches its slot through the event queue of this object's thread, and is stored and broadcast
 * there if it differs from the present one. The attach side works on the widget and manager stored
 * by SetExternalControllerParams, and its slots do nothing while either is null.
 */
#include "QtGUIComponents/TWNetDrivers/Widgets/ValueInterpreterQObject.h"

#include "QtGUIComponents/Widgets/Controls/UserControl.h"

#include <cmath>

cValueInterpreterQObject::cValueInterpreterQObject(QObject* parent)
    : QObject(parent)
{
}

cTWCCValueInterpreterQObject::cTWCCValueInterpreterQObject(UWORD initialValue, const cTWCCFormat* format,
                                                           QObject* parent)
    : cValueInterpreterQObject(parent)
    , mValue(initialValue)
    , mRequestedValue(initialValue)
    , mFormat(format)
{
    // A queued connection copies its arguments into an event, which needs their types registered
    // under the names used in the signals. Without this Qt would drop the requests at run time.
    qRegisterMetaType<UWORD>("UWORD");
    qRegisterMetaType<const cTWCCFormat*>("const cTWCCFormat*");
    // Queued to ourselves even on our own thread, so a driver on the message-poll thread and
    // the GUI thread take the same road.
    connect(this, &cTWCCValueInterpreterQObject::RequestInterpretedValue, this,
            &cTWCCValueInterpreterQObject::InterpretedValueRequested, Qt::QueuedConnection);
    connect(this, &cTWCCValueInterpreterQObject::RequestExponentChange, this,
            &cTWCCValueInterpreterQObject::ExponentChangeRequested, Qt::QueuedConnection);
    connect(this, &cTWCCValueInterpreterQObject::RequestFormatChange, this,
            &cTWCCValueInterpreterQObject::FormatChangeRequested, Qt::QueuedConnection);
}

void cTWCCValueInterpreterQObject::SetFormat(const cTWCCFormat* format) { emit RequestFormatChange(format); }

void cTWCCValueInterpreterQObject::SetExponent(double exponent) { emit RequestExponentChange(exponent); }

void cTWCCValueInterpreterQObject::EmitInterpretedValue(UWORD value)
{
    // The exchange stores the new value and returns the previous one in a single step. The test is
    // against the last request, not mValue, which lags while requests are queued: with mValue at
    // 5, requests for 7 and then 5 must both be queued, or the display would end at 7.
    if (mRequestedValue.exchange(value) == value)
        return;
    emit RequestInterpretedValue(value);
}

UWORD cTWCCValueInterpreterQObject::GetInterpretedValue() { return mValue; }

void cTWCCValueInterpreterQObject::InterpretedValueRequested(UWORD NewValue)
{
    if (NewValue == mValue)
        return;
    mValue = NewValue;
    Broadcast();
}

void cTWCCValueInterpreterQObject::ExponentChangeRequested(double NewExponent)
{
    // A NaN never equals anything, so it always counts as a change.
    if (NewExponent == mExponent)
        return;
    mExponent = NewExponent;
    Broadcast();
}

// Formats are compared by address, so changing a format object in place triggers no broadcast. The
// pointer is not owned and must stay valid while it is set here.
void cTWCCValueInterpreterQObject::FormatChangeRequested(const cTWCCFormat* Format)
{
    if (Format == mFormat)
        return;
    mFormat = Format;
    Broadcast();
}

void cTWCCValueInterpreterQObject::Broadcast()
{
    if (mFormat && mFormat->twCCType() != cTWCCFormat::DONT_INTERPRET) {
        cValueUnitStrings const texts = mFormat->InterpretValue(mValue, mExponent);
        emit ValueTextChanged(texts.value);
        emit UnitsTextChanged(texts.units);
    }
    // Sent even when no text was made, so a listener that reads the raw value still learns of the
    // change.
    emit ValueChanged();
}

// ---- external control ---------------------------------------------------------------------

cTWCCValueInterpreterQObject::~cTWCCValueInterpreterQObject()
{
    // The manager must not keep a widget whose driver is gone; no links are undone here.
    if (mManager && mWidget)
        mManager->WidgetDriverDeleted(mWidget);
}

// The name is kept as a pointer, so its characters must outlive this object. Connections add up
// over calls: a second call with the same widget would run each slot twice per signal.
void cTWCCValueInterpreterQObject::SetExternalControllerParams(cUserControl* widget, const char* objectName,
                                                               cExternalControllerManagerBase* manager,
                                                               UWORD valueParameter, UWORD rangeParameter,
                                                               int controlType)
{
    mWidget = widget;
    mObjectName = objectName;
    mManager = manager;
    mValueParameter = valueParameter;
    mRangeParameter = rangeParameter;
    mControlType = controlType;
    if (!widget)
        return;
    // A control that an external control can take over is not moved by the mouse.
    widget->SetMouseControlSuspended(widget->IsExternallyControllable());
    connect(widget, &cUserControl::ToggleConnection, this, &cTWCCValueInterpreterQObject::ToggleConnection);
    connect(widget, &cUserControl::ConnectionRequested, this, &cTWCCValueInterpreterQObject::ConnectionRequested);
    connect(widget, &cUserControl::DisconnectionRequested, this,
            &cTWCCValueInterpreterQObject::DisconnectionRequested);
}

bool cTWCCValueInterpreterQObject::WidgetIsConnected() const { return mWidget && mWidget->IsControlConnected(); }

// Uses the manager and widget unchecked; the slots below test both before calling.
void cTWCCValueInterpreterQObject::ConnectWidget()
{
    mManager->ConnectWidget(mWidget, QString::fromLatin1(mObjectName ? mObjectName : ""), mValueParameter,
                            mRangeParameter, mControlType);
}

void cTWCCValueInterpreterQObject::ToggleConnection()
{
    if (!mManager || !mWidget)
        return;
    if (WidgetIsConnected())
        mManager->DisconnectWidget(mWidget);
    else
        ConnectWidget();
}

// A request made while the widget is already connected is dropped, where ToggleConnection would
// detach it.
void cTWCCValueInterpreterQObject::ConnectionRequested()
{
    if (mManager && mWidget && !WidgetIsConnected())
        ConnectWidget();
}

void cTWCCValueInterpreterQObject::DisconnectionRequested()
{
    if (mManager && mWidget && WidgetIsConnected())
        mManager->DisconnectWidget(mWidget);
}
