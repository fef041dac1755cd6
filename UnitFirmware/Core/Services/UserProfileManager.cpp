/*
 * Keeps the user profiles in memory, each backed by a file, and shares changes with linked network
 * objects. At construction missing files are written from defaults and the others are read in.
 * Later a parameter message is unpacked, stored, written to disk and then passed on, while a newly
 * linked object is sent the profile it asks for. Access to the array after construction goes
 * through GetUserProfile and SetUserProfile, which copy under the mutex, so disk and network work
 * is done on copies.
 */
#include "UnitFirmware/Core/Services/UserProfileManager.h"

#include "UnitFirmware/Core/DiskUtilities.h"

#include "Common/FileLocations.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"

#include <QChar>
#include <QDir>
#include <QFile>
#include <QMutexLocker>

namespace {

// Guards the array index; valid ids run from 0 to 31.
bool IsValidId(int id) { return id >= 0 && id < cUserProfileManager::NUMBER_OF_PROFILES; }

} // namespace

cUserProfileManager::cUserProfileManager(bool reset) : cNetObject(OBJECT_NAME, NUMBER_OF_PROFILES)
{
    mProfiles[0] = cUserProfile::CreateAdminProfile();
    // The file has to be removed before CreateMissingUserProfiles runs: that call then finds it
    // missing and writes the administrator's default anew.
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
    // Names count from one with the administrator as the first, so id 1 is "User 2" and id 31 is
    // "User 32".
    profile.SetUserName(QStringLiteral("User %1").arg(id + 1));
    return profile;
}

void cUserProfileManager::SetDefaultUserProfile(int id) { SetUserProfile(GetDefaultUserProfile(id), id); }

QString cUserProfileManager::GetUserProfileFilePath(int id)
{
    // The number is padded to three digits: id 1 gives "User 002.prof" and id 31 "User 032.prof".
    // The profile's own name has no padding and plays no part in the path.
    QString const name = id == 0 ? QStringLiteral("Admin") : QStringLiteral("User %1").arg(id + 1, 3, 10, QChar('0'));
    QString path = cFileLocations::UserProfilesDirectory() + name + QStringLiteral(".prof");
    return path.replace('\\', '/');
}

cUserProfile cUserProfileManager::GetUserProfile(int id) const
{
    // An invalid id yields a default-constructed profile, which the caller cannot tell from a
    // stored one; only the trace shows it.
    if (!IsValidId(id)) {
        TRACE_ERR("Invalid User ID %d", id);
        return cUserProfile();
    }
    QMutexLocker lock(&mMutex);
    return mProfiles[id];
}

void cUserProfileManager::SetUserProfile(cUserProfile const& profile, int id)
{
    if (!IsValidId(id)) {
        TRACE_ERR("Invalid User ID %d", id);
        return;
    }
    // The new value is put together before the lock is taken, so other threads wait only for the
    // assignment. For id 0 just the password code, spare word and comment are taken over; a
    // different name in the given profile is dropped.
    cUserProfile stored = profile;
    if (id == 0) {
        // The administrator keeps its name and stays active.
        stored = cUserProfile::CreateAdminProfile();
        stored.SetPasswordCode(profile.GetPasswordCode());
        stored.SetSpareWord(profile.GetSpareWord());
        stored.SetComment(profile.GetComment());
    }
    QMutexLocker lock(&mMutex);
    mProfiles[id] = stored;
}

bool cUserProfileManager::WriteUserProfile(QString const& path, cUserProfile const& profile, bool durable)
{
    // The profile's writer opens a temporary file beside the old one and renames it over.
    return cUserProfile::WriteProfileFile(profile, path, durable);
}

bool cUserProfileManager::ReadUserProfile(QString const& path, cUserProfile& profile)
{
    return cUserProfile::ReadProfileFile(path, profile);
}

bool cUserProfileManager::WriteUserProfile(int id, bool durable)
{
    if (!IsValidId(id))
        return false;
    // Written from a copy: the mutex is not held over the disk.
    return WriteUserProfile(GetUserProfileFilePath(id), GetUserProfile(id), durable);
}

// Changes the file only. To reset a profile in memory as well, SetDefaultUserProfile must be
// called too, as ReadAndStoreUserProfile does.
bool cUserProfileManager::WriteDefaultUserProfile(int id)
{
    if (!IsValidId(id))
        return false;
    return WriteUserProfile(GetUserProfileFilePath(id), GetDefaultUserProfile(id));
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
        // The default goes into memory first because WriteUserProfile(id) writes what is held
        // there. The bit is set only if the write succeeds.
        SetDefaultUserProfile(id);
        // A default lost before it reaches the disk is written again, the same, next time:
        // the first start does not wait for the disk 32 times.
        created.set(size_t(id), WriteUserProfile(id, false));
    }
    return created;
}

void cUserProfileManager::ReadAndStoreAllUserProfiles()
{
    // Each profile is locked separately, so another thread may meanwhile see some already reloaded
    // and others not yet.
    for (int id = 0; id < NUMBER_OF_PROFILES; ++id)
        ReadAndStoreUserProfile(id);
}

void cUserProfileManager::ReadAndStoreUserProfile(int id)
{
    QString const path = GetUserProfileFilePath(id);
    cUserProfile profile;
    // With no file, a blank profile is stored instead of the numbered default, and nothing is
    // written. For id 0 SetUserProfile still puts the administrator's fixed fields back.
    if (!QFile::exists(path)) {
        SetUserProfile(profile, id);
        return;
    }
    if (!ReadUserProfile(path, profile)) {
        // The reader has said what is wrong with the file; its default takes its place.
        TRACE_ERR("User profile %d replaced by its default: %s", id, path.toLocal8Bit().constData());
        SetDefaultUserProfile(id);
        WriteDefaultUserProfile(id);
        return;
    }
    SetUserProfile(profile, id);
}

// Touches the disk only; the profile in memory stays until it is set again.
void cUserProfileManager::RemoveAdminUserProfileFile()
{
    QString const path = GetUserProfileFilePath(0);
    if (QFile::exists(path) && !QFile::remove(path))
        TRACE_ERR("Failed to delete file %s", path.toLocal8Bit().constData());
    TRACE_HIST("Admin User Profile reset");
}

void cUserProfileManager::RemoveAllUserProfilesFiles() { RecursivelyRemoveDirectory(cFileLocations::UserProfilesDirectory()); }

void cUserProfileManager::SendUserProfileMessage(int id, UWORD connectionId, UWORD handle, UWORD method)
{
    if (!IsValidId(id))
        return;
    cTWNetMessage m;
    // Packs a copy, so the mutex is already released when the message is sent. An invalid id sends
    // nothing.
    cUserProfile::PackTWNetMessage(GetUserProfile(id), m);
    m.mConnectionId = connectionId;
    m.mDestination = handle;
    m.mSource = GetHandle();
    m.mMethod = method;
    SyscallSendMessage(m);
}

bool cUserProfileManager::NewUserProfileMessage(cTWNetMessage const& message)
{
    if (!IsParameterMethod(message.mMethod))
        return false;
    int id = 0;
    cUserProfile profile;
    // The whole message is checked before any of it is taken.
    if (!cUserProfile::UnpackProfileParameterMessage(message, PARAMETER_BASE, id, profile))
        return false;
    // Storing comes before writing, since the file is written from memory. That way the
    // administrator's fixed fields, restored by SetUserProfile, reach the disk too.
    SetUserProfile(profile, id);
    WriteUserProfile(id);
    return true;
}

void cUserProfileManager::EntrypointMessage(cTWNetMessage& message)
{
    if (IsParameterMethod(message.mMethod)) {
        // Other objects are told only of a message that was taken, so a malformed one goes no
        // further.
        if (NewUserProfileMessage(message))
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
    // The method number carries the id: PARAMETER_BASE + 3 asks for profile 3.
    SendUserProfileMessage(sourceMethod - PARAMETER_BASE, connectionId, handle, destinationMethod);
}
