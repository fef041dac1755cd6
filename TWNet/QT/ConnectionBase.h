#pragma once
// Wire framing shared by the TCP and UDP connections.
//
// Protocol-message frame (12 + LEN bytes):
//   F0 | CID(2) | DEST(2) | SRC(2) | METHOD(2) | LEN(2) | data(LEN) | F7
// Utility frame (4 + LEN bytes):
//   E0 | LEN(2) | data(LEN) | E7
// All multi-byte fields are big-endian.
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <deque>
#include <functional>
#include <vector>

constexpr UBYTE TWNET_FRAME_START = 0xF0;
constexpr UBYTE TWNET_FRAME_END = 0xF7;
constexpr UBYTE UTIL_FRAME_START = 0xE0;
constexpr UBYTE UTIL_FRAME_END = 0xE7;
constexpr unsigned int TWNET_FRAME_OVERHEAD = 12;
constexpr unsigned int UTIL_FRAME_OVERHEAD = 4;

// Utility messages (first byte of a utility frame's data).
constexpr UBYTE UTIL_HELLO = 1;
constexpr UBYTE UTIL_HELLO_ACK = 2;
constexpr UBYTE UTIL_KEEP_ALIVE = 3;
constexpr UBYTE UTIL_BYE = 0x42;
constexpr UBYTE TWNET_PROTOCOL_VERSION = 3;
constexpr UWORD UTIL_HELLO_LENGTH = 4;

// The transport-independent framer and de-framer. The de-framer keeps its state between
// calls, so a frame may be split across reads at any byte.
class cConnectionBase
{
public:
    enum eReceivingMessageType { RECEIVING_NONE = 0, RECEIVING_TWNET = 1, RECEIVING_UTIL = 2 };

    cConnectionBase();
    virtual ~cConnectionBase();
    cConnectionBase(cConnectionBase const&) = delete;
    cConnectionBase& operator=(cConnectionBase const&) = delete;

    // Feeds received bytes; every complete frame is handed on, in order.
    void MessageReceived(UBYTE* bytes, unsigned int count);
    // Frames the message into the packaging buffer; returns the frame's length (LEN + 12).
    unsigned int PackageMessage(cTWNetMessage const& message);
    UBYTE const* GetPackagingBuffer() const { return mPackagingBuffer; }

    // True while a frame has been begun but not completed.
    bool IsInsideFrame() const { return mReceivingMessageType != RECEIVING_NONE; }
    // Forgets a partly received frame.
    void ResetDeframer() { mReceivingMessageType = RECEIVING_NONE; mPosition = 0; }
    int GetReceivingMessageType() const { return mReceivingMessageType; }
    UWORD GetConnectionId() const { return mConnectionId; }

    virtual void SendMessage(cTWNetMessage const& message) = 0;
    virtual void SendMessage(UBYTE const* data, UWORD length) = 0;
    virtual void TWNetMessageReceived(cTWNetMessage& message) = 0;
    virtual void UtilMessageReceived(UBYTE* data, UWORD length) = 0;
    virtual void CheckDisconnectMessage(UBYTE* data, UWORD length) = 0;
    // Called at the end of every MessageReceived, after the frames it completed.
    virtual void ReceiveEnded() {}

    // Frame writers; destination must hold LEN + 12, respectively LEN + 4, bytes.
    static void WriteTWNetFrame(cTWNetMessage const& message, UBYTE* destination);
    static void WriteUtilFrame(UBYTE const* data, UWORD length, UBYTE* destination);

protected:
    // Stops the de-framing of the bytes still in hand (after a BYE).
    void StopDeframing() { mStopDeframing = true; }

    int mReceivingMessageType = RECEIVING_NONE;
    // Index of the next byte within the current frame, counted from the byte after the
    // start byte. 32 bits wide: a frame with LEN close to 65,535 runs past 16 bits.
    u32 mPosition = 0;
    cTWNetMessage mReceivingMessage;
    UBYTE* mUtilBuffer = nullptr;
    UWORD mUtilCapacity = 0;
    UWORD mUtilLength = 0;
    UWORD mConnectionId = INVALID_CONNECTION_ID;
    UBYTE* mPackagingBuffer = nullptr;
    unsigned int mPackagingCapacity = 0;

private:
    // Returns false when the byte was not consumed (it ended a frame wrongly and must be
    // looked at again as a possible start byte).
    bool StoringTWNetMessage(UBYTE byte);
    bool StoringUtilMessage(UBYTE byte);
    bool mStopDeframing = false;
    UBYTE mFrameLengthHigh = 0;
};

// A framer that owns a transmit queue of complete frames. Queueing a frame into an empty
// queue emits Send, which reaches Transmit on the object's own thread.
class cConnectionBaseQt : public QObject, public cConnectionBase
{
    Q_OBJECT
public:
    typedef QPair<UBYTE*, unsigned int> tQueueItem;

    explicit cConnectionBaseQt(QObject* parent = nullptr);
    ~cConnectionBaseQt() override;

    void AddMessageToTransmitQueue(cTWNetMessage const& message);
    void AddMessageToTransmitQueue(UBYTE const* data, UWORD length);
    // Frames into a new buffer that the caller then owns (delete[]).
    static tQueueItem PackageMessage(cTWNetMessage const& message);
    static tQueueItem PackageMessage(UBYTE const* data, UWORD length);
    // Hands over the oldest item; false when the queue is empty. Call with the queue locked.
    bool GetNextTransmitQueueItem(tQueueItem& item);
    // A stream connection (TCP) queues its frames back to back in one byte buffer instead of
    // one allocation per frame; TakeTransmitBytes hands the whole buffer over at once.
    void SetStreamedTransmit(bool streamed) { mStreamed = streamed; }
    // Swaps the queued bytes into bytes (whose old contents are dropped); streamed only. The
    // connection's thread then has them in hand until it calls TransmitBytesWritten.
    void TakeTransmitBytes(std::vector<UBYTE>& bytes);
    // Everything taken has left the socket's own buffer.
    void TransmitBytesWritten();
    // Hands over every queued item at once, oldest first (takes the queue mutex itself).
    void TakeTransmitQueue(std::deque<tQueueItem>& items);
    void LockTransmitQueue() { mTransmitQueueMutex.lock(); }
    void UnlockTransmitQueue() { mTransmitQueueMutex.unlock(); }
    int GetTransmitQueueLength();
    // Frees every queued frame unsent.
    void ClearTransmitQueue();

    // Direct writing (streamed only). Once on, a frame queued into an idle queue is written to
    // the socket by the sending thread itself, or by the holder of transmits when it lets go
    // (SyscallHoldTransmits); only what the socket does not take at once goes through the
    // connection's thread. Order is kept: nothing is written directly while that thread has
    // bytes in hand. Off before the socket closes (and by the destructor).
    void EnableDirectWrite(qintptr socketDescriptor);
    void DisableDirectWrite();
    bool IsDirectWriteEnabled();
    // Writes out what was kept back for a holder of transmits (any thread).
    void FlushHeldTransmit();
    // Received messages are queued in the registry router as they are de-framed and the
    // message-poll thread is woken once per batch of received bytes.
    void ReceiveEnded() override;

    static QByteArray GetByeMessage();

signals:
    void Send();

public slots:
    virtual void Transmit() = 0;

private:
    void Enqueue(tQueueItem item);

    // Frames into the byte queue and sees it on its way: written at once, kept back for the
    // holder of transmits, or left to the connection's thread (Send).
    void AppendToTransmitBytes(unsigned int size, std::function<void(UBYTE*)> const& write);
    // With the queue locked: writes the queued bytes straight to the socket; true when none
    // is left. False when direct writing is off, the connection's thread still has bytes in
    // hand, or the socket took only part (the written part is dropped from the queue).
    bool WriteDirectLocked();
    // With the queue locked: whether Send must be emitted once the lock is let go.
    bool SendDueLocked();

    std::deque<tQueueItem> mTransmitQueue;
    QMutex mTransmitQueueMutex;
    bool mStreamed = false;
    std::vector<UBYTE> mTransmitBytes;   // streamed frames, oldest first from mTransmitRead
    size_t mTransmitRead = 0;
    size_t mTransmitFrames = 0;
    bool mSendPending = false;   // a Send is on its way to Transmit
    bool mFrameCut = false;      // the queue starts inside a frame (a direct write took part)
    // Direct writing (streamed only): a descriptor of the connection's socket of our own, so
    // that any sending thread may write to it; -1 while off.
    int mDirectFd = -1;
    bool mBacklog = false;       // the connection's thread has bytes in hand not yet written
    static constexpr size_t MAX_IDLE_TRANSMIT_CAPACITY = 1 << 20;

protected:
    // Queues a received message for the router; ReceiveEnded hands the read's messages over
    // and wakes the message-poll thread.
    void PostReceived(cTWNetMessage const& message);
    // Hands the gathered messages to the router now (before anything that must come after them).
    void FlushReceived();
    bool mWakePending = false;

private:
    static constexpr size_t MAX_STAGED_MESSAGES = 256;
    std::vector<cTWNetMessage> mStaged;   // reused: the messages keep their buffers
    size_t mStagedCount = 0;
};

// What the receiving side does with a protocol message from a peer before it is posted to
// this program's registry router. Returns false when the message must not be posted; in
// that case failReply may have been filled in (failReplyWanted) with the answer to send
// back over the same connection.
//  - the connection id becomes this side's id of the connection;
//  - the first data word of an inform-list request (methods 6, 7) becomes that id too;
//  - requests too short for their fields are logged and dropped;
//  - a find request for another host ("host/object") is answered M_REPLY_FAIL: only this
//    program's own requests may open connections to further hosts.
bool PrepareReceivedTWNetMessage(cTWNetMessage& message, UWORD connectionId, cTWNetMessage& failReply,
                                 bool& failReplyWanted);
