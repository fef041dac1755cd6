#pragma once
// The manager that attaches one on-screen control at a time to an external hardware control
// (a physical knob or list selector that takes the control over). This base remembers the
// attached control and tells controls when they are attached and detached; the hardware side
// is the derived manager's.
#include "TWNet/Core/TWNetTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>

class cExternalControllerManagerBase
{
public:
    enum eControlType { CONTINUOUS_CONTROL = 0, LIST_BOX_CONTROL = 1 };

    cExternalControllerManagerBase() = default;
    virtual ~cExternalControllerManagerBase();
    cExternalControllerManagerBase(cExternalControllerManagerBase const&) = delete;
    cExternalControllerManagerBase& operator=(cExternalControllerManagerBase const&) = delete;

    // Attaches the control to the object's value and range parameters, detaching the one
    // attached before. The control's slot ConnectedToExternalControl() is called, and the
    // previous one's DisconnectedFromExternalControl(), when they have them.
    virtual void ConnectWidget(QObject* control, QString const& objectName, UWORD valueParameter,
                               UWORD rangeParameter, int controlType);
    // Detaches the control (when it is the attached one).
    virtual void DisconnectWidget(QObject* control);
    // Detaches the given control when it is the manager's current one.
    void DisconnectThisWidget(QObject* control);

    QObject* GetCurrentWidget() const { return mCurrentWidget.data(); }
    QString GetCurrentObjectName() const { return mObjectName; }
    UWORD GetCurrentValueParameter() const { return mValueParameter; }
    UWORD GetCurrentRangeParameter() const { return mRangeParameter; }
    int GetCurrentControlType() const { return mControlType; }

protected:
    QPointer<QObject> mCurrentWidget;
    QString mObjectName;
    UWORD mValueParameter = 0;
    UWORD mRangeParameter = 0;
    int mControlType = CONTINUOUS_CONTROL;
};
