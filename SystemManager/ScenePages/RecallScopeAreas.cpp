// The recall-scope grid set: the unit's facts, the areas in their fixed order (two of them
// only on some models), and collecting every grid back into a block.
#include "SystemManager/ScenePages/RecallScopeAreas.h"

#include "Common/FileLocations.h"
#include "SystemManager/MixerPages/GroupBackend.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/ScenePages/CheckBoxGrid.h"
#include "SystemManager/ScenePages/RecallScopeAreaGrids.h"
#include "SystemManager/SystemManager.h"

#include <QPointer>

namespace nRecallScope
{
// These constants get external linkage from the extern declarations in RecallScopeAreas.h. Without
// that include, a namespace-scope const pointer would be private to this file and other users
// would not link.
char const* const INPUT_PROCESSING = "Input Processing";
char const* const INPUT_MIXING = "Input Mixing";
char const* const ZONE_PROCESSING = "Zone Processing";
char const* const ZONE_MIXING = "Zone Mixing";
char const* const CONTROL_GROUPS = "Control Groups";
char const* const UNIT_PREAMPS = "Unit Preamps";
char const* const MIROBUS_PREAMPS = "Mirobus Preamps";
char const* const PORT_B_PREAMPS = "I/O Port Preamps";
char const* const IP_CONTROLLERS = "IP Controllers";
char const* const GPIO_CONTROLLERS = "GPIO Controllers";
char const* const UNIT_GPIO = "Unit GPIO";
char const* const PATCHBAY = "I/O Patchbay";
char const* const LEVEL_SENSING = "Level Sensing Switches";
char const* const OTHER = "Other";
char const* const FRONT_PANEL = "Front Panel Controls";

namespace
{
// ALWAYS needs nothing from the unit, WITH_MIROBUS depends on a fact read from the unit, and
// WITH_FRONT_PANEL on the model alone.
enum ePresence { ALWAYS, WITH_MIROBUS, WITH_FRONT_PANEL };

// One row ties an area's label, presence rule and two functions together. Row order decides both
// the order of the grids in a set and the order of collecting, so a new area needs just a new row
// and its pair. The label is the address of the constant, hence the extra dereference where it is
// compared.
struct sArea {
    char const* const* label;
    ePresence presence;
    tCreate create;
    tApply apply;
};

// Grid-set order.
sArea const AREAS[] = {
    {&INPUT_PROCESSING, ALWAYS, CreateInputProcessing, ApplyInputProcessing},
    {&INPUT_MIXING, ALWAYS, CreateInputMixing, ApplyInputMixing},
    {&ZONE_PROCESSING, ALWAYS, CreateZoneProcessing, ApplyZoneProcessing},
    {&ZONE_MIXING, ALWAYS, CreateZoneMixing, ApplyZoneMixing},
    {&CONTROL_GROUPS, ALWAYS, CreateGroups, ApplyGroups},
    {&UNIT_PREAMPS, ALWAYS, CreateUnitMicPres, ApplyUnitMicPres},
    {&MIROBUS_PREAMPS, WITH_MIROBUS, CreateMirobusIO, ApplyMirobusIO},
    {&PORT_B_PREAMPS, ALWAYS, CreatePortBIO, ApplyPortBIO},
    {&IP_CONTROLLERS, ALWAYS, CreateIPControllers, ApplyIPControllers},
    {&GPIO_CONTROLLERS, ALWAYS, CreateGPIOControllers, ApplyGPIOControllers},
    {&UNIT_GPIO, ALWAYS, CreateInternalGPIO, ApplyInternalGPIO},
    {&PATCHBAY, ALWAYS, CreateChannelMapper, ApplyChannelMapper},
    {&LEVEL_SENSING, ALWAYS, CreateLevelSensing, ApplyLevelSensing},
    {&OTHER, ALWAYS, CreateOther, ApplyOther},
    {&FRONT_PANEL, WITH_FRONT_PANEL, CreateFrontPanel, ApplyFrontPanel},
};

bool HasFrontPanel(int unitType)
{
    return unitType == nZRXUnitType::ZRX_32_TOVEMARK || unitType == nZRXUnitType::ZRX_16_DUNMOLE;
}

// Building and collecting both ask this, so equal facts give the same sequence of areas. A
// 32-channel unit gets 14 of the 15 rows: no mirobus row, but the front panel one.
bool Present(sArea const& area, sUnitFacts const& facts)
{
    switch (area.presence) {
    case WITH_MIROBUS: return facts.mirobus;
    case WITH_FRONT_PANEL: return HasFrontPanel(facts.unitType);
    case ALWAYS: break;
    }
    return true;
}

// What a grid set keeps of the unit it was built for: the facts it showed and the system
// manager, whose counts and pairs a collect reads again while the same model is connected.
class cRecallScopeUnit : public QObject
{
public:
    cRecallScopeUnit(sUnitFacts facts, cSystemManager* systemManager, QObject* parent)
        : QObject(parent), mFacts(std::move(facts)), mSystemManager(systemManager)
    {
        setObjectName(QLatin1String(NAME));
    }
    // The class has no Q_OBJECT macro, so findChild cannot search for its type; the object name
    // finds it and the dynamic_cast confirms it. Gives null for a set that was not built by
    // MakeGridSet.
    static cRecallScopeUnit const* Of(cCombinedSafesFiltersBackend const& set)
    {
        return dynamic_cast<cRecallScopeUnit const*>(
            set.findChild<QObject*>(QLatin1String(NAME), Qt::FindDirectChildrenOnly));
    }
    sUnitFacts Facts() const
    {
        // The QPointer turns null once the system manager is destroyed, and is null from the start
        // for a set built from given facts. In both cases, or when another model is connected, the
        // stored facts serve.
        if (mSystemManager && mSystemManager->connectedUnitType() == mFacts.unitType) {
            // A fresh read lets changes to zone counts and stereo pairs since the set was built
            // take part in the collect.
            sUnitFacts now = sUnitFacts::FromSystemManager(*mSystemManager);
            // Which grids exist is the set's own shape, whatever changed since.
            now.mirobus = mFacts.mirobus;
            return now;
        }
        return mFacts;
    }

private:
    static constexpr char const* NAME = "Recall scope unit";
    sUnitFacts mFacts;
    QPointer<cSystemManager> mSystemManager;
};
} // namespace

// A type not listed in the switch keeps the struct's defaults: 64 inputs and mixes, 12 mic pres,
// no front panel buttons and mirobus true.
sUnitFacts sUnitFacts::ForModel(int unitType, int zones)
{
    sUnitFacts facts;
    facts.unitType = unitType;
    switch (unitType) {
    case nZRXUnitType::ZRX_32_TOVEMARK:
        facts.inputs = 32;
        facts.mixes = 32;
        facts.micPres = 12;
        facts.frontPanelButtons = 8;
        facts.mirobus = false;
        break;
    case nZRXUnitType::ZRX_16_DUNMOLE:
        facts.inputs = 16;
        facts.mixes = 16;
        facts.micPres = 8;
        facts.frontPanelButtons = 4;
        facts.mirobus = false;
        break;
    default: break;
    }
    // Has to follow the switch, as the limit is the model's own mix count: 20 zones asked of the
    // 16-channel model become 16.
    facts.zones = qBound(0, zones, facts.mixes);
    return facts;
}

// Counts are clamped to the block's array sizes, so loops over them stay within the block whatever
// the unit reports.
sUnitFacts sUnitFacts::FromSystemManager(cSystemManager const& systemManager)
{
    sUnitFacts facts;
    facts.unitType = systemManager.connectedUnitType();
    facts.inputs = qBound(0, systemManager.unitNumberOfInputs(), cUnitSceneSafesOrRecallFilter::kInputs);
    facts.mixes = qBound(0, systemManager.unitNumberOfMixes(), cUnitSceneSafesOrRecallFilter::kMixes);
    // Uses the mix count clamped just above, so zones can never exceed mixes.
    facts.zones = qBound(0, systemManager.numberOfZones(), facts.mixes);
    facts.micPres = qBound(0, systemManager.unitNumberOfMicPres(), cUnitSceneSafesOrRecallFilter::kUnitMicPres);
    facts.frontPanelButtons =
        qBound(0, systemManager.numberOfFrontPanelSwitchesAndLEDs(), int(sOtherSceneSafeRecallFilter::kButtons));
    facts.mirobus = systemManager.tavlexStatusBackendUnit() != nullptr;
    // Each input appends one entry even when its backend is null, with an empty name and no
    // pairing, so a vector index is the channel number.
    for (int i = 0; i < facts.inputs; ++i) {
        cInputChannelBackend const* input = systemManager.inputChannelBackend(i);
        facts.inputNames.append(input ? input->name() : QString());
        facts.inputStereoRHS.append(input && input->isStereoRHS());
    }
    // Runs over all mixes, not just configured zones, so spare mixes have entries too.
    for (int z = 0; z < facts.mixes; ++z) {
        cZoneChannelBackend const* zone = systemManager.zoneChannelBackend(z);
        facts.zoneNames.append(zone ? zone->name() : QString());
        facts.zoneStereoRHS.append(zone && zone->isStereoRHS());
    }
    for (int g = 0; g < cUnitSceneSafesOrRecallFilter::kGroups; ++g) {
        cGroupBackend const* group = systemManager.groupBackend(g);
        facts.groupNames.append(group ? group->name() : QString());
    }
    return facts;
}

// Not tied to the input count: the 16-channel model gives 8. Any unlisted type gives 64.
int sUnitFacts::RP1Count() const
{
    return unitType == nZRXUnitType::ZRX_32_TOVEMARK ? 32 : unitType == nZRXUnitType::ZRX_16_DUNMOLE ? 8 : 64;
}

// A quarter of RP1Count on each model: 8 of 32, 2 of 8, 16 of 64.
int sUnitFacts::RP6Count() const
{
    return unitType == nZRXUnitType::ZRX_32_TOVEMARK ? 8 : unitType == nZRXUnitType::ZRX_16_DUNMOLE ? 2 : 16;
}

int sUnitFacts::RP8Count() const { return RP6Count(); }

namespace
{
cCombinedSafesFiltersBackend* MakeGridSet(sUnitFacts const& facts, cSystemManager* systemManager,
                                          cUnitSceneSafesOrRecallFilter const& block, QObject* parent)
{
    QList<cSafesFilterBackend*> grids;
    for (sArea const& area : AREAS)
        if (Present(area, facts))
            grids.append(area.create(facts, block, parent));
    auto* set = new cCombinedSafesFiltersBackend(grids, parent);
    // Parented to the set, so that Of() finds it among the set's direct children and Qt deletes it
    // along with the set.
    new cRecallScopeUnit(facts, systemManager, set);
    return set;
}
} // namespace

cCombinedSafesFiltersBackend* CreateGridSet(sUnitFacts const& facts, cUnitSceneSafesOrRecallFilter const& block,
                                            QObject* parent)
{
    // With no system manager to read again, a later collect works from exactly these facts.
    return MakeGridSet(facts, nullptr, block, parent);
}

cCombinedSafesFiltersBackend* CreateGridSet(cSystemManager& systemManager, cUnitSceneSafesOrRecallFilter const& block,
                                            QObject* parent)
{
    return MakeGridSet(sUnitFacts::FromSystemManager(systemManager), &systemManager, block, parent);
}

void ApplyAllFilters(sUnitFacts const& facts, cCombinedSafesFiltersBackend const& grids,
                     cUnitSceneSafesOrRecallFilter& block)
{
    // The grids come in set order; an area whose grid is absent leaves its flags as they are.
    QList<cSafesFilterBackend*> const& list = grids.Grids();
    // Counts matched grids, not table rows. Without mirobus, the seventh row is passed over and
    // index 6 is met by "I/O Port Preamps".
    int position = 0;
    for (sArea const& area : AREAS) {
        if (!Present(area, facts))
            continue;
        // value() gives null past the end of the list. On a label mismatch the position stays put,
        // so one absent grid does not throw off the areas after it, and the grid is looked up by
        // label instead.
        cSafesFilterBackend const* grid = list.value(position);
        if (grid && grid->label() == QLatin1String(*area.label))
            ++position;
        else
            grid = grids.Grid(QLatin1String(*area.label));
        if (grid)
            area.apply(facts, *grid, block);
    }
}

void ApplyAllFilters(cCombinedSafesFiltersBackend const& grids, cUnitSceneSafesOrRecallFilter& block)
{
    cRecallScopeUnit const* unit = cRecallScopeUnit::Of(grids);
    // A set that carries no unit record is collected with default facts: 64 inputs and mixes, no
    // zones and no pairs.
    sUnitFacts const facts = unit ? unit->Facts() : sUnitFacts();
    ApplyAllFilters(facts, grids, block);
}
} // namespace nRecallScope
