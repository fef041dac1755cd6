/*
 * Keeps the two priority choices of a zone as bytes in hub drivers, with no copy of its own. The
 * constructor looks up the drivers once, and the later methods read those pointers, any of which
 * may be null. A choice travels from a picker cell's param1 through Choose() into the driver,
 * whose valueChanged comes back out as input1Changed or input2Changed, after which Input()
 * resolves the new byte to a backend.
 */
#include "SystemManager/MixerPages/ZonePriorityInputs.h"

#include "SystemManager/MixerPages/GridSelectionPicker.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

cZonePriorityInputs::cZonePriorityInputs(cSystemManager& systemManager, int zone, QObject* parent)
    : QObject(parent), mSystemManager(systemManager), mZone(zone)
{
    cParamHub* hub = systemManager.PriorityDuckerHub();
    if (!hub) {
        TRACE_ERR("No priority ducker hub for the priority inputs of zone %d", zone + 1);
        return;
    }
    // The four parameter blocks lie 0x40 apart, so only zones 0 to 63 fit. Zone 64 would give
    // 0x10C0 + 0x40 = 0x1100, which is zone 0's second choice.
    if (zone < 0 || zone >= 64) {
        TRACE_ERR("Zone %d has no priority inputs on the ducker", zone + 1);
        return;
    }
    UWORD const z = static_cast<UWORD>(zone);
    mInput[0] = hub->UBYTEDriverForParam(static_cast<UWORD>(PRIORITY_1_BASE + z));
    mInput[1] = hub->UBYTEDriverForParam(static_cast<UWORD>(PRIORITY_2_BASE + z));
    mGainReduction[0] = hub->SWORDDriverForParam(static_cast<UWORD>(GAIN_REDUCTION_1_BASE + z), GAIN_REDUCTION_MIN, 0);
    mGainReduction[1] = hub->SWORDDriverForParam(static_cast<UWORD>(GAIN_REDUCTION_2_BASE + z), GAIN_REDUCTION_MIN, 0);
    // Each slot has its own signal, so a change in one does not announce the other. A driver the
    // hub did not supply is left unconnected.
    if (mInput[0])
        connect(mInput[0], &cParamHubUBYTEDriver::valueChanged, this, &cZonePriorityInputs::input1Changed);
    if (mInput[1])
        connect(mInput[1], &cParamHubUBYTEDriver::valueChanged, this, &cZonePriorityInputs::input2Changed);
}

cParamHubUBYTEDriver* cZonePriorityInputs::InputDriver(int slot) const
{
    return slot >= 0 && slot < SLOTS ? mInput[slot] : nullptr;
}

cParamHubSWORDDriver* cZonePriorityInputs::GainReductionDriver(int slot) const
{
    return slot >= 0 && slot < SLOTS ? mGainReduction[slot] : nullptr;
}

cInputChannelBackend* cZonePriorityInputs::Input(int slot) const
{
    // NO_INPUT needs no test of its own: on a unit with 64 inputs, 255 fails the range check like
    // any other byte from 64 up.
    cParamHubUBYTEDriver const* driver = InputDriver(slot);
    if (!driver || int(driver->value()) >= mSystemManager.unitNumberOfInputs())
        return nullptr;
    return mSystemManager.inputChannelBackend(driver->value());
}

cGridSelectionTabsBackend* cZonePriorityInputs::CreatePicker(int slot, QString const& zoneName,
                                                             QObject* resultObject) const
{
    if (slot < 0 || slot >= SLOTS) {
        TRACE_ERR("Zone %d has no priority input %d", mZone + 1, slot + 1);
        return nullptr;
    }
    // 1 - slot names the other slot (0 gives 1, 1 gives 0), which stays inside the array only
    // because slot was checked above.
    cParamHubUBYTEDriver const* own = mInput[slot];
    cParamHubUBYTEDriver const* other = mInput[1 - slot];
    // A missing driver counts as no choice: "Unassigned" is then shown active, or, for the other
    // slot, no input is blocked.
    int const current = own ? own->value() : NO_INPUT;
    int const elsewhere = other ? other->value() : NO_INPUT;

    cGridSelectionPicker::sOptions options;
    options.topLevelChoice = QStringLiteral("Unassigned");
    options.topLevelChoiceActive = current == NO_INPUT;
    options.topLevelChoiceParam1 = NO_INPUT;
    options.topLevelChoiceParam2 = -1;
    // The slot travels in the grid type, slot 1 as 3, and Choose() subtracts FIRST_GRID_TYPE to
    // get it back.
    cGridSelectionPicker picker(FIRST_GRID_TYPE + slot, cGridSelectionTabsBackend::SINGLE_SELECTION,
                                QStringLiteral("Select Priority Input %1 for %2").arg(slot + 1).arg(zoneName),
                                resultObject, options);
    picker.AddTab(QStringLiteral("Inputs"), 8, 100, 30, QString(), true);
    int const inputs = mSystemManager.unitNumberOfInputs();
    for (int k = 0; k < inputs; ++k) {
        // An input without a backend still gets its cell, with an empty name and no stereo marks,
        // and can still be chosen by its index.
        cInputChannelBackend const* input = mSystemManager.inputChannelBackend(k);
        cGridSelectionPicker::sChannel channel;
        channel.index = k;
        channel.name = input ? input->name() : QString();
        channel.colour = input ? input->colour() : QColor();
        channel.stereoLeft = input && input->isStereoLHS();
        channel.stereoRight = input && input->isStereoRHS();
        // One input cannot be both of a zone's priority inputs.
        channel.selectable = k != elsewhere;
        channel.highlighted = k == current;
        channel.param1 = k;
        channel.param2 = 0;
        picker.AddChannelCell(channel);
    }
    return picker.Finish();
}

void cZonePriorityInputs::Choose(int gridType, int param1)
{
    if (!IsPriorityGridType(gridType)) {
        TRACE_ERR("Zone %d: grid type %d is no priority input's; ignored", mZone + 1, gridType);
        return;
    }
    // Only an input of the unit or none: a byte taken from anything else would name an
    // input the user never chose.
    if (param1 != NO_INPUT && (param1 < 0 || param1 >= mSystemManager.unitNumberOfInputs())) {
        TRACE_ERR("Zone %d: priority input %d outside the unit's %d inputs; ignored", mZone + 1, param1 + 1,
                  mSystemManager.unitNumberOfInputs());
        return;
    }
    // The grid type check above leaves only 2 and 3 here, so the index is 0 or 1.
    cParamHubUBYTEDriver* driver = mInput[gridType - FIRST_GRID_TYPE];
    if (!driver) {
        TRACE_ERR("Zone %d has no driver for priority input %d", mZone + 1, gridType - FIRST_GRID_TYPE + 1);
        return;
    }
    // Choosing "Unassigned" writes 255 by this same path, since the range check lets NO_INPUT
    // through.
    driver->setValue(static_cast<UBYTE>(param1));
}
