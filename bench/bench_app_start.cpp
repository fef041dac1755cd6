// Start-up and connection figures of the application, each taken in a fresh process that
// brings the program up as its main does (GUI singletons, framework, system manager, the main
// window from "qrc:/main.qml"):
//   - cold start: from just before the process is started to the first frame swapped by the
//     main window (the splash comes first, and the main window 100 ms after it);
//   - run offline: from a mouse click on the connect page's "Run Offline" button to the first
//     frame after the unit page is shown (and to every input and zone strip linked), for the
//     ZRX-64, ZRX-32 and ZRX-16; and the same for
//     a connection by address to an offline ZRX-64 hosted by another copy of the program;
//   - peak memory (VmHWM) with an offline ZRX-64 connected;
//   - each connection twice in its process: the first after the program's start (the first
//     build of the unit page's QML, first uses of fonts and images), and again after the
//     disconnect ("_again"); offscreen and, for the offline units, on the virtual X server;
//   - what the user sees of it: the first frame after the click (the busy overlay), and the
//     longest time between two frames of the main window from the click to the unit page's
//     first frame (the overlay's animation steps every 500 ms: a longer gap is a freeze);
//   - what blocks the GUI thread while connecting and disconnecting: how long the handler
//     that starts each (the button's click, the login's connectToUnit) runs, and how much of
//     it passes before the connection starts (state 1; the offline unit itself is built on a
//     thread of its own); then the longest stall of the rest of the sequence, measured
//     by a 10 ms timer as its own lateness (with the step it fell in: the progress percent
//     and connection state when the late tick ran).
// The cold start has a reference taken the same way in the same run: an empty Qt Quick
// Controls 2 window in the Material style, from a fresh process of this same program with its
// own QApplication and QQmlApplicationEngine. The main window's figure is printed with its
// margin over the reference (main - reference, of the same repetition) against the 200 ms
// allowed, and with the steps of its start-up (the program's own trace, ZRX_STARTUP_TRACE,
// and the windows' events as seen here), each as the time since the process was started.
// The parent runs the children (offscreen, and on a virtual X server of its own when Xvfb is
// installed) and prints every figure with its minimum, median and maximum.
//
// Run in a private network namespace, from a Release build:
//   scripts/netns-run.sh build/<dir>/bench/bench_app_start [repetitions] [start]
// where "start" leaves out the connection figures, "units" takes only the offline units'
// connections, and
//   scripts/netns-run.sh build/<dir>/bench/bench_app_start [repetitions] connect <before-pages copy>
// measures only the connection to an offline ZRX-64, paired with the same figure of a copy of
// this program built from before the mixer and processing pages' backends, and their ratio.
#include "BenchSupport.h"
#include "MainWindowBench.h"
#include "QtGUIComponents/SceneGraphChoice.h"
#include "SystemManager/ApplicationCore.h"
#include "SystemManager/StartupTrace.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerRegistration.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QApplication>
#include <QMap>
#include <QMouseEvent>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using nBench::Click;
using nBench::Emit;
using nBench::FindByName;
using nBench::MonotonicNs;
using nBench::StartXvfb;
using nBench::Visible;
using nBench::Ms;
using nBench::VmKb;
using nBench::WaitFor;


// ---- the child: the program brought up as main does




// Watches every window for its first swapped frame; the main window's frames are counted (in
// the reference's run, the reference window is the main one). The splash's and the main
// window's showing and first frames go to the start-up trace.
class cFrameWatch : public QObject
{
public:
    explicit cFrameWatch(bool withSplash) : mWithSplash(withSplash) {}
    std::atomic<qint64> FirstMainFrame{0};
    std::atomic<qint64> LastMainFrame{0};
    // The longest time between two frames of the main window that both came after GapsFrom
    // (0: not measuring): the busy overlay's animation steps every 500 ms, so a gap longer
    // than that is a freeze the user sees.
    std::atomic<qint64> GapsFrom{0};
    std::atomic<qint64> WorstGap{0};
    std::atomic<qint64> WorstGapEnd{0};
    void StartGaps(qint64 from)
    {
        WorstGap = 0;
        GapsFrom = from;
    }
    double StopGaps()
    {
        GapsFrom = 0;
        return Ms(WorstGap.load());
    }
    QQuickWindow* Main = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // A window's content item is given to it as it is constructed, before its QML sets
        // anything: the first windows made are the splash (when there is one), then the main
        // window.
        if (e->type() == QEvent::ChildAdded && mConstructed.size() < 2) {
            auto* w = qobject_cast<QQuickWindow*>(o);
            if (w && !mConstructed.contains(w)) {
                mConstructed.insert(w);
                bool const splash = mWithSplash && mConstructed.size() == 1;
                nStartupTrace::Mark(splash ? "splash_window_constructing" : "main_window_constructing");
            }
        }
        if (e->type() == QEvent::Expose || e->type() == QEvent::Show) {
            auto* w = qobject_cast<QQuickWindow*>(o);
            if (w && !mWatched.contains(w)) {
                mWatched.insert(w);
                QString const name = w->objectName();
                bool const isMain = name == QLatin1String("mainWindow") || name == QLatin1String("referenceWindow");
                bool const isSplash = name == QLatin1String("splashWindow");
                if (isMain)
                    Main = w;
                nStartupTrace::Mark(isMain ? "main_window_shown" : isSplash ? "splash_shown" : "other_window_shown");
                auto first = std::make_shared<bool>(true);
                connect(w, &QQuickWindow::frameSwapped, this, [this, isMain, isSplash, first] {
                    qint64 const now = MonotonicNs();
                    if (*first) {
                        *first = false;
                        if (isMain || isSplash)
                            nStartupTrace::Mark(isMain ? "main_first_frame" : "splash_first_frame");
                    }
                    if (isMain) {
                        qint64 expected = 0;
                        FirstMainFrame.compare_exchange_strong(expected, now);
                        qint64 const previous = LastMainFrame.exchange(now);
                        if (GapsFrom.load() != 0 && previous >= GapsFrom.load() && now - previous > WorstGap.load()) {
                            WorstGap = now - previous;
                            WorstGapEnd = now;
                        }
                    }
                }, Qt::DirectConnection);
            }
        }
        return false;
    }

private:
    bool const mWithSplash;
    QSet<QQuickWindow*> mWatched;
    QSet<QQuickWindow*> mConstructed;
};

// The reference: an empty Qt Quick Controls 2 window in the Material style, brought up the
// way the program comes up (fresh process, QApplication, QQmlApplicationEngine).
int ReferenceChild(int argc, char** argv, qint64 parentStartNs)
{
    nStartupTrace::Mark("main");
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    qputenv("QT_QUICK_CONTROLS_STYLE", "Material");
    QApplication app(argc, argv);
    // The scene graph the program chooses: the software renderer where there is no graphics
    // hardware.
    QtGUIComponents::ChooseSceneGraph();
    nStartupTrace::Mark("qapplication");
    cFrameWatch frames(false);
    app.installEventFilter(&frames);
    QQmlApplicationEngine engine;
    nStartupTrace::Mark("engine");
    engine.loadData("import QtQuick 2.15\n"
                    "import QtQuick.Controls 2.15\n"
                    "ApplicationWindow { objectName: \"referenceWindow\"; visible: true; width: 1024; height: 768 }\n",
                    QUrl(QStringLiteral("qrc:/reference.qml")));
    nStartupTrace::Mark("main_qml_loaded");
    if (engine.rootObjects().isEmpty())
        return 2;
    if (!WaitFor([&] { return frames.FirstMainFrame.load() != 0; }, 30000))
        return 3;
    Emit("start_first_frame_reference_ms", Ms(frames.FirstMainFrame - parentStartNs));
    return 0;
}

int Child(int argc, char** argv, QString const& mode, qint64 parentStartNs)
{
    if (mode == QLatin1String("reference"))
        return ReferenceChild(argc, argv, parentStartNs);
    nStartupTrace::Mark("main");
    // As the program's main, in its order.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    cApplicationCore::SetProgramFont();
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwell"));
    qputenv("QT_QUICK_CONTROLS_STYLE", "Material");
    QApplication app(argc, argv);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    nStartupTrace::Mark("qapplication");
    cFrameWatch frames(true);
    app.installEventFilter(&frames);

    cApplicationCore core(app, true);
    cSystemManager* sm = core.SystemManager();
    auto* engine = new QQmlApplicationEngine;
    PrepareQmlEngine(*engine, *sm);
    nStartupTrace::Mark("engine");
    engine->load(QUrl(QStringLiteral("qrc:/main.qml")));
    nStartupTrace::Mark("main_qml_loaded");
    int result = engine->rootObjects().isEmpty() ? 2 : 0;

    if (result == 0 && !WaitFor([&] { return frames.FirstMainFrame.load() != 0; }, 30000))
        result = 3;
    if (result == 0 && mode == QLatin1String("start")) {
        Emit("start_first_frame_main_ms", Ms(frames.FirstMainFrame - parentStartNs));
    } else if (result == 0 && mode == QLatin1String("host")) {
        // The unit another copy connects to: an offline ZRX-64 with its listener.
        sm->runOfflineBrindlet();
        if (WaitFor([&] { return sm->connectedToUnit(); }, 120000)) {
            std::printf("HOST READY\n");
            std::fflush(stdout);
            app.exec();   // until the parent ends it
        } else {
            result = 6;
        }
    } else if (result == 0 && (mode.startsWith(QLatin1String("offline")) || mode == QLatin1String("address"))) {
        int const type = mode == QLatin1String("address") ? 0 : mode.mid(7).toInt();
        QString const button = type == 1 ? "runOfflineZRX64Button" : type == 2 ? "runOfflineZRX32Button" : "runOfflineZRX16Button";
        QString const label = type == 0 ? "address_zrx64" : type == 1 ? "offline_zrx64" : type == 2 ? "offline_zrx32" : "offline_zrx16";
        QQuickWindow* window = frames.Main;
        // Wait for the splash to go and the connect page to settle.
        WaitFor([&] {
            for (QWindow* w : QGuiApplication::topLevelWindows())
                if (w != window && w->isVisible())
                    return false;
            return Visible(window, QStringLiteral("runOfflineZRX64Button"));
        }, 30000);
        WaitFor([] { return false; }, 300);
        auto* item = qobject_cast<QQuickItem*>(FindByName(window, button));
        if (type != 0 && !item) {
            std::fprintf(stderr, "no %s\n", button.toUtf8().constData());
            result = 4;
        } else {
            // The first connection of this fresh process (the first build of the unit page's
            // QML, first uses of fonts and images), then a second one after the disconnect.
            for (QString const pass : {QString(), QStringLiteral("_again")}) {
            // The connect page is made anew after a disconnection: its button too.
            WaitFor([&] { return Visible(window, button); }, 30000);
            item = qobject_cast<QQuickItem*>(FindByName(window, button));
            if (type != 0 && !item) {
                result = 4;
                break;
            }
            auto figure = [&](char const* what, double value, QString const& note = QString()) {
                Emit((QByteArray(what) + '_' + label.toUtf8() + pass.toUtf8()).constData(), value, note);
            };
            // The longest lateness of the 10 ms timer, with what the application was doing then.
            nBench::cStallMeter stalls([sm](qint64 sinceStartNs) {
                // Where the late tick found the application: the stall ended at this offset
                // from the start of the measuring, in this state.
                return QStringLiteral("ended_at=+%1ms,state=%2,progress=%3%,busy=%4")
                    .arg(Ms(sinceStartNs), 0, 'f', 0)
                    .arg(sm->ConnectionState())
                    .arg(sm->connectionCompletionPercent())
                    .arg(sm->isBusy() ? 1 : 0);
            });
            // When connectToUnit starts (state 1): for the offline unit, what comes before it
            // in the click is the unit's own construction.
            qint64 connectingAt = 0;
            QObject guard;
            QObject::connect(sm, &cSystemManager::connectionStatusChanged, &guard, [&] {
                if (!connectingAt && sm->connectingToUnit())
                    connectingAt = MonotonicNs();
            }, Qt::DirectConnection);
            qint64 const clicked = MonotonicNs();
            frames.StartGaps(clicked);
            if (type == 0)
                nBench::AsHandler([sm] { sm->connectToUnit(QStringLiteral("127.0.0.1"), QStringLiteral("Admin"), QString()); });   // the login's OK
            else
                Click(item);
            qint64 const clickReturned = MonotonicNs();
            // The rest of the sequence, after the handler that started it.
            stalls.Start();
            // Every input and zone strip has linked its unit objects (the system manager walks
            // them after the unit's first answer; a strip reports when its links are answered).
            auto allLinked = [sm] {
                for (int i = 0; i < sm->unitNumberOfInputs(); ++i)
                    if (cInputChannelBackend* input = sm->inputChannelBackend(i))
                        if (!input->channelConnectionCompleted())
                            return false;
                for (int z = 0; z < sm->unitNumberOfMixes(); ++z)
                    if (cZoneChannelBackend* zone = sm->zoneChannelBackend(z))
                        if (!zone->channelConnectionCompleted())
                            return false;
                return true;
            };
            // Each look notes when the strips were first all linked, whatever is waited for.
            qint64 linkedAt = 0;
            auto noteLinked = [&] {
                if (!linkedAt && sm->connectedToUnit() && allLinked())
                    linkedAt = MonotonicNs();
            };
            // The first frame after the click: the busy overlay, the first sign that the click
            // was taken.
            qint64 firstFrameAfterClick = 0;
            auto noteFrame = [&] {
                if (!firstFrameAfterClick && frames.LastMainFrame.load() > clicked)
                    firstFrameAfterClick = frames.LastMainFrame.load();
            };
            // The page's first frame may be swapped in the same pass of the event loop that
            // shows it, before this look sees the page: a frame after the last look that did
            // not see it counts.
            qint64 notShownAt = clicked;
            bool const shown = WaitFor([&] {
                noteLinked();
                noteFrame();
                bool const on = sm->connectedToUnit() && !sm->isBusy() && Visible(window, QStringLiteral("unitStatusPage"));
                if (!on)
                    notShownAt = MonotonicNs();
                return on;
            }, 120000);
            WaitFor([&] {
                noteLinked();
                noteFrame();
                return frames.LastMainFrame.load() > notShownAt;
            }, 2000);
            stalls.Stop();
            double const worstGap = frames.StopGaps();
            bool const linked = shown && WaitFor([&] {
                noteLinked();
                return linkedAt != 0;
            }, 120000);
            if (!shown) {
                std::fprintf(stderr, "no unit page%s: state %d, busy %d, dialog %d\n", pass.toUtf8().constData(),
                             sm->ConnectionState(), sm->isBusy() ? 1 : 0,
                             Visible(window, QStringLiteral("mainDialogOkButton")) ? 1 : 0);
                result = 5;
                break;
            }
            figure("connect_to_unit_page_ms", Ms(frames.LastMainFrame - clicked));
            if (linked)
                figure("connect_to_all_strips_linked_ms", Ms(linkedAt - clicked));
            figure("connect_handler_ms", Ms(clickReturned - clicked));
            if (connectingAt)
                figure("connect_handler_to_state1_ms", Ms(connectingAt - clicked));
            figure("gui_stall_connect_after_handler_ms", stalls.WorstMs(), stalls.Where());
            if (firstFrameAfterClick)
                figure("connect_click_to_first_frame_ms", Ms(firstFrameAfterClick - clicked));
            figure("connect_longest_frame_gap_ms", worstGap,
                   QStringLiteral("ended_at=+%1ms").arg(Ms(frames.WorstGapEnd.load() - clicked), 0, 'f', 0));
            if (type == 1 && pass.isEmpty()) {
                figure("vmhwm_connected_mb", VmKb("VmHWM:") / 1024.0);
                figure("vmrss_connected_mb", VmKb("VmRSS:") / 1024.0);
            }
            WaitFor([] { return false; }, 500);
            auto* disconnect = qobject_cast<QQuickItem*>(FindByName(window, QStringLiteral("disconnectButton")));
            qint64 const disconnectAt = MonotonicNs();
            if (disconnect)
                Click(disconnect);
            else
                nBench::AsHandler([sm] { sm->disconnectFromUnit(); });
            qint64 const disconnectReturned = MonotonicNs();
            stalls.Start();
            bool const back = WaitFor([&] {
                return sm->ConnectionState() == cSystemManager::NOT_CONNECTED && Visible(window, QStringLiteral("connectPage"));
            }, 30000);
            qint64 const backAt = MonotonicNs();
            WaitFor([&] { return frames.LastMainFrame.load() > backAt; }, 2000);
            stalls.Stop();
            if (!back) {
                result = 7;
                break;
            }
            figure("disconnect_to_connect_page_ms", Ms(backAt - disconnectAt));
            figure("disconnect_handler_ms", Ms(disconnectReturned - disconnectAt));
            figure("gui_stall_disconnect_after_handler_ms", stalls.WorstMs(), stalls.Where());
            // The connect page settles before the next click, as a user's would, who also
            // closes the dialog that tells of the disconnection.
            WaitFor([] { return false; }, 1000);
            if (Visible(window, QStringLiteral("mainDialogOkButton")))
                Click(qobject_cast<QQuickItem*>(FindByName(window, QStringLiteral("mainDialogOkButton"))));
            WaitFor([&] { return !Visible(window, QStringLiteral("mainDialogOkButton")); }, 5000);
            WaitFor([] { return false; }, 300);
            }
        }
    }

    // The program's shutdown order.
    core.Shutdown(engine);
    return result;
}

// ---- the parent

struct sFigures : nBench::sFigureTable {
    // The start-up steps of each kind of run ("main_xvfb", ...): ms since the process start.
    QMap<QString, QMap<QString, std::vector<double>>> Steps;
};

// display: the X server to run on, or empty for the offscreen platform.
bool RunChild(QString const& self, QString const& mode, QString const& display, sFigures& figures, QString const& suffix)
{
    QTemporaryDir home;
    QProcessEnvironment env = nBench::ChildEnvironment(home, display);
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QStringList args;
    bool const start = mode == QLatin1String("start") || mode == QLatin1String("reference");
    if (start)
        env.insert(QStringLiteral("ZRX_STARTUP_TRACE"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    // The start time is taken as late as possible: just before the process starts.
    qint64 const startNs = MonotonicNs();
    args << QStringLiteral("--child") << mode << QString::number(startNs);
    p.start(self, args);
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    figures.TakeLines(p.readAllStandardOutput(), suffix);
    QByteArray const errors = p.readAllStandardError();
    if (start) {
        QMap<QString, std::vector<double>>& steps =
            figures.Steps[(mode == QLatin1String("start") ? QStringLiteral("main") : mode) + suffix];
        for (QByteArray const& line : errors.split('\n')) {
            QList<QByteArray> const parts = line.split(' ');
            if (parts.size() == 3 && parts[0] == "STARTUP")
                steps[QString::fromLatin1(parts[1])].push_back(Ms(parts[2].toLongLong() - startNs));
        }
    }
    if (p.exitCode() != 0)
        std::fprintf(stderr, "child %s ended with %d: %s\n", mode.toUtf8().constData(), p.exitCode(),
                     errors.right(2000).constData());
    return p.exitCode() == 0;
}


// Runs the host of the address connection (an offline ZRX-64 in a copy of the program) for
// the measuring child, then ends it.
bool RunWithHost(QString const& self, sFigures& figures)
{
    QTemporaryDir home;
    QProcessEnvironment const env = nBench::ChildEnvironment(home, QString());
    QProcess host;
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.start(self, {QStringLiteral("--child"), QStringLiteral("host"), QStringLiteral("0")});
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (!out.contains("HOST READY") && host.state() != QProcess::NotRunning && timer.elapsed() < 120000) {
        host.waitForReadyRead(100);
        out += host.readAllStandardOutput();
    }
    bool const ok = out.contains("HOST READY") && RunChild(self, QStringLiteral("address"), QString(), figures, QStringLiteral("_offscreen"));
    host.kill();
    host.waitForFinished();
    return ok;
}

// The cold start of the main window and of the reference, run after each other, and the
// margin of this pair.
void RunStartPair(QString const& self, QString const& display, QString const& suffix, sFigures& figures)
{
    QString const referenceKey = "start_first_frame_reference_ms" + suffix;
    QString const mainKey = "start_first_frame_main_ms" + suffix;
    std::size_t const references = figures.Values.value(referenceKey).size();
    std::size_t const mains = figures.Values.value(mainKey).size();
    RunChild(self, QStringLiteral("reference"), display, figures, suffix);
    RunChild(self, QStringLiteral("start"), display, figures, suffix);
    if (figures.Values.value(referenceKey).size() == references || figures.Values.value(mainKey).size() == mains)
        return;
    double const reference = figures.Values[referenceKey].back();
    double const main = figures.Values[mainKey].back();
    figures.Values["start_margin_over_reference_ms" + suffix].push_back(main - reference);
    figures.Values["start_ratio_to_reference" + suffix].push_back(main / reference);
}

std::vector<double> Sorted(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// Each kind of run's steps in the order of their medians, with the median time since the
// previous step.
void PrintSteps(sFigures const& figures)
{
    for (auto run = figures.Steps.begin(); run != figures.Steps.end(); ++run) {
        std::vector<std::pair<double, QString>> order;
        for (auto it = run.value().begin(); it != run.value().end(); ++it)
            order.emplace_back(Sorted(it.value())[it.value().size() / 2], it.key());
        std::sort(order.begin(), order.end());
        std::printf("\nstart-up steps, %s: ms since the process start\n", run.key().toUtf8().constData());
        std::printf("%-34s %5s %10s %10s %10s %12s\n", "step", "runs", "min", "median", "max", "step median");
        double previous = 0;
        for (auto const& [median, name] : order) {
            std::vector<double> const v = Sorted(run.value().value(name));
            std::printf("%-34s %5zu %10.2f %10.2f %10.2f %12.2f\n", name.toUtf8().constData(), v.size(), v.front(),
                        median, v.back(), median - previous);
            previous = median;
        }
    }
}

// Connecting to an offline ZRX-64 with this build and with a build of the program from before
// the mixer and processing pages' backends (its own copy of this program, given by path), run
// after each other, and the ratio of this pair.
void RunConnectPair(QString const& self, QString const& before, sFigures& figures)
{
    QString const key = QStringLiteral("connect_to_unit_page_ms_offline_zrx64_offscreen");
    QString const beforeKey = key + QStringLiteral("_before_pages");
    std::size_t const befores = figures.Values.value(beforeKey).size();
    std::size_t const nows = figures.Values.value(key).size();
    RunChild(before, QStringLiteral("offline1"), QString(), figures, QStringLiteral("_offscreen_before_pages"));
    RunChild(self, QStringLiteral("offline1"), QString(), figures, QStringLiteral("_offscreen"));
    if (figures.Values.value(beforeKey).size() == befores || figures.Values.value(key).size() == nows)
        return;
    figures.Values["connect_ratio_to_before_pages_zrx64"].push_back(figures.Values[key].back() /
                                                                      figures.Values[beforeKey].back());
}

int Parent(QString const& self, int repetitions, bool startOnly, bool unitsOnly, QString const& beforePages)
{
    QProcess server;
    QString const display = beforePages.isEmpty() ? StartXvfb(server) : QString();
    sFigures figures;
    for (int i = 0; i < repetitions; ++i) {
        if (!beforePages.isEmpty()) {
            RunConnectPair(self, beforePages, figures);
            continue;
        }
        if (!unitsOnly) {
            RunStartPair(self, QString(), QStringLiteral("_offscreen"), figures);
            if (!display.isEmpty())
                RunStartPair(self, display, QStringLiteral("_xvfb"), figures);
        }
        if (startOnly)
            continue;
        for (int type = 1; type <= 3; ++type) {
            RunChild(self, QStringLiteral("offline%1").arg(type), QString(), figures, QStringLiteral("_offscreen"));
            // On an X server the window is painted by the software renderer as a user sees it.
            if (!display.isEmpty())
                RunChild(self, QStringLiteral("offline%1").arg(type), display, figures, QStringLiteral("_xvfb"));
        }
        if (!unitsOnly)
            RunWithHost(self, figures);
    }
    nBench::StopXvfb(server);
    figures.Print(64);
    // The cold start's bound: the reference, the splash's 100 ms and 150 ms more.
    for (QString const suffix : {QStringLiteral("_offscreen"), QStringLiteral("_xvfb")}) {
        std::vector<double> const margin = figures.Values.value("start_margin_over_reference_ms" + suffix);
        if (margin.empty())
            continue;
        std::vector<double> const v = Sorted(margin);
        std::printf("start margin over the reference%s: median %.2f ms (min %.2f, max %.2f) of the 200 ms allowed\n",
                    suffix.toUtf8().constData(), v[v.size() / 2], v.front(), v.back());
    }
    PrintSteps(figures);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--child")
        return Child(argc, argv, QString::fromLatin1(argv[2]), QByteArray(argv[3]).toLongLong());
    QCoreApplication app(argc, argv);
    int const repetitions = argc > 1 ? qBound(1, QByteArray(argv[1]).toInt(), 50) : 5;
    bool const startOnly = argc > 2 && QByteArray(argv[2]) == "start";
    QString const beforePages = argc > 3 && QByteArray(argv[2]) == "connect" ? QString::fromLocal8Bit(argv[3]) : QString();
    bool const unitsOnly = argc > 2 && QByteArray(argv[2]) == "units";
    return Parent(QCoreApplication::applicationFilePath(), repetitions, startOnly, unitsOnly, beforePages);
}
