/*
 * Keeps the attachment state of one control and passes attach and detach requests to the
 * external-controller manager, if there is one. mConnected changes only in
 * ConnectedToExternalControl and DisconnectedFromExternalControl, so a toggle request does not
 * alter it by itself. The displayed state is a separate flag with its own signal.
 */
#include "QtGUIComponents/qml/QMLUserControl.h"

#include "QtGUIComponents/Widgets/ExternalControllerManagerBase.h"

cQMLUserControl::cQMLUserControl(cControlData const& data, QObject* parent) : QObject(parent), cControlData(data) {}

cQMLUserControl::~cQMLUserControl()
{
    // Emitted before the manager is told, while this class's members still exist; the parts of a
    // derived class are already destroyed.
    emit AboutToBeDeleted();
    if (mExternalControllerManager)
        mExternalControllerManager->DisconnectThisWidget(this);
}

void cQMLUserControl::ConnectedToExternalControl()
{
    mConnected = true;
    emit ConnectionChanged(true);
}

void cQMLUserControl::DisconnectedFromExternalControl()
{
    mConnected = false;
    emit ConnectionChanged(false);
}

void cQMLUserControl::SetDisplayAsConnected(bool on)
{
    // An unchanged value emits nothing, so QML bindings are not evaluated again without need.
    if (on == mDisplayAsConnected)
        return;
    mDisplayAsConnected = on;
    emit displayAsConnectedChanged(on);
}

void cQMLUserControl::RequestToggleExternalControl(QString const& objectName, UWORD valueParameter,
                                                   UWORD rangeParameter, int controlType)
{
    if (!mExternalControllerManager)
        return;
    if (!mConnected)
        mExternalControllerManager->ConnectWidget(this, objectName, valueParameter, rangeParameter, controlType);
    else
        RequestDisconnection();
}

void cQMLUserControl::RequestDisconnection()
{
    if (mExternalControllerManager && mExternalControllerManager->GetCurrentWidget() == this)
        mExternalControllerManager->DisconnectWidget(this);
}

QUrl ResolveUrl(QUrl const& url) { return url; }

QUrl ResolveUrl(char const* url) { return QUrl(QString::fromUtf8(url ? url : "")); }
