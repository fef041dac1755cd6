#include "SystemManager/StandIns/StatusPagesStandIns.h"

#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

cZoneExpanderCrossBackend::cZoneExpanderCrossBackend(cSystemManager& systemManager, int zone, int expanderReturn)
    : cPageBackendStandIn(systemManager), mZone(zone), mReturn(expanderReturn)
{
}

QObject* cZoneExpanderCrossBackend::gainDriver() const { return mGain; }
QObject* cZoneExpanderCrossBackend::onDriver() const { return mOn; }

void cZoneExpanderCrossBackend::ConfirmAdditionalDrivers()
{
    if (mGain || mOn || IsRetired())
        return;
    cParamHub* hub = mSystemManager.ExpanderReturnMixerHub();
    if (!hub) {
        TRACE_ERR("No expander-return mixer hub for the drivers of crosspoint %d/%d", mReturn, mZone);
        return;
    }
    UWORD const offset = static_cast<UWORD>(64 * mReturn + mZone);
    mGain = hub->GainDriverForParam(static_cast<UWORD>(6144 + offset), 17408, 35328, true);
    mOn = hub->BoolDriverForParam(static_cast<UWORD>(10240 + offset));
    emit additionalDriversCreated();
}

bool cChannelStatusBackend::AudioSourcePresent(sAudioSource source) const
{
    return !mAbsentSources.contains(qMakePair(int(source.mSourceType), int(source.mSourceNumber)));
}

bool cChannelStatusBackend::OutputChannelPresent(cChannelMapperDiscovery::ePatchType patchType, int index) const
{
    return !mAbsentOutputs.contains(qMakePair(int(patchType), index));
}

void cChannelStatusBackend::SetAudioSourcePresent(sAudioSource source, bool present)
{
    auto const key = qMakePair(int(source.mSourceType), int(source.mSourceNumber));
    if (present == !mAbsentSources.contains(key))
        return;
    if (present)
        mAbsentSources.remove(key);
    else
        mAbsentSources.insert(key);
    emit audioSourcePresencesChanged();
    emit combinedStatusChanged();
}

void cChannelStatusBackend::SetOutputChannelPresent(cChannelMapperDiscovery::ePatchType patchType, int index,
                                                    bool present)
{
    auto const key = qMakePair(int(patchType), index);
    if (present == !mAbsentOutputs.contains(key))
        return;
    if (present)
        mAbsentOutputs.remove(key);
    else
        mAbsentOutputs.insert(key);
    emit outputChannelPresencesChanged();
    emit combinedStatusChanged();
}
