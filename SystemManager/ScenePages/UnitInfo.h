#pragma once
// One entry of the embedded recall form's list of target units: a copy of a found unit.
#include "TWNet/QT/UnitFinder.h"

#include <QObject>
#include <QString>

class cUnitInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
public:
    cUnitInfo(sUnit const& unit, QObject* parent);
    QString name() const { return mUnit.Name; }
    sUnit const& Unit() const { return mUnit; }

private:
    sUnit const mUnit;
};
