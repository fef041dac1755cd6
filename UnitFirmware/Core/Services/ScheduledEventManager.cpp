/*
 * Keeps a table of scheduled events in non-volatile cells and acts on each planned event when the
 * local clock reaches it. The cells are the only copy of the table; mNextIndex, mNextAt and
 * mPlanDate hold a plan for a single event, worked out from them by FindNextEventToday. Messages
 * that change the table write the cells first and then plan again, since a plan made earlier would
 * rest on the old values. ActionTick compares the clock with the plan, and ActionEvent sends the
 * result to whatever objects are linked.
 */
#include "UnitFirmware/Core/Services/ScheduledEventManager.h"

#include "UnitFirmware/Core/Services/LocalClock.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

#include <QTime>
#include <cstring>

namespace {

// An event's cell, as the unit has always kept it (little-endian): active, once, two spare
// bytes, the type in four bytes, the scene or track in two, two spare, the channel, three
// spare, the seven days, hour, minute and second, two spare.
constexpr int CELL_ACTIVE = 0;
constexpr int CELL_ONCE = 1;
constexpr int CELL_TYPE = 4;
constexpr int CELL_NUMBER = 8;
constexpr int CELL_CHANNEL = 12;
constexpr int CELL_DAYS = 16;
// Minute and second follow at 24 and 25; the two spare bytes after them bring the cell to
// EVENT_CELL_SIZE, 28.
constexpr int CELL_HOUR = 23;

cScheduledEvent EventFromCell(UBYTE const* cell)
{
    cScheduledEvent event;
    event.mActive = cell[CELL_ACTIVE] != 0;
    event.mOnce = cell[CELL_ONCE] != 0;
    // Each byte is widened before its shift, so a top byte of 0x80 or more does not run into the
    // sign bit of an int. Bytes 02 01 00 00 give 0x0102, which is 258.
    event.mEventType = ULONG(cell[CELL_TYPE]) | ULONG(cell[CELL_TYPE + 1]) << 8 | ULONG(cell[CELL_TYPE + 2]) << 16 |
                       ULONG(cell[CELL_TYPE + 3]) << 24;
    event.mSceneOrTrack = UWORD(cell[CELL_NUMBER] | cell[CELL_NUMBER + 1] << 8);
    event.mChannel = cell[CELL_CHANNEL];
    for (int d = 0; d < cScheduledEvent::NUMBER_OF_DAYS; ++d)
        event.mDays[d] = cell[CELL_DAYS + d] != 0;
    event.mHour = cell[CELL_HOUR];
    event.mMinute = cell[CELL_HOUR + 1];
    event.mSecond = cell[CELL_HOUR + 2];
    return event;
}

void EventToCell(cScheduledEvent const& event, UBYTE* cell)
{
    // Clearing the whole cell first keeps the spare bytes at 0, so equal events give identical
    // cells.
    std::memset(cell, 0, cScheduledEventManager::EVENT_CELL_SIZE);
    cell[CELL_ACTIVE] = event.mActive ? 1 : 0;
    cell[CELL_ONCE] = event.mOnce ? 1 : 0;
    for (int i = 0; i < 4; ++i)
        cell[CELL_TYPE + i] = UBYTE(event.mEventType >> (8 * i));
    cell[CELL_NUMBER] = UBYTE(event.mSceneOrTrack);
    cell[CELL_NUMBER + 1] = UBYTE(event.mSceneOrTrack >> 8);
    cell[CELL_CHANNEL] = event.mChannel;
    for (int d = 0; d < cScheduledEvent::NUMBER_OF_DAYS; ++d)
        cell[CELL_DAYS + d] = event.mDays[d] ? 1 : 0;
    cell[CELL_HOUR] = event.mHour;
    cell[CELL_HOUR + 1] = event.mMinute;
    cell[CELL_HOUR + 2] = event.mSecond;
}

bool CanReply(cTWNetMessage const& request)
{
    return request.mConnectionId != INVALID_CONNECTION_ID && request.mSource != INVALID_HANDLE;
}

} // namespace

cScheduledEventManager::cScheduledEventManager(char const* name, cNonVolatileStorageManager& storage,
                                               cDateTimeDriver* dateTime)
    : cNetObject(name, NUMBER_OF_PARAMETERS, true),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, "Scheduled Events Manager"), mClock(&cLocalClock::System())
{
    // The daily clock synchronisation at 02:00 is left off: the unit keeps its clock as the
    // host has it.
    (void)dateTime;
    // One cell is taken for each event, in order, so that the cell index is the event index.
    for (int i = 0; i < NUMBER_OF_EVENTS; ++i)
        mCells.Take(EVENT_CELL_SIZE);
    // When the stored cells are not accepted, the whole table starts again from default events and
    // is sealed. This comes before PlanFromNow, which reads the cells.
    if (!mCells.Close()) {
        for (int i = 0; i < NUMBER_OF_EVENTS; ++i)
            EventToCell(cScheduledEvent(), mCells.Cell(size_t(i)));
        mCells.Seal();
    }
    CreateAssignments();
    PlanFromNow();
}

cScheduledEventManager::~cScheduledEventManager()
{
    Unregister();
}

// ActionEvent names no receiver for a recall or a track. These links from its two source methods
// decide where such messages go; without a system builder none are made here.
void cScheduledEventManager::CreateAssignments()
{
    if (!gSystemBuilder)
        return;
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand(GetName(), METHOD_RECALL_SCENE, "Unit Scene Manager", PARAMETER_BASE), false);
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand(GetName(), METHOD_PLAY_TRACK, "Playback Manager", PARAMETER_BASE + 6), false);
}

void cScheduledEventManager::SetClock(cLocalClock* clock)
{
    mClock = clock ? clock : &cLocalClock::System();
    PlanFromNow();
}

QDateTime cScheduledEventManager::Now() const
{
    QDateTime now = mClock->LocalNow();
    // Whole seconds: an event is due within the second it names.
    return now.addMSecs(-now.time().msec());
}

// Setting mLastChecked makes ActionTick pass over the rest of the current second. An event stored
// at 08:00:00 for 08:00:00 is still planned, and fires at the first check that reads a later
// second.
void cScheduledEventManager::PlanFromNow()
{
    mLastChecked = Now();
    FindNextEventToday(mLastChecked);
}

// An index without a cell gives a default event; StoreEvent ignores such an index.
cScheduledEvent cScheduledEventManager::GetEvent(int index) const
{
    UBYTE const* cell = mCells.Cell(size_t(index));
    return cell ? EventFromCell(cell) : cScheduledEvent();
}

void cScheduledEventManager::StoreEvent(int index, cScheduledEvent const& event)
{
    if (UBYTE* cell = mCells.Cell(size_t(index)))
        EventToCell(event, cell);
}

void cScheduledEventManager::FindNextEventToday(QDateTime const& reference)
{
    mNextIndex = -1;
    // Set even when no event is found, because ActionTick needs it to notice the next day.
    mPlanDate = reference.date();
    // Qt counts Monday as 1 and Sunday as 7, so the days asked for here run from 0 to 6.
    int const weekday = reference.date().dayOfWeek() - 1;
    QTime const from = reference.time();
    QTime best;
    for (int i = 0; i < NUMBER_OF_EVENTS; ++i) {
        cScheduledEvent const event = GetEvent(i);
        if (!event.mActive || !event.IsOnDay(weekday))
            continue;
        // An hour, minute or second out of range gives an invalid time: such an event never fires.
        QTime const at(event.mHour, event.mMinute, event.mSecond);
        if (!at.isValid() || at < from)
            continue;
        // From 08:00:00, with event 2 at 07:59:59, event 4 at 12:30:00 and event 9 at 08:00:00,
        // event 2 is passed over, 4 is taken, and 9 then replaces it.
        if (mNextIndex < 0 || at < best) {
            mNextIndex = i;
            best = at;
        }
    }
    // mNextAt keeps its old value when nothing is planned, so mNextIndex must be tested before it
    // is used.
    if (mNextIndex >= 0)
        mNextAt = QDateTime(mPlanDate, best, reference.timeSpec());
}

void cScheduledEventManager::ActionTick()
{
    if (++mTickCount < TICKS_PER_CHECK)
        return;
    mTickCount = 0;
    QDateTime const now = Now();
    if (now < mLastChecked)
        FindNextEventToday(now);   // the clock went back
    // Checks come twice a second but Now() has whole seconds, so many checks find nothing new and
    // end here.
    if (now == mLastChecked)
        return;
    mLastChecked = now;
    // Date and time together: an event planned for one day never fires on the next because
    // its time of day comes round again.
    if (mNextIndex >= 0 && now >= mNextAt) {
        // Must run before the new plan: it needs mNextIndex, and it switches off a once-only event
        // that the search could otherwise pick again.
        ActionEvent();
        // Starting a second later leaves out the event just fired. At 23:59:59 the reference
        // becomes 00:00:00 of the next day, so that day is planned at once.
        FindNextEventToday(now.addSecs(1));
    }
    if (now.date() > mPlanDate)
        FindNextEventToday(now);   // a new day began
}

void cScheduledEventManager::SendToLinked(UWORD method, cTWNetMessage& message)
{
    message.mMethod = method;
    // No connection or destination is set, as InformOtherObjects works from the links for this
    // method.
    message.mConnectionId = INVALID_CONNECTION_ID;
    message.mDestination = INVALID_HANDLE;
    message.mSource = GetHandle();
    InformOtherObjects(message);
}

void cScheduledEventManager::ActionEvent()
{
    if (mNextIndex < 0)
        return;
    int const index = mNextIndex;
    cScheduledEvent event = GetEvent(index);
    switch (event.mEventType) {
    case cScheduledEvent::EVENT_EMAIL_LOGS:
        TRACE_DIAG("%s", EMAIL_REQUEST_LOGS_STRING);
        break;
    case cScheduledEvent::EVENT_TRACK_PLAYBACK: {
        cTWNetMessage m(3);
        m.SetDataBufferUBYTE(event.mChannel, 0);
        m.SetDataBufferUWORD(event.mSceneOrTrack, 1);
        SendToLinked(METHOD_PLAY_TRACK, m);
        break;
    }
    case cScheduledEvent::EVENT_SCENE_RECALL: {
        cTWNetMessage m(2);
        m.SetDataBufferUWORD(event.mSceneOrTrack, 0);
        SendToLinked(METHOD_RECALL_SCENE, m);
        break;
    }
    default:
        break;
    }
    // Applies to unknown event types too, which send nothing but are still used up. The cell is
    // written first because the notice reads the event back from it.
    if (event.mOnce) {
        event.mActive = false;
        StoreEvent(index, event);
        InformOtherObjectOfScheduledEvent(index);
    }
}

void cScheduledEventManager::InformOtherObjectOfScheduledEvent(int index)
{
    cTWNetMessage m;
    GetEvent(index).SetLengthAndPackMessage(m);
    SendToLinked(UWORD(PARAMETER_BASE + index), m);
}

void cScheduledEventManager::GetStatus(cTWNetMessage& message) const
{
    message.SetLength(STATUS_LENGTH);
    message.SetDataBufferUBYTE(STATUS_VERSION, 0);
    int offset = 1;
    // Records take 17 bytes each, so event n starts at 1 + 17n: event 49 starts at 834 and ends at
    // 851, the full length.
    for (int i = 0; i < NUMBER_OF_EVENTS; ++i)
        GetEvent(i).PackMessage(message, offset);
}

void cScheduledEventManager::SetStatus(cTWNetMessage const& message)
{
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("Scheduled events status refused: empty");
        return;
    }
    UBYTE const version = message.GetDataBufferUBYTE(0);
    if (version != STATUS_VERSION) {
        TRACE_ERR("Version number mismatch, Version  = %d", version);
        return;
    }
    // Records wait here until the whole block has passed its checks, so a refused block leaves the
    // cells untouched.
    cScheduledEvent events[NUMBER_OF_EVENTS];
    int offset = 1;
    for (int i = 0; i < NUMBER_OF_EVENTS; ++i) {
        if (!events[i].FromMessage(message, offset)) {
            TRACE_ERR("Scheduled events status refused: record %d is bad; no event changed", i);
            return;
        }
    }
    if (offset != message.GetLength()) {
        TRACE_ERR("Scheduled events status refused: %d bytes after the last record; no event changed",
                  message.GetLength() - offset);
        return;
    }
    for (int i = 0; i < NUMBER_OF_EVENTS; ++i) {
        // Unchanged events are neither written nor announced; sending the current table back
        // causes no notices.
        if (events[i] == GetEvent(i))
            continue;
        StoreEvent(i, events[i]);
        InformOtherObjectOfScheduledEvent(i);
    }
    PlanFromNow();
}

void cScheduledEventManager::ScheduledEventFromMessage(cTWNetMessage& message)
{
    // Relies on the caller's range check. Method 0x1007 gives event 7.
    int const index = message.mMethod - PARAMETER_BASE;
    cScheduledEvent event = GetEvent(index);
    int offset = 0;
    if (!event.FromMessage(message, offset) || offset != message.GetLength()) {
        TRACE_ERR("Scheduled event %d refused: %d bytes are not one event", index, message.GetLength());
        return;
    }
    StoreEvent(index, event);
    PlanFromNow();
    // The accepted message itself is passed on, under the same method. There is no comparison as
    // in SetStatus, so an unchanged event is announced too.
    InformOtherObjects(message);
}

void cScheduledEventManager::EntrypointMessage(cTWNetMessage& message)
{
    UWORD const method = message.mMethod;
    if (method == M_ALL_SET_CURRENT_STORE) {
        SetStatus(message);
        return;
    }
    if (method == M_ALL_GET_CURRENT_STORE) {
        if (!CanReply(message))
            return;
        GetStatus(mSystemMessage);
        mSystemMessage.mConnectionId = message.mConnectionId;
        mSystemMessage.mDestination = message.mSource;
        mSystemMessage.mMethod = M_REPLY_OK;
        SyscallSendMessage(mSystemMessage);
        return;
    }
    // Takes 0x1000 to 0x1031. The recall and track methods, 0x1032 and 0x1033, lie just beyond and
    // go to the base class.
    if (method >= PARAMETER_BASE && method < PARAMETER_BASE + NUMBER_OF_EVENTS) {
        ScheduledEventFromMessage(message);
        return;
    }
    cNetObject::EntrypointMessage(message);
}

// Gives a newly linked object the event's present value, sent to it alone under the method it
// asked for.
void cScheduledEventManager::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                             UWORD sourceMethod)
{
    if (sourceMethod >= PARAMETER_BASE && sourceMethod < PARAMETER_BASE + NUMBER_OF_EVENTS) {
        GetEvent(sourceMethod - PARAMETER_BASE).SetLengthAndPackMessage(mSystemMessage);
        mSystemMessage.mConnectionId = connectionId;
        mSystemMessage.mDestination = handle;
        mSystemMessage.mMethod = destinationMethod;
        SyscallSendMessage(mSystemMessage);
        return;
    }
    cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
}
