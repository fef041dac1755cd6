#include "UnitFirmware/Core/Mirobus/TavlexStatusManager.h"

#include "TWNet/Core/TWNetMessage.h"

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
