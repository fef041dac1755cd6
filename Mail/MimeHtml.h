/*
 * Keeps the HTML in the text part's own string, so setHtml and setText write the same value.
 */
#pragma once
// An HTML part, UTF-8 in 8 bits.
#include "Mail/MimeText.h"

class MimeHtml : public MimeText
{
    Q_OBJECT
public:
    explicit MimeHtml(QString const& html = QString());
    ~MimeHtml() override;

    void setHtml(QString const& html) { mTextContent = html; }
    QString const& getHtml() const { return mTextContent; }

    void prepare() override;
};
