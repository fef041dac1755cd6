#pragma once
// "Mixer Configuration": the unit's stored mixer configuration (zones, stereo pairs, crossover
// ways) in its cells, and the messages that change it through the top object.
#include "UnitFirmware/Core/Mixing/MixerConfigurationOwner.h"

#include "Common/MixerConfiguration.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>

class cNonVolatileStorageManager;

class cMixerConfigurationNonVolatile : public cMixerConfigurationBase, public cNetObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 2;
    static constexpr UWORD START_SENTINEL = 7953;    // 0x1F11
    static constexpr UWORD END_SENTINEL = 30382;     // 0x76AE

    cMixerConfigurationNonVolatile(cNonVolatileStorageManager& storage, cMixerConfigurationOwner* owner,
                                   UBYTE maxInputs, UBYTE maxMixes, UBYTE defaultZones);
    ~cMixerConfigurationNonVolatile() override;

    void Reset(UBYTE zones);
    // Commits the pending configuration and has the owner rebuild.
    void CurrentSettingsStored(bool noRestore);
    void InformOfNewNumberOfZonesZoneStereoPairsAndXOverWays(bool flag);

    void EntrypointMessage(cTWNetMessage& message) override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    bool SentinelsWereCorrect() const { return mSentinelsCorrect; }

private:
    void SetNumberOfZonesZoneStereoPairsAndXOverWays(cTWNetMessage& message);
    void SetInputStereoPairs(cTWNetMessage& message);

    cMixerConfigurationOwner* mOwner;
    UBYTE mDefaultZones;
    bool mSentinelsCorrect = false;
    UBYTE mPendingZones = 0;
    UBYTE mPendingWays[64] = {};
    UBYTE mPendingZonePairs[32] = {};
    QByteArray mFallback;   // memory when the store refuses the cells
    cTWNetMessage mOutgoing;
};
