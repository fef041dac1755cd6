#pragma once
// The 32/16-channel unit's playback manager: one track at a time on the unit's own audio
// file player, reported as slot 0. The unit never keeps split mono.
#include "UnitFirmware/Core/Services/PlaybackManager.h"

class cAudioPlayback;

class cTovemarkPlaybackManager : public cPlaybackManager
{
public:
    cTovemarkPlaybackManager(cNonVolatileStorageManager& storage, cAudioPlayback* player);
    ~cTovemarkPlaybackManager() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;
    void StartPlaying(cPlayback::eChannel channel, UWORD track) override;
    void StopAllSlots() override;
    void RequestChangePlaybackState(UBYTE slot, cPlayback::ePlaybackState state) override;
    void SetSplitMonoConfiguration() override;

    cPlayback::ePlaybackState GetLastReportedState() const { return mLastState; }
    UWORD GetTrackIndex() const { return mTrack; }
    QString GetTrackName() const { return mTrackName; }

private:
    cPlayback::ePlaybackState PlayerState() const;
    void InformPlaybackState();

    cAudioPlayback* mPlayer;
    cPlayback::ePlaybackState mLastState;
    cPlayback::eChannel mChannel = cPlayback::Mono1;
    UWORD mTrack = 0;
    QString mTrackName;
};
