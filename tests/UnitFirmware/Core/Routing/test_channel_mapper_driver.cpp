// The router's hardware half: routing words, the 64-channel unit's SPI frames (read back
// from a recording SPI master) and the Zynq registers (windows pointed at plain memory),
// with only marked entries travelling on a tick; and nothing written without hardware.
#include "HardwareFakes.h"
#include "SyscallFixture.h"

#include "UnitFirmware/Core/Routing/ChannelMapperDriver.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace test_channel_mapper_driver {

namespace {

// An entry by the routing word's fields: source port, source address (shifted by 13),
// coefficient index (the low bits) and mute.
RouterStructures::sChannelMap Entry(UBYTE port, UWORD address, UWORD coefficient, UBYTE mute)
{
    RouterStructures::sChannelMap e;
    e.mSourcePort = port;
    e.mSourceAddress = address;
    e.mCoefficientIndex = coefficient;
    e.mMute = mute;
    e.mInvert = 0xFF;    // carried by the coefficient index: never sent
    e.mChanged = 0xFF;   // dirty mark: never sent
    return e;
}

TEST(ChannelMapperDriverWord, RoutingWords)
{
    struct sCase {
        RouterStructures::sChannelMap mEntry;
        ULONG mWord;
    };
    const sCase cases[] = {
        {Entry(1, 5, 0, 0), 0x0100B000},
        {Entry(1, 5, 0, 1), 0x0100A000},
        {Entry(0, 0, 0, 0), 0x00001000},
        {Entry(0, 0, 0, 7), 0x00000000},
        {Entry(0x0C, 0, 0x0123, 1), 0x0C000123},
        {Entry(2, 0x7FFF, 0, 1), 0x02000000 | (ULONG(0x7FFF) << 13)},
    };
    for (sCase const& c : cases)
        EXPECT_EQ(cChannelMapperDriver::RoutingWord(c.mEntry), c.mWord) << std::hex << c.mWord;
}

class ChannelMapperDriver : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mFolder.isValid());
        mStorage.reset(new cNonVolatileStorageManager(mFolder.filePath("nv.bin"), 0x200000, true, true));
        mConfiguration.reset(new cMixerConfiguration(64, 64));
        mConfiguration->SetNumberOfZones(8);
    }
    void TearDown() override
    {
        mStorage.reset();
        cSyscallFixture::TearDown();
    }
    static void MarkCoefficient(cChannelMapper& router, UWORD n, SLONG value)
    {
        router.GetCoefficientRAM()[n].mCoefficient = value;
        router.GetCoefficientRAM()[n].mChanged = 1;
        router.CoefficientsChanged() = true;
    }
    static void MarkEntry(cChannelMapper& router, UWORD n, RouterStructures::sChannelMap const& entry)
    {
        router.GetChannelMap()[n] = entry;
        router.GetChannelMap()[n].mChanged = 1;
        router.ChannelMapChanged() = true;
    }

    QTemporaryDir mFolder;
    std::unique_ptr<cNonVolatileStorageManager> mStorage;
    std::unique_ptr<cMixerConfiguration> mConfiguration;
};

TEST_F(ChannelMapperDriver, SixtyFourChannelSendsTheSequenceThenOnlyMarkedEntries)
{
    cRecordingSPIMaster spi;
    SyscallMessagesPollLock();
    std::unique_ptr<cBrindletChannelMapperDriver> driver(
        new cBrindletChannelMapperDriver(&spi, *mStorage, *mConfiguration, nullptr, 32, 32, EXPANSION_MODULE_AEC));
    SyscallMessagesPollUnLock();
    cChannelMapper& router = *driver->GetChannelMapper();
    EXPECT_EQ(router.GetNumberOfInputs(), 64);   // always the full router on this unit

    ASSERT_EQ(spi.mTransactions.size(), 1u);
    cRecordingSPIMaster::sTransaction const& sequence = spi.mTransactions[0];
    EXPECT_EQ(sequence.mConfig.mChipSelect, SPI_CS_MIX_FPGA_COMMAND);
    EXPECT_EQ(sequence.mConfig.mClockKHz, 48000);
    EXPECT_TRUE(sequence.mConfig.mWriteOnly);
    EXPECT_FALSE(sequence.mConfig.mReadOnly);
    EXPECT_FALSE(sequence.mConfig.mDeferredRead);
    ASSERT_EQ(sequence.mData.size(), 7464u);
    EXPECT_EQ(tBytes(sequence.mData.begin(), sequence.mData.begin() + 4), (tBytes{0x25, 0x00, 0x80, 0x00}));
    for (int n = 0; n < 3730; n += 373) {
        const UWORD word = router.GetSequenceRAM()[n];
        EXPECT_EQ(sequence.mData[4 + 2 * n], UBYTE(word >> 8)) << n;
        EXPECT_EQ(sequence.mData[5 + 2 * n], UBYTE(word)) << n;
    }

    // The first tick sends what the router marked at its start; then nothing is marked and
    // a tick sends nothing.
    driver->TickEvent();
    spi.mTransactions.clear();
    driver->TickEvent();
    EXPECT_TRUE(spi.mTransactions.empty());

    // Coefficient 0 changed twice, coefficient 537 and entry 3729 once: coefficients first,
    // each once with its latest value.
    MarkCoefficient(router, 0, 0x01000000);
    MarkCoefficient(router, 0, 0x08000000);
    MarkCoefficient(router, 537, -1);
    MarkEntry(router, 3729, Entry(1, 5, 0, 0));
    driver->TickEvent();
    ASSERT_EQ(spi.mTransactions.size(), 3u);
    EXPECT_EQ(spi.mTransactions[0].mData, (tBytes{0x2D, 0x00, 0xC0, 0x00, 0x08, 0x00, 0x00, 0x00}));
    EXPECT_EQ(spi.mTransactions[1].mData, (tBytes{0x2D, 0x00, 0xC2, 0x19, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(spi.mTransactions[2].mData, (tBytes{0x2D, 0x00, 0x0E, 0x91, 0x01, 0x00, 0xB0, 0x00}));
    for (auto const& t : spi.mTransactions)
        EXPECT_EQ(t.mConfig.mChipSelect, SPI_CS_MIX_FPGA_COMMAND);
    EXPECT_EQ(router.GetCoefficientRAM()[0].mChanged, 0);
    EXPECT_EQ(router.GetChannelMap()[3729].mChanged, 0);
    EXPECT_FALSE(router.CoefficientsChanged());
    EXPECT_FALSE(router.ChannelMapChanged());

    spi.mTransactions.clear();
    driver->TickEvent();
    EXPECT_TRUE(spi.mTransactions.empty());

    // The single writers leave the marks alone.
    router.GetChannelMap()[7].mChanged = 1;
    driver->WriteChannelMap(7);
    driver->WriteCoeffRAM(2);
    driver->WriteChannelMap(3730);   // past the table: nothing
    ASSERT_EQ(spi.mTransactions.size(), 2u);
    EXPECT_EQ(router.GetChannelMap()[7].mChanged, 1);
    EXPECT_EQ(tBytes(spi.mTransactions[1].mData.begin(), spi.mTransactions[1].mData.begin() + 4),
              (tBytes{0x2D, 0x00, 0xC0, 0x02}));

    SyscallMessagesPollLock();
    driver.reset();
    SyscallMessagesPollUnLock();
}

// The Zynq driver with its register windows in plain memory.
class cWindowedZynqChannelMapperDriver : public cZynqChannelMapperDriver
{
public:
    using cZynqChannelMapperDriver::cZynqChannelMapperDriver;
    void PointAtMemory()
    {
        mSequenceRegisters = mSequence;
        mChannelMapRegisters = mMap;
        mCoefficientRegisters = mCoefficients;
    }
    ULONGLONG mSequence[SEQUENCE_WORDS] = {};
    ULONGLONG mMap[CHANNEL_MAP_ENTRIES] = {};
    ULONGLONG mCoefficients[COEFFICIENTS] = {};
};

TEST_F(ChannelMapperDriver, ZynqWritesOneRegisterPerMarkedEntry)
{
    cLinuxMemoryMapper mapper;
    SyscallMessagesPollLock();
    std::unique_ptr<cWindowedZynqChannelMapperDriver> driver(new cWindowedZynqChannelMapperDriver(
        *mStorage, *mConfiguration, nullptr, 16, 16, EXPANSION_MODULE_NONE, true, mapper));
    SyscallMessagesPollUnLock();
    EXPECT_FALSE(driver->IsMapped());   // the mapper maps nothing
    driver->PointAtMemory();
    cChannelMapper& router = *driver->GetChannelMapper();
    EXPECT_EQ(router.GetNumberOfInputs(), 16);

    router.GetSequenceRAM()[0] = 0xFFFF;
    router.GetSequenceRAM()[3729] = 0x1234;
    driver->UpdateSequenceRAM();
    EXPECT_EQ(driver->mSequence[0], 0xFFFFull);   // zero-extended
    EXPECT_EQ(driver->mSequence[3729], 0x1234ull);

    driver->TickEvent();   // what the router marked at its start
    std::fill(std::begin(driver->mCoefficients), std::end(driver->mCoefficients), 0);
    MarkCoefficient(router, 10, -2);
    MarkEntry(router, 100, Entry(1, 5, 0, 1));
    driver->mMap[101] = 0xDEAD;
    driver->TickEvent();
    EXPECT_EQ(driver->mCoefficients[10], 0xFFFFFFFEull);
    EXPECT_EQ(driver->mCoefficients[11], 0u);
    EXPECT_EQ(driver->mMap[100], 0x0100A000ull);
    EXPECT_EQ(driver->mMap[101], 0xDEADull);   // not marked: untouched
    EXPECT_FALSE(router.ChannelMapChanged());

    SyscallMessagesPollLock();
    driver.reset();
    SyscallMessagesPollUnLock();
}

TEST_F(ChannelMapperDriver, WithoutHardwareNothingIsWrittenAndNothingFails)
{
    cLinuxMemoryMapper mapper;
    SyscallMessagesPollLock();
    std::unique_ptr<cZynqChannelMapperDriver> zynq(
        new cZynqChannelMapperDriver(*mStorage, *mConfiguration, nullptr, 32, 32, EXPANSION_MODULE_AEC, false, mapper));
    cChannelMapper& router = *zynq->GetChannelMapper();
    MarkCoefficient(router, 1, 5);
    MarkEntry(router, 1, Entry(1, 1, 1, 0));
    zynq->TickEvent();
    zynq->UpdateSequenceRAM();
    zynq->WriteChannelMap(1);
    zynq->WriteCoeffRAM(1);
    EXPECT_FALSE(zynq->IsMapped());
    // The marks are still consumed, so the router's edits do not pile up.
    EXPECT_FALSE(router.CoefficientsChanged());
    zynq.reset();

    std::unique_ptr<cBrindletChannelMapperDriver> brindlet(
        new cBrindletChannelMapperDriver(nullptr, *mStorage, *mConfiguration, nullptr, 64, 64, EXPANSION_MODULE_AEC));
    MarkCoefficient(*brindlet->GetChannelMapper(), 1, 5);
    brindlet->TickEvent();
    brindlet.reset();
    SyscallMessagesPollUnLock();
    EXPECT_EQ(gRegistryRouter->FindHandle("Channel Mapper"), INVALID_HANDLE);
}

} // namespace

}  // namespace test_channel_mapper_driver
