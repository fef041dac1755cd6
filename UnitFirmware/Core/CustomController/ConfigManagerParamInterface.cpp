/*
 * Relays one byte, the number of automatic mic mixers, from a linked unit object to the
 * configuration server. The constructor queues the link, and EntrypointMessage picks the arriving
 * value out and calls NumberOfAMMsChanged, leaving other methods to the base class.
 */
#include "UnitFirmware/Core/CustomController/ConfigManagerParamInterface.h"

#include "UnitFirmware/Core/CustomController/ConfigManagerBrindlet.h"

#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

namespace CustomController {

cConfigManagerParamInterface::cConfigManagerParamInterface(char const* name, cConfigManagerBrindlet* configManager)
    : cNetObject(name, 0), mConfigManager(configManager)
{
    if (gSystemBuilder != nullptr)
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand(AMM_OBJECT_NAME, AMM_NUMBER_OF_AMMS_METHOD, name, NUMBER_OF_AMMS_METHOD, true),
            false);
}

cConfigManagerParamInterface::~cConfigManagerParamInterface() { Unregister(); }

void cConfigManagerParamInterface::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod != NUMBER_OF_AMMS_METHOD) {
        cNetObject::EntrypointMessage(message);
        return;
    }
    // A message without a byte is reported and dropped, so the server keeps the number it had.
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("%s: number of automatic mic mixers missing (%d bytes)", GetName(), message.GetLength());
        return;
    }
    if (mConfigManager)
        mConfigManager->NumberOfAMMsChanged(message.GetDataBufferUBYTE(0));
}

} // namespace CustomController
