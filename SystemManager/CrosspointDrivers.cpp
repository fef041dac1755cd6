/*
 * Turns monitor requests for zones, inputs and crossover ways into calls on one monitoring point,
 * and forwards group-assignment and confirmation calls to crosspoint lists. The strips, lists and
 * mix lookup are callbacks supplied from outside and tested before use, so they may be unset, as
 * they are after Clear. A monitor request is checked for a valid point, then for off, and only
 * then resolved to a first and a second channel, which are equal when there is no stereo partner.
 */
#include "SystemManager/CrosspointDrivers.h"

#include "SystemManager/SystemManagerMixerConfigurationDiscovery.h"
#include "TWNet/Core/Trace.h"

cCrosspointDrivers::cCrosspointDrivers(QObject* parent) : QObject(parent) {}

cCrosspointDrivers::~cCrosspointDrivers() = default;

void cCrosspointDrivers::SetUnitCounts(int numberOfInputs, int numberOfMixes)
{
    // Negative counts become 0, which makes the later range checks turn down every index.
    mNumberOfInputs = numberOfInputs < 0 ? 0 : numberOfInputs;
    mNumberOfMixes = numberOfMixes < 0 ? 0 : numberOfMixes;
}

void cCrosspointDrivers::SetStrips(tStripLookup inputs, tStripLookup zones)
{
    mInputs = std::move(inputs);
    mZones = std::move(zones);
}

void cCrosspointDrivers::SetMonitoring(std::unique_ptr<cMonitoringPoint> monitoring)
{
    // The previous monitoring point is destroyed here; the signal follows, so listeners read the
    // new one's text.
    mMonitoring = std::move(monitoring);
    emit monitorPointInfoChanged();
}

// The counts from SetUnitCounts are kept; the callbacks, the lists and the monitoring point are
// dropped.
void cCrosspointDrivers::Clear()
{
    mInputs = nullptr;
    mZones = nullptr;
    mZoneInput = sCrosspointList();
    mZoneZone = sCrosspointList();
    mZoneExpander = sCrosspointList();
    mMixForXOver = nullptr;
    // Noted before the reset, so that the signal is sent only if there was a monitoring point to
    // lose.
    bool const hadMonitoring = mMonitoring != nullptr;
    mMonitoring.reset();
    if (hadMonitoring)
        emit monitorPointInfoChanged();
}

void cCrosspointDrivers::CrosspointGroupAssignmentsChanged(int input, int zone)
{
    if (input < 0 || zone < 0 || input >= mNumberOfInputs || !mZoneInput.count || !mZoneInput.groupAssignmentsChanged)
        return;
    // The list runs zone by zone with one entry per input: with 64 inputs, input 3 of zone 2 is at
    // 2 * 64 + 3 = 131. The wide type keeps a large zone from overflowing before the comparison
    // with the list's length.
    long long const position = (long long)zone * mNumberOfInputs + input;
    if (position < mZoneInput.count())
        mZoneInput.groupAssignmentsChanged(int(position));
}

void cCrosspointDrivers::ConfirmAll(sCrosspointList const& list)
{
    if (!list.count || !list.confirmAdditionalDrivers)
        return;
    // The length is read on every round: a backend could in principle change the list.
    for (int i = 0; i < list.count(); ++i)
        list.confirmAdditionalDrivers(i);
}

void cCrosspointDrivers::SetMixerConfiguration(cSystemManagerMixerConfigurationDiscovery const* hub)
{
    if (!hub) {
        mMixForXOver = nullptr;
        return;
    }
    // Captures the bare pointer, so the hub must outlive this lookup, or be withdrawn first with a
    // null argument or Clear.
    mMixForXOver = [hub](int zone, int way) { return hub->GetMixNumberForXOver(zone, way); };
}

int cCrosspointDrivers::GetMixNumberForXOver(int zone, int way) const
{
    if (!mMixForXOver)
        return mNumberOfMixes;
    int const mix = mMixForXOver(zone, way);
    // One past the last mix means no mix: with 32 mixes, 0 to 31 are real and 32 answers for
    // anything else, as it does when no lookup is set.
    return (mix < 0 || mix >= mNumberOfMixes) ? mNumberOfMixes : mix;
}

bool cCrosspointDrivers::IsValidPoint(int point)
{
    if (point >= nMonitor::MONITOR_OFF && point <= nMonitor::MONITOR_LIMITER)
        return true;
    TRACE_ERR("Unknown monitor point %d ignored", point);
    return false;
}

void cCrosspointDrivers::MonitorStrip(tStripLookup const& strips, int position, int point, int channelType)
{
    if (!mMonitoring || !IsValidPoint(point))
        return;
    // Off is handled before the strip lookup, so monitoring can be cleared even for a position
    // without a strip.
    if (point == nMonitor::MONITOR_OFF) {
        mMonitoring->ClearMonitoringPoint();
        return;
    }
    sStrip strip;
    if (!strips || !strips(position, strip)) {
        TRACE_ERR("Monitor request for %s %d ignored: no such strip", channelType == nMonitor::MONITOR_CHANNEL_INPUT ? "input" : "zone",
                  position);
        return;
    }
    int const first = strip.channelNumber;
    // The left side of a stereo pair brings in the next channel as its right: channel 4 gives 4
    // and 5, while any other strip on channel 4 gives 4 and 4.
    int const second = strip.isStereoLHS ? first + 1 : first;
    mMonitoring->SetMonitoringPoint(point, channelType, first, second);
}

void cCrosspointDrivers::monitorZonePoint(int WhichZone, int WhichPoint)
{
    MonitorStrip(mZones, WhichZone, WhichPoint, nMonitor::MONITOR_CHANNEL_ZONE);
}

void cCrosspointDrivers::monitorInputPoint(int WhichInput, int WhichPoint)
{
    MonitorStrip(mInputs, WhichInput, WhichPoint, nMonitor::MONITOR_CHANNEL_INPUT);
}

void cCrosspointDrivers::monitorXOverPoint(int WhichZone, int WhichWay, int WhichPoint)
{
    if (!mMonitoring || !IsValidPoint(WhichPoint))
        return;
    if (WhichPoint == nMonitor::MONITOR_OFF) {
        mMonitoring->ClearMonitoringPoint();
        return;
    }
    int const mix = GetMixNumberForXOver(WhichZone, WhichWay);
    int second = mix;
    sStrip strip;
    // With mix 8 and three ways per zone, a stereo left zone gives 8 and 11. The last test keeps
    // the no-mix value from being shifted; it is then passed on for both channels.
    if (WhichZone >= 0 && WhichZone < mNumberOfMixes && mZones && mZones(WhichZone, strip) && strip.isStereoLHS &&
        mix < mNumberOfMixes)
        second = mix + strip.numberOfXOvers;   // the right zone's ways follow the left zone's
    mMonitoring->SetMonitoringPoint(WhichPoint, nMonitor::MONITOR_CHANNEL_ZONE, mix, second);
}

void cCrosspointDrivers::monitorClear()
{
    if (mMonitoring)
        mMonitoring->ClearMonitoringPoint();
}

QString cCrosspointDrivers::monitorPointInfo() const
{
    return mMonitoring ? mMonitoring->monitoringPointInfo() : QString();
}
