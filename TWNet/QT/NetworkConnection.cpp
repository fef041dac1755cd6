/*
 * Owns a fixed table of connection controllers and routes messages, lookups and disconnects to
 * them by connection id. An id is the slot index plus one: AcquireNextAvaiableConnectionID
 * reserves it, FillSlot puts the controller in, and DisconnectAtIndex reports the end, empties the
 * slot and deletes the controller. Outgoing attempts enter the table once they have connected,
 * incoming ones before their thread starts. mTableMutex guards changes to the slots and the count;
 * where the syscall poll lock is needed too, it is taken first. The table is created on first use
 * and deleted again, both on the main thread.
 */
#include "NetworkConnection.h"

#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"

#include <QCoreApplication>
#include <QMetaType>
#include <QThread>
#include <atomic>
#include <unistd.h>

// Lets std::string travel as an argument of queued signals, such as the host name in
// ConnectionDisconnected.
Q_DECLARE_METATYPE(std::string)

namespace {
// Serialises creation and deletion of the table. Instance() takes it before gAllowMutex; keep that
// order.
QMutex gSingletonMutex;
QMutex gAllowMutex;
// Guarded by gAllowMutex. Clearing it stops creation, but a table that already exists is still
// handed out.
bool gAllowInstance = true;
std::atomic<cNetworkConnection*> gInstance{nullptr};
// Second pointer to the table, for the free functions below. DeleteInstance clears it before the
// teardown starts, so they answer 0 or false while gInstance is still set.
std::atomic<cNetworkConnection*> gNetworkConnection{nullptr};


// Yields null when Instance() refuses to create the table, so users of the factory must cope with
// that.
cNetworkTransport* CreateTransport()
{
    return cNetworkConnection::Instance();
}

// The registry router and the syscall interface create the table through this.
bool const gFactoryRegistered = (SetNetworkTransportFactory(&CreateTransport), true);
} // namespace

void SetNetworkConnection(cNetworkConnection* table)
{
    gNetworkConnection.store(table);
}

// Counts reserved ids, so an outgoing attempt that is still connecting is included. Without a
// table the answer is 0.
UBYTE NetworkGetNumberOfConnections()
{
    cNetworkConnection* table = gNetworkConnection.load();
    return table ? table->GetNumberOfConnections() : 0;
}

// Matches filled slots, so a host whose outgoing attempt is still in progress does not exist yet.
// A null host gives false.
bool DoesNetworkConnectionExist(char const* host)
{
    cNetworkConnection* table = gNetworkConnection.load();
    return table && host && table->GetConnectionIDFromHostName(std::string(host)) != INVALID_CONNECTION_ID;
}

// ---------------------------------------------------------------------------------------

bool cNetworkConnection::IsMainThread()
{
    // Without an application object no thread counts as the main one, so the table cannot be
    // created before QCoreApplication.
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

cNetworkConnection* cNetworkConnection::Instance()
{
    // Fast path without a lock: once the table exists, callers on any thread get it here.
    if (cNetworkConnection* existing = gInstance.load())
        return existing;
    QMutexLocker singletonLock(&gSingletonMutex);
    QMutexLocker allowLock(&gAllowMutex);
    // Looked up again under the lock, because another caller may have created the table between
    // the first look and the lock.
    if (cNetworkConnection* existing = gInstance.load())
        return existing;
    if (!gAllowInstance) {
        TRACE_ERR("Network Connection access after destruction");
        return nullptr;
    }
    if (!IsMainThread()) {
        TRACE_ERR("Attempting to create instance on non-main thread");
        return nullptr;
    }
    cNetworkConnection* table = new cNetworkConnection;
    // Published after the constructor has finished, so the lock-free readers of gInstance never
    // see a half-built table.
    gInstance.store(table);
    SetNetworkConnection(table);
    return table;
}

cNetworkConnection* cNetworkConnection::ExistingInstance()
{
    return gInstance.load();
}

void cNetworkConnection::DeleteInstance()
{
    if (!IsMainThread()) {
        TRACE_ERR("Attempting to delete instance on non-main thread");
        return;
    }
    QMutexLocker singletonLock(&gSingletonMutex);
    cNetworkConnection* table = gInstance.load();
    if (!table)
        return;
    SetNetworkConnection(nullptr);
    // Controllers are ended while gInstance still points to the table, so code on their threads
    // can reach it until they have stopped. The destructor calls Uninitialise again, which then
    // passes over the emptied slots.
    table->Uninitialise();
    gInstance.store(nullptr);
    delete table;
}

void cNetworkConnection::AllowInstanceOf(bool allow)
{
    QMutexLocker lock(&gAllowMutex);
    gAllowInstance = allow;
}

cNetworkConnection::cNetworkConnection()
{
    // Queued connections copy their arguments and find the types by name, so these names must
    // match the spelling in the signal declarations, typedefs included.
    qRegisterMetaType<std::string>("std::string");
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
    qRegisterMetaType<UWORD>("UWORD");
    qRegisterMetaType<UBYTE>("UBYTE");
    // Two signals lead to the same slot. This one runs it in the emitting thread before emit
    // returns; CallDisconnectAtIndex posts it to the event loop of the table's thread, so the
    // caller returns before the connection ends.
    connect(this, &cNetworkConnection::DisconnectAtIndexRightNow, this, &cNetworkConnection::DisconnectAtIndex,
            Qt::DirectConnection);
    connect(this, &cNetworkConnection::CallDisconnectAtIndex, this, &cNetworkConnection::DisconnectAtIndex,
            Qt::QueuedConnection);
    SetNetworkTransport(this);
}

cNetworkConnection::~cNetworkConnection()
{
    // Withdrawn only if this table is still the registered transport, so that a transport set
    // later by someone else stays in place.
    if (NetworkTransport() == this)
        SetNetworkTransport(nullptr);
    UninitialiseLostComms();
    Uninitialise();
}

// Ends the connections in the table without emitting ConnectionDisconnected or telling the
// registry router, unlike DisconnectAtIndex. A reserved id whose slot is still empty is passed
// over and stays reserved.
void cNetworkConnection::Uninitialise()
{
    QMutexLocker lock(&mTableMutex);
    cConnectionThreadControllerBase* ending[MAX_NETWORK_CONNECTIONS] = {};
    for (int i = 0; i < MAX_NETWORK_CONNECTIONS; ++i) {
        if (!mConnections[i])
            continue;
        ending[i] = mConnections[i];
        // Cuts the controller's signals to the table first, so the end of its thread is not
        // reported as a disconnect.
        disconnect(mConnections[i], nullptr, this, nullptr);
        mConnections[i] = nullptr;
        mInUse[i] = false;
        --mNumberOfConnections;
        emit NumberOfConnectionsChanged(mNumberOfConnections);
        ending[i]->Quit();
    }
    // Waiting is a second pass: by now every thread has been told to quit, so they wind down side
    // by side and the total wait is near that of the slowest, not the sum.
    for (auto* controller : ending) {
        if (controller) {
            controller->Wait();
            delete controller;
        }
    }
}

// Creates sender and receiver as a pair. If either is still there the call is refused, so
// UninitialiseLostComms must come between two calls.
void cNetworkConnection::InitialiseLostComms()
{
    if (!IsMainThread()) {
        TRACE_ERR("Must be called on main thread");
        return;
    }
    QMutexLocker lock(&mLostCommsMutex);
    if (mLostCommsSender || mLostCommsReceiver) {
        TRACE_ERR("Inconsistent state");
        return;
    }
    mLostCommsSender = new cLostCommsSenderController;
    auto* receiver = new cLostCommsReceiverController;
    connect(receiver, &cLostCommsReceiverController::UnitLowTTLWarning, this, &cNetworkConnection::UnitLowTTLWarning);
    mLostCommsReceiver = receiver;
}

void cNetworkConnection::UninitialiseLostComms()
{
    if (!IsMainThread()) {
        TRACE_ERR("Must be called on main thread");
        return;
    }
    cLostCommsSenderController* sender = nullptr;
    cLostCommsReceiverController* receiver = nullptr;
    {
        QMutexLocker lock(&mLostCommsMutex);
        // The pointers are taken out in one step under the mutex, so
        // RegisterConnectionWithLostComms and UtilityMessageReceived have either finished with the
        // objects or find null. A repeated call gets two nulls and deletes nothing.
        sender = mLostCommsSender.exchange(nullptr);
        receiver = mLostCommsReceiver.exchange(nullptr);
        if ((receiver == nullptr) != (sender == nullptr))
            TRACE_ERR("Inconsistent state: %s,  %s", receiver ? "Reciever Present" : "Reciever Null",
                      sender ? "Sender Present" : "Sender Null");
    }
    // Deleted outside the mutex: each waits for its thread, and the receiver's thread may
    // be ending a connection at this moment.
    delete receiver;
    delete sender;
}

// ---------------------------------------------------------------------------------------

UWORD cNetworkConnection::AcquireNextAvaiableConnectionID()
{
    QMutexLocker lock(&mTableMutex);
    for (int i = 0; i < MAX_NETWORK_CONNECTIONS; ++i) {
        if (!mInUse[i]) {
            mInUse[i] = true;
            ++mNumberOfConnections;
            // Emitted with the table mutex held. The mutex is recursive, so a directly connected
            // slot may call back into the table from this thread.
            emit NumberOfConnectionsChanged(mNumberOfConnections);
            return static_cast<UWORD>(i + 1);
        }
    }
    TRACE_ERR("All availible connections are in use");
    return INVALID_CONNECTION_ID;
}

// Gives back an id without deleting a controller; that remains the caller's job. Releasing an id
// that is already free changes nothing, so the count cannot drop twice.
void cNetworkConnection::ReleaseConnectionID(UWORD connectionId)
{
    if (!ValidConnectionId(connectionId))
        return;
    QMutexLocker lock(&mTableMutex);
    int const i = connectionId - 1;
    if (!mInUse[i])
        return;
    mInUse[i] = false;
    mConnections[i] = nullptr;
    --mNumberOfConnections;
    emit NumberOfConnectionsChanged(mNumberOfConnections);
}

// Takes a slot index, not an id, and leaves mInUse and the count alone. A controller in an
// unreserved slot, or null in a reserved one, is traced but stored all the same.
void cNetworkConnection::FillSlot(cConnectionThreadControllerBase* controller, UWORD index)
{
    if (index >= MAX_NETWORK_CONNECTIONS)
        return;
    QMutexLocker lock(&mTableMutex);
    if ((controller && !mInUse[index]) || (!controller && mInUse[index]))
        TRACE_ERR("Inconsistent state");
    mConnections[index] = controller;
}

void cNetworkConnection::SetConnectionThreadAtIndex(cConnectionThreadControllerBase* controller, UWORD index)
{
    FillSlot(controller, index);
}

void cNetworkConnection::SetPendingClientConnectionThread(cClientConnectionThreadController* controller)
{
    QMutexLocker lock(&mPendingMutex);
    if (controller && mPendingClientConnection)
        TRACE_ERR("Pending thread already set");
    mPendingClientConnection = controller;
}

// Calls the controller with mPendingMutex held, so it stays alive for the call:
// OutgoingRemoteConnection has to clear the pointer under the same mutex before it can delete the
// controller.
void cNetworkConnection::AbortPendingClientConnection()
{
    QMutexLocker lock(&mPendingMutex);
    if (mPendingClientConnection)
        mPendingClientConnection->AbortPendingConnectionAttempt();
}

void cNetworkConnection::ConnectionClosedForLostComms(UWORD connectionId)
{
    // Read without the lost-comms mutex: the table mutex may be held here, and the two are
    // never taken together. The pair only changes on the main thread.
    if (cLostCommsReceiverController* receiver = mLostCommsReceiver.load())
        receiver->ConnectionClosed(connectionId);
    if (cLostCommsSenderController* sender = mLostCommsSender.load())
        sender->ConnectionClosed(connectionId);
}

// Blocks the caller until the attempt has succeeded or failed, and returns the new id or
// INVALID_CONNECTION_ID. On failure the id is released and the controller deleted here, as it
// never entered the table.
UWORD cNetworkConnection::OutgoingRemoteConnection(std::string const& host)
{
    UWORD const id = AcquireNextAvaiableConnectionID();
    if (id == INVALID_CONNECTION_ID) {
        TRACE_DIAG("Outgoing Remote Connection rejected: \"%s\"", host.c_str());
        return INVALID_CONNECTION_ID;
    }
    TRACE_DIAG("Outgoing Remote Connection: %d - \"%s\"", id, host.c_str());
    auto* controller = new cClientConnectionThreadController(id, host);
    // Queued, so the report is handled in the table's thread and not in the one that emits it.
    connect(controller, &cConnectionThreadControllerBase::ConnectionThreadDisconnected, this,
            &cNetworkConnection::ConnectionThreadHasDisconnected, Qt::QueuedConnection);
    controller->Start();
    SetPendingClientConnectionThread(controller);
    controller->WaitForSocketAttemptingConnection();
    // Once this returns, no abort can reach the controller any more, which the delete on the
    // failure path depends on.
    SetPendingClientConnectionThread(nullptr);

    if (controller->IsSocketConnected()) {
        QCoreApplication* app = QCoreApplication::instance();
        // The controller belongs to the thread that created it, and Qt lets an object be moved
        // only from its own thread, so a caller other than the main thread hands it over here.
        if (app && controller->thread() != app->thread())
            controller->moveToThread(app->thread());
        FillSlot(controller, static_cast<UWORD>(id - 1));
        return id;
    }
    TRACE_DIAG("Unsuccessful Connection: %d, Code: %d, Resolved: %s - \"%s\"", id, controller->GetSocketErrorValue(),
               controller->DidHostNameResolve() ? "True" : "False", host.c_str());
    disconnect(controller, &cConnectionThreadControllerBase::ConnectionThreadDisconnected, this,
               &cNetworkConnection::ConnectionThreadHasDisconnected);
    controller->DontRegisterForLostComms();
    {
        // RegisterConnectionWithLostComms takes the same mutex, so registering and closing this id
        // cannot interleave.
        QMutexLocker lock(&mLostCommsMutex);
        ConnectionClosedForLostComms(id);
    }
    ReleaseConnectionID(id);
    delete controller;
    return INVALID_CONNECTION_ID;
}

// Takes over the accepted descriptor: it is closed here when no id is free, otherwise it goes to
// the controller. Unlike the outgoing case, nothing waits for the connection.
void cNetworkConnection::IncomingRemoteConnection(qintptr socketDescriptor)
{
    TRACE_DIAG("Incoming Remote Connection");
    UWORD const id = AcquireNextAvaiableConnectionID();
    if (id == INVALID_CONNECTION_ID) {
        // Nobody would serve this socket: close it rather than leave the peer hanging.
        ::close(static_cast<int>(socketDescriptor));
        return;
    }
    auto* controller = new cServerConnectionThreadController(id, socketDescriptor);
    connect(controller, &cConnectionThreadControllerBase::ConnectionThreadDisconnected, this,
            &cNetworkConnection::ConnectionThreadHasDisconnected, Qt::QueuedConnection);
    // In the table before its thread reads: the peer's first request may be answered at once,
    // and an answer to a connection not yet in the table would be dropped.
    FillSlot(controller, static_cast<UWORD>(id - 1));
    controller->Start();
}

void cNetworkConnection::ConnectionThreadHasDisconnected(UWORD connectionId)
{
    if (!ValidConnectionId(connectionId))
        return;
    QMutexLocker lock(&mTableMutex);
    cConnectionThreadControllerBase* controller = mConnections[connectionId - 1];
    // A report that was on its way while the id was ended and handed out again is stale.
    if (!controller || (sender() && sender() != controller))
        return;
    // Further reports from this controller are cut off, so one ending connection queues one
    // disconnect from here. The teardown is posted, so the controller is not deleted while its own
    // signal is being handled.
    disconnect(controller, &cConnectionThreadControllerBase::ConnectionThreadDisconnected, this,
               &cNetworkConnection::ConnectionThreadHasDisconnected);
    emit CallDisconnectAtIndex(static_cast<UWORD>(connectionId - 1), false);
}

// Ends the connection in a slot; index 4 is id 5. The lost-comms pair hears of the close even if
// the slot is empty, but then nothing else happens: a repeated request is harmless to the count,
// and an id reserved for a running attempt stays reserved.
void cNetworkConnection::DisconnectAtIndex(UWORD index, bool lostComms)
{
    if (index >= MAX_NETWORK_CONNECTIONS)
        return;
    UWORD const id = static_cast<UWORD>(index + 1);
    // Poll lock first, then the table mutex, as in LostCommsForConnectionID; the opposite order in
    // one place could deadlock the two.
    SyscallMessagesPollLock();
    mTableMutex.lock();
    ConnectionClosedForLostComms(id);
    cConnectionThreadControllerBase* controller = mConnections[index];
    if (!controller) {
        mTableMutex.unlock();
        SyscallMessagesPollUnLock();
        return;
    }
    // Listeners and the router are told while the slot is still filled, because the host name and
    // error come from the controller, and lookups by id made from this thread still succeed.
    emit ConnectionDisconnected(id, controller->GetHostNameCopy(), controller->WasSocketErrorReported(),
                                controller->GetSocketError());
    if (gRegistryRouter)
        gRegistryRouter->ConnectionTerminated(id, lostComms);
    disconnect(controller, nullptr, this, nullptr);
    mInUse[index] = false;
    mConnections[index] = nullptr;
    --mNumberOfConnections;
    emit NumberOfConnectionsChanged(mNumberOfConnections);
    // Deleted under the table mutex: the send methods use a controller while holding it, so none
    // of them can be in the middle of a call.
    delete controller;
    mTableMutex.unlock();
    SyscallMessagesPollUnLock();
}

void cNetworkConnection::DisconnectConnectionID(UWORD connectionId)
{
    if (connectionId == INVALID_CONNECTION_ID) {
        TRACE_ERR("Invalid Connection ID");
        return;
    }
    if (!ValidConnectionId(connectionId))
        return;
    emit CallDisconnectAtIndex(static_cast<UWORD>(connectionId - 1), false);
}

// Ends the first connection with this host name, the one with the lowest id, and returns before
// that has happened because the request is queued.
void cNetworkConnection::DisconnectFromHost(std::string const& host)
{
    UWORD const id = GetConnectionIDFromHostName(host);
    if (id == INVALID_CONNECTION_ID) {
        TRACE_ERR("Cannot find connection for host: %s", host.c_str());
        return;
    }
    emit CallDisconnectAtIndex(static_cast<UWORD>(id - 1), false);
}

void cNetworkConnection::ImmediateDisconnectFromHost(std::string const& host)
{
    UWORD const id = GetConnectionIDFromHostName(host);
    if (id == INVALID_CONNECTION_ID) {
        TRACE_ERR("Cannot find connection for host: %s", host.c_str());
        return;
    }
    // Runs in the calling thread, so the controller is gone when this returns.
    DisconnectAtIndex(static_cast<UWORD>(id - 1), false);
}

// Both locks are held across the whole sequence, and DisconnectAtIndex takes them again on this
// thread, so both must allow nested locking.
void cNetworkConnection::LostCommsForConnectionID(UWORD connectionId)
{
    if (!ValidConnectionId(connectionId))
        return;
    SyscallMessagesPollLock();
    mTableMutex.lock();
    cConnectionThreadControllerBase* controller = mConnections[connectionId - 1];
    if (controller) {
        // Copied now because the direct signal below deletes the controller; it must not be
        // touched after that, and LostComms still needs the name.
        std::string const host = controller->GetHostNameCopy();
        controller->SetHasLostComms(true);
        emit DisconnectAtIndexRightNow(static_cast<UWORD>(connectionId - 1), true);
        emit LostComms(connectionId, host);
    }
    mTableMutex.unlock();
    SyscallMessagesPollUnLock();
}

// ---------------------------------------------------------------------------------------

void cNetworkConnection::SendNetworkMessage(cTWNetMessage const& message)
{
    if (!ValidConnectionId(message.mConnectionId))
        return;
    // Held during the send, so the controller cannot be deleted by a disconnect on another thread
    // meanwhile.
    QMutexLocker lock(&mTableMutex);
    if (cConnectionThreadControllerBase* controller = mConnections[message.mConnectionId - 1])
        controller->SendNetworkMessage(message);
}

// Bit i stands for slot i, which is id i + 1: a mask of 0x5 flushes ids 1 and 3. Bits of empty
// slots are ignored.
void cNetworkConnection::FlushHeldTransmits(u32 connectionMask)
{
    QMutexLocker lock(&mTableMutex);
    for (int i = 0; i < MAX_NETWORK_CONNECTIONS; ++i) {
        if ((connectionMask & (u32(1) << i)) && mConnections[i])
            mConnections[i]->FlushHeldTransmit();
    }
}

void cNetworkConnection::SendNetworkDatagramMessage(cTWNetMessage const& message)
{
    if (!ValidConnectionId(message.mConnectionId))
        return;
    QMutexLocker lock(&mTableMutex);
    if (cConnectionThreadControllerBase* controller = mConnections[message.mConnectionId - 1])
        controller->SendNetworkDatagramMessage(message);
}

void cNetworkConnection::SendNetworkDatagramMessage(UBYTE const* data, UWORD length, UWORD connectionId)
{
    if (!ValidConnectionId(connectionId))
        return;
    QMutexLocker lock(&mTableMutex);
    if (cConnectionThreadControllerBase* controller = mConnections[connectionId - 1])
        controller->SendNetworkDatagramMessage(data, length);
}

// Several connections may share a host name; the lowest id wins. Ids that are reserved but not yet
// filled are not found.
UWORD cNetworkConnection::GetConnectionIDFromHostName(std::string const& host)
{
    QMutexLocker lock(&mTableMutex);
    for (int i = 0; i < MAX_NETWORK_CONNECTIONS; ++i) {
        if (mConnections[i] && mConnections[i]->GetHostNameCopy() == host)
            return static_cast<UWORD>(i + 1);
    }
    return INVALID_CONNECTION_ID;
}

std::string cNetworkConnection::GetHostNameFromConnectionID(UWORD connectionId)
{
    if (!ValidConnectionId(connectionId))
        return std::string();
    QMutexLocker lock(&mTableMutex);
    cConnectionThreadControllerBase* controller = mConnections[connectionId - 1];
    return controller ? controller->GetHostNameCopy() : std::string();
}

std::string cNetworkConnection::GetHostStringFromConnectionID(UWORD connectionId)
{
    if (!ValidConnectionId(connectionId))
        return std::string();
    QMutexLocker lock(&mTableMutex);
    cConnectionThreadControllerBase* controller = mConnections[connectionId - 1];
    return controller ? controller->GetHostDescription() : std::string();
}

QHostAddress cNetworkConnection::GetRemoteAddressFromHostName(std::string const& host)
{
    QMutexLocker lock(&mTableMutex);
    for (int i = 0; i < MAX_NETWORK_CONNECTIONS; ++i) {
        if (mConnections[i] && mConnections[i]->GetHostNameCopy() == host)
            return mConnections[i]->GetRemoteAddress();
    }
    return QHostAddress();
}

QHostAddress cNetworkConnection::GetRemoteAddressFromConnectionID(UWORD connectionId)
{
    if (!ValidConnectionId(connectionId))
        return QHostAddress();
    QMutexLocker lock(&mTableMutex);
    cConnectionThreadControllerBase* controller = mConnections[connectionId - 1];
    return controller ? controller->GetRemoteAddress() : QHostAddress();
}

// The table keeps ownership of the controller; DisconnectAtIndex and Uninitialise delete it.
cConnectionThreadControllerBase* cNetworkConnection::GetConnectionThreadFromConnectionID(UWORD connectionId)
{
    return ValidConnectionId(connectionId) ? mConnections[connectionId - 1] : nullptr;
}

UBYTE cNetworkConnection::GetNumberOfConnections()
{
    QMutexLocker lock(&mTableMutex);
    return mNumberOfConnections;
}

UWORD cNetworkConnection::GetConnectionIDFromHostName(char const* host)
{
    return host ? GetConnectionIDFromHostName(std::string(host)) : INVALID_CONNECTION_ID;
}

UWORD cNetworkConnection::OutgoingRemoteConnection(char const* host)
{
    // The explicit std::string selects the other overload; passing host as it is would call this
    // method again without end.
    return host ? OutgoingRemoteConnection(std::string(host)) : INVALID_CONNECTION_ID;
}

QString cNetworkConnection::GetHostNameFromConnId(UWORD connectionId)
{
    return QString::fromStdString(GetHostNameFromConnectionID(connectionId));
}

// ---------------------------------------------------------------------------------------

void cNetworkConnection::RegisterConnectionWithLostComms(UWORD connectionId)
{
    QMutexLocker lock(&mLostCommsMutex);
    if (cLostCommsSenderController* sender = mLostCommsSender.load())
        sender->NewUDPConnection(connectionId);
    if (cLostCommsReceiverController* receiver = mLostCommsReceiver.load())
        receiver->NewUDPConnection(connectionId);
}

void cNetworkConnection::UtilityMessageReceived(UBYTE const* data, int length, UWORD connectionId)
{
    if (!data || length <= 0)
        return;
    // A keep-alive is exactly one byte of value 3: {3} is passed to the receiver, {3, 0} is traced
    // and dropped, and any other first byte is traced as unknown.
    if (data[0] == 3) {
        if (length != 1) {
            TRACE_ERR("Malformed keep-alive ignored: length %d, ConnectionId %d", length, connectionId);
            return;
        }
        // Under the lost-comms mutex (taken alone here), so that the receiver cannot be
        // deleted while the signal is being posted.
        QMutexLocker lock(&mLostCommsMutex);
        if (cLostCommsReceiverController* receiver = mLostCommsReceiver.load())
            receiver->ReceivedMessage(connectionId);
        return;
    }
    TRACE_ERR("Unknown Util Message Received Byte[0] %d", data[0]);
}

// ---------------------------------------------------------------------------------------

cTWNetTCPServer::cTWNetTCPServer(QObject* parent, quint16 port) : QTcpServer(parent)
{
    // A failed listen leaves the object alive but idle; callers find out through IsListening().
    if (!listen(QHostAddress::AnyIPv4, port))
        TRACE_ERR("TWNet TCP server cannot listen on port %d: %s", port, errorString().toLocal8Bit().constData());
}

// Replaces Qt's own handling, which would wrap the descriptor in a QTcpSocket, so the descriptor
// has to be passed on or closed here.
void cTWNetTCPServer::incomingConnection(qintptr handle)
{
    // Creates the table if this is its first use. Null means that creation was refused, for
    // example after AllowInstanceOf(false).
    cNetworkConnection* table = cNetworkConnection::Instance();
    if (!table) {
        ::close(static_cast<int>(handle));
        return;
    }
    table->IncomingRemoteConnection(handle);
}
