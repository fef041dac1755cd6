#pragma once
// The 64-channel unit's playback manager: three slots, each with its own player. Starting,
// stopping and reconfiguring players needs the unit's audio outputs, which are not here:
// no slot is ever filled, and every slot reports Idle.
#include "UnitFirmware/Core/Services/PlaybackManager.h"

class cPlaybackSlot;

class cBrindletPlaybackManager : public cPlaybackManager
{
public:
    static constexpr UBYTE NUMBER_OF_SLOTS = 3;

    explicit cBrindletPlaybackManager(cNonVolatileStorageManager& storage);
    ~cBrindletPlaybackManager() override;

    void ActionTick() override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;
    void StartPlaying(cPlayback::eChannel channel, UWORD track) override;
    void StopAllSlots() override;
    void RequestChangePlaybackState(UBYTE slot, cPlayback::ePlaybackState state) override;
    void SetSplitMonoConfiguration() override;

    // Sends slot's play-state message to every linked object.
    void InformPlaybackState(UBYTE slot);
    cPlaybackSlot* GetSlot(UBYTE slot) const { return slot < NUMBER_OF_SLOTS ? mSlots[slot] : nullptr; }

private:
    void PackSlot(cTWNetMessage& message, UBYTE slot) const;

    cPlaybackSlot* mSlots[NUMBER_OF_SLOTS] = {nullptr, nullptr, nullptr};
};
