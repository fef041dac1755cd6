// A zone's source selector, names and colours and noise compensator of an offline ZRX-64 as
// a peer on loopback reaches them, the unit running in a program of its own: a source choice
// fades in the zone on the unit's action tick and every step reaches the peer, through the
// selector and through the mixer it drives; and the settings come back after the unit
// restarts, while the compensator's working gain and the scene engine's change tracking do not;
// moving the compensator's meter point leaves a zone gain trimmed since as it is.
#include "OfflineUnitPeer.h"

#include "TWNet/Core/ValueConversions.h"

#include <gtest/gtest.h>

namespace test_source_selector_two_programs {

namespace {

QByteArray Word(UWORD w)
{
    QByteArray b(2, '\0');
    b[0] = char(w >> 8);
    b[1] = char(w & 0xFF);
    return b;
}
QByteArray GainWord(SWORD gain) { return Word(GainToUWORD(gain)); }
QByteArray Byte(UBYTE b) { return QByteArray(1, char(b)); }
UWORD WordAt(QByteArray const& b, int offset = 0)
{
    return offset + 1 < b.size() ? UWORD((UBYTE(b[offset]) << 8) | UBYTE(b[offset + 1])) : UWORD(0xFFFF);
}
std::string Hex(QByteArray const& b) { return b.toHex().toStdString(); }

constexpr char const* SELECTOR = "Source Select Controller 03";
constexpr char const* INPUT_NAMES = "Input Channel Name Colour Manager";
constexpr char const* COMPENSATOR = "Ambient Noise Compensator 03";
constexpr char const* NEXT_COMPENSATOR = "Ambient Noise Compensator 04";
constexpr int ZONE = 2;
// Selector methods.
constexpr UWORD SOURCE_TABLE = 4096;
constexpr UWORD OnLevel(int j) { return UWORD(4097 + j); }
constexpr UWORD SourceName(int j) { return UWORD(4117 + j); }
constexpr UWORD SourceColour(int j) { return UWORD(4137 + j); }
constexpr UWORD ON_FADE_TIME = 4157;
constexpr UWORD OFF_FADE_TIME = 4158;
constexpr UWORD CURRENT_SOURCE = 4160;
constexpr UWORD SourceGain(int j) { return UWORD(4162 + j); }
// Mixer methods.
constexpr UWORD Crosspoint(int input, int zone) { return UWORD(8192 + 64 * input + zone); }
constexpr UWORD ZoneGain(int zone) { return UWORD(28928 + zone); }
// The zone's gain in the mixer's status record (version 2, 64 inputs and 64 zones).
constexpr int ZoneGainOffset(int zone) { return 3 + (38 + 10 * 64) * zone; }
// Compensator methods.
constexpr UWORD METER_POINT_INDEX = 4097;
constexpr UWORD GAP_THRESHOLD = 4099;
constexpr UWORD RATE = 4103;
constexpr UWORD ENABLED = 4104;
constexpr UWORD CONTROLLED_GAIN = 4105;
constexpr UWORD PROGRAMME_METER = 4106;
constexpr UWORD AMBIENT_METER = 4107;

QByteArray Table(std::vector<std::pair<int, int>> const& sources)
{
    QByteArray table;
    for (int j = 0; j < 20; ++j) {
        bool const on = j < int(sources.size());
        table += Byte(on ? 1 : 0) + Byte(on ? UBYTE(sources[size_t(j)].first) : 0) +
                 Word(on ? UWORD(sources[size_t(j)].second) : 0);
    }
    return table;
}

class SourceSelectorTwoPrograms : public cOfflineUnitPeerFixture
{
protected:
    void SetUp() override
    {
        SetUpUnit(nZRXUnitType::ZRX_64_BRINDLET);
        StartUnit();
        FindObjects();
    }
    void FindObjects()
    {
        ASSERT_TRUE(Find(SELECTOR, mConnection, mSelector));
        ASSERT_TRUE(Find(INPUT_NAMES, mConnection, mNames));
        ASSERT_TRUE(Find(COMPENSATOR, mConnection, mCompensator));
        ASSERT_TRUE(Find("Mixer", mConnection, mMixer));
    }
    void Restart()
    {
        StopUnit();
        StartUnit();
        FindObjects();
    }
    QByteArray Status(UWORD handle) { return Ask(mConnection, handle, M_ALL_GET_CURRENT_STORE, QByteArray()); }
    QList<QByteArray> Values(UWORD n) const
    {
        QList<QByteArray> values;
        cSyscallMessagesPollLocker lock;
        for (auto const& r : mProbe->ReceivedWithMethod(UWORD(PARAMETER_BASE + n)))
            values << r.data;
        return values;
    }
    void Clear()
    {
        cSyscallMessagesPollLocker lock;
        mProbe->ClearReceived();
    }
    // The value a sync link answers for a parameter of the unit.
    QByteArray Synced(char const* object, UWORD method, UWORD probeParameter)
    {
        Clear();
        EXPECT_TRUE(Link(object, method, UWORD(PARAMETER_BASE + probeParameter)));
        TickUntil([&] { return !Values(probeParameter).isEmpty(); }, 1000000, 5000);
        QList<QByteArray> const v = Values(probeParameter);
        return v.isEmpty() ? QByteArray() : v.last();
    }

    UWORD mConnection = 0, mSelector = 0, mNames = 0, mCompensator = 0, mMixer = 0;
};

TEST_F(SourceSelectorTwoPrograms, ASourceChoiceFadesInTheZoneAndEveryStepIsAnnounced)
{
    Tell(mConnection, mSelector, SOURCE_TABLE, Table({{0, 0}, {0, 1}}));
    Tell(mConnection, mSelector, OnLevel(1), GainWord(-1536));
    ASSERT_TRUE(Link(SELECTOR, SourceGain(0), PARAMETER_BASE + 0, false));
    ASSERT_TRUE(Link(SELECTOR, SourceGain(1), PARAMETER_BASE + 1, false));
    ASSERT_TRUE(Link("Mixer", Crosspoint(0, ZONE), PARAMETER_BASE + 3, false));
    ASSERT_TRUE(Link("Mixer", Crosspoint(1, ZONE), PARAMETER_BASE + 2, false));
    // Source 0 plays at 0 dB in the zone: without fade times the choice jumps. The unit makes
    // the selector's links to the mixer after the links of its start, so the choice is made
    // again until the mixer has it.
    ASSERT_TRUE(TickUntil(
        [&] {
            Tell(mConnection, mSelector, CURRENT_SOURCE, Byte(0), 100);
            return !Values(3).isEmpty() && Values(3).last() == GainWord(0);
        },
        1000000, 20000));
    Tell(mConnection, mSelector, ON_FADE_TIME, Word(50));
    Tell(mConnection, mSelector, OFF_FADE_TIME, Word(25));
    Clear();

    Tell(mConnection, mSelector, CURRENT_SOURCE, Byte(1), 50);
    auto reached = [&](UWORD n, QByteArray const& value) { return !Values(n).isEmpty() && Values(n).last() == value; };
    ASSERT_TRUE(TickUntil([&] { return reached(1, GainWord(-1536)); }, 1000000, 10000));
    EXPECT_TRUE(TickUntil([&] { return reached(0, Word(0)); }, 1000000, 5000));
    EXPECT_TRUE(TickUntil([&] { return reached(2, GainWord(-1536)) && reached(3, Word(0)); }, 1000000, 5000));

    // Up over about 50 frames (a step every fourth tick), down to off over about 25.
    QList<QByteArray> const up = Values(1);
    QList<QByteArray> const down = Values(0);
    ASSERT_GE(up.size(), 10) << "announced step by step";
    ASSERT_GE(down.size(), 5);
    for (int k = 1; k < up.size(); ++k)
        EXPECT_GT(WordAt(up[k]), WordAt(up[k - 1])) << "rising, step " << k;
    for (int k = 1; k < down.size(); ++k)
        EXPECT_LT(WordAt(down[k]), WordAt(down[k - 1])) << "falling, step " << k;
    EXPECT_EQ(Hex(down.last()), "0000");
    // The mixer took every step as the crosspoint's gain and passed it on.
    QList<QByteArray> const crosspoint = Values(2);
    EXPECT_EQ(crosspoint.size(), up.size());
    ASSERT_FALSE(crosspoint.isEmpty());
    EXPECT_EQ(Hex(crosspoint.last()), Hex(GainWord(-1536)));
}

TEST_F(SourceSelectorTwoPrograms, SettingsComeBackAfterARestartAndWorkingStateDoesNot)
{
    // A selector with an input, a group and a scene source.
    Tell(mConnection, mSelector, SOURCE_TABLE, Table({{0, 5}, {1, 3}, {2, 12}}));
    Tell(mConnection, mSelector, OnLevel(1), GainWord(-2048));
    Tell(mConnection, mSelector, SourceName(2), QByteArray("Evening Service"));
    Tell(mConnection, mSelector, SourceColour(1), Byte(4));
    Tell(mConnection, mSelector, ON_FADE_TIME, Word(40));
    Tell(mConnection, mSelector, OFF_FADE_TIME, Word(60));
    Tell(mConnection, mSelector, CURRENT_SOURCE, Byte(1));
    // An input's name and colour.
    Tell(mConnection, mNames, PARAMETER_BASE + 3, QByteArray("Pulpit"));
    Tell(mConnection, mNames, PARAMETER_BASE + 64 + 3, Byte(5));
    // The zone's noise compensator, switched on and moved up by a gap in the programme. The
    // unit's meter blocks (silence, without hardware) are stopped, so the meters given here
    // are the only ones it sees.
    UWORD meters = 0;
    ASSERT_TRUE(Find("Metering Sources", mConnection, meters));
    Tell(mConnection, meters, PARAMETER_BASE + 0, Byte(0));
    Tell(mConnection, mCompensator, GAP_THRESHOLD, GainWord(-7680));
    Tell(mConnection, mCompensator, RATE, GainWord(1280));
    Tell(mConnection, mCompensator, ENABLED, Byte(1));
    Tell(mConnection, mCompensator, AMBIENT_METER, Word(UWORD(SWORD(-6400))) + Word(0), 100);
    for (int n = 0; n < 16; ++n)
        Tell(mConnection, mCompensator, PROGRAMME_METER, Word(UWORD(SWORD(-32767))) + Word(0), 20);
    TickUntil([] { return false; }, 1000000, 300);
    UWORD const moved = WordAt(Synced(COMPENSATOR, CONTROLLED_GAIN, 3));
    // Twelve updates of the gap time, then four steps of 25 toward the room plus the differential.
    EXPECT_EQ(moved, 22528 + 4 * 25);
    EXPECT_TRUE(TickUntil([&] { return WordAt(Status(mMixer), ZoneGainOffset(ZONE)) == UWORD(UWORDToGain(moved)); },
                          1000000, 20000))
        << "the zone's gain in the mixer follows";
    // The scene engine tracks changes: with none since, a store update is not needed.
    Tell(mConnection, mNames, M_CURRENT_STORE_TRACKING_CHANGES, Byte(1));
    QByteArray const names = Status(mNames);
    UWORD reply = 0;
    Ask(mConnection, mNames, M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE, names, &reply);
    EXPECT_EQ(reply, M_REPLY_FAIL);

    QByteArray const selector = Status(mSelector);
    QByteArray const compensator = Status(mCompensator);
    ASSERT_EQ(selector.size(), 486);
    ASSERT_EQ(names.size(), 641);
    ASSERT_EQ(compensator.size(), 16);

    Restart();
    EXPECT_EQ(Hex(Status(mSelector)), Hex(selector));
    EXPECT_EQ(Hex(Status(mNames)), Hex(names));
    EXPECT_EQ(Hex(Status(mCompensator)), Hex(compensator));
    EXPECT_EQ(Hex(Synced(SELECTOR, SourceName(2), 5)), Hex(QByteArray("Evening Service") + QByteArray(2, '\0')));
    EXPECT_EQ(Hex(Synced(INPUT_NAMES, PARAMETER_BASE + 3, 6)), Hex(QByteArray("Pulpit") + QByteArray(3, '\0')));

    // Not kept: the controlled gain starts again at the minimum, and so does the zone's gain
    // in the mixer; change tracking is off until the scene engine switches it on. (The probe
    // parameter linked before the restart: the new unit syncs it as a new link.)
    EXPECT_EQ(WordAt(Synced(COMPENSATOR, CONTROLLED_GAIN, 3)), 22528);
    // The compensator's link gives the mixer its gain once the unit has made the links of its start.
    EXPECT_TRUE(TickUntil([&] { return WordAt(Status(mMixer), ZoneGainOffset(ZONE)) == UWORD(UWORDToGain(22528)); },
                          1000000, 20000));
    QByteArray const merged = Ask(mConnection, mNames, M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE, names, &reply);
    EXPECT_EQ(reply, M_REPLY_OK);
    EXPECT_EQ(Hex(merged), Hex(names));
}

TEST_F(SourceSelectorTwoPrograms, MovingTheCompensatorsMeterPointKeepsATrimmedZoneGain)
{
    // The meter blocks stopped, so that no programme gap moves the compensator's gain.
    UWORD meters = 0;
    ASSERT_TRUE(Find("Metering Sources", mConnection, meters));
    Tell(mConnection, meters, PARAMETER_BASE + 0, Byte(0));
    auto zoneGain = [&](int zone) { return SWORD(WordAt(Status(mMixer), ZoneGainOffset(zone))); };
    SWORD const minimum = UWORDToGain(22528);

    // Switched on, the compensator gives the zone its gain, the minimum; the user then trims
    // the zone's gain in the mixer.
    Tell(mConnection, mCompensator, ENABLED, Byte(1));
    ASSERT_TRUE(TickUntil([&] { return zoneGain(ZONE) == minimum; }, 1000000, 20000)) << zoneGain(ZONE);
    Tell(mConnection, mMixer, ZoneGain(ZONE), GainWord(-1024));
    ASSERT_TRUE(TickUntil([&] { return zoneGain(ZONE) == -1024; }, 1000000, 20000)) << zoneGain(ZONE);
    Tell(mConnection, mMixer, ZoneGain(ZONE + 1), GainWord(-2048));
    ASSERT_TRUE(TickUntil([&] { return zoneGain(ZONE + 1) == -2048; }, 1000000, 20000)) << zoneGain(ZONE + 1);

    // Another ambient microphone. The next zone's compensator switched on afterwards gives its
    // zone the minimum through the unit's link list, which runs in order: once that has
    // arrived, every link the move made has been made.
    Tell(mConnection, mCompensator, METER_POINT_INDEX, Byte(4));
    UWORD next = 0;
    ASSERT_TRUE(Find(NEXT_COMPENSATOR, mConnection, next));
    Tell(mConnection, next, ENABLED, Byte(1));
    ASSERT_TRUE(TickUntil([&] { return zoneGain(ZONE + 1) == minimum; }, 1000000, 20000)) << zoneGain(ZONE + 1);
    EXPECT_EQ(zoneGain(ZONE), -1024) << "the trimmed zone gain is kept";
    QByteArray const status = Status(mCompensator);
    ASSERT_EQ(status.size(), 16);
    EXPECT_EQ(UBYTE(status[2]), 4) << "the compensator took the new point";
}

} // namespace

}  // namespace test_source_selector_two_programs
