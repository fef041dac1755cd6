#pragma once
// A scene's recall filter shown as check-box grids, one grid per area of the filter block,
// and the grids written back into a block. A checked cell stands for a set flag (the item
// keeps its state when the scene is recalled).
//
// The grids show what the connected unit has: its input and mix counts, configured zones,
// stereo pairs (a pair is shown once, by its left channel), channel names and model. Writing
// back fills what the grids do not show by fixed rules: the right channel of a pair copies its
// left partner, and each flag of a spare mix (a mix that is no configured zone) is the OR of
// that flag over the configured zones.
#include "Common/SceneSafesOrRecallFilter.h"

#include <QString>
#include <QVector>

class QObject;
class cCombinedSafesFiltersBackend;
class cSafesFilterBackend;
class cSystemManager;

namespace nRecallScope
{
// The area labels, which are also the grids' names.
extern char const* const INPUT_PROCESSING;
extern char const* const INPUT_MIXING;
extern char const* const ZONE_PROCESSING;
extern char const* const ZONE_MIXING;
extern char const* const CONTROL_GROUPS;
extern char const* const UNIT_PREAMPS;
extern char const* const MIROBUS_PREAMPS;
extern char const* const PORT_B_PREAMPS;
extern char const* const IP_CONTROLLERS;
extern char const* const GPIO_CONTROLLERS;
extern char const* const UNIT_GPIO;
extern char const* const PATCHBAY;
extern char const* const LEVEL_SENSING;
extern char const* const OTHER;
extern char const* const FRONT_PANEL;

// What the grids are built from, read from the connected unit's backends.
struct sUnitFacts {
    int unitType = 1;   // nZRXUnitType: 1 the 64-, 2 the 32-, 3 the 16-channel model
    int inputs = 64;
    int mixes = 64;
    int zones = 0;
    int micPres = 12;
    int frontPanelButtons = 0;
    bool mirobus = true;
    QVector<QString> inputNames;
    QVector<QString> zoneNames;
    QVector<QString> groupNames;
    QVector<bool> inputStereoRHS;
    QVector<bool> zoneStereoRHS;

    static sUnitFacts FromSystemManager(cSystemManager const& systemManager);
    // Defaults of a model (no names, no pairs, the given zones), as tests and benchmarks use.
    static sUnitFacts ForModel(int unitType, int zones);

    bool InputRHS(int input) const { return inputStereoRHS.value(input, false) && input > 0; }
    bool ZoneRHS(int zone) const { return zoneStereoRHS.value(zone, false) && zone > 0; }
    // The controllers the model serves, per kind.
    int RP1Count() const;
    int RP6Count() const;
    int RP8Count() const;
};

// The grid set of the connected unit, filled from the block. The set, its grids and what it
// keeps of the unit are children of parent.
cCombinedSafesFiltersBackend* CreateGridSet(cSystemManager& systemManager, cUnitSceneSafesOrRecallFilter const& block,
                                            QObject* parent);
// Every grid's cells written into the block (collect into a fresh block: flags no grid covers
// stay as they are). The unit's counts and pairs are read again where the unit is still the
// one the set was built for.
void ApplyAllFilters(cCombinedSafesFiltersBackend const& grids, cUnitSceneSafesOrRecallFilter& block);

// The same over given facts.
cCombinedSafesFiltersBackend* CreateGridSet(sUnitFacts const& facts, cUnitSceneSafesOrRecallFilter const& block,
                                            QObject* parent);
void ApplyAllFilters(sUnitFacts const& facts, cCombinedSafesFiltersBackend const& grids,
                     cUnitSceneSafesOrRecallFilter& block);
} // namespace nRecallScope
