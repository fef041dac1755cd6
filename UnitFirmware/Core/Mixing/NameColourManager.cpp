/*
 * Keeps a block of channel names and colours in stored cells and serves them to other objects as
 * parameters, as a status record and as a merged scene record. Messages, direct setters and status
 * records write the same cells, while per-channel flags remember what changed and what a recall or
 * a scene update must leave alone. SetTrackingChanges clears the changed flags, later writes set
 * them, and UpdateCurrentStore uses them to decide which live values win over the stored ones. The
 * private SetStatus does the work in both directions: onto the live cells for a recall, onto
 * copies for a scene update.
 */
#include "UnitFirmware/Core/Mixing/NameColourManager.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The length is bounded twice, by the cell and by what may be read, so the text needs no
// terminating zero. Null text counts as empty and clears the cell. With width 8, writing "Mic"
// over "Mic 2" finds lengths 3 and 5, copies three bytes and zeroes the six that follow.
bool CopyName(UBYTE* cell, size_t width, char const* text, size_t available)
{
    size_t length = 0;
    size_t const limit = std::min(width, available);
    while (text && length < limit && text[length] != '\0')
        ++length;
    size_t oldLength = 0;
    while (oldLength < width && cell[oldLength] != 0)
        ++oldLength;
    // Compared before the copy overwrites the old name. Bytes behind the old name's first zero do
    // not count as a difference.
    bool const changed = length != oldLength || (length && std::memcmp(cell, text, length) != 0);
    // The text may lie within the cell itself, hence memmove. A zero length is kept out because
    // the text may then be null.
    if (length)
        std::memmove(cell, text, length);
    // The fill reaches byte width itself, so a name that takes up the full width still ends in a
    // zero.
    std::memset(cell + length, 0, width + 1 - length);
    return changed;
}

cNameColourManager::cNameColourManager(char const* name, UBYTE channels, UBYTE defaultColour, char const* namePrefix,
                                       cNonVolatileStorageManager& storage, UBYTE firstNumber)
    : cProcessingObject(name, static_cast<UWORD>(2 * channels)),
      mChannels(channels),
      mDefaultColour(defaultColour),
      mPrefix(namePrefix ? namePrefix : ""),
      mFirstNumber(firstNumber),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, GetName()),
      mFlags(channels)
{
    mNames.reserve(channels);
    for (UBYTE c = 0; c < channels; ++c)
        mNames.push_back(mCells.Take(NAME_BYTES));
    mColours = mCells.Take(channels);
    // When Close returns false the defaults go into the cells before Seal; otherwise the stored
    // names and colours stand.
    if (!mCells.Close()) {
        Reset(mDefaultColour, mPrefix.constData(), mFirstNumber);
        mCells.Seal();
    }
    // A name is read as a C string wherever it is shown: it always ends within its cell.
    for (UBYTE* cell : mNames)
        cell[NAME_CHARACTERS] = 0;
}

cNameColourManager::~cNameColourManager()
{
    // The destructor body runs while the cells, names and flags still exist, so the object is
    // unregistered before they go.
    Unregister();
}

// The number is added as int: prefix "Zone", first number 1 and channel 9 give "Zone10". CopyName
// cuts what goes beyond eight characters. The changed flags are left as they are.
void cNameColourManager::Reset(UBYTE colour, char const* prefix, UBYTE firstNumber)
{
    for (UBYTE c = 0; c < mChannels; ++c) {
        char text[NAME_BYTES + 8] = {};
        std::snprintf(text, sizeof(text), "%s%d", prefix ? prefix : "", int(firstNumber) + int(c));
        CopyName(mNames[c], NAME_CHARACTERS, text, sizeof(text));
        mColours[c] = colour;
    }
}

// ---------------------------------------------------------------------------------------
// Names and colours for the unit's other objects

char const* cNameColourManager::GetChannelName(UBYTE channel) const
{
    return channel < mChannels ? reinterpret_cast<char const*>(mNames[channel]) : nullptr;
}

UBYTE cNameColourManager::GetChannelColour(UBYTE channel) const
{
    return channel < mChannels ? mColours[channel] : 0;
}

void cNameColourManager::SetChannelName(UBYTE channel, char const* text)
{
    if (channel >= mChannels)
        return;
    // An equal name stops here, so it neither marks the channel nor is announced.
    if (CopyName(mNames[channel], NAME_CHARACTERS, text, NAME_CHARACTERS)) {
        mFlags[channel].mNameChanged = true;
        InformOtherObjectsOfNewName(channel);
    }
}

void cNameColourManager::SetChannelColour(UBYTE channel, UBYTE colour)
{
    if (channel >= mChannels || mColours[channel] == colour)
        return;
    mColours[channel] = colour;
    mFlags[channel].mColourChanged = true;
    InformOtherObjectsOfNewColour(channel);
}

void cNameColourManager::StoreChannelName(UBYTE channel, char const* text)
{
    if (channel >= mChannels)
        return;
    CopyName(mNames[channel], NAME_CHARACTERS, text, NAME_CHARACTERS);
    // Marked even when the text equals the stored name, unlike in SetChannelName.
    mFlags[channel].mNameChanged = true;
}

void cNameColourManager::StoreChannelColour(UBYTE channel, UBYTE colour)
{
    if (channel >= mChannels)
        return;
    mColours[channel] = colour;
    mFlags[channel].mColourChanged = true;
}

void cNameColourManager::InformOtherObjectsOfNewName(UBYTE channel)
{
    // The whole cell goes out with its zero padding, so the value has nine bytes whatever the
    // length of the name.
    if (channel < mChannels)
        Inform(channel, QByteArray(reinterpret_cast<char const*>(mNames[channel]), NAME_BYTES));
}

void cNameColourManager::InformOtherObjectsOfNewColour(UBYTE channel)
{
    // Colours follow the names in the parameter numbers: with 16 channels the colour of channel 3
    // is parameter 19.
    if (channel < mChannels)
        InformByte(UWORD(mChannels + channel), mColours[channel]);
}

// ---------------------------------------------------------------------------------------
// Filters

void cNameColourManager::SetChannelRecallFilter(UBYTE channel, bool protect)
{
    if (channel < mChannels)
        mFlags[channel].mRecallFilter = protect;
}

void cNameColourManager::SetSceneUpdateFilter(UBYTE channel, bool select)
{
    if (channel >= mChannels) {
        TRACE_ERR("Invalid Channel Number %d", int(channel));
        return;
    }
    mFlags[channel].mSceneUpdateFilter = select;
}

void cNameColourManager::ResetUpdateFilters()
{
    for (sChannelFlags& flags : mFlags)
        flags.mSceneUpdateFilter = false;
}

// True means that the record's value must not be applied, and a channel outside the manager reads
// that way. For a scene update the changed flag decides while tracking is on, the choice made
// through SetSceneUpdateFilter while it is off.
bool cNameColourManager::GetChannelNameFilter(UBYTE kind, UBYTE channel) const
{
    if (channel >= mChannels)
        return true;
    sChannelFlags const& flags = mFlags[channel];
    if (kind == FILTER_RECALL)
        return flags.mRecallFilter;
    return mTracking ? flags.mNameChanged : flags.mSceneUpdateFilter;
}

// Goes by the colour's own changed flag, so a channel that was just renamed keeps its live name in
// a scene update and still takes the stored colour.
bool cNameColourManager::GetChannelColourFilter(UBYTE kind, UBYTE channel) const
{
    if (channel >= mChannels)
        return true;
    sChannelFlags const& flags = mFlags[channel];
    if (kind == FILTER_RECALL)
        return flags.mRecallFilter;
    return mTracking ? flags.mColourChanged : flags.mSceneUpdateFilter;
}

bool cNameColourManager::GetDirty() const
{
    return std::any_of(mFlags.begin(), mFlags.end(),
                       [](sChannelFlags const& f) { return f.mNameChanged || f.mColourChanged; });
}

// ---------------------------------------------------------------------------------------
// Messages

bool cNameColourManager::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter < mChannels) {
        UBYTE const channel = UBYTE(parameter);
        // An empty message does not clear the name. It still counts as handled, so true is
        // returned.
        if (message.GetLength() == 0) {
            TRACE_ERR("%s - name of channel %d without text; ignored", GetName(), int(channel) + 1);
            return true;
        }
        // Only what the message holds is read, and no more than a cell keeps.
        CopyName(mNames[channel], NAME_CHARACTERS, reinterpret_cast<char const*>(message.GetDataBuffer()),
                 message.GetLength());
        mFlags[channel].mNameChanged = true;
        return true;
    }
    // There is no upper check here: the parameter has to be below 2 * mChannels, the count the
    // constructor gave the base class.
    UBYTE const channel = UBYTE(parameter - mChannels);
    if (!HasByte(message)) {
        TRACE_ERR("%s - colour of channel %d without a value; ignored", GetName(), int(channel) + 1);
        return true;
    }
    mColours[channel] = message.GetDataBufferUBYTE(0);
    mFlags[channel].mColourChanged = true;
    return true;
}

bool cNameColourManager::ChannelName(UBYTE channel, cRecordWriter& value) const
{
    for (UWORD k = 0; k < NAME_BYTES; ++k)
        value.Byte(mNames[channel][k]);
    return true;
}

bool cNameColourManager::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter < mChannels)
        return ChannelName(UBYTE(parameter), value);
    value.Byte(mColours[parameter - mChannels]);
    return true;
}

void cNameColourManager::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                         UWORD sourceMethod)
{
    if (!IsParameterMethod(sourceMethod)) {
        TRACE_ERR("Method undefined at this level");
        return;
    }
    cProcessingObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
}

void cNameColourManager::OtherMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE: UpdateCurrentStore(message); return;
    case M_CURRENT_STORE_TRACKING_CHANGES: SetTrackingChanges(message); return;
    default: cProcessingObject::OtherMessage(message); return;
    }
}

// ---------------------------------------------------------------------------------------
// Status and scene change tracking

void cNameColourManager::WriteStatusRecord(cRecordWriter& record, std::vector<UBYTE*> const& names,
                                           UBYTE const* colours) const
{
    // Names and colours come in as arguments so that one layout serves both the live cells and the
    // merged copies of UpdateCurrentStore.
    record.Reserve(1 + (NAME_BYTES + 1) * mChannels);
    record.Byte(NAME_COLOUR_MGR_VERSION1);
    for (UBYTE c = 0; c < mChannels; ++c)
        for (UWORD k = 0; k < NAME_BYTES; ++k)
            record.Byte(names[c][k]);
    for (UBYTE c = 0; c < mChannels; ++c)
        record.Byte(colours[c]);
}

bool cNameColourManager::GetStatusRecord(cRecordWriter& record) const
{
    WriteStatusRecord(record, mNames, mColours);
    return true;
}

bool cNameColourManager::SetStatus(cTWNetMessage const& message, bool ignoreFilter)
{
    // The result is dropped: a refused record has been traced, has changed nothing and counts as
    // handled.
    SetStatus(message, mNames, mColours, ignoreFilter, false);
    return true;
}

bool cNameColourManager::SetStatus(cTWNetMessage const& record, std::vector<UBYTE*> const& names, UBYTE* colours,
                                   bool ignoreFilter, bool updatingStore)
{
    cRecordReader reader(record);
    UBYTE const version = reader.Byte();
    if (reader.Failed() || version != NAME_COLOUR_MGR_VERSION1) {
        TRACE_ERR("Bad version number in NameColourManager message, Version = %d", int(version));
        return false;
    }
    int const namesAt = reader.Offset();
    int const coloursAt = namesAt + NAME_BYTES * mChannels;
    // The full length is checked before the first write, so a short record changes nothing. With
    // 16 channels the names start at byte 1, the colours at 1 + 144 = 145, and 160 bytes must
    // follow the version.
    if (!reader.Has((NAME_BYTES + 1) * mChannels)) {
        TRACE_ERR("%s - status record of %d bytes, %d expected; ignored", GetName(), int(record.GetLength()),
                  1 + (NAME_BYTES + 1) * mChannels);
        return false;
    }
    UBYTE const kind = updatingStore ? FILTER_SCENE_UPDATE : FILTER_RECALL;
    UBYTE const* data = record.GetDataBuffer();

    for (UBYTE c = 0; c < mChannels; ++c) {
        // A filtered channel keeps what the target holds, which is the live value in both uses,
        // since the copies start out as live values.
        if (!ignoreFilter && GetChannelNameFilter(kind, c))
            continue;
        char const* text = reinterpret_cast<char const*>(data + namesAt + NAME_BYTES * c);
        if (!CopyName(names[c], NAME_CHARACTERS, text, NAME_BYTES))
            continue;
        mFlags[c].mNameChanged = true;
        // Copies made for a scene record are not live values, so nothing is announced for them.
        if (!updatingStore)
            InformOtherObjectsOfNewName(c);
    }
    for (UBYTE c = 0; c < mChannels; ++c) {
        if (!ignoreFilter && GetChannelColourFilter(kind, c))
            continue;
        UBYTE const colour = data[coloursAt + c];
        if (colours[c] == colour)
            continue;
        colours[c] = colour;
        mFlags[c].mColourChanged = true;
        if (!updatingStore)
            InformOtherObjectsOfNewColour(c);
    }
    return true;
}

void cNameColourManager::UpdateCurrentStore(cTWNetMessage const& request)
{
    if (mTracking && !GetDirty()) {
        ReplyFail(request);   // nothing changed since tracking began: the scene keeps its record
        return;
    }
    // The live values are copied first and the stored record is laid over them where the filter
    // lets it. With tracking on and just channel 2 renamed, channel 2 keeps its live name and the
    // others take the stored ones. The name pointers stay valid because nameCopies is not resized
    // afterwards.
    std::vector<UBYTE> nameCopies(size_t(mChannels) * NAME_BYTES);
    std::vector<UBYTE*> names(mChannels);
    for (UBYTE c = 0; c < mChannels; ++c) {
        names[c] = nameCopies.data() + size_t(c) * NAME_BYTES;
        std::memcpy(names[c], mNames[c], NAME_BYTES);
    }
    std::vector<UBYTE> colours(mColours, mColours + mChannels);
    if (!SetStatus(request, names, colours.data(), false, true)) {
        // A stored record that cannot be read is not answered as merged.
        ReplyFail(request);
        return;
    }
    cRecordWriter record;
    WriteStatusRecord(record, names, colours.data());
    SendReply(request, record.Bytes());
}

void cNameColourManager::SetTrackingChanges(cTWNetMessage const& request)
{
    cRecordReader reader(request);
    UBYTE const on = reader.Byte();
    if (reader.Failed()) {
        TRACE_ERR("%s - tracking request without data; ignored", GetName());
        return;
    }
    mTracking = on != 0;
    // Cleared when tracking is switched off as well as on, so changes count from the latest
    // request.
    for (sChannelFlags& flags : mFlags)
        flags.mNameChanged = flags.mColourChanged = false;
}
