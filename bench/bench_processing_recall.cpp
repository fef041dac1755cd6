// A scene recall that touches every processing block of an offline ZRX-64: every input
// channel's and every mix channel's block objects take a status record with method 14, as
// the scene engine sends a scene's records, and the unit's next action tick runs (the graphic
// EQs design their bands there). One iteration is the time from the first 14 posted to the
// last block applied. Two record sets alternate, so every recall changes what the blocks
// hold: the current settings after start, and the settings after every parameter of every
// block was sent a value.
// Run it inside scripts/netns-run.sh: the unit's servers bind the system's ports.
#include "bench/OfflineBenchUnit.h"

#include "UnitFirmware/Core/Inputs/InputChannel.h"
#include "UnitFirmware/Core/Processing/MixChannel.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

using nBench::Pump;
using nBench::Tick;

struct sBlock {
    UWORD mHandle;
    QByteArray mRecord[2];
};

struct sUnit {
    sUnit() : mBench(nZRXUnitType::ZRX_64_BRINDLET, "Processing Bench Peer")
    {
        // Every block object of every input channel and mix channel of the unit.
        std::vector<QByteArray> names;
        for (int n = 0; n < 64; ++n)
            for (int b = 0; b < cInputChannel::NUMBER_OF_BLOCKS; ++b) {
                char name[80];
                std::snprintf(name, sizeof(name), cInputChannel::BlockNameFormat(cInputChannel::eBlock(b)), n + 1);
                names.emplace_back(name);
            }
        for (int z = 0; z < 64; ++z)
            for (int b = 0; b < cMixChannel::NUMBER_OF_BLOCKS; ++b) {
                char mix[16], name[80];
                std::snprintf(mix, sizeof(mix), z < 52 ? "Zone %02d" : "Unused Mix %02d", z + 1);
                std::snprintf(name, sizeof(name), cMixChannel::BlockNameFormat(cMixChannel::eBlock(b)), mix);
                names.emplace_back(name);
            }
        for (QByteArray const& name : names) {
            UWORD const handle = gRegistryRouter->FindHandle(name.constData());
            if (handle == 0xFFFF)
                continue;
            QByteArray const record = Status(handle);
            if (!record.isEmpty())
                mBlocks.push_back({handle, {record, QByteArray()}});
        }
        // The second set: every parameter of every block sent a value (blocks clamp or
        // refuse what they cannot take).
        for (sBlock const& block : mBlocks) {
            cNetObject* object = gRegistryRouter->GetObject(block.mHandle);
            UWORD const parameters = object ? object->GetNumberOfParameters() : 0;
            for (UWORD p = 0; p < parameters; ++p) {
                QByteArray value(32, '\0');
                for (int i = 0; i < value.size(); ++i)
                    value[i] = char(0x11 * ((p + i) % 7) + 1);
                Post(block.mHandle, UWORD(PARAMETER_BASE + p), value);
            }
            Pump();
        }
        for (int k = 0; k < 20; ++k)
            Tick();
        for (sBlock& block : mBlocks) {
            block.mRecord[1] = Status(block.mHandle);
            if (block.mRecord[1] != block.mRecord[0])
                ++mChanging;
        }
    }
    void Post(UWORD handle, UWORD method, QByteArray const& data) { mBench.Post(handle, method, data); }
    QByteArray Status(UWORD handle) { return mBench.Status(handle); }

    nBench::cOfflineBenchUnit mBench;
    std::vector<sBlock> mBlocks;
    int mChanging = 0;   // blocks whose two records differ
};

sUnit& Unit()
{
    static sUnit unit;
    return unit;
}

void SceneRecallOfEveryBlock(benchmark::State& state)
{
    sUnit& unit = Unit();
    int set = 1;
    size_t bytes = 0;
    for (auto _ : state) {
        for (sBlock const& block : unit.mBlocks) {
            unit.Post(block.mHandle, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, block.mRecord[set]);
            bytes += size_t(block.mRecord[set].size());
        }
        Pump();
        Tick();
        set ^= 1;
    }
    state.counters["blocks"] = double(unit.mBlocks.size());
    state.counters["changing"] = double(unit.mChanging);
    // Every block holds the record of the last recall.
    int applied = 0;
    for (sBlock const& block : unit.mBlocks)
        applied += unit.Status(block.mHandle) == block.mRecord[set ^ 1] ? 1 : 0;
    state.counters["applied"] = double(applied);
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(SceneRecallOfEveryBlock)->Unit(benchmark::kMillisecond);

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
