// The expander link's device manager over the simulated link FPGA and devices:
//  - BM_ExpanderPumpTick/n: one hardware tick of the pump with ten present devices and n gain
//    changes queued every tick; counters give the most bytes and transactions any tick used
//    (the budgets are 255 bytes and 100 transactions).
//  - BM_ExpanderHubFirmwareUpdate: the whole update of the largest image (the hub's 1,138,296
//    bytes) from Enter Update Mode to the device's restart; counters give the ticks it took and
//    the link time they stand for.
#include "tests/fixtures/SimulatedExpanderLink.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace
{
constexpr long kSecond = 50;

// A unit's runtime, store and link driver for one benchmark run.
struct sBenchLink
{
    sBenchLink()
    {
        cEventLogger::SetInstance(&mLogger);
        InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, false);
        gRegistryRouter->SetSyscallPollCanRun(true);
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("nv.bin"), 0x100000, false, true);
        mLink.mKeepSent = false;
        mLink.mKeepFrames = false;
        mLink.mGigabit[0] = mLink.mGigabit[1] = true;
        mDriver = std::make_unique<cSimulatedLinkDriver>(mLink, *mStore, "Bench Link Status");
    }
    ~sBenchLink()
    {
        mDriver.reset();
        mStore.reset();
        UninitialiseSyscall();
        cEventLogger::SetInstance(nullptr);
    }
    cTavlexDeviceManager& Manager() { return mDriver->Manager(); }

    cNullEventLogger mLogger;
    QTemporaryDir mDir;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    cSimulatedExpanderLink mLink;
    std::unique_ptr<cSimulatedLinkDriver> mDriver;
};
}

static void BM_ExpanderPumpTick(benchmark::State& state)
{
    sBenchLink b;
    b.Manager().SetFirmwareTable(nullptr, 0);
    // Eight QV-1608s, two on each of four ports, and two DE4816s on the gigabit links.
    for (UBYTE port = 0; port < 4; ++port)
        for (UBYTE k = 0; k < 2; ++k)
            b.mLink.AddDevice(UBYTE(0x10 + 2 * port + k), 4, port, {1, 1, 0, 0});
    b.mLink.AddDevice(0x30, 48, 0, {11, 11, 11, 11});
    b.mLink.AddDevice(0x31, 49, 0, {16, 16, 16, 16});
    auto present = [&] {
        int n = 0;
        for (UBYTE s = 0; s < cTavlexDeviceManager::SLOTS; ++s)
            n += b.Manager().GetDevicePresent(s) ? 1 : 0;
        return n;
    };
    if (b.mDriver->TickUntil([&] { return present() == 10; }, 30 * kSecond) < 0)
    {
        state.SkipWithError("the ten devices were not all found");
        return;
    }
    for (long t = 0; t < 2 * kSecond; ++t)
        b.mDriver->Tick();

    ULONG mostBytes = 0;
    ULONG mostTransactions = 0;
    UBYTE port = 0;
    long ticks = 0;
    for (auto _ : state)
    {
        // Gain changes spread over the inputs, as faders being moved would make them.
        int const changes = int(state.range(0));
        b.mDriver->EditPorts([port, changes](sTavlexPortSettings& p) {
            for (int i = 0; i < changes; ++i)
                p.mMicPreWord[(port + 8 * i) % 128] ^= 1;
        });
        for (int i = 0; i < changes; ++i)
            b.Manager().AddTavlexMicPreMessage(UBYTE((port + 8 * i) % 128));
        port = UBYTE((port + 1) % 128);
        b.mDriver->Tick();
        mostBytes = std::max(mostBytes, b.mLink.mBytes);
        mostTransactions = std::max(mostTransactions, b.mLink.mTransactions);
        ++ticks;
    }
    state.counters["devices"] = present();
    state.counters["most_bytes_per_tick"] = mostBytes;
    state.counters["most_transactions_per_tick"] = mostTransactions;
    state.counters["queue_at_end"] = double(b.Manager().QueueSize());
    state.SetItemsProcessed(ticks);
}
BENCHMARK(BM_ExpanderPumpTick)->Arg(4)->Arg(64)->Unit(benchmark::kMicrosecond);

static void BM_ExpanderHubFirmwareUpdate(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        sBenchLink b;
        sKelvastorFirmware const& row = cTavlexDeviceManager::KelvastorFirmware()[7];   // QV Hub, code 9
        b.Manager().SetFirmwareTable(cTavlexDeviceManager::KelvastorFirmware(), cTavlexDeviceManager::FIRMWARE_ROWS);
        sSimulatedExpander& hub = b.mLink.AddDevice(0x40, 9, 0, {});
        hub.mFlashBase = row.mStartAddress;
        hub.mUpdatedMajor = row.mVersionMajor;
        hub.mUpdatedMinor = row.mVersionMinor;
        if (b.mDriver->TickUntil([&] { return b.Manager().GetUpdatePhase() == 2; }, 5 * kSecond) < 0)
        {
            state.SkipWithError("the update did not start");
            return;
        }
        state.ResumeTiming();
        auto const start = std::chrono::steady_clock::now();
        long const ticks = b.mDriver->TickUntil([&] { return hub.mUpdated; }, 400 * kSecond);
        double const wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        bool const same = hub.mFlash.size() >= row.mImageSize &&
                          std::equal(row.mImage, row.mImage + row.mImageSize, hub.mFlash.begin());
        if (ticks < 0 || !same)
            state.SkipWithError("the image did not arrive whole");
        state.counters["image_bytes"] = row.mImageSize;
        state.counters["data_messages"] = double(hub.mDataMessages);
        state.counters["ticks"] = double(ticks);
        state.counters["link_seconds"] = double(ticks) * 0.02;
        state.counters["wall_ms"] = wall;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExpanderHubFirmwareUpdate)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
