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

bool cIPMessageSender::ParseDottedIPAddress(const char* text, quint32& address)
{
    if (!text)
        return false;
    // Read here rather than by QHostAddress, which also takes octal ("010"), hex ("0x0a")
    // and short forms ("10.1"): the unit sends only to the address the user wrote.
    quint32 value = 0;
    const char* p = text;
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && *p++ != '.')
            return false;
        int digits = 0;
        unsigned number = 0;
        while (*p >= '0' && *p <= '9') {
            if (++digits > 3 || (digits == 2 && number == 0))
                return false;   // more than three digits, or a leading zero
            number = number * 10 + unsigned(*p++ - '0');
        }
        if (digits == 0 || number > 255)
            return false;
        value = (value << 8) | number;
    }
    if (*p != '\0')
        return false;
    address = value;
    return true;
}

bool cIPMessageSender::IsStringADottedIPAddress(const char* text)
{
    quint32 address = 0;
    return ParseDottedIPAddress(text, address);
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

    // The address sent to is the one this check read, never a second parse of the text.
    quint32 numeric = 0;
    if (!ParseDottedIPAddress(address, numeric)) {
        TRACE_ERR("Invalid IP address - %s", address);
        return;
    }
    QHostAddress const host(numeric);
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
