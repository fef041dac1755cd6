#pragma once
// The check that refuses an embedded recall which would close a loop of recalls. Starting from
// the scene the new recall targets, each scene is fetched from its unit's "Unit Scene Manager"
// and its "Embedded Scene Recall" records are followed depth first, in record order; reaching
// the host scene again is a loop. The first warning, loop or error ends the search.
//
// Units recall each other freely, so the search keeps the (unit, scene) pairs on its way and
// those it has finished: a pair met again on the way is a loop (the host's recall would never
// end), a finished one is not fetched twice. A depth limit, a limit on the scenes fetched and
// an overall deadline bound it; reaching one is a warning, since the search could not look at
// everything. Fetches wait on the calling thread, which must be neither the GUI thread nor the
// message-poll thread: the replies arrive on the latter.
#include "Common/Scene.h"
#include "Common/SceneUploaderDownloader.h"
#include "TWNet/Core/SeekObject.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QWaitCondition>
#include <atomic>

namespace nEmbeddedRecall
{
Q_NAMESPACE

enum eLoopSearcherStatus {
    LS_NO_LOOP = 0,
    LS_WARNING = 1,         // a unit or scene on the way did not answer, or the search was cut short
    LS_LOOP_DETECTED = 2,
    LS_ERROR = 3,           // a record of another version than 1
};
Q_ENUM_NS(eLoopSearcherStatus)

constexpr char const* LOCAL_UNIT_TEXT = "Local Unit";
constexpr UBYTE RECORD_VERSION = 1;

// One embedded-recall record as a scene carries it.
struct sEmbeddedRecallRecord {
    UBYTE version = 0;
    UWORD scene = 0;
    UWORD delay = 0;
    QByteArray unit;   // "Local Unit", a unit name or a dotted address
};

// The records named "Embedded Scene Recall" in the first usedLength bytes of the scene data, in
// their order. A record too short for its fields is reported and skipped; one of another
// version is returned with its version only.
QList<sEmbeddedRecallRecord> EmbeddedRecallRecords(cSceneData const& data, ULONG usedLength);

// What one search shares between its searchers.
struct sLoopSearch {
    static constexpr int MAX_DEPTH = 16;
    static constexpr int MAX_SCENES = 200;
    static constexpr int FETCH_TIMEOUT_MS = 5000;
    static constexpr int DEADLINE_MS = 60000;

    QByteArray hostPath;          // the connected unit's path prefix ("" or "name/")
    UWORD hostScene = 0;
    // Other path prefixes that name the host unit (its name, its address, each with a slash).
    QList<QByteArray> hostAliases;
    eLoopSearcherStatus status = LS_NO_LOOP;
    std::atomic<bool> const* cancel = nullptr;
    int fetchTimeoutMs = FETCH_TIMEOUT_MS;
    int deadlineMs = DEADLINE_MS;
    int maxDepth = MAX_DEPTH;
    int maxScenes = MAX_SCENES;

    // Filled in by the search.
    QSet<QPair<QByteArray, UWORD>> onTheWay;
    QSet<QPair<QByteArray, UWORD>> finished;
    int scenesFetched = 0;
    QElapsedTimer clock;

    // The path of a unit as the search compares it: the host's own path for any of its names.
    QByteArray Canonical(QByteArray const& path) const;
    bool Cancelled() const { return cancel && cancel->load(); }
    bool PastDeadline() const { return clock.isValid() && clock.elapsed() >= deadlineMs; }
};

// Searches from (targetPath, targetScene) for the host of search; the result is also left in
// search.status. Call it with the message-poll lock not held.
eLoopSearcherStatus RunLoopSearch(sLoopSearch& search, QByteArray const& targetPath, UWORD targetScene);

// One step of the search: fetches one scene of one unit and waits for it on the caller's thread.
class cLoopSearcher : public cSeekObject
{
public:
    // Made and destroyed under the message-poll lock. When the target is the host itself the
    // status becomes LS_LOOP_DETECTED and the searcher is done at once, without traffic.
    cLoopSearcher(char const* name, sLoopSearch& search, QByteArray const& targetPath, UWORD targetScene, int depth);
    ~cLoopSearcher() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override;

    // Waits without the message-poll lock until done, the fetch time-out, the deadline or a
    // cancel; true when done.
    bool WaitForGetPatch();
    // Follows the fetched scene's records (only the bytes received); a fetch that did not end
    // in time leaves a warning unless a loop was found in what arrived. Call after the wait.
    void ExtractScene();
    void DetectPatchLoopOrRecurse(QByteArray const& path, UWORD scene);

    bool IsDone();
    static int NumberOfPatchLoopSearchers() { return mNumberOfPatchLoopSearchers.load(); }

private:
    void Done(eLoopSearcherStatus status);

    sLoopSearch& mSearch;
    QByteArray mTargetPath;
    UWORD mTargetScene;
    int mDepth;
    bool mDone = false;
    UWORD mSceneManagerHandle = INVALID_HANDLE;
    UWORD mSceneManagerConnectionId = INVALID_CONNECTION_ID;
    bool mAwaitingReply = false;
    bool mLookingUp = false;
    bool mTimedOut = false;
    cUnitScene mScene;
    cSceneUploaderDownloader mDownload;
    QMutex mMutex;
    QWaitCondition mDoneCondition;

    static std::atomic<int> mNumberOfPatchLoopSearchers;
};
} // namespace nEmbeddedRecall
