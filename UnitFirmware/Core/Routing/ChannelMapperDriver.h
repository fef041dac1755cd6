#pragma once
// The router's hardware half. The router ("Channel Mapper") keeps the three tables that the
// mix FPGA's routing engine executes: the sequence RAM (the order of the routing slots),
// the channel map (one routing word per slot) and the coefficient RAM (gains). It only
// edits them and marks what changed; the driver owns the router, copies the tables to the
// hardware in full at start and, on every hardware tick, the entries marked dirty.
//
// The 64-channel unit writes SPI frames to the mix FPGA's command port; the 32/16-channel
// units write memory-mapped registers. Without hardware (an SPI master with nothing behind
// it, windows the mapper does not map) nothing is written and the router works as usual.
#include "UnitFirmware/Core/ExpansionModuleType.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"
#include "UnitFirmware/Core/SPIMasterBase.h"
#include "UnitFirmware/Core/UnitHardwareTypes.h"

class cAudioCoreDM;
class cLinuxMemoryMapper;
class cMixerConfigurationBase;
class cNonVolatileStorageManager;

class cChannelMapperDriver
{
public:
    static constexpr UWORD SEQUENCE_WORDS = cChannelMapper::SEQUENCE_RAM_SIZE;       // 3730
    static constexpr UWORD CHANNEL_MAP_ENTRIES = cChannelMapper::CHANNEL_MAP_SIZE;   // 3730
    static constexpr UWORD COEFFICIENTS = cChannelMapper::COEFFICIENT_RAM_SIZE;      // 538

    cChannelMapperDriver(cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration,
                         cAudioCoreDM* audioCore, UBYTE inputs, UBYTE mixes, bool mirobus,
                         eExpansionModuleType moduleType, bool sixteenChannel);
    virtual ~cChannelMapperDriver();
    cChannelMapperDriver(cChannelMapperDriver const&) = delete;
    cChannelMapperDriver& operator=(cChannelMapperDriver const&) = delete;

    // Sends the dirty coefficients, then the dirty channel-map entries; empty here.
    virtual void TickEvent() {}
    // Write the whole sequence RAM, one channel-map entry or one coefficient, whether
    // marked or not (the marks stay as they are).
    virtual void UpdateSequenceRAM() {}
    virtual void WriteChannelMap(UWORD entry) { (void)entry; }
    virtual void WriteCoeffRAM(UWORD entry) { (void)entry; }

    cChannelMapper* GetChannelMapper() const { return mChannelMapper; }

    // The 32-bit word of a routing slot: source port << 24 | source address << 13 | 0x1000
    // when the entry is not muted | coefficient index. The invert and changed bytes are not
    // sent (the invert is in the coefficient index already).
    static ULONG RoutingWord(RouterStructures::sChannelMap const& entry);

protected:
    // The common tick: under each table's lock, every marked entry is written through the
    // variant's writer and unmarked, then the table's mark is cleared.
    void SendDirtyEntries();

    cChannelMapper* mChannelMapper;
};

// 64-channel unit: SPI frames to the mix FPGA's command port (big-endian fields).
class cBrindletChannelMapperDriver : public cChannelMapperDriver
{
public:
    static constexpr ULONG SEQUENCE_FRAME_LENGTH = 4 + 2 * ULONG(SEQUENCE_WORDS);   // 7464
    static constexpr ULONG ENTRY_FRAME_LENGTH = 8;
    static constexpr UBYTE SEQUENCE_COMMAND = 0x25;
    static constexpr UBYTE ENTRY_COMMAND = 0x2D;
    static constexpr UWORD SEQUENCE_ADDRESS = 0x8000;
    static constexpr UWORD COEFFICIENT_ADDRESS = 0xC000;

    cBrindletChannelMapperDriver(cSPIMasterBase* spi, cNonVolatileStorageManager& storage,
                                 cMixerConfigurationBase& configuration, cAudioCoreDM* audioCore, UBYTE inputs,
                                 UBYTE mixes, eExpansionModuleType moduleType);
    ~cBrindletChannelMapperDriver() override;

    void TickEvent() override;
    void UpdateSequenceRAM() override;
    void WriteChannelMap(UWORD entry) override;
    void WriteCoeffRAM(UWORD entry) override;

    cSPIMasterBase::sSPIConfig const& GetSPIConfig() const { return mSPIConfig; }
    // The 8-byte frame of one entry: command, 0, address, 32-bit value.
    static void EntryFrame(UWORD address, ULONG value, UBYTE frame[ENTRY_FRAME_LENGTH]);

private:
    void SendEntry(UWORD address, ULONG value);

    cSPIMasterBase* mSPI;   // not owned
    cSPIMasterBase::sSPIConfig mSPIConfig;
};

// 32/16-channel units: one 64-bit register per table entry in three register windows.
class cZynqChannelMapperDriver : public cChannelMapperDriver
{
public:
    static constexpr ULONG SEQUENCE_RAM_ADDRESS = 0x80040000;
    static constexpr ULONG CHANNEL_MAP_ADDRESS = 0x80000000;
    static constexpr ULONG COEFFICIENT_RAM_ADDRESS = 0x80060000;
    static constexpr ULONG SEQUENCE_RAM_WINDOW = 8 * ULONG(SEQUENCE_WORDS);        // 29840
    static constexpr ULONG CHANNEL_MAP_WINDOW = 8 * ULONG(CHANNEL_MAP_ENTRIES);    // 29840
    static constexpr ULONG COEFFICIENT_RAM_WINDOW = 8 * ULONG(COEFFICIENTS);       // 4304

    cZynqChannelMapperDriver(cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration,
                             cAudioCoreDM* audioCore, UBYTE inputs, UBYTE mixes, eExpansionModuleType moduleType,
                             bool sixteenChannel, cLinuxMemoryMapper& mapper);
    ~cZynqChannelMapperDriver() override;

    void TickEvent() override;
    void UpdateSequenceRAM() override;
    void WriteChannelMap(UWORD entry) override;
    void WriteCoeffRAM(UWORD entry) override;

    bool IsMapped() const { return mSequenceRegisters != nullptr; }

protected:
    cLinuxMemoryMapper& mMapper;
    void* mSequenceMapping = nullptr;
    volatile ULONGLONG* mSequenceRegisters = nullptr;
    void* mChannelMapMapping = nullptr;
    volatile ULONGLONG* mChannelMapRegisters = nullptr;
    void* mCoefficientMapping = nullptr;
    volatile ULONGLONG* mCoefficientRegisters = nullptr;
};
