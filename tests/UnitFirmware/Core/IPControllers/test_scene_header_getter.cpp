// The remote controllers' scene header getter against a small scene manager of the test's
// own: the 500 headers are asked for one at a time and kept whole (every flag), each one passed
// to the controller holder; a header change (0x1004) brings that header again; a request that
// is never answered is given up and the others still come; short replies and short changes
// are refused with a trace and change nothing.
#include "FakeSceneManager.h"
#include "SyscallFixture.h"

#include "UnitFirmware/Core/IPControllers/IPCtlrManagerHolderBase.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrSarnelSceneHeaderGetter.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "RecordingNetObject.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace test_scene_header_getter {

namespace {

class SceneHeaderGetterTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("store"), 0x200000, false, true);
        cSyscallMessagesPollLocker lock;
        mManager = std::make_unique<cFakeSceneManager>();
        mManager->PopulateAll(40);
    }
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mGetter = nullptr;
            mHolder.reset();
            mManager.reset();
        }
        mStore.reset();
        cSyscallFixture::TearDown();
    }
    void Build()
    {
        {
            cSyscallMessagesPollLocker lock;
            // The holder's own getter, "IP Controller Scene Header Getter", seeks the scene manager.
            mHolder = std::make_unique<cIPCtlrManagerHolderBase>("IP Controller Holder", *mStore, mConfiguration,
                                                                 nZRXUnitType::ZRX_32_TOVEMARK);
            mGetter = mHolder->GetSceneHeaderGetter();
        }
        ASSERT_TRUE(PumpUntilLinked());
    }
    bool TickUntilAllHeaders(int maxTicks)
    {
        for (int t = 0; t < maxTicks && !mGetter->HasAllHeaders(); ++t)
            Tick();
        Pump();
        return mGetter->HasAllHeaders();
    }
    static cSceneHeader HeaderOf(sFakeStoredScene const& s)
    {
        cTWNetMessage m(static_cast<UWORD>(s.header.size()));
        memcpy(m.GetDataBuffer(), s.header.constData(), static_cast<size_t>(s.header.size()));
        cSceneHeader header;
        header.UnpackTWNetMessage(m);
        return header;
    }

    QTemporaryDir mDir;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    cMixerConfiguration mConfiguration{32, 32};
    std::unique_ptr<cFakeSceneManager> mManager;
    std::unique_ptr<cIPCtlrManagerHolderBase> mHolder;
    cSarnelSceneHeaderGetter* mGetter = nullptr;
};

TEST_F(SceneHeaderGetterTest, EveryHeaderIsKeptWholeAndAChangedOneComesAgain)
{
    Build();
    ASSERT_TRUE(TickUntilAllHeaders(10));
    ASSERT_EQ(mManager->mHeaderRequests.size(), NUMBER_OF_USER_SCENES);
    for (UWORD n = 0; n < NUMBER_OF_USER_SCENES; ++n)
        ASSERT_EQ(mManager->mHeaderRequests[n], n) << "one at a time, in order";
    EXPECT_EQ(mHolder->GetNewSceneHeaderCount(), NUMBER_OF_USER_SCENES);
    for (UWORD n : {UWORD(0), UWORD(3), UWORD(39), UWORD(40), UWORD(499)}) {
        SCOPED_TRACE(n);
        cSceneHeader const expected = n < 40 ? HeaderOf(mManager->mScenes[n]) : cSceneHeader();
        EXPECT_TRUE(mGetter->GetSceneHeader(n) == expected);
    }
    EXPECT_TRUE(mGetter->GetSceneHeader(3).GetFlag(cSceneHeader::LOCKED)) << "every flag is taken";

    mManager->RenameScene(7, "Choir");
    mManager->mHeaderRequests.clear();
    {
        cSyscallMessagesPollLocker lock;
        mManager->InformSceneChanged(7);
    }
    Pump();
    EXPECT_EQ(mManager->mHeaderRequests, QVector<UWORD>{7});
    EXPECT_EQ(mGetter->GetSceneHeader(7).GetName(), "Choir");
    EXPECT_EQ(mHolder->GetLastNewSceneHeader(), 7);
    EXPECT_EQ(mHolder->GetNewSceneHeaderCount(), NUMBER_OF_USER_SCENES + 1);
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();
}

TEST_F(SceneHeaderGetterTest, AnUnansweredRequestIsGivenUpAndMalformedMessagesChangeNothing)
{
    mManager->mSilentHeaders.insert(2);
    Build();
    EXPECT_EQ(mManager->mHeaderRequests.size(), 3) << "waits at scene 2";
    ASSERT_TRUE(TickUntilAllHeaders(cSarnelSceneHeaderGetter::REPLY_TICKS + 10));
    EXPECT_TRUE(mLog.HasError("no answer for the header of scene 3"));
    EXPECT_EQ(mHolder->GetNewSceneHeaderCount(), NUMBER_OF_USER_SCENES - 1);
    EXPECT_TRUE(mGetter->GetSceneHeader(2) == cSceneHeader());

    // A header change of other lengths, and a header reply too short to be one.
    cRecordingNetObject other("Test Other Sender", 0);
    cSceneHeader const before = mGetter->GetSceneHeader(5);
    mLog.Clear();
    for (QByteArray const& bad : {QByteArray(), QByteArray(1, '\0'), QByteArray::fromHex("000500")}) {
        {
            cSyscallMessagesPollLocker lock;
            other.Send(LOCAL_CONNECTION_ID, mGetter->GetHandle(), PARAMETER_BASE, bad);
        }
        Pump();
    }
    EXPECT_EQ(mLog.ErrorCount("header change of"), 3);
    EXPECT_TRUE(mManager->mHeaderRequests.size() == NUMBER_OF_USER_SCENES);

    mManager->mScenes[5].header = mManager->mScenes[5].header.left(100);
    {
        cSyscallMessagesPollLocker lock;
        mManager->InformSceneChanged(5);
    }
    Pump();
    EXPECT_TRUE(mLog.HasError("header of scene 6 of 100 bytes ignored"));
    EXPECT_TRUE(mGetter->GetSceneHeader(5) == before);
}

} // namespace

}  // namespace test_scene_header_getter
