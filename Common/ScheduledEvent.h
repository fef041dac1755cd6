#pragma once
// One scheduled event of a unit and its packed form, which the unit's scheduler and the
// application's scheduled-events page both read and write:
//
//   offset 0  UBYTE  record version (2; version 1 has no channel byte and is 16 bytes)
//          1  UBYTE  active        2  UBYTE  once        3  UBYTE  event type
//          4  UWORD  scene or track
//          6  UBYTE  channel (version 2 only)
//          7  7 x UBYTE  days, Monday first
//         14  UBYTE  hour         15  UBYTE  minute      16  UBYTE  second
//
// Bool bytes are 0 or 1; another value is reported and read as true.
#include "TWNet/Core/TWNetTypes.h"

class cTWNetMessage;

class cScheduledEvent
{
public:
    enum eEventType : ULONG { EVENT_NONE = 0, EVENT_SCENE_RECALL = 1, EVENT_TRACK_PLAYBACK = 2, EVENT_EMAIL_LOGS = 3 };

    static constexpr UBYTE CURRENT_VERSION = 2;
    static constexpr int MESSAGE_LENGTH = 17;
    static constexpr int VERSION_1_LENGTH = 16;
    static constexpr int NUMBER_OF_DAYS = 7;

    cScheduledEvent() = default;
    cScheduledEvent(bool active, bool once, ULONG eventType, UWORD sceneOrTrack, UBYTE channel,
                    bool const (&days)[NUMBER_OF_DAYS], UBYTE hour, UBYTE minute, UBYTE second);

    void Reset() { *this = cScheduledEvent(); }
    bool operator==(cScheduledEvent const& other) const;
    bool operator!=(cScheduledEvent const& other) const { return !(*this == other); }

    static int GetMessageLength() { return MESSAGE_LENGTH; }
    // Writes the version-2 record at offset and advances it; the caller sizes the message.
    void PackMessage(cTWNetMessage& message, int& offset) const;
    void SetLengthAndPackMessage(cTWNetMessage& message) const;
    // Reads one record at offset and advances past it. A record of an unknown version, or
    // one that runs past the message's length, is reported and read no further: the event
    // and the offset stay as they were and the result is false. A version-1 record leaves
    // the channel as it was.
    bool FromMessage(cTWNetMessage const& message, int& offset);

    // Days are indexed Monday 0 to Sunday 6.
    bool IsOnDay(int weekday) const { return weekday >= 0 && weekday < NUMBER_OF_DAYS && mDays[weekday]; }

    bool mActive = false;
    bool mOnce = false;
    ULONG mEventType = EVENT_NONE;
    UWORD mSceneOrTrack = 0;
    UBYTE mChannel = 0;
    bool mDays[NUMBER_OF_DAYS] = {false, false, false, false, false, false, false};
    UBYTE mHour = 0;
    UBYTE mMinute = 0;
    UBYTE mSecond = 0;
};
