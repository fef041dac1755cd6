/*
 * Steers two fans by temperature and publishes their speeds as network parameters. Ticks are
 * counted until a run is due; the hottest reading then goes through the control step, which
 * adjusts a duty kept from run to run and applies it to both fans. A speed can also arrive by
 * message, which changes that fan but not the kept duty, so the next run replaces it.
 */
#include "UnitFirmware/Core/TovemarkAndDunmole/PWMControl.h"

#include "UnitFirmware/Core/TovemarkAndDunmole/ZynqClockControl.h"
#include "UnitFirmware/Core/StatusMonitors.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <algorithm>
#include <cmath>

cPWMControl::cPWMControl(cZynqClockControl* clockControl, cZynqStatusMonitor* statusMonitor)
    : cNetObject("PWM Control", NUMBER_OF_PARAMETERS, true), mClockControl(clockControl), mStatusMonitor(statusMonitor)
{
    // Without a clock control both speeds keep their initial 128. The loop's duty starts at
    // INITIAL_DUTY in either case.
    if (mClockControl) {
        mFanSpeeds[0] = mClockControl->GetFan1Speed();
        mFanSpeeds[1] = mClockControl->GetFan2Speed();
    }
}

cPWMControl::~cPWMControl()
{
    Unregister();
}

bool cPWMControl::ReadTemperatures(double temperatures[3])
{
    // The main processor and the expansion module's two devices. Without the registers
    // mapped the monitor reads 0 everywhere, and the loop brings the fans down to their
    // slowest.
    if (mStatusMonitor == nullptr)
        return false;
    temperatures[0] = mStatusMonitor->GetOnChipTemperature1();
    temperatures[1] = mStatusMonitor->GetModuleDevice0Temperature();
    temperatures[2] = mStatusMonitor->GetModuleDevice1Temperature();
    return true;
}

int cPWMControl::RunControlLoop(double temperature)
{
    double const error = TARGET_TEMPERATURE - temperature;
    // The limit of 100 times the factor 0.001 keeps the integral's share to 0.1 of a duty step per
    // run.
    mIntegral = std::max(-INTEGRAL_LIMIT, std::min(INTEGRAL_LIMIT, mIntegral + error));
    double const correction = 0.8 * error + 0.001 * mIntegral + 0.001 * (mPreviousError - error);
    mPreviousError = error;
    // The error is negative when too hot, so subtracting the correction raises the duty. A first
    // run at 82.0 has error -7 and correction -5.6: 205 + 5.6 = 210.6, cut to 210.
    double const duty = std::max(double(MIN_DUTY), std::min(double(MAX_DUTY), double(mDuty) - correction));
    mDuty = int(duty);
    for (UWORD fan = 0; fan < 2; ++fan) {
        SetFanSpeed(fan, UBYTE(mDuty));
        InformSpeed(fan);
    }
    return mDuty;
}

void cPWMControl::ActionTick()
{
    if (!mEnabled)
        return;
    if (++mTickCounter < TICKS_PER_RUN)
        return;
    // Reset before the reading, so a failed one is tried again after another full 200 ticks.
    mTickCounter = 0;
    double t[3] = {0, 0, 0};
    if (!ReadTemperatures(t))
        return;
    double hottest = -1e9;
    // Rounded to a tenth, so 74.96 counts as 75.0 and gives no error.
    for (double v : t)
        hottest = std::max(hottest, std::round(v * 10.0) / 10.0);
    RunControlLoop(hottest);
}

void cPWMControl::SetFanSpeed(UWORD fan, UBYTE speed)
{
    mFanSpeeds[fan] = speed;
    if (mClockControl == nullptr)
        return;
    if (fan == 0)
        mClockControl->SetFan1Speed(speed);
    else
        mClockControl->SetFan2Speed(speed);
}

void cPWMControl::InformSpeed(UWORD fan)
{
    cTWNetMessage m(2);
    m.mConnectionId = INVALID_CONNECTION_ID;
    m.mSource = INVALID_HANDLE;
    m.mMethod = static_cast<UWORD>(PARAMETER_BASE + fan);
    m.SetDataBufferUWORD(static_cast<UWORD>(mFanSpeeds[fan] << 8), 0);
    InformOtherObjects(m);
}

void cPWMControl::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case METHOD_FAN_1:
    case METHOD_FAN_2: {
        if (!message.HasBytes(0, 2)) {
            TRACE_ERR("Fan speed message too short, Method = %d, Length = %d", message.mMethod, message.GetLength());
            return;
        }
        // The speed is the high byte: 0xCD80 gives 0xCD, 205, and the low byte is dropped.
        SetFanSpeed(UWORD(message.mMethod - PARAMETER_BASE), UBYTE(message.GetDataBufferUWORD(0) >> 8));
        InformOtherObjects(message);
        return;
    }
    default:
        cNetObject::EntrypointMessage(message);
    }
}

void cPWMControl::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    // Past this check sourceMethod - PARAMETER_BASE is 0 or 1, a valid index into mFanSpeeds.
    if (sourceMethod != METHOD_FAN_1 && sourceMethod != METHOD_FAN_2) {
        cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    mSystemMessage.mConnectionId = connectionId;
    mSystemMessage.mDestination = handle;
    mSystemMessage.mMethod = destinationMethod;
    mSystemMessage.SetLength(2);
    mSystemMessage.SetDataBufferUWORD(static_cast<UWORD>(mFanSpeeds[sourceMethod - PARAMETER_BASE] << 8), 0);
    SyscallSendMessage(mSystemMessage);
}
