/*
 * Carries trace events between three forms: the sTraceEvent in memory, a binary layout inside a
 * network message, and a text line whose fields are separated by " :: ". The pack and unpack
 * methods share fixed byte offsets and must change together, as must the stream operators, which
 * rely on the same separator, escaping and time format. param2 travels only in the message form,
 * not in the text line. RegisterEventLogMetaTypes makes the types known to Qt by name.
 */
#include "EventLogEntry.h"

#include "TWNet/Core/Trace.h"

#include <QLocale>
#include <QVector>
#include <QStringList>
#include <QTextStream>
#include <cstring>
#include <limits>

// ParseTime has this layout built in (five space-separated parts, a 12-character time). After a
// change here, lines would miss its fast path or be misread.
char const* const EVENT_LOG_TIME_FORMAT = "ddd MMM d yyyy hh:mm:ss.zzz";

namespace {
QString const kSeparator = QStringLiteral(" :: ");

// Day and month names are always the C locale's, so that a file written under one system
// locale reads back under any other.
QString FormatTime(QDateTime const& time)
{
    // An invalid time becomes an empty field, which ParseTime hands to Qt's parser and gets back
    // as an invalid time.
    if (!time.isValid())
        return QString();
    return QLocale::c().toString(time, QString::fromLatin1(EVENT_LOG_TIME_FORMAT));
}

QDateTime ParseTimeWithQt(QString const& text)
{
    return QLocale::c().toDateTime(text, QString::fromLatin1(EVENT_LOG_TIME_FORMAT));
}

// Reads "ddd MMM d yyyy hh:mm:ss.zzz" as the log writes it, in the C locale's names, without
// Qt's general format parser (tens of microseconds a line, where a log of thousands of lines
// is read on the message-poll thread). Anything else goes to Qt's parser.
QDateTime ParseTime(QString const& text)
{
    static char const* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static char const* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    QVector<QStringRef> const parts = text.splitRef(QLatin1Char(' '));
    // These size checks must come first, since the digit reader below indexes characters without
    // checking bounds.
    if (parts.size() != 5 || parts[4].size() != 12 || parts[3].size() != 4)
        return ParseTimeWithQt(text);
    int month = 0;
    while (month < 12 && parts[1] != QLatin1String(months[month]))
        ++month;
    int day = 0;
    while (day < 7 && parts[0] != QLatin1String(days[day]))
        ++day;
    QStringRef const t = parts[4];
    auto digits = [](QStringRef const& r, int from, int count, int& value) {
        value = 0;
        for (int i = from; i < from + count; ++i) {
            ushort const c = r.at(i).unicode();
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        return true;
    };
    int year, dayOfMonth, hour, minute, second, ms;
    // The day of the month is written without a leading zero, so one or two digits are accepted. A
    // month of 12 or a day of 7 means the name search found no match.
    if (month == 12 || day == 7 || parts[2].isEmpty() || parts[2].size() > 2 ||
        !digits(parts[2], 0, parts[2].size(), dayOfMonth) || !digits(parts[3], 0, 4, year) ||
        !digits(t, 0, 2, hour) || t.at(2) != QLatin1Char(':') || !digits(t, 3, 2, minute) ||
        t.at(5) != QLatin1Char(':') || !digits(t, 6, 2, second) || t.at(8) != QLatin1Char('.') ||
        !digits(t, 9, 3, ms))
        return ParseTimeWithQt(text);
    QDate const date(year, month + 1, dayOfMonth);
    QTime const time(hour, minute, second, ms);
    // A day name that does not fit the date, or an impossible date or time: Qt decides.
    if (!date.isValid() || !time.isValid() || date.dayOfWeek() != day + 1)
        return ParseTimeWithQt(text);
    return QDateTime(date, time);
}

// Text that is not a number, or does not fit an int, counts as 0.
int ToInt(QString const& text)
{
    bool ok = false;
    int value = text.toInt(&ok);
    return ok ? value : 0;
}
} // namespace

// The -1 in param1 is also what ReadEventLogLine stores when a line has no fourth field.
sTraceEvent::sTraceEvent() : level(EventLogger::EVENT_LOG_LEVEL_HISTORY), param1(-1), param2(0)
{
    text[0] = '\0';
}

void sTraceEvent::SetText(char const* source)
{
    if (!source) {
        text[0] = '\0';
        return;
    }
    // The limit counts bytes, not characters. strnlen stops there, so a source without a
    // terminator within the limit is cut rather than read further.
    size_t n = strnlen(source, MAX_TEXT_LENGTH);
    memcpy(text, source, n);
    text[n] = '\0';
}

void sTraceEvent::SetText(QByteArray const& source)
{
    size_t n = qMin(static_cast<size_t>(source.size()), static_cast<size_t>(MAX_TEXT_LENGTH));
    // Stop at an embedded NUL, as the C string would.
    size_t const z = strnlen(source.constData(), n);
    memcpy(text, source.constData(), z);
    text[z] = '\0';
}

// Uses the same bounded text length as PackTWNetMessage, so a message sized with this result fits
// the event exactly.
UWORD sTraceEvent::PackTWNetMessageLength() const
{
    return static_cast<UWORD>(strnlen(text, MAX_TEXT_LENGTH) + WIRE_OVERHEAD);
}

// Writes the event at offset and returns the offset just after it; an unchanged offset means that
// nothing was written. The fields start at 0 (day), 8 (milliseconds), 12 (level), 13 and 17
// (parameters), 21 (text length) and 23 (text), then a NUL. With "abc" at offset 0, the text fills
// bytes 23 to 25 and the NUL is byte 26.
UWORD sTraceEvent::PackTWNetMessage(cTWNetMessage& message, UWORD offset) const
{
    UWORD const n = static_cast<UWORD>(strnlen(text, MAX_TEXT_LENGTH));
    if (!message.HasBytes(offset, n + WIRE_OVERHEAD)) {
        TRACE_ERR("Event does not fit the message: offset %u, length %u, message length %u", offset,
                  n + WIRE_OVERHEAD, message.GetLength());
        return offset;
    }
    UBYTE* data = message.GetDataBuffer() + offset;
    QDate const date = time.date();
    // A null date is sent as the smallest 64-bit value, which lies outside QDate's range and so
    // unpacks as a null date again.
    qint64 const julian = date.isValid() ? date.toJulianDay() : std::numeric_limits<qint64>::min();
    quint64 const u = static_cast<quint64>(julian);
    // The day number goes out low byte first, and the unpacking loop mirrors this.
    for (int i = 0; i < 8; ++i)
        data[i] = static_cast<UBYTE>(u >> (8 * i));
    QTime const t = time.time();
    ULONG const ms = (time.isValid() && t.isValid()) ? static_cast<ULONG>(t.msecsSinceStartOfDay()) : 0;
    message.SetDataBufferULONG(ms, offset + 8);
    message.SetDataBufferUBYTE(static_cast<UBYTE>(level), offset + 12);
    message.SetDataBufferSLONG(param1, offset + 13);
    message.SetDataBufferSLONG(param2, offset + 17);
    message.SetDataBufferUWORD(n, offset + 21);
    memcpy(data + 23, text, n);
    data[23 + n] = 0;
    return static_cast<UWORD>(offset + n + WIRE_OVERHEAD);
}

// Returns the offset after the event, or the unchanged offset on refusal, so a caller that loops
// over events must stop on failure or it would read the same place again. Both length checks come
// before any member is assigned, so a refused event keeps its old contents.
UWORD sTraceEvent::UnpackTWNetMessage(cTWNetMessage const& message, UWORD offset, bool* ok)
{
    if (ok)
        *ok = false;
    // The fixed part has to be present before the text length at offset 21 can be read; only then
    // can the full size be checked.
    if (!message.HasBytes(offset, WIRE_OVERHEAD)) {
        TRACE_ERR("Event in message is too short: offset %u, message length %u", offset, message.GetLength());
        return offset;
    }
    UWORD const n = message.GetDataBufferUWORD(offset + 21);
    if (!message.HasBytes(offset, n + WIRE_OVERHEAD)) {
        TRACE_ERR("Event text of %u bytes runs past the message: offset %u, message length %u", n, offset,
                  message.GetLength());
        return offset;
    }
    UBYTE const* data = message.GetDataBuffer() + offset;
    quint64 u = 0;
    for (int i = 0; i < 8; ++i)
        u |= static_cast<quint64>(data[i]) << (8 * i);
    QDate const date = QDate::fromJulianDay(static_cast<qint64>(u)); // null outside QDate's range
    ULONG const ms = message.GetDataBufferULONG(offset + 8);
    // A day has 86400000 ms, so larger values give a null time, which QDateTime turns into
    // midnight when the date is valid. No time zone is carried: the result is taken as local time.
    QTime const t = ms < 86400000u ? QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)) : QTime();
    time = QDateTime(date, t);
    level = static_cast<EventLogger::eEventLogLevel>(message.GetDataBufferUBYTE(offset + 12));
    param1 = message.GetDataBufferSLONG(offset + 13);
    param2 = message.GetDataBufferSLONG(offset + 17);
    size_t const copy = qMin(static_cast<size_t>(n), static_cast<size_t>(MAX_TEXT_LENGTH));
    memcpy(text, data + 23, copy);
    text[copy] = '\0';
    if (ok)
        *ok = true;
    // Advances by the length sent, not the length kept, so the next event is found even when this
    // text was cut.
    return static_cast<UWORD>(offset + n + WIRE_OVERHEAD);
}

QString EscapeEventlogCharacters(QString text)
{
    // The ampersand must go first, or the one in "&delim;" would itself be escaped. "a & b :: c"
    // becomes "a &amp; b&delim;c".
    text.replace(QStringLiteral("&"), QStringLiteral("&amp;"));
    text.replace(kSeparator, QStringLiteral("&delim;"));
    // This step is one-way: a line break keeps the event from staying on one line, and it reads
    // back as a space.
    text.replace(QStringLiteral("\n"), QStringLiteral(" "));
    return text;
}

QString UnescapeEventlogCharacters(QString text)
{
    // Reverse order of escaping. A literal "&delim;" was stored as "&amp;delim;"; restoring the
    // ampersand first would turn it into a separator.
    text.replace(QStringLiteral("&delim;"), kSeparator);
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

QTextStream& operator<<(QTextStream& stream, sTraceEvent const& event)
{
    stream << FormatTime(event.time) << kSeparator << EscapeEventlogCharacters(QString::fromUtf8(event.text))
           << kSeparator << static_cast<int>(event.level) << kSeparator << event.param1 << '\n';
    // Flushing after each event hands the line to the device at once instead of leaving it in the
    // stream's buffer.
    stream.flush();
    return stream;
}

// Accepts two to four fields: time, text, then optionally level (0 if absent) and param1 (-1 if
// absent). On any other count it returns false and clears only the text, so time, level and
// parameters keep their previous values. param2 is left alone in either case.
bool ReadEventLogLine(QString const& line, sTraceEvent& event)
{
    QStringList const parts = line.split(kSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() < 2 || parts.size() > 4) {
        event.text[0] = '\0';
        return false;
    }
    event.time = ParseTime(parts.at(0));
    event.SetText(UnescapeEventlogCharacters(parts.at(1)).toUtf8());
    event.level = static_cast<EventLogger::eEventLogLevel>(parts.size() >= 3 ? ToInt(parts.at(2)) : 0);
    event.param1 = parts.size() == 4 ? ToInt(parts.at(3)) : -1;
    return true;
}

// The result of the parse is dropped, so a malformed line, or reading past the end, shows only as
// an empty text. Call ReadEventLogLine directly where the difference matters.
QTextStream& operator>>(QTextStream& stream, sTraceEvent& event)
{
    ReadEventLogLine(stream.readLine(), event);
    return stream;
}

void RegisterEventLogMetaTypes()
{
    // The static initialiser runs once, even with several threads calling, so repeated calls cost
    // nothing. Qt needs these names to copy such arguments through queued signal connections.
    static bool const done = [] {
        qRegisterMetaType<sTraceEvent>("sTraceEvent");
        qRegisterMetaType<QList<sTraceEvent>>("QList<sTraceEvent>");
        qRegisterMetaType<UWORD>("UWORD");
        return true;
    }();
    (void)done;
}
