/*
 * Mixes inputs into zones: it keeps the settings of inputs, crosspoints, zones and groups, derives
 * totals and result gains from them, and has the driver write the outcome to the hardware. A
 * change comes in by parameter message, MIDI call or status record, is stored, and then runs
 * through the cached totals into the results. The totals have to be current before a result is
 * worked out from them. Recalled gains may fade, which ActionTick carries out step by step. In a
 * stereo pair the first channel leads, and its settings are copied to the second.
 */
#include "UnitFirmware/Core/Mixing/Mixer.h"

#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/FPGAMixer.h"
#include "UnitFirmware/Core/MIDI/UnitMIDIManager.h"
#include "UnitFirmware/Core/Mixing/MultiPriorityDucker.h"
#include "UnitFirmware/Core/Mixing/StatusRecordHeader.h"

#include "Common/MixerConfiguration.h"
#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Less-or-equal, so a value below GAIN_OFF counts as off too.
bool IsOff(GAIN gain) { return gain <= GAIN_OFF; }
// Flags are kept as bytes that may come from storage, where a set flag can be any nonzero value.
// On reads 1 and 5 alike as set, while Flag produces just 0 or 1; comparisons and outgoing values
// therefore go through these two.
bool On(UBYTE flag) { return flag != 0; }
UBYTE Flag(bool on) { return on ? 1 : 0; }

// Tells whether a raw storage address may be used as a record of type T. Accessing a record at a
// misaligned address is undefined behaviour, so the constructor asks this before it casts the
// cells.
template <class T>
bool Aligned(UBYTE const* cell)
{
    return reinterpret_cast<std::uintptr_t>(cell) % alignof(T) == 0;
}

// What the second channel of a stereo input or zone pair takes from the first: its gain with
// the fade, its mute and its group assigns (a zone's polarity and balance stay its own).
template <class Attributes>
void CopyToPartner(Attributes const& from, Attributes& to)
{
    // The whole fade record is copied, so the partner also gets the target, the fade length and
    // the progress of a running fade, and both channels ramp in step.
    to.mGain = from.mGain;
    to.mMute = from.mMute;
    std::memcpy(to.mGroups, from.mGroups, sizeof(to.mGroups));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Construction

cMixer::cMixer(cMixerDriver* driver, cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration,
               UBYTE inputs, UBYTE zones, cMultiPriorityDucker* ducker)
    : cProcessingObject(OBJECT_NAME, NUMBER_OF_PARAMETERS, true),
      mDriver(driver),
      mConfiguration(configuration),
      mDucker(ducker),
      mNumberOfInputs(UBYTE(std::min<int>(inputs, MAX_INPUTS))),
      mNumberOfZones(UBYTE(std::min<int>(zones, MAX_ZONES))),
      mCells(&storage, START_SENTINEL, END_SENTINEL, OBJECT_NAME)
{
    // The order and sizes of these Take calls decide which stored cells belong to which settings.
    // Changing either gives another meaning to settings that are already stored.
    UBYTE* inputCells = mCells.Take(sizeof(sInputAttributes) * mNumberOfInputs);
    UBYTE* zoneCells = mCells.Take(sizeof(sOutputAttributes) * mNumberOfZones);
    UBYTE* groupGainCells = mCells.Take(sizeof(sGainXFade) * GROUPS);
    mGroupMutes = mCells.Take(GROUPS);
    bool valid = mCells.Close();
    if (Aligned<sInputAttributes>(inputCells) && Aligned<sOutputAttributes>(zoneCells) &&
        Aligned<sGainXFade>(groupGainCells)) {
        // The records lie directly in the stored cells, so each later change to a setting is
        // written there without a separate save step.
        mInputs = reinterpret_cast<sInputAttributes*>(inputCells);
        mZones = reinterpret_cast<sOutputAttributes*>(zoneCells);
        mGroupGains = reinterpret_cast<sGainXFade*>(groupGainCells);
        // Contents that Close does not accept are replaced by defaults. Sealing comes last, so
        // that it covers the finished values.
        if (!valid) {
            LoadDefaults();
            mCells.Seal();
        }
    } else {
        // Only a store that does not align its cells gets here; the records cannot lie in it.
        TRACE_ERR("Mixer: stored cells not aligned for the records; the settings are not kept");
        // These arrays live only as long as the object, so settings start from defaults each time.
        // The group mutes stay in the cells even in this case, since single bytes need no
        // alignment. At least one record is allocated, even for a mixer without inputs or zones.
        mOwnInputs.reset(new sInputAttributes[std::max<int>(mNumberOfInputs, 1)]);
        mOwnZones.reset(new sOutputAttributes[std::max<int>(mNumberOfZones, 1)]);
        mOwnGroupGains.reset(new sGainXFade[GROUPS]);
        mInputs = mOwnInputs.get();
        mZones = mOwnZones.get();
        mGroupGains = mOwnGroupGains.get();
        LoadDefaults();
    }

    // The derived values start as off because the calculation below acts on differences: a
    // crosspoint that works out as off equals its start value and is not sent to the driver, while
    // an open one is written.
    std::fill(&mResult[0][0], &mResult[0][0] + MAX_INPUTS * MAX_ZONES, GAIN_OFF);
    std::fill(&mTotalMatrix[0][0], &mTotalMatrix[0][0] + MAX_INPUTS * MAX_ZONES, GAIN_OFF);
    std::fill(std::begin(mTotalInput), std::end(mTotalInput), GAIN_OFF);
    std::fill(std::begin(mTotalOutput), std::end(mTotalOutput), GAIN_OFF);
    // Taken before the first calculation, so that CheckConfiguration later compares with the
    // configuration these gains were based on.
    TakeConfigurationSnapshot();
    CalculateEverything();

    // A fade that a restart cut short goes on to its target.
    bool fading = false;
    // The search stops at the first fading gain. One is enough to start the ramp, because
    // ActionTick looks at every gain itself.
    for (UBYTE i = 0; i < mNumberOfInputs && !fading; ++i) {
        fading = mInputs[i].mGain.IsFading();
        for (UBYTE z = 0; z < mNumberOfZones && !fading; ++z)
            fading = mInputs[i].mXPointGain[z].IsFading();
    }
    for (UBYTE z = 0; z < mNumberOfZones && !fading; ++z)
        fading = mZones[z].mGain.IsFading();
    for (int g = 0; g < GROUPS && !fading; ++g)
        fading = mGroupGains[g].IsFading();
    if (fading)
        mRamp.Start();
}

cMixer::~cMixer()
{
    // Called while the members still exist, since an unregistered object can no longer be asked
    // for values that are being torn down.
    Unregister();
}

void cMixer::LoadDefaults()
{
    sGainXFade const off{};   // off, at rest, no fade length
    // A gain of 0 means unity, not silence. This is why the records below cannot rely on memset
    // alone: it clears mutes, switches and group assigns, but would leave every gain fully open.
    sGainXFade unity{};
    unity.mCurrentGain = 0;
    unity.mTargetGain = 0;
    for (UBYTE i = 0; i < mNumberOfInputs; ++i) {
        sInputAttributes& in = mInputs[i];
        std::memset(&in, 0, sizeof(in));
        in.mGain = off;
        for (sGainXFade& xp : in.mXPointGain)
            xp = off;
    }
    for (UBYTE z = 0; z < mNumberOfZones; ++z) {
        sOutputAttributes& zone = mZones[z];
        std::memset(&zone, 0, sizeof(zone));
        zone.mGain = off;
        // The memset has left both balance gains at 0, which changes no level, to go with the
        // centre position.
        zone.mBalancePosition = BALANCE_CENTRE;
    }
    // Groups start at unity and unmuted, so assigning a channel to a group nobody has touched
    // leaves its level as it was.
    for (int g = 0; g < GROUPS; ++g) {
        mGroupGains[g] = unity;
        mGroupMutes[g] = 0;
    }
}

int cMixer::StatusLength(int inputs, int zones)
{
    // The 3 stands for the version, input count and zone count bytes. The other sizes have to
    // match the fields GetStatusRecord writes: 6 + GROUPS bytes for a zone, 6 + GROUPS / 8 for a
    // crosspoint, 5 + GROUPS for an input and 5 for a group. SetStatus uses this length to refuse
    // short records.
    return 3 + zones * (STATUS_ZONE_BYTES + STATUS_XPOINT_BYTES * inputs) + STATUS_INPUT_BYTES * inputs +
           STATUS_GROUP_BYTES * GROUPS;
}

// ---------------------------------------------------------------------------------------
// Configuration

UBYTE cMixer::ConfiguredZones() const
{
    // The configuration may count more zones than this mixer was built with, so the smaller number
    // applies.
    return UBYTE(std::min<int>(mConfiguration.GetNumberOfZones(), mNumberOfZones));
}

bool cMixer::IsInputStereo(int input) const
{
    // XOR with 1 gives the other channel of the pair, and that channel must exist as well. With 5
    // inputs, input 4 would pair with 5, which is missing, so it stays mono whatever its flag
    // says.
    return input >= 0 && input < mNumberOfInputs && (input ^ 1) < mNumberOfInputs &&
           mConfiguration.IsInputStereoPair(input / 2);
}

bool cMixer::IsZoneStereo(int zone) const
{
    return zone >= 0 && zone < mNumberOfZones && (zone ^ 1) < mNumberOfZones &&
           mConfiguration.IsZoneStereoPair(zone / 2);
}

int cMixer::InputPartner(int input) const
{
    // Answers for the leading channel only: in stereo pair 4 and 5, input 4 gives 5, while input 5
    // gives -1. Callers loop over a channel and its partner and skip the negative entry.
    return (input & 1) == 0 && IsInputStereo(input) ? input + 1 : -1;
}

int cMixer::ZonePartner(int zone) const
{
    // Same rule as InputPartner, so a right zone or a mono zone gives -1.
    return (zone & 1) == 0 && IsZoneStereo(zone) ? zone + 1 : -1;
}

namespace {
// The configuration's flag bytes of one kind, as many as the mixer's snapshot holds.
void CopyFlagBytes(UBYTE* to, UBYTE const* flags, int stored, int held)
{
    // A null flag pointer counts as zero stored bytes, and a configuration with more pairs than
    // the snapshot holds is cut to its size.
    int const n = flags ? std::min(stored, held) : 0;
    if (n > 0)
        std::memcpy(to, flags, size_t(n));
    // Clears what the configuration does not supply, so no bytes of an earlier, longer snapshot
    // remain.
    std::memset(to + n, 0, size_t(held - n));
}
bool SameFlagBytes(UBYTE const* snapshot, UBYTE const* flags, int stored, int held)
{
    // Compares just the bytes that both sides have. With none supplied the answer is "same", and
    // the zone count and the other flags decide.
    int const n = flags ? std::min(stored, held) : 0;
    return n <= 0 || std::memcmp(snapshot, flags, size_t(n)) == 0;
}
} // namespace

void cMixer::TakeConfigurationSnapshot()
{
    // Two forms are kept. The raw bytes allow a quick comparison, while the flag of each pair,
    // which also considers whether both channels exist, decides whether the mixing really has to
    // change.
    mSnapshotZones = mConfiguration.GetNumberOfZones();
    CopyFlagBytes(mSnapshotInputFlagBytes, mConfiguration.InputStereoPairFlags(), mConfiguration.NumberOfInputPairs(),
                  MAX_INPUTS / 2);
    CopyFlagBytes(mSnapshotZoneFlagBytes, mConfiguration.ZoneStereoPairFlags(), mConfiguration.NumberOfZonePairs(),
                  MAX_ZONES / 2);
    for (int k = 0; k < MAX_INPUTS / 2; ++k)
        mSnapshotInputPairs[k] = IsInputStereo(2 * k);
    for (int k = 0; k < MAX_ZONES / 2; ++k)
        mSnapshotZonePairs[k] = IsZoneStereo(2 * k);
}

void cMixer::CheckConfiguration()
{
    // Every message and tick asks: the stored bytes as they were at the snapshot answer at
    // once; only a changed byte takes the look flag by flag.
    if (mSnapshotZones == mConfiguration.GetNumberOfZones() &&
        SameFlagBytes(mSnapshotInputFlagBytes, mConfiguration.InputStereoPairFlags(),
                      mConfiguration.NumberOfInputPairs(), MAX_INPUTS / 2) &&
        SameFlagBytes(mSnapshotZoneFlagBytes, mConfiguration.ZoneStereoPairFlags(),
                      mConfiguration.NumberOfZonePairs(), MAX_ZONES / 2))
        return;
    // Differing bytes need not matter: a flag may have gone from one nonzero value to another, or
    // belong to a pair this mixer does not have. The effective state of each pair settles it.
    bool changed = mSnapshotZones != mConfiguration.GetNumberOfZones();
    for (int k = 0; k < MAX_INPUTS / 2 && !changed; ++k)
        changed = mSnapshotInputPairs[k] != IsInputStereo(2 * k);
    for (int k = 0; k < MAX_ZONES / 2 && !changed; ++k)
        changed = mSnapshotZonePairs[k] != IsZoneStereo(2 * k);
    if (changed) {
        // This takes a fresh snapshot itself, so the bytes need no separate update on this path.
        MixerConfigurationChanged();
        return;
    }
    // The same flags in other bytes, or a change a stereo call has handled already.
    CopyFlagBytes(mSnapshotInputFlagBytes, mConfiguration.InputStereoPairFlags(), mConfiguration.NumberOfInputPairs(),
                  MAX_INPUTS / 2);
    CopyFlagBytes(mSnapshotZoneFlagBytes, mConfiguration.ZoneStereoPairFlags(), mConfiguration.NumberOfZonePairs(),
                  MAX_ZONES / 2);
}

void cMixer::MixerConfigurationChanged()
{
    // The changed pairs are noted before the new snapshot is taken, because afterwards there is
    // nothing left to compare with.
    bool zonePairChanged[MAX_ZONES / 2];
    for (int k = 0; k < MAX_ZONES / 2; ++k)
        zonePairChanged[k] = mSnapshotZonePairs[k] != IsZoneStereo(2 * k);
    TakeConfigurationSnapshot();
    // Every crosspoint is redone, since the configured zone count and the pairing of both its
    // input and its zone enter its result.
    for (UBYTE i = 0; i < mNumberOfInputs; ++i)
        for (UBYTE z = 0; z < mNumberOfZones; ++z)
            CalculateXPoint(i, z);
    for (int k = 0; k < MAX_ZONES / 2; ++k) {
        if (!zonePairChanged[k])
            continue;
        // Balance acts only within a stereo pair, so an output level has to be redone only where
        // the pairing changed. SetMixGain ignores numbers beyond the mixer's zones.
        SetMixGain(UBYTE(2 * k));
        SetMixGain(UBYTE(2 * k + 1));
    }
}

// ---------------------------------------------------------------------------------------
// Gain computation

bool cMixer::AssignedGroups(UBYTE const* assigns, SLONG& sum) const
{
    // The sum is held in a type wider than a gain, so several groups add up without wrapping:
    // groups at -256 and -512 give -768. A false return means that an assigned group is muted or
    // off, and the sum is then incomplete and must not be used. With no group assigned the result
    // is true and 0.
    sum = 0;
    for (int g = 0; g < GROUPS; ++g) {
        if (!On(assigns[g]))
            continue;
        GAIN const gain = mGroupGains[g].mCurrentGain;
        if (On(mGroupMutes[g]) || IsOff(gain))
            return false;
        sum += gain;
    }
    return true;
}

bool cMixer::IsGroupMuted(UBYTE const* assigns) const
{
    // Considers mutes alone. A group whose gain is off closes its channels in AssignedGroups but
    // is not reported as a mute here.
    for (int g = 0; g < GROUPS; ++g)
        if (On(assigns[g]) && On(mGroupMutes[g]))
            return true;
    return false;
}

bool cMixer::IsInputChannelMutedByGroup(UBYTE input) const
{
    return input < mNumberOfInputs && IsGroupMuted(mInputs[input].mGroups);
}

bool cMixer::IsMatrixChannelMutedByGroup(UBYTE input, UBYTE zone) const
{
    return input < mNumberOfInputs && zone < mNumberOfZones && IsGroupMuted(mInputs[input].mXPointGroups[zone]);
}

bool cMixer::IsOutputChannelMutedByGroup(UBYTE zone) const
{
    return zone < mNumberOfZones && IsGroupMuted(mZones[zone].mGroups);
}

GAIN cMixer::Ducking(UBYTE input, UBYTE zone) const
{
    // Without a ducker the depth is 0, which adds nothing to the gain.
    return mDucker ? mDucker->GetDuckerDepth(input, zone) : GAIN(0);
}

// Refreshes the cached sum of an input's gain and its groups. The input's mute is included, so a
// muted input has a total of off. The crosspoints that depend on it are not touched; callers
// follow up with CalculateInputXPoints or a wider calculation.
void cMixer::CalculateTotalInputMainGain(UBYTE input)
{
    if (input >= mNumberOfInputs)
        return;
    sInputAttributes const& in = mInputs[input];
    GAIN total = GAIN_OFF;
    SLONG groups = 0;
    if (!IsOff(in.mGain.mCurrentGain) && !On(in.mMute) && AssignedGroups(in.mGroups, groups))
        total = AddGains(in.mGain.mCurrentGain, groups);
    // An unchanged total is not announced, which keeps repeated recalculations from flooding the
    // network.
    if (total == mTotalInput[input])
        return;
    mTotalInput[input] = total;
    InformObjectsOfNewInputTotal(input);
}

void cMixer::CalculateTotalMatrixMainGain(UBYTE input, UBYTE zone)
{
    if (input >= mNumberOfInputs || zone >= mNumberOfZones)
        return;
    sInputAttributes const& in = mInputs[input];
    GAIN const gain = in.mXPointGain[zone].mCurrentGain;
    GAIN total = GAIN_OFF;
    SLONG groups = 0;
    // The crosspoint's own mute and on switch are left out and applied in CalculateGain, so
    // switching them does not alter this total. Ducking is included, which means a new ducking
    // depth takes effect only when this method runs again.
    if (!IsOff(gain) && AssignedGroups(in.mXPointGroups[zone], groups))
        total = AddGains(gain, groups + Ducking(input, zone));
    if (total == mTotalMatrix[input][zone])
        return;
    mTotalMatrix[input][zone] = total;
    InformObjectsOfNewMatrixTotal(input, zone);
}

cMixer::sInputGainTerms cMixer::InputGainTerms(UBYTE input) const
{
    sInputGainTerms terms;
    // Read once for each input, which saves asking the configuration again for every zone.
    terms.configuredZones = ConfiguredZones();
    terms.off = On(mInputs[input].mMute) || IsOff(mTotalInput[input]);
    terms.stereo = IsInputStereo(input);
    return terms;
}

GAIN cMixer::CalculateGain(UBYTE input, UBYTE zone) const
{
    if (input >= mNumberOfInputs || zone >= mNumberOfZones)
        return GAIN_OFF;
    return CalculateGain(InputGainTerms(input), input, zone);
}

// Inline: a fader move works it out for every zone of the input.
inline GAIN cMixer::CalculateGain(sInputGainTerms const& terms, UBYTE input, UBYTE zone) const
{
    sInputAttributes const& in = mInputs[input];
    // A zone at or beyond the configured count takes no input directly. The on switch has to be
    // set as well as the mute cleared, so a crosspoint with default settings is closed.
    if (terms.off || zone >= terms.configuredZones || On(in.mXPointMute[zone]) || !On(in.mXPointOn[zone]))
        return GAIN_OFF;
    GAIN const inputTotal = mTotalInput[input];
    GAIN const matrixTotal = mTotalMatrix[input][zone];
    if (IsOff(matrixTotal))
        return GAIN_OFF;
    // In a stereo zone, side is matched by the lowest bit: from stereo input pair 2 and 3 into
    // zones 4 and 5, 2 to 4 and 3 to 5 pass, while 2 to 5 and 3 to 4 are off. A mono input feeds
    // both sides at its full gain.
    if (IsZoneStereo(zone)) {
        // A stereo input feeds a stereo zone left to left and right to right.
        if (terms.stereo && ((input ^ zone) & 1) != 0)
            return GAIN_OFF;
        return AddGains(inputTotal, matrixTotal);
    }
    // Both channels of a stereo input add up in a mono zone, so each gets the extra offset. It is
    // added in the wider type before AddGains combines the terms.
    return AddGains(inputTotal, SLONG(matrixTotal) + (terms.stereo ? STEREO_INTO_MONO_GAIN : 0));
}

// Stores the gain and hands it to the driver in one step, so that mResult mirrors what the driver
// was last given. An equal gain saves the hardware write, and the return value tells the caller
// whether there is anything to announce.
bool cMixer::SetRawGain(UBYTE input, UBYTE zone, GAIN gain)
{
    if (input >= mNumberOfInputs || zone >= mNumberOfZones || mResult[input][zone] == gain)
        return false;
    mResult[input][zone] = gain;
    if (mDriver)
        mDriver->SetMatrixGain(input, zone, gain);
    return true;
}

// Used for gains the mixer works out itself. A result gain that arrives in a message goes through
// SetRawGain alone, because that message is passed on anyway.
void cMixer::SetRawGainAndInform(UBYTE input, UBYTE zone, GAIN gain)
{
    if (SetRawGain(input, zone, gain))
        InformObjectsOfNewRawGain(input, zone);
}

// Relies on both cached totals being current, which suits changes to a crosspoint's mute or on
// switch. Where its gain, groups or ducking may have changed, CalculateXPoint is needed instead.
void cMixer::CalculateAndSetGains(UBYTE input, UBYTE zone)
{
    SetRawGainAndInform(input, zone, CalculateGain(input, zone));
}

// The matrix total comes first because the result is worked out from the cached value. The input
// total is not refreshed here; whoever changed the input has to do that beforehand.
void cMixer::CalculateXPoint(UBYTE input, UBYTE zone)
{
    CalculateTotalMatrixMainGain(input, zone);
    CalculateAndSetGains(input, zone);
}

// Redoes the matrix totals of every input into this zone, so it also takes up new ducking depths
// for the zone.
void cMixer::CalculateZoneXpointGains(UBYTE zone)
{
    if (zone >= mNumberOfZones)
        return;
    for (UBYTE i = 0; i < mNumberOfInputs; ++i)
        CalculateXPoint(i, zone);
}

// For changes to the input itself, after its total has been refreshed. The matrix totals are used
// as cached, since an input's own gain, mute and groups do not enter them.
void cMixer::CalculateInputXPoints(UBYTE input)
{
    if (input >= mNumberOfInputs)
        return;
    // What the input adds to every crosspoint is worked out once for all its zones.
    sInputGainTerms const terms = InputGainTerms(input);
    GAIN const* const results = mResult[input];
    for (UBYTE z = 0; z < mNumberOfZones; ++z) {
        GAIN const gain = CalculateGain(terms, input, z);
        if (gain != results[z])   // most results stay as they are (off)
            SetRawGainAndInform(input, z, gain);
    }
}

// Refreshes a zone's gain plus its groups. Unlike an input total, this leaves out the zone's mute,
// so the announced total still shows the level while the zone is muted.
void cMixer::CalculateTotalOutputMainGain(UBYTE zone)
{
    if (zone >= mNumberOfZones)
        return;
    sOutputAttributes const& out = mZones[zone];
    GAIN total = GAIN_OFF;
    SLONG groups = 0;
    if (!IsOff(out.mGain.mCurrentGain) && AssignedGroups(out.mGroups, groups))
        total = AddGains(out.mGain.mCurrentGain, groups);
    if (total == mTotalOutput[zone])
        return;
    mTotalOutput[zone] = total;
    InformObjectsOfNewZoneTotal(zone);
}

// Brings the zone's output level up to date: total, then mute, then balance. The driver is called
// each time, even for an unchanged level, since no last level is kept to compare with and the
// polarity may be what changed.
void cMixer::SetMixGain(UBYTE zone)
{
    if (zone >= mNumberOfZones)
        return;
    CalculateTotalOutputMainGain(zone);
    sOutputAttributes const& out = mZones[zone];
    GAIN level = On(out.mMute) ? GAIN_OFF : mTotalOutput[zone];
    if (IsZoneStereo(zone)) {
        // Each side reads its own record: the even zone its mBalanceFirst, the odd zone its
        // mBalanceSecond, as SetBalance stores them.
        GAIN const balance = (zone & 1) == 0 ? out.mBalanceFirst : out.mBalanceSecond;
        level = IsOff(level) || IsOff(balance) ? GAIN_OFF : AddGains(level, balance);
    }
    if (mDriver)
        mDriver->SetMixGain(zone, level, On(out.mPolarity));
}

// Works from the inputs to the outputs. The input totals must come first, since every crosspoint
// result reads them; CalculateXPoint and SetMixGain refresh the matrix and output totals they
// need.
void cMixer::CalculateEverything()
{
    for (UBYTE i = 0; i < mNumberOfInputs; ++i)
        CalculateTotalInputMainGain(i);
    for (UBYTE i = 0; i < mNumberOfInputs; ++i)
        for (UBYTE z = 0; z < mNumberOfZones; ++z)
            CalculateXPoint(i, z);
    for (UBYTE z = 0; z < mNumberOfZones; ++z)
        SetMixGain(z);
}

GAIN cMixer::GetResultGain(UBYTE input, UBYTE zone) const
{
    // Off for a crosspoint the mixer does not have, so callers may ask with an unchecked channel
    // number.
    return input < mNumberOfInputs && zone < mNumberOfZones ? mResult[input][zone] : GAIN_OFF;
}

GAIN cMixer::GetTotalMatrixGain(UBYTE input, UBYTE zone) const
{
    return input < mNumberOfInputs && zone < mNumberOfZones ? mTotalMatrix[input][zone] : GAIN_OFF;
}

// ---------------------------------------------------------------------------------------
// Crossfades

void cMixer::ActionTick()
{
    // Asked on every tick, even with no fade running, so a configuration change is taken up
    // without waiting for a message.
    CheckConfiguration();
    // The ramp object sets the pace of the fades; a tick that comes before the next pass is due
    // ends here.
    if (!mRamp.PassDue())
        return;

    bool moved = false;
    for (UBYTE i = 0; i < mNumberOfInputs; ++i) {
        sInputAttributes& in = mInputs[i];
        // Noted before RampGain, which may finish the fade. Asking afterwards would miss the last
        // step, and the crosspoints would stop short of the target.
        bool const inputMoved = in.mGain.IsFading();
        if (inputMoved) {
            in.mGain.RampGain();
            CalculateTotalInputMainGain(i);
            InformObjectsOfNewInputGain(i);
            moved = true;
        }
        for (UBYTE z = 0; z < mNumberOfZones; ++z) {
            bool const xpointMoved = in.mXPointGain[z].IsFading();
            if (xpointMoved) {
                in.mXPointGain[z].RampGain();
                CalculateTotalMatrixMainGain(i, z);
                InformObjectsOfNewMatrixGain(i, z);
                moved = true;
            }
            // A moving input gain alters every crosspoint of the input, a moving crosspoint gain
            // just its own. The result is worked out once even when both have moved, after both
            // totals are refreshed.
            if (xpointMoved || inputMoved)
                CalculateAndSetGains(i, z);
        }
    }
    for (UBYTE z = 0; z < mNumberOfZones; ++z) {
        if (!mZones[z].mGain.IsFading())
            continue;
        mZones[z].mGain.RampGain();
        SetMixGain(z);
        InformObjectsOfNewZoneGain(z);
        moved = true;
    }
    // All group gains take their step before anything is recalculated, so one full calculation
    // serves however many groups moved. It has to be a full one, because a group can be assigned
    // to inputs, crosspoints and zones alike.
    bool groupMoved = false;
    for (UBYTE g = 0; g < GROUPS; ++g) {
        if (!mGroupGains[g].IsFading())
            continue;
        mGroupGains[g].RampGain();
        InformObjectsOfNewGroupGain(g);
        groupMoved = true;
    }
    if (groupMoved) {
        CalculateEverything();
        moved = true;
    }
    // The ramp stops after a pass in which nothing moved, which is the pass following the last
    // step of the last fade.
    if (!moved)
        mRamp.Stop();
}

// ---------------------------------------------------------------------------------------
// Stereo changes

void cMixer::InputStereoChanged(UBYTE pair)
{
    // The ducker learns of the change before any gain is worked out, since the matrix totals ask
    // it for depths. It is told even about a pair this mixer does not have.
    if (mDucker)
        mDucker->InputStereoChanged(pair);
    int const left = 2 * pair;
    int const right = left + 1;
    if (right >= mNumberOfInputs)
        return;
    // This pair's change is the one being handled here; any other is worked out first.
    mSnapshotInputPairs[pair] = IsInputStereo(left);
    CheckConfiguration();
    // When the pair becomes mono nothing is copied: both channels go on from the settings they
    // have.
    if (IsInputStereo(left)) {
        CopyToPartner(mInputs[left], mInputs[right]);
        for (UBYTE z = 0; z < mNumberOfZones; ++z)
            CopyXPoint(UBYTE(left), z, UBYTE(right), z);
    }
    // The left input's settings and total do not depend on the pairing, so only the right one,
    // which may just have received a copy, needs a new total. The crosspoints of both do depend on
    // it and are redone.
    CalculateTotalInputMainGain(UBYTE(right));
    for (UBYTE z = 0; z < mNumberOfZones; ++z) {
        CalculateXPoint(UBYTE(left), z);
        CalculateXPoint(UBYTE(right), z);
    }
}

void cMixer::ZoneStereoChanged(UBYTE pair)
{
    int const left = 2 * pair;
    int const right = left + 1;
    if (right >= mNumberOfZones)
        return;
    // Marked as handled beforehand; otherwise CheckConfiguration would find this pair changed and
    // recalculate the whole mixer before the copy below is made.
    mSnapshotZonePairs[pair] = IsZoneStereo(left);
    CheckConfiguration();
    if (IsZoneStereo(left)) {
        CopyToPartner(mZones[left], mZones[right]);
        // Every input's crosspoint into the left zone is repeated for the right zone, so both
        // sides get equal sends.
        for (UBYTE i = 0; i < mNumberOfInputs; ++i)
            CopyXPoint(i, UBYTE(left), i, UBYTE(right));
    }
    // Both levels: the balance counts only while the pair is stereo.
    SetMixGain(UBYTE(left));
    SetMixGain(UBYTE(right));
    for (UBYTE i = 0; i < mNumberOfInputs; ++i) {
        CalculateXPoint(i, UBYTE(left));
        CalculateXPoint(i, UBYTE(right));
    }
}

void cMixer::CopyXPoint(UBYTE fromInput, UBYTE fromZone, UBYTE toInput, UBYTE toZone)
{
    sInputAttributes const& from = mInputs[fromInput];
    sInputAttributes& to = mInputs[toInput];
    // The gain is copied with its fade state, so the copy keeps ramping in step. Only settings are
    // copied; the caller has to recalculate the target's total and result.
    to.mXPointGain[toZone] = from.mXPointGain[fromZone];
    to.mXPointMute[toZone] = from.mXPointMute[fromZone];
    to.mXPointOn[toZone] = from.mXPointOn[fromZone];
    std::memcpy(to.mXPointGroups[toZone], from.mXPointGroups[fromZone], GROUPS);
}

// ---------------------------------------------------------------------------------------
// Settings

void cMixer::JumpGain(sGainXFade& gain, GAIN value)
{
    // The false asks for no crossfade, so a direct change takes effect at once. Only gains from a
    // recalled status may fade.
    gain.SetGain(value, false);
}

bool cMixer::ApplyXPoint(eXPointField field, UBYTE input, UBYTE zone, UWORD value)
{
    // The right channel of a pair is refused because the left one sets both. A false return means
    // nothing was stored, and ParameterMessage then sends nothing to MIDI.
    if (input >= mNumberOfInputs || zone >= mNumberOfZones || IsRightInput(input) || IsRightZone(zone))
        return false;
    // Up to four crosspoints follow one setting. Stereo input 2 into stereo zone 4 reaches (2, 4),
    // (2, 5), (3, 4) and (3, 5); a missing partner is -1 and its combinations are skipped.
    int const inputs[2] = {input, InputPartner(input)};
    int const zones[2] = {zone, ZonePartner(zone)};
    for (int a = 0; a < 2; ++a) {
        for (int b = 0; b < 2; ++b) {
            if (inputs[a] < 0 || zones[b] < 0)
                continue;
            UBYTE const i = UBYTE(inputs[a]);
            UBYTE const z = UBYTE(zones[b]);
            sInputAttributes& in = mInputs[i];
            switch (field) {
            case XPOINT_FIELD_GAIN:
                JumpGain(in.mXPointGain[z], UWORDToGain(value));
                CalculateXPoint(i, z);
                break;
            case XPOINT_FIELD_FADE_LENGTH:
                // A fade length matters only to fades, so no gain has to be worked out.
                in.mXPointGain[z].mFadeLength = value;
                break;
            case XPOINT_FIELD_MUTE:
                in.mXPointMute[z] = Flag(value != 0);
                // Mute and on switch enter the result but not the matrix total, so the total need
                // not be refreshed.
                CalculateAndSetGains(i, z);
                break;
            case XPOINT_FIELD_ON:
                in.mXPointOn[z] = Flag(value != 0);
                CalculateAndSetGains(i, z);
                break;
            }
        }
    }
    return true;
}

bool cMixer::ApplyInput(eInputField field, UBYTE input, UWORD value)
{
    if (input >= mNumberOfInputs)
        return false;
    if (field == INPUT_FIELD_FADE_LENGTH) {
        // Kept on a right input too; the left input of a pair gives it to both.
        mInputs[input].mGain.mFadeLength = value;
        // A partner exists only for the left input of a stereo pair, and it is then the next
        // input.
        if (InputPartner(input) >= 0)
            mInputs[input + 1].mGain.mFadeLength = value;
        return true;
    }
    if (IsRightInput(input))
        return false;
    int const inputs[2] = {input, InputPartner(input)};
    for (int n : inputs) {
        if (n < 0)
            continue;
        sInputAttributes& in = mInputs[n];
        if (field == INPUT_FIELD_GAIN)
            JumpGain(in.mGain, UWORDToGain(value));
        else
            in.mMute = Flag(value != 0);
        // The total must be refreshed before the crosspoints, which are worked out from it.
        CalculateTotalInputMainGain(UBYTE(n));
        CalculateInputXPoints(UBYTE(n));
    }
    return true;
}

bool cMixer::ApplyZone(eZoneField field, UBYTE zone, UWORD value)
{
    if (zone >= mNumberOfZones)
        return false;
    bool const configured = zone < ConfiguredZones();
    switch (field) {
    case ZONE_FIELD_GAIN:
    case ZONE_FIELD_POLARITY:
        // A zone beyond the configured ones (a crossover way's mix) takes the value as it is.
        if (configured && IsRightZone(zone))
            return false;
        break;
    case ZONE_FIELD_FADE_LENGTH:
    case ZONE_FIELD_MUTE:
        // Fade length and mute refuse a right zone even beyond the configured zones, unlike gain
        // and polarity above.
        if (IsRightZone(zone))
            return false;
        break;
    }
    int const zones[2] = {zone, ZonePartner(zone)};
    for (int n : zones) {
        if (n < 0)
            continue;
        sOutputAttributes& out = mZones[n];
        switch (field) {
        case ZONE_FIELD_GAIN:
            JumpGain(out.mGain, UWORDToGain(value));
            break;
        case ZONE_FIELD_POLARITY:
            out.mPolarity = Flag(value != 0);
            break;
        case ZONE_FIELD_FADE_LENGTH:
            out.mGain.mFadeLength = value;
            // Goes on to the next zone of the pair and so passes over SetMixGain: a fade length
            // leaves the output level unchanged.
            continue;
        case ZONE_FIELD_MUTE:
            out.mMute = Flag(value != 0);
            break;
        }
        SetMixGain(UBYTE(n));
    }
    return true;
}

void cMixer::SetBalance(UBYTE zone, UBYTE position)
{
    sOutputAttributes& out = mZones[zone];
    out.mBalancePosition = position;
    // The gains now in force are loaded first, since the lookup may leave them untouched. The
    // second one belongs to the next zone's record, or is a dummy 0 if there is no such zone.
    GAIN first = out.mBalanceFirst;
    GAIN second = zone + 1 < mNumberOfZones ? mZones[zone + 1].mBalanceSecond : GAIN(0);
    // A position beyond the law is logged there and leaves both gains as they are.
    cPanLookup::GetBalanceGains(first, second, position);
    out.mBalanceFirst = first;
    if (zone + 1 < mNumberOfZones)
        mZones[zone + 1].mBalanceSecond = second;
}

bool cMixer::ApplyBalance(UBYTE zone, UWORD position)
{
    if (zone >= mNumberOfZones)
        return false;
    bool const applied = !IsRightZone(zone);
    // Only the low byte of the word is the position, so 0x0140 is taken as 0x40.
    if (applied)
        SetBalance(zone, UBYTE(position & 0xFF));
    // One position sets the levels of both sides, so the next zone is redone as well.
    SetMixGain(zone);
    if (zone + 1 < mNumberOfZones)
        SetMixGain(UBYTE(zone + 1));
    return applied;
}

void cMixer::ApplyGroupGain(UBYTE group, GAIN gain)
{
    if (group >= GROUPS)
        return;
    JumpGain(mGroupGains[group], gain);
    // Any input, crosspoint or zone may be assigned to the group, so everything is recalculated.
    // Result gains that come out the same are neither written nor announced.
    CalculateEverything();
}

void cMixer::ApplyGroupMute(UBYTE group, bool mute)
{
    if (group >= GROUPS)
        return;
    mGroupMutes[group] = Flag(mute);
    // A muted group closes every channel assigned to it, wherever that is, hence the full
    // calculation.
    CalculateEverything();
}

bool cMixer::ApplyInputGroupAssign(UBYTE input, UBYTE group, bool on)
{
    if (input >= mNumberOfInputs || group >= GROUPS || IsRightInput(input))
        return false;
    int const inputs[2] = {input, InputPartner(input)};
    for (int n : inputs) {
        if (n < 0)
            continue;
        mInputs[n].mGroups[group] = Flag(on);
        // An assign changes the input total, and through it each crosspoint of the input.
        CalculateTotalInputMainGain(UBYTE(n));
        CalculateInputXPoints(UBYTE(n));
    }
    return true;
}

bool cMixer::ApplyZoneGroupAssign(UBYTE zone, UBYTE group, bool on)
{
    if (zone >= mNumberOfZones || group >= GROUPS || IsRightZone(zone))
        return false;
    int const zones[2] = {zone, ZonePartner(zone)};
    for (int n : zones) {
        if (n < 0)
            continue;
        mZones[n].mGroups[group] = Flag(on);
        // SetMixGain refreshes the output total itself, so the new assign is included without a
        // separate step.
        SetMixGain(UBYTE(n));
    }
    return true;
}

// The flags must point to GROUPS bytes, one for each group; ParameterMessage checks the message
// length before calling.
bool cMixer::ApplyXPointGroupAssigns(UBYTE input, UBYTE zone, UBYTE const* flags)
{
    if (input >= mNumberOfInputs || zone >= mNumberOfZones)
        return false;
    int const inputs[2] = {input, InputPartner(input)};
    int const zones[2] = {zone, ZonePartner(zone)};
    bool changed = false;
    for (int g = 0; g < GROUPS; ++g) {
        // The addressed crosspoint decides what counts as a change. Only groups that differ there
        // are written, to it and to its stereo partners, so the partners' other assigns are left
        // alone.
        if (On(flags[g]) == On(mInputs[input].mXPointGroups[zone][g]))
            continue;
        changed = true;
        for (int i : inputs)
            for (int z : zones)
                if (i >= 0 && z >= 0)
                    mInputs[i].mXPointGroups[z][g] = Flag(On(flags[g]));
    }
    if (!changed)
        return false;
    // Recalculated after all groups are stored, so that a block changing several groups does not
    // produce totals and results for the states in between.
    for (int i : inputs)
        for (int z : zones)
            if (i >= 0 && z >= 0)
                CalculateXPoint(UBYTE(i), UBYTE(z));
    return true;
}

// ---------------------------------------------------------------------------------------
// Messages

bool cMixer::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    // Done first, so that the pairing and the zone count used below are the present ones. The
    // return value is true for settings, including refused ones, and false for totals, which are
    // read-outs that a message cannot set.
    CheckConfiguration();
    // The ranges below are tested in ascending method order. Each test relies on the ones before
    // it having returned, so a new block has to be inserted at its numeric place.
    int const method = parameter + PARAMETER_BASE;
    bool const word = HasWord(message);
    bool const byte = HasByte(message);
    UWORD const value = word ? message.GetDataBufferUWORD(0) : 0;
    // Messages for channels the mixer does not have, and values too short to read, are
    // passed on unchanged like any other refused value.
    if (method < XPOINT_TOTAL) {
        // Each kind covers 4096 methods, with 64 zones for each input. An offset of 4229 is 4096 +
        // 133, which gives kind 1, input 2 and zone 5.
        int const n = (method - RESULT_GAIN) % 4096;
        int const kind = (method - RESULT_GAIN) / 4096;
        UBYTE const i = UBYTE(n / 64);
        UBYTE const z = UBYTE(n % 64);
        if (i >= mNumberOfInputs || z >= mNumberOfZones)
            return true;
        switch (kind) {
        case 0:   // result gain: written as it is
            // Not announced, as the message itself is passed on. The value holds until the next
            // calculation of this crosspoint arrives at a different gain.
            if (word)
                SetRawGain(i, z, UWORDToGain(value));
            break;
        case 1:
            // MIDI is told only when the value was applied, so a refused right channel sends
            // nothing.
            if (word && ApplyXPoint(XPOINT_FIELD_GAIN, i, z, value) && mMIDIManager)
                mMIDIManager->SendInputSendGain(i, z, value);
            break;
        case 2:
            if (word)
                ApplyXPoint(XPOINT_FIELD_FADE_LENGTH, i, z, value);
            break;
        case 3:
            if (byte) {
                bool const mute = UBYTEToBool(message.GetDataBufferUBYTE(0));
                if (ApplyXPoint(XPOINT_FIELD_MUTE, i, z, Flag(mute)) && mMIDIManager)
                    mMIDIManager->SendInputSendMute(i, z, mute);
            }
            break;
        default:
            if (byte)
                ApplyXPoint(XPOINT_FIELD_ON, i, z, Flag(UBYTEToBool(message.GetDataBufferUBYTE(0))));
            break;
        }
        return true;
    }
    if (method < INPUT_GAIN)
        return false;   // crosspoint totals
    if (method < INPUT_TOTAL) {
        // Blocks of 64 methods follow each other for each kind: offset 130 is kind 2, the mute, of
        // input 2.
        int const kind = (method - INPUT_GAIN) / 64;
        UBYTE const i = UBYTE((method - INPUT_GAIN) % 64);
        if (i >= mNumberOfInputs)
            return true;
        if (kind == 0 && word) {
            ApplyInput(INPUT_FIELD_GAIN, i, value);
            // Passed on to MIDI whether or not it applied.
            if (mMIDIManager)
                mMIDIManager->SendInputMainGain(i, value);
        } else if (kind == 1 && word) {
            ApplyInput(INPUT_FIELD_FADE_LENGTH, i, value);
        } else if (kind == 2 && byte) {
            bool const mute = UBYTEToBool(message.GetDataBufferUBYTE(0));
            if (ApplyInput(INPUT_FIELD_MUTE, i, Flag(mute)) && mMIDIManager)
                mMIDIManager->SendInputMute(i, mute);
        }
        return true;
    }
    if (method < ZONE_GAIN)
        return false;   // input totals
    if (method < ZONE_TOTAL) {
        int const kind = (method - ZONE_GAIN) / 64;
        UBYTE const z = UBYTE((method - ZONE_GAIN) % 64);
        if (z >= mNumberOfZones)
            return true;
        // A mix beyond the configured zones can have its gain set here, but MIDI is not told about
        // it.
        bool const configured = z < ConfiguredZones();
        if (kind == 0 && word) {
            if (ApplyZone(ZONE_FIELD_GAIN, z, value) && configured && mMIDIManager)
                mMIDIManager->SendZoneMainGain(z, value);
        } else if (kind == 1 && byte) {
            ApplyZone(ZONE_FIELD_POLARITY, z, Flag(UBYTEToBool(message.GetDataBufferUBYTE(0))));
        } else if (kind == 2 && word) {
            ApplyZone(ZONE_FIELD_FADE_LENGTH, z, value);
        } else if (kind == 3 && byte) {
            bool const mute = UBYTEToBool(message.GetDataBufferUBYTE(0));
            if (ApplyZone(ZONE_FIELD_MUTE, z, Flag(mute)) && mMIDIManager)
                mMIDIManager->SendZoneMute(z, mute);
        }
        return true;
    }
    if (method < ZONE_BALANCE)
        return false;   // zone totals
    if (method < GROUP_GAIN) {
        UBYTE const z = UBYTE(method - ZONE_BALANCE);
        if (z < mNumberOfZones && word)
            ApplyBalance(z, value);
        return true;
    }
    if (method < GROUP_FADE_LENGTH) {
        UBYTE const g = UBYTE(method - GROUP_GAIN);
        if (word) {
            ApplyGroupGain(g, UWORDToGain(value));
            if (mMIDIManager)
                mMIDIManager->SendGroupGain(g, value);
        }
        return true;
    }
    if (method < GROUP_MUTE) {
        // Stored without a calculation, because the group's present gain does not depend on its
        // fade length.
        if (word)
            mGroupGains[method - GROUP_FADE_LENGTH].mFadeLength = value;
        return true;
    }
    if (method < INPUT_GROUP_ASSIGN) {
        UBYTE const g = UBYTE(method - GROUP_MUTE);
        if (byte) {
            bool const mute = UBYTEToBool(message.GetDataBufferUBYTE(0));
            ApplyGroupMute(g, mute);
            if (mMIDIManager)
                mMIDIManager->SendGroupMute(g, mute);
        }
        return true;
    }
    if (method < ZONE_GROUP_ASSIGN) {
        // Each input has GROUPS methods in a row, so an offset of 2 * GROUPS + 3 is group 3 of
        // input 2. The zone assigns below are laid out the same way.
        int const n = method - INPUT_GROUP_ASSIGN;
        if (byte)
            ApplyInputGroupAssign(UBYTE(n / GROUPS), UBYTE(n % GROUPS), UBYTEToBool(message.GetDataBufferUBYTE(0)));
        return true;
    }
    if (method < XPOINT_GROUP_ASSIGNS) {
        int const n = method - ZONE_GROUP_ASSIGN;
        if (byte)
            ApplyZoneGroupAssign(UBYTE(n / GROUPS), UBYTE(n % GROUPS), UBYTEToBool(message.GetDataBufferUBYTE(0)));
        return true;
    }
    int const n = method - XPOINT_GROUP_ASSIGNS;
    UBYTE const i = UBYTE(n / 64);
    UBYTE const z = UBYTE(n % 64);
    // A block with fewer than GROUPS bytes changes nothing, so assigns are not taken in part.
    if (i < mNumberOfInputs && z < mNumberOfZones && message.HasBytes(0, GROUPS)) {
        UBYTE flags[GROUPS];
        for (int g = 0; g < GROUPS; ++g)
            flags[g] = Flag(UBYTEToBool(message.GetDataBufferUBYTE(g)));
        ApplyXPointGroupAssigns(i, z, flags);
    }
    return true;
}

bool cMixer::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    // Follows the same method layout as ParameterMessage, with the totals answered as well. False
    // means that there is no such channel, and nothing has then been written to the value.
    int const method = parameter + PARAMETER_BASE;
    // Six kinds lie in this range. The default case is the sixth, the crosspoint totals, which
    // ParameterMessage refuses to set.
    if (method < INPUT_GAIN) {
        int const n = (method - RESULT_GAIN) % 4096;
        int const kind = (method - RESULT_GAIN) / 4096;
        UBYTE const i = UBYTE(n / 64);
        UBYTE const z = UBYTE(n % 64);
        if (i >= mNumberOfInputs || z >= mNumberOfZones)
            return false;
        sInputAttributes const& in = mInputs[i];
        switch (kind) {
        case 0: value.Word(GainToUWORD(mResult[i][z])); break;
        // The current gain, so a query during a fade gets the level of that moment. The MIDI
        // queries further down give the target instead.
        case 1: value.Word(GainToUWORD(in.mXPointGain[z].mCurrentGain)); break;
        case 2: value.Word(in.mXPointGain[z].mFadeLength); break;
        case 3: value.Byte(Flag(On(in.mXPointMute[z]))); break;
        case 4: value.Byte(Flag(On(in.mXPointOn[z]))); break;
        default: value.Word(GainToUWORD(mTotalMatrix[i][z])); break;
        }
        return true;
    }
    if (method < ZONE_GAIN) {
        int const kind = (method - INPUT_GAIN) / 64;
        UBYTE const i = UBYTE((method - INPUT_GAIN) % 64);
        if (i >= mNumberOfInputs)
            return false;
        sInputAttributes const& in = mInputs[i];
        switch (kind) {
        case 0: value.Word(GainToUWORD(in.mGain.mCurrentGain)); break;
        case 1: value.Word(in.mGain.mFadeLength); break;
        case 2: value.Byte(Flag(On(in.mMute))); break;
        default: value.Word(GainToUWORD(mTotalInput[i])); break;
        }
        return true;
    }
    if (method < GROUP_GAIN) {
        int const kind = (method - ZONE_GAIN) / 64;
        UBYTE const z = UBYTE((method - ZONE_GAIN) % 64);
        if (z >= mNumberOfZones)
            return false;
        sOutputAttributes const& out = mZones[z];
        switch (kind) {
        case 0: value.Word(GainToUWORD(out.mGain.mCurrentGain)); break;
        case 1: value.Byte(Flag(On(out.mPolarity))); break;
        case 2: value.Word(out.mGain.mFadeLength); break;
        case 3: value.Byte(Flag(On(out.mMute))); break;
        case 4: value.Word(GainToUWORD(mTotalOutput[z])); break;
        // The position is stored as a byte but sent as a word, the same width in which
        // ParameterMessage accepts it.
        default: value.Word(out.mBalancePosition); break;
        }
        return true;
    }
    if (method < INPUT_GROUP_ASSIGN) {
        int const kind = (method - GROUP_GAIN) / GROUPS;
        UBYTE const g = UBYTE((method - GROUP_GAIN) % GROUPS);
        switch (kind) {
        case 0: value.Word(GainToUWORD(mGroupGains[g].mCurrentGain)); break;
        case 1: value.Word(mGroupGains[g].mFadeLength); break;
        default: value.Byte(Flag(On(mGroupMutes[g]))); break;
        }
        return true;
    }
    if (method < ZONE_GROUP_ASSIGN) {
        int const n = method - INPUT_GROUP_ASSIGN;
        if (n / GROUPS >= mNumberOfInputs)
            return false;
        value.Byte(Flag(On(mInputs[n / GROUPS].mGroups[n % GROUPS])));
        return true;
    }
    if (method < XPOINT_GROUP_ASSIGNS) {
        int const n = method - ZONE_GROUP_ASSIGN;
        if (n / GROUPS >= mNumberOfZones)
            return false;
        value.Byte(Flag(On(mZones[n / GROUPS].mGroups[n % GROUPS])));
        return true;
    }
    int const n = method - XPOINT_GROUP_ASSIGNS;
    UBYTE const i = UBYTE(n / 64);
    UBYTE const z = UBYTE(n % 64);
    // The upper end is tested explicitly because no later block limits this last range.
    if (method >= END_OF_METHODS || i >= mNumberOfInputs || z >= mNumberOfZones)
        return false;
    for (int g = 0; g < GROUPS; ++g)
        value.Byte(Flag(On(mInputs[i].mXPointGroups[z][g])));
    return true;
}

// ---------------------------------------------------------------------------------------
// Status

bool cMixer::GetStatusRecord(cRecordWriter& record) const
{
    // The order written here is the contract with SetStatus and its Read methods: zones with their
    // crosspoints inside, then inputs, then groups. Adding or moving a field means changing the
    // reader and the length constants too.
    record.Reserve(StatusLength(mNumberOfInputs, mNumberOfZones));
    record.Byte(STATUS_VERSION);
    record.Byte(mNumberOfInputs);
    record.Byte(mNumberOfZones);
    UBYTE const configured = ConfiguredZones();
    for (UBYTE z = 0; z < mNumberOfZones; ++z) {
        sOutputAttributes const& out = mZones[z];
        // A mix beyond the configured zones is reported as off, whatever gain it holds. Its entry
        // keeps its full length, and the reader drops the values.
        record.SignedWord(z < configured ? out.mGain.mCurrentGain : GAIN_OFF);
        record.Word(out.mGain.mFadeLength);
        record.Byte(Flag(On(out.mMute)));
        record.Byte(out.mBalancePosition);
        for (int g = 0; g < GROUPS; ++g)
            record.Byte(Flag(On(out.mGroups[g])));
        for (UBYTE i = 0; i < mNumberOfInputs; ++i) {
            sInputAttributes const& in = mInputs[i];
            record.SignedWord(in.mXPointGain[z].mCurrentGain);
            record.Word(in.mXPointGain[z].mFadeLength);
            record.Byte(Flag(On(in.mXPointMute[z])));
            record.Byte(Flag(On(in.mXPointOn[z])));
            for (int b = 0; b < GROUPS / 8; ++b) {
                // Eight assigns share a byte, with the lowest group in the top bit: groups 0 and 3
                // alone give 0x90.
                UBYTE packed = 0;
                for (int bit = 0; bit < 8; ++bit)
                    if (On(in.mXPointGroups[z][8 * b + bit]))
                        packed = UBYTE(packed | (0x80 >> bit));
                record.Byte(packed);
            }
        }
    }
    for (UBYTE i = 0; i < mNumberOfInputs; ++i) {
        sInputAttributes const& in = mInputs[i];
        record.SignedWord(in.mGain.mCurrentGain);
        record.Word(in.mGain.mFadeLength);
        record.Byte(Flag(On(in.mMute)));
        for (int g = 0; g < GROUPS; ++g)
            record.Byte(Flag(On(in.mGroups[g])));
    }
    for (int g = 0; g < GROUPS; ++g) {
        record.SignedWord(mGroupGains[g].mCurrentGain);
        record.Word(mGroupGains[g].mFadeLength);
        record.Byte(Flag(On(mGroupMutes[g])));
    }
    return true;
}

bool cMixer::SetStatus(cTWNetMessage const& message, bool ignoreFilter)
{
    // Needed even when the filter is to be ignored, because the Read methods form pointers through
    // mFilter before they look at that argument.
    if (!mFilter) {
        TRACE_ERR("No filters set!");
        return true;
    }
    cRecordReader record(message);
    // After the header has been read these hold the record's own counts, which may differ from
    // this mixer's. The loops run over the record's counts so that each entry is consumed, used or
    // not.
    int inputs = MAX_INPUTS;
    int zones = MAX_ZONES;
    if (!ReadStatusRecordHeader(record, {&inputs, &zones})) {
        TRACE_ERR("Mismatch version numbers");
        return true;
    }
    // The whole record must be there before anything of it is taken.
    int const body = StatusLength(inputs, zones) - 3;
    if (!record.Has(body)) {
        TRACE_ERR("Mismatch version numbers: %d bytes are short of a record for %d inputs and %d zones",
                  int(message.GetLength()), inputs, zones);
        return true;
    }
    CheckConfiguration();
    for (int z = 0; z < zones; ++z) {
        // An entry that is not wanted must be skipped at its full length, with all its
        // crosspoints, or every later field would be read from the wrong place. Right zones are
        // left out because they receive the left zone's settings at the end.
        if (z >= mNumberOfZones || IsRightZone(z)) {
            record.Skip(STATUS_ZONE_BYTES + STATUS_XPOINT_BYTES * inputs);
            continue;
        }
        ReadZoneStatus(record, UBYTE(z), ignoreFilter);
        for (int i = 0; i < inputs; ++i) {
            if (i >= mNumberOfInputs || IsRightInput(i))
                record.Skip(STATUS_XPOINT_BYTES);
            else
                ReadXPointStatus(record, UBYTE(i), UBYTE(z), ignoreFilter);
        }
    }
    for (int i = 0; i < inputs; ++i) {
        if (i >= mNumberOfInputs || IsRightInput(i))
            record.Skip(STATUS_INPUT_BYTES);
        else
            ReadInputStatus(record, UBYTE(i), ignoreFilter);
    }
    for (UBYTE g = 0; g < GROUPS; ++g)
        ReadGroupStatus(record, g, ignoreFilter);

    // The partners are filled before the calculation, so that both channels of a pair get matching
    // totals and results. The Read methods store and announce settings without calculating, which
    // leaves one full calculation for the whole record. The MIDI manager is brought up to date
    // last.
    CopyToStereoPartners();
    CalculateEverything();
    SyncMIDIStashes();
    return true;
}

void cMixer::TakeStatusGain(sGainXFade& gain, GAIN value, bool ignoreFilter, UWORD method)
{
    // A recall under the filter may fade, while a status taken with ignoreFilter jumps. SetGain
    // returns true if a fade has begun; otherwise the gain is already in place and is announced
    // here, since no tick will do it.
    if (gain.SetGain(value, !ignoreFilter))
        mRamp.Start();   // the tick announces every step
    else
        InformGain(UWORD(method - PARAMETER_BASE), gain.mCurrentGain);
}

void cMixer::ReadZoneStatus(cRecordReader& record, UBYTE zone, bool ignoreFilter)
{
    // All fields are read before anything can return, so the reader stands at the next entry even
    // if this zone is ignored.
    GAIN const gain = record.SignedWord();
    UWORD const fade = record.Word();
    UBYTE const mute = record.Byte();
    UBYTE const position = record.Byte();
    UBYTE groups[GROUPS];
    for (UBYTE& g : groups)
        g = record.Byte();
    if (zone >= ConfiguredZones())
        return;
    sOutputAttributes& out = mZones[zone];
    bool const* filter = mFilter->mMixes[zone].mFlags;
    // A set flag means that the setting is to be kept as it is; ignoreFilter opens every setting.
    auto open = [&](int flag) { return ignoreFilter || !filter[flag]; };
    // The fade length is taken without asking the filter, and before the gain, so that a fade
    // starting below already uses the new length.
    if (fade != out.mGain.mFadeLength) {
        out.mGain.mFadeLength = fade;
        InformObjectsOfNewZoneXFadeTime(zone);
    }
    // Compared with the target, not the current gain, so recalling the level a running fade is
    // heading for does not start it again.
    if (gain != out.mGain.mTargetGain && open(sMixSceneSafeRecallFilter::LEVEL))
        TakeStatusGain(out.mGain, gain, ignoreFilter, UWORD(ZONE_GAIN + zone));
    bool const muted = UBYTEToBool(mute);
    if (muted != On(out.mMute) && open(sMixSceneSafeRecallFilter::MUTE)) {
        out.mMute = Flag(muted);
        InformObjectsOfNewZoneMute(zone);
    }
    if (position != out.mBalancePosition && open(sMixSceneSafeRecallFilter::BALANCE)) {
        // SetBalance only stores the position and its two gains; the output levels follow in the
        // calculation at the end of SetStatus.
        SetBalance(zone, position);
        InformObjectsOfNewZoneBalance(zone);
    }
    if (open(sMixSceneSafeRecallFilter::GROUP_ASSIGNMENTS)) {
        for (UBYTE g = 0; g < GROUPS; ++g) {
            bool const on = UBYTEToBool(groups[g]);
            if (on == On(out.mGroups[g]))
                continue;
            out.mGroups[g] = Flag(on);
            InformObjectsOfNewZoneGroup(zone, g);
        }
    }
}

void cMixer::ReadXPointStatus(cRecordReader& record, UBYTE input, UBYTE zone, bool ignoreFilter)
{
    // Read completely before the zone is checked, for the same reason as in ReadZoneStatus: the
    // next entry must start at the right byte.
    GAIN const gain = record.SignedWord();
    UWORD const fade = record.Word();
    UBYTE const mute = record.Byte();
    UBYTE const on = record.Byte();
    UBYTE packed[GROUPS / 8];
    for (UBYTE& p : packed)
        p = record.Byte();
    if (zone >= ConfiguredZones())
        return;
    sInputAttributes& in = mInputs[input];
    bool const* filter = mFilter->mInputs[input].mFlags;
    auto open = [&](int flag) { return ignoreFilter || !filter[flag]; };
    sGainXFade& xp = in.mXPointGain[zone];
    if (fade != xp.mFadeLength) {
        xp.mFadeLength = fade;
        InformObjectsOfNewMatrixXFadeTime(input, zone);
    }
    // The input's filter has one flag for each zone, so the send to zone 3 is looked up at
    // XPOINT_TO_ZONE + 3. Mute and on switch have their own runs of flags.
    if (gain != xp.mTargetGain && open(sInputSceneSafeRecallFilter::XPOINT_TO_ZONE + zone))
        TakeStatusGain(xp, gain, ignoreFilter, XPointMethod(XPOINT_GAIN, input, zone));
    bool const muted = UBYTEToBool(mute);
    if (muted != On(in.mXPointMute[zone]) && open(sInputSceneSafeRecallFilter::MUTE_IN_ZONE + zone)) {
        in.mXPointMute[zone] = Flag(muted);
        InformObjectsOfNewMatrixMute(input, zone);
    }
    bool const switchedOn = UBYTEToBool(on);
    if (switchedOn != On(in.mXPointOn[zone]) && open(sInputSceneSafeRecallFilter::ON_IN_ZONE + zone)) {
        in.mXPointOn[zone] = Flag(switchedOn);
        InformObjectsOfNewMatrixOn(input, zone);
    }
    // A crosspoint's assigns belong to its input and to its zone: safe in either area keeps them.
    bool const zoneKeepsAssigns = !ignoreFilter && mFilter->mMixes[zone].mFlags[sMixSceneSafeRecallFilter::GROUP_ASSIGNMENTS];
    if (open(sInputSceneSafeRecallFilter::GROUP_ASSIGNMENTS) && !zoneKeepsAssigns) {
        bool changed = false;
        for (int g = 0; g < GROUPS; ++g) {
            // Undoes the packing of GetStatusRecord: group 11 is in byte 1 under mask 0x10.
            bool const assigned = (packed[g / 8] & (0x80 >> (g % 8))) != 0;
            if (assigned == On(in.mXPointGroups[zone][g]))
                continue;
            in.mXPointGroups[zone][g] = Flag(assigned);
            changed = true;
            InformObjectsOfNewMatrixGroups(input, zone);
        }
        if (changed)
            InformObjectsOfNewMatrixGroups(input, zone);
    }
}

void cMixer::ReadInputStatus(cRecordReader& record, UBYTE input, bool ignoreFilter)
{
    GAIN const gain = record.SignedWord();
    UWORD const fade = record.Word();
    UBYTE const mute = record.Byte();
    UBYTE groups[GROUPS];
    for (UBYTE& g : groups)
        g = record.Byte();
    sInputAttributes& in = mInputs[input];
    bool const* filter = mFilter->mInputs[input].mFlags;
    auto open = [&](int flag) { return ignoreFilter || !filter[flag]; };
    // As with zones, the fade length is not subject to the filter and has to precede the gain.
    if (fade != in.mGain.mFadeLength) {
        in.mGain.mFadeLength = fade;
        InformObjectsOfNewInputXFadeTime(input);
    }
    // A fade started here moves the left input only until CopyToStereoPartners hands the whole
    // fade record to the right one.
    if (gain != in.mGain.mTargetGain && open(sInputSceneSafeRecallFilter::LEVEL))
        TakeStatusGain(in.mGain, gain, ignoreFilter, UWORD(INPUT_GAIN + input));
    bool const muted = UBYTEToBool(mute);
    if (muted != On(in.mMute) && open(sInputSceneSafeRecallFilter::MUTE)) {
        in.mMute = Flag(muted);
        InformObjectsOfNewInputMute(input);
    }
    if (open(sInputSceneSafeRecallFilter::GROUP_ASSIGNMENTS)) {
        for (UBYTE g = 0; g < GROUPS; ++g) {
            bool const on = UBYTEToBool(groups[g]);
            if (on == On(in.mGroups[g]))
                continue;
            // Stored and announced now; the input's total follows when SetStatus recalculates
            // everything.
            in.mGroups[g] = Flag(on);
            InformObjectsOfNewInputGroup(input, g);
        }
    }
}

void cMixer::ReadGroupStatus(cRecordReader& record, UBYTE group, bool ignoreFilter)
{
    GAIN const gain = record.SignedWord();
    UWORD const fade = record.Word();
    UBYTE const mute = record.Byte();
    // Groups have filter areas of their own, separate from the flags that protect a channel's
    // group assigns.
    bool const* filter = mFilter->mGroups[group].mFlags;
    auto open = [&](int flag) { return ignoreFilter || !filter[flag]; };
    sGainXFade& groupGain = mGroupGains[group];
    if (fade != groupGain.mFadeLength) {
        groupGain.mFadeLength = fade;
        InformObjectsOfNewGroupXFadeTime(group);
    }
    if (gain != groupGain.mTargetGain && open(sGroupSceneSafeRecallFilter::LEVEL))
        TakeStatusGain(groupGain, gain, ignoreFilter, UWORD(GROUP_GAIN + group));
    bool const muted = UBYTEToBool(mute);
    if (muted != On(mGroupMutes[group]) && open(sGroupSceneSafeRecallFilter::MUTE)) {
        mGroupMutes[group] = Flag(muted);
        InformObjectsOfNewGroupMute(group);
    }
}

void cMixer::CopyToStereoPartners()
{
    // Steps from pair to pair. The test on z + 1 leaves out the last zone of an odd count, which
    // has no partner.
    for (int z = 0; z + 1 < mNumberOfZones; z += 2) {
        if (!IsZoneStereo(z))
            continue;
        CopyToPartner(mZones[z], mZones[z + 1]);
    }
    for (int i = 0; i + 1 < mNumberOfInputs; i += 2) {
        if (!IsInputStereo(i))
            continue;
        CopyToPartner(mInputs[i], mInputs[i + 1]);
    }
    for (UBYTE i = 0; i < mNumberOfInputs; ++i) {
        if (IsRightInput(i))
            continue;
        int const i2 = InputPartner(i);
        for (UBYTE z = 0; z < mNumberOfZones; ++z) {
            if (IsRightZone(z))
                continue;
            // The crosspoint of the two left channels is the source for the other members. With
            // stereo input 0 and stereo zone 2, (0, 2) is copied to (0, 3), (1, 2) and (1, 3).
            int const z2 = ZonePartner(z);
            if (z2 >= 0)
                CopyXPoint(i, z, i, UBYTE(z2));
            if (i2 >= 0)
                CopyXPoint(i, z, UBYTE(i2), z);
            if (i2 >= 0 && z2 >= 0)
                CopyXPoint(i, z, UBYTE(i2), UBYTE(z2));
        }
    }
}

// ---------------------------------------------------------------------------------------
// Recall filters and MIDI

void cMixer::SetRecallFilters(cUnitSceneSafesOrRecallFilter const& filter)
{
    // Only the address is kept, so the filter has to outlive the mixer, and later changes to it
    // apply to the next recall. SetStatus takes nothing until this has been called.
    mFilter = &filter;
    if (mDucker)
        mDucker->SetRecallFilters(filter.mMixes,
                                  filter.mOther.mFlags[sOtherSceneSafeRecallFilter::PRIORITY_INPUT_SETTINGS]);
}

void cMixer::SetUnitMIDIManager(cUnitMIDIManager* manager)
{
    // A newly set manager is given the present gains at once. Null ends the MIDI traffic, because
    // every use checks the pointer first.
    mMIDIManager = manager;
    SyncMIDIStashes();
}

void cMixer::SyncMIDIStashes()
{
    if (!mMIDIManager)
        return;
    // Target gains are passed, so a recall that is still fading already counts with its final
    // level.
    for (UBYTE i = 0; i < mNumberOfInputs; ++i)
        mMIDIManager->SyncInputMainGain(i, GainToUWORD(mInputs[i].mGain.mTargetGain));
    for (UBYTE z = 0; z < mNumberOfZones; ++z)
        mMIDIManager->SyncZoneMainGain(z, GainToUWORD(mZones[z].mGain.mTargetGain));
    for (UBYTE i = 0; i < mNumberOfInputs; ++i)
        for (UBYTE z = 0; z < mNumberOfZones; ++z)
            mMIDIManager->SyncInputSendGain(i, z, GainToUWORD(mInputs[i].mXPointGain[z].mTargetGain));
    for (UBYTE g = 0; g < GROUPS; ++g)
        mMIDIManager->SyncGroupGain(g, GainToUWORD(mGroupGains[g].mTargetGain));
}

// MIDI addresses a stereo pair by either channel; the pair's first channel carries it.
void cMixer::MIDISetInputMainGain(UBYTE input, UWORD word)
{
    UBYTE const i = IsRightInput(input) ? UBYTE(input - 1) : input;
    // ApplyInput does not announce the gain itself, since a value from the network is passed on
    // with its message. A value from MIDI has no such message, so it is announced here if it was
    // applied.
    if (ApplyInput(INPUT_FIELD_GAIN, i, word))
        InformObjectsOfNewInputGain(i);
}

void cMixer::MIDISetInputMainMute(UBYTE input, bool mute)
{
    UBYTE const i = IsRightInput(input) ? UBYTE(input - 1) : input;
    if (ApplyInput(INPUT_FIELD_MUTE, i, Flag(mute)))
        InformObjectsOfNewInputMute(i);
}

void cMixer::MIDISetOutputMainGain(UBYTE zone, UWORD word)
{
    UBYTE const z = IsRightZone(zone) ? UBYTE(zone - 1) : zone;
    // ApplyZone checks the range, and the announcement, which indexes the zone records directly,
    // runs only after it has accepted the zone.
    if (ApplyZone(ZONE_FIELD_GAIN, z, word))
        InformObjectsOfNewZoneGain(z);
}

void cMixer::MIDISetOutputMainMute(UBYTE zone, bool mute)
{
    UBYTE const z = IsRightZone(zone) ? UBYTE(zone - 1) : zone;
    if (ApplyZone(ZONE_FIELD_MUTE, z, Flag(mute)))
        InformObjectsOfNewZoneMute(z);
}

void cMixer::MIDISetGroupGain(UBYTE group, UWORD word)
{
    // Tested here as well as in ApplyGroupGain, which returns nothing; the announcement below
    // would otherwise index beyond the groups.
    if (group >= GROUPS)
        return;
    ApplyGroupGain(group, UWORDToGain(word));
    InformObjectsOfNewGroupGain(group);
}

void cMixer::MIDISetGroupMute(UBYTE group, bool mute)
{
    if (group >= GROUPS)
        return;
    ApplyGroupMute(group, mute);
    InformObjectsOfNewGroupMute(group);
}

void cMixer::MIDISetInputSendGain(UBYTE input, UBYTE zone, UWORD word)
{
    UBYTE const i = IsRightInput(input) ? UBYTE(input - 1) : input;
    UBYTE const z = IsRightZone(zone) ? UBYTE(zone - 1) : zone;
    // One announcement for the leading crosspoint stands for the up to four that ApplyXPoint has
    // set.
    if (ApplyXPoint(XPOINT_FIELD_GAIN, i, z, word))
        InformObjectsOfNewMatrixGain(i, z);
}

void cMixer::MIDISetInputSendMute(UBYTE input, UBYTE zone, bool mute)
{
    UBYTE const i = IsRightInput(input) ? UBYTE(input - 1) : input;
    UBYTE const z = IsRightZone(zone) ? UBYTE(zone - 1) : zone;
    if (ApplyXPoint(XPOINT_FIELD_MUTE, i, z, Flag(mute)))
        InformObjectsOfNewMatrixMute(i, z);
}

void cMixer::MIDIGetInputGain(UBYTE input)
{
    // Answers with the target gain, the same value SyncMIDIStashes passes on, so a running fade
    // does not show. An unknown input or a missing manager gives no answer.
    if (mMIDIManager && input < mNumberOfInputs)
        mMIDIManager->SendInputMainGain(input, GainToUWORD(mInputs[input].mGain.mTargetGain));
}

void cMixer::MIDIGetInputMute(UBYTE input)
{
    if (mMIDIManager && input < mNumberOfInputs)
        mMIDIManager->SendInputMute(input, On(mInputs[input].mMute));
}

void cMixer::MIDIGetOutputGain(UBYTE zone)
{
    if (mMIDIManager && zone < mNumberOfZones)
        mMIDIManager->SendZoneMainGain(zone, GainToUWORD(mZones[zone].mGain.mTargetGain));
}

void cMixer::MIDIGetOutputMute(UBYTE zone)
{
    if (mMIDIManager && zone < mNumberOfZones)
        mMIDIManager->SendZoneMute(zone, On(mZones[zone].mMute));
}

void cMixer::MIDIGetGroupGain(UBYTE group)
{
    if (mMIDIManager && group < GROUPS)
        mMIDIManager->SendGroupGain(group, GainToUWORD(mGroupGains[group].mTargetGain));
}

void cMixer::MIDIGetGroupMute(UBYTE group)
{
    if (mMIDIManager && group < GROUPS)
        mMIDIManager->SendGroupMute(group, On(mGroupMutes[group]));
}

void cMixer::MIDIGetInputSendGain(UBYTE input, UBYTE zone)
{
    // The crosspoint asked for is answered as it is, without going to the first channel of a pair;
    // partners hold equal settings.
    if (mMIDIManager && input < mNumberOfInputs && zone < mNumberOfZones)
        mMIDIManager->SendInputSendGain(input, zone, GainToUWORD(mInputs[input].mXPointGain[zone].mTargetGain));
}

void cMixer::MIDIGetInputSendMute(UBYTE input, UBYTE zone)
{
    if (mMIDIManager && input < mNumberOfInputs && zone < mNumberOfZones)
        mMIDIManager->SendInputSendMute(input, zone, On(mInputs[input].mXPointMute[zone]));
}

// ---------------------------------------------------------------------------------------
// Announcements: one parameter's current value each.

void cMixer::InformObjectsOfNewRawGain(UBYTE input, UBYTE zone)
{
    // The method number less PARAMETER_BASE is the parameter to announce. Neither this method nor
    // the ones below check their channel numbers, so callers must pass channels the mixer has.
    InformGain(UWORD(XPointMethod(RESULT_GAIN, input, zone) - PARAMETER_BASE), mResult[input][zone]);
}

void cMixer::InformObjectsOfNewMatrixGain(UBYTE input, UBYTE zone)
{
    InformGain(UWORD(XPointMethod(XPOINT_GAIN, input, zone) - PARAMETER_BASE),
               mInputs[input].mXPointGain[zone].mCurrentGain);
}

void cMixer::InformObjectsOfNewMatrixMute(UBYTE input, UBYTE zone)
{
    InformByte(UWORD(XPointMethod(XPOINT_MUTE, input, zone) - PARAMETER_BASE),
               Flag(On(mInputs[input].mXPointMute[zone])));
}

void cMixer::InformObjectsOfNewMatrixOn(UBYTE input, UBYTE zone)
{
    InformByte(UWORD(XPointMethod(XPOINT_ON, input, zone) - PARAMETER_BASE), Flag(On(mInputs[input].mXPointOn[zone])));
}

void cMixer::InformObjectsOfNewMatrixXFadeTime(UBYTE input, UBYTE zone)
{
    InformWord(UWORD(XPointMethod(XPOINT_FADE_LENGTH, input, zone) - PARAMETER_BASE),
               mInputs[input].mXPointGain[zone].mFadeLength);
}

void cMixer::InformObjectsOfNewMatrixGroups(UBYTE input, UBYTE zone)
{
    // One byte for each group, the form in which ParameterMessage accepts the block, not the
    // packed bits of the status record.
    QByteArray block(GROUPS, '\0');
    for (int g = 0; g < GROUPS; ++g)
        block[g] = char(Flag(On(mInputs[input].mXPointGroups[zone][g])));
    Inform(UWORD(XPointMethod(XPOINT_GROUP_ASSIGNS, input, zone) - PARAMETER_BASE), block);
}

void cMixer::InformObjectsOfNewMatrixTotal(UBYTE input, UBYTE zone)
{
    InformGain(UWORD(XPointMethod(XPOINT_TOTAL, input, zone) - PARAMETER_BASE), mTotalMatrix[input][zone]);
}

void cMixer::InformObjectsOfNewInputGain(UBYTE input)
{
    InformGain(UWORD(INPUT_GAIN + input - PARAMETER_BASE), mInputs[input].mGain.mCurrentGain);
}

void cMixer::InformObjectsOfNewInputMute(UBYTE input)
{
    InformByte(UWORD(INPUT_MUTE + input - PARAMETER_BASE), Flag(On(mInputs[input].mMute)));
}

void cMixer::InformObjectsOfNewInputXFadeTime(UBYTE input)
{
    InformWord(UWORD(INPUT_FADE_LENGTH + input - PARAMETER_BASE), mInputs[input].mGain.mFadeLength);
}

void cMixer::InformObjectsOfNewInputTotal(UBYTE input)
{
    InformGain(UWORD(INPUT_TOTAL + input - PARAMETER_BASE), mTotalInput[input]);
}

void cMixer::InformObjectsOfNewInputGroup(UBYTE input, UBYTE group)
{
    // The parameter follows the layout that ParameterMessage decodes: group 3 of input 2 lies 2 *
    // GROUPS + 3 after the first assign.
    InformByte(UWORD(INPUT_GROUP_ASSIGN + GROUPS * input + group - PARAMETER_BASE),
               Flag(On(mInputs[input].mGroups[group])));
}

void cMixer::InformObjectsOfNewZoneGain(UBYTE zone)
{
    InformGain(UWORD(ZONE_GAIN + zone - PARAMETER_BASE), mZones[zone].mGain.mCurrentGain);
}

void cMixer::InformObjectsOfNewZoneMute(UBYTE zone)
{
    InformByte(UWORD(ZONE_MUTE + zone - PARAMETER_BASE), Flag(On(mZones[zone].mMute)));
}

void cMixer::InformObjectsOfNewZoneXFadeTime(UBYTE zone)
{
    InformWord(UWORD(ZONE_FADE_LENGTH + zone - PARAMETER_BASE), mZones[zone].mGain.mFadeLength);
}

void cMixer::InformObjectsOfNewZoneBalance(UBYTE zone)
{
    // Sent as a word although a byte is stored, to match the width of this parameter elsewhere.
    InformWord(UWORD(ZONE_BALANCE + zone - PARAMETER_BASE), mZones[zone].mBalancePosition);
}

void cMixer::InformObjectsOfNewZoneTotal(UBYTE zone)
{
    InformGain(UWORD(ZONE_TOTAL + zone - PARAMETER_BASE), mTotalOutput[zone]);
}

void cMixer::InformObjectsOfNewZoneGroup(UBYTE zone, UBYTE group)
{
    InformByte(UWORD(ZONE_GROUP_ASSIGN + GROUPS * zone + group - PARAMETER_BASE), Flag(On(mZones[zone].mGroups[group])));
}

void cMixer::InformObjectsOfNewGroupGain(UBYTE group)
{
    InformGain(UWORD(GROUP_GAIN + group - PARAMETER_BASE), mGroupGains[group].mCurrentGain);
}

void cMixer::InformObjectsOfNewGroupMute(UBYTE group)
{
    InformByte(UWORD(GROUP_MUTE + group - PARAMETER_BASE), Flag(On(mGroupMutes[group])));
}

void cMixer::InformObjectsOfNewGroupXFadeTime(UBYTE group)
{
    InformWord(UWORD(GROUP_FADE_LENGTH + group - PARAMETER_BASE), mGroupGains[group].mFadeLength);
}

// ---------------------------------------------------------------------------------------
// Driver

cMixerDriver::cMixerDriver(cFPGAMixer* mixer, cFPGAMixProc* mixProcessor, cNonVolatileStorageManager& storage,
                           cMixerConfigurationBase& configuration, UBYTE inputs, UBYTE zones,
                           cMultiPriorityDucker* ducker)
    : mFPGAMixer(mixer), mMixProcessor(mixProcessor)
{
    // The mixer's constructor already writes gains through this driver. Both hardware pointers are
    // set in the initializer list, so those first writes reach the hardware.
    mAudioObject = new cMixer(this, storage, configuration, inputs, zones, ducker);
}

cMixerDriver::~cMixerDriver()
{
    // Done in this body, while the driver's own members and overrides are still there for the
    // mixer to use as it goes.
    DestroyAudioObject();
}

cMixer* cMixerDriver::GetMixer() const
{
    return static_cast<cMixer*>(mAudioObject);
}

ULONG cMixerDriver::CrosspointWord(GAIN gain)
{
    return COEFF_LOOKUP.GetCrosspointWord(gain, INPUT_MIX_SEND_SOURCE_INDEX);
}

ULONG cMixerDriver::ZoneLevelWord(GAIN gain, bool inverted)
{
    // Gains too low for the table give an exact 0, so the zone is silent and its polarity no
    // longer matters.
    if (IsOff(gain) || gain < cCoeffLookup::LOWEST_OPEN_GAIN)
        return 0;
    // The shift by 2 leaves 22 fraction bits, so 1.0 goes from 0x01000000 to 0x00400000. Inverted
    // polarity is the negative value in two's complement, here 0xFFC00000 in 32 bits.
    SLONG const level = COEFF_LOOKUP.GetCoeffS3d24(gain, false) >> 2;
    return ULONG(inverted ? -level : level);
}

void cMixerDriver::SetMatrixGain(UBYTE input, UBYTE zone, GAIN gain)
{
    // The engine takes the upper 28 bits and puts the send-source index below them.
    if (mFPGAMixer)
        mFPGAMixer->SetInputMixCoefficient(input, zone, CrosspointWord(gain) >> 4, INPUT_MIX_SEND_SOURCE_INDEX);
}

void cMixerDriver::SetMixGain(UBYTE zone, GAIN gain, bool inverted)
{
    // Zone levels go to the mix processor, whereas crosspoints go to the FPGA mixer. Each pointer
    // may be null, and the write is then left out while the mixer goes on keeping its state.
    if (mMixProcessor)
        mMixProcessor->SetMixDirectOutCoefficient(zone, ZoneLevelWord(gain, inverted));
}
