// The connect page with a venue's worth of processors on the network, each child process
// brought up as the program's main brings it up (GUI singletons, framework with the unit
// finder, system manager, the main window from "qrc:/main.qml") and left on the connect page,
// while a helper process (this program again) announces units once a second, each from a
// loopback address of its own and spread over the second, as units on a LAN do (and, the
// hardest case for the finder's socket, 250 all at once):
//   - how long it takes to list them all, from the helper's start;
//   - the process's CPU per wall second, as a percentage of one core (with the busiest
//     threads): over the first stretch of measuring time from the helper's start, the units
//     arriving, and over the next, every unit listed; for 10 and for 250 units;
//   - the units listed then (all of them, unless announcements were lost), and how many rows
//     the list gained or lost while nothing changed on the network;
//   - how long a unit that falls silent stays listed: from the helper's word that the unit
//     is silent to its tile gone from the page (the unit's last announcement was up to a
//     second before; the finder lets a unit go on the fifth tick unheard, 4-5 s).
// The parent runs the children on the offscreen platform and prints every figure with its
// minimum, median and maximum.
//
// Run in a private network namespace, from a Release build:
//   scripts/netns-run.sh build/<dir>/bench/bench_connect_page [repetitions] [seconds]
// (defaults 5 runs, 20 s for each stretch of measuring).
#include "BenchSupport.h"
#include "MainWindowBench.h"
#include "ProgramChild.h"
#include "SystemManager/ApplicationCore.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerRegistration.h"
#include "tests/fixtures/LoopbackAnnouncers.h"

#include <QApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

using nBench::Emit;
using nBench::MonotonicNs;
using nBench::RunFor;
using nBench::Visible;
using nBench::WaitFor;
using nBench::sCpu;

// The helper's output lines, read as they come.
class cAnnouncer
{
public:
    cAnnouncer(QString const& self, int units, bool atOnce)
    {
        QObject::connect(&mProcess, &QProcess::readyReadStandardOutput, [this] {
            while (mProcess.canReadLine()) {
                mLines << QString::fromUtf8(mProcess.readLine()).trimmed();
                mLastLineNs = MonotonicNs();
            }
        });
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mProcess.start(self, {QStringLiteral("--announcer"), QString::number(units), atOnce ? QStringLiteral("1") : QStringLiteral("10")});
    }
    ~cAnnouncer()
    {
        mProcess.write("quit\n");
        if (!mProcess.waitForFinished(5000)) {
            mProcess.kill();
            mProcess.waitForFinished(2000);
        }
    }
    void Command(QByteArray const& line) { mProcess.write(line + '\n'); }
    // When a line with that text came (0 for none within the time).
    qint64 WaitLine(QString const& line, int timeoutMs)
    {
        qint64 at = 0;
        WaitFor([&] {
            at = mLines.contains(line) ? mLastLineNs : 0;
            return at != 0;
        }, timeoutMs);
        return at;
    }

private:
    QProcess mProcess;
    QStringList mLines;
    qint64 mLastLineNs = 0;
};

int Child(int& argc, char** argv, int units, bool atOnce, int seconds)
{
    nBench::cProgramChild program(argc, argv);
    cSystemManager* sm = program.SM();
    int result = program.Loaded() ? 0 : 2;
    QQuickWindow* const window = result == 0 ? program.WaitForConnectPage(QStringLiteral("connectPage"), 60000) : nullptr;
    if (result == 0 && !window)
        result = 3;

    if (result == 0) {
        QString const label = QStringLiteral("_units_%1%2").arg(units).arg(atOnce ? "_at_once" : "");
        QQmlObjectListModel<cAvailableUnit>* const listed = sm->availableUnitsForConnection();
        sCpu arriving;
        arriving.Start();
        qint64 const start = MonotonicNs();
        cAnnouncer announcer(QCoreApplication::applicationFilePath(), units, atOnce);
        if (announcer.WaitLine(QStringLiteral("ANNOUNCING %1").arg(units), 30000) == 0) {
            std::fprintf(stderr, "no announcer\n");
            result = 4;
        } else {
            // The units arriving: until all are listed (a finder that loses announcements may
            // never list them all) and the first stretch of measuring time.
            bool const all = WaitFor([&] { return listed->count() == units; }, 60000);
            Emit(("all_listed_ms" + label).toUtf8().constData(), nBench::Ms(MonotonicNs() - start),
                 all ? QString() : QStringLiteral("never_all_listed"));
            RunFor(int(std::max<qint64>(0, seconds * 1000 - (MonotonicNs() - start) / 1000000)));
            QString arrivingNote;
            Emit(("cpu_percent_arriving" + label).toUtf8().constData(), arriving.Stop(arrivingNote), arrivingNote);
            // Then the steady state, with the rows the lists gained or lost in it.
            int changes = 0;
            auto count = [&] { ++changes; };
            QObject::connect(listed, &QAbstractItemModel::rowsInserted, listed, count);
            QObject::connect(listed, &QAbstractItemModel::rowsRemoved, listed, count);
            sCpu cpu;
            cpu.Start();
            RunFor(seconds * 1000);
            QString note;
            double const percent = cpu.Stop(note);
            Emit(("cpu_percent" + label).toUtf8().constData(), percent, note);
            Emit(("units_listed" + label).toUtf8().constData(), listed->count());
            Emit(("list_changes" + label).toUtf8().constData(), changes);

            QString const name = cLoopbackAnnouncers::Name(units / 2);
            QString const tile = QStringLiteral("unitButton_") + name;
            bool const shown = Visible(window, tile);
            announcer.Command("silence " + name.toUtf8());
            qint64 const silent = announcer.WaitLine(QStringLiteral("SILENT ") + name, 5000);
            bool const gone = silent != 0 && WaitFor([&] { return !Visible(window, tile); }, 60000);
            if (!shown || !gone) {
                std::fprintf(stderr, "tile %s shown %d, gone %d\n", tile.toUtf8().constData(), shown, gone);
                result = 5;
            } else {
                Emit(("silent_unit_listed_ms" + label).toUtf8().constData(), nBench::Ms(MonotonicNs() - silent),
                     QStringLiteral("listed=%1").arg(listed->count()));
            }
        }
    }

    return result;
}

// ---- the parent

bool RunChild(QString const& self, int units, bool atOnce, int seconds, nBench::sFigureTable& figures)
{
    QTemporaryDir home;
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setProcessEnvironment(nBench::ChildEnvironment(home, QString()));
    p.start(self, {QStringLiteral("--child"), QString::number(units), QString::number(atOnce ? 1 : 0),
                   QString::number(seconds)});
    if (!p.waitForFinished(180000 + seconds * 1000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    figures.TakeLines(p.readAllStandardOutput(), QStringLiteral("_offscreen"));
    if (p.exitCode() != 0)
        std::fprintf(stderr, "child of %d units ended with %d: %s\n", units, p.exitCode(),
                     p.readAllStandardError().right(2000).constData());
    return p.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 5 && QByteArray(argv[1]) == "--child")
        return Child(argc, argv, QByteArray(argv[2]).toInt(), QByteArray(argv[3]) == "1", QByteArray(argv[4]).toInt());
    if (argc >= 4 && QByteArray(argv[1]) == "--announcer") {
        QCoreApplication app(argc, argv);
        return cLoopbackAnnouncers::RunProgram(app, qBound(1, QByteArray(argv[2]).toInt(), 4096), nDiscovery::TICK_MS,
                                               QByteArray(argv[3]).toInt());
    }
    QCoreApplication app(argc, argv);
    int const repetitions = argc > 1 ? qBound(1, QByteArray(argv[1]).toInt(), 50) : 5;
    int const seconds = argc > 2 ? qBound(1, QByteArray(argv[2]).toInt(), 3600) : 20;
    nBench::sFigureTable figures;
    struct sRun {
        int units;
        bool atOnce;
    };
    for (int i = 0; i < repetitions; ++i)
        for (sRun const run : {sRun{10, false}, sRun{250, false}, sRun{250, true}})
            RunChild(QCoreApplication::applicationFilePath(), run.units, run.atOnce, seconds, figures);
    figures.Print(48);
    return 0;
}
