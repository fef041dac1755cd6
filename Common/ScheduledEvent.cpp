/*
 * Converts a scheduled event to and from its packed record and compares events field by field.
 * PackMessage writes the current layout, while FromMessage reads the current and the older one.
 * Both take the caller's offset and move it past the record, so several records can follow one
 * another in one message. SetLengthAndPackMessage serves a message that carries a single event.
 */
#include "Common/ScheduledEvent.h"

#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

cScheduledEvent::cScheduledEvent(bool active, bool once, ULONG eventType, UWORD sceneOrTrack, UBYTE channel,
                                 bool const (&days)[NUMBER_OF_DAYS], UBYTE hour, UBYTE minute, UBYTE second)
    : mActive(active), mOnce(once), mEventType(eventType), mSceneOrTrack(sceneOrTrack), mChannel(channel),
      mHour(hour), mMinute(minute), mSecond(second)
{
    // An array parameter cannot initialise an array member in the initialiser list, so the days
    // are copied here.
    for (int d = 0; d < NUMBER_OF_DAYS; ++d)
        mDays[d] = days[d];
}

bool cScheduledEvent::operator==(cScheduledEvent const& other) const
{
    for (int d = 0; d < NUMBER_OF_DAYS; ++d)
        if (mDays[d] != other.mDays[d])
            return false;
    return mActive == other.mActive && mOnce == other.mOnce && mEventType == other.mEventType &&
           mSceneOrTrack == other.mSceneOrTrack && mChannel == other.mChannel && mHour == other.mHour &&
           mMinute == other.mMinute && mSecond == other.mSecond;
}

void cScheduledEvent::PackMessage(cTWNetMessage& message, int& offset) const
{
    message.SetDataBufferUBYTE(CURRENT_VERSION, offset);
    message.SetDataBufferUBYTE(BoolToUBYTE(mActive), offset + 1);
    message.SetDataBufferUBYTE(BoolToUBYTE(mOnce), offset + 2);
    // One byte of the type travels, which is enough for the defined types 0 to 3.
    message.SetDataBufferUBYTE(static_cast<UBYTE>(mEventType), offset + 3);
    message.SetDataBufferUWORD(mSceneOrTrack, offset + 4);
    message.SetDataBufferUBYTE(mChannel, offset + 6);
    for (int d = 0; d < NUMBER_OF_DAYS; ++d)
        message.SetDataBufferUBYTE(BoolToUBYTE(mDays[d]), offset + 7 + d);
    message.SetDataBufferUBYTE(mHour, offset + 14);
    message.SetDataBufferUBYTE(mMinute, offset + 15);
    message.SetDataBufferUBYTE(mSecond, offset + 16);
    offset += MESSAGE_LENGTH;
}

void cScheduledEvent::SetLengthAndPackMessage(cTWNetMessage& message) const
{
    message.SetLength(MESSAGE_LENGTH);
    int offset = 0;
    PackMessage(message, offset);
}

bool cScheduledEvent::FromMessage(cTWNetMessage const& message, int& offset)
{
    // The version byte is checked for on its own, because it decides whether the whole record has
    // to be 16 or 17 bytes long.
    if (!message.HasBytes(offset, 1)) {
        TRACE_ERR("Scheduled event record missing at offset %d of %d bytes", offset, message.GetLength());
        return false;
    }
    UBYTE const version = message.GetDataBufferUBYTE(offset);
    if (version != 1 && version != 2) {
        TRACE_ERR("Version Mismatch: scheduled event record of version %d", version);
        return false;
    }
    int const length = version == 2 ? MESSAGE_LENGTH : VERSION_1_LENGTH;
    // This is the last check before the first assignment, so a refused record needs no undoing.
    if (!message.HasBytes(offset, length)) {
        TRACE_ERR("Scheduled event record cut short: %d of %d bytes at offset %d", message.GetLength() - offset,
                  length, offset);
        return false;
    }
    // From the days on, a version-1 record sits one byte earlier.
    int const daysAt = offset + (version == 2 ? 7 : 6);
    mActive = UBYTEToBool(message.GetDataBufferUBYTE(offset + 1));
    mOnce = UBYTEToBool(message.GetDataBufferUBYTE(offset + 2));
    mEventType = message.GetDataBufferUBYTE(offset + 3);
    mSceneOrTrack = message.GetDataBufferUWORD(offset + 4);
    if (version == 2)
        mChannel = message.GetDataBufferUBYTE(offset + 6);
    for (int d = 0; d < NUMBER_OF_DAYS; ++d)
        mDays[d] = UBYTEToBool(message.GetDataBufferUBYTE(daysAt + d));
    // In version 2 the days start at 7 and the hour is at 7 + 7 = 14. In version 1 they start at
    // 6, the hour is at 13 and the second at 15, the last of its 16 bytes.
    mHour = message.GetDataBufferUBYTE(daysAt + 7);
    mMinute = message.GetDataBufferUBYTE(daysAt + 8);
    mSecond = message.GetDataBufferUBYTE(daysAt + 9);
    offset += length;
    return true;
}
