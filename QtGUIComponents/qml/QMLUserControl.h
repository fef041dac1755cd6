#pragma once
// A QML-side control that can be attached to an external hardware control through the
// external-control manager named in its construction data. Base of the backends below.
#include "QtGUIComponents/Widgets/ControlData.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QObject>
#include <QString>
#include <QUrl>

class cQMLUserControl : public QObject, public cControlData
{
    Q_OBJECT
    Q_PROPERTY(bool displayAsConnected READ GetDisplayAsConnected NOTIFY displayAsConnectedChanged)
public:
    explicit cQMLUserControl(cControlData const& data, QObject* parent = nullptr);
    // Emits AboutToBeDeleted, and detaches the control from the manager when it is attached,
    // so that the manager never keeps a deleted control.
    ~cQMLUserControl() override;

    bool IsConnected() const { return mConnected; }
    bool GetDisplayAsConnected() const { return mDisplayAsConnected; }

signals:
    void ToggleConnection();
    void ConnectionRequested();
    void DisconnectionRequested();
    void ConnectionChanged(bool ConnectedToExternalControl);
    void PositionChanged(float Position);
    void RequestShow();
    void RequestHide();
    void AboutToBeDeleted();
    void displayAsConnectedChanged(bool DisplayAsConnected);

public slots:
    void ConnectedToExternalControl();
    void DisconnectedFromExternalControl();
    void DisplayAsConnectedToExternalControl() { SetDisplayAsConnected(true); }
    void DisplayAsDisconnectedFromExternalControl() { SetDisplayAsConnected(false); }
    void PublicToggleConnection() { emit ToggleConnection(); }
    void PublicRequestConnection() { emit ConnectionRequested(); }
    void PublicRequestDisconnection() { emit DisconnectionRequested(); }
    // Without a manager nothing. Not attached: asks the manager to attach this control to the
    // object's parameters; attached and the manager's current control: asks it to detach.
    void RequestToggleExternalControl(QString const& objectName, UWORD valueParameter, UWORD rangeParameter,
                                      int controlType);

protected:
    void SetDisplayAsConnected(bool on);
    // Asks the manager to detach this control when it is the attached one.
    void RequestDisconnection();

private:
    bool mConnected = false;
    bool mDisplayAsConnected = false;
};

// The URL unchanged, or made from the text.
QUrl ResolveUrl(QUrl const& url);
QUrl ResolveUrl(char const* url);
