#pragma once
// A meter: a logarithmic level (1/256 dB, -32767 = off) with attack and decay ballistics
// and a peak hold, as a driver and its network object. The ballistics run once per
// received level; the meter has no tick of its own (RepeatLastLevel takes the last level
// again, for a display that steps while its source sends only changes).
//
// Parameters of the network object:
//   0x1000 level                     level SWORD, jump flag UBYTE (the flag may be left out)
//   0x1001 level without ballistics  level SWORD, peak SWORD
//   0x1002 attack step               gain word (largest rise per update; 32767 = immediate)
//   0x1003 decay step                gain word (largest fall per update, negative; -32767 = immediate)
//   0x1004 peak hold time            UBYTE, in updates; 0 holds until a higher level comes
//   0x1005 peak hold                 UBYTE as bool
//   0x1006 driver flag               UBYTE as bool, handed to the driver
#include "AudioDriver.h"
#include "NetObject.h"

class cMeterNet;

class cMeterDisplayDriverBase : public cAudioDriver
{
public:
    static constexpr UWORD LEVEL_PARAMETER = 0x1000;
    static constexpr UWORD LEVEL_NO_BALLISTICS_PARAMETER = 0x1001;
    static constexpr UWORD ATTACK_STEP_PARAMETER = 0x1002;
    static constexpr UWORD DECAY_STEP_PARAMETER = 0x1003;
    static constexpr UWORD PEAK_HOLD_TIME_PARAMETER = 0x1004;
    static constexpr UWORD PEAK_HOLD_PARAMETER = 0x1005;
    static constexpr UWORD DRIVER_FLAG_PARAMETER = 0x1006;
    static constexpr SWORD METER_OFF = -32767;
    static constexpr SWORD IMMEDIATE_ATTACK = 32767;
    static constexpr SWORD IMMEDIATE_DECAY = -32767;

    // With a name, creates the network object with the same settings.
    cMeterDisplayDriverBase(char const* name, SWORD attackStep, SWORD decayStep, bool peakHold, UBYTE peakHoldTime);
    ~cMeterDisplayDriverBase() override;

    // Shows a new level and peak (-32767 is the bottom, "off").
    virtual void NewMeterValueLog(SWORD value, SWORD peak) = 0;
    // Receives the driver flag parameter; drivers do nothing with it.
    virtual void MeterDriverFlag(bool on);
    virtual void AttackStepSet(SWORD step);
    virtual void DecayStepSet(SWORD step);

    SWORD GetAttackStep() const { return mAttackStep; }
    SWORD GetDecayStep() const { return mDecayStep; }
    cMeterNet* GetMeterNet() const;

protected:
    SWORD mAttackStep;
    SWORD mDecayStep;
};

class cMeterNet : public cNetObject
{
public:
    cMeterNet(char const* name, cMeterDisplayDriverBase* driver, SWORD attackStep, SWORD decayStep, bool peakHold,
              UBYTE peakHoldTime);
    ~cMeterNet() override;

    void EntrypointMessage(cTWNetMessage& message) override;

    void SetAttackStep(SWORD step) { mAttackStep = step; }
    void SetDecayStep(SWORD step) { mDecayStep = step; }
    // The next level is taken as it comes, without ballistics.
    void ResetMeterBallistics() { mJumpNext = true; }
    // Runs the ballistics for one level without showing it.
    void CalculateNewMeterValues(SWORD value);
    // Stores level and peak from a level-without-ballistics message and shows them.
    void MeterValueNoBallistics(cTWNetMessage& message);
    // The last level message handled again, as if it had come once more; false when no
    // level has come yet.
    bool RepeatLastLevel();

    SWORD GetLevel() const { return mLevel; }
    SWORD GetPeak() const { return mPeak; }
    SWORD GetAttackStep() const { return mAttackStep; }
    SWORD GetDecayStep() const { return mDecayStep; }
    bool GetPeakHold() const { return mPeakHold; }
    UBYTE GetPeakHoldTime() const { return mPeakHoldTime; }

private:
    bool CheckLength(cTWNetMessage const& message, int length) const;

    cMeterDisplayDriverBase* mDriver;
    SWORD mLevel = cMeterDisplayDriverBase::METER_OFF;
    SWORD mAttackStep;
    SWORD mDecayStep;
    SWORD mPeak = cMeterDisplayDriverBase::METER_OFF;
    bool mPeakHold;
    UBYTE mPeakHoldTime;
    UBYTE mPeakHoldCounter = 0;
    bool mJumpNext = true;
    // The last level message: its method (0 none yet) and its data.
    UWORD mLastLevelMethod = 0;
    UBYTE mLastLevelData[4] = {};
    UWORD mLastLevelLength = 0;
    cTWNetMessage mRepeat{4};
};
