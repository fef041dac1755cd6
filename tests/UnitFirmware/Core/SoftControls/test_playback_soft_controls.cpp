// The playback soft key and its LED: in an offline ZRX-32, against its playback manager and
// player, a press starts the key's track, a second press pauses it and holding the key then
// stops it, with the LED blue, white and off; against a recording playback manager, the
// key's rules (no track, acting on release, a start that a hold never stops, following
// another slot, player errors) and the LED's (other tracks, unknown states, short reports).
#include "OfflineUnitFixture.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "Common/FileLocations.h"
#include "UnitFirmware/Core/Services/AudioPlayback.h"
#include "UnitFirmware/Core/SoftControls/PlaybackSoftControl.h"
#include "UnitFirmware/Core/SoftControls/PlaybackSoftLED.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/VBBoxTovemark.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/ZynqClockControl.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>

namespace test_playback_soft_controls {

namespace {

constexpr UWORD TRACK = 4;

QByteArray State(UBYTE slot, UWORD track, UBYTE channel, UBYTE state)
{
    QByteArray b;
    b.append(char(slot)).append(char(track >> 8)).append(char(track & 0xFF)).append(char(channel)).append(char(state));
    b.append("Chime.wav").append('\0');
    return b;
}

// The values the LED sent to its owner, in order.
QByteArray LEDValues(cRecordingNetObject const& owner)
{
    QByteArray values;
    for (auto const& r : owner.ReceivedWithMethod(0x1000))
        values.append(r.data.left(1));
    return values;
}

class PlaybackKeyInUnit : public cOfflineUnitFixture
{
protected:
    PlaybackKeyInUnit() : cOfflineUnitFixture(nZRXUnitType::ZRX_32_TOVEMARK) {}

    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mKey.reset();
            mLED.reset();
            mLights.reset();
            mProbe.reset();
        }
        cOfflineUnitFixture::TearDown();
    }
    void Press(bool down)
    {
        {
            cSyscallMessagesPollLocker lock;
            mKey->SwitchStateChanged(down);
        }
        Pump();
    }

    std::unique_ptr<cRecordingNetObject> mLights;
    std::unique_ptr<cRecordingNetObject> mProbe;
    std::unique_ptr<cPlaybackSoftControl> mKey;
    std::unique_ptr<cPlaybackSoftLED> mLED;
};

TEST_F(PlaybackKeyInUnit, PressPlaysPressAgainPausesHoldStopsAndTheLEDFollows)
{
    QString const folder = cFileLocations::AudioFileDirectory();
    QDir().mkpath(folder);
    {
        QFile track(folder + "/00004 - Chime.wav");
        ASSERT_TRUE(track.open(QIODevice::WriteOnly));
        track.write("RIFF");
    }
    ASSERT_TRUE(RebuildUnit());
    auto* unit = dynamic_cast<cVBBoxTovemark*>(mUnit);
    ASSERT_NE(unit, nullptr);
    cAudioPlayback* player = unit->GetClockControl()->GetAudioPlayback();
    ASSERT_NE(player, nullptr);
    {
        cSyscallMessagesPollLocker lock;
        mLights = std::make_unique<cRecordingNetObject>("Test Key Lights", 1);
        mProbe = std::make_unique<cRecordingNetObject>("Play Request Probe", 12);
        mKey = std::make_unique<cPlaybackSoftControl>("Playback Soft Key 01", TRACK, cPlayback::Mono2, true);
        mLED = std::make_unique<cPlaybackSoftLED>("Playback Soft LED 01", "Test Key Lights", 0x1000, TRACK,
                                                  cPlayback::Mono2);
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand("Playback Manager", 0x1006, "Play Request Probe", 0x1006), false);
    }
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(LEDValues(*mLights), QByteArray(1, 0)) << "a new LED starts dark";

    // The first press: exactly one play request, channel then track.
    Press(true);
    auto const requests = mProbe->ReceivedWithMethod(0x1006);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].data, QByteArray::fromHex("010004"));
    Press(false);
    // The player begins (the hardware's part): the manager reports slot 0 playing.
    {
        cSyscallMessagesPollLocker lock;
        player->ResumePlaying();
    }
    Tick();
    EXPECT_EQ(mKey->GetState(), cPlayback::Playing);
    EXPECT_EQ(mKey->GetSlot(), 0);
    EXPECT_EQ(mLED->CurrentLEDValue(), RGB_LED_BLUE);

    // The second press pauses slot 0.
    Press(true);
    EXPECT_EQ(player->GetPlaybackState(), cPlayback::Paused);
    EXPECT_EQ(mProbe->ReceivedWithMethod(0x1006).size(), 1) << "no second play request";
    Tick();
    EXPECT_EQ(mKey->GetState(), cPlayback::Paused);
    EXPECT_EQ(mLED->CurrentLEDValue(), RGB_LED_WHITE);

    // Held: the 51st tick after the press stops it.
    for (int i = 2; i < cPlaybackSoftControl::HOLD_TICKS_TO_STOP; ++i)
        Tick();
    EXPECT_EQ(player->GetPlaybackState(), cPlayback::Paused);
    Tick();
    EXPECT_EQ(player->GetPlaybackState(), cPlayback::Idle);
    Tick();
    EXPECT_EQ(mKey->GetState(), cPlayback::Idle);
    EXPECT_EQ(mKey->GetSlot(), cPlaybackSoftControl::NO_SLOT);
    Press(false);
    QByteArray const shown = LEDValues(*mLights);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.back(), char(RGB_LED_OFF));
    // Dark, blue, white, dark: every change in order.
    QByteArray changes;
    for (char v : shown)
        if (changes.isEmpty() || changes.back() != v)
            changes.append(v);
    EXPECT_EQ(changes.toHex().toStdString(), "00040700");
}

// A recording playback manager: what the key and the LED send, and reports the test makes.
class PlaybackKeyRules : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        mManager = std::make_unique<cRecordingNetObject>("Playback Manager", 12);
        mLights = std::make_unique<cRecordingNetObject>("Test Key Lights", 1);
        mReporter = std::make_unique<cRecordingNetObject>("Reporter", 1);
    }
    void TearDown() override
    {
        mReporter.reset();
        mLights.reset();
        mManager.reset();
        cSyscallFixture::TearDown();
    }
    // A report of the manager's: what it sends on the parameter reaches its subscribers.
    void Report(UWORD method, QByteArray const& data)
    {
        mReporter->Send(LOCAL_CONNECTION_ID, mManager->GetHandle(), method, data);
        Pump();
    }
    QVector<QByteArray> Sent(UWORD method) const
    {
        QVector<QByteArray> out;
        for (auto const& r : mManager->ReceivedWithMethod(method))
            if (r.source != mReporter->GetHandle())
                out << r.data;
        return out;
    }

    std::unique_ptr<cRecordingNetObject> mManager;
    std::unique_ptr<cRecordingNetObject> mLights;
    std::unique_ptr<cRecordingNetObject> mReporter;
};

TEST_F(PlaybackKeyRules, AKeyWithoutATrackLinksNothingAndDoesNothing)
{
    cPlaybackSoftControl key("Playback Soft Key 01", 0, cPlayback::Mono1, true);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(mManager->InformListSize(2), 0);
    EXPECT_EQ(mManager->InformListSize(5), 0);
    key.SwitchStateChanged(true);
    Pump();
    EXPECT_TRUE(mManager->Received().isEmpty());
}

TEST_F(PlaybackKeyRules, WhenTheKeyActsAndWhatAHoldStops)
{
    struct sCase {
        char const* what;
        bool activation;
    } const cases[] = {{"acts on the press", true}, {"acts on the release", false}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        mManager->ClearReceived();
        cPlaybackSoftControl key("Playback Soft Key 01", TRACK, cPlayback::Mono1, c.activation);
        ASSERT_TRUE(PumpUntilLinked());
        EXPECT_EQ(mManager->InformListSize(2), 1);
        key.SwitchStateChanged(true);
        Pump();
        EXPECT_EQ(Sent(0x1006).size(), c.activation ? 1 : 0);
        key.SwitchStateChanged(true);   // no change: nothing
        Pump();
        key.SwitchStateChanged(false);
        Pump();
        ASSERT_EQ(Sent(0x1006), QVector<QByteArray>{QByteArray::fromHex("000004")});

        // Slot 1 plays it. Held right after the start, the key never stops it.
        Report(0x1002, State(1, TRACK, 0, cPlayback::Playing));
        EXPECT_EQ(key.GetSlot(), 1);
        key.SwitchStateChanged(true);
        if (!c.activation) {
            for (int i = 0; i < 100; ++i)
                Tick();
            EXPECT_TRUE(Sent(0x1007).isEmpty()) << "a press of a key that acts on release";
            key.SwitchStateChanged(false);
            Pump();
            ASSERT_EQ(Sent(0x1007), QVector<QByteArray>{QByteArray::fromHex("0101")}) << "pause slot 1";
            continue;
        }
        Pump();
        ASSERT_EQ(Sent(0x1007), QVector<QByteArray>{QByteArray::fromHex("0101")}) << "pause slot 1";
        key.SwitchStateChanged(false);
        Report(0x1002, State(1, TRACK, 0, cPlayback::Paused));
        key.SwitchStateChanged(true);   // paused: resume, and the hold is armed
        Pump();
        ASSERT_EQ(Sent(0x1007).size(), 2);
        EXPECT_EQ(Sent(0x1007)[1], QByteArray::fromHex("0100"));
        for (int i = 0; i < cPlaybackSoftControl::HOLD_TICKS_TO_STOP; ++i)
            Tick();
        ASSERT_EQ(Sent(0x1007).size(), 3);
        EXPECT_EQ(Sent(0x1007)[2], QByteArray::fromHex("0102")) << "stop slot 1";
        EXPECT_EQ(key.GetState(), cPlayback::Idle);
        key.SwitchStateChanged(false);
    }

    // A key whose track was started (not paused or resumed) is never stopped by a hold.
    mManager->ClearReceived();
    cPlaybackSoftControl key("Playback Soft Key 02", TRACK, cPlayback::Mono1, true);
    ASSERT_TRUE(PumpUntilLinked());
    key.SwitchStateChanged(true);
    Pump();
    Report(0x1002, State(0, TRACK, 0, cPlayback::Playing));
    for (int i = 0; i < 100; ++i)
        Tick();
    EXPECT_TRUE(Sent(0x1007).isEmpty());
    EXPECT_EQ(key.GetState(), cPlayback::Playing);
}

TEST_F(PlaybackKeyRules, TheKeyFollowsItsTrackFromSlotToSlotAndNotesPlayerErrors)
{
    cPlaybackSoftControl key("Playback Soft Key 01", TRACK, cPlayback::Mono2, true);
    ASSERT_TRUE(PumpUntilLinked());
    struct sStep {
        char const* what;
        QByteArray report;
        UBYTE slot;
        cPlayback::ePlaybackState state;
    } const steps[] = {
        {"another track", State(0, 9, 1, cPlayback::Playing), cPlaybackSoftControl::NO_SLOT, cPlayback::Idle},
        {"its track on the other channel", State(0, TRACK, 0, cPlayback::Playing), cPlaybackSoftControl::NO_SLOT,
         cPlayback::Idle},
        {"its track in slot 0", State(0, TRACK, 1, cPlayback::Playing), 0, cPlayback::Playing},
        {"slot 0 now plays another track", State(0, 9, 1, cPlayback::Paused), 0, cPlayback::Paused},
        {"its track in slot 2", State(2, TRACK, 1, cPlayback::Playing), 2, cPlayback::Playing},
        {"an unknown state", State(2, TRACK, 1, 7), 2, cPlayback::Playing},
        {"too short", QByteArray::fromHex("02000401"), 2, cPlayback::Playing},
        {"slot 2 goes idle", State(2, TRACK, 1, cPlayback::Idle), cPlaybackSoftControl::NO_SLOT, cPlayback::Idle},
    };
    for (auto const& s : steps) {
        SCOPED_TRACE(s.what);
        Report(0x1002, s.report);
        EXPECT_EQ(key.GetSlot(), s.slot);
        EXPECT_EQ(key.GetState(), s.state);
    }
    EXPECT_TRUE(mLog.HasError("Unknown Playback State"));
    EXPECT_TRUE(mLog.HasError("Playback state message too short"));
    // A key that has no slot sends no state request.
    key.Pause();
    Pump();
    EXPECT_TRUE(Sent(0x1007).isEmpty());

    // A player error for its track and channel is noted for 200 ticks; others are not.
    Report(0x1005, QByteArray::fromHex("000900"));
    EXPECT_FALSE(key.HasError());
    Report(0x1005, QByteArray::fromHex("000401"));
    EXPECT_TRUE(key.HasError());
    for (int i = 1; i < cPlaybackSoftControl::ERROR_TICKS; ++i)
        Tick();
    EXPECT_TRUE(key.HasError());
    Tick();
    EXPECT_FALSE(key.HasError());
}

TEST_F(PlaybackKeyRules, TheLEDShowsItsTrackOnly)
{
    cPlaybackSoftLED led("Playback Soft LED 01", "Test Key Lights", 0x1000, TRACK, cPlayback::Mono1);
    ASSERT_TRUE(PumpUntilLinked());
    struct sStep {
        char const* what;
        QByteArray report;
        char const* sent;   // what the lights received, "" for nothing
    } const steps[] = {
        {"playing", State(0, TRACK, 0, cPlayback::Playing), "04"},
        {"another track", State(1, 9, 0, cPlayback::Idle), ""},
        {"its track on the other channel", State(1, TRACK, 1, cPlayback::Idle), ""},
        {"paused", State(2, TRACK, 0, cPlayback::Paused), "07"},
        {"an unknown state keeps the colour", State(2, TRACK, 0, 3), "07"},
        {"a report without its name", QByteArray::fromHex("0000040000"), "04"},
        {"idle", State(2, TRACK, 0, cPlayback::Idle), "00"},
    };
    for (auto const& s : steps) {
        SCOPED_TRACE(s.what);
        mLights->ClearReceived();
        Report(0x1002, s.report);
        EXPECT_EQ(LEDValues(*mLights).toHex().toStdString(), s.sent);
    }
    EXPECT_TRUE(mLog.HasError("Unknown Playback State"));
    mLog.Clear();
    Report(0x1002, QByteArray::fromHex("00000400"));
    EXPECT_TRUE(mLog.HasError("Playback state message too short"));
    EXPECT_EQ(led.CurrentLEDValue(), RGB_LED_OFF);
}

} // namespace

}  // namespace test_playback_soft_controls
