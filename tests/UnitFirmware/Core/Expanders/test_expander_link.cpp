// The device manager's pump over a simulated expander link: SPI frames to and from the link
// FPGA, discovery and id assignment of real (simulated) devices, the per-tick budgets, retries
// and time-outs, silence and link supervision, and a firmware update from Enter Update Mode to
// the device's restart.
#include "UnitFirmware/Core/Expanders/TavlexDeviceManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ExpanderLinkFixture.h"

namespace test_expander_link {

TEST_F(ExpanderLinkTest, DiscoveryOfTwoDevicesAssignsIdsAndPorts)
{
    sSimulatedExpander& a = mLink.AddDevice(0x01, 4, 0, {1, 1, 0, 0});    // QV-1608 on port 0
    sSimulatedExpander& b = mLink.AddDevice(0x02, 1, 2, {1, 2, 0, 0});    // QV-32 on port 2
    mDriver->EditPorts([](sTavlexPortSettings& p) { p.mMicPreWord[64] = 0x1234; });

    // Nothing is asked before the first second has passed; the local link status is asked for
    // once a second.
    for (long t = 1; t < kSecond; ++t)
    {
        mDriver->Tick();
        EXPECT_FALSE(mDriver->TakeLocalStatusRequest()) << t;
    }
    EXPECT_EQ(Count(mLink.mSent, tManager::CMD_DISCOVERY), 0);
    mDriver->Tick();
    EXPECT_TRUE(mDriver->TakeLocalStatusRequest());
    EXPECT_EQ(Count(mLink.mSent, tManager::CMD_DISCOVERY), 1);
    ASSERT_GT(TickUntil([&] { return Present(0) && Present(4); }, 3 * kSecond), 0);

    EXPECT_EQ(a.mID, 0);
    EXPECT_EQ(b.mID, 4);
    EXPECT_STREQ(Manager().GetDeviceDetails(0).mDevice->mName, "QV-1608");
    EXPECT_STREQ(Manager().GetDeviceDetails(4).mDevice->mName, "QV-32");
    EXPECT_EQ(Manager().GetStartInputPortNumberForDeviceID(4), 64);
    EXPECT_EQ(Manager().GetDeviceForInputPortNumber(70)->mDeviceID, 4);
    EXPECT_EQ(Manager().GetDeviceForOutputPortNumber(3)->mDeviceID, 0);
    EXPECT_EQ(mDriver->mProtocol, VEZIR_PROTOCOL_TAVLEX);
    EXPECT_EQ(mDriver->mMicPreUpdates, 2);

    // Set up: each mic-pre card has its settings, the QV-32's line-out card its set-up.
    mDriver->Tick();
    EXPECT_EQ(a.Received(tManager::CMD_MIC_PRE_SETTINGS).size(), 2u);
    std::vector<tMessage> const pre = b.Received(tManager::CMD_MIC_PRE_SETTINGS);
    ASSERT_EQ(pre.size(), 1u);
    EXPECT_EQ(pre[0].mBytes[4], 0);      // card 0
    EXPECT_EQ(pre[0].mBytes[14], 0x34);  // the gain byte of its first port, 64
    std::vector<tMessage> const lineOut = b.Received(tManager::CMD_CONFIGURE_LINE_OUT);
    ASSERT_EQ(lineOut.size(), 1u);
    EXPECT_EQ(lineOut[0].mBytes[4], 1);
    EXPECT_TRUE(mLog.Others().filter("Setting up device ID: 4 which is a Device3  QV-32, MAC Address: ").size() == 1);

    // Once present, each device is asked its status once a second, and answers.
    mLink.mSent.clear();
    for (long t = 0; t < 2 * kSecond; ++t)
        mDriver->Tick();
    EXPECT_EQ(Count(mLink.mSent, tManager::CMD_GET_DEVICE_STATUS, 0), 2);
    EXPECT_EQ(Count(mLink.mSent, tManager::CMD_GET_DEVICE_STATUS, 4), 2);
    EXPECT_TRUE(Manager().GetDeviceDetails(4).mStatusFlag[0]);
    EXPECT_TRUE(Manager().AwaitingReply().size() <= 2u);
    EXPECT_TRUE(mLog.Errors().filter("No Message IDs").isEmpty());
}

TEST_F(ExpanderLinkTest, APollThatFindsAMessageIsFollowedByItsReadAndAnotherPoll)
{
    for (long t = 1; t < 5; ++t)
        EXPECT_EQ(mDriver->Tick(), 0) << t;   // no poll before the fifth tick, nothing to send
    mLink.mReceive.push_back({4, 0xFF, 0x40, tManager::CMD_CONFIRMATION, 3});
    mLink.mFrameKinds.clear();
    EXPECT_EQ(mDriver->Tick(), 3);
    EXPECT_EQ(mLink.mFrameKinds, (std::vector<cSimulatedExpanderLink::eFrame>{
                                 cSimulatedExpanderLink::POLL, cSimulatedExpanderLink::READ,
                                 cSimulatedExpanderLink::POLL}));

    // A read error: the next transaction is the recovery read, whatever it reports.
    for (long t = 1; t < 5; ++t)
        mDriver->Tick();
    mLink.mReadErrors = 1;
    mLink.mReceive.push_back({4, 0xFF, 0x41, tManager::CMD_CONFIRMATION, 3});
    mLink.mFrameKinds.clear();
    mDriver->Tick();
    EXPECT_EQ(mLink.mFrameKinds, (std::vector<cSimulatedExpanderLink::eFrame>{cSimulatedExpanderLink::POLL,
                                                                          cSimulatedExpanderLink::RECOVERY}));
    // The waiting message is found by the next poll.
    for (long t = 1; t <= 5; ++t)
        mDriver->Tick();
    EXPECT_TRUE(mLink.mReceive.empty());
}

TEST_F(ExpanderLinkTest, ATickSendsNoMoreThanItsByteBudget)
{
    mLink.SetLinks(false);
    sTavlexPortSettings const ports;
    std::vector<tMessage> queue;
    for (int i = 0; i < 9; ++i)
    {
        UBYTE const chunk[16] = {};
        queue.push_back(tManager::MakeUpdateData(3, ULONG(16 * i), chunk, 16));   // 25 bytes each
    }
    queue.push_back(tManager::MakeSoftReset(3));   // 5 bytes each: 235 in all
    queue.push_back(tManager::MakeSoftReset(5));
    queue.push_back(tManager::MakeTavlexMicPreSettings(3, 0, 12, 0, ports));   // 21 bytes
    ASSERT_EQ(queue.back().mTransmitCount, 21);
    for (tMessage& m : queue)
        Manager().AddMessageToQueue(m, false);

    EXPECT_EQ(mDriver->Tick(), 11);
    EXPECT_EQ(mLink.mBytes, 235u);
    EXPECT_EQ(Manager().QueueSize(), 1u);
    EXPECT_EQ(mDriver->Tick(), 1);
    EXPECT_EQ(mLink.mBytes, 21u);
    EXPECT_EQ(Count(mLink.mSent, tManager::CMD_MIC_PRE_SETTINGS), 1);
}

TEST_F(ExpanderLinkTest, AnUnansweredRequestIsSentThreeTimesAndItsIdComesBack)
{
    struct
    {
        ULONG timeOut;
        UBYTE retries;
        int sends;
    } const cases[] = {
        {400, 2, 3},
        {400, 2, 3},   // the next id: another wait, alike on every send
        {400, 2, 3},
        {10, 1, 2},    // never below one tick
    };
    mLink.SetLinks(false);   // no discovery in between
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.timeOut);
        mLink.mSent.clear();
        tMessage m = tManager::MakeGetDeviceStatus(6);
        m.mTimeOut = m.mBaseTimeOut = c.timeOut;
        m.mRetryLimit = c.retries;
        Manager().AddMessageToQueue(m, false);

        std::vector<ULONG> waits;
        long const ticks = TickUntil(
            [&] {
                std::list<tMessage> const waiting = Manager().AwaitingReply();
                if (!waiting.empty() && waiting.front().mElapsed == 0)
                    waits.push_back(waiting.front().mTimeOut);
                return waiting.empty() && Manager().QueueSize() == 0;
            },
            200);
        ASSERT_GT(ticks, 0);
        ASSERT_EQ(Count(mLink.mSent, tManager::CMD_GET_DEVICE_STATUS, 6), c.sends);
        UBYTE const id = mLink.mSent.front().MessageID();
        long long const derived = (long long)c.timeOut - 20 + (id % 5) * 20;
        EXPECT_EQ(waits, std::vector<ULONG>(size_t(c.sends), ULONG(std::max(20LL, derived)))) << int(id);
        for (tMessage const& sent : mLink.mSent)
            EXPECT_EQ(sent.MessageID(), id);
        EXPECT_EQ(Manager().FreeMessageIDs(), 255u);
    }

    // A wait near the top of the range stays where the tick's count can still reach it.
    tMessage m = tManager::MakeGetDeviceStatus(6);
    m.mTimeOut = m.mBaseTimeOut = 0xFFFFFFF0u;
    Manager().AddMessageToQueue(m, false);
    mDriver->Tick();
    ASSERT_EQ(Manager().AwaitingReply().size(), 1u);
    EXPECT_LE(Manager().AwaitingReply().front().mTimeOut, 0xFFFFFFFFu - 20u);
}

TEST_F(ExpanderLinkTest, WithEveryIdOutAFurtherRequestWaitsForOneToComeBack)
{
    mLink.SetLinks(false);
    for (int i = 0; i < 256; ++i)
    {
        tMessage m = tManager::MakeGetDeviceStatus(6);
        Manager().AddMessageToQueue(m, false);
    }
    // Ten ticks' budgets of four-byte requests: 63 a tick.
    for (int t = 0; t < 5; ++t)
        mDriver->Tick();
    EXPECT_EQ(Manager().FreeMessageIDs(), 0u);
    EXPECT_EQ(Manager().AwaitingReply().size(), 255u);
    EXPECT_EQ(Manager().QueueSize(), 1u);
    EXPECT_EQ(Count(mLink.mSent, tManager::CMD_GET_DEVICE_STATUS), 255);

    // A reply brings its id back and the last request goes out with it.
    UBYTE const id = Manager().AwaitingReply().front().MessageID();
    mLink.mReceive.push_back({13, 0xFF, id, tManager::CMD_DEVICE_STATUS, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_GT(TickUntil([&] { return Manager().QueueSize() == 0; }, 10), 0);
    EXPECT_EQ(mLink.mSent.back().MessageID(), id);
    EXPECT_EQ(Count(mLink.mSent, tManager::CMD_GET_DEVICE_STATUS), 256);
}

TEST_F(ExpanderLinkTest, ASilentHubIsDroppedAfterTenSecondsOthersStay)
{
    Manager().SetHubMode(true);
    mLink.mGigabit[0] = true;
    sSimulatedExpander& hub = mLink.AddDevice(0x30, 48, 0, {11, 11, 0, 0});   // DE4816
    ASSERT_GT(TickUntil([&] { return Present(8); }, 3 * kSecond), 0);
    // While it answers its status requests it never counts as silent for long.
    for (long t = 0; t < 3 * kSecond; ++t)
        mDriver->Tick();
    EXPECT_LE(Manager().GetDeviceDetails(8).mSilenceCounter, 1000u);

    hub.mSilent = true;
    long const ticks = TickUntil([&] { return !Manager().GetDeviceDetails(8).IsOccupied(); }, 20 * kSecond);
    EXPECT_GT(ticks, 9 * kSecond);
    EXPECT_LE(ticks, 11 * kSecond + 1);

    // With both gigabit links up the hub is kept however long it is silent, and so is a
    // device on its own port without hub mode.
    mLink.mGigabit[1] = true;
    hub.mSilent = false;
    hub.mID = sSimulatedExpander::NO_ID;
    ASSERT_GT(TickUntil([&] { return Present(8); }, 3 * kSecond), 0);
    hub.mSilent = true;
    for (long t = 0; t < 15 * kSecond; ++t)
        mDriver->Tick();
    EXPECT_TRUE(Present(8));
    EXPECT_EQ(Manager().GetDeviceDetails(8).mSilenceCounter, 10000u);
}

TEST_F(ExpanderLinkTest, LosingALinkDropsTheDeviceAndTheOneBehindIt)
{
    mLink.AddDevice(0x41, 4, 1);
    ASSERT_GT(TickUntil([&] { return Present(2); }, 3 * kSecond), 0);
    mLink.AddDevice(0x42, 4, 1);
    ASSERT_GT(TickUntil([&] { return Present(3); }, 3 * kSecond), 0);
    mDriver->mChanged.clear();
    mLink.mSent.clear();

    mLink.mLinkUp[1] = false;
    mDriver->Tick();
    EXPECT_FALSE(Manager().GetDeviceDetails(2).IsOccupied());
    EXPECT_FALSE(Manager().GetDeviceDetails(3).IsOccupied());
    EXPECT_EQ(mDriver->mChanged, (std::vector<UBYTE>{2, 3}));
    // Link 1 is odd: only the disconnections' own soft resets go out.
    EXPECT_EQ(Count(mLink.mSent, tManager::CMD_SOFT_RESET, 2), 1);
    EXPECT_EQ(Count(mLink.mSent, tManager::CMD_SOFT_RESET, 3), 1);
}

TEST_F(ExpanderLinkTest, InHubModeDevicesFollowTheHubsLinks)
{
    Manager().SetHubMode(true);
    mLink.mGigabit[0] = true;
    sSimulatedExpander& hub = mLink.AddDevice(0x60, 48, 0, {11, 0, 0, 0});   // DE4816 in slot 8
    ASSERT_GT(TickUntil([&] { return Present(8); }, 3 * kSecond), 0);
    hub.mSilent = true;   // its reports come from the test from here on
    // The hub reports its ports 1 and 2 up: devices behind them can be taken.
    Receive({12, 0xFF, SendStatusRequest(8), tManager::CMD_QV_HUB_STATUS, 8, 0, 1, 0, 0, 0, 0, 0, 0x0C});
    ASSERT_TRUE(Manager().GetDeviceDetails(8).mHubPortLink[1]);
    mLink.AddDevice(0x61, 4, 0, {1, 1, 0, 0});
    mLink.AddDevice(0x62, 4, 1, {1, 1, 0, 0});
    ASSERT_GT(TickUntil([&] { return Present(0) && Present(2); }, 3 * kSecond), 0);

    // Port 1 goes down on the hub: its device goes, the other stays.
    Receive({12, 0xFF, SendStatusRequest(8), tManager::CMD_QV_HUB_STATUS, 8, 0, 1, 0, 0, 0, 0, 0, 0x0E});
    mDriver->Tick();
    EXPECT_FALSE(Manager().GetDeviceDetails(2).IsOccupied());
    EXPECT_TRUE(Present(0));
    EXPECT_TRUE(Present(8));

    // Both gigabit links down: the hub and everything behind it.
    mLink.mGigabit[0] = false;
    mDriver->Tick();
    for (UBYTE s = 0; s < tManager::SLOTS; ++s)
        EXPECT_FALSE(Manager().GetDeviceDetails(s).IsOccupied()) << int(s);
}

TEST_F(ExpanderLinkTest, SettingsQueuedFromAnotherThreadWhileThePumpRuns)
{
    sSimulatedExpander& d = mLink.AddDevice(0x70, 4, 0, {1, 1, 0, 0});
    ASSERT_GT(TickUntil([&] { return Present(0); }, 3 * kSecond), 0);
    mLink.mKeepFrames = false;

    // The message thread changes gains while the tick thread pumps; the lock order of the
    // queue, the transfer, the id pool and the awaiting list keeps them apart.
    std::atomic<bool> done{false};
    std::thread changes([&] {
        for (int i = 0; i < 2000; ++i)
        {
            mDriver->EditPorts([i](sTavlexPortSettings& p) { p.mMicPreWord[3] = UWORD(i & 0xFF); });
            Manager().AddTavlexMicPreMessage(3);
            Manager().AddSRCBypassMessage(3);
        }
        done = true;
    });
    long ticks = 0;
    while (!done && ticks < 1000000)
    {
        mDriver->Tick();
        ++ticks;
    }
    changes.join();
    ASSERT_GT(TickUntil([&] { return Manager().QueueSize() == 0; }, kSecond), 0);
    // The device's last mic-pre message carries the last gain (port 3 is byte 10).
    std::vector<tMessage> const pre = d.Received(tManager::CMD_MIC_PRE_SETTINGS);
    ASSERT_FALSE(pre.empty());
    EXPECT_EQ(pre.back().mBytes[10], UBYTE(1999 & 0xFF));
}

class ExpanderLinkUpdateTest : public ExpanderLinkTest
{
protected:
    void SetUp() override
    {
        ExpanderLinkTest::SetUp();
        mImage.resize(1000);
        for (size_t i = 0; i < mImage.size(); ++i)
            mImage[i] = UBYTE(i * 7 + 3);
        mTable[0] = {4, KELVASTOR_QV1608, mImage.data(), ULONG(mImage.size()), 200000, 0x080000, 48, 9};
        Manager().SetFirmwareTable(mTable, 1);
    }
    sSimulatedExpander& AddUpdatingDevice()
    {
        sSimulatedExpander& d = mLink.AddDevice(0x51, 4, 0, {1, 1, 0, 0});
        d.mUpdatedMajor = 48;
        d.mUpdatedMinor = 9;
        d.mFlashBase = 0x080000;
        return d;
    }
    std::vector<UBYTE> mImage;
    sKelvastorFirmware mTable[1];
};

TEST_F(ExpanderLinkUpdateTest, AnImageGoesThroughEnterDataAndFinalAndSurvivesALostChunk)
{
    sSimulatedExpander& d = AddUpdatingDevice();
    d.mLoseChunk = 3;
    ASSERT_GT(TickUntil([&] { return Present(0); }, 3 * kSecond), 0);
    EXPECT_EQ(Manager().GetDeviceDetails(0).mUpdateState, sDiscoveredVezirDevice::UPDATE_REQUIRED);
    EXPECT_TRUE(d.Received(tManager::CMD_MIC_PRE_SETTINGS).empty());   // set up only after its update

    ASSERT_GT(TickUntil([&] { return Manager().GetUpdatePhase() == 2; }, 2 * kSecond), 0);
    EXPECT_EQ(Manager().GetPollInterval(), 1u);
    EXPECT_TRUE(d.mInUpdateMode);
    EXPECT_EQ(Manager().GetDeviceDetails(0).mUpdateState, sDiscoveredVezirDevice::UPDATE_UPDATING);

    // Done only once the device has taken the final message; it then restarts and is found again.
    ASSERT_GT(TickUntil([&] { return d.mUpdated; }, 60 * kSecond), 0);
    EXPECT_EQ(Manager().GetDeviceDetails(0).mUpdateState, sDiscoveredVezirDevice::UPDATE_UPDATING);
    EXPECT_EQ(d.mChunksLost, 1);
    EXPECT_EQ(d.mDataMessages, 63 + 1);   // 62 full chunks and one of 8 bytes, one of them twice
    ASSERT_GE(d.mFlash.size(), mImage.size());
    EXPECT_TRUE(std::equal(mImage.begin(), mImage.end(), d.mFlash.begin()));
    EXPECT_EQ(d.Received(tManager::CMD_UPDATE_DATA).back().mBytes[4], 1);

    ASSERT_GT(TickUntil([&] { return !Manager().IsUpdateRunning(); }, kSecond), 0);
    EXPECT_EQ(Manager().GetDeviceDetails(0).mUpdateState, sDiscoveredVezirDevice::UPDATE_COMPLETE);
    EXPECT_FALSE(Manager().GetDeviceDetails(0).IsOccupied());   // dropped with "Update complete"
    EXPECT_EQ(Manager().GetPollInterval(), 5u);
    ASSERT_GT(TickUntil([&] { return Present(0); }, 3 * kSecond), 0);
    EXPECT_FALSE(Manager().GetDeviceDetails(0).mFirmwareDiffers);
    EXPECT_FALSE(d.Received(tManager::CMD_MIC_PRE_SETTINGS).empty());
    Manager().ResetUpdateState(0);
    EXPECT_EQ(Manager().GetDeviceDetails(0).mUpdateState, sDiscoveredVezirDevice::UPDATE_NONE);
    EXPECT_TRUE(mLog.Others().filter("Tavlex Device Update Failed.").isEmpty());
    std::deque<tMessage> const q = Manager().QueuedMessages();
    size_t const held = size_t(std::count_if(q.begin(), q.end(), [](tMessage const& m) {
        return m.MessageID() != tManager::NO_MESSAGE_ID;
    }));
    EXPECT_EQ(Manager().FreeMessageIDs() + Manager().AwaitingReply().size() + held, 255u);
}

TEST_F(ExpanderLinkUpdateTest, LosingTheLinkDuringAnUpdateFailsIt)
{
    sSimulatedExpander& d = AddUpdatingDevice();
    ASSERT_GT(TickUntil([&] { return Manager().GetUpdatePhase() == 2; }, 4 * kSecond), 0);
    mLink.mLinkUp[0] = false;
    mDriver->Tick();
    EXPECT_FALSE(Manager().IsUpdateRunning());
    EXPECT_EQ(Manager().GetDeviceDetails(0).mUpdateState, sDiscoveredVezirDevice::UPDATE_FAILED);
    EXPECT_EQ(mLog.Others().filter("Tavlex Device Update Failed.").size(), 1);
    EXPECT_TRUE(mLog.HasError("Lost link"));
    EXPECT_EQ(Manager().GetPollInterval(), 5u);
    EXPECT_FALSE(d.mUpdated);
    // Nothing of the update is left to go out.
    std::deque<tMessage> const q = Manager().QueuedMessages();
    EXPECT_EQ(std::count_if(q.begin(), q.end(), [](tMessage const& m) { return m.Command() == tManager::CMD_UPDATE_DATA; }),
              0);
}

TEST_F(ExpanderLinkUpdateTest, AFinalMessageThatIsNeverConfirmedIsNotReportedDone)
{
    sSimulatedExpander& d = AddUpdatingDevice();
    d.mIgnoreFinal = true;
    ASSERT_GT(TickUntil([&] { return Manager().GetUpdatePhase() == 3; }, 30 * kSecond), 0);
    ASSERT_GT(TickUntil([&] { return !Manager().IsUpdateRunning(); }, 30 * kSecond), 0);
    EXPECT_NE(Manager().GetDeviceDetails(0).mUpdateState, sDiscoveredVezirDevice::UPDATE_COMPLETE);
    EXPECT_EQ(Manager().GetDeviceDetails(0).mUpdateState, sDiscoveredVezirDevice::UPDATE_FAILED);
    EXPECT_FALSE(Manager().IsUpdateCompleteMarked(0));
    EXPECT_EQ(mLog.Others().filter("Tavlex Device Update Failed.").size(), 1);
}

}  // namespace test_expander_link
