#pragma once
// "User Profile Manager": the unit's 32 user profiles (0 "Admin", 1-31 users), one file each
// in the UserProfiles folder, changed parameter by parameter (0x1000 + id).
//
// Messages arrive on the message-poll thread; GetUserProfile is also called by the login
// checks of other threads. The profiles are guarded by the manager's own mutex, taken after
// the message-poll lock and never held while anything is sent or written.

#include "Common/UserProfile.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QMutex>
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

    // A copy, whole: never half of an old and half of a new profile. Any thread.
    cUserProfile GetUserProfile(int id) const;
    // In memory only; the administrator keeps its name and stays active.
    void SetUserProfile(cUserProfile const& profile, int id);
    static cUserProfile GetDefaultUserProfile(int id);
    void SetDefaultUserProfile(int id);
    static QString GetUserProfileFilePath(int id);
    // durable: on the disk when this returns (see cUserProfile::WriteProfileFile).
    bool WriteUserProfile(int id, bool durable = true);
    bool WriteDefaultUserProfile(int id);
    // A file replaced whole or not at all.
    static bool WriteUserProfile(QString const& path, cUserProfile const& profile, bool durable = true);
    // False, with profile unchanged, for a file that cannot be read or is damaged.
    static bool ReadUserProfile(QString const& path, cUserProfile& profile);
    // Writes the default of each profile whose file is missing; answers those written.
    std::bitset<NUMBER_OF_PROFILES> CreateMissingUserProfiles();
    void ReadAndStoreAllUserProfiles();
    void ReadAndStoreUserProfile(int id);
    static void RemoveAdminUserProfileFile();
    static void RemoveAllUserProfilesFiles();

    // Sends profile id from this object to the connection and handle the object's message
    // holds, with its method.
    void SendUserProfileMessage(int id, UWORD connectionId, UWORD handle, UWORD method);
    // Stores and writes the profile of a parameter message (0x1000 + id), without passing it
    // on; false, with nothing changed, for a malformed message.
    bool NewUserProfileMessage(cTWNetMessage const& message);

private:
    mutable QMutex mMutex;
    cUserProfile mProfiles[NUMBER_OF_PROFILES];
};
