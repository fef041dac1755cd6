#pragma once
// Breaks encoded content into lines of a maximum length: hard breaks for base64, soft
// breaks ("=" CR LF) for quoted-printable that never split an escape.
#include <QObject>
#include <QString>

class MimeContentFormatter : public QObject
{
    Q_OBJECT
public:
    explicit MimeContentFormatter(int maxLength = 76);

    void setMaxLength(int length) { mMaxLength = length; }
    int getMaxLength() const { return mMaxLength; }
    QString format(QString const& content, bool quotedPrintable = false) const;

private:
    int mMaxLength;
};
