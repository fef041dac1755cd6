// fuzz-links: UnitFirmware_Core
// Arbitrary bytes as the first block a TLS MIDI client sends: the login record, read against
// a profile table with profile 0 active and blank, profile 5 active with a password and every
// other one inactive. The reader never reads past the record; a record without a byte after
// the profile number, or with a number above 31, is malformed; and the answer depends on
// nothing beyond the password's end (its first 0 byte, or its 16th character).
#include "Common/Encryption.h"
#include "Common/UserProfile.h"
#include "UnitFirmware/Core/MIDI/TCPMidiServer.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition)
        abort();
}

unsigned int Code(char const* password)
{
    UBYTE block[16];
    std::memset(block, ' ', sizeof block);
    std::memcpy(block, password, std::strlen(password));
    return cEncryption::EncryptPassword(block);
}

cUserProfile Profile(int id)
{
    if (id == 0)
        return cUserProfile("Admin", "", Code(""), {true}, true);
    if (id == 5)
        return cUserProfile("Stage", "", Code("secret"), {false}, true);
    return cUserProfile("Other", "", Code(""), {false}, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    // The record in a buffer of exactly its size, so that a read past it is caught.
    QByteArray const record(reinterpret_cast<char const*>(data), int(size));
    cTCPMidiServer::eLoginResult const result = cTCPMidiServer::CheckLogin(record, Profile);
    bool const malformed = size < 2 || data[0] > cTCPMidiServer::HIGHEST_PROFILE;
    Check((result == cTCPMidiServer::LOGIN_MALFORMED) == malformed);
    if (malformed)
        return 0;
    if (result == cTCPMidiServer::LOGIN_ACCEPTED)
        Check(data[0] == 0 || data[0] == 5);

    // What follows the password's end changes nothing (a password that ends with the record
    // would grow).
    size_t end = 1;
    while (end < size && end <= size_t(cTCPMidiServer::PASSWORD_LENGTH) && data[end] != 0)
        ++end;
    if (end == size && end <= size_t(cTCPMidiServer::PASSWORD_LENGTH))
        return 0;
    QByteArray tail = record;
    for (size_t i = end; i < size_t(tail.size()); ++i)
        tail[int(i)] = char(tail[int(i)] ^ 0x5A);
    tail.append("trailing");
    if (end < size && data[end] == 0)
        tail[int(end)] = 0;
    Check(cTCPMidiServer::CheckLogin(tail, Profile) == result);
    return 0;
}
