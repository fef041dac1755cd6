#include "SystemManager/MixerPages/ZoneZoneCrossBackend.h"

#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

cZoneZoneCrossBackend::cZoneZoneCrossBackend(cSystemManager& systemManager, int toZone, int fromZone)
    : cPageBackendStandIn(systemManager), mToZone(toZone), mFromZone(fromZone)
{
}

QObject* cZoneZoneCrossBackend::gainDriver() const { return mGain; }
QObject* cZoneZoneCrossBackend::muteDriver() const { return mMute; }

void cZoneZoneCrossBackend::ConfirmAdditionalDrivers()
{
    if (mGain || mMute || IsRetired())
        return;
    cParamHub* hub = mSystemManager.MixMixerHub();
    if (!hub) {
        TRACE_ERR("No mix-mixer hub for the drivers of crosspoint %d/%d", mFromZone, mToZone);
        return;
    }
    UWORD const offset = static_cast<UWORD>((mFromZone << 6) + mToZone);
    mGain = hub->GainDriverForParam(static_cast<UWORD>(0x2000 + offset), CROSSPOINT_GAIN_MIN, CROSSPOINT_GAIN_MAX,
                                    false);
    mMute = hub->BoolDriverForParam(static_cast<UWORD>(0x4000 + offset));
    emit additionalDriversCreated();
}
