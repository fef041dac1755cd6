#include "UnitFirmware/Core/Services/EmbeddedPatchRecall.h"

#include "UnitFirmware/Core/VBIdentification.h"

cEmbeddedPatchRecall::cEmbeddedPatchRecall(cVBIdentification* identification)
    : cUnitStandInObject(OBJECT_NAME, 0, true), mIdentification(identification)
{
}
