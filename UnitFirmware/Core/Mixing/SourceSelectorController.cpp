#include "UnitFirmware/Core/Mixing/SourceSelectorController.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"

#include <cstdio>
#include <vector>

cSourceSelectorController::cSourceSelectorController(char const* name, cNonVolatileStorageManager& storage, UBYTE zone,
                                                     cMixerConfigurationBase& configuration)
    : cStandInNetObject(name, 86), mZone(zone), mConfiguration(configuration)
{
    std::vector<size_t> cells = {20, 80, 40, 40, 2, 2, 1};
    for (int j = 0; j < 20; ++j) {
        cells.push_back(17);
        cells.push_back(1);
    }
    if (!AllocateGroup(storage, 49069, cells, 19373, name)) {
        for (int j = 0; j < 20; ++j) {
            UBYTE* cell = Cell(1 + 7 + 2 * size_t(j));
            if (cell)
                std::snprintf(reinterpret_cast<char*>(cell), 17, "Source%d", j);
        }
    }
    SetRecallFilter(true);
}

cSourceSelectorController::~cSourceSelectorController() = default;

void cSourceSelectorController::MIDISetSource(UBYTE source)
{
    (void)source;
}
