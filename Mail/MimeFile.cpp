/*
 * Fills a base64 part with a file's bytes or with bytes given at construction. A given file is
 * opened only when the part is prepared, so it must still be readable then.
 */
#include "Mail/MimeFile.h"

#include <QFile>
#include <QFileInfo>

MimeFile::MimeFile(QFile* file) : mFile(file)
{
    mContentType = QLatin1String("application/octet-stream");
    mContentName = file ? QFileInfo(*file).fileName() : QString();
    mEncoding = EncodingBase64;
}

MimeFile::MimeFile(QByteArray const& stream, QString const& fileName)
{
    mContentType = QLatin1String("application/octet-stream");
    mContentName = fileName;
    mContent = stream;
    mEncoding = EncodingBase64;
}

MimeFile::~MimeFile() { delete mFile; }

void MimeFile::prepare()
{
    // Bytes given at construction skip this step and stay.
    if (mFile) {
        // A file that cannot be read gives an empty part; the mail still goes.
        mContent.clear();
        if (mFile->open(QIODevice::ReadOnly)) {
            mContent = mFile->readAll();
            mFile->close();
        }
    }
    MimePart::prepare();
}
