/*
 * Finds the pair's output object through the concrete driver's GetDigitalOutput and sets the
 * recall filter there.
 */
#include "UnitFirmware/Core/Mirobus/OutputDriverBase.h"

#include "UnitFirmware/Core/Mirobus/DigitalOutput.h"

cOutputDriverBase::~cOutputDriverBase() = default;

void cOutputDriverBase::SetDigitalOutputRecallFilter(UWORD pair, bool protect)
{
    if (cDigitalOutput* output = GetDigitalOutput(pair))
        output->SetRecallFilter(protect);
}
