// The user profile page's backend: the profiles the unit's type allows, the login against
// them, the administrator's edits and what reaches the unit, and a changed password that logs
// in at the next connection to the same unit (another program on 127.0.0.1).
#include "ConnectedUnitFixture.h"
#include "HelperProcess.h"
#include "LogCapture.h"

#include "SystemManager/UtilityPages/UIUserProfileManager.h"
#include "UnitFirmware/Core/Services/UserProfileManager.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace test_user_profile_manager {

class UserProfileManagerTest : public cConnectedUnitFixture<>
{
protected:
    void SetUp() override
    {
        cConnectedUnitFixture<>::SetUp();
        ASSERT_TRUE(BuildUnit(nZRXUnitType::ZRX_16_DUNMOLE));
    }
    void ReleaseTestObjects() override
    {
        delete mManager;
        mManager = nullptr;
    }
    // A mirror for a connected unit of the type, with every profile received.
    void MakeManager(nZRXUnitType::eZRXUnitType type)
    {
        ReleaseAll();
        TSM().PretendConnecting(mUnit, type, 16, 8, 0, 0);
        {
            cSyscallMessagesPollLocker lock;
            mManager = new cUIUserProfileManager(SM());
        }
        mComplete = std::make_unique<QSignalSpy>(mManager, &cUIUserProfileManager::InitialInquiryCompleteSignal);
        ASSERT_TRUE(WaitFor([this] { return mManager->AllProfilesReceived(); }, 30000));
    }
    void ReleaseAll()
    {
        mComplete.reset();
        {
            cSyscallMessagesPollLocker lock;
            ReleaseTestObjects();
        }
        WaitForBuilder();
    }
    cUserProfile UnitProfile(int id)
    {
        cSyscallMessagesPollLocker lock;
        return mUnit->GetUserProfileManager()->GetUserProfile(id);
    }

    cUIUserProfileManager* mManager = nullptr;
    std::unique_ptr<QSignalSpy> mComplete;
};

TEST_F(UserProfileManagerTest, TheUnitTypeSetsTheNumberOfProfilesAndProfile31CompletesTheInquiry)
{
    struct sCase {
        nZRXUnitType::eZRXUnitType type;
        int profiles;
    } const cases[] = {{nZRXUnitType::ZRX_16_DUNMOLE, 4}, {nZRXUnitType::ZRX_32_TOVEMARK, 16},
                       {nZRXUnitType::ZRX_64_BRINDLET, 32}};
    for (sCase const& c : cases) {
        ASSERT_NO_FATAL_FAILURE(MakeManager(c.type));
        EXPECT_EQ(mManager->userProfiles()->count(), c.profiles) << c.type;
        EXPECT_EQ(mComplete->count(), 1) << c.type;
        EXPECT_TRUE(mManager->userProfiles()->at(0)->isAdmin());
        EXPECT_EQ(mManager->userProfiles()->at(0)->userName(), QString("Admin"));
        EXPECT_EQ(mManager->userProfiles()->at(c.profiles - 1)->userName(), QString("User %1").arg(c.profiles));
        EXPECT_FALSE(mManager->userProfiles()->at(c.profiles - 1)->isAdmin());
        EXPECT_EQ(mManager->currentUserProfile(), nullptr);
    }
}

TEST_F(UserProfileManagerTest, TheAdministratorsEditsNeedHisPasswordAndReachTheUnit)
{
    ASSERT_NO_FATAL_FAILURE(MakeManager(nZRXUnitType::ZRX_16_DUNMOLE));
    cLogCapture log;
    auto profile = [this](int id) { return mManager->userProfiles()->at(id); };
    unsigned int const admin = cSystemManager::EncryptPassword("");

    // Nothing may be edited before a login; an inactive profile cannot log in.
    EXPECT_FALSE(mManager->changeComment(1, "early"));
    EXPECT_FALSE(mManager->VerifyCredentialsAndSetCurrentUser("User 2", profile(1)->passwordValue()));
    EXPECT_FALSE(mManager->VerifyCredentialsAndSetCurrentUser("admin", admin));   // exact name only
    ASSERT_TRUE(mManager->VerifyCredentialsAndSetCurrentUser("Admin", admin));
    EXPECT_EQ(mManager->currentUserProfile(), profile(0));

    // A wrong administrator password refuses every confirmed edit and changes nothing.
    unsigned int const before = profile(1)->passwordValue();
    EXPECT_FALSE(mManager->changeUserPassword(1, "wrong", "pw1"));
    EXPECT_FALSE(mManager->changeUserName(1, "wrong", "Front Desk"));
    EXPECT_FALSE(mManager->setUserActive(1, "wrong", true));
    EXPECT_EQ(profile(1)->passwordValue(), before);
    EXPECT_EQ(profile(0)->passwordValue(), admin);
    EXPECT_EQ(profile(1)->userName(), QString("User 2"));
    EXPECT_FALSE(profile(1)->isActive());

    // Names: blank or another profile's name are refused, the profile's own name is not.
    struct sName {
        int id;
        char const* name;
        bool accepted;
    } const names[] = {{2, "", false}, {2, "User 4", false}, {2, "User 3", true}, {2, "Lobby", true},
                       {-1, "Lobby", false}, {4, "Lobby", false}};
    for (sName const& n : names)
        EXPECT_EQ(mManager->verifyNewUserName(n.id, n.name), n.accepted) << n.id << " " << n.name;

    // The right password: the edits are made here and on the unit.
    ASSERT_TRUE(mManager->changeUserName(1, "", "Front Desk"));
    ASSERT_TRUE(mManager->changeUserPassword(1, "", "pw1"));
    ASSERT_TRUE(mManager->setUserActive(1, "", true));
    ASSERT_TRUE(mManager->changeComment(1, "Reception staff"));
    ASSERT_TRUE(WaitFor([this] { return UnitProfile(1).GetComment() == "Reception staff"; }, 10000));
    EXPECT_EQ(UnitProfile(1).GetUserName(), QString("Front Desk"));
    EXPECT_EQ(UnitProfile(1).GetPasswordCode(), cSystemManager::EncryptPassword("pw1"));
    EXPECT_TRUE(UnitProfile(1).IsActive());
    EXPECT_TRUE(mManager->VerifyCredentialsAndSetCurrentUser("Front Desk", cSystemManager::EncryptPassword("pw1")));
    // A user who is not the administrator may edit nothing.
    EXPECT_FALSE(mManager->changeComment(2, "not mine"));
    EXPECT_FALSE(mManager->changeUserPassword(2, "pw1", "x"));

    // The administrator's permissions are fixed; questions beyond the list answer false.
    ASSERT_TRUE(mManager->VerifyCredentialsAndSetCurrentUser("Admin", admin));
    EXPECT_TRUE(mManager->setPermissions(0, {false}));
    EXPECT_EQ(profile(0)->permissions(), QList<bool>{true});
    EXPECT_FALSE(profile(0)->queryPermission(cUserProfile::eUserPermissions(1)));
    EXPECT_EQ(mManager->textForPermission(0), QString("Unit configuration"));
    EXPECT_EQ(mManager->textForPermission(1), QString("Unknown Permission Item"));

    // No password in any log entry.
    QStringList const all = log.Errors() + log.Others();
    EXPECT_TRUE(all.filter("pw1").isEmpty()) << all.join('\n').toStdString();
    EXPECT_TRUE(all.filter("wrong").isEmpty());
}

// ---- a unit in another program

class UserProfileReconnectTest : public cAppCoreFixture
{
protected:
    bool WithDiscovery() const override { return false; }
    void TearDown() override
    {
        cAppCoreFixture::TearDown();
        mUnit.reset();
    }
    // Connects and answers the dialog texts shown meanwhile (empty when the login succeeded).
    QStringList Connect(QString const& password)
    {
        QSignalSpy dialogs(&SM(), &cSystemManager::showMainDialogSignal);
        SM().connectToUnit("127.0.0.1", "Admin", password);
        WaitFor([this, &dialogs] { return SM().connectedToUnit() || !dialogs.isEmpty(); }, 120000);
        QStringList texts;
        for (QList<QVariant> const& call : dialogs)
            texts << call.at(0).toString();
        return texts;
    }
    bool Disconnect()
    {
        SM().disconnectFromUnit();
        return WaitFor([this] { return SM().ConnectionState() == cSystemManager::NOT_CONNECTED; }, 30000);
    }
    std::unique_ptr<cHelperProcess> mUnit;
};

TEST_F(UserProfileReconnectTest, AChangedPasswordLogsInAtTheNextConnection)
{
    mUnit = std::make_unique<cHelperProcess>("offline_unit", QStringList{"3"});
    ASSERT_FALSE(mUnit->WaitForLine("^READY", 60000).isEmpty());
    cLogCapture log;
    ASSERT_EQ(Connect(""), QStringList());
    ASSERT_TRUE(SM().connectedToUnit());
    cUIUserProfileManager* profiles = SM().userProfileManager();
    ASSERT_NE(profiles, nullptr);
    EXPECT_EQ(profiles->userProfiles()->count(), 4);
    ASSERT_TRUE(profiles->changeUserPassword(0, "", "n3w-Secret"));
    ASSERT_TRUE(Disconnect());

    EXPECT_EQ(Connect(""), QStringList{"Unable to connect to 127.0.0.1 (invalid Admin password)"});
    ASSERT_TRUE(WaitFor([this] { return SM().ConnectionState() == cSystemManager::NOT_CONNECTED; }, 30000));
    EXPECT_EQ(Connect("n3w-Secret"), QStringList());
    EXPECT_TRUE(SM().connectedToUnit());
    EXPECT_TRUE(SM().currentUserPermissions()->hasPermission(cUserProfile::CONFIG_PERMISSION));

    QStringList const all = log.Errors() + log.Others();
    EXPECT_TRUE(all.filter("n3w-Secret").isEmpty()) << all.join('\n').toStdString();
}

} // namespace test_user_profile_manager
