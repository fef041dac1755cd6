/*
 * Keeps one slot's playback state in step with an external player that is driven by single key
 * presses. State requests go through RequestStateChange to Play, Pause or Stop, which check the
 * recorded state before sending a key. Pausing and resuming update that state at once, while
 * stopping leaves it for Tick to change, so Tick must be called regularly.
 */
#include "UnitFirmware/Core/Services/PlaybackSlot.h"

#include "Common/Qt/ProcessUtilities.h"
#include "TWNet/Core/Trace.h"

#include <QFileInfo>
#include <QIODevice>

// Skips the five-digit id and " - ", eight characters: "00012 - Doorbell.wav" gives
// "Doorbell.wav".
cPlaybackSlot::cPlaybackSlot(UBYTE slot, UWORD track, cPlayback::eChannel channel, bool, QString filePath)
    : mSlotNumber(slot), mTrackIndex(track), mChannel(channel), mTrackName(QFileInfo(filePath).fileName().mid(8))
{
}

cPlaybackSlot::~cPlaybackSlot() = default;

QString cPlaybackSlot::AlsaPlugString(cPlayback::eChannel channel, bool splitMono)
{
    switch (channel) {
    case cPlayback::Mono1:
        return splitMono ? QStringLiteral("asrc_1") : QStringLiteral("asrc");
    case cPlayback::Mono2:
        return splitMono ? QStringLiteral("asrc_2") : QStringLiteral("asrc");
    }
    TRACE_ERR("Unrecognised playback channel");
    return QString();
}

void cPlaybackSlot::SendKey(char const* key)
{
    if (!mPlayerInput)
        return;
    mPlayerInput->write(key);
    mPlayerInput->waitForBytesWritten(0);
}

void cPlaybackSlot::Play()
{
    // The same key pauses and resumes, so sending it while already playing would pause the track.
    if (mPlayState != cPlayback::Paused)
        return;
    SendKey(" ");
    mPlayState = cPlayback::Playing;
}

void cPlaybackSlot::Pause()
{
    if (mPlayState != cPlayback::Playing)
        return;
    SendKey(" ");
    mPlayState = cPlayback::Paused;
}

void cPlaybackSlot::Stop()
{
    // The state stays Playing or Paused until Tick sees the player's end.
    if (mPlayState != cPlayback::Idle)
        SendKey("q");
}

void cPlaybackSlot::RequestStateChange(cPlayback::ePlaybackState state)
{
    switch (state) {
    case cPlayback::Playing:
        Play();
        break;
    case cPlayback::Paused:
        Pause();
        break;
    case cPlayback::Idle:
        Stop();
        break;
    }
}

void cPlaybackSlot::Tick()
{
    int exitCode = 0;
    if (!CheckShellCommand(exitCode))
        return;
    QString output;
    GetShellCommandOutput(&exitCode, &output);
    mPlayState = cPlayback::Idle;
}
