#pragma once
// "Metering Repeater": the unit's own metering repeater with its ballistics in storage.

#include "Common/MeteringRepeater.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>

class cNonVolatileStorageManager;

class cUnitMeteringRepeater : public cMeteringRepeaterBase
{
public:
    static constexpr UWORD START_SENTINEL = 45395;   // 0xB153
    cUnitMeteringRepeater(char const* name, char const* unitName, cNonVolatileStorageManager& storage, UBYTE inputs,
                          UBYTE mixes);
    ~cUnitMeteringRepeater() override;

private:
    QByteArray mFallback;
};
