// The channel name and colour managers: their defaults on each unit type as the audio core
// builds them (and the names the audio core gives out for the channels the unit has), names
// cut to eight characters and read only as far as the message goes, the per-channel recall
// filter, and the scene engine's change tracking (18) and store updates (15).
#include "AudioCoreTestUnit.h"
#include "ZoneObjectsFixture.h"

#include "UnitFirmware/Core/Mixing/NameColourManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace test_name_colour_manager {

namespace {

using namespace nZoneObjectsTest;

constexpr UWORD Method(UWORD parameter) { return UWORD(PARAMETER_BASE + parameter); }
constexpr int NAMED = 64;   // input channels a manager names
constexpr int NAMES_AT = 1;
constexpr int COLOURS_AT = 1 + 9 * NAMED;

QByteArray NameField(char const* text)
{
    QByteArray field(text);
    field.append(QByteArray(9 - field.size(), '\0'));
    return field;
}

// ---------------------------------------------------------------------------------------
// Defaults per unit type

class NameColourDefaults : public cAudioCoreFixture, public ::testing::WithParamInterface<int>
{
};

TEST_P(NameColourDefaults, EveryChannelStartsWithItsNumberedNameAndTheKindsColour)
{
    sTestLayout layout;
    layout.mChannels = UBYTE(GetParam());
    layout.mZones = UBYTE(GetParam() / 2);
    Build(layout);
    struct sKind {
        cNameColourManager* manager;
        char const* prefix;
        int channels;
        UBYTE colour;
    };
    std::vector<sKind> const kinds = {{mCore->GetInputNameColourManager(), "Input ", 64, 2},
                                      {mCore->GetZoneNameColourManager(), "Zone ", 64, 4},
                                      {mCore->GetGroupNameColourManager(), "Group ", 32, 1}};
    for (sKind const& k : kinds) {
        ASSERT_NE(k.manager, nullptr);
        SCOPED_TRACE(k.prefix);
        // The managers keep every channel the unit family has, whatever this unit's type.
        ASSERT_EQ(k.manager->GetNumberOfChannels(), k.channels);
        for (int c = 0; c < k.channels; ++c) {
            EXPECT_EQ(std::string(k.manager->GetChannelName(UBYTE(c))), k.prefix + std::to_string(c + 1));
            EXPECT_EQ(k.manager->GetChannelColour(UBYTE(c)), k.colour);
        }
        EXPECT_EQ(k.manager->GetChannelName(UBYTE(k.channels)), nullptr);
    }
    // The audio core gives out names for the channels this unit has.
    int const inputs = GetParam();
    EXPECT_STREQ(mCore->GetInputChannelName(UBYTE(inputs - 1)), ("Input " + std::to_string(inputs)).c_str());
    EXPECT_EQ(mCore->GetInputChannelName(UBYTE(inputs)), nullptr);
    EXPECT_EQ(mCore->GetInputChannelColour(UBYTE(inputs)), 0);
    EXPECT_STREQ(mCore->GetZoneChannelName(UBYTE(layout.mZones - 1)),
                 ("Zone " + std::to_string(layout.mZones)).c_str());
    EXPECT_EQ(mCore->GetZoneChannelName(layout.mZones), nullptr);
    EXPECT_STREQ(mCore->GetControlGroupChannelName(31), "Group 32");
}

INSTANTIATE_TEST_SUITE_P(UnitTypes, NameColourDefaults, ::testing::Values(64, 32, 16),
                         [](::testing::TestParamInfo<int> const& info) {
                             return "ZRX" + std::to_string(info.param);
                         });

// ---------------------------------------------------------------------------------------
// One manager

class NameColourManager : public cZoneObjectsFixture
{
protected:
    void TearDown() override
    {
        SyscallMessagesPollLock();
        mNames.reset();
        SyscallMessagesPollUnLock();
        cZoneObjectsFixture::TearDown();
    }
    void Build()
    {
        SyscallMessagesPollLock();
        mNames.reset();
        mNames.reset(new cNameColourManager("Input Channel Name Colour Manager", NAMED, 2, "Input ", *mStore, 1));
        SyscallMessagesPollUnLock();
    }
    void Name(int channel, QByteArray const& text) { Send(*mNames, Method(UWORD(channel)), text); }
    void Colour(int channel, UBYTE colour) { Send(*mNames, Method(UWORD(NAMED + channel)), Byte(colour)); }
    void Track(bool on) { Send(*mNames, M_CURRENT_STORE_TRACKING_CHANGES, Byte(on ? 1 : 0)); }
    // The answer to 15 for a stored record: the method (2 or 3) and the record.
    QByteArray UpdateStore(QByteArray const& stored, UWORD& method)
    {
        mPage->ClearReceived();
        Send(*mNames, M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE, stored);
        auto const ok = mPage->ReceivedWithMethod(M_REPLY_OK);
        auto const fail = mPage->ReceivedWithMethod(M_REPLY_FAIL);
        method = !ok.isEmpty() ? M_REPLY_OK : !fail.isEmpty() ? M_REPLY_FAIL : 0;
        return !ok.isEmpty() ? ok.last().data : !fail.isEmpty() ? fail.last().data : QByteArray();
    }

    std::unique_ptr<cNameColourManager> mNames;
};

TEST_F(NameColourManager, ALongNameIsStoredCutToEightCharactersAndPassedOnAsItCame)
{
    Build();
    Watch(*mNames, Method(2));
    QByteArray const eleven = "Lectern Mic";   // 11 characters, and no terminator in the message
    Name(2, eleven);
    EXPECT_STREQ(mNames->GetChannelName(2), "Lectern ");
    EXPECT_EQ(Hex(Values(*mWatcher, Method(2)).back()), Hex(eleven));
    EXPECT_EQ(Hex(Synced(*mNames, Method(2))), Hex(NameField("Lectern ")));
    // A message shorter than the field is read no further than it goes.
    Name(2, QByteArray("Pod"));
    EXPECT_STREQ(mNames->GetChannelName(2), "Pod");
    Name(2, QByteArray());
    EXPECT_STREQ(mNames->GetChannelName(2), "Pod") << "an empty message is no name";
    Colour(2, 7);
    EXPECT_EQ(mNames->GetChannelColour(2), 7);
    EXPECT_EQ(Hex(Synced(*mNames, Method(NAMED + 2))), "07");

    // The operations for the unit's other objects cut names the same way.
    SyscallMessagesPollLock();
    mNames->SetChannelName(3, "Overhead Left");
    SyscallMessagesPollUnLock();
    EXPECT_STREQ(mNames->GetChannelName(3), "Overhead");
    EXPECT_EQ(mNames->GetChannelName(64), nullptr);
    EXPECT_EQ(mNames->GetChannelColour(64), 0);
    SyscallMessagesPollLock();
    mNames->SetChannelRecallFilter(200, true);   // ignored
    mNames->SetSceneUpdateFilter(200, true);
    SyscallMessagesPollUnLock();
    EXPECT_TRUE(mLog.HasError("Invalid Channel Number 200"));
}

TEST_F(NameColourManager, SceneRecallsLeaveProtectedChannelsAloneAndRecordsThatCannotBeReadAreRefused)
{
    Build();
    QByteArray record = Status(*mNames);
    ASSERT_EQ(record.size(), 1 + 10 * NAMED);
    EXPECT_EQ(Hex(record.mid(NAMES_AT, 9)), Hex(NameField("Input 1")));
    EXPECT_EQ(record[COLOURS_AT + 63], '\2');
    record.replace(NAMES_AT + 9 * 4, 9, NameField("Pulpit"));
    record.replace(NAMES_AT + 9 * 5, 9, NameField("Font"));
    record[COLOURS_AT + 4] = 6;
    Watch(*mNames, Method(5));

    SyscallMessagesPollLock();
    mNames->SetChannelRecallFilter(4, true);
    SyscallMessagesPollUnLock();
    Send(*mNames, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, record);
    EXPECT_STREQ(mNames->GetChannelName(4), "Input 5");
    EXPECT_EQ(mNames->GetChannelColour(4), 2);
    EXPECT_STREQ(mNames->GetChannelName(5), "Font");
    EXPECT_EQ(Hex(Values(*mWatcher, Method(5)).back()), Hex(NameField("Font"))) << "a change is announced";

    struct sCase {
        char const* what;
        QByteArray record;
    };
    QByteArray wrong = record;
    wrong[0] = 2;
    for (sCase const& c : {sCase{"a byte short", record.left(record.size() - 1)}, sCase{"empty", QByteArray()},
                           sCase{"another version", wrong}}) {
        SCOPED_TRACE(c.what);
        Send(*mNames, M_ALL_SET_CURRENT_STORE, c.record);
        EXPECT_STREQ(mNames->GetChannelName(4), "Input 5");
    }
    EXPECT_TRUE(mLog.HasError("Bad version number in NameColourManager message, Version = 2"));
    Send(*mNames, M_ALL_SET_CURRENT_STORE, record);
    EXPECT_STREQ(mNames->GetChannelName(4), "Pulpit");
    EXPECT_EQ(mNames->GetChannelColour(4), 6);
}

TEST_F(NameColourManager, ChangeTrackingTellsTheSceneEngineWhatToKeep)
{
    Build();
    // The scene as stored: every input renamed "Scene".
    QByteArray scene = Status(*mNames);
    for (int c = 0; c < NAMED; ++c)
        scene.replace(NAMES_AT + 9 * c, 9, NameField("Scene"));
    scene[COLOURS_AT + 7] = 5;

    Track(true);
    UWORD method = 0;
    EXPECT_TRUE(UpdateStore(scene, method).isEmpty());
    EXPECT_EQ(method, M_REPLY_FAIL) << "nothing changed since tracking began";

    // Input 3 renamed: the scene takes its live name, every other channel stays as stored.
    Name(2, QByteArray("Choir"));
    QByteArray merged = UpdateStore(scene, method);
    ASSERT_EQ(method, M_REPLY_OK);
    QByteArray expected = scene;
    expected.replace(NAMES_AT + 9 * 2, 9, NameField("Choir"));
    EXPECT_EQ(Hex(merged), Hex(expected));
    EXPECT_STREQ(mNames->GetChannelName(0), "Input 1") << "the live names stay";
    EXPECT_TRUE(mNames->GetDirty());

    // Tracking off clears the flags: with no scene-update filter the scene keeps all it had,
    // and a selected channel gives its live values.
    Track(false);
    EXPECT_FALSE(mNames->GetDirty());
    EXPECT_EQ(Hex(UpdateStore(scene, method)), Hex(scene));
    EXPECT_EQ(method, M_REPLY_OK);
    SyscallMessagesPollLock();
    mNames->SetSceneUpdateFilter(7, true);
    SyscallMessagesPollUnLock();
    expected = scene;
    expected.replace(NAMES_AT + 9 * 7, 9, NameField("Input 8"));
    expected[COLOURS_AT + 7] = 2;
    EXPECT_EQ(Hex(UpdateStore(scene, method)), Hex(expected));

    // A stored record that cannot be read is not answered as merged.
    UpdateStore(scene.left(100), method);
    EXPECT_EQ(method, M_REPLY_FAIL);
    // A tracking request without its byte changes nothing.
    Track(true);
    Name(9, QByteArray("Drums"));
    Send(*mNames, M_CURRENT_STORE_TRACKING_CHANGES, QByteArray());
    EXPECT_TRUE(mNames->IsTrackingChanges());
    EXPECT_TRUE(mNames->GetDirty());
}

} // namespace

}  // namespace test_name_colour_manager
