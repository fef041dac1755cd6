// Scene recalls (method 14) of an offline unit's processing blocks, as the scene engine sends
// a scene's status records: held back while the current settings' recall filter protects the
// channel, taken by every block of an input channel and a zone once it is open, and, after a
// mixer configuration change, ignored by the rebuilt zone blocks that wait for their filter
// until the unit hands it to them.
#include "OfflineUnitTypeFixture.h"
#include "RecordingNetObject.h"

#include "Common/MixerConfiguration.h"
#include "Common/SceneSafesOrRecallFilter.h"
#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/Inputs/InputChannel.h"
#include "UnitFirmware/Core/Processing/MixChannel.h"
#include "UnitFirmware/Core/VBBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace test_processing_scene_recall {

namespace {

class ProcessingSceneRecall : public cOfflineUnitTypeFixture
{
protected:
    void SetUp() override
    {
        cOfflineUnitTypeFixture::SetUp();
        mUnit = nOfflineUnit::Build(GetParam());
        ASSERT_TRUE(PumpUntilLinked(100000));
        mPage = std::make_unique<cRecordingNetObject>("Scene Page", 1);
    }
    void TearDown() override
    {
        mPage.reset();
        cOfflineUnitTypeFixture::TearDown();
    }
    // The block objects of input channel 1 and zone 1.
    static std::vector<std::string> Blocks()
    {
        std::vector<std::string> names;
        char name[80];
        for (int b = 0; b < cInputChannel::NUMBER_OF_BLOCKS; ++b) {
            std::snprintf(name, sizeof(name), cInputChannel::BlockNameFormat(cInputChannel::eBlock(b)), 1);
            names.emplace_back(name);
        }
        for (int b = 0; b < cMixChannel::NUMBER_OF_BLOCKS; ++b) {
            std::snprintf(name, sizeof(name), cMixChannel::BlockNameFormat(cMixChannel::eBlock(b)), "Zone 01");
            names.emplace_back(name);
        }
        return names;
    }
    void Send(std::string const& name, UWORD method, QByteArray const& data)
    {
        mPage->ClearReceived();
        mPage->Send(LOCAL_CONNECTION_ID, gRegistryRouter->FindHandle(name.c_str()), method, data);
        Pump();
    }
    QByteArray Status(std::string const& name)
    {
        Send(name, M_ALL_GET_CURRENT_STORE, QByteArray());
        auto const replies = mPage->ReceivedWithMethod(M_REPLY_OK);
        return replies.isEmpty() ? QByteArray() : replies.last().data;
    }
    // Every parameter of a block sent a value it may take, clamp or refuse (the ratio index
    // of a compressor is kept within its table, a side chain is keyed by another input).
    void Change(std::string const& name, int seed)
    {
        cNetObject* object = gRegistryRouter->GetObject(gRegistryRouter->FindHandle(name.c_str()));
        ASSERT_NE(object, nullptr) << name;
        for (UWORD p = 0; p < object->GetNumberOfParameters(); ++p) {
            QByteArray value(32, '\0');
            for (int i = 0; i < value.size(); ++i)
                value[i] = char(0x11 * ((p + i + seed) % 7) + 1 + seed);
            // The first byte (a switch, a mode, a source type) differs between the two seeds.
            value[0] = char(seed % 2);
            if (name.rfind("Compressor", 0) == 0 && p == 2)
                value = QByteArray::fromHex("0010");
            // A side-chain key from another input.
            if (name.find("side chain") != std::string::npos)
                value = QByteArray::fromHex("00") + QByteArray(1, char(4 + seed));
            Send(name, UWORD(PARAMETER_BASE + p), value);
        }
        for (int k = 0; k < 20; ++k)
            Tick();
    }
    void SetFilter(bool protect)
    {
        cUnitSceneSafesOrRecallFilter filter;
        for (auto& a : filter.mInputs)
            std::fill(std::begin(a.mFlags), std::end(a.mFlags), protect);
        for (auto& a : filter.mMixes)
            std::fill(std::begin(a.mFlags), std::end(a.mFlags), protect);
        mUnit->SetRecallFilters(filter);
    }
    // For each block: its record now, then changed; a 14 with the first record; whether the
    // block took it.
    std::vector<std::pair<std::string, bool>> Recall(int seed, std::vector<std::string> const& names = Blocks())
    {
        std::vector<std::pair<std::string, bool>> taken;
        for (std::string const& name : names) {
            QByteArray const before = Status(name);
            EXPECT_FALSE(before.isEmpty()) << name;
            Change(name, seed);
            QByteArray const changed = Status(name);
            EXPECT_NE(changed, before) << name << " takes none of the values";
            Send(name, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, before);
            for (int k = 0; k < 20; ++k)
                Tick();
            taken.emplace_back(name, Status(name) == before);
        }
        return taken;
    }

    std::unique_ptr<cRecordingNetObject> mPage;
};

TEST_P(ProcessingSceneRecall, TheRecallFilterDecidesWhichBlocksTakeARecall)
{
    SetFilter(true);
    for (auto const& t : Recall(1))
        EXPECT_FALSE(t.second) << t.first << " took a recall its filter protects it from";
    SetFilter(false);
    for (auto const& t : Recall(2))
        EXPECT_TRUE(t.second) << t.first << " ignored a recall its filter lets through";
}

TEST_P(ProcessingSceneRecall, RebuiltZoneBlocksWaitForTheirFilter)
{
    SetFilter(false);
    // A change of zone count rebuilds the zone side from its defaults.
    cMixerConfigurationBase& configuration = mUnit->GetAudioCore()->GetMixerConfiguration();
    QByteArray zones(1 + mUnit->GetMaxMixes() + mUnit->GetMaxMixes() / 2 + 1, '\0');
    zones[0] = char(configuration.GetNumberOfZones() - 2);
    zones[zones.size() - 1] = 1;
    Send("Mixer Configuration", PARAMETER_BASE, zones);
    ASSERT_TRUE(PumpUntilLinked(100000));
    std::vector<std::string> const waiting = {"Parametric EQ, Zone 01", "GEQ-PEQ, Zone 01", "GEQ, Zone 01",
                                              "Limiter, Zone 01"};
    for (auto const& t : Recall(1, waiting))
        EXPECT_FALSE(t.second) << t.first << " took a recall before its filter was handed to it";
    SetFilter(false);
    for (auto const& t : Recall(2, waiting))
        EXPECT_TRUE(t.second) << t.first;
}

INSTANTIATE_TEST_SUITE_P(UnitTypes, ProcessingSceneRecall,
                         testing::Values(nZRXUnitType::ZRX_64_BRINDLET, nZRXUnitType::ZRX_16_DUNMOLE),
                         UnitTypeCaseName);

} // namespace

}  // namespace test_processing_scene_recall
