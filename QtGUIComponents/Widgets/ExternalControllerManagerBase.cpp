#include "QtGUIComponents/Widgets/ExternalControllerManagerBase.h"

#include <QMetaObject>

namespace {
void Tell(QObject* control, char const* slot)
{
    if (control && control->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(slot)) >= 0) {
        QByteArray name(slot);
        name.truncate(name.indexOf('('));
        QMetaObject::invokeMethod(control, name.constData(), Qt::DirectConnection);
    }
}
} // namespace

cExternalControllerManagerBase::~cExternalControllerManagerBase() = default;

void cExternalControllerManagerBase::ConnectWidget(QObject* control, QString const& objectName, UWORD valueParameter,
                                                   UWORD rangeParameter, int controlType)
{
    if (!control)
        return;
    if (mCurrentWidget && mCurrentWidget != control)
        DisconnectWidget(mCurrentWidget);
    mCurrentWidget = control;
    mObjectName = objectName;
    mValueParameter = valueParameter;
    mRangeParameter = rangeParameter;
    mControlType = controlType;
    Tell(control, "ConnectedToExternalControl()");
}

void cExternalControllerManagerBase::DisconnectWidget(QObject* control)
{
    if (!control || control != mCurrentWidget)
        return;
    mCurrentWidget = nullptr;
    mObjectName.clear();
    Tell(control, "DisconnectedFromExternalControl()");
}

void cExternalControllerManagerBase::DisconnectThisWidget(QObject* control)
{
    if (control && control == mCurrentWidget)
        DisconnectWidget(control);
}
