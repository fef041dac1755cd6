/*
 * Makes a text part HTML by changing only its content type.
 */
#include "Mail/MimeHtml.h"

MimeHtml::MimeHtml(QString const& html) : MimeText(html) { mContentType = QLatin1String("text/html"); }

MimeHtml::~MimeHtml() = default;

void MimeHtml::prepare() { MimeText::prepare(); }
