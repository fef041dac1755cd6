#pragma once
// "Scheduled Events Manager": the unit's table of 50 scheduled events (parameter 0x1000 + n
// is event n, packed as cScheduledEvent packs it), kept in the non-volatile store and
// compared with the local clock twice a second. A due event recalls a scene (0x1032, linked
// to the scene manager's recall parameter), asks for a track to be played (0x1033, linked to
// the playback manager's play request) or asks for the event logs by e-mail (an event-log
// entry that the e-mail notification manager watches for). Only today's events are planned:
// the plan is made again when an event changes, when the clock goes back and when a new day
// begins. The status block (methods 10 and 11) is a version byte 1 and the 50 packed events.
#include "UnitFirmware/Core/StoredCells.h"

#include "Common/ScheduledEvent.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QDateTime>

class cDateTimeDriver;
class cLocalClock;
class cNonVolatileStorageManager;

class cScheduledEventManager : public cNetObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 52;
    static constexpr int NUMBER_OF_EVENTS = 50;
    static constexpr size_t EVENT_CELL_SIZE = 28;
    static constexpr UWORD SENTINEL_BEGINNING = 0xABCC;
    static constexpr UWORD SENTINEL_END = 0x1EE1;
    static constexpr UWORD METHOD_RECALL_SCENE = PARAMETER_BASE + 0x32;
    static constexpr UWORD METHOD_PLAY_TRACK = PARAMETER_BASE + 0x33;
    static constexpr UBYTE STATUS_VERSION = 1;
    static constexpr int STATUS_LENGTH = 1 + NUMBER_OF_EVENTS * cScheduledEvent::MESSAGE_LENGTH;   // 851
    static constexpr int TICKS_PER_CHECK = 25;   // 500 ms
    // The event-log text on which the e-mail notification manager mails the logs.
    static constexpr char const* EMAIL_REQUEST_LOGS_STRING = "EMAIL SYSTEM: SCHEDULED EMAIL OF LOGS REQUESTED";

    // The date-time driver is not kept: the unit never sets its clock from here.
    cScheduledEventManager(char const* name, cNonVolatileStorageManager& storage, cDateTimeDriver* dateTime);
    ~cScheduledEventManager() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    // The clock the events are compared with (the system's by default; not owned). The plan
    // is made again from the new clock's time.
    void SetClock(cLocalClock* clock);

    cScheduledEvent GetEvent(int index) const;
    UBYTE const* GetEventCell(int index) const { return mCells.Cell(size_t(index)); }
    // The event planned to fire next today, -1 when there is none.
    int GetNextEventIndex() const { return mNextIndex; }

    void CreateAssignments();
    // Plans the first event of the reference's day whose time is not earlier than the
    // reference's time of day; equal times keep the lower index.
    void FindNextEventToday(QDateTime const& reference);
    void GetStatus(cTWNetMessage& message) const;

private:
    void StoreEvent(int index, cScheduledEvent const& event);
    void ActionEvent();
    void InformOtherObjectOfScheduledEvent(int index);
    void SendToLinked(UWORD method, cTWNetMessage& message);
    // A status block: every record is read first, and the block is refused whole when any
    // of them is bad, so that nothing after a bad record is taken for an event.
    void SetStatus(cTWNetMessage const& message);
    void ScheduledEventFromMessage(cTWNetMessage& message);
    QDateTime Now() const;
    void PlanFromNow();

    cStoredCells mCells;
    cLocalClock* mClock;
    UBYTE mTickCount = 0;
    QDateTime mLastChecked;
    QDate mPlanDate;
    int mNextIndex = -1;
    QDateTime mNextAt;
};
