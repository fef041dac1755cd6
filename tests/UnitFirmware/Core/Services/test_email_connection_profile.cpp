// The e-mail connection profile and its password cipher: Blowfish against the published test
// vectors, passwords through encipher and decipher, the two wire forms byte for byte and read
// back, peer messages that end early or carry unknown types refused without a change, and the
// stored layout.
#include "UnitFirmware/Core/Services/EmailConnectionProfile.h"

#include "TWNet/Core/TWNetMessage.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace test_email_connection_profile {

namespace {

QByteArray Hex(char const* hex) { return QByteArray::fromHex(hex); }

UBYTE const* Bytes(QByteArray const& b) { return reinterpret_cast<UBYTE const*>(b.constData()); }

QByteArray Block(UBYTE const* bytes, int n) { return QByteArray(reinterpret_cast<char const*>(bytes), n); }

cTWNetMessage Packed(cEmailConnectionProfile const& p, bool withPassword)
{
    cTWNetMessage m;
    m.SetLength(withPassword ? p.GetConnectionProfileMessageSize() : p.GetConnectionProfileWithoutPasswordMessageSize());
    int offset = 0;
    if (withPassword)
        p.PackConnectionProfileMessage(m, offset);
    else
        p.PackConnectionProfileWithoutPasswordMessage(m, offset);
    EXPECT_EQ(offset, m.GetLength());
    return m;
}

cTWNetMessage MessageOf(QByteArray const& bytes)
{
    cTWNetMessage m;
    m.SetLength(static_cast<UWORD>(bytes.size()));
    if (!bytes.isEmpty())
        std::memcpy(m.GetDataBuffer(), bytes.constData(), static_cast<size_t>(bytes.size()));
    return m;
}

QByteArray Data(cTWNetMessage const& m) { return Block(m.GetDataBuffer(), m.GetLength()); }

bool SameProfile(cEmailConnectionProfile const& a, cEmailConnectionProfile const& b)
{
    UBYTE sa[cEmailConnectionProfile::STORED_SIZE];
    UBYTE sb[cEmailConnectionProfile::STORED_SIZE];
    a.ToStored(sa);
    b.ToStored(sb);
    return std::memcmp(sa, sb, sizeof sa) == 0;
}

cEmailConnectionProfile Sample()
{
    auto const pw = EncipherEmailPassword("secret");
    return cEmailConnectionProfile("mail.example.test", 587, "login", pw.data(), "unit@example.test", "Unit One",
                                   cEmailConnectionProfile::CONNECTION_TLS, cEmailConnectionProfile::AUTH_LOGIN);
}

} // namespace

// Eric Young's published Blowfish vectors: the ECB table with 8-byte keys and the set-key table
// (key F0E1D2C3... cut to n bytes, plain text FEDCBA9876543210) at the lengths around the
// 16-byte key the profile uses; both directions.
TEST(BlowfishCipher, PublishedTestVectorsBothWays)
{
    struct sVector {
        char const* key;
        char const* plain;
        char const* cipher;
    };
    std::vector<sVector> const vectors = {
        {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
        {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
        {"3000000000000000", "1000000000000001", "7d856f9a613063f2"},
        {"1111111111111111", "1111111111111111", "2466dd878b963c9d"},
        {"0123456789abcdef", "1111111111111111", "61f9c3802281b096"},
        {"fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"},
        {"7ca110454a1a6e57", "01a1d6d039776742", "59c68245eb05282b"},
        {"f0e1d2c3b4a5968778", "fedcba9876543210", "15750e7a4f4ec577"},
        {"f0e1d2c3b4a5968778695a4b3c2d1e", "fedcba9876543210", "79d9373a714ca34f"},
        {"f0e1d2c3b4a5968778695a4b3c2d1e0f", "fedcba9876543210", "93142887ee3be15c"},
        {"f0e1d2c3b4a5968778695a4b3c2d1e0f00", "fedcba9876543210", "03429e838ce2d14b"},
    };
    for (sVector const& v : vectors) {
        SCOPED_TRACE(v.key);
        QByteArray const key = Hex(v.key);
        cBlowfish bf;
        ASSERT_TRUE(bf.InitialiseBlowfish(Bytes(key), key.size()));
        UBYTE out[8];
        bf.Blowfish_ECB(Bytes(Hex(v.plain)), out, true);
        EXPECT_EQ(Block(out, 8).toHex(), QByteArray(v.cipher));
        bf.Blowfish_ECB(Bytes(Hex(v.cipher)), out, false);
        EXPECT_EQ(Block(out, 8).toHex(), QByteArray(v.plain));
    }
}

// The 256-byte form is 32 blocks each enciphered alone (equal plain blocks give equal cipher
// blocks); the shared key is usable; an unkeyed context hands out nothing of its input.
TEST(BlowfishCipher, BlocksAreIndependentAndTheSharedKeyWorks)
{
    cBlowfish bf;
    ASSERT_TRUE(bf.IsKeyed());
    UBYTE plain[256];
    for (int i = 0; i < 256; ++i)
        plain[i] = static_cast<UBYTE>(i % 16);  // blocks 0, 2, 4 ... are equal, so are 1, 3, 5 ...
    UBYTE enc[256];
    bf.Blowfish_ECB256(plain, enc, true);
    for (int b = 2; b < 32; ++b)
        EXPECT_EQ(std::memcmp(enc + 8 * b, enc + 8 * (b % 2), 8), 0) << "block " << b;
    EXPECT_NE(std::memcmp(enc, enc + 8, 8), 0);
    for (int b = 0; b < 32; ++b) {
        UBYTE one[8];
        bf.Blowfish_ECB(plain + 8 * b, one, true);
        EXPECT_EQ(std::memcmp(one, enc + 8 * b, 8), 0);
    }
    UBYTE back[256];
    bf.Blowfish_ECB256(enc, back, false);
    EXPECT_EQ(std::memcmp(back, plain, 256), 0);

    cBlowfish unkeyed;
    EXPECT_FALSE(unkeyed.InitialiseBlowfish(plain, 0));
    UBYTE out[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    unkeyed.Blowfish_ECB(plain + 8, out, true);
    EXPECT_EQ(Block(out, 8), QByteArray(8, '\0'));
}

TEST(EmailPassword, EncipherAndDecipher)
{
    struct sCase {
        QString password;
        QString expected;
    };
    QString const p255(255, QChar('x'));
    std::vector<sCase> const cases = {
        {"", ""},
        {"p", "p"},
        {QString::fromLatin1("gr\xfc\xdf" "e 9=+"), QString::fromLatin1("gr\xfc\xdf" "e 9=+")},
        {p255, p255},
        {p255 + "yz", p255},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.password.size());
        auto const enc = EncipherEmailPassword(c.password);
        EXPECT_EQ(DecipherEmailPassword(enc.data()), c.expected);
        // Byte 255 of the plain block is always NUL.
        cBlowfish bf;
        UBYTE plain[256];
        bf.Blowfish_ECB256(enc.data(), plain, false);
        EXPECT_EQ(plain[255], 0);
    }

    // Two encipherments differ where random filler lies and agree where only the password does.
    QString const twenty = "abcdefghijklmnopqrst";  // blocks 0 and 1 are password only
    auto const a = EncipherEmailPassword(twenty);
    auto const b = EncipherEmailPassword(twenty);
    EXPECT_EQ(std::memcmp(a.data(), b.data(), 16), 0);
    EXPECT_NE(std::memcmp(a.data() + 16, b.data() + 16, 240), 0);
    EXPECT_EQ(DecipherEmailPassword(a.data()), twenty);
    EXPECT_EQ(DecipherEmailPassword(b.data()), twenty);

    // An empty password deciphers empty whatever the filler holds.
    UBYTE plain[256];
    for (int i = 0; i < 256; ++i)
        plain[i] = static_cast<UBYTE>(0xA5 ^ i);
    plain[0] = 0;
    UBYTE enc[256];
    cBlowfish().Blowfish_ECB256(plain, enc, true);
    EXPECT_EQ(DecipherEmailPassword(enc), QString());

    QString held = DecipherEmailPassword(a.data());
    WipeEmailPassword(held);
    EXPECT_TRUE(held.isEmpty());
}

// The default profile's forms, byte for byte, and its password: the fixed empty block.
TEST(EmailConnectionProfile, DefaultProfileForms)
{
    cEmailConnectionProfile const p;
    EXPECT_EQ(p.GetConnectionProfileWithoutPasswordMessageSize(), 8);
    EXPECT_EQ(p.GetConnectionProfileMessageSize(), 264);
    EXPECT_EQ(Data(Packed(p, false)), Hex("0001d10000000000"));
    QByteArray const full = Data(Packed(p, true));
    ASSERT_EQ(full.size(), 264);
    EXPECT_EQ(full.left(8), Hex("0001d10000000000"));
    EXPECT_EQ(full.mid(8), Block(p.GetEncipheredPassword(), 256));
    EXPECT_EQ(DecipherEmailPassword(p.GetEncipheredPassword()), QString());
    // Every program makes the same cipher text for it.
    EXPECT_EQ(Block(cEmailConnectionProfile().GetEncipheredPassword(), 256), Block(p.GetEncipheredPassword(), 256));
    EXPECT_EQ(p.GetSMTPServerPasswordQVector().size(), 256);
    EXPECT_EQ(p.GetPort(), 465);
}

TEST(EmailConnectionProfile, FormsTravelAndReadBack)
{
    cEmailConnectionProfile const p = Sample();
    cTWNetMessage const shortForm = Packed(p, false);
    QByteArray expected = QByteArray("mail.example.test") + '\0' + Hex("024b0201") + "login" + '\0' +
                          "unit@example.test" + '\0' + "Unit One" + '\0';
    EXPECT_EQ(Data(shortForm), expected);
    cTWNetMessage const fullForm = Packed(p, true);
    EXPECT_EQ(Data(fullForm), expected + Block(p.GetEncipheredPassword(), 256));

    cEmailConnectionProfile read;
    int offset = 0;
    ASSERT_TRUE(read.UnPackConnectionProfileMessage(fullForm, offset));
    EXPECT_EQ(offset, fullForm.GetLength());
    EXPECT_TRUE(SameProfile(read, p));
    EXPECT_EQ(DecipherEmailPassword(read.GetEncipheredPassword()), "secret");

    // The short form leaves the reader's own password as it was.
    cEmailConnectionProfile keeps;
    offset = 0;
    ASSERT_TRUE(keeps.UnPackConnectionProfileWithoutPasswordMessage(shortForm, offset));
    EXPECT_STREQ(keeps.GetSMTPServer(), "mail.example.test");
    EXPECT_EQ(keeps.GetConnectionType(), cEmailConnectionProfile::CONNECTION_TLS);
    EXPECT_EQ(Block(keeps.GetEncipheredPassword(), 256), Block(cEmailConnectionProfile().GetEncipheredPassword(), 256));

    // Ports at both ends travel as they are.
    for (UWORD port : {UWORD(0), UWORD(65535)}) {
        cEmailConnectionProfile const q("h", port, "", nullptr, "", "", 0, 0);
        QByteArray const d = Data(Packed(q, false));
        EXPECT_EQ(d.mid(2, 2), port ? Hex("ffff") : Hex("0000"));
        cEmailConnectionProfile r;
        int o = 0;
        ASSERT_TRUE(r.UnPackConnectionProfileWithoutPasswordMessage(Packed(q, false), o));
        EXPECT_EQ(r.GetPort(), port);
    }
}

// A 300-byte text on the wire keeps its first 255 bytes and reading goes on behind its NUL.
TEST(EmailConnectionProfile, LongTextsAreCutAndReadingStaysInStep)
{
    QByteArray const longServer(300, 's');
    QByteArray const wire = longServer + '\0' + Hex("00190100") + "user" + '\0' + "a@b" + '\0' + "Name" + '\0';
    cEmailConnectionProfile read;
    int offset = 0;
    ASSERT_TRUE(read.UnPackConnectionProfileWithoutPasswordMessage(MessageOf(wire), offset));
    EXPECT_EQ(offset, wire.size());
    EXPECT_EQ(std::string(read.GetSMTPServer()), std::string(255, 's'));
    EXPECT_EQ(read.GetPort(), 25);
    EXPECT_EQ(read.GetConnectionType(), 1);
    EXPECT_STREQ(read.GetLoginName(), "user");
    EXPECT_STREQ(read.GetSenderAddress(), "a@b");
    EXPECT_STREQ(read.GetSenderName(), "Name");

    // The constructor cuts the same way.
    cEmailConnectionProfile const made(longServer.constData(), 25, "", nullptr, "", "", 0, 0);
    EXPECT_EQ(std::string(made.GetSMTPServer()), std::string(255, 's'));
    EXPECT_EQ(made.GetConnectionProfileWithoutPasswordMessageSize(), 255 + 8);
}

// What a peer sends is read only when it is whole and its types are known; otherwise the
// profile and the offset stay as they were.
TEST(EmailConnectionProfile, BrokenOrUnknownFormsAreRefusedWithoutAChange)
{
    cEmailConnectionProfile const original = Sample();
    QByteArray const full = Data(Packed(original, true));
    cEmailConnectionProfile const other("other.test", 25, "x", nullptr, "y", "z", 0, 0);

    for (int cut = 0; cut < full.size(); ++cut) {
        cEmailConnectionProfile read = other;
        int offset = 0;
        EXPECT_FALSE(read.UnPackConnectionProfileMessage(MessageOf(full.left(cut)), offset)) << cut;
        EXPECT_EQ(offset, 0);
        EXPECT_TRUE(SameProfile(read, other)) << cut;
    }
    QByteArray const shortForm = Data(Packed(original, false));
    for (int cut = 0; cut < shortForm.size(); ++cut) {
        cEmailConnectionProfile read = other;
        int offset = 0;
        EXPECT_FALSE(read.UnPackConnectionProfileWithoutPasswordMessage(MessageOf(shortForm.left(cut)), offset));
        EXPECT_TRUE(SameProfile(read, other));
    }

    int const typesAt = static_cast<int>(std::strlen(original.GetSMTPServer())) + 3;
    struct sTypes {
        UBYTE connection;
        UBYTE auth;
        bool known;
    };
    for (sTypes const t : {sTypes{0, 0, true}, sTypes{2, 1, true}, sTypes{3, 0, false}, sTypes{255, 0, false},
                           sTypes{0, 2, false}, sTypes{1, 200, false}}) {
        QByteArray wire = full;
        wire[typesAt] = static_cast<char>(t.connection);
        wire[typesAt + 1] = static_cast<char>(t.auth);
        cEmailConnectionProfile read = other;
        int offset = 0;
        EXPECT_EQ(read.UnPackConnectionProfileMessage(MessageOf(wire), offset), t.known)
            << int(t.connection) << "/" << int(t.auth);
        EXPECT_TRUE(SameProfile(read, t.known ? read : other));
        if (t.known)
            EXPECT_EQ(read.GetConnectionType(), t.connection);
    }
    EXPECT_FALSE(cEmailConnectionProfile::AreTypesKnown(3, 0));
    EXPECT_TRUE(cEmailConnectionProfile::AreTypesKnown(2, 1));
}

// The stored layout: fields at their offsets, the port little-endian, unknown types and
// unterminated texts from a damaged store never taken as they are.
TEST(EmailConnectionProfile, StoredLayout)
{
    cEmailConnectionProfile const p = Sample();
    UBYTE stored[cEmailConnectionProfile::STORED_SIZE];
    p.ToStored(stored);
    EXPECT_STREQ(reinterpret_cast<char const*>(stored), "mail.example.test");
    EXPECT_EQ(stored[256], 0x4B);
    EXPECT_EQ(stored[257], 0x02);
    EXPECT_STREQ(reinterpret_cast<char const*>(stored + 258), "login");
    EXPECT_EQ(std::memcmp(stored + 514, p.GetEncipheredPassword(), 256), 0);
    EXPECT_EQ(stored[770], 2);
    EXPECT_EQ(stored[771], 1);
    EXPECT_STREQ(reinterpret_cast<char const*>(stored + 772), "unit@example.test");
    EXPECT_STREQ(reinterpret_cast<char const*>(stored + 1028), "Unit One");

    cEmailConnectionProfile back;
    ASSERT_TRUE(back.FromStored(stored));
    EXPECT_TRUE(SameProfile(back, p));

    UBYTE damaged[cEmailConnectionProfile::STORED_SIZE];
    std::memset(damaged, 'A', sizeof damaged);
    damaged[770] = 0;
    damaged[771] = 0;
    ASSERT_TRUE(back.FromStored(damaged));
    EXPECT_EQ(std::strlen(back.GetSMTPServer()), 255u);
    EXPECT_EQ(std::strlen(back.GetSenderName()), 255u);
    damaged[770] = 7;
    cEmailConnectionProfile kept = p;
    EXPECT_FALSE(kept.FromStored(damaged));
    EXPECT_TRUE(SameProfile(kept, p));
}

} // namespace test_email_connection_profile
