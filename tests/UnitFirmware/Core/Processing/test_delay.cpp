// The delay block: the click-free change sequence tick by tick (mute on the first tick and
// the new delay on the fourth with change muting, on the second without), bypass, the input
// and mix drivers' delay-unit channels, start-up and restart over the same store, status
// records, the echo and sync answers, the intermediate for one channel and for a stereo
// pair, and the unit-wide delay settings.
#include "ChannelBlockFixture.h"

#include "UnitFirmware/Core/Processing/Delay.h"
#include "UnitFirmware/Core/Processing/DelaySettings.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include <functional>
#include <string>
#include <vector>

namespace test_delay {

using namespace nChannelBlockTest;

namespace {

// A delay driver that records each call of its object, so that the mute around a change
// shows (the unit's drivers have no mute of their own).
class cRecordingDelayDriver : public cDelayDriver
{
public:
    cRecordingDelayDriver(char const* name, cNonVolatileStorageManager* storage, bool forceDefaults = false)
        : cDelayDriver(0)
    {
        CreateDelay(name, storage, forceDefaults);
    }
    void MuteDelay(SWORD gain) override { mEvents.push_back("mute " + std::to_string(gain)); }
    void UnMuteDelay() override { mEvents.push_back("unmute"); }
    void SetDelay(UWORD delay) override { mEvents.push_back("delay " + std::to_string(delay)); }
    std::vector<std::string> mEvents;
};

using tTimeline = std::vector<std::string>;   // "tick n: event"

class DelayTest : public cChannelBlockFixture
{
protected:
    // The driver's calls over the next ticks, each with its tick from 1.
    tTimeline Run(cRecordingDelayDriver& driver, int ticks)
    {
        driver.mEvents.clear();
        tTimeline out;
        for (int t = 1; t <= ticks; ++t) {
            Tick();
            for (std::string const& e : driver.mEvents)
                out.push_back("tick " + std::to_string(t) + ": " + e);
            driver.mEvents.clear();
        }
        return out;
    }
    static QByteArray Status(int version, UWORD delay, int bypass) { return Bytes({version, delay >> 8, delay & 0xFF, bypass}); }
};

} // namespace

// Each row: the state before (settled), one message, then what the driver sees over five
// ticks.
TEST_F(DelayTest, ChangeSequenceTickByTick)
{
    cRecordingDelayDriver driver("Mix Delay, Zone 01", mStore.get());
    cDelay& delay = *driver.GetDelay();
    struct sCase {
        char const* what;
        int muting;
        UWORD delayBefore;
        int bypassBefore;
        UWORD parameter;
        QByteArray value;
        tTimeline expected;
        UWORD storedDelay;
    } const cases[] = {
        {"new delay, change muting off: written on the second tick", 0, 0, 0, cDelay::DELAY, Word(480),
         {"tick 2: delay 480", "tick 2: unmute"}, 480},
        {"new delay, change muting on: muted on the first tick, written on the fourth", 1, 0, 0, cDelay::DELAY,
         Word(960), {"tick 1: mute -16384", "tick 4: delay 960", "tick 4: unmute"}, 960},
        {"bypass writes 0 and keeps the delay", 0, 480, 0, cDelay::BYPASS, Bytes({1}),
         {"tick 2: delay 0", "tick 2: unmute"}, 480},
        {"bypass off writes the stored delay again", 0, 480, 1, cDelay::BYPASS, Bytes({0}),
         {"tick 2: delay 480", "tick 2: unmute"}, 480},
        {"bypass with change muting", 1, 480, 0, cDelay::BYPASS, Bytes({1}),
         {"tick 1: mute -16384", "tick 4: delay 0", "tick 4: unmute"}, 480},
        {"the same delay again: nothing", 1, 480, 0, cDelay::DELAY, Word(480), {}, 480},
        {"the same bypass again: nothing", 0, 480, 1, cDelay::BYPASS, Bytes({1}), {}, 480},
        {"65535 samples (683 ms) unchanged", 0, 0, 0, cDelay::DELAY, Word(65535),
         {"tick 2: delay 65535", "tick 2: unmute"}, 65535},
        {"change muting alone starts nothing", 0, 480, 0, cDelay::CHANGE_MUTING, Bytes({1}), {}, 480},
    };
    Link(delay.GetName(), cDelay::DELAY, "Other Page", cDelay::DELAY, false);
    Link(delay.GetName(), cDelay::BYPASS, "Other Page", cDelay::BYPASS, false);
    Link(delay.GetName(), cDelay::CHANGE_MUTING, "Other Page", cDelay::CHANGE_MUTING, false);
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        Send(delay, PARAMETER_BASE + cDelay::CHANGE_MUTING, Bytes({c.muting}));
        Send(delay, PARAMETER_BASE + cDelay::DELAY, Word(c.delayBefore));
        Send(delay, PARAMETER_BASE + cDelay::BYPASS, Bytes({c.bypassBefore}));
        Run(driver, 5);
        Send(delay, UWORD(PARAMETER_BASE + c.parameter), c.value);
        // Passed on whether or not it changed anything.
        EXPECT_EQ(Announced(*mOther),
                  (tAnnounced{{UWORD(PARAMETER_BASE + c.parameter), c.value.toHex().toStdString()}}));
        EXPECT_EQ(Run(driver, 5), c.expected);
        EXPECT_EQ(delay.GetDelay(), c.storedDelay);
        EXPECT_EQ(delay.GetChangeState(), cDelay::IDLE);
    }
}

// A change while the sequence counts starts the count again: the delay is muted again and
// written three ticks after the second change.
TEST_F(DelayTest, AChangeDuringTheCountStartsItAgain)
{
    cRecordingDelayDriver driver("Mix Delay, Zone 01", mStore.get());
    cDelay& delay = *driver.GetDelay();
    Send(delay, PARAMETER_BASE + cDelay::CHANGE_MUTING, Bytes({1}));
    Send(delay, PARAMETER_BASE + cDelay::BYPASS, Bytes({0}));
    Run(driver, 5);
    Send(delay, PARAMETER_BASE + cDelay::DELAY, Word(100));
    EXPECT_EQ(Run(driver, 2), (tTimeline{"tick 1: mute -16384"}));
    Send(delay, PARAMETER_BASE + cDelay::DELAY, Word(200));
    EXPECT_EQ(Run(driver, 5), (tTimeline{"tick 1: mute -16384", "tick 4: delay 200", "tick 4: unmute"}));

    // Change muting switched off while counting: the delay goes out on the next tick but one.
    Send(delay, PARAMETER_BASE + cDelay::DELAY, Word(300));
    EXPECT_EQ(Run(driver, 1), (tTimeline{"tick 1: mute -16384"}));
    Send(delay, PARAMETER_BASE + cDelay::CHANGE_MUTING, Bytes({0}));
    EXPECT_EQ(Run(driver, 3), (tTimeline{"tick 2: delay 300", "tick 2: unmute"}));
}

// The delay is ticked only while a change is on its way. Each row: a settled delay, long
// off the tick list, then one way of changing it; the driver sees the change in the same
// ticks as any change (muted on the first and written on the fourth with change muting,
// written on the second without), and the delay leaves the list with the write. What
// changes nothing leaves it off.
TEST_F(DelayTest, TickedOnlyWhileAChangeIsOnItsWay)
{
    cRecordingDelayDriver driver("Mix Delay, Zone 04", mStore.get());
    cDelay& delay = *driver.GetDelay();
    EXPECT_TRUE(OnTickList(delay)) << "the stored delay goes out on the first ticks";
    Run(driver, 5);
    struct sCase {
        char const* what;
        int muting;
        UWORD delayBefore;
        int bypassBefore;
        std::function<void()> change;
        tTimeline expected;
    } const cases[] = {
        {"a page's delay", 0, 0, 0, [&] { Send(delay, PARAMETER_BASE + cDelay::DELAY, Word(480)); },
         {"tick 2: delay 480", "tick 2: unmute"}},
        {"a page's delay, change muting on", 1, 0, 0, [&] { Send(delay, PARAMETER_BASE + cDelay::DELAY, Word(960)); },
         {"tick 1: mute -16384", "tick 4: delay 960", "tick 4: unmute"}},
        {"a page's bypass", 0, 480, 0, [&] { Send(delay, PARAMETER_BASE + cDelay::BYPASS, Bytes({1})); },
         {"tick 2: delay 0", "tick 2: unmute"}},
        {"a page's bypass off, change muting on", 1, 480, 1,
         [&] { Send(delay, PARAMETER_BASE + cDelay::BYPASS, Bytes({0})); },
         {"tick 1: mute -16384", "tick 4: delay 480", "tick 4: unmute"}},
        {"a scene's record", 0, 480, 1, [&] { Send(delay, M_ALL_SET_CURRENT_STORE, Status(1, 96, 0)); },
         {"tick 2: delay 96", "tick 2: unmute"}},
        {"the defaults (12)", 0, 480, 0, [&] { Send(delay, M_ALL_COPY_DEFAULT_TO_CURRENT_STORE); },
         {"tick 2: delay 0", "tick 2: unmute"}},
        {"the channel's reset", 1, 480, 0, [&] { driver.Reset(); },
         {"tick 1: mute -16384", "tick 4: delay 0", "tick 4: unmute"}},
        {"the linked objects' setters", 0, 480, 0, [&] { delay.SetDelayAndInformOthers(500); },
         {"tick 2: delay 500", "tick 2: unmute"}},
        {"another object's tick later in the round: the next round is the first", 0, 480, 0,
         [&] {
             cOneTickStep step([&] { delay.SetBypass(true); });
             Tick();
         },
         {"tick 2: delay 0", "tick 2: unmute"}},
        {"the same delay again: nothing", 1, 480, 0, [&] { Send(delay, PARAMETER_BASE + cDelay::DELAY, Word(480)); },
         {}},
        {"the same record again: nothing", 0, 480, 0, [&] { Send(delay, M_ALL_SET_CURRENT_STORE, Status(1, 480, 0)); },
         {}},
        {"change muting alone: nothing", 0, 480, 0,
         [&] { Send(delay, PARAMETER_BASE + cDelay::CHANGE_MUTING, Bytes({1})); }, {}},
        {"a short message: nothing", 0, 480, 0, [&] { Send(delay, PARAMETER_BASE + cDelay::DELAY, Bytes({3})); },
         {}},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        Send(delay, PARAMETER_BASE + cDelay::CHANGE_MUTING, Bytes({c.muting}));
        Send(delay, PARAMETER_BASE + cDelay::DELAY, Word(c.delayBefore));
        Send(delay, PARAMETER_BASE + cDelay::BYPASS, Bytes({c.bypassBefore}));
        Run(driver, 40);   // long after the last change
        ASSERT_EQ(delay.GetChangeState(), cDelay::IDLE);
        EXPECT_FALSE(OnTickList(delay)) << "settled";
        driver.mEvents.clear();
        c.change();
        EXPECT_TRUE(driver.mEvents.empty()) << "nothing in the round of the change";
        bool const started = delay.GetChangeState() != cDelay::IDLE;
        EXPECT_EQ(started, !c.expected.empty());
        EXPECT_EQ(OnTickList(delay), started);
        EXPECT_EQ(Run(driver, 10), c.expected);
        EXPECT_EQ(delay.GetChangeState(), cDelay::IDLE);
        EXPECT_FALSE(OnTickList(delay)) << "left with the write";
    }
}

// A delay is built changing: on the list from the start, the stored delay written on the
// second tick (change muting is off from new), then off the list; the same after a restart.
TEST_F(DelayTest, BuiltOnTheTickListUntilTheStoredDelayIsWritten)
{
    struct sCase {
        char const* what;
        bool forceDefaults;
        ULONG expected;
    } const cases[] = {
        {"new store: bypassed", false, 0},
        {"restart: the stored delay", false, 1234},
        {"force defaults: bypassed", true, 0},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        OpenStore();
        mDelayUnit.Take();
        cMixDelayDriver driver("Mix Delay, Zone 05", mStore.get(), &mDelayUnit, 4, c.forceDefaults);
        cDelay& delay = *driver.GetDelay();
        EXPECT_TRUE(OnTickList(delay));
        Tick();
        EXPECT_TRUE(mDelayUnit.Take().empty());
        EXPECT_TRUE(OnTickList(delay));
        Tick();
        EXPECT_EQ(mDelayUnit.Take(), (std::vector<std::pair<UWORD, ULONG>>{{68, c.expected}}));
        EXPECT_FALSE(OnTickList(delay));
        Ticks(5);
        EXPECT_TRUE(mDelayUnit.Take().empty());
        // What the next start finds.
        Send(delay, PARAMETER_BASE + cDelay::DELAY, Word(1234));
        Send(delay, PARAMETER_BASE + cDelay::BYPASS, Bytes({0}));
        Ticks(5);
    }
}

// The unit's drivers: an input delay sets the delay unit's channel of its input, a mix
// delay channel 64 + its mix channel; a new delay sends the stored setting on its second
// tick (bypassed from new: 0).
TEST_F(DelayTest, DriversWriteTheirDelayUnitChannels)
{
    struct sCase {
        char const* what;
        bool mix;
        UBYTE channel;
        UWORD delayUnitChannel;
    } const cases[] = {
        {"input channel 1", false, 0, 0},
        {"input channel 64", false, 63, 63},
        {"zone 1", true, 0, 64},
        {"crossover way on mix channel 40", true, 40, 104},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<cDelayDriver> driver;
        if (c.mix)
            driver = std::make_unique<cMixDelayDriver>("Mix Delay, Zone 01", mStore.get(), &mDelayUnit, c.channel, false);
        else
            driver = std::make_unique<cInputDelayDriver>("Delay, Input Channel 01", mStore.get(), &mDelayUnit,
                                                         c.channel);
        EXPECT_EQ(driver->GetChannel(), c.channel);
        Tick();
        EXPECT_TRUE(mDelayUnit.Take().empty());
        Tick();
        EXPECT_EQ(mDelayUnit.Take(), (std::vector<std::pair<UWORD, ULONG>>{{c.delayUnitChannel, 0}}));
        cDelay& delay = *driver->GetDelay();
        Send(delay, PARAMETER_BASE + cDelay::BYPASS, Bytes({0}));
        Send(delay, PARAMETER_BASE + cDelay::DELAY, Word(4800));
        Ticks(4);
        EXPECT_EQ(mDelayUnit.Take(), (std::vector<std::pair<UWORD, ULONG>>{{c.delayUnitChannel, 4800}}));
        // The chain's reset: its defaults, bypass on.
        driver->Reset();
        Ticks(4);
        EXPECT_EQ(mDelayUnit.Take(), (std::vector<std::pair<UWORD, ULONG>>{{c.delayUnitChannel, 0}}));
        driver.reset();
        OpenStore();
    }
}

// Start-up: a new store gives bypass on and delay 0; a restart over the same store finds
// the delay and bypass (not change muting) and sends them to the delay unit on the second
// tick; a mix delay built with force-defaults starts from the defaults; an input delay is
// never forced.
TEST_F(DelayTest, RestartKeepsTheSettings)
{
    {
        cInputDelayDriver driver("Delay, Input Channel 03", mStore.get(), &mDelayUnit, 2);
        cDelay& delay = *driver.GetDelay();
        EXPECT_FALSE(delay.Cells().WereValid());
        EXPECT_TRUE(delay.GetBypass());
        EXPECT_EQ(delay.GetDelay(), 0);
        EXPECT_EQ(ReadCellWord(delay.Cells().StartSentinelCell()), cDelay::SENTINEL_BEGINNING);
        EXPECT_EQ(ReadCellWord(delay.Cells().EndSentinelCell()), cDelay::SENTINEL_END);
        Send(delay, PARAMETER_BASE + cDelay::DELAY, Word(1234));
        Send(delay, PARAMETER_BASE + cDelay::BYPASS, Bytes({0}));
        Send(delay, PARAMETER_BASE + cDelay::CHANGE_MUTING, Bytes({1}));
    }
    OpenStore();
    mDelayUnit.Take();
    {
        cInputDelayDriver driver("Delay, Input Channel 03", mStore.get(), &mDelayUnit, 2);
        cDelay& delay = *driver.GetDelay();
        EXPECT_TRUE(delay.Cells().WereValid());
        EXPECT_EQ(delay.GetDelay(), 1234);
        EXPECT_FALSE(delay.GetBypass());
        EXPECT_FALSE(delay.GetChangeMuting()) << "change muting is not stored";
        Ticks(2);
        EXPECT_EQ(mDelayUnit.Take(), (std::vector<std::pair<UWORD, ULONG>>{{2, 1234}}));
        Ticks(5);
        EXPECT_TRUE(mDelayUnit.Take().empty()) << "written once";
    }
    OpenStore();
    {
        cMixDelayDriver driver("Delay, Input Channel 03", mStore.get(), &mDelayUnit, 2, true);
        EXPECT_TRUE(driver.GetDelay()->GetBypass());
        EXPECT_EQ(driver.GetDelay()->GetDelay(), 0);
    }
}

// 11 answers version 1; 10 takes versions 0 and 1 and always sends delay and bypass; a
// record of another version or too short changes nothing; 14 waits for the recall filter
// (set when the delay is built) to be cleared.
TEST_F(DelayTest, StatusRecords)
{
    cRecordingDelayDriver driver("Mix Delay, Zone 02", mStore.get());
    cDelay& delay = *driver.GetDelay();
    Link(delay.GetName(), cDelay::DELAY, "Other Page", cDelay::DELAY, false);
    Link(delay.GetName(), cDelay::BYPASS, "Other Page", cDelay::BYPASS, false);
    Send(delay, M_ALL_SET_CURRENT_STORE, Status(1, 480, 0));
    EXPECT_EQ(Announced(*mOther), (tAnnounced{{PARAMETER_BASE + 0, "01e0"}, {PARAMETER_BASE + 1, "00"}}));
    Send(delay, M_ALL_GET_CURRENT_STORE);
    EXPECT_EQ(Reply(*mPage), (std::pair<UWORD, std::string>{M_REPLY_OK, "0101e000"}));
    EXPECT_EQ(Run(driver, 5), (tTimeline{"tick 2: delay 480", "tick 2: unmute"}));

    // Unchanged, it is sent all the same and starts nothing.
    Send(delay, M_ALL_SET_CURRENT_STORE, Status(1, 480, 0));
    EXPECT_EQ(Announced(*mOther), (tAnnounced{{PARAMETER_BASE + 0, "01e0"}, {PARAMETER_BASE + 1, "00"}}));
    EXPECT_TRUE(Run(driver, 5).empty());

    Send(delay, M_ALL_SET_CURRENT_STORE, Status(0, 96, 1));
    EXPECT_EQ(delay.GetDelay(), 96) << "version 0 reads as version 1";
    EXPECT_TRUE(delay.GetBypass());
    EXPECT_EQ(Run(driver, 5), (tTimeline{"tick 2: delay 0", "tick 2: unmute"}));

    struct sBad {
        char const* what;
        QByteArray record;
        char const* error;
    } const bad[] = {
        {"version 2", Status(2, 7, 0), "Invalid version number"},
        {"version 255", Status(255, 7, 0), "Invalid version number"},
        {"no data", QByteArray(), "status of 0 bytes"},
        {"no bypass", Status(1, 7, 0).left(3), "status of 3 bytes"},
    };
    for (sBad const& b : bad) {
        mLog.Clear();
        Send(delay, M_ALL_SET_CURRENT_STORE, b.record);
        EXPECT_EQ(delay.GetDelay(), 96) << b.what;
        EXPECT_TRUE(delay.GetBypass()) << b.what;
        EXPECT_TRUE(Announced(*mOther).empty()) << b.what;
        EXPECT_TRUE(mLog.HasError(b.error)) << b.what;
    }
    EXPECT_TRUE(Run(driver, 5).empty());

    Send(delay, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Status(1, 2000, 0));
    EXPECT_EQ(delay.GetDelay(), 96) << "protected from scenes until the channel hands over its filter";
    EXPECT_TRUE(Announced(*mOther).empty());
    driver.SetRecallFilter(false);
    Send(delay, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Status(1, 2000, 0));
    EXPECT_EQ(delay.GetDelay(), 2000);
    EXPECT_FALSE(delay.GetBypass());
}

// A page's message is applied and echoed to the other subscribers, not back to the page;
// a short one is refused and goes nowhere; defaults (12) reach every subscriber; new links
// are answered in each parameter's own form.
TEST_F(DelayTest, EchoDefaultsAndSync)
{
    cRecordingDelayDriver driver("Mix Delay, Zone 03", mStore.get());
    cDelay& delay = *driver.GetDelay();
    for (UWORD p = 0; p < cDelay::NUMBER_OF_PARAMETERS; ++p) {
        Link(delay.GetName(), p, "Page", p);
        Link(delay.GetName(), p, "Other Page", p);
    }
    EXPECT_EQ(Announced(*mOther), (tAnnounced{{PARAMETER_BASE + 0, "0000"}, {PARAMETER_BASE + 1, "01"},
                                              {PARAMETER_BASE + 2, "00"}}));
    Send(delay, PARAMETER_BASE + cDelay::DELAY, Word(480));
    EXPECT_TRUE(Announced(*mPage).empty());
    EXPECT_EQ(Announced(*mOther), (tAnnounced{{PARAMETER_BASE + 0, "01e0"}}));

    mLog.Clear();
    Send(delay, PARAMETER_BASE + cDelay::DELAY, Bytes({0x03}));
    Send(delay, PARAMETER_BASE + cDelay::BYPASS, QByteArray());
    EXPECT_TRUE(Announced(*mOther).empty());
    EXPECT_EQ(delay.GetDelay(), 480);
    EXPECT_TRUE(delay.GetBypass());
    EXPECT_EQ(mLog.ErrorCount("too short"), 2);

    Send(delay, M_ALL_COPY_DEFAULT_TO_CURRENT_STORE);
    tAnnounced const defaults{{PARAMETER_BASE + 1, "01"}, {PARAMETER_BASE + 0, "0000"}};
    EXPECT_EQ(Announced(*mPage), defaults);
    EXPECT_EQ(Announced(*mOther), defaults);

    mLog.Clear();
    Send(delay, PARAMETER_BASE + 3, Word(1));
    EXPECT_TRUE(mLog.HasError("Unknown Method"));
}

// The intermediate of a stereo pair: on linking, the second channel takes the first one's
// delay and bypass; a page's change reaches both channels and the other page but not the
// sender; a change inside the first channel reaches the second and the pages; change
// muting is not relayed. Of a mono channel, only its one delay.
TEST_F(DelayTest, IntermediateRelaysToOneOrBothChannels)
{
    cMixDelayDriver left("Mix Delay, Zone 01", mStore.get(), &mDelayUnit, 0, false);
    cMixDelayDriver right("Mix Delay, Zone 02", mStore.get(), &mDelayUnit, 1, false);
    Send(*left.GetDelay(), PARAMETER_BASE + cDelay::DELAY, Word(480));
    Send(*left.GetDelay(), PARAMETER_BASE + cDelay::BYPASS, Bytes({0}));
    Send(*right.GetDelay(), PARAMETER_BASE + cDelay::DELAY, Word(7));
    {
        cDelayIntermediate pair("Delay, ZoneChannel 01 - Intermediate", "Mix Delay, Zone 01", "Mix Delay, Zone 02");
        ASSERT_TRUE(PumpUntilLinked());
        EXPECT_STREQ(pair.GetChannel2(), "Mix Delay, Zone 02");
        EXPECT_EQ(pair.GetDelay(), 480);
        EXPECT_FALSE(pair.GetBypass());
        EXPECT_EQ(right.GetDelay()->GetDelay(), 480);
        EXPECT_FALSE(right.GetDelay()->GetBypass());

        Link(pair.GetName(), cDelay::DELAY, "Page", cDelay::DELAY);
        Link(pair.GetName(), cDelay::DELAY, "Other Page", cDelay::DELAY);
        Send(pair, PARAMETER_BASE + cDelay::DELAY, Word(960));
        EXPECT_EQ(left.GetDelay()->GetDelay(), 960);
        EXPECT_EQ(right.GetDelay()->GetDelay(), 960);
        EXPECT_TRUE(Announced(*mPage).empty());
        EXPECT_EQ(Announced(*mOther), (tAnnounced{{PARAMETER_BASE + 0, "03c0"}}));

        // A scene recall in the first channel.
        left.SetRecallFilter(false);
        Send(*left.GetDelay(), M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Bytes({1, 0x07, 0x80, 1}));
        EXPECT_EQ(right.GetDelay()->GetDelay(), 1920);
        EXPECT_TRUE(right.GetDelay()->GetBypass());
        EXPECT_EQ(Announced(*mPage), (tAnnounced{{PARAMETER_BASE + 0, "0780"}}));

        mLog.Clear();
        Send(pair, PARAMETER_BASE + cDelay::CHANGE_MUTING, Bytes({1}));
        EXPECT_TRUE(mLog.HasError("Unknown Method"));
        EXPECT_FALSE(left.GetDelay()->GetChangeMuting());
    }
    Pump();
    cDelayIntermediate mono("Delay, ZoneChannel 02 - Intermediate", "Mix Delay, Zone 02", nullptr);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(mono.GetChannel2(), nullptr);
    Send(mono, PARAMETER_BASE + cDelay::DELAY, Word(5));
    EXPECT_EQ(right.GetDelay()->GetDelay(), 5);
    EXPECT_EQ(left.GetDelay()->GetDelay(), 1920);
}

// "Delay Settings": defaults, status records (10 only: a scene does not reach it), short
// and foreign records refused, the values found again after a restart.
TEST_F(DelayTest, DelaySettings)
{
    {
        cDelaySettings settings(*mStore);
        EXPECT_FALSE(settings.Cells().WereValid());
        Send(settings, M_ALL_GET_CURRENT_STORE);
        EXPECT_EQ(Reply(*mPage), (std::pair<UWORD, std::string>{M_REPLY_OK, "01000000" "9400"}));
        for (UWORD p = 0; p < cDelaySettings::NUMBER_OF_PARAMETERS; ++p)
            Link("Delay Settings", p, "Other Page", p, false);

        Send(settings, M_ALL_SET_CURRENT_STORE, Bytes({1, 1, 2, 3, 0x99, 0x00}));
        EXPECT_EQ(Announced(*mOther), (tAnnounced{{PARAMETER_BASE + 0, "01"}, {PARAMETER_BASE + 1, "02"},
                                                  {PARAMETER_BASE + 2, "03"}, {PARAMETER_BASE + 3, "9900"}}));
        for (QByteArray const& bad : {Bytes({2, 0, 0, 0, 0x80, 0}), Bytes({1, 0, 0, 0, 0x80}), QByteArray()}) {
            Send(settings, M_ALL_SET_CURRENT_STORE, bad);
            EXPECT_EQ(settings.GetUnits(cDelaySettings::INPUT_UNITS), 1) << bad.toHex().toStdString();
            EXPECT_TRUE(Announced(*mOther).empty());
        }
        EXPECT_TRUE(mLog.HasError("Mismatched version numbers"));
        mLog.Clear();
        Send(settings, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Bytes({1, 0, 0, 0, 0x80, 0}));
        EXPECT_EQ(settings.GetTemperature(), 0x9900);
        EXPECT_TRUE(mLog.HasError("Unknown Method"));

        Send(settings, PARAMETER_BASE + 2, Bytes({0}));
        EXPECT_EQ(Announced(*mOther), (tAnnounced{{PARAMETER_BASE + 2, "00"}}));
        // Each unit is a 32-bit cell.
        cStoredCells const& cells = settings.Cells();
        EXPECT_EQ(cells.CellSize(1), 4u);
        EXPECT_EQ(ReadCellLong(cells.Cell(1)), 2u);
    }
    OpenStore();
    cDelaySettings settings(*mStore);
    EXPECT_TRUE(settings.Cells().WereValid());
    EXPECT_EQ(settings.GetUnits(cDelaySettings::INPUT_UNITS), 1);
    EXPECT_EQ(settings.GetUnits(cDelaySettings::MIX_UNITS), 2);
    EXPECT_EQ(settings.GetUnits(cDelaySettings::XOVER_UNITS), 0);
    EXPECT_EQ(settings.GetTemperature(), 0x9900);
    Send(settings, M_ALL_COPY_DEFAULT_TO_CURRENT_STORE);
    EXPECT_EQ(settings.GetUnits(cDelaySettings::MIX_UNITS), 0);
    EXPECT_EQ(settings.GetTemperature(), cDelaySettings::DEFAULT_TEMPERATURE);
}

}  // namespace test_delay
