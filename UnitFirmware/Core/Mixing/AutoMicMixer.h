#pragma once
// "Automatic Mic Mixer": up to eight automatic microphone mixers over the unit's input
// channels. Each mixer owns a run of input slots; an input in a slot takes part in that
// mixer. In NOM mode a mixer gates each input open or closed from its side-chain level and
// attenuates the open ones by how many are open; in gain-sharing mode it shares a constant
// total gain among its inputs in proportion to their levels. Either way the result is one
// AMM gain per input, written into the input processor.
//
// The one object serves every input and runs in two halves on two threads. The message half
// (the "OnSyscall" operations and the parameter setters, on the message thread) checks and
// stores the settings, keeps the assignment of inputs to slots, writes the side-chain filters
// and the per-input input gains, and answers and informs the linked objects. The real-time
// half (TickEvent and the "OnUSB" operations, on the unit's hardware tick) reads the AMM
// meter levels, gates or shares gain and writes the changed AMM gains. The halves share
// one record type, sCrossThreadMembers: the message half keeps its record in the object's
// stored cells and changes it under the state lock, marking each changed field group
// dirty; the real-time half pulls the dirty groups into a record of its own under the flush
// lock and, inside it, the state lock (never the other way round), and leaves a snapshot of
// the gains under the gain lock for the message half to send as parameter 0 (4096). The
// real-time half allocates nothing: every table it touches is a fixed array of the object
// or of its own record, built on the message thread.
//
// Parameters (4096 + n, the same 605 whatever the input count; a per-input range uses its
// first n numbers; i input, m mixer): 4096 output gains (read-only), 4097 + i active,
// 4161 number of AMMs, 4162 AMM channel table (one byte per slot), 4163 gate depth, 4164
// hold time, 4165 attenuation per open mic, 4166 + i priority level, 4230 mode (on = NOM),
// 4231 / 4232 side-chain high-pass / low-pass frequency, 4233 + i solo, 4297 + i chair,
// 4361 chair override gain, 4362 + m best mic on, 4370 + i relay, 4434 chair threshold,
// 4435 + m bypass, 4443 follow fader mode, 4444 + i effective mute (read-only), 4508 + i
// fader gain, 4572 + i second mute source, 4636 + i mixer mute, 4700 PAFL source point.
// Status record version 2 (version 1, without the input count, from a 64-input unit).
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"

#include <cstring>
#include <memory>
#include <mutex>

class cFPGAInputProc;
class cMeteringDriverBase;
class cMixerConfigurationBase;
class cNonVolatileStorageManager;

// A run of values kept bytewise: the store hands out cells at any offset, so a value is
// copied in and out instead of being read through a cast pointer.
template <class T>
class tValueRun
{
public:
    void Bind(UBYTE* memory, int count)
    {
        mMemory = memory;
        mCount = count;
    }
    T operator[](int i) const
    {
        T value;
        std::memcpy(&value, mMemory + size_t(i) * sizeof(T), sizeof(T));
        return value;
    }
    void Set(int i, T value) { std::memcpy(mMemory + size_t(i) * sizeof(T), &value, sizeof(T)); }
    // A run of one value (a setting).
    T Get() const { return (*this)[0]; }
    void Set(T value) { Set(0, value); }
    void CopyFrom(tValueRun const& other) { std::memcpy(mMemory, other.mMemory, size_t(mCount) * sizeof(T)); }
    void Fill(T value)
    {
        for (int i = 0; i < mCount; ++i)
            Set(i, value);
    }
    int Count() const { return mCount; }

private:
    UBYTE* mMemory = nullptr;
    int mCount = 0;
};

class cAutoMicMixer : public cProcessingObject
{
public:
    static constexpr char const* OBJECT_NAME = "Automatic Mic Mixer";
    static constexpr UWORD NUMBER_OF_PARAMETERS = 605;
    static constexpr int MAX_INPUTS = 64;
    static constexpr int MAX_AMMS = 8;
    static constexpr UBYTE NO_AMM = 8;            // the AMM number of an unassigned input
    static constexpr UBYTE EMPTY_SLOT = 254;       // a slot without an input
    static constexpr UBYTE UNASSIGNED = 255;       // the slot index of an unassigned input
    static constexpr SWORD NO_SOLO = -1;
    static constexpr SWORD NO_LAST_OPEN_INPUT = -1;

    static constexpr UWORD SENTINEL_BEGINNING = 16345;
    static constexpr UWORD SENTINEL_END = 11022;
    static constexpr UBYTE AMM_VERSION1 = 1;
    static constexpr UBYTE AMM_VERSION2 = 2;
    static constexpr UBYTE CHAIR_HOLD_TIME = 50;
    static constexpr int CHAIR_THRESHOLDS = 10;
    static const SWORD ChairThresholdLookUp[CHAIR_THRESHOLDS];
    static constexpr UWORD INPUT_GAIN_ADDRESS_OFFSET = 78;
    static constexpr UWORD OUTPUT_GAIN_ADDRESS_OFFSET = 2;
    static constexpr UWORD SC_HPF_BASE_ADDRESS = 10;
    static constexpr UWORD SC_LPF_BASE_ADDRESS = 19;
    static constexpr int NUMBER_OF_AMM_BIQUADS = 2;
    static constexpr int NUMBER_OF_COEFFS_PER_BIQUAD = 5;
    static constexpr int AMM_NUMBER_OF_COEFFS = 10;

    static constexpr SWORD SILENCE = -24576;        // -96 dB, the mixer's silence
    static constexpr ULONG UNITY = 0x10000000;
    // The two input meter sets of the metering driver that carry the AMM levels.
    static constexpr ULONG THRESHOLD_METER_SET = 9;
    static constexpr ULONG SIDE_CHAIN_METER_SET = 10;

    // Defaults of the stored settings.
    static constexpr UWORD DEFAULT_HPF_FREQUENCY = 10699;   // 20 Hz
    static constexpr UWORD DEFAULT_LPF_FREQUENCY = 56622;   // 20 kHz
    static constexpr SWORD DEFAULT_GATE_DEPTH = -10240;     // -40 dB
    static constexpr UWORD DEFAULT_HOLD_TIME = 150;
    static constexpr SWORD DEFAULT_CHAIR_OVERRIDE_GAIN = -2560;   // -10 dB
    static constexpr UWORD DEFAULT_CHAIR_THRESHOLD_INDEX = 5;     // -40 dB

    // Status record lengths for n inputs.
    static int StatusLength(int inputs) { return 6 * inputs + 50; }
    static int Version1StatusLength(int inputs) { return 6 * inputs + 49; }

    // Parameter numbers (method 4096 + n) of input 0 or mixer 0 of each kind.
    enum eParameter : UWORD {
        OUTPUT_GAINS = 0,
        ACTIVE = 1,
        NUMBER_OF_AMMS = 65,
        AMM_CHANNELS = 66,
        GATE_DEPTH = 67,
        HOLD_TIME = 68,
        ATTENUATION_PER_OPEN_MIC = 69,
        PRIORITY_LEVEL = 70,
        MODE = 134,
        HPF_FREQUENCY = 135,
        LPF_FREQUENCY = 136,
        SOLO = 137,
        CHAIR = 201,
        CHAIR_OVERRIDE_GAIN = 265,
        BEST_MIC_ON = 266,
        RELAY = 274,
        CHAIR_THRESHOLD = 338,
        BYPASS = 339,
        FOLLOW_FADER_MODE = 347,
        EFFECTIVE_MUTE = 348,
        FADER_GAIN = 412,
        SECOND_MUTE = 476,
        MIXER_MUTE = 540,
        PAFL_SOURCE_POINT = 604,
    };

    // The record both halves keep. Its array and setting fields are runs of memory that the
    // record owns, or, for the message half's record, the object's stored cells; flags and
    // the derived tables are always its own. A dirty flag says that its field group changed
    // since the other half last took it.
    struct sCrossThreadMembers {
        // Without external memory the record uses memory of its own (fields as after
        // construction of the object: every input unassigned, every table zero).
        sCrossThreadMembers(UBYTE inputs, bool externalMemory);
        // A working copy: memory of its own holding every field and flag of other.
        sCrossThreadMembers(sCrossThreadMembers const& other);
        sCrossThreadMembers& operator=(sCrossThreadMembers const&) = delete;

        // Copies every setting, mChairThreshold, mAnyAMMActive, mResetIntermediates,
        // mSendGainsChanged, mChannelsPerAMM, every array and table and the mSendGainChanged
        // flags; no dirty flags.
        void CopyMembers(sCrossThreadMembers const& other);
        // Copies every setting, mChairThreshold, mChannelsPerAMM and mAnyAMMActive.
        void CopySettings(sCrossThreadMembers const& other);
        // Copies the dirty flags only.
        void CopyDirty(sCrossThreadMembers const& other);
        // The hand-over: what source changed moves into destination, and source's flags are
        // cleared (both directions use it).
        static void GetDirtyMembers(sCrossThreadMembers& destination, sCrossThreadMembers& source);
        void SetAllDirty(bool dirty);
        void ReInitialiseAMMChannelIndex();
        // Both index tables from mAMMChannels (a slot naming no input of the unit counts
        // as empty).
        void ReCalculateAMMChannelIndex();
        void SetAMMChannel(int slot, UBYTE input);
        void UnSetAMMChannel(int slot, UBYTE input);
        bool CheckAreAnyAMMActive();
        bool TreatInputChannelAsBypassedAMM(int input) const;
        void SetSendGain(int input, SWORD gain);
        void SetPrevSendGain(int input, SWORD gain);

        // The mixer a slot belongs to (NO_AMM beyond the mixers).
        UBYTE MixerOfSlot(int slot) const;
        bool IsActive(int input) const { return mActiveInputs[input] != 0; }
        bool IsChair(int input) const { return mChairChannel[input] != 0; }
        bool IsAssigned(int input) const { return mAMMChannelIndex[input] != UNASSIGNED; }
        bool BestMicOn(int mixer) const { return mBestMicOn[mixer] != 0; }
        bool Bypassed(int mixer) const { return mBypass[mixer] != 0; }
        UBYTE NumberOfAMMs() const { return mNumberOfAMMs.Get(); }

        UBYTE mNumberOfInputs;
        tValueRun<UWORD> mAMMChannels;    // per slot: its input, EMPTY_SLOT
        tValueRun<UBYTE> mActiveInputs;   // per input
        tValueRun<SWORD> mSoloChannel;    // per mixer: its solo input, NO_SOLO
        tValueRun<SWORD> mPriorityLevel;  // per input, 1/256 dB
        tValueRun<UBYTE> mBestMicOn;      // per mixer
        tValueRun<UBYTE> mBypass;         // per mixer
        tValueRun<UBYTE> mChairChannel;   // per input
        bool mAMMChannelsDirty = false;   // also covers both index tables
        bool mActiveInputsDirty = false;
        bool mSoloChannelDirty = false;
        bool mPriorityLevelDirty = false;
        bool mBestMicOnDirty = false;
        bool mBypassDirty = false;
        bool mChairChannelDirty = false;

        tValueRun<UBYTE> mMode;                 // 1 NOM, 0 gain sharing
        tValueRun<UWORD> mHoldTime;             // real-time ticks
        tValueRun<UBYTE> mAttenPerOpenMic;      // 0, 1, 2: 3, 4.5, 6 dB per doubling
        tValueRun<SWORD> mChairOverrideGain;
        tValueRun<UBYTE> mFollowFaderMode;
        tValueRun<UBYTE> mNumberOfAMMs;         // 1, 2, 4 or 8
        tValueRun<SWORD> mGateDepth;
        tValueRun<UWORD> mChairThresholdIndex;  // 1-10
        SWORD mChairThreshold = 0;

        UBYTE mAMMChannelIndex[MAX_INPUTS];     // per input: its slot, UNASSIGNED
        UBYTE mInputAMMNumber[MAX_INPUTS];      // per input: its mixer, NO_AMM
        UBYTE mInputsToProcess[MAX_INPUTS];     // per mixer from its first slot: its inputs, then EMPTY_SLOT
        UBYTE mNumberOfInputsToProcess[MAX_AMMS];
        bool mChannelMute[MAX_INPUTS];
        SWORD mAMMFaderGain[MAX_INPUTS];
        UBYTE mActiveInputCount[MAX_AMMS];
        SWORD mPrevSendGain[MAX_INPUTS];        // the gain last written
        SWORD mSendGain[MAX_INPUTS];            // the gain to write
        bool mAnyAMMActive = false;
        bool mResetIntermediates = false;
        bool mSendGainsChanged = false;
        UBYTE mChannelsPerAMM = 0;
        bool mInputsToProcessDirty = false;
        bool mNumberOfInputsToProcessDirty = false;
        bool mAMMFaderGainDirty = false;
        bool mChannelMuteDirty = false;
        bool mActiveInputCountDirty = false;
        bool mPrevSendGainDirty[MAX_INPUTS];
        bool mAnyPrevSendGainDirty = false;
        bool mSendGainDirty[MAX_INPUTS];
        bool mSendGainChanged[MAX_INPUTS];      // write this input's gain even if unchanged
        bool mAllSendGainsDirty = false;        // write every input's gain
        bool mExternalMemory;

    private:
        // The memory of a record that owns its array and setting fields.
        struct sOwnMemory {
            UBYTE mAMMChannels[2 * MAX_INPUTS];
            UBYTE mActiveInputs[MAX_INPUTS];
            UBYTE mSoloChannel[2 * MAX_AMMS];
            UBYTE mPriorityLevel[2 * MAX_INPUTS];
            UBYTE mBestMicOn[MAX_AMMS];
            UBYTE mBypass[MAX_AMMS];
            UBYTE mChairChannel[MAX_INPUTS];
            UBYTE mMode[1];
            UBYTE mHoldTime[2];
            UBYTE mAttenPerOpenMic[1];
            UBYTE mChairOverrideGain[2];
            UBYTE mFollowFaderMode[1];
            UBYTE mNumberOfAMMs[1];
            UBYTE mGateDepth[2];
            UBYTE mChairThresholdIndex[2];
        };
        void ClearTables();
        void BindOwnMemory();
        std::unique_ptr<sOwnMemory> mOwn;
    };

    cAutoMicMixer(cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration,
                  cFPGAInputProc* inputProcessor, UBYTE inputs, cMeteringDriverBase* meteringDriver);
    ~cAutoMicMixer() override;

    // Sends the output gains when the real-time half has left a new snapshot.
    void ActionTick() override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;
    // The real-time half, on the unit's hardware tick.
    virtual void TickEvent();
    // An input pair became stereo or mono (the configuration holds the new flag).
    void NewInputStereo(UBYTE pair, bool stereo);
    // The defaults of the stored settings, into the message half's record.
    void Reset();

    bool IsRecallProtected() const { return GetRecallFilter(); }
    UBYTE GetNumberOfInputs() const { return mNumberOfInputs; }
    cMixerConfigurationBase& GetConfiguration() const { return mConfiguration; }
    cStoredCells const& GetStoredCells() const { return mCells; }
    // The message half's record (read it on the message thread).
    sCrossThreadMembers const& GetSharedMembers() const { return mShared; }
    UWORD GetHPFFrequency() const;
    UWORD GetLPFFrequency() const;
    SBYTE GetPAFLSourcePoint() const;

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;

private:
    using tLock = std::lock_guard<std::recursive_mutex>;

    // Construction and the stored settings.
    void TakeCells();
    // Settings that no object of this class would have stored are repaired: a number of AMMs
    // other than 1, 2, 4, 8, slots naming no input or an input twice, an index out of its
    // table, a solo that is not an active input of its mixer.
    void ValidateStoredSettings(sCrossThreadMembers& record);
    // One slot per input at most, and switches and solos only on inputs that take part
    // (shared by the stored settings and a status record).
    void RepairAssignments(sCrossThreadMembers& record);
    void CreateStaticAssignments();

    // The hand-over.
    std::unique_ptr<sCrossThreadMembers> WorkingCopy();
    void MergeAndFlush(sCrossThreadMembers& copy);
    void FlushDataToUSBFromSyscall();

    // The message half's operations on a record.
    void ValidateInputStereoStatusOnSyscall(sCrossThreadMembers& record);
    void UpdateInputsToProcessOnSyscall(sCrossThreadMembers& record);
    void UpdateAndCalculateSCCoeffsOnSyscall();
    void CalculateAMMInputGainFromLocal(int input, sCrossThreadMembers const& record);
    void WriteAMMInputGainFromLocal(SWORD gain, int input);
    void ResetIntermediatesOnSyscall(sCrossThreadMembers& record);
    void ResetActiveInputStateOnSyscall(sCrossThreadMembers& record);
    void SendAMMChannelsMessageOnSyscall();
    bool AssignInputToAMMOnSyscall(sCrossThreadMembers& record, int input, int mixer, int position);
    bool UnassignInputFromAMMOnSyscall(sCrossThreadMembers& record, int input);
    void UpdateActiveInputStateOnSyscall(sCrossThreadMembers& record, bool on, int input);
    bool SetChannelSoloOnSyscall(sCrossThreadMembers& record, bool on, int input);
    bool ChannelIsSoloedOnSyscall(sCrossThreadMembers const& record, int input) const;
    void ClearSoloOf(sCrossThreadMembers& record, int input, bool inform);
    void MoveSlots(sCrossThreadMembers& record, int mixers, int oldPerAMM, int newPerAMM, int positions);
    bool IsStereoInput(int input) const;
    static SWORD LookUpChairThreshold(UWORD index);

    // The parameter handlers.
    void SetNumberOfAMMsOnSyscall(cTWNetMessage const& message);
    void SetAMMChannelsOnSyscall(cTWNetMessage const& message);
    void SetActiveIPsOnSyscall(int input, bool on);
    void SetChannelSoloFromMessage(int input, bool on);
    void SetChairChannelFromMessage(int input, bool on);
    void SetPriorityLevel(int input, UWORD word);
    void SetGateDepth(UWORD word);
    void SetHoldTime(UWORD value);
    void SetAttenuationPerOpenMic(UBYTE value);
    void SetMode(bool on);
    void SetChairOverrideGain(UWORD word);
    void SetChairThreshold(UWORD word);
    void SetHPFFreq(UWORD word);
    void SetLPFFreq(UWORD word);
    void SetBMO(int mixer, bool on);
    void SetBypass(int mixer, bool on);
    void SetFollowFaderMode(bool on);
    void SetAMMInputPAFLSource(SBYTE value);
    void SetChannelMute(int input, bool mute, bool secondSource);
    void SetAMMFaderGain(int input, UWORD word);
    // A single setting written into the message half's record under the state lock.
    template <class tChange>
    void ChangeShared(tChange change);

    // Status.
    bool ReadStatus(cTWNetMessage const& message, sCrossThreadMembers& record, UWORD& hpf, UWORD& lpf) const;
    void InformAfterStatus();

    // Output gains to the linked objects.
    bool PackOutputGainMessage(bool force, cRecordWriter& value);

    // The real-time half.
    void ReadLevelsOnUSB();
    void UpdateLastOpenChannelOnUSB(int mixer);
    int NOMCalcOnUSB(int mixer);
    int CalculateBestMicOnUSB(int mixer);
    int CalculateAdaptiveThresholdOnUSB(int mixer);
    int CalculateOpenInputsOnUSB(int mixer, bool adaptive);
    void DGCalcOnUSB(int mixer);
    void SendGainControlMessageToFPGAOnUSB();
    void ResetWorkingStateOnUSB();

    UBYTE mNumberOfInputs;
    cMixerConfigurationBase& mConfiguration;
    cFPGAInputProc* mInputProcessor;
    cMeteringDriverBase* mMeteringDriver;
    UWORD mChannelBaseAddress[MAX_INPUTS] = {};
    bool mMixerMute[MAX_INPUTS] = {};
    bool mSecondMute[MAX_INPUTS] = {};

    cStoredCells mCells;
    tValueRun<UWORD> mHPFFrequency;   // frequency words and the PAFL source point: message half only
    tValueRun<UWORD> mLPFFrequency;
    UBYTE* mPAFLSourcePoint = nullptr;

    sCrossThreadMembers mShared;     // the message half's, in the cells
    sCrossThreadMembers mRealTime;   // the real-time half's

    // The real-time working state.
    UWORD mHoldCounter[MAX_INPUTS] = {};
    SWORD mSideChainLevel[MAX_INPUTS] = {};
    SWORD mThresholdLevel[MAX_INPUTS] = {};
    bool mGateOpen[MAX_INPUTS] = {};
    SWORD mGainSharingGain[MAX_INPUTS] = {};
    UBYTE mOpenChairCount[MAX_AMMS] = {};
    UBYTE mBestMic[MAX_AMMS] = {};
    SWORD mLastOpenInput[MAX_AMMS] = {};

    // Lock order: the flush lock before the state lock; the gain lock alone.
    std::recursive_mutex mStateLock;
    std::recursive_mutex mFlushLock;
    std::recursive_mutex mGainLock;
    bool mFlushPending = true;                  // under the flush lock
    SWORD mOutputGainSnapshot[MAX_INPUTS] = {};  // under the gain lock
    bool mSnapshotReady = false;                // under the gain lock
};
