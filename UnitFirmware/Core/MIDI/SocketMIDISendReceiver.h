#pragma once
// One MIDI connection of the unit's MIDI server: its socket on the server thread, and the
// relay object "TCP MIDI Manager %02d" on the message-poll thread, whose MIDI port it is. Bytes
// cross between the two threads through two buffers, each under its own mutex held only while
// bytes move.

#include "TWNet/Core/TWNetTypes.h"
#include "UnitFirmware/Core/MIDI/MIDIManager.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>

class cTCPMidiServerThread;
class QTcpSocket;

class cSocketMIDISendReceiver : public QObject, public cAbstractMIDISendReceiver
{
    Q_OBJECT
public:
    static constexpr UWORD MAX_READ = 1024;
    // What a client may have sent and the unit not yet taken: a client that floods the unit
    // faster than its ticks read loses the excess (logged) rather than the unit its memory.
    static constexpr int MAX_RECEIVE_BUFFER = 1 << 20;
    // What the unit holds for a client that does not read, counting what the socket has still
    // to write: a client past it is dropped (logged), so that it costs the unit at most this.
    static constexpr int MAX_SEND_BUFFER = 1 << 20;
    // What the socket reads ahead of TCPReadReady: a flood stays in the kernel's buffers.
    static constexpr int SOCKET_READ_BUFFER = 64 * 1024;

    // Takes over the socket (made a child) and makes the relay; thread (may be null) is asked
    // whether the unit stops while the relay waits for the message-poll lock.
    cSocketMIDISendReceiver(UBYTE index, QTcpSocket* socket, cTCPMidiServerThread* thread);
    // Deletes the relay under the message-poll lock or, when the thread stops, leaves it to
    // the thread.
    ~cSocketMIDISendReceiver() override;

    // The port, called on the message-poll thread: up to 1024 received bytes into buffer,
    // answering how many; bytes for the client.
    UWORD GetData(UBYTE* buffer) override;
    void SendData(UBYTE* bytes, UWORD length) override;

    // Whether the connection has gone: also notices a peer that has closed without the
    // server having seen it yet.
    bool GetFinished();
    void Disconnect();
    UBYTE GetIndex() const { return mIndex; }
    cMIDIManager* GetRelay() const { return mRelay; }
    QString const& GetPeerText() const { return mPeer; }

signals:
    void MIDIDataToSend();

private slots:
    void TCPReadReady();
    void TCPSendReady();
    void SocketStateChanged(QAbstractSocket::SocketState state);

private:
    void CreateMIDIManager();
    // Bytes the socket still holds for the client, sent or encrypted.
    qint64 BytesWaitingToBeWritten() const;
    // Drops a client that does not read what the unit sends.
    void DropSlowReader(qint64 waiting);

    UBYTE const mIndex;
    QTcpSocket* const mSocket;
    cTCPMidiServerThread* const mThread;
    cMIDIManager* mRelay = nullptr;
    std::atomic<bool> mFinished{false};
    QString mPeer;

    QMutex mReceiveLock;
    QByteArray mReceiveBuffer;
    std::atomic<bool> mDataWaiting{false};
    // Bytes of the client's dropped since dropping began (server thread only); 0 while none.
    qint64 mDroppedBytes = 0;

    QMutex mSendLock;
    QByteArray mSendBuffer;
    // Set when the send buffer reached its cap: the server thread then drops the client.
    std::atomic<bool> mSendOverflow{false};
};
