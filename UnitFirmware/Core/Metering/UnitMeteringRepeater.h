#pragma once
// "Metering Repeater": the unit's own metering repeater with its ballistics in storage.

#include "UnitFirmware/Core/StoredCells.h"

#include "Common/MeteringRepeater.h"
#include "TWNet/Core/TWNetTypes.h"


class cNonVolatileStorageManager;

class cUnitMeteringRepeater : public cMeteringRepeaterBase
{
public:
    static constexpr UWORD START_SENTINEL = 45395;   // 0xB153
    static constexpr UWORD END_SENTINEL = 5825;      // 0x16C1
    cUnitMeteringRepeater(char const* name, char const* unitName, cNonVolatileStorageManager& storage, UBYTE inputs,
                          UBYTE mixes);
    ~cUnitMeteringRepeater() override;

private:
    cStoredCells mCells;
};
