/*
 * The text is held as a QString and replaces mContent when prepared, so bytes given to setContent
 * are lost.
 */
#pragma once
// A plain-text part, UTF-8 in 8 bits.
#include "Mail/MimePart.h"

class MimeText : public MimePart
{
public:
    explicit MimeText(QString const& text = QString());
    ~MimeText() override;

    void setText(QString const& text) { mTextContent = text; }
    QString const& getText() const { return mTextContent; }

    void prepare() override;

protected:
    QString mTextContent;
};
