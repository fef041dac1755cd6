#pragma once
// Register windows of the Zynq programmable logic. This build reaches no hardware: every
// window request answers null and the drivers above stay inert.
#include "UnitFirmware/Core/UnitHardwareTypes.h"

class cLinuxMemoryMapper
{
public:
    cLinuxMemoryMapper();
    virtual ~cLinuxMemoryMapper();
    cLinuxMemoryMapper(cLinuxMemoryMapper const&) = delete;
    cLinuxMemoryMapper& operator=(cLinuxMemoryMapper const&) = delete;

    // Always null: no memory device is opened and nothing is mapped.
    void* MapMemory(ULONG physical, ULONG size);
    void UnMapMemory(void* mapping, ULONG physical, ULONG size);

    ULONG GetPageSize() const { return mPageSize; }
    ULONG GetPageOffsetMask() const { return mPageOffsetMask; }
    // The register pointer of a window: the raw mapping plus the physical address's offset
    // inside its page; null for a null mapping.
    void* RegisterPointer(void* mapping, ULONG physical) const;
    bool DeviceOpen() const { return mMemoryDevice > 0; }

private:
    SLONG mMemoryDevice;     // 0: no device opened
    ULONG mPageSize;         // 0 while nothing is mapped
    ULONG mPageOffsetMask;   // 0 while nothing is mapped
    int mRefusedWindows = 0; // window requests answered null, for a single log line
};
