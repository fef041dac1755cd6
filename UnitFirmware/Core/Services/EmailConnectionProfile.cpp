/*
 * Holds the mail server settings as one flat record and converts it to and from the stored bytes
 * and the network message. Both readers fill a separate copy and assign it only after the checks
 * have passed, so refused input changes nothing. The password moves through the record as cipher
 * text; the functions at the end make that block from a text and turn it back. They build a cipher
 * context for each call and wipe the plain block before they return.
 */
#include "UnitFirmware/Core/Services/EmailConnectionProfile.h"

#include "TWNet/Core/TWNetMessage.h"

#include <QRandomGenerator>

#include <nettle/blowfish.h>

#include <algorithm>
#include <cstring>

#ifndef ZRX_EMAIL_CIPHER_KEY
#error "ZRX_EMAIL_CIPHER_KEY comes from the build (UnitFirmware/Core/CMakeLists.txt)"
#endif

// The record is the unit's stored layout byte for byte.
struct sEmailConnectionProfileLayout
{
    using P = cEmailConnectionProfile;
    // ToStored and FromStored copy the object as raw bytes, so padding or a moved field would make
    // existing stored records unreadable. These checks stop the build instead.
    static_assert(sizeof(P) == P::STORED_SIZE, "stored layout");
    static_assert(offsetof(P, mSMTPServer) == 0, "stored layout");
    static_assert(offsetof(P, mPort) == 256, "stored layout");
    static_assert(offsetof(P, mLoginName) == 258, "stored layout");
    static_assert(offsetof(P, mEncipheredPassword) == 514, "stored layout");
    static_assert(offsetof(P, mConnectionType) == 770, "stored layout");
    static_assert(offsetof(P, mAuthenticationType) == 771, "stored layout");
    static_assert(offsetof(P, mSenderAddress) == 772, "stored layout");
    static_assert(offsetof(P, mSenderName) == 1028, "stored layout");
};

namespace {

constexpr int TEXT_MAX = cEmailConnectionProfile::TEXT_SIZE - 1;

void CopyText(char* field, char const* text)
{
    // Clearing the whole field first gives the NUL at byte 255 and keeps leftover memory out of
    // the stored record. A text of 300 bytes keeps its first 255.
    std::memset(field, 0, cEmailConnectionProfile::TEXT_SIZE);
    if (text == nullptr)
        return;
    std::size_t const length = strnlen(text, TEXT_MAX);
    std::memcpy(field, text, length);
}

// Stops at 255 even if no NUL is found, so a length cannot run into the next field.
int TextLength(char const* field) { return static_cast<int>(strnlen(field, TEXT_MAX)); }

// The filler of the block behind the default profile's empty password: fixed, so that every
// program makes the same cipher text for it.
std::array<UBYTE, cEmailConnectionProfile::PASSWORD_SIZE> EmptyPasswordBlock()
{
    // Byte 0 is the NUL that makes the password empty; the rest follows the formula, for example
    // (1 * 167 + 61) & 0xFF = 228 for byte 1 and 139 for byte 2.
    std::array<UBYTE, cEmailConnectionProfile::PASSWORD_SIZE> block{};
    for (int i = 1; i < cEmailConnectionProfile::PASSWORD_SIZE; ++i)
        block[i] = static_cast<UBYTE>((i * 167 + 61) & 0xFF);
    block[0] = 0;
    return block;
}

std::array<UBYTE, cEmailConnectionProfile::PASSWORD_SIZE> const& EncipheredEmptyPassword()
{
    // Enciphered once on first use and then shared; C++ guards the initialisation of a local
    // static against concurrent first calls.
    static std::array<UBYTE, cEmailConnectionProfile::PASSWORD_SIZE> const enciphered = [] {
        std::array<UBYTE, cEmailConnectionProfile::PASSWORD_SIZE> block = EmptyPasswordBlock();
        cBlowfish cipher;
        cipher.Blowfish_ECB256(block.data(), block.data(), true);
        return block;
    }();
    return enciphered;
}

} // namespace

// ---- profile ------------------------------------------------------------------------------

cEmailConnectionProfile::cEmailConnectionProfile(char const* smtpServer, UWORD port, char const* loginName,
                                                 UBYTE const* encipheredPassword, char const* senderAddress,
                                                 char const* senderName, UBYTE connectionType,
                                                 UBYTE authenticationType)
    : mConnectionType(connectionType), mAuthenticationType(authenticationType)
{
    CopyText(mSMTPServer, smtpServer);
    // The port is split by hand so that its stored order does not depend on the processor: 465 is
    // 0x01D1 and becomes D1, 01.
    mPort[0] = static_cast<UBYTE>(port & 0xFF);
    mPort[1] = static_cast<UBYTE>(port >> 8);
    CopyText(mLoginName, loginName);
    std::memcpy(mEncipheredPassword,
                encipheredPassword ? encipheredPassword : EncipheredEmptyPassword().data(), PASSWORD_SIZE);
    CopyText(mSenderAddress, senderAddress);
    CopyText(mSenderName, senderName);
}

UWORD cEmailConnectionProfile::GetPort() const { return static_cast<UWORD>(mPort[0] | (mPort[1] << 8)); }

QVector<unsigned char> cEmailConnectionProfile::GetSMTPServerPasswordQVector() const
{
    QVector<unsigned char> bytes(PASSWORD_SIZE);
    std::memcpy(bytes.data(), mEncipheredPassword, PASSWORD_SIZE);
    return bytes;
}

bool cEmailConnectionProfile::AreTypesKnown(UBYTE connectionType, UBYTE authenticationType)
{
    // Relies on the known values running from 0 without gaps, up to 2 for the connection and 1 for
    // the authentication. A new type must extend this test, or its profiles are refused.
    return connectionType <= CONNECTION_TLS && authenticationType <= AUTH_LOGIN;
}

void cEmailConnectionProfile::ToStored(UBYTE* stored) const { std::memcpy(stored, this, STORED_SIZE); }

bool cEmailConnectionProfile::FromStored(UBYTE const* stored)
{
    cEmailConnectionProfile read;
    // Overwrites the whole copy, type bytes included, which is why they are checked before
    // anything reaches this object.
    std::memcpy(static_cast<void*>(&read), stored, STORED_SIZE);
    if (!AreTypesKnown(read.mConnectionType, read.mAuthenticationType))
        return false;
    // Stored texts may lack a NUL, and the getters hand them out as C strings. The forced NUL
    // costs at most the last byte of a full field.
    read.mSMTPServer[TEXT_MAX] = 0;
    read.mLoginName[TEXT_MAX] = 0;
    read.mSenderAddress[TEXT_MAX] = 0;
    read.mSenderName[TEXT_MAX] = 0;
    *this = read;
    return true;
}

UWORD cEmailConnectionProfile::GetConnectionProfileWithoutPasswordMessageSize() const
{
    // The 8 are four NULs, two port bytes and two type bytes. With all texts empty the short form
    // is 8 bytes and the full form 264. Keep this in step with the packing below.
    return static_cast<UWORD>(TextLength(mSMTPServer) + TextLength(mLoginName) + TextLength(mSenderAddress) +
                              TextLength(mSenderName) + 8);
}

UWORD cEmailConnectionProfile::GetConnectionProfileMessageSize() const
{
    return static_cast<UWORD>(GetConnectionProfileWithoutPasswordMessageSize() + PASSWORD_SIZE);
}

void cEmailConnectionProfile::PackConnectionProfileWithoutPasswordMessage(cTWNetMessage& message, int& offset) const
{
    auto text = [&](char const* field) {
        // Copies only the used part of the field and adds the NUL itself, so "abc" moves offset on
        // by 4.
        int const length = TextLength(field);
        std::memcpy(message.GetDataBuffer() + offset, field, static_cast<std::size_t>(length));
        message.SetDataBufferUBYTE(0, offset + length);
        offset += length + 1;
    };
    text(mSMTPServer);
    message.SetDataBufferUWORD(GetPort(), offset);
    offset += 2;
    message.SetDataBufferUBYTE(mConnectionType, offset++);
    message.SetDataBufferUBYTE(mAuthenticationType, offset++);
    text(mLoginName);
    text(mSenderAddress);
    text(mSenderName);
}

void cEmailConnectionProfile::PackConnectionProfileMessage(cTWNetMessage& message, int& offset) const
{
    PackConnectionProfileWithoutPasswordMessage(message, offset);
    std::memcpy(message.GetDataBuffer() + offset, mEncipheredPassword, PASSWORD_SIZE);
    offset += PASSWORD_SIZE;
}

bool cEmailConnectionProfile::UnPackConnectionProfileWithoutPasswordMessage(cTWNetMessage const& message, int& offset)
{
    return UnPack(message, offset, false);
}

bool cEmailConnectionProfile::UnPackConnectionProfileMessage(cTWNetMessage const& message, int& offset)
{
    return UnPack(message, offset, true);
}

bool cEmailConnectionProfile::UnPack(cTWNetMessage const& message, int& offset, bool withPassword)
{
    // Starting from the present profile is what lets the short form keep the enciphered password.
    cEmailConnectionProfile read(*this);
    int at = offset;
    auto text = [&](char* field) {
        // Must come before strlen, which would otherwise read past the message when no NUL
        // follows.
        if (!message.IsStringTerminated(at))
            return false;
        char const* wire = message.GetDataBufferString(at);
        std::size_t const length = std::strlen(wire);
        CopyText(field, wire);
        // Moves on by the length on the wire, not the length kept: a text of 300 bytes is cut to
        // 255 but advances by 301, so the next field is still found.
        at += static_cast<int>(length) + 1;
        return true;
    };
    // The 4 bytes are the port and the two types, which are then read without further checks.
    if (!text(read.mSMTPServer) || !message.HasBytes(at, 4))
        return false;
    UWORD const port = message.GetDataBufferUWORD(at);
    read.mPort[0] = static_cast<UBYTE>(port & 0xFF);
    read.mPort[1] = static_cast<UBYTE>(port >> 8);
    read.mConnectionType = message.GetDataBufferUBYTE(at + 2);
    read.mAuthenticationType = message.GetDataBufferUBYTE(at + 3);
    at += 4;
    if (!AreTypesKnown(read.mConnectionType, read.mAuthenticationType))
        return false;
    if (!text(read.mLoginName) || !text(read.mSenderAddress) || !text(read.mSenderName))
        return false;
    if (withPassword) {
        if (!message.HasBytes(at, PASSWORD_SIZE))
            return false;
        std::memcpy(read.mEncipheredPassword, message.GetDataBuffer() + at, PASSWORD_SIZE);
        at += PASSWORD_SIZE;
    }
    *this = read;
    // The caller's offset moves only on success, so it can go on reading directly behind the
    // profile.
    offset = at;
    return true;
}

// ---- cipher -------------------------------------------------------------------------------

struct cBlowfish::sContext
{
    blowfish_ctx ctx;
};

// The result of the keying is not returned here; IsKeyed tells whether it worked.
cBlowfish::cBlowfish() : mContext(std::make_unique<sContext>()) { InitBlowfish(); }

// Runs before the unique_ptr frees the context, so the key schedule is gone from the memory when
// it is released.
cBlowfish::~cBlowfish() { WipeBytes(&mContext->ctx, sizeof mContext->ctx); }

bool cBlowfish::InitialiseBlowfish(UBYTE const* key, int keyLength)
{
    // Cleared first, so that a refused key also stops the use of an earlier schedule.
    mKeyed = false;
    if (key == nullptr || keyLength < 1 || keyLength > BLOWFISH_MAX_KEY_SIZE)
        return false;
    // nettle keys with the bytes used cyclically like every Blowfish, and says when the key
    // gives a weak schedule, which it then refuses to use.
    mKeyed = blowfish_set_key(&mContext->ctx, static_cast<std::size_t>(keyLength), key) == 1;
    return mKeyed;
}

bool cBlowfish::InitBlowfish()
{
    std::array<UBYTE, KEY_SIZE> key = SharedKey();
    bool const keyed = InitialiseBlowfish(key.data(), KEY_SIZE);
    WipeBytes(key.data(), key.size());
    return keyed;
}

void cBlowfish::Blowfish_ECB(UBYTE const* input, UBYTE* output, bool encipher) const
{
    // An unkeyed context gives zeros instead of leaving output as it was, which for an in-place
    // call would be the input itself.
    if (!mKeyed) {
        std::memset(output, 0, BLOCK_SIZE);
        return;
    }
    if (encipher)
        blowfish_encrypt(&mContext->ctx, BLOCK_SIZE, output, input);
    else
        blowfish_decrypt(&mContext->ctx, BLOCK_SIZE, output, input);
}

void cBlowfish::Blowfish_ECB256(UBYTE const* input, UBYTE* output, bool encipher) const
{
    for (int i = 0; i < cEmailConnectionProfile::PASSWORD_SIZE; i += BLOCK_SIZE)
        Blowfish_ECB(input + i, output + i, encipher);
}

std::array<UBYTE, cBlowfish::KEY_SIZE> cBlowfish::SharedKey()
{
    static constexpr char hex[] = ZRX_EMAIL_CIPHER_KEY;
    // Two hex digits for each of 16 bytes and the closing NUL make 33 characters.
    static_assert(sizeof hex == 2 * KEY_SIZE + 1, "the shared key is 16 bytes");
    // fromRawData only refers to the literal, while fromHex allocates new bytes; those are the
    // ones wiped below.
    QByteArray bytes = QByteArray::fromHex(QByteArray::fromRawData(hex, 2 * KEY_SIZE));
    std::array<UBYTE, KEY_SIZE> key{};
    std::memcpy(key.data(), bytes.constData(), std::min<std::size_t>(KEY_SIZE, static_cast<std::size_t>(bytes.size())));
    WipeBytes(bytes.data(), static_cast<std::size_t>(bytes.size()));
    return key;
}

std::array<UBYTE, cEmailConnectionProfile::PASSWORD_SIZE> EncipherEmailPassword(QString const& password)
{
    std::array<UBYTE, cEmailConnectionProfile::PASSWORD_SIZE> block{};
    // Leaves room for the NUL. A password of 3 characters fills bytes 0 to 2, has its NUL at 3 and
    // filler from 4 on; longer ones are cut to 255 characters.
    int const length = std::min(password.size(), TEXT_MAX);
    for (int i = 0; i < length; ++i) {
        ushort const c = password.at(i).unicode();
        // Values up to 0xFF are Latin-1 and kept, so é stays 0xE9; the euro sign, 0x20AC, becomes
        // a question mark and cannot be recovered.
        block[i] = static_cast<UBYTE>(c <= 0xFF ? c : '?');
    }
    // Fresh filler makes two encipherings of a short password differ, so comparing cipher text
    // does not show whether two passwords are equal.
    QRandomGenerator* const random = QRandomGenerator::system();
    for (int i = length + 1; i < cEmailConnectionProfile::PASSWORD_SIZE; ++i)
        block[i] = static_cast<UBYTE>(random->generate() & 0xFF);
    block[length] = 0;
    // Comes after the filler loop, which also writes byte 255. At full length it is the same byte
    // as the NUL above.
    block[TEXT_MAX] = 0;
    std::array<UBYTE, cEmailConnectionProfile::PASSWORD_SIZE> enciphered{};
    cBlowfish cipher;
    cipher.Blowfish_ECB256(block.data(), enciphered.data(), true);
    WipeBytes(block.data(), block.size());
    return enciphered;
}

QString DecipherEmailPassword(UBYTE const* encipheredPassword)
{
    std::array<UBYTE, cEmailConnectionProfile::PASSWORD_SIZE> block{};
    cBlowfish cipher;
    cipher.Blowfish_ECB256(encipheredPassword, block.data(), false);
    // Without any NUL, end is the end of the block and all 256 bytes are taken. A cipher without a
    // key yields zeros and so an empty password.
    auto const end = std::find(block.begin(), block.end(), UBYTE(0));
    QString const password =
        QString::fromLatin1(reinterpret_cast<char const*>(block.data()), static_cast<int>(end - block.begin()));
    WipeBytes(block.data(), block.size());
    return password;
}

void WipeEmailPassword(QString& password)
{
    // Overwrites the characters in place first: emptying alone would leave them in freed
    // memory. A text still shared with another holder is that holder's to wipe (writing to it
    // here would only wipe a fresh copy).
    if (!password.isEmpty() && password.isDetached())
        WipeBytes(password.data(), static_cast<std::size_t>(password.size()) * sizeof(QChar));
    password.clear();
}

void WipeBytes(void* bytes, std::size_t count)
{
    volatile UBYTE* p = static_cast<volatile UBYTE*>(bytes);
    while (count-- > 0)
        *p++ = 0;
}
