// What the presets page's header reads cost a connection. Each figure is taken in a fresh
// process that brings the program up as its main does and runs an offline ZRX-64 from the
// connect page's button, with the scene page backend reading the unit's 500 preset headers at
// connection, and, in the same run and alternating with it, with a backend that reads none:
//   - to the unit page: from the click to the first frame after the unit page is shown with
//     the connection complete (the first usable frame of the unit page);
//   - headers in: from the click to the last of the 500 headers taken (with the reads only),
//     and from the unit page to it;
//   - the longest lateness of a 10 ms GUI-thread timer from the click to the headers in.
// The parent prints each with its minimum, median and maximum, and the medians side by side.
//
// Run in a private network namespace, from a Release build:
//   scripts/netns-run.sh build/<dir>/bench/bench_scene_page [repetitions]
#include "BenchSupport.h"
#include "MainWindowBench.h"
#include "ProgramChild.h"
#include "SystemManager/ScenePages/SceneManagerBackend.h"
#include "SystemManager/SystemManager.h"

#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>

namespace {

using nBench::Click;
using nBench::Emit;
using nBench::FindByName;
using nBench::MonotonicNs;
using nBench::Ms;
using nBench::Visible;
using nBench::WaitFor;

int Child(int argc, char** argv, bool readHeaders)
{
    cSceneManagerBackend::SetHeaderReadsAtConnection(readHeaders);
    nBench::cProgramChild program(argc, argv);
    if (!program.Loaded())
        return 2;
    cSystemManager* sm = program.SM();
    QQuickWindow* window = program.WaitForConnectPage(QStringLiteral("runOfflineZRX64Button"), 30000);
    if (!window)
        return 3;
    WaitFor([] { return false; }, 300);   // the connect page settled
    auto* button = qobject_cast<QQuickItem*>(FindByName(window, QStringLiteral("runOfflineZRX64Button")));
    if (!button)
        return 4;

    std::atomic<qint64> lastFrame{0};
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { lastFrame = MonotonicNs(); },
                     Qt::DirectConnection);
    nBench::cStallMeter stalls([sm](qint64 sinceStartNs) {
        return QStringLiteral("ended_at=+%1ms,state=%2").arg(Ms(sinceStartNs), 0, 'f', 0).arg(sm->ConnectionState());
    });
    qint64 const clicked = MonotonicNs();
    Click(button);
    stalls.Start();
    bool const shown = WaitFor([&] {
        return sm->connectedToUnit() && !sm->isBusy() && Visible(window, QStringLiteral("unitStatusPage"));
    }, 120000);
    qint64 const shownAt = MonotonicNs();
    if (!shown)
        return 5;
    WaitFor([&] { return lastFrame.load() > shownAt; }, 2000);
    qint64 const usable = lastFrame.load();
    bool const headers = WaitFor([&] {
        cSceneManagerBackend* scenes = sm->sceneManager();
        return scenes && scenes->AllHeadersValid() && scenes->ActiveRequestKind() == 0;
    }, 120000);
    qint64 const headersAt = MonotonicNs();
    stalls.Stop();
    if (!headers)
        return 6;
    char const* const suffix = readHeaders ? "_with_header_reads" : "_without_header_reads";
    auto figure = [suffix](char const* what, double value, QString const& note = QString()) {
        Emit((QByteArray(what) + suffix).constData(), value, note);
    };
    figure("connect_to_unit_page_ms", Ms(usable - clicked));
    if (readHeaders) {
        figure("connect_to_all_headers_ms", Ms(headersAt - clicked));
        figure("unit_page_to_all_headers_ms", Ms(headersAt - usable));
    }
    figure("gui_stall_to_all_headers_ms", stalls.WorstMs(), stalls.Where());
    sm->disconnectFromUnit();
    WaitFor([&] { return sm->ConnectionState() == cSystemManager::NOT_CONNECTED; }, 30000);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--child")
        return Child(argc, argv, QByteArray(argv[2]) == "1");
    QCoreApplication app(argc, argv);
    int const repetitions = argc > 1 ? qBound(1, QByteArray(argv[1]).toInt(), 50) : 5;
    QString const self = QCoreApplication::applicationFilePath();
    nBench::sFigureTable figures;
    for (int i = 0; i < repetitions; ++i) {
        // Alternating, so that a slow stretch of the machine falls on both.
        for (bool readHeaders : {i % 2 == 0, i % 2 != 0})
            figures.RunChild(self, {QStringLiteral("--child"), readHeaders ? QStringLiteral("1") : QStringLiteral("0")},
                             readHeaders ? "with header reads" : "without header reads");
    }
    figures.Print(48);
    std::vector<double> const with = figures.Values.value(QStringLiteral("connect_to_unit_page_ms_with_header_reads"));
    std::vector<double> const without =
        figures.Values.value(QStringLiteral("connect_to_unit_page_ms_without_header_reads"));
    if (!with.empty() && !without.empty())
        std::printf("first usable unit page, median: %.1f ms with the header reads, %.1f ms without (%+.1f ms)\n",
                    nBench::Median(with), nBench::Median(without), nBench::Median(with) - nBench::Median(without));
    return 0;
}
