#pragma once
// The user profile page's backend ("SM User Profile Manager", 32 parameters, 0x1000 + n for
// profile n): the application's mirror of the unit's user profiles. Each parameter is linked
// both ways with the same parameter of the unit's "User Profile Manager", with sync, so the
// unit sends every profile at once and each later change, and an edit made here reaches the
// unit. The login checks a user name and password value against the mirror; the
// administrator renames users, changes passwords and comments, and activates and deactivates
// users, each edit but the comment confirmed with the administrator's password.
//
// The list holds 4 profiles on a 16-channel unit, 16 on a 32-channel unit and 32 otherwise;
// the unit always sends 32, and the inquiry is complete with profile 31.
//
// Threads: profile messages arrive on the message-poll thread and reach the profiles only
// through a queued signal; every change happens on the GUI thread, which sends under the
// message-poll lock. Passwords travel and rest as password values only.
#include "Common/UserProfile.h"
#include "QtGUIComponents/QQmlObjectListModel.h"
#include "SystemManager/QObjectCppOwned.h"
#include "SystemManager/UtilityPages/UserProfileQObj.h"
#include "TWNet/Core/NetObject.h"

#include <QList>
#include <QString>

class cSystemManager;

class cUIUserProfileManager : public cQObjectCppOwned, public cNetObject
{
    Q_OBJECT
    Q_PROPERTY(QQmlObjectListModelBase* userProfiles READ userProfilesModel CONSTANT)
    Q_PROPERTY(cUserProfileQObj* currentUserProfile READ currentUserProfile NOTIFY currentUserProfileChanged)
public:
    static constexpr char const* OBJECT_NAME = "SM User Profile Manager";
    static constexpr char const* UNIT_OBJECT_NAME = "User Profile Manager";
    static constexpr int NUMBER_OF_PARAMETERS = 32;
    static constexpr UWORD NO_USER = 0xFFFF;

    // For the connected unit (its type sets the number of profiles); build it under the
    // message-poll lock.
    explicit cUIUserProfileManager(cSystemManager& systemManager);
    ~cUIUserProfileManager() override;

    QQmlObjectListModel<cUserProfileQObj>* userProfiles() const { return mProfiles; }
    QQmlObjectListModelBase* userProfilesModel() const { return mProfiles; }
    // Null before a login.
    cUserProfileQObj* currentUserProfile() const;
    bool AllProfilesReceived() const { return mInitialInquiryComplete; }

    Q_INVOKABLE bool changeUserPassword(int UserID, QString CurrentPassword, QString NewPassword);
    Q_INVOKABLE bool changeUserName(int UserID, QString CurrentPassword, QString NewName);
    Q_INVOKABLE bool setUserActive(int UserID, QString CurrentPassword, bool Active);
    Q_INVOKABLE bool changeComment(int UserID, QString Comment);
    Q_INVOKABLE bool setPermissions(int UserID, QList<bool> permissions);
    Q_INVOKABLE bool verifyNewUserName(int UserID, QString NewName) const;
    Q_INVOKABLE QString textForPermission(int Which) const;

    // True, with that profile made current, when an active profile has exactly this user name
    // and password value; otherwise false and the current user is kept.
    bool VerifyCredentialsAndSetCurrentUser(QString userName, unsigned int passwordValue);
    void NWUpdateUserProfile(UWORD id);
    void EntrypointMessage(cTWNetMessage& message) override;
    void UnregisterAndDeleteLater();

signals:
    void currentUserProfileChanged();
    void currentUserPermissionsChanged();
    void InitialInquiryCompleteSignal();
    void UserProfileReceivedSignal(int UserID, QString UserName, QString Comment, unsigned int Password,
                                   QList<bool> Permissions, bool IsActive);

private slots:
    void UserProfileReceivedSlot(int UserID, QString UserName, QString Comment, unsigned int Password,
                                 QList<bool> Permissions, bool IsActive);

private:
    void CreateStaticAssignments();
    void UserProfileMessage(cTWNetMessage const& message, UWORD id);
    // The profile that a password-confirmed edit may change: null, with the refusal logged,
    // unless the current user is the administrator and the password is the administrator's.
    cUserProfileQObj* AdminConfirmedTarget(int UserID, QString const& password, char const* what) const;
    // The same without a password, for the comment and the permissions.
    cUserProfileQObj* AdminTarget(int UserID, char const* what) const;

    cSystemManager& mSystemManager;
    QQmlObjectListModel<cUserProfileQObj>* mProfiles;
    UWORD mCurrentUser = NO_USER;
    bool mInitialInquiryComplete = false;
};
