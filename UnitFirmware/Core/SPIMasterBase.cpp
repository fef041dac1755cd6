/*
 * Supplies the defaults for SPI masters without deferred reads or a connected device.
 */
#include "UnitFirmware/Core/SPIMasterBase.h"

#include "TWNet/Core/Trace.h"

#include <cstring>

cSPIMasterBase::~cSPIMasterBase() = default;

void cSPIMasterBase::SPIDeferredRead(sSPIConfig&, UBYTE*, ULONG)
{
    TRACE_ERR("SPIDeferredRead not available on this platform");
}

void cSPIMasterBase::AnswerZeros(sSPIConfig const& config, UBYTE* data, ULONG length)
{
    // Write-only and deferred transfers expect no reply here, so their buffers stay untouched.
    if (data != nullptr && length > 0 && !config.mWriteOnly && !config.mDeferredRead)
        memset(data, 0, length);
}
