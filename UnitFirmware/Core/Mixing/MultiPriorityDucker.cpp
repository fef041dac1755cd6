#include "UnitFirmware/Core/Mixing/MultiPriorityDucker.h"

#include <vector>

cMultiPriorityDucker::cMultiPriorityDucker(char const* name, cNonVolatileStorageManager& storage,
                                           cMixerConfigurationBase& configuration, int unitType, UBYTE inputs,
                                           UBYTE mixes)
    : cStandInNetObject(name, 448), mConfiguration(configuration), mUnitType(unitType)
{
    std::vector<size_t> cells;
    std::vector<sStandInBinding> defaults;
    for (UWORD i = 0; i < inputs; ++i) {
        UWORD const cell = static_cast<UWORD>(cells.size());
        cells.push_back(6);
        defaults.push_back({STANDIN_NO_PARAMETER, cell, 0, STANDIN_WORD, UWORD(SWORD(-12288))});
        defaults.push_back({STANDIN_NO_PARAMETER, cell, 2, STANDIN_WORD, UWORD(SWORD(-7680))});
        defaults.push_back({STANDIN_NO_PARAMETER, cell, 4, STANDIN_WORD, 256});
    }
    for (UWORD z = 0; z < mixes; ++z) {
        defaults.push_back({STANDIN_NO_PARAMETER, static_cast<UWORD>(cells.size()), 0, STANDIN_BYTE, 255});
        cells.push_back(1);
        defaults.push_back({STANDIN_NO_PARAMETER, static_cast<UWORD>(cells.size()), 0, STANDIN_BYTE, 255});
        cells.push_back(1);
    }
    BindParameters(defaults);
    AllocateGroup(storage, 45474, cells, 4731, name);
}

cMultiPriorityDucker::~cMultiPriorityDucker() = default;

void cMultiPriorityDucker::SetRecallFilters(sMixSceneSafeRecallFilter const* mixAreas, bool otherProtected)
{
    mMixAreas = mixAreas;
    mOtherProtected = otherProtected;
}
