#pragma once
// "Mixer Configuration": the unit's own copy of its mixer configuration (zone count, input
// and zone stereo pairs, crossover ways per zone) in its stored cells, and the two messages
// through which the application changes it. A change of zone count or crossover ways is a
// sequence with the top object: the current settings are saved, the configuration is
// committed, the zone side is rebuilt and the settings are restored (one still waiting when
// the object goes is stored for the next start); a change of stereo pairs alone is applied
// at once.
//
// Parameters: 4096 the zone configuration (zone count, the ways of every zone, the zone
// pair flags and a flag: received, "apply at once"; sent, "just committed"); 4097 the input
// pair flags.
#include "UnitFirmware/Core/Mixing/MixerConfigurationOwner.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "Common/MixerConfiguration.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetTypes.h"

class cNonVolatileStorageManager;

class cMixerConfigurationNonVolatile : public cMixerConfigurationBase, public cNetObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 2;
    static constexpr UWORD START_SENTINEL = 7953;    // 0x1F11
    static constexpr UWORD END_SENTINEL = 30382;     // 0x76AE
    static constexpr int MAX_INPUTS = 64;
    static constexpr int MAX_MIXES = 64;

    cMixerConfigurationNonVolatile(cNonVolatileStorageManager& storage, cMixerConfigurationOwner* owner,
                                   UBYTE maxInputs, UBYTE maxMixes, UBYTE defaultZones);
    ~cMixerConfigurationNonVolatile() override;

    // Zone count = zones; every input and zone pair mono; no crossover ways.
    void Reset(UBYTE zones);
    // The settings are saved: the pending configuration becomes the stored one and the owner
    // rebuilds (and, unless noRestore, has the saved settings restored).
    void CurrentSettingsStored(bool noRestore);
    void InformOfNewNumberOfZonesZoneStereoPairsAndXOverWays(bool flag);

    void EntrypointMessage(cTWNetMessage& message) override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    bool SentinelsWereCorrect() const { return mCells.WereValid(); }
    cStoredCells const& GetStoredCells() const { return mCells; }
    // What waits for the commit.
    UBYTE GetPendingNumberOfZones() const { return mPendingZones; }
    UBYTE GetPendingXOverWays(int zone) const { return zone >= 0 && zone < MAX_MIXES ? mPendingWays[zone] : 0; }
    bool IsPendingZoneStereoPair(int pair) const
    {
        return pair >= 0 && pair < MAX_MIXES / 2 && mPendingZonePairs[pair] != 0;
    }

private:
    void SetNumberOfZonesZoneStereoPairsAndXOverWays(cTWNetMessage& message);
    void SetInputStereoPairs(cTWNetMessage& message);
    // The stored configuration becomes the pending one (nothing waits).
    void PendingFromStored();
    // The pending zone count, ways and zone pair flags become the stored ones (unchecked).
    void StorePending();
    void InformOfNewInputStereoPairs();
    // The message written in mOutgoing, on a method, to every linked object.
    void InformLinked(UWORD method);

    cMixerConfigurationOwner* mOwner;
    UBYTE mDefaultZones;
    cStoredCells mCells;
    UBYTE mPendingZones = 0;
    UBYTE mPendingWays[MAX_MIXES] = {};
    UBYTE mPendingZonePairs[MAX_MIXES / 2] = {};
    // A change of zone count or ways waits for the settings to be saved.
    bool mLayoutChangeWaits = false;
    cTWNetMessage mOutgoing;
};
