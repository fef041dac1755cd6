// Event-log entries: the text line of the log files and the wire form of event messages,
// each written and read back, with the byte layout checked against literal bytes.
#include "Common/EventLogEntry.h"
#include "EventLogTestSupport.h"
#include "LogCapture.h"

#include <QByteArray>
#include <QLocale>
#include <QTextStream>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace test_event_log_entry {

namespace {

// The one-digit day and non-zero milliseconds show in the written line as "Mar 5" without padding
// and as ".678".
QDateTime const kTime(QDate(2024, 3, 5), QTime(13, 14, 15, 678));

// The level comes in as an int, so the case tables can hold plain numbers. The text goes through
// SetText, which cuts it, so e.text can be shorter than what was passed.
sTraceEvent Make(QByteArray const& text, int level = 3, int param1 = -1, int param2 = 0,
                 QDateTime const& time = kTime)
{
    sTraceEvent e;
    e.time = time;
    e.SetText(text);
    e.level = EventLogger::eEventLogLevel(level);
    e.param1 = param1;
    e.param2 = param2;
    return e;
}

QString WriteLine(sTraceEvent const& e)
{
    QString out;
    QTextStream stream(&out);
    stream << e;
    return out;
}

// The start event is a copy. Fields the operator leaves alone keep their start values in the
// result, which is how the tests tell "not read" from "read as the default".
sTraceEvent ReadLine(QString line, sTraceEvent start = sTraceEvent())
{
    QTextStream stream(&line);
    stream >> start;
    return start;
}

// Copies GetLength() bytes, zero bytes included, so whole wire forms can be compared.
QByteArray Bytes(cTWNetMessage const& m)
{
    return QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), m.GetLength());
}

TEST(EventLogEntry, TextLineRoundTrips)
{
    struct sCase {
        char const* name;
        QByteArray text;
        int level;
        int param1;
        char const* written;   // the text field as it stands in the file
        QByteArray readBack;
    };
    // In the second case "&" becomes "&amp;", " :: " becomes "&delim;" and the line feed becomes a
    // blank. The blank does not turn back into a line feed, so written and readBack are separate
    // columns.
    sCase const cases[] = {
        {"plain", "Unit started", 3, -1, "Unit started", "Unit started"},
        {"separator, ampersand and line feed", "a :: b & c\nd", 2, -1, "a&delim;b &amp; c d", "a :: b & c d"},
        {"text that looks escaped already", "x &delim; y", 0, -1, "x &amp;delim; y", "x &delim; y"},
        {"escaped ampersand stays literal", "&amp;", 1, 7, "&amp;amp;", "&amp;"},
        {"separator at both ends", " :: mid :: ", 4, -1, "&delim;mid&delim;", " :: mid :: "},
        {"colons without blanks are left", "a::b :: ", 3, -1, "a::b&delim;", "a::b :: "},
        {"empty text", "", 3, 123456, "", ""},
        {"UTF-8", "Z\xC3\xBCrich \xE2\x9C\x93", 1, -1, "Z\xC3\xBCrich \xE2\x9C\x93", "Z\xC3\xBCrich \xE2\x9C\x93"},
        {"several line feeds", "1\n2\n\n3", 3, -1, "1 2  3", "1 2  3"},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.name);
        // 42 is different from the 0 of a fresh event, so the param2 check below would notice if
        // the sequence number got into the line.
        sTraceEvent const e = Make(c.text, c.level, c.param1, 42);
        QString const line = WriteLine(e);
        // Each arg() fills the lowest marker still present, so a case text that held something
        // like "%2" would take the level's place. None of the texts does.
        QString const expected = QString("Tue Mar 5 2024 13:14:15.678 :: %1 :: %2 :: %3\n")
                                     .arg(QString::fromUtf8(c.written))
                                     .arg(c.level)
                                     .arg(c.param1);
        EXPECT_EQ(line, expected);

        sTraceEvent const back = ReadLine(line);
        EXPECT_EQ(QByteArray(back.text), c.readBack);
        EXPECT_EQ(back.time, kTime);
        EXPECT_EQ(int(back.level), c.level);
        EXPECT_EQ(back.param1, c.param1);
        EXPECT_EQ(back.param2, 0) << "the sequence number is not part of the line";
    }
}

// The times a log holds read back as Qt's own parser reads them: written ones exactly, and
// lines another writer shaped otherwise (a two-digit day, a day name that does not fit the
// date, an impossible date) the same as Qt reads them.
TEST(EventLogEntry, TimesReadBackAsQtReadsThem)
{
    // These are written and read back unchanged: the last millisecond of a year, a midnight with
    // all parts zero, and hours, minutes and milliseconds that need leading zeros.
    for (QDateTime const& t : {QDateTime(QDate(2024, 3, 5), QTime(13, 14, 15, 678)),
                               QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)),
                               QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0, 0)),
                               QDateTime(QDate(2026, 12, 19), QTime(9, 5, 7, 3))}) {
        sTraceEvent e = Make("t", 3, -1, 1);
        e.time = t;
        EXPECT_EQ(ReadLine(WriteLine(e)).time, t) << t.toString().toStdString();
    }
    // No case says whether its text is valid. The result only has to equal what the C locale's
    // parser gives for the same text and format, also where that is an invalid time.
    for (char const* text : {"Tue Mar 05 2024 13:14:15.678", "Mon Mar 5 2024 13:14:15.678", "Tue Feb 30 2024 13:14:15.678",
                             "Tue Mar 5 2024 24:14:15.678", "Tue Mar 5 2024 13:14:15", "tue mar 5 2024 13:14:15.678",
                             "Tue Mar 5 2024  13:14:15.678", ""}) {
        QString const line = QString::fromLatin1(text) + " :: x :: 3 :: -1\n";
        EXPECT_EQ(ReadLine(line).time,
                  QLocale::c().toDateTime(QString::fromLatin1(text), QString::fromLatin1(EVENT_LOG_TIME_FORMAT)))
            << text;
    }
}

// Undoing "&amp;" in a first pass of its own would turn "&amp;delim;" into "&delim;" and then into
// " :: ". The last check, with a literal "&delim;" beside a real separator, would fail on that.
TEST(EventLogEntry, EscapingOrder)
{
    EXPECT_EQ(EscapeEventlogCharacters("a & b :: c"), "a &amp; b&delim;c");
    EXPECT_EQ(UnescapeEventlogCharacters("a &amp; b&delim;c"), "a & b :: c");
    // "&" is replaced before "&delim;" is introduced, so the two never mix up.
    EXPECT_EQ(UnescapeEventlogCharacters(EscapeEventlogCharacters("&delim; :: &amp;")), "&delim; :: &amp;");
}

// Two to four fields are accepted, and a missing level reads as 0, a missing param1 as -1. With
// one field or with five the caller's time, level and param1 stay, but its text is emptied all the
// same.
TEST(EventLogEntry, ReadingLinesWithFewerOrMoreFields)
{
    QString const t = "Tue Mar 5 2024 13:14:15.678";
    struct sCase {
        char const* name;
        QString line;
        bool keepsCaller;   // the caller's time, level and param1 stay
        QByteArray text;
        int level;
        int param1;
    };
    sCase const cases[] = {
        {"time and text", t + " :: only text", false, "only text", 0, -1},
        {"time, text and level", t + " :: with level :: 2", false, "with level", 2, -1},
        {"all four", t + " :: four :: 4 :: 17", false, "four", 4, 17},
        {"level that is no number", t + " :: odd :: abc :: 5", false, "odd", 0, 5},
        {"empty fields are kept", t + " ::  :: 3 :: -1", false, "", 3, -1},
        {"no separator", "just some words", true, "", 9, 55},
        {"five fields", t + " :: a :: 1 :: 2 :: 3", true, "", 9, 55},
        {"empty line", "", true, "", 9, 55},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each start value differs from what the accepted lines give, so a field left over from
        // the caller cannot pass for one that was read.
        sTraceEvent start = Make("previous", 9, 55, 66, QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
        sTraceEvent const e = ReadLine(c.line, start);
        EXPECT_EQ(QByteArray(e.text), c.text);
        EXPECT_EQ(int(e.level), c.level);
        EXPECT_EQ(e.param1, c.param1);
        // No line carries the sequence number, so 66 survives accepted and rejected lines alike.
        EXPECT_EQ(e.param2, 66);
        if (c.keepsCaller)
            EXPECT_EQ(e.time, start.time);
        else
            EXPECT_EQ(e.time, kTime);
    }
    // A time that does not parse gives an invalid time; the rest is read.
    sTraceEvent const bad = ReadLine("yesterday :: x :: 1 :: -1");
    EXPECT_FALSE(bad.time.isValid());
    EXPECT_EQ(QByteArray(bad.text), "x");
    EXPECT_EQ(int(bad.level), 1);
}

// The text holds 511 bytes and a terminating zero. The wire length counts the text as cut: 511 +
// 24 = 535, not 600 + 24.
TEST(EventLogEntry, TextIsCutAt511Bytes)
{
    sTraceEvent e = Make(QByteArray(600, 'a'));
    EXPECT_EQ(strlen(e.text), 511u);
    EXPECT_EQ(e.PackTWNetMessageLength(), 535);
    // The same limit has to hold when the text is handed over as a char pointer.
    e.SetText(QByteArray(600, 'b').constData());
    EXPECT_EQ(strlen(e.text), 511u);

    // A multi-byte character across byte 511 is cut too.
    QByteArray text(510, 'c');
    // 510 + 2 = 512 bytes, one too many: 0xC3 lands on the last usable byte and 0xBC is dropped.
    // The cut counts bytes, so a text can end in half a character.
    text += "\xC3\xBC";
    e.SetText(text);
    EXPECT_EQ(strlen(e.text), 511u);
    EXPECT_EQ(QByteArray(e.text).right(1), "\xC3");

    // A line with a longer text reads back cut as well.
    sTraceEvent const back = ReadLine("Tue Mar 5 2024 13:14:15.678 :: " + QString(700, 'd') + " :: 3 :: -1");
    EXPECT_EQ(strlen(back.text), 511u);
}

// Compares with literal bytes because a round trip alone would not notice a change made to packing
// and unpacking together, which would break the exchange with other programs.
TEST(EventLogEntry, WireFormLayout)
{
    // The -2 shows the sign bits on the wire, and 0x01020304 has four different bytes, so a
    // swapped byte order would show.
    sTraceEvent const e = Make("Hi", 4, -2, 0x01020304);
    ASSERT_EQ(e.PackTWNetMessageLength(), 26);
    cTWNetMessage m(29);
    m.SetLength(29);
    // The filler makes it visible that the three bytes before the offset stay untouched and that
    // all 26 from there on are written.
    memset(m.GetDataBuffer(), 0xEE, 29);
    // The return value is the offset just past the entry, 3 + 26 = 29, so entries can be packed
    // one after another.
    EXPECT_EQ(e.PackTWNetMessage(m, 3), 29);

    // These two check the test's own numbers, from which the hex bytes below were worked out.
    ASSERT_EQ(QDate(2024, 3, 5).toJulianDay(), 2460375);   // 0x258AD7
    ASSERT_EQ(QTime(13, 14, 15, 678).msecsSinceStartOfDay(), 47655678);   // 0x02D72AFE
    // Counted from the start of the entry, the day is at 0, the milliseconds at 8, the level at
    // 12, param1 at 13, param2 at 17, the text length at 21 and the text at 23. The later tests
    // patch bytes at these offsets. Only the day has its least significant byte first.
    QByteArray const expected = QByteArray::fromHex("eeeeee"
                                                    "d78a250000000000"   // Julian day, least significant first
                                                    "02d72afe"           // milliseconds, big-endian
                                                    "04"                 // level
                                                    "fffffffe"           // param1
                                                    "01020304"           // param2
                                                    "0002"               // text length
                                                    "4869"               // "Hi"
                                                    "00");
    EXPECT_EQ(Bytes(m).toHex(), expected.toHex());

    sTraceEvent back;
    bool ok = false;
    EXPECT_EQ(back.UnpackTWNetMessage(m, 3, &ok), 29);
    EXPECT_TRUE(ok);
    EXPECT_EQ(back.time, kTime);
    EXPECT_STREQ(back.text, "Hi");
    EXPECT_EQ(int(back.level), 4);
    EXPECT_EQ(back.param1, -2);
    EXPECT_EQ(back.param2, 0x01020304);
}

TEST(EventLogEntry, WireFormRoundTrips)
{
    struct sCase {
        char const* name;
        sTraceEvent event;
    };
    // The wire form counts its text bytes and so needs no escaping: the last case keeps its
    // separator, its "&amp;" and its line feed, which the text line would change.
    sCase const cases[] = {
        {"plain", Make("Login of user Admin", 0, -1, 5)},
        {"negative sequence number", Make("old", 1, -1, -1000)},
        {"midnight", Make("x", 2, 0, 0, QDateTime(QDate(1999, 12, 31), QTime(0, 0)))},
        {"last millisecond of a day", Make("y", 3, 1, 1, QDateTime(QDate(2030, 1, 1), QTime(23, 59, 59, 999)))},
        {"longest text", Make(QByteArray(511, 'z'), 3, -1, 99)},
        {"empty text", Make("", 3, -1, 2)},
        {"escapes travel as they are", Make("a :: b &amp;\nc", 3, -1, 3)},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.name);
        UWORD const n = c.event.PackTWNetMessageLength();
        // The fixed part is 8 + 4 + 1 + 4 + 4 + 2 = 23 bytes before the text and one zero byte
        // after it.
        EXPECT_EQ(n, strlen(c.event.text) + 24);
        cTWNetMessage m(n);
        m.SetLength(n);
        EXPECT_EQ(c.event.PackTWNetMessage(m, 0), n);
        EXPECT_EQ(m.GetDataBufferUBYTE(n - 1), 0);
        sTraceEvent back;
        bool ok = false;
        EXPECT_EQ(back.UnpackTWNetMessage(m, 0, &ok), n);
        EXPECT_TRUE(ok);
        EXPECT_EQ(back.time, c.event.time);
        EXPECT_STREQ(back.text, c.event.text);
        EXPECT_EQ(back.level, c.event.level);
        EXPECT_EQ(back.param1, c.event.param1);
        EXPECT_EQ(back.param2, c.event.param2);
    }
}

TEST(EventLogEntry, InvalidTimeAndOutOfRangeFields)
{
    sTraceEvent e = Make("t", 3, -1, 0, QDateTime());
    cTWNetMessage m(25);
    m.SetLength(25);
    e.PackTWNetMessage(m, 0);
    // A null date's Julian day is the smallest signed 64-bit number. With the least significant
    // byte first its only set bit is in the eighth byte, 0x80. The milliseconds of an invalid time
    // are 0.
    EXPECT_EQ(Bytes(m).left(12).toHex(), QByteArray("0000000000000080" "00000000"));
    sTraceEvent back;
    back.UnpackTWNetMessage(m, 0);
    EXPECT_TRUE(back.time.date().isNull());
    EXPECT_FALSE(back.time.isValid());

    // 86,400,000 ms or more is no time of day (QDateTime then takes the date's midnight); a
    // Julian day outside QDate's range is no date.
    sTraceEvent good = Make("t");
    good.PackTWNetMessage(m, 0);
    // 24 * 60 * 60 * 1000 = 86,400,000 is the first value past the day. The other two turn
    // negative if taken as signed, so a check of the upper limit alone on a signed value would let
    // them through.
    for (ULONG ms : {86400000u, 0xFFFFFFFFu, 0x80000000u}) {
        m.SetDataBufferULONG(ms, 8);
        back.UnpackTWNetMessage(m, 0);
        EXPECT_EQ(back.time, QDateTime(kTime.date(), QTime(0, 0))) << ms;
    }
    // Packed again to bring back valid milliseconds, so that only the day is wrong in the next
    // check.
    good.PackTWNetMessage(m, 0);
    for (int i = 0; i < 8; ++i)
        m.SetDataBufferUBYTE(i == 7 ? 0x7F : 0xFF, i);   // the largest signed 64-bit value
    back.UnpackTWNetMessage(m, 0);
    EXPECT_TRUE(back.time.date().isNull());
}

TEST(EventLogEntry, LongWireTextIsCutButSkippedWhole)
{
    // A peer announces 600 text bytes: 511 are kept, the next entry follows at offset + 624.
    cTWNetMessage m(624 + 25);
    m.SetLength(624 + 25);
    // An empty text gives the 23 header bytes and a zero at 23. The lines below raise the
    // announced length to 600, put the text where that zero was and set a new terminator at 23 +
    // 600 = 623.
    sTraceEvent const head = Make("");
    head.PackTWNetMessage(m, 0);
    m.SetDataBufferUWORD(600, 21);
    memset(m.GetDataBuffer() + 23, 'q', 600);
    m.SetDataBufferUBYTE(0, 623);
    sTraceEvent const next = Make("n", 1, -1, 77);
    EXPECT_EQ(next.PackTWNetMessage(m, 624), 649);

    sTraceEvent back;
    bool ok = false;
    // The offset must advance by the announced 600 + 24, not by the 511 bytes kept. Otherwise the
    // next entry would be read from the middle of the "q" bytes.
    UWORD const offset = back.UnpackTWNetMessage(m, 0, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(offset, 624);
    EXPECT_EQ(strlen(back.text), 511u);
    EXPECT_EQ(back.UnpackTWNetMessage(m, offset, &ok), 649);
    EXPECT_STREQ(back.text, "n");
    EXPECT_EQ(back.param2, 77);
}

TEST(EventLogEntry, ShortWireFormsAreRefused)
{
    cLogCapture log;
    sTraceEvent const e = Make("hello");   // 29 bytes
    cTWNetMessage full(29);
    full.SetLength(29);
    e.PackTWNetMessage(full, 0);

    struct sCase {
        char const* name;
        int length;
        UWORD offset;
        int announced;   // text length written into the form, -1 to keep
    };
    // The shortest entry has 24 bytes, so 23 are refused, and "hello" needs all 29. Announcing 400
    // would take 424 bytes, and offset 20 leaves only 9. In the last case 65530 + 24 = 65554 wraps
    // to 18 in 16 bits, which would seem to fit into 29.
    sCase const cases[] = {
        {"empty message", 0, 0, -1},
        {"header cut", 23, 0, -1},
        {"terminator missing", 28, 0, -1},
        {"announced text runs past the end", 29, 0, 400},
        {"offset past the end", 29, 20, -1},
        {"offset beyond the 16-bit range of a short message", 29, 65530, -1},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        // Each case changes its own copy, so a patched text length does not carry over into the
        // next one.
        cTWNetMessage m(full);
        if (c.announced >= 0)
            m.SetDataBufferUWORD(UWORD(c.announced), 21);
        m.SetLength(UWORD(c.length));
        // The event starts with recognisable values and ok starts as true, so a refusal has to set
        // ok to false and leave the event as it was.
        sTraceEvent back = Make("untouched", 1, 2, 3);
        bool ok = true;
        EXPECT_EQ(back.UnpackTWNetMessage(m, c.offset, &ok), c.offset);
        EXPECT_FALSE(ok);
        EXPECT_STREQ(back.text, "untouched");
        EXPECT_EQ(back.param2, 3);
        // Exactly one error for each refusal, which is why the log is cleared at the top of the
        // loop.
        EXPECT_EQ(log.Errors().size(), 1);
    }

    // Packing into a message that is too short writes nothing.
    log.Clear();
    cTWNetMessage small(10);
    small.SetLength(10);
    memset(small.GetDataBuffer(), 0xAB, 10);
    // The entry needs 29 bytes and only 8 are left after offset 2. The unchanged offset is the
    // only sign of failure in the return value.
    EXPECT_EQ(e.PackTWNetMessage(small, 2), 2);
    EXPECT_EQ(Bytes(small), QByteArray(10, char(0xAB)));
    EXPECT_TRUE(log.HasError("does not fit"));
}

} // namespace

}  // namespace test_event_log_entry
