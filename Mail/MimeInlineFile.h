#pragma once
// A file shown inside an HTML part (referred to by its content id).
#include "Mail/MimeFile.h"

class MimeInlineFile : public MimeFile
{
public:
    explicit MimeInlineFile(QFile* file);
    ~MimeInlineFile() override;

    void prepare() override;
};
