// "Custom Controller Config Manager" driven in-process: a small subclass of the test's own
// stands in for the unit (a few profiles, one resolvable path, scene names by number), and
// editors and runners are recording objects whose messages the router delivers. Covers the
// salted login (Keccak, not FIPS SHA3; single-use salts; inactive profiles; refusals keeping an
// earlier login and backing off), what a client gets before it logs in, uploads (order, owners,
// the temp file, the atomic commit, parameter 0x1002), path subscriptions, scene tracking, the
// user list, and messages too short for their fields.
#include "EventLoopWait.h"
#include "FakeConfigManager.h"
#include "LogCapture.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"
#include "TempHome.h"

#include "CustomController/Global/ConfigManager.h"
#include "CustomController/Global/ReplyWorkerThread.h"
#include "CustomController/Global/UserListServer.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/SystemBuilder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <memory>
#include <vector>

namespace test_config_manager {

namespace {

using CustomController::cConfigManager;
using CustomController::Credentials;
using CustomController::cFakeConfigManager;

// Puts the high byte first, the order in which Statuses and Progress read words back: 0x0102
// becomes the bytes 01 02, and Word(3) becomes 00 03. The cast keeps just the low eight bits, so
// the second byte needs no mask.
QByteArray Word(UWORD value)
{
    QByteArray bytes(2, 0);
    bytes[0] = static_cast<char>(value >> 8);
    bytes[1] = static_cast<char>(value);
    return bytes;
}

// The second word is the number of the last part, not a count of parts: a three-part upload sends
// 0, 1 and 2, each with last 2, and (0, 0) is a whole upload in one message. The two words take
// four bytes, so shorter data cannot hold the header.
QByteArray UploadPart(UWORD part, UWORD last, QByteArray const& bytes)
{
    return Word(part) + Word(last) + bytes;
}

// Most tests here write a configuration if they need one, call Start, create clients, and then
// alternate Send with Answer. The poll lock is taken for each change to the registered objects and
// released before messages are pumped.
class ConfigManagerTest : public cSyscallFixture
{
protected:
    // The server is not built here, so that a test can first put a file, a folder or nothing at
    // mPath and then call Start to see how the server deals with it.
    void SetUp() override
    {
        mFolder = cTempHome::Path() + "/cc";
        QDir().mkpath(mFolder);
        mPath = mFolder + "/CustomControllerConfig.xml";
        cSyscallFixture::SetUp();
    }
    void TearDown() override
    {
        {
            // The clients and the server are destroyed under the poll lock, as they were created.
            // The inner scope gives the lock back before the base class takes its own things down.
            cSyscallMessagesPollLocker lock;
            mClients.clear();
            mServer.reset();
        }
        cSyscallFixture::TearDown();
    }

    void Start()
    {
        cSyscallMessagesPollLocker lock;
        // The assignment builds the new server before it deletes an old one, so a second Start in
        // one test would have two alive for a moment. Tests that start a server per case therefore
        // reset mServer at the end of each round.
        mServer = std::make_unique<cFakeConfigManager>(mPath, &mFileMutex);
    }
    cRecordingNetObject& Client(char const* name)
    {
        cSyscallMessagesPollLocker lock;
        // Each client has its own heap allocation, so the reference returned here stays valid when
        // the vector grows. Clients live until TearDown, and for that reason loops that create
        // them give each one a name of its own.
        mClients.push_back(std::make_unique<cRecordingNetObject>(name, 1));
        return *mClients.back();
    }
    void Send(cRecordingNetObject& client, UWORD method, QByteArray const& data = QByteArray())
    {
        {
            cSyscallMessagesPollLocker lock;
            client.Send(LOCAL_CONNECTION_ID, mServer->GetHandle(), method, data);
        }
        // Pumping happens after the lock is released and before the return, so a test can look at
        // the answer in its next statement. No tick is made here; tests that depend on time call
        // Tick themselves.
        Pump();
    }
    // What the client got from the last request, cleared for the next one.
    QVector<sRecordedMessage> Answer(cRecordingNetObject& client)
    {
        QVector<sRecordedMessage> const received = client.Received();
        client.ClearReceived();
        return received;
    }
    // The parameter messages the client got (a link also brings the framework's own), cleared.
    QVector<sRecordedMessage> Values(cRecordingNetObject& client)
    {
        // The filter keeps just messages to parameter 0 of the client, yet the clear below drops
        // everything received, including the messages that the filter left out.
        QVector<sRecordedMessage> const received = client.ReceivedWithMethod(PARAMETER_BASE);
        client.ClearReceived();
        return received;
    }
    // Asks for a new salt and returns its decoded bytes. Any answer other than a single M_REPLY_OK
    // gives an empty array instead of a failed assertion. Calling this also replaces a salt the
    // same client was given before, which the login tests make use of.
    QByteArray Salt(cRecordingNetObject& client)
    {
        Send(client, CustomController::M_AUTHENTICATE);
        QVector<sRecordedMessage> const answer = Answer(client);
        if (answer.size() != 1 || answer[0].method != M_REPLY_OK)
            return QByteArray();
        return QByteArray::fromBase64(answer[0].data.left(CustomController::HASH_BASE64_SIZE));
    }
    // The method of the answer to a full salted login (2 or 3; 0 when nothing or more came).
    UWORD Login(cRecordingNetObject& client, std::string const& user, std::string const& password,
                QCryptographicHash::Algorithm algorithm = QCryptographicHash::Keccak_512)
    {
        // A login takes two exchanges, and both must come from the same client, because a salt is
        // tied to the object that asked for it. A new salt is fetched on each call since one salt
        // serves for one login.
        QByteArray const salt = Salt(client);
        Send(client, CustomController::M_AUTHENTICATE_PART2, Credentials(salt, user, password, algorithm));
        QVector<sRecordedMessage> const answer = Answer(client);
        return answer.size() == 1 && answer[0].data.isEmpty() ? answer[0].method : 0;
    }
    // Gives the index of the profile the client is logged in as, or -1 for none: with the fake's
    // profiles Admin is 0 and Bob is 3. The handle is part of the key, so two clients on the local
    // connection have separate logins.
    int LoggedInAs(cRecordingNetObject& client) const
    {
        return mServer->LoggedInAs(LOCAL_CONNECTION_ID, client.GetHandle());
    }
    // Upload statuses (method 256) and progress reports (261) the client got, in order.
    static QVector<int> Statuses(QVector<sRecordedMessage> const& answer)
    {
        QVector<int> statuses;
        // Messages of another method or size are skipped, so a missing or malformed status shows
        // up as a shorter vector. The casts to uchar matter where char is signed: a byte of 0x80
        // or more would otherwise turn negative and spoil the combined value.
        for (auto const& m : answer)
            if (m.method == CustomController::M_UPLOAD_STATUS && m.data.size() == 2)
                statuses.append((uchar(m.data[0]) << 8) | uchar(m.data[1]));
        return statuses;
    }
    // Each report holds the part just taken and the number of the last part, so the bytes 00 01 00
    // 02 become the pair (1, 2).
    static QVector<QPair<int, int>> Progress(QVector<sRecordedMessage> const& answer)
    {
        QVector<QPair<int, int>> progress;
        for (auto const& m : answer)
            if (m.method == CustomController::M_UPLOAD_PROGRESS && m.data.size() == 4)
                progress.append(qMakePair((uchar(m.data[0]) << 8) | uchar(m.data[1]),
                                          (uchar(m.data[2]) << 8) | uchar(m.data[3])));
        return progress;
    }
    // The marker text keeps a file that cannot be opened apart from an empty one, which gives an
    // empty array. The difference counts because an upload of no bytes is valid and leaves an
    // empty file behind.
    QByteArray FileBytes(QString const& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // A failed assertion leaves this helper alone, not the test that called it. The file is
    // closed, and so flushed, when the QFile goes out of scope. The file mutex is not taken, so
    // call this while no other thread is reading the configuration.
    void WriteConfig(QByteArray const& bytes)
    {
        QFile file(mPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // This has to match the name the server itself uses. If the two drifted apart, the checks that
    // no temp file is left would still pass; the multi-part test, which reads the bytes back from
    // this path, is the one that would notice.
    QString TempPath() const { return mPath + "_tmp"; }
    // Links a parameter of a named object to parameter 0 of the client, with sync.
    void LinkWithSync(char const* source, UWORD method, cRecordingNetObject& client)
    {
        {
            // The command is added under the lock, and the scope ends before the pumping that
            // carries it out. The link is made by name, so source and client must be registered
            // under the names given here.
            cSyscallMessagesPollLocker lock;
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand(source, method, client.GetName(), PARAMETER_BASE, true), false);
        }
        ASSERT_TRUE(PumpUntilLinked());
    }
    void ConnectionEnds(UWORD connectionId)
    {
        // Reports the end of the connection to the router without removing any client. The same
        // objects can go on sending afterwards under the same connection number, which lets a test
        // act as a peer that has connected again.
        cSyscallMessagesPollLocker lock;
        gRegistryRouter->ConnectionTerminated(connectionId, false);
    }

    QString mFolder;
    QString mPath;
    // The server is given a pointer to this mutex, so it is declared before mServer and thus
    // destroyed after it. A test may hold it to keep the server from reading the file.
    QMutex mFileMutex;
    std::unique_ptr<cFakeConfigManager> mServer;
    std::vector<std::unique_ptr<cRecordingNetObject>> mClients;
};

// --- Salted login ----------------------------------------------------------------------------

TEST_F(ConfigManagerTest, SaltIsEightyNineBytesFreshEachTimeAndThePlainFormIsRefused)
{
    Start();
    cRecordingNetObject& runner = Client("Runner");
    Send(runner, CustomController::M_AUTHENTICATE);
    QVector<sRecordedMessage> first = Answer(runner);
    Send(runner, CustomController::M_AUTHENTICATE);
    QVector<sRecordedMessage> second = Answer(runner);
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    // 64 random bytes make 88 characters of Base64: 63 of them fill 21 groups of four characters,
    // and the last byte takes a padded group of four. The closing zero byte makes 89.
    for (auto const& answer : {first[0], second[0]}) {
        EXPECT_EQ(answer.method, M_REPLY_OK);
        ASSERT_EQ(answer.data.size(), 89);
        EXPECT_EQ(answer.data[88], '\0');
        QByteArray const text = answer.data.left(88);
        EXPECT_EQ(QByteArray::fromBase64(text).size(), 64);
        // Qt's decoder skips characters that are not Base64 unless told otherwise, so a good
        // decoded size alone would not prove the text well formed. Encoding the bytes again and
        // comparing does.
        EXPECT_EQ(QByteArray::fromBase64(text).toBase64(), text);
    }
    EXPECT_NE(first[0].data, second[0].data);

    // The older form carries the name and password in plain text.
    Send(runner, CustomController::M_AUTHENTICATE, QByteArray("Admin\0" "3735928559\0", 17));
    // The literal above is split after the first zero byte because an octal escape would swallow
    // the digits that follow it. Its length is given explicitly since it contains zeros: 6 bytes
    // for the name and 11 for the password, each with its end, make 17.
    QVector<sRecordedMessage> const plain = Answer(runner);
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(plain[0].method, M_REPLY_FAIL);
    EXPECT_TRUE(plain[0].data.isEmpty());
    EXPECT_EQ(LoggedInAs(runner), -1);
}

// Keccak and SHA3 share the same permutation but pad the input differently, so their digests
// differ for the same bytes. The test fixes the algorithm twice: once with a known digest, and
// once through a login in which nothing but the hash differs.
TEST_F(ConfigManagerTest, HashIsKeccakWithItsOwnPaddingNotFipsSha3)
{
    // Keccak-512 of no bytes as submitted to the competition; FIPS SHA3-512 gives a69f73cc...
    EXPECT_EQ(cConfigManager::Hash(QByteArray()).toHex(),
              QByteArray("0eab42de4c3ceb9235fc91acffe746b29c29a8c366b7c60e4e67c466f36a4304"
                         "c00fa9caf9d87976ba469bcbe06713b435f091ef2769fb160cdab33d3670680e"));
    Start();
    cRecordingNetObject& editor = Client("Editor");
    // Name and password are right here, so the refusal can come from the hash alone. The same
    // credentials with the default algorithm are accepted two lines on.
    EXPECT_EQ(Login(editor, "Bob", "424242", QCryptographicHash::Sha3_512), M_REPLY_FAIL);
    EXPECT_EQ(LoggedInAs(editor), -1);
    EXPECT_EQ(Login(editor, "Bob", "424242"), M_REPLY_OK);
    EXPECT_EQ(LoggedInAs(editor), 3);
}

TEST_F(ConfigManagerTest, LoginChecksActiveProfilesAndUsesEachSaltOnce)
{
    Start();
    cRecordingNetObject& editor = Client("Editor");
    cRecordingNetObject& other = Client("Other Editor");

    // Right credentials of an inactive profile, and a wrong password.
    EXPECT_EQ(Login(editor, "Carol", "1111"), M_REPLY_FAIL);
    EXPECT_EQ(Login(editor, "Admin", "1111"), M_REPLY_FAIL);
    EXPECT_EQ(LoggedInAs(editor), -1);

    // One set of credentials is sent three times: by the other client, which is refused; by the
    // editor, which is accepted; and by the editor again, which is refused. The middle result also
    // shows that the other client's try did not use up the editor's salt.
    QByteArray const salt = Salt(editor);
    QByteArray const credentials = Credentials(salt, "Admin", "3735928559");
    // Another client cannot use the salt handed to this one.
    Send(other, CustomController::M_AUTHENTICATE_PART2, credentials);
    EXPECT_EQ(Answer(other).value(0).method, M_REPLY_FAIL);
    Send(editor, CustomController::M_AUTHENTICATE_PART2, credentials);
    // Three refusals on this connection come before this success. The test stays clear of the
    // back-off just as long as FREE_LOGIN_REFUSALS is large enough for them, so lowering that
    // constant can break it here.
    EXPECT_EQ(Answer(editor).value(0).method, M_REPLY_OK);
    EXPECT_EQ(LoggedInAs(editor), 0);
    // The same exchange again, without a new salt.
    Send(editor, CustomController::M_AUTHENTICATE_PART2, credentials);
    EXPECT_EQ(Answer(editor).value(0).method, M_REPLY_FAIL);
    EXPECT_EQ(LoggedInAs(other), -1);

    // Of two salts asked for, the second counts.
    QByteArray const older = Salt(other);
    QByteArray const newer = Salt(other);
    Send(other, CustomController::M_AUTHENTICATE_PART2, Credentials(older, "Bob", "424242"));
    EXPECT_EQ(Answer(other).value(0).method, M_REPLY_FAIL);
    // A new pair of salts is requested after the refused try, so the result below does not depend
    // on whether that try spent the earlier ones.
    Salt(other);
    QByteArray const last = Salt(other);
    Send(other, CustomController::M_AUTHENTICATE_PART2, Credentials(last, "Bob", "424242"));
    EXPECT_EQ(Answer(other).value(0).method, M_REPLY_OK);
    EXPECT_EQ(LoggedInAs(other), 3);

    // Two active profiles with the same credentials: the lower index is the one logged in.
    mServer->mProfiles.push_back({"Bob", "424242", true, true});
    // The editor was logged in as 0 until now, so a result of 3 can only come from this login. The
    // profile added above sits behind Bob's own at index 3 and matches too, but the first match
    // wins.
    EXPECT_EQ(Login(editor, "Bob", "424242"), M_REPLY_OK);
    EXPECT_EQ(LoggedInAs(editor), 3);
}

TEST_F(ConfigManagerTest, ARefusedLoginKeepsTheEarlierOneAndALaterLoginReplacesIt)
{
    Start();
    cRecordingNetObject& editor = Client("Editor");
    ASSERT_EQ(Login(editor, "Admin", "3735928559"), M_REPLY_OK);
    ASSERT_EQ(Login(editor, "Bob", "424242"), M_REPLY_OK);
    EXPECT_EQ(LoggedInAs(editor), 3);
    EXPECT_EQ(Login(editor, "Bob", "wrong"), M_REPLY_FAIL);
    EXPECT_EQ(LoggedInAs(editor), 3);
    // Still logged in as far as the requests are concerned: the path is resolved.
    Send(editor, CustomController::M_REQUEST_NAME_PARAM, QByteArray("\0\0\0\1mute/ip/7\0", 14));
    // The request is four bytes of id, then nine characters of path with a closing zero, 14 in
    // all. The reply repeats the id, then has the words 0 and 1, the object name with its zero,
    // and the parameter number: 4 + 2 + 2 + 6 + 2 = 16 bytes. A refused path would have 1 in the
    // first word.
    QVector<sRecordedMessage> const answer = Answer(editor);
    ASSERT_EQ(answer.size(), 1);
    EXPECT_EQ(answer[0].data, QByteArray("\0\0\0\1\0\0\0\1Mixer\0\x70\x87", 16));
}

TEST_F(ConfigManagerTest, RepeatedRefusalsOnAConnectionBackOffAndASuccessResetsThem)
{
    Start();
    cRecordingNetObject& attacker = Client("Guesser");
    // These tries are checked against the profiles one by one and use up exactly the number
    // allowed before the back-off sets in. The next try is the first to be turned away unchecked.
    for (int i = 0; i < cConfigManager::FREE_LOGIN_REFUSALS; ++i)
        EXPECT_EQ(Login(attacker, "Admin", "guess" + std::to_string(i)), M_REPLY_FAIL);
    // Now even the right password waits, on any object of the same connection.
    cRecordingNetObject& editor = Client("Editor");
    EXPECT_EQ(Login(editor, "Admin", "3735928559"), M_REPLY_FAIL);
    // A wrong password and a back-off give the same reply, so the log entry is what tells them
    // apart.
    EXPECT_TRUE(mLog.HasError("refused unchecked"));
    EXPECT_EQ(LoggedInAs(editor), -1);
    // Makes one tick fewer than the delay: with a delay of 100 it would run for i from 0 to 98,
    // which is 99 ticks. Writing i + 1 on the left avoids the wrap-around that subtracting from an
    // unsigned zero would cause.
    for (ULONG i = 0; i + 1 < cConfigManager::FIRST_LOGIN_DELAY_TICKS; ++i)
        Tick();
    EXPECT_EQ(Login(editor, "Admin", "3735928559"), M_REPLY_FAIL);
    // The try just refused did not lengthen the wait, because a single further tick is enough for
    // the same login to pass.
    Tick();
    EXPECT_EQ(Login(editor, "Admin", "3735928559"), M_REPLY_OK);
    EXPECT_EQ(LoggedInAs(editor), 0);
    // The success cleared the count: a refusal after it does not block the next try.
    EXPECT_EQ(Login(attacker, "Admin", "guess"), M_REPLY_FAIL);
    EXPECT_EQ(Login(attacker, "Bob", "424242"), M_REPLY_OK);
}

TEST_F(ConfigManagerTest, AConnectionsSaltsAndLoginsEndWithItAndItsPeersRefusalsOutliveIt)
{
    Start();
    cRecordingNetObject& editor = Client("Editor");
    ASSERT_EQ(Login(editor, "Admin", "3735928559"), M_REPLY_OK);
    QByteArray const salt = Salt(editor);
    // Each refusal comes from a new client object, so the count must be kept for something they
    // share and not for the single object.
    for (int i = 0; i < cConfigManager::FREE_LOGIN_REFUSALS; ++i)
        Login(Client(("Guesser " + std::to_string(i)).c_str()), "Admin", "guess");
    ConnectionEnds(LOCAL_CONNECTION_ID);
    EXPECT_EQ(LoggedInAs(editor), -1);
    // The salt handed out before the end is gone with it.
    Send(editor, CustomController::M_AUTHENTICATE_PART2, Credentials(salt, "Admin", "3735928559"));
    EXPECT_EQ(Answer(editor).value(0).method, M_REPLY_FAIL);
    // The refusals belong to the peer, not to the connection: it is still held back on its
    // next one, even with the right password.
    mLog.Clear();
    EXPECT_EQ(Login(editor, "Admin", "3735928559"), M_REPLY_FAIL);
    EXPECT_TRUE(mLog.HasError("refused unchecked"));
    // All the refusals, from several objects and on both sides of the disconnection, are kept in
    // one entry because they come from one address.
    EXPECT_EQ(mServer->LoginRefusalAddressCount(), 1u);
    // Once the back-off's span has passed without a refusal they are forgotten: one refusal
    // no longer holds the next try back.
    for (ULONG i = 0; i < cConfigManager::MAX_LOGIN_DELAY_TICKS + cConfigManager::FIRST_LOGIN_DELAY_TICKS; ++i)
        Tick();
    // The entry itself is removed, not just set back to zero, so addresses seen in the past do not
    // pile up. The refusal that follows starts a new count at one.
    EXPECT_EQ(mServer->LoginRefusalAddressCount(), 0u);
    EXPECT_EQ(Login(editor, "Admin", "guess"), M_REPLY_FAIL);
    EXPECT_EQ(Login(editor, "Admin", "3735928559"), M_REPLY_OK);
}

TEST_F(ConfigManagerTest, AnotherUnitsPasswordComesFromTheFilesUnitList)
{
    Start();
    std::string password = "untouched";
    EXPECT_FALSE(mServer->GetAdminPassword("stage-left", password));   // no file yet
    // The first entry of the wanted name lies under another element and has to be passed over,
    // since entries outside Units do not count. The second name appears twice, first with an empty
    // password, to show that the search does not go on to a later duplicate.
    WriteConfig("<R>\n"
                "<Other><Unit nameOrIpAddress=\"stage-left\" password=\"bm90IHRoaXM=\"/></Other>\n"
                "<Units>\n"
                "<Unit nameOrIpAddress=\"stage-left\" password=\"c3RhZ2U=\"/>\n"
                "<Unit nameOrIpAddress=\"192.168.1.20\" password=\"\"/>\n"
                "<Unit nameOrIpAddress=\"192.168.1.20\" password=\"bGF0ZXI=\"/>\n"
                "</Units>\n"
                "</R>\n");
    EXPECT_TRUE(mServer->GetAdminPassword("stage-left", password));
    // The password is returned as it stands in the attribute, still in Base64; decoding it is left
    // to the caller.
    EXPECT_EQ(password, "c3RhZ2U=");
    // The first entry of a name decides, even with an empty password.
    EXPECT_FALSE(mServer->GetAdminPassword("192.168.1.20", password));
    // Names are compared with regard to case, so this spelling finds no entry.
    EXPECT_FALSE(mServer->GetAdminPassword("Stage-Left", password));
    // The reader waits for the file mutex, so it never sees a file being replaced.
    std::atomic<bool> done{false};
    // Declared outside the block that holds the mutex, so that the join comes after the release.
    // Joining while the mutex is held would never return, because the reader is waiting for that
    // mutex.
    std::thread reader;
    {
        QMutexLocker hold(&mFileMutex);
        reader = std::thread([&] {
            std::string found;
            mServer->GetAdminPassword("stage-left", found);
            done = true;
        });
        // The wait is meant to run out, which shows that the reader is still blocked. EXPECT is
        // used because an ASSERT would leave the test with the thread not yet joined, and
        // destroying such a std::thread ends the program.
        EXPECT_FALSE(nTestEvents::WaitFor([&] { return done.load(); }, 200));
    }
    reader.join();
    EXPECT_TRUE(done);
}

// --- Before login ----------------------------------------------------------------------------

TEST_F(ConfigManagerTest, LoginOnlyRequestsBeforeLogin)
{
    Start();
    cRecordingNetObject& runner = Client("Runner");
    cRecordingNetObject& editor = Client("Editor");

    // Each request has its own way to refuse: a plain M_REPLY_FAIL, upload status 3, or a path
    // reply that repeats the id 1 2 3 4 and has 1 in its first word, followed by an empty name and
    // parameter 0. That last reply is 4 + 2 + 2 + 1 + 2 = 11 bytes.
    struct sCase { UWORD method; QByteArray data; UWORD answerMethod; QByteArray answerData; };
    std::vector<sCase> const cases = {
        {CustomController::M_GET_RUNNER_CONFIG, QByteArray("\0\0\0", 3), M_REPLY_FAIL, QByteArray()},
        {CustomController::M_GET_FULL_CONFIG, QByteArray(), M_REPLY_FAIL, QByteArray()},
        {CustomController::M_STORE_CONFIG, UploadPart(0, 0, "<x/>"), CustomController::M_UPLOAD_STATUS, Word(3)},
        {CustomController::M_REQUEST_NAME_PARAM, QByteArray("\1\2\3\4mute/ip/7\0", 14),
         CustomController::M_NAME_PARAM_REPLY, QByteArray("\1\2\3\4\0\1\0\1\0\0\0", 11)},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.method);
        Send(runner, c.method, c.data);
        QVector<sRecordedMessage> const answer = Answer(runner);
        ASSERT_EQ(answer.size(), 1);
        EXPECT_EQ(answer[0].method, c.answerMethod);
        EXPECT_EQ(answer[0].data, c.answerData);
    }
    // The refusals left nothing behind: the upload did not get as far as its temp file, and the
    // path was not kept as a subscription.
    EXPECT_FALSE(QFile::exists(TempPath()));
    EXPECT_TRUE(mServer->Subscriptions().empty());

    // Registrations are ignored without a word: a later upload tells them nothing.
    Send(runner, CustomController::M_ADD_SYNC_CLIENT);
    Send(runner, CustomController::M_ADD_RUNNER_TO_INFORM_LIST, QByteArray(1, '\1'));
    EXPECT_TRUE(Answer(runner).isEmpty());
    EXPECT_TRUE(mServer->Runners().empty());
    ASSERT_EQ(Login(editor, "Admin", "3735928559"), M_REPLY_OK);
    Send(editor, CustomController::M_STORE_CONFIG, UploadPart(0, 0, "<x/>"));
    EXPECT_EQ(Statuses(Answer(editor)), QVector<int>{0});
    // Had either registration been accepted, the runner would have received M_CONFIG_UPDATED from
    // this commit, as it does in the next test.
    EXPECT_TRUE(Answer(runner).isEmpty());
}

// --- Uploads ---------------------------------------------------------------------------------

TEST_F(ConfigManagerTest, OnePartUploadCommitsAndTellsRunnersAndOtherSyncClients)
{
    WriteConfig("<old/>");
    Start();
    cRecordingNetObject& editor = Client("Editor");
    cRecordingNetObject& runner = Client("Runner");
    cRecordingNetObject& watcher = Client("Watcher");
    ASSERT_EQ(Login(editor, "Admin", "3735928559"), M_REPLY_OK);
    ASSERT_EQ(Login(runner, "Bob", "424242"), M_REPLY_OK);
    ASSERT_EQ(Login(watcher, "Bob", "424242"), M_REPLY_OK);
    // The runner registers twice with different device types. One entry results, and it keeps the
    // type that came first, 2. The user name in it is taken from the login, as the message holds
    // nothing but the device byte.
    Send(runner, CustomController::M_ADD_RUNNER_TO_INFORM_LIST, QByteArray(1, '\2'));
    Send(runner, CustomController::M_ADD_RUNNER_TO_INFORM_LIST, QByteArray(1, '\1'));
    ASSERT_EQ(mServer->Runners().size(), 1u);
    EXPECT_EQ(mServer->Runners().front().mDeviceType, 2);
    EXPECT_EQ(mServer->Runners().front().mUserName, "Bob");
    // The editor registers as well, so that the check on its two answers proves that the uploader
    // is left out on purpose. The watcher registers twice and must still get a single notice.
    Send(editor, CustomController::M_ADD_SYNC_CLIENT);
    Send(watcher, CustomController::M_ADD_SYNC_CLIENT);
    Send(watcher, CustomController::M_ADD_SYNC_CLIENT);

    QByteArray const document("<CustomControllerConfig allowUserList=\"true\"/>");
    Send(editor, CustomController::M_STORE_CONFIG, UploadPart(0, 0, document));
    QVector<sRecordedMessage> const answer = Answer(editor);
    EXPECT_EQ(Progress(answer), (QVector<QPair<int, int>>{{0, 0}}));
    EXPECT_EQ(Statuses(answer), QVector<int>{0});
    EXPECT_EQ(answer.size(), 2);   // the uploader is not told of its own file
    EXPECT_EQ(FileBytes(mPath), document);
    EXPECT_FALSE(QFile::exists(TempPath()));
    // The flag comes from the document just uploaded, so the server has parsed the new file and
    // not merely moved it into place.
    EXPECT_TRUE(mServer->AllowUserList());
    for (cRecordingNetObject* told : {&runner, &watcher}) {
        QVector<sRecordedMessage> const notices = Answer(*told);
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0].method, CustomController::M_CONFIG_UPDATED);
        EXPECT_TRUE(notices[0].data.isEmpty());
    }

    // An empty document is a document too.
    Send(editor, CustomController::M_STORE_CONFIG, UploadPart(0, 0, QByteArray()));
    EXPECT_EQ(Statuses(Answer(editor)), QVector<int>{0});
    EXPECT_EQ(FileBytes(mPath), QByteArray());
    // An empty document switches the flag off again: nothing of the previous configuration carries
    // over into the new one.
    EXPECT_FALSE(mServer->AllowUserList());
}

TEST_F(ConfigManagerTest, MultiPartUploadIsWrittenAsItComesAndCommittedAtTheLastPart)
{
    Start();
    cRecordingNetObject& editor = Client("Editor");
    ASSERT_EQ(Login(editor, "Admin", "3735928559"), M_REPLY_OK);
    QByteArray const a(32000, 'a'), b(32000, 'b'), c(5, 'c');
    Send(editor, CustomController::M_STORE_CONFIG, UploadPart(0, 2, a));
    Send(editor, CustomController::M_STORE_CONFIG, UploadPart(1, 2, b));
    // Mid-upload the bytes so far are in the temp file, and the old state stands.
    EXPECT_EQ(FileBytes(TempPath()), a + b);
    EXPECT_FALSE(QFile::exists(mPath));
    Send(editor, CustomController::M_STORE_CONFIG, UploadPart(2, 2, c));
    QVector<sRecordedMessage> const answer = Answer(editor);
    // The answers of all three parts were left to collect, so they are checked together: one
    // progress report for each part in order, and a single status that comes with the last part.
    EXPECT_EQ(Progress(answer), (QVector<QPair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
    EXPECT_EQ(Statuses(answer), QVector<int>{0});
    EXPECT_EQ(FileBytes(mPath), a + b + c);
    EXPECT_FALSE(QFile::exists(TempPath()));
}

TEST_F(ConfigManagerTest, ASecondUploaderWaitsAndItsPartsAreIgnored)
{
    Start();
    cRecordingNetObject& first = Client("Editor");
    cRecordingNetObject& second = Client("Second Editor");
    ASSERT_EQ(Login(first, "Admin", "3735928559"), M_REPLY_OK);
    ASSERT_EQ(Login(second, "Bob", "424242"), M_REPLY_OK);
    // While this upload is open, a part 0 from someone else is answered with status 4, but later
    // parts from them get a log entry and no answer. The owner's upload goes on undisturbed, and
    // the final file holds the owner's bytes alone.
    Send(first, CustomController::M_STORE_CONFIG, UploadPart(0, 1, "first "));
    Send(second, CustomController::M_STORE_CONFIG, UploadPart(0, 1, "second "));
    EXPECT_EQ(Statuses(Answer(second)), QVector<int>{4});
    Send(second, CustomController::M_STORE_CONFIG, UploadPart(1, 1, "intruder"));
    EXPECT_TRUE(Answer(second).isEmpty());
    EXPECT_TRUE(mLog.HasError(QString("Received unexpected data from connection 0, source %1").arg(second.GetHandle())));
    Send(first, CustomController::M_STORE_CONFIG, UploadPart(1, 1, "half"));
    EXPECT_EQ(Statuses(Answer(first)), QVector<int>{0});
    EXPECT_EQ(FileBytes(mPath), QByteArray("first half"));
}

// In each case the final pair is the one at fault, and those before it are accepted. In the gap
// case, for example, part 0 of 2 is taken, part 1 is expected, and part 2 ends the upload.
TEST_F(ConfigManagerTest, PartsOutOfOrderEndTheUploadAndRemoveTheTempFile)
{
    struct sCase { char const* what; std::vector<QPair<int, int>> parts; };
    std::vector<sCase> const cases = {
        {"part above last", {{0, 1}, {2, 1}}},
        {"a gap", {{0, 2}, {2, 2}}},
        {"a repeat", {{0, 2}, {1, 2}, {1, 2}}},
        {"last part changed", {{0, 3}, {1, 2}}},
    };
    WriteConfig("<old/>");
    Start();
    cRecordingNetObject& editor = Client("Editor");
    ASSERT_EQ(Login(editor, "Admin", "3735928559"), M_REPLY_OK);
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto const& part : c.parts)
            Send(editor, CustomController::M_STORE_CONFIG, UploadPart(part.first, part.second, "bytes"));
        QVector<sRecordedMessage> const answer = Answer(editor);
        EXPECT_EQ(Statuses(answer), QVector<int>{2});
        // The part that breaks the order gets status 2 and no progress report, hence one report
        // fewer than parts sent: two for the repeat, one for each of the other cases.
        EXPECT_EQ(Progress(answer).size(), static_cast<int>(c.parts.size()) - 1);
        EXPECT_FALSE(QFile::exists(TempPath()));
        EXPECT_FALSE(mServer->UploadRunning());
        EXPECT_EQ(FileBytes(mPath), QByteArray("<old/>"));
        // A part after the end is one of no upload.
        Send(editor, CustomController::M_STORE_CONFIG, UploadPart(1, 1, "late"));
        EXPECT_TRUE(Answer(editor).isEmpty());
    }
    // The two messages have different origins: the first comes from part 2 with last 1 in the
    // first case, the second from the late parts that arrived when no upload was running.
    EXPECT_TRUE(mLog.HasError("Unexpected sequence number 2 1"));
    EXPECT_TRUE(mLog.HasError("Received unexpected sequence number 1"));
    // The same editor's next part 0 starts afresh.
    Send(editor, CustomController::M_STORE_CONFIG, UploadPart(0, 0, "<new/>"));
    EXPECT_EQ(Statuses(Answer(editor)), QVector<int>{0});
    EXPECT_EQ(FileBytes(mPath), QByteArray("<new/>"));
}

TEST_F(ConfigManagerTest, OwnerDisconnectingMidUploadRemovesTheTempFile)
{
    WriteConfig("<old/>");
    Start();
    cRecordingNetObject& editor = Client("Editor");
    ASSERT_EQ(Login(editor, "Admin", "3735928559"), M_REPLY_OK);
    Send(editor, CustomController::M_STORE_CONFIG, UploadPart(0, 1, "half"));
    ASSERT_TRUE(QFile::exists(TempPath()));
    // This ends the editor's login together with its upload. The old configuration stays, because
    // the file is not touched until the last part has come.
    ConnectionEnds(LOCAL_CONNECTION_ID);
    EXPECT_FALSE(QFile::exists(TempPath()));
    EXPECT_FALSE(mServer->UploadRunning());
    EXPECT_EQ(FileBytes(mPath), QByteArray("<old/>"));
    // Anyone may start the next upload.
    cRecordingNetObject& next = Client("Next Editor");
    ASSERT_EQ(Login(next, "Bob", "424242"), M_REPLY_OK);
    Send(next, CustomController::M_STORE_CONFIG, UploadPart(0, 0, "<new/>"));
    EXPECT_EQ(Statuses(Answer(next)), QVector<int>{0});
}

TEST_F(ConfigManagerTest, ATempFileThatCannotBeMadeIsAFileErrorAndNoUploadStarts)
{
    struct sCase { char const* what; char const* error; };
    std::vector<sCase> const cases = {
        // A folder with something in it where the temp file goes cannot be removed.
        {"a folder in the temp file's place", "Unable to delete temp file"},
        // No folder to make the temp file in.
        {"the configuration's folder gone", "Unable to open temp file"},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        // Each case starts without the folder. The second case needs it to be gone; the first
        // makes it again together with the obstacle inside it.
        QDir(mFolder).removeRecursively();
        if (std::string(c.error) == "Unable to delete temp file")
            ASSERT_TRUE(QDir().mkpath(TempPath() + "/inside"));
        Start();
        // The position of the case in the table, 0 or 1, keeps the names distinct, as the client
        // of the first round still exists in the second.
        cRecordingNetObject& editor = Client(("Editor " + std::to_string(&c - cases.data())).c_str());
        ASSERT_EQ(Login(editor, "Admin", "3735928559"), M_REPLY_OK);
        Send(editor, CustomController::M_STORE_CONFIG, UploadPart(0, 1, "<half"));
        QVector<sRecordedMessage> const answer = Answer(editor);
        EXPECT_EQ(Statuses(answer), QVector<int>{1});
        EXPECT_TRUE(Progress(answer).isEmpty());
        EXPECT_TRUE(mLog.HasError(c.error));
        EXPECT_FALSE(mServer->UploadRunning());
        // The next part finds no upload running.
        Send(editor, CustomController::M_STORE_CONFIG, UploadPart(1, 1, "/>"));
        EXPECT_TRUE(Answer(editor).isEmpty());
        EXPECT_TRUE(mLog.HasError("Received unexpected sequence number 1"));
        EXPECT_FALSE(QFile::exists(mPath));
        // The server has to go before the next round calls Start, and under the lock like any
        // other change to the registered objects. The lock is released at the end of the loop
        // body.
        cSyscallMessagesPollLocker lock;
        mServer.reset();
    }
}

TEST_F(ConfigManagerTest, AFailedCommitKeepsWhatWasThereAndReportsAFileError)
{
    // A folder in the file's place cannot be renamed over.
    ASSERT_TRUE(QDir().mkpath(mPath + "/keep"));
    Start();
    cRecordingNetObject& editor = Client("Editor");
    ASSERT_EQ(Login(editor, "Admin", "3735928559"), M_REPLY_OK);
    // Writing the temp file works here; it is the final move that fails. That gives the same
    // status 1 as a temp file that cannot be made, and the temp file is removed all the same.
    Send(editor, CustomController::M_STORE_CONFIG, UploadPart(0, 0, "<new/>"));
    EXPECT_EQ(Statuses(Answer(editor)), QVector<int>{1});
    EXPECT_TRUE(mLog.HasError("Unable to move temp file"));
    EXPECT_TRUE(QDir(mPath + "/keep").exists());
    EXPECT_FALSE(QFile::exists(TempPath()));
    EXPECT_FALSE(mServer->UploadRunning());
}

TEST_F(ConfigManagerTest, ARefusedOrDelayedParseEndsTheUploadWithItsStatus)
{
    Start();
    cRecordingNetObject& editor = Client("Editor");
    cRecordingNetObject& other = Client("Other Editor");
    cRecordingNetObject& watcher = Client("Watcher");
    ASSERT_EQ(Login(editor, "Admin", "3735928559"), M_REPLY_OK);
    ASSERT_EQ(Login(other, "Bob", "424242"), M_REPLY_OK);
    ASSERT_EQ(Login(watcher, "Bob", "424242"), M_REPLY_OK);
    Send(watcher, CustomController::M_ADD_SYNC_CLIENT);

    mServer->mRefuseParse = true;
    Send(editor, CustomController::M_STORE_CONFIG, UploadPart(0, 0, "<bad/>"));
    EXPECT_EQ(Statuses(Answer(editor)), QVector<int>{5});
    EXPECT_FALSE(mServer->UploadRunning());
    // Clients that keep in step are told after a successful parse only, so a refused document is
    // not announced to them.
    EXPECT_TRUE(Answer(watcher).isEmpty());

    mServer->mRefuseParse = false;
    mServer->mDelayParse = true;
    Send(editor, CustomController::M_STORE_CONFIG, UploadPart(0, 0, "<later/>"));
    // The only part has arrived, but there is no status yet. Until the final one is sent the
    // upload counts as running and keeps its owner, which is why the other editor is told 4.
    EXPECT_TRUE(Statuses(Answer(editor)).isEmpty());
    Send(other, CustomController::M_STORE_CONFIG, UploadPart(0, 0, "<mine/>"));
    EXPECT_EQ(Statuses(Answer(other)), QVector<int>{4});
    {
        cSyscallMessagesPollLocker lock;
        // The final status is passed without naming a receiver, so the server has to remember who
        // uploaded. Sending it also makes up for what an immediate success would have done: the
        // watcher is told and the upload ends.
        mServer->SendDelayedFinalStatusMessage(CustomController::STATUS_OK);
    }
    Pump();
    EXPECT_EQ(Statuses(Answer(editor)), QVector<int>{0});
    EXPECT_EQ(Answer(watcher).value(0).method, CustomController::M_CONFIG_UPDATED);
    EXPECT_FALSE(mServer->UploadRunning());
    EXPECT_EQ(FileBytes(mPath), QByteArray("<later/>"));
}

TEST_F(ConfigManagerTest, FileExistsParameterGoesFromZeroToOneOnCommitAndOnSync)
{
    Start();
    cRecordingNetObject& early = Client("Early Observer");
    LinkWithSync(CustomController::CONFIG_MANAGER_NAME, cConfigManager::PARAM_CONFIG_FILE_EXISTS, early);
    QVector<sRecordedMessage> const first = Values(early);
    // A link made with sync brings the current value at once, here 0 as there is no file yet. The
    // same observer then gets 1 through the link when the upload commits, without asking again.
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].data, QByteArray(1, '\0'));

    cRecordingNetObject& editor = Client("Editor");
    ASSERT_EQ(Login(editor, "Admin", "3735928559"), M_REPLY_OK);
    Send(editor, CustomController::M_STORE_CONFIG, UploadPart(0, 0, "<x/>"));
    QVector<sRecordedMessage> const published = Values(early);
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published[0].method, PARAMETER_BASE);
    EXPECT_EQ(published[0].data, QByteArray(1, '\1'));

    cRecordingNetObject& late = Client("Late Observer");
    LinkWithSync(CustomController::CONFIG_MANAGER_NAME, cConfigManager::PARAM_CONFIG_FILE_EXISTS, late);
    EXPECT_EQ(Values(late).value(0).data, QByteArray(1, '\1'));

    // Only the file-exists parameter answers a sync.
    {
        cSyscallMessagesPollLocker lock;
        // Asks directly for the sync of a parameter number that the manager does not answer for.
        // Nothing is sent, and the request is logged.
        mServer->UpdateNewObject(LOCAL_CONNECTION_ID, late.GetHandle(), PARAMETER_BASE, PARAMETER_BASE);
    }
    Pump();
    EXPECT_TRUE(Values(late).isEmpty());
    EXPECT_TRUE(mLog.HasError("No matching method at this level."));
}

// --- Request paths ---------------------------------------------------------------------------

TEST_F(ConfigManagerTest, PathSubscriptionsAreKeptUntilForgotten)
{
    Start();
    cRecordingNetObject& runner = Client("Runner");
    ASSERT_EQ(Login(runner, "Bob", "424242"), M_REPLY_OK);
    Send(runner, CustomController::M_REQUEST_NAME_PARAM, QByteArray("\0\0\0\7mute/ip/7\0", 14));
    Send(runner, CustomController::M_REQUEST_NAME_PARAM, QByteArray("\0\0\0\x8nothing\0", 12));
    QVector<sRecordedMessage> const answers = Answer(runner);
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers[0].method, CustomController::M_NAME_PARAM_REPLY);
    EXPECT_EQ(answers[0].data, QByteArray("\0\0\0\7\0\0\0\1Mixer\0\x70\x87", 16));
    // The path that does not resolve gets 1 in its first word, an empty name and parameter 0. It
    // is still kept as a subscription, which the count of two below confirms.
    EXPECT_EQ(answers[1].data, QByteArray("\0\0\0\x8\0\1\0\1\0\0\0", 11));
    ASSERT_EQ(mServer->Subscriptions().size(), 2u);

    // A change of resolution is sent to the subscriber as 258.
    {
        cSyscallMessagesPollLocker lock;
        mServer->SendNameParamChangeMessage(*mServer->Subscriptions().begin(), 0, {{"Mixer", 0x7086}});
    }
    Pump();
    QVector<sRecordedMessage> const change = Answer(runner);
    ASSERT_EQ(change.size(), 1);
    EXPECT_EQ(change[0].method, CustomController::M_NAME_PARAM_CHANGE);
    // A change notice begins with the path instead of the request id: 10 bytes of path with its
    // zero, the words 0 and 1, 6 bytes of name and 2 of parameter number make 22.
    EXPECT_EQ(change[0].data, QByteArray("mute/ip/7\0\0\0\0\1Mixer\0\x70\x86", 22));

    Send(runner, CustomController::M_FORGET_NAME_PARAM, QByteArray("mute/ip/7\0", 10));
    Send(runner, CustomController::M_FORGET_NAME_PARAM, QByteArray("unknown\0", 8));
    // Forgetting a path that was never requested changes nothing, so one of the two subscriptions
    // remains.
    ASSERT_EQ(mServer->Subscriptions().size(), 1u);
    EXPECT_EQ(mServer->Subscriptions().begin()->mRequestPath, "nothing");
    EXPECT_TRUE(Answer(runner).isEmpty());

    // A length that does not match the path gets no answer.
    Send(runner, CustomController::M_REQUEST_NAME_PARAM, QByteArray("\0\0\0\7mute/ip/7\0\0", 15));
    EXPECT_TRUE(Answer(runner).isEmpty());
    // The expected size is worked out from the path: 4 bytes of id and 10 of path with its end
    // make 14, so one extra zero byte is enough for a refusal.
    EXPECT_TRUE(mLog.HasError("Unexpected message size 15 14"));
}

// --- Scenes ----------------------------------------------------------------------------------

class ConfigManagerSceneTest : public ConfigManagerTest
{
protected:
    // Sends the scene number as a word from the scene source. The server picks the number up at
    // once, but no tick passes, so handing a recall on to the worker is left to the ticks the test
    // makes.
    void Recall(UWORD scene, UWORD method = cConfigManager::PARAM_LAST_SCENE_RECALLED)
    {
        cRecordingNetObject& unit = *mUnit;
        Send(unit, method, Word(scene));
    }
    void SetUp() override
    {
        ConfigManagerTest::SetUp();
        Start();
        mUnit = &Client("Scene Source");
    }
    // Shows what the worker was last told, not what the server last heard. It is NO_SCENE until
    // the first scene is handed on.
    UWORD WorkerScene() { return mServer->Worker().GetCurrentSceneNumber(); }
    // Gives the worker a name of the test's own, so that a later hand-on shows as a new name.
    void MarkWorker(UWORD scene)
    {
        cSyscallMessagesPollLocker lock;
        // The scene number is left as it was, so a repeated hand-on could not be seen from it. It
        // would, however, replace the marker with the scene's real name.
        mServer->Worker().SetCurrentSceneNumberAndName(scene, "marker", {}, mServer->GetHandle());
    }
    // Not owned: the object belongs to mClients of the base class, which destroys it in TearDown.
    cRecordingNetObject* mUnit = nullptr;
};

TEST_F(ConfigManagerSceneTest, SceneChangeIsHandedOnFiftyOneTicksAfterTheLastRecall)
{
    Recall(5);
    for (int i = 0; i < 50; ++i) {
        Tick();
        // Checked after each tick, so the test shows that the change waits through the fiftieth
        // tick and goes out on the fifty-first.
        ASSERT_EQ(WorkerScene(), cConfigManager::NO_SCENE) << "tick " << i + 1;
    }
    Tick();
    EXPECT_EQ(WorkerScene(), 5);
    EXPECT_EQ(mServer->Worker().GetCurrentSceneName(), "Scene 5");
}

TEST_F(ConfigManagerSceneTest, TwoRecallsThirtyTicksApartAreHandedOnOnce)
{
    Recall(5);
    for (int i = 0; i < 30; ++i)
        Tick();
    // The second recall starts the wait again. Without that, the change would go out on tick 51
    // after the first recall, which is the 21st turn of the next loop; instead it goes out 81
    // ticks after the first.
    Recall(6);
    for (int i = 0; i < 50; ++i) {
        Tick();
        ASSERT_EQ(WorkerScene(), cConfigManager::NO_SCENE) << "tick " << i + 1;
    }
    Tick();
    EXPECT_EQ(WorkerScene(), 6);
    MarkWorker(6);
    // The change was handed on once; recalling the current scene again changes nothing.
    Recall(6);
    // 120 ticks are more than two full waits of 51, so a hand-on that was merely late would still
    // be caught.
    for (int i = 0; i < 120; ++i)
        Tick();
    EXPECT_EQ(WorkerScene(), 6);
    EXPECT_EQ(mServer->Worker().GetCurrentSceneName(), "marker");
}

TEST_F(ConfigManagerSceneTest, HeaderChangeOfTheCurrentSceneIsHandedOnAtOnce)
{
    Recall(4);
    for (int i = 0; i < 51; ++i)
        Tick();
    ASSERT_EQ(WorkerScene(), 4);
    MarkWorker(4);
    // Scene 3 is not the current one, so a change to its header is of no interest to the worker
    // and the marker stays.
    Recall(3, cConfigManager::PARAM_SCENE_HEADER_CHANGED);
    EXPECT_EQ(mServer->Worker().GetCurrentSceneName(), "marker");
    // The name did not change since it was handed on.
    Recall(4, cConfigManager::PARAM_SCENE_HEADER_CHANGED);
    EXPECT_EQ(mServer->Worker().GetCurrentSceneName(), "marker");
    // A new name goes on without waiting for ticks, and only once.
    mServer->mSceneNames[4] = "Renamed";
    Recall(4, cConfigManager::PARAM_SCENE_HEADER_CHANGED);
    // No tick lies between the message and this check, unlike a recall, which has to wait for its
    // 51 ticks.
    EXPECT_EQ(mServer->Worker().GetCurrentSceneName(), "Renamed");
    MarkWorker(4);
    Recall(4, cConfigManager::PARAM_SCENE_HEADER_CHANGED);
    EXPECT_EQ(mServer->Worker().GetCurrentSceneName(), "marker");
}

TEST_F(ConfigManagerTest, RunnerHearsOfItsChangedLayoutsFiftyOneTicksAfterTheRecall)
{
    // Bob's own layout belongs to the second scene (number 1); the other one to every scene.
    WriteConfig("<R>\n"
                "<Layouts>\n"
                "<Layout n=\"a\" desktop=\"1\" users=\"Bob\" scenes=\"2\"/>\n"
                "<Layout n=\"b\" desktop=\"1\" allUsers=\"1\" allScenes=\"1\"/>\n"
                "</Layouts>\n"
                "</R>\n");
    Start();
    cRecordingNetObject& runner = Client("Runner");
    cRecordingNetObject& scenes = Client("Scene Source");
    ASSERT_EQ(Login(runner, "Bob", "424242"), M_REPLY_OK);
    // The three zero bytes are device type 0 and a count of no held resources. The request also
    // registers the runner, which is why the list below has an entry although
    // M_ADD_RUNNER_TO_INFORM_LIST was not sent.
    Send(runner, CustomController::M_GET_RUNNER_CONFIG, QByteArray("\0\0\0", 3));
    // Reply parts begin with their own number and that of the last part, so equal words mark the
    // last part. Received messages are not cleared while waiting, so each call looks through all
    // of them again.
    auto const documentArrived = [&] {
        Pump();
        for (auto const& m : runner.Received())
            if (m.method == M_REPLY_OK && m.data.size() >= 4 && m.data.mid(0, 2) == m.data.mid(2, 2))
                return true;
        return false;
    };
    ASSERT_TRUE(nTestEvents::WaitFor(documentArrived));
    ASSERT_EQ(mServer->Runners().size(), 1u);
    runner.ClearReceived();

    // Recalls are numbered from 0 and the scenes attribute from 1, so this word 1 selects the
    // layout written for scene 2.
    Send(scenes, cConfigManager::PARAM_LAST_SCENE_RECALLED, Word(1));
    for (int i = 0; i < 50; ++i)
        Tick();
    // Nothing was handed to the worker yet, so nothing can be on its way.
    EXPECT_EQ(mServer->Worker().GetCurrentSceneNumber(), cConfigManager::NO_SCENE);
    EXPECT_TRUE(runner.ReceivedWithMethod(CustomController::M_SCENE_LAYOUTS_CHANGED).isEmpty());
    Tick();
    // The tick only hands the scene to the worker, and its notice comes back later, so the test
    // has to keep pumping until it arrives.
    ASSERT_TRUE(nTestEvents::WaitFor([&] {
        Pump();
        return !runner.ReceivedWithMethod(CustomController::M_SCENE_LAYOUTS_CHANGED).isEmpty();
    }));
    QVector<sRecordedMessage> const notices = runner.ReceivedWithMethod(CustomController::M_SCENE_LAYOUTS_CHANGED);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].source, mServer->GetHandle());
    EXPECT_TRUE(notices[0].data.isEmpty());
}

TEST_F(ConfigManagerTest, ARunnerRequestHandsItsDeviceUserAndHeldResourcesToTheWorker)
{
    WriteConfig("<R>\n"
                "<Layouts>\n"
                "<Layout n=\"tab\" tablet=\"1\" allUsers=\"1\" allScenes=\"1\"/>\n"
                "<Layout n=\"desk\" desktop=\"1\" users=\"Bob\" allScenes=\"1\">\n"
                "<Widget kind=\"fader\" imageResourceId=\"3\" knobResourceId=\"1\" labelResourceId=\"2\"/>\n"
                "</Layout>\n"
                "</Layouts>\n"
                "<Resources>\n"
                "<Resource id=\"1\" data=\"one\"/>\n"
                "<Resource id=\"2\" data=\"two\"/>\n"
                "<Resource id=\"3\" data=\"three\"/>\n"
                "</Resources>\n"
                "</R>\n");
    Start();
    cRecordingNetObject& runner = Client("Runner");
    ASSERT_EQ(Login(runner, "Bob", "424242"), M_REPLY_OK);
    // The document one request brings, once its last part is in.
    auto const document = [&](QByteArray const& request) {
        Send(runner, CustomController::M_GET_RUNNER_CONFIG, request);
        QByteArray bytes;
        bool complete = false;
        EXPECT_TRUE(nTestEvents::WaitFor([&] {
            Pump();
            for (auto const& m : runner.Received())
                if (m.method == M_REPLY_OK && m.data.size() >= 4 && m.data.mid(0, 2) == m.data.mid(2, 2))
                    return true;
            return false;
        }));
        // Joins the parts in the order received, leaving out the four header bytes of each. Taking
        // them through Answer also clears them, so the last part of one case cannot be mistaken
        // for that of the next.
        for (auto const& m : Answer(runner)) {
            EXPECT_EQ(m.method, M_REPLY_OK);
            bytes += m.data.mid(4);
            complete = complete || m.data.mid(0, 2) == m.data.mid(2, 2);
        }
        EXPECT_TRUE(complete);
        return bytes;
    };

    // The columns layout and lacking must appear in the document and held must not. In the later
    // rows held names the other device's layout instead of a resource.
    struct sCase { char const* what; QByteArray request; QByteArray layout; QByteArray lacking; QByteArray held; };
    std::vector<sCase> const cases = {
        // Desktop, two ids held (length 2 x 2 + 3): only the resource not held comes.
        {"desktop holding 3 and 1", QByteArray("\0\0\2\0\3\0\1", 7), "n=\"desk\"", "data=\"two\"",
         "data=\"one\""},
        {"desktop holding nothing", QByteArray("\0\0\0", 3), "n=\"desk\"", "data=\"one\"", "n=\"tab\""},
        // The reply follows the request; the registration keeps the first device type.
        {"tablet", QByteArray("\2\0\0", 3), "n=\"tab\"", "</R>", "n=\"desk\""},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray const bytes = document(c.request);
        EXPECT_TRUE(bytes.contains(c.layout)) << bytes.toStdString();
        EXPECT_TRUE(bytes.contains(c.lacking)) << bytes.toStdString();
        EXPECT_FALSE(bytes.contains(c.held)) << bytes.toStdString();
        ASSERT_EQ(mServer->Runners().size(), 1u);
        // Still desktop after the tablet request: the reply follows the device type in the
        // request, while the single registration keeps what it was created with.
        EXPECT_EQ(mServer->Runners().front().mDeviceType, CustomController::DEVICE_DESKTOP);
        EXPECT_EQ(mServer->Runners().front().mUserName, "Bob");
        EXPECT_EQ(mServer->Runners().front().mHandle, runner.GetHandle());
    }
}

// --- User list -------------------------------------------------------------------------------

TEST_F(ConfigManagerTest, UserListNamesActiveUsersOnlyWhenTheFileAllowsIt)
{
    // The list is a count followed by each name with its zero and one more byte: 1 + (6 + 1) + (4
    // + 1) = 13 for Admin and Bob. Carol's profile is inactive and is left out. A list that is not
    // allowed is sent as a count of 0, and the value has to be exactly true in lower case.
    struct sCase { char const* document; QByteArray list; };
    std::vector<sCase> const cases = {
        {"<CustomControllerConfig allowUserList=\"true\"/>", QByteArray("\2Admin\0\0Bob\0\1", 13)},
        {"<CustomControllerConfig allowUserList=\"True\"/>", QByteArray(1, '\0')},
        {"<CustomControllerConfig/>", QByteArray(1, '\0')},
        {"", QByteArray(1, '\0')},
    };
    int n = 0;
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.document);
        WriteConfig(c.document);
        // The file is written before the server starts, so the flag comes from the start-up read
        // and not from an upload.
        Start();
        cRecordingNetObject& client = Client(("User List Reader " + std::to_string(++n)).c_str());
        LinkWithSync(CustomController::USER_LIST_SERVER_NAME, CustomController::cUserListServer::PARAM_USER_LIST,
                     client);
        QVector<sRecordedMessage> const answer = Values(client);
        ASSERT_EQ(answer.size(), 1);
        EXPECT_EQ(answer[0].method, PARAMETER_BASE);
        EXPECT_EQ(answer[0].data, c.list);
        // As a new server is started for each document, this one is removed under the lock before
        // the next round.
        cSyscallMessagesPollLocker lock;
        mServer.reset();
    }
}

// --- Short messages --------------------------------------------------------------------------

TEST_F(ConfigManagerTest, MessagesTooShortForTheirFieldsAreRefusedAsTheirMethodRefuses)
{
    Start();
    cRecordingNetObject& client = Client("Sloppy Client");
    ASSERT_EQ(Login(client, "Bob", "424242"), M_REPLY_OK);
    // A runner request needs 3 bytes plus 2 for each id it announces: the row with a count of 2
    // would need 7 and has 5. An upload part needs its 4 header bytes, and a shorter one is
    // answered like a part out of order, with status 2.
    struct sCase { UWORD method; QByteArray data; UWORD answerMethod; QByteArray answerData; };
    std::vector<sCase> const cases = {
        {CustomController::M_GET_RUNNER_CONFIG, QByteArray(), M_REPLY_FAIL, QByteArray()},
        {CustomController::M_GET_RUNNER_CONFIG, QByteArray(1, '\0'), M_REPLY_FAIL, QByteArray()},
        {CustomController::M_GET_RUNNER_CONFIG, QByteArray("\0\0", 2), M_REPLY_FAIL, QByteArray()},
        {CustomController::M_GET_RUNNER_CONFIG, QByteArray("\0\0\1", 3), M_REPLY_FAIL, QByteArray()},
        {CustomController::M_GET_RUNNER_CONFIG, QByteArray("\0\0\2\0\1", 5), M_REPLY_FAIL, QByteArray()},
        {CustomController::M_GET_FULL_CONFIG, QByteArray(1, '\0'), M_REPLY_FAIL, QByteArray()},
        {CustomController::M_STORE_CONFIG, QByteArray(), CustomController::M_UPLOAD_STATUS, Word(2)},
        {CustomController::M_STORE_CONFIG, QByteArray("\0\0\0", 3), CustomController::M_UPLOAD_STATUS, Word(2)},
        {CustomController::M_AUTHENTICATE_PART2, QByteArray("abc", 3), M_REPLY_FAIL, QByteArray()},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " of " << c.data.size() << " bytes");
        // With a salt outstanding, the refusal is due to the short data and not to a missing salt.
        if (c.method == CustomController::M_AUTHENTICATE_PART2)
            Salt(client);
        Send(client, c.method, c.data);
        QVector<sRecordedMessage> const answer = Answer(client);
        ASSERT_EQ(answer.size(), 1);
        EXPECT_EQ(answer[0].method, c.answerMethod);
        EXPECT_EQ(answer[0].data, c.answerData);
    }
    // A password field without its end, after a good user field.
    QByteArray const salt = Salt(client);
    QByteArray credentials = Credentials(salt, "Admin", "3735928559");
    // Removes the zero that ends the password field; everything else in the message stays as a
    // valid login would have it.
    credentials.chop(1);
    Send(client, CustomController::M_AUTHENTICATE_PART2, credentials);
    EXPECT_EQ(Answer(client).value(0).method, M_REPLY_FAIL);
    // The client is still logged in as Bob from the start of the test, since a malformed login
    // leaves the earlier one alone, just as a wrong password does.
    EXPECT_EQ(LoggedInAs(client), 3);

    // Those answered by silence stay silent and change nothing.
    std::vector<std::pair<UWORD, QByteArray>> const silent = {
        {CustomController::M_REQUEST_NAME_PARAM, QByteArray()},
        {CustomController::M_REQUEST_NAME_PARAM, QByteArray("\0\0\0\1", 4)},
        {CustomController::M_REQUEST_NAME_PARAM, QByteArray("\0\0\0\1a", 5)},
        {CustomController::M_REQUEST_NAME_PARAM, QByteArray("\0\0\0\1mute", 8)},
        {CustomController::M_FORGET_NAME_PARAM, QByteArray()},
        {CustomController::M_FORGET_NAME_PARAM, QByteArray("mute", 4)},
        {CustomController::M_ADD_RUNNER_TO_INFORM_LIST, QByteArray()},
        {cConfigManager::PARAM_LAST_SCENE_RECALLED, QByteArray(1, '\5')},
        {cConfigManager::PARAM_SCENE_HEADER_CHANGED, QByteArray(1, '\5')},
    };
    // The path requests stop after nothing, the id, or a path without its closing zero, and the
    // scene messages have one byte where a word is needed. As none of them is answered, the state
    // checks after the loop are what show that they had no effect.
    for (auto const& s : silent) {
        SCOPED_TRACE(testing::Message() << s.first << " of " << s.second.size() << " bytes");
        Send(client, s.first, s.second);
        EXPECT_TRUE(Answer(client).isEmpty());
    }
    EXPECT_TRUE(mServer->Subscriptions().empty());
    EXPECT_TRUE(mServer->Runners().empty());
    EXPECT_EQ(mServer->CurrentScene(), cConfigManager::NO_SCENE);
    EXPECT_FALSE(mServer->UploadRunning());
}

} // namespace

} // namespace test_config_manager
