#pragma once
// The five trace functions of both programs, and the interface through which they reach
// the event logger.
#include <QMutex>

class cEventLogger
{
public:
    virtual ~cEventLogger();
    virtual void EventLoggerReportEvent(char const* text) = 0;
    virtual void EventLoggerReportNotification(char const* text) = 0;
    virtual void EventLoggerReportErrorEvent(char const* text) = 0;
    virtual void EventLoggerReportExplicitErrorEvent(char const* text) = 0;
    virtual void EventLoggerReportHistory(char const* text) = 0;
    virtual bool ErrorEventsOccurred() = 0;
    virtual void PermanentlyRemoveAllLogs() = 0;
    virtual void CopyEventLogs() = 0;
    virtual void ArchiveEventLogs(char const* destination) = 0;

    // The program's one logger, or null (and a Qt debug note) when none has been created.
    static cEventLogger* Instance();
    // The logger registers itself here when it is created and clears itself when destroyed.
    // Returns once no trace call on another thread is still inside the logger replaced.
    static void SetInstance(cEventLogger* logger);
};

// A logger that drops every entry (fuzzers and benchmarks, where reports would only cost time).
class cNullEventLogger : public cEventLogger
{
public:
    void EventLoggerReportEvent(char const*) override {}
    void EventLoggerReportNotification(char const*) override {}
    void EventLoggerReportErrorEvent(char const*) override {}
    void EventLoggerReportExplicitErrorEvent(char const*) override {}
    void EventLoggerReportHistory(char const*) override {}
    bool ErrorEventsOccurred() override { return false; }
    void PermanentlyRemoveAllLogs() override {}
    void CopyEventLogs() override {}
    void ArchiveEventLogs(char const*) override {}
};

extern QMutex TraceMutex;

constexpr int TRACE_BUFFER_SIZE = 512;
// What stands between a console line's message and its source location.
constexpr char const TRACE_LOCATION_MARK[] = "\t(file:///";

void DebugTrace(char const* file, int line, char const* function, char const* format, ...)
    __attribute__((format(printf, 4, 5)));
void DebugNotifTrace(char const* file, int line, char const* function, char const* format, ...)
    __attribute__((format(printf, 4, 5)));
void DebugHistoryTrace(char const* file, int line, char const* function, char const* format, ...)
    __attribute__((format(printf, 4, 5)));
void DebugErrTrace(char const* file, int line, char const* function, char const* format, ...)
    __attribute__((format(printf, 4, 5)));
void DebugDiagnosticTrace(char const* file, int line, char const* function, char const* format, ...)
    __attribute__((format(printf, 4, 5)));

// Shorthands that fill in the source location.
#define TRACE(...)       DebugTrace(__FILE__, __LINE__, __PRETTY_FUNCTION__, __VA_ARGS__)
#define TRACE_NOTIF(...) DebugNotifTrace(__FILE__, __LINE__, __PRETTY_FUNCTION__, __VA_ARGS__)
#define TRACE_HIST(...)  DebugHistoryTrace(__FILE__, __LINE__, __PRETTY_FUNCTION__, __VA_ARGS__)
#define TRACE_ERR(...)   DebugErrTrace(__FILE__, __LINE__, __PRETTY_FUNCTION__, __VA_ARGS__)
#define TRACE_DIAG(...)  DebugDiagnosticTrace(__FILE__, __LINE__, __PRETTY_FUNCTION__, __VA_ARGS__)

void Wait(int milliseconds);
void Wait_u(int microseconds);
