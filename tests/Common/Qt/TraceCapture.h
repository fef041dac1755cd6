/*
 * Installs itself as the event logger for its lifetime and gathers reported errors in a list that
 * tests can search. Reports may come from several threads, so a mutex guards the list and readers
 * get a copy.
 */
#pragma once
// Collects what the trace functions report to the event logger, for tests that check a
// failure is logged.
#include "TWNet/Core/Trace.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

class cTraceCapture : public cEventLogger
{
public:
    cTraceCapture() { cEventLogger::SetInstance(this); }
    // Clears the logger instead of restoring an earlier one, so two captures must not overlap.
    ~cTraceCapture() override { cEventLogger::SetInstance(nullptr); }

    QStringList Errors() const
    {
        QMutexLocker lock(&mMutex);
        return mErrors;
    }
    bool ErrorContains(const QString& text) const
    {
        // Errors() takes the lock and returns a copy, so the search itself runs without holding
        // it.
        for (const QString& e : Errors())
            if (e.contains(text))
                return true;
        return false;
    }

    void EventLoggerReportEvent(char const*) override {}
    void EventLoggerReportNotification(char const*) override {}
    void EventLoggerReportErrorEvent(char const* text) override
    {
        QMutexLocker lock(&mMutex);
        mErrors << QString::fromLocal8Bit(text);
    }
    // Both kinds of error land in one list. The lock is left to the called method, because a
    // QMutex must not be locked twice by the same thread.
    void EventLoggerReportExplicitErrorEvent(char const* text) override { EventLoggerReportErrorEvent(text); }
    void EventLoggerReportHistory(char const*) override {}
    bool ErrorEventsOccurred() override { return !Errors().isEmpty(); }
    void PermanentlyRemoveAllLogs() override {}
    void CopyEventLogs() override {}
    void ArchiveEventLogs(char const*) override {}

private:
    mutable QMutex mMutex;
    QStringList mErrors;
};
