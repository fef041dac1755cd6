// The stored mixer configuration "Mixer Configuration" and the top object's part in a change:
// sync answers, a commit asked for at once, a commit that falls back, a commit with nothing
// waiting, messages too short to read, and a stored configuration that is no longer valid.
#include "RecordingMixerConfigurationOwner.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "UnitFirmware/Core/Mixing/MixerConfigurationNonVolatile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace test_mixer_configuration {

namespace {

using tCalls = std::vector<std::string>;

class MixerConfigurationTest : public cSyscallFixture
{
protected:
    static constexpr UBYTE CHANNELS = 16;
    static constexpr int ZONES_LENGTH = CHANNELS + CHANNELS / 2 + 2;

    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mFolder.isValid());
        Build();
    }
    void TearDown() override
    {
        mPage.reset();
        mOwner.mConfiguration = nullptr;
        mConfiguration.reset();
        mStore.reset();
        cSyscallFixture::TearDown();
    }
    void Build()
    {
        mPage.reset();
        mOwner.mConfiguration = nullptr;
        mConfiguration.reset();
        mStore.reset(new cNonVolatileStorageManager(mFolder.filePath("nv.bin"), 4096, false, true));
        mConfiguration.reset(new cMixerConfigurationNonVolatile(*mStore, &mOwner, CHANNELS, CHANNELS, 8));
        mOwner.mConfiguration = mConfiguration.get();
        mPage.reset(new cRecordingNetObject("Configuration Page", 2));
        for (UWORD p : {UWORD(0), UWORD(1)})
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand(MIXER_CONFIGURATION_OBJECT_NAME, PARAMETER_BASE + p, "Configuration Page",
                                         PARAMETER_BASE + p, true),
                false);
        ASSERT_TRUE(PumpUntilLinked());
        mOwner.mCalls.clear();
    }
    void Send(UWORD method, QByteArray const& data)
    {
        mPage->Send(LOCAL_CONNECTION_ID, mConfiguration->GetHandle(), method, data);
        Pump();
    }
    QByteArray Last(UWORD method) const
    {
        auto const r = mPage->ReceivedWithMethod(method);
        return r.isEmpty() ? QByteArray() : r.last().data;
    }
    static QByteArray Zones(int zones, std::vector<std::pair<int, int>> ways = {}, std::vector<int> pairs = {},
                            UBYTE flag = 0)
    {
        QByteArray m(ZONES_LENGTH, '\0');
        m[0] = char(zones);
        for (auto const& w : ways)
            m[1 + w.first] = char(w.second);
        for (int p : pairs)
            m[1 + CHANNELS + p] = 1;
        m[ZONES_LENGTH - 1] = char(flag);
        return m;
    }

    QTemporaryDir mFolder;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    cRecordingOwner mOwner;
    std::unique_ptr<cMixerConfigurationNonVolatile> mConfiguration;
    std::unique_ptr<cRecordingNetObject> mPage;
};

} // namespace

TEST_F(MixerConfigurationTest, SyncAnswersAndACommitAskedForAtOnce)
{
    // The link's sync brought the stored configuration with flag 0, and the input pairs.
    EXPECT_EQ(Last(MIXER_CONFIGURATION_ZONES_METHOD), Zones(8));
    EXPECT_EQ(Last(MIXER_CONFIGURATION_INPUTS_METHOD), QByteArray(CHANNELS / 2, '\0'));

    // Flag set: committed at once, no settings saved or restored, announced with flag 1.
    Send(MIXER_CONFIGURATION_ZONES_METHOD, Zones(6, {{0, 2}}, {1}, 1));
    EXPECT_EQ(mOwner.mCalls, (tCalls{"stored norestore", "changed norestore"}));
    EXPECT_EQ(mConfiguration->GetNumberOfZones(), 6);
    EXPECT_EQ(mConfiguration->GetXOverWays(0), 2);
    EXPECT_TRUE(mConfiguration->IsZoneStereoPair(1));
    EXPECT_EQ(Last(MIXER_CONFIGURATION_ZONES_METHOD), Zones(6, {{0, 2}}, {1}, 1));

    // A later sync still answers with flag 0.
    mPage->ClearReceived();
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(MIXER_CONFIGURATION_OBJECT_NAME,
                                                                  MIXER_CONFIGURATION_ZONES_METHOD, "Configuration Page",
                                                                  PARAMETER_BASE + 1, true),
                                         false);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(Last(PARAMETER_BASE + 1), Zones(6, {{0, 2}}, {1}, 0));
}

TEST_F(MixerConfigurationTest, ACommitWithNothingWaitingKeepsTheConfiguration)
{
    Send(MIXER_CONFIGURATION_ZONES_METHOD, Zones(5, {{0, 3}, {1, 3}}, {0}, 1));
    Build();
    EXPECT_EQ(mConfiguration->GetPendingNumberOfZones(), 5);
    // The top object commits without a zone message before it (a settings store finished).
    mConfiguration->CurrentSettingsStored(false);
    EXPECT_EQ(mConfiguration->GetNumberOfZones(), 5);
    EXPECT_EQ(mConfiguration->GetXOverWays(1), 3);
    EXPECT_TRUE(mConfiguration->IsZoneStereoPair(0));
}

TEST_F(MixerConfigurationTest, TheRightZoneOfAStereoPairTakesTheLeftZonesCrossover)
{
    // Ways of its own for the right zone would name crossover channels the zone side never
    // builds; the pair's left zone decides, for a commit and for a change of pairs alone.
    Send(MIXER_CONFIGURATION_ZONES_METHOD, Zones(4, {{0, 2}, {1, 4}, {2, 3}}, {0}, 1));
    EXPECT_EQ(mConfiguration->GetXOverWays(0), 2);
    EXPECT_EQ(mConfiguration->GetXOverWays(1), 2);
    EXPECT_EQ(mConfiguration->GetXOverWays(2), 3) << "a mono zone keeps its own";
    mOwner.mCalls.clear();
    Send(MIXER_CONFIGURATION_ZONES_METHOD, Zones(4, {{0, 2}, {1, 2}, {2, 3}, {3, 1}}, {0, 1}, 0));
    EXPECT_EQ(mOwner.mCalls, (tCalls{"about"})) << "zone 3 takes zone 2's ways: a change of size";
    mConfiguration->CurrentSettingsStored(true);
    EXPECT_EQ(mConfiguration->GetXOverWays(3), 3);
    EXPECT_TRUE(mConfiguration->IsZoneStereoPair(1));
}

TEST_F(MixerConfigurationTest, AnInvalidCommitFallsBackAndTheInputSideIsTold)
{
    QByteArray inputs(CHANNELS / 2, '\0');
    inputs[2] = 1;
    inputs[5] = 1;
    Send(MIXER_CONFIGURATION_INPUTS_METHOD, inputs);
    mOwner.mCalls.clear();
    mPage->ClearReceived();
    // 8 zones with 4 ways each on zones 0-2 need 8 + 12 mixes of 16.
    Send(MIXER_CONFIGURATION_ZONES_METHOD, Zones(8, {{0, 4}, {1, 4}, {2, 4}}, {3}));
    EXPECT_EQ(mOwner.mCalls, (tCalls{"about"}));
    EXPECT_TRUE(mPage->ReceivedWithMethod(MIXER_CONFIGURATION_ZONES_METHOD).isEmpty()) << "not before the commit";
    cLogCapture log;
    mOwner.CurrentSettingsStored(false);
    Pump();
    EXPECT_TRUE(log.HasError("Invalid Mixer Config!"));
    EXPECT_EQ(mOwner.mCalls, (tCalls{"about", "stored", "input 2", "input 5", "stereos", "changed"}));
    EXPECT_EQ(mConfiguration->GetNumberOfZones(), CHANNELS);
    for (int z = 0; z < CHANNELS; ++z)
        EXPECT_EQ(mConfiguration->GetXOverWays(z), 0);
    for (int k = 0; k < CHANNELS / 2; ++k) {
        EXPECT_FALSE(mConfiguration->IsZoneStereoPair(k));
        EXPECT_FALSE(mConfiguration->IsInputStereoPair(k));
    }
    EXPECT_EQ(Last(MIXER_CONFIGURATION_INPUTS_METHOD), QByteArray(CHANNELS / 2, '\0'));
    EXPECT_EQ(Last(MIXER_CONFIGURATION_ZONES_METHOD), Zones(CHANNELS, {}, {}, 1));
}

TEST_F(MixerConfigurationTest, MessagesThatCannotBeRead)
{
    mPage->ClearReceived();
    cLogCapture log;
    Send(MIXER_CONFIGURATION_ZONES_METHOD, Zones(3).left(ZONES_LENGTH - 1));
    EXPECT_TRUE(log.HasError("zone message too short"));
    EXPECT_TRUE(mOwner.mCalls.empty());
    EXPECT_EQ(mConfiguration->GetNumberOfZones(), 8);
    EXPECT_TRUE(mPage->ReceivedWithMethod(MIXER_CONFIGURATION_ZONES_METHOD).isEmpty());

    // A short input message changes nothing and is passed on as it came.
    cRecordingNetObject other("Other Configuration Page", 2);
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(MIXER_CONFIGURATION_OBJECT_NAME,
                                                                  MIXER_CONFIGURATION_INPUTS_METHOD,
                                                                  "Other Configuration Page",
                                                                  MIXER_CONFIGURATION_INPUTS_METHOD, false),
                                         false);
    ASSERT_TRUE(PumpUntilLinked());
    Send(MIXER_CONFIGURATION_INPUTS_METHOD, QByteArray(CHANNELS / 2 - 1, '\1'));
    EXPECT_TRUE(log.HasError("input pair message too short"));
    EXPECT_TRUE(mOwner.mCalls.empty());
    EXPECT_FALSE(mConfiguration->IsInputStereoPair(0));
    ASSERT_EQ(other.ReceivedWithMethod(MIXER_CONFIGURATION_INPUTS_METHOD).size(), 1);
    EXPECT_EQ(other.ReceivedWithMethod(MIXER_CONFIGURATION_INPUTS_METHOD).last().data,
              QByteArray(CHANNELS / 2 - 1, '\1'));

    // A flag byte other than 0 or 1 is read as set, and logged.
    QByteArray zones = Zones(8);
    zones[1 + CHANNELS + 2] = 7;
    Send(MIXER_CONFIGURATION_ZONES_METHOD, zones);
    EXPECT_TRUE(log.HasError("Bad conversion to boolean for UBYTE with value 0x7"));
    EXPECT_EQ(mOwner.mCalls, (tCalls{"zone 2", "stereos"}));
    EXPECT_TRUE(mConfiguration->IsZoneStereoPair(2));
}

// A change of zone count or ways still waiting for the settings to be saved when the object
// goes (the unit taken down before the store completed) is stored as its commit would store
// it, the fallback of an invalid one too; the next build has it.
TEST_F(MixerConfigurationTest, AChangeStillWaitingWhenTheObjectGoesIsStored)
{
    Send(MIXER_CONFIGURATION_ZONES_METHOD, Zones(6, {{0, 2}}, {1}));
    EXPECT_EQ(mOwner.mCalls, (tCalls{"about"}));
    EXPECT_EQ(mConfiguration->GetXOverWays(0), 0);
    Build();
    EXPECT_TRUE(mConfiguration->SentinelsWereCorrect());
    EXPECT_EQ(mConfiguration->GetNumberOfZones(), 6);
    EXPECT_EQ(mConfiguration->GetXOverWays(0), 2);
    EXPECT_TRUE(mConfiguration->IsZoneStereoPair(1));
    EXPECT_EQ(Last(MIXER_CONFIGURATION_ZONES_METHOD), Zones(6, {{0, 2}}, {1}));

    // 8 zones with 4 ways each on zones 0-2 need 8 + 12 mixes of 16.
    Send(MIXER_CONFIGURATION_ZONES_METHOD, Zones(8, {{0, 4}, {1, 4}, {2, 4}}));
    cLogCapture log;
    Build();
    EXPECT_TRUE(log.HasError("Invalid Mixer Config!"));
    EXPECT_EQ(mConfiguration->GetNumberOfZones(), CHANNELS);
    for (int z = 0; z < CHANNELS; ++z)
        EXPECT_EQ(mConfiguration->GetXOverWays(z), 0) << z;
}

TEST_F(MixerConfigurationTest, AStoredConfigurationThatIsNoLongerValid)
{
    Send(MIXER_CONFIGURATION_ZONES_METHOD, Zones(4, {{0, 2}}, {}, 1));
    // Ways beyond the unit's mixes written into the cells directly.
    cStoredCells const& cells = mConfiguration->GetStoredCells();
    UBYTE* ways = mStore->StartAddress() + cells.OffsetOf(cells.Cell(3));
    ways[1] = 4;
    ways[2] = 4;
    ways[3] = 4;
    cLogCapture log;
    Build();
    EXPECT_TRUE(log.HasError("Invalid Mixer Config!"));
    EXPECT_TRUE(mConfiguration->SentinelsWereCorrect()) << "the sentinels were right and stay";
    EXPECT_EQ(mConfiguration->GetNumberOfZones(), 8);
    EXPECT_EQ(mConfiguration->GetXOverWays(0), 0);
    EXPECT_EQ(mConfiguration->GetXOverWays(1), 0);
}

}  // namespace test_mixer_configuration
