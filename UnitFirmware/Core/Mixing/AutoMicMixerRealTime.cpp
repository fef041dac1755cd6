// The automatic mic mixer's real-time half, on the unit's hardware tick: it takes over what
// the message half changed, reads the two AMM levels of every input, runs each mixer in
// NOM gating or gain-sharing mode and writes the AMM gain of every input whose gain changed.
// It touches only its own record and working state, the meter table and the input
// processor; it allocates nothing and holds a lock only while it copies.
#include "UnitFirmware/Core/Mixing/AutoMicMixer.h"

#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/MeteringDriver.h"
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/ProcessorConstantTables.h"

#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <algorithm>
#include <cmath>

namespace {

// Levels below which the mixer treats an input as silent.
constexpr SWORD BEST_MIC_THRESHOLD = -18431;        // just above -72 dB
constexpr SWORD ADAPTIVE_THRESHOLD = -2559;         // just above -10 dB
constexpr SWORD BIAS_FLOOR = -16383;                // -64 dB
constexpr SWORD GAIN_SHARING_FLOOR = -16384;
constexpr SWORD BEST_MIC_BIAS = 512;                // 2 dB for the current best microphone
constexpr SLONG GAIN_SHARING_HOLD_BAND = 1536;      // a fall of less than 6 dB is not taken
constexpr double ATTENUATION_FACTORS[3] = {-768.0, -1152.0, -1536.0};

// A raw 24-bit AMM level in 1/256 dB: its top 15 bits through the meter lookup (at or
// above full scale 0 dB), silence for off.
SWORD MeterLevel(ULONG raw)
{
    ULONG const value = raw >> 6;
    SWORD const level = value > 32767 ? SWORD(0) : gMeterTodBLookup[int(value / 2)];
    return level == GAIN_OFF ? cAutoMicMixer::SILENCE : level;
}

} // namespace

void cAutoMicMixer::TickEvent()
{
    {
        tLock flush(mFlushLock);
        if (mFlushPending) {
            {
                tLock state(mStateLock);
                if (mShared.mAnyAMMActive || mShared.mSendGainsChanged) {
                    sCrossThreadMembers::GetDirtyMembers(mRealTime, mShared);
                } else {
                    mRealTime.mAnyAMMActive = false;
                    mRealTime.mSendGainsChanged = false;
                }
            }
            mFlushPending = false;
        }
    }

    sCrossThreadMembers& r = mRealTime;
    if (!r.mAnyAMMActive) {
        if (r.mSendGainsChanged)
            SendGainControlMessageToFPGAOnUSB();
        return;
    }
    if (r.mResetIntermediates) {
        r.mResetIntermediates = false;
        ResetWorkingStateOnUSB();
    }
    ReadLevelsOnUSB();
    int const mixers = std::min<int>(r.NumberOfAMMs(), MAX_AMMS);
    bool const nom = r.mMode.Get() != 0;
    for (int m = 0; m < mixers; ++m) {
        if (nom) {
            UpdateLastOpenChannelOnUSB(m);
            NOMCalcOnUSB(m);
        } else {
            DGCalcOnUSB(m);
        }
    }
    SendGainControlMessageToFPGAOnUSB();
}

void cAutoMicMixer::ResetWorkingStateOnUSB()
{
    std::fill(std::begin(mHoldCounter), std::end(mHoldCounter), 0);
    std::fill(std::begin(mSideChainLevel), std::end(mSideChainLevel), 0);
    std::fill(std::begin(mGateOpen), std::end(mGateOpen), false);
    std::fill(std::begin(mThresholdLevel), std::end(mThresholdLevel), 0);
    std::fill(std::begin(mOpenChairCount), std::end(mOpenChairCount), 0);
    std::fill(std::begin(mBestMic), std::end(mBestMic), 0);
    std::fill(std::begin(mLastOpenInput), std::end(mLastOpenInput), NO_LAST_OPEN_INPUT);
}

void cAutoMicMixer::ReadLevelsOnUSB()
{
    for (int i = 0; i < mNumberOfInputs; ++i) {
        if (!mMeteringDriver) {
            mThresholdLevel[i] = mSideChainLevel[i] = SILENCE;
            continue;
        }
        mThresholdLevel[i] = MeterLevel(mMeteringDriver->GetInputMeter(THRESHOLD_METER_SET, ULONG(i)));
        mSideChainLevel[i] = MeterLevel(mMeteringDriver->GetInputMeter(SIDE_CHAIN_METER_SET, ULONG(i)));
    }
}

namespace {

// A mixer's inputs: its occupied slots in slot order, from its first slot.
struct sMixerList {
    UBYTE const* mInputs;
    int mCount;
};

sMixerList ListOf(cAutoMicMixer::sCrossThreadMembers const& r, int mixer)
{
    int const first = mixer * r.mChannelsPerAMM;
    int count = std::min<int>(r.mNumberOfInputsToProcess[mixer], r.mChannelsPerAMM);
    count = std::max(0, std::min(count, cAutoMicMixer::MAX_INPUTS - first));
    return {r.mInputsToProcess + first, count};
}

} // namespace

void cAutoMicMixer::UpdateLastOpenChannelOnUSB(int mixer)
{
    sCrossThreadMembers const& r = mRealTime;
    SWORD& last = mLastOpenInput[mixer];
    auto lowestActive = [&]() -> SWORD {
        if (r.mActiveInputCount[mixer] == 0)
            return NO_LAST_OPEN_INPUT;
        for (int i = 0; i < mNumberOfInputs; ++i)
            if (r.IsActive(i) && r.mInputAMMNumber[i] == mixer)
                return SWORD(i);
        return NO_LAST_OPEN_INPUT;
    };
    // An input that is off, or that has left this mixer, can no longer stand for it.
    bool const gone = last != NO_LAST_OPEN_INPUT &&
                      (last >= mNumberOfInputs || !r.IsActive(last) || r.mInputAMMNumber[last] != mixer);
    if (gone || last == NO_LAST_OPEN_INPUT)
        last = lowestActive();
}

int cAutoMicMixer::NOMCalcOnUSB(int mixer)
{
    sCrossThreadMembers& r = mRealTime;
    sMixerList const list = ListOf(r, mixer);
    bool const bestMicOn = r.BestMicOn(mixer);

    for (int k = 0; k < list.mCount; ++k) {
        int const i = list.mInputs[k];
        if (i >= mNumberOfInputs || !r.IsActive(i))
            continue;
        if (mSideChainLevel[i] >= BIAS_FLOOR) {
            if (bestMicOn && i != mBestMic[mixer])
                mSideChainLevel[i] = SWORD(mSideChainLevel[i] - BEST_MIC_BIAS);
        } else {
            mThresholdLevel[i] = SILENCE;
        }
    }

    int open = 0;
    if (!bestMicOn) {
        open = CalculateAdaptiveThresholdOnUSB(mixer);
    } else {
        SWORD best = SILENCE;
        for (int k = 0; k < list.mCount; ++k) {
            int const i = list.mInputs[k];
            // A muted input never opens, so it cannot stand as the best microphone either:
            // it would keep every other input of the mixer closed.
            if (i < mNumberOfInputs && r.IsActive(i) && !r.IsChair(i) && !r.mChannelMute[i] &&
                mSideChainLevel[i] > best) {
                best = mSideChainLevel[i];
                mBestMic[mixer] = UBYTE(i);
            }
        }
        open = CalculateBestMicOnUSB(mixer);
    }

    if (r.Bypassed(mixer))
        return open;

    SWORD const solo = r.mSoloChannel[mixer];
    if (solo != NO_SOLO) {
        for (int k = 0; k < list.mCount; ++k) {
            int const i = list.mInputs[k];
            if (i == solo)
                r.mSendGain[i] = 0;
            else if (i < mNumberOfInputs && r.IsActive(i) && !r.mChannelMute[i])
                r.mSendGain[i] = SILENCE;
        }
        return open;
    }

    SLONG attenuation = 0;
    if (open >= 2) {
        UBYTE law = r.mAttenPerOpenMic.Get();
        if (law > 2) {
            TRACE_ERR("Unhandled mAttenPerOpenMic: %d", law);
            law = 0;
        }
        attenuation = SLONG(std::trunc(std::log10(double(open)) * 10.0 / 3.0 * ATTENUATION_FACTORS[law]));
    }
    SWORD const chairOffset = mOpenChairCount[mixer] != 0 ? r.mChairOverrideGain.Get() : SWORD(0);
    SWORD const lastOpen = mLastOpenInput[mixer];

    for (int k = 0; k < list.mCount; ++k) {
        int const i = list.mInputs[k];
        if (i >= mNumberOfInputs)
            continue;
        if (open == 0 && lastOpen != NO_LAST_OPEN_INPUT) {
            // Nothing open: the last input to close stays at 0 dB until another opens.
            r.mSendGain[lastOpen] = r.mChannelMute[lastOpen] ? SILENCE : SWORD(attenuation);
            continue;
        }
        bool const muted = r.mChannelMute[i];
        if (!r.IsActive(i)) {
            if (muted)
                r.mSendGain[i] = SILENCE;
        } else if (muted) {
            r.mSendGain[i] = SILENCE;
        } else if (!mGateOpen[i]) {
            r.mSendGain[i] = r.mGateDepth.Get();
        } else if (!r.IsChair(i)) {
            r.mSendGain[i] = AddGains(chairOffset, attenuation);
        } else {
            r.mSendGain[i] = SWORD(attenuation);
        }
    }
    return open;
}

int cAutoMicMixer::CalculateBestMicOnUSB(int mixer)
{
    return CalculateOpenInputsOnUSB(mixer, false);
}

int cAutoMicMixer::CalculateAdaptiveThresholdOnUSB(int mixer)
{
    return CalculateOpenInputsOnUSB(mixer, true);
}

int cAutoMicMixer::CalculateOpenInputsOnUSB(int mixer, bool adaptive)
{
    sCrossThreadMembers const& r = mRealTime;
    sMixerList const list = ListOf(r, mixer);
    UWORD const holdTime = r.mHoldTime.Get();
    mOpenChairCount[mixer] = 0;
    int open = 0;
    for (int k = 0; k < list.mCount; ++k) {
        int const i = list.mInputs[k];
        if (i >= mNumberOfInputs)
            continue;
        if (!r.IsActive(i) || r.mChannelMute[i]) {
            mGateOpen[i] = false;
            continue;
        }
        bool const chair = r.IsChair(i);
        bool const chairOpens = chair && mSideChainLevel[i] > r.mChairThreshold;
        bool const opens = !chair && (adaptive ? mThresholdLevel[i] >= ADAPTIVE_THRESHOLD
                                               : mThresholdLevel[i] >= BEST_MIC_THRESHOLD && i == mBestMic[mixer]);
        if (chairOpens) {
            mGateOpen[i] = true;
            mHoldCounter[i] = CHAIR_HOLD_TIME;
            ++open;
            ++mOpenChairCount[mixer];
        } else if (opens) {
            mGateOpen[i] = true;
            mHoldCounter[i] = holdTime;
            ++open;
        } else if (mGateOpen[i]) {
            // The hold counts ticks since the last re-arm; the gate closes on its last one.
            if (mHoldCounter[i] > 1) {
                --mHoldCounter[i];
                ++open;
                if (chair)
                    ++mOpenChairCount[mixer];
            } else {
                mHoldCounter[i] = 0;
                mGateOpen[i] = false;
                mLastOpenInput[mixer] = SWORD(i);
            }
        }
    }
    return open;
}

void cAutoMicMixer::DGCalcOnUSB(int mixer)
{
    sCrossThreadMembers& r = mRealTime;
    sMixerList const list = ListOf(r, mixer);
    if (list.mCount == 0)
        return;

    double power = 0.0;
    bool anyActive = false;
    for (int k = 0; k < list.mCount; ++k) {
        int const i = list.mInputs[k];
        if (i >= mNumberOfInputs || !r.IsActive(i))
            continue;
        SWORD const priority = r.mPriorityLevel[i];
        SWORD const level = mSideChainLevel[i] < SILENCE + 1 || priority <= SILENCE
                                ? SILENCE
                                : AddGains(mSideChainLevel[i], priority);
        mSideChainLevel[i] = level;
        double const amplitude = std::pow(10.0, level / 256.0 * 0.05);
        power += amplitude * amplitude;
        anyActive = true;
    }
    // With no input taking part there is nothing to share (and no total to take the
    // logarithm of).
    if (!anyActive || !(power > 0.0))
        return;
    double const total = 20.0 * std::log10(std::sqrt(power)) * 256.0;
    SLONG const share = SLONG(std::trunc(-total));

    bool const bypassed = r.Bypassed(mixer);
    for (int k = 0; k < list.mCount; ++k) {
        int const i = list.mInputs[k];
        if (i >= mNumberOfInputs)
            continue;
        bool const muted = r.mChannelMute[i];
        SWORD const gain = AddGains(mSideChainLevel[i], share);
        mGainSharingGain[i] = gain;
        if (r.IsActive(i) && !muted && !bypassed)
            r.mSendGain[i] = gain;
        SLONG const current = r.mSendGain[i];
        SLONG const previous = r.mPrevSendGain[i];
        bool const bothLow = current < GAIN_SHARING_FLOOR && previous < GAIN_SHARING_FLOOR;
        bool const smallFall = current < previous && previous - current < GAIN_SHARING_HOLD_BAND;
        if (bothLow || smallFall)
            r.mSendGain[i] = SWORD(previous);
        else if (muted)
            r.mSendGain[i] = SILENCE;
    }
}

void cAutoMicMixer::SendGainControlMessageToFPGAOnUSB()
{
    sCrossThreadMembers& r = mRealTime;
    for (int i = 0; i < mNumberOfInputs; ++i) {
        if (!r.mAllSendGainsDirty && r.mSendGain[i] == r.mPrevSendGain[i] && !r.mSendGainChanged[i])
            continue;
        r.mPrevSendGain[i] = r.mSendGain[i];
        r.mSendGainChanged[i] = false;
        ULONG coefficient = UNITY;
        if (!r.TreatInputChannelAsBypassedAMM(i) && r.IsActive(i))
            coefficient = r.mChannelMute[i] ? 0 : ULONG(COEFF_LOOKUP.GetCoeffS3d24(r.mSendGain[i], false));
        if (mInputProcessor)
            mInputProcessor->WriteCoefficientMemory(UWORD(mChannelBaseAddress[i] + OUTPUT_GAIN_ADDRESS_OFFSET),
                                                    coefficient);
    }
    r.mAllSendGainsDirty = false;
    r.mSendGainsChanged = false;

    bool const nom = r.mMode.Get() != 0;
    tLock gains(mGainLock);
    mSnapshotReady = true;
    for (int i = 0; i < mNumberOfInputs; ++i)
        mOutputGainSnapshot[i] = nom ? r.mSendGain[i] : mGainSharingGain[i];
}
