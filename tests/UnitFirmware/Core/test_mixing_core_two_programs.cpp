// The mixing core of an offline ZRX-64 as a peer on loopback reaches it, the unit running in a
// program of its own as the application starts it: a stereo input pair summed into a mono
// zone, a scene record held back by the recall filter, fading a zone on the unit's tick once
// the current settings' filter leaves it open, and jumping with method 10, a patch of
// a source the unit does not have, ducking by a priority input, and the settings that come
// back after the unit restarts (and the working state that does not); streams of changes sent
// without waiting, which end as the same changes sent one at a time and reach every follower
// in order, a stereo pairing among them holding for the changes behind it.
#include "OfflineUnitPeer.h"

#include "Common/Scene.h"
#include "Common/SceneUploaderDownloader.h"
#include "TWNet/Core/ValueConversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace test_mixing_core_two_programs {

namespace {

constexpr int INPUTS = 64;
constexpr int ZONES = 64;

QByteArray Word(UWORD w)
{
    QByteArray b(2, '\0');
    b[0] = char(w >> 8);
    b[1] = char(w & 0xFF);
    return b;
}
QByteArray GainWord(SWORD gain) { return Word(GainToUWORD(gain)); }
QByteArray Byte(UBYTE b) { return QByteArray(1, char(b)); }
UWORD WordAt(QByteArray const& b, int offset)
{
    return offset + 1 < b.size() ? UWORD((UBYTE(b[offset]) << 8) | UBYTE(b[offset + 1])) : UWORD(0xFFFF);
}

// Mixer methods.
UWORD ResultGain(int i, int z) { return UWORD(4096 + 64 * i + z); }
UWORD CrosspointGain(int i, int z) { return UWORD(8192 + 64 * i + z); }
UWORD CrosspointOn(int i, int z) { return UWORD(20480 + 64 * i + z); }
UWORD InputGain(int i) { return UWORD(28672 + i); }
UWORD InputMute(int i) { return UWORD(28800 + i); }
UWORD ZoneBalance(int z) { return UWORD(29248 + z); }
UWORD InputTotal(int i) { return UWORD(28864 + i); }
UWORD ZoneGain(int z) { return UWORD(28928 + z); }
UWORD ZoneFadeLength(int z) { return UWORD(29056 + z); }
UWORD GroupGain(int g) { return UWORD(29312 + g); }
UWORD InputGroupAssign(int i, int g) { return UWORD(29408 + 32 * i + g); }
// Offsets in the mixer's status record (version 2, 64 inputs and 64 zones).
constexpr int ZONE_BLOCK = 38 + 10 * INPUTS;
int ZoneGainOffset(int z) { return 3 + ZONE_BLOCK * z; }

class MixingCoreTwoPrograms : public cOfflineUnitPeerFixture
{
protected:
    void SetUp() override
    {
        SetUpUnit(nZRXUnitType::ZRX_64_BRINDLET);
        StartUnit();
        ASSERT_TRUE(Find("Mixer", mConnection, mMixer));
        ASSERT_TRUE(Find("Mixer Configuration", mConnection, mConfiguration));
        ASSERT_TRUE(Find("Channel Mapper", mConnection, mMapper));
        ASSERT_TRUE(Find("Multi Priority Ducker", mConnection, mDucker));
        ASSERT_TRUE(Find("Output Socket Polarity", mConnection, mPolarity));
    }
    void TearDown() override
    {
        if (mWatcher) {
            cSyscallMessagesPollLocker lock;
            delete mWatcher;
            mWatcher = nullptr;
        }
        cOfflineUnitPeerFixture::TearDown();
    }
    void Restart()
    {
        StopUnit();
        StartUnit();
        ASSERT_TRUE(Find("Mixer", mConnection, mMixer));
        ASSERT_TRUE(Find("Mixer Configuration", mConnection, mConfiguration));
        ASSERT_TRUE(Find("Channel Mapper", mConnection, mMapper));
        ASSERT_TRUE(Find("Multi Priority Ducker", mConnection, mDucker));
        ASSERT_TRUE(Find("Output Socket Polarity", mConnection, mPolarity));
    }
    QByteArray Status(UWORD handle) { return Ask(mConnection, handle, M_ALL_GET_CURRENT_STORE, QByteArray()); }
    // Every value the probe took on its parameter n, in order.
    QList<QByteArray> Values(UWORD n) const
    {
        QList<QByteArray> values;
        cSyscallMessagesPollLocker lock;
        for (auto const& r : mProbe->ReceivedWithMethod(UWORD(PARAMETER_BASE + n)))
            values << r.data;
        return values;
    }
    // The value a sync link answers for a parameter of the unit.
    QByteArray Synced(char const* object, UWORD method, UWORD probeParameter)
    {
        {
            cSyscallMessagesPollLocker lock;
            mProbe->ClearReceived();
        }
        EXPECT_TRUE(Link(object, method, UWORD(PARAMETER_BASE + probeParameter)));
        TickUntil([&] { return !Values(probeParameter).isEmpty(); }, 1000000, 5000);
        QList<QByteArray> const v = Values(probeParameter);
        return v.isEmpty() ? QByteArray() : v.last();
    }

    struct sChange {
        UWORD handle;
        UWORD method;
        QByteArray data;
    };
    // Sends the changes one after another without waiting; back once the unit has answered a
    // request sent behind them (it works through one connection's messages in order).
    void Stream(std::vector<sChange> const& changes)
    {
        {
            cSyscallMessagesPollLocker lock;
            for (sChange const& c : changes)
                mProbe->Send(mConnection, c.handle, c.method, c.data);
        }
        ASSERT_FALSE(Status(mMixer).isEmpty());
    }
    void OneAtATime(std::vector<sChange> const& changes)
    {
        for (sChange const& c : changes)
            Stream({c});
    }
    // A watcher of its own, its parameter n linked both ways to sources[n] of the unit; it
    // records everything the unit sends it, and the fixture's requests never clear it.
    void Watch(std::vector<std::pair<char const*, UWORD>> const& sources)
    {
        {
            cSyscallMessagesPollLocker lock;
            mWatcher = new cRecordingNetObject("Mixer Stream Watcher", UWORD(sources.size()));
            for (size_t n = 0; n < sources.size(); ++n)
                gSystemBuilder->AddLinkCommandToList(
                    sParameterLinkingCommand((QByteArray("127.0.0.1/") + sources[n].first).constData(),
                                             sources[n].second, "Mixer Stream Watcher", UWORD(PARAMETER_BASE + n),
                                             true),
                    true);
        }
        ASSERT_TRUE(TickUntil([] { return !gSystemBuilder->IsBusy(); }, 1000000, 30000));
    }
    std::vector<QByteArray> Watched(UWORD n) const
    {
        std::vector<QByteArray> values;
        for (auto const& r : mWatcher->ReceivedWithMethod(UWORD(PARAMETER_BASE + n)))
            values.push_back(r.data);
        return values;
    }
    void ClearWatched()
    {
        cSyscallMessagesPollLocker lock;
        mWatcher->ClearReceived();
    }
    UWORD WatchedValue(UWORD n) const { return mWatcher->Value(n); }

    UWORD mConnection = 0, mMixer = 0, mConfiguration = 0, mMapper = 0, mDucker = 0, mPolarity = 0;
    cRecordingNetObject* mWatcher = nullptr;
};

std::vector<std::string> Hex(std::vector<QByteArray> const& values)
{
    std::vector<std::string> out;
    for (QByteArray const& v : values)
        out.push_back(v.toHex().toStdString());
    return out;
}

TEST_F(MixingCoreTwoPrograms, AStereoInputPairIntoAMonoZoneIsSixDecibelsDownOnBothCrosspoints)
{
    ASSERT_TRUE(Link("Mixer", ResultGain(0, 4), PARAMETER_BASE + 0));
    ASSERT_TRUE(Link("Mixer", ResultGain(1, 4), PARAMETER_BASE + 1));
    QByteArray pairs(INPUTS / 2, '\0');
    pairs[0] = 1;
    Tell(mConnection, mConfiguration, PARAMETER_BASE + 1, pairs);
    Tell(mConnection, mMixer, InputGain(0), GainWord(0));
    Tell(mConnection, mMixer, CrosspointOn(0, 4), Byte(1));
    Tell(mConnection, mMixer, CrosspointGain(0, 4), GainWord(0), 500);
    ASSERT_FALSE(Values(0).isEmpty());
    ASSERT_FALSE(Values(1).isEmpty());
    EXPECT_EQ(Values(0).last().toHex().toStdString(), GainWord(-1536).toHex().toStdString());
    EXPECT_EQ(Values(1).last().toHex().toStdString(), GainWord(-1536).toHex().toStdString());
    // The right input of the pair takes no message of its own: it is echoed and changes nothing.
    Tell(mConnection, mMixer, CrosspointGain(1, 4), GainWord(-2560), 300);
    EXPECT_EQ(Values(1).last().toHex().toStdString(), GainWord(-1536).toHex().toStdString());
}

TEST_F(MixingCoreTwoPrograms, ASceneRecordFadesAZoneOnTheTickAndMethodTenJumps)
{
    ASSERT_TRUE(Link("Mixer", ZoneGain(3), PARAMETER_BASE + 2));
    Tell(mConnection, mMixer, ZoneGain(3), GainWord(-6144));
    Tell(mConnection, mMixer, ZoneFadeLength(3), Word(50));
    QByteArray record = Status(mMixer);
    ASSERT_EQ(record.size(), 45923);
    EXPECT_EQ(WordAt(record, ZoneGainOffset(3)), UWORD(-6144));
    EXPECT_EQ(WordAt(record, ZoneGainOffset(3) + 2), 50);

    // A fresh unit's recall filter protects everything: method 14 leaves the zone alone.
    record[ZoneGainOffset(3)] = 0;
    record[ZoneGainOffset(3) + 1] = 0;
    {
        cSyscallMessagesPollLocker lock;
        mProbe->ClearReceived();
    }
    Tell(mConnection, mMixer, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, record, 400);
    EXPECT_TRUE(Values(2).isEmpty());

    // Current settings whose filter leaves zone levels open, as a show restore gives them.
    UWORD scenes = 0;
    ASSERT_TRUE(Find("Unit Scene Manager", mConnection, scenes));
    {
        auto current = std::make_unique<cUnitScene>();
        for (auto& zone : current->mSceneSafesOrRecallFilter.mMixes)
            zone.mFlags[sMixSceneSafeRecallFilter::LEVEL] = false;
        cSyscallMessagesPollLocker lock;
        cSceneUploaderDownloader uploader(*current);
        uploader.SetSourceHandle(mProbe->GetHandle());
        uploader.SendScene(mConnection, scenes, CURRENT_SETTINGS_SCENE_NUMBER);
    }
    TickUntil([] { return false; }, 1000000, 500);

    // Method 14: the zone's gain rises to 0 dB in steps announced by the tick.
    {
        cSyscallMessagesPollLocker lock;
        mProbe->ClearReceived();
    }
    Tell(mConnection, mMixer, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, record, 50);
    TickUntil([&] { return !Values(2).isEmpty() && Values(2).last() == GainWord(0); }, 1000000, 5000);
    QList<QByteArray> const steps = Values(2);
    ASSERT_GE(steps.size(), 4) << "announced step by step";
    EXPECT_EQ(steps.last().toHex().toStdString(), GainWord(0).toHex().toStdString());
    for (int k = 1; k < steps.size(); ++k)
        EXPECT_GT(WordAt(steps[k], 0), WordAt(steps[k - 1], 0)) << "rising, step " << k;

    // Method 10 with -10 dB: at once, one announcement.
    {
        cSyscallMessagesPollLocker lock;
        mProbe->ClearReceived();
    }
    record[ZoneGainOffset(3)] = char(UWORD(-2560) >> 8);
    record[ZoneGainOffset(3) + 1] = char(UWORD(-2560) & 0xFF);
    Tell(mConnection, mMixer, M_ALL_SET_CURRENT_STORE, record, 400);
    ASSERT_EQ(Values(2).size(), 1);
    EXPECT_EQ(Values(2).last().toHex().toStdString(), GainWord(-2560).toHex().toStdString());
}

TEST_F(MixingCoreTwoPrograms, APatchOfASourceTheUnitDoesNotHaveIsEchoedAndReadsBackAsNoSource)
{
    {
        cSyscallMessagesPollLocker lock;
        mWatcher = new cRecordingNetObject("Patch Watcher", 1);
    }
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand("127.0.0.1/Channel Mapper", PARAMETER_BASE, "Patch Watcher", PARAMETER_BASE, true), true);
    ASSERT_TRUE(TickUntil([] { return !gSystemBuilder->IsBusy(); }, 1000000, 10000));
    QByteArray table = Status(mMapper).mid(4, 3 * INPUTS);
    ASSERT_EQ(table.size(), 3 * INPUTS);
    // Input channel 1 from playback 9: the unit plays back on four.
    table[3] = 4;
    table[4] = 0;
    table[5] = 9;
    {
        cSyscallMessagesPollLocker lock;
        mWatcher->ClearReceived();
    }
    Tell(mConnection, mMapper, PARAMETER_BASE, table, 400);
    QByteArray echoed;
    {
        cSyscallMessagesPollLocker lock;
        auto const r = mWatcher->ReceivedWithMethod(PARAMETER_BASE);
        if (!r.isEmpty())
            echoed = r.last().data;
    }
    EXPECT_EQ(echoed.mid(3, 3).toHex().toStdString(), "040009") << "the request is passed on as it came";
    EXPECT_EQ(Status(mMapper).mid(4 + 3, 3).toHex().toStdString(), "010000") << "stored as no source";
}

TEST_F(MixingCoreTwoPrograms, APriorityInputDucksTheOtherInputsOfItsZoneByItsDepth)
{
    ASSERT_TRUE(Link("Mixer", ResultGain(2, 0), PARAMETER_BASE + 3));
    Tell(mConnection, mMixer, InputGain(2), GainWord(0));
    Tell(mConnection, mMixer, CrosspointOn(2, 0), Byte(1));
    Tell(mConnection, mMixer, CrosspointGain(2, 0), GainWord(0));
    Tell(mConnection, mDucker, UWORD(4160 + 5), GainWord(5120));   // depth of input 5: 20 dB
    Tell(mConnection, mDucker, UWORD(4288 + 0), Byte(5));          // input 5 is zone 0's first priority
    ASSERT_EQ(Values(3).last().toHex().toStdString(), GainWord(0).toHex().toStdString());

    // A level above the threshold on input 5.
    {
        cSyscallMessagesPollLocker lock;
        mProbe->ClearReceived();
    }
    QByteArray level(2, '\0');
    Tell(mConnection, mDucker, UWORD(256 + 5), level, 300);
    ASSERT_FALSE(Values(3).isEmpty());
    EXPECT_EQ(Values(3).first().toHex().toStdString(), GainWord(-5120).toHex().toStdString());
}

TEST_F(MixingCoreTwoPrograms, SettingsComeBackAfterARestartAndWorkingStateDoesNot)
{
    // Patch: input channel 2 from local input 4; polarity of local output 3; mixer gains and a
    // group; an input pair; a ducker threshold and a priority input.
    QByteArray table = Status(mMapper).mid(4, 3 * INPUTS);
    table[6] = 0;
    table[7] = 0;
    table[8] = 4;
    Tell(mConnection, mMapper, PARAMETER_BASE, table);
    Tell(mConnection, mPolarity, UWORD(PARAMETER_BASE + 2), Byte(1));
    Tell(mConnection, mMixer, CrosspointGain(6, 7), GainWord(-768));
    Tell(mConnection, mMixer, GroupGain(5), GainWord(-1536));
    Tell(mConnection, mMixer, InputGroupAssign(6, 5), Byte(1));
    QByteArray pairs(INPUTS / 2, '\0');
    pairs[5] = 1;
    Tell(mConnection, mConfiguration, PARAMETER_BASE + 1, pairs);
    Tell(mConnection, mDucker, UWORD(4096 + 9), GainWord(-6144 + 4608));   // threshold -24 dB
    Tell(mConnection, mDucker, UWORD(4288 + 1), Byte(9));
    Tell(mConnection, mDucker, UWORD(256 + 9), QByteArray(2, '\0'), 300);   // ducking now
    QByteArray const mixer = Status(mMixer);
    QByteArray const mapper = Status(mMapper);
    QByteArray const polarity = Status(mPolarity);
    QByteArray const ducker = Status(mDucker);
    ASSERT_EQ(mixer.size(), 45923);

    Restart();
    EXPECT_EQ(Status(mMapper).toHex().toStdString(), mapper.toHex().toStdString());
    EXPECT_EQ(Status(mPolarity).toHex().toStdString(), polarity.toHex().toStdString());
    EXPECT_EQ(Status(mMixer).toHex().toStdString(), mixer.toHex().toStdString());
    EXPECT_EQ(Status(mDucker).toHex().toStdString(), ducker.toHex().toStdString());
    EXPECT_EQ(Synced("Mixer Configuration", PARAMETER_BASE + 1, 4).toHex().toStdString(), pairs.toHex().toStdString());
    // The ducking itself is not kept: zone 1 starts undocked.
    EXPECT_EQ(Synced("Multi Priority Ducker", UWORD(4416 + 1), 5).toHex().toStdString(), "0000");
}

TEST_F(MixingCoreTwoPrograms, AStreamOfFaderAndBalanceChangesIsAnnouncedInOrderAndEndsAsTheSameChangesOneAtATime)
{
    // Watched: input 1's fader as the mixer passes it on, input 1's total (which the unit's
    // own followers take), zone 1's balance, and the results of inputs 0..3 into zones 0 and 1.
    std::vector<std::pair<char const*, UWORD>> sources{
        {"Mixer", InputGain(1)}, {"Mixer", InputTotal(1)}, {"Mixer", ZoneBalance(1)}};
    for (int i = 0; i < 4; ++i)
        for (int z = 0; z < 2; ++z)
            sources.push_back({"Mixer", ResultGain(i, z)});
    Watch(sources);
    std::vector<sChange> setup;
    for (int i = 0; i < 4; ++i) {
        setup.push_back({mMixer, InputMute(i), Byte(0)});
        setup.push_back({mMixer, InputGain(i), GainWord(-12800)});
        for (int z = 0; z < 2; ++z)
            setup.push_back({mMixer, CrosspointOn(i, z), Byte(1)});
    }
    OneAtATime(setup);

    // Faders, crosspoint gains and a balance, each kind over and over.
    std::vector<sChange> changes;
    std::vector<QByteArray> fader, balance;
    for (int n = 0; n < 200; ++n) {
        QByteArray const gain = GainWord(SWORD(-256 * (n % 40)));
        changes.push_back({mMixer, InputGain(n % 4), gain});
        if (n % 4 == 1)
            fader.push_back(gain);
        changes.push_back({mMixer, CrosspointGain(n % 4, n % 2), GainWord(SWORD(-128 * (n % 7)))});
        if (n % 5 == 0) {
            changes.push_back({mMixer, ZoneBalance(1), Word(UWORD(n % 75))});
            balance.push_back(Word(UWORD(n % 75)));
        }
    }
    ClearWatched();
    Stream(changes);
    EXPECT_EQ(Hex(Watched(0)), Hex(fader)) << "every fader value passed on, in order";
    EXPECT_EQ(Hex(Watched(1)), Hex(fader)) << "every total announced, in order";
    EXPECT_EQ(Hex(Watched(2)), Hex(balance)) << "every balance passed on, in order";
    QByteArray const streamed = Status(mMixer);
    std::vector<UWORD> streamedResults;
    for (UWORD n = 3; n < sources.size(); ++n)
        streamedResults.push_back(WatchedValue(n));

    OneAtATime(setup);
    OneAtATime(changes);
    EXPECT_EQ(Status(mMixer).toHex().toStdString(), streamed.toHex().toStdString());
    for (UWORD n = 3; n < sources.size(); ++n)
        EXPECT_EQ(WatchedValue(n), streamedResults[n - 3]) << "result " << n - 3;
}

TEST_F(MixingCoreTwoPrograms, AStreamLongerThanTheUnitQueuesAtATimeIsTakenWholeAndInOrder)
{
    // More changes than the unit lets wait at a time: the rest waits in the connection, and
    // every one still arrives, in order.
    Watch({{"Mixer", InputGain(2)}, {"Mixer", ResultGain(2, 0)}});
    OneAtATime({{mMixer, InputMute(2), Byte(0)}, {mMixer, CrosspointOn(2, 0), Byte(1)},
                {mMixer, CrosspointGain(2, 0), GainWord(0)}});
    ClearWatched();
    std::vector<sChange> changes;
    std::vector<QByteArray> sent;
    for (int n = 0; n < 30000; ++n) {
        QByteArray const gain = GainWord(SWORD(-(n % 6000)));
        changes.push_back({mMixer, InputGain(2), gain});
        sent.push_back(gain);
    }
    Stream(changes);
    std::vector<QByteArray> const passedOn = Watched(0);
    ASSERT_EQ(passedOn.size(), sent.size());
    EXPECT_TRUE(passedOn == sent) << "in the order sent";
    EXPECT_EQ(WatchedValue(1), GainToUWORD(SWORD(-(29999 % 6000))));
}

TEST_F(MixingCoreTwoPrograms, AStereoPairingInAStreamHoldsForTheChangesBehindItAndNotBeforeIt)
{
    Watch({{"Mixer", ResultGain(0, 4)}, {"Mixer", ResultGain(1, 4)}});
    std::vector<sChange> setup;
    for (int i = 0; i < 2; ++i) {
        setup.push_back({mMixer, InputMute(i), Byte(0)});
        setup.push_back({mMixer, InputGain(i), GainWord(0)});
        setup.push_back({mMixer, CrosspointOn(i, 4), Byte(1)});
    }
    OneAtATime(setup);
    ClearWatched();
    QByteArray pairs(INPUTS / 2, '\0');
    pairs[0] = 1;
    Stream({
        {mMixer, CrosspointGain(1, 4), GainWord(-2560)},   // input 2 on its own: taken
        {mMixer, CrosspointGain(0, 4), GainWord(-1280)},
        {mConfiguration, UWORD(PARAMETER_BASE + 1), pairs},
        {mMixer, CrosspointGain(1, 4), GainWord(-5120)},   // the right input of a pair: refused
        {mMixer, CrosspointGain(0, 4), GainWord(-768)},    // the pair's left input sets both
    });
    std::vector<std::string> const right = Hex(Watched(1));
    EXPECT_NE(std::find(right.begin(), right.end(), GainWord(-2560).toHex().toStdString()), right.end())
        << "the change before the pairing took effect";
    EXPECT_EQ(std::find(right.begin(), right.end(), GainWord(-5120 - 1536).toHex().toStdString()), right.end())
        << "the right input's own change after the pairing did not";
    // A stereo input into a mono zone: each side 6 dB down.
    EXPECT_EQ(WatchedValue(0), GainToUWORD(-768 - 1536));
    EXPECT_EQ(WatchedValue(1), GainToUWORD(-768 - 1536));
}

} // namespace

}  // namespace test_mixing_core_two_programs
