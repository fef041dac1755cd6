/*
 * Adds the inline disposition line before MimeFile reads and renders the content.
 */
#include "Mail/MimeInlineFile.h"

MimeInlineFile::MimeInlineFile(QFile* file) : MimeFile(file) {}

MimeInlineFile::~MimeInlineFile() = default;

void MimeInlineFile::prepare()
{
    mHeader += QLatin1String("Content-Disposition: inline\r\n");
    MimeFile::prepare();
}
