#pragma once
// The unit side of discovery: cFindMe announces the unit once a second on every IPv4
// interface and, when asked to, answers find requests with the unit's name. It broadcasts,
// so only a unit creates one; the application never does.
#include "DiscoveryDatagram.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

class QTimer;
class QUdpSocket;

class cFindMe : public QObject
{
    Q_OBJECT
public:
    // tickMs is the announcement period.
    cFindMe(QString findString, QString unitName, QString info, QObject* parent, bool answerRequests,
            int tickMs = nDiscovery::TICK_MS);
    ~cFindMe() override;

    // Stores the name and rebuilds the name reply and the announcement.
    void SetUnitName(QString unitName);

    QString GetFindString() const { return mFindString; }
    QString GetUnitName() const { return mUnitName; }
    QString GetInfo() const { return mInfo; }
    const QByteArray& GetDatagram() const { return mDatagram; }
    const QByteArray& GetNameReply() const { return mNameReply; }

    // What a processor of the given unit type (1 ZRX-64, 2 ZRX-32, 3 ZRX-16) tells about
    // itself in its announcement: a JSON object with firmware version digits, model name,
    // revision and unit type text.
    static QString UnitInfoText(int unitType);
    // The processor's announcer: find string "Brindlet Find", the unit's name, the info text
    // of its type, no parent, answering find requests. The unit's top object keeps it.
    static cFindMe* CreateUnitFindMe(int unitType, const QString& unitName);

public slots:
    void UDPRead();
    void TimerFired();

private:
    void SetDatagram();

    QString mFindString;
    QString mUnitName;
    QByteArray mNameReply;
    QString mInfo;
    QUdpSocket* mRequestSocket = nullptr;
    QUdpSocket* mSendSocket = nullptr;
    QHostAddress mBroadcastAddress;
    QTimer* mTimer = nullptr;
    QByteArray mDatagram;
    QByteArray mReceiveBuffer;
    bool mAnswerRequests = false;
    nDiscovery::cDatagramComplaints mComplaints;
};
