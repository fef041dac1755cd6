#pragma once
// A part holding a file's bytes (read whole when the part is rendered) or given bytes, in
// base64 under the file's name.
#include "Mail/MimePart.h"

class QFile;

class MimeFile : public MimePart
{
    Q_OBJECT
public:
    // Takes ownership of the file.
    explicit MimeFile(QFile* file);
    MimeFile(QByteArray const& stream, QString const& fileName);
    ~MimeFile() override;

    void prepare() override;

protected:
    QFile* mFile = nullptr;
};
