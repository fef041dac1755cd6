// "Unit Scene Manager Intermediate" against a small scene manager of the test's own: the
// current settings it asks for (261 with 65534) are kept whole, however many chunks they
// take, and go back as scene 65534 (263, then the 264 parts) byte for byte; a restore before
// any store sends an empty scene; a scene manager that refuses while busy is asked again;
// one that never answers, or none at all, does not hold the store up for ever.
#include "FakeSceneManager.h"
#include "SyscallFixture.h"

#include "UnitFirmware/Core/Services/SceneManagerIntermediate.h"

#include <gtest/gtest.h>

#include <memory>

namespace test_scene_manager_intermediate {

namespace {

class SceneManagerIntermediateTest : public cSyscallFixture
{
protected:
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mIntermediate.reset();
            mManager.reset();
        }
        cSyscallFixture::TearDown();
    }
    void Build(bool withManager = true)
    {
        {
            cSyscallMessagesPollLocker lock;
            if (withManager)
                mManager = std::make_unique<cFakeSceneManager>();
            mIntermediate = std::make_unique<cSceneManagerIntermediate>(nullptr);
        }
        Pump();   // the lookup's answer
    }
    void Store()
    {
        {
            cSyscallMessagesPollLocker lock;
            mIntermediate->StoreCurrentSettings();
        }
        Pump();
    }
    void Restore()
    {
        {
            cSyscallMessagesPollLocker lock;
            mIntermediate->RestoreCurrentSettings();
        }
        Pump();
    }
    // Ticks until the store has ended (bounded); the ticks it took.
    int TicksUntilStored(int maxTicks)
    {
        for (int t = 1; t <= maxTicks; ++t) {
            Tick();
            if (!mIntermediate->IsStoring())
                return t;
        }
        return -1;
    }

    std::unique_ptr<cFakeSceneManager> mManager;
    std::unique_ptr<cSceneManagerIntermediate> mIntermediate;
};

TEST_F(SceneManagerIntermediateTest, TheCurrentSettingsComeBackAsScene65534ByteForByte)
{
    struct sCase {
        char const* what;
        UWORD source;   // the fake scene whose content stands for the current settings
    } const cases[] = {
        {"three records", CURRENT_SETTINGS_SCENE_NUMBER},
        {"records over three chunks", 5},
        {"no records at all", 49},
    };
    Build();
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        sFakeStoredScene const settings = FakeStoredScene(c.source);
        mManager->mScenes[CURRENT_SETTINGS_SCENE_NUMBER] = settings;
        mManager->mUploaded.clear();
        Store();
        EXPECT_FALSE(mIntermediate->IsStoring()) << "the transfer has ended";
        EXPECT_EQ(mManager->mDownloadRequests.last(), CURRENT_SETTINGS_SCENE_NUMBER);
        EXPECT_TRUE(sFakeStoredScene::FromScene(mIntermediate->GetKeptScene()) == settings);

        // The scene manager's copy moves on; the kept one is what goes back.
        mManager->mScenes.remove(CURRENT_SETTINGS_SCENE_NUMBER);
        Restore();
        ASSERT_EQ(mManager->mUploaded, QVector<UWORD>{CURRENT_SETTINGS_SCENE_NUMBER});
        EXPECT_TRUE(mManager->mScenes.value(CURRENT_SETTINGS_SCENE_NUMBER) == settings);
    }
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();
}

TEST_F(SceneManagerIntermediateTest, ARestoreBeforeAnyStoreSendsAnEmptyScene)
{
    Build();
    Restore();
    ASSERT_EQ(mManager->mUploaded, QVector<UWORD>{CURRENT_SETTINGS_SCENE_NUMBER});
    auto empty = std::make_unique<cUnitScene>();
    empty->Reset();
    sFakeStoredScene const sent = mManager->mScenes.value(CURRENT_SETTINGS_SCENE_NUMBER);
    EXPECT_TRUE(sent == sFakeStoredScene::FromScene(*empty));
    EXPECT_TRUE(sent.data.isEmpty());
    EXPECT_EQ(sent.filter, QByteArray(cUnitSceneSafesOrRecallFilter::kMessageLength, '\1'));
}

TEST_F(SceneManagerIntermediateTest, ABusySceneManagerIsAskedAgainUntilItAnswers)
{
    Build();
    mManager->mScenes[CURRENT_SETTINGS_SCENE_NUMBER] = FakeStoredScene(CURRENT_SETTINGS_SCENE_NUMBER);
    mManager->mBusyScenes.insert(CURRENT_SETTINGS_SCENE_NUMBER);
    Store();
    EXPECT_EQ(mManager->mDownloadRequests.size(), 1);
    for (int t = 0; t < 3 * cSceneManagerIntermediate::RETRY_TICKS; ++t)
        Tick();
    EXPECT_EQ(mManager->mDownloadRequests.size(), 4) << "asked again every " << cSceneManagerIntermediate::RETRY_TICKS
                                                     << " ticks";
    // A second store while the first waits is the same store.
    Store();
    EXPECT_EQ(mManager->mDownloadRequests.size(), 4);
    mManager->mBusyScenes.clear();
    EXPECT_GT(TicksUntilStored(2 * cSceneManagerIntermediate::RETRY_TICKS), 0);
    for (int t = 0; t < 3 * cSceneManagerIntermediate::RETRY_TICKS; ++t)
        Tick();
    EXPECT_EQ(mManager->mDownloadRequests.size(), 5) << "no more requests once stored";
    EXPECT_TRUE(sFakeStoredScene::FromScene(mIntermediate->GetKeptScene()) ==
                FakeStoredScene(CURRENT_SETTINGS_SCENE_NUMBER));
}

TEST_F(SceneManagerIntermediateTest, ASilentOrMissingSceneManagerEndsTheStoreWithAnError)
{
    Build();
    mManager->mSilentScenes.insert(CURRENT_SETTINGS_SCENE_NUMBER);
    Store();
    EXPECT_TRUE(mIntermediate->IsStoring());
    EXPECT_EQ(TicksUntilStored(cSceneManagerIntermediate::SILENCE_TICKS + 10), cSceneManagerIntermediate::SILENCE_TICKS);
    EXPECT_TRUE(mLog.HasError("no answer from the scene manager"));
    EXPECT_EQ(mIntermediate->GetKeptScene().mSceneData.GetUsedLength(), 0u);

    {
        cSyscallMessagesPollLocker lock;
        mIntermediate.reset();
        mManager.reset();
    }
    mLog.Clear();
    Build(false);
    EXPECT_TRUE(mLog.HasError("not found"));
    Store();
    EXPECT_TRUE(mLog.HasError("without keeping the current settings"));
    Restore();
    EXPECT_TRUE(mLog.HasError("no scene manager to give the current settings back to"));
}

} // namespace

}  // namespace test_scene_manager_intermediate
