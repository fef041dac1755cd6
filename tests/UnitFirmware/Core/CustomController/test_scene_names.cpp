// "Custom Controller Scene Names" over the unit's scene store and a small scene manager of
// the test's own: a surface that links to a scene's name with sync gets it as the stored
// scene file says; a header change (the scene manager's 0x1004) of a scene a surface has
// read is sent once with the new name, and not at all when the name stayed or nobody asked;
// a malformed header change is refused with a trace. The configuration server of the unit
// makes it and links it.
#include "FakeSceneManager.h"
#include "OfflineUnit.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"
#include "TempHome.h"

#include "UnitFirmware/Core/CustomController/ConfigManagerBrindlet.h"
#include "UnitFirmware/Core/CustomController/SceneNames.h"
#include "UnitFirmware/Core/Services/UnitSceneStorageManager.h"

#include "Common/FileLocations.h"
#include "TWNet/Core/SystemBuilder.h"

#include <QDir>
#include <gtest/gtest.h>

#include <memory>

namespace test_scene_names {

namespace {

using CustomController::cSceneNames;

class SceneNamesTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cTempHome::Path();
        cFileLocations::ConfigureForUnitType(nZRXUnitType::ZRX_32_TOVEMARK);
        cSyscallFixture::SetUp();
        QDir(cFileLocations::ScenesDirectory()).removeRecursively();
        cSyscallMessagesPollLocker lock;
        mManager = std::make_unique<cFakeSceneManager>();
        mNames = std::make_unique<cSceneNames>(nullptr);
        mNames->ConnectToSceneManager();
        mSurface = std::make_unique<cRecordingNetObject>("Test Custom Surface", 4);
    }
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mSurface.reset();
            mNames.reset();
            mManager.reset();
        }
        cSyscallFixture::TearDown();
    }
    static void Name(UWORD scene, char const* name)
    {
        auto stored = std::make_unique<cUnitScene>();
        stored->Reset();
        stored->mSceneHeader.SetName(QString::fromUtf8(name));
        ASSERT_TRUE(cUnitSceneStorageManager().SaveScene(scene, *stored));
    }
    // Links the name of scene s to surface parameter p with sync.
    void ReadName(UWORD scene, UWORD parameter)
    {
        {
            cSyscallMessagesPollLocker lock;
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand(cSceneNames::OBJECT_NAME, UWORD(PARAMETER_BASE + 1 + scene),
                                         "Test Custom Surface", UWORD(PARAMETER_BASE + parameter), true),
                false);
        }
        ASSERT_TRUE(PumpUntilLinked());
    }
    void Changed(UWORD scene)
    {
        {
            cSyscallMessagesPollLocker lock;
            mManager->InformSceneChanged(scene);
        }
        Pump();
    }
    QVector<QByteArray> Received(UWORD parameter)
    {
        QVector<QByteArray> values;
        for (auto const& m : mSurface->ReceivedWithMethod(UWORD(PARAMETER_BASE + parameter)))
            values << m.data;
        return values;
    }

    std::unique_ptr<cFakeSceneManager> mManager;
    std::unique_ptr<cSceneNames> mNames;
    std::unique_ptr<cRecordingNetObject> mSurface;
};

TEST_F(SceneNamesTest, ANameASurfaceHasReadIsSentAgainOnceWhenItChanges)
{
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(mManager->GetNumberOfInformListItems(cFakeSceneManager::HEADER_CHANGED_METHOD), 1);
    Name(12, "Chapel");
    ReadName(12, 0);
    ReadName(499, 1);   // no file: the empty name
    EXPECT_EQ(Received(0), QVector<QByteArray>{QByteArray("Chapel", 7)});
    EXPECT_EQ(Received(1), QVector<QByteArray>{QByteArray(1, '\0')});
    mSurface->ClearReceived();

    Name(12, "Chapel East");
    Changed(12);
    EXPECT_EQ(Received(0), QVector<QByteArray>{QByteArray("Chapel East", 12)});
    mSurface->ClearReceived();
    Changed(12);   // the same name again
    EXPECT_TRUE(mSurface->Received().isEmpty());

    // Scene 30 has not been read by anyone: its change is not even looked up.
    Name(30, "Foyer");
    Changed(30);
    EXPECT_TRUE(mSurface->Received().isEmpty());
    EXPECT_FALSE(mNames->IsCached(30));

    // A second surface reading scene 12 gets the name as it is now.
    ReadName(12, 2);
    EXPECT_EQ(Received(2), QVector<QByteArray>{QByteArray("Chapel East", 12)});
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();
}

TEST_F(SceneNamesTest, AMalformedHeaderChangeIsRefused)
{
    ASSERT_TRUE(PumpUntilLinked());
    Name(3, "Stage");
    ReadName(3, 0);
    mSurface->ClearReceived();
    Name(3, "Stage Left");
    for (QByteArray const& bad : {QByteArray(), QByteArray(1, '\0'), QByteArray::fromHex("000300")}) {
        mLog.Clear();
        {
            cSyscallMessagesPollLocker lock;
            mSurface->Send(LOCAL_CONNECTION_ID, mNames->GetHandle(), PARAMETER_BASE, bad);
        }
        Pump();
        EXPECT_TRUE(mLog.HasError("header change of")) << bad.toHex().toStdString();
        EXPECT_TRUE(mSurface->Received().isEmpty());
    }
    Changed(3);
    EXPECT_EQ(Received(0), QVector<QByteArray>{QByteArray("Stage Left", 11)});
}

} // namespace

// In the unit: the configuration server makes the object and links the scene manager to it,
// so that deleting a scene whose name a surface has read sends the surface the empty name.
TEST(SceneNamesInTheUnit, TheConfigurationServerMakesAndLinksIt)
{
    cTempHome::Path();
    cFileLocations::ConfigureForUnitType(nZRXUnitType::ZRX_16_DUNMOLE);
    QDir(cFileLocations::ScenesDirectory()).removeRecursively();
    InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, true);
    gRegistryRouter->SetSyscallPollCanRun(true);
    auto pump = [] {
        for (int i = 0; i < 100; ++i) {
            cSyscallMessagesPollLocker lock;
            gRegistryRouter->SyscallPoll();
            if (!gSystemBuilder->IsBusy())
                break;
        }
        cSyscallMessagesPollLocker lock;
        gRegistryRouter->SyscallPoll();
    };
    {
        auto stored = std::make_unique<cUnitScene>();
        stored->Reset();
        stored->mSceneHeader.SetName("Chapel");
        ASSERT_TRUE(cUnitSceneStorageManager().SaveScene(12, *stored));
    }
    cVBBox* unit = nOfflineUnit::Build(nZRXUnitType::ZRX_16_DUNMOLE);
    ASSERT_NE(unit, nullptr);
    pump();
    auto surface = std::make_unique<cRecordingNetObject>("Test Custom Surface", 1);
    {
        cSyscallMessagesPollLocker lock;
        ASSERT_NE(unit->GetConfigManager()->GetSceneNames(), nullptr);
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(cSceneNames::OBJECT_NAME, PARAMETER_BASE + 13,
                                                                      "Test Custom Surface", PARAMETER_BASE, true),
                                             false);
    }
    pump();
    ASSERT_EQ(surface->ReceivedWithMethod(PARAMETER_BASE).size(), 1);
    EXPECT_EQ(surface->ReceivedWithMethod(PARAMETER_BASE)[0].data, QByteArray("Chapel", 7));
    {
        cSyscallMessagesPollLocker lock;
        surface->Send(LOCAL_CONNECTION_ID, gRegistryRouter->FindHandle("Unit Scene Manager"), SCENE_MANAGER_DELETE_SCENE,
                      QByteArray::fromHex("000c"));
    }
    pump();
    ASSERT_EQ(surface->ReceivedWithMethod(PARAMETER_BASE).size(), 2);
    EXPECT_EQ(surface->ReceivedWithMethod(PARAMETER_BASE)[1].data, QByteArray(1, '\0'));
    {
        cSyscallMessagesPollLocker lock;
        surface.reset();
    }
    nOfflineUnit::TearDown(unit);
    UninitialiseSyscall();
}

}  // namespace test_scene_names
