// fuzz-links: UnitFirmware_Core Mail
// Arbitrary bytes into what the unit reads from peers for its mail: an SMTP server's reply
// lines through the client's reply reader, and the e-mail connection profile in its two wire
// forms and its stored layout. The first byte picks the reader. A reply's code stays a
// three-digit number and only an over-long reply is refused; a profile read is whole (texts
// end within their fields, types known, the offset within the message) and packs back to
// what was read, and a refused one is left as it was.
#include "Mail/SmtpClient.h"
#include "Mail/SmtpReplyReader.h"
#include "TWNet/Core/TWNetMessage.h"
#include "FuzzMessage.h"
#include "TWNet/Core/Trace.h"
#include "UnitFirmware/Core/Services/EmailConnectionProfile.h"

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

bool Same(cEmailConnectionProfile const& a, cEmailConnectionProfile const& b)
{
    UBYTE sa[cEmailConnectionProfile::STORED_SIZE];
    UBYTE sb[cEmailConnectionProfile::STORED_SIZE];
    a.ToStored(sa);
    b.ToStored(sb);
    return memcmp(sa, sb, sizeof sa) == 0;
}

void CheckWhole(cEmailConnectionProfile const& p)
{
    Check(strnlen(p.GetSMTPServer(), 256) <= 255 && strnlen(p.GetLoginName(), 256) <= 255);
    Check(strnlen(p.GetSenderAddress(), 256) <= 255 && strnlen(p.GetSenderName(), 256) <= 255);
    Check(cEmailConnectionProfile::AreTypesKnown(p.GetConnectionType(), p.GetAuthenticationType()));
}

void Replies(uint8_t const* data, size_t size)
{
    SmtpReplyReader reader;
    QByteArray const bytes(reinterpret_cast<char const*>(data), static_cast<int>(size));
    int start = 0;
    while (start < bytes.size()) {
        int end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size() - 1;
        QByteArray const line = bytes.mid(start, end - start + 1);
        start = end + 1;
        int const before = reader.bytes();
        SmtpReplyReader::Result const r = reader.takeLine(line);
        Check(reader.code() >= 0 && reader.code() <= 999);
        Check(reader.bytes() == before + line.size());
        Check((r == SmtpReplyReader::TooLong) == (reader.bytes() > SmtpReplyReader::MAX_REPLY_BYTES));
        if (r != SmtpReplyReader::Continues)
            reader.reset();
    }
    // The text after DATA: CR LF line ends only, and no line that begins with a lone ".".
    QByteArray const sent = SmtpClient::dataText(QString::fromUtf8(bytes));
    for (int i = 0; i < sent.size(); ++i) {
        if (sent.at(i) == '\n')
            Check(i > 0 && sent.at(i - 1) == '\r');
        if (sent.at(i) == '\r')
            Check(i + 1 < sent.size() && sent.at(i + 1) == '\n');
    }
    Check(!sent.startsWith(".") || sent.startsWith(".."));
    Check(!sent.contains("\r\n.\r\n"));
}

void Profile(uint8_t const* data, size_t size, bool withPassword)
{
    cTWNetMessage const m = FuzzMessage(data, size);
    cEmailConnectionProfile const before("before.test", 25, "l", nullptr, "s", "n", 1, 1);
    cEmailConnectionProfile p = before;
    int offset = 0;
    bool const read = withPassword ? p.UnPackConnectionProfileMessage(m, offset)
                                   : p.UnPackConnectionProfileWithoutPasswordMessage(m, offset);
    if (!read) {
        Check(offset == 0 && Same(p, before));
        return;
    }
    Check(offset > 0 && offset <= m.GetLength());
    CheckWhole(p);
    cTWNetMessage out;
    out.SetLength(withPassword ? p.GetConnectionProfileMessageSize() : p.GetConnectionProfileWithoutPasswordMessageSize());
    int packed = 0;
    if (withPassword)
        p.PackConnectionProfileMessage(out, packed);
    else
        p.PackConnectionProfileWithoutPasswordMessage(out, packed);
    Check(packed == out.GetLength());
    cEmailConnectionProfile again = before;
    int o = 0;
    Check(withPassword ? again.UnPackConnectionProfileMessage(out, o)
                       : again.UnPackConnectionProfileWithoutPasswordMessage(out, o));
    Check(Same(again, p));
}

void Stored(uint8_t const* data, size_t size)
{
    UBYTE stored[cEmailConnectionProfile::STORED_SIZE] = {};
    memcpy(stored, data, size < sizeof stored ? size : sizeof stored);
    cEmailConnectionProfile const before;
    cEmailConnectionProfile p = before;
    if (p.FromStored(stored))
        CheckWhole(p);
    else
        Check(Same(p, before));
    (void)DecipherEmailPassword(stored + 514);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cNullEventLogger logger;
    static bool const installed = (cEventLogger::SetInstance(&logger), true);
    (void)installed;
    if (size < 1)
        return 0;
    uint8_t const which = data[0] % 4;
    ++data;
    --size;
    switch (which) {
    case 0:
        Replies(data, size);
        break;
    case 1:
        Profile(data, size, true);
        break;
    case 2:
        Profile(data, size, false);
        break;
    default:
        Stored(data, size);
        break;
    }
    return 0;
}
