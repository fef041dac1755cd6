// The unit's MIDI mapping against a real offline unit: two MIDI clients linked to "MIDI
// Manager" as the TCP MIDI relays are, sending bytes into its parameter 4096; what reaches the
// mixer and the scene engine on the next tick, and what every client hears back.
#include "OfflineUnitFixture.h"
#include "QtPrinters.h"

#include "TWNet/Core/SystemBuilder.h"
#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/MIDI/MIDISoftControlManager.h"
#include "UnitFirmware/Core/MIDI/SceneCustomMIDI.h"
#include "UnitFirmware/Core/MIDI/UnitMIDIManager.h"
#include "UnitFirmware/Core/SoftControls/SoftSwitchControl.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"
#include "UnitFirmware/Core/Services/UnitSceneManager.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace test_unit_midi_mapping {

QString Hex(QByteArray const& b) { return QString::fromLatin1(b.toHex(' ')).toUpper(); }
QByteArray Bytes(char const* hex) { return QByteArray::fromHex(QByteArray(hex).replace(' ', "")); }
QByteArray Word(UWORD w)
{
    QByteArray b(2, '\0');
    b[0] = char(w >> 8);
    b[1] = char(w & 0xFF);
    return b;
}
// A system exclusive message of the unit's layout: channel, command, data.
QByteArray Sysex(int channel, int command, QByteArray const& data)
{
    return Bytes("F0 00 6B 3C 50 12 01 00") + QByteArray(1, char(channel)) + QByteArray(1, char(command)) + data +
           QByteArray(1, char(0xF7));
}

class UnitMIDIMapping : public cOfflineUnitFixture
{
protected:
    UnitMIDIMapping() : cOfflineUnitFixture(nZRXUnitType::ZRX_16_DUNMOLE) {}
    void SetUp() override
    {
        cOfflineUnitFixture::SetUp();
        ASSERT_TRUE(RebuildUnit());
        {
            cSyscallMessagesPollLocker lock;
            mA = std::make_unique<cRecordingNetObject>("MIDI Client A", 1);
            mB = std::make_unique<cRecordingNetObject>("MIDI Client B", 1);
            mPage = std::make_unique<cRecordingNetObject>("Mixer Page", 1);
            for (char const* client : {"MIDI Client A", "MIDI Client B"})
                gSystemBuilder->AddLinkCommandToList(
                    sParameterLinkingCommand("MIDI Manager", PARAMETER_BASE, client, PARAMETER_BASE), false);
        }
        ASSERT_TRUE(PumpUntilLinked());
        mMixer = FindRegistered<cMixer>("Mixer");
        mMIDI = mUnit->GetAudioCore()->GetMIDIManager();
        ASSERT_NE(mMixer, nullptr);
        ASSERT_NE(mMIDI, nullptr);
    }
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mA.reset();
            mB.reset();
        }
        cOfflineUnitFixture::TearDown();
    }
    // The mixer parameters the page watches (every change the mixer sends).
    void Watch(std::vector<UWORD> const& methods)
    {
        for (UWORD m : methods)
            gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Mixer", m, "Mixer Page", PARAMETER_BASE),
                                                 false);
        ASSERT_TRUE(PumpUntilLinked());
        mPage->ClearReceived();
    }
    void FromA(QByteArray const& bytes)
    {
        {
            cSyscallMessagesPollLocker lock;
            mA->Send(LOCAL_CONNECTION_ID, mMIDI->GetHandle(), PARAMETER_BASE, bytes);
        }
        Pump();
    }
    static QStringList Heard(cRecordingNetObject& client)
    {
        QStringList out;
        for (auto const& r : client.ReceivedWithMethod(PARAMETER_BASE))
            out << Hex(r.data);
        return out;
    }
    void ClearHeard()
    {
        mA->ClearReceived();
        mB->ClearReceived();
        mPage->ClearReceived();
    }
    // What the page saw of the mixer: "method=value" texts.
    QStringList MixerChanges() const
    {
        QStringList out;
        for (auto const& r : mPage->Received())
            out << QString("%1=%2").arg(r.method, 4, 16, QChar('0')).arg(Hex(r.data));
        return out;
    }

    void FromPage(char const* object, UWORD method, QByteArray const& data)
    {
        {
            cSyscallMessagesPollLocker lock;
            mPage->Send(LOCAL_CONNECTION_ID, FindRegistered<cNetObject>(object)->GetHandle(), method, data);
        }
        Pump();
    }
    // Ticks until the page has a reply of that method, at most the ticks given.
    bool TickUntilReply(UWORD method, int ticks)
    {
        for (int k = 0; k < ticks && mPage->ReceivedWithMethod(method).isEmpty(); ++k)
            Tick();
        return !mPage->ReceivedWithMethod(method).isEmpty();
    }

    cMixer* mMixer = nullptr;
    cUnitMIDIManager* mMIDI = nullptr;
    std::unique_ptr<cRecordingNetObject> mA;
    std::unique_ptr<cRecordingNetObject> mB;
};

TEST_F(UnitMIDIMapping, AnNRPNLevelReachesTheMixerOnTheNextTickAndIsReportedToEveryClient)
{
    // The page sees what the mixer sends for input 1's level (0x7000); it answers a link on
    // the mixer's side, so the page's parameter is the one linked.
    Watch({cMixer::INPUT_GAIN});
    FromA(Bytes("B0 63 00 B0 62 17 B0 06 69"));
    // Kept until the tick: nothing has reached the mixer yet; B has A's bytes as they came.
    EXPECT_TRUE(MixerChanges().isEmpty());
    EXPECT_EQ(Heard(*mB), QStringList{"B0 63 00 B0 62 17 B0 06 69"});
    EXPECT_TRUE(Heard(*mA).isEmpty());
    Tick();
    EXPECT_EQ(MixerChanges(), QStringList{"1000=80 00"});
    // The report, in running status, to every client; A never hears its own bytes.
    EXPECT_EQ(Heard(*mA), QStringList{"B0 63 00 62 17 06 69"});
    EXPECT_EQ(Heard(*mB), (QStringList{"B0 63 00 B0 62 17 B0 06 69", "B0 63 00 62 17 06 69"}));

    // Three level messages within one tick reach the mixer once, with the last value.
    ClearHeard();
    FromA(Bytes("B0 63 00 62 17 06 10"));
    FromA(Bytes("B0 06 20"));
    FromA(Bytes("B0 06 7F"));
    Tick();
    EXPECT_EQ(MixerChanges(), QStringList{"1000=8A 00"});   // 127: +10 dB, 35328
    EXPECT_EQ(Heard(*mA), QStringList{"B0 63 00 62 17 06 7F"});

    // 0 is off; a tick with nothing kept changes nothing.
    ClearHeard();
    FromA(Bytes("B0 06 00"));
    Tick();
    Tick();
    EXPECT_EQ(MixerChanges(), QStringList{"1000=00 00"});
    EXPECT_EQ(Heard(*mA), QStringList{"B0 63 00 62 17 06 00"});
}

TEST_F(UnitMIDIMapping, NotesMuteAndAreReported)
{
    Watch({UWORD(cMixer::INPUT_MUTE + 5), UWORD(cMixer::ZONE_MUTE + 2), UWORD(cMixer::GROUP_MUTE + 31)});
    struct sCase {
        char const* bytes;
        QStringList mixer;
        QStringList reports;   // what A hears
    };
    std::vector<sCase> const cases = {
        {"90 05 7F", {"1000=01"}, {"90 05 7F 05 00"}},   // input 6 muted
        {"90 05 00", {}, {}},                            // velocity 0: taken, nothing changes
        {"80 05 40", {}, {}},                            // note-off: not taken
        {"90 05 3F", {"1000=00"}, {"90 05 3F 05 00"}},   // below 64: unmuted
        {"91 02 40", {"1000=01"}, {"91 02 7F 02 00"}},   // zone 3
        {"92 1F 7F", {"1000=01"}, {"92 1F 7F 1F 00"}},   // group 32
        {"90 10 7F", {}, {}},                             // input 17 of a 16-input unit
        {"93 01 7F", {}, {}},                             // a channel the unit does not map
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.bytes);
        ClearHeard();
        FromA(Bytes(c.bytes));
        Tick();
        EXPECT_EQ(MixerChanges(), c.mixer);
        EXPECT_EQ(Heard(*mA), c.reports);
        // B hears A's bytes as they came (taken or not), then the reports of the tick.
        EXPECT_EQ(Heard(*mB), QStringList{c.bytes} + c.reports);
    }
}

TEST_F(UnitMIDIMapping, LevelValuesMapBothWays)
{
    struct sCase {
        UBYTE midi;
        UWORD gain;
    };
    // In: 0 off, 105 exactly 0 dB, 127 +10 dB; out again to the same MIDI value.
    for (sCase const c : {sCase{0, 0}, sCase{105, 32768}, sCase{127, 35328}, sCase{1, 20596}, sCase{64, 27962}}) {
        SCOPED_TRACE(int(c.midi));
        EXPECT_EQ(cUnitMIDIManager::MIDIByteToCCValue(c.midi), c.gain);
        EXPECT_EQ(cUnitMIDIManager::CCValueToMIDIByte(c.gain), c.midi);
    }
    // Out, the ends: anything up to -48 dB is the lowest step above off, anything from +10 dB 127.
    EXPECT_EQ(cUnitMIDIManager::CCValueToMIDIByte(1), 1);
    EXPECT_EQ(cUnitMIDIManager::CCValueToMIDIByte(20480), 1);
    EXPECT_EQ(cUnitMIDIManager::CCValueToMIDIByte(0xFFFF), 127);
    // Trims: 0 dB is 63 both ways; the report of a trim of 38000 is 117.
    EXPECT_EQ(cUnitMIDIManager::MIDIByteToTrim(63), 32768);
    EXPECT_EQ(cUnitMIDIManager::CCTrimValueToMIDIByte(32768), 63);
    EXPECT_EQ(cUnitMIDIManager::CCTrimValueToMIDIByte(38000), 117);
    // Mic-pre gain below its range reports 0, never a byte with the top bit set.
    EXPECT_EQ(cUnitMIDIManager::MicPreGainToMIDIByte(0), 0);
    EXPECT_EQ(cUnitMIDIManager::MicPreGainToMIDIByte(32767), 127);

    // Through the unit: a zone level at +10 dB, the group's stepping from the value last seen.
    Watch({UWORD(cMixer::ZONE_GAIN + 4), UWORD(cMixer::GROUP_GAIN + 2)});
    FromA(Bytes("B1 63 04 62 17 06 7F"));
    FromA(Bytes("B2 63 02 62 20 06 3F"));   // groups start at 0 dB (105): one step down
    Tick();
    EXPECT_EQ(MixerChanges(), (QStringList{"1000=8A 00", "1000=" + Hex(Word(cUnitMIDIManager::MIDIByteToCCValue(104)))}));
    EXPECT_EQ(Heard(*mA), (QStringList{"B1 63 04 62 17 06 7F", "B2 63 02 62 17 06 68"}));
}

TEST_F(UnitMIDIMapping, BankAndProgramChangeRecallAScene)
{
    cUnitSceneManager* scenes = mUnit->GetUnitSceneManager();
    ASSERT_NE(scenes, nullptr);
    FromA(Bytes("B0 00 03 C0 68"));
    // The recall runs over ticks; the scene engine's report of it comes back as MIDI.
    for (int k = 0; k < 250 && Heard(*mA).isEmpty(); ++k)
        Tick();
    {
        cSyscallMessagesPollLocker lock;
        EXPECT_EQ(scenes->GetCurrentScene(), 488);
    }
    EXPECT_EQ(Heard(*mA), QStringList{"B0 00 03 C0 68"});
    EXPECT_EQ(mMIDI->GetLastScene(), 488);

    // A bank beyond the four is not taken (it travels on) and leaves the bank as it was;
    // bank 3 with program 117 (501) is taken and ignored.
    ClearHeard();
    FromA(Bytes("B0 00 04"));
    EXPECT_EQ(Heard(*mB), QStringList{"B0 00 04"});
    EXPECT_EQ(mMIDI->GetBank(), 3);
    FromA(Bytes("C0 75"));
    for (int k = 0; k < 10; ++k)
        Tick();
    EXPECT_TRUE(Heard(*mA).isEmpty());
    cSyscallMessagesPollLocker lock;
    EXPECT_EQ(scenes->GetCurrentScene(), 488);
}

TEST_F(UnitMIDIMapping, SystemExclusiveRequestsAreAnswered)
{
    // A zone named, and input 3 and zone 2 set, through the unit's own objects.
    {
        cSyscallMessagesPollLocker lock;
        mPage->Send(LOCAL_CONNECTION_ID, FindRegistered<cNetObject>("Zone Channel Name Colour Manager")->GetHandle(),
                    PARAMETER_BASE + 1, QByteArray("Lobby", 6));
        mPage->Send(LOCAL_CONNECTION_ID, mMixer->GetHandle(), cMixer::INPUT_MUTE + 2, QByteArray(1, 1));
        mPage->Send(LOCAL_CONNECTION_ID, mMixer->GetHandle(), cMixer::ZONE_GAIN + 1, Word(32768));
    }
    Pump();
    ClearHeard();
    struct sCase {
        char const* what;
        QByteArray request;
        QStringList answer;
    };
    std::vector<sCase> const cases = {
        {"input mute", Sysex(0, 1, Bytes("09 02")), {"90 02 7F 02 00"}},
        {"zone level", Sysex(1, 1, Bytes("0B 17 01")), {"B1 63 01 62 17 06 69"}},
        {"zone name", Sysex(1, 9, Bytes("01")), {Hex(Sysex(1, 10, Bytes("01") + QByteArray("Lobby\0\0\0", 8)))}},
        {"input trim", Sysex(0, 1, Bytes("0B 18 00")), {"B0 63 00 62 18 06 3F"}},
        {"send mute", Sysex(0, 1, Bytes("0F 03 02 01 01")), {Hex(Sysex(0, 3, Bytes("02 01 01 3F")))}},
        {"no such input", Sysex(0, 1, Bytes("09 20")), {}},
        {"short request", Sysex(0, 1, QByteArray()), {}},
        {"another maker", Bytes("F0 00 6B 3D 50 12 01 00 00 01 09 02 F7"), {}},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        ClearHeard();
        FromA(c.request);
        EXPECT_EQ(Heard(*mA), c.answer);
        // The answer goes to every client at once, then the request travels on to the others.
        EXPECT_EQ(Heard(*mB), c.answer + QStringList{Hex(c.request)});
    }
    // The name answer is 20 bytes.
    EXPECT_EQ(Sysex(1, 10, Bytes("01") + QByteArray(8, 'x')).size(), 20);

    // The scene request answers with the bank select and program change of the last recall.
    {
        cSyscallMessagesPollLocker lock;
        mMIDI->LastSceneNumber(300);   // as the scene engine tells it after a recall
    }
    Pump();
    EXPECT_EQ(Heard(*mA), QStringList{"B0 00 02 C0 2C"});
    ClearHeard();
    FromA(Sysex(0, 1, Bytes("0C")));
    EXPECT_EQ(Heard(*mA), QStringList{"B0 00 02 C0 2C"});

    // A last-scene message too short for its number is dropped with an entry.
    ClearHeard();
    FromPage("MIDI Manager", PARAMETER_BASE + cUnitMIDIManager::LAST_SCENE_PARAMETER, QByteArray(1, 1));
    EXPECT_TRUE(mLog.HasError("last scene message of 1 bytes ignored"));
    EXPECT_EQ(mMIDI->GetLastScene(), 300);
    EXPECT_TRUE(Heard(*mA).isEmpty());
}

TEST_F(UnitMIDIMapping, AMIDISoftControlTogglesAZoneMuteWithEachCommandSeven)
{
    // A fresh store: twenty unused records, the version and one byte each.
    FromPage("MIDI Soft Control Manager", M_ALL_GET_CURRENT_STORE, QByteArray());
    ASSERT_EQ(mPage->ReceivedWithMethod(M_REPLY_OK).size(), 1);
    EXPECT_EQ(mPage->ReceivedWithMethod(M_REPLY_OK)[0].data, QByteArray(1, 1) + QByteArray(20, 0));

    // Soft control 4 becomes a toggling mute of zone 3.
    cSoftControlSetting record;
    ASSERT_TRUE(record.SetMute(cSoftControlSetting::ZONE_MUTE, {2, 0, cSoftControlSetting::MUTE_TOGGLE, false}));
    cTWNetMessage packed;
    record.SetLengthAndPackMessage(packed);
    QByteArray const recordBytes(reinterpret_cast<char const*>(packed.GetDataBuffer()), packed.GetLength());
    FromPage("MIDI Soft Control Manager", PARAMETER_BASE + 4, recordBytes);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_NE(FindRegistered<cSoftSwitchControl>("MIDI Soft Control 05 - Type = 02"), nullptr);
    Watch({UWORD(cMixer::ZONE_MUTE + 2)});

    for (char const* expected : {"1000=01", "1000=00", "1000=01"}) {
        SCOPED_TRACE(expected);
        mPage->ClearReceived();
        FromA(Sysex(0, 7, Bytes("04")));
        EXPECT_EQ(MixerChanges(), QStringList{expected});
    }
    // No soft control 21, and an unused one does nothing.
    mPage->ClearReceived();
    FromA(Sysex(0, 7, Bytes("14")));
    FromA(Sysex(0, 7, Bytes("03")));
    EXPECT_TRUE(MixerChanges().isEmpty());

    // The status holds the record in its place; setting the same status again changes and
    // informs nothing.
    FromPage("MIDI Soft Control Manager", M_ALL_GET_CURRENT_STORE, QByteArray());
    QByteArray const status = mPage->ReceivedWithMethod(M_REPLY_OK).last().data;
    EXPECT_EQ(status, QByteArray(1, 1) + QByteArray(4, 0) + recordBytes + QByteArray(15, 0));
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("MIDI Soft Control Manager", PARAMETER_BASE + 4,
                                                                  "MIDI Client B", PARAMETER_BASE),
                                         false);
    ASSERT_TRUE(PumpUntilLinked());
    mB->ClearReceived();
    FromPage("MIDI Soft Control Manager", M_ALL_SET_CURRENT_STORE, status);
    EXPECT_TRUE(mB->Received().isEmpty());
    // A damaged status changes nothing either.
    FromPage("MIDI Soft Control Manager", M_ALL_SET_CURRENT_STORE, QByteArray(1, 2) + QByteArray(20, 0));
    FromPage("MIDI Soft Control Manager", M_ALL_SET_CURRENT_STORE, QByteArray(1, 1) + QByteArray(10, 0));
    EXPECT_TRUE(mLog.HasError("Version number mismatch, Version  = 2"));
    // So does a record cut short.
    FromPage("MIDI Soft Control Manager", PARAMETER_BASE + 4, recordBytes.left(3));
    EXPECT_TRUE(mLog.HasError("malformed soft-control record for soft control 5"));
    EXPECT_TRUE(mB->Received().isEmpty());

    // The record survives a restart, and its switch is made again.
    ASSERT_TRUE(RebuildUnit());
    cMIDISoftControlManager* manager = mUnit->GetAudioCore()->GetMIDISoftControlManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->WasFreshStore());
    EXPECT_TRUE(manager->GetRecord(4) == record);
    EXPECT_NE(FindRegistered<cSoftSwitchControl>("MIDI Soft Control 05 - Type = 02"), nullptr);
}

TEST_F(UnitMIDIMapping, ASceneSendsItsMIDIStringIntoTheMIDIManagerWhenRecalled)
{
    Watch({UWORD(cMixer::INPUT_MUTE + 3)});
    // Scenes 10 and 11 are stored; the scene page then gives scene 10 the string "mute input
    // 4" (the string is set, then the object alone is added to the scene).
    for (UWORD scene : {UWORD(9), UWORD(10)}) {
        mPage->ClearReceived();
        FromPage("Unit Scene Manager", 258, Word(scene));
        ASSERT_TRUE(TickUntilReply(M_REPLY_OK, 2000));
    }
    FromPage("Scene Custom MIDI", 256, Bytes("03 90 03 7F"));
    mPage->ClearReceived();
    FromPage("Unit Scene Manager", 256, Word(9) + QByteArray("Scene Custom MIDI", 18));
    ASSERT_TRUE(TickUntilReply(M_REPLY_OK, 2000));
    FromPage("Scene Custom MIDI", 256, Bytes("00"));
    mPage->ClearReceived();
    ClearHeard();

    // Recalling scene 10: its string reaches the unit (input 4 muted on a tick) and the clients.
    FromPage("Unit Scene Manager", PARAMETER_BASE, Word(9));
    for (int k = 0; k < 2000 && MixerChanges().isEmpty(); ++k)
        Tick();
    EXPECT_EQ(MixerChanges(), QStringList{"1000=01"});
    EXPECT_TRUE(Heard(*mA).contains("90 03 7F")) << Heard(*mA).join(", ").toStdString();
    EXPECT_TRUE(Heard(*mA).contains("90 03 7F 03 00")) << Heard(*mA).join(", ").toStdString();

    // Scene 11's empty string sends nothing: the clients hear only the recall's scene report.
    ClearHeard();
    FromPage("Unit Scene Manager", PARAMETER_BASE, Word(10));
    for (int k = 0; k < 2000 && Heard(*mA).isEmpty(); ++k)
        Tick();
    for (int k = 0; k < 20; ++k)
        Tick();
    EXPECT_EQ(Heard(*mA), QStringList{"B0 00 00 C0 0A"});
}

} // namespace test_unit_midi_mapping
