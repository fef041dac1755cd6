#pragma once
// The unit services in their least form: each object has its own name, parameter count and
// stored cells (allocated in the order and sizes of the finished object, so that it finds
// its settings where these left them), answers and keeps its parameters; the behaviour
// behind them (scene engine, scheduling, mail, firmware upload) is not part of this build.
//
// Also the small bases the control-surface and custom-controller stand-ins share.
#include "UnitFirmware/Core/UnitStandInObject.h"

#include "Common/FileLocations.h"
#include "Common/MixerConfiguration.h"
#include "Common/Scene.h"
#include "Common/SceneUploaderDownloader.h"
#include "Common/UserProfile.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/SeekObject.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

class QThread;
class cDateTimeDriver;
class cNonVolatileStorageManager;
class cVBBox;
class cVBIdentification;

// A group of stored cells framed by a begin and an end sentinel (16-bit each), allocated in
// order: begin sentinel, the cells, end sentinel. When either sentinel is wrong the area is
// cleared; the owner then writes its defaults and calls WriteSentinels. Without a store (or
// without room in it) the cells live in memory only.
class cStoredCellGroup
{
public:
    cStoredCellGroup(cNonVolatileStorageManager* storage, UWORD beginSentinel, UWORD endSentinel,
                     std::initializer_list<size_t> cellSizes, char const* blockName);
    cStoredCellGroup(cNonVolatileStorageManager* storage, UWORD beginSentinel, UWORD endSentinel,
                     std::vector<size_t> const& cellSizes, char const* blockName);
    cStoredCellGroup(cStoredCellGroup const&) = delete;
    cStoredCellGroup& operator=(cStoredCellGroup const&) = delete;

    UBYTE* Cell(size_t index) const { return index < mCells.size() ? mCells[index] : nullptr; }
    size_t CellSize(size_t index) const { return index < mSizes.size() ? mSizes[index] : 0; }
    size_t NumberOfCells() const { return mCells.size(); }
    // True when the sentinels were wrong at construction (new or damaged store).
    bool NeedsDefaults() const { return mNeedsDefaults; }
    bool IsStored() const { return mStored; }
    void WriteSentinels();

private:
    void Allocate(cNonVolatileStorageManager* storage, std::vector<size_t> const& sizes, char const* blockName);

    UWORD mBeginValue;
    UWORD mEndValue;
    UBYTE* mBegin = nullptr;
    UBYTE* mEnd = nullptr;
    std::vector<UBYTE*> mCells;
    std::vector<size_t> mSizes;
    std::vector<UBYTE> mFallback;
    bool mNeedsDefaults = true;
    bool mStored = false;
};


// "User Profile Manager": the unit's 32 user profiles (0 "Admin", 1-31 users), one file each
// in the UserProfiles folder, changed parameter by parameter (0x1000 + id).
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
    bool WriteUserProfile(int id);
    void CreateMissingUserProfiles();
    void ReadAndStoreAllUserProfiles();
    void ReadAndStoreUserProfile(int id);
    static void RemoveAdminUserProfileFile();
    static void RemoveAllUserProfilesFiles();

private:
    cUserProfile mProfiles[NUMBER_OF_PROFILES];
};

// The scene file store: scene n is "Scene <n + 1>.dat" in the scenes folder. Scenes 0-499,
// 501 (loopback test) and 65532 (copy buffer) have files; the other internal scenes live in
// memory only. A file is replaced only by a complete new one.
class cUnitSceneStorageManager
{
public:
    cUnitSceneStorageManager();
    static QString SceneFilePath(UWORD scene);
    static bool HasSceneFile(UWORD scene);

    // True when the scene was written; false (traced) on a failure or a number without a
    // file (65531, 65533 and 65534 without a trace).
    bool SaveScene(UWORD scene, cScene& data);
    // False with an empty scene when there is no file. A file that cannot be read whole is
    // traced and read as an empty scene (true).
    bool LoadScene(UWORD scene, cScene& data);
    // As LoadScene, the header only.
    bool LoadSceneHeader(UWORD scene, cSceneHeader& header);
    // Removes the file; a missing file is no error.
    bool DeleteScene(UWORD scene);
};

// "Unit Scene Manager" (13 parameters): the stored power-up scene and the track-embedded-
// recalls option, and the scene transfers: download (261), delete (259) and upload (263,
// then 264 parts) of the scenes kept as files by the scene store. The scene engine that
// stores and recalls the unit's objects is not part of this build, so a stored power-up
// scene is announced (0x1005) but recalls nothing, and the current settings (65534) are
// sent as a scene without records; an uploaded current-settings scene hands its records
// to the named objects with method 10.
class cUnitSceneManager : public cUnitStandInObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 13;
    static constexpr UWORD SENTINEL_BEGINNING = 0xA6A5;
    static constexpr UWORD SENTINEL_END = 0x46A7;
    static constexpr UWORD NO_SCENE = 65535;
    static constexpr UWORD UNDO_SCENE = 65533;
    static constexpr UWORD CURRENT_SCENE_PARAMETER = 5;
    static constexpr UWORD SCENE_CHANGED_PARAMETER = 4;
    static constexpr UWORD LOOPBACK_SCENE = 501;
    static constexpr UWORD COPY_BUFFER_SCENE = 65532;

    cUnitSceneManager(char const* name, cVBBox* box, cUnitSceneStorageManager* sceneStorage,
                      cNonVolatileStorageManager& storage, cMixerConfigurationBase& mixerConfiguration,
                      UBYTE numberOfInputs, UBYTE numberOfZones, nZRXUnitType::eZRXUnitType unitType,
                      UBYTE numberOfUnitAnalogueInputs, bool rescan);
    ~cUnitSceneManager() override;

    bool RecallPowerupScene();
    void NewMixerConfiguration(bool keepCache = false);

    UWORD GetPowerupScene() const;
    void SetPowerupScene(UWORD scene);
    bool GetTrackEmbeddedRecalls() const;
    UBYTE GetNumberOfUnitAnalogueInputs() const { return mNumberOfUnitAnalogueInputs; }
    UBYTE GetNumberOfInputs() const { return mNumberOfInputs; }
    UBYTE GetNumberOfZones() const { return mNumberOfZones; }
    nZRXUnitType::eZRXUnitType GetUnitType() const { return mUnitType; }
    bool GetRescan() const { return mRescan; }
    cVBBox* GetBox() const { return mBox; }
    cUnitSceneStorageManager* GetSceneStorage() const { return mSceneStorage; }
    cMixerConfigurationBase& GetMixerConfiguration() const { return mMixerConfiguration; }
    int GetNewMixerConfigurationCount() const { return mNewMixerConfigurationCount; }

    void EntrypointMessage(cTWNetMessage& message) override;
    void ConnectionTerminated(UWORD connectionId, bool lostComms) override;

    // The current-settings scene as last uploaded (header and data; held in memory only).
    cUnitScene const& GetCurrentSettingsScene() const { return *mCurrentSettings; }

private:
    void SceneDownload(cTWNetMessage const& request);
    void SceneDelete(cTWNetMessage const& request);
    void SceneUploadStart(cTWNetMessage const& request);
    void SceneUploadPart(cTWNetMessage& part);
    void FinishUpload();
    void AbandonUpload(char const* why);
    void SendSceneTransfer(cTWNetMessage const& request, cUnitScene const& scene);
    void SendCurrentSettingsRecords(cUnitScene const& scene);
    void InformSceneChanged(UWORD scene);
    static bool CanReply(cTWNetMessage const& request);
    static bool RecordsAreWellFormed(cSceneData const& data);

    cVBBox* mBox;
    cUnitSceneStorageManager* mSceneStorage;
    cMixerConfigurationBase& mMixerConfiguration;
    UBYTE mNumberOfInputs;
    UBYTE mNumberOfZones;
    nZRXUnitType::eZRXUnitType mUnitType;
    UBYTE mNumberOfUnitAnalogueInputs;
    bool mRescan;
    cStoredCellGroup mCells;
    int mNewMixerConfigurationCount = 0;

    std::unique_ptr<cUnitSceneStorageManager> mOwnStorage;   // when the owner gives none
    std::unique_ptr<cUnitScene> mTransferScene;     // a download read from its file
    std::unique_ptr<cUnitScene> mUploadScene;
    std::unique_ptr<cUnitScene> mCurrentSettings;
    std::unique_ptr<cSceneUploaderDownloader> mUploader;
    bool mUploading = false;
    UWORD mUploadTarget = NO_SCENE;
    UWORD mUploadConnectionId = INVALID_CONNECTION_ID;
    UWORD mUploadSource = INVALID_HANDLE;
    cTWNetMessage mReply;
};

// "Unit Scene Manager Intermediate": keeps the current settings across a mixer
// configuration change. Without the scene engine there is nothing to keep: a store is
// reported complete to the top object on the next action tick, a restore sends nothing.
class cSceneManagerIntermediate : public cSeekObject
{
public:
    static constexpr char const* OBJECT_NAME = "Unit Scene Manager Intermediate";

    explicit cSceneManagerIntermediate(cVBBox* box);
    ~cSceneManagerIntermediate() override;

    void ActionTick() override;
    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override;

    void StoreCurrentSettings();
    void RestoreCurrentSettings();

    bool IsStorePending() const { return mStorePending; }
    int GetStoreCount() const { return mStoreCount; }
    int GetRestoreCount() const { return mRestoreCount; }

private:
    cVBBox* mBox;
    UWORD mSceneManagerConnectionId = INVALID_CONNECTION_ID;
    UWORD mSceneManagerHandle = INVALID_HANDLE;
    bool mStorePending = false;
    int mStoreCount = 0;
    int mRestoreCount = 0;
};

// "Embedded Scene Recall": no parameters; the recall workers are not part of this build.
class cEmbeddedPatchRecall : public cUnitStandInObject
{
public:
    static constexpr char const* OBJECT_NAME = "Embedded Scene Recall";
    explicit cEmbeddedPatchRecall(cVBIdentification* identification);
    cVBIdentification* GetIdentification() const { return mIdentification; }

private:
    cVBIdentification* mIdentification;
};

// "Scheduled Events Manager" (52 parameters, 50 stored events of 28 bytes; parameter
// 0x1000 + n is event n as stored).
class cScheduledEventManager : public cUnitStandInObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 52;
    static constexpr int NUMBER_OF_EVENTS = 50;
    static constexpr size_t EVENT_CELL_SIZE = 28;
    static constexpr UWORD SENTINEL_BEGINNING = 0xABCC;
    static constexpr UWORD SENTINEL_END = 0x1EE1;

    cScheduledEventManager(char const* name, cNonVolatileStorageManager& storage, cDateTimeDriver* dateTime);
    ~cScheduledEventManager() override;

    UBYTE const* GetEventCell(int index) const { return mCells.Cell(size_t(index)); }

private:
    cStoredCellGroup mCells;
};

// "Email Notification Manager" (3 parameters; stored profile, receiver and trigger level).
// Its sender thread runs an idle event loop and sends nothing.
class cEmailNotificationManager : public cUnitStandInObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 3;
    static constexpr UWORD SENTINEL_BEGINNING = 14876;
    static constexpr UWORD SENTINEL_END = 19937;
    static constexpr size_t PROFILE_SIZE = 1284;
    static constexpr size_t RECEIVER_SIZE = 512;

    cEmailNotificationManager(char const* name, char const* unitName, bool enabled,
                              cNonVolatileStorageManager& storage);
    ~cEmailNotificationManager() override;

    // Stops and waits for the sender thread (the destructor does it too).
    void StopSenderThread();
    bool IsSenderThreadRunning() const;
    UBYTE GetTriggerLevel() const;
    bool IsEnabled() const { return mEnabled; }
    QString GetUnitName() const { return mUnitName; }

private:
    QString mUnitName;
    bool mEnabled;
    cStoredCellGroup mCells;
    QThread* mSenderThread = nullptr;
};

// "Update Uploader" (7 parameters): the firmware upload is not part of this build.
class cUpdateUploader : public cUnitStandInObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 7;
    static constexpr int VERSION_LENGTH = 12;

    cUpdateUploader(char const* version, cUserProfileManager* profiles);
    char const* GetVersion() const { return mVersion; }
    cUserProfileManager* GetUserProfileManager() const { return mProfiles; }

private:
    cUserProfileManager* mProfiles;
    char mVersion[VERSION_LENGTH + 1];
};
