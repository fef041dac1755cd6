#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"

#include "TWNet/Core/Trace.h"

cLinuxMemoryMapper::cLinuxMemoryMapper()
    : mMemoryDevice(0)
    , mPageSize(0)
    , mPageOffsetMask(0)
{
}

cLinuxMemoryMapper::~cLinuxMemoryMapper() = default;

void* cLinuxMemoryMapper::MapMemory(ULONG physical, ULONG size)
{
    // The desktop unit has no programmable logic behind it. Nothing is opened or mapped,
    // whatever the caller asks for. Every driver asks at start-up: said once per unit.
    if (mRefusedWindows++ == 0)
        TRACE("No register windows (the first at 0x%08X, %u bytes): hardware not present", physical, size);
    return nullptr;
}

void cLinuxMemoryMapper::UnMapMemory(void* mapping, ULONG, ULONG)
{
    // Only null mappings are ever handed out; there is nothing to release.
    (void)mapping;
}

void* cLinuxMemoryMapper::RegisterPointer(void* mapping, ULONG physical) const
{
    if (mapping == nullptr)
        return nullptr;
    return static_cast<UBYTE*>(mapping) + (physical & mPageOffsetMask);
}
