#pragma once
// One row of the scheduled-events page: the unit's event of that number as the page shows
// it. Lives on the GUI thread; its owner fills it from the unit's reports and the page's
// edits.
#include "Common/ScheduledEvent.h"
#include "SystemManager/QObjectCppOwned.h"

#include <QString>

class cScheduledEventsManagerBackend;

class cScheduledEventBackend : public cQObjectCppOwned
{
    Q_OBJECT
    Q_PROPERTY(int eventNumber READ eventNumber CONSTANT)
    Q_PROPERTY(bool isActive READ isActive NOTIFY eventChanged)
    Q_PROPERTY(bool isOnce READ isOnce NOTIFY eventChanged)
    Q_PROPERTY(int sceneNumber READ sceneNumber NOTIFY eventChanged)
    Q_PROPERTY(int trackNumber READ trackNumber NOTIFY eventChanged)
    Q_PROPERTY(int trackChannel READ trackChannel NOTIFY eventChanged)
    Q_PROPERTY(bool emailLogs READ emailLogs NOTIFY eventChanged)
    Q_PROPERTY(bool monday READ monday NOTIFY eventChanged)
    Q_PROPERTY(bool tuesday READ tuesday NOTIFY eventChanged)
    Q_PROPERTY(bool wednesday READ wednesday NOTIFY eventChanged)
    Q_PROPERTY(bool thursday READ thursday NOTIFY eventChanged)
    Q_PROPERTY(bool friday READ friday NOTIFY eventChanged)
    Q_PROPERTY(bool saturday READ saturday NOTIFY eventChanged)
    Q_PROPERTY(bool sunday READ sunday NOTIFY eventChanged)
    Q_PROPERTY(int hour READ hour NOTIFY eventChanged)
    Q_PROPERTY(int minute READ minute NOTIFY eventChanged)
    Q_PROPERTY(int second READ second NOTIFY eventChanged)
    Q_PROPERTY(QString isActiveString READ isActiveString NOTIFY eventChanged)
    Q_PROPERTY(QString timeString READ timeString NOTIFY eventChanged)
    Q_PROPERTY(QString daysString READ daysString NOTIFY eventChanged)
    Q_PROPERTY(QString eventDescription READ eventDescription NOTIFY eventChanged)
public:
    cScheduledEventBackend(cScheduledEventsManagerBackend& owner, int eventNumber);

    int eventNumber() const { return mEventNumber; }
    bool isActive() const { return mEvent.mActive; }
    bool isOnce() const { return mEvent.mOnce; }
    int sceneNumber() const;
    int trackNumber() const;
    int trackChannel() const { return mEvent.mChannel; }
    bool emailLogs() const { return mEvent.mEventType == cScheduledEvent::EVENT_EMAIL_LOGS; }
    bool monday() const { return mEvent.mDays[0]; }
    bool tuesday() const { return mEvent.mDays[1]; }
    bool wednesday() const { return mEvent.mDays[2]; }
    bool thursday() const { return mEvent.mDays[3]; }
    bool friday() const { return mEvent.mDays[4]; }
    bool saturday() const { return mEvent.mDays[5]; }
    bool sunday() const { return mEvent.mDays[6]; }
    int hour() const { return mEvent.mHour; }
    int minute() const { return mEvent.mMinute; }
    int second() const { return mEvent.mSecond; }
    QString isActiveString() const;
    QString timeString() const;
    QString daysString() const;
    QString eventDescription() const;

    // Sets the row alone (nothing goes to the unit). The event's kind follows from the
    // arguments: a scene of 0 or more recalls it, else a track of 0 or more plays it on the
    // channel, else emailLogs mails the logs, else it does nothing (number and channel kept).
    Q_INVOKABLE void updateEvent(bool Active, bool Once, bool Monday, bool Tuesday, bool Wednesday, bool Thursday,
                                 bool Friday, bool Saturday, bool Sunday, int Scene, int Track, int Channel,
                                 bool EmailLogs, int Hour, int Minute, int Second);

    cScheduledEvent const& Event() const { return mEvent; }
    void SetEvent(cScheduledEvent const& event);

signals:
    void eventChanged();

private:
    cScheduledEventsManagerBackend& mOwner;
    int const mEventNumber;
    cScheduledEvent mEvent;
};
