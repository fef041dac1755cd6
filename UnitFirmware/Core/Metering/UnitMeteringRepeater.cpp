/*
 * Keeps the repeater's three ballistics in storage cells that the base class is pointed at, and
 * replaces them with defaults when the stored copy is not valid.
 */
#include "UnitFirmware/Core/Metering/UnitMeteringRepeater.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Trace.h"

cUnitMeteringRepeater::cUnitMeteringRepeater(char const* name, char const* unitName, cNonVolatileStorageManager& storage,
                                             UBYTE inputs, UBYTE mixes)
    : cMeteringRepeaterBase(name, false, unitName ? unitName : "", inputs, mixes),
      mCells(&storage, START_SENTINEL, END_SENTINEL, name)
{
    UBYTE* attack = mCells.Take(2);
    UBYTE* decay = mCells.Take(2);
    UBYTE* hold = mCells.Take(2);
    UseSettingsCells(reinterpret_cast<SWORD*>(attack), reinterpret_cast<SWORD*>(decay),
                     reinterpret_cast<UWORD*>(hold));
    bool const valid = mCells.Close();
    if (!mCells.InStore())
        TRACE_ERR("No non-volatile storage for the metering repeater; its ballistics are not kept");
    // Defaults go in before Seal. The missing-store trace above is separate: this branch depends
    // on what Close returned.
    if (!valid) {
        LoadDefaults();
        mCells.Seal();
    }
}

cUnitMeteringRepeater::~cUnitMeteringRepeater() = default;
