#include "SystemManager/AvailableUnits.h"

#include "SystemManager/ApplicationConstants.h"

#include <QQmlEngine>

namespace
{
// The character at a position of the info text; a character above code 255 counts as 0.
QChar VersionCharacter(QString const& info, int position)
{
    QChar const c = info.at(position);
    return c.unicode() > 255 ? QChar(0) : c;
}

// The value after the key (given with its quotes, colon and opening quote) up to the next
// double quote; empty when the key is missing or at the very start, or the value is not closed.
QString QuotedValue(QString const& info, QString const& key)
{
    int const at = info.indexOf(key);
    if (at <= 0)
        return QString();
    int const start = at + key.size();
    int const end = info.indexOf(QLatin1Char('"'), start);
    if (end < 0)
        return QString();
    return info.mid(start, end - start);
}
} // namespace

cAvailableUnit::sInfo cAvailableUnit::ParseInfo(QString const& info)
{
    sInfo result;
    QChar major('0'), minor('0'), patch('X');
    if (info.size() >= 16) {
        major = VersionCharacter(info, 7);
        minor = VersionCharacter(info, 11);
        patch = VersionCharacter(info, 15);
    }
    result.Version = QStringLiteral("%1.%2%3").arg(major).arg(minor).arg(patch);
    // This application's unit firmware, as characters.
    ushort const myMajor = '0' + nApplicationConstants::SUPPORTED_MAJOR_VERSION;
    ushort const myMinor = '0' + nApplicationConstants::SUPPORTED_MINOR_VERSION;
    ushort const myPatch = '0' + nApplicationConstants::SUPPORTED_PATCH_VERSION;
    ushort const ma = major.unicode(), mi = minor.unicode(), pa = patch.unicode();
    result.RequiresUpdate = !(ma == myMajor && mi == myMinor && pa == myPatch);
    result.IsLaterVersionThanMe = ma > myMajor || (ma == myMajor && mi > myMinor) ||
                                  (ma == myMajor && mi == myMinor && pa != 'X' && pa > myPatch);

    result.Revision = QuotedValue(info, QStringLiteral("\"REV\":\""));
    QString const type = QuotedValue(info, QStringLiteral("\"T\":\""));
    if (type == QLatin1String("Error"))
        result.UnitType = 0;
    else if (type == QLatin1String("ZRX-32-Unit"))
        result.UnitType = 2;
    else if (type == QLatin1String("ZRX-16-Unit"))
        result.UnitType = 3;
    else
        result.UnitType = 1;   // "ZRX-64-Unit", and any other or no type text
    return result;
}

QString cAvailableUnit::UnitTypeString(int unitType)
{
    switch (unitType) {
    case 0: return QStringLiteral("Error");
    case 1: return QStringLiteral("ZRX-64");
    case 2: return QStringLiteral("ZRX-32");
    case 3: return QStringLiteral("ZRX-16");
    default: return QString();
    }
}

cAvailableUnit::cAvailableUnit(QString unitName, sInfo const& info, QObject* parent)
    : QObject(parent), mUnitName(std::move(unitName)), mInfo(info)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

QString cAvailableUnit::unitNameAndVersion() const
{
    return mUnitName + QStringLiteral(" (") + unitTypeString() + QStringLiteral("  V") + mInfo.Version +
           mInfo.Revision + QStringLiteral(")");
}
