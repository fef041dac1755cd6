/*
 * Carries protocol messages between a connection's byte stream and the router. Received bytes run
 * through a state machine that rebuilds two kinds of frame; finished messages are checked, staged
 * and handed to the router in batches, and the message-poll thread is woken at the end of a read
 * if need be. Outgoing messages become separate queue items or, on a streamed connection, are
 * appended to one byte buffer. That buffer is written straight to the socket where possible and
 * otherwise left for Transmit, which the Send signal starts. Senders on different threads share
 * the transmit state under mTransmitQueueMutex.
 */
#include "ConnectionBase.h"

#include "TWNet/Core/HeldTransmits.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

cConnectionBase::cConnectionBase()
{
    mReceivingMessage.mConnectionId = INVALID_CONNECTION_ID;
    mReceivingMessage.mDestination = INVALID_HANDLE;
}

cConnectionBase::~cConnectionBase()
{
    delete[] mUtilBuffer;
    delete[] mPackagingBuffer;
}

// Writes 12 + length bytes, for which out must have room: the start byte, five big-endian words,
// the data and the end byte. With 3 data bytes the end byte lands in out[14].
void cConnectionBase::WriteTWNetFrame(cTWNetMessage const& message, UBYTE* out)
{
    UWORD const length = message.GetLength();
    out[0] = TWNET_FRAME_START;
    out[1] = static_cast<UBYTE>(message.mConnectionId >> 8);
    out[2] = static_cast<UBYTE>(message.mConnectionId);
    out[3] = static_cast<UBYTE>(message.mDestination >> 8);
    out[4] = static_cast<UBYTE>(message.mDestination);
    out[5] = static_cast<UBYTE>(message.mSource >> 8);
    out[6] = static_cast<UBYTE>(message.mSource);
    out[7] = static_cast<UBYTE>(message.mMethod >> 8);
    out[8] = static_cast<UBYTE>(message.mMethod);
    out[9] = static_cast<UBYTE>(length >> 8);
    out[10] = static_cast<UBYTE>(length);
    if (length)
        std::memcpy(out + 11, message.GetDataBuffer(), length);
    out[11 + length] = TWNET_FRAME_END;
}

// The shorter frame has only a length word before its data, so it takes 4 + length bytes in out.
void cConnectionBase::WriteUtilFrame(UBYTE const* data, UWORD length, UBYTE* out)
{
    out[0] = UTIL_FRAME_START;
    out[1] = static_cast<UBYTE>(length >> 8);
    out[2] = static_cast<UBYTE>(length);
    if (length)
        std::memcpy(out + 3, data, length);
    out[3 + length] = UTIL_FRAME_END;
}

// The packaging buffer is reused and only grows, so its content holds until the next call; the
// returned size, not the capacity, says how much of it is the frame.
unsigned int cConnectionBase::PackageMessage(cTWNetMessage const& message)
{
    unsigned int const size = message.GetLength() + TWNET_FRAME_OVERHEAD;
    if (size > mPackagingCapacity) {
        delete[] mPackagingBuffer;
        mPackagingBuffer = new UBYTE[size];
        mPackagingCapacity = size;
    }
    WriteTWNetFrame(message, mPackagingBuffer);
    return size;
}

// The state lives in members, so a frame may be split across reads at any byte. Outside a frame,
// bytes that are not a start byte are skipped. A byte reported as not consumed is looked at again
// in the RECEIVING_NONE state, so a start byte found where an end byte was due still opens the
// next frame. Setting mStopDeframing during the loop leaves the rest of this read unprocessed.
void cConnectionBase::MessageReceived(UBYTE* bytes, unsigned int count)
{
    mStopDeframing = false;
    unsigned int i = 0;
    while (i < count && !mStopDeframing) {
        UBYTE const byte = bytes[i];
        bool consumed = true;
        switch (mReceivingMessageType) {
        case RECEIVING_NONE:
            if (byte == TWNET_FRAME_START) {
                mReceivingMessageType = RECEIVING_TWNET;
                mPosition = 0;
            } else if (byte == UTIL_FRAME_START) {
                mReceivingMessageType = RECEIVING_UTIL;
                mPosition = 0;
            }
            break;
        case RECEIVING_TWNET:
            consumed = StoringTWNetMessage(byte);
            break;
        case RECEIVING_UTIL:
            consumed = StoringUtilMessage(byte);
            break;
        default:
            mReceivingMessageType = RECEIVING_NONE;
            consumed = false;
            break;
        }
        if (consumed)
            ++i;
    }
    // Runs after an early stop too, so that messages already staged still reach the router.
    ReceiveEnded();
}

// mPosition counts from the byte after the start byte: 0 to 9 are the header, data begins at 10
// and the end byte follows it. With length 2 the data is at 10 and 11 and the end byte at 12; with
// length 0 the end byte is due at 10.
bool cConnectionBase::StoringTWNetMessage(UBYTE byte)
{
    cTWNetMessage& m = mReceivingMessage;
    u32 const p = mPosition;
    switch (p) {
    case 0: m.mConnectionId = static_cast<UWORD>(byte << 8); break;
    case 1: m.mConnectionId = static_cast<UWORD>(m.mConnectionId | byte); break;
    case 2: m.mDestination = static_cast<UWORD>(byte << 8); break;
    case 3: m.mDestination = static_cast<UWORD>(m.mDestination | byte); break;
    case 4: m.mSource = static_cast<UWORD>(byte << 8); break;
    case 5: m.mSource = static_cast<UWORD>(m.mSource | byte); break;
    case 6: m.mMethod = static_cast<UWORD>(byte << 8); break;
    case 7: m.mMethod = static_cast<UWORD>(m.mMethod | byte); break;
    case 8: mFrameLengthHigh = byte; break;
    // Sizes the buffer before the first data byte is stored; the buffer is kept from one message
    // to the next.
    case 9: m.SetLength(static_cast<UWORD>((mFrameLengthHigh << 8) | byte)); break;
    default: {
        u32 const length = m.GetLength();
        if (p < 10 + length) {
            m.GetDataBuffer()[p - 10] = byte;
        } else {
            // The state is reset before the handler runs, so the next byte starts afresh whatever
            // the outcome. The handler gets the receiving message itself, which the next frame
            // overwrites, so it has to copy what it wants to keep.
            mReceivingMessageType = RECEIVING_NONE;
            mPosition = 0;
            if (byte == TWNET_FRAME_END) {
                TWNetMessageReceived(m);
                return true;
            }
            TRACE_ERR("ERROR - Invalid TWNetMessage Data Packet! - No message delimiter mConnectionId = %d",
                      mConnectionId);
            return false;
        }
        break;
    }
    }
    ++mPosition;
    return true;
}

bool cConnectionBase::StoringUtilMessage(UBYTE byte)
{
    u32 const p = mPosition;
    if (p == 0) {
        mUtilLength = static_cast<UWORD>(byte << 8);
    } else if (p == 1) {
        mUtilLength = static_cast<UWORD>(mUtilLength | byte);
        // The null test covers a first frame of length 0, which would otherwise pass a null buffer
        // on to CheckDisconnectMessage.
        if (mUtilLength > mUtilCapacity || !mUtilBuffer) {
            delete[] mUtilBuffer;
            mUtilBuffer = new UBYTE[mUtilLength ? mUtilLength : 1];
            mUtilCapacity = mUtilLength;
        }
    } else if (p < 2u + mUtilLength) {
        mUtilBuffer[p - 2] = byte;
    } else {
        // Reached at position 2 + length, so at 5 for a frame with 3 data bytes.
        mReceivingMessageType = RECEIVING_NONE;
        mPosition = 0;
        if (byte == UTIL_FRAME_END) {
            CheckDisconnectMessage(mUtilBuffer, mUtilLength);
            return true;
        }
        TRACE_ERR("ERROR - Invalid Util Data Packet! - No message delimiter, mConnectionId = %d", mConnectionId);
        return false;
    }
    ++mPosition;
    return true;
}

// ---------------------------------------------------------------------------------------

cConnectionBaseQt::cConnectionBaseQt(QObject* parent) : QObject(parent)
{
    // The queued connection makes Transmit run from the event loop of this object's thread, so
    // messages can be added on other threads and emitting Send does not wait for the transmission.
    connect(this, &cConnectionBaseQt::Send, this, &cConnectionBaseQt::Transmit, Qt::QueuedConnection);
}

cConnectionBaseQt::~cConnectionBaseQt()
{
    DisableDirectWrite();
    ClearTransmitQueue();
}

// The item owns its new[] buffer; whoever takes it off the queue has to delete[] it.
cConnectionBaseQt::tQueueItem cConnectionBaseQt::PackageMessage(cTWNetMessage const& message)
{
    unsigned int const size = message.GetLength() + TWNET_FRAME_OVERHEAD;
    UBYTE* buffer = new UBYTE[size];
    WriteTWNetFrame(message, buffer);
    return tQueueItem(buffer, size);
}

cConnectionBaseQt::tQueueItem cConnectionBaseQt::PackageMessage(UBYTE const* data, UWORD length)
{
    unsigned int const size = length + UTIL_FRAME_OVERHEAD;
    UBYTE* buffer = new UBYTE[size];
    WriteUtilFrame(data, length, buffer);
    return tQueueItem(buffer, size);
}

void cConnectionBaseQt::Enqueue(tQueueItem item)
{
    mTransmitQueueMutex.lock();
    mTransmitQueue.push_back(item);
    size_t const length = mTransmitQueue.size();
    mTransmitQueueMutex.unlock();
    // Only the step from empty to one item signals. Items added before Transmit runs send no
    // signal of their own, so it has to take them all.
    if (length == 1)
        emit Send();
}

// The frame joins the buffer before any sending is tried, so it stays behind older bytes whichever
// path carries it. The write callback runs under the lock and within this call, which lets callers
// capture by reference.
void cConnectionBaseQt::AppendToTransmitBytes(unsigned int size, std::function<void(UBYTE*)> const& write)
{
    bool send = false;
    {
        QMutexLocker lock(&mTransmitQueueMutex);
        size_t const end = mTransmitBytes.size();
        mTransmitBytes.resize(end + size);
        write(mTransmitBytes.data() + end);
        ++mTransmitFrames;
        if (mDirectFd >= 0 && !mBacklog) {
            // While transmits are held and none is due yet, an accepted note is enough: the frame
            // stays in the buffer until FlushHeldTransmit or a later write takes it along.
            if (SyscallTransmitsHeld() && !SyscallHeldTransmitDue() && SyscallNoteHeldTransmit(mConnectionId))
                return;
            if (WriteDirectLocked())
                return;
        }
        send = SendDueLocked();
    }
    if (send)
        emit Send();
}

// Folds many appends into one Send: the flag stays set until TakeTransmitBytes or
// ClearTransmitQueue resets it. Call with the mutex held.
bool cConnectionBaseQt::SendDueLocked()
{
    if (mSendPending)
        return false;
    mSendPending = true;
    return true;
}

// Call with the mutex held. True means nothing is left to send; false means the remaining bytes
// need the Transmit path.
bool cConnectionBaseQt::WriteDirectLocked()
{
    if (mDirectFd < 0 || mBacklog)
        return false;
    size_t const length = mTransmitBytes.size() - mTransmitRead;
    if (length == 0)
        return true;
    ssize_t n;
    do {
        // MSG_DONTWAIT keeps a full socket buffer from blocking the caller, who holds the mutex,
        // and MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
        n = ::send(mDirectFd, mTransmitBytes.data() + mTransmitRead, length, MSG_DONTWAIT | MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(length)) {
        if (mTransmitBytes.capacity() > MAX_IDLE_TRANSMIT_CAPACITY)
            std::vector<UBYTE>().swap(mTransmitBytes);   // a burst's buffer is not kept
        mTransmitBytes.clear();
        mTransmitRead = 0;
        mTransmitFrames = 0;
        mFrameCut = false;
        return true;
    }
    // With 100 bytes waiting and 60 accepted, mTransmitRead advances by 60 and 40 remain. The cut
    // may fall inside a frame, so the front of the buffer no longer counts as a frame header. A
    // merely full socket keeps the descriptor for later attempts.
    if (n > 0) {
        mTransmitRead += static_cast<size_t>(n);
        mFrameCut = true;
    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        // The socket's own path meets the same error and ends the connection as it does.
        ::close(mDirectFd);
        mDirectFd = -1;
    }
    return false;
}

void cConnectionBaseQt::EnableDirectWrite(qintptr socketDescriptor)
{
    QMutexLocker lock(&mTransmitQueueMutex);
    // A second call is ignored while a duplicate is open, as replacing it would leak the first.
    if (!mStreamed || socketDescriptor < 0 || mDirectFd >= 0)
        return;
    // A duplicate can be closed here without closing the socket's own descriptor. If fcntl fails,
    // the -1 it returns leaves direct writing off.
    mDirectFd = ::fcntl(static_cast<int>(socketDescriptor), F_DUPFD_CLOEXEC, 0);
}

void cConnectionBaseQt::DisableDirectWrite()
{
    // Taking the lock ensures that no other thread is in the middle of a direct write when the
    // descriptor is closed.
    QMutexLocker lock(&mTransmitQueueMutex);
    if (mDirectFd < 0)
        return;
    ::close(mDirectFd);
    mDirectFd = -1;
}

bool cConnectionBaseQt::IsDirectWriteEnabled()
{
    QMutexLocker lock(&mTransmitQueueMutex);
    return mDirectFd >= 0;
}

void cConnectionBaseQt::FlushHeldTransmit()
{
    bool send = false;
    {
        QMutexLocker lock(&mTransmitQueueMutex);
        // With a backlog or without a descriptor the direct write returns false, and the held
        // bytes go out through Send instead.
        if (mTransmitBytes.size() > mTransmitRead && !WriteDirectLocked())
            send = SendDueLocked();
    }
    if (send)
        emit Send();
}

void cConnectionBaseQt::AddMessageToTransmitQueue(cTWNetMessage const& message)
{
    if (!mStreamed) {
        Enqueue(PackageMessage(message));
        return;
    }
    AppendToTransmitBytes(message.GetLength() + TWNET_FRAME_OVERHEAD, [&](UBYTE* out) { WriteTWNetFrame(message, out); });
}

void cConnectionBaseQt::AddMessageToTransmitQueue(UBYTE const* data, UWORD length)
{
    if (!mStreamed) {
        Enqueue(PackageMessage(data, length));
        return;
    }
    AppendToTransmitBytes(length + UTIL_FRAME_OVERHEAD, [&](UBYTE* out) { WriteUtilFrame(data, length, out); });
}

void cConnectionBaseQt::TakeTransmitBytes(std::vector<UBYTE>& bytes)
{
    bytes.clear();
    QMutexLocker lock(&mTransmitQueueMutex);
    // Drops the front that a direct write has already sent, which the peer would otherwise receive
    // twice.
    if (mTransmitRead)
        mTransmitBytes.erase(mTransmitBytes.begin(), mTransmitBytes.begin() + static_cast<std::ptrdiff_t>(mTransmitRead));
    // The swap also gives the caller's emptied vector to the queue, so the two allocations can be
    // used in turn.
    bytes.swap(mTransmitBytes);
    mTransmitRead = 0;
    mTransmitFrames = 0;
    mFrameCut = false;
    mSendPending = false;
    // From here until TransmitBytesWritten no direct write is made, since a new frame could
    // overtake the bytes just taken. An empty take leaves an earlier backlog in force.
    if (!bytes.empty())
        mBacklog = true;
}

// To be called once the bytes from TakeTransmitBytes have been passed to the socket; any earlier,
// and a direct write could get ahead of them.
void cConnectionBaseQt::TransmitBytesWritten()
{
    QMutexLocker lock(&mTransmitQueueMutex);
    mBacklog = false;
}

bool cConnectionBaseQt::GetNextTransmitQueueItem(tQueueItem& item)
{
    if (mStreamed) {
        // One frame off the front of the byte queue, as an item of its own.
        if (mTransmitFrames == 0)
            return false;
        if (mFrameCut) {
            // A direct write took the front of a frame: the rest is one item.
            size_t const rest = mTransmitBytes.size() - mTransmitRead;
            item = tQueueItem(new UBYTE[rest], static_cast<unsigned int>(rest));
            std::memcpy(item.first, mTransmitBytes.data() + mTransmitRead, rest);
            mTransmitBytes.clear();
            mTransmitRead = 0;
            mTransmitFrames = 0;
            mFrameCut = false;
            return true;
        }
        // The frame's size comes from its own header: the length word is at bytes 9 and 10 of a
        // message frame, but at 1 and 2 of the shorter kind. This holds only while mTransmitRead
        // stands on a frame start, hence the separate branch for a cut frame.
        UBYTE const* frame = mTransmitBytes.data() + mTransmitRead;
        unsigned int const size = frame[0] == TWNET_FRAME_START
                                      ? TWNET_FRAME_OVERHEAD + ((unsigned(frame[9]) << 8) | frame[10])
                                      : UTIL_FRAME_OVERHEAD + ((unsigned(frame[1]) << 8) | frame[2]);
        item = tQueueItem(new UBYTE[size], size);
        std::memcpy(item.first, frame, size);
        // Moves the read offset instead of erasing the front, so that taking many frames does not
        // shift the rest each time.
        mTransmitRead += size;
        if (--mTransmitFrames == 0) {
            mTransmitBytes.clear();
            mTransmitRead = 0;
        }
        return true;
    }
    if (mTransmitQueue.empty())
        return false;
    item = mTransmitQueue.front();
    mTransmitQueue.pop_front();
    return true;
}

// Pass an empty deque: whatever it holds is swapped into the transmit queue. The buffers taken
// become the caller's to delete[].
void cConnectionBaseQt::TakeTransmitQueue(std::deque<tQueueItem>& items)
{
    QMutexLocker lock(&mTransmitQueueMutex);
    items.swap(mTransmitQueue);
}

int cConnectionBaseQt::GetTransmitQueueLength()
{
    QMutexLocker lock(&mTransmitQueueMutex);
    // One of the two is zero, depending on mStreamed. After a partial direct write, frames already
    // sent are still counted until the whole buffer has gone.
    return static_cast<int>(mTransmitQueue.size() + mTransmitFrames);
}

// Frees the item buffers, which the deque would not do by itself. mBacklog is left alone, so bytes
// already taken still have to be reported as written.
void cConnectionBaseQt::ClearTransmitQueue()
{
    QMutexLocker lock(&mTransmitQueueMutex);
    for (tQueueItem& item : mTransmitQueue)
        delete[] item.first;
    mTransmitQueue.clear();
    mTransmitBytes.clear();
    mTransmitRead = 0;
    mTransmitFrames = 0;
    mFrameCut = false;
    mSendPending = false;
}

QByteArray cConnectionBaseQt::GetByeMessage()
{
    static char const bye[] = {char(0xE0), 0x00, 0x03, 0x42, 0x59, 0x45, char(0xE7)};
    // The size is given explicitly because the second byte is zero, and a conversion from a C
    // string would stop there.
    return QByteArray(bye, sizeof bye);
}

// ---------------------------------------------------------------------------------------

bool PrepareReceivedTWNetMessage(cTWNetMessage& message, UWORD connectionId, cTWNetMessage& failReply,
                                 bool& failReplyWanted)
{
    // The result says whether the message may go on to the router. failReply is filled in only
    // when failReplyWanted comes back true, and then it is for the caller to send.
    failReplyWanted = false;
    // Later code thus sees the connection the message came in on, whatever id the frame carried.
    message.mConnectionId = connectionId;
    switch (message.mMethod) {
    case M_OBJECT_ADD_TO_INFORM_LIST:
    case M_OBJECT_REMOVE_FROM_INFORM_LIST: {
        int const needed = message.mMethod == M_OBJECT_ADD_TO_INFORM_LIST ? 10 : 8;
        if (!message.HasBytes(0, needed)) {
            TRACE_ERR("Short inform-list request ignored: method %d, length %d, ConnectionId %d", message.mMethod,
                      message.GetLength(), connectionId);
            return false;
        }
        // The id inside the data is replaced in the same way; the length check above keeps this
        // write within the message.
        message.SetDataBufferUWORD(connectionId, 0);
        break;
    }
    case M_REG_FIND_OBJECT: {
        if (message.mDestination != REGISTRY_HANDLE)
            break;
        // Must come before strlen and strchr, which would otherwise read past the data.
        if (!message.IsStringTerminated(0)) {
            TRACE_ERR("Find request without a terminated name ignored: length %d, ConnectionId %d",
                      message.GetLength(), connectionId);
            return false;
        }
        char const* name = message.GetDataBufferString(0);
        // Counts bytes, not characters: 127 pass, 128 are refused.
        if (std::strlen(name) > static_cast<size_t>(MAX_PATH_LENGTH)) {
            TRACE_ERR("Find request with an oversized name ignored: length %d, ConnectionId %d",
                      message.GetLength(), connectionId);
            return false;
        }
        if (std::strchr(name, '/')) {
            TRACE_ERR("Find request for another host refused: \"%s\", ConnectionId %d", name, connectionId);
            // The reply goes back to the asking object in the registry's name. The request itself
            // is still dropped, so false is returned here as well.
            failReply.mConnectionId = connectionId;
            failReply.mDestination = message.mSource;
            failReply.mSource = REGISTRY_HANDLE;
            failReply.mMethod = M_REPLY_FAIL;
            failReply.SetLength(0);
            failReplyWanted = true;
            return false;
        }
        break;
    }
    default:
        break;
    }
    return true;
}

void cConnectionBaseQt::PostReceived(cTWNetMessage const& message)
{
    // Messages of one read are gathered here and handed to the router together, so that
    // this thread and the message-poll thread meet on the router's queue once per read.
    if (mStagedCount == mStaged.size())
        mStaged.emplace_back();
    // Entries stay in the vector after a flush and only the count returns to zero, so copying
    // allocates only where an entry's buffer is too small.
    mStaged[mStagedCount++].CopyFrom(message);
    if (mStagedCount >= MAX_STAGED_MESSAGES)
        FlushReceived();
}

void cConnectionBaseQt::FlushReceived()
{
    if (mStagedCount == 0)
        return;
    // Without a router the staged messages are dropped, as the count is reset either way.
    if (gRegistryRouter)
        gRegistryRouter->AddMessagesToMessageBuffer(mStaged.data(), mStagedCount);
    mStagedCount = 0;
    // Remembered for ReceiveEnded, which may find nothing staged when a full batch was flushed
    // during the read.
    mWakePending = true;
}

void cConnectionBaseQt::ReceiveEnded()
{
    // The last batch has to be in the router's queue before the drain or the wake-up, or it would
    // be missed by both.
    FlushReceived();
    if (!mWakePending)
        return;
    mWakePending = false;
    // When the router drains the queue on this thread, the message-poll thread need not be woken.
    if (gRegistryRouter && gRegistryRouter->DrainOnThisThread())
        return;
    SyscallWakeMessagePoll();
}
