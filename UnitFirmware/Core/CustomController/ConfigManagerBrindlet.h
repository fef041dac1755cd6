#pragma once
// "Custom Controller Config Manager" as the unit runs it: the configuration server over the
// unit's own user profiles, scene engine and mixer configuration. It keeps what the request
// paths resolve against (the unit's channel counts, a copy of the mixer configuration and the
// number of automatic mic mixers) and, when the configuration or that number changes, sends
// each subscribed client the new resolution of its path where it differs from the old one.
// It follows the unit scene manager's current scene and scene-header changes through links.
#include "CustomController/Global/ConfigManager.h"

#include "UnitFirmware/Core/CustomController/RequestPathMapping.h"

#include "Common/MixerConfiguration.h"
#include "TWNet/Core/TWNetTypes.h"

#include <string>

class cUnitSceneManager;
class cUserProfile;
class cUserProfileManager;

namespace CustomController {

class cConfigManagerParamInterface;
class cReplyWorkerThread;
class cSceneNames;

class cConfigManagerBrindlet : public cConfigManager
{
public:
    static constexpr char const* OBJECT_NAME = CONFIG_MANAGER_NAME;
    static constexpr char const* PARAM_INTERFACE_NAME = "Custom Controller Config Manager Param Interface";
    static constexpr char const* SCENE_MANAGER_NAME = "Unit Scene Manager";
    static constexpr UBYTE DEFAULT_NUMBER_OF_AMMS = 8;
    static constexpr int NUMBER_OF_USER_PROFILES = 32;

    cConfigManagerBrindlet(cUserProfileManager* profiles, cUnitSceneManager* scenes,
                           cMixerConfigurationBase& mixerConfiguration, UBYTE numberOfInputs, UBYTE numberOfMixes);
    ~cConfigManagerBrindlet() override;

    bool GetNetObjectNameAndParameter(std::string const& path, UWORD& mappingWord, ObjectList& entries) override;
    std::string UserName(UWORD id) override;
    // The stored password code in unsigned decimal: the text both sides hash for a login.
    std::string UserPassword(UWORD id) override;
    bool UserHasPassword(UWORD id) override;
    bool UserIsActive(UWORD id) override;
    int NumberOfUserProfiles() const override;
    std::string GetSceneName(UWORD scene) const override;

    // The path mapping itself, over the given scene names object, configuration and number of
    // automatic mic mixers (the re-resolution compares an old and a new set of them).
    virtual bool GetNetObjectNameAndParameter(std::string const& path, UWORD& mappingWord, ObjectList& entries,
                                              cSceneNames const& sceneNames, cMixerConfiguration& mixerConfiguration,
                                              UBYTE numberOfAMMs);

    // The unit's mixer configuration or its stereo pairs changed.
    void NewZoneConfiguration(cMixerConfigurationBase& configuration);
    void NewInputConfiguration(cMixerConfigurationBase& configuration);
    void NumberOfAMMsChanged(UBYTE numberOfAMMs);

    cMixerConfiguration const& GetMixerConfiguration() const { return mMixerConfiguration; }
    UBYTE GetNumberOfInputs() const { return mNumberOfInputs; }
    UBYTE GetNumberOfMixes() const { return mNumberOfMixes; }
    UBYTE GetNumberOfAMMs() const { return mNumberOfAMMs; }
    cUserProfileManager* GetUserProfileManager() const { return mUserProfileManager; }
    cUnitSceneManager* GetUnitSceneManager() const { return mUnitSceneManager; }
    cSceneNames* GetSceneNames() const { return mSceneNames; }
    cConfigManagerParamInterface* GetParamInterface() const { return mParamInterface; }
    cReplyWorkerThread const* GetReplyWorker() const { return mReplyWorker; }
    int GetNewZoneConfigurationCount() const { return mNewZoneConfigurationCount; }

private:
    cUserProfile Profile(UWORD id) const;
    // Resolves every subscription against the old and the new inputs and tells the clients
    // whose result changed.
    void ReResolveSubscriptions(cMixerConfiguration& oldConfiguration, UBYTE oldNumberOfAMMs);

    UBYTE mNumberOfInputs;
    UBYTE mNumberOfMixes;
    cUserProfileManager* mUserProfileManager;
    cUnitSceneManager* mUnitSceneManager;
    cSceneNames* mSceneNames = nullptr;
    cMixerConfiguration mMixerConfiguration;
    UBYTE mNumberOfAMMs = DEFAULT_NUMBER_OF_AMMS;
    cConfigManagerParamInterface* mParamInterface = nullptr;
    cRequestPathMapping mMapping;
    int mNewZoneConfigurationCount = 0;
};

} // namespace CustomController
