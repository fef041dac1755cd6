#pragma once
// "Scheduled Events Manager" (52 parameters, 50 stored events of 28 bytes; parameter
// 0x1000 + n is event n as stored).
// stand-in: the full manager, which fires the events at their times, replaces it.

#include "UnitFirmware/Core/StoredCells.h"
#include "UnitFirmware/Core/UnitStandInObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cDateTimeDriver;
class cNonVolatileStorageManager;

class cScheduledEventManager : public cUnitStandInObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 52;
    static constexpr int NUMBER_OF_EVENTS = 50;
    static constexpr size_t EVENT_CELL_SIZE = 28;
    static constexpr UWORD SENTINEL_BEGINNING = 0xABCC;
    static constexpr UWORD SENTINEL_END = 0x1EE1;

    cScheduledEventManager(char const* name, cNonVolatileStorageManager& storage, cDateTimeDriver* dateTime);
    ~cScheduledEventManager() override;

    UBYTE const* GetEventCell(int index) const { return mCells.Cell(size_t(index)); }

private:
    cStoredCells mCells;
};
