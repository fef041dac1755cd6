/*
 * Keeps the soft-control records of a surface in stored cells and exchanges them as parameters and
 * as one status record. A record number is at once the cell index and the offset from the first
 * record parameter, while StatusOrder gives the different order used in the status record. Changes
 * from a parameter message or a status record both go through SetRecord, which writes only what
 * differs. Status records are read completely before the first write.
 */
#include "UnitFirmware/Core/SoftControls/SoftControlRecordsStandIn.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"

#include <cstring>

namespace {
// The cell holds the plain bytes of a cSoftControlSetting, so a change to that class's members or
// their order changes what already stored cells mean.
cSoftControlSetting ReadRecord(UBYTE const* cell)
{
    cSoftControlSetting setting;
    std::memcpy(static_cast<void*>(&setting), cell, sizeof(setting));
    return setting;
}

void WriteRecord(UBYTE* cell, cSoftControlSetting const& setting)
{
    std::memcpy(cell, static_cast<void const*>(&setting), sizeof(setting));
}

// The setting's reader takes the message by reference but only reads it.
bool ReadSetting(cSoftControlSetting& setting, cTWNetMessage const& message, int& offset)
{
    // The reader moves offset past the record, which lets SetStatus read one record after another.
    return setting.FromMessage(const_cast<cTWNetMessage&>(message), offset);
}
} // namespace

// Each slot has one record per kind in the layout: 8 slots with release and LED records make 8 * 3
// = 24 cells, with press records alone 8. The recall-safe flags start true, so a scene recall
// changes no record until the flags are cleared.
cSoftControlRecordsStandIn::cSoftControlRecordsStandIn(char const* name, sLayout const& layout,
                                                       cNonVolatileStorageManager& storage,
                                                       cMixerConfigurationBase& mixerConfiguration)
    : cUnitStandInObject(name, layout.numberOfParameters, layout.scan), mLayout(layout),
      mMixerConfiguration(mixerConfiguration),
      mNumberOfRecords(layout.slotCount * (1 + (layout.release ? 1 : 0) + (layout.leds ? 1 : 0))),
      mCells(&storage, layout.beginSentinel, layout.endSentinel, name),
      mSwitchRecallSafe(size_t(layout.slotCount), true), mLEDRecallSafe(size_t(layout.slotCount), true)
{
    // The order of taking fixes the cell index, so cell k is record k from here on.
    for (int k = 0; k < mNumberOfRecords; ++k)
        mCells.Take(RECORD_SIZE);
    if (!mCells.Close()) {
        mFreshStore = true;
        cSoftControlSetting const unused;
        // Every cell gets a default record before the store is sealed, so no later read meets
        // leftover bytes.
        for (int k = 0; k < mNumberOfRecords; ++k)
            WriteRecord(mCells.Cell(size_t(k)), unused);
        mCells.Seal();
    }
}

cSoftControlRecordsStandIn::~cSoftControlRecordsStandIn() = default;

cSoftControlSetting cSoftControlRecordsStandIn::GetRecord(int record) const
{
    // This also catches the -1 that ReleaseRecord and LEDRecord give when the layout lacks that
    // kind; the caller gets a default record.
    if (record < 0 || record >= mNumberOfRecords)
        return cSoftControlSetting();
    return ReadRecord(mCells.Cell(size_t(record)));
}

bool cSoftControlRecordsStandIn::SetRecord(int record, cSoftControlSetting const& setting)
{
    if (record < 0 || record >= mNumberOfRecords)
        return false;
    // An equal record is not written again, and the false result keeps SetStatus from informing
    // others about it.
    if (GetRecord(record) == setting)
        return false;
    WriteRecord(mCells.Cell(size_t(record)), setting);
    return true;
}

void cSoftControlRecordsStandIn::SetSwitchRecallSafe(int slot, bool on)
{
    if (slot >= 0 && slot < mLayout.slotCount)
        mSwitchRecallSafe[size_t(slot)] = on;
}

void cSoftControlRecordsStandIn::SetLEDRecallSafe(int slot, bool on)
{
    if (slot >= 0 && slot < mLayout.slotCount)
        mLEDRecallSafe[size_t(slot)] = on;
}

bool cSoftControlRecordsStandIn::IsSwitchRecallSafe(int slot) const
{
    // The range test comes first and guards the vector access; a slot out of range counts as not
    // safe.
    return slot >= 0 && slot < mLayout.slotCount && mSwitchRecallSafe[size_t(slot)];
}

bool cSoftControlRecordsStandIn::IsLEDRecallSafe(int slot) const
{
    return slot >= 0 && slot < mLayout.slotCount && mLEDRecallSafe[size_t(slot)];
}

// Lists record numbers in status order. With 2 slots and all three kinds, press is 0-1, release
// 2-3 and LED 4-5, so the result is 0, 2, 1, 3, 4, 5. Packing and reading both use this list and
// must agree on it.
std::vector<int> cSoftControlRecordsStandIn::StatusOrder() const
{
    std::vector<int> order;
    for (int slot = 0; slot < mLayout.slotCount; ++slot) {
        order.push_back(PressRecord(slot));
        if (mLayout.release)
            order.push_back(ReleaseRecord(slot));
    }
    if (mLayout.leds)
        for (int slot = 0; slot < mLayout.slotCount; ++slot)
            order.push_back(LEDRecord(slot));
    return order;
}

bool cSoftControlRecordsStandIn::TakeParameter(UWORD parameter, cTWNetMessage const& message)
{
    // The parameter comes without PARAMETER_BASE here: with a first record parameter of 10,
    // parameter 12 is record 2. Numbers outside the records go to the base class.
    int const record = int(parameter) - int(mLayout.firstRecordParameter);
    if (record < 0 || record >= mNumberOfRecords)
        return cUnitStandInObject::TakeParameter(parameter, message);
    cSoftControlSetting setting;
    int offset = 0;
    if (!ReadSetting(setting, message, offset)) {
        TRACE_ERR("%s: malformed setting record for parameter %d ignored", GetName(), int(parameter));
        return false;
    }
    // The result is dropped: a record equal to the stored one still counts as taken.
    SetRecord(record, setting);
    return true;
}

bool cSoftControlRecordsStandIn::GetStatusRecord(cRecordWriter& record) const
{
    std::vector<int> const order = StatusOrder();
    // The lengths are added up first because the message is sized when it is made; the 1 is the
    // version byte.
    int length = 1;
    for (int r : order)
        length += GetRecord(r).GetMessageLength();
    cTWNetMessage packed{UWORD(length)};
    packed.SetDataBufferUBYTE(CURRENT_VERSION, 0);
    int offset = 1;
    for (int r : order)
        GetRecord(r).PackMessage(packed, offset);
    record.Reserve(length);
    for (int i = 0; i < length; ++i)
        record.Byte(packed.GetDataBufferUBYTE(i));
    return true;
}

// Returns true for a refused record as well, so the result does not tell whether anything was
// applied.
bool cSoftControlRecordsStandIn::SetStatus(cTWNetMessage const& message, bool ignoreFilter)
{
    std::vector<int> const order = StatusOrder();
    if (!message.HasBytes(0, 1) || message.GetDataBufferUBYTE(0) != CURRENT_VERSION) {
        TRACE_ERR("Version number mismatch, Version  = %d", message.HasBytes(0, 1) ? message.GetDataBufferUBYTE(0) : 0);
        return true;
    }
    // Read the whole record first: a short or damaged record changes nothing.
    std::vector<cSoftControlSetting> settings;
    int offset = 1;
    for (size_t i = 0; i < order.size(); ++i) {
        cSoftControlSetting setting;
        if (!ReadSetting(setting, message, offset)) {
            TRACE_ERR("%s: status record cut short after %d records; nothing changed", GetName(), int(i));
            return true;
        }
        settings.push_back(setting);
    }
    bool const scene = !ignoreFilter;
    int const kindSize = mLayout.slotCount;
    for (size_t i = 0; i < order.size(); ++i) {
        int const record = order[i];
        // Each kind fills a block of slotCount records, so the remainder is the slot: with 4 slots
        // and all kinds, record 9 is slot 1, and an LED since LED records start at 8.
        int const slot = record % kindSize;
        // The leds test must come first: without LED records LEDRecord(0) is -1, and every record
        // would pass as an LED.
        bool const isLED = mLayout.leds && record >= LEDRecord(0);
        if (scene && (isLED ? IsLEDRecallSafe(slot) : IsSwitchRecallSafe(slot)))
            continue;
        if (!SetRecord(record, settings[i]))
            continue;
        cTWNetMessage inform;
        settings[i].SetLengthAndPackMessage(inform);
        inform.mConnectionId = INVALID_CONNECTION_ID;
        inform.mSource = INVALID_HANDLE;
        // The reverse of the sum in UpdateNewObject, so subscribers hear the change on the method
        // they linked to.
        inform.mMethod = UWORD(PARAMETER_BASE + mLayout.firstRecordParameter + record);
        InformOtherObjects(inform);
    }
    return true;
}

void cSoftControlRecordsStandIn::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                                 UWORD sourceMethod)
{
    // Worked out as int, so a method below the first record turns negative and fails the range
    // test instead of wrapping round.
    int const record = int(sourceMethod) - int(PARAMETER_BASE) - int(mLayout.firstRecordParameter);
    if (!IsParameterMethod(sourceMethod) || record < 0 || record >= mNumberOfRecords) {
        cUnitStandInObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    // Goes to the one new subscriber only, unlike the inform message in SetStatus.
    cTWNetMessage m;
    GetRecord(record).SetLengthAndPackMessage(m);
    m.mConnectionId = connectionId;
    m.mDestination = handle;
    m.mSource = GetHandle();
    m.mMethod = destinationMethod;
    SyscallSendMessage(m);
}
