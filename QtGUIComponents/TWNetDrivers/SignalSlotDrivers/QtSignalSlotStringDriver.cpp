/*
 * Keeps one text in step between a Qt property and a named network object. SetValue passes a local
 * text to the object and stores it; a network text reaches TextReceived through a queued
 * connection and is stored without being sent back. Without an object the value is still kept.
 */
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotStringDriver.h"

#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/StringNetObject.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

cQtSignalSlotStringDriver::cQtSignalSlotStringDriver(char const* name, QObject* parent) : QObject(parent)
{
    if (name)
        setNetObjectName(QString::fromLocal8Bit(name));
}

// The network object is made without a QObject parent, so deleting it here is what frees it.
cQtSignalSlotStringDriver::~cQtSignalSlotStringDriver() { DestroyDriver(); }

void cQtSignalSlotStringDriver::setNetObjectName(QString const& name)
{
    if (name.isEmpty())
        return;
    if (mNetObject) {
        TRACE_ERR("Driver already has a net object");
        DestroyDriver();
    }
    QByteArray const registryName = name.toLocal8Bit();
    {
        cSyscallMessagesPollLocker lock;
        mNetObject = new cStringNetObject(registryName.constData());
    }
    // Texts from the network arrive on the message-poll thread: queued to this thread.
    connect(mNetObject, &cStringNetObject::TextReceived, this, &cQtSignalSlotStringDriver::TextReceived,
            Qt::QueuedConnection);
    emit netObjectNameChanged();
}

QString cQtSignalSlotStringDriver::netObjectName() const
{
    return mNetObject && mNetObject->HasName() ? QString::fromLatin1(mNetObject->GetName()) : QString();
}

void cQtSignalSlotStringDriver::DestroyDriver()
{
    if (!mNetObject)
        return;
    cSyscallMessagesPollLocker lock;
    delete mNetObject;
    mNetObject = nullptr;
}

void cQtSignalSlotStringDriver::SetValue(QString const& value)
{
    // Sent before the comparison: the object keeps its own last text, so a value set before the
    // object existed can still go out when it is set again.
    if (mNetObject)
        mNetObject->SendText(value);
    if (value == mValue)
        return;
    mValue = value;
    emit ValueChanged();
}

void cQtSignalSlotStringDriver::TextReceived(QString const& text)
{
    if (text == mValue)
        return;
    mValue = text;
    emit ValueChanged();
}
