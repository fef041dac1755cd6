// "Update Uploader" and "User Profile Manager" of an offline unit in a program of its own,
// driven over loopback as the application's updater and profile pages drive them: a package
// sent with the administrator's password value ends where this program's shell ends (it runs
// nothing), one sent with a wrong value stops before anything is unpacked, cancel and
// confirmation, the status a restarted application asks for, and a profile that a restart
// of the unit reads back.
#include "FirmwarePackage.h"
#include "OfflineUnitPeer.h"

#include "Common/UserProfile.h"
#include "UnitFirmware/Core/Services/UpdateUploader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_update_uploader_two_programs {

namespace {

constexpr UWORD VERSIONS = cUpdateUploader::M_VERSIONS;
constexpr UWORD UPDATE_ERROR = cUpdateUploader::M_UPDATE_ERROR;

QByteArray Text(char const* text) { return QByteArray(text) + '\0'; }

class UpdateUploaderTwoPrograms : public cOfflineUnitPeerFixture
{
protected:
    // Each case starts the unit type it needs (Start sets the framework up then).
    void SetUp() override {}
    void Start(nZRXUnitType::eZRXUnitType type)
    {
        SetUpUnit(type);
        StartUnit();
        ASSERT_TRUE(Find(cUpdateUploader::OBJECT_NAME, mConnection, mUploader));
        // The informs of the updater page.
        ASSERT_TRUE(Link(cUpdateUploader::OBJECT_NAME, VERSIONS, VERSIONS, false));
        ASSERT_TRUE(Link(cUpdateUploader::OBJECT_NAME, UPDATE_ERROR, UPDATE_ERROR, false));
        ASSERT_TRUE(mSource.isValid());
    }
    QVector<sRecordedMessage> Informs(UWORD method)
    {
        cSyscallMessagesPollLocker lock;
        return mProbe->ReceivedWithMethod(method);
    }
    // Waits for an inform of that kind since the probe was last cleared (each request
    // clears it); the first one.
    QByteArray WaitForInform(UWORD method)
    {
        bool const arrived = TickUntil([&] { return !Informs(method).isEmpty() || mLostUnits > 0; }, 1000000, 30000);
        EXPECT_TRUE(arrived) << "no inform " << method;
        auto const got = Informs(method);
        return got.isEmpty() ? QByteArray() : got.first().data;
    }
    // One part, answered.
    UWORD SendPart(QByteArray const& part)
    {
        UWORD reply = 0;
        Ask(mConnection, mUploader, cUpdateUploader::M_FILE_PART, part, &reply);
        return reply;
    }
    void SendPassword(unsigned value)
    {
        cSyscallMessagesPollLocker lock;
        mProbe->Send(mConnection, mUploader, cUpdateUploader::M_ADMIN_PASSWORD, BigEndian32(value));
    }
    // A message with no answer of its own, then an empty part, which the idle uploader
    // refuses: the unit has handled the first when the refusal arrives, since both travel in
    // order on one connection.
    void TellAndSettle(UWORD method)
    {
        {
            cSyscallMessagesPollLocker lock;
            mProbe->Send(mConnection, mUploader, method, QByteArray());
        }
        EXPECT_EQ(SendPart(QByteArray()), M_REPLY_FAIL);
    }
    // The status, as a restarted application links it with a sync.
    QByteArray Status(UWORD probeMethod)
    {
        EXPECT_TRUE(Link(cUpdateUploader::OBJECT_NAME, cUpdateUploader::M_UPDATE_STATUS, probeMethod, true));
        return WaitForInform(probeMethod);
    }
    QString Path(char const* name) { return cUpdateUploader::PathOf(name); }

    UWORD mConnection = 0, mUploader = 0;
    QTemporaryDir mSource;
};

} // namespace

TEST_F(UpdateUploaderTwoPrograms, TheAdministratorsPackageEndsAtTheInertShellAndACancelDeletesIt)
{
    Start(nZRXUnitType::ZRX_32_TOVEMARK);
    sFirmwarePackage const package = MakeFirmwarePackage(mSource.path(), "ZRX-32 V2.00.tar.xz", 100000);
    ASSERT_EQ(package.parts.size(), 3u);
    EXPECT_EQ(SendPart(package.parts[0]), M_REPLY_OK);
    // The stored form of the blank password, which a new unit's administrator has.
    SendPassword(cUserProfile::DefaultPasswordCode());
    for (size_t i = 1; i < package.parts.size(); ++i)
        EXPECT_EQ(SendPart(package.parts[i]), M_REPLY_OK) << i;
    EXPECT_EQ(WaitForInform(UPDATE_ERROR),
              Text("Error: Could not extract firmware 1 RunShellCommand only supported on Linux"));
    EXPECT_TRUE(Informs(VERSIONS).isEmpty());
    // The package is kept under its own name; nothing was unpacked.
    QFile stored(Path("Firmware.tar.xz"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), package.bytes);
    EXPECT_FALSE(QFile::exists(Path("Firmware")));
    EXPECT_FALSE(QFile::exists(Path("ZRX-32 V2.00.tar.xz")));

    // A failed package cannot be confirmed; a cancel deletes it.
    TellAndSettle(cUpdateUploader::M_CONFIRM_UPDATE);
    EXPECT_FALSE(QFile::exists(Path(".update_requested")));
    TellAndSettle(cUpdateUploader::M_CANCEL_UPDATE);
    EXPECT_FALSE(QFile::exists(Path("Firmware.tar.xz")));

    // The status of a 32-channel unit: no co-processor text, 24 bytes; reboot required while
    // the confirmation's marker is there (put there by this test: the shell of this program
    // never lets a package through to a confirmation).
    QByteArray status = Status(0x1010);
    ASSERT_EQ(status.size(), 24);
    EXPECT_EQ(status[0], '\0');
    EXPECT_EQ(status[1], '\0');
    EXPECT_EQ(QByteArray(status.constData() + 2), "V1.31 - Rev. 76070");
    EXPECT_EQ(status.mid(21), QByteArray(3, '\0'));
    {
        QFile marker(Path(".reboot_required"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }
    status = Status(0x1011);
    ASSERT_EQ(status.size(), 24);
    EXPECT_EQ(status[1], '\1');
}

TEST_F(UpdateUploaderTwoPrograms, AWrongPasswordIsRefusedAtOnceAndThePackageIsDeletedUnpacked)
{
    Start(nZRXUnitType::ZRX_64_BRINDLET);
    sFirmwarePackage const package = MakeFirmwarePackage(mSource.path(), "Firmware.tar.xz", 130000);
    ASSERT_EQ(package.parts.size(), 4u);
    EXPECT_EQ(SendPart(package.parts[0]), M_REPLY_OK);
    SendPassword(cUserProfile::DefaultPasswordCode() + 1);
    // Refused before the upload goes on.
    EXPECT_EQ(WaitForInform(UPDATE_ERROR), Text("Incorrect Admin password"));
    for (size_t i = 1; i < package.parts.size(); ++i)
        EXPECT_EQ(SendPart(package.parts[i]), M_REPLY_OK) << i;
    // The last part's answer clears what came before it.
    EXPECT_EQ(WaitForInform(UPDATE_ERROR), Text("Error: Authentication Error"));
    EXPECT_TRUE(Informs(VERSIONS).isEmpty());
    EXPECT_FALSE(QFile::exists(Path("Firmware.tar.xz")));
    EXPECT_FALSE(QFile::exists(Path("Firmware")));

    // A confirmation after it changes nothing.
    TellAndSettle(cUpdateUploader::M_CONFIRM_UPDATE);
    for (char const* marker : {".update_requested", ".dsp_update_on_boot_requested", ".reboot_required"})
        EXPECT_FALSE(QFile::exists(Path(marker))) << marker;
    QByteArray const status = Status(0x1010);
    ASSERT_EQ(status.size(), 7 + 24);   // the text "Unknown": L = 7
    EXPECT_EQ(status[1], '\0');
    // The 64-channel unit reports its co-processor's text (none answers in this program).
    EXPECT_EQ(QByteArray(status.constData() + 21), "Unknown");
}

TEST_F(UpdateUploaderTwoPrograms, AProfileFromThePageIsPassedOnAndARestartedUnitReadsItBack)
{
    Start(nZRXUnitType::ZRX_16_DUNMOLE);
    UWORD connection = 0, manager = 0;
    ASSERT_TRUE(Find("User Profile Manager", connection, manager));
    // A second page of this program, linked to profile 31 as the profile page links.
    cRecordingNetObject* other = nullptr;
    {
        cSyscallMessagesPollLocker lock;
        other = new cRecordingNetObject("Other Profile Page", 32);
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand("127.0.0.1/User Profile Manager", 0x101F, "Other Profile Page", 0x101F, false),
            false);
    }
    ASSERT_TRUE(TickUntil([] { return !gSystemBuilder->IsBusy(); }, 1000000, 10000));

    cUserProfile const user(QStringLiteral("Night shift"), QStringLiteral("zones 1-4"), 424242u, {false}, true);
    cTWNetMessage packed;
    cUserProfile::PackTWNetMessage(user, packed);
    QByteArray const bytes(reinterpret_cast<char const*>(packed.GetDataBuffer()), packed.GetLength());
    {
        cSyscallMessagesPollLocker lock;
        mProbe->Send(connection, manager, 0x101F, bytes);
    }
    bool const passedOn = TickUntil(
        [&] {
            cSyscallMessagesPollLocker lock;
            return !other->ReceivedWithMethod(0x101F).isEmpty();
        },
        1000000, 30000);
    {
        cSyscallMessagesPollLocker lock;
        ASSERT_TRUE(passedOn);
        EXPECT_EQ(other->ReceivedWithMethod(0x101F).last().data, bytes);
        delete other;
    }
    StopUnit();

    StartUnit();
    ASSERT_TRUE(Link("User Profile Manager", 0x101F, 0x101F, true));
    bool const synced = TickUntil([this] { return !Informs(0x101F).isEmpty(); }, 1000000, 30000);
    ASSERT_TRUE(synced);
    EXPECT_EQ(Informs(0x101F).last().data, bytes);
}

}  // namespace test_update_uploader_two_programs
