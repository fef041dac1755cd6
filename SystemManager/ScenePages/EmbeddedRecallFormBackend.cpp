/*
 * Joins three threads behind one QObject: the GUI thread keeps the lists and the chosen target,
 * the message-poll thread delivers scenes, headers and failures, and a worker thread runs the loop
 * search. What the poll thread delivers crosses over through queued signals or calls, and the
 * pointers to the network objects are changed under the message-poll lock. initialise() makes
 * those objects for the connected unit and fills the unit list; choosing a target unit swaps the
 * scene-name getter alone, while the intermediate stays with the connected unit. The scene number
 * driver counts from 1, the requests and the search from 0.
 */
#include "SystemManager/ScenePages/EmbeddedRecallFormBackend.h"

#include "Common/Scene.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotContinuousControllerDriver.h"
#include "SystemManager/ScenePages/EmbeddedPatchRecallInt.h"
#include "SystemManager/ScenePages/EmbeddedPatchRecallSceneHeaderGetter.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/QT/TestDottedIPAddress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlEngine>
#include <QThread>

// One loop search, shared by the form and the thread that runs it. The thread never needs the
// form: a form that lets the search go clears form, and the answer then goes nowhere.
struct sLoopSearchJob {
    // Input, limits and result of the search; after the thread has started, the thread alone works
    // with it.
    nEmbeddedRecall::sLoopSearch search;
    // Set on the GUI thread and polled by the search through search.cancel, which points here.
    std::atomic<bool> cancel{false};
    // Set by the thread once its searchers are deleted and its answer is posted; the form's
    // destructor polls it.
    std::atomic<bool> ended{false};
    cEmbeddedRecallFormBackend* form = nullptr;   // touched on the GUI thread only
};

namespace
{
// Raised before a search thread is created and lowered as its last step, so a thread that has not
// begun to run is counted too.
std::atomic<int> gSearchThreadsRunning{0};
// A search let go ends within a few slices of its waits; a form that goes waits that long.
constexpr int LET_GO_WAIT_MS = 10000;
} // namespace

int cEmbeddedRecallFormBackend::SearchThreadsRunning() { return gSearchThreadsRunning.load(); }

namespace
{
constexpr char const* SCENE_NAME_GETTER_NAME = "Embedded Recall Scene Name Getter";

// Turns the index from 0 into the number the user sees: index 11 gives "Preset 12".
QString PresetLabel(int index) { return QString("Preset %1").arg(index + 1); }
} // namespace

cEmbeddedRecallFormBackend::cEmbeddedRecallFormBackend(cSystemManager& systemManager,
                                                       cSceneManagerBackend& sceneManager, QObject* parent)
    : QObject(parent), mSystemManager(systemManager), mSceneManager(sceneManager),
      mEmbeddedRecalls(new QQmlObjectListModel<cEmbeddedRecallInfo>(this)),
      mUnits(new QQmlObjectListModel<cUnitInfo>(this)),
      mDelayDriver(new cQtSignalSlotContinuousControllerDriver(nullptr, 0, MAX_DELAY, false,
                                                               cQtSignalSlotContinuousControllerDriver::QML_POLL_DIVISOR,
                                                               this)),
      mSceneNumberDriver(new cQtSignalSlotContinuousControllerDriver(
          nullptr, 1, NUMBER_OF_USER_SCENES, false, cQtSignalSlotContinuousControllerDriver::QML_POLL_DIVISOR, this))
{
    // Without this the QML engine could take the object for its own and garbage-collect it,
    // although C++ code decides when it goes.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    setObjectName("cEmbeddedPatchRecallForm");
    // The entries at LOCAL_UNIT_INDEX and CUSTOM_IP_INDEX exist from here on, so the initial index
    // 0 is valid before initialise() runs.
    PutFixedEntries();
    connect(mSceneNumberDriver, QOverload<int>::of(&cQtSignalSlotContinuousControllerDriver::ValueChanged), this,
            &cEmbeddedRecallFormBackend::setTargetScene);
    setSceneRange(1, NUMBER_OF_USER_SCENES);
    // Queued, because NewSceneHeader emits it on the message-poll thread while the name property
    // belongs to the GUI thread.
    connect(this, &cEmbeddedRecallFormBackend::SetAddPatchNameSignal, this,
            &cEmbeddedRecallFormBackend::SetAddPatchNameSlot, Qt::QueuedConnection);
    // Queued for the same reason: a dialog must be opened on the GUI thread, not from within
    // message polling.
    connect(this, &cEmbeddedRecallFormBackend::RequestFailedSignal, this,
            &cEmbeddedRecallFormBackend::RequestFailedSlot, Qt::QueuedConnection);
    // Without a finder the list keeps just its two fixed entries.
    if (gMultiUnitFinder) {
        connect(gMultiUnitFinder, &cMultiUnitFinder::UnitFound, this, &cEmbeddedRecallFormBackend::UnitFound);
        connect(gMultiUnitFinder, &cMultiUnitFinder::UnitLost, this, &cEmbeddedRecallFormBackend::UnitLost);
    }
}

cEmbeddedRecallFormBackend::~cEmbeddedRecallFormBackend()
{
    // Copied first, since StopSearch empties mSearchJob and the wait below still needs the job.
    std::shared_ptr<sLoopSearchJob> const job = mSearchJob;
    DeleteNetObjects();
    // The search's objects go before the program's network does.
    QElapsedTimer waited;
    waited.start();
    // The search takes the message-poll lock to delete its searchers, so the thread that destroys
    // the form must not hold that lock here; otherwise the search could not end and the wait would
    // run to its limit.
    while (job && !job->ended && waited.elapsed() < LET_GO_WAIT_MS)
        QThread::msleep(5);
}

void cEmbeddedRecallFormBackend::UnregisterAndDeleteLater()
{
    // Done now rather than in the destructor, so that no network object calls into the form while
    // the deletion waits for the event loop.
    DeleteNetObjects();
    mRetired = true;
    deleteLater();
}

void cEmbeddedRecallFormBackend::DeleteNetObjects()
{
    // The search is let go first and the address test next, both without needing the lock that the
    // two network objects require.
    StopSearch();
    // Deleting the test also clears the QPointer, and deleting a null pointer does nothing, so a
    // repeated call is harmless.
    delete mAddressTest.data();
    cSyscallMessagesPollLocker lock;
    delete mIntermediate;
    // Both pointers are cleared so that later requests see that the objects are gone and a new
    // initialise() makes them again.
    mIntermediate = nullptr;
    delete mSceneNameGetter;
    mSceneNameGetter = nullptr;
}

// ---- target units

void cEmbeddedRecallFormBackend::PutFixedEntries()
{
    // The order of the two entries must match LOCAL_UNIT_INDEX (0) and CUSTOM_IP_INDEX (1). The
    // list has to be empty when this is called.
    sUnit local;
    local.Name = LOCAL_UNIT_ALIAS();
    local.FindString = FIND_STRING;
    sUnit custom;
    custom.Name = CUSTOM_IP_ALIAS();
    mUnits->append(new cUnitInfo(local, mUnits));
    mUnits->append(new cUnitInfo(custom, mUnits));
}

QStringList cEmbeddedRecallFormBackend::unitNames() const
{
    QStringList names;
    for (cUnitInfo const* unit : mUnits->toList())
        names << unit->name();
    return names;
}

bool cEmbeddedRecallFormBackend::Listed(sUnit const& unit) const
{
    for (cUnitInfo const* entry : mUnits->toList())
        if (entry->Unit().IsSameUnit(unit))
            return true;
    return false;
}

// Recognises the connected unit by its name or, failing that, by the path it was reached through,
// which may hold either an address or a name. It keeps that unit from being offered a second time
// beside the fixed first entry.
bool cEmbeddedRecallFormBackend::IsThisUnit(sUnit const& unit) const
{
    if (!mSystemManager.connectedUnitName().isEmpty() && unit.Name == mSystemManager.connectedUnitName())
        return true;
    // The slash is cut off because units carry bare names and addresses: "Stage/" is compared as
    // "Stage". An empty prefix, the unit in this program, matches nothing here.
    QByteArray prefix = ConnectedPathPrefix();
    if (prefix.endsWith('/'))
        prefix.chop(1);
    return !prefix.isEmpty() && (prefix == unit.Address.toString().toUtf8() || prefix == unit.Name.toUtf8());
}

// Rebuilds the list from what the finder knows at this moment; UnitFound and UnitLost keep it up
// to date afterwards.
void cEmbeddedRecallFormBackend::PopulateUnitsCombo()
{
    mFoundUnits = gMultiUnitFinder ? gMultiUnitFinder->GetFoundUnitsOfFindString(FIND_STRING) : QList<sUnit>();
    mUnits->clear();
    // The fixed entries go in again before the found ones, because clear() has removed them too
    // and their indices are constants.
    PutFixedEntries();
    // Listed looks at the list as it grows, so a unit the finder reports twice is added once.
    for (sUnit const& unit : qAsConst(mFoundUnits))
        if (!Listed(unit) && !IsThisUnit(unit))
            mUnits->append(new cUnitInfo(unit, mUnits));
    // The rebuilt list may be shorter than the old one; an index past its end falls back to the
    // local unit.
    if (mCurrentIndex >= mUnits->count())
        setCurrentIndex(LOCAL_UNIT_INDEX);
    emit unitNamesChanged();
}

void cEmbeddedRecallFormBackend::UnitFound(sUnit unit)
{
    // The finder may report units of other find strings, and it may report a unit already listed.
    if (unit.FindString != FIND_STRING || Listed(unit) || IsThisUnit(unit))
        return;
    mUnits->append(new cUnitInfo(unit, mUnits));
    emit unitNamesChanged();
}

// Removes the entry and keeps the choice consistent: if the lost unit was chosen, the form goes
// back to the local unit and its names; if it stood before the chosen one, the index moves down
// with the list.
void cEmbeddedRecallFormBackend::UnitLost(sUnit unit)
{
    QList<cUnitInfo*> const entries = mUnits->toList();
    // Starts at index 2, since the two fixed entries stand for no found unit and must stay.
    for (int i = CUSTOM_IP_INDEX + 1; i < entries.size(); ++i) {
        if (!entries[i]->Unit().IsSameUnit(unit))
            continue;
        if (i == mCurrentIndex) {
            setCurrentIndex(LOCAL_UNIT_INDEX);
            // setCurrentIndex just stores the index; this call drops the lost unit's scene names
            // and fetches the local ones.
            UnitChanged(LOCAL_UNIT_INDEX);
        } else if (i < mCurrentIndex) {
            // With entry 4 chosen and entry 2 lost, the chosen unit moves to 3 when the row is
            // removed.
            setCurrentIndex(mCurrentIndex - 1);   // the same unit stays chosen
        }
        mUnits->remove(i);
        break;
    }
    emit unitNamesChanged();
}

// Stores and announces the index without touching the scene names. newUnitSelected is the call
// that also switches the getter to the unit.
void cEmbeddedRecallFormBackend::setCurrentIndex(int index)
{
    if (index == mCurrentIndex)
        return;
    mCurrentIndex = index;
    emit currentIndexChanged(index);
}

QByteArray cEmbeddedRecallFormBackend::ConnectedPathPrefix() const
{
    char prefix[cSystemManager::UNIT_PATH_BUFFER_SIZE];
    // Asked for an empty object name, the system manager writes just the prefix into the buffer.
    mSystemManager.SetConnectedUnitPath(prefix, "", sizeof prefix);
    return QByteArray(prefix);
}

// Found units are addressed by name, the custom entry by its address, and the local entry by the
// way the connected unit itself is reached. path is left unchanged when the result is false.
bool cEmbeddedRecallFormBackend::UnitPathForEntry(int index, QByteArray& path) const
{
    if (index == LOCAL_UNIT_INDEX) {
        path = ConnectedPathPrefix();
        return true;
    }
    if (index == CUSTOM_IP_INDEX) {
        if (!mSystemManager.isIPAddressValid(mCustomIpAddress))
            return false;
        path = mCustomIpAddress.toUtf8() + '/';
        return true;
    }
    cUnitInfo const* unit = mUnits->at(index);
    if (!unit)
        return false;
    path = unit->name().toUtf8() + '/';
    return true;
}

void cEmbeddedRecallFormBackend::newUnitSelected(int Index)
{
    if (Index < 0 || Index >= mUnits->count())
        return;
    setCurrentIndex(Index);
    UnitChanged(Index);
}

// Switches the scene names to the unit at index: first the old getter goes, then the label falls
// back to the preset number, and then a new getter is made. For a valid custom address that last
// step waits for AddressTestEnded; for an invalid one no getter is made and the number stays.
void cEmbeddedRecallFormBackend::UnitChanged(int index)
{
    setSceneRange(1, NUMBER_OF_USER_SCENES);
    // A test still running for an earlier address has lost its purpose, and its answer must not
    // set up a getter for the new choice.
    delete mAddressTest.data();
    // The names of the unit chosen before go at once: until the new unit's come (or when it
    // cannot be reached) the preset shows its number, never another unit's name for it.
    {
        cSyscallMessagesPollLocker lock;
        delete mSceneNameGetter;
        mSceneNameGetter = nullptr;
    }
    // With no getter present, this puts the plain preset label in place of the old unit's scene
    // name.
    setTargetScene(mSceneNumberDriver->GetNetworkValue());
    if (index == CUSTOM_IP_INDEX && mSystemManager.isIPAddressValid(mCustomIpAddress)) {
        // Tried aside: a silent address takes seconds to give up on.
        mAddressTest = new cTestDottedIPAddress(this, mCustomIpAddress.toStdString());
        // Remembered apart from mCustomIpAddress, which the user may edit while the test runs.
        mAddressTested = mCustomIpAddress;
        connect(mAddressTest.data(), &cTestDottedIPAddress::FinishedSignal, this,
                &cEmbeddedRecallFormBackend::AddressTestEnded, Qt::QueuedConnection);
        mAddressTest->Start();
        return;
    }
    QByteArray path;
    if (UnitPathForEntry(index, path)) {
        ReplaceSceneNameGetter(path);
        // Run again because the getter has changed under an unchanged scene number, so the driver
        // sends no ValueChanged of its own.
        setTargetScene(mSceneNumberDriver->GetNetworkValue());
    }
}

void cEmbeddedRecallFormBackend::AddressTestEnded()
{
    cTestDottedIPAddress* test = mAddressTest.data();
    // The test was deleted by a change of unit or by DeleteNetObjects after its signal had been
    // queued.
    if (!test)
        return;
    bool const reached = test->GetState() == cTestDottedIPAddress::eConnected;
    QString const address = mAddressTested;
    test->deleteLater();
    // Cleared by hand, because the QPointer would go on pointing at the test until the event loop
    // deletes it.
    mAddressTest.clear();
    if (!reached) {
        Report("Unable to contact unit");
        return;
    }
    // The result counts only while the custom entry is still chosen and its text is still the
    // address that was tested.
    if (mCurrentIndex == CUSTOM_IP_INDEX && address == mCustomIpAddress) {
        ReplaceSceneNameGetter(address.toUtf8() + '/');
        setTargetScene(mSceneNumberDriver->GetNetworkValue());
    }
}

void cEmbeddedRecallFormBackend::ReplaceSceneNameGetter(QByteArray const& prefix)
{
    cSyscallMessagesPollLocker lock;
    // The old getter goes before the new one is made because both use the same object name. The
    // lock keeps NewSceneHeader, on the poll thread, from using the pointer during the swap.
    delete mSceneNameGetter;
    mSceneNameGetter = new cEmbeddedPatchRecallSceneHeaderGetter(SCENE_NAME_GETTER_NAME, prefix.constData(), this);
}

// ---- network objects and the host scene

void cEmbeddedRecallFormBackend::initialise()
{
    // May be called repeatedly: existing objects are kept. The getter alone can be missing, for
    // example after an unreachable custom address, and then the intermediate still counts as set
    // up.
    if (!mIntermediate && !mSceneNameGetter)
        CreateIntermediates();
    PopulateUnitsCombo();
}

void cEmbeddedRecallFormBackend::CreateIntermediates()
{
    // Both objects start with the connected unit's prefix: the host scene is always there, and the
    // local unit is the first target.
    QByteArray const prefix = ConnectedPathPrefix();
    cSyscallMessagesPollLocker lock;
    mIntermediate = new cEmbeddedPatchRecallInt(cEmbeddedPatchRecallInt::OBJECT_NAME, this, prefix.constData());
    mSceneNameGetter = new cEmbeddedPatchRecallSceneHeaderGetter(SCENE_NAME_GETTER_NAME, prefix.constData(), this);
    mIntermediate->RequestRefresh();
}

void cEmbeddedRecallFormBackend::setHostScene(int SceneNumberAsInt)
{
    // Scene numbers run from 0 here; the check also keeps the cast to UWORD from turning a
    // negative number into a large one.
    if (!mIntermediate || SceneNumberAsInt < 0 || SceneNumberAsInt >= NUMBER_OF_USER_SCENES)
        return;
    cSyscallMessagesPollLocker lock;
    mIntermediate->SetHostScene(UWORD(SceneNumberAsInt));
}

// Runs on the message-poll thread. The GUI thread gets its own copy, since the scene passed in may
// be changed or gone by the time the queued call runs.
void cEmbeddedRecallFormBackend::GotNewPatch(cScene& scene)
{
    auto copy = std::make_shared<cScene>();
    copy->mSceneHeader = scene.mSceneHeader;
    copy->mSceneData.Copy(scene.mSceneData);
    // The copy goes with the call, also when the form has gone before it runs.
    QMetaObject::invokeMethod(
        this, [this, copy] { GotNewPatchSlot(copy.get()); }, Qt::QueuedConnection);
}

// Replaces the whole list with the recalls found in the scene; a null patch just empties it. The
// rows show preset numbers, because the scene names of the target units are not at hand.
void cEmbeddedRecallFormBackend::GotNewPatchSlot(cScene* patch)
{
    mEmbeddedRecalls->clear();
    if (!patch)
        return;
    for (nEmbeddedRecall::sEmbeddedRecallRecord const& record :
         nEmbeddedRecall::EmbeddedRecallRecords(patch->mSceneData, patch->mSceneData.GetUsedLength())) {
        // For an unknown version the record carries no unit, scene or delay, so there is nothing
        // to show.
        if (record.version != nEmbeddedRecall::RECORD_VERSION) {
            TRACE_ERR("Unknown Embedded Patch Recall Version");
            continue;
        }
        mEmbeddedRecalls->append(
            new cEmbeddedRecallInfo(QString::fromUtf8(record.unit), PresetLabel(record.scene), record.delay));
    }
    // On the way through GotNewPatch the scene lives no longer than this call; a receiver must use
    // it directly and not keep the pointer.
    emit GotNewPatchSignal(patch);
}

// May be called on the message-poll thread; the queued signal carries the text over to the GUI
// thread, where the dialog is shown.
void cEmbeddedRecallFormBackend::RequestFailed(QString const& text) { emit RequestFailedSignal(text); }

void cEmbeddedRecallFormBackend::RequestFailedSlot(QString text) { mSystemManager.showMainDialog(text); }

// For failures noticed on the GUI thread itself: logs the text and shows the dialog at once.
void cEmbeddedRecallFormBackend::Report(QString const& text)
{
    TRACE_ERR("Embedded recalls: %s", text.toUtf8().constData());
    mSystemManager.showMainDialog(text);
}

// ---- target scene and its name

void cEmbeddedRecallFormBackend::setSceneRange(unsigned short first, unsigned short last)
{
    mSceneNumberDriver->setRange(first, last, false);
}

// Falls back to the preset number when there is no getter, the index is out of range, or the
// header has no name or has not arrived. The caller must be on the message-poll thread or hold its
// lock, because the getter is replaced under that lock.
QString cEmbeddedRecallFormBackend::SceneNameFor(int index) const
{
    if (mSceneNameGetter && index >= 0 && index < NUMBER_OF_USER_SCENES) {
        QString const name = mSceneNameGetter->GetSceneHeader(UWORD(index)).GetName().trimmed();
        if (!name.isEmpty())
            return name;
    }
    return PresetLabel(index);
}

// Takes the driver's value, which starts at 1: value 12 selects index 11, shown as its name or as
// "Preset 12".
void cEmbeddedRecallFormBackend::setTargetScene(int value)
{
    // Stored before the name is looked up: a header that arrives afterwards is then compared with
    // the new scene and corrects the label.
    mTargetSceneIndex = value - 1;
    QString name;
    {
        // The getter keeps its headers on the message-poll thread.
        cSyscallMessagesPollLocker lock;
        name = SceneNameFor(mTargetSceneIndex);
    }
    // Called after the lock's scope has ended, so that handlers of the name change do not lengthen
    // the time it is held.
    SetAddPatchNameSlot(name);
}

// Called on the message-poll thread for each header received; headers of scenes other than the
// chosen one change nothing in the form.
void cEmbeddedRecallFormBackend::NewSceneHeader(unsigned short scene)
{
    if (int(scene) == mTargetSceneIndex.load())
        emit SetAddPatchNameSignal(SceneNameFor(scene));
}

void cEmbeddedRecallFormBackend::SetAddPatchNameSlot(QString name) { setSelectedSceneName(name.trimmed()); }

void cEmbeddedRecallFormBackend::setSelectedSceneName(QString const& name)
{
    if (name == mSelectedSceneName)
        return;
    mSelectedSceneName = name;
    emit selectedSceneNameChanged(name);
}

// Stores the trimmed text without contacting the unit. The address is tried when UnitChanged runs
// for the custom entry.
void cEmbeddedRecallFormBackend::setCustomIpAddress(QString const& text)
{
    mCustomIpAddress = text.trimmed();
    emit customIpAddressChanged();
}

bool cEmbeddedRecallFormBackend::unitNameConflict(QString UnitName) const
{
    return UnitName == mSystemManager.connectedUnitName();
}

bool cEmbeddedRecallFormBackend::customAddressIsThisUnit() const
{
    QString const actual = mSystemManager.connectedUnitIPAddressActual();
    // An unknown actual address is empty and must not match an empty input field.
    return !actual.isEmpty() && actual == mCustomIpAddress;
}

// ---- storing and removing

void cEmbeddedRecallFormBackend::storeEmbeddedRecall(int HostSceneNumberAsInt, QString UnitName)
{
    // The display name "Custom" means nothing to a unit, so the recall is stored with the address
    // itself.
    if (UnitName == CUSTOM_IP_ALIAS())
        UnitName = mCustomIpAddress;
    if (!mIntermediate) {
        Report("The embedded recall page is not ready: nothing was added");
        return;
    }
    cSyscallMessagesPollLocker lock;
    // The driver's preset number becomes an index: preset 1 is sent as 0. The delay goes out in
    // the driver's unit of 1/256 s, so 512 means two seconds.
    mIntermediate->storeEmbeddedRecall(HostSceneNumberAsInt, UnitName, UWORD(mSceneNumberDriver->GetNetworkValue() - 1),
                                       mDelayDriver->GetNetworkValue());
}

void cEmbeddedRecallFormBackend::deleteEmbeddedRecall(int HostSceneNumberAsInt, int Index)
{
    // A negative index stands for no row.
    if (Index < 0 || !mIntermediate)
        return;
    cSyscallMessagesPollLocker lock;
    mIntermediate->DeleteEmbeddedPatchRecall(HostSceneNumberAsInt, Index);
}

// ---- loop search

bool cEmbeddedRecallFormBackend::checkForLoops(int HostSceneNumberAsInt, QString UnitName)
{
    if (mSearchJob || HostSceneNumberAsInt < 0 || HostSceneNumberAsInt >= NUMBER_OF_USER_SCENES)
        return false;
    auto job = std::make_shared<sLoopSearchJob>();
    nEmbeddedRecall::sLoopSearch& search = job->search;
    // Copying the limits overwrites the whole structure, so the fields of this search are filled
    // in afterwards.
    search = mSearchLimits;
    search.hostPath = ConnectedPathPrefix();
    search.hostScene = UWORD(HostSceneNumberAsInt);
    search.hostAliases.clear();
    // Other units may store the host under any of these names; the search maps each of them to
    // hostPath, or a way back to the host would go unnoticed.
    for (QString const& name : {mSystemManager.connectedUnitName(), mSystemManager.connectedUnitNameOrAddress(),
                                mSystemManager.connectedUnitIPAddressActual()})
        if (!name.isEmpty())
            search.hostAliases << name.toUtf8() + '/';
    // Points into the job itself; the thread holds a reference to the job, so the flag lives as
    // long as the search can read it.
    search.cancel = &job->cancel;
    job->form = this;

    QByteArray target;
    QByteArray address;   // tried first
    if (UnitName == LOCAL_UNIT_ALIAS()) {
        target = search.hostPath;
    } else if (UnitName == CUSTOM_IP_ALIAS()) {
        if (!mSystemManager.isIPAddressValid(mCustomIpAddress)) {
            TRACE_ERR("Embedded recall loop search: \"%s\" is not an address", mCustomIpAddress.toUtf8().constData());
            // The answer is queued, so the caller has its true result before loopSearchFinished
            // arrives. No thread is started and the form does not become busy.
            QMetaObject::invokeMethod(
                this, [this] { emit loopSearchFinished(nEmbeddedRecall::LS_WARNING); }, Qt::QueuedConnection);
            return true;
        }
        address = mCustomIpAddress.toUtf8();
        target = address + '/';
    } else {
        target = UnitName.toUtf8() + '/';
    }
    // Read here because the driver belongs to the GUI thread; the thread gets the value as a copy.
    UWORD const targetScene = UWORD(mSceneNumberDriver->GetNetworkValue() - 1);

    // The thread waits on the network; only its network objects need the message-poll lock.
    ++gSearchThreadsRunning;
    // The captures are copies and a shared reference to the job, not the form, which may be gone
    // before the thread ends.
    QThread* thread = QThread::create([job, target, targetScene, address]() {
        int status = nEmbeddedRecall::LS_NO_LOOP;
        bool reachable = true;
        if (!address.isEmpty()) {
            cTestDottedIPAddress test(nullptr, address.toStdString());
            test.Start();
            test.WaitUntilFinished();
            reachable = test.GetState() == cTestDottedIPAddress::eConnected;
        }
        if (!reachable) {
            TRACE_ERR("Embedded recall loop search: %s does not answer", address.constData());
            // An unreachable target cannot be searched, which is a warning and not proof that
            // there is no loop.
            status = nEmbeddedRecall::LS_WARNING;
        } else if (!job->cancel) {
            status = nEmbeddedRecall::RunLoopSearch(job->search, target, targetScene);
        }
        // Posted to the application object, which outlives the form. job->form is then read on the
        // GUI thread, where StopSearch clears it, so the two cannot overlap.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [job, status] {
                if (job->form)
                    job->form->LoopSearchEnded(status);
            },
            Qt::QueuedConnection);
        job->ended = true;
        --gSearchThreadsRunning;
    });
    thread->setObjectName("Embedded recall loop search");
    // The thread object has no parent and deletes itself once it has finished.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    mSearchJob = job;
    thread->start();
    emit loopSearchBusyChanged();
    return true;
}

void cEmbeddedRecallFormBackend::LoopSearchEnded(int status)
{
    if (!mSearchJob)
        return;
    // Reset before the signals, so that a handler of loopSearchFinished can start the next search;
    // checkForLoops refuses while a job is held.
    mSearchJob.reset();
    emit loopSearchBusyChanged();
    if (status == nEmbeddedRecall::LS_WARNING)
        TRACE_ERR("Embedded Recall Loop Warning - Not All Units Could Be Reached");
    else if (status == nEmbeddedRecall::LS_LOOP_DETECTED)
        TRACE_ERR("Embedded Recall - Loop Detected");
    else if (status == nEmbeddedRecall::LS_ERROR)
        TRACE_ERR("Embedded Recall - Error searching for recall loops");
    emit loopSearchFinished(status);
}

void cEmbeddedRecallFormBackend::StopSearch()
{
    if (!mSearchJob)
        return;
    // Not waited for: the caller may hold the message-poll lock the search needs to end.
    mSearchJob->cancel = true;
    // An answer already queued finds no form and is dropped; cancel alone would not stop it.
    mSearchJob->form = nullptr;
    mSearchJob.reset();
    if (!mRetired)
        emit loopSearchBusyChanged();
}
