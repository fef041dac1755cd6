#include "UnitFirmware/Core/PortBPlus/PortBPlusTavlexDriverBase.h"

#include "UnitFirmware/Core/SPIMasterBase.h"

#include "Common/Qt/NonVolatileStorageManager.h"

cPortBPlusTavlexDriverBase::cPortBPlusTavlexDriverBase(cSPIMasterBase* spi, ULONG chipSelect, char const* statusName,
                                                       cNonVolatileStorageManager& storage, UBYTE socket)
    : cTavlexDriverBase(spi, chipSelect, statusName, storage), mSocket(socket)
{
}

cPortBPlusTavlexDriverBase::~cPortBPlusTavlexDriverBase() = default;
