#include "UnitFirmware/Core/Mirobus/DigitalOutput.h"

#include "UnitFirmware/Core/StoredCellWords.h"

#include "TWNet/Core/Trace.h"

cDigitalOutput::cDigitalOutput(cNonVolatileStorageManager& storage, cOutputDriverBase* driver, UWORD pair,
                               char const* name)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS),
      mDriver(driver),
      mPair(pair),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, GetName()),
      mRate(mCells.Take(4))
{
    if (!mCells.Close()) {
        Store(DEFAULT_RATE);
        mCells.Seal();
    }
    Apply();
}

cDigitalOutput::~cDigitalOutput() { Unregister(); }

ULONG cDigitalOutput::GetSampleRate() const { return ReadCellLong(mRate); }

void cDigitalOutput::Store(ULONG rate) { WriteCellLong(mRate, rate); }

void cDigitalOutput::Apply()
{
    if (mDriver)
        mDriver->SetSampleRate(mPair, eDigitalOutputSampleRate(GetSampleRate()));
}

void cDigitalOutput::ResetStatus()
{
    Store(DEFAULT_RATE);
    Apply();
    MarkChangedSinceTracking();
    InformByte(SAMPLE_RATE, UBYTE(DEFAULT_RATE));
}

bool cDigitalOutput::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter != SAMPLE_RATE)
        return false;
    if (IsShortValue(parameter, message, false))
        return true;
    // Kept as sent: the expander message codes a rate it does not know as 44.1 kHz.
    Store(message.GetDataBufferUBYTE(0));
    Apply();
    MarkChangedSinceTracking();
    return true;
}

bool cDigitalOutput::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter != SAMPLE_RATE)
        return false;
    value.Byte(UBYTE(GetSampleRate()));
    return true;
}

bool cDigitalOutput::GetStatusRecord(cRecordWriter& record) const
{
    record.Byte(STATUS_VERSION);
    record.Byte(UBYTE(GetSampleRate()));
    return true;
}

bool cDigitalOutput::SetStatus(cTWNetMessage const& message, bool)
{
    cRecordReader reader(message);
    UBYTE const version = reader.Byte();
    UBYTE const rate = reader.Byte();
    if (reader.Failed()) {
        TRACE_ERR("%s - status of %d bytes, %d expected; ignored", GetName(), message.GetLength(), STATUS_LENGTH);
        return true;
    }
    if (version != STATUS_VERSION) {
        TRACE_ERR("Mismatched version numbers");
        return true;
    }
    if (rate != GetSampleRate()) {
        Store(rate);
        Apply();
        InformByte(SAMPLE_RATE, rate);
    }
    MarkChangedSinceTracking();
    return true;
}

bool cDigitalOutput::CopyDefaults()
{
    ResetStatus();
    return true;
}

void cDigitalOutput::OtherMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE: UpdateCurrentStore(message); return;
    case M_CURRENT_STORE_TRACKING_CHANGES: SetTrackingChanges(message); return;
    default: cProcessingObject::OtherMessage(message); return;
    }
}
