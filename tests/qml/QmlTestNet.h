#pragma once
// The QML tests' view of the network framework: the context property "testNet" (see the
// comment at the top of main.cpp for how to use it).
#include <QJSValue>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

class cLogCapture;
class cRecordingNetObject;
class cQmlTestTickCounter;

class cQmlTestNet : public QObject
{
    Q_OBJECT
public:
    // Puts the tick counter on the scan list: make this before any object the tests tick.
    explicit cQmlTestNet(cLogCapture* log, QObject* parent = nullptr);
    ~cQmlTestNet() override;

    // Registers a test network object of that name with the given number of parameters
    // (methods 4096 ...). It records every message it receives and passes parameter
    // messages on to its own subscribers. False when the name could not be registered.
    Q_INVOKABLE bool create(QString const& name, int parameters = 8);
    // Deletes a test object made by create.
    Q_INVOKABLE void destroy(QString const& name);
    // Whether any object (a test object or a driver's) is registered under the name.
    Q_INVOKABLE bool isRegistered(QString const& name) const;
    // Queues a link from (source, sourceMethod) to (destination, destinationMethod), both
    // local names, and waits (at most 2 s) until the system builder has made it.
    Q_INVOKABLE bool link(QString const& source, int sourceMethod, QString const& destination, int destinationMethod,
                          bool bidirect = false, bool sync = false);

    // What a test object received on a method: one number per message (a one-byte message
    // gives the byte, a longer one its first big-endian word, an empty one 0).
    Q_INVOKABLE QVariantList received(QString const& name, int method) const;
    Q_INVOKABLE int count(QString const& name, int method) const;
    // The last number received on a method, or undefined.
    Q_INVOKABLE QVariant last(QString const& name, int method) const;
    Q_INVOKABLE void clear(QString const& name);

    // Sends a message on a test object's parameter method to every object linked to it,
    // as the object does when its value changes: one byte, one big-endian word (negative
    // numbers as signed words), or the given bytes.
    Q_INVOKABLE void sendByte(QString const& name, int method, int value);
    Q_INVOKABLE void sendWord(QString const& name, int method, int value);
    Q_INVOKABLE void sendBytes(QString const& name, int method, QVariantList const& bytes);

    // Blocks until n more action ticks have run and the messages they sent have been
    // delivered (at most 0.5 s + 0.1 s per tick); false on time-out. Events are not processed
    // meanwhile: signals that reach QML queued arrive afterwards (use tryCompare for them).
    Q_INVOKABLE bool waitTicks(int n = 1);
    // Calls the function under the message-poll lock, so that no tick and no message is
    // handled while it runs: everything it changes is seen by the same next tick.
    Q_INVOKABLE QJSValue inOneTick(QJSValue function);
    Q_INVOKABLE int tickCount() const;
    Q_INVOKABLE bool isGuiThread() const;

    // Error entries logged since the start or the last clearErrors that contain the text.
    Q_INVOKABLE int errorCount(QString const& text) const;
    Q_INVOKABLE void clearErrors();

private:
    cRecordingNetObject* Find(QString const& name) const;
    void Send(QString const& name, int method, QByteArray const& data);

    cLogCapture* mLog;
    cQmlTestTickCounter* mTicks;
    QMap<QString, cRecordingNetObject*> mObjects;
};
