#pragma once
// "PWM Control": the 32/16-channel unit's fan controller. Every 200th action tick, while
// enabled, a PID loop sets both fans' duty from the hottest of the Zynq status monitor's
// three temperatures (target 75.0); parameters 0 and 1 carry the fan speeds × 256.
#include "TWNet/Core/NetObject.h"

class cZynqClockControl;
class cZynqStatusMonitor;

class cPWMControl : public cNetObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 2;
    static constexpr UWORD METHOD_FAN_1 = PARAMETER_BASE + 0;
    static constexpr UWORD METHOD_FAN_2 = PARAMETER_BASE + 1;
    static constexpr UWORD TICKS_PER_RUN = 200;
    static constexpr int INITIAL_DUTY = 205;
    static constexpr int MIN_DUTY = 40;
    static constexpr int MAX_DUTY = 255;
    static constexpr double TARGET_TEMPERATURE = 75.0;
    static constexpr double INTEGRAL_LIMIT = 100.0;

    cPWMControl(cZynqClockControl* clockControl, cZynqStatusMonitor* statusMonitor);
    ~cPWMControl() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    // One step of the loop for the hottest temperature; the duty both fans take.
    int RunControlLoop(double temperature);

    void SetEnabled(bool on) { mEnabled = on; }
    bool IsEnabled() const { return mEnabled; }
    int GetDuty() const { return mDuty; }
    double GetIntegral() const { return mIntegral; }
    double GetPreviousError() const { return mPreviousError; }
    UBYTE GetFanSpeed(UWORD fan) const { return fan < 2 ? mFanSpeeds[fan] : 0; }

protected:
    // The three temperatures of the status monitor (main processor, expansion devices 0
    // and 1); false when there is no monitor, in which case the loop does not run.
    virtual bool ReadTemperatures(double temperatures[3]);

private:
    void SetFanSpeed(UWORD fan, UBYTE speed);
    void InformSpeed(UWORD fan);

    cZynqClockControl* mClockControl;
    cZynqStatusMonitor* mStatusMonitor;
    bool mEnabled = true;
    UWORD mTickCounter = 0;
    double mIntegral = 0.0;
    double mPreviousError = 0.0;
    int mDuty = INITIAL_DUTY;
    UBYTE mFanSpeeds[2] = {128, 128};
};
