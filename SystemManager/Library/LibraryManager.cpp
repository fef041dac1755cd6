/*
 * Keeps the lists of factory, user and archive entries, and runs stores and recalls against the
 * connected unit as chains of messages. A store looks up each mapped object, asks for its status
 * and writes the file after the last one; a recall loads the file first, then looks up each path
 * and sends the kept payload there. Replies move the chain on through a state and two cursors
 * guarded by mLock, messages go out after that lock is released, and a timer ends a chain that
 * stalls. Archives are unpacked on a worker thread and taken over on the manager's own.
 */
#include "SystemManager/Library/LibraryManager.h"

#include "Common/FileLocations.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <algorithm>

namespace
{
using namespace nLibraryEntryType;

QString const NAME_IN_USE_TEXT = QStringLiteral("Name already in use");
QString const INVALID_NAME_TEXT = QStringLiteral("Invalid file name");
QString const BUSY_TEXT = QStringLiteral("Library action request while one is still ongoing - ignored");
QString const NO_FILE_TEXT = QStringLiteral("Unable to locate file");
// These four headings end in a line break, so the reason appended to them starts on a line of its
// own in the dialog.
QString const STORE_FAILED_TEXT = QStringLiteral("Library store failed\n");
QString const RECALL_FAILED_TEXT = QStringLiteral("Library recall failed\n");
QString const EXPORT_FAILED_TEXT = QStringLiteral("Library export failed\n");
QString const IMPORT_FAILED_TEXT = QStringLiteral("Library import failed\n");
QString const NO_ANSWER_TEXT = QStringLiteral("The unit did not answer");

// What a step decided to send, sent once the manager's own lock is released.
struct sSend {
    // NONE lets a step that has nothing to send go through Perform() like the others. A lookup
    // uses only path; the status requests use the connection and handle, and SET_STATUS also the
    // payload.
    enum eKind { NONE, LOOKUP, GET_STATUS, SET_STATUS } kind = NONE;
    QByteArray path;
    UWORD connectionId = INVALID_CONNECTION_ID;
    UWORD handle = INVALID_HANDLE;
    QByteArray payload;
};

// Orders by name, and puts a user entry before a factory entry of the same name. Names compare by
// character code, so "Zed" comes before "alpha". The casts need lists that hold nothing but
// cLibraryEntry objects.
bool EntryLess(QObject* a, QObject* b)
{
    auto* x = static_cast<cLibraryEntry*>(a);
    auto* y = static_cast<cLibraryEntry*>(b);
    if (x->name() != y->name())
        return x->name() < y->name();
    return x->isUserEntry() && !y->isUserEntry();
}

QString EntryFileName(QString const& name) { return name + QLatin1String(nLibraryFile::EXTENSION); }

// A name that stays a file name in its folder: the pages check names first, but a call
// from elsewhere must not reach outside the library.
bool NameIsSafe(QString const& name)
{
    // The two slashes matter most: with them a name could lead into another folder. The name is
    // trimmed for the blank test only; surrounding spaces otherwise stay part of it.
    static QString const refused = QStringLiteral("/\\<>:\"|?*");
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name)
        if (c.unicode() < 32 || refused.contains(c))
            return false;
    return true;
}

// Sends what a step decided; the message-poll lock is held by the caller (or is the
// dispatching thread's), the manager's own lock is not.
void Perform(cLibraryManager& manager, sSend const& send);
} // namespace

cLibraryManager::cLibraryManager(cSystemManager& systemManager)
    : cSeekObject("SM Library Manager", 0, false, 0), mSystemManager(systemManager)
{
    mStepTimer.setInterval(mStepTimeoutMs);
    connect(&mStepTimer, &QTimer::timeout, this, &cLibraryManager::StepTimedOut);
    // Both signals are emitted in the middle of a step, with mLock held and possibly on the
    // dispatching thread. Queued delivery runs the slots later on the manager's own thread, where
    // the lists may be rebuilt and a dialog shown.
    connect(this, &cLibraryManager::StoreCompleteSignal, this, &cLibraryManager::StoreCompleteSlot,
            Qt::QueuedConnection);
    connect(this, &cLibraryManager::FailureInternalSignal, this, &cLibraryManager::ReportFailure,
            Qt::QueuedConnection);
    updateAll();
}

cLibraryManager::~cLibraryManager()
{
    // An unpack still running is bounded by the archive's caps.
    if (mImportReader)
        mImportReader->wait();
    for (int type = 0; type < NUMBER_OF_LIBRARY_ENTRY_TYPES; ++type)
        Release(mEntryLists[type]);
    // These are the same objects as in mEntryLists, which has just released them, so the list is
    // only emptied.
    mUserEntries.clear();
    Release(mArchiveEntries);
}

void cLibraryManager::UnregisterAndDeleteLater()
{
    {
        // The poll lock is taken before mLock, as in store, recall and the time-out. Taking the
        // two in the opposite order anywhere could deadlock.
        cSyscallMessagesPollLocker poll;
        Unregister();
        QMutexLocker lock(&mLock);
        // Set directly rather than through SetState(), so no busyChanged goes out from a manager
        // that is being taken down.
        mState.store(IDLE);
        mEntryObjects.clear();
        mSeekPaths.clear();
    }
    mStepTimer.stop();
    // The object lives on until the event loop deletes it. An archive that finishes unpacking in
    // that time is dropped by ImportArchiveRead() because of this flag.
    mRetired = true;
    for (int type = 0; type < NUMBER_OF_LIBRARY_ENTRY_TYPES; ++type)
        DeleteEntriesWithoutSignal(type);
    mUserEntries.clear();
    deleteLater();
}

// ---- paths

QString cLibraryManager::UserRoot() { return cFileLocations::UserLibraryPath(); }
QString cLibraryManager::FactoryRoot() { return cFileLocations::FactoryLibraryPath(); }

// The root is joined to the folder name without a separator, so it has to end with one: type 5 and
// "Vocal" give the root followed by "PEQ/Vocal.lbf". The name is not checked here; store, recall,
// rename and delete put it through NameIsSafe() first.
QString cLibraryManager::EntryPath(bool user, int type, QString const& name)
{
    return (user ? UserRoot() : FactoryRoot()) + FolderName(type) + '/' + EntryFileName(name);
}

QByteArray cLibraryManager::UnitPath(QString const& name) const
{
    char path[cSystemManager::UNIT_PATH_BUFFER_SIZE];
    // The temporary Latin-1 array lives until the end of this statement, long enough for the call.
    // Characters outside Latin-1 do not survive the conversion.
    mSystemManager.SetConnectedUnitPath(path, name.toLatin1().constData(), sizeof(path));
    return QByteArray(path);
}

sLibraryLocation cLibraryManager::Location(int input, int zone, int way, bool primaryPEQ) const
{
    sLibraryLocation location;
    location.input = input;
    location.zone = zone;
    location.way = way;
    location.primaryPEQ = primaryPEQ;
    // A negative number means that kind of channel is not meant. The input wins when both are
    // given, and where there is no backend the location keeps its default values.
    if (input >= 0) {
        if (cInputChannelBackend* backend = mSystemManager.inputChannelBackend(input))
            location.stereoLHS = backend->isStereoLHS();
    } else if (zone >= 0) {
        if (cZoneChannelBackend* backend = mSystemManager.zoneChannelBackend(zone)) {
            location.stereoLHS = backend->isStereoLHS();
            location.zoneWays = backend->numberOfXOvers();
        }
    }
    return location;
}

// ---- lists

QList<QObject*> cLibraryManager::libraryEntriesForSelectedType() const { return EntriesOfType(mSelectedType); }

QList<QObject*> cLibraryManager::EntriesOfType(int type) const
{
    // An unknown type gives an empty list, so callers such as libraryEntriesForSelectedType() can
    // pass on a selected type that was never checked.
    return IsValid(type) ? mEntryLists[type] : QList<QObject*>();
}

void cLibraryManager::setSelectedType(int type)
{
    mSelectedType = type;
    emit libraryEntriesChanged();
}

void cLibraryManager::Release(QList<QObject*>& entries)
{
    // deleteLater keeps each entry alive until control is back in the event loop, so a handler
    // still running on one does not lose it underneath. The list itself is empty at once.
    for (QObject* entry : qAsConst(entries))
        entry->deleteLater();
    entries.clear();
}

void cLibraryManager::DeleteEntriesWithoutSignal(int type) { Release(mEntryLists[type]); }

void cLibraryManager::UpdateEntries(int type)
{
    if (!IsValid(type))
        return;
    // From here mUserEntries still points at the released entries of this type. Whoever calls
    // UpdateEntries() must call UpdateAllUserEntries() before returning to the event loop, or
    // those pointers dangle.
    DeleteEntriesWithoutSignal(type);
    QString const extension = QLatin1String(nLibraryFile::EXTENSION);
    // Both roots are read, so a name that exists as a factory and as a user entry appears twice,
    // told apart by isUserEntry.
    for (bool user : {false, true}) {
        QDir const folder((user ? UserRoot() : FactoryRoot()) + FolderName(type));
        if (!folder.exists())
            continue;
        for (QString const& file : folder.entryList(QDir::Files)) {
            if (file.endsWith(extension))
                mEntryLists[type].append(new cLibraryEntry(file.chopped(extension.size()), type, user));
        }
    }
    std::stable_sort(mEntryLists[type].begin(), mEntryLists[type].end(), EntryLess);
    emit libraryEntriesChanged();
}

void cLibraryManager::UpdateAllUserEntries()
{
    // Holds borrowed pointers only; mEntryLists stays the owner, which is why nothing is deleted
    // here.
    mUserEntries.clear();
    for (int type = 0; type < NUMBER_OF_LIBRARY_ENTRY_TYPES; ++type)
        for (QObject* entry : qAsConst(mEntryLists[type]))
            if (static_cast<cLibraryEntry*>(entry)->isUserEntry())
                mUserEntries.append(entry);
    emit userLibraryEntriesChanged();
}

void cLibraryManager::updateAll()
{
    for (int type = 0; type < NUMBER_OF_LIBRARY_ENTRY_TYPES; ++type)
        UpdateEntries(type);
    UpdateAllUserEntries();
}

void cLibraryManager::StoreCompleteSlot(int WhichType)
{
    UpdateEntries(WhichType);
    UpdateAllUserEntries();
}

void cLibraryManager::SelectAll(QList<QObject*> const& entries, bool selected)
{
    for (QObject* entry : entries)
        static_cast<cLibraryEntry*>(entry)->setSelected(selected);
}

// ---- names, rename, delete

QString cLibraryManager::newNameValid(int WhichType, QString Name) const
{
    // An empty answer means the name can be used. The list holds factory entries too, so their
    // names are refused as well; the comparison is case-sensitive.
    for (QObject* entry : EntriesOfType(WhichType))
        if (static_cast<cLibraryEntry*>(entry)->name() == Name)
            return NAME_IN_USE_TEXT;
    static QString const refused = QStringLiteral("/\\<>:\"|?*");
    for (QChar c : Name)
        if ((c.unicode() >= 1 && c.unicode() <= 31) || refused.contains(c))
            return INVALID_NAME_TEXT;
    // Dots alone would name the folder or its parent.
    if (Name == QLatin1String(".") || Name == QLatin1String(".."))
        return INVALID_NAME_TEXT;
    // A blank name is answered with a single space: not empty, so it differs from the answer for a
    // good name, but without visible text.
    if (Name.trimmed().isEmpty() && !Name.contains(QChar(0)))
        return QStringLiteral(" ");
    return QString();
}

void cLibraryManager::renameLibraryEntry(int WhichType, QString OldName, QString NewName)
{
    if (!IsValid(WhichType))
        return;
    if (!NameIsSafe(OldName) || !NameIsSafe(NewName)) {
        TRACE_ERR("Library rename of '%s' to '%s' refused: not a file name", OldName.toLocal8Bit().constData(),
                  NewName.toLocal8Bit().constData());
        mSystemManager.showMainDialog(INVALID_NAME_TEXT, false);
        return;
    }
    QString const from = EntryPath(true, WhichType, OldName);
    QString const to = EntryPath(true, WhichType, NewName);
    // QFile::rename does not overwrite, so a new name that is already taken fails and both files
    // stay. An unchanged name skips the rename, which would otherwise fail against the file
    // itself.
    if (from != to && !QFile::rename(from, to)) {
        TRACE_ERR("Unable to rename library entry %s to %s", from.toLocal8Bit().constData(),
                  to.toLocal8Bit().constData());
        mSystemManager.showMainDialog(QStringLiteral("Unable to rename library entry '%1'").arg(OldName), false);
    }
    // The folder is read again after a failure too, so the list shows what is really on disk.
    UpdateEntries(WhichType);
    UpdateAllUserEntries();
}

void cLibraryManager::deleteLibraryEntry(int WhichType, QString Name)
{
    if (!IsValid(WhichType))
        return;
    if (!NameIsSafe(Name)) {
        TRACE_ERR("Library delete of '%s' refused: not a file name", Name.toLocal8Bit().constData());
        return;
    }
    // The path is built for the user root, so a factory entry of the same name is never removed.
    QString const path = EntryPath(true, WhichType, Name);
    if (!QFile::remove(path)) {
        TRACE_ERR("Unable to delete library entry %s", path.toLocal8Bit().constData());
        mSystemManager.showMainDialog(QStringLiteral("Unable to delete library entry '%1'").arg(Name), false);
    }
    UpdateEntries(WhichType);
    UpdateAllUserEntries();
}

// ---- store and recall

void cLibraryManager::SetState(eOperationState state)
{
    // Callers hold mLock, so a handler connected directly to busyChanged must not wait for that
    // lock. Changes between the two storing states go to mState directly, as the manager stays
    // busy throughout.
    mState.store(state);
    emit busyChanged();
}

void cLibraryManager::DropOperation()
{
    // Answers to the dropped operation may still arrive and must not be taken for answers to the
    // next one. An outstanding lookup is remembered by count, an outstanding status request by its
    // connection and handle; EntrypointMessage() discards both kinds.
    if (mLookupPending) {
        ++mStaleLookups;
        mLookupPending = false;
    }
    if (mState.load() == STORING_STATUS)
        mStaleStatusReplies.append(mAwaitedStatus);
    mAwaitedStatus = sAwaited();
}

void cLibraryManager::EndOperation()
{
    // Clears the object and path lists, so anything still needed from them has to be used or
    // copied before this call. The entry name stays, and StepTimedOut() still logs it afterwards.
    mObjectCursor = 0;
    mPathCursor = 0;
    mSeekPaths.clear();
    mEntryObjects.clear();
    mAwaitedStatus = sAwaited();
    SetState(IDLE);
}

void cLibraryManager::storeLibraryEntry(int InputChannel, int ZoneChannel, int XOverWay, bool isPrimaryPEQ,
                                        int WhichType, QString Name)
{
    if (!IsValid(WhichType)) {
        TRACE_ERR("Library store of '%s': no entry type %d", Name.toLocal8Bit().constData(), WhichType);
        return;
    }
    if (!NameIsSafe(Name)) {
        TRACE_ERR("Library store of '%s' refused: not a file name", Name.toLocal8Bit().constData());
        ReportFailure(STORE_FAILED_TEXT + INVALID_NAME_TEXT);
        return;
    }
    InitiateStoreLibraryEntry(WhichType, Location(InputChannel, ZoneChannel, XOverWay, isPrimaryPEQ), Name);
}

void cLibraryManager::InitiateStoreLibraryEntry(int type, sLibraryLocation const& location, QString const& name)
{
    QVector<sLibraryMappedObject> const mapped = nLibraryMapping::Map(type, location);
    bool mappedNothing = false;
    {
        cSyscallMessagesPollLocker poll;
        sSend send;
        {
            QMutexLocker lock(&mLock);
            // A store takes over from whatever is running, whereas a recall answers that the
            // manager is busy.
            DropOperation();
            mEntryObjects.clear();
            mSeekPaths.clear();
            for (sLibraryMappedObject const& object : mapped) {
                // The two lists grow in step: index i in one belongs to index i in the other. Each
                // object of a store has exactly one path, which is why the store steps can read
                // element 0 without a test.
                mEntryObjects.push_back({object.objectType, QByteArray()});
                mSeekPaths.push_back({UnitPath(object.name)});
            }
            mOperationEntryName = name;
            mOperationEntryType = type;
            mObjectCursor = 0;
            mPathCursor = 0;
            if (mEntryObjects.empty()) {
                // Nothing to ask for: the store is over before it began.
                mappedNothing = true;
                EndOperation();
            } else {
                SetState(STORING_LOOKUP);
                ++mProgress;
                send.kind = sSend::LOOKUP;
                send.path = mSeekPaths[0][0];
            }
        }
        Perform(*this, send);
    }
    // Reported only here, after both locks are released, because it opens a dialog.
    if (mappedNothing) {
        TRACE_ERR("Library store of '%s' (type %d, input %d, zone %d, way %d) names no unit object",
                  name.toLocal8Bit().constData(), type, location.input, location.zone, location.way);
        ReportFailure(STORE_FAILED_TEXT + QStringLiteral("Nothing to store for this channel"));
        return;
    }
    // Taken after the first request went out. The timer compares against this value, so a reply
    // that is already in simply counts as part of the starting point.
    mProgressAtLastCheck = mProgress.load();
    mStepTimer.start(mStepTimeoutMs);
}

QString cLibraryManager::recallLibraryEntry(int InputChannel, int ZoneChannel, int XOverWay, bool isPrimaryPEQ,
                                            int WhichType, QString Name, bool IsUserEntry)
{
    if (!IsValid(WhichType))
        return NO_FILE_TEXT;
    return InitiateRecallLibraryEntry(WhichType, Location(InputChannel, ZoneChannel, XOverWay, isPrimaryPEQ), Name,
                                      IsUserEntry);
}

// Returns the message for a recall that could not start. An empty string means that it is under
// way, or that the file holds nothing that can be applied here.
QString cLibraryManager::InitiateRecallLibraryEntry(int type, sLibraryLocation const& location, QString const& name,
                                                    bool user)
{
    if (mState.load() != IDLE)
        return BUSY_TEXT;
    if (!NameIsSafe(name))
        return NO_FILE_TEXT;
    QString const path = EntryPath(user, type, name);
    if (!QFileInfo(path).isFile())
        return NO_FILE_TEXT;
    QVector<sLibraryMappedObject> const mapped = nLibraryMapping::Map(type, location);
    {
        cSyscallMessagesPollLocker poll;
        sSend send;
        {
            QMutexLocker lock(&mLock);
            // Fills mEntryObjects, so it needs mLock. On an error the lists are left empty and the
            // state is still IDLE, so returning at once leaves nothing to undo.
            QString const error = LoadLibraryFile(path);
            if (!error.isEmpty())
                return error;
            for (sLibraryMappedObject const& object : mapped) {
                // The n-th object of the type in file order (n the way for a crossover).
                int seen = 0;
                // Example: the file holds object types 6, 5, 6 and the mapped object is type 6
                // with occurrence 1. Index 0 matches the type but only raises seen to 1, index 1
                // is another type, and index 2 gets the path.
                for (std::size_t i = 0; i < mEntryObjects.size(); ++i) {
                    if (mEntryObjects[i].objectType != object.objectType)
                        continue;
                    if (seen++ != object.occurrence)
                        continue;
                    mSeekPaths[i].append(UnitPath(object.name));
                    // A partner adds a second path to the same object, so the same payload is sent
                    // to both.
                    if (!object.partnerName.isEmpty())
                        mSeekPaths[i].append(UnitPath(object.partnerName));
                    break;
                }
            }
            // Objects are applied in file order; those with no counterpart here are skipped
            // (the later ones are still applied).
            mObjectCursor = 0;
            mPathCursor = 0;
            while (mObjectCursor < mSeekPaths.size() &&
                   (mSeekPaths[mObjectCursor].isEmpty() || mEntryObjects[mObjectCursor].payload.isEmpty()))
                ++mObjectCursor;
            // Nothing in the file has a place here. The lists are emptied, no state is set and no
            // timer started, and the caller gets the same answer as for a recall that is under
            // way.
            if (mObjectCursor >= mSeekPaths.size()) {
                mObjectCursor = 0;
                mEntryObjects.clear();
                mSeekPaths.clear();
                return QString();
            }
            mOperationEntryType = type;
            mOperationEntryName = name;
            SetState(RECALLING);
            ++mProgress;
            send.kind = sSend::LOOKUP;
            send.path = mSeekPaths[mObjectCursor][0];
        }
        Perform(*this, send);
    }
    mProgressAtLastCheck = mProgress.load();
    mStepTimer.start(mStepTimeoutMs);
    return QString();
}

QString cLibraryManager::LoadLibraryFile(QString const& path)
{
    QString const error = nLibraryFile::Load(path, mEntryObjects);
    mSeekPaths.clear();
    // Each object gets an empty path list, which keeps the indexes of the two lists matched. An
    // object whose list stays empty is skipped by the recall.
    if (error.isEmpty())
        mSeekPaths.resize(mEntryObjects.size());
    else
        TRACE_ERR("Library file %s: %s", path.toLocal8Bit().constData(), error.toLocal8Bit().constData());
    return error;
}

void cLibraryManager::SaveStoreEntry()
{
    QString const path = EntryPath(true, mOperationEntryType, mOperationEntryName);
    QString error;
    if (!nLibraryFile::Save(path, mOperationEntryType, mEntryObjects, error)) {
        TRACE_ERR("Library store of '%s' failed: %s", mOperationEntryName.toLocal8Bit().constData(),
                  error.toLocal8Bit().constData());
        // This runs with mLock held, so the failure goes through the queued signal instead of
        // calling ReportFailure() directly.
        emit FailureInternalSignal(STORE_FAILED_TEXT + QStringLiteral("Unable to write library entry '%1'")
                                                           .arg(mOperationEntryName));
    }
    // Sent after a failed write as well; the slot reads the folder again, so the list follows the
    // disk either way.
    emit StoreCompleteSignal(mOperationEntryType);
}

void cLibraryManager::FoundObject(char const* name, UWORD connectionId, UWORD handle)
{
    // A recall sends the status it found a home for, then looks up the next path.
    sSend send;
    sSend next;
    {
        QMutexLocker lock(&mLock);
        ++mProgress;
        bool const found = connectionId != INVALID_CONNECTION_ID;
        switch (mState.load()) {
        case STORING_LOOKUP:
            if (found) {
                // Recorded before the request is sent, so that the reply can be matched however
                // soon it comes. The cursor stays on this object until then.
                mAwaitedStatus = {connectionId, handle};
                mState.store(STORING_STATUS);
                send.kind = sSend::GET_STATUS;
                send.connectionId = connectionId;
                send.handle = handle;
                break;
            }
            TRACE_ERR("Library store of '%s': no object %s; kept empty", mOperationEntryName.toLocal8Bit().constData(),
                      name);
            AdvanceStoreCursor();
            // The advance may have finished the store and emptied the lists. Only if the state is
            // still STORING_LOOKUP is there a path at the cursor to read.
            if (mState.load() == STORING_LOOKUP) {
                next.kind = sSend::LOOKUP;
                next.path = mSeekPaths[mObjectCursor][0];
            }
            break;
        case RECALLING:
            if (found) {
                send.kind = sSend::SET_STATUS;
                send.connectionId = connectionId;
                send.handle = handle;
                // Copied before the cursor moves on, since the advance below may end the recall
                // and clear the objects. The recall does not wait for an answer to this status;
                // the next lookup follows it straight away.
                send.payload = mEntryObjects[mObjectCursor].payload;
            } else {
                TRACE_ERR("Library recall of '%s': no object %s; skipped",
                          mOperationEntryName.toLocal8Bit().constData(), name);
            }
            AdvanceRecallCursor();
            if (mState.load() == RECALLING) {
                next.kind = sSend::LOOKUP;
                next.path = mSeekPaths[mObjectCursor][mPathCursor];
            }
            break;
        default:
            break;
        }
    }
    // Sent after mLock is released and in this order: the status for the object just found, then
    // the lookup of the next path.
    Perform(*this, send);
    Perform(*this, next);
}

void cLibraryManager::AdvanceStoreCursor()
{
    // Called with mLock held. An object that was not found or refused keeps its place with an
    // empty payload, so the objects after it keep their positions in the file; a recall passes
    // over such an object.
    ++mObjectCursor;
    if (mObjectCursor < mEntryObjects.size()) {
        mState.store(STORING_LOOKUP);
        return;
    }
    // An entry of nothing but empty objects would only stand in for (or replace) a good one.
    bool const anything = std::any_of(mEntryObjects.begin(), mEntryObjects.end(),
                                      [](sLibraryEntryObject const& object) { return !object.payload.isEmpty(); });
    if (anything) {
        // Has to come before EndOperation(), which clears the objects that are written here.
        SaveStoreEntry();
    } else {
        TRACE_ERR("Library store of '%s': no unit object gave its settings; nothing written",
                  mOperationEntryName.toLocal8Bit().constData());
        emit FailureInternalSignal(STORE_FAILED_TEXT + QStringLiteral("The unit gave no settings to store"));
    }
    EndOperation();
}

void cLibraryManager::AdvanceRecallCursor()
{
    // Goes through the paths of one object before moving to the next. With two paths for object 0,
    // none for object 1 and one for object 2, the cursors go from 0/0 to 0/1 to 2/0, and then the
    // recall ends.
    ++mPathCursor;
    if (mObjectCursor < mSeekPaths.size() && int(mPathCursor) < mSeekPaths[mObjectCursor].size())
        return;
    mPathCursor = 0;
    ++mObjectCursor;
    while (mObjectCursor < mSeekPaths.size() &&
           (mSeekPaths[mObjectCursor].isEmpty() || mEntryObjects[mObjectCursor].payload.isEmpty()))
        ++mObjectCursor;
    if (mObjectCursor >= mSeekPaths.size())
        EndOperation();
}

void cLibraryManager::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod != M_REPLY_OK && message.mMethod != M_REPLY_FAIL) {
        cSeekObject::EntrypointMessage(message);
        return;
    }
    if (message.mSource == 0) {
        // A registry's answer to a lookup.
        {
            QMutexLocker lock(&mLock);
            // Each stale lookup uses up one registry answer, so the first answers to arrive are
            // taken to belong to the dropped requests. The lock covers only this count and is free
            // again before the base class handles the answer, as FoundObject() takes it itself.
            if (mStaleLookups > 0) {
                --mStaleLookups;
                return;
            }
        }
        cSeekObject::EntrypointMessage(message);
        return;
    }
    // An object's answer to a status request.
    sSend send;
    {
        QMutexLocker lock(&mLock);
        // Stale replies are tested before the awaited one. If a new store asks the same object
        // again, its first reply is dropped as the old one and its second is used; each reply
        // removes just one record.
        for (int i = 0; i < mStaleStatusReplies.size(); ++i) {
            if (mStaleStatusReplies[i].connectionId == message.mConnectionId &&
                mStaleStatusReplies[i].handle == message.mSource) {
                mStaleStatusReplies.removeAt(i);
                return;
            }
        }
        if (mState.load() != STORING_STATUS || mAwaitedStatus.connectionId != message.mConnectionId ||
            mAwaitedStatus.handle != message.mSource) {
            TRACE_ERR("Library manager: unexpected reply %d from handle %d", message.mMethod, message.mSource);
            return;
        }
        ++mProgress;
        // Cleared at once, so a second reply from the same object is reported as unexpected
        // instead of being added to the next one.
        mAwaitedStatus = sAwaited();
        if (message.mMethod == M_REPLY_OK) {
            // The array makes its own copy of the message's data, so the payload does not depend
            // on the message after this method returns.
            QByteArray const data(reinterpret_cast<char const*>(message.GetDataBuffer()), message.GetLength());
            mEntryObjects[mObjectCursor].payload.append(data);
        } else {
            TRACE_ERR("Library store of '%s': object %s refused its status",
                      mOperationEntryName.toLocal8Bit().constData(), mSeekPaths[mObjectCursor][0].constData());
        }
        AdvanceStoreCursor();
        if (mState.load() == STORING_LOOKUP) {
            send.kind = sSend::LOOKUP;
            send.path = mSeekPaths[mObjectCursor][0];
        }
    }
    Perform(*this, send);
}

void cLibraryManager::ConnectionTerminated(UWORD connectionId, bool lostComms)
{
    cSeekObject::ConnectionTerminated(connectionId, lostComms);
    // Nothing more comes over a closed connection; what runs is ended by its step timer.
    QMutexLocker lock(&mLock);
    mStaleLookups = 0;
    mStaleStatusReplies.clear();
}

void cLibraryManager::StepTimedOut()
{
    // The steps do not stop the timer when a chain ends; the first tick that finds the manager
    // idle does it.
    if (mState.load() == IDLE) {
        mStepTimer.stop();
        return;
    }
    quint64 const progress = mProgress.load();
    // Any progress since the last tick buys another interval. Started at 1, a reply makes it 2:
    // the first tick notes 2, and if the second still reads 2 the chain is ended. A stall is
    // therefore noticed between one and two intervals after the last progress.
    if (progress != mProgressAtLastCheck) {
        mProgressAtLastCheck = progress;
        return;
    }
    mStepTimer.stop();
    bool storing = false;
    QString what;
    {
        cSyscallMessagesPollLocker poll;
        QMutexLocker lock(&mLock);
        // Asked again under the locks, as the last reply may have completed the operation since
        // the first look; there is then no failure to report.
        if (mState.load() == IDLE)
            return;
        // Read before EndOperation() sets the state to IDLE and clears the paths, since the trace
        // and the message below still need both facts.
        storing = mState.load() != RECALLING;
        if (mObjectCursor < mSeekPaths.size() && !mSeekPaths[mObjectCursor].isEmpty())
            what = QString::fromLatin1(mSeekPaths[mObjectCursor][qMin<int>(mPathCursor, mSeekPaths[mObjectCursor].size() - 1)]);
        // Only the request that went unanswered is still expected; older ones are given up.
        mStaleLookups = mLookupPending ? 1 : 0;
        mLookupPending = false;
        mStaleStatusReplies.clear();
        if (mState.load() == STORING_STATUS)
            mStaleStatusReplies.append(mAwaitedStatus);
        // A store that did not complete writes nothing: the entry keeps its old file.
        EndOperation();
    }
    TRACE_ERR("Library %s of '%s' stopped: %s did not answer", storing ? "store" : "recall",
              mOperationEntryName.toLocal8Bit().constData(), what.toLocal8Bit().constData());
    ReportFailure((storing ? STORE_FAILED_TEXT : RECALL_FAILED_TEXT) + NO_ANSWER_TEXT);
}

// ---- archives

void cLibraryManager::exportUserLibraries(QUrl Location)
{
    QString target = Location.isLocalFile() ? Location.toLocalFile() : Location.toString();
    // "Show" becomes "Show.lba"; a name that already ends that way is left as it is.
    if (!target.endsWith(QLatin1String(nLibraryArchive::EXTENSION)))
        target += QLatin1String(nLibraryArchive::EXTENSION);
    QList<nLibraryArchive::sMember> members;
    for (QObject* object : qAsConst(mUserEntries)) {
        auto* entry = static_cast<cLibraryEntry*>(object);
        if (entry->selected())
            members.append({entry->libraryTypeInt(), entry->name(), EntryPath(true, entry->libraryTypeInt(), entry->name())});
    }
    QString error;
    bool const ok = !target.isEmpty() && nLibraryArchive::Export(members, target, error);
    // Cleared for both outcomes and before a dialog is shown.
    mSystemManager.SetIsBusy(false);
    if (!ok) {
        if (error.isEmpty())
            error = QStringLiteral("No file chosen");
        TRACE_ERR("Library export to %s failed: %s", target.toLocal8Bit().constData(), error.toLocal8Bit().constData());
        ReportFailure(EXPORT_FAILED_TEXT + error);
        return;
    }
    mSystemManager.showMainDialog(QStringLiteral("Export complete"), false);
}

void cLibraryManager::setImportArchive(QUrl Location)
{
    QString const archive = Location.isLocalFile() ? Location.toLocalFile() : Location.toString();
    if (mImportReader) {
        TRACE_ERR("Library import of %s ignored: another archive is still being read",
                  archive.toLocal8Bit().constData());
        return;
    }
    // Drops an earlier import first, so its entries and unpacked files are not mixed with those of
    // the new archive.
    clearImportArchive();
    mSystemManager.SetIsBusy(true);
    // The worker touches only this and the archive's own folder; the manager waits for it
    // before it goes. The unpacked archive is taken out of it on the GUI thread, so that it
    // goes (with its folder) when the import is cleared, not when the thread object does.
    auto read = std::make_shared<sImportRead>();
    read->import = std::make_unique<cLibraryArchiveImport>();
    mImportReader = QThread::create([archive, read] {
        // ImportArchiveRead() recognises a failure only by a non-empty text, so a failed unpack
        // must never leave the text empty.
        if (!read->import->Unpack(archive, read->error) && read->error.isEmpty())
            read->error = QStringLiteral("Unable to read %1").arg(QDir::toNativeSeparators(archive));
    });
    mImportReader->setObjectName(QStringLiteral("Library import"));
    // With this as the context the handler runs on the manager's thread, and not at all once the
    // manager is gone. Both connections are made before start(), so even a very short read cannot
    // finish unnoticed. The captured read keeps the result alive until it has been taken over.
    connect(mImportReader, &QThread::finished, this, [this, archive, read] { ImportArchiveRead(archive, *read); });
    connect(mImportReader, &QThread::finished, mImportReader, &QObject::deleteLater);
    mImportReader->start();
    emit importArchiveReadingChanged();
}

void cLibraryManager::ImportArchiveRead(QString const& archive, sImportRead& read)
{
    // Emptied before the signal, so that a new archive can be chosen again. The thread object is
    // deleted through its own finished connection, not here.
    mImportReader = nullptr;
    emit importArchiveReadingChanged();
    mSystemManager.SetIsBusy(false);
    // Held locally first: the early returns below destroy it and so remove the unpacked folder.
    std::unique_ptr<cLibraryArchiveImport> import = std::move(read.import);
    // Read for a unit page that has gone: nothing is offered.
    if (mRetired)
        return;
    if (!read.error.isEmpty()) {
        TRACE_ERR("Library import of %s failed: %s", archive.toLocal8Bit().constData(),
                  read.error.toLocal8Bit().constData());
        ReportFailure(IMPORT_FAILED_TEXT + read.error);
        return;
    }
    mImport = std::move(import);
    mImportFolder = mImport->Folder();
    ReadArchiveEntries();
    if (mArchiveEntries.isEmpty()) {
        TRACE_ERR("Library import of %s: the archive holds no library entries", archive.toLocal8Bit().constData());
        clearImportArchive();
        ReportFailure(IMPORT_FAILED_TEXT + QStringLiteral("The archive holds no library entries"));
        return;
    }
    emit importArchiveReady();
}

void cLibraryManager::ReadArchiveEntries()
{
    if (mImport)
        for (nLibraryArchive::sMember const& member : mImport->Members())
            mArchiveEntries.append(new cLibraryEntry(member.name, member.entryType, true));
    // Sorts by type alone; being stable, it keeps the name order that Members() gives within a
    // type.
    std::stable_sort(mArchiveEntries.begin(), mArchiveEntries.end(), [](QObject* a, QObject* b) {
        return static_cast<cLibraryEntry*>(a)->libraryTypeInt() < static_cast<cLibraryEntry*>(b)->libraryTypeInt();
    });
    emit archiveLibraryEntriesChanged();
}

bool cLibraryManager::importArchiveLibrariesCollide() const
{
    for (QObject* object : mArchiveEntries) {
        auto* entry = static_cast<cLibraryEntry*>(object);
        if (!entry->selected())
            continue;
        // Factory entries of the same name count as a collision too, although the import itself
        // writes only to the user folder.
        for (QObject* other : EntriesOfType(entry->libraryTypeInt()))
            if (static_cast<cLibraryEntry*>(other)->name() == entry->name())
                return true;
    }
    return false;
}

void cLibraryManager::importArchiveLibraries()
{
    QStringList failed;
    for (QObject* object : qAsConst(mArchiveEntries)) {
        auto* entry = static_cast<cLibraryEntry*>(object);
        if (!entry->selected() || !mImport)
            continue;
        // Builds the path again from the same parts that Members() took apart: a Gate entry
        // "Drums" is read from "Libraries/Gate/Drums.lbf" under the import folder.
        QString const source = mImportFolder + '/' + QLatin1String(nLibraryArchive::ROOT_FOLDER) + '/' +
                               entry->libraryType() + '/' + EntryFileName(entry->name());
        QString const destination = EntryPath(true, entry->libraryTypeInt(), entry->name());
        QFile in(source);
        QString error;
        if (!in.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read %1").arg(source);
        } else if (in.size() > nLibraryArchive::MAX_MEMBER_BYTES) {
            error = QStringLiteral("%1 is larger than a library entry can be").arg(source);
        } else if (!QDir().mkpath(QFileInfo(destination).absolutePath())) {
            error = QStringLiteral("cannot create %1").arg(QFileInfo(destination).absolutePath());
        } else {
            // The result shows in error, which is empty on success. An entry that fails is noted
            // by name below and the remaining ones are still imported.
            nLibraryArchive::WriteWhole(destination, in.read(nLibraryArchive::MAX_MEMBER_BYTES), error);
        }
        if (!error.isEmpty()) {
            TRACE_ERR("Library import of '%s': %s", entry->name().toLocal8Bit().constData(),
                      error.toLocal8Bit().constData());
            failed << entry->name();
        }
    }
    // Only now, since the loop needs both the entries and the unpacked files. The lists are read
    // again afterwards to pick up the newly written entries.
    clearImportArchive();
    updateAll();
    mSystemManager.SetIsBusy(false);
    if (!failed.isEmpty()) {
        ReportFailure(IMPORT_FAILED_TEXT + QStringLiteral("Unable to write library entries: ") +
                      failed.join(QStringLiteral(", ")));
        return;
    }
    mSystemManager.showMainDialog(QStringLiteral("Library import complete"), false);
}

void cLibraryManager::clearImportArchive()
{
    // Works the same with no import present: there is nothing to remove, and the change signal
    // still goes out.
    mImport.reset();   // removes the unpacked archive
    Release(mArchiveEntries);
    emit archiveLibraryEntriesChanged();
}

void cLibraryManager::clearUserLibraries()
{
    // Removes the whole user tree, including files that are not library entries. The folders come
    // back when needed, as a store and an import both create the path they write to.
    QDir(UserRoot()).removeRecursively();
    updateAll();
}

// Failures reach the user in the main dialog; the event log has them from the trace that
// each caller files with the details.
void cLibraryManager::ReportFailure(QString const& message) { mSystemManager.showMainDialog(message, false); }

namespace
{
void Perform(cLibraryManager& manager, sSend const& send)
{
    switch (send.kind) {
    case sSend::NONE: return;
    case sSend::LOOKUP: manager.SeekObject(send.path.constData()); return;
    case sSend::GET_STATUS:
    case sSend::SET_STATUS: {
        cTWNetMessage message;
        message.mConnectionId = send.connectionId;
        message.mDestination = send.handle;
        // The manager's own handle is the sender, so the object's reply comes back to
        // EntrypointMessage().
        message.mSource = manager.GetHandle();
        message.mMethod = send.kind == sSend::GET_STATUS ? M_ALL_GET_CURRENT_STORE : M_ALL_SET_CURRENT_STORE;
        // A status request carries no payload, so its length is 0 and the copy below is skipped.
        message.SetLength(static_cast<UWORD>(send.payload.size()));
        if (!send.payload.isEmpty())
            memcpy(message.GetDataBuffer(), send.payload.constData(), static_cast<size_t>(send.payload.size()));
        SyscallSendMessage(message);
        return;
    }
    }
}
} // namespace
