/*
 * Places one zone-to-zone crosspoint on the mix-mixer hub and supplies what depends on its two
 * zones: four stereo flags and the source's meters. The constructor reads the flags' starting
 * values from the mixer configuration; afterwards they change through the setters, which pass each
 * change to the base class's SetStereoFlag(). The meters are looked up from the source zone at
 * each call.
 */
#include "SystemManager/MixerPages/ZoneZoneCrossBackend.h"

#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotMeterDriver.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerMixerConfigurationDiscovery.h"
#include "TWNet/Core/Trace.h"

// The source zone fills the bits above the low six: from 2 into to 5 gives 2 * 64 + 5 = 133.
// Indexes stay distinct only while toZone is below 64.
cZoneZoneCrossBackend::cZoneZoneCrossBackend(cSystemManager& systemManager, int toZone, int fromZone)
    : cCrosspointBackend(systemManager, &cSystemManager::MixMixerHub, (unsigned(fromZone) << 6) + unsigned(toZone),
                         systemManager.zoneChannelBackend(fromZone)),
      mToZone(toZone), mFromZone(fromZone), mSourceZone(systemManager.zoneChannelBackend(fromZone))
{
    // Without a configuration all four flags stay false until a setter is called.
    if (cSystemManagerMixerConfigurationDiscovery const* configuration = systemManager.MixerConfigurationHub()) {
        mToStereoLHS = configuration->IsZoneStereoLeft(toZone);
        mToStereoRHS = configuration->IsZoneStereoRight(toZone);
        mFromStereoLHS = configuration->IsZoneStereoLeft(fromZone);
        mFromStereoRHS = configuration->IsZoneStereoRight(fromZone);
    }
    if (!Hub())
        TRACE_ERR("Crosspoint of zone %d into zone %d: no mix-mixer hub", fromZone + 1, toZone + 1);
}

// A source zone that stops being either half of a pair shows its own values again, and so
// does a destination that stops being a right half.
void cZoneZoneCrossBackend::SetZoneToStereoLHS(bool stereo)
{
    // Alone among the four setters this passes false, because a destination that stops being a
    // left half is not in the rule above.
    SetStereoFlag(mToStereoLHS, stereo, false, &cCrosspointBackend::isStereoLHSChanged);
}

void cZoneZoneCrossBackend::SetZoneToStereoRHS(bool stereo)
{
    SetStereoFlag(mToStereoRHS, stereo, true, &cCrosspointBackend::isStereoRHSChanged);
}

void cZoneZoneCrossBackend::SetZoneFromStereoLHS(bool stereo)
{
    // The source and destination flags share one signal per side, so a listener must read both
    // properties again.
    SetStereoFlag(mFromStereoLHS, stereo, true, &cCrosspointBackend::isStereoLHSChanged);
}

void cZoneZoneCrossBackend::SetZoneFromStereoRHS(bool stereo)
{
    SetStereoFlag(mFromStereoRHS, stereo, true, &cCrosspointBackend::isStereoRHSChanged);
}

cQtSignalSlotMeterDriver* cZoneZoneCrossBackend::MeterOf(cZoneChannelBackend const* zone)
{
    if (!zone)
        return nullptr;
    // A zone without such a property yields an invalid variant, which ends as null here, as does
    // an object of another type.
    return qobject_cast<cQtSignalSlotMeterDriver*>(zone->property("meterDriver").value<QObject*>());
}

cQtSignalSlotMeterDriver* cZoneZoneCrossBackend::meterDriver() const { return MeterOf(mSourceZone); }

cQtSignalSlotMeterDriver* cZoneZoneCrossBackend::rhsMeterDriver() const
{
    // Only a left half has a second meter to show. If its partner is missing, the cast gives null
    // and MeterOf() passes that on.
    if (!mSourceZone || !mSourceZone->isStereoLHS())
        return nullptr;
    return MeterOf(qobject_cast<cZoneChannelBackend const*>(mSourceZone->PairPartner()));
}
