#pragma once
// A container part: its parts one after the other between boundary lines. It does not own
// its parts; the caller keeps them alive until the message is rendered.
#include "Mail/MimePart.h"

#include <QList>

class MimeMultiPart : public MimePart
{
    Q_OBJECT
public:
    enum MultiPartType : int { Mixed = 0, Digest = 1, Alternative = 2, Related = 3, Report = 4, Signed = 5, Encrypted = 6 };

    explicit MimeMultiPart(MultiPartType type = Related);
    ~MimeMultiPart() override;

    // A type outside the table keeps the container's present type.
    void setMimeType(MultiPartType type);
    MultiPartType getMimeType() const { return mType; }
    void addPart(MimePart* part) { mParts.append(part); }
    QList<MimePart*> const& getParts() const { return mParts; }
    QString const& getBoundary() const { return mBoundary; }

    void prepare() override;

private:
    QList<MimePart*> mParts;
    MultiPartType mType = Related;
};
