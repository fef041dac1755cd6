/*
 * Turns the state of the playback slots into messages and passes state requests on to a slot. A
 * change goes to everyone who is linked, while a newly linked object gets one message for each
 * slot. A slot without a player is packed as track 0, Mono1, Idle and an empty name, so receivers
 * need no special case.
 */
#include "UnitFirmware/Core/Services/BrindletPlaybackManager.h"

#include "UnitFirmware/Core/Services/PlaybackSlot.h"

#include "TWNet/Core/Syscall.h"

cBrindletPlaybackManager::cBrindletPlaybackManager(cNonVolatileStorageManager& storage) : cPlaybackManager(storage)
{
}

cBrindletPlaybackManager::~cBrindletPlaybackManager()
{
    // The reference makes the reset reach the array itself; deleting an empty slot's null does
    // nothing.
    for (cPlaybackSlot*& slot : mSlots) {
        delete slot;
        slot = nullptr;
    }
}

void cBrindletPlaybackManager::ActionTick()
{
    cPlaybackManager::ActionTick();
}

void cBrindletPlaybackManager::PackSlot(cTWNetMessage& message, UBYTE slot) const
{
    cPlaybackSlot const* s = GetSlot(slot);
    if (s)
        PackPlaybackStateMessage(message, slot, s->GetTrackIndex(), s->GetChannel(), s->GetPlaybackState(),
                                 s->GetTrackName());
    else
        PackPlaybackStateMessage(message, slot, 0, cPlayback::Mono1, cPlayback::Idle, QString());
}

void cBrindletPlaybackManager::InformPlaybackState(UBYTE slot)
{
    // GetSlot gives null for a bad index too, so without this check slot 3 would be announced as
    // an idle slot.
    if (slot >= NUMBER_OF_SLOTS)
        return;
    cTWNetMessage m;
    PackSlot(m, slot);
    m.mMethod = METHOD_PLAYBACK_STATE;
    InformEveryone(m);
}

void cBrindletPlaybackManager::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                               UWORD sourceMethod)
{
    if (sourceMethod != METHOD_PLAYBACK_STATE) {
        cPlaybackManager::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    for (UBYTE slot = 0; slot < NUMBER_OF_SLOTS; ++slot) {
        PackSlot(mSystemMessage, slot);
        mSystemMessage.mConnectionId = connectionId;
        mSystemMessage.mDestination = handle;
        mSystemMessage.mMethod = destinationMethod;
        SyscallSendMessage(mSystemMessage);
    }
}

void cBrindletPlaybackManager::StartPlaying(cPlayback::eChannel, UWORD)
{
}

void cBrindletPlaybackManager::StopAllSlots()
{
}

void cBrindletPlaybackManager::SetSplitMonoConfiguration()
{
}

void cBrindletPlaybackManager::RequestChangePlaybackState(UBYTE slot, cPlayback::ePlaybackState state)
{
    // Null stands for an empty slot as well as a bad index; the request is then dropped silently.
    cPlaybackSlot* s = GetSlot(slot);
    if (s)
        s->RequestStateChange(state);
}
