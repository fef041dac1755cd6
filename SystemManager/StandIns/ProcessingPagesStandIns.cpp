#include "SystemManager/StandIns/ProcessingPagesStandIns.h"

#include "SystemManager/SystemManager.h"

cMonitoringNetObject::cMonitoringNetObject(cSystemManager& systemManager)
    : cPageBackendStandIn("SM Monitoring", systemManager)
{
}

void cMonitoringNetObject::ClearMonitoringPoint()
{
    if (mPoint == 0 && mChannelType == CHANNEL_TYPE_NONE && mFirstChannel == -1 && !mStereo)
        return;
    mPoint = 0;
    mChannelType = CHANNEL_TYPE_NONE;
    mFirstChannel = -1;
    mSecondChannel = -1;
    mStereo = false;
    emit monitorPointChangedSignal();
}

void cMonitoringNetObject::SetMonitoringPoint(int point, int channelType, int firstChannel, int secondChannel)
{
    if (point == mPoint && channelType == mChannelType && firstChannel == mFirstChannel &&
        secondChannel == mSecondChannel)
        return;
    mPoint = point;
    mChannelType = channelType;
    mFirstChannel = firstChannel;
    mSecondChannel = secondChannel;
    mStereo = firstChannel != secondChannel;
    emit monitorPointChangedSignal();
}

QString cMonitoringNetObject::monitoringPointInfo() const
{
    if (mPoint == 0 || mChannelType == CHANNEL_TYPE_NONE || mFirstChannel < 0)
        return QStringLiteral("Off");
    QString channel;
    QObject const* strip = nullptr;
    if (mChannelType == 0) {
        channel = QStringLiteral("Input %1").arg(mFirstChannel + 1);
        strip = mSystemManager.inputChannelBackend(mFirstChannel);
    } else {
        channel = QStringLiteral("Zone %1").arg(mFirstChannel + 1);
        strip = mSystemManager.zoneChannelBackend(mFirstChannel);
    }
    if (mStereo)
        channel += QStringLiteral("/%1").arg(mSecondChannel + 1);
    QString const name = strip ? strip->property("name").toString() : QString();
    QString text = channel;
    if (!name.isEmpty() && name != channel)
        text += QStringLiteral(" (%1)").arg(name);
    return text + QStringLiteral(" - point %1").arg(mPoint);
}
