#pragma once
// How the unit reaches its SMTP server (server, port, login, enciphered password, sender,
// connection and authentication type), with the two forms it travels in between application
// and unit, and the Blowfish cipher that keeps its password out of plain sight.
//
// The record's layout is also the layout of the unit's stored copy, so it must not change.
// The password is only ever held enciphered: 256 bytes of Blowfish cipher text of a block
// holding the password, a NUL and filler. The key is shared by every program and unit; it
// obfuscates the password on the wire and in the store, it does not protect it from anyone
// who has the program.
#include "TWNet/Core/TWNetTypes.h"

#include <QString>
#include <QVector>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

class cTWNetMessage;

class cEmailConnectionProfile
{
public:
    static constexpr int TEXT_SIZE = 256;      // 255 bytes and the NUL
    static constexpr int PASSWORD_SIZE = 256;  // the enciphered block
    static constexpr int STORED_SIZE = 1284;
    static constexpr UWORD DEFAULT_PORT = 465;
    // Connection types (the SMTP client's) and authentication types.
    static constexpr UBYTE CONNECTION_TCP = 0;
    static constexpr UBYTE CONNECTION_VEV = 1;
    static constexpr UBYTE CONNECTION_TLS = 2;
    static constexpr UBYTE AUTH_PLAIN = 0;
    static constexpr UBYTE AUTH_LOGIN = 1;

    // Texts are cut to 255 bytes; a null password gives the enciphered empty password.
    cEmailConnectionProfile(char const* smtpServer = "", UWORD port = DEFAULT_PORT, char const* loginName = "",
                            UBYTE const* encipheredPassword = nullptr, char const* senderAddress = "",
                            char const* senderName = "", UBYTE connectionType = CONNECTION_TCP,
                            UBYTE authenticationType = AUTH_PLAIN);
    cEmailConnectionProfile(cEmailConnectionProfile const&) = default;
    cEmailConnectionProfile& operator=(cEmailConnectionProfile const&) = default;

    char const* GetSMTPServer() const { return mSMTPServer; }
    UWORD GetPort() const;
    char const* GetLoginName() const { return mLoginName; }
    UBYTE const* GetEncipheredPassword() const { return mEncipheredPassword; }
    UBYTE GetConnectionType() const { return mConnectionType; }
    UBYTE GetAuthenticationType() const { return mAuthenticationType; }
    char const* GetSenderAddress() const { return mSenderAddress; }
    char const* GetSenderName() const { return mSenderName; }
    QVector<unsigned char> GetSMTPServerPasswordQVector() const;

    // Whether both type bytes name a known connection and authentication; a profile from the
    // network or the store that does not is refused.
    static bool AreTypesKnown(UBYTE connectionType, UBYTE authenticationType);

    // The stored layout (1,284 bytes, port little-endian). Reading forces every text to end
    // within its field and refuses unknown types (then the profile is left as it was).
    void ToStored(UBYTE* stored) const;
    bool FromStored(UBYTE const* stored);

    // The short form: server, port (big-endian), connection type, authentication type, login
    // name, sender address, sender name, each text with its NUL. The full form adds the 256
    // enciphered password bytes. Packing writes from offset on (the caller has sized the
    // message) and leaves offset behind what it wrote.
    UWORD GetConnectionProfileWithoutPasswordMessageSize() const;
    UWORD GetConnectionProfileMessageSize() const;
    void PackConnectionProfileWithoutPasswordMessage(cTWNetMessage& message, int& offset) const;
    void PackConnectionProfileMessage(cTWNetMessage& message, int& offset) const;
    // Reading a peer's message: every text must end and every field lie within the message's
    // length, and the two types must be known; otherwise the profile and offset stay as they
    // were and the result is false. A text longer than 255 bytes keeps its first 255, and
    // reading goes on behind its NUL on the wire. The short form keeps the enciphered password.
    bool UnPackConnectionProfileWithoutPasswordMessage(cTWNetMessage const& message, int& offset);
    bool UnPackConnectionProfileMessage(cTWNetMessage const& message, int& offset);

private:
    bool UnPack(cTWNetMessage const& message, int& offset, bool withPassword);

    // The stored layout, field for field.
    char mSMTPServer[TEXT_SIZE];
    UBYTE mPort[2];  // little-endian
    char mLoginName[TEXT_SIZE];
    UBYTE mEncipheredPassword[PASSWORD_SIZE];
    UBYTE mConnectionType;
    UBYTE mAuthenticationType;
    char mSenderAddress[TEXT_SIZE];
    char mSenderName[TEXT_SIZE];

    friend struct sEmailConnectionProfileLayout;
};

// Blowfish (16 rounds, ECB over 8-byte blocks, big-endian halves as the published test vectors
// have them) from nettle. Each object is one context: whoever enciphers or deciphers makes its
// own, so the application's page and an in-process unit's sender never share a key schedule.
// The schedule is wiped when the object goes.
class cBlowfish
{
public:
    static constexpr int BLOCK_SIZE = 8;
    static constexpr int KEY_SIZE = 16;

    // Keyed with the shared key.
    cBlowfish();
    ~cBlowfish();
    cBlowfish(cBlowfish const&) = delete;
    cBlowfish& operator=(cBlowfish const&) = delete;

    // The standard key schedule over keyLength bytes (used cyclically). False for a key that
    // nettle finds weak or a length outside 1-56; the context then enciphers nothing.
    bool InitialiseBlowfish(UBYTE const* key, int keyLength);
    // Keys the context with the shared key.
    bool InitBlowfish();
    // One 8-byte block; encipher true enciphers, false deciphers. Input and output may be one.
    void Blowfish_ECB(UBYTE const* input, UBYTE* output, bool encipher) const;
    // 256 bytes as 32 independent blocks.
    void Blowfish_ECB256(UBYTE const* input, UBYTE* output, bool encipher) const;
    bool IsKeyed() const { return mKeyed; }

    // The shared key, from the build setting.
    static std::array<UBYTE, KEY_SIZE> SharedKey();

private:
    struct sContext;
    std::unique_ptr<sContext> mContext;
    bool mKeyed = false;
};

// The enciphered 256-byte block of a password: its Latin-1 bytes (at most 255), a NUL, fresh
// random filler and a NUL at byte 255. The plain block is wiped before returning.
std::array<UBYTE, cEmailConnectionProfile::PASSWORD_SIZE> EncipherEmailPassword(QString const& password);
// The password behind an enciphered block: the bytes before the first NUL, one Latin-1
// character each. The caller wipes the result after use (WipeEmailPassword).
QString DecipherEmailPassword(UBYTE const* encipheredPassword);
// Overwrites a deciphered password in place and empties it.
void WipeEmailPassword(QString& password);
// Overwrites bytes so that the compiler cannot drop the stores.
void WipeBytes(void* bytes, std::size_t count);
