#include "UnitFirmware/Core/Services/UnitSceneManager.h"

#include "UnitFirmware/Core/StoredCellWords.h"
#include "UnitFirmware/Core/VBBox.h"
#include "TWNet/Core/RegistryRouter.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QByteArray>
#include <cstring>

// The scene transfers: download (261), delete (259) and upload (263, then 264 parts). Every
// request is checked against its length and the scene numbers the unit keeps before anything is
// read or stored; an upload is written only when it arrived whole and well formed, and then as
// one complete file.

namespace {

// The addresses of an uploader, as a request to reply to.
cTWNetMessage UploaderRequest(UWORD connectionId, UWORD source)
{
    cTWNetMessage request;
    request.mConnectionId = connectionId;
    request.mSource = source;
    return request;
}
} // namespace

cUnitSceneManager::cUnitSceneManager(char const* name, cVBBox* box, cUnitSceneStorageManager* sceneStorage,
                                     cNonVolatileStorageManager& storage, cMixerConfigurationBase& mixerConfiguration,
                                     UBYTE numberOfInputs, UBYTE numberOfZones, nZRXUnitType::eZRXUnitType unitType,
                                     UBYTE numberOfUnitAnalogueInputs, bool rescan)
    : cUnitStandInObject(name, NUMBER_OF_PARAMETERS), mBox(box), mSceneStorage(sceneStorage),
      mMixerConfiguration(mixerConfiguration), mNumberOfInputs(numberOfInputs), mNumberOfZones(numberOfZones),
      mUnitType(unitType), mNumberOfUnitAnalogueInputs(numberOfUnitAnalogueInputs), mRescan(rescan),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, "Unit Scene Manager"),
      mTransferScene(std::make_unique<cUnitScene>()), mUploadScene(std::make_unique<cUnitScene>()),
      mCurrentSettings(std::make_unique<cUnitScene>()),
      mUploader(std::make_unique<cSceneUploaderDownloader>(*mUploadScene))
{
    if (mSceneStorage == nullptr) {
        mOwnStorage = std::make_unique<cUnitSceneStorageManager>();
        mSceneStorage = mOwnStorage.get();
    }
    mUploader->SetSourceHandle(GetHandle());
    mCells.Take(sizeof(UWORD));
    mCells.Take(sizeof(UBYTE));
    if (!mCells.Close()) {
        WriteCellWord(mCells.Cell(0), NO_SCENE);
        *mCells.Cell(1) = 1;
        mCells.Seal();
    }
}

cUnitSceneManager::~cUnitSceneManager() = default;

UWORD cUnitSceneManager::GetPowerupScene() const { return ReadCellWord(mCells.Cell(0)); }

void cUnitSceneManager::SetPowerupScene(UWORD scene) { WriteCellWord(mCells.Cell(0), scene); }

bool cUnitSceneManager::GetTrackEmbeddedRecalls() const { return *mCells.Cell(1) != 0; }

bool cUnitSceneManager::RecallPowerupScene()
{
    UWORD const scene = GetPowerupScene();
    if (scene == NO_SCENE)
        return false;
    // The current scene becomes the power-up scene; the scene engine that would recall its
    // settings is not part of this build.
    QByteArray value(2, 0);
    value[0] = char(scene >> 8);
    value[1] = char(scene & 0xFF);
    SetParameterValue(CURRENT_SCENE_PARAMETER, value, true);
    TRACE("Power-up scene %d announced; no scene engine to recall it", int(scene));
    return true;
}

void cUnitSceneManager::NewMixerConfiguration(bool keepCache)
{
    (void)keepCache;
    ++mNewMixerConfigurationCount;
}

void cUnitSceneManager::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case SCENE_MANAGER_DOWNLOAD_SCENE:
        SceneDownload(message);
        return;
    case SCENE_MANAGER_DELETE_SCENE:
        SceneDelete(message);
        return;
    case SCENE_MANAGER_UPLOAD_START:
        SceneUploadStart(message);
        return;
    case SCENE_MANAGER_UPLOAD_PART:
        SceneUploadPart(message);
        return;
    default:
        cUnitStandInObject::EntrypointMessage(message);
    }
}

bool cUnitSceneManager::CanReply(cTWNetMessage const& request)
{
    return request.mConnectionId < INVALID_CONNECTION_ID && request.mSource < INVALID_HANDLE;
}

void cUnitSceneManager::SendSceneTransfer(cTWNetMessage const& request, cUnitScene const& scene)
{
    if (!CanReply(request))
        return;
    mReply.mConnectionId = request.mConnectionId;
    mReply.mDestination = request.mSource;
    mReply.mSource = GetHandle();
    mReply.mMethod = M_REPLY_OK;
    cSceneUploaderDownloader::SendSceneParts(mReply, scene);
}

void cUnitSceneManager::SceneDownload(cTWNetMessage const& request)
{
    if (!request.HasBytes(0, 2)) {
        TRACE_ERR("%s: scene download request of %d bytes refused", GetName(), request.GetLength());
        return;
    }
    UWORD const scene = request.GetDataBufferUWORD(0);
    if (IsUserScene(scene)) {
        mSceneStorage->LoadScene(scene, *mTransferScene);   // no file: an empty scene
        SendSceneTransfer(request, *mTransferScene);
        return;
    }
    if (scene == CURRENT_SETTINGS_SCENE_NUMBER) {
        // The unit's objects do not give their status records in this build: the current
        // settings are a scene with the default header and recall filter and no records.
        mTransferScene->Reset();
        TRACE("%s: current settings sent without object records", GetName());
        SendSceneTransfer(request, *mTransferScene);
        return;
    }
    TRACE_ERR("%s: download of scene %d refused: no such scene", GetName(), int(scene));
}

void cUnitSceneManager::SceneDelete(cTWNetMessage const& request)
{
    auto const reply = [&](bool ok) {
        if (CanReply(request))
            SendReply(request, ok ? M_REPLY_OK : M_REPLY_FAIL, QByteArray());
    };
    if (!request.HasBytes(0, 2)) {
        TRACE_ERR("%s: scene delete request of %d bytes refused", GetName(), request.GetLength());
        reply(false);
        return;
    }
    UWORD const scene = request.GetDataBufferUWORD(0);
    if (!IsUserScene(scene)) {
        TRACE_ERR("%s: delete of scene %d refused: no such scene", GetName(), int(scene));
        reply(false);
        return;
    }
    cSceneHeader header;
    mSceneStorage->LoadSceneHeader(scene, header);
    if (header.GetFlag(cSceneHeader::LOCKED)) {
        reply(false);
        return;
    }
    bool const deleted = mSceneStorage->DeleteScene(scene);
    reply(deleted);
    if (deleted)
        InformSceneChanged(scene);
}

void cUnitSceneManager::SceneUploadStart(cTWNetMessage const& request)
{
    if (!request.HasBytes(0, 2)) {
        TRACE_ERR("%s: scene upload start of %d bytes refused", GetName(), request.GetLength());
        if (CanReply(request))
            SendReply(request, M_REPLY_FAIL, QByteArray());
        return;
    }
    if (mUploading)
        AbandonUpload("a new upload started before it was complete");
    UWORD const scene = request.GetDataBufferUWORD(0);
    if (!cUnitSceneStorageManager::HasSceneFile(scene) && scene != CURRENT_SETTINGS_SCENE_NUMBER)
        TRACE_ERR("%s: upload to scene %d refused: no such scene", GetName(), int(scene));
    // A refused target still takes its parts, so that they end with the sequence.
    mUploadScene->Reset();
    mUploader->NewScene();
    mUploading = true;
    mUploadTarget = scene;
    mUploadConnectionId = request.mConnectionId;
    mUploadSource = request.mSource;
}

void cUnitSceneManager::SceneUploadPart(cTWNetMessage& part)
{
    bool const fromUploader = part.mConnectionId == mUploadConnectionId && part.mSource == mUploadSource;
    if (!mUploading || !fromUploader) {
        TRACE_ERR("%s: scene upload part of %d bytes from connection %d handle %d without its upload start; ignored",
                  GetName(), part.GetLength(), part.mConnectionId, part.mSource);
        if (CanReply(part))
            SendReply(part, M_REPLY_FAIL, QByteArray());
        return;
    }
    if (mUploader->SceneGotInfo(part))
        FinishUpload();
}

bool cUnitSceneManager::RecordsAreWellFormed(cSceneData const& data)
{
    UBYTE const* bytes = data.GetDataBuffer();
    ULONG const used = data.GetUsedLength();
    ULONG offset = 0;
    while (offset < used) {
        if (used - offset < 2)
            return false;
        ULONG const length = (ULONG(bytes[offset]) << 8) | bytes[offset + 1];
        if (length < 2 || length > used - offset - 2)
            return false;
        UBYTE const* name = bytes + offset + 2;
        void const* nul = std::memchr(name, 0, length);
        if (nul == nullptr || nul == name)
            return false;
        offset += 2 + length;
    }
    return true;
}

void cUnitSceneManager::FinishUpload()
{
    mUploading = false;
    UWORD const scene = mUploadTarget;
    char const* refusal = nullptr;
    if (!cUnitSceneStorageManager::HasSceneFile(scene) && scene != CURRENT_SETTINGS_SCENE_NUMBER)
        refusal = "no such scene";
    else if (mUploader->TransferFailed())
        refusal = "malformed transfer";
    else if (!RecordsAreWellFormed(mUploadScene->mSceneData))
        refusal = "malformed records";
    bool stored = false;
    if (refusal) {
        TRACE_ERR("%s: upload to scene %d refused (%s); nothing stored", GetName(), int(scene), refusal);
    } else if (scene == CURRENT_SETTINGS_SCENE_NUMBER) {
        mCurrentSettings->mSceneHeader = mUploadScene->mSceneHeader;
        mCurrentSettings->mSceneData.Copy(mUploadScene->mSceneData);
        mCurrentSettings->mSceneSafesOrRecallFilter = mUploadScene->mSceneSafesOrRecallFilter;
        SendCurrentSettingsRecords(*mCurrentSettings);
        stored = true;
    } else {
        stored = mSceneStorage->SaveScene(scene, *mUploadScene);
        if (stored)
            InformSceneChanged(scene);
    }
    cTWNetMessage const uploader = UploaderRequest(mUploadConnectionId, mUploadSource);
    if (!stored && CanReply(uploader))
        SendReply(uploader, M_REPLY_FAIL, QByteArray());
}

void cUnitSceneManager::AbandonUpload(char const* why)
{
    mUploading = false;
    TRACE_ERR("%s: upload to scene %d abandoned (%s); nothing stored", GetName(), int(mUploadTarget), why);
    cTWNetMessage const uploader = UploaderRequest(mUploadConnectionId, mUploadSource);
    if (CanReply(uploader))
        SendReply(uploader, M_REPLY_FAIL, QByteArray());
}

void cUnitSceneManager::ConnectionTerminated(UWORD connectionId, bool lostComms)
{
    cUnitStandInObject::ConnectionTerminated(connectionId, lostComms);
    if (mUploading && connectionId == mUploadConnectionId) {
        mUploading = false;
        TRACE_ERR("%s: upload to scene %d cut by the end of its connection; nothing stored", GetName(),
                  int(mUploadTarget));
    }
}

void cUnitSceneManager::SendCurrentSettingsRecords(cUnitScene const& scene)
{
    // Each record goes back to its object with method 10; objects this unit does not have
    // are left out.
    if (gRegistryRouter == nullptr)
        return;
    UBYTE const* bytes = scene.mSceneData.GetDataBuffer();
    ULONG const used = scene.mSceneData.GetUsedLength();
    ULONG offset = 0;
    while (used - offset >= 2) {
        ULONG const length = (ULONG(bytes[offset]) << 8) | bytes[offset + 1];
        char const* name = reinterpret_cast<char const*>(bytes + offset + 2);
        size_t const nameLength = strnlen(name, length);
        ULONG const statusLength = length - ULONG(nameLength) - 1;
        UWORD const handle = gRegistryRouter->FindHandle(name);
        if (handle != INVALID_HANDLE && handle != 0 && handle != GetHandle()) {
            cTWNetMessage m(static_cast<UWORD>(statusLength));
            m.mConnectionId = LOCAL_CONNECTION_ID;
            m.mDestination = handle;
            m.mSource = GetHandle();
            m.mMethod = M_ALL_SET_CURRENT_STORE;
            if (statusLength)
                std::memcpy(m.GetDataBuffer(), name + nameLength + 1, statusLength);
            SyscallSendMessage(m);
        }
        offset += 2 + length;
    }
}

void cUnitSceneManager::InformSceneChanged(UWORD scene)
{
    if (!IsUserScene(scene))
        return;
    QByteArray value(2, 0);
    value[0] = char(scene >> 8);
    value[1] = char(scene & 0xFF);
    Inform(SCENE_CHANGED_PARAMETER, value);
}
