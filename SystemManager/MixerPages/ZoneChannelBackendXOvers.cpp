// The crossover section of a zone strip: the hub on the zone's crossover intermediate with its
// frequency, slope and bypass drivers, the hub on the ways' levels and polarities, the slope
// indexes the pages use, the ways' delay drivers that follow the number of ways, and the
// coalesced notice that the crossover details changed.
//
// The unit holds filter types; the pages see each slope as an index 0..5 into one family of
// six slopes (Butterworth 12, 18, 24, Linkwitz-Riley 12, 24, first order), whose low-pass
// types start at 4 and high-pass types at 10.
#include "SystemManager/MixerPages/ZoneChannelBackend.h"

#include "SystemManager/ProcessingPages/GEQFormBackend.h"

#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerMixerConfigurationDiscovery.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QTimer>
#include <cstdio>

namespace
{
// Parameters are consecutive: the six slopes take 0x100B to 0x1010, low-pass before high-pass at
// each crossover point, and the frequencies follow from 0x1011. The loops below rely on this by
// adding their index to the base.
constexpr UWORD XOVER_FIRST_SLOPE = 0x100B;
constexpr UWORD XOVER_FIRST_FREQUENCY = 0x1011;
constexpr UWORD XOVER_BYPASS = 0x1014;
constexpr UWORD XOVER_FREQUENCY_MIN = 10699;   // 20 Hz
constexpr UWORD XOVER_FREQUENCY_MAX = 56622;   // 20 kHz
constexpr int LOW_PASS_FIRST_TYPE = 4;
constexpr int HIGH_PASS_FIRST_TYPE = 10;
constexpr int XOVER_DETAILS_DELAY_MS = 20;
constexpr UWORD DELAY_VALUE = 0x1000, DELAY_BYPASS = 0x1001;
constexpr UBYTE POLL_DIVISOR = 50;
constexpr int NAME_SIZE = 128;
} // namespace

// Creates the two hubs without a unit path; setXOverDrivers points them at the unit later. Drivers
// are taken here once and stay with the hub when it is retargeted.
void cZoneChannelBackend::BuildXOverSection()
{
    char name[NAME_SIZE];
    std::snprintf(name, sizeof name, "SM XOver Inter Hub %02d", mChannel + 1);
    mXOverHub = new cParamHub(name, nullptr, XOVER_HUB_PARAMETERS);
    for (int k = 0; k < XOVER_POINTS; ++k)
        mXOverFreq[k] = mXOverHub->CCDriverForParam(static_cast<UWORD>(XOVER_FIRST_FREQUENCY + k), XOVER_FREQUENCY_MIN,
                                                    XOVER_FREQUENCY_MAX, false, false);
    for (int s = 0; s < XOVER_SLOPES; ++s) {
        cParamHubUBYTEDriver* slope = mXOverHub->UBYTEDriverForParam(static_cast<UWORD>(XOVER_FIRST_SLOPE + s));
        // Appended even when null, so that position s in the list remains slope s. Skipping a
        // missing driver would shift the later slopes to the wrong crossover point.
        mXOverSlopes.append(slope);
        if (slope)
            connect(slope, &cParamHubUBYTEDriver::valueChanged, this,
                    &cZoneChannelBackend::xoverDetailsChangedPendingSlot);
    }
    using tSignal = void (cZoneChannelBackend::*)();
    // The order must match the driver list: entry 2 * point is the lower slope and 2 * point + 1
    // the higher one. Entry 3, for example, is the higher slope of point 1.
    tSignal const slopeSignals[XOVER_SLOPES] = {
        &cZoneChannelBackend::xover0LowerSlopeChanged, &cZoneChannelBackend::xover0HigherSlopeChanged,
        &cZoneChannelBackend::xover1LowerSlopeChanged, &cZoneChannelBackend::xover1HigherSlopeChanged,
        &cZoneChannelBackend::xover2LowerSlopeChanged, &cZoneChannelBackend::xover2HigherSlopeChanged};
    for (int s = 0; s < XOVER_SLOPES; ++s)
        if (cParamHubUBYTEDriver* slope = mXOverSlopes.at(s))
            connect(slope, &cParamHubUBYTEDriver::valueChanged, this, slopeSignals[s]);
    // Frequencies have no signal of their own here; they just feed the delayed details notice.
    for (cParamHubCCDriver* frequency : mXOverFreq)
        if (frequency)
            connect(frequency, &cParamHubCCDriver::valueChanged, this,
                    &cZoneChannelBackend::xoverDetailsChangedPendingSlot);
    mXOverBypass = mXOverHub->BoolDriverForParam(XOVER_BYPASS);
    std::snprintf(name, sizeof name, "SM XOver Levels Hub %02d", mChannel + 1);
    mXOverLevelsHub = new cParamHub(name, nullptr, XOVER_LEVELS_HUB_PARAMETERS);
}

// ---- slopes

cParamHubUBYTEDriver* cZoneChannelBackend::XOverSlopeDriver(int index) const
{
    // Returns nullptr for an index outside the list, which lets the callers compute the index
    // before they have checked the point.
    return index >= 0 && index < mXOverSlopes.size() ? mXOverSlopes.at(index) : nullptr;
}

// Turns the unit's filter type into the pages' index by taking off the family's first type:
// low-pass type 7 becomes 3, Linkwitz-Riley 12. A missing point or driver is traced and reads as
// 0, which is also the index of Butterworth 12.
int cZoneChannelBackend::xoverNLowerSlope(int point) const
{
    cParamHubUBYTEDriver const* driver = XOverSlopeDriver(2 * point);
    if (point < 0 || point >= XOVER_POINTS || !driver) {
        TRACE_ERR("Zone %d: crossover point %d has no lower slope", mChannel + 1, point);
        return 0;
    }
    return int(driver->value()) - LOW_PASS_FIRST_TYPE;
}

// Works as for the lower slope, but with odd driver positions and the high-pass types: type 13
// becomes index 3.
int cZoneChannelBackend::xoverNHigherSlope(int point) const
{
    cParamHubUBYTEDriver const* driver = XOverSlopeDriver(2 * point + 1);
    if (point < 0 || point >= XOVER_POINTS || !driver) {
        TRACE_ERR("Zone %d: crossover point %d has no higher slope", mChannel + 1, point);
        return 0;
    }
    return int(driver->value()) - HIGH_PASS_FIRST_TYPE;
}

void cZoneChannelBackend::setXOverNLowerSlope(int point, int slope)
{
    cParamHubUBYTEDriver* driver = XOverSlopeDriver(2 * point);
    if (point < 0 || point >= XOVER_POINTS || !driver) {
        TRACE_ERR("Zone %d: crossover point %d has no lower slope to set", mChannel + 1, point);
        return;
    }
    // The inverse of xoverNLowerSlope: index 3 is sent as type 7. The index is not checked against
    // 0..5, so callers must keep to that range.
    driver->setValue(static_cast<UBYTE>((slope + LOW_PASS_FIRST_TYPE) % 256));
}

void cZoneChannelBackend::setXOverNHigherSlope(int point, int slope)
{
    cParamHubUBYTEDriver* driver = XOverSlopeDriver(2 * point + 1);
    if (point < 0 || point >= XOVER_POINTS || !driver) {
        TRACE_ERR("Zone %d: crossover point %d has no higher slope to set", mChannel + 1, point);
        return;
    }
    // Index 3 is sent as type 13 here, the high-pass counterpart of type 7.
    driver->setValue(static_cast<UBYTE>((slope + HIGH_PASS_FIRST_TYPE) % 256));
}

// ---- details notice

void cZoneChannelBackend::ScheduleXOverDetailsChanged()
{
    if (mXOverDetailsPending)
        return;
    mXOverDetailsPending = true;
    QTimer::singleShot(XOVER_DETAILS_DELAY_MS, this, &cZoneChannelBackend::xoverDetailsChangedTimerSlot);
}

void cZoneChannelBackend::xoverDetailsChangedPendingSlot() { ScheduleXOverDetailsChanged(); }

void cZoneChannelBackend::xoverDetailsChangedTimerSlot()
{
    // Cleared before the signal, so that a change made by a slot can schedule the next notice
    // instead of being swallowed.
    mXOverDetailsPending = false;
    emit xoverDetailsChanged();
}

// ---- ways

cQtSignalSlotContinuousControllerDriver* cZoneChannelBackend::XOverDelayValueDriver(int way) const
{
    // A null result is normal: entries beyond the present number of ways, and those of a right
    // half, have no driver.
    return way >= 0 && way < MAX_XOVER_WAYS ? mWayDelayValue[way] : nullptr;
}

cQtSignalSlotSwitchDriver* cZoneChannelBackend::XOverDelayBypassDriver(int way) const
{
    return way >= 0 && way < MAX_XOVER_WAYS ? mWayDelayBypass[way] : nullptr;
}

// Covers the whole array rather than the present number of ways, because mWays may already have
// dropped: going from 4 ways to 2 must still delete the entries at 2 and 3. Returns whether there
// was something to delete.
bool cZoneChannelBackend::DeleteWayDelayDrivers()
{
    bool any = false;
    for (int w = 0; w < MAX_XOVER_WAYS; ++w) {
        any = any || mWayDelayValue[w] || mWayDelayBypass[w];
        delete mWayDelayValue[w];
        mWayDelayValue[w] = nullptr;
        delete mWayDelayBypass[w];
        mWayDelayBypass[w] = nullptr;
    }
    return any;
}

// Rebuilds the ways' delay drivers from nothing, points both hubs at this zone's objects and tells
// the pages to read again. Pointers handed out earlier by the two delay getters are dead after
// this call.
void cZoneChannelBackend::setXOverDrivers()
{
    if (mRetired)
        return;
    // Held until the function returns, so it spans the deletion, the new links and the signals at
    // the end.
    cSyscallMessagesPollLocker lock;
    bool const hadDrivers = DeleteWayDelayDrivers();
    // A zone without crossover, or the right half of a pair, gets no delay drivers, and the hubs
    // keep whatever target they had.
    if (mWays == 0 || mStereoRHS) {
        // The pages must not keep the drivers just deleted.
        if (hadDrivers)
            emit xoverDelaysAndLimitersChanged();
        return;
    }
    QByteArray const xover = UnitPathForThisZone("XOver %02d - Intermediate");
    mXOverHub->Retarget(xover.constData(), true);
    mXOverLevelsHub->Retarget(UnitPathForThisZone("XOver Levels %02d").constData(), true);

    int const number = mChannel + 1;
    // Bounds the loops to the driver arrays, whatever number of ways is configured.
    int const ways = std::min(mWays, int(MAX_XOVER_WAYS));
    for (int w = 0; w < ways; ++w) {
        char name[NAME_SIZE];
        std::snprintf(name, sizeof name, "SMDelay, XOver %02d Way %02d", number, w + 1);
        auto* value = new cQtSignalSlotContinuousControllerDriver(this, name, 0, 65535, false, POLL_DIVISOR);
        std::snprintf(name, sizeof name, "SMDelayBypass, XOver %02d Way %02d", number, w + 1);
        auto* bypass = new cQtSignalSlotSwitchDriver(name, POLL_DIVISOR, true);
        char object[NAME_SIZE];
        // Objects on the unit are numbered from 1, the arrays from 0: channel 4 with w 1 gives
        // "Delay, XOver 05 Way 02 - Intermediate".
        std::snprintf(object, sizeof object, "Delay, XOver %02d Way %02d - Intermediate", number, w + 1);
        char path[cSystemManager::UNIT_PATH_BUFFER_SIZE];
        mSystemManager.SetConnectedUnitPath(path, object, sizeof path);
        value->Link(path, DELAY_VALUE, false, true);
        bypass->Link(path, DELAY_BYPASS, false, true, true);
        mWayDelayValue[w] = value;
        mWayDelayBypass[w] = bypass;
    }

    // The ways' forms sit one slot above their way index. They are relinked after the new drivers
    // are in place, and an empty slot is passed over.
    for (int w = 0; w < ways; ++w)
        if (cGEQFormBackend* form = Slot(w + 1, false))
            form->RecreateLinks();

    // Sent without comparing old and new values, since the hub now points at a path that may hold
    // different slopes.
    emit xover0LowerSlopeChanged();
    emit xover0HigherSlopeChanged();
    emit xover1LowerSlopeChanged();
    emit xover1HigherSlopeChanged();
    emit xover2LowerSlopeChanged();
    emit xover2HigherSlopeChanged();
    emit xoverDelaysAndLimitersChanged();
    ScheduleXOverDetailsChanged();
}

// Accepts 0 for no crossover, or 2 to 4 ways; there is no one-way crossover. The strip changes
// nothing itself: it edits a copy of the configuration and hands it to the system manager with the
// zone count and stereo settings as they stand.
void cZoneChannelBackend::setXOversConfig(int XOvers)
{
    if (XOvers != 0 && XOvers != 2 && XOvers != 3 && XOvers != 4) {
        TRACE_ERR("Zone %d: %d crossover ways ignored", mChannel + 1, XOvers);
        return;
    }
    QList<int> ways = mSystemManager.zonesXOverConfig();
    if (mChannel >= ways.size()) {
        TRACE_ERR("Zone %d: no zone configuration to change", mChannel + 1);
        return;
    }
    ways[mChannel] = XOvers;
    // Both halves of a pair must have the same number of ways, so a left half also writes its
    // neighbour's entry if the list has one.
    if (mStereoLHS && mChannel + 1 < ways.size())
        ways[mChannel + 1] = XOvers;
    mSystemManager.setZonesConfig(mSystemManager.numberOfZones(), mSystemManager.zonesStereoConfig(), ways);
}

bool cZoneChannelBackend::isXOverWay(int* zone, int* way) const
{
    // Without a configuration hub the answer is false and zone and way are not written, so read
    // them only after a true result.
    cSystemManagerMixerConfigurationDiscovery const* configuration = mSystemManager.MixerConfigurationHub();
    return configuration && configuration->isZoneXOverWay(mChannel, zone, way);
}
