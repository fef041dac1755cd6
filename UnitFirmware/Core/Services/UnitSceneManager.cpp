/*
 * Collects the unit's settings into scenes and moves those scenes between memory, files and
 * connections. AddAllObjectsToSceneQueue lists the object names for the engine in the base class,
 * which reaches the scene buffers through overrides such as UpdatemScene and SavemScene. mScene is
 * the working scene, mSceneSceneNumber says which scene it holds and mDirty whether it has unsaved
 * changes. File operations share mSpareScene, so a change to a stored scene must also reach mScene
 * when both are the same scene. Requests enter at EntrypointMessage, which passes what it does not
 * handle to the base class.
 */
#include "UnitFirmware/Core/Services/UnitSceneManager.h"

#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/PortBPlus/OptionCardDriverBase.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusManager.h"
#include "UnitFirmware/Core/Services/UnitSceneStorageManager.h"
#include "UnitFirmware/Core/StoredCellWords.h"
#include "UnitFirmware/Core/VBBox.h"

#include "Common/MixerConfiguration.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <cstdio>
#include <cstring>

// A row expands to mCount names, numbered from 1 where the pattern has a %: the row with 16 and
// "RP6 Manager %02d" gives "RP6 Manager 01" to "RP6 Manager 16". Row order is queue order. The
// flags of the last row also apply to what is queued after this table, so a row added at the end
// can change those entries too.
cUnitSceneManager::sSceneObjectRow const cUnitSceneManager::mSystemObjects[20] = {
    {1, "Channel Mapper", 0, 1},
    {1, "Output Socket Polarity", 0, 0},
    {128, "Port B Analogue Input, Number %02d", 0, 0},
    {64, "Port B Digital Input, Number %02d", 0, 0},
    {64, "Port B Digital Output, Number %02d", 0, 0},
    {64, "Ambient Noise Compensator %02d", 0, 0},
    {1, "Mixer", 0, 1},
    {1, "Mix Mixer", 0, 1},
    {1, "Expander Return Mixer", 0, 1},
    {1, "Input Channel Name Colour Manager", 0, 1},
    {1, "Zone Channel Name Colour Manager", 0, 1},
    {1, "Group Channel Name Colour Manager", 0, 1},
    {16, "RP6 Manager %02d", 0, 0},
    {16, "RP8 Manager %02d", 0, 0},
    {64, "RP1 Manager %02d", 0, 0},
    {8, "RPGPIO Manager %02d", 0, 1},
    {1, "GPIO Manager", 0, 1},
    {1, "Automatic Mic Mixer", 0, 0},
    {1, "Multi Priority Ducker", 0, 1},
    {1, "level Sensing Soft Switch Manager", 0, 1},
};

cUnitSceneManager::sSceneObjectRow const cUnitSceneManager::mBrindletOnlyObjects[3] = {
    {128, "Unit Mirobus Analogue Input, Number %02d", 1, 0},
    {64, "Unit Mirobus Digital Input, Number %02d", 0, 0},
    {64, "Unit Mirobus Digital Output, Number %02d", 0, 0},
};

// Queued for the current settings alone. That call passes withFlags as false, so the two flag
// columns here are not read and the entries keep the flags of the last system row, 0 and 1.
cUnitSceneManager::sSceneObjectRow const cUnitSceneManager::mShowObjects[11] = {
    {1, "Audio Clock Source", 0, 0},       {1, "Metering Repeater", 0, 0},  {1, "Scheduled Events Manager", 0, 0},
    {8, "Signal Generator %02d", 0, 0},    {1, "Chromatic Meter", 0, 0},    {1, "Delay Settings", 0, 0},
    {1, "IP Controller Holder", 0, 0},     {1, "Playback Manager", 0, 0},   {1, "Global Direct Outputs", 0, 0},
    {1, "Unit Scene Manager", 0, 0},       {1, "Email Notification Manager", 0, 0},
};

namespace {
// The patterns take the input number: for input 3 the first becomes "Delay, Input Channel 03".
char const* const INPUT_OBJECTS[] = {
    "Delay, Input Channel %02d",          "Stereo Image Input Channel %02d",
    "Digital Attenuator Input Channel %02d", "Direct Output, Input Channel %02d",
    "Gate Input Channel %02d",            "Gate side chain, Input Channel %02d",
    "SCF Gate, Input Channel %02d",       "Insert 1, Input Channel %02d",
    "Insert 2, Input Channel %02d",       "Parametric EQ, Input Channel %02d",
    "Compressor Input Channel %02d",      "Compressor side chain, Input Channel %02d",
};
// These take the name of a mix instead of a number, so the same eight patterns serve both the
// zones and the crossover ways.
char const* const MIX_OBJECTS[] = {
    "Mix Delay, %s", "Parametric EQ, %s", "GEQ, %s",    "GEQ-PEQ, %s",
    "Compressor, %s", "Compressor side chain, %s", "Insert, %s", "Limiter, %s",
};

// Surplus printf arguments are ignored, so a pattern with one number can leave b and c at 0. The
// result is cut to OBJECT_NAME_SIZE - 1 characters.
std::string Format(char const* pattern, int a, int b = 0, int c = 0)
{
    char name[cSceneManager::OBJECT_NAME_SIZE];
    std::snprintf(name, sizeof(name), pattern, a, b, c);
    return name;
}
} // namespace

cUnitSceneManager::cUnitSceneManager(char const* name, cVBBox* box, cUnitSceneStorageManager* sceneStorage,
                                     cNonVolatileStorageManager& storage, cMixerConfigurationBase& mixerConfiguration,
                                     UBYTE numberOfInputs, UBYTE numberOfZones, nZRXUnitType::eZRXUnitType unitType,
                                     UBYTE numberOfUnitAnalogueInputs, bool rescan)
    : cSceneManager(name, sceneStorage, SEEK_CACHE_SIZE), mScene(std::make_unique<cUnitScene>()),
      mUndoScene(std::make_unique<cUnitScene>()), mUploadScene(std::make_unique<cUnitScene>()),
      mUpdateScene(std::make_unique<cUnitScene>()), mSpareScene(std::make_unique<cUnitScene>()), mBox(box),
      mMixerConfiguration(mixerConfiguration), mNumberOfInputs(numberOfInputs), mNumberOfZones(numberOfZones),
      mUnitType(unitType), mNumberOfUnitAnalogueInputs(numberOfUnitAnalogueInputs), mRescan(rescan),
      mSceneStorage(sceneStorage), mUploader(std::make_unique<cSceneUploaderDownloader>(*mUploadScene)),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, "Unit Scene Manager")
{
    // The base class was constructed with the null pointer, so once the manager has made a store
    // of its own, the base's mSceneStore has to be set again as well.
    if (mSceneStorage == nullptr) {
        mOwnStorage = std::make_unique<cUnitSceneStorageManager>();
        mSceneStorage = mOwnStorage.get();
    }
    mSceneStore = mSceneStorage;
    mUploader->SetSourceHandle(GetHandle());
    // The order of the Take calls fixes the cell numbers: cell 0 is the power-up scene, cell 1 the
    // track-embedded-recalls option. The accessors below rely on it.
    mCells.Take(sizeof(UWORD));
    mCells.Take(sizeof(UBYTE));
    // When Close returns false both cells get their defaults, no power-up scene and tracking on,
    // before they are sealed.
    if (!mCells.Close()) {
        WriteCellWord(mCells.Cell(0), NO_SCENE);
        *mCells.Cell(1) = 1;
        mCells.Seal();
    }
    // Comes last because the rescan loads and saves through mSceneStorage, which must be set by
    // then.
    if (mRescan)
        RescanAllScenes();
}

// Unregister runs in the destructor body, while the scenes, the uploader and the cells still
// exist; the members are destroyed after it.
cUnitSceneManager::~cUnitSceneManager() { Unregister(); }

UWORD cUnitSceneManager::GetPowerupScene() const { return ReadCellWord(mCells.Cell(0)); }

void cUnitSceneManager::SetPowerupScene(UWORD scene) { WriteCellWord(mCells.Cell(0), scene); }

bool cUnitSceneManager::GetTrackEmbeddedRecalls() const { return *mCells.Cell(1) != 0; }

void cUnitSceneManager::SetTrackEmbeddedRecalls(bool on) { *mCells.Cell(1) = on ? 1 : 0; }

// ---------------------------------------------------------------------------------------
// The objects of a scene

void cUnitSceneManager::Queue(sSceneObjectInfo& entry, char const* name)
{
    strlcpy(entry.mName, name, sizeof(entry.mName));
    QueueEntry(entry);
}

// One entry object serves a whole run of names. Flags set for a row stay in it until something
// overwrites them, so with withFlags false the names go out with whatever flags the entry already
// holds.
void cUnitSceneManager::QueueRows(sSceneObjectInfo& entry, sSceneObjectRow const* rows, size_t count, bool withFlags)
{
    for (size_t r = 0; r < count; ++r) {
        sSceneObjectRow const& row = rows[r];
        if (withFlags) {
            entry.mRelativeUpdate = row.mRelativeUpdate;
            entry.mCarryStoredStatus = row.mCarryStoredStatus;
        }
        // A name without a % is queued as it stands, so such a row needs a count of 1; a higher
        // count would queue the same name repeatedly.
        bool const numbered = std::strchr(row.mName, '%') != nullptr;
        for (int n = 1; n <= row.mCount; ++n)
            Queue(entry, numbered ? Format(row.mName, n).c_str() : row.mName);
    }
}

// The mix name fills the %s: "Zone 02" gives "Mix Delay, Zone 02" through "Limiter, Zone 02".
void cUnitSceneManager::QueueMixObjects(sSceneObjectInfo& entry, char const* mix)
{
    for (char const* pattern : MIX_OBJECTS) {
        char name[OBJECT_NAME_SIZE];
        std::snprintf(name, sizeof(name), pattern, mix);
        Queue(entry, name);
    }
}

// Zones and crossover ways are asked of mMixerConfiguration on each call, not taken from
// mNumberOfZones, so the list follows a changed configuration. The input counts are those given to
// the constructor.
void cUnitSceneManager::AddAllObjectsToSceneQueue(sSceneObjectInfo& entry)
{
    for (int n = 1; n <= mNumberOfUnitAnalogueInputs; ++n)
        Queue(entry, Format("Unit Analogue Input, Number %02d", n).c_str());

    int const zones = mMixerConfiguration.GetNumberOfZones();
    for (int z = 1; z <= zones; ++z) {
        QueueMixObjects(entry, Format("Zone %02d", z).c_str());
        Queue(entry, Format("Source Select Controller %02d", z).c_str());
        Queue(entry, Format("XOver Levels %02d", z).c_str());
    }
    // A second pass over the zones, so that the objects of the zones themselves all come before
    // the crossover ones. Names count zones from 1, GetXOverWays from 0. Zone 2 with three ways
    // gives "XOver Zone 02 Way 01 - 03" to "XOver Zone 02 Way 03 - 03"; a zone with no ways adds
    // nothing.
    for (int z = 1; z <= zones; ++z) {
        int const ways = mMixerConfiguration.GetXOverWays(z - 1);
        for (int k = 1; k <= ways; ++k)
            QueueMixObjects(entry, Format("XOver Zone %02d Way %02d - %02d", z, k, ways).c_str());
    }

    for (int i = 1; i <= mNumberOfInputs; ++i)
        for (char const* pattern : INPUT_OBJECTS)
            Queue(entry, Format(pattern, i).c_str());

    // The box, core, slot manager, card or its object may be absent; the chain then ends in null
    // and no card entry is queued. The name comes from the card's own object, so an object without
    // a name is left out too.
    cAudioCoreDM* core = mBox ? mBox->GetAudioCore() : nullptr;
    cPortBPlusManager* slot = core ? core->GetPortBPlusManager() : nullptr;
    cOptionCardDriverBase* card = slot ? slot->GetCardDriver() : nullptr;
    cNetObject* cardObject = card ? card->GetNetObject() : nullptr;
    if (cardObject && cardObject->HasName())
        Queue(entry, cardObject->GetName());

    // A unit of this type queues its own table in place of the two front panel objects.
    if (mUnitType == nZRXUnitType::ZRX_64_BRINDLET) {
        UBYTE const relative = entry.mRelativeUpdate, carry = entry.mCarryStoredStatus;
        QueueRows(entry, mBrindletOnlyObjects, std::size(mBrindletOnlyObjects), true);
        entry.mRelativeUpdate = relative;
        entry.mCarryStoredStatus = carry;
    } else {
        Queue(entry, "Unit Front Panel");
        Queue(entry, "Unit Front Panel Brightness");
    }

    // What follows the system table keeps the flags of its last row.
    QueueRows(entry, mSystemObjects, std::size(mSystemObjects), true);
    // These numbers have no leading zero, "AEC Channel 1" to "AEC Channel 12", unlike the
    // two-digit ones in the tables.
    if (mBox && mBox->GetExpansionModuleId() == sExpansionModule::MODULE_ECHO_CANCELLER)
        for (int n = 1; n <= 12; ++n)
            Queue(entry, Format("AEC Channel %d", n).c_str());
    // The unit-wide objects go in for the current settings only, so gathering a user scene does
    // not pick up, for example, the audio clock source.
    if (entry.mScene == CURRENT_SETTINGS_SCENE)
        QueueRows(entry, mShowObjects, std::size(mShowObjects), false);
}

// ---------------------------------------------------------------------------------------
// The scenes held in memory

void cUnitSceneManager::SetRecallFilters()
{
    // The box gets the filter of the working scene, so mScene must already hold the scene whose
    // filter is wanted.
    if (mBox)
        mBox->SetRecallFilters(mScene->mSceneSafesOrRecallFilter);
}

// Makes a scene the working one. Asking for the number already held does nothing, which keeps
// changes in memory. To force a fresh read from the file, mSceneSceneNumber has to be set to
// NO_SCENE first, as RemoveEmbeddedSceneRecall does.
void cUnitSceneManager::UpdatemScene(UWORD scene)
{
    if (scene == mSceneSceneNumber)
        return;
    // Unsaved changes must reach the old scene's file before mScene is overwritten below. The
    // current settings and NO_SCENE have no file to go to.
    if (mDirty && mSceneSceneNumber != CURRENT_SETTINGS_SCENE && mSceneSceneNumber != NO_SCENE)
        mSceneStorage->SaveScene(mSceneSceneNumber, *mScene);
    mSceneSceneNumber = scene;
    switch (scene) {
    case UPDATE_BASE_SCENE:
        *mScene = *mUpdateScene;
        break;
    case UNDO_SCENE:
        *mScene = *mUndoScene;
        break;
    case CURRENT_SETTINGS_SCENE:
        // Taken fresh from the unit each time; the current scene is left as it is (a
        // download for a show file does not take the unit out of its scene).
        mScene->Reset();
        break;
    default:
        mSceneStorage->LoadScene(scene, *mScene);   // no file or a bad one: an empty scene
        break;
    }
    mDirty = false;
}

void cUnitSceneManager::SavemScene()
{
    // The unit's own scenes carry the flags an upload would give them, so that a show saved
    // from the unit is restored byte for byte.
    mScene->Rescan(mMixerConfiguration);
    mSceneStorage->SaveScene(mSceneSceneNumber, *mScene);
}

void cUnitSceneManager::ResetmScene() { mScene->Reset(); }

void cUnitSceneManager::CopymSceneToUndoScene() { *mUndoScene = *mScene; }

void cUnitSceneManager::CopymSceneToUpdateScene() { *mUpdateScene = *mScene; }

void cUnitSceneManager::CopyUploadSceneTomScene() { *mScene = *mUploadScene; }

void cUnitSceneManager::SavemUploadScene(UWORD scene)
{
    // The flags the sender computed hold for its own mixer configuration; the unit's decide
    // what its pages show and which scenes an update takes. A scene whose flags already agree
    // is written as it came, so a show file comes back byte for byte.
    if (mUploadScene->Rescan(mMixerConfiguration))
        TRACE("%s: header flags of uploaded scene %d taken over this unit's configuration", GetName(), int(scene));
    // The rescan changed mUploadScene itself, so a later CopyUploadSceneTomScene hands on the same
    // flags that are written here.
    mSceneStorage->SaveScene(scene, *mUploadScene);
}

// The result refers to the shared mSpareScene, and the next call that loads into it replaces the
// contents, so finish with it before calling TakeScene, ChangeStoredHeader or DownloadSceneData.
// For the working scene it is a copy of mScene, unsaved changes included. Changes to the result
// reach the file only through SaveScene, and they do not reach mScene.
cUnitScene& cUnitSceneManager::TakeScene(UWORD scene)
{
    if (scene == mSceneSceneNumber)
        *mSpareScene = *mScene;
    else
        mSceneStorage->LoadScene(scene, *mSpareScene);
    return *mSpareScene;
}

void cUnitSceneManager::DownloadSceneData(UWORD scene, cSceneData& data)
{
    mSceneStorage->LoadScene(scene, *mSpareScene);
    data = mSpareScene->mSceneData;
}

// ---------------------------------------------------------------------------------------
// Power-up, rescan, names

bool cUnitSceneManager::RecallPowerupScene()
{
    UWORD const scene = GetPowerupScene();
    if (scene == NO_SCENE)
        return false;
    // SetPowerupScene does not check its argument, so the number read back from the cells is
    // tested before use. A return of true means the recall was requested, not that it has
    // finished.
    if (!IsUserScene(scene)) {
        TRACE_ERR("%s: stored power-up scene %d is no scene; none recalled", GetName(), int(scene));
        return false;
    }
    StartRecallRequest(scene);
    return true;
}

// Steps the user scenes through the working scene. UpdatemScene therefore saves a changed working
// scene before the first load, and the last user scene is the working one afterwards. SavemScene
// leaves mDirty alone, hence the reset after it.
void cUnitSceneManager::RescanAllScenes()
{
    for (UWORD scene = 0; scene < NUMBER_OF_USER_SCENES; ++scene) {
        UpdatemScene(scene);
        mScene->Rescan(mMixerConfiguration);
        SavemScene();
        mDirty = false;
        InformOthersSceneHeaderChanged(scene);
    }
}

std::string cUnitSceneManager::GetSceneName(UWORD scene)
{
    cSceneHeader header;
    ReadSceneHeader(scene, header);
    return header.GetName().toStdString();
}

void cUnitSceneManager::NewMixerConfiguration(bool keepCache)
{
    (void)keepCache;
    ++mNewMixerConfigurationCount;
    ClearObjectCache(LOCAL_CONNECTION_ID);
}

void cUnitSceneManager::LogRecallScene(UWORD scene)
{
    // The log counts from 1, so scene 0 appears as 1. Special numbers such as undo are not logged.
    if (IsUserScene(scene))
        TRACE_HIST("Preset Recall: %d", int(scene) + 1);
}

// ---------------------------------------------------------------------------------------
// Scene files

template <typename Change>
void cUnitSceneManager::ChangeStoredHeader(UWORD scene, Change change)
{
    // The stored copy is loaded even for the working scene, so a new name does not write that
    // scene's unsaved data to the file. mScene gets the same change, or its next save would bring
    // the old header back. The callable can thus run twice and must give the same result both
    // times.
    bool const working = scene == mSceneSceneNumber;
    mSceneStorage->LoadScene(scene, *mSpareScene);
    change(mSpareScene->mSceneHeader);
    if (working)
        change(mScene->mSceneHeader);
    mSceneStorage->SaveScene(scene, *mSpareScene);
}

void cUnitSceneManager::SceneSetName(UWORD scene, std::string& name)
{
    // Converted once for both runs of the lambda. Capturing it by reference works because
    // ChangeStoredHeader runs the lambda before it returns.
    QString const text = QString::fromStdString(name);
    ChangeStoredHeader(scene, [&](cSceneHeader& header) { header.SetName(text); });
}

void cUnitSceneManager::SceneSetDescription(UWORD scene, std::string& description)
{
    QString const text = QString::fromStdString(description);
    ChangeStoredHeader(scene, [&](cSceneHeader& header) { header.SetDescription(text); });
}

void cUnitSceneManager::SceneSetLocked(UWORD scene, bool locked)
{
    ChangeStoredHeader(scene, [&](cSceneHeader& header) { header.SetFlag(cSceneHeader::LOCKED, locked); });
}

void cUnitSceneManager::CopyScene(cTWNetMessage& message)
{
    UWORD scene = NO_SCENE;
    if (!UserScene(message, "copy", false, scene))
        return;
    // For the working scene the copy includes unsaved changes, since TakeScene reads it from
    // memory. A second copy replaces the first in the buffer.
    mSceneStorage->SaveScene(COPY_BUFFER_SCENE, TakeScene(scene));
}

// The target takes over the copied data and filters but keeps its own name and description, which
// is why its header is read before anything is written to it.
void cUnitSceneManager::PasteScene(cTWNetMessage& message)
{
    UWORD target = NO_SCENE;
    if (!UserScene(message, "paste", false, target))
        return;
    cSceneHeader targetHeader;
    ReadSceneHeader(target, targetHeader);
    mSceneStorage->LoadScene(COPY_BUFFER_SCENE, *mSpareScene);
    cUnitScene& pasted = *mSpareScene;
    // A target without a name gets one counted from 1: target 4 becomes "Scene 5".
    pasted.mSceneHeader.SetName(targetHeader.GetName().isEmpty() ? QStringLiteral("Scene %1").arg(int(target) + 1)
                                                                 : targetHeader.GetName());
    pasted.mSceneHeader.SetDescription(targetHeader.GetDescription());
    // Embedded recalls belong to the scene they were made in.
    sRecord record;
    // The search starts afresh after each deletion, so no record position from before a deletion
    // is used, and the loop ends when none is left.
    while (FindRecord(pasted.mSceneData, EMBEDDED_SCENE_RECALL_OBJECT_NAME, record))
        DeleteRecord(pasted.mSceneData, record);
    pasted.mSceneHeader.SetFlag(cSceneHeader::HAS_EMBEDDED_RECALL, false);
    // Worked out after the deletions, since a scene that held nothing but embedded recalls is
    // empty by now.
    pasted.mSceneHeader.SetFlag(cSceneHeader::HAS_DATA, pasted.mSceneData.GetUsedLength() != 0);
    mSceneStorage->SaveScene(target, pasted);
    // Without the reload mScene would keep the target's old contents and could later write them
    // over the pasted scene. Clearing mDirty drops its unsaved changes, which the paste has
    // replaced.
    if (target == mSceneSceneNumber) {
        mSceneStorage->LoadScene(target, *mScene);
        mDirty = false;
    }
    InformOthersSceneHeaderChanged(target);
}

void cUnitSceneManager::RemoveEmbeddedSceneRecall(cTWNetMessage& message)
{
    UWORD const scene = message.GetDataBufferUWORD(0);
    UWORD const index = message.GetDataBufferUWORD(2);
    cUnitScene& taken = TakeScene(scene);
    // This is the base class's overload, which takes the record out of the spare copy's data;
    // mScene is not touched here.
    RemoveEmbeddedSceneRecall(index, taken.mSceneData);
    // The flag follows the records: an index that does not exist (traced) leaves those there.
    sRecord record;
    if (!FindRecord(taken.mSceneData, EMBEDDED_SCENE_RECALL_OBJECT_NAME, record)) {
        taken.mSceneHeader.SetFlag(cSceneHeader::HAS_EMBEDDED_RECALL, false);
        InformOthersSceneHeaderChanged(scene);
    }
    taken.mSceneHeader.SetFlag(cSceneHeader::HAS_DATA, taken.mSceneData.GetUsedLength() != 0);
    mSceneStorage->SaveScene(scene, taken);
    // The saved copy came from mScene with its unsaved changes, so nothing is lost when the
    // working scene is given up here.
    if (scene == mSceneSceneNumber) {
        mSceneSceneNumber = NO_SCENE;   // read again from its file when next used
        mDirty = false;
    }
}

void cUnitSceneManager::ExtractSceneRecallFilters(cTWNetMessage& message)
{
    mUploader->ExtractSceneFilters(message);
}

void cUnitSceneManager::SceneGetRecallFilters(cTWNetMessage& message)
{
    if (message.GetLength() < 2) {
        TRACE_ERR("%s: recall filter request of %d bytes refused", GetName(), message.GetLength());
        SendReply(M_REPLY_FAIL, message);
        return;
    }
    cUnitScene& scene = TakeScene(message.GetDataBufferUWORD(0));
    cUnitSceneSafesOrRecallFilter const& filter = scene.mSceneSafesOrRecallFilter;
    cTWNetMessage reply = MessageTo(message.mConnectionId, message.mSource, M_REPLY_OK, UWORD(filter.GetMessageLength()));
    int offset = 0;
    filter.AddSceneSafesOrRecallFilterToTWNetMessage(reply, offset);
    if (CanReply(message.mConnectionId, message.mSource))
        SyscallSendMessage(reply);
}

void cUnitSceneManager::SceneSetRecallFilters(cTWNetMessage& message)
{
    // The message is a two-byte scene number followed by one whole filter block. The filter itself
    // gives the block's size, so the check follows a change of its layout.
    int const block = mScene->mSceneSafesOrRecallFilter.GetMessageLength();
    if (!message.HasBytes(0, 2 + block)) {
        TRACE_ERR("%s: recall filter of %d bytes refused (a block is %d)", GetName(), message.GetLength(), block);
        return;
    }
    UWORD scene = NO_SCENE;
    if (!UserScene(message, "recall filter", false, scene))
        return;
    cUnitScene& taken = TakeScene(scene);
    // The block is read from a copy of the message that begins with it.
    cTWNetMessage filterPart{UWORD(block)};
    std::memcpy(filterPart.GetDataBuffer(), message.GetDataBuffer() + 2, size_t(block));
    int offset = 0;
    if (!taken.mSceneSafesOrRecallFilter.GetSceneSafesOrRecallFilterFromTWNetMessage(filterPart, offset)) {
        TRACE_ERR("%s: recall filter for scene %d is not a whole block; refused", GetName(), int(scene));
        return;
    }
    bool const any = taken.mSceneSafesOrRecallFilter.AreAnyFiltersSet(mMixerConfiguration);
    bool const all = taken.mSceneSafesOrRecallFilter.AreAllFiltersSet(mMixerConfiguration);
    // Compared before the flags are overwritten, since the difference could not be seen
    // afterwards. The others are told only when a flag changed, because the header holds these two
    // flags and not the filter itself.
    bool const changed = taken.mSceneHeader.GetFlag(cSceneHeader::ANY_FILTERS_SET) != any ||
                         taken.mSceneHeader.GetFlag(cSceneHeader::ALL_FILTERS_SET) != all;
    taken.mSceneHeader.SetFlag(cSceneHeader::ANY_FILTERS_SET, any);
    taken.mSceneHeader.SetFlag(cSceneHeader::ALL_FILTERS_SET, all);
    // The working scene needs the same filter and flags, or its next save would put the old ones
    // back into the file.
    if (scene == mSceneSceneNumber) {
        mScene->mSceneSafesOrRecallFilter = taken.mSceneSafesOrRecallFilter;
        mScene->mSceneHeader.SetFlag(cSceneHeader::ANY_FILTERS_SET, any);
        mScene->mSceneHeader.SetFlag(cSceneHeader::ALL_FILTERS_SET, all);
    }
    mSceneStorage->SaveScene(scene, taken);
    if (changed)
        InformOthersSceneHeaderChanged(scene);
}

// ---------------------------------------------------------------------------------------
// Downloads

void cUnitSceneManager::SceneDownload(cTWNetMessage& message)
{
    UWORD const scene = message.GetDataBufferUWORD(0);
    if (IsUserScene(scene)) {
        // The reply is read from the file, so unsaved changes are written first for the download
        // to include them.
        if (scene == mSceneSceneNumber && mDirty) {
            SavemScene();
            mDirty = false;
        }
        mSceneStorage->LoadScene(scene, *mSpareScene);   // no file: an empty scene
        SendScene(message.mConnectionId, message.mSource, *mSpareScene);
        return;
    }
    if (scene == CURRENT_SETTINGS_SCENE) {
        // Gathering the settings needs the engine's queue and the single pair of requester fields,
        // so a request that arrives during other work waits in line. When the line is full the
        // requester gets a failure reply at once.
        if (mState != IDLE || GetActionQueueLength() != 0) {
            if (mWaitingDownloads.size() >= MAX_WAITING_DOWNLOADS) {
                TRACE_ERR("%s: current settings download refused: %d are waiting already", GetName(),
                          int(mWaitingDownloads.size()));
                SendReply(M_REPLY_FAIL, message);
                return;
            }
            mWaitingDownloads.emplace_back(message.mConnectionId, message.mSource);
            return;
        }
        // Noted before the gathering starts, because SendCurrentSettings reads these two fields to
        // know where the answer goes.
        mRequesterHandle = message.mSource;
        mRequesterConnectionId = message.mConnectionId;
        AddAllObjectsToScene(CURRENT_SETTINGS_SCENE);
        return;
    }
    TRACE_ERR("%s: download of scene %d refused: no such scene", GetName(), int(scene));
}

// Serves one waiting download per call, oldest first. The entry is removed before the work starts,
// so it is not served twice; its pair is the connection id, then the handle, as SceneDownload
// stored it.
void cUnitSceneManager::ServeWaitingWork()
{
    if (mWaitingDownloads.empty())
        return;
    std::pair<UWORD, UWORD> const next = mWaitingDownloads.front();
    mWaitingDownloads.pop_front();
    mRequesterConnectionId = next.first;
    mRequesterHandle = next.second;
    AddAllObjectsToScene(CURRENT_SETTINGS_SCENE);
}

void cUnitSceneManager::ConnectionTerminated(UWORD connectionId, bool lostComms)
{
    // erase returns the iterator after the removed element, so the loop steps on by itself only
    // past entries it keeps. Dropping the others avoids gathering settings for a connection that
    // is gone.
    for (auto i = mWaitingDownloads.begin(); i != mWaitingDownloads.end();)
        i = i->first == connectionId ? mWaitingDownloads.erase(i) : i + 1;
    cSceneManager::ConnectionTerminated(connectionId, lostComms);
}

void cUnitSceneManager::SendScene(UWORD connectionId, UWORD handle, cUnitScene const& scene)
{
    if (!CanReply(connectionId, handle))
        return;
    mOutgoing = MessageTo(connectionId, handle, M_REPLY_OK);
    cSceneUploaderDownloader::SendSceneParts(mOutgoing, scene);
}

void cUnitSceneManager::SendCurrentSettings()
{
    SendScene(mRequesterConnectionId, mRequesterHandle, *mScene);
    // UpdatemScene returns early for a number it already holds and then skips its own Reset.
    // Emptying the scene here keeps these records out of a second download in a row.
    mScene->Reset();
}

// ---------------------------------------------------------------------------------------
// Scene update base and the pre-recall wait

void cUnitSceneManager::StoreUpdateSceneBase()
{
    // Emptied first, so the base stays empty when the scope is neither of the two below, or when
    // manual scope has no user scene as the current one. Manual scope takes the scene as stored;
    // auto scope gathers the unit's objects.
    mUpdateScene->Reset();
    if (GetUpdateScope() == MANUAL_SCOPE) {
        if (IsUserScene(mCurrentScene))
            mSceneStorage->LoadScene(mCurrentScene, *mUpdateScene);
    } else if (GetUpdateScope() == AUTO_SCOPE) {
        AddAllObjectsToScene(UPDATE_BASE_SCENE);
    }
}

// The wait before a recall is a chain of messages to itself, not a loop: this sends
// CONTINUE_RECALL, and EntrypointMessage sends it again as long as the system builder is busy. The
// manager can handle other messages in between.
void cUnitSceneManager::ContinuePreRecallWork() { PreRecallSelfMessage(); }

void cUnitSceneManager::PreRecallSelfMessage()
{
    cTWNetMessage self = MessageTo(LOCAL_CONNECTION_ID, GetHandle(), CONTINUE_RECALL);
    SyscallSendMessage(self);
}

// ---------------------------------------------------------------------------------------
// Messages of the unit's own

void cUnitSceneManager::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case M_ALL_GET_CURRENT_STORE:
        GetStatus(message);
        return;
    case M_ALL_SET_CURRENT_STORE:
        SetStatus(message);
        return;
    case GET_RECALL_FILTERS:
        SceneGetRecallFilters(message);
        return;
    case SET_RECALL_FILTERS:
        SceneSetRecallFilters(message);
        return;
    case CONTINUE_RECALL:
        // Accepted only from the manager itself, since a message from elsewhere could set
        // mRecallIndex back to 0 while a recall is under way.
        if (message.mSource != GetHandle() || message.mConnectionId != LOCAL_CONNECTION_ID) {
            TRACE_ERR("%s: recall continuation from connection %d handle %d ignored", GetName(), message.mConnectionId,
                      message.mSource);
            return;
        }
        if (gSystemBuilder && gSystemBuilder->IsBusy()) {
            PreRecallSelfMessage();
            return;
        }
        // Both are set before ProcessEvent, so the continued recall begins at index 0 with the
        // pre-recall flag cleared.
        mRecallIndex = 0;
        mPreRecallFlag = false;
        ProcessEvent(CONTINUE_EVENT, nullptr);
        return;
    case PARAMETER_BASE + POWER_UP_SCENE_PARAMETER:
        PowerUpSceneMessage(message);
        return;
    case PARAMETER_BASE + TRACK_EMBEDDED_RECALLS_PARAMETER:
        TrackEmbeddedRecallsMessage(message);
        return;
    default:
        cSceneManager::EntrypointMessage(message);
    }
}

void cUnitSceneManager::PowerUpSceneMessage(cTWNetMessage& message)
{
    if (!message.HasBytes(0, 2)) {
        TRACE_ERR("%s: power-up scene of %d bytes refused", GetName(), message.GetLength());
        return;
    }
    UWORD const scene = message.GetDataBufferUWORD(0);
    // NO_SCENE is let through as the way to have no power-up scene. Nothing is stored or passed on
    // until the length and the number have been checked.
    if (!IsUserScene(scene) && scene != NO_SCENE) {
        TRACE_ERR("%s: power-up scene %d refused: no such scene", GetName(), int(scene));
        return;
    }
    SetPowerupScene(scene);
    InformOtherObjects(message);
}

void cUnitSceneManager::TrackEmbeddedRecallsMessage(cTWNetMessage& message)
{
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("%s: track-embedded-recalls option of %d bytes refused", GetName(), message.GetLength());
        return;
    }
    // Any value other than 0 counts as on; the cell then holds exactly 0 or 1.
    SetTrackEmbeddedRecalls(message.GetDataBufferUBYTE(0) != 0);
    InformOtherObjects(message);
}

// Gives an object the present value in the layout the parameter's own message uses: two bytes for
// the power-up scene, one for the option. Other source methods are left to the base class.
void cUnitSceneManager::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    cTWNetMessage sync = MessageTo(connectionId, handle, destinationMethod);
    if (sourceMethod == PARAMETER_BASE + POWER_UP_SCENE_PARAMETER) {
        sync.SetLength(2);
        sync.SetDataBufferUWORD(GetPowerupScene(), 0);
    } else if (sourceMethod == PARAMETER_BASE + TRACK_EMBEDDED_RECALLS_PARAMETER) {
        sync.SetLength(1);
        sync.SetDataBufferUBYTE(GetTrackEmbeddedRecalls() ? 1 : 0, 0);
    } else {
        cSceneManager::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    SyscallSendMessage(sync);
}

void cUnitSceneManager::GetStatus(cTWNetMessage& message)
{
    // The bytes are version, scene high byte, scene low byte and option: scene 300 with the option
    // on gives 2, 1, 44, 1.
    UBYTE record[4] = {CURRENT_VERSION, UBYTE(GetPowerupScene() >> 8), UBYTE(GetPowerupScene()),
                       UBYTE(GetTrackEmbeddedRecalls() ? 1 : 0)};
    SendReplyData(message, record, sizeof(record));
}

// Takes back the record GetStatus writes, and the shorter version 1 record. Nothing is stored
// until version, length and scene have passed their checks. The others are told only of values
// that differ, so setting the same record again sends nothing.
void cUnitSceneManager::SetStatus(cTWNetMessage& message)
{
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("%s: status record of %d bytes refused", GetName(), message.GetLength());
        return;
    }
    UBYTE const version = message.GetDataBufferUBYTE(0);
    // The version byte decides the length, which is why the length is checked in two steps:
    // version 1 needs 3 bytes, the current version 4, and 0 marks a version that is not known.
    int const needed = version == VERSION_1 ? 3 : version == CURRENT_VERSION ? 4 : 0;
    if (needed == 0) {
        TRACE_ERR("Version number mismatch, Version  = %d", int(version));
        return;
    }
    if (!message.HasBytes(0, needed)) {
        TRACE_ERR("%s: status record version %d of %d bytes refused", GetName(), int(version), message.GetLength());
        return;
    }
    UWORD const scene = message.GetDataBufferUWORD(1);
    // A version 1 record has no option byte and counts as off; testing the version first also
    // keeps byte 3 from being read there.
    bool const track = version == CURRENT_VERSION && message.GetDataBufferUBYTE(3) != 0;
    if (!IsUserScene(scene) && scene != NO_SCENE) {
        TRACE_ERR("%s: status record with power-up scene %d refused", GetName(), int(scene));
        return;
    }
    if (scene != GetPowerupScene()) {
        SetPowerupScene(scene);
        InformOthersSceneNumber(POWER_UP_SCENE_PARAMETER, scene);
    }
    if (track != GetTrackEmbeddedRecalls()) {
        SetTrackEmbeddedRecalls(track);
        InformOthersByte(TRACK_EMBEDDED_RECALLS_PARAMETER, track ? 1 : 0);
    }
}
