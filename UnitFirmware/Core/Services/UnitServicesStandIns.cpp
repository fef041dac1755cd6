/*
 * Gives the unit's services their names, parameters and stored settings with little behaviour
 * behind them. Services with stored cells allocate them through cStoredCellGroup while being
 * constructed, write defaults if the sentinels were wrong, and write the sentinels last. User
 * profiles are held in an array that mirrors one file per profile: parameter messages change the
 * array first and then the file. A request to store the current settings only sets a flag, which
 * the next action tick turns into a completion report to the box.
 */
#include "UnitFirmware/Core/UnitStandInObject.h"
#include "UnitFirmware/Core/Services/UnitServicesStandIns.h"

#include "UnitFirmware/Core/DateTimeDriver.h"
#include "UnitFirmware/Core/DiskUtilities.h"
#include "UnitFirmware/Core/StoredCellWords.h"
#include "UnitFirmware/Core/VBBox.h"
#include "UnitFirmware/Core/VBIdentification.h"

#include "Common/FileLocations.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------------------
// cStoredCellGroup

cStoredCellGroup::cStoredCellGroup(cNonVolatileStorageManager* storage, UWORD beginSentinel, UWORD endSentinel,
                                   std::initializer_list<size_t> cellSizes, char const* blockName)
    : mBeginValue(beginSentinel), mEndValue(endSentinel)
{
    // Allocate compares the stored sentinels with mBeginValue and mEndValue, so both have to be
    // set before it runs, as the initialiser list does.
    Allocate(storage, std::vector<size_t>(cellSizes), blockName);
}

cStoredCellGroup::cStoredCellGroup(cNonVolatileStorageManager* storage, UWORD beginSentinel, UWORD endSentinel,
                                   std::vector<size_t> const& cellSizes, char const* blockName)
    : mBeginValue(beginSentinel), mEndValue(endSentinel)
{
    Allocate(storage, cellSizes, blockName);
}

// Requests the begin sentinel, the cells and the end sentinel in that order. The order and sizes
// decide where each cell lies, so settings from an earlier run are found only while both stay the
// same. If any request fails, the whole group is laid out in mFallback instead.
void cStoredCellGroup::Allocate(cNonVolatileStorageManager* storage, std::vector<size_t> const& sizes,
                                char const* blockName)
{
    mSizes = sizes;
    std::vector<UBYTE*> cells;
    bool allStored = storage != nullptr;
    UBYTE* begin = storage ? storage->AllocateBBSRAM(sizeof(UWORD)) : nullptr;
    allStored = allStored && begin;
    // A failed request does not end the loop. One null is enough to clear allStored for good, so a
    // group is never split between the store and memory.
    for (size_t size : sizes) {
        UBYTE* cell = storage ? storage->AllocateBBSRAM(size) : nullptr;
        allStored = allStored && cell;
        cells.push_back(cell);
    }
    UBYTE* end = storage ? storage->AllocateBBSRAM(sizeof(UWORD)) : nullptr;
    allStored = allStored && end;

    if (allStored) {
        mStored = true;
        mBegin = begin;
        mEnd = end;
        mCells = cells;
        // The store aligns its allocations, so the sentinel cells are 16-bit aligned.
        mNeedsDefaults = !storage->AreSentinelsCorrect(reinterpret_cast<UWORD*>(mBegin), mBeginValue,
                                                       reinterpret_cast<UWORD*>(mEnd), mEndValue, blockName);
        return;
    }

    // No store, or no room in it: the values are kept in memory for this run.
    size_t total = 2 * sizeof(UWORD);
    // Example: cells of 2 and 1 bytes need 4 + 3 = 7 bytes, with the begin sentinel at offset 0,
    // the cells at 2 and 4 and the end sentinel at 5. That offset is odd, so the end sentinel must
    // not be accessed through a UWORD pointer here.
    for (size_t size : sizes)
        total += size;
    // mBegin, mEnd and mCells point into this buffer, so it must not be resized afterwards.
    mFallback.assign(total, 0);
    UBYTE* p = mFallback.data();
    mBegin = p;
    p += sizeof(UWORD);
    mCells.clear();
    for (size_t size : sizes) {
        mCells.push_back(p);
        p += size;
    }
    mEnd = p;
    // The buffer starts as zeros in each run, so the owner has to fill in its defaults every time.
    mNeedsDefaults = true;
}

// Call this after the defaults are in the cells. The sentinels mark the cells as valid, so a run
// that is cut short before this point leaves them wrong and the next start writes the defaults
// again.
void cStoredCellGroup::WriteSentinels()
{
    WriteCellWord(mBegin, mBeginValue);
    WriteCellWord(mEnd, mEndValue);
    mNeedsDefaults = false;
}

// ---------------------------------------------------------------------------------------
// cUserProfileManager

cUserProfileManager::cUserProfileManager(bool reset) : cNetObject(OBJECT_NAME, NUMBER_OF_PROFILES)
{
    // The order matters: a reset removes the administrator's file first, CreateMissingUserProfiles
    // then writes a default one in its place, and the final read fills the array from the files.
    // The other users' files are kept on a reset.
    mProfiles[0] = cUserProfile::CreateAdminProfile();
    if (reset)
        RemoveAdminUserProfileFile();
    CreateMissingUserProfiles();
    ReadAndStoreAllUserProfiles();
}

cUserProfileManager::~cUserProfileManager() { Unregister(); }

// The shown number is one above the id: id 4 is named "User 5".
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
    // The number is padded to three digits in the file name only: id 4 is stored in "User
    // 005.prof", while id 0 is "Admin.prof".
    QString const name = id == 0 ? QStringLiteral("Admin") : QStringLiteral("User %1").arg(id + 1, 3, 10, QChar('0'));
    QString path = cFileLocations::UserProfilesDirectory() + name + QStringLiteral(".prof");
    return path.replace('\\', '/');
}

// An id outside 0 to 31 yields a default-constructed profile, so the caller cannot tell the error
// from the result alone.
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
        // Only these three fields are taken over. Any other field keeps the value from
        // CreateAdminProfile, so a further field the administrator may change has to be copied
        // here as well.
        admin.SetPasswordCode(profile.GetPasswordCode());
        admin.SetSpareWord(profile.GetSpareWord());
        admin.SetComment(profile.GetComment());
        mProfiles[0] = admin;
        return;
    }
    mProfiles[id] = profile;
}

// Writes the copy held in mProfiles, so a changed profile has to go through SetUserProfile first.
bool cUserProfileManager::WriteUserProfile(int id)
{
    if (id < 0 || id >= NUMBER_OF_PROFILES)
        return false;
    QString const path = GetUserProfileFilePath(id);
    if (!cUserProfile::WriteProfileFile(mProfiles[id], path)) {
        TRACE_ERR("Could not open file %s", path.toLocal8Bit().constData());
        return false;
    }
    return true;
}

void cUserProfileManager::CreateMissingUserProfiles()
{
    QString const directory = cFileLocations::UserProfilesDirectory();
    if (!QDir().mkpath(directory)) {
        TRACE_ERR("Could not create directory %s", directory.toLocal8Bit().constData());
        return;
    }
    // Files that exist are left alone here; ReadAndStoreAllUserProfiles deals with their contents.
    for (int id = 0; id < NUMBER_OF_PROFILES; ++id) {
        if (QFile::exists(GetUserProfileFilePath(id)))
            continue;
        SetUserProfile(GetDefaultUserProfile(id), id);
        WriteUserProfile(id);
    }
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
    // Without a file, for instance when the folder could not be created, the slot gets a
    // default-constructed profile and nothing is written to disk.
    if (!QFile::exists(path)) {
        SetUserProfile(profile, id);
        return;
    }
    // An unreadable file is overwritten with the default profile for this id, so the next start
    // finds a readable one. What the old file held is lost.
    if (!cUserProfile::ReadProfileFile(path, profile)) {
        TRACE_ERR("Bad version number. User profile file is corrupt: %s", path.toLocal8Bit().constData());
        SetUserProfile(GetDefaultUserProfile(id), id);
        WriteUserProfile(id);
        return;
    }
    SetUserProfile(profile, id);
}

// Removes the file only; mProfiles[0] is unchanged until the profile is set or read again.
void cUserProfileManager::RemoveAdminUserProfileFile()
{
    QString const path = GetUserProfileFilePath(0);
    if (QFile::exists(path) && !QFile::remove(path))
        TRACE_ERR("Failed to delete file %s", path.toLocal8Bit().constData());
    TRACE_HIST("Admin User Profile reset");
}

// Profiles already held by a running manager stay in its array, and a later WriteUserProfile does
// not create the folder again.
void cUserProfileManager::RemoveAllUserProfilesFiles() { RecursivelyRemoveDirectory(cFileLocations::UserProfilesDirectory()); }

void cUserProfileManager::EntrypointMessage(cTWNetMessage& message)
{
    // A parameter message carries a whole profile. It is unpacked into a local copy first, so a
    // message that cannot be unpacked changes neither the array nor the file and is not passed on.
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
    // Replies end here and do not reach the base class.
    if (message.mMethod == M_REPLY_OK || message.mMethod == M_REPLY_FAIL)
        return;
    cNetObject::EntrypointMessage(message);
}

// Sends the current profile to an object that asks for one parameter: source method 0x1003 picks
// mProfiles[3], and the answer goes out under the method the asker named. Other methods are left
// to the base class.
void cUserProfileManager::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                          UWORD sourceMethod)
{
    if (!IsParameterMethod(sourceMethod)) {
        cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    cTWNetMessage m;
    // IsParameterMethod is the only guard on this index. It relies on the parameter count given to
    // cNetObject matching the array size, and the constructor uses NUMBER_OF_PROFILES for both.
    cUserProfile::PackTWNetMessage(mProfiles[sourceMethod - PARAMETER_BASE], m);
    m.mConnectionId = connectionId;
    m.mDestination = handle;
    m.mSource = GetHandle();
    m.mMethod = destinationMethod;
    SyscallSendMessage(m);
}

// ---------------------------------------------------------------------------------------
// Scenes

cUnitSceneStorageManager::cUnitSceneStorageManager()
{
    // A folder that cannot be created is traced, but the object is still constructed.
    QString const directory = cFileLocations::ScenesDirectory();
    if (!QDir(directory).exists() && !QDir().mkpath(directory))
        TRACE_ERR("Unable to create path %s", directory.toLocal8Bit().constData());
}

QString cUnitSceneStorageManager::SceneFilePath(UWORD scene)
{
    // The file number is one above the scene number: scene 499 is "Scene 500.dat".
    return cFileLocations::ScenesDirectory() + QStringLiteral("Scene %1.dat").arg(int(scene) + 1);
}

// mUploader is built from *mUploadScene. Members are initialised in the order of their
// declaration, so mUploadScene must stay declared ahead of mUploader in the class.
cUnitSceneManager::cUnitSceneManager(char const* name, cVBBox* box, cUnitSceneStorageManager* sceneStorage,
                                     cNonVolatileStorageManager& storage, cMixerConfigurationBase& mixerConfiguration,
                                     UBYTE numberOfInputs, UBYTE numberOfZones, nZRXUnitType::eZRXUnitType unitType,
                                     UBYTE numberOfUnitAnalogueInputs, bool rescan)
    : cUnitStandInObject(name, NUMBER_OF_PARAMETERS), mBox(box), mSceneStorage(sceneStorage),
      mMixerConfiguration(mixerConfiguration), mNumberOfInputs(numberOfInputs), mNumberOfZones(numberOfZones),
      mUnitType(unitType), mNumberOfUnitAnalogueInputs(numberOfUnitAnalogueInputs), mRescan(rescan),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, {sizeof(UWORD), sizeof(UBYTE)}, "Unit Scene Manager"),
      mTransferScene(std::make_unique<cUnitScene>()), mUploadScene(std::make_unique<cUnitScene>()),
      mCurrentSettings(std::make_unique<cUnitScene>()),
      mUploader(std::make_unique<cSceneUploaderDownloader>(*mUploadScene))
{
    // mOwnStorage owns the store made here, while mSceneStorage is the pointer to use in both
    // cases. A store passed in stays the caller's and is not deleted here.
    if (mSceneStorage == nullptr) {
        mOwnStorage = std::make_unique<cUnitSceneStorageManager>();
        mSceneStorage = mOwnStorage.get();
    }
    mUploader->SetSourceHandle(GetHandle());
    if (mCells.NeedsDefaults()) {
        // NO_SCENE has to be written explicitly, because a cell cleared to zero would name scene 0
        // as the power-up scene. Track embedded recalls start switched on.
        WriteCellWord(mCells.Cell(0), NO_SCENE);
        *mCells.Cell(1) = 1;
        mCells.WriteSentinels();
    }
}

cUnitSceneManager::~cUnitSceneManager() = default;

UWORD cUnitSceneManager::GetPowerupScene() const { return ReadCellWord(mCells.Cell(0)); }

// Goes straight to the stored cell: the number is not checked and no parameter is updated.
void cUnitSceneManager::SetPowerupScene(UWORD scene) { WriteCellWord(mCells.Cell(0), scene); }

bool cUnitSceneManager::GetTrackEmbeddedRecalls() const { return *mCells.Cell(1) != 0; }

// True means that a power-up scene is set and was announced, not that any settings were recalled.
bool cUnitSceneManager::RecallPowerupScene()
{
    UWORD const scene = GetPowerupScene();
    if (scene == NO_SCENE)
        return false;
    // The current scene becomes the power-up scene; the scene engine that would recall its
    // settings is not part of this build.
    QByteArray value(2, 0);
    // High byte first: scene 300 is 0x012C and is sent as 0x01, 0x2C.
    value[0] = char(scene >> 8);
    value[1] = char(scene & 0xFF);
    SetParameterValue(CURRENT_SCENE_PARAMETER, value, true);
    TRACE("Power-up scene %d announced; no scene engine to recall it", int(scene));
    return true;
}

// Only counts the calls; GetNewMixerConfigurationCount returns the total.
void cUnitSceneManager::NewMixerConfiguration(bool keepCache)
{
    (void)keepCache;
    ++mNewMixerConfigurationCount;
}

cSceneManagerIntermediate::cSceneManagerIntermediate(cVBBox* box) : cSeekObject(OBJECT_NAME, 0, true, 0), mBox(box)
{
    SeekObject("Unit Scene Manager");
}

cSceneManagerIntermediate::~cSceneManagerIntermediate() { Unregister(); }

// Takes the address of the object sought in the constructor. Until then both members hold their
// invalid values.
void cSceneManagerIntermediate::FoundObject(char const* name, UWORD connectionId, UWORD handle)
{
    (void)name;
    mSceneManagerConnectionId = connectionId;
    mSceneManagerHandle = handle;
}

// Only asks for the report, which ActionTick sends. Two calls before the same tick raise the count
// by 2 but give one report.
void cSceneManagerIntermediate::StoreCurrentSettings()
{
    ++mStoreCount;
    mStorePending = true;
}

// Clears the flag before calling the box, so a new store requested from within that call stays
// pending for the next tick instead of being wiped out.
void cSceneManagerIntermediate::ActionTick()
{
    if (!mStorePending)
        return;
    // The settings are "kept" at once: the configuration change goes on as after a
    // completed transfer.
    mStorePending = false;
    if (mBox)
        mBox->CurrentSettingsStored(false);
}

void cSceneManagerIntermediate::RestoreCurrentSettings() { ++mRestoreCount; }

cEmbeddedPatchRecall::cEmbeddedPatchRecall(cVBIdentification* identification)
    : cUnitStandInObject(OBJECT_NAME, 0, true), mIdentification(identification)
{
}

// ---------------------------------------------------------------------------------------
// Scheduled events, e-mail, update uploader

cScheduledEventManager::cScheduledEventManager(char const* name, cNonVolatileStorageManager& storage,
                                               cDateTimeDriver* dateTime)
    : cUnitStandInObject(name, NUMBER_OF_PARAMETERS, true),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, std::vector<size_t>(NUMBER_OF_EVENTS, EVENT_CELL_SIZE),
             "Scheduled Events Manager")
{
    // The manager keeps no date-time driver after construction.
    (void)dateTime;
    // A new or damaged store starts with 50 events of 28 zero bytes each. The sentinels follow
    // once all of them are cleared.
    if (mCells.NeedsDefaults()) {
        for (size_t i = 0; i < mCells.NumberOfCells(); ++i)
            std::memset(mCells.Cell(i), 0, EVENT_CELL_SIZE);
        mCells.WriteSentinels();
    }
}

cScheduledEventManager::~cScheduledEventManager() = default;

namespace {
// The sender's idle thread: an event loop with nothing on it.
class cIdleSenderThread : public QThread
{
protected:
    // exec() returns only after quit(), so the thread lives until StopSenderThread ends it.
    void run() override { exec(); }
};
} // namespace

cEmailNotificationManager::cEmailNotificationManager(char const* name, char const* unitName, bool enabled,
                                                     cNonVolatileStorageManager& storage)
    : cUnitStandInObject(name, NUMBER_OF_PARAMETERS), mUnitName(QString::fromLocal8Bit(unitName ? unitName : "")),
      mEnabled(enabled),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, {PROFILE_SIZE, RECEIVER_SIZE, sizeof(UBYTE)},
             "Email Notification Manager")
{
    // The cells are, in order, the profile, the receiver and the one-byte trigger level. They all
    // start as zero.
    if (mCells.NeedsDefaults()) {
        std::memset(mCells.Cell(0), 0, PROFILE_SIZE);
        std::memset(mCells.Cell(1), 0, RECEIVER_SIZE);
        *mCells.Cell(2) = 0;
        mCells.WriteSentinels();
    }
    mSenderThread = new cIdleSenderThread;
    mSenderThread->start();
}

cEmailNotificationManager::~cEmailNotificationManager() { StopSenderThread(); }

// The order is fixed: quit() ends the event loop, wait() blocks until run() has returned, and only
// then may the QThread be deleted, since Qt aborts when a running one is destroyed. Call it from
// another thread, as the sender cannot wait for itself. Clearing the pointer lets the destructor
// call this again after an explicit stop.
void cEmailNotificationManager::StopSenderThread()
{
    if (mSenderThread == nullptr)
        return;
    mSenderThread->quit();
    mSenderThread->wait();
    delete mSenderThread;
    mSenderThread = nullptr;
}

bool cEmailNotificationManager::IsSenderThreadRunning() const
{
    return mSenderThread != nullptr && mSenderThread->isRunning();
}

UBYTE cEmailNotificationManager::GetTriggerLevel() const { return *mCells.Cell(2); }

cUpdateUploader::cUpdateUploader(char const* version, cUserProfileManager* profiles)
    : cUnitStandInObject("Update Uploader", NUMBER_OF_PARAMETERS), mProfiles(profiles)
{
    // The array has one byte more than strncpy may fill, and that byte stays zero. A version of 15
    // characters is cut to its first 12 and still ends properly; a null version gives an empty
    // string.
    std::memset(mVersion, 0, sizeof(mVersion));
    if (version)
        std::strncpy(mVersion, version, VERSION_LENGTH);
}
