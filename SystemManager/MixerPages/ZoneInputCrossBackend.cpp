#include "SystemManager/MixerPages/ZoneInputCrossBackend.h"

#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

cZoneInputCrossBackend::cZoneInputCrossBackend(cSystemManager& systemManager, int zone, int input,
                                               cZoneInputCrossBackend* zonePairLeft,
                                               cZoneInputCrossBackend* inputPairLeft,
                                               cInputChannelBackend* inputBackend, cZoneChannelBackend* zoneBackend)
    : cPageBackendStandIn(systemManager), mZone(zone), mInput(input), mZonePairLeft(zonePairLeft),
      mInputPairLeft(inputPairLeft), mInputBackend(inputBackend), mZoneBackend(zoneBackend)
{
}

QObject* cZoneInputCrossBackend::gainDriver() const { return mGain; }
QObject* cZoneInputCrossBackend::muteDriver() const { return mMute; }

void cZoneInputCrossBackend::ConfirmAdditionalDrivers()
{
    if (mGain || mMute || IsRetired())
        return;
    cParamHub* hub = mSystemManager.MixerHub();
    if (!hub) {
        TRACE_ERR("No mixer hub for the drivers of crosspoint %d/%d", mInput, mZone);
        return;
    }
    UWORD const offset = static_cast<UWORD>((mInput << 6) + mZone);
    mGain = hub->GainDriverForParam(static_cast<UWORD>(0x2000 + offset), CROSSPOINT_GAIN_MIN, CROSSPOINT_GAIN_MAX,
                                    false);
    mMute = hub->BoolDriverForParam(static_cast<UWORD>(0x4000 + offset));
    mWord = hub->CCDriverForParam(static_cast<UWORD>(0x6000 + offset), 0, 65535, false, false);
    emit additionalDriversCreated();
}
