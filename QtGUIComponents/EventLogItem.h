#pragma once
// One event-log entry as QML shows it: the record read-only, with the flags the event-log
// page colours and filters by. The application core creates and deletes the items (deferred);
// QML never owns them.
#include "Common/EventLogEntry.h"

#include <QDateTime>
#include <QObject>
#include <QString>

class cEventLogItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QDateTime date READ date CONSTANT)
    Q_PROPERTY(int level READ level CONSTANT)
    Q_PROPERTY(bool error READ error CONSTANT)
    Q_PROPERTY(bool notification READ notification CONSTANT)
    Q_PROPERTY(bool old READ old CONSTANT)
    Q_PROPERTY(bool isUnitEvent READ isUnitEvent CONSTANT)
public:
    cEventLogItem(sTraceEvent const& event, bool isUnitEvent);

    // The entry's message, without the source location an error entry carries.
    QString text() const { return mText; }
    QDateTime date() const { return mDate; }
    int level() const { return static_cast<int>(mEvent.level); }
    bool error() const { return EventLogger::IsErrorLevel(mEvent.level); }
    bool notification() const { return mEvent.level == EventLogger::EVENT_LOG_LEVEL_NOTIFICATION; }
    bool old() const { return mEvent.param2 < 0; }
    bool isUnitEvent() const { return mIsUnitEvent; }
    // The record's text is the event-log suppression marker (exactly, case-sensitive).
    bool IsSuppressionMarker() const { return mIsSuppressionMarker; }
    sTraceEvent const& Event() const { return mEvent; }

private:
    QDateTime mDate;
    sTraceEvent mEvent;
    QString mText;
    bool mIsUnitEvent;
    bool mIsSuppressionMarker;
};
