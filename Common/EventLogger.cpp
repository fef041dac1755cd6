/*
 * Collects trace events from other threads, keeps the latest in memory and writes them to a
 * rotating log file. The report calls build an entry and emit a signal; queued connections carry
 * it to the logger's thread, where list and files are handled without a lock. There the entry is
 * numbered and listed, and a timer tick appends whatever the files do not hold yet. Start-up must
 * rotate, then read old entries back, before it reports itself complete. Shutdown goes the other
 * way: withdraw the logger, drain its queue, flush, close. The helpers at the end choose a log
 * name per running copy and copy folders.
 */
#include "EventLogger.h"

#include "Common/ArchiveManager.h"
#include "Common/FileLocations.h"

#include <QFile>
#include <QSharedMemory>
#include <QTextStream>
#include <QThread>
#include <QTimerEvent>
#include <algorithm>

namespace {
// The application's short version, part of the instance-numbering segment names.
QString const kApplicationShortVersion = QStringLiteral("V1.31");

// A valid line is at most some 2,600 characters (511 text bytes, each "&" escaped to five);
// anything longer is read in pieces, which do not parse and are skipped.
constexpr qint64 kMaxLineLength = 8192;

// Set by the constructor and cleared by Withdraw. A later logger simply replaces an earlier one
// here.
std::atomic<cBaseEventLogger*> gBaseEventLogger{nullptr};

// Withdraws the logger from the trace functions when it is still the published one.
void Withdraw(cBaseEventLogger* logger)
{
    // A failed exchange overwrites its first argument with the value found, so a local copy is
    // passed.
    cBaseEventLogger* expected = logger;
    // Several destructors call this for the same logger. The first call clears the pointer and
    // later ones return here, as does the call for a logger that a newer one has replaced.
    if (!gBaseEventLogger.compare_exchange_strong(expected, nullptr))
        return;
    if (cEventLogger::Instance() == static_cast<cEventLogger*>(logger))
        cEventLogger::SetInstance(nullptr);
}
} // namespace

// --- cBaseEventLogger ---------------------------------------------------------------------

cBaseEventLogger::cBaseEventLogger() : cThreadWorker(nullptr)
{
    // Queued connections store copies of their arguments, which Qt can do only for registered
    // types, so this comes before the first report can be made.
    RegisterEventLogMetaTypes();
    mRecentEvents.reserve(MAX_RECENT_ENTRY_AMOUNT);
    // The request paths are connected here rather than on the thread, so that reports made
    // between publication and the thread's start are queued (and handled after the start-up
    // read-back) instead of being lost.
    connect(this, &cBaseEventLogger::AddEventSignal, this, &cBaseEventLogger::AddEventSlot, Qt::QueuedConnection);
    // The slot is virtual: the call through the base class pointer still reaches the override in
    // cFileEventLogger. The same holds for the copy and archive slots below.
    connect(this, &cBaseEventLogger::PermanentlyRemoveAllLogsSignal, this,
            &cBaseEventLogger::PermanentlyRemoveAllLogsSlot, Qt::QueuedConnection);
    connect(this, &cBaseEventLogger::CopyEventLogsSignal, this, &cBaseEventLogger::CopyEventLogsSlot,
            Qt::QueuedConnection);
    connect(this, &cBaseEventLogger::ArchiveEventLogsSignal, this, &cBaseEventLogger::ArchiveEventLogsSlot,
            Qt::QueuedConnection);
    connect(this, &cBaseEventLogger::RequestPriorEventListSignal, this,
            &cBaseEventLogger::RequestPriorEventListSlot, Qt::QueuedConnection);
    gBaseEventLogger.store(this);
    cEventLogger::SetInstance(this);
}

cBaseEventLogger::~cBaseEventLogger() { Withdraw(this); }

cBaseEventLogger* cBaseEventLogger::BaseEventLoggerInstance()
{
    // Loaded once, so that the pointer tested is also the one returned even if another thread
    // withdraws the logger in between.
    cBaseEventLogger* logger = gBaseEventLogger.load();
    if (!logger)
        qDebug("Event Logger has not been created yet!");
    return logger;
}

cBaseEventLogger* cBaseEventLogger::CreateEventLogger()
{
    // The suffix follows the complete base name, and generation numbers follow the suffix: the
    // second copy's newest rotated file is "SystemManagerEventLog.log.instance2.1".
    return new cFileEventLogger(QDir(cFileLocations::EventLogDirectory()),
                                cFileLocations::SystemManagerEventLogFileName() + CreateUniqueLoggingSuffixForApp(),
                                QDir(cFileLocations::EventExportDirectory()));
}

void cBaseEventLogger::WaitForInitComplete()
{
    QMutexLocker lock(&mInitMutex);
    // The wait gives up the mutex while it sleeps, and the loop tests the flag again after a
    // wake-up without cause. Calling this on the logger's own thread before start-up is done would
    // block the code that sets the flag.
    while (!mInitComplete)
        mInitWait.wait(&mInitMutex);
}

bool cBaseEventLogger::IsInitComplete()
{
    QMutexLocker lock(&mInitMutex);
    return mInitComplete;
}

void cBaseEventLogger::MarkInitComplete()
{
    // The flag changes under the mutex, so a waiter cannot miss the wake-up between testing the
    // flag and going to sleep.
    QMutexLocker lock(&mInitMutex);
    mInitComplete = true;
    mInitWait.wakeAll();
}

void cBaseEventLogger::StartFlushTimer(int intervalMs)
{
    // An id of 0 means no timer is running. A second call keeps the first timer and its interval.
    // Qt requires the call to come from the logger's own thread.
    if (!mTimerId)
        mTimerId = startTimer(intervalMs, Qt::CoarseTimer);
}

void cBaseEventLogger::InitOnThread()
{
    StartFlushTimer(1000);
    MarkInitComplete();
}

void cBaseEventLogger::AddEvent(char const* text, EventLogger::eEventLogLevel level, int param1)
{
    sTraceEvent event;
    event.time = QDateTime::currentDateTime();
    event.SetText(text);
    event.level = level;
    event.param1 = param1;
    // Only a placeholder: AddEventSlot gives the number on the logger's thread, in order of
    // arrival, so the counter needs no lock.
    event.param2 = 0;
    emit AddEventSignal(event);
}

void cBaseEventLogger::EventLoggerReportEvent(char const* text) { AddEvent(text, EventLogger::EVENT_LOG_LEVEL_EVENT, -1); }
void cBaseEventLogger::EventLoggerReportHistory(char const* text)
{
    AddEvent(text, EventLogger::EVENT_LOG_LEVEL_HISTORY, -1);
}
void cBaseEventLogger::EventLoggerReportNotification(char const* text)
{
    AddEvent(text, EventLogger::EVENT_LOG_LEVEL_NOTIFICATION, -1);
}
void cBaseEventLogger::EventLoggerReportErrorEvent(char const* text)
{
    AddEvent(text, EventLogger::EVENT_LOG_LEVEL_ERROR, -1);
}
void cBaseEventLogger::EventLoggerReportExplicitErrorEvent(char const* text)
{
    AddEvent(text, EventLogger::EVENT_LOG_LEVEL_EXPLICIT_ERROR, -1);
}

void cBaseEventLogger::RequestPriorEventList(UWORD connectionId, UWORD destinationHandle, UWORD destinationMethod)
{
    emit RequestPriorEventListSignal(connectionId, destinationHandle, destinationMethod);
}

void cBaseEventLogger::PermanentlyRemoveAllLogs() { emit PermanentlyRemoveAllLogsSignal(); }
void cBaseEventLogger::CopyEventLogs() { emit CopyEventLogsSignal(); }
void cBaseEventLogger::ArchiveEventLogs(char const* archiveFilePath)
{
    // The text is converted into a QString here, so the caller's buffer need not outlive the
    // queued request. Null becomes an empty path.
    emit ArchiveEventLogsSignal(QString::fromUtf8(archiveFilePath ? archiveFilePath : ""));
}

void cBaseEventLogger::AddEventSlot(sTraceEvent event)
{
    event.param2 = mNextSequenceNumber++;
    InsertEventToList(event);
    // Set after the insertion, because inserting into a full list may flush and clear this flag
    // while the new entry is still unwritten.
    mEventsPending = true;
    // Stays set until the logs are cleared, even when the error entry itself has dropped out of
    // the list.
    if (EventLogger::IsErrorLevel(event.level))
        mErrorOccurred.store(true);
    emit EventOccurred(event);
}

void cBaseEventLogger::InsertEventToList(sTraceEvent event)
{
    if (mRecentEvents.size() >= MAX_RECENT_ENTRY_AMOUNT)
        mRecentEvents.removeFirst();
    mRecentEvents.append(event);
    // The atomic copy of the size lets CheckIfMaxReached answer on other threads without touching
    // the list.
    SetRecentCount();
}

void cBaseEventLogger::RequestPriorEventListSlot(UWORD connectionId, UWORD destinationHandle,
                                                 UWORD destinationMethod)
{
    emit SendPriorEventList(mRecentEvents, connectionId, destinationHandle, destinationMethod);
}

void cBaseEventLogger::ClearRecentEvents()
{
    mRecentEvents.clear();
    SetRecentCount();
    mEventsPending = false;
    mErrorOccurred.store(false);
    emit EventLogsCleared();
}

void cBaseEventLogger::PermanentlyRemoveAllLogsSlot() { ClearRecentEvents(); }
void cBaseEventLogger::CopyEventLogsSlot() {}
// With no files to pack, the answer is failure, so that a requester still hears back.
void cBaseEventLogger::ArchiveEventLogsSlot(QString) { emit EventLogsArchived(false); }

// --- cFileEventLogger ---------------------------------------------------------------------

cFileEventLogger::cFileEventLogger(QDir logFolder, QString baseName, QDir exportFolder, int flushIntervalMs)
    : mLogFolder(logFolder),
      mBaseName(baseName),
      mExportFolder(exportFolder),
      mMainFileInfo(logFolder, baseName),
      mFlushIntervalMs(flushIntervalMs > 0 ? flushIntervalMs : 1000)
{
    // Queued, so that a release asked for by another thread runs on the logger's thread, behind
    // the entries already waiting there.
    connect(this, &cFileEventLogger::RequestingReleaseFiles, this, &cFileEventLogger::ReleaseFile,
            Qt::QueuedConnection);
}

cFileEventLogger::~cFileEventLogger()
{
    // Done before the files close; the base destructor would withdraw the logger only after this
    // class's part is gone.
    Withdraw(this);
    if (!mReleased.load())
        ReleaseFile();
    delete mMainFile;
}

QStringList cFileEventLogger::ListLogFiles() const
{
    // Only this logger's own names: the base name and its generations. Other running copies
    // log under the base name with a further suffix (".instance2" ...), which must never be
    // read or removed here.
    QStringList files;
    QString const main = MainFilePath();
    if (QFileInfo::exists(main))
        files << main;
    // Every number is tested, so a gap in the generations does not hide the files behind it.
    for (int g = 1; g <= MAX_GENERATIONS; ++g) {
        QString const name = main + QLatin1Char('.') + QString::number(g);
        if (QFileInfo::exists(name))
            files << name;
    }
    // Text order, not number order: with all files present the result runs .9, .8 down to .2, then
    // .10, .1 and the main file.
    std::sort(files.begin(), files.end(), [](QString const& a, QString const& b) { return a > b; });
    return files;
}

void cFileEventLogger::InitOnThread()
{
    // Null until the thread starts; Flush, Rotate and ReopenMainFile allow for that.
    if (!mMainFile)
        mMainFile = new QFile(MainFilePath());
    StartFlushTimer(mFlushIntervalMs);
    if (!mLogFolder.exists() && !QDir().mkpath(mLogFolder.absolutePath()))
        TRACE_ERR("Could not create event log folder %s", qPrintable(mLogFolder.absolutePath()));
    // A main file left full by the last run becomes generation 1 first, so the read-back takes it
    // from there and new entries start an empty file.
    Rotate();
    ReadLogFiles();
    // Comes last, so that whoever waited finds the list filled.
    MarkInitComplete();
}

void cFileEventLogger::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != mTimerId) {
        cBaseEventLogger::timerEvent(event);
        return;
    }
    if (!mEventsPending)
        return;
    Flush();
    // Flush checks the size only at some entries, so the file may have reached the limit since.
    // Rotate leaves it closed, hence the reopening.
    if (Rotate())
        ReopenMainFile();
}

void cFileEventLogger::InsertEventToList(sTraceEvent event)
{
    // mWrittenCount is the number of entries at the front of the list that the files already hold,
    // so dropping the first entry must lower it. With 1000 entries and 990 written, the drop
    // leaves 999 and 989; after the append, indexes 989 to 999 are pending, the ten from before
    // and the new one.
    if (mRecentEvents.size() >= MAX_RECENT_ENTRY_AMOUNT) {
        if (mWrittenCount > 0) {
            --mWrittenCount;   // the entry about to be dropped is in the files already
        } else if (!mReading) {
            // None of the entries is written yet, so they go to the file before the oldest is
            // dropped. During read-back this is skipped, since the entries come from the files.
            Flush();
            // If the flush wrote nothing the count is still 0, and lowering an unsigned 0 would
            // wrap around.
            if (mWrittenCount > 0)
                --mWrittenCount;
        }
    }
    cBaseEventLogger::InsertEventToList(event);
}

void cFileEventLogger::Flush()
{
    // Returning here leaves mEventsPending set, so the entries still count as unwritten.
    if (mReading || !mMainFile || !mMainFile->isOpen() || !(mMainFile->openMode() & QIODevice::WriteOnly))
        return;
    QTextStream stream(mMainFile);
    stream.setCodec("UTF-8");
    bool rotated = false;
    bool failed = false;
    // Starts at the first entry the files lack. From 989 to 999, the size is checked once, at 990.
    for (int i = static_cast<int>(mWrittenCount); i < mRecentEvents.size(); ++i) {
        stream << mRecentEvents.at(i);
        if (i % 10 == 0 && Rotate()) {
            rotated = true;
            if (!mMainFile->open(QIODevice::ReadWrite | QIODevice::Text)) {
                TRACE_ERR("Failed to open log file");
                mWrittenCount = static_cast<u32>(i + 1);
                failed = true;   // the rest stays in memory, to be written once the file opens
                break;
            }
            mMainFile->seek(mMainFile->size());
        }
        // Raised entry by entry, so that leaving the loop early neither repeats nor skips an entry
        // later.
        mWrittenCount = static_cast<u32>(i + 1);
    }
    if (failed)
        return;
    mEventsPending = false;
    if (rotated)
        ReopenMainFile();
    mMainFile->flush();
}

bool cFileEventLogger::Rotate()
{
    // The size of the main file: the open file's, else the file's on disk (a missing file
    // counts as 0 bytes). The file is not opened just for this, so that no read-only handle
    // is left behind for a later flush to write into.
    qint64 const size = (mMainFile && mMainFile->isOpen()) ? mMainFile->size() : QFileInfo(MainFilePath()).size();
    // After a return of true the main file is closed and its name is free for a new file, unless a
    // rename failed; the caller has to open it again.
    if (size < ROTATE_SIZE)
        return false;
    // An open handle would either block the rename or go on writing to the file under its new
    // name, depending on the platform.
    CloseMainFile();
    RotateFile(0, MAX_GENERATIONS);
    return true;
}

// Frees the name of one generation by moving its file to the next, and returns that name. The
// recursion runs first, because QFile::rename does not replace an existing file. With the main
// file, .1 and .2 present, it finds .3 free, then moves .2 to .3, .1 to .2 and the main file to
// .1. With all ten present, .10 is deleted first.
QString cFileEventLogger::RotateFile(int generation, int maximum)
{
    QString name = MainFilePath();
    if (generation != 0)
        name += QLatin1Char('.') + QString::number(generation);
    if (QFileInfo::exists(name)) {
        if (generation >= maximum) {
            QFile::remove(name);
        } else {
            QString const next = RotateFile(generation + 1, maximum);
            if (!QFile::rename(name, next))
                TRACE_ERR("Failed to move file while rotating event logs");
        }
    }
    return name;
}

void cFileEventLogger::CloseMainFile()
{
    if (mMainFile && mMainFile->isOpen())
        mMainFile->close();
}

void cFileEventLogger::ReopenMainFile()
{
    if (!mMainFile)
        return;
    CloseMainFile();
    // ReadWrite creates a missing file and keeps the content of an existing one; WriteOnly alone
    // would empty it.
    if (!mMainFile->open(QIODevice::ReadWrite | QIODevice::Text)) {
        TRACE_ERR("Failed to open log file: %s\n%s", qPrintable(mMainFile->fileName()),
                  qPrintable(mMainFile->errorString()));
        return;
    }
    // The position after opening is 0, where writing would overwrite the oldest entries.
    mMainFile->seek(mMainFile->size());
}

void cFileEventLogger::ReadLogFiles()
{
    CloseMainFile();
    QStringList const files = ListLogFiles();
    // Keeps InsertEventToList from flushing while the list fills, which would write the entries
    // read back into the files a second time.
    mReading = true;
    mRecentEvents.clear();
    // The last two names in the list, normally generation 1 and then the main file, so older
    // entries come first. qMax covers a list of one file or none.
    for (int i = qMax(0, files.size() - 2); i < files.size(); ++i) {
        QFile file(files.at(i));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            TRACE_ERR("Could not open file %s", qPrintable(files.at(i)));
            continue;
        }
        QTextStream in(&file);
        in.setCodec("UTF-8");
        int unreadable = 0;
        while (!in.atEnd()) {
            QString const line = in.readLine(kMaxLineLength);
            sTraceEvent event;
            event.time = QDateTime();
            event.level = EventLogger::EVENT_LOG_LEVEL_HISTORY;
            event.param1 = 0;
            event.param2 = 0;
            if (!ReadEventLogLine(line, event)) {
                // Counted and reported once per file, so that a damaged file does not flood the
                // log with messages about itself.
                ++unreadable;
                continue;
            }
            InsertEventToList(event);
        }
        file.close();
        if (unreadable)
            TRACE_ERR("Skipped %d unreadable lines of event log %s", unreadable, qPrintable(files.at(i)));
    }
    int const n = mRecentEvents.size();
    // All entries now in the list came from the files, so none is pending. This also replaces
    // whatever InsertEventToList did to the count meanwhile.
    mWrittenCount = static_cast<u32>(n);
    // After the logs were removed n is 0, and numbering starts again from 0.
    if (mNextSequenceNumber > n)
        mNextSequenceNumber = n;
    // Entries read back get negative numbers that end at -1: three entries become -3, -2 and -1,
    // and at start-up the first new event follows with 0.
    for (int i = 0; i < n; ++i)
        mRecentEvents[i].param2 = i - n;
    // Needed when no line was read: no insertion has then updated the count since the list was
    // emptied.
    SetRecentCount();
    ReopenMainFile();
    mReading = false;
}

void cFileEventLogger::PermanentlyRemoveAllLogsSlot()
{
    // Some platforms refuse to remove a file that is still open.
    CloseMainFile();
    for (QString const& file : ListLogFiles())
        if (!QFile::remove(file))
            TRACE_ERR("Failed to remove event log %s", qPrintable(file));
    // Takes every dump file directly in the log folder, whichever running copy it belongs to;
    // sub-folders are left alone.
    QFileInfoList const dumps = mLogFolder.entryInfoList(QStringList() << QStringLiteral("*.dmp"), QDir::Files);
    for (QFileInfo const& dump : dumps)
        QFile::remove(dump.absoluteFilePath());
    if (!dumps.isEmpty())
        TRACE_DIAG("Removed %d dump files from %s", dumps.size(), qPrintable(mLogFolder.absolutePath()));
    cBaseEventLogger::PermanentlyRemoveAllLogsSlot();
    // Finds nothing to read once the files are gone, so it sets the written count and the
    // numbering back to 0 and opens a new main file.
    ReadLogFiles();
}

void cFileEventLogger::CopyEventLogsSlot()
{
    // Brings the files up to date, so that the copy includes entries reported since the last timer
    // tick.
    if (mEventsPending)
        Flush();
    QString error;
    if (!CopyDirectoryRecursively(mLogFolder.absolutePath(), mExportFolder.absolutePath(), error))
        TRACE_ERR("%s", qPrintable(error));
    emit EventLogsCopied();
}

void cFileEventLogger::ArchiveEventLogsSlot(QString archiveFilePath)
{
    // The entries are named from the export folder's parent, so they begin with its name.
    bool const written = cArchiveManager::ArchiveDirectory(mExportFolder.absolutePath(), archiveFilePath,
                                                           cArchiveManager::GZIP_COMPRESSION, nullptr);
    // Removed whether or not the archive was written: CopyDirectoryRecursively does not overwrite,
    // so files left here would make the next export fail.
    if (!QDir(mExportFolder.absolutePath()).removeRecursively())
        TRACE_ERR("Failed to remove export directory");
    // A file left at the path by an earlier run does not count when this archive failed.
    emit EventLogsArchived(written && QFileInfo::exists(archiveFilePath));
}

void cFileEventLogger::ReleaseFile()
{
    if (mReleased.load())
        return;
    // Qt can stop a timer only from the thread its object lives in. The destructor may run
    // elsewhere, and then this step is left out.
    if (mTimerId && thread() == QThread::currentThread()) {
        killTimer(mTimerId);
        mTimerId = 0;
    }
    if (mEventsPending) {
        Flush();
        Rotate();
    }
    CloseMainFile();
    // Set last, because PublicReleaseFiles takes it as the sign that the files are closed.
    mReleased.store(true);
}

void cFileEventLogger::PublicReleaseFiles()
{
    if (mReleased.load())
        return;
    // On the logger's own thread, waiting for a queued call would block the loop that must deliver
    // it; with the thread stopped, nothing would deliver it. Both cases release directly.
    if (thread() == QThread::currentThread() || !thread()->isRunning()) {
        ReleaseFile();
        return;
    }
    emit RequestingReleaseFiles();
    while (!mReleased.load())
        QThread::msleep(1);
}

// --- cEventLoggerController ---------------------------------------------------------------

cEventLoggerController* cEventLoggerController::InitEventLogger()
{
    auto* controller = new cEventLoggerController;
    controller->mLogger->WaitForInitComplete();
    return controller;
}

cEventLoggerController::cEventLoggerController() : cEventLoggerController(cBaseEventLogger::CreateEventLogger()) {}

cEventLoggerController::cEventLoggerController(cBaseEventLogger* logger)
    : cThreadController(QThread::NormalPriority), mLogger(logger)
{
    // Qt does not move an object with a parent to another thread.
    mLogger->setParent(nullptr);
    SetThreadWorkerAndStartThread(mLogger);
}

// The order matters: with the logger withdrawn first, the queue can run empty. The blocking call
// is skipped on the logger's own thread, where it would deadlock, and when the thread is not
// running, where it would not return.
cEventLoggerController::~cEventLoggerController()
{
    // Reports from now on go to the console only; the logger is deleted as its thread ends.
    Withdraw(mLogger);
    // Entries still queued to the logger's thread would be dropped with its event queue when
    // it quits: a blocking call queued behind them returns once every one has been handled,
    // and the logger's end writes them.
    if (Thread()->isRunning() && QThread::currentThread() != Thread())
        QMetaObject::invokeMethod(mLogger, [] {}, Qt::BlockingQueuedConnection);
}

// --- helpers ------------------------------------------------------------------------------

QString CreateUniqueLoggingSuffixForApp()
{
    static QMutex mutex;
    static bool computed = false;
    static QString suffix;
    static QSharedMemory held;   // holds this copy's number for the life of the process
    QMutexLocker lock(&mutex);
    if (computed)
        return suffix;
    computed = true;
    // The result when the loop finds no free number from 1 to 9.
    suffix = QStringLiteral(".instance%1").arg(10);
    for (int n = 1; n <= 9; ++n) {
        // The version is part of the key, so copies of different versions count separately. Their
        // log folders contain the version too, so two copies with number 1 do not share a file.
        QString const key = QStringLiteral("ZRXSystemManagerLog %1 %2").arg(kApplicationShortVersion).arg(n);
        {
            // A segment left by a copy that crashed has no process attached: attaching and
            // detaching again lets the system discard it.
            QSharedMemory probe(key);
            if (probe.attach(QSharedMemory::ReadOnly))
                probe.detach();
        }
        {
            // A segment that can still be attached after the first probe is in use by a live
            // process.
            QSharedMemory probe(key);
            if (probe.attach(QSharedMemory::ReadOnly)) {
                probe.detach();
                continue;   // another running copy holds n
            }
        }
        held.setKey(key);
        // Only AlreadyExists moves on to the next number; after another error n is used without a
        // segment to hold it.
        if (!held.create(1, QSharedMemory::ReadWrite) && held.error() == QSharedMemory::AlreadyExists)
            continue;   // a copy starting at the same moment took n first
        suffix = n == 1 ? QString() : QStringLiteral(".instance%1").arg(n);
        break;
    }
    return suffix;
}

// Works depth first: sub-folders, then the folder itself, then its files. The first failure ends
// the whole copy, and what was copied until then stays in place.
bool CopyDirectoryRecursively(QString const& source, QString const& destination, QString& errorText)
{
    QDir const from(source);
    QDir const to(destination);
    QString const destinationPath = to.absolutePath();
    for (QString const& sub : from.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QString const subPath = from.absoluteFilePath(sub);
        if (QDir(subPath).absolutePath() == destinationPath)
            continue;   // never copy the destination into itself
        if (!CopyDirectoryRecursively(subPath, to.absoluteFilePath(sub), errorText))
            return false;
    }
    // Also reached for a source folder without files, so empty folders appear in the copy as well.
    if (!to.exists() && !QDir().mkpath(destinationPath)) {
        errorText = QStringLiteral("Failed to create directory '%1'").arg(destination);
        return false;
    }
    // QDir leaves hidden files out unless asked for them, so they are not copied.
    for (QString const& name : from.entryList(QDir::Files)) {
        QString const sourceFile = from.absoluteFilePath(name);
        QString const destinationFile = to.absoluteFilePath(name);
        QFile file(sourceFile);
        if (!file.copy(destinationFile)) {
            errorText = QStringLiteral("Failed to copy file '%1' to '%2' %3")
                            .arg(sourceFile, destinationFile, file.errorString());
            return false;
        }
    }
    return true;
}
