#pragma once
// The manager that puts one on-screen control at a time under an external control (a control
// surface's knob or encoder, a network object with a continuous controller's parameters). It
// links the control's driver object with the external object, parameter for parameter, and
// tells the control through its slots ConnectedToExternalControl() and
// DisconnectedFromExternalControl() that it is attached or detached.
//
// A derived manager names the external object (GetExternalControlObjectName); this base names
// none and then only records the attachment and tells the controls, without links. Everything
// runs on the GUI thread.
#include "TWNet/Core/TWNetTypes.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

class cExternalControllerManagerBase : public QObject
{
    Q_OBJECT
public:
    // A fixed underlying type: a kind from outside the table is a value the checks can refuse.
    enum eControlType : int
    {
        // The external VALUE follows the driver's value both ways, with sync.
        ABSOLUTE_VALUE = 0,
        // The external DELTA moves the driver; no sync.
        DELTA_VALUE = 1,
        // The names the QML controls use for the same two kinds.
        CONTINUOUS_CONTROL = ABSOLUTE_VALUE,
        LIST_BOX_CONTROL = DELTA_VALUE,
    };
    static constexpr UWORD EXTERNAL_VALUE_PARAMETER = 0x1000;
    static constexpr UWORD EXTERNAL_RANGE_PARAMETER = 0x1002;
    static constexpr UWORD EXTERNAL_DELTA_PARAMETER = 0x1004;

    cExternalControllerManagerBase();
    ~cExternalControllerManagerBase() override;
    cExternalControllerManagerBase(cExternalControllerManagerBase const&) = delete;
    cExternalControllerManagerBase& operator=(cExternalControllerManagerBase const&) = delete;

    // The path of the external control object as the system builder addresses it; null or
    // empty: none, no links are queued.
    virtual char const* GetExternalControlObjectName();

    void ConnectWidget(QObject* control, const char* objectName, UWORD valueParameter, UWORD rangeParameter,
                       eControlType controlType);
    // Detaches the given control when it is the current one (links removed, control told).
    void DisconnectThisWidget(QObject* control);
    void DisconnectCurrentWidget();
    // The current control's driver went: forget the control, keep the links, tell nobody.
    void WidgetDriverDeleted(QObject* control);
    // Forgets the current control unconditionally, with no other effect.
    void SetNULL();

    QObject* GetCurrentWidget() const { return mCurrentWidget.data(); }
    QString GetCurrentObjectName() const { return mObjectName; }
    UWORD GetCurrentValueParameter() const { return mValueParameter; }
    UWORD GetCurrentRangeParameter() const { return mRangeParameter; }
    UWORD GetCurrentExternalParameter() const { return mExternalParameter; }
    int GetCurrentControlType() const { return mControlType; }

signals:
    void ConnectedToExternalControlSignal();
    void DisconnectedFromExternalControlSignal();

public slots:
    // Attaches the control to the driver object's value and range (0: none) parameters,
    // releasing the control attached before (the same one included) first.
    virtual void ConnectWidget(QObject* control, QString const& objectName, UWORD valueParameter, UWORD rangeParameter,
                               int controlType);
    // Does nothing for a control that is not the current one.
    virtual void DisconnectWidget(QObject* control);

private slots:
    void WidgetDeleted(QObject* control);

private:
    void Forget();
    void QueueLinks(bool remove);

    QPointer<QObject> mCurrentWidget;
    QString mObjectName;
    UWORD mValueParameter = 0;
    UWORD mRangeParameter = 0;
    UWORD mExternalParameter = 0;
    bool mValueSync = false;
    int mControlType = ABSOLUTE_VALUE;
    QMetaObject::Connection mConnectedLink;
    QMetaObject::Connection mDisconnectedLink;
    QMetaObject::Connection mDestroyedLink;
};
