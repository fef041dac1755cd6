// The offline ZRX-64, ZRX-32 and ZRX-16 as the application builds them: the objects of each
// unit type, teardown and a second build in one process, the clock, clock-source,
// brightness, PSU and playback objects answering with the host's time, the stored settings
// and the PSUs the unit type has, and, across two programs
// (the offline_unit helper listens on TCP 51321), the connect sequence of "Box
// Identification" byte for byte, a link to an absent object, and the name, network settings
// and non-volatile store across a restart of the unit.
#include "OfflineUnitPeer.h"
#include "OfflineUnitTypeFixture.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "Common/FileLocations.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/AudioCoreDMTovemark.h"
#include "UnitFirmware/Core/Inputs/InputDigitalAttenuatorDriver.h"
#include "UnitFirmware/Core/Inputs/UnitMicPreInputDriver.h"
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/MixFPGASensorsDriver.h"
#include "UnitFirmware/Core/Brindlet/USBManager.h"
#include "UnitFirmware/Core/Inputs/InputChannel.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"
#include "UnitFirmware/Core/Services/UpdateUploader.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>

namespace test_offline_unit {

namespace {

using eType = nZRXUnitType::eZRXUnitType;

// The threads of this process. ThreadSanitizer starts a thread of its own with the first
// thread a process starts, and keeps it: a thread started and ended here first puts it in
// every count.
int ThreadCount()
{
    static bool const sanitizerThreadStarted = (std::thread([] {}).join(), true);
    (void)sanitizerThreadStarted;
    return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

int Count(QStringList const& names, char const* pattern)
{
    QRegularExpression const re(QString::fromLatin1(pattern));
    int n = 0;
    for (QString const& name : names)
        n += re.match(name).hasMatch() ? 1 : 0;
    return n;
}

QByteArray Padded(char const* text, int size, char fill = '\0')
{
    QByteArray b(text);
    b.append(QByteArray(size - b.size(), fill));
    return b;
}

// ---------------------------------------------------------------------------------------
// In one process.

class OfflineUnitInProcess : public cOfflineUnitTypeFixture {};

TEST_P(OfflineUnitInProcess, ObjectsOfTheUnitTypeAndTeardownLeavesNoneBehind)
{
    QStringList const before = nOfflineUnit::RegisteredNames();
    int const threadsBefore = ThreadCount();
    mUnit = nOfflineUnit::Build(GetParam());
    QStringList const names = nOfflineUnit::RegisteredNames();
    EXPECT_GT(ThreadCount(), threadsBefore) << "the unit's own threads run";
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size()) << "names are unique";
    EXPECT_STREQ(mUnit->GetModelName(), GetParam() == nZRXUnitType::ZRX_64_BRINDLET   ? "ZRX-64-Unit"
                                        : GetParam() == nZRXUnitType::ZRX_32_TOVEMARK ? "ZRX-32-Unit"
                                                                                      : "ZRX-16-Unit");
    EXPECT_EQ(mUnit->GetHardwareFailure(), HARDWARE_FAILURE_NONE);
    // The emulated unit keeps its e-mail settings but mails nothing: no client watches its log,
    // and no sender thread runs.
    EXPECT_TRUE(mUnit->IsOffline());
    EXPECT_TRUE(names.contains("Email Notification Manager"));
    EXPECT_FALSE(names.contains("Unit Email Event Log Client"));
    EXPECT_EQ(mUnit->GetEmailNotificationThread(), nullptr);

    // Per unit type: 64 / 32 / 16 channels, 52 / 26 / 16 default zones, 12 / 12 / 8 own inputs.
    int const t = GetParam() - 1;
    struct sFamily {
        char const* pattern;
        int count[3];
    } const families[] = {
        {"^Unit Analogue Input, Number \\d\\d$", {12, 12, 8}},
        {"^Parametric EQ, Input Channel \\d\\d - Intermediate$", {64, 32, 16}},
        {"^Delay, Input Channel \\d\\d - Intermediate$", {64, 32, 16}},
        {"^Digital Attenuator Input Channel \\d\\d$", {64, 32, 16}},
        {"^Parametric EQ, Zone Channel \\d\\d - Intermediate$", {52, 26, 16}},
        {"^Delay, ZoneChannel \\d\\d - Intermediate$", {52, 26, 16}},
        {"^Limiter, ZoneChannel \\d\\d - Intermediate$", {52, 26, 16}},
        {"^Parametric EQ, Unused Mix \\d\\d$", {12, 6, 0}},
        {"^Source Select Controller \\d\\d$", {64, 32, 16}},
        {"^XOver Levels \\d\\d$", {64, 32, 16}},
        {"^Ambient Noise Compensator \\d\\d$", {64, 64, 64}},
        {"^GP[IO] 0[12]$", {4, 4, 4}},
        {"^AEC Channel \\d+$", {12, 12, 0}},
    };
    for (auto const& f : families)
        EXPECT_EQ(Count(names, f.pattern), f.count[t]) << f.pattern;

    struct sName {
        char const* name;
        bool present[3];
    } const only[] = {
        {"Box Identification", {true, true, true}},
        {"Date Time Manager", {true, true, true}},
        {"Audio Clock Source", {true, true, true}},
        {"PLL Locked", {true, true, true}},
        {"Unit PSU Status Monitor", {true, true, true}},
        {"Playback Manager", {true, true, true}},
        {"Front Panel RGB LED", {true, true, true}},
        {"Metering Sources", {true, true, true}},
        {"Metering Repeater", {true, true, true}},
        {"Mixer Configuration", {true, true, true}},
        {"Channel Mapper", {true, true, true}},
        {"GPIO Manager", {true, true, true}},
        {"Zero dB Mic-Pre", {true, true, true}},
        {"YK Net Object", {true, false, false}},
        {"Unit Tavlex Status Manager", {true, false, false}},
        {"Unit Front Panel Brightness", {false, true, true}},
        {"PWM Control", {false, true, true}},
        {"Unit Front Panel", {false, true, true}},
    };
    for (auto const& o : only)
        EXPECT_EQ(names.contains(QString::fromLatin1(o.name)), o.present[t]) << o.name;

    // Teardown removes every object of the unit and stops its threads; a second build in the
    // same process gives the same objects again.
    nOfflineUnit::TearDown(mUnit);
    EXPECT_EQ(nOfflineUnit::RegisteredNames(), before);
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= threadsBefore; }, 3000, false))
        << ThreadCount() << " threads, " << threadsBefore << " before";
    mUnit = nOfflineUnit::Build(GetParam());
    EXPECT_EQ(nOfflineUnit::RegisteredNames(), names);
    nOfflineUnit::TearDown(mUnit);
    EXPECT_EQ(nOfflineUnit::RegisteredNames(), before);
}

// A peer's configuration that gives the right zone of a stereo pair ways of its own: the
// zone side is rebuilt with the pair's crossover, every link is made and the unit goes on
// (before, the builder looked for crossover channels that were never made, for ever).
TEST_P(OfflineUnitInProcess, AStereoZonePairKeepsOneCrossoverWhateverItsRightZoneIsGiven)
{
    mUnit = nOfflineUnit::Build(GetParam());
    ASSERT_TRUE(PumpUntilLinked(1000));
    int const mixes = mUnit->GetMaxMixes();
    QByteArray zones(mixes + mixes / 2 + 2, '\0');
    zones[0] = 2;
    zones[1] = 2;
    zones[2] = 4;
    zones[1 + mixes] = 1;
    zones[zones.size() - 1] = 1;
    {
        cRecordingNetObject page("Configuration Page", 1);
        page.Send(LOCAL_CONNECTION_ID, gRegistryRouter->FindHandle("Mixer Configuration"), PARAMETER_BASE, zones);
        ASSERT_TRUE(PumpUntilLinked(1000)) << "every link of the rebuilt zone side is made";
    }
    QStringList const names = nOfflineUnit::RegisteredNames();
    EXPECT_TRUE(names.contains("Parametric EQ, XOver Zone 02 Way 02 - 02"));
    EXPECT_FALSE(names.contains("Parametric EQ, XOver Zone 02 Way 03 - 04"));
}

// Each object's requests as a table: method, data, the reply expected (method 2 data; "-" for
// none) and what its linked objects receive.
TEST_P(OfflineUnitInProcess, AFirstStartWritesTheNetworkScriptQuietlyAndALostScriptIsAnError)
{
    // A first start: no stored state of this type, no script (another type's case may have
    // left its own in this home).
    QString const script = cFileLocations::NetworkSettingsFilePath();
    QFile::remove(script);
    QFile::remove(cFileLocations::NonVolatileFilePath());
    mUnit = nOfflineUnit::Build(GetParam());
    EXPECT_TRUE(QFile::exists(script));
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
    nOfflineUnit::TearDown(mUnit);

    // The stored state exists now: a script that has gone since is reported, and written again.
    ASSERT_TRUE(QFile::remove(script));
    mLog.Clear();
    mUnit = nOfflineUnit::Build(GetParam());
    EXPECT_EQ(mLog.ErrorCount("Cannot find Network Settings file"), 1);
    EXPECT_TRUE(QFile::exists(script));
}

TEST_P(OfflineUnitInProcess, ClockSourceBrightnessPSUAndPlaybackAnswerWithTheirSettings)
{
    mUnit = nOfflineUnit::Build(GetParam());
    bool const zynq = GetParam() != nZRXUnitType::ZRX_64_BRINDLET;
    cRecordingNetObject page("Test Page", 8);
    auto handle = [](char const* name) { return gRegistryRouter->FindHandle(name); };
    auto ask = [&](char const* object, UWORD method, QByteArray const& data) {
        page.ClearReceived();
        page.Send(LOCAL_CONNECTION_ID, handle(object), method, data);
        Pump();
        auto const r = page.ReceivedWithMethod(M_REPLY_OK);
        return r.isEmpty() ? std::string("-") : r.last().data.toHex().toStdString();
    };
    auto link = [&](char const* object, UWORD method) {
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(object, method, "Test Page", 0x1000, true),
                                             false);
        EXPECT_TRUE(PumpUntilLinked());
    };

    // "Date Time Manager": 257 is the host's local time until 256 sets the unit's own clock,
    // which then runs from the time set; the host's clock stays as it is.
    QDate const today = QDate::currentDate();
    std::string const now = ask("Date Time Manager", 257, QByteArray());
    ASSERT_EQ(now.size(), 14u);
    EXPECT_EQ(std::stoi(now.substr(0, 4), nullptr, 16), today.year());
    EXPECT_EQ(ask("Date Time Manager", 256, QByteArray::fromHex("07e802 1d 173b3a")), "-");
    std::string const set = ask("Date Time Manager", 257, QByteArray());
    ASSERT_EQ(set.size(), 14u);
    EXPECT_EQ(set.substr(0, 8), "07e8021d") << "29 Feb 2024";
    EXPECT_EQ(QDate::currentDate().year(), today.year());

    // "Audio Clock Source" and "PLL Locked".
    link("PLL Locked", 0x1000);
    ASSERT_FALSE(page.ReceivedWithMethod(0x1000).isEmpty());
    EXPECT_EQ(page.ReceivedWithMethod(0x1000).last().data.toHex().toStdString(), "01") << "internal clock: locked";
    struct sCase {
        char const* object;
        UWORD method;
        char const* data;
        char const* reply;
    } const clock[] = {
        {"Audio Clock Source", 11, "", "0100"},
        {"Audio Clock Source", 0x1000, "01", "-"},
        {"Audio Clock Source", 11, "", "0101"},
        {"Audio Clock Source", 10, "0200", "-"},
        {"Audio Clock Source", 11, "", "0101"},
        {"Audio Clock Source", 10, "0102", "-"},
        {"Audio Clock Source", 11, "", "0102"},
        {"Audio Clock Source", 0x1000, "00", "-"},
        {"Audio Clock Source", 11, "", "0100"},
    };
    for (auto const& c : clock)
        EXPECT_EQ(ask(c.object, c.method, QByteArray::fromHex(c.data)), c.reply) << c.object << " " << c.method
                                                                                 << " " << c.data;

    // "Unit PSU Status Monitor": the 32/16-channel units report PSU 1 present, PSU 2 absent;
    // the 64-channel unit's PSU inputs read 0 without a co-processor.
    link("Unit PSU Status Monitor", 0x1000);
    link("Unit PSU Status Monitor", 0x1001);
    page.ClearReceived();
    for (int i = 0; i < 30; ++i)
        Tick();
    auto const psu = page.ReceivedWithMethod(0x1000);
    UBYTE const psu1 = psu.isEmpty() ? 0 : UBYTE(psu.last().data.at(0));
    EXPECT_EQ(psu1, zynq ? 1 : 0);

    // "Playback Manager": split mono is a stored flag, answered to a new link.
    link("Playback Manager", 0x1001);
    ASSERT_FALSE(page.ReceivedWithMethod(0x1000).isEmpty());
    EXPECT_EQ(page.ReceivedWithMethod(0x1000).last().data.toHex().toStdString(), "00");

    // "Unit Front Panel Brightness" (32/16-channel units only).
    if (!zynq) {
        EXPECT_EQ(handle("Unit Front Panel Brightness"), INVALID_HANDLE);
        return;
    }
    sCase const brightness[] = {
        {"Unit Front Panel Brightness", 11, "", "0180ff40"},
        {"Unit Front Panel Brightness", 0x1001, "12ff", "-"},
        {"Unit Front Panel Brightness", 11, "", "018012" "40"},
        {"Unit Front Panel Brightness", 10, "02010203", "-"},
        {"Unit Front Panel Brightness", 11, "", "01801240"},
        {"Unit Front Panel Brightness", 10, "01102030", "-"},
        {"Unit Front Panel Brightness", 11, "", "01102030"},
    };
    for (auto const& c : brightness)
        EXPECT_EQ(ask(c.object, c.method, QByteArray::fromHex(c.data)), c.reply) << c.method << " " << c.data;
}

TEST_P(OfflineUnitInProcess, VariantHardwareAndTheTickAsTheUnitTypeHasThem)
{
    mUnit = nOfflineUnit::Build(GetParam());
    cAudioCoreDM* core = mUnit->GetAudioCore();
    ASSERT_NE(core, nullptr);
    ASSERT_NE(mUnit->GetUpdateUploader(), nullptr);
    struct sExpect {
        SLONG coreUnitType;
        UBYTE channels;
        char const* uploaderVersion;
        SLONG module;
    } const expect[] = {{4, 64, "Unknown", 1}, {2, 32, "", 1}, {3, 16, "", 63}};
    auto const& e = expect[GetParam() - 1];
    EXPECT_EQ(core->GetUnitType(), e.coreUnitType);
    EXPECT_EQ(core->GetNumberOfInputs(), e.channels);
    EXPECT_EQ(core->GetNumberOfMixes(), e.channels);
    EXPECT_STREQ(mUnit->GetUpdateUploader()->GetVersion(), e.uploaderVersion);
    EXPECT_EQ(mUnit->GetExpansionModuleId(), e.module);

    // Every input channel's trim is an input attenuator driver that reports to its channel.
    for (int input : {0, e.channels - 1}) {
        cInputChannel* channel = core->GetInputChannel(input);
        ASSERT_NE(channel, nullptr) << input;
        auto* trim = dynamic_cast<cInputDigitalAttenuatorDriver*>(channel->GetDigitalAttenuatorDriver());
        ASSERT_NE(trim, nullptr) << input;
        EXPECT_EQ(trim->GetInputChannel(), channel) << input;
    }
    // A gain sent to the unit's own analogue input reaches the mic-pre frame and the router.
    cUnitMicPreInputDriver* micPre = core->GetMicPreInputDriver();
    ASSERT_NE(micPre, nullptr);
    cChannelMapper* router = core->GetChannelMapper();
    ASSERT_NE(router, nullptr);
    SLONG const before = router->GetUnitInputGainCoefficient(0);
    {
        cRecordingNetObject page("Gain Page", 0);
        QByteArray word(2, '\0');
        UWORD const w = GainToUWORD(44 * 256);
        word[0] = char(w >> 8);
        word[1] = char(w);
        page.Send(LOCAL_CONNECTION_ID, gRegistryRouter->FindHandle("Unit Analogue Input, Number 01"), 0x1002, word);
        Pump();
    }
    EXPECT_EQ(micPre->GetGainCode(0), cUnitMicPreInputDriver::GAIN_TABLE[44].mCode);
    EXPECT_EQ(micPre->GetGainTrim(0), cUnitMicPreInputDriver::GAIN_TABLE[44].mTrim);
    // The router takes the trim through the 0.1 dB gain table: the 27 dB trim (-0.1 dB)
    // reads as 0 dB there, the 44 dB one (+0.8 dB) does not.
    EXPECT_EQ(router->GetUnitInputGainCoefficient(0), COEFF_LOOKUP.GetCoeffS4d27(cUnitMicPreInputDriver::GAIN_TABLE[44].mTrim));
    EXPECT_NE(router->GetUnitInputGainCoefficient(0), before) << "the 27 dB and 44 dB trims differ";

    if (GetParam() == nZRXUnitType::ZRX_64_BRINDLET) {
        auto* box = static_cast<cVBBoxBrindlet*>(mUnit);
        ASSERT_NE(box->GetUSBManager(), nullptr);
        EXPECT_STREQ(box->GetUSBManager()->GetDevicePath(), "Dummy");
        EXPECT_EQ(box->GetUSBManager()->GetFile(), nullptr);
        EXPECT_NE(box->GetSensorsDriver(), nullptr);
        // The tick finds no hardware and reports nothing.
        mLog.Clear();
        for (int i = 0; i < 30; ++i) {
            cSyscallMessagesPollLocker lock;
            mUnit->TickEvent();
        }
        EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
        EXPECT_FALSE(mUnit->IsPowerUpOutputPending());
        return;
    }
    auto* box = static_cast<cVBBoxTovemark*>(mUnit);
    EXPECT_EQ(static_cast<cAudioCoreDMTovemark*>(core)->IsSixteenChannel(),
              GetParam() == nZRXUnitType::ZRX_16_DUNMOLE);
    EXPECT_FALSE(box->GetMemoryMapper().DeviceOpen()) << "nothing is mapped";
    ASSERT_NE(box->GetFrontPanel(), nullptr);
    // Heartbeat: board output 13 changes every 25 ticks, first to on.
    std::vector<int> changes;
    bool state = box->GetHeartbeatState();
    for (int tick = 1; tick <= 100; ++tick) {
        {
            cSyscallMessagesPollLocker lock;
            mUnit->TickEvent();
        }
        if (box->GetHeartbeatState() != state) {
            state = box->GetHeartbeatState();
            changes.push_back(state ? tick : -tick);
        }
    }
    EXPECT_EQ(changes, (std::vector<int>{25, -50, 75, -100}));
}

TEST(OfflineUnitBoardLayout, ThirtyTwoAndSixteenChannelAudioCoreByBoardId)
{
    struct sCase {
        UBYTE board;
        SLONG unitType;
        UBYTE channels;
        bool sixteen;
        char const* error;
    } const cases[] = {
        {16, 2, 32, false, nullptr},          {24, 3, 16, true, nullptr},
        {1, 1, 32, false, "Wrong BoardID!"},  {2, 1, 32, false, "Wrong BoardID!"},
        {32, 2, 32, false, "Wrong BoardID!"}, {40, 3, 32, true, "Wrong BoardID!"},
        {99, 2, 32, false, "Unknown Board ID"},
    };
    for (auto const& c : cases) {
        cLogCapture log;
        auto const layout = cAudioCoreDMTovemark::LayoutForBoard(c.board);
        EXPECT_EQ(layout.mUnitType, c.unitType) << int(c.board);
        EXPECT_EQ(layout.mChannels, c.channels) << int(c.board);
        EXPECT_EQ(layout.mSixteenChannel, c.sixteen) << int(c.board);
        EXPECT_EQ(c.error ? log.HasError(c.error) : log.Errors().isEmpty(), true) << int(c.board);
    }
}

INSTANTIATE_TEST_SUITE_P(UnitTypes, OfflineUnitInProcess,
                         testing::Values(nZRXUnitType::ZRX_64_BRINDLET, nZRXUnitType::ZRX_32_TOVEMARK,
                                         nZRXUnitType::ZRX_16_DUNMOLE),
                         UnitTypeCaseName);

// ---------------------------------------------------------------------------------------
// Across two programs.

class OfflineUnitTwoPrograms : public cOfflineUnitPeerFixture, public testing::WithParamInterface<eType>
{
protected:
    void SetUp() override { SetUpUnit(GetParam()); }
    static QByteArray NetworkRecord(bool dhcp, char const* ip, char const* mask, char const* gateway, char const* dns1,
                                    char const* dns2)
    {
        QByteArray r(1, dhcp ? '\1' : '\0');
        for (char const* field : {ip, mask, gateway, dns1, dns2})
            r += Padded(field, 16, ' ');
        return r;
    }
    static char const* ModelName(eType t)
    {
        return t == nZRXUnitType::ZRX_64_BRINDLET ? "ZRX-64-Unit" : t == nZRXUnitType::ZRX_32_TOVEMARK ? "ZRX-32-Unit"
                                                                                                      : "ZRX-16-Unit";
    }

};

TEST_P(OfflineUnitTwoPrograms, IdentificationRepliesInConnectOrderAndAbsentObjectsFail)
{
    StartUnit();
    // The 32/16-channel unit's drivers each ask for a register window the desktop does not
    // have: the console says so once for the whole start.
    int refusals = 0;
    for (QString const& line : mUnit->Lines())
        refusals += line.contains("No register window") ? 1 : 0;
    EXPECT_EQ(refusals, GetParam() == nZRXUnitType::ZRX_64_BRINDLET ? 0 : 1) << mUnit->Lines().join('\n').toStdString();
    UWORD connection = 0, box = 0;
    ASSERT_TRUE(Find("Box Identification", connection, box));
    EXPECT_NE(connection, LOCAL_CONNECTION_ID);

    QByteArray const defaults = NetworkRecord(false, "192.168.1.90", "255.255.255.0", "192.168.1.254", "", "");
    struct sRequest {
        UWORD method;
        QByteArray reply;
    } const sequence[] = {
        {256, QByteArray(ModelName(GetParam())) + " V1.31 - Rev. 76070" + QByteArray(1, '\0')},
        {259, Padded(nOfflineUnit::OfflineName(GetParam()), 17)},
        {261, defaults},
        {263, Padded("Unknown", 13)},
        {265, QByteArray(6, '\0')},
        {267, QByteArray(1, char(GetParam() == nZRXUnitType::ZRX_16_DUNMOLE ? 63 : 1))},
        {268, Padded("Unknown", 16) + Padded("Unknown", 18)},   // only loopback in the namespace
        {257, QByteArray(1, '\0')},
    };
    for (auto const& r : sequence) {
        UWORD method = 0;
        QByteArray const reply = Ask(connection, box, r.method, QByteArray(), &method);
        EXPECT_EQ(method, M_REPLY_OK) << r.method;
        EXPECT_EQ(reply.toHex().toStdString(), r.reply.toHex().toStdString()) << r.method;
    }

    // Objects another unit type has are not there; the unit answers the lookup with reply 3.
    struct sLookup {
        char const* name;
        bool present[3];
    } const lookups[] = {
        {"YK Net Object", {true, false, false}},
        {"Unit Front Panel Brightness", {false, true, true}},
        {"Delay, Input Channel 64 - Intermediate", {true, false, false}},
        {"Delay, Input Channel 32 - Intermediate", {true, true, false}},
        {"AEC Channel 1", {true, true, false}},
        {"No Such Object", {false, false, false}},
    };
    for (auto const& l : lookups) {
        UWORD method = 0, c = 0, h = 0;
        bool const found = Find(l.name, c, h, &method);
        bool const expected = l.present[GetParam() - 1];
        EXPECT_EQ(found, expected) << l.name;
        EXPECT_EQ(method, expected ? M_REPLY_OK : M_REPLY_FAIL) << l.name;
    }
    // A termination signal tears the unit down in order, as a quit command does.
    mUnit->Process().terminate();
    EXPECT_FALSE(mUnit->WaitForLine("^DOWN \\d+$", 20000).isEmpty()) << mUnit->Lines().join('\n').toStdString();
    ASSERT_TRUE(mUnit->Process().waitForFinished(10000));
    EXPECT_EQ(mUnit->Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(mUnit->Process().exitCode(), 0);
}

TEST_P(OfflineUnitTwoPrograms, NameNetworkSettingsAndStoreSurviveARestart)
{
    StartUnit();
    UWORD connection = 0, box = 0, clock = 0;
    ASSERT_TRUE(Find("Box Identification", connection, box));
    ASSERT_TRUE(Find("Audio Clock Source", connection, clock));
    Tell(connection, box, 260, QByteArray("Studio B") + QByteArray(1, '\0'));
    QByteArray const settings = NetworkRecord(false, "10.4.4.20", "255.255.255.0", "10.4.4.1", "10.4.4.2", "");
    Tell(connection, box, 262, settings);
    // Text that would reach the start-up script as a command is refused; nothing changes.
    Tell(connection, box, 262, NetworkRecord(false, "1.1.1.1;reboot", "255.0.0.0", "1.1.1.254", "", ""));
    Tell(connection, clock, 0x1000, QByteArray(1, '\1'));
    EXPECT_EQ(Ask(connection, box, 261, QByteArray()).toHex().toStdString(), settings.toHex().toStdString());
    EXPECT_EQ(Ask(connection, box, 259, QByteArray()).toHex().toStdString(), Padded("Studio B", 17).toHex().toStdString());
    StopUnit();

    // The files and the 2 MiB store as the unit left them.
    QFile name(cFileLocations::UnitNameFilePath());
    ASSERT_TRUE(name.open(QIODevice::ReadOnly));
    EXPECT_EQ(name.readAll(), QByteArray("Studio B"));
    EXPECT_EQ(QFileInfo(cFileLocations::NonVolatileFilePath()).size(), 0x200000);
    QFile dns(cFileLocations::DNSSettingsFilePath());
    ASSERT_TRUE(dns.open(QIODevice::ReadOnly));
    EXPECT_EQ(dns.readAll(), QByteArray("nameserver 10.4.4.2\n"));
    QFile script(cFileLocations::NetworkSettingsFilePath());
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QByteArray const lines = script.readAll();
    EXPECT_TRUE(lines.contains("\nifconfig eth0 10.4.4.20 netmask 255.255.255.0 up\n")) << lines.toStdString();
    EXPECT_TRUE(lines.contains("\nroute add default gw 10.4.4.1 eth0\n")) << lines.toStdString();
    EXPECT_FALSE(lines.contains("reboot")) << lines.toStdString();

    // A fresh process on the same home: the name, the network settings and the stored clock
    // source are back (the offline unit's start name only names a unit that has none stored).
    StartUnit();
    ASSERT_TRUE(Find("Box Identification", connection, box));
    ASSERT_TRUE(Find("Audio Clock Source", connection, clock));
    EXPECT_EQ(Ask(connection, box, 261, QByteArray()).toHex().toStdString(), settings.toHex().toStdString());
    EXPECT_EQ(Ask(connection, box, 259, QByteArray()).toHex().toStdString(), Padded("Studio B", 17).toHex().toStdString());
    EXPECT_EQ(Ask(connection, clock, 11, QByteArray()).toHex().toStdString(), "0101");
    StopUnit();
}

TEST_P(OfflineUnitTwoPrograms, AStoreCutShortGivesTheDefaultsAndTheUnitStoresAgain)
{
    QFile::remove(cFileLocations::NonVolatileFilePath());   // the defaults of a new store first
    StartUnit();
    UWORD connection = 0, clock = 0, box = 0;
    ASSERT_TRUE(Find("Audio Clock Source", connection, clock));
    QByteArray const defaultSource = Ask(connection, clock, 11, QByteArray());
    ASSERT_FALSE(defaultSource.isEmpty());
    Tell(connection, clock, 0x1000, QByteArray(1, '\1'));
    EXPECT_EQ(Ask(connection, clock, 11, QByteArray()).toHex().toStdString(), "0101");
    StopUnit();

    // The store loses all but its first page while the unit is down.
    {
        QFile store(cFileLocations::NonVolatileFilePath());
        ASSERT_TRUE(store.open(QIODevice::ReadWrite));
        ASSERT_TRUE(store.resize(4096));
    }
    StartUnit();
    ASSERT_TRUE(Find("Audio Clock Source", connection, clock));
    ASSERT_TRUE(Find("Box Identification", connection, box));
    EXPECT_EQ(Ask(connection, clock, 11, QByteArray()).toHex().toStdString(), defaultSource.toHex().toStdString());
    EXPECT_EQ(Ask(connection, box, 257, QByteArray()).toHex().toStdString(), "00");
    EXPECT_EQ(QFileInfo(cFileLocations::NonVolatileFilePath()).size(), 0x200000);
    // What is set now is kept across the next restart again.
    Tell(connection, clock, 0x1000, QByteArray(1, '\1'));
    EXPECT_EQ(Ask(connection, clock, 11, QByteArray()).toHex().toStdString(), "0101");
    StopUnit();
    StartUnit();
    ASSERT_TRUE(Find("Audio Clock Source", connection, clock));
    EXPECT_EQ(Ask(connection, clock, 11, QByteArray()).toHex().toStdString(), "0101");
    StopUnit();
}

INSTANTIATE_TEST_SUITE_P(UnitTypes, OfflineUnitTwoPrograms,
                         testing::Values(nZRXUnitType::ZRX_64_BRINDLET, nZRXUnitType::ZRX_32_TOVEMARK,
                                         nZRXUnitType::ZRX_16_DUNMOLE),
                         UnitTypeCaseName);

} // namespace

}  // namespace test_offline_unit
