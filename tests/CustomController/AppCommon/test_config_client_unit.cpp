// The configuration client against an offline ZRX-16 in a program of its own, over loopback:
// found, version-checked and logged in as the unit's administrator; the unit's file downloaded
// in parts and replaced by uploads; a second uploader and an upload out of order refused with
// status 4; the connection to the unit ending under a running download.
#include "CustomController/AppCommon/EditorCustomControllerConfigClient.h"
#include "CustomController/Global/ConfigProtocol.h"
#include "OfflineUnitPeer.h"

#include "Common/Encryption.h"
#include "Common/FileLocations.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <csignal>
#include <memory>
#include <string>
#include <sys/types.h>

namespace config_client_unit_test {

using namespace CustomController;

QByteArray KeccakBase64(QByteArray const& text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Keccak_512).toBase64();
}

// The code the unit keeps for its administrator's blank password, as decimal text.
std::string BlankPasswordCode()
{
    UBYTE blanks[16];
    memset(blanks, ' ', sizeof blanks);
    return std::to_string(cEncryption::EncryptPassword(blanks));
}

QByteArray Document(int size)
{
    QByteArray d = "<CustomControllerConfig>";
    while (d.size() < size - 25)
        d += char('a' + d.size() % 26);
    d += "</CustomControllerConfig>";
    return d.left(size);
}

bool WriteUnitFile(QByteArray const& data)
{
    QFile f(cFileLocations::CustomControllerConfigPath());
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

QByteArray ReadUnitFile()
{
    QFile f(cFileLocations::CustomControllerConfigPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether every thread of the process has stopped: a stop signal is taken by one of its threads
// when that thread next runs, and on a loaded machine the others can go on working meanwhile.
bool AllThreadsStopped(qint64 pid)
{
    QStringList const tasks = QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (tasks.isEmpty())
        return false;
    for (QString const& task : tasks) {
        QFile stat(QStringLiteral("/proc/%1/task/%2/stat").arg(pid).arg(task));
        if (!stat.open(QIODevice::ReadOnly))
            continue;   // a thread that has just ended
        QByteArray const line = stat.readAll();
        int const end = line.lastIndexOf(')');   // the state follows the thread's name
        if (end < 0 || end + 2 >= line.size() || (line[end + 2] != 'T' && line[end + 2] != 't'))
            return false;
    }
    return true;
}

bool WaitUntilStopped(qint64 pid, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!AllThreadsStopped(pid)) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(1);
    }
    return true;
}

class ConfigClientUnitTest : public cOfflineUnitPeerFixture
{
protected:
    void SetUp() override { SetUpUnit(nZRXUnitType::ZRX_16_DUNMOLE); }
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mClients.clear();
        }
        cOfflineUnitPeerFixture::TearDown();
    }

    cEditorCustomControllerConfigClient& NewClient(char const* name)
    {
        cSyscallMessagesPollLocker lock;
        mClients.push_back(std::make_unique<cEditorCustomControllerConfigClient>(name, std::array<UBYTE, 3>{{1, 3, 0}}));
        return *mClients.back();
    }
    // Found and checked; false when the seek failed.
    bool Find(cEditorCustomControllerConfigClient& client)
    {
        QSignalSpy ok(&client, &cCustomControllerConfigClient::SeekSuccessful);
        QSignalSpy failed(&client, &cCustomControllerConfigClient::SeekFailed);
        {
            cSyscallMessagesPollLocker lock;
            client.SeekObject("127.0.0.1/Custom Controller Config Manager");
        }
        EXPECT_TRUE(TickUntil([&] { return ok.count() + failed.count() > 0; }, 1000000, 90000));
        return ok.count() == 1;
    }
    bool LogIn(cEditorCustomControllerConfigClient& client, std::string const& passwordCode)
    {
        QSignalSpy ok(&client, &cCustomControllerConfigClient::Authenticated);
        QSignalSpy refused(&client, &cCustomControllerConfigClient::AuthenticationFailed);
        client.Authenticate(KeccakBase64("Admin").toStdString(),
                            KeccakBase64(QByteArray::fromStdString(passwordCode)).toStdString());
        EXPECT_TRUE(TickUntil([&] { return ok.count() + refused.count() > 0; }, 1000000, 30000));
        return ok.count() == 1;
    }
    cEditorCustomControllerConfigClient& LoggedInClient(char const* name)
    {
        cEditorCustomControllerConfigClient& client = NewClient(name);
        EXPECT_TRUE(Find(client));
        EXPECT_TRUE(LogIn(client, BlankPasswordCode()));
        return client;
    }

    std::vector<std::unique_ptr<cEditorCustomControllerConfigClient>> mClients;
};

TEST_F(ConfigClientUnitTest, LogsInAndDownloadsTheUnitsFileInParts)
{
    QByteArray const document = Document(64001);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(cFileLocations::CustomControllerConfigPath()).absolutePath()));
    ASSERT_TRUE(WriteUnitFile(document));
    ASSERT_NO_FATAL_FAILURE(StartUnit());
    cEditorCustomControllerConfigClient& client = NewClient("Test CC Config Client");
    ASSERT_TRUE(Find(client));
    EXPECT_EQ(client.ManagerVersion(), 1);

    // A wrong password is refused; the right one then logs in.
    EXPECT_FALSE(LogIn(client, "12345"));
    EXPECT_EQ(client.FailureReasonCode(), 5);
    ASSERT_TRUE(LogIn(client, BlankPasswordCode()));

    QSignalSpy progress(&client, &cCustomControllerConfigClient::DownloadProgress);
    QSignalSpy done(&client, &cCustomControllerConfigClient::DownloadConfigSuccessful);
    QSignalSpy failed(&client, &cCustomControllerConfigClient::DownloadConfigFailed);
    ASSERT_TRUE(client.DownloadConfig());
    ASSERT_TRUE(TickUntil([&] { return done.count() + failed.count() > 0; }, 1000000, 30000));
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(failed.count(), 0);
    ASSERT_EQ(progress.count(), 3);
    EXPECT_FLOAT_EQ(progress[0][0].toFloat(), 1.0f / 3);
    EXPECT_FLOAT_EQ(progress[1][0].toFloat(), 2.0f / 3);
    EXPECT_FLOAT_EQ(progress[2][0].toFloat(), 1.0f);
    EXPECT_EQ(client.DownloadedConfigData(), document);
}

TEST_F(ConfigClientUnitTest, UploadsReplaceTheUnitsFileAndASecondUploaderWaitsItsTurn)
{
    ASSERT_NO_FATAL_FAILURE(StartUnit());
    cEditorCustomControllerConfigClient& editor = LoggedInClient("Test CC Editor");
    QByteArray const document = Document(32001);
    QSignalSpy progress(&editor, &cCustomControllerConfigClient::UploadProgress);
    QSignalSpy ok(&editor, &cCustomControllerConfigClient::UploadConfigSuccessful);
    QSignalSpy failed(&editor, &cCustomControllerConfigClient::UploadConfigFailed);
    ASSERT_TRUE(editor.UploadConfig(document));
    EXPECT_FALSE(editor.UploadConfig("<another/>"));
    ASSERT_TRUE(TickUntil([&] { return ok.count() + failed.count() > 0; }, 1000000, 30000));
    EXPECT_EQ(ok.count(), 1);
    ASSERT_EQ(progress.count(), 2);
    EXPECT_FLOAT_EQ(progress[0][0].toFloat(), 0.5f);
    EXPECT_FLOAT_EQ(progress[1][0].toFloat(), 1.0f);
    EXPECT_EQ(ReadUnitFile(), document);

    // The editor holds an upload open (its first part of two); a second one is turned away with
    // status 4 and the file stays as it was.
    cEditorCustomControllerConfigClient& second = LoggedInClient("Test CC Second Editor");
    {
        cTWNetMessage part;
        editor.BuildConfigDataMessage(part, QByteArray(32000, 'x'), 0, 1);
        SyscallSendMessage(part);
    }
    QSignalSpy secondFailed(&second, &cCustomControllerConfigClient::UploadConfigFailed);
    ASSERT_TRUE(second.UploadConfig("<second/>"));
    ASSERT_TRUE(TickUntil([&] { return secondFailed.count() > 0; }, 1000000, 30000));
    EXPECT_EQ(second.FailureReasonCode(), 6);
    EXPECT_EQ(ReadUnitFile(), document);

    // Starting again at part 0 while its own upload is open is refused the same way.
    ok.clear();
    failed.clear();
    ASSERT_TRUE(editor.UploadConfig("<restarted/>"));
    ASSERT_TRUE(TickUntil([&] { return ok.count() + failed.count() > 0; }, 1000000, 30000));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(editor.FailureReasonCode(), 6);
    EXPECT_EQ(ReadUnitFile(), document);
}

// Token requests at and past what one message holds: the client refuses what does not fit
// (its length would be cut to 16 bits and the data copied past the message), and the unit
// answers the longest that does without echoing a name no unit can have, then goes on.
TEST_F(ConfigClientUnitTest, TokenRequestsPastAMessageOrAUnitNameHarmNeitherSide)
{
    ASSERT_NO_FATAL_FAILURE(StartUnit());
    cEditorCustomControllerConfigClient& runner = LoggedInClient("Test CC Long Names");
    QSignalSpy failure(&runner, &cCustomControllerConfigClient::LoginTokenFailure);
    auto code = [&](int i) { return int(failure[i][0].value<eReplyFailureCodes>()); };
    auto unit = [&](int i) { return failure[i][1].value<std::string>(); };

    std::string const tooLong(70000, 'u');
    runner.RequestLoginToken(tooLong, "127.0.0.2");
    ASSERT_EQ(failure.count(), 1) << "refused here, at once";
    EXPECT_EQ(code(0), FAIL_NO_UNIT_PASSWORD);
    EXPECT_EQ(unit(0), tooLong);
    EXPECT_FALSE(runner.RequestInProgress());

    // 65,533 bytes, its NUL and an empty address: a whole message.
    runner.RequestLoginToken(std::string(65533, 'u'), "");
    ASSERT_TRUE(TickUntil([&] { return failure.count() == 2; }, 1000000, 30000));
    EXPECT_EQ(code(1), FAIL_NO_UNIT_PASSWORD);
    EXPECT_EQ(unit(1), "");

    runner.RequestLoginToken("127.0.0.9", "127.0.0.9");
    ASSERT_TRUE(TickUntil([&] { return failure.count() == 3; }, 1000000, 30000));
    EXPECT_EQ(code(2), FAIL_NO_UNIT_PASSWORD);
    EXPECT_EQ(unit(2), "127.0.0.9");
}

TEST_F(ConfigClientUnitTest, TheUnitGoingAwayFailsTheRunningDownload)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(cFileLocations::CustomControllerConfigPath()).absolutePath()));
    ASSERT_TRUE(WriteUnitFile(Document(1000)));
    ASSERT_NO_FATAL_FAILURE(StartUnit());
    cEditorCustomControllerConfigClient& client = LoggedInClient("Test CC Config Client");
    QSignalSpy ended(&client, QOverload<>::of(&cCustomControllerConfigClient::ConnectionTerminated));
    QSignalSpy done(&client, &cCustomControllerConfigClient::DownloadConfigSuccessful);
    QSignalSpy failed(&client, &cCustomControllerConfigClient::DownloadConfigFailed);
    // The unit is held still, so the request is never answered, and then ended.
    qint64 const pid = mUnit->Process().processId();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
    // Until every thread of the unit has stopped, its connection could still answer.
    ASSERT_TRUE(WaitUntilStopped(pid, 30000));
    ASSERT_TRUE(client.DownloadConfig());
    TickUntil([] { return false; }, 1000000, 100);
    mUnit->Kill();
    ASSERT_TRUE(TickUntil([&] { return failed.count() > 0; }, 1000000, 60000))
        << "connection end reported " << ended.count() << " times, pending request " << client.RequestMethod()
        << ", downloads ended well " << done.count() << " (" << client.DownloadedConfigSize() << " bytes)"
        << ", connections open " << int(mTable->GetNumberOfConnections());
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(client.FailureReasonCode(), 3);
    mUnit.reset();
    WaitUntilUnitConnectionGone();
}

} // namespace config_client_unit_test
