#include "UnitFirmware/Core/Mirobus/TavlexStatusManager.h"

#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

cTavlexStatusManager::cTavlexStatusManager(cTavlexStatusManagerParent* parent, int location, char const* name,
                                           UWORD parameterCount)
    : cProcessingObject(name, parameterCount), mParent(parent), mLocation(location)
{
}

cTavlexStatusManager::~cTavlexStatusManager() { Unregister(); }

void cTavlexStatusManager::CreateAssignments(char const* unitObject)
{
    if (unitObject == nullptr || gSystemBuilder == nullptr)
        return;
    for (UWORD d = 0; d < SLOTS && d < GetNumberOfParameters(); ++d)
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(unitObject, UWORD(FIRST_DEVICE_STATUS_PARAMETER + d),
                                                                      GetName(), UWORD(PARAMETER_BASE + d), true),
                                             false);
}

bool cTavlexStatusManager::DecodeDeviceStatus(cRecordReader& reader, sTavlexDeviceStatus& out)
{
    if (!reader.Has(DEVICE_RECORD_LENGTH))
        return false;
    sTavlexDeviceStatus d;
    d.mSlot = reader.Byte();
    if (d.mSlot >= SLOTS)
        return false;
    uint64_t const upper = reader.Long();
    uint64_t const lower = reader.Long();
    d.mMACAddress = (upper << 32) | lower;
    d.mPresent = UBYTEToBool(reader.Byte());
    d.mDeviceTypeCode = reader.Byte();
    d.mDeviceID = reader.Byte();
    d.mLink = reader.Byte();
    d.mPosition = reader.Byte();
    d.mUpdateState = reader.Byte();
    d.mLocked = UBYTEToBool(reader.Byte());
    d.mPSU1Good = UBYTEToBool(reader.Byte());
    d.mPSU2Good = UBYTEToBool(reader.Byte());
    for (bool& flag : d.mLinkFlag)
        flag = UBYTEToBool(reader.Byte());
    for (UBYTE& kind : d.mCardKind)
        kind = reader.Byte();
    d.mThru = UBYTEToBool(reader.Byte());
    d.mStatusFlag4 = UBYTEToBool(reader.Byte());
    d.mStartInputPort = reader.Byte();
    d.mStartOutputPort = reader.Byte();
    UBYTE const type = reader.Byte();
    // A type the table does not know is shown as no device.
    d.mProductType = type < KELVASTOR_NONE ? eKelvastorProductType(type) : KELVASTOR_NONE;
    if (reader.Failed())
        return false;
    out = d;
    return true;
}

sTavlexDeviceStatus const& cTavlexStatusManager::GetDeviceStatus(UBYTE slot) const
{
    static sTavlexDeviceStatus const empty;
    return slot < SLOTS ? mDevices[slot] : empty;
}

bool cTavlexStatusManager::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter >= SLOTS)
        return false;
    cRecordReader reader(message);
    sTavlexDeviceStatus status;
    if (!DecodeDeviceStatus(reader, status)) {
        TRACE_ERR("%s - device status %d of %d bytes refused", GetName(), parameter, message.GetLength());
        DoNotEcho();
        return true;
    }
    mDevices[parameter] = status;
    for (int k = 0; k < DEVICE_RECORD_LENGTH; ++k)
        mRecords[parameter][k] = message.GetDataBufferUBYTE(k);
    mKnown[parameter] = true;
    return true;
}

bool cTavlexStatusManager::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter >= SLOTS || !mKnown[parameter])
        return false;
    for (UBYTE byte : mRecords[parameter])
        value.Byte(byte);
    return true;
}

void cTavlexStatusManager::OtherMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case M_ALL_GET_CURRENT_STORE:
        ReplyFail(message);
        return;
    case M_ALL_SET_CURRENT_STORE:
    case M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED:
        TRACE("%s keeps no status record; method %d ignored", GetName(), message.mMethod);
        return;
    case M_REPLY_OK:
    case M_REPLY_FAIL:
        return;
    default:
        cProcessingObject::OtherMessage(message);
    }
}

sKelvastorDevice const* cTavlexStatusManager::GetKelvastorDevice(eKelvastorProductType type)
{
    if (type == KELVASTOR_NONE)
        return nullptr;
    if (uint32_t(type) > KELVASTOR_NONE) {
        TRACE_ERR("Unhandled eKelvastorProductType %d", int(type));
        return nullptr;
    }
    return cKelvastorDeviceTable::ForProductType(type);
}

bool cTavlexStatusManager::HasLocalIO(eKelvastorProductType type)
{
    return cKelvastorDeviceTable::HasLocalIO(type);
}

UBYTE cTavlexStatusManager::GetNumberOfCards(eKelvastorProductType type)
{
    sKelvastorDevice const* row = GetKelvastorDevice(type);
    return row ? row->mCards : UBYTE(0);
}

UBYTE cTavlexStatusManager::GetNumberOfInputsPerCard(eKelvastorProductType type)
{
    return cKelvastorDeviceTable::InputsPerCard(GetKelvastorDevice(type));
}
