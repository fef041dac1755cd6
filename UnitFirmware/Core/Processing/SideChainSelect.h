#pragma once
// The side-chain source select of one dynamics block (a gate or a compressor of an input
// channel, the compressor of a zone): which channel keys the block. The selector keeps the
// chosen source, asks the channel mapper to route it to the block's side-chain input and sets
// the channel's two DSP flags, self-keyed and stereo. A source the unit cannot route (a type
// other than input or zone, a channel beyond the unit's inputs, one the mapper refuses) falls
// back to the channel itself, and the linked objects are told.
//
// The source is the channel itself when it names the own channel, or, for a stereo channel,
// the first channel of its pair.
//
// Parameter 0 (4096): two bytes, source type (eAudioChannelType) and source channel.
// Status record (version 1, 3 bytes): version, source type, source channel.
#include "UnitFirmware/Core/Processing/ProcessingBlocks.h"
#include "UnitFirmware/Core/ProcessingIntermediate.h"
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"

class cFPGAAudioProc;
class cNonVolatileStorageManager;
class cSideChainSelectDriver;

class cSideChainSelect : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 1;
    static constexpr UWORD SENTINEL_BEGINNING = 275;   // 0x0113
    static constexpr UWORD SENTINEL_END = 5168;        // 0x1430
    static constexpr UBYTE SIDE_CHAIN_SELECT_VERSION = 1;
    static constexpr int STATUS_LENGTH = 3;
    static constexpr UWORD SOURCE = 0;

    cSideChainSelect(char const* name, cSideChainSelectDriver* driver, cChannelMapper* mapper,
                     eAudioChannelType ownType, UBYTE ownChannel, bool stereo, bool compressor,
                     cNonVolatileStorageManager& storage, bool forceDefaults);
    ~cSideChainSelect() override;

    // The own channel (the first of the pair when stereo) as the source, applied and announced.
    void LoadDefaults();
    // Routes the stored source again and writes the flags.
    void RefreshSource();
    // Stores a source and applies it; one the unit has no such channel for falls back to self.
    void SetSource(eAudioChannelType type, UBYTE channel);
    // Falls back to self when the stored source names no channel of the unit.
    void ValidateSource();
    // Routes the stored source through the channel mapper, falling back to self on refusal.
    bool SetChannelMapperForSource();
    void SetStereo(bool stereo);
    void Reset() { LoadDefaults(); }

    eAudioChannelType GetSourceType() const;
    UBYTE GetSourceChannel() const { return *mSourceChannel; }
    bool IsSelfKeyed() const { return IsSelf(GetSourceType(), GetSourceChannel()); }
    bool IsStereo() const { return mStereo; }
    bool IsCompressor() const { return mCompressor; }
    eAudioChannelType GetOwnType() const { return mOwnType; }
    UBYTE GetOwnChannel() const { return mOwnChannel; }
    // Inputs of the unit variant the channel mapper was built for (64, 16, otherwise 32).
    UBYTE InputChannelCount() const;
    cStoredCells const& Cells() const { return mCells; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    bool CopyDefaults() override;

private:
    bool IsSelf(eAudioChannelType type, UBYTE channel) const;
    bool IsOnUnit(eAudioChannelType type, UBYTE channel) const;
    void StoreSource(eAudioChannelType type, UBYTE channel);
    void InformSource();
    void WriteFlags(bool selfKeyed);

    cSideChainSelectDriver* mDriver;
    cChannelMapper* mMapper;
    eAudioChannelType mOwnType;
    UBYTE mOwnChannel;
    bool mStereo;
    bool mCompressor;
    cStoredCells mCells;
    UBYTE* mSourceType;      // 4 bytes, eAudioChannelType in native order
    UBYTE* mSourceChannel;   // 1 byte
};

class cSideChainSelectDriver : public cProcessingBlock
{
public:
    cSideChainSelectDriver(char const* name, cChannelMapper* mapper, eAudioChannelType ownType, UBYTE ownChannel,
                           bool stereo, bool compressor, cNonVolatileStorageManager& storage,
                           cFPGAAudioProc* processor, UWORD stereoFlag, UWORD selfKeyedFlag, bool forceDefaults);
    ~cSideChainSelectDriver() override;

    // Writes the channel's self-keyed flag and then its stereo flag (nothing without a
    // processor).
    void SetSource(bool stereo, bool selfKeyed);

    void RefreshSource() override;
    void SetStereo(bool stereo) override;
    void SetRecallFilter(bool protect) override;
    void Reset() override;

    cSideChainSelect* GetSideChainSelect() const { return mSelect; }
    cFPGAAudioProc* GetProcessor() const { return mProcessor; }
    UWORD GetStereoFlag() const { return mStereoFlag; }
    UWORD GetSelfKeyedFlag() const { return mSelfKeyedFlag; }

private:
    cFPGAAudioProc* mProcessor;
    UWORD mStereoFlag;
    UWORD mSelfKeyedFlag;
    UBYTE mChannel;
    cSideChainSelect* mSelect = nullptr;
};

class cSideChainSelectIntermediate : public cProcessingIntermediate
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 1;

    explicit cSideChainSelectIntermediate(char const* name);
    ~cSideChainSelectIntermediate() override;

    ULONG GetSourceType() const { return mSourceType; }
    UBYTE GetSourceChannel() const { return mSourceChannel; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;

private:
    ULONG mSourceType = 0;
    UBYTE mSourceChannel = 0;
};
