// Unit discovery: the datagram readers, the passive finder over a real socket on the
// announcement port, and (in the private namespace only) the announcer and the active finder.
#include "LogCapture.h"
#include "PrivateNetns.h"

#include "TWNet/Core/Trace.h"
#include "TWNet/QT/DiscoveryDatagram.h"
#include "TWNet/QT/FindMe.h"
#include "TWNet/QT/UnitFinder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <memory>

namespace test_discovery {

using namespace nDiscovery;

namespace {

// The size is passed because these texts contain NULs; a plain conversion from a C string would
// stop at the first one.
QByteArray Bytes(const char* data, int size) { return QByteArray(data, size); }

// Sends datagrams to the announcement port on 127.0.0.1, from the given local address.
void SendTo(quint16 port, const QByteArray& datagram, const char* from = "127.0.0.1")
{
    // A fresh socket per datagram lets the caller choose the sender's address, which is part of
    // what identifies a unit. Port 0 takes any free port. A failing ASSERT leaves just this
    // helper, and the calling test runs on.
    QUdpSocket socket;
    ASSERT_TRUE(socket.bind(QHostAddress(QString::fromLatin1(from)), 0));
    ASSERT_EQ(socket.writeDatagram(datagram, QHostAddress::LocalHost, port), datagram.size());
}

void Announce(const QByteArray& datagram, const char* from = "127.0.0.1")
{
    SendTo(ANNOUNCEMENT_PORT, datagram, from);
}

QByteArray Announcement(const char* name, const char* info = "{}", const char* findString = PROCESSOR_FIND_STRING)
{
    return MakeAnnouncement(QString::fromLatin1(findString), QString::fromLatin1(name), QString::fromLatin1(info));
}

// Loopback delivery is immediate, so the datagrams just sent are waiting on the socket.
void Receive(cMultiUnitFinder& finder) { finder.DiscoveryPortUDPRead(); }

void Ticks(cMultiUnitFinder& finder, int n)
{
    for (int i = 0; i < n; ++i)
        finder.TimerFired();
}

} // namespace

// ---------------------------------------------------------------------------------------
// The readers, on bytes alone.

TEST(DiscoveryDatagram, AnnouncementLayoutIsFourTerminatedTexts)
{
    const QByteArray datagram = MakeAnnouncement("Brindlet Find", "Lobby", "{x}");
    EXPECT_EQ(datagram, Bytes("TW_UFV2\0Brindlet Find\0Lobby\0{x}\0", 32));
    // The 11 is the sentinel's 7 characters plus four terminators, one behind each text: 13 + 5 +
    // 3 + 11 = 32.
    EXPECT_EQ(datagram.size(), 13 + 5 + 3 + 11);

    sAnnouncement a;
    ASSERT_EQ(ParseAnnouncement(datagram, a), eAnnouncementOK);
    EXPECT_EQ(a.FindString, "Brindlet Find");
    EXPECT_EQ(a.Name, "Lobby");
    EXPECT_EQ(a.Info, "{x}");
}

TEST(DiscoveryDatagram, AnnouncementCases)
{
    struct sCase {
        const char* what;
        QByteArray datagram;
        eAnnouncementResult result;
        const char* name;
        const char* info;
    };
    // The prefix is 8 + 2 + 2 = 12 bytes, so this datagram is 12 bytes over the limit while the
    // next one meets it exactly.
    const QByteArray huge = Bytes("TW_UFV2\0F\0N\0", 12) + QByteArray(MAX_DATAGRAM_SIZE, 'i');
    const QByteArray largest = Bytes("TW_UFV2\0F\0N\0", 12) + QByteArray(MAX_DATAGRAM_SIZE - 12, 'i');
    // The shortest valid datagram is 11 bytes: the sentinel with its NUL (8) and three empty texts
    // of one NUL each. The info text may lack its terminator, but it must not be absent: after
    // "Lobby" and its NUL, one more byte decides between truncated and OK.
    const sCase cases[] = {
        {"info missing, name terminated", Bytes("TW_UFV2\0Brindlet Find\0Lobby\0", 28), eAnnouncementTruncated, "", ""},
        {"info missing, name unterminated", Bytes("TW_UFV2\0Brindlet Find\0Lobby", 27), eAnnouncementTruncated, "", ""},
        {"empty info and its terminator", Bytes("TW_UFV2\0Brindlet Find\0Lobby\0\0", 29), eAnnouncementOK, "Lobby", ""},
        {"info without terminator", Bytes("TW_UFV2\0Brindlet Find\0Lobby\0abc", 31), eAnnouncementOK, "Lobby", "abc"},
        {"bytes after the fourth field", Bytes("TW_UFV2\0Brindlet Find\0Lobby\0abc\0junk\0", 37), eAnnouncementOK, "Lobby", "abc"},
        {"smallest possible", Bytes("TW_UFV2\0\0\0\0", 11), eAnnouncementOK, "", ""},
        {"Latin-1 decoding", Bytes("TW_UFV2\0F\0Caf\xe9\0i\0", 17), eAnnouncementOK, "Caf\xc3\xa9", "i"},
        {"wrong sentinel", Bytes("TW_UFV1\0Brindlet Find\0Lobby\0abc\0", 32), eAnnouncementNoSentinel, "", ""},
        {"sentinel not first", Bytes("\0TW_UFV2\0Brindlet Find\0Lobby\0abc\0", 33), eAnnouncementNoSentinel, "", ""},
        {"sentinel longer", Bytes("TW_UFV23\0Brindlet Find\0Lobby\0abc\0", 33), eAnnouncementNoSentinel, "", ""},
        {"empty", QByteArray(), eAnnouncementTooShort, "", ""},
        {"sentinel alone", Bytes("TW_UFV2\0", 8), eAnnouncementTooShort, "", ""},
        {"one byte short", Bytes("TW_UFV2\0\0\0", 10), eAnnouncementTooShort, "", ""},
        {"largest accepted", largest, eAnnouncementOK, "N", nullptr},
        {"oversized", huge, eAnnouncementTooLong, "", ""},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        sAnnouncement a;
        const eAnnouncementResult result = ParseAnnouncement(c.datagram, a);
        EXPECT_EQ(result, c.result);
        // The parsed texts are compared only after a success. A null info, used for the largest
        // datagram, skips the comparison of that long text.
        if (result == eAnnouncementOK) {
            EXPECT_EQ(a.Name, QString::fromUtf8(c.name));
            if (c.info) {
                EXPECT_EQ(a.Info, QString::fromUtf8(c.info));
            }
        }
    }
}

TEST(DiscoveryDatagram, FieldReaderMovesPastEachTerminator)
{
    // "ab" ends at the NUL at index 2, so the next read starts at 3. The NUL there yields an empty
    // text and moves on to 4. "c" has no terminator and runs to the end, 5. From there the reader
    // returns false and leaves both position and text as they were; a negative start or one past
    // the end is refused as well.
    const QByteArray datagram = Bytes("ab\0\0c", 5);
    int position = 0;
    QString text;
    ASSERT_TRUE(cMultiUnitFinder::TakeStringFromDatagram(datagram, position, text));
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(position, 3);
    ASSERT_TRUE(cMultiUnitFinder::TakeStringFromDatagram(datagram, position, text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(position, 4);
    ASSERT_TRUE(cMultiUnitFinder::TakeStringFromDatagram(datagram, position, text));
    EXPECT_EQ(text, "c");
    EXPECT_EQ(position, 5);
    EXPECT_FALSE(cMultiUnitFinder::TakeStringFromDatagram(datagram, position, text));
    EXPECT_EQ(position, 5);
    EXPECT_EQ(text, "c");
    int outside = -1;
    EXPECT_FALSE(cMultiUnitFinder::TakeStringFromDatagram(datagram, outside, text));
    outside = 99;
    EXPECT_FALSE(cMultiUnitFinder::TakeStringFromDatagram(datagram, outside, text));
}

TEST(DiscoveryDatagram, RequestsAndNameReplies)
{
    // Legacy request forms are the bare find string; every other string gets the V2 form.
    for (const char* legacy : {"WQ Find", "RP 1 Find", "RP 6 Find", "RP 8 Find", "KORD-8 Find", "LW Find",
                               "N 1 Find", "N 6 Find", "N 8 Find", "F88GPIO Find"}) {
        SCOPED_TRACE(legacy);
        EXPECT_TRUE(IsLegacyFindString(legacy));
        EXPECT_EQ(MakeFindRequest(legacy), QByteArray(legacy));
    }
    // The match is case-sensitive, so the lower-case spelling does not count as legacy.
    EXPECT_FALSE(IsLegacyFindString("rp 1 find"));
    // 13 characters, a NUL, "V2" and a NUL give 17 bytes.
    EXPECT_EQ(MakeFindRequest("Brindlet Find"), Bytes("Brindlet Find\0V2\0", 17));

    // An announcer answers only the exact bytes of its own find string.
    EXPECT_TRUE(IsLegacyRequestFor("Brindlet Find", "Brindlet Find"));
    EXPECT_FALSE(IsLegacyRequestFor(MakeFindRequest("Brindlet Find"), "Brindlet Find"));
    // One trailing NUL is enough to spoil the match.
    EXPECT_FALSE(IsLegacyRequestFor(Bytes("Brindlet Find\0", 14), "Brindlet Find"));
    EXPECT_FALSE(IsLegacyRequestFor("Brindlet Fin", "Brindlet Find"));
    EXPECT_FALSE(IsLegacyRequestFor("RP 8 Find", "Brindlet Find"));
    // An empty request is refused even when the find string is empty too, where a bare comparison
    // would match.
    EXPECT_FALSE(IsLegacyRequestFor(QByteArray(), ""));

    EXPECT_EQ(MakeNameReply("Lobby"), Bytes("Lobby\0", 6));
    // The name ends at the first NUL or, without one, at the end of the datagram; whatever follows
    // the NUL is ignored.
    QString name;
    EXPECT_TRUE(ParseNameReply(Bytes("Lobby\0tail", 10), name));
    EXPECT_EQ(name, "Lobby");
    EXPECT_TRUE(ParseNameReply("Hall", name));
    EXPECT_EQ(name, "Hall");
    // A refused reply, here an empty one and one a byte over the limit, must leave the caller's
    // name alone.
    name = "unchanged";
    EXPECT_FALSE(ParseNameReply(QByteArray(), name));
    EXPECT_FALSE(ParseNameReply(QByteArray(MAX_DATAGRAM_SIZE + 1, 'n'), name));
    EXPECT_EQ(name, "unchanged");
}

TEST(DiscoveryDatagram, SenderAddressOfDualStackSocketIsPlainIPv4)
{
    // A dual-stack socket reports IPv4 senders in the mapped form ::ffff:a.b.c.d. That form is
    // unwrapped, while real IPv6 addresses such as fe80::1 and ::1 pass through unchanged.
    EXPECT_EQ(PlainSenderAddress(QHostAddress("::ffff:192.168.1.20")), QHostAddress("192.168.1.20"));
    EXPECT_EQ(PlainSenderAddress(QHostAddress("::ffff:192.168.1.20")).toString(), "192.168.1.20");
    EXPECT_EQ(PlainSenderAddress(QHostAddress("10.0.0.1")).toString(), "10.0.0.1");
    EXPECT_EQ(PlainSenderAddress(QHostAddress("fe80::1")).toString(), "fe80::1");
    EXPECT_EQ(PlainSenderAddress(QHostAddress("::1")).toString(), "::1");
}

TEST(DiscoveryInfo, ProcessorInfoTextPerUnitType)
{
    EXPECT_EQ(cFindMe::UnitInfoText(1),
              R"({"V":["1","3","1"], "N":"ZRX-64", "REV":" - Rev. 76070", "T":"ZRX-64-Unit"})");
    EXPECT_EQ(cFindMe::UnitInfoText(2),
              R"({"V":["1","3","1"], "N":"ZRX-32", "REV":" - Rev. 76070", "T":"ZRX-32-Unit"})");
    EXPECT_EQ(cFindMe::UnitInfoText(3),
              R"({"V":["1","3","1"], "N":"ZRX-16", "REV":" - Rev. 76070", "T":"ZRX-16-Unit"})");

    // The application reads the version digits at fixed positions.
    const QString info = cFindMe::UnitInfoText(2);
    // The text starts with {"V":["1","3","1"], which puts the digits at 7, 11 and 15. Extra
    // spacing or a two-digit version would shift them.
    EXPECT_EQ(info.at(7), '1');
    EXPECT_EQ(info.at(11), '3');
    EXPECT_EQ(info.at(15), '1');

    cLogCapture logger;
    // Types outside 1 to 3 still give a complete text, with Error as name and type, and log
    // exactly one error per call.
    for (int type : {0, 4, -1}) {
        SCOPED_TRACE(type);
        logger.Clear();
        EXPECT_EQ(cFindMe::UnitInfoText(type),
                  R"({"V":["1","3","1"], "N":"Error", "REV":" - Rev. 76070", "T":"Error"})");
        const QStringList errors = logger.Errors();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().contains("Unknown unit type!")) << errors.first().toStdString();
    }
}

// ---------------------------------------------------------------------------------------
// The passive finder, on the real announcement port. Ticks are driven by hand.

class PassiveFinder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFinder.IsBound());
        mFinder.StartFindingUnits(PROCESSOR_FIND_STRING, false);
    }

    // Declared before the spies because their initialisers take its address; members are built in
    // declaration order and destroyed in reverse.
    cMultiUnitFinder mFinder{nullptr, 0};
    QSignalSpy mFound{&mFinder, &cMultiUnitFinder::UnitFound};
    QSignalSpy mLost{&mFinder, &cMultiUnitFinder::UnitLost};
};

TEST_F(PassiveFinder, AnnouncedUnitIsListedAndAgesOutOnFifthSilentTick)
{
    const QString info = cFindMe::UnitInfoText(1);
    Announce(MakeAnnouncement(PROCESSOR_FIND_STRING, "Lobby", info));
    // This first announcement travels through the event loop. The later ones are read directly
    // with Receive(), so they need no waiting.
    ASSERT_TRUE(mFound.wait(2000));   // through readyRead
    ASSERT_EQ(mFound.size(), 1);
    const sUnit found = mFound.at(0).at(0).value<sUnit>();
    EXPECT_EQ(found.Address.toString(), "127.0.0.1");
    EXPECT_EQ(found.Name, "Lobby");
    EXPECT_EQ(found.FindString, PROCESSOR_FIND_STRING);
    EXPECT_EQ(found.Info, info);

    // The same unit has to be reachable through the full list, the list per find string and the
    // lookup by name; a different name or find string gives an empty list or a null address.
    const QList<sUnit> all = mFinder.GetFoundUnits();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.at(0).Info, info);
    EXPECT_EQ(mFinder.GetFoundUnitsOfFindString(PROCESSOR_FIND_STRING).size(), 1);
    EXPECT_TRUE(mFinder.GetFoundUnitsOfFindString(RP1_FIND_STRING).isEmpty());
    EXPECT_EQ(mFinder.GetHostAddressByUnitName(PROCESSOR_FIND_STRING, "Lobby"), QHostAddress("127.0.0.1"));
    EXPECT_TRUE(mFinder.GetHostAddressByUnitName(PROCESSOR_FIND_STRING, "Hall").isNull());
    EXPECT_TRUE(mFinder.GetHostAddressByUnitName(RP1_FIND_STRING, "Lobby").isNull());

    // Re-announcing resets the countdown and reports nothing new.
    Ticks(mFinder, 4);
    Announce(MakeAnnouncement(PROCESSOR_FIND_STRING, "Lobby", info));
    Receive(mFinder);
    // Eight ticks have now passed since the unit was found, yet it is still listed: the
    // announcement in the middle started the count again, and just four of the ticks were silent.
    Ticks(mFinder, 4);
    EXPECT_EQ(mFound.size(), 1);
    EXPECT_EQ(mLost.size(), 0);
    EXPECT_EQ(mFinder.GetFoundUnits().size(), 1);

    // The fifth silent tick in a row is the one that drops the unit.
    Ticks(mFinder, 1);
    ASSERT_EQ(mLost.size(), 1);
    EXPECT_EQ(mLost.at(0).at(0).value<sUnit>().Name, "Lobby");
    EXPECT_TRUE(mFinder.GetFoundUnits().isEmpty());

    // A lost unit that announces again is found again.
    Announce(MakeAnnouncement(PROCESSOR_FIND_STRING, "Lobby", info));
    Receive(mFinder);
    EXPECT_EQ(mFound.size(), 2);
}

TEST_F(PassiveFinder, SameUnitMeansSameAddressNameAndFindString)
{
    // A second find string is started on top of the fixture's, or the last announcement below
    // would be ignored.
    mFinder.StartFindingUnits(RP8_FIND_STRING, false);
    Announce(Announcement("Lobby", "first"), "127.0.0.1");
    Announce(Announcement("Lobby", "second"), "127.0.0.1");   // same unit, new info
    Announce(Announcement("Lobby", "first"), "127.0.0.3");    // other address
    Announce(Announcement("Hall", "first"), "127.0.0.1");     // other name
    Announce(Announcement("Lobby", "first", RP8_FIND_STRING), "127.0.0.1");   // other find string
    Receive(mFinder);

    const QList<sUnit> units = mFinder.GetFoundUnits();
    // Five announcements make four units, listed in the order in which they were first heard.
    ASSERT_EQ(units.size(), 4);
    EXPECT_EQ(mFound.size(), 4);
    EXPECT_EQ(units.at(0).Info, "first");   // the refresh kept the first info text
    EXPECT_EQ(units.at(1).Address.toString(), "127.0.0.3");
    EXPECT_EQ(units.at(2).Name, "Hall");
    EXPECT_EQ(units.at(3).FindString, RP8_FIND_STRING);
    EXPECT_EQ(mFinder.GetFoundUnitsOfFindString(PROCESSOR_FIND_STRING).size(), 3);
}

TEST_F(PassiveFinder, OnlyStartedFindStringsAreAccepted)
{
    // This find string has not been started yet, so a well-formed announcement for it is passed
    // over.
    Announce(Announcement("Strip", "", RP6_FIND_STRING));
    Receive(mFinder);
    EXPECT_EQ(mFound.size(), 0);

    mFinder.StartFindingUnits(RP6_FIND_STRING, false);
    mFinder.StartFindingUnits(RP6_FIND_STRING, false);   // the same as once
    Announce(Announcement("Strip", "", RP6_FIND_STRING));
    Receive(mFinder);
    ASSERT_EQ(mFound.size(), 1);

    Announce(Announcement("Lobby"));
    Announce(Announcement("Hall"));
    Receive(mFinder);
    // The strip, Lobby and Hall. The double start did not make the strip count twice.
    ASSERT_EQ(mFound.size(), 3);

    // Stopping reports every unit of the string lost at once and ignores it from then on.
    mFinder.StopFindingUnits(PROCESSOR_FIND_STRING);
    // Losses are reported in list order. The strip belongs to another find string and stays
    // listed.
    ASSERT_EQ(mLost.size(), 2);
    EXPECT_EQ(mLost.at(0).at(0).value<sUnit>().Name, "Lobby");
    EXPECT_EQ(mLost.at(1).at(0).value<sUnit>().Name, "Hall");
    ASSERT_EQ(mFinder.GetFoundUnits().size(), 1);
    Announce(Announcement("Lobby"));
    Receive(mFinder);
    EXPECT_EQ(mFound.size(), 3);

    // One stop undoes the double start.
    mFinder.StopFindingAllUnits();
    // The third loss is the strip, the last unit left.
    EXPECT_EQ(mLost.size(), 3);
    Announce(Announcement("Strip", "", RP6_FIND_STRING));
    Receive(mFinder);
    EXPECT_EQ(mFound.size(), 3);
    EXPECT_TRUE(mFinder.GetFoundUnits().isEmpty());

    // Nothing is left to age.
    Ticks(mFinder, 5);
    EXPECT_EQ(mLost.size(), 3);
}

TEST_F(PassiveFinder, MalformedDatagramsAreLoggedAndIgnored)
{
    cLogCapture logger;
    struct sCase {
        const char* what;
        QByteArray datagram;
        bool logged;
    };
    // The logged column separates two kinds of rejects. Datagrams that break the size limits, or
    // carry the right sentinel and then lack a field, are logged. Well-sized traffic with another
    // sentinel or an unwanted find string is dropped quietly. The oversized case begins with a
    // valid announcement, and bytes after the fourth field are allowed, so its length is the sole
    // reason to refuse it.
    const sCase cases[] = {
        {"empty", QByteArray(), true},
        {"short", Bytes("TW_UFV2\0\0\0", 10), true},
        {"oversized", Announcement("Lobby") + QByteArray(MAX_DATAGRAM_SIZE, 'x'), true},
        {"far oversized", QByteArray(60000, '\0'), true},
        {"info field missing", Bytes("TW_UFV2\0Brindlet Find\0Lobby\0", 28), true},
        {"foreign datagram", Bytes("hello, anyone there?", 20), false},
        {"wrong sentinel", Bytes("TW_UFV3\0Brindlet Find\0Lobby\0{}\0", 31), false},
        {"find string not wanted", Announcement("Lobby", "{}", "Other Find"), false},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        logger.Clear();
        Announce(c.datagram);
        Receive(mFinder);
        EXPECT_EQ(mFound.size(), 0);
        EXPECT_EQ(logger.Errors().size(), c.logged ? 1 : 0);
        mFinder.TimerFired();   // a fresh log allowance for the next case
    }

    // The reader goes on with what follows the junk.
    Announce(QByteArray(3000, 'j'));
    // The good announcement is queued behind the junk and both are handled in one read, so a
    // reader that gave up at the first bad datagram would miss it.
    Announce(Announcement("Lobby"));
    Receive(mFinder);
    ASSERT_EQ(mFound.size(), 1);
    EXPECT_EQ(mFound.at(0).at(0).value<sUnit>().Name, "Lobby");
}

TEST_F(PassiveFinder, FloodOfJunkLogsABoundedNumberOfLines)
{
    cLogCapture logger;
    for (int i = 0; i < 30; ++i)
        Announce(Bytes("TW_UFV2\0", 8));
    // This one call has to read all 30 datagrams, because the next tick's summary counts those
    // beyond the limit.
    Receive(mFinder);
    EXPECT_EQ(logger.Errors().size(), nDiscovery::cDatagramComplaints::MAX_COMPLAINTS_PER_TICK);
    mFinder.TimerFired();
    // The tick adds one line that sums up what was held back: of 30 complaints 10 were written,
    // which leaves "20 further".
    const QStringList errors = logger.Errors();
    ASSERT_EQ(errors.size(), nDiscovery::cDatagramComplaints::MAX_COMPLAINTS_PER_TICK + 1);
    EXPECT_TRUE(errors.last().contains("20 further")) << errors.last().toStdString();
    mFinder.TimerFired();
    // The summary is written once; a tick with nothing held back adds no line.
    EXPECT_EQ(logger.Errors().size(), errors.size());
}

TEST_F(PassiveFinder, SeenListHoldsAtMost256Units)
{
    // Units are handed straight to UnitSeen(), which exercises the list without sending hundreds
    // of datagrams.
    sUnit unit;
    unit.Address = QHostAddress("127.0.0.1");
    unit.FindString = PROCESSOR_FIND_STRING;
    // One more than fits: names run from "Unit 0" to "Unit 256", and the last finds the list full.
    // It is neither reported nor listed.
    for (int i = 0; i < SEEN_LIST_CAPACITY + 1; ++i) {
        unit.Name = QString("Unit %1").arg(i);
        mFinder.UnitSeen(unit);
    }
    EXPECT_EQ(mFound.size(), SEEN_LIST_CAPACITY);
    EXPECT_EQ(mFinder.GetFoundUnits().size(), SEEN_LIST_CAPACITY);
    EXPECT_TRUE(mFinder.GetHostAddressByUnitName(PROCESSOR_FIND_STRING, "Unit 256").isNull());

    // A known unit is still refreshed while the list is full, and room frees up as units age.
    Ticks(mFinder, 4);
    unit.Name = "Unit 0";
    mFinder.UnitSeen(unit);
    Ticks(mFinder, 1);
    // After four ticks only Unit 0 was refreshed, so the fifth removes the other 255.
    EXPECT_EQ(mLost.size(), SEEN_LIST_CAPACITY - 1);
    unit.Name = "Unit 256";
    mFinder.UnitSeen(unit);
    // Unit 0, which was refreshed, and Unit 256, which now finds room.
    EXPECT_EQ(mFinder.GetFoundUnits().size(), 2);
}

// A venue's units, each from an address of its own: each announcement refreshes its own unit,
// also after units before it in the list have gone.
TEST_F(PassiveFinder, UnitsOfTheirOwnAddressesAreRefreshedOneByOne)
{
    constexpr int UNITS = 250;
    auto name = [](int k) { return QByteArray("Unit ") + QByteArray::number(k); };
    auto address = [](int k) { return QHostAddress(quint32((127u << 24) + 2u + quint32(k))).toString().toLatin1(); };
    // Sends for all units but the silent ones, then reads until the queue is empty. The reading
    // starts after the last send, so the socket's receive buffer has to hold the whole batch. The
    // pass count is the rounded-down quotient plus one, which covers an incomplete last pass.
    auto announceAllBut = [&](QList<int> const& silent) {
        for (int k = 0; k < UNITS; ++k)
            if (!silent.contains(k))
                Announce(Announcement(name(k).constData()), address(k).constData());
        // A pass reads at most MAX_DATAGRAMS_PER_READ.
        for (int pass = 0; pass <= UNITS / MAX_DATAGRAMS_PER_READ; ++pass)
            Receive(mFinder);
    };
    announceAllBut({});
    ASSERT_EQ(mFound.size(), UNITS);
    EXPECT_EQ(mFinder.GetHostAddressByUnitName(PROCESSOR_FIND_STRING, "Unit 249"), QHostAddress("127.0.0.251"));

    Ticks(mFinder, 4);
    // Unit 17 misses this round, so the next tick is its fifth silent one, while the others have
    // just begun counting again.
    announceAllBut({17});
    Ticks(mFinder, 1);
    ASSERT_EQ(mLost.size(), 1);
    EXPECT_EQ(mLost.at(0).at(0).value<sUnit>().Name, "Unit 17");

    // The list has closed up behind unit 17: unit 200 (silent) goes, none of its neighbours.
    announceAllBut({17, 200});
    // Unit 200 already had one silent tick from before this round and was not refreshed in it, so
    // these four bring it to five. The others were refreshed and reach four, which keeps them
    // listed.
    Ticks(mFinder, 4);
    ASSERT_EQ(mLost.size(), 2);
    EXPECT_EQ(mLost.at(1).at(0).value<sUnit>().Name, "Unit 200");
    EXPECT_EQ(mFinder.GetFoundUnits().size(), UNITS - 2);
    // No unit was reported as new again, so the refreshes after the removal found the right
    // entries.
    EXPECT_EQ(mFound.size(), UNITS);
}

TEST_F(PassiveFinder, UnitLostSlotMayStopTheFindString)
{
    Announce(Announcement("Lobby"));
    Announce(Announcement("Hall"));
    Receive(mFinder);
    ASSERT_EQ(mFound.size(), 2);
    // Finder and slot share a thread, so the slot runs inside the finder's own UnitLost signal and
    // changes the list while the tick is still ageing it.
    QObject::connect(&mFinder, &cMultiUnitFinder::UnitLost, &mFinder,
                     [this](sUnit) { mFinder.StopFindingUnits(PROCESSOR_FIND_STRING); });
    Ticks(mFinder, 5);
    // Both units fall due on the same tick, and the slot's stop also reports what remains. Each
    // must still be reported exactly once, so the total is two and not three.
    EXPECT_EQ(mLost.size(), 2);
    EXPECT_TRUE(mFinder.GetFoundUnits().isEmpty());
}

// The one test on the real one-second tick: a unit heard twice, a second apart, then silent.
TEST(PassiveFinderTimer, UnitDropsOutBetweenFourAndFiveSecondsAfterLastAnnouncement)
{
    // Built without the 0 that the fixture passes, so the finder's own timer runs.
    cMultiUnitFinder finder(nullptr);
    ASSERT_TRUE(finder.IsBound());
    finder.StartFindingUnits(PROCESSOR_FIND_STRING, false);
    QSignalSpy found(&finder, &cMultiUnitFinder::UnitFound);
    QSignalSpy lost(&finder, &cMultiUnitFinder::UnitLost);

    Announce(Announcement("Lobby", "{}"));
    ASSERT_TRUE(found.wait(2000));
    QTest::qWait(1000);
    Announce(Announcement("Lobby", "{}"));
    QElapsedTimer sinceLast;
    sinceLast.start();
    // The wait runs the event loop, so the second announcement is read here; it must refresh the
    // unit without a new report.
    QTest::qWait(100);
    EXPECT_EQ(found.size(), 1);
    EXPECT_EQ(lost.size(), 0);

    ASSERT_TRUE(lost.wait(6000));
    const qint64 silence = sinceLast.elapsed();
    // The ticks are not aligned with the announcement: the first may follow it at once or almost a
    // second later, which puts the fifth between four and five seconds after it. The limits add
    // some room on both sides for timer and scheduling delays.
    EXPECT_GE(silence, 3900);
    EXPECT_LE(silence, 5600);
    EXPECT_EQ(lost.at(0).at(0).value<sUnit>().Name, "Lobby");
    EXPECT_TRUE(finder.GetFoundUnits().isEmpty());
}

// ---------------------------------------------------------------------------------------
// Announcer and active finder: they broadcast, so only in the private namespace.

class Broadcasting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Never broadcast where it could leave the machine: outside a private namespace the
        // case fails without running.
        if (!mAlias.IsReady())
            GTEST_FAIL() << mAlias.Reason().toStdString();
    }
    // Each case builds its own fixture, so the extra address is set up before SetUp() runs and
    // removed again after the case if it was added here.
    cLoopbackBroadcastAddress mAlias;
};

TEST_F(Broadcasting, AnnouncerIsHeardByTheFinder)
{
    cMultiUnitFinder finder(nullptr, 0);
    finder.StartFindingUnits(PROCESSOR_FIND_STRING, false);
    QSignalSpy found(&finder, &cMultiUnitFinder::UnitFound);

    const QString info = cFindMe::UnitInfoText(3);
    cFindMe announcer(PROCESSOR_FIND_STRING, "Lobby", info, nullptr, false, 50);
    // The announcer must send exactly the bytes MakeAnnouncement() builds, which ties this test to
    // the layout checks above.
    EXPECT_EQ(announcer.GetDatagram(), MakeAnnouncement(PROCESSOR_FIND_STRING, "Lobby", info));
    ASSERT_TRUE(found.wait(2000));
    const sUnit unit = found.at(0).at(0).value<sUnit>();
    EXPECT_EQ(unit.Name, "Lobby");
    EXPECT_EQ(unit.Info, info);
    EXPECT_EQ(unit.FindString, PROCESSOR_FIND_STRING);
    // Loopback has two addresses in this namespace and either could be the sender, so the test
    // asks for any loopback address.
    EXPECT_TRUE(unit.Address.isLoopback()) << unit.Address.toString().toStdString();
}

TEST_F(Broadcasting, AnnouncerAnswersOnlyTheLegacyRequestForItsFindString)
{
    cLogCapture logger;
    std::unique_ptr<cFindMe> announcer(cFindMe::CreateUnitFindMe(2, "Lobby"));
    EXPECT_EQ(announcer->GetFindString(), PROCESSOR_FIND_STRING);
    EXPECT_EQ(announcer->GetInfo(), cFindMe::UnitInfoText(2));
    EXPECT_EQ(announcer->GetNameReply(), Bytes("Lobby\0", 6));

    QUdpSocket requester;
    ASSERT_TRUE(requester.bind(QHostAddress(QHostAddress::LocalHost), 0));
    // Sends one request and returns one reply. A second reply to the same request would stay
    // queued and be taken for the answer to the next one.
    auto ask = [&](const QByteArray& request) -> QByteArray {
        requester.writeDatagram(request, QHostAddress::LocalHost, REQUEST_PORT);
        // The announcer answers from this thread's event loop.
        QElapsedTimer t;
        t.start();
        while (!requester.hasPendingDatagrams() && t.elapsed() < 250)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!requester.hasPendingDatagrams())
            return QByteArray("<none>");
        QByteArray reply(static_cast<int>(requester.pendingDatagramSize()), 0);
        requester.readDatagram(reply.data(), reply.size());
        return reply;
    };
    EXPECT_EQ(ask("Brindlet Find"), Bytes("Lobby\0", 6));
    EXPECT_EQ(ask(MakeFindRequest(PROCESSOR_FIND_STRING)), "<none>");   // V2 form, 17 bytes
    EXPECT_EQ(ask("RP 8 Find"), "<none>");
    // Requests for another find string or in the V2 form are normal traffic and leave no error in
    // the log.
    EXPECT_TRUE(logger.Errors().isEmpty());

    // Empty and oversized requests are logged, and the next good one is still answered.
    EXPECT_EQ(ask(QByteArray()), "<none>");
    EXPECT_EQ(ask(QByteArray(4000, 'B')), "<none>");
    // One error for the empty request and one for the oversized one.
    EXPECT_EQ(logger.Errors().size(), 2);
    EXPECT_EQ(ask("Brindlet Find"), Bytes("Lobby\0", 6));
}

TEST_F(Broadcasting, ActiveFinderTurnsNameRepliesIntoUnits)
{
    cFindMe strip(RP8_FIND_STRING, "Strip 8", "", nullptr, true, 60000);
    cMultiUnitFinder finder(nullptr, 0);
    // With true the finder also sends requests for this string, where the passive tests pass false
    // and merely listen.
    finder.StartFindingUnits(RP8_FIND_STRING, true);
    QSignalSpy found(&finder, &cMultiUnitFinder::UnitFound);

    QElapsedTimer t;
    t.start();
    // Each tick sends a request, and the wait then runs the event loop in which the strip answers
    // and the finder reads the reply. Repeating this for up to three seconds means that a single
    // lost exchange does not fail the test.
    while (found.isEmpty() && t.elapsed() < 3000) {
        finder.TimerFired();
        found.wait(200);
    }
    ASSERT_FALSE(found.isEmpty());
    const sUnit unit = found.at(0).at(0).value<sUnit>();
    EXPECT_EQ(unit.Name, "Strip 8");
    EXPECT_EQ(unit.FindString, RP8_FIND_STRING);
    // A name reply holds nothing but the name. The find string comes from the request that was
    // sent, and the info text stays empty.
    EXPECT_TRUE(unit.Info.isEmpty());
    EXPECT_EQ(unit.Address.protocol(), QAbstractSocket::IPv4Protocol);
}

TEST_F(Broadcasting, ActiveFinderBroadcastsTheRequestFormOfItsFindString)
{
    QUdpSocket listener;
    // The address is shared so that the bind succeeds next to another socket on the request port
    // that shares it as well.
    ASSERT_TRUE(listener.bind(QHostAddress::Any, REQUEST_PORT, QAbstractSocket::ShareAddress));
    for (const char* findString : {RP1_FIND_STRING, PROCESSOR_FIND_STRING}) {
        SCOPED_TRACE(findString);
        cUnitFinder searcher(findString, nullptr);
        EXPECT_EQ(searcher.IsLegacy(), IsLegacyFindString(findString));
        // The tick is called by hand, so the request goes out now and the test need not wait for a
        // timer.
        searcher.TimerFired();
        ASSERT_TRUE(listener.hasPendingDatagrams() || listener.waitForReadyRead(1000));
        QByteArray request(static_cast<int>(listener.pendingDatagramSize()), 0);
        listener.readDatagram(request.data(), request.size());
        EXPECT_EQ(request, MakeFindRequest(findString));
        // Further copies of the request are thrown away, or the next find string would be compared
        // with a leftover of this one. Reading zero bytes still removes a whole datagram.
        while (listener.hasPendingDatagrams())
            listener.readDatagram(nullptr, 0);
    }
}

TEST_F(Broadcasting, ActiveFinderIgnoresJunkReplies)
{
    cLogCapture logger;
    cUnitFinder searcher(RP8_FIND_STRING, nullptr);
    QSignalSpy seen(&searcher, &cUnitFinder::UnitSeen);
    // Learn the searcher's port from its request.
    QUdpSocket unit;
    ASSERT_TRUE(unit.bind(QHostAddress::Any, REQUEST_PORT, QAbstractSocket::ShareAddress));
    searcher.TimerFired();
    ASSERT_TRUE(unit.hasPendingDatagrams() || unit.waitForReadyRead(1000));
    QHostAddress searcherAddress;
    quint16 searcherPort = 0;
    QByteArray request(static_cast<int>(unit.pendingDatagramSize()), 0);
    unit.readDatagram(request.data(), request.size(), &searcherAddress, &searcherPort);

    // The two bad replies are sent ahead of the good one, so the good one arrives only if the
    // reader carries on after them.
    unit.writeDatagram(QByteArray(), searcherAddress, searcherPort);
    unit.writeDatagram(QByteArray(5000, 'n'), searcherAddress, searcherPort);
    unit.writeDatagram(Bytes("Strip 8\0", 8), searcherAddress, searcherPort);
    // The wait runs the event loop, so the replies may already have been read there; UDPRead()
    // picks up whatever is left. The counts below hold either way.
    QTest::qWait(100);
    searcher.UDPRead();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.at(0).at(0).value<sUnit>().Name, "Strip 8");
    EXPECT_EQ(logger.Errors().size(), 2);
}

}  // namespace test_discovery
