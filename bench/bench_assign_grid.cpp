// How long the Assign page's crosspoint grid (64 inputs by 64 zones, on an offline ZRX-64 with
// every mix a zone) takes to open and to take a dragged line, in one of two places:
//   - by default a window of its own that holds only the grid control: open is from asking the
//     grid for its input-to-zone matrix (which also makes every routed crosspoint's fader and
//     mute) and handing it to the control, to the window's first frame after;
//   - with "page", the program's main window: open is from a click on the Assign page's
//     "XPoints" tab (coming from its "I/O Patchbay" tab) to the first frame after the grid
//     shows the matrix. The page's two grid controls (crosspoints and control groups) share
//     the one grid backend.
// In both, then:
//   - rebuild: the matrix already shown built again (what a refresh of the grid does), to the
//     first frame after;
//   - line: a Shift-dragged line over the 64 cells of the diagonal, each crosspoint switched
//     off before the drag; from the release until the unit's mixer has every one on.
// For each, the longest the GUI thread left a 10 ms timer waiting (as the start-up bench
// measures it): for an open or a rebuild to its first frame, for a line from its press until
// the grid has settled (the unit holds the line, the grid shows it, no rebuild is pending and
// 500 ms more have passed; the note counts the grid's rebuilds in that time). The synchronous
// parts are timed on their own (open_backend and open_qml, or open_click; rebuild_call; a
// line's release and its longest press or move), to say where a stall lies. Prints the
// minimum, median and maximum of each over the runs, and the peak memory.
//   scripts/netns-run.sh build/<release dir>/bench/bench_assign_grid [runs] [page]
// Offscreen by default, where Qt Quick draws in software on the GUI thread, so that drawing
// counts in the stalls; on an X server (xvfb-run -a inside the namespace, QT_QPA_PLATFORM=xcb)
// it draws with OpenGL on a thread of its own, as on a desktop.
#include "BenchSupport.h"
#include "ProgramPreparation.h"
#include "GridDrag.h"
#include "tests/fixtures/SanitizerDefaults.h"
#include "SystemManager/ApplicationCore.h"
#include "SystemManager/MixerPages/AssignGridBackend.h"
#include "SystemManager/MixerPages/AssignsHub.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerRegistration.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMap>
#include <QPoint>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSettings>
#include <QVector>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

using nBench::MonotonicNs;
using nBench::Ms;
using nBench::WaitFor;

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

// Every figure's values over the runs, in ms, and the note of each one's worst.
class cFigures
{
public:
    void Add(QString const& key, double value, QString const& note = QString())
    {
        std::vector<double>& v = mValues[key];
        if (!note.isEmpty() && (v.empty() || value > *std::max_element(v.begin(), v.end())))
            mNotes[key] = note;
        v.push_back(value);
    }
    void Print() const
    {
        for (auto it = mValues.begin(); it != mValues.end(); ++it) {
            std::vector<double> v = it.value();
            std::sort(v.begin(), v.end());
            std::printf("%-22s min %8.1f ms   median %8.1f ms   max %8.1f ms  %s\n", qPrintable(it.key()), v.front(),
                        v[v.size() / 2], v.back(), qPrintable(mNotes.value(it.key())));
        }
    }

private:
    QMap<QString, std::vector<double>> mValues;
    QMap<QString, QString> mNotes;
};

// Whether the unit's mixer has each crosspoint (input, zone as x, y) so.
bool UnitHolds(QVector<QPoint> const& crosspoints, bool on)
{
    cSyscallMessagesPollLocker lock;
    auto const* mixer =
        gRegistryRouter ? dynamic_cast<cMixer*>(gRegistryRouter->GetObject(gRegistryRouter->FindHandle("Mixer"))) : nullptr;
    if (!mixer)
        return false;
    for (QPoint const& p : crosspoints)
        if ((mixer->GetInput(UBYTE(p.x()))->mXPointOn[p.y()] != 0) != on)
            return false;
    return true;
}

// What the runs share.
struct sBench {
    cSystemManager* SM = nullptr;
    cAssignGridBackend* Grid = nullptr;
    cAssignsHub* Hub = nullptr;
    QQuickWindow* Window = nullptr;
    QQuickItem* Control = nullptr;
    std::atomic<bool> Swapped{false};
    std::atomic<qint64> LastFrame{0};
    // Where the worst late tick so far fell, from the start of the measuring.
    nBench::cStallMeter Stalls{[](qint64 sinceStartNs) {
        return QStringLiteral("ended_at=+%1ms").arg(Ms(sinceStartNs), 0, 'f', 0);
    }};
    cFigures Figures;

    void WatchFrames()
    {
        QObject::connect(Window, &QQuickWindow::frameSwapped, Window, [this] {
            Swapped = true;
            LastFrame = MonotonicNs();
        }, Qt::DirectConnection);
    }

    // The matrix shown built again, to the first frame after.
    void Rebuild()
    {
        Stalls.Start();
        QElapsedTimer timer;
        timer.start();
        Swapped = false;
        nBench::AsHandler([this] { Grid->setForInputToZone(); });
        Figures.Add(QStringLiteral("rebuild_call"), double(timer.nsecsElapsed()) / 1e6);
        Window->update();
        WaitFor([this] { return Swapped.load(); }, 60000);
        Figures.Add(QStringLiteral("rebuild"), double(timer.nsecsElapsed()) / 1e6);
        double const worst = Stalls.Stop(true);
        Figures.Add(QStringLiteral("rebuild_stall"), worst, Stalls.Where());
    }

    // A line of cells (rows and columns are inputs and zones: no channel is paired) switched
    // off, then dragged on; false when the unit never takes it.
    bool Line(QString const& name, int row0, int column0, int row1, int column1)
    {
        int const steps = std::max(std::abs(row1 - row0), std::abs(column1 - column0));
        QVector<QPoint> crosspoints;
        for (int k = 0; k <= steps; ++k)
            crosspoints << QPoint(row0 + (row1 - row0) * k / steps, column0 + (column1 - column0) * k / steps);
        nBench::AsHandler([&] {
            for (QPoint const& p : qAsConst(crosspoints))
                Hub->setInputToZone(p.x(), p.y(), false);
        });
        if (!WaitFor([&] { return UnitHolds(crosspoints, false); }, 60000))
            return false;
        WaitFor([] { return false; }, SETTLE_MS);
        WaitFor([this] { return !Grid->RefreshPending(); }, 10000);
        nBench::AsHandler([this] { nBench::FitGrid(Control); });
        WaitFor([] { return false; }, 200);

        int rebuilds = 0;
        QMetaObject::Connection const counting =
            QObject::connect(Grid, &cGridPageBackend::cellsChanged, Grid, [&rebuilds] { ++rebuilds; });
        Stalls.Start();
        qint64 const pressedAt = MonotonicNs();
        nBench::sDragTimes const drag = nBench::ShiftDragLine(Control, row0, column0, row1, column1, DRAG_STEP_MS);
        if (!WaitFor([&] { return UnitHolds(crosspoints, true); }, 60000)) {
            Stalls.Stop();
            QObject::disconnect(counting);
            return false;
        }
        qint64 const heldAt = MonotonicNs();
        WaitFor([&] {
            for (QPoint const& p : qAsConst(crosspoints))
                if (!Grid->valueAt(p.x(), p.y()))
                    return false;
            return !Grid->RefreshPending();
        }, 60000);
        WaitFor([] { return false; }, SETTLE_MS);
        qint64 const settledAt = MonotonicNs();
        WaitFor([&] { return LastFrame.load() > settledAt; }, 2000);
        double const worst = Stalls.Stop(true);
        QObject::disconnect(counting);
        Figures.Add(name, Ms(heldAt - drag.ReleasedAt));
        Figures.Add(name + QStringLiteral("_release"), drag.ReleaseMs);
        Figures.Add(name + QStringLiteral("_longest_move"), drag.LongestMoveMs);
        Figures.Add(name + QStringLiteral("_stall"), worst,
                    Stalls.Where() + QStringLiteral(",released_at=+%1ms,unit_held_at=+%2ms,rebuilds=%3")
                                         .arg(Ms(drag.ReleasedAt - pressedAt), 0, 'f', 0)
                                         .arg(Ms(heldAt - pressedAt), 0, 'f', 0)
                                         .arg(rebuilds));
        nBench::AsHandler([this] { Control->setProperty("gridScale", 1.0); });
        return true;
    }

    bool Diagonal() { return Line(QStringLiteral("line"), 0, 0, LINE_CELLS - 1, LINE_CELLS - 1); }
};

// The offline ZRX-64 connected, every mix a zone, every strip linked; false when it does not
// come up so.
bool ConnectOffline(cSystemManager* sm)
{
    nBench::AsHandler([sm] { sm->runOfflineBrindlet(); });
    if (!WaitFor([sm] { return sm->connectedToUnit() && !sm->isBusy(); }, 180000))
        return false;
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
        WaitFor([sm, mixes] { return sm->numberOfZones() == mixes && !sm->isBusy(); }, 180000);
    }
    // Every strip linked, so that no crosspoint still makes its drivers while the runs measure.
    WaitFor([sm] {
        for (int i = 0; i < sm->unitNumberOfInputs(); ++i)
            if (cInputChannelBackend* input = sm->inputChannelBackend(i))
                if (!input->channelConnectionCompleted())
                    return false;
        for (int z = 0; z < sm->unitNumberOfMixes(); ++z)
            if (cZoneChannelBackend* zone = sm->zoneChannelBackend(z))
                if (!zone->channelConnectionCompleted())
                    return false;
        return true;
    }, 120000);
    return sm->numberOfZones() == mixes && sm->unitNumberOfInputs() >= LINE_CELLS && mixes >= LINE_CELLS;
}

bool GridReady(sBench const& b)
{
    return b.Grid->showing() && b.Grid->Mode() == cAssignGridBackend::MODE_INPUT_TO_ZONE &&
           b.Grid->Rows() == LINE_CELLS && b.Grid->Columns() == LINE_CELLS;
}

// ---- the grid control in a window of its own

int RunAlone(int runs)
{
    int argc = 1;
    char name[] = "bench_assign_grid";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    cApplicationCore core(app, false);
    sBench b;
    b.SM = core.SystemManager();
    // The core's shutdown deletes the engine.
    auto* engine = new QQmlEngine;
    PrepareQmlEngine(*engine, *b.SM);
    if (!ConnectOffline(b.SM)) {
        std::fprintf(stderr, "the offline unit did not connect with 64 inputs and zones\n");
        core.Shutdown(engine);
        return 1;
    }
    b.Grid = b.SM->assignGrid();
    b.Hub = b.SM->AssignsHub();
    QQmlComponent component(engine);
    component.setData(PAGE, QUrl(QStringLiteral("qrc:/bench/AssignGridPage.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    b.Window = window.get();
    b.Control = b.Window ? b.Window->property("grid").value<QQuickItem*>() : nullptr;
    if (!b.Grid || !b.Hub || !b.Control) {
        std::fprintf(stderr, "no grid, assigns hub or grid control: %s\n", qPrintable(component.errorString()));
        core.Shutdown(engine);
        return 1;
    }
    b.WatchFrames();

    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        // Hidden and on another matrix, as the page is before its tab is chosen.
        nBench::AsHandler([&] {
            b.Grid->setShowing(false);
            b.Control->setProperty("interfaceObject", QVariant::fromValue<QObject*>(nullptr));
            b.Grid->setForInputToGroup();
        });
        WaitFor([] { return false; }, 200);

        b.Stalls.Start();
        QElapsedTimer timer;
        timer.start();
        nBench::AsHandler([&] {
            b.Grid->setForInputToZone();
            b.Grid->setShowing(true);
        });
        b.Figures.Add(QStringLiteral("open_backend"), double(timer.nsecsElapsed()) / 1e6);
        qint64 const qmlStart = timer.nsecsElapsed();
        nBench::AsHandler([&] { b.Control->setProperty("interfaceObject", QVariant::fromValue<QObject*>(b.Grid)); });
        b.Figures.Add(QStringLiteral("open_qml"), double(timer.nsecsElapsed() - qmlStart) / 1e6);
        b.Swapped = false;
        b.Window->update();
        WaitFor([&] { return b.Swapped.load(); }, 60000);
        b.Figures.Add(QStringLiteral("open"), double(timer.nsecsElapsed()) / 1e6);
        double const worst = b.Stalls.Stop(true);
        b.Figures.Add(QStringLiteral("open_stall"), worst, b.Stalls.Where());
        if (!GridReady(b)) {
            ++failures;
            continue;
        }
        b.Rebuild();
        if (!b.Diagonal())
            ++failures;
    }
    std::printf("Assign grid in a window of its own, %d inputs x %d zones, %d cells, %d runs, %d failed\n",
                b.Grid->Rows(), b.Grid->Columns(), int(b.Grid->Cells().size()), runs, failures);
    b.Figures.Print();
    std::printf("vmhwm %.1f MB\n", nBench::VmKb("VmHWM:") / 1024.0);
    std::fflush(stdout);

    window.reset();
    nBench::AsHandler([&] { b.SM->disconnectFromUnit(); });
    WaitFor([&] { return b.SM->ConnectionState() == cSystemManager::NOT_CONNECTED; }, 10000);
    core.Shutdown(engine);
    return failures == 0 ? 0 : 1;
}

// ---- the Assign page in the program's main window

// The shown tab button of the Assign page's tab bar with that text.
QQuickItem* AssignTab(QQuickWindow* window, QString const& text)
{
    QQuickItem* bar = nBench::FindItem(window, QStringLiteral("assignTabBar"));
    return bar ? qobject_cast<QQuickItem*>(nBench::FindIn(bar, [&](QObject* o) {
        return o->property("text").toString() == text && o->inherits("QQuickAbstractButton");
    }))
               : nullptr;
}

int RunInPage(int runs)
{
    int argc = 1;
    char name[] = "bench_assign_grid";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    cApplicationCore core(app, true);
    sBench b;
    b.SM = core.SystemManager();
    auto* engine = new QQmlApplicationEngine;
    PrepareQmlEngine(*engine, *b.SM);
    engine->load(QUrl(QStringLiteral("qrc:/main.qml")));
    // The splash comes first; the main window is the top-level window of that name.
    WaitFor([&] {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->objectName() == QLatin1String("mainWindow") && w->isVisible())
                b.Window = qobject_cast<QQuickWindow*>(w);
        return b.Window != nullptr;
    }, 30000);
    if (!b.Window || !ConnectOffline(b.SM)) {
        std::fprintf(stderr, "no main window, or the offline unit did not connect with 64 inputs and zones\n");
        core.Shutdown(engine);
        return 1;
    }
    b.WatchFrames();
    b.Grid = b.SM->assignGrid();
    b.Hub = b.SM->AssignsHub();
    nBench::ClickItem(nBench::FindItem(b.Window, QStringLiteral("tabAssign")));
    QQuickItem* patchbayTab = nullptr;
    QQuickItem* xpointsTab = nullptr;
    WaitFor([&] {
        patchbayTab = AssignTab(b.Window, QStringLiteral("I/O Patchbay"));
        xpointsTab = AssignTab(b.Window, QStringLiteral("XPoints"));
        return patchbayTab && xpointsTab && patchbayTab->isVisible();
    }, 30000);
    if (!b.Grid || !b.Hub || !patchbayTab || !xpointsTab) {
        std::fprintf(stderr, "no grid, assigns hub or Assign page tabs\n");
        core.Shutdown(engine);
        return 1;
    }

    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        nBench::ClickItem(patchbayTab);
        if (!WaitFor([&] { return !b.Grid->showing(); }, 10000)) {
            ++failures;
            continue;
        }
        WaitFor([] { return false; }, 300);   // the page change has been drawn

        b.Stalls.Start();
        qint64 const clicked = MonotonicNs();
        b.Figures.Add(QStringLiteral("open_click"), nBench::ClickItem(xpointsTab));
        qint64 shownAt = 0;
        bool const shown = WaitFor([&] {
            if (!shownAt && GridReady(b))
                shownAt = MonotonicNs();
            return shownAt && b.LastFrame.load() > shownAt;
        }, 60000);
        double const worst = b.Stalls.Stop(true);
        b.Control = nBench::FindItem(b.Window, QStringLiteral("xpointsGridControl"));
        if (!shown || !b.Control) {
            ++failures;
            continue;
        }
        b.Figures.Add(QStringLiteral("open"), Ms(b.LastFrame.load() - clicked));
        b.Figures.Add(QStringLiteral("open_stall"), worst, b.Stalls.Where());
        b.Rebuild();
        if (!b.Diagonal())
            ++failures;
    }
    std::printf("Assign grid on the Assign page of the main window, %d inputs x %d zones, %d cells, %d runs, %d failed\n",
                b.Grid->Rows(), b.Grid->Columns(), int(b.Grid->Cells().size()), runs, failures);
    b.Figures.Print();
    std::printf("vmhwm %.1f MB\n", nBench::VmKb("VmHWM:") / 1024.0);
    std::fflush(stdout);
    core.Shutdown(engine);
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    int const runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    bool const inPage = argc > 2 && QByteArray(argv[2]) == "page";
    nBench::PrepareProgram();
    return inPage ? RunInPage(runs) : RunAlone(runs);
}
