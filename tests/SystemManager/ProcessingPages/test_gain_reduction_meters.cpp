// Every kind of gain-reduction meter of the strips, on an offline unit in this process: the
// input's and the zone's compressor, the input's gate, the zone's limiter and a crossover way's,
// and the zone's two priority-input duckers. A meter that draws downwards from 0 dB shows no
// bar at rest: before any level comes, and once the quiet unit's meters (which read nothing,
// the off level) have arrived; a real reduction still shows.
#include "InputStripUnitFixture.h"

#include "Common/MeteringRepeater.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/ProcessingPages/CompressorBackend.h"
#include "SystemManager/ProcessingPages/GateBackend.h"
#include "SystemManager/ProcessingPages/HistoryMeterDriver.h"
#include "SystemManager/ProcessingPages/LimiterBackend.h"
#include "SystemManager/ProcessingPages/QPainterPathWrapper.h"

#include <QPainterPath>
#include <QSignalSpy>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace test_gain_reduction_meters {

namespace
{

class cGainReductionMeterTest : public cInputStripUnitFixture
{
protected:
    // One kind of meter: what it reads (1/256 dB) and where its bar ends (0..1 of the meter,
    // counted from the bottom; the bar hangs from the top down to it), and its history when
    // it keeps one.
    struct sKind {
        std::string name;
        std::function<int()> reading;
        std::function<float()> position;
        cHistoryMeterDriver* history;
    };

    static sKind Meter(char const* name, cHistoryMeterDriver* meter)
    {
        EXPECT_NE(meter, nullptr) << name;
        return {name, [meter] { return meter ? meter->GetGainValue() : -1; },
                [meter] { return meter ? meter->GetValue() : -1.0f; }, meter};
    }
    static sKind Ducker(char const* name, cParamHubSWORDDriver* driver)
    {
        EXPECT_NE(driver, nullptr) << name;
        return {name, [driver] { return driver ? driver->valueSWORD() : -1; },
                [driver] { return driver ? driver->value() : -1.0f; }, nullptr};
    }

    std::vector<sKind> Kinds()
    {
        cInputChannelBackend* input = Strip(0);
        cZoneChannelBackend* zone = SM().zoneChannelBackend(0);
        if (!input || !zone) {
            ADD_FAILURE() << "no strips";
            return {};
        }
        return {
            Meter("input compressor", input->compressorBackend()->meterGRDriver()),
            Meter("zone compressor", zone->compressorBackend()->meterGRDriver()),
            Meter("input gate", input->gateBackend()->meterGateGRDriver()),
            Meter("zone limiter", zone->limiterBackend()->meterGRDriver()),
            Meter("crossover way limiter", zone->xover0LimiterBackend()->meterGRDriver()),
            Ducker("priority input 1 ducker", zone->priorityInput1MeterGRDriver()),
            Ducker("priority input 2 ducker", zone->priorityInput2MeterGRDriver()),
        };
    }

    static void ExpectAtRest(sKind const& kind)
    {
        SCOPED_TRACE(kind.name);
        EXPECT_EQ(kind.reading(), 0);
        EXPECT_FLOAT_EQ(kind.position(), 1.0f);   // the bar ends at the top: none drawn
        if (!kind.history)
            return;
        QVector<GAIN> const held = kind.history->History();
        EXPECT_EQ(held.count(0), held.size()) << "held " << held.size();
        // Laid out, the history is drawn along its top edge only: no area.
        kind.history->setWidth(500);
        kind.history->setHeight(75);
        EXPECT_EQ(kind.history->PathWrapper()->path().boundingRect().height(), 0.0);
    }

    // Hands the meter's network object a level as the repeater sends one (level, no jump).
    static void FromRepeater(cHistoryMeterDriver* meter, GAIN level)
    {
        cSyscallMessagesPollLocker lock;
        cTWNetMessage message(3);
        message.mConnectionId = LOCAL_CONNECTION_ID;
        message.mDestination = meter->GetMeterNet()->GetHandle();
        message.mSource = INVALID_HANDLE;
        message.mMethod = cMeterDisplayDriverBase::LEVEL_PARAMETER;
        message.SetLength(3);
        message.SetDataBufferSWORD(level, 0);
        message.SetDataBufferUBYTE(0, 2);
        meter->GetMeterNet()->EntrypointMessage(message);
    }
};

TEST_F(cGainReductionMeterTest, EveryKindReadsNoReductionBeforeItsFirstLevel)
{
    std::vector<sKind> before;
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_64_BRINDLET, [&] {
        before = Kinds();
        for (sKind const& kind : before) {
            SCOPED_TRACE(kind.name);
            if (kind.history)
                EXPECT_TRUE(kind.history->History().isEmpty());
            ExpectAtRest(kind);
        }
    }));
    EXPECT_EQ(before.size(), 7u);
}

// The quiet offline unit's processors report nothing: its repeater sends the off level for
// every meter, gain reductions too. The page shows no reduction, bar and history alike.
TEST_F(cGainReductionMeterTest, OnAQuietOfflineUnitEveryKindShowsNoReduction)
{
    ASSERT_TRUE(RunOffline(nZRXUnitType::ZRX_64_BRINDLET));
    std::vector<sKind> const kinds = Kinds();
    ASSERT_EQ(kinds.size(), 7u);
    // The meters the repeater feeds on a unit without crossovers have had the unit's levels.
    for (char const* fed : {"input compressor", "zone compressor", "input gate", "zone limiter"}) {
        SCOPED_TRACE(fed);
        for (sKind const& kind : kinds)
            if (kind.name == fed)
                ASSERT_TRUE(WaitFor([&kind] { return !kind.history->History().isEmpty(); }, 20000));
    }
    for (sKind const& kind : kinds)
        ExpectAtRest(kind);
}

// What a reduction meter makes of each level the repeater hands it, beside a key-level meter
// that takes off as silence.
TEST_F(cGainReductionMeterTest, AReductionShowsAndOffOrZeroShowNone)
{
    ASSERT_TRUE(RunOffline(nZRXUnitType::ZRX_16_DUNMOLE));
    cCompressorBackend* compressor = Strip(0)->compressorBackend();
    cHistoryMeterDriver* reduction = compressor->meterGRDriver();
    cHistoryMeterDriver* key = compressor->meterSCDriver();
    ASSERT_TRUE(WaitFor([reduction] { return !reduction->History().isEmpty(); }, 20000));
    // The unit's own levels stop, so that only the ones given here come.
    ASSERT_TRUE(SendToUnit(METERING_SOURCES_OBJECT_NAME, 0x1000, Byte(0)));
    {
        QSignalSpy levels(reduction, &cHistoryMeterDriver::meterReceivedSignal);
        ASSERT_TRUE(WaitFor([&levels] { return !levels.wait(500); }, 10000));
    }
    struct sCase {
        GAIN sent;
        GAIN reads;
        float position;
    };
    sCase const cases[] = {
        {-1280, -1280, 0.8f},                           // 5 dB of the 25
        {0, 0, 1.0f},                                   // the unit's "no reduction"
        {-6400, -6400, 0.0f},                           // the whole range
        {cMeterDisplayDriverBase::METER_OFF, 0, 1.0f},  // no reading
        {-15360, -15360, 0.0f},                         // beyond the range: full
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.sent);
        reduction->resetMeterBallistics();
        FromRepeater(reduction, c.sent);
        QCoreApplication::processEvents();
        EXPECT_EQ(reduction->GetGainValue(), c.reads);
        EXPECT_FLOAT_EQ(reduction->GetValue(), c.position);
        ASSERT_FALSE(reduction->History().isEmpty());
        EXPECT_EQ(reduction->History().last(), c.reads);
    }
    // A level meter's off is silence, at the bottom of its range.
    key->resetMeterBallistics();
    FromRepeater(key, cMeterDisplayDriverBase::METER_OFF);
    EXPECT_EQ(key->GetGainValue(), cMeterDisplayDriverBase::METER_OFF);
    EXPECT_FLOAT_EQ(key->GetValue(), 0.0f);
}

} // namespace

}  // namespace test_gain_reduction_meters
