// The unit's top object through a small variant of its own (a board-signal driver that
// records, a GPIO driver and the stored mixer configuration, no audio core): the unit type
// from the board id, the start-up order and the objects it makes, the hardware-failure
// path, the change fan-out, the power-up output, the DIP switch behaviours at start, the
// e-mail sender thread a processor starts (and an emulated unit does not), and teardown with
// every object gone from the registry, twice in one process.
#include "UnitFirmware/Core/Mixing/MixerConfigurationNonVolatile.h"
#include "UnitFirmware/Core/Services/UnitSceneManager.h"
#include "UnitFirmware/Core/SoftControls/GPIOManager.h"
#include "UnitFirmware/Core/GPIODriver.h"
#include "UnitFirmware/Core/HWGPIODriverBase.h"
#include "UnitFirmware/Core/VBBox.h"
#include "UnitFirmware/Core/VBIdentification.h"
#include "Common/UserProfile.h"
#include "UnitFirmware/Core/CustomController/ConfigManagerBrindlet.h"
#include "UnitFirmware/Core/MIDI/TCPMidiServerThread.h"
#include "UnitFirmware/Core/Services/EmailConnectionProfile.h"
#include "UnitFirmware/Core/Services/EmailNotificationManager.h"
#include "UnitFirmware/Core/Services/SceneManagerIntermediate.h"
#include "UnitFirmware/Core/Services/UserProfileManager.h"
#include "UnitFirmware/Core/SoftControls/LevelSensingSoftSwitches.h"

#include "Common/FileLocations.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "Common/SceneSafesOrRecallFilter.h"
#include "HelperProcess.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"
#include "TempHome.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/QT/FindMe.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace test_top_object {

namespace {

using tOutputLog = std::vector<std::pair<int, bool>>;

class cRecordingHWGPIO : public cHWGPIODriverBase
{
public:
    explicit cRecordingHWGPIO(tOutputLog* log) : mLog(log) {}
    bool GetGPIState(eHWGPIOIdents) override { return false; }
    void SetGPOState(eHWGPIOIdents ident, bool on) override { mLog->push_back({int(ident), on}); }

private:
    tOutputLog* mLog;
};

// A unit variant for the desktop test: the board id decides the unit type, the DIP switches
// are given, and a failure code can be set as the 64-channel variant sets it.
class cTestBox : public cVBBox
{
public:
    cTestBox(UBYTE boardId, tOutputLog* outputs, cLinuxGPIO const& dip = cLinuxGPIO(),
             eHardwareFailure failure = HARDWARE_FAILURE_NONE, bool processor = false)
        : cVBBox(false, dip)
    {
        mOffline = !processor;
        mHWGPIODriver = new cRecordingHWGPIO(outputs);
        SetupUnitType(boardId);
        mHardwareFailure = failure;
        if (failure != HARDWARE_FAILURE_NONE)
            return;
        mMixerConfiguration =
            new cMixerConfigurationNonVolatile(*mNonVolatileStorage, this, mMaxInputs, mMaxMixes, mDefaultZones);
        mGPIODriver = new cExtGPIODriver(*mNonVolatileStorage, MixerConfiguration(), mHWGPIODriver);
    }
};

bool IsRegistered(char const* name) { return gRegistryRouter->FindHandle(name) != INVALID_HANDLE; }

std::set<std::string> RegisteredNames()
{
    std::set<std::string> names;
    for (UWORD handle = 1; handle < MAX_HANDLES; ++handle)
        if (gRegistryRouter->GetObject(handle))
            names.insert(gRegistryRouter->GetObjectName(handle));
    return names;
}

bool Has(tOutputLog const& log, int output, bool on)
{
    for (auto const& entry : log)
        if (entry.first == output && entry.second == on)
            return true;
    return false;
}

class TopObjectTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cTempHome::Path();
        cFileLocations::ConfigureForUnitType(nZRXUnitType::ZRX_32_TOVEMARK);
        // Each case starts from a new store and new profile files.
        QFile::remove(cFileLocations::NonVolatileFilePath());
        QDir(cFileLocations::UserProfilesDirectory()).removeRecursively();
        QFile::remove(cFileLocations::UnitNameFilePath());
        cSyscallFixture::SetUp();
        // What the audio core and the drivers of a full unit would have made: the targets of
        // the links the top object's objects queue.
        mPeers.emplace_back(new cRecordingNetObject("MIDI Manager", 4));
        mPeers.emplace_back(new cRecordingNetObject("Front Panel RGB LED", 4));
        mPeers.emplace_back(new cRecordingNetObject("Metering Repeater", 1500));
        mPeers.emplace_back(new cRecordingNetObject("Automatic Mic Mixer", 70));
        // The model's top object makes it; the scheduled events manager links to it.
        mPeers.emplace_back(new cRecordingNetObject("Playback Manager", 12));
        mBefore = RegisteredNames();
    }
    void TearDown() override
    {
        mChromaticMeter.reset();
        mPeers.clear();
        cSyscallFixture::TearDown();
    }

    // Builds and initialises under the message-poll lock, as the unit's owner does.
    std::unique_ptr<cTestBox> Build(UBYTE boardId, cLinuxGPIO const& dip = cLinuxGPIO(),
                                    eHardwareFailure failure = HARDWARE_FAILURE_NONE,
                                    char const* name = "Offline ZRX-32", bool processor = false)
    {
        SyscallMessagesPollLock();
        auto box = std::make_unique<cTestBox>(boardId, &mOutputs, dip, failure, processor);
        box->Initialise(name);
        if (failure == HARDWARE_FAILURE_NONE && !IsRegistered("Chromatic Meter") && !mChromaticMeter)
            mChromaticMeter.reset(new cRecordingNetObject("Chromatic Meter", 16));
        SyscallMessagesPollUnLock();
        // The links are made while every object exists.
        EXPECT_TRUE(PumpUntilLinked());
        return box;
    }
    void Destroy(std::unique_ptr<cTestBox>& box)
    {
        SyscallMessagesPollLock();
        box->DestroyEmailNotificationManagerThread();
        box->DestroyTCPMIDIServerThread();
        box.reset();
        SyscallMessagesPollUnLock();
        PumpUntilLinked();
        mChromaticMeter.reset();
    }

    tOutputLog mOutputs;
    std::vector<std::unique_ptr<cRecordingNetObject>> mPeers;
    std::unique_ptr<cRecordingNetObject> mChromaticMeter;
    std::set<std::string> mBefore;
};

TEST_F(TopObjectTest, AProcessorWatchesItsLogAndMailsThroughItsSenderThread)
{
    mPeers.emplace_back(new cRecordingNetObject("Event Log Server", 12));
    auto* page = new cRecordingNetObject("Email Page", 3);
    mPeers.emplace_back(page);
    auto box = Build(16, cLinuxGPIO(), HARDWARE_FAILURE_NONE, "ZRX-32 Hall B", true);
    EXPECT_FALSE(box->IsOffline());
    cEmailNotificationManager* manager = box->GetEmailNotificationManager();
    ASSERT_NE(manager->GetEventLogClient(), nullptr);
    EXPECT_TRUE(IsRegistered("Unit Email Event Log Client"));
    ASSERT_NE(box->GetEmailNotificationThread(), nullptr);
    EXPECT_TRUE(box->GetEmailNotificationThread()->isRunning());
    ASSERT_TRUE(WaitUntil([&] { return manager->HasSender(); }, 20000, true));

    // A test mail with the default settings reaches the sender on its thread, which fails it,
    // and the outcome comes back to the page.
    {
        cSyscallMessagesPollLocker lock;
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand("Email Notification Manager", cEmailNotificationManager::TEST_RESULT, "Email Page",
                                     cEmailNotificationManager::TEST_RESULT, false),
            false);
    }
    ASSERT_TRUE(PumpUntilLinked());
    cEmailConnectionProfile const profile;
    cTWNetMessage request;
    request.SetLength(UWORD(profile.GetConnectionProfileMessageSize() + 5));
    int offset = 0;
    profile.PackConnectionProfileMessage(request, offset);
    request.SetDataBufferString("a@b", offset);
    request.SetDataBufferUBYTE(0, offset + 4);
    {
        cSyscallMessagesPollLocker lock;
        page->Send(LOCAL_CONNECTION_ID, manager->GetHandle(), cEmailNotificationManager::TEST_REQUEST,
                   QByteArray(reinterpret_cast<char const*>(request.GetDataBuffer()), request.GetLength()));
    }
    ASSERT_TRUE(WaitUntil([&] { return !page->ReceivedWithMethod(cEmailNotificationManager::TEST_RESULT).isEmpty(); },
                          30000, true));
    QByteArray const result = page->ReceivedWithMethod(cEmailNotificationManager::TEST_RESULT)[0].data;
    EXPECT_TRUE(result.startsWith("Failed to")) << result.constData();

    // Teardown stops the thread first, and the manager hears its sender go.
    Destroy(box);
}

TEST_F(TopObjectTest, BoardIdGivesUnitTypeModelNameAndLimits)
{
    struct sCase {
        UBYTE boardId;
        nZRXUnitType::eZRXUnitType type;
        char const* model;
        UBYTE limits[4];
        bool output14;
    } const cases[] = {
        {1, nZRXUnitType::ZRX_64_BRINDLET, "ZRX-64-Unit", {64, 64, 52, 12}, false},
        {2, nZRXUnitType::ZRX_64_BRINDLET, "ZRX-64-Unit", {64, 64, 52, 12}, false},
        {16, nZRXUnitType::ZRX_32_TOVEMARK, "ZRX-32-Unit", {32, 32, 26, 12}, true},
        {24, nZRXUnitType::ZRX_16_DUNMOLE, "ZRX-16-Unit", {16, 16, 16, 8}, true},
        {32, nZRXUnitType::ZRX_REAL_HW, "Unknown", {0, 0, 0, 0}, false},
        {7, nZRXUnitType::ZRX_REAL_HW, "Unknown", {0, 0, 0, 0}, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(int(c.boardId));
        mOutputs.clear();
        mLog.Clear();
        SyscallMessagesPollLock();
        {
            cTestBox box(c.boardId, &mOutputs, cLinuxGPIO(), eHardwareFailure(1));
            EXPECT_EQ(box.GetUnitType(), c.type);
            EXPECT_STREQ(box.GetModelName(), c.model);
            EXPECT_EQ(box.GetMaxInputs(), c.limits[0]);
            EXPECT_EQ(box.GetMaxMixes(), c.limits[1]);
            EXPECT_EQ(box.GetDefaultZones(), c.limits[2]);
            EXPECT_EQ(box.GetUnitAnalogueInputs(), c.limits[3]);
            EXPECT_EQ(Has(mOutputs, HW_GPIO_14, true), c.output14);
        }
        SyscallMessagesPollUnLock();
        EXPECT_EQ(mLog.HasError("Wrong BoardID!"), c.boardId == 32);
        EXPECT_EQ(mLog.HasError("Unknown Board ID"), c.boardId == 7);
    }
}

TEST_F(TopObjectTest, StartUpBuildsTheUnitAndTeardownLeavesTheRegistryAsItWas)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        mOutputs.clear();
        auto box = Build(16);
        EXPECT_EQ(box->GetHardwareFailure(), HARDWARE_FAILURE_NONE);
        EXPECT_EQ(box->GetExpansionModuleId(), 1);   // echo-canceller module on the 32-channel unit
        for (char const* name :
             {"User Profile Manager", "Box Identification", "Embedded Scene Recall", "level Sensing Soft Switch Manager",
              "Scene Custom MIDI", "Custom IP Send", "Scheduled Events Manager", "Email Notification Manager",
              "Unit Scene Manager", "Unit Scene Manager Intermediate", "Custom Controller Config Manager",
              "Custom Controller User List Server", "Custom Controller Manager Version",
              "Custom Controller Config Manager Param Interface", "Custom Controller Scene Names",
              "GPIO Manager", "GPI 01", "GPO 02"})
            EXPECT_TRUE(IsRegistered(name)) << name;
        EXPECT_STREQ(box->GetIdentification()->GetBoxType(), "ZRX-32-Unit");
        EXPECT_EQ(box->GetUnitSceneManager()->GetNumberOfUnitAnalogueInputs(), 12);
        ASSERT_NE(box->GetTCPMidiServerThread(), nullptr);   // security level 0: a plain server
        EXPECT_FALSE(box->GetTCPMidiServerThread()->IsEncrypted());
        EXPECT_TRUE(box->GetTCPMidiServerThread()->isRunning());
        // A top object that is not told it runs on a processor mails nothing.
        EXPECT_EQ(box->GetEmailNotificationManager()->GetEventLogClient(), nullptr);
        EXPECT_EQ(box->GetEmailNotificationThread(), nullptr);
        // No power-up scene: output 0 goes on at the end of the start-up, and nothing waits.
        EXPECT_TRUE(Has(mOutputs, HW_GPIO_0, true));
        EXPECT_FALSE(box->IsPowerUpOutputPending());
        EXPECT_TRUE(PumpUntilLinked());

        mOutputs.clear();
        Destroy(box);
        EXPECT_EQ(RegisteredNames(), mBefore);
        ASSERT_FALSE(mOutputs.empty());
        EXPECT_EQ(mOutputs.front(), std::make_pair(int(HW_GPIO_0), false));   // first thing in teardown
    }
}

TEST_F(TopObjectTest, HardwareFailureLeavesOnlyBoxIdentification)
{
    auto box = Build(1, cLinuxGPIO(), eHardwareFailure(1), "Offline ZRX-64");
    std::set<std::string> added;
    for (auto const& name : RegisteredNames())
        if (!mBefore.count(name))
            added.insert(name);
    // The base constructor's user profiles, and the identification that reports the failure.
    EXPECT_EQ(added, (std::set<std::string>{"User Profile Manager", "Box Identification"}));
    EXPECT_EQ(box->GetTCPMidiServerThread(), nullptr);
    EXPECT_FALSE(Has(mOutputs, HW_GPIO_0, true));
    Destroy(box);
    EXPECT_EQ(RegisteredNames(), mBefore);
}

TEST_F(TopObjectTest, ConfigurationChangesReachTheManagers)
{
    auto box = Build(24, cLinuxGPIO(), HARDWARE_FAILURE_NONE, "Offline ZRX-16");
    cGPIOManager* gpio = box->GetGPIODriver()->GetGPIOManager();
    ASSERT_NE(gpio, nullptr);
    EXPECT_EQ(box->GetExpansionModuleId(), 63);   // no module on the 16-channel unit

    SyscallMessagesPollLock();
    box->MixerConfigChanged(true);
    SyscallMessagesPollUnLock();
    EXPECT_EQ(box->GetSceneManagerIntermediate()->GetRestoreCount(), 0);   // settings kept
    EXPECT_EQ(box->GetConfigManager()->GetNewZoneConfigurationCount(), 1);
    EXPECT_EQ(gpio->GetNewMixerConfigurationCount(), 1);
    EXPECT_EQ(box->GetLevelSensingSoftSwitches()->GetNewMixerConfigurationCount(), 1);

    // The whole change: store the settings; once the scene manager has sent its copy of every
    // scene object, the scene manager takes the configuration and the rebuild restores the
    // settings.
    SyscallMessagesPollLock();
    box->MixerConfigAboutToChange();
    SyscallMessagesPollUnLock();
    EXPECT_EQ(box->GetSceneManagerIntermediate()->GetStoreCount(), 1);
    EXPECT_EQ(box->GetUnitSceneManager()->GetNewMixerConfigurationCount(), 0);
    for (int i = 0; i < 5000 && box->GetSceneManagerIntermediate()->IsStoring(); ++i)
        Tick();
    ASSERT_FALSE(box->GetSceneManagerIntermediate()->IsStoring());
    EXPECT_EQ(box->GetUnitSceneManager()->GetNewMixerConfigurationCount(), 1);
    EXPECT_EQ(box->GetSceneManagerIntermediate()->GetRestoreCount(), 1);
    EXPECT_EQ(box->GetConfigManager()->GetNewZoneConfigurationCount(), 2);
    EXPECT_EQ(gpio->GetNewMixerConfigurationCount(), 2);

    // A stereo change: the same managers, no restore.
    SyscallMessagesPollLock();
    box->StereosChanged();
    SyscallMessagesPollUnLock();
    EXPECT_EQ(box->GetSceneManagerIntermediate()->GetRestoreCount(), 1);
    EXPECT_EQ(box->GetLevelSensingSoftSwitches()->GetNewMixerConfigurationCount(), 3);

    // The recall filter's Other area: GPIO pairs and the ten level-sensing flags.
    cUnitSceneSafesOrRecallFilter filter;
    for (bool& f : filter.mOther.mFlags)
        f = false;
    filter.mOther.mFlags[sOtherSceneSafeRecallFilter::UNIT_GPI + 1] = true;
    filter.mOther.mFlags[sOtherSceneSafeRecallFilter::LEVEL_SENSING + 3] = true;
    SyscallMessagesPollLock();
    box->SetRecallFilters(filter);
    SyscallMessagesPollUnLock();
    EXPECT_FALSE(gpio->IsSwitchRecallSafe(0));
    EXPECT_TRUE(gpio->IsSwitchRecallSafe(1));
    EXPECT_FALSE(gpio->IsLEDRecallSafe(0));
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(box->GetLevelSensingSoftSwitches()->IsRecallSafe(c), c == 3) << c;
    Destroy(box);
}

TEST_F(TopObjectTest, StoredPowerUpSceneDefersOutputZeroTo350Ticks)
{
    auto box = Build(16);
    box->GetUnitSceneManager()->SetPowerupScene(7);
    Destroy(box);

    mOutputs.clear();
    box = Build(16);
    EXPECT_EQ(box->GetUnitSceneManager()->GetPowerupScene(), 7);   // kept in the store
    EXPECT_TRUE(box->IsPowerUpOutputPending());
    EXPECT_FALSE(Has(mOutputs, HW_GPIO_0, true));
    for (int tick = 1; tick < 350; ++tick)
        box->TickEvent();
    EXPECT_FALSE(Has(mOutputs, HW_GPIO_0, true));
    box->TickEvent();
    EXPECT_TRUE(Has(mOutputs, HW_GPIO_0, true));
    EXPECT_FALSE(box->IsPowerUpOutputPending());
    mOutputs.clear();
    box->TickEvent();
    EXPECT_FALSE(Has(mOutputs, HW_GPIO_0, true));   // once
    Destroy(box);
}

TEST_F(TopObjectTest, DipSwitchesAtStartClearTheStoreAndResetNameAndAdmin)
{
    // The desktop's switches are all off.
    cLinuxGPIO const off;
    for (int n = 1; n <= 6; ++n)
        EXPECT_FALSE(off.GetDIPSwitch(n));

    auto box = Build(16);
    box->GetUnitSceneManager()->SetPowerupScene(9);
    box->GetIdentification()->SetUnitName("Renamed Unit");
    cUserProfile admin = box->GetUserProfileManager()->GetUserProfile(0);
    admin.SetComment(QStringLiteral("kept"));
    box->GetUserProfileManager()->SetUserProfile(admin, 0);
    cUserProfile user = box->GetUserProfileManager()->GetUserProfile(5);
    user.SetComment(QStringLiteral("user kept"));
    box->GetUserProfileManager()->SetUserProfile(user, 5);
    ASSERT_TRUE(box->GetUserProfileManager()->WriteUserProfile(0));
    ASSERT_TRUE(box->GetUserProfileManager()->WriteUserProfile(5));
    Destroy(box);

    // Switch 2: the administrator profile returns to its defaults; the others keep theirs.
    cLinuxGPIO second;
    second.SetDIPSwitch(2, true);
    box = Build(16, second, HARDWARE_FAILURE_NONE, nullptr);
    EXPECT_EQ(box->GetUserProfileManager()->GetUserProfile(0).GetComment(), QString());
    EXPECT_EQ(box->GetUserProfileManager()->GetUserProfile(0).GetUserName(), QStringLiteral("Admin"));
    EXPECT_EQ(box->GetUserProfileManager()->GetUserProfile(5).GetComment(), QStringLiteral("user kept"));
    EXPECT_EQ(box->GetUnitSceneManager()->GetPowerupScene(), 9);
    EXPECT_STREQ(box->GetIdentification()->GetUnitName(), "Renamed Unit");
    Destroy(box);

    // Switch 1: the store is cleared (no power-up scene any more) and the name is reset.
    cLinuxGPIO first;
    first.SetDIPSwitch(1, true);
    box = Build(16, first, HARDWARE_FAILURE_NONE, nullptr);
    EXPECT_EQ(box->GetUnitSceneManager()->GetPowerupScene(), cUnitSceneManager::NO_SCENE);
    EXPECT_FALSE(box->IsPowerUpOutputPending());
    EXPECT_STRNE(box->GetIdentification()->GetUnitName(), "Renamed Unit");
    Destroy(box);
}

TEST_F(TopObjectTest, DiscoveryResponderCarriesTheUnitsTypeAndName)
{
    auto box = Build(24, cLinuxGPIO(), HARDWARE_FAILURE_NONE, "Offline ZRX-16");
    EXPECT_EQ(box->GetFindMe(), nullptr);   // nothing makes it during start-up
    box->CreateFindMe(nZRXUnitType::ZRX_16_DUNMOLE);
    ASSERT_NE(box->GetFindMe(), nullptr);
    EXPECT_EQ(box->GetFindMe()->GetFindString(), QStringLiteral("Brindlet Find"));
    EXPECT_EQ(box->GetFindMe()->GetUnitName(), QStringLiteral("Offline ZRX-16"));
    EXPECT_EQ(box->GetFindMe()->GetInfo(),
              QStringLiteral("{\"V\":[\"1\",\"3\",\"1\"], \"N\":\"ZRX-16\", \"REV\":\" - Rev. 76070\", "
                             "\"T\":\"ZRX-16-Unit\"}"));
    Destroy(box);
}

} // namespace

}  // namespace test_top_object
