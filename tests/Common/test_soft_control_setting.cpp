// Soft-control and continuous-controller records: message forms byte by byte, round trips
// of every function at a shared running offset, and readers given short or odd messages.
#include "Common/SoftControlSetting.h"
#include "LogCapture.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace test_soft_control_setting {

namespace {

using tSetting = cSoftControlSetting;

// The helpers build a record from plain values or a message from plain bytes, and the tests hold
// one against the other. The log capture is new for each test; a test that expects several errors
// clears it in between so that an earlier message cannot satisfy a later check.
class cSoftControlSettingTest : public ::testing::Test
{
protected:
    cLogCapture mLog;
};

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    return b;
}

// The message gets the record's full length, so for MIDI and IP records it includes the unused
// rest of the fixed text area.
QByteArray Packed(tSetting const& s)
{
    cTWNetMessage m;
    s.SetLengthAndPackMessage(m);
    return QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), m.GetLength());
}

// Bytes actually written by PackMessage (for the variable functions fewer than the length).
QByteArray Written(tSetting const& s)
{
    // Room for the longest record, which packs to 72 bytes.
    cTWNetMessage m(200);
    int offset = 0;
    s.PackMessage(m, offset);
    return QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), offset);
}

cTWNetMessage Message(QByteArray const& bytes)
{
    cTWNetMessage m(static_cast<UWORD>(bytes.size()));
    memcpy(m.GetDataBuffer(), bytes.constData(), static_cast<size_t>(bytes.size()));
    return m;
}

tSetting Mute(tSetting::eSoftControlFunction f, UBYTE ch, UBYTE ch2, tSetting::eMuteType type, bool invert)
{
    tSetting s;
    s.SetMute(f, {ch, ch2, type, invert});
    return s;
}

// The maximum comes before the minimum here, but the message carries the minimum first: 0x9000 and
// 0x2000 are written as 20 00 90 00.
tSetting Level(tSetting::eSoftControlFunction f, UBYTE ch, UBYTE ch2, UWORD max, UWORD min, bool minusInf)
{
    tSetting s;
    s.SetLevel(f, {ch, ch2, max, min, minusInf});
    return s;
}

tSetting MIDI(QByteArray const& bytes)
{
    tSetting s;
    s.SetMIDIString(reinterpret_cast<UBYTE const*>(bytes.constData()), bytes.size());
    return s;
}

tSetting IP(char const* address, UWORD port, QByteArray const& bytes, SLONG type = 1)
{
    // Zeroed first, so that the address stays terminated after strncpy fills at most 15 of its 16
    // bytes.
    sCustomIPMessage ip{};
    ip.mSendType = type;
    strncpy(ip.mAddress, address, sizeof(ip.mAddress) - 1);
    ip.mPort = port;
    ip.mLength = static_cast<UBYTE>(bytes.size());
    // Copies without a bound; the text must fit the 50 bytes of the field.
    memcpy(ip.mMessage, bytes.constData(), static_cast<size_t>(bytes.size()));
    tSetting s;
    s.SetCustomIPMessage(ip);
    return s;
}

struct sCase {
    char const* what;
    tSetting setting;
    // The size SetLengthAndPackMessage gives the message. It differs from the size of bytes for
    // MIDI, 53 against 3 plus the length, and for IP messages, 72 against 22 plus the length.
    int packedLength;
    QByteArray bytes;   // what PackMessage writes
};

std::vector<sCase> Cases()
{
    // The unused record is a single function byte, without the version byte the others have
    // second.
    tSetting unused;
    tSetting recall;
    recall.SetSceneRecall(0x1234);
    tSetting layer;
    layer.SetLayer(3);
    tSetting playback;
    playback.SetAudioPlayback(0x0102, 1);
    tSetting sensing;
    // Negative levels travel as two's complement, high byte first: -2560 is 0xF600 and -5120 is
    // 0xEC00.
    sensing.SetLevelSensing({12, 7, static_cast<SWORD>(-2560), static_cast<SWORD>(-5120), 25});
    tSetting paging;
    tSetting::sPagingData pd{};
    pd.mInputChannel = 9;
    // The first and the last zone, to pin both ends of the 64 flags: 3 leading bytes and 64 flags
    // make 67.
    pd.mZones[0] = pd.mZones[63] = true;
    paging.SetPaging(pd);
    QByteArray pagingBytes = Bytes({21, 1, 9, 1}) + QByteArray(62, '\0') + Bytes({1});
    tSetting led;
    led.SetStaticLED(5);
    tSetting zcs;
    // The second value has no place in the message: function, version, channel, minimum, maximum
    // and flag make 8 bytes.
    zcs.SetZoneControlSource({4, 0, 0xF000, 0x0100, true});
    tSetting select;
    // Two 16-bit values, high byte first; 499 is 0x01F3.
    select.SetSceneSelect(2, 499);
    QByteArray const midi50(50, '\x90');
    return {
        {"unused", unused, 1, Bytes({0})},
        {"I/P mute", Mute(tSetting::INPUT_MUTE, 5, 0, tSetting::MUTE_SET_ON, true), 6, Bytes({1, 1, 1, 5, 0, 1})},
        {"zone xpoint mute", Mute(tSetting::ZONE_XPOINT_MUTE, 2, 63, tSetting::MUTE_TOGGLE, false), 6,
         Bytes({10, 1, 0, 2, 63, 0})},
        {"preset recall", recall, 4, Bytes({3, 1, 0x12, 0x34})},
        {"empty MIDI string", MIDI(QByteArray()), 53, Bytes({4, 1, 0})},
        {"MIDI string", MIDI(Bytes({0xB0, 7, 100})), 53, Bytes({4, 1, 3, 0xB0, 7, 100})},
        {"full MIDI string", MIDI(midi50), 53, Bytes({4, 1, 50}) + midi50},
        {"layer", layer, 3, Bytes({5, 1, 3})},
        {"audio playback", playback, 5, Bytes({6, 1, 1, 2, 1})},
        {"level sensing", sensing, 10, Bytes({8, 1, 12, 7, 0xF6, 0x00, 0xEC, 0x00, 0, 25})},
        {"I/P level up", Level(tSetting::INPUT_LEVEL_UP, 1, 0, 0x9000, 0x2000, false), 9,
         Bytes({11, 1, 1, 0, 0x20, 0x00, 0x90, 0x00, 0})},
        {"zone xpoint level", Level(tSetting::ZONE_XPOINT_LEVEL, 3, 4, 0xFFFF, 0, true), 9,
         Bytes({28, 1, 3, 4, 0, 0, 0xFF, 0xFF, 1})},
        {"paging", paging, 67, pagingBytes},
        {"static LED", led, 3, Bytes({22, 1, 5})},
        {"empty IP message", IP("10.0.0.1", 80, QByteArray()), 72,
         Bytes({23, 1, 1}) + QByteArray("10.0.0.1") + QByteArray(8, '\0') + Bytes({0, 80, 0})},
        {"IP message", IP("192.168.100.200", 5000, QByteArray("ON\r"), 0), 72,
         Bytes({23, 1, 0}) + QByteArray("192.168.100.200") + QByteArray(1, '\0') + Bytes({0x13, 0x88, 3}) + "ON\r"},
        {"zone source select", zcs, 8, Bytes({29, 1, 4, 0x01, 0x00, 0xF0, 0x00, 1})},
        {"preset select", select, 6, Bytes({30, 1, 0, 2, 0x01, 0xF3})},
    };
}

TEST_F(cSoftControlSettingTest, MessageFormsAndRoundTrips)
{
    std::vector<sCase> const cases = Cases();
    // Every record alone: its packed length and bytes.
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.setting.GetMessageLength(), c.packedLength);
        QByteArray const packed = Packed(c.setting);
        EXPECT_EQ(packed.size(), c.packedLength);
        // Just the leading part is compared, since the packed message may be longer than what
        // PackMessage writes.
        EXPECT_EQ(packed.left(c.bytes.size()), c.bytes);
        EXPECT_EQ(Written(c.setting), c.bytes);
        tSetting back;
        // Starts from another function, so that a field or function number left over from before
        // breaks the comparison.
        back.SetLayer(77);
        cTWNetMessage m = Message(packed);
        int offset = 0;
        ASSERT_TRUE(back.FromMessage(m, offset));
        // Reading stops where writing stopped, not at the packed length; this lets records stand
        // directly behind one another in a shared message.
        EXPECT_EQ(offset, c.bytes.size());
        EXPECT_TRUE(back == c.setting);
    }
    // All of them after one another in one message, at a running offset.
    cTWNetMessage m(2000);
    int offset = 0;
    for (sCase const& c : cases)
        c.setting.PackMessage(m, offset);
    // Cut to the 246 bytes written, so the last record has to be read right up to the end of the
    // message.
    m.SetLength(static_cast<UWORD>(offset));
    int read = 0;
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        tSetting back;
        ASSERT_TRUE(back.FromMessage(m, read));
        EXPECT_TRUE(back == c.setting);
    }
    EXPECT_EQ(read, offset);
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();
    // Pins the size of the record in memory; a new or wider member can change it.
    EXPECT_EQ(sizeof(tSetting), 80u);
}

TEST_F(cSoftControlSettingTest, ShortMessagesAreRefused)
{
    for (sCase const& c : Cases()) {
        // The one-byte unused record cannot be cut without becoming empty.
        if (c.bytes.size() < 2)
            continue;
        SCOPED_TRACE(c.what);
        // Every shorter length is tried, including those where a length byte is present but the
        // text it announces is incomplete.
        for (int cut = 1; cut <= c.bytes.size() - 1; ++cut) {
            tSetting back;
            back.SetLayer(77);
            cTWNetMessage m = Message(c.bytes.left(cut));
            int offset = 0;
            mLog.Clear();
            ASSERT_FALSE(back.FromMessage(m, offset)) << cut;
            // A short message is refused as a whole: the offset stays at the start and the layer
            // value 77 survives.
            EXPECT_EQ(offset, 0);
            EXPECT_EQ(back.GetLayerData(), 77);
            EXPECT_FALSE(mLog.Errors().isEmpty());
        }
    }
    tSetting s;
    cTWNetMessage empty;
    int offset = 0;
    EXPECT_FALSE(s.FromMessage(empty, offset));
}

TEST_F(cSoftControlSettingTest, LengthBytesAboveFiftyAreCutOrRefused)
{
    // A MIDI string that says 60 and carries 60: 50 kept, the offset passes all 60.
    QByteArray midi = Bytes({4, 1, 60});
    // Each byte equals its index, so finding 49 at position 49 shows that the first fifty were
    // kept.
    for (int i = 0; i < 60; ++i)
        midi.append(static_cast<char>(i));
    midi += Bytes({5, 1, 9});   // a layer record follows
    cTWNetMessage m = Message(midi);
    int offset = 0;
    tSetting s;
    ASSERT_TRUE(s.FromMessage(m, offset));
    EXPECT_TRUE(mLog.HasError("MIDI string of 60 bytes cut to 50"));
    // 3 + 60: the offset follows the length the message states, not the fifty bytes kept.
    // Otherwise the layer record behind it would be read from the middle of the text.
    EXPECT_EQ(offset, 63);
    tSetting::sMIDIStringData const d = s.GetSoftSwitchMIDIStringData();
    EXPECT_EQ(d.mLength, 50);
    EXPECT_EQ(d.mBytes[49], 49);
    tSetting next;
    ASSERT_TRUE(next.FromMessage(m, offset));
    EXPECT_EQ(next.GetLayerData(), 9);

    // One that says 200 but carries fewer: refused.
    cTWNetMessage shortMidi = Message(Bytes({4, 1, 200}) + QByteArray(60, 'x'));
    offset = 0;
    EXPECT_FALSE(s.FromMessage(shortMidi, offset));
    EXPECT_EQ(offset, 0);

    // An IP message that says 51 is refused whole: the record keeps the message it had.
    sCustomIPMessage before{};
    before.mSendType = 1;
    // Ten bytes take in the terminator of the nine-character address.
    std::memcpy(before.mAddress, "127.0.0.9", 10);
    before.mPort = 7000;
    before.mLength = 3;
    std::memcpy(before.mMessage, "abc", 3);
    tSetting ipSetting;
    ipSetting.SetCustomIPMessage(before);
    tSetting const kept = ipSetting;
    // All 51 bytes are present, so the limit alone causes the refusal. MIDI strings over the limit
    // are cut instead.
    QByteArray ip = Bytes({23, 1, 0}) + QByteArray(16, 'A') + Bytes({0, 1, 51}) + QByteArray(51, 'm');
    cTWNetMessage ipm = Message(ip);
    offset = 0;
    mLog.Clear();
    EXPECT_FALSE(ipSetting.FromMessage(ipm, offset));
    EXPECT_TRUE(mLog.HasError("Length 51 greater max allowed string length"));
    EXPECT_EQ(offset, 0);
    EXPECT_TRUE(ipSetting == kept);
    // Compares the text directly as well, without relying on the record's own equality.
    EXPECT_EQ(std::memcmp(ipSetting.GetCustomIPMessage().mMessage, "abc", 3), 0);

    // Fifty bytes and an address that fills its field: the address ends at its last byte.
    QByteArray ip50 = Bytes({23, 1, 0}) + QByteArray(16, 'A') + Bytes({0, 1, 50}) + QByteArray(50, 'm');
    cTWNetMessage ipm50 = Message(ip50);
    offset = 0;
    ASSERT_TRUE(ipSetting.FromMessage(ipm50, offset));
    EXPECT_EQ(offset, ip50.size());
    sCustomIPMessage const got = ipSetting.GetCustomIPMessage();
    EXPECT_EQ(got.mLength, 50);
    // The sixteenth address byte is overwritten with the terminator, so fifteen characters remain.
    EXPECT_EQ(got.mAddress[15], 0);
    EXPECT_EQ(std::string(got.mAddress), std::string(15, 'A'));
    EXPECT_EQ(Written(ipSetting).size(), 72);
}

TEST_F(cSoftControlSettingTest, UnknownFunctionAndVersion)
{
    tSetting s = Level(tSetting::ZONE_LEVEL, 1, 2, 3, 4, true);
    cTWNetMessage unknown = Message(Bytes({31, 1, 0, 0}));
    int offset = 0;
    EXPECT_FALSE(s.FromMessage(unknown, offset));
    EXPECT_TRUE(mLog.HasError("Unknown soft control number"));
    // Unlike a short message, an unknown function leaves the offset behind the function byte, so a
    // caller cannot simply retry from where it was.
    EXPECT_EQ(offset, 1);
    mLog.Clear();
    // The failed read has left the unknown number in the record, so the record now has length 0
    // and packs to an empty message.
    EXPECT_EQ(s.GetMessageLength(), 0);
    EXPECT_TRUE(mLog.HasError("Unknown soft control number"));
    cTWNetMessage m;
    s.SetLengthAndPackMessage(m);
    EXPECT_EQ(m.GetLength(), 0);

    // A version other than 1: the data is not read; the offset stands after the version.
    tSetting r = Level(tSetting::ZONE_LEVEL, 1, 2, 3, 4, true);
    cTWNetMessage wrong = Message(Bytes({24, 2, 9, 9, 9, 9, 9, 9, 9}));
    offset = 0;
    mLog.Clear();
    EXPECT_FALSE(r.FromMessage(wrong, offset));
    EXPECT_TRUE(mLog.HasError("Version Mismatch"));
    EXPECT_EQ(offset, 2);
    tSetting::sLevelData const d = r.GetLevelData();
    EXPECT_EQ(d.mChannel, 1);
    // The record was built with maximum 3 and minimum 4; its old data survive the refused version.
    EXPECT_EQ(d.mRangeMinimum, 4);

    // A flag byte of 2 reads as set and is reported.
    cTWNetMessage odd = Message(Bytes({1, 1, 0, 0, 0, 2}));
    offset = 0;
    mLog.Clear();
    ASSERT_TRUE(r.FromMessage(odd, offset));
    // Any claim of strict flags would fail here: 2 is accepted as true, with an error logged but
    // no refusal.
    EXPECT_TRUE(r.GetMuteData().mInvert);
    EXPECT_TRUE(mLog.HasError("Bad conversion to boolean for UBYTE with value 0x2"));
}

TEST_F(cSoftControlSettingTest, EqualityAndLights)
{
    EXPECT_FALSE(Level(tSetting::INPUT_LEVEL, 1, 0, 100, 5, false) == Level(tSetting::INPUT_LEVEL, 1, 0, 101, 5, false));
    EXPECT_FALSE(Level(tSetting::INPUT_LEVEL, 1, 0, 100, 5, false) == Level(tSetting::ZONE_LEVEL, 1, 0, 100, 5, false));
    tSetting a;
    a.SetZoneControlSource({3, 0, 10, 20, false});
    tSetting b;
    b.SetZoneControlSource({3, 99, 10, 20, false});
    // The second value is ignored by the comparison, in line with its absence from the message.
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(MIDI(Bytes({1, 2})) == MIDI(Bytes({1, 2})));
    EXPECT_FALSE(MIDI(Bytes({1, 2})) == MIDI(Bytes({1, 3})));
    EXPECT_FALSE(IP("1.2.3.4", 1, "a") == IP("1.2.3.5", 1, "a"));

    tSetting select;
    select.SetSceneSelect(1, 2);
    tSetting unused;
    EXPECT_FALSE(select.ValidForLED());
    // A function that is not valid for an LED still matches an unused LED record, but not a mute.
    EXPECT_TRUE(select.MatchesLED(unused));
    EXPECT_FALSE(select.MatchesLED(Mute(tSetting::ZONE_MUTE, 0, 0, tSetting::MUTE_TOGGLE, false)));
    tSetting led;
    led.SetStaticLED(2);
    tSetting led2;
    led2.SetStaticLED(3);
    EXPECT_TRUE(led.ValidForLED());
    EXPECT_TRUE(led.MatchesLED(led));
    // Two static LED records match when their values agree, not by function alone.
    EXPECT_FALSE(led.MatchesLED(led2));
    for (int f : {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 21, 22}) {
        tSetting s;
        // Seventy zero bytes cover the longest record in this list, paging, which needs 65 after
        // function and version.
        cTWNetMessage m = Message(QByteArray(1, static_cast<char>(f)) + QByteArray(1, '\1') + QByteArray(70, '\0'));
        int offset = 0;
        ASSERT_TRUE(s.FromMessage(m, offset)) << f;
        EXPECT_TRUE(s.ValidForLED()) << f;
    }
}

TEST_F(cSoftControlSettingTest, GettersOfAnotherFunctionReportAndGiveZeros)
{
    tSetting mute = Mute(tSetting::INPUT_MUTE, 5, 6, tSetting::MUTE_SET_OFF, true);
    tSetting::sLevelData const d = mute.GetLevelData();
    EXPECT_TRUE(mLog.HasError("Invalid request for Level Data in SoftControlSetting"));
    // A getter for another function returns zeros rather than the mute's bytes read as level data.
    EXPECT_EQ(d.mChannel, 0);
    EXPECT_EQ(d.mRangeMaximum, 0);
    EXPECT_EQ(mute.GetSceneRecallData(), 0);
    EXPECT_TRUE(mLog.HasError("Invalid request for Scene Recall Data in SoftControlSetting"));
    EXPECT_EQ(mute.GetSceneSelectData(), 0u);
    EXPECT_TRUE(mLog.HasError("Invalid request for SCENE_SELECT in SoftControlSetting"));
    EXPECT_EQ(mute.GetCustomIPMessage().mLength, 0);
    EXPECT_TRUE(mLog.HasError("Invalid request for Custom IP Message in SoftControlSetting"));
    mLog.Clear();
    EXPECT_EQ(mute.GetMuteData().mSecondChannel, 6);
    EXPECT_TRUE(mLog.Errors().isEmpty());

    tSetting select;
    select.SetSceneSelect(7, 300);
    // The first value is in the low 16 bits and the second in the high 16: 7 and 300 give
    // 19660807.
    EXPECT_EQ(select.GetSceneSelectData(), 7u | (300u << 16));
    EXPECT_STREQ(tSetting::FunctionLabel(22), "Static State");
    // The second argument switches function 22 to its LED wording.
    EXPECT_STREQ(tSetting::FunctionLabel(22, true), "Static LED");
    EXPECT_STREQ(tSetting::FunctionLabel(29), "Zone Source Select");
}

TEST_F(cSoftControlSettingTest, ContinuousControllerRecord)
{
    using tCC = cIPCtlrContinuousControllerSetting;
    struct sCCCase {
        // The message is 12 bytes: version, function, two channels, minimum, maximum, a flag, the
        // source and two more flags. Words go high byte first, so 49900 is C2 EC. A default record
        // spans 0 to 0xFFFF.
        tCC setting;
        QByteArray bytes;
    } const cases[] = {
        {tCC(), Bytes({1, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0})},
        {tCC(tCC::CC_INPUT_XPOINT_LEVEL, 3, 40, 0x1000, 0x9000, true, 0, true, true),
         Bytes({1, 6, 3, 40, 0x10, 0x00, 0x90, 0x00, 1, 0, 1, 1})},
        {tCC(tCC::CC_PRESET_SELECT, 0, 0, 100, 49900, false, 0, false, false),
         Bytes({1, 4, 0, 0, 0, 100, 0xC2, 0xEC, 0, 0, 0, 0})},
        {tCC(tCC::CC_ZONE_SOURCE_SELECT, 0, 0, 0, 0xFFFF, false, 17, false, false),
         Bytes({1, 3, 0, 0, 0, 0, 0xFF, 0xFF, 0, 17, 0, 0})},
    };
    for (auto const& c : cases) {
        cTWNetMessage m;
        c.setting.SetLengthAndPackMessage(m);
        ASSERT_EQ(QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), m.GetLength()), c.bytes);
        // No field starts at its default, so one that the read skipped would show in the
        // comparison.
        tCC back(tCC::CC_ZONE_LEVEL, 9, 9, 9, 9, true, 9, true, true);
        int offset = 0;
        ASSERT_TRUE(back.FromMessage(m, offset));
        EXPECT_EQ(offset, 12);
        EXPECT_TRUE(back == c.setting);
    }
    EXPECT_TRUE(mLog.Errors().isEmpty());

    // Version 2 is reported and read whole; a short message is refused.
    cTWNetMessage v2 = Message(Bytes({2, 1, 5, 0, 0, 1, 0, 2, 0, 0, 1, 0}));
    tCC r;
    int offset = 0;
    // A different version is logged here but the data are still taken, whereas the soft control
    // record refuses them.
    ASSERT_TRUE(r.FromMessage(v2, offset));
    EXPECT_TRUE(mLog.HasError("Version number mismatch, Version  = 2"));
    EXPECT_TRUE(r == tCC(tCC::CC_INPUT_LEVEL, 5, 0, 1, 2, false, 0, true, false));
    cTWNetMessage cut = Message(Bytes({1, 1, 5, 0, 0, 1, 0, 2, 0, 0, 1}));
    offset = 0;
    // Eleven bytes, one short of a record.
    EXPECT_FALSE(r.FromMessage(cut, offset));
    EXPECT_EQ(offset, 0);
    // The record still holds the values of the version 2 message, so Reset has something to clear.
    r.Reset();
    EXPECT_TRUE(r == tCC());
    EXPECT_EQ(r.GetSizeofData(), 12);
}

} // namespace

}  // namespace test_soft_control_setting
