#pragma once
// The event log of a program offered to other programs (and to the program itself) by a
// network object, "Event Log Server", and the client object that links itself to a server,
// receives the server's recent events once (the prior list, possibly in several parts) and
// then every new event, and can ask the server to remove, copy or archive its logs or to log
// the suppression marker.
//
// Methods (parameter n is method 0x1000 + n; words big-endian except inside an event):
//   0x1000 server -> subscribers   one new event in wire form
//   0x1001 server -> requester     prior-list part: last-part flag (1 byte), count (UWORD),
//                                  count events back to back; at most 39,999 bytes
//   0x1002                         reserved (historic link), ignored
//   0x1003 server -> subscribers   the logs were removed
//   0x1004 requester -> server     send the prior list to the sender
//   0x1005 client -> server        remove all logs
//   0x1006 client -> server        copy the logs to the export folder
//   0x1007 server -> subscribers   the logs were copied
//   0x1008 client -> server        archive the logs and send the archive to the sender
//   0x1009 server -> requester     archive part: bytes still to come (u32), then at most
//                                  39,996 bytes of the archive
//   0x100A server -> requester     the archive is not available
//   0x100B client -> server        log the suppression marker
#include "Common/EventLogEntry.h"
#include "TWNet/Core/NetObject.h"

#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QString>
#include <atomic>
#include <vector>

Q_DECLARE_METATYPE(cTWNetMessage*)

namespace EventLogProtocol {
constexpr UWORD NUMBER_OF_PARAMETERS = 12;
constexpr UWORD NEW_EVENT = PARAMETER_BASE + 0x0;
constexpr UWORD PRIOR_EVENTS = PARAMETER_BASE + 0x1;
constexpr UWORD HISTORIC = PARAMETER_BASE + 0x2;
constexpr UWORD LOGS_CLEARED = PARAMETER_BASE + 0x3;
constexpr UWORD REQUEST_PRIOR_EVENTS = PARAMETER_BASE + 0x4;
constexpr UWORD REMOVE_ALL_LOGS = PARAMETER_BASE + 0x5;
constexpr UWORD COPY_LOGS = PARAMETER_BASE + 0x6;
constexpr UWORD LOGS_COPIED = PARAMETER_BASE + 0x7;
constexpr UWORD GET_LOGS_ARCHIVE = PARAMETER_BASE + 0x8;
constexpr UWORD LOGS_ARCHIVE_PART = PARAMETER_BASE + 0x9;
constexpr UWORD LOGS_ARCHIVE_UNAVAILABLE = PARAMETER_BASE + 0xA;
constexpr UWORD ADD_SUPPRESSION_MARKER = PARAMETER_BASE + 0xB;

constexpr int MAX_PRIOR_PART_BYTES = 39999;    // whole 0x1001 message
constexpr int PRIOR_PART_HEADER_BYTES = 3;
constexpr int MAX_ARCHIVE_PART_DATA = 39996;   // file bytes of one 0x1009 message
constexpr int ARCHIVE_PART_HEADER_BYTES = 4;
} // namespace EventLogProtocol

class cEventLogServer : public QObject, public cNetObject
{
    Q_OBJECT
public:
    static constexpr char const* DEFAULT_NAME = "Event Log Server";
    // The text logged for 0x100B.
    static constexpr char const* SUPPRESSION_MARKER_TEXT = "EVENT_LOG_SUPPRESSION_MARKER";
    // How long the server's thread waits for the message-poll lock before it leaves its
    // queued events to the next tick.
    static constexpr int POLL_LOCK_WAIT_MS = 5;

    explicit cEventLogServer(char const* name);
    ~cEventLogServer() override;

    // Links the server's parameters to a client object by name (the server's own link set).
    void LinkToClient(char const* clientName);
    // Starts sending the prior list; only destination method 0x1001 is served.
    void SendPriorEventList(UWORD connectionId, UWORD destinationHandle, UWORD destinationMethod);
    void GetEventLogsReplyInfo(UWORD* connectionId, UWORD* handle);
    void SetEventLogsReplyInfo(UWORD connectionId, UWORD handle);
    // Deletes the archive temporary file when it exists.
    static void CleanUpGetEventLogsTempFile();

    // cNetObject (message-poll thread).
    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

signals:
    void Ticked();

public slots:
    void ProcessEventQueue();
    void NewEvent(sTraceEvent Event);
    void LogsCleared();
    void LogsCopied();
    void LogsArchived(bool Success);
    void SendPriorEventListSlot(QList<sTraceEvent> EventList, UWORD ConnectionId, UWORD DestinationHandle,
                                UWORD DestinationMethod);

private:
    struct sPriorRequest {
        UWORD connectionId;
        UWORD handle;
        UWORD method;
    };
    void SendEvent(sTraceEvent const& event);
    void InformEmpty(UWORD method);
    void SendEmpty(UWORD connectionId, UWORD handle, UWORD method);

    QList<sTraceEvent> mEventQueue;   // server's thread only
    std::atomic<bool> mEventsPending{false};
    QMutex mReplyMutex;
    UWORD mReplyConnectionId = INVALID_CONNECTION_ID;
    UWORD mReplyHandle = INVALID_HANDLE;
    // Prior-list requests handed to the logger and not yet answered: each is answered once.
    QMutex mPriorRequestMutex;
    std::vector<sPriorRequest> mPriorRequests;
};

class cEventLogClient : public QObject, public cNetObject
{
    Q_OBJECT
public:
    explicit cEventLogClient(char const* name);
    ~cEventLogClient() override;
    // Unregisters at once and deletes the object through the event loop.
    void UnregisterAndDeleteLater();

    // Links the client to a server by name: prior list (with the sync), new events, removal
    // notices, and the remove and suppression-marker requests; with linkCopyControls also
    // LinkCopyControls. includeOldEvents false drops entries logged before the server's
    // logger started from the prior list.
    void LinkToServer(char const* serverName, bool includeOldEvents, bool linkCopyControls);
    // Copy request and copied notice, and the archive request.
    void LinkCopyControls(char const* serverName);
    void LinkHistoric(char const* serverName);

    // Owner's thread (each takes the message-poll lock).
    void RemoveAllEvents();
    void SafeCopyEvents();
    void AddSuppressionMarker();
    // Requests the archive of the server's export folder into archiveFilePath;
    // EventLogsReceived(success) ends the transfer.
    void GetEventLogs(QString const& archiveFilePath);

    bool IsPriorListComplete() const { return mPriorListComplete.load(); }
    int NewestSequenceNumberSeen() const { return mNewestSequenceNumber.load(); }

    // cNetObject (message-poll thread).
    void EntrypointMessage(cTWNetMessage& message) override;

signals:
    void EventOccurred(sTraceEvent Event);
    void PriorEventsOccurred(QList<sTraceEvent> Events, bool PriorListComplete);
    void EventLogsCleared();
    void EventLogsCopied();
    void EventLogsReceived(bool Success);
    void EventLogPartReceived(cTWNetMessage* Message);

public slots:
    void EventLogPartReceivedSlot(cTWNetMessage* Message);

private:
    void NewEventMessage(cTWNetMessage const& message);
    void PriorPartMessage(cTWNetMessage const& message);
    void Deliver(sTraceEvent const& event);
    void InformEmpty(UWORD method);
    void RequestLink(char const* source, char const* destination, UWORD parameter, bool sync, bool bidirect);

    std::atomic<bool> mPriorListComplete{false};
    bool mExcludeOldEvents = false;
    QString mArchiveFilePath;
    bool mTransferFailed = false;
    bool mTransferExpected = false;
    bool mFirstPart = true;
    QList<sTraceEvent> mHeldEvents;   // message-poll thread only
    // Written on the message-poll thread only. Starts below every number a logger gives a new
    // event (0, 1, ...), so that the first event of a logger's run is delivered too.
    std::atomic<int> mNewestSequenceNumber{-1};
};
