#pragma once
// Room on the GUI thread's heap for the objects a connection builds, made ready before they
// are built. A ZRX-64's backends take some 50 MB in about a million small blocks; the heap
// grows under them page by page, and the first write to each new page is a fault that costs
// the building thread several microseconds (more under a hypervisor). Reserve grows the heap
// once by what is asked for and has another thread fault the new pages in (without writing to
// them) and read each once, while the GUI thread waits for the unit anyway; the heap does not
// shrink meanwhile. Release stops that thread and lets the heap shrink again as it did
// before. Where the C library or the kernel offers neither, both do nothing.
#include <cstddef>

namespace nHeapReserve
{
// GUI thread: grow its heap by at least bytes, and fault the new pages in on another thread.
void Reserve(std::size_t bytes);
// GUI thread: the heap keeps no more than its usual spare room from now on (once the helper
// thread has stopped, which it does after the page it reads).
void Release();
} // namespace nHeapReserve
