/*
 * Writes a time-stamped line to stderr for each start-up step while tracing is enabled.
 */
#include "SystemManager/StartupTrace.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace nStartupTrace
{
bool Enabled()
{
    // The environment is read once, at the first call; later changes go unnoticed.
    static bool const enabled = std::getenv("ZRX_STARTUP_TRACE") != nullptr;
    return enabled;
}

void Mark(char const* step)
{
    if (!Enabled())
        return;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::fprintf(stderr, "STARTUP %s %lld\n", step, static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
    std::fflush(stderr);
}
} // namespace nStartupTrace
