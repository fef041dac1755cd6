#pragma once
// Delivers MIME messages to an SMTP server over plain TCP, TLS from the first byte ("VEV")
// or TCP upgraded by STARTTLS, with AUTH PLAIN or AUTH LOGIN. Every operation blocks the
// calling thread, each wait bounded by its time-out, and reports failure by its result and
// the smtpError signal; the exceptions used inside never leave the client.
//
// What goes to the server is checked first: an address with a line end, another control
// character or an angle bracket fails the mail before anything is sent, and no command line
// can carry a line end of its own. A reply that arrives before its command was sent (out of
// order, or plain text left before a STARTTLS handshake) fails the operation rather than
// being taken as the answer to the next command. The password is kept only until the login.
#include <QObject>
#include <QString>
#include <QAbstractSocket>

#include <functional>

class MimeMessage;
class QTcpSocket;

class SmtpClient : public QObject
{
    Q_OBJECT
public:
    // Fixed underlying types: a number from a peer may name no enumerator, and is refused.
    enum ConnectionType : int { TcpConnection = 0, VevConnection = 1, TlsConnection = 2 };
    enum AuthMethod : int { AuthPlain = 0, AuthLogin = 1 };
    enum SmtpError : int {
        ConnectionTimedOut = 0,
        ResponseTimedOut = 1,
        SendDataTimedOut = 2,
        AuthenticationFailed = 3,
        ServerError = 4,
        ClientError = 5
    };
    Q_ENUM(SmtpError)

    class ResponseTimeoutException
    {
    };
    class SendMessageTimeoutException
    {
    };
    // A reply out of step with the dialogue, or a command line the client refuses to send.
    class ProtocolException
    {
    };

    explicit SmtpClient(QString const& host = QStringLiteral("localhost"), int port = 25,
                        ConnectionType connectionType = TcpConnection);
    ~SmtpClient() override;

    // Replaces the socket (dropping a connection without QUIT). A type outside the three
    // leaves the client without a socket, and connecting then fails.
    void setConnectionType(ConnectionType connectionType);
    ConnectionType getConnectionType() const { return mConnectionType; }
    void setHost(QString const& host) { mHost = host; }
    QString const& getHost() const { return mHost; }
    void setPort(int port) { mPort = port; }
    int getPort() const { return mPort; }
    void setName(QString const& name) { mName = name; }
    QString const& getName() const { return mName; }
    void setUser(QString const& user) { mUser = user; }
    QString const& getUser() const { return mUser; }
    // Kept as a copy of its own, wiped after the login.
    void setPassword(QString const& password);
    QString const& getPassword() const { return mPassword; }
    void setAuthMethod(AuthMethod method) { mAuthMethod = method; }
    AuthMethod getAuthMethod() const { return mAuthMethod; }
    void setConnectionTimeout(int ms) { mConnectionTimeout = ms; }
    int getConnectionTimeout() const { return mConnectionTimeout; }
    void setResponseTimeout(int ms) { mResponseTimeout = ms; }
    int getResponseTimeout() const { return mResponseTimeout; }
    void setSendMessageTimeout(int ms) { mSendMessageTimeout = ms; }
    int getSendMessageTimeout() const { return mSendMessageTimeout; }
    // The last reply line with its line end; after a TLS connection or handshake that failed,
    // the socket's own words on why.
    QString const& getResponseText() const { return mResponseText; }
    int getResponseCode() const { return mResponseCode; }
    // For TLS options (CA certificates, peer verification) before connecting; null when the
    // connection type is unknown.
    QTcpSocket* getSocket() const { return mSocket; }

    bool connectToHost();
    bool login();
    bool login(QString const& user, QString const& password, AuthMethod method = AuthPlain);
    bool sendMail(MimeMessage& email);
    void quit();

    // Whether Qt found a TLS library; without one the two encrypted connection types fail.
    static bool isTlsAvailable();
    // No control character (CR and LF among them) and no angle bracket: what may stand
    // between the "<" and ">" of an SMTP command and a mail header.
    static bool isAddressAcceptable(QString const& address);
    // The message text as it goes after DATA: every line end CR LF, then every line that
    // begins with "." gets one more in front.
    static QByteArray dataText(QString const& text);

signals:
    void smtpError(SmtpClient::SmtpError e);

protected slots:
    void socketStateChanged(QAbstractSocket::SocketState state);
    void socketError(QAbstractSocket::SocketError error);
    void socketReadyRead();

protected:
    void sendMessage(QString const& text);
    void waitForResponse();

private:
    // Sends one command line and reads its reply: whether the reply has the code expected.
    bool command(QString const& line, int expectedCode);
    // Runs dialogue steps, turning the exceptions they throw into false.
    bool guarded(std::function<bool()> const& steps);
    bool waitForEncrypted(int timeoutMs);
    void writeLine(QByteArray const& line);
    void wipePassword();

    QTcpSocket* mSocket = nullptr;
    QString mHost;
    int mPort;
    ConnectionType mConnectionType;
    QString mName = QStringLiteral("localhost");
    QString mUser;
    QString mPassword;
    AuthMethod mAuthMethod = AuthPlain;
    int mConnectionTimeout = 5000;
    int mResponseTimeout = 5000;
    int mSendMessageTimeout = 60000;
    QString mResponseText;
    int mResponseCode = 0;
};
