#pragma once
// A switch value (one byte) shown both as a bool and as an int: an input channel's polarity,
// converter bypass, delay bypass ("SM Input Polarity %02d"). ValueChanged reports values that
// came from the network; the property notifications follow every change. Made by QML as
// "QtSignalSlotSwitchDriver" or by a backend with a name.
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSwitchDriverBase.h"

#include <QObject>
#include <QString>

class cQtSignalSlotSwitchDriver : public QObject, public cQtSwitchDriverBase<cQtSignalSlotSwitchDriver>
{
    Q_OBJECT
    Q_PROPERTY(QString netObjectName READ netObjectName WRITE setNetObjectNameProperty NOTIFY netObjectNameChanged)
    Q_PROPERTY(bool value READ GetValue WRITE setValue NOTIFY ValuePropertyChanged)
    Q_PROPERTY(int integerValue READ GetIntegerValue WRITE SetValue NOTIFY IntegerValuePropertyChanged)
public:
    explicit cQtSignalSlotSwitchDriver(char const* name = nullptr, UBYTE pollDivisor = QML_POLL_DIVISOR,
                                       bool scan = true);
    ~cQtSignalSlotSwitchDriver() override;

    virtual void WriteSwitch(UBYTE value) override;

    // 0 false, 1 true; any other byte is reported as a bad conversion and reads as true.
    bool GetValue() const;

public slots:
    void SetValue(int value);
    void setValue(bool value);

signals:
    void SwitchRead(int Value);
    void ValueChanged(int Value);
    void ValueChanged(bool Value);
    void ValuePropertyChanged();
    void IntegerValuePropertyChanged();
    void netObjectNameChanged();
};
