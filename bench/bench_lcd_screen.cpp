// Cost of one update of a controller strip's simulated LCD: the unit's screen manager sets a
// value, the screen object decodes it, the driver hands it to the GUI thread and the screen is
// painted afresh at the simulator's size. Also the painting alone, for the full screen with
// every area in use.
#include "SystemManager/IPController/LCDScreenItem.h"
#include "SystemManager/IPController/QtSignalSlotLCDScreenDriver.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrLCDScreenManager.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <memory>

namespace
{
QSize const kSize(160, 120);

void Pump()
{
    cSyscallMessagesPollLocker lock;
    gRegistryRouter->SyscallPoll();
}

struct sScreen
{
    sScreen()
    {
        InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, false);
        gRegistryRouter->SetSyscallPollCanRun(true);
        {
            cSyscallMessagesPollLocker lock;
            mManager = std::make_unique<cIPCtlrLCDScreenManager>("RP6 Manager 01 LCD Screen Manager 01");
            mDriver = std::make_unique<cQtSignalSlotLCDScreenDriver>("Simulated LCD Screen 01");
            mManager->LinkToLCDScreen("Simulated LCD Screen 01");
        }
        for (int i = 0; i < 100 && gSystemBuilder && gSystemBuilder->IsBusy(); ++i)
            Pump();
        Pump();
        {
            cSyscallMessagesPollLocker lock;
            mManager->SetLCDChannelColour(3);
            mManager->SetNorthWidget(LCD_NORTH_BUTTON, "Mute", 1, 1);
            mManager->SetMidAreaText1("Lectern Mic");
            mManager->SetMidAreaText2("-12.5dB");
            mManager->SetEastWidgetType(LCD_EAST_FADER_AND_METER);
            mManager->SetEastWidgetFaderValue(200);
            mManager->SetSouthWidget(LCD_SOUTH_PAN_BAR, 0, "", 0, 0);
            mManager->SetSouthPanWidgetValue(-40);
        }
        Pump();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        mItem.setSize(kSize);
        mItem.setDriver(mDriver.get());
    }
    ~sScreen()
    {
        mItem.setDriver(nullptr);
        {
            cSyscallMessagesPollLocker lock;
            mDriver.reset();
            mManager.reset();
        }
        UninitialiseSyscall();
    }
    std::unique_ptr<cIPCtlrLCDScreenManager> mManager;
    std::unique_ptr<cQtSignalSlotLCDScreenDriver> mDriver;
    cLCDScreenItem mItem;
};

void Redraw(cLCDScreenItem& item, QImage& image)
{
    image.fill(Qt::transparent);
    QPainter painter(&image);
    item.paint(&painter);
}

// A meter update from the unit, as arrives many times a second, and the redraw it causes.
void MeterUpdateAndRedraw(benchmark::State& state)
{
    sScreen screen;
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    UBYTE level = 0;
    for (auto _ : state)
    {
        {
            cSyscallMessagesPollLocker lock;
            screen.mManager->SetEastWidgetMeterUpdate(level += 37);
        }
        Pump();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        Redraw(screen.mItem, image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(MeterUpdateAndRedraw)->Unit(benchmark::kMicrosecond);

// A text update (the middle line, the largest text) and the redraw.
void TextUpdateAndRedraw(benchmark::State& state)
{
    sScreen screen;
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    char const* const texts[] = {"-12.5dB", "-3.0dB"};
    int i = 0;
    for (auto _ : state)
    {
        {
            cSyscallMessagesPollLocker lock;
            screen.mManager->SetMidAreaText2(texts[++i & 1]);
        }
        Pump();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        Redraw(screen.mItem, image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(TextUpdateAndRedraw)->Unit(benchmark::kMicrosecond);

// The painting alone.
void RedrawOnly(benchmark::State& state)
{
    sScreen screen;
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
    {
        Redraw(screen.mItem, image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(RedrawOnly)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
