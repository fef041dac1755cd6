// The PEQ page of input 1 in the program's main window against an offline ZRX-64 run in this
// process, its eight bands shaped on the unit:
//   - evaluate: the graph's tick with all eight bands changed (each band's level at every
//     pixel column of the 500-pixel graph from the unit's own section, the combined curve, the
//     simplified painter paths), called directly, many times;
//   - evaluate + draw: the same change, then until the window has swapped the frame that
//     shows it (the tick, the scene graph's sync with the shapes' triangulation, the render);
//     and the sync-to-swap part alone;
//   - drag: one band's handle dragged with mouse-move events at 60 per second for some
//     seconds (each move goes to the band, the unit's PEQ and back): frames swapped per
//     second, the GUI thread's time inside each move event, the GUI thread's CPU time per
//     event beyond what the idle page takes in as long, and the longest stall of a 10 ms
//     timer on the GUI thread.
// Prints minimum, median and maximum where there are many samples.
//   scripts/netns-run.sh build/<dir>/bench/bench_peq_graph [drag seconds]
#include "BenchSupport.h"
#include "SystemManager/ApplicationCore.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/PEQ/PEQBandDriverInterface.h"
#include "SystemManager/PEQ/PEQQmlBackEnd2.h"
#include "SystemManager/PEQ/PEQQmlBand2.h"
#include "SystemManager/PEQ/PEQQmlBandBase2.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerRegistration.h"
#include "UnitFirmware/Core/Processing/BiquadFunctions.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QMouseEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSet>
#include <QSettings>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace
{

using nBench::MonotonicNs;
using nBench::Ms;
using nBench::WaitFor;
using nBench::RunFor;

QObject* FindIn(QObject* root, QString const& name)
{
    QList<QObject*> queue{root};
    if (auto* window = qobject_cast<QQuickWindow*>(root))
        queue << window->contentItem();
    QSet<QObject*> seen;
    while (!queue.isEmpty()) {
        QObject* o = queue.takeFirst();
        if (!o || seen.contains(o))
            continue;
        seen.insert(o);
        if (o->objectName() == name) {
            auto* item = qobject_cast<QQuickItem*>(o);
            if (!item || item->isVisible())
                return o;
        }
        queue << o->children();
        if (auto* item = qobject_cast<QQuickItem*>(o))
            for (QQuickItem* c : item->childItems())
                queue << c;
    }
    return nullptr;
}

void Mouse(QQuickWindow* window, QEvent::Type type, QPointF p, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, p, p, window->mapToGlobal(p.toPoint()), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &e);
}

bool ClickItem(QQuickWindow* window, QQuickItem* item)
{
    if (!item)
        return false;
    QPointF const p = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    Mouse(window, QEvent::MouseButtonPress, p, Qt::LeftButton);
    Mouse(window, QEvent::MouseButtonRelease, p, Qt::NoButton);
    return true;
}

qint64 ThreadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void Print(char const* what, std::vector<double> values, char const* unit = "ms")
{
    std::sort(values.begin(), values.end());
    if (values.empty())
        return;
    std::printf("%-28s min %8.3f %s   median %8.3f %s   max %8.3f %s   (%zu)\n", what, values.front(), unit,
                values[values.size() / 2], unit, values.back(), unit, values.size());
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
    // Each figure as soon as it is known (a sanitizer's report at exit would lose a buffer).
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    double const dragSeconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 5.0;

    cApplicationCore core(app, true);
    cSystemManager* sm = core.SystemManager();
    auto* engine = new QQmlApplicationEngine;
    PrepareQmlEngine(*engine, *sm);
    engine->load(QUrl(QStringLiteral("qrc:/main.qml")));
    QQuickWindow* window = nullptr;
    WaitFor([&] {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->objectName() == QLatin1String("mainWindow") && w->isVisible())
                window = qobject_cast<QQuickWindow*>(w);
        return window != nullptr;
    }, 30000);
    if (!window) {
        std::fprintf(stderr, "no main window\n");
        core.Shutdown(engine);
        return 1;
    }
    std::atomic<qint64> lastSwap{0};
    std::atomic<qint64> lastSync{0};
    std::atomic<long> swaps{0};
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        lastSwap = MonotonicNs();
        ++swaps;
    }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [&] { lastSync = MonotonicNs(); },
                     Qt::DirectConnection);

    sm->runOfflineBrindlet();
    if (!WaitFor([&] { return sm->connectedToUnit() && !sm->isBusy(); }, 120000)) {
        std::fprintf(stderr, "no connection to the offline unit\n");
        core.Shutdown(engine);
        return 1;
    }
    cInputChannelBackend* strip = sm->inputChannelBackend(0);
    auto* tab = qobject_cast<QQuickItem*>(FindIn(window, QStringLiteral("tabChannels")));
    QQuickItem* row = nullptr;
    bool const opened =
        strip && ClickItem(window, tab) && WaitFor([&] {
            row = qobject_cast<QQuickItem*>(FindIn(window, QStringLiteral("inputRow0")));
            return row && row->property("linked").toBool();
        }, 30000) &&
        ClickItem(window, qobject_cast<QQuickItem*>(FindIn(row, QStringLiteral("peqBox")))) &&
        WaitFor([&] { return FindIn(window, QStringLiteral("inputPEQForm")) != nullptr; }, 10000);
    QObject* form = opened ? FindIn(window, QStringLiteral("inputPEQForm")) : nullptr;
    auto* backEnd = form ? qobject_cast<cPEQQmlBackEnd2*>(FindIn(form, QStringLiteral("peqBackEnd"))) : nullptr;
    auto* graph = form ? qobject_cast<QQuickItem*>(FindIn(form, QStringLiteral("peqGraph"))) : nullptr;
    if (!backEnd || !graph) {
        std::fprintf(stderr, "the PEQ page did not open\n");
        core.Shutdown(engine);
        return 1;
    }

    // Eight shaped bands on the unit.
    cPEQBandDriverInterface* peq = strip->bandDriverInterface();
    int const types[8] = {nPEQ::PEQ_HPASS_BUTT_12, nPEQ::PEQ_LFSHELF, nPEQ::PEQ_BELL, nPEQ::PEQ_BELL_CONSTANT_Q,
                          nPEQ::PEQ_NOTCH, nPEQ::PEQ_BELL, nPEQ::PEQ_HFSHELF, nPEQ::PEQ_LPASS_BUTT_12};
    for (uint b = 0; b < 8; ++b) {
        peq->SetBandType(b, UBYTE(types[b]));
        peq->SetBandGain(b, GAIN((int(b % 3) - 1) * 1536));
        peq->SetBandFreq(b, UWORD(15000 + 5000 * b));
        peq->SetBandQualityFactor(b, UWORD(300 + 60 * b));
    }
    WaitFor([&] { return peq->GetFreq(7) == 15000 + 35000; }, 10000);
    WaitFor([] { return false; }, 300);

    std::printf("PEQ page of an offline ZRX-64's input 1: graph %d x %d pixels, %d bands, %s scene graph\n",
                backEnd->PixelWidth(), backEnd->PixelHeight(), backEnd->BandCount(),
                window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software ? "software" : "OpenGL");

    // ---- evaluate, the model alone: a graph of the same size on the same interface, without
    // QML (the band levels, the combined curve and the painter paths)
    {
        cPEQQmlBackEnd2 model;
        std::vector<std::unique_ptr<cPEQQmlBand2>> bands;
        for (int b = 0; b < 8; ++b) {
            bands.push_back(std::make_unique<cPEQQmlBand2>());
            model.AppendBand(bands.back().get());
        }
        model.setDriver(peq);
        model.setQMLPEQObjectAndStart(nullptr);
        model.setHeight(backEnd->PixelHeight());
        model.setWidth(backEnd->PixelWidth());
        model.setAllowSizeChanges(true);
        std::vector<double> alone, one;
        for (int run = 0; run < 300; ++run) {
            for (auto const& band : bands)
                band->SetDirty(true);
            qint64 const t0 = MonotonicNs();
            model.InternalActionTick();
            alone.push_back(Ms(MonotonicNs() - t0));
            bands[2]->SetDirty(true);
            qint64 const t1 = MonotonicNs();
            model.InternalActionTick();
            one.push_back(Ms(MonotonicNs() - t1));
        }
        Print("evaluate 8 bands, model", alone);
        Print("evaluate 1 band, model", one);
        model.setDriver(nullptr);
    }

    // ---- evaluate, the page's graph (its QML paths take the new shapes)
    std::vector<double> evaluate;
    for (int run = 0; run < 300; ++run) {
        for (int b = 0; b < backEnd->BandCount(); ++b)
            backEnd->BandAt(b)->SetDirty(true);
        qint64 const t0 = MonotonicNs();
        backEnd->InternalActionTick();
        evaluate.push_back(Ms(MonotonicNs() - t0));
    }
    Print("evaluate 8 bands, page", evaluate);

    // ---- evaluate + draw
    std::vector<double> both, drawOnly;
    for (int run = 0; run < 60; ++run) {
        WaitFor([] { return false; }, 30);
        for (int b = 0; b < backEnd->BandCount(); ++b) {
            backEnd->BandAt(b)->SetDirty(true);
            // A changed gain, so that every path really changes.
            backEnd->BandAt(b)->SetGain(UWORD(GAIN(((run + b) % 5 - 2) * 512)));
        }
        qint64 const t0 = MonotonicNs();
        backEnd->InternalActionTick();
        window->update();
        if (!WaitFor([&] { return lastSwap.load() > t0; }, 2000))
            continue;
        both.push_back(Ms(lastSwap.load() - t0));
        if (lastSync.load() > t0)
            drawOnly.push_back(Ms(lastSwap.load() - lastSync.load()));
    }
    Print("evaluate + draw 8 bands", both);
    Print("  of which sync to swap", drawOnly);
    // Back to the unit's values.
    backEnd->ResetDriver();
    RunFor(500);

    // ---- idle baseline, as long as the drag
    nBench::cStallMeter idleMeter;
    long const idleSwaps0 = swaps.load();
    qint64 const idleCpu0 = ThreadCpuNs();
    qint64 const idleWall0 = MonotonicNs();
    idleMeter.Start();
    RunFor(int(dragSeconds * 1000));
    double const idleStall = idleMeter.Stop(true);
    double const idleWall = (MonotonicNs() - idleWall0) / 1e9;
    double const idleCpuMs = Ms(ThreadCpuNs() - idleCpu0);
    long const idleFrames = swaps.load() - idleSwaps0;

    // ---- drag band 3 (index 2) at 60 events per second
    QQuickItem* handle = qobject_cast<QQuickItem*>(FindIn(form, QStringLiteral("peqBandHandle2")));
    QPointF const start = graph->mapToScene(handle->property("dragPoint").toPointF());
    std::vector<double> perEvent;
    long events = 0;
    nBench::cStallMeter dragMeter;
    Mouse(window, QEvent::MouseButtonPress, start, Qt::LeftButton);
    long const dragSwaps0 = swaps.load();
    qint64 const dragCpu0 = ThreadCpuNs();
    qint64 const dragWall0 = MonotonicNs();
    dragMeter.Start();
    QTimer mover;
    mover.setTimerType(Qt::PreciseTimer);
    mover.setInterval(1000 / 60);
    QObject::connect(&mover, &QTimer::timeout, [&] {
        double const t = (MonotonicNs() - dragWall0) / 1e9;
        QPointF const p = start + QPointF(120 * std::sin(t * 1.7), 60 * std::sin(t * 2.3));
        qint64 const e0 = MonotonicNs();
        Mouse(window, QEvent::MouseMove, p, Qt::LeftButton);
        perEvent.push_back(Ms(MonotonicNs() - e0));
        ++events;
    });
    mover.start();
    RunFor(int(dragSeconds * 1000));
    mover.stop();
    double const dragStall = dragMeter.Stop(true);
    double const dragWall = (MonotonicNs() - dragWall0) / 1e9;
    double const dragCpuMs = Ms(ThreadCpuNs() - dragCpu0);
    long const dragFrames = swaps.load() - dragSwaps0;
    Mouse(window, QEvent::MouseButtonRelease, start, Qt::NoButton);
    WaitFor([] { return false; }, 300);
    bool const reached = peq->GetFreq(2) != UWORD(15000 + 5000 * 2);

    std::printf("idle page:  %.1f frames/s, GUI thread CPU %.2f ms/s, worst timer stall %.1f ms\n",
                idleFrames / idleWall, idleCpuMs / idleWall, idleStall);
    std::printf("drag:       %ld move events in %.1f s (%.1f/s), %.1f frames/s, worst timer stall %.1f ms%s\n",
                events, dragWall, events / dragWall, dragFrames / dragWall, dragStall,
                reached ? "" : "  (the band did not move!)");
    Print("  GUI time inside a move", perEvent);
    std::printf("  GUI thread CPU per move beyond idle: %.3f ms (%.2f ms/s in all)\n",
                events ? (dragCpuMs - idleCpuMs * dragWall / idleWall) / events : 0.0, dragCpuMs / dragWall);
    core.Shutdown(engine);
    return reached ? 0 : 1;
}
