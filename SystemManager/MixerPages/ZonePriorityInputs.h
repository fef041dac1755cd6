#pragma once
// A zone's two priority inputs: the inputs whose level ducks the zone's other sources on the
// unit's "Multi Priority Ducker". The zone borrows four drivers from the system manager's
// "SM Priority Ducker Hub" (the two choices and the two gain reductions the ducker applies
// for them), offers the picker that chooses either input, and takes the picker's choice.
//
// The threshold, depth and release belong to the input and live on the input strip; only the
// choice and the read-outs are the zone's. A choice goes to the unit on the next action tick;
// the input shown changes when the driver does. GUI thread only; the drivers belong to the
// hub and are never deleted here.
#include "QtGUIComponents/GridSelectionBackend.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QObject>

class cInputChannelBackend;
class cParamHub;
class cParamHubSWORDDriver;
class cParamHubUBYTEDriver;
class cSystemManager;

class cZonePriorityInputs : public QObject
{
    Q_OBJECT
public:
    static constexpr int SLOTS = 2;
    static constexpr UBYTE NO_INPUT = 255;
    // The pickers report under these grid types (slot 0, slot 1).
    static constexpr int FIRST_GRID_TYPE = 2;
    static constexpr UWORD PRIORITY_1_BASE = 0x10C0;
    static constexpr UWORD PRIORITY_2_BASE = 0x1100;
    static constexpr UWORD GAIN_REDUCTION_1_BASE = 0x1140;
    static constexpr UWORD GAIN_REDUCTION_2_BASE = 0x1180;
    static constexpr SWORD GAIN_REDUCTION_MIN = -12800;

    // Borrows the zone's drivers from the hub (none without a hub: logged; the zone then has
    // no priority inputs).
    cZonePriorityInputs(cSystemManager& systemManager, int zone, QObject* parent);

    static bool IsPriorityGridType(int gridType)
    {
        return gridType == FIRST_GRID_TYPE || gridType == FIRST_GRID_TYPE + 1;
    }

    // The input backend the slot's driver names, or null for none, a value beyond the
    // unit's inputs, or a slot other than 0 and 1.
    cInputChannelBackend* Input(int slot) const;
    cParamHubUBYTEDriver* InputDriver(int slot) const;
    cParamHubSWORDDriver* GainReductionDriver(int slot) const;

    // The picker of one slot, reporting to resultObject; null (logged) for a bad slot.
    cGridSelectionTabsBackend* CreatePicker(int slot, QString const& zoneName, QObject* resultObject) const;
    // The picker's report: param1 is the chosen input or 255 for none. A grid type that is no
    // slot's, or an input the unit does not have, is logged and changes nothing.
    void Choose(int gridType, int param1);

signals:
    void input1Changed();
    void input2Changed();

private:
    cSystemManager& mSystemManager;
    int const mZone;
    cParamHubUBYTEDriver* mInput[SLOTS] = {};
    cParamHubSWORDDriver* mGainReduction[SLOTS] = {};
};
