#pragma once
// A switch value (one byte) shown both as a bool and as an int: an input channel's polarity,
// converter bypass, delay bypass ("SM Input Polarity %02d"). ValueChanged reports values that
// came from the network; the property notifications follow every change. Made by QML as
// "QtSignalSlotSwitchDriver" or by a backend with a name.
#include "TWNet/Core/SwitchObject.h"

#include <QObject>
#include <QString>
#include <atomic>

class cQtSignalSlotSwitchDriver : public QObject, public cSwitchBaseDriver
{
    Q_OBJECT
    Q_PROPERTY(QString netObjectName READ netObjectName WRITE setNetObjectNameProperty NOTIFY netObjectNameChanged)
    Q_PROPERTY(bool value READ GetValue WRITE setValue NOTIFY ValuePropertyChanged)
    Q_PROPERTY(int integerValue READ GetIntegerValue WRITE SetValue NOTIFY IntegerValuePropertyChanged)
public:
    static constexpr UBYTE QML_POLL_DIVISOR = 50;

    explicit cQtSignalSlotSwitchDriver(char const* name = nullptr, UBYTE pollDivisor = QML_POLL_DIVISOR,
                                       bool scan = true);
    ~cQtSignalSlotSwitchDriver() override;

    // As cQtBooleanSwitchDriver.
    void setNetObjectName(QString const& name, bool scan);
    void setNetObjectNameProperty(QString const& name) { setNetObjectName(name, true); }
    QString netObjectName() const;
    void DestroyDriver();

    virtual UBYTE ReadSwitch() override;
    virtual void WriteSwitch(UBYTE value) override;
    // Without a network object these do nothing.
    virtual void Link(char const* path, UWORD method, UBYTE remove, UBYTE sync, bool bidirect) override;
    virtual void ReverseLink(char const* path, UWORD method, UBYTE remove, UBYTE sync, bool bidirect) override;

    int GetIntegerValue() const { return mValue.load(std::memory_order_relaxed); }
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

private:
    // Stores the byte when it differs; true when it did.
    bool Store(int value);

    std::atomic<UBYTE> mValue{0};
    UBYTE mPollDivisor;
    UBYTE mPollCounter = 0;
};
