#pragma once
// The expander link on the unit's own port.
// stand-in: the full YK link driver replaces it.

#include "UnitFirmware/Core/Mirobus/TavlexDriverBase.h"
#include "UnitFirmware/Core/Mirobus/VezirProtocol.h"

#include <cstdint>

class cNonVolatileStorageManager;
class cSPIMasterBase;

class cYKDriverBase : public cTavlexDriverBase
{
public:
    cYKDriverBase(cSPIMasterBase* spi, char const* statusName, cNonVolatileStorageManager& storage, uint64_t macAddress);
    ~cYKDriverBase() override;

    bool IsFelcornLinkUp(UBYTE linkPort) const override
    {
        return linkPort == 0 && mLinkUp && mProtocol == VEZIR_PROTOCOL_FELCORN;
    }
    eVezirProtocol GetProtocol() const override { return mProtocol; }
    bool IsPrellixLinkUp() const override { return mLinkUp && mProtocol == VEZIR_PROTOCOL_PRELLIX; }
    bool IsAnyLinkUp() const override { return mLinkUp; }

    uint64_t GetMacAddress() const { return mMacAddress; }

protected:
    uint64_t mDestinationMac = 0xFFFFFFFFFFFFull;
    uint64_t mMacAddress;
    bool mLinkUp = false;
    eVezirProtocol mProtocol = VEZIR_PROTOCOL_NONE;
};
