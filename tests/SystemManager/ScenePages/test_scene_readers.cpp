// The embedded recall page's two scene readers (the intermediate that lists the host scene and
// the loop searcher) against a scene manager that misbehaves: a scene it refuses, one it never
// answers, one whose length is more than a scene holds. Each reader ends its request, keeps no
// data it cannot trust and is ready for the next; the searcher does not pass what it could not
// read as free of loops. Also the searcher over a made-up graph of recalls.
#include "../../fixtures/AppCoreFixture.h"
#include "../../fixtures/FakeSceneManager.h"
#include "../../fixtures/RecordingNetObject.h"

#include "SystemManager/ScenePages/EmbeddedPatchRecallInt.h"
#include "SystemManager/ScenePages/EmbeddedRecallLoopSearcher.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace test_scene_readers
{
using namespace nEmbeddedRecall;

namespace
{
// A scene holding one embedded-recall record per (unit text, scene) pair, and one other record.
sFakeStoredScene SceneWithRecalls(QList<QPair<QByteArray, UWORD>> const& recalls, UBYTE version = RECORD_VERSION)
{
    auto scene = std::make_unique<cUnitScene>();
    UBYTE const other[] = {1, 2, 3};
    // This record is not a recall, so a reader has to pick by record name. Scene 1 of the first
    // test holds three records, yet two are expected.
    scene->mSceneData.AddRecord("Mixer", other, 3);
    for (auto const& recall : recalls) {
        // The record is built as version byte, scene number high byte first, two zero bytes, then
        // the unit text with its closing NUL. Scene 7 on "Local Unit" gives version, 0, 7, 0, 0
        // and eleven text bytes, 16 in all.
        QByteArray status(1, char(version));
        status += char(recall.second >> 8);
        status += char(recall.second & 0xFF);
        status += QByteArray(2, '\0');
        status += recall.first + '\0';
        scene->mSceneData.AddRecord("Embedded Scene Recall", reinterpret_cast<UBYTE const*>(status.constData()),
                                    status.size());
    }
    return sFakeStoredScene::FromScene(*scene);
}
} // namespace

class SceneReadersTest : public cAppCoreFixture
{
protected:
    bool WithDiscovery() const override { return false; }
    void SetUp() override
    {
        cAppCoreFixture::SetUp();
        cSyscallMessagesPollLocker lock;
        mSceneManager = new cFakeSceneManager;
        mRecall = new cRecordingNetObject("Embedded Scene Recall", 1);
    }
    void TearDown() override
    {
        {
            // The inner block releases the lock before the base class tears down. Only the
            // intermediate's test creates mIntermediate; in the other it is still null, which
            // delete accepts.
            cSyscallMessagesPollLocker lock;
            delete mIntermediate;
            delete mRecall;
            delete mSceneManager;
        }
        cAppCoreFixture::TearDown();
    }
    // Call this with the poll lock released: it blocks until the search ends, and the replies it
    // waits for need the poll thread.
    eLoopSearcherStatus Search(UWORD host, UWORD target, int fetchTimeoutMs = 2000)
    {
        sLoopSearch search;
        search.hostPath = "";
        search.hostScene = host;
        search.fetchTimeoutMs = fetchTimeoutMs;
        // The searcher waits on this thread; the replies come on the message-poll thread.
        return RunLoopSearch(search, "", target);
    }

    cFakeSceneManager* mSceneManager = nullptr;
    cRecordingNetObject* mRecall = nullptr;
    cEmbeddedPatchRecallInt* mIntermediate = nullptr;
};

TEST_F(SceneReadersTest, TheIntermediateEndsEveryFetchAndKeepsOnlyWholeScenes)
{
    {
        cSyscallMessagesPollLocker lock;
        mSceneManager->mScenes[1] = SceneWithRecalls({{"Local Unit", 7}, {"Foyer", 2}});
        // Scenes 2, 3 and 4 each hold one recall, so a reader that kept their data would count 1
        // instead of the expected 0.
        mSceneManager->mScenes[2] = SceneWithRecalls({{"Local Unit", 8}});
        mSceneManager->mBusyScenes << 2;
        mSceneManager->mScenes[3] = SceneWithRecalls({{"Local Unit", 9}});
        mSceneManager->mOversizeScenes << 3;
        mSceneManager->mScenes[4] = SceneWithRecalls({{"Local Unit", 10}});
        mSceneManager->mSilentScenes << 4;
        mIntermediate = new cEmbeddedPatchRecallInt("Embedded Recall Naming Intermediate", nullptr, "");
    }
    // No scene is requested until the intermediate reports BothFound. The lock is taken anew for
    // each check, which leaves the poll thread room to run between checks.
    ASSERT_TRUE(WaitFor([this] {
        cSyscallMessagesPollLocker lock;
        return mIntermediate->BothFound();
    }));
    struct sCase {
        UWORD scene;
        int records;
        // The silent scene gets the longest wait because no reply ends its request.
        int waitMs;
        char const* what;
    } const cases[] = {
        {1, 2, 5000, "a whole scene"},
        {2, 0, 5000, "a scene the unit refuses"},
        {3, 0, 5000, "a scene longer than a scene can be"},
        {4, 0, 15000, "a scene that never comes"},
        {1, 2, 5000, "the next request after them"},
    };
    for (sCase const& c : cases) {
        int before;
        {
            cSyscallMessagesPollLocker lock;
            // The count is read under the same lock as the request, so a fetch that completes
            // quickly cannot be missed by the comparison below.
            before = mIntermediate->FetchesCompleted();
            mIntermediate->SetHostScene(c.scene);
        }
        ASSERT_TRUE(WaitFor(
            [&] {
                cSyscallMessagesPollLocker lock;
                return mIntermediate->FetchesCompleted() > before && mIntermediate->IsIdle();
            },
            c.waitMs))
            << c.what;
        cSyscallMessagesPollLocker lock;
        cSceneData const& data = mIntermediate->Scene().mSceneData;
        // The refused scene 2 follows scene 1, so records left over from the earlier fetch would
        // show here as 2 instead of 0.
        EXPECT_EQ(EmbeddedRecallRecords(data, data.GetUsedLength()).size(), c.records) << c.what;
    }
}

TEST_F(SceneReadersTest, TheSearcherWarnsOfWhatItCouldNotReadAndFollowsTheRestOnce)
{
    {
        cSyscallMessagesPollLocker lock;
        // Scenes 11 and 12 both recall 13, which recalls nothing: a scene reached twice, but no
        // loop.
        mSceneManager->mScenes[10] = SceneWithRecalls({{"Local Unit", 11}, {"Local Unit", 12}});
        mSceneManager->mScenes[11] = SceneWithRecalls({{"Local Unit", 13}});
        mSceneManager->mScenes[12] = SceneWithRecalls({{"Local Unit", 13}});
        mSceneManager->mScenes[13] = SceneWithRecalls({});
        mSceneManager->mScenes[20] = SceneWithRecalls({{"Local Unit", 0}});
        // Scenes 30 and 31 recall each other and never host 0, so the loop is found only if the
        // searcher compares against the scenes on its path, not just the host.
        mSceneManager->mScenes[30] = SceneWithRecalls({{"Local Unit", 31}});
        mSceneManager->mScenes[31] = SceneWithRecalls({{"Local Unit", 30}});
        mSceneManager->mScenes[40] = SceneWithRecalls({{"Local Unit", 0}}, 2);
        mSceneManager->mScenes[50] = SceneWithRecalls({{"Local Unit", 0}});
        mSceneManager->mOversizeScenes << 50;
        mSceneManager->mScenes[51] = SceneWithRecalls({{"Local Unit", 0}});
        mSceneManager->mSilentScenes << 51;
        // Scene 52 itself is readable; the warning has to come up from scene 51, one level deeper.
        mSceneManager->mScenes[52] = SceneWithRecalls({{"Local Unit", 51}});
        mSceneManager->mBusyScenes << 53;
    }
    struct sCase {
        UWORD target;
        eLoopSearcherStatus expected;
        char const* what;
    } const cases[] = {
        {0, LS_LOOP_DETECTED, "the host scene itself"},
        {20, LS_LOOP_DETECTED, "a scene that recalls the host"},
        {10, LS_NO_LOOP, "two ways to one scene"},
        {30, LS_LOOP_DETECTED, "two scenes that recall each other"},
        {40, LS_ERROR, "a record of another version"},
        {50, LS_WARNING, "a scene longer than a scene can be"},
        {51, LS_WARNING, "a scene that never comes"},
        {52, LS_WARNING, "a scene that recalls one that never comes"},
        {53, LS_WARNING, "a scene the unit refuses"},
    };
    for (sCase const& c : cases) {
        int requests;
        {
            cSyscallMessagesPollLocker lock;
            // The request list grows across the cases, so its size here marks where this case's
            // own requests start.
            requests = mSceneManager->mDownloadRequests.size();
        }
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(Search(0, c.target, 500), c.expected) << c.what;
        // With a 500 ms fetch timeout, even scene 52, which is answered before 51 goes silent,
        // should end well within this limit.
        EXPECT_LT(clock.elapsed(), 3000) << c.what;
        EXPECT_EQ(cLoopSearcher::NumberOfPatchLoopSearchers(), 0) << c.what;
        if (c.target == 10) {
            cSyscallMessagesPollLocker lock;
            // The order shows a depth-first walk: 10, its first recall 11, then 13 below that,
            // then 12. The recall of 13 from 12 causes no second fetch. The message counts scenes
            // from one, so its scene 14 is number 13 here.
            EXPECT_EQ(mSceneManager->mDownloadRequests.mid(requests), (QVector<UWORD>{10, 11, 13, 12}))
                << "scene 14 is fetched once";
        }
        if (c.target == 0) {
            cSyscallMessagesPollLocker lock;
            EXPECT_EQ(mSceneManager->mDownloadRequests.size(), requests) << "no traffic for the host itself";
        }
    }
}

} // namespace test_scene_readers
