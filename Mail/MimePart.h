#pragma once
// One MIME part: its header (content type with name, charset and boundary, transfer
// encoding, content id, extra lines) and its content rendered in that encoding. A part is
// rendered once, the first time its text is asked for; a container renders its parts again.
#include "Mail/MimeContentFormatter.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class MimePart : public QObject
{
    Q_OBJECT
public:
    enum Encoding { Encoding7Bit = 0, Encoding8Bit = 1, EncodingBase64 = 2, EncodingQuotedPrintable = 3 };

    MimePart();
    ~MimePart() override;

    void setHeader(QString const& header) { mHeader = header; }
    QString const& getHeader() const { return mHeader; }
    void addHeaderLine(QString const& line);
    void setContent(QByteArray const& content) { mContent = content; }
    QByteArray const& getContent() const { return mContent; }
    void setContentId(QString const& id) { mContentId = id; }
    QString const& getContentId() const { return mContentId; }
    void setContentName(QString const& name) { mContentName = name; }
    QString const& getContentName() const { return mContentName; }
    void setContentType(QString const& type) { mContentType = type; }
    QString const& getContentType() const { return mContentType; }
    void setCharset(QString const& charset) { mCharset = charset; }
    QString const& getCharset() const { return mCharset; }
    void setEncoding(Encoding encoding) { mEncoding = encoding; }
    Encoding getEncoding() const { return mEncoding; }
    MimeContentFormatter& getContentFormatter() { return mFormatter; }

    virtual QString toString();
    virtual void prepare();

protected:
    QString mHeader;
    QByteArray mContent;
    QString mContentId;
    QString mContentName;
    QString mContentType;
    QString mCharset;
    QString mBoundary = QLatin1String("");
    Encoding mEncoding = Encoding7Bit;
    QString mText;
    bool mPrepared = false;
    MimeContentFormatter mFormatter{76};
};

// A header value with its CR and LF taken out, so that no value can end the header line it is
// written into and start another. Clean values come back unchanged.
QString MimeHeaderValue(QString const& value);
