#include "UnitFirmware/Core/Processing/SideChain.h"

#include "Common/Qt/NonVolatileStorageManager.h"

cStandInNetObject* CreateSideChainSelectChannelObject(char const* name, cNonVolatileStorageManager& storage)
{
    auto* object = new cStandInNetObject(name, SIDE_CHAIN_SELECT_CHANNEL_PARAMETERS);
    object->SetParameterKind(0, STANDIN_BLOCK, 5);
    object->AllocateCells(storage, {2, 4, 1, 2});
    return object;
}

cSideChainSelectIntermediate::cSideChainSelectIntermediate(char const* name)
    : cStandInIntermediate(name, NUMBER_OF_PARAMETERS)
{
    SetParameterKind(0, STANDIN_BLOCK, 5);
}

cSideChainSelectIntermediate::~cSideChainSelectIntermediate() = default;
