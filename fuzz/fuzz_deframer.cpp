// fuzz-links: TWNet_QT
// Bytes from a peer, as the connections receive them: fed to the de-framer of a TCP
// connection whole and in pieces (the two must agree), and to a UDP companion as one
// datagram. Every complete frame goes through the readers of peer messages (HELLO,
// utility messages, inform-list and find requests) and into the registry router.
//
// Input: the first byte chooses the piece sizes; the rest is the byte stream.
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/QT/NetworkConnection.h"
#include "TWNet/QT/TCPConnection.h"
#include "TWNet/QT/UDPConnection.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {


// A TCP connection that also writes down what it hands on.
class cRecordingTCPConnection : public cTCPConnection
{
public:
    cRecordingTCPConnection(QTcpSocket& socket, UWORD id) : cTCPConnection(socket, id)
    {
        connect(this, &cTCPConnection::HelloReceived, [this](quint16 port) { mEvents << QString("H%1").arg(port); });
        connect(this, &cTCPConnection::HelloAckReceived, [this](quint16 port) { mEvents << QString("A%1").arg(port); });
    }
    void TWNetMessageReceived(cTWNetMessage& message) override
    {
        mEvents << QString("M%1/%2/%3/%4/%5")
                       .arg(message.mConnectionId)
                       .arg(message.mDestination)
                       .arg(message.mSource)
                       .arg(message.mMethod)
                       .arg(QString::fromLatin1(
                           QByteArray(reinterpret_cast<char const*>(message.GetDataBuffer()), message.GetLength()).toHex()));
        cTCPConnection::TWNetMessageReceived(message);
    }
    void UtilMessageReceived(UBYTE* data, UWORD length) override
    {
        mEvents << "U" + QString::fromLatin1(QByteArray(reinterpret_cast<char*>(data), length).toHex());
        cTCPConnection::UtilMessageReceived(data, length);
    }
    QStringList mEvents;
};

QStringList Feed(uint8_t const* data, size_t size, unsigned seed)
{
    QTcpSocket socket;
    cRecordingTCPConnection connection(socket, 3);
    QByteArray bytes(reinterpret_cast<char const*>(data), static_cast<int>(size));
    UBYTE* p = reinterpret_cast<UBYTE*>(bytes.data());
    size_t offset = 0;
    unsigned state = seed;
    while (offset < size && !connection.WasByeReceived()) {
        size_t piece = size - offset;
        if (seed) {
            state = state * 1103515245u + 12345u;
            piece = std::min<size_t>(piece, 1 + (state >> 16) % 17);
        }
        connection.MessageReceived(p + offset, static_cast<unsigned int>(piece));
        offset += piece;
    }
    if (connection.WasByeReceived())
        connection.mEvents << "BYE";
    return connection.mEvents;
}

void DrainRouter()
{
    SyscallMessagesPollLock();
    gRegistryRouter->SyscallPoll();
    SyscallMessagesPollUnLock();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    static cNullEventLogger logger;
    cEventLogger::SetInstance(&logger);
    InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, false);
    gRegistryRouter->SetSyscallPollCanRun(true);
    cNetworkConnection::Instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 1)
        return 0;
    unsigned const seed = data[0] | 1u;
    ++data;
    --size;

    QStringList const whole = Feed(data, size, 0);
    DrainRouter();
    QStringList const pieces = Feed(data, size, seed);
    DrainRouter();
    if (whole != pieces) {
        std::fprintf(stderr, "whole: %s\npieces: %s\n", whole.join(' ').toLocal8Bit().constData(),
                     pieces.join(' ').toLocal8Bit().constData());
        std::abort();
    }

    // The same bytes as one datagram on a UDP companion (its utility messages go to the table).
    {
        cUDPConnection udp(4, QHostAddress(QHostAddress::LocalHost), 0);
        QByteArray bytes(reinterpret_cast<char const*>(data), static_cast<int>(size));
        udp.MessageReceived(reinterpret_cast<UBYTE*>(bytes.data()), static_cast<unsigned int>(bytes.size()));
        udp.ClearTransmitQueue();
    }
    DrainRouter();
    return 0;
}
