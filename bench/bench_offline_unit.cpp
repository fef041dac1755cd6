// Building and tearing down an offline ZRX-64, ZRX-32 and ZRX-16 as the application does
// (under the message-poll lock, Initialise with the offline name, no hardware tick): wall
// time of the build (the variant's constructor, then Initialise, which ends with the top
// object's fixed 100 ms wait before its start-up output), of making the links it queued,
// and of the teardown; peak and remaining resident memory; and the network objects the unit
// registers. Each unit type is measured in
// a fresh child process (so that its peak memory is its own), on a temporary home.
//   bench_offline_unit            all three types, one table
//   bench_offline_unit N [runs]   one type (1, 2 or 3), one result line
// Run it inside scripts/netns-run.sh: the unit's servers bind the system's ports.
#include "bench/BenchSupport.h"
#include "tests/fixtures/OfflineUnit.h"
#include "tests/fixtures/TempHome.h"

#include "Common/FileLocations.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;   // kB on Linux
}

double ResidentMiB()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    QList<QByteArray> const fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Delivers until the system builder has made every queued link (bounded); answers the time.
double MakeLinks()
{
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < 100000; ++round) {
        SyscallMessagesPollLock();
        gRegistryRouter->SyscallPoll();
        SyscallMessagesPollUnLock();
        if (!gSystemBuilder || !gSystemBuilder->IsBusy())
            break;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

int MeasureOne(nZRXUnitType::eZRXUnitType type, int runs)
{
    cTempHome::Path();
    cFileLocations::ConfigureForUnitType(type);
    cNullEventLogger logger;
    cEventLogger::SetInstance(&logger);
    InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, true);
    gRegistryRouter->SetSyscallPollCanRun(true);

    int const baseline = nOfflineUnit::RegisteredCount();
    double const residentBefore = ResidentMiB();
    double const peakBefore = PeakMiB();
    std::vector<double> construct, build, links, teardown;
    int objects = 0;
    double peakAfterBuild = 0, residentBuilt = 0, residentAfter = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        cVBBox* unit = nOfflineUnit::Construct(type);
        construct.push_back(double(timer.nsecsElapsed()) / 1e6);
        nOfflineUnit::Initialise(unit, type);
        build.push_back(double(timer.nsecsElapsed()) / 1e6);
        links.push_back(MakeLinks());
        if (run == 0) {
            objects = nOfflineUnit::RegisteredCount() - baseline;
            peakAfterBuild = PeakMiB();
            residentBuilt = ResidentMiB();
        }
        timer.restart();
        nOfflineUnit::TearDown(unit);
        teardown.push_back(double(timer.nsecsElapsed()) / 1e6);
        MakeLinks();
        if (run == 0)
            residentAfter = ResidentMiB();
        if (nOfflineUnit::RegisteredCount() != baseline) {
            std::fprintf(stderr, "objects left after teardown: %d\n", nOfflineUnit::RegisteredCount() - baseline);
            return 1;
        }
    }
    double const peakTotal = PeakMiB();
    UninitialiseSyscall();
    cEventLogger::SetInstance(nullptr);
    std::printf("RESULT %d %d %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f\n", int(type), objects, nBench::Median(build),
                nBench::Median(links), nBench::Median(teardown), peakAfterBuild - peakBefore, residentBuilt - residentBefore,
                residentAfter - residentBefore, peakTotal, residentBefore, nBench::Median(construct));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList const args = app.arguments();
    int const runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    if (args.size() > 1)
        return MeasureOne(static_cast<nZRXUnitType::eZRXUnitType>(args[1].toInt()), runs);

    std::printf("%-7s %8s %10s %14s %10s %12s %10s %14s %15s\n", "unit", "objects", "build ms", "constructor ms",
                "links ms", "teardown ms", "peak +MiB", "resident +MiB", "after teardown");
    char const* const names[] = {"", "ZRX-64", "ZRX-32", "ZRX-16"};
    for (int type = 1; type <= 3; ++type) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QString::number(type), QString::number(runs)});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            std::printf("%-7s failed\n", names[type]);
            continue;
        }
        QList<QByteArray> const lines = child.readAllStandardOutput().split('\n');
        for (QByteArray const& line : lines) {
            if (!line.startsWith("RESULT "))
                continue;
            QList<QByteArray> const f = line.split(' ');
            if (f.size() < 12)
                continue;
            std::printf("%-7s %8s %10s %14s %10s %12s %10s %14s %15s\n", names[type], f[2].constData(),
                        f[3].constData(), f[11].trimmed().constData(), f[4].constData(), f[5].constData(),
                        f[6].constData(), f[7].constData(), f[8].constData());
        }
    }
    std::printf("(median of %d builds per unit type; peak and resident memory of the first build, over the "
                "process before it)\n",
                runs);
    return 0;
}
