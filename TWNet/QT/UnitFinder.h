#pragma once
// The application side of unit discovery: cMultiUnitFinder listens for the announcements
// that units broadcast once a second and keeps a live list of what it hears; cUnitFinder is
// the optional active searcher that broadcasts find requests for one find string.
#include "DiscoveryDatagram.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

class QTimer;
class QUdpSocket;

// One found unit. Two records are the same unit when address, name and find string match.
struct sUnit {
    QHostAddress Address;
    QString Name;
    QString FindString;
    QString Info;
    qint32 TicksToLive = 0;

    bool IsSameUnit(const sUnit& other) const
    {
        return Address == other.Address && Name == other.Name && FindString == other.FindString;
    }
    bool operator==(const sUnit& other) const { return IsSameUnit(other); }
    bool operator!=(const sUnit& other) const { return !IsSameUnit(other); }
};
Q_DECLARE_METATYPE(sUnit)

// What makes a unit the same unit, as a hash key.
struct sUnitKey {
    QHostAddress Address;
    QString Name;
    QString FindString;
    explicit sUnitKey(const sUnit& unit) : Address(unit.Address), Name(unit.Name), FindString(unit.FindString) {}
    bool operator==(const sUnitKey& other) const
    {
        return Address == other.Address && Name == other.Name && FindString == other.FindString;
    }
};
uint qHash(const sUnitKey& key, uint seed = 0);

// Active searcher for one find string. Owned by a cMultiUnitFinder, which drives it from its
// own tick. It broadcasts, so only a unit (never the application) creates one.
class cUnitFinder : public QObject
{
    Q_OBJECT
public:
    static const char* const UNIT_FINDER_V2FLAG;   // "V2"

    cUnitFinder(QString findString, QObject* parent);
    ~cUnitFinder() override;

    QString GetFindString() const { return mFindString; }
    bool IsLegacy() const { return mLegacy; }

    // Called on every tick of the owner: reads replies, then broadcasts the request again.
    void TimerFired();

signals:
    void UnitSeen(sUnit Unit, bool isV2 = false);

public slots:
    void UDPRead();

private:
    QList<QUdpSocket*> mSockets;
    QString mFindString;
    QByteArray mRequest;
    bool mLegacy = false;
    nDiscovery::cDatagramComplaints mComplaints;
};

class cMultiUnitFinder : public QObject
{
    Q_OBJECT
public:
    static const char* const UNIT_FINDER_V2_DISCOVERY_SENTINEL;   // "TW_UFV2"

    // tickMs is the ageing tick; 0 leaves the timer stopped so that the owner drives
    // TimerFired itself.
    explicit cMultiUnitFinder(QObject* parent = nullptr, int tickMs = nDiscovery::TICK_MS);
    ~cMultiUnitFinder() override;

    // Accepts announcements with this find string from now on; with sendRequests an active
    // searcher for it broadcasts find requests as well. A second call for the same string
    // does nothing.
    void StartFindingUnits(QString findString, bool sendRequests);
    // Stops accepting the find string and reports every unit found under it lost.
    void StopFindingUnits(QString findString);
    void StopFindingAllUnits();

    // Copies of the found list; callable from any thread.
    QList<sUnit> GetFoundUnits();
    QList<sUnit> GetFoundUnitsOfFindString(QString findString);
    // Address of the first found unit with that find string and name, or a null address.
    QHostAddress GetHostAddressByUnitName(QString findString, const QString& unitName) const;

    bool IsBound() const;

    static bool TakeStringFromDatagram(const QByteArray& datagram, int& position, QString& text)
    {
        return nDiscovery::TakeStringFromDatagram(datagram, position, text);
    }

signals:
    void UnitFound(sUnit Unit);
    void UnitLost(sUnit Unit);

public slots:
    void UnitSeen(sUnit Unit);
    // Reads what is waiting on the announcement port (at most MAX_DATAGRAMS_PER_READ per
    // pass; a further pass follows while more wait).
    void DiscoveryPortUDPRead();
    void TimerFired();

private:
    void Bind();
    void ReportUnitLost(const sUnit& unit);
    // The seen list's positions by unit, made again at the next announcement after units
    // have left the list.
    void IndexSeenUnits();

    QList<cUnitFinder*> mUnitFinders;
    QList<sUnit> mFoundUnits;
    mutable QMutex mFoundUnitsLock;
    QMutex mFindStringLock;
    QUdpSocket* mSocket = nullptr;
    QList<sUnit> mSeenUnits;
    // An announcement of a unit already heard costs one look-up, however many are heard.
    QHash<sUnitKey, int> mSeenIndex;
    bool mSeenIndexStale = false;
    QTimer* mTimer = nullptr;
    // Started by the first datagram after a read: the next read.
    QTimer* mReadTimer = nullptr;
    QSet<QString> mFindStrings;
    nDiscovery::cDatagramComplaints mComplaints;
};
