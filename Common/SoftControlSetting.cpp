/*
 * Keeps what a control is set to do as a function number in mFunction with matching data in mData,
 * and turns it into a packed record and back. The function number decides everything else: which
 * member of mData counts, how long the record is, and which pack, read or compare helper runs.
 * Setters and FromMessage change the number and the data together, and getters refuse data that
 * belongs to another function. Records start with the function byte, followed by a version byte
 * and the data, except that an unused control is the function byte alone. The second class does
 * the same for continuous controllers, with one fixed layout for all its functions.
 */
#include "SoftControlSetting.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

namespace {
// FunctionLabel uses the function number as the index, so the order here has to follow the enum. A
// function added to the enum without a string here would leave a null pointer at the end of the
// table.
char const* const kFunctionLabels[cSoftControlSetting::NUMBER_OF_FUNCTIONS] = {
    "Unused",
    "I/P Mute",
    "Zone Mute",
    "Preset Recall",
    "External Control",
    "Layer Change",
    "Audio Playback",
    "Control Group Mute",
    "Level Sensing",
    "I/P XPoint Mute",
    "Zone XPoint Mute",
    "I/P Level Up",
    "I/P Level Down",
    "Zone Level Up",
    "Zone Level Down",
    "Control Group Level Up",
    "Control Group Level Down",
    "I/P XPoint Up",
    "I/P XPoint Down",
    "Zone XPoint Up",
    "Zone XPoint Down",
    "Paging",
    "Static State",
    "IP Control",
    "I/P Level",
    "Zone Level",
    "Control Group Level",
    "I/P XPoint Level",
    "Zone XPoint Level",
    "Zone Source Select",
    "Preset Select",
};

// Bytes after the function and version bytes that a function's data needs at least.
int FixedDataLength(int function)
{
    // For most functions this is the packed length less two bytes, for example 6 - 2 = 4 for a
    // mute. The two functions with variable text are listed separately: PackedLength gives their
    // greatest length, and asking for that much would refuse a short text that is complete.
    int const packed = cSoftControlSetting::PackedLength(function);
    if (function == cSoftControlSetting::EXTERNAL_CONTROL)
        return 1;    // the length byte
    if (function == cSoftControlSetting::IP_CONTROL)
        return 20;   // send type, address, port, length
    return packed > 2 ? packed - 2 : 0;
}

// These helpers move the offset past what they write or read, so the order of calls in the
// functions below is the record layout. They do no bounds check themselves; callers check with
// HasBytes beforehand.
void PutByte(cTWNetMessage& m, int& offset, UBYTE b) { m.SetDataBufferUBYTE(b, offset++); }
void PutWord(cTWNetMessage& m, int& offset, UWORD w)
{
    m.SetDataBufferUWORD(w, offset);
    offset += 2;
}
UBYTE TakeByte(cTWNetMessage& m, int& offset) { return m.GetDataBufferUBYTE(offset++); }
UWORD TakeWord(cTWNetMessage& m, int& offset)
{
    UWORD const w = m.GetDataBufferUWORD(offset);
    offset += 2;
    return w;
}
bool TakeBool(cTWNetMessage& m, int& offset) { return UBYTEToBool(TakeByte(m, offset)); }
} // namespace

cSoftControlSetting::cSoftControlSetting() : mFunction(UNUSED) { ClearData(); }

// Returns an empty string, never null, for a number outside the table. The static function has two
// names: "Static LED" when onLight is set and the table's "Static State" otherwise.
char const* cSoftControlSetting::FunctionLabel(int function, bool onLight)
{
    if (function < 0 || function >= NUMBER_OF_FUNCTIONS)
        return "";
    if (function == STATIC_LED && onLight)
        return "Static LED";
    return kFunctionLabels[function];
}

// The mute functions are not next to one another in the numbering, so each is named. All of them
// share sMuteData and one record layout.
bool cSoftControlSetting::IsMuteFunction(int function)
{
    return function == INPUT_MUTE || function == ZONE_MUTE || function == CONTROL_GROUP_MUTE ||
           function == INPUT_XPOINT_MUTE || function == ZONE_XPOINT_MUTE;
}

// Tests two runs of the enum: the up and down steps, and the direct levels. A function inserted
// inside either run would be treated as a level function and packed with sLevelData. Zone source
// select also carries a range, but it has its own data and is not included.
bool cSoftControlSetting::IsLevelFunction(int function)
{
    return (function >= INPUT_LEVEL_UP && function <= ZONE_XPOINT_DOWN) ||
           (function >= INPUT_LEVEL && function <= ZONE_XPOINT_LEVEL);
}

// Gives the length of the whole record, function and version bytes included. For EXTERNAL_CONTROL
// and IP_CONTROL it is the greatest length, since their text may be shorter; for the others it is
// exact. A level record, for example, is 2 bytes of header, 2 channels, 2 words and a flag, which
// makes 9. The result 0 means an unknown function, and the packing code relies on that, so a new
// function needs an entry here before it can be packed.
int cSoftControlSetting::PackedLength(int function)
{
    if (function == UNUSED)
        return 1;
    if (IsMuteFunction(function))
        return 6;
    if (IsLevelFunction(function))
        return 9;
    switch (function) {
    case PRESET_RECALL:
        return 4;
    case EXTERNAL_CONTROL:
        return 53;
    case LAYER_CHANGE:
    case STATIC_LED:
        return 3;
    case AUDIO_PLAYBACK:
        return 5;
    case LEVEL_SENSING:
        return 10;
    case PAGING:
        return 67;
    case IP_CONTROL:
        return 72;
    case ZONE_SOURCE_SELECT:
        return 8;
    case PRESET_SELECT:
        return 6;
    // An unknown number can get here because FromMessage keeps the number it read even when it is
    // outside the enum.
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------
// Setters

void cSoftControlSetting::SetUnused()
{
    // The setters all follow this order: the function first, then ClearData, then the new data.
    // Clearing after the assignment would lose the new value.
    mFunction = UNUSED;
    ClearData();
}

// Five functions share this setter, so the caller names the one it means. A function that is not a
// mute is reported and leaves the setting as it was.
bool cSoftControlSetting::SetMute(eSoftControlFunction function, sMuteData const& data)
{
    if (!IsMuteFunction(function)) {
        TRACE_ERR("Soft control function %d takes no mute data", function);
        return false;
    }
    mFunction = function;
    ClearData();
    mData.mMute = data;
    return true;
}

void cSoftControlSetting::SetSceneRecall(UWORD scene)
{
    mFunction = PRESET_RECALL;
    ClearData();
    mData.mSceneRecall = scene;
}

// Keeps at most kMaxMIDIStringLength bytes, and a longer string is reported and cut. A negative
// length or a null pointer gives an empty string. The bytes must not point into this setting's own
// data, because that is cleared before the copy.
void cSoftControlSetting::SetMIDIString(UBYTE const* bytes, int length)
{
    mFunction = EXTERNAL_CONTROL;
    ClearData();
    if (length > kMaxMIDIStringLength) {
        TRACE_ERR("MIDI string of %d bytes cut to %d", length, kMaxMIDIStringLength);
        length = kMaxMIDIStringLength;
    }
    if (length < 0 || !bytes)
        length = 0;
    // The cast cannot lose anything, because the length has been brought between 0 and the maximum
    // above.
    mData.mMIDIString.mLength = static_cast<UBYTE>(length);
    if (length)
        memcpy(mData.mMIDIString.mBytes, bytes, static_cast<size_t>(length));
}

void cSoftControlSetting::SetLayer(UBYTE layer)
{
    mFunction = LAYER_CHANGE;
    ClearData();
    mData.mLayer = layer;
}

// The channel is held as an SLONG but packed as one byte, so only values from 0 to 255 come back
// unchanged from a record.
void cSoftControlSetting::SetAudioPlayback(UWORD track, SLONG channel)
{
    mFunction = AUDIO_PLAYBACK;
    ClearData();
    mData.mAudioPlayback.mTrack = track;
    mData.mAudioPlayback.mChannel = channel;
}

void cSoftControlSetting::SetLevelSensing(sLevelSensingData const& data)
{
    mFunction = LEVEL_SENSING;
    ClearData();
    mData.mLevelSensing = data;
}

// As with SetMute, a function of the wrong kind changes nothing and gives false.
bool cSoftControlSetting::SetLevel(eSoftControlFunction function, sLevelData const& data)
{
    if (!IsLevelFunction(function)) {
        TRACE_ERR("Soft control function %d takes no level data", function);
        return false;
    }
    mFunction = function;
    ClearData();
    mData.mLevel = data;
    return true;
}

void cSoftControlSetting::SetPaging(sPagingData const& data)
{
    mFunction = PAGING;
    ClearData();
    mData.mPaging = data;
}

// One byte of the colour goes into the record, so a value has to lie between 0 and 255 to survive
// packing and reading.
void cSoftControlSetting::SetStaticLED(SLONG colour)
{
    mFunction = STATIC_LED;
    ClearData();
    mData.mStaticLED = colour;
}

// The copy is adjusted and the caller's message stays as it is. The last address byte is forced to
// zero so that the address can be used as a C string. A length over the maximum is cut here,
// whereas a record read from a message with such a length is refused.
void cSoftControlSetting::SetCustomIPMessage(sCustomIPMessage const& message)
{
    mFunction = IP_CONTROL;
    ClearData();
    mData.mCustomIP = message;
    mData.mCustomIP.mAddress[sCustomIPMessage::kAddressLength - 1] = 0;
    if (mData.mCustomIP.mLength > sCustomIPMessage::kMaxMessageLength) {
        TRACE_ERR("IP message of %d bytes cut to %d", mData.mCustomIP.mLength, sCustomIPMessage::kMaxMessageLength);
        mData.mCustomIP.mLength = sCustomIPMessage::kMaxMessageLength;
    }
}

void cSoftControlSetting::SetZoneControlSource(sZoneControlSourceData const& data)
{
    mFunction = ZONE_SOURCE_SELECT;
    ClearData();
    mData.mZoneControlSource = data;
}

void cSoftControlSetting::SetSceneSelect(UWORD lowest, UWORD highest)
{
    mFunction = PRESET_SELECT;
    ClearData();
    mData.mSceneSelect.mLowestScene = lowest;
    mData.mSceneSelect.mHighestScene = highest;
}

// ---------------------------------------------------------------------------------------
// Packing

int cSoftControlSetting::GetMessageLength() const
{
    // For the two functions with variable text this is the room to reserve, not the number of
    // bytes PackMessage will write.
    int const length = PackedLength(mFunction);
    if (length == 0)
        TRACE_ERR("Unknown soft control number");
    return length;
}

// The length is set before packing because PackMessage writes only what fits in the message. It is
// the full length from PackedLength, so a MIDI string of 4 bytes gives a message of 53 bytes of
// which the first 7 are written. An unknown function gives an empty message.
void cSoftControlSetting::SetLengthAndPackMessage(cTWNetMessage& message) const
{
    int const length = PackedLength(mFunction);
    if (length == 0) {
        TRACE_ERR("Unknown soft control number");
        message.SetLength(0);
        return;
    }
    message.SetLength(static_cast<UWORD>(length));
    int offset = 0;
    PackMessage(message, offset);
}

// Writes one record at the offset and moves the offset past it. With an unknown function or too
// little room it is reported, and both the message and the offset stay untouched, so a caller can
// tell from the offset whether anything was written.
void cSoftControlSetting::PackMessage(cTWNetMessage& message, int& offset) const
{
    int const length = PackedLength(mFunction);
    if (length == 0) {
        TRACE_ERR("Unknown soft control function");
        return;
    }
    // A text record needs only what its text takes. The 3 stands for function, version and length
    // bytes, so a MIDI string of 4 bytes needs 7. The 22 stands for function, version, send type,
    // 16 address bytes, a port word and the length byte. The stored length is limited here just as
    // the helpers limit it, so both arrive at the same size.
    int needed = length;
    if (mFunction == EXTERNAL_CONTROL)
        needed = 3 + (mData.mMIDIString.mLength > kMaxMIDIStringLength ? kMaxMIDIStringLength : mData.mMIDIString.mLength);
    else if (mFunction == IP_CONTROL)
        needed = 22 + (mData.mCustomIP.mLength > sCustomIPMessage::kMaxMessageLength ? sCustomIPMessage::kMaxMessageLength
                                                                                    : mData.mCustomIP.mLength);
    // The room for the whole record is checked before the first byte, because the helpers below
    // write without checking and a record must not be left half written.
    if (!message.HasBytes(offset, needed)) {
        TRACE_ERR("Soft control record (function %d, %d bytes) does not fit in the message at offset %d (length %d)",
                  mFunction, needed, offset, message.GetLength());
        return;
    }
    PutByte(message, offset, static_cast<UBYTE>(mFunction));
    // An unused control has no version byte and no data, so its record ends here.
    if (mFunction == UNUSED)
        return;
    if (IsMuteFunction(mFunction))
        PackMuteMessage(message, offset);
    else if (IsLevelFunction(mFunction))
        PackLevelMessage(message, offset);
    else {
        switch (mFunction) {
        case PRESET_RECALL:
            PackSceneRecallMessage(message, offset);
            break;
        case EXTERNAL_CONTROL:
            PackCustomMIDIStringMessage(message, offset);
            break;
        case LAYER_CHANGE:
            PackLayerMessage(message, offset);
            break;
        case AUDIO_PLAYBACK:
            PackAudioPlaybackMessage(message, offset);
            break;
        case LEVEL_SENSING:
            PackLevelSensingMessage(message, offset);
            break;
        case PAGING:
            PackPagingMessage(message, offset);
            break;
        case STATIC_LED:
            PackStaticLEDMessage(message, offset);
            break;
        case IP_CONTROL:
            PackCustomIPMessage(message, offset);
            break;
        case ZONE_SOURCE_SELECT:
            PackZoneControlSourceMessage(message, offset);
            break;
        case PRESET_SELECT:
            PackSceneSelectMessage(message, offset);
            break;
        default:
            break;
        }
    }
}

void cSoftControlSetting::PackMuteMessage(cTWNetMessage& message, int& offset) const
{
    // Each helper starts with the version byte, since the function byte is already written. The
    // order that follows must be the one in which MuteFromMessage takes the fields.
    PutByte(message, offset, kDataVersion);
    PutByte(message, offset, static_cast<UBYTE>(mData.mMute.mMuteType));
    PutByte(message, offset, mData.mMute.mChannel);
    PutByte(message, offset, mData.mMute.mSecondChannel);
    PutByte(message, offset, BoolToUBYTE(mData.mMute.mInvert));
}

void cSoftControlSetting::PackSceneRecallMessage(cTWNetMessage& message, int& offset) const
{
    PutByte(message, offset, kDataVersion);
    PutWord(message, offset, mData.mSceneRecall);
}

// Just the bytes in use are written, without padding, so the next record in a message starts
// directly after the last byte of the string. The limit keeps the loop inside mBytes even if the
// stored length is larger.
void cSoftControlSetting::PackCustomMIDIStringMessage(cTWNetMessage& message, int& offset) const
{
    int const n = mData.mMIDIString.mLength > kMaxMIDIStringLength ? kMaxMIDIStringLength : mData.mMIDIString.mLength;
    PutByte(message, offset, kDataVersion);
    PutByte(message, offset, static_cast<UBYTE>(n));
    for (int i = 0; i < n; ++i)
        PutByte(message, offset, mData.mMIDIString.mBytes[i]);
}

void cSoftControlSetting::PackLayerMessage(cTWNetMessage& message, int& offset) const
{
    PutByte(message, offset, kDataVersion);
    PutByte(message, offset, mData.mLayer);
}

void cSoftControlSetting::PackAudioPlaybackMessage(cTWNetMessage& message, int& offset) const
{
    PutByte(message, offset, kDataVersion);
    PutWord(message, offset, mData.mAudioPlayback.mTrack);
    PutByte(message, offset, static_cast<UBYTE>(mData.mAudioPlayback.mChannel));
}

void cSoftControlSetting::PackLevelSensingMessage(cTWNetMessage& message, int& offset) const
{
    PutByte(message, offset, kDataVersion);
    PutByte(message, offset, static_cast<UBYTE>(mData.mLevelSensing.mMeterType));
    PutByte(message, offset, mData.mLevelSensing.mChannel);
    // The thresholds are signed and travel as the same 16 bits: -20 is written as 65516, and
    // LevelSensingFromMessage turns that back into -20 with its cast to SWORD.
    PutWord(message, offset, static_cast<UWORD>(mData.mLevelSensing.mOnThreshold));
    PutWord(message, offset, static_cast<UWORD>(mData.mLevelSensing.mOffThreshold));
    PutWord(message, offset, mData.mLevelSensing.mHold);
}

// Used for steps and direct levels alike. Channels come before the range, and the minimum before
// the maximum.
void cSoftControlSetting::PackLevelMessage(cTWNetMessage& message, int& offset) const
{
    PutByte(message, offset, kDataVersion);
    PutByte(message, offset, mData.mLevel.mChannel);
    PutByte(message, offset, mData.mLevel.mSecondChannel);
    PutWord(message, offset, mData.mLevel.mRangeMinimum);
    PutWord(message, offset, mData.mLevel.mRangeMaximum);
    PutByte(message, offset, BoolToUBYTE(mData.mLevel.mMinusInfinityMinimum));
}

void cSoftControlSetting::PackPagingMessage(cTWNetMessage& message, int& offset) const
{
    PutByte(message, offset, kDataVersion);
    PutByte(message, offset, mData.mPaging.mInputChannel);
    // Each zone takes a whole byte. The 67 in PackedLength leaves 64 bytes for zones after
    // function, version and input channel, so a change of kZones has to be matched there.
    for (bool zone : mData.mPaging.mZones)
        PutByte(message, offset, BoolToUBYTE(zone));
}

void cSoftControlSetting::PackStaticLEDMessage(cTWNetMessage& message, int& offset) const
{
    PutByte(message, offset, kDataVersion);
    PutByte(message, offset, static_cast<UBYTE>(mData.mStaticLED));
}

// The address is written as its full fixed field, whatever the length of its text, which keeps the
// port and the length byte at fixed places. Only the message text varies, and it comes last.
void cSoftControlSetting::PackCustomIPMessage(cTWNetMessage& message, int& offset) const
{
    sCustomIPMessage const& ip = mData.mCustomIP;
    int const n = ip.mLength > sCustomIPMessage::kMaxMessageLength ? sCustomIPMessage::kMaxMessageLength : ip.mLength;
    PutByte(message, offset, kDataVersion);
    PutByte(message, offset, static_cast<UBYTE>(ip.mSendType));
    for (int i = 0; i < sCustomIPMessage::kAddressLength; ++i)
        PutByte(message, offset, static_cast<UBYTE>(ip.mAddress[i]));
    PutWord(message, offset, ip.mPort);
    PutByte(message, offset, static_cast<UBYTE>(n));
    for (int i = 0; i < n; ++i)
        PutByte(message, offset, ip.mMessage[i]);
}

void cSoftControlSetting::PackZoneControlSourceMessage(cTWNetMessage& message, int& offset) const
{
    PutByte(message, offset, kDataVersion);
    PutByte(message, offset, mData.mZoneControlSource.mZone);
    PutWord(message, offset, mData.mZoneControlSource.mRangeMinimum);
    PutWord(message, offset, mData.mZoneControlSource.mRangeMaximum);
    PutByte(message, offset, BoolToUBYTE(mData.mZoneControlSource.mMinusInfinityMinimum));
}

void cSoftControlSetting::PackSceneSelectMessage(cTWNetMessage& message, int& offset) const
{
    PutByte(message, offset, kDataVersion);
    // The lowest scene comes first. GetSceneSelectData keeps the same order by putting it in the
    // low half of its result.
    PutWord(message, offset, mData.mSceneSelect.mLowestScene);
    PutWord(message, offset, mData.mSceneSelect.mHighestScene);
}

// ---------------------------------------------------------------------------------------
// Reading

bool cSoftControlSetting::FromMessage(cTWNetMessage& message, int& offset)
{
    // Reads one record in steps: the function byte, the room for the fixed part, the version, then
    // the data through a helper. A record that is cut short changes neither the setting nor the
    // offset.
    if (!message.HasBytes(offset, 1)) {
        TRACE_ERR("Soft control record missing: message length %d, offset %d", message.GetLength(), offset);
        return false;
    }
    UBYTE const function = message.GetDataBufferUBYTE(offset);
    // The unknown number is kept, and it makes the setting unequal to every other and impossible
    // to pack. The offset moves over the function byte only, because the length of an unknown
    // record cannot be known.
    if (function >= NUMBER_OF_FUNCTIONS) {
        mFunction = static_cast<eSoftControlFunction>(function);
        ++offset;
        TRACE_ERR("Unknown soft control number");
        return false;
    }
    if (function == UNUSED) {
        mFunction = UNUSED;
        ClearData();
        ++offset;
        return true;
    }
    // This covers the two header bytes and the fixed part of the data. The variable text of a MIDI
    // string or an IP message is checked in its own helper, once its length byte has been read.
    if (!message.HasBytes(offset, 2 + FixedDataLength(function))) {
        TRACE_ERR("Soft control record (function %d) does not fit in the message: length %d, offset %d", function,
                  message.GetLength(), offset);
        return false;
    }
    UBYTE const version = message.GetDataBufferUBYTE(offset + 1);
    // The layout behind another version is unknown, so the offset passes just the two bytes that
    // were read. It does not necessarily stand at the start of the next record afterwards.
    if (version != kDataVersion) {
        mFunction = static_cast<eSoftControlFunction>(function);
        offset += 2;
        TRACE_ERR("Version Mismatch");
        return false;
    }
    // The helpers move this copy, so the caller's offset changes only when the whole record has
    // been read.
    int at = offset + 2;
    // The helpers write directly into mData, so the old data is kept until the outcome is known.
    // Clearing first makes sure that nothing from the earlier function stays behind in the new
    // data.
    uData const previous = mData;
    ClearData();
    bool ok = true;
    if (IsMuteFunction(function))
        ok = MuteFromMessage(message, at);
    else if (IsLevelFunction(function))
        ok = LevelFromMessage(message, at);
    else {
        switch (function) {
        case PRESET_RECALL:
            ok = SceneRecallFromMessage(message, at);
            break;
        case EXTERNAL_CONTROL:
            ok = CustomMIDIStringFromMessage(message, at);
            break;
        case LAYER_CHANGE:
            ok = LayerFromMessage(message, at);
            break;
        case AUDIO_PLAYBACK:
            ok = AudioPlayBackFromMessage(message, at);
            break;
        case LEVEL_SENSING:
            ok = LevelSensingFromMessage(message, at);
            break;
        case PAGING:
            ok = PagingFromMessage(message, at);
            break;
        case STATIC_LED:
            ok = StaticLEDFromMessage(message, at);
            break;
        case IP_CONTROL:
            ok = CustomIPMessageFromMessage(message, at);
            break;
        case ZONE_SOURCE_SELECT:
            ok = ZoneControlSourceFromMessage(message, at);
            break;
        case PRESET_SELECT:
            ok = SceneSelectFromMessage(message, at);
            break;
        default:
            break;
        }
    }
    // Putting the old data back keeps it in step with mFunction, which has not been changed yet at
    // this point.
    if (!ok) {
        mData = previous;
        return false;
    }
    mFunction = static_cast<eSoftControlFunction>(function);
    offset = at;
    return true;
}

bool cSoftControlSetting::MuteFromMessage(cTWNetMessage& message, int& offset)
{
    // FromMessage has already checked the fixed part, so here and in the other fixed-length
    // readers this check holds when the call comes from there. It matters if a reader is called by
    // another path, and its number has to agree with the fields taken below.
    if (!message.HasBytes(offset, 4))
        return false;
    mData.mMute.mMuteType = static_cast<eMuteType>(TakeByte(message, offset));
    mData.mMute.mChannel = TakeByte(message, offset);
    mData.mMute.mSecondChannel = TakeByte(message, offset);
    mData.mMute.mInvert = TakeBool(message, offset);
    return true;
}

bool cSoftControlSetting::SceneRecallFromMessage(cTWNetMessage& message, int& offset)
{
    if (!message.HasBytes(offset, 2))
        return false;
    mData.mSceneRecall = TakeWord(message, offset);
    return true;
}

bool cSoftControlSetting::CustomMIDIStringFromMessage(cTWNetMessage& message, int& offset)
{
    if (!message.HasBytes(offset, 1))
        return false;
    // The length is looked at without moving the offset, so that the text can be checked for room
    // before anything is stored.
    int const n = message.GetDataBufferUBYTE(offset);
    if (!message.HasBytes(offset + 1, n)) {
        TRACE_ERR("MIDI string of %d bytes does not fit in the message (length %d, offset %d)", n,
                  message.GetLength(), offset + 1);
        return false;
    }
    ++offset;
    // Too long a string is shortened in the setting, but the offset still passes all of it. With a
    // string 10 bytes over the maximum, those 10 are dropped and the next record is still found at
    // its right place.
    int kept = n;
    if (n > kMaxMIDIStringLength) {
        TRACE_ERR("MIDI string of %d bytes cut to %d", n, kMaxMIDIStringLength);
        kept = kMaxMIDIStringLength;
    }
    mData.mMIDIString.mLength = static_cast<UBYTE>(kept);
    memcpy(mData.mMIDIString.mBytes, message.GetDataBuffer() + offset, static_cast<size_t>(kept));
    offset += n;
    return true;
}

bool cSoftControlSetting::LayerFromMessage(cTWNetMessage& message, int& offset)
{
    if (!message.HasBytes(offset, 1))
        return false;
    mData.mLayer = TakeByte(message, offset);
    return true;
}

bool cSoftControlSetting::AudioPlayBackFromMessage(cTWNetMessage& message, int& offset)
{
    if (!message.HasBytes(offset, 3))
        return false;
    mData.mAudioPlayback.mTrack = TakeWord(message, offset);
    // The byte is taken as unsigned, so the channel read is between 0 and 255.
    mData.mAudioPlayback.mChannel = TakeByte(message, offset);
    return true;
}

bool cSoftControlSetting::LevelSensingFromMessage(cTWNetMessage& message, int& offset)
{
    if (!message.HasBytes(offset, 8))
        return false;
    mData.mLevelSensing.mMeterType = TakeByte(message, offset);
    mData.mLevelSensing.mChannel = TakeByte(message, offset);
    // The cast to SWORD brings back the sign of a threshold that was packed as an unsigned word.
    mData.mLevelSensing.mOnThreshold = static_cast<SWORD>(TakeWord(message, offset));
    mData.mLevelSensing.mOffThreshold = static_cast<SWORD>(TakeWord(message, offset));
    mData.mLevelSensing.mHold = TakeWord(message, offset);
    return true;
}

bool cSoftControlSetting::LevelFromMessage(cTWNetMessage& message, int& offset)
{
    if (!message.HasBytes(offset, 7))
        return false;
    mData.mLevel.mChannel = TakeByte(message, offset);
    mData.mLevel.mSecondChannel = TakeByte(message, offset);
    mData.mLevel.mRangeMinimum = TakeWord(message, offset);
    mData.mLevel.mRangeMaximum = TakeWord(message, offset);
    mData.mLevel.mMinusInfinityMinimum = TakeBool(message, offset);
    return true;
}

bool cSoftControlSetting::PagingFromMessage(cTWNetMessage& message, int& offset)
{
    // All zones have to be present; a shorter list is refused and not filled up with false.
    if (!message.HasBytes(offset, 1 + kZones))
        return false;
    mData.mPaging.mInputChannel = TakeByte(message, offset);
    for (bool& zone : mData.mPaging.mZones)
        zone = TakeBool(message, offset);
    return true;
}

bool cSoftControlSetting::StaticLEDFromMessage(cTWNetMessage& message, int& offset)
{
    if (!message.HasBytes(offset, 1))
        return false;
    mData.mStaticLED = TakeByte(message, offset);
    return true;
}

bool cSoftControlSetting::CustomIPMessageFromMessage(cTWNetMessage& message, int& offset)
{
    if (!message.HasBytes(offset, 20))
        return false;
    // The length byte comes after 1 byte of send type, 16 of address and 2 of port, which is
    // position 19. It is read ahead so that a message that does not fit, or is too long, is
    // refused before any field is stored.
    int const n = message.GetDataBufferUBYTE(offset + 19);
    if (!message.HasBytes(offset + 20, n)) {
        TRACE_ERR("IP message of %d bytes does not fit in the message (length %d, offset %d)", n, message.GetLength(),
                  offset + 20);
        return false;
    }
    // A message longer than the record holds is refused whole: a part of it could be a
    // different command to the receiver.
    if (n > sCustomIPMessage::kMaxMessageLength) {
        TRACE_ERR("Length %d greater max allowed string length", n);
        return false;
    }
    sCustomIPMessage& ip = mData.mCustomIP;
    ip.mSendType = TakeByte(message, offset);
    for (int i = 0; i < sCustomIPMessage::kAddressLength; ++i)
        ip.mAddress[i] = static_cast<char>(TakeByte(message, offset));
    // An address that fills its whole field in the record loses its last character to the
    // terminator.
    ip.mAddress[sCustomIPMessage::kAddressLength - 1] = 0;
    ip.mPort = TakeWord(message, offset);
    ++offset;   // the length byte
    ip.mLength = static_cast<UBYTE>(n);
    memcpy(ip.mMessage, message.GetDataBuffer() + offset, static_cast<size_t>(n));
    // The offset stands after the length byte here, so this step takes it to the end of the
    // record.
    offset += n;
    return true;
}

bool cSoftControlSetting::ZoneControlSourceFromMessage(cTWNetMessage& message, int& offset)
{
    if (!message.HasBytes(offset, 6))
        return false;
    mData.mZoneControlSource.mZone = TakeByte(message, offset);
    // The order is zone, minimum, maximum and flag, as packed. It resembles the level record but
    // has a single channel byte, which is why it needs 6 bytes and not 7.
    mData.mZoneControlSource.mRangeMinimum = TakeWord(message, offset);
    mData.mZoneControlSource.mRangeMaximum = TakeWord(message, offset);
    mData.mZoneControlSource.mMinusInfinityMinimum = TakeBool(message, offset);
    return true;
}

bool cSoftControlSetting::SceneSelectFromMessage(cTWNetMessage& message, int& offset)
{
    if (!message.HasBytes(offset, 4))
        return false;
    mData.mSceneSelect.mLowestScene = TakeWord(message, offset);
    mData.mSceneSelect.mHighestScene = TakeWord(message, offset);
    return true;
}

// ---------------------------------------------------------------------------------------
// Comparing

bool cSoftControlSetting::operator==(cSoftControlSetting const& other) const
{
    // Two settings are equal when their function and the data of that function are equal. The rest
    // of mData is not looked at.
    if (mFunction != other.mFunction)
        return false;
    // A setting with an unknown function equals nothing, not even itself, because there is no way
    // to tell what its data means. As a result, operator== cannot be used to find such a setting
    // again.
    if (mFunction < 0 || mFunction >= NUMBER_OF_FUNCTIONS)
        return false;
    // Unused controls have no data, so any two of them are equal.
    if (mFunction == UNUSED)
        return true;
    if (IsMuteFunction(mFunction))
        return MuteEquals(other);
    if (IsLevelFunction(mFunction))
        return LevelEquals(other);
    switch (mFunction) {
    case PRESET_RECALL:
        return SceneRecallEquals(other);
    case EXTERNAL_CONTROL:
        return CustomMIDIStringEquals(other);
    case LAYER_CHANGE:
        return LayerEquals(other);
    case AUDIO_PLAYBACK:
        return AudioPlaybackEquals(other);
    case LEVEL_SENSING:
        return LevelSensingEquals(other);
    case PAGING:
        return PagingEquals(other);
    case STATIC_LED:
        return StaticLEDEquals(other);
    case IP_CONTROL:
        return CustomIPMessageEquals(other);
    case ZONE_SOURCE_SELECT:
        return ZoneControlSourceMessageEquals(other);
    case PRESET_SELECT:
        return SceneSelectMessageEquals(other);
    default:
        return false;
    }
}

bool cSoftControlSetting::MuteEquals(cSoftControlSetting const& o) const
{
    sMuteData const& a = mData.mMute;
    sMuteData const& b = o.mData.mMute;
    return a.mMuteType == b.mMuteType && a.mChannel == b.mChannel && a.mSecondChannel == b.mSecondChannel &&
           a.mInvert == b.mInvert;
}

bool cSoftControlSetting::SceneRecallEquals(cSoftControlSetting const& o) const
{
    return mData.mSceneRecall == o.mData.mSceneRecall;
}

bool cSoftControlSetting::CustomMIDIStringEquals(cSoftControlSetting const& o) const
{
    sMIDIStringData const& a = mData.mMIDIString;
    sMIDIStringData const& b = o.mData.mMIDIString;
    // The limit keeps memcmp inside the array even if a stored length is too large. Bytes after
    // the used length are ignored, and the lengths are compared first, so one n serves for both
    // strings.
    int const n = a.mLength > kMaxMIDIStringLength ? kMaxMIDIStringLength : a.mLength;
    return a.mLength == b.mLength && memcmp(a.mBytes, b.mBytes, static_cast<size_t>(n)) == 0;
}

bool cSoftControlSetting::LayerEquals(cSoftControlSetting const& o) const { return mData.mLayer == o.mData.mLayer; }

bool cSoftControlSetting::AudioPlaybackEquals(cSoftControlSetting const& o) const
{
    return mData.mAudioPlayback.mTrack == o.mData.mAudioPlayback.mTrack &&
           mData.mAudioPlayback.mChannel == o.mData.mAudioPlayback.mChannel;
}

bool cSoftControlSetting::LevelSensingEquals(cSoftControlSetting const& o) const
{
    sLevelSensingData const& a = mData.mLevelSensing;
    sLevelSensingData const& b = o.mData.mLevelSensing;
    return a.mMeterType == b.mMeterType && a.mChannel == b.mChannel && a.mOnThreshold == b.mOnThreshold &&
           a.mOffThreshold == b.mOffThreshold && a.mHold == b.mHold;
}

bool cSoftControlSetting::LevelEquals(cSoftControlSetting const& o) const
{
    sLevelData const& a = mData.mLevel;
    sLevelData const& b = o.mData.mLevel;
    return a.mChannel == b.mChannel && a.mSecondChannel == b.mSecondChannel && a.mRangeMaximum == b.mRangeMaximum &&
           a.mRangeMinimum == b.mRangeMinimum && a.mMinusInfinityMinimum == b.mMinusInfinityMinimum;
}

bool cSoftControlSetting::PagingEquals(cSoftControlSetting const& o) const
{
    if (mData.mPaging.mInputChannel != o.mData.mPaging.mInputChannel)
        return false;
    // The zones are compared one by one as bool values, and the first difference decides.
    for (int z = 0; z < kZones; ++z)
        if (mData.mPaging.mZones[z] != o.mData.mPaging.mZones[z])
            return false;
    return true;
}

bool cSoftControlSetting::StaticLEDEquals(cSoftControlSetting const& o) const
{
    return mData.mStaticLED == o.mData.mStaticLED;
}

bool cSoftControlSetting::CustomIPMessageEquals(cSoftControlSetting const& o) const
{
    sCustomIPMessage const& a = mData.mCustomIP;
    sCustomIPMessage const& b = o.mData.mCustomIP;
    int const n = a.mLength > sCustomIPMessage::kMaxMessageLength ? sCustomIPMessage::kMaxMessageLength : a.mLength;
    // The address is compared over its whole field, including what stands after the terminator.
    // Two addresses that read the same as text are therefore unequal when the bytes behind the
    // text differ. For the message itself only the used length counts.
    return a.mSendType == b.mSendType && memcmp(a.mAddress, b.mAddress, sizeof(a.mAddress)) == 0 &&
           a.mPort == b.mPort && a.mLength == b.mLength && memcmp(a.mMessage, b.mMessage, static_cast<size_t>(n)) == 0;
}

bool cSoftControlSetting::ZoneControlSourceMessageEquals(cSoftControlSetting const& o) const
{
    sZoneControlSourceData const& a = mData.mZoneControlSource;
    sZoneControlSourceData const& b = o.mData.mZoneControlSource;
    return a.mZone == b.mZone && a.mRangeMaximum == b.mRangeMaximum && a.mRangeMinimum == b.mRangeMinimum &&
           a.mMinusInfinityMinimum == b.mMinusInfinityMinimum;
}

bool cSoftControlSetting::SceneSelectMessageEquals(cSoftControlSetting const& o) const
{
    return mData.mSceneSelect.mLowestScene == o.mData.mSceneSelect.mLowestScene &&
           mData.mSceneSelect.mHighestScene == o.mData.mSceneSelect.mHighestScene;
}

// The two ranges depend on the order of the enum. Going by the label table, they take in 0 to 3
// and 5 to 10, to which paging and the static state are added. External control, IP control, the
// level functions and the two select functions are left out.
bool cSoftControlSetting::ValidForLED() const
{
    return (mFunction >= UNUSED && mFunction <= PRESET_RECALL) || (mFunction >= LAYER_CHANGE && mFunction <= ZONE_XPOINT_MUTE) ||
           mFunction == PAGING || mFunction == STATIC_LED;
}

// The comparison is not symmetric: this setting decides the rule. If its function can be shown on
// an LED, other has to be the same setting. If not, the only match is an unused one; a control set
// to external control matches an unused other and no static LED.
bool cSoftControlSetting::MatchesLED(cSoftControlSetting const& other) const
{
    if (ValidForLED())
        return *this == other;
    return other.mFunction == UNUSED;
}

// ---------------------------------------------------------------------------------------
// Getters

cSoftControlSetting::sMuteData cSoftControlSetting::GetMuteData() const
{
    // Getters return a copy of the data when the function fits. Otherwise they report the request
    // and return empty data, so callers should check the function beforehand, since the result
    // alone does not show which case applied.
    if (IsMuteFunction(mFunction))
        return mData.mMute;
    TRACE_ERR("Invalid request for Mute Data in SoftControlSetting");
    return sMuteData{};
}

UWORD cSoftControlSetting::GetSceneRecallData() const
{
    if (mFunction == PRESET_RECALL)
        return mData.mSceneRecall;
    TRACE_ERR("Invalid request for Scene Recall Data in SoftControlSetting");
    // Scene numbers start at 0, so this value cannot be told apart from a real recall of the first
    // scene.
    return 0;
}

cSoftControlSetting::sMIDIStringData cSoftControlSetting::GetSoftSwitchMIDIStringData() const
{
    if (mFunction == EXTERNAL_CONTROL)
        return mData.mMIDIString;
    TRACE_ERR("Invalid request for MIDI String Data in SoftControlSetting");
    return sMIDIStringData{};
}

UBYTE cSoftControlSetting::GetLayerData() const
{
    if (mFunction == LAYER_CHANGE)
        return mData.mLayer;
    TRACE_ERR("Invalid request for Layer Data in SoftControlSetting");
    return 0;
}

cSoftControlSetting::sAudioPlaybackData cSoftControlSetting::GetAudioPlaybackData() const
{
    if (mFunction == AUDIO_PLAYBACK)
        return mData.mAudioPlayback;
    TRACE_ERR("Invalid request for Audio Playback Data in SoftControlSetting");
    return sAudioPlaybackData{};
}

cSoftControlSetting::sLevelSensingData cSoftControlSetting::GetLevelSensingData() const
{
    if (mFunction == LEVEL_SENSING)
        return mData.mLevelSensing;
    TRACE_ERR("Invalid request for Level Sensing Data in SoftControlSetting");
    return sLevelSensingData{};
}

cSoftControlSetting::sLevelData cSoftControlSetting::GetLevelData() const
{
    // Accepts all level functions, since steps and direct levels are stored in the same member.
    if (IsLevelFunction(mFunction))
        return mData.mLevel;
    TRACE_ERR("Invalid request for Level Data in SoftControlSetting");
    return sLevelData{};
}

cSoftControlSetting::sPagingData cSoftControlSetting::GetPagingData() const
{
    if (mFunction == PAGING)
        return mData.mPaging;
    TRACE_ERR("Invalid request for Paging in SoftControlSetting");
    return sPagingData{};
}

SLONG cSoftControlSetting::GetStaticLEDData() const
{
    if (mFunction == STATIC_LED)
        return mData.mStaticLED;
    TRACE_ERR("Invalid request for Static LED in SoftControlSetting");
    // The same 0 is returned for a stored colour of 0, so the trace is the only sign of a wrong
    // request.
    return 0;
}

sCustomIPMessage cSoftControlSetting::GetCustomIPMessage() const
{
    if (mFunction == IP_CONTROL) {
        // A record read from a store cell may hold anything: the address ends in its field.
        sCustomIPMessage message = mData.mCustomIP;
        message.mAddress[sCustomIPMessage::kAddressLength - 1] = 0;
        return message;
    }
    TRACE_ERR("Invalid request for Custom IP Message in SoftControlSetting");
    return sCustomIPMessage{};
}

cSoftControlSetting::sZoneControlSourceData cSoftControlSetting::GetZoneControlSourceData() const
{
    if (mFunction == ZONE_SOURCE_SELECT)
        return mData.mZoneControlSource;
    TRACE_ERR("Invalid request for ZONE_CONTROL_SOURCE in SoftControlSetting");
    return sZoneControlSourceData{};
}

// Packs both scene numbers into one value, the lowest in the low 16 bits and the highest above it.
// Scenes 3 to 10 give 10 * 65536 + 3 = 655363. The cast comes before the shift because a UWORD
// would otherwise be promoted to a signed int, which a highest scene of 32768 or more would
// overflow.
ULONG cSoftControlSetting::GetSceneSelectData() const
{
    if (mFunction == PRESET_SELECT)
        return static_cast<ULONG>(mData.mSceneSelect.mLowestScene) |
               (static_cast<ULONG>(mData.mSceneSelect.mHighestScene) << 16);
    TRACE_ERR("Invalid request for SCENE_SELECT in SoftControlSetting");
    return 0;
}

// ---------------------------------------------------------------------------------------
// cIPCtlrContinuousControllerSetting

cIPCtlrContinuousControllerSetting::cIPCtlrContinuousControllerSetting(
    eIPCtlrContinuousControllerFunction function, UBYTE channel, UBYTE secondChannel, UWORD rangeMinimum,
    UWORD rangeMaximum, bool minusInfinityMinimum, UBYTE extraChannel, bool audioTaper, bool showValues)
    : mFunction(function), mChannel(channel), mSecondChannel(secondChannel), mRangeMinimum(rangeMinimum),
      mRangeMaximum(rangeMaximum), mMinusInfinityMinimum(minusInfinityMinimum), mExtraChannel(extraChannel),
      mAudioTaper(audioTaper), mShowValues(showValues)
{
}

// Assigning a default-constructed object means that the starting values are defined in a single
// place, the constructor's defaults.
void cIPCtlrContinuousControllerSetting::Reset() { *this = cIPCtlrContinuousControllerSetting(); }

// This table has a numbering of its own, separate from the soft control functions: zone source
// select is 3 here and 29 there. CC_ZONE_XPOINT_LEVEL has to stay the last function, because it is
// the upper limit of the check. Numbers outside the table give an empty string.
char const* cIPCtlrContinuousControllerSetting::FunctionLabel(int function)
{
    static char const* const labels[] = {"Unused",          "I/P Level",           "Zone Level",
                                         "Zone Source Select", "Preset Select",     "Control Group Level",
                                         "I/P XPoint Level", "Zone XPoint Level"};
    return function >= 0 && function <= CC_ZONE_XPOINT_LEVEL ? labels[function] : "";
}

// All functions have the same record length, so the length does not depend on mFunction, and
// unused fields are packed as well.
void cIPCtlrContinuousControllerSetting::SetLengthAndPackMessage(cTWNetMessage& message) const
{
    message.SetLength(kSizeofData);
    int offset = 0;
    PackMessage(message, offset);
}

void cIPCtlrContinuousControllerSetting::PackMessage(cTWNetMessage& message, int& offset) const
{
    // The 12 bytes written below have to agree with kSizeofData. If they do not fit, the message
    // and the offset stay as they were.
    if (!message.HasBytes(offset, kSizeofData)) {
        TRACE_ERR("Continuous controller record does not fit in the message at offset %d (length %d)", offset,
                  message.GetLength());
        return;
    }
    // The version comes first here and the function second, the other way round from a soft
    // control record, so the two kinds cannot be read by each other's FromMessage.
    PutByte(message, offset, kVersion);
    PutByte(message, offset, static_cast<UBYTE>(mFunction));
    PutByte(message, offset, mChannel);
    PutByte(message, offset, mSecondChannel);
    PutWord(message, offset, mRangeMinimum);
    PutWord(message, offset, mRangeMaximum);
    PutByte(message, offset, BoolToUBYTE(mMinusInfinityMinimum));
    PutByte(message, offset, mExtraChannel);
    PutByte(message, offset, BoolToUBYTE(mAudioTaper));
    PutByte(message, offset, BoolToUBYTE(mShowValues));
}

bool cIPCtlrContinuousControllerSetting::FromMessage(cTWNetMessage& message, int& offset)
{
    // The whole fixed length is checked once, so the reads below need no further checks and a
    // short record changes nothing.
    if (!message.HasBytes(offset, kSizeofData)) {
        TRACE_ERR("Continuous controller record does not fit in the message: length %d, offset %d",
                  message.GetLength(), offset);
        return false;
    }
    UBYTE const version = TakeByte(message, offset);
    // A different version is reported, but the record is still read in the current layout and the
    // result is true. This differs from cSoftControlSetting, which refuses such a record.
    if (version != kVersion)
        TRACE_ERR("Version number mismatch, Version  = %d", version);
    mFunction = static_cast<eIPCtlrContinuousControllerFunction>(TakeByte(message, offset));
    mChannel = TakeByte(message, offset);
    mSecondChannel = TakeByte(message, offset);
    mRangeMinimum = TakeWord(message, offset);
    mRangeMaximum = TakeWord(message, offset);
    mMinusInfinityMinimum = TakeBool(message, offset);
    mExtraChannel = TakeByte(message, offset);
    mAudioTaper = TakeBool(message, offset);
    mShowValues = TakeBool(message, offset);
    return true;
}

// Every field counts whatever the function is, including the taper and display flags. Two settings
// that differ only in mShowValues are therefore unequal, as are two unused ones whose channels
// differ.
bool cIPCtlrContinuousControllerSetting::operator==(cIPCtlrContinuousControllerSetting const& o) const
{
    return mFunction == o.mFunction && mChannel == o.mChannel && mSecondChannel == o.mSecondChannel &&
           mRangeMinimum == o.mRangeMinimum && mRangeMaximum == o.mRangeMaximum &&
           mMinusInfinityMinimum == o.mMinusInfinityMinimum && mExtraChannel == o.mExtraChannel &&
           mAudioTaper == o.mAudioTaper && mShowValues == o.mShowValues;
}
