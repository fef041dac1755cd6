// The user GPIO drivers of both unit families: the 64-channel unit's one-byte SPI exchange
// (inputs active low, outputs sent only at the next tick) and the 32/16-channel mapping onto
// board signals 8-11; the four network objects "GPI 01" to "GPO 02"; inputs that read open
// where no expander or board registers answer.
#include "HardwareFakes.h"
#include "SyscallFixture.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "Common/MixerConfiguration.h"
#include "UnitFirmware/Core/GPIODriver.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace test_gpio_driver {

namespace {
class cBoardSignals : public cHWGPIODriverBase
{
public:
    bool GetGPIState(eHWGPIOIdents ident) override { return mInputs[ident]; }
    void SetGPOState(eHWGPIOIdents ident, bool on) override { mOutputs[ident] = on; }
    bool OutputsReachHardware() const override { return mPresent; }
    std::map<int, bool> mInputs;
    std::map<int, bool> mOutputs;
    bool mPresent = true;   // false: the registers are not mapped, as on the desktop
};

// The GPIO expander's bus, answering or (as on the desktop) not.
class cExpanderBus : public cRecordingSPIMaster
{
public:
    bool ReachesHardware() const override { return mPresent; }
    bool mPresent = true;
};

class GPIODriverTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
    }
    QTemporaryDir mDir;
    cMixerConfiguration mConfiguration{64, 64};
};
} // namespace

TEST_F(GPIODriverTest, SixtyFourChannelExchangeOneBytePerTick)
{
    cNonVolatileStorageManager store(mDir.filePath("nv.bin"), 0x200000, false, true);
    cExpanderBus spi;
    cBoardSignals board;
    spi.mReplies.push_back({0x02});   // GPI 1 high (inactive), GPI 0 low (active)
    cBrindletGPIODriver gpio(&board, &spi, store, mConfiguration);
    ASSERT_EQ(spi.mTransactions.size(), 1u);
    auto const& config = spi.mTransactions[0].mConfig;
    EXPECT_EQ(config.mChipSelect, SPI_CS_12);
    EXPECT_EQ(config.mClockKHz, 1000);
    EXPECT_FALSE(config.mReadOnly);
    EXPECT_FALSE(config.mWriteOnly);
    EXPECT_EQ(spi.mTransactions[0].mData, tBytes{0});
    EXPECT_FALSE(board.mOutputs.at(16));
    EXPECT_TRUE(gpio.GetSwitchState(0));
    EXPECT_FALSE(gpio.GetSwitchState(1));

    gpio.SetGPOState(1, true);
    EXPECT_EQ(spi.mTransactions.size(), 1u) << "nothing goes out before the tick";
    spi.mReplies.push_back({0x03});
    gpio.TickEvent();
    ASSERT_EQ(spi.mTransactions.size(), 2u);
    EXPECT_EQ(spi.mTransactions[1].mData, tBytes{0x02});
    EXPECT_FALSE(gpio.GetSwitchState(0));
    for (char const* name : {"GPI 01", "GPI 02", "GPO 01", "GPO 02"})
        EXPECT_NE(gRegistryRouter->FindHandle(name), INVALID_HANDLE) << name;

    // A bus that reaches no expander reads zeros: that is no closed input.
    spi.mPresent = false;
    gpio.TickEvent();
    EXPECT_FALSE(gpio.GetSwitchState(0));
    EXPECT_FALSE(gpio.GetSwitchState(1));
}

TEST_F(GPIODriverTest, ThirtyTwoAndSixteenChannelBoardSignals)
{
    cNonVolatileStorageManager store(mDir.filePath("nv.bin"), 0x200000, false, true);
    cBoardSignals board;
    cExtGPIODriver gpio(store, mConfiguration, &board);
    struct sCase {
        char const* what;
        int gpi;          // -1: an output case
        bool input8;
        bool active;
        int gpo;
        int signal;       // the board output written, -1 none
        char const* error;
        bool boardMapped = true;
    } const cases[] = {
        {"GPI 0 reads signal 8 inverted", 0, false, true, -1, -1, nullptr},
        {"GPI 0 inactive", 0, true, false, -1, -1, nullptr},
        {"GPI 1 reads signal 9, not 8", 1, true, true, -1, -1, nullptr},
        {"GPI 2 does not exist", 2, false, false, -1, -1, "Unhandled GPI Id"},
        {"GPI 0 without the board's registers reads open", 0, false, false, -1, -1, nullptr, false},
        {"GPO 0 is signal 10", -1, false, false, 0, 10, nullptr},
        {"GPO 1 is signal 11", -1, false, false, 1, 11, nullptr},
        {"GPO 2 does not exist", -1, false, false, 2, -1, "Unhandled GPOId"},
    };
    for (auto const& c : cases) {
        mLog.Clear();
        board.mOutputs.clear();
        board.mInputs[8] = c.input8;
        board.mPresent = c.boardMapped;
        if (c.gpi >= 0) {
            EXPECT_EQ(gpio.GetSwitchState(UBYTE(c.gpi)), c.active) << c.what;
        } else {
            gpio.SetGPOState(UBYTE(c.gpo), true);
            if (c.signal >= 0) {
                EXPECT_EQ(board.mOutputs, (std::map<int, bool>{{c.signal, true}})) << c.what;
            } else {
                EXPECT_TRUE(board.mOutputs.empty()) << c.what;
            }
        }
        EXPECT_EQ(c.error ? mLog.HasError(c.error) : mLog.Errors().isEmpty(), true) << c.what;
    }
}

}  // namespace test_gpio_driver
