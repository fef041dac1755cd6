// Cost per image of the main control families at the sizes the pages show: painted afresh
// (what the first request for a size and style pays), and served from the image cache
// through the "graphicsfactory" provider (every later request), alone and from four threads.
#include "QtGUIComponents/BasicGraphicsFactory.h"
#include "QtGUIComponents/Widgets/FontManager.h"
#include "QtGUIComponents/Widgets/GraphicsFactoryInterface.h"
#include "QtGUIComponents/Widgets/QMLFactoryImageProvider.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace
{
using tPainter = QImage (*)(QSize, QString);
using F = cBasicGraphicsFactory;

// One row feeds both benchmarks of a family. The two texts are kept apart because the provider's
// style can carry a prefix the painter does not take: the button row asks the provider for
// BUTTON_BASIC_RED_RECT_BUTTON and the painter for BASIC_RED_RECT_BUTTON.
struct sFamily
{
    char const* mName;
    tPainter mPainter;
    QSize mSize;
    char const* mPainterText;   // what the painter gets
    char const* mProviderStyle; // what QML asks for
};

// RegisterAll picks rows 0 and 8 by index for the threaded runs, so a row inserted before them
// changes what those runs measure.
sFamily const kFamilies[] = {
    {"meter_12x200", &F::ScaledMeter::GetPixmap, {12, 200}, "METER_STYLE_DEFAULT Min:**-28159** Max:**7168**_ACTIVE",
     "METER_STYLE_DEFAULT Min:**-28159** Max:**7168**_ACTIVE"},
    {"meter_numerical_16x200", &F::ScaledMeter::GetPixmap, {16, 200},
     "METER_STYLE_DEFAULT NUMERICAL_SCALE Min:**-28159** Max:**7168**_ACTIVE",
     "METER_STYLE_DEFAULT NUMERICAL_SCALE Min:**-28159** Max:**7168**_ACTIVE"},
    {"meter_stereo_8x200", &F::ScaledStereoMeter::GetPixmap, {8, 200},
     "METER_STEREO_STYLE_DEFAULT NUMERICAL_SCALE RIGHT Min:**-28159** Max:**7168**",
     "METER_STEREO_STYLE_DEFAULT NUMERICAL_SCALE RIGHT Min:**-28159** Max:**7168**"},
    {"meter_scale_30x200", &F::SeparateMeterScale::GetPixmap, {30, 200}, "METER_SCALE Min:**-28159** Max:**7168**",
     "METER_SCALE Min:**-28159** Max:**7168**"},
    {"fader_knob_40x70", &F::FaderKnob::GetPixmap, {40, 70}, "FADER_STYLE_DEFAULT KNOB", "FADER_STYLE_DEFAULT KNOB"},
    {"fader_background_29x218", &F::FaderBackground::GetPixmap, {29, 218}, "FADER_STYLE_DEFAULT BACKGROUND",
     "FADER_STYLE_DEFAULT BACKGROUND"},
    {"editor_fader_scale_60x300", &F::FaderBackground::GetPixmap, {60, 300},
     "FADER_STYLE_EDITOR_FADER SCALE**1**x**20** BACKGROUND", "FADER_STYLE_EDITOR_FADER SCALE**1**x**20** BACKGROUND"},
    {"button_100x40", &F::ButtonPixmap::GetPixmap, {100, 40}, "BASIC_RED_RECT_BUTTON*ON**UP*",
     "BUTTON_BASIC_RED_RECT_BUTTON*ON**UP*"},
    {"panel_400x300", &F::Panel::GetPixmap, {400, 300}, "PANEL_MAIN", "PANEL_MAIN"},
    {"panel_1024x600", &F::Panel::GetPixmap, {1024, 600}, "PANEL_MAIN_NORTH", "PANEL_MAIN_NORTH"},
};

// Calls the painter directly, past the provider. The text is converted before the loop, so its
// cost stays out of the result.
void Paint(benchmark::State& state, sFamily const& family)
{
    QString const text = QString::fromLatin1(family.mPainterText);
    for (auto _ : state)
    {
        QImage image = family.mPainter(family.mSize, text);
        benchmark::DoNotOptimize(image);
    }
}

void CacheHit(benchmark::State& state, sFamily const& family)
{
    // Shared by every family and thread, so the threaded runs contend for one provider. The
    // language makes its first construction safe when four threads arrive together.
    static cQMLFactoryImageProvider provider;
    QString const style = QString::fromLatin1(family.mProviderStyle);
    QSize reported;
    // Runs before the timed loop. With four threads each makes this request, and the library
    // starts their loops together, so no first painting is timed.
    provider.requestImage(style, &reported, family.mSize);  // paints and stores once
    for (auto _ : state)
    {
        QImage image = provider.requestImage(style, &reported, family.mSize);
        benchmark::DoNotOptimize(image);
    }
}

void RegisterAll()
{
    for (sFamily const& f : kFamilies)
    {
        benchmark::RegisterBenchmark((std::string("Paint/") + f.mName).c_str(), Paint, f);
        benchmark::RegisterBenchmark((std::string("ProviderCacheHit/") + f.mName).c_str(), CacheHit, f);
    }
    // Row 0 is the 12x200 meter and row 8 the 400x300 panel: a small image and a large one. Wall
    // time is used so that waiting between threads counts, which CPU time would hide.
    for (sFamily const* f : {&kFamilies[0], &kFamilies[8]})
        benchmark::RegisterBenchmark((std::string("ProviderCacheHit4Threads/") + f->mName).c_str(), CacheHit, *f)
            ->Threads(4)
            ->UseRealTime();
}
} // namespace

int main(int argc, char** argv)
{
    // Must precede the application object, which picks its platform plugin when constructed. It
    // replaces a value set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Comes after the application object, which Qt's font classes need.
    cFontManager::Init(1.0f);
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
