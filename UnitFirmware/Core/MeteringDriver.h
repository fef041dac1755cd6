#pragma once
// The unit's processor meters (input, zone and monitor meters and the two real-time
// analysers), read from the FPGA processors into one table of raw 24-bit levels. The
// 64-channel unit reads them over SPI; the 32/16-channel units' tick leaves the table at
// zero. Without hardware the SPI master reads nothing and the table stays zero.
#include "UnitFirmware/Core/UnitHardwareTypes.h"

#include "UnitFirmware/Core/SPIMasterBase.h"

class cAECController;
class cMeteringSources;
class cZynqFDSPDriver;

class cMeteringDriverBase
{
public:
    static constexpr ULONG CHANNELS_PER_BLOCK = 64;
    static constexpr ULONG INPUT_BLOCKS = 11;
    static constexpr ULONG MIX_BLOCKS = 10;
    static constexpr ULONG MONITOR_VALUES = 8;
    static constexpr ULONG RTA_BANDS = 31;

    static constexpr ULONG INPUT_OFFSET = 0;
    static constexpr ULONG MIX_OFFSET = INPUT_OFFSET + INPUT_BLOCKS * CHANNELS_PER_BLOCK;
    static constexpr ULONG MONITOR_OFFSET = MIX_OFFSET + MIX_BLOCKS * CHANNELS_PER_BLOCK;
    static constexpr ULONG RTA_A_OFFSET = MONITOR_OFFSET + MONITOR_VALUES;
    static constexpr ULONG RTA_B_OFFSET = RTA_A_OFFSET + RTA_BANDS;
    static constexpr ULONG TABLE_WORDS = RTA_B_OFFSET + RTA_BANDS;

    cMeteringDriverBase(const char* name, UBYTE inputs, UBYTE mixes);
    virtual ~cMeteringDriverBase();
    cMeteringDriverBase(cMeteringDriverBase const&) = delete;
    cMeteringDriverBase& operator=(cMeteringDriverBase const&) = delete;

    virtual void TickEvent() = 0;

    // Echo-canceller meter data (the controller's 48 raw meter values); null without a controller.
    void* GetMeterAECDataPointer() const;
    ULONG const* GetMeterAECData() const { return static_cast<ULONG const*>(GetMeterAECDataPointer()); }
    void SetAECController(cAECController* controller) { mAECController = controller; }

    const ULONG* GetMeterTable() const { return mMeterTable; }
    ULONG GetInputMeter(ULONG block, ULONG channel) const;
    ULONG GetMixMeter(ULONG block, ULONG channel) const;
    ULONG GetMonitorMeter(ULONG index) const { return index < MONITOR_VALUES ? mMeterTable[MONITOR_OFFSET + index] : 0; }
    ULONG GetRTABandA(ULONG band) const { return band < RTA_BANDS ? mMeterTable[RTA_A_OFFSET + band] : 0; }
    ULONG GetRTABandB(ULONG band) const { return band < RTA_BANDS ? mMeterTable[RTA_B_OFFSET + band] : 0; }
    UBYTE GetInputCount() const { return mInputCount; }
    UBYTE GetMixCount() const { return mMixCount; }
    const char* GetName() const { return mName; }
    cMeteringSources* GetMeteringSources() const { return mMeteringSources; }

protected:
    ULONG mMeterTable[TABLE_WORDS] = {};
    UBYTE mInputCount;
    UBYTE mMixCount;
    // "Metering Sources", created with the driver's name and counts.
    cMeteringSources* mMeteringSources = nullptr;
    cAECController* mAECController = nullptr;
    char mName[64] = {};
};

class cMeteringDriver : public cMeteringDriverBase
{
public:
    static constexpr ULONG BLOCK_REQUEST_LENGTH = 390;
    static constexpr ULONG MONITOR_REQUEST_LENGTH = 54;
    static constexpr ULONG BLOCK_RECORDS = 64;
    static constexpr ULONG MONITOR_RECORDS = 8;
    static constexpr ULONG MONITOR_REQUESTS = 17;
    static constexpr UBYTE TOGGLE_INPUT = 0x6D;
    static constexpr UBYTE TOGGLE_MIX = 0x8D;
    static constexpr UBYTE TOGGLE_MONITOR = 0xCD;
    static const UWORD INPUT_ADDRESSES[INPUT_BLOCKS];
    static const UWORD MIX_ADDRESSES[MIX_BLOCKS];

    cMeteringDriver(const char* name, cSPIMasterBase* spi, UBYTE inputs, UBYTE mixes);

    void TickEvent() override;
    void ToggleProcessingBank(UBYTE command);
    void GetInputProcessingMeters();
    void ReadInputMeters();
    void GetMixProcessingMeters();
    void ReadMixMeters();
    void GetMonitorProcessingMeters();
    void ReadMonitorMeters();
    // Bits 23-0 of the words of count 6-byte records after the reply's two leading bytes.
    static void ExtractFDSPMeterData(const UBYTE* reply, ULONG* out, UBYTE count);
    // Monitor reply k: analyser A band k and 16 + k, analyser B band k and 16 + k (the upper
    // bands only for k < 15).
    void ExtractRTABandMeterData(const UBYTE* reply, UBYTE band);

private:
    void Request(UBYTE command, UWORD address, ULONG length);
    void Read(UBYTE* reply, ULONG length);

    cSPIMasterBase* mSPI;
    cSPIMasterBase::sSPIConfig mConfig;
};

class cZynqMeteringDriver : public cMeteringDriverBase
{
public:
    cZynqMeteringDriver(const char* name, UBYTE inputs, UBYTE mixes, cZynqFDSPDriver* fdsp);
    // No effect: the table stays zero.
    void TickEvent() override {}
    cZynqFDSPDriver* GetFDSPDriver() const { return mFDSP; }

private:
    cZynqFDSPDriver* mFDSP;
};
