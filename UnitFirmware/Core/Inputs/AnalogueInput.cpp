/*
 * Keeps a socket's gain, pad and phantom power in stored cells, passes them to the input driver
 * and tells linked objects of changes. Messages enter at EntrypointMessage(), while MIDI calls
 * have their own setters. Gain goes to the driver at once, but a pad or phantom change from a
 * message, MIDI or a status record is stored first and reaches the driver from ActionTick(),
 * inside the cycle begun by StartSwitchingCycle(). DoGainTrackingDelta() measures from
 * mTrackedGain, the whole decibels last accounted for. Replies and announcements share mOutgoing,
 * so its length and data must be filled in just before it is sent.
 */
#include "UnitFirmware/Core/Inputs/AnalogueInput.h"

#include "UnitFirmware/Core/Inputs/InputDriverBase.h"
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

// Members are initialised in the order the class declares them, so moving mGain, mPad or
// mPhantomPower there would reorder the Take() calls; mCells has to stay ahead of all three.
cAnalogueInput::cAnalogueInput(cNonVolatileStorageManager& storage, cInputDriverBase* driver, UWORD port,
                               const char* name)
    : cNetObject(name, NUMBER_OF_PARAMETERS),
      mDriver(driver),
      mPort(port),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, GetName()),
      mGain(mCells.Take(2)),
      mPad(mCells.Take(1)),
      mPhantomPower(mCells.Take(1)),
      mOutgoing(STATUS_LENGTH)
{
    // When Close() returns false the cells get 27 dB with pad and phantom off, and Seal() follows
    // once the values are in place.
    if (!mCells.Close()) {
        StoreGain(DEFAULT_GAIN);
        *mPad = 0;
        *mPhantomPower = 0;
        mCells.Seal();
    }
    // Starting from the stored gain means no delta is sent for it; the first tracked step is
    // measured from here.
    mTrackedGain = WholeDecibels(GetGain());
    if (mDriver) {
        mDriver->SetGain(mPort, GetGain());
        mDriver->SetPad(mPort, GetPad());
        mDriver->SetPhPwr(mPort, GetPhantomPower());
    }
}

cAnalogueInput::~cAnalogueInput() { Unregister(); }

SWORD cAnalogueInput::GetGain() const { return static_cast<SWORD>(ReadCellWord(mGain)); }

void cAnalogueInput::StoreGain(SWORD gain) { WriteCellWord(mGain, static_cast<UWORD>(gain)); }

SWORD cAnalogueInput::AddRelativeGain(SWORD oldGain, SWORD newGain, SWORD current)
{
    // Worked out in 32 bits so that the sum cannot wrap before it is limited. With old 6912, new
    // 7680 and current 15000 the sum is 15768, which is held at 15360.
    SLONG value = SLONG(current) + SLONG(newGain) - SLONG(oldGain);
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
            // An untracked gain carries mTrackedGain along with it, so no delta is sent and the
            // next tracked step counts from the new gain.
            StoreGain(UWORDToGain(word));
            mTrackedGain = WholeDecibels(GetGain());
            if (mDriver)
                mDriver->SetGain(mPort, GetGain());
        }
        // The received message serves the objects linked to its own parameter; the same word then
        // goes out under the other gain parameter, so that links to either one stay current.
        InformOtherObjects(message);
        SendWord(tracked ? M_GAIN : M_GAIN_TRACKED, word);
        return;
    }
    case M_PHANTOM_POWER: SetPhantomOrPad(message, false); return;
    case M_PAD: SetPhantomOrPad(message, true); return;
    case M_ALL_SET_CURRENT_STORE: SetStatusFromMessage(message, false); return;
    case M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED:
        // With the recall filter set the record is dropped without being read, and the input keeps
        // its values.
        if (!mRecallFilter)
            SetStatusFromMessage(message, false);
        return;
    case M_ALL_GET_CURRENT_STORE: ReplyStatus(message, GetGain()); return;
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
    // Compared as on or off, since any non-zero cell counts as on. An unchanged value starts no
    // mute cycle and sends no MIDI, though linked objects are still told.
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
    StoreGain(UWORDToGain(word));
    // With untracked set, mTrackedGain stays behind, so the next tracked step covers this change
    // as well.
    if (!untracked)
        DoGainTrackingDelta();
    if (mDriver)
        mDriver->SetGain(mPort, GetGain());
}

void cAnalogueInput::DoGainTrackingDelta()
{
    // WholeDecibels() clears the low eight bits, which rounds down: 7000 becomes 6912. Moves
    // inside one decibel therefore send nothing.
    SWORD const whole = WholeDecibels(GetGain());
    if (whole == mTrackedGain)
        return;
    // From the top of the range to off is more than a 16-bit step: held at the largest whole
    // decibel step, never turned round.
    SLONG delta = SLONG(mTrackedGain) - SLONG(whole);
    if (delta > MAX_TRACKING_DELTA)
        delta = MAX_TRACKING_DELTA;
    if (delta < -32768)
        delta = -32768;
    // The delta is old minus new, so a rise in gain is sent as a negative step: going from 6912 to
    // 7680 sends -768.
    SendNewGainDeltaForGainCompensation(SWORD(delta));
    mTrackedGain = whole;
}

void cAnalogueInput::MIDISetGain(SWORD gain)
{
    if (gain == GetGain())
        return;
    StoreGain(gain);
    // MIDI sends no tracking delta and leaves the tracked gain where it was: the next tracked
    // step reports the whole change from there.
    if (mDriver)
        mDriver->SetGain(mPort, gain);
    InformOtherObjectsOfGainChange();
}

void cAnalogueInput::MIDISetPad(bool on)
{
    if (GetPad() == on)
        return;
    *mPad = BoolToUBYTE(on);
    // The driver is not told here; ActionTick() reads the cell and switches once the input has
    // been muted.
    StartSwitchingCycle();
    InformOtherObjectsOfPadChange();
}

void cAnalogueInput::MIDISetPhPwr(bool on)
{
    if (GetPhantomPower() == on)
        return;
    *mPhantomPower = BoolToUBYTE(on);
    StartSwitchingCycle();
    InformOtherObjectsOfPhantomPowerChange();
}

void cAnalogueInput::ResetStatus()
{
    StoreGain(DEFAULT_GAIN);
    *mPad = 0;
    *mPhantomPower = 0;
    if (mDriver) {
        mDriver->SetGain(mPort, GetGain());
        mDriver->SetPad(mPort, false);
        mDriver->SetPhPwr(mPort, false);
    }
    mChanged = true;
    InformOtherObjectsOfGainChange();
    InformOtherObjectsOfPadChange();
    InformOtherObjectsOfPhantomPowerChange();
    // Has to follow StoreGain(), as it compares the new gain with mTrackedGain. The whole jump to
    // the default goes out as one delta, or as none if the whole decibels agree.
    DoGainTrackingDelta();
}

bool cAnalogueInput::ReadStatus(cTWNetMessage const& message, int position, sStatus& status)
{
    // The position lets one message carry two records, as UpdateRelativeStatus() needs: the first
    // at byte 0, the second at byte 5.
    cRecordReader reader(message, position);
    if (!reader.Has(STATUS_LENGTH)) {
        TRACE_ERR("%s - status of %d bytes, %d expected; ignored", GetName(), reader.Remaining(), STATUS_LENGTH);
        return false;
    }
    if (reader.Byte() != ANALOGUE_INPUT_VERSION1) {
        TRACE_ERR("Mismatched version numbers");
        return false;
    }
    status.mGain = reader.SignedWord();
    status.mPad = UBYTEToBool(reader.Byte());
    status.mPhantom = UBYTEToBool(reader.Byte());
    return true;
}

void cAnalogueInput::ApplyStatus(sStatus const& status)
{
    if (status.mGain != GetGain()) {
        StoreGain(status.mGain);
        if (mDriver)
            mDriver->SetGain(mPort, status.mGain);
        InformOtherObjectsOfGainChange();
    }
    if (status.mPad != GetPad()) {
        *mPad = BoolToUBYTE(status.mPad);
        StartSwitchingCycle();
        InformOtherObjectsOfPadChange();
    }
    if (status.mPhantom != GetPhantomPower()) {
        *mPhantomPower = BoolToUBYTE(status.mPhantom);
        StartSwitchingCycle();
        InformOtherObjectsOfPhantomPowerChange();
    }
    // Set even when no value differed, so a received record counts as a change for
    // RefusedUnchanged().
    mChanged = true;
}

void cAnalogueInput::SetStatusFromMessage(cTWNetMessage const& message, bool withDelta)
{
    sStatus status;
    if (!ReadStatus(message, 0, status))
        return;
    // Must come first, since both branches below work from the gain it stores. Without a delta,
    // mTrackedGain simply moves to that gain.
    ApplyStatus(status);
    if (withDelta)
        DoGainTrackingDelta();
    else
        mTrackedGain = WholeDecibels(GetGain());
}

void cAnalogueInput::WriteStatus(cTWNetMessage& out, SWORD gain) const
{
    // Uses the layout that ReadStatus() expects: version at byte 0, gain at 1 and 2, pad at 3,
    // phantom power at 4. The gain is passed in because a relative update answers with one that is
    // not stored.
    out.SetLength(STATUS_LENGTH);
    out.SetDataBufferUBYTE(ANALOGUE_INPUT_VERSION1, 0);
    out.SetDataBufferSWORD(gain, 1);
    out.SetDataBufferUBYTE(BoolToUBYTE(GetPad()), 3);
    out.SetDataBufferUBYTE(BoolToUBYTE(GetPhantomPower()), 4);
}

void cAnalogueInput::Reply(cTWNetMessage const& request, UWORD method)
{
    // The request's connection and source become the address of the answer. Length and data must
    // already be set, as nothing here touches them.
    mOutgoing.mConnectionId = request.mConnectionId;
    mOutgoing.mDestination = request.mSource;
    mOutgoing.mSource = GetHandle();
    mOutgoing.mMethod = method;
    SyscallSendMessage(mOutgoing);
}

void cAnalogueInput::ReplyStatus(cTWNetMessage const& request, SWORD gain)
{
    WriteStatus(mOutgoing, gain);
    Reply(request, M_REPLY_OK);
}

bool cAnalogueInput::RefusedUnchanged(cTWNetMessage const& request)
{
    // With tracking off nothing is refused, and the asker gets the full status each time.
    if (!mTracking || mChanged)
        return false;
    mOutgoing.SetLength(0);
    Reply(request, M_REPLY_FAIL);
    return true;
}

void cAnalogueInput::UpdateAbsoluteStatus(cTWNetMessage const& request)
{
    if (RefusedUnchanged(request))
        return;
    ReplyStatus(request, GetGain());
}

void cAnalogueInput::UpdateRelativeStatus(cTWNetMessage const& request)
{
    if (RefusedUnchanged(request))
        return;
    // A request whose records cannot be read is answered as having nothing to change, so
    // that the asker keeps what it has and goes on.
    sStatus before, after;
    if (!ReadStatus(request, 0, before) || !ReadStatus(request, STATUS_LENGTH, after)) {
        mOutgoing.SetLength(0);
        Reply(request, M_REPLY_FAIL);
        return;
    }
    // Only the reply carries the moved gain; the stored one is left alone. A change from 6912 to
    // 7168 turns a current gain of 7680 into 7936, while pad and phantom power are sent as they
    // stand.
    ReplyStatus(request, AddRelativeGain(before.mGain, after.mGain, GetGain()));
}

void cAnalogueInput::SetTrackingChanges(cTWNetMessage const& request)
{
    if (!request.HasBytes(0, 1)) {
        TRACE_ERR("%s - tracking request without data; ignored", GetName());
        return;
    }
    mTracking = request.GetDataBufferUBYTE(0) != 0;
    // Cleared whether tracking is switched on or off, so a new tracking period starts with nothing
    // changed.
    mChanged = false;
}

void cAnalogueInput::StartSwitchingCycle()
{
    // Restarts from any state: a change during the hold goes back to muting, and pad and phantom
    // power changed together share one cycle.
    mSwitchingState = SWITCH_MUTING;
    mFrameCounter = NUMBER_OF_FRAMES_FOR_MUTING_PHASE;
    mTicks.Start(*this);
}

void cAnalogueInput::ActionTick()
{
    switch (mSwitchingState) {
    case SWITCH_MUTING:
        // The counter holds its starting value on the first tick alone, so the mute is sent once
        // per start. An undisturbed cycle takes 26 ticks: 5 muting, 1 switching, then 20 holding,
        // with the unmute on the last.
        if (mFrameCounter == NUMBER_OF_FRAMES_FOR_MUTING_PHASE && mDriver)
            mDriver->MuteInput(mPort);
        if (--mFrameCounter == 0)
            mSwitchingState = SWITCH_SWITCHING;
        break;
    case SWITCH_SWITCHING:
        if (mDriver) {
            // Both cells are read at this moment, so the latest values win even if they changed
            // again during the muting phase.
            mDriver->SetPhPwr(mPort, GetPhantomPower());
            mDriver->SetPad(mPort, GetPad());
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
    if (mSwitchingState == SWITCH_IDLE)
        mTicks.Stop(*this);
}

void cAnalogueInput::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    switch (sourceMethod) {
    case M_GAIN_TRACKED:
    case M_GAIN:
        // Both gain parameters hold the same word, so a new link to either starts from the same
        // value.
        mOutgoing.SetLength(2);
        mOutgoing.SetDataBufferUWORD(GainToUWORD(GetGain()), 0);
        break;
    case M_PHANTOM_POWER:
        mOutgoing.SetLength(1);
        mOutgoing.SetDataBufferUBYTE(BoolToUBYTE(GetPhantomPower()), 0);
        break;
    case M_PAD:
        mOutgoing.SetLength(1);
        mOutgoing.SetDataBufferUBYTE(BoolToUBYTE(GetPad()), 0);
        break;
    default: cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod); return;
    }
    // Goes straight to the newly linked object, under the method it asked to be called with, and
    // not to the other links.
    mOutgoing.mConnectionId = connectionId;
    mOutgoing.mDestination = handle;
    mOutgoing.mSource = GetHandle();
    mOutgoing.mMethod = destinationMethod;
    SyscallSendMessage(mOutgoing);
}

void cAnalogueInput::SendWord(UWORD method, UWORD word)
{
    mOutgoing.SetLength(2);
    mOutgoing.SetDataBufferUWORD(word, 0);
    InformLinked(method);
}

void cAnalogueInput::SendByte(UWORD method, UBYTE byte)
{
    mOutgoing.SetLength(1);
    mOutgoing.SetDataBufferUBYTE(byte, 0);
    InformLinked(method);
}

void cAnalogueInput::InformLinked(UWORD method)
{
    // No subscriber has connection 0xFFFF, so every one of them is told.
    mOutgoing.mConnectionId = INVALID_CONNECTION_ID;
    mOutgoing.mDestination = INVALID_HANDLE;
    mOutgoing.mSource = GetHandle();
    mOutgoing.mMethod = method;
    InformOtherObjects(mOutgoing);
}

void cAnalogueInput::InformOtherObjectsOfGainChange()
{
    UWORD const word = GainToUWORD(GetGain());
    SendWord(M_GAIN_TRACKED, word);
    SendWord(M_GAIN, word);
}

void cAnalogueInput::InformOtherObjectsOfPadChange() { SendByte(M_PAD, BoolToUBYTE(GetPad())); }

void cAnalogueInput::InformOtherObjectsOfPhantomPowerChange()
{
    SendByte(M_PHANTOM_POWER, BoolToUBYTE(GetPhantomPower()));
}

void cAnalogueInput::SendNewGainDeltaForGainCompensation(SWORD delta)
{
    mOutgoing.SetLength(2);
    mOutgoing.SetDataBufferSWORD(delta, 0);
    InformLinked(M_GAIN_TRACKING_DELTA);
}
