// The automatic mic mixer's real-time half, one hardware tick (TickEvent) of a 64-input unit
// whose inputs are all assigned, eight to each of 8 mixers (one chair input in each), over
// the FDSP driver's own command ring and a metering driver whose AMM levels the program sets:
//   - NOM, best mic on, levels still: the gating runs, nothing changes, nothing is written;
//   - NOM, best mic on, one talker per mixer moving on every tick: gates open and close and
//     the changed gains are written;
//   - NOM, adaptive thresholds, the same moving talkers;
//   - gain sharing, every input active, levels moving on every tick (64 powers and a
//     logarithm per mixer);
//   - a tick that first pulls a settings change from the message half (the change itself,
//     on the message thread, is outside the timing).
// The ring is emptied every 256 ticks, as the FDSP driver's own tick would send it.
#include "tests/fixtures/HardwareFakes.h"
#include "tests/fixtures/RecordingNetObject.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/MeteringDriver.h"
#include "UnitFirmware/Core/Mixing/AutoMicMixer.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"
#include "UnitFirmware/Core/ProcessorConstantTables.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int INPUTS = 64;
constexpr int MIXERS = 8;
constexpr int FRAMES = 16;   // level patterns the moving cases cycle through

class cBenchMeteringDriver : public cMeteringDriverBase
{
public:
    cBenchMeteringDriver() : cMeteringDriverBase("AMM Bench Meters", INPUTS, INPUTS) {}
    void TickEvent() override {}
    void Set(int input, ULONG threshold, ULONG sideChain)
    {
        mMeterTable[cAutoMicMixer::THRESHOLD_METER_SET * CHANNELS_PER_BLOCK + ULONG(input)] = threshold;
        mMeterTable[cAutoMicMixer::SIDE_CHAIN_METER_SET * CHANNELS_PER_BLOCK + ULONG(input)] = sideChain;
    }
};

ULONG RawAtLeast(SWORD level)
{
    for (int k = 1; k < cMeterLevelTodBConvertLookup::ENTRIES; ++k)
        if (gMeterTodBLookup[k] >= level)
            return ULONG(k) << 7;
    return 0;
}

void Pump()
{
    SyscallMessagesPollLock();
    gRegistryRouter->SyscallPoll();
    SyscallMessagesPollUnLock();
}

struct sBench {
    sBench()
    {
        cEventLogger::SetInstance(&mLogger);
        InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, true);
        gRegistryRouter->SetSyscallPollCanRun(true);
        mStore.reset(new cNonVolatileStorageManager(mFolder.filePath("amm.bin"), 0x10000, true, true));
        mConfiguration.reset(new cMixerConfiguration(INPUTS, INPUTS));
        mInputProcessor.reset(new cFPGAInputProc(&mFDSP));
        mMeters.reset(new cBenchMeteringDriver);
        mMixer.reset(new cRecordingNetObject(cMixer::OBJECT_NAME, cMixer::NUMBER_OF_PARAMETERS));
        mAMM.reset(new cAutoMicMixer(*mStore, *mConfiguration, mInputProcessor.get(), INPUTS, mMeters.get()));
        mPage.reset(new cRecordingNetObject("AMM Bench Page", 1));
        mPage->mRecord = false;
        for (int round = 0; round < 100000 && gSystemBuilder->IsBusy(); ++round)
            Pump();
        Send(cAutoMicMixer::NUMBER_OF_AMMS, QByteArray(1, char(MIXERS)));
        QByteArray table(INPUTS, '\0');
        for (int s = 0; s < INPUTS; ++s)
            table[s] = char(s);
        Send(cAutoMicMixer::AMM_CHANNELS, table);
        for (int m = 0; m < MIXERS; ++m)
            Send(cAutoMicMixer::CHAIR + 8 * m + 7, QByteArray(1, '\1'));
        // Frame f: in each mixer, input f % 7 talks (loud and above every threshold); the
        // others murmur below the thresholds.
        for (int f = 0; f < FRAMES; ++f)
            for (int i = 0; i < INPUTS; ++i) {
                bool const talker = i % 8 == f % 7;
                mThreshold[f][i] = talker ? RawAtLeast(-1024) : RawAtLeast(SWORD(-16000 - 64 * (i % 8)));
                mSideChain[f][i] = talker ? RawAtLeast(SWORD(-2048 - 32 * f)) : RawAtLeast(SWORD(-12000 - 64 * f));
            }
        SetFrame(0);
    }
    ~sBench()
    {
        mPage.reset();
        mAMM.reset();
        mMixer.reset();
        mMeters.reset();
        mInputProcessor.reset();
        UninitialiseSyscall();
        cEventLogger::SetInstance(nullptr);
    }
    void Send(int parameter, QByteArray const& data)
    {
        mPage->Send(LOCAL_CONNECTION_ID, mAMM->GetHandle(), UWORD(PARAMETER_BASE + parameter), data);
        Pump();
    }
    void SetFrame(int f)
    {
        for (int i = 0; i < INPUTS; ++i)
            mMeters->Set(i, mThreshold[f][i], mSideChain[f][i]);
    }
    void EmptyRing() { mFDSP.GetCommandBuffer(FDSP_INPUT_PROCESSOR)->Discard(); }
    // Runs ticks with the levels of frames that move every tick or stay.
    void Run(benchmark::State& state, bool moving)
    {
        SetFrame(0);
        for (int k = 0; k < 300; ++k)
            mAMM->TickEvent();   // settle: holds run out
        EmptyRing();
        size_t writes = 0;
        int tick = 0;
        for (auto _ : state) {
            if (moving)
                SetFrame(tick % FRAMES);
            mAMM->TickEvent();
            if ((++tick & 255) == 0) {
                writes += mFDSP.GetCommandBuffer(FDSP_INPUT_PROCESSOR)->PendingCommands();
                EmptyRing();
            }
        }
        writes += mFDSP.GetCommandBuffer(FDSP_INPUT_PROCESSOR)->PendingCommands();
        EmptyRing();
        state.counters["gains written per tick"] = double(writes) / double(std::max(tick, 1));
    }

    cNullEventLogger mLogger;
    QTemporaryDir mFolder;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cMixerConfiguration> mConfiguration;
    cQueueingFDSPDriver mFDSP;
    std::unique_ptr<cFPGAInputProc> mInputProcessor;
    std::unique_ptr<cBenchMeteringDriver> mMeters;
    std::unique_ptr<cRecordingNetObject> mMixer;
    std::unique_ptr<cAutoMicMixer> mAMM;
    std::unique_ptr<cRecordingNetObject> mPage;
    ULONG mThreshold[FRAMES][INPUTS] = {};
    ULONG mSideChain[FRAMES][INPUTS] = {};
};

sBench& Bench()
{
    static sBench bench;
    return bench;
}

void Configure(bool nom, bool bestMic)
{
    sBench& b = Bench();
    b.Send(cAutoMicMixer::MODE, QByteArray(1, char(nom ? 1 : 0)));
    b.Send(cAutoMicMixer::HOLD_TIME, QByteArray("\x00\x05", 2));
    for (int m = 0; m < MIXERS; ++m)
        b.Send(cAutoMicMixer::BEST_MIC_ON + m, QByteArray(1, char(bestMic ? 1 : 0)));
}

void NOMBestMicStill(benchmark::State& state)
{
    Configure(true, true);
    Bench().Run(state, false);
}
BENCHMARK(NOMBestMicStill)->Unit(benchmark::kMicrosecond);

void NOMBestMicMoving(benchmark::State& state)
{
    Configure(true, true);
    Bench().Run(state, true);
}
BENCHMARK(NOMBestMicMoving)->Unit(benchmark::kMicrosecond);

void NOMAdaptiveMoving(benchmark::State& state)
{
    Configure(true, false);
    Bench().Run(state, true);
}
BENCHMARK(NOMAdaptiveMoving)->Unit(benchmark::kMicrosecond);

void GainSharingMoving(benchmark::State& state)
{
    Configure(false, true);
    Bench().Run(state, true);
}
BENCHMARK(GainSharingMoving)->Unit(benchmark::kMicrosecond);

void TickAfterASettingsChange(benchmark::State& state)
{
    Configure(true, true);
    sBench& b = Bench();
    b.SetFrame(0);
    SWORD depth = -10240;
    int tick = 0;
    for (auto _ : state) {
        state.PauseTiming();
        depth = SWORD(depth == -10240 ? -10496 : -10240);
        UWORD const word = UWORD(depth) ^ 0x8000;
        b.Send(cAutoMicMixer::GATE_DEPTH, QByteArray({char(word >> 8), char(word & 0xFF)}));
        if ((++tick & 255) == 0)
            b.EmptyRing();
        state.ResumeTiming();
        b.mAMM->TickEvent();
    }
    b.EmptyRing();
}
BENCHMARK(TickAfterASettingsChange)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Bench();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
