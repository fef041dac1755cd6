#pragma once
// A soft key with the audio-playback function: it starts one track on one playback channel,
// then pauses or resumes it, and stops it when held for about a second after a pause or a
// resume. It follows the state of the playback slot that plays its track (from the playback
// manager's slot reports) and talks to the manager only through its four links:
//   "Playback Manager" 0x1002 -> 0x1000  slot state (slot, track, channel, state, name), synced
//   "Playback Manager" 0x1005 -> 0x1001  player error (track, channel)
//   0x1002 -> "Playback Manager" 0x1006  play request (channel, track)
//   0x1003 -> "Playback Manager" 0x1007  state request (slot, state)
// A key without a track (0) makes no links.
#include "UnitFirmware/Core/Services/PlaybackManager.h"
#include "UnitFirmware/Core/SoftControls/SoftSwitchControl.h"

class cPlaybackSoftControl : public cSoftSwitchControl
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 4;
    static constexpr UBYTE NO_SLOT = 255;
    static constexpr UBYTE NUMBER_OF_SLOTS = 3;
    static constexpr UBYTE HOLD_TICKS_TO_STOP = 51;
    static constexpr UBYTE ERROR_TICKS = 200;

    cPlaybackSoftControl(char const* name, UWORD track, cPlayback::eChannel channel, bool activationState);
    ~cPlaybackSoftControl() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void SwitchStateChanged(bool pressed) override;

    void CreateAssignments(bool remove);
    void StartPlaying();
    void Play();
    void Pause();
    void Stop();
    void requestStateChange(UBYTE slot, cPlayback::ePlaybackState state);
    void PlaybackStateChanged(cPlayback::ePlaybackState state);
    void SetError() { mError = true; mErrorCounter = 0; }
    void ClearError() { mError = false; mErrorCounter = 0; }

    UWORD GetTrack() const { return mTrack; }
    cPlayback::eChannel GetChannel() const { return mChannel; }
    cPlayback::ePlaybackState GetState() const { return mState; }
    UBYTE GetSlot() const { return mSlot; }
    bool HasError() const { return mError; }

private:
    void SlotStateMessage(cTWNetMessage const& message);
    void Send(UWORD method, cTWNetMessage& message);

    UWORD mTrack;
    cPlayback::eChannel mChannel;
    cPlayback::ePlaybackState mState = cPlayback::Idle;
    UBYTE mSlot = NO_SLOT;
    bool mPressed = false;
    bool mHoldArmed = false;
    UBYTE mHoldCounter = 0;
    bool mError = false;
    UBYTE mErrorCounter = 0;
};
