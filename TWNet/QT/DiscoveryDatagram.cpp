/*
 * Builds and reads the byte layouts exchanged during discovery. Texts travel as zero-terminated
 * fields: MakeAnnouncement writes four of them, and ParseAnnouncement takes them back in the same
 * order through TakeStringFromDatagram, which advances a shared position. Find requests have two
 * forms, chosen by a table lookup, and just the unterminated one passes IsLegacyRequestFor. The
 * complaint counter limits log lines between two calls of Tick, so its owner has to call that
 * regularly.
 */
#include "DiscoveryDatagram.h"

#include "TWNet/Core/Trace.h"

#include <cstring>

namespace nDiscovery {

const char* const PROCESSOR_FIND_STRING = "Brindlet Find";
const char* const RP1_FIND_STRING = "RP 1 Find";
const char* const RP6_FIND_STRING = "RP 6 Find";
const char* const RP8_FIND_STRING = "RP 8 Find";
const char* const GPIO_FIND_STRING = "KORD-8 Find";

namespace {
// A listed string makes MakeFindRequest send the bare text. PROCESSOR_FIND_STRING is not in the
// list, so its requests carry the V2 flag.
const char* const LEGACY_FIND_STRINGS[] = {
    "WQ Find", "RP 1 Find", "RP 6 Find", "RP 8 Find", "KORD-8 Find",
    "LW Find", "N 1 Find",  "N 6 Find",  "N 8 Find",  "F88GPIO Find",
};
} // namespace

bool TakeStringFromDatagram(const QByteArray& datagram, int& position, QString& text)
{
    const int size = datagram.size();
    if (position < 0 || position >= size)
        return false;
    const char* begin = datagram.constData() + position;
    const void* zero = memchr(begin, 0, static_cast<size_t>(size - position));
    const int length = zero ? static_cast<int>(static_cast<const char*>(zero) - begin) : size - position;
    text = QString::fromLatin1(begin, length);
    // With a terminator the next field starts one byte after it: the sentinel's 7 characters move
    // position from 0 to 8. Without one, position becomes size, so the next call fails.
    position = zero ? position + length + 1 : size;
    return true;
}

eAnnouncementResult ParseAnnouncement(const QByteArray& datagram, sAnnouncement& announcement)
{
    if (datagram.size() < MIN_ANNOUNCEMENT_SIZE)
        return eAnnouncementTooShort;
    if (datagram.size() > MAX_DATAGRAM_SIZE)
        return eAnnouncementTooLong;

    int position = 0;
    QString sentinel;
    if (!TakeStringFromDatagram(datagram, position, sentinel) || sentinel != QLatin1String(DISCOVERY_SENTINEL))
        return eAnnouncementNoSentinel;
    // Fields go straight into the caller's struct, so a truncated result leaves those already read
    // overwritten and the rest as they were.
    if (!TakeStringFromDatagram(datagram, position, announcement.FindString))
        return eAnnouncementTruncated;
    if (!TakeStringFromDatagram(datagram, position, announcement.Name))
        return eAnnouncementTruncated;
    if (!TakeStringFromDatagram(datagram, position, announcement.Info))
        return eAnnouncementTruncated;
    return eAnnouncementOK;
}

QByteArray MakeAnnouncement(const QString& findString, const QString& unitName, const QString& info)
{
    const QByteArray find = findString.toLocal8Bit();
    const QByteArray name = unitName.toLocal8Bit();
    const QByteArray text = info.toLocal8Bit();
    QByteArray datagram;
    datagram.reserve(static_cast<int>(strlen(DISCOVERY_SENTINEL)) + find.size() + name.size() + text.size() + 4);
    datagram.append(DISCOVERY_SENTINEL);
    datagram.append('\0');
    datagram.append(find);
    datagram.append('\0');
    datagram.append(name);
    datagram.append('\0');
    datagram.append(text);
    datagram.append('\0');
    return datagram;
}

bool ParseNameReply(const QByteArray& datagram, QString& unitName)
{
    if (datagram.isEmpty() || datagram.size() > MAX_DATAGRAM_SIZE)
        return false;
    const int zero = datagram.indexOf('\0');
    unitName = QString::fromLatin1(datagram.constData(), zero < 0 ? datagram.size() : zero);
    return true;
}

QByteArray MakeNameReply(const QString& unitName)
{
    QByteArray reply = unitName.toLatin1();
    reply.append('\0');
    return reply;
}

bool IsLegacyRequestFor(const QByteArray& datagram, const QString& findString)
{
    if (datagram.isEmpty() || datagram.size() > MAX_DATAGRAM_SIZE)
        return false;
    const int zero = datagram.indexOf('\0');
    const QString text = QString::fromLatin1(datagram.constData(), zero < 0 ? datagram.size() : zero);
    // The size test turns down text with anything after it: "RP 1 Find" is 9 bytes, with a
    // terminator 10 and with the V2 flag 13, though the text compares equal in all three.
    return text == findString && datagram.size() == findString.size();
}

bool IsLegacyFindString(const QString& findString)
{
    for (const char* legacy : LEGACY_FIND_STRINGS) {
        if (findString == QLatin1String(legacy))
            return true;
    }
    return false;
}

QByteArray MakeFindRequest(const QString& findString)
{
    QByteArray request = findString.toLocal8Bit();
    if (IsLegacyFindString(findString))
        return request;
    request.append('\0');
    request.append(V2_FLAG);
    request.append('\0');
    return request;
}

QHostAddress PlainSenderAddress(const QHostAddress& address)
{
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return address;
    const Q_IPV6ADDR a6 = address.toIPv6Address();
    for (int i = 0; i < 10; ++i) {
        if (a6[i] != 0)
            return address;
    }
    if (a6[10] != 0xff || a6[11] != 0xff)
        return address;
    // The casts widen each byte before the shift; a byte of 128 or more moved 24 places as an int
    // would reach the sign bit. Bytes 1, 2, 3, 4 give 0x01020304.
    const quint32 v4 = (quint32(a6[12]) << 24) | (quint32(a6[13]) << 16) | (quint32(a6[14]) << 8) | quint32(a6[15]);
    return QHostAddress(v4);
}

bool cDatagramComplaints::Allow()
{
    // Of 25 complaints in one tick, 10 return true and 15 are only counted, which Tick then
    // reports as one line.
    if (mLogged < MAX_COMPLAINTS_PER_TICK) {
        ++mLogged;
        return true;
    }
    ++mSuppressed;
    return false;
}

void cDatagramComplaints::Tick(const char* who)
{
    if (mSuppressed > 0)
        TRACE_ERR("%s - %d further malformed discovery datagrams ignored", who, mSuppressed);
    mLogged = 0;
    mSuppressed = 0;
}

} // namespace nDiscovery
