#pragma once
// stand-in: the recall-scope grids of the connected unit, area by area, filled from a filter
// block and written back into one; the real area layouts replace these.
#include <QObject>

class cCombinedSafesFiltersBackend;
class cSystemManager;
class cUnitSceneSafesOrRecallFilter;

namespace nRecallScope
{
// The connected unit's grid set, in grid-set order, filled from the block.
cCombinedSafesFiltersBackend* CreateGridSet(cSystemManager& systemManager, cUnitSceneSafesOrRecallFilter const& block,
                                            QObject* parent);
// The grids' cells written into the block.
void ApplyAllFilters(cCombinedSafesFiltersBackend const& grids, cUnitSceneSafesOrRecallFilter& block);
}   // namespace nRecallScope
