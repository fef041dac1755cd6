/*
 * Keeps one control at a time attached to an external control object. ConnectWidget records the
 * control with its object name and parameters, makes three signal connections, queues the
 * parameter links and then announces the attachment; DisconnectWidget queues the removal,
 * announces it and clears the record. The record is what the removal is built from, so it must
 * stay unchanged between the two. When a control or its driver is deleted, the record is cleared
 * without touching links or telling the control.
 */
#include "QtGUIComponents/Widgets/ExternalControllerManagerBase.h"

#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/Trace.h"

#include <QMetaObject>

constexpr UWORD cExternalControllerManagerBase::EXTERNAL_VALUE_PARAMETER;
constexpr UWORD cExternalControllerManagerBase::EXTERNAL_RANGE_PARAMETER;
constexpr UWORD cExternalControllerManagerBase::EXTERNAL_DELTA_PARAMETER;

namespace {
// Calls the control's method of that name when it has one (slot or invokable).
void Tell(QObject* control, char const* method)
{
    // The meta-object finds methods by full signature, so "()" is appended. Looking first avoids
    // the warning invokeMethod prints for a method that does not exist.
    QByteArray const signature = QByteArray(method) + "()";
    if (control && control->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(control, method, Qt::DirectConnection);
}
} // namespace

cExternalControllerManagerBase::cExternalControllerManagerBase() : QObject(nullptr) {}

cExternalControllerManagerBase::~cExternalControllerManagerBase() = default;

char const* cExternalControllerManagerBase::GetExternalControlObjectName()
{
    return nullptr;
}

void cExternalControllerManagerBase::ConnectWidget(QObject* control, const char* objectName, UWORD valueParameter,
                                                   UWORD rangeParameter, eControlType controlType)
{
    ConnectWidget(control, QString::fromLatin1(objectName ? objectName : ""), valueParameter, rangeParameter,
                  static_cast<int>(controlType));
}

void cExternalControllerManagerBase::QueueLinks(bool remove)
{
    char const* external = GetExternalControlObjectName();
    // The external name is asked for on each call, so a removal matches the earlier links only
    // while a derived class keeps returning the same name.
    if (external == nullptr || *external == '\0' || mObjectName.isEmpty())
        return;
    QByteArray const own = mObjectName.toLatin1();
    if (mRangeParameter != 0)
        cAudioDriver::QueueLink(own.constData(), mRangeParameter, external, EXTERNAL_RANGE_PARAMETER, !remove, remove,
                                false);
    // The external parameter is 0 for an unhandled control type: such a control can still have a
    // range link, but gets no value link.
    if (mExternalParameter != 0)
        cAudioDriver::QueueLink(own.constData(), mValueParameter, external, mExternalParameter, remove ? false : mValueSync,
                                remove, true);
}

void cExternalControllerManagerBase::ConnectWidget(QObject* control, QString const& objectName, UWORD valueParameter,
                                                   UWORD rangeParameter, int controlType)
{
    if (control == nullptr)
        return;
    // Must run before the fields below are overwritten, because removing the old links needs the
    // old names and parameters.
    if (mCurrentWidget)
        DisconnectWidget(mCurrentWidget);

    mCurrentWidget = control;
    mObjectName = objectName;
    mValueParameter = valueParameter;
    mRangeParameter = rangeParameter;
    mControlType = controlType;
    // With the control as context object, Qt drops the connection when the control dies, so the
    // captured pointer is not used after that.
    mConnectedLink = connect(this, &cExternalControllerManagerBase::ConnectedToExternalControlSignal, control,
                             [control] { Tell(control, "ConnectedToExternalControl"); });
    mDisconnectedLink = connect(this, &cExternalControllerManagerBase::DisconnectedFromExternalControlSignal, control,
                                [control] { Tell(control, "DisconnectedFromExternalControl"); });
    mDestroyedLink = connect(control, &QObject::destroyed, this, &cExternalControllerManagerBase::WidgetDeleted);

    switch (controlType) {
    case ABSOLUTE_VALUE:
        mExternalParameter = EXTERNAL_VALUE_PARAMETER;
        mValueSync = true;
        break;
    case DELTA_VALUE:
        mExternalParameter = EXTERNAL_DELTA_PARAMETER;
        mValueSync = false;
        break;
    default:
        TRACE_ERR("Unhandled eControlType");
        mExternalParameter = 0;
        mValueSync = false;
        break;
    }
    // The links are queued before the signal, so the control's slot already runs with them
    // requested.
    QueueLinks(false);
    emit ConnectedToExternalControlSignal();
}

void cExternalControllerManagerBase::DisconnectWidget(QObject* control)
{
    if (control == nullptr || control != mCurrentWidget)
        return;
    // Forget comes last: QueueLinks reads the fields it clears, and the signal travels over a
    // connection it cuts.
    QueueLinks(true);
    emit DisconnectedFromExternalControlSignal();
    Forget();
}

void cExternalControllerManagerBase::DisconnectThisWidget(QObject* control)
{
    DisconnectWidget(control);
}

void cExternalControllerManagerBase::DisconnectCurrentWidget()
{
    if (mCurrentWidget)
        DisconnectWidget(mCurrentWidget);
}

void cExternalControllerManagerBase::WidgetDeleted(QObject* control)
{
    // QPointer has already let go of a destroyed object: compare with the recorded links.
    if (control != nullptr && (control == mCurrentWidget || mCurrentWidget.isNull()))
        Forget();
}

void cExternalControllerManagerBase::WidgetDriverDeleted(QObject* control)
{
    if (control != nullptr && control == mCurrentWidget)
        Forget();
}

void cExternalControllerManagerBase::SetNULL()
{
    Forget();
}

// Also works with nothing attached, since disconnecting an empty handle just returns false. The
// control type keeps its last value.
void cExternalControllerManagerBase::Forget()
{
    disconnect(mConnectedLink);
    disconnect(mDisconnectedLink);
    disconnect(mDestroyedLink);
    mCurrentWidget = nullptr;
    mObjectName.clear();
    mValueParameter = 0;
    mRangeParameter = 0;
    mExternalParameter = 0;
    mValueSync = false;
}
