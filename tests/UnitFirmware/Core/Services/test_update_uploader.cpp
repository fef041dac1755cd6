// "Update Uploader" in this program: a package sent in parts is kept under its fixed name,
// its version files read as the unpacked package gives them (the unpack step, a shell
// command on the unit, is replaced here by one that writes the "Firmware" folder), the
// administrator check, confirmation and cancel, the status, and parts and values that must
// change nothing.
#include "UnitFirmware/Core/Services/UpdateUploader.h"
#include "UnitFirmware/Core/Services/UserProfileManager.h"

#include "Common/FileLocations.h"
#include "FirmwarePackage.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace test_update_uploader {

namespace {

constexpr char const* PROGRAM_VERSION = "V1.31 - Rev. 76070";

// The uploader with its unpack step replaced: the step writes what the test asks for.
class cUnpackingUploader : public cUpdateUploader
{
public:
    using cUpdateUploader::cUpdateUploader;
    std::function<void()> mUnpack;
    int mUnpacks = 0;

protected:
    bool UnpackPackage(int&, QString&) override
    {
        ++mUnpacks;
        if (mUnpack)
            mUnpack();
        return true;
    }
};

void WriteFile(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadFile(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class UpdateUploaderTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cTempHome::Path();
        cFileLocations::ConfigureForUnitType(nZRXUnitType::ZRX_32_TOVEMARK);
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mSource.isValid());
        mProfiles = std::make_unique<cUserProfileManager>(false);
        mPage = std::make_unique<cRecordingNetObject>("Updater Page", 8);
    }
    void TearDown() override
    {
        mUploader.reset();
        mPage.reset();
        mProfiles.reset();
        cSyscallFixture::TearDown();
    }
    void MakeUploader(char const* version)
    {
        mUploader = std::make_unique<cUnpackingUploader>(version, mProfiles.get());
        for (UWORD method : {cUpdateUploader::M_VERSIONS, cUpdateUploader::M_UPDATE_ERROR})
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand(cUpdateUploader::OBJECT_NAME, method, "Updater Page", method), false);
        ASSERT_TRUE(PumpUntilLinked());
    }
    // The parts of a file of that name and size, as a file sender packs them.
    std::vector<QByteArray> Parts(QString const& name, int size)
    {
        sFirmwarePackage const package = MakeFirmwarePackage(mSource.path(), name, size);
        mPackage = package.bytes;
        EXPECT_FALSE(package.parts.empty());
        return package.parts;
    }
    // Sends one message to the uploader and delivers it; the reply method it caused, 0 for none.
    UWORD Send(UWORD method, QByteArray const& data = QByteArray())
    {
        mPage->ClearReceived();
        mPage->Send(LOCAL_CONNECTION_ID, mUploader->GetHandle(), method, data);
        Pump();
        if (!mPage->ReceivedWithMethod(M_REPLY_OK).isEmpty())
            return M_REPLY_OK;
        return mPage->ReceivedWithMethod(M_REPLY_FAIL).isEmpty() ? 0 : M_REPLY_FAIL;
    }
    // A whole upload: the first part, then the password value (when given), then the rest;
    // the informs it caused (both kinds, in order).
    QVector<sRecordedMessage> Upload(std::vector<QByteArray> const& parts, unsigned const* password)
    {
        QVector<sRecordedMessage> informs;
        auto collect = [&] {
            for (auto const& r : mPage->Received())
                if (r.method == cUpdateUploader::M_VERSIONS || r.method == cUpdateUploader::M_UPDATE_ERROR)
                    informs << r;
        };
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(Send(cUpdateUploader::M_FILE_PART, parts[i]), M_REPLY_OK) << "part " << i;
            collect();
            if (i == 0 && password) {
                Send(cUpdateUploader::M_ADMIN_PASSWORD, BigEndian32(*password));
                collect();
            }
        }
        return informs;
    }
    static QString Base() { return cFileLocations::FirmwareUpdateBase(); }
    static QStringList FolderEntries()
    {
        return QDir(Base()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // The unpack step of a package that holds these version files (null: the file is missing).
    std::function<void()> Unpacks(char const* unitVersion, char const* coprocessorVersion)
    {
        return [unitVersion, coprocessorVersion] {
            QDir().mkpath(Base() + "Firmware");
            if (unitVersion)
                WriteFile(Base() + "Firmware/BrindletUnitVersion", unitVersion);
            if (coprocessorVersion)
                WriteFile(Base() + "Firmware/BrindletM4Version", coprocessorVersion);
        };
    }
    QByteArray Status(UWORD probeMethod)
    {
        mPage->ClearReceived();
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(cUpdateUploader::OBJECT_NAME,
                                                                      cUpdateUploader::M_UPDATE_STATUS, "Updater Page",
                                                                      probeMethod, true),
                                             false);
        EXPECT_TRUE(PumpUntilLinked());
        auto const got = mPage->ReceivedWithMethod(probeMethod);
        return got.isEmpty() ? QByteArray("none") : got.last().data;
    }

    QTemporaryDir mSource;
    QByteArray mPackage;
    unsigned const mAdmin = cUserProfile::DefaultPasswordCode();
    std::unique_ptr<cUserProfileManager> mProfiles;
    std::unique_ptr<cRecordingNetObject> mPage;
    std::unique_ptr<cUnpackingUploader> mUploader;
};

} // namespace

TEST_F(UpdateUploaderTest, AnUnpackedPackageReportsItsVersionsAtTheirOffsetsAndAConfirmationLeavesTheMarkers)
{
    MakeUploader("LPC 3.2");
    mUploader->mUnpack = Unpacks("V2.00 - Rev. 80000\nsecond line\n", "M4 1.7\r\n");
    auto const informs = Upload(Parts("zrx-update 2.00.bin", 100000), &mAdmin);
    ASSERT_EQ(informs.size(), 1);
    ASSERT_EQ(informs[0].method, cUpdateUploader::M_VERSIONS);
    QByteArray const data = informs[0].data;
    int const L = 7, U = 18, M = 6;
    ASSERT_EQ(data.size(), L + U + M + 22);
    EXPECT_EQ(QByteArray(data.constData() + 0), PROGRAM_VERSION);
    EXPECT_EQ(QByteArray(data.constData() + 19), "LPC 3.2");
    EXPECT_EQ(QByteArray(data.constData() + 20 + L), "V2.00 - Rev. 80000");
    EXPECT_EQ(QByteArray(data.constData() + 21 + L + U), "M4 1.7");
    EXPECT_EQ(data.back(), '\0');
    // Kept under its own name only, byte for byte.
    EXPECT_EQ(ReadFile(Base() + "Firmware.tar.xz"), mPackage);
    EXPECT_EQ(FolderEntries(), QStringList({"Firmware", "Firmware.tar.xz"}));

    QByteArray const before = Status(0x1006);
    EXPECT_EQ(before.size(), L + 24);
    EXPECT_EQ(before[1], '\0');
    Send(cUpdateUploader::M_CONFIRM_UPDATE);
    for (char const* marker : {".update_requested", ".dsp_update_on_boot_requested", ".reboot_required"})
        EXPECT_TRUE(QFile::exists(Base() + marker)) << marker;
    QByteArray const after = Status(0x1007);
    ASSERT_EQ(after.size(), L + 24);
    EXPECT_EQ(after[0], '\0');
    EXPECT_EQ(after[1], '\1');
    EXPECT_EQ(QByteArray(after.constData() + 2), PROGRAM_VERSION);
    EXPECT_EQ(QByteArray(after.constData() + 21), "LPC 3.2");
    EXPECT_EQ(after.mid(22 + L), QByteArray(2, '\0'));

    // A confirmation is used up: a second one, once the installer has taken the markers,
    // writes nothing.
    for (char const* marker : {".update_requested", ".dsp_update_on_boot_requested", ".reboot_required"})
        QFile::remove(Base() + marker);
    Send(cUpdateUploader::M_CONFIRM_UPDATE);
    EXPECT_FALSE(QFile::exists(Base() + ".reboot_required"));
    EXPECT_EQ(Status(0x1005)[1], '\0');
}

TEST_F(UpdateUploaderTest, APackageWithoutItsVersionFilesNamesBothAndCannotBeConfirmed)
{
    MakeUploader("");
    mUploader->mUnpack = Unpacks(nullptr, nullptr);
    auto informs = Upload(Parts("Firmware.tar.xz", 50000), &mAdmin);
    ASSERT_EQ(informs.size(), 1);
    EXPECT_EQ(informs[0].method, cUpdateUploader::M_UPDATE_ERROR);
    EXPECT_EQ(informs[0].data,
              QByteArray("Error: Could not locate Unit version file Could not locate LPC version file ") + '\0');
    EXPECT_TRUE(mLog.HasError("Could not locate Unit version file"));
    Send(cUpdateUploader::M_CONFIRM_UPDATE);
    EXPECT_FALSE(QFile::exists(Base() + ".update_requested"));

    // One file missing names that one.
    mUploader->mUnpack = Unpacks("V2", nullptr);
    informs = Upload(Parts("Firmware.tar.xz", 50000), &mAdmin);
    ASSERT_EQ(informs.size(), 1);
    EXPECT_EQ(informs[0].data, QByteArray("Error: Could not locate LPC version file ") + '\0');
    // A cancel deletes the package and its folder; the status answers for a 32-channel unit
    // in 24 bytes.
    Send(cUpdateUploader::M_CANCEL_UPDATE);
    EXPECT_TRUE(FolderEntries().isEmpty()) << FolderEntries().join(',').toStdString();
    EXPECT_EQ(Status(0x1006).size(), 24);
}

TEST_F(UpdateUploaderTest, AWrongOrMissingPasswordStopsTheUploadBeforeAnythingIsUnpacked)
{
    MakeUploader("");
    mUploader->mUnpack = Unpacks("V2", "M2");
    unsigned const wrong = mAdmin ^ 0x5A5A5A5Au;
    auto informs = Upload(Parts("Firmware.tar.xz", 90000), &wrong);
    ASSERT_EQ(informs.size(), 2);
    EXPECT_EQ(informs[0].data, QByteArray("Incorrect Admin password") + '\0');
    EXPECT_EQ(informs[1].data, QByteArray("Error: Authentication Error") + '\0');
    EXPECT_EQ(mUploader->mUnpacks, 0);
    EXPECT_TRUE(FolderEntries().isEmpty()) << FolderEntries().join(',').toStdString();
    Send(cUpdateUploader::M_CONFIRM_UPDATE);
    EXPECT_TRUE(FolderEntries().isEmpty());

    // The right value authorises one upload only: the next one starts unauthorised.
    informs = Upload(Parts("Firmware.tar.xz", 90000), &mAdmin);
    ASSERT_EQ(informs.size(), 1);
    EXPECT_EQ(informs[0].method, cUpdateUploader::M_VERSIONS);
    informs = Upload(Parts("Firmware.tar.xz", 90000), nullptr);
    ASSERT_EQ(informs.size(), 1);
    EXPECT_EQ(informs[0].data, QByteArray("Error: Authentication Error") + '\0');
    EXPECT_EQ(mUploader->mUnpacks, 1);
    EXPECT_FALSE(QFile::exists(Base() + "Firmware.tar.xz"));
    EXPECT_FALSE(QFile::exists(Base() + "Firmware"));

    // Neither value ever reaches the log.
    for (QString const& line : mLog.Errors() + mLog.Others())
        for (unsigned v : {mAdmin, wrong})
            EXPECT_FALSE(line.contains(QString::number(v)) || line.contains(QString::number(v, 16), Qt::CaseInsensitive))
                << line.toStdString();

    // A password value cut short is ignored: neither refused nor taken.
    auto parts = Parts("Firmware.tar.xz", 90000);
    mPage->ClearReceived();
    EXPECT_EQ(Send(cUpdateUploader::M_FILE_PART, parts[0]), M_REPLY_OK);
    mLog.Clear();
    Send(cUpdateUploader::M_ADMIN_PASSWORD, BigEndian32(mAdmin).left(3));
    EXPECT_TRUE(mLog.HasError("Admin password message of 3 bytes ignored"));
    EXPECT_TRUE(mPage->ReceivedWithMethod(cUpdateUploader::M_UPDATE_ERROR).isEmpty());
    for (size_t i = 1; i < parts.size(); ++i)
        Send(cUpdateUploader::M_FILE_PART, parts[i]);
    ASSERT_EQ(mPage->ReceivedWithMethod(cUpdateUploader::M_UPDATE_ERROR).size(), 1);
    EXPECT_EQ(mPage->ReceivedWithMethod(cUpdateUploader::M_UPDATE_ERROR)[0].data,
              QByteArray("Error: Authentication Error") + '\0');

}

TEST_F(UpdateUploaderTest, ACancelDuringAnUploadDropsItAndTheNextUploadStartsAfresh)
{
    MakeUploader("");
    mUploader->mUnpack = Unpacks("V2", "M2");
    // What an upload cut short by a crash left goes when the next one begins.
    ASSERT_TRUE(QDir().mkpath(Base() + ".upload-Ab12Cd"));
    WriteFile(Base() + ".upload-Ab12Cd/Firmware.tar.xz", "half");
    auto parts = Parts("Firmware.tar.xz", 120000);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(Send(cUpdateUploader::M_FILE_PART, parts[0]), M_REPLY_OK);
    EXPECT_FALSE(QFile::exists(Base() + ".upload-Ab12Cd"));
    Send(cUpdateUploader::M_ADMIN_PASSWORD, BigEndian32(mAdmin));
    EXPECT_EQ(Send(cUpdateUploader::M_FILE_PART, parts[1]), M_REPLY_OK);
    Send(cUpdateUploader::M_CANCEL_UPDATE);
    EXPECT_TRUE(FolderEntries().isEmpty()) << FolderEntries().join(',').toStdString();
    // The rest of the old upload is no header of a new one.
    EXPECT_EQ(Send(cUpdateUploader::M_FILE_PART, parts[2]), M_REPLY_FAIL);
    EXPECT_TRUE(FolderEntries().isEmpty());
    auto const informs = Upload(Parts("Firmware.tar.xz", 120000), &mAdmin);
    ASSERT_EQ(informs.size(), 1);
    EXPECT_EQ(informs[0].method, cUpdateUploader::M_VERSIONS);
}

// Names the sender gives are only checked: the package is always "Firmware.tar.xz" in the
// firmware update folder. A header that cannot be taken is refused and changes nothing: an
// earlier package and its folder stay, and nothing else appears anywhere.
TEST_F(UpdateUploaderTest, UnsafeOrMalformedHeadersAreRefusedAndChangeNothing)
{
    MakeUploader("");
    mUploader->mUnpack = Unpacks("V2", "M2");
    ASSERT_EQ(Upload(Parts("Firmware.tar.xz", 50000), &mAdmin).size(), 1);
    QByteArray const kept = mPackage;
    QStringList const entries = FolderEntries();
    QString const parent = QDir(Base()).absoluteFilePath("..");
    QStringList const parentEntries = QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    // A well-formed header of one message with this name in place of the sent one.
    auto header = [](QByteArray const& name) {
        QByteArray body("payload");
        int const h = name.size() + 9;
        QByteArray m;
        m += char(h >> 8);
        m += char(h);
        m += QByteArray::fromHex("0001");
        m += BigEndian32(ULONG(body.size()));
        m += name + '\0' + body;
        return m;
    };
    QByteArray embeddedNul = header("Firmware.tar.xz");
    embeddedNul[8 + 3] = '\0';
    struct sCase {
        char const* label;
        QByteArray part;
    } const cases[] = {
        {"parent folder", header("../Firmware.tar.xz")},
        {"dots", header("..")},
        {"folder", header("Firmware/BrindletUnitVersion")},
        {"absolute", header("/tmp/Firmware.tar.xz")},
        {"backslash", header("..\\Firmware.tar.xz")},
        {"empty name", header("")},
        {"control character", header("Firm\x01ware.tar.xz")},
        {"line break", header("Firmware\n.tar.xz")},
        {"NUL inside", embeddedNul},
        {"cut short", header("Firmware.tar.xz").left(6)},
        {"header longer than the message", header("Firmware.tar.xz").left(16)},
        {"empty", QByteArray()},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        mLog.Clear();
        EXPECT_EQ(Send(cUpdateUploader::M_FILE_PART, c.part), M_REPLY_FAIL);
        EXPECT_TRUE(mLog.HasError("Firmware upload refused"));
        EXPECT_TRUE(mPage->ReceivedWithMethod(cUpdateUploader::M_UPDATE_ERROR).isEmpty());
        EXPECT_EQ(FolderEntries(), entries);
        EXPECT_EQ(ReadFile(Base() + "Firmware.tar.xz"), kept);
        EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), parentEntries);
    }
    // The package that is still waiting can be confirmed.
    Send(cUpdateUploader::M_CONFIRM_UPDATE);
    EXPECT_TRUE(QFile::exists(Base() + ".reboot_required"));
}

TEST_F(UpdateUploaderTest, ACoprocessorVersionOfTwentyCharactersIsKeptAsItsFirstTwelve)
{
    MakeUploader("ABCDEFGHIJKLMNOPQRST");
    EXPECT_STREQ(mUploader->GetVersion(), "ABCDEFGHIJKL");
    QByteArray const status = Status(0x1006);
    ASSERT_EQ(status.size(), 12 + 24);
    EXPECT_EQ(QByteArray(status.constData() + 21), "ABCDEFGHIJKL");
}

}  // namespace test_update_uploader
