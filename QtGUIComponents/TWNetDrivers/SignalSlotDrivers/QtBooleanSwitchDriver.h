#pragma once
// A switch value (one byte) shown to QML and the backends as a bool. Made by QML as
// "QtBooleanSwitchDriver" without a network object (it gets one when QML writes
// netObjectName), or by a backend with a name such as "SM Audio Sync Lock".
#include "TWNet/Core/SwitchObject.h"

#include <QObject>
#include <QString>
#include <atomic>

class cQtBooleanSwitchDriver : public QObject, public cSwitchBaseDriver
{
    Q_OBJECT
    Q_PROPERTY(QString netObjectName READ netObjectName WRITE setNetObjectNameProperty NOTIFY netObjectNameChanged)
    Q_PROPERTY(bool value READ GetValue WRITE setValue NOTIFY valueChanged)
public:
    static constexpr UBYTE QML_POLL_DIVISOR = 50;

    // With a name, the network object is made at once.
    explicit cQtBooleanSwitchDriver(char const* name = nullptr, UBYTE pollDivisor = QML_POLL_DIVISOR,
                                    bool scan = true, QObject* parent = nullptr);
    cQtBooleanSwitchDriver(QObject* parent, char const* name, UBYTE pollDivisor, bool scan);
    ~cQtBooleanSwitchDriver() override;

    // Makes the network object of that name (scanned when scan is set). An empty name does
    // nothing; a driver that has an object already reports it and releases the old one first.
    void setNetObjectName(QString const& name, bool scan);
    void setNetObjectNameProperty(QString const& name) { setNetObjectName(name, true); }
    QString netObjectName() const;
    // Deletes the network object under the message-poll lock and forgets it.
    void DestroyDriver();

    // Polled by the network object on the message-poll thread.
    virtual UBYTE ReadSwitch() override;
    // A value from the network (message-poll thread).
    virtual void WriteSwitch(UBYTE value) override;
    // Without a network object these do nothing.
    virtual void Link(char const* path, UWORD method, UBYTE remove, UBYTE sync, bool bidirect) override;
    virtual void ReverseLink(char const* path, UWORD method, UBYTE remove, UBYTE sync, bool bidirect) override;

    int GetIntegerValue() const { return mValue.load(std::memory_order_relaxed); }
    // 0 false, 1 true; any other byte is reported as a bad conversion and reads as true.
    bool GetValue() const;

public slots:
    void setValue(bool value);

signals:
    void SwitchRead(int Value);
    void valueChanged(bool Value);
    void ValuePropertyChanged();
    void netObjectNameChanged();

private:
    std::atomic<UBYTE> mValue{0};
    UBYTE mPollDivisor;
    UBYTE mPollCounter = 0;
};
