/*
 * Holds the current tap point in five members and moves it both ways between the pages and the
 * unit. A local change is checked, sent over the link and stored at once. A point from the unit is
 * checked on the message-poll thread and crosses to this object's thread through an internal
 * signal before it is stored. Both ways end in Store, which tells the pages. Sending and teardown
 * take the same message-poll lock, so no send follows once the object is retired.
 */
#include "SystemManager/ProcessingPages/MonitoringNetObject.h"

#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerMixerConfigurationDiscovery.h"
#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QQmlEngine>

namespace
{
char const* const MONITOR_MANAGER = "Monitor Manager";
constexpr int LAST_POINT = nMonitor::MONITOR_LIMITER;

// The same point reads differently by source: the fader tap is Pre Fader on an input and Post
// Fader on a zone, and the PEQ tap is Post Filter on a crossover way. An unlisted point gives an
// empty text.
QString PointText(int point, bool input, bool way)
{
    switch (point) {
    case nMonitor::MONITOR_PREAMP: return QStringLiteral("Post Preamp");
    case nMonitor::MONITOR_TRIM: return QStringLiteral("Post Trim");
    case nMonitor::MONITOR_GATE: return QStringLiteral("Post Gate");
    case nMonitor::MONITOR_GATE_SC_FILTER: return QStringLiteral("Post Gate SC");
    case nMonitor::MONITOR_INSERT_RETURN_A: return input ? QStringLiteral("Post Insert A") : QStringLiteral("Post Insert");
    case nMonitor::MONITOR_PEQ: return way ? QStringLiteral("Post Filter") : QStringLiteral("Post PEQ");
    case nMonitor::MONITOR_COMP: return QStringLiteral("Post Comp");
    case nMonitor::MONITOR_COMP_SC_FILTER: return QStringLiteral("Post Comp SC");
    case nMonitor::MONITOR_INSERT_RETURN_B: return QStringLiteral("Post Insert B");
    case nMonitor::MONITOR_GEQ_PEQ: return QStringLiteral("Post GEQ/PEQ");
    case nMonitor::MONITOR_DELAY: return QStringLiteral("Post Delay");
    case nMonitor::MONITOR_AMM: return QStringLiteral("Post AMM");
    case nMonitor::MONITOR_FADER: return input ? QStringLiteral("Pre Fader") : QStringLiteral("Post Fader");
    case nMonitor::MONITOR_LIMITER: return QStringLiteral("Post Limiter");
    default: return QString();
    }
}
} // namespace

cMonitoringNetObject::cMonitoringNetObject(cSystemManager& systemManager)
    : cNetObject("SM Monitoring", NUMBER_OF_PARAMETERS), mSystemManager(systemManager), mSendMessage(POINT_MESSAGE_LENGTH)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // The default connection type compares threads at each emit: from the message-poll thread the
    // call is queued to the thread this object lives in, so an arriving point is not stored while
    // a page is reading the old one.
    connect(this, &cMonitoringNetObject::monitorPointChangedSignalInternal, this,
            &cMonitoringNetObject::monitorPointChangedSlotInternal);
    char path[cSystemManager::UNIT_PATH_BUFFER_SIZE];
    systemManager.SetConnectedUnitPath(path, MONITOR_MANAGER, sizeof path);
    cSyscallMessagesPollLocker lock;
    cAudioDriver::QueueLink(path, MONITOR_POINT, GetName(), MONITOR_POINT, true, false, true);
}

cMonitoringNetObject::~cMonitoringNetObject()
{
    // Runs a second time after UnregisterAndDeleteLater, so Unregister has to accept an object
    // that is already off the network.
    cSyscallMessagesPollLocker lock;
    Unregister();
}

void cMonitoringNetObject::UnregisterAndDeleteLater()
{
    {
        cSyscallMessagesPollLocker lock;
        // Set under the lock that Send takes, so a send has either finished before this or finds
        // the flag and drops out, although the object lives on until the event loop deletes it.
        mRetired = true;
        Unregister();
    }
    deleteLater();
}

void cMonitoringNetObject::Send(UBYTE const* bytes, int length)
{
    cSyscallMessagesPollLocker lock;
    if (mRetired || !IsRegistered())
        return;
    // One message object serves every send, so its fields and length are filled in afresh: a
    // one-byte off may follow a four-byte point.
    mSendMessage.mConnectionId = INVALID_CONNECTION_ID;
    mSendMessage.mDestination = INVALID_HANDLE;
    mSendMessage.mSource = GetHandle();
    mSendMessage.mMethod = MONITOR_POINT;
    mSendMessage.SetLength(static_cast<UWORD>(length));
    for (int i = 0; i < length; ++i)
        mSendMessage.SetDataBufferUBYTE(bytes[i], i);
    InformOtherObjects(mSendMessage);
}

void cMonitoringNetObject::SetMonitoringPoint(int point, int channelType, int firstChannel, int secondChannel)
{
    // Point 0 is refused here because off has its own shorter message, sent by
    // ClearMonitoringPoint. The channels must fit the single bytes they are cast to below.
    if (point < 1 || point > LAST_POINT || (channelType != CHANNEL_TYPE_INPUT && channelType != CHANNEL_TYPE_ZONE) ||
        firstChannel < 0 || firstChannel > 255 || secondChannel < 0 || secondChannel > 255) {
        TRACE_ERR("Monitoring point %d of channel type %d, channels %d and %d; ignored", point, channelType,
                  firstChannel, secondChannel);
        return;
    }
    bool const stereo = firstChannel != secondChannel;
    if (point == mPoint && channelType == mChannelType && firstChannel == mChannel && stereo == mStereo)
        return;
    UBYTE const bytes[POINT_MESSAGE_LENGTH] = {UBYTE(point), UBYTE(channelType), UBYTE(firstChannel),
                                               UBYTE(secondChannel)};
    Send(bytes, POINT_MESSAGE_LENGTH);
    Store(point, channelType, firstChannel, secondChannel, stereo);
}

void cMonitoringNetObject::ClearMonitoringPoint()
{
    if (mPoint == nMonitor::MONITOR_OFF && mChannelType == CHANNEL_TYPE_NONE && mChannel == -1 && !mStereo)
        return;
    UBYTE const off = 0;
    Send(&off, 1);
    Store(nMonitor::MONITOR_OFF, CHANNEL_TYPE_NONE, -1, -1, false);
}

// All five values are written before the signal, so a slot that reads them back sees one whole
// point. The signal goes out even when the unit repeats the current point.
void cMonitoringNetObject::Store(int point, int channelType, int channel, int second, bool stereo)
{
    mPoint = point;
    mChannelType = channelType;
    mChannel = channel;
    mSecondChannel = second;
    mStereo = stereo;
    emit monitorPointChangedSignal();
}

void cMonitoringNetObject::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod != MONITOR_POINT) {
        cNetObject::EntrypointMessage(message);
        return;
    }
    // Only byte 0 is required at first, since an off message may end there.
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("\"%s\": monitoring point without data; ignored", GetName());
        return;
    }
    UBYTE const point = message.GetDataBufferUBYTE(0);
    if (point == nMonitor::MONITOR_OFF) {
        // The same values as ClearMonitoringPoint stores, so a later clear recognises the point as
        // off and sends nothing.
        emit monitorPointChangedSignalInternal(nMonitor::MONITOR_OFF, CHANNEL_TYPE_NONE, -1, -1, false);
        return;
    }
    if (!message.HasBytes(0, POINT_MESSAGE_LENGTH)) {
        TRACE_ERR("\"%s\": monitoring point %d in %d bytes, %d expected; ignored", GetName(), point,
                  message.GetLength(), POINT_MESSAGE_LENGTH);
        return;
    }
    UBYTE const type = message.GetDataBufferUBYTE(1);
    if (point > LAST_POINT || (type != CHANNEL_TYPE_INPUT && type != CHANNEL_TYPE_ZONE)) {
        TRACE_ERR("\"%s\": monitoring point %d of channel type %d; ignored", GetName(), point, type);
        return;
    }
    UBYTE const first = message.GetDataBufferUBYTE(2);
    UBYTE const second = message.GetDataBufferUBYTE(3);
    emit monitorPointChangedSignalInternal(point, type, first, second, first != second);
}

void cMonitoringNetObject::monitorPointChangedSlotInternal(int MonitorPoint, int ChannelType, int ChannelNumber,
                                                           int SecondChannel, bool Stereo)
{
    Store(MonitorPoint, ChannelType, ChannelNumber, SecondChannel, Stereo);
}

// Input channels 2 and 3 at the gate, the first one named Vox, give "I/P3/4(Vox) Post Gate";
// without a name the brackets are left out.
QString cMonitoringNetObject::monitoringPointInfo() const
{
    if (mPoint == nMonitor::MONITOR_OFF || mChannel < 0)
        return QStringLiteral("Off");
    QString text;
    bool const input = mChannelType == CHANNEL_TYPE_INPUT;
    bool way = false;
    if (input) {
        text = mStereo ? QStringLiteral("I/P%1/%2").arg(mChannel + 1).arg(mChannel + 2)
                       : QStringLiteral("I/P%1").arg(mChannel + 1);
        cInputChannelBackend const* strip = mSystemManager.inputChannelBackend(mChannel);
        QString const name = strip ? strip->name() : QString();
        if (!name.isEmpty())
            text += QStringLiteral("(%1)").arg(name);
    } else {
        int zone = mChannel;
        int wayIndex = -1;
        // A zone-type channel may stand for a crossover way. If the lookup gives zone 1 and way 0,
        // the text becomes Zn2, the zone's name and X1; without a configuration the channel number
        // is taken as the zone itself.
        if (cSystemManagerMixerConfigurationDiscovery const* configuration = mSystemManager.MixerConfigurationHub()) {
            int z = 0, w = 0;
            if (configuration->isZoneXOverWay(mChannel, &z, &w)) {
                zone = z;
                wayIndex = w;
                way = true;
            }
        }
        text = mStereo ? QStringLiteral("Zn%1/%2").arg(zone + 1).arg(zone + 2) : QStringLiteral("Zn%1").arg(zone + 1);
        cZoneChannelBackend const* strip = mSystemManager.zoneChannelBackend(zone);
        QString const name = strip ? strip->name() : QString();
        if (!name.isEmpty())
            text += QStringLiteral("(%1)").arg(name);
        if (way)
            text += QStringLiteral("X%1").arg(wayIndex + 1);
    }
    return text + QLatin1Char(' ') + PointText(mPoint, input, way);
}
