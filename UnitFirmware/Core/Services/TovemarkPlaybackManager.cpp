/*
 * Plays one track at a time on the audio file player it is given and sends a message to everyone
 * when the player's state changes. The player's own state is the reference: ActionTick compares it
 * with mLastState and reports a difference, so a pause, resume or stop asked of the player is
 * announced by a tick. StartPlaying records the track, channel and name those messages carry.
 * Without a player the state reads as Idle.
 */
#include "UnitFirmware/Core/Services/TovemarkPlaybackManager.h"

#include "UnitFirmware/Core/Services/AudioPlayback.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QFileInfo>

cTovemarkPlaybackManager::cTovemarkPlaybackManager(cNonVolatileStorageManager& storage, cAudioPlayback* player)
    : cPlaybackManager(storage), mPlayer(player), mLastState(cPlayback::Idle)
{
    // Starting from the player's present state keeps the first tick from announcing a state that
    // was already there.
    mLastState = PlayerState();
}

cTovemarkPlaybackManager::~cTovemarkPlaybackManager() = default;

cPlayback::ePlaybackState cTovemarkPlaybackManager::PlayerState() const
{
    return mPlayer ? mPlayer->GetPlaybackState() : cPlayback::Idle;
}

void cTovemarkPlaybackManager::InformPlaybackState()
{
    cTWNetMessage m;
    PackPlaybackStateMessage(m, 0, mTrack, mChannel, mLastState, mTrackName);
    m.mMethod = METHOD_PLAYBACK_STATE;
    InformEveryone(m);
}

void cTovemarkPlaybackManager::EntrypointMessage(cTWNetMessage& message)
{
    // The base class goes first because its handling may switch split mono on; clearing it before
    // the message is done means the setting never lasts.
    cPlaybackManager::EntrypointMessage(message);
    if (IsSplitMono())
        SetSplitMono(0);
}

void cTovemarkPlaybackManager::ActionTick()
{
    cPlaybackManager::ActionTick();
    cPlayback::ePlaybackState const now = PlayerState();
    if (now != mLastState) {
        mLastState = now;
        InformPlaybackState();
    }
}

void cTovemarkPlaybackManager::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                               UWORD sourceMethod)
{
    if (sourceMethod != METHOD_PLAYBACK_STATE) {
        cPlaybackManager::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    if (PlayerState() != cPlayback::Idle)
        PackPlaybackStateMessage(mSystemMessage, 0, mTrack, mChannel, mLastState, mTrackName);
    else
        PackPlaybackStateMessage(mSystemMessage, 0, 0, cPlayback::Mono1, cPlayback::Idle, QString());
    mSystemMessage.mConnectionId = connectionId;
    mSystemMessage.mDestination = handle;
    mSystemMessage.mMethod = destinationMethod;
    SyscallSendMessage(mSystemMessage);
}

void cTovemarkPlaybackManager::StartPlaying(cPlayback::eChannel channel, UWORD track)
{
    // The path is looked up before the player is touched, so an unknown track leaves the running
    // one playing.
    QString const path = GetFilePath(track);
    if (path.isEmpty()) {
        TRACE_NOTIF("Could not find filename for track %d", track);
        return;
    }
    // The stop is reported while mTrack and mTrackName still describe the old track. Updating
    // mLastState here also keeps the next tick from reporting the same stop again.
    if (mPlayer && mPlayer->GetPlaybackState() != cPlayback::Idle) {
        mPlayer->StopPlaying();
        mLastState = PlayerState();
        InformPlaybackState();
    }
    // Drops the first eight characters of the file name; a name no longer than that leaves the
    // track name empty.
    mTrackName = QFileInfo(path).fileName().mid(8);
    if (mPlayer)
        mPlayer->PlayAudioFile(path);
    mTrack = track;
    mChannel = channel;
    InformPlaybackState();
}

void cTovemarkPlaybackManager::RequestChangePlaybackState(UBYTE, cPlayback::ePlaybackState state)
{
    if (!mPlayer)
        return;
    switch (state) {
    case cPlayback::Playing:
        mPlayer->ResumePlaying();
        break;
    case cPlayback::Paused:
        mPlayer->PausePlaying();
        break;
    case cPlayback::Idle:
        mPlayer->StopPlaying();
        break;
    }
}

void cTovemarkPlaybackManager::StopAllSlots()
{
}

void cTovemarkPlaybackManager::SetSplitMonoConfiguration()
{
}
