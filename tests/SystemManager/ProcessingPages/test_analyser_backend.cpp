// The analyser's backend and its band meters against an offline unit in this process: the
// unit's metering blocks, fed to the application's metering repeater, reach the 31 left and
// right meters, the combined bands and the loudest band's index; the monitor output's level
// and mute reach the unit's "Monitor Manager"; the teardown empties the lists before any
// meter goes. The band objects' positions follow their meter ranges.
#include "InputStripUnitFixture.h"
#include "LogCapture.h"

#include "Common/MeteringRepeater.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/Metering/MonitorManager.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtBooleanSwitchDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtIntegerSwitchDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotContinuousControllerDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotMeterDriver.h"
#include "SystemManager/ProcessingPages/RTABackend.h"
#include "SystemManager/ProcessingPages/RTANetObject.h"

#include <QVector>
#include <QPointer>
#include <QSignalSpy>

#include <functional>
#include <gtest/gtest.h>

namespace test_analyser_backend {

namespace
{

class cAnalyserTest : public cInputStripUnitFixture
{
protected:
    // The unit's own blocks stop, so that only the test's reach the repeater.
    bool ConnectQuiet()
    {
        return Connect(nZRXUnitType::ZRX_16_DUNMOLE) && SendToUnit(METERING_SOURCES_OBJECT_NAME, 0x1000, Byte(0));
    }
    // A monitor block: 8 utility levels, then 31 left and 31 right band levels.
    static QByteArray MonitorBlock(QVector<SWORD> const& utility, QVector<SWORD> const& left, QVector<SWORD> const& right)
    {
        QByteArray block;
        for (QVector<SWORD> const* set : {&utility, &left, &right})
            for (SWORD level : *set)
                block += Word(UWORD(level));
        return block;
    }
    // Sent often enough for the repeater's ramp to reach the levels.
    bool FeedRepeater(QByteArray const& block)
    {
        for (int i = 0; i < 6; ++i)
            if (!SendToUnit(METERING_REPEATER_APP_NAME, cMeteringRepeaterBase::METHOD_MONITOR_BLOCK, block))
                return false;
        return true;
    }
    // Sends the block again at every look until what it shows holds, as the unit sends its
    // meters on every tick: a block of the unit's own still on its way when its blocks were
    // stopped can pull the ramp back below the levels once.
    bool FedUntil(QByteArray const& block, std::function<bool()> const& shows)
    {
        return WaitFor([&] {
            if (shows())
                return true;
            FeedRepeater(block);
            return false;
        }, 10000);
    }
};

TEST_F(cAnalyserTest, RepeatedBandLevelsReachTheMetersTheCombinedBandsAndThePeak)
{
    ASSERT_TRUE(ConnectQuiet());
    cRTABackend* rta = SM().rtaBackend();
    ASSERT_NE(rta, nullptr);
    ASSERT_EQ(rta->metersL().size(), 31);
    ASSERT_EQ(rta->metersR().size(), 31);
    ASSERT_EQ(rta->bandLabels().size(), 31);
    EXPECT_EQ(rta->bandLabels().first(), QStringLiteral("20"));
    EXPECT_EQ(rta->bandLabels().at(2), QStringLiteral("31.5"));
    EXPECT_EQ(rta->bandLabels().at(17), QStringLiteral("1k"));
    EXPECT_EQ(rta->bandLabels().last(), QStringLiteral("20k"));
    auto* left = qobject_cast<cQtSignalSlotMeterDriver*>(rta->metersL().at(4));
    auto* right = qobject_cast<cQtSignalSlotMeterDriver*>(rta->metersR().at(4));
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->netObjectName(), QStringLiteral("SM RTA Meter L 05"));
    EXPECT_EQ(right->netObjectName(), QStringLiteral("SM RTA Meter R 05"));
    cRTANetObject* combined = rta->CombinedMeters();
    ASSERT_EQ(combined->bands()->count(), 31);

    QVector<SWORD> l(31, -12288), r(31, -12288);
    l[4] = -6144;    // band 5 left at -24 dB
    r[4] = -9000;
    r[20] = -1000;   // band 21 the loudest, on the right
    QByteArray const block = MonitorBlock(QVector<SWORD>(8, -12288), l, r);
    ASSERT_TRUE(FeedRepeater(block));
    EXPECT_TRUE(FedUntil(block, [left] { return left->GetGainValue() == -6144; })) << left->GetGainValue();
    EXPECT_TRUE(FedUntil(block, [right] { return right->GetGainValue() == -9000; }));
    EXPECT_FLOAT_EQ(left->GetValue(), 0.5f);
    // The combined band is the louder side.
    EXPECT_TRUE(FedUntil(block, [combined] { return combined->Band(4)->Level() == -6144; }));
    EXPECT_FLOAT_EQ(combined->Band(4)->value(), 0.5f);
    EXPECT_TRUE(FedUntil(block, [combined] { return combined->Band(20)->Level() == -1000; }));
    EXPECT_TRUE(FedUntil(block, [rta] { return rta->peakBandDriver()->GetIntegerValue() == 20; }));
}

// The unit's monitor manager takes level and mute without echoing them to other clients: they
// are read from the object itself.
TEST_F(cAnalyserTest, MonitorLevelAndMuteReachTheUnitsMonitorManager)
{
    ASSERT_TRUE(RunOffline(nZRXUnitType::ZRX_16_DUNMOLE));
    cRTABackend* rta = SM().rtaBackend();
    auto unit = [](auto read) {
        cSyscallMessagesPollLocker lock;
        auto* manager = dynamic_cast<cMonitorManager*>(gRegistryRouter->GetObject(gRegistryRouter->FindHandle("Monitor Manager")));
        return manager ? read(*manager) : decltype(read(*manager))();
    };
    auto unitMute = [&] { return unit([](cMonitorManager& m) { return m.GetMute(); }); };
    auto unitLevel = [&] { return unit([](cMonitorManager& m) { return int(GainToUWORD(m.GetLevel())); }); };
    // The page's drivers start from the unit's values.
    EXPECT_TRUE(WaitFor([&] { return rta->levelDriver()->GetNetworkValue() == unitLevel(); }, 10000))
        << rta->levelDriver()->GetNetworkValue() << " " << unitLevel();
    bool const muted = unitMute();
    EXPECT_EQ(rta->muteDriver()->GetValue(), muted);
    rta->muteDriver()->setValue(!muted);
    EXPECT_TRUE(WaitFor([&] { return unitMute() == !muted; }, 10000));
    rta->levelDriver()->SetNetworkValue(30000);
    EXPECT_TRUE(WaitFor([&] { return unitLevel() == 30000; }, 10000)) << unitLevel();
    rta->levelDriver()->SetNetworkValue(17408);   // the bottom: off, which the unit keeps as 0
    EXPECT_TRUE(WaitFor([&] { return unitLevel() == 0; }, 10000)) << unitLevel();
    EXPECT_EQ(rta->levelDriver()->GetMin(), 17408);
    EXPECT_EQ(rta->levelDriver()->GetMax(), 35328);
}

// The lists are empty when QML hears of the teardown, while every meter still exists; the
// combined bands and drivers go off the network at once.
TEST_F(cAnalyserTest, TeardownEmptiesTheListsBeforeAnyMeterGoes)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cRTABackend* rta = SM().rtaBackend();
    QList<QPointer<QObject>> meters;
    for (QObject* m : rta->metersL() + rta->metersR())
        meters << m;
    bool emptyWhileAlive = false;
    QObject::connect(rta, &cRTABackend::metersChanged, [&] {
        emptyWhileAlive = rta->metersL().isEmpty() && rta->metersR().isEmpty() &&
                          std::all_of(meters.begin(), meters.end(), [](QPointer<QObject> const& p) { return !p.isNull(); });
    });
    rta->UnregisterAndDeleteLater();
    EXPECT_TRUE(emptyWhileAlive);
    EXPECT_TRUE(std::all_of(meters.begin(), meters.end(), [](QPointer<QObject> const& p) { return p.isNull(); }));
    QStringList const names = nOfflineUnit::RegisteredNames();
    for (char const* name : {"SM RTA Meter Combined", "RTA Meter Peak Band", "SM Monitor Mute Driver",
                             "SM Monitor Level Driver", "SM RTA Meter L 01"})
        EXPECT_FALSE(names.contains(QString::fromLatin1(name))) << name;
}

// Positions inside each band's meter; a change of range tells both; levels from a short
// message update only the bands it covers (traced); the same levels twice tell nothing.
TEST_F(cAnalyserTest, BandsShowTheirLevelsInsideTheirRange)
{
    // The unit's own combined levels would race the ones sent here: its meters go quiet
    // first, and what it sent before that has arrived once a band stays still for half a
    // second.
    ASSERT_TRUE(ConnectQuiet());
    cRTANetObject* combined = SM().rtaBackend()->CombinedMeters();
    {
        QSignalSpy moving(combined->Band(30), &cRTABand::valueChanged);
        ASSERT_TRUE(WaitFor([&moving] { return !moving.wait(500); }, 10000));
    }
    cRTABand* band = combined->Band(0);
    EXPECT_EQ(band->bottomOfMeter(), -12288);
    EXPECT_EQ(band->topOfMeter(), 0);
    EXPECT_FLOAT_EQ(band->value(), 0.0f);
    struct sCase {
        SWORD level;
        float value;
    };
    for (sCase const c : {sCase{-6144, 0.5f}, sCase{1536, 1.0f}, sCase{-20000, 0.0f}, sCase{0, 1.0f}}) {
        band->NewMeterValueLog(c.level);
        EXPECT_FLOAT_EQ(band->value(), c.value) << c.level;
    }
    QSignalSpy top(band, &cRTABand::topOfMeterChanged);
    QSignalSpy value(band, &cRTABand::valueChanged);
    band->setTopOfMeter(-3072);
    ASSERT_EQ(top.count(), 1);
    EXPECT_EQ(top.at(0).at(0).value<GAIN>(), -3072);
    EXPECT_EQ(value.count(), 1);
    band->setTopOfMeter(-3072);
    EXPECT_EQ(top.count(), 1);
    band->setBottomOfMeter(-3072);   // no height: empty
    EXPECT_FLOAT_EQ(band->value(), 0.0f);

    cLogCapture log;
    QByteArray levels;
    for (int b = 0; b < 31; ++b)
        levels += Word(UWORD(SWORD(-100 * b)));
    QSignalSpy last(combined->Band(30), &cRTABand::valueChanged);
    QSignalSpy second(combined->Band(1), &cRTABand::valueChanged);
    ASSERT_TRUE(SendToUnit("SM RTA Meter Combined", 0x1000, levels));
    ASSERT_TRUE(WaitFor([combined] { return combined->Band(30)->Level() == -3000; }, 5000));
    ASSERT_TRUE(SendToUnit("SM RTA Meter Combined", 0x1000, levels));
    ASSERT_TRUE(SendToUnit("SM RTA Meter Combined", 0x1000, Word(UWORD(SWORD(-50))) + Word(UWORD(SWORD(-60))) + Byte(1)));
    // The band's change signals reach the GUI thread after its level is stored.
    ASSERT_TRUE(WaitFor([&] { return combined->Band(1)->Level() == -60 && second.count() >= 2; }, 30000));
    EXPECT_EQ(combined->Band(30)->Level(), -3000);
    EXPECT_EQ(last.count(), 1);
    EXPECT_EQ(second.count(), 2);
    EXPECT_TRUE(log.HasError(QStringLiteral("2 band levels of 31")));
}

} // namespace

}  // namespace test_analyser_backend
