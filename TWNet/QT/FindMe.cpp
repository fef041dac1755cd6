/*
 * Broadcasts a prebuilt announcement on each timer tick and, if asked to, replies to find requests
 * through a second socket. Both payloads are cached: SetUnitName rebuilds them, so TimerFired and
 * UDPRead just send bytes. The two share the complaint counter, which UDPRead uses up and
 * TimerFired resets. Timer and socket signals drive the work, so the object needs a running event
 * loop in its thread.
 */
#include "FindMe.h"

#include "TWNet/Core/Trace.h"

#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>

using namespace nDiscovery;

namespace {
// Firmware version digits and revision that a processor announces.
const char* const FIRMWARE_MAJOR = "1";
const char* const FIRMWARE_MINOR = "3";
const char* const FIRMWARE_PATCH = "1";
const char* const FIRMWARE_REVISION = " - Rev. 76070";

const QHostAddress LOCALHOST_V4(QStringLiteral("127.0.0.1"));
} // namespace

cFindMe::cFindMe(QString findString, QString unitName, QString info, QObject* parent, bool answerRequests,
                 int tickMs)
    : QObject(parent), mFindString(std::move(findString)), mInfo(std::move(info)),
      mAnswerRequests(answerRequests)
{
    // Has to come after the find string and info are set, because it builds the announcement from
    // them.
    SetUnitName(std::move(unitName));

    if (mAnswerRequests) {
        mRequestSocket = new QUdpSocket(this);
        connect(mRequestSocket, &QUdpSocket::readyRead, this, &cFindMe::UDPRead);
        // Announcements go out even when someone else holds the request port.
        mRequestSocket->bind(QHostAddress::Any, REQUEST_PORT);
    }

    mTimer = new QTimer(this);
    connect(mTimer, &QTimer::timeout, this, &cFindMe::TimerFired);
    // The first announcement goes out one full period after construction; a period of zero or less
    // falls back to TICK_MS.
    mTimer->start(tickMs > 0 ? tickMs : TICK_MS);

    mSendSocket = new QUdpSocket(this);
}

cFindMe::~cFindMe()
{
    // Deleting the timer also takes it off the child list, so the QObject destructor, which frees
    // the sockets, does not delete it twice.
    delete mTimer;
    mTimer = nullptr;
}

void cFindMe::SetUnitName(QString unitName)
{
    mUnitName = std::move(unitName);
    mNameReply = MakeNameReply(mUnitName);
    SetDatagram();
}

void cFindMe::SetDatagram()
{
    mDatagram = MakeAnnouncement(mFindString, mUnitName, mInfo);
}

void cFindMe::TimerFired()
{
    // Interfaces are listed anew on each tick, so addresses that come or go at run time are picked
    // up. One datagram is sent per IPv4 address, so an interface with two addresses sends two.
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& networkInterface : interfaces) {
        if (!networkInterface.isValid())
            continue;
        const QList<QNetworkAddressEntry> entries = networkInterface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            const QHostAddress ip = entry.ip();
            if (ip.isNull() || ip.protocol() != QAbstractSocket::IPv4Protocol || ip == LOCALHOST_V4)
                continue;
            mBroadcastAddress = entry.broadcast();
            // A failed send (no broadcast address, interface down) is retried next second.
            mSendSocket->writeDatagram(mDatagram, mBroadcastAddress, ANNOUNCEMENT_PORT);
        }
    }
    mComplaints.Tick("cFindMe");
}

void cFindMe::UDPRead()
{
    if (!mRequestSocket)
        return;
    for (int n = 0; n < MAX_DATAGRAMS_PER_READ && mRequestSocket->hasPendingDatagrams(); ++n) {
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 size = mRequestSocket->pendingDatagramSize();
        if (size <= 0 || size > MAX_DATAGRAM_SIZE) {
            // A read of zero bytes discards the datagram. Without it the same one would stay at
            // the head of the queue and use up the remaining passes.
            mRequestSocket->readDatagram(nullptr, 0, &sender, &senderPort);
            if (mComplaints.Allow())
                TRACE_ERR("cFindMe - ignored find request of %lld bytes from %s",
                          static_cast<long long>(size), qPrintable(PlainSenderAddress(sender).toString()));
            continue;
        }
        mReceiveBuffer.resize(static_cast<int>(size));
        const qint64 read = mRequestSocket->readDatagram(mReceiveBuffer.data(), size, &sender, &senderPort);
        // A failed read leaves an empty buffer, which IsLegacyRequestFor turns down.
        mReceiveBuffer.resize(read < 0 ? 0 : static_cast<int>(read));
        if (IsLegacyRequestFor(mReceiveBuffer, mFindString))
            mRequestSocket->writeDatagram(mNameReply, sender, senderPort);
    }
}

QString cFindMe::UnitInfoText(int unitType)
{
    QString model;
    QString typeText;
    switch (unitType) {
    case 1:
        model = QStringLiteral("ZRX-64");
        typeText = QStringLiteral("ZRX-64-Unit");
        break;
    case 2:
        model = QStringLiteral("ZRX-32");
        typeText = QStringLiteral("ZRX-32-Unit");
        break;
    case 3:
        model = QStringLiteral("ZRX-16");
        typeText = QStringLiteral("ZRX-16-Unit");
        break;
    default:
        TRACE_ERR("Unknown unit type!");
        model = QStringLiteral("Error");
        typeText = QStringLiteral("Error");
        break;
    }
    // Type 1 gives "N":"ZRX-64" and "T":"ZRX-64-Unit". The texts are inserted without JSON
    // escaping, so they must not hold quotes or backslashes.
    return QStringLiteral("{\"V\":[\"%1\",\"%2\",\"%3\"], \"N\":\"%4\", \"REV\":\"%5\", \"T\":\"%6\"}")
        .arg(QLatin1String(FIRMWARE_MAJOR), QLatin1String(FIRMWARE_MINOR), QLatin1String(FIRMWARE_PATCH),
             model, QLatin1String(FIRMWARE_REVISION), typeText);
}

cFindMe* cFindMe::CreateUnitFindMe(int unitType, const QString& unitName)
{
    return new cFindMe(QLatin1String(PROCESSOR_FIND_STRING), unitName, UnitInfoText(unitType), nullptr, true);
}
