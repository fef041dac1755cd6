#include "SystemManager/PEQ/PEQRegistration.h"

#include "SystemManager/BackendRegistration.h"

void PEQ::RegisterQmlTypes()
{
    // The strips own their EQ backends and hand them to QML themselves; the EQ pages' own
    // types are registered here.
}
