/*
 * Turns key edges into play, pause, resume and stop requests, choosing by the last state known for
 * its track. Requests go out on two links and the manager's slot and error reports come in on two
 * others. mSlot and mState follow the reports, so a request normally changes neither until the
 * manager answers; the stop after a long hold is the exception. ActionTick has to run regularly
 * for the hold and the error timeout to work.
 */
#include "UnitFirmware/Core/SoftControls/PlaybackSoftControl.h"

#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

namespace {

constexpr char const* PLAYBACK_MANAGER = "Playback Manager";
// These four numbers are this key's own parameters; they must stay distinct and within
// NUMBER_OF_PARAMETERS, which the constructor passes to the base class.
constexpr UWORD METHOD_SLOT_STATE = PARAMETER_BASE;
constexpr UWORD METHOD_PLAYER_ERROR = PARAMETER_BASE + 1;
constexpr UWORD METHOD_PLAY_REQUEST = PARAMETER_BASE + 2;
constexpr UWORD METHOD_STATE_REQUEST = PARAMETER_BASE + 3;

} // namespace

cPlaybackSoftControl::cPlaybackSoftControl(char const* name, UWORD track, cPlayback::eChannel channel,
                                           bool activationState)
    : cSoftSwitchControl(name, NUMBER_OF_PARAMETERS, activationState, true), mTrack(track), mChannel(channel)
{
    CreateAssignments(false);
}

cPlaybackSoftControl::~cPlaybackSoftControl() = default;

void cPlaybackSoftControl::CreateAssignments(bool remove)
{
    if (mTrack == 0 || !gSystemBuilder)
        return;
    struct sLink {
        char const* source;
        UWORD sourceMethod;
        char const* destination;
        UWORD destinationMethod;
        bool sync;
    } const links[] = {
        {PLAYBACK_MANAGER, cPlaybackManager::METHOD_PLAYBACK_STATE, GetName(), METHOD_SLOT_STATE, true},
        {PLAYBACK_MANAGER, cPlaybackManager::METHOD_PLAYER_ERROR, GetName(), METHOD_PLAYER_ERROR, false},
        {GetName(), METHOD_PLAY_REQUEST, PLAYBACK_MANAGER, cPlaybackManager::METHOD_PLAY_REQUEST, false},
        {GetName(), METHOD_STATE_REQUEST, PLAYBACK_MANAGER, cPlaybackManager::METHOD_CHANGE_PLAYBACK_STATE, false},
    };
    // The command for a removal is the same as for a link, except that it never asks for a sync.
    for (sLink const& l : links) {
        sParameterLinkingCommand command(l.source, l.sourceMethod, l.destination, l.destinationMethod, l.sync && !remove,
                                         remove);
        command.FailureCallback = LinkFailedCallback;
        gSystemBuilder->AddLinkCommandToList(command, false);
    }
}

// No destination is set: the links made on this method decide who receives the message.
void cPlaybackSoftControl::Send(UWORD method, cTWNetMessage& message)
{
    message.mMethod = method;
    message.mConnectionId = INVALID_CONNECTION_ID;
    message.mSource = GetHandle();
    InformOtherObjects(message);
}

void cPlaybackSoftControl::StartPlaying()
{
    // Three bytes: the channel first, then the track as a word. Slot reports and error reports
    // carry the track before the channel, so the offsets cannot be shared.
    cTWNetMessage m(3);
    m.SetDataBufferUBYTE(mChannel, 0);
    m.SetDataBufferUWORD(mTrack, 1);
    Send(METHOD_PLAY_REQUEST, m);
}

void cPlaybackSoftControl::requestStateChange(UBYTE slot, cPlayback::ePlaybackState state)
{
    // This also catches NO_SLOT (255), so play, pause and stop send nothing until a report has
    // named a slot.
    if (slot >= NUMBER_OF_SLOTS)
        return;
    cTWNetMessage m(2);
    m.SetDataBufferUBYTE(slot, 0);
    m.SetDataBufferUBYTE(state, 1);
    Send(METHOD_STATE_REQUEST, m);
}

void cPlaybackSoftControl::Play() { requestStateChange(mSlot, cPlayback::Playing); }

void cPlaybackSoftControl::Pause() { requestStateChange(mSlot, cPlayback::Paused); }

void cPlaybackSoftControl::Stop() { requestStateChange(mSlot, cPlayback::Idle); }

void cPlaybackSoftControl::PlaybackStateChanged(cPlayback::ePlaybackState state)
{
    mState = state;
    // Once idle, the slot may be used for another track, so the key lets go of it and matches by
    // track and channel again.
    if (state == cPlayback::Idle)
        mSlot = NO_SLOT;
}

void cPlaybackSoftControl::SwitchStateChanged(bool pressed)
{
    // A repeated report of the same key position is dropped, so it can neither send a second
    // request nor restart the hold count.
    if (pressed == mPressed)
        return;
    mPressed = pressed;
    // The count restarts on each new press, before the activation test, so time from an earlier
    // hold is not carried over.
    if (pressed)
        mHoldCounter = 0;
    if (pressed != mActivationState)
        return;
    switch (mState) {
    case cPlayback::Idle:
        // A start does not arm the hold: holding the key right after starting never stops it.
        mHoldArmed = false;
        StartPlaying();
        break;
    case cPlayback::Paused:
        mHoldArmed = true;
        Play();
        break;
    case cPlayback::Playing:
        mHoldArmed = true;
        Pause();
        break;
    }
}

void cPlaybackSoftControl::ActionTick()
{
    if (mPressed && mHoldArmed && (mState == cPlayback::Playing || mState == cPlayback::Paused)) {
        // At 20 ms a tick, 51 ticks are about 1.02 s. A key acting on the press has by then
        // already sent its pause or resume, and the stop follows it.
        if (++mHoldCounter >= HOLD_TICKS_TO_STOP) {
            Stop();
            // Set without waiting for the report, so that the next ticks do not send the stop
            // again. mSlot is kept until the idle report arrives.
            mState = cPlayback::Idle;
        }
    }
    // An error lasts 200 ticks, about 4 s; a new one sets the counter back to 0 and the time
    // starts over.
    if (mError && ++mErrorCounter >= ERROR_TICKS)
        ClearError();
}

void cPlaybackSoftControl::SlotStateMessage(cTWNetMessage const& message)
{
    if (!message.HasBytes(0, 5)) {
        TRACE_ERR("Playback state message too short, length = %d", message.GetLength());
        return;
    }
    UBYTE const slot = message.GetDataBufferUBYTE(0);
    UWORD const track = message.GetDataBufferUWORD(1);
    UBYTE const channel = message.GetDataBufferUBYTE(3);
    UBYTE const state = message.GetDataBufferUBYTE(4);
    // The key follows whichever slot started its track, until that slot goes idle.
    bool const mine = (mSlot != NO_SLOT && slot == mSlot) || (track == mTrack && channel == mChannel);
    if (!mine)
        return;
    // The test relies on Idle being the highest state value; a state added above it would be
    // rejected here.
    if (state > cPlayback::Idle) {
        TRACE_ERR("Unknown Playback State %d", state);
        return;
    }
    // The slot is stored first because an idle state clears it again; in the reverse order the key
    // would hold on to a finished slot.
    mSlot = slot;
    PlaybackStateChanged(cPlayback::ePlaybackState(state));
}

void cPlaybackSoftControl::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case METHOD_SLOT_STATE:
        SlotStateMessage(message);
        return;
    case METHOD_PLAYER_ERROR:
        if (!message.HasBytes(0, 3)) {
            TRACE_ERR("Player error report too short, length = %d", message.GetLength());
            return;
        }
        // The report names no slot, so the track and the channel must both match.
        if (message.GetDataBufferUWORD(0) == mTrack && message.GetDataBufferUBYTE(2) == mChannel)
            SetError();
        return;
    default:
        cSoftSwitchControl::EntrypointMessage(message);
    }
}
