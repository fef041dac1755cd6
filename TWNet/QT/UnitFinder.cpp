/*
 * Discovers units from UDP datagrams and tracks which of them are still heard. Announcements read
 * by cMultiUnitFinder and name replies collected by its cUnitFinder searchers both end in
 * cMultiUnitFinder::UnitSeen, which adds a new unit or renews a known one. Each tick sends the
 * requests again, reads waiting datagrams and then ages the units, reporting those that run out.
 * Two lists are kept: the seen list carries the countdown and has a hash index that is rebuilt on
 * demand, while the found list, under its own lock, serves the queries.
 */
#include "UnitFinder.h"

#include "TWNet/Core/Trace.h"

#include <QMutexLocker>
#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>

using namespace nDiscovery;

namespace {

const QHostAddress LOCALHOST_V4(QStringLiteral("127.0.0.1"));

void RegisterUnitMetaType()
{
    // The static makes the registration run once, however many finders are built. Queued signal
    // connections need the type registered to carry a sUnit.
    static const int id = qRegisterMetaType<sUnit>("sUnit");
    Q_UNUSED(id);
}

// Reads the next pending datagram into datagram, or drops it (datagram left empty, false)
// when it is bigger than any discovery datagram; size is its size either way.
bool ReadBoundedDatagram(QUdpSocket* socket, QByteArray& datagram, qint64& size,
                         QHostAddress* sender, quint16* senderPort)
{
    size = socket->pendingDatagramSize();
    if (size < 0 || size > MAX_DATAGRAM_SIZE) {
        datagram.clear();
        // A zero-length read takes the whole datagram off the socket, since UDP discards what does
        // not fit, and still fills in the sender for the caller's log line.
        socket->readDatagram(nullptr, 0, sender, senderPort);
        return false;
    }
    datagram.resize(static_cast<int>(size));
    const qint64 read = socket->readDatagram(datagram.data(), size, sender, senderPort);
    // A failed read still returns true but leaves the datagram empty, so the caller's parser gets
    // to judge it.
    datagram.resize(read < 0 ? 0 : static_cast<int>(read));
    return true;
}

} // namespace

// Hashes the same three fields that sUnitKey compares, as equal keys must have equal hashes. The
// factor 31 keeps name and find string from cancelling out: with both the same text, a plain XOR
// would give h ^ h = 0 and only the address would count.
uint qHash(const sUnitKey& key, uint seed)
{
    return qHash(key.Address, seed) ^ qHash(key.Name, seed) ^ (qHash(key.FindString, seed) * 31u);
}

// ---------------------------------------------------------------------------------------
// cUnitFinder

const char* const cUnitFinder::UNIT_FINDER_V2FLAG = nDiscovery::V2_FLAG;

// Opens one socket per usable IPv4 address, so that each request is broadcast from every address
// that could be bound. The interfaces are read only here: an address that appears later is not
// used by this finder.
cUnitFinder::cUnitFinder(QString findString, QObject* parent)
    : QObject(parent), mFindString(std::move(findString))
{
    RegisterUnitMetaType();
    mLegacy = IsLegacyFindString(mFindString);
    mRequest = MakeFindRequest(mFindString);

    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& networkInterface : interfaces) {
        if (!networkInterface.isValid())
            continue;
        const QList<QNetworkAddressEntry> entries = networkInterface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            const QHostAddress ip = entry.ip();
            if (ip.isNull() || ip.protocol() != QAbstractSocket::IPv4Protocol || ip.toIPv4Address() == 0
                || ip == LOCALHOST_V4)
                continue;
            QUdpSocket* socket = new QUdpSocket(this);
            // Port 0 takes any free port. An address that cannot be bound is left out and the
            // others still work.
            if (socket->bind(ip, 0))
                mSockets.append(socket);
            else
                socket->deleteLater();
        }
    }
    // UDPRead goes through all the sockets, whichever of them signalled.
    for (QUdpSocket* socket : qAsConst(mSockets))
        connect(socket, &QUdpSocket::readyRead, this, &cUnitFinder::UDPRead);
}

cUnitFinder::~cUnitFinder()
{
    qDeleteAll(mSockets);
    mSockets.clear();
}

void cUnitFinder::TimerFired()
{
    // Replies to the previous request are read before the next one goes out. The owner runs this
    // before it ages its units, so a waiting reply still renews its unit in time.
    UDPRead();
    for (QUdpSocket* socket : qAsConst(mSockets))
        socket->writeDatagram(mRequest, QHostAddress::Broadcast, REQUEST_PORT);
    mComplaints.Tick("cUnitFinder");
}

void cUnitFinder::UDPRead()
{
    QByteArray datagram;
    for (QUdpSocket* socket : qAsConst(mSockets)) {
        // The limit applies to each socket on each call, so a flood cannot hold up the event loop.
        // What remains waits for a later call, such as the next tick's.
        for (int n = 0; n < MAX_DATAGRAMS_PER_READ && socket->hasPendingDatagrams(); ++n) {
            QHostAddress sender;
            qint64 size = 0;
            const bool read = ReadBoundedDatagram(socket, datagram, size, &sender, nullptr);
            sUnit unit;
            if (!read || !ParseNameReply(datagram, unit.Name)) {
                if (mComplaints.Allow())
                    TRACE_ERR("cUnitFinder - ignored name reply of %lld bytes from %s",
                              static_cast<long long>(size), qPrintable(PlainSenderAddress(sender).toString()));
                continue;
            }
            unit.Address = PlainSenderAddress(sender);
            // The reply yields only a name; the find string is the one this finder asks for, and
            // Info stays empty.
            unit.FindString = mFindString;
            emit UnitSeen(unit, false);
        }
    }
}

// ---------------------------------------------------------------------------------------
// cMultiUnitFinder

const char* const cMultiUnitFinder::UNIT_FINDER_V2_DISCOVERY_SENTINEL = nDiscovery::DISCOVERY_SENTINEL;

cMultiUnitFinder::cMultiUnitFinder(QObject* parent, int tickMs) : QObject(parent)
{
    RegisterUnitMetaType();
    mSocket = new QUdpSocket(this);
    mReadTimer = new QTimer(this);
    mReadTimer->setSingleShot(true);
    mReadTimer->setInterval(ANNOUNCEMENT_READ_DELAY_MS);
    connect(mReadTimer, &QTimer::timeout, this, &cMultiUnitFinder::DiscoveryPortUDPRead);
    // A socket told of data that it is not read from tells no more until it is read: the
    // datagrams of the next moments wait on it for the one read.
    connect(mSocket, &QUdpSocket::readyRead, mReadTimer, [this] {
        // A running timer is not restarted, so a steady stream cannot keep pushing the read back:
        // it comes one delay after the first datagram.
        if (!mReadTimer->isActive())
            mReadTimer->start();
    });
    // Bound only after readyRead is connected, so the first datagram's signal has a receiver.
    Bind();

    mTimer = new QTimer(this);
    connect(mTimer, &QTimer::timeout, this, &cMultiUnitFinder::TimerFired);
    if (tickMs > 0)
        mTimer->start(tickMs);
}

// The timers go first, so neither can fire into a half-destroyed object. No UnitLost is emitted
// for units still listed; an owner that wants those signals calls StopFindingAllUnits beforehand.
cMultiUnitFinder::~cMultiUnitFinder()
{
    delete mTimer;
    mTimer = nullptr;
    delete mReadTimer;
    mReadTimer = nullptr;
    delete mSocket;
    mSocket = nullptr;
    qDeleteAll(mUnitFinders);
    mUnitFinders.clear();
}

void cMultiUnitFinder::Bind()
{
    // The sharing flags let other sockets on this machine listen on the same port. A failed bind
    // is not reported here; TimerFired tries again on the next tick. The buffer size is set after
    // the bind because the option needs an existing socket.
    if (mSocket->bind(QHostAddress::Any, ANNOUNCEMENT_PORT,
                      QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
        mSocket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, ANNOUNCEMENT_RECEIVE_BUFFER_BYTES);
}

bool cMultiUnitFinder::IsBound() const
{
    return mSocket && mSocket->state() == QAbstractSocket::BoundState;
}

void cMultiUnitFinder::StartFindingUnits(QString findString, bool sendRequests)
{
    {
        QMutexLocker lock(&mFindStringLock);
        // A known string returns here even when sendRequests differs. After a call with false, a
        // later call with true adds no searcher unless the string is stopped in between.
        if (mFindStrings.contains(findString))
            return;
    }
    if (sendRequests) {
        cUnitFinder* finder = new cUnitFinder(findString, this);
        connect(finder, &cUnitFinder::UnitSeen, this, &cMultiUnitFinder::UnitSeen);
        mUnitFinders.append(finder);
    }
    QMutexLocker lock(&mFindStringLock);
    if (!mFindStrings.contains(findString))
        mFindStrings.insert(findString);
}

// Cuts off the sources before it reports the losses: first the searcher goes, then the string and
// its seen entries, and last the found units are reported.
void cMultiUnitFinder::StopFindingUnits(QString findString)
{
    {
        QMutexLocker lock(&mFoundUnitsLock);
        for (int i = 0; i < mUnitFinders.size(); ++i) {
            if (mUnitFinders.at(i)->GetFindString() == findString) {
                delete mUnitFinders.takeAt(i);
                break;
            }
        }
    }
    {
        QMutexLocker lock(&mFindStringLock);
        mFindStrings.remove(findString);
        const int before = mSeenUnits.size();
        for (int i = 0; i < mSeenUnits.size();) {
            if (mSeenUnits.at(i).FindString == findString)
                mSeenUnits.removeAt(i);
            else
                ++i;
        }
        // Removals shift the positions of later units, so the index must be rebuilt before its
        // next use.
        if (mSeenUnits.size() != before)
            mSeenIndexStale = true;
    }
    // Works on a copy, because ReportUnitLost takes the found list's lock itself and removes
    // entries from that list.
    const QList<sUnit> lost = GetFoundUnitsOfFindString(findString);
    for (const sUnit& unit : lost)
        ReportUnitLost(unit);
}

void cMultiUnitFinder::StopFindingAllUnits()
{
    for (;;) {
        QString findString;
        {
            QMutexLocker lock(&mFindStringLock);
            if (mFindStrings.isEmpty())
                return;
            // Copies one string under the lock and releases it before the call, because
            // StopFindingUnits locks the same non-recursive mutex. Each round removes its string,
            // and one added by a UnitLost slot meanwhile is stopped too.
            findString = *mFindStrings.constBegin();
        }
        StopFindingUnits(findString);
    }
}

QList<sUnit> cMultiUnitFinder::GetFoundUnits()
{
    QMutexLocker lock(&mFoundUnitsLock);
    return mFoundUnits;
}

QList<sUnit> cMultiUnitFinder::GetFoundUnitsOfFindString(QString findString)
{
    QList<sUnit> units;
    QMutexLocker lock(&mFoundUnitsLock);
    for (const sUnit& unit : qAsConst(mFoundUnits)) {
        if (unit.FindString == findString)
            units.append(unit);
    }
    return units;
}

QHostAddress cMultiUnitFinder::GetHostAddressByUnitName(QString findString, const QString& unitName) const
{
    // Units are kept in the order they were found, so when two share a name and find string, the
    // one found earlier is returned.
    QMutexLocker lock(&mFoundUnitsLock);
    for (const sUnit& unit : mFoundUnits) {
        if (unit.FindString == findString && unit.Name == unitName)
            return unit.Address;
    }
    return QHostAddress();
}

void cMultiUnitFinder::DiscoveryPortUDPRead()
{
    // Held for the whole pass, so all its datagrams are judged against the same set of find
    // strings.
    QMutexLocker lock(&mFindStringLock);
    QByteArray datagram;
    for (int n = 0; n < MAX_DATAGRAMS_PER_READ && mSocket->hasPendingDatagrams(); ++n) {
        QHostAddress sender;
        qint64 size = 0;
        if (!ReadBoundedDatagram(mSocket, datagram, size, &sender, nullptr)) {
            if (mComplaints.Allow())
                TRACE_ERR("cMultiUnitFinder - ignored discovery datagram of %lld bytes from %s (too long)",
                          static_cast<long long>(size), qPrintable(PlainSenderAddress(sender).toString()));
            continue;
        }
        sAnnouncement announcement;
        const eAnnouncementResult result = ParseAnnouncement(datagram, announcement);
        switch (result) {
        case eAnnouncementOK:
            break;
        case eAnnouncementNoSentinel:
            // Not a discovery announcement; others may use the port as well.
            continue;
        case eAnnouncementTruncated:
            // Only complain about datagrams that were meant for us.
            if (mFindStrings.contains(announcement.FindString) && mComplaints.Allow())
                TRACE_ERR("cMultiUnitFinder - ignored truncated announcement of %d bytes from %s",
                          datagram.size(), qPrintable(PlainSenderAddress(sender).toString()));
            continue;
        case eAnnouncementTooShort:
        case eAnnouncementTooLong:
            if (mComplaints.Allow())
                TRACE_ERR("cMultiUnitFinder - ignored discovery datagram of %d bytes from %s (too %s)",
                          datagram.size(), qPrintable(PlainSenderAddress(sender).toString()),
                          result == eAnnouncementTooShort ? "short" : "long");
            continue;
        }
        // An announcement for a string nobody asked for is normal traffic and is skipped without a
        // log line.
        if (!mFindStrings.contains(announcement.FindString))
            continue;

        sUnit unit;
        unit.Address = PlainSenderAddress(sender);
        unit.Name = announcement.Name;
        unit.FindString = announcement.FindString;
        unit.Info = announcement.Info;
        UnitSeen(unit);
    }
    // When the pass stopped at its limit, the rest is read after another timer delay, which lets
    // the event loop run in between.
    if (mSocket->hasPendingDatagrams() && !mReadTimer->isActive())
        mReadTimer->start();
}

// Looks the unit up by address, name and find string. A known unit only gets its countdown renewed
// and keeps the Info it was first heard with; a new one joins both lists and is announced through
// UnitFound.
void cMultiUnitFinder::UnitSeen(sUnit Unit)
{
    if (mSeenIndexStale)
        IndexSeenUnits();
    const sUnitKey key(Unit);
    const auto known = mSeenIndex.constFind(key);
    if (known != mSeenIndex.constEnd()) {
        mSeenUnits[known.value()].TicksToLive = TICKS_TO_LIVE_WHEN_SEEN;
        return;
    }
    // Checked after the look-up, so known units are still renewed when the list is full. New ones
    // are ignored without a signal until an entry leaves.
    if (mSeenUnits.size() > SEEN_LIST_CAPACITY - 1)
        return;

    Unit.TicksToLive = TICKS_TO_LIVE_WHEN_SEEN;
    // The size before the append is the position the unit is about to take: with three units
    // listed, at 0 to 2, the new one is indexed at 3. Swapping the two lines would index it one
    // too high.
    mSeenIndex.insert(key, mSeenUnits.size());
    mSeenUnits.append(Unit);
    {
        QMutexLocker lock(&mFoundUnitsLock);
        mFoundUnits.append(Unit);
    }
    // Emitted after the found list's lock is released, so a directly connected slot can call
    // GetFoundUnits and will see the new unit.
    emit UnitFound(Unit);
}

void cMultiUnitFinder::ReportUnitLost(const sUnit& unit)
{
    {
        // The unit leaves the found list before UnitLost goes out, so a slot that queries the list
        // no longer finds it.
        QMutexLocker lock(&mFoundUnitsLock);
        for (int i = 0; i < mFoundUnits.size(); ++i) {
            if (mFoundUnits.at(i).IsSameUnit(unit)) {
                mFoundUnits.removeAt(i);
                break;
            }
        }
    }
    emit UnitLost(unit);
}

void cMultiUnitFinder::TimerFired()
{
    if (!IsBound()) {
        TRACE("cMultiUnitFinder - TimerFired, not bound. attempting to bind socket...");
        Bind();
    }

    for (cUnitFinder* finder : qAsConst(mUnitFinders))
        finder->TimerFired();
    // An announcement still waiting counts before the units age.
    if (IsBound() && mSocket->hasPendingDatagrams()) {
        // The waiting datagrams are read now, so the pending delayed read is cancelled;
        // DiscoveryPortUDPRead starts the timer again if some remain.
        mReadTimer->stop();
        DiscoveryPortUDPRead();
    }

    // The unit leaves the seen list before UnitLost goes out, so a slot that changes the
    // lists (UnitLost is emitted with no lock held) cannot upset this walk.
    for (int i = 0; i < mSeenUnits.size();) {
        // A unit whose countdown stands at 3 goes to 2, then 1, and is lost on the third tick
        // without being heard. After a removal i stays put, because the next unit has moved into
        // that position.
        if (--mSeenUnits[i].TicksToLive <= 0) {
            const sUnit lost = mSeenUnits.takeAt(i);
            mSeenIndexStale = true;
            ReportUnitLost(lost);
        } else {
            ++i;
        }
    }
    mComplaints.Tick("cMultiUnitFinder");
}

// Rebuilds every position in one pass, however many units left since the last one. If A leaves the
// list A, B, C, then B and C move from 1 and 2 to 0 and 1, and the old entries would renew the
// wrong unit.
void cMultiUnitFinder::IndexSeenUnits()
{
    mSeenIndex.clear();
    for (int i = 0; i < mSeenUnits.size(); ++i)
        mSeenIndex.insert(sUnitKey(mSeenUnits.at(i)), i);
    mSeenIndexStale = false;
}
