/*
 * Declares a builder and a writer function for each area of a scene recall filter, with the two
 * pointer types they fit. The area table in RecallScopeAreas.cpp holds each pair in one row and
 * calls through the pointers, so all builders share one signature and all writers another. Data
 * runs from block to grid in a Create and from grid to block in an Apply, with the unit's facts
 * guiding both. The facts given to an Apply have to agree with the grid set on which areas are
 * present.
 */
#pragma once
// One Create and one Apply per area of the recall filter: Create builds the area's two axis
// trees from the unit's facts and loads every cell from the block, Apply writes the area's
// flags from the grid back into the block. Used by the grid set (RecallScopeAreas.cpp).
#include "SystemManager/ScenePages/RecallScopeAreas.h"

namespace nRecallScope
{
using tCreate = cSafesFilterBackend* (*)(sUnitFacts const&, cUnitSceneSafesOrRecallFilter const&, QObject*);
using tApply = void (*)(sUnitFacts const&, cSafesFilterBackend const&, cUnitSceneSafesOrRecallFilter&);

// The table takes these by exact type, so changing the parameters or return type of one alone
// stops the table from compiling. The returned pointer goes straight into the set's list.
cSafesFilterBackend* CreateInputProcessing(sUnitFacts const&, cUnitSceneSafesOrRecallFilter const&, QObject*);
cSafesFilterBackend* CreateInputMixing(sUnitFacts const&, cUnitSceneSafesOrRecallFilter const&, QObject*);
cSafesFilterBackend* CreateZoneProcessing(sUnitFacts const&, cUnitSceneSafesOrRecallFilter const&, QObject*);
cSafesFilterBackend* CreateZoneMixing(sUnitFacts const&, cUnitSceneSafesOrRecallFilter const&, QObject*);
cSafesFilterBackend* CreateGroups(sUnitFacts const&, cUnitSceneSafesOrRecallFilter const&, QObject*);
cSafesFilterBackend* CreateUnitMicPres(sUnitFacts const&, cUnitSceneSafesOrRecallFilter const&, QObject*);
// Called just for units whose facts have mirobus set; otherwise the set has no such grid and later
// grids move up one place.
cSafesFilterBackend* CreateMirobusIO(sUnitFacts const&, cUnitSceneSafesOrRecallFilter const&, QObject*);
cSafesFilterBackend* CreatePortBIO(sUnitFacts const&, cUnitSceneSafesOrRecallFilter const&, QObject*);
cSafesFilterBackend* CreateIPControllers(sUnitFacts const&, cUnitSceneSafesOrRecallFilter const&, QObject*);
cSafesFilterBackend* CreateGPIOControllers(sUnitFacts const&, cUnitSceneSafesOrRecallFilter const&, QObject*);
cSafesFilterBackend* CreateInternalGPIO(sUnitFacts const&, cUnitSceneSafesOrRecallFilter const&, QObject*);
// Its table row carries the label "I/O Patchbay", so search by the row, not by the function name.
cSafesFilterBackend* CreateChannelMapper(sUnitFacts const&, cUnitSceneSafesOrRecallFilter const&, QObject*);
cSafesFilterBackend* CreateLevelSensing(sUnitFacts const&, cUnitSceneSafesOrRecallFilter const&, QObject*);
cSafesFilterBackend* CreateOther(sUnitFacts const&, cUnitSceneSafesOrRecallFilter const&, QObject*);
// Called for the 32- and 16-channel models alone.
cSafesFilterBackend* CreateFrontPanel(sUnitFacts const&, cUnitSceneSafesOrRecallFilter const&, QObject*);

// The writers run one after another on the same block, in table order, and the const grid shows
// that collecting leaves the cells alone.
void ApplyInputProcessing(sUnitFacts const&, cSafesFilterBackend const&, cUnitSceneSafesOrRecallFilter&);
void ApplyInputMixing(sUnitFacts const&, cSafesFilterBackend const&, cUnitSceneSafesOrRecallFilter&);
void ApplyZoneProcessing(sUnitFacts const&, cSafesFilterBackend const&, cUnitSceneSafesOrRecallFilter&);
void ApplyZoneMixing(sUnitFacts const&, cSafesFilterBackend const&, cUnitSceneSafesOrRecallFilter&);
void ApplyGroups(sUnitFacts const&, cSafesFilterBackend const&, cUnitSceneSafesOrRecallFilter&);
void ApplyUnitMicPres(sUnitFacts const&, cSafesFilterBackend const&, cUnitSceneSafesOrRecallFilter&);
// Skipped when the facts say mirobus is false, which leaves that area's flags in the block
// untouched.
void ApplyMirobusIO(sUnitFacts const&, cSafesFilterBackend const&, cUnitSceneSafesOrRecallFilter&);
void ApplyPortBIO(sUnitFacts const&, cSafesFilterBackend const&, cUnitSceneSafesOrRecallFilter&);
void ApplyIPControllers(sUnitFacts const&, cSafesFilterBackend const&, cUnitSceneSafesOrRecallFilter&);
void ApplyGPIOControllers(sUnitFacts const&, cSafesFilterBackend const&, cUnitSceneSafesOrRecallFilter&);
void ApplyInternalGPIO(sUnitFacts const&, cSafesFilterBackend const&, cUnitSceneSafesOrRecallFilter&);
void ApplyChannelMapper(sUnitFacts const&, cSafesFilterBackend const&, cUnitSceneSafesOrRecallFilter&);
void ApplyLevelSensing(sUnitFacts const&, cSafesFilterBackend const&, cUnitSceneSafesOrRecallFilter&);
void ApplyOther(sUnitFacts const&, cSafesFilterBackend const&, cUnitSceneSafesOrRecallFilter&);
void ApplyFrontPanel(sUnitFacts const&, cSafesFilterBackend const&, cUnitSceneSafesOrRecallFilter&);
} // namespace nRecallScope
