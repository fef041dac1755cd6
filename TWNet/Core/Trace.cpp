#include "Trace.h"

#include <QDebug>
#include <QThread>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

QMutex TraceMutex(QMutex::Recursive);

namespace {
std::atomic<cEventLogger*> gEventLogger{nullptr};
// Trace calls between taking the logger and returning from it, counted before the logger is
// taken, so that SetInstance can wait until none can still reach the logger it replaced
// (which its owner is about to destroy). The thread's own count lets a logger be replaced
// from inside a report without waiting for itself.
std::atomic<int> gCallersInside{0};
thread_local int tCallersInside = 0;

struct sInsideLogger {
    sInsideLogger()
    {
        ++tCallersInside;
        gCallersInside.fetch_add(1);
    }
    ~sInsideLogger()
    {
        gCallersInside.fetch_sub(1);
        --tCallersInside;
    }
    sInsideLogger(sInsideLogger const&) = delete;
    sInsideLogger& operator=(sInsideLogger const&) = delete;
};

enum class eLog { None, Event, Notification, Error, History };

void Emit(char const* prefix, bool console, eLog log, char const* file, int line,
          char const* format, va_list args)
{
    char message[TRACE_BUFFER_SIZE];
    vsnprintf(message, sizeof(message), format, args);

    std::string whole;
    if (console || log == eLog::Error) {
        whole.reserve(strlen(message) + 64);
        whole += prefix;
        whole += message;
        whole += TRACE_LOCATION_MARK;
        whole += file ? file : "";
        whole += ":";
        whole += std::to_string(line);
        whole += ":)";
    }
    if (console) {
        QMutexLocker lock(&TraceMutex);
        // The stream's own lock as well, for the line and its end in one go: a line printed
        // meanwhile by code that does not trace would otherwise run into this one.
        flockfile(stdout);
        fputs(whole.c_str(), stdout);
        fputc('\n', stdout);
        fflush(stdout);
        funlockfile(stdout);
    }
    if (log == eLog::None)
        return;
    char const* text = (log == eLog::Error) ? whole.c_str() : message;
    sInsideLogger inside;
    cEventLogger* logger = gEventLogger.load();
    if (!logger) {
        qDebug() << "Event Logger has not been created yet!";
        qDebug() << text;
        return;
    }
    switch (log) {
    case eLog::Event: logger->EventLoggerReportEvent(text); break;
    case eLog::Notification: logger->EventLoggerReportNotification(text); break;
    case eLog::Error: logger->EventLoggerReportErrorEvent(text); break;
    case eLog::History: logger->EventLoggerReportHistory(text); break;
    case eLog::None: break;
    }
}
} // namespace

cEventLogger::~cEventLogger() = default;

cEventLogger* cEventLogger::Instance()
{
    cEventLogger* logger = gEventLogger.load();
    if (!logger)
        qDebug() << "Event Logger has not been created yet!";
    return logger;
}

void cEventLogger::SetInstance(cEventLogger* logger)
{
    gEventLogger.store(logger);
    // Reports are short (a copy into a list or a queue), so this is brief.
    while (gCallersInside.load() > tCallersInside)
        QThread::yieldCurrentThread();
}

#define TRACE_BODY(prefix, console, log)                   \
    va_list args;                                          \
    va_start(args, format);                                \
    Emit(prefix, console, log, file, line, format, args);  \
    va_end(args)

void DebugTrace(char const* file, int line, char const*, char const* format, ...)
{
    TRACE_BODY("", true, eLog::None);
}
void DebugNotifTrace(char const* file, int line, char const*, char const* format, ...)
{
    TRACE_BODY("Notification: ", true, eLog::Notification);
}
void DebugHistoryTrace(char const* file, int line, char const*, char const* format, ...)
{
    TRACE_BODY("Notification: ", true, eLog::History);
}
void DebugErrTrace(char const* file, int line, char const*, char const* format, ...)
{
    TRACE_BODY("ERROR: ", true, eLog::Error);
}
void DebugDiagnosticTrace(char const* file, int line, char const*, char const* format, ...)
{
    TRACE_BODY("", false, eLog::Event);
}

void Wait(int milliseconds) { QThread::usleep(static_cast<unsigned long>(milliseconds) * 1000UL); }
void Wait_u(int microseconds) { QThread::usleep(static_cast<unsigned long>(microseconds)); }
