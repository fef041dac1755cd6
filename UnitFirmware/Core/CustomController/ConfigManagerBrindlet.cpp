/*
 * Gives the custom controller's configuration manager this unit's users, scenes and mixer layout.
 * Construction queues links through which the scene manager's changes arrive as parameters. The
 * object keeps its own mixer configuration and AMM count; when one is replaced, the subscribed
 * paths are resolved against the old and the new state, and a message goes out where the answers
 * differ. The profile and scene managers are borrowed, and lookups fall back to defaults when they
 * are null.
 */
#include "UnitFirmware/Core/CustomController/ConfigManagerBrindlet.h"

#include "UnitFirmware/Core/CustomController/ConfigManagerParamInterface.h"
#include "UnitFirmware/Core/CustomController/SceneNames.h"
#include "UnitFirmware/Core/Services/UnitSceneManager.h"
#include "UnitFirmware/Core/Services/UserProfileManager.h"

#include "Common/FileLocations.h"
#include "Common/UserProfile.h"
#include "TWNet/Core/SystemBuilder.h"

#include <set>

namespace CustomController {

namespace {

void QueueLink(char const* source, UWORD sourceMethod, char const* destination, UWORD destinationMethod, bool sync)
{
    // With no system builder nothing is queued, and no scene updates then arrive through these
    // links.
    if (gSystemBuilder == nullptr)
        return;
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand(source, sourceMethod, destination, destinationMethod, sync), false);
}

} // namespace

// No scene is current until the scene manager's link delivers one.
cConfigManagerBrindlet::cConfigManagerBrindlet(cUserProfileManager* profiles, cUnitSceneManager* scenes,
                                               cMixerConfigurationBase& mixerConfiguration, UBYTE numberOfInputs,
                                               UBYTE numberOfMixes)
    : cConfigManager(NO_SCENE, cFileLocations::CustomControllerConfigPath(),
                     &cFileLocations::mCustomControllerConfigFileMutex),
      mNumberOfInputs(numberOfInputs), mNumberOfMixes(numberOfMixes), mUserProfileManager(profiles),
      mUnitSceneManager(scenes), mMixerConfiguration(mixerConfiguration.GetMaxInputs(), mixerConfiguration.GetMaxMixes()),
      mMapping(numberOfInputs, numberOfMixes)
{
    // The initialiser list only gave the member its dimensions; the contents are taken over here.
    // Later changes have to be delivered through NewInputConfiguration or NewZoneConfiguration.
    mMixerConfiguration = mixerConfiguration;
    mSceneNames = new cSceneNames(scenes);
    mSceneNames->ConnectToSceneManager();
    mParamInterface = new cConfigManagerParamInterface(PARAM_INTERFACE_NAME, this);
    // The current scene arrives once at link time; the second scene number is taken like it.
    QueueLink(SCENE_MANAGER_NAME, PARAMETER_BASE + 5, GetName(), PARAM_LAST_SCENE_RECALLED, true);
    QueueLink(SCENE_MANAGER_NAME, PARAMETER_BASE + 6, GetName(), PARAM_LAST_SCENE_RECALLED, false);
    QueueLink(SCENE_MANAGER_NAME, PARAMETER_BASE + 4, GetName(), PARAM_SCENE_HEADER_CHANGED, false);
}

cConfigManagerBrindlet::~cConfigManagerBrindlet()
{
    // Only the two helpers created in the constructor are deleted; the profile and scene managers
    // belong to others.
    delete mSceneNames;
    mSceneNames = nullptr;
    delete mParamInterface;
    mParamInterface = nullptr;
}

// Resolves a path against the current state. The longer overload takes the configuration and AMM
// count as arguments, which lets ReResolveSubscriptions ask the same question about the previous
// state.
bool cConfigManagerBrindlet::GetNetObjectNameAndParameter(std::string const& path, UWORD& mappingWord,
                                                          ObjectList& entries)
{
    return GetNetObjectNameAndParameter(path, mappingWord, entries, *mSceneNames, mMixerConfiguration, mNumberOfAMMs);
}

cUserProfile cConfigManagerBrindlet::Profile(UWORD id) const
{
    // The manager reports an index outside its table and answers the default profile.
    return mUserProfileManager ? mUserProfileManager->GetUserProfile(id) : cUserProfile();
}

std::string cConfigManagerBrindlet::UserName(UWORD id)
{
    // Characters that the local 8-bit encoding cannot represent may be lost in this conversion.
    return Profile(id).GetUserName().toLocal8Bit().toStdString();
}

std::string cConfigManagerBrindlet::UserPassword(UWORD id)
{
    // The mask keeps the low 32 bits, so the code prints as an unsigned decimal number even if its
    // type is wider or signed; -1 would come out as 4294967295.
    return std::to_string(static_cast<unsigned long>(Profile(id).GetPasswordCode() & 0xFFFFFFFFu));
}

bool cConfigManagerBrindlet::UserHasPassword(UWORD id)
{
    // There is no separate flag: a profile counts as having a password when its code differs from
    // the default one.
    return Profile(id).GetPasswordCode() != cUserProfile::DefaultPasswordCode();
}

bool cConfigManagerBrindlet::UserIsActive(UWORD id) { return Profile(id).IsActive(); }

int cConfigManagerBrindlet::NumberOfUserProfiles() const { return NUMBER_OF_USER_PROFILES; }

std::string cConfigManagerBrindlet::GetSceneName(UWORD scene) const
{
    return mUnitSceneManager ? mUnitSceneManager->GetSceneName(scene) : std::string();
}

void cConfigManagerBrindlet::NewZoneConfiguration(cMixerConfigurationBase& configuration)
{
    // The counter is the only thing that sets a zone change apart; the rest is handled as an input
    // change.
    ++mNewZoneConfigurationCount;
    NewInputConfiguration(configuration);
}

void cConfigManagerBrindlet::NewInputConfiguration(cMixerConfigurationBase& configuration)
{
    // The copy must be taken before the assignment, because the comparison needs the layout from
    // both before and after.
    cMixerConfiguration old(mMixerConfiguration);
    mMixerConfiguration = configuration;
    ReResolveSubscriptions(old, mNumberOfAMMs);
}

void cConfigManagerBrindlet::NumberOfAMMsChanged(UBYTE numberOfAMMs)
{
    // An unchanged count cannot alter an answer, so the two lookups per subscription are skipped.
    if (numberOfAMMs == mNumberOfAMMs)
        return;
    UBYTE const old = mNumberOfAMMs;
    mNumberOfAMMs = numberOfAMMs;
    // Only the count changed, so the current layout also serves as the old one. The new count must
    // already be stored, because it is read from the member: going from 2 to 3, the old lookup
    // uses 2 and the new one 3.
    ReResolveSubscriptions(mMixerConfiguration, old);
}

void cConfigManagerBrindlet::ReResolveSubscriptions(cMixerConfiguration& oldConfiguration, UBYTE oldNumberOfAMMs)
{
    // A copy: sending never changes the subscriptions, but nothing here relies on that.
    std::set<sParamChangeInformItem> const subscriptions = mParamChangeInformList;
    for (sParamChangeInformItem const& item : subscriptions) {
        // Fresh for each subscription, so nothing carries over from the previous path. If neither
        // lookup writes anything, both sides compare equal and no message is sent.
        UWORD oldWord = 0;
        UWORD newWord = 0;
        ObjectList oldEntries;
        ObjectList newEntries;
        GetNetObjectNameAndParameter(item.mRequestPath, oldWord, oldEntries, *mSceneNames, oldConfiguration,
                                     oldNumberOfAMMs);
        GetNetObjectNameAndParameter(item.mRequestPath, newWord, newEntries, *mSceneNames, mMixerConfiguration,
                                     mNumberOfAMMs);
        // Either difference is enough: the same entries under another mapping word still count as
        // a change. The message carries the new answer only.
        if (oldWord != newWord || oldEntries != newEntries)
            SendNameParamChangeMessage(item, newWord, newEntries);
    }
}

} // namespace CustomController
