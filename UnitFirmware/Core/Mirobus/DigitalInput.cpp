#include "UnitFirmware/Core/Mirobus/DigitalInput.h"

#include "UnitFirmware/Core/Inputs/InputDriverBase.h"

#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

cDigitalInput::cDigitalInput(cNonVolatileStorageManager& storage, cInputDriverBase* driver, UWORD pair,
                             char const* name)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS),
      mDriver(driver),
      mPair(pair),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, GetName()),
      mSRCBypass(mCells.Take(1))
{
    if (!mCells.Close()) {
        *mSRCBypass = 0;
        mCells.Seal();
    }
    Apply();
}

cDigitalInput::~cDigitalInput() { Unregister(); }

void cDigitalInput::Apply()
{
    if (mDriver)
        mDriver->SetSRCBypass(mPair, GetSRCBypass());
}

void cDigitalInput::ResetStatus()
{
    *mSRCBypass = 0;
    Apply();
    MarkChangedSinceTracking();
    InformByte(SRC_BYPASS, 0);
}

bool cDigitalInput::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter != SRC_BYPASS)
        return false;
    if (IsShortValue(parameter, message, false))
        return true;
    *mSRCBypass = BoolToUBYTE(UBYTEToBool(message.GetDataBufferUBYTE(0)));
    Apply();
    MarkChangedSinceTracking();
    return true;
}

bool cDigitalInput::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter != SRC_BYPASS)
        return false;
    value.Byte(*mSRCBypass);
    return true;
}

bool cDigitalInput::GetStatusRecord(cRecordWriter& record) const
{
    record.Byte(STATUS_VERSION);
    record.Byte(*mSRCBypass);
    return true;
}

bool cDigitalInput::SetStatus(cTWNetMessage const& message, bool)
{
    cRecordReader reader(message);
    UBYTE const version = reader.Byte();
    UBYTE const value = reader.Byte();
    if (reader.Failed()) {
        TRACE_ERR("%s - status of %d bytes, %d expected; ignored", GetName(), message.GetLength(), STATUS_LENGTH);
        return true;
    }
    if (version != STATUS_VERSION) {
        TRACE_ERR("Mismatched version numbers");
        return true;
    }
    bool const bypass = UBYTEToBool(value);
    if (bypass != GetSRCBypass()) {
        *mSRCBypass = BoolToUBYTE(bypass);
        Apply();
        InformByte(SRC_BYPASS, *mSRCBypass);
        MarkChangedSinceTracking();
    }
    return true;
}

bool cDigitalInput::CopyDefaults()
{
    ResetStatus();
    return true;
}

void cDigitalInput::OtherMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE: UpdateCurrentStore(message); return;
    case M_CURRENT_STORE_TRACKING_CHANGES: SetTrackingChanges(message); return;
    default: cProcessingObject::OtherMessage(message); return;
    }
}
