/*
 * Sets up one channel's gate: the constructor makes the hubs for the gate, the key source and the
 * key filter, takes typed drivers from them and makes the two history meters. RecreateLinks later
 * points those same hubs at the unit's objects, so a relink replaces no driver. The meters stay
 * out of that: they link once, in the constructor, to the metering repeater.
 */
#include "SystemManager/ProcessingPages/GateBackend.h"

#include "SystemManager/ProcessingPages/HistoryMeterDriver.h"

namespace
{
constexpr UWORD GATE_HUB_PARAMETERS = 7;
constexpr UWORD FILTER_HUB_PARAMETERS = 18;

constexpr UWORD TYPE = 0x1000;
constexpr UWORD THRESHOLD = 0x1001;
constexpr UWORD ATTACK = 0x1002;
constexpr UWORD HOLD = 0x1003;
constexpr UWORD DEPTH = 0x1004;
constexpr UWORD RELEASE = 0x1005;
constexpr UWORD ENABLE = 0x1006;

// The key filter has an intermediate of its own.
constexpr cKeyedDynamicsBackend::sKeyFilterParameters KEY_FILTER = {
    /*bypass*/ 0x1000, /*bandPassEnable*/ 0x1001, /*bandPassFreq*/ 0x1002, /*hpfFreq*/ 0x1008,
    /*lpfFreq*/ 0x1009, /*hpfType*/ 0x100C,        /*lpfType*/ 0x100D};

// Levels have 256 steps per dB with 0 dB at 32768: -72 dB is 32768 - 72 x 256 = 14336.
constexpr UWORD THRESHOLD_MIN = 14336, THRESHOLD_MAX = 35840;   // -72 dB .. +12 dB
constexpr UWORD ATTACK_MIN = 10123, ATTACK_MAX = 32633;         // 50 us .. 300 ms
// Times are logarithmic, about 5958 steps per factor of ten: 10 ms to 1 s is two factors, 35747 -
// 23832 = 11915.
constexpr UWORD HOLD_MIN = 23832, HOLD_MAX = 39912;             // 10 ms .. 5 s
constexpr UWORD DEPTH_MIN = 32768, DEPTH_MAX = 48128;           // 0 dB .. 60 dB
constexpr UWORD RELEASE_MIN = 23832, RELEASE_MAX = 35747;       // 10 ms .. 1 s

constexpr UWORD SC_METER = 4424, GR_METER = 4552;
} // namespace

cGateBackend::cGateBackend(cSystemManager& systemManager, cInputChannelBackend* input, cZoneChannelBackend* zone)
    : cKeyedDynamicsBackend(systemManager, input, zone, "Gate")
{
    mGateHub = MakeHub("SM Gate Intermediate %s %d", false, GATE_HUB_PARAMETERS);
    mTypeDriver = mGateHub->UBYTEDriverForParam(TYPE);
    mThresholdDriver = mGateHub->CCDriverForParam(THRESHOLD, THRESHOLD_MIN, THRESHOLD_MAX, false, false);
    mAttackDriver = mGateHub->CCDriverForParam(ATTACK, ATTACK_MIN, ATTACK_MAX, false, false);
    mHoldDriver = mGateHub->CCDriverForParam(HOLD, HOLD_MIN, HOLD_MAX, false, false);
    mDepthDriver = mGateHub->CCDriverForParam(DEPTH, DEPTH_MIN, DEPTH_MAX, false, false);
    mReleaseDriver = mGateHub->CCDriverForParam(RELEASE, RELEASE_MIN, RELEASE_MAX, false, false);
    // The unit's word says enabled; the true argument inverts it into a bypass.
    mBypassDriver = mGateHub->BoolDriverForParam(ENABLE, true);

    // The repeater carries gate meters for the inputs only.
    MakeMeters("GateSC", "GateGR", IsInput(), SC_METER, GR_METER);

    MakeSelectHub("SM GateSCSelect Inter Hub %s %d");

    mFilterHub = MakeHub("SM GateSCFilter Inter Hub %s %d", true, FILTER_HUB_PARAMETERS);
    MakeKeyFilter(*mFilterHub, KEY_FILTER);
}

QObject* cGateBackend::meterGateSCDriverObject() const { return mMeterSCDriver; }
QObject* cGateBackend::meterGateGRDriverObject() const { return mMeterGRDriver; }

void cGateBackend::RecreateLinks()
{
    // The unit has gates on its inputs only.
    if (!MayLink() || !IsInput())
        return;
    // The number counts from 1, so channel 0 gives "Gate Input Channel 01 - Intermediate".
    Retarget(mGateHub, "Gate Input Channel %02d - Intermediate");
    Retarget(mSelectHub, "SC Select Gate, Input Channel %02d - Intermediate");
    Retarget(mFilterHub, "SCF Gate, Input Channel %02d - Intermediate");
}
