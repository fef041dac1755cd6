#pragma once
// "Port B Socket Type": 128 socket types, all 0 (no card reports any).
// stand-in: the full object, which reports the fitted card's sockets, replaces it.

#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cPortBSocketType : public cStandInNetObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 128;
    explicit cPortBSocketType(char const* name);
    ~cPortBSocketType() override;
    void SetInputSocketType(UWORD channel, UBYTE type)
    {
        (void)channel;
        (void)type;
    }
};
