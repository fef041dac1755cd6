/*
 * Ducks zones: while a priority input's meter level is above its threshold, a gain reduction is
 * set for that input and copied to the zones that chose it. Levels arrive as messages and update
 * one reduction per input; the level of the highest linked input ends a round and passes the
 * reductions on to the zones, whose crosspoint gains are then recalculated. Settings and priority
 * choices live in storage cells, reductions and hold counts only in memory. Whatever changes a
 * priority or a stereo pairing must be followed by SyncMeterLinks, because only linked inputs
 * deliver levels.
 */
#include "UnitFirmware/Core/Mixing/MultiPriorityDucker.h"

#include "UnitFirmware/Core/Mixing/MixMixer.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"
#include "UnitFirmware/Core/Mixing/StatusRecordHeader.h"

#include "Common/FileLocations.h"
#include "Common/MixerConfiguration.h"
#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <algorithm>
#include <cstring>

namespace {

// Takes an SLONG so that a scaled product can be limited before it is narrowed to 16 bits; a cast
// first would wrap.
SWORD ClampToGain(SLONG value)
{
    return static_cast<SWORD>(std::max<SLONG>(GAIN_OFF, std::min<SLONG>(32767, value)));
}

} // namespace

// The order of the Take calls fixes the stored layout: one settings block per input, then two
// priority bytes per zone. Reordering them would give existing stored data another meaning.
cMultiPriorityDucker::cMultiPriorityDucker(char const* name, cNonVolatileStorageManager& storage,
                                           cMixerConfigurationBase& configuration, int unitType, UBYTE inputs,
                                           UBYTE zones)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS),
      mConfiguration(configuration),
      mUnitType(unitType),
      mNumberOfInputs(std::min<UBYTE>(inputs, MAX_CHANNELS)),
      mNumberOfZones(std::min<UBYTE>(zones, MAX_CHANNELS)),
      mCells(&storage, START_SENTINEL, END_SENTINEL, name)
{
    // With the stash at off, a second side whose partner has not reported yet is judged by its own
    // level alone.
    std::fill(std::begin(mStash), std::end(mStash), GAIN_OFF);
    for (UBYTE i = 0; i < mNumberOfInputs; ++i)
        mSettingsCells[i] = mCells.Take(sizeof(sDuckerSettings));
    for (UBYTE z = 0; z < mNumberOfZones; ++z) {
        mPriorityCells[0][z] = mCells.Take(1);
        mPriorityCells[1][z] = mCells.Take(1);
    }
    // Defaults go in before Seal, and only if Close does not accept the stored contents.
    if (!mCells.Close()) {
        LoadDefaults();
        mCells.Seal();
    }
    // Priorities that came from storage never passed through SetPriority, so their meter links are
    // requested here.
    SyncMeterLinks();
}

cMultiPriorityDucker::~cMultiPriorityDucker()
{
    Unregister();
}

// Writes the cells only. Ducking gains and meter links still reflect the old priorities
// afterwards, so both callers finish with SyncMeterLinks.
void cMultiPriorityDucker::LoadDefaults()
{
    sDuckerSettings const defaults;
    for (UBYTE i = 0; i < mNumberOfInputs; ++i)
        StoreSettings(i, defaults);
    for (UBYTE z = 0; z < mNumberOfZones; ++z) {
        *mPriorityCells[0][z] = NO_INPUT;
        *mPriorityCells[1][z] = NO_INPUT;
    }
}

void cMultiPriorityDucker::SetRecallFilters(sMixSceneSafeRecallFilter const* zoneAreas, bool settingsProtected)
{
    // Only the pointer is kept, so the array must outlive its use in SetStatus and hold an entry
    // for each zone. With null, zone priorities are taken only when the filter is ignored.
    mZoneAreas = zoneAreas;
    mSettingsProtected = settingsProtected;
}

// ---------------------------------------------------------------------------------------
// Settings

sDuckerSettings cMultiPriorityDucker::GetSettings(UBYTE input) const
{
    // An input out of range yields the default settings rather than an error.
    sDuckerSettings settings;
    if (input < mNumberOfInputs)
        std::memcpy(&settings, mSettingsCells[input], sizeof(settings));
    return settings;
}

void cMultiPriorityDucker::StoreSettings(UBYTE input, sDuckerSettings const& settings)
{
    if (input < mNumberOfInputs)
        std::memcpy(mSettingsCells[input], &settings, sizeof(settings));
}

UBYTE cMultiPriorityDucker::Priority(UBYTE zone, int which) const
{
    if (zone >= mNumberOfZones)
        return NO_INPUT;
    // The stored byte is checked on each read, so a cell holding an input this unit does not have
    // counts as no priority.
    UBYTE const input = *mPriorityCells[which][zone];
    return input < mNumberOfInputs ? input : NO_INPUT;
}

// The word scale is shifted against the gain scale by a fixed offset, added here and taken off
// again in WordToThreshold.
UWORD cMultiPriorityDucker::ThresholdToWord(SWORD threshold)
{
    return GainToUWORD(AddGains(threshold, THRESHOLD_WORD_OFFSET));
}

SWORD cMultiPriorityDucker::WordToThreshold(UWORD word)
{
    return AddGains(UWORDToGain(word), -THRESHOLD_WORD_OFFSET);
}

// The depth word carries the attenuation. An endless attenuation (word 0) is a depth of off,
// and an attenuation below 0 dB is taken as none: a ducking gain above 0 dB would never be
// released.
UWORD cMultiPriorityDucker::DepthToWord(SWORD depth)
{
    return depth <= GAIN_OFF ? GainToUWORD(GAIN_OFF) : GainToUWORD(static_cast<SWORD>(-depth));
}

SWORD cMultiPriorityDucker::WordToDepth(UWORD word)
{
    SWORD const attenuation = UWORDToGain(word);
    if (attenuation <= GAIN_OFF)
        return GAIN_OFF;
    // The sign flips between word and setting: an attenuation of 600 is stored as depth -600,
    // while an attenuation of -600 becomes 0.
    return attenuation < 0 ? SWORD(0) : static_cast<SWORD>(-attenuation);
}

UWORD cMultiPriorityDucker::ReleaseToWord(SWORD release)
{
    // The product is formed in 32 bits and limited, so a large release saturates and reads back
    // smaller than it was set.
    return GainToUWORD(ClampToGain(SLONG(release) * RELEASE_WORD_SCALE));
}

SWORD cMultiPriorityDucker::WordToRelease(UWORD word)
{
    // Integer division drops the remainder, so words that differ by less than one scale step can
    // give the same release.
    return static_cast<SWORD>(UWORDToGain(word) / RELEASE_WORD_SCALE);
}

// ---------------------------------------------------------------------------------------
// Messages

bool cMultiPriorityDucker::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    // The low six bits are the input or zone, the rest selects the block: parameter 70 splits into
    // block 64 and index 6. This works only while each block starts at a multiple of 64.
    UWORD const kind = UWORD(parameter & ~UWORD(63));
    UBYTE const index = UBYTE(parameter & 63);
    switch (kind) {
    case THRESHOLD:
    case DEPTH:
    case RELEASE: {
        if (index >= mNumberOfInputs)
            return false;
        // A message without its value still counts as handled and leaves the setting alone; false
        // is kept for parameters that cannot be set here.
        if (!HasWord(message))
            return true;
        UWORD const word = message.GetDataBufferUWORD(0);
        // One cell holds all three settings, so the whole block is read, one member replaced and
        // the block written back.
        sDuckerSettings settings = GetSettings(index);
        if (kind == THRESHOLD)
            settings.mThreshold = WordToThreshold(word);
        else if (kind == DEPTH)
            settings.mDepth = WordToDepth(word);
        else
            settings.mRelease = WordToRelease(word);
        StoreSettings(index, settings);
        return true;
    }
    case PRIORITY_1:
    case PRIORITY_2:
        if (index >= mNumberOfZones)
            return false;
        if (HasByte(message)) {
            // An input number out of range clears the priority.
            UBYTE const input = message.GetDataBufferUBYTE(0);
            SetPriority(index, kind == PRIORITY_1 ? 0 : 1, input < mNumberOfInputs ? input : NO_INPUT);
        }
        return true;
    default:
        // The ducking gains are read-outs.
        return false;
    }
}

bool cMultiPriorityDucker::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    UWORD const kind = UWORD(parameter & ~UWORD(63));
    UBYTE const index = UBYTE(parameter & 63);
    bool const input = kind == THRESHOLD || kind == DEPTH || kind == RELEASE;
    // Everything outside the three input blocks is checked against the zone count, including
    // unknown blocks, which the switch then refuses.
    if (input ? index >= mNumberOfInputs : index >= mNumberOfZones)
        return false;
    // For the zone blocks the index is a zone, and the settings fetched with it go unused.
    sDuckerSettings const settings = GetSettings(index);
    switch (kind) {
    case THRESHOLD: value.Word(ThresholdToWord(settings.mThreshold)); return true;
    case DEPTH: value.Word(DepthToWord(settings.mDepth)); return true;
    case RELEASE: value.Word(ReleaseToWord(settings.mRelease)); return true;
    case PRIORITY_1: value.Byte(Priority(index, 0)); return true;
    case PRIORITY_2: value.Byte(Priority(index, 1)); return true;
    // Ducking gains go out as plain signed gains, without the word conversion the settings get,
    // just as InformOtherObjectsOfNewGR sends them.
    case DUCKING_1: value.SignedWord(mDucking[0][index]); return true;
    case DUCKING_2: value.SignedWord(mDucking[1][index]); return true;
    default: return false;
    }
}

void cMultiPriorityDucker::OtherMessage(cTWNetMessage& message)
{
    UWORD const method = message.mMethod;
    if (method >= METER_LEVEL_METHOD && method < METER_LEVEL_METHOD + mNumberOfInputs) {
        if (!message.HasBytes(0, 2)) {
            TRACE_ERR("%s: meter level of input %d without its level", GetName(), method - METER_LEVEL_METHOD + 1);
            return;
        }
        MeterValueRxed(UBYTE(method - METER_LEVEL_METHOD), message.GetDataBufferSWORD(0));
        return;
    }
    cProcessingObject::OtherMessage(message);
}

bool cMultiPriorityDucker::CopyDefaults()
{
    Reset();
    return true;
}

void cMultiPriorityDucker::Reset()
{
    LoadDefaults();
    // With no priority input left, no zone may stay ducked.
    for (UBYTE i = 0; i < mNumberOfInputs; ++i) {
        mGainReduction[i] = 0;
        mHoldCountdown[i] = 0;
    }
    for (UBYTE z = 0; z < mNumberOfZones; ++z) {
        // Both results are stored first: calling the two inside the condition would skip the
        // second slot whenever the first had changed.
        bool const first = SetDucking(z, 0, 0);
        bool const second = SetDucking(z, 1, 0);
        if (first || second)
            RecalculateZone(z);
    }
    SyncMeterLinks();
}

// ---------------------------------------------------------------------------------------
// Priority inputs and meter links

bool cMultiPriorityDucker::IsInputStereo(UBYTE input) const
{
    // Neighbouring inputs share a pair number: inputs 4 and 5 are both pair 2.
    return input < mNumberOfInputs && mConfiguration.IsInputStereoPair(input / 2);
}

bool cMultiPriorityDucker::IsZoneStereo(UBYTE zone) const
{
    return zone < mNumberOfZones && mConfiguration.IsZoneStereoPair(zone / 2);
}

UBYTE cMultiPriorityDucker::MeteringInput(UBYTE input) const
{
    // A stereo pair is handled under its even input, so input 5 of a stereo pair uses the settings
    // and reduction of input 4.
    return IsInputStereo(input) ? UBYTE(input & ~1) : input;
}

void cMultiPriorityDucker::SetPriority(UBYTE zone, int which, UBYTE input)
{
    if (zone >= mNumberOfZones)
        return;
    *mPriorityCells[which][zone] = input < mNumberOfInputs ? input : NO_INPUT;
    // The slot starts at no ducking, since its old gain belonged to the previous input.
    SetDucking(zone, which, 0);
    // Needed even if the ducking gain stayed the same: GetDuckerDepth also depends on which input
    // holds the priority.
    RecalculateZone(zone);
    SyncMeterLinks();
}

bool cMultiPriorityDucker::IsInputPriority(UBYTE input) const
{
    if (input >= mNumberOfInputs)
        return false;
    // Comparing the metering inputs makes both sides of a stereo pair count as priority when
    // either is chosen. MeterValueRxed needs the levels of both.
    UBYTE const metering = MeteringInput(input);
    for (UBYTE z = 0; z < mNumberOfZones; ++z)
        for (int which = 0; which < 2; ++which) {
            UBYTE const p = Priority(z, which);
            if (p != NO_INPUT && MeteringInput(p) == metering)
                return true;
        }
    return false;
}

void cMultiPriorityDucker::SyncMeterLinks()
{
    for (UBYTE i = 0; i < mNumberOfInputs; ++i) {
        bool const needed = IsInputPriority(i);
        // Only differences are queued, so repeated calls add no duplicate links.
        if (needed == mMeterLinked[i])
            continue;
        CreateAssignments(i, !needed);
        if (!needed) {
            // An input that no zone listens to any more starts afresh when it is chosen again.
            mGainReduction[i] = 0;
            mHoldCountdown[i] = 0;
        }
    }
    RecalculateHighestInputThatIsPriority();
}

void cMultiPriorityDucker::CreateAssignments(UBYTE input, bool remove)
{
    if (input >= mNumberOfInputs)
        return;
    cAudioDriver::QueueLink(METERING_REPEATER_NAME, UWORD(METER_SOURCE_METHOD + input), GetName(),
                            UWORD(METER_LEVEL_METHOD + input), false, remove, false);
    // Records what was requested, which is what SyncMeterLinks compares against next time.
    mMeterLinked[input] = !remove;
}

void cMultiPriorityDucker::CreateAssignments()
{
    SyncMeterLinks();
}

void cMultiPriorityDucker::RecalculateHighestInputThatIsPriority()
{
    // Marks the input whose level closes a meter round; 0 if nothing is linked. With inputs 2, 4
    // and 5 linked it is 5, so the zones are updated once per round, provided levels arrive in
    // ascending order.
    mHighestPriorityInput = 0;
    for (UBYTE i = 0; i < mNumberOfInputs; ++i)
        if (mMeterLinked[i])
            mHighestPriorityInput = i;
}

void cMultiPriorityDucker::InputStereoChanged(UBYTE pair)
{
    // A level stashed under the former pairing must not be compared with a new one.
    if (pair < MAX_CHANNELS / 2)
        mStash[pair] = GAIN_OFF;
    SyncMeterLinks();
}

// ---------------------------------------------------------------------------------------
// Meter levels and ducking gains

void cMultiPriorityDucker::MeterValueRxed(UBYTE input, SWORD level)
{
    if (input >= mNumberOfInputs)
        return;
    // Kept because input may move to the even side below. If 5 closes the round, comparing the
    // moved value 4 would never match.
    UBYTE const received = input;
    bool apply = true;
    if (IsInputStereo(input)) {
        SWORD& stash = mStash[input / 2];
        // The even side only leaves its level; the odd side then judges the louder of the two.
        // With -900 on input 4 and -300 on input 5, -300 is compared with the threshold of input
        // 4.
        if ((input & 1) == 0) {
            stash = level;
            apply = false;
        } else {
            level = std::max(stash, level);
            input = UBYTE(input - 1);
        }
    }
    if (apply) {
        sDuckerSettings const settings = GetSettings(input);
        // The full depth applies at once and every level above the threshold restarts the hold. A
        // level equal to the threshold counts as below it.
        if (level > settings.mThreshold) {
            mGainReduction[input] = settings.mDepth;
            mHoldCountdown[input] = HOLD_TIME;
            mChanged = true;
        } else if (mGainReduction[input] < 0) {
            mChanged = true;
            CalculateHoldTime(input);
        }
    }
    if (received == mHighestPriorityInput)
        CalculateDuckerXPointGains();
}

void cMultiPriorityDucker::CalculateHoldTime(UBYTE input)
{
    // Time is counted in received levels, not in milliseconds: from a countdown of 3, three levels
    // below the threshold use it up and the fourth starts the release.
    if (mHoldCountdown[input] > 0) {
        --mHoldCountdown[input];
        return;
    }
    // Each level raises the reduction by one release step, ending at 0: with a release of 300,
    // -1000 goes to -700, -400, -100 and 0. The sum is 32 bits wide so it cannot wrap.
    SLONG const risen = SLONG(mGainReduction[input]) + GetSettings(input).mRelease;
    mGainReduction[input] = static_cast<GAIN>(std::max<SLONG>(GAIN_OFF, std::min<SLONG>(0, risen)));
}

void cMultiPriorityDucker::CalculateDuckerXPointGains()
{
    if (!mChanged)
        return;
    // The configuration may name more zones than this object has cells for.
    UBYTE const zones = std::min(mConfiguration.GetNumberOfZones(), mNumberOfZones);
    for (UBYTE z = 0; z < zones; ++z) {
        // The second zone of a stereo pair has no ducking of its own here: GetDuckerDepth reads
        // the first zone's, and RecalculateZone covers both.
        if ((z & 1) && IsZoneStereo(z))
            continue;
        bool changed = false;
        for (int which = 0; which < 2; ++which) {
            UBYTE const p = Priority(z, which);
            if (p != NO_INPUT)
                changed |= SetDucking(z, which, mGainReduction[MeteringInput(p)]);
        }
        // Done after both slots are set, so a zone is recalculated once even if both changed.
        if (changed)
            RecalculateZone(z);
    }
}

bool cMultiPriorityDucker::SetDucking(UBYTE zone, int which, GAIN gain)
{
    // An unchanged gain is neither announced nor reported as a change, which spares the caller a
    // recalculation. The recalculation itself is left to the caller.
    if (zone >= mNumberOfZones || mDucking[which][zone] == gain)
        return false;
    mDucking[which][zone] = gain;
    InformOtherObjectsOfNewGR(zone, which);
    return true;
}

GAIN cMultiPriorityDucker::GetDuckerDepth(UBYTE input, UBYTE zone) const
{
    if (zone >= mNumberOfZones)
        return 0;
    if (IsZoneStereo(zone))
        zone = UBYTE(zone & ~1);
    // A stereo input is one priority input: both its sides are compared by its first input.
    auto same = [this](UBYTE a, UBYTE b) {
        return a == b || (a != NO_INPUT && b != NO_INPUT && MeteringInput(a) == MeteringInput(b));
    };
    // The first priority is never ducked, the second only by the first, and other inputs take the
    // deeper of the two. With ducking gains of -600 and -1200 these get 0, -600 and -1200.
    if (same(input, Priority(zone, 0)))
        return 0;
    if (same(input, Priority(zone, 1)))
        return mDucking[0][zone];
    return std::min(mDucking[0][zone], mDucking[1][zone]);
}

void cMultiPriorityDucker::RecalculateZone(UBYTE zone)
{
    // Either mixer may be absent, so each is checked on its own.
    auto recalculate = [this](UBYTE z) {
        if (mMixer)
            mMixer->CalculateZoneXpointGains(z);
        if (mMixMixer)
            mMixMixer->CalculateZoneXpointGains(z);
    };
    recalculate(zone);
    if ((zone & 1) == 0 && IsZoneStereo(zone) && zone + 1 < mNumberOfZones)
        recalculate(UBYTE(zone + 1));
}

// ---------------------------------------------------------------------------------------
// Status

bool cMultiPriorityDucker::GetStatusRecord(cRecordWriter& record) const
{
    // Three header bytes, three words per input and two bytes per zone: 8 inputs and 4 zones give
    // 3 + 48 + 8 = 59 bytes.
    record.Reserve(3 + 6 * mNumberOfInputs + 2 * mNumberOfZones);
    record.Byte(STATUS_VERSION);
    record.Byte(mNumberOfInputs);
    record.Byte(mNumberOfZones);
    for (UBYTE i = 0; i < mNumberOfInputs; ++i) {
        sDuckerSettings const settings = GetSettings(i);
        record.SignedWord(settings.mThreshold);
        record.SignedWord(settings.mDepth);
        record.SignedWord(settings.mRelease);
    }
    for (UBYTE z = 0; z < mNumberOfZones; ++z) {
        record.Byte(Priority(z, 0));
        record.Byte(Priority(z, 1));
    }
    return true;
}

// Takes a record whose input and zone counts may differ from this unit's: surplus entries are read
// and dropped, and inputs or zones missing from it keep their values. A rejected record also
// returns true.
bool cMultiPriorityDucker::SetStatus(cTWNetMessage const& message, bool ignoreFilter)
{
    cRecordReader reader(message);
    int inputs = MAX_CHANNELS;
    int zones = MAX_CHANNELS;
    if (!ReadStatusRecordHeader(reader, {&inputs, &zones})) {
        TRACE_ERR("Mismatched version numbers");
        return true;
    }
    // The full length is checked before anything is stored, so a short record changes nothing.
    if (!reader.Has(6 * inputs + 2 * zones)) {
        TRACE_ERR("Mismatched version numbers: a record of %d bytes is too short", int(message.GetLength()));
        return true;
    }

    bool const takeSettings = ignoreFilter || !mSettingsProtected;
    for (int i = 0; i < inputs; ++i) {
        sDuckerSettings record;
        record.mThreshold = reader.SignedWord();
        // A depth above 0 dB would never be released.
        record.mDepth = std::min<SWORD>(0, reader.SignedWord());
        record.mRelease = reader.SignedWord();
        // Skips only after all three words are read; leaving earlier would shift every later
        // entry.
        if (!takeSettings || i >= mNumberOfInputs)
            continue;
        UBYTE const input = UBYTE(i);
        sDuckerSettings stored = GetSettings(input);
        // Each setting is compared separately so that only real changes are announced. Storing
        // comes first because the announcement reads the value back from the cell.
        if (record.mThreshold != stored.mThreshold) {
            stored.mThreshold = record.mThreshold;
            StoreSettings(input, stored);
            InformOtherObjectsOfNewThreshold(input);
        }
        if (record.mDepth != stored.mDepth) {
            stored.mDepth = record.mDepth;
            StoreSettings(input, stored);
            InformOtherObjectsOfNewDepth(input);
        }
        if (record.mRelease != stored.mRelease) {
            stored.mRelease = record.mRelease;
            StoreSettings(input, stored);
            InformOtherObjectsOfNewRelease(input);
        }
    }

    for (int z = 0; z < zones; ++z) {
        UBYTE p1 = reader.Byte();
        UBYTE p2 = reader.Byte();
        if (z >= mNumberOfZones)
            continue;
        UBYTE const zone = UBYTE(z);
        if (p1 >= mNumberOfInputs)
            p1 = NO_INPUT;
        // On this unit type the second priority of the record is replaced by none, which also
        // clears a stored one if the zone is taken.
        if (p2 >= mNumberOfInputs || mUnitType == nZRXUnitType::ZRX_16_DUNMOLE)
            p2 = NO_INPUT;
        // A set flag protects the zone's priority inputs from the record.
        bool const take =
            ignoreFilter || (mZoneAreas && !mZoneAreas[zone].mFlags[sMixSceneSafeRecallFilter::PRIORITY_INPUTS]);
        if (!take)
            continue;
        // SetPriority resets the slot's ducking, so an unchanged priority must not pass through
        // it.
        if (p1 != Priority(zone, 0)) {
            SetPriority(zone, 0, p1);
            InformOtherObjectsOfNewPriority1Input(zone);
        }
        if (p2 != Priority(zone, 1)) {
            SetPriority(zone, 1, p2);
            InformOtherObjectsOfNewPriority2Input(zone);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Announcements

void cMultiPriorityDucker::InformOtherObjectsOfNewThreshold(UBYTE input)
{
    InformWord(UWORD(THRESHOLD + input), ThresholdToWord(GetSettings(input).mThreshold));
}

void cMultiPriorityDucker::InformOtherObjectsOfNewDepth(UBYTE input)
{
    InformWord(UWORD(DEPTH + input), DepthToWord(GetSettings(input).mDepth));
}

void cMultiPriorityDucker::InformOtherObjectsOfNewRelease(UBYTE input)
{
    InformWord(UWORD(RELEASE + input), ReleaseToWord(GetSettings(input).mRelease));
}

void cMultiPriorityDucker::InformOtherObjectsOfNewPriority1Input(UBYTE zone)
{
    InformByte(UWORD(PRIORITY_1 + zone), Priority(zone, 0));
}

void cMultiPriorityDucker::InformOtherObjectsOfNewPriority2Input(UBYTE zone)
{
    InformByte(UWORD(PRIORITY_2 + zone), Priority(zone, 1));
}

void cMultiPriorityDucker::InformOtherObjectsOfNewGR(UBYTE zone, int which)
{
    // The cast keeps the bit pattern of the signed gain: -600 travels as 64936.
    InformWord(UWORD((which == 0 ? DUCKING_1 : DUCKING_2) + zone), static_cast<UWORD>(mDucking[which][zone]));
}
