#pragma once
// The side-chain source select block: its channel object and its intermediate.
// stand-in: the full side-chain select (with its driver) replaces these.

#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cNonVolatileStorageManager;

// The side-chain source select ("... side chain, ...").
constexpr UWORD SIDE_CHAIN_SELECT_CHANNEL_PARAMETERS = 1;
cStandInNetObject* CreateSideChainSelectChannelObject(char const* name, cNonVolatileStorageManager& storage);

class cSideChainSelectIntermediate : public cStandInIntermediate
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 1;
    explicit cSideChainSelectIntermediate(char const* name);
    ~cSideChainSelectIntermediate() override;
};
