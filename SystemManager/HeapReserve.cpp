#include "SystemManager/HeapReserve.h"

#include <algorithm>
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
constexpr std::size_t DEFAULT_TOP_PAD = 128 * 1024;   // the C library's own
constexpr std::size_t PROBE_BYTES = 16 * 1024;
constexpr int PROBES = 256;
constexpr std::size_t POPULATE_SLICE = 256 * 1024;
bool gReserved = false;
} // namespace

void Reserve(std::size_t bytes)
{
    long const page = sysconf(_SC_PAGESIZE);
    if (gReserved || page <= 0)
        return;
    // The heap's spare room is kept at this size when it grows and when it shrinks, so a
    // block that does not fit the room left makes the heap grow by the whole reserve.
    if (mallopt(M_TOP_PAD, static_cast<int>(bytes)) != 1)
        return;
    gReserved = true;
    // Blocks well below the size the library maps on its own are taken until the heap has
    // grown; free ones of the heap serve first, so this takes a few at most.
    auto* const before = static_cast<char*>(sbrk(0));
    void* probes[PROBES] = {};
    int taken = 0;
    while (taken < PROBES && static_cast<char*>(sbrk(0)) == before)
        probes[taken++] = malloc(PROBE_BYTES);
    bool const grown = static_cast<char*>(sbrk(0)) > before;
    // Giving the blocks back trims the heap to the reserve again.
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
    // Populating writes nothing: pages the heap hands out meanwhile are not disturbed, and a
    // range given back to the system in between only makes the call fail. It goes a slice at
    // a time: the process's address-space lock is held through each call, and a thread that
    // maps memory meanwhile (one starting, or the offline unit being built) waits only for
    // the slice under way instead of the whole reserve.
    std::thread([first, length] {
        for (std::size_t done = 0; done < length; done += POPULATE_SLICE)
            if (madvise(first + done, std::min(POPULATE_SLICE, length - done), MADV_POPULATE_WRITE) != 0)
                break;
    }).detach();
}

void Release()
{
    if (!gReserved)
        return;
    gReserved = false;
    mallopt(M_TOP_PAD, static_cast<int>(DEFAULT_TOP_PAD));
}
#else
void Reserve(std::size_t) {}
void Release() {}
#endif
} // namespace nHeapReserve
