#pragma once
// The unit's monitoring point ("SM Monitoring"): the tap point on an input, a zone or a
// crossover way that the monitor output and the analyser listen to. The application sets it
// as the user works on a processing block, learns it back from the unit's "Monitor Manager"
// (linked both ways, so another client's change arrives too) and describes it for the pages.
//
// The point message: byte 0 the point (0 = off, and then the message has only that byte),
// byte 1 the channel type (0 input, 1 zone or mix), bytes 2 and 3 the first and second
// channel (equal for a mono source).
#include "Common/MonitorSourcePoint.h"
#include "TWNet/Core/NetObject.h"

#include <QObject>
#include <QString>

class cSystemManager;

class cMonitoringNetObject : public QObject, public cNetObject
{
    Q_OBJECT
    Q_PROPERTY(QString monitoringPointInfo READ monitoringPointInfo NOTIFY monitorPointChangedSignal)
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 3;
    static constexpr UWORD MONITOR_POINT = 0x1000;
    static constexpr int CHANNEL_TYPE_INPUT = 0;
    static constexpr int CHANNEL_TYPE_ZONE = 1;
    static constexpr int CHANNEL_TYPE_NONE = 2;
    static constexpr int POINT_MESSAGE_LENGTH = 4;

    explicit cMonitoringNetObject(cSystemManager& systemManager);
    ~cMonitoringNetObject() override;

    // Sends the point to the unit unless it is the current one (stereo when the channels
    // differ). A point outside 1..14, a type other than input or zone or a channel outside
    // 0..255 is traced and ignored.
    void SetMonitoringPoint(int point, int channelType, int firstChannel, int secondChannel);
    // Sends "off" unless the point is clear already.
    void ClearMonitoringPoint();
    // "Off", or the channel, its name and the tap point ("I/P3(Vox) Post Gate").
    QString monitoringPointInfo() const;

    int point() const { return mPoint; }
    int channelType() const { return mChannelType; }
    int channel() const { return mChannel; }
    // The second channel as sent or received (the first one for a mono point).
    int secondChannel() const { return mSecondChannel; }
    bool isStereo() const { return mStereo; }

    void UnregisterAndDeleteLater();

    // The unit's point (message-poll thread); a message shorter than its layout, or with a
    // point outside 0..14, is traced and dropped.
    void EntrypointMessage(cTWNetMessage& message) override;

signals:
    void monitorPointChangedSignal();
    void monitorPointChangedSignalInternal(int MonitorPoint, int ChannelType, int ChannelNumber, int SecondChannel,
                                           bool Stereo);

private slots:
    void monitorPointChangedSlotInternal(int MonitorPoint, int ChannelType, int ChannelNumber, int SecondChannel,
                                         bool Stereo);

private:
    void Store(int point, int channelType, int channel, int second, bool stereo);
    void Send(UBYTE const* bytes, int length);

    cSystemManager& mSystemManager;
    cTWNetMessage mSendMessage;
    int mPoint = nMonitor::MONITOR_OFF;
    int mChannelType = CHANNEL_TYPE_NONE;
    int mChannel = -1;
    int mSecondChannel = -1;
    bool mStereo = false;
    bool mRetired = false;
};
