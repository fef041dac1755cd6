// The custom-controller configuration server of an offline ZRX-64 running in a program of its
// own, spoken to over loopback by raw protocol clients here as an outside editor or runner
// program speaks to it: the version object, salts and salted logins (a FIPS SHA3-512 exchange,
// a used salt and an inactive profile refused, an earlier login kept through a refused check),
// what a client gets before it logs in, short requests, downloads in parts of 32,000 bytes,
// uploads with their progress and status (a second uploader, a part above the last, an owner
// whose connection ends mid-upload), the file-exists parameter and the user list. The unit's
// home, and so its configuration file and user profiles, are the case's own.
#include "CustomControllerProtocolClient.h"
#include "OfflineUnitPeer.h"

#include "Common/Encryption.h"
#include "Common/FileLocations.h"
#include "Common/UserProfile.h"
#include "CustomController/Global/ConfigManager.h"
#include "CustomController/Global/ConfigProtocol.h"
#include "UnitFirmware/Core/Services/UserProfileManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace test_config_server_two_programs {

namespace {

using namespace CustomController;
using cClient = cCustomControllerProtocolClient;

QByteArray const kNoData;

QByteArray Bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

// The password text a unit compares: its stored code in decimal.
QByteArray PasswordText(unsigned int code) { return QByteArray::number(code); }

unsigned int CodeOf(char const* password)
{
    UBYTE block[16];
    memset(block, ' ', sizeof block);
    memcpy(block, password, std::min<size_t>(strlen(password), sizeof block));
    return cEncryption::EncryptPassword(block);
}

constexpr int kBob = 3;     // active, with a password
constexpr int kCarol = 5;   // inactive, with a password
constexpr char const* kBobPassword = "bob-secret";
constexpr char const* kCarolPassword = "carol-secret";

// An XML document of exactly size bytes (at least 80), its root carrying the attribute given.
QByteArray Document(int size, QByteArray const& rootAttributes = QByteArray(), char fill = 'x')
{
    QByteArray const head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CustomControllerConfig" +
                            (rootAttributes.isEmpty() ? QByteArray() : " " + rootAttributes) + ">\n<!-- ";
    QByteArray const tail = " -->\n</CustomControllerConfig>\n";
    QByteArray doc = head;
    int const padding = size - head.size() - tail.size();
    for (int i = 0; i < padding; ++i)
        doc.append(i % 97 == 96 ? '\n' : char(fill + i % 7));
    doc += tail;
    return doc;
}

QByteArray ReadFile(QString const& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteFile(QString const& path, QByteArray const& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

class ConfigServerTwoPrograms : public cOfflineUnitPeerFixture
{
protected:
    void SetUp() override
    {
        SetUpUnit(nZRXUnitType::ZRX_64_BRINDLET);
        mConfigPath = cFileLocations::CustomControllerConfigPath();
        mTempPath = mConfigPath + "_tmp";
        WriteProfiles();
        StartUnit();
    }
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mClients.clear();
        }
        cOfflineUnitPeerFixture::TearDown();
    }
    // Admin keeps its default (active, blank password); Bob is active with a password,
    // Carol inactive with one. The unit reads them when it starts.
    void WriteProfiles()
    {
        QDir().mkpath(cFileLocations::UserProfilesDirectory());
        cUserProfile bob(QStringLiteral("Bob"), QString(), CodeOf(kBobPassword), {true}, true);
        cUserProfile carol(QStringLiteral("Carol"), QString(), CodeOf(kCarolPassword), {true}, false);
        ASSERT_TRUE(cUserProfileManager::WriteUserProfile(cUserProfileManager::GetUserProfileFilePath(kBob), bob));
        ASSERT_TRUE(cUserProfileManager::WriteUserProfile(cUserProfileManager::GetUserProfileFilePath(kCarol), carol));
    }
    // A client of its own name that has found the unit's server.
    cClient& NewClient()
    {
        QByteArray const name = "CC Raw Client " + QByteArray::number(int(mClients.size()) + 1);
        {
            cSyscallMessagesPollLocker lock;
            mClients.push_back(std::make_unique<cClient>(
                name.constData(), [this](std::function<bool()> const& done, int ms) { return TickUntil(done, 1000000, ms); }));
        }
        cClient& c = *mClients.back();
        EXPECT_TRUE(c.FindServer()) << "the unit has no \"" << CONFIG_MANAGER_NAME << "\"";
        return c;
    }
    cClient& AdminClient()
    {
        cClient& c = NewClient();
        EXPECT_EQ(c.Login("Admin", AdminPassword()), M_REPLY_OK);
        return c;
    }
    static QByteArray AdminPassword() { return PasswordText(cUserProfile::DefaultPasswordCode()); }
    bool TempFileGone() { return TickUntil([this] { return !QFile::exists(mTempPath); }, 1000000, 30000); }

    QString mConfigPath;
    QString mTempPath;
    std::vector<std::unique_ptr<cClient>> mClients;
};

} // namespace

// The version object's answer; what a client that has not logged in gets (256/257 refused, an
// upload refused with status 3, a path answered with the 11-byte failed resolution); salts of 88
// base64 characters and a NUL, new each time, and the older plain form refused; the salted
// login with the password text the unit keeps (Admin's blank password's code in decimal, Bob's
// own) and the logins refused: a FIPS SHA3-512 exchange, a salt used twice, an inactive profile,
// a wrong password, which leaves the earlier login in place, and after such refusals the
// connection's wait before its next check counts; a logged-in client's path resolved; short
// requests refused as their method refuses, with the unit still answering.
TEST_F(ConfigServerTwoPrograms, VersionSaltsAndLogins)
{
    // The hashes here are Keccak's own: the FIPS function differs from the first byte.
    EXPECT_EQ(cClient::Hash("").toHex().left(16), QByteArray("0eab42de4c3ceb92"));
    EXPECT_EQ(cClient::Hash("", QCryptographicHash::Sha3_512).toHex().left(16), QByteArray("a69f73cca23a9ac5"));

    cClient& first = NewClient();
    UWORD versionConnection = 0, version = INVALID_HANDLE;
    ASSERT_TRUE(first.Seek("127.0.0.1", MANAGER_VERSION_NAME, versionConnection, version));
    cClient::sReply const v = first.RequestTo(versionConnection, version, M_GET_MANAGER_VERSION, kNoData);
    EXPECT_EQ(v.method, M_REPLY_OK);
    EXPECT_EQ(v.data, Bytes({0, 1, 1, 3, 0})) << v.data.toHex().constData();

    // Before any login.
    cClient::sReply const runner = first.Request(M_GET_RUNNER_CONFIG, Bytes({DEVICE_DESKTOP, 0, 0}));
    EXPECT_EQ(runner.method, M_REPLY_FAIL);
    EXPECT_TRUE(runner.data.isEmpty());
    cClient::sDownload const full = first.Download();
    EXPECT_TRUE(full.refused);
    EXPECT_TRUE(full.parts.isEmpty());
    cClient::sUpload const upload = first.Upload(Document(200));
    EXPECT_EQ(upload.status, STATUS_NOT_AUTHENTICATED);
    EXPECT_TRUE(upload.progress.isEmpty());
    EXPECT_FALSE(QFile::exists(mConfigPath));
    cClient::sMessage const path = first.RequestNameParam(0x01020304, "mute/ip/7");
    EXPECT_EQ(path.data, Bytes({1, 2, 3, 4, 0, 1, 0, 1, 0, 0, 0})) << path.data.toHex().constData();

    // Salts.
    QByteArray text1, text2;
    QByteArray const salt1 = first.Salt(&text1);
    QByteArray const salt2 = first.Salt(&text2);
    for (QByteArray const* t : {&text1, &text2}) {
        ASSERT_EQ(t->size(), HASH_BASE64_SIZE + 1);
        EXPECT_EQ(t->at(HASH_BASE64_SIZE), '\0');
        EXPECT_EQ(QByteArray::fromBase64(t->left(HASH_BASE64_SIZE)).toBase64(), t->left(HASH_BASE64_SIZE));
    }
    EXPECT_EQ(salt1.size(), HASH_SIZE);
    EXPECT_EQ(salt2.size(), HASH_SIZE);
    EXPECT_NE(salt1, salt2);
    EXPECT_EQ(first.Request(M_AUTHENTICATE, "Admin" + QByteArray(1, '\0') + AdminPassword() + QByteArray(1, '\0')).method,
              M_REPLY_FAIL);

    // The logins that succeed, each for its own client.
    EXPECT_EQ(first.Login("Admin", AdminPassword()), M_REPLY_OK);
    cClient::sDownload const afterLogin = first.Download();
    EXPECT_TRUE(afterLogin.complete);
    cClient& bob = NewClient();
    EXPECT_EQ(bob.Login("Bob", PasswordText(CodeOf(kBobPassword))), M_REPLY_OK);
    EXPECT_TRUE(bob.Download().complete);

    // A salt serves one check: the same answer again is refused, and the login stays.
    QByteArray const salt = first.Salt();
    QByteArray const answer = cClient::Credentials("Admin", AdminPassword(), salt);
    EXPECT_EQ(first.Request(M_AUTHENTICATE_PART2, answer).method, M_REPLY_OK);
    EXPECT_EQ(first.Request(M_AUTHENTICATE_PART2, answer).method, M_REPLY_FAIL);

    // Refused: the FIPS function, an inactive profile with its right password, a wrong
    // password. None of them ends the earlier login of the client.
    cClient& other = NewClient();
    EXPECT_EQ(other.Login("Admin", AdminPassword(), QCryptographicHash::Sha3_512), M_REPLY_FAIL);
    EXPECT_EQ(other.Login("Carol", PasswordText(CodeOf(kCarolPassword))), M_REPLY_FAIL);
    EXPECT_TRUE(other.Download().refused);
    EXPECT_EQ(first.Login("Admin", "not the password"), M_REPLY_FAIL);
    QElapsedTimer sinceRefusals;
    sinceRefusals.start();
    EXPECT_TRUE(first.Download().complete) << "a refused check ended the client's earlier login";

    // After repeated refusals the connection waits before its next check counts: the right
    // answer is refused until then, and taken after it.
    cClient& late = NewClient();
    UWORD lateAnswer = 0;
    while (sinceRefusals.elapsed() < 30000 && (lateAnswer = late.Login("Admin", AdminPassword())) != M_REPLY_OK)
        TickUntil([] { return false; }, 1000000, 50);   // paces the tries
    EXPECT_EQ(lateAnswer, M_REPLY_OK);
    EXPECT_GE(sinceRefusals.elapsed(), qint64(cConfigManager::FIRST_LOGIN_DELAY_TICKS) * 20 * 8 / 10)
        << "the right answer was taken at once after repeated refusals";

    // A logged-in client's paths are resolved (the fresh unit pairs no inputs); one past the
    // unit's inputs fails.
    EXPECT_EQ(late.RequestNameParam(9, "mute/ip/6").data,
              cClient::Long(9) + cClient::Word(0) + cClient::Word(1) + cClient::Text("Mixer") + cClient::Word(0x7086));
    EXPECT_EQ(late.RequestNameParam(10, "mute/ip/7").data,
              cClient::Long(10) + cClient::Word(0) + cClient::Word(1) + cClient::Text("Mixer") + cClient::Word(0x7087));
    EXPECT_EQ(late.RequestNameParam(11, "mute/ip/64").data, Bytes({0, 0, 0, 11, 0, 1, 0, 1, 0, 0, 0}));

    // Short requests: each gets its method's refusal and nothing is read beyond them.
    struct sShort {
        UWORD method;
        QByteArray data;
    };
    std::vector<sShort> const shorts = {
        {M_AUTHENTICATE_PART2, "no terminator"},
        {M_AUTHENTICATE_PART2, cClient::Text("only one string")},
        {M_GET_RUNNER_CONFIG, Bytes({DEVICE_PHONE})},
        {M_SET_RUNNER_LOGIN_TOKEN, QByteArray(10, 'k')},
        {M_AUTHENTICATE_BY_TOKEN, QByteArray(10, 't')},
        {M_GET_RUNNER_LOGIN_TOKEN, "unterminated"},
    };
    for (auto const& s : shorts)
        EXPECT_EQ(first.Request(s.method, s.data).method, M_REPLY_FAIL) << "method " << s.method << ", "
                                                                        << s.data.size() << " bytes";
    // A 259 shorter than its fields gets no answer: the next one is answered first.
    int const mark = first.Mark();
    first.Send(M_REQUEST_NAME_PARAM, Bytes({0, 0, 7}));
    cClient::sMessage const next = first.RequestNameParam(8, "mute/ip/7");
    EXPECT_EQ(next.method, M_NAME_PARAM_REPLY);
    for (auto const& m : first.Since(mark))
        EXPECT_TRUE(m.method != M_NAME_PARAM_REPLY || m.data.startsWith(cClient::Long(8))) << m.data.toHex().constData();
    EXPECT_EQ(first.RequestTo(versionConnection, version, M_GET_MANAGER_VERSION, kNoData).data, Bytes({0, 1, 1, 3, 0}));
}

// Downloads of the stored file: parts of 32,000 bytes, [part][last][bytes], the last with the
// rest; a missing or empty file is one part without bytes.
TEST_F(ConfigServerTwoPrograms, DownloadsInParts)
{
    cClient& admin = AdminClient();
    struct sCase {
        int size;   // -1: no file
        std::vector<int> partSizes;
    };
    std::vector<sCase> const cases = {
        {-1, {0}}, {0, {0}}, {32000, {32000}}, {32001, {32000, 1}}, {64000, {32000, 32000}}, {70500, {32000, 32000, 6500}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.size);
        QFile::remove(mConfigPath);
        QByteArray const doc = c.size > 0 ? Document(c.size, QByteArray(), char('a' + c.partSizes.size())) : QByteArray();
        if (c.size >= 0)
            ASSERT_TRUE(WriteFile(mConfigPath, doc));
        cClient::sDownload const d = admin.Download();
        ASSERT_TRUE(d.complete);
        ASSERT_EQ(d.parts.size(), int(c.partSizes.size()));
        for (int k = 0; k < d.parts.size(); ++k) {
            EXPECT_EQ(d.parts[k].part, k);
            EXPECT_EQ(d.parts[k].last, int(c.partSizes.size()) - 1);
            EXPECT_EQ(d.parts[k].bytes.size(), c.partSizes[size_t(k)]);
        }
        EXPECT_EQ(d.Document(), doc);
    }
}

// Uploads: one part and several, each part confirmed (261) and the end with status 0, the file
// then the uploaded bytes and the file-exists parameter 1 (it was 0 without a file); a second
// uploader turned away with status 4 while the temp file is being written; a part above the last
// one ends the upload with status 2, the stored file unchanged; the owner's connection ending
// mid-upload removes the temp file, ends its logins and salts, and the next upload runs. Runners
// and sync clients other than the uploader hear of each new file.
TEST_F(ConfigServerTwoPrograms, UploadsProgressAndOwnership)
{
    ASSERT_FALSE(QFile::exists(mConfigPath));
    cClient& watcher = NewClient();
    int const heard = watcher.Mark();
    ASSERT_TRUE(watcher.LinkFrom(QByteArray("127.0.0.1/") + CONFIG_MANAGER_NAME, PARAMETER_BASE + 2, 0));
    cClient::sMessage exists;
    ASSERT_TRUE(watcher.Next(heard, [](cClient::sMessage const& m) { return m.method == PARAMETER_BASE; }, exists));
    EXPECT_EQ(exists.data, Bytes({0}));

    cClient& a = AdminClient();
    cClient& b = AdminClient();

    struct sCase {
        int size;
        QVector<QPair<UWORD, UWORD>> progress;
    };
    std::vector<sCase> const cases = {
        {0, {{0, 0}}},
        {500, {{0, 0}}},
        {32000, {{0, 0}}},
        {70001, {{0, 2}, {1, 2}, {2, 2}}},
    };
    int const changes = watcher.Mark();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.size);
        QByteArray const doc = c.size ? Document(c.size) : QByteArray();
        cClient::sUpload const u = a.Upload(doc);
        EXPECT_EQ(u.status, STATUS_OK);
        EXPECT_EQ(u.progress, c.progress);
        EXPECT_EQ(ReadFile(mConfigPath), doc);
        EXPECT_FALSE(QFile::exists(mTempPath));
        EXPECT_EQ(b.Download().Document(), doc);
    }
    ASSERT_TRUE(watcher.Next(changes, [](cClient::sMessage const& m) { return m.method == PARAMETER_BASE; }, exists));
    EXPECT_EQ(exists.data, Bytes({1}));

    // After an upload every runner and sync client hears of the new file, except the uploader;
    // a client that is not logged in registers nothing.
    cClient& runner = AdminClient();
    cClient& stranger = NewClient();
    a.Send(M_ADD_SYNC_CLIENT);
    b.Send(M_ADD_SYNC_CLIENT);
    runner.Send(M_ADD_RUNNER_TO_INFORM_LIST, Bytes({DEVICE_TABLET}));
    stranger.Send(M_ADD_SYNC_CLIENT);
    stranger.Send(M_ADD_RUNNER_TO_INFORM_LIST, Bytes({DEVICE_PHONE}));
    int const aFrom = a.Mark(), bFrom = b.Mark(), runnerFrom = runner.Mark(), strangerFrom = stranger.Mark();
    EXPECT_EQ(a.Upload(Document(1000)).status, STATUS_OK);
    auto updated = [](cClient::sMessage const& m) { return m.method == M_CONFIG_UPDATED; };
    cClient::sMessage notice;
    EXPECT_TRUE(b.Next(bFrom, updated, notice));
    EXPECT_TRUE(runner.Next(runnerFrom, updated, notice));
    // Sent in one go with the ones above, over the same connection: had they been sent they
    // would be here by now.
    EXPECT_FALSE(a.Next(aFrom, updated, notice, 0)) << "the uploader heard of its own upload";
    EXPECT_FALSE(stranger.Next(strangerFrom, updated, notice, 0)) << "a client not logged in was registered";

    // A second uploader while the first one's temp file is being written.
    QByteArray const stored = ReadFile(mConfigPath);
    QByteArray const next = Document(64500, QByteArray(), 'k');
    QVector<QByteArray> const parts = cClient::UploadParts(next);
    ASSERT_EQ(parts.size(), 3);
    int from = a.Mark();
    a.Send(M_STORE_CONFIG, parts[0]);
    cClient::sMessage progress;
    ASSERT_TRUE(a.Next(from, [](cClient::sMessage const& m) { return m.method == M_UPLOAD_PROGRESS; }, progress));
    EXPECT_TRUE(QFile::exists(mTempPath));
    EXPECT_EQ(ReadFile(mTempPath), next.left(CONFIG_PART_SIZE));
    EXPECT_EQ(b.Upload(Document(300)).status, STATUS_UPLOAD_IN_PROGRESS);
    EXPECT_EQ(ReadFile(mConfigPath), stored);
    cClient::sUpload const finished = a.UploadRaw({parts[1], parts[2]});
    EXPECT_EQ(finished.status, STATUS_OK);
    EXPECT_EQ(finished.progress, (QVector<QPair<UWORD, UWORD>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(ReadFile(mConfigPath), next);

    // A part above the last one.
    QByteArray const before = ReadFile(mConfigPath);
    from = a.Mark();
    a.Send(M_STORE_CONFIG, cClient::Word(0) + cClient::Word(1) + QByteArray(CONFIG_PART_SIZE, 'p'));
    cClient::sUpload const above = a.UploadRaw({cClient::Word(2) + cClient::Word(1) + QByteArray(10, 'q')});
    EXPECT_EQ(above.status, STATUS_SEQUENCE_ERROR);
    EXPECT_EQ(ReadFile(mConfigPath), before);
    EXPECT_TRUE(TempFileGone()) << "the temp file of an ended upload stayed";
    Q_UNUSED(from);

    // The owner's connection ends mid-upload. Every client here shares this program's one
    // connection, so b's salt goes with it too.
    from = a.Mark();
    a.Send(M_STORE_CONFIG, parts[0]);
    ASSERT_TRUE(a.Next(from, [](cClient::sMessage const& m) { return m.method == M_UPLOAD_PROGRESS; }, progress));
    ASSERT_TRUE(QFile::exists(mTempPath));
    QByteArray const pendingSalt = b.Salt();
    ASSERT_EQ(pendingSalt.size(), HASH_SIZE);
    UWORD const oldConnection = a.ServerConnection();
    mTable->DisconnectConnectionID(oldConnection);
    WaitUntilUnitConnectionGone();
    EXPECT_TRUE(TempFileGone()) << "the temp file outlived its uploader's connection";
    EXPECT_EQ(ReadFile(mConfigPath), before);

    ASSERT_TRUE(a.FindServer());
    ASSERT_TRUE(b.FindServer());
    EXPECT_TRUE(a.Download().refused) << "a login outlived its connection";
    EXPECT_EQ(b.Request(M_AUTHENTICATE_PART2, cClient::Credentials("Admin", AdminPassword(), pendingSalt)).method,
              M_REPLY_FAIL)
        << "a salt outlived its connection (" << oldConnection << " then " << b.ServerConnection() << ")";
    ASSERT_EQ(b.Login("Admin", AdminPassword()), M_REPLY_OK);
    cClient::sUpload const again = b.Upload(next);
    EXPECT_EQ(again.status, STATUS_OK);
    EXPECT_EQ(ReadFile(mConfigPath), next);
}

// The user list a client gets when it links to "Custom Controller User List Server" with sync:
// the active users with their has-password byte when the stored file's root says
// allowUserList="true" exactly, the single byte 0 otherwise; the flag follows each upload.
TEST_F(ConfigServerTwoPrograms, UserListFollowsTheStoredFile)
{
    QByteArray const list = Bytes({2}) + cClient::Text("Admin") + Bytes({0}) + cClient::Text("Bob") + Bytes({1});
    ASSERT_EQ(list.size(), 13);
    struct sCase {
        char const* attributes;   // nullptr: no upload, the unit has no file
        QByteArray expected;
    };
    std::vector<sCase> const cases = {
        {nullptr, Bytes({0})},
        {"allowUserList=\"true\"", list},
        {"allowUserList=\"True\"", Bytes({0})},
        {"", Bytes({0})},
        {"other=\"1\" allowUserList=\"true\"", list},
        {"allowUserList=\"false\"", Bytes({0})},
    };
    cClient& admin = AdminClient();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.attributes ? c.attributes : "(no file)");
        if (c.attributes)
            ASSERT_EQ(admin.Upload(Document(400, c.attributes)).status, STATUS_OK);
        cClient& listener = NewClient();
        int const from = listener.Mark();
        ASSERT_TRUE(listener.LinkFrom(QByteArray("127.0.0.1/") + USER_LIST_SERVER_NAME, PARAMETER_BASE, 1));
        cClient::sMessage got;
        ASSERT_TRUE(listener.Next(from, [](cClient::sMessage const& m) { return m.method == PARAMETER_BASE + 1; }, got));
        EXPECT_EQ(got.data, c.expected) << got.data.toHex().constData();
    }
}

} // namespace test_config_server_two_programs
