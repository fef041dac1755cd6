#pragma once
// Between a unit's "Metering Sources" (a few large blocks of levels) and the displays (one
// value per meter): the repeater takes the blocks, applies ballistics to every meter (a
// limited rise and fall per update and a timed peak hold) and sends each meter as a
// parameter of its own to whatever is linked to it.
//
// Levels are SWORD in 1/256 dB, -32767 the silent level; every level in a message is a
// big-endian SWORD. A ramped meter goes out as (displayed level, held peak), 4 bytes; a raw
// one as the two bytes received and a 0, 3 bytes. With SendChangesOnly, a meter goes out
// only when what it would carry differs from what it last carried (a quiet unit's meters
// are still: hundreds of them every block otherwise); a new link to a meter, a peak reset
// and a change of the ballistics send it again with the next block.
//
// Parameters (method = 4096 + parameter):
//   4096 input block 1, 4097 input block 2, 4098 zone block, 4102 monitor block,
//   4103 echo-canceller block (from the unit);
//   4104.. meters (see GetMeteringParameter and the .cpp), 5580 analyser display,
//   5581 loudest band, 5584/5585 silence, 5586 highest level, 5655.. echo canceller;
//   5587 attack step, 5588 decay step, 5589 peak hold, 5590 peak reset, 5591 + i input level.
#include "TWNet/Core/NetObject.h"

#include <bitset>
#include <vector>

constexpr char const* METERING_REPEATER_APP_NAME = "SM Meter Repeater";
constexpr char const* METERING_REPEATER_UNIT_NAME = "Metering Repeater";
constexpr char const* METERING_SOURCES_OBJECT_NAME = "Metering Sources";

constexpr SWORD METER_SILENT = -32767;
constexpr SWORD DEFAULT_METER_ATTACK_STEP = 10240;    // 40 dB an update
constexpr SWORD DEFAULT_METER_DECAY_STEP = -384;      // -1.5 dB an update
constexpr UWORD DEFAULT_METER_PEAK_HOLD = 25;         // updates
constexpr SWORD METER_NO_ATTACK_LIMIT = 32767;
constexpr SWORD METER_NO_DECAY_LIMIT = -32767;
constexpr u32 METERING_QUEUE_GUARD = 2000;            // waiting messages above which blocks are not fanned out

enum eMeterType : int32_t {
    METER_TYPE_NONE = 0,
    METER_TYPE_INPUT_POST_TRIM = 1,
    METER_TYPE_INPUT_POST_PEQ = 2,
    METER_TYPE_INPUT_3 = 3,
    METER_TYPE_INPUT_POST_DELAY = 4,
    METER_TYPE_INPUT_5 = 5,
    METER_TYPE_INPUT_6 = 6,
    METER_TYPE_INPUT_7 = 7,
    METER_TYPE_INPUT_8 = 8,
    METER_TYPE_ZONE_9 = 9,
    METER_TYPE_ZONE_10 = 10,
    METER_TYPE_ZONE_POST_PEQ = 11,
    METER_TYPE_ZONE_12 = 12,
    METER_TYPE_ZONE_13 = 13,
    METER_TYPE_ZONE_POST_FADER = 14,
    METER_TYPE_ZONE_15 = 15,
    METER_TYPE_ZONE_16 = 16,
    METER_TYPE_ZONE_17 = 17,
    METER_TYPE_ZONE_POST_LIMITER = 18,
    METER_TYPE_UTILITY = 19,
};

// The parameter method that carries a meter, or 0 ("no parameter", logged) for an unknown type.
UWORD GetMeteringParameter(eMeterType type, UBYTE index);

struct sMeteringData {
    SWORD current = METER_SILENT;
    SWORD peak = METER_SILENT;
    UWORD counter = 0;
};

class cMeteringRepeaterBase : public cNetObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 1607;
    static constexpr int MAX_CHANNELS = 64;   // inputs and zones the parameter layout has room for
    static constexpr int INPUT_BLOCK_1_VALUES = 5;
    static constexpr int INPUT_BLOCK_2_VALUES = 4;
    static constexpr int ZONE_BLOCK_VALUES = 10;
    static constexpr int UTILITY_METERS = 8;
    static constexpr int ANALYSER_BANDS = 31;
    static constexpr int AEC_METERS = 48;
    static constexpr int MONITOR_BLOCK_BYTES = 2 * (UTILITY_METERS + 2 * ANALYSER_BANDS);   // 140
    static constexpr int AEC_BLOCK_BYTES = 2 * AEC_METERS;                                  // 96
    static constexpr int ANALYSER_DISPLAY_BYTES = 2 * ANALYSER_BANDS + 1;                   // 63
    static constexpr int STATUS_BYTES = 7;

    enum eMethod : UWORD {
        METHOD_INPUT_BLOCK_1 = 4096,
        METHOD_INPUT_BLOCK_2 = 4097,
        METHOD_ZONE_BLOCK = 4098,
        METHOD_MONITOR_BLOCK = 4102,
        METHOD_AEC_BLOCK = 4103,
        METHOD_INPUT_1_BASE = 4104,      // + 64 per value of input block 1: 4104, 4168, 4232, 4296, 4360
        METHOD_INPUT_2_BASE = 4424,      // 4424, 4488 ramped, 4552, 4616 raw
        METHOD_POST_FADE_BASE = 4680,
        METHOD_ZONE_BASE = 4744,         // + 64 per value: 4744 .. 5128 (values 0-6)
        METHOD_ZONE_VALUE_7_BASE = 5256,
        METHOD_ZONE_VALUE_8_BASE = 5320,
        METHOD_ZONE_VALUE_9_BASE = 5384,
        METHOD_UTILITY_BASE = 5448,
        METHOD_ANALYSER_1_BASE = 5456,
        METHOD_ANALYSER_2_BASE = 5487,
        METHOD_ANALYSER_DISPLAY = 5580,
        METHOD_LOUDEST_BAND = 5581,
        METHOD_SILENCE = 5584,
        METHOD_SILENCE_COMPANION = 5585,
        METHOD_HIGHEST_LEVEL = 5586,
        METHOD_ATTACK_STEP = 5587,
        METHOD_DECAY_STEP = 5588,
        METHOD_PEAK_HOLD = 5589,
        METHOD_PEAK_RESET = 5590,
        METHOD_INPUT_LEVEL_BASE = 5591,
        METHOD_AEC_BASE = 5655,
    };

    // ownsSettings false: the subclass hands over its own cells with UseSettingsCells (until
    // then the defaults here apply). unitPrefix: the unit path and "/" (empty in-process).
    cMeteringRepeaterBase(char const* name, bool ownsSettings, char const* unitPrefix, UBYTE inputs, UBYTE zones);
    ~cMeteringRepeaterBase() override;

    // Told after every fanned-out zone block (once per unit tick) of a repeater that sends
    // changes only: what takes one step per meter update (a scrolling history) takes its
    // steps for the still meters here. Called on the message-poll thread.
    class cBlockListener
    {
    public:
        virtual ~cBlockListener() = default;
        virtual void MeteringBlockDone(cMeteringRepeaterBase& repeater) = 0;
    };
    // Under the message-poll lock.
    static void AddBlockListener(cBlockListener* listener);
    static void RemoveBlockListener(cBlockListener* listener);

    // Off (the default): every meter goes out with every block, still or not.
    void SendChangesOnly(bool on);
    bool SendsChangesOnly() const { return mChangesOnly; }

    void CreateAssignments(char const* unitPrefix);
    void CreateAssignments(char const* meteringObjectPath, UBYTE remove, bool datagram);
    void LoadDefaults();

    // One ballistics step with the current settings.
    void RampMeter(sMeteringData& state, SWORD level) const;

    virtual void RepeatMeteringInputMetering1(cTWNetMessage& message);
    virtual void RepeatMeteringInputMetering2(cTWNetMessage& message);
    virtual void RepeatMeteringMixMetering(cTWNetMessage& message);
    // For subclasses; nothing here calls it.
    virtual void MeteringHook() {}
    void RepeatMeteringMonitorProc(cTWNetMessage& message);
    void RepeatMonitorProcUtilityMeters(cTWNetMessage& message, int& offset);
    void RepeatMonitorProcRTAMeters(cTWNetMessage& message, int& offset);
    void RepeatMeteringAECMetering(cTWNetMessage& message);

    void CalculateAndSendPostFadeInputMeter(UBYTE input, SWORD level);
    void ProcessHighestMeter();
    void SendSilenceMetering();
    void MeterDisplayPeakReset();
    void InformOtherObjectsOfMeteringBallistics();

    void GetStatus(cTWNetMessage& request);
    // False (logged, nothing changed) for a short record or a version other than 1.
    bool SetStatus(cTWNetMessage& message);
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;
    void EntrypointMessage(cTWNetMessage& message) override;

    SWORD GetAttackStep() const { return *mAttackStep; }
    SWORD GetDecayStep() const { return *mDecayStep; }
    UWORD GetPeakHold() const { return *mPeakHold; }
    UBYTE GetNumberOfInputs() const { return mNumberOfInputs; }
    UBYTE GetNumberOfZones() const { return mNumberOfZones; }
    SWORD GetInputLevel(int input) const { return (input >= 0 && input < MAX_CHANNELS) ? mInputLevels[input] : 0; }

protected:
    void UseSettingsCells(SWORD* attackStep, SWORD* decayStep, UWORD* peakHold);
    // The fan-out of a block is skipped while the router's queue is this long.
    static bool QueueTooLong();

    sMeteringData mInput1[MAX_CHANNELS][INPUT_BLOCK_1_VALUES];
    sMeteringData mInput2[MAX_CHANNELS][2];
    sMeteringData mPostFade[MAX_CHANNELS];
    sMeteringData mZone[MAX_CHANNELS][8];
    sMeteringData mUtility[UTILITY_METERS];
    sMeteringData mAnalyser[2][ANALYSER_BANDS];
    sMeteringData mAEC[AEC_METERS];
    sMeteringData mHighest;
    SWORD mInputLevels[MAX_CHANNELS];
    SWORD mRunningMaximum = METER_SILENT;

private:
    void SendRamped(UWORD method, sMeteringData const& state);
    void SendRaw(UWORD method, cTWNetMessage const& block, int offset);
    // True when the meter would carry what it last carried (and so is not sent); otherwise
    // the value is kept as the last sent.
    bool Unchanged(UWORD method, u32 value);
    void ForgetSent(UWORD method);
    void ForgetAllSent();
    void SendBallisticsSetting(UWORD connectionId, UWORD handle, UWORD method, UWORD sourceMethod);
    void Raise(SWORD level)
    {
        if (level > mRunningMaximum)
            mRunningMaximum = level;
        if (level > mRaisedMax)
            mRaisedMax = level;
    }
    // Length check of a block; a short one is reported once until a good one comes.
    bool BlockLongEnough(cTWNetMessage const& message, int needed, int slot);

    // A block that is the same as the last of its kind, after a fan-out of that last one that
    // sent nothing (sending changes only) or that nobody heard, and that left every meter of
    // the kind where it stood (no ramp or peak hold under way), would do exactly the same
    // again: it is passed over.
    // What it raised the highest level to is raised again, and the peak-hold counts of its
    // meters, which still turn, are brought up to date before the kind is next fanned out.
    struct sStill {
        bool still = false;          // the last fan-out of the kind changed nothing
        bool candidate = false;      // the fan-out under way may find the kind still
        UBYTE bytes[20 * MAX_CHANNELS] = {};
        int length = 0;
        SWORD raised = METER_SILENT;
        u32 passed = 0;              // blocks passed over since
        u32 generation = 0;
        SWORD attack = 0;
        SWORD decay = 0;
        UWORD hold = 0;
    };
    // The meters a kind's fan-out ramps.
    struct sSpan {
        sMeteringData* first;
        int count;
    };
    int KindSpans(int slot, sSpan* spans);
    // Nothing subscribes to any meter of the kind (a repeater that sends every block may then
    // pass still blocks over too: what it would send reaches nobody).
    bool Unheard(int slot) const;
    // True when the block is passed over (after raising what it raises); otherwise the fan-out
    // that follows is watched (EndFanOut).
    bool PassOverStill(int slot, cTWNetMessage const& message, int length);
    void EndFanOut(int slot);
    // Turns the peak-hold counts of a still kind's meters by the blocks passed over.
    void CatchUpStill(int slot);
    void ChangedBesidesBlocks() { ++mGeneration; }

    mutable bool mMoved = false;   // a ramp moved a meter, or left a peak hold running
    mutable u32 mRamps = 0;
    u32 mRampsBefore = 0;
    u32 mSendsBefore = 0;
    u32 mFanOutSends = 0;
    SWORD mRaisedMax = METER_SILENT;
    u32 mGeneration = 0;
    sStill mStill[5];

    bool mOwnsSettings;
    SWORD mDefaultAttack = DEFAULT_METER_ATTACK_STEP;
    SWORD mDefaultDecay = DEFAULT_METER_DECAY_STEP;
    UWORD mDefaultHold = DEFAULT_METER_PEAK_HOLD;
    SWORD* mAttackStep = &mDefaultAttack;
    SWORD* mDecayStep = &mDefaultDecay;
    UWORD* mPeakHold = &mDefaultHold;
    UBYTE mNumberOfInputs;
    UBYTE mNumberOfZones;
    cTWNetMessage mMeterMessage;
    cTWNetMessage mAnalyserDisplay;
    bool mShortBlockReported[5] = {false, false, false, false, false};
    bool mChangesOnly = false;
    // Per parameter: what its meter last carried, and whether that is known.
    u32 mLastSent[NUMBER_OF_PARAMETERS] = {};
    std::bitset<NUMBER_OF_PARAMETERS> mSentKnown;
    UBYTE mLastDisplay[ANALYSER_DISPLAY_BYTES] = {};
    static std::vector<cBlockListener*> sBlockListeners;
};
