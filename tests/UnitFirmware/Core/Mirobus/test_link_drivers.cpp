// The two expander-link drivers over a simulated link FPGA: the unit port's start-up frames
// and its local-status read byte for byte, the link speeds and the protocols they choose,
// a lost link and an FPGA that never gets ready; the audio objects both drivers build with
// their names and cells; the Port B link without and with a Mirobus card, the card's
// protocol and lost-link calls, and the Port B socket types of a device's cards.
#include "LogCapture.h"
#include "SimulatedLinkFPGA.h"
#include "SyscallFixture.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"
#include "UnitFirmware/Core/Inputs/AnalogueInput.h"
#include "UnitFirmware/Core/Mirobus/DigitalInput.h"
#include "UnitFirmware/Core/Mirobus/DigitalOutput.h"
#include "UnitFirmware/Core/Mirobus/TavlexNetObject.h"
#include "UnitFirmware/Core/Mirobus/YKDriver.h"
#include "UnitFirmware/Core/PortBPlus/MirobusOptionCardDriver.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusTavlexDriver.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace test_link_drivers {

namespace {

using tBytes = std::vector<UBYTE>;
constexpr uint64_t OWN_MAC = 0x0000A1B2C3D4E5F6ull;

constexpr UWORD LINK_UP = 1u << 11;
constexpr UWORD SPEED_10 = 0u << 14;
constexpr UWORD SPEED_100 = 1u << 14;
constexpr UWORD SPEED_1000 = 2u << 14;

class LinkDriverTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("nv.bin"), 0x100000, false, true);
    }
    void TearDown() override
    {
        mYK.reset();
        mPortB.reset();
        mStore.reset();
        cSyscallFixture::TearDown();
    }
    void BuildYK(cChannelMapper* mapper = nullptr)
    {
        mYK = std::make_unique<cYKDriver>(&mFPGA, "YK Net Object", nullptr, *mStore, mapper, OWN_MAC,
                                          "Unit Mirobus Analogue Input, Number %02d",
                                          "Unit Mirobus Digital Input, Number %02d",
                                          "Unit Mirobus Digital Output, Number %02d");
    }
    void BuildPortB()
    {
        mPortB = std::make_unique<cPortBPlusTavlexDriver>(
            &mFPGA, SPI_CS_7, *mStore, nullptr, nullptr, 0, "Port B Plus Tavlex Option Card",
            "Port B Analogue Input, Number %02d", "Port B Digital Input, Number %02d",
            "Port B Digital Output, Number %02d", nullptr, nullptr);
    }
    // A local-status read as the pump asks for it: the request, then the tick that reads;
    // the frames of that read.
    std::vector<tBytes> ReadLocalStatus(UWORD phy)
    {
        mFPGA.mPHYValue = phy;
        mFPGA.Take();
        mYK->TriggerGetLocalStatus();
        mYK->TickEvent();
        EXPECT_EQ(mYK->GetSetupMode(), cYKDriverBase::SETUP_READ_LOCAL_STATUS);
        mFPGA.Take();   // what the pump sent on that tick
        mYK->TickEvent();
        EXPECT_EQ(mYK->GetSetupMode(), cYKDriverBase::SETUP_NORMAL);
        return mFPGA.TakeBytes();
    }

    QTemporaryDir mDir;
    cSimulatedLinkFPGA mFPGA;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cYKDriver> mYK;
    std::unique_ptr<cPortBPlusTavlexDriver> mPortB;
};

TEST_F(LinkDriverTest, TheUnitPortWritesItsEthernetHeadersAndModeAtStart)
{
    BuildYK();
    auto const frames = mFPGA.Take();
    ASSERT_EQ(frames.size(), 3u) << "the inputs' settings need no frame without a device";
    for (auto const& f : frames) {
        EXPECT_EQ(f.mChipSelect, SPI_CS_11);
        EXPECT_TRUE(f.mWriteOnly);
    }
    EXPECT_EQ(frames[0].mBytes, (tBytes{0x03, 0x0F, 0x00, 0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xB2, 0xA1, 0xFF, 0xFF, 0xF6,
                                        0xE5, 0xD4, 0xC3, 0x00, 0x00, 0xDD, 0x00}));
    EXPECT_EQ(frames[1].mBytes, (tBytes{0x03, 0x11, 0x08, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xB2, 0xA1, 0xFF, 0xFF, 0xF6,
                                        0xE5, 0xD4, 0xC3, 0x00, 0x00, 0xEE, 0x04, 0x00, 0x00}));
    EXPECT_EQ(frames[2].mBytes, (tBytes{0x01, 0x00, 0x19, 0x02}));
    EXPECT_EQ(mYK->GetTransmitWindow(), 0x1700);
    EXPECT_EQ(mYK->GetReceiveWindow(), 0x1800);
    EXPECT_EQ(mYK->GetDeviceManager()->GetParent(), mYK.get());
    EXPECT_FALSE(mYK->IsAnyLinkUp());
    EXPECT_EQ(mYK->GetProtocol(), VEZIR_PROTOCOL_NONE);

    // Without a local-status request the tick only pumps (nothing waits on an empty link).
    mYK->TickEvent();
    EXPECT_EQ(mYK->GetSetupMode(), cYKDriverBase::SETUP_NORMAL);
}

TEST_F(LinkDriverTest, TheLinkSpeedChoosesTheProtocolAtTheLocalStatusRead)
{
    BuildYK();

    // 10 Mbit/s never counts as a link.
    std::vector<tBytes> frames = ReadLocalStatus(LINK_UP | SPEED_10);
    EXPECT_EQ(frames, (std::vector<tBytes>{{0x03, 0x01, 0x00, 0x04, 0x40, 0x11},
                                           {0x02, 0x02, 0x00, 0x08, 0x00, 0x00, 0x00},
                                           {0x02, 0x01, 0x04, 0x04, 0x00, 0x00},
                                           {0x01, 0x06, 0x04, 0x01},
                                           {0x02, 0x02, 0x00, 0x08, 0x00, 0x00, 0x00}}));
    EXPECT_FALSE(mYK->IsLinkUp(0));
    EXPECT_FALSE(mYK->IsAnyLinkUp());
    EXPECT_FALSE(mYK->IsProtocolChangePending());

    // A gigabit link: the Felcorn protocol through a hub, the FPGA told at the same read.
    frames = ReadLocalStatus(LINK_UP | SPEED_1000);
    ASSERT_EQ(frames.size(), 7u);
    EXPECT_EQ(frames[5], (tBytes{0x01, 0x00, 0x19, 0x03}));
    EXPECT_EQ(frames[6], (tBytes{0x01, 0x02, 0x02, 0x01}));
    EXPECT_TRUE(mYK->IsLinkUp(0));
    EXPECT_EQ(mYK->GetProtocol(), VEZIR_PROTOCOL_FELCORN);
    EXPECT_TRUE(mYK->IsFelcornLinkUp(0));
    EXPECT_FALSE(mYK->IsPrellixLinkUp());
    EXPECT_EQ(mYK->GetTransmitWindow(), 0x0900);
    EXPECT_EQ(mYK->GetReceiveWindow(), 0x0A00);
    EXPECT_TRUE(mYK->GetDeviceManager()->IsHubMode());
    EXPECT_FALSE(mYK->IsProtocolChangePending());

    // Up already: the same speed again changes nothing.
    EXPECT_EQ(ReadLocalStatus(LINK_UP | SPEED_1000).size(), 5u);

    // The link goes: devices gone, back to the Prellix protocol without a hub.
    frames = ReadLocalStatus(0);
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames[5], (tBytes{0x01, 0x00, 0x19, 0x06}));
    EXPECT_FALSE(mYK->IsLinkUp(0));
    EXPECT_EQ(mYK->GetProtocol(), VEZIR_PROTOCOL_PRELLIX);
    EXPECT_EQ(mYK->GetTransmitWindow(), 0x1700);
    EXPECT_FALSE(mYK->GetDeviceManager()->IsHubMode());

    // 100 Mbit/s: the Prellix protocol, until a Tavlex device asks for its own.
    frames = ReadLocalStatus(LINK_UP | SPEED_100);
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames[5], (tBytes{0x01, 0x00, 0x19, 0x06}));
    EXPECT_TRUE(mYK->IsPrellixLinkUp());
    EXPECT_TRUE(mYK->RequestVezirProtocolChange(VEZIR_PROTOCOL_TAVLEX));
    EXPECT_TRUE(mYK->RequestVezirProtocolChange(VEZIR_PROTOCOL_TAVLEX)) << "still pending";
    frames = ReadLocalStatus(LINK_UP | SPEED_100);
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames[5], (tBytes{0x01, 0x00, 0x19, 0x02}));
    EXPECT_FALSE(mYK->RequestVezirProtocolChange(VEZIR_PROTOCOL_TAVLEX)) << "nothing to change";
}

TEST_F(LinkDriverTest, AnFPGAThatNeverGetsReadyCountsAsNoLinkAndIsLoggedOnce)
{
    BuildYK();
    ReadLocalStatus(LINK_UP | SPEED_100);
    ASSERT_TRUE(mYK->IsLinkUp(0));

    mFPGA.mReady = false;
    std::vector<tBytes> frames = ReadLocalStatus(LINK_UP | SPEED_100);
    // The request, a few polls, then the protocol change of the lost link; nothing more.
    ASSERT_EQ(frames.size(), size_t(1 + cYKDriverBase::READY_TRIES + 1));
    EXPECT_EQ(frames.back(), (tBytes{0x01, 0x00, 0x19, 0x06}));
    EXPECT_FALSE(mYK->IsLinkUp(0));
    ReadLocalStatus(LINK_UP | SPEED_100);
    ReadLocalStatus(LINK_UP | SPEED_100);
    EXPECT_EQ(mLog.ErrorCount("not ready"), 1);
    EXPECT_FALSE(mYK->IsLinkUp(0));

    // Ready again: the link comes back, and a later time-out is logged again.
    mFPGA.mReady = true;
    ReadLocalStatus(LINK_UP | SPEED_100);
    EXPECT_TRUE(mYK->IsLinkUp(0));
    mFPGA.mReady = false;
    ReadLocalStatus(LINK_UP | SPEED_100);
    EXPECT_EQ(mLog.ErrorCount("not ready"), 2);
}

TEST_F(LinkDriverTest, BothDriversBuildTheirPortsObjectsPortByPort)
{
    BuildYK();
    BuildPortB();
    struct sCase {
        cInputDriverBase* inputs;
        cOutputDriverBase* outputs;
        char const* prefix;
    } const cases[] = {{mYK.get(), mYK.get(), "Unit Mirobus"}, {mPortB.get(), mPortB.get(), "Port B"}};
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.prefix);
        std::string const p = c.prefix;
        ASSERT_NE(c.inputs->GetAnalogueInput(127), nullptr);
        EXPECT_EQ(std::string(c.inputs->GetAnalogueInput(0)->GetName()), p + " Analogue Input, Number 01");
        EXPECT_EQ(std::string(c.inputs->GetAnalogueInput(127)->GetName()), p + " Analogue Input, Number 128");
        EXPECT_EQ(std::string(c.inputs->GetDigitalInput(63)->GetName()), p + " Digital Input, Number 64");
        EXPECT_EQ(std::string(c.outputs->GetDigitalOutput(0)->GetName()), p + " Digital Output, Number 01");
        EXPECT_EQ(c.inputs->GetAnalogueInput(128), nullptr);
        EXPECT_EQ(c.inputs->GetDigitalInput(64), nullptr);
        EXPECT_EQ(c.outputs->GetDigitalOutput(64), nullptr);
        EXPECT_EQ(c.inputs->GetAnalogueInput(0)->GetPort(), 0);
        EXPECT_EQ(c.outputs->GetDigitalOutput(63)->GetPair(), 63);
        // Cells port by port: input 0, pair 0's input and output, input 1, input 2, pair 1 ...
        qint64 const a0 = c.inputs->GetAnalogueInput(0)->Cells().FirstOffset();
        qint64 const d0 = c.inputs->GetDigitalInput(0)->Cells().FirstOffset();
        qint64 const o0 = c.outputs->GetDigitalOutput(0)->Cells().FirstOffset();
        qint64 const a1 = c.inputs->GetAnalogueInput(1)->Cells().FirstOffset();
        qint64 const a2 = c.inputs->GetAnalogueInput(2)->Cells().FirstOffset();
        qint64 const d1 = c.inputs->GetDigitalInput(1)->Cells().FirstOffset();
        EXPECT_TRUE(a0 < d0 && d0 < o0 && o0 < a1 && a1 < a2 && a2 < d1) << a0 << ' ' << d0 << ' ' << o0;
    }
    EXPECT_TRUE(mLog.HasError("Invalid Port Number 64"));
    EXPECT_TRUE(mLog.HasError("Invalid Port Number 128"));
    // Each input hands the driver its stored settings as it is built: without a device the
    // lookup gives no trim, and the pads follow the inputs; every output runs at 96 kHz.
    EXPECT_EQ(mYK->GetDigitalTrim(0), 0);
    EXPECT_EQ(mPortB->GetDigitalTrim(127), 0);
    for (UWORD port = 0; port < 128; ++port) {
        EXPECT_EQ(mPortB->GetPortSettings().mPad[port], mPortB->GetAnalogueInput(port)->GetPad());
        EXPECT_EQ(mYK->GetPortSettings().mUserGain[port], mYK->GetAnalogueInput(port)->GetGain());
    }
    for (int pair = 0; pair < 64; ++pair)
        EXPECT_EQ(mYK->GetPortSettings().mOutputRate[pair], 3);
}

TEST_F(LinkDriverTest, ADigitallyAssistedPortTakesItsTrimInTheRouter)
{
    cMixerConfiguration configuration(64, 64);
    cChannelMapper mapper(*mStore, configuration, nullptr, 64, 64, true, EXPANSION_MODULE_NONE, false);
    BuildYK(&mapper);
    ReadLocalStatus(LINK_UP | SPEED_100);
    ASSERT_TRUE(mYK->IsLinkUp(0));
    // A QV-1608 (Tavlex firmware 48.0) answers discovery on link port 0: ports 0-15.
    UBYTE reply[18] = {17, 0, 0, cTavlexDeviceManager::CMD_DISCOVERY_REPLY, 1, 2, 3, 4, 5, 6, 4, 48, 0, 0, 1, 1, 0, 0};
    mYK->GetDeviceManager()->ProcessTavlexReturnBytes(reply, sizeof reply);
    ASSERT_EQ(mYK->GetDeviceManager()->GetDeviceDetails(0).ProductType(), uint32_t(KELVASTOR_QV1608));
    auto routerGain = [&](int port) { return mapper.GetCoefficientRAM()[26 + 2 * port].mCoefficient; };

    mYK->SetGain(3, SWORD(5 * 256));
    EXPECT_EQ(mYK->GetDigitalTrim(3), -691);
    EXPECT_EQ(routerGain(3), COEFF_LOOKUP.GetCoeffS4d27(-691));
    EXPECT_EQ(mYK->GetPortSettings().mMicPreWord[3], 0x0048);

    // The short mute around a pad switch: off, then the trim again.
    mYK->MuteInput(3);
    EXPECT_EQ(routerGain(3), 0);
    mYK->UnMuteInput(3);
    EXPECT_EQ(routerGain(3), COEFF_LOOKUP.GetCoeffS4d27(-691));

    // A port no device owns keeps the router as it is, and is neither muted nor trimmed.
    SLONG const before = routerGain(40);
    mYK->SetGain(40, SWORD(5 * 256));
    mYK->MuteInput(40);
    EXPECT_EQ(routerGain(40), before);
    EXPECT_EQ(mYK->GetDigitalTrim(40), 0);

    // Every port again, as when a device's cards change.
    mYK->DeviceStatusChanged();
    EXPECT_EQ(routerGain(3), COEFF_LOOKUP.GetCoeffS4d27(-691));
    mYK.reset();
}

TEST_F(LinkDriverTest, WithoutAMirobusCardThePortBLinkIsNeverUpNorPumped)
{
    BuildPortB();
    EXPECT_EQ(mPortB->GetCardDriver(), nullptr);
    EXPECT_EQ(mPortB->GetTransmitWindow(), 0x0900);
    EXPECT_EQ(mPortB->GetReceiveWindow(), 0x0A00);
    mFPGA.Take();
    for (int tick = 0; tick < 5; ++tick)
        mPortB->TickEvent();
    EXPECT_TRUE(mFPGA.Take().empty());
    for (UBYTE port = 0; port < 5; ++port) {
        EXPECT_FALSE(mPortB->IsLinkUp(port));
        EXPECT_FALSE(mPortB->IsFelcornLinkUp(port));
    }
    EXPECT_TRUE(mPortB->IsAnyLinkUp());
    EXPECT_FALSE(mPortB->RequestVezirProtocolChange(VEZIR_PROTOCOL_TAVLEX));

    // A Mirobus card is given the link driver; its link state is the link's.
    cMirobusOptionCardDriver card(&mFPGA, SPI_CS_6, SPI_CS_7, false);
    mPortB->AttachCardDriver(&card);
    EXPECT_EQ(card.GetTavlexDriver(), mPortB.get());
    EXPECT_EQ(mPortB->IsLinkUp(0), card.IsLinkUp());
    EXPECT_FALSE(mPortB->IsLinkUp(1)) << "the card has one link port";
    mPortB->AttachCardDriver(nullptr);
    EXPECT_EQ(mPortB->GetCardDriver(), nullptr);
}

TEST_F(LinkDriverTest, TheCardSetsThePortBProtocolAndDropsItsDevices)
{
    BuildPortB();
    struct sCase {
        eVezirProtocol protocol;
        UWORD transmit;
        UWORD receive;
        bool hub;
    } const cases[] = {
        {VEZIR_PROTOCOL_FELCORN, 0x0900, 0x0A00, true},
        {VEZIR_PROTOCOL_TAVLEX, 0x1700, 0x1800, false},
        {VEZIR_PROTOCOL_FELCORN, 0x0900, 0x0A00, true},
        {VEZIR_PROTOCOL_PRELLIX, 0x1700, 0x1800, false},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(int(c.protocol));
        mPortB->SetProtocol(c.protocol);
        EXPECT_EQ(mPortB->GetProtocol(), c.protocol);
        EXPECT_EQ(mPortB->GetTransmitWindow(), c.transmit);
        EXPECT_EQ(mPortB->GetReceiveWindow(), c.receive);
        EXPECT_EQ(mPortB->GetDeviceManager()->IsHubMode(), c.hub);
    }
    mPortB->SetProtocol(VEZIR_PROTOCOL_NONE);
    EXPECT_TRUE(mLog.HasError("Unhandled mNewVezirProtocol 3"));
    EXPECT_EQ(mPortB->GetTransmitWindow(), 0x1700) << "windows kept";

    // A Prellix device in slot 0, then the card loses its link.
    UBYTE reply[18] = {17, 0, 0, cTavlexDeviceManager::CMD_DISCOVERY_REPLY, 1, 2, 3, 4, 5, 6, 0, 1, 0, 0};
    mPortB->GetDeviceManager()->ProcessTavlexReturnBytes(reply, sizeof reply);
    ASSERT_TRUE(mPortB->GetDeviceManager()->GetDeviceDetails(0).IsOccupied());
    mPortB->LinkDown();
    EXPECT_FALSE(mPortB->GetDeviceManager()->GetDeviceDetails(0).IsOccupied());
    EXPECT_TRUE(mPortB->GetTavlexNetObject()->IsDeviceStatusChanged(0)) << "published on the next tick";
}

TEST_F(LinkDriverTest, PortBSocketTypesFollowTheDevicesCards)
{
    using tTypes = std::vector<std::pair<int, int>>;   // (first socket, type) runs
    auto runs = [](sDiscoveredVezirDevice const& d, int& total) {
        tTypes out;
        auto const list = cPortBPlusTavlexDriver::SocketTypesFor(d);
        total = int(list.size());
        for (size_t k = 0; k < list.size(); ++k)
            if (k == 0 || list[k].mType != list[k - 1].mType || list[k].mSocket != list[k - 1].mSocket + 1)
                out.push_back({list[k].mSocket, list[k].mType});
        return out;
    };
    auto device = [](eKelvastorProductType type, UBYTE slot, std::vector<UBYTE> cards) {
        sDiscoveredVezirDevice d;
        d.mDevice = cKelvastorDeviceTable::ForProductType(type);
        d.mDeviceID = slot;
        for (size_t k = 0; k < cards.size(); ++k)
            d.mCardKind[k] = cards[k];
        return d;
    };
    struct sCase {
        char const* what;
        sDiscoveredVezirDevice device;
        tTypes runs;
        int total;
    } const cases[] = {
        {"QV-32 in slot 2", device(KELVASTOR_QV32, 2, {1, 3, 7, 11}), {{32, 2}, {40, 1}, {48, 3}, {56, 2}}, 36},
        {"QV-1608 cards 0 and 12", device(KELVASTOR_QV1608, 1, {0, 12}), {{16, 0}}, 8},
        {"DE4816 starts at 0", device(KELVASTOR_DE4816, 8, {0xFD, 0xFE, 15, 16}), {{0, 0}, {8, 2}}, 28},
        {"PXN-DA84 in slot 1", device(KELVASTOR_PXN_DA84, 1, {0xFE}), {{24, 2}}, 8},
        {"QV-32 in slot 7 stops at 127", device(KELVASTOR_QV32, 7, {1, 1, 1, 1}), {{112, 2}}, 16},
        {"a hub has no local I/O", device(KELVASTOR_QV_HUB, 8, {1}), {}, 0},
        {"no device", sDiscoveredVezirDevice(), {}, 0},
        {"an unknown card takes no sockets", device(KELVASTOR_QV32, 0, {0x55, 1}), {{0, 2}, {8, 0}}, 24},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        int total = 0;
        EXPECT_EQ(runs(c.device, total), c.runs);
        EXPECT_EQ(total, c.total);
    }
    EXPECT_TRUE(mLog.HasError("Unknown Card ID = 0x55"));
}

} // namespace

}  // namespace test_link_drivers
