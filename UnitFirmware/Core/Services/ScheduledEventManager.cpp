#include "UnitFirmware/Core/Services/ScheduledEventManager.h"

#include "UnitFirmware/Core/DateTimeDriver.h"

#include "Common/Qt/NonVolatileStorageManager.h"

#include <cstring>
#include <vector>

cScheduledEventManager::cScheduledEventManager(char const* name, cNonVolatileStorageManager& storage,
                                               cDateTimeDriver* dateTime)
    : cUnitStandInObject(name, NUMBER_OF_PARAMETERS, true),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, std::vector<size_t>(NUMBER_OF_EVENTS, EVENT_CELL_SIZE),
             "Scheduled Events Manager")
{
    // The manager keeps no date-time driver after construction.
    (void)dateTime;
    if (mCells.NeedsDefaults()) {
        for (size_t i = 0; i < mCells.NumberOfCells(); ++i)
            std::memset(mCells.Cell(i), 0, EVENT_CELL_SIZE);
        mCells.WriteSentinels();
    }
}

cScheduledEventManager::~cScheduledEventManager() = default;
