#pragma once
// "Unit Scene Manager": the unit's scene manager on the scene engine. It names the unit's
// objects that belong in a scene and their order, keeps the four scenes held in memory
// (working, undo, upload, update base), gives the special scene numbers their meaning, keeps
// the power-up scene and the track-embedded-recalls option in non-volatile memory, recalls the
// power-up scene at start and does the scene-file operations through the scene store.
//
// Scene numbers: 0-499 the user's scenes and 501 (loopback test) and 65532 (copy buffer) in
// files; 65531 (update base), 65533 (undo) and 65534 (current settings, every scene object and
// the unit-wide ones, recalled with method 10) in memory only.
#include "UnitFirmware/Core/Services/SceneManager.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "Common/Scene.h"
#include "Common/SceneUploaderDownloader.h"
#include "Common/FileLocations.h"

#include <memory>

class cMixerConfigurationBase;
class cNonVolatileStorageManager;
class cUnitSceneStorageManager;
class cVBBox;

class cUnitSceneManager : public cSceneManager
{
public:
    static constexpr UWORD SENTINEL_BEGINNING = 0xA6A5;
    static constexpr UWORD SENTINEL_END = 0x46A7;
    static constexpr UBYTE VERSION_1 = 1;
    static constexpr UBYTE CURRENT_VERSION = 2;
    static constexpr UWORD SEEK_CACHE_SIZE = 4000;

    // One row of the object tables: an instance count, a name pattern taking the instance
    // number 1..count (or none), and the two update flags of its entries.
    struct sSceneObjectRow {
        UWORD mCount;
        char mName[64];
        UBYTE mRelativeUpdate;
        UBYTE mCarryStoredStatus;
    };
    static sSceneObjectRow const mSystemObjects[20];
    static sSceneObjectRow const mBrindletOnlyObjects[3];
    static sSceneObjectRow const mShowObjects[11];

    cUnitSceneManager(char const* name, cVBBox* box, cUnitSceneStorageManager* sceneStorage,
                      cNonVolatileStorageManager& storage, cMixerConfigurationBase& mixerConfiguration,
                      UBYTE numberOfInputs, UBYTE numberOfZones, nZRXUnitType::eZRXUnitType unitType,
                      UBYTE numberOfUnitAnalogueInputs, bool rescan);
    ~cUnitSceneManager() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    // Recalls the stored power-up scene (after an undo copy of the settings); false when none
    // is stored.
    bool RecallPowerupScene();
    void RescanAllScenes();
    std::string GetSceneName(UWORD scene);
    // Objects made again under a new configuration are looked up again.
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

    cUnitScene const& GetWorkingScene() const { return *mScene; }
    cUnitScene const& GetUndoScene() const { return *mUndoScene; }
    // The recall filter the unit's managers hold: the working scene's, which each recall
    // fills with the recalled scene's filter before any record goes out.
    cUnitSceneSafesOrRecallFilter& CurrentRecallFilter() { return mScene->mSceneSafesOrRecallFilter; }

protected:
    bool TrackEmbeddedRecalls() const override { return GetTrackEmbeddedRecalls(); }
    cSceneHeader& GetmSceneHeader() override { return mScene->mSceneHeader; }
    cSceneData& GetmSceneData() override { return mScene->mSceneData; }
    cSceneHeader& GetUploadSceneHeader() override { return mUploadScene->mSceneHeader; }
    cSceneData& GetUploadSceneData() override { return mUploadScene->mSceneData; }
    cSceneUploaderDownloader& GetSceneUploader() override { return *mUploader; }
    void AddAllObjectsToSceneQueue(sSceneObjectInfo& entry) override;
    void SetRecallFilters() override;
    void UpdatemScene(UWORD scene) override;
    void SavemScene() override;
    void ResetmScene() override;
    void CopymSceneToUndoScene() override;
    void CopymSceneToUpdateScene() override;
    void SavemUploadScene(UWORD scene) override;
    void CopyUploadSceneTomScene() override;
    void ContinuePreRecallWork() override;
    using cSceneManager::RemoveEmbeddedSceneRecall;
    void RemoveEmbeddedSceneRecall(cTWNetMessage& message) override;
    void SceneDownload(cTWNetMessage& message) override;
    void DownloadSceneData(UWORD scene, cSceneData& data) override;
    void SendCurrentSettings() override;
    void SceneSetName(UWORD scene, std::string& name) override;
    void SceneSetDescription(UWORD scene, std::string& description) override;
    void SceneSetLocked(UWORD scene, bool locked) override;
    void CopyScene(cTWNetMessage& message) override;
    void PasteScene(cTWNetMessage& message) override;
    void ExtractSceneRecallFilters(cTWNetMessage& message) override;
    void StoreUpdateSceneBase() override;
    void LogRecallScene(UWORD scene) override;

private:
    void GetStatus(cTWNetMessage& message);
    void SetStatus(cTWNetMessage& message);
    void SceneGetRecallFilters(cTWNetMessage& message);
    void SceneSetRecallFilters(cTWNetMessage& message);
    void PreRecallSelfMessage();
    // A scene transfer as replies: header, recall filter block, data length, data chunks.
    void SendScene(UWORD connectionId, UWORD handle, cUnitScene const& scene);
    void PowerUpSceneMessage(cTWNetMessage& message);
    void TrackEmbeddedRecallsMessage(cTWNetMessage& message);
    void SetTrackEmbeddedRecalls(bool on);
    // Loads a scene into the spare scene: the working scene's contents when it is that scene.
    cUnitScene& TakeScene(UWORD scene);
    // Sets one header field in the stored scene and in the working scene when it holds it.
    template <typename Change>
    void ChangeStoredHeader(UWORD scene, Change change);
    void Queue(sSceneObjectInfo& entry, char const* name);
    void QueueRows(sSceneObjectInfo& entry, sSceneObjectRow const* rows, size_t count, bool withFlags);
    void QueueMixObjects(sSceneObjectInfo& entry, char const* mix);

    std::unique_ptr<cUnitScene> mScene;
    std::unique_ptr<cUnitScene> mUndoScene;
    std::unique_ptr<cUnitScene> mUploadScene;
    std::unique_ptr<cUnitScene> mUpdateScene;
    std::unique_ptr<cUnitScene> mSpareScene;   // file operations on scenes other than the working one
    cVBBox* mBox;
    cMixerConfigurationBase& mMixerConfiguration;
    UBYTE mNumberOfInputs;
    UBYTE mNumberOfZones;
    nZRXUnitType::eZRXUnitType mUnitType;
    UBYTE mNumberOfUnitAnalogueInputs;
    bool mRescan;
    std::unique_ptr<cUnitSceneStorageManager> mOwnStorage;   // when the owner gives none
    cUnitSceneStorageManager* mSceneStorage;
    std::unique_ptr<cSceneUploaderDownloader> mUploader;
    cStoredCells mCells;
    int mNewMixerConfigurationCount = 0;
};
