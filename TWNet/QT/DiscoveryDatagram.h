#pragma once
// Unit discovery on the local network: ports, find strings and the readers of the three
// datagram kinds (announcement, find request, name reply). The readers need no socket, so
// they can be exercised on arbitrary bytes.
#include <QByteArray>
#include <QHostAddress>
#include <QString>

namespace nDiscovery {

// First field of an announcement, and the flag field of a find request of this generation.
inline constexpr char DISCOVERY_SENTINEL[] = "TW_UFV2";
inline constexpr char V2_FLAG[] = "V2";

// Announcements are broadcast to this port; the finder listens on it.
constexpr quint16 ANNOUNCEMENT_PORT = 51319;
// Find requests are broadcast to this port; an announcer that answers requests listens on it.
constexpr quint16 REQUEST_PORT = 51320;
// Announcer and finder tick.
constexpr int TICK_MS = 1000;
// Ticks a unit stays in the list after it was last heard.
constexpr int TICKS_TO_LIVE_WHEN_SEEN = 5;
// A new unit is ignored while the seen list holds more than SEEN_LIST_CAPACITY - 1 units.
constexpr int SEEN_LIST_CAPACITY = 256;

// The smallest datagram that can carry the four fields of an announcement: the sentinel and
// its zero byte, two empty fields with their zero bytes and at least one byte of info field.
constexpr int MIN_ANNOUNCEMENT_SIZE = 11;
// No discovery datagram of ours is bigger than one Ethernet frame's UDP payload; anything
// larger is not from a unit and is not looked at.
constexpr int MAX_DATAGRAM_SIZE = 1472;
// Datagrams handled per read before the event loop gets its turn again (the rest stay
// queued on the socket and are read on the next pass).
constexpr int MAX_DATAGRAMS_PER_READ = 64;
// The finder reads the announcement port this long after a datagram arrives, all that came
// meanwhile in one pass: with hundreds of units announcing, the application wakes a few times
// a second rather than once per announcement.
constexpr int ANNOUNCEMENT_READ_DELAY_MS = 100;
// Announcements the finder's socket can hold between two reads: a full list's worth of
// units announcing at once, with room to spare.
constexpr int ANNOUNCEMENT_RECEIVE_BUFFER_BYTES = 1 << 20;

// Find strings of this system.
extern const char* const PROCESSOR_FIND_STRING;   // "Brindlet Find"
extern const char* const RP1_FIND_STRING;         // "RP 1 Find"
extern const char* const RP6_FIND_STRING;         // "RP 6 Find"
extern const char* const RP8_FIND_STRING;         // "RP 8 Find"
extern const char* const GPIO_FIND_STRING;        // "KORD-8 Find"

enum eAnnouncementResult {
    eAnnouncementOK = 0,
    eAnnouncementTooShort,    // below MIN_ANNOUNCEMENT_SIZE
    eAnnouncementTooLong,     // above MAX_DATAGRAM_SIZE
    eAnnouncementNoSentinel,  // first field is not "TW_UFV2"
    eAnnouncementTruncated,   // ends before the fourth field (find string is filled in)
};

struct sAnnouncement {
    QString FindString;
    QString Name;
    QString Info;
};

// Reads one zero-terminated field at position, decoded as Latin-1, and moves position past
// its zero byte. A last field without a zero byte runs to the end of the datagram. Fails
// (false, position and text unchanged) when position is not inside the datagram.
bool TakeStringFromDatagram(const QByteArray& datagram, int& position, QString& text);

// Splits an announcement into its fields. Whether its find string is wanted is the
// caller's business.
eAnnouncementResult ParseAnnouncement(const QByteArray& datagram, sAnnouncement& announcement);

// The announcement bytes for the given texts (each in the local 8-bit encoding).
QByteArray MakeAnnouncement(const QString& findString, const QString& unitName, const QString& info);

// Name reply: the unit name up to the first zero byte (or the whole datagram), Latin-1.
// False for an empty or oversized datagram.
bool ParseNameReply(const QByteArray& datagram, QString& unitName);
QByteArray MakeNameReply(const QString& unitName);

// True for the one form of request an announcer answers: exactly the bytes of its own
// find string, without terminator.
bool IsLegacyRequestFor(const QByteArray& datagram, const QString& findString);
// True when the find string is one of those that older products only understand in the
// unterminated request form.
bool IsLegacyFindString(const QString& findString);
// The find request for a find string: legacy form or "find string", 0, "V2", 0.
QByteArray MakeFindRequest(const QString& findString);

// A datagram's sender as a plain IPv4 address when it came in on a dual-stack socket as an
// IPv4-mapped IPv6 address; any other address unchanged.
QHostAddress PlainSenderAddress(const QHostAddress& address);

// Keeps a peer that floods a port with junk from flooding the log as well: at most
// MAX_COMPLAINTS_PER_TICK complaints are let through per tick, the rest are counted.
class cDatagramComplaints
{
public:
    static constexpr int MAX_COMPLAINTS_PER_TICK = 10;
    // True when this complaint may be logged.
    bool Allow();
    // Ends a tick: logs how many complaints were held back, if any, and starts afresh.
    void Tick(const char* who);

private:
    int mLogged = 0;
    int mSuppressed = 0;
};

} // namespace nDiscovery
