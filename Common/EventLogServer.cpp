/*
 * Carries a program's event log over the network: one object publishes the logger's events, the
 * other subscribes to them. New events pass from the logger's signal into a queue, which a tick
 * from the message-poll thread causes to be drained on the server's own thread, so the two threads
 * share just an atomic flag. Prior lists and archives go to the single requester, split into
 * parts, while new events and notices go to the linked objects. The client holds back new events
 * until the last prior part has arrived, then uses sequence numbers to drop duplicates. Messages
 * are sent to linked objects with the message-poll lock held.
 */
#include "EventLogServer.h"

#include "Common/EventLogger.h"
#include "Common/FileLocations.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <QFile>
#include <algorithm>
#include <cstring>

using namespace EventLogProtocol;


namespace {
// Tells every object linked to the parameter of method that it happened (a message without data).
void InformLinkedWithoutData(cNetObject& object, UWORD method)
{
    // The object names itself as source and destination; InformOtherObjects passes the message on
    // to the linked objects. The lock is taken here, so callers need not hold it.
    cTWNetMessage message;
    message.SetLength(0);
    message.mConnectionId = LOCAL_CONNECTION_ID;
    message.mDestination = object.GetHandle();
    message.mSource = object.GetHandle();
    message.mMethod = method;
    cSyscallMessagesPollLocker lock;
    object.InformOtherObjects(message);
}

// Links a parameter to the parameter of the same number on the other object, both objects given by
// name. The command is only added to the system builder's list here; without a builder the link is
// dropped and logged.
void QueueLink(char const* source, char const* destination, UWORD parameter, bool sync, bool bidirect)
{
    if (!gSystemBuilder) {
        TRACE_ERR("No system builder to link %s to %s", source, destination);
        return;
    }
    sParameterLinkingCommand command(source, parameter, destination, parameter, sync);
    cSyscallMessagesPollLocker lock;
    gSystemBuilder->AddLinkCommandToList(command, bidirect);
}
} // namespace

// --- cEventLogServer ----------------------------------------------------------------------

cEventLogServer::cEventLogServer(char const* name) : QObject(nullptr), cNetObject(name, NUMBER_OF_PARAMETERS, true, false)
{
    // The types must be registered before a queued connection can copy sTraceEvent or the event
    // list into the receiver's event loop.
    RegisterEventLogMetaTypes();
    // ActionTick emits Ticked on the message-poll thread; the queued connection moves the work to
    // the thread this object lives in, which owns mEventQueue.
    connect(this, &cEventLogServer::Ticked, this, &cEventLogServer::ProcessEventQueue, Qt::QueuedConnection);
    cBaseEventLogger* logger = cBaseEventLogger::BaseEventLoggerInstance();
    if (!logger)
        return;
    connect(logger, &cBaseEventLogger::EventOccurred, this, &cEventLogServer::NewEvent, Qt::QueuedConnection);
    connect(logger, &cBaseEventLogger::EventLogsCleared, this, &cEventLogServer::LogsCleared, Qt::QueuedConnection);
    connect(logger, &cBaseEventLogger::EventLogsCopied, this, &cEventLogServer::LogsCopied);
    connect(logger, &cBaseEventLogger::EventLogsArchived, this, &cEventLogServer::LogsArchived);
    connect(logger, &cBaseEventLogger::SendPriorEventList, this, &cEventLogServer::SendPriorEventListSlot,
            Qt::QueuedConnection);
}

cEventLogServer::~cEventLogServer()
{
    // Unregistering comes first, under the poll lock, while the members that the message-poll
    // callbacks use still exist.
    cSyscallMessagesPollLocker lock;
    Unregister();
}

void cEventLogServer::LinkToClient(char const* clientName)
{
    // The first group flows from server to client. The two requests flow the other way and are
    // therefore linked bidirectionally, while COPY_LOGS is linked with the client as source. None
    // of these links asks for a sync.
    char const* server = GetName();
    for (UWORD p : {PRIOR_EVENTS, NEW_EVENT, LOGS_CLEARED, LOGS_COPIED})
        QueueLink(server, clientName, p, false, false);
    for (UWORD p : {REQUEST_PRIOR_EVENTS, REMOVE_ALL_LOGS})
        QueueLink(server, clientName, p, false, true);
    QueueLink(clientName, server, COPY_LOGS, false, false);
}

void cEventLogServer::GetEventLogsReplyInfo(UWORD* connectionId, UWORD* handle)
{
    // Both halves are read under one lock, so a caller cannot get the connection of one requester
    // with the handle of another. Either pointer may be null when that half is not wanted.
    QMutexLocker lock(&mReplyMutex);
    if (connectionId)
        *connectionId = mReplyConnectionId;
    if (handle)
        *handle = mReplyHandle;
}

void cEventLogServer::SetEventLogsReplyInfo(UWORD connectionId, UWORD handle)
{
    QMutexLocker lock(&mReplyMutex);
    mReplyConnectionId = connectionId;
    mReplyHandle = handle;
}

void cEventLogServer::CleanUpGetEventLogsTempFile()
{
    QString const path = cFileLocations::EventLogsTarTempFilePath();
    if (QFile::exists(path) && !QFile::remove(path))
        TRACE_ERR("Unable to remove event logs temp file");
}

void cEventLogServer::ActionTick()
{
    // Runs on the message-poll thread and therefore looks at the atomic flag only, not at
    // mEventQueue, which belongs to the server's thread.
    if (mEventsPending.load())
        emit Ticked();
}

void cEventLogServer::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    // Of the parameters, PRIOR_EVENTS alone has content to hand to a newly linked object; the
    // others carry single events, notices or requests, so nothing is sent for them.
    if (sourceMethod == PRIOR_EVENTS)
        SendPriorEventList(connectionId, handle, destinationMethod);
}

// Records the request and passes it to the logger; the list comes back through
// SendPriorEventListSlot. The request must be recorded before the logger is asked, because an
// answer without a matching record is ignored. The unique connection keeps a repeated connect from
// delivering each list twice.
void cEventLogServer::SendPriorEventList(UWORD connectionId, UWORD destinationHandle, UWORD destinationMethod)
{
    if (destinationMethod != PRIOR_EVENTS)
        return;
    cBaseEventLogger* logger = cBaseEventLogger::BaseEventLoggerInstance();
    if (!logger)
        return;
    {
        QMutexLocker lock(&mPriorRequestMutex);
        mPriorRequests.push_back({connectionId, destinationHandle, destinationMethod});
    }
    // The logger may have been created after this server.
    connect(logger, &cBaseEventLogger::SendPriorEventList, this, &cEventLogServer::SendPriorEventListSlot,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    logger->RequestPriorEventList(connectionId, destinationHandle, destinationMethod);
}

void cEventLogServer::SendPriorEventListSlot(QList<sTraceEvent> EventList, UWORD ConnectionId,
                                             UWORD DestinationHandle, UWORD DestinationMethod)
{
    if (DestinationMethod != PRIOR_EVENTS)
        return;
    {
        // One answer per request of this server; answers to other servers' requests of the
        // same logger are not ours.
        QMutexLocker lock(&mPriorRequestMutex);
        auto it = std::find_if(mPriorRequests.begin(), mPriorRequests.end(), [&](sPriorRequest const& r) {
            return r.connectionId == ConnectionId && r.handle == DestinationHandle && r.method == DestinationMethod;
        });
        if (it == mPriorRequests.end())
            return;
        // Erases one record only: if the same requester asked twice, two equal records exist and
        // each answer uses up one of them.
        mPriorRequests.erase(it);
    }
    int const size = EventList.size();
    int start = 0;
    do {
        // As many entries as fit while the whole part stays within 39,999 bytes. An empty
        // list is answered by one empty last part, so that the requester's sync completes.
        int bytes = PRIOR_PART_HEADER_BYTES;
        int count = 0;
        while (start + count < size) {
            // With 100-byte texts an event takes 124 bytes, so 322 events fit: 3 + 322 * 124 =
            // 39,931, and one more would exceed 39,999. A text of the maximum 511 bytes takes 535
            // bytes, so at least one event fits in each part and the outer loop advances.
            int const length = EventList.at(start + count).PackTWNetMessageLength();
            if (bytes + length > MAX_PRIOR_PART_BYTES)
                break;
            bytes += length;
            ++count;
        }
        cTWNetMessage message(static_cast<UWORD>(bytes));
        // The length must be set before packing, since PackTWNetMessage writes nothing when the
        // message is too short for the entry.
        message.SetLength(static_cast<UWORD>(bytes));
        message.mConnectionId = ConnectionId;
        message.mDestination = DestinationHandle;
        message.mSource = GetHandle();
        message.mMethod = DestinationMethod;
        // With 500 such events the first part ends at 322 and is not the last; the second takes
        // 178, reaches 500 and carries the flag that completes the client's list.
        bool const last = start + count >= size;
        message.SetDataBufferUBYTE(BoolToUBYTE(last), 0);
        message.SetDataBufferUWORD(static_cast<UWORD>(count), 1);
        UWORD offset = PRIOR_PART_HEADER_BYTES;
        for (int i = 0; i < count; ++i)
            offset = EventList.at(start + i).PackTWNetMessage(message, offset);
        SyscallSendMessage(message);
        start += count;
    } while (start < size);
}

void cEventLogServer::NewEvent(sTraceEvent Event)
{
    // Runs on the server's thread through the queued connection. The event is appended before the
    // flag is raised, so a tick that sees the flag finds the event in the list.
    mEventQueue.append(Event);
    mEventsPending.store(true);
}

void cEventLogServer::ProcessEventQueue()
{
    // Several Ticked signals may be waiting before this slot runs once; the first drains the list
    // and the later ones return at the empty check.
    mEventsPending.store(false);
    if (mEventQueue.isEmpty())
        return;
    // The server's slots run on its program's main thread, in the application the GUI thread,
    // and another thread may hold the message-poll lock for long (the offline unit is built
    // under it, with its option card's 100 ms power-up wait). The events then stay queued, in
    // order, for a later tick instead of this thread waiting for the lock.
    if (!SyscallMessagesPollTryLock(POLL_LOCK_WAIT_MS)) {
        // Raises the flag again, because it was cleared above and without it ActionTick would not
        // signal the events still queued.
        mEventsPending.store(true);
        return;
    }
    // One lock covers the whole drain, and taking from the front keeps the order in which the
    // events were logged.
    while (!mEventQueue.isEmpty())
        SendEvent(mEventQueue.takeFirst());
    SyscallMessagesPollUnLock();
}

// Takes no lock itself; the caller must hold the message-poll lock, as ProcessEventQueue does.
void cEventLogServer::SendEvent(sTraceEvent const& event)
{
    UWORD const length = event.PackTWNetMessageLength();
    cTWNetMessage message(length);
    message.SetLength(length);
    message.mConnectionId = LOCAL_CONNECTION_ID;
    message.mDestination = GetHandle();
    message.mSource = GetHandle();
    message.mMethod = NEW_EVENT;
    event.PackTWNetMessage(message, 0);
    InformOtherObjects(message);
}

void cEventLogServer::InformEmpty(UWORD method) { InformLinkedWithoutData(*this, method); }

// Addresses one object directly, unlike InformEmpty, which reaches the linked objects.
void cEventLogServer::SendEmpty(UWORD connectionId, UWORD handle, UWORD method)
{
    cTWNetMessage message;
    message.SetLength(0);
    message.mConnectionId = connectionId;
    message.mDestination = handle;
    message.mSource = GetHandle();
    message.mMethod = method;
    SyscallSendMessage(message);
}

void cEventLogServer::LogsCleared() { InformEmpty(LOGS_CLEARED); }
void cEventLogServer::LogsCopied() { InformEmpty(LOGS_COPIED); }

// Sends the finished archive to the requester that EntrypointMessage stored for GET_LOGS_ARCHIVE,
// or tells it that there is none. The temporary file is removed and the stored requester forgotten
// at the end, so each archive is sent once.
void cEventLogServer::LogsArchived(bool Success)
{
    UWORD connectionId = INVALID_CONNECTION_ID;
    UWORD handle = INVALID_HANDLE;
    GetEventLogsReplyInfo(&connectionId, &handle);
    QString const path = cFileLocations::EventLogsTarTempFilePath();
    if (connectionId == INVALID_CONNECTION_ID || handle == INVALID_HANDLE) {
        TRACE_ERR("Invalid reply destination for event log archive");
        // Nobody can receive the archive, so the file is not left behind.
        QFile::remove(path);
        return;
    }
    QFile file(path);
    if (!Success || !file.open(QIODevice::ReadOnly) || file.size() == 0) {
        // An empty file would send no part at all and leave the requester waiting.
        TRACE_ERR("Cannot open logs export file");
        SendEmpty(connectionId, handle, LOGS_ARCHIVE_UNAVAILABLE);
    } else {
        // Counts the bytes still to come after each part; zero tells the client to finish. A file
        // of 100,000 bytes goes out as 39,996, 39,996 and 20,008 bytes, with 60,004, 20,008 and 0
        // remaining.
        qint64 remaining = file.size();
        for (;;) {
            QByteArray const chunk = file.read(MAX_ARCHIVE_PART_DATA);
            if (chunk.isEmpty()) {
                if (remaining != 0)
                    TRACE_ERR("Expected more bytes");
                break;
            }
            remaining -= chunk.size();
            if (remaining < 0)
                remaining = 0;   // the file grew while it was read; the requester stops here
            // At most 4 + 39,996 = 40,000, which fits into a UWORD.
            UWORD const length = static_cast<UWORD>(ARCHIVE_PART_HEADER_BYTES + chunk.size());
            cTWNetMessage message(length);
            message.SetLength(length);
            message.mConnectionId = connectionId;
            message.mDestination = handle;
            message.mSource = GetHandle();
            message.mMethod = LOGS_ARCHIVE_PART;
            message.SetDataBufferULONG(static_cast<ULONG>(remaining), 0);
            memcpy(message.GetDataBuffer() + ARCHIVE_PART_HEADER_BYTES, chunk.constData(),
                   static_cast<size_t>(chunk.size()));
            SyscallSendMessage(message);
            if (remaining == 0) {
                if (!file.atEnd())
                    TRACE_ERR("No bytes remaining but not at end of file");
                break;
            }
        }
    }
    file.close();
    // Forgets the requester, so that a later archive signal without a new request is not sent to
    // it.
    SetEventLogsReplyInfo(INVALID_CONNECTION_ID, INVALID_HANDLE);
    if (QFile::exists(path) && !QFile::remove(path))
        TRACE_ERR("Unable to remove event logs temp file");
}

// Handles the client requests on the message-poll thread. Replies meant for one requester use the
// message's connection and source handle; methods not listed go to the base class.
void cEventLogServer::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case REQUEST_PRIOR_EVENTS:
        SendPriorEventList(message.mConnectionId, message.mSource, PRIOR_EVENTS);
        return;
    case REMOVE_ALL_LOGS:
        if (cBaseEventLogger* logger = cBaseEventLogger::BaseEventLoggerInstance())
            logger->PermanentlyRemoveAllLogs();
        return;
    case COPY_LOGS:
        if (cBaseEventLogger* logger = cBaseEventLogger::BaseEventLoggerInstance())
            logger->CopyEventLogs();
        return;
    case GET_LOGS_ARCHIVE:
        if (cBaseEventLogger* logger = cBaseEventLogger::BaseEventLoggerInstance()) {
            // Stored before archiving starts, because LogsArchived looks up the destination when
            // the logger reports the result.
            SetEventLogsReplyInfo(message.mConnectionId, message.mSource);
            logger->ArchiveEventLogs(cFileLocations::EventLogsTarTempFilePath().toUtf8().constData());
        }
        return;
    case ADD_SUPPRESSION_MARKER:
        TRACE_DIAG("%s", SUPPRESSION_MARKER_TEXT);
        return;
    default:
        cNetObject::EntrypointMessage(message);
        return;
    }
}

// --- cEventLogClient ----------------------------------------------------------------------

cEventLogClient::cEventLogClient(char const* name) : QObject(nullptr), cNetObject(name, NUMBER_OF_PARAMETERS, false, false)
{
    RegisterEventLogMetaTypes();
    // Needed for EventLogPartReceived, whose pointer argument crosses threads through a queued
    // call.
    qRegisterMetaType<cTWNetMessage*>("cTWNetMessage*");
    // The default connection type queues the call when the signal is emitted on a thread other
    // than this object's, so the file writing is done on the owner's thread and not on the
    // message-poll thread.
    connect(this, &cEventLogClient::EventLogPartReceived, this, &cEventLogClient::EventLogPartReceivedSlot);
}

cEventLogClient::~cEventLogClient()
{
    cSyscallMessagesPollLocker lock;
    Unregister();
}

void cEventLogClient::UnregisterAndDeleteLater()
{
    {
        // The lock covers Unregister alone. The destructor runs later from the event loop and
        // takes the lock again.
        cSyscallMessagesPollLocker lock;
        Unregister();
    }
    deleteLater();
}

void cEventLogClient::LinkToServer(char const* serverName, bool includeOldEvents, bool linkCopyControls)
{
    // Set before the links are queued, because PriorPartMessage reads it as soon as the list
    // arrives.
    mExcludeOldEvents = !includeOldEvents;
    char const* client = GetName();
    // New events are linked before the prior list is asked for: an event logged while the
    // links are being made is then either in the prior list or arrives as a new event (the
    // sequence numbers drop the ones that are in both), and none falls between the two.
    QueueLink(serverName, client, NEW_EVENT, false, true);
    // The sync flag is set here: it makes the server send its prior list for this link, without a
    // separate REQUEST_PRIOR_EVENTS.
    QueueLink(serverName, client, PRIOR_EVENTS, true, true);
    QueueLink(serverName, client, LOGS_CLEARED, false, false);
    QueueLink(client, serverName, REMOVE_ALL_LOGS, false, false);
    QueueLink(client, serverName, ADD_SUPPRESSION_MARKER, false, false);
    if (linkCopyControls)
        LinkCopyControls(serverName);
}

void cEventLogClient::LinkCopyControls(char const* serverName)
{
    char const* client = GetName();
    QueueLink(serverName, client, LOGS_COPIED, false, false);
    QueueLink(client, serverName, COPY_LOGS, false, false);
    // The archive request, so that GetEventLogs reaches the server (the archive itself is
    // sent back to the requester directly).
    QueueLink(client, serverName, GET_LOGS_ARCHIVE, false, false);
}

void cEventLogClient::LinkHistoric(char const* serverName) { QueueLink(serverName, GetName(), HISTORIC, true, true); }

void cEventLogClient::InformEmpty(UWORD method) { InformLinkedWithoutData(*this, method); }

void cEventLogClient::RemoveAllEvents() { InformEmpty(REMOVE_ALL_LOGS); }
void cEventLogClient::SafeCopyEvents() { InformEmpty(COPY_LOGS); }
void cEventLogClient::AddSuppressionMarker() { InformEmpty(ADD_SUPPRESSION_MARKER); }

void cEventLogClient::GetEventLogs(QString const& archiveFilePath)
{
    // The transfer state is set up before the request goes out, since parts that arrive while
    // mTransferExpected is false are thrown away. The request reaches the server only over the
    // link made by LinkCopyControls.
    mArchiveFilePath = archiveFilePath;
    mTransferExpected = true;
    mFirstPart = true;
    mTransferFailed = false;
    InformEmpty(GET_LOGS_ARCHIVE);
}

void cEventLogClient::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case NEW_EVENT:
        NewEventMessage(message);
        return;
    case PRIOR_EVENTS:
        // Once the list is complete, further prior parts are ignored, so a repeated answer does
        // not show the old events twice.
        if (!mPriorListComplete.load())
            PriorPartMessage(message);
        return;
    case HISTORIC:
        return;
    case LOGS_CLEARED:
        // The server's logger numbers its events from 0 again.
        mNewestSequenceNumber.store(-1);
        emit EventLogsCleared();
        return;
    case LOGS_COPIED:
        emit EventLogsCopied();
        return;
    case LOGS_ARCHIVE_PART:
        // The slot may run after this handler has returned, so it gets a heap copy of the message,
        // which it owns and deletes.
        emit EventLogPartReceived(new cTWNetMessage(message));
        return;
    case LOGS_ARCHIVE_UNAVAILABLE:
        emit EventLogsReceived(false);
        return;
    default:
        cNetObject::EntrypointMessage(message);
        return;
    }
}

void cEventLogClient::Deliver(sTraceEvent const& event)
{
    // With 7 as the newest number, an event numbered 7 is dropped and 8 is delivered. Events with
    // a negative number do not pass, since the newest number is never below -1.
    if (event.param2 > mNewestSequenceNumber.load()) {
        mNewestSequenceNumber.store(event.param2);
        emit EventOccurred(event);
    }
}

void cEventLogClient::NewEventMessage(cTWNetMessage const& message)
{
    sTraceEvent event;
    bool ok = false;
    event.UnpackTWNetMessage(message, 0, &ok);
    if (!ok) {
        TRACE_ERR("Dropped a malformed event from connection %u handle %u", message.mConnectionId, message.mSource);
        return;
    }
    // Held until the prior list is complete, so that receivers get the older events first.
    if (!mPriorListComplete.load())
        mHeldEvents.append(event);
    else
        Deliver(event);
}

void cEventLogClient::PriorPartMessage(cTWNetMessage const& message)
{
    // The flag and the count are read only after the part is known to hold its 3 header bytes.
    if (!message.HasBytes(0, PRIOR_PART_HEADER_BYTES)) {
        TRACE_ERR("Prior event list part too short: %u bytes", message.GetLength());
        return;
    }
    bool const complete = UBYTEToBool(message.GetDataBufferUBYTE(0));
    UWORD const count = message.GetDataBufferUWORD(1);
    QList<sTraceEvent> events;
    UWORD offset = PRIOR_PART_HEADER_BYTES;
    for (UWORD i = 0; i < count; ++i) {
        sTraceEvent event;
        bool ok = false;
        offset = event.UnpackTWNetMessage(message, offset, &ok);
        // The offset of the next entry depends on this one's text length, so reading cannot go on;
        // the events read so far are still passed on.
        if (!ok) {
            TRACE_ERR("Prior event list part holds %u of its %u events", i, count);
            break;
        }
        // Sets the threshold for the held events: if the list ends at 9, a held event 9 is dropped
        // by Deliver and 10 goes through.
        if (event.param2 > mNewestSequenceNumber.load())
            mNewestSequenceNumber.store(event.param2);
        // A negative number marks an entry from before the logger's start.
        if (mExcludeOldEvents && event.param2 < 0)
            continue;
        events.append(event);
    }
    // Stored before the signal, so a directly connected receiver already sees IsPriorListComplete
    // return the new state.
    mPriorListComplete.store(complete);
    emit PriorEventsOccurred(events, complete);
    if (complete) {
        // Works on a copy with the member already emptied, so the list is not changed while
        // Deliver's receivers run.
        QList<sTraceEvent> const held = mHeldEvents;
        mHeldEvents.clear();
        for (sTraceEvent const& event : held)
            Deliver(event);
    }
}

// Writes one archive part to the target file and deletes the message on every path that received
// one. The file is opened and closed for each part, so no handle stays open between parts.
void cEventLogClient::EventLogPartReceivedSlot(cTWNetMessage* Message)
{
    if (!Message)
        return;
    if (!mTransferExpected) {
        TRACE_ERR("Received unexpected event log data");
        delete Message;
        return;
    }
    if (!Message->HasBytes(0, ARCHIVE_PART_HEADER_BYTES)) {
        TRACE_ERR("Event log archive part too short: %u bytes", Message->GetLength());
        delete Message;
        mTransferExpected = false;
        emit EventLogsReceived(false);
        return;
    }
    ULONG const remaining = Message->GetDataBufferULONG(0);
    QFile file(mArchiveFilePath);
    // The first part truncates, which discards an earlier file of that name; later parts are
    // appended in order of arrival.
    if (mFirstPart) {
        mFirstPart = false;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            TRACE_ERR("Unable to open event log temp file");
            mTransferFailed = true;
        }
    } else if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        mTransferFailed = true;
    }
    // After a failure the remaining parts are still taken but not written, so the transfer ends
    // with a single EventLogsReceived(false) at the last part.
    if (!mTransferFailed) {
        qint64 const length = Message->GetLength() - ARCHIVE_PART_HEADER_BYTES;
        if (file.write(reinterpret_cast<char const*>(Message->GetDataBuffer()) + ARCHIVE_PART_HEADER_BYTES, length) !=
                length ||
            !file.flush()) {
            TRACE_ERR("Unable to write event log temp file");
            mTransferFailed = true;
        }
    }
    delete Message;
    file.close();
    if (remaining == 0) {
        mTransferExpected = false;
        emit EventLogsReceived(!mTransferFailed);
    }
}
