// The monitoring point against an offline unit in this process: a point set here reaches the
// unit's "Monitor Manager" once (the same point again sends nothing), a point set by another
// client comes back, the text names the channel and the tap point, and messages the unit
// could not have sent are dropped with a trace.
#include "InputStripUnitFixture.h"
#include "OfflineUnit.h"
#include "LogCapture.h"
#include "RecordingNetObject.h"

#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/ProcessingPages/MonitoringNetObject.h"
#include "TWNet/Core/AudioDriver.h"

#include <QSignalSpy>
#include <memory>

#include <gtest/gtest.h>

namespace test_monitoring_point {

namespace
{

class cMonitoringTest : public cInputStripUnitFixture
{
protected:
    void ReleaseTestObjects() override
    {
        mWatch.reset();
        cInputStripUnitFixture::ReleaseTestObjects();
    }
    // Records every point the unit's monitor manager passes on.
    void WatchTheUnit()
    {
        {
            cSyscallMessagesPollLocker lock;
            mWatch = std::make_unique<cRecordingNetObject>("Test Monitor Watch", 1);
            cAudioDriver::QueueLink("Monitor Manager", 0x1000, "Test Monitor Watch", 0x1000, false, false, false);
        }
        ASSERT_TRUE(WaitForBuilder());
    }
    QList<QByteArray> Watched() const
    {
        QList<QByteArray> out;
        for (sRecordedMessage const& r : mWatch->ReceivedWithMethod(0x1000))
            out << r.data;
        return out;
    }
    static QByteArray Point(int point, int type, int first, int second)
    {
        return Byte(UBYTE(point)) + Byte(UBYTE(type)) + Byte(UBYTE(first)) + Byte(UBYTE(second));
    }
    cMonitoringNetObject* Monitoring() { return SM().MonitoringObject(); }
    bool Shows(QString const& text)
    {
        return WaitFor([&] { return Monitoring()->monitoringPointInfo() == text; }, 10000);
    }

    std::unique_ptr<cRecordingNetObject> mWatch;
};

TEST_F(cMonitoringTest, APointGoesToTheUnitOnceAndClearingSendsOff)
{
    ASSERT_TRUE(RunOffline(nZRXUnitType::ZRX_16_DUNMOLE));
    ASSERT_NO_FATAL_FAILURE(WatchTheUnit());
    cMonitoringNetObject* monitoring = Monitoring();
    ASSERT_NE(monitoring, nullptr);
    QSignalSpy changed(monitoring, &cMonitoringNetObject::monitorPointChangedSignal);
    SM().monitorInputPoint(2, nMonitor::MONITOR_GATE);
    SM().monitorInputPoint(2, nMonitor::MONITOR_GATE);
    ASSERT_TRUE(WaitFor([this] { return !Watched().isEmpty(); }, 10000));
    EXPECT_EQ(Watched(), QList<QByteArray>({Point(3, 0, 2, 2)}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(monitoring->isStereo());

    SM().monitorClear();
    SM().monitorClear();
    ASSERT_TRUE(WaitFor([this] { return Watched().size() == 2; }, 10000));
    EXPECT_EQ(Watched().last(), Byte(0));
    EXPECT_EQ(monitoring->point(), 0);
    EXPECT_EQ(monitoring->channelType(), 2);
    EXPECT_EQ(monitoring->channel(), -1);
    EXPECT_EQ(monitoring->monitoringPointInfo(), QStringLiteral("Off"));
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(Watched().size(), 2);

    // Points the unit does not have are refused here.
    cLogCapture log;
    monitoring->SetMonitoringPoint(15, 0, 1, 1);
    monitoring->SetMonitoringPoint(3, 2, 1, 1);
    monitoring->SetMonitoringPoint(3, 0, -1, -1);
    monitoring->SetMonitoringPoint(3, 0, 300, 300);
    EXPECT_EQ(log.ErrorCount(QStringLiteral("; ignored")), 4);
    EXPECT_EQ(monitoring->point(), 0);
}

// Another client's points come back, and the text names them; messages shorter than their
// layout are dropped with a trace.
TEST_F(cMonitoringTest, TheUnitsPointIsDescribed)
{
    ASSERT_TRUE(RunOffline(nZRXUnitType::ZRX_16_DUNMOLE));
    SM().inputChannelBackend(2)->setName(QStringLiteral("Vox"));
    ASSERT_TRUE(WaitFor([this] { return SM().inputChannelBackend(2)->name() == QLatin1String("Vox"); }, 10000));
    // Eight zones leave the mixes for zone 1's two ways.
    QList<int> ways = SM().zonesXOverConfig();
    ways[0] = 2;
    SM().setZonesConfig(8, SM().zonesStereoConfig(), ways);
    ASSERT_TRUE(WaitFor([this] {
        return SM().numberOfZones() == 8 && SM().zoneChannelBackend(0) &&
               SM().zoneChannelBackend(0)->numberOfXOvers() == 2 && !SM().isBusy();
    }, 60000));
    EXPECT_TRUE(nOfflineUnit::WaitForSettingsAtRest(SM().OfflineUnit()));
    cZoneChannelBackend* zone = SM().zoneChannelBackend(0);
    int const secondWay = SM().GetMixNumberForXOver(0, 1);
    ASSERT_LT(secondWay, SM().unitNumberOfMixes());
    // A channel's name in brackets after its number (nothing for an empty name).
    auto named = [](cChannelStripBackend* channel) {
        QString const name = channel ? channel->name() : QString();
        return name.isEmpty() ? QString() : QStringLiteral("(%1)").arg(name);
    };
    QString const in1 = named(SM().inputChannelBackend(0)), in5 = named(SM().inputChannelBackend(4));
    QString const zn1 = named(zone), zn2 = named(SM().zoneChannelBackend(1));

    struct sCase {
        QByteArray message;
        QString text;
    };
    QList<sCase> const cases = {
        {Point(3, 0, 2, 2), QStringLiteral("I/P3(Vox) Post Gate")},
        {Point(13, 0, 4, 5), QStringLiteral("I/P5/6%1 Pre Fader").arg(in5)},
        {Point(5, 0, 0, 0), QStringLiteral("I/P1%1 Post Insert A").arg(in1)},
        {Point(5, 1, 1, 1), QStringLiteral("Zn2%1 Post Insert").arg(zn2)},
        {Point(6, 1, secondWay, secondWay), QStringLiteral("Zn1%1X2 Post Filter").arg(zn1)},
        {Point(14, 1, 1, 1), QStringLiteral("Zn2%1 Post Limiter").arg(zn2)},
        {Point(13, 1, 1, 1), QStringLiteral("Zn2%1 Post Fader").arg(zn2)},
        {Byte(0), QStringLiteral("Off")},
    };
    for (sCase const& c : cases) {
        ASSERT_TRUE(SendToUnit("Monitor Manager", 0x1000, c.message));
        EXPECT_TRUE(Shows(c.text)) << c.text.toStdString() << " / " << Monitoring()->monitoringPointInfo().toStdString();
    }
    EXPECT_EQ(Monitoring()->channelType(), 2);

    // A mono input above 0 is mono, a pair stereo.
    ASSERT_TRUE(SendToUnit("Monitor Manager", 0x1000, Point(7, 0, 9, 9)));
    QString const in10 = QStringLiteral("I/P10%1 Post Comp").arg(named(SM().inputChannelBackend(9)));
    ASSERT_TRUE(Shows(in10)) << Monitoring()->monitoringPointInfo().toStdString();
    EXPECT_FALSE(Monitoring()->isStereo());

    cLogCapture log;
    for (QByteArray const& shortOne : {QByteArray(), Point(6, 0, 1, 1).left(3), Point(6, 0, 1, 1).left(1)})
        ASSERT_TRUE(SendToUnit("SM Monitoring", 0x1000, shortOne));
    ASSERT_TRUE(SendToUnit("SM Monitoring", 0x1000, Point(20, 0, 1, 1)));
    // Other objects of the unit may still be logging as the zone's new ways link: the wait is for
    // these four answers, not for any four lines.
    ASSERT_TRUE(WaitFor([&log] {
        return log.ErrorCount(QStringLiteral("without data")) + log.ErrorCount(QStringLiteral("expected; ignored")) +
                   log.ErrorCount(QStringLiteral("monitoring point 20")) >= 4;
    }, 5000)) << log.Errors().join('\n').toStdString();
    EXPECT_EQ(log.ErrorCount(QStringLiteral("without data")), 1);
    EXPECT_EQ(log.ErrorCount(QStringLiteral("expected; ignored")), 2);
    EXPECT_EQ(log.ErrorCount(QStringLiteral("monitoring point 20")), 1);
    EXPECT_EQ(Monitoring()->monitoringPointInfo(), in10);
}

} // namespace

}  // namespace test_monitoring_point
