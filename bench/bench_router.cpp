// Messages per second through the registry router, from PostLocalMessage to the destination
// object's EntrypointMessage.
//  - BM_RouterSameThread: post a batch, then drain it on the same thread (the router's own cost).
//  - BM_RouterPollThread: post from this thread, delivered by the message-poll thread (the real road).
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <atomic>
#include <benchmark/benchmark.h>

namespace {
class cSink : public cNetObject
{
public:
    cSink() : cNetObject("Bench Sink", 1) {}
    ~cSink() override { Unregister(); }
    void EntrypointMessage(cTWNetMessage& m) override { (void)m; mReceived.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<uint64_t> mReceived{0};
};

cTWNetMessage MakeMessage(cSink const& sink, UWORD length)
{
    cTWNetMessage m(length);
    m.mConnectionId = 0;
    m.mDestination = sink.GetHandle();
    m.mSource = INVALID_HANDLE;
    m.mMethod = PARAMETER_BASE;
    return m;
}
} // namespace

static void BM_RouterSameThread(benchmark::State& state)
{
    InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, false);
    gRegistryRouter->SetSyscallPollCanRun(true);
    cSink* sink = new cSink;
    cTWNetMessage m = MakeMessage(*sink, static_cast<UWORD>(state.range(0)));
    constexpr int kBatch = 1000;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            gRegistryRouter->PostLocalMessage(m);
        gRegistryRouter->SyscallPoll();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    delete sink;
    UninitialiseSyscall();
}
BENCHMARK(BM_RouterSameThread)->Arg(2)->Arg(256)->Arg(1024);

static void BM_RouterPollThread(benchmark::State& state)
{
    InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, false);
    cSink* sink;
    {
        cSyscallMessagesPollLocker lock;
        sink = new cSink;
    }
    cSyscallThread* thread = new cSyscallThread;
    thread->StartSyscall();
    cTWNetMessage m = MakeMessage(*sink, static_cast<UWORD>(state.range(0)));
    uint64_t posted = 0;
    for (auto _ : state) {
        gRegistryRouter->PostLocalMessage(m);
        ++posted;
        // Keep the queue bounded, as the tick's throttle would.
        if ((posted & 1023) == 0)
            while (sink->mReceived.load(std::memory_order_relaxed) + 4096 < posted) {
            }
    }
    while (sink->mReceived.load() < posted) {
    }
    state.SetItemsProcessed(static_cast<int64_t>(posted));
    delete thread;
    {
        cSyscallMessagesPollLocker lock;
        delete sink;
    }
    UninitialiseSyscall();
}
BENCHMARK(BM_RouterPollThread)->Arg(2)->Arg(256)->UseRealTime();

BENCHMARK_MAIN();
