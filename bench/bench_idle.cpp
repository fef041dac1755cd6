// What the application costs while nobody touches it, each child process brought up as the
// program's main brings it up (GUI singletons, framework, system manager, the main window
// from "qrc:/main.qml"):
//   - floor: not the program, but what its 20 ms tick costs any Qt program: a thread woken
//     by a precise 20 ms timer, the main thread asleep (printed, with each figure's points
//     over it, as the floor the idle aim allows for);
//   - reference: idle on the connect page, never connected;
//   - idle: an offline ZRX-64 run from the connect page's "Run Offline" button, every tab
//     of every page shown once by clicking it (the tab bars are walked as they become
//     visible, so pages built when first shown are built), an input and a zone selected on
//     the Channels page, then back on the unit's status page;
//   - meters: the same, but left on the Channels page's inputs, whose strip meters show.
// For each: process CPU (user + system of all threads) per wall second over the measuring
// time, as a percentage of one core, with the busiest threads; and the ratio to the
// reference. With minutes > 0 the idle child goes on sampling resident memory (VmRSS) and
// the heap in use (mallinfo2) every 10 s for that long, and prints their growth per minute
// (least squares over the samples after the first minute).
// The parent runs the children (offscreen, and on a virtual X server of its own when Xvfb is
// installed) and prints every figure with its minimum, median and maximum.
//
// Run in a private network namespace, from a Release build:
//   scripts/netns-run.sh build/<dir>/bench/bench_idle [repetitions] [seconds] [minutes]
// (defaults 5 runs, 60 s, no memory soak; the figure's soak is 10 minutes).
#include "BenchSupport.h"
#include "MainWindowBench.h"
#include "ProgramChild.h"
#include "SystemManager/ApplicationCore.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerRegistration.h"
#include "TWNet/Core/SystemBuilder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QMouseEvent>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using nBench::Click;
using nBench::Emit;
using nBench::FindByName;
using nBench::MonotonicNs;
using nBench::StartXvfb;
using nBench::Visible;
using nBench::RunFor;
using nBench::VmKb;
using nBench::WaitFor;
using nBench::sCpu;


// ---- the child


// The tab bars the user sees now, in the window's item tree.
QList<QQuickItem*> ShownTabBars(QQuickWindow* window)
{
    QList<QQuickItem*> bars;
    QList<QQuickItem*> queue{window->contentItem()};
    while (!queue.isEmpty()) {
        QQuickItem* item = queue.takeFirst();
        if (!item->isVisible())
            continue;
        if (item->inherits("QQuickTabBar"))
            bars << item;
        queue << item->childItems();
    }
    return bars;
}


// Lets what a click started finish: the unit's links made, nothing busy, a few frames drawn.
void Settle(cSystemManager* sm)
{
    WaitFor([sm] { return (!gSystemBuilder || !gSystemBuilder->IsBusy()) && !sm->isBusy(); }, 30000);
    WaitFor([] { return false; }, 150);
}

// Clicks every enabled tab of every shown tab bar, and at each tab those that showing it
// brought up, depth first; a bar is walked once. Returns the tabs clicked.
int ShowEveryTab(QQuickWindow* window, cSystemManager* sm, QSet<QQuickItem*>& walked, int depth = 0)
{
    int clicks = 0;
    for (QQuickItem* bar : ShownTabBars(window)) {
        if (walked.contains(bar))
            continue;
        walked.insert(bar);
        int const count = bar->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem* button = nullptr;
            QMetaObject::invokeMethod(bar, "itemAt", Q_RETURN_ARG(QQuickItem*, button), Q_ARG(int, i));
            if (!button || !button->isEnabled() || !button->isVisible())
                continue;
            Click(button);
            ++clicks;
            Settle(sm);
            if (depth < 4)
                clicks += ShowEveryTab(window, sm, walked, depth + 1);
        }
    }
    return clicks;
}

QQuickItem* Button(QQuickWindow* window, char const* name)
{
    return qobject_cast<QQuickItem*>(FindByName(window, QLatin1String(name)));
}

// The main window's tab of that name clicked, and what it shows settled.
bool ShowTab(QQuickWindow* window, cSystemManager* sm, char const* name)
{
    QQuickItem* tab = Button(window, name);
    if (!tab || !tab->isEnabled())
        return false;
    Click(tab);
    Settle(sm);
    return true;
}

// On the Channels page: a box of input 0's row and zone 0's strip clicked, so that the
// selected channel forms and their tabs are built and walked too.
void ShowSelectedChannels(QQuickWindow* window, cSystemManager* sm, QSet<QQuickItem*>& walked)
{
    if (!ShowTab(window, sm, "tabChannels") || !ShowTab(window, sm, "channelTab0"))
        return;
    QQuickItem* row = nullptr;
    WaitFor([&] {
        row = Button(window, "inputRow0");
        return row && row->property("linked").toBool();
    }, 30000);
    QObject* box = row ? FindByName(window, QStringLiteral("levelBox")) : nullptr;
    if (auto* item = qobject_cast<QQuickItem*>(box)) {
        Click(item);
        Settle(sm);
        ShowEveryTab(window, sm, walked);
    }
    if (!ShowTab(window, sm, "channelTab1"))
        return;
    QQuickItem* strip = nullptr;
    WaitFor([&] {
        strip = Button(window, "zoneStrip0");
        return strip && strip->isVisible() && strip->property("linked").toBool();
    }, 30000);
    if (strip) {
        QVariant x;
        QMetaObject::invokeMethod(strip, "boxX", Q_RETURN_ARG(QVariant, x), Q_ARG(QVariant, 0));
        qreal const width = strip->property("boxWidths").toList().value(0).toReal();
        if (width > 0) {
            Click(strip, QPointF(x.toReal() + width / 2, strip->height() / 2));
            Settle(sm);
            ShowEveryTab(window, sm, walked);
            // The selected zone's tabs are buttons of their own.
            for (int t = 0; t < 16; ++t) {
                QQuickItem* title = Button(window, QStringLiteral("zoneTitle%1").arg(t).toLatin1().constData());
                if (title && title->isVisible() && title->isEnabled()) {
                    Click(title);
                    Settle(sm);
                }
            }
        }
    }
}

// Least-squares slope per minute of (seconds, value) samples.
double SlopePerMinute(std::vector<std::pair<double, double>> const& samples)
{
    if (samples.size() < 2)
        return 0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (auto const& [x, y] : samples) {
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    double const n = double(samples.size());
    double const d = n * sxx - sx * sx;
    return d == 0 ? 0 : 60.0 * (n * sxy - sx * sy) / d;
}

// The process's CPU over seconds of the event loop, after 5 s for what came before to die down.
double SettledCpuPercent(int seconds, QString& note)
{
    RunFor(5000);
    sCpu cpu;
    cpu.Start();
    RunFor(seconds * 1000);
    return cpu.Stop(note);
}

// The floor: nothing but what the 20 ms tick needs of any Qt program, a thread of its own
// woken by a precise 20 ms timer, and the main thread asleep in its event loop.
int FloorChild(int& argc, char** argv, int seconds)
{
    QCoreApplication app(argc, argv);
    QThread thread;
    thread.setObjectName(QStringLiteral("FloorTick"));
    QTimer* timer = new QTimer;
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(20);
    timer->moveToThread(&thread);
    long ticks = 0;
    QObject::connect(timer, &QTimer::timeout, timer, [&ticks] { ++ticks; }, Qt::DirectConnection);
    QObject::connect(&thread, &QThread::started, timer, [timer] { timer->start(); });
    QObject::connect(&thread, &QThread::finished, timer, [timer] { timer->stop(); }, Qt::DirectConnection);
    thread.start();
    QString note;
    double const percent = SettledCpuPercent(seconds, note);
    Emit("cpu_percent_floor", percent, note);
    thread.quit();
    thread.wait();
    delete timer;
    return ticks > 0 ? 0 : 9;
}

int Child(int& argc, char** argv, QString const& mode, int seconds, int minutes)
{
    if (mode == QLatin1String("floor"))
        return FloorChild(argc, argv, seconds);
    nBench::cProgramChild program(argc, argv);
    cSystemManager* sm = program.SM();
    int result = program.Loaded() ? 0 : 2;
    // The splash gone and the connect page settled.
    QQuickWindow* const window =
        result == 0 ? program.WaitForConnectPage(QStringLiteral("runOfflineZRX64Button"), 60000) : nullptr;
    if (result == 0 && !window)
        result = 3;
    if (result == 0)
        RunFor(2000);

    if (result == 0 && mode != QLatin1String("reference")) {
        auto* run = Button(window, "runOfflineZRX64Button");
        if (run)
            Click(run);
        bool const shown = run && WaitFor([&] {
            return sm->connectedToUnit() && !sm->isBusy() && Visible(window, QStringLiteral("unitStatusPage"));
        }, 180000);
        if (!shown) {
            result = 5;
        } else {
            Settle(sm);
            QSet<QQuickItem*> walked;
            int const tabs = ShowEveryTab(window, sm, walked);
            ShowSelectedChannels(window, sm, walked);
            Emit("tabs_clicked", tabs + 0.0);
            // Back to a quiet page, or to the input strips' meters.
            if (mode == QLatin1String("meters")) {
                ShowTab(window, sm, "tabChannels");
                ShowTab(window, sm, "channelTab0");
            } else {
                ShowTab(window, sm, "tabSystem");
                ShowTab(window, sm, "systemTabFirst");
            }
            if (!sm->connectedToUnit())
                result = 7;
        }
    }

    if (result == 0) {
        // What the last clicks started dies down before the measuring.
        QString note;
        double const percent = SettledCpuPercent(seconds, note);
        Emit(QByteArray("cpu_percent_" + mode.toUtf8()).constData(), percent, note);
        Emit(QByteArray("vmrss_mb_" + mode.toUtf8()).constData(), VmKb("VmRSS:") / 1024.0);

        if (minutes > 0 && mode == QLatin1String("idle")) {
            std::vector<std::pair<double, double>> rss, heap;
            qint64 const start = MonotonicNs();
            sCpu soakCpu;
            soakCpu.Start();
            for (int s = 0; s <= minutes * 6; ++s) {
                double const t = double(MonotonicNs() - start) / 1e9;
                struct mallinfo2 const info = mallinfo2();
                if (t >= 60 || minutes == 1) {
                    rss.emplace_back(t, VmKb("VmRSS:") / 1024.0);
                    heap.emplace_back(t, double(info.uordblks) / (1024.0 * 1024.0));
                }
                if (s < minutes * 6)
                    RunFor(10000);
            }
            Emit("soak_vmrss_growth_mb_per_min", SlopePerMinute(rss),
                 QStringLiteral("first=%1MB,last=%2MB").arg(rss.front().second, 0, 'f', 1).arg(rss.back().second, 0, 'f', 1));
            Emit("soak_heap_growth_mb_per_min", SlopePerMinute(heap),
                 QStringLiteral("first=%1MB,last=%2MB").arg(heap.front().second, 0, 'f', 2).arg(heap.back().second, 0, 'f', 2));
            QString soakNote;
            Emit("soak_cpu_percent_idle", soakCpu.Stop(soakNote), soakNote);
            if (!sm->connectedToUnit())
                result = 8;
        }
    }

    // The program's shutdown order: disconnected first, then the program goes with its object.
    if (sm->connectedToUnit()) {
        nBench::AsHandler([sm] { sm->disconnectFromUnit(); });
        WaitFor([sm] { return sm->ConnectionState() == cSystemManager::NOT_CONNECTED; }, 30000);
    }
    return result;
}

// ---- the parent

using sFigures = nBench::sFigureTable;

// display: the X server to run on, or empty for the offscreen platform.
bool RunChild(QString const& self, QString const& mode, int seconds, int minutes, QString const& display,
              sFigures& figures, QString const& suffix)
{
    QTemporaryDir home;
    QProcessEnvironment env = nBench::ChildEnvironment(home, display);
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setProcessEnvironment(env);
    p.start(self, {QStringLiteral("--child"), mode, QString::number(seconds), QString::number(minutes)});
    if (!p.waitForFinished(600000 + (seconds + minutes * 60) * 1000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    figures.TakeLines(p.readAllStandardOutput(), suffix);
    if (p.exitCode() != 0)
        std::fprintf(stderr, "child %s ended with %d: %s\n", mode.toUtf8().constData(), p.exitCode(),
                     p.readAllStandardError().right(2000).constData());
    return p.exitCode() == 0;
}


int Parent(QString const& self, int repetitions, int seconds, int minutes, QStringList const& platforms)
{
    QProcess server;
    QString const display = platforms.contains(QStringLiteral("xvfb")) ? StartXvfb(server) : QString();
    sFigures figures;
    for (int i = 0; i < repetitions; ++i) {
        for (QString const& platform : platforms) {
            if (platform == QLatin1String("xvfb") && display.isEmpty())
                continue;
            QString const on = platform == QLatin1String("xvfb") ? display : QString();
            QString const suffix = '_' + platform;
            for (char const* mode : {"floor", "reference", "idle", "meters"})
                RunChild(self, QLatin1String(mode), seconds, i == 0 && QLatin1String(mode) == QLatin1String("idle") ? minutes : 0,
                         on, figures, suffix);
            // This run's figures over the floor and to the reference, both of the same run.
            auto const floor = figures.Values.value("cpu_percent_floor" + suffix);
            auto const ref = figures.Values.value("cpu_percent_reference" + suffix);
            for (char const* mode : {"idle", "meters"}) {
                auto const val = figures.Values.value(QStringLiteral("cpu_percent_%1").arg(mode) + suffix);
                if (val.size() != size_t(i + 1))
                    continue;
                if (floor.size() == size_t(i + 1))
                    figures.Values[QStringLiteral("cpu_points_%1_over_floor").arg(mode) + suffix].push_back(val.back() - floor.back());
                if (ref.size() == size_t(i + 1) && ref.back() > 0)
                    figures.Values[QStringLiteral("ratio_cpu_%1_to_reference").arg(mode) + suffix].push_back(val.back() / ref.back());
            }
        }
    }
    nBench::StopXvfb(server);
    figures.Print(48);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 5 && QByteArray(argv[1]) == "--child")
        return Child(argc, argv, QString::fromLatin1(argv[2]), QByteArray(argv[3]).toInt(), QByteArray(argv[4]).toInt());
    QCoreApplication app(argc, argv);
    int const repetitions = argc > 1 ? qBound(1, QByteArray(argv[1]).toInt(), 50) : 5;
    int const seconds = argc > 2 ? qBound(1, QByteArray(argv[2]).toInt(), 3600) : 60;
    int const minutes = argc > 3 ? qBound(0, QByteArray(argv[3]).toInt(), 120) : 0;
    // ZRX_IDLE_PLATFORMS: "offscreen", "xvfb" or both (the default), comma separated.
    QStringList const platforms = qEnvironmentVariable("ZRX_IDLE_PLATFORMS", QStringLiteral("offscreen,xvfb")).split(',');
    return Parent(QCoreApplication::applicationFilePath(), repetitions, seconds, minutes, platforms);
}
