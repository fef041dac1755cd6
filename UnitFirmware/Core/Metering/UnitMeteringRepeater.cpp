#include "UnitFirmware/Core/Metering/UnitMeteringRepeater.h"

#include "UnitFirmware/Core/StoredCellWords.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Trace.h"

cUnitMeteringRepeater::cUnitMeteringRepeater(char const* name, char const* unitName, cNonVolatileStorageManager& storage,
                                             UBYTE inputs, UBYTE mixes)
    : cMeteringRepeaterBase(name, false, unitName ? unitName : "", inputs, mixes)
{
    UBYTE* start = storage.AllocateBBSRAM(2);
    UBYTE* attack = storage.AllocateBBSRAM(2);
    UBYTE* decay = storage.AllocateBBSRAM(2);
    UBYTE* hold = storage.AllocateBBSRAM(2);
    UBYTE* end = storage.AllocateBBSRAM(2);
    bool const stored = start && attack && decay && hold && end;
    if (!stored) {
        TRACE_ERR("No non-volatile storage for the metering repeater; its ballistics are not kept");
        mFallback = QByteArray(10, '\0');
        UBYTE* memory = reinterpret_cast<UBYTE*>(mFallback.data());
        start = memory;
        attack = memory + 2;
        decay = memory + 4;
        hold = memory + 6;
        end = memory + 8;
    }
    UseSettingsCells(reinterpret_cast<SWORD*>(attack), reinterpret_cast<SWORD*>(decay),
                     reinterpret_cast<UWORD*>(hold));
    bool const valid = stored && storage.AreSentinelsCorrect(reinterpret_cast<UWORD*>(start), START_SENTINEL,
                                                             reinterpret_cast<UWORD*>(end), 5825, name);
    if (!valid) {
        LoadDefaults();
        WriteCellWord(start, START_SENTINEL);
        WriteCellWord(end, 5825);
    }
}

cUnitMeteringRepeater::~cUnitMeteringRepeater() = default;
