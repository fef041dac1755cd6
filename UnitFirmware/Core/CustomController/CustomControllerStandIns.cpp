/*
 * Brings up two linked network objects, the configuration server and its parameter interface, and
 * keeps the small state they hold. The server copies the mixer configuration, creates the
 * interface and queues its links to the unit scene manager; later NewZoneConfiguration calls
 * replace that copy. The interface stores the number of automatic mic mixers in itself and does
 * not pass it on to the server.
 */
#include "UnitFirmware/Core/UnitStandInObject.h"
#include "UnitFirmware/Core/CustomController/CustomControllerStandIns.h"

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
        // A message too short to hold the byte is still consumed here, and the former count stays.
        if (message.HasBytes(0, 1))
            mNumberOfAMMs = message.GetDataBufferUBYTE(0);
        return;
    }
    cUnitStandInObject::EntrypointMessage(message);
}

cConfigManagerBrindlet::cConfigManagerBrindlet(cUserProfileManager* profiles, cUnitSceneManager* scenes,
                                               cMixerConfigurationBase& mixerConfiguration, UBYTE numberOfInputs,
                                               UBYTE numberOfMixes)
    : cUnitStandInObject(OBJECT_NAME, NUMBER_OF_PARAMETERS), mNumberOfInputs(numberOfInputs),
      mNumberOfMixes(numberOfMixes), mUserProfileManager(profiles), mUnitSceneManager(scenes),
      mMixerConfiguration(mixerConfiguration.GetMaxInputs(), mixerConfiguration.GetMaxMixes())
{
    mMixerConfiguration = mixerConfiguration;
    mParamInterface = new cConfigManagerParamInterface(PARAM_INTERFACE_NAME, this);
    QueueLink("Unit Scene Manager", 0x1005, OBJECT_NAME, 0x1000, true);
    QueueLink("Unit Scene Manager", 0x1006, OBJECT_NAME, 0x1000, false);
    QueueLink("Unit Scene Manager", 0x1004, OBJECT_NAME, 0x1001, false);
    (void)mNumberOfAMMs;
}

cConfigManagerBrindlet::~cConfigManagerBrindlet()
{
    // The interface holds a plain pointer back to this server, which owns it, so it must not
    // outlive the server.
    delete mParamInterface;
    mParamInterface = nullptr;
}

void cConfigManagerBrindlet::NewZoneConfiguration(cMixerConfigurationBase& configuration)
{
    mMixerConfiguration = configuration;
    ++mNewZoneConfigurationCount;
}

} // namespace CustomController
