/*
 * Carries the router's tables from memory to the hardware. The base class owns the cChannelMapper
 * and finds the marked entries, and two variants write them out, one as SPI frames and one as
 * memory-mapped register stores. Each variant's constructor sends the whole sequence RAM itself,
 * while channel-map entries and coefficients leave through SendDirtyEntries on the tick. The
 * mapper's locks are the meeting point: the tick reads an entry, writes it and clears its mark
 * under the same lock.
 */
#include "UnitFirmware/Core/Routing/ChannelMapperDriver.h"

#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"

#include <QMutexLocker>
#include <vector>

cChannelMapperDriver::cChannelMapperDriver(cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration,
                                           cAudioCoreDM* audioCore, UBYTE inputs, UBYTE mixes, bool mirobus,
                                           eExpansionModuleType moduleType, bool sixteenChannel)
    : mChannelMapper(new cChannelMapper(storage, configuration, audioCore, inputs, mixes, mirobus, moduleType,
                                        sixteenChannel))
{
}

// Runs after the variant's destructor, so the mapper outlives the hardware access. Pointers handed
// out by GetChannelMapper end here.
cChannelMapperDriver::~cChannelMapperDriver()
{
    delete mChannelMapper;
    mChannelMapper = nullptr;
}

// Example: port 5, address 3, coefficient index 8, not muted gives 0x05000000 | 0x6000 | 0x1000 |
// 8 = 0x05007008. The fields are not masked, so the address must stay below 2048 to keep out of
// the port bits and the index below 0x1000 to keep out of the unmute bit.
ULONG cChannelMapperDriver::RoutingWord(RouterStructures::sChannelMap const& entry)
{
    ULONG word = (ULONG(entry.mSourcePort) << 24) | (ULONG(entry.mSourceAddress) << 13) |
                 ULONG(entry.mCoefficientIndex);
    if (entry.mMute == 0)
        word |= 0x1000;
    return word;
}

// The table-wide flag spares a scan of every entry on a quiet tick, so an entry marked without it
// waits until the flag is next set. Coefficients go first, so that a slot marked together with its
// gain does not reach the hardware ahead of it. The two locks are taken one after the other, never
// nested.
void cChannelMapperDriver::SendDirtyEntries()
{
    {
        QMutexLocker lock(&mChannelMapper->CoefficientMutex());
        if (mChannelMapper->CoefficientsChanged()) {
            RouterStructures::sCoefficient* coefficients = mChannelMapper->GetCoefficientRAM();
            for (UWORD n = 0; n < COEFFICIENTS; ++n) {
                if (coefficients[n].mChanged) {
                    WriteCoeffRAM(n);
                    // Unmarked only after the write and still under the lock, so a change made
                    // under that lock either goes out now or leaves a fresh mark for the next
                    // tick.
                    coefficients[n].mChanged = 0;
                }
            }
            mChannelMapper->CoefficientsChanged() = false;
        }
    }
    {
        QMutexLocker lock(&mChannelMapper->ChannelMapMutex());
        if (mChannelMapper->ChannelMapChanged()) {
            RouterStructures::sChannelMap* map = mChannelMapper->GetChannelMap();
            for (UWORD n = 0; n < CHANNEL_MAP_ENTRIES; ++n) {
                if (map[n].mChanged) {
                    WriteChannelMap(n);
                    map[n].mChanged = 0;
                }
            }
            mChannelMapper->ChannelMapChanged() = false;
        }
    }
}

// ---------------------------------------------------------------------------------------
// 64-channel unit

cBrindletChannelMapperDriver::cBrindletChannelMapperDriver(cSPIMasterBase* spi, cNonVolatileStorageManager& storage,
                                                           cMixerConfigurationBase& configuration,
                                                           cAudioCoreDM* audioCore, UBYTE inputs, UBYTE mixes,
                                                           eExpansionModuleType moduleType)
    : cChannelMapperDriver(storage, configuration, audioCore, 64, 64, true, moduleType, false), mSPI(spi)
{
    (void)inputs;
    (void)mixes;
    mSPIConfig.mModeFlag1 = false;
    mSPIConfig.mModeFlag2 = false;
    mSPIConfig.mClockKHz = 48000;
    mSPIConfig.mReadOnly = false;
    mSPIConfig.mWriteOnly = true;
    mSPIConfig.mDeferredRead = false;
    mSPIConfig.mChipSelect = SPI_CS_MIX_FPGA_COMMAND;
    // Has to come after the settings above, because the frame is sent with them. During
    // construction the call resolves to this class's own version.
    UpdateSequenceRAM();
}

cBrindletChannelMapperDriver::~cBrindletChannelMapperDriver() = default;

void cBrindletChannelMapperDriver::TickEvent()
{
    SendDirtyEntries();
}

// Shifting the bytes out makes the frame big-endian on any host. Example: address 0xC002 with
// value 0x08000000 becomes 2D 00 C0 02 08 00 00 00.
void cBrindletChannelMapperDriver::EntryFrame(UWORD address, ULONG value, UBYTE frame[ENTRY_FRAME_LENGTH])
{
    frame[0] = ENTRY_COMMAND;
    frame[1] = 0x00;
    frame[2] = UBYTE(address >> 8);
    frame[3] = UBYTE(address);
    frame[4] = UBYTE(value >> 24);
    frame[5] = UBYTE(value >> 16);
    frame[6] = UBYTE(value >> 8);
    frame[7] = UBYTE(value);
}

void cBrindletChannelMapperDriver::SendEntry(UWORD address, ULONG value)
{
    if (!mSPI)
        return;
    UBYTE frame[ENTRY_FRAME_LENGTH];
    EntryFrame(address, value, frame);
    mSPI->SPITransaction(mSPIConfig, frame, ENTRY_FRAME_LENGTH);
}

// One frame carries a single start address and then all the words. Word n fills bytes 4 + 2n and 5
// + 2n, so the last one, 3729, ends at byte 7463 and exactly fills the frame.
void cBrindletChannelMapperDriver::UpdateSequenceRAM()
{
    if (!mSPI)
        return;
    std::vector<UBYTE> frame(SEQUENCE_FRAME_LENGTH);
    frame[0] = SEQUENCE_COMMAND;
    frame[1] = 0x00;
    frame[2] = UBYTE(SEQUENCE_ADDRESS >> 8);
    frame[3] = UBYTE(SEQUENCE_ADDRESS & 0xFF);
    const UWORD* sequence = mChannelMapper->GetSequenceRAM();
    for (ULONG n = 0; n < SEQUENCE_WORDS; ++n) {
        frame[4 + 2 * n] = UBYTE(sequence[n] >> 8);
        frame[5 + 2 * n] = UBYTE(sequence[n]);
    }
    mSPI->SPITransaction(mSPIConfig, frame.data(), SEQUENCE_FRAME_LENGTH);
}

// The entry number is itself the address, 0 to 0x0E91, which stays clear of the sequence RAM at
// 0x8000 and the coefficients at 0xC000.
void cBrindletChannelMapperDriver::WriteChannelMap(UWORD entry)
{
    if (entry >= CHANNEL_MAP_ENTRIES)
        return;
    SendEntry(entry, RoutingWord(mChannelMapper->GetChannelMap()[entry]));
}

void cBrindletChannelMapperDriver::WriteCoeffRAM(UWORD entry)
{
    if (entry >= COEFFICIENTS)
        return;
    // The cast keeps the bit pattern of a negative gain: -1.0 is sent as 0xF8000000.
    SendEntry(UWORD(COEFFICIENT_ADDRESS + entry), ULONG(mChannelMapper->GetCoefficientRAM()[entry].mCoefficient));
}

// ---------------------------------------------------------------------------------------
// 32/16-channel units

cZynqChannelMapperDriver::cZynqChannelMapperDriver(cNonVolatileStorageManager& storage,
                                                   cMixerConfigurationBase& configuration, cAudioCoreDM* audioCore,
                                                   UBYTE inputs, UBYTE mixes, eExpansionModuleType moduleType,
                                                   bool sixteenChannel, cLinuxMemoryMapper& mapper)
    : cChannelMapperDriver(storage, configuration, audioCore, inputs, mixes, false, moduleType, sixteenChannel),
      mMapper(mapper)
{
    mSequenceMapping = mMapper.MapMemory(SEQUENCE_RAM_ADDRESS, SEQUENCE_RAM_WINDOW);
    mChannelMapMapping = mMapper.MapMemory(CHANNEL_MAP_ADDRESS, CHANNEL_MAP_WINDOW);
    mCoefficientMapping = mMapper.MapMemory(COEFFICIENT_RAM_ADDRESS, COEFFICIENT_RAM_WINDOW);
    // All three register pointers depend on the sequence window. Without it they stay null, the
    // writers return early and IsMapped reports false.
    if (mSequenceMapping) {
        mSequenceRegisters =
            static_cast<volatile ULONGLONG*>(mMapper.RegisterPointer(mSequenceMapping, SEQUENCE_RAM_ADDRESS));
        mChannelMapRegisters =
            static_cast<volatile ULONGLONG*>(mMapper.RegisterPointer(mChannelMapMapping, CHANNEL_MAP_ADDRESS));
        mCoefficientRegisters =
            static_cast<volatile ULONGLONG*>(mMapper.RegisterPointer(mCoefficientMapping, COEFFICIENT_RAM_ADDRESS));
        UpdateSequenceRAM();
    }
}

// Tests the mappings and not the register pointers, so a window that was mapped while the sequence
// window was not is still released. Address and size repeat those given to MapMemory.
cZynqChannelMapperDriver::~cZynqChannelMapperDriver()
{
    if (mSequenceMapping)
        mMapper.UnMapMemory(mSequenceMapping, SEQUENCE_RAM_ADDRESS, SEQUENCE_RAM_WINDOW);
    if (mChannelMapMapping)
        mMapper.UnMapMemory(mChannelMapMapping, CHANNEL_MAP_ADDRESS, CHANNEL_MAP_WINDOW);
    if (mCoefficientMapping)
        mMapper.UnMapMemory(mCoefficientMapping, COEFFICIENT_RAM_ADDRESS, COEFFICIENT_RAM_WINDOW);
    mSequenceMapping = mChannelMapMapping = mCoefficientMapping = nullptr;
    mSequenceRegisters = mChannelMapRegisters = mCoefficientRegisters = nullptr;
}

void cZynqChannelMapperDriver::TickEvent()
{
    SendDirtyEntries();
}

// Each 16-bit word takes a 64-bit register of its own, so word n lands 8n bytes into the window.
void cZynqChannelMapperDriver::UpdateSequenceRAM()
{
    if (!mSequenceRegisters)
        return;
    const UWORD* sequence = mChannelMapper->GetSequenceRAM();
    for (ULONG n = 0; n < SEQUENCE_WORDS; ++n)
        mSequenceRegisters[n] = ULONGLONG(sequence[n]);
}

void cZynqChannelMapperDriver::WriteChannelMap(UWORD entry)
{
    // Each window is tested on its own: a window that failed to map is skipped.
    if (!mChannelMapRegisters || entry >= CHANNEL_MAP_ENTRIES)
        return;
    mChannelMapRegisters[entry] = ULONGLONG(RoutingWord(mChannelMapper->GetChannelMap()[entry]));
}

void cZynqChannelMapperDriver::WriteCoeffRAM(UWORD entry)
{
    if (!mCoefficientRegisters || entry >= COEFFICIENTS)
        return;
    // Going through ULONG first prevents sign extension: -1.0 is stored as 0x00000000F8000000,
    // with the upper half zero.
    mCoefficientRegisters[entry] = ULONGLONG(ULONG(mChannelMapper->GetCoefficientRAM()[entry].mCoefficient));
}
