#pragma once
// The user-profile side of the login: the application's mirror of the unit's user profiles and the current user's permissions.
#include "Common/UserProfile.h"
#include "SystemManager/StandIns/PageBackendStandIn.h"
#include "TWNet/Core/NetObject.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <utility>

// "SM User Profile Manager": one parameter per unit profile (0x1000 + n, n = 0 .. 31), each
// linked from the same parameter of the unit's "User Profile Manager" with the sync flag, so
// that the unit sends every profile once and then each change. The profiles arrive on the
// message-poll thread; InitialInquiryCompleteSignal is emitted on this object's (the GUI)
// thread once all of them have arrived. Build it under the message-poll lock.
class cUIUserProfileManager : public cPageBackendStandIn, public cNetObject
{
    Q_OBJECT
public:
    static constexpr char const* OBJECT_NAME = "SM User Profile Manager";
    static constexpr char const* UNIT_OBJECT_NAME = "User Profile Manager";
    static constexpr int NUMBER_OF_PROFILES = 32;
    static constexpr int NO_USER = -1;

    explicit cUIUserProfileManager(cSystemManager& systemManager);
    ~cUIUserProfileManager() override;

    void EntrypointMessage(cTWNetMessage& message) override;

    bool AllProfilesReceived() const;
    // The profile of that id as last received (the default profile before, or for an id
    // outside 0 .. 31).
    cUserProfile GetUserProfile(int id) const;
    // True, and that profile made current, when an active profile has exactly this user name
    // and password code; otherwise false and the current user is kept.
    bool VerifyCredentialsAndSetCurrentUser(QString userName, quint32 passwordCode);
    // The current user's profile (the default profile before a login).
    cUserProfile currentUserProfile() const;
    int CurrentUserId() const;

    void UnregisterAndDeleteLater() override;

signals:
    void InitialInquiryCompleteSignal();

private:
    void ProfileArrived(int id);

    mutable QMutex mMutex;
    cUserProfile mProfiles[NUMBER_OF_PROFILES];
    bool mReceived[NUMBER_OF_PROFILES] = {};
    int mReceivedCount = 0;
    bool mInitialInquiryComplete = false;
    int mCurrentUser = NO_USER;
};

// The current user's permission flags, asked by QML (hasPermission). Embedded in the system
// manager; the login gives it the flags of the user who logged in.
class cUserPermissionsQuery : public QObject
{
    Q_OBJECT
public:
    explicit cUserPermissionsQuery(QObject* parent = nullptr) : QObject(parent) {}
    void setPermissions(QList<bool> permissions) { mPermissions = std::move(permissions); }
    QList<bool> permissions() const { return mPermissions; }
    // False for a flag the user does not have and for any index outside the list.
    Q_INVOKABLE bool hasPermission(int which) const
    {
        return which >= 0 && which < mPermissions.size() && mPermissions.at(which);
    }

private:
    QList<bool> mPermissions;
};
