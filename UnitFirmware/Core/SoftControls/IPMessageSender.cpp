#include "UnitFirmware/Core/SoftControls/IPMessageSender.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QTcpSocket>
#include <QUdpSocket>
#include <cstring>

cIPMessageSender::cIPMessageSender(sCustomIPMessage const& message)
{
    std::memcpy(&mMessage, &message, sizeof(mMessage));
    start(QThread::InheritPriority);
}

cIPMessageSender::~cIPMessageSender()
{
    wait();
}

bool cIPMessageSender::IsStringADottedIPAddress(const char* text)
{
    if (!text)
        return false;
    int dots = 0;
    for (const char* p = text; *p; ++p)
        dots += *p == '.' ? 1 : 0;
    if (dots != 3)
        return false;
    QHostAddress address;
    return address.setAddress(QString::fromLatin1(text)) && address.protocol() == QAbstractSocket::IPv4Protocol;
}

void cIPMessageSender::run()
{
    Send(mMessage.mSendType, mMessage.mAddress, mMessage.mPort, mMessage.mMessage, mMessage.mLength,
         sCustomIPMessage::kMaxMessageLength);
    mFinished.store(true);
}

namespace {

void SendTCP(QHostAddress const& host, UWORD port, UBYTE const* bytes, int length)
{
    QTcpSocket socket;
    socket.connectToHost(host, port, QIODevice::ReadWrite);
    if (!socket.waitForConnected(cIPMessageSender::CONNECT_TIMEOUT_MS))
        return;
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (length > 0) {
        socket.write(reinterpret_cast<const char*>(bytes), length);
        socket.waitForBytesWritten(cIPMessageSender::WRITE_TIMEOUT_MS);
    }
    // The receiver gets a moment to read before the connection goes.
    QThread::msleep(cIPMessageSender::LINGER_MS);
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(cIPMessageSender::DISCONNECT_TIMEOUT_MS);
}

} // namespace

void cIPMessageSender::Send(SLONG sendType, char const* addressField, UWORD port, UBYTE const* bytes, int length,
                            int maxLength)
{
    // Whatever the field holds, its last byte ends the text.
    char address[sCustomIPMessage::kAddressLength];
    std::memcpy(address, addressField, sizeof(address));
    address[sizeof(address) - 1] = '\0';

    if (!IsStringADottedIPAddress(address)) {
        TRACE_ERR("Invalid IP address - %s", address);
        return;
    }
    QHostAddress const host(QString::fromLatin1(address));
    if (!host.isLoopback()) {
        TRACE_ERR("Custom IP message to %s not sent: this unit sends only to its own host", address);
        return;
    }
    if (length < 0 || length > maxLength) {
        TRACE_ERR("Custom IP message too long, Length = %d", length);
        return;
    }
    switch (sendType) {
    case TCP_SEND:
        SendTCP(host, port, bytes, length);
        break;
    case UDP_SEND: {
        QUdpSocket socket;
        socket.writeDatagram(reinterpret_cast<const char*>(bytes), length, host, port);
        break;
    }
    default:
        TRACE_ERR("Unknown send type = %d", int(sendType));
        break;
    }
}
