#include "SystemManager/StandIns/StatusPagesStandIns.h"

#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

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
