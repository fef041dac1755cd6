// The application's custom-controller transfer client against a connected offline ZRX-16 whose
// configuration server the case takes away or stands in for: a server without the salted login
// is never sent the plain-text one, a missing server fails the transfer without touching the
// show's folder; against the offline unit the application runs, logged in as its administrator,
// an empty unit gives an empty file, an upload becomes the unit's file, and what cannot be
// written or read ends the transfer with its error.
#include "AppCoreFixture.h"
#include "ConnectedUnitFixture.h"
#include "OfflineUnit.h"
#include "RecordingNetObject.h"
#include "ScriptedManagerVersion.h"

#include "CustomController/Global/ConfigProtocol.h"
#include "SystemManager/CustomControllerConfigTransferClient.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace custom_controller_config_transfer_test {

using namespace CustomController;

class CustomControllerConfigTransferTest : public cConnectedUnitFixture<>
{
protected:
    // Takes the unit's object of that name out of the registry (the unit still owns it).
    static void Withdraw(char const* name)
    {
        cSyscallMessagesPollLocker lock;
        cNetObject* object = gRegistryRouter->GetObject(gRegistryRouter->FindHandle(name));
        ASSERT_NE(object, nullptr) << name;
        object->Unregister();
    }
    void ReleaseTestObjects() override
    {
        mServer.reset();
        mVersion.reset();
    }
    cCustomControllerConfigTransferClient& Client()
    {
        cCustomControllerConfigTransferClient* client = SM().CustomControllerConfigClient();
        EXPECT_NE(client, nullptr);
        return *client;
    }

    std::unique_ptr<cRecordingNetObject> mServer;
    std::unique_ptr<cScriptedManagerVersion> mVersion;
};

// Manager version below 1 (or no version object at all): the transfer ends with its error
// before anything reaches the server; version 1 gets the salted login's first step.
TEST_F(CustomControllerConfigTransferTest, AServerWithoutTheSaltedLoginIsNeverSentALogin)
{
    ASSERT_TRUE(BuildAndConnectZRX16());
    Withdraw(CONFIG_MANAGER_NAME);
    Withdraw(MANAGER_VERSION_NAME);
    {
        cSyscallMessagesPollLocker lock;
        mServer = std::make_unique<cRecordingNetObject>(CONFIG_MANAGER_NAME, 3);
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct sCase
    {
        int version;   // -1: no version object
        bool download;
    };
    for (sCase const c : {sCase{-1, true}, sCase{0, true}, sCase{0, false}}) {
        SCOPED_TRACE(c.version);
        {
            cSyscallMessagesPollLocker lock;
            mVersion = c.version < 0 ? nullptr : std::make_unique<cScriptedManagerVersion>(UWORD(c.version), 1, 3, 0);
            mServer->ClearReceived();
        }
        QSignalSpy downloadError(&Client(), &cCustomControllerConfigTransferClient::downloadError);
        QSignalSpy uploadError(&Client(), &cCustomControllerConfigTransferClient::uploadError);
        ASSERT_TRUE(c.download ? Client().DownloadConfig(folder.path()) : Client().UploadConfig(folder.path()));
        ASSERT_TRUE(WaitFor([&] { return downloadError.count() + uploadError.count() > 0; }, 20000));
        QCoreApplication::processEvents();
        EXPECT_EQ(downloadError.count(), c.download ? 1 : 0);
        EXPECT_EQ(uploadError.count(), c.download ? 0 : 1);
        EXPECT_EQ(Client().CurrentConfigClient(), nullptr);
        cSyscallMessagesPollLocker lock;
        EXPECT_TRUE(mServer->Received().isEmpty()) << "method " << mServer->Received().first().method;
        mVersion.reset();
    }

    {
        cSyscallMessagesPollLocker lock;
        mVersion = std::make_unique<cScriptedManagerVersion>(1, 1, 3, 0);
    }
    ASSERT_TRUE(Client().DownloadConfig(folder.path()));
    ASSERT_TRUE(WaitFor([&] {
        cSyscallMessagesPollLocker lock;
        return !mServer->ReceivedWithMethod(M_AUTHENTICATE).isEmpty();
    }, 20000));
    cSyscallMessagesPollLocker lock;
    ASSERT_EQ(mServer->Received().size(), 1);
    EXPECT_TRUE(mServer->Received().first().data.isEmpty());
    EXPECT_TRUE(Client().downloadingConfig());
}

// No configuration server on the unit: one error per transfer, and the show's folder as it was.
TEST_F(CustomControllerConfigTransferTest, AMissingServerFailsTheTransferAndTouchesNoFile)
{
    ASSERT_TRUE(BuildAndConnectZRX16());
    Withdraw(CONFIG_MANAGER_NAME);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString const file = folder.filePath(cFileLocations::CustomControllerConfigFilename());
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<kept/>");
    }
    QSignalSpy downloadError(&Client(), &cCustomControllerConfigTransferClient::downloadError);
    QSignalSpy downloadComplete(&Client(), &cCustomControllerConfigTransferClient::downloadComplete);
    QSignalSpy uploadError(&Client(), &cCustomControllerConfigTransferClient::uploadError);
    ASSERT_TRUE(Client().DownloadConfig(folder.path()));
    ASSERT_TRUE(WaitFor([&] { return downloadError.count() > 0; }, 20000));
    ASSERT_TRUE(Client().UploadConfig(folder.path()));
    ASSERT_TRUE(WaitFor([&] { return uploadError.count() > 0; }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(downloadError.count(), 1);
    EXPECT_EQ(downloadComplete.count(), 0);
    EXPECT_EQ(uploadError.count(), 1);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("<kept/>"));
    EXPECT_EQ(Client().DownloadProgress(), 0.0f);
    EXPECT_EQ(Client().UploadProgress(), 0.0f);
}

// The server's has-a-file flag as the link brings it: any byte but 0 is a file, a message
// without its byte changes nothing.
TEST_F(CustomControllerConfigTransferTest, TheFileFlagTakesAnyNonZeroByteAsAFile)
{
    ASSERT_TRUE(BuildAndConnectZRX16());
    QSignalSpy changed(&Client(), &cCustomControllerConfigTransferClient::unitHasConfigChanged);
    struct sCase
    {
        QByteArray data;
        bool hasConfig;
        int emitted;
    };
    std::vector<sCase> const cases = {
        {QByteArray(1, '\x02'), true, 1}, {QByteArray(1, '\0'), false, 1}, {QByteArray(), false, 0},
        {QByteArray(1, '\x01'), true, 1}, {QByteArray(), true, 0},         {QByteArray(1, '\xFF'), true, 1},
    };
    // Held throughout, so that the link's own value cannot arrive between a case and its check.
    cSyscallMessagesPollLocker lock;
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.data.toHex().toStdString());
        int const before = changed.count();
        cTWNetMessage message;
        message.mConnectionId = LOCAL_CONNECTION_ID;
        message.mDestination = Client().GetHandle();
        message.mMethod = cCustomControllerConfigTransferClient::HAS_CONFIG_PARAMETER;
        message.SetLength(UWORD(c.data.size()));
        if (!c.data.isEmpty())
            message.SetDataBufferUBYTE(UBYTE(c.data[0]), 0);
        Client().EntrypointMessage(message);
        EXPECT_EQ(Client().unitHasConfig(), c.hasConfig);
        EXPECT_EQ(changed.count() - before, c.emitted);
    }
}

QByteArray ReadAll(QString const& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class OfflineUnitConfigTransferTest : public cAppCoreFixture
{
protected:
    bool WithDiscovery() const override { return false; }
    void RunOfflineZRX16()
    {
        SM().RunOffline(nZRXUnitType::ZRX_16_DUNMOLE);
        ASSERT_TRUE(WaitFor([this] { return SM().connectedToUnit() && !SM().isBusy(); }, 120000));
        ASSERT_NE(SM().CustomControllerConfigClient(), nullptr);
    }
    cCustomControllerConfigTransferClient& Client() { return *SM().CustomControllerConfigClient(); }
};

TEST_F(OfflineUnitConfigTransferTest, TransfersBetweenTheUnitAndAFolder)
{
    ASSERT_NO_FATAL_FAILURE(RunOfflineZRX16());
    QFile::remove(cFileLocations::CustomControllerConfigPath());
    EXPECT_FALSE(Client().unitHasConfig());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString const file = folder.filePath(cFileLocations::CustomControllerConfigFilename());
    QSignalSpy downloadError(&Client(), &cCustomControllerConfigTransferClient::downloadError);
    QSignalSpy downloadComplete(&Client(), &cCustomControllerConfigTransferClient::downloadComplete);
    QSignalSpy uploadError(&Client(), &cCustomControllerConfigTransferClient::uploadError);
    QSignalSpy uploadComplete(&Client(), &cCustomControllerConfigTransferClient::uploadComplete);
    QSignalSpy hasConfig(&Client(), &cCustomControllerConfigTransferClient::unitHasConfigChanged);

    // A unit without a file: an empty one in the folder.
    ASSERT_TRUE(Client().DownloadConfig(folder.path()));
    ASSERT_TRUE(WaitFor([&] { return downloadComplete.count() + downloadError.count() > 0; }, 30000));
    EXPECT_EQ(downloadComplete.count(), 1);
    ASSERT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(QFileInfo(file).size(), 0);

    // The folder's file goes up whole and becomes the unit's, which the unit then says it has.
    QByteArray const document = "<CustomControllerConfig>" + QByteArray(70000, 'c') + "</CustomControllerConfig>";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(document);
    }
    QList<float> uploadProgress;
    QObject context;
    QObject::connect(&Client(), &cCustomControllerConfigTransferClient::progressChanged, &context, [&] {
        uploadProgress << Client().UploadProgress();
        EXPECT_EQ(Client().DownloadProgress(), 0.0f);
    });
    ASSERT_TRUE(Client().UploadConfig(folder.path()));
    ASSERT_TRUE(WaitFor([&] { return uploadComplete.count() + uploadError.count() > 0; }, 30000));
    EXPECT_EQ(uploadComplete.count(), 1);
    EXPECT_EQ(ReadAll(cFileLocations::CustomControllerConfigPath()), document);
    ASSERT_TRUE(WaitFor([&] { return Client().unitHasConfig(); }, 10000));
    EXPECT_GE(hasConfig.count(), 1);
    EXPECT_EQ(uploadProgress, (QList<float>{1.0f / 3, 2.0f / 3, 1.0f}));
    QObject::disconnect(&Client(), nullptr, &context, nullptr);

    // Back down into another folder, byte for byte.
    QTemporaryDir other;
    ASSERT_TRUE(Client().DownloadConfig(other.path()));
    ASSERT_TRUE(WaitFor([&] { return downloadComplete.count() + downloadError.count() > 1; }, 30000));
    EXPECT_EQ(downloadComplete.count(), 2);
    EXPECT_EQ(ReadAll(other.filePath(cFileLocations::CustomControllerConfigFilename())), document);

    // A folder that is not there: the download ends with its error; an upload from it too,
    // and the unit keeps its file.
    QString const missing = folder.filePath("missing");
    ASSERT_TRUE(Client().DownloadConfig(missing));
    ASSERT_TRUE(WaitFor([&] { return downloadError.count() > 0; }, 30000));
    ASSERT_TRUE(Client().UploadConfig(missing));
    ASSERT_TRUE(WaitFor([&] { return uploadError.count() > 0; }, 30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(downloadError.count(), 1);
    EXPECT_EQ(uploadError.count(), 1);
    EXPECT_EQ(downloadComplete.count(), 2);
    EXPECT_EQ(uploadComplete.count(), 1);
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(ReadAll(cFileLocations::CustomControllerConfigPath()), document);
}

} // namespace custom_controller_config_transfer_test
