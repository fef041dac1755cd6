// Cost of redrawing a controller simulator when the unit updates one of its LCD screens: an
// offline ZRX-16 built here, the simulator of its first RP6 slot linked with the unit's slot
// manager, and the whole controller face (IPCSim.qml, six strips with their keys, screens and
// rotaries, the layer keys) in a window of its own. One iteration: the unit's screen manager
// of strip 1 sets a value, the message reaches the simulator's screen driver, the change is
// handed to the GUI thread and the window renders a frame. Side by side with it:
//   - the same frame with nothing changed (what a frame of the face costs by itself);
//   - one screen alone updated and painted at the simulator's size (bench_lcd_screen's own
//     figures, the screen without the face around it).
// Run inside scripts/netns-run.sh (the offline unit binds the unit's ports).
#include "BenchSupport.h"
#include "OfflineBenchUnit.h"

#include "QtGUIComponents/GuiSingletons.h"
#include "QtGUIComponents/QtGUIComponentsRegistration.h"
#include "SystemManager/IPController/IPCPopoutManager.h"
#include "SystemManager/IPController/LCDScreenItem.h"
#include "SystemManager/SystemManagerRegistration.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrLCDScreenManager.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManager.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace
{
char const* const FACE = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/"
Window {
    width: face.width + 20; height: face.height + 20
    visible: true
    color: "black"
    property alias face: face
    IPCSim { id: face; x: 10; y: 10 }
}
)";

struct sSimulator
{
    sSimulator()
    {
        mUnit = std::make_unique<nBench::cOfflineBenchUnit>(nZRXUnitType::ZRX_16_DUNMOLE, "Bench Simulator Peer");
        mPopouts = std::make_unique<cIPCPopoutManager>("", nullptr);
        mSimulator = mPopouts->addIPSimulator(0, nSystemManagerControllers::RP_6_TYPE);
        for (int round = 0; round < 100000 && gSystemBuilder->IsBusy(); ++round)
            nBench::Pump();
        {
            cSyscallMessagesPollLocker lock;
            UWORD const handle = gRegistryRouter->FindHandle("RP6 Manager 01");
            mManager = dynamic_cast<cIPCtlrManager*>(gRegistryRouter->GetObject(handle));
            if (mManager) {
                mScreen = mManager->ScreenManager(1);
                mScreen->SetLCDChannelColour(3);
                mScreen->SetNorthWidget(LCD_NORTH_BUTTON, "Mute", 1, 1);
                mScreen->SetMidAreaText1("Lectern");
                mScreen->SetMidAreaText2("-12.5dB");
                mScreen->SetEastWidgetType(LCD_EAST_FADER_AND_METER);
                mScreen->SetEastWidgetFaderValue(200);
            }
        }
        nBench::Pump();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);

        mEngine = std::make_unique<QQmlEngine>();
        mEngine->addImportPath(QStringLiteral("qrc:/"));
        mEngine->addImportPath(QStringLiteral("qrc:/BrindletComponents"));
        mEngine->addImportPath(QStringLiteral("qrc:/qml/TWQml"));
        QtGUIComponents::InstallInEngine(*mEngine);
        QQmlComponent component(mEngine.get());
        component.setData(FACE, QUrl(QStringLiteral("qrc:/bench/ControllerSim.qml")));
        mWindow.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!mWindow || !mManager) {
            std::fprintf(stderr, "no simulator face or no RP6 manager: %s\n", qPrintable(component.errorString()));
            std::exit(1);
        }
        mWindow->property("face").value<QObject*>()->setProperty("simBackend",
                                                                 QVariant::fromValue<QObject*>(mSimulator));
        Frame();
    }
    ~sSimulator()
    {
        mWindow.reset();
        mEngine.reset();
        mPopouts.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mUnit.reset();
    }
    // The unit's message delivered, the driver's change handed over, one frame rendered.
    QImage Frame()
    {
        nBench::Pump();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        return mWindow->grabWindow();
    }

    std::unique_ptr<nBench::cOfflineBenchUnit> mUnit;
    std::unique_ptr<cIPCPopoutManager> mPopouts;
    cIPCSimulatorBackend* mSimulator = nullptr;
    cIPCtlrManager* mManager = nullptr;
    cIPCtlrLCDScreenManager* mScreen = nullptr;
    std::unique_ptr<QQmlEngine> mEngine;
    std::unique_ptr<QQuickWindow> mWindow;
};

sSimulator* gSimulator = nullptr;

// A text of the screen (the middle line, the largest) and the frame of the whole face.
void SimulatorTextUpdateAndFrame(benchmark::State& state)
{
    char const* const texts[] = {"-12.5dB", "-3.0dB"};
    int i = 0;
    for (auto _ : state) {
        {
            cSyscallMessagesPollLocker lock;
            gSimulator->mScreen->SetMidAreaText2(texts[++i & 1]);
        }
        QImage const frame = gSimulator->Frame();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(SimulatorTextUpdateAndFrame)->Unit(benchmark::kMicrosecond);

// A meter update, as arrives many times a second, and the frame.
void SimulatorMeterUpdateAndFrame(benchmark::State& state)
{
    UBYTE level = 0;
    for (auto _ : state) {
        {
            cSyscallMessagesPollLocker lock;
            gSimulator->mScreen->SetEastWidgetMeterUpdate(level += 37);
        }
        QImage const frame = gSimulator->Frame();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(SimulatorMeterUpdateAndFrame)->Unit(benchmark::kMicrosecond);

// Reference: the frame of the face with nothing changed.
void SimulatorFrameOnly(benchmark::State& state)
{
    for (auto _ : state) {
        QImage const frame = gSimulator->mWindow->grabWindow();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(SimulatorFrameOnly)->Unit(benchmark::kMicrosecond);

// Reference: the one screen's own redraw at the simulator's size, without the face.
void ScreenPaintOnly(benchmark::State& state)
{
    cQtSignalSlotLCDScreenDriver* driver = gSimulator->mSimulator->strips()->at(1)->screenDriver();
    QImage image(QSize(60, 60), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        cLCDScreenItem::PaintScreen(painter, QSizeF(60, 60), driver->State());
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(ScreenPaintOnly)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    RegisterMetaTypes();
    QtGUIComponents::CreateGuiSingletons(1.0f);
    benchmark::Initialize(&argc, argv);
    {
        sSimulator simulator;
        gSimulator = &simulator;
        benchmark::RunSpecifiedBenchmarks();
        gSimulator = nullptr;
    }
    return 0;
}
