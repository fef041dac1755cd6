// Cost of one control image at the sizes the pages show, painted afresh and served from the
// image cache: push buttons, panels, tabs, fader knob and editor fader background, rotary, LED.
#include "QtGUIComponents/BasicGraphicsFactory.h"
#include "QtGUIComponents/Widgets/FontManager.h"
#include "QtGUIComponents/Widgets/GraphicsFactoryInterface.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace
{
using tPainter = QImage (*)(QSize, QString);
using F = cBasicGraphicsFactory;

// Times one painter call per iteration. The QImage is made and destroyed inside the loop, so its
// allocation and release count towards the figure.
void Paint(benchmark::State& state, tPainter painter, QSize size, char const* style)
{
    // Converted once, ahead of the timed loop; each call then only shares the string's data when
    // it is passed by value.
    QString const text = QString::fromLatin1(style);
    for (auto _ : state)
    {
        QImage image = painter(size, text);
        // Keeps the compiler from dropping an image that nothing reads.
        benchmark::DoNotOptimize(image);
    }
}

void CachedButton(benchmark::State& state)
{
    auto* cache = cGraphicsFactoryInterface<cBasicGraphicsFactory>::Instance();
    QString const style = QStringLiteral("BASIC_RED_RECT_BUTTON*ON**UP*");
    // Requested once untimed with the loop's size and style, so the first painting stays out of
    // the measured iterations.
    cache->GetButtonPixmap(QSize(100, 40), style);
    for (auto _ : state)
    {
        QImage image = cache->GetButtonPixmap(QSize(100, 40), style);
        benchmark::DoNotOptimize(image);
    }
}

void CachedPanel(benchmark::State& state)
{
    auto* cache = cGraphicsFactoryInterface<cBasicGraphicsFactory>::Instance();
    QString const style = QStringLiteral("PANEL_TITLE");
    cache->GetPanel(QSize(400, 300), style);
    for (auto _ : state)
    {
        QImage image = cache->GetPanel(QSize(400, 300), style);
        benchmark::DoNotOptimize(image);
    }
}
} // namespace

// Registration runs during static initialisation, before main has made the application. The
// captured arguments are therefore plain values, and no painter is called until the benchmarks
// run.
BENCHMARK_CAPTURE(Paint, button_100x40_on, &F::ButtonPixmap::GetPixmap, QSize(100, 40), "BASIC_RED_RECT_BUTTON*ON**UP*");
BENCHMARK_CAPTURE(Paint, button_100x40_down, &F::ButtonPixmap::GetPixmap, QSize(100, 40), "BASIC_RED_RECT_BUTTON*ON**DOWN*");
BENCHMARK_CAPTURE(Paint, button_100x40_disabled, &F::ButtonPixmap::GetPixmap, QSize(100, 40), "BASIC_RED_RECT_BUTTON*DISABLED*");
BENCHMARK_CAPTURE(Paint, panel_400x300, &F::Panel::GetPixmap, QSize(400, 300), "PANEL_DEFAULT");
// Same size as the panel above, so the two differ only by style.
BENCHMARK_CAPTURE(Paint, panel_400x300_title, &F::Panel::GetPixmap, QSize(400, 300), "PANEL_TITLE");
BENCHMARK_CAPTURE(Paint, panel_1024x600_main_north, &F::Panel::GetPixmap, QSize(1024, 600), "PANEL_MAIN_NORTH");
BENCHMARK_CAPTURE(Paint, tab_120x32, &F::TabBackground::GetPixmap, QSize(120, 32), "TAB_INACTIVE_TOP_EDGE");
BENCHMARK_CAPTURE(Paint, fader_knob_20x40, &F::FaderKnob::GetPixmap, QSize(20, 40), "FADER_STYLE_DEFAULT KNOB");
BENCHMARK_CAPTURE(Paint, fader_background_29x218, &F::FaderBackground::GetPixmap, QSize(29, 218), "FADER_STYLE_DEFAULT BACKGROUND");
BENCHMARK_CAPTURE(Paint, editor_fader_scale_60x300, &F::FaderBackground::GetPixmap, QSize(60, 300),
                  "FADER_STYLE_EDITOR_FADER SCALE**1**x**20** BACKGROUND");
BENCHMARK_CAPTURE(Paint, rotary_74x74, &F::Rotary::GetPixmap, QSize(74, 74), "ROTARY*GLOW*GREY*ON*");
BENCHMARK_CAPTURE(Paint, led_20x20, &F::LED::GetPixmap, QSize(20, 20), "LED RED*ON*");
// Compares with button_100x40_on, which paints the same size and style; CachedPanel pairs with
// panel_400x300_title likewise.
BENCHMARK(CachedButton);
BENCHMARK(CachedPanel);

int main(int argc, char** argv)
{
    // Must precede the QGuiApplication, which picks its platform plugin on construction; replaces
    // any value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Follows the application, which Qt's font classes need, and precedes the first painting.
    cFontManager::Init(1.0f);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
