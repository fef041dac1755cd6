#pragma once
// "Channel Mapper": the unit's patch bay, with the router tables its drivers read.
// stand-in: the full channel mapper, which builds the router's sequence, channel map and
// coefficients from the patches, replaces it.
#include "UnitFirmware/Core/ExpansionModuleType.h"

#include "Common/ChannelMapperDiscovery.h"
#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QMutex>

class cAudioCoreDM;
class cInputChannel;
class cMixChannel;
class cMixerConfigurationBase;
class cNonVolatileStorageManager;
class cOutputPolarity;

namespace RouterStructures {
// One routing slot of the router's channel map.
struct sChannelMap {
    UWORD mCoefficientIndex = 0;
    UBYTE mMute = 1;
    UBYTE mInvert = 0;
    UBYTE mSourcePort = 0;
    UWORD mSourceAddress = 0;
    UBYTE mChanged = 0;
};
// One entry of the router's coefficient RAM.
struct sCoefficient {
    UBYTE mChanged = 0;
    SLONG mCoefficient = 0;
};
} // namespace RouterStructures

// "Channel Mapper": the unit's patch bay. It keeps its nine patch tables in storage,
// passes patch messages on and answers new links with the whole table; the router
// tables (sequence RAM, channel map, coefficient RAM) exist for the router drivers and
// stay at their start values until the full router is part of the unit.
class cChannelMapper : public cChannelMapperBase
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 9;
    static constexpr UWORD SEQUENCE_RAM_SIZE = 3730;
    static constexpr UWORD CHANNEL_MAP_SIZE = 3730;
    static constexpr UWORD COEFFICIENT_RAM_SIZE = 538;
    static constexpr UWORD START_SENTINEL = 14402;   // 0x3842
    static constexpr UWORD END_SENTINEL = 42891;     // 0xA78B
    static constexpr UWORD UNIT_GAIN_INPUTS = 12;

    cChannelMapper(cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration, cAudioCoreDM* audioCore,
                   UBYTE inputs, UBYTE mixes, bool mirobus, eExpansionModuleType moduleType, bool sixteenChannel);
    ~cChannelMapper() override;

    void SetInsertAssignments();
    void NewMixerConfiguration();
    void InputsStereoed(UBYTE pair);
    void ZonesStereoed(UBYTE pair);
    void SetRecallFilter(sChannelMapperSceneSafeRecallFilter const& filter);
    // Gain of a unit input in 1/256 dB (-32767 = off), kept as a linear coefficient.
    void SetUnitInputGain(UBYTE input, SWORD gain);
    bool IsNewSourceValid(sAudioSource const& source) const;
    // Whether the entries of a pair form a stereo pair: both no source, the same signal
    // generator, or consecutive channels of one type starting at an even one.
    static bool CheckStereoCompatiblity(sAudioSource const* table, UBYTE pair);
    SLONG GetUnitInputGainCoefficient(UBYTE input) const;
    cOutputPolarity* GetOutputPolarity() const { return mOutputPolarity; }

    // The router tables, for the router drivers (each under its own lock).
    UWORD* GetSequenceRAM() { return mSequenceRAM; }
    RouterStructures::sChannelMap* GetChannelMap() { return mChannelMap; }
    RouterStructures::sCoefficient* GetCoefficientRAM() { return mCoefficientRAM; }
    bool& ChannelMapChanged() { return mChannelMapChanged; }
    bool& CoefficientsChanged() { return mCoefficientsChanged; }
    QMutex& ChannelMapMutex() { return mChannelMapMutex; }
    QMutex& CoefficientMutex() { return mCoefficientMutex; }

    sAudioSource const* GetPatchTable(int type) const { return Table(type); }
    // The input channels and zone mix channels make themselves known here, so that the
    // insert assignments reach them.
    void RegisterInputChannel(UBYTE channel, cInputChannel* inputChannel);
    void RegisterZoneChannel(UBYTE zone, cMixChannel* mixChannel);
    void UnregisterInputChannel(UBYTE channel, cInputChannel* inputChannel);
    void UnregisterZoneChannel(UBYTE zone, cMixChannel* mixChannel);
    bool SentinelsWereCorrect() const { return mSentinelsCorrect; }
    sChannelMapperSceneSafeRecallFilter const& GetRecallFilter() const { return mRecallFilter; }
    cAudioCoreDM* GetAudioCore() const { return mAudioCore; }
    eExpansionModuleType GetExpansionModuleType() const { return mModuleType; }
    bool IsMirobus() const { return mMirobus; }
    bool IsSixteenChannel() const { return mSixteenChannel; }

    void EntrypointMessage(cTWNetMessage& message) override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

private:
    void GetStatus(cTWNetMessage const& request);
    // 10 (force) and 14 (sections whose recall-filter byte is set are skipped).
    void SetStatus(cTWNetMessage const& message, bool force);
    // Reads one table from a status record at offset (count entries there); true when an
    // entry changed. The offset moves past the entries.
    bool ReadTableAt(int type, cTWNetMessage const& message, int& offset, int count);
    void InformTable(int type);
    struct sStoredSource {
        ULONG mType;
        UWORD mNumber;
        UWORD mSpare;
    };
    void LoadDefaultMap();
    void ReadTable(int type, cTWNetMessage const& message);
    void WriteTable(int type, cTWNetMessage& message) const;
    void StoreSource(int type, UWORD index, sAudioSource const& source);

    cMixerConfigurationBase& mConfiguration;
    cAudioCoreDM* mAudioCore;
    bool mMirobus;
    bool mSixteenChannel;
    eExpansionModuleType mModuleType;
    UBYTE* mStartSentinel = nullptr;
    UBYTE* mEndSentinel = nullptr;
    sStoredSource* mStored[NUMBER_OF_PATCH_TYPES] = {};
    sAudioSource* mOwnedTables[NUMBER_OF_PATCH_TYPES] = {};
    bool mSentinelsCorrect = false;
    cOutputPolarity* mOutputPolarity = nullptr;
    sChannelMapperSceneSafeRecallFilter mRecallFilter;
    UWORD mSequenceRAM[SEQUENCE_RAM_SIZE] = {};
    RouterStructures::sChannelMap mChannelMap[CHANNEL_MAP_SIZE];
    RouterStructures::sCoefficient mCoefficientRAM[COEFFICIENT_RAM_SIZE];
    bool mChannelMapChanged = false;
    bool mCoefficientsChanged = false;
    SLONG mUnitInputGains[UNIT_GAIN_INPUTS] = {};
    cInputChannel* mInputChannels[64] = {};
    cMixChannel* mZoneChannels[64] = {};
    QMutex mChannelMapMutex{QMutex::Recursive};
    QMutex mCoefficientMutex{QMutex::Recursive};
    cTWNetMessage mPatchMessage;
};
