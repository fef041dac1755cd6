#include "EventLogEntry.h"

#include "TWNet/Core/Trace.h"

#include <QLocale>
#include <QStringList>
#include <QTextStream>
#include <cstring>
#include <limits>

char const* const EVENT_LOG_TIME_FORMAT = "ddd MMM d yyyy hh:mm:ss.zzz";

namespace {
QString const kSeparator = QStringLiteral(" :: ");

// Day and month names are always the C locale's, so that a file written under one system
// locale reads back under any other.
QString FormatTime(QDateTime const& time)
{
    if (!time.isValid())
        return QString();
    return QLocale::c().toString(time, QString::fromLatin1(EVENT_LOG_TIME_FORMAT));
}

QDateTime ParseTime(QString const& text)
{
    return QLocale::c().toDateTime(text, QString::fromLatin1(EVENT_LOG_TIME_FORMAT));
}

int ToInt(QString const& text)
{
    bool ok = false;
    int value = text.toInt(&ok);
    return ok ? value : 0;
}
} // namespace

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

UWORD sTraceEvent::PackTWNetMessageLength() const
{
    return static_cast<UWORD>(strnlen(text, MAX_TEXT_LENGTH) + WIRE_OVERHEAD);
}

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
    qint64 const julian = date.isValid() ? date.toJulianDay() : std::numeric_limits<qint64>::min();
    quint64 const u = static_cast<quint64>(julian);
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

UWORD sTraceEvent::UnpackTWNetMessage(cTWNetMessage const& message, UWORD offset, bool* ok)
{
    if (ok)
        *ok = false;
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
    return static_cast<UWORD>(offset + n + WIRE_OVERHEAD);
}

QString EscapeEventlogCharacters(QString text)
{
    text.replace(QStringLiteral("&"), QStringLiteral("&amp;"));
    text.replace(kSeparator, QStringLiteral("&delim;"));
    text.replace(QStringLiteral("\n"), QStringLiteral(" "));
    return text;
}

QString UnescapeEventlogCharacters(QString text)
{
    text.replace(QStringLiteral("&delim;"), kSeparator);
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

QTextStream& operator<<(QTextStream& stream, sTraceEvent const& event)
{
    stream << FormatTime(event.time) << kSeparator << EscapeEventlogCharacters(QString::fromUtf8(event.text))
           << kSeparator << static_cast<int>(event.level) << kSeparator << event.param1 << '\n';
    stream.flush();
    return stream;
}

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

QTextStream& operator>>(QTextStream& stream, sTraceEvent& event)
{
    ReadEventLogLine(stream.readLine(), event);
    return stream;
}

void RegisterEventLogMetaTypes()
{
    static bool const done = [] {
        qRegisterMetaType<sTraceEvent>("sTraceEvent");
        qRegisterMetaType<QList<sTraceEvent>>("QList<sTraceEvent>");
        qRegisterMetaType<UWORD>("UWORD");
        return true;
    }();
    (void)done;
}
