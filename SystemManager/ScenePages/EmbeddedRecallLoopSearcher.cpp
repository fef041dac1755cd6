/*
 * Follows embedded recalls from a target scene, unit by unit, to see whether they lead back to the
 * host scene or to themselves. RunLoopSearch blocks its thread; for each scene a cLoopSearcher
 * looks up the unit's scene manager, downloads the scene and recurses into the recalls found in
 * it. Messages arrive on the message-poll thread and the searching thread waits on a condition, so
 * searchers are made and deleted under the message-poll lock, but the waiting happens without it.
 * All searchers share one sLoopSearch, and the first status other than LS_NO_LOOP ends the search.
 */
#include "SystemManager/ScenePages/EmbeddedRecallLoopSearcher.h"

#include "Common/SceneUploaderDownloader.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace nEmbeddedRecall
{
namespace
{
// The wait wakes at least this often to look at the deadline and the cancel flag, since setting
// the flag wakes nobody.
constexpr int WAIT_SLICE_MS = 50;
constexpr char const* SCENE_MANAGER_NAME = "Unit Scene Manager";
constexpr int RECORD_FIXED_LENGTH = 5;   // version, scene, delay
constexpr int MAX_UNIT_TEXT = 17;        // with its NUL

// Gives each searcher a name of its own: a parent still exists while its child is created, and
// searches can overlap.
std::atomic<int> gSearcherNumber{0};

// A unit path as the log shows it.
QByteArray UnitText(QByteArray const& path) { return path.isEmpty() ? QByteArray("this unit") : path; }
} // namespace

std::atomic<int> cLoopSearcher::mNumberOfPatchLoopSearchers{0};

// Walks records that each start with a two-byte length, high byte first, followed by a
// NUL-terminated object name and its status bytes. Length bytes 1 and 4 mean 260 bytes after the
// length. Damaged recall records are logged and skipped; a record that runs past the end stops the
// walk, because the next one can no longer be found.
QList<sEmbeddedRecallRecord> EmbeddedRecallRecords(cSceneData const& data, ULONG usedLength)
{
    QList<sEmbeddedRecallRecord> records;
    UBYTE const* bytes = data.GetDataBuffer();
    ULONG const end = std::min<ULONG>(usedLength, cSceneData::kCapacity);
    ULONG offset = 0;
    while (offset + 2 <= end) {
        ULONG const length = (ULONG(bytes[offset]) << 8) | bytes[offset + 1];
        ULONG const start = offset + 2;
        // A length of zero marks the end of the records and is not an error.
        if (length == 0 || start + length > end) {
            if (length)
                TRACE_ERR("Scene record at %u runs past the %u bytes received; walk ended", unsigned(offset),
                          unsigned(end));
            break;
        }
        char const* name = reinterpret_cast<char const*>(bytes + start);
        // Bounded by the record, as received data may lack the NUL; a name that fills the whole
        // record is passed over below.
        size_t const nameLength = strnlen(name, length);
        offset = start + length;
        if (nameLength == length || std::strcmp(name, EMBEDDED_SCENE_RECALL_OBJECT_NAME) != 0)
            continue;
        UBYTE const* status = bytes + start + nameLength + 1;
        ULONG const statusLength = length - ULONG(nameLength) - 1;
        sEmbeddedRecallRecord record;
        if (statusLength < 1) {
            TRACE_ERR("Embedded recall record without a status; skipped");
            continue;
        }
        // A record of another version is still returned, with its version alone, so that the
        // caller can decide: the form leaves it out, the search ends with LS_ERROR.
        record.version = status[0];
        if (record.version == RECORD_VERSION) {
            // Room left for the unit text: 19 status bytes leave 14, of which one must be the NUL;
            // 5 or fewer leave none.
            size_t const textRoom = statusLength > RECORD_FIXED_LENGTH ? statusLength - RECORD_FIXED_LENGTH : 0;
            char const* text = reinterpret_cast<char const*>(status + RECORD_FIXED_LENGTH);
            size_t const textLength = textRoom ? strnlen(text, std::min<size_t>(textRoom, MAX_UNIT_TEXT)) : 0;
            // A text length equal to the limit means that no NUL was found within it, so the text
            // is cut off or too long.
            if (textRoom == 0 || textLength == std::min<size_t>(textRoom, MAX_UNIT_TEXT)) {
                TRACE_ERR("Embedded recall record of %u status bytes without its unit text; skipped",
                          unsigned(statusLength));
                continue;
            }
            record.scene = UWORD((status[1] << 8) | status[2]);
            record.delay = UWORD((status[3] << 8) | status[4]);
            record.unit = QByteArray(text, int(textLength));
        }
        records.append(record);
    }
    return records;
}

// Maps each known name of the host to hostPath, so that paths can be compared as plain keys. Other
// paths come back unchanged.
QByteArray sLoopSearch::Canonical(QByteArray const& path) const
{
    if (path == hostPath)
        return hostPath;
    for (QByteArray const& alias : hostAliases)
        if (!alias.isEmpty() && path.compare(alias, Qt::CaseInsensitive) == 0)
            return hostPath;
    return path;
}

// Must not be called with the message-poll lock held, because the replies it waits for are handled
// under that polling.
eLoopSearcherStatus RunLoopSearch(sLoopSearch& search, QByteArray const& targetPath, UWORD targetScene)
{
    search.status = LS_NO_LOOP;
    search.onTheWay.clear();
    search.finished.clear();
    search.scenesFetched = 0;
    search.clock.start();
    QByteArray const target = search.Canonical(targetPath);
    std::unique_ptr<cLoopSearcher> first;
    {
        cSyscallMessagesPollLocker lock;
        first = std::make_unique<cLoopSearcher>(
            QByteArray("Embedded Loop Searcher %1").replace("%1", QByteArray::number(gSearcherNumber++)).constData(),
            search, target, targetScene, 0);
    }
    // The first scene counts as on the way too, so a recall that returns to it is found even when
    // the host is not involved.
    search.onTheWay.insert(qMakePair(target, targetScene));
    first->WaitForGetPatch();
    // Does nothing more if the download or the host check has already set a status.
    first->ExtractScene();
    {
        cSyscallMessagesPollLocker lock;
        first.reset();
    }
    return search.status;
}

cLoopSearcher::cLoopSearcher(char const* name, sLoopSearch& search, QByteArray const& targetPath, UWORD targetScene,
                             int depth)
    : cSeekObject(name, 0, false, 0), mSearch(search), mTargetPath(targetPath), mTargetScene(targetScene),
      mDepth(depth), mDownload(mScene)
{
    ++mNumberOfPatchLoopSearchers;
    // The target is the host scene itself: the loop is known without asking the network, and the
    // wait that follows returns at once.
    if (mTargetPath == mSearch.hostPath && mTargetScene == mSearch.hostScene) {
        Done(LS_LOOP_DETECTED);
        return;
    }
    // Set before the lookup starts, so that an answer is not taken for a spurious one.
    mLookingUp = true;
    SeekObject((mTargetPath + SCENE_MANAGER_NAME).constData());
}

cLoopSearcher::~cLoopSearcher()
{
    // Unregistered first, so that no message reaches the object while its members are being
    // destroyed.
    Unregister();
    --mNumberOfPatchLoopSearchers;
}

// Ends the wait, once. The first call wins, and a status already set in the shared search is not
// overwritten by a later one.
void cLoopSearcher::Done(eLoopSearcherStatus status)
{
    QMutexLocker lock(&mMutex);
    if (mDone)
        return;
    if (status != LS_NO_LOOP && mSearch.status == LS_NO_LOOP)
        mSearch.status = status;
    mDone = true;
    mAwaitingReply = false;
    mDoneCondition.wakeAll();
}

bool cLoopSearcher::IsDone()
{
    QMutexLocker lock(&mMutex);
    return mDone;
}

// Second step, on the message-poll thread: the scene manager has been found, so the scene is
// requested from it. A missing object ends this searcher with a warning.
void cLoopSearcher::FoundObject(char const* name, UWORD connectionId, UWORD handle)
{
    if (!mLookingUp) {
        TRACE_ERR("Spurious SeekObject - FoundObject");
        return;
    }
    mLookingUp = false;
    if (handle == INVALID_HANDLE) {
        TRACE_ERR("Embedded recall loop search: \"%s\" not found", name);
        Done(LS_WARNING);
        return;
    }
    {
        QMutexLocker lock(&mMutex);
        // The wait may have timed out during the lookup; then no scene is requested any more.
        if (mDone)
            return;
        mSceneManagerConnectionId = connectionId;
        mSceneManagerHandle = handle;
        // Set before the request is sent, or an early reply would be dropped.
        mAwaitingReply = true;
        mScene.Reset();
        mDownload.NewScene();
    }
    mSystemMessage.mConnectionId = connectionId;
    mSystemMessage.mDestination = handle;
    mSystemMessage.mMethod = SCENE_MANAGER_DOWNLOAD_SCENE;
    // The request carries just the scene number, two bytes, counted from 0.
    mSystemMessage.SetLength(2);
    mSystemMessage.SetDataBufferUWORD(mTargetScene, 0);
    SyscallSendMessage(mSystemMessage);
}

void cLoopSearcher::EntrypointMessage(cTWNetMessage& message)
{
    bool const fromSceneManager =
        message.mConnectionId == mSceneManagerConnectionId && message.mSource == mSceneManagerHandle;
    // Whatever is not a reply from the scene manager goes to the base class, which also handles
    // the lookup.
    if (mLookingUp || !fromSceneManager || (message.mMethod != M_REPLY_OK && message.mMethod != M_REPLY_FAIL)) {
        cSeekObject::EntrypointMessage(message);
        return;
    }
    QMutexLocker lock(&mMutex);
    if (!mAwaitingReply || mDone)
        return;   // the wait has ended: what comes later is dropped
    // The download refuses replies that do not fit a scene; it ends with the unit's sequence.
    bool const ended = message.mMethod == M_REPLY_FAIL || mDownload.SceneGotInfo(message);
    bool const refused = ended && (message.mMethod == M_REPLY_FAIL || mDownload.TransferFailed());
    bool const complete = ended && !refused;
    // Done locks the same mutex, so keeping it here would deadlock.
    lock.unlock();
    if (refused) {
        TRACE_ERR("Embedded recall loop search: scene %d of \"%s\" could not be fetched", int(mTargetScene) + 1,
                  UnitText(mTargetPath).constData());
        Done(LS_WARNING);
    } else if (complete) {
        Done(LS_NO_LOOP);
    }
}

// Waits until the scene is complete or has failed, or until the fetch time-out, the deadline or a
// cancel. False means the wait was given up and the scene may be incomplete.
bool cLoopSearcher::WaitForGetPatch()
{
    QElapsedTimer waited;
    waited.start();
    QMutexLocker lock(&mMutex);
    while (!mDone) {
        if (waited.elapsed() >= mSearch.fetchTimeoutMs || mSearch.PastDeadline() || mSearch.Cancelled())
            break;
        mDoneCondition.wait(&mMutex, WAIT_SLICE_MS);
    }
    bool const done = mDone;
    if (!done) {
        // Searched as far as it has arrived; later replies are dropped.
        TRACE_ERR("Embedded recall loop search: scene %d of \"%s\" not complete in time; %u bytes searched",
                  int(mTargetScene) + 1, UnitText(mTargetPath).constData(), unsigned(mDownload.ReceivedLength()));
        mTimedOut = true;
        mAwaitingReply = false;
        // From here on replies no longer write to the scene, so ExtractScene can walk it without
        // the lock.
        mDone = true;
    }
    return done;
}

void cLoopSearcher::ExtractScene()
{
    ULONG received;
    {
        QMutexLocker lock(&mMutex);
        // After a time-out this limits the walk to bytes that have really arrived.
        received = std::min(mDownload.ReceivedLength(), mScene.mSceneData.GetUsedLength());
    }
    if (mSearch.status != LS_NO_LOOP)
        return;
    QList<sEmbeddedRecallRecord> const records = EmbeddedRecallRecords(mScene.mSceneData, received);
    for (sEmbeddedRecallRecord const& record : records) {
        if (mSearch.status != LS_NO_LOOP)
            return;
        // The target of such a record is unknown, so the chain cannot be followed further.
        if (record.version != RECORD_VERSION) {
            TRACE_ERR("Unknown Embedded Patch Recall Get/Set Version %d", int(record.version));
            mSearch.status = LS_ERROR;
            return;
        }
        // The local text means the unit that holds this scene, not the host: a scene fetched from
        // "Stage/" recalls another scene of "Stage/".
        QByteArray const path = record.unit == LOCAL_UNIT_TEXT ? mTargetPath : mSearch.Canonical(record.unit + '/');
        DetectPatchLoopOrRecurse(path, record.scene);
    }
    // What did not arrive may hold recalls: not known to be safe.
    if (mTimedOut && mSearch.status == LS_NO_LOOP)
        mSearch.status = LS_WARNING;
}

// Decides what one recall leads to: the host or a scene on the current way is a loop, a finished
// scene needs no second look, and any other scene is fetched and searched in turn.
void cLoopSearcher::DetectPatchLoopOrRecurse(QByteArray const& path, UWORD scene)
{
    auto const key = qMakePair(path, scene);
    if (path == mSearch.hostPath && scene == mSearch.hostScene) {
        mSearch.status = LS_LOOP_DETECTED;
        return;
    }
    if (mSearch.onTheWay.contains(key)) {
        // A loop that does not pass the host: recalling the host would start it for ever.
        TRACE_ERR("Embedded recall loop search: scene %d of \"%s\" recalls itself through others", int(scene) + 1,
                  UnitText(path).constData());
        mSearch.status = LS_LOOP_DETECTED;
        return;
    }
    if (mSearch.finished.contains(key))
        return;
    // The first searcher has depth 0, so a maxDepth of 4 allows depths 0 to 3. scenesFetched
    // leaves out the first scene.
    if (mDepth + 1 >= mSearch.maxDepth || mSearch.scenesFetched >= mSearch.maxScenes || mSearch.PastDeadline() ||
        mSearch.Cancelled()) {
        TRACE_ERR("Embedded recall loop search cut short at scene %d of \"%s\" (depth %d, %d scenes fetched)",
                  int(scene) + 1, UnitText(path).constData(), mDepth + 1, mSearch.scenesFetched);
        mSearch.status = LS_WARNING;
        return;
    }
    ++mSearch.scenesFetched;
    // Marked before the descent, so that deeper levels see this scene as part of their way.
    mSearch.onTheWay.insert(key);
    std::unique_ptr<cLoopSearcher> child;
    {
        cSyscallMessagesPollLocker lock;
        child = std::make_unique<cLoopSearcher>(
            QByteArray("Embedded Loop Searcher %1").replace("%1", QByteArray::number(gSearcherNumber++)).constData(),
            mSearch, path, scene, mDepth + 1);
    }
    child->WaitForGetPatch();
    child->ExtractScene();
    {
        cSyscallMessagesPollLocker lock;
        child.reset();
    }
    // A scene reached by two branches is no loop. If A recalls B and C and both recall D, D is off
    // the way again when C gets there, and finished spares the second fetch.
    mSearch.onTheWay.remove(key);
    mSearch.finished.insert(key);
}
} // namespace nEmbeddedRecall
