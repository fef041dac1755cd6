#pragma once
// A switch value (one byte) shown to QML and the backends as a bool. Made by QML as
// "QtBooleanSwitchDriver" without a network object (it gets one when QML writes
// netObjectName), or by a backend with a name such as "SM Audio Sync Lock".
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSwitchDriverBase.h"

#include <QObject>
#include <QString>

class cQtBooleanSwitchDriver : public QObject, public cQtSwitchDriverBase<cQtBooleanSwitchDriver>
{
    Q_OBJECT
    Q_PROPERTY(QString netObjectName READ netObjectName WRITE setNetObjectNameProperty NOTIFY netObjectNameChanged)
    Q_PROPERTY(bool value READ GetValue WRITE setValue NOTIFY valueChanged)
public:
    // With a name, the network object is made at once.
    explicit cQtBooleanSwitchDriver(char const* name = nullptr, UBYTE pollDivisor = QML_POLL_DIVISOR,
                                    bool scan = true, QObject* parent = nullptr);
    cQtBooleanSwitchDriver(QObject* parent, char const* name, UBYTE pollDivisor, bool scan);
    ~cQtBooleanSwitchDriver() override;

    // A value from the network (message-poll thread).
    virtual void WriteSwitch(UBYTE value) override;

    // 0 false, 1 true; any other byte is reported as a bad conversion and reads as true.
    bool GetValue() const;

public slots:
    void setValue(bool value);

signals:
    void SwitchRead(int Value);
    void valueChanged(bool Value);
    void ValuePropertyChanged();
    void netObjectNameChanged();
};
