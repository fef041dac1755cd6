// The EQ designs the unit computes on the message-poll thread: one PEQ band's coefficient
// words for each filter type (frequency and Q held to the type's ranges, the design, the
// usability check and the words, as the PEQ intermediate runs it for a band change), one
// crossover band, and one graphic-EQ correction of 28 bands in three sweeps with the design
// of every band whose corrected gain moved, as the graphic EQ runs it on its 20 ms tick.
#include "UnitFirmware/Core/Processing/BiquadFunctions.h"
#include "UnitFirmware/Core/Processing/GraphicEqCorrection.h"

#include <benchmark/benchmark.h>

namespace {

char const* const TYPE_NAMES[] = {"bell",          "constant-Q bell", "LF shelf",       "HF shelf",
                                  "LP Butterworth 12", "LP Butterworth 18", "LP Butterworth 24", "LP LR 12",
                                  "LP LR 24",      "LP 1st order",    "HP Butterworth 12", "HP Butterworth 18",
                                  "HP Butterworth 24", "HP LR 12",    "HP LR 24",       "HP 1st order",
                                  "notch"};

void PEQBandDesign(benchmark::State& state)
{
    int const type = int(state.range(0));
    state.SetLabel(TYPE_NAMES[type]);
    cBiquadFunctions const designs;
    sBiquadWords words;
    // The frequency moves every iteration, as a page's drag does.
    UWORD frequency = 30000;
    int band = 2;
    for (auto _ : state) {
        frequency = UWORD(frequency == 40000 ? 30000 : frequency + 1);
        band ^= 1;
        bool const ok = designs.PEQBandWords(band, type, 6 * 256, frequency, 512, words);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(words);
    }
}
BENCHMARK(PEQBandDesign)->DenseRange(nPEQ::PEQ_BELL, nPEQ::PEQ_NOTCH);

void XOverBandDesign(benchmark::State& state)
{
    cBiquadFunctions const designs;
    sBiquadWords words;
    UWORD frequency = 30000;
    int band = 6;
    for (auto _ : state) {
        frequency = UWORD(frequency == 40000 ? 30000 : frequency + 1);
        band ^= 1;
        bool const ok = designs.XOverBandWords(band, nPEQ::PEQ_LPASS_BUTT_24, frequency, words);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(words);
    }
}
BENCHMARK(XOverBandDesign);

// Two fader sets that differ in every band, alternated so that every run corrects and
// designs all 28 bands: the most a tick can have to do.
void GraphicEQCorrection(benchmark::State& state)
{
    int const geqType = int(state.range(0));
    UWORD faders[2][cGraphicEqCorrection::BANDS];
    for (int k = 0; k < cGraphicEqCorrection::BANDS; ++k) {
        faders[0][k] = UWORD(0x8000 + ((k * 7) % 25 - 12) * 256);
        faders[1][k] = UWORD(0x8000 - ((k * 5) % 25 - 12) * 256 + 64);
    }
    cGraphicEqCorrection correction;
    sBiquadWords stored[cGraphicEqCorrection::BANDS];
    int designed = 0;
    int set = 0;
    for (auto _ : state) {
        correction.ModifyGainsForCombinationalGainReduction(faders[set], geqType);
        correction.CalculateNewCoeffs([&](int band, sBiquadWords const& words) {
            stored[band] = words;
            ++designed;
        });
        set ^= 1;
        benchmark::DoNotOptimize(stored);
    }
    state.counters["bands designed per run"] =
        benchmark::Counter(double(designed) / double(state.iterations()));
}
BENCHMARK(GraphicEQCorrection)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
