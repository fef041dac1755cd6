#pragma once
// The network object of a string driver: one parameter (0x1000), a text carried as a
// NUL-terminated 8-bit string (length = characters + 1).
#include "TWNet/Core/NetObject.h"

#include <QMutex>
#include <QObject>
#include <QString>

class cStringNetObject : public QObject, public cNetObject
{
    Q_OBJECT
public:
    static constexpr UWORD TEXT_PARAMETER = 0x1000;
    // The longest text a message carries, terminator included.
    static constexpr int MAX_TEXT_BYTES = 0xFFFF;

    explicit cStringNetObject(char const* name);
    ~cStringNetObject() override;

    // Sends the text to the linked objects when it differs from the last one (GUI thread;
    // takes the message-poll lock for the sending).
    void SendText(QString const& text);
    QString GetText() const;

    void EntrypointMessage(cTWNetMessage& message) override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

signals:
    // A text from the network that differs from the last one (message-poll thread).
    void TextReceived(QString Text);

private:
    static QByteArray Encode(QString const& text);
    void Fill(cTWNetMessage& message, QByteArray const& bytes) const;

    mutable QMutex mTextMutex;
    QString mText;
};
