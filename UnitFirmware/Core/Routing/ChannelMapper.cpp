#include "UnitFirmware/Core/Routing/ChannelMapper.h"

#include "UnitFirmware/Core/Inputs/InputChannel.h"
#include "UnitFirmware/Core/Processing/MixChannel.h"
#include "UnitFirmware/Core/Routing/OutputPolarity.h"
#include "UnitFirmware/Core/StatusMethods.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <QMutexLocker>
#include <cmath>
#include <cstring>

namespace {
constexpr SLONG UNITY_S4_27 = 0x08000000;
constexpr SLONG MINUS_UNITY_S4_27 = static_cast<SLONG>(0xF8000000u);
constexpr UWORD MAX_TABLE_ENTRIES = 256;

// The storage cell of each patch table, in allocation order (by parameter number).
constexpr int CELL_ORDER[cChannelMapperBase::NUMBER_OF_PATCH_TYPES] = {
    cChannelMapperBase::INPUT_CHANNEL_PATCH,        cChannelMapperBase::INPUT_INSERT_RETURN_A_PATCH,
    cChannelMapperBase::INPUT_INSERT_RETURN_B_PATCH, cChannelMapperBase::ZONE_INSERT_RETURN_PATCH,
    cChannelMapperBase::LOCAL_OUTPUT_PATCH,         cChannelMapperBase::IMX6_INPUT_PATCH,
    cChannelMapperBase::IO_PORT_OUTPUT_PATCH,       cChannelMapperBase::MIROBUS_OUTPUT_PATCH,
    cChannelMapperBase::AEC_CHANNEL_PATCH,
};
} // namespace

cChannelMapper::cChannelMapper(cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration,
                               cAudioCoreDM* audioCore, UBYTE inputs, UBYTE mixes, bool mirobus,
                               eExpansionModuleType moduleType, bool sixteenChannel)
    : cChannelMapperBase(CHANNEL_MAPPER_OBJECT_NAME, NUMBER_OF_PARAMETERS, inputs, mixes),
      mConfiguration(configuration),
      mAudioCore(audioCore),
      mMirobus(mirobus),
      mSixteenChannel(sixteenChannel),
      mModuleType(moduleType),
      mPatchMessage(3 * MAX_TABLE_ENTRIES)
{
    {
        QMutexLocker lock(&mCoefficientMutex);
        for (RouterStructures::sCoefficient& entry : mCoefficientRAM) {
            entry.mCoefficient = UNITY_S4_27;
            entry.mChanged = 1;
        }
        mCoefficientRAM[1].mCoefficient = MINUS_UNITY_S4_27;
        mCoefficientsChanged = true;
    }
    for (SLONG& gain : mUnitInputGains)
        gain = UNITY_S4_27;

    for (int type = 0; type < NUMBER_OF_PATCH_TYPES; ++type) {
        UWORD const entries = GetNumberOfEntries(type);
        mOwnedTables[type] = new sAudioSource[entries ? entries : 1];
        mTables[type] = mOwnedTables[type];
    }

    // The cells: sentinel, the nine tables in parameter order, sentinel.
    mStartSentinel = storage.AllocateBBSRAM(2);
    bool allocated = mStartSentinel != nullptr;
    for (int cell = 0; cell < NUMBER_OF_PATCH_TYPES; ++cell) {
        int const type = CELL_ORDER[cell];
        mStored[type] = reinterpret_cast<sStoredSource*>(storage.AllocateBBSRAM(8 * size_t(GetNumberOfEntries(type))));
        allocated = allocated && (mStored[type] != nullptr || GetNumberOfEntries(type) == 0);
    }
    mEndSentinel = storage.AllocateBBSRAM(2);
    allocated = allocated && mEndSentinel != nullptr;
    mOutputPolarity = new cOutputPolarity("Output Socket Polarity", storage, this);

    if (!allocated) {
        TRACE_ERR("No non-volatile storage for the channel mapper; its patches are not kept");
        for (sStoredSource*& table : mStored)
            table = nullptr;
        LoadDefaultMap();
        return;
    }
    mSentinelsCorrect = storage.AreSentinelsCorrect(reinterpret_cast<UWORD*>(mStartSentinel), START_SENTINEL,
                                                    reinterpret_cast<UWORD*>(mEndSentinel), END_SENTINEL,
                                                    CHANNEL_MAPPER_OBJECT_NAME);
    if (!mSentinelsCorrect) {
        LoadDefaultMap();
        WriteCellWord(mStartSentinel, START_SENTINEL);
        WriteCellWord(mEndSentinel, END_SENTINEL);
        return;
    }
    for (int type = 0; type < NUMBER_OF_PATCH_TYPES; ++type) {
        for (UWORD n = 0; n < GetNumberOfEntries(type); ++n) {
            sStoredSource stored;
            std::memcpy(&stored, &mStored[type][n], sizeof(stored));
            mTables[type][n] = sAudioSource(static_cast<eAudioSourceType>(stored.mType), stored.mNumber);
        }
    }
}

cChannelMapper::~cChannelMapper()
{
    Unregister();
    delete mOutputPolarity;
    mOutputPolarity = nullptr;
    for (int type = 0; type < NUMBER_OF_PATCH_TYPES; ++type) {
        delete[] mOwnedTables[type];
        mOwnedTables[type] = nullptr;
        mTables[type] = nullptr;
    }
}

void cChannelMapper::StoreSource(int type, UWORD index, sAudioSource const& source)
{
    if (type < 0 || type >= NUMBER_OF_PATCH_TYPES || index >= GetNumberOfEntries(type))
        return;
    mTables[type][index] = source;
    if (!mStored[type])
        return;
    sStoredSource const stored{static_cast<ULONG>(source.mSourceType), source.mSourceNumber, 0};
    std::memcpy(&mStored[type][index], &stored, sizeof(stored));
}

void cChannelMapper::LoadDefaultMap()
{
    for (int type = 0; type < NUMBER_OF_PATCH_TYPES; ++type)
        for (UWORD n = 0; n < GetNumberOfEntries(type); ++n)
            StoreSource(type, n, sAudioSource::Empty());
    for (UWORD n = 0; n < GetNumberOfInputs(); ++n)
        StoreSource(INPUT_CHANNEL_PATCH, n,
                    sAudioSource(AUDIO_SOURCE_LOCAL_INPUT, static_cast<UWORD>(n % (mSixteenChannel ? 8 : 12))));
    for (UWORD n = 0; n < LOCAL_OUTPUT_ENTRIES; ++n)
        StoreSource(LOCAL_OUTPUT_PATCH, n, sAudioSource(AUDIO_SOURCE_ZONE_OUTPUT, n));
}

bool cChannelMapper::IsNewSourceValid(sAudioSource const& source) const
{
    if (mMirobus)
        return true;
    UWORD const number = source.mSourceNumber;
    switch (source.mSourceType) {
    case AUDIO_SOURCE_LOCAL_INPUT:
        return !mSixteenChannel || number < 8;
    case AUDIO_SOURCE_INPUT_DIRECT_OUTPUT:
    case AUDIO_SOURCE_INPUT_INSERT_SEND_A:
    case AUDIO_SOURCE_INPUT_INSERT_SEND_B:
        return number < GetNumberOfInputs();
    case AUDIO_SOURCE_AEC_OUTPUT:
        return !mSixteenChannel;
    case AUDIO_SOURCE_MIROBUS_INPUT:
        return false;
    case AUDIO_SOURCE_ZONE_OUTPUT:
    case AUDIO_SOURCE_ZONE_INSERT_SEND:
        return number < GetNumberOfZones();
    default:
        return true;
    }
}

void cChannelMapper::ReadTable(int type, cTWNetMessage const& message)
{
    int offset = 0;
    ReadTableAt(type, message, offset, GetNumberOfEntries(type));
}

bool cChannelMapper::ReadTableAt(int type, cTWNetMessage const& message, int& offset, int count)
{
    UWORD const entries = GetNumberOfEntries(type);
    bool changed = false;
    for (int n = 0; n < count; ++n, offset += 3) {
        if (n >= entries || !message.HasBytes(offset, 3))
            continue;   // records beyond the table are skipped
        sAudioSource const source(static_cast<eAudioSourceType>(message.GetDataBufferUBYTE(offset)),
                                  message.GetDataBufferUWORD(offset + 1));
        if (source == mTables[type][n])
            continue;
        StoreSource(type, static_cast<UWORD>(n), IsNewSourceValid(source) ? source : sAudioSource::Empty());
        changed = true;
    }
    return changed;
}

void cChannelMapper::InformTable(int type)
{
    WriteTable(type, mPatchMessage);
    mPatchMessage.mConnectionId = INVALID_CONNECTION_ID;
    mPatchMessage.mDestination = INVALID_HANDLE;
    mPatchMessage.mSource = GetHandle();
    mPatchMessage.mMethod = MethodForPatchType(type);
    InformOtherObjects(mPatchMessage);
}

void cChannelMapper::WriteTable(int type, cTWNetMessage& message) const
{
    UWORD const entries = GetNumberOfEntries(type);
    message.SetLength(static_cast<UWORD>(3 * entries));
    for (UWORD n = 0; n < entries; ++n) {
        message.SetDataBufferUBYTE(static_cast<UBYTE>(mTables[type][n].mSourceType), 3 * n);
        message.SetDataBufferUWORD(mTables[type][n].mSourceNumber, 3 * n + 1);
    }
}

void cChannelMapper::EntrypointMessage(cTWNetMessage& message)
{
    int const type = PatchTypeForMethod(message.mMethod);
    if (type < NUMBER_OF_PATCH_TYPES) {
        UWORD const entries = GetNumberOfEntries(type);
        if (!message.HasBytes(0, 3 * entries)) {
            TRACE_ERR("Channel Mapper: patch message too short, Method = %d, Length = %d, needed %d", message.mMethod,
                      message.GetLength(), 3 * entries);
            return;
        }
        ReadTable(type, message);
        if (type == INPUT_INSERT_RETURN_A_PATCH || type == INPUT_INSERT_RETURN_B_PATCH ||
            type == ZONE_INSERT_RETURN_PATCH)
            SetInsertAssignments();
        InformOtherObjects(message);
        return;
    }
    if (!RouteStatusMethod(this, message, &cChannelMapper::GetStatus, &cChannelMapper::SetStatus))
        cNetObject::EntrypointMessage(message);
}

void cChannelMapper::GetStatus(cTWNetMessage const& request)
{
    // Version 2: counts and the Mirobus flag, then every table in parameter order (the
    // Mirobus outputs only with the flag; without it 384 zero bytes close the record).
    UWORD const length = static_cast<UWORD>(1588 + 9 * GetNumberOfInputs() + 3 * GetNumberOfZones());
    cTWNetMessage reply(length);
    reply.SetLength(length);
    for (int i = 0; i < length; ++i)
        reply.SetDataBufferUBYTE(0, i);
    reply.SetDataBufferUBYTE(2, 0);
    reply.SetDataBufferUBYTE(GetNumberOfInputs(), 1);
    reply.SetDataBufferUBYTE(GetNumberOfZones(), 2);
    reply.SetDataBufferUBYTE(mMirobus ? 1 : 0, 3);
    int offset = 4;
    for (int cell = 0; cell < NUMBER_OF_PATCH_TYPES; ++cell) {
        int const type = CELL_ORDER[cell];
        if (type == MIROBUS_OUTPUT_PATCH && !mMirobus)
            continue;
        for (UWORD n = 0; n < GetNumberOfEntries(type) && offset + 3 <= length; ++n) {
            reply.SetDataBufferUBYTE(static_cast<UBYTE>(mTables[type][n].mSourceType), offset);
            reply.SetDataBufferUWORD(mTables[type][n].mSourceNumber, offset + 1);
            offset += 3;
        }
    }
    reply.mConnectionId = request.mConnectionId;
    reply.mDestination = request.mSource;
    reply.mSource = GetHandle();
    reply.mMethod = M_REPLY_OK;
    SyscallSendMessage(reply);
}

void cChannelMapper::SetStatus(cTWNetMessage const& message, bool force)
{
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("Channel Mapper: status message too short, Length = %d", message.GetLength());
        return;
    }
    UBYTE const version = message.GetDataBufferUBYTE(0);
    if (version != 1 && version != 2) {
        TRACE_ERR("Mismatch version numbers");
        return;
    }
    int inputs = 64;
    int zones = 64;
    bool mirobus = true;
    int offset = 1;
    if (version == 2) {
        if (!message.HasBytes(0, 4)) {
            TRACE_ERR("Channel Mapper: status message too short, Length = %d", message.GetLength());
            return;
        }
        inputs = message.GetDataBufferUBYTE(1);
        zones = message.GetDataBufferUBYTE(2);
        mirobus = message.GetDataBufferUBYTE(3) != 0;
        offset = 4;
    }
    int const needed = offset + 9 * inputs + 3 * zones + 36 + 12 + 384 + (mirobus ? 384 : 0) + 768;
    if (!message.HasBytes(0, needed)) {
        TRACE_ERR("Channel Mapper: status message too short, Length = %d, needed %d", message.GetLength(), needed);
        return;
    }
    auto applied = [&](int filterByte) { return force || mRecallFilter.mFlags[filterByte] == 0; };
    auto section = [&](int type, int count, int filterByte) {
        if (!applied(filterByte)) {
            offset += 3 * count;
            return;
        }
        if (ReadTableAt(type, message, offset, count))
            InformTable(type);
    };
    section(INPUT_CHANNEL_PATCH, inputs, 0);
    bool const insertsApplied = applied(1);
    section(INPUT_INSERT_RETURN_A_PATCH, inputs, 1);
    section(INPUT_INSERT_RETURN_B_PATCH, inputs, 1);
    section(ZONE_INSERT_RETURN_PATCH, zones, 1);
    if (insertsApplied)
        SetInsertAssignments();
    section(LOCAL_OUTPUT_PATCH, LOCAL_OUTPUT_ENTRIES, 2);
    section(IMX6_INPUT_PATCH, IMX6_INPUT_ENTRIES, 2);
    section(IO_PORT_OUTPUT_PATCH, IO_PORT_OUTPUT_ENTRIES, 2);
    if (mirobus) {
        if (mMirobus)
            section(MIROBUS_OUTPUT_PATCH, MIROBUS_OUTPUT_ENTRIES, 2);
        else
            offset += 3 * MIROBUS_OUTPUT_ENTRIES;
    }
    section(AEC_CHANNEL_PATCH, AEC_CHANNEL_ENTRIES, 1);
}

void cChannelMapper::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    int const type = PatchTypeForMethod(sourceMethod);
    if (type >= NUMBER_OF_PATCH_TYPES) {
        cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    WriteTable(type, mPatchMessage);
    mPatchMessage.mConnectionId = connectionId;
    mPatchMessage.mDestination = handle;
    mPatchMessage.mSource = GetHandle();
    mPatchMessage.mMethod = destinationMethod;
    SyscallSendMessage(mPatchMessage);
}

void cChannelMapper::RegisterInputChannel(UBYTE channel, cInputChannel* inputChannel)
{
    if (channel < 64)
        mInputChannels[channel] = inputChannel;
}

void cChannelMapper::RegisterZoneChannel(UBYTE zone, cMixChannel* mixChannel)
{
    if (zone < 64)
        mZoneChannels[zone] = mixChannel;
}

void cChannelMapper::UnregisterInputChannel(UBYTE channel, cInputChannel* inputChannel)
{
    if (channel < 64 && mInputChannels[channel] == inputChannel)
        mInputChannels[channel] = nullptr;
}

void cChannelMapper::UnregisterZoneChannel(UBYTE zone, cMixChannel* mixChannel)
{
    if (zone < 64 && mZoneChannels[zone] == mixChannel)
        mZoneChannels[zone] = nullptr;
}

void cChannelMapper::SetInsertAssignments()
{
    for (UBYTE n = 0; n < GetNumberOfInputs() && n < 64; ++n) {
        if (!mInputChannels[n])
            continue;
        mInputChannels[n]->AssignInsert1(mTables[INPUT_INSERT_RETURN_A_PATCH][n].mSourceType != AUDIO_SOURCE_NONE);
        mInputChannels[n]->AssignInsert2(mTables[INPUT_INSERT_RETURN_B_PATCH][n].mSourceType != AUDIO_SOURCE_NONE);
    }
    UBYTE const zones = mConfiguration.GetNumberOfZones();
    for (UBYTE z = 0; z < zones && z < GetNumberOfZones() && z < 64; ++z)
        if (mZoneChannels[z])
            mZoneChannels[z]->AssignInsert(mTables[ZONE_INSERT_RETURN_PATCH][z].mSourceType != AUDIO_SOURCE_NONE);
}

void cChannelMapper::NewMixerConfiguration()
{
    // The routing follows the tables; nothing is routed in hardware yet.
}

bool cChannelMapper::CheckStereoCompatiblity(sAudioSource const* table, UBYTE pair)
{
    sAudioSource const& left = table[2 * pair];
    sAudioSource const& right = table[2 * pair + 1];
    if (left.mSourceType != right.mSourceType)
        return false;
    if (left.mSourceType == AUDIO_SOURCE_NONE)
        return true;
    if (left.mSourceType == AUDIO_SOURCE_SIGNAL_GENERATOR)
        return left.mSourceNumber == right.mSourceNumber;
    return (left.mSourceNumber % 2) == 0 && right.mSourceNumber == left.mSourceNumber + 1;
}

void cChannelMapper::InputsStereoed(UBYTE pair)
{
    UWORD const left = static_cast<UWORD>(2 * pair);
    UWORD const right = static_cast<UWORD>(left + 1);
    if (right >= GetNumberOfInputs())
        return;
    if (!CheckStereoCompatiblity(mTables[INPUT_CHANNEL_PATCH], pair)) {
        StoreSource(INPUT_CHANNEL_PATCH, left, sAudioSource::Empty());
        StoreSource(INPUT_CHANNEL_PATCH, right, sAudioSource::Empty());
        InformTable(INPUT_CHANNEL_PATCH);
    }
    bool expansionChanged = false;
    struct sInsert {
        int table;
        eAudioSourceType sendType;
        bool first;
    };
    for (sInsert const insert : {sInsert{INPUT_INSERT_RETURN_A_PATCH, AUDIO_SOURCE_INPUT_INSERT_SEND_A, true},
                                 sInsert{INPUT_INSERT_RETURN_B_PATCH, AUDIO_SOURCE_INPUT_INSERT_SEND_B, false}}) {
        if (CheckStereoCompatiblity(mTables[insert.table], pair))
            continue;
        StoreSource(insert.table, left, sAudioSource::Empty());
        StoreSource(insert.table, right, sAudioSource::Empty());
        for (UWORD channel : {left, right}) {
            cInputChannel* input = channel < 64 ? mInputChannels[channel] : nullptr;
            if (input && insert.first)
                input->AssignInsert1(false);
            else if (input)
                input->AssignInsert2(false);
        }
        InformTable(insert.table);
        for (UWORD n = 0; n < AEC_CHANNEL_ENTRIES; ++n) {
            sAudioSource const& source = mTables[AEC_CHANNEL_PATCH][n];
            if (source.mSourceType == insert.sendType && (source.mSourceNumber == left || source.mSourceNumber == right)) {
                StoreSource(AEC_CHANNEL_PATCH, n, sAudioSource::Empty());
                expansionChanged = true;
            }
        }
    }
    if (expansionChanged)
        InformTable(AEC_CHANNEL_PATCH);
}

void cChannelMapper::ZonesStereoed(UBYTE pair)
{
    UWORD const left = static_cast<UWORD>(2 * pair);
    UWORD const right = static_cast<UWORD>(left + 1);
    if (right >= GetNumberOfZones() || CheckStereoCompatiblity(mTables[ZONE_INSERT_RETURN_PATCH], pair))
        return;
    StoreSource(ZONE_INSERT_RETURN_PATCH, left, sAudioSource::Empty());
    StoreSource(ZONE_INSERT_RETURN_PATCH, right, sAudioSource::Empty());
    UBYTE const zones = mConfiguration.GetNumberOfZones();
    for (UWORD zone : {left, right})
        if (zone < zones && zone < 64 && mZoneChannels[zone])
            mZoneChannels[zone]->AssignInsert(false);
    InformTable(ZONE_INSERT_RETURN_PATCH);
}

void cChannelMapper::SetRecallFilter(sChannelMapperSceneSafeRecallFilter const& filter)
{
    mRecallFilter = filter;
}

void cChannelMapper::SetUnitInputGain(UBYTE input, SWORD gain)
{
    if (input >= UNIT_GAIN_INPUTS)
        return;
    SLONG coefficient = 0;
    if (gain != -32767) {
        double const linear = std::pow(10.0, double(gain) / 256.0 / 20.0) * double(UNITY_S4_27);
        coefficient = linear >= 2147483647.0 ? SLONG(0x7FFFFFF0) : static_cast<SLONG>(linear);
        coefficient &= ~SLONG(0xF);
    }
    QMutexLocker lock(&mCoefficientMutex);
    mUnitInputGains[input] = coefficient;
    UWORD const index = static_cast<UWORD>(2 + 2 * input);
    if (mCoefficientRAM[index].mCoefficient != coefficient) {
        mCoefficientRAM[index].mCoefficient = coefficient;
        mCoefficientRAM[index].mChanged = 1;
        mCoefficientRAM[index + 1].mCoefficient = -coefficient;
        mCoefficientRAM[index + 1].mChanged = 1;
        mCoefficientsChanged = true;
    }
}

SLONG cChannelMapper::GetUnitInputGainCoefficient(UBYTE input) const
{
    return input < UNIT_GAIN_INPUTS ? mUnitInputGains[input] : 0;
}
