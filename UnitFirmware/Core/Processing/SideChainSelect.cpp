/*
 * Keeps the choice of which channel keys a gate or compressor and puts it into effect through the
 * channel mapper and two DSP flags. A source comes from stored cells, a parameter message or a
 * status record, is checked against the unit and ends in RefreshSource, which asks the mapper for
 * a route unless the channel keys itself. The driver creates the selector and in turn takes the
 * flag pair from it, so the two call each other, even during construction. The intermediate only
 * remembers the last source sent to it, and the builders at the end create the objects from a
 * context.
 */
#include "UnitFirmware/Core/Processing/SideChainSelect.h"

#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "TWNet/Core/Trace.h"

namespace {
// The key source a source message carries: its type and channel bytes. False, traced, for a
// message too short to hold both.
bool ReadSource(cNetObject const& object, cTWNetMessage const& message, UBYTE& type, UBYTE& channel)
{
    // Both bytes are read before the one failure check, so type and channel are written even for a
    // short message and count only when the result is true. Bytes after the second are not looked
    // at.
    cRecordReader reader(message);
    type = reader.Byte();
    channel = reader.Byte();
    if (!reader.Failed())
        return true;
    TRACE_ERR("%s - source of %d bytes, 2 expected; ignored", object.GetName(), message.GetLength());
    return false;
}
} // namespace

cSideChainSelect::cSideChainSelect(char const* name, cSideChainSelectDriver* driver, cChannelMapper* mapper,
                                   eAudioChannelType ownType, UBYTE ownChannel, bool stereo, bool compressor,
                                   cNonVolatileStorageManager& storage, bool forceDefaults)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS),
      mDriver(driver),
      mMapper(mapper),
      mOwnType(ownType),
      mOwnChannel(ownChannel),
      mStereo(stereo),
      mCompressor(compressor),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, GetName()),
      mSourceType(mCells.Take(4)),
      mSourceChannel(mCells.Take(1))
{
    // The cells were taken as 4 bytes and then 1, and all of them before Close. Changing that
    // order or those sizes changes what the stored bytes mean.
    if (mCells.Close(forceDefaults)) {
        // What was stored on another unit variant may name a channel this one lacks.
        ValidateSource();
        // ValidateSource does nothing to a source that fits the unit, so such a source still has
        // to be routed and flagged here.
        RefreshSource();
        return;
    }
    // The cells are filled before they are sealed. LoadDefaults also reaches the driver, which
    // must hold its processor and flag numbers by now.
    LoadDefaults();
    mCells.Seal();
}

cSideChainSelect::~cSideChainSelect()
{
    // Done here while the overrides of this class still answer; once the base destructor runs,
    // virtual calls no longer reach them.
    Unregister();
}

eAudioChannelType cSideChainSelect::GetSourceType() const
{
    // The cast through int32_t keeps the sign of the stored 32-bit value; StoreSource takes the
    // same way back.
    return static_cast<eAudioChannelType>(static_cast<int32_t>(ReadCellLong(mSourceType)));
}

void cSideChainSelect::StoreSource(eAudioChannelType type, UBYTE channel)
{
    // Only the cells change here. The mapper and the flags keep the old source until RefreshSource
    // runs.
    WriteCellLong(mSourceType, static_cast<ULONG>(static_cast<int32_t>(type)));
    *mSourceChannel = channel;
}

UBYTE cSideChainSelect::InputChannelCount() const
{
    if (mMapper && mMapper->IsMirobus())
        return 64;
    // Without a mapper both tests are skipped and the count is 32. IsOnUnit takes the count as an
    // exclusive limit: with 16, channel 15 is the last one accepted.
    if (mMapper && mMapper->IsSixteenChannel())
        return 16;
    return 32;
}

bool cSideChainSelect::IsSelf(eAudioChannelType type, UBYTE channel) const
{
    if (type != mOwnType)
        return false;
    // For stereo channel 5, sources 5 and 4 both count as self (5 & ~1 = 4). For stereo channel 4
    // only 4 does, so source 5 goes to the mapper.
    return channel == mOwnChannel || (mStereo && channel == UBYTE(mOwnChannel & ~1u));
}

bool cSideChainSelect::IsOnUnit(eAudioChannelType type, UBYTE channel) const
{
    // Zones are held to the same limit as inputs. A zone that passes here can still be refused by
    // the mapper.
    return (type == AUDIO_CHANNEL_INPUT || type == AUDIO_CHANNEL_ZONE_MIX) && channel < InputChannelCount();
}

void cSideChainSelect::InformSource()
{
    QByteArray value(2, '\0');
    value[0] = static_cast<char>(static_cast<UBYTE>(GetSourceType()));
    value[1] = static_cast<char>(GetSourceChannel());
    Inform(SOURCE, value);
}

void cSideChainSelect::WriteFlags(bool selfKeyed)
{
    if (mDriver)
        mDriver->SetSource(mStereo, selfKeyed);
}

void cSideChainSelect::LoadDefaults()
{
    // Stereo channel 7 stores 6, mono channel 7 stores 7. Either one satisfies IsSelf, so the
    // RefreshSource below asks no mapper and cannot lead back here.
    StoreSource(mOwnType, mStereo ? UBYTE(mOwnChannel & ~1u) : mOwnChannel);
    RefreshSource();
    InformSource();
}

bool cSideChainSelect::SetChannelMapperForSource()
{
    // A missing mapper counts as a refusal. After one, the cells hold the channel itself and no
    // longer the source that was asked for.
    bool const accepted = mMapper && mMapper->SetSideChainSelect(mCompressor, mOwnType, mOwnChannel, GetSourceType(),
                                                                 GetSourceChannel());
    if (!accepted)
        LoadDefaults();
    return accepted;
}

void cSideChainSelect::RefreshSource()
{
    bool selfKeyed = true;
    // Self needs no route. A refused source has already been replaced by self when the call
    // returns, so the inverted result is the right flag: refused gives self-keyed.
    if (!IsSelf(GetSourceType(), GetSourceChannel()))
        selfKeyed = !SetChannelMapperForSource();
    WriteFlags(selfKeyed);
}

void cSideChainSelect::SetSource(eAudioChannelType type, UBYTE channel)
{
    // Stored before the check because RefreshSource and the mapper call read the source from the
    // cells, not from these arguments.
    StoreSource(type, channel);
    if (IsOnUnit(type, channel)) {
        RefreshSource();
        return;
    }
    // LoadDefaults overwrites the source just stored and announces the channel itself in its
    // place.
    LoadDefaults();
    RefreshSource();
}

void cSideChainSelect::ValidateSource()
{
    if (!IsOnUnit(GetSourceType(), GetSourceChannel()))
        LoadDefaults();
}

void cSideChainSelect::SetStereo(bool stereo)
{
    if (stereo == mStereo)
        return;
    // Set before LoadDefaults, which uses it to pick the channel of the pair and to write the
    // stereo flag. Any change of the link drops the chosen source.
    mStereo = stereo;
    LoadDefaults();
}

bool cSideChainSelect::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter != SOURCE)
        return false;
    UBYTE type = 0;
    UBYTE channel = 0;
    // A short message still returns true: the parameter belongs to this object, and the source in
    // use stays.
    if (!ReadSource(*this, message, type, channel)) {
        DoNotEcho();
        return true;
    }
    // The echo goes out before the source is applied: a source that falls back to self is
    // then announced after it, and every subscriber ends on the source in use.
    InformOtherObjects(message);
    DoNotEcho();
    SetSource(static_cast<eAudioChannelType>(type), channel);
    return true;
}

bool cSideChainSelect::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter != SOURCE)
        return false;
    // Same byte order as ReadSource expects.
    value.Byte(static_cast<UBYTE>(GetSourceType()));
    value.Byte(GetSourceChannel());
    return true;
}

bool cSideChainSelect::GetStatusRecord(cRecordWriter& record) const
{
    record.Byte(SIDE_CHAIN_SELECT_VERSION);
    record.Byte(static_cast<UBYTE>(GetSourceType()));
    record.Byte(GetSourceChannel());
    return true;
}

bool cSideChainSelect::SetStatus(cTWNetMessage const& message, bool)
{
    cRecordReader reader(message);
    UBYTE const version = reader.Byte();
    if (reader.Failed()) {
        TRACE_ERR("%s - empty status; ignored", GetName());
        return true;
    }
    if (version != SIDE_CHAIN_SELECT_VERSION) {
        TRACE_ERR("Side chain select version mismatch: %d", int(version));
        return true;
    }
    auto const type = static_cast<eAudioChannelType>(reader.Byte());
    UBYTE const channel = reader.Byte();
    if (reader.Failed()) {
        TRACE_ERR("%s - status of %d bytes, %d expected; ignored", GetName(), message.GetLength(), STATUS_LENGTH);
        return true;
    }
    // A status that names the source in use ends here, with no mapper call and no announcement.
    if (type == GetSourceType() && channel == GetSourceChannel())
        return true;
    SetSource(type, channel);
    // SetSource announces only a fallback, so an accepted source has to be told here. After a
    // fallback, self is sent a second time.
    InformSource();
    return true;
}

bool cSideChainSelect::CopyDefaults()
{
    LoadDefaults();
    return true;
}

// ---------------------------------------------------------------------------------------

cSideChainSelectDriver::cSideChainSelectDriver(char const* name, cChannelMapper* mapper, eAudioChannelType ownType,
                                               UBYTE ownChannel, bool stereo, bool compressor,
                                               cNonVolatileStorageManager& storage, cFPGAAudioProc* processor,
                                               UWORD stereoFlag, UWORD selfKeyedFlag, bool forceDefaults)
    : mProcessor(processor), mStereoFlag(stereoFlag), mSelfKeyedFlag(selfKeyedFlag), mChannel(ownChannel)
{
    // The selector's constructor already calls SetSource on this driver while mSelect is still
    // null. That works because SetSource uses only the members initialised above.
    mSelect = new cSideChainSelect(name, this, mapper, ownType, ownChannel, stereo, compressor, storage,
                                   forceDefaults);
    mAudioObject = mSelect;
}

cSideChainSelectDriver::~cSideChainSelectDriver()
{
    // Cleared before the object is destroyed, so the forwarding methods below find null and do
    // nothing.
    mSelect = nullptr;
    DestroyAudioObject();
}

void cSideChainSelectDriver::SetSource(bool stereo, bool selfKeyed)
{
    if (!mProcessor)
        return;
    mProcessor->SetFlagMemory(mChannel, static_cast<UBYTE>(mSelfKeyedFlag), selfKeyed);
    mProcessor->SetFlagMemory(mChannel, static_cast<UBYTE>(mStereoFlag), stereo);
}

void cSideChainSelectDriver::RefreshSource()
{
    if (mSelect)
        mSelect->RefreshSource();
}

void cSideChainSelectDriver::SetStereo(bool stereo)
{
    if (mSelect)
        mSelect->SetStereo(stereo);
}

void cSideChainSelectDriver::SetRecallFilter(bool protect)
{
    if (mSelect)
        mSelect->SetRecallFilter(protect);
}

void cSideChainSelectDriver::Reset()
{
    if (mSelect)
        mSelect->LoadDefaults();
}

// ---------------------------------------------------------------------------------------

cSideChainSelectIntermediate::cSideChainSelectIntermediate(char const* name)
    : cProcessingIntermediate(name, NUMBER_OF_PARAMETERS)
{
}

cSideChainSelectIntermediate::~cSideChainSelectIntermediate()
{
    Unregister();
}

bool cSideChainSelectIntermediate::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter != cSideChainSelect::SOURCE)
        return false;
    UBYTE type = 0;
    UBYTE channel = 0;
    if (!ReadSource(*this, message, type, channel)) {
        DoNotEcho();
        return true;
    }
    // Kept as received, with no check against the unit's channels and no routing.
    mSourceType = type;
    mSourceChannel = channel;
    return true;
}

bool cSideChainSelectIntermediate::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter != cSideChainSelect::SOURCE)
        return false;
    value.Byte(static_cast<UBYTE>(mSourceType));
    value.Byte(mSourceChannel);
    return true;
}

// ---------------------------------------------------------------------------------------
// The selectors of the input and mix channels and the audio core's selector intermediate.

namespace {
// The input channel's flag numbers: the gate selector's stereo and self-keyed flags, then
// the compressor selector's.
constexpr UWORD GATE_STEREO_FLAG = 0;
constexpr UWORD GATE_SELF_KEYED_FLAG = 1;
constexpr UWORD COMPRESSOR_STEREO_FLAG = 2;
constexpr UWORD COMPRESSOR_SELF_KEYED_FLAG = 3;

cProcessingBlock* InputSelector(sBlockContext const& context, bool compressor)
{
    // The gate selector gets flags 0 and 1, the compressor selector 2 and 3, so both can serve one
    // channel without overwriting each other. The context must hold a storage manager, as it is
    // dereferenced here.
    return new cSideChainSelectDriver(context.mName, context.mChannelMapper, AUDIO_CHANNEL_INPUT, context.mChannel,
                                      context.mStereo, compressor, *context.mStorage, context.mInputProcessor,
                                      compressor ? COMPRESSOR_STEREO_FLAG : GATE_STEREO_FLAG,
                                      compressor ? COMPRESSOR_SELF_KEYED_FLAG : GATE_SELF_KEYED_FLAG,
                                      context.mForceDefaults);
}
} // namespace

cProcessingBlock* BuildGateSideChainSelect(sBlockContext const& context)
{
    return InputSelector(context, false);
}

cProcessingBlock* BuildCompressorSideChainSelect(sBlockContext const& context)
{
    return InputSelector(context, true);
}

cProcessingBlock* BuildMixSideChainSelect(sBlockContext const& context)
{
    cFPGAMixProc* const processor = context.mMixProcessor;
    // Without a processor the numbers 0 and 1 only fill the arguments; the driver then writes no
    // flags.
    UWORD const stereoFlag = processor ? processor->GetCompSCStereoFlag(context.mChannel) : 0;
    UWORD const selfKeyedFlag = processor ? processor->GetCompSCSelfKeyedFlag(context.mChannel) : 1;
    return new cSideChainSelectDriver(context.mName, context.mChannelMapper, AUDIO_CHANNEL_ZONE_MIX, context.mChannel,
                                      context.mStereo, true, *context.mStorage, processor, stereoFlag, selfKeyedFlag,
                                      context.mForceDefaults);
}

cNetObject* BuildSideChainSelectIntermediate(sIntermediateContext const& context)
{
    auto* intermediate = new cSideChainSelectIntermediate(context.mName);
    intermediate->CreateAssignments(context.mChannel1, context.mChannel2);
    return intermediate;
}
