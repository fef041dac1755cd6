// The secure MIDI backend on a system manager connected to an offline ZRX-64 in this process:
// the security level travels both ways through the unit's "Box Identification"; credentials
// made here with openssl are uploaded to the unit, a pair that does not match is refused with
// the unit's text and a matching one becomes pending; files over 10,000 bytes are refused
// before any upload; and no key text ever reaches the log.
#include "../MixerPages/MixerUnitFixture.h"
#include "LogCapture.h"

#include "Common/FileLocations.h"
#include "SystemManager/StatusPages/SSLMIDIBackend.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

namespace test_ssl_midi_backend {

namespace
{

using cSSLMIDIBackendTest = cMixerUnitFixture;

bool OpenSSL(QString const& dir, QStringList const& arguments)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("openssl", arguments);
    bool const ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
                    process.exitCode() == 0;
    EXPECT_TRUE(ok) << "openssl " << arguments.join(' ').toStdString() << ":\n" << process.readAll().toStdString();
    return ok;
}

QByteArray ReadAll(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(cSSLMIDIBackendTest, TheSecurityLevelTravelsBothWays)
{
    ASSERT_TRUE(Connect());
    cSSLMIDIBackend* backend = SM().vevMIDIBackend();
    ASSERT_NE(backend, nullptr);
    cParamHubUBYTEDriver* unitLevel = Mirror("Box Identification", 8)->UBYTEDriverForParam(0x1002);
    ASSERT_TRUE(WatchUnit());
    EXPECT_FALSE(backend->hasActiveCredentials());
    EXPECT_FALSE(backend->hasPendingCredentials());

    QSignalSpy changed(backend, &cSSLMIDIBackend::securityLevelChanged);
    backend->setSecurityLevel(2);
    EXPECT_TRUE(WaitFor([unitLevel] { return unitLevel->value() == 2; }, 5000));
    EXPECT_EQ(changed.count(), 1);
    backend->setSecurityLevel(7);   // no such level
    EXPECT_EQ(backend->securityLevel(), 2);

    // Another client stores a level: the page follows, and the backend passes it on to the
    // application's other objects linked to its level.
    cParamHubUBYTEDriver* linkedLevel = Mirror(cSSLMIDIBackend::NAME, 8)->UBYTEDriverForParam(0x1002);
    ASSERT_TRUE(WatchUnit());
    ASSERT_TRUE(SendToUnit("Box Identification", 0x1002, Byte(1)));
    EXPECT_TRUE(WaitFor([backend] { return backend->securityLevel() == 1; }, 5000));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(WaitFor([linkedLevel] { return linkedLevel->value() == 1; }, 5000)) << int(linkedLevel->value());
    // Active only after a restart.
    EXPECT_EQ(backend->activeSecurityLevel(), 0);
}

TEST_F(cSSLMIDIBackendTest, CredentialsAreCheckedUploadedAndTheKeyIsNeverLogged)
{
    cLogCapture log;
    QString const dir = QDir(QDir::homePath()).filePath("credentials");
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(OpenSSL(dir, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out",
                              "server.pem", "-subj", "/CN=127.0.0.1", "-days", "2"}));
    ASSERT_TRUE(OpenSSL(dir, {"genrsa", "-out", "other.key", "2048"}));
    {
        QFile big(dir + "/big.pem");
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write(QByteArray(10001, 'A'));
        QFile limit(dir + "/limit.pem");
        ASSERT_TRUE(limit.open(QIODevice::WriteOnly));
        limit.write(QByteArray(10000, 'A'));
    }
    auto const url = [&dir](char const* name) { return QUrl::fromLocalFile(dir + "/" + name); };

    ASSERT_TRUE(Connect());
    cSSLMIDIBackend* backend = SM().vevMIDIBackend();
    ASSERT_NE(backend, nullptr);

    // Size: at most 10,000 bytes; a missing file counts as empty.
    EXPECT_FALSE(backend->validateCertificate(url("big.pem")));
    EXPECT_FALSE(backend->validateKey(url("big.pem")));
    EXPECT_TRUE(backend->validateCertificate(url("limit.pem")));
    EXPECT_TRUE(backend->validateKey(url("server.key")));
    EXPECT_TRUE(backend->validateCertificate(url("missing.pem")));

    struct sCase {
        char const* certificate;
        char const* key;
        char const* result;
        bool pending;
    };
    QStringList logged;
    sCase const cases[] = {
        {"big.pem", "server.key", "Upload failed", false},        // refused here, nothing sent
        {"server.pem", "other.key", "Credentials invalid", false},   // the unit's refusal
        {"server.pem", "server.key", "Upload successful", true},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.result);
        QSignalSpy result(backend, &cSSLMIDIBackend::uploadResultSignal);
        backend->uploadCertificate(url(c.certificate), url(c.key));
        ASSERT_TRUE(WaitFor([&result] { return result.count() > 0; }, 60000));
        EXPECT_EQ(result.first().first().toString(), QString::fromLatin1(c.result));
        // A failure is in the event log as well.
        EXPECT_EQ(log.HasError(QStringLiteral("External control credentials")), !c.pending);
        logged += log.Errors() + log.Others();
        log.Clear();
        EXPECT_FALSE(backend->uploading());
        EXPECT_FALSE(backend->displayCancelUpload());
        // The unit's status follows its result.
        if (c.pending)
            EXPECT_TRUE(WaitFor([backend] { return backend->hasPendingCredentials(); }, 5000));
        else
            EXPECT_FALSE(backend->hasPendingCredentials());
    }
    // The unit keeps the pair it took.
    EXPECT_EQ(ReadAll(cFileLocations::TLSKeyFilePath()), ReadAll(dir + "/server.key"));

    // No line of either key in any log entry.
    QStringList const entries = logged + log.Errors() + log.Others();
    for (char const* name : {"server.key", "other.key"})
        for (QByteArray const& line : ReadAll(dir + "/" + name).split('\n'))
            if (line.size() > 20 && !line.startsWith("-----"))
                for (QString const& entry : entries)
                    ASSERT_FALSE(entry.contains(QString::fromLatin1(line))) << name;
}

// An upload that breaks off after the certificate (the key cannot be read) leaves nothing half
// done on the unit: the next upload of a good pair succeeds at once, and the unit's answer to
// the broken one's clean-up never shows as a result of its own.
TEST_F(cSSLMIDIBackendTest, AnUploadThatBreaksOffLeavesNothingBehindOnTheUnit)
{
    QString const dir = QDir(QDir::homePath()).filePath("credentials");
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(OpenSSL(dir, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out",
                              "server.pem", "-subj", "/CN=127.0.0.1", "-days", "2"}));
    auto const url = [&dir](char const* name) { return QUrl::fromLocalFile(dir + "/" + name); };
    ASSERT_TRUE(Connect());
    cSSLMIDIBackend* backend = SM().vevMIDIBackend();
    ASSERT_NE(backend, nullptr);

    QSignalSpy result(backend, &cSSLMIDIBackend::uploadResultSignal);
    backend->uploadCertificate(url("server.pem"), url("gone.key"));
    ASSERT_TRUE(WaitFor([&result] { return result.count() > 0; }, 60000));
    EXPECT_EQ(result.takeFirst().first().toString(), QStringLiteral("Upload failed"));
    EXPECT_FALSE(backend->uploading());

    backend->uploadCertificate(url("server.pem"), url("server.key"));
    ASSERT_TRUE(WaitFor([&result] { return result.count() > 0; }, 60000));
    EXPECT_EQ(result.takeFirst().first().toString(), QStringLiteral("Upload successful"));
    EXPECT_TRUE(WaitFor([backend] { return backend->hasPendingCredentials(); }, 5000));
    EXPECT_FALSE(WaitFor([&result] { return result.count() > 0; }, 1000)) << result.first().first().toString().toStdString();
}

// A unit that never answers the clean-up cancel of an upload that broke off (here the cancel
// does not reach it): the next upload waits a bounded time for that answer, then goes out,
// and its refusal by the unit shows; the page is not left uploading.
TEST_F(cSSLMIDIBackendTest, AnUnansweredCleanUpHoldsTheNextUploadOnlyForAWhile)
{
    QString const dir = QDir(QDir::homePath()).filePath("credentials");
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(OpenSSL(dir, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out",
                              "server.pem", "-subj", "/CN=127.0.0.1", "-days", "2"}));
    ASSERT_TRUE(OpenSSL(dir, {"genrsa", "-out", "other.key", "2048"}));
    auto const url = [&dir](char const* name) { return QUrl::fromLocalFile(dir + "/" + name); };
    ASSERT_TRUE(Connect());
    cSSLMIDIBackend* backend = SM().vevMIDIBackend();
    ASSERT_NE(backend, nullptr);
    {
        // The backend's link that carries the cancel to the unit is taken away.
        cSyscallMessagesPollLocker lock;
        UWORD const unit = gRegistryRouter->FindHandle(cSSLMIDIBackend::UNIT_OBJECT_NAME);
        cTWNetMessage unlink(8);
        unlink.SetLength(8);
        unlink.mMethod = M_OBJECT_REMOVE_FROM_INFORM_LIST;
        unlink.SetDataBufferUWORD(LOCAL_CONNECTION_ID, 0);
        unlink.SetDataBufferUWORD(unit, 2);
        unlink.SetDataBufferUWORD(cSSLMIDIBackend::UPLOAD_CANCEL, 4);
        unlink.SetDataBufferUWORD(cSSLMIDIBackend::UPLOAD_CANCEL, 6);
        backend->EntrypointMessage(unlink);
    }

    cLogCapture log;
    QSignalSpy result(backend, &cSSLMIDIBackend::uploadResultSignal);
    backend->uploadCertificate(url("server.pem"), url("gone.key"));
    ASSERT_TRUE(WaitFor([&result] { return result.count() > 0; }, 60000));
    EXPECT_EQ(result.takeFirst().first().toString(), QStringLiteral("Upload failed"));

    backend->uploadCertificate(url("server.pem"), url("other.key"));
    EXPECT_TRUE(backend->uploading());
    ASSERT_TRUE(WaitFor([&result] { return result.count() > 0; }, 60000)) << "the unit's refusal was swallowed";
    EXPECT_EQ(result.takeFirst().first().toString(), QStringLiteral("Credentials invalid"));
    EXPECT_FALSE(backend->uploading());
    EXPECT_TRUE(log.HasError(QStringLiteral("no answer from the unit to the clean-up"))) << log.Errors().join('\n').toStdString();
    EXPECT_FALSE(backend->displayCancelUpload());
}

} // namespace

} // namespace test_ssl_midi_backend
