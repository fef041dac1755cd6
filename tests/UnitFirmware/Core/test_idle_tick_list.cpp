// A whole offline unit left alone: once its start has run, its source selectors, graphic EQs,
// signal generators and unconfigured IP controllers are off the router's tick list; work sent
// to one of each brings it back for as long as the work runs, and the work is done.
#include "OfflineUnitFixture.h"
#include "OfflineUnitTypeFixture.h"

#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/Metering/SignalGenerator.h"
#include "UnitFirmware/Core/Mixing/SourceSelectorController.h"
#include "UnitFirmware/Core/Processing/GraphicEq.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <vector>

namespace test_idle_tick_list {

namespace {

QByteArray Word(UWORD w)
{
    cRecordWriter record;
    record.Word(w);
    return record.Bytes();
}

class IdleTickList : public cOfflineUnitTypeFixture
{
protected:
    // The registered objects whose names match.
    static std::vector<cNetObject*> Objects(char const* pattern)
    {
        QRegularExpression const re(QString::fromLatin1(pattern));
        std::vector<cNetObject*> objects;
        for (QString const& name : nOfflineUnit::RegisteredNames())
            if (re.match(name).hasMatch())
                objects.push_back(FindRegistered<cNetObject>(name.toLatin1().constData()));
        return objects;
    }
    static int OnTheList(std::vector<cNetObject*> const& objects)
    {
        int count = 0;
        for (cNetObject* object : objects)
            count += gRegistryRouter->IsObjectOnScan(object) ? 1 : 0;
        return count;
    }
    static void Send(cNetObject const& to, UWORD parameter, QByteArray const& data)
    {
        {
            cSyscallMessagesPollLocker lock;
            cRecordingNetObject page("Tick List Page", 0);
            page.Send(LOCAL_CONNECTION_ID, to.GetHandle(), UWORD(PARAMETER_BASE + parameter), data);
        }
        Pump();
    }
};

TEST_P(IdleTickList, SelectorsGraphicEQsAndGeneratorsTickOnlyWhileTheyHaveWork)
{
    mUnit = nOfflineUnit::Build(GetParam());
    ASSERT_NE(mUnit, nullptr);
    ASSERT_TRUE(PumpUntilLinked());
    std::vector<cNetObject*> const selectors = Objects("^Source Select Controller \\d\\d$");
    std::vector<cNetObject*> const equalisers = Objects("^GEQ, ");
    std::vector<cNetObject*> const generators = Objects("^Signal Generator \\d\\d$");
    ASSERT_FALSE(selectors.empty());
    ASSERT_FALSE(equalisers.empty());
    ASSERT_EQ(generators.size(), 8u);

    // Every generator starts with a signal change, whose gain comes on the nineteenth tick.
    EXPECT_EQ(OnTheList(generators), 8);
    for (int tick = 0; tick < 19; ++tick)
        Tick();
    EXPECT_EQ(OnTheList(selectors), 0);
    EXPECT_EQ(OnTheList(equalisers), 0);
    EXPECT_EQ(OnTheList(generators), 0);
    // No controller is configured: the IP controllers' slots and their controls are off too.
    std::vector<cNetObject*> const controllers = Objects("^RP\\d+ Manager \\d+$");
    std::vector<cNetObject*> const controls = Objects("Continuous Controller Manager");
    EXPECT_FALSE(controllers.empty());
    EXPECT_FALSE(controls.empty());
    EXPECT_EQ(OnTheList(controllers), 0);
    EXPECT_EQ(OnTheList(controls), 0);

    auto* selector = dynamic_cast<cSourceSelectorController*>(selectors.front());
    auto* equaliser = dynamic_cast<cGraphicEQUnit*>(equalisers.front());
    auto* generator = dynamic_cast<cSignalGeneratorManager*>(generators.front());
    ASSERT_TRUE(selector && equaliser && generator);
    // The unit keeps its settings in its store across repeated cases: each change differs
    // from what is kept.
    sBiquadWords const before = equaliser->GetBandWords(10);
    UWORD const fader = equaliser->GetFader(10) == 0x8600 ? 0x7A00 : 0x8600;
    UBYTE const chosen = selector->GetCurrentSource() == 1 ? 0 : 1;
    cRecordWriter table;   // inputs 0 and 1
    for (int j = 0; j < cSourceSelectorController::MAX_SOURCES; ++j) {
        table.Byte(j < 2 ? 1 : 0);
        table.Byte(SOURCE_SELECTOR_INPUT_CHANNEL);
        table.Word(j < 2 ? UWORD(j) : 0);
    }
    Send(*selector, cSourceSelectorController::SOURCE_TABLE, table.Bytes());
    Send(*selector, cSourceSelectorController::ON_FADE_TIME, Word(12));
    Send(*selector, cSourceSelectorController::OFF_FADE_TIME, Word(8));
    EXPECT_FALSE(gRegistryRouter->IsObjectOnScan(selector)) << "settings alone start no fade";
    Send(*selector, cSourceSelectorController::CURRENT_SOURCE, QByteArray(1, char(chosen)));
    Send(*equaliser, cGraphicEQUnit::FIRST_FADER + 10, Word(fader));
    Send(*generator, cSignalGeneratorManager::SIGNAL_TYPE, QByteArray(1, char(cSignalGeneratorManager::PINK_NOISE)));
    EXPECT_TRUE(gRegistryRouter->IsObjectOnScan(selector));
    EXPECT_TRUE(gRegistryRouter->IsObjectOnScan(equaliser));
    EXPECT_TRUE(gRegistryRouter->IsObjectOnScan(generator));
    EXPECT_TRUE(selector->IsFading());
    EXPECT_TRUE(generator->IsUpdating());
    EXPECT_TRUE(equaliser->IsGraphicDirty());

    for (int tick = 0; tick < 40; ++tick)
        Tick();
    EXPECT_EQ(OnTheList(selectors), 0);
    EXPECT_EQ(OnTheList(equalisers), 0);
    EXPECT_EQ(OnTheList(generators), 0);
    EXPECT_FALSE(selector->IsFading());
    EXPECT_EQ(selector->GetSourceGain(chosen).mCurrentGain, selector->GetOnLevel(chosen));
    EXPECT_EQ(selector->GetSourceGain(UBYTE(1 - chosen)).mCurrentGain, GAIN_OFF);
    EXPECT_FALSE(equaliser->IsGraphicDirty());
    EXPECT_EQ(equaliser->GetFader(10), fader);
    EXPECT_NE(equaliser->GetBandWords(10).b0, before.b0) << "the fader was designed";
    EXPECT_FALSE(generator->IsUpdating());
}

INSTANTIATE_TEST_SUITE_P(UnitTypes, IdleTickList,
                         testing::Values(nZRXUnitType::ZRX_64_BRINDLET, nZRXUnitType::ZRX_32_TOVEMARK,
                                         nZRXUnitType::ZRX_16_DUNMOLE),
                         UnitTypeCaseName);

} // namespace

}  // namespace test_idle_tick_list
