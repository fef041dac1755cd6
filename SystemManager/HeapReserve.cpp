#include "SystemManager/HeapReserve.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace nHeapReserve
{
#if defined(__GLIBC__) && defined(__linux__) && defined(MADV_POPULATE_WRITE)
namespace
{
constexpr std::size_t DEFAULT_TOP_PAD = 128 * 1024;          // the C library's own
constexpr std::size_t DEFAULT_TRIM_THRESHOLD = 128 * 1024;   // the C library's own
constexpr int NEVER_TRIM = std::numeric_limits<int>::max();
constexpr std::size_t PROBE_BYTES = 16 * 1024;
constexpr int PROBES = 256;
constexpr std::size_t POPULATE_SLICE = 256 * 1024;
bool gReserved = false;
// The helper that faults the reserve in: asked to stop, and whether it still reads the heap.
std::atomic<bool> gStop{false};
std::atomic<bool> gHelperActive{false};

// Under a hypervisor that keeps its own page tables, a page the kernel has populated still
// costs the first user-mode access a trip to the hypervisor: the helper reads one byte of
// every page as well, so that the building thread finds them all mapped. Reading disturbs
// nothing the heap hands out meanwhile; the heap is kept from shrinking while it reads.
// Populating goes a slice at a time: the process's address-space lock is held through each
// call, and a thread that maps memory meanwhile (one starting, or the offline unit being
// built) waits only for the slice under way instead of the whole reserve.
void FaultIn(char* first, std::size_t length, std::size_t page)
{
    unsigned char sum = 0;
    for (std::size_t done = 0; done < length && !gStop.load(std::memory_order_relaxed);
         done += POPULATE_SLICE) {
        std::size_t const slice = std::min(POPULATE_SLICE, length - done);
        if (madvise(first + done, slice, MADV_POPULATE_WRITE) != 0)
            break;
        for (std::size_t at = 0; at < slice; at += page)
            sum = static_cast<unsigned char>(
                sum + *reinterpret_cast<unsigned char volatile*>(first + done + at));
    }
    (void)sum;
    gHelperActive.store(false, std::memory_order_release);
}
} // namespace

void Reserve(std::size_t bytes)
{
    long const page = sysconf(_SC_PAGESIZE);
    if (gReserved || page <= 0)
        return;
    // The heap does not shrink while the helper reads it (a page given back would be a fault
    // in the helper); Release lets it shrink again once the helper has stopped.
    if (gHelperActive.load(std::memory_order_acquire) || mallopt(M_TRIM_THRESHOLD, NEVER_TRIM) != 1)
        return;
    // The heap's spare room is kept at this size when it grows and when it shrinks, so a
    // block that does not fit the room left makes the heap grow by the whole reserve.
    if (mallopt(M_TOP_PAD, static_cast<int>(bytes)) != 1) {
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(DEFAULT_TRIM_THRESHOLD));
        return;
    }
    gReserved = true;
    // Blocks well below the size the library maps on its own are taken until the heap has
    // grown; free ones of the heap serve first, so this takes a few at most.
    auto* const before = static_cast<char*>(sbrk(0));
    void* probes[PROBES] = {};
    int taken = 0;
    while (taken < PROBES && static_cast<char*>(sbrk(0)) == before)
        probes[taken++] = malloc(PROBE_BYTES);
    bool const grown = static_cast<char*>(sbrk(0)) > before;
    for (int i = 0; i < taken; ++i)
        free(probes[i]);
    auto* const after = static_cast<char*>(sbrk(0));
    if (before == reinterpret_cast<char*>(-1) || !grown || after <= before)
        return;   // the heap did not grow by the break: nothing to fault in
    std::size_t const mask = static_cast<std::size_t>(page) - 1;
    auto* const first = reinterpret_cast<char*>((reinterpret_cast<std::size_t>(before) + mask) & ~mask);
    if (after <= first)
        return;
    std::size_t const length = static_cast<std::size_t>(after - first);
    // Populating writes nothing: pages the heap hands out meanwhile are not disturbed.
    gStop.store(false, std::memory_order_relaxed);
    gHelperActive.store(true, std::memory_order_release);
    std::thread(FaultIn, first, length, static_cast<std::size_t>(page)).detach();
}

void Release()
{
    if (!gReserved)
        return;
    gReserved = false;
    // The helper stops at the end of the slice it is on.
    gStop.store(true, std::memory_order_relaxed);
    while (gHelperActive.load(std::memory_order_acquire))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    mallopt(M_TOP_PAD, static_cast<int>(DEFAULT_TOP_PAD));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(DEFAULT_TRIM_THRESHOLD));
}
#else
void Reserve(std::size_t) {}
void Release() {}
#endif
} // namespace nHeapReserve
