/*
 * Ties one expander return and one zone to the shared crosspoint base through a parameter number,
 * reads the zone's stereo flags once at construction, and hands later changes to the base's
 * SetStereoFlag with the matching signal.
 */
#include "SystemManager/StatusPages/ZoneExpanderCrossBackend.h"

#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerMixerConfigurationDiscovery.h"
#include "TWNet/Core/Trace.h"

// Return 2 into zone 5 gives 64 x 2 + 5 = 133; a zone of 64 or more would collide with the next
// return's numbers.
cZoneExpanderCrossBackend::cZoneExpanderCrossBackend(cSystemManager& systemManager, int zone, int expanderReturn)
    : cCrosspointBackend(systemManager, &cSystemManager::ExpanderReturnMixerHub,
                         64u * unsigned(expanderReturn) + unsigned(zone), nullptr, EXPANDER_RETURN_BASES),
      mZone(zone), mReturn(expanderReturn)
{
    // Without a configuration hub both flags keep their default of false.
    if (cSystemManagerMixerConfigurationDiscovery const* configuration = systemManager.MixerConfigurationHub()) {
        mZoneStereoLHS = configuration->IsZoneStereoLeft(zone);
        mZoneStereoRHS = configuration->IsZoneStereoRight(zone);
    }
    if (!Hub())
        TRACE_ERR("Crosspoint of expander return %d into zone %d: no expander return mixer hub", expanderReturn + 1,
                  zone + 1);
}

QColor cZoneExpanderCrossBackend::colour() const { return SystemManager().colourForIndex(0); }

// The return counts from 0, so return 0 reads "AEC 1".
QString cZoneExpanderCrossBackend::name() const { return QStringLiteral("AEC %1").arg(mReturn + 1); }

void cZoneExpanderCrossBackend::SetZoneStereoLHS(bool stereo)
{
    SetStereoFlag(mZoneStereoLHS, stereo, false, &cCrosspointBackend::isStereoLHSChanged);
}

void cZoneExpanderCrossBackend::SetZoneStereoRHS(bool stereo)
{
    SetStereoFlag(mZoneStereoRHS, stereo, true, &cCrosspointBackend::isStereoRHSChanged);
}
