#pragma once
// One event-log entry and its two external forms: the text line of the log files and the
// wire form that event-log messages carry.
//
// Text line: time " :: " text " :: " level " :: " param1, then a line feed. The text is
// escaped ("&" -> "&amp;", " :: " -> "&delim;", line feed -> blank); param2 is not written.
//
// Wire form (strlen(text) + 24 bytes):
//   0  8  Julian day of the date, signed 64-bit, least significant byte first
//   8  4  milliseconds since midnight, big-endian (0 for an invalid time)
//  12  1  level
//  13  4  param1, big-endian
//  17  4  param2 (sequence number), big-endian
//  21  2  n = text length, big-endian
//  23  n  text bytes, then one NUL
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

class QTextStream;

namespace EventLogger {
// A fixed underlying type: a level read from a file or a peer may be any number.
enum eEventLogLevel : int {
    EVENT_LOG_LEVEL_HISTORY = 0,
    EVENT_LOG_LEVEL_NOTIFICATION = 1,
    EVENT_LOG_LEVEL_ERROR = 2,
    EVENT_LOG_LEVEL_EVENT = 3,
    EVENT_LOG_LEVEL_EXPLICIT_ERROR = 4,
};
// Levels 2 and 4 count as errors everywhere.
inline bool IsErrorLevel(int level)
{
    return level == EVENT_LOG_LEVEL_ERROR || level == EVENT_LOG_LEVEL_EXPLICIT_ERROR;
}
} // namespace EventLogger

struct sTraceEvent {
    static constexpr int TEXT_SIZE = 512;       // with the terminating NUL
    static constexpr int MAX_TEXT_LENGTH = 511; // bytes of text
    static constexpr UWORD WIRE_OVERHEAD = 24;  // wire length = strlen(text) + 24

    QDateTime time;
    char text[TEXT_SIZE];
    EventLogger::eEventLogLevel level;
    SLONG param1;
    SLONG param2;

    sTraceEvent();

    // Stores at most 511 bytes of the given text (cut at byte 511, even inside a UTF-8
    // sequence) and a NUL; null gives an empty text.
    void SetText(char const* source);
    void SetText(QByteArray const& source);
    QString Text() const { return QString::fromUtf8(text); }
    bool IsOld() const { return param2 < 0; }

    // strlen(text) + 24.
    UWORD PackTWNetMessageLength() const;
    // Writes the wire form at the offset and returns the offset just behind it. The message
    // must already hold offset + PackTWNetMessageLength() bytes; when it does not, nothing is
    // written, the failure is logged and the offset is returned unchanged.
    UWORD PackTWNetMessage(cTWNetMessage& message, UWORD offset) const;
    // Reads the wire form at the offset and returns offset + n + 24 (also when the text was
    // cut to 511 bytes). A form that does not lie wholly within the message's length is not
    // read: the failure is logged, *ok (when given) is set false, the entry is left as it
    // was and the offset is returned unchanged.
    UWORD UnpackTWNetMessage(cTWNetMessage const& message, UWORD offset, bool* ok = nullptr);
};

Q_DECLARE_METATYPE(sTraceEvent)

// The format of the time field of the text line.
extern char const* const EVENT_LOG_TIME_FORMAT;

QString EscapeEventlogCharacters(QString text);
QString UnescapeEventlogCharacters(QString text);

// One text line (with its line feed); the stream is flushed.
QTextStream& operator<<(QTextStream& stream, sTraceEvent const& event);
// One text line back. With 2 to 4 fields the time, text, level and param1 are read; with 1 or
// with 5 or more fields only the text is emptied and the rest is left as the caller set it.
QTextStream& operator>>(QTextStream& stream, sTraceEvent& event);

// Parses one line (without its terminator) as operator>> does; returns false when the line
// had 1 or 5 or more fields.
bool ReadEventLogLine(QString const& line, sTraceEvent& event);

// Registers sTraceEvent, QList<sTraceEvent> and UWORD for queued signals (idempotent).
void RegisterEventLogMetaTypes();
