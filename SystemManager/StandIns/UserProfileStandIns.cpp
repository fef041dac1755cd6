#include "SystemManager/StandIns/UserProfileStandIns.h"

#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"

#include <QMetaObject>
#include <QMutexLocker>

cUIUserProfileManager::cUIUserProfileManager(cSystemManager& systemManager)
    : cPageBackendStandIn(systemManager), cNetObject(OBJECT_NAME, NUMBER_OF_PROFILES)
{
    if (gSystemBuilder == nullptr) {
        TRACE_ERR("No system builder to link \"%s\"", OBJECT_NAME);
        return;
    }
    char source[MAX_PATH_LENGTH + 1];
    systemManager.SetConnectedUnitPath(source, UNIT_OBJECT_NAME, sizeof source);
    for (int id = 0; id < NUMBER_OF_PROFILES; ++id) {
        UWORD const parameter = static_cast<UWORD>(PARAMETER_BASE + id);
        // Sync: the unit sends the profile as soon as the link is made. One way only, so that
        // nothing of this mirror ever overwrites a profile on the unit.
        sParameterLinkingCommand command(source, parameter, OBJECT_NAME, parameter, true);
        gSystemBuilder->AddLinkCommandToList(command, false);
    }
}

cUIUserProfileManager::~cUIUserProfileManager() { Unregister(); }

void cUIUserProfileManager::UnregisterAndDeleteLater()
{
    Unregister();
    deleteLater();
}

void cUIUserProfileManager::EntrypointMessage(cTWNetMessage& message)
{
    if (IsParameterMethod(message.mMethod)) {
        int id = 0;
        cUserProfile profile;
        if (!cUserProfile::UnpackProfileParameterMessage(message, PARAMETER_BASE, id, profile))
            return;
        {
            QMutexLocker lock(&mMutex);
            mProfiles[id] = profile;
        }
        ProfileArrived(id);
        return;
    }
    if (message.mMethod == M_REPLY_OK || message.mMethod == M_REPLY_FAIL)
        return;
    cNetObject::EntrypointMessage(message);
}

void cUIUserProfileManager::ProfileArrived(int id)
{
    bool completeNow = false;
    bool currentChanged = false;
    {
        QMutexLocker lock(&mMutex);
        if (!mReceived[id]) {
            mReceived[id] = true;
            ++mReceivedCount;
        }
        if (!mInitialInquiryComplete && mReceivedCount == NUMBER_OF_PROFILES) {
            mInitialInquiryComplete = true;
            completeNow = true;
        }
        currentChanged = mInitialInquiryComplete && !completeNow && id == mCurrentUser;
    }
    // Handed to the GUI thread; dropped when this object is gone by then.
    if (completeNow)
        QMetaObject::invokeMethod(this, [this] { emit InitialInquiryCompleteSignal(); }, Qt::QueuedConnection);
    if (currentChanged)
        QMetaObject::invokeMethod(
            this, [this] { mSystemManager.NotifyOfCurrentUserPermissionsChanged(); }, Qt::QueuedConnection);
}

bool cUIUserProfileManager::AllProfilesReceived() const
{
    QMutexLocker lock(&mMutex);
    return mInitialInquiryComplete;
}

cUserProfile cUIUserProfileManager::GetUserProfile(int id) const
{
    if (id < 0 || id >= NUMBER_OF_PROFILES)
        return cUserProfile();
    QMutexLocker lock(&mMutex);
    return mProfiles[id];
}

bool cUIUserProfileManager::VerifyCredentialsAndSetCurrentUser(QString userName, quint32 passwordCode)
{
    QMutexLocker lock(&mMutex);
    for (int id = 0; id < NUMBER_OF_PROFILES; ++id) {
        cUserProfile const& profile = mProfiles[id];
        if (mReceived[id] && profile.IsActive() && profile.GetUserName() == userName &&
            profile.GetPasswordCode() == passwordCode) {
            mCurrentUser = id;
            return true;
        }
    }
    return false;
}

cUserProfile cUIUserProfileManager::currentUserProfile() const
{
    QMutexLocker lock(&mMutex);
    return mCurrentUser == NO_USER ? cUserProfile() : mProfiles[mCurrentUser];
}

int cUIUserProfileManager::CurrentUserId() const
{
    QMutexLocker lock(&mMutex);
    return mCurrentUser;
}
