#pragma once
// What the timing programs here share: the monotonic clock, waiting on the event loop, the
// GUI-thread stall meter, calls made as an event handler makes them, the process's memory
// figures, and for the programs that talk to a helper over loopback a quiet
// event logger and the network stack they run on.
#include "tests/fixtures/EventLoopWait.h"

#include "TWNet/Core/ActionTick.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/QT/NetworkConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QString>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>
#include <vector>

namespace nBench
{

inline qint64 MonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

inline double Ms(qint64 ns) { return double(ns) / 1e6; }

// Runs the call inside an event's delivery, as the program's clicks and timers run: what it
// hands to deleteLater is deleted at the event loop's next turn. Called straight from main,
// where no event loop is ever started, those objects would never go, and every later turn
// of the loop would walk the growing list of their deletions.
inline void AsHandler(std::function<void()> const& call)
{
    class cRunner : public QObject
    {
    public:
        explicit cRunner(std::function<void()> const& call) : mCall(call) {}
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            mCall();
            return true;
        }

    private:
        std::function<void()> const& mCall;
    };
    cRunner runner(call);
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&runner, &event);
}

// A figure of /proc/self/status in kB ("VmHWM:" the peak resident memory); -1 when unread.
inline long VmKb(char const* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray const& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Runs the event loop until the condition holds or the time is up, looking after every event:
// how soon the wait sees what it waits for is part of the figures.
inline bool WaitFor(std::function<bool()> const& condition, int timeoutMs = 5000)
{
    return nTestEvents::WaitFor(condition, timeoutMs, false);
}

// Runs the event loop as the program's does, sleeping while nothing is due, for ms (WaitFor
// polls, and its polling would be measured as the program's own cost).
inline void RunFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A 10 ms timer on the GUI thread; the longest lateness of its ticks. The note function, if
// given, says what the application was doing when the latest-so-far tick ran (it gets the
// time from Start to that tick).
class cStallMeter : public QObject
{
public:
    using tNote = std::function<QString(qint64 sinceStartNs)>;

    explicit cStallMeter(tNote note = tNote()) : mNote(std::move(note))
    {
        mTimer.setTimerType(Qt::PreciseTimer);
        mTimer.setInterval(10);
        connect(&mTimer, &QTimer::timeout, this, [this] {
            qint64 const now = MonotonicNs();
            qint64 const late = now - mLast - PERIOD_NS;
            if (late > mWorst) {
                mWorst = late;
                if (mNote)
                    mWhere = mNote(now - mStart);
            }
            mLast = now;
        });
    }
    // From now on: what runs before the first tick counts too.
    void Start()
    {
        mWorst = 0;
        mStart = mLast = MonotonicNs();
        mWhere.clear();
        mTimer.start();
    }
    // Stops; with countSinceLastTick the time from the last tick to now counts as well.
    // Returns the worst lateness in ms.
    double Stop(bool countSinceLastTick = false)
    {
        mTimer.stop();
        if (countSinceLastTick)
            mWorst = std::max(mWorst, MonotonicNs() - mLast - PERIOD_NS);
        return WorstMs();
    }
    double WorstMs() const { return Ms(mWorst); }
    QString Where() const { return mWhere; }

private:
    static constexpr qint64 PERIOD_NS = 10000000LL;
    tNote mNote;
    QTimer mTimer;
    qint64 mStart = 0;
    qint64 mLast = 0;
    qint64 mWorst = 0;
    QString mWhere;
};

// An event logger that prints errors only, so that the figures stand alone.
class cQuietLogger : public cEventLogger
{
public:
    void EventLoggerReportEvent(char const*) override {}
    void EventLoggerReportNotification(char const*) override {}
    void EventLoggerReportErrorEvent(char const* text) override { std::fprintf(stderr, "error: %s\n", text); }
    void EventLoggerReportExplicitErrorEvent(char const*) override {}
    void EventLoggerReportHistory(char const*) override {}
    bool ErrorEventsOccurred() override { return false; }
    void PermanentlyRemoveAllLogs() override {}
    void CopyEventLogs() override {}
    void ArchiveEventLogs(char const*) override {}
};

// A helper program of tests/fixtures beside the timing program (started once it says its
// ready line; told "quit" and waited for at the end), its output read line by line.
class cHelperProgram
{
public:
    cHelperProgram(QString const& name, QStringList const& arguments, int quitWaitMs = 5000)
        : mQuitWaitMs(quitWaitMs)
    {
        QString const exe = QCoreApplication::applicationDirPath() + "/../tests/fixtures/" + name;
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mProcess.start(exe, arguments);
        if (WaitLine("READY").isEmpty()) {
            std::fprintf(stderr, "cannot start %s\n", qPrintable(exe));
            std::exit(1);
        }
    }
    ~cHelperProgram()
    {
        mProcess.write("quit\n");
        if (!mProcess.waitForFinished(mQuitWaitMs))
            mProcess.kill();
    }
    cHelperProgram(cHelperProgram const&) = delete;
    cHelperProgram& operator=(cHelperProgram const&) = delete;

    // The first line that starts so; empty after about a minute without one.
    QString WaitLine(QString const& start)
    {
        for (int i = 0; i < 6000; ++i) {
            while (mProcess.canReadLine()) {
                QString const line = QString::fromLocal8Bit(mProcess.readLine()).trimmed();
                if (line.startsWith(start))
                    return line;
            }
            mProcess.waitForReadyRead(10);
        }
        return QString();
    }
    void Command(char const* line)
    {
        mProcess.write(line);
        mProcess.waitForBytesWritten(1000);
    }
    // The helper's process id (its /proc figures).
    qint64 ProcessId() const { return mProcess.processId(); }

private:
    QProcess mProcess;
    int mQuitWaitMs;
};

// The quiet logger, the message system with its system builder, the connection table and
// the syscall thread, for as long as the object lives (the QCoreApplication first).
class cLoopbackNet
{
public:
    cLoopbackNet()
    {
        cEventLogger::SetInstance(&mLogger);
        InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, true);
        mTable = cNetworkConnection::Instance();
        mTable->InitialiseLostComms();
        mSyscall = new cSyscallThread;
        mSyscall->StartSyscall();
    }
    ~cLoopbackNet()
    {
        mSyscall->QuitSyscallAndWait();
        mTable->UninitialiseLostComms();
        cNetworkConnection::DeleteInstance();
        delete mSyscall;
        UninitialiseSyscall();
        cEventLogger::SetInstance(nullptr);
    }
    cLoopbackNet(cLoopbackNet const&) = delete;
    cLoopbackNet& operator=(cLoopbackNet const&) = delete;

    // Closes the connection to a host, giving it up to about 200 ms to go.
    void Disconnect(char const* host)
    {
        mTable->DisconnectFromHost(host);
        for (int i = 0; i < 200 && mTable->GetNumberOfConnections(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::usleep(1000);
        }
    }

private:
    cQuietLogger mLogger;
    cNetworkConnection* mTable = nullptr;
    cSyscallThread* mSyscall = nullptr;
};

// The 20 ms action tick of this program, running for as long as the object lives (inside
// a cLoopbackNet).
class cActionTicks
{
public:
    cActionTicks()
    {
        {
            cSyscallMessagesPollLocker lock;
            mTick = new cActionTickDriver(nullptr);
        }
        mTick->StartTimer();
        SyscallSetStartTicks(true);
    }
    ~cActionTicks()
    {
        SyscallSetStartTicks(false);
        delete mTick;
    }
    cActionTicks(cActionTicks const&) = delete;
    cActionTicks& operator=(cActionTicks const&) = delete;

private:
    cActionTickDriver* mTick = nullptr;
};

// One protocol-message frame as the transport writes it, for a bare socket: 0xF0, connection
// id 1, destination 2, source 3, the method, the length, the data and 0xF7.
inline QByteArray BareFrame(UWORD method, QByteArray const& data)
{
    auto word = [](UWORD w) { return QByteArray(1, char(w >> 8)) + QByteArray(1, char(w & 0xFF)); };
    QByteArray f;
    f.append(char(0xF0));
    f.append(word(1) + word(2) + word(3) + word(method) + word(UWORD(data.size())) + data);
    f.append(char(0xF7));
    return f;
}

// Connects a bare socket to a helper's bare frame server on 127.0.0.1, without delay on
// small writes; the program ends when it cannot.
inline void ConnectBare(QTcpSocket& socket, quint16 port)
{
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(10000)) {
        std::fprintf(stderr, "bare connect failed\n");
        std::exit(1);
    }
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

// The middle of a set of figures (the upper middle of an even count); 0 for none.
inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One printed row: the median of the figures and their range, each in the format given.
inline void Row(char const* name, std::vector<double> const& v, char const* format, int width = 34)
{
    if (v.empty())
        return;
    std::printf("%-*s median ", width, name);
    std::printf(format, Median(v));
    std::printf("  range ");
    std::printf(format, *std::min_element(v.begin(), v.end()));
    std::printf(" - ");
    std::printf(format, *std::max_element(v.begin(), v.end()));
    std::printf("\n");
}

} // namespace nBench
