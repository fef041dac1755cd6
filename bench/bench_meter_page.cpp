// Frame rate and CPU use of a page of 64 TWQml meters fed at 50 Hz through meter drivers.
//
// The page is a window of 64 clip meters (the meter clip item over a colour column), each on
// a QML-made meter driver whose network object is linked to a source object of its own. With
// "analyser" the page is 64 of the analyser page's band meters instead (RTABandMeter.qml: the
// level in three colours over a dark slot and the held peak), two rows of 32 as the analyser
// page's left and right rows stand. The
// sources sit on the action tick's scan list and send a new level every 20 ms tick, so the
// levels travel as the program's do: message-poll thread, router, the driver's network object
// with its ballistics, a queued signal to the GUI thread, the meter binding, the scene graph.
// The program counts swapped frames and driver updates over the measuring time and prints
// frames per second and the process's CPU time (user + system) per second of wall time.
//
// Run under a display, in a private network namespace:
//   scripts/netns-run.sh xvfb-run -a build/<dir>/bench/bench_meter_page [seconds] [analyser]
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
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>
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

// Sends a moving level (a slow sine between -60 and 0 dB, its phase set by the index) to its
// subscribers on every action tick.
class cBenchMeterSource : public cNetObject
{
public:
    cBenchMeterSource(char const* name, int index) : cNetObject(name, 1, true), mIndex(index) {}
    ~cBenchMeterSource() override { Unregister(); }

    void ActionTick() override
    {
        ++mTicks;
        double const phase = mTicks * 0.2 + mIndex * 0.37;
        SWORD const level = static_cast<SWORD>(-7680.0 + 7680.0 * std::sin(phase));
        cTWNetMessage message(2);
        message.SetDataBufferSWORD(level, 0);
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

char const* const PAGE = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import TWDrivers 1.0
import "qrc:/qml/TWQml"

Window {
    width: 8 * 40 + 20
    height: 8 * 110 + 20
    color: "black"
    Grid {
        x: 10; y: 10
        columns: 8
        spacing: 10
        Repeater {
            model: 64
            ClipMeter {
                width: 30; height: 100
                driver: QtSignalSlotMeterDriver { netObjectName: "Bench Meter " + index }
            }
        }
    }
}
)";

char const* const ANALYSER_PAGE = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import TWDrivers 1.0
import "qrc:/"

Window {
    width: 32 * 22 + 20
    height: 2 * 166 + 20
    color: "black"
    Grid {
        x: 10; y: 10
        columns: 32
        columnSpacing: 4
        rowSpacing: 6
        Repeater {
            model: 64
            RTABandMeter {
                width: 18; height: 160
                driver: QtSignalSlotMeterDriver { netObjectName: "Bench Meter " + index }
            }
        }
    }
}
)";
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    double const seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
    bool const analyser = argc > 2 && std::strcmp(argv[2], "analyser") == 0;

    QtGUIComponents::RegisterQmlTypes();
    QtGUIComponents::CreateGuiSingletons();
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

    auto* engine = new QQmlEngine;
    QtGUIComponents::InstallInEngine(*engine);
    QQmlComponent component(engine);
    component.setData(analyser ? ANALYSER_PAGE : PAGE, QUrl(QStringLiteral("qrc:/bench/MeterPage.qml")));
    QObject* root = component.create();
    auto* window = qobject_cast<QQuickWindow*>(root);
    if (!window) {
        std::fprintf(stderr, "meter page did not load: %s\n", qPrintable(component.errorString()));
        return 1;
    }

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

    long frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    window->show();

    // Settle for a second, then measure.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000)
        app.processEvents(QEventLoop::AllEvents, 50);

    long const framesAtStart = frames;
    long const updatesAtStart = updates;
    long sentAtStart = 0;
    for (auto const& s : sources)
        sentAtStart += s->mSent.load();
    double const cpuAtStart = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(static_cast<int>(seconds * 1000), &app, &QGuiApplication::quit);
    app.exec();
    double const elapsed = wall.elapsed() / 1000.0;
    double const cpu = CpuSeconds() - cpuAtStart;
    long sent = -sentAtStart;
    for (auto const& s : sources)
        sent += s->mSent.load();

    std::printf("%s: %d meters (%d drivers found), %s scene graph, %.1f s\n",
                analyser ? "analyser page" : "meter page", METERS,
                static_cast<int>(drivers.size()),
                window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software ? "software" : "OpenGL",
                elapsed);
    std::printf("frames: %ld, %.1f frames/s\n", frames - framesAtStart, (frames - framesAtStart) / elapsed);
    std::printf("levels sent: %.0f/s (%.1f Hz per meter), driver updates on the GUI thread: %.0f/s\n", sent / elapsed,
                sent / elapsed / METERS, (updates - updatesAtStart) / elapsed);
    std::printf("CPU: %.2f s in %.2f s wall (%.0f %% of one core)\n", cpu, elapsed, 100.0 * cpu / elapsed);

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
