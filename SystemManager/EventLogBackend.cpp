/*
 * Turns the events of two log clients, the manager's own and the connected unit's, into list
 * items, and writes them out as text. Each item belongs to one of four lists, live or suppressed
 * for each side; mCombinedList only borrows live items of both. An arriving event is added to its
 * live list, and a suppression marker moves that list to the suppressed one. Whenever items leave
 * a live list, MergeUnitAndManagerLogs has to rebuild the combined list, which would otherwise
 * keep pointers to items that are deleted or cleared.
 */
#include "EventLogBackend.h"

#include "ApplicationConstants.h"

#include "Common/EventLogServer.h"
#include "QtGUIComponents/EventLogItem.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace {
cEventLogItem* Item(QObject* object) { return static_cast<cEventLogItem*>(object); }
} // namespace

char const* const cEventLogBackend::ERROR_TEXT = "Error occurred, review Event Logs for more information";
char const* const cEventLogBackend::UNIT_ERROR_TEXT = "Unit error occurred, review Event Logs for more information";
char const* const cEventLogBackend::UNIT_PRIOR_ERROR_TEXT =
    "Unit Errors occurred prior to connection, review Event Logs for more information";
char const* const cEventLogBackend::EXPORT_FAILED_TEXT = "Unable to write event log to %1";
char const* const cEventLogBackend::EXPORT_COMPLETE_TEXT = "Event log export complete";

cEventLogBackend::cEventLogBackend(QObject* parent) : QObject(parent)
{
    // Queued signals that carry sTraceEvent values need their types known to Qt's meta-type system
    // before one can be delivered.
    RegisterEventLogMetaTypes();
    connect(this, &cEventLogBackend::errorOccurredBeforeStartedSignal, this,
            &cEventLogBackend::errorOccurredBeforeStartedSlot, Qt::QueuedConnection);
}

cEventLogBackend::~cEventLogBackend()
{
    ReleaseUnitClient();
    if (mLocalClient) {
        mLocalClient->disconnect(this);
        mLocalClient->UnregisterAndDeleteLater();
        mLocalClient = nullptr;
    }
    // Only cleared: its items belong to the live lists, which delete them below.
    mCombinedList.clear();
    CleanUpEventLog(mUnitList);
    CleanUpEventLog(mLocalList);
    CleanUpEventLog(mSuppressedUnitList);
    CleanUpEventLog(mSuppressedLocalList);
}

void cEventLogBackend::CreateLocalClient()
{
    if (mLocalClient)
        return;
    {
        // Network objects are made under the message-poll lock.
        cSyscallMessagesPollLocker lock;
        mLocalClient = new cEventLogClient(LOCAL_CLIENT_NAME);
    }
    connect(mLocalClient, &cEventLogClient::PriorEventsOccurred, this, &cEventLogBackend::PriorEventsOccurredLocal,
            Qt::QueuedConnection);
    connect(mLocalClient, &cEventLogClient::EventOccurred, this, &cEventLogBackend::EventOccurredLocal,
            Qt::QueuedConnection);
    // Linked after the connections are made, so the first events the server sends are not lost.
    mLocalClient->LinkToServer(cEventLogServer::DEFAULT_NAME, true, true);
}

void cEventLogBackend::CreateUnitClient(QString const& unitPath)
{
    ReleaseUnitClient();
    {
        cSyscallMessagesPollLocker lock;
        mUnitClient = new cEventLogClient(UNIT_CLIENT_NAME);
    }
    connect(mUnitClient, &cEventLogClient::PriorEventsOccurred, this, &cEventLogBackend::PriorEventsOccurredUnit,
            Qt::QueuedConnection);
    connect(mUnitClient, &cEventLogClient::EventOccurred, this, &cEventLogBackend::EventOccurredUnit,
            Qt::QueuedConnection);
    QByteArray const server = QStringLiteral("%1/%2").arg(unitPath, cEventLogServer::DEFAULT_NAME).toUtf8();
    mUnitClient->LinkToServer(server.constData(), true, true);
}

// The unit's live items stay listed after its client is gone, until ClearUnitLogs or
// suppressOldEvents removes them.
void cEventLogBackend::ReleaseUnitClient()
{
    if (!mUnitClient)
        return;
    mUnitClient->disconnect(this);
    mUnitClient->UnregisterAndDeleteLater();
    mUnitClient = nullptr;
}

void cEventLogBackend::ClearUnitLogs()
{
    CleanUpEventLog(mUnitList);
    CleanUpEventLog(mSuppressedUnitList);
    MergeUnitAndManagerLogs();
    emit eventLogUnitChanged();
    emit eventLogCombinedChanged();
}

void cEventLogBackend::SetConnectedUnit(bool connectionComplete, QString const& name, QString const& ipAddress)
{
    mConnectionComplete = connectionComplete;
    mConnectedUnitName = name;
    mConnectedUnitIPAddress = ipAddress;
}

// A two-way merge that relies on both live lists being in order already: old items first, then by
// date. Suppressed items are left out. It sends no signal, which is left to the callers, and
// positions taken from the combined list before the call may no longer fit.
void cEventLogBackend::MergeUnitAndManagerLogs()
{
    mCombinedList.clear();
    int i = 0;
    int j = 0;
    while (i < mUnitList.size() || j < mLocalList.size()) {
        if (i >= mUnitList.size()) {
            mCombinedList.append(mLocalList[j++]);
            continue;
        }
        if (j >= mLocalList.size()) {
            mCombinedList.append(mUnitList[i++]);
            continue;
        }
        cEventLogItem* const unit = Item(mUnitList[i]);
        cEventLogItem* const local = Item(mLocalList[j]);
        bool takeLocal;
        // An old item goes before one that is not, whatever their dates; otherwise the earlier
        // date goes first and the unit's item wins a tie. With unit items old 10:00 and new 12:00,
        // and manager items old 11:00 and new 09:00, the result is 10:00, 11:00, 09:00, 12:00.
        if (unit->old() != local->old())
            takeLocal = local->old();
        else
            takeLocal = local->date() < unit->date();
        if (takeLocal)
            mCombinedList.append(mLocalList[j++]);
        else
            mCombinedList.append(mUnitList[i++]);
    }
}

// The limit counts live and suppressed items of one side together, and trimming takes the oldest
// suppressed ones first. If the trim count were 100 and 30 items were suppressed, those 30 and up
// to 70 live ones would go. True tells the caller to rebuild the combined list, which may still
// point to live items taken here; false means no live item was taken.
bool cEventLogBackend::CheckEventLogLimits(QList<QObject*>& live, QList<QObject*>& suppressed)
{
    if (live.size() + suppressed.size() <= MAX_EVENT_LOG_ITEMS)
        return false;
    int liveToLose = EVENT_LOG_TRIM_COUNT;
    if (!suppressed.isEmpty()) {
        int const n = qMin(suppressed.size(), EVENT_LOG_TRIM_COUNT);
        for (int k = 0; k < n; ++k)
            suppressed.takeFirst()->deleteLater();
        liveToLose -= n;
    }
    if (live.isEmpty())
        return false;
    liveToLose = qMin(liveToLose, live.size());
    for (int k = 0; k < liveToLose; ++k)
        live.takeFirst()->deleteLater();
    return true;
}

void cEventLogBackend::SuppressLocalEvents()
{
    // The marker is already in the live list, so it moves along with the events before it.
    // Suppressed items still count towards the limit and still appear in the export.
    mSuppressedLocalList.append(mLocalList);
    mLocalList.clear();
    MergeUnitAndManagerLogs();
}

void cEventLogBackend::SuppressUnitEvents()
{
    mSuppressedUnitList.append(mUnitList);
    mUnitList.clear();
    MergeUnitAndManagerLogs();
}

// Only for the lists that own their items, not for mCombinedList. The list is emptied first, so it
// holds no pointer to an item awaiting deletion.
void cEventLogBackend::CleanUpEventLog(QList<QObject*>& list)
{
    QList<QObject*> const copy = list;
    list.clear();
    for (QObject* item : copy)
        item->deleteLater();
}

void cEventLogBackend::PriorEventsOccurredLocal(QList<sTraceEvent> Events, bool)
{
    for (sTraceEvent const& event : Events) {
        auto* item = new cEventLogItem(event, false);
        mLocalList.append(item);
        mCombinedList.append(item);
        // A marker clears what came before it, not what follows: of three events with the marker
        // second, only the third stays live.
        if (item->IsSuppressionMarker()) {
            SuppressLocalEvents();
            continue;
        }
        if (item->error() && !item->old())
            emit errorOccurredBeforeStartedSignal(mCombinedList.size() - 1, QString::fromLatin1(ERROR_TEXT));
        else if (item->notification() && !item->old())
            emit notificationOccurred();
    }
    emit localEventOccurred();
    emit eventLogLocalChanged();
    emit eventLogCombinedChanged();
}

void cEventLogBackend::EventOccurredLocal(sTraceEvent Event)
{
    auto* item = new cEventLogItem(Event, false);
    mLocalList.append(item);
    mCombinedList.append(item);
    // Trimming may have taken items the combined list still holds, so it is rebuilt before its
    // size is used below.
    if (CheckEventLogLimits(mLocalList, mSuppressedLocalList))
        MergeUnitAndManagerLogs();
    if (item->IsSuppressionMarker()) {
        SuppressLocalEvents();
        emit eventLogLocalChanged();
        emit eventLogCombinedChanged();
        return;
    }
    if (item->error() && !item->old())
        emit errorOccurred(mCombinedList.size() - 1, QString::fromLatin1(ERROR_TEXT));
    else if (item->notification() && !item->old())
        emit notificationOccurred();
    emit localEventOccurred();
    emit eventLogLocalChanged();
    emit eventLogCombinedChanged();
}

void cEventLogBackend::PriorEventsOccurredUnit(QList<sTraceEvent> Events, bool PriorListComplete)
{
    for (sTraceEvent const& event : Events) {
        auto* item = new cEventLogItem(event, true);
        mUnitList.append(item);
        if (item->IsSuppressionMarker())
            SuppressUnitEvents();
    }
    // Unlike the manager's history, the unit's is not added to the combined list item by item; the
    // merge puts it in place by date once the last batch is in.
    if (PriorListComplete) {
        MergeUnitAndManagerLogs();
        // Goes from newest to oldest and stops at the first error, so a history with several
        // errors raises one message, with k as the item's place in the list just merged.
        // Notifications newer than that error are each signalled: with notification, error,
        // notification from the newest, the last is not reached.
        for (int k = mCombinedList.size() - 1; k >= 0; --k) {
            cEventLogItem* const item = Item(mCombinedList[k]);
            if (!item->isUnitEvent() || item->old())
                continue;
            if (item->notification()) {
                emit notificationOccurred();
            } else if (item->error()) {
                emit errorOccurred(k, QString::fromLatin1(UNIT_PRIOR_ERROR_TEXT));
                break;
            }
        }
    }
    emit unitEventOccurred();
    emit eventLogUnitChanged();
    emit eventLogCombinedChanged();
}

void cEventLogBackend::EventOccurredUnit(sTraceEvent Event)
{
    auto* item = new cEventLogItem(Event, true);
    mUnitList.append(item);
    mCombinedList.append(item);
    // The limit is applied to each side by itself, so a flood of unit events does not push out the
    // manager's.
    if (CheckEventLogLimits(mUnitList, mSuppressedUnitList))
        MergeUnitAndManagerLogs();
    if (item->IsSuppressionMarker()) {
        SuppressUnitEvents();
        emit eventLogUnitChanged();
        emit eventLogCombinedChanged();
        return;
    }
    if (item->error())
        emit errorOccurred(mCombinedList.size() - 1, QString::fromLatin1(UNIT_ERROR_TEXT));
    else if (item->notification())
        emit notificationOccurred();
    emit unitEventOccurred();
    emit eventLogUnitChanged();
    emit eventLogCombinedChanged();
}

void cEventLogBackend::errorOccurredBeforeStartedSlot(int whichComboEntry, QString errorText)
{
    emit errorOccurred(whichComboEntry, errorText);
}

void cEventLogBackend::suppressOldEvents()
{
    if (mLocalClient)
        mLocalClient->AddSuppressionMarker();
    // With a client the lists are not touched here: they change when a marker arrives as an event.
    // Without a unit client no marker can come, so the unit's live items are deleted outright and,
    // unlike suppressed ones, are missing from a later export.
    if (mUnitClient) {
        mUnitClient->AddSuppressionMarker();
    } else {
        CleanUpEventLog(mUnitList);
        MergeUnitAndManagerLogs();
        emit eventLogUnitChanged();
        emit eventLogCombinedChanged();
    }
    emit oldEventsSuppressed();
}

QString cEventLogBackend::ExportFailedText(QString const& file)
{
    return QString::fromLatin1(EXPORT_FAILED_TEXT).arg(QDir::toNativeSeparators(file));
}

QString cEventLogBackend::LevelLabel(int level)
{
    // Each label is 26 characters long, so the event texts line up in the export.
    switch (level) {
    case 0:
        return QStringLiteral("       (HISTORY)         :");
    case 1:
        return QStringLiteral("     (NOTIFICATION)      :");
    case 2:
        return QStringLiteral("*****INTERNAL ERROR***** :");
    case 3:
        return QStringLiteral("*****  DIAGNOSTIC  ***** :");
    case 4:
        return QStringLiteral("*****EXPLICIT ERROR***** :");
    default:
        return QStringLiteral("***** UNKNOWN TYPE ***** :");
    }
}

void cEventLogBackend::writeEventLog(QTextStream& stream, QString const& title, QList<QObject*> const& live,
                                     QList<QObject*> const& suppressed, bool showOrigin)
{
    stream << "\n\n"
           << "######################  " << title << "  ######################"
           << "\n\n"
           << "START OF EVENTS FROM MOST RECENT BOOT"
           << "\n\n";
    // Shared by both passes below, so the heading for previous boots appears at most once in a
    // section, even if the first old item is in the suppressed list.
    bool previousBootsStarted = false;
    auto writeItems = [&](QList<QObject*> const& list) {
        // Items are appended as they arrive, so walking backwards prints the newest first; the
        // live list is written before the suppressed one, whose items came earlier.
        for (int k = list.size() - 1; k >= 0; --k) {
            cEventLogItem const* item = Item(list[k]);
            if (item->old() && !previousBootsStarted) {
                stream << "\n\n"
                       << "START OF EVENTS FROM PREVIOUS BOOTS"
                       << "\n\n";
                previousBootsStarted = true;
            }
            stream << item->date().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss ")) << LevelLabel(item->level());
            if (showOrigin)
                stream << (item->isUnitEvent() ? ": [UNIT] " : ": [MNGR] ");
            stream << item->text() << "\n";
        }
    };
    writeItems(live);
    writeItems(suppressed);
}

QString cEventLogBackend::EventLogsText() const
{
    QString text;
    QTextStream stream(&text);
    stream << "System Manager Event Logs " << nApplicationConstants::APPLICATION_VERSION_TEXT << "\n";
    if (mConnectionComplete)
        stream << "Connected to unit '" << mConnectedUnitName << "' at " << mConnectedUnitIPAddress << "\n";
    else
        stream << "Not connected to unit\n";
    // The totals include suppressed items, and the unit's total is printed even without a
    // connection, when the unit sections are left out.
    stream << "Total System Manager Events: " << (mLocalList.size() + mSuppressedLocalList.size()) << "\n";
    stream << "Total Unit Events: " << (mUnitList.size() + mSuppressedUnitList.size()) << "\n\n";
    writeEventLog(stream, QStringLiteral("System Manager Events"), mLocalList, mSuppressedLocalList, false);
    if (mConnectionComplete) {
        writeEventLog(stream, QStringLiteral("Unit Events"), mUnitList, mSuppressedUnitList, false);
        writeEventLog(stream, QStringLiteral("Combined Events (NOTE: omits cleared events)"), mCombinedList, {},
                      true);
    }
    stream.flush();
    return text;
}

bool cEventLogBackend::WriteEventLogsToFile(QString const& path)
{
    QByteArray const data = EventLogsText().toUtf8();
    QSaveFile file(path);
    // A file that may be written in a folder that may not still gets the export.
    file.setDirectWriteFallback(true);
    // An empty path is refused before open and takes the same failure route as a file that cannot
    // be written. Text mode writes line ends the way the platform does.
    bool ok = !path.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    if (ok && (file.write(data) != data.size() || !file.commit()))
        ok = false;
    if (!ok) {
        TRACE_ERR("Unable to write the event log export %s: %s", QFile::encodeName(path).constData(),
                  file.errorString().toLocal8Bit().constData());
        // Comes after the error text has been read. Success sends no signal from here and is told
        // only by the return value.
        file.cancelWriting();
        emit exportFailed(ExportFailedText(path));
        return false;
    }
    return true;
}

bool cEventLogBackend::writeEventLogs(QUrl Location)
{
    QString const path = Location.toLocalFile();
    // toLocalFile gives an empty path for a URL that is not a local file. An empty URL passes on
    // to WriteEventLogsToFile, which refuses the empty path and reports it.
    if (path.isEmpty() && !Location.isEmpty()) {
        // Only local files are written.
        TRACE_ERR("Event log export: not a local file: %s", Location.toDisplayString().toLocal8Bit().constData());
        emit exportFailed(ExportFailedText(Location.toDisplayString()));
        return false;
    }
    return WriteEventLogsToFile(path);
}
