// Two programs on loopback: parameter changes from this program's object to the linked
// object in the twnet_peer helper, which passes each value straight back to an object
// here. Measures the rate of changes that reach the peer, and the round trip (change →
// peer's linked object passes it on → seen back here), against the same frames through a
// bare pair of QTcpSockets. Run it in the private namespace:
//   scripts/netns-run.sh build/<dir>/bench/bench_loopback [changes] [round trips]
#include "bench/BenchSupport.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/QT/NetworkConnection.h"
#include "tests/fixtures/RecordingNetObject.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr quint16 kBarePort = 51400;
constexpr int kRounds = 4;

class cPeer
{
public:
    cPeer() : mHelper("twnet_peer", {"--quiet", "--bare", QString::number(kBarePort)}) {}
    // Parameter messages at the peer's linked object, and frames at its bare socket.
    void Count(long& twnet, long& bare)
    {
        mHelper.Command("count\n");
        QString const line = mHelper.WaitLine("COUNT");
        twnet = line.section("twnet=", 1).section(' ', 0, 0).toLong();
        bare = line.section("bare=", 1).toLong();
    }

private:
    nBench::cHelperProgram mHelper;
};

struct sResult {
    double rate = 0;
    double median = 0;
    double p99 = 0;
};

void Percentiles(std::vector<double> samples, sResult& r)
{
    std::sort(samples.begin(), samples.end());
    r.median = samples[samples.size() / 2];
    r.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}

QByteArray Frame(UWORD value)
{
    // The frame the transport writes for one change: 12 bytes of framing, 2 of value.
    char const f[14] = {char(0xF0), 0, 1, 0, 2, 0, 3, 0x10, 0, 0, 2, char(value >> 8), char(value & 0xFF), char(0xF7)};
    return QByteArray(f, 14);
}

sResult RunBare(cPeer& peer, long changes, int trips)
{
    sResult r;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, kBarePort);
    if (!socket.waitForConnected(5000)) {
        std::fprintf(stderr, "bare connect failed\n");
        std::exit(1);
    }
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    for (int round = 0; round < kRounds; ++round) {
        long twnet0 = 0, bare0 = 0;
        peer.Count(twnet0, bare0);
        QElapsedTimer timer;
        timer.start();
        for (long i = 0; i < changes; ++i) {
            socket.write(Frame(UWORD(i)));
            if ((i & 63) == 63) {
                socket.waitForBytesWritten(0);
                socket.readAll();
            }
        }
        long twnet = 0, bare = 0;
        do {
            socket.waitForBytesWritten(0);
            socket.readAll();
            QThread::usleep(200);
            peer.Count(twnet, bare);
        } while (bare - bare0 < changes);
        if (round > 0)
            r.rate = std::max(r.rate, changes / (timer.nsecsElapsed() / 1e9));
        while (socket.bytesAvailable() || socket.waitForReadyRead(100))
            socket.readAll();
    }

    std::vector<double> samples;
    for (int i = 0; i < trips; ++i) {
        QElapsedTimer t;
        t.start();
        socket.write(Frame(UWORD(i)));
        socket.flush();
        int got = 0;
        while (got < 14) {
            if (!socket.bytesAvailable())
                socket.waitForReadyRead(1000);
            got += int(socket.readAll().size());
        }
        samples.push_back(t.nsecsElapsed() / 1e3);
    }
    Percentiles(samples, r);
    return r;
}

sResult RunTWNet(cPeer& peer, long changes, int trips)
{
    sResult r;
    std::unique_ptr<cRecordingNetObject> source, sink;
    std::atomic<long> seen{0};
    std::atomic<int> lastValue{-1};
    {
        cSyscallMessagesPollLocker lock;
        source = std::make_unique<cRecordingNetObject>("Bench Source", 1);
        sink = std::make_unique<cRecordingNetObject>("Bench Sink", 1);
        source->mRecord = false;
        sink->mRecord = false;
        sink->mObserver = [&](sRecordedMessage const& m) {
            if (m.method == PARAMETER_BASE && m.data.size() == 2) {
                lastValue = (UBYTE(m.data[0]) << 8) | UBYTE(m.data[1]);
                ++seen;
            }
        };
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand("Bench Source", PARAMETER_BASE, "127.0.0.1/Peer Echo", PARAMETER_BASE), false);
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand("127.0.0.1/Peer Echo", PARAMETER_BASE, "Bench Sink", PARAMETER_BASE), false);
    }
    for (int i = 0; i < 5000 && gSystemBuilder->IsBusy(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(1000);
    }
    if (gSystemBuilder->IsBusy() || gSystemBuilder->GetMade() < 2) {
        std::fprintf(stderr, "links not made\n");
        std::exit(1);
    }
    // The first round fills the message pools of both programs to the depth of the backlog;
    // the best of the later rounds is the steady state.
    long sent = 0;
    for (int round = 0; round < kRounds; ++round) {
        long twnet0 = 0, bare0 = 0;
        peer.Count(twnet0, bare0);
        QElapsedTimer timer;
        timer.start();
        // Changes are made 64 at a time under one message-poll lock, as an action tick
        // passes on the parameters that changed since the last one (the bare loop, too,
        // hands its socket 64 frames at a time).
        for (long i = 0; i < changes;) {
            cSyscallMessagesPollLocker lock;
            for (long end = std::min(changes, i + 64); i < end; ++i)
                source->SetParameter(0, UWORD(i));
        }
        if (getenv("BENCH_DEBUG"))
            std::fprintf(stderr, "producer %.0f/s\n", changes / (timer.nsecsElapsed() / 1e9));
        long twnet = 0, bare = 0;
        do {
            QThread::usleep(200);
            peer.Count(twnet, bare);
        } while (twnet - twnet0 < changes);
        if (round > 0)
            r.rate = std::max(r.rate, changes / (timer.nsecsElapsed() / 1e9));
        sent += changes;
        while (seen < sent)
            QThread::usleep(100);
    }

    std::vector<double> samples;
    for (int i = 0; i < trips; ++i) {
        UWORD const value = UWORD(0x8000 + (i & 0x3FFF));
        QElapsedTimer t;
        t.start();
        {
            cSyscallMessagesPollLocker lock;
            source->SetParameter(0, value);
        }
        while (lastValue.load() != value)
            QThread::yieldCurrentThread();
        samples.push_back(t.nsecsElapsed() / 1e3);
    }
    Percentiles(samples, r);
    {
        cSyscallMessagesPollLocker lock;
        sink->mObserver = nullptr;
        source.reset();
        sink.reset();
    }
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    long const changes = argc > 1 ? std::atol(argv[1]) : 100000;
    int const trips = argc > 2 ? std::atoi(argv[2]) : 2000;

    nBench::cLoopbackNet net;
    {
        cPeer peer;
        sResult const bare = RunBare(peer, changes, trips);
        sResult const twnet = RunTWNet(peer, changes, trips);
        std::printf("%-26s %14s %14s %14s\n", "", "changes/s", "RTT median us", "RTT p99 us");
        std::printf("%-26s %14.0f %14.1f %14.1f\n", "bare QTcpSocket pair", bare.rate, bare.median, bare.p99);
        std::printf("%-26s %14.0f %14.1f %14.1f\n", "TWNet link (TCP)", twnet.rate, twnet.median, twnet.p99);
        std::printf("rate ratio %.2f (aim >= 0.5); median RTT difference %.1f us (aim <= 1000)\n",
                    twnet.rate / bare.rate, twnet.median - bare.median);
        net.Disconnect("127.0.0.1");
    }
    return 0;
}
