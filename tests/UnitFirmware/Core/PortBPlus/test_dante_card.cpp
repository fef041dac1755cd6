// The Dante card and "Port B Dante" against the simulated card and its module: the mic pres
// linked to the slot's analogue inputs by card id, settings sent to the module one channel a
// tick in transfer mode, the module's reports (mic pres, channel status into the socket
// types, version) taken on the action tick, the frame receiver's edge cases, a module that
// never stops reporting data, and the stored network bridge.
#include "OptionCardFixture.h"

#include "UnitFirmware/Core/PortBPlus/PortBPlusDante.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusDanteNetObject.h"
#include "UnitFirmware/Core/PortBPlus/PortBSocketType.h"

#include <cstdio>

namespace test_dante_card {

namespace {

class DanteCardTest : public cOptionCardFixture
{
protected:
    void TearDown() override
    {
        mDriver.reset();
        mInputs.clear();
        mSocketTypes.reset();
        cOptionCardFixture::TearDown();
    }
    // A card of the id with the slot's analogue inputs 1 to inputs, linked up.
    void Start(UBYTE id, int inputs)
    {
        mSlot.mCardId = id;
        if (!mSocketTypes)
            mSocketTypes = std::make_unique<cPortBSocketType>("Port B Socket Type");
        for (int n = int(mInputs.size()) + 1; n <= inputs; ++n) {
            char name[64];
            std::snprintf(name, sizeof(name), "Port B Analogue Input, Number %02d", n);
            mInputs.push_back(std::make_unique<cRecordingNetObject>(name, 8));
        }
        mDriver = std::make_unique<cPortBPlusDante>(&mSlot, SPI_CS_6, SPI_CS_7, &mSwitch, mSocketTypes.get(), id);
        mDriver->SetupCard();
        mDriver->CreateNetObjects(*mStore);
        mObject = mDriver->GetDanteNetObject();
        ASSERT_NE(mObject, nullptr);
        ASSERT_TRUE(PumpUntilLinked());
    }
    std::vector<std::string> InputValues(int n, UWORD method) const
    {
        std::vector<std::string> out;
        for (auto const& r : mInputs[size_t(n - 1)]->ReceivedWithMethod(method))
            out.push_back(r.data.toHex().toStdString());
        return out;
    }
    void ClearInputs()
    {
        for (auto& i : mInputs)
            i->ClearReceived();
    }

    cSimulatedOptionCardSlot mSlot{39};
    std::unique_ptr<cPortBSocketType> mSocketTypes;
    std::vector<std::unique_ptr<cRecordingNetObject>> mInputs;
    std::unique_ptr<cPortBPlusDante> mDriver;
    cPortBPlusDanteNetObject* mObject = nullptr;
};

TEST_F(DanteCardTest, TheMicPresAreLinkedToTheSlotsInputsByCardId)
{
    struct sCase {
        UBYTE id;
        int channels;
        ULONG image;
    };
    for (sCase const c : {sCase{39, 32, 464196}, sCase{36, 64, 464196}, sCase{37, 128, 464196}}) {
        SCOPED_TRACE(int(c.id));
        mDriver.reset();
        ClearInputs();
        Start(c.id, 129);   // one input more than any card has
        EXPECT_EQ(mObject->GetNumberOfChannels(), c.channels);
        EXPECT_EQ(mSlot.mImageBytes, c.image);
        for (int n = 1; n <= 129; ++n) {
            SCOPED_TRACE(n);
            bool const linked = n <= c.channels;
            EXPECT_EQ(InputValues(n, 0x1001), linked ? std::vector<std::string>{"8500"} : std::vector<std::string>{});
            EXPECT_EQ(InputValues(n, 0x1004), linked ? std::vector<std::string>{"00"} : std::vector<std::string>{});
            EXPECT_EQ(InputValues(n, 0x1003), linked ? std::vector<std::string>{"00"} : std::vector<std::string>{});
        }
    }
}

TEST_F(DanteCardTest, ChangedSettingsGoToTheModuleOneChannelATickInTransferMode)
{
    Start(39, 32);
    mSlot.ClearRecord();
    // Channel 4's gain and pad, then channel 1's phantom power, before a tick.
    Send(*mObject, 0x1005, OneWord(0x9A01));
    Send(*mObject, 0x1085, OneByte(1));
    Send(*mObject, 0x1102, OneByte(1));
    EXPECT_EQ(InputValues(5, 0x1001).back(), "9a01");   // passed on to the slot's input
    EXPECT_EQ(InputValues(5, 0x1004).back(), "01");
    EXPECT_TRUE(mSlot.mMicPreFrames.empty());

    mDriver->TickEvent();
    ASSERT_EQ(mSlot.mMicPreFrames.size(), 1u);
    EXPECT_EQ(mSlot.mMicPreFrames[0], (tBytes{'D', 'N', 'T', 'E', 0x00, 0x08, 0x00, 0x01, 0, 0, 0, 0, 1, 0, 0x85, 2}));
    EXPECT_EQ(mSlot.mProgramRegister, (tBytes{0x19, 0x99}));
    mDriver->TickEvent();
    ASSERT_EQ(mSlot.mMicPreFrames.size(), 2u);
    EXPECT_EQ(mSlot.mMicPreFrames[1], (tBytes{'D', 'N', 'T', 'E', 0x00, 0x08, 0x00, 0x01, 0, 0, 0, 0, 4, 0x01, 0x9A, 1}));
    // Nothing left: the table is cleared on the next tick, and later ticks stay quiet.
    mDriver->TickEvent();
    EXPECT_FALSE(mObject->IsTableChanged());
    mSlot.mProgramRegister.clear();
    mDriver->TickEvent();
    EXPECT_EQ(mSlot.mMicPreFrames.size(), 2u);
    EXPECT_TRUE(mSlot.mProgramRegister.empty());
    EXPECT_EQ(mDriver->GetMicPreFramesSent(), 2u);
}

TEST_F(DanteCardTest, MicPreReportsChangeOnlyWhatDiffersAndAreNotSentBack)
{
    Start(39, 32);
    ClearInputs();
    struct sCase {
        char const* what;
        tBytes data;
        std::vector<std::string> gain, phantom, pad;   // reaching input 3
    };
    sCase const cases[] = {
        {"equal to the stored values", {2, 0x85, 0x00, 0x00}, {}, {}, {}},
        {"gain and phantom power", {2, 0x90, 0x10, 0x02}, {"9010"}, {"01"}, {}},
        {"pad only", {2, 0x90, 0x10, 0x03}, {}, {}, {"01"}},
        {"channel 128 is ignored", {128, 0x10, 0x00, 0x00}, {}, {}, {}},
        {"channel 255 is ignored", {255, 0x10, 0x00, 0x00}, {}, {}, {}},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        ClearInputs();
        mSlot.QueueDanteFrame(1, c.data);
        mDriver->TickEvent();
        Tick();
        EXPECT_EQ(InputValues(3, 0x1001), c.gain);
        EXPECT_EQ(InputValues(3, 0x1003), c.phantom);
        EXPECT_EQ(InputValues(3, 0x1004), c.pad);
    }
    EXPECT_EQ(mObject->GetGainWord(2), 0x9010);
    EXPECT_TRUE(mObject->GetPad(2));
    EXPECT_TRUE(mObject->GetPhantomPower(2));
    mDriver->TickEvent();
    EXPECT_TRUE(mSlot.mMicPreFrames.empty());
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();
}

TEST_F(DanteCardTest, ChannelStatusSetsTheSocketTypesOfTheChannelsThatChanged)
{
    Start(39, 32);
    cRecordingNetObject page("Socket Page", 128);
    for (UWORD c = 0; c < 4; ++c)
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand("Port B Socket Type", UWORD(0x1000 + c), "Socket Page", UWORD(0x1000 + c)),
            false);
    ASSERT_TRUE(PumpUntilLinked());
    auto sent = [&page] {
        std::vector<std::pair<UWORD, std::string>> out;
        for (auto const& r : page.Received())
            if (r.method >= 0x1000)
                out.emplace_back(r.method, r.data.toHex().toStdString());
        page.ClearReceived();
        return out;
    };

    tBytes status(16, 0);
    status[0] = 0x05;
    mSlot.QueueDanteFrame(2, status);
    mDriver->TickEvent();
    Tick();
    EXPECT_EQ(sent(), (std::vector<std::pair<UWORD, std::string>>{{0x1000, "02"}, {0x1002, "02"}}));
    EXPECT_TRUE(mObject->IsChannelPresent(0));
    EXPECT_FALSE(mObject->IsChannelPresent(1));

    // The last channel, then everything gone.
    status[0] = 0x05;
    status[15] = 0x80;
    mSlot.QueueDanteFrame(2, status);
    mSlot.QueueDanteFrame(2, tBytes(16, 0));
    mDriver->TickEvent();
    Tick();
    EXPECT_EQ(sent(), (std::vector<std::pair<UWORD, std::string>>{{0x1000, "00"}, {0x1002, "00"}}));
    EXPECT_EQ(mSocketTypes->GetInputSocketType(127), 0u);
    EXPECT_FALSE(mObject->IsChannelPresent(127));

    // A status frame too short for its 16 bytes changes nothing.
    mSlot.QueueDanteFrame(2, {0xFF, 0xFF});
    mDriver->TickEvent();
    Tick();
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(mLog.ErrorCount("Dante channel status of length 6"), 1);
}

TEST_F(DanteCardTest, TheModulesVersionBecomesTheVersionText)
{
    Start(39, 32);
    LinkToProbe("Port B Dante", 0x1000, 0x1000);
    EXPECT_EQ(mProbe->ReceivedWithMethod(0x1000).last().data, QByteArray("Version Unknown", 16));
    mProbe->ClearReceived();
    mSlot.QueueDanteFrame(3, {2, 13});
    mDriver->TickEvent();
    Tick();
    ASSERT_EQ(mProbe->ReceivedWithMethod(0x1000).size(), 1);
    EXPECT_EQ(mProbe->ReceivedWithMethod(0x1000).last().data, QByteArray("UF V2.13", 9));
    EXPECT_EQ(mObject->GetVersionText(), "UF V2.13");

    // The version cannot be set.
    Send(*mObject, 0x1000, QByteArray("UF V9.9", 8));
    EXPECT_EQ(mObject->GetVersionText(), "UF V2.13");
}

TEST_F(DanteCardTest, TheFrameReceiverFindsFramesTakesTheirLengthAndDropsTheRest)
{
    Start(39, 32);
    // Noise before the first frame start, then a frame of length 6 (command and data 0-1):
    // its last word's two trailing bytes are dropped and the next frame follows at once.
    mSlot.QueueDanteWords({1, 2, 3, 4, 'D', 'N', 'T', 'X'});
    mSlot.QueueDanteFrame(3, {4, 5});
    mSlot.QueueDanteWords({'D', 'N', 'T', 'E', 0x00, 0x08, 0, 0, 0, 3, 0, 0, 7, 8, 0xAA, 0xBB});
    // A frame too short to hold a command, a frame longer than a record holds, one without
    // data for its report, command 0 and an unknown command.
    mSlot.QueueDanteWords({'D', 'N', 'T', 'E', 0x00, 0x00, 0, 0});
    tBytes longData(300, 0x11);
    mSlot.QueueDanteFrame(3, longData);
    mSlot.QueueDanteFrame(1, {1});
    mSlot.QueueDanteFrame(0, {});
    mSlot.QueueDanteFrame(9, {});
    mDriver->TickEvent();   // more words than one tick reads
    mDriver->TickEvent();
    EXPECT_EQ(mDriver->QueuedFrames(), 6u);

    sDanteSPIMessage frame;
    ASSERT_TRUE(mDriver->TakeFrame(frame));
    EXPECT_EQ(frame.mLength, 6);
    EXPECT_EQ(frame.mCommand, 3);
    EXPECT_EQ(frame.mData[0], 4);
    EXPECT_EQ(frame.mData[1], 5);
    EXPECT_EQ(frame.mData[2], 0);
    ASSERT_TRUE(mDriver->TakeFrame(frame));
    EXPECT_EQ(frame.mLength, 8);
    EXPECT_EQ(frame.mCommand, 3);
    EXPECT_EQ(frame.mData[0], 7);
    EXPECT_EQ(frame.mData[3], 0xBB);
    ASSERT_TRUE(mDriver->TakeFrame(frame));
    EXPECT_EQ(frame.mLength, 304);
    EXPECT_EQ(frame.mData[sDanteSPIMessage::DATA_CAPACITY - 1], 0x11);
    EXPECT_EQ(mLog.ErrorCount("Dante frame of length 0 dropped"), 1);

    // The rest go to the net object: each is logged and changes nothing.
    Tick();
    EXPECT_EQ(mDriver->QueuedFrames(), 0u);
    EXPECT_EQ(mLog.ErrorCount("Dante mic-pre report of length 5"), 1);
    EXPECT_EQ(mLog.ErrorCount("Set Micpre Rx'd!"), 1);
    EXPECT_EQ(mLog.ErrorCount("Unknown DanteSPIMessage.mCommand = 9"), 1);
    EXPECT_EQ(mObject->GetGainWord(1), cPortBPlusDanteNetObject::DEFAULT_GAIN_WORD);
}

TEST_F(DanteCardTest, AModuleThatNeverStopsReportingDataCannotHoldTheTick)
{
    Start(39, 32);
    mSlot.mDanteAlwaysHasData = true;
    mSlot.ClearRecord();
    mDriver->TickEvent();
    EXPECT_EQ(mSlot.On(7).size(), size_t(cPortBPlusDante::MAX_WORDS_PER_TICK));
    EXPECT_FALSE(mDriver->IsInTransferMode());
    EXPECT_EQ(mSlot.mProgramRegister, (tBytes{0x19, 0x99}));
    mDriver->TickEvent();
    EXPECT_EQ(mSlot.On(7).size(), size_t(2 * cPortBPlusDante::MAX_WORDS_PER_TICK));
}

TEST_F(DanteCardTest, FramesNobodyTakesAreKeptUpToTheQueuesBoundOldestDroppedFirst)
{
    Start(39, 32);
    size_t const bound = cPortBPlusDante::MAX_QUEUED_FRAMES;
    for (size_t k = 0; k < bound + 3; ++k) {
        mSlot.QueueDanteFrame(3, {UBYTE(k), 0});
        mDriver->TickEvent();
    }
    EXPECT_EQ(mDriver->QueuedFrames(), bound);
    EXPECT_EQ(mLog.ErrorCount("Dante frame queue full"), 3);
    sDanteSPIMessage frame;
    ASSERT_TRUE(mDriver->TakeFrame(frame));
    EXPECT_EQ(frame.mData[0], 3);
}

TEST_F(DanteCardTest, AnIdThatIsNoDanteCardProgramsNothingAndReportsAFailure)
{
    cPortBPlusDante card(&mSlot, SPI_CS_6, SPI_CS_7, &mSwitch, nullptr, 41);
    card.SetupCard();
    EXPECT_EQ(mLog.ErrorCount("Unknown card Id = 0x29"), 1);
    EXPECT_EQ(mSlot.mImageBytes, 0u);
    EXPECT_EQ(card.GetHardwareFailure(), cOptionCardDriverBase::HW_FAILURE_FPGA_PROGRAMMING);
    EXPECT_EQ(cPortBPlusDante::MicPreChannels(41), 0);
}

TEST_F(DanteCardTest, TheNetworkBridgeIsStoredAndSwitchesTheEthernetPort)
{
    Start(39, 32);
    EXPECT_FALSE(mSwitch.GetPortEnabled());
    EXPECT_TRUE(mSwitch.IsChanged());
    Send(*mObject, 0x1181, OneByte(1));
    EXPECT_TRUE(mSwitch.GetPortEnabled());
    EXPECT_EQ(mObject->GetCells().NumberOfCells(), 1u);

    mDriver.reset();
    OpenStore(false);
    cEthernetSwitchSetup fresh;
    mDriver = std::make_unique<cPortBPlusDante>(&mSlot, SPI_CS_6, SPI_CS_7, &fresh, mSocketTypes.get(), 39);
    mDriver->CreateNetObjects(*mStore);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_TRUE(fresh.GetPortEnabled());
    EXPECT_TRUE(mDriver->GetDanteNetObject()->GetInternalNetworkBridge());
    mDriver.reset();
}

} // namespace

}  // namespace test_dante_card
