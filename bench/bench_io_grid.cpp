// The I/O patchbay of the Assign page, in the program's main window against an offline
// ZRX-64 run in this process:
//   - open: from a mouse click on the "Assign" tab (the patchbay is its first page) to the
//     first frame the main window swaps after the grid shows;
//   - line: a Shift-dragged line over 64 cells of the input grid (inputs 1-64 from 64 I/O
//     port inputs), zoomed out to show them all, from the release (when the grid control
//     hands the line over) until the unit's router holds all 64 patches;
//   - for each, the longest the GUI thread left a 10 ms timer waiting (as the start-up bench
//     measures it): for the open from the click to that frame, for the line from its press
//     until the grid has settled (the unit holds the line, the grid shows it, 500 ms more);
//     and the synchronous parts on their own (the tab's click, the line's release, the
//     longest press or move), to say where a stall lies.
// Each run first leaves the page (the "Channels" tab) and, for the line, empties the inputs.
// Prints the minimum, median and maximum of each over the runs, and the peak memory.
//   scripts/netns-run.sh build/<release dir>/bench/bench_io_grid [runs]
// Offscreen by default, where Qt Quick draws in software on the GUI thread, so that drawing
// counts in the stalls; on an X server (xvfb-run -a inside the namespace, QT_QPA_PLATFORM=xcb)
// it draws with OpenGL on a thread of its own, as on a desktop.
#include "BenchSupport.h"
#include "GridDrag.h"
#include "SystemManager/ApplicationCore.h"
#include "SystemManager/MixerPages/ChannelMapperManager.h"
#include "SystemManager/MixerPages/IOGridBackend.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerRegistration.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QMouseEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSettings>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

using nBench::MonotonicNs;
using nBench::Ms;
using nBench::WaitFor;

constexpr int LINE_CELLS = 64;
// The event loop's time after each event of the drag: about one drawn frame.
constexpr int DRAG_STEP_MS = 16;
constexpr int SETTLE_MS = 500;

double Click(QQuickWindow* window, QString const& name) { return nBench::ClickItem(nBench::FindItem(window, name)); }

// What the unit's router holds for an input channel.
sAudioSource UnitInput(int input)
{
    cSyscallMessagesPollLocker lock;
    UWORD const handle = gRegistryRouter ? gRegistryRouter->FindHandle(CHANNEL_MAPPER_OBJECT_NAME) : INVALID_HANDLE;
    auto* mapper = handle == INVALID_HANDLE ? nullptr : dynamic_cast<cChannelMapper*>(gRegistryRouter->GetObject(handle));
    return mapper ? mapper->GetInputChannelSource(UBYTE(input)) : sAudioSource(eAudioSourceType(-1), 0);
}

void Print(char const* what, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.empty())
        return;
    std::printf("%-18s min %8.1f ms   median %8.1f ms   max %8.1f ms\n", what, values.front(), values[values.size() / 2],
                values.back());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    cApplicationCore::SetProgramFont();
    qputenv("QT_QUICK_CONTROLS_STYLE", "Material");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    int const runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    cApplicationCore core(app, true);
    cSystemManager* sm = core.SystemManager();
    auto* engine = new QQmlApplicationEngine;
    PrepareQmlEngine(*engine, *sm);
    engine->load(QUrl(QStringLiteral("qrc:/main.qml")));
    // The splash comes first; the main window is the top-level window of that name.
    QQuickWindow* window = nullptr;
    WaitFor([&] {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->objectName() == QLatin1String("mainWindow") && w->isVisible())
                window = qobject_cast<QQuickWindow*>(w);
        return window != nullptr;
    }, 30000);
    int failures = 0;
    std::atomic<qint64> lastFrame{0};
    if (window)
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { lastFrame = MonotonicNs(); },
                         Qt::DirectConnection);
    if (!window) {
        std::fprintf(stderr, "no main window\n");
        core.Shutdown(engine);
        return 1;
    }
    nBench::AsHandler([&] { sm->runOfflineBrindlet(); });
    if (!WaitFor([&] { return sm->connectedToUnit() && !sm->isBusy(); }, 120000)) {
        std::fprintf(stderr, "no connection to the offline unit\n");
        core.Shutdown(engine);
        return 1;
    }

    // Where the worst late tick so far fell, from the start of the measuring.
    nBench::cStallMeter stalls([](qint64 sinceStartNs) {
        return QStringLiteral("ended_at=+%1ms").arg(Ms(sinceStartNs), 0, 'f', 0);
    });
    QString openWorstNote, lineWorstNote;
    double openWorst = -1, lineWorst = -1;
    std::vector<double> open, openClick, openStall, line, lineRelease, lineMove, lineStall;
    for (int run = 0; run < runs; ++run) {
        cIOGridBackend* grid = sm->ioGrid();
        cChannelMapperManager* manager = sm->ChannelMapperManager();
        if (!grid || !manager || Click(window, QStringLiteral("tabChannels")) < 0 ||
            !WaitFor([&] { return !grid->showing(); }, 10000)) {
            ++failures;
            continue;
        }
        WaitFor([] { return false; }, 200);   // the page change has been drawn

        stalls.Start();
        qint64 const clicked = MonotonicNs();
        double const clickMs = Click(window, QStringLiteral("tabAssign"));
        qint64 shownAt = 0;
        bool const shown = WaitFor([&] {
            if (!shownAt && grid->showing() && grid->Columns() > 0)
                shownAt = MonotonicNs();
            return shownAt && lastFrame.load() > shownAt;
        }, 30000);
        double const openWorstRun = stalls.Stop(true);
        if (!shown) {
            ++failures;
            continue;
        }
        open.push_back(Ms(lastFrame.load() - clicked));
        openClick.push_back(clickMs);
        openStall.push_back(openWorstRun);
        if (openWorstRun > openWorst) {
            openWorst = openWorstRun;
            openWorstNote = stalls.Where() + QStringLiteral(", shown_at=+%1ms").arg(Ms(shownAt - clicked), 0, 'f', 0);
        }

        // The line: empty inputs first, then 64 cells on a diagonal.
        nBench::AsHandler([&] {
            grid->setForInput(QStringLiteral("I/O Port"));
            for (int i = 0; i < LINE_CELLS; ++i)
                manager->SetSourceForPatch(cChannelMapperBase::INPUT_CHANNEL_PATCH, UWORD(i), sAudioSource());
        });
        if (!WaitFor([] {
                for (int i = 0; i < LINE_CELLS; ++i)
                    if (UnitInput(i).mSourceType != AUDIO_SOURCE_NONE)
                        return false;
                return true;
            }, 30000)) {
            ++failures;
            continue;
        }
        QQuickItem* control = nBench::FindItem(window, QStringLiteral("ioGridControl"));
        if (!control) {
            ++failures;
            continue;
        }
        nBench::AsHandler([&] { nBench::FitGrid(control); });
        WaitFor([] { return false; }, SETTLE_MS);   // the echoes have reached the grid, the zoom is drawn
        int const offset = run % 2;
        stalls.Start();
        qint64 const pressedAt = MonotonicNs();
        nBench::sDragTimes const drag =
            nBench::ShiftDragLine(control, 0, offset, LINE_CELLS - 1, LINE_CELLS - 1 + offset, DRAG_STEP_MS);
        bool const patched = WaitFor([&] {
            for (int i = 0; i < LINE_CELLS; ++i)
                if (UnitInput(i) != sAudioSource(AUDIO_SOURCE_IO_PORT_INPUT, UWORD(i + offset)))
                    return false;
            return true;
        }, 30000);
        if (!patched) {
            stalls.Stop();
            ++failures;
            continue;
        }
        qint64 const heldAt = MonotonicNs();
        // Settled: the grid shows the line, no rebuild is pending, a frame has followed.
        WaitFor([&] {
            for (int i = 0; i < LINE_CELLS; ++i)
                if (!grid->valueAt(i, i + offset))
                    return false;
            return !grid->RefreshPending();
        }, 30000);
        WaitFor([] { return false; }, SETTLE_MS);
        qint64 const settledAt = MonotonicNs();
        WaitFor([&] { return lastFrame.load() > settledAt; }, 2000);
        double const worst = stalls.Stop(true);
        line.push_back(Ms(heldAt - drag.ReleasedAt));
        lineRelease.push_back(drag.ReleaseMs);
        lineMove.push_back(drag.LongestMoveMs);
        lineStall.push_back(worst);
        if (worst > lineWorst) {
            lineWorst = worst;
            lineWorstNote = stalls.Where() + QStringLiteral(", released_at=+%1ms, unit_held_at=+%2ms")
                                                 .arg(Ms(drag.ReleasedAt - pressedAt), 0, 'f', 0)
                                                 .arg(Ms(heldAt - pressedAt), 0, 'f', 0);
        }
        // Back to the page's own first matrix and zoom, for the next open.
        nBench::AsHandler([&] {
            control->setProperty("gridScale", 1.0);
            grid->setForZone(QStringLiteral("Local Outputs"));
        });
    }

    std::printf("I/O patchbay of an offline ZRX-64, %d runs\n", runs);
    Print("open", open);
    Print("open_click", openClick);
    Print("open_stall", openStall);
    if (!openWorstNote.isEmpty())
        std::printf("open_stall at the worst: %s\n", qPrintable(openWorstNote));
    Print("line", line);
    Print("line_release", lineRelease);
    Print("line_longest_move", lineMove);
    Print("line_stall", lineStall);
    if (!lineWorstNote.isEmpty())
        std::printf("line_stall at the worst: %s\n", qPrintable(lineWorstNote));
    std::printf("vmhwm %.1f MB\n", nBench::VmKb("VmHWM:") / 1024.0);
    std::fflush(stdout);
    core.Shutdown(engine);
    return failures == 0 ? 0 : 1;
}
