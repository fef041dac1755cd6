/*
 * Builds recall-scope grid sets for QML tests, either from a unit model's facts or by hand, and
 * deletes them on request.
 */
#include "QmlTestRecallScope.h"
#include "RecallFilterFlags.h"

#include "SystemManager/ScenePages/CheckBoxGrid.h"
#include "SystemManager/ScenePages/RecallScopeAreas.h"

QObject* cQmlTestRecallScope::modelSet(int unitType, int zones, bool allKept)
{
    cUnitSceneSafesOrRecallFilter block;
    if (!allKept)
        nRecallFilterFlags::Fill(block, false);
    return nRecallScope::CreateGridSet(nRecallScope::sUnitFacts::ForModel(unitType, zones), block, this);
}

QObject* cQmlTestRecallScope::smallSet()
{
    using tNode = cCheckBoxGridAxisNode;
    // Child lists come before the group nodes that take them. Leaf numbers run on through the
    // groups: a, b, c are 0, 1, 2, and so are r0, r1, r2.
    QList<tNode*> g = {new tNode("b", 1), new tNode("c", 2)};
    QList<tNode*> x = {new tNode("a", 0), new tNode("G", g, false)};
    QList<tNode*> h = {new tNode("r1", 1), new tNode("r2", 2)};
    QList<tNode*> y = {new tNode("r0", 0), new tNode("H", h, false)};
    auto* small = new cSafesFilterBackend(this, "Small", new tNode("All", x, true), new tNode("Rows", y, true));
    small->LeafInitCompleted();
    auto* second = new cSafesFilterBackend(this, "Second", new tNode("Only", 0), new tNode("Row", 0));
    second->LeafInitCompleted();
    return new cCombinedSafesFiltersBackend({small, second}, this);
}

void cQmlTestRecallScope::release(QObject* set)
{
    // Null and objects with another parent are ignored. Deletion waits for the event loop, so a
    // QML handler still using the set can finish.
    if (set && set->parent() == this)
        set->deleteLater();
}
