// How long the Assign page's crosspoint grid takes to open on an offline ZRX-64 with every
// mix a zone: from asking the grid for its input-to-zone matrix (which also makes every
// crosspoint's fader and mute) to the first frame of a window that shows it in the grid
// control, 64 inputs by 64 zones; then the same for a rebuild of the matrix already shown;
// then a Shift-dragged line over the 64 cells of the diagonal (each crosspoint off before it)
// from its release until the unit's mixer has every one of them on.
// For each, the longest the GUI thread left a 10 ms timer waiting (as the start-up bench
// measures it): for the open and the rebuild to their first frame, for the line from its
// press until the grid has settled (the unit holds the line, the grid shows it and 500 ms have
// passed for a rebuild the new crosspoints' drivers schedule). The open's and the line's
// synchronous parts are timed on their own, to say where a stall lies.
// The application core, the offline unit and the QML come up as the program brings them up.
// Prints the minimum, median and maximum of each over the runs, and the peak memory.
//   scripts/netns-run.sh build/<release dir>/bench/bench_assign_grid [runs]
#include "BenchSupport.h"
#include "GridDrag.h"
#include "tests/fixtures/SanitizerDefaults.h"
#include "SystemManager/ApplicationCore.h"
#include "SystemManager/MixerPages/AssignGridBackend.h"
#include "SystemManager/MixerPages/AssignsHub.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerRegistration.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSettings>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

char const* const PAGE = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/qml"
Window {
    width: 1024; height: 768
    visible: true
    color: "black"
    property alias grid: gridControl
    GridControl { id: gridControl; anchors.fill: parent; topAxisHeight: 95 }
}
)";

constexpr int LINE_CELLS = 64;
// The event loop's time after each event of the drag: about one drawn frame.
constexpr int DRAG_STEP_MS = 16;
constexpr int SETTLE_MS = 500;

void Print(char const* what, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.empty())
        return;
    std::printf("%-18s min %8.1f ms   median %8.1f ms   max %8.1f ms\n", what, values.front(),
                values[values.size() / 2], values.back());
}

// Whether the unit's mixer has each crosspoint of the diagonal (input i to zone i) so.
bool UnitDiagonal(bool on)
{
    cSyscallMessagesPollLocker lock;
    auto const* mixer = gRegistryRouter ? dynamic_cast<cMixer*>(gRegistryRouter->GetObject(gRegistryRouter->FindHandle("Mixer")))
                                        : nullptr;
    if (!mixer)
        return false;
    for (int i = 0; i < LINE_CELLS; ++i)
        if ((mixer->GetInput(UBYTE(i))->mXPointOn[i] != 0) != on)
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_CONTROLS_STYLE", "Material");
    cApplicationCore::SetProgramFont();
    QApplication app(argc, argv);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    int const runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    cApplicationCore core(app, false);
    cSystemManager* sm = core.SystemManager();
    // The core's shutdown deletes the engine.
    auto* engine = new QQmlEngine;
    PrepareQmlEngine(*engine, *sm);

    nBench::AsHandler([&] { sm->runOfflineBrindlet(); });
    if (!nBench::WaitFor([sm] { return sm->connectedToUnit() && !sm->isBusy(); }, 180000)) {
        std::fprintf(stderr, "the offline unit did not connect\n");
        return 1;
    }
    int const mixes = sm->unitNumberOfMixes();
    if (sm->numberOfZones() != mixes) {
        QList<bool> pairs;
        QList<int> ways;
        for (int m = 0; m < mixes; ++m) {
            ways << 0;
            if (m % 2 == 0)
                pairs << false;
        }
        nBench::AsHandler([&] { sm->setZonesConfig(mixes, pairs, ways); });
        nBench::WaitFor([sm, mixes] { return sm->numberOfZones() == mixes && !sm->isBusy(); }, 180000);
    }
    cAssignGridBackend* grid = sm->assignGrid();
    if (!grid) {
        std::fprintf(stderr, "no assign grid\n");
        return 1;
    }

    QQmlComponent component(engine);
    component.setData(PAGE, QUrl(QStringLiteral("qrc:/bench/AssignGridPage.qml")));
    auto* window = qobject_cast<QQuickWindow*>(component.create());
    if (!window) {
        std::fprintf(stderr, "page did not load: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    auto* control = window->property("grid").value<QQuickItem*>();
    cAssignsHub* hub = sm->AssignsHub();
    if (!control || !hub || sm->unitNumberOfInputs() < LINE_CELLS || sm->numberOfZones() < LINE_CELLS) {
        std::fprintf(stderr, "no grid control or assigns hub, or too few inputs\n");
        return 1;
    }
    std::atomic<bool> swapped{false};
    std::atomic<qint64> lastFrame{0};
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        swapped = true;
        lastFrame = nBench::MonotonicNs();
    }, Qt::DirectConnection);
    // Where the worst late tick so far fell, from the start of the measuring.
    nBench::cStallMeter stalls([](qint64 sinceStartNs) {
        return QStringLiteral("ended_at=+%1ms").arg(nBench::Ms(sinceStartNs), 0, 'f', 0);
    });
    QString lineWorstNote;
    double lineWorst = -1;

    int failures = 0;
    std::vector<double> open, openBackend, openQml, openStall, rebuild, rebuildCall, rebuildStall;
    std::vector<double> line, lineRelease, lineMove, lineStall;
    for (int run = 0; run < runs; ++run) {
        // Hidden and on another matrix, as the page is before its tab is chosen; unzoomed.
        nBench::AsHandler([&] {
            grid->setShowing(false);
            control->setProperty("interfaceObject", QVariant::fromValue<QObject*>(nullptr));
            control->setProperty("gridScale", 1.0);
            grid->setForInputToGroup();
        });
        nBench::WaitFor([] { return false; }, 200);

        stalls.Start();
        QElapsedTimer timer;
        timer.start();
        nBench::AsHandler([&] {
            grid->setForInputToZone();
            grid->setShowing(true);
        });
        openBackend.push_back(double(timer.nsecsElapsed()) / 1e6);
        qint64 const qmlStart = timer.nsecsElapsed();
        nBench::AsHandler([&] { control->setProperty("interfaceObject", QVariant::fromValue<QObject*>(grid)); });
        openQml.push_back(double(timer.nsecsElapsed() - qmlStart) / 1e6);
        swapped = false;
        window->update();
        nBench::WaitFor([&] { return swapped.load(); }, 60000);
        open.push_back(double(timer.nsecsElapsed()) / 1e6);
        openStall.push_back(stalls.Stop(true));

        stalls.Start();
        timer.restart();
        swapped = false;
        nBench::AsHandler([&] { grid->setForInputToZone(); });
        rebuildCall.push_back(double(timer.nsecsElapsed()) / 1e6);
        window->update();
        nBench::WaitFor([&] { return swapped.load(); }, 60000);
        rebuild.push_back(double(timer.nsecsElapsed()) / 1e6);
        rebuildStall.push_back(stalls.Stop(true));

        // The line: the diagonal off first, and the grid settled on it.
        nBench::AsHandler([&] {
            for (int i = 0; i < LINE_CELLS; ++i)
                hub->setInputToZone(i, i, false);
        });
        if (!nBench::WaitFor([] { return UnitDiagonal(false); }, 60000)) {
            ++failures;
            continue;
        }
        nBench::WaitFor([] { return false; }, SETTLE_MS);
        nBench::WaitFor([&] { return !grid->RefreshPending(); }, 10000);
        nBench::AsHandler([&] { nBench::FitGrid(control); });
        nBench::WaitFor([] { return false; }, 200);

        stalls.Start();
        qint64 const pressedAt = nBench::MonotonicNs();
        nBench::sDragTimes const drag = nBench::ShiftDragLine(control, 0, 0, LINE_CELLS - 1, LINE_CELLS - 1, DRAG_STEP_MS);
        if (!nBench::WaitFor([] { return UnitDiagonal(true); }, 60000)) {
            stalls.Stop();
            ++failures;
            continue;
        }
        qint64 const heldAt = nBench::MonotonicNs();
        // Settled: the grid shows the line, no rebuild is pending, a frame has followed.
        nBench::WaitFor([&] {
            for (int i = 0; i < LINE_CELLS; ++i)
                if (!grid->valueAt(i, i))
                    return false;
            return !grid->RefreshPending();
        }, 60000);
        nBench::WaitFor([] { return false; }, SETTLE_MS);
        qint64 const settledAt = nBench::MonotonicNs();
        nBench::WaitFor([&] { return lastFrame.load() > settledAt; }, 2000);
        double const worst = stalls.Stop(true);
        line.push_back(nBench::Ms(heldAt - drag.ReleasedAt));
        lineRelease.push_back(drag.ReleaseMs);
        lineMove.push_back(drag.LongestMoveMs);
        lineStall.push_back(worst);
        if (worst > lineWorst) {
            lineWorst = worst;
            lineWorstNote = stalls.Where() + QStringLiteral(", released_at=+%1ms, unit_held_at=+%2ms")
                                                 .arg(nBench::Ms(drag.ReleasedAt - pressedAt), 0, 'f', 0)
                                                 .arg(nBench::Ms(heldAt - pressedAt), 0, 'f', 0);
        }
    }
    std::printf("Assign grid, %d inputs x %d zones, %d cells, %d runs\n", grid->Rows(), grid->Columns(),
                int(grid->Cells().size()), runs);
    Print("open", open);
    Print("open_backend", openBackend);
    Print("open_qml", openQml);
    Print("open_stall", openStall);
    Print("rebuild", rebuild);
    Print("rebuild_call", rebuildCall);
    Print("rebuild_stall", rebuildStall);
    Print("line", line);
    Print("line_release", lineRelease);
    Print("line_longest_move", lineMove);
    Print("line_stall", lineStall);
    if (!lineWorstNote.isEmpty())
        std::printf("line_stall at the worst: %s\n", qPrintable(lineWorstNote));
    std::printf("vmhwm %.1f MB\n", nBench::VmKb("VmHWM:") / 1024.0);
    std::fflush(stdout);

    delete window;
    sm->disconnectFromUnit();
    nBench::WaitFor([sm] { return sm->ConnectionState() == cSystemManager::NOT_CONNECTED; }, 10000);
    core.Shutdown(engine);
    return failures == 0 ? 0 : 1;
}
