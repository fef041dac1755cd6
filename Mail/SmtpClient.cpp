/*
 * Sends mail over SMTP with blocking calls: connectToHost, then login where needed, sendMail and
 * quit, in that order. Most steps send one command line through command, which waits for the whole
 * reply and compares its code with the one expected. Time-outs and protocol faults are signalled
 * and thrown by the sending and reading helpers, and guarded turns them into false. The steps
 * share the socket and the last reply, kept in mResponseText and mResponseCode.
 */
#include "Mail/SmtpClient.h"

#include "Mail/MimeMessage.h"
#include "Mail/SmtpReplyReader.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QSslSocket>
#include <QTcpSocket>

namespace {

// Overwrites the buffer before releasing it; volatile keeps the compiler from dropping writes
// nobody reads. A buffer shared with another copy is only let go, because data() would detach
// first and the zeros would land in a fresh copy.
void Wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty() && bytes.isDetached()) {
        volatile char* p = bytes.data();
        for (int i = 0; i < bytes.size(); ++i)
            p[i] = 0;
    }
    bytes.clear();
}

void Wipe(QString& text)
{
    if (!text.isEmpty() && text.isDetached()) {
        volatile ushort* p = reinterpret_cast<ushort*>(text.data());
        for (int i = 0; i < text.size(); ++i)
            p[i] = 0;
    }
    text.clear();
}

// Whatever remains of a time-out started at timer, never below 1 ms (0 would not wait).
int Remaining(QElapsedTimer const& timer, int timeoutMs)
{
    // With 5000 ms allowed, 1200 elapsed leave 3800; 5300 elapsed leave -300, which comes back as
    // 1.
    qint64 const left = timeoutMs - timer.elapsed();
    return left < 1 ? 1 : static_cast<int>(left);
}

} // namespace

SmtpClient::SmtpClient(QString const& host, int port, ConnectionType connectionType)
    : mPort(port), mConnectionType(connectionType)
{
    // The error travels in queued connections and signal spies too.
    static int const registered = qRegisterMetaType<SmtpClient::SmtpError>("SmtpClient::SmtpError");
    Q_UNUSED(registered);
    setConnectionType(connectionType);
    mHost = host;
    mPort = port;
    if (mSocket) {
        connect(mSocket, &QAbstractSocket::stateChanged, this, &SmtpClient::socketStateChanged);
        connect(mSocket, &QAbstractSocket::errorOccurred, this, &SmtpClient::socketError);
        connect(mSocket, &QIODevice::readyRead, this, &SmtpClient::socketReadyRead);
    }
}

SmtpClient::~SmtpClient()
{
    wipePassword();
    delete mSocket;
}

void SmtpClient::setConnectionType(ConnectionType connectionType)
{
    mConnectionType = connectionType;
    delete mSocket;
    // Cleared first because an unknown type matches no case below; connectToHost, login, sendMail
    // and quit test for this null.
    mSocket = nullptr;
    switch (connectionType) {
    case TcpConnection:
        mSocket = new QTcpSocket(this);
        break;
    case VevConnection:
    case TlsConnection:
        mSocket = new QSslSocket(this);
        break;
    }
}

void SmtpClient::setPassword(QString const& password)
{
    // Wiped before the assignment, which would otherwise release the old password's memory with
    // its text still in it.
    wipePassword();
    // A copy of its own, so that wiping it after the login reaches the only copy it holds.
    mPassword = QString(password.constData(), password.size());
}

void SmtpClient::wipePassword() { Wipe(mPassword); }

bool SmtpClient::isTlsAvailable() { return QSslSocket::supportsSsl(); }

// Checks the text put between the angle brackets of MAIL FROM and RCPT TO: a line end could start
// another command, and a bracket would close the address early. Refused too are the other control
// characters, up to 0x1F and from 0x7F to 0x9F, and the Unicode line and paragraph separators. An
// empty address passes.
bool SmtpClient::isAddressAcceptable(QString const& address)
{
    for (QChar const c : address) {
        ushort const u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || c == QLatin1Char('<') || c == QLatin1Char('>') ||
            u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

// Prepares the message for DATA. A line starting with a dot gets a second one, since a lone dot
// ends the data; the server takes the extra dot off again. For example ".a", LF, "b" becomes
// "..a", CR LF, "b".
QByteArray SmtpClient::dataText(QString const& text)
{
    QByteArray const in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size() + in.size() / 32 + 4);
    bool lineStart = true;
    for (int i = 0; i < in.size(); ++i) {
        char const c = in.at(i);
        if (c == '\r' || c == '\n') {
            // CR LF, a lone CR and a lone LF all end one line.
            if (c == '\r' && i + 1 < in.size() && in.at(i + 1) == '\n')
                ++i;
            out += "\r\n";
            lineStart = true;
            continue;
        }
        if (lineStart && c == '.')
            out += '.';
        out += c;
        lineStart = false;
    }
    return out;
}

// Connects, reads the greeting and sends EHLO. VevConnection encrypts from the start,
// TlsConnection begins in plain text and switches over with STARTTLS, and TcpConnection stays
// plain.
bool SmtpClient::connectToHost()
{
    if (mSocket == nullptr) {
        qWarning() << "SMTP: no connection made: unknown connection type" << int(mConnectionType);
        return false;
    }
    if (mConnectionType != TcpConnection && !isTlsAvailable()) {
        qWarning() << "SMTP: no encrypted connection possible: no TLS library was found";
        mResponseText = QStringLiteral("TLS is not available on this system\n");
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    if (mConnectionType == VevConnection)
        static_cast<QSslSocket*>(mSocket)->connectToHostEncrypted(mHost, static_cast<quint16>(mPort));
    else
        mSocket->connectToHost(mHost, static_cast<quint16>(mPort));

    if (!mSocket->waitForConnected(mConnectionTimeout)) {
        emit smtpError(ConnectionTimedOut);
        return false;
    }
    if (mConnectionType == VevConnection && !waitForEncrypted(Remaining(timer, mConnectionTimeout)))
        return false;

    // Every step that gets another answer than it expects fails as a server error.
    auto expect = [this](bool answered) {
        if (!answered)
            emit smtpError(ServerError);
        return answered;
    };
    return guarded([&] {
        // The greeting comes unasked, so it is read before any command is sent; sendMessage would
        // take it for an answer out of order.
        waitForResponse();
        if (!expect(mResponseCode == 220) || !expect(command(QLatin1String("EHLO ") + mName, 250)))
            return false;
        if (mConnectionType != TlsConnection)
            return true;
        if (!expect(command(QStringLiteral("STARTTLS"), 220)))
            return false;
        // Plain text the server sent behind its 220 would be read as if it had come through
        // the encrypted channel.
        if (mSocket->bytesAvailable() > 0) {
            qWarning() << "SMTP: the server sent more before the TLS handshake; connection refused";
            return expect(false);
        }
        static_cast<QSslSocket*>(mSocket)->startClientEncryption();
        // EHLO is sent again because what the server announced before encryption no longer counts.
        return waitForEncrypted(mConnectionTimeout) && expect(command(QLatin1String("EHLO ") + mName, 250));
    });
}

bool SmtpClient::waitForEncrypted(int timeoutMs)
{
    auto* ssl = static_cast<QSslSocket*>(mSocket);
    if (ssl->waitForEncrypted(timeoutMs))
        return true;
    qDebug() << "SMTP: TLS handshake failed:" << ssl->errorString();
    mResponseText = ssl->errorString() + QLatin1Char('\n');
    mResponseCode = 0;
    emit smtpError(ConnectionTimedOut);
    return false;
}

bool SmtpClient::login()
{
    bool const done = login(mUser, mPassword, mAuthMethod);
    // Wiped after a failed login too, so another attempt needs setPassword first.
    wipePassword();
    return done;
}

bool SmtpClient::login(QString const& user, QString const& password, AuthMethod method)
{
    if (mSocket == nullptr)
        return false;
    if (method != AuthPlain && method != AuthLogin) {
        // A method the client does not know is no login done.
        qWarning() << "SMTP: login refused: unknown authentication method" << int(method);
        emit smtpError(AuthenticationFailed);
        return false;
    }
    // The secret's copies (UTF-8, Base64, the command line) are wiped as soon as they are sent.
    auto secretLine = [](QByteArray const& prefix, QByteArray secret) {
        QByteArray encoded = secret.toBase64();
        Wipe(secret);
        QByteArray joined = prefix + encoded;
        Wipe(encoded);
        QString line = QString::fromLatin1(joined);
        Wipe(joined);
        return line;
    };
    bool const done = guarded([&] {
        if (method == AuthPlain) {
            QByteArray credentials;
            // PLAIN joins an empty identity, the user and the password with zero bytes: "ann" and
            // "pw" make 1 + 3 + 1 + 2 = 7 bytes, 12 in Base64. The zero is appended as a char; as
            // a string literal it would count as empty.
            credentials += '\0';
            credentials += user.toUtf8();
            credentials += '\0';
            credentials += password.toUtf8();
            QString line = secretLine("AUTH PLAIN ", credentials);
            // secretLine has let go of its shared copy by now, so this buffer has no other holder
            // and is really overwritten.
            Wipe(credentials);
            bool const accepted = command(line, 235);
            Wipe(line);
            return accepted;
        }
        // LOGIN is a dialogue: the server asks for the user with 334 and for the password with
        // another 334. The password is not sent unless both came.
        if (!command(QStringLiteral("AUTH LOGIN"), 334) || !command(QString::fromLatin1(user.toUtf8().toBase64()), 334))
            return false;
        QString line = secretLine(QByteArray(), password.toUtf8());
        bool const accepted = command(line, 235);
        Wipe(line);
        return accepted;
    });
    // Follows whatever the failing step has emitted: a 535 reply raises ClientError first and then
    // this.
    if (!done)
        emit smtpError(AuthenticationFailed);
    return done;
}

bool SmtpClient::sendMail(MimeMessage& email)
{
    if (mSocket == nullptr)
        return false;
    if (mSocket->state() != QAbstractSocket::ConnectedState) {
        qWarning() << "SMTP: mail not sent: not connected to a server";
        mResponseText = QStringLiteral("Not connected to a server\n");
        mResponseCode = 0;
        return false;
    }
    QList<EmailAddress*> recipients;
    // Bcc recipients get their RCPT from this list, although the message text leaves them out.
    recipients << email.getRecipients(MimeMessage::To) << email.getRecipients(MimeMessage::Cc)
               << email.getRecipients(MimeMessage::Bcc);
    // All addresses are checked before the first command, so a refused mail leaves the dialogue
    // untouched.
    bool acceptable = email.getSender() != nullptr && isAddressAcceptable(email.getSender()->getAddress());
    for (EmailAddress const* r : recipients)
        acceptable = acceptable && r != nullptr && isAddressAcceptable(r->getAddress());
    if (!acceptable) {
        qWarning() << "SMTP: mail refused: no sender, or an address holds a line end, another control character or "
                      "an angle bracket";
        emit smtpError(ClientError);
        return false;
    }
    return guarded([&] {
        if (!command(QLatin1String("MAIL FROM:<") + email.getSender()->getAddress() + QLatin1Char('>'), 250))
            return false;
        // One refused recipient stops the mail for all of them, as DATA is then not sent.
        for (EmailAddress const* r : recipients)
            if (!command(QLatin1String("RCPT TO:<") + r->getAddress() + QLatin1Char('>'), 250))
                return false;
        if (!command(QStringLiteral("DATA"), 354))
            return false;
        // Goes past sendMessage, which refuses line ends. The added CR LF makes sure the closing
        // dot stands on a line of its own.
        writeLine(dataText(email.toString()) + "\r\n");
        return command(QStringLiteral("."), 250);
    });
}

// Throws on a time-out or protocol fault, so it must run inside guarded.
bool SmtpClient::command(QString const& line, int expectedCode)
{
    sendMessage(line);
    waitForResponse();
    return mResponseCode == expectedCode;
}

bool SmtpClient::guarded(std::function<bool()> const& steps)
{
    // The time-out's or the protocol fault's own signal has been emitted where it was thrown.
    try {
        return steps();
    } catch (ResponseTimeoutException const&) {
    } catch (SendMessageTimeoutException const&) {
    } catch (ProtocolException const&) {
    }
    return false;
}

void SmtpClient::quit()
{
    if (mSocket == nullptr)
        return;
    try {
        writeLine("QUIT\r\n");
    } catch (SendMessageTimeoutException const&) {
        QAbstractSocket::SocketState const state = mSocket->state();
        if (state == QAbstractSocket::ConnectedState || state == QAbstractSocket::ConnectingState ||
            state == QAbstractSocket::HostLookupState)
            mSocket->disconnectFromHost();
    }
}

void SmtpClient::sendMessage(QString const& text)
{
    // A line end inside the text would let the rest reach the server as a command of its own.
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
        qWarning() << "SMTP: refused to send a command line holding a line end";
        emit smtpError(ClientError);
        throw ProtocolException();
    }
    // Every reply so far has been read whole: whatever is waiting now was sent before this
    // command and cannot be its answer.
    if (mSocket->bytesAvailable() > 0) {
        qWarning() << "SMTP: the server answered out of order; dialogue ended";
        mResponseText = QString::fromUtf8(mSocket->readLine(SmtpReplyReader::MAX_REPLY_BYTES));
        mResponseCode = SmtpReplyReader::lineCode(mResponseText.toUtf8());
        emit smtpError(ServerError);
        throw ProtocolException();
    }
    QByteArray line = text.toUtf8();
    line += "\r\n";
    writeLine(line);
    Wipe(line);
}

void SmtpClient::writeLine(QByteArray const& line)
{
    QElapsedTimer timer;
    timer.start();
    mSocket->write(line);
    // One wait may see only a first piece written; the time-out bounds the whole line.
    while (mSocket->bytesToWrite() > 0) {
        if (timer.elapsed() >= mSendMessageTimeout ||
            !mSocket->waitForBytesWritten(Remaining(timer, mSendMessageTimeout))) {
            emit smtpError(SendDataTimedOut);
            throw SendMessageTimeoutException();
        }
    }
}

void SmtpClient::waitForResponse()
{
    // The time-out bounds the whole reply: a server that trickles a byte now and then must
    // not hold the sender for longer than one that says nothing.
    QElapsedTimer timer;
    timer.start();
    SmtpReplyReader reader;
    for (;;) {
        while (mSocket->canReadLine()) {
            SmtpReplyReader::Result const result = reader.takeLine(mSocket->readLine());
            mResponseText = reader.text();
            mResponseCode = reader.code();
            // Integer division gives the reply class: 451 is 4 and reports ServerError, 550 is 5
            // and reports ClientError.
            if (mResponseCode / 100 == 4)
                emit smtpError(ServerError);
            if (mResponseCode / 100 == 5)
                emit smtpError(ClientError);
            // Anything behind a complete reply stays in the socket, where the next sendMessage
            // finds it and ends the dialogue.
            if (result == SmtpReplyReader::Complete)
                return;
            if (result == SmtpReplyReader::TooLong) {
                qWarning() << "SMTP: the server's reply does not end; dialogue ended";
                emit smtpError(ServerError);
                throw ProtocolException();
            }
        }
        // Counts the bytes taken and those still waiting, so a last line without an end is bounded
        // together with the lines before it.
        if (reader.bytes() + mSocket->bytesAvailable() > SmtpReplyReader::MAX_REPLY_BYTES) {
            qWarning() << "SMTP: the server's reply line does not end; dialogue ended";
            emit smtpError(ServerError);
            throw ProtocolException();
        }
        // A dropped connection also makes the wait fail and is reported as ResponseTimedOut.
        if (timer.elapsed() >= mResponseTimeout || !mSocket->waitForReadyRead(Remaining(timer, mResponseTimeout))) {
            emit smtpError(ResponseTimedOut);
            throw ResponseTimeoutException();
        }
    }
}

// This slot and the two below do nothing: the dialogue runs on the blocking waits above.
void SmtpClient::socketStateChanged(QAbstractSocket::SocketState) {}

void SmtpClient::socketError(QAbstractSocket::SocketError) {}

void SmtpClient::socketReadyRead() {}
