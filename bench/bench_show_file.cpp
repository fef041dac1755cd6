// Saving and restoring a show file of an offline ZRX-64 through the system manager, as the
// configuration page does: wall time of the save (writeConfig until writing ends) and of the
// restore (restoreConfig until the application is no longer busy), and the longest stall of
// the GUI thread during each, measured by a 10 ms timer on that thread that records its own
// lateness. The unit's scene manager is given 500 scenes with data and the current settings
// (the offline unit's own keeps none in this build), so the show is a full one; the unit's
// zones are changed before each restore, so that the restore waits for the unit to take the
// show's mixer configuration.
// The reference, in the same run: `tar` (gzip, as the show file is packed) creating an
// archive of the same files (the show file unpacked), and unpacking the show file, each plus
// the unit's own transfer time of the save or restore it stands beside: for a save the time
// until packing starts (the scenes fetched and the mixer configuration written), for a restore
// the time after the show file has been unpacked and checked. Each save and restore is
// printed over its reference, against the 2x aim.
//   bench_show_file [runs]     (default 3; median and worst of the runs)
// Run it inside scripts/netns-run.sh: the offline unit's listener binds the system's port.
#include "BenchSupport.h"
#include "tests/fixtures/FakeSceneManager.h"
#include "tests/fixtures/TempHome.h"

#include "Common/EventLogger.h"
#include "SystemManager/ApplicationFramework.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerMixerConfigurationDiscovery.h"
#include "TWNet/Core/Syscall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using nBench::WaitFor;

double Worst(std::vector<double> const& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

double Best(std::vector<double> const& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

// Wall time of one run of tar (its process start included), or a negative time on failure.
double TarMs(QStringList const& arguments)
{
    QElapsedTimer timer;
    timer.start();
    QProcess tar;
    tar.start(QStringLiteral("tar"), arguments);
    if (!tar.waitForFinished(120000) || tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0) {
        std::fprintf(stderr, "tar %s failed: %s\n", qPrintable(arguments.join(' ')), tar.readAllStandardError().constData());
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

void PrintRow(char const* name, std::vector<double> const& v, bool ratio = false)
{
    std::printf(ratio ? "%-34s median %9.2f  range %9.2f - %9.2f\n" : "%-34s median %9.1f  range %9.1f - %9.1f\n", name,
                nBench::Median(v), Best(v), Worst(v));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int const runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    cTempHome::Path();
    QTemporaryDir shows;
    // A temporary folder of this run: the work folders go there, and the offline unit's
    // single-instance lock is keyed there, so that other programs running an offline ZRX-64
    // meanwhile do not stop this one.
    QTemporaryDir tmp;
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));

    cEventLoggerController* logger = cEventLoggerController::InitEventLogger();
    cApplicationFramework framework;
    framework.Start(false);
    auto sm = std::make_unique<cSystemManager>();
    framework.StartPolling();
    std::unique_ptr<cFakeSceneManager> scenes;
    {
        cSyscallMessagesPollLocker lock;
        scenes = std::make_unique<cFakeSceneManager>();
        scenes->PopulateAll(NUMBER_OF_USER_SCENES);
    }

    int status = 0;
    sm->RunOffline(nZRXUnitType::ZRX_64_BRINDLET);
    if (!WaitFor([&] { return sm->connectedToUnit() && !sm->isBusy(); }, 120000)) {
        std::fprintf(stderr, "the offline ZRX-64 did not connect\n");
        status = 1;
    }

    std::vector<double> saveMs, saveStallMs, restoreMs, restoreStallMs;
    std::vector<double> saveTransferMs, restoreTransferMs, tarCreateMs, tarExtractMs;
    qint64 showBytes = 0;
    // The 10 ms timer on the GUI thread; the time after its last tick counts too.
    nBench::cStallMeter meter;
    for (int run = 0; run < runs && status == 0; ++run) {
        QString const path = shows.filePath(QStringLiteral("Show%1.cfg").arg(run));
        QElapsedTimer timer;
        meter.Start();
        timer.start();
        sm->setBusy(true);
        sm->writeConfig(QUrl::fromLocalFile(path), 0);
        qint64 transferNs = -1;
        bool const saved = WaitFor([&] {
            if (transferNs < 0 && sm->ConfigStage() == 3)
                transferNs = timer.nsecsElapsed();
            return !sm->writingConfig();
        }, 300000) && QFileInfo(path).isFile();
        saveMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        saveTransferMs.push_back(double(transferNs < 0 ? timer.nsecsElapsed() : transferNs) / 1e6);
        saveStallMs.push_back(meter.Stop(true));
        if (!saved) {
            std::fprintf(stderr, "the save did not complete\n");
            status = 1;
            break;
        }
        showBytes = QFileInfo(path).size();

        // tar over the same files: the show unpacked, then packed again, and unpacked again.
        QTemporaryDir unpacked, repacked;
        double const untar = TarMs({QStringLiteral("-xzf"), path, QStringLiteral("-C"), unpacked.path()});
        double const retar = TarMs({QStringLiteral("-czf"), repacked.filePath(QStringLiteral("show.tar.gz")),
                                    QStringLiteral("-C"), unpacked.path(), QStringLiteral(".")});
        if (untar < 0 || retar < 0) {
            status = 1;
            break;
        }
        tarCreateMs.push_back(retar);
        tarExtractMs.push_back(untar);

        // The unit's zones changed before the restore, so that the restore changes them back
        // and waits for the unit's new configuration.
        cSystemManagerMixerConfigurationDiscovery* hub = sm->MixerConfigurationHub();
        int const zones = hub->NumberOfZones() == 8 ? 12 : 8;
        QList<int> ways = hub->GetZonesXOverConfig();
        QList<bool> stereo = hub->GetZonesStereoConfig();
        for (bool& b : stereo)
            b = false;
        for (int& w : ways)
            w = 0;
        hub->SetZonesConfig(zones, stereo, ways, false);
        if (!WaitFor([&] { return hub->NumberOfZones() == zones && !sm->isBusy(); }, 60000)) {
            std::fprintf(stderr, "the unit did not take the new zones\n");
            status = 1;
            break;
        }

        meter.Start();
        timer.restart();
        sm->setBusy(true);
        sm->restoreConfig(QUrl::fromLocalFile(path));
        qint64 unpackedNs = -1;
        bool const restored = WaitFor([&] {
            if (unpackedNs < 0 && !sm->ShowFileChecking())
                unpackedNs = timer.nsecsElapsed();
            return !sm->restoringConfig() && !sm->isBusy();
        }, 300000);
        restoreMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        restoreTransferMs.push_back(double(timer.nsecsElapsed() - std::max<qint64>(unpackedNs, 0)) / 1e6);
        restoreStallMs.push_back(meter.Stop(true));
        if (!restored) {
            std::fprintf(stderr, "the restore did not complete\n");
            status = 1;
            break;
        }
    }

    if (status == 0) {
        std::printf("show file of an offline ZRX-64, 500 scenes and the current settings: %.1f kB, %d runs\n",
                    double(showBytes) / 1024.0, runs);
        std::printf("%-10s %14s %14s %22s %22s\n", "", "median ms", "worst ms", "GUI stall median ms",
                    "GUI stall worst ms");
        std::printf("%-10s %14.1f %14.1f %22.1f %22.1f\n", "save", nBench::Median(saveMs), Worst(saveMs), nBench::Median(saveStallMs),
                    Worst(saveStallMs));
        std::printf("%-10s %14.1f %14.1f %22.1f %22.1f\n", "restore", nBench::Median(restoreMs), Worst(restoreMs),
                    nBench::Median(restoreStallMs), Worst(restoreStallMs));
        std::vector<double> saveRef, restoreRef, saveRatio, restoreRatio;
        for (size_t i = 0; i < saveMs.size() && i < tarCreateMs.size(); ++i) {
            saveRef.push_back(tarCreateMs[i] + saveTransferMs[i]);
            saveRatio.push_back(saveMs[i] / saveRef.back());
        }
        for (size_t i = 0; i < restoreMs.size() && i < tarExtractMs.size(); ++i) {
            restoreRef.push_back(tarExtractMs[i] + restoreTransferMs[i]);
            restoreRatio.push_back(restoreMs[i] / restoreRef.back());
        }
        PrintRow("save ms", saveMs);
        PrintRow("  unit's transfer ms", saveTransferMs);
        PrintRow("  tar -czf of the same files ms", tarCreateMs);
        PrintRow("  reference ms (tar + transfer)", saveRef);
        PrintRow("save / reference (aim <= 2.0)", saveRatio, true);
        PrintRow("restore ms", restoreMs);
        PrintRow("  unit's transfer ms", restoreTransferMs);
        PrintRow("  tar -xzf of the show file ms", tarExtractMs);
        PrintRow("  reference ms (tar + transfer)", restoreRef);
        PrintRow("restore / reference (aim <= 2.0)", restoreRatio, true);
    }

    sm->disconnectFromUnit();
    WaitFor([&] { return sm->ConnectionState() == cSystemManager::NOT_CONNECTED && sm->OfflineUnit() == nullptr; },
            20000);
    {
        cSyscallMessagesPollLocker lock;
        scenes.reset();
    }
    framework.StopDiscovery();
    sm.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    framework.Stop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete logger;
    return status;
}
