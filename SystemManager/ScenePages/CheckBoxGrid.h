#pragma once
// stand-in: the recall-scope check-box grids (one grid per area, and the set of them the
// recall-scope dialog shows); the real grids with their axes and cells replace these.
#include <QList>
#include <QObject>

class cSafesFilterBackend : public QObject
{
    Q_OBJECT
public:
    explicit cSafesFilterBackend(QObject* parent = nullptr) : QObject(parent) {}
};

class cCombinedSafesFiltersBackend : public QObject
{
    Q_OBJECT
public:
    cCombinedSafesFiltersBackend(QList<cSafesFilterBackend*> grids, QObject* parent);
    QList<cSafesFilterBackend*> const& Grids() const { return mGrids; }

private:
    QList<cSafesFilterBackend*> mGrids;
};
