// The configuration client against a scripted server in this program: the messages it builds,
// how it reads each answer (and refuses the malformed ones), one request at a time, parts and
// progress of downloads and uploads, the login's two steps and its plain form for old servers.
#include "CustomController/AppCommon/EditorCustomControllerConfigClient.h"
#include "CustomController/Global/ConfigManagerVersion.h"
#include "CustomController/Global/ConfigManagerVersionClient.h"
#include "CustomController/Global/ConfigProtocol.h"
#include "SyscallFixture.h"
#include "TWNet/Core/Syscall.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <memory>
#include <vector>

namespace config_client_messages_test {

using namespace CustomController;

// One request as the server got it. The bytes are a copy, so they can be examined after the
// message itself is gone.
struct sReceived
{
    UWORD method;
    QByteArray data;
};

// "Custom Controller Config Manager" whose answers the case writes itself.
class cScriptedServer : public cNetObject
{
public:
    cScriptedServer() : cNetObject(CONFIG_MANAGER_NAME, 3) {}
    // Unregisters while this class is still whole. In the base destructor mReceived would already
    // be destroyed and the override no longer in effect.
    ~cScriptedServer() override { Unregister(); }
    void EntrypointMessage(cTWNetMessage& message) override
    {
        // Just the methods 256 to 267 are recorded; the rest keeps its normal handling in the base
        // class and does not show up in Take().
        if (message.mMethod < 256 || message.mMethod > 267) {
            cNetObject::EntrypointMessage(message);
            return;
        }
        // Answers go to whoever asked last, so Send() needs no address from the test.
        mClientHandle = message.mSource;
        mReceived.push_back({message.mMethod, QByteArray(reinterpret_cast<char const*>(message.GetDataBuffer()),
                                                         message.GetLength())});
    }
    // Sends any method with any bytes, well formed or not, as if this server had answered. The
    // tests call Pump() before they look at the effect.
    void Send(UWORD method, QByteArray const& data = QByteArray())
    {
        cTWNetMessage m;
        m.mConnectionId = LOCAL_CONNECTION_ID;
        m.mDestination = mClientHandle;
        m.mSource = GetHandle();
        m.mMethod = method;
        // The length is set before the copy so that the buffer has room for the data. It is a
        // 16-bit value; the longest answer here, 4 + 32,001 bytes, fits.
        m.SetLength(UWORD(data.size()));
        if (!data.isEmpty())
            memcpy(m.GetDataBuffer(), data.constData(), size_t(data.size()));
        SyscallSendMessage(m);
    }
    // Hands over what came since the last call and leaves the list empty. Tests also call it just
    // to drop requests they do not check, so that a later Take() shows new ones alone.
    std::vector<sReceived> Take()
    {
        std::vector<sReceived> r;
        r.swap(mReceived);
        return r;
    }
    UWORD mClientHandle = INVALID_HANDLE;
    std::vector<sReceived> mReceived;
};

// Writes each number as 16 bits, high byte first, and drops any higher bits: {1, 2} becomes 00 01
// 00 02.
QByteArray Words(std::initializer_list<int> words)
{
    QByteArray b;
    for (int w : words) {
        b.append(char((w >> 8) & 0xFF));
        b.append(char(w & 0xFF));
    }
    return b;
}

// Text with its NUL, the form strings have in these messages: "Bob" gives 4 bytes.
QByteArray Str(char const* text) { return QByteArray(text, int(strlen(text)) + 1); }

// A hash of 64 bytes, which is 88 characters in base64. Keccak_512 and Sha3_512 pad their input
// differently and give different results, so one cannot replace the other.
QByteArray Keccak(QByteArray const& b) { return QCryptographicHash::hash(b, QCryptographicHash::Keccak_512); }

// Works on its own copy of a. Bytes of a beyond the end of b stay unchanged; for the hashes and
// salts here both sides have 64.
QByteArray Xor(QByteArray a, QByteArray const& b)
{
    for (int i = 0; i < a.size() && i < b.size(); ++i)
        a[i] = char(a[i] ^ b[i]);
    return a;
}

class ConfigClientMessagesTest : public cSyscallFixture
{
protected:
    // The client found the scripted server; with a version object the salted login is used.
    void Found(bool withVersionObject = true)
    {
        // Has to exist before the seek starts, because the client looks for it then. Without it
        // ManagerVersion() is -1 and the client falls back to the plain login.
        if (withVersionObject)
            mVersion = std::make_unique<cConfigManagerVersion>(MANAGER_VERSION_NAME);
        mServer = std::make_unique<cScriptedServer>();
        mClient = std::make_unique<cEditorCustomControllerConfigClient>("SM CC Config Client",
                                                                          std::array<UBYTE, 3>{{1, 3, 0}});
        // The spy is attached before the seek, or a signal sent early would go uncounted.
        QSignalSpy found(mClient.get(), &cCustomControllerConfigClient::SeekSuccessful);
        // False here does not mean failure: the object is not known yet, and the outcome arrives
        // as a signal during Pump().
        EXPECT_FALSE(mClient->SeekObject(CONFIG_MANAGER_NAME));
        Pump();
        // A failed ASSERT leaves just this helper, not the test that called it; the test goes on
        // and reports its own failures.
        ASSERT_EQ(found.count(), 1);
        // The seek is not among the recorded methods, so the server has not learned the client's
        // handle from it. Setting it here lets a test send first.
        mServer->mClientHandle = mClient->GetHandle();
    }
    void TearDown() override
    {
        // The client goes before the objects it talks to. Left to the destructor, all three would
        // still exist while cSyscallFixture::TearDown() runs.
        mClient.reset();
        mServer.reset();
        mVersion.reset();
        cSyscallFixture::TearDown();
    }
    std::unique_ptr<cConfigManagerVersion> mVersion;
    std::unique_ptr<cScriptedServer> mServer;
    std::unique_ptr<cEditorCustomControllerConfigClient> mClient;
};

TEST_F(ConfigClientMessagesTest, FindsTheServerAndChecksItsVersion)
{
    Found();
    EXPECT_EQ(mClient->ManagerVersion(), 1);
    EXPECT_EQ(mClient->ManagerHandle(), mServer->GetHandle());
    EXPECT_EQ(mClient->FailureReasonCode(), 0);
    // The version is sought by a second client object, named after the first with a suffix.
    EXPECT_STREQ(mClient->VersionClient()->GetName(), "SM CC Config Client_ManagerVersionSeek");
}

TEST_F(ConfigClientMessagesTest, AMissingServerOrATooOldClientFailsTheSeek)
{
    {
        // No server object exists in this block, so the seek ends with reason 2. The block also
        // destroys this client before the second half starts.
        cEditorCustomControllerConfigClient client("alone", {{1, 3, 0}});
        QSignalSpy failed(&client, &cCustomControllerConfigClient::SeekFailed);
        client.SeekObject(CONFIG_MANAGER_NAME);
        Pump();
        EXPECT_EQ(failed.count(), 1);
        EXPECT_EQ(client.FailureReasonCode(), 2);
    }
    cConfigManagerVersion version(MANAGER_VERSION_NAME);
    cScriptedServer server;
    // Version 1.2.9 is refused although 1.3.0 is accepted in Found(): the second number decides,
    // and the 9 in the last place does not make up for it. The reason is 7, distinct from a server
    // that is not there.
    cEditorCustomControllerConfigClient old("old", {{1, 2, 9}});
    QSignalSpy failed(&old, &cCustomControllerConfigClient::SeekFailed);
    QSignalSpy found(&old, &cCustomControllerConfigClient::SeekSuccessful);
    old.SeekObject(CONFIG_MANAGER_NAME);
    Pump();
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(found.count(), 0);
    EXPECT_EQ(old.FailureReasonCode(), 7);
}

TEST_F(ConfigClientMessagesTest, TheSaltedLoginSendsTheSaltedHashesOfTheGivenHashes)
{
    Found();
    QSignalSpy ok(mClient.get(), &cCustomControllerConfigClient::Authenticated);
    QSignalSpy refused(mClient.get(), &cCustomControllerConfigClient::AuthenticationFailed);
    // The caller passes hashes in base64, not the clear name and password.
    QByteArray const user = Keccak("Admin");
    QByteArray const password = Keccak("1234");
    mClient->Authenticate(user.toBase64().toStdString(), password.toBase64().toStdString());
    Pump();
    auto got = mServer->Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, 260);
    // The first step is an empty request for the salt. The plain login uses the same method 260
    // but puts the name and password into it.
    EXPECT_TRUE(got[0].data.isEmpty());
    EXPECT_EQ(mClient->RequestMethod(), 260);

    // Sixty-four different byte values, since 37 is odd: 11, 48, 85 and so on, wrapping at 256. A
    // shifted or shortened salt would therefore change the hashes.
    QByteArray salt(64, 0);
    for (int i = 0; i < 64; ++i)
        salt[i] = char(i * 37 + 11);
    mServer->Send(M_REPLY_OK, Str(salt.toBase64().constData()));
    Pump();
    got = mServer->Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, 263);
    QList<QByteArray> const fields = got[0].data.split('\0');
    // Splitting "A\0B\0" at the NULs gives A, B and an empty rest, hence three fields.
    ASSERT_EQ(fields.size(), 3);   // two strings, each with its NUL
    // The client decodes the base64, combines hash and salt byte by byte and hashes the result
    // again. The unsalted hash itself is not in the message.
    EXPECT_EQ(fields[0], Keccak(Xor(user, salt)).toBase64());
    EXPECT_EQ(fields[1], Keccak(Xor(password, salt)).toBase64());
    EXPECT_EQ(fields[0].size(), 88);
    EXPECT_EQ(got[0].data.size(), 88 * 2 + 2);
    // Receiving the salt is not yet a login; the signal has to wait for the answer to the second
    // step.
    EXPECT_EQ(ok.count(), 0);

    mServer->Send(M_REPLY_OK);
    Pump();
    EXPECT_EQ(ok.count(), 1);
    EXPECT_EQ(refused.count(), 0);
    EXPECT_FALSE(mClient->RequestInProgress());

    // A refused second login reports the refusal with reason 5.
    mClient->Authenticate(user.toBase64().toStdString(), password.toBase64().toStdString());
    Pump();
    // Each login starts over with its own request for a salt; the one from the first login is not
    // reused.
    mServer->Send(M_REPLY_OK, Str(salt.toBase64().constData()));
    Pump();
    mServer->Send(M_REPLY_FAIL);
    Pump();
    // One refusal in all, so the earlier successful login has not raised this signal.
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(mClient->FailureReasonCode(), 5);
}

TEST_F(ConfigClientMessagesTest, AnOldServerGetsThePlainLoginAndNoRunnerRegistration)
{
    Found(false);
    EXPECT_EQ(mClient->ManagerVersion(), -1);
    QSignalSpy ok(mClient.get(), &cCustomControllerConfigClient::Authenticated);
    mClient->Authenticate("Bob", "secret");
    Pump();
    auto got = mServer->Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, 260);
    // Both strings go out as they were given, each with its NUL, and a single positive answer then
    // completes the login.
    EXPECT_EQ(got[0].data, Str("Bob") + Str("secret"));
    mServer->Send(M_REPLY_OK);
    Pump();
    EXPECT_EQ(ok.count(), 1);

    // A server without a version object is not sent this request at all.
    mClient->SendAddMeToRunnerInform(DEVICE_TABLET);
    Pump();
    EXPECT_TRUE(mServer->Take().empty());
}

// Salt answers the client must not use: the login fails and nothing more is sent.
TEST_F(ConfigClientMessagesTest, AnUnusableSaltFailsTheLogin)
{
    Found();
    struct sCase
    {
        char const* what;
        QByteArray answer;
    };
    // A correct salt in base64 but without the NUL. It is refused for the missing end alone, since
    // its 64 bytes would be right.
    QByteArray const salt64 = QByteArray(64, 'x').toBase64();
    std::vector<sCase> const cases = {
        {"no data", QByteArray()},
        {"no NUL", salt64},
        {"a salt of 32 bytes", Str(QByteArray(32, 'x').toBase64().constData())},
        {"an empty salt", Str("")},
    };
    // All cases use the same client, so each failure must also leave it ready for the next login.
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        QSignalSpy refused(mClient.get(), &cCustomControllerConfigClient::AuthenticationFailed);
        mClient->Authenticate(Keccak("Admin").toBase64().toStdString(), Keccak("").toBase64().toStdString());
        Pump();
        // Drops the request for the salt; what Take() returns below can then be caused by the bad
        // answer alone.
        mServer->Take();
        mServer->Send(M_REPLY_OK, c.answer);
        Pump();
        EXPECT_EQ(refused.count(), 1);
        EXPECT_EQ(mClient->FailureReasonCode(), 5);
        EXPECT_TRUE(mServer->Take().empty());
        EXPECT_FALSE(mClient->RequestInProgress());
    }
}

TEST_F(ConfigClientMessagesTest, ADownloadInPartsReportsProgressAndKeepsTheBytesInOrder)
{
    Found();
    QSignalSpy progress(mClient.get(), &cCustomControllerConfigClient::DownloadProgress);
    QSignalSpy done(mClient.get(), &cCustomControllerConfigClient::DownloadConfigSuccessful);
    QSignalSpy failed(mClient.get(), &cCustomControllerConfigClient::DownloadConfigFailed);
    ASSERT_TRUE(mClient->DownloadConfig());
    Pump();
    auto got = mServer->Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, 257);
    EXPECT_TRUE(got[0].data.isEmpty());

    // Each part starts with its own index and the index of the last part, both 16 bits, and {0, 2}
    // is thus the first of three. The document bytes follow.
    mServer->Send(M_REPLY_OK, Words({0, 2}) + QByteArray(32000, 'a'));
    mServer->Send(M_REPLY_OK, Words({1, 2}) + QByteArray(32000, 'b'));
    Pump();
    // Two of three parts are in; the download must not count as done before the part whose index
    // equals the last one.
    EXPECT_EQ(done.count(), 0);
    mServer->Send(M_REPLY_OK, Words({2, 2}) + QByteArray("end"));
    Pump();
    ASSERT_EQ(progress.count(), 3);
    // Progress is (index + 1) / (last + 1), so the final part gives exactly 1.
    EXPECT_FLOAT_EQ(progress[0][0].toFloat(), 1.0f / 3);
    EXPECT_FLOAT_EQ(progress[1][0].toFloat(), 2.0f / 3);
    EXPECT_FLOAT_EQ(progress[2][0].toFloat(), 1.0f);
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(mClient->DownloadedConfigData(), QByteArray(32000, 'a') + QByteArray(32000, 'b') + "end");
    EXPECT_FALSE(mClient->RequestInProgress());

    // Later parts are no longer answers.
    mServer->Send(M_REPLY_OK, Words({0, 0}) + "late");
    Pump();
    EXPECT_EQ(done.count(), 1);
    // Still 32000 + 32000 + 3 bytes: with no request pending, the late part neither replaces nor
    // extends the document.
    EXPECT_EQ(mClient->DownloadedConfigData().size(), 64003);
}

TEST_F(ConfigClientMessagesTest, APartZeroInTheMiddleStartsTheDocumentAgain)
{
    Found();
    QSignalSpy done(mClient.get(), &cCustomControllerConfigClient::DownloadConfigSuccessful);
    mClient->DownloadConfig();
    Pump();
    mServer->Send(M_REPLY_OK, Words({0, 1}) + "old");
    // Index 0 throws away "old" and begins anew. If it were appended, the result would be "old"
    // followed by the new document.
    mServer->Send(M_REPLY_OK, Words({0, 1}) + "new ");
    mServer->Send(M_REPLY_OK, Words({1, 1}) + "doc");
    Pump();
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(mClient->DownloadedConfigData(), QByteArray("new doc"));
}

// Answers to a download the client refuses: the download fails once, nothing is kept as done.
TEST_F(ConfigClientMessagesTest, ARefusedOrMalformedDownloadFailsOnce)
{
    Found();
    struct sCase
    {
        char const* what;
        UWORD method;
        QByteArray answer;
        int reason;
    };
    // Refused are a negative answer, a part shorter than its 4-byte header, an index beyond the
    // last one, and a part one byte over the allowed size. All of them end with the same reason 4.
    std::vector<sCase> const cases = {
        {"method 3", M_REPLY_FAIL, QByteArray(), 4},
        {"a part of 3 bytes", M_REPLY_OK, QByteArray("\0\0\0", 3), 4},
        {"an empty part", M_REPLY_OK, QByteArray(), 4},
        {"part 3 of last part 1", M_REPLY_OK, Words({3, 1}) + "x", 4},
        {"a part of 32,001 bytes", M_REPLY_OK, Words({0, 1}) + QByteArray(CONFIG_PART_SIZE + 1, 'x'), 4},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        QSignalSpy done(mClient.get(), &cCustomControllerConfigClient::DownloadConfigSuccessful);
        QSignalSpy failed(mClient.get(), &cCustomControllerConfigClient::DownloadConfigFailed);
        mClient->DownloadConfig();
        Pump();
        mServer->Send(c.method, c.answer);
        // A complete one-part document right behind the bad answer. The request is over by then,
        // so it must be ignored; otherwise both signals would be counted.
        mServer->Send(M_REPLY_OK, Words({0, 0}) + "after");
        Pump();
        EXPECT_EQ(failed.count(), 1);
        EXPECT_EQ(done.count(), 0);
        EXPECT_EQ(mClient->FailureReasonCode(), c.reason);
        EXPECT_FALSE(mClient->RequestInProgress());
    }
}

// A server that sends more than a configuration file can hold: the download fails where it
// passes the limit, and what came is not kept in memory.
TEST_F(ConfigClientMessagesTest, ADownloadPastTheFileLimitFailsAndKeepsNothing)
{
    Found();
    QSignalSpy done(mClient.get(), &cCustomControllerConfigClient::DownloadConfigSuccessful);
    QSignalSpy failed(mClient.get(), &cCustomControllerConfigClient::DownloadConfigFailed);
    ASSERT_TRUE(mClient->DownloadConfig());
    Pump();
    mServer->Take();
    // Number of whole parts within the limit. The division rounds down, so one more full part is
    // sure to pass it, while a total exactly equal to the limit must still be accepted.
    int const fitting = MAX_CONFIG_FILE_SIZE / CONFIG_PART_SIZE;
    QByteArray const full(CONFIG_PART_SIZE, 'x');
    for (int k = 0; k < fitting; ++k) {
        // With 0xFFFF as the last index no part here is the final one, so the download can end
        // through the size limit alone.
        mServer->Send(M_REPLY_OK, Words({k, 0xFFFF}) + full);
        Pump();
    }
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(mClient->DownloadedConfigSize(), fitting * CONFIG_PART_SIZE);
    mServer->Send(M_REPLY_OK, Words({fitting, 0xFFFF}) + full);
    // Sent after the part that passes the limit. It must not cause a second failure or start
    // collecting data again.
    mServer->Send(M_REPLY_OK, Words({fitting + 1, 0xFFFF}) + full);
    Pump();
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(mClient->FailureReasonCode(), 4);
    EXPECT_EQ(mClient->DownloadedConfigSize(), 0);
    EXPECT_FALSE(mClient->RequestInProgress());

    // The next download is taken as usual.
    ASSERT_TRUE(mClient->DownloadConfig());
    Pump();
    mServer->Send(M_REPLY_OK, Words({0, 0}) + "<doc/>");
    Pump();
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(mClient->DownloadedConfigData(), QByteArray("<doc/>"));
}

TEST_F(ConfigClientMessagesTest, UploadsGoOutInPartsOfThirtyTwoThousandBytes)
{
    Found();
    struct sCase
    {
        int size;
        std::vector<int> partSizes;
    };
    // Empty data still makes one part, a header alone, so that the server learns of the upload.
    // Exactly 64000 bytes make two parts, with no empty third.
    std::vector<sCase> const cases = {{0, {0}}, {1, {1}}, {32000, {32000}}, {32001, {32000, 1}}, {64000, {32000, 32000}}};
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.size);
        QByteArray data(c.size, 0);
        // The pattern repeats every 251 bytes, which does not divide 32000: the second part starts
        // with 123 and not with 0, so parts that are swapped or repeated are noticed.
        for (int i = 0; i < c.size; ++i)
            data[i] = char(i % 251);
        ASSERT_TRUE(mClient->UploadConfig(data));
        Pump();
        auto got = mServer->Take();
        ASSERT_EQ(got.size(), c.partSizes.size());
        QByteArray joined;
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].method, 258);
            ASSERT_EQ(got[k].data.size(), c.partSizes[k] + 4);
            // The header holds the part's index and the index of the last part, as in a download.
            EXPECT_EQ(got[k].data.left(4), Words({int(k), int(got.size()) - 1}));
            joined += got[k].data.mid(4);
        }
        EXPECT_EQ(joined, data);
        QSignalSpy ok(mClient.get(), &cCustomControllerConfigClient::UploadConfigSuccessful);
        // Status 0 ends the upload. Without it the client would refuse the upload of the next
        // case.
        mServer->Send(M_UPLOAD_STATUS, Words({0}));
        Pump();
        EXPECT_EQ(ok.count(), 1);
    }
}

TEST_F(ConfigClientMessagesTest, AnUploadWhileOneRunsIsRefusedAndChangesNothing)
{
    Found();
    ASSERT_TRUE(mClient->UploadConfig(QByteArray(40000, 'a')));
    Pump();
    // 40000 bytes go out as parts of 32000 and 8000.
    EXPECT_EQ(mServer->Take().size(), 2u);
    // A running upload is protected: the new one is turned down with false and nothing is sent.
    // Login and download requests behave differently, as a later one replaces the pending one.
    EXPECT_FALSE(mClient->UploadConfig(QByteArray("second")));
    Pump();
    EXPECT_TRUE(mServer->Take().empty());
    EXPECT_TRUE(mClient->UploadInProgress());

    QSignalSpy progress(mClient.get(), &cCustomControllerConfigClient::UploadProgress);
    QSignalSpy ok(mClient.get(), &cCustomControllerConfigClient::UploadConfigSuccessful);
    // The progress message has the same two words as a part header, so {0, 1} is one of two, or
    // 0.5. Even progress of 1 does not finish the upload; the status does.
    mServer->Send(M_UPLOAD_PROGRESS, Words({0, 1}));
    mServer->Send(M_UPLOAD_PROGRESS, Words({1, 1}));
    mServer->Send(M_UPLOAD_STATUS, Words({0}));
    Pump();
    ASSERT_EQ(progress.count(), 2);
    EXPECT_FLOAT_EQ(progress[0][0].toFloat(), 0.5f);
    EXPECT_FLOAT_EQ(progress[1][0].toFloat(), 1.0f);
    EXPECT_EQ(ok.count(), 1);
    EXPECT_FALSE(mClient->UploadInProgress());
}

TEST_F(ConfigClientMessagesTest, EachUploadStatusEndsTheUploadWithItsReason)
{
    Found();
    // Status 0 is success and 4 gives reason 6; the other codes tried give the general reason 4.
    // So does a status of one byte, which is too short for its word and must not be read as 0.
    struct sCase
    {
        QByteArray status;
        bool ok;
        int reason;
    };
    std::vector<sCase> const cases = {
        {Words({0}), true, 0}, {Words({4}), false, 6}, {Words({2}), false, 4},
        {Words({7}), false, 4}, {Words({1}), false, 4}, {QByteArray(1, 0), false, 4},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.status.toHex().toStdString());
        QSignalSpy ok(mClient.get(), &cCustomControllerConfigClient::UploadConfigSuccessful);
        QSignalSpy failed(mClient.get(), &cCustomControllerConfigClient::UploadConfigFailed);
        ASSERT_TRUE(mClient->UploadConfig("<a/>"));
        Pump();
        mServer->Take();
        mServer->Send(M_UPLOAD_STATUS, c.status);
        Pump();
        EXPECT_EQ(ok.count(), c.ok ? 1 : 0);
        EXPECT_EQ(failed.count(), c.ok ? 0 : 1);
        // Checked after failures alone; for a success the reason in the table is not used.
        if (!c.ok)
            EXPECT_EQ(mClient->FailureReasonCode(), c.reason);
        EXPECT_FALSE(mClient->UploadInProgress());
    }
    mLog.Clear();
    mServer->Send(M_UPLOAD_STATUS, Words({0}));
    Pump();
    // The logged text says M_MANAGER_STATUS where the constant here is M_UPLOAD_STATUS; the search
    // has to follow the text.
    EXPECT_TRUE(mLog.HasError("M_MANAGER_STATUS received when no upload in progress"));
}

TEST_F(ConfigClientMessagesTest, ASecondRequestReplacesThePendingOneAndTakesTheNextAnswer)
{
    Found();
    QSignalSpy download(mClient.get(), &cCustomControllerConfigClient::DownloadConfigSuccessful);
    mClient->DownloadConfig();
    mLog.Clear();
    // Starts before the download has had an answer. The client tracks one pending request, so
    // method 260 takes the place of 257 and the change is logged.
    mClient->Authenticate(Keccak("Admin").toBase64().toStdString(), Keccak("").toBase64().toStdString());
    EXPECT_TRUE(mLog.HasError("Overwriting existing request method 257 with 260"));
    Pump();
    mServer->Take();
    // The server sends one answer, a usable salt. It belongs to the login now, which the hashed
    // second step 263 proves; the download must not claim it.
    mServer->Send(M_REPLY_OK, Str(QByteArray(64, 's').toBase64().constData()));
    Pump();
    auto got = mServer->Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, 263);
    EXPECT_EQ(download.count(), 0);
}

TEST_F(ConfigClientMessagesTest, RunnerDownloadsRunOneAfterAnother)
{
    Found();
    // Two requests in a row, with the second expected to wait. The ids are sent as a count and the
    // numbers in rising order, so {7, 3} becomes 2, 3, 7 after the device byte.
    mClient->DownloadRunnerConfig(DEVICE_PHONE, {7, 3});
    mClient->DownloadRunnerConfig(DEVICE_TABLET, {});
    Pump();
    auto got = mServer->Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, 256);
    EXPECT_EQ(got[0].data, QByteArray(1, char(DEVICE_PHONE)) + Words({2, 3, 7}));
    mServer->Send(M_REPLY_OK, Words({0, 0}) + "<phone/>");
    Pump();
    EXPECT_EQ(mClient->DownloadedConfigData(), QByteArray("<phone/>"));
    // Even with the first document complete, the next request is held back until the caller says
    // that it has dealt with the data.
    EXPECT_TRUE(mServer->Take().empty());
    mClient->SetDownloadHasBeenProcessed();
    Pump();
    got = mServer->Take();
    ASSERT_EQ(got.size(), 1u);
    // An empty list is sent as a count of 0, not left out.
    EXPECT_EQ(got[0].data, QByteArray(1, char(DEVICE_TABLET)) + Words({0}));
}

TEST_F(ConfigClientMessagesTest, LoginTokenAnswersAndTheirFallback)
{
    Found();
    QSignalSpy token(mClient.get(), &cCustomControllerConfigClient::LoginTokenReceived);
    QSignalSpy failure(mClient.get(), &cCustomControllerConfigClient::LoginTokenFailure);
    mClient->RequestLoginToken("Stage Left", "127.0.0.2");
    Pump();
    auto got = mServer->Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, 264);
    EXPECT_EQ(got[0].data, Str("Stage Left") + Str("127.0.0.2"));
    // The token is 64 raw bytes, not base64, with the unit's name and its NUL right behind it.
    QByteArray const t(64, 't');
    mServer->Send(M_REPLY_OK, t + Str("Stage Left"));
    Pump();
    ASSERT_EQ(token.count(), 1);
    EXPECT_EQ(token[0][0].toByteArray(), t);
    EXPECT_EQ(token[0][1].value<std::string>(), "Stage Left");

    // The last three members are what the failure signal must carry. A malformed answer gives code
    // 2 and the unit from the request, so a received code 1 without a unit is reported as 2. Code
    // 4 alone brings a fallback, and it stays valid, with an empty one, if the fallback is
    // missing.
    struct sCase
    {
        char const* what;
        UWORD method;
        QByteArray answer;
        int code;
        std::string unit;
        std::string fallback;
    };
    std::vector<sCase> const cases = {
        {"code 4 with its fallback", M_REPLY_FAIL, Words({4}) + Str("Stage Left") + Str("aGFzaA=="), 4, "Stage Left",
         "aGFzaA=="},
        {"code 6: no fallback read", M_REPLY_FAIL, Words({6}) + Str("Stage Left") + Str("extra"), 6, "Stage Left", ""},
        {"code 4 without its fallback", M_REPLY_FAIL, Words({4}) + Str("Stage Left"), 4, "Stage Left", ""},
        {"a failure without its unit", M_REPLY_FAIL, Words({1}), 2, "Stage Left", ""},
        {"a failure of one byte", M_REPLY_FAIL, QByteArray(1, 0), 2, "Stage Left", ""},
        {"a token of 63 bytes", M_REPLY_OK, QByteArray(63, 't'), 2, "Stage Left", ""},
        {"a token without its unit's NUL", M_REPLY_OK, t + "Stage", 2, "Stage Left", ""},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        // Both spies live across all cases and are emptied, so that the counts below belong to one
        // answer.
        failure.clear();
        token.clear();
        mClient->RequestLoginToken("Stage Left", "127.0.0.2");
        Pump();
        mServer->Take();
        mServer->Send(c.method, c.answer);
        Pump();
        EXPECT_EQ(token.count(), 0);
        ASSERT_EQ(failure.count(), 1);
        EXPECT_EQ(int(failure[0][0].value<eReplyFailureCodes>()), c.code);
        EXPECT_EQ(failure[0][1].value<std::string>(), c.unit);
        EXPECT_EQ(failure[0][2].value<std::string>(), c.fallback);
        EXPECT_FALSE(mClient->RequestInProgress());
    }
}

// Keeps every call in two lists of equal length: entry i of one belongs to entry i of the other.
class cRecordingListener : public cTWNetWidgetClientInterface
{
public:
    void NameAndParameterReceived(UWORD value, tNameAndParameterEntries const& entries) override
    {
        mValues.push_back(value);
        mEntries.push_back(entries);
    }
    std::vector<UWORD> mValues;
    std::vector<tNameAndParameterEntries> mEntries;
};

TEST_F(ConfigClientMessagesTest, NameAndParameterRepliesReachTheirListener)
{
    Found();
    cRecordingListener a;
    cRecordingListener b;
    mClient->RequestNetObjectNameAndParameter("mute/ip/7", &a);
    mClient->RequestNetObjectNameAndParameter("fader/zone/2", &b);
    Pump();
    auto got = mServer->Take();
    // Both requests go out at once. Unlike logins and downloads they carry an id, so several can
    // wait for replies at the same time.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].method, 259);
    // The id is 32 bits with the high byte first, counted from 0 in the order of the requests, and
    // the path follows.
    EXPECT_EQ(got[0].data, QByteArray("\0\0\0\0", 4) + Str("mute/ip/7"));
    EXPECT_EQ(got[1].data, QByteArray("\0\0\0\1", 4) + Str("fader/zone/2"));

    // Reply to id 1 first: the second listener; then a reply for nobody, then id 0.
    mServer->Send(M_NAME_PARAM_REPLY, QByteArray("\0\0\0\1", 4) + Words({0, 1}) + Str("Mixer") + Words({0x7101}));
    // Id 9 was never given out, so this reply must reach neither listener.
    mServer->Send(M_NAME_PARAM_REPLY, QByteArray("\0\0\0\x09", 4) + Words({0, 0}));
    // After the id come the value, the number of entries, and for each entry a name with its NUL
    // and a 16-bit parameter.
    mServer->Send(M_NAME_PARAM_REPLY,
                  QByteArray("\0\0\0\0", 4) + Words({0, 2}) + Str("Mixer") + Words({0x7086}) + Str("X") + Words({5}));
    Pump();
    ASSERT_EQ(b.mValues.size(), 1u);
    EXPECT_EQ(b.mEntries[0], (tNameAndParameterEntries{{"Mixer", 0x7101}}));
    ASSERT_EQ(a.mValues.size(), 1u);
    EXPECT_EQ(a.mEntries[0], (tNameAndParameterEntries{{"Mixer", 0x7086}, {"X", 5}}));

    // Changes go to every listener of the path, byte for byte; registrations stay.
    mServer->Send(M_NAME_PARAM_CHANGE, Str("mute/ip/7") + Words({1, 1}) + Str("") + Words({0}));
    // The path ends in a blank and so matches no registration, which is why listener a has two
    // calls below and not three.
    mServer->Send(M_NAME_PARAM_CHANGE, Str("mute/ip/7 ") + Words({0, 0}));
    Pump();
    ASSERT_EQ(a.mValues.size(), 2u);
    EXPECT_EQ(a.mValues[1], 1);
    EXPECT_EQ(a.mEntries[1], (tNameAndParameterEntries{{"", 0}}));
    EXPECT_EQ(b.mValues.size(), 1u);

    // A listener moving to another path lets the server forget the first.
    mClient->RequestNetObjectNameAndParameter("playback", &a);
    Pump();
    got = mServer->Take();
    ASSERT_EQ(got.size(), 2u);
    // The old path is given up before the new one is requested. Listener a was the only one using
    // it.
    EXPECT_EQ(got[0].method, 261);
    EXPECT_EQ(got[0].data, Str("mute/ip/7"));
    EXPECT_EQ(got[1].method, 259);
}

TEST_F(ConfigClientMessagesTest, MalformedNameAndParameterMessagesAreDropped)
{
    Found();
    cRecordingListener a;
    mClient->RequestNetObjectNameAndParameter("mute/ip/7", &a);
    Pump();
    // In order: a reply one byte short of its 8-byte header, two entries announced but one sent, a
    // name without NUL, half a parameter, a path without NUL, a change without its count, a count
    // of 65535 with no entries, and a progress message with one word instead of two.
    std::vector<std::pair<UWORD, QByteArray>> const bad = {
        {M_NAME_PARAM_REPLY, QByteArray("\0\0\0\0\0\0\0", 7)},
        {M_NAME_PARAM_REPLY, QByteArray("\0\0\0\0", 4) + Words({0, 2}) + Str("Mixer") + Words({1})},
        {M_NAME_PARAM_REPLY, QByteArray("\0\0\0\0", 4) + Words({0, 1}) + "Mixer"},
        {M_NAME_PARAM_REPLY, QByteArray("\0\0\0\0", 4) + Words({0, 1}) + Str("Mixer") + "\x70"},
        {M_NAME_PARAM_CHANGE, QByteArray("mute/ip/7")},
        {M_NAME_PARAM_CHANGE, Str("mute/ip/7") + Words({0})},
        {M_NAME_PARAM_CHANGE, Str("mute/ip/7") + Words({0, 0xFFFF})},
        {M_UPLOAD_PROGRESS, Words({0})},
    };
    // All go out back to back with the listener still registered, so anything taken from a
    // half-read message would reach it.
    for (auto const& m : bad)
        mServer->Send(m.first, m.second);
    Pump();
    EXPECT_TRUE(a.mValues.empty());
    EXPECT_GE(mLog.Errors().size(), 7);
}

} // namespace config_client_messages_test
