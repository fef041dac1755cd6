// "User Profile Manager": one file of seven lines per profile, the administrator rule, files
// read back after a restart, damaged files replaced by their defaults, profile messages
// taken only when whole, written and passed on, and copies taken on another thread while
// messages change the profiles.
#include "UnitFirmware/Core/Services/UserProfileManager.h"

#include "Common/FileLocations.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace test_user_profile_manager {

namespace {

// Runs the profile manager against real files in a profile folder that is emptied before each
// case. Most cases build a manager, change profiles by messages or by editing files, then build
// another manager on the same folder to stand for a restart of the unit. What a case compares is
// the manager's copy in memory, the text on disk, the messages recorded by linked pages and the
// errors in the log. Messages take effect when the case pumps, so a check on their result has to
// come after that.
class UserProfileManagerTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cTempHome::Path();
        cFileLocations::ConfigureForUnitType(nZRXUnitType::ZRX_32_TOVEMARK);
        cSyscallFixture::SetUp();
        // Comes after the unit type is configured, because the folder's path is asked from those
        // locations. The folder itself goes too, not just its files.
        QDir(cFileLocations::UserProfilesDirectory()).removeRecursively();
    }
    static void WriteText(QString const& path, QByteArray const& text)
    {
        // QFile does not create missing folders, and SetUp has removed this one, so a case may
        // write a file before a manager exists.
        QDir().mkpath(cFileLocations::UserProfilesDirectory());
        QFile file(path);
        // A failed assertion here returns from this helper only; the calling case carries on and
        // fails later at its own checks.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
    }
    static QByteArray ReadText(QString const& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty text, which differs from the seven lines a
        // case expects, so a missing file still shows up as a failure.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QByteArray Packed(cUserProfile const& profile)
    {
        // The bytes are copied out with an explicit length: the message dies at the end of this
        // function, and the packed data holds NULs that would cut a plain C string short.
        cTWNetMessage m;
        cUserProfile::PackTWNetMessage(profile, m);
        return QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), m.GetLength());
    }
    // The seven lines of a profile file.
    static QByteArray FileText(char const* name, unsigned code, bool active, char const* comment, int spare,
                               bool permission)
    {
        // The order is version, name, password value, active flag, comment, spare word,
        // permission. For example "Bob", 1234567, inactive, "front desk", 7, no permission gives
        // "1\nBob\n1234567\n0\nfront desk\n7\n0\n". An empty comment still leaves its own blank
        // line, so the count stays seven.
        return QByteArray("1\n") + name + "\n" + QByteArray::number(code) + "\n" + (active ? "1" : "0") + "\n" +
               comment + "\n" + QByteArray::number(spare) + "\n" + (permission ? "1" : "0") + "\n";
    }
    // Only queues the link; a case has to pump until linked before it relies on the connection.
    static void Link(char const* source, UWORD sourceMethod, char const* destination, UWORD destinationMethod,
                     bool sync)
    {
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand(source, sourceMethod, destination, destinationMethod, sync), false);
    }
};

} // namespace

// Three managers run one after another on one folder: the first takes messages, the second reads
// the files back, the third starts with the reset flag. The scopes matter, since each manager must
// be gone before the next one starts.
TEST_F(UserProfileManagerTest, UserProfilesKeepOneFileEachAndTheAdminRule)
{
    QDir(cFileLocations::UserProfilesDirectory()).removeRecursively();
    {
        cUserProfileManager profiles(false);
        for (char const* file : {"Admin.prof", "User 002.prof", "User 032.prof"})
            EXPECT_TRUE(QFile::exists(cFileLocations::UserProfilesDirectory() + file)) << file;
        EXPECT_EQ(profiles.GetUserProfile(0).GetUserName(), QStringLiteral("Admin"));
        // Ids count from 0 but names and file names from 1, so id 1 is "User 2" in "User 002.prof"
        // and the last id, 31, is in "User 032.prof".
        EXPECT_EQ(profiles.GetUserProfile(1).GetUserName(), QStringLiteral("User 2"));
        EXPECT_FALSE(profiles.GetUserProfile(1).IsActive());

        // The page sends profile 0 under another name, inactive, and profile 3.
        cUserProfile admin(QStringLiteral("Mallory"), QStringLiteral("admin note"), 1234u, {true}, false);
        cUserProfile user(QStringLiteral("Operator"), QStringLiteral("desk"), 99u, {false}, true);
        cRecordingNetObject page("Profile Page", 1);
        // The method number carries the id: 0x1000 plus 0 for the administrator, and 0x1003 for
        // profile 3.
        for (auto const& [id, profile] : {std::make_pair(0, admin), std::make_pair(3, user)}) {
            cTWNetMessage m;
            cUserProfile::PackTWNetMessage(profile, m);
            page.Send(LOCAL_CONNECTION_ID, profiles.GetHandle(), UWORD(0x1000 + id),
                      QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), m.GetLength()));
        }
        page.Send(LOCAL_CONNECTION_ID, profiles.GetHandle(), 0x1005, QByteArray::fromHex("07"));   // malformed
        Pump();
        EXPECT_TRUE(mLog.HasError("malformed profile message"));
        // Of the message for profile 0 the name "Mallory" and the inactive flag are dropped, while
        // the password value 1234 and the comment are taken.
        EXPECT_EQ(profiles.GetUserProfile(0).GetUserName(), QStringLiteral("Admin"));
        EXPECT_TRUE(profiles.GetUserProfile(0).IsActive());
        EXPECT_EQ(profiles.GetUserProfile(0).GetPasswordCode(), 1234u);
        // The malformed message was addressed to id 5, which therefore still has its default name.
        EXPECT_EQ(profiles.GetUserProfile(5).GetUserName(), QStringLiteral("User 6"));
        // Ids run from 0 to 31. One outside that range gives an empty profile and an error in the
        // log.
        EXPECT_EQ(profiles.GetUserProfile(40).GetUserName(), QString());
        EXPECT_TRUE(mLog.HasError("Invalid User ID 40"));
    }
    {
        // A restart reads the files back.
        cUserProfileManager profiles(false);
        EXPECT_EQ(profiles.GetUserProfile(0).GetComment(), QStringLiteral("admin note"));
        EXPECT_EQ(profiles.GetUserProfile(3).GetUserName(), QStringLiteral("Operator"));
        EXPECT_TRUE(profiles.GetUserProfile(3).IsActive());
    }
    {
        // The reset flag returns the administrator to its defaults and keeps the others.
        cUserProfileManager profiles(true);
        EXPECT_EQ(profiles.GetUserProfile(0).GetComment(), QString());
        EXPECT_EQ(profiles.GetUserProfile(0).GetPasswordCode(), cUserProfile::DefaultPasswordCode());
        EXPECT_EQ(profiles.GetUserProfile(3).GetUserName(), QStringLiteral("Operator"));
    }
}

TEST_F(UserProfileManagerTest, UserProfilesOfAFirstStartAreTheOnesARestartReadsAndDamageGivesTheDefault)
{
    QString const folder = cFileLocations::UserProfilesDirectory();
    QDir(folder).removeRecursively();
    cUserProfile first[cUserProfileManager::NUMBER_OF_PROFILES];
    {
        cUserProfileManager profiles(false);
        for (int id = 0; id < cUserProfileManager::NUMBER_OF_PROFILES; ++id) {
            first[id] = profiles.GetUserProfile(id);
            EXPECT_EQ(first[id], cUserProfileManager::GetDefaultUserProfile(id)) << id;
            EXPECT_TRUE(QFile::exists(cUserProfileManager::GetUserProfileFilePath(id))) << id;
        }
    }
    // Only the profiles' own files are left behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), cUserProfileManager::NUMBER_OF_PROFILES);
    // No manager exists at this point, so the files are read directly and must hold what the first
    // start had in memory.
    for (int id = 0; id < cUserProfileManager::NUMBER_OF_PROFILES; ++id) {
        cUserProfile read;
        EXPECT_TRUE(cUserProfile::ReadProfileFile(cUserProfileManager::GetUserProfileFilePath(id), read)) << id;
        EXPECT_EQ(read, first[id]) << id;
    }

    // A changed profile is kept; one cut short in its file comes back as its default.
    {
        cUserProfileManager profiles(false);
        profiles.SetUserProfile(cUserProfile(QStringLiteral("Operator"), QStringLiteral("desk"), 99u, {false}, true), 4);
        // Asserted because the restart below can learn of the change to profile 4 only from its
        // file.
        ASSERT_TRUE(profiles.WriteUserProfile(4));
    }
    QString const damaged = cUserProfileManager::GetUserProfileFilePath(7);
    {
        QFile file(damaged);
        // Opened for reading and writing because WriteOnly alone would empty the file first.
        // Cutting to 3 bytes then leaves "1\nU" of "1\nUser 8\n...": a valid version line and a
        // broken rest.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(3));
    }
    cUserProfileManager restarted(false);
    EXPECT_EQ(restarted.GetUserProfile(4).GetUserName(), QStringLiteral("Operator"));
    EXPECT_TRUE(restarted.GetUserProfile(4).IsActive());
    EXPECT_EQ(restarted.GetUserProfile(7), cUserProfileManager::GetDefaultUserProfile(7));
    cUserProfile rewritten;
    // The start that found the damage also wrote the default back, so the file can be read whole
    // again.
    EXPECT_TRUE(cUserProfile::ReadProfileFile(damaged, rewritten));
    EXPECT_EQ(rewritten, cUserProfileManager::GetDefaultUserProfile(7));
    for (int id : {0, 1, 31})
        EXPECT_EQ(restarted.GetUserProfile(id), first[id]) << id;
}


TEST_F(UserProfileManagerTest, AnEmptyFolderGetsEveryFileWithTheSevenLinesOfItsDefault)
{
    { cUserProfileManager profiles(false); }
    QStringList expected{"Admin.prof"};
    // The number is padded to three digits, 2 becoming "002", so sorting by name also sorts by
    // number, and "Admin.prof" comes first. Comparing the full list also catches a surplus file.
    for (int n = 2; n <= 32; ++n)
        expected << QString("User %1.prof").arg(n, 3, 10, QChar('0'));
    QStringList files = QDir(cFileLocations::UserProfilesDirectory()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, expected);
    unsigned const blank = cUserProfile::DefaultPasswordCode();
    struct sCase {
        int id;
        char const* file;
        QByteArray text;
    } const cases[] = {
        {0, "Admin.prof", FileText("Admin", blank, true, "", 65535, true)},
        {1, "User 002.prof", FileText("User 2", blank, false, "", 65535, true)},
        {9, "User 010.prof", FileText("User 10", blank, false, "", 65535, true)},
        {31, "User 032.prof", FileText("User 32", blank, false, "", 65535, true)},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(cUserProfileManager::GetUserProfileFilePath(c.id), cFileLocations::UserProfilesDirectory() + c.file);
        EXPECT_EQ(ReadText(cUserProfileManager::GetUserProfileFilePath(c.id)), c.text) << c.file;
    }
}

TEST_F(UserProfileManagerTest, EditedFilesAsAStartReadsThem)
{
    { cUserProfileManager profiles(false); }
    auto path = [](int id) { return cUserProfileManager::GetUserProfileFilePath(id); };
    // The administrator's file under another name and inactive; a user file of a later
    // version; one from before the permission line; a name longer than a profile holds.
    WriteText(path(0), FileText("Bob", 1234567u, false, "front desk", 7, false));
    // Apart from its version the text is valid and marks the user active, so an inactive profile 4
    // later shows that the default replaced it.
    WriteText(path(4), "2\nUser 5\n1\n1\n\n65535\n1\n");
    // Six lines only. The values present are kept and the absent permission counts as granted.
    WriteText(path(5), "1\nSix\n55\n1\nold file\n9\n");
    WriteText(path(6), FileText("A name of twenty bytes", 77u, true, "", 65535, false));
    // Flags written as other numbers than 1: any number but 0 is true.
    WriteText(path(7), "1\nEight\n88\n2\nnight shift\n65535\n7\n");
    WriteText(path(8), "1\nNine\n99\n0\n\n65535\n0\n");
    // Drops what the first start logged, so the errors checked below come from reading the edited
    // files.
    mLog.Clear();

    cUserProfileManager profiles(false);
    cUserProfile const admin = profiles.GetUserProfile(0);
    EXPECT_EQ(admin.GetUserName(), QStringLiteral("Admin"));
    EXPECT_TRUE(admin.IsActive());
    EXPECT_EQ(admin.GetPasswordCode(), 1234567u);
    EXPECT_EQ(admin.GetComment(), QStringLiteral("front desk"));
    EXPECT_EQ(admin.GetSpareWord(), 7);

    EXPECT_EQ(profiles.GetUserProfile(4), cUserProfileManager::GetDefaultUserProfile(4));
    EXPECT_TRUE(mLog.HasError("Bad version number 2. User profile file is corrupt"));
    // A refused file is overwritten with the default, not just ignored in memory.
    EXPECT_EQ(ReadText(path(4)), FileText("User 5", cUserProfile::DefaultPasswordCode(), false, "", 65535, true));

    cUserProfile const six = profiles.GetUserProfile(5);
    EXPECT_EQ(six.GetUserName(), QStringLiteral("Six"));
    EXPECT_EQ(six.GetPasswordCode(), 55u);
    EXPECT_EQ(six.GetComment(), QStringLiteral("old file"));
    EXPECT_TRUE(six.HasPermission(cUserProfile::CONFIG_PERMISSION));

    // The name is cut to its first 16 characters and the rest of the file is still used.
    EXPECT_EQ(profiles.GetUserProfile(6).GetUserName(), QStringLiteral("A name of twenty"));
    EXPECT_FALSE(profiles.GetUserProfile(6).HasPermission(cUserProfile::CONFIG_PERMISSION));
    cUserProfile const eight = profiles.GetUserProfile(7);
    EXPECT_EQ(eight.GetUserName(), QStringLiteral("Eight"));
    EXPECT_EQ(eight.GetPasswordCode(), 88u);
    EXPECT_EQ(eight.GetComment(), QStringLiteral("night shift"));
    EXPECT_TRUE(eight.IsActive());
    EXPECT_TRUE(eight.HasPermission(cUserProfile::CONFIG_PERMISSION));
    EXPECT_EQ(ReadText(path(7)), "1\nEight\n88\n2\nnight shift\n65535\n7\n") << "a file read whole is left as it is";
    cUserProfile const nine = profiles.GetUserProfile(8);
    EXPECT_EQ(nine.GetUserName(), QStringLiteral("Nine"));
    EXPECT_FALSE(nine.IsActive());
    EXPECT_FALSE(nine.HasPermission(cUserProfile::CONFIG_PERMISSION));
    EXPECT_FALSE(mLog.HasError("User 008.prof is corrupt")) << mLog.Errors().join('\n').toStdString();
    // No password value reaches the log.
    for (QString const& line : mLog.Errors() + mLog.Others())
        EXPECT_FALSE(line.contains("1234567") || line.contains(QString::number(cUserProfile::DefaultPasswordCode())))
            << line.toStdString();
}

TEST_F(UserProfileManagerTest, AProfileMessageIsWrittenToItsFileAndPassedOnAndAMalformedOneChangesNothing)
{
    // Held by pointer so that the manager can be destroyed and built again within the case.
    auto profiles = std::make_unique<cUserProfileManager>(false);
    cRecordingNetObject page("Profile Page", 32);
    cRecordingNetObject other("Other Profile Page", 32);
    Link(cUserProfileManager::OBJECT_NAME, 0x101F, "Profile Page", 0x101F, false);
    Link(cUserProfileManager::OBJECT_NAME, 0x101F, "Other Profile Page", 0x101F, true);
    ASSERT_TRUE(PumpUntilLinked());
    // The sync hands the linked page the profile as it is.
    ASSERT_EQ(other.ReceivedWithMethod(0x101F).size(), 1);
    EXPECT_EQ(other.ReceivedWithMethod(0x101F).last().data, Packed(cUserProfileManager::GetDefaultUserProfile(31)));
    // Removes the copy the sync delivered, so the count of one further down stands for the
    // passed-on message alone.
    other.ClearReceived();

    cUserProfile const user(QStringLiteral("Night shift"), QStringLiteral("zones 1-4"), 424242u, {false}, true);
    page.Send(LOCAL_CONNECTION_ID, profiles->GetHandle(), 0x101F, Packed(user));
    Pump();
    EXPECT_EQ(profiles->GetUserProfile(31), user);
    QString const file = cFileLocations::UserProfilesDirectory() + "User 032.prof";
    EXPECT_EQ(ReadText(file), FileText("Night shift", 424242u, true, "zones 1-4", 65535, false));
    ASSERT_EQ(other.ReceivedWithMethod(0x101F).size(), 1);
    EXPECT_EQ(other.ReceivedWithMethod(0x101F).last().data, Packed(user));
    EXPECT_TRUE(page.ReceivedWithMethod(0x101F).isEmpty());   // not back to its sender

    // Differs from the stored profile, so a partly applied message would show. Version byte, seven
    // letters and NUL make 9 bytes, so the cut at 10 leaves a single byte of the password value.
    QByteArray const whole = Packed(cUserProfile(QStringLiteral("Mallory"), QString(), 1u, {true}, true));
    struct sCase {
        char const* label;
        QByteArray data;
    } const malformed[] = {
        {"empty", QByteArray()},
        {"version 2", QByteArray(1, '\2') + whole.mid(1)},
        {"name without its NUL", QByteArray::fromHex("014d616c6c6f7279")},
        {"cut in the password value", whole.left(10)},
        {"cut before the permission", whole.left(whole.size() - 1)},
    };
    for (auto const& c : malformed) {
        SCOPED_TRACE(c.label);
        // Log and record are cleared for each message, so an error or a passed-on copy belongs to
        // the one under test.
        mLog.Clear();
        other.ClearReceived();
        page.Send(LOCAL_CONNECTION_ID, profiles->GetHandle(), 0x101F, c.data);
        Pump();
        EXPECT_FALSE(mLog.Errors().isEmpty());
        EXPECT_EQ(profiles->GetUserProfile(31), user);
        EXPECT_EQ(ReadText(file), FileText("Night shift", 424242u, true, "zones 1-4", 65535, false));
        EXPECT_TRUE(other.ReceivedWithMethod(0x101F).isEmpty());
    }
    // A restart reads what the message left.
    profiles.reset();
    // The reset comes first because assignment alone would construct the new manager while the old
    // one still existed.
    profiles = std::make_unique<cUserProfileManager>(false);
    EXPECT_EQ(profiles->GetUserProfile(31), user);
}

// The login checks of other threads take copies while the message-poll thread stores
// profiles: every copy is one of the profiles stored, never a mix of two.
TEST_F(UserProfileManagerTest, CopiesTakenOnAnotherThreadAreWholeProfiles)
{
    cUserProfileManager profiles(false);
    cRecordingNetObject page("Profile Page", 32);
    // The two profiles differ in name, comment, password value, permission and active flag, and
    // strongly in length, so a copy mixing them equals neither.
    cUserProfile const first(QStringLiteral("AAAAAAAAAAAAAAAA"), QString(150, 'a'), 1111u, {true}, true);
    cUserProfile const second(QStringLiteral("BBBB"), QStringLiteral("b"), 2222u, {false}, false);
    // Stored before the reader starts; otherwise its first copies could be the default profile and
    // be counted as mixed.
    profiles.SetUserProfile(first, 3);
    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0};
    std::atomic<int> copies{0};
    // The thread uses this function's locals by reference, so it must be joined before the
    // function returns. An assertion that returns early between here and the join would break
    // that.
    std::thread reader([&] {
        while (!stop.load()) {
            cUserProfile const copy = profiles.GetUserProfile(3);
            if (copy != first && copy != second)
                ++mixed;
            ++copies;
        }
    });
    for (int i = 0; i < 200; ++i) {
        // Even rounds send the second profile and odd rounds the first. Round 0 thus already
        // changes the stored one, and round 199 leaves the first, as the last check expects.
        page.Send(LOCAL_CONNECTION_ID, profiles.GetHandle(), 0x1003, Packed(i % 2 ? first : second));
        Pump();
    }
    // Let the reader take copies of the last one too, however slowly it was started.
    int const taken = copies.load();
    while (copies.load() < taken + 10)
        std::this_thread::yield();
    // Has to precede the join, since the reader loops until it sees this flag.
    stop = true;
    reader.join();
    EXPECT_EQ(mixed.load(), 0);
    EXPECT_EQ(profiles.GetUserProfile(3), first);
}

}  // namespace test_user_profile_manager
