/*
 * Gives a row or column header of the grid its texts, its colour and an availability that follows
 * the unit's channel status. A setter stores the audio source or patch point the item stands for,
 * connects the matching status signals through FollowStatus and then announces the change.
 * Availability is not cached: the status signals are forwarded as availableChanged, and the next
 * read works the answer out again.
 */
#include "SystemManager/MixerPages/IOGridAxisItemBackend.h"

#include "SystemManager/SystemManager.h"

#include <QQmlEngine>

cIOGridAxisItemBackend::cIOGridAxisItemBackend(QObject* parent, cSystemManager& systemManager, int index,
                                               QString const& label, QString const& name, bool hasColour,
                                               QColor const& colour)
    : QObject(parent),
      mSystemManager(systemManager),
      mIndex(index),
      mHasColour(hasColour),
      mColour(hasColour ? colour : QColor()),
      mLabel(label.isEmpty() ? QString::number(index + 1) : label),
      mName(name)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

bool cIOGridAxisItemBackend::available() const
{
    cChannelStatusBackend const* status = mSystemManager.ChannelStatusBackend();
    // The source is asked first, so an item holding both a source and a patch point answers for
    // its source alone.
    if (mAudioSource.mSourceType != AUDIO_SOURCE_NONE)
        return !status || status->AudioSourcePresent(mAudioSource);
    if (mPatchType == cChannelMapperDiscovery::NUMBER_OF_PATCH_TYPES)
        return true;
    return !status || status->OutputChannelPresent(mPatchType, mPatchChannel);
}

void cIOGridAxisItemBackend::SetAudioSource(sAudioSource source)
{
    mAudioSource = source;
    if (source.mSourceType != AUDIO_SOURCE_NONE)
        FollowStatus(true);
    emit audioConfigChanged();
}

void cIOGridAxisItemBackend::SetPatchInfo(cChannelMapperDiscovery::ePatchType patchType, int patchChannel)
{
    mPatchType = patchType;
    mPatchChannel = patchChannel;
    if (patchType != cChannelMapperDiscovery::NUMBER_OF_PATCH_TYPES)
        FollowStatus(false);
    emit audioConfigChanged();
}

void cIOGridAxisItemBackend::FollowStatus(bool sources)
{
    cChannelStatusBackend* status = mSystemManager.ChannelStatusBackend();
    if (!status)
        return;
    // The flag lets each group of signals be connected once. Without it a second SetAudioSource on
    // the same item would make availableChanged fire twice for one status change.
    if (sources && !mFollowsSources) {
        mFollowsSources = true;
        connect(status, &cChannelStatusBackend::audioSourcePresencesChanged, this,
                &cIOGridAxisItemBackend::availableChanged);
        connect(status, &cChannelStatusBackend::audioSourceInputTypesChanged, this,
                &cIOGridAxisItemBackend::availableChanged);
    } else if (!sources && !mFollowsOutputs) {
        mFollowsOutputs = true;
        connect(status, &cChannelStatusBackend::outputChannelPresencesChanged, this,
                &cIOGridAxisItemBackend::availableChanged);
    }
}
