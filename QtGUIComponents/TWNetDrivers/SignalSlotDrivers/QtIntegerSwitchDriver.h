#pragma once
// A switch value (one byte, 0-255) shown to QML and the backends as an int: selectors
// ("SM Clock Source Selector"), source indexes, LED colour numbers. Made by QML as
// "QtIntegerSwitchDriver" or by a backend with a name.
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSwitchDriverBase.h"

#include <QObject>
#include <QString>

class cQtIntegerSwitchDriver : public QObject, public cQtSwitchDriverBase<cQtIntegerSwitchDriver>
{
    Q_OBJECT
    Q_PROPERTY(QString netObjectName READ netObjectName WRITE setNetObjectNameProperty NOTIFY netObjectNameChanged)
    Q_PROPERTY(int integerValue READ GetIntegerValue WRITE SetValue NOTIFY ValueChanged)
    Q_PROPERTY(int value READ GetIntegerValue WRITE SetValue NOTIFY ValueChanged)
public:
    explicit cQtIntegerSwitchDriver(char const* name = nullptr, UBYTE pollDivisor = QML_POLL_DIVISOR,
                                    bool scan = true, QObject* parent = nullptr);
    cQtIntegerSwitchDriver(QObject* parent, char const* name, UBYTE pollDivisor, bool scan);
    ~cQtIntegerSwitchDriver() override;

    virtual void WriteSwitch(UBYTE value) override;

public slots:
    // Both store the low 8 bits when the value differs from the stored byte; ValueChanged
    // carries the value as given.
    void setValue(int value) { SetValue(value); }
    void SetValue(int value);

signals:
    void SwitchRead(int Value);
    void ValueChanged(int Value);
    void netObjectNameChanged();
};
