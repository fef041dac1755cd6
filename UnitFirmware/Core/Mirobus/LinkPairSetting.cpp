/*
 * Takes one stored setting through the same steps whether it arrives as a parameter message, a
 * status record or a reset: store it, call Apply, mark the change. Coded normalises values taken
 * from messages, and the derived class's Apply hands the result on. Apply is pure virtual here, so
 * the derived constructor must call Start itself.
 */
#include "UnitFirmware/Core/Mirobus/LinkPairSetting.h"

#include "UnitFirmware/Core/StoredCellWords.h"

#include "TWNet/Core/Trace.h"

cLinkPairSetting::cLinkPairSetting(cNonVolatileStorageManager& storage, UWORD sentinelBeginning, UWORD sentinelEnd,
                                   size_t cellBytes, UWORD pair, char const* name, ULONG defaultValue,
                                   eStatusTracking tracking)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS),
      mPair(pair),
      mCells(&storage, sentinelBeginning, sentinelEnd, GetName()),
      mCellBytes(cellBytes),
      mCell(mCells.Take(cellBytes)),
      mDefault(defaultValue),
      mTracking(tracking)
{
}

void cLinkPairSetting::Start()
{
    // On a store that is not valid, the default is written before sealing, so Apply below finds a
    // usable value either way.
    if (!mCells.Close()) {
        Store(mDefault);
        mCells.Seal();
    }
    Apply();
}

ULONG cLinkPairSetting::Stored() const { return mCellBytes == 4 ? ReadCellLong(mCell) : *mCell; }

void cLinkPairSetting::Store(ULONG value)
{
    if (mCellBytes == 4)
        WriteCellLong(mCell, value);
    else
        *mCell = UBYTE(value);
}

void cLinkPairSetting::ResetStatus()
{
    Store(mDefault);
    Apply();
    MarkChangedSinceTracking();
    InformByte(0, UBYTE(mDefault));
}

bool cLinkPairSetting::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter != 0)
        return false;
    // A short message counts as handled: it returns true, but nothing is stored or applied.
    if (IsShortValue(parameter, message, false))
        return true;
    Store(Coded(message.GetDataBufferUBYTE(0)));
    Apply();
    MarkChangedSinceTracking();
    return true;
}

bool cLinkPairSetting::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter != 0)
        return false;
    value.Byte(UBYTE(Stored()));
    return true;
}

bool cLinkPairSetting::GetStatusRecord(cRecordWriter& record) const
{
    record.Byte(STATUS_VERSION);
    record.Byte(UBYTE(Stored()));
    return true;
}

// Rejected records also return true, with the setting left as it was. The flag argument is not
// used.
bool cLinkPairSetting::SetStatus(cTWNetMessage const& message, bool)
{
    cRecordReader reader(message);
    UBYTE const version = reader.Byte();
    UBYTE const byte = reader.Byte();
    if (reader.Failed()) {
        TRACE_ERR("%s - status of %d bytes, %d expected; ignored", GetName(), message.GetLength(), STATUS_LENGTH);
        return true;
    }
    if (version != STATUS_VERSION) {
        TRACE_ERR("Mismatched version numbers");
        return true;
    }
    ULONG const value = Coded(byte);
    // Both sides are coded before comparing. For a digital input holding 1, a record byte of 5
    // codes to 1 and counts as no change, so nothing is applied or announced.
    if (value != Coded(Stored())) {
        Store(value);
        Apply();
        InformByte(0, UBYTE(value));
        MarkChangedSinceTracking();
    }
    if (mTracking == TRACK_EVERY_STATUS)
        MarkChangedSinceTracking();
    return true;
}

bool cLinkPairSetting::CopyDefaults()
{
    ResetStatus();
    return true;
}

void cLinkPairSetting::OtherMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE: UpdateCurrentStore(message); return;
    case M_CURRENT_STORE_TRACKING_CHANGES: SetTrackingChanges(message); return;
    default: cProcessingObject::OtherMessage(message); return;
    }
}
