// The automatic mic mixer's shared record, its construction and stored settings, the
// dispatch of its messages, its status record, its sync answers and the output gains it
// sends. The parameter handlers are in AutoMicMixerSettings.cpp, the real-time half in
// AutoMicMixerRealTime.cpp.
#include "UnitFirmware/Core/Mixing/AutoMicMixer.h"

#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/MeteringDriver.h"
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"
#include "UnitFirmware/Core/Processing/BiquadFunctions.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <algorithm>

// Keeps an automatic mic mixer's settings in one record, mShared, whose settings are bound to
// stored cells, beside a second record, mRealTime, with memory of its own. The constructor binds,
// repairs and completes mShared, then copies it to mRealTime. A recalled status is applied to a
// working copy, repaired there and merged back under the state lock, where dirty flags decide
// which tables travel. Tables derived from the slot assignment depend on the mixer count and block
// size, so those are settled first. Output gains take another path: a snapshot under the gain
// lock, packed on request or by the tick.
const SWORD cAutoMicMixer::ChairThresholdLookUp[CHAIR_THRESHOLDS] = {-5120,  -6400,  -7680,  -8704,  -10240,
                                                                     -11520, -12800, -15360, -16384, -18432};

namespace {

// The input count is not looked at here, so callers also refuse a count above it. Without that, 8
// mixers on 4 inputs would give blocks of 4 / 8 = 0 slots.
bool IsValidNumberOfAMMs(int count) { return count == 1 || count == 2 || count == 4 || count == 8; }

// The word of the chair threshold parameter for an index.
UWORD ChairThresholdWord(UWORD index) { return UWORD(32768 + 16 * index); }

} // namespace

// ---------------------------------------------------------------------------------------
// The shared record

cAutoMicMixer::sCrossThreadMembers::sCrossThreadMembers(UBYTE inputs, bool externalMemory)
    : mNumberOfInputs(UBYTE(std::min<int>(inputs, MAX_INPUTS))), mExternalMemory(externalMemory)
{
    // With external memory the runs stay unbound here, and the owner has to bind them before they
    // are used; TakeCells does so for mShared.
    if (!externalMemory)
        BindOwnMemory();
    // Touches only the plain arrays and mChannelsPerAMM, which is why it may run before external
    // runs are bound.
    ClearTables();
}

// A copy gets memory of its own even when the source is bound to stored cells, so editing the copy
// leaves the stored settings alone until it is merged. Binding comes first because CopyMembers
// writes through the runs. The pending dirty flags are copied too, so a change still waiting in
// the source stays marked in the copy.
cAutoMicMixer::sCrossThreadMembers::sCrossThreadMembers(sCrossThreadMembers const& other)
    : mNumberOfInputs(other.mNumberOfInputs), mExternalMemory(false)
{
    BindOwnMemory();
    ClearTables();
    CopyMembers(other);
    CopyDirty(other);
}

void cAutoMicMixer::sCrossThreadMembers::BindOwnMemory()
{
    // The record owns this block and the runs only point into it, so replacing the block means
    // binding all of them again, as the lines below do.
    mOwn.reset(new sOwnMemory());
    int const n = mNumberOfInputs;
    mAMMChannels.Bind(mOwn->mAMMChannels, n);
    mActiveInputs.Bind(mOwn->mActiveInputs, n);
    mSoloChannel.Bind(mOwn->mSoloChannel, MAX_AMMS);
    mPriorityLevel.Bind(mOwn->mPriorityLevel, n);
    mBestMicOn.Bind(mOwn->mBestMicOn, MAX_AMMS);
    mBypass.Bind(mOwn->mBypass, MAX_AMMS);
    mChairChannel.Bind(mOwn->mChairChannel, n);
    mMode.Bind(mOwn->mMode, 1);
    mHoldTime.Bind(mOwn->mHoldTime, 1);
    mAttenPerOpenMic.Bind(mOwn->mAttenPerOpenMic, 1);
    mChairOverrideGain.Bind(mOwn->mChairOverrideGain, 1);
    mFollowFaderMode.Bind(mOwn->mFollowFaderMode, 1);
    mNumberOfAMMs.Bind(mOwn->mNumberOfAMMs, 1);
    mGateDepth.Bind(mOwn->mGateDepth, 1);
    mChairThresholdIndex.Bind(mOwn->mChairThresholdIndex, 1);
    // Zero would be a real input number in these two runs: slots would seem to hold input 0 and
    // mixers to have it soloed. The markers say that nothing is there.
    mAMMChannels.Fill(EMPTY_SLOT);
    mSoloChannel.Fill(NO_SOLO);
    mNumberOfAMMs.Set(1);
}

void cAutoMicMixer::sCrossThreadMembers::ClearTables()
{
    std::fill(std::begin(mAMMChannelIndex), std::end(mAMMChannelIndex), UNASSIGNED);
    std::fill(std::begin(mInputAMMNumber), std::end(mInputAMMNumber), NO_AMM);
    std::fill(std::begin(mInputsToProcess), std::end(mInputsToProcess), EMPTY_SLOT);
    std::fill(std::begin(mNumberOfInputsToProcess), std::end(mNumberOfInputsToProcess), 0);
    std::fill(std::begin(mChannelMute), std::end(mChannelMute), false);
    std::fill(std::begin(mAMMFaderGain), std::end(mAMMFaderGain), 0);
    std::fill(std::begin(mActiveInputCount), std::end(mActiveInputCount), 0);
    std::fill(std::begin(mPrevSendGain), std::end(mPrevSendGain), 0);
    std::fill(std::begin(mSendGain), std::end(mSendGain), 0);
    std::fill(std::begin(mPrevSendGainDirty), std::end(mPrevSendGainDirty), false);
    std::fill(std::begin(mSendGainDirty), std::end(mSendGainDirty), false);
    std::fill(std::begin(mSendGainChanged), std::end(mSendGainChanged), false);
    // The whole input range is one block, which agrees with the single mixer set in BindOwnMemory
    // and Reset.
    mChannelsPerAMM = mNumberOfInputs;
}

// Copies the values that have no dirty flag, so GetDirtyMembers can call it on each transfer. Two
// of them are derived: mChairThreshold comes from the index and mChannelsPerAMM from the mixer
// count. They travel with their sources so that the receiver does not combine a new count with an
// old block size.
void cAutoMicMixer::sCrossThreadMembers::CopySettings(sCrossThreadMembers const& other)
{
    mMode.CopyFrom(other.mMode);
    mHoldTime.CopyFrom(other.mHoldTime);
    mAttenPerOpenMic.CopyFrom(other.mAttenPerOpenMic);
    mChairOverrideGain.CopyFrom(other.mChairOverrideGain);
    mFollowFaderMode.CopyFrom(other.mFollowFaderMode);
    mNumberOfAMMs.CopyFrom(other.mNumberOfAMMs);
    mGateDepth.CopyFrom(other.mGateDepth);
    mChairThresholdIndex.CopyFrom(other.mChairThresholdIndex);
    mChairThreshold = other.mChairThreshold;
    mChannelsPerAMM = other.mChannelsPerAMM;
    mAnyAMMActive = other.mAnyAMMActive;
}

// Copies values whatever the dirty flags say and leaves those flags as they are; CopyDirty handles
// them. A new member of the record has to be added here and in GetDirtyMembers, or one of the two
// ways of copying will leave it behind.
void cAutoMicMixer::sCrossThreadMembers::CopyMembers(sCrossThreadMembers const& other)
{
    CopySettings(other);
    mResetIntermediates = other.mResetIntermediates;
    mSendGainsChanged = other.mSendGainsChanged;
    mAMMChannels.CopyFrom(other.mAMMChannels);
    mActiveInputs.CopyFrom(other.mActiveInputs);
    mSoloChannel.CopyFrom(other.mSoloChannel);
    mPriorityLevel.CopyFrom(other.mPriorityLevel);
    mBestMicOn.CopyFrom(other.mBestMicOn);
    mBypass.CopyFrom(other.mBypass);
    mChairChannel.CopyFrom(other.mChairChannel);
    std::copy(std::begin(other.mAMMChannelIndex), std::end(other.mAMMChannelIndex), mAMMChannelIndex);
    std::copy(std::begin(other.mInputAMMNumber), std::end(other.mInputAMMNumber), mInputAMMNumber);
    std::copy(std::begin(other.mInputsToProcess), std::end(other.mInputsToProcess), mInputsToProcess);
    std::copy(std::begin(other.mNumberOfInputsToProcess), std::end(other.mNumberOfInputsToProcess),
              mNumberOfInputsToProcess);
    std::copy(std::begin(other.mChannelMute), std::end(other.mChannelMute), mChannelMute);
    std::copy(std::begin(other.mAMMFaderGain), std::end(other.mAMMFaderGain), mAMMFaderGain);
    std::copy(std::begin(other.mActiveInputCount), std::end(other.mActiveInputCount), mActiveInputCount);
    std::copy(std::begin(other.mPrevSendGain), std::end(other.mPrevSendGain), mPrevSendGain);
    std::copy(std::begin(other.mSendGain), std::end(other.mSendGain), mSendGain);
    std::copy(std::begin(other.mSendGainChanged), std::end(other.mSendGainChanged), mSendGainChanged);
}

// The mSendGainChanged and mSendGainsChanged marks are not among these flags; they go with the
// values in CopyMembers.
void cAutoMicMixer::sCrossThreadMembers::CopyDirty(sCrossThreadMembers const& other)
{
    mAMMChannelsDirty = other.mAMMChannelsDirty;
    mActiveInputsDirty = other.mActiveInputsDirty;
    mSoloChannelDirty = other.mSoloChannelDirty;
    mPriorityLevelDirty = other.mPriorityLevelDirty;
    mBestMicOnDirty = other.mBestMicOnDirty;
    mBypassDirty = other.mBypassDirty;
    mChairChannelDirty = other.mChairChannelDirty;
    mInputsToProcessDirty = other.mInputsToProcessDirty;
    mNumberOfInputsToProcessDirty = other.mNumberOfInputsToProcessDirty;
    mAMMFaderGainDirty = other.mAMMFaderGainDirty;
    mChannelMuteDirty = other.mChannelMuteDirty;
    mActiveInputCountDirty = other.mActiveInputCountDirty;
    std::copy(std::begin(other.mPrevSendGainDirty), std::end(other.mPrevSendGainDirty), mPrevSendGainDirty);
    mAnyPrevSendGainDirty = other.mAnyPrevSendGainDirty;
    std::copy(std::begin(other.mSendGainDirty), std::end(other.mSendGainDirty), mSendGainDirty);
    mAllSendGainsDirty = other.mAllSendGainsDirty;
}

namespace {

// Moves a flag: set in the destination when set in the source, which is then cleared.
bool Move(bool& destination, bool& source)
{
    // A clear source leaves the destination alone. A flag raised by an earlier transfer and not
    // yet consumed there therefore survives a later transfer that has nothing new.
    if (!source)
        return false;
    destination = true;
    source = false;
    return true;
}

} // namespace

// Brings the destination up to date and consumes the source's flags, so it changes both records. A
// caller needs the lock that guards the shared one, as MergeAndFlush holds. A table edited without
// raising its flag is not copied, and the edit stays behind in the source.
void cAutoMicMixer::sCrossThreadMembers::GetDirtyMembers(sCrossThreadMembers& destination,
                                                          sCrossThreadMembers& source)
{
    sCrossThreadMembers& d = destination;
    sCrossThreadMembers& s = source;
    // The smaller count bounds the per-input loops below, so neither record is read or written
    // past its own inputs.
    int const n = std::min(d.mNumberOfInputs, s.mNumberOfInputs);
    // Settings are single words: taken every time.
    d.CopySettings(s);
    // These two are requests with no table attached, so moving the flag is the whole transfer.
    Move(d.mResetIntermediates, s.mResetIntermediates);
    Move(d.mSendGainsChanged, s.mSendGainsChanged);

    // The slot table and its two reverse lookups share one flag. Sent separately, they could leave
    // the receiver with an input whose slot and mixer number belong to different assignments.
    if (Move(d.mAMMChannelsDirty, s.mAMMChannelsDirty)) {
        d.mAMMChannels.CopyFrom(s.mAMMChannels);
        std::copy(std::begin(s.mAMMChannelIndex), std::end(s.mAMMChannelIndex), d.mAMMChannelIndex);
        std::copy(std::begin(s.mInputAMMNumber), std::end(s.mInputAMMNumber), d.mInputAMMNumber);
    }
    if (Move(d.mActiveInputsDirty, s.mActiveInputsDirty))
        d.mActiveInputs.CopyFrom(s.mActiveInputs);
    if (Move(d.mSoloChannelDirty, s.mSoloChannelDirty))
        d.mSoloChannel.CopyFrom(s.mSoloChannel);
    if (Move(d.mPriorityLevelDirty, s.mPriorityLevelDirty))
        d.mPriorityLevel.CopyFrom(s.mPriorityLevel);
    if (Move(d.mBestMicOnDirty, s.mBestMicOnDirty))
        d.mBestMicOn.CopyFrom(s.mBestMicOn);
    if (Move(d.mBypassDirty, s.mBypassDirty))
        d.mBypass.CopyFrom(s.mBypass);
    if (Move(d.mChairChannelDirty, s.mChairChannelDirty))
        d.mChairChannel.CopyFrom(s.mChairChannel);
    if (Move(d.mInputsToProcessDirty, s.mInputsToProcessDirty))
        std::copy(std::begin(s.mInputsToProcess), std::end(s.mInputsToProcess), d.mInputsToProcess);
    if (Move(d.mNumberOfInputsToProcessDirty, s.mNumberOfInputsToProcessDirty))
        std::copy(std::begin(s.mNumberOfInputsToProcess), std::end(s.mNumberOfInputsToProcess),
                  d.mNumberOfInputsToProcess);
    if (Move(d.mAMMFaderGainDirty, s.mAMMFaderGainDirty))
        std::copy(std::begin(s.mAMMFaderGain), std::end(s.mAMMFaderGain), d.mAMMFaderGain);
    if (Move(d.mChannelMuteDirty, s.mChannelMuteDirty))
        std::copy(std::begin(s.mChannelMute), std::end(s.mChannelMute), d.mChannelMute);
    if (Move(d.mActiveInputCountDirty, s.mActiveInputCountDirty))
        std::copy(std::begin(s.mActiveInputCount), std::end(s.mActiveInputCount), d.mActiveInputCount);

    // The summary flag saves the loop when no previous gain changed. It also means that a
    // per-input flag raised without it is not seen, which is why SetPrevSendGain raises both.
    if (Move(d.mAnyPrevSendGainDirty, s.mAnyPrevSendGainDirty))
        for (int i = 0; i < n; ++i)
            if (Move(d.mPrevSendGainDirty[i], s.mPrevSendGainDirty[i]))
                d.mPrevSendGain[i] = s.mPrevSendGain[i];
    // A flagged send gain always travels: its flag is all that says it changed, and a
    // change the other half never sees would be lost.
    for (int i = 0; i < n; ++i)
        if (Move(d.mSendGainDirty[i], s.mSendGainDirty[i]))
            d.mSendGain[i] = s.mSendGain[i];
    // Only the flag moves; it copies no gains by itself. The values still go one by one through
    // the per-input flags above.
    Move(d.mAllSendGainsDirty, s.mAllSendGainsDirty);
    // These marks tell the receiver which inputs got a new send gain. They are kept apart from the
    // dirty flags, which say only what has still to be copied.
    for (int i = 0; i < n; ++i)
        Move(d.mSendGainChanged[i], s.mSendGainChanged[i]);
}

// Leaves mResetIntermediates, mSendGainsChanged and mSendGainChanged untouched. The constructor
// relies on this: it clears the dirty flags once both records are equal, and the request to reset
// the intermediates stays set in both.
void cAutoMicMixer::sCrossThreadMembers::SetAllDirty(bool dirty)
{
    mAMMChannelsDirty = mActiveInputsDirty = mSoloChannelDirty = mPriorityLevelDirty = dirty;
    mBestMicOnDirty = mBypassDirty = mChairChannelDirty = dirty;
    mInputsToProcessDirty = mNumberOfInputsToProcessDirty = mAMMFaderGainDirty = dirty;
    mChannelMuteDirty = mActiveInputCountDirty = dirty;
    mAnyPrevSendGainDirty = mAllSendGainsDirty = dirty;
    std::fill(std::begin(mPrevSendGainDirty), std::end(mPrevSendGainDirty), dirty);
    std::fill(std::begin(mSendGainDirty), std::end(mSendGainDirty), dirty);
}

// Clears only the reverse lookups, from input to slot and from input to mixer. The slot table
// stays, so ReCalculateAMMChannelIndex can rebuild them from it.
void cAutoMicMixer::sCrossThreadMembers::ReInitialiseAMMChannelIndex()
{
    std::fill(std::begin(mAMMChannelIndex), std::end(mAMMChannelIndex), UNASSIGNED);
    std::fill(std::begin(mInputAMMNumber), std::end(mInputAMMNumber), NO_AMM);
}

// Mixers own equal, consecutive blocks of slots. With 16 inputs and 4 mixers a block has 4 slots,
// so slot 6 belongs to mixer 6 / 4 = 1. When the division leaves a remainder the last slots belong
// to no mixer: 12 inputs and 8 mixers give blocks of 1, and slots 8 to 11 return NO_AMM.
UBYTE cAutoMicMixer::sCrossThreadMembers::MixerOfSlot(int slot) const
{
    // The zero test guards the division below.
    if (mChannelsPerAMM == 0 || slot < 0 || slot >= mNumberOfInputs)
        return NO_AMM;
    int const mixer = slot / mChannelsPerAMM;
    return mixer < NumberOfAMMs() && mixer < MAX_AMMS ? UBYTE(mixer) : NO_AMM;
}

// Rebuilds both lookups from the slot table and needs mChannelsPerAMM and the mixer count to be
// current, as MixerOfSlot reads them. It raises no dirty flag. If input 5 stands in slots 2 and 9,
// slot 2 is recorded and slot 9 keeps its entry without being counted.
void cAutoMicMixer::sCrossThreadMembers::ReCalculateAMMChannelIndex()
{
    ReInitialiseAMMChannelIndex();
    for (int slot = 0; slot < mNumberOfInputs; ++slot) {
        UWORD const input = mAMMChannels[slot];
        UBYTE const mixer = MixerOfSlot(slot);
        // Only the first slot of an input counts, and only a slot of a mixer.
        if (input < mNumberOfInputs && mAMMChannelIndex[input] == UNASSIGNED && mixer != NO_AMM) {
            mAMMChannelIndex[input] = UBYTE(slot);
            mInputAMMNumber[input] = mixer;
        }
    }
}

// Writes the slot and both reverse lookups together to keep them in step. The input indexes two
// arrays unchecked, so it must be below the input count. The slot's former input and the input's
// former slot are not released here; a caller moving an input has to unset the old pairing first.
void cAutoMicMixer::sCrossThreadMembers::SetAMMChannel(int slot, UBYTE input)
{
    mAMMChannels.Set(slot, input);
    mAMMChannelIndex[input] = UBYTE(slot);
    mInputAMMNumber[input] = MixerOfSlot(slot);
    mAMMChannelsDirty = true;
}

// The slot and input must be a matching pair. Otherwise one input loses its lookups while another
// one's slot is emptied.
void cAutoMicMixer::sCrossThreadMembers::UnSetAMMChannel(int slot, UBYTE input)
{
    mAMMChannels.Set(slot, EMPTY_SLOT);
    mAMMChannelIndex[input] = UNASSIGNED;
    mInputAMMNumber[input] = NO_AMM;
    mAMMChannelsDirty = true;
}

// Refreshes the cached mAnyAMMActive and returns it. The search goes through slots rather than
// inputs, so an input that is switched on but sits in no slot does not count. It has to run again
// after a change to switches or assignments.
bool cAutoMicMixer::sCrossThreadMembers::CheckAreAnyAMMActive()
{
    mAnyAMMActive = false;
    for (int slot = 0; slot < mNumberOfInputs && !mAnyAMMActive; ++slot) {
        UWORD const input = mAMMChannels[slot];
        // The range test comes first because an empty slot's marker is no input number and must
        // not index the switches. The loop condition ends the search at the first hit.
        mAnyAMMActive = input < mNumberOfInputs && IsActive(input);
    }
    return mAnyAMMActive;
}

// An input whose mixer number is outside the mixers in use counts as bypassed too. Both range
// tests stand before Bypassed, so the bypass run is not read with such a number.
bool cAutoMicMixer::sCrossThreadMembers::TreatInputChannelAsBypassedAMM(int input) const
{
    UBYTE const mixer = mInputAMMNumber[input];
    return mixer >= NumberOfAMMs() || mixer >= MAX_AMMS || Bypassed(mixer);
}

// The dirty flag gets the value across to the other record, and the two changed marks tell the
// receiver that there is a new gain, for this input and overall. They are raised even when the
// gain equals the old one.
void cAutoMicMixer::sCrossThreadMembers::SetSendGain(int input, SWORD gain)
{
    mSendGain[input] = gain;
    mSendGainDirty[input] = true;
    mSendGainChanged[input] = true;
    mSendGainsChanged = true;
}

// Both flags are needed: GetDirtyMembers looks at the per-input flag only when the summary flag is
// set.
void cAutoMicMixer::sCrossThreadMembers::SetPrevSendGain(int input, SWORD gain)
{
    mPrevSendGain[input] = gain;
    mPrevSendGainDirty[input] = true;
    mAnyPrevSendGainDirty = true;
}

// ---------------------------------------------------------------------------------------
// Construction and the stored settings

cAutoMicMixer::cAutoMicMixer(cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration,
                             cFPGAInputProc* inputProcessor, UBYTE inputs, cMeteringDriverBase* meteringDriver)
    : cProcessingObject(OBJECT_NAME, NUMBER_OF_PARAMETERS, true),
      mNumberOfInputs(UBYTE(std::min<int>(inputs, MAX_INPUTS))),
      mConfiguration(configuration),
      mInputProcessor(inputProcessor),
      mMeteringDriver(meteringDriver),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, OBJECT_NAME),
      mShared(mNumberOfInputs, true),
      mRealTime(mNumberOfInputs, false)
{
    std::fill(std::begin(mLastOpenInput), std::end(mLastOpenInput), NO_LAST_OPEN_INPUT);
    // mShared was built for external memory, so its runs point nowhere until this call. Taking the
    // cells comes before Close, whose answer decides below between the stored values and the
    // defaults.
    TakeCells();
    bool const valid = mCells.Close();

    for (int i = 0; i < mNumberOfInputs; ++i) {
        // The base address is computed once per input and kept, because the later input gain
        // writes add their offsets to it. It is filled even without an input processor, when no
        // memory is written.
        mChannelBaseAddress[i] = cFPGAInputProc::GetChannelBaseAddress(UBYTE(i));
        if (mInputProcessor)
            mInputProcessor->WriteCoefficientMemory(UWORD(mChannelBaseAddress[i] + OUTPUT_GAIN_ADDRESS_OFFSET), UNITY);
        mShared.mAMMFaderGain[i] = 0;
        mShared.mChannelMute[i] = false;
        mMixerMute[i] = true;
        mSecondMute[i] = false;
    }

    if (valid) {
        // Intact storage can still hold values out of range, for instance more mixers than this
        // unit has inputs, so the values are checked one by one.
        ValidateStoredSettings(mShared);
    } else {
        Reset();
        // The storage is sealed only once the defaults are in it.
        mCells.Seal();
    }

    // This may unassign inputs, so it comes before the process lists and active counts are built
    // from the assignment. The threshold lookup likewise waits until the index has been validated
    // or reset.
    ValidateInputStereoStatusOnSyscall(mShared);
    mShared.mChairThreshold = LookUpChairThreshold(mShared.mChairThresholdIndex.Get());
    std::fill(std::begin(mShared.mActiveInputCount), std::end(mShared.mActiveInputCount), 0);
    mShared.mResetIntermediates = true;
    UpdateInputsToProcessOnSyscall(mShared);
    UpdateAndCalculateSCCoeffsOnSyscall();
    ResetActiveInputStateOnSyscall(mShared);

    for (int i = 0; i < mNumberOfInputs; ++i) {
        // An input that is on, assigned and not bypassed is reported as off at first. The rest are
        // reported as 0, matching the send gains set by ResetActiveInputStateOnSyscall.
        bool const open = mShared.IsActive(i) && mShared.IsAssigned(i) && !mShared.TreatInputChannelAsBypassedAMM(i);
        mOutputGainSnapshot[i] = open ? GAIN_OFF : 0;
        mGainSharingGain[i] = GAIN_OFF;
    }
    // Makes the first ActionTick send these starting gains.
    mSnapshotReady = true;

    CreateStaticAssignments();

    // The full copy makes both records equal, so the dirty flags set during start-up are dropped
    // and the first transfer does not repeat the work. This has to stay after the last change to
    // mShared above.
    mRealTime.CopyMembers(mShared);
    mShared.SetAllDirty(false);
    mRealTime.SetAllDirty(false);
}

cAutoMicMixer::~cAutoMicMixer()
{
    // Runs in the destructor's body, while the members still exist, so they are not destroyed
    // under an object that is still registered.
    Unregister();
}

// The order and sizes of these calls are the layout of the stored settings. With 16 inputs the
// slots take 32 bytes and the switches 16, so the solos begin 48 bytes after the slots do.
// Inserting, moving or resizing an entry shifts what follows, and settings saved earlier would be
// read from the wrong places.
void cAutoMicMixer::TakeCells()
{
    int const n = mNumberOfInputs;
    sCrossThreadMembers& r = mShared;
    r.mAMMChannels.Bind(mCells.Take(2 * size_t(n)), n);
    r.mActiveInputs.Bind(mCells.Take(size_t(n)), n);
    r.mSoloChannel.Bind(mCells.Take(2 * MAX_AMMS), MAX_AMMS);
    r.mMode.Bind(mCells.Take(1), 1);
    // The two filter frequencies and the PAFL source point belong to the mixer object, not to the
    // record. A working copy therefore does not contain them, and a change to them takes effect
    // without a merge.
    mHPFFrequency.Bind(mCells.Take(2), 1);
    mLPFFrequency.Bind(mCells.Take(2), 1);
    r.mGateDepth.Bind(mCells.Take(2), 1);
    r.mHoldTime.Bind(mCells.Take(2), 1);
    r.mAttenPerOpenMic.Bind(mCells.Take(1), 1);
    r.mPriorityLevel.Bind(mCells.Take(2 * size_t(n)), n);
    r.mChairChannel.Bind(mCells.Take(size_t(n)), n);
    r.mChairOverrideGain.Bind(mCells.Take(2), 1);
    r.mBestMicOn.Bind(mCells.Take(MAX_AMMS), MAX_AMMS);
    r.mChairThresholdIndex.Bind(mCells.Take(2), 1);
    r.mBypass.Bind(mCells.Take(MAX_AMMS), MAX_AMMS);
    r.mFollowFaderMode.Bind(mCells.Take(1), 1);
    r.mNumberOfAMMs.Bind(mCells.Take(1), 1);
    mPAFLSourcePoint = mCells.Take(1);
}

// Puts defaults in the stored cells and brings the derived members into line: one mixer over all
// inputs and no input assigned. No dirty flag is raised, because the constructor copies the whole
// record afterwards. Fader gains and mutes are not stored and are not touched.
void cAutoMicMixer::Reset()
{
    sCrossThreadMembers& r = mShared;
    r.mAMMChannels.Fill(EMPTY_SLOT);
    r.mActiveInputs.Fill(0);
    r.mSoloChannel.Fill(NO_SOLO);
    r.mMode.Set(1);
    mHPFFrequency.Set(DEFAULT_HPF_FREQUENCY);
    mLPFFrequency.Set(DEFAULT_LPF_FREQUENCY);
    r.mGateDepth.Set(DEFAULT_GATE_DEPTH);
    r.mHoldTime.Set(DEFAULT_HOLD_TIME);
    r.mAttenPerOpenMic.Set(0);
    r.mPriorityLevel.Fill(0);
    r.mChairChannel.Fill(0);
    r.mChairOverrideGain.Set(DEFAULT_CHAIR_OVERRIDE_GAIN);
    r.mBestMicOn.Fill(1);
    r.mChairThresholdIndex.Set(DEFAULT_CHAIR_THRESHOLD_INDEX);
    r.mBypass.Fill(0);
    r.mFollowFaderMode.Set(1);
    r.mNumberOfAMMs.Set(1);
    *mPAFLSourcePoint = 0;
    r.ReInitialiseAMMChannelIndex();
    r.mAnyAMMActive = false;
    r.mChannelsPerAMM = mNumberOfInputs;
}

// Repairs values one at a time instead of discarding everything. The mixer count is settled first,
// since the block size is divided from it and the repair of the assignments needs that block size.
// The filter frequencies are left as stored, because they are held in range where the filters are
// designed.
void cAutoMicMixer::ValidateStoredSettings(sCrossThreadMembers& r)
{
    int const n = mNumberOfInputs;
    UBYTE const count = r.NumberOfAMMs();
    if (!IsValidNumberOfAMMs(count) || count > n) {
        TRACE_ERR("Invalid number of AMMs: %d", count);
        r.mNumberOfAMMs.Set(1);
    }
    r.mChannelsPerAMM = UBYTE(n / r.NumberOfAMMs());
    if (r.mAttenPerOpenMic.Get() > 2)
        r.mAttenPerOpenMic.Set(0);
    // The index counts from 1, so 0 is as invalid as a value past the table.
    UWORD const index = r.mChairThresholdIndex.Get();
    if (index < 1 || index > CHAIR_THRESHOLDS)
        r.mChairThresholdIndex.Set(DEFAULT_CHAIR_THRESHOLD_INDEX);
    // Switches are kept as 0 or 1.
    auto normalise = [](tValueRun<UBYTE>& run) {
        for (int k = 0; k < run.Count(); ++k)
            run.Set(k, UBYTE(run[k] != 0));
    };
    normalise(r.mActiveInputs);
    normalise(r.mChairChannel);
    normalise(r.mBestMicOn);
    normalise(r.mBypass);
    normalise(r.mMode);
    normalise(r.mFollowFaderMode);
    // The byte is read as signed and only 0, 3, 4 and 7 are accepted; anything else falls back to
    // 0.
    SBYTE const pafl = SBYTE(*mPAFLSourcePoint);
    if (pafl != 0 && pafl != 3 && pafl != 4 && pafl != 7)
        *mPAFLSourcePoint = 0;

    RepairAssignments(r);
    // Comes last because the repair may have switched off the only active input.
    r.CheckAreAnyAMMActive();
}

// Used for stored and recalled settings alike. It needs a valid mixer count and block size, and
// raises no dirty flags, so SetStatus sets them afterwards. With slots 3, 3, 200 on a 16-input
// unit the first 3 stays and the other two slots are emptied.
void cAutoMicMixer::RepairAssignments(sCrossThreadMembers& r)
{
    int const n = mNumberOfInputs;
    // A slot that names no input, or an input another slot already holds, is emptied.
    bool seen[MAX_INPUTS] = {};
    for (int slot = 0; slot < n; ++slot) {
        UWORD const input = r.mAMMChannels[slot];
        if (input == EMPTY_SLOT)
            continue;
        // The range test stands before the lookup, as an input number past the end must not index
        // seen.
        if (input >= n || seen[input])
            r.mAMMChannels.Set(slot, EMPTY_SLOT);
        else
            seen[input] = true;
    }
    r.ReCalculateAMMChannelIndex();
    // Switches and solos only on inputs that take part.
    for (int i = 0; i < n; ++i)
        if (!r.IsAssigned(i)) {
            // Switches are cleared before the solos are checked, because a solo is valid only on
            // an active input.
            r.mActiveInputs.Set(i, 0);
            r.mChairChannel.Set(i, 0);
        }
    for (int m = 0; m < MAX_AMMS; ++m) {
        SWORD const solo = r.mSoloChannel[m];
        // A solo has to name an input of the same mixer. Mixers beyond the count in use own no
        // input, so theirs are cleared as well. The range tests keep a negative or too large
        // number from indexing the mixer table.
        bool const valid = solo >= 0 && solo < n && r.mInputAMMNumber[solo] == m && r.IsActive(solo);
        if (!valid)
            r.mSoloChannel.Set(m, NO_SOLO);
    }
}

void cAutoMicMixer::CreateStaticAssignments()
{
    if (!gSystemBuilder)
        return;
    // Links the main mixer's mute and total gain of an input to this object's own parameters.
    // Changes then arrive through ParameterMessage as MIXER_MUTE + i and FADER_GAIN + i, like any
    // other setting.
    for (int i = 0; i < mNumberOfInputs; ++i) {
        sParameterLinkingCommand mute(cMixer::OBJECT_NAME, UWORD(cMixer::INPUT_MUTE + i), OBJECT_NAME,
                                      UWORD(PARAMETER_BASE + MIXER_MUTE + i), true);
        gSystemBuilder->AddLinkCommandToList(mute, false);
        sParameterLinkingCommand gain(cMixer::OBJECT_NAME, UWORD(cMixer::INPUT_TOTAL + i), OBJECT_NAME,
                                      UWORD(PARAMETER_BASE + FADER_GAIN + i), true);
        gSystemBuilder->AddLinkCommandToList(gain, false);
    }
}

// The stored word, not hertz; UWORDToFreq converts it where the filters are designed.
UWORD cAutoMicMixer::GetHPFFrequency() const
{
    return mHPFFrequency.Get();
}

UWORD cAutoMicMixer::GetLPFFrequency() const
{
    return mLPFFrequency.Get();
}

SBYTE cAutoMicMixer::GetPAFLSourcePoint() const
{
    return SBYTE(*mPAFLSourcePoint);
}

// Index 4 reads entry 3, which is -8704. Index 0 is raised to 1 and reads -5120.
SWORD cAutoMicMixer::LookUpChairThreshold(UWORD index)
{
    // Counting from 1; an index outside the table (which no setter stores) reads its ends.
    int const k = std::max(1, std::min<int>(index, CHAIR_THRESHOLDS)) - 1;
    return ChairThresholdLookUp[k];
}

// ---------------------------------------------------------------------------------------
// The hand-over

std::unique_ptr<cAutoMicMixer::sCrossThreadMembers> cAutoMicMixer::WorkingCopy()
{
    // The real-time half clears the record's dirty flags when it pulls, so even a copy
    // reads the record under the state lock.
    tLock state(mStateLock);
    // The lock is held only while copying. The caller then edits its own memory without it and
    // hands the result back through MergeAndFlush.
    return std::unique_ptr<sCrossThreadMembers>(new sCrossThreadMembers(mShared));
}

// Settings go across in any case, tables only where the copy's flags are set. The state lock is
// released before the flush lock is taken, so this method does not hold both. The copy's flags are
// used up by the merge.
void cAutoMicMixer::MergeAndFlush(sCrossThreadMembers& copy)
{
    {
        tLock state(mStateLock);
        sCrossThreadMembers::GetDirtyMembers(mShared, copy);
    }
    FlushDataToUSBFromSyscall();
}

void cAutoMicMixer::FlushDataToUSBFromSyscall()
{
    tLock flush(mFlushLock);
    // Only marks that there is something to flush; nothing is written here.
    mFlushPending = true;
}

// ---------------------------------------------------------------------------------------
// Operations of the message half on a record

bool cAutoMicMixer::IsStereoInput(int input) const
{
    // Neighbouring inputs form a pair: inputs 4 and 5 both give pair 2.
    return mConfiguration.IsInputStereoPair(input / 2);
}

// Takes the inputs of stereo pairs out of the automatic mixers, along with their switch, chair
// role, priority and solo. Unlike RepairAssignments it raises the dirty flags itself, so it can be
// used on a working copy.
void cAutoMicMixer::ValidateInputStereoStatusOnSyscall(sCrossThreadMembers& r)
{
    for (int i = 0; i < mNumberOfInputs; ++i) {
        if (!r.IsAssigned(i) || !IsStereoInput(i))
            continue;
        // The mixer number is read now because UnSetAMMChannel erases it, and without it the solo
        // could not be found.
        UBYTE const mixer = r.mInputAMMNumber[i];
        if (mixer < MAX_AMMS && r.mSoloChannel[mixer] == i) {
            r.mSoloChannel.Set(mixer, NO_SOLO);
            r.mSoloChannelDirty = true;
        }
        r.mActiveInputs.Set(i, 0);
        r.mChairChannel.Set(i, 0);
        r.mPriorityLevel.Set(i, 0);
        r.mActiveInputsDirty = r.mChairChannelDirty = r.mPriorityLevelDirty = true;
        r.UnSetAMMChannel(r.mAMMChannelIndex[i], UBYTE(i));
    }
    r.CheckAreAnyAMMActive();
}

// Closes the gaps in the slot table so that a mixer's inputs can be walked without skipping empty
// slots. With blocks of 4, if slots 4 to 7 hold 9, empty, 2, empty, then entries 4 and 5 become 9
// and 2 and the count of mixer 1 is 2. The list keeps the block's start, so mixers do not overlap.
void cAutoMicMixer::UpdateInputsToProcessOnSyscall(sCrossThreadMembers& r)
{
    int const perAMM = r.mChannelsPerAMM;
    std::fill(std::begin(r.mInputsToProcess), std::end(r.mInputsToProcess), EMPTY_SLOT);
    std::fill(std::begin(r.mNumberOfInputsToProcess), std::end(r.mNumberOfInputsToProcess), 0);
    for (int m = 0; m < r.NumberOfAMMs() && m < MAX_AMMS; ++m) {
        int const first = m * perAMM;
        int count = 0;
        for (int k = 0; k < perAMM && first + k < mNumberOfInputs; ++k) {
            UWORD const input = r.mAMMChannels[first + k];
            if (input < mNumberOfInputs)
                r.mInputsToProcess[first + count++] = UBYTE(input);
        }
        r.mNumberOfInputsToProcess[m] = UBYTE(count);
    }
    r.mInputsToProcessDirty = true;
    r.mNumberOfInputsToProcessDirty = true;
}

// Designs both filters from the frequencies held by the mixer object, not from a record. A new
// frequency must therefore be stored before this is called, as SetStatus does.
void cAutoMicMixer::UpdateAndCalculateSCCoeffsOnSyscall()
{
    // The designs check nothing: the frequencies are held inside the range every unit
    // filter is designed in (a word may name up to 76 kHz, past half the sample rate).
    cBiquadFunctions const designs;
    double const hpf = std::max(cBiquadFunctions::MIN_FREQUENCY,
                                std::min(cBiquadFunctions::MAX_FREQUENCY, UWORDToFreq(GetHPFFrequency())));
    double const lpf = std::max(cBiquadFunctions::LPF_LOWER_FREQ_LIMIT,
                                std::min(cBiquadFunctions::MAX_FREQUENCY, UWORDToFreq(GetLPFFrequency())));
    double const q = cBiquadFunctions::Q_BUTTERWORTH_12;
    double const s = 1.0;
    // The sample period and the sample rate below describe the same clock and must be changed
    // together.
    double const t = 1.0 / 96000.0;
    double const fs = 96000.0;
    sBiquadCoeffs high, low;
    designs.HPF(q, hpf, s, t, fs, high.b0, high.b1, high.b2, high.a1, high.a2);
    designs.LPF(q, lpf, s, t, fs, low.b0, low.b1, low.b2, low.a1, low.a2);
    if (!mInputProcessor)
        return;
    auto write = [&](UWORD base, sBiquadCoeffs const& c) {
        sBiquadWords const w = cBiquadFunctions::ToWords(c);
        // The words are written in the order b2, b1, b0, a2, a1 to consecutive addresses, which
        // differs from the order in which the designs return them.
        SLONG const words[NUMBER_OF_COEFFS_PER_BIQUAD] = {w.b2, w.b1, w.b0, w.a2, w.a1};
        for (int k = 0; k < NUMBER_OF_COEFFS_PER_BIQUAD; ++k)
            mInputProcessor->WriteConstantsMemoryAsULONG(UWORD(base + k), ULONG(words[k]));
    };
    write(SC_HPF_BASE_ADDRESS, high);
    write(SC_LPF_BASE_ADDRESS, low);
}

// A mute wins over the fader. Without a mute, the fader gain counts only in follow mode; otherwise
// the input passes at 0. The result goes straight to the hardware, whether or not the record has
// been merged.
void cAutoMicMixer::CalculateAMMInputGainFromLocal(int input, sCrossThreadMembers const& r)
{
    bool const muted = r.mChannelMute[input];
    bool const follow = r.mFollowFaderMode.Get() != 0;
    SWORD const gain = muted ? SILENCE : (follow ? r.mAMMFaderGain[input] : SWORD(0));
    ULONG coefficient = ULONG(COEFF_LOOKUP.GetCoeffS3d24(gain, false));
    // A followed fader below the lowest open gain closes the input completely rather than leaving
    // the small coefficient from the table.
    if (!muted && follow && gain < cCoeffLookup::LOWEST_OPEN_GAIN)
        coefficient = 0;
    if (mInputProcessor)
        mInputProcessor->WriteCoefficientMemory(UWORD(mChannelBaseAddress[input] + INPUT_GAIN_ADDRESS_OFFSET),
                                                coefficient);
}

// Writes the gain it is given to the same address as CalculateAMMInputGainFromLocal, without
// looking at mute or follow mode, so the caller must have taken both into account.
void cAutoMicMixer::WriteAMMInputGainFromLocal(SWORD gain, int input)
{
    ULONG const coefficient =
        gain < cCoeffLookup::LOWEST_OPEN_GAIN ? 0 : ULONG(COEFF_LOOKUP.GetCoeffS3d24(gain, false));
    if (mInputProcessor)
        mInputProcessor->WriteCoefficientMemory(UWORD(mChannelBaseAddress[input] + INPUT_GAIN_ADDRESS_OFFSET),
                                                coefficient);
}

// Rebuilds what is derived from the settings after they changed as a block. The active counts are
// only zeroed here, so ResetActiveInputStateOnSyscall has to follow and count again; in the
// reverse order the counts would be lost.
void cAutoMicMixer::ResetIntermediatesOnSyscall(sCrossThreadMembers& r)
{
    r.mChairThreshold = LookUpChairThreshold(r.mChairThresholdIndex.Get());
    std::fill(std::begin(r.mActiveInputCount), std::end(r.mActiveInputCount), 0);
    r.mActiveInputCountDirty = true;
    r.mResetIntermediates = true;
    UpdateInputsToProcessOnSyscall(r);
    UpdateAndCalculateSCCoeffsOnSyscall();
}

// Recounts the active inputs per mixer and puts the gains in their starting state. In all three
// cases the previous gain is set to the opposite of the send gain, off against 0, so the two
// differ for the input. Active inputs of a bypassed mixer are counted too.
void cAutoMicMixer::ResetActiveInputStateOnSyscall(sCrossThreadMembers& r)
{
    std::fill(std::begin(r.mActiveInputCount), std::end(r.mActiveInputCount), 0);
    for (int i = 0; i < mNumberOfInputs; ++i) {
        if (r.IsActive(i) && r.IsAssigned(i)) {
            UBYTE const mixer = r.mInputAMMNumber[i];
            if (mixer < MAX_AMMS)
                ++r.mActiveInputCount[mixer];
            // An input of a bypassed mixer passes at 0 dB, as when it is turned on there.
            if (r.TreatInputChannelAsBypassedAMM(i)) {
                r.SetSendGain(i, 0);
                r.SetPrevSendGain(i, GAIN_OFF);
            } else {
                r.SetSendGain(i, GAIN_OFF);
                r.SetPrevSendGain(i, 0);
            }
        } else {
            r.SetSendGain(i, 0);
            r.SetPrevSendGain(i, GAIN_OFF);
        }
    }
    r.mActiveInputCountDirty = true;
    // Uses the record passed in, so a working copy's follow mode reaches the hardware before the
    // merge.
    for (int i = 0; i < mNumberOfInputs; ++i)
        CalculateAMMInputGainFromLocal(i, r);
}

// Reads the shared record, so a changed assignment has to be merged before this is called. A slot
// takes one byte here, against a word in the status record; the limit to EMPTY_SLOT keeps a larger
// word from being cut down to a number that looks like an input.
void cAutoMicMixer::SendAMMChannelsMessageOnSyscall()
{
    QByteArray table(mNumberOfInputs, '\0');
    for (int slot = 0; slot < mNumberOfInputs; ++slot)
        table[slot] = char(UBYTE(std::min<UWORD>(mShared.mAMMChannels[slot], EMPTY_SLOT)));
    Inform(AMM_CHANNELS, table);
}

// ---------------------------------------------------------------------------------------
// Messages

bool cAutoMicMixer::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    int const n = mNumberOfInputs;
    // The value is read only if the message is long enough, and 0 stands in otherwise. That 0 is
    // not applied, because apply checks the same flag before calling the setter.
    bool const hasByte = HasByte(message);
    bool const hasWord = HasWord(message);
    UBYTE const byte = hasByte ? message.GetDataBufferUBYTE(0) : 0;
    UWORD const word = hasWord ? message.GetDataBufferUWORD(0) : 0;
    // A value too short for its parameter changes nothing and is not passed on.
    auto apply = [&](bool hasValue, auto&& set) {
        if (hasValue) {
            set();
        } else {
            TRACE_ERR("AMM - parameter %d without its value (%d bytes)", int(parameter), int(message.GetLength()));
            DoNotEcho();
        }
        return true;
    };

    switch (parameter) {
    case OUTPUT_GAINS: return false;   // read-only
    case NUMBER_OF_AMMS: return apply(hasByte, [&] { SetNumberOfAMMsOnSyscall(message); });
    case AMM_CHANNELS: SetAMMChannelsOnSyscall(message); return true;
    case GATE_DEPTH: return apply(hasWord, [&] { SetGateDepth(word); });
    case HOLD_TIME: return apply(hasWord, [&] { SetHoldTime(word); });
    case ATTENUATION_PER_OPEN_MIC: return apply(hasByte, [&] { SetAttenuationPerOpenMic(byte); });
    case MODE: return apply(hasByte, [&] { SetMode(UBYTEToBool(byte)); });
    case HPF_FREQUENCY: return apply(hasWord, [&] { SetHPFFreq(word); });
    case LPF_FREQUENCY: return apply(hasWord, [&] { SetLPFFreq(word); });
    case CHAIR_OVERRIDE_GAIN: return apply(hasWord, [&] { SetChairOverrideGain(word); });
    case CHAIR_THRESHOLD: return apply(hasWord, [&] { SetChairThreshold(word); });
    case FOLLOW_FADER_MODE: return apply(hasByte, [&] { SetFollowFaderMode(UBYTEToBool(byte)); });
    case PAFL_SOURCE_POINT: return apply(hasByte, [&] { SetAMMInputPAFLSource(SBYTE(byte)); });
    default: break;
    }

    // Per-input and per-mixer ranges. An index beyond this unit's inputs is not ours and is
    // not passed on.
    int index = 0;
    // Leaves the offset in index as a side effect, and the setters below use it. For ACTIVE + 5 it
    // becomes 5. Ranges are tested at full size, so an input this unit lacks still matches its own
    // range and is refused by the index < n test there.
    auto in = [&](UWORD first, int size) {
        index = parameter - first;
        return parameter >= first && index < size;
    };
    if (in(ACTIVE, MAX_INPUTS))
        return index < n && apply(hasByte, [&] { SetActiveIPsOnSyscall(index, UBYTEToBool(byte)); });
    if (in(PRIORITY_LEVEL, MAX_INPUTS))
        return index < n && apply(hasWord, [&] { SetPriorityLevel(index, word); });
    if (in(SOLO, MAX_INPUTS))
        return index < n && apply(hasByte, [&] { SetChannelSoloFromMessage(index, UBYTEToBool(byte)); });
    if (in(CHAIR, MAX_INPUTS))
        return index < n && apply(hasByte, [&] { SetChairChannelFromMessage(index, UBYTEToBool(byte)); });
    // Mixer settings are accepted for all MAX_AMMS mixers, including those beyond the count in
    // use, so they are in place if the count is raised.
    if (in(BEST_MIC_ON, MAX_AMMS))
        return apply(hasByte, [&] { SetBMO(index, UBYTEToBool(byte)); });
    if (in(RELAY, MAX_INPUTS))
        return index < n;   // passed on as it came
    if (in(BYPASS, MAX_AMMS))
        return apply(hasByte, [&] { SetBypass(index, UBYTEToBool(byte)); });
    if (in(EFFECTIVE_MUTE, MAX_INPUTS))
        return false;   // read-only
    if (in(FADER_GAIN, MAX_INPUTS))
        return index < n && apply(hasWord, [&] { SetAMMFaderGain(index, word); });
    // Both mutes go to the same setter, whose last argument tells the second mute from the
    // mixer's. They stay separate sources, so releasing one need not release the other.
    if (in(SECOND_MUTE, MAX_INPUTS))
        return index < n && apply(hasByte, [&] { SetChannelMute(index, UBYTEToBool(byte), true); });
    if (in(MIXER_MUTE, MAX_INPUTS))
        return index < n && apply(hasByte, [&] { SetChannelMute(index, UBYTEToBool(byte), false); });
    return false;
}

// Gives the current value in the form in which the setters receive it. Ranges are checked against
// this unit's inputs, so a higher input gets no answer. Fader gains, the two mute sources and the
// slot table have no case here and return false.
bool cAutoMicMixer::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    sCrossThreadMembers const& r = mShared;
    int const n = mNumberOfInputs;
    auto in = [&](UWORD first, int count, int& index) {
        index = parameter - first;
        return parameter >= first && index < count;
    };
    int i = 0;
    switch (parameter) {
    case OUTPUT_GAINS:
        // Packing clears the snapshot's ready flag, hence the cast. Being forced, a question gets
        // the latest gains even when they were already sent.
        return const_cast<cAutoMicMixer*>(this)->PackOutputGainMessage(true, value);
    case NUMBER_OF_AMMS: value.Byte(r.NumberOfAMMs()); return true;
    case GATE_DEPTH: value.Word(GainToUWORD(r.mGateDepth.Get())); return true;
    case HOLD_TIME: value.Word(r.mHoldTime.Get()); return true;
    case ATTENUATION_PER_OPEN_MIC: value.Byte(r.mAttenPerOpenMic.Get()); return true;
    case MODE: value.Byte(UBYTE(r.mMode.Get() != 0)); return true;
    case HPF_FREQUENCY: value.Word(GetHPFFrequency()); return true;
    case LPF_FREQUENCY: value.Word(GetLPFFrequency()); return true;
    case CHAIR_OVERRIDE_GAIN: value.Word(GainToUWORD(r.mChairOverrideGain.Get())); return true;
    case CHAIR_THRESHOLD: value.Word(ChairThresholdWord(r.mChairThresholdIndex.Get())); return true;
    case FOLLOW_FADER_MODE: value.Byte(UBYTE(r.mFollowFaderMode.Get() != 0)); return true;
    case PAFL_SOURCE_POINT: value.Byte(UBYTE(GetPAFLSourcePoint())); return true;
    default: break;
    }
    if (in(ACTIVE, n, i)) {
        value.Byte(UBYTE(r.IsActive(i)));
        return true;
    }
    if (in(PRIORITY_LEVEL, n, i)) {
        value.Word(GainToUWORD(r.mPriorityLevel[i]));
        return true;
    }
    if (in(SOLO, n, i)) {
        value.Byte(UBYTE(ChannelIsSoloedOnSyscall(r, i)));
        return true;
    }
    if (in(CHAIR, n, i)) {
        value.Byte(UBYTE(r.IsChair(i)));
        return true;
    }
    if (in(BEST_MIC_ON, MAX_AMMS, i)) {
        value.Byte(UBYTE(r.BestMicOn(i)));
        return true;
    }
    if (in(RELAY, n, i)) {
        // Relay values are passed on without being stored, so the answer is a fixed 0 gain.
        value.Word(GainToUWORD(0));
        return true;
    }
    if (in(BYPASS, MAX_AMMS, i)) {
        value.Byte(UBYTE(r.Bypassed(i)));
        return true;
    }
    if (in(EFFECTIVE_MUTE, n, i)) {
        value.Byte(UBYTE(r.mChannelMute[i]));
        return true;
    }
    return false;
}

// The slot table needs its own branch because ParameterValue has no answer for it. Other
// parameters take the base class's way.
void cAutoMicMixer::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    // The table goes to every linked object, so they all see the same assignment.
    if (sourceMethod == PARAMETER_BASE + AMM_CHANNELS) {
        SendAMMChannelsMessageOnSyscall();
        return;
    }
    cProcessingObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
}

// ---------------------------------------------------------------------------------------
// Output gains

bool cAutoMicMixer::PackOutputGainMessage(bool force, cRecordWriter& value)
{
    SWORD gains[MAX_INPUTS];
    {
        tLock lock(mGainLock);
        if (!mSnapshotReady && !force)
            return false;
        // The gains are copied out under the lock and written to the record after it, which keeps
        // the wait short for whoever fills the snapshot.
        std::copy(std::begin(mOutputGainSnapshot), std::end(mOutputGainSnapshot), gains);
        mSnapshotReady = false;
    }
    value.Reserve(2 * mNumberOfInputs);
    for (int i = 0; i < mNumberOfInputs; ++i)
        value.SignedWord(gains[i]);
    return true;
}

void cAutoMicMixer::ActionTick()
{
    cRecordWriter gains;
    if (PackOutputGainMessage(false, gains))
        Inform(OUTPUT_GAINS, gains.Bytes());
}

// ---------------------------------------------------------------------------------------
// Status

bool cAutoMicMixer::GetStatusRecord(cRecordWriter& record) const
{
    sCrossThreadMembers const& r = mShared;
    int const n = mNumberOfInputs;
    record.Reserve(StatusLength(n));
    record.Byte(AMM_VERSION2);
    record.Byte(UBYTE(n));
    for (int i = 0; i < n; ++i)
        record.Byte(UBYTE(r.IsActive(i)));
    for (int m = 0; m < MAX_AMMS; ++m)
        record.SignedWord(r.mSoloChannel[m]);
    record.Byte(r.NumberOfAMMs());
    for (int slot = 0; slot < n; ++slot)
        record.Word(r.mAMMChannels[slot]);
    record.Byte(UBYTE(r.mMode.Get() != 0));
    record.Word(GetHPFFrequency());
    record.Word(GetLPFFrequency());
    record.Word(GainToUWORD(r.mGateDepth.Get()));
    // Twice the hold time, held to the word.
    record.Word(UWORD(std::min<int>(2 * r.mHoldTime.Get(), 0xFFFF)));
    record.Byte(r.mAttenPerOpenMic.Get());
    for (int i = 0; i < n; ++i)
        record.Word(GainToUWORD(r.mPriorityLevel[i]));
    for (int i = 0; i < n; ++i)
        record.Byte(UBYTE(r.IsChair(i)));
    record.Word(GainToUWORD(r.mChairOverrideGain.Get()));
    for (int m = 0; m < MAX_AMMS; ++m)
        record.Byte(UBYTE(r.BestMicOn(m)));
    record.Word(ChairThresholdWord(r.mChairThresholdIndex.Get()));
    for (int m = 0; m < MAX_AMMS; ++m)
        record.Byte(UBYTE(r.Bypassed(m)));
    record.Byte(UBYTE(r.mFollowFaderMode.Get() != 0));
    return true;
}

// Fills a record that the caller can throw away, since a refusal may come after some fields are
// already set. The frequencies go to separate variables because they have no place in the record.
// Dirty flags and derived tables are left to the caller.
bool cAutoMicMixer::ReadStatus(cTWNetMessage const& message, sCrossThreadMembers& r, UWORD& hpf, UWORD& lpf) const
{
    int const n = mNumberOfInputs;
    cRecordReader reader(message);
    UBYTE const version = reader.Byte();
    if (reader.Failed()) {
        TRACE_ERR("AMM - status record without its version");
        return false;
    }
    int length = 0;
    if (version == AMM_VERSION1) {
        // A version 1 record carries no input count, so it is accepted only by a unit of full
        // size. Version 2 names its count, which must match exactly.
        if (n != MAX_INPUTS)
            return false;   // a 64-input unit's record
        length = Version1StatusLength(n);
    } else if (version == AMM_VERSION2) {
        UBYTE const inputs = reader.Byte();
        if (reader.Failed() || inputs != n)
            return false;   // another unit type's record
        length = StatusLength(n);
    } else {
        TRACE_ERR("AMM - Mismatch version numbers");
        return false;
    }
    // The whole length is checked before the first setting is read. A longer record is accepted
    // and its extra bytes are ignored.
    if (message.GetLength() < length) {
        TRACE_ERR("AMM - status record of %d bytes is too short (%d)", int(message.GetLength()), length);
        return false;
    }

    for (int i = 0; i < n; ++i)
        r.mActiveInputs.Set(i, UBYTE(UBYTEToBool(reader.Byte())));
    for (int m = 0; m < MAX_AMMS; ++m)
        r.mSoloChannel.Set(m, reader.SignedWord());
    UBYTE const count = reader.Byte();
    // A bad count refuses the whole record, unlike the smaller faults below. The slots cannot be
    // divided among mixers without it, and a count of 0 would later be a divisor.
    if (!IsValidNumberOfAMMs(count) || count > n) {
        TRACE_ERR("Invalid number of AMMs: %d", count);
        return false;
    }
    r.mNumberOfAMMs.Set(count);
    for (int slot = 0; slot < n; ++slot) {
        UWORD const input = reader.Word();
        if (input >= n && input != EMPTY_SLOT)
            TRACE_ERR("Invalid input number: %d", input);
        // An unknown input number costs only its slot. Duplicates are still let through here and
        // are removed by RepairAssignments.
        r.mAMMChannels.Set(slot, input < n ? input : UWORD(EMPTY_SLOT));
    }
    r.mMode.Set(UBYTE(UBYTEToBool(reader.Byte())));
    hpf = reader.Word();
    lpf = reader.Word();
    r.mGateDepth.Set(UWORDToGain(reader.Word()));
    r.mHoldTime.Set(UWORD(reader.Word() / 2));
    // An attenuation out of range leaves the value the copy already had, and so does a wrong
    // threshold index below.
    UBYTE const attenuation = reader.Byte();
    if (attenuation <= 2)
        r.mAttenPerOpenMic.Set(attenuation);
    else
        TRACE_ERR("Unhandled mAttenPerOpenMic: %d", attenuation);
    for (int i = 0; i < n; ++i)
        r.mPriorityLevel.Set(i, UWORDToGain(reader.Word()));
    for (int i = 0; i < n; ++i)
        r.mChairChannel.Set(i, UBYTE(UBYTEToBool(reader.Byte())));
    r.mChairOverrideGain.Set(UWORDToGain(reader.Word()));
    for (int m = 0; m < MAX_AMMS; ++m)
        r.mBestMicOn.Set(m, UBYTE(UBYTEToBool(reader.Byte())));
    // The word 32816 gives 48 / 16 = 3. Words between two steps round down, so 32824 gives 3 as
    // well, and anything below 32784 ends at 0 or less and is rejected.
    int const index = (int(reader.Word()) - 32768) / 16;
    if (index >= 1 && index <= CHAIR_THRESHOLDS)
        r.mChairThresholdIndex.Set(UWORD(index));
    else
        TRACE_ERR("AMM - invalid chair threshold index: %d", index);
    for (int m = 0; m < MAX_AMMS; ++m)
        r.mBypass.Set(m, UBYTE(UBYTEToBool(reader.Byte())));
    r.mFollowFaderMode.Set(UBYTE(UBYTEToBool(reader.Byte())));
    return !reader.Failed();
}

// Applies a recalled record to a working copy, so the shared record changes in one merge or not at
// all. Input gains and filter coefficients are written to the hardware on the way, before the
// merge.
bool cAutoMicMixer::SetStatus(cTWNetMessage const& message, bool ignoreFilter)
{
    (void)ignoreFilter;   // 14 under the recall filter never gets here
    std::unique_ptr<sCrossThreadMembers> copy = WorkingCopy();
    sCrossThreadMembers& r = *copy;
    UWORD hpf = 0, lpf = 0;
    if (!ReadStatus(message, r, hpf, lpf))
        return true;   // refused as a whole: the copy goes, nothing changed

    // Stored before ResetIntermediatesOnSyscall, which designs the side-chain filters from these
    // two values.
    mHPFFrequency.Set(hpf);
    mLPFFrequency.Set(lpf);

    int const n = mNumberOfInputs;
    // Has to follow the new mixer count at once, because the repair works out an input's mixer
    // from it.
    r.mChannelsPerAMM = UBYTE(n / r.NumberOfAMMs());
    // The same repairs as for stored settings.
    RepairAssignments(r);
    // Neither ReadStatus nor the repair raises flags. Without these lines the merge would take
    // over the settings and leave the recalled tables behind in the copy.
    r.mAMMChannelsDirty = r.mActiveInputsDirty = r.mSoloChannelDirty = r.mPriorityLevelDirty = true;
    r.mBestMicOnDirty = r.mBypassDirty = r.mChairChannelDirty = true;
    r.mAllSendGainsDirty = true;

    // Stereo inputs leave first, so the process lists and the active counts that follow no longer
    // include them.
    ValidateInputStereoStatusOnSyscall(r);
    ResetIntermediatesOnSyscall(r);
    ResetActiveInputStateOnSyscall(r);
    MergeAndFlush(r);
    // Reads the shared record, so it has to come after the merge or it would announce the old
    // values.
    InformAfterStatus();
    return true;
}

// Announces the recalled settings one parameter at a time, because repairs may have changed what
// the record contained. The mixer count goes out before the slot table, whose division into blocks
// depends on it. The hold time is sent as stored, not doubled as in the status record.
void cAutoMicMixer::InformAfterStatus()
{
    sCrossThreadMembers const& r = mShared;
    int const n = mNumberOfInputs;
    for (int i = 0; i < n; ++i) {
        InformByte(UWORD(ACTIVE + i), UBYTE(r.IsActive(i)));
        InformByte(UWORD(SOLO + i), UBYTE(ChannelIsSoloedOnSyscall(r, i)));
    }
    InformByte(NUMBER_OF_AMMS, r.NumberOfAMMs());
    SendAMMChannelsMessageOnSyscall();
    InformByte(MODE, UBYTE(r.mMode.Get() != 0));
    InformWord(HPF_FREQUENCY, GetHPFFrequency());
    InformWord(LPF_FREQUENCY, GetLPFFrequency());
    InformGain(GATE_DEPTH, r.mGateDepth.Get());
    InformWord(HOLD_TIME, r.mHoldTime.Get());
    InformByte(ATTENUATION_PER_OPEN_MIC, r.mAttenPerOpenMic.Get());
    for (int i = 0; i < n; ++i)
        InformGain(UWORD(PRIORITY_LEVEL + i), r.mPriorityLevel[i]);
    for (int i = 0; i < n; ++i)
        InformByte(UWORD(CHAIR + i), UBYTE(r.IsChair(i)));
    InformGain(CHAIR_OVERRIDE_GAIN, r.mChairOverrideGain.Get());
    for (int m = 0; m < MAX_AMMS; ++m)
        InformByte(UWORD(BEST_MIC_ON + m), UBYTE(r.BestMicOn(m)));
    InformWord(CHAIR_THRESHOLD, ChairThresholdWord(r.mChairThresholdIndex.Get()));
    for (int m = 0; m < MAX_AMMS; ++m)
        InformByte(UWORD(BYPASS + m), UBYTE(r.Bypassed(m)));
    InformByte(FOLLOW_FADER_MODE, UBYTE(r.mFollowFaderMode.Get() != 0));
}
