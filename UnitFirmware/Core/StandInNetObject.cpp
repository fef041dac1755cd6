#include "UnitFirmware/Core/StandInNetObject.h"

#include "UnitFirmware/Core/StatusMethods.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <cstdio>
#include <algorithm>

QByteArray StandInName(char const* format, int number)
{
    char buffer[MAX_OBJECT_NAME_LENGTH + 1] = {};
    std::snprintf(buffer, sizeof(buffer), format, number);
    return QByteArray(buffer);
}

QByteArray StandInName(char const* format, int number1, int number2, int number3)
{
    char buffer[MAX_OBJECT_NAME_LENGTH + 1] = {};
    std::snprintf(buffer, sizeof(buffer), format, number1, number2, number3);
    return QByteArray(buffer);
}

cStandInNetObject::cStandInNetObject(char const* name, UWORD numberOfParameters, bool scan,
                                     eStandInValueKind defaultKind)
    : cNetObject(name, numberOfParameters, scan), mValues(numberOfParameters), mOutgoing(MAX_MEMORY_VALUE)
{
    for (sValue& value : mValues)
        value.mKind = defaultKind;
}

cStandInNetObject::~cStandInNetObject()
{
    Unregister();
}

void cStandInNetObject::AllocateCells(cNonVolatileStorageManager& storage, std::vector<size_t> const& sizes)
{
    mStoreStart = storage.StartAddress();
    for (size_t size : sizes)
        TakeCell(storage, size);
}

bool cStandInNetObject::TakeCell(cNonVolatileStorageManager& storage, size_t size)
{
    UBYTE* cell = storage.AllocateBBSRAM(size);
    bool const stored = cell != nullptr;
    if (!stored) {
        mFallbackCells.emplace_back(static_cast<int>(size), '\0');
        cell = reinterpret_cast<UBYTE*>(mFallbackCells.back().data());
    }
    mCells.push_back(cell);
    mCellSizes.push_back(size);
    return stored;
}

bool cStandInNetObject::AllocateGroup(cNonVolatileStorageManager& storage, UWORD startSentinel,
                                      std::vector<size_t> const& sizes, UWORD endSentinel, char const* blockName,
                                      bool forceDefaults)
{
    mStoreStart = storage.StartAddress();
    mStartSentinelValue = startSentinel;
    mEndSentinelValue = endSentinel;
    bool refused = !TakeCell(storage, 2);
    mStartSentinel = mCells.back();
    mGroupFirstCell = mCells.size();
    for (size_t size : sizes)
        refused |= !TakeCell(storage, size);
    refused |= !TakeCell(storage, 2);
    mEndSentinel = mCells.back();

    // Bind the parameters now that the cells exist.
    for (sStandInBinding const& binding : mBindings) {
        size_t const cellIndex = mGroupFirstCell + binding.mCell;
        for (UWORD k = 0; k < binding.mCount; ++k) {
            bool const cellOnly = binding.mParameter == STANDIN_NO_PARAMETER;
            UWORD const parameter = cellOnly ? STANDIN_NO_PARAMETER : static_cast<UWORD>(binding.mParameter + k);
            size_t const offset = binding.mOffset + size_t(k) * binding.mStride;
            size_t const width = binding.mKind == STANDIN_BYTE ? 1 : binding.mKind == STANDIN_LONG ? 4 : 2;
            if ((!cellOnly && parameter >= mValues.size()) || cellIndex + 1 >= mCells.size() ||
                offset + width > mCellSizes[cellIndex]) {
                TRACE_ERR("%s: parameter %d has no place in cell %d", GetName(), parameter, binding.mCell);
                continue;
            }
            if (cellOnly) {
                mCellDefaults.push_back({mCells[cellIndex] + offset, binding.mKind, binding.mDefault});
                continue;
            }
            sValue& value = mValues[parameter];
            value.mKind = binding.mKind == STANDIN_BLOCK ? STANDIN_WORD : binding.mKind;
            value.mCell = mCells[cellIndex] + offset;
            value.mDefault = binding.mDefault;
        }
    }

    if (!refused && !forceDefaults &&
        storage.AreSentinelsCorrect(reinterpret_cast<UWORD*>(mStartSentinel), startSentinel,
                                    reinterpret_cast<UWORD*>(mEndSentinel), endSentinel, blockName)) {
        mSentinelsCorrect = true;
        return true;
    }
    WriteDefaults();
    WriteCellWord(mStartSentinel, startSentinel);
    WriteCellWord(mEndSentinel, endSentinel);
    mSentinelsCorrect = false;
    return false;
}

void cStandInNetObject::BindParameters(std::vector<sStandInBinding> const& bindings)
{
    mBindings.insert(mBindings.end(), bindings.begin(), bindings.end());
}

void cStandInNetObject::SetParameterKind(UWORD parameter, eStandInValueKind kind, UWORD blockLength)
{
    if (parameter >= mValues.size() || mValues[parameter].mCell)
        return;
    mValues[parameter].mKind = kind;
    mValues[parameter].mBlockLength = blockLength;
}

namespace {
void WriteStored(UBYTE* cell, eStandInValueKind kind, SLONG value)
{
    if (kind == STANDIN_BYTE) {
        *cell = static_cast<UBYTE>(value);
    } else if (kind == STANDIN_LONG) {
        WriteCellLong(cell, static_cast<ULONG>(value));
    } else {
        WriteCellWord(cell, static_cast<UWORD>(value));
    }
}
} // namespace

void cStandInNetObject::WriteDefaults()
{
    for (sCellDefault const& d : mCellDefaults)
        WriteStored(d.mCell, d.mKind, d.mDefault);
    for (sValue& value : mValues)
        if (value.mCell)
            WriteStored(value.mCell, value.mKind, value.mDefault);
}

void cStandInNetObject::LoadDefaults()
{
    WriteDefaults();
    for (UWORD p = 0; p < mValues.size(); ++p)
        if (mValues[p].mCell)
            InformParameter(p);
}

qint64 cStandInNetObject::CellOffset(size_t index) const
{
    UBYTE const* cell = Cell(index);
    if (!cell || !mStoreStart)
        return -1;
    for (QByteArray const& fallback : mFallbackCells)
        if (reinterpret_cast<UBYTE const*>(fallback.constData()) == cell)
            return -1;
    return static_cast<qint64>(cell - mStoreStart);
}

int cStandInNetObject::PayloadLength(sValue const& value) const
{
    switch (value.mKind) {
    case STANDIN_BYTE:
    case STANDIN_LONG:
        return 1;
    case STANDIN_BLOCK:
        return value.mBlockLength;
    default:
        return 2;
    }
}

QByteArray cStandInNetObject::Payload(sValue const& value) const
{
    if (!value.mCell) {
        QByteArray bytes = value.mMemory;
        int const length = PayloadLength(value);
        if (bytes.size() < length)
            bytes.append(QByteArray(length - bytes.size(), '\0'));
        return bytes;
    }
    if (value.mKind == STANDIN_BYTE)
        return QByteArray(1, static_cast<char>(*value.mCell));
    if (value.mKind == STANDIN_LONG)
        return QByteArray(1, static_cast<char>(ReadCellLong(value.mCell) & 0xFF));
    UWORD word = ReadCellWord(value.mCell);
    if (value.mKind == STANDIN_GAIN)
        word = GainToUWORD(static_cast<SWORD>(word));
    QByteArray bytes(2, '\0');
    bytes[0] = static_cast<char>(word >> 8);
    bytes[1] = static_cast<char>(word & 0xFF);
    return bytes;
}

void cStandInNetObject::Store(sValue& value, cTWNetMessage const& message, int offset, int length)
{
    if (!value.mCell) {
        if (length < 0)
            length = message.GetLength() - offset;
        length = std::max(0, std::min(length, int(MAX_MEMORY_VALUE)));
        value.mMemory.clear();
        for (int i = 0; i < length; ++i)
            value.mMemory.append(static_cast<char>(message.GetDataBufferUBYTE(offset + i)));
        return;
    }
    if (value.mKind == STANDIN_BYTE || value.mKind == STANDIN_LONG) {
        WriteStored(value.mCell, value.mKind, message.GetDataBufferUBYTE(offset));
        return;
    }
    UWORD const word = message.GetDataBufferUWORD(offset);
    WriteCellWord(value.mCell, value.mKind == STANDIN_GAIN ? static_cast<UWORD>(UWORDToGain(word)) : word);
}

UWORD cStandInNetObject::GetParameterWord(UWORD parameter) const
{
    if (parameter >= mValues.size())
        return 0;
    QByteArray const bytes = Payload(mValues[parameter]);
    if (bytes.size() < 2)
        return bytes.isEmpty() ? 0 : static_cast<UBYTE>(bytes[0]);
    return static_cast<UWORD>((static_cast<UBYTE>(bytes[0]) << 8) | static_cast<UBYTE>(bytes[1]));
}

UBYTE cStandInNetObject::GetParameterByte(UWORD parameter) const
{
    if (parameter >= mValues.size())
        return 0;
    QByteArray const bytes = Payload(mValues[parameter]);
    return bytes.isEmpty() ? 0 : static_cast<UBYTE>(bytes[0]);
}

QByteArray cStandInNetObject::GetParameterPayload(UWORD parameter) const
{
    return parameter < mValues.size() ? Payload(mValues[parameter]) : QByteArray();
}

bool cStandInNetObject::SetParameterPayload(UWORD parameter, QByteArray const& payload, bool inform)
{
    if (parameter >= mValues.size())
        return false;
    sValue& value = mValues[parameter];
    int const needed = value.mCell ? PayloadLength(value) : 1;
    if (payload.size() < needed)
        return false;
    cTWNetMessage message(static_cast<UWORD>(payload.size()));
    for (int i = 0; i < payload.size(); ++i)
        message.SetDataBufferUBYTE(static_cast<UBYTE>(payload[i]), i);
    Store(value, message, 0, -1);
    if (inform)
        InformParameter(parameter);
    return true;
}

bool cStandInNetObject::SetParameterWord(UWORD parameter, UWORD word, bool inform)
{
    if (parameter < mValues.size() && mValues[parameter].mKind == STANDIN_BYTE)
        return SetParameterPayload(parameter, QByteArray(1, static_cast<char>(word & 0xFF)), inform);
    QByteArray bytes(2, '\0');
    bytes[0] = static_cast<char>(word >> 8);
    bytes[1] = static_cast<char>(word & 0xFF);
    return SetParameterPayload(parameter, bytes, inform);
}

void cStandInNetObject::InformParameter(UWORD parameter)
{
    QByteArray const payload = GetParameterPayload(parameter);
    mOutgoing.SetLength(static_cast<UWORD>(payload.size()));
    for (int i = 0; i < payload.size(); ++i)
        mOutgoing.SetDataBufferUBYTE(static_cast<UBYTE>(payload[i]), i);
    mOutgoing.mConnectionId = INVALID_CONNECTION_ID;
    mOutgoing.mDestination = INVALID_HANDLE;
    mOutgoing.mSource = GetHandle();
    mOutgoing.mMethod = static_cast<UWORD>(PARAMETER_BASE + parameter);
    InformOtherObjects(mOutgoing);
}

void cStandInNetObject::EntrypointMessage(cTWNetMessage& message)
{
    if (IsParameterMethod(message.mMethod)) {
        UWORD const parameter = static_cast<UWORD>(message.mMethod - PARAMETER_BASE);
        sValue& value = mValues[parameter];
        int const needed = value.mCell ? PayloadLength(value) : 1;
        if (!message.HasBytes(0, needed)) {
            TRACE_ERR("%s: parameter message too short, Method = %d, Length = %d", GetName(), message.mMethod,
                      message.GetLength());
            return;
        }
        Store(value, message, 0, -1);
        ParameterChanged(parameter);
        InformOtherObjects(message);
        return;
    }
    if (mHasStatus &&
        RouteStatusMethod(this, message, &cStandInNetObject::GetStatus, &cStandInNetObject::SetStatus))
        return;
    OtherMessage(message);
}

void cStandInNetObject::GetStatus(cTWNetMessage const& request)
{
    QByteArray record(1, static_cast<char>(mStatusVersion));
    for (UWORD p = 0; p < mValues.size(); ++p)
        record.append(Payload(mValues[p]));
    SendReply(request, record);
}

void cStandInNetObject::SendReply(cTWNetMessage const& request, QByteArray const& data)
{
    cTWNetMessage reply(static_cast<UWORD>(data.size()));
    for (int i = 0; i < data.size(); ++i)
        reply.SetDataBufferUBYTE(static_cast<UBYTE>(data[i]), i);
    reply.mConnectionId = request.mConnectionId;
    reply.mDestination = request.mSource;
    reply.mSource = GetHandle();
    reply.mMethod = M_REPLY_OK;
    SyscallSendMessage(reply);
}

void cStandInNetObject::SetStatus(cTWNetMessage const& message, bool force)
{
    if (!force && mRecallProtected)
        return;
    TakeStatus(message);
}

void cStandInNetObject::TakeStatus(cTWNetMessage const& message)
{
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("%s: status message too short, Length = %d", GetName(), message.GetLength());
        return;
    }
    UBYTE const version = message.GetDataBufferUBYTE(0);
    if (version != mStatusVersion) {
        TRACE_ERR("Version number mismatch, Version = %d, Object = \"%s\"", version, GetName());
        return;
    }
    int needed = 1;
    for (sValue const& value : mValues)
        needed += PayloadLength(value);
    if (!message.HasBytes(0, needed)) {
        TRACE_ERR("%s: status message too short, Length = %d, needed %d", GetName(), message.GetLength(), needed);
        return;
    }
    int offset = 1;
    for (UWORD p = 0; p < mValues.size(); ++p) {
        sValue& value = mValues[p];
        int const length = PayloadLength(value);
        QByteArray incoming;
        for (int i = 0; i < length; ++i)
            incoming.append(static_cast<char>(message.GetDataBufferUBYTE(offset + i)));
        if (incoming != Payload(value)) {
            Store(value, message, offset, length);
            ParameterChanged(p);
            InformParameter(p);
        }
        offset += length;
    }
}

void cStandInNetObject::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    if (!IsParameterMethod(sourceMethod)) {
        cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    QByteArray const payload = Payload(mValues[sourceMethod - PARAMETER_BASE]);
    mSystemMessage.mConnectionId = connectionId;
    mSystemMessage.mDestination = handle;
    mSystemMessage.mSource = GetHandle();
    mSystemMessage.mMethod = destinationMethod;
    mSystemMessage.SetLength(static_cast<UWORD>(payload.size()));
    for (int i = 0; i < payload.size(); ++i)
        mSystemMessage.SetDataBufferUBYTE(static_cast<UBYTE>(payload[i]), i);
    SyscallSendMessage(mSystemMessage);
}

cStandInIntermediate::cStandInIntermediate(char const* name, UWORD numberOfParameters, eStandInValueKind defaultKind)
    : cStandInNetObject(name, numberOfParameters, false, defaultKind), mRelayed(numberOfParameters)
{
}

cStandInIntermediate::~cStandInIntermediate() = default;

void cStandInIntermediate::CreateAssignments(char const* channel1, char const* channel2, bool remove)
{
    mChannel1 = QByteArray(channel1 ? channel1 : "");
    mChannel2 = QByteArray(channel2 ? channel2 : "");
    if (mChannel1.isEmpty() || !HasName())
        return;
    // Channel 2's links are queued first, so that channel 1's values, which the synced
    // links bring to the intermediate, are already passed on to channel 2.
    auto queueLinks = [&](bool toChannel2) {
        for (UWORD n = 0; n < GetNumberOfParameters(); ++n) {
            int const channelParameter = ChannelParameter(n);
            if (channelParameter < 0)
                continue;
            UWORD const own = static_cast<UWORD>(PARAMETER_BASE + n);
            UWORD const theirs = static_cast<UWORD>(PARAMETER_BASE + channelParameter);
            if (toChannel2)
                cAudioDriver::QueueLink(GetName(), own, mChannel2.constData(), theirs, false, remove, false);
            else
                cAudioDriver::QueueLink(mChannel1.constData(), theirs, GetName(), own, true, remove, true);
        }
    };
    if (!mChannel2.isEmpty())
        queueLinks(true);
    queueLinks(false);
}
