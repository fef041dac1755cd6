#pragma once
// "Unit Scene Manager" (13 parameters): the stored power-up scene and the track-embedded-
// recalls option, and the scene transfers: download (261), delete (259) and upload (263,
// then 264 parts) of the scenes kept as files by the scene store. The scene engine that
// stores and recalls the unit's objects is not part of this build, so a stored power-up
// scene is announced (0x1005) but recalls nothing, and the current settings (65534) are
// sent as a scene without records; an uploaded current-settings scene hands its records
// to the named objects with method 10.
// stand-in: the full scene manager, with the scene engine that stores and recalls the unit's objects, replaces it.

#include "UnitFirmware/Core/Services/UnitSceneStorageManager.h"
#include "UnitFirmware/Core/StoredCells.h"
#include "UnitFirmware/Core/UnitStandInObject.h"

#include "Common/FileLocations.h"
#include "Common/Scene.h"
#include "Common/SceneUploaderDownloader.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/TWNetTypes.h"

#include <memory>

class cMixerConfigurationBase;
class cNonVolatileStorageManager;
class cVBBox;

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
    // The recall filter of the current settings, which the unit's managers keep a reference to.
    cUnitSceneSafesOrRecallFilter& CurrentRecallFilter() { return mCurrentSettings->mSceneSafesOrRecallFilter; }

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
    cStoredCells mCells;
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
