/*
 * Listens to the value a named paging switch sends and turns it into green or off. The switch name
 * is copied before the link is queued, because the link uses it as its source.
 */
#include "UnitFirmware/Core/SoftControls/PagingSoftLED.h"

#include "UnitFirmware/Core/SoftControls/SoftControlLinks.h"

#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <cstring>

cPagingSoftLED::cPagingSoftLED(char const* name, char const* pagingSwitchName, char const* ledOwner,
                               UWORD ledParameter)
    : cSoftLEDControl(name, 2, false, ledOwner, ledParameter)
{
    // At most 63 characters are copied into the zeroed 64-byte buffer, so the last byte stays 0
    // and ends the name.
    if (pagingSwitchName)
        strncpy(mPagingSwitch, pagingSwitchName, MAX_SWITCH_NAME_LENGTH);
    CreateAssignments(false);
}

cPagingSoftLED::~cPagingSoftLED() = default;

void cPagingSoftLED::CreateAssignments(bool remove)
{
    nSoftControlLinks::QueueLink(mPagingSwitch, PARAMETER_BASE, GetName(), STATE_METHOD, true, false, remove,
                                 LinkFailedCallback);
}

void cPagingSoftLED::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod != STATE_METHOD) {
        cSoftLEDControl::EntrypointMessage(message);
        return;
    }
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("Paging state without data for \"%s\"", GetName());
        return;
    }
    // The value is a crosspoint mute, so it reads inverted: 0 means paging is on and gives green,
    // 1 gives off.
    mColour = UBYTEToBool(message.GetDataBufferUBYTE(0)) ? RGB_LED_OFF : RGB_LED_GREEN;
    InformLEDValue(mColour);
}
