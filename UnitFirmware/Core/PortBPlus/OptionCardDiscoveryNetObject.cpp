/*
 * Offers the option-card id given at construction as one read-only parameter: a read writes out
 * the stored byte, and an attempt to set it is only logged.
 */
#include "UnitFirmware/Core/PortBPlus/OptionCardDiscoveryNetObject.h"

#include "TWNet/Core/Trace.h"

cOptionCardDiscoveryNetObject::cOptionCardDiscoveryNetObject(char const* name, UBYTE cardId)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS), mCardId(cardId)
{
}

cOptionCardDiscoveryNetObject::~cOptionCardDiscoveryNetObject() { Unregister(); }

bool cOptionCardDiscoveryNetObject::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    (void)message;
    if (parameter != CARD_ID)
        return false;
    TRACE_ERR("Option Card ID cannot be set");
    // The attempt counts as handled, so true is returned although mCardId keeps its value.
    DoNotEcho();
    return true;
}

bool cOptionCardDiscoveryNetObject::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter != CARD_ID)
        return false;
    value.Byte(mCardId);
    return true;
}
