#pragma once
// The program's event logger. It runs on a thread of its own, accepts events from any
// thread (the report operations behind the trace functions), keeps the 1000 most recent
// events in memory, appends them once a second to a text log file that is rotated when it
// has reached 25,001 bytes (generations ".1", newest, to ".10", oldest), reads the newest
// files back when it starts, and on request hands out a copy of its recent events, removes
// its own logs, copies the log folder to an export folder or packs the export folder into a
// gzip tar archive.
#include "Common/EventLogEntry.h"
#include "Common/Qt/ThreadController.h"
#include "TWNet/Core/Trace.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWaitCondition>
#include <atomic>

class QFile;

class cBaseEventLogger : public cThreadWorker, public cEventLogger
{
    Q_OBJECT
public:
    static constexpr UWORD MAX_RECENT_ENTRY_AMOUNT = 1000;

    // Publishes itself as the program's logger (cEventLogger::Instance); the destructor
    // withdraws it again.
    cBaseEventLogger();
    ~cBaseEventLogger() override;

    // The published logger, or null (with "Event Logger has not been created yet!" on the
    // Qt debug log).
    static cBaseEventLogger* BaseEventLoggerInstance();
    // The program's file logger: the "EventLogs" folder of the current unit type, the base
    // name "SystemManagerEventLog.log" followed by this copy's instance suffix, and the
    // "ExportedEventLogs" folder in the home folder.
    static cBaseEventLogger* CreateEventLogger();

    // Blocks until InitOnThread has finished (at once when it has).
    void WaitForInitComplete();
    bool IsInitComplete();

    // Any thread: builds the entry (time stamp taken here, text cut to 511 bytes) and queues
    // it to the logger thread.
    void AddEvent(char const* text, EventLogger::eEventLogLevel level, int param1);
    bool CheckIfMaxReached() const { return mRecentCount.load() >= MAX_RECENT_ENTRY_AMOUNT; }

    // Operations (any thread); each only queues its request to the logger thread.
    void InitOnThread() override;
    void EventLoggerReportEvent(char const* text) override;
    void EventLoggerReportHistory(char const* text) override;
    void EventLoggerReportNotification(char const* text) override;
    void EventLoggerReportErrorEvent(char const* text) override;
    void EventLoggerReportExplicitErrorEvent(char const* text) override;
    // Answered on the logger thread by SendPriorEventList with a copy of the recent list.
    virtual void RequestPriorEventList(UWORD connectionId, UWORD destinationHandle, UWORD destinationMethod);
    bool ErrorEventsOccurred() override { return mErrorOccurred.load(); }
    // Answered by EventLogsCleared.
    void PermanentlyRemoveAllLogs() override;
    // Answered by EventLogsCopied.
    void CopyEventLogs() override;
    // Answered by EventLogsArchived(success).
    void ArchiveEventLogs(char const* archiveFilePath) override;

protected:
    // Logger thread only.
    virtual void InsertEventToList(sTraceEvent event);
    virtual void PermanentlyRemoveAllLogsSlot();
    virtual void CopyEventLogsSlot();
    virtual void ArchiveEventLogsSlot(QString archiveFilePath);

signals:
    void EventOccurred(sTraceEvent Event);
    void EventLogsCleared();
    void EventLogsCopied();
    void EventLogsArchived(bool Success);
    void SendPriorEventList(QList<sTraceEvent> EventList, UWORD ConnectionId, UWORD DestinationHandle,
                            UWORD DestinationMethod);

    void AddEventSignal(sTraceEvent Event);
    void PermanentlyRemoveAllLogsSignal();
    void CopyEventLogsSignal();
    void ArchiveEventLogsSignal(QString EventLogArchiveFilePath);
    void RequestPriorEventListSignal(UWORD ConnectionId, UWORD DestinationHandle, UWORD DestinationMethod);

private slots:
    void AddEventSlot(sTraceEvent event);
    void RequestPriorEventListSlot(UWORD connectionId, UWORD destinationHandle, UWORD destinationMethod);

protected:
    // The base part of InitOnThread: the 1000 ms timer (or the interval given).
    void StartFlushTimer(int intervalMs);
    // The base part of removing all logs: empty list, flags cleared, EventLogsCleared.
    void ClearRecentEvents();
    void SetRecentCount() { mRecentCount.store(static_cast<UWORD>(mRecentEvents.size())); }
    void MarkInitComplete();

    QList<sTraceEvent> mRecentEvents;
    bool mEventsPending = false;
    std::atomic<bool> mErrorOccurred{false};
    int mTimerId = 0;
    int mNextSequenceNumber = 0;

private:
    std::atomic<UWORD> mRecentCount{0};
    QMutex mInitMutex;
    QWaitCondition mInitWait;
    bool mInitComplete = false;
};

class cFileEventLogger : public cBaseEventLogger
{
    Q_OBJECT
public:
    static constexpr qint64 ROTATE_SIZE = 25001;   // rotate once the main file has this many bytes
    static constexpr int MAX_GENERATIONS = 10;

    // flushIntervalMs: how often pending events are written (once a second in the program).
    cFileEventLogger(QDir logFolder, QString baseName, QDir exportFolder, int flushIntervalMs = 1000);
    ~cFileEventLogger() override;

    // From another thread: write what is pending and close the log files for good; returns
    // when that is done. On the logger thread itself it releases at once.
    void PublicReleaseFiles();

    QString MainFilePath() const { return mMainFileInfo.absoluteFilePath(); }
    // This logger's own files that exist: the main file and generations 1 to 10, sorted by
    // name in descending order (so the last two are generation 1 and the main file).
    QStringList ListLogFiles() const;

    void InitOnThread() override;

protected:
    void timerEvent(QTimerEvent* event) override;
    void InsertEventToList(sTraceEvent event) override;
    void PermanentlyRemoveAllLogsSlot() override;
    void CopyEventLogsSlot() override;
    void ArchiveEventLogsSlot(QString archiveFilePath) override;

signals:
    void RequestingReleaseFiles();

private slots:
    void ReleaseFile();

private:
    void Flush();
    bool Rotate();
    QString RotateFile(int generation, int maximum);
    void ReopenMainFile();
    void ReadLogFiles();
    void CloseMainFile();

    QDir mLogFolder;
    QString mBaseName;
    QDir mExportFolder;
    QFileInfo mMainFileInfo;
    QFile* mMainFile = nullptr;
    u32 mWrittenCount = 0;
    std::atomic<bool> mReleased{false};
    bool mReading = false;
    int mFlushIntervalMs;
};

class cEventLoggerController : public cThreadController
{
    Q_OBJECT
public:
    // Creates the controller with the program's logger (CreateEventLogger), waits until the
    // logger has read its files back and returns the controller. The caller owns it and
    // deletes it last at shutdown.
    static cEventLoggerController* InitEventLogger();

    cEventLoggerController();
    // Runs the given logger (which it then owns) on the controller's thread.
    explicit cEventLoggerController(cBaseEventLogger* logger);
    // Withdraws the logger, quits and joins the thread; the thread's end deletes the logger
    // (which writes what is pending and closes its files).
    ~cEventLoggerController() override;

    cBaseEventLogger* Logger() const { return mLogger; }

private:
    void Start();
    cBaseEventLogger* mLogger;
};

// The instance suffix of this running copy for its log file name: empty for the first copy,
// ".instance2" ... ".instance9" for the next ones, ".instance10" when all nine are taken.
// The number is held by a 1-byte shared-memory segment for the life of the process; a
// segment left behind by a copy that crashed is cleared. The result is computed once.
QString CreateUniqueLoggingSuffixForApp();

// Copies the source folder's files and sub-folders into the destination (created when
// missing). A file that already exists at the destination is not overwritten and counts as a
// failure; errorText receives the reason.
bool CopyDirectoryRecursively(QString const& source, QString const& destination, QString& errorText);
