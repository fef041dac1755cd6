#pragma once
// One processor heard by the discovery client, as the connect page shows it: its name, the
// version and type read from its announcement, and whether it needs a firmware update to work
// with this application (whose unit firmware is 1.3.1).
#include <QObject>
#include <QString>

class cAvailableUnit : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString unitName READ unitName CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString unitTypeString READ unitTypeString CONSTANT)
    Q_PROPERTY(bool requiresUpdate READ requiresUpdate CONSTANT)
    Q_PROPERTY(bool isLaterVersionThanMe READ isLaterVersionThanMe CONSTANT)
    Q_PROPERTY(QString unitNameAndVersion READ unitNameAndVersion CONSTANT)
public:
    // What an announcement's info text says about the unit.
    struct sInfo {
        QString Version;           // "%1.%2%3": "1.31", or "0.0X" for a short info text
        QString Revision;          // the "REV" value
        int UnitType = 1;          // 0 "Error", 1 ZRX-64, 2 ZRX-32, 3 ZRX-16
        bool RequiresUpdate = true;
        bool IsLaterVersionThanMe = false;
    };
    // Reads the info text of an announcement: the version characters at 7, 11 and 15, the
    // "REV" and "T" values. Never reads outside the text.
    static sInfo ParseInfo(QString const& info);
    static QString UnitTypeString(int unitType);

    cAvailableUnit(QString unitName, sInfo const& info, QObject* parent = nullptr);

    QString unitName() const { return mUnitName; }
    QString version() const { return mInfo.Version; }
    QString revision() const { return mInfo.Revision; }
    int unitType() const { return mInfo.UnitType; }
    QString unitTypeString() const { return UnitTypeString(mInfo.UnitType); }
    bool requiresUpdate() const { return mInfo.RequiresUpdate; }
    bool isLaterVersionThanMe() const { return mInfo.IsLaterVersionThanMe; }
    QString unitNameAndVersion() const;

private:
    QString mUnitName;
    sInfo mInfo;
};
