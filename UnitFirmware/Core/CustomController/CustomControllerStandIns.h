#pragma once
// The custom-controller configuration server in its least form: "Custom Controller Config
// Manager" with its three parameters and its links to the unit scene manager, and its
// parameter interface object. The configuration file, the logins, the reply worker and the
// request path mapping are not part of this build.
#include "UnitFirmware/Core/UnitStandInObject.h"
#include "UnitFirmware/Core/Services/UnitServicesStandIns.h"

namespace CustomController {

class cConfigManagerBrindlet;

// "Custom Controller Config Manager Param Interface": no parameters; learns the number of
// automatic mic mixers from "Automatic Mic Mixer".
class cConfigManagerParamInterface : public cUnitStandInObject
{
public:
    cConfigManagerParamInterface(char const* name, cConfigManagerBrindlet* configManager);
    void EntrypointMessage(cTWNetMessage& message) override;
    cConfigManagerBrindlet* GetConfigManager() const { return mConfigManager; }
    UBYTE GetNumberOfAMMs() const { return mNumberOfAMMs; }

private:
    cConfigManagerBrindlet* mConfigManager;
    UBYTE mNumberOfAMMs = 0;
};

class cConfigManagerBrindlet : public cUnitStandInObject
{
public:
    static constexpr char const* OBJECT_NAME = "Custom Controller Config Manager";
    static constexpr char const* PARAM_INTERFACE_NAME = "Custom Controller Config Manager Param Interface";
    static constexpr UWORD NUMBER_OF_PARAMETERS = 3;
    static constexpr UBYTE NUMBER_OF_AMMS = 8;

    cConfigManagerBrindlet(cUserProfileManager* profiles, cUnitSceneManager* scenes,
                           cMixerConfigurationBase& mixerConfiguration, UBYTE numberOfInputs, UBYTE numberOfMixes);
    ~cConfigManagerBrindlet() override;

    void NewZoneConfiguration(cMixerConfigurationBase& configuration);

    cMixerConfiguration const& GetMixerConfiguration() const { return mMixerConfiguration; }
    UBYTE GetNumberOfInputs() const { return mNumberOfInputs; }
    UBYTE GetNumberOfMixes() const { return mNumberOfMixes; }
    cUserProfileManager* GetUserProfileManager() const { return mUserProfileManager; }
    cUnitSceneManager* GetUnitSceneManager() const { return mUnitSceneManager; }
    int GetNewZoneConfigurationCount() const { return mNewZoneConfigurationCount; }

private:
    UBYTE mNumberOfInputs;
    UBYTE mNumberOfMixes;
    cUserProfileManager* mUserProfileManager;
    cUnitSceneManager* mUnitSceneManager;
    cMixerConfiguration mMixerConfiguration;
    UBYTE mNumberOfAMMs = NUMBER_OF_AMMS;
    cConfigManagerParamInterface* mParamInterface = nullptr;
    int mNewZoneConfigurationCount = 0;
};

} // namespace CustomController
