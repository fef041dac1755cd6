// The configuration server in a program of its own (the custom_controller_unit helper on
// 127.0.0.1) against careless and hostile clients in this one, over loopback: a guesser that
// reconnects after its refused logins, uploads past what a part or a configuration file may
// hold, and runners that come and go while the reply worker remembers their layouts. After
// each, the unit still answers and its file is as it was.
#include "CustomControllerProtocolClient.h"
#include "HelperProcess.h"
#include "HandFramedPeer.h"
#include "NetworkFixture.h"

#include "CustomController/Global/ConfigManager.h"
#include "CustomController/Global/ConfigProtocol.h"
#include "TWNet/QT/ConnectionBase.h"
#include "TWNet/QT/NetworkConnection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <climits>
#include <memory>
#include <vector>

namespace config_manager_peers_test {

using namespace CustomController;
using tClient = cCustomControllerProtocolClient;

constexpr char const* UNIT = "127.0.0.1";
constexpr char const* ADMIN_PASSWORD = "1111";
constexpr char const* USER = "Stage";
constexpr char const* USER_PASSWORD = "2718";

QByteArray const CONFIG =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<CustomControllerConfig>\n"
    "    <Layouts>\n"
    "        <Layout name=\"desk\" desktop=\"1\" allUsers=\"1\" allScenes=\"1\"/>\n"
    "    </Layouts>\n"
    "    <Resources>\n"
    "    </Resources>\n"
    "</CustomControllerConfig>\n";

// A salted login over a TCP connection of its own that leaves from another loopback address,
// framed by hand (the framework's connections all leave from 127.0.0.1). The 263 answer's
// method; 0 without one.
UWORD LoginFrom(QHostAddress const& from, QByteArray const& user, QByteArray const& password)
{
    cHandFramedPeer peer(from, QHostAddress(QString(UNIT)));
    if (!peer.Connected())
        return 0;
    UWORD method = 0;
    QByteArray data;
    peer.Send(REGISTRY_HANDLE, M_REG_FIND_OBJECT, tClient::Text(CONFIG_MANAGER_NAME));
    if (!peer.Next(method, data) || method != M_REPLY_OK || data.size() < 2)
        return 0;
    UWORD const server = tClient::WordAt(data, 0);
    peer.Send(server, M_AUTHENTICATE, QByteArray());
    if (!peer.Next(method, data) || method != M_REPLY_OK || data.size() != HASH_BASE64_SIZE + 1)
        return 0;
    QByteArray const salt = QByteArray::fromBase64(data.left(HASH_BASE64_SIZE));
    peer.Send(server, M_AUTHENTICATE_PART2, tClient::Credentials(user, password, salt));
    if (!peer.Next(method, data))
        return 0;
    peer.Close();
    return method;
}

class ConfigManagerPeersTest : public cNetworkFixture
{
protected:
    // Keep-alives between programs come at the real period; a loaded machine must not make
    // this program declare the unit lost.
    ConfigManagerPeersTest() : cNetworkFixture(LOST_COMMS_PERIOD_MS) {}

    void SetUp() override
    {
        ASSERT_TRUE(mFolder.isValid());
        mConfigPath = mFolder.filePath("CustomControllerConfig.xml");
        QFile file(mConfigPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(CONFIG);
        file.close();
        cNetworkFixture::SetUp();
    }
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mClients.clear();
        }
        if (mUnit)
            EXPECT_TRUE(mUnit->Quit()) << mUnit->Lines().join('\n').toStdString();
        mUnit.reset();
        QCoreApplication::processEvents();
        cNetworkFixture::TearDown();
    }

    void StartUnit(QStringList const& extra = {})
    {
        mUnit = std::make_unique<cHelperProcess>(
            "custom_controller_unit", QStringList{"--listen", UNIT, "--config", mConfigPath, "--admin-password",
                                                  ADMIN_PASSWORD, "--runner", QString("%1:%2").arg(USER, USER_PASSWORD)} +
                                          extra);
        ASSERT_FALSE(mUnit->WaitForLine("^READY$", 30000).isEmpty()) << mUnit->Lines().join('\n').toStdString();
    }
    tClient& Client(std::string const& name)
    {
        cSyscallMessagesPollLocker lock;
        mClients.push_back(std::make_unique<tClient>(name.c_str(), [this](std::function<bool()> const& done, int ms) {
            return TickUntil(done, INT_MAX, ms);
        }));
        return *mClients.back();
    }
    // The unit's answer to one of its commands ("refusals" -> "REFUSALS n"); -1 without one.
    int UnitCount(QString const& command)
    {
        mUnit->Command(command);
        QString const line = mUnit->WaitForLine(QString("^%1 \\d+$").arg(command.toUpper()), 10000);
        return line.isEmpty() ? -1 : line.section(' ', 1).toInt();
    }
    QString UnitLogins()
    {
        mUnit->Command("logins");
        return mUnit->WaitForLine("^LOGINS", 10000);
    }
    QByteArray ConfigBytes() const
    {
        QFile file(mConfigPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    bool TempFileExists() const { return QFile::exists(mConfigPath + "_tmp"); }
    // Ends this program's connection to the unit and waits until the unit has seen it go.
    bool Disconnect(tClient& client)
    {
        mTable->DisconnectConnectionID(client.ServerConnection());
        return TickUntil([&] { return UnitCount("connections") == 0; }, INT_MAX, 30000);
    }

    QTemporaryDir mFolder;
    QString mConfigPath;
    std::unique_ptr<cHelperProcess> mUnit;
    std::vector<std::unique_ptr<tClient>> mClients;
};

// A password is a 32-bit code, so the back-off is the only bound on guessing: it must not end
// when the guesser reconnects.
TEST_F(ConfigManagerPeersTest, RefusedLoginsHoldTheirAddressBackOnItsNextConnection)
{
    // A first wait (30 s) longer than a loaded machine can take to reconnect.
    StartUnit({"--login-delay-ticks", "1500"});
    tClient& guesser = Client("Guesser");
    ASSERT_TRUE(guesser.FindServer(UNIT));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(guesser.Login("Admin", QByteArray::number(1000 + i)), M_REPLY_FAIL) << "guess " << i;
    EXPECT_EQ(UnitCount("refusals"), 1);

    ASSERT_TRUE(Disconnect(guesser));
    ASSERT_TRUE(guesser.FindServer(UNIT));
    // Even the right password is refused unchecked from that address.
    EXPECT_EQ(guesser.Login("Admin", ADMIN_PASSWORD), M_REPLY_FAIL);
    EXPECT_EQ(UnitLogins().toStdString(), "LOGINS");
    EXPECT_EQ(UnitCount("refusals"), 1);

    // Another address is not held back for them; the unit answers it at once.
    EXPECT_EQ(LoginFrom(QHostAddress(QString("127.0.0.3")), "Admin", ADMIN_PASSWORD), M_REPLY_OK);
}

// Any logged-in profile may upload; what it uploads must stay within a part's 32,000 bytes and
// the configuration file's limit, and what it cannot finish leaves neither a temp file nor a
// changed file behind.
TEST_F(ConfigManagerPeersTest, UploadsPastAPartOrTheFileLimitAreRefusedAndLeaveTheFileAsItWas)
{
    StartUnit();
    tClient& editor = Client("Editor");
    ASSERT_TRUE(editor.FindServer(UNIT));
    ASSERT_EQ(editor.Login(USER, USER_PASSWORD), M_REPLY_OK);

    int const size = CONFIG_PART_SIZE;
    int const fitting = MAX_CONFIG_FILE_SIZE / size;   // full parts that fit; one more does not
    QByteArray const full(size, 'x');
    auto part = [](int k, int last, QByteArray const& bytes) {
        return tClient::Word(UWORD(k)) + tClient::Word(UWORD(last)) + bytes;
    };
    QVector<QByteArray> pastTheLimit;
    for (int k = 0; k <= fitting; ++k)
        pastTheLimit << part(k, fitting, full);
    struct sCase {
        char const* what;
        QVector<QByteArray> parts;
        int accepted;   // parts reported as taken before the refusal
    } const cases[] = {
        {"a part of 32,001 bytes", {part(0, 1, QByteArray(size + 1, 'x'))}, 0},
        {"a second part of 32,001 bytes", {part(0, 1, full), part(1, 1, QByteArray(size + 1, 'x'))}, 1},
        {"more parts announced than the limit holds", {part(0, fitting + 1, full)}, 0},
        {"full parts past the limit", pastTheLimit, fitting},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        tClient::sUpload const upload = editor.UploadRaw(c.parts);
        EXPECT_EQ(upload.status, STATUS_SEQUENCE_ERROR);
        EXPECT_EQ(upload.progress.size(), c.accepted);
        EXPECT_FALSE(TempFileExists());
        EXPECT_EQ(ConfigBytes(), CONFIG);
    }
    // The unit still takes an upload that keeps within them.
    QByteArray const next = CONFIG + "<!-- next -->\n";
    EXPECT_EQ(editor.Upload(next).status, STATUS_OK);
    EXPECT_EQ(ConfigBytes(), next);
    EXPECT_FALSE(TempFileExists());
}

// The reply worker remembers each runner's layout selection to tell it of scene changes; a
// runner that is gone is forgotten, however many come and go.
TEST_F(ConfigManagerPeersTest, TheReplyWorkerForgetsTheRunnersOfAConnectionThatEnded)
{
    StartUnit();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        tClient& first = Client("Runner A" + std::to_string(round));
        tClient& second = Client("Runner B" + std::to_string(round));
        for (tClient* runner : {&first, &second}) {
            ASSERT_TRUE(runner->FindServer(UNIT));
            ASSERT_EQ(runner->Login(USER, USER_PASSWORD), M_REPLY_OK);
            tClient::sDownload const document =
                runner->Download(M_GET_RUNNER_CONFIG, QByteArray(1, char(DEVICE_DESKTOP)) + tClient::Word(0));
            ASSERT_TRUE(document.complete);
            EXPECT_TRUE(document.Document().contains("name=\"desk\""));
        }
        EXPECT_TRUE(TickUntil([&] { return UnitCount("layouts") == 2; }, INT_MAX, 30000));
        ASSERT_TRUE(Disconnect(first));
        EXPECT_TRUE(TickUntil([&] { return UnitCount("layouts") == 0; }, INT_MAX, 30000));
    }
}

} // namespace config_manager_peers_test
