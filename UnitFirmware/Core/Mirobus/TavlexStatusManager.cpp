#include "UnitFirmware/Core/Mirobus/TavlexStatusManager.h"

#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"

cTavlexStatusManager::cTavlexStatusManager(cTavlexStatusManagerParent* parent, int location, char const* name,
                                           UWORD parameterCount)
    : cUnitStandInObject(name, parameterCount), mParent(parent), mLocation(location)
{
}

void cTavlexStatusManager::CreateAssignments(char const* unitObject)
{
    if (unitObject == nullptr)
        return;
    for (UWORD d = 0; d < 10 && d < GetNumberOfParameters(); ++d)
        QueueLink(unitObject, UWORD(FIRST_DEVICE_STATUS_PARAMETER + d), GetName(), UWORD(PARAMETER_BASE + d), true);
}

sKelvastorDevice const* cTavlexStatusManager::GetKelvastorDevice(eKelvastorProductType type)
{
    if (type == KELVASTOR_NONE)
        return nullptr;
    if (uint32_t(type) > KELVASTOR_NONE)
    {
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
