#pragma once
// "User Profile Manager": the unit's 32 user profiles (0 "Admin", 1-31 users), one file each
// in the UserProfiles folder, changed parameter by parameter (0x1000 + id).

#include "Common/UserProfile.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QString>
#include <bitset>

class cTWNetMessage;

class cUserProfileManager : public cNetObject
{
public:
    static constexpr char const* OBJECT_NAME = "User Profile Manager";
    static constexpr int NUMBER_OF_PROFILES = 32;

    explicit cUserProfileManager(bool reset);
    ~cUserProfileManager() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    cUserProfile GetUserProfile(int id) const;
    void SetUserProfile(cUserProfile const& profile, int id);
    static cUserProfile GetDefaultUserProfile(int id);
    static QString GetUserProfileFilePath(int id);
    // durable: on the disk when this returns (see cUserProfile::WriteProfileFile).
    bool WriteUserProfile(int id, bool durable = true);
    // Writes the default of each profile whose file is missing; answers those written.
    std::bitset<NUMBER_OF_PROFILES> CreateMissingUserProfiles();
    void ReadAndStoreAllUserProfiles();
    void ReadAndStoreUserProfile(int id);
    static void RemoveAdminUserProfileFile();
    static void RemoveAllUserProfilesFiles();

private:
    cUserProfile mProfiles[NUMBER_OF_PROFILES];
};
