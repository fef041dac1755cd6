// The configuration server inside a real offline ZRX-64, with runners of the test's own on the
// local connection: a salted login for an active profile takes the decimal text of its stored
// password code; a zone pairing that changes a subscribed path's resolution sends that runner
// the new one (and nothing to paths whose resolution stayed, or to a runner that never logged
// in); the number of automatic mic mixers comes from "Automatic Mic Mixer" and bounds the
// mixer paths; a scene recall reaches the reply worker 51 ticks after the scene manager
// reported it.
#include "OfflineUnitFixture.h"
#include "RecordingNetObject.h"

#include "UnitFirmware/Core/CustomController/ConfigManagerBrindlet.h"
#include "UnitFirmware/Core/CustomController/ConfigManagerParamInterface.h"
#include "UnitFirmware/Core/Services/SceneManager.h"
#include "UnitFirmware/Core/Services/UnitSceneStorageManager.h"
#include "UnitFirmware/Core/Services/UserProfileManager.h"

#include "Common/Encryption.h"
#include "Common/FileLocations.h"
#include "Common/Scene.h"
#include "Common/UserProfile.h"
#include "CustomController/Global/ReplyWorkerThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace test_config_manager_brindlet {

namespace {

using CustomController::cConfigManager;
using CustomController::cConfigManagerBrindlet;
using tList = std::vector<std::pair<std::string, UWORD>>;

tList const FAILED{{"", 0}};

QByteArray Word(UWORD w)
{
    QByteArray out;
    out.append(char(w >> 8)).append(char(w & 0xFF));
    return out;
}

// The code the unit stores for a typed password (a 16-byte field padded with blanks).
unsigned int PasswordCode(char const* password)
{
    UBYTE field[16];
    std::memset(field, ' ', sizeof field);
    std::memcpy(field, password, std::min(std::strlen(password), sizeof field));
    return cEncryption::EncryptPassword(field);
}

QByteArray Text(std::string const& text) { return QByteArray(text.c_str(), int(text.size()) + 1); }

// One resolution as messages 257 and 258 carry it, read from offset on (mapping word, count,
// entries); word 0xFFFF when the data is short.
struct sResolution
{
    UWORD word = 0xFFFF;
    tList entries;
};

sResolution ReadResolution(QByteArray const& data, int offset)
{
    sResolution r;
    auto word = [&](int at) { return UWORD((UBYTE(data[at]) << 8) | UBYTE(data[at + 1])); };
    if (offset + 4 > data.size())
        return r;
    UWORD const count = word(offset + 2);
    int at = offset + 4;
    for (int i = 0; i < count; ++i) {
        int const end = data.indexOf('\0', at);
        if (end < 0 || end + 3 > data.size())
            return r;
        r.entries.emplace_back(data.mid(at, end - at).toStdString(), word(end + 1));
        at = end + 3;
    }
    r.word = word(offset);
    return r;
}

class UnitConfigServer : public cOfflineUnitFixture
{
protected:
    UnitConfigServer() : cOfflineUnitFixture(nZRXUnitType::ZRX_64_BRINDLET) {}

    void SetUp() override
    {
        cOfflineUnitFixture::SetUp();
        QDir(cFileLocations::ScenesDirectory()).removeRecursively();
        ASSERT_TRUE(RebuildUnit());
        cSyscallMessagesPollLocker lock;
        mServer = mUnit->GetConfigManager();
        ASSERT_NE(mServer, nullptr);
        mRunner = std::make_unique<cRecordingNetObject>("Test Runner", 1);
        mStranger = std::make_unique<cRecordingNetObject>("Test Stranger", 1);
    }
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mRunner.reset();
            mStranger.reset();
        }
        cOfflineUnitFixture::TearDown();
    }

    void Send(cRecordingNetObject& client, UWORD method, QByteArray const& data = QByteArray())
    {
        {
            cSyscallMessagesPollLocker lock;
            client.Send(LOCAL_CONNECTION_ID, mServer->GetHandle(), method, data);
        }
        Pump();
    }
    // The salted login with the name and the password text as the unit stores them: whether
    // the server accepted it.
    bool Login(cRecordingNetObject& client, std::string const& name, std::string const& password)
    {
        client.ClearReceived();
        Send(client, CustomController::M_AUTHENTICATE);
        auto const salts = client.ReceivedWithMethod(M_REPLY_OK);
        if (salts.size() != 1 || salts[0].data.size() != CustomController::HASH_BASE64_SIZE + 1)
            return false;
        QByteArray const salt = QByteArray::fromBase64(salts[0].data.left(CustomController::HASH_BASE64_SIZE));
        QByteArray const user = cConfigManager::SaltHash(cConfigManager::Hash(QByteArray::fromStdString(name)), salt);
        QByteArray const pass =
            cConfigManager::SaltHash(cConfigManager::Hash(QByteArray::fromStdString(password)), salt);
        client.ClearReceived();
        Send(client, CustomController::M_AUTHENTICATE_PART2,
             Text(user.toBase64().toStdString()) + Text(pass.toBase64().toStdString()));
        return client.ReceivedWithMethod(M_REPLY_OK).size() == 1 && client.ReceivedWithMethod(M_REPLY_FAIL).isEmpty();
    }
    bool LoginAsAdmin(cRecordingNetObject& client)
    {
        return Login(client, "Admin", std::to_string(cUserProfile::DefaultPasswordCode()));
    }
    // Asks for a path's resolution (259) and reads the answer (257) with the id echoed.
    sResolution Request(cRecordingNetObject& client, std::string const& path, ULONG id = 0x01020304)
    {
        client.ClearReceived();
        QByteArray data;
        data.append(char(id >> 24)).append(char(id >> 16)).append(char(id >> 8)).append(char(id));
        Send(client, CustomController::M_REQUEST_NAME_PARAM, data + Text(path));
        auto const replies = client.ReceivedWithMethod(CustomController::M_NAME_PARAM_REPLY);
        if (replies.size() != 1 || !replies[0].data.startsWith(data))
            return {};
        return ReadResolution(replies[0].data, 4);
    }
    // The 258 messages a client has had, by path.
    std::map<std::string, sResolution> Pushed(cRecordingNetObject const& client) const
    {
        std::map<std::string, sResolution> pushed;
        for (auto const& m : client.ReceivedWithMethod(CustomController::M_NAME_PARAM_CHANGE)) {
            int const end = m.data.indexOf('\0');
            EXPECT_GE(end, 0);
            std::string const path = m.data.left(end).toStdString();
            EXPECT_EQ(pushed.count(path), 0u) << path << " pushed twice";
            pushed[path] = ReadResolution(m.data, end + 1);
        }
        return pushed;
    }
    // A configuration of the unit's size: zones in use and the zone pairs joined.
    cMixerConfiguration Zones(UBYTE zones, std::initializer_list<int> zonePairs)
    {
        cSyscallMessagesPollLocker lock;
        cMixerConfiguration configuration(mUnit->GetMixerConfiguration()->GetMaxInputs(),
                                          mUnit->GetMixerConfiguration()->GetMaxMixes());
        configuration = *mUnit->GetMixerConfiguration();
        configuration.SetNumberOfZones(zones);
        for (int p = 0; p < configuration.NumberOfZonePairs(); ++p)
            configuration.SetZoneStereoPair(p, false);
        for (int p : zonePairs)
            configuration.SetZoneStereoPair(p, true);
        return configuration;
    }
    void NewZoneConfiguration(cMixerConfiguration configuration)
    {
        {
            cSyscallMessagesPollLocker lock;
            mServer->NewZoneConfiguration(configuration);
        }
        Pump();
    }

    cConfigManagerBrindlet* mServer = nullptr;
    std::unique_ptr<cRecordingNetObject> mRunner;
    std::unique_ptr<cRecordingNetObject> mStranger;
};

TEST_F(UnitConfigServer, ASaltedLoginTakesTheDecimalTextOfTheStoredPasswordCode)
{
    unsigned int const code = PasswordCode("secret");
    {
        cSyscallMessagesPollLocker lock;
        cUserProfileManager* profiles = mUnit->GetUserProfileManager();
        profiles->SetUserProfile(cUserProfile("Bob", "", code, {false}, true), 3);
        profiles->SetUserProfile(cUserProfile("Carol", "", code, {false}, false), 4);
    }
    EXPECT_TRUE(LoginAsAdmin(*mRunner));
    EXPECT_TRUE(Login(*mStranger, "Bob", std::to_string(code)));
    EXPECT_FALSE(Login(*mStranger, "Bob", "secret"));   // the typed text is not what is hashed
    EXPECT_FALSE(Login(*mStranger, "Carol", std::to_string(code)));   // inactive

    cSyscallMessagesPollLocker lock;
    EXPECT_EQ(mServer->UserName(3), "Bob");
    EXPECT_TRUE(mServer->UserHasPassword(3));
    EXPECT_FALSE(mServer->UserHasPassword(0));
    EXPECT_TRUE(mServer->UserIsActive(0));
    EXPECT_FALSE(mServer->UserIsActive(4));
    EXPECT_EQ(mServer->NumberOfUserProfiles(), 32);
    // Unsigned decimal, no sign and no leading zero, whatever the code.
    for (unsigned int stored : {0u, 7u, 0x80000000u, 0xFFFFFFFFu}) {
        mUnit->GetUserProfileManager()->SetUserProfile(cUserProfile("Dave", "", stored, {false}, true), 5);
        EXPECT_EQ(mServer->UserPassword(5), std::to_string(stored));
    }
    // A profile the unit does not have: reported, and the default profile stands in.
    mLog.Clear();
    EXPECT_EQ(mServer->UserName(32), "");
    EXPECT_FALSE(mServer->UserIsActive(40));
    EXPECT_EQ(mServer->UserPassword(32), std::to_string(cUserProfile::DefaultPasswordCode()));
    EXPECT_TRUE(mLog.HasError("Invalid User ID 32"));
}

// The user list from the unit's own profiles: the active ones in index order, each with whether
// it has a password, when the configuration file allows it; one byte 0 when it does not.
TEST_F(UnitConfigServer, TheUserListNamesTheUnitsActiveProfiles)
{
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed);
        {
            QFile file(cFileLocations::CustomControllerConfigPath());
            ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(allowed ? "<CustomControllerConfig allowUserList=\"true\"/>\n"
                               : "<CustomControllerConfig allowUserList=\"True\"/>\n");
        }
        {
            cSyscallMessagesPollLocker lock;
            mRunner.reset();
            mStranger.reset();
        }
        ASSERT_TRUE(RebuildUnit());
        cSyscallMessagesPollLocker lock;
        mServer = mUnit->GetConfigManager();
        mUnit->GetUserProfileManager()->SetUserProfile(
            cUserProfile("Bob", "", PasswordCode("secret"), {false}, true), 3);
        mRunner = std::make_unique<cRecordingNetObject>("Test Runner", 1);
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(CustomController::USER_LIST_SERVER_NAME,
                                                                      PARAMETER_BASE, "Test Runner", PARAMETER_BASE,
                                                                      true),
                                             false);
        ASSERT_TRUE(PumpUntilLinked());
        auto const lists = mRunner->ReceivedWithMethod(PARAMETER_BASE);
        ASSERT_EQ(lists.size(), 1);
        EXPECT_EQ(lists[0].data, allowed ? QByteArray("\x02" "Admin\0\x00" "Bob\0\x01", 13) : QByteArray(1, '\0'));
    }
}

TEST_F(UnitConfigServer, AZonePairingPushesTheNewResolutionToItsSubscribers)
{
    NewZoneConfiguration(Zones(16, {}));
    ASSERT_TRUE(LoginAsAdmin(*mRunner));
    sResolution r = Request(*mRunner, "mute/zone/5");
    EXPECT_EQ(r.word, 0);
    EXPECT_EQ(r.entries, (tList{{"Mixer", 0x71C5}}));
    EXPECT_EQ(Request(*mRunner, "mute/zone/1").entries, (tList{{"Mixer", 0x71C1}}));
    EXPECT_EQ(Request(*mRunner, "outputBal/x/zone/4").entries, FAILED);
    EXPECT_EQ(Request(*mRunner, "mute/ip/3").entries, (tList{{"Mixer", 0x7083}}));
    // Not logged in: the failure answer whatever the path, and no subscription.
    EXPECT_EQ(Request(*mStranger, "mute/zone/5").entries, FAILED);
    mRunner->ClearReceived();

    // Zones 4 and 5 become a pair: the two paths through zone 5's pair change, the others not.
    NewZoneConfiguration(Zones(16, {2}));
    auto pushed = Pushed(*mRunner);
    EXPECT_EQ(pushed.size(), 2u);
    EXPECT_EQ(pushed["mute/zone/5"].word, 0);
    EXPECT_EQ(pushed["mute/zone/5"].entries, (tList{{"Mixer", 0x71C4}}));
    EXPECT_EQ(pushed["outputBal/x/zone/4"].word, 0);
    EXPECT_EQ(pushed["outputBal/x/zone/4"].entries, (tList{{"Mixer", 0x7244}}));
    EXPECT_TRUE(mStranger->ReceivedWithMethod(CustomController::M_NAME_PARAM_CHANGE).isEmpty());
    // What a new request gets is what was pushed.
    EXPECT_EQ(Request(*mRunner, "mute/zone/5").entries, (tList{{"Mixer", 0x71C4}}));

    // The same configuration again: every result equal, nothing sent.
    mRunner->ClearReceived();
    NewZoneConfiguration(Zones(16, {2}));
    EXPECT_TRUE(mRunner->Received().isEmpty());

    // Fewer zones than the subscribed ones: the failure result.
    NewZoneConfiguration(Zones(4, {}));
    pushed = Pushed(*mRunner);
    EXPECT_EQ(pushed.size(), 2u);
    EXPECT_EQ(pushed["mute/zone/5"].word, 1);
    EXPECT_EQ(pushed["mute/zone/5"].entries, FAILED);
    EXPECT_EQ(pushed["outputBal/x/zone/4"].entries, FAILED);

    // A forgotten path is not pushed again.
    Send(*mRunner, CustomController::M_FORGET_NAME_PARAM, Text("mute/zone/5"));
    mRunner->ClearReceived();
    NewZoneConfiguration(Zones(16, {2}));
    pushed = Pushed(*mRunner);
    EXPECT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed.count("outputBal/x/zone/4"), 1u);
    EXPECT_EQ(mServer->GetNewZoneConfigurationCount(), 5);
}

// Through the unit itself: an input pair set on its "Mixer Configuration" object reaches the
// server, and the runner of a path through the pair's second input is told the first's.
TEST_F(UnitConfigServer, TheUnitsOwnStereoChangeReachesTheSubscribers)
{
    ASSERT_TRUE(LoginAsAdmin(*mRunner));
    EXPECT_EQ(Request(*mRunner, "mute/ip/5").entries, (tList{{"Mixer", 0x7085}}));
    EXPECT_EQ(Request(*mRunner, "mute/ip/9").entries, (tList{{"Mixer", 0x7089}}));
    mRunner->ClearReceived();
    int countBefore = 0;
    {
        cSyscallMessagesPollLocker lock;
        countBefore = mServer->GetNewZoneConfigurationCount();
        QByteArray pairs(mUnit->GetMixerConfiguration()->NumberOfInputPairs(), '\0');
        pairs[2] = 1;   // inputs 4 and 5
        mRunner->Send(LOCAL_CONNECTION_ID, gRegistryRouter->FindHandle(MIXER_CONFIGURATION_OBJECT_NAME),
                      MIXER_CONFIGURATION_INPUTS_METHOD, pairs);
    }
    Pump();
    auto pushed = Pushed(*mRunner);
    EXPECT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed["mute/ip/5"].entries, (tList{{"Mixer", 0x7084}}));
    cSyscallMessagesPollLocker lock;
    EXPECT_GT(mServer->GetNewZoneConfigurationCount(), countBefore);
    EXPECT_TRUE(mServer->GetMixerConfiguration().IsInputStereoPair(2));
}

TEST_F(UnitConfigServer, TheMicMixerCountFromTheUnitBoundsTheMixerPaths)
{
    // The link's sync has brought the unit's count (one mixer after a reset).
    UBYTE reported = 0;
    {
        cSyscallMessagesPollLocker lock;
        reported = mServer->GetNumberOfAMMs();
    }
    EXPECT_EQ(reported, 1);
    ASSERT_TRUE(LoginAsAdmin(*mRunner));
    EXPECT_EQ(Request(*mRunner, "amminout/0").entries, (tList{{"Automatic Mic Mixer", 0x1153}}));
    EXPECT_EQ(Request(*mRunner, "amminout/3").entries, FAILED);
    EXPECT_EQ(Request(*mRunner, "ammchactive/63").entries, (tList{{"Automatic Mic Mixer", 0x1040}}));
    mRunner->ClearReceived();

    // The unit is given four mixers: only the path they newly cover changes.
    auto probe = std::make_unique<cRecordingNetObject>("Test Mixer Probe", 1);
    {
        cSyscallMessagesPollLocker lock;
        probe->Send(LOCAL_CONNECTION_ID, gRegistryRouter->FindHandle("Automatic Mic Mixer"), PARAMETER_BASE + 0x41,
                    QByteArray(1, char(4)));
    }
    Pump();
    {
        cSyscallMessagesPollLocker lock;
        EXPECT_EQ(mServer->GetNumberOfAMMs(), 4);
    }
    auto pushed = Pushed(*mRunner);
    EXPECT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed["amminout/3"].word, 0);
    EXPECT_EQ(pushed["amminout/3"].entries, (tList{{"Automatic Mic Mixer", 0x1156}}));

    // The same number again sends nothing; a short message is refused with a trace.
    mRunner->ClearReceived();
    {
        cSyscallMessagesPollLocker lock;
        mServer->NumberOfAMMsChanged(4);
        probe->Send(LOCAL_CONNECTION_ID, mServer->GetParamInterface()->GetHandle(), PARAMETER_BASE);
    }
    Pump();
    EXPECT_TRUE(mRunner->Received().isEmpty());
    EXPECT_TRUE(mLog.HasError("number of automatic mic mixers missing"));
    {
        cSyscallMessagesPollLocker lock;
        EXPECT_EQ(mServer->GetNumberOfAMMs(), 4);
        probe.reset();
    }
}

TEST_F(UnitConfigServer, ARecalledSceneReachesTheReplyWorkerAfterFiftyOneQuietTicks)
{
    {
        auto stored = std::make_unique<cUnitScene>();
        stored->Reset();
        stored->mSceneHeader.SetName("Chapel");
        ASSERT_TRUE(cUnitSceneStorageManager().SaveScene(12, *stored));
    }
    cSyscallMessagesPollLocker lock;
    auto const* worker = mServer->GetReplyWorker();
    ASSERT_NE(worker, nullptr);
    UWORD const before = worker->GetCurrentSceneNumber();
    ASSERT_NE(before, 12);

    // A probe hears the scene manager's current scene in the same round as the server.
    auto probe = std::make_unique<cRecordingNetObject>("Test Scene Probe", 1);
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand("Unit Scene Manager", PARAMETER_BASE + cSceneManager::CURRENT_SCENE_PARAMETER,
                                 "Test Scene Probe", PARAMETER_BASE, false),
        false);
    ASSERT_TRUE(PumpUntilLinked());
    probe->Send(LOCAL_CONNECTION_ID, gRegistryRouter->FindHandle("Unit Scene Manager"),
                PARAMETER_BASE + cSceneManager::RECALL_PARAMETER, Word(12));
    auto reported = [&] {
        for (auto const& m : probe->ReceivedWithMethod(PARAMETER_BASE))
            if (m.data == Word(12))
                return true;
        return false;
    };
    for (int i = 0; i < 500 && !reported(); ++i)
        Tick();
    ASSERT_TRUE(reported());
    for (int i = 0; i < 50; ++i)
        Tick();
    EXPECT_EQ(worker->GetCurrentSceneNumber(), before);
    Tick();
    EXPECT_EQ(worker->GetCurrentSceneNumber(), 12);
    EXPECT_EQ(worker->GetCurrentSceneName(), "Chapel");
    probe.reset();
}

} // namespace

} // namespace test_config_manager_brindlet
