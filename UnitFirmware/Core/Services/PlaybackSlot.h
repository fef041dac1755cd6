#pragma once
// One track playing on the 64-channel unit: the slot steers its player through the player's
// standard input (space toggles pause, "q" ends it) and turns idle when the player ends.
#include "UnitFirmware/Core/Services/PlaybackManager.h"

#include <QString>

class QIODevice;

class cPlaybackSlot
{
public:
    cPlaybackSlot(UBYTE slot, UWORD track, cPlayback::eChannel channel, bool splitMono, QString filePath);
    virtual ~cPlaybackSlot();
    cPlaybackSlot(const cPlaybackSlot&) = delete;
    cPlaybackSlot& operator=(const cPlaybackSlot&) = delete;

    // "asrc" without split mono; "asrc_1" / "asrc_2" per channel with it.
    static QString AlsaPlugString(cPlayback::eChannel channel, bool splitMono);

    void Play();
    void Pause();
    void Stop();
    void RequestStateChange(cPlayback::ePlaybackState state);
    void Tick();

    // Where the key commands go (the player's standard input); none until a player runs.
    void SetPlayerInput(QIODevice* input) { mPlayerInput = input; }

    UBYTE GetSlotNumber() const { return mSlotNumber; }
    UWORD GetTrackIndex() const { return mTrackIndex; }
    cPlayback::eChannel GetChannel() const { return mChannel; }
    cPlayback::ePlaybackState GetPlaybackState() const { return mPlayState; }
    QString GetTrackName() const { return mTrackName; }

    static constexpr char const* SHELL_PATH = "/bin/sh";
    static constexpr char const* PLAYER_COMMAND = "gst-play-1.0";

private:
    void SendKey(char const* key);

    UBYTE mSlotNumber;
    UWORD mTrackIndex;
    cPlayback::eChannel mChannel;
    cPlayback::ePlaybackState mPlayState = cPlayback::Playing;
    QString mTrackName;
    QIODevice* mPlayerInput = nullptr;
};
