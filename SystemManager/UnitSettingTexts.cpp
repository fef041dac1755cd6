/*
 * Checks the names and addresses entered for a unit and cuts texts to bounded Latin-1; the calls
 * share nothing but one constant expression.
 */
#include "SystemManager/UnitSettingTexts.h"

#include <QRegExp>

bool cUnitSettingTexts::IsIPAddress(QString const& text)
{
    static QRegExp const address(
        QStringLiteral("((25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(25[0-4]|2[0-4][0-9]|[01]?[0-9][0-9]?)"),
        Qt::CaseSensitive, QRegExp::RegExp);
    // exactMatch changes the expression's match state: a copy per call keeps the shared
    // expression untouched.
    QRegExp matcher(address);
    return matcher.exactMatch(text);
}

bool cUnitSettingTexts::IsName(QString const& name)
{
    return !name.isEmpty() && name.size() <= MAX_NAME_LENGTH && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\'));
}

void cUnitSettingTexts::ToLatin1(QString const& text, int maxLength, char* dst)
{
    int n = 0;
    // n stops at maxLength at the latest, so the closing zero fits the extra byte.
    for (; n < maxLength && n < text.size(); ++n) {
        ushort const code = text.at(n).unicode();
        if (code > 255 || code == 0)
            break;
        dst[n] = static_cast<char>(code);
    }
    dst[n] = '\0';
}
