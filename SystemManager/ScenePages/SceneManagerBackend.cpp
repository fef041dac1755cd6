// The scene page's backend: lookups, links, the request engine and its replies, the extras
// and recall-scope requests, and the pickers of the scene page.
#include "SystemManager/ScenePages/SceneManagerBackend.h"

#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/ScenePages/CheckBoxGrid.h"
#include "SystemManager/ScenePages/EmbeddedRecallFormBackend.h"
#include "SystemManager/ScenePages/RecallScopeAreas.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/SoftControls/CustomIPSend.h"

#include <QByteArray>
#include <QMutexLocker>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{
// The handle a lookup brings back when the unit has no such object. The two own-parameter setters
// below also use it as the connection, destination and source of the message they give to
// InformOtherObjects.
constexpr UWORD NO_ONE = 0xFFFF;
// Name changes that follow the first one within this time share a single sceneNamesChanged.
constexpr int NAMES_CHANGED_COLLATION_MS = 50;
constexpr int TRACKS_PER_PAGE = 32;
constexpr int CUSTOM_MIDI_VERSION = 1;

// The order is that of eUnitObject: FoundObject fills the address slots in this order and
// objectMissing picks the name by that index. The custom IP entry has to stay last, because its
// found flag is read as "all lookups done".
char const* const UNIT_OBJECT_NAMES[] = {cSceneManagerBackend::UNIT_SCENE_MANAGER,
                                         cSceneManagerBackend::SCENE_CUSTOM_MIDI,
                                         cSceneManagerBackend::PLAYBACK_MANAGER,
                                         cSceneManagerBackend::CUSTOM_IP_SEND};

// Guarded by the message-poll lock.
cSceneManagerBackend::tSendObserver& ObserverOfNewBackends()
{
    // Each new backend takes its own copy in the constructor, so setting this leaves the backends
    // that already exist as they are.
    static cSceneManagerBackend::tSendObserver observer;
    return observer;
}

// Atomic because the constructor reads it and SetHeaderReadsAtConnection writes it without a lock.
std::atomic<bool> gReadHeadersAtConnection{true};

// Widens raw bytes to the int lists that the signals and the page's properties carry. The caller
// has to have checked that count bytes are there.
QList<int> BytesToList(UBYTE const* bytes, int count)
{
    QList<int> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(bytes[i]);
    return list;
}
}   // namespace

// The rows and sub-backends are created and the signals connected before the first lookup starts,
// since from then on messages can arrive and lead to signals for those rows.
cSceneManagerBackend::cSceneManagerBackend(cSystemManager& systemManager)
    : cQObjectCppOwned(nullptr),
      cSeekObject(NAME, NUMBER_OF_PARAMETERS, true, 0),
      mSystemManager(systemManager),
      mSceneBackends(new QQmlObjectListModel<cSceneBackend>(this))
{
    // With header reading switched off all headers start as valid, so the engine finds none to ask
    // for. A later header change still clears the flag of its scene and gets that one read.
    std::fill(std::begin(mHeaderValid), std::end(mHeaderValid), !gReadHeadersAtConnection.load());
    QList<cSceneBackend*> items;
    items.reserve(NUMBER_OF_SCENES);
    // The position in the model equals the scene number; UpdateSceneInternalSlot and sceneHasData
    // look a row up by it.
    for (int i = 0; i < NUMBER_OF_SCENES; ++i)
        items.append(new cSceneBackend(*this, i, this));
    mSceneBackends->append(items);
    mEmbeddedRecallBackend = new cEmbeddedRecallFormBackend(systemManager, *this, this);
    mSceneNameBackend = new cSceneNameBackend(*this, this);

    // These signals are emitted on the message-poll thread, many of them with mRequestLock held.
    // The queued connection moves the work to the GUI thread and out of the lock; called directly,
    // UpdateSceneInternalSlot would ask for the same lock again through TextChangeOutstanding.
    connect(this, &cSceneManagerBackend::UpdateSceneInternalSignal, this,
            &cSceneManagerBackend::UpdateSceneInternalSlot, Qt::QueuedConnection);
    connect(this, &cSceneManagerBackend::PowerUpSceneNumberInternalSignal, this,
            &cSceneManagerBackend::PowerUpSceneNumberInternalSlot, Qt::QueuedConnection);
    connect(this, &cSceneManagerBackend::gotRecallFilterSignal, this, &cSceneManagerBackend::gotRecallFilterSlot,
            Qt::QueuedConnection);
    connect(this, &cSceneManagerBackend::customMIDIReceivedSignal, this,
            &cSceneManagerBackend::customMIDIReceivedSlot, Qt::QueuedConnection);
    connect(this, &cSceneManagerBackend::customIPReceivedSignal, this, &cSceneManagerBackend::customIPReceivedSlot,
            Qt::QueuedConnection);
    connect(this, &cSceneManagerBackend::playbackInfoReceivedSignal, this,
            &cSceneManagerBackend::playbackInfoReceivedSlot, Qt::QueuedConnection);
    connect(this, &cSceneManagerBackend::LastSceneRecalledInternalSignal, this,
            &cSceneManagerBackend::LastSceneRecalledInternalSlot, Qt::QueuedConnection);
    connect(this, &cSceneManagerBackend::TrackEmbeddedRecallsOptionInternalSignal, this,
            &cSceneManagerBackend::TrackEmbeddedRecallsOptionInternalSlot, Qt::QueuedConnection);
    connect(this, &cSceneManagerBackend::RequestFailedInternalSignal, this,
            &cSceneManagerBackend::RequestFailedInternalSlot, Qt::QueuedConnection);
    connect(this, &cSceneManagerBackend::BusyInternalSignal, this, &cSceneManagerBackend::BusyInternalSlot,
            Qt::QueuedConnection);

    // Holds the engine back while the system manager is still connecting. ConnectionStateSlot
    // clears it once and nothing here sets it again; a backend created at any other time sends as
    // soon as its lookups are done.
    mWaitingForConnection = mSystemManager.ConnectionState() == cSystemManager::CONNECTING;
    connect(&mSystemManager, &cSystemManager::connectionStatusChanged, this, &cSceneManagerBackend::ConnectionStateSlot);
    connect(&mSystemManager, &cSystemManager::isBusyChanged, this, &cSceneManagerBackend::ConnectionStateSlot);

    // Starts the lookup of the first object alone; FoundObject starts each following one when the
    // answer before it is in.
    char path[cSystemManager::UNIT_PATH_BUFFER_SIZE];
    mSystemManager.SetConnectedUnitPath(path, UNIT_SCENE_MANAGER, sizeof path);
    {
        // The default observer is guarded by this lock, and the observer is in place before the
        // first message can be sent.
        cSyscallMessagesPollLocker lock;
        mSendObserver = ObserverOfNewBackends();
        SeekObject(path);
    }
    CreateAssignments();
}

cSceneManagerBackend::~cSceneManagerBackend()
{
    // Taken off under the poll lock, so that no message is being handled while the object is torn
    // down. It has to happen in this body, while the members and the overridden EntrypointMessage
    // still exist.
    cSyscallMessagesPollLocker lock;
    Unregister();
}

void cSceneManagerBackend::UnregisterAndDeleteLater()
{
    // A second call does nothing, so the children are not retired twice.
    if (mRetired)
        return;
    // Signals already queued can still reach their slots before the deferred deletion. The flag
    // keeps those slots from building a new grid set or opening a dialog for a backend on its way
    // out.
    mRetired = true;
    {
        // The embedded recall backend, which holds a reference to this one, goes first and under
        // the same hold of the lock, so no message is handled between the two steps.
        cSyscallMessagesPollLocker lock;
        if (mEmbeddedRecallBackend)
            mEmbeddedRecallBackend->UnregisterAndDeleteLater();
        Unregister();
    }
    // Done after the lock is released, because it emits a signal that page code may react to.
    ReleaseCombinedSafesFiltersBackend();
    deleteLater();
}

void cSceneManagerBackend::CreateAssignments()
{
    // Without a system builder no links are made: lookups and requests still work, but the unit's
    // changes do not arrive by themselves.
    if (!gSystemBuilder)
        return;
    char unit[cSystemManager::UNIT_PATH_BUFFER_SIZE];
    mSystemManager.SetConnectedUnitPath(unit, UNIT_SCENE_MANAGER, sizeof unit);
    // One link between a unit parameter and one of this object's own. unitMethod already includes
    // PARAMETER_BASE, while ownParameter is a bare offset to which the loop below adds it;
    // EntrypointMessage receives the change under that sum.
    struct sLink {
        UWORD unitMethod;
        UWORD ownParameter;
        bool sync;
        bool bothWays;
    };
    // The two links that go both ways are the values the page can set itself, through
    // setPowerUpSceneNumber and setTrackEmbeddedRecallsOption. The header change is the one link
    // without sync: it reports that a scene changed and holds no lasting value, and the first list
    // comes from the header requests instead.
    sLink const links[] = {
        {PARAMETER_BASE + 4, HEADER_CHANGED_PARAMETER, false, false},
        {PARAMETER_BASE + 1, POWER_UP_SCENE_PARAMETER, true, true},
        {PARAMETER_BASE + 5, LAST_SCENE_RECALLED_PARAMETER, true, false},
        {PARAMETER_BASE + 12, TRACK_EMBEDDED_RECALLS_PARAMETER, true, true},
    };
    cSyscallMessagesPollLocker lock;
    for (sLink const& link : links)
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand(unit, link.unitMethod, NAME, UWORD(PARAMETER_BASE + link.ownParameter), link.sync),
            link.bothWays);
}

// ---- lookups

void cSceneManagerBackend::FoundObject(char const* name, UWORD connectionId, UWORD handle)
{
    // Lookups run one at a time, so an answer belongs to the first slot not yet filled and the
    // name serves only the trace. Starting two lookups at once would let their answers land in
    // each other's slot.
    QMutexLocker lock(&mRequestLock);
    int found = 0;
    while (found < UNIT_OBJECTS && mFound[found])
        ++found;
    // An answer after the last slot is filled has no place and is dropped.
    if (found == UNIT_OBJECTS)
        return;
    // A missing object fills its slot too, with NO_ONE as its handle. mFound therefore means "the
    // lookup is answered", not "the object exists", and the chain goes on to the next name.
    mAddresses[found] = {connectionId, handle};
    mFound[found] = true;
    if (handle == NO_ONE)
        TRACE_ERR("%s: the unit has no \"%s\"; its requests are refused", NAME, name);
    if (found + 1 < UNIT_OBJECTS) {
        char path[cSystemManager::UNIT_PATH_BUFFER_SIZE];
        mSystemManager.SetConnectedUnitPath(path, UNIT_OBJECT_NAMES[found + 1], sizeof path);
        // Released before the next lookup starts, so that the FoundObject which answers it can
        // take the lock however soon it comes.
        lock.unlock();
        SeekObject(path);
        return;
    }
    // Reached with the last answer: from here the engine may send what was queued during the
    // lookups, starting with the headers.
    UpdateActiveRequest();
}

bool cSceneManagerBackend::AllLookupsDone()
{
    QMutexLocker lock(&mRequestLock);
    // The custom IP object is looked up last, so its flag implies the three before it.
    return mFound[CUSTOM_IP_OBJECT];
}

// ---- the request engine

void cSceneManagerBackend::ConnectionStateSlot()
{
    // Connected to both the connection and the busy signal, since either may be the last to
    // change: the engine is released at the first moment when the unit is connected and the system
    // manager is no longer busy.
    if (!mSystemManager.connectedToUnit() || mSystemManager.isBusy())
        return;
    // The lock order of this class is the message-poll lock first, then mRequestLock. Taking them
    // the other way round could deadlock against a message being handled, which already holds the
    // first when it asks for the second.
    cSyscallMessagesPollLocker poll;
    QMutexLocker lock(&mRequestLock);
    if (!mWaitingForConnection)
        return;
    mWaitingForConnection = false;
    UpdateActiveRequest();
}

void cSceneManagerBackend::UpdateActiveRequest()
{
    // Nothing could ever answer them: waiting would leave the page busy for good.
    if (mFound[CUSTOM_IP_OBJECT] && mAddresses[SCENE_MANAGER_OBJECT].handle == NO_ONE) {
        RefuseForMissingManager();
        UpdateBusy();
        return;
    }
    // Four conditions hold a request back: another one in flight, lookups unfinished, the
    // connection still coming up, or this object not registered and so unable to receive the
    // answer. The queues keep their content, and busy is still told.
    if (mActiveKind != KIND_NONE || !mFound[CUSTOM_IP_OBJECT] || mWaitingForConnection || !IsRegistered()) {
        UpdateBusy();
        return;
    }
    // Headers go ahead of the user's requests, lowest scene first. With scenes 0 to 4 valid and 5
    // not, the search stops at index 5 and that scene is asked for; when its answer has set the
    // flag, the next call finds the next gap.
    bool const* invalid = std::find(std::begin(mHeaderValid), std::end(mHeaderValid), false);
    if (invalid != std::end(mHeaderValid)) {
        mActiveKind = KIND_HEADER;
        mActiveScene = int(invalid - std::begin(mHeaderValid));
        mActiveSince = std::chrono::steady_clock::now();
        SendSceneRequest(GET_SCENE_HEADER, UWORD(mActiveScene));
    } else {
        SendNextPendingRequest();
    }
    UpdateBusy();
}

void cSceneManagerBackend::RefuseForMissingManager()
{
    // With nothing queued there is nothing to refuse, so a unit without a scene manager is
    // reported only when the user asks for something.
    if (!AnyUserRequestPending())
        return;
    // -1 means "none waiting" in these four slots, as 0 is a valid scene. A new queue has to be
    // emptied here and counted in AnyUserRequestPending, or the page would stay busy for good on
    // such a unit.
    mPendingRecallFilter = mPendingCustomMIDI = mPendingCustomIP = mPendingPlayback = -1;
    mPendingMIDIChanges.clear();
    mPendingIPChanges.clear();
    mPendingPlaybackChanges.clear();
    mPendingNames.clear();
    mPendingDescriptions.clear();
    mPendingStores.clear();
    mPendingDeletes.clear();
    TellManagerMissing();
}

void cSceneManagerBackend::TellManagerMissing()
{
    // Needs mRequestLock, which guards mMissingManagerTold. Both the engine and SendImmediate come
    // here, so the dialog is shown once for the two together.
    QString const text = QStringLiteral("The unit has no %1: presets cannot be changed or read")
                             .arg(QString::fromLatin1(UNIT_SCENE_MANAGER));
    TRACE_ERR("%s: %s; the request is refused", NAME, qPrintable(text));
    // Every refusal reaches the page; the dialog comes once, not at every click.
    emit RequestFailedInternalSignal(text, !mMissingManagerTold);
    mMissingManagerTold = true;
}

void cSceneManagerBackend::EndRequest()
{
    // A reply still held belongs to the request now ending and must not be handed to the next one.
    mHeldReply = sHeldReply();
    // Has to be cleared before UpdateActiveRequest, which sends nothing while a kind is set. That
    // call may start the next request at once and overwrite mActiveScene, so callers copy what
    // they still need and report a failure before they come here.
    mActiveKind = KIND_NONE;
    mActiveRemoval = false;
    mActiveText.clear();
    UpdateActiveRequest();
}

bool cSceneManagerBackend::SendNextPendingRequest()
{
    // Sets up the request before its message is built, as several senders below read mActiveScene.
    // Clearing the removal flag here is what lets SendRecordOrder set it afterwards for this
    // request alone.
    auto activate = [this](int kind, int scene) {
        mActiveKind = kind;
        mActiveScene = scene;
        mActiveRemoval = false;
        mActiveSince = std::chrono::steady_clock::now();
    };
    // Empties the slot as it reads it, so that the same scene can be asked for again while this
    // request is in flight.
    auto takeScene = [](int& pending) {
        int const scene = pending;
        pending = -1;
        return scene;
    };
    // An extra whose unit object is missing is never answered: refused at once.
    auto objectMissing = [this](eUnitObject object, int scene) {
        if (mAddresses[object].handle != NO_ONE)
            return false;
        QString const text = QStringLiteral("Preset %1: the unit has no %2").arg(scene + 1).arg(UNIT_OBJECT_NAMES[object]);
        TRACE_ERR("%s", qPrintable(text));
        emit RequestFailedInternalSignal(text, true);
        return true;
    };

    // Sends the first thing found, in a fixed order: reads, changes of extras, names,
    // descriptions, stores, deletes. Of the changes kept by scene the lowest scene goes first;
    // stores and deletes go in the order they were asked for.
    if (mPendingRecallFilter >= 0) {
        activate(KIND_GET_RECALL_FILTER, takeScene(mPendingRecallFilter));
        SendSceneRequest(GET_RECALL_FILTERS, UWORD(mActiveScene));
        return true;
    }
    // The MIDI string has to be read before the IP message: customIPReceivedSlot announces that
    // both are ready, so the IP answer must be the second one.
    if (mPendingCustomMIDI >= 0) {
        activate(KIND_GET_CUSTOM_MIDI, takeScene(mPendingCustomMIDI));
        SendObjectStatusRequest(UWORD(mActiveScene), SCENE_CUSTOM_MIDI);
        return true;
    }
    if (mPendingCustomIP >= 0) {
        activate(KIND_GET_CUSTOM_IP, takeScene(mPendingCustomIP));
        SendObjectStatusRequest(UWORD(mActiveScene), CUSTOM_IP_SEND);
        return true;
    }
    if (mPendingPlayback >= 0) {
        activate(KIND_GET_PLAYBACK, takeScene(mPendingPlayback));
        SendObjectStatusRequest(UWORD(mActiveScene), PLAYBACK_MANAGER);
        return true;
    }
    // A change of an extra: the first scene's, unless its unit object is missing.
    auto sendChange = [&](auto& pending, eUnitObject object, int kind, auto send) {
        // The change is taken out before the check, so a refused one is gone and the loop moves
        // on. With changes waiting for scenes 3 and 7 and the object missing, both are reported,
        // the result is false and the next kind gets its turn.
        while (!pending.isEmpty()) {
            int const scene = pending.firstKey();
            auto const change = pending.take(scene);
            if (objectMissing(object, scene))
                continue;
            activate(kind, scene);
            (this->*send)(UWORD(scene), change);
            return true;
        }
        return false;
    };
    // The short-circuit keeps this to one request: as soon as one call has sent something, the
    // following ones are not made.
    if (sendChange(mPendingMIDIChanges, CUSTOM_MIDI_OBJECT, KIND_SET_CUSTOM_MIDI,
                   &cSceneManagerBackend::SendCustomMIDIChange) ||
        sendChange(mPendingIPChanges, CUSTOM_IP_OBJECT, KIND_SET_CUSTOM_IP, &cSceneManagerBackend::SendCustomIPChange) ||
        sendChange(mPendingPlaybackChanges, PLAYBACK_OBJECT, KIND_SET_PLAYBACK,
                   &cSceneManagerBackend::SendPlaybackChange))
        return true;
    // The scene counts as active before its text leaves the queue. Both happen under mRequestLock,
    // so TextChangeOutstanding finds the change in one place or the other.
    if (!mPendingNames.isEmpty()) {
        int const scene = mPendingNames.firstKey();
        activate(KIND_SET_NAME, scene);
        mActiveText = mPendingNames.take(scene);
        SendText(SET_SCENE_NAME, UWORD(scene), mActiveText);
        return true;
    }
    if (!mPendingDescriptions.isEmpty()) {
        int const scene = mPendingDescriptions.firstKey();
        activate(KIND_SET_DESCRIPTION, scene);
        mActiveText = mPendingDescriptions.take(scene);
        SendText(SET_SCENE_DESCRIPTION, UWORD(scene), mActiveText);
        return true;
    }
    // Names and descriptions are looked at first, so a rename waiting together with a store of the
    // same scene reaches the unit before the store.
    if (!mPendingStores.isEmpty()) {
        activate(KIND_STORE, mPendingStores.takeFirst());
        SendSceneRequest(STORE_SCENE, UWORD(mActiveScene));
        return true;
    }
    if (!mPendingDeletes.isEmpty()) {
        activate(KIND_DELETE, mPendingDeletes.takeFirst());
        SendSceneRequest(DELETE_SCENE, UWORD(mActiveScene));
        return true;
    }
    return false;
}

bool cSceneManagerBackend::AnyUserRequestPending() const
{
    // Header reads are left out on purpose of meaning: this is what the user asked for and still
    // waits to be sent, and it decides both busy and the refusal for a missing manager.
    return mPendingRecallFilter >= 0 || mPendingCustomMIDI >= 0 || mPendingCustomIP >= 0 || mPendingPlayback >= 0 ||
           !mPendingMIDIChanges.isEmpty() || !mPendingIPChanges.isEmpty() || !mPendingPlaybackChanges.isEmpty() ||
           !mPendingNames.isEmpty() || !mPendingDescriptions.isEmpty() || !mPendingStores.isEmpty() ||
           !mPendingDeletes.isEmpty();
}

void cSceneManagerBackend::UpdateBusy()
{
    // A header read alone does not make the page busy, but a user request waiting behind one does.
    // Reading the list with a store queued gives true; the same read with empty queues gives
    // false.
    bool const busy = (mActiveKind != KIND_NONE && mActiveKind != KIND_HEADER) || AnyUserRequestPending();
    // The engine's own copy, under mRequestLock; mBusy is the GUI thread's. When one user request
    // follows another directly, the value stays true and no signal is sent in between.
    if (busy == mLastToldBusy)
        return;
    mLastToldBusy = busy;
    emit BusyInternalSignal(busy);
}

void cSceneManagerBackend::ActionTick()
{
    // Watches over the request in flight. Until its limit is reached nothing happens; then it
    // either gets the reply that was held for it or is given up, and the engine goes on.
    QMutexLocker lock(&mRequestLock);
    if (mActiveKind == KIND_NONE)
        return;
    // A store has a limit of its own; the other kinds share one.
    int const limit = mActiveKind == KIND_STORE ? mStoreTimeoutMs : mRequestTimeoutMs;
    auto const waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - mActiveSince).count();
    if (waited < limit)
        return;
    if (mHeldReply.held) {
        // Nothing came after it: the request given up was never answered, and the reply held
        // is the answer of the request in flight.
        if (!mGivenUp.isEmpty())
            mGivenUp.removeFirst();
        // Copied out and cleared first, because taking the reply ends the request, which resets
        // mHeldReply and may already send the next one.
        sHeldReply const held = mHeldReply;
        mHeldReply = sHeldReply();
        // Only the method and data are restored: the sender was checked before the reply was held,
        // and TakeReply itself looks at the method and length.
        cTWNetMessage reply(UWORD(held.data.size()));
        reply.SetLength(UWORD(held.data.size()));
        reply.mMethod = held.method;
        if (!held.data.isEmpty())
            std::memcpy(reply.GetDataBuffer(), held.data.constData(), size_t(held.data.size()));
        TakeReply(reply);
        return;
    }
    // Its answer may still come, ahead of the next request's.
    mGivenUp.append(mActiveKind);
    // Bounded, so a unit that stops answering does not grow the list; the oldest entry goes, as
    // its answer is the least likely still to come.
    if (mGivenUp.size() > MAX_GIVEN_UP)
        mGivenUp.removeFirst();
    if (mActiveKind == KIND_HEADER) {
        // One header lost is skipped; a unit that leaves two in a row unanswered answers
        // none, and the rest of the list read is given up rather than waiting out every
        // scene. A later header change reads a scene again.
        int skipped = 0;
        for (int i = 0; i < NUMBER_OF_SCENES; ++i) {
            // Say scene 10 times out with the count at 0: it alone is marked as done. If scene 11
            // times out next, the count is 1 and all headers still open are marked with it. A
            // header received in between puts the count back to 0.
            if (!mHeaderValid[i] && (i == mActiveScene || mHeaderTimeoutsInARow > 0)) {
                mHeaders[i].Reset();
                mHeaderValid[i] = true;
                ++skipped;
            }
        }
        // Raised after the loop, which must see the number of timeouts before this one.
        ++mHeaderTimeoutsInARow;
        QString const text = QStringLiteral("Preset names not received from the unit: %1").arg(skipped);
        TRACE_ERR("%s: header of scene %d not answered within %d ms; %d headers not read", NAME, mActiveScene + 1,
                  limit, skipped);
        // The dialog comes for the first header failure only; later ones are still traced and
        // signalled.
        emit RequestFailedInternalSignal(text, !mHeaderFailureTold);
        mHeaderFailureTold = true;
    } else {
        // The scene is compared because the user may have moved on: if scene 3 times out while the
        // pair for scene 5 is waiting, that IP read belongs to scene 5 and stays.
        if (mActiveKind == KIND_GET_CUSTOM_MIDI && mPendingCustomIP == mActiveScene)
            mPendingCustomIP = -1;   // the editor opens only on both answers
        ReportFailure("was not answered in time", true);
    }
    EndRequest();
}

void cSceneManagerBackend::ReportFailure(char const* why, bool toUser)
{
    // Has to run before EndRequest, since the text is made from the active kind and scene. A
    // refused rename of scene 4 reads "Renaming Preset 5 was refused by the unit". With toUser
    // false it is traced and signalled without a dialog.
    QString const text = QStringLiteral("%1 %2").arg(RequestText(), QString::fromLatin1(why));
    TRACE_ERR("%s: %s", NAME, qPrintable(text));
    emit RequestFailedInternalSignal(text, toUser);
}

QString cSceneManagerBackend::RequestText() const
{
    // Gives the first half of a sentence that ReportFailure completes. Scenes count from 0 inside
    // and from 1 in what the user reads.
    QString const preset = QStringLiteral("Preset %1").arg(mActiveScene + 1);
    switch (mActiveKind) {
    case KIND_HEADER: return QStringLiteral("Reading the header of ") + preset;
    case KIND_GET_RECALL_FILTER: return QStringLiteral("Reading the recall scope of ") + preset;
    case KIND_GET_CUSTOM_MIDI:
    case KIND_GET_CUSTOM_IP: return QStringLiteral("Reading the external control strings of ") + preset;
    case KIND_GET_PLAYBACK: return QStringLiteral("Reading the track playback of ") + preset;
    case KIND_SET_CUSTOM_MIDI:
    case KIND_SET_CUSTOM_IP: return QStringLiteral("Storing the external control strings of ") + preset;
    case KIND_SET_PLAYBACK: return QStringLiteral("Storing the track playback of ") + preset;
    case KIND_SET_NAME: return QStringLiteral("Renaming ") + preset;
    case KIND_SET_DESCRIPTION: return QStringLiteral("Changing the description of ") + preset;
    case KIND_STORE: return QStringLiteral("Storing ") + preset;
    case KIND_DELETE: return QStringLiteral("Deleting ") + preset;
    default: return preset;
    }
}

void cSceneManagerBackend::SetRequestTimeouts(int requestMs, int storeMs)
{
    QMutexLocker lock(&mRequestLock);
    // At least 1 ms, so zero or a negative value cannot make a request expire in the tick it was
    // sent. ActionTick reads the limits afresh, so a change also applies to the request in flight.
    mRequestTimeoutMs = std::max(1, requestMs);
    mStoreTimeoutMs = std::max(1, storeMs);
}

int cSceneManagerBackend::ActiveRequestKind()
{
    QMutexLocker lock(&mRequestLock);
    return mActiveKind;
}

int cSceneManagerBackend::ActiveRequestScene()
{
    // Keeps the scene of the last request after it has ended, so it says something about the
    // present only while ActiveRequestKind is not KIND_NONE.
    QMutexLocker lock(&mRequestLock);
    return mActiveScene;
}

bool cSceneManagerBackend::AllHeadersValid()
{
    // Valid means "not to be asked for": headers the unit refused and headers given up after a
    // timeout count as well.
    QMutexLocker lock(&mRequestLock);
    return std::all_of(std::begin(mHeaderValid), std::end(mHeaderValid), [](bool valid) { return valid; });
}

int cSceneManagerBackend::ValidHeaderCount()
{
    QMutexLocker lock(&mRequestLock);
    return int(std::count(std::begin(mHeaderValid), std::end(mHeaderValid), true));
}

cUnitSceneSafesOrRecallFilter cSceneManagerBackend::RecallFilterBlock()
{
    // Hands out a copy, so the GUI thread can build its grids from it without holding the lock.
    QMutexLocker lock(&mRequestLock);
    return mRecallFilter;
}

bool cSceneManagerBackend::TextChangeOutstanding(int scene, bool name)
{
    // Tells whether the user's text is still queued or unanswered. A header the unit sent before
    // it knew of the rename carries the old name, and without this check it would put that name
    // back into the list.
    QMutexLocker lock(&mRequestLock);
    int const kind = name ? KIND_SET_NAME : KIND_SET_DESCRIPTION;
    return (mActiveKind == kind && mActiveScene == scene) ||
           (name ? mPendingNames.contains(scene) : mPendingDescriptions.contains(scene));
}

// ---- sending (message-poll lock held)

cTWNetMessage& cSceneManagerBackend::Outgoing(eUnitObject object, UWORD method, int length)
{
    // Fills the one message that all engine requests share. The next call overwrites it, so a
    // sender with two messages has to send the first before it asks for the second.
    mOutgoing.SetLength(UWORD(length));
    mOutgoing.mConnectionId = mAddresses[object].connectionId;
    mOutgoing.mDestination = mAddresses[object].handle;
    mOutgoing.mSource = GetHandle();
    mOutgoing.mMethod = method;
    return mOutgoing;
}

void cSceneManagerBackend::SendSceneRequest(UWORD method, UWORD scene)
{
    cTWNetMessage& message = Outgoing(SCENE_MANAGER_OBJECT, method, 2);
    message.SetDataBufferUWORD(scene, 0);
    Send(message);
}

void cSceneManagerBackend::SendObjectStatusRequest(UWORD scene, char const* objectName)
{
    // Layout: scene in bytes 0 and 1, the name's length in byte 2, then the name without a
    // terminator. A name of 10 characters makes 13 bytes.
    int const length = int(std::strlen(objectName));
    cTWNetMessage& message = Outgoing(SCENE_MANAGER_OBJECT, GET_OBJECT_STATUS, 3 + length);
    message.SetDataBufferUWORD(scene, 0);
    message.SetDataBufferUBYTE(UBYTE(length), 2);
    std::memcpy(message.GetDataBuffer() + 3, objectName, size_t(length));
    Send(message);
}

void cSceneManagerBackend::SendText(UWORD method, UWORD scene, QString const& text)
{
    // The length counts UTF-8 bytes, not characters: a name of five letters, one of them an
    // umlaut, has 6 bytes and makes a message of 2 + 6 + 1 = 9, the last being the terminating
    // zero.
    QByteArray const bytes = text.toUtf8();
    cTWNetMessage& message = Outgoing(SCENE_MANAGER_OBJECT, method, 2 + bytes.size() + 1);
    message.SetDataBufferUWORD(scene, 0);
    std::memcpy(message.GetDataBuffer() + 2, bytes.constData(), size_t(bytes.size()));
    message.GetDataBuffer()[2 + bytes.size()] = 0;
    Send(message);
}

void cSceneManagerBackend::SendRecordOrder(UWORD scene, char const* objectName, bool add)
{
    int const nameLength = int(std::strlen(objectName));
    // Room for the scene, the name and its terminator, and for an addition two more bytes sent as
    // zero. With a name of 10 characters a removal has 13 bytes and an addition 15, with the zeros
    // at offsets 13 and 14.
    int const length = 2 + nameLength + 1 + (add ? 2 : 0);
    cTWNetMessage& message = Outgoing(SCENE_MANAGER_OBJECT, add ? ADD_OBJECT_TO_SCENE : REMOVE_OBJECT_FROM_SCENE, length);
    message.SetDataBufferUWORD(scene, 0);
    message.SetDataBufferString(objectName, 2);
    if (add) {
        message.SetDataBufferUBYTE(0, 2 + nameLength + 1);
        message.SetDataBufferUBYTE(0, 2 + nameLength + 2);
    }
    // Remembered because a refused removal is no failure for the user; TakeReply then leaves out
    // the dialog.
    mActiveRemoval = !add;
    Send(message);
}

void cSceneManagerBackend::SendCustomMIDIChange(UWORD scene, QList<int> const& midi)
{
    // A change takes two messages: the value goes to the unit's MIDI object, then the scene
    // manager is told to add that object to the scene or remove it. EntrypointMessage accepts
    // replies from the scene manager alone, so it is the second message whose answer ends the
    // request.
    int const count = std::min(int(midi.size()), MAX_MIDI_BYTES);
    if (midi.size() > MAX_MIDI_BYTES)
        TRACE_ERR("Custom MIDI string too long (%d), truncating", int(midi.size()));
    // One byte of count, then the string: three MIDI bytes make a message of 4.
    cTWNetMessage& value = Outgoing(CUSTOM_MIDI_OBJECT, SET_OBJECT_VALUE, count + 1);
    value.SetDataBufferUBYTE(UBYTE(count), 0);
    for (int i = 0; i < count; ++i)
        value.SetDataBufferUBYTE(UBYTE(midi[i]), 1 + i);
    Send(value);
    // An empty string means the scene shall have none, so the record is removed.
    SendRecordOrder(scene, SCENE_CUSTOM_MIDI, count > 0);
}

void cSceneManagerBackend::SendCustomIPChange(UWORD scene, sCustomIPChange const& change)
{
    sCustomIPMessageForPresets record;
    // Clearing the record also terminates the address: at most kAddressLength - 1 characters are
    // copied below, so at least one zero is left behind them.
    std::memset(&record, 0, sizeof record);
    record.mSendType = change.isTCP ? cIPMessageSenderForPreset::TCP_SEND : cIPMessageSenderForPreset::UDP_SEND;
    QByteArray const address = change.address.toLatin1().left(sCustomIPMessageForPresets::kAddressLength - 1);
    std::memcpy(record.mAddress, address.constData(), size_t(address.size()));
    // Brought into the range of 16 bits first: 70000 becomes 65535, where a plain cast would wrap
    // to 4464.
    record.mPort = UWORD(std::clamp(change.port, 0, 65535));
    int count = change.message.size();
    if (count > MAX_CUSTOM_IP_BYTES) {
        TRACE_ERR("CustomIP string too long (%d), truncating", count);
        count = MAX_CUSTOM_IP_BYTES;
    }
    record.mLength = UWORD(count);
    for (int i = 0; i < count; ++i)
        record.mMessage[i] = UBYTE(change.message[i]);
    // The length allows for 21 bytes besides the message text and has to agree with what
    // PackMessage writes.
    cTWNetMessage& value = Outgoing(CUSTOM_IP_OBJECT, SET_OBJECT_VALUE, 21 + count);
    cCustomIPSend::PackMessage(record, value, 0);
    Send(value);
    // The message text alone decides: with an empty one the record is removed, whatever address
    // and port were given.
    SendRecordOrder(scene, CUSTOM_IP_SEND, count > 0);
}

void cSceneManagerBackend::SendPlaybackChange(UWORD scene, sPlaybackChange const& change)
{
    cTWNetMessage& value = Outgoing(PLAYBACK_OBJECT, PLAYBACK_SCENE_SETTING, 3);
    // The track takes bytes 0 and 1 and the channel byte 2, each limited to what its field can
    // hold.
    value.SetDataBufferUWORD(UWORD(std::clamp(change.track, 0, 65535)), 0);
    value.SetDataBufferUBYTE(UBYTE(std::clamp(change.channel, 0, 255)), 2);
    Send(value);
    // Track 0 stands for "no playback", as in the reply to a refused read, so it removes the
    // record.
    SendRecordOrder(scene, PLAYBACK_MANAGER, change.track != 0);
}

void cSceneManagerBackend::Send(cTWNetMessage& message)
{
    // All requests to the unit pass here, queued and immediate, so the observer sees each one just
    // before it is sent. The poll lock held by the callers guards it. Parameter changes go through
    // InformOtherObjects and are not seen.
    if (mSendObserver)
        mSendObserver(message.mMethod, QByteArray(reinterpret_cast<char const*>(message.GetDataBuffer()), message.GetLength()));
    SyscallSendMessage(message);
}

void cSceneManagerBackend::SetSendObserver(tSendObserver observer)
{
    cSyscallMessagesPollLocker poll;
    mSendObserver = std::move(observer);
}

// Takes effect for backends created afterwards, as the constructor alone reads it.
void cSceneManagerBackend::SetHeaderReadsAtConnection(bool read) { gReadHeadersAtConnection.store(read); }

void cSceneManagerBackend::SetObserverOfNewBackends(tSendObserver observer)
{
    cSyscallMessagesPollLocker poll;
    ObserverOfNewBackends() = std::move(observer);
}

void cSceneManagerBackend::SendImmediate(UWORD method, QByteArray const& data)
{
    // Sends past the engine: nothing is queued, no timeout runs and a failure is not reported. The
    // poll lock is held to the end, so the object cannot be unregistered between the check and the
    // sending.
    cSyscallMessagesPollLocker poll;
    sAddress address;
    {
        QMutexLocker lock(&mRequestLock);
        // Before the manager is found the request is dropped without a word, as there is no queue
        // to keep it in.
        if (!mFound[SCENE_MANAGER_OBJECT] || !IsRegistered())
            return;
        if (mAddresses[SCENE_MANAGER_OBJECT].handle == NO_ONE) {
            TellManagerMissing();
            return;
        }
        // The address is copied so that mRequestLock is free again before the message and the
        // observer are dealt with.
        address = mAddresses[SCENE_MANAGER_OBJECT];
    }
    cTWNetMessage message(UWORD(data.size()));
    message.SetLength(UWORD(data.size()));
    message.mConnectionId = address.connectionId;
    message.mDestination = address.handle;
    message.mSource = GetHandle();
    message.mMethod = method;
    if (!data.isEmpty())
        std::memcpy(message.GetDataBuffer(), data.constData(), size_t(data.size()));
    Send(message);
}

// ---- immediate requests

namespace
{
QByteArray SceneBytes(UWORD scene)
{
    // High byte first: scene 300 is 0x012C and gives the bytes 0x01 and 0x2C.
    QByteArray bytes(2, '\0');
    bytes[0] = char(scene >> 8);
    bytes[1] = char(scene & 0xFF);
    return bytes;
}
}   // namespace

// Goes out at once, even while the list is being read or other requests are waiting.
void cSceneManagerBackend::Recall(UWORD scene) { SendImmediate(PARAMETER_BASE + 0, SceneBytes(scene)); }

void cSceneManagerBackend::undoRecall() { SendImmediate(UNDO_RECALL, QByteArray()); }

void cSceneManagerBackend::SetLocked(UWORD scene, bool locked)
{
    if (scene >= NUMBER_OF_SCENES)
        return;
    // Three bytes: the scene and a 0 or 1. The row keeps its old flag until the unit's next header
    // brings the new one.
    SendImmediate(SET_SCENE_LOCKED, SceneBytes(scene) + QByteArray(1, char(locked ? 1 : 0)));
}

void cSceneManagerBackend::SetUnitSceneSafesOrRecallFilter(int scene, cUnitSceneSafesOrRecallFilter const& block)
{
    if (scene < 0 || scene >= NUMBER_OF_SCENES) {
        TRACE_ERR("%s: recall scope for scene %d refused: no such scene", NAME, scene);
        return;
    }
    // A scratch message that serves only as a buffer for packing. The packing moves offset on, and
    // exactly that many bytes are put behind the scene number.
    cTWNetMessage form{UWORD(cUnitSceneSafesOrRecallFilter::kMessageLength)};
    form.SetLength(UWORD(cUnitSceneSafesOrRecallFilter::kMessageLength));
    int offset = 0;
    block.AddSceneSafesOrRecallFilterToTWNetMessage(form, offset);
    QByteArray data = SceneBytes(UWORD(scene));
    data.append(reinterpret_cast<char const*>(form.GetDataBuffer()), offset);
    SendImmediate(SET_RECALL_FILTERS, data);
}

// ---- queued requests (GUI thread)

void cSceneManagerBackend::SceneStoreAll(UWORD scene)
{
    cSyscallMessagesPollLocker poll;
    QMutexLocker lock(&mRequestLock);
    // Dropped while the manager's lookup is unanswered. A lookup that found no manager passes this
    // check, so that the engine can refuse the request and tell the user. The later lookups need
    // not be done; the queue waits for them.
    if (!mFound[SCENE_MANAGER_OBJECT] || scene >= NUMBER_OF_SCENES)
        return;
    // A store of a scene already waiting would store the same state twice.
    if (!mPendingStores.contains(scene))
        mPendingStores.append(scene);
    UpdateActiveRequest();
}

void cSceneManagerBackend::DeleteScene(UWORD scene)
{
    cSyscallMessagesPollLocker poll;
    QMutexLocker lock(&mRequestLock);
    if (!mFound[SCENE_MANAGER_OBJECT] || scene >= NUMBER_OF_SCENES)
        return;
    // A delete already waiting covers this one too.
    if (!mPendingDeletes.contains(scene))
        mPendingDeletes.append(scene);
    UpdateActiveRequest();
}

void cSceneManagerBackend::SetSceneName(UWORD scene, QString const& name)
{
    cSyscallMessagesPollLocker poll;
    QMutexLocker lock(&mRequestLock);
    if (!mFound[SCENE_MANAGER_OBJECT] || scene >= NUMBER_OF_SCENES)
        return;
    mPendingNames.insert(scene, name);   // the latest text of a scene wins
    UpdateActiveRequest();
}

void cSceneManagerBackend::SetSceneDescription(UWORD scene, QString const& description)
{
    cSyscallMessagesPollLocker poll;
    QMutexLocker lock(&mRequestLock);
    if (!mFound[SCENE_MANAGER_OBJECT] || scene >= NUMBER_OF_SCENES)
        return;
    // Replaces a text of this scene that has not been sent yet, so the unit gets the latest one
    // only.
    mPendingDescriptions.insert(scene, description);
    UpdateActiveRequest();
}

void cSceneManagerBackend::GetRecallFilter(UWORD scene)
{
    cSyscallMessagesPollLocker poll;
    QMutexLocker lock(&mRequestLock);
    // One slot: a newer choice replaces one still waiting. The callers have checked the scene's
    // range.
    mPendingRecallFilter = scene;
    UpdateActiveRequest();
}

void cSceneManagerBackend::requestCustomMIDIAndIPForScene(int sceneIndex)
{
    if (sceneIndex < 0 || sceneIndex >= NUMBER_OF_SCENES)
        return;
    cSyscallMessagesPollLocker poll;
    QMutexLocker lock(&mRequestLock);
    // Both slots are filled under one hold of the lock, so the engine cannot send one read of the
    // pair and miss the other. A pair waiting for another scene is replaced as a whole.
    mPendingCustomMIDI = sceneIndex;
    mPendingCustomIP = sceneIndex;
    UpdateActiveRequest();
}

void cSceneManagerBackend::requestPlaybackInfoForScene(int sceneIndex)
{
    if (sceneIndex < 0 || sceneIndex >= NUMBER_OF_SCENES)
        return;
    cSyscallMessagesPollLocker poll;
    QMutexLocker lock(&mRequestLock);
    // Like the other reads this is a single slot, so of several scenes asked for in quick
    // succession the last one waiting is read.
    mPendingPlayback = sceneIndex;
    UpdateActiveRequest();
}

void cSceneManagerBackend::setCustomMIDIAndIPForScene(int sceneIndex, QList<int> midiString, QString ipAddress,
                                                      bool ipIsTCP, int ipPort, QList<int> ipString)
{
    if (sceneIndex < 0 || sceneIndex >= NUMBER_OF_SCENES)
        return;
    // The page shows the new values at once, without waiting for the unit. The signals are emitted
    // before the locks are taken, so that code reacting to them may call back into this class.
    mCustomMIDIForScene = midiString;
    mCustomIPAddressForScene = ipAddress;
    mCustomIPIsTCPForScene = ipIsTCP;
    mCustomIPPortForScene = ipPort;
    mCustomIPMessageForScene = ipString;
    emit customMIDIForSceneChanged();
    emit customIPForSceneChanged();
    cSyscallMessagesPollLocker poll;
    QMutexLocker lock(&mRequestLock);
    // Kept by scene: a second OK for the same scene replaces what was not sent yet, while changes
    // of other scenes stay queued. The MIDI and IP parts go out as two separate requests.
    mPendingMIDIChanges.insert(sceneIndex, midiString);
    mPendingIPChanges.insert(sceneIndex, {ipAddress, ipIsTCP, ipPort, ipString});
    UpdateActiveRequest();
}

void cSceneManagerBackend::setPlaybackInfoForScene(int sceneIndex, int track, int mode)
{
    if (sceneIndex < 0 || sceneIndex >= NUMBER_OF_SCENES)
        return;
    mPlaybackTrackForScene = track;
    mPlaybackChannelForScene = mode;
    emit playbackInfoForSceneChanged();
    cSyscallMessagesPollLocker poll;
    QMutexLocker lock(&mRequestLock);
    // As with the other extras, an unsent change of the same scene is replaced. The value called
    // mode here is the channel sent to the unit.
    mPendingPlaybackChanges.insert(sceneIndex, {track, mode});
    UpdateActiveRequest();
}

// ---- messages from the unit (message-poll thread)

void cSceneManagerBackend::EntrypointMessage(cTWNetMessage& message)
{
    // Parameter changes from the links come under this object's own parameter numbers. Replies are
    // taken here only if they are the scene manager's; all else, including the replies of other
    // objects, goes to cSeekObject.
    switch (message.mMethod) {
    case PARAMETER_BASE + HEADER_CHANGED_PARAMETER: SceneHeaderChanged(message); return;
    case PARAMETER_BASE + POWER_UP_SCENE_PARAMETER: PowerUpSceneChanged(message); return;
    case PARAMETER_BASE + LAST_SCENE_RECALLED_PARAMETER: LastSceneRecalledChanged(message); return;
    case PARAMETER_BASE + TRACK_EMBEDDED_RECALLS_PARAMETER: TrackEmbeddedRecallsOptionChanged(message); return;
    case M_REPLY_OK:
    case M_REPLY_FAIL: {
        QMutexLocker lock(&mRequestLock);
        // The handle alone would not do, as it is matched together with the connection it belongs
        // to. Replies of the MIDI, IP and playback objects fail this test and so cannot end the
        // request in flight.
        sAddress const& manager = mAddresses[SCENE_MANAGER_OBJECT];
        bool const fromManager = mFound[SCENE_MANAGER_OBJECT] && message.mSource == manager.handle &&
                                 message.mConnectionId == manager.connectionId;
        // Asked first, because the late answer to a request given up arrives ahead of the one now
        // awaited and would otherwise be taken for it.
        if (fromManager && SetAsideAnswerOfGivenUp(message))
            return;
        if (mActiveKind != KIND_NONE && fromManager) {
            TakeReply(message);
            return;
        }
        if (fromManager) {
            // An answer after its request was given up.
            TRACE_ERR("%s: reply %d of %d bytes with no request in flight; ignored", NAME, int(message.mMethod),
                      int(message.GetLength()));
            return;
        }
        break;
    }
    default: break;
    }
    cSeekObject::EntrypointMessage(message);
}

bool cSceneManagerBackend::ReplyLengthFits(int kind, UWORD method, int length) const
{
    // A reply does not say which request it answers, so its length is the one clue. A refusal has
    // no data and therefore fits any kind.
    if (method == M_REPLY_FAIL)
        return length == 0;
    // Headers and recall scopes have a fixed size. The others need at least what their readers
    // fetch without a further check: version and count for MIDI, bytes 0 to 3 for playback, the
    // version for IP. Changes, stores and deletes are answered without data.
    switch (kind) {
    case KIND_HEADER: return length == cSceneHeader::kMessageLength;
    case KIND_GET_RECALL_FILTER: return length == cUnitSceneSafesOrRecallFilter::kMessageLength;
    case KIND_GET_CUSTOM_MIDI: return length >= 2;
    case KIND_GET_PLAYBACK: return length >= 4;
    case KIND_GET_CUSTOM_IP: return length >= 1;
    default: return length == 0;
    }
}

bool cSceneManagerBackend::SetAsideAnswerOfGivenUp(cTWNetMessage& message)
{
    UWORD const method = message.mMethod;
    int const length = message.GetLength();
    // Returns true when the reply is used up here. Say header A was given up and header B is in
    // flight. The first reply fits both and is held. If a second comes, the held one was A's and
    // is dropped, the list is empty, and the second goes to B. If none comes, ActionTick gives the
    // held one to B.
    while (!mGivenUp.isEmpty()) {
        // Oldest first, which relies on the unit answering in the order it was asked.
        int const late = mGivenUp.first();
        if (mHeldReply.held) {
            // A second reply: the one held was the late answer of the oldest request given up.
            TRACE_ERR("%s: late reply %d of %d bytes to a request given up (kind %d); ignored", NAME,
                      int(mHeldReply.method), int(mHeldReply.data.size()), late);
            mHeldReply = sHeldReply();
            mGivenUp.removeFirst();
            continue;
        }
        if (!ReplyLengthFits(late, method, length)) {
            mGivenUp.removeFirst();   // never answered
            continue;
        }
        // It fits the request given up but not the one in flight, or nothing is in flight: it can
        // only be the late answer.
        if (mActiveKind == KIND_NONE || !ReplyLengthFits(mActiveKind, method, length)) {
            TRACE_ERR("%s: late reply %d of %d bytes to a request given up (kind %d); ignored", NAME, int(method),
                      length, late);
            mGivenUp.removeFirst();
            return true;
        }
        // It fits both, so the decision is put off. The bytes are copied, as the message itself is
        // gone after this call.
        mHeldReply.held = true;
        mHeldReply.method = method;
        mHeldReply.data = QByteArray(reinterpret_cast<char const*>(message.GetDataBuffer()), length);
        return true;
    }
    // No request given up is left that could claim the reply, so it belongs to the one in flight.
    return false;
}

void cSceneManagerBackend::TakeReply(cTWNetMessage& message)
{
    // Expects a request in flight and mRequestLock held. A reply that does not fit changes
    // nothing; the request goes on waiting until another reply or its time limit.
    if (!ReplyLengthFits(mActiveKind, message.mMethod, message.GetLength())) {
        TRACE_ERR("%s: reply %d of %d bytes does not answer the request in flight (kind %d, scene %d); ignored", NAME,
                  int(message.mMethod), int(message.GetLength()), mActiveKind, mActiveScene + 1);
        return;
    }
    bool const ok = message.mMethod == M_REPLY_OK;
    switch (mActiveKind) {
    case KIND_HEADER:
        if (ok)
            GotSceneHeader(message);
        else
            SceneHeaderDoesNotExist();
        return;
    case KIND_GET_RECALL_FILTER:
        if (ok) {
            GotRecallFilter(message);
        } else {
            ReportFailure("was refused by the unit", true);
            EndRequest();
        }
        return;
    case KIND_GET_CUSTOM_MIDI:
        if (ok) {
            GotCustomMIDIString(message);
        } else {
            // A refusal is taken as "this scene has no MIDI string": no failure is reported, the
            // page gets an empty list, and the IP read that was queued with it follows.
            EndRequest();
            emit customMIDIReceivedSignal(QList<int>());
        }
        return;
    case KIND_GET_PLAYBACK:
        if (ok) {
            GotPlaybackInfo(message);
        } else {
            // Track 0 tells the page that the scene has no playback.
            EndRequest();
            emit playbackInfoReceivedSignal(0, 0);
        }
        return;
    case KIND_GET_CUSTOM_IP:
        if (ok) {
            GotCustomIPInfo(message);
        } else {
            // An empty message still completes the pair, so the editor opens for a scene without
            // external control.
            EndRequest();
            emit customIPReceivedSignal(QString(), false, 0, QList<int>());
        }
        return;
    // The changes, stores and deletes, whose answer is a plain yes or no. The header to be read
    // back has to be marked before EndRequest, which looks for the next request and finds it
    // there.
    default:
        // A removal of a record the scene does not hold is refused and harmless.
        if (!ok)
            ReportFailure("was refused by the unit", !mActiveRemoval);
        // A refused text is read back, so that the list shows what the unit holds.
        if (!ok && (mActiveKind == KIND_SET_NAME || mActiveKind == KIND_SET_DESCRIPTION) && mActiveScene >= 0 &&
            mActiveScene < NUMBER_OF_SCENES)
            mHeaderValid[mActiveScene] = false;
        EndRequest();
        return;
    }
}

void cSceneManagerBackend::GotSceneHeader(cTWNetMessage& message)
{
    // Kept in a local, since EndRequest may already have put the next request's scene into
    // mActiveScene.
    int const scene = mActiveScene;
    if (scene < 0 || scene >= NUMBER_OF_SCENES) {
        EndRequest();
        return;
    }
    cSceneHeader& header = mHeaders[scene];
    // A header that cannot be unpacked is emptied and still marked valid below; otherwise the
    // engine would ask for it again without end. Its row is left as it was.
    if (!header.UnpackTWNetMessage(message)) {
        header.Reset();
    } else {
        emit UpdateSceneInternalSignal(scene, header.GetName(), header.GetDescription(),
                                       header.GetFlag(cSceneHeader::LOCKED), header.GetFlag(cSceneHeader::HAS_DATA),
                                       header.GetFlag(cSceneHeader::HAS_EMBEDDED_RECALL),
                                       header.GetFlag(cSceneHeader::HAS_EXTERNAL_CONTROL),
                                       header.GetFlag(cSceneHeader::HAS_PLAYBACK),
                                       header.GetFlag(cSceneHeader::ALL_FILTERS_SET));
    }
    // Before EndRequest, or the same header would be requested again at once.
    mHeaderValid[scene] = true;
    mHeaderTimeoutsInARow = 0;
    EndRequest();
}

void cSceneManagerBackend::SceneHeaderDoesNotExist()
{
    // The unit's refusal is a full answer: the header is emptied and counts as read, so the list
    // goes on to the next scene.
    if (mActiveScene >= 0 && mActiveScene < NUMBER_OF_SCENES) {
        mHeaders[mActiveScene].Reset();
        mHeaderValid[mActiveScene] = true;
    }
    EndRequest();
}

void cSceneManagerBackend::GotRecallFilter(cTWNetMessage& message)
{
    int offset = 0;
    // Unpacked into a local block, so that a message that cannot be read leaves the scope loaded
    // before untouched.
    cUnitSceneSafesOrRecallFilter block;
    if (!block.GetSceneSafesOrRecallFilterFromTWNetMessage(message, offset)) {
        ReportFailure("brought a recall scope that could not be read", true);
        EndRequest();
        return;
    }
    mRecallFilter = block;
    EndRequest();
    // Carries no data: the slot fetches a copy of the block through RecallFilterBlock once it runs
    // on the GUI thread.
    emit gotRecallFilterSignal();
}

void cSceneManagerBackend::GotCustomMIDIString(cTWNetMessage& message)
{
    // These two bytes are there, as ReplyLengthFits asks for at least 2. The announced count is
    // checked against the limit and against what was received before anything is copied: a reply
    // of 10 bytes can bring at most 8.
    int const version = message.GetDataBufferUBYTE(0);
    int const count = message.GetDataBufferUBYTE(1);
    if (version != CUSTOM_MIDI_VERSION)
        TRACE_ERR("GotCustomMIDIString - Mismatched version numbers: %d", version);
    else if (count > MAX_MIDI_BYTES)
        TRACE_ERR("Length %d greater max allowed MIDI string length", count);
    else if (!message.HasBytes(2, count))
        TRACE_ERR("GotCustomMIDIString - %d bytes announced, %d received", count, int(message.GetLength()) - 2);
    else {
        QList<int> const midi = BytesToList(message.GetDataBuffer() + 2, count);
        EndRequest();
        emit customMIDIReceivedSignal(midi);
        return;
    }
    // The editor opens on both answers: without this one it would show the string of the scene
    // read before, and its OK would store that string into this scene.
    if (mPendingCustomIP == mActiveScene)
        mPendingCustomIP = -1;
    ReportFailure("brought a MIDI string that could not be read", true);
    EndRequest();
}

void cSceneManagerBackend::GotCustomIPInfo(cTWNetMessage& message)
{
    // Both known versions are accepted; FromMessage is told which one it reads, starting behind
    // the version byte.
    int const version = message.GetDataBufferUBYTE(0);
    sCustomIPMessageForPresets record;
    if (version != 1 && version != 2) {
        TRACE_ERR("GotCustomIPMessage - Mismatched version numbers: %d", version);
    } else if (cCustomIPSend::FromMessage(message, 1, version, record)) {
        QString const address = QString::fromLatin1(record.mAddress);
        QList<int> const bytes = BytesToList(record.mMessage, record.mLength);
        bool const tcp = record.mSendType == cIPMessageSenderForPreset::TCP_SEND;
        int const port = record.mPort;
        EndRequest();
        emit customIPReceivedSignal(address, tcp, port, bytes);
        return;
    }
    // The editor does not open: the user is told why.
    ReportFailure("brought an IP message that could not be read", true);
    EndRequest();
}

void cSceneManagerBackend::GotPlaybackInfo(cTWNetMessage& message)
{
    // ReplyLengthFits has made sure of 4 bytes. The track is in bytes 1 and 2 and the channel in
    // byte 3; byte 0 is not looked at.
    int const track = message.GetDataBufferUWORD(1);
    int const channel = message.GetDataBufferUBYTE(3);
    EndRequest();
    emit playbackInfoReceivedSignal(track, channel);
}

void cSceneManagerBackend::SceneHeaderChanged(cTWNetMessage& message)
{
    if (!message.HasBytes(0, 2)) {
        TRACE_ERR("%s: header change of %d bytes ignored", NAME, int(message.GetLength()));
        return;
    }
    UWORD const scene = message.GetDataBufferUWORD(0);
    if (scene >= NUMBER_OF_SCENES)
        return;
    QMutexLocker lock(&mRequestLock);
    // The message names the scene, not its new content, so the header is read again. Several
    // changes before the engine gets to it end in a single read.
    mHeaderValid[scene] = false;
    UpdateActiveRequest();
}

void cSceneManagerBackend::PowerUpSceneChanged(cTWNetMessage& message)
{
    if (!message.HasBytes(0, 2)) {
        TRACE_ERR("%s: power-up scene of %d bytes ignored", NAME, int(message.GetLength()));
        return;
    }
    UWORD const scene = message.GetDataBufferUWORD(0);
    // The unit's NO_SCENE becomes -1 for the page; setPowerUpSceneNumber turns it back.
    emit PowerUpSceneNumberInternalSignal(scene == NO_SCENE ? -1 : int(scene));
}

void cSceneManagerBackend::LastSceneRecalledChanged(cTWNetMessage& message)
{
    if (!message.HasBytes(0, 2)) {
        TRACE_ERR("%s: last scene recalled of %d bytes ignored", NAME, int(message.GetLength()));
        return;
    }
    // Passed on even if it repeats the last one; the slot compares it with the value shown.
    emit LastSceneRecalledInternalSignal(message.GetDataBufferUWORD(0));
}

void cSceneManagerBackend::TrackEmbeddedRecallsOptionChanged(cTWNetMessage& message)
{
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("%s: track-embedded-recalls option of %d bytes ignored", NAME, int(message.GetLength()));
        return;
    }
    emit TrackEmbeddedRecallsOptionInternalSignal(UBYTEToBool(message.GetDataBufferUBYTE(0)));
}

// ---- on the GUI thread

void cSceneManagerBackend::UpdateSceneInternalSlot(int SceneNumber, QString Name, QString Description, bool Locked,
                                                   bool HasData, bool HasEmbeddedRecall, bool HasExternalControl,
                                                   bool HasTrackPlayback, bool HasAllFiltersSet)
{
    // The signal was queued on the message-poll thread; this part runs on the GUI thread, where
    // the row belongs.
    cSceneBackend* scene = mSceneBackends->at(SceneNumber);
    if (!scene)
        return;
    // Whether to keep the user's texts is asked now and not when the header arrived, so a rename
    // made while the signal was waiting is respected too.
    scene->Update(Name, Description, Locked, HasData, HasEmbeddedRecall, HasExternalControl, HasTrackPlayback,
                  HasAllFiltersSet, TextChangeOutstanding(SceneNumber, true),
                  TextChangeOutstanding(SceneNumber, false));
}

void cSceneManagerBackend::PowerUpSceneNumberInternalSlot(int SceneNumber)
{
    // Also ends the circle of the two-way link: a value that comes back equal to the one set from
    // the page is not announced again.
    if (SceneNumber == mPowerUpSceneNumber)
        return;
    mPowerUpSceneNumber = SceneNumber;
    emit powerUpSceneNumberChanged();
}

void cSceneManagerBackend::LastSceneRecalledInternalSlot(int scene)
{
    if (scene == mLastSceneRecalled)
        return;
    mLastSceneRecalled = scene;
    emit lastRecalledSceneNumberSignal();
}

void cSceneManagerBackend::TrackEmbeddedRecallsOptionInternalSlot(bool on)
{
    if (on == mTrackEmbeddedRecallsOption)
        return;
    mTrackEmbeddedRecallsOption = on;
    emit trackEmbeddedRecallsOptionChanged();
}

void cSceneManagerBackend::customMIDIReceivedSlot(QList<int> MIDIString)
{
    // Does not announce the editor as ready; that waits for the IP answer of the same scene.
    mCustomMIDIForScene = MIDIString;
    emit customMIDIForSceneChanged();
}

void cSceneManagerBackend::customIPReceivedSlot(QString DottedAddress, bool IsTCP, int PortNumber, QList<int> Message)
{
    mCustomIPAddressForScene = DottedAddress;
    mCustomIPMessageForScene = Message;
    mCustomIPIsTCPForScene = IsTCP;
    mCustomIPPortForScene = PortNumber;
    emit customIPForSceneChanged();
    // By now the MIDI string is in place: its request went out first, and queued signals to one
    // receiver on one thread are delivered in the order they were emitted.
    emit customMIDIAndIPReady();
}

void cSceneManagerBackend::playbackInfoReceivedSlot(int Track, int Mode)
{
    mPlaybackTrackForScene = Track;
    mPlaybackChannelForScene = Mode;
    emit playbackInfoForSceneChanged();
    emit playbackInfoReady();
}

void cSceneManagerBackend::RequestFailedInternalSlot(QString text, bool toUser)
{
    // A retired backend opens no dialog, but the signal is still emitted for whoever listens.
    if (toUser && !mRetired)
        mSystemManager.showMainDialog(text);
    emit requestFailed(text);
}

void cSceneManagerBackend::BusyInternalSlot(bool busy)
{
    if (busy == mBusy)
        return;
    mBusy = busy;
    emit busyChanged();
}

void cSceneManagerBackend::NotifyOfSceneNamesChanged(int scene)
{
    // Announced at once for the one scene; the signal for the whole list is collated. Names
    // changing at 0, 10 and 40 ms give three of these and one sceneNamesChanged at about 50 ms.
    emit sceneNameChanged(scene);
    if (mNamesChangedCollating)
        return;
    mNamesChangedCollating = true;
    // With this object as the timer's context, the call is dropped if the backend is deleted
    // first.
    QTimer::singleShot(NAMES_CHANGED_COLLATION_MS, this, &cSceneManagerBackend::sceneNamesChangedCollationSlot);
}

void cSceneManagerBackend::sceneNamesChangedCollationSlot()
{
    // Cleared before the signal, so that a name changed in reaction to it starts a new collation
    // instead of being lost.
    mNamesChangedCollating = false;
    emit sceneNamesChanged();
}

bool cSceneManagerBackend::sceneHasData(int index) const
{
    cSceneBackend const* scene = mSceneBackends->at(index);
    return scene && scene->hasData();
}

QObject* cSceneManagerBackend::combinedSafesFiltersBackendObject() const { return mCombinedSafesFiltersBackend; }

QObject* cSceneManagerBackend::embeddedRecallBackendObject() const { return mEmbeddedRecallBackend; }

// ---- own parameters from QML

void cSceneManagerBackend::setPowerUpSceneNumber(int scene)
{
    // Any negative number means "none" and is brought to the one value the comparison below and
    // the page know.
    if (scene < 0)
        scene = -1;
    if (scene == mPowerUpSceneNumber)
        return;
    {
        cSyscallMessagesPollLocker poll;
        // Set under the poll lock and before the others are informed, so the value is already in
        // place when the change comes back. It is kept even if the object is not registered and no
        // message goes out.
        mPowerUpSceneNumber = scene;
        if (IsRegistered()) {
            cTWNetMessage message(2);
            message.SetLength(2);
            message.mConnectionId = NO_ONE;
            message.mDestination = NO_ONE;
            message.mSource = NO_ONE;
            message.mMethod = PARAMETER_BASE + POWER_UP_SCENE_PARAMETER;
            message.SetDataBufferUWORD(scene < 0 ? UWORD(NO_SCENE) : UWORD(scene), 0);
            InformOtherObjects(message);
        }
    }
    // Emitted outside the lock, so that page code reacting to it does not hold up the messages.
    emit powerUpSceneNumberChanged();
}

void cSceneManagerBackend::setTrackEmbeddedRecallsOption(bool on)
{
    if (on == mTrackEmbeddedRecallsOption)
        return;
    {
        // Handled as the power-up scene is: value first, then the linked objects, and the page's
        // signal after the lock is released.
        cSyscallMessagesPollLocker poll;
        mTrackEmbeddedRecallsOption = on;
        if (IsRegistered()) {
            cTWNetMessage message(1);
            message.SetLength(1);
            message.mConnectionId = NO_ONE;
            message.mDestination = NO_ONE;
            message.mSource = NO_ONE;
            message.mMethod = PARAMETER_BASE + TRACK_EMBEDDED_RECALLS_PARAMETER;
            message.SetDataBufferUBYTE(BoolToUBYTE(on), 0);
            InformOtherObjects(message);
        }
    }
    emit trackEmbeddedRecallsOptionChanged();
}

// ---- recall scope

void cSceneManagerBackend::setSafesFiltersFromScene(int chosenScene)
{
    if (chosenScene < 0 || chosenScene >= NUMBER_OF_SCENES)
        return;
    // The old grids go before the new scope is asked for. Until the answer has built new ones
    // there is nothing to apply, so an early OK cannot write the former scene's scope.
    ReleaseCombinedSafesFiltersBackend();
    GetRecallFilter(UWORD(chosenScene));
}

void cSceneManagerBackend::applySafesFiltersToScene(int chosenScene)
{
    if (!mCombinedSafesFiltersBackend)
        return;
    // Into a fresh block, as Copy To collects, so that flags no grid shows are kept out of the
    // recall whichever scene's filter was loaded last; the set goes, so a second OK sends nothing.
    cUnitSceneSafesOrRecallFilter block;
    nRecallScope::ApplyAllFilters(*mCombinedSafesFiltersBackend, block);
    SetUnitSceneSafesOrRecallFilter(chosenScene, block);
    ReleaseCombinedSafesFiltersBackend();
}

void cSceneManagerBackend::gotRecallFilterSlot()
{
    // The signal may have been queued before the backend was retired; a grid set built now would
    // belong to a page that is closing.
    if (mRetired)
        return;
    // Answers to two reads may follow each other, so a set may be there already and is replaced.
    ReleaseCombinedSafesFiltersBackend();
    mCombinedSafesFiltersBackend = nRecallScope::CreateGridSet(mSystemManager, RecallFilterBlock(), this);
    emit combinedSafesFiltersBackendChanged();
}

void cSceneManagerBackend::ReleaseCombinedSafesFiltersBackend()
{
    if (!mCombinedSafesFiltersBackend)
        return;
    // The order matters: the property is emptied and announced first, so bindings let go of the
    // grids, and the deletion is deferred for code that is still using them.
    cCombinedSafesFiltersBackend* grids = mCombinedSafesFiltersBackend;
    mCombinedSafesFiltersBackend = nullptr;
    emit combinedSafesFiltersBackendChanged();
    grids->deleteLater();
}

// ---- pickers

QObject* cSceneManagerBackend::CreateSceneSelection(QString const& title, int gridType, int current, bool offerNone,
                                                    bool noneActive, bool allScenes, bool multiple)
{
    // QML owns what an invokable hands it without a parent.
    return mSystemManager.createSceneGridSelection(title, this, gridType, current, offerNone, noneActive, allScenes,
                                                   multiple);
}

QObject* cSceneManagerBackend::createUnitStartupSceneGridSelection()
{
    // "None" is offered and marked as the current choice while no power-up scene is set.
    return CreateSceneSelection(QStringLiteral("Select Preset"), STARTUP_SCENE_GRID, mPowerUpSceneNumber, true,
                                mPowerUpSceneNumber < 0, false, false);
}

QObject* cSceneManagerBackend::createFilterCopyFromGridSelection()
{
    // A single choice, which comes back through gridItemChosen and loads that scene's recall
    // scope.
    return CreateSceneSelection(QStringLiteral("Select Preset to copy Recall Scope from"), FILTER_COPY_GRID, -1, false,
                                false, true, false);
}

QObject* cSceneManagerBackend::createFilterCopyToGridSelection()
{
    // Shares its grid type with the picker above without a clash: several choices come back
    // through gridItemsChosen, which applies the scope instead of loading one.
    return CreateSceneSelection(QStringLiteral("Select Presets to apply current Recall Scope to"), FILTER_COPY_GRID,
                                -1, false, false, true, true);
}

QObject* cSceneManagerBackend::createTrackGridSelection()
{
    // The tracks as the playback page lists them: each item's name and unique index.
    struct sTrack {
        QString name;
        int uniqueIndex;
    };
    QList<sTrack> tracks;
    // Read through named properties. If the playback backend, its list or the expected type is
    // missing, list is null, the loop is skipped and the picker offers no tracks.
    QObject const* playback = mSystemManager.audioPlaybackBackend();
    auto* list = playback ? qobject_cast<QQmlObjectListModelBase*>(playback->property("trackList").value<QObject*>())
                          : nullptr;
    for (int i = 0; list && i < list->count(); ++i)
        if (QObject const* track = list->get(i))
            tracks.append({track->property("name").toString(), track->property("uniqueIndex").toInt()});

    int const count = tracks.size();
    // Rounds up: 32 tracks need (32 - 1) / 32 + 1 = 1 page and 33 need 2. Zero is handled apart,
    // since the formula would give it one page.
    int const pages = count == 0 ? 0 : (count - 1) / TRACKS_PER_PAGE + 1;
    int initialTab = 0;
    // Opens the picker on the page with the current track. The position in the list decides, not
    // the unique index: the track at position 40 is on tab 40 / 32 = 1, the second one. If none
    // matches, the first tab is shown.
    for (int k = 0; k < count; ++k) {
        if (tracks[k].uniqueIndex == mPlaybackTrackForScene) {
            initialTab = k / TRACKS_PER_PAGE;
            break;
        }
    }
    auto* picker = new cGridSelectionTabsBackend(nullptr, TRACK_GRID, cGridSelectionTabsBackend::SINGLE_SELECTION,
                                                 QStringLiteral("Select track"), this, initialTab,
                                                 QStringLiteral("Select None"), true, 0, 0, 200, 100);
    for (int p = 1; p <= pages; ++p) {
        cGridSelectionBackend* grid = picker->AddGrid(QStringLiteral("Page %1").arg(p), 4, 200, 30, QString(), true);
        // With 40 tracks page 2 covers positions 32 to 39; the minimum stops a last page that is
        // not full at the end of the list.
        for (int k = TRACKS_PER_PAGE * (p - 1); k < std::min(TRACKS_PER_PAGE * p, count); ++k) {
            sTrack const& track = tracks[k];
            grid->AddItem(QStringLiteral("%1: %2").arg(track.uniqueIndex).arg(track.name), false, true,
                          track.uniqueIndex == mPlaybackTrackForScene, track.uniqueIndex, 0, true);
        }
    }
    return picker;
}

void cSceneManagerBackend::gridItemChosen(int gridType, int param1, int)
{
    // The grid type given when the picker was created tells what the choice is for.
    switch (gridType) {
    case STARTUP_SCENE_GRID: setPowerUpSceneNumber(param1); break;
    case TRACK_GRID: emit trackPopupSelectedItem(param1); break;
    case FILTER_COPY_GRID:
        // Checked before the present grids are released, so a choice that is no scene leaves them
        // as they are.
        if (param1 < 0 || param1 >= NUMBER_OF_SCENES)
            return;
        ReleaseCombinedSafesFiltersBackend();
        GetRecallFilter(UWORD(param1));
        break;
    default: break;
    }
}

void cSceneManagerBackend::gridItemsChosen(int, QList<int> scenes)
{
    // Without loaded grids there is no scope to copy.
    if (!mCombinedSafesFiltersBackend)
        return;
    // Collected once and sent to each chosen scene, so all get the same scope. The grids stay,
    // unlike after applySafesFiltersToScene, and can still be applied to the scene being edited. A
    // number out of range is refused by the setter, and the rest still go out.
    cUnitSceneSafesOrRecallFilter block;
    nRecallScope::ApplyAllFilters(*mCombinedSafesFiltersBackend, block);
    for (int scene : qAsConst(scenes))
        SetUnitSceneSafesOrRecallFilter(scene, block);
}
