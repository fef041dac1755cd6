// The zone mixer of an offline ZRX-64, built once as the application builds it and driven
// through the registry router as a peer's messages reach it:
//   - one full "Mixer" status record (45,923 bytes) built and answered (method 11), and one
//     applied (method 10, every field different from what the mixer holds);
//   - a control-group gain change, which recomputes every input, all 4,096 crosspoints and
//     every zone;
//   - the 20 ms action tick while every crosspoint crossfades at once: the time of a tick
//     that ramps (one in four) and of the ticks between.
// Run it inside scripts/netns-run.sh: the unit's servers bind the system's ports.
#include "bench/OfflineBenchUnit.h"

#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

constexpr int CHANNELS = 64;
constexpr int GROUPS = 32;

using nBench::Pump;
using nBench::Tick;
using nBench::Word;

// The unit, its mixer and a peer, built once for every benchmark of the program.
struct sUnit {
    sUnit() : mBench(nZRXUnitType::ZRX_64_BRINDLET, "Mixing Bench Peer")
    {
        mMixer = gRegistryRouter->FindHandle("Mixer");
        // Every input and crosspoint on at 0 dB, every zone at 0 dB, every input and zone in
        // group 0: a group change then recomputes and rewrites everything.
        for (int i = 0; i < CHANNELS; ++i) {
            Send(UWORD(28672 + i), Word(0x8000));
            Send(UWORD(29408 + 32 * i), QByteArray(1, '\1'));
            for (int z = 0; z < CHANNELS; ++z) {
                Send(UWORD(20480 + 64 * i + z), QByteArray(1, '\1'));
                Send(UWORD(8192 + 64 * i + z), Word(0x8000));
            }
            Send(UWORD(28928 + i), Word(0x8000));
            Send(UWORD(31456 + 32 * i), QByteArray(1, '\1'));
        }
    }
    void Send(UWORD method, QByteArray const& data) { mBench.Send(mMixer, method, data); }
    QByteArray Status() { return mBench.Status(mMixer); }
    cMixer* Mixer() const { return mBench.GetUnit()->GetAudioCore()->GetMixerDriver()->GetMixer(); }

    nBench::cOfflineBenchUnit mBench;
    UWORD mMixer = 0;
};

sUnit& Unit()
{
    static sUnit unit;
    return unit;
}

// Offsets of the status record (64 inputs, 64 zones).
constexpr int ZONE_BLOCK = 38 + 10 * CHANNELS;
int XPointOffset(int i, int z) { return 3 + ZONE_BLOCK * z + 38 + 10 * i; }

// Sets every crosspoint gain of a record (current values) to gain.
void SetEveryCrosspoint(QByteArray& record, SWORD gain)
{
    for (int z = 0; z < CHANNELS; ++z)
        for (int i = 0; i < CHANNELS; ++i) {
            record[XPointOffset(i, z)] = char(UWORD(gain) >> 8);
            record[XPointOffset(i, z) + 1] = char(UWORD(gain) & 0xFF);
        }
}

void StatusRecordBuilt(benchmark::State& state)
{
    sUnit& unit = Unit();
    for (auto _ : state) {
        QByteArray const record = unit.Status();
        if (record.size() != 45923)
            state.SkipWithError("no full status record");
        benchmark::DoNotOptimize(record.constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 45923);
}
BENCHMARK(StatusRecordBuilt)->Unit(benchmark::kMillisecond);

void StatusRecordApplied(benchmark::State& state)
{
    sUnit& unit = Unit();
    QByteArray a = unit.Status();
    QByteArray b = a;
    SetEveryCrosspoint(a, -256);
    SetEveryCrosspoint(b, -512);
    bool flip = false;
    for (auto _ : state) {
        unit.Send(M_ALL_SET_CURRENT_STORE, flip ? a : b);
        flip = !flip;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 45923);
}
BENCHMARK(StatusRecordApplied)->Unit(benchmark::kMillisecond);

void GroupGainChange(benchmark::State& state)
{
    sUnit& unit = Unit();
    bool flip = false;
    for (auto _ : state) {
        unit.Send(UWORD(29312), Word(flip ? 0x8000 : 0x7F00));   // 0 dB, -1 dB
        flip = !flip;
    }
    state.counters["crosspoints"] = CHANNELS * CHANNELS;
}
BENCHMARK(GroupGainChange)->Unit(benchmark::kMillisecond);

// Every crosspoint fades over 2,000 frames at once. One iteration is four ticks (80 ms), one
// of which ramps every crosspoint; the longest tick seen is the ramping one.
void CrossfadeTicks(benchmark::State& state)
{
    sUnit& unit = Unit();
    for (int i = 0; i < CHANNELS; ++i)
        for (int z = 0; z < CHANNELS; ++z)
            unit.Send(UWORD(12288 + 64 * i + z), Word(2000));
    QByteArray record = unit.Status();
    SWORD target = -6144;
    auto startFade = [&] {
        SetEveryCrosspoint(record, target);
        target = target == -6144 ? SWORD(0) : SWORD(-6144);
        unit.Send(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, record);
    };
    startFade();
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!unit.Mixer()->IsFading())
            startFade();
        state.ResumeTiming();
        for (int k = 0; k < 4; ++k) {
            auto const start = std::chrono::steady_clock::now();
            Tick();
            double const us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            longest = std::max(longest, us);
        }
    }
    state.counters["longest tick us"] = longest;
    state.counters["fading crosspoints"] = CHANNELS * CHANNELS;
}
BENCHMARK(CrossfadeTicks)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Unit();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
