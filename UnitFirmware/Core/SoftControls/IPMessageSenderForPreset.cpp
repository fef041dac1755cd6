#include "UnitFirmware/Core/SoftControls/IPMessageSenderForPreset.h"

#include "TWNet/Core/Trace.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>
#include <QUdpSocket>
#include <cstring>

sCustomIPMessageForPresets sCustomIPMessageForPresets::FromKeyMessage(sCustomIPMessage const& key)
{
    sCustomIPMessageForPresets r;
    std::memset(&r, 0, sizeof(r));
    r.mSendType = key.mSendType;
    std::memcpy(r.mAddress, key.mAddress, sizeof(r.mAddress));
    r.mAddress[kAddressLength - 1] = '\0';
    r.mPort = key.mPort;
    r.mLength = qMin<UWORD>(key.mLength, sCustomIPMessage::kMaxMessageLength);
    std::memcpy(r.mMessage, key.mMessage, r.mLength);
    return r;
}

cIPMessageSenderForPreset::cIPMessageSenderForPreset(sCustomIPMessageForPresets& message)
{
    std::memcpy(&mMessage, &message, sizeof(mMessage));
    start(QThread::InheritPriority);
}

cIPMessageSenderForPreset::~cIPMessageSenderForPreset()
{
    wait();
}

bool cIPMessageSenderForPreset::IsStringADottedIPAddress(const char* text)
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

void cIPMessageSenderForPreset::run()
{
    // The address field is read only within its 16 bytes, whatever the record holds.
    char address[sCustomIPMessageForPresets::kAddressLength + 1];
    std::memcpy(address, mMessage.mAddress, sCustomIPMessageForPresets::kAddressLength);
    address[sCustomIPMessageForPresets::kAddressLength] = '\0';
    bool const terminated = std::memchr(mMessage.mAddress, '\0', sCustomIPMessageForPresets::kAddressLength) != nullptr;

    if (!terminated || !IsStringADottedIPAddress(address)) {
        TRACE_ERR("Invalid IP address - %s", address);
    } else if (mMessage.mLength > sCustomIPMessageForPresets::kMaxMessageLength) {
        TRACE_ERR("Custom IP message too long, Length = %d", mMessage.mLength);
    } else if (mMessage.mSendType == UDP_SEND) {
        DoUDPSend();
    } else if (mMessage.mSendType == TCP_SEND) {
        DoTCPSend();
    } else {
        TRACE_ERR("Unknown send type = %d", mMessage.mSendType);
    }
    mFinished.store(true);
}

void cIPMessageSenderForPreset::DoTCPSend()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QString::fromLatin1(mMessage.mAddress)).toString(), mMessage.mPort,
                         QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    if (!socket.waitForConnected(CONNECT_TIMEOUT_MS))
        return;
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (mMessage.mLength > 0) {
        socket.write(reinterpret_cast<const char*>(mMessage.mMessage), mMessage.mLength);
        socket.waitForBytesWritten(WRITE_TIMEOUT_MS);
    }
    QThread::msleep(LINGER_MS);
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(DISCONNECT_TIMEOUT_MS);
}

void cIPMessageSenderForPreset::DoUDPSend()
{
    QUdpSocket socket;
    socket.writeDatagram(reinterpret_cast<const char*>(mMessage.mMessage), mMessage.mLength,
                         QHostAddress(QString::fromLatin1(mMessage.mAddress)), mMessage.mPort);
}
