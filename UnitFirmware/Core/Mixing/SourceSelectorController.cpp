/*
 * Runs one zone's list of selectable sources: choosing one brings its gain up and turns the others
 * down, or asks for a scene when the source is a scene. SetSource sets the targets, ActionTick
 * steps the fades, and SendLevel passes the gains on over links to the mixer's crosspoint or group
 * gains. The list lives in stored cells; the number of sources and the links are derived from it.
 * Code that changes the list therefore removes the links, stores the entries, brings the count up
 * to date and then links again.
 */
#include "UnitFirmware/Core/Mixing/SourceSelectorController.h"

#include "UnitFirmware/Core/MIDI/UnitMIDIManager.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"
#include "UnitFirmware/Core/Mixing/NameColourManager.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <cstdio>
#include <cstring>

cSourceSelectorController::cSourceSelectorController(char const* name, cNonVolatileStorageManager& storage,
                                                     UBYTE zone, cMixerConfigurationBase& configuration)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS),
      mZone(zone),
      mUnitConfiguration(configuration),
      mConfiguration(configuration.GetMaxInputs(), configuration.GetMaxMixes()),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, GetName())
{
    // The member is first built for the largest sizes and then takes over the present settings.
    // Being a copy, it keeps the checks and links on this state until NewMixerConfiguration
    // replaces it.
    mConfiguration = configuration;
    // Scene recalls wait until the audio core hands over the zone's recall filter.
    SetRecallFilter(true);
    mEnabled = mCells.Take(MAX_SOURCES);
    mKinds = mCells.Take(4 * MAX_SOURCES);
    mChannels = mCells.Take(2 * MAX_SOURCES);
    mOnLevels = mCells.Take(2 * MAX_SOURCES);
    mOnFadeTime = mCells.Take(2);
    mOffFadeTime = mCells.Take(2);
    mCurrentSource = mCells.Take(1);
    for (int j = 0; j < MAX_SOURCES; ++j) {
        mNames[j] = mCells.Take(NAME_BYTES);
        mColours[j] = mCells.Take(1);
    }
    // WriteDefaults fills just the cells; the count, the fades and the links that depend on them
    // are set up further down.
    if (!mCells.Close()) {
        WriteDefaults();
        mCells.Seal();
    }
    // Whatever the cells hold, a name ends within its field and the current source is one
    // of the twenty.
    for (UBYTE* name : mNames)
        name[NAME_CHARACTERS] = 0;
    if (*mCurrentSource >= MAX_SOURCES)
        *mCurrentSource = 0;
    // The order matters: the count may move the current source, ResetFades reads that source, and
    // CreateAssignments loops up to the count.
    UpdateNumberOfSources();
    ResetFades();
    CreateAssignments(false);
    CreateAssignmentToSceneManager();
}

cSourceSelectorController::~cSourceSelectorController()
{
    Unregister();
}

// ---------------------------------------------------------------------------------------
// Cells

bool cSourceSelectorController::IsSourceEnabled(UBYTE source) const
{
    // A source outside the list reads as disabled; the getters below answer it in the same way
    // with zero, an empty name or GAIN_OFF.
    return source < MAX_SOURCES && mEnabled[source] != 0;
}

ULONG cSourceSelectorController::GetSourceKind(UBYTE source) const
{
    // Kinds take four bytes each and channels two, so source 3 has its kind at byte 12 and its
    // channel at byte 6 of their blocks.
    return source < MAX_SOURCES ? ReadCellLong(mKinds + 4 * source) : 0;
}

UWORD cSourceSelectorController::GetSourceChannel(UBYTE source) const
{
    return source < MAX_SOURCES ? ReadCellWord(mChannels + 2 * source) : 0;
}

GAIN cSourceSelectorController::GetOnLevel(UBYTE source) const
{
    return source < MAX_SOURCES ? GAIN(ReadCellWord(mOnLevels + 2 * source)) : GAIN_OFF;
}

char const* cSourceSelectorController::GetSourceName(UBYTE source) const
{
    return source < MAX_SOURCES ? reinterpret_cast<char const*>(mNames[source]) : "";
}

UBYTE cSourceSelectorController::GetSourceColour(UBYTE source) const
{
    return source < MAX_SOURCES ? *mColours[source] : 0;
}

UWORD cSourceSelectorController::GetOnFadeTime() const { return ReadCellWord(mOnFadeTime); }
UWORD cSourceSelectorController::GetOffFadeTime() const { return ReadCellWord(mOffFadeTime); }

sGainXFade cSourceSelectorController::GetSourceGain(UBYTE source) const
{
    return source < MAX_SOURCES ? mFades[source] : sGainXFade();
}

void cSourceSelectorController::StoreSource(UBYTE source, bool enabled, ULONG kind, UWORD channel)
{
    // There is no range check, so callers must pass a source below MAX_SOURCES. They also have to
    // look after the links and the count.
    mEnabled[source] = BoolToUBYTE(enabled);
    WriteCellLong(mKinds + 4 * source, kind);
    WriteCellWord(mChannels + 2 * source, channel);
}

void cSourceSelectorController::StoreOnLevel(UBYTE source, GAIN level)
{
    WriteCellWord(mOnLevels + 2 * source, UWORD(level));
}

void cSourceSelectorController::StoreFadeTime(UBYTE* cell, UWORD frames)
{
    WriteCellWord(cell, frames);
}

size_t cSourceSelectorController::FittingNameBytes(char const* text, size_t available)
{
    // Names are UTF-8, as the application sends them: a name that does not fit is cut where a
    // character starts, and a character whose last bytes are missing is left out.
    if (!text)
        return 0;
    size_t length = 0;
    while (length < available && length <= size_t(NAME_CHARACTERS) && text[length] != '\0')
        ++length;
    if (length > size_t(NAME_CHARACTERS))
        length = NAME_CHARACTERS;
    // Steps back over continuation bytes (10xxxxxx), so that start - 1 is the lead byte of the
    // last character.
    size_t start = length;
    while (start > 0 && (UBYTE(text[start - 1]) & 0xC0) == 0x80)
        --start;
    // Empty text, or nothing but continuation bytes: there is no lead byte to judge by.
    if (start == 0)
        return length;
    UBYTE const lead = UBYTE(text[start - 1]);
    // The lead byte tells how many bytes its character takes. With C3 of the pair C3 A9 last at
    // index 5, the length is 6 and 5 + 2 = 7 exceeds it, so five bytes are kept. With A9 there too
    // the length is 7 and the character stays.
    size_t const needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return start - 1 + needed > length ? start - 1 : length;
}

bool cSourceSelectorController::StoreName(UBYTE source, char const* text, size_t available)
{
    // CopyName gets the fitted length as its limit, so a character cut by the end of the field is
    // not stored in part. The result tells whether the name changed, which SetStatus needs.
    return CopyName(mNames[source], NAME_CHARACTERS, text, FittingNameBytes(text, available));
}

void cSourceSelectorController::StoreChannelName(UBYTE source, char const* text)
{
    if (source < MAX_SOURCES)
        StoreName(source, text, NAME_CHARACTERS);
}

void cSourceSelectorController::StoreChannelColour(UBYTE source, UBYTE colour)
{
    if (source < MAX_SOURCES)
        *mColours[source] = colour;
}

void cSourceSelectorController::WriteDefaults()
{
    for (UBYTE j = 0; j < MAX_SOURCES; ++j) {
        StoreSource(j, false, SOURCE_SELECTOR_INPUT_CHANNEL, 0);
        StoreOnLevel(j, 0);
        char text[NAME_BYTES] = {};
        // Default names count from zero like the entries: the first is Source0.
        std::snprintf(text, sizeof(text), "Source%d", int(j));
        StoreName(j, text, sizeof(text));
        *mColours[j] = 0;
    }
    // Zero frames mean no fade: SetSource then goes straight to the target gain.
    StoreFadeTime(mOnFadeTime, 0);
    StoreFadeTime(mOffFadeTime, 0);
    *mCurrentSource = 0;
}

// ---------------------------------------------------------------------------------------
// The list

void cSourceSelectorController::UpdateNumberOfSources()
{
    // The count also serves as the end of the list in the loops over sources, so enabled entries
    // are expected from entry 0 without gaps. With entries 0 to 2 enabled it is 3, and a current
    // source of 5 falls back to 0.
    int count = 0;
    for (UBYTE j = 0; j < MAX_SOURCES; ++j)
        count += IsSourceEnabled(j) ? 1 : 0;
    mNumberOfSources = UBYTE(count);
    // An empty list leaves the current source as it is.
    if (mNumberOfSources != 0 && *mCurrentSource >= mNumberOfSources) {
        *mCurrentSource = 0;
        InformByte(CURRENT_SOURCE, 0);
    }
    InformByte(NUMBER_OF_SOURCES, mNumberOfSources);
}

// Puts the gains where a finished choice would leave them: the current source at its on level, the
// others off. Nothing is sent from here.
void cSourceSelectorController::ResetFades()
{
    for (UBYTE j = 0; j < MAX_SOURCES; ++j) {
        mFades[j] = sGainXFade();
        GAIN const gain = j == *mCurrentSource ? GetOnLevel(j) : GAIN_OFF;
        mFades[j].mCurrentGain = mFades[j].mTargetGain = gain;
    }
    mRamp.Stop();
}

bool cSourceSelectorController::IsSecondInputOfStereoPair(UWORD input) const
{
    // Inputs 2p and 2p + 1 form pair p, so input 5 is the second of pair 2 and cannot be chosen by
    // itself while that pair is stereo.
    return (input & 1) != 0 && mConfiguration.IsInputStereoPair(input / 2);
}

bool cSourceSelectorController::CheckForAndRemoveInvalidChannels()
{
    bool removed = false;
    UBYTE j = 0;
    while (j < MAX_SOURCES) {
        UWORD const channel = GetSourceChannel(j);
        bool const invalid = IsSourceEnabled(j) && GetSourceKind(j) == SOURCE_SELECTOR_INPUT_CHANNEL &&
                             (channel >= mConfiguration.GetMaxInputs() || IsSecondInputOfStereoPair(channel));
        if (!invalid) {
            ++j;
            continue;
        }
        // Later entries move up, which keeps the list packed. j stays where it is because the next
        // entry now sits there: A, bad, bad, B becomes A, bad, B and then, at the same j, A, B.
        for (UBYTE k = j; k + 1 < MAX_SOURCES; ++k) {
            UBYTE const next = UBYTE(k + 1);
            StoreSource(k, IsSourceEnabled(next), GetSourceKind(next), GetSourceChannel(next));
            std::memcpy(mNames[k], mNames[next], NAME_BYTES);
            *mColours[k] = *mColours[next];
            StoreOnLevel(k, GetOnLevel(next));
        }
        UBYTE const last = MAX_SOURCES - 1;
        // Disabling the freed last entry also makes the outer loop end, as a disabled entry does
        // not count as invalid.
        StoreSource(last, false, GetSourceKind(last), 0);
        removed = true;
    }
    return removed;
}

// ---------------------------------------------------------------------------------------
// Links

void cSourceSelectorController::CreateAssignments(bool remove)
{
    if (!gSystemBuilder)
        return;
    if (remove) {
        // Removal goes by the recorded method pairs, so it does not depend on what the table or
        // the configuration says now.
        for (auto const& link : mMixerLinks)
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand(cMixer::OBJECT_NAME, link.first, GetName(), link.second, true, true), true);
        mMixerLinks.clear();
        return;
    }
    // Links still in place go first, so a second call does not add the same ones twice.
    if (!mMixerLinks.empty())
        CreateAssignments(true);
    // The second zone of a stereo pair gets no links of its own, and a zone beyond the mixer's
    // range has no crosspoint to link to.
    bool const secondZone = (mZone & 1) != 0 && mConfiguration.IsZoneStereoPair(mZone / 2);
    if (secondZone || mZone >= cMixer::MAX_ZONES)
        return;
    for (UBYTE j = 0; j < mNumberOfSources; ++j) {
        UWORD const channel = GetSourceChannel(j);
        if (!IsSourceEnabled(j) || channel == NO_CHANNEL)
            continue;
        // Zero stands for no link. Scene sources and unknown kinds keep it and are passed over
        // below.
        UWORD mixerMethod = 0;
        // A channel beyond its kind's range would name another of the mixer's parameters.
        switch (GetSourceKind(j)) {
        case SOURCE_SELECTOR_INPUT_CHANNEL:
            if (channel < mConfiguration.GetMaxInputs() && channel < cMixer::MAX_INPUTS &&
                !IsSecondInputOfStereoPair(channel))
                mixerMethod = cMixer::XPointMethod(cMixer::XPOINT_GAIN, channel, mZone);
            break;
        case SOURCE_SELECTOR_CONTROL_GROUP:
            if (channel < CONTROL_GROUPS)
                mixerMethod = UWORD(cMixer::GROUP_GAIN + channel);
            break;
        default: break;
        }
        if (mixerMethod == 0)
            continue;
        // The link belongs to entry j, not to the channel in it, so it has to be made again when
        // the entry comes to hold another channel.
        UWORD const ownMethod = UWORD(PARAMETER_BASE + SOURCE_GAIN + j);
        mMixerLinks.emplace_back(mixerMethod, ownMethod);
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand(cMixer::OBJECT_NAME, mixerMethod, GetName(), ownMethod, true), true);
    }
}

void cSourceSelectorController::CreateAssignmentToSceneManager()
{
    if (!gSystemBuilder)
        return;
    // This link is not recorded in mMixerLinks, so removing the mixer links leaves it in place.
    sParameterLinkingCommand command(SCENE_MANAGER_NAME, SCENE_MANAGER_SCENE_METHOD, GetName(),
                                     UWORD(PARAMETER_BASE + SCENE), true);
    // An audio core without a scene manager (one built on its own) drops the link instead of
    // holding every later link back while the builder looks for it again and again.
    command.FailureCallback = [](sParameterLinkingCommand*) {};
    gSystemBuilder->AddLinkCommandToList(command, true);
}

void cSourceSelectorController::NewMixerConfiguration()
{
    NewMixerConfiguration(mUnitConfiguration);
}

void cSourceSelectorController::NewMixerConfiguration(cMixerConfigurationBase const& configuration)
{
    // The links go before entries can move up, since each is tied to an entry number.
    CreateAssignments(true);
    mConfiguration = configuration;
    if (CheckForAndRemoveInvalidChannels()) {
        UpdateNumberOfSources();
        InformObjectsOfNewSettings(true, true, true);
    }
    CreateAssignments(false);
}

// ---------------------------------------------------------------------------------------
// Choosing a source and fading

void cSourceSelectorController::SendLevel(UBYTE source)
{
    if (source < MAX_SOURCES)
        InformGain(UWORD(SOURCE_GAIN + source), mFades[source].mCurrentGain);
}

// Any entry below MAX_SOURCES is taken here; the message and MIDI callers first check against the
// number of sources. The new number is not announced: MIDISetSource does that itself.
void cSourceSelectorController::SetSource(UBYTE source)
{
    if (source >= MAX_SOURCES)
        return;
    *mCurrentSource = source;
    if (mMIDIManager)
        mMIDIManager->SourceSelectorSettings(*this);
    // A scene source just sends out its scene number. The gains and fades of the list stay as they
    // are.
    if (GetSourceKind(source) == SOURCE_SELECTOR_SCENE) {
        InformWord(SCENE, GetSourceChannel(source));
        return;
    }
    for (UBYTE k = 0; k < mNumberOfSources; ++k) {
        sGainXFade& fade = mFades[k];
        bool const chosen = k == source;
        fade.mTargetGain = chosen ? GetOnLevel(k) : GAIN_OFF;
        // The two directions have their own times. With an on time of 0 and an off time of 100 the
        // chosen source is at its level at once while the others still fade out.
        UWORD const frames = chosen ? GetOnFadeTime() : GetOffFadeTime();
        if (frames != 0) {
            // Target and length are both in place before the step per frame is worked out from
            // them.
            fade.mFadeLength = frames;
            fade.CalculateFrameDelta();
            mRamp.Start();
            mTicks.Start(*this);
        } else {
            fade.mCurrentGain = fade.mTargetGain;
            SendLevel(k);
        }
    }
}

void cSourceSelectorController::ActionTick()
{
    if (mRamp.PassDue())
        RampPass();
    // A tick while nothing fades never moves the ramp's count: off the list, every step
    // still comes in the round it would have.
    if (!mRamp.IsFading())
        mTicks.Stop(*this);
}

void cSourceSelectorController::RampPass()
{
    if (mNumberOfSources == 0) {
        mRamp.Stop();
        return;
    }
    // The ramp is stopped by the first pass that finds nothing fading, so the last step of a fade
    // has been sent by then.
    bool moved = false;
    for (UBYTE k = 0; k < mNumberOfSources; ++k) {
        if (!mFades[k].IsFading())
            continue;
        mFades[k].RampGain();
        SendLevel(k);
        moved = true;
    }
    if (!moved)
        mRamp.Stop();
}

void cSourceSelectorController::SceneRecalled(cTWNetMessage const& message)
{
    cRecordReader reader(message);
    UWORD const scene = reader.Word();
    if (reader.Failed()) {
        TRACE_ERR("%s - scene report without a scene number; ignored", GetName());
        return;
    }
    // The current source is set directly, because SetSource would send the scene number out on
    // SCENE again. If two entries name the same scene, both are announced and the later one stays
    // current.
    for (UBYTE j = 0; j < mNumberOfSources; ++j) {
        if (GetSourceKind(j) != SOURCE_SELECTOR_SCENE || GetSourceChannel(j) != scene)
            continue;
        *mCurrentSource = j;
        InformByte(CURRENT_SOURCE, j);
    }
}

void cSourceSelectorController::MIDISetSource(UBYTE source)
{
    if (source >= mNumberOfSources)
        return;
    SetSource(source);
    InformByte(CURRENT_SOURCE, source);
}

void cSourceSelectorController::MIDIGetSourceSelectorSettings()
{
    if (mMIDIManager)
        mMIDIManager->SourceSelectorSettings(*this);
}

// ---------------------------------------------------------------------------------------
// Messages

void cSourceSelectorController::WriteTable(cRecordWriter& record) const
{
    // An entry takes 1 + 1 + 2 = 4 bytes. The kind goes out as its low byte, though its cell keeps
    // four.
    for (UBYTE j = 0; j < MAX_SOURCES; ++j) {
        record.Byte(BoolToUBYTE(IsSourceEnabled(j)));
        record.Byte(UBYTE(GetSourceKind(j)));
        record.Word(GetSourceChannel(j));
    }
}

bool cSourceSelectorController::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter == SOURCE_TABLE) {
        // The length is checked before the links are touched, so a short table leaves the list and
        // its links as they were.
        if (!message.HasBytes(0, TABLE_BYTES)) {
            TRACE_ERR("%s - source table of %d bytes, %d expected; ignored", GetName(), int(message.GetLength()),
                      TABLE_BYTES);
            return true;
        }
        CreateAssignments(true);
        for (UBYTE j = 0; j < MAX_SOURCES; ++j) {
            int const at = TABLE_ENTRY_BYTES * j;
            StoreSource(j, UBYTEToBool(message.GetDataBufferUBYTE(at)), message.GetDataBufferUBYTE(at + 1),
                        message.GetDataBufferUWORD(at + 2));
        }
        UpdateNumberOfSources();
        CreateAssignments(false);
        return true;
    }
    if (parameter >= ON_LEVEL && parameter < ON_LEVEL + MAX_SOURCES) {
        UBYTE const j = UBYTE(parameter - ON_LEVEL);
        if (!HasWord(message))
            return true;
        GAIN const level = UWORDToGain(message.GetDataBufferUWORD(0));
        StoreOnLevel(j, level);
        // For another source the level is just stored; SetSource reads it when that source is next
        // chosen.
        if (j == *mCurrentSource) {
            // The current source takes its new level at once, and keeps it.
            mFades[j].mCurrentGain = mFades[j].mTargetGain = level;
            SendLevel(j);
        }
        return true;
    }
    if (parameter >= NAME && parameter < NAME + MAX_SOURCES) {
        UBYTE const j = UBYTE(parameter - NAME);
        if (message.GetLength() == 0) {
            TRACE_ERR("%s - name of source %d without text; ignored", GetName(), int(j));
            return true;
        }
        StoreName(j, reinterpret_cast<char const*>(message.GetDataBuffer()), message.GetLength());
        return true;
    }
    if (parameter >= COLOUR && parameter < COLOUR + MAX_SOURCES) {
        if (HasByte(message))
            *mColours[parameter - COLOUR] = message.GetDataBufferUBYTE(0);
        return true;
    }
    switch (parameter) {
    // A running fade keeps the length it was given; the new time counts from the next SetSource.
    case ON_FADE_TIME:
    case OFF_FADE_TIME:
        if (HasWord(message))
            StoreFadeTime(parameter == ON_FADE_TIME ? mOnFadeTime : mOffFadeTime, message.GetDataBufferUWORD(0));
        return true;
    case CURRENT_SOURCE: {
        // A refused choice is not echoed, so other objects are not told of a source that was not
        // selected.
        if (!HasByte(message) || message.GetDataBufferUBYTE(0) >= mNumberOfSources) {
            DoNotEcho();
            return true;
        }
        SetSource(message.GetDataBufferUBYTE(0));
        return true;
    }
    case SCENE: SceneRecalled(message); return true;
    default: break;
    }
    if (parameter >= SOURCE_GAIN && parameter < SOURCE_GAIN + MAX_SOURCES) {
        // The gain as the mixer has it now (a change made there, or the sync of a new link).
        if (HasWord(message))
            mFades[parameter - SOURCE_GAIN].mCurrentGain = UWORDToGain(message.GetDataBufferUWORD(0));
        // The value came from the mixer, so it is not sent back. The target gain stays as it was.
        DoNotEcho();
        return true;
    }
    return false;   // the number of sources is a read-out
}

bool cSourceSelectorController::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter == SOURCE_TABLE) {
        WriteTable(value);
        return true;
    }
    if (parameter >= ON_LEVEL && parameter < ON_LEVEL + MAX_SOURCES) {
        value.Word(GainToUWORD(GetOnLevel(UBYTE(parameter - ON_LEVEL))));
        return true;
    }
    if (parameter >= NAME && parameter < NAME + MAX_SOURCES) {
        // The whole field is written with its padding, so a name value has the same size whatever
        // its text.
        for (int k = 0; k < NAME_BYTES; ++k)
            value.Byte(mNames[parameter - NAME][k]);
        return true;
    }
    if (parameter >= COLOUR && parameter < COLOUR + MAX_SOURCES) {
        value.Byte(*mColours[parameter - COLOUR]);
        return true;
    }
    if (parameter >= SOURCE_GAIN && parameter < SOURCE_GAIN + MAX_SOURCES) {
        value.Word(GainToUWORD(mFades[parameter - SOURCE_GAIN].mCurrentGain));
        return true;
    }
    // SCENE is not readable and ends in the default: it carries scene numbers out and scene
    // reports in, and has no value kept for it.
    switch (parameter) {
    case ON_FADE_TIME: value.Word(GetOnFadeTime()); return true;
    case OFF_FADE_TIME: value.Word(GetOffFadeTime()); return true;
    case NUMBER_OF_SOURCES: value.Byte(mNumberOfSources); return true;
    case CURRENT_SOURCE: value.Byte(*mCurrentSource); return true;
    default: return false;
    }
}

void cSourceSelectorController::InformObjectsOfNewSettings(bool table, bool names, bool colours)
{
    // Values are built by ParameterValue, so an announcement carries the same bytes as a read of
    // that parameter.
    auto inform = [this](UWORD parameter) {
        cRecordWriter value;
        ParameterValue(parameter, value);
        Inform(parameter, value.Bytes());
    };
    if (table)
        inform(SOURCE_TABLE);
    // Levels, fade times and the current source go out whatever the three flags say. The number of
    // sources is announced by UpdateNumberOfSources instead.
    for (UWORD j = 0; j < MAX_SOURCES; ++j)
        inform(UWORD(ON_LEVEL + j));
    inform(ON_FADE_TIME);
    inform(OFF_FADE_TIME);
    inform(CURRENT_SOURCE);
    for (UWORD j = 0; names && j < MAX_SOURCES; ++j)
        inform(UWORD(NAME + j));
    for (UWORD j = 0; colours && j < MAX_SOURCES; ++j)
        inform(UWORD(COLOUR + j));
}

void cSourceSelectorController::LoadDefaults()
{
    // The defaults have no sources: the links of the old ones and their count go with them.
    CreateAssignments(true);
    WriteDefaults();
    // With every entry disabled the count becomes 0, so the CreateAssignments call below adds no
    // link.
    UpdateNumberOfSources();
    ResetFades();
    CreateAssignments(false);
    InformObjectsOfNewSettings(true, true, true);
}

bool cSourceSelectorController::CopyDefaults()
{
    LoadDefaults();
    return true;
}

// ---------------------------------------------------------------------------------------
// Status

bool cSourceSelectorController::GetStatusRecord(cRecordWriter& record) const
{
    // SetStatus reads the fields in this same order, so the two must change together. With twenty
    // sources the names start at 1 + 80 + 40 + 4 + 1 = 126.
    record.Reserve(STATUS_LENGTH);
    record.Byte(SOURCE_SELECTOR_CONTROLLER_VERSION);
    WriteTable(record);
    for (UBYTE j = 0; j < MAX_SOURCES; ++j)
        record.SignedWord(GetOnLevel(j));
    record.Word(GetOnFadeTime());
    record.Word(GetOffFadeTime());
    record.Byte(*mCurrentSource);
    for (UBYTE j = 0; j < MAX_SOURCES; ++j)
        for (int k = 0; k < NAME_BYTES; ++k)
            record.Byte(mNames[j][k]);
    for (UBYTE j = 0; j < MAX_SOURCES; ++j)
        record.Byte(*mColours[j]);
    return true;
}

bool cSourceSelectorController::SetStatus(cTWNetMessage const& message, bool ignoreFilter)
{
    (void)ignoreFilter;   // the recall filter is the object's flag
    cRecordReader reader(message);
    UBYTE const version = reader.Byte();
    // A record of another version changes nothing but still counts as handled, as does a short one
    // below.
    if (reader.Failed() || version != SOURCE_SELECTOR_CONTROLLER_VERSION) {
        TRACE_ERR("Mismatch version numbers");
        return true;
    }
    // With the full length present the reads below cannot run out of data, so they need no checks
    // of their own, and the links are removed just for a record that will be applied.
    if (!reader.Has(STATUS_LENGTH - 1)) {
        TRACE_ERR("%s - status record of %d bytes, %d expected; ignored", GetName(), int(message.GetLength()),
                  STATUS_LENGTH);
        return true;
    }

    CreateAssignments(true);
    bool tableChanged = false;
    for (UBYTE j = 0; j < MAX_SOURCES; ++j) {
        bool const enabled = UBYTEToBool(reader.Byte());
        ULONG const kind = reader.Byte();
        UWORD const channel = reader.Word();
        // Compared before StoreSource overwrites the old entry, otherwise no change would be seen.
        tableChanged = tableChanged || enabled != IsSourceEnabled(j) || kind != GetSourceKind(j) ||
                       channel != GetSourceChannel(j);
        StoreSource(j, enabled, kind, channel);
    }
    for (UBYTE j = 0; j < MAX_SOURCES; ++j)
        StoreOnLevel(j, reader.SignedWord());
    StoreFadeTime(mOnFadeTime, reader.Word());
    StoreFadeTime(mOffFadeTime, reader.Word());
    UBYTE const current = reader.Byte();
    // This tests the range of the list alone; UpdateNumberOfSources below sends a source beyond
    // the enabled ones back to 0.
    if (current < MAX_SOURCES)
        *mCurrentSource = current;
    else
        TRACE_ERR("%s - current source %d of a status record refused", GetName(), int(current));
    bool namesChanged = false;
    int const namesAt = reader.Offset();
    for (UBYTE j = 0; j < MAX_SOURCES; ++j) {
        char const* text = reinterpret_cast<char const*>(message.GetDataBuffer() + namesAt + NAME_BYTES * j);
        // StoreName stands on the left of the or, so that it still runs for later names once one
        // has changed.
        namesChanged = StoreName(j, text, NAME_BYTES) || namesChanged;
    }
    // The names were read straight from the message buffer, so the reader has to be moved past
    // them to reach the colours.
    reader.Skip(NAME_BYTES * MAX_SOURCES);
    bool coloursChanged = false;
    for (UBYTE j = 0; j < MAX_SOURCES; ++j) {
        UBYTE const colour = reader.Byte();
        coloursChanged = coloursChanged || colour != *mColours[j];
        *mColours[j] = colour;
    }
    bool const removed = CheckForAndRemoveInvalidChannels();
    UpdateNumberOfSources();
    CreateAssignments(false);
    // A removal moves names and colours up along with the table entries, so it has all three
    // announced even if the record itself brought no change to them.
    InformObjectsOfNewSettings(tableChanged || removed, namesChanged || removed, coloursChanged || removed);
    return true;
}
