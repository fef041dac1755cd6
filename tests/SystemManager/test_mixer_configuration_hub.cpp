// The mixer configuration hub against the unit's own "Mixer Configuration" object (a ZRX-16's,
// stored in a temporary non-volatile file): the hub reads the unit's configuration, the
// user's edits reach the unit's object and the hub follows the unit's report; bad indexes and
// short lists are ignored and logged.
#include "OfflineUnit.h"
#include "SyscallFixture.h"
#include "TempHome.h"
#include "Common/FileLocations.h"
#include "Common/MixerConfigurationFile.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "SystemManager/SystemManagerMixerConfigurationDiscovery.h"
#include "UnitFirmware/Core/Mixing/MixerConfigurationNonVolatile.h"

#include <QCoreApplication>
#include "MixerConfigurationSides.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace test_mixer_configuration_hub {

namespace {

using nMixerConfigurationSides::N;
using nMixerConfigurationSides::M;

class cMixerConfigurationHubTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        mStorage.reset(new cNonVolatileStorageManager(mDir.filePath("nv.bin"), 4096, true, false));
        cSyscallMessagesPollLocker lock;
        mUnit = new cMixerConfigurationNonVolatile(*mStorage, &mUnitSide, N, M, M);
        mUnitSide.mConfig = mUnit;
        // The unit's stored state: six zones, zones 0 and 1 with two ways each, inputs 5 and 6
        // joined (pair 2).
        mUnit->SetNumberOfZones(6);
        mUnit->SetXOverWays(0, 2);
        mUnit->SetXOverWays(1, 2);
        mUnit->SetInputStereoPair(2, true);
    }
    void TearDown() override
    {
        mHub.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        {
            cSyscallMessagesPollLocker lock;
            delete mUnit;
        }
        mStorage.reset();
        cSyscallFixture::TearDown();
    }
    static void ProcessQueued()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Deliveries both ways until nothing moves (bounded).
    static void Settle()
    {
        for (int i = 0; i < 4; ++i) {
            Pump();
            ProcessQueued();
        }
    }
    // The next action tick flushes what the send hub holds; the unit's report comes back.
    static void Flush()
    {
        Tick();
        ProcessQueued();
        Settle();
    }
    // A zones report as the unit's object would send it to the receive hub.
    void ReportZones(QByteArray const& data)
    {
        {
            cSyscallMessagesPollLocker lock;
            cTWNetMessage m(static_cast<UWORD>(data.size()));
            m.mConnectionId = LOCAL_CONNECTION_ID;
            m.mDestination = mHub->ReceiveHub()->GetHandle();
            m.mSource = mUnit->GetHandle();
            m.mMethod = MIXER_CONFIGURATION_ZONES_METHOD;
            if (!data.isEmpty())
                memcpy(m.GetDataBuffer(), data.constData(), size_t(data.size()));
            SyscallSendMessage(m);
        }
        Settle();
    }
    void MakeHub()
    {
        mHub.reset(new cSystemManagerMixerConfigurationDiscovery(mOwner));
        ASSERT_TRUE(PumpUntilLinked());
        Settle();
    }

    QTemporaryDir mDir;
    std::unique_ptr<cNonVolatileStorageManager> mStorage;
    cUnitSide mUnitSide;
    cMixerConfigurationNonVolatile* mUnit = nullptr;
    cOwnerRecorder mOwner;
    std::unique_ptr<cSystemManagerMixerConfigurationDiscovery> mHub;
};

QList<int> Ways(std::initializer_list<int> head)
{
    QList<int> ways(head);
    while (ways.size() < M)
        ways << 0;
    return ways;
}

QList<bool> Pairs(std::initializer_list<int> stereoPairs, int count)
{
    QList<bool> flags;
    for (int p = 0; p < count; ++p)
        flags << false;
    for (int p : stereoPairs)
        flags[p] = true;
    return flags;
}

TEST_F(cMixerConfigurationHubTest, ReadsTheUnitsConfigurationAndDerivesTheCrossoverMixes)
{
    MakeHub();
    EXPECT_EQ(mHub->ReceiveHub()->TargetPath(), QString("Mixer Configuration"));
    EXPECT_EQ(mHub->NumberOfZones(), 6);
    EXPECT_EQ(mHub->GetZonesXOverConfig(), Ways({2, 2}));
    EXPECT_EQ(mHub->GetInputsStereoConfig(), Pairs({2}, N / 2));
    EXPECT_EQ(mHub->GetZonesStereoConfig(), Pairs({}, M / 2));
    EXPECT_EQ(mOwner.mInputCalls, QStringList({"2:1"}));
    EXPECT_EQ(mOwner.mZoneCalls, QStringList({"0:1"}));
    EXPECT_EQ(mOwner.mMonitorClears, 1);

    // Zone mixes 0..5, then zone 0's ways on 6, 7 and zone 1's on 8, 9.
    EXPECT_EQ(mHub->GetMixNumberForXOver(0, 0), 6);
    EXPECT_EQ(mHub->GetMixNumberForXOver(0, 1), 7);
    EXPECT_EQ(mHub->GetMixNumberForXOver(1, 1), 9);
    EXPECT_EQ(mHub->GetMixNumberForXOver(0, 2), M);   // no third way
    EXPECT_EQ(mHub->GetMixNumberForXOver(2, 0), M);   // zone without ways
    int zone = -1, way = -1;
    EXPECT_TRUE(mHub->isZoneXOverWay(8, &zone, &way));
    EXPECT_EQ(zone, 1);
    EXPECT_EQ(way, 0);
    EXPECT_FALSE(mHub->isZoneXOverWay(3, nullptr, nullptr));
    EXPECT_EQ(mHub->NumberOfSpareChannels(), M - 10);
    EXPECT_TRUE(mHub->IsInputStereoLeft(4));
    EXPECT_TRUE(mHub->IsInputStereoRight(5));
    EXPECT_FALSE(mHub->IsInputStereoRight(4));
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();

    // "Mixer.cfg" written from what the hub holds.
    QString const path = mDir.filePath("Mixer.cfg");
    ASSERT_TRUE(mHub->WriteConfig(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("MixerConfigV1\nmmSmmmmm\nmmmmmmmm\n6\n2200000000000000\n"));

    // A place that cannot take the file: reported, so that a save stops there.
    EXPECT_FALSE(mHub->WriteConfig(mDir.filePath("no-such-folder/Mixer.cfg")));
    EXPECT_TRUE(mLog.HasError("for the mixer configuration"));
}

// The user's edits go by the send hub to the unit's object; only the unit's report changes
// what the hub holds.
TEST_F(cMixerConfigurationHubTest, EditsReachTheUnitAndTheHubFollowsItsReport)
{
    MakeHub();
    mOwner.mInputCalls.clear();
    mOwner.mZoneCalls.clear();

    mHub->SetInputsStereoConfig(Pairs({2, 5}, N / 2));
    EXPECT_FALSE(mHub->IsInputStereoPair(5));   // not before the unit reports
    Flush();
    EXPECT_TRUE(mUnit->IsInputStereoPair(5));
    EXPECT_TRUE(mHub->IsInputStereoPair(5));
    EXPECT_EQ(mOwner.mInputCalls, QStringList({"5:1"}));   // only the pair that changed

    // Eight zones, zones 0 and 1 a stereo pair whose left zone has 3 ways.
    EXPECT_TRUE(mHub->SetZonesConfig(8, Pairs({0}, M / 2), Ways({3}), false));
    EXPECT_TRUE(mOwner.mBusy);
    EXPECT_EQ(mHub->NumberOfZones(), 6);
    Flush();
    EXPECT_EQ(mUnit->GetNumberOfZones(), 8);
    EXPECT_EQ(mUnit->GetXOverWays(0), 3);
    EXPECT_EQ(mUnit->GetXOverWays(1), 3);
    EXPECT_TRUE(mUnit->IsZoneStereoPair(0));
    EXPECT_EQ(mHub->NumberOfZones(), 8);
    EXPECT_EQ(mHub->GetZonesXOverConfig(), Ways({3, 3}));
    EXPECT_TRUE(mHub->IsZoneStereoLeft(0));
    EXPECT_TRUE(mHub->IsZoneStereoRight(1));
    EXPECT_EQ(mOwner.mZoneCalls, QStringList({"6:1"}));
    EXPECT_FALSE(mOwner.mBusy);
    // The right zone's ways on the three mixes after the left zone's.
    EXPECT_EQ(mHub->GetMixNumberForXOver(0, 0), 8);
    EXPECT_EQ(mHub->GetMixNumberForXOver(1, 0), 11);
    EXPECT_EQ(mHub->GetMixNumberForXOver(1, 2), 13);
    EXPECT_EQ(mHub->NumberOfSpareChannels(), M - 14);

    // The held values again: nothing sent, not busy. A stereo flag alone: sent, not busy.
    mOwner.mBusyCalls = 0;
    EXPECT_FALSE(mHub->SetZonesConfig(8, Pairs({0}, M / 2), Ways({3, 3}), false));
    EXPECT_TRUE(mHub->SetZonesConfig(8, Pairs({0, 3}, M / 2), Ways({3, 3}), false));
    EXPECT_EQ(mOwner.mBusyCalls, 0);
    Flush();
    EXPECT_TRUE(mUnit->IsZoneStereoPair(3));
    EXPECT_TRUE(mHub->IsZoneStereoPair(3));
    EXPECT_EQ(mOwner.mZoneCalls.last(), QString("8:0"));
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
}

// Out-of-range indexes and short or oversized lists (as QML may pass them) are logged and
// ignored: nothing reaches the unit and nothing held changes.
TEST_F(cMixerConfigurationHubTest, BadIndexesAndListsAreIgnoredAndLogged)
{
    MakeHub();
    mOwner.mInputCalls.clear();
    mOwner.mZoneCalls.clear();

    struct sCase {
        char const* what;
        int zones;
        QList<bool> stereo;
        QList<int> ways;
        char const* error;
    };
    sCase const cases[] = {
        {"short stereo list", 4, Pairs({}, 3), Ways({}), "stereo flags"},
        {"short ways list", 4, Pairs({}, M / 2), QList<int>({1, 2}), "stereo flags"},
        {"empty lists", 4, {}, {}, "stereo flags"},
        {"too many zones", M + 1, Pairs({}, M / 2), Ways({}), "zones on a unit"},
        {"negative zones", -1, Pairs({}, M / 2), Ways({}), "zones on a unit"},
        {"negative ways", 4, Pairs({}, M / 2), Ways({-1}), "crossover ways"},
        {"ways past a byte", 4, Pairs({}, M / 2), Ways({256}), "crossover ways"},
        {"ways that do not fit", 10, Pairs({}, M / 2), Ways({4, 3}), "mixes"},
        {"a stereo pair's ways that do not fit", 10, Pairs({0}, M / 2), Ways({4}), "mixes"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        EXPECT_FALSE(mHub->SetZonesConfig(c.zones, c.stereo, c.ways, false));
        EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join("\n").toStdString();
        EXPECT_FALSE(mOwner.mBusy);
    }
    Flush();
    EXPECT_EQ(mUnit->GetNumberOfZones(), 6);
    EXPECT_EQ(mHub->NumberOfZones(), 6);
    EXPECT_TRUE(mOwner.mZoneCalls.isEmpty());

    // Longer lists than the unit's: the extra entries are ignored.
    mLog.Clear();
    QList<bool> longInputs = Pairs({0}, N / 2 + 3);
    longInputs[N / 2 + 1] = true;
    mHub->SetInputsStereoConfig(longInputs);
    EXPECT_TRUE(mLog.HasError("extra flags are ignored"));
    Flush();
    EXPECT_TRUE(mHub->IsInputStereoPair(0));
    EXPECT_FALSE(mHub->IsInputStereoPair(2));   // missing from the given list: mono

    // Queries outside the lists answer false / 0 / M, with a log entry.
    mLog.Clear();
    EXPECT_FALSE(mHub->IsInputStereoPair(-1));
    EXPECT_FALSE(mHub->IsInputStereoPair(N / 2));
    EXPECT_FALSE(mHub->IsZoneStereoPair(M / 2));
    EXPECT_FALSE(mHub->IsZoneStereoRight(-1));
    EXPECT_EQ(mHub->GetZoneXOvers(M), 0);
    EXPECT_EQ(mHub->GetMixNumberForXOver(-1, 0), M);
    EXPECT_EQ(mHub->GetMixNumberForXOver(0, -1), M);
    EXPECT_EQ(mHub->GetMixNumberForXOver(M + 5, 0), M);
    EXPECT_FALSE(mHub->isZoneXOverWay(M, nullptr, nullptr));
    EXPECT_FALSE(mHub->isZoneXOverWay(-1, nullptr, nullptr));
    mOwner.mInputCalls.clear();
    mHub->InputStereoPairChangedSlot(N);
    EXPECT_TRUE(mOwner.mInputCalls.isEmpty());
    EXPECT_GE(mLog.Errors().size(), 10);
}

// A malformed report (too short, or more zones than the unit has mixes) never reads or
// writes outside the hub's lists.
TEST_F(cMixerConfigurationHubTest, MalformedZoneReportsAreLoggedAndContained)
{
    MakeHub();
    mOwner.mZoneCalls.clear();
    ReportZones(QByteArray::fromHex("0301"));
    EXPECT_TRUE(mLog.HasError("Zone report of 2 bytes ignored"));
    EXPECT_TRUE(mOwner.mZoneCalls.isEmpty());
    EXPECT_EQ(mHub->NumberOfZones(), 6);

    // 200 zones, every zone 9 ways, every pair stereo.
    QByteArray big(1 + M + M / 2 + 1, char(1));
    big[0] = char(200);
    for (int z = 0; z < M; ++z)
        big[1 + z] = char(9);
    ReportZones(big);
    EXPECT_TRUE(mLog.HasError("Zone report of 200 zones"));
    EXPECT_EQ(mHub->NumberOfZones(), M);
    EXPECT_EQ(mHub->GetMixNumberForXOver(M - 1, 8), M);
    EXPECT_FALSE(mHub->isZoneXOverWay(M - 1, nullptr, nullptr));
    EXPECT_EQ(mOwner.mZoneCalls, QStringList({"6:1"}));
}

// A "Mixer.cfg" is fitted to the unit before it is sent: more zones than mixes become M zones
// without ways; a file that cannot be opened changes nothing.
TEST_F(cMixerConfigurationHubTest, RestoreSendsTheFittedFileConfiguration)
{
    MakeHub();
    QString const path = mDir.filePath("Mixer.cfg");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("MixerConfigV1\nSmmmmmmm\nmmmmmmmm\n17\n2200000000000000\n");
    }
    bool wait = false;
    ASSERT_TRUE(mHub->RestoreConfig(path, wait));
    EXPECT_TRUE(wait);
    EXPECT_FALSE(mOwner.mBusy);   // a restore does not set the busy state
    Flush();
    EXPECT_EQ(mUnit->GetNumberOfZones(), M);
    EXPECT_EQ(mHub->NumberOfZones(), M);
    EXPECT_EQ(mHub->GetZonesXOverConfig(), Ways({}));
    EXPECT_TRUE(mHub->IsInputStereoPair(0));
    EXPECT_FALSE(mHub->IsInputStereoPair(2));

    wait = false;
    EXPECT_FALSE(mHub->RestoreConfig(mDir.filePath("missing.cfg"), wait));
    EXPECT_TRUE(mLog.HasError("Unable to open path for config restore"));
    EXPECT_FALSE(wait);
}

// The same against the unit's object inside a whole offline ZRX-64 (64 inputs and mixes, 52
// zones at first): the unit saves its current settings before it takes a new zone layout.
class cMixerConfigurationHubOfflineUnitTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cTempHome::Path();
        cFileLocations::ConfigureForUnitType(nZRXUnitType::ZRX_64_BRINDLET);
        cSyscallFixture::SetUp();
        mUnit = nOfflineUnit::Build(nZRXUnitType::ZRX_64_BRINDLET);
        mOwner.mInputs = 64;
        mOwner.mMixes = 64;
    }
    void TearDown() override
    {
        mHub.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        nOfflineUnit::TearDown(mUnit);
        cSyscallFixture::TearDown();
    }
    // Ticks and deliveries until done() holds (bounded).
    template <typename F> static bool RunUntil(F done)
    {
        for (int i = 0; i < 200 && !done(); ++i) {
            Tick();
            for (int k = 0; k < 3; ++k) {
                Pump();
                QCoreApplication::processEvents();
            }
        }
        return done();
    }
    cVBBox* mUnit = nullptr;
    cOwnerRecorder mOwner;
    std::unique_ptr<cSystemManagerMixerConfigurationDiscovery> mHub;
};

TEST_F(cMixerConfigurationHubOfflineUnitTest, ReadsAndEditsTheOfflineUnitsConfiguration)
{
    mHub.reset(new cSystemManagerMixerConfigurationDiscovery(mOwner));
    ASSERT_TRUE(PumpUntilLinked());
    ASSERT_TRUE(RunUntil([&] { return !mOwner.mZoneCalls.isEmpty(); }));
    EXPECT_EQ(mHub->NumberOfZones(), 52);
    EXPECT_EQ(mHub->NumberOfSpareChannels(), 12);

    // Zone 0 split into 2 ways, inputs 1 and 2 joined.
    QList<int> ways = mHub->GetZonesXOverConfig();
    ASSERT_EQ(ways.size(), 64);
    ways[0] = 2;
    mHub->SetInputsStereoConfig({true});
    EXPECT_TRUE(mHub->SetZonesConfig(52, mHub->GetZonesStereoConfig(), ways, false));
    EXPECT_TRUE(mOwner.mBusy);
    ASSERT_TRUE(RunUntil([&] { return mHub->GetZoneXOvers(0) == 2 && mHub->IsInputStereoPair(0); }));
    EXPECT_FALSE(mOwner.mBusy);
    EXPECT_EQ(mHub->GetMixNumberForXOver(0, 1), 53);
    EXPECT_EQ(mHub->NumberOfSpareChannels(), 10);
    EXPECT_EQ(mOwner.mInputCalls, QStringList({"0:1"}));

    // An index from outside the unit's lists changes nothing.
    EXPECT_FALSE(mHub->SetZonesConfig(52, mHub->GetZonesStereoConfig(), ways.mid(0, 63), false));
    EXPECT_TRUE(mLog.HasError("Zone configuration ignored"));
}

} // namespace

}  // namespace test_mixer_configuration_hub
