#pragma once
// A file attached to the message.
#include "Mail/MimeFile.h"

class MimeAttachment : public MimeFile
{
    Q_OBJECT
public:
    explicit MimeAttachment(QFile* file);
    MimeAttachment(QByteArray const& stream, QString const& fileName);
    ~MimeAttachment() override;

    void prepare() override;
};
