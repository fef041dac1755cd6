// The application's and the connected unit's event logs, as QML shows them. The lists, the
// merge, the trimming and the export live in cEventLogBackend; this object owns one for its
// whole life and hands its properties and signals on under its own names.
#include "SystemManager/SystemManager.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/QT/NetworkConnection.h"
#include "TWNet/Core/Trace.h"

#include <QQmlEngine>

void cSystemManager::CreateEventLogs()
{
    mEventLogs = new cEventLogBackend();
    QQmlEngine::setObjectOwnership(mEventLogs, QQmlEngine::CppOwnership);

    // Errors found before the event loop runs reach QML through this object's own queued
    // hand-over (errorOccurredBeforeStartedSignal to errorOccurredBeforeStartedSlot), once.
    disconnect(mEventLogs, &cEventLogBackend::errorOccurredBeforeStartedSignal, mEventLogs,
               &cEventLogBackend::errorOccurredBeforeStartedSlot);
    connect(mEventLogs, &cEventLogBackend::errorOccurredBeforeStartedSignal, this,
            &cSystemManager::errorOccurredBeforeStartedSignal);

    connect(mEventLogs, &cEventLogBackend::eventLogUnitChanged, this, &cSystemManager::eventLogUnitChanged);
    connect(mEventLogs, &cEventLogBackend::eventLogLocalChanged, this, &cSystemManager::eventLogLocalChanged);
    connect(mEventLogs, &cEventLogBackend::eventLogCombinedChanged, this, &cSystemManager::eventLogCombinedChanged);
    connect(mEventLogs, &cEventLogBackend::errorOccurred, this, &cSystemManager::errorOccurred);
    connect(mEventLogs, &cEventLogBackend::notificationOccurred, this, &cSystemManager::notificationOccurred);
    connect(mEventLogs, &cEventLogBackend::forceViewToLatestError, this, &cSystemManager::forceViewToLatestError);
    connect(mEventLogs, &cEventLogBackend::forceViewToLatestNotification, this,
            &cSystemManager::forceViewToLatestNotification);
    connect(mEventLogs, &cEventLogBackend::unitEventOccurred, this, &cSystemManager::unitEventOccurred);
    connect(mEventLogs, &cEventLogBackend::localEventOccurred, this, &cSystemManager::localEventOccurred);
    connect(mEventLogs, &cEventLogBackend::oldEventsSuppressed, this, &cSystemManager::oldEventsSuppressed);
    // An export that cannot be written is told to the user.
    connect(mEventLogs, &cEventLogBackend::exportFailed, this,
            [this](QString message) { showMainDialog(message); });

    // "SM Local Event Log Client", linked to "Event Log Server" with old events and the copy
    // controls; its lists arrive queued on this thread. Without the network framework (no
    // registry router) there is no server to link to.
    if (gRegistryRouter == nullptr) {
        TRACE("No registry router: the application's own event log is not shown");
        return;
    }
    mEventLogs->CreateLocalClient();
}

void cSystemManager::DeleteSettingsMembers()
{
    closingMainWindow();   // the help window
    if (mEventLogs == nullptr)
        return;
    // The clients leave the registry under the message-poll lock; the items go through the
    // event loop, as QML may still refer to them.
    mEventLogs->disconnect(this);
    cSyscallMessagesPollLocker lock;
    delete mEventLogs;
    mEventLogs = nullptr;
}

QList<QObject*> cSystemManager::eventLogUnit() const
{
    return mEventLogs != nullptr ? mEventLogs->eventLogUnit() : QList<QObject*>();
}

QList<QObject*> cSystemManager::eventLogLocal() const
{
    return mEventLogs != nullptr ? mEventLogs->eventLogLocal() : QList<QObject*>();
}

QList<QObject*> cSystemManager::eventLogCombined() const
{
    return mEventLogs != nullptr ? mEventLogs->eventLogCombined() : QList<QObject*>();
}

bool cSystemManager::writeEventLogs(QUrl Location)
{
    // The page raised the busy flag before it opened the file dialog.
    if (isBusy())
        setBusy(false);
    if (mEventLogs == nullptr)
        return false;
    // The header names the unit while a connection is complete, with the address it was
    // reached at: the unit's own settings may name another (a static address not in use).
    mEventLogs->SetConnectedUnit(connectedToUnit(), connectedUnitName(), ReachedUnitAddress());
    bool const written = mEventLogs->writeEventLogs(Location);
    if (written)
        showMainDialog(QString::fromLatin1(cEventLogBackend::EXPORT_COMPLETE_TEXT));
    return written;
}

QString cSystemManager::ReachedUnitAddress() const
{
    if (OfflineUnitExists())
        return QStringLiteral("offline");
    QString const host = QString::fromLatin1(mUnitPath);
    cNetworkConnection* const table = cNetworkConnection::ExistingInstance();
    QHostAddress const address = table != nullptr ? table->GetRemoteAddressFromHostName(mUnitPath) : QHostAddress();
    if (address.isNull())
        return host;
    // A v4 peer reached through a dual-stack socket reads as ::ffff:a.b.c.d.
    bool v4 = false;
    quint32 const ip4 = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip4).toString() : address.toString();
}

void cSystemManager::suppressOldEvents()
{
    if (mEventLogs != nullptr)
        mEventLogs->suppressOldEvents();
}

void cSystemManager::PriorEventsOccurredLocal(QList<sTraceEvent> Events, bool PriorListComplete)
{
    if (mEventLogs != nullptr)
        mEventLogs->PriorEventsOccurredLocal(std::move(Events), PriorListComplete);
}

void cSystemManager::EventOccurredLocal(sTraceEvent Event)
{
    if (mEventLogs != nullptr)
        mEventLogs->EventOccurredLocal(std::move(Event));
}

void cSystemManager::PriorEventsOccurredUnit(QList<sTraceEvent> Events, bool PriorListComplete)
{
    if (mEventLogs != nullptr)
        mEventLogs->PriorEventsOccurredUnit(std::move(Events), PriorListComplete);
}

void cSystemManager::EventOccurredUnit(sTraceEvent Event)
{
    if (mEventLogs != nullptr)
        mEventLogs->EventOccurredUnit(std::move(Event));
}
