// The EQ slots of the zone strips against an offline unit in this process: the band faders
// write the unit's graphic EQ, whose coefficients come back to the response graph (flat for
// the unit's pass-through bands, lifted where a fader is up), the type switches the slot
// between graphic and parametric, the bypass and the reset reach the unit's objects, and the
// crossover ways' slots link only while the zone has those ways.
#include "GraphicEqProbe.h"
#include "OfflineUnit.h"
#include "InputStripUnitFixture.h"
#include "LogCapture.h"

#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotMeterDriver.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/PEQ/PEQBandDriverInterface.h"
#include "SystemManager/PEQ/PEQBandDrivers.h"
#include "SystemManager/ProcessingPages/GEQBackend.h"
#include "SystemManager/ProcessingPages/GEQDriver.h"
#include "SystemManager/ProcessingPages/GEQFormBackend.h"
#include "SystemManager/ProcessingPages/GEQGraphBackend.h"
#include "SystemManager/ProcessingPages/ResetSeekObject.h"

#include <QSignalSpy>
#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

namespace test_geq_form_backend {

namespace
{
constexpr UWORD UNIT_BYPASS = 0x1000, UNIT_TYPE = 0x1002;

class cGEQFormTest : public cInputStripUnitFixture
{
protected:
    void ReleaseTestObjects() override
    {
        mGraph.reset();
        mReset.reset();
        cInputStripUnitFixture::ReleaseTestObjects();
    }
    cZoneChannelBackend* Zone(int zone) { return SM().zoneChannelBackend(zone); }
    bool RunAndLink()
    {
        if (!RunOffline(nZRXUnitType::ZRX_16_DUNMOLE))
            return false;
        cZoneChannelBackend* zone = Zone(0);
        return zone && WaitFor([zone] { return zone->channelConnectionCompleted(); }, 20000) && WaitForBuilder();
    }
    cGEQGraphBackend& GraphOn(cGEQFormBackend* form)
    {
        mGraph = std::make_unique<cGEQGraphBackend>();
        mGraph->setWidth(700);
        mGraph->setHeight(150);
        mGraph->setGraphMinFreq(24.4);
        mGraph->setGraphMaxFreq(28000);
        mGraph->setDriver(form->geqGraphDriver());
        return *mGraph;
    }
    static UWORD UnitFader(char const* object, int band) { return nGraphicEqProbe::Fader(object, band); }
    double LargestDifferenceFromTheUnit(char const* object) const
    {
        return nGraphicEqProbe::LargestDifference(mGraph->TotalCurve(), nGraphicEqProbe::Words(object));
    }
    // The curve's largest distance from 0 dB.
    double LargestDeviation() const
    {
        double most = 0;
        for (double level : mGraph->TotalCurve())
            most = std::max(most, std::abs(level));
        return mGraph->TotalCurve().empty() ? 1e9 : most;
    }

    std::unique_ptr<cGEQGraphBackend> mGraph;
    std::unique_ptr<cResetSeekObject> mReset;
};

// A fader writes its band on the unit; the unit's new coefficients come back and the curve
// rises at that band, and falls flat again when the fader returns to 0 dB.
TEST_F(cGEQFormTest, FadersWriteTheUnitsBandsAndTheCurveFollowsItsCoefficients)
{
    ASSERT_TRUE(RunAndLink());
    cGEQFormBackend* form = Zone(0)->GEQForm(-1);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->LinkedPath(), QByteArray("GEQ, Zone Channel 01 - Intermediate"));
    EXPECT_EQ(form->Hub()->TargetPath(), QStringLiteral("GEQ, Zone Channel 01 - Intermediate"));
    ASSERT_EQ(form->geqBackend()->faderDrivers().size(), 28);
    auto unitFader = [] { return UnitFader("GEQ, Zone 01", 3); };
    EXPECT_EQ(unitFader(), 32768);

    // The unit's present pass-through coefficients draw a flat line at once.
    GraphOn(form);
    EXPECT_TRUE(WaitFor([this] { return LargestDeviation() < 0.05; }, 20000)) << LargestDeviation();

    cParamHubCCDriver* fader = form->geqBackend()->BandDriver(3);   // 63 Hz
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader->min(), 29696);
    EXPECT_EQ(fader->max(), 35840);
    fader->setValueUWORD(35840);
    EXPECT_TRUE(WaitFor([unitFader] { return unitFader() == 35840; }, 10000)) << unitFader();
    int const at63 = int(std::lround(mGraph->getGraphPosFromFreq(63)));
    EXPECT_TRUE(WaitFor([this, at63] { return mGraph->TotalCurve()[at63] > 8.0; }, 10000))
        << mGraph->TotalCurve()[at63];
    EXPECT_LT(std::abs(mGraph->TotalCurve()[650]), 0.5);   // far above the band
    EXPECT_LT(mGraph->TotalY()[at63], mGraph->getGraphPosFromGain(8));

    // Back at 0 dB the unit holds its default 0 dB sections (no longer the pass-through it
    // started with), whose fixed-point words leave a little at the lowest columns: the curve is
    // exactly theirs, column by column.
    fader->setValueUWORD(32768);
    EXPECT_TRUE(WaitFor([unitFader] { return unitFader() == 32768; }, 10000)) << unitFader();
    EXPECT_TRUE(WaitFor([this] { return LargestDifferenceFromTheUnit("GEQ, Zone 01") < 1e-6; }, 10000))
        << LargestDifferenceFromTheUnit("GEQ, Zone 01");
    int const at1k = int(std::lround(mGraph->getGraphPosFromFreq(1000)));
    EXPECT_LT(std::abs(mGraph->TotalCurve()[at1k]), 0.05);

    // Bands the slot does not have give no driver.
    EXPECT_EQ(form->geqBackend()->BandDriver(28), nullptr);
    EXPECT_EQ(form->geqBackend()->BandDriver(-1), nullptr);
    EXPECT_EQ(Zone(0)->GEQForm(4), nullptr);
    EXPECT_EQ(Zone(0)->GEQForm(-2), nullptr);
}

// The type: graphic for every value but 4; a request for the present kind writes nothing. The
// bypass reaches the unit's graphic EQ and comes back to the graph.
TEST_F(cGEQFormTest, TypeAndBypassReachTheUnit)
{
    ASSERT_TRUE(RunAndLink());
    cGEQFormBackend* form = Zone(1)->GEQForm(-1);
    cParamHub* unit = Mirror("GEQ, Zone 02", 60);
    cParamHubUBYTEDriver* unitType = unit->UBYTEDriverForParam(UNIT_TYPE);
    cParamHubBoolDriver* unitBypass = unit->BoolDriverForParam(UNIT_BYPASS);
    ASSERT_TRUE(WaitForBuilder());
    GraphOn(form);

    EXPECT_TRUE(form->unitTypeIsGEQ());
    QSignalSpy type(form, &cGEQFormBackend::geqTypeChanged);
    form->setUnitTypeIsGEQ(true);
    EXPECT_EQ(type.count(), 0);
    form->setUnitTypeIsGEQ(false);
    EXPECT_FALSE(form->unitTypeIsGEQ());
    EXPECT_TRUE(WaitFor([unitType] { return unitType->value() == 4; }, 10000));
    form->setUnitTypeIsGEQ(true);
    EXPECT_TRUE(WaitFor([unitType] { return unitType->value() == 0; }, 10000));
    for (UBYTE value : {UBYTE(1), UBYTE(3), UBYTE(5), UBYTE(255)}) {
        form->TypeDriver()->setValueFromHub(value);
        EXPECT_TRUE(form->unitTypeIsGEQ()) << int(value);
    }
    form->TypeDriver()->setValueFromHub(4);
    EXPECT_FALSE(form->unitTypeIsGEQ());
    form->TypeDriver()->setValueFromHub(0);

    ASSERT_FALSE(form->bypassed());
    form->bypassDriver()->setValue(true);
    EXPECT_TRUE(form->bypassed());
    EXPECT_TRUE(WaitFor([unitBypass] { return unitBypass->value(); }, 10000));
    EXPECT_TRUE(WaitFor([this] { return mGraph->bypassed(); }, 10000));
    form->setBypassed(false);
    EXPECT_TRUE(WaitFor([unitBypass] { return !unitBypass->value(); }, 10000));
    EXPECT_TRUE(WaitFor([this] { return !mGraph->bypassed(); }, 10000));
}

// Run as a parametric EQ, the slot edits the zone's second PEQ on the unit through its own band
// interface; the slot's bypass takes the PEQ's bypass along, and the slot's reset also resets
// the PEQ.
TEST_F(cGEQFormTest, AsAParametricEQTheSlotEditsTheZonesSecondPEQ)
{
    ASSERT_TRUE(RunAndLink());
    cGEQFormBackend* form = Zone(1)->GEQForm(-1);
    cPEQBandDriverInterface* peq = form->PEQInterface();
    ASSERT_NE(peq, nullptr);
    EXPECT_EQ(form->peqBackend(), peq);
    EXPECT_EQ(peq->Hub()->TargetPath(), QStringLiteral("Second Parametric EQ, Zone Channel 02 - Intermediate"));
    EXPECT_EQ(peq->PlainObjectName(), QByteArray("GEQ-PEQ, Zone 02"));
    cParamHub* unit = Mirror("Second Parametric EQ, Zone Channel 02 - Intermediate", 62);
    cParamHubCCDriver* gain = unit->CCDriverForParam(UWORD(cPEQBandDrivers::GAIN_BASE + 3), 0, 65535, false, false);
    cParamHubBoolDriver* bypass = unit->BoolDriverForParam(cPEQBandDriverInterface::PEQ_BYPASS);
    ASSERT_TRUE(WaitForBuilder());
    ASSERT_TRUE(WaitFor([&] { return gain->networkValue() != 0; }, 10000));
    UWORD const defaultGain = gain->networkValue();

    form->setUnitTypeIsGEQ(false);
    peq->SetBandGain(3, 5 * 256);
    EXPECT_TRUE(WaitFor([&] { return gain->networkValue() == peq->Band(3)->gainDriver()->networkValue() &&
                                     gain->networkValue() != defaultGain; }, 10000))
        << gain->networkValue();

    form->setBypassed(true);
    EXPECT_TRUE(WaitFor([&] { return bypass->value(); }, 10000));
    EXPECT_TRUE(WaitFor([form] { return form->bypassed(); }, 10000));
    form->setBypassed(false);
    EXPECT_TRUE(WaitFor([&] { return !bypass->value(); }, 10000));

    ASSERT_TRUE(WaitFor([peq] { return peq->PlainObjectHandle() != 0xFFFF; }, 10000));
    form->reset();
    EXPECT_TRUE(WaitFor([&] { return gain->networkValue() == defaultGain; }, 10000)) << gain->networkValue();
}

// A reset asked for before the object is found goes out once, when it is found; the slot's
// reset loads the unit's defaults.
TEST_F(cGEQFormTest, ResetLoadsTheUnitsDefaultsAlsoWhenAskedBeforeTheObjectIsFound)
{
    ASSERT_TRUE(RunAndLink());
    cGEQFormBackend* form = Zone(2)->GEQForm(-1);
    auto unitFader = [] { return UnitFader("GEQ, Zone 03", 10); };
    auto raise = [&] {
        form->geqBackend()->BandDriver(10)->setValueUWORD(34000);
        return WaitFor([unitFader] { return unitFader() == 34000; }, 10000);
    };
    ASSERT_TRUE(WaitFor([form] { return form->ResetObject()->IsFound(); }, 10000));
    ASSERT_TRUE(raise());
    form->reset();
    EXPECT_TRUE(WaitFor([unitFader] { return unitFader() == 32768; }, 10000));
    EXPECT_TRUE(WaitFor([form] { return form->geqBackend()->BandDriver(10)->networkValue() == 32768; }, 10000));

    ASSERT_TRUE(raise());
    {
        cSyscallMessagesPollLocker lock;
        mReset = std::make_unique<cResetSeekObject>("Test Reset GEQ");
    }
    mReset->SendResetMessage();
    EXPECT_TRUE(mReset->IsResetPending());
    EXPECT_FALSE(WaitFor([unitFader] { return unitFader() == 32768; }, 300));
    mReset->Link("GEQ, Zone 03");
    EXPECT_TRUE(WaitFor([unitFader] { return unitFader() == 32768; }, 10000));
    EXPECT_FALSE(mReset->IsResetPending());
    // A failed lookup leaves it unfound: nothing goes out, and a reset waiting for it is
    // dropped with the reason rather than sent to whatever is linked next.
    cLogCapture log;
    ASSERT_TRUE(WaitFor([form] { return form->geqBackend()->BandDriver(10)->networkValue() == 32768; }, 10000));
    form->geqBackend()->BandDriver(10)->setValueUWORD(33000);
    ASSERT_TRUE(WaitFor([unitFader] { return unitFader() == 33000; }, 10000));
    {
        cSyscallMessagesPollLocker lock;
        mReset->Link("GEQ, Zone 99");
        EXPECT_TRUE(mReset->IsSeeking());
        mReset->SendResetMessage();
    }
    ASSERT_TRUE(WaitForBuilder());
    EXPECT_TRUE(WaitFor(
        [this] {
            cSyscallMessagesPollLocker lock;
            return !mReset->IsLookupPending();
        },
        10000));
    EXPECT_FALSE(mReset->IsFound());
    EXPECT_FALSE(mReset->IsResetPending());
    EXPECT_TRUE(log.HasError(QStringLiteral("\"GEQ, Zone 99\" not found: the reset asked for is dropped")))
        << log.Errors().join('\n').toStdString();
    mReset->Link("GEQ, Zone 03");
    EXPECT_TRUE(WaitFor([this] { return mReset->IsFound(); }, 10000));
    EXPECT_EQ(unitFader(), 33000);
}

// A way's slot links nothing while the zone has no such way (its meters keep no names); once
// the zone has two ways, ways 1 and 2 link to their intermediates and meters, way 3 does not.
TEST_F(cGEQFormTest, WaySlotsLinkOnlyTheZonesWays)
{
    ASSERT_TRUE(RunAndLink());
    cZoneChannelBackend* zone = Zone(0);
    ASSERT_EQ(zone->numberOfXOvers(), 0);
    for (int w = 0; w < 4; ++w) {
        cGEQFormBackend* way = zone->GEQForm(w);
        way->RecreateLinks();
        EXPECT_FALSE(way->Hub()->HasTarget()) << w;
        EXPECT_TRUE(way->LinkedPath().isEmpty()) << w;
        EXPECT_TRUE(way->meterOutputDriver()->netObjectName().isEmpty()) << w;
    }
    EXPECT_EQ(zone->GEQForm(-1)->meterOutputDriver()->netObjectName(), QStringLiteral("SM Zone Meter GEQ 01"));
    EXPECT_EQ(zone->GEQForm(-1)->meterOutputRHSDriver(), nullptr);   // a mono zone

    // Eight zones leave the mixes for zone 1's two ways.
    QList<int> ways = SM().zonesXOverConfig();
    ways[0] = 2;
    SM().setZonesConfig(8, SM().zonesStereoConfig(), ways);
    ASSERT_TRUE(WaitFor([this] {
        return SM().numberOfZones() == 8 && Zone(0) && Zone(0)->numberOfXOvers() == 2 && !SM().isBusy();
    }, 60000));
    EXPECT_TRUE(nOfflineUnit::WaitForSettingsAtRest(SM().OfflineUnit()));
    zone = Zone(0);
    ASSERT_TRUE(WaitFor([zone] { return zone->channelConnectionCompleted(); }, 20000));
    ASSERT_TRUE(WaitForBuilder());
    cGEQFormBackend* second = zone->GEQForm(1);
    EXPECT_TRUE(WaitFor([second] { return second->Hub()->HasTarget(); }, 10000));
    EXPECT_EQ(second->LinkedPath(), QByteArray("GEQ, XOver 01 Way 02 - Intermediate"));
    EXPECT_EQ(second->meterOutputDriver()->netObjectName(), QStringLiteral("SM ZoneXOver GEQMeter Out 1 2"));
    EXPECT_FALSE(zone->GEQForm(2)->Hub()->HasTarget());

    // The way's fader reaches the way's graphic EQ on the unit.
    second->geqBackend()->BandDriver(20)->setValueUWORD(31000);
    EXPECT_TRUE(WaitFor([] { return UnitFader("GEQ, XOver Zone 01 Way 02 - 02", 20) == 31000; }, 10000))
        << UnitFader("GEQ, XOver Zone 01 Way 02 - 02", 20);
    EXPECT_TRUE(WaitFor([second] { return second->ResetObject()->IsFound(); }, 10000));
}

} // namespace

}  // namespace test_geq_form_backend
