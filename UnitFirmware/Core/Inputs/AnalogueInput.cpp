#include "UnitFirmware/Core/Inputs/AnalogueInput.h"

#include "UnitFirmware/Core/Inputs/InputDriverBase.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

cAnalogueInput::cAnalogueInput(cNonVolatileStorageManager& storage, cInputDriverBase* driver, UWORD port,
                               const char* name)
    : cNetObject(name, NUMBER_OF_PARAMETERS, true), mDriver(driver), mPort(port)
{
    mStartSentinel = reinterpret_cast<UWORD*>(storage.AllocateBBSRAM(sizeof(UWORD)));
    mGain = reinterpret_cast<SWORD*>(storage.AllocateBBSRAM(sizeof(SWORD)));
    mPad = storage.AllocateBBSRAM(sizeof(UBYTE));
    mPhantomPower = storage.AllocateBBSRAM(sizeof(UBYTE));
    mEndSentinel = reinterpret_cast<UWORD*>(storage.AllocateBBSRAM(sizeof(UWORD)));
    bool correct = false;
    if (mStartSentinel && mGain && mPad && mPhantomPower && mEndSentinel) {
        correct = storage.AreSentinelsCorrect(mStartSentinel, SENTINEL_BEGINNING, mEndSentinel, SENTINEL_END,
                                              GetName());
    } else {
        TRACE_ERR("%s - no non-volatile storage; the settings are not kept across a restart", GetName());
        mStartSentinel = &mFallbackStart;
        mGain = &mFallbackGain;
        mPad = &mFallbackPad;
        mPhantomPower = &mFallbackPhantom;
        mEndSentinel = &mFallbackEnd;
    }
    if (!correct) {
        *mGain = DEFAULT_GAIN;
        *mPad = 0;
        *mPhantomPower = 0;
        *mStartSentinel = SENTINEL_BEGINNING;
        *mEndSentinel = SENTINEL_END;
    }
    mTrackedGain = WholeDecibels(*mGain);
    if (mDriver) {
        mDriver->SetGain(mPort, *mGain);
        mDriver->SetPad(mPort, *mPad != 0);
        mDriver->SetPhPwr(mPort, *mPhantomPower != 0);
    }
}

cAnalogueInput::~cAnalogueInput() { Unregister(); }

SWORD cAnalogueInput::AddRelativeGain(SWORD oldGain, SWORD newGain, SWORD current)
{
    int value = int(current) + int(newGain) - int(oldGain);
    if (value < RELATIVE_GAIN_MIN)
        value = RELATIVE_GAIN_MIN;
    if (value > RELATIVE_GAIN_MAX)
        value = RELATIVE_GAIN_MAX;
    return SWORD(value);
}

void cAnalogueInput::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case M_GAIN_TRACKED:
    case M_GAIN: {
        if (!message.HasBytes(0, 2)) {
            TRACE_ERR("%s - gain of %d bytes, 2 expected; ignored", GetName(), message.GetLength());
            return;
        }
        UWORD const word = message.GetDataBufferUWORD(0);
        bool const tracked = message.mMethod == M_GAIN_TRACKED;
        if (tracked) {
            SetGain(word, false);
        } else {
            mChanged = true;
            *mGain = UWORDToGain(word);
            mTrackedGain = WholeDecibels(*mGain);
            if (mDriver)
                mDriver->SetGain(mPort, *mGain);
        }
        InformOtherObjects(message);
        SendWord(tracked ? M_GAIN : M_GAIN_TRACKED, word);
        return;
    }
    case M_PHANTOM_POWER: SetPhantomOrPad(message, false); return;
    case M_PAD: SetPhantomOrPad(message, true); return;
    case M_ALL_SET_CURRENT_STORE: SetStatusFromMessage(message, false); return;
    case M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED:
        if (!mRecallFilter)
            SetStatusFromMessage(message, false);
        return;
    case M_ALL_GET_CURRENT_STORE: ReplyStatus(message, *mGain); return;
    case M_ALL_COPY_DEFAULT_TO_CURRENT_STORE: ResetStatus(); return;
    case M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE: UpdateAbsoluteStatus(message); return;
    case M_CURRENT_STORE_TRACKING_CHANGES: SetTrackingChanges(message); return;
    case M_ALL_RELATIVE_UPDATE_CURRENT_STORE: UpdateRelativeStatus(message); return;
    case M_SET_STATUS_WITH_DELTA: SetStatusFromMessage(message, true); return;
    default: cNetObject::EntrypointMessage(message); return;
    }
}

void cAnalogueInput::SetPhantomOrPad(cTWNetMessage& message, bool pad)
{
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("%s - %s without data; ignored", GetName(), pad ? "pad" : "phantom power");
        return;
    }
    bool const on = UBYTEToBool(message.GetDataBufferUBYTE(0));
    UBYTE* const cell = pad ? mPad : mPhantomPower;
    if ((*cell != 0) != on) {
        *cell = BoolToUBYTE(on);
        mChanged = true;
        StartSwitchingCycle();
        if (mDriver) {
            if (pad)
                mDriver->SendMIDIPad(mPort, on);
            else
                mDriver->SendMIDIPhPwr(mPort, on);
        }
    }
    InformOtherObjects(message);
}

void cAnalogueInput::SetGain(UWORD word, bool untracked)
{
    mChanged = true;
    *mGain = UWORDToGain(word);
    if (!untracked)
        DoGainTrackingDelta();
    if (mDriver)
        mDriver->SetGain(mPort, *mGain);
}

void cAnalogueInput::DoGainTrackingDelta()
{
    SWORD const whole = WholeDecibels(*mGain);
    if (whole != mTrackedGain) {
        SendNewGainDeltaForGainCompensation(SWORD(mTrackedGain - whole));
        mTrackedGain = whole;
    }
}

void cAnalogueInput::MIDISetGain(SWORD gain)
{
    if (gain == *mGain)
        return;
    *mGain = gain;
    mChanged = true;
    mTrackedGain = WholeDecibels(gain);
    if (mDriver)
        mDriver->SetGain(mPort, gain);
    InformOtherObjectsOfGainChange();
}

void cAnalogueInput::MIDISetPad(bool on)
{
    if ((*mPad != 0) == on)
        return;
    *mPad = BoolToUBYTE(on);
    mChanged = true;
    StartSwitchingCycle();
    InformOtherObjectsOfPadChange();
}

void cAnalogueInput::MIDISetPhPwr(bool on)
{
    if ((*mPhantomPower != 0) == on)
        return;
    *mPhantomPower = BoolToUBYTE(on);
    mChanged = true;
    StartSwitchingCycle();
    InformOtherObjectsOfPhantomPowerChange();
}

void cAnalogueInput::ResetStatus()
{
    *mGain = DEFAULT_GAIN;
    *mPad = 0;
    *mPhantomPower = 0;
    if (mDriver) {
        mDriver->SetGain(mPort, *mGain);
        mDriver->SetPad(mPort, false);
        mDriver->SetPhPwr(mPort, false);
    }
    mChanged = true;
    InformOtherObjectsOfGainChange();
    InformOtherObjectsOfPadChange();
    InformOtherObjectsOfPhantomPowerChange();
    DoGainTrackingDelta();
}

int cAnalogueInput::SetStatus(SWORD* gain, bool* pad, bool* phantom, cTWNetMessage const& message, bool quiet,
                              int position)
{
    if (!message.HasBytes(position, STATUS_LENGTH)) {
        TRACE_ERR("%s - status of %d bytes, %d expected; ignored", GetName(), message.GetLength() - position,
                  STATUS_LENGTH);
        return 0;
    }
    if (message.GetDataBufferUBYTE(position) != ANALOGUE_INPUT_VERSION1) {
        TRACE_ERR("Mismatched version numbers");
        return 0;
    }
    SWORD const newGain = message.GetDataBufferSWORD(position + 1);
    bool const newPad = UBYTEToBool(message.GetDataBufferUBYTE(position + 3));
    bool const newPhantom = UBYTEToBool(message.GetDataBufferUBYTE(position + 4));
    bool const stored = gain == mGain;   // the object's own cells, not a scratch record
    if (newGain != *gain) {
        *gain = newGain;
        if (!quiet) {
            if (mDriver)
                mDriver->SetGain(mPort, newGain);
            InformOtherObjectsOfGainChange();
        }
    }
    if (*pad != newPad) {
        *pad = newPad;
        if (!quiet) {
            if (stored)
                *mPad = BoolToUBYTE(newPad);
            StartSwitchingCycle();
            InformOtherObjectsOfPadChange();
        }
    }
    if (*phantom != newPhantom) {
        *phantom = newPhantom;
        if (!quiet) {
            if (stored)
                *mPhantomPower = BoolToUBYTE(newPhantom);
            StartSwitchingCycle();
            InformOtherObjectsOfPhantomPowerChange();
        }
    }
    if (!quiet)
        mChanged = true;
    return position + STATUS_LENGTH;
}

void cAnalogueInput::SetStatusFromMessage(cTWNetMessage const& message, bool withDelta)
{
    bool pad = *mPad != 0;
    bool phantom = *mPhantomPower != 0;
    if (SetStatus(mGain, &pad, &phantom, message, false, 0) == 0)
        return;
    *mPad = BoolToUBYTE(pad);
    *mPhantomPower = BoolToUBYTE(phantom);
    if (withDelta)
        DoGainTrackingDelta();
    else
        mTrackedGain = WholeDecibels(*mGain);
}

void cAnalogueInput::GetStatus(cTWNetMessage& out) const
{
    out.SetLength(STATUS_LENGTH);
    out.SetDataBufferUBYTE(ANALOGUE_INPUT_VERSION1, 0);
    out.SetDataBufferSWORD(*mGain, 1);
    out.SetDataBufferUBYTE(*mPad ? 1 : 0, 3);
    out.SetDataBufferUBYTE(*mPhantomPower ? 1 : 0, 4);
}

void cAnalogueInput::Reply(cTWNetMessage const& request, UWORD method, cTWNetMessage& reply)
{
    reply.mConnectionId = request.mConnectionId;
    reply.mDestination = request.mSource;
    reply.mSource = GetHandle();
    reply.mMethod = method;
    SyscallSendMessage(reply);
}

void cAnalogueInput::ReplyStatus(cTWNetMessage const& request, SWORD gain)
{
    cTWNetMessage reply(STATUS_LENGTH);
    GetStatus(reply);
    reply.SetDataBufferSWORD(gain, 1);
    Reply(request, M_REPLY_OK, reply);
}

bool cAnalogueInput::RefusedUnchanged(cTWNetMessage const& request)
{
    if (!mTracking || mChanged)
        return false;
    cTWNetMessage reply(0);
    Reply(request, M_REPLY_FAIL, reply);
    return true;
}

void cAnalogueInput::UpdateAbsoluteStatus(cTWNetMessage const& request)
{
    if (RefusedUnchanged(request))
        return;
    ReplyStatus(request, *mGain);
}

void cAnalogueInput::UpdateRelativeStatus(cTWNetMessage const& request)
{
    if (RefusedUnchanged(request))
        return;
    SWORD gainA = 0, gainB = 0;
    bool padA = false, padB = false, phantomA = false, phantomB = false;
    int const next = SetStatus(&gainA, &padA, &phantomA, request, true, 0);
    if (next == 0 || SetStatus(&gainB, &padB, &phantomB, request, true, next) == 0)
        return;
    ReplyStatus(request, AddRelativeGain(gainA, gainB, *mGain));
}

void cAnalogueInput::SetTrackingChanges(cTWNetMessage const& request)
{
    if (!request.HasBytes(0, 1)) {
        TRACE_ERR("%s - tracking request without data; ignored", GetName());
        return;
    }
    mTracking = request.GetDataBufferUBYTE(0) != 0;
    mChanged = false;
}

void cAnalogueInput::StartSwitchingCycle()
{
    mSwitchingState = SWITCH_MUTING;
    mFrameCounter = NUMBER_OF_FRAMES_FOR_MUTING_PHASE;
}

void cAnalogueInput::ActionTick()
{
    switch (mSwitchingState) {
    case SWITCH_MUTING:
        if (mFrameCounter == NUMBER_OF_FRAMES_FOR_MUTING_PHASE && mDriver)
            mDriver->MuteInput(mPort);
        if (--mFrameCounter == 0)
            mSwitchingState = SWITCH_SWITCHING;
        break;
    case SWITCH_SWITCHING:
        if (mDriver) {
            mDriver->SetPhPwr(mPort, *mPhantomPower != 0);
            mDriver->SetPad(mPort, *mPad != 0);
        }
        mFrameCounter = NUMBER_OF_FRAMES_FOR_HOLD_PHASE;
        mSwitchingState = SWITCH_HOLDING;
        break;
    case SWITCH_HOLDING:
        if (--mFrameCounter == 0) {
            if (mDriver)
                mDriver->UnMuteInput(mPort);
            mSwitchingState = SWITCH_IDLE;
        }
        break;
    default: break;
    }
}

void cAnalogueInput::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    cTWNetMessage m;
    switch (sourceMethod) {
    case M_GAIN_TRACKED:
    case M_GAIN:
        m.SetLength(2);
        m.SetDataBufferUWORD(GainToUWORD(*mGain), 0);
        break;
    case M_PHANTOM_POWER:
        m.SetLength(1);
        m.SetDataBufferUBYTE(*mPhantomPower ? 1 : 0, 0);
        break;
    case M_PAD:
        m.SetLength(1);
        m.SetDataBufferUBYTE(*mPad ? 1 : 0, 0);
        break;
    default: cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod); return;
    }
    m.mConnectionId = connectionId;
    m.mDestination = handle;
    m.mSource = GetHandle();
    m.mMethod = destinationMethod;
    SyscallSendMessage(m);
}

void cAnalogueInput::SendWord(UWORD method, UWORD word)
{
    cTWNetMessage m(2);
    m.SetDataBufferUWORD(word, 0);
    InformLinked(m, method);
}

void cAnalogueInput::SendByte(UWORD method, UBYTE byte)
{
    cTWNetMessage m(1);
    m.SetDataBufferUBYTE(byte, 0);
    InformLinked(m, method);
}

void cAnalogueInput::InformLinked(cTWNetMessage& message, UWORD method)
{
    message.mConnectionId = INVALID_CONNECTION_ID;
    message.mDestination = INVALID_HANDLE;
    message.mSource = INVALID_HANDLE;
    message.mMethod = method;
    InformOtherObjects(message);
}

void cAnalogueInput::InformOtherObjectsOfGainChange()
{
    UWORD const word = GainToUWORD(*mGain);
    SendWord(M_GAIN_TRACKED, word);
    SendWord(M_GAIN, word);
}

void cAnalogueInput::InformOtherObjectsOfPadChange() { SendByte(M_PAD, *mPad ? 1 : 0); }

void cAnalogueInput::InformOtherObjectsOfPhantomPowerChange() { SendByte(M_PHANTOM_POWER, *mPhantomPower ? 1 : 0); }

void cAnalogueInput::SendNewGainDeltaForGainCompensation(SWORD delta)
{
    cTWNetMessage m(2);
    m.SetDataBufferSWORD(delta, 0);
    m.mConnectionId = INVALID_CONNECTION_ID;
    m.mDestination = INVALID_HANDLE;
    m.mSource = INVALID_HANDLE;
    m.mMethod = M_GAIN_TRACKING_DELTA;
    InformOtherObjects(m);
}
