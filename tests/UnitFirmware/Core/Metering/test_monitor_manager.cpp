// "Monitor Manager" over a real channel mapper and input, mix and monitor processors whose
// DSP commands the test records: the click-free switch of the tap point (three ticks muted,
// the monitor inputs and listen points switched on the fourth with the level), every tap
// point on inputs and zones with the words written or the refusal, the level and mute
// (kept at zero until a pending switch is done), refused messages, and level and mute found
// again after a restart of the store and of a whole offline unit, the tap point not.
#include "OfflineUnitFixture.h"
#include "RecordingMixerEngine.h"
#include "RecordingNetObject.h"
#include "SyncAnswer.h"
#include "SyscallFixture.h"
#include "TempHome.h"

#include "Common/FileLocations.h"
#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/ExpansionModuleType.h"
#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Metering/MonitorManager.h"
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace test_monitor_manager {

namespace {

using cManager = cMonitorManager;
using namespace nMonitor;

constexpr UWORD LEVEL_ADDRESS = 12;   // utility channel 0, offset 12
constexpr UWORD CONSTANTS = 0xE000;

QByteArray Word(UWORD w)
{
    QByteArray b(2, '\0');
    b[0] = char(w >> 8);
    b[1] = char(w & 0xFF);
    return b;
}

QByteArray Point(int point, int type, int first, int second)
{
    QByteArray b;
    for (int v : {point, type, first, second})
        b.append(char(v));
    return b;
}

ULONG LevelWord(GAIN level) { return ULONG(COEFF_LOOKUP.GetCoeffS1d23(level)) & ~0xFu; }

// Where the monitor processor's inputs come from: its left inputs 0, 1, 16 and right inputs
// 2, 3, 24 (map 2480 on) always move together.
struct sMonitorRoute {
    int leftPort, leftAddress, rightPort, rightAddress, mute;
    bool operator==(sMonitorRoute const& o) const
    {
        return leftPort == o.leftPort && leftAddress == o.leftAddress && rightPort == o.rightPort &&
               rightAddress == o.rightAddress && mute == o.mute;
    }
};
std::ostream& operator<<(std::ostream& out, sMonitorRoute const& r)
{
    return out << "{" << r.leftPort << "/" << r.leftAddress << ", " << r.rightPort << "/" << r.rightAddress
               << (r.mute ? ", muted}" : "}");
}
sMonitorRoute const SILENCE = {0, 0, 0, 0, 1};
sMonitorRoute const INPUT_LISTENS = {1, 96, 1, 224, 0};
sMonitorRoute const MIX_LISTENS = {2, 64, 2, 192, 0};

// One listen write: processor, constants index, word.
struct sListen {
    eFPGAProcessors processor;
    int index;
    ULONG word;
    bool operator==(sListen const& o) const { return processor == o.processor && index == o.index && word == o.word; }
};
std::ostream& operator<<(std::ostream& out, sListen const& l)
{
    return out << "{" << int(l.processor) << " [" << l.index << "] = " << l.word << "}";
}
// The four writes of a listen: units 0 and 1, then points 0 and 1.
std::vector<sListen> Listen(bool zone, ULONG first, ULONG second, ULONG point)
{
    eFPGAProcessors const p = zone ? FDSP_MIX_PROCESSOR : FDSP_INPUT_PROCESSOR;
    int const units = zone ? 26 : 35;
    int const points = zone ? 22 : 31;
    return {{p, units, first}, {p, units + 1, second}, {p, points, point}, {p, points + 1, point}};
}

class MonitorManagerTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        mConfiguration = std::make_unique<cMixerConfiguration>(64, 64);
        mConfiguration->SetNumberOfZones(64);
        mInput = std::make_unique<cFPGAInputProc>(&mFDSP);
        mMix = std::make_unique<cFPGAMixProcManager>(&mFDSP);
        mMonitor = std::make_unique<cFPGAMonitorProc>(&mFDSP);
        mPage = std::make_unique<cRecordingNetObject>("Monitor Page", 3);
        mDisplay = std::make_unique<cRecordingNetObject>("Monitor Display", 3);
        Build();
    }
    void TearDown() override
    {
        Destroy();
        mDisplay.reset();
        mPage.reset();
        mMonitor.reset();
        mMix.reset();
        mInput.reset();
        cSyscallFixture::TearDown();
    }
    void Destroy()
    {
        SyscallMessagesPollLock();
        mDriver.reset();
        mMapper.reset();
        SyscallMessagesPollUnLock();
        mStore.reset();
        Pump();
    }
    // (Re)builds store, channel mapper and monitor manager over the same file, as a restart
    // does; the page and the display link to every parameter.
    void Build()
    {
        Destroy();
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("nv.bin"), 0x200000, false, true);
        SyscallMessagesPollLock();
        mMapper = std::make_unique<cChannelMapper>(*mStore, *mConfiguration, nullptr, 64, 64, true,
                                                   EXPANSION_MODULE_AEC, false);
        Mark();
        mDriver = std::make_unique<cMonitorManagerDriver>(*mStore, mInput.get(), mMix.get(), nullptr, mMonitor.get(),
                                                          mMapper.get());
        SyscallMessagesPollUnLock();
        for (char const* to : {"Monitor Page", "Monitor Display"})
            for (UWORD p = 0; p < 3; ++p)
                gSystemBuilder->AddLinkCommandToList(
                    sParameterLinkingCommand("Monitor Manager", UWORD(PARAMETER_BASE + p), to, UWORD(PARAMETER_BASE + p)),
                    false);
        ASSERT_TRUE(PumpUntilLinked());
    }
    cManager& Manager() { return *mDriver->GetMonitorManager(); }
    void Send(UWORD parameter, QByteArray const& data)
    {
        mPage->ClearReceived();
        mDisplay->ClearReceived();
        mPage->Send(LOCAL_CONNECTION_ID, Manager().GetHandle(), UWORD(PARAMETER_BASE + parameter), data);
        Pump();
    }
    void Mark() { mMark = mFDSP.mCommands.size(); }
    // Level coefficients written since the mark (the mark stays).
    std::vector<ULONG> LevelWrites() const
    {
        std::vector<ULONG> out;
        for (size_t n = mMark; n < mFDSP.mCommands.size(); ++n)
            if (mFDSP.mCommands[n].mProcessor == FDSP_MONITOR_PROCESSOR && mFDSP.mCommands[n].mAddress == LEVEL_ADDRESS)
                out.push_back(mFDSP.mCommands[n].mWords.at(0));
        return out;
    }
    // Listen units and points written since the mark, in order.
    std::vector<sListen> ListenWrites() const
    {
        std::vector<sListen> out;
        for (size_t n = mMark; n < mFDSP.mCommands.size(); ++n) {
            sRecordedDSPCommand const& c = mFDSP.mCommands[n];
            int const index = int(c.mAddress) - CONSTANTS;
            if (c.mProcessor != FDSP_MONITOR_PROCESSOR && index >= 22 && index <= 36)
                out.push_back({c.mProcessor, index, c.mWords.at(0)});
        }
        return out;
    }
    // Every command since the mark.
    size_t Commands() const { return mFDSP.mCommands.size() - mMark; }
    sMonitorRoute Route() const
    {
        RouterStructures::sChannelMap const* map = mMapper->GetChannelMap();
        auto const left = map[2480];
        auto const right = map[2482];
        for (int i : {1, 16})
            EXPECT_TRUE(map[2480 + i].mSourcePort == left.mSourcePort &&
                        map[2480 + i].mSourceAddress == left.mSourceAddress && map[2480 + i].mMute == left.mMute);
        for (int i : {3, 24})
            EXPECT_TRUE(map[2480 + i].mSourcePort == right.mSourcePort &&
                        map[2480 + i].mSourceAddress == right.mSourceAddress && map[2480 + i].mMute == right.mMute);
        return {left.mSourcePort, left.mSourceAddress, right.mSourcePort, right.mSourceAddress, left.mMute};
    }
    // Runs a switch that a message began to its end.
    void Switch()
    {
        for (int t = 0; t < 4; ++t)
            Tick();
        ASSERT_EQ(Manager().GetPhase(), ULONG(cManager::PHASE_IDLE));
    }
    QByteArray Synced(UWORD parameter) { return SyncAnswer("Monitor Manager", "Monitor Asker", 3, parameter); }

    QTemporaryDir mDir;
    cRecordingFDSPDriver mFDSP;
    size_t mMark = 0;
    std::unique_ptr<cMixerConfiguration> mConfiguration;
    std::unique_ptr<cFPGAInputProc> mInput;
    std::unique_ptr<cFPGAMixProcManager> mMix;
    std::unique_ptr<cFPGAMonitorProc> mMonitor;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cChannelMapper> mMapper;
    std::unique_ptr<cMonitorManagerDriver> mDriver;
    std::unique_ptr<cRecordingNetObject> mPage;
    std::unique_ptr<cRecordingNetObject> mDisplay;
};

} // namespace

// The level goes to 0 with the message; for three ticks nothing else happens; on the fourth
// the channel mapper routes the input listens, the listen units and points are written, and
// then the level comes back.
TEST_F(MonitorManagerTest, TheSwitchIsMadeUnderThreeTicksOfMute)
{
    Send(cManager::MONITOR_LEVEL, Word(GainToUWORD(-1536)));
    EXPECT_EQ(Route(), SILENCE);
    Mark();

    Send(cManager::MONITOR_POINT, Point(MONITOR_COMP, 0, 9, 10));
    EXPECT_EQ(LevelWrites(), std::vector<ULONG>{0});
    EXPECT_EQ(mDisplay->ReceivedWithMethod(PARAMETER_BASE + cManager::MONITOR_POINT).value(0).data,
              Point(MONITOR_COMP, 0, 9, 10))
        << "passed on as it came";
    for (int t = 1; t <= 3; ++t) {
        SCOPED_TRACE(t);
        Mark();
        Tick();
        EXPECT_EQ(Commands(), 0u);
        EXPECT_EQ(Route(), SILENCE);
    }
    Mark();
    Tick();
    EXPECT_EQ(Route(), INPUT_LISTENS);
    // Channels 9 and 10: units 1 x 512 + 1 x 16 and 2 x 512 + 1 x 16.
    EXPECT_EQ(ListenWrites(), Listen(false, 528, 1040, 1376));
    EXPECT_EQ(LevelWrites(), std::vector<ULONG>{LevelWord(-1536)});
    ASSERT_FALSE(mFDSP.mCommands.empty());
    EXPECT_EQ(mFDSP.mCommands.back().mAddress, LEVEL_ADDRESS) << "the level comes back after the switch";
    Mark();
    for (int t = 0; t < 10; ++t)
        Tick();
    EXPECT_EQ(Commands(), 0u);
    EXPECT_EQ(Synced(cManager::MONITOR_POINT), Point(MONITOR_COMP, 0, 9, 10));
}

// A new point during the mute starts the count again, with the newest point.
TEST_F(MonitorManagerTest, ANewPointDuringTheMuteStartsAgain)
{
    Send(cManager::MONITOR_POINT, Point(MONITOR_TRIM, 0, 0, 1));
    Tick();
    Tick();
    Send(cManager::MONITOR_POINT, Point(MONITOR_FADER, 1, 4, 4));
    Mark();
    for (int t = 1; t <= 3; ++t)
        Tick();
    EXPECT_EQ(Commands(), 0u);
    EXPECT_EQ(Route(), SILENCE);
    Tick();
    EXPECT_EQ(Route(), MIX_LISTENS);
    EXPECT_EQ(ListenWrites(), Listen(true, 2048, 2048, 2464));
    EXPECT_EQ(LevelWrites(), std::vector<ULONG>{LevelWord(0)});
}

// Every tap point on an input channel and on a zone: the listen-point word, or "Invalid
// Monitor Select Type" (an input still switches to the input listens, a zone keeps the
// routing it had); either way the level comes back.
TEST_F(MonitorManagerTest, EveryTapPointOnInputsAndZones)
{
    constexpr long NO = -1;
    struct sCase {
        int point;
        long input;
        long zone;
    } const cases[] = {
        {MONITOR_PREAMP, 32, NO},          {MONITOR_TRIM, 96, NO},
        {MONITOR_GATE, 352, NO},           {MONITOR_GATE_SC_FILTER, 240, NO},
        {MONITOR_INSERT_RETURN_A, 368, 64}, {MONITOR_PEQ, 912, 608},
        {MONITOR_COMP, 1376, 2432},        {MONITOR_COMP_SC_FILTER, 1056, 2288},
        {MONITOR_INSERT_RETURN_B, 1392, NO}, {MONITOR_GEQ_PEQ, NO, 2128},
        {MONITOR_DELAY, 0, 0},             {MONITOR_AMM, 80, NO},
        {MONITOR_FADER, 80, 2464},         {MONITOR_LIMITER, NO, 2528},
    };
    for (sCase const& c : cases) {
        for (int type : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "point " << c.point << (type ? " on a zone" : " on an input"));
            // From silence each time.
            Send(cManager::MONITOR_POINT, QByteArray(1, '\0'));
            Switch();
            ASSERT_EQ(Route(), SILENCE);
            mLog.Clear();
            Mark();
            Send(cManager::MONITOR_POINT, Point(c.point, type, 62, 63));
            Switch();
            long const word = type ? c.zone : c.input;
            if (word == NO) {
                EXPECT_EQ(mLog.ErrorCount("Invalid Monitor Select Type"), 1);
                EXPECT_EQ(Route(), type ? SILENCE : INPUT_LISTENS);
                EXPECT_TRUE(ListenWrites().empty());
            } else {
                EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
                EXPECT_EQ(Route(), type ? MIX_LISTENS : INPUT_LISTENS);
                // Channels 62 and 63: 6 x 512 + 7 x 16 and 7 x 512 + 7 x 16.
                EXPECT_EQ(ListenWrites(), Listen(type == 1, 3184, 3696, ULONG(word)));
            }
            EXPECT_EQ(LevelWrites(), (std::vector<ULONG>{0, LevelWord(0)}));
        }
    }
}

TEST_F(MonitorManagerTest, PointsThatChangeNothingOrNameNoChannelKind)
{
    Send(cManager::MONITOR_POINT, Point(MONITOR_PEQ, 1, 2, 3));
    Switch();

    // The same four bytes again: no mute, nothing written.
    Mark();
    Send(cManager::MONITOR_POINT, Point(MONITOR_PEQ, 1, 2, 3));
    EXPECT_EQ(Manager().GetPhase(), ULONG(cManager::PHASE_IDLE));
    Switch();
    EXPECT_EQ(Commands(), 0u);

    // Point 20: kept with type 2 and channels 1 and 1, answered as its one byte; on the fourth
    // tick "Unknown Channel Type", the routing as it was, the level back.
    mLog.Clear();
    Mark();
    Send(cManager::MONITOR_POINT, Point(20, 0, 7, 7));
    EXPECT_EQ(Manager().GetSourcePoint(), 20u);
    EXPECT_EQ(Manager().GetChannelType(), 2u);
    EXPECT_EQ(Manager().GetFirstChannel(), 1);
    EXPECT_EQ(Manager().GetSecondChannel(), 1);
    Switch();
    EXPECT_EQ(mLog.ErrorCount("Unknown Channel Type"), 1);
    EXPECT_EQ(Route(), MIX_LISTENS);
    EXPECT_TRUE(ListenWrites().empty());
    EXPECT_EQ(LevelWrites(), (std::vector<ULONG>{0, LevelWord(0)}));
    EXPECT_EQ(Synced(cManager::MONITOR_POINT), QByteArray(1, char(20)));

    // A tap point on a channel kind the unit does not have: the same.
    mLog.Clear();
    Send(cManager::MONITOR_POINT, Point(MONITOR_FADER, 5, 0, 0));
    Switch();
    EXPECT_EQ(mLog.ErrorCount("Unknown Channel Type"), 1);
    EXPECT_EQ(Synced(cManager::MONITOR_POINT), Point(MONITOR_FADER, 5, 0, 0));

    // Off: silence.
    Send(cManager::MONITOR_POINT, QByteArray(1, '\0'));
    Switch();
    EXPECT_EQ(Route(), SILENCE);
    EXPECT_EQ(Synced(cManager::MONITOR_POINT), QByteArray(1, '\0'));
}

// Level and mute: written at once, kept, answered, and not passed on; off (gain word 0) or
// muted writes 0.
TEST_F(MonitorManagerTest, LevelAndMute)
{
    struct sCase {
        char const* what;
        int parameter;
        QByteArray data;
        ULONG coefficient;
    } const cases[] = {
        {"-12 dB", cManager::MONITOR_LEVEL, Word(GainToUWORD(-3072)), LevelWord(-3072)},
        {"muted", cManager::MONITOR_MUTE, QByteArray(1, '\1'), 0},
        {"a new level while muted", cManager::MONITOR_LEVEL, Word(GainToUWORD(512)), 0},
        {"unmuted", cManager::MONITOR_MUTE, QByteArray(1, '\0'), LevelWord(512)},
        {"off", cManager::MONITOR_LEVEL, Word(0), 0},
        {"+6 dB", cManager::MONITOR_LEVEL, Word(GainToUWORD(1536)), LevelWord(1536)},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        Mark();
        Send(UWORD(c.parameter), c.data);
        EXPECT_EQ(LevelWrites(), std::vector<ULONG>{c.coefficient});
        EXPECT_TRUE(mDisplay->Received().isEmpty()) << "not passed on";
    }
    EXPECT_EQ(Manager().GetLevel(), 1536);
    EXPECT_EQ(Synced(cManager::MONITOR_LEVEL), Word(GainToUWORD(1536)));
    EXPECT_EQ(Synced(cManager::MONITOR_MUTE), QByteArray(1, '\0'));
    Send(cManager::MONITOR_LEVEL, Word(0));
    EXPECT_EQ(Synced(cManager::MONITOR_LEVEL), Word(0));
}

// A level or mute change while a switch is pending is kept but the monitor stays silent:
// the new level comes with the switch, so that the old point is not heard again before it.
TEST_F(MonitorManagerTest, ALevelChangeDuringTheMuteWaitsForTheSwitch)
{
    Send(cManager::MONITOR_POINT, Point(MONITOR_GATE, 0, 3, 3));
    Tick();
    Mark();
    Send(cManager::MONITOR_LEVEL, Word(GainToUWORD(-768)));
    EXPECT_EQ(Manager().GetLevel(), -768);
    Send(cManager::MONITOR_MUTE, QByteArray(1, '\1'));
    Send(cManager::MONITOR_MUTE, QByteArray(1, '\0'));
    Tick();
    Tick();
    EXPECT_EQ(LevelWrites(), (std::vector<ULONG>{0, 0, 0}));
    Tick();
    EXPECT_EQ(Route(), INPUT_LISTENS);
    EXPECT_EQ(LevelWrites(), (std::vector<ULONG>{0, 0, 0, LevelWord(-768)}));

    // Muted during the mute: still silent after the switch.
    Send(cManager::MONITOR_POINT, Point(MONITOR_GATE, 0, 4, 4));
    Send(cManager::MONITOR_MUTE, QByteArray(1, '\1'));
    Mark();
    Switch();
    EXPECT_EQ(LevelWrites(), std::vector<ULONG>{0});
}

// Records too short for what they carry, and channels the processors do not have: nothing
// changes, nothing is written.
TEST_F(MonitorManagerTest, RefusedMessagesChangeNothing)
{
    Send(cManager::MONITOR_LEVEL, Word(GainToUWORD(-256)));
    Send(cManager::MONITOR_POINT, Point(MONITOR_PEQ, 0, 5, 6));
    Switch();
    mLog.Clear();
    struct sCase {
        char const* what;
        int parameter;
        QByteArray data;
    } const cases[] = {
        {"no point", cManager::MONITOR_POINT, QByteArray()},
        {"a point without its channels", cManager::MONITOR_POINT, QByteArray(1, char(MONITOR_FADER))},
        {"a point without its second channel", cManager::MONITOR_POINT, Point(MONITOR_FADER, 0, 1, 1).left(3)},
        {"input channel 64", cManager::MONITOR_POINT, Point(MONITOR_FADER, 0, 64, 64)},
        {"zone 255 as the second channel", cManager::MONITOR_POINT, Point(MONITOR_FADER, 1, 0, 255)},
        {"half a level word", cManager::MONITOR_LEVEL, QByteArray(1, '\x80')},
        {"no mute byte", cManager::MONITOR_MUTE, QByteArray()},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        Mark();
        Send(UWORD(c.parameter), c.data);
        Switch();
        EXPECT_EQ(Commands(), 0u);
        EXPECT_EQ(Manager().GetSourcePoint(), ULONG(MONITOR_PEQ));
        EXPECT_EQ(Manager().GetFirstChannel(), 5);
        EXPECT_EQ(Manager().GetSecondChannel(), 6);
        EXPECT_EQ(Manager().GetLevel(), -256);
        EXPECT_FALSE(Manager().GetMute());
        EXPECT_EQ(Route(), INPUT_LISTENS);
    }
    EXPECT_EQ(mLog.ErrorCount("ignored"), 7);

    // The driver refuses such channels too.
    mLog.Clear();
    Mark();
    mDriver->MonitorZoneChannelPoint(70, 1, MONITOR_FADER);
    mDriver->MonitorInputChannelPoint(1, 64, MONITOR_FADER);
    EXPECT_EQ(Commands(), 0u);
    EXPECT_EQ(Route(), INPUT_LISTENS);
    EXPECT_EQ(mLog.ErrorCount("nothing routed"), 2);
}

// Turning the monitor off from inside the unit: muted, told to the linked objects, silent on
// the fourth tick; a second time does nothing.
TEST_F(MonitorManagerTest, ClearAllMonitorSource)
{
    Send(cManager::MONITOR_POINT, Point(MONITOR_LIMITER, 1, 0, 1));
    Switch();
    mDisplay->ClearReceived();
    Mark();
    SyscallMessagesPollLock();
    Manager().ClearAllMonitorSource();
    SyscallMessagesPollUnLock();
    Pump();
    EXPECT_EQ(LevelWrites(), std::vector<ULONG>{0});
    EXPECT_EQ(mDisplay->ReceivedWithMethod(PARAMETER_BASE + cManager::MONITOR_POINT).value(0).data, QByteArray(1, '\0'));
    Switch();
    EXPECT_EQ(Route(), SILENCE);
    Mark();
    SyscallMessagesPollLock();
    Manager().ClearAllMonitorSource();
    SyscallMessagesPollUnLock();
    Switch();
    EXPECT_EQ(Commands(), 0u);
}

// Level and mute are kept; the tap point is not, so a restart begins with the monitor off
// and silent routing. Start sentinel damaged: 0 dB and unmuted.
TEST_F(MonitorManagerTest, LevelAndMuteSurviveARestartTheTapPointDoesNot)
{
    Send(cManager::MONITOR_LEVEL, Word(GainToUWORD(-2560)));
    Send(cManager::MONITOR_POINT, Point(MONITOR_PEQ, 0, 5, 6));
    Switch();
    ASSERT_EQ(Route(), INPUT_LISTENS);
    qint64 const start = Manager().Cells().FirstOffset();

    Build();
    EXPECT_EQ(Manager().GetLevel(), -2560);
    EXPECT_FALSE(Manager().GetMute());
    EXPECT_EQ(Manager().GetSourcePoint(), ULONG(MONITOR_OFF));
    EXPECT_EQ(Synced(cManager::MONITOR_POINT), QByteArray(1, '\0'));
    EXPECT_EQ(Route(), SILENCE);
    // Unity from the driver, then the stored level.
    EXPECT_EQ(LevelWrites(), (std::vector<ULONG>{LevelWord(0), LevelWord(-2560)}));

    Send(cManager::MONITOR_MUTE, QByteArray(1, '\1'));
    Build();
    EXPECT_TRUE(Manager().GetMute());
    EXPECT_EQ(LevelWrites(), (std::vector<ULONG>{LevelWord(0), 0}));

    Destroy();
    {
        cNonVolatileStorageManager store(mDir.filePath("nv.bin"), 0x200000, false, true);
        WriteCellWord(store.StartAddress() + start, 0);
    }
    Build();
    EXPECT_EQ(Manager().GetLevel(), 0);
    EXPECT_FALSE(Manager().GetMute());
    EXPECT_EQ(ReadCellWord(Manager().Cells().StartSentinelCell()), cManager::SENTINEL_BEGINNING);
    EXPECT_EQ(ReadCellWord(Manager().Cells().EndSentinelCell()), cManager::SENTINEL_END);
}

// The same in a whole offline unit, with its own channel mapper.
class MonitorManagerInAnOfflineUnit : public cOfflineUnitFixture
{
protected:
    MonitorManagerInAnOfflineUnit() : cOfflineUnitFixture(nZRXUnitType::ZRX_32_TOVEMARK) {}
    void Build()
    {
        ASSERT_TRUE(RebuildUnit());
        mManager = FindRegistered<cManager>("Monitor Manager");
        ASSERT_NE(mManager, nullptr);
    }
    void Send(UWORD parameter, QByteArray const& data)
    {
        {
            cSyscallMessagesPollLocker lock;
            cRecordingNetObject page("Monitor Page", 0);
            page.Send(LOCAL_CONNECTION_ID, mManager->GetHandle(), UWORD(PARAMETER_BASE + parameter), data);
        }
        Pump();
    }

    cManager* mManager = nullptr;
};

TEST_F(MonitorManagerInAnOfflineUnit, LevelAndMuteSurviveARebuild)
{
    Build();
    Send(cManager::MONITOR_LEVEL, Word(GainToUWORD(-1000)));
    Send(cManager::MONITOR_MUTE, QByteArray(1, '\1'));
    Send(cManager::MONITOR_POINT, Point(MONITOR_FADER, 1, 30, 31));
    for (int t = 0; t < 4; ++t)
        Tick();
    EXPECT_EQ(mManager->GetSourcePoint(), ULONG(MONITOR_FADER));
    EXPECT_EQ(mManager->GetPhase(), ULONG(cManager::PHASE_IDLE));

    Build();
    EXPECT_EQ(mManager->GetLevel(), -1000);
    EXPECT_TRUE(mManager->GetMute());
    EXPECT_EQ(mManager->GetSourcePoint(), ULONG(MONITOR_OFF));
    EXPECT_EQ(mManager->GetPhase(), ULONG(cManager::PHASE_IDLE));
}

}  // namespace test_monitor_manager
