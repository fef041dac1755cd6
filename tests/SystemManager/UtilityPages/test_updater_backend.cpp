// The firmware updater against the offline unit in this process (reached by the empty name):
// the statuses in order up to the versions, an upgrade and a downgrade, the outcome after the
// restart and, when none comes, the version the unit then reports; a wrong password, a unit
// type with no packaged firmware, and the address check, which runs beside the GUI thread. The unit's uploader
// is the real one with only its unpack step (a shell command on the unit) replaced.
#include "ConnectedUnitFixture.h"
#include "LogCapture.h"

#include "SystemManager/UtilityPages/UpdaterBackend.h"
#include "UnitFirmware/Core/Services/UpdateUploader.h"
#include "UnitFirmware/Core/VBIdentification.h"

#include "TWNet/QT/TestDottedIPAddress.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>
#include <gtest/gtest.h>

namespace test_updater_backend {

namespace
{
void Write(QString const& path, QByteArray const& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The unit's uploader whose unpack step writes the version files of the package it is told
// of; silent, it gives no outcome when the application links to it after the restart.
class cTestUploader : public cUpdateUploader
{
public:
    using cUpdateUploader::cUpdateUploader;
    QByteArray mNewVersion = "V1.31 - Rev. 76071";
    bool mSilent = false;

    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override
    {
        if (mSilent && sourceMethod == M_UPDATE_STATUS)
            return;
        cUpdateUploader::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
    }

protected:
    bool UnpackPackage(int&, QString&) override
    {
        QDir().mkpath(PathOf(FIRMWARE_FOLDER));
        QFile unit(PathOf(UNIT_VERSION_FILE));
        QFile m4(PathOf(COPROCESSOR_VERSION_FILE));
        return unit.open(QIODevice::WriteOnly) && unit.write(mNewVersion + '\n') > 0 &&
               m4.open(QIODevice::WriteOnly) && m4.write("\n") > 0;
    }
};
} // namespace

class UpdaterBackendTest : public cConnectedUnitFixture<>
{
protected:
    void SetUp() override
    {
        cConnectedUnitFixture<>::SetUp();
        ASSERT_TRUE(mResources.isValid());
        ASSERT_TRUE(BuildUnit(nZRXUnitType::ZRX_16_DUNMOLE));
        {
            // The unit's own uploader makes way for the test's.
            cSyscallMessagesPollLocker lock;
            cUpdateUploader* original = mUnit->GetUpdateUploader();
            original->Unregister();
            mUploader = new cTestUploader("", original->GetUserProfileManager());
        }
        mDialogs = std::make_unique<QSignalSpy>(&SM(), &cSystemManager::showMainDialogSignal);
        mLog = std::make_unique<cLogCapture>();
    }
    void TearDown() override
    {
        mLog.reset();
        cConnectedUnitFixture<>::TearDown();
    }
    void ReleaseTestObjects() override
    {
        if (mBackend)
            mBackend->cancelUpdate();
        mBackend = nullptr;
        delete mUploader;
        mUploader = nullptr;
    }
    // The 32/16-channel package of the size given (none for a negative size).
    void MakeBackend(int packageSize)
    {
        Write(mResources.filePath("PackagedFirmware/BrindletUnitVersion"), "V1.31\n");
        if (packageSize >= 0)
            Write(mResources.filePath("PackagedFirmware32/Firmware.tar.xz"), QByteArray(packageSize, 'f'));
        // The system manager's own updater (the name is one per program).
        mBackend = SM().updaterBackend();
        mBackend->SetResourcesFolder(mResources.path());
        mBackend->SetTimings(50, 4);
        QObject::connect(mBackend, &cUpdaterBackend::updateStatusChanged, [this] {
            if (mStatuses.isEmpty() || mStatuses.last() != mBackend->updateStatus())
                mStatuses << mBackend->updateStatus();
        });
    }
    bool WaitForUploadEnd()
    {
        return WaitFor([this] { return mBackend->finishedUpload(); }, 60000);
    }
    bool WaitForOutcome()
    {
        return WaitFor([this] { return mBackend->updateSuccessful() || mBackend->updateFailed(); }, 60000);
    }
    QStringList Dialogs() const
    {
        QStringList texts;
        for (QList<QVariant> const& call : *mDialogs)
            texts << call.at(0).toString();
        return texts;
    }

    QTemporaryDir mResources;
    cTestUploader* mUploader = nullptr;
    cUpdaterBackend* mBackend = nullptr;
    QStringList mStatuses;
    std::unique_ptr<QSignalSpy> mDialogs;
    std::unique_ptr<cLogCapture> mLog;
};

TEST_F(UpdaterBackendTest, ADowngradeShowsItsStatusesInOrderAndAnUnrestartedUnitFails)
{
    mUploader->mNewVersion = "V1.30 - Rev. 70000";
    ASSERT_NO_FATAL_FAILURE(MakeBackend(300000));
    EXPECT_TRUE(mBackend->hasPackagedFirmware());
    mBackend->uploadPackagedFirmware("", "");
    ASSERT_TRUE(WaitForUploadEnd()) << mStatuses.join(" | ").toStdString();
    ASSERT_TRUE(mBackend->readyToUpdate()) << mStatuses.join(" | ").toStdString();

    // Connecting, uploading with rising percentages, then the versions: a downgrade. The
    // percentages are the page's readings of the upload as its event loop gets to them: on a
    // busy machine the whole file may be through before the first, and then none shows; those
    // that show rise.
    ASSERT_GE(mStatuses.size(), 2) << mStatuses.join(" | ").toStdString();
    EXPECT_EQ(mStatuses.first(), QString("Connecting to Unit..."));
    EXPECT_EQ(mStatuses.last(), QString());
    QRegularExpression const uploading("^Uploading\\.\\.\\. ([0-9]+)%$");
    int last = -1;
    for (QString const& status : mStatuses.mid(1, mStatuses.size() - 2)) {
        QRegularExpressionMatch const m = uploading.match(status);
        if (m.hasMatch()) {
            EXPECT_GE(m.captured(1).toInt(), last) << mStatuses.join(" | ").toStdString();
            last = m.captured(1).toInt();
        } else {
            EXPECT_EQ(status, QString("Extracting firmware...")) << mStatuses.join(" | ").toStdString();
        }
    }
    EXPECT_TRUE(mBackend->isDowngrade());
    EXPECT_EQ(mBackend->currentUnitFirmwareVersion(), QString(cVBIdentification::FIRMWARE_VERSION));
    EXPECT_EQ(mBackend->uploadedUnitFirmwareVersion(), QString("V1.30 - Rev. 70000"));
    EXPECT_EQ(mBackend->unitTypeString(), QString("ZRX-16"));
    EXPECT_EQ(mBackend->unitBeingUpdatedType(), 3);
    EXPECT_FALSE(mBackend->unitBeingUpdatedIsDevMode());

    // Confirmed: the unit is sought again and reports that it did not restart.
    mBackend->confirmUpdate();
    EXPECT_TRUE(QFile::exists(cUpdateUploader::PathOf(cUpdateUploader::UPDATE_REQUESTED_MARKER)) ||
                WaitFor([] { return QFile::exists(cUpdateUploader::PathOf(cUpdateUploader::UPDATE_REQUESTED_MARKER)); },
                        10000));
    ASSERT_TRUE(WaitForOutcome());
    EXPECT_TRUE(mBackend->updateFailed());
    EXPECT_EQ(mBackend->updateStatus(), QString("Unit did not reboot - manual reboot required (0)"));
    EXPECT_GE(mBackend->updateProgressElapsed(), 4);
    EXPECT_FALSE(mBackend->IsLinked());
}

TEST_F(UpdaterBackendTest, WithoutAnOutcomeTheVersionTheUnitReportsDecides)
{
    struct sCase {
        char const* uploaded;
        bool success;
        QString status;
    } const cases[] = {
        // The unit still runs V1.31 after the restart.
        {"V1.31 - Rev. 76071", true, ""},
        {"V1.32 - Rev. 1", false,
         QStringLiteral("Failed to update (the unit reports %1)").arg(cVBIdentification::FIRMWARE_VERSION)},
    };
    // Several file messages: the password goes between the first and the last.
    ASSERT_NO_FATAL_FAILURE(MakeBackend(100000));
    mUploader->mSilent = true;
    for (sCase const& c : cases) {
        mUploader->mNewVersion = c.uploaded;
        mBackend->uploadPackagedFirmware("", "");
        ASSERT_TRUE(WaitForUploadEnd()) << c.uploaded;
        ASSERT_TRUE(mBackend->readyToUpdate()) << mBackend->updateStatus().toStdString();
        EXPECT_FALSE(mBackend->isDowngrade()) << c.uploaded;
        EXPECT_EQ(mBackend->updateStatus(), QString("Press OK to proceed with update"));
        mBackend->confirmUpdate();
        ASSERT_TRUE(WaitForOutcome()) << c.uploaded;
        EXPECT_EQ(mBackend->updateSuccessful(), c.success) << c.uploaded;
        EXPECT_EQ(mBackend->updateStatus(), c.status) << c.uploaded;
        EXPECT_FALSE(mBackend->IsApplying());
    }
}

TEST_F(UpdaterBackendTest, RefusalsEndTheUploadWithTheirReason)
{
    // A wrong administrator password: the unit refuses the package.
    ASSERT_NO_FATAL_FAILURE(MakeBackend(20000));
    mBackend->uploadPackagedFirmware("", "not the password");
    ASSERT_TRUE(WaitForUploadEnd());
    EXPECT_FALSE(mBackend->readyToUpdate());
    EXPECT_EQ(mBackend->updateStatus(), QString("Unable to update (Error: Authentication Error)"));
    EXPECT_TRUE(mBackend->updateFailed());

    // No image packaged for the unit's type.
    QFile::remove(mResources.filePath("PackagedFirmware32/Firmware.tar.xz"));
    mBackend->uploadPackagedFirmware("", "");
    ASSERT_TRUE(WaitForUploadEnd());
    EXPECT_EQ(mBackend->updateStatus(), QString("Unable to update (No firmware available for this unit type)"));
    EXPECT_FALSE(mBackend->IsLinked());

    // A chosen file that is not there.
    mBackend->uploadFirmware("", QUrl::fromLocalFile(mResources.filePath("missing.tar.xz")), "");
    ASSERT_TRUE(WaitForUploadEnd());
    EXPECT_EQ(mBackend->updateStatus(), QString("Unable to update (Firmware file not found)"));

    // The password reaches no log entry.
    QStringList const all = mLog->Errors() + mLog->Others();
    EXPECT_TRUE(all.filter("not the password").isEmpty()) << all.join('\n').toStdString();
}

// The address is tried beside the GUI thread, which runs on meanwhile, and the answer comes
// by signal: a refused one, one whose connections are never taken up (the listener's queue is
// full, so the unit's port stays silent for the whole time limit), and one that answers.
TEST_F(UpdaterBackendTest, AnAddressIsTriedBesideTheGuiThread)
{
    ASSERT_NO_FATAL_FAILURE(MakeBackend(-1));
    // 127.0.0.3: listening, but with its one queue place taken, so that connections go unanswered.
    int const silent = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(cTestDottedIPAddressWorker::UNIT_PORT);
    where.sin_addr.s_addr = htonl(0x7F000003);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr const*>(&where), sizeof where), 0) << std::strerror(errno);
    ASSERT_EQ(::listen(silent, 0), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 2; ++i) {
        int const filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr const*>(&where), sizeof where);
        fillers.push_back(filler);
    }
    QTcpServer answering;
    ASSERT_TRUE(answering.listen(QHostAddress(QStringLiteral("127.0.0.4")), cTestDottedIPAddressWorker::UNIT_PORT));

    struct sCase {
        char const* address;
        bool reachable;
    } const cases[] = {{"127.0.0.2", false}, {"127.0.0.3", false}, {"127.0.0.4", true}};
    int failures = 0;
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.address);
        QSignalSpy checked(mBackend, &cUpdaterBackend::dottedAddressChecked);
        QElapsedTimer clock;
        clock.start();
        mBackend->checkDottedAddress(QString::fromLatin1(c.address));
        EXPECT_LT(clock.elapsed(), 1000) << "the GUI thread waited for the address";
        EXPECT_TRUE(mBackend->checkingAddress());
        ASSERT_TRUE(checked.wait(30000));
        EXPECT_EQ(checked.first().at(0).toString(), QString::fromLatin1(c.address));
        EXPECT_EQ(checked.first().at(1).toBool(), c.reachable);
        EXPECT_FALSE(mBackend->checkingAddress());
        if (!c.reachable)
            ++failures;
        EXPECT_EQ(Dialogs().size(), failures);
    }
    EXPECT_EQ(Dialogs(), (QStringList{QStringLiteral("Unable to contact unit"), QStringLiteral("Unable to contact unit")}));
    EXPECT_EQ(mLog->ErrorCount("Unable to contact unit"), failures);

    // A check replaced by another is never answered; the new one is.
    QSignalSpy checked(mBackend, &cUpdaterBackend::dottedAddressChecked);
    mBackend->checkDottedAddress(QStringLiteral("127.0.0.3"));
    mBackend->checkDottedAddress(QStringLiteral("127.0.0.4"));
    ASSERT_TRUE(checked.wait(30000));
    WaitFor([] { return false; }, 200);
    ASSERT_EQ(checked.size(), 1);
    EXPECT_EQ(checked.first().at(0).toString(), QStringLiteral("127.0.0.4"));
    for (int filler : fillers)
        ::close(filler);
    ::close(silent);
}

TEST(UpdaterVersions, UpgradesAndDowngradesAsATable)
{
    struct sCase {
        char const* uploaded;
        char const* current;
        bool older;
    } const cases[] = {
        {"V1.31", "V1.30", false}, {"V1.30", "V1.31", true}, {"1.31", "1.30", false},
        {"1.31", "V1.31", true},   {"V1.3x", "V1.31", false}, {"V0.99", "V1.00", true},
    };
    for (sCase const& c : cases)
        EXPECT_EQ(cUpdaterBackend::IsOlder(c.uploaded, c.current), c.older) << c.uploaded << " vs " << c.current;
    EXPECT_TRUE(cUpdaterBackend::CheckIfDevVersion("V1.31"));
    EXPECT_FALSE(cUpdaterBackend::CheckIfDevVersion("V1.31 - Rev. 76070"));
}

} // namespace test_updater_backend
