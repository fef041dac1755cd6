#include "UnitFirmware/Core/Processing/Compressor.h"

#include "UnitFirmware/Core/Processing/SideChain.h"

#include "Common/Qt/NonVolatileStorageManager.h"

cStandInNetObject* CreateCompressorChannelObject(char const* name, cNonVolatileStorageManager& storage)
{
    auto* object = new cStandInNetObject(name, COMPRESSOR_CHANNEL_PARAMETERS);
    object->AllocateCells(storage, SideChainFilterCells(SIDE_CHAIN_BANDS));
    object->AllocateCells(storage, {2, 1, 2, 2, 2, 2, 2, 1, 4, 2, 2, 1, 1, 1, 1, 1, 2, 2,
                                    1, 2, 2, 1, 2, 2, 1, 2, 2, 2, 1, 2, 2, 2, 1, 1, 1, 2});
    return object;
}

cCompressorIntermediate::cCompressorIntermediate(char const* name, char const* channel1, char const* channel2)
    : cStandInIntermediate(name, 53)
{
    CreateAssignments(channel1, channel2);
}

cCompressorIntermediate::~cCompressorIntermediate() = default;
