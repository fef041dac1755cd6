// Switch images are drawn once per size and style and shared: building many switches of a few
// sizes and styles through the image cache, against drawing every switch's images anew (the
// project factory here paints with the uncached push-button painter, so "anew" really paints).
// The draws counter is the project factory's drawings per built switch.
#include "QtGUIComponents/BasicGraphicsFactory.h"
#include "QtGUIComponents/BasicSwitchImageFactory.h"
#include "QtGUIComponents/Widgets/FontManager.h"
#include "QtGUIComponents/Widgets/Switches/SwitchImageFactory.h"
#include "QtGUIComponents/Widgets/Switches/SwitchWidget.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace
{
// The basic factory's set, each image painted afresh.
class cPaintingSwitchImageFactory : public cBasicSwitchImageFactory
{
public:
    cSwitchImages* GetSwitchImages(QSize size, QString style) override
    {
        ++mDraws;
        UBYTE const states = GetDefaultNumberOfSwitchStates(style);
        auto* images = new cSwitchImages(states);
        for (int state = 0; state < states; ++state) {
            QString const text = state == 0 ? style + " *OFF*" : style + QString(" *State:%1*").arg(state);
            images->SetPixmap(state, cSwitchImages::DISPLAY_UP, cBasicGraphicsFactory::ButtonPixmap::GetPixmap(size, text));
            images->SetPixmap(state, cSwitchImages::DISPLAY_DOWN,
                              cBasicGraphicsFactory::ButtonPixmap::GetPixmap(size, text + "DOWN*"));
            images->SetPixmap(state, cSwitchImages::DISPLAY_DISABLED,
                              cBasicGraphicsFactory::ButtonPixmap::GetPixmap(size, text + "DISABLED*"));
        }
        return images;
    }
    long mDraws = 0;
};

cPaintingSwitchImageFactory* gPainter = nullptr;

QSize const kSizes[] = {{40, 20}, {60, 30}, {100, 40}};
char const* const kStyles[] = {"BASIC_GREEN_RECT_BUTTON", "BASIC_RED_RECT_BUTTON", "BASIC_BLUE_RECT_BUTTON"};

// Builds N switches in a window, sizes and styles in turn, and destroys them.
void BuildSwitches(benchmark::State& state, bool cached)
{
    int const n = static_cast<int>(state.range(0));
    QWidget window;
    window.resize(400, 400);
    long builds = 0;
    gPainter->mDraws = 0;
    for (auto _ : state) {
        cSwitchImageFactory::DeleteInstance();  // every round starts with an empty cache
        std::vector<cSwitchWidget*> switches;
        switches.reserve(n);
        for (int i = 0; i < n; ++i) {
            if (!cached)
                cSwitchImageFactory::Instance()->ClearCache();
            auto* s = new cSwitchWidget(&window);
            s->resize(kSizes[i % 3]);
            s->SetStyle(kStyles[(i / 3) % 3]);
            benchmark::DoNotOptimize(s->GetSwitchImages());
            switches.push_back(s);
        }
        for (auto* s : switches)
            delete s;
        builds += n;
    }
    state.counters["draws"] = benchmark::Counter(double(gPainter->mDraws) / double(std::max(1L, builds / n)));
    state.counters["switches"] = n;
    state.SetItemsProcessed(builds);
}

double Min(std::vector<double> const& v) { return *std::min_element(v.begin(), v.end()); }
double Max(std::vector<double> const& v) { return *std::max_element(v.begin(), v.end()); }
} // namespace

BENCHMARK_CAPTURE(BuildSwitches, cached, true)
    ->Arg(90)
    ->Arg(900)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Min)
    ->ComputeStatistics("max", Max);
BENCHMARK_CAPTURE(BuildSwitches, drawn_anew, false)
    ->Arg(90)
    ->Arg(900)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Min)
    ->ComputeStatistics("max", Max);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    cFontManager::Init(1.0f);
    cPaintingSwitchImageFactory painter;
    gPainter = &painter;
    gProjectSwitchImageFactory = &painter;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    cSwitchImageFactory::DeleteInstance();
    gProjectSwitchImageFactory = nullptr;
    return 0;
}
