/*
 * Keeps the parameters of a network object as plain values, each held in memory or bound to a
 * place in a stored cell, and answers parameter and status messages from them. BindParameters only
 * collects bindings; AllocateGroup takes the cells, attaches the bindings and writes defaults when
 * the sentinels do not match, so the bindings have to be given first. Payload and Store convert
 * between the stored form and message bytes, and the getters, setters and status methods go
 * through them. cStandInIntermediate adds the links that join such an object to one or two
 * channels.
 */
#include "UnitFirmware/Core/StandInNetObject.h"

#include "UnitFirmware/Core/StoredCellWords.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <cstdio>
#include <algorithm>

// A name longer than MAX_OBJECT_NAME_LENGTH is cut, and the result is always terminated. The
// format must take exactly one int.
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
    : cProcessingObject(name, numberOfParameters, scan), mValues(numberOfParameters)
{
    // Until a binding or SetParameterKind says otherwise, every parameter has the default kind and
    // lives in memory.
    for (sValue& value : mValues)
        value.mKind = defaultKind;
}

cStandInNetObject::~cStandInNetObject()
{
    Unregister();
}

// The order of the calls fixes the index that CellOffset takes. Only pointers are kept, so the
// group must live as long as this object; mGroups owns it.
void cStandInNetObject::AddCell(UBYTE* data, size_t size, cStoredCells const& group)
{
    mCells.push_back({data, size, &group});
}

// Takes cells without sentinels of their own. No parameter is bound to them and no defaults are
// written.
void cStandInNetObject::AllocateCells(cNonVolatileStorageManager& storage, std::vector<size_t> const& sizes)
{
    mGroups.push_back(std::make_unique<cStoredCells>(&storage, GetName()));
    cStoredCells& cells = *mGroups.back();
    for (size_t size : sizes)
        AddCell(cells.Take(size), size, cells);
    cells.Close();
}

// Returns true when the stored contents were accepted and kept, false when the defaults were
// written over them. The start sentinel, the cells in the order of sizes and the end sentinel are
// added to mCells in that order.
bool cStandInNetObject::AllocateGroup(cNonVolatileStorageManager& storage, UWORD startSentinel,
                                      std::vector<size_t> const& sizes, UWORD endSentinel, char const* blockName,
                                      bool forceDefaults)
{
    mGroups.push_back(std::make_unique<cStoredCells>(&storage, startSentinel, endSentinel, blockName));
    cStoredCells& cells = *mGroups.back();
    AddCell(cells.StartSentinelCell(), 2, cells);
    for (size_t size : sizes)
        AddCell(cells.Take(size), size, cells);

    // Bind the parameters now that the cells exist.
    for (sStandInBinding const& binding : mBindings) {
        // A binding covers mCount parameters in a row, mStride bytes apart. With mParameter 4,
        // mCount 3, mOffset 2 and mStride 2, parameters 4, 5 and 6 lie at offsets 2, 4 and 6, and
        // words there need a cell of at least 8 bytes.
        for (UWORD k = 0; k < binding.mCount; ++k) {
            bool const cellOnly = binding.mParameter == STANDIN_NO_PARAMETER;
            UWORD const parameter = cellOnly ? STANDIN_NO_PARAMETER : static_cast<UWORD>(binding.mParameter + k);
            size_t const offset = binding.mOffset + size_t(k) * binding.mStride;
            size_t const width = binding.mKind == STANDIN_BYTE ? 1 : binding.mKind == STANDIN_LONG ? 4 : 2;
            if ((!cellOnly && parameter >= mValues.size()) || binding.mCell >= cells.NumberOfCells() ||
                offset + width > cells.CellSize(binding.mCell)) {
                // Only this one place is dropped; the parameter stays in memory and the rest of
                // the binding is still tried.
                TRACE_ERR("%s: parameter %d has no place in cell %d", GetName(), parameter, binding.mCell);
                continue;
            }
            UBYTE* const place = cells.Cell(binding.mCell) + offset;
            // A place without a parameter cannot be reached by messages, but it still needs its
            // default when the group is reset.
            if (cellOnly) {
                mCellDefaults.push_back({place, binding.mKind, binding.mDefault});
                continue;
            }
            sValue& value = mValues[parameter];
            // A bound block parameter is handled as one word, which matches the width of 2 checked
            // above.
            value.mKind = binding.mKind == STANDIN_BLOCK ? STANDIN_WORD : binding.mKind;
            value.mCell = place;
            value.mDefault = binding.mDefault;
        }
    }

    mSentinelsCorrect = cells.Close(forceDefaults);
    AddCell(cells.EndSentinelCell(), 2, cells);
    if (mSentinelsCorrect)
        return true;
    // The defaults go into the cells before the group is sealed.
    WriteDefaults();
    cells.Seal();
    return false;
}

void cStandInNetObject::BindParameters(std::vector<sStandInBinding> const& bindings)
{
    mBindings.insert(mBindings.end(), bindings.begin(), bindings.end());
}

void cStandInNetObject::SetParameterKind(UWORD parameter, eStandInValueKind kind, UWORD blockLength)
{
    // A bound parameter keeps the kind of its binding, since its cell was checked for that width.
    if (parameter >= mValues.size() || mValues[parameter].mCell)
        return;
    mValues[parameter].mKind = kind;
    mValues[parameter].mBlockLength = blockLength;
}

namespace {
// The value is cut to the width of the cell: 300 stored as a byte becomes 44. A gain is written as
// given, so its default has to be in the stored form, not in the form messages carry.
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
    // All cells are written before the first parameter is reported, so a receiver that reads back
    // sees only new values. Values in memory are neither reset nor reported.
    WriteDefaults();
    for (UWORD p = 0; p < mValues.size(); ++p)
        if (mValues[p].mCell)
            InformParameter(p);
}

qint64 cStandInNetObject::CellOffset(size_t index) const
{
    // -1 stands for an index past the last cell or a cell that got no storage.
    if (index >= mCells.size() || !mCells[index].mData)
        return -1;
    return mCells[index].mGroup->OffsetOf(mCells[index].mData);
}

// Counts message bytes, not stored ones: a long takes 4 bytes in its cell but 1 in a message.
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
        // A value never set, or set with fewer bytes, is filled up with zeros to the length of its
        // kind.
        if (bytes.size() < length)
            bytes.append(QByteArray(length - bytes.size(), '\0'));
        return bytes;
    }
    if (value.mKind == STANDIN_BYTE)
        return QByteArray(1, static_cast<char>(*value.mCell));
    // Only the lowest byte is sent, so a cell holding 0x00000105 gives 0x05.
    if (value.mKind == STANDIN_LONG)
        return QByteArray(1, static_cast<char>(ReadCellLong(value.mCell) & 0xFF));
    UWORD word = ReadCellWord(value.mCell);
    // The cell holds a signed gain and messages carry its UWORD form; Store makes the opposite
    // conversion.
    if (value.mKind == STANDIN_GAIN)
        word = GainToUWORD(static_cast<SWORD>(word));
    QByteArray bytes(2, '\0');
    bytes[0] = static_cast<char>(word >> 8);
    bytes[1] = static_cast<char>(word & 0xFF);
    return bytes;
}

// The caller has already checked that the message holds enough bytes. A length below 0 means the
// rest of the message; it matters only for values in memory, as a cell takes the width of its
// kind.
void cStandInNetObject::Store(sValue& value, cTWNetMessage const& message, int offset, int length)
{
    if (!value.mCell) {
        if (length < 0)
            length = message.GetLength() - offset;
        // Bytes beyond MAX_MEMORY_VALUE are dropped, and an offset past the end stores an empty
        // value.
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
    // A value of one byte is returned as it is, not moved into the high byte.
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
    // A bound value needs its full length, as its cell is read at a fixed width; a value in memory
    // accepts anything from one byte up.
    int const needed = value.mCell ? PayloadLength(value) : 1;
    if (payload.size() < needed)
        return false;
    cTWNetMessage message(static_cast<UWORD>(payload.size()));
    for (int i = 0; i < payload.size(); ++i)
        message.SetDataBufferUBYTE(static_cast<UBYTE>(payload[i]), i);
    // ParameterChanged is not called here, so a derived class does not react to values set through
    // this method.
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
    Inform(parameter, GetParameterPayload(parameter));
}

// parameter indexes mValues directly and must be below its size. A message that is too short
// counts as handled but changes nothing, and ParameterChanged is not called for it.
bool cStandInNetObject::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    sValue& value = mValues[parameter];
    int const needed = value.mCell ? PayloadLength(value) : 1;
    if (!message.HasBytes(0, needed)) {
        TRACE_ERR("%s: parameter message too short, Method = %d, Length = %d", GetName(), message.mMethod,
                  message.GetLength());
        DoNotEcho();
        return true;
    }
    Store(value, message, 0, -1);
    ParameterChanged(parameter);
    return true;
}

bool cStandInNetObject::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    for (char byte : Payload(mValues[parameter]))
        value.Byte(static_cast<UBYTE>(byte));
    return true;
}

// The record is the version byte followed by the payloads in parameter order, with no lengths
// between them. A byte, a gain and a block of 4 give 1 + 1 + 2 + 4 = 8 bytes.
bool cStandInNetObject::GetStatusRecord(cRecordWriter& record) const
{
    if (!mHasStatus)
        return false;
    record.Byte(mStatusVersion);
    for (sValue const& value : mValues)
        for (char byte : Payload(value))
            record.Byte(static_cast<UBYTE>(byte));
    return true;
}

bool cStandInNetObject::SetStatus(cTWNetMessage const& message, bool ignoreFilter)
{
    (void)ignoreFilter;   // a scene recall under the recall filter does not get here
    if (!mHasStatus)
        return false;
    TakeStatus(message);
    return true;
}

void cStandInNetObject::TakeStatus(cTWNetMessage const& message)
{
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("%s: status message too short, Length = %d", GetName(), message.GetLength());
        return;
    }
    UBYTE const version = message.GetDataBufferUBYTE(0);
    // Without lengths in the record, another version could not be split correctly, so it is
    // refused whole.
    if (version != mStatusVersion) {
        TRACE_ERR("Version number mismatch, Version = %d, Object = \"%s\"", version, GetName());
        return;
    }
    int needed = 1;
    for (sValue const& value : mValues)
        needed += PayloadLength(value);
    // The full length is checked before the first value is stored, so a short record changes
    // nothing.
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
        // Only values that differ are stored and reported, so repeating the same status causes no
        // traffic. ParameterChanged runs before the report, which therefore carries whatever it
        // made of the value.
        if (incoming != Payload(value)) {
            Store(value, message, offset, length);
            ParameterChanged(p);
            InformParameter(p);
        }
        offset += length;
    }
}

cStandInIntermediate::cStandInIntermediate(char const* name, UWORD numberOfParameters, eStandInValueKind defaultKind)
    : cStandInNetObject(name, numberOfParameters, false, defaultKind), mRelayed(numberOfParameters)
{
}

cStandInIntermediate::~cStandInIntermediate() = default;

// Called with remove true it queues the same links for removal, so it needs the same channel names
// as when they were made. Without channel 1 nothing is queued, even if channel 2 is given.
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
            // A negative number means that the parameter has no counterpart in the channel.
            if (channelParameter < 0)
                continue;
            // If ChannelParameter(2) gives 5, method 0x1002 here is joined to 0x1005 of the
            // channel.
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
