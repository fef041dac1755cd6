#pragma once
// The unit date and time page's backend ("SM DateTime Manager"): finds the connected unit's
// "Date Time Manager", reads its clock (257) and sets it (256: UWORD year, then month, day,
// hour, minute and second bytes), shifts it by whole hours, and polls it five times a second
// while a page shows it live. The first answer after connecting lets the system manager check
// the unit clock against this computer's.
//
// A set marks the application busy until the unit's next answer; an answer that never comes
// ends the busy state after a time-out, with a message. Without the unit's clock nothing is
// sent and nothing is marked busy.
//
// Threads: answers arrive on the message-poll thread and reach the stored values only through
// a queued signal; sets, requests and the timer run on the GUI thread, sending under the
// message-poll lock.
#include "SystemManager/QObjectCppOwned.h"
#include "TWNet/Core/SeekObject.h"

#include <QDateTime>
#include <QString>
#include <QTimer>
#include <atomic>

class cSystemManager;

class cDateTimeUIManager : public cQObjectCppOwned, public cSeekObject
{
    Q_OBJECT
    Q_PROPERTY(int year READ year NOTIFY timeChanged)
    Q_PROPERTY(int month READ month NOTIFY timeChanged)
    Q_PROPERTY(int day READ day NOTIFY timeChanged)
    Q_PROPERTY(int hour READ hour NOTIFY timeChanged)
    Q_PROPERTY(int minute READ minute NOTIFY timeChanged)
    Q_PROPERTY(int second READ second NOTIFY timeChanged)
    Q_PROPERTY(QString localTimeString READ localTimeString NOTIFY timeChanged)
    Q_PROPERTY(QString unitTimeString READ unitTimeString NOTIFY timeChanged)
    Q_PROPERTY(bool liveUpdatesActive READ liveUpdatesActive WRITE setLiveUpdatesActive NOTIFY liveUpdatesActiveChanged)
public:
    static constexpr char const* OBJECT_NAME = "SM DateTime Manager";
    static constexpr char const* UNIT_OBJECT_NAME = "Date Time Manager";
    enum eMethod : UWORD { SET_DATE_TIME = 256, GET_DATE_TIME = 257 };
    static constexpr int DATE_TIME_LENGTH = 7;
    static constexpr int LIVE_UPDATE_INTERVAL_MS = 200;
    static constexpr int DEFAULT_SET_TIMEOUT_MS = 5000;

    // For the connected unit; build it under the message-poll lock.
    explicit cDateTimeUIManager(cSystemManager& systemManager);
    ~cDateTimeUIManager() override;

    int year() const { return mYear; }
    int month() const { return mMonth; }
    int day() const { return mDay; }
    int hour() const { return mHour; }
    int minute() const { return mMinute; }
    int second() const { return mSecond; }
    QString localTimeString() const;
    QString unitTimeString() const;
    bool liveUpdatesActive() const { return mLiveUpdateTimer.isActive(); }
    void setLiveUpdatesActive(bool active);

    // False, with an error logged and nothing sent, for a date and time that do not exist.
    Q_INVOKABLE bool setUnitDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second);
    Q_INVOKABLE bool adjustUnitTimeByHours(int Hours);
    Q_INVOKABLE void requestUpdatedTime();

    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override;
    void EntrypointMessage(cTWNetMessage& message) override;
    void UnregisterAndDeleteLater();

    // Whether the unit's clock object has been found (and the values are the unit's).
    bool UnitClockFound() const { return mFound.load(); }
    // How long a set waits for the unit's answer before it gives up; tests shorten it.
    void SetSetTimeoutMs(int ms) { mSetTimeout.setInterval(ms); }
    // The unit's date and time as stored (invalid before the first answer).
    QDateTime UnitDateTime() const;

signals:
    void timeChanged();
    void liveUpdatesActiveChanged();
    void InternalUnitDateReceivedSignal(int Year, int Month, int Day, int Hour, int Minute, int Second);

private slots:
    void InternalUnitDateReceivedSlot(int Year, int Month, int Day, int Hour, int Minute, int Second);

private:
    // With the message-poll lock held.
    void SendGetRequest();
    void SetTimedOut();

    cSystemManager& mSystemManager;
    std::atomic<bool> mFound{false};
    bool mLookupFinished = false;
    UWORD mUnitConnectionId = 0xFFFF;
    UWORD mUnitHandle = 0xFFFF;
    bool mAwaitingReply = false;   // under the message-poll lock
    bool mFirstAnswerCheckPending = true;
    bool mSetPending = false;      // a set is waiting for its answer (GUI thread)
    int mYear = 0;
    int mMonth = 0;
    int mDay = 0;
    int mHour = 0;
    int mMinute = 0;
    int mSecond = 0;
    QTimer mLiveUpdateTimer;
    QTimer mSetTimeout;
};
