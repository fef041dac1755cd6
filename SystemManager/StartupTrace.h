#pragma once
// A trace of the program's start-up steps for the start-up timing: with ZRX_STARTUP_TRACE set
// in the environment, each step prints "STARTUP <step> <CLOCK_MONOTONIC ns>" to stderr as it
// ends, so that a parent that took the clock just before starting the process can tell where
// the time went. Off by default, and then a step costs one test of a flag.
namespace nStartupTrace
{
bool Enabled();
void Mark(char const* step);
} // namespace nStartupTrace
