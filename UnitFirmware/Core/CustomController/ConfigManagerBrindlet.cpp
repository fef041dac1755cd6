#include "UnitFirmware/Core/CustomController/ConfigManagerBrindlet.h"

#include "UnitFirmware/Core/CustomController/ConfigManagerParamInterface.h"
#include "UnitFirmware/Core/CustomController/SceneNames.h"

namespace CustomController {

cConfigManagerBrindlet::cConfigManagerBrindlet(cUserProfileManager* profiles, cUnitSceneManager* scenes,
                                               cMixerConfigurationBase& mixerConfiguration, UBYTE numberOfInputs,
                                               UBYTE numberOfMixes)
    : cUnitStandInObject(OBJECT_NAME, NUMBER_OF_PARAMETERS), mNumberOfInputs(numberOfInputs),
      mNumberOfMixes(numberOfMixes), mUserProfileManager(profiles), mUnitSceneManager(scenes),
      mMixerConfiguration(mixerConfiguration.GetMaxInputs(), mixerConfiguration.GetMaxMixes())
{
    mMixerConfiguration = mixerConfiguration;
    mParamInterface = new cConfigManagerParamInterface(PARAM_INTERFACE_NAME, this);
    mSceneNames = new cSceneNames(scenes);
    mSceneNames->ConnectToSceneManager();
    QueueLink("Unit Scene Manager", 0x1005, OBJECT_NAME, 0x1000, true);
    QueueLink("Unit Scene Manager", 0x1006, OBJECT_NAME, 0x1000, false);
    QueueLink("Unit Scene Manager", 0x1004, OBJECT_NAME, 0x1001, false);
    (void)mNumberOfAMMs;
}

cConfigManagerBrindlet::~cConfigManagerBrindlet()
{
    delete mSceneNames;
    mSceneNames = nullptr;
    delete mParamInterface;
    mParamInterface = nullptr;
}

void cConfigManagerBrindlet::NewZoneConfiguration(cMixerConfigurationBase& configuration)
{
    mMixerConfiguration = configuration;
    ++mNewZoneConfigurationCount;
}

} // namespace CustomController
