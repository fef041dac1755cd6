// One graphic-EQ fader move from the fader word to the redrawn response curve, in this
// process: the unit's band-interaction correction of the 28 bands (three sweeps) and the
// design of every band whose corrected gain moved, the new words handed to a coefficient
// driver as the band records are, and the response graph's pass (the sum of the 28 biquad
// magnitudes per pixel column of a 700 x 150 graph, the simplified curve and its painter
// path) run by the event loop. Also the two halves alone, and a whole-EQ recall (every band
// changed at once, one pass).
//
//   QT_QPA_PLATFORM=offscreen build/<dir>/bench/bench_geq_curve
#include "SystemManager/ProcessingPages/GEQDriverInterface.h"
#include "SystemManager/ProcessingPages/GEQGraphBackend.h"
#include "UnitFirmware/Core/Processing/GraphicEqCorrection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <array>
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

namespace
{

// Hands the band words on as the coefficient driver does with the unit's band records.
class cBenchGEQDriver : public cGEQDriverInterface
{
public:
    bool IsBypassed() override { return false; }
    sGEQBandData GetBandData(UBYTE band) override { return band < 28 ? mBands[band] : sGEQBandData{}; }
    void WriteBypassed(bool) override {}
    void WriteBandData(UBYTE band, SLONG a0, SLONG a1, SLONG a2, SLONG b1, SLONG b2) override
    {
        if (band >= 28)
            return;
        mBands[band] = sGEQBandData{a0, a1, a2, b1, b2};
        emit BandDataChanged(band, a0, a1, a2, b1, b2);
    }
    void RequestRedraw() override { emit RedrawRequested(); }
    void Words(int band, sBiquadWords const& w) { WriteBandData(UBYTE(band), w.b0, w.b1, w.b2, w.a1, w.a2); }

private:
    std::array<sGEQBandData, 28> mBands{};
};

struct sRig {
    cGraphicEqCorrection correction;
    cBenchGEQDriver driver;
    cGEQGraphBackend graph;
    UWORD faders[28];
    int designed = 0;

    sRig()
    {
        for (UWORD& f : faders)
            f = 32768;
        graph.setWidth(700);
        graph.setHeight(150);
        graph.setGraphMinFreq(24.4);
        graph.setGraphMaxFreq(28000);
        graph.setDriver(&driver);
        for (int band = 0; band < 28; ++band)
            correction.MarkChanged(band);
        Correct();
        Settle();
    }
    void Correct()
    {
        correction.ModifyGainsForCombinationalGainReduction(faders, 0);
        correction.CalculateNewCoeffs([this](int band, sBiquadWords const& w) {
            ++designed;
            driver.Words(band, w);
        });
    }
    // Runs the event loop until the graph's pass has run.
    void Settle()
    {
        while (graph.EvaluationPending())
            QCoreApplication::processEvents();
    }
    // The fader of band k to a new word (alternating up and down so every move changes it).
    void Move(int band, UWORD word)
    {
        faders[band] = word;
        correction.MarkChanged(band);
    }
};

// Made on first use, gone before the application object.
std::unique_ptr<sRig> gRig;
sRig& Rig()
{
    if (!gRig)
        gRig = std::make_unique<sRig>();
    return *gRig;
}

// The whole chain per move: fader word, correction, designs, band data, curve pass.
void FaderMoveToCurve(benchmark::State& state)
{
    sRig& rig = Rig();
    int band = 0;
    int step = 0;
    rig.designed = 0;
    for (auto _ : state) {
        band = (band + 5) % 28;
        ++step;
        rig.Move(band, UWORD(32768 + ((step & 1) ? 1 : -1) * (256 + (step % 40) * 64)));
        rig.Correct();
        rig.Settle();
    }
    state.counters["bands_designed_per_move"] = benchmark::Counter(double(rig.designed) / double(state.iterations()));
}
BENCHMARK(FaderMoveToCurve)->Unit(benchmark::kMicrosecond);

// The correction and the designs alone (what the unit computes for one move).
void FaderMoveCorrectionOnly(benchmark::State& state)
{
    cGraphicEqCorrection correction;
    UWORD faders[28];
    for (UWORD& f : faders)
        f = 32768;
    int band = 0, step = 0;
    for (auto _ : state) {
        band = (band + 5) % 28;
        ++step;
        faders[band] = UWORD(32768 + ((step & 1) ? 1 : -1) * (256 + (step % 40) * 64));
        correction.MarkChanged(band);
        correction.ModifyGainsForCombinationalGainReduction(faders, 0);
        int designed = 0;
        correction.CalculateNewCoeffs([&designed](int, sBiquadWords const&) { ++designed; });
        benchmark::DoNotOptimize(designed);
    }
}
BENCHMARK(FaderMoveCorrectionOnly)->Unit(benchmark::kMicrosecond);

// The curve pass alone for one band changed, and for all 28 changed at once (a recall).
void CurvePass(benchmark::State& state)
{
    sRig& rig = Rig();
    int const changed = int(state.range(0));
    int step = 0;
    for (auto _ : state) {
        ++step;
        for (int band = 0; band < changed; ++band) {
            sGEQBandData d = rig.driver.GetBandData(UBYTE(band));
            // A tiny change of a0, so the band counts as changed and its magnitude is redone.
            rig.driver.WriteBandData(UBYTE(band), d.a0 + ((step & 1) ? 1 : -1), d.a1, d.a2, d.b1, d.b2);
        }
        rig.Settle();
    }
}
BENCHMARK(CurvePass)->Arg(1)->Arg(28)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gRig.reset();
    return 0;
}
