/*
 * Splits the metering blocks of a mixer into single meters, gives them attack, decay and peak-hold
 * ballistics, and sends each meter to the objects linked to it. EntrypointMessage takes a block
 * through a length check, the queue guard and PassOverStill; then a Repeat function ramps and
 * sends the meters and EndFanOut judges whether the block stood still. The block itself is passed
 * on whole even when its fan-out is skipped. The zone block closes a round: the highest meter is
 * worked out after it and listeners are told. One message object is reused for the meter sends,
 * and the ballistics are read through pointers to cells that may be shared.
 */
#include "MeteringRepeater.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {
// Value v of input i in the first input block goes out as kInput1Bases[v] + i, so value 2 of input
// 3 is parameter 4232 + 3 = 4235. The bases are 64 apart, one place for each possible input.
constexpr UWORD kInput1Bases[5] = {4104, 4168, 4232, 4296, 4360};
// The last step is 128, not 64 (5128 to 5256), so a base must be looked up here and can't be
// computed from the value's index.
constexpr UWORD kZoneRampedBases[8] = {4744, 4808, 4872, 4936, 5000, 5064, 5128, 5256};
// Levels count 256 steps to the dB: -96 * 256 = -24576. A sum exactly at the floor is kept; one
// step lower becomes silence.
constexpr int POST_FADE_FLOOR = -24576;   // -96 dB
constexpr UWORD MIXER_INPUT_LEVEL_METHOD_BASE = 0x70C0;

// Saturates instead of wrapping: 20000 + 20000 gives 32767, where a bare cast would turn a loud
// level into a negative one.
SWORD ClampToSWORD(int value) { return static_cast<SWORD>(std::max(-32768, std::min(32767, value))); }

// Indexes mStill, mShortBlockReported and the rows of kRanges in Unheard, so a change of order
// here must be made in that table too.
enum eBlockSlot { SLOT_INPUT_1, SLOT_INPUT_2, SLOT_ZONE, SLOT_MONITOR, SLOT_AEC };
} // namespace

// Shared by all repeaters. The pointers are not owned, so a listener has to remove itself before
// it is destroyed.
std::vector<cMeteringRepeaterBase::cBlockListener*> cMeteringRepeaterBase::sBlockListeners;

// Gives the parameter on which a meter is sent: type 5 with index 3 is 4424 + 3 = 4427. Some types
// share a base (11 and 13, 16 and 17), so the result can't be turned back into a type. An unknown
// type gives 0; the index is not checked, and the caller keeps it within the type's range.
UWORD GetMeteringParameter(eMeterType type, UBYTE index)
{
    static UWORD const kBases[20] = {0,    4104, 4168, 4232, 4296, 4424, 4488, 4552, 4616, 4744,
                                     4808, 5000, 4936, 5000, 5064, 5192, 5320, 5320, 5128, 5448};
    int const t = static_cast<int>(type);
    if (t < 1 || t > 19) {
        TRACE_ERR("Unknown MeteringPoint = %d", t);
        return 0;
    }
    return static_cast<UWORD>(kBases[t] + index);
}

// The channel counts are limited before CreateAssignments runs, because it makes one link per
// input and the counts later bound the loops over the meter arrays.
cMeteringRepeaterBase::cMeteringRepeaterBase(char const* name, bool ownsSettings, char const* unitPrefix,
                                             UBYTE inputs, UBYTE zones)
    : cNetObject(name, NUMBER_OF_PARAMETERS), mOwnsSettings(ownsSettings), mNumberOfInputs(inputs),
      mNumberOfZones(zones), mMeterMessage(ANALYSER_DISPLAY_BYTES), mAnalyserDisplay(ANALYSER_DISPLAY_BYTES)
{
    // The parameter layout has room for 64 inputs and 64 zones; more could only be read into
    // other meters' places.
    if (mNumberOfInputs > MAX_CHANNELS || mNumberOfZones > MAX_CHANNELS) {
        TRACE_ERR("\"%s\": %d inputs and %d zones, at most %d of each are metered", GetName(), inputs, zones,
                  MAX_CHANNELS);
        mNumberOfInputs = std::min<UBYTE>(mNumberOfInputs, MAX_CHANNELS);
        mNumberOfZones = std::min<UBYTE>(mNumberOfZones, MAX_CHANNELS);
    }
    // Until the mixer has sent an input's fader level, its post-fade meter reads silent.
    for (SWORD& level : mInputLevels)
        level = METER_SILENT;
    // The header is filled in once here; the later sends set just method, length and data.
    mMeterMessage.mConnectionId = LOCAL_CONNECTION_ID;
    mMeterMessage.mDestination = INVALID_HANDLE;
    mMeterMessage.mSource = GetHandle();
    mAnalyserDisplay.mConnectionId = LOCAL_CONNECTION_ID;
    mAnalyserDisplay.mDestination = INVALID_HANDLE;
    mAnalyserDisplay.mSource = GetHandle();
    mAnalyserDisplay.mMethod = METHOD_ANALYSER_DISPLAY;
    mAnalyserDisplay.SetLength(ANALYSER_DISPLAY_BYTES);
    memset(mAnalyserDisplay.GetDataBuffer(), 0, ANALYSER_DISPLAY_BYTES);
    // A repeater that does not own its settings leaves them alone, since the defaults would
    // overwrite values kept for others.
    if (mOwnsSettings)
        LoadDefaults();
    CreateAssignments(unitPrefix);
}

cMeteringRepeaterBase::~cMeteringRepeaterBase() { Unregister(); }

// Null and repeated additions are ignored, so a listener is called once per round and a single
// removal undoes any number of additions.
void cMeteringRepeaterBase::AddBlockListener(cBlockListener* listener)
{
    if (listener && std::find(sBlockListeners.begin(), sBlockListeners.end(), listener) == sBlockListeners.end())
        sBlockListeners.push_back(listener);
}

void cMeteringRepeaterBase::RemoveBlockListener(cBlockListener* listener)
{
    sBlockListeners.erase(std::remove(sBlockListeners.begin(), sBlockListeners.end(), listener),
                          sBlockListeners.end());
}

// While the mode is off, Unchanged records nothing, so the remembered values may be stale.
// Forgetting them makes each meter go out once after the switch.
void cMeteringRepeaterBase::SendChangesOnly(bool on)
{
    mChangesOnly = on;
    ForgetAllSent();
}

// Tests and records in one step: a false answer notes the value as sent, so call it once per
// value, directly before sending. With the mode off, or for a method outside the parameter range,
// the answer is false and nothing is recorded.
bool cMeteringRepeaterBase::Unchanged(UWORD method, u32 value)
{
    if (!mChangesOnly || !IsParameterMethod(method))
        return false;
    size_t const p = method - PARAMETER_BASE;
    // mSentKnown tells a value that was really recorded from the initial contents of mLastSent;
    // otherwise a first value equal to those contents would be held back.
    if (mSentKnown.test(p) && mLastSent[p] == value)
        return true;
    mLastSent[p] = value;
    mSentKnown.set(p);
    return false;
}

void cMeteringRepeaterBase::ForgetSent(UWORD method)
{
    if (IsParameterMethod(method))
        mSentKnown.reset(method - PARAMETER_BASE);
    ChangedBesidesBlocks();
}

void cMeteringRepeaterBase::ForgetAllSent()
{
    mSentKnown.reset();
    ChangedBesidesBlocks();
}

// Takes all three cells or none. The pointers are kept, not the values, so the cells must outlive
// their use here, and a value changed in them takes effect with the next block.
void cMeteringRepeaterBase::UseSettingsCells(SWORD* attackStep, SWORD* decayStep, UWORD* peakHold)
{
    if (!attackStep || !decayStep || !peakHold)
        return;
    mAttackStep = attackStep;
    mDecayStep = decayStep;
    mPeakHold = peakHold;
}

// Links the mixer's input levels to this object, where EntrypointMessage stores them as the faders
// for the post-fade meters. A prefix "A" addresses "AMixer"; a null prefix addresses "Mixer".
void cMeteringRepeaterBase::CreateAssignments(char const* unitPrefix)
{
    if (!gSystemBuilder) {
        TRACE_ERR("No system builder to link \"%s\"", GetName());
        return;
    }
    std::string const mixer = std::string(unitPrefix ? unitPrefix : "") + "Mixer";
    for (UWORD i = 0; i < mNumberOfInputs; ++i) {
        sParameterLinkingCommand command(mixer.c_str(), static_cast<UWORD>(MIXER_INPUT_LEVEL_METHOD_BASE + i),
                                         GetName(), static_cast<UWORD>(METHOD_INPUT_LEVEL_BASE + i), true);
        gSystemBuilder->AddLinkCommandToList(command, false);
    }
}

// Makes the links that bring in the five metering blocks, or takes them away again when remove is
// not 0.
void cMeteringRepeaterBase::CreateAssignments(char const* meteringObjectPath, UBYTE remove, bool datagram)
{
    if (!gSystemBuilder) {
        TRACE_ERR("No system builder to link \"%s\"", GetName());
        return;
    }
    // Paired by position with kDestinations: PARAMETER_BASE + 7 feeds METHOD_MONITOR_BLOCK. Both
    // tables must be changed together.
    static UWORD const kSources[5] = {PARAMETER_BASE + 1, PARAMETER_BASE + 2, PARAMETER_BASE + 3, PARAMETER_BASE + 7,
                                      PARAMETER_BASE + 8};
    static UWORD const kDestinations[5] = {METHOD_INPUT_BLOCK_1, METHOD_INPUT_BLOCK_2, METHOD_ZONE_BLOCK,
                                           METHOD_MONITOR_BLOCK, METHOD_AEC_BLOCK};
    for (int k = 0; k < 5; ++k) {
        sParameterLinkingCommand command(meteringObjectPath, kSources[k], GetName(), kDestinations[k], false,
                                         remove != 0, datagram);
        gSystemBuilder->AddLinkCommandToList(command, false);
    }
}

void cMeteringRepeaterBase::LoadDefaults()
{
    *mAttackStep = DEFAULT_METER_ATTACK_STEP;
    *mDecayStep = DEFAULT_METER_DECAY_STEP;
    *mPeakHold = DEFAULT_METER_PEAK_HOLD;
    // Linked objects are not told of the new settings here; the message that restores defaults
    // does that itself.
    MeterDisplayPeakReset();
}

// ---------------------------------------------------------------------------------------
// Ballistics.

void cMeteringRepeaterBase::RampMeter(sMeteringData& state, SWORD level) const
{
    // Moves the shown level towards the new one by at most one step per block. The decay step is
    // negative because it is added: from -1000 with a step of -100, a level of -5000 gives -1100,
    // then -1200. The sums are made in int, so they can't wrap before the clamp.
    int const attack = *mAttackStep;
    int const decay = *mDecayStep;
    sMeteringData const before = state;
    if (level > state.current) {
        state.current = attack == METER_NO_ATTACK_LIMIT ? level
                                                        : ClampToSWORD(std::min<int>(level, state.current + attack));
    } else {
        state.current = decay == METER_NO_DECAY_LIMIT ? level
                                                      : ClampToSWORD(std::max<int>(level, state.current + decay));
    }
    // A higher level becomes the peak at once and loads the hold count. Otherwise the count steps
    // down, and at 0 the peak drops to the incoming level, not to the ramped one, and the hold
    // starts again. With a hold of 3, the peak falls on the third lower block. With a hold of 0
    // the count stays at 0, and the peak stands until it is exceeded or reset.
    if (state.peak < level) {
        state.peak = level;
        state.counter = *mPeakHold;
    } else if (state.counter != 0) {
        if (--state.counter == 0) {
            state.peak = level;
            state.counter = *mPeakHold;
        }
    }
    ++mRamps;
    // A peak above the level with its count still running will fall later, so the meter counts as
    // moving although nothing changed in this block. A peak equal to the level is at rest: when
    // its count runs out it is set to the same value.
    if (state.current != before.current || state.peak != before.peak || (state.peak != level && state.counter != 0))
        mMoved = true;
}

void cMeteringRepeaterBase::SendRamped(UWORD method, sMeteringData const& state)
{
    // Current level and peak are packed into one word for the comparison: 1 and 2 give 0x00010002.
    // The casts through UWORD keep a negative peak from spreading its sign over the upper half.
    if (Unchanged(method, (u32(UWORD(state.current)) << 16) | UWORD(state.peak)))
        return;
    // Counted before looking for subscribers, because EndFanOut must learn that a value changed
    // even if nobody is linked to it.
    if (mChangesOnly)
        ++mFanOutSends;
    if (!HasSubscribers(method))
        return;
    mMeterMessage.mMethod = method;
    mMeterMessage.SetLength(4);
    mMeterMessage.SetDataBufferSWORD(state.current, 0);
    mMeterMessage.SetDataBufferSWORD(state.peak, 2);
    InformOtherObjects(mMeterMessage);
}

// Passes two bytes on without ballistics, followed by a zero byte. Since nothing is ramped, a
// change here shows up for EndFanOut through the send count alone.
void cMeteringRepeaterBase::SendRaw(UWORD method, cTWNetMessage const& block, int offset)
{
    if (Unchanged(method, (u32(block.GetDataBufferUBYTE(offset)) << 8) | block.GetDataBufferUBYTE(offset + 1)))
        return;
    if (mChangesOnly)
        ++mFanOutSends;
    if (!HasSubscribers(method))
        return;
    mMeterMessage.mMethod = method;
    mMeterMessage.SetLength(3);
    mMeterMessage.SetDataBufferUBYTE(block.GetDataBufferUBYTE(offset), 0);
    mMeterMessage.SetDataBufferUBYTE(block.GetDataBufferUBYTE(offset + 1), 1);
    mMeterMessage.SetDataBufferUBYTE(0, 2);
    InformOtherObjects(mMeterMessage);
}

// ---------------------------------------------------------------------------------------
// Still blocks.

int cMeteringRepeaterBase::KindSpans(int slot, sSpan* spans)
{
    // Lists the meter states that one kind of block ramps, as contiguous runs, and returns how
    // many runs were filled in. CatchUpStill winds the hold counts forward through these, so a
    // meter added to a fan-out must be added here as well. The post-fade meters belong to the
    // first input block because they are computed from it.
    switch (slot) {
    case SLOT_INPUT_1:
        spans[0] = {&mInput1[0][0], mNumberOfInputs * INPUT_BLOCK_1_VALUES};
        spans[1] = {mPostFade, mNumberOfInputs};
        return 2;
    case SLOT_INPUT_2:
        spans[0] = {&mInput2[0][0], mNumberOfInputs * 2};
        return 1;
    case SLOT_ZONE:
        spans[0] = {&mZone[0][0], mNumberOfZones * 8};
        return 1;
    case SLOT_MONITOR:
        spans[0] = {mUtility, UTILITY_METERS};
        spans[1] = {&mAnalyser[0][0], 2 * ANALYSER_BANDS};
        return 2;
    case SLOT_AEC:
        spans[0] = {mAEC, AEC_METERS};
        return 1;
    default:
        return 0;
    }
}

bool cMeteringRepeaterBase::Unheard(int slot) const
{
    // The parameter ranges of each kind's meters, whole (64 inputs or zones) whatever the unit.
    static UWORD const kRanges[5][2][2] = {
        {{METHOD_INPUT_1_BASE, METHOD_INPUT_2_BASE}, {METHOD_POST_FADE_BASE, METHOD_ZONE_BASE}},
        {{METHOD_INPUT_2_BASE, METHOD_POST_FADE_BASE}, {0, 0}},
        {{METHOD_ZONE_BASE, METHOD_UTILITY_BASE}, {0, 0}},
        {{METHOD_UTILITY_BASE, METHOD_LOUDEST_BAND + 1}, {0, 0}},
        {{METHOD_AEC_BASE, METHOD_AEC_BASE + AEC_METERS}, {0, 0}},
    };
    // An unknown slot answers false, meaning that somebody may be listening, so nothing is skipped
    // because of it.
    if (slot < 0 || slot >= 5)
        return false;
    // The ranges exclude their end, so the filler {0, 0} runs no turn. One subscriber anywhere in
    // them is enough to need the fan-out.
    for (auto const& range : kRanges[slot])
        for (UWORD m = range[0]; m < range[1]; ++m)
            if (HasSubscribers(m))
                return false;
    return true;
}

// Returns true if the fan-out can be skipped because it would change nothing. The first block of a
// run is stored, the second identical one is fanned out as a candidate, and if no meter moved the
// third is the earliest to be passed over. After a false answer the caller must fan out and then
// call EndFanOut.
bool cMeteringRepeaterBase::PassOverStill(int slot, cTWNetMessage const& message, int length)
{
    sStill& kind = mStill[slot];
    UBYTE const* bytes = message.GetDataBuffer();
    // Without changes-only, linked displays expect a message per block, so a block may be skipped
    // only if nobody hears its meters. The settings are compared by value because their cells can
    // be changed from outside this object.
    bool const same = (mChangesOnly || Unheard(slot)) && length <= int(sizeof kind.bytes) && kind.length == length &&
                      kind.generation == mGeneration && kind.attack == *mAttackStep && kind.decay == *mDecayStep &&
                      kind.hold == *mPeakHold && memcmp(kind.bytes, bytes, size_t(length)) == 0;
    if (kind.still && same) {
        ++kind.passed;
        // Stands in for the levels the skipped fan-out would have raised; without it the highest
        // meter would drop while the signal stays the same.
        Raise(kind.raised);
        return true;
    }
    // Must come before the new hold is stored below, because the passed blocks have to be counted
    // with the hold that was in force for them.
    if (kind.still)
        CatchUpStill(slot);
    kind.still = false;
    kind.candidate = same;
    if (!same && length <= int(sizeof kind.bytes)) {
        memcpy(kind.bytes, bytes, size_t(length));
        kind.length = length;
        kind.generation = mGeneration;
        kind.attack = *mAttackStep;
        kind.decay = *mDecayStep;
        kind.hold = *mPeakHold;
    }
    // Starting marks from which EndFanOut tells whether this fan-out moved, ramped or sent
    // anything.
    mMoved = false;
    mRampsBefore = mRamps;
    mSendsBefore = mFanOutSends;
    mRaisedMax = METER_SILENT;
    return false;
}

void cMeteringRepeaterBase::EndFanOut(int slot)
{
    // The kind becomes still only if the block matched the one before, no meter moved, no changed
    // value went out and nothing else changed meanwhile. The ramp count is needed because
    // RepeatMeteringMonitorProc can return without touching a meter, which would look like
    // stillness.
    sStill& kind = mStill[slot];
    // Only a fan-out that ramped its meters (and was not held back by the queue) tells.
    kind.still = kind.candidate && !mMoved && mFanOutSends == mSendsBefore && mRamps != mRampsBefore &&
                 kind.generation == mGeneration;
    kind.candidate = false;
    kind.raised = mRaisedMax;
    kind.passed = 0;
}

void cMeteringRepeaterBase::CatchUpStill(int slot)
{
    // Brings the hold counts to where they would be had the passed blocks been ramped one by one.
    sStill& kind = mStill[slot];
    u32 const n = kind.passed;
    kind.passed = 0;
    if (n == 0)
        return;
    // Each block a running count steps down, and from 0 starts again at the hold; a count at 0
    // stays there. The peaks themselves stood at their levels.
    u32 const hold = kind.hold;
    sSpan spans[2];
    int const count = KindSpans(slot, spans);
    for (int k = 0; k < count; ++k) {
        for (int i = 0; i < spans[k].count; ++i) {
            UWORD& counter = spans[k].first[i].counter;
            if (counter == 0)
                continue;
            // Example with hold 5, count 3 and 10 passed blocks: three steps run the count out and
            // reload 5, seven remain, 7 % 5 = 2, and 5 - 2 = 3. A hold of 0 is handled apart, as
            // it would divide by zero; such a count ends at 0 and stays there.
            if (n < counter)
                counter = UWORD(counter - n);
            else
                counter = hold == 0 ? 0 : UWORD(hold - (n - counter) % hold);
        }
    }
}

// One block can turn into a message per meter, so fan-outs are dropped while the queue is above
// the guard and can't lengthen it further. Meters hold their state meanwhile and go on with a
// later block.
bool cMeteringRepeaterBase::QueueTooLong() { return SyscallGetNumberOfMessagesInBuffer() > METERING_QUEUE_GUARD; }

// The Repeat functions read at fixed offsets and rely on this check: 64 inputs need 10 * 64 = 640
// bytes in the first input block. A longer block is accepted and its excess is not metered.
bool cMeteringRepeaterBase::BlockLongEnough(cTWNetMessage const& message, int needed, int slot)
{
    if (message.HasBytes(0, needed)) {
        mShortBlockReported[slot] = false;
        return true;
    }
    // Blocks come many times a second: one report until the blocks are whole again.
    if (!mShortBlockReported[slot]) {
        TRACE_ERR("\"%s\": metering block %d of %d bytes, %d expected; ignored", GetName(), message.mMethod,
                  message.GetLength(), needed);
        mShortBlockReported[slot] = true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// The blocks.

void cMeteringRepeaterBase::RepeatMeteringInputMetering1(cTWNetMessage& message)
{
    // Each input takes ten bytes, five 16-bit levels: value 2 of input 3 lies at byte 10 * 3 + 2 *
    // 2 = 34.
    for (int i = 0; i < mNumberOfInputs; ++i) {
        for (int v = 0; v < INPUT_BLOCK_1_VALUES; ++v) {
            SWORD const level = message.GetDataBufferSWORD(10 * i + 2 * v);
            RampMeter(mInput1[i][v], level);
            SendRamped(static_cast<UWORD>(kInput1Bases[v] + i), mInput1[i][v]);
            // Value 2 gets its own meter but does not count towards the highest meter; nor does
            // the post-fade level below.
            if (v != 2)
                Raise(level);
        }
        CalculateAndSendPostFadeInputMeter(static_cast<UBYTE>(i), message.GetDataBufferSWORD(10 * i + 8));
    }
}

void cMeteringRepeaterBase::CalculateAndSendPostFadeInputMeter(UBYTE input, SWORD level)
{
    if (input >= MAX_CHANNELS)
        return;
    // Level and fader are both in 1/256 dB, so adding them applies the fader: -1536 (-6 dB) and
    // -2560 (-10 dB) give -4096 (-16 dB). Silence on either side stays silence and is not added as
    // a number. A sum of -25600 (-100 dB) lies below the floor and also becomes silent.
    int sum = METER_SILENT;
    SWORD const fader = mInputLevels[input];
    if (level != METER_SILENT && fader != METER_SILENT) {
        sum = static_cast<int>(level) + fader;
        if (sum < POST_FADE_FLOOR)
            sum = METER_SILENT;
    }
    RampMeter(mPostFade[input], ClampToSWORD(sum));
    SendRamped(static_cast<UWORD>(METHOD_POST_FADE_BASE + input), mPostFade[input]);
}

void cMeteringRepeaterBase::RepeatMeteringInputMetering2(cTWNetMessage& message)
{
    for (int i = 0; i < mNumberOfInputs; ++i) {
        // Eight bytes per input: two ramped levels, then two byte pairs passed on as they are. For
        // input 3 the pairs lie at bytes 28 and 30 and go to 4555 and 4619.
        int const offset = 8 * i;
        for (int v = 0; v < 2; ++v) {
            SWORD const level = message.GetDataBufferSWORD(offset + 2 * v);
            RampMeter(mInput2[i][v], level);
            Raise(level);
            SendRamped(static_cast<UWORD>(METHOD_INPUT_2_BASE + 64 * v + i), mInput2[i][v]);
        }
        SendRaw(static_cast<UWORD>(4552 + i), message, offset + 4);
        SendRaw(static_cast<UWORD>(4616 + i), message, offset + 6);
    }
}

void cMeteringRepeaterBase::RepeatMeteringMixMetering(cTWNetMessage& message)
{
    for (int z = 0; z < mNumberOfZones; ++z) {
        // Twenty bytes per zone: eight ramped levels in bytes 0 to 15, then raw pairs at 16 and
        // 18.
        int const offset = 20 * z;
        for (int v = 0; v < 8; ++v) {
            SWORD const level = message.GetDataBufferSWORD(offset + 2 * v);
            RampMeter(mZone[z][v], level);
            // The last ramped value is metered but left out of the highest meter.
            if (v < 7)
                Raise(level);
            SendRamped(static_cast<UWORD>(kZoneRampedBases[v] + z), mZone[z][v]);
        }
        SendRaw(static_cast<UWORD>(METHOD_ZONE_VALUE_8_BASE + z), message, offset + 16);
        SendRaw(static_cast<UWORD>(METHOD_ZONE_VALUE_9_BASE + z), message, offset + 18);
    }
}

// The offset is advanced for the caller, so the analyser bands are read from where these meters
// end. The utility meters must therefore be read first.
void cMeteringRepeaterBase::RepeatMonitorProcUtilityMeters(cTWNetMessage& message, int& offset)
{
    for (int k = 0; k < UTILITY_METERS; ++k, offset += 2) {
        RampMeter(mUtility[k], message.GetDataBufferSWORD(offset));
        SendRamped(static_cast<UWORD>(METHOD_UTILITY_BASE + k), mUtility[k]);
    }
}

void cMeteringRepeaterBase::RepeatMonitorProcRTAMeters(cTWNetMessage& message, int& offset)
{
    for (int set = 0; set < 2; ++set) {
        UWORD const base = set == 0 ? METHOD_ANALYSER_1_BASE : METHOD_ANALYSER_2_BASE;
        for (int k = 0; k < ANALYSER_BANDS; ++k, offset += 2) {
            RampMeter(mAnalyser[set][k], message.GetDataBufferSWORD(offset));
            SendRamped(static_cast<UWORD>(base + k), mAnalyser[set][k]);
        }
    }
    // The display shows, per band, the greater of the two sets after ramping, not the raw levels.
    // The strict comparison keeps the lowest band on a tie: -500, -200, -200 gives band 1. If all
    // bands are silent the answer is band 0.
    SWORD loudestLevel = METER_SILENT;
    UBYTE loudest = 0;
    for (int k = 0; k < ANALYSER_BANDS; ++k) {
        SWORD const level = std::max(mAnalyser[0][k].current, mAnalyser[1][k].current);
        mAnalyserDisplay.SetDataBufferSWORD(level, 2 * k);
        if (level > loudestLevel) {
            loudestLevel = level;
            loudest = static_cast<UBYTE>(k);
        }
    }
    if (!Unchanged(METHOD_LOUDEST_BAND, loudest)) {
        if (mChangesOnly)
            ++mFanOutSends;
        mMeterMessage.mMethod = METHOD_LOUDEST_BAND;
        mMeterMessage.SetLength(1);
        mMeterMessage.SetDataBufferUBYTE(loudest, 0);
        InformOtherObjects(mMeterMessage);
    }
    // The band levels take two bytes each from the start of the record; the loudest band sits in
    // its last byte.
    mAnalyserDisplay.SetDataBufferUBYTE(loudest, ANALYSER_DISPLAY_BYTES - 1);
    mAnalyserDisplay.mSource = GetHandle();
    if (mChangesOnly) {
        // Unchanged remembers one 32-bit value per parameter, too little for this record, so a
        // copy of the whole display is compared. The known flag is still shared, so that
        // forgetting a sent value works for the display too.
        size_t const p = METHOD_ANALYSER_DISPLAY - PARAMETER_BASE;
        UBYTE const* shown = mAnalyserDisplay.GetDataBuffer();
        if (mSentKnown.test(p) && memcmp(mLastDisplay, shown, ANALYSER_DISPLAY_BYTES) == 0)
            return;
        memcpy(mLastDisplay, shown, ANALYSER_DISPLAY_BYTES);
        mSentKnown.set(p);
    }
    if (mChangesOnly)
        ++mFanOutSends;
    InformOtherObjects(mAnalyserDisplay);
}

void cMeteringRepeaterBase::RepeatMeteringMonitorProc(cTWNetMessage& message)
{
    // Tests the queue again, as messages may have been added since the caller looked. Leaving here
    // ramps nothing, and EndFanOut then does not take the block as still.
    if (QueueTooLong() || !BlockLongEnough(message, MONITOR_BLOCK_BYTES, SLOT_MONITOR))
        return;
    int offset = 0;
    RepeatMonitorProcUtilityMeters(message, offset);
    RepeatMonitorProcRTAMeters(message, offset);
}

void cMeteringRepeaterBase::RepeatMeteringAECMetering(cTWNetMessage& message)
{
    for (int k = 0; k < AEC_METERS; ++k) {
        RampMeter(mAEC[k], message.GetDataBufferSWORD(2 * k));
        SendRamped(static_cast<UWORD>(METHOD_AEC_BASE + k), mAEC[k]);
    }
}

void cMeteringRepeaterBase::SendSilenceMetering()
{
    // Never changes: with changes only, it goes out once to each new link.
    if (!Unchanged(METHOD_SILENCE, (u32(UWORD(METER_SILENT)) << 16) | UWORD(METER_SILENT))) {
        mMeterMessage.mMethod = METHOD_SILENCE;
        mMeterMessage.SetLength(4);
        mMeterMessage.SetDataBufferSWORD(METER_SILENT, 0);
        mMeterMessage.SetDataBufferSWORD(METER_SILENT, 2);
        InformOtherObjects(mMeterMessage);
    }
    if (!Unchanged(METHOD_SILENCE_COMPANION, 0)) {
        mMeterMessage.mMethod = METHOD_SILENCE_COMPANION;
        mMeterMessage.SetLength(1);
        mMeterMessage.SetDataBufferUBYTE(0, 0);
        InformOtherObjects(mMeterMessage);
    }
}

// Ramps the maximum gathered since the previous zone block, then clears it for the next round.
// Clearing first would meter silence. It runs for still blocks too, so mHighest needs no catching
// up and is not in KindSpans.
void cMeteringRepeaterBase::ProcessHighestMeter()
{
    RampMeter(mHighest, mRunningMaximum);
    mRunningMaximum = METER_SILENT;
    SendRamped(METHOD_HIGHEST_LEVEL, mHighest);
}

void cMeteringRepeaterBase::MeterDisplayPeakReset()
{
    // The displays see the reset (and any new ballistics) with the next block, still or not.
    ForgetAllSent();
    // Only the peaks are cleared; current levels and hold counts stay. The next level above
    // silence exceeds the cleared peak, takes its place and loads a fresh hold.
    for (int i = 0; i < MAX_CHANNELS; ++i) {
        for (auto& s : mInput1[i])
            s.peak = METER_SILENT;
        for (auto& s : mInput2[i])
            s.peak = METER_SILENT;
        mPostFade[i].peak = METER_SILENT;
        // Zone value 6 keeps its peak, as do the analyser, AEC and highest meters, which this
        // reset does not touch.
        for (int v = 0; v < 8; ++v)
            if (v != 6)
                mZone[i][v].peak = METER_SILENT;
    }
    for (auto& s : mUtility)
        s.peak = METER_SILENT;
}

// Sends one setting to a single object. Any source method other than attack or decay is answered
// with the peak hold, so the caller must pass one of the three.
void cMeteringRepeaterBase::SendBallisticsSetting(UWORD connectionId, UWORD handle, UWORD method, UWORD sourceMethod)
{
    UWORD value = 0;
    if (sourceMethod == METHOD_ATTACK_STEP)
        value = GainToUWORD(*mAttackStep);
    else if (sourceMethod == METHOD_DECAY_STEP)
        value = GainToUWORD(*mDecayStep);
    else
        value = *mPeakHold;
    cTWNetMessage m(2);
    m.mConnectionId = connectionId;
    m.mDestination = handle;
    m.mSource = GetHandle();
    m.mMethod = method;
    m.SetDataBufferUWORD(value, 0);
    SyscallSendMessage(m);
}

void cMeteringRepeaterBase::InformOtherObjectsOfMeteringBallistics()
{
    UWORD const values[3] = {GainToUWORD(*mAttackStep), GainToUWORD(*mDecayStep), *mPeakHold};
    // Relies on the three setting methods being numbered consecutively as attack, decay, hold, the
    // order of the values.
    for (int k = 0; k < 3; ++k) {
        mMeterMessage.mMethod = static_cast<UWORD>(METHOD_ATTACK_STEP + k);
        mMeterMessage.SetLength(2);
        mMeterMessage.SetDataBufferUWORD(values[k], 0);
        InformOtherObjects(mMeterMessage);
    }
}

// ---------------------------------------------------------------------------------------
// Status and messages.

void cMeteringRepeaterBase::GetStatus(cTWNetMessage& request)
{
    cTWNetMessage reply(STATUS_BYTES);
    reply.mConnectionId = request.mConnectionId;
    reply.mDestination = request.mSource;
    reply.mSource = GetHandle();
    reply.mMethod = M_REPLY_OK;
    // The record is a version byte of 1, then attack at byte 1, decay at 3 and hold at 5.
    // SetStatus reads the same layout, so the two must change together.
    reply.SetDataBufferUBYTE(1, 0);
    reply.SetDataBufferUWORD(GainToUWORD(*mAttackStep), 1);
    reply.SetDataBufferUWORD(GainToUWORD(*mDecayStep), 3);
    reply.SetDataBufferUWORD(*mPeakHold, 5);
    SyscallSendMessage(reply);
}

bool cMeteringRepeaterBase::SetStatus(cTWNetMessage& message)
{
    // Length and version are both checked before a setting is written, so a refused record leaves
    // the old settings whole.
    if (!message.HasBytes(0, STATUS_BYTES)) {
        TRACE_ERR("\"%s\": status record of %d bytes, %d expected; ignored", GetName(), message.GetLength(),
                  STATUS_BYTES);
        return false;
    }
    if (message.GetDataBufferUBYTE(0) != 1) {
        TRACE_ERR("Surface Metering Repeater - Mismatch version numbers");
        return false;
    }
    *mAttackStep = UWORDToGain(message.GetDataBufferUWORD(1));
    *mDecayStep = UWORDToGain(message.GetDataBufferUWORD(3));
    *mPeakHold = message.GetDataBufferUWORD(5);
    MeterDisplayPeakReset();
    InformOtherObjectsOfMeteringBallistics();
    return true;
}

void cMeteringRepeaterBase::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                            UWORD sourceMethod)
{
    // The settings live in the cells, so a newly linked object is sent the value from there.
    if (sourceMethod == METHOD_ATTACK_STEP || sourceMethod == METHOD_DECAY_STEP || sourceMethod == METHOD_PEAK_HOLD) {
        SendBallisticsSetting(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
}

void cMeteringRepeaterBase::EntrypointMessage(cTWNetMessage& message)
{
    UWORD const method = message.mMethod;
    switch (method) {
    case METHOD_INPUT_BLOCK_1:
        if (!BlockLongEnough(message, 10 * mNumberOfInputs, SLOT_INPUT_1))
            return;
        // PassOverStill is asked only if the queue allows a fan-out; a block dropped for the queue
        // must not be counted as passed over. The block is forwarded below in either case.
        if (!QueueTooLong() && !PassOverStill(SLOT_INPUT_1, message, 10 * mNumberOfInputs)) {
            RepeatMeteringInputMetering1(message);
            EndFanOut(SLOT_INPUT_1);
        }
        InformOtherObjects(message);
        return;
    case METHOD_INPUT_BLOCK_2:
        if (!BlockLongEnough(message, 8 * mNumberOfInputs, SLOT_INPUT_2))
            return;
        if (!QueueTooLong() && !PassOverStill(SLOT_INPUT_2, message, 8 * mNumberOfInputs)) {
            RepeatMeteringInputMetering2(message);
            EndFanOut(SLOT_INPUT_2);
        }
        InformOtherObjects(message);
        return;
    case METHOD_ZONE_BLOCK: {
        if (!BlockLongEnough(message, 20 * mNumberOfZones, SLOT_ZONE))
            return;
        // Stays true for a block passed over as still, so listeners hear of quiet rounds as well;
        // only a full queue keeps the call from them.
        bool const fannedOut = !QueueTooLong();
        if (fannedOut && !PassOverStill(SLOT_ZONE, message, 20 * mNumberOfZones)) {
            RepeatMeteringMixMetering(message);
            EndFanOut(SLOT_ZONE);
        }
        InformOtherObjects(message);
        SendSilenceMetering();
        // Needs the zone levels raised above, and comes before the listeners so that they find the
        // round complete.
        ProcessHighestMeter();
        if (fannedOut && mChangesOnly) {
            // Indexed, with the size read again each turn, because a callback that adds or removes
            // a listener would invalidate an iterator.
            for (size_t i = 0; i < sBlockListeners.size(); ++i)
                sBlockListeners[i]->MeteringBlockDone(*this);
        }
        return;
    }
    case METHOD_MONITOR_BLOCK:
        if (!BlockLongEnough(message, MONITOR_BLOCK_BYTES, SLOT_MONITOR))
            return;
        if (!QueueTooLong() && !PassOverStill(SLOT_MONITOR, message, MONITOR_BLOCK_BYTES)) {
            RepeatMeteringMonitorProc(message);
            EndFanOut(SLOT_MONITOR);
        }
        InformOtherObjects(message);
        return;
    case METHOD_AEC_BLOCK:
        if (!BlockLongEnough(message, AEC_BLOCK_BYTES, SLOT_AEC))
            return;
        if (!QueueTooLong() && !PassOverStill(SLOT_AEC, message, AEC_BLOCK_BYTES)) {
            RepeatMeteringAECMetering(message);
            EndFanOut(SLOT_AEC);
        }
        InformOtherObjects(message);
        return;
    case METHOD_ATTACK_STEP:
    case METHOD_DECAY_STEP:
    case METHOD_PEAK_HOLD:
        if (!message.HasBytes(0, 2)) {
            TRACE_ERR("\"%s\": ballistics setting %d without its value; ignored", GetName(), method);
            return;
        }
        if (method == METHOD_ATTACK_STEP)
            *mAttackStep = UWORDToGain(message.GetDataBufferUWORD(0));
        else if (method == METHOD_DECAY_STEP)
            *mDecayStep = UWORDToGain(message.GetDataBufferUWORD(0));
        else
            *mPeakHold = message.GetDataBufferUWORD(0);
        // Makes each meter go out again with the next block, even if its value is the same under
        // the new ballistics.
        ForgetAllSent();
        InformOtherObjects(message);
        // Running counts were loaded with the old hold; after the reset the next level above
        // silence loads the new one.
        if (method == METHOD_PEAK_HOLD)
            MeterDisplayPeakReset();
        return;
    case METHOD_PEAK_RESET:
        MeterDisplayPeakReset();
        InformOtherObjects(message);
        return;
    case M_ALL_SET_CURRENT_STORE:
        SetStatus(message);
        return;
    case M_ALL_GET_CURRENT_STORE:
        GetStatus(message);
        return;
    case M_ALL_COPY_DEFAULT_TO_CURRENT_STORE:
        *mAttackStep = DEFAULT_METER_ATTACK_STEP;
        *mDecayStep = DEFAULT_METER_DECAY_STEP;
        *mPeakHold = DEFAULT_METER_PEAK_HOLD;
        MeterDisplayPeakReset();
        InformOtherObjectsOfMeteringBallistics();
        return;
    case M_OBJECT_ADD_TO_INFORM_LIST:
        // A display linked (or linked again) gets its meter with the next block, still or not.
        cNetObject::EntrypointMessage(message);
        // The word at byte 6 is the method being linked. Values are recorded as sent even while
        // nobody listens, so without forgetting it a display linked to a steady meter would
        // receive nothing until the meter moved.
        if (message.HasBytes(0, 8))
            ForgetSent(message.GetDataBufferUWORD(6));
        return;
    default:
        break;
    }
    // The upper bound follows the number of inputs, which keeps the index inside mInputLevels;
    // methods beyond it go to the base class.
    if (method >= METHOD_INPUT_LEVEL_BASE && method < METHOD_INPUT_LEVEL_BASE + mNumberOfInputs) {
        if (!message.HasBytes(0, 2)) {
            TRACE_ERR("\"%s\": input level %d without its value; ignored", GetName(), method - METHOD_INPUT_LEVEL_BASE);
            return;
        }
        mInputLevels[method - METHOD_INPUT_LEVEL_BASE] = UWORDToGain(message.GetDataBufferUWORD(0));
        // A moved fader changes the post-fade meter while the input block can stay byte for byte
        // the same, so stillness can't be judged from the block alone.
        ChangedBesidesBlocks();
        return;
    }
    cNetObject::EntrypointMessage(message);
}
