#include "Mail/SmtpReplyReader.h"

SmtpReplyReader::Result SmtpReplyReader::takeLine(QByteArray const& line)
{
    mBytes += line.size();
    mText = QString::fromUtf8(line);
    mCode = lineCode(line);
    if (mBytes > MAX_REPLY_BYTES)
        return TooLong;
    // Only "250-" continues the reply. Its last line is "250 " and text, or the bare code:
    // a bare "250" ends the reply too, rather than leaving the client waiting for a line the
    // server will never send.
    if (line.size() > 3 && line.at(3) == '-')
        return Continues;
    return Complete;
}

void SmtpReplyReader::reset()
{
    mCode = 0;
    mText.clear();
    mBytes = 0;
}

int SmtpReplyReader::lineCode(QByteArray const& line)
{
    if (line.size() < 3)
        return 0;
    int code = 0;
    for (int i = 0; i < 3; ++i) {
        char const c = line.at(i);
        if (c < '0' || c > '9')
            return 0;
        code = code * 10 + (c - '0');
    }
    return code;
}
