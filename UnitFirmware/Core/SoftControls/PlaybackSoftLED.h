#pragma once
// A soft LED with the audio-playback function: it shows the state of one track on one
// playback channel, from the playback manager's slot reports ("Playback Manager" 0x1002 ->
// this 0x1001, synced): blue while it plays, white while paused, off when idle. Reports of
// other tracks leave it as it is.
#include "UnitFirmware/Core/Services/PlaybackManager.h"
#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"

class cPlaybackSoftLED : public cSoftLEDControl
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 2;

    cPlaybackSoftLED(char const* name, char const* ledOwner, UWORD ledParameter, UWORD track,
                     cPlayback::eChannel channel);
    ~cPlaybackSoftLED() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    UBYTE CurrentLEDValue() const override { return mColour; }

    void CreateAssignments();
    // Sets and sends the colour of a state; an unknown state keeps the colour and sends it again.
    void SetLEDToPlaybackState(UBYTE state);

private:
    UWORD mTrack;
    cPlayback::eChannel mChannel;
    UBYTE mColour = RGB_LED_OFF;
};
