// The unit's MIDI server between two programs on loopback: an offline ZRX-16 in the
// offline_unit helper (raw MIDI on 51325) and clients here. Measures, side by side with a
// bare TCP echo between the same two programs (the helper's bare frame server):
//  - MIDI messages per second one client pushes through to mixer changes (mutes of 15
//    inputs in turn; the run ends when the unit reports the last one), against frames per
//    second the bare server echoes;
//  - the latency from a note to the unit's mute report, against the bare echo's round trip;
//  - the CPU time of the unit's threads while 20 clients each send 50 messages a second,
//    against the same time with the clients connected and silent.
// Run it in the private namespace:
//   scripts/netns-run.sh build/<dir>/bench/bench_midi_server [messages] [notes] [seconds]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr quint16 MIDI_PORT = 51325;
constexpr quint16 BARE_PORT = 51401;
constexpr int CLIENTS = 20;
constexpr int MESSAGES_PER_SECOND = 50;

class cUnit
{
public:
    cUnit()
    {
        mHome.setAutoRemove(true);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", mHome.path());
        environment.insert("XDG_DATA_HOME", mHome.path() + "/data");
        environment.insert("XDG_CONFIG_HOME", mHome.path() + "/config");
        mProcess.setProcessEnvironment(environment);
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mProcess.start(QCoreApplication::applicationDirPath() + "/../tests/fixtures/offline_unit",
                       {"3", "--bare", QString::number(BARE_PORT)});
        for (int i = 0; i < 6000; ++i) {
            while (mProcess.canReadLine())
                if (mProcess.readLine().startsWith("READY"))
                    return;
            mProcess.waitForReadyRead(10);
        }
        std::fprintf(stderr, "the unit did not start\n");
        std::exit(1);
    }
    ~cUnit()
    {
        mProcess.write("quit\n");
        if (!mProcess.waitForFinished(20000))
            mProcess.kill();
    }
    // Until the unit has that many connection relays, linked.
    void WaitForRelays(int relays)
    {
        for (int i = 0; i < 1000; ++i) {
            mProcess.write("relays\n");
            QByteArray const line = Line("RELAYS");
            if (line.mid(7).trimmed().toInt() == relays) {
                mProcess.write("linked\n");
                Line("LINKED");
                return;
            }
        }
        std::fprintf(stderr, "the relays did not come\n");
        std::exit(1);
    }
    QByteArray Line(char const* start)
    {
        for (int i = 0; i < 3000; ++i) {
            while (mProcess.canReadLine()) {
                QByteArray const line = mProcess.readLine();
                if (line.startsWith(start))
                    return line;
            }
            mProcess.waitForReadyRead(10);
        }
        return QByteArray();
    }
    // CPU seconds of each of the unit's threads, by thread name.
    std::map<QString, double> ThreadCPU() const
    {
        std::map<QString, double> cpu;
        double const tick = double(sysconf(_SC_CLK_TCK));
        QDir const tasks(QString("/proc/%1/task").arg(mProcess.processId()));
        for (QString const& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(tasks.filePath(tid + "/comm"));
            QFile stat(tasks.filePath(tid + "/stat"));
            if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
                continue;
            QString const name = QString::fromLocal8Bit(comm.readAll()).trimmed();
            QList<QByteArray> const fields = stat.readAll().split(')').last().trimmed().split(' ');
            // After the name: state is field 3, utime 14 and stime 15 of the whole line.
            if (fields.size() > 12)
                cpu[name] += (fields[11].toDouble() + fields[12].toDouble()) / tick;
        }
        return cpu;
    }

private:
    QTemporaryDir mHome;
    QProcess mProcess;
};

std::unique_ptr<QTcpSocket> Connect(quint16 port)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    if (!socket->waitForConnected(5000)) {
        std::fprintf(stderr, "cannot connect to %d\n", port);
        std::exit(1);
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    return socket;
}

// Reads until the pattern has come; false after 10 s.
bool ReadUntil(QTcpSocket& socket, QByteArray& got, QByteArray const& pattern)
{
    QElapsedTimer timer;
    timer.start();
    while (!got.contains(pattern)) {
        if (timer.elapsed() > 10000)
            return false;
        if (!socket.bytesAvailable())
            socket.waitForReadyRead(100);
        got += socket.readAll();
    }
    return true;
}

QByteArray Note(int input, bool mute)
{
    QByteArray note(3, 0);
    note[0] = char(0x90);
    note[1] = char(input);
    note[2] = char(mute ? 0x7F : 0x3F);   // velocity 0 would change nothing
    return note;
}

// A request frame of the unit protocol (method below the parameters): the bare server
// writes it straight back.
QByteArray EchoFrame()
{
    char const f[14] = {char(0xF0), 0, 1, 0, 2, 0, 3, 0x01, 0x00, 0, 2, 0x12, 0x34, char(0xF7)};
    return QByteArray(f, 14);
}

double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}
double P99(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    long const messages = argc > 1 ? std::atol(argv[1]) : 100000;
    int const notes = argc > 2 ? std::atoi(argv[2]) : 200;
    int const seconds = argc > 3 ? std::atoi(argv[3]) : 10;
    cUnit unit;

    // Throughput: bare echo frames, then MIDI mutes through to the mixer.
    auto bare = Connect(BARE_PORT);
    QByteArray const frame = EchoFrame();
    QElapsedTimer timer;
    timer.start();
    qint64 echoed = 0;
    for (long i = 0; i < messages; ++i) {
        bare->write(frame);
        if ((i & 63) == 63) {
            bare->waitForBytesWritten(0);
            echoed += bare->readAll().size();
        }
    }
    while (echoed < messages * frame.size()) {
        bare->waitForBytesWritten(0);
        if (!bare->bytesAvailable())
            bare->waitForReadyRead(100);
        echoed += bare->readAll().size();
    }
    double const bareRate = messages / (timer.nsecsElapsed() / 1e9);

    auto midi = Connect(MIDI_PORT);
    unit.WaitForRelays(1);
    QByteArray got;
    timer.restart();
    for (long i = 0; i < messages; ++i) {
        midi->write(Note(int(i % 15), (i / 15) % 2 == 0));
        if ((i & 63) == 63) {
            midi->waitForBytesWritten(0);
            got += midi->readAll();
            if (got.size() > 4096)
                got = got.right(16);
        }
    }
    midi->write(Note(15, true));   // input 16: its report ends the run
    bool const through = ReadUntil(*midi, got, QByteArray::fromHex("0F7F"));
    double const midiRate = (messages + 1) / (timer.nsecsElapsed() / 1e9);
    if (!through)
        std::fprintf(stderr, "the last mute was not reported\n");

    // Latency: bare round trip, and a note to its mute report.
    std::vector<double> bareTrips, noteTrips;
    for (int i = 0; i < notes; ++i) {
        QElapsedTimer t;
        t.start();
        bare->write(frame);
        bare->flush();
        qint64 n = 0;
        while (n < frame.size()) {
            if (!bare->bytesAvailable())
                bare->waitForReadyRead(1000);
            n += bare->readAll().size();
        }
        bareTrips.push_back(t.nsecsElapsed() / 1e3);
    }
    midi->readAll();
    for (int i = 0; i < notes; ++i) {
        bool const mute = i % 2 == 0;
        QByteArray report;
        QElapsedTimer t;
        t.start();
        midi->write(Note(10, mute));
        midi->flush();
        if (!ReadUntil(*midi, report, QByteArray::fromHex(mute ? "0A7F" : "0A3F"))) {
            std::fprintf(stderr, "note %d not reported\n", i);
            break;
        }
        noteTrips.push_back(t.nsecsElapsed() / 1e3);
    }
    midi.reset();
    bare.reset();

    // CPU: 20 clients connected, silent, then each sending 50 messages a second.
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < CLIENTS; ++i)
        clients.push_back(Connect(MIDI_PORT));
    unit.WaitForRelays(CLIENTS);
    auto measure = [&](bool send) {
        std::map<QString, double> const before = unit.ThreadCPU();
        QElapsedTimer run;
        run.start();
        long sent = 0;
        while (run.elapsed() < seconds * 1000) {
            long const due = long(run.elapsed()) * MESSAGES_PER_SECOND / 1000;
            for (; send && sent < due; ++sent)
                for (int c = 0; c < CLIENTS; ++c)
                    clients[size_t(c)]->write(Note(c % 16, sent % 2 == 0));
            for (auto& client : clients) {
                client->waitForBytesWritten(0);
                client->readAll();
            }
            QThread::msleep(2);
        }
        std::map<QString, double> after = unit.ThreadCPU();
        for (auto& entry : after)
            entry.second = (entry.second - (before.count(entry.first) ? before.at(entry.first) : 0.0)) / seconds * 100;
        return after;
    };
    std::map<QString, double> const idle = measure(false);
    std::map<QString, double> const busy = measure(true);
    clients.clear();

    std::printf("%-40s %14s %14s %14s\n", "", "messages/s", "median us", "p99 us");
    std::printf("%-40s %14.0f %14.1f %14.1f\n", "bare TCP echo (same two programs)", bareRate, Median(bareTrips),
                P99(bareTrips));
    std::printf("%-40s %14.0f %14.1f %14.1f\n", "MIDI note -> mixer mute -> report", midiRate,
                noteTrips.empty() ? 0.0 : Median(noteTrips), noteTrips.empty() ? 0.0 : P99(noteTrips));
    std::printf("\nCPU %% of one core per unit thread, %d clients connected (%d s each):\n", CLIENTS, seconds);
    std::printf("%-24s %10s %16s\n", "thread", "silent", "50 msg/s each");
    double idleTotal = 0, busyTotal = 0;
    for (auto const& entry : busy) {
        double const before = idle.count(entry.first) ? idle.at(entry.first) : 0.0;
        idleTotal += before;
        busyTotal += entry.second;
        if (entry.second >= 0.05 || before >= 0.05)
            std::printf("%-24s %10.2f %16.2f\n", qPrintable(entry.first), before, entry.second);
    }
    std::printf("%-24s %10.2f %16.2f\n", "all threads", idleTotal, busyTotal);
    return through ? 0 : 1;
}
