// The meters of an offline ZRX-64 on loopback: the unit runs in the offline_unit helper, and
// this program links its "Metering Sources" to 0, 1 or 4 subscribers as the application
// links its meter repeater (five datagram links each); a first run has the unit's metering
// switched off, for what the unit spends without it. Over a window of the unit's action
// ticks it measures the unit program's CPU time per second (all its threads, from the
// scheduler's counts in /proc/<pid>/task/*/schedstat), the bytes per second on the loopback
// wire (the namespace's lo counters: every frame with its IP and UDP or TCP headers,
// keep-alives included) and the block payload per second that reached the subscribers.
// Run it inside scripts/netns-run.sh (the unit binds the system's ports, and lo then carries
// only this traffic):
//   scripts/netns-run.sh build-rel/bench/bench_metering [--window_s=N] [benchmark flags]
#include "bench/BenchSupport.h"
#include "tests/fixtures/RecordingNetObject.h"
#include "tests/fixtures/TempHome.h"

#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/QT/NetworkConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

double gWindowSeconds = 10.0;

void Spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
}

bool WaitLinks()
{
    QElapsedTimer t;
    t.start();
    while (gSystemBuilder->IsBusy() && t.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
    return !gSystemBuilder->IsBusy();
}

// The offline ZRX-64 in its helper program.
class cUnit
{
public:
    cUnit()
    {
        cTempHome::Path();   // the helper's home
        QString const exe = QCoreApplication::applicationDirPath() + "/../tests/fixtures/offline_unit";
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mProcess.start(exe, {"1"});
        for (int i = 0; i < 6000 && !mReady; ++i) {
            mProcess.waitForReadyRead(10);
            while (mProcess.canReadLine())
                mReady = mReady || mProcess.readLine().startsWith("READY");
        }
        if (!mReady) {
            std::fprintf(stderr, "cannot start %s\n", qPrintable(exe));
            std::exit(1);
        }
    }
    ~cUnit()
    {
        mProcess.write("quit\n");
        if (!mProcess.waitForFinished(10000))
            mProcess.kill();
    }
    // Time on the CPU of every thread of the unit program, in seconds: the scheduler's
    // nanosecond count where the kernel keeps it, else user and system time in clock ticks.
    double CpuSeconds() const
    {
        QDir const tasks(QString("/proc/%1/task").arg(mProcess.processId()));
        double ns = 0;
        bool any = false;
        for (QString const& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile schedstat(tasks.filePath(task) + "/schedstat");
            if (!schedstat.open(QIODevice::ReadOnly))
                continue;
            ns += schedstat.readAll().split(' ').value(0).toDouble();
            any = true;
        }
        if (any)
            return ns / 1e9;
        return TickSeconds();
    }
    double TickSeconds() const
    {
        QFile stat(QString("/proc/%1/stat").arg(mProcess.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        QByteArray const text = stat.readAll();
        // Fields after the command (which may hold spaces): state is field 3, utime 14, stime 15.
        QList<QByteArray> const f = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (f.size() < 13)
            return 0;
        return (f[11].toDouble() + f[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
    }

private:
    QProcess mProcess;
    bool mReady = false;
};

// Bytes sent on lo in this namespace.
double LoopbackBytes()
{
    QFile dev("/proc/net/dev");
    if (!dev.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line : dev.readAll().split('\n')) {
        line = line.simplified();
        if (!line.startsWith("lo:"))
            continue;
        QList<QByteArray> const f = line.mid(3).simplified().split(' ');
        return f.size() > 8 ? f[8].toDouble() : 0;   // transmit bytes
    }
    return 0;
}

std::unique_ptr<cUnit> gUnit;

constexpr UWORD BLOCKS[] = {0x1001, 0x1002, 0x1003, 0x1007, 0x1008};

class cSubscribers
{
public:
    explicit cSubscribers(int count)
    {
        {
            cSyscallMessagesPollLocker lock;
            for (int k = 0; k < count; ++k) {
                char name[32];
                std::snprintf(name, sizeof(name), "Meter Subscriber %d", k + 1);
                auto probe = std::make_unique<cRecordingNetObject>(name, 9);
                probe->mRecord = false;
                probe->mObserver = [this](sRecordedMessage const& m) {
                    if (m.method >= 0x1001 && m.method <= 0x1008) {
                        mBytes += m.data.size();
                        ++mBlocks;
                    }
                };
                mNames.emplace_back(name);
                mProbes.push_back(std::move(probe));
            }
        }
        Link(false);
    }
    ~cSubscribers()
    {
        Link(true);
        Spin(200);
        cSyscallMessagesPollLocker lock;
        for (auto& p : mProbes)
            p->mObserver = nullptr;
        mProbes.clear();
    }
    std::atomic<long> mBytes{0};
    std::atomic<long> mBlocks{0};

private:
    void Link(bool remove)
    {
        {
            cSyscallMessagesPollLocker lock;
            for (std::string const& name : mNames)
                for (UWORD m : BLOCKS)
                    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("127.0.0.1/Metering Sources", m,
                                                                                  name.c_str(), m, false, remove, true),
                                                         false);
        }
        if (!WaitLinks()) {
            std::fprintf(stderr, "links not made\n");
            std::exit(1);
        }
    }
    std::vector<std::string> mNames;
    std::vector<std::unique_ptr<cRecordingNetObject>> mProbes;
};

// Switches the unit's "Metering Sources" on or off (its parameter 0), found by name as the
// application finds a unit object.
void SwitchMetering(bool on)
{
    std::atomic<int> handle{-1};
    std::atomic<int> connection{-1};
    std::unique_ptr<cRecordingNetObject> asker;
    {
        cSyscallMessagesPollLocker lock;
        asker = std::make_unique<cRecordingNetObject>("Metering Switch", 0);
        asker->mObserver = [&](sRecordedMessage const& m) {
            if (m.method == M_REPLY_OK && m.data.size() >= 2) {
                connection = m.connectionId;
                handle = (UBYTE(m.data[0]) << 8) | UBYTE(m.data[1]);
            }
        };
        QByteArray path("127.0.0.1/Metering Sources");
        path.append('\0');
        asker->Send(LOCAL_CONNECTION_ID, REGISTRY_HANDLE, M_REG_FIND_OBJECT, path);
    }
    QElapsedTimer t;
    t.start();
    while (handle < 0 && t.elapsed() < 10000)
        Spin(5);
    if (handle < 0) {
        std::fprintf(stderr, "no \"Metering Sources\"\n");
        std::exit(1);
    }
    {
        cSyscallMessagesPollLocker lock;
        asker->Send(UWORD(connection.load()), UWORD(handle.load()), PARAMETER_BASE, QByteArray(1, on ? '\1' : '\0'));
    }
    Spin(200);
    cSyscallMessagesPollLocker lock;
    asker->mObserver = nullptr;
    asker.reset();
}

// Argument: the number of subscribers; -1 for none with the unit's metering switched off
// (what the unit spends when no block is made at all).
void MeteringSourcesOfAnOfflineZRX64(benchmark::State& state)
{
    cUnit& unit = *gUnit;
    int const subscribers = std::max(0, int(state.range(0)));
    bool const off = state.range(0) < 0;
    if (off)
        SwitchMetering(false);
    cSubscribers links(subscribers);
    Spin(500);   // the first blocks under way
    double cpu = 0, wire = 0, payload = 0, blocks = 0, seconds = 0;
    for (auto _ : state) {
        long const bytes0 = links.mBytes, blocks0 = links.mBlocks;
        double const cpu0 = unit.CpuSeconds(), wire0 = LoopbackBytes();
        QElapsedTimer timer;
        timer.start();
        Spin(int(gWindowSeconds * 1000));
        double const s = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        seconds += s;
        cpu += unit.CpuSeconds() - cpu0;
        wire += LoopbackBytes() - wire0;
        payload += double(links.mBytes - bytes0);
        blocks += double(links.mBlocks - blocks0);
    }
    if (off)
        SwitchMetering(true);
    state.counters["unit_cpu_ms_per_s"] = 1000.0 * cpu / seconds;
    state.counters["wire_bytes_per_s"] = wire / seconds;
    state.counters["payload_bytes_per_s"] = payload / seconds;
    state.counters["blocks_per_s"] = blocks / seconds;
}
BENCHMARK(MeteringSourcesOfAnOfflineZRX64)
    ->ArgName("subscribers")
    ->Arg(-1)
    ->Arg(0)
    ->Arg(1)
    ->Arg(4)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--window_s=", 11) == 0)
            gWindowSeconds = std::atof(argv[i] + 11);
        else
            rest.push_back(argv[i]);
    }
    int restCount = int(rest.size());
    nBench::cLoopbackNet net;

    benchmark::Initialize(&restCount, rest.data());
    gUnit = std::make_unique<cUnit>();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    net.Disconnect("127.0.0.1");
    gUnit.reset();
    return 0;
}
