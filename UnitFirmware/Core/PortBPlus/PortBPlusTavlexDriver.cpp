#include "UnitFirmware/Core/PortBPlus/PortBPlusTavlexDriver.h"

#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusManager.h"
#include "UnitFirmware/Core/PortBPlus/PortBSocketType.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"
#include "UnitFirmware/Core/SPIMasterBase.h"

#include "Common/Qt/NonVolatileStorageManager.h"

cPortBPlusTavlexDriver::cPortBPlusTavlexDriver(cSPIMasterBase* spi, ULONG chipSelect,
                                               cNonVolatileStorageManager& storage, cChannelMapper* mapper,
                                               cAudioCoreDM* audioCore, UBYTE socket, char const* name,
                                               char const* analogueInputFormat, char const* digitalInputFormat,
                                               char const* digitalOutputFormat, cPortBPlusManager* slotManager,
                                               cPortBSocketType* socketType)
    : cPortBPlusTavlexDriverBase(spi, chipSelect, name, storage, socket),
      mChannelMapper(mapper),
      mAudioCore(audioCore),
      mSlotManager(slotManager),
      mSocketType(socketType)
{
    (void)analogueInputFormat;
    (void)digitalInputFormat;
    (void)digitalOutputFormat;
}

cPortBPlusTavlexDriver::~cPortBPlusTavlexDriver() = default;
