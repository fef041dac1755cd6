// Frame rate and CPU use of a page of 64 TWQml meters fed at 50 Hz through meter drivers, beside
// what Qt itself allows for the same window.
//
// The page is a window of 64 clip meters (the meter clip item over a colour column), each on
// a QML-made meter driver whose network object is linked to a source object of its own. With
// "analyser" the page is 64 of the analyser page's band meters instead (RTABandMeter.qml: the
// level in three colours over a dark slot and the held peak), two rows of 32 as the analyser
// page's left and right rows stand. The
// sources sit on the action tick's scan list and send a new level every 20 ms tick, so the
// levels travel as the program's do: message-poll thread, router, the driver's network object
// with its ballistics, a hand-over to the GUI thread, the meter, the scene graph.
//
// The reference, measured first in the same run, is the same window with 64 plain Rectangles
// in the same places whose heights a 50 Hz timer on the GUI thread sets from C++, with the
// same moving levels. For each the program counts swapped frames over the measuring time and
// prints frames per second and the process's CPU time (user + system) per second of wall
// time, then the page's CPU over the reference's.
//
// Run under a display, in a private network namespace:
//   scripts/netns-run.sh xvfb-run -a build/<dir>/bench/bench_meter_page [seconds] [analyser|clip] [screenshot.png]
// (QT_QUICK_BACKEND=software for the software scene graph.)
#include "QtGUIComponents/GuiSingletons.h"
#include "QtGUIComponents/QtGUIComponentsRegistration.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotMeterDriver.h"
#include "TWNet/Core/ActionTick.h"
#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/TWNetMessage.h"

#include <QElapsedTimer>
#include <QImage>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {
constexpr int METERS = 64;

// The moving level of a meter: a slow sine between -60 and 0 dB, its phase set by the index.
SWORD LevelAt(long tick, int index)
{
    double const phase = tick * 0.2 + index * 0.37;
    return static_cast<SWORD>(-7680.0 + 7680.0 * std::sin(phase));
}

// Sends its moving level to its subscribers on every action tick.
class cBenchMeterSource : public cNetObject
{
public:
    cBenchMeterSource(char const* name, int index) : cNetObject(name, 1, true), mIndex(index) {}
    ~cBenchMeterSource() override { Unregister(); }

    void ActionTick() override
    {
        ++mTicks;
        cTWNetMessage message(2);
        message.SetDataBufferSWORD(LevelAt(mTicks, mIndex), 0);
        message.mConnectionId = LOCAL_CONNECTION_ID;
        message.mSource = GetHandle();
        message.mDestination = GetHandle();
        message.mMethod = PARAMETER_BASE;
        InformOtherObjects(message);
        mSent.fetch_add(1);
    }

    std::atomic<long> mSent{0};

private:
    int mIndex;
    long mTicks = 0;
};

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

// The two layouts: the clip meters' 8 x 8 grid and the analyser's two rows of 32.
struct sLayout
{
    int columns;
    int width;
    int height;
    int columnSpacing;
    int rowSpacing;
};
constexpr sLayout CLIP_LAYOUT{8, 30, 100, 10, 10};
constexpr sLayout ANALYSER_LAYOUT{32, 18, 160, 4, 6};

QByteArray WindowHead(sLayout const& l)
{
    int const rows = METERS / l.columns;
    return QByteArray(R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import TWDrivers 1.0
import "qrc:/qml/TWQml"
import "qrc:/"

Window {
    width: %W
    height: %H
    color: "black"
    Grid {
        x: 10; y: 10
        columns: %C
        columnSpacing: %CS
        rowSpacing: %RS
        Repeater {
            model: 64
)")
        .replace("%W", QByteArray::number(l.columns * (l.width + l.columnSpacing) - l.columnSpacing + 20))
        .replace("%H", QByteArray::number(rows * (l.height + l.rowSpacing) - l.rowSpacing + 20))
        .replace("%CS", QByteArray::number(l.columnSpacing))
        .replace("%RS", QByteArray::number(l.rowSpacing))
        .replace("%C", QByteArray::number(l.columns));
}

QByteArray const WINDOW_TAIL = "\n        }\n    }\n}\n";

QByteArray PageQml(bool analyser)
{
    sLayout const& l = analyser ? ANALYSER_LAYOUT : CLIP_LAYOUT;
    QByteArray const meter = analyser ? "RTABandMeter" : "ClipMeter";
    return WindowHead(l) + "            " + meter + " {\n                width: " + QByteArray::number(l.width) +
           "; height: " + QByteArray::number(l.height) +
           "\n                driver: QtSignalSlotMeterDriver { netObjectName: \"Bench Meter \" + index }\n"
           "            }" +
           WINDOW_TAIL;
}

// Plain rectangles rising from the bottom of a slot of the meter's size.
QByteArray ReferenceQml(bool analyser)
{
    sLayout const& l = analyser ? ANALYSER_LAYOUT : CLIP_LAYOUT;
    return WindowHead(l) + "            Item {\n                width: " + QByteArray::number(l.width) +
           "; height: " + QByteArray::number(l.height) +
           "\n                Rectangle { objectName: \"bar\"; anchors.bottom: parent.bottom; width: parent.width; "
           "color: \"#20e020\" }\n"
           "            }" +
           WINDOW_TAIL;
}

struct sFigures
{
    double seconds = 0;
    double framesPerSecond = 0;
    double cpuPercent = 0;
};

// Shows the window, lets it settle for a second, then counts frames and CPU for the time.
sFigures Measure(QGuiApplication& app, QQuickWindow* window, double seconds, std::function<void()> const& atStart)
{
    long frames = 0;
    QMetaObject::Connection const counting =
        QObject::connect(window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    window->show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000)
        app.processEvents(QEventLoop::AllEvents, 50);

    long const framesAtStart = frames;
    if (atStart)
        atStart();
    double const cpuAtStart = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(static_cast<int>(seconds * 1000), &app, &QGuiApplication::quit);
    app.exec();
    sFigures f;
    f.seconds = wall.elapsed() / 1000.0;
    f.cpuPercent = 100.0 * (CpuSeconds() - cpuAtStart) / f.seconds;
    f.framesPerSecond = (frames - framesAtStart) / f.seconds;
    QObject::disconnect(counting);
    window->hide();
    return f;
}

QQuickWindow* MakeWindow(QQmlEngine* engine, QByteArray const& qml, QObject** root)
{
    QQmlComponent component(engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/bench/MeterPage.qml")));
    *root = component.create();
    auto* window = qobject_cast<QQuickWindow*>(*root);
    if (!window)
        std::fprintf(stderr, "window did not load: %s\n", qPrintable(component.errorString()));
    return window;
}
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    double const seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
    bool const analyser = argc > 2 && std::strcmp(argv[2], "analyser") == 0;
    char const* const screenshot = argc > 3 ? argv[3] : nullptr;
    sLayout const& layout = analyser ? ANALYSER_LAYOUT : CLIP_LAYOUT;

    QtGUIComponents::RegisterQmlTypes();
    QtGUIComponents::CreateGuiSingletons();
    auto* engine = new QQmlEngine;
    QtGUIComponents::InstallInEngine(*engine);

    // The reference: nothing on the network yet.
    sFigures reference;
    {
        QObject* root = nullptr;
        QQuickWindow* window = MakeWindow(engine, ReferenceQml(analyser), &root);
        if (!window)
            return 1;
        QList<QQuickItem*> bars;
        std::function<void(QQuickItem*)> find = [&](QQuickItem* item) {
            if (item->objectName() == QLatin1String("bar"))
                bars.append(item);
            for (QQuickItem* child : item->childItems())
                find(child);
        };
        find(window->contentItem());
        std::sort(bars.begin(), bars.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->parentItem()->y() != b->parentItem()->y() ? a->parentItem()->y() < b->parentItem()->y()
                                                                : a->parentItem()->x() < b->parentItem()->x();
        });
        long tick = 0;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++tick;
            for (int i = 0; i < bars.size(); ++i)
                bars[i]->setHeight(layout.height * (LevelAt(tick, i) + 15360) / 15360.0);
        });
        timer.start();
        reference = Measure(app, window, seconds, nullptr);
        timer.stop();
        delete root;
    }

    InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, true);
    auto* syscall = new cSyscallThread;
    cActionTickDriver* tick = nullptr;
    std::vector<std::unique_ptr<cBenchMeterSource>> sources;
    {
        cSyscallMessagesPollLocker lock;
        tick = new cActionTickDriver(nullptr);
        for (int i = 0; i < METERS; ++i)
            sources.emplace_back(new cBenchMeterSource(QByteArray("Bench Meter Source ").append(QByteArray::number(i)).constData(), i));
    }
    tick->StartTimer();
    syscall->StartSyscall();
    SyscallSetStartTicks(true);

    QObject* root = nullptr;
    QQuickWindow* window = MakeWindow(engine, PageQml(analyser), &root);
    if (!window)
        return 1;

    for (int i = 0; i < METERS; ++i) {
        QByteArray const source = QByteArray("Bench Meter Source ").append(QByteArray::number(i));
        QByteArray const meter = QByteArray("Bench Meter ").append(QByteArray::number(i));
        cAudioDriver::QueueLink(source.constData(), PARAMETER_BASE, meter.constData(), PARAMETER_BASE, false, false, false);
    }
    for (int wait = 0; wait < 400; ++wait) {
        {
            cSyscallMessagesPollLocker lock;
            if (!gSystemBuilder || !gSystemBuilder->IsBusy())
                break;
        }
        QThread::msleep(5);
    }

    // The meters' drivers, read from the meters' "driver" property.
    long updates = 0;
    QList<cQtSignalSlotMeterDriver*> drivers;
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        if (auto* driver = qobject_cast<cQtSignalSlotMeterDriver*>(item->property("driver").value<QObject*>()))
            drivers.append(driver);
        for (QQuickItem* child : item->childItems())
            collect(child);
    };
    collect(window->contentItem());
    for (cQtSignalSlotMeterDriver* driver : drivers)
        QObject::connect(driver, &cQtSignalSlotMeterDriver::FloatValueChanged, [&updates](float) { ++updates; });

    long updatesAtStart = 0;
    long sentAtStart = 0;
    sFigures const page = Measure(app, window, seconds, [&] {
        updatesAtStart = updates;
        for (auto const& s : sources)
            sentAtStart += s->mSent.load();
    });
    long sent = -sentAtStart;
    for (auto const& s : sources)
        sent += s->mSent.load();
    long const updatesMeasured = updates - updatesAtStart;
    if (screenshot) {
        window->show();
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < 500)
            app.processEvents(QEventLoop::AllEvents, 50);
        window->grabWindow().save(QString::fromLocal8Bit(screenshot));
    }

    bool const software = window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    std::printf("%s: %d meters (%d drivers found), %s scene graph, %.1f s each\n",
                analyser ? "analyser page" : "meter page", METERS, static_cast<int>(drivers.size()),
                software ? "software" : "OpenGL", page.seconds);
    std::printf("reference (64 plain rectangles, heights set by a 50 Hz timer): %.1f frames/s, CPU %.1f %% of one core\n",
                reference.framesPerSecond, reference.cpuPercent);
    std::printf("meters: %.1f frames/s, CPU %.1f %% of one core\n", page.framesPerSecond, page.cpuPercent);
    std::printf("levels sent: %.0f/s (%.1f Hz per meter), driver level changes: %.0f/s\n",
                sent / page.seconds, sent / page.seconds / METERS, updatesMeasured / page.seconds);
    std::printf("ratio meters / reference: CPU %.2f, frames %.2f\n",
                reference.cpuPercent > 0 ? page.cpuPercent / reference.cpuPercent : 0.0,
                reference.framesPerSecond > 0 ? page.framesPerSecond / reference.framesPerSecond : 0.0);

    delete root;
    delete engine;
    SyscallSetStartTicks(false);
    {
        cSyscallMessagesPollLocker lock;
        sources.clear();
    }
    delete tick;
    delete syscall;
    UninitialiseSyscall();
    return 0;
}
