#pragma once
// The source of a widget control's display text. cTWCCValueInterpreterQObject turns a 16-bit
// value into value and units text with a value format; a driver hands it values from the
// message-poll thread and the texts are made on the interpreter's own (GUI) thread through
// queued connections. It also carries what the external controller manager needs to take the
// widget over.
#include "QtGUIComponents/TWCCFormat.h"
#include "QtGUIComponents/Widgets/ExternalControllerManagerBase.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QObject>
#include <QString>
#include <atomic>

class cUserControl;

class cValueInterpreterQObject : public QObject
{
    Q_OBJECT
public:
    explicit cValueInterpreterQObject(QObject* parent);

    virtual void Broadcast() = 0;

signals:
    void ValueTextChanged(QString ValueText);
    void UnitsTextChanged(QString UnitsText);
    void ValueChanged();
};

class cTWCCValueInterpreterQObject : public cValueInterpreterQObject
{
    Q_OBJECT
public:
    cTWCCValueInterpreterQObject(UWORD initialValue, const cTWCCFormat* format, QObject* parent);
    ~cTWCCValueInterpreterQObject() override;

    // The texts of the current value (when the format interprets), then ValueChanged().
    void Broadcast() override;
    virtual UWORD GetInterpretedValue();
    // Any thread: a value other than the one last requested is queued to this object's thread.
    virtual void EmitInterpretedValue(UWORD value);

    // Any thread; applied on this object's thread.
    void SetFormat(const cTWCCFormat* format);
    void SetExponent(double exponent);

    // What the external controller manager links when the widget is taken over: the network
    // object's name, the parameter that follows the external control, the parameter that carries
    // the range to it (0: none) and how the external control moves it.
    void SetExternalControllerParams(cUserControl* widget, const char* objectName,
                                     cExternalControllerManagerBase* manager, UWORD valueParameter,
                                     UWORD rangeParameter, int controlType);

    const cTWCCFormat* GetFormat() const { return mFormat; }
    double GetExponent() const { return mExponent; }
    cExternalControllerManagerBase* GetExternalControllerManager() const { return mManager; }

signals:
    void RequestInterpretedValue(UWORD NewValue);
    void RequestExponentChange(double NewExponent);
    void RequestFormatChange(const cTWCCFormat* Format);

public slots:
    void ToggleConnection();
    void ConnectionRequested();
    void DisconnectionRequested();

private slots:
    void InterpretedValueRequested(UWORD NewValue);
    void ExponentChangeRequested(double NewExponent);
    void FormatChangeRequested(const cTWCCFormat* Format);

protected:
    bool WidgetIsConnected() const;
    void ConnectWidget();

    UWORD mValue;
    // Written on the driver's thread, compared there; the GUI side only reads mValue.
    std::atomic<UWORD> mRequestedValue;
    const cTWCCFormat* mFormat;
    double mExponent = 1.0;
    cUserControl* mWidget = nullptr;
    const char* mObjectName = nullptr;
    cExternalControllerManagerBase* mManager = nullptr;
    UWORD mValueParameter = 0;
    UWORD mRangeParameter = 0;
    int mControlType = 0;
};

Q_DECLARE_METATYPE(const cTWCCFormat*)
