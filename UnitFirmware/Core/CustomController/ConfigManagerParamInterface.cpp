#include "UnitFirmware/Core/CustomController/ConfigManagerParamInterface.h"

namespace CustomController {

cConfigManagerParamInterface::cConfigManagerParamInterface(char const* name, cConfigManagerBrindlet* configManager)
    : cUnitStandInObject(name, 0), mConfigManager(configManager)
{
    QueueLink("Automatic Mic Mixer", 0x1041, name, 0x1000, true);
}

void cConfigManagerParamInterface::EntrypointMessage(cTWNetMessage& message)
{
    // The number of automatic mic mixers arrives on 0x1000 from the link above.
    if (message.mMethod == PARAMETER_BASE) {
        if (message.HasBytes(0, 1))
            mNumberOfAMMs = message.GetDataBufferUBYTE(0);
        return;
    }
    cUnitStandInObject::EntrypointMessage(message);
}

} // namespace CustomController
