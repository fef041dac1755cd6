#pragma once
// The expander link through an option card in the I/O port slot.
// stand-in: the full option-card link driver replaces it.

#include "UnitFirmware/Core/Mirobus/TavlexDriverBase.h"

#include "TWNet/Core/TWNetTypes.h"

class cNonVolatileStorageManager;
class cSPIMasterBase;

class cPortBPlusTavlexDriverBase : public cTavlexDriverBase
{
public:
    cPortBPlusTavlexDriverBase(cSPIMasterBase* spi, ULONG chipSelect, char const* statusName,
                               cNonVolatileStorageManager& storage, UBYTE socket);
    ~cPortBPlusTavlexDriverBase() override;
    bool IsAnyLinkUp() const override { return true; }
    // Called by the Mirobus card driver of the slot.
    void SetProtocol(eVezirProtocol protocol) { (void)protocol; }
    void LinkDown() {}

protected:
    UBYTE mSocket;
};
