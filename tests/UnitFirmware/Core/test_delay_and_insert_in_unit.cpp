// Delays, inserts, direct outputs and the global direct-output settings in an offline unit of
// each type: set through the objects the application links to (the intermediates, the
// direct output, "Global Direct Outputs"), taken by the channels' blocks, found again when
// the unit is built anew on the same store; a scene record meets the recall filter the
// audio core hands the channels.
#include "OfflineUnitTypeFixture.h"
#include "RecordingNetObject.h"

#include "Common/FileLocations.h"
#include "TWNet/Core/SystemBuilder.h"
#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/Inputs/InputChannel.h"
#include "UnitFirmware/Core/Processing/Delay.h"
#include "UnitFirmware/Core/Processing/DirectOutput.h"
#include "UnitFirmware/Core/Processing/Insert.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace test_delay_and_insert_in_unit {

namespace {

class DelayAndInsertInUnit : public cOfflineUnitTypeFixture
{
protected:
    static UWORD Handle(char const* name) { return gRegistryRouter->FindHandle(name); }
    // A page's message to a named object of the unit.
    void Send(cRecordingNetObject& page, char const* to, UWORD method, QByteArray const& data)
    {
        UWORD const handle = Handle(to);
        ASSERT_NE(handle, INVALID_HANDLE) << to;
        page.Send(LOCAL_CONNECTION_ID, handle, method, data);
        Pump();
    }
    // What a new synced link of the object's parameter brings to the page (hex).
    std::string Synced(cRecordingNetObject& page, char const* object, UWORD parameter)
    {
        page.ClearReceived();
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(object, UWORD(PARAMETER_BASE + parameter), "Page",
                                                                      UWORD(PARAMETER_BASE + parameter), true),
                                             false);
        EXPECT_TRUE(PumpUntilLinked());
        auto const r = page.ReceivedWithMethod(UWORD(PARAMETER_BASE + parameter));
        return r.isEmpty() ? std::string("none") : r.last().data.toHex().toStdString();
    }
    cInputChannel* Input(UBYTE n) const { return mUnit->GetAudioCore()->GetInputChannel(n); }
    static void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            Tick();
    }
};

TEST_P(DelayAndInsertInUnit, SettingsReachTheBlocksAndSurviveARebuild)
{
    QFile::remove(cFileLocations::NonVolatileFilePath());
    cRecordingNetObject page("Page", 8);
    mUnit = nOfflineUnit::Build(GetParam());
    ASSERT_TRUE(PumpUntilLinked());
    ASSERT_NE(Input(1), nullptr);
    auto delay = [&] { return dynamic_cast<cDelayDriver&>(*Input(1)->GetBlock(cInputChannel::BLOCK_DELAY)).GetDelay(); };
    auto insert = [&] {
        return dynamic_cast<cInsertDriver&>(*Input(1)->GetBlock(cInputChannel::BLOCK_INSERT_2)).GetInsert();
    };
    auto output = [&] {
        return dynamic_cast<cDirectOutputDriver&>(*Input(1)->GetBlock(cInputChannel::BLOCK_DIRECT_OUTPUT))
            .GetDirectOutput();
    };
    EXPECT_TRUE(delay()->GetBypass());
    EXPECT_TRUE(output()->GetSettingsReceived()) << "the global settings came through their links";
    EXPECT_EQ(output()->GetSource(), 2);

    Send(page, "Delay, Input Channel 02 - Intermediate", PARAMETER_BASE + 0, QByteArray::fromHex("01e0"));
    Send(page, "Delay, Input Channel 02 - Intermediate", PARAMETER_BASE + 1, QByteArray::fromHex("00"));
    Send(page, "Insert 2, Input Channel 02 - Intermediate", PARAMETER_BASE + 2, QByteArray::fromHex("02"));
    Send(page, "Direct Output, Input Channel 02", PARAMETER_BASE + 1, QByteArray::fromHex("7d00"));
    Send(page, "Global Direct Outputs", PARAMETER_BASE + 0, QByteArray::fromHex("05"));
    EXPECT_EQ(delay()->GetDelay(), 480);
    EXPECT_FALSE(delay()->GetBypass());
    EXPECT_EQ(insert()->GetLevelMode(), INSERT_LEVEL_MINUS_10_DBV);
    EXPECT_EQ(output()->GetTrim(), -768);
    EXPECT_EQ(output()->GetSource(), 5);
    Ticks(5);

    // A scene record meets the recall filter the audio core handed the channel, which
    // protects every setting until a scene's scope says otherwise; 10 applies it.
    Send(page, "Delay, Input Channel 02", M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, QByteArray::fromHex("0103c000"));
    EXPECT_EQ(delay()->GetDelay(), 480);
    Send(page, "Delay, Input Channel 02", M_ALL_SET_CURRENT_STORE, QByteArray::fromHex("0103c000"));
    EXPECT_EQ(delay()->GetDelay(), 960);

    nOfflineUnit::TearDown(mUnit);
    mUnit = nOfflineUnit::Build(GetParam());
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(Synced(page, "Delay, Input Channel 02 - Intermediate", 0), "03c0");
    EXPECT_EQ(Synced(page, "Delay, Input Channel 02 - Intermediate", 1), "00");
    EXPECT_EQ(Synced(page, "Insert 2, Input Channel 02 - Intermediate", 2), "02");
    EXPECT_EQ(Synced(page, "Direct Output, Input Channel 02", 1), "7d00");
    EXPECT_EQ(Synced(page, "Global Direct Outputs", 0), "05");
    EXPECT_EQ(output()->GetSource(), 5);
}

// Settled, no delay or insert of the unit is ticked; a page's change through an
// intermediate puts that block on the tick list until it has written, and takes effect.
TEST_P(DelayAndInsertInUnit, IdleBlocksAreOffTheTickListUntilAPageChangesOne)
{
    cRecordingNetObject page("Page", 8);
    mUnit = nOfflineUnit::Build(GetParam());
    ASSERT_TRUE(PumpUntilLinked());
    Ticks(5);
    auto ticked = [&] {
        std::vector<std::string> out;
        int blocks = 0;
        for (UWORD handle = 1; handle <= MAX_HANDLES; ++handle) {
            cNetObject* object = gRegistryRouter->GetObject(handle);
            if (!dynamic_cast<cDelay*>(object) && !dynamic_cast<cInsertNetObject*>(object))
                continue;
            ++blocks;
            if (OnTickList(*object))
                out.push_back(object->GetName());
        }
        EXPECT_GT(blocks, 0);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(ticked(), std::vector<std::string>{});
    ASSERT_NE(Input(1), nullptr);
    cDelay* delay = dynamic_cast<cDelayDriver&>(*Input(1)->GetBlock(cInputChannel::BLOCK_DELAY)).GetDelay();
    cInsertNetObject* insert =
        dynamic_cast<cInsertDriver&>(*Input(1)->GetBlock(cInputChannel::BLOCK_INSERT_1)).GetInsert();

    Send(page, "Delay, Input Channel 02 - Intermediate", PARAMETER_BASE + 0, QByteArray::fromHex("01e0"));
    Send(page, "Insert 1, Input Channel 02 - Intermediate", PARAMETER_BASE + 1, QByteArray::fromHex("01"));
    EXPECT_EQ(ticked(), (std::vector<std::string>{"Delay, Input Channel 02", "Insert 1, Input Channel 02"}));
    EXPECT_EQ(delay->GetChangeState(), cDelay::COUNTING);
    EXPECT_EQ(insert->GetSwitchState(), cMutedChange::COUNTING);
    Ticks(5);
    EXPECT_EQ(ticked(), std::vector<std::string>{});
    EXPECT_EQ(delay->GetDelay(), 480);
    EXPECT_EQ(delay->GetChangeState(), cDelay::IDLE);
    EXPECT_TRUE(insert->GetBypass());
    EXPECT_EQ(insert->GetSwitchState(), cMutedChange::IDLE);
}

INSTANTIATE_TEST_SUITE_P(UnitTypes, DelayAndInsertInUnit,
                         testing::Values(nZRXUnitType::ZRX_64_BRINDLET, nZRXUnitType::ZRX_32_TOVEMARK,
                                         nZRXUnitType::ZRX_16_DUNMOLE),
                         UnitTypeCaseName);

} // namespace

}  // namespace test_delay_and_insert_in_unit
