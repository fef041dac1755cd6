// Login tokens across three programs on one loopback: this program is the runner; a primary
// unit (the custom_controller_unit helper on 127.0.0.1) holds the other unit's password hash
// in its configuration file and obtains tokens for the runner; a secondary unit (a second
// helper on 127.0.0.2, real or scripted as an older or stricter server) takes the deposit and
// the runner's token login. Every case runs in a network namespace of its own.
#include "FakeConfigManager.h"
#include "HelperProcess.h"
#include "LoopbackAnnouncers.h"
#include "HandFramedPeer.h"
#include "NetworkFixture.h"
#include "RecordingNetObject.h"

#include "CustomController/Global/ConfigManager.h"
#include "CustomController/Global/ConfigManagerVersionClient.h"
#include "CustomController/Global/ConfigProtocol.h"
#include "CustomController/Global/SecondaryUnitAuthenticator.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/QT/ConnectionBase.h"
#include "TWNet/QT/ConnectionThread.h"
#include "TWNet/QT/DiscoveryDatagram.h"
#include "TWNet/QT/UnitFinder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>

namespace login_tokens_test {

using namespace CustomController;

constexpr char const* PRIMARY = "127.0.0.1";
constexpr char const* SECONDARY = "127.0.0.2";
// The secondary's administrator password text, whose hash the primary's file keeps.
constexpr char const* SECONDARY_ADMIN_PASSWORD = "318514";
constexpr char const* RUNNER_USER = "Stage";
constexpr char const* RUNNER_PASSWORD = "2718";

// What a unit's file keeps of another unit's administrator password: its Keccak-512, in base64.
QByteArray StoredPassword(QByteArray const& text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Keccak_512).toBase64();
}

QByteArray Strings(QList<QByteArray> const& texts)
{
    QByteArray data;
    for (QByteArray const& t : texts)
        data.append(t).append('\0');
    return data;
}

struct sTokenReply {
    UWORD method = 0;   // 0: no answer
    UWORD code = 0xFFFF;
    QByteArray token;
    QList<QByteArray> strings;
};

class LoginTokensTest : public cNetworkFixture
{
protected:
    // Keep-alives between programs come at the real period; a loaded machine must not make
    // this program declare a helper lost.
    LoginTokensTest() : cNetworkFixture(LOST_COMMS_PERIOD_MS) {}

    void SetUp() override
    {
        ASSERT_TRUE(mFolder.isValid());
        cNetworkFixture::SetUp();
        cSyscallMessagesPollLocker lock;
        mRunner = new cRecordingNetObject("Token Runner", 0);
        mSecondRunner = new cRecordingNetObject("Token Runner Two", 0);
    }
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            delete mRunner;
            delete mSecondRunner;
        }
        if (mPrimary)
            EXPECT_TRUE(mPrimary->Quit()) << mPrimary->Lines().join('\n').toStdString();
        if (mSecondary)
            EXPECT_TRUE(mSecondary->Quit()) << mSecondary->Lines().join('\n').toStdString();
        mPrimary.reset();
        mSecondary.reset();
        QCoreApplication::processEvents();
        cNetworkFixture::TearDown();
    }

    // The primary's file: its "Units" with their stored administrator password hashes.
    QString WriteConfig(QList<QPair<QByteArray, QByteArray>> const& units)
    {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CustomControllerConfig>\n <Units>\n";
        for (auto const& unit : units)
            xml += "  <Unit nameOrIpAddress=\"" + unit.first + "\" password=\"" + unit.second + "\"/>\n";
        xml += " </Units>\n</CustomControllerConfig>\n";
        QString const path = mFolder.filePath("CustomControllerConfig.xml");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml);
        return path;
    }
    // The usual file: the secondary by address and by name, a unit by an address nobody has.
    QString WriteUsualConfig()
    {
        QByteArray const stored = StoredPassword(SECONDARY_ADMIN_PASSWORD);
        return WriteConfig({{SECONDARY, stored}, {"Lobby", stored}, {"127.0.0.5", stored}});
    }
    std::unique_ptr<cHelperProcess> StartUnit(QString const& address, QStringList const& options)
    {
        auto unit =
            std::make_unique<cHelperProcess>("custom_controller_unit", QStringList{"--listen", address} + options);
        EXPECT_FALSE(unit->WaitForLine("^READY$", 30000).isEmpty()) << unit->Lines().join('\n').toStdString();
        return unit;
    }
    void StartPrimary(QStringList const& extra = {})
    {
        QString const config = QFile::exists(mFolder.filePath("CustomControllerConfig.xml"))
                                   ? mFolder.filePath("CustomControllerConfig.xml")
                                   : WriteUsualConfig();
        mPrimary = StartUnit(PRIMARY, QStringList{"--config", config, "--admin-password", "1111", "--runner",
                                                  QString("%1:%2").arg(RUNNER_USER, RUNNER_PASSWORD)} +
                                          extra);
    }
    void StartSecondary(QStringList const& options)
    {
        mSecondary = StartUnit(SECONDARY, options);
    }
    void StartRealSecondary(QStringList const& extra = {})
    {
        StartSecondary(QStringList{"--admin-password", SECONDARY_ADMIN_PASSWORD} + extra);
    }
    // A helper's answer to one of its commands ("tokens" -> "TOKENS n"); -1 without one.
    static int HelperCount(cHelperProcess& unit, QString const& command)
    {
        unit.Command(command);
        QString const line = unit.WaitForLine(QString("^%1 \\d+$").arg(command.toUpper()), 10000);
        return line.isEmpty() ? -1 : line.section(' ', 1).toInt();
    }

    // Sends one request from the runner object and waits for a generic answer.
    sRecordedMessage Ask(cRecordingNetObject* from, UWORD connection, UWORD handle, UWORD method,
                         QByteArray const& data, int timeoutMs = 60000)
    {
        {
            cSyscallMessagesPollLocker lock;
            from->ClearReceived();
            from->Send(connection, handle, method, data);
        }
        // An object elsewhere answers from its own connection and handle: a late reply to an
        // earlier request (a find's, say) is not taken for this one. The local registry's
        // answer to a find comes from wherever the object was found.
        bool const remote = connection != LOCAL_CONNECTION_ID;
        auto answer = [from, remote, connection, handle] {
            for (auto const& r : from->Received())
                if ((r.method == M_REPLY_OK || r.method == M_REPLY_FAIL) &&
                    (!remote || (r.connectionId == connection && r.source == handle)))
                    return r;
            return sRecordedMessage();
        };
        TickUntil([&] { return answer().method != 0; }, 10000000, timeoutMs);
        return answer();
    }
    bool Find(cRecordingNetObject* from, char const* host, UWORD& connection, UWORD& handle)
    {
        QByteArray path = QByteArray(host) + "/" + CONFIG_MANAGER_NAME;
        path.append('\0');
        sRecordedMessage const reply = Ask(from, LOCAL_CONNECTION_ID, REGISTRY_HANDLE, M_REG_FIND_OBJECT, path);
        if (reply.method != M_REPLY_OK || reply.data.size() < 2)
            return false;
        connection = reply.connectionId;
        handle = UWORD((UBYTE(reply.data[0]) << 8) | UBYTE(reply.data[1]));
        return true;
    }
    // The salted login of a client, as the runner makes it on its primary.
    bool LogIn(cRecordingNetObject* from, UWORD connection, UWORD handle, QByteArray const& user,
               QByteArray const& password)
    {
        sRecordedMessage const salt = Ask(from, connection, handle, M_AUTHENTICATE, QByteArray());
        if (salt.method != M_REPLY_OK || salt.data.size() != HASH_BASE64_SIZE + 1)
            return false;
        QByteArray const s = QByteArray::fromBase64(salt.data.left(HASH_BASE64_SIZE));
        return Ask(from, connection, handle, M_AUTHENTICATE_PART2,
                   Credentials(s, user.toStdString(), password.toStdString()))
                   .method == M_REPLY_OK;
    }
    // The runner finds its primary and logs in there.
    void ConnectRunner()
    {
        ASSERT_TRUE(Find(mRunner, PRIMARY, mPrimaryConnection, mPrimaryHandle));
        ASSERT_TRUE(LogIn(mRunner, mPrimaryConnection, mPrimaryHandle, RUNNER_USER, RUNNER_PASSWORD));
    }
    sTokenReply RequestToken(QByteArray const& unit, QByteArray const& address)
    {
        sRecordedMessage const r =
            Ask(mRunner, mPrimaryConnection, mPrimaryHandle, M_GET_RUNNER_LOGIN_TOKEN, Strings({unit, address}));
        sTokenReply reply;
        reply.method = r.method;
        QByteArray rest;
        if (r.method == M_REPLY_OK && r.data.size() >= HASH_SIZE) {
            reply.token = r.data.left(HASH_SIZE);
            rest = r.data.mid(HASH_SIZE);
        } else if (r.method == M_REPLY_FAIL && r.data.size() >= 2) {
            reply.code = UWORD((UBYTE(r.data[0]) << 8) | UBYTE(r.data[1]));
            rest = r.data.mid(2);
        }
        if (rest.endsWith('\0'))
            rest.chop(1);
        if (!rest.isEmpty())
            reply.strings = rest.split('\0');
        return reply;
    }
    // 266 to the secondary from a runner object of this program (leaving from 127.0.0.1).
    UWORD Present(cRecordingNetObject* from, QByteArray const& token)
    {
        UWORD connection = 0, handle = 0;
        if (!Find(from, SECONDARY, connection, handle))
            return 0;
        return Ask(from, connection, handle, M_AUTHENTICATE_BY_TOKEN, token).method;
    }
    // Whether the runner object is logged in on the secondary: a token request of a client
    // that is gets "no unit password" (the secondary's file names no unit), of one that is
    // not "not logged in".
    UWORD SecondaryTokenRequestCode(cRecordingNetObject* from)
    {
        UWORD connection = 0, handle = 0;
        if (!Find(from, SECONDARY, connection, handle))
            return 0xFFFF;
        sRecordedMessage const r =
            Ask(from, connection, handle, M_GET_RUNNER_LOGIN_TOKEN, Strings({"127.0.0.1", "127.0.0.1"}));
        if (r.method != M_REPLY_FAIL || r.data.size() < 2)
            return 0xFFFF;
        return UWORD((UBYTE(r.data[0]) << 8) | UBYTE(r.data[1]));
    }

    QTemporaryDir mFolder;
    std::unique_ptr<cHelperProcess> mPrimary;
    std::unique_ptr<cHelperProcess> mSecondary;
    cRecordingNetObject* mRunner = nullptr;
    cRecordingNetObject* mSecondRunner = nullptr;
    UWORD mPrimaryConnection = INVALID_CONNECTION_ID;
    UWORD mPrimaryHandle = INVALID_HANDLE;
};

// 266 over a TCP connection of its own that leaves from another loopback address, framed by
// hand: the framework's connections always leave from 127.0.0.1. Returns the answer's method
// (0 without one).
UWORD PresentFrom(QHostAddress const& from, QByteArray const& token)
{
    cHandFramedPeer peer(from, QHostAddress(QString(SECONDARY)));
    if (!peer.Connected())
        return 0;
    QByteArray name(CONFIG_MANAGER_NAME);
    name.append('\0');
    peer.Send(REGISTRY_HANDLE, M_REG_FIND_OBJECT, name);
    UWORD method = 0;
    QByteArray data;
    if (!peer.Next(method, data) || method != M_REPLY_OK || data.size() < 2)
        return 0;
    UWORD const handle = UWORD((UBYTE(data[0]) << 8) | UBYTE(data[1]));
    peer.Send(handle, M_AUTHENTICATE_BY_TOKEN, token);
    if (!peer.Next(method, data))
        return 0;
    peer.Close();
    return method;
}

TEST_F(LoginTokensTest, ATokenFromThePrimaryLogsTheRunnerInToTheSecondaryOnce)
{
    StartRealSecondary();
    StartPrimary();
    ConnectRunner();
    EXPECT_EQ(SecondaryTokenRequestCode(mRunner), FAIL_NOT_AUTHENTICATED) << "logged in before the token";

    sTokenReply const reply = RequestToken(SECONDARY, SECONDARY);
    ASSERT_EQ(reply.method, M_REPLY_OK) << "code " << reply.code;
    ASSERT_EQ(reply.token.size(), HASH_SIZE);
    EXPECT_EQ(reply.strings, QList<QByteArray>{SECONDARY});
    EXPECT_EQ(HelperCount(*mSecondary, "tokens"), 1);

    EXPECT_EQ(Present(mRunner, reply.token), M_REPLY_OK);
    EXPECT_EQ(SecondaryTokenRequestCode(mRunner), FAIL_NO_UNIT_PASSWORD) << "the token login did not hold";
    EXPECT_EQ(HelperCount(*mSecondary, "tokens"), 0);

    // Used up: another client presenting it is refused and stays logged out.
    EXPECT_EQ(Present(mSecondRunner, reply.token), M_REPLY_FAIL);
    EXPECT_EQ(SecondaryTokenRequestCode(mSecondRunner), FAIL_NOT_AUTHENTICATED);

    // The next request brings a token of its own; the primary's authenticators are gone.
    sTokenReply const again = RequestToken(SECONDARY, SECONDARY);
    ASSERT_EQ(again.method, M_REPLY_OK);
    EXPECT_NE(again.token, reply.token);
    EXPECT_TRUE(TickUntil([&] { return HelperCount(*mPrimary, "authenticators") == 0; }, 1000000, 10000));
}

TEST_F(LoginTokensTest, ATokenLeavesAnEarlierLoginOnTheSecondaryAsItWas)
{
    StartRealSecondary({"--runner", QString("%1:%2").arg(RUNNER_USER, RUNNER_PASSWORD)});
    StartPrimary();
    ConnectRunner();
    UWORD connection = 0, handle = 0;
    ASSERT_TRUE(Find(mRunner, SECONDARY, connection, handle));
    ASSERT_TRUE(LogIn(mRunner, connection, handle, RUNNER_USER, RUNNER_PASSWORD));

    sTokenReply const reply = RequestToken(SECONDARY, SECONDARY);
    ASSERT_EQ(reply.method, M_REPLY_OK) << "code " << reply.code;
    // Once the primary's own login there has gone, only the runner's is left.
    ASSERT_TRUE(TickUntil([&] { return HelperCount(*mSecondary, "connections") == 1; }, 1000000, 20000));
    auto const logins = [&] {
        mSecondary->Command("logins");
        return mSecondary->WaitForLine("^LOGINS ", 10000);
    };
    EXPECT_EQ(logins().toStdString(), "LOGINS 1");
    // Accepted and used up, yet the runner stays the user it logged in as (not "Admin").
    EXPECT_EQ(Present(mRunner, reply.token), M_REPLY_OK);
    EXPECT_EQ(HelperCount(*mSecondary, "tokens"), 0);
    EXPECT_EQ(logins().toStdString(), "LOGINS 1");
}

TEST_F(LoginTokensTest, ATokenServesOnlyTheAddressItWasDepositedFor)
{
    StartRealSecondary();
    StartPrimary();
    ConnectRunner();
    sTokenReply const reply = RequestToken(SECONDARY, SECONDARY);
    ASSERT_EQ(reply.method, M_REPLY_OK) << "code " << reply.code;

    // Deposited for 127.0.0.1, where the runner reached its primary from.
    EXPECT_EQ(PresentFrom(QHostAddress(QString("127.0.0.3")), reply.token), M_REPLY_FAIL);
    // A wrong token from the right address neither logs in nor spends the right one.
    QByteArray wrong = reply.token;
    wrong[HASH_SIZE - 1] = char(wrong[HASH_SIZE - 1] ^ 1);
    EXPECT_EQ(Present(mRunner, wrong), M_REPLY_FAIL);
    EXPECT_EQ(Present(mRunner, reply.token), M_REPLY_OK);
}

TEST_F(LoginTokensTest, AnExpiredTokenIsRefused)
{
    StartRealSecondary({"--token-lifetime-ms", "400"});
    StartPrimary();
    ConnectRunner();
    sTokenReply const reply = RequestToken(SECONDARY, SECONDARY);
    ASSERT_EQ(reply.method, M_REPLY_OK) << "code " << reply.code;
    // The secondary's action tick purges it.
    EXPECT_TRUE(TickUntil([&] { return HelperCount(*mSecondary, "tokens") == 0; }, 1000000, 20000));
    EXPECT_EQ(Present(mRunner, reply.token), M_REPLY_FAIL);
    EXPECT_EQ(SecondaryTokenRequestCode(mRunner), FAIL_NOT_AUTHENTICATED);
}

TEST_F(LoginTokensTest, AnAddressKeepsOnlyItsNewestTokens)
{
    StartRealSecondary();
    StartPrimary();
    ConnectRunner();
    int const requests = int(cConfigManager::MAX_RUNNER_LOGIN_TOKENS_PER_ADDRESS) + 1;
    QList<QByteArray> tokens;
    for (int i = 0; i < requests; ++i) {
        sTokenReply const reply = RequestToken(SECONDARY, SECONDARY);
        ASSERT_EQ(reply.method, M_REPLY_OK) << "request " << i << ": code " << reply.code;
        tokens << reply.token;
    }
    EXPECT_EQ(HelperCount(*mSecondary, "tokens"), requests - 1);
    EXPECT_EQ(Present(mRunner, tokens.first()), M_REPLY_FAIL) << "the oldest token was kept";
    EXPECT_EQ(Present(mRunner, tokens[1]), M_REPLY_OK);
    EXPECT_EQ(Present(mSecondRunner, tokens.last()), M_REPLY_OK);
}

TEST_F(LoginTokensTest, AUnitNamedInTheFileIsReachedAtTheAddressDiscoveryReports)
{
    StartRealSecondary();
    StartPrimary({"--find-units"});
    cLoopbackAnnouncers announcers;
    ASSERT_TRUE(announcers.Add("Lobby"));   // from 127.0.0.2, the secondary's address
    announcers.Start();
    ASSERT_FALSE(mPrimary->WaitForLine("^FOUND Lobby 127\\.0\\.0\\.2$", 20000).isEmpty());
    ConnectRunner();

    // Discovery has "Lobby" at 127.0.0.2, not at 127.0.0.3.
    sTokenReply const elsewhere = RequestToken("Lobby", "127.0.0.3");
    EXPECT_EQ(elsewhere.method, M_REPLY_FAIL);
    EXPECT_EQ(elsewhere.code, FAIL_UNIT_NOT_REACHABLE);

    sTokenReply const reply = RequestToken("Lobby", SECONDARY);
    ASSERT_EQ(reply.method, M_REPLY_OK) << "code " << reply.code;
    EXPECT_EQ(reply.strings, QList<QByteArray>{"Lobby"});
    EXPECT_EQ(Present(mRunner, reply.token), M_REPLY_OK);
}

// One token request that fails, the secondary it meets, and what the runner is told.
struct sFailureCase {
    char const* name;
    QStringList secondary;   // the secondary helper's options; empty: none runs
    QByteArray unit;
    QByteArray address;
    UWORD code;
    bool logIn = true;
    bool secondaryContacted = true;
};

void PrintTo(sFailureCase const& c, std::ostream* os)
{
    *os << c.name;
}

class LoginTokenFailureTest : public LoginTokensTest, public ::testing::WithParamInterface<sFailureCase>
{
};

TEST_P(LoginTokenFailureTest, TheRunnerIsToldWhy)
{
    sFailureCase const& c = GetParam();
    if (!c.secondary.isEmpty())
        StartSecondary(c.secondary);
    StartPrimary();
    if (c.logIn) {
        ConnectRunner();
    } else {
        ASSERT_TRUE(Find(mRunner, PRIMARY, mPrimaryConnection, mPrimaryHandle));
    }
    sTokenReply const reply = RequestToken(c.unit, c.address);
    ASSERT_EQ(reply.method, M_REPLY_FAIL) << "code " << reply.code;
    EXPECT_EQ(reply.code, c.code);
    ASSERT_FALSE(reply.strings.isEmpty());
    EXPECT_EQ(reply.strings.first(), c.unit);
    if (c.code == FAIL_MANAGER_VERSION_TOO_OLD) {
        // The fallback for a runner that must log in to the older server itself.
        ASSERT_EQ(reply.strings.size(), 2);
        EXPECT_EQ(reply.strings[1], StoredPassword(SECONDARY_ADMIN_PASSWORD));
    } else {
        EXPECT_EQ(reply.strings.size(), 1);
    }
    if (mSecondary) {
        int const accepted = HelperCount(*mSecondary, "accepted");
        if (c.secondaryContacted)
            EXPECT_GT(accepted, 0);
        else
            EXPECT_EQ(accepted, 0) << "the secondary was contacted";
        EXPECT_EQ(HelperCount(*mSecondary, "tokens"), 0);
    }
    // The primary has let its authenticator go.
    EXPECT_TRUE(TickUntil([&] { return HelperCount(*mPrimary, "authenticators") == 0; }, 1000000, 10000));
}

QStringList const Real{"--admin-password", SECONDARY_ADMIN_PASSWORD};

INSTANTIATE_TEST_SUITE_P(
    Failures, LoginTokenFailureTest,
    ::testing::Values(
        sFailureCase{"NotLoggedIn", Real, SECONDARY, SECONDARY, FAIL_NOT_AUTHENTICATED, false, false},
        sFailureCase{"NoUnitPassword", Real, "127.0.0.9", "127.0.0.9", FAIL_NO_UNIT_PASSWORD, true, false},
        sFailureCase{"NotReachable", {}, SECONDARY, SECONDARY, FAIL_UNIT_NOT_REACHABLE},
        sFailureCase{"DottedNameOtherAddress", Real, "127.0.0.5", SECONDARY, FAIL_UNIT_NOT_REACHABLE, true, false},
        sFailureCase{"NameNotDiscovered", Real, "Lobby", SECONDARY, FAIL_UNIT_NOT_REACHABLE, true, false},
        sFailureCase{"ClientVersionTooOld", {"--scripted", "--version", "1.4.0"}, SECONDARY, SECONDARY,
                     FAIL_CLIENT_VERSION_TOO_OLD},
        sFailureCase{"NoVersionObject", {"--scripted", "--version", "none"}, SECONDARY, SECONDARY,
                     FAIL_MANAGER_VERSION_TOO_OLD},
        sFailureCase{"WrongPassword", {"--admin-password", "999"}, SECONDARY, SECONDARY, FAIL_LOGIN_REFUSED},
        sFailureCase{"SaltRefused", {"--scripted", "--refuse", "260"}, SECONDARY, SECONDARY, FAIL_LOGIN_REFUSED},
        sFailureCase{"TokenRefused", {"--scripted", "--refuse", "265"}, SECONDARY, SECONDARY, FAIL_TOKEN_REFUSED}),
    [](::testing::TestParamInfo<sFailureCase> const& info) { return std::string(info.param.name); });

TEST_F(LoginTokensTest, ShortTokenMessagesAreRefusedWithoutReadingPastThem)
{
    StartPrimary();
    ConnectRunner();
    // 264 whose second string has no NUL: the normal refusal, the name that did arrive.
    sRecordedMessage r = Ask(mRunner, mPrimaryConnection, mPrimaryHandle, M_GET_RUNNER_LOGIN_TOKEN,
                             QByteArray(SECONDARY) + '\0' + "127.0");
    ASSERT_EQ(r.method, M_REPLY_FAIL);
    ASSERT_GE(r.data.size(), 2);
    EXPECT_EQ(UWORD((UBYTE(r.data[0]) << 8) | UBYTE(r.data[1])), FAIL_NO_UNIT_PASSWORD);
    EXPECT_EQ(r.data.mid(2), QByteArray(SECONDARY) + '\0');
    // 264 with no terminated string at all.
    r = Ask(mRunner, mPrimaryConnection, mPrimaryHandle, M_GET_RUNNER_LOGIN_TOKEN, QByteArray("127"));
    ASSERT_EQ(r.method, M_REPLY_FAIL);
    EXPECT_EQ(r.data, QByteArray("\x00\x01\x00", 3));
    // 265 without the address's NUL, and shorter than a token.
    EXPECT_EQ(Ask(mRunner, mPrimaryConnection, mPrimaryHandle, M_SET_RUNNER_LOGIN_TOKEN,
                  QByteArray(HASH_SIZE, 'x') + "127.0.0.1")
                  .method,
              M_REPLY_FAIL);
    EXPECT_EQ(Ask(mRunner, mPrimaryConnection, mPrimaryHandle, M_SET_RUNNER_LOGIN_TOKEN, QByteArray(10, 'x')).method,
              M_REPLY_FAIL);
    // 266 shorter than a token.
    EXPECT_EQ(Ask(mRunner, mPrimaryConnection, mPrimaryHandle, M_AUTHENTICATE_BY_TOKEN, QByteArray(63, 'x')).method,
              M_REPLY_FAIL);
    EXPECT_EQ(HelperCount(*mPrimary, "tokens"), 0);
    // A well-formed deposit from the administrator is taken.
    ASSERT_TRUE(LogIn(mRunner, mPrimaryConnection, mPrimaryHandle, "Admin", "1111"));
    EXPECT_EQ(Ask(mRunner, mPrimaryConnection, mPrimaryHandle, M_SET_RUNNER_LOGIN_TOKEN,
                  QByteArray(HASH_SIZE, 'x') + QByteArray("127.0.0.1") + '\0')
                  .method,
              M_REPLY_OK);
    EXPECT_EQ(HelperCount(*mPrimary, "tokens"), 1);
}

// Token requests whose unit name is longer than any unit's can be: before the mend the failure
// reply's length wrapped (65,533 bytes to 0, 65,534 to 1) and the name was copied past its
// buffer. A name up to the bound is echoed; a longer one is answered without it, and nothing
// is stored or started. The server answers the next request as usual.
TEST_F(LoginTokensTest, AnOverlongUnitNameIsAnsweredWithoutItAndTheServerGoesOn)
{
    StartPrimary();
    QString const configPath = mFolder.filePath("CustomControllerConfig.xml");
    QFile config(configPath);
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    QByteArray const stored = config.readAll();
    config.close();
    ASSERT_TRUE(Find(mRunner, PRIMARY, mPrimaryConnection, mPrimaryHandle));

    struct sCase {
        char const* what;
        QByteArray data;
        bool logIn;
        UWORD code;
        QByteArray echoed;
    };
    QByteArray const longest(MAX_UNIT_NAME_LENGTH, 'u');
    QByteArray const tooLong(MAX_UNIT_NAME_LENGTH + 1, 'u');
    sCase const cases[] = {
        // Not logged in: no login is needed to send these.
        {"65,533 bytes and an empty address", QByteArray(65533, 'u') + '\0' + '\0', false, FAIL_NOT_AUTHENTICATED, ""},
        {"65,534 bytes and no address", QByteArray(65534, 'u') + '\0', false, FAIL_NOT_AUTHENTICATED, ""},
        {"one byte over the bound", Strings({tooLong, SECONDARY}), false, FAIL_NOT_AUTHENTICATED, ""},
        {"the longest name", Strings({longest, SECONDARY}), false, FAIL_NOT_AUTHENTICATED, longest},
        // Logged in: no unit of such a name has a password here.
        {"logged in, 65,533 bytes", QByteArray(65533, 'u') + '\0' + '\0', true, FAIL_NO_UNIT_PASSWORD, ""},
        {"logged in, an overlong address", Strings({SECONDARY, QByteArray(65000, '1')}), true, FAIL_NO_UNIT_PASSWORD,
         SECONDARY},
        {"logged in, the longest name", Strings({longest, SECONDARY}), true, FAIL_NO_UNIT_PASSWORD, longest},
    };
    bool loggedIn = false;
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.logIn && !loggedIn)
            ASSERT_TRUE(loggedIn = LogIn(mRunner, mPrimaryConnection, mPrimaryHandle, RUNNER_USER, RUNNER_PASSWORD));
        sRecordedMessage const r = Ask(mRunner, mPrimaryConnection, mPrimaryHandle, M_GET_RUNNER_LOGIN_TOKEN, c.data);
        ASSERT_EQ(r.method, M_REPLY_FAIL) << "no answer: the unit is " << (mPrimary->Process().state() == QProcess::Running ? "running" : "gone");
        EXPECT_EQ(r.data, QByteArray(1, char(c.code >> 8)) + char(c.code & 0xFF) + c.echoed + '\0');
    }
    // A normal request after them is answered as ever.
    sTokenReply const normal = RequestToken("127.0.0.9", "127.0.0.9");
    EXPECT_EQ(normal.method, M_REPLY_FAIL);
    EXPECT_EQ(normal.code, FAIL_NO_UNIT_PASSWORD);
    EXPECT_EQ(normal.strings, QList<QByteArray>{"127.0.0.9"});
    // Nothing was stored or started, and the file is as it was.
    EXPECT_EQ(HelperCount(*mPrimary, "tokens"), 0);
    EXPECT_EQ(HelperCount(*mPrimary, "authenticators"), 0);
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_EQ(config.readAll(), stored);
}

// A token logs its presenter in as the administrator, so only the administrator may deposit
// one: a user that deposits one for its own address and presents it stays the user it was.
TEST_F(LoginTokensTest, OnlyTheAdministratorDepositsTokens)
{
    StartRealSecondary({"--runner", QString("%1:%2").arg(RUNNER_USER, RUNNER_PASSWORD)});
    UWORD connection = 0, handle = 0;
    ASSERT_TRUE(Find(mRunner, SECONDARY, connection, handle));
    ASSERT_TRUE(LogIn(mRunner, connection, handle, RUNNER_USER, RUNNER_PASSWORD));
    QByteArray const token(HASH_SIZE, '\x5c');
    EXPECT_EQ(Ask(mRunner, connection, handle, M_SET_RUNNER_LOGIN_TOKEN, token + QByteArray(PRIMARY) + '\0').method,
              M_REPLY_FAIL);
    EXPECT_EQ(HelperCount(*mSecondary, "tokens"), 0);
    EXPECT_EQ(Ask(mRunner, connection, handle, M_AUTHENTICATE_BY_TOKEN, token).method, M_REPLY_FAIL);
    // A second object of the same program, not logged in, gets nothing from it either.
    EXPECT_EQ(Present(mSecondRunner, token), M_REPLY_FAIL);
    mSecondary->Command("logins");
    EXPECT_EQ(mSecondary->WaitForLine("^LOGINS ", 10000).toStdString(), "LOGINS 1");

    // The administrator's deposit (as a primary's authenticator makes it) still serves.
    ASSERT_TRUE(LogIn(mSecondRunner, connection, handle, "Admin", SECONDARY_ADMIN_PASSWORD));
    EXPECT_EQ(Ask(mSecondRunner, connection, handle, M_SET_RUNNER_LOGIN_TOKEN, token + QByteArray(PRIMARY) + '\0')
                  .method,
              M_REPLY_OK);
    EXPECT_EQ(HelperCount(*mSecondary, "tokens"), 1);
}

TEST_F(LoginTokensTest, ARunnerThatLeavesWhileTheSecondaryIsSilentGetsNothingAndTheLoginsConnectionCloses)
{
    StartSecondary({"--scripted", "--silent", "263"});
    StartPrimary();
    ConnectRunner();
    {
        cSyscallMessagesPollLocker lock;
        mRunner->ClearReceived();
        mRunner->Send(mPrimaryConnection, mPrimaryHandle, M_GET_RUNNER_LOGIN_TOKEN, Strings({SECONDARY, SECONDARY}));
    }
    bool asked = false;
    TickUntil([&] { return asked = asked || !mSecondary->WaitForLine("^ASKED 263$", 10).isEmpty(); }, 10000000, 30000);
    ASSERT_TRUE(asked) << "the primary's login never reached 263";
    EXPECT_EQ(HelperCount(*mSecondary, "connections"), 1) << "the primary's login connection";
    EXPECT_EQ(HelperCount(*mPrimary, "authenticators"), 1);

    mTable->DisconnectConnectionID(mPrimaryConnection);
    EXPECT_TRUE(TickUntil([&] { return HelperCount(*mPrimary, "authenticators") == 0; }, 1000000, 20000));
    // The connection opened for the login does not outlive it.
    EXPECT_TRUE(TickUntil([&] { return HelperCount(*mSecondary, "connections") == 0; }, 1000000, 20000));
    EXPECT_TRUE(mRunner->ReceivedWithMethod(M_REPLY_OK).isEmpty());
    EXPECT_TRUE(mRunner->ReceivedWithMethod(M_REPLY_FAIL).isEmpty());
}

TEST_F(LoginTokensTest, OnlyAFewTokenRequestsAreCarriedOutAtOnce)
{
    StartSecondary({"--scripted", "--silent", "263"});
    StartPrimary();
    ConnectRunner();
    int const limit = int(cConfigManager::MAX_SECONDARY_AUTHENTICATORS);
    {
        cSyscallMessagesPollLocker lock;
        mRunner->ClearReceived();
        QByteArray const request = Strings({SECONDARY, SECONDARY});
        for (int i = 0; i <= limit; ++i)
            mRunner->Send(mPrimaryConnection, mPrimaryHandle, M_GET_RUNNER_LOGIN_TOKEN, request);
    }
    // The one above the limit is refused at once; the others wait on the silent secondary.
    ASSERT_TRUE(TickUntil([&] { return !mRunner->ReceivedWithMethod(M_REPLY_FAIL).isEmpty(); }, 10000000, 30000));
    QByteArray const refusal = mRunner->ReceivedWithMethod(M_REPLY_FAIL).first().data;
    EXPECT_EQ(refusal, QByteArray("\x00\x02", 2) + SECONDARY + '\0');
    EXPECT_EQ(HelperCount(*mPrimary, "authenticators"), limit);
    EXPECT_EQ(mRunner->Received().size(), 1);
}

TEST_F(LoginTokensTest, ARunnerOnTheUnitItselfHasNoAddressToDepositATokenFor)
{
    // The primary in this program, its runner on the local connection (as the application's
    // own offline unit has it).
    StartRealSecondary();
    QMutex mutex;
    std::unique_ptr<cFakeConfigManager> primary;
    {
        cSyscallMessagesPollLocker lock;
        primary = std::make_unique<cFakeConfigManager>(WriteUsualConfig(), &mutex);
    }
    UWORD const server = primary->GetHandle();
    sRecordedMessage const salt = Ask(mRunner, LOCAL_CONNECTION_ID, server, M_AUTHENTICATE, QByteArray());
    ASSERT_EQ(salt.method, M_REPLY_OK);
    QByteArray const s = QByteArray::fromBase64(salt.data.left(HASH_BASE64_SIZE));
    ASSERT_EQ(Ask(mRunner, LOCAL_CONNECTION_ID, server, M_AUTHENTICATE_PART2, Credentials(s, "Bob", "424242")).method,
              M_REPLY_OK);

    sRecordedMessage const reply =
        Ask(mRunner, LOCAL_CONNECTION_ID, server, M_GET_RUNNER_LOGIN_TOKEN, Strings({SECONDARY, SECONDARY}));
    EXPECT_EQ(reply.method, M_REPLY_FAIL);
    EXPECT_EQ(reply.source, server) << "the answer comes from the server asked";
    EXPECT_EQ(reply.data, QByteArray("\x00\x07", 2) + SECONDARY + '\0');
    // It got as far as the secondary's login, and deposited nothing there.
    EXPECT_GT(HelperCount(*mSecondary, "accepted"), 0);
    EXPECT_EQ(HelperCount(*mSecondary, "tokens"), 0);
    EXPECT_TRUE(TickUntil([&] { return primary->SecondaryAuthenticatorCount() == 0; }, 1000000, 10000));
    // Its connection to the secondary closes with it.
    EXPECT_TRUE(TickUntil([&] { return HelperCount(*mSecondary, "connections") == 0; }, 1000000, 20000));
    cSyscallMessagesPollLocker lock;
    primary.reset();
}

// In one program: the names the authenticators take, and the address check that runs before
// anything is sent.
class SecondaryUnitAuthenticatorTest : public cSyscallFixture
{
};

TEST_F(SecondaryUnitAuthenticatorTest, NamesCountUpAndTheVersionClientFollows)
{
    cSyscallMessagesPollLocker lock;
    auto const first = std::make_unique<cSecondaryUnitAuthenticator>(LOCAL_CONNECTION_ID, 1, 2, "a", "127.0.0.2", "");
    auto const second = std::make_unique<cSecondaryUnitAuthenticator>(LOCAL_CONNECTION_ID, 1, 2, "a", "127.0.0.2", "");
    QString const base = QString(cSecondaryUnitAuthenticator::NAME_BASE) + "_";
    QString const firstName = first->GetName();
    QString const secondName = second->GetName();
    ASSERT_TRUE(firstName.startsWith(base));
    ASSERT_TRUE(secondName.startsWith(base));
    EXPECT_EQ(secondName.mid(base.size()).toInt(), firstName.mid(base.size()).toInt() + 1);
    std::string const client = firstName.toStdString() + cConfigManagerVersionClient::NAME_SUFFIX;
    EXPECT_EQ(first->GetVersionClientNetObjectName(), client);
    EXPECT_NE(gRegistryRouter->FindHandle(client.c_str()), INVALID_HANDLE);
    EXPECT_NE(first->LoginToken(), second->LoginToken());
    EXPECT_EQ(first->LoginToken().size(), HASH_SIZE);
}

TEST_F(SecondaryUnitAuthenticatorTest, OnlyTheConfiguredUnitsAddressIsContacted)
{
    cMultiUnitFinder finder(nullptr, 0);
    finder.StartFindingUnits(QString::fromLatin1(nDiscovery::PROCESSOR_FIND_STRING), false);
    sUnit lobby;
    lobby.Address = QHostAddress(QString("127.0.0.2"));
    lobby.Name = "Lobby";
    lobby.FindString = QString::fromLatin1(nDiscovery::PROCESSOR_FIND_STRING);
    finder.UnitSeen(lobby);
    sUnit panel = lobby;   // a controller of that name is not a unit
    panel.Name = "Panel";
    panel.FindString = QString::fromLatin1(nDiscovery::RP6_FIND_STRING);
    finder.UnitSeen(panel);
    SetConnectionUnitFinder(&finder);

    struct sCase {
        char const* name;
        char const* address;
        bool accepted;
    } const cases[] = {
        {"127.0.0.2", "127.0.0.2", true},
        {"127.0.0.2", "127.0.0.3", false},
        {"127.0.0.2", "localhost", false},
        {"127.0.0.2", "::1", false},
        {"127.0.0.2", "", false},
        {"Lobby", "127.0.0.2", true},
        {"Lobby", "127.0.0.3", false},
        {"lobby", "127.0.0.2", false},
        {"Panel", "127.0.0.2", false},
        {"Hall", "127.0.0.2", false},
    };
    for (sCase const& c : cases)
        EXPECT_EQ(cSecondaryUnitAuthenticator::IsConfiguredUnitAddress(c.name, c.address), c.accepted)
            << c.name << " at " << c.address;
    SetConnectionUnitFinder(nullptr);
    EXPECT_FALSE(cSecondaryUnitAuthenticator::IsConfiguredUnitAddress("Lobby", "127.0.0.2")) << "no discovery";

    // Refused before any test of the address: the runner (here on the local connection) is
    // told at once, and the authenticator is done.
    cSyscallMessagesPollLocker lock;
    cRecordingNetObject runner("Local Runner", 0);
    cSecondaryUnitAuthenticator authenticator(LOCAL_CONNECTION_ID, runner.GetHandle(), runner.GetHandle(), "Hall",
                                              "127.0.0.2", "");
    authenticator.Start();
    EXPECT_TRUE(authenticator.IsFinished());
    Pump();
    ASSERT_EQ(runner.ReceivedWithMethod(M_REPLY_FAIL).size(), 1);
    EXPECT_EQ(runner.ReceivedWithMethod(M_REPLY_FAIL).first().data, QByteArray("\x00\x02Hall\x00", 7));

    // A name longer than any unit's is not echoed: the reply's length would wrap.
    runner.ClearReceived();
    cSecondaryUnitAuthenticator overlong(LOCAL_CONNECTION_ID, runner.GetHandle(), runner.GetHandle(),
                                         std::string(65534, 'u'), "127.0.0.2", "");
    overlong.Start();
    EXPECT_TRUE(overlong.IsFinished());
    Pump();
    ASSERT_EQ(runner.ReceivedWithMethod(M_REPLY_FAIL).size(), 1);
    EXPECT_EQ(runner.ReceivedWithMethod(M_REPLY_FAIL).first().data, QByteArray("\x00\x02\x00", 3));
}

} // namespace login_tokens_test
