#pragma once
// Reads one SMTP reply line by line: the code of each line (its first three characters as a
// number, 0 when they are none), whether the reply goes on ("250-" lines) or is complete
// (any other line), and the last line's text. A reply that grows past
// MAX_REPLY_BYTES is refused: a server that never ends its reply must not fill the memory.
#include <QByteArray>
#include <QString>

class SmtpReplyReader
{
public:
    static constexpr int MAX_REPLY_BYTES = 64 * 1024;

    enum Result { Continues, Complete, TooLong };

    // One line as read from the socket, with its line end.
    Result takeLine(QByteArray const& line);
    // Starts the next reply.
    void reset();

    int code() const { return mCode; }
    QString const& text() const { return mText; }
    int bytes() const { return mBytes; }

    // The code a reply line starts with, 0 when it starts with no three-digit number.
    static int lineCode(QByteArray const& line);

private:
    int mCode = 0;
    QString mText;
    int mBytes = 0;
};
