/*
 * Marks a file part as an attachment; MimeFile does the rest.
 */
#include "Mail/MimeAttachment.h"

MimeAttachment::MimeAttachment(QFile* file) : MimeFile(file) {}

MimeAttachment::MimeAttachment(QByteArray const& stream, QString const& fileName) : MimeFile(stream, fileName) {}

MimeAttachment::~MimeAttachment() = default;

void MimeAttachment::prepare()
{
    // Added first, because the base call copies mHeader into the text.
    mHeader += QLatin1String("Content-disposition: attachment\r\n");
    MimeFile::prepare();
}
