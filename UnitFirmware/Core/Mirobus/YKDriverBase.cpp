#include "UnitFirmware/Core/Mirobus/YKDriverBase.h"

#include "UnitFirmware/Core/SPIMasterBase.h"

#include "Common/Qt/NonVolatileStorageManager.h"

cYKDriverBase::cYKDriverBase(cSPIMasterBase* spi, char const* statusName, cNonVolatileStorageManager& storage,
                             uint64_t macAddress)
    : cTavlexDriverBase(spi, 11, statusName, storage), mMacAddress(macAddress)
{
}

cYKDriverBase::~cYKDriverBase() = default;
