// The compressor backend of an input strip on an offline unit in this process: its edits reach
// the unit's compressor and side-chain select objects, the key source reads back as a channel's
// name, the ratio drag picks the table's best slope, the key filter shows as two PEQ bands, and
// its history meters keep what arrives.
#include "InputStripUnitFixture.h"

#include "Common/MeteringRepeater.h"
#include "SystemManager/ProcessingPages/CompressorBackend.h"
#include "SystemManager/ProcessingPages/HistoryMeterDriver.h"
#include "SystemManager/ProcessingPages/QPainterPathWrapper.h"
#include "SystemManager/ProcessingPages/SideChainPEQDriverInterface.h"

#include "QtGUIComponents/GridSelectionBackend.h"

#include <QPainterPath>
#include <QSignalSpy>
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

namespace test_compressor_backend {

namespace
{

using cCompressorTest = cInputStripUnitFixture;

TEST_F(cCompressorTest, EditsReachTheUnitsCompressorAndItsKeySource)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cCompressorBackend* compressor = Strip(2)->compressorBackend();
    cParamHub* unitCompressor = Mirror("Compressor Input Channel 03 - Intermediate", 53);
    cParamHubCCDriver* threshold = unitCompressor->CCDriverForParam(0x1000, 0, 65535, false, false);
    cParamHubCCDriver* ratio = unitCompressor->CCDriverForParam(0x1002, 0, 65535, false, false);
    cParamHubCCDriver* highPass = unitCompressor->CCDriverForParam(0x102B, 0, 65535, false, false);
    cParamHubBoolDriver* bypass = unitCompressor->BoolDriverForParam(0x1007);
    cParamHub* unitSelect = Mirror("SC Select Compressor, Input Channel 03 - Intermediate", 1);
    cParamHubMultiValDriver* key = unitSelect->MultiUBYTEDriverForParam(0x1000, 2);
    ASSERT_TRUE(WaitForBuilder());

    compressor->thresholdDriver()->setValueUWORD(30000);
    compressor->setRatio(10, 20);   // a slope of 1/2: ratio 2
    compressor->bypassDriver()->setValue(!bypass->value());
    bool const wanted = compressor->bypassDriver()->value();
    compressor->SideChainFilter()->SetBandFreq(0, 20000);   // band-pass off: the high-pass band
    compressor->gridItemChosen(2, 5, cCompressorBackend::KEY_SOURCE_INPUT);
    EXPECT_TRUE(WaitFor([threshold] { return threshold->networkValue() == 30000; }, 5000));
    EXPECT_TRUE(WaitFor([ratio] { return ratio->networkValue() == 16; }, 5000));
    EXPECT_TRUE(WaitFor([bypass, wanted] { return bypass->value() == wanted; }, 5000));
    EXPECT_TRUE(WaitFor([highPass] { return highPass->networkValue() == 20000; }, 5000));
    EXPECT_TRUE(WaitFor([key] { return key->value() == QList<int>({0, 5}); }, 5000));
    EXPECT_FLOAT_EQ(compressor->actualRatio(), 2.0f);

    // The unit's echo names the key source.
    Strip(5)->setName(QStringLiteral("Lectern"));
    EXPECT_TRUE(WaitFor([compressor] { return compressor->sideChainSourceString() == QStringLiteral("6: Lectern"); },
                        5000))
        << compressor->sideChainSourceString().toStdString();
}

TEST_F(cCompressorTest, KeySourceReadsAsAChannelSelfKeyedOrNothing)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cCompressorBackend* compressor = Strip(4)->compressorBackend();
    cParamHubMultiValDriver* source = compressor->SideChainSourceDriver();
    Strip(6)->setName(QStringLiteral("Choir"));
    struct sCase {
        QList<int> value;
        QString text;
    };
    QList<sCase> const cases = {
        {{0, 4}, QStringLiteral("Self Keyed")},
        {{0, 6}, QStringLiteral("7: Choir")},
        {{2, 0}, QString()},    // no such channel type
        {{0, 16}, QString()},   // beyond the unit's inputs
        {{1, 0}, QString()},    // no zones configured
        {{0}, QString()},       // too short
    };
    for (sCase const& c : cases) {
        source->setValueFromHub(c.value);
        EXPECT_EQ(compressor->sideChainSourceString(), c.text) << c.value.size();
    }
    // Renaming any channel re-reads the text.
    QSignalSpy changed(compressor, &cCompressorBackend::sideChainSourceStringChanged);
    emit SM().anyChannelChangedNameOrStereoStatus();
    EXPECT_EQ(changed.count(), 1);

    // Picker results the unit cannot have are ignored.
    source->setValueFromHub({0, 4});
    compressor->gridItemChosen(2, 16, 0);
    compressor->gridItemChosen(2, -1, 0);
    compressor->gridItemChosen(2, 0, 1);   // no zones
    compressor->gridItemChosen(2, 0, 7);
    EXPECT_EQ(source->value(), QList<int>({0, 4}));
}

TEST_F(cCompressorTest, RatioDragPicksTheBestSlopeAndOutOfTableIndexesReadAsOne)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cCompressorBackend* compressor = Strip(0)->compressorBackend();
    struct sCase {
        float dy, dx;
        int index;
    };
    sCase const cases[] = {{10, 20, 16}, {20, 20, 0}, {0, 20, 40}, {5, 20, 24}, {1, 60, 40}, {0, 0, 0}};
    for (sCase const& c : cases) {
        compressor->ratioDriver()->setValueUWORD(7);
        compressor->setRatio(c.dy, c.dx);
        EXPECT_EQ(compressor->ratioDriver()->networkValue(), c.index) << c.dy << "/" << c.dx;
    }
    float const nan = std::numeric_limits<float>::quiet_NaN();
    compressor->setRatio(nan, 20);
    compressor->setRatio(10, std::numeric_limits<float>::infinity());
    EXPECT_EQ(compressor->ratioDriver()->networkValue(), 0);

    compressor->ratioDriver()->setValueFromHub(40);
    EXPECT_FLOAT_EQ(compressor->actualRatio(), 60.0f);
    compressor->ratioDriver()->setValueFromHub(41);
    EXPECT_FLOAT_EQ(compressor->actualRatio(), 1.0f);
    EXPECT_DOUBLE_EQ(cCompressorBackend::GetRatio(16), 2.0);
    EXPECT_DOUBLE_EQ(cCompressorBackend::GetRatioCoeff(40), 1.0 / 60.0 - 1.0);
    EXPECT_DOUBLE_EQ(cCompressorBackend::GetRatioCoeff(0), 0.0);
    EXPECT_DOUBLE_EQ(cCompressorBackend::GetRatio(41), 1.0);
    EXPECT_DOUBLE_EQ(cCompressorBackend::GetRatio(-1), 1.0);
}

TEST_F(cCompressorTest, KeyFilterShowsAsTwoBandsWithBandPassTakingBandZero)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cSideChainPEQDriverInterface* filter = Strip(1)->compressorBackend()->SideChainFilter();
    auto* hpf = static_cast<cParamHubCCDriver*>(filter->hpfFreqDriver());
    auto* lpf = static_cast<cParamHubCCDriver*>(filter->lpfFreqDriver());
    auto* bandPass = static_cast<cParamHubCCDriver*>(filter->bandPassFreqDriver());
    auto* hpfType = static_cast<cParamHubUBYTEDriver*>(filter->highPassBandTypeDriver());
    auto* enable = static_cast<cParamHubBoolDriver*>(filter->bandPassEnableDriver());
    hpf->setValueFromHub(12000);
    lpf->setValueFromHub(50000);
    bandPass->setValueFromHub(30000);
    hpfType->setValueFromHub(11);
    enable->setValueFromHub(false);

    EXPECT_EQ(filter->GetFreq(0), 12000);
    EXPECT_EQ(filter->GetFreq(1), 50000);
    EXPECT_EQ(filter->GetType(0), 11);
    EXPECT_EQ(filter->GetFreqMin(0), 10699);
    EXPECT_EQ(filter->GetFreqMax(1), 56622);

    QSignalSpy freq(filter, &cPEQDriverInterface::FreqChanged);
    QSignalSpy type(filter, &cPEQDriverInterface::TypeChanged);
    enable->setValueFromHub(true);
    ASSERT_EQ(freq.count(), 1);
    EXPECT_EQ(freq.at(0).at(1).value<UWORD>(), 30000);
    ASSERT_EQ(type.count(), 1);
    EXPECT_EQ(type.at(0).at(1).value<UBYTE>(), 0);
    EXPECT_EQ(filter->GetFreq(0), 30000);
    EXPECT_EQ(filter->GetType(0), 0);
    EXPECT_EQ(filter->GetFreqMin(0), 16791);
    filter->SetBandType(0, 13);   // no filter type while band-pass
    EXPECT_EQ(hpfType->value(), 11);
    filter->SetBandFreq(0, 31000);
    EXPECT_EQ(bandPass->networkValue(), 31000);
    EXPECT_EQ(hpf->networkValue(), 12000);

    // Bands beyond the two: nothing read, nothing written.
    EXPECT_EQ(filter->GetFreq(2), 0);
    EXPECT_EQ(filter->GetType(7), 0);
    filter->SetBandFreq(2, 40000);
    EXPECT_EQ(lpf->networkValue(), 50000);
    EXPECT_EQ(bandPass->networkValue(), 31000);
}

// The key-source picker: every input in place (a right half an invisible empty cell), the
// current source highlighted, "Self Keyed" on top; a choice in it reaches the unit.
TEST_F(cCompressorTest, KeySourcePickerOffersTheInputsInPlaceAndItsChoiceReachesTheUnit)
{
    mUnitStereoPairs = {3};
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE, [this] { SM().InputStereoChanged(3, true); }));
    cCompressorBackend* compressor = Strip(4)->compressorBackend();
    compressor->SideChainSourceDriver()->setValueFromHub({0, 2});
    std::unique_ptr<cGridSelectionTabsBackend> picker(compressor->createSideChainSelectGrid());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), QStringLiteral("Side Chain Source for Input 5 Compressor"));
    EXPECT_EQ(picker->gridType(), 2);
    EXPECT_TRUE(picker->isSingleSelectionMode());
    EXPECT_EQ(picker->initialTab(), 0);
    EXPECT_EQ(picker->topLevelChoice(), QStringLiteral("Self Keyed"));
    EXPECT_FALSE(picker->topLevelChoiceActive());
    EXPECT_EQ(picker->topLevelChoiceParam1(), 4);
    EXPECT_EQ(picker->topLevelChoiceParam2(), 0);
    ASSERT_EQ(picker->grids()->count(), 2);
    cGridSelectionBackend* inputs = picker->grids()->at(0);
    EXPECT_EQ(inputs->title(), QStringLiteral("Inputs"));
    EXPECT_EQ(inputs->columns(), 8);
    EXPECT_EQ(inputs->itemWidth(), 100);
    ASSERT_EQ(inputs->items()->count(), 16);
    EXPECT_TRUE(inputs->items()->at(2)->highlighted());
    EXPECT_FALSE(inputs->items()->at(3)->highlighted());
    EXPECT_EQ(inputs->items()->at(6)->text(), Strip(6)->numberedName());
    EXPECT_TRUE(inputs->items()->at(6)->text().startsWith(QStringLiteral("7/8: ")));
    EXPECT_FALSE(inputs->items()->at(7)->visible());
    EXPECT_TRUE(inputs->items()->at(7)->text().isEmpty());
    EXPECT_EQ(inputs->items()->at(9)->param1(), 9);
    EXPECT_EQ(picker->grids()->at(1)->items()->count(), 0);   // no zones configured

    cParamHub* unitSelect = Mirror("SC Select Compressor, Input Channel 05 - Intermediate", 1);
    cParamHubMultiValDriver* key = unitSelect->MultiUBYTEDriverForParam(0x1000, 2);
    ASSERT_TRUE(WaitForBuilder());
    compressor->gridItemChosen(2, 4, 0);   // "Self Keyed"
    EXPECT_TRUE(WaitFor([key] { return key->value() == QList<int>({0, 4}); }, 5000));
    EXPECT_TRUE(WaitFor([compressor] { return compressor->sideChainSourceString() == QStringLiteral("Self Keyed"); },
                        5000));
    std::unique_ptr<cGridSelectionTabsBackend> again(compressor->createSideChainSelectGrid());
    EXPECT_TRUE(again->topLevelChoiceActive());
}

// A zone's compressor links only while its zone is one of the configured zones (none here).
TEST_F(cCompressorTest, AZoneOutsideTheConfiguredZonesGetsNoLinks)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    ASSERT_EQ(SM().numberOfZones(), 0);
    // The zone strip's own compressor.
    ASSERT_NE(SM().zoneChannelBackend(0), nullptr);
    cCompressorBackend& zone = *SM().zoneChannelBackend(0)->compressorBackend();
    EXPECT_EQ(zone.meterSCDriver()->netObjectName(), QStringLiteral("SM Zone Meter CompSC 01"));
    zone.RecreateLinks();
    EXPECT_FALSE(zone.CompressorHub()->HasTarget());
    EXPECT_FALSE(zone.SideChainSelectHub()->HasTarget());
}

TEST_F(cCompressorTest, HistoryMeterTakesALevelOnTheGuiThreadAndDrawsItFromTheRight)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cHistoryMeterDriver* meter = Strip(0)->compressorBackend()->meterGRDriver();
    EXPECT_EQ(meter->netObjectName(), QStringLiteral("SM Input Meter CompGR 01"));
    // The unit's own levels would come between the ones given here: its meters stop, and
    // what it sent before has come (and gone by, with no width to draw in yet) once the meter
    // has been still for half a second.
    ASSERT_TRUE(SendToUnit(METERING_SOURCES_OBJECT_NAME, 0x1000, Byte(0)));
    {
        QSignalSpy levels(meter, &cHistoryMeterDriver::meterReceivedSignal);
        ASSERT_TRUE(WaitFor([&levels] { return !levels.wait(500); }, 10000));
    }
    meter->setWidth(500);
    meter->setHeight(100);
    meter->setWidth(std::nan(""));
    meter->setHeight(-1);
    EXPECT_EQ(meter->width(), 500);
    EXPECT_EQ(meter->height(), 100);

    // A level of the unit's may have come just before its meters stopped.
    QVector<GAIN> const earlier = meter->History();
    GAIN const before = meter->GetGainValue();
    meter->NewMeterValueLog(-640, -640);
    EXPECT_NE(meter->GetGainValue(), before);   // the meter at once
    EXPECT_EQ(meter->History(), earlier);       // the history once the GUI thread runs
    QCoreApplication::processEvents();
    meter->NewMeterValueLog(-3200, -640);
    QCoreApplication::processEvents();
    ASSERT_EQ(meter->History(), earlier + QVector<GAIN>({-640, -3200}));

    QPainterPath const path = meter->PathWrapper()->path();
    int const n = earlier.size();
    ASSERT_EQ(path.elementCount(), n + 5);   // start, the levels, the right edge, closed
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(0, 0));
    EXPECT_EQ(QPointF(path.elementAt(n + 1)), QPointF(498, 10));
    EXPECT_EQ(QPointF(path.elementAt(n + 2)), QPointF(499, 50));
    EXPECT_EQ(QPointF(path.elementAt(n + 3)), QPointF(500, 0));

    // The ring keeps the newest 500.
    for (int i = 0; i < 600; ++i)
        meter->meterReceivedSlot(GAIN(-i));
    QVector<GAIN> const held = meter->History();
    ASSERT_EQ(held.size(), 500);
    EXPECT_EQ(held.first(), -100);
    EXPECT_EQ(held.last(), -599);
}

// A level that goes on and on fills the history; once the whole history holds it, more of
// it is not queued, and the first different level after the quiet spell is drawn at the
// right edge at once, the same level after it again.
TEST_F(cCompressorTest, HistoryMeterTakesAChangeAfterALongStillSpell)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cHistoryMeterDriver* meter = Strip(0)->compressorBackend()->meterGRDriver();
    ASSERT_TRUE(SendToUnit(METERING_SOURCES_OBJECT_NAME, 0x1000, Byte(0)));
    {
        QSignalSpy levels(meter, &cHistoryMeterDriver::meterReceivedSignal);
        ASSERT_TRUE(WaitFor([&levels] { return !levels.wait(500); }, 10000));
    }
    meter->setWidth(500);
    meter->setHeight(100);
    for (int i = 0; i < 3 * cHistoryMeterDriver::HISTORY_LENGTH; ++i) {
        meter->NewMeterValueLog(-640, -640);
        if (i % 50 == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(meter->History(), QVector<GAIN>(cHistoryMeterDriver::HISTORY_LENGTH, -640));

    meter->NewMeterValueLog(-3200, -640);
    QCoreApplication::processEvents();
    QVector<GAIN> held = meter->History();
    ASSERT_EQ(held.size(), cHistoryMeterDriver::HISTORY_LENGTH);
    EXPECT_EQ(held.last(), -3200);
    EXPECT_EQ(held.count(-640), cHistoryMeterDriver::HISTORY_LENGTH - 1);
    QPainterPath const path = meter->PathWrapper()->path();
    ASSERT_EQ(path.elementCount(), cHistoryMeterDriver::HISTORY_LENGTH + 3);
    EXPECT_EQ(QPointF(path.elementAt(cHistoryMeterDriver::HISTORY_LENGTH)), QPointF(499, 50));

    meter->NewMeterValueLog(-3200, -640);
    meter->NewMeterValueLog(-640, -640);
    QCoreApplication::processEvents();
    held = meter->History();
    EXPECT_EQ(held.mid(held.size() - 3), QVector<GAIN>({-3200, -3200, -640}));
}

// A history no page shows (no width yet) keeps its levels but draws nothing until it is given
// a width, so that the unseen meters of a large unit cost the GUI thread no drawing.
TEST_F(cCompressorTest, HistoryMeterWithoutAWidthDrawsWhenItGetsOne)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cHistoryMeterDriver* meter = Strip(1)->compressorBackend()->meterSCDriver();
    QSignalSpy drawn(meter, &cHistoryMeterDriver::painterPathChanged);
    // (The unit's own meter values may arrive in between: only the newest two are ours.)
    meter->meterReceivedSlot(-640);
    meter->meterReceivedSlot(-3200);
    QVector<GAIN> const held = meter->History();
    ASSERT_GE(held.size(), 2);
    EXPECT_EQ(held.mid(held.size() - 2), QVector<GAIN>({-640, -3200}));
    EXPECT_EQ(drawn.count(), 0);
    EXPECT_TRUE(meter->PathWrapper()->path().isEmpty());
    meter->setHeight(100);
    meter->setWidth(500);
    EXPECT_GE(drawn.count(), 1);
    // Start, every held level, the right edge and the close.
    EXPECT_EQ(meter->PathWrapper()->path().elementCount(), meter->History().size() + 3);
}

// The repeater sends the still meters of a quiet unit once; the histories go on scrolling by
// themselves, one level per unit tick, until each holds only its still level.
TEST_F(cCompressorTest, StillHistoriesScrollOnTheirOwnUntilFull)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    ASSERT_TRUE(SM().MeterRepeater()->SendsChangesOnly());
    for (cHistoryMeterDriver* meter :
         {Strip(0)->compressorBackend()->meterGRDriver(), Strip(0)->compressorBackend()->meterSCDriver()}) {
        SCOPED_TRACE(meter->netObjectName().toStdString());
        ASSERT_TRUE(WaitFor(
            [meter] { return meter->History().size() == cHistoryMeterDriver::HISTORY_LENGTH && !meter->Stepping(); },
            60000));
        QCoreApplication::processEvents();
        QVector<GAIN> const held = meter->History();
        EXPECT_EQ(held, QVector<GAIN>(cHistoryMeterDriver::HISTORY_LENGTH, held.last()));
    }
}

// A level that changes and then stands: it is drawn at the right edge at once, and the
// history takes it on through the meter's own ballistics (3 dB a tick down) as it would if the
// level came on every tick, then scrolls the still level.
TEST_F(cCompressorTest, AChangeAfterAStillSpellIsDrawnAtOnceAndFollowedThroughTheBallistics)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cHistoryMeterDriver* meter = Strip(0)->compressorBackend()->meterGRDriver();
    ASSERT_TRUE(WaitFor(
        [meter] { return meter->History().size() == cHistoryMeterDriver::HISTORY_LENGTH && !meter->Stepping(); },
        60000));
    QCoreApplication::processEvents();
    GAIN const still = meter->History().last();
    // Up at once (the meter's attack has no limit), then down to a level 12 dB below.
    GAIN const high = -1000;
    GAIN const low = GAIN(high - 4 * 768);
    {
        cSyscallMessagesPollLocker lock;
        for (GAIN value : {high, low}) {
            cTWNetMessage level(3);
            level.mConnectionId = LOCAL_CONNECTION_ID;
            level.mDestination = meter->GetMeterNet()->GetHandle();
            level.mSource = INVALID_HANDLE;
            level.mMethod = cMeterDisplayDriverBase::LEVEL_PARAMETER;
            level.SetLength(3);
            level.SetDataBufferSWORD(value, 0);
            level.SetDataBufferUBYTE(0, 2);
            meter->GetMeterNet()->EntrypointMessage(level);
        }
    }
    QCoreApplication::processEvents();
    QVector<GAIN> held = meter->History();
    EXPECT_TRUE(held.contains(high));
    EXPECT_TRUE(held.contains(GAIN(high - 768)));

    ASSERT_TRUE(WaitFor([meter, low] { return meter->History().count(low) >= 20; }, 60000));
    held = meter->History();
    int const first = held.indexOf(high);
    ASSERT_GT(first, 0);
    EXPECT_EQ(held.mid(first - 1, 6), QVector<GAIN>({still, high, GAIN(high - 768), GAIN(high - 1536),
                                                       GAIN(high - 2304), low}));
    for (int k = first + 5; k < held.size(); ++k)
        ASSERT_EQ(held[k], low) << k;
}

} // namespace

}  // namespace test_compressor_backend
