// User profiles: message form and file form round trips, damaged messages and files, and
// the password encoding.
#include "Common/Encryption.h"
#include "Common/UserProfile.h"
#include "LogCapture.h"
#include "TWNet/Core/TWNetMessage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace test_user_profile {

namespace {

// Takes a deep copy of exactly GetLength() bytes, so the result stays as it is when the message is
// changed or destroyed.
QByteArray Bytes(cTWNetMessage const& m)
{
    return QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), m.GetLength());
}

// A message whose buffer is exactly as long as the bytes, so that a read past its length
// is caught by the address sanitizer.
cTWNetMessage MessageOf(QByteArray const& bytes)
{
    cTWNetMessage m(static_cast<UWORD>(bytes.size()));
    // An empty message may have no buffer at all, and memcpy must not be given a null pointer even
    // for zero bytes. The truncation loop in DamagedMessages starts with this case.
    if (!bytes.isEmpty())
        memcpy(m.GetDataBuffer(), bytes.constData(), static_cast<size_t>(bytes.size()));
    return m;
}

// Encodes a password the way the tests expect stored codes to be made: the block is filled with
// blanks, then at most 16 characters are laid over it without their NUL. "ZRX-64" becomes six
// characters and ten blanks, and "" becomes sixteen blanks.
unsigned int Code(char const* password)
{
    UBYTE block[16];
    memset(block, ' ', sizeof(block));
    memcpy(block, password, qMin<size_t>(strlen(password), 16));
    return cEncryption::EncryptPassword(block);
}

// Long enough in both notations (1589831589 and 5ec2e7a5) that ExpectNoCodeIn cannot find it in a
// log entry by chance. A small code such as 7 would match unrelated numbers.
constexpr unsigned int SECRET_CODE = 0x5EC2E7A5u;

// Checks field by field instead of with operator==, so that a failure names the field and does not
// depend on the operator under test.
void ExpectDefault(cUserProfile const& p)
{
    EXPECT_EQ(QString(), p.GetUserName());
    EXPECT_EQ(QString(), p.GetComment());
    EXPECT_EQ(cUserProfile::DefaultPasswordCode(), p.GetPasswordCode());
    EXPECT_FALSE(p.IsActive());
    EXPECT_EQ(0xFFFF, p.GetSpareWord());
    EXPECT_TRUE(p.HasPermission(cUserProfile::CONFIG_PERMISSION));
}

// No log entry may hold a password code, in decimal or in hex.
void ExpectNoCodeIn(cLogCapture const& log, unsigned int code)
{
    // Errors and all other entries are searched, since a code must not slip out through a lesser
    // message either. The hex search ignores case because QString::number writes small letters.
    QStringList const all = log.Errors() + log.Others();
    for (QString const& entry : all) {
        EXPECT_FALSE(entry.contains(QString::number(code))) << entry.toStdString();
        EXPECT_FALSE(entry.contains(QString::number(code, 16), Qt::CaseInsensitive)) << entry.toStdString();
    }
}

// One row of the round trip tests. The profile may be built from texts that are too long; the
// expected strings say what its getters must return even before it is packed or written.
struct sProfileCase
{
    char const* label;
    cUserProfile profile;
    QString expectedName;      // after cutting
    QString expectedComment;
};

std::vector<sProfileCase> ProfileCases()
{
    // The last two arguments are the permission list and the active flag, here both false. The
    // spare word has no constructor argument in use here, so it is set on its own to a value other
    // than the default 0xFFFF.
    cUserProfile custom(QStringLiteral("operator"), QStringLiteral("night shift"), SECRET_CODE, {false}, false);
    custom.SetSpareWord(0x1234);
    QString const name16 = QStringLiteral("ABCDEFGHIJKLMNOP");
    QString const comment154 = QString(154, QChar('c'));
    // "ü" takes two bytes: 15 + 2 would pass 16, so the name is cut before it.
    QString const umlaut = QStringLiteral("ABCDEFGHIJKLMNO\u00FC");
    // "cut" passes 20 and 162 characters, of which 16 and 154 may remain. The code values 0 and
    // 0xFFFFFFFF cover both ends of the 32 bits, and the empty permission list must still survive
    // a round trip.
    return {
        {"default", cUserProfile(), "", ""},
        {"admin", cUserProfile::CreateAdminProfile(), "Admin", ""},
        {"custom", custom, "operator", "night shift"},
        {"widest", cUserProfile(name16, comment154, 0, {true}, true), name16, comment154},
        {"cut", cUserProfile(name16 + "QRST", comment154 + "overflow", 0xFFFFFFFFu, {true}, true), name16,
         comment154},
        {"cut before a character", cUserProfile(umlaut, QStringLiteral("caf\u00E9"), 7, {}, true),
         QStringLiteral("ABCDEFGHIJKLMNO"), QStringLiteral("caf\u00E9")},
        {"empty permission list", cUserProfile("x", "", 1, {}, true), "x", ""},
    };
}

TEST(UserProfile, MessageFormRoundTrips)
{
    for (sProfileCase const& c : ProfileCases()) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.expectedName, c.profile.GetUserName());
        EXPECT_EQ(c.expectedComment, c.profile.GetComment());
        cTWNetMessage m(2);   // smaller than the form: packing grows it
        cUserProfile::PackTWNetMessage(c.profile, m);
        int const n = c.profile.GetUserName().toLocal8Bit().size();
        int const t = c.profile.GetComment().toLocal8Bit().size();
        // The 11 fixed bytes are the version (1), the NUL after the name (1), the code (4), the
        // active flag (1), the NUL after the comment (1), the spare word (2) and one permission
        // (1). "operator" with "night shift" therefore takes 8 + 11 + 11 = 30.
        EXPECT_EQ(n + t + 11, m.GetLength());
        cTWNetMessage exact = MessageOf(Bytes(m));
        cUserProfile back;
        ASSERT_TRUE(cUserProfile::UnpackTWNetMessage(exact, back));
        EXPECT_TRUE(back == c.profile);
        EXPECT_FALSE(back != c.profile);
        // Code and permissions are compared once more by themselves, so that an operator== that
        // overlooked them could not hide their loss.
        EXPECT_EQ(c.profile.GetPasswordCode(), back.GetPasswordCode());
        EXPECT_EQ(c.profile.GetPermissions(), back.GetPermissions());
    }
}

TEST(UserProfile, FileFormRoundTrips)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int i = 0;
    for (sProfileCase const& c : ProfileCases()) {
        SCOPED_TRACE(c.label);
        // The counter is padded to three digits, giving "User 001.prof" for the first case. A file
        // of its own for each case keeps one case from reading what another wrote.
        QString const path = dir.filePath(QString("User %1.prof").arg(++i, 3, 10, QChar('0')));
        ASSERT_TRUE(cUserProfile::WriteProfileFile(c.profile, path));
        // Name, comment and code start with values that no case uses, so a field the reader
        // forgets to fill shows up as a difference.
        cUserProfile back(QStringLiteral("stale"), QStringLiteral("stale"), 99, {false}, true);
        ASSERT_TRUE(cUserProfile::ReadProfileFile(path, back));
        EXPECT_TRUE(back == c.profile);
        EXPECT_EQ(c.expectedName, back.GetUserName());
    }
}

TEST(UserProfile, AdminMessageBytes)
{
    cTWNetMessage m;
    cUserProfile::PackTWNetMessage(cUserProfile::CreateAdminProfile(), m);
    unsigned int const code = cUserProfile::DefaultPasswordCode();
    // The literal is split because a hex escape takes every hex digit that follows: in "\x01Admin"
    // the letters A and d would belong to the escape. The length 6 leaves out the literal's own
    // NUL; the name's terminator is added next.
    QByteArray expected("\x01" "Admin", 6);
    expected += '\0';
    // The code goes out with its highest byte first, whatever the byte order of the machine.
    expected += char(code >> 24);
    expected += char(code >> 16);
    expected += char(code >> 8);
    expected += char(code);
    // Active flag 1, the lone NUL of the empty comment, spare word FF FF and permission 1. The
    // length is given because the NUL in the middle would otherwise end the array. In all 6 + 1 +
    // 4 + 5 = 16 bytes.
    expected += QByteArray("\x01\x00\xFF\xFF\x01", 5);
    EXPECT_EQ(16, m.GetLength());
    EXPECT_EQ(expected.toHex().toStdString(), Bytes(m).toHex().toStdString());
}

TEST(UserProfile, AdminFileText)
{
    QTemporaryDir dir;
    QString const path = dir.filePath("Admin.prof");
    ASSERT_TRUE(cUserProfile::WriteProfileFile(cUserProfile::CreateAdminProfile(), path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One value per line: version, name, code in decimal, active flag, comment, spare word,
    // permission. An empty comment keeps its line, or the spare word would be read as the comment.
    // The file is opened without text mode, so the line ends are compared as the bytes on disk.
    EXPECT_EQ(QByteArray("1\nAdmin\n") + QByteArray::number(cUserProfile::DefaultPasswordCode()) +
                  "\n1\n\n65535\n1\n",
              f.readAll());
}

// Every damaged message is reported and gives the default profile; no code is logged and
// no byte past the message is read.
TEST(UserProfile, DamagedMessages)
{
    cTWNetMessage good;
    cUserProfile::PackTWNetMessage(cUserProfile("user", "text", SECRET_CODE, {false}, true), good);
    QByteArray const bytes = Bytes(good);
    // Fixes the size before the loop relies on it: 19 bytes, so k runs from an empty message to
    // one that lacks just its permission byte.
    ASSERT_EQ(4 + 4 + 11, bytes.size());

    cLogCapture log;
    // Every truncation of a good message.
    for (int k = 0; k < bytes.size(); ++k) {
        SCOPED_TRACE(k);
        log.Clear();
        // Starts out equal to the default profile, so ExpectDefault finds any field that was read
        // before the damage and then left in the result.
        cUserProfile p;
        EXPECT_FALSE(cUserProfile::UnpackTWNetMessage(MessageOf(bytes.left(k)), p));
        ExpectDefault(p);
        // Exactly one error for each message: reading has to stop at the first field that is
        // missing, not complain again about those after it.
        EXPECT_EQ(1, log.Errors().size());
        ExpectNoCodeIn(log, SECRET_CODE);
    }
    // Another version.
    {
        log.Clear();
        QByteArray v2 = bytes;
        // The version is the first byte. The rest stays intact, so the version alone must cause
        // the refusal.
        v2[0] = 2;
        cTWNetMessage m = MessageOf(v2);
        // This overload returns the profile and has no success flag; the default profile and the
        // log entry are what tell the caller of the failure.
        ExpectDefault(cUserProfile::UnpackTWNetMessage(m));
        EXPECT_TRUE(log.HasError("Version mismatch 2"));
        ExpectNoCodeIn(log, SECRET_CODE);
    }
    // A name with no terminator anywhere in the message.
    {
        log.Clear();
        QByteArray unterminated("\x01", 1);
        // Forty letters are more than the 16 a name may hold and run right up to the end of the
        // buffer, so the search for the NUL has to stop at the message length.
        unterminated += QByteArray(40, 'n');
        cUserProfile p;
        EXPECT_FALSE(cUserProfile::UnpackTWNetMessage(MessageOf(unterminated), p));
        ExpectDefault(p);
        EXPECT_TRUE(log.HasError("user name"));
    }
}

TEST(UserProfile, FlagBytesOtherThanZeroOrOneReadAsTrue)
{
    cTWNetMessage m;
    cUserProfile::PackTWNetMessage(cUserProfile("u", "", SECRET_CODE, {false}, false), m);
    QByteArray bytes = Bytes(m);
    // Offset 7 is the active flag: one version byte, "u" with its NUL, and four bytes of code.
    int const active = 1 + 2 + 4;
    bytes[active] = 7;
    // The permission is the last byte. 0x80 is negative where char is signed, yet the log must
    // show it as 0x80 and not as a sign-extended number.
    bytes[bytes.size() - 1] = char(0x80);
    cLogCapture log;
    cUserProfile p;
    ASSERT_TRUE(cUserProfile::UnpackTWNetMessage(MessageOf(bytes), p));
    // Both flags were packed as false, so the true values can come from nothing but the two
    // changed bytes.
    EXPECT_TRUE(p.IsActive());
    EXPECT_TRUE(p.HasPermission(cUserProfile::CONFIG_PERMISSION));
    EXPECT_TRUE(log.HasError("Bad conversion to boolean for UBYTE with value 0x7"));
    EXPECT_TRUE(log.HasError("Bad conversion to boolean for UBYTE with value 0x80"));
    ExpectNoCodeIn(log, SECRET_CODE);
}

// A peer that sends a name longer than a profile holds: the name is cut, and the code and
// the fields after it are still read from their places.
TEST(UserProfile, OverlongNameInMessageKeepsLaterFields)
{
    QByteArray bytes("\x01", 1);
    // 24 letters, of which 16 are kept. The reader has to skip to the NUL: if it went on after the
    // sixteenth letter, it would take "QRST" as the code, 0x51525354 instead of 0x12345678.
    bytes += QByteArray("ABCDEFGHIJKLMNOPQRSTUVWX") + '\0';
    bytes += QByteArray("\x12\x34\x56\x78\x01", 5);
    bytes += QByteArray("note") + '\0';
    // Spare word 0x0007 and permission 0.
    bytes += QByteArray("\x00\x07\x00", 3);
    cUserProfile p;
    ASSERT_TRUE(cUserProfile::UnpackTWNetMessage(MessageOf(bytes), p));
    EXPECT_EQ("ABCDEFGHIJKLMNOP", p.GetUserName());
    EXPECT_EQ(0x12345678u, p.GetPasswordCode());
    EXPECT_TRUE(p.IsActive());
    EXPECT_EQ("note", p.GetComment());
    EXPECT_EQ(7, p.GetSpareWord());
    EXPECT_FALSE(p.HasPermission(cUserProfile::CONFIG_PERMISSION));
}

TEST(UserProfile, DamagedFilesLeaveTheProfileAsItWas)
{
    QTemporaryDir dir;
    QByteArray const code = QByteArray::number(SECRET_CODE);
    // Each text has one thing wrong. The wide numbers lie just past their limits: 4294967296 is
    // 2^32 for the 32-bit code, and 65536 is one more than the spare word holds. The bad
    // permission stands on the last line, after six good ones.
    struct sCase
    {
        char const* label;
        QByteArray text;
        char const* error;
    } const cases[] = {
        {"empty", "", "corrupt"},
        {"version 2", "2\nu\n" + code + "\n1\n\n65535\n1\n", "Bad version number 2. User profile file is corrupt"},
        {"short", "1\nu\n" + code + "\n1\n", "corrupt"},
        {"code not a number", "1\nu\nabc\n1\n\n65535\n1\n", "corrupt"},
        {"code too wide", "1\nu\n4294967296\n1\n\n65535\n1\n", "corrupt"},
        {"active not a number", "1\nu\n" + code + "\nyes\n\n65535\n1\n", "corrupt"},
        {"active negative", "1\nu\n" + code + "\n-1\n\n65535\n1\n", "corrupt"},
        {"permission not a number", "1\nu\n" + code + "\n1\n\n65535\nx\n", "corrupt"},
        {"spare too wide", "1\nu\n" + code + "\n1\n\n65536\n1\n", "corrupt"},
        {"huge", "1\nu\n" + code + "\n1\n" + QByteArray(10000, 'c') + "\n65535\n1\n", "corrupt"},
    };
    cUserProfile const before("kept", "as it was", 42, {true}, true);
    cLogCapture log;
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.label);
        log.Clear();
        // The label doubles as the file name, so it must stay free of slashes and differ from the
        // others.
        QString const path = dir.filePath(c.label);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.text);
        // Closing flushes the buffered text to disk; until then the reader could find an empty
        // file.
        f.close();
        cUserProfile p = before;
        EXPECT_FALSE(cUserProfile::ReadProfileFile(path, p));
        // Unlike a damaged message, which gives the default profile, a damaged file must leave the
        // caller's profile untouched. All lines thus have to be checked before the first field is
        // assigned; the bad permission case depends on it.
        EXPECT_TRUE(p == before);
        EXPECT_TRUE(log.HasError(c.error));
        ExpectNoCodeIn(log, SECRET_CODE);
    }
    log.Clear();
    cUserProfile p = before;
    EXPECT_FALSE(cUserProfile::ReadProfileFile(dir.filePath("missing"), p));
    EXPECT_TRUE(log.HasError("Could not open file"));
    // The folder does not exist. Writing must report that with false and is not expected to create
    // it.
    EXPECT_FALSE(cUserProfile::WriteProfileFile(before, dir.filePath("no/such/folder/User 001.prof")));
}

// Line breaks in a name or comment would shift every later line of the file.
TEST(UserProfile, LineBreaksDoNotBreakTheFile)
{
    QTemporaryDir dir;
    QString const path = dir.filePath("User 002.prof");
    cUserProfile const p("two\nlines", "first\r\nsecond", SECRET_CODE, {false}, true);
    ASSERT_TRUE(cUserProfile::WriteProfileFile(p, path));
    cUserProfile back;
    ASSERT_TRUE(cUserProfile::ReadProfileFile(path, back));
    // Each break character becomes one blank, so "\r\n" leaves two. The original profile is not
    // compared with the result, since this test leaves open which step does the replacing.
    EXPECT_EQ("two lines", back.GetUserName());
    EXPECT_EQ("first  second", back.GetComment());
    EXPECT_EQ(SECRET_CODE, back.GetPasswordCode());
    EXPECT_TRUE(back.IsActive());
    EXPECT_FALSE(back.HasPermission(cUserProfile::CONFIG_PERMISSION));
}

TEST(UserProfile, EqualityCoversEveryField)
{
    cUserProfile const base("name", QString(40, 'x'), 5, {true}, true);
    // Six copies, each then changed in a single field, so every comparison rests on that field
    // alone.
    std::vector<cUserProfile> changed(6, base);
    changed[0].SetUserName("other");
    changed[1].SetComment(QString(39, 'x') + 'y');   // differs only past the 16th character
    changed[2].SetPasswordCode(6);
    changed[3].SetActive(false);
    changed[4].SetSpareWord(1);
    changed[5].SetPermission(false, cUserProfile::CONFIG_PERMISSION);
    for (size_t i = 0; i < changed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(changed[i] != base);
    }
    // changed[5] differs from base in its permission alone, so copying the permissions must make
    // the two equal again.
    cUserProfile copy = changed[5];
    copy.CopyPermissions(base);
    EXPECT_TRUE(copy == base);
}

TEST(UserProfile, UnknownPermissionIsReportedAndIgnored)
{
    cLogCapture log;
    cUserProfile p;
    auto const unknown = static_cast<cUserProfile::eUserPermissions>(5);
    p.SetPermission(false, unknown);
    EXPECT_FALSE(p.HasPermission(unknown));
    // One entry comes from SetPermission and one from HasPermission. The count is taken before the
    // next query, which is refused as well.
    EXPECT_EQ(2, log.ErrorCount("Unknown permission 5"));
    // The count of permissions is itself no valid permission; a bounds check with <= instead of <
    // would let it through.
    EXPECT_FALSE(p.HasPermission(cUserProfile::NUMBER_OF_PERMISSIONS));
    EXPECT_TRUE(p.HasPermission(cUserProfile::CONFIG_PERMISSION));
}

// --- Password encoding -------------------------------------------------------------

TEST(Encryption, DefaultCodeIsTheCodeOfSixteenBlanks)
{
    EXPECT_EQ(Code(""), cUserProfile::DefaultPasswordCode());
    EXPECT_EQ(cUserProfile::DefaultPasswordCode(), cUserProfile().GetPasswordCode());
    EXPECT_EQ(cUserProfile::DefaultPasswordCode(), cUserProfile::CreateAdminProfile().GetPasswordCode());
}

// Stored profiles hold these codes: the encoding must never change.
TEST(Encryption, CodesAreStable)
{
    // Expected codes are fixed numbers, not computed, so any change of the encoding shows.
    // "password" and "Password" differ in one bit of one letter, and the last entry fills all 16
    // places without padding.
    struct sCase
    {
        char const* password;
        unsigned int code;
    } const cases[] = {
        {"", 1149385044u},
        {"password", 2852973306u},
        {"Password", 3113878765u},
        {"ZRX-64", 4061169863u},
        {"0123456789abcdef", 3004612635u},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(c.code, Code(c.password)) << std::hex << Code(c.password);
    }
}

TEST(Encryption, DisentangleUndoesEntangle)
{
    // Bit 19 is cleared in every value, because the round trip is required just for codes without
    // it. 0x7FFFF sets all bits below it and 0xFFF00000 all bits above it.
    std::vector<unsigned int> values = {0u, 1u, 0xFFFFFFFFu & ~(1u << 19), 0x7FFFFu, 0xFFF00000u, 0x80000000u};
    // A fixed seed and a step that wraps at 2^32 give the same values on every run, so a failure
    // can be repeated.
    unsigned int x = 12345u;
    for (int i = 0; i < 200000; ++i) {
        x = x * 1664525u + 1013904223u;
        values.push_back(x & ~(1u << 19));
    }
    for (unsigned int v : values)
        ASSERT_EQ(v, cEncryption::Disentangle(cEncryption::Entangle(v))) << std::hex << v;
}

TEST(Encryption, SingleStageMatchesWideArithmetic)
{
    unsigned int const moduli[] = {3, 7, 31, 509, 4093, 65521, 2};
    unsigned int x = 777u;
    for (int i = 0; i < 20000; ++i) {
        x = x * 1664525u + 1013904223u;
        unsigned int y = x * 22695477u + 1u;
        cEncryption::sSextet const s{UWORD(x >> 16), UWORD(x), UWORD(y >> 16)};
        // The three words are the digits of one 48-bit number in base 65536, a being the highest.
        // For a = 1, b = 2, c = 3 it is 4294967296 + 131072 + 3 = 4295098371, and modulo 7 the
        // stage must give 4.
        unsigned long long const number =
            (static_cast<unsigned long long>(s.a) << 32) + (static_cast<unsigned long long>(s.b) << 16) + s.c;
        for (unsigned int m : moduli)
            ASSERT_EQ(number % m, cEncryption::SingleEncryptionStage(s, m)) << m;
    }
}

TEST(Encryption, ProductIsFieldWiseAndOrderFree)
{
    unsigned int x = 99u;
    for (int i = 0; i < 10000; ++i) {
        x = x * 1664525u + 1013904223u;
        // The inputs are overlapping pieces of the same x, which is enough variety here; the third
        // word stays 0.
        unsigned int const a = cEncryption::Encryption({UWORD(x), UWORD(x >> 16), 0});
        unsigned int const b = cEncryption::Encryption({UWORD(x >> 8), UWORD(x >> 3), 0});
        unsigned int const c = cEncryption::Encryption({UWORD(x >> 5), UWORD(x >> 11), 0});
        // Bit 19 must be clear in codes and in products alike. The Entangle round trip above is
        // tested on that condition.
        ASSERT_EQ(0u, a & (1u << 19));
        ASSERT_EQ(cEncryption::Multiply(a, b), cEncryption::Multiply(b, a));
        // The grouping of the factors must not matter either, so several codes can be multiplied
        // in whatever order they come.
        ASSERT_EQ(cEncryption::Multiply(cEncryption::Multiply(a, b), c),
                  cEncryption::Multiply(a, cEncryption::Multiply(b, c)));
        ASSERT_EQ(0u, cEncryption::Multiply(a, b) & (1u << 19));
    }
}

} // namespace

}  // namespace test_user_profile
