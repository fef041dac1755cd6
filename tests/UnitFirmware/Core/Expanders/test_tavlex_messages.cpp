// The expander messages byte for byte as they go on the link, their names, and the SPI frames
// that carry them to and from the link FPGA.
#include "UnitFirmware/Core/Expanders/TavlexDeviceManager.h"
#include "UnitFirmware/Core/Expanders/TavlexLinkFrames.h"

#include "HardwareFakes.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_tavlex_messages {

namespace
{
using tMessage = cTavlexDeviceManager::sTavlexMessage;
using tBytes = std::vector<UBYTE>;

// Copies the first mTransmitCount bytes of the record, which are the bytes that go on the link.
// Whatever lies in mBytes after that count is not compared, so a wrong count shows up as a vector
// of the wrong length.
tBytes Wire(tMessage const& m)
{
    return tBytes(m.mBytes, m.mBytes + m.mTransmitCount);
}

// One built message with what it must hold: its wire bytes, its timeout and its retry limit. What
// the messages have in common is checked in the loop over the cases and has no field here.
struct sLayoutCase
{
    char const* name;
    tMessage message;
    tBytes wire;   // bytes 0 to transmit count - 1
    ULONG timeOut;
    UBYTE retryLimit;
};

// Settings with something distinct on every port the cases read.
sTavlexPortSettings Ports()
{
    sTavlexPortSettings p;
    // The low byte of the word is the port number, so the expected bytes below can be read as
    // ports: 23 in a message is the word 0x5517 of port 23. A swapped or shifted port is then
    // visible at once.
    for (int i = 0; i < sTavlexPortSettings::INPUT_PORTS; ++i)
        p.mMicPreWord[i] = UWORD(0x5500 | i);
    p.mPhantomPower[12] = true;
    p.mPad[12] = false;
    p.mPhantomPower[22] = true;
    p.mPad[23] = false;
    p.mPhantomPower[9] = true;
    return p;
}

UBYTE const kMac[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
}

TEST(TavlexMessages, EveryBuiltMessageByteForByte)
{
    sTavlexPortSettings const ports = Ports();

    // Ports 7, 6 and 5 cover the three remainders of a gain divided into 3 dB steps, and they lead
    // the expected bytes in that order. The low two bits of the second byte are 3 minus the
    // remainder: 10 dB gives 3 steps and 0x3A (2), 11 dB gives 3 and 0x35 (1), 12 dB gives 4 and
    // 0x37 (3). Bits 2 and 3 of port 7 differ from the others because it alone has phantom power
    // on and the pad out.
    sTavlexPortSettings deluxe;
    deluxe.mUserGain[7] = 10 * 256;         // 10 dB: 3 steps of 3 dB, remainder 1
    deluxe.mPhantomPower[7] = true;
    deluxe.mPad[7] = false;
    deluxe.mUserGain[6] = 11 * 256 + 100;   // 11 dB whole: remainder 2
    deluxe.mUserGain[5] = 12 * 256;         // remainder 0

    // Both bytes of these words go on the wire, high byte first, with the highest port leading:
    // port 15 is sent as 0x12, 0x0F and port 8 comes last as 0x12, 0x08.
    sTavlexPortSettings prellix;
    for (int i = 0; i < sTavlexPortSettings::INPUT_PORTS; ++i)
        prellix.mMicPreWord[i] = UWORD(0x1200 + i);

    // The case reads pairs 4 to 7, and bit 0 stands for the first of them. Pairs 5 and 7 therefore
    // set bits 1 and 3, which makes 0x0A.
    sTavlexPortSettings bypass;
    bypass.mSRCBypass[5] = true;
    bypass.mSRCBypass[7] = true;

    sTavlexPortSettings rates;
    rates.mOutputRate[2] = 0;
    rates.mOutputRate[3] = 1;
    rates.mOutputRate[4] = 2;
    rates.mOutputRate[5] = 3;

    // In the mic pre cases the words run from the highest port down, with phantom and pad bytes
    // between them. On the 12-input card 0xA9 shows port 12 in its lowest two bits as 01, phantom
    // on and pad out. The low nibble of 0x53 holds ports 22 and 23: 11 for phantom with pad, then
    // 00 for neither. On the 8-input card 0xAE shows port 9 as 11.
    std::vector<sLayoutCase> const cases = {
        {"soft reset", cTavlexDeviceManager::MakeSoftReset(3), {0x04, 0x03, 0xFF, 0x01, 0x00}, 400, 0},
        {"discovery",
         cTavlexDeviceManager::MakeDiscovery(),
         {0x0F, 0xFF, 0xFF, 0x02, 'D', 'i', 's', 'c', 'o', 'v', 'e', 'r', 'y', 'V', '2', 0x00},
         400,
         0},
        {"assign id",
         cTavlexDeviceManager::MakeAssignID(kMac, 4),
         {0x0A, 0xFF, 0xFF, 0x03, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x04},
         400,
         2},
        {"enter update", cTavlexDeviceManager::MakeEnterUpdateMode(2, false), {0x04, 0x02, 0xFF, 0x05, 0x00}, 30000, 7},
        {"enter update 48k", cTavlexDeviceManager::MakeEnterUpdateMode(2, true), {0x04, 0x02, 0xFF, 0x27, 0x00}, 30000, 7},
        {"device config", cTavlexDeviceManager::MakeSetDeviceConfig(1, 0x10, 0x20), {0x05, 0x01, 0xFF, 0x07, 0x10, 0x20}, 400, 7},
        {"device status", cTavlexDeviceManager::MakeGetDeviceStatus(6), {0x03, 0x06, 0xFF, 0x08}, 400, 2},
        {"mic pre, 12-input card",
         cTavlexDeviceManager::MakeTavlexMicPreSettings(8, 1, 12, 12, ports),
         {0x14, 0x08, 0xFF, 0x09, 0x01, 0x53, 23, 22, 21, 20, 0xAA, 19, 18, 0x5A, 17, 16, 15, 14, 0xA9, 13, 12},
         200,
         7},
        {"mic pre, 8-input card",
         cTavlexDeviceManager::MakeTavlexMicPreSettings(0, 1, 8, 8, ports),
         {0x0E, 0x00, 0xFF, 0x09, 0x01, 15, 14, 0xA9, 13, 12, 11, 10, 0xAE, 9, 8},
         200,
         7},
        {"deluxe mic pre",
         cTavlexDeviceManager::MakeDeluxeMicPreSettings(2, 0, 5, deluxe),
         {0x14, 0x02, 0xFF, 0x17, 0x00, 3, 0x3A, 3, 0x35, 4, 0x37, 0, 0x37, 0, 0x37, 0, 0x37, 0, 0x37, 0, 0x37},
         200,
         7},
        {"prellix mic pre",
         cTavlexDeviceManager::MakePrellixMicPreSettings(5, 10, prellix),
         {0x14, 0xFF, 0xFF, 0x09, 0x05, 0x12, 0x0F, 0x12, 0x0E, 0x12, 0x0D, 0x12, 0x0C, 0x12, 0x0B, 0x12, 0x0A,
          0x12, 0x09, 0x12, 0x08},
         100,
         7},
        {"src bypass",
         cTavlexDeviceManager::MakeSetSRCBypass(2, 1, 4, 4, bypass),
         {0x08, 0x02, 0xFF, 0x14, 0x01, 0x0A, 0x00, 0x00, 0x00},
         400,
         7},
        {"digital output rate",
         cTavlexDeviceManager::MakeSetDigitalOutputRate(2, 1, 2, 4, rates),
         {0x08, 0x02, 0xFF, 0x15, 0x01, 0x1B, 0x12, 0x48, 0x08},
         400,
         7},
        {"configure line out", cTavlexDeviceManager::MakeConfigureLineOut(2, 1), {0x04, 0x02, 0xFF, 0x16, 0x01}, 200, 7},
        {"io card type", cTavlexDeviceManager::MakeSetIOCardType(2, 1), {0x04, 0x02, 0xFF, 0x26, 0x01}, 400, 7},
    };
    for (sLayoutCase const& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Wire(c.message), c.wire);
        // The length byte does not count itself. A soft reset carries 0x04 and is five bytes long,
        // and the discovery carries 0x0F and is sixteen.
        EXPECT_EQ(c.message.mTransmitCount, c.message.Length() + 1);
        EXPECT_TRUE(c.message.mExpectsReply);
        EXPECT_TRUE(c.message.mNeedsID);
        EXPECT_EQ(c.message.mTimeOut, c.timeOut);
        EXPECT_EQ(c.message.mRetryLimit, c.retryLimit);
        // A freshly built message starts with no retries and no time used, so its full timeout and
        // retry limit still lie ahead.
        EXPECT_EQ(c.message.mRetriesDone, 0);
        EXPECT_EQ(c.message.mElapsed, 0u);
    }
}

TEST(TavlexMessages, PhantomAndPadByte)
{
    sTavlexPortSettings p;   // pads in, phantom power off
    // A port takes two bits, phantom power in the lower and the pad in the upper, with the first
    // port in the lowest pair. Four ports with the pad in and phantom off are 10 10 10 10, or
    // 0xAA.
    EXPECT_EQ(cTavlexDeviceManager::GetTavlexPPAndPad(p, 0, 1, 2, 3), 0xAA);
    p.mPad[0] = false;
    p.mPhantomPower[0] = true;
    p.mPhantomPower[3] = true;
    // Port 0 is now 01, ports 1 and 2 stay at 10 (0x08 and 0x20), and port 3 with both set is 11
    // in the top pair, 0xC0.
    EXPECT_EQ(cTavlexDeviceManager::GetTavlexPPAndPad(p, 0, 1, 2, 3), 0x01 | 0x08 | 0x20 | 0xC0);
    // A port outside the tables carries nothing.
    EXPECT_EQ(cTavlexDeviceManager::GetTavlexPPAndPad(p, 128, 200, -1, 1), 0x80);
}

TEST(TavlexMessages, MicPreForAnUnknownCardWidthKeepsOnlyTheCardByte)
{
    cLogCapture log;
    // Width 4 has no layout, so the message ends after the card byte 0x03. Its length byte is 4 to
    // match, which keeps the record consistent although it carries no port data.
    tMessage const m = cTavlexDeviceManager::MakeTavlexMicPreSettings(2, 3, 4, 0, Ports());
    EXPECT_EQ(m.mTransmitCount, 5);
    EXPECT_EQ(Wire(m), (tBytes{0x04, 0x02, 0xFF, 0x09, 0x03}));
    EXPECT_TRUE(log.HasError("Unknown MicPre SPI Length 4"));
}

TEST(TavlexMessages, OutputRatesOfPairsPastTheTableReadAsTheDefault)
{
    // The card's last pairs may lie past pair 63 when a device ends at the last port; they read
    // as 96 kHz rather than beyond the table.
    sTavlexPortSettings p;
    // The call covers four pairs starting at 62, so 62 and 63 come from the table and the other
    // two lie beyond its end.
    p.mOutputRate[62] = 0;
    p.mOutputRate[63] = 9;   // above 3: code 0
    tMessage const m = cTavlexDeviceManager::MakeSetDigitalOutputRate(1, 3, 62, 4, p);
    EXPECT_EQ(m.mBytes[5], 0x03);
    EXPECT_EQ(m.mBytes[6], 0x11);
    EXPECT_EQ(m.mBytes[7], 0x18);
    EXPECT_EQ(m.mBytes[8], 0x0C);
}

TEST(TavlexMessages, CommandAndReasonNames)
{
    // Codes 40 and 41 differ in the capital C alone, and EXPECT_STREQ tells them apart. 255 is the
    // largest code a UBYTE can hold.
    struct
    {
        int code;
        char const* name;
    } const commands[] = {{0, "Reserved, No Command"}, {2, "Discovery"},     {12, "Discovery Reply"},
                          {14, "Confirmation Message"}, {17, "Device Status Message"},
                          {21, "Set Digital Output rate"}, {29, "Get YK Status"}, {38, "Set IO Card type"},
                          {39, "Enter Update Mode 48k"}, {40, "Invalid command"}, {41, "Invalid Command"},
                          {255, "Invalid Command"}};
    for (auto const& c : commands)
        EXPECT_STREQ(cTavlexDeviceManager::GetCommandString(UBYTE(c.code)), c.name) << c.code;

    // The reason is a signed int, so the lookup has to hold at both ends: 11 still has its own
    // text, while 12 and -1 fall back to the unknown one.
    struct
    {
        int reason;
        char const* text;
    } const reasons[] = {{0, "Lost link"}, {2, "Cascaded device"}, {8, "Lost link on QV Hub"},
                         {11, "Assign ID message timed out"}, {12, "Unknown reason"}, {-1, "Unknown reason"}};
    for (auto const& r : reasons)
        EXPECT_STREQ(cTavlexDeviceManager::GetDisconnectReasonString(r.reason), r.text) << r.reason;
}

TEST(TavlexLinkFrames, SendWritesTheMessageToTheTransmitWindow)
{
    cRecordingSPIMaster spi;
    tMessage const discovery = cTavlexDeviceManager::MakeDiscovery();
    ASSERT_TRUE(cTavlexLinkFrames::SendMessage(spi, SPI_CS_11, 0x1700, discovery));
    ASSERT_EQ(spi.mTransactions.size(), 1u);
    auto const& t = spi.mTransactions[0];
    // The header is 0x03, the number of message bytes less one, and the window address with its
    // low byte first. Sixteen bytes to 0x1700 give 0x0F, 0x00, 0x17, and the message follows
    // unchanged.
    tBytes expected = {0x03, 0x0F, 0x00, 0x17};
    tBytes const wire = Wire(discovery);
    expected.insert(expected.end(), wire.begin(), wire.end());
    EXPECT_EQ(t.mData, expected);
    EXPECT_EQ(t.mData.size(), 20u);
    EXPECT_TRUE(t.mConfig.mWriteOnly);
    EXPECT_FALSE(t.mConfig.mDeferredRead);
    EXPECT_EQ(t.mConfig.mChipSelect, SPI_CS_11);
}

TEST(TavlexLinkFrames, SendNeverTransfersMoreThanTwentyFiveBytes)
{
    cRecordingSPIMaster spi;
    tMessage m;
    for (int i = 0; i < cTavlexDeviceManager::WIRE_BYTES; ++i)
        m.mBytes[i] = UBYTE(0x40 + i);
    // A count of 30 is cut to 25, so the frame is 4 + 25 = 29 bytes, its count byte is 24 and its
    // last byte is message byte 24.
    m.mTransmitCount = 30;
    ASSERT_TRUE(cTavlexLinkFrames::SendMessage(spi, SPI_CS_7, 0x0900, m));
    ASSERT_EQ(spi.mTransactions.size(), 1u);
    tBytes const& d = spi.mTransactions[0].mData;
    ASSERT_EQ(d.size(), 29u);
    EXPECT_EQ(d[1], 24);
    EXPECT_EQ(d[2], 0x00);
    EXPECT_EQ(d[3], 0x09);
    EXPECT_EQ(d[28], 0x40 + 24);

    // Nothing to send makes no transaction.
    m.mTransmitCount = 0;
    cLogCapture log;
    EXPECT_FALSE(cTavlexLinkFrames::SendMessage(spi, SPI_CS_7, 0x0900, m));
    EXPECT_EQ(spi.mTransactions.size(), 1u);
}

TEST(TavlexLinkFrames, PollRecoveryAndRead)
{
    cRecordingSPIMaster spi;
    // The recorder hands back a prepared reply for the next transfer. The poll takes its answer
    // from the fourth byte, which is clocked in after the opcode and the two address bytes.
    spi.mReplies.push_back({0, 0, 0, 7});
    EXPECT_EQ(cTavlexLinkFrames::CheckForNewMessage(spi, SPI_CS_11, 0x1800), 7);
    EXPECT_EQ(spi.mTransactions.back().mData, (tBytes{0x00, 0x00, 0x18, 0x00}));
    EXPECT_FALSE(spi.mTransactions.back().mConfig.mWriteOnly);

    spi.mReplies.push_back({0, 0, 0, 5, 0, 0});
    // The address sent is 0x1801, one above the window passed in, again low byte first. The result
    // is the reply's fourth byte.
    EXPECT_EQ(cTavlexLinkFrames::RecoveryRead(spi, SPI_CS_11, 0x1800), 5);
    EXPECT_EQ(spi.mTransactions.back().mData, (tBytes{0x02, 0x01, 0x01, 0x18, 0x00, 0x00}));

    spi.mReplies.push_back({9, 9, 9, 9, 0x05, 0x00, 0x07, 0x0E, 0x03, 0xEE});
    UBYTE out[cTavlexDeviceManager::WIRE_BYTES];
    // The fill value proves that the read clears what it does not receive: length 5 brings six
    // bytes, the length byte included, and the seventh must then be 0 and not 0x77.
    std::fill(out, out + cTavlexDeviceManager::WIRE_BYTES, UBYTE(0x77));
    ASSERT_TRUE(cTavlexLinkFrames::ReadMessage(spi, SPI_CS_11, 0x1800, 5, out));
    EXPECT_EQ(spi.mTransactions.back().mData, (tBytes{0x02, 0x05, 0x01, 0x18, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(tBytes(out, out + 7), (tBytes{0x05, 0x00, 0x07, 0x0E, 0x03, 0xEE, 0x00}));
}

TEST(TavlexLinkFrames, AMessageLongerThanTheRecordIsReadAndDropped)
{
    cLogCapture log;
    cRecordingSPIMaster spi;
    spi.mReplies.push_back(tBytes(40, 0xAB));
    UBYTE out[cTavlexDeviceManager::WIRE_BYTES];
    EXPECT_FALSE(cTavlexLinkFrames::ReadMessage(spi, SPI_CS_11, 0x1800, 30, out));
    ASSERT_EQ(spi.mTransactions.size(), 1u);
    // The whole message is still clocked out of the link, 4 header bytes and 30 + 1 message bytes,
    // though none of it reaches the caller: the record comes back zeroed.
    EXPECT_EQ(spi.mTransactions[0].mData.size(), 35u);
    EXPECT_EQ(tBytes(out, out + cTavlexDeviceManager::WIRE_BYTES), tBytes(cTavlexDeviceManager::WIRE_BYTES, 0));
    EXPECT_TRUE(log.HasError("longer than a message can be"));
}

}  // namespace test_tavlex_messages
