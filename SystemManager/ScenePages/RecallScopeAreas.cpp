// stand-in: the recall-scope area layouts; the real layouts replace this file.
#include "SystemManager/ScenePages/RecallScopeAreas.h"

#include "SystemManager/ScenePages/CheckBoxGrid.h"

cCombinedSafesFiltersBackend* nRecallScope::CreateGridSet(cSystemManager&, cUnitSceneSafesOrRecallFilter const&,
                                                          QObject* parent)
{
    return new cCombinedSafesFiltersBackend({}, parent);
}

void nRecallScope::ApplyAllFilters(cCombinedSafesFiltersBackend const&, cUnitSceneSafesOrRecallFilter&) {}
