#include "UnitFirmware/Core/Services/ScheduledEventManager.h"

#include "UnitFirmware/Core/DateTimeDriver.h"

#include "Common/Qt/NonVolatileStorageManager.h"

#include <cstring>

cScheduledEventManager::cScheduledEventManager(char const* name, cNonVolatileStorageManager& storage,
                                               cDateTimeDriver* dateTime)
    : cUnitStandInObject(name, NUMBER_OF_PARAMETERS, true),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, "Scheduled Events Manager")
{
    // The manager keeps no date-time driver after construction.
    (void)dateTime;
    for (int i = 0; i < NUMBER_OF_EVENTS; ++i)
        mCells.Take(EVENT_CELL_SIZE);
    if (!mCells.Close()) {
        for (size_t i = 0; i < mCells.NumberOfCells(); ++i)
            std::memset(mCells.Cell(i), 0, EVENT_CELL_SIZE);
        mCells.Seal();
    }
}

cScheduledEventManager::~cScheduledEventManager() = default;
