// This program as the application, an offline ZRX-64 in a program of its own (the
// offline_unit helper on 127.0.0.1, which also serves a bare frame server on another port),
// and two figures, each against the same frames through a bare QTcpSocket pair between the
// same two programs:
//  - round trip of a parameter request: the link's first request (add to the inform list,
//    with sync) for an input fader of the unit's "Mixer", until the unit's answer with the
//    fader's value is here; against the same 22-byte frame echoed by the bare server;
//  - parameter-change throughput: fader values from a network object here, linked to that
//    fader, as fast as they can be made; counted as confirmed once the request sent behind
//    them is answered (one stream, and the unit works through its messages in order);
//    against the same 14-byte frames and the same closing request through the bare pair;
//  - isolated round trip: the same request once now and then, as a fader moved by hand sends,
//    each unit round trip alternating with a bare one and a pause after each, so that every
//    thread on the way has gone to sleep when the request comes.
// Prints medians and ranges over the rounds, the ratios and their aims. Run it in the
// private namespace with a temporary home:
//   HOME=$(mktemp -d) scripts/netns-run.sh build/<dir>/bench/bench_unit_round_trip [changes] [trips] [rounds]
//       [isolated trips] [pause us]
#include "bench/BenchSupport.h"
#include "TWNet/Core/ActionTick.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/QT/LostComms.h"
#include "tests/fixtures/RecordingNetObject.h"

#include <QTcpSocket>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace
{

constexpr quint16 kBarePort = 51401;
constexpr UWORD kFader = UWORD(0x7000 + 2);   // input 3's fader on the unit's "Mixer"
constexpr UWORD kProbeValue = PARAMETER_BASE + 1;
constexpr int kBatch = 64;   // changes handed over at a time, as one action tick passes them on

struct sFigures {
    std::vector<double> rttUs;    // median round trip of each round
    std::vector<double> rate;     // changes per second of each round
};

QByteArray Word(UWORD w)
{
    QByteArray b(2, '\0');
    b[0] = char(w >> 8);
    b[1] = char(w & 0xFF);
    return b;
}

// The data of the request: subscriber (connection id, handle), destination method, source
// method, datagram 0, sync 1.
QByteArray AddRequest(UWORD connection, UWORD probe)
{
    return Word(connection) + Word(probe) + Word(kProbeValue) + Word(kFader) + QByteArray(1, 0) + QByteArray(1, 1);
}

QByteArray Frame(UWORD method, QByteArray const& data)
{
    QByteArray f;
    f.append(char(0xF0));
    f.append(Word(1) + Word(2) + Word(3) + Word(method) + Word(UWORD(data.size())) + data);
    f.append(char(0xF7));
    return f;
}

class cBarePair
{
public:
    cBarePair()
    {
        mSocket.connectToHost(QHostAddress::LocalHost, kBarePort);
        if (!mSocket.waitForConnected(10000)) {
            std::fprintf(stderr, "bare connect failed\n");
            std::exit(1);
        }
        mSocket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        mRequest = Frame(M_OBJECT_ADD_TO_INFORM_LIST, AddRequest(1, 3));
    }
    double RoundTripUs()
    {
        qint64 const start = nBench::MonotonicNs();
        Request();
        return double(nBench::MonotonicNs() - start) / 1e3;
    }
    double Rate(long changes)
    {
        QByteArray batch;
        qint64 const start = nBench::MonotonicNs();
        for (long i = 0; i < changes;) {
            batch.clear();
            for (long end = std::min(changes, i + kBatch); i < end; ++i)
                batch.append(Frame(kFader, Word(UWORD(i))));
            mSocket.write(batch);
            mSocket.flush();
            if (mSocket.bytesToWrite() > (1 << 20))
                mSocket.waitForBytesWritten(1000);
        }
        Request();
        return changes / (double(nBench::MonotonicNs() - start) / 1e9);
    }

private:
    void Request()
    {
        mSocket.write(mRequest);
        mSocket.flush();
        int got = 0;
        while (got < mRequest.size()) {
            if (!mSocket.bytesAvailable() && !mSocket.waitForReadyRead(30000)) {
                std::fprintf(stderr, "bare reply lost\n");
                std::exit(1);
            }
            got += int(mSocket.readAll().size());
        }
    }
    QTcpSocket mSocket;
    QByteArray mRequest;
};

class cTWNetPair
{
public:
    cTWNetPair()
    {
        {
            cSyscallMessagesPollLocker lock;
            mProbe = std::make_unique<cRecordingNetObject>("Bench Probe", 2);
            mProbe->mRecord = false;
            mProbe->mObserver = [this](sRecordedMessage const& m) {
                if (m.method == M_REPLY_OK && m.data.size() == 2) {
                    mUnitConnection = m.connectionId;
                    mMixer = UWORD((UBYTE(m.data[0]) << 8) | UBYTE(m.data[1]));
                    ++mFound;
                } else if (m.method == kProbeValue) {
                    ++mValues;
                } else if (m.method == M_OBJECT_REMOVE_FROM_DELETE_LIST) {
                    ++mRemoved;
                }
            };
            QByteArray name("127.0.0.1/Mixer");
            name.append('\0');
            mProbe->Send(LOCAL_CONNECTION_ID, REGISTRY_HANDLE, M_REG_FIND_OBJECT, name);
            // The values go as the application's drivers send theirs: through a link.
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand("Bench Probe", PARAMETER_BASE, "127.0.0.1/Mixer", kFader), false);
        }
        bool const ready = nBench::WaitFor([this] { return mFound.load() > 0 && !gSystemBuilder->IsBusy(); }, 60000);
        if (!ready || gSystemBuilder->GetMade() < 1) {
            std::fprintf(stderr, "unit's mixer not found or not linked\n");
            std::exit(1);
        }
    }
    ~cTWNetPair()
    {
        cSyscallMessagesPollLocker lock;
        mProbe->mObserver = nullptr;
        mProbe.reset();
    }
    double RoundTripUs()
    {
        qint64 const start = nBench::MonotonicNs();
        long const values = Add();
        WaitAbove(mValues, values);
        double const us = double(nBench::MonotonicNs() - start) / 1e3;
        Remove();
        return us;
    }
    double Rate(long changes)
    {
        qint64 const start = nBench::MonotonicNs();
        for (long i = 0; i < changes;) {
            cSyscallMessagesPollLocker lock;
            for (long end = std::min(changes, i + kBatch); i < end; ++i)
                mProbe->SetParameter(0, UWORD(0x4000 + (i & 0x3FFF)));
        }
        if (std::getenv("BENCH_DEBUG"))
            std::fprintf(stderr, "producer %.0f/s\n", changes / (double(nBench::MonotonicNs() - start) / 1e9));
        long const values = Add();
        WaitAbove(mValues, values);
        double const rate = changes / (double(nBench::MonotonicNs() - start) / 1e9);
        Remove();
        return rate;
    }

private:
    long Add()
    {
        long const values = mValues.load();
        cSyscallMessagesPollLocker lock;
        mProbe->Send(mUnitConnection, mMixer, M_OBJECT_ADD_TO_INFORM_LIST,
                     AddRequest(mUnitConnection, mProbe->GetHandle()));
        return values;
    }
    void Remove()
    {
        long const removed = mRemoved.load();
        {
            cSyscallMessagesPollLocker lock;
            mProbe->Send(mUnitConnection, mMixer, M_OBJECT_REMOVE_FROM_INFORM_LIST,
                         AddRequest(mUnitConnection, mProbe->GetHandle()));
        }
        WaitAbove(mRemoved, removed);
    }
    static void WaitAbove(std::atomic<long> const& counter, long value)
    {
        qint64 const limit = nBench::MonotonicNs() + 30000000000LL;
        while (counter.load() <= value) {
            if (nBench::MonotonicNs() > limit) {
                std::fprintf(stderr, "the unit's answer did not come\n");
                std::exit(1);
            }
            QThread::yieldCurrentThread();
        }
    }

    std::unique_ptr<cRecordingNetObject> mProbe;
    std::atomic<UWORD> mUnitConnection{INVALID_CONNECTION_ID};
    std::atomic<UWORD> mMixer{INVALID_HANDLE};
    std::atomic<long> mFound{0};
    std::atomic<long> mValues{0};
    std::atomic<long> mRemoved{0};
};

template <class tPair>
void Round(tPair& pair, long changes, int trips, sFigures& figures)
{
    std::vector<double> samples;
    for (int i = 0; i < trips; ++i)
        samples.push_back(pair.RoundTripUs());
    figures.rttUs.push_back(nBench::Median(samples));
    figures.rate.push_back(pair.Rate(changes));
}

// Isolated trips: bare, pause, unit, pause; the median of each side for the round.
void IsolatedRound(cBarePair& bare, cTWNetPair& twnet, int trips, int pauseUs, sFigures& bareFigures,
                   sFigures& twnetFigures)
{
    std::vector<double> bareSamples, twnetSamples;
    for (int i = 0; i < trips; ++i) {
        bareSamples.push_back(bare.RoundTripUs());
        std::this_thread::sleep_for(std::chrono::microseconds(pauseUs));
        twnetSamples.push_back(twnet.RoundTripUs());
        std::this_thread::sleep_for(std::chrono::microseconds(pauseUs));
    }
    bareFigures.rttUs.push_back(nBench::Median(bareSamples));
    twnetFigures.rttUs.push_back(nBench::Median(twnetSamples));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    long const changes = argc > 1 ? std::atol(argv[1]) : 100000;
    int const trips = argc > 2 ? std::atoi(argv[2]) : 1000;
    int const rounds = argc > 3 ? std::atoi(argv[3]) : 7;
    int const isolatedTrips = argc > 4 ? std::atoi(argv[4]) : 200;
    int const pauseUs = argc > 5 ? std::atoi(argv[5]) : 2000;

    cLostCommsSenderWorker::SetRealTimePriority(1000);   // no real-time thread in a benchmark
    nBench::cLoopbackNet net;
    cActionTickDriver* tick;
    {
        cSyscallMessagesPollLocker lock;
        tick = new cActionTickDriver(nullptr);
    }
    tick->StartTimer();
    SyscallSetStartTicks(true);
    {
        nBench::cHelperProgram unit("offline_unit", {"1", "--bare", QString::number(kBarePort)}, 30000);
        cBarePair bare;
        cTWNetPair twnet;
        // A warm-up round of each fills the message pools and the socket buffers.
        sFigures warm, bareFigures, twnetFigures;
        Round(bare, changes, trips / 4 + 1, warm);
        Round(twnet, changes, trips / 4 + 1, warm);
        // The two alternate, so that a change in the machine's load falls on both.
        for (int r = 0; r < rounds; ++r) {
            Round(bare, changes, trips, bareFigures);
            Round(twnet, changes, trips, twnetFigures);
        }
        sFigures bareIsolated, twnetIsolated;
        for (int r = 0; r < rounds; ++r)
            IsolatedRound(bare, twnet, isolatedTrips, pauseUs, bareIsolated, twnetIsolated);
        std::vector<double> rttRatio, rateRatio, isolatedRatio;
        for (int r = 0; r < rounds; ++r) {
            rttRatio.push_back(twnetFigures.rttUs[size_t(r)] / bareFigures.rttUs[size_t(r)]);
            rateRatio.push_back(twnetFigures.rate[size_t(r)] / bareFigures.rate[size_t(r)]);
            isolatedRatio.push_back(twnetIsolated.rttUs[size_t(r)] / bareIsolated.rttUs[size_t(r)]);
        }
        std::printf("%d rounds of %d round trips and %ld changes\n", rounds, trips, changes);
        nBench::Row("bare RTT us", bareFigures.rttUs, "%.1f", 30);
        nBench::Row("unit request RTT us", twnetFigures.rttUs, "%.1f", 30);
        nBench::Row("RTT ratio (aim <= 1.1)", rttRatio, "%.2f", 30);
        nBench::Row("bare changes/s", bareFigures.rate, "%.0f", 30);
        nBench::Row("unit changes/s", twnetFigures.rate, "%.0f", 30);
        nBench::Row("rate ratio (aim >= 1.0)", rateRatio, "%.2f", 30);
        std::printf("isolated: %d trips a round, %d us pause after each\n", isolatedTrips, pauseUs);
        nBench::Row("bare isolated RTT us", bareIsolated.rttUs, "%.1f", 30);
        nBench::Row("unit isolated RTT us", twnetIsolated.rttUs, "%.1f", 30);
        nBench::Row("isolated ratio (aim <= 2.0)", isolatedRatio, "%.2f", 30);
        net.Disconnect("127.0.0.1");
    }
    SyscallSetStartTicks(false);
    delete tick;
    return 0;
}
