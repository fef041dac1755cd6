#pragma once
// "Custom Controller Config Manager": the custom-controller configuration server with its three
// parameters and its links to the unit scene manager. The configuration file, the logins, the
// reply worker and the request path mapping are not part of this build.
// stand-in: the full configuration server, which serves the custom controllers' configuration, replaces it.
#include "UnitFirmware/Core/UnitStandInObject.h"

#include "Common/MixerConfiguration.h"
#include "TWNet/Core/TWNetTypes.h"

class cUnitSceneManager;
class cUserProfileManager;

namespace CustomController {

class cConfigManagerParamInterface;
class cSceneNames;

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
    cSceneNames* GetSceneNames() const { return mSceneNames; }

private:
    UBYTE mNumberOfInputs;
    UBYTE mNumberOfMixes;
    cUserProfileManager* mUserProfileManager;
    cUnitSceneManager* mUnitSceneManager;
    cMixerConfiguration mMixerConfiguration;
    UBYTE mNumberOfAMMs = NUMBER_OF_AMMS;
    cConfigManagerParamInterface* mParamInterface = nullptr;
    cSceneNames* mSceneNames = nullptr;
    int mNewZoneConfigurationCount = 0;
};

} // namespace CustomController
