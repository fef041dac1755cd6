// The automatic mic mixer's parameter handlers, on the message thread: assigning inputs to
// the mixers' slots and removing them, the number of mixers, turning inputs on and off,
// solo, chair and priority, best mic and bypass, the single settings, the two mute sources,
// the fader gain and an input pair turning stereo. A change of more than one field is made
// on a working copy of the shared record and merged back under the state lock; a single
// setting is written under the state lock; either way the real-time half is then told to
// pull (the flush).
#include "UnitFirmware/Core/Mixing/AutoMicMixer.h"

#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <algorithm>

// Makes a change in place that needs no working copy. The lock covers only the change itself,
// because TickEvent waits on mStateLock when it pulls. The flush follows once the lock is
// released: TickEvent takes mFlushLock first and mStateLock inside it, so the two must not be
// nested the other way round here.
template <class tChange>
void cAutoMicMixer::ChangeShared(tChange change)
{
    {
        tLock state(mStateLock);
        change(mShared);
    }
    FlushDataToUSBFromSyscall();
}

// ---------------------------------------------------------------------------------------
// Assigning and unassigning

bool cAutoMicMixer::AssignInputToAMMOnSyscall(sCrossThreadMembers& r, int input, int mixer, int position)
{
    if (mixer == NO_AMM || input < 0 || input >= mNumberOfInputs) {
        TRACE_ERR("Invalid Input or AMM - Input: %d AMM: %d", input, mixer);
        return false;
    }
    // An input belongs to one mixer at a time. To move it, the caller must unassign it first, as
    // SetAMMChannelsOnSyscall does.
    if (r.IsAssigned(input) || mixer < 0 || mixer >= r.NumberOfAMMs() || mixer >= MAX_AMMS)
        return false;
    if (r.mNumberOfInputsToProcess[mixer] >= r.mChannelsPerAMM)
        return false;
    // Each mixer owns a run of mChannelsPerAMM slots: with 8 per mixer, position 3 of mixer 2 is
    // slot 19.
    int const slot = mixer * r.mChannelsPerAMM + position;
    if (position < 0 || position >= r.mChannelsPerAMM || slot >= mNumberOfInputs)
        return false;
    if (r.mAMMChannels[slot] != EMPTY_SLOT || IsStereoInput(input))
        return false;
    // The slot is filled first because UpdateActiveInputStateOnSyscall refuses to turn on an
    // unassigned input. The caller still has to rebuild the processing lists with
    // UpdateInputsToProcessOnSyscall.
    r.SetAMMChannel(slot, UBYTE(input));
    UpdateActiveInputStateOnSyscall(r, true, input);
    InformByte(UWORD(ACTIVE + input), 1);
    return true;
}

// Takes an input out of its mixer and drops its solo, chair, active state and priority, so an
// input that is moved starts afresh. Works on the caller's record only; when it returns true the
// caller must rebuild the processing lists and merge.
bool cAutoMicMixer::UnassignInputFromAMMOnSyscall(sCrossThreadMembers& r, int input)
{
    if (input < 0 || input >= mNumberOfInputs || !r.IsAssigned(input))
        return false;
    r.mSendGainChanged[input] = true;
    r.mSendGainsChanged = true;
    // Solo and the active count are both found through the input's mixer number, so they are
    // cleared before the slot is given up below.
    ClearSoloOf(r, input, true);
    // Clearing the chair before the input is turned off keeps UpdateActiveInputStateOnSyscall from
    // reporting the same chair a second time.
    if (r.IsChair(input)) {
        r.mChairChannel.Set(input, 0);
        r.mChairChannelDirty = true;
        InformByte(UWORD(CHAIR + input), 0);
    }
    if (r.IsActive(input)) {
        UpdateActiveInputStateOnSyscall(r, false, input);
        InformByte(UWORD(ACTIVE + input), 0);
    }
    r.mPriorityLevel.Set(input, 0);
    r.mPriorityLevelDirty = true;
    InformGain(UWORD(PRIORITY_LEVEL + input), 0);
    r.UnSetAMMChannel(r.mAMMChannelIndex[input], UBYTE(input));
    r.CheckAreAnyAMMActive();
    return true;
}

// Solo is held per mixer as an input number, so only the input that holds its mixer's solo can
// clear it. The range check comes first because the mixer number of an input without a mixer
// cannot index the table.
void cAutoMicMixer::ClearSoloOf(sCrossThreadMembers& r, int input, bool inform)
{
    UBYTE const mixer = r.mInputAMMNumber[input];
    if (mixer >= MAX_AMMS || r.mSoloChannel[mixer] != input)
        return;
    r.mSoloChannel.Set(mixer, NO_SOLO);
    r.mSoloChannelDirty = true;
    if (inform)
        InformByte(UWORD(SOLO + input), 0);
}

void cAutoMicMixer::UpdateActiveInputStateOnSyscall(sCrossThreadMembers& r, bool on, int input)
{
    // Returning when nothing changes also keeps mActiveInputCount right: a repeated "on" would
    // otherwise count the same input twice.
    if (r.IsActive(input) == on)
        return;
    if (on && !r.IsAssigned(input)) {
        TRACE_ERR("Cannot set unassigned input to active.");
        return;
    }
    r.mActiveInputs.Set(input, UBYTE(on));
    r.mActiveInputsDirty = true;
    r.CheckAreAnyAMMActive();
    UBYTE const mixer = r.mInputAMMNumber[input];
    if (on) {
        if (mixer < MAX_AMMS) {
            ++r.mActiveInputCount[mixer];
            r.mActiveInputCountDirty = true;
        }
        // The current and previous gains are set apart on purpose.
        // SendGainControlMessageToFPGAOnUSB skips an input whose two gains match, so the
        // difference makes it write this input's coefficient.
        if (r.TreatInputChannelAsBypassedAMM(input)) {
            r.SetSendGain(input, 0);
            r.SetPrevSendGain(input, GAIN_OFF);
        } else {
            r.SetSendGain(input, GAIN_OFF);
            r.SetPrevSendGain(input, 0);
        }
        CalculateAMMInputGainFromLocal(input, r);
        return;
    }
    if (mixer < MAX_AMMS && r.mActiveInputCount[mixer] > 0) {
        --r.mActiveInputCount[mixer];
        r.mActiveInputCountDirty = true;
    }
    // An input that is off gets the UNITY coefficient from the real-time half, and the differing
    // previous gain makes sure that it is written.
    r.SetSendGain(input, 0);
    r.SetPrevSendGain(input, GAIN_OFF);
    if (r.IsChair(input)) {
        r.mChairChannel.Set(input, 0);
        r.mChairChannelDirty = true;
        InformByte(UWORD(CHAIR + input), 0);
    }
    ClearSoloOf(r, input, true);
}

// Moves the inputs of mixers from their slots at oldPerAMM to the same positions at
// newPerAMM (positions below the count given). Growing runs go from the last mixer down,
// shrinking ones from the first up, so that no input lands on one not yet moved.
void cAutoMicMixer::MoveSlots(sCrossThreadMembers& r, int mixers, int oldPerAMM, int newPerAMM, int positions)
{
    auto move = [&](int mixer, int k) {
        int const from = mixer * oldPerAMM + k;
        int const to = mixer * newPerAMM + k;
        if (from == to || from >= mNumberOfInputs || to >= mNumberOfInputs)
            return;
        // The mixer number stays the same in a move; only the slot changes, so the input's reverse
        // index is the one other entry to correct.
        UWORD const input = r.mAMMChannels[from];
        r.mAMMChannels.Set(to, input);
        r.mAMMChannels.Set(from, EMPTY_SLOT);
        if (input < mNumberOfInputs)
            r.mAMMChannelIndex[input] = UBYTE(to);
        r.mAMMChannelsDirty = true;
    };
    if (newPerAMM > oldPerAMM) {
        // Mixer 0 starts at slot 0 whatever the run length, so its inputs never move and both
        // loops begin at mixer 1.
        for (int mixer = mixers - 1; mixer >= 1; --mixer)
            for (int k = positions - 1; k >= 0; --k)
                move(mixer, k);
    } else {
        for (int mixer = 1; mixer < mixers; ++mixer)
            for (int k = 0; k < positions; ++k)
                move(mixer, k);
    }
}

// ---------------------------------------------------------------------------------------
// Number of AMMs and the channel table

void cAutoMicMixer::SetNumberOfAMMsOnSyscall(cTWNetMessage const& message)
{
    int const n = mNumberOfInputs;
    UBYTE const requested = message.GetDataBufferUBYTE(0);
    if ((requested != 1 && requested != 2 && requested != 4 && requested != 8) || requested > n) {
        TRACE_ERR("Invalid number of AMMs: %d", requested);
        DoNotEcho();
        return;
    }
    UBYTE const current = mShared.NumberOfAMMs();
    if (requested == current) {
        DoNotEcho();
        return;
    }
    std::unique_ptr<sCrossThreadMembers> copy = WorkingCopy();
    sCrossThreadMembers& r = *copy;
    // With 32 inputs, going from 4 mixers to 2 changes the run from 8 slots to 16: slots 16 to 31
    // are emptied, then mixer 1 moves from slots 8-15 to 16-23.
    int const oldPerAMM = n / current;
    int const newPerAMM = n / requested;
    auto unassignSlot = [&](int slot) {
        UWORD const input = r.mAMMChannels[slot];
        if (input < n)
            UnassignInputFromAMMOnSyscall(r, input);
    };
    // Sets a mixer that is dropped or added to a known state: dropped ones are bypassed with best
    // mic off, new ones run with best mic on. mAllSendGainsDirty makes the next gain pass write
    // every input, even those whose gain is unchanged.
    auto setMixer = [&](int mixer, bool bypass, bool bestMic) {
        r.mBypass.Set(mixer, UBYTE(bypass));
        r.mBestMicOn.Set(mixer, UBYTE(bestMic));
        r.mBypassDirty = r.mBestMicOnDirty = true;
        r.mAllSendGainsDirty = true;
        InformByte(UWORD(BYPASS + mixer), UBYTE(bypass));
        InformByte(UWORD(BEST_MIC_ON + mixer), UBYTE(bestMic));
    };
    // In both directions the inputs that no longer fit are unassigned before the move, since
    // MoveSlots overwrites its target slots without looking at what they hold.
    if (requested < current) {
        for (int slot = requested * oldPerAMM; slot < n; ++slot)
            unassignSlot(slot);
        if (requested > 1)
            MoveSlots(r, requested, oldPerAMM, newPerAMM, oldPerAMM);
        for (int mixer = requested; mixer < current; ++mixer)
            setMixer(mixer, true, false);
    } else {
        // Splitting shortens each run: from 2 mixers to 4 with 32 inputs, positions 8 to 15 of
        // both old mixers lose their inputs and positions 0 to 7 are kept.
        for (int mixer = 0; mixer < current; ++mixer)
            for (int k = newPerAMM; k < oldPerAMM; ++k)
                unassignSlot(mixer * oldPerAMM + k);
        if (current > 1)
            MoveSlots(r, current, oldPerAMM, newPerAMM, newPerAMM);
        for (int mixer = current; mixer < requested; ++mixer)
            setMixer(mixer, false, true);
    }
    r.CheckAreAnyAMMActive();
    r.mNumberOfAMMs.Set(requested);
    r.mChannelsPerAMM = UBYTE(newPerAMM);
    // ListOf finds a mixer's inputs at mixer times mChannelsPerAMM, so the lists are rebuilt only
    // after the new run length is in place.
    UpdateInputsToProcessOnSyscall(r);
    MergeAndFlush(r);
    InformOtherObjects(message);
    DoNotEcho();
    SendAMMChannelsMessageOnSyscall();
}

void cAutoMicMixer::SetAMMChannelsOnSyscall(cTWNetMessage const& message)
{
    int const n = mNumberOfInputs;
    DoNotEcho();
    if (!message.HasBytes(0, n)) {
        TRACE_ERR("AMM - channel table of %d bytes for %d slots", int(message.GetLength()), n);
        return;
    }
    UBYTE requested[MAX_INPUTS];
    for (int slot = 0; slot < n; ++slot) {
        UBYTE input = message.GetDataBufferUBYTE(slot);
        if (input > n && input != EMPTY_SLOT) {
            TRACE_ERR("Invalid input number: %d", input);
            input = EMPTY_SLOT;
        }
        requested[slot] = input;
    }
    std::unique_ptr<sCrossThreadMembers> copy = WorkingCopy();
    sCrossThreadMembers& r = *copy;
    bool unassigned = false;
    // First pass: every slot whose content changes is emptied before anything is assigned.
    // AssignInputToAMMOnSyscall refuses an occupied slot and an input that is still assigned, so
    // swapping two inputs would fail in a single pass.
    for (int slot = 0; slot < n; ++slot) {
        UWORD const current = r.mAMMChannels[slot];
        // The call stands on the left of the "or" so that it runs for every changed slot; the
        // other way round, the first success would skip the rest.
        if (current != requested[slot] && current < n)
            unassigned = UnassignInputFromAMMOnSyscall(r, current) || unassigned;
    }
    // The assignments below check mNumberOfInputsToProcess against the run length, so a mixer that
    // was full must have its count lowered first.
    if (unassigned)
        UpdateInputsToProcessOnSyscall(r);
    bool assigned = false;
    int const perAMM = std::max<int>(r.mChannelsPerAMM, 1);
    for (int slot = 0; slot < n; ++slot) {
        if (r.mAMMChannels[slot] == requested[slot] || requested[slot] == EMPTY_SLOT)
            continue;
        // Slot 19 with 8 per mixer becomes mixer 2, position 3. If the table names an input twice,
        // the second assignment is refused because the input is already assigned.
        if (AssignInputToAMMOnSyscall(r, requested[slot], slot / perAMM, slot % perAMM))
            assigned = true;
    }
    if (assigned)
        UpdateInputsToProcessOnSyscall(r);
    MergeAndFlush(r);
    // The table as it now stands goes to every linked object, the sender too: a report that
    // crossed the request on its way (the table laid out anew after a change of the number
    // of mixers) has replaced the sender's view of it, and an echo to the others alone would
    // leave the sender showing that report instead of what is held here.
    SendAMMChannelsMessageOnSyscall();
}

void cAutoMicMixer::NewInputStereo(UBYTE pair, bool stereo)
{
    // Pair 3 is inputs 6 and 7. A stereo input cannot be assigned, so both leave their mixers;
    // turning mono again does not bring them back.
    int const first = 2 * pair;
    if (first + 1 >= mNumberOfInputs) {
        TRACE_ERR("AMM - no input pair %d", pair);
        return;
    }
    if (!stereo)
        return;
    std::unique_ptr<sCrossThreadMembers> copy = WorkingCopy();
    bool unassigned = false;
    for (int input = first; input <= first + 1; ++input)
        unassigned = UnassignInputFromAMMOnSyscall(*copy, input) || unassigned;
    if (unassigned)
        UpdateInputsToProcessOnSyscall(*copy);
    MergeAndFlush(*copy);
    if (unassigned)
        SendAMMChannelsMessageOnSyscall();
}

// ---------------------------------------------------------------------------------------
// Inputs: active, solo, chair, priority

void cAutoMicMixer::SetActiveIPsOnSyscall(int input, bool on)
{
    // A refused "on" is answered with 0 in place of the echo, so that the control shows the input
    // as still off.
    if (on && (IsStereoInput(input) || !mShared.IsAssigned(input))) {
        InformByte(UWORD(ACTIVE + input), 0);
        DoNotEcho();
        return;
    }
    std::unique_ptr<sCrossThreadMembers> copy = WorkingCopy();
    UpdateActiveInputStateOnSyscall(*copy, on, input);
    MergeAndFlush(*copy);
}

bool cAutoMicMixer::ChannelIsSoloedOnSyscall(sCrossThreadMembers const& r, int input) const
{
    for (int m = 0; m < MAX_AMMS; ++m)
        if (r.mSoloChannel[m] == input)
            return true;
    return false;
}

// Returns true only if the solo changed, which tells the caller whether the message may be echoed.
// A mixer has one solo at most, so a new one replaces the previous and that input is reported off.
bool cAutoMicMixer::SetChannelSoloOnSyscall(sCrossThreadMembers& r, bool on, int input)
{
    if (ChannelIsSoloedOnSyscall(r, input) == on)
        return false;
    UBYTE const mixer = r.mInputAMMNumber[input];
    if (mixer >= MAX_AMMS) {
        TRACE_ERR("Invalid AMMNumber: %d", mixer);
        return false;
    }
    if (!on) {
        ClearSoloOf(r, input, false);
        return true;
    }
    if (!r.IsActive(input)) {
        InformByte(UWORD(SOLO + input), 0);
        return false;
    }
    SWORD const previous = r.mSoloChannel[mixer];
    if (previous >= 0 && previous < mNumberOfInputs && previous != input)
        InformByte(UWORD(SOLO + previous), 0);
    r.mSoloChannel.Set(mixer, SWORD(input));
    r.mSoloChannelDirty = true;
    return true;
}

void cAutoMicMixer::SetChannelSoloFromMessage(int input, bool on)
{
    std::unique_ptr<sCrossThreadMembers> copy = WorkingCopy();
    if (!SetChannelSoloOnSyscall(*copy, on, input))
        DoNotEcho();
    MergeAndFlush(*copy);
}

void cAutoMicMixer::SetChairChannelFromMessage(int input, bool on)
{
    std::unique_ptr<sCrossThreadMembers> copy = WorkingCopy();
    sCrossThreadMembers& r = *copy;
    // Only an active input can be chair; turning an input off clears its chair for the same
    // reason.
    if (on && !r.IsActive(input)) {
        InformByte(UWORD(CHAIR + input), 0);
        DoNotEcho();
    } else if (r.IsChair(input) != on) {
        r.mChairChannel.Set(input, UBYTE(on));
        r.mChairChannelDirty = true;
    }
    MergeAndFlush(r);
}

void cAutoMicMixer::SetPriorityLevel(int input, UWORD word)
{
    SWORD gain = UWORDToGain(word);
    // Gains count in 1/256 dB, so 51 (0.199 dB) becomes 0 while 52 (0.203 dB) is kept.
    if (gain >= -51 && gain <= 51)
        gain = 0;   // within 0.2 dB of unity
    if (gain == mShared.mPriorityLevel[input])
        return;
    ChangeShared([&](sCrossThreadMembers& r) {
        r.mPriorityLevel.Set(input, gain);
        r.mPriorityLevelDirty = true;
    });
}

// ---------------------------------------------------------------------------------------
// Single settings

void cAutoMicMixer::SetGateDepth(UWORD word)
{
    SWORD const gain = UWORDToGain(word);
    if (gain != mShared.mGateDepth.Get())
        ChangeShared([&](sCrossThreadMembers& r) { r.mGateDepth.Set(gain); });
}

// The hold is counted in ticks and loaded whenever a non-chair input opens, so a gate already
// running down keeps its old count. With 3, the gate stays open for two ticks after the last
// opening and closes on the third.
void cAutoMicMixer::SetHoldTime(UWORD value)
{
    if (value != mShared.mHoldTime.Get())
        ChangeShared([&](sCrossThreadMembers& r) { r.mHoldTime.Set(value); });
}

void cAutoMicMixer::SetAttenuationPerOpenMic(UBYTE value)
{
    // Only three laws exist; another value is refused and the current one answered.
    if (value > 2) {
        TRACE_ERR("Unhandled mAttenPerOpenMic: %d", value);
        DoNotEcho();
        InformByte(ATTENUATION_PER_OPEN_MIC, mShared.mAttenPerOpenMic.Get());
        return;
    }
    if (value != mShared.mAttenPerOpenMic.Get())
        ChangeShared([&](sCrossThreadMembers& r) { r.mAttenPerOpenMic.Set(value); });
}

// On selects NOM gating and off selects gain sharing, for all mixers together.
void cAutoMicMixer::SetMode(bool on)
{
    if ((mShared.mMode.Get() != 0) != on)
        ChangeShared([&](sCrossThreadMembers& r) { r.mMode.Set(UBYTE(on)); });
}

// This gain is added to the open inputs that are not chairs, for as long as a chair of the same
// mixer is open.
void cAutoMicMixer::SetChairOverrideGain(UWORD word)
{
    SWORD const gain = UWORDToGain(word);
    if (gain != mShared.mChairOverrideGain.Get())
        ChangeShared([&](sCrossThreadMembers& r) { r.mChairOverrideGain.Set(gain); });
}

void cAutoMicMixer::SetChairThreshold(UWORD word)
{
    // Word 32784 gives index 1 and 32928 gives 10. The division truncates, so 32799 still gives 1,
    // while 32783 gives 0 and is refused.
    int const index = (int(word) - 32768) / 16;
    // The table has ten entries; a word outside them is refused and the current one answered.
    if (index < 1 || index > CHAIR_THRESHOLDS) {
        TRACE_ERR("AMM - invalid chair threshold index: %d", index);
        DoNotEcho();
        InformWord(CHAIR_THRESHOLD, UWORD(32768 + 16 * mShared.mChairThresholdIndex.Get()));
        return;
    }
    if (index == mShared.mChairThresholdIndex.Get())
        return;
    // Index and looked-up level change under one lock, so the real-time half cannot pull one
    // without the other.
    ChangeShared([&](sCrossThreadMembers& r) {
        r.mChairThresholdIndex.Set(UWORD(index));
        r.mChairThreshold = LookUpChairThreshold(UWORD(index));
    });
}

void cAutoMicMixer::SetHPFFreq(UWORD word)
{
    if (word == GetHPFFrequency())
        return;
    // The filter frequencies are not part of the shared record, so a change goes through
    // recalculating the coefficients and needs no flush here.
    mHPFFrequency.Set(word);
    UpdateAndCalculateSCCoeffsOnSyscall();
}

void cAutoMicMixer::SetLPFFreq(UWORD word)
{
    if (word == GetLPFFrequency())
        return;
    mLPFFrequency.Set(word);
    UpdateAndCalculateSCCoeffsOnSyscall();
}

void cAutoMicMixer::SetBMO(int mixer, bool on)
{
    if (mShared.BestMicOn(mixer) == on)
        return;
    if (mixer >= mShared.NumberOfAMMs()) {
        InformByte(UWORD(BEST_MIC_ON + mixer), UBYTE(mShared.BestMicOn(mixer)));
        DoNotEcho();
        return;
    }
    ChangeShared([&](sCrossThreadMembers& r) {
        r.mBestMicOn.Set(mixer, UBYTE(on));
        r.mBestMicOnDirty = true;
    });
}

void cAutoMicMixer::SetBypass(int mixer, bool on)
{
    if (mShared.Bypassed(mixer) == on) {
        DoNotEcho();
        return;
    }
    if (mixer >= mShared.NumberOfAMMs()) {
        InformByte(UWORD(BYPASS + mixer), UBYTE(mShared.Bypassed(mixer)));
        DoNotEcho();
        return;
    }
    std::unique_ptr<sCrossThreadMembers> copy = WorkingCopy();
    sCrossThreadMembers& r = *copy;
    r.mBypass.Set(mixer, UBYTE(on));
    r.mBypassDirty = true;
    r.mAllSendGainsDirty = true;
    // Neither NOM nor gain sharing computes new gains for a bypassed mixer, so its active inputs
    // are put to 0 dB here; otherwise they would keep their last automatic gain.
    if (on)
        for (int i = 0; i < mNumberOfInputs; ++i)
            if (r.IsActive(i) && r.mInputAMMNumber[i] == mixer)
                r.SetSendGain(i, 0);
    MergeAndFlush(r);
}

void cAutoMicMixer::SetFollowFaderMode(bool on)
{
    if ((mShared.mFollowFaderMode.Get() != 0) == on)
        return;
    ChangeShared([&](sCrossThreadMembers& r) { r.mFollowFaderMode.Set(UBYTE(on)); });
    // Recalculated after the change, so that every input's gain is worked out with the new mode.
    for (int i = 0; i < mNumberOfInputs; ++i)
        CalculateAMMInputGainFromLocal(i, mShared);
}

void cAutoMicMixer::SetAMMInputPAFLSource(SBYTE value)
{
    if (value == GetPAFLSourcePoint()) {
        DoNotEcho();
        return;
    }
    if (value != 0 && value != 3 && value != 4 && value != 7) {
        TRACE_ERR("Unhandled PAFL Source Point %d", value);
        DoNotEcho();
        return;
    }
    *mPAFLSourcePoint = UBYTE(value);
}

// ---------------------------------------------------------------------------------------
// Mutes and fader gain, fed by the mixer

void cAutoMicMixer::SetChannelMute(int input, bool mute, bool secondSource)
{
    DoNotEcho();
    (secondSource ? mSecondMute : mMixerMute)[input] = mute;
    // The input is muted while either source mutes it: if both are on and one is released, nothing
    // changes and nothing is reported.
    bool const effective = mMixerMute[input] || mSecondMute[input];
    if (effective == mShared.mChannelMute[input])
        return;
    // A mute can leave the stored send gain as it was, yet the coefficient must become 0;
    // mAllSendGainsDirty forces the write.
    ChangeShared([&](sCrossThreadMembers& r) {
        r.mChannelMute[input] = effective;
        r.mChannelMuteDirty = true;
        r.mAllSendGainsDirty = true;
    });
    CalculateAMMInputGainFromLocal(input, mShared);
    InformByte(UWORD(EFFECTIVE_MUTE + input), UBYTE(effective));
}

void cAutoMicMixer::SetAMMFaderGain(int input, UWORD word)
{
    SWORD gain = UWORDToGain(word);
    // Off is stored as SILENCE, so the comparison below sees a repeated "off" as no change.
    if (gain == GAIN_OFF)
        gain = SILENCE;
    if (gain == mShared.mAMMFaderGain[input]) {
        DoNotEcho();
        return;
    }
    ChangeShared([&](sCrossThreadMembers& r) {
        r.mAMMFaderGain[input] = gain;
        r.mAMMFaderGainDirty = true;
    });
    CalculateAMMInputGainFromLocal(input, mShared);
}
