/*
 * Lets QML tests create, link, feed and read named network objects while the framework runs on its
 * message-poll thread. Objects are made, deleted and sent from under cSyscallMessagesPollLocker,
 * and the waits sleep without that lock so the other thread can go on. Incoming data goes from an
 * object's recorded messages through NumberOf to received, on which count and last are built;
 * outgoing values become bytes that leave through Send. mObjects is read and changed outside the
 * lock, so the methods that use it must be called from one thread.
 */
#include "QmlTestNet.h"

#include "RecordingNetObject.h"
#include "LogCapture.h"
#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJSEngine>
#include <QThread>
#include <atomic>
#include <functional>

// Counts the action ticks, and their tocks: the tock of a tick comes after every message that
// the tick's objects sent has been delivered.
class cQmlTestTickCounter : public cNetObject
{
public:
    cQmlTestTickCounter() : cNetObject("QML Test Tick Counter", 0, true, true) {}
    ~cQmlTestTickCounter() override { Unregister(); }
    void ActionTick() override { ++mTicks; }
    void ActionTock() override { mTocks.store(mTicks.load()); }

    // Atomic because the framework's thread writes both counters while the test's thread reads
    // them without a lock.
    std::atomic<int> mTicks{0};
    std::atomic<int> mTocks{0};
};

namespace {
// The word is read as unsigned: sendWord with -2 puts out 0xFF 0xFE, which comes back here as
// 65534. Bytes after the second are ignored.
QVariant NumberOf(sRecordedMessage const& m)
{
    if (m.data.size() >= 2)
        return (static_cast<UBYTE>(m.data[0]) << 8) | static_cast<UBYTE>(m.data[1]);
    if (m.data.size() == 1)
        return static_cast<UBYTE>(m.data[0]);
    return 0;
}

// Checks the condition before the clock, so one that already holds succeeds whatever the time-out.
// The condition runs on the calling thread about once a millisecond.
bool WaitUntil(int timeoutMs, std::function<bool()> const& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(1);
    }
    return true;
}
} // namespace

cQmlTestNet::cQmlTestNet(cLogCapture* log, QObject* parent) : QObject(parent), mLog(log)
{
    cSyscallMessagesPollLocker lock;
    mTicks = new cQmlTestTickCounter;
}

cQmlTestNet::~cQmlTestNet()
{
    // One lock spans both deletions, so no tick or message can meet a partly deleted set of
    // objects.
    cSyscallMessagesPollLocker lock;
    qDeleteAll(mObjects);
    mObjects.clear();
    delete mTicks;
}

// An unknown name gives a warning and null, which the callers turn into a quiet result: an empty
// list, a count of 0, an undefined last value, or nothing sent or cleared.
cRecordingNetObject* cQmlTestNet::Find(QString const& name) const
{
    cRecordingNetObject* object = mObjects.value(name, nullptr);
    if (!object)
        qWarning("testNet: no test object \"%s\"", qPrintable(name));
    return object;
}

bool cQmlTestNet::create(QString const& name, int parameters)
{
    // The range is checked while the number is still an int, before the cast to UWORD could wrap
    // it. A name already in the map is refused, so its object is neither replaced nor leaked.
    if (mObjects.contains(name) || parameters < 1 || parameters > MAX_PARAMETERS)
        return false;
    QByteArray const n = name.toLocal8Bit();
    cSyscallMessagesPollLocker lock;
    auto* object = new cRecordingNetObject(n.constData(), static_cast<UWORD>(parameters));
    // Registration can fail inside the constructor, and the handle is the only sign of it. Such an
    // object never enters mObjects.
    if (object->GetHandle() == INVALID_HANDLE) {
        delete object;
        return false;
    }
    mObjects.insert(name, object);
    return true;
}

void cQmlTestNet::destroy(QString const& name)
{
    // An unknown name yields null here, and deleting null does nothing. Once taken out, the name
    // may be given to create again.
    cRecordingNetObject* object = mObjects.take(name);
    cSyscallMessagesPollLocker lock;
    delete object;
}

bool cQmlTestNet::isRegistered(QString const& name) const
{
    QByteArray const n = name.toLocal8Bit();
    cSyscallMessagesPollLocker lock;
    return gRegistryRouter && gRegistryRouter->FindHandle(n.constData()) != INVALID_HANDLE;
}

bool cQmlTestNet::link(QString const& source, int sourceMethod, QString const& destination, int destinationMethod,
                       bool bidirect, bool sync)
{
    QByteArray const s = source.toLocal8Bit();
    QByteArray const d = destination.toLocal8Bit();
    cAudioDriver::QueueLink(s.constData(), static_cast<UWORD>(sourceMethod), d.constData(),
                            static_cast<UWORD>(destinationMethod), sync, false, bidirect);
    // The lock is taken anew for each check and dropped before the sleep; holding it throughout
    // would keep the message-poll thread from doing the work being waited for. Without a system
    // builder the wait ends at once.
    return WaitUntil(2000, [] {
        cSyscallMessagesPollLocker lock;
        return !gSystemBuilder || !gSystemBuilder->IsBusy();
    });
}

QVariantList cQmlTestNet::received(QString const& name, int method) const
{
    QVariantList out;
    if (cRecordingNetObject* object = Find(name))
        for (sRecordedMessage const& m : object->ReceivedWithMethod(static_cast<UWORD>(method)))
            out << NumberOf(m);
    return out;
}

// An empty message counts too, since received gives it an entry of 0.
int cQmlTestNet::count(QString const& name, int method) const { return received(name, method).size(); }

QVariant cQmlTestNet::last(QString const& name, int method) const
{
    QVariantList const all = received(name, method);
    // The invalid QVariant keeps "nothing received" apart from a received 0.
    return all.isEmpty() ? QVariant() : all.last();
}

void cQmlTestNet::clear(QString const& name)
{
    if (cRecordingNetObject* object = Find(name))
        object->ClearReceived();
}

void cQmlTestNet::Send(QString const& name, int method, QByteArray const& data)
{
    cRecordingNetObject* object = Find(name);
    if (!object)
        return;
    cTWNetMessage message(static_cast<UWORD>(data.size()));
    for (int i = 0; i < data.size(); ++i)
        message.SetDataBufferUBYTE(static_cast<UBYTE>(data[i]), i);
    // The message is filled before the lock is taken; the lock covers reading the handle and
    // informing the subscribers. The object names itself as both source and destination.
    cSyscallMessagesPollLocker lock;
    message.mConnectionId = LOCAL_CONNECTION_ID;
    message.mDestination = object->GetHandle();
    message.mSource = object->GetHandle();
    message.mMethod = static_cast<UWORD>(method);
    object->InformOtherObjects(message);
}

void cQmlTestNet::sendByte(QString const& name, int method, int value)
{
    // Only the low eight bits are sent: 300 goes out as 44 and -1 as 255.
    Send(name, method, QByteArray(1, static_cast<char>(value & 0xFF)));
}

void cQmlTestNet::sendWord(QString const& name, int method, int value)
{
    QByteArray data(2, 0);
    data[0] = static_cast<char>((value >> 8) & 0xFF);
    data[1] = static_cast<char>(value & 0xFF);
    Send(name, method, data);
}

void cQmlTestNet::sendBytes(QString const& name, int method, QVariantList const& bytes)
{
    QByteArray data;
    for (QVariant const& b : bytes)
        data.append(static_cast<char>(b.toInt() & 0xFF));
    Send(name, method, data);
}

bool cQmlTestNet::waitTicks(int n)
{
    // The target counts from ticks begun, but the wait is for tocks. With tick 10 begun and only
    // tock 9 done, waitTicks(1) waits for tock 11, because tick 10 may have passed an object
    // before the test changed it. Called inside inOneTick it can only time out, as no tick can
    // begin.
    int const target = mTicks->mTicks.load() + n;
    return WaitUntil(500 + 100 * n, [this, target] { return mTicks->mTocks.load() >= target; });
}

QJSValue cQmlTestNet::inOneTick(QJSValue function)
{
    QJSValue result;
    {
        cSyscallMessagesPollLocker lock;
        result = function.call();
    }
    // A script error comes back from call() as a value, so it is thrown again in the engine to
    // fail the calling test. This happens after the inner block has released the lock.
    if (result.isError())
        if (QJSEngine* engine = qjsEngine(this))
            engine->throwError(result.toString());
    return result;
}

int cQmlTestNet::tickCount() const { return mTicks->mTicks.load(); }

bool cQmlTestNet::isGuiThread() const { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

int cQmlTestNet::errorCount(QString const& text) const { return mLog ? mLog->ErrorCount(text) : 0; }

void cQmlTestNet::clearErrors()
{
    if (mLog)
        mLog->Clear();
}
