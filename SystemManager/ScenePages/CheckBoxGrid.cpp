// stand-in: the recall-scope check-box grids; the real grids replace this file.
#include "SystemManager/ScenePages/CheckBoxGrid.h"

cCombinedSafesFiltersBackend::cCombinedSafesFiltersBackend(QList<cSafesFilterBackend*> grids, QObject* parent)
    : QObject(parent), mGrids(std::move(grids))
{
    for (cSafesFilterBackend* grid : qAsConst(mGrids))
        if (grid)
            grid->setParent(this);
}
