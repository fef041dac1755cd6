// Playback managers of both unit families and the playback slot: what a linked page
// receives, how play-state requests reach the player, split mono on the 32/16-channel
// unit, the track lookup, and short requests.
#include "UnitFirmware/Core/Services/AudioPlayback.h"
#include "UnitFirmware/Core/Services/BrindletPlaybackManager.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"
#include "UnitFirmware/Core/Services/PlaybackSlot.h"
#include "UnitFirmware/Core/Services/TovemarkPlaybackManager.h"
#include "UnitFirmware/Core/StoredCellWords.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"
#include "TempHome.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace test_playback_managers {

namespace {

// Packs the expected payload of a play-state message: slot, track with the high byte first,
// channel, state, then the name with a closing NUL. StateMessage(0, 5, 1, 2, "Doorbell.wav") is 5
// + 12 + 1 = 18 bytes; with an empty name 6 bytes remain.
QByteArray StateMessage(UBYTE slot, UWORD track, UBYTE channel, UBYTE state, QByteArray const& name)
{
    QByteArray b;
    b.append(char(slot));
    b.append(char(track >> 8));
    b.append(char(track & 0xFF));
    b.append(char(channel));
    b.append(char(state));
    b.append(name);
    b.append('\0');
    return b;
}

class PlaybackManagerTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cTempHome::Path();   // the managers make their audio folder there
        cSyscallFixture::SetUp();
        // The store lives in a file of the test's own folder, so SplitMono can drop it and open
        // the same file again as a restart would.
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("nv.bin"), 4096, false, false);
        mPage = std::make_unique<cRecordingNetObject>("Playback Page", 12);
    }
    // Releases the page and the store before the base fixture is torn down, the reverse of the
    // order in SetUp().
    void TearDown() override
    {
        mPage.reset();
        mStore.reset();
        cSyscallFixture::TearDown();
    }
    // Uses one method number at both ends, so the page receives a message under the number the
    // manager sends it with. A failed ASSERT here ends only this helper; the calling test goes on.
    void Link(UWORD method)
    {
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Playback Manager", method, "Playback Page", method, true),
                                             false);
        ASSERT_TRUE(PumpUntilLinked());
    }
    // The page is the sender. Pump() runs before returning, so a caller can look at the result at
    // once. Earlier messages are kept: a test that counts messages must call ClearReceived()
    // first.
    void Request(UWORD destination, UWORD method, QByteArray const& data)
    {
        mPage->Send(LOCAL_CONNECTION_ID, destination, method, data);
        Pump();
    }
    // Collects the payloads in the order they came since the last ClearReceived(). Comparing the
    // whole list therefore checks number and order as well as contents.
    QVector<QByteArray> States()
    {
        QVector<QByteArray> out;
        for (auto const& r : mPage->ReceivedWithMethod(cPlaybackManager::METHOD_PLAYBACK_STATE))
            out << r.data;
        return out;
    }

    QTemporaryDir mDir;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cRecordingNetObject> mPage;
    // A fixture member, so it outlives the players that the test bodies create with it.
    cLinuxMemoryMapper mMapper;
};

TEST_F(PlaybackManagerTest, SixtyFourChannelManagerReportsThreeIdleSlots)
{
    cBrindletPlaybackManager manager(*mStore);
    EXPECT_STREQ(manager.GetName(), "Playback Manager");
    EXPECT_EQ(manager.GetNumberOfParameters(), 12);
    Link(cPlaybackManager::METHOD_PLAYBACK_STATE);
    // Linking alone brings one message for each of the three slots. State 2 is idle; track,
    // channel and name are empty because nothing was started.
    QVector<QByteArray> const expected = {StateMessage(0, 0, 0, 2, ""), StateMessage(1, 0, 0, 2, ""),
                                          StateMessage(2, 0, 0, 2, "")};
    EXPECT_EQ(States(), expected);
    for (auto const& s : States())
        EXPECT_EQ(s.size(), 6);

    // Requests on empty or unknown slots, a start and a stop change nothing and report nothing.
    mPage->ClearReceived();
    manager.StartPlaying(cPlayback::Mono1, 1);
    manager.StopAllSlots();
    // Slots 0 and 2 exist but hold nothing, and 7 is beyond the last slot. The second byte asks
    // for state 1, paused.
    for (UBYTE slot : {0, 2, 7})
        Request(manager.GetHandle(), cPlaybackManager::METHOD_CHANGE_PLAYBACK_STATE, QByteArray(1, char(slot)) + char(1));
    // A slot number without the state byte behind it: the request is refused with an error, which
    // is checked below.
    Request(manager.GetHandle(), cPlaybackManager::METHOD_CHANGE_PLAYBACK_STATE, QByteArray(1, '\0'));
    EXPECT_TRUE(States().isEmpty());
    for (UBYTE slot = 0; slot < 3; ++slot)
        EXPECT_EQ(manager.GetSlot(slot), nullptr);
    EXPECT_TRUE(mLog.HasError("Playback state request too short"));

    // An explicit report of a slot goes to every linked object.
    manager.InformPlaybackState(1);
    Pump();
    EXPECT_EQ(States(), QVector<QByteArray>{StateMessage(1, 0, 0, 2, "")});
}

TEST_F(PlaybackManagerTest, ThirtyTwoChannelManagerDrivesItsOnePlayer)
{
    // Declared before the manager, which keeps a pointer to it, so the manager is destroyed first.
    cAudioPlayback player(nullptr, nullptr, mMapper);
    cTovemarkPlaybackManager manager(*mStore, &player);
    Link(cPlaybackManager::METHOD_PLAYBACK_STATE);
    EXPECT_EQ(States(), QVector<QByteArray>{StateMessage(0, 0, 0, 2, "")});

    struct sCase {
        UBYTE slot;
        UBYTE state;
        cPlayback::ePlaybackState player;
        bool reported;
    };
    // The slot number is not used: slot 7 still reaches the player. An unknown state does nothing.
    std::vector<sCase> const cases = {
        {7, cPlayback::Playing, cPlayback::Playing, true},   {0, cPlayback::Paused, cPlayback::Paused, true},
        {0, cPlayback::Paused, cPlayback::Paused, false},    {3, 9, cPlayback::Paused, false},
        {0, cPlayback::Playing, cPlayback::Playing, true},   {1, cPlayback::Idle, cPlayback::Idle, true},
    };
    for (auto const& c : cases) {
        // Slot and state share one number in the trace: slot 3 with state 9 shows as 309.
        SCOPED_TRACE(int(c.slot) * 100 + c.state);
        mPage->ClearReceived();
        Request(manager.GetHandle(), cPlaybackManager::METHOD_CHANGE_PLAYBACK_STATE,
                QByteArray(1, char(c.slot)) + char(c.state));
        // The player has changed as soon as the request is handled. The page's messages are
        // compared after a Tick(), in which the manager can notice the new state and report it.
        EXPECT_EQ(player.GetPlaybackState(), c.player);
        Tick();
        // Reports name slot 0 whichever slot was asked for. Pausing twice gives one report, since
        // only a change of state is told; track and name stay empty because no track was started.
        QVector<QByteArray> const expected =
            c.reported ? QVector<QByteArray>{StateMessage(0, 0, 0, c.player, "")} : QVector<QByteArray>{};
        EXPECT_EQ(States(), expected);
        EXPECT_EQ(manager.GetLastReportedState(), c.player);
    }

    // A new link while the player is paused sees slot 0 with the last reported state.
    player.PausePlaying();
    // The pause was made on the player directly, not through the manager, so the manager needs a
    // tick to pick it up before the new link asks for it.
    Tick();
    cRecordingNetObject second("Second Playback Page", 12);
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand("Playback Manager", cPlaybackManager::METHOD_PLAYBACK_STATE, "Second Playback Page",
                                 cPlaybackManager::METHOD_PLAYBACK_STATE, true),
        false);
    ASSERT_TRUE(PumpUntilLinked());
    auto const got = second.ReceivedWithMethod(cPlaybackManager::METHOD_PLAYBACK_STATE);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].data, StateMessage(0, 0, 0, 1, ""));
}

TEST_F(PlaybackManagerTest, ThirtyTwoChannelTrackLookup)
{
    cAudioPlayback player(nullptr, nullptr, mMapper);
    cTovemarkPlaybackManager manager(*mStore, &player);
    Link(cPlaybackManager::METHOD_PLAYBACK_STATE);
    mPage->ClearReceived();

    manager.StartPlaying(cPlayback::Mono2, 5);
    Pump();
    EXPECT_TRUE(States().isEmpty());
    bool noted = false;
    // The missing track is looked for among the other log lines, not among the errors.
    for (auto const& s : mLog.Others())
        noted |= s.contains("Could not find filename for track 5");
    EXPECT_TRUE(noted);
    EXPECT_EQ(manager.GetTrackIndex(), 0);

    // A stored track: the name loses its first 8 characters; a playing player is stopped first.
    manager.SetTrackFilePath(5, mDir.filePath("00000005Doorbell.wav"));
    // Puts the player into the playing state and lets that report go out. It is cleared before the
    // start, so the list below holds only what StartPlaying() causes.
    player.ResumePlaying();
    Tick();
    mPage->ClearReceived();
    manager.StartPlaying(cPlayback::Mono2, 5);
    Pump();
    // The first message is the stop of the old playback, still with track 0 and no name. The
    // second carries the new track 5, channel 1 for Mono2 and the shortened name.
    QVector<QByteArray> const expected = {StateMessage(0, 0, 0, 2, ""), StateMessage(0, 5, 1, 2, "Doorbell.wav")};
    EXPECT_EQ(States(), expected);
    EXPECT_EQ(manager.GetTrackName(), QString("Doorbell.wav"));
}

TEST_F(PlaybackManagerTest, SplitMono)
{
    {
        cAudioPlayback player(nullptr, nullptr, mMapper);
        cTovemarkPlaybackManager manager(*mStore, &player);
        Link(cPlaybackManager::METHOD_SPLIT_MONO);
        ASSERT_EQ(mPage->ReceivedWithMethod(cPlaybackManager::METHOD_SPLIT_MONO).size(), 1);
        mPage->ClearReceived();
        // Asks for split mono on. The 32/16-channel manager answers with 0 and stays off, so a
        // page that showed the new setting is put right.
        Request(manager.GetHandle(), cPlaybackManager::METHOD_SPLIT_MONO, QByteArray(1, '\1'));
        auto const got = mPage->ReceivedWithMethod(cPlaybackManager::METHOD_SPLIT_MONO);
        ASSERT_FALSE(got.isEmpty());
        EXPECT_EQ(got.last().data, QByteArray(1, '\0'));
        EXPECT_FALSE(manager.IsSplitMono());
        // An empty message is refused.
        Request(manager.GetHandle(), cPlaybackManager::METHOD_SPLIT_MONO, QByteArray());
        EXPECT_TRUE(mLog.HasError("Split mono message too short"));
    }
    // The 64-channel unit keeps it, in its non-volatile region between the sentinels 0x55F6
    // and 0x45F4, across a restart of the store.
    constexpr size_t CELLS = 5;
    {
        cBrindletPlaybackManager manager(*mStore);
        Request(manager.GetHandle(), cPlaybackManager::METHOD_SPLIT_MONO, QByteArray(1, '\1'));
        EXPECT_TRUE(manager.IsSplitMono());
    }
    // A store opened again: the region the first manager above took, then this manager's.
    auto reopen = [&] {
        // The old store is released before the new one opens the same file.
        mStore.reset();
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("nv.bin"), 4096, false, false);
        EXPECT_NE(mStore->AllocateBBSRAM(CELLS), nullptr);
    };
    reopen();
    {
        cBrindletPlaybackManager manager(*mStore);
        EXPECT_TRUE(manager.IsSplitMono());
    }
    reopen();
    {
        // The test takes the region in the manager's place, to read the raw cells: the value is at
        // offset 2 and the closing sentinel starts at 3.
        UBYTE* const cells = mStore->AllocateBBSRAM(CELLS);
        ASSERT_NE(cells, nullptr);
        EXPECT_EQ(ReadCellWord(cells), 0x55F6);
        EXPECT_EQ(cells[2], 1);
        EXPECT_EQ(ReadCellWord(cells + 3), 0x45F4);
    }
    // Damaged sentinels, with a value in the cell, and the unframed byte of before: reset to
    // off, and the sentinels written.
    for (size_t damaged : {size_t(0), size_t(1), size_t(4)}) {
        SCOPED_TRACE(damaged);
        reopen();
        UBYTE* const cells = mStore->AllocateBBSRAM(CELLS);
        ASSERT_NE(cells, nullptr);
        cells[2] = 1;
        if (damaged == 0)
            std::memcpy(cells, "\x01\0\0\0\0", CELLS);
        else
            cells[damaged] ^= 0x10;
        // Reopening gives the manager the damaged cells from the file; the second reopen below
        // shows that its repair was stored too.
        reopen();
        {
            cBrindletPlaybackManager manager(*mStore);
            EXPECT_FALSE(manager.IsSplitMono());
        }
        reopen();
        UBYTE* const again = mStore->AllocateBBSRAM(CELLS);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(ReadCellWord(again), 0x55F6);
        EXPECT_EQ(again[2], 0);
        EXPECT_EQ(ReadCellWord(again + 3), 0x45F4);
    }
}

TEST_F(PlaybackManagerTest, SlotKeysAndOutputNames)
{
    EXPECT_EQ(cPlaybackSlot::AlsaPlugString(cPlayback::Mono1, false), QString("asrc"));
    EXPECT_EQ(cPlaybackSlot::AlsaPlugString(cPlayback::Mono2, false), QString("asrc"));
    EXPECT_EQ(cPlaybackSlot::AlsaPlugString(cPlayback::Mono1, true), QString("asrc_1"));
    EXPECT_EQ(cPlaybackSlot::AlsaPlugString(cPlayback::Mono2, true), QString("asrc_2"));
    // A channel outside the enumeration gives an empty name and an error, not one of the real
    // outputs.
    EXPECT_EQ(cPlaybackSlot::AlsaPlugString(static_cast<cPlayback::eChannel>(5), true), QString());
    EXPECT_TRUE(mLog.HasError("Unrecognised playback channel"));

    // The name shown is the last part of the path without its first 8 characters:
    // "00000009Chime.wav" becomes "Chime.wav". A new slot counts as playing from the start.
    cPlaybackSlot slot(1, 9, cPlayback::Mono2, false, "/data/tracks/00000009Chime.wav");
    EXPECT_EQ(slot.GetTrackName(), QString("Chime.wav"));
    EXPECT_EQ(slot.GetPlaybackState(), cPlayback::Playing);
    // Takes the place of the player's input and keeps all the keys written to it, so each step
    // compares the whole sequence so far.
    QBuffer input;
    input.open(QIODevice::WriteOnly);
    slot.SetPlayerInput(&input);
    struct sStep {
        cPlayback::ePlaybackState request;
        cPlayback::ePlaybackState after;
        char const* keys;   // everything written so far
    };
    // The space key toggles between pause and play, so it may be sent only when the state really
    // changes; a second one for a repeated pause would resume the sound. A request for idle writes
    // "q" but leaves the state at playing, because the player has not ended yet.
    std::vector<sStep> const steps = {
        {cPlayback::Playing, cPlayback::Playing, ""},   {cPlayback::Paused, cPlayback::Paused, " "},
        {cPlayback::Paused, cPlayback::Paused, " "},    {cPlayback::Playing, cPlayback::Playing, "  "},
        {cPlayback::Idle, cPlayback::Playing, "  q"},
    };
    for (auto const& s : steps) {
        slot.RequestStateChange(s.request);
        EXPECT_EQ(slot.GetPlaybackState(), s.after);
        EXPECT_EQ(input.data(), QByteArray(s.keys));
    }
    // The player never ends here (no shell), so the slot stays as it is.
    slot.Tick();
    EXPECT_EQ(slot.GetPlaybackState(), cPlayback::Playing);
}

} // namespace

}  // namespace test_playback_managers
