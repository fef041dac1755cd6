#include "UnitFirmware/Core/Services/UserProfileManager.h"

#include "UnitFirmware/Core/DiskUtilities.h"

#include "Common/FileLocations.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"

#include <QChar>
#include <QDir>
#include <QFile>

cUserProfileManager::cUserProfileManager(bool reset) : cNetObject(OBJECT_NAME, NUMBER_OF_PROFILES)
{
    mProfiles[0] = cUserProfile::CreateAdminProfile();
    if (reset)
        RemoveAdminUserProfileFile();
    // A profile just written from its default is held as written: it is not read back.
    std::bitset<NUMBER_OF_PROFILES> const created = CreateMissingUserProfiles();
    for (int id = 0; id < NUMBER_OF_PROFILES; ++id)
        if (!created.test(size_t(id)))
            ReadAndStoreUserProfile(id);
}

cUserProfileManager::~cUserProfileManager() { Unregister(); }

cUserProfile cUserProfileManager::GetDefaultUserProfile(int id)
{
    if (id == 0)
        return cUserProfile::CreateAdminProfile();
    cUserProfile profile;
    profile.SetUserName(QStringLiteral("User %1").arg(id + 1));
    return profile;
}

QString cUserProfileManager::GetUserProfileFilePath(int id)
{
    QString const name = id == 0 ? QStringLiteral("Admin") : QStringLiteral("User %1").arg(id + 1, 3, 10, QChar('0'));
    QString path = cFileLocations::UserProfilesDirectory() + name + QStringLiteral(".prof");
    return path.replace('\\', '/');
}

cUserProfile cUserProfileManager::GetUserProfile(int id) const
{
    if (id < 0 || id >= NUMBER_OF_PROFILES) {
        TRACE_ERR("Invalid User ID %d", id);
        return cUserProfile();
    }
    return mProfiles[id];
}

void cUserProfileManager::SetUserProfile(cUserProfile const& profile, int id)
{
    if (id < 0 || id >= NUMBER_OF_PROFILES) {
        TRACE_ERR("Invalid User ID %d", id);
        return;
    }
    if (id == 0) {
        // The administrator keeps its name and stays active.
        cUserProfile admin = cUserProfile::CreateAdminProfile();
        admin.SetPasswordCode(profile.GetPasswordCode());
        admin.SetSpareWord(profile.GetSpareWord());
        admin.SetComment(profile.GetComment());
        mProfiles[0] = admin;
        return;
    }
    mProfiles[id] = profile;
}

bool cUserProfileManager::WriteUserProfile(int id, bool durable)
{
    if (id < 0 || id >= NUMBER_OF_PROFILES)
        return false;
    QString const path = GetUserProfileFilePath(id);
    if (!cUserProfile::WriteProfileFile(mProfiles[id], path, durable)) {
        TRACE_ERR("Could not open file %s", path.toLocal8Bit().constData());
        return false;
    }
    return true;
}

std::bitset<cUserProfileManager::NUMBER_OF_PROFILES> cUserProfileManager::CreateMissingUserProfiles()
{
    std::bitset<NUMBER_OF_PROFILES> created;
    QString const directory = cFileLocations::UserProfilesDirectory();
    if (!QDir().mkpath(directory)) {
        TRACE_ERR("Could not create directory %s", directory.toLocal8Bit().constData());
        return created;
    }
    for (int id = 0; id < NUMBER_OF_PROFILES; ++id) {
        if (QFile::exists(GetUserProfileFilePath(id)))
            continue;
        SetUserProfile(GetDefaultUserProfile(id), id);
        // A default lost before it reaches the disk is written again, the same, next time:
        // the first start does not wait for the disk 32 times.
        created.set(size_t(id), WriteUserProfile(id, false));
    }
    return created;
}

void cUserProfileManager::ReadAndStoreAllUserProfiles()
{
    for (int id = 0; id < NUMBER_OF_PROFILES; ++id)
        ReadAndStoreUserProfile(id);
}

void cUserProfileManager::ReadAndStoreUserProfile(int id)
{
    QString const path = GetUserProfileFilePath(id);
    cUserProfile profile;
    if (!QFile::exists(path)) {
        SetUserProfile(profile, id);
        return;
    }
    if (!cUserProfile::ReadProfileFile(path, profile)) {
        TRACE_ERR("Bad version number. User profile file is corrupt: %s", path.toLocal8Bit().constData());
        SetUserProfile(GetDefaultUserProfile(id), id);
        WriteUserProfile(id);
        return;
    }
    SetUserProfile(profile, id);
}

void cUserProfileManager::RemoveAdminUserProfileFile()
{
    QString const path = GetUserProfileFilePath(0);
    if (QFile::exists(path) && !QFile::remove(path))
        TRACE_ERR("Failed to delete file %s", path.toLocal8Bit().constData());
    TRACE_HIST("Admin User Profile reset");
}

void cUserProfileManager::RemoveAllUserProfilesFiles() { RecursivelyRemoveDirectory(cFileLocations::UserProfilesDirectory()); }

void cUserProfileManager::EntrypointMessage(cTWNetMessage& message)
{
    if (IsParameterMethod(message.mMethod)) {
        int id = 0;
        cUserProfile profile;
        if (!cUserProfile::UnpackProfileParameterMessage(message, PARAMETER_BASE, id, profile))
            return;
        SetUserProfile(profile, id);
        WriteUserProfile(id);
        InformOtherObjects(message);
        return;
    }
    if (message.mMethod == M_REPLY_OK || message.mMethod == M_REPLY_FAIL)
        return;
    cNetObject::EntrypointMessage(message);
}

void cUserProfileManager::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                          UWORD sourceMethod)
{
    if (!IsParameterMethod(sourceMethod)) {
        cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    cTWNetMessage m;
    cUserProfile::PackTWNetMessage(mProfiles[sourceMethod - PARAMETER_BASE], m);
    m.mConnectionId = connectionId;
    m.mDestination = handle;
    m.mSource = GetHandle();
    m.mMethod = destinationMethod;
    SyscallSendMessage(m);
}
