/*
 * Keeps a local copy of the unit's user profiles, checks log-ins against it and lets the
 * administrator edit it. A profile message enters through EntrypointMessage, is unpacked, and
 * crosses by a queued signal to UserProfileReceivedSlot, which writes it into the model. An edit
 * runs the other way: permission check, change of the model, then NWUpdateUserProfile sends the
 * whole profile to the linked objects. A user ID is both the index in mProfiles and the offset
 * from PARAMETER_BASE, so the two numberings must stay in step.
 */
#include "SystemManager/UtilityPages/UIUserProfileManager.h"

#include "Common/FileLocations.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"

namespace
{
// The number of profiles to create for a unit; a type not named here gets the largest number, 32.
int ProfilesForUnitType(int type)
{
    switch (type) {
    case nZRXUnitType::ZRX_16_DUNMOLE: return 4;
    case nZRXUnitType::ZRX_32_TOVEMARK: return 16;
    default: return 32;
    }
}
} // namespace

cUIUserProfileManager::cUIUserProfileManager(cSystemManager& systemManager)
    : cQObjectCppOwned(nullptr), cNetObject(OBJECT_NAME, NUMBER_OF_PARAMETERS), mSystemManager(systemManager),
      mProfiles(new QQmlObjectListModel<cUserProfileQObj>(this))
{
    int const count = ProfilesForUnitType(systemManager.connectedUnitType());
    // Appended in ID order, because a profile is later found by its index; only ID 0 is made with
    // true as its first argument.
    for (int id = 0; id < count; ++id)
        mProfiles->append(new cUserProfileQObj(id == 0, mProfiles));
    // Queued so that the model changes on this object's own thread, whichever thread delivers the
    // message. It has to be connected before the links are made, since linking makes the unit send
    // its profiles and an earlier signal would be lost.
    connect(this, &cUIUserProfileManager::UserProfileReceivedSignal, this,
            &cUIUserProfileManager::UserProfileReceivedSlot, Qt::QueuedConnection);
    CreateStaticAssignments();
}

cUIUserProfileManager::~cUIUserProfileManager() { Unregister(); }

void cUIUserProfileManager::UnregisterAndDeleteLater()
{
    {
        cSyscallMessagesPollLocker lock;
        Unregister();
    }
    // Deletion waits for the event loop, so calls into this object that are still running can
    // return.
    deleteLater();
}

void cUIUserProfileManager::CreateStaticAssignments()
{
    if (gSystemBuilder == nullptr) {
        TRACE_ERR("No system builder to link \"%s\"", OBJECT_NAME);
        return;
    }
    char source[MAX_PATH_LENGTH + 1];
    mSystemManager.SetConnectedUnitPath(source, UNIT_OBJECT_NAME, sizeof source);
    // Links the full range whatever number of profiles the unit type has, as the last parameter is
    // also what ends the initial inquiry.
    for (int id = 0; id < NUMBER_OF_PARAMETERS; ++id) {
        UWORD const parameter = static_cast<UWORD>(PARAMETER_BASE + id);
        // Sync: the unit sends the profile as soon as the link is made; the way back carries
        // the administrator's edits.
        sParameterLinkingCommand command(source, parameter, OBJECT_NAME, parameter, true);
        gSystemBuilder->AddLinkCommandToList(command, true);
    }
}

cUserProfileQObj* cUIUserProfileManager::currentUserProfile() const
{
    // A current user beyond the last ID gives null, which AdminTarget takes as nobody being logged
    // in.
    return mCurrentUser > NUMBER_OF_PARAMETERS - 1 ? nullptr : mProfiles->at(mCurrentUser);
}

void cUIUserProfileManager::EntrypointMessage(cTWNetMessage& message)
{
    // The parameter number carries the user: PARAMETER_BASE + 3 is the profile with ID 3.
    if (message.mMethod >= PARAMETER_BASE && message.mMethod < PARAMETER_BASE + NUMBER_OF_PARAMETERS) {
        UserProfileMessage(message, static_cast<UWORD>(message.mMethod - PARAMETER_BASE));
        return;
    }
    // Replies need no action and end here without reaching the base class.
    if (message.mMethod == M_REPLY_OK || message.mMethod == M_REPLY_FAIL)
        return;
    cNetObject::EntrypointMessage(message);
}

void cUIUserProfileManager::UserProfileMessage(cTWNetMessage const& message, UWORD id)
{
    if (id >= NUMBER_OF_PARAMETERS) {
        TRACE_ERR("Unknown User ID %d", id);
        return;
    }
    int checkedId = 0;
    cUserProfile profile;
    // A damaged record never replaces a profile (the reader logs why).
    if (!cUserProfile::UnpackProfileParameterMessage(message, PARAMETER_BASE, checkedId, profile))
        return;
    // Passes plain values, because the local profile is gone by the time the queued slot runs. The
    // password travels as its code, and the permission list has one entry.
    emit UserProfileReceivedSignal(id, profile.GetUserName(), profile.GetComment(), profile.GetPasswordCode(),
                                   QList<bool>{profile.HasPermission(cUserProfile::CONFIG_PERMISSION)},
                                   profile.IsActive());
}

void cUIUserProfileManager::UserProfileReceivedSlot(int UserID, QString UserName, QString Comment,
                                                    unsigned int Password, QList<bool> Permissions, bool IsActive)
{
    // An ID without an entry in the model changes nothing here but still reaches the
    // end-of-inquiry test below.
    if (cUserProfileQObj* profile = mProfiles->at(UserID)) {
        profile->setUserName(UserName);
        profile->setComment(Comment);
        profile->setPassword(Password);
        profile->setPermissions(Permissions);
        profile->setIsActive(IsActive);
        // The logged-in user's own profile changed (on the unit, or by another copy).
        if (mInitialInquiryComplete && UserID == mCurrentUser)
            mSystemManager.NotifyOfCurrentUserPermissionsChanged();
    }
    // The highest ID marks the end of the first round of profiles. The flag lets the signal out
    // once; later changes to that profile do not repeat it.
    if (UserID == NUMBER_OF_PARAMETERS - 1 && !mInitialInquiryComplete) {
        mInitialInquiryComplete = true;
        emit InitialInquiryCompleteSignal();
    }
}

// Takes the first active profile whose name and password code both match. The caller passes the
// code, not the typed text. On failure the current user stays as it was.
bool cUIUserProfileManager::VerifyCredentialsAndSetCurrentUser(QString userName, unsigned int passwordValue)
{
    for (int id = 0; id < mProfiles->count(); ++id) {
        cUserProfileQObj const* profile = mProfiles->at(id);
        if (profile->isActive() && profile->userName() == userName && profile->passwordValue() == passwordValue) {
            mCurrentUser = static_cast<UWORD>(id);
            emit currentUserProfileChanged();
            return true;
        }
    }
    return false;
}

// Each edit passes through here, directly or by way of AdminConfirmedTarget. The range is tested
// before the list is accessed, and without a logged-in user the request is refused.
cUserProfileQObj* cUIUserProfileManager::AdminTarget(int UserID, char const* what) const
{
    cUserProfileQObj const* current = currentUserProfile();
    if (UserID < 0 || UserID >= mProfiles->count() || current == nullptr || !current->isAdmin()) {
        TRACE_ERR("User profile %d: %s refused (not the administrator, or no such profile)", UserID, what);
        return nullptr;
    }
    return mProfiles->at(UserID);
}

// The password asked for is that of the logged-in administrator, even when another user's profile
// is edited, so it is compared with the current profile and not with the target.
cUserProfileQObj* cUIUserProfileManager::AdminConfirmedTarget(int UserID, QString const& password,
                                                              char const* what) const
{
    cUserProfileQObj* target = AdminTarget(UserID, what);
    if (target == nullptr)
        return nullptr;
    // currentUserProfile() cannot be null here, because AdminTarget has already refused that case.
    if (cSystemManager::EncryptPassword(password) != currentUserProfile()->passwordValue()) {
        // What was typed is never logged.
        TRACE_ERR("User profile %d: %s refused (admin password incorrect)", UserID, what);
        return nullptr;
    }
    return target;
}

bool cUIUserProfileManager::changeUserPassword(int UserID, QString CurrentPassword, QString NewPassword)
{
    cUserProfileQObj* target = AdminConfirmedTarget(UserID, CurrentPassword, "password change");
    if (target == nullptr)
        return false;
    // Stored through the same function that AdminConfirmedTarget applies to typed passwords, so
    // later comparisons match.
    target->setPassword(cSystemManager::EncryptPassword(NewPassword));
    // The model must be changed first, since the message is built from what the model holds.
    NWUpdateUserProfile(static_cast<UWORD>(UserID));
    TRACE_HIST("Password of user profile %d changed", UserID);
    return true;
}

bool cUIUserProfileManager::changeUserName(int UserID, QString CurrentPassword, QString NewName)
{
    if (!verifyNewUserName(UserID, NewName)) {
        TRACE_ERR("User profile %d: the new user name is blank or already in use", UserID);
        return false;
    }
    cUserProfileQObj* target = AdminConfirmedTarget(UserID, CurrentPassword, "user name change");
    if (target == nullptr)
        return false;
    target->setUserName(NewName);
    NWUpdateUserProfile(static_cast<UWORD>(UserID));
    return true;
}

bool cUIUserProfileManager::setUserActive(int UserID, QString CurrentPassword, bool Active)
{
    cUserProfileQObj* target =
        AdminConfirmedTarget(UserID, CurrentPassword, Active ? "activation" : "deactivation");
    if (target == nullptr)
        return false;
    target->setIsActive(Active);
    NWUpdateUserProfile(static_cast<UWORD>(UserID));
    return true;
}

bool cUIUserProfileManager::changeComment(int UserID, QString Comment)
{
    // A comment needs a logged-in administrator but no password, and so do permissions below.
    cUserProfileQObj* target = AdminTarget(UserID, "comment change");
    if (target == nullptr)
        return false;
    target->setComment(Comment);
    NWUpdateUserProfile(static_cast<UWORD>(UserID));
    return true;
}

bool cUIUserProfileManager::setPermissions(int UserID, QList<bool> permissions)
{
    cUserProfileQObj* target = AdminTarget(UserID, "permission change");
    if (target == nullptr)
        return false;
    target->setPermissions(permissions);
    NWUpdateUserProfile(static_cast<UWORD>(UserID));
    return true;
}

// Tells whether a name may be given to a user. Inactive profiles count as well, so their names
// stay taken, while the user's own present name is accepted because that profile is left out of
// the comparison.
bool cUIUserProfileManager::verifyNewUserName(int UserID, QString NewName) const
{
    if (UserID < 0 || UserID >= mProfiles->count() || NewName.isEmpty())
        return false;
    for (int id = 0; id < mProfiles->count(); ++id)
        if (id != UserID && mProfiles->at(id)->userName() == NewName)
            return false;
    return true;
}

QString cUIUserProfileManager::textForPermission(int Which) const
{
    return Which == cUserProfile::CONFIG_PERMISSION ? QStringLiteral("Unit configuration")
                                                    : QStringLiteral("Unknown Permission Item");
}

// Sends the complete profile, not just the changed field. Callers narrow the ID to UWORD only
// after AdminTarget has checked its range.
void cUIUserProfileManager::NWUpdateUserProfile(UWORD id)
{
    cUserProfileQObj const* profile = mProfiles->at(id);
    if (profile == nullptr) {
        TRACE_ERR("Unknown User ID %d", id);
        return;
    }
    cUserProfile record(profile->userName(), profile->comment(), profile->passwordValue(), profile->permissions(),
                        profile->isActive());
    // The application keeps no spare word of its own.
    record.SetSpareWord(0xFFFF);
    cTWNetMessage message;
    cUserProfile::PackTWNetMessage(record, message);
    // The same numbering as in CreateStaticAssignments: ID 2 goes out on PARAMETER_BASE + 2, the
    // parameter linked to the unit's profile 2.
    message.mMethod = static_cast<UWORD>(PARAMETER_BASE + id);
    // From no connection: every linked object is told.
    message.mConnectionId = INVALID_CONNECTION_ID;
    message.mSource = GetHandle();
    message.mDestination = GetHandle();
    // Taken once the message is complete, so the lock covers only the handing over to the linked
    // objects.
    cSyscallMessagesPollLocker lock;
    InformOtherObjects(message);
}
