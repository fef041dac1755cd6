// The unit's backends for an offline ZRX-64 (64 inputs, 64 mixes: 4096 + 4096 crosspoints,
// 4096 assign drivers), built on a unit made in this process as the application makes it:
//   - build: CreateStripsAndBanks, one pass under the message-poll lock (the GUI thread is
//     held for all of it);
//   - completion: from the end of the build until the connection stands (the system builder
//     makes the queued links, the unit's first PSU answer lets the strips link);
//   - clear: ClearModels and the deferred deletions it schedules;
//   - quit: the system manager deleted while connected, once, at the end.
// Prints the minimum, median and maximum of each over the runs.
//   scripts/netns-run.sh build/<release dir>/bench/bench_backends [runs]
#include "BenchSupport.h"
#include "tests/fixtures/ConnectingSystemManager.h"
#include "tests/fixtures/OfflineUnit.h"
#include "tests/fixtures/TempHome.h"

#include "Common/EventLogger.h"
#include "SystemManager/ApplicationFramework.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/SystemBuilder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{

using nBench::WaitFor;

bool BuilderIdle() { return !gSystemBuilder || !gSystemBuilder->IsBusy(); }

struct sFigures {
    std::vector<double> build, completion, clear;
};

void Print(char const* what, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.empty())
        return;
    std::printf("%-12s min %8.1f ms   median %8.1f ms   max %8.1f ms\n", what, values.front(),
                values[values.size() / 2], values.back());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int const runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    cTempHome::Path();
    cEventLoggerController* logger = cEventLoggerController::InitEventLogger();
    cApplicationFramework framework;
    framework.Start(false);
    auto* systemManager = new cConnectingSystemManager();
    framework.StartPolling();

    sFigures figures;
    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        cVBBox* unit = nOfflineUnit::Build(nZRXUnitType::ZRX_64_BRINDLET);
        WaitFor(BuilderIdle, 60000);
        systemManager->PretendConnecting(unit, nZRXUnitType::ZRX_64_BRINDLET, 64, 64, 12, 12);

        QElapsedTimer timer;
        timer.start();
        systemManager->CreateStripsAndBanks();
        double const built = double(timer.nsecsElapsed()) / 1e6;
        bool const connected = WaitFor([&] { return systemManager->connectedToUnit(); }, 120000);
        double const completed = double(timer.nsecsElapsed()) / 1e6 - built;
        WaitFor(BuilderIdle, 60000);

        timer.restart();
        systemManager->ClearModels();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        double const cleared = double(timer.nsecsElapsed()) / 1e6;

        nOfflineUnit::TearDown(unit);
        systemManager->PretendNotConnected();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!connected) {
            ++failures;
            std::fprintf(stderr, "run %d: the connection did not complete\n", run);
            continue;
        }
        figures.build.push_back(built);
        figures.completion.push_back(completed);
        figures.clear.push_back(cleared);
    }

    std::printf("Backends of an offline ZRX-64 (64 inputs, 64 mixes, 12 expander returns), %d runs\n", runs);
    Print("build", figures.build);
    Print("completion", figures.completion);
    Print("clear", figures.clear);

    // Quitting while connected, as the program does: the system manager goes with the unit's
    // backends still standing (its destructor clears them).
    cVBBox* unit = nOfflineUnit::Build(nZRXUnitType::ZRX_64_BRINDLET);
    WaitFor(BuilderIdle, 60000);
    systemManager->PretendConnecting(unit, nZRXUnitType::ZRX_64_BRINDLET, 64, 64, 12, 12);
    systemManager->CreateStripsAndBanks();
    bool const connected = WaitFor([&] { return systemManager->connectedToUnit(); }, 120000);
    WaitFor(BuilderIdle, 60000);
    framework.StopDiscovery();
    QElapsedTimer timer;
    timer.start();
    delete systemManager;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::printf("%-12s %8.1f ms%s\n", "quit", double(timer.nsecsElapsed()) / 1e6,
                connected ? "" : " (the connection did not complete)");
    // The system manager took its offline unit down with it, as in the program.
    framework.Stop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete logger;
    return failures == 0 ? 0 : 1;
}
