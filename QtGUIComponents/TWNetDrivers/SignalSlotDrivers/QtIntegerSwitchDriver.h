#pragma once
// A switch value (one byte, 0-255) shown to QML and the backends as an int: selectors
// ("SM Clock Source Selector"), source indexes, LED colour numbers. Made by QML as
// "QtIntegerSwitchDriver" or by a backend with a name.
#include "TWNet/Core/SwitchObject.h"

#include <QObject>
#include <QString>
#include <atomic>

class cQtIntegerSwitchDriver : public QObject, public cSwitchBaseDriver
{
    Q_OBJECT
    Q_PROPERTY(QString netObjectName READ netObjectName WRITE setNetObjectNameProperty NOTIFY netObjectNameChanged)
    Q_PROPERTY(int integerValue READ GetIntegerValue WRITE SetValue NOTIFY ValueChanged)
    Q_PROPERTY(int value READ GetIntegerValue WRITE SetValue NOTIFY ValueChanged)
public:
    static constexpr UBYTE QML_POLL_DIVISOR = 50;

    explicit cQtIntegerSwitchDriver(char const* name = nullptr, UBYTE pollDivisor = QML_POLL_DIVISOR,
                                    bool scan = true, QObject* parent = nullptr);
    cQtIntegerSwitchDriver(QObject* parent, char const* name, UBYTE pollDivisor, bool scan);
    ~cQtIntegerSwitchDriver() override;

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

public slots:
    // Both store the low 8 bits when the value differs from the stored byte; ValueChanged
    // carries the value as given.
    void setValue(int value) { SetValue(value); }
    void SetValue(int value);

signals:
    void SwitchRead(int Value);
    void ValueChanged(int Value);
    void netObjectNameChanged();

private:
    std::atomic<UBYTE> mValue{0};
    UBYTE mPollDivisor;
    UBYTE mPollCounter = 0;
};
