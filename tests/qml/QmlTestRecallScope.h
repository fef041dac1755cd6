#pragma once
// Recall-scope grid sets for the QML tests of the recall-scope views, made by the real grid
// classes: the grid set of a model (given zones, no names), or a small set of two grids whose
// cells the tests can find by hand. The sets belong to this object. QML type
// "TestRecallScope" of the module "TestRecallScope" 1.0.
#include <QObject>

class cQmlTestRecallScope : public QObject
{
    Q_OBJECT
public:
    explicit cQmlTestRecallScope(QObject* parent = nullptr) : QObject(parent) {}

    // Every flag of the block set (every cell checked) when allKept, else every flag clear.
    Q_INVOKABLE QObject* modelSet(int unitType, int zones, bool allKept);
    // "Small": x "All" -> "a", "G" -> ("b", "c"); y "Rows" -> "r0", "H" -> ("r1", "r2");
    // "Second": one leaf each way. Every cell unchecked.
    Q_INVOKABLE QObject* smallSet();
    Q_INVOKABLE void release(QObject* set);
};
