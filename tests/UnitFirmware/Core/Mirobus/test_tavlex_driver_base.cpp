// The expander-link driver base: the mic-pre lookup word for word against the tables, gain
// clamping, pad and phantom power in both protocols, SRC bypass and output rates with and
// without a device, a deluxe mic-pre card, ports from outside held to the tables, and the
// local-status read frame. Devices reach the link's own device manager as discovery replies
// and confirmations, as they would from the link.
#include "SimulatedLinkFPGA.h"
#include "SyscallFixture.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "UnitFirmware/Core/Expanders/TavlexDeviceManager.h"
#include "UnitFirmware/Core/Mirobus/TavlexDriverBase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace test_tavlex_driver_base {

namespace {

using tMessage = cTavlexDeviceManager::sTavlexMessage;

// A link driver whose link port 0 is up, recording what each port change queues.
class cRecordingLinkDriver : public cTavlexDriverBase
{
public:
    cRecordingLinkDriver(cSPIMasterBase* spi, cNonVolatileStorageManager& storage)
        : cTavlexDriverBase(spi, SPI_CS_11, "Test Link", nullptr, storage)
    {
        mLinkUpFlags[0] = true;
        mDeviceManager->SetParent(this);
    }
    bool RequestVezirProtocolChange(eVezirProtocol p) override
    {
        mProtocol = p;
        return true;
    }
    void UpdateDigitalGain(UWORD port) override { mDigitalGainUpdates.push_back(port); }

    struct sQueued {
        char kind;   // 'T' Tavlex mic pre, 'P' Prellix mic pre, 'S' SRC bypass, 'R' output rate
        UBYTE port;
        bool operator==(sQueued const& o) const { return kind == o.kind && port == o.port; }
    };
    std::vector<sQueued> mQueued;
    std::vector<UWORD> mDigitalGainUpdates;

protected:
    void QueueTavlexMicPreMessage(UBYTE port) override { mQueued.push_back({'T', port}); }
    void QueuePrellixMicPreMessage(UBYTE port) override { mQueued.push_back({'P', port}); }
    void QueueSRCBypassMessage(UBYTE port) override { mQueued.push_back({'S', port}); }
    void QueueDigitalOutputSampleRateMessage(UBYTE port) override { mQueued.push_back({'R', port}); }
};

class TavlexDriverBaseTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("nv.bin"), 0x10000, false, true);
        mDriver = std::make_unique<cRecordingLinkDriver>(&mFPGA, *mStore);
        mFPGA.Take();
    }
    void TearDown() override
    {
        mDriver.reset();
        mStore.reset();
        cSyscallFixture::TearDown();
    }
    cTavlexDeviceManager& Manager() { return *mDriver->GetDeviceManager(); }

    // A discovery reply on link port 0: a Tavlex device (firmware 48.0) of the type code with
    // its four card kinds, or a Prellix one (firmware 1.0).
    void Discover(UBYTE code, bool tavlex, std::vector<UBYTE> cards = {0, 0, 0, 0})
    {
        UBYTE reply[18] = {17, 0, 0, cTavlexDeviceManager::CMD_DISCOVERY_REPLY, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55,
                           code, UBYTE(tavlex ? 48 : 1), 0, 0, cards[0], cards[1], cards[2], cards[3]};
        Manager().ProcessTavlexReturnBytes(reply, sizeof reply);
    }
    // The assign-id request as the pump would send it, then the device's confirmation.
    void Confirm()
    {
        tMessage assign;
        ASSERT_TRUE(Manager().TakeQueuedMessage(assign));
        ASSERT_EQ(assign.Command(), cTavlexDeviceManager::CMD_ASSIGN_ID);
        UBYTE const id = Manager().TakeMessageID();
        assign.mBytes[2] = id;
        Manager().AddAwaitingReply(assign);
        UBYTE confirmation[5] = {4, 0, id, cTavlexDeviceManager::CMD_CONFIRMATION, assign.mBytes[10]};
        Manager().ProcessTavlexReturnBytes(confirmation, sizeof confirmation);
    }

    QTemporaryDir mDir;
    cSimulatedLinkFPGA mFPGA;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cRecordingLinkDriver> mDriver;
};

UWORD Word(sMicPreLookup const& l) { return cTavlexDriverBase::MicPreWord(l); }
SWORD Trim(sMicPreLookup const& l) { return cTavlexDriverBase::MicPreTrim(l); }

TEST_F(TavlexDriverBaseTest, MicPreLookupFollowsTheDeviceOwningThePortRowForRow)
{
    struct sRow {
        int dB;
        UWORD tavlexWord;
        SWORD tavlexTrim;
        UWORD prellixWord;
        SWORD prellixTrim;
    } const rows[] = {
        {0, 0x0088, -256, 0x0000, 0},   {4, 0x0088, 768, 0x0000, 0},    {5, 0x0048, -691, 0x0000, -512},
        {6, 0x0048, -435, 0x0000, -256}, {7, 0x0048, -179, 0x1240, 0},  {9, 0x0040, -128, 0x0800, 0},
        {15, 0x0082, 0, 0x04C0, 0},      {16, 0x0002, -25, 0x0440, 0},  {20, 0x0064, 153, 0x0C80, 0},
        {26, 0x0018, -153, 0x1A10, 0},   {33, 0x0021, 51, 0x0260, 0},   {44, 0x0035, 204, 0x0EB0, 0},
        {51, 0x0077, -25, 0x9080, 0},    {56, 0x0077, 1254, 0x1228, 0}, {60, 0x0077, 2278, 0x82A8, 0},
    };
    // No device owns a port yet: nothing to look up.
    EXPECT_EQ(Word(mDriver->GetMicPreLookup(0, 20 * 256)), 0);
    EXPECT_EQ(Trim(mDriver->GetMicPreLookup(0, 20 * 256)), 0);

    Discover(1, true, {1, 1, 1, 1});   // a QV-32 with four analogue cards: ports 0-31
    for (sRow const& r : rows) {
        SCOPED_TRACE(r.dB);
        // The fraction of a decibel is dropped.
        sMicPreLookup const l = mDriver->GetMicPreLookup(3, SWORD(r.dB * 256 + 200));
        EXPECT_EQ(Word(l), r.tavlexWord);
        EXPECT_EQ(Trim(l), r.tavlexTrim);
    }

    Manager().LinkDown();
    Discover(0, false);   // a PXN-RO2412 in slot 0: ports 0-23
    ASSERT_EQ(Manager().GetDeviceDetails(0).ProductType(), uint32_t(KELVASTOR_PXN_RO2412));
    for (sRow const& r : rows) {
        SCOPED_TRACE(r.dB);
        sMicPreLookup const l = mDriver->GetMicPreLookup(3, SWORD(r.dB * 256));
        EXPECT_EQ(Word(l), r.prellixWord);
        EXPECT_EQ(Trim(l), r.prellixTrim);
    }
}

TEST_F(TavlexDriverBaseTest, GainIsHeldToZeroToSixtyDecibelsAndLookedUpThere)
{
    Discover(1, true, {1, 1, 1, 1});
    mDriver->mQueued.clear();
    mDriver->mDigitalGainUpdates.clear();

    mDriver->SetGain(2, SWORD(-5 * 256));
    EXPECT_EQ(mDriver->GetPortSettings().mUserGain[2], 0);
    EXPECT_EQ(mDriver->GetPortSettings().mMicPreWord[2], 0x0088) << "row 0";
    mDriver->SetGain(2, SWORD(70 * 256));
    EXPECT_EQ(mDriver->GetPortSettings().mUserGain[2], 15360);
    EXPECT_EQ(mDriver->GetPortSettings().mMicPreWord[2], 0x0077) << "row 60";
    EXPECT_EQ(mDriver->mDigitalGainUpdates, (std::vector<UWORD>{2, 2}));
    EXPECT_EQ(mDriver->mQueued.size(), 2u);
    EXPECT_TRUE(mDriver->mQueued[0] == (cRecordingLinkDriver::sQueued{'T', 2}));

    // A port past the tables changes nothing and queues nothing.
    mDriver->SetGain(200, 0);
    mDriver->SetPad(128, false);
    mDriver->SetPhPwr(255, true);
    mDriver->SetSRCBypass(64, true);
    mDriver->SetSampleRate(200, DIGITAL_OUTPUT_48K);
    EXPECT_EQ(mDriver->mQueued.size(), 2u);
    EXPECT_EQ(mDriver->mDigitalGainUpdates.size(), 2u);
}

TEST_F(TavlexDriverBaseTest, AFirstPadOutQueuesATavlexMicPreMessageWithThePadBitClear)
{
    Discover(1, true, {1, 1, 1, 1});
    for (int p = 0; p < 128; ++p)
        ASSERT_TRUE(mDriver->GetPortSettings().mPad[p]) << "every pad starts in";
    mDriver->mQueued.clear();

    UBYTE const before = mDriver->GetTavlexPPAndPad(4, 5, 6, 7);
    mDriver->SetPad(5, false);
    ASSERT_EQ(mDriver->mQueued.size(), 1u);
    EXPECT_TRUE(mDriver->mQueued[0] == (cRecordingLinkDriver::sQueued{'T', 5}));
    EXPECT_FALSE(mDriver->GetPortSettings().mPad[5]);
    // The message the manager builds from the settings carries port 5's pad as out.
    EXPECT_NE(mDriver->GetTavlexPPAndPad(4, 5, 6, 7), before);
    tMessage const m = cTavlexDeviceManager::MakeTavlexMicPreSettings(0, 0, 8, 0, mDriver->GetPortSettings());
    tMessage const was = cTavlexDeviceManager::MakeTavlexMicPreSettings(0, 0, 8, 0, sTavlexPortSettings());
    EXPECT_NE(std::vector<UBYTE>(m.mBytes, m.mBytes + 26), std::vector<UBYTE>(was.mBytes, was.mBytes + 26));
}

TEST_F(TavlexDriverBaseTest, InThePrellixProtocolTheWordKeepsItsPadAndPhantomBits)
{
    Discover(0, false);   // PXN-RO2412: the link asks for the Prellix protocol
    EXPECT_EQ(mDriver->GetProtocol(), VEZIR_PROTOCOL_PRELLIX);
    Confirm();            // present: every word recomputed, pad bits from the flags
    EXPECT_EQ(mDriver->GetPortSettings().mMicPreWord[3], 0x0004);
    mDriver->mQueued.clear();

    mDriver->SetPhPwr(3, true);
    EXPECT_EQ(mDriver->GetPortSettings().mMicPreWord[3] & 0x7, 0x6) << "pad in, phantom on";
    mDriver->SetPad(4, false);
    EXPECT_EQ(mDriver->GetPortSettings().mMicPreWord[4] & 0x7, 0x0);
    mDriver->SetGain(3, SWORD(7 * 256));
    EXPECT_EQ(mDriver->GetPortSettings().mMicPreWord[3], 0x1240 | 0x6);
    mDriver->SetGain(4, SWORD(60 * 256));
    EXPECT_EQ(mDriver->GetPortSettings().mMicPreWord[4], 0x82A8 & ~0x7);
    EXPECT_TRUE(mDriver->mQueued[0] == (cRecordingLinkDriver::sQueued{'P', 3}));
    EXPECT_TRUE(mDriver->mQueued[1] == (cRecordingLinkDriver::sQueued{'P', 4}));
    EXPECT_TRUE(mDriver->mQueued[2] == (cRecordingLinkDriver::sQueued{'P', 3}));

    // Recomputing every port sets the bits from the flags again.
    mDriver->UpdateMicPreData(VEZIR_PROTOCOL_PRELLIX);
    EXPECT_EQ(mDriver->GetPortSettings().mMicPreWord[3], 0x1240 | 0x6);
    EXPECT_EQ(mDriver->GetPortSettings().mMicPreWord[4], 0x82A8 & ~0x7);
    EXPECT_EQ(mDriver->GetPortSettings().mMicPreWord[0], 0x0000 | 0x4) << "0 dB, pad in";
    mDriver->UpdateMicPreData(VEZIR_PROTOCOL_TAVLEX);
    EXPECT_EQ(mDriver->GetPortSettings().mMicPreWord[3], 0x1240);
}

TEST_F(TavlexDriverBaseTest, SRCBypassAndRatesWaitForAPresentDevice)
{
    mDriver->SetSRCBypass(3, true);
    mDriver->SetSampleRate(5, DIGITAL_OUTPUT_48K);
    EXPECT_TRUE(mDriver->mQueued.empty());
    EXPECT_TRUE(mDriver->GetPortSettings().mSRCBypass[3]);
    EXPECT_EQ(mDriver->GetPortSettings().mOutputRate[5], 1);

    Discover(1, true, {1, 1, 1, 1});
    mDriver->SetSRCBypass(3, false);
    EXPECT_TRUE(mDriver->mQueued.empty()) << "discovered, not yet present";
    Confirm();
    ASSERT_TRUE(Manager().GetDevicePresent(0));
    mDriver->mQueued.clear();
    mDriver->SetSRCBypass(3, true);
    mDriver->SetSampleRate(63, eDigitalOutputSampleRate(7));
    EXPECT_TRUE(mDriver->mQueued[0] == (cRecordingLinkDriver::sQueued{'S', 6}));
    EXPECT_TRUE(mDriver->mQueued[1] == (cRecordingLinkDriver::sQueued{'R', 126}));
    EXPECT_EQ(mDriver->GetPortSettings().mOutputRate[63], 7) << "kept as given";
}

TEST_F(TavlexDriverBaseTest, ADeluxeMicPreCardLooksUpNothing)
{
    Discover(1, true, {1, 7, 1, 1});   // card 1 (ports 8-15) a "Mic In DLX"
    for (UBYTE port : {UBYTE(8), UBYTE(15)}) {
        sMicPreLookup const l = mDriver->GetMicPreLookup(port, SWORD(30 * 256));
        EXPECT_EQ(Word(l), 0);
        EXPECT_EQ(Trim(l), 0);
    }
    EXPECT_EQ(Word(mDriver->GetMicPreLookup(16, SWORD(30 * 256))), 0x0016);
    mDriver->SetGain(9, SWORD(30 * 256));
    EXPECT_EQ(mDriver->GetPortSettings().mMicPreWord[9], 0);
    EXPECT_EQ(mDriver->GetPortSettings().mUserGain[9], 30 * 256);
}

TEST_F(TavlexDriverBaseTest, StereoLinksComeFromTheStatusObjectWithinItsPairs)
{
    EXPECT_FALSE(mDriver->GetStereoLink(0));
    EXPECT_FALSE(mDriver->GetStereoLink(20));
    EXPECT_TRUE(mLog.HasError("ChannelPair = 20 out-of-range"));
    // The base answers of the virtual questions.
    EXPECT_TRUE(mDriver->IsAnyLinkUp());
    EXPECT_TRUE(mDriver->SendsChannelNames());
    EXPECT_FALSE(mDriver->IsHubMode());
    EXPECT_FALSE(mDriver->IsFelcornLinkUp(0));
    EXPECT_TRUE(mDriver->IsLinkUp(0));
    EXPECT_FALSE(mDriver->IsLinkUp(5)) << "past the link ports";
    EXPECT_EQ(mDriver->GetPrellixConfig24(), 0u);
}

TEST_F(TavlexDriverBaseTest, ALocalStatusReadIsOneFrameWhoseTailComesBack)
{
    mFPGA.mRegisters[0x1234] = 0xAB;
    mFPGA.mRegisters[0x1235] = 0xCD;
    UBYTE out[3] = {1, 1, 1};
    mDriver->ReadLocalStatus(0x1234, 3, out);
    auto const frames = mFPGA.Take();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].mBytes, (std::vector<UBYTE>{0x02, 0x02, 0x34, 0x12, 0x00, 0x00, 0x00}));
    EXPECT_EQ(frames[0].mChipSelect, SPI_CS_11);
    EXPECT_FALSE(frames[0].mWriteOnly);
    EXPECT_EQ(std::vector<UBYTE>(out, out + 3), (std::vector<UBYTE>{0xAB, 0xCD, 0x00}));
    mDriver->ReadLocalStatus(0x1234, 0, out);
    EXPECT_TRUE(mFPGA.Take().empty()) << "nothing to read";
}

// The same driver without its recording: what a port change queues reaches the device
// manager's own queue.
class cLinkUpDriver : public cTavlexDriverBase
{
public:
    explicit cLinkUpDriver(cNonVolatileStorageManager& storage)
        : cTavlexDriverBase(nullptr, SPI_CS_11, "Queueing Link", nullptr, storage)
    {
        mLinkUpFlags[0] = true;
        mDeviceManager->SetParent(this);
    }
    bool RequestVezirProtocolChange(eVezirProtocol p) override
    {
        mProtocol = p;
        return true;
    }
};

TEST_F(TavlexDriverBaseTest, APadChangeReachesTheManagersQueueWithThePadBitClear)
{
    mDriver.reset();
    cLinkUpDriver driver(*mStore);
    cTavlexDeviceManager& manager = *driver.GetDeviceManager();
    auto drain = [&] {
        std::vector<tMessage> out;
        tMessage m;
        while (manager.TakeQueuedMessage(m))
            if (!m.IsPoll())
                out.push_back(m);
        return out;
    };

    // Nothing is queued for a port no present device owns.
    driver.SetPad(5, false);
    driver.SetSRCBypass(2, true);
    EXPECT_TRUE(drain().empty());

    UBYTE reply[18] = {17, 0, 0, cTavlexDeviceManager::CMD_DISCOVERY_REPLY, 1, 2, 3, 4, 5, 6, 1, 48, 0, 0, 1, 1, 1, 1};
    manager.ProcessTavlexReturnBytes(reply, sizeof reply);
    tMessage assign;
    ASSERT_TRUE(manager.TakeQueuedMessage(assign));
    assign.mBytes[2] = manager.TakeMessageID();
    manager.AddAwaitingReply(assign);
    UBYTE confirmation[5] = {4, 0, assign.mBytes[2], cTavlexDeviceManager::CMD_CONFIRMATION, 0};
    manager.ProcessTavlexReturnBytes(confirmation, sizeof confirmation);
    ASSERT_TRUE(manager.GetDevicePresent(0));
    drain();   // the device's set-up

    driver.SetPad(5, true);
    drain();
    driver.SetPad(5, false);
    std::vector<tMessage> const queued = drain();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].Command(), cTavlexDeviceManager::CMD_MIC_PRE_SETTINGS);
    tMessage const expected = cTavlexDeviceManager::MakeTavlexMicPreSettings(0, 0, 8, 0, driver.GetPortSettings());
    EXPECT_EQ(std::vector<UBYTE>(queued[0].mBytes + 3, queued[0].mBytes + 26),
              std::vector<UBYTE>(expected.mBytes + 3, expected.mBytes + 26));
    sTavlexPortSettings padIn = driver.GetPortSettings();
    padIn.mPad[5] = true;
    EXPECT_NE(cTavlexDeviceManager::GetTavlexPPAndPad(driver.GetPortSettings(), 4, 5, 6, 7),
              cTavlexDeviceManager::GetTavlexPPAndPad(padIn, 4, 5, 6, 7));

    // With the device present the SRC bypass goes out too.
    driver.SetSRCBypass(2, false);
    std::vector<tMessage> const bypass = drain();
    ASSERT_EQ(bypass.size(), 1u);
    EXPECT_EQ(bypass[0].Command(), cTavlexDeviceManager::CMD_SET_SRC_BYPASS);
}

} // namespace

}  // namespace test_tavlex_driver_base
