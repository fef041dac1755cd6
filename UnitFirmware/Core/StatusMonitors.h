#pragma once
// The unit's status monitors: the Zynq's on-chip temperatures (32/16-channel units), the
// PSU states ("Unit PSU Status Monitor"), the clock PLL lock as the read-only switch
// "PLL Locked", and the high-speed link status LEDs of the mix FPGA. Without hardware the
// mapped monitors read nothing, the SPI link sends into an empty bus, the PSU monitor
// reports PSU 1 present and PSU 2 absent on the 32/16-channel units (both absent on the
// 64-channel unit, whose PSU inputs read 0).
#include "UnitFirmware/Core/SPIMasterBase.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/SwitchObject.h"
#include "UnitFirmware/Core/UnitHardwareTypes.h"
// The board set-up drivers live beside the monitors.
#include "UnitFirmware/Core/BoardSetup.h"

class cClockSourceSelectorDriver;
class cHWGPIODriverBase;
class cLinuxMemoryMapper;
class cPSUStatusMonitorDriver;
class cTessunModuleDriver;

// On-chip temperatures of the Zynq (two system-monitor readings) and of the echo-canceller
// module's two devices.
class cZynqStatusMonitor
{
public:
    static constexpr ULONG WINDOW_PHYSICAL_ADDRESS = 0x80C00000;
    static constexpr UWORD TICKS_PER_READING = 100;
    static constexpr ULONG SENSOR_1_OFFSET = 0x000;
    static constexpr ULONG SENSOR_2_OFFSET = 0x100;

    explicit cZynqStatusMonitor(cLinuxMemoryMapper& mapper);
    virtual ~cZynqStatusMonitor();
    cZynqStatusMonitor(cZynqStatusMonitor const&) = delete;
    cZynqStatusMonitor& operator=(cZynqStatusMonitor const&) = delete;

    void TickEvent();
    void SetTessunModuleDriver(cTessunModuleDriver* driver) { mTessunModuleDriver = driver; }

    // The system monitor's transfer function for a raw 64-bit register value.
    static double RegisterToCelsius(ULONGLONG value);

    double GetOnChipTemperature1() const { return mTemperatures[0]; }
    double GetOnChipTemperature2() const { return mTemperatures[1]; }
    double GetModuleDevice0Temperature() const { return mTemperatures[2]; }
    double GetModuleDevice1Temperature() const { return mTemperatures[3]; }
    // The four in this order: sensor 1, sensor 2, module device 0, module device 1.
    double GetTemperature(int index) const { return index >= 0 && index < 4 ? mTemperatures[index] : 0.0; }
    bool IsMapped() const { return mRegisters != nullptr; }
    UWORD GetTickCounter() const { return mTickCounter; }

protected:
    cLinuxMemoryMapper& mMapper;
    void* mWindow = nullptr;
    volatile UBYTE* mRegisters = nullptr;   // the register block (null: nothing mapped)
    ULONG mWindowSize = 0;
    UWORD mTickCounter = TICKS_PER_READING - 1;
    cTessunModuleDriver* mTessunModuleDriver = nullptr;
    double mTemperatures[4] = {0.0, 0.0, 0.0, 0.0};
};

// "Unit PSU Status Monitor": parameter 0 PSU 1 present, parameter 1 PSU 2 present (UBYTE 0/1).
class cPSUStatusMonitor : public cNetObject
{
public:
    static constexpr char const* OBJECT_NAME = "Unit PSU Status Monitor";
    static constexpr UWORD NUMBER_OF_PARAMETERS = 2;
    static constexpr UWORD METHOD_PSU_1 = PARAMETER_BASE + 0;   // 4096
    static constexpr UWORD METHOD_PSU_2 = PARAMETER_BASE + 1;   // 4097
    static constexpr UBYTE COUNTDOWN = 25;

    explicit cPSUStatusMonitor(cPSUStatusMonitorDriver* driver);
    ~cPSUStatusMonitor() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    bool GetPSU1() const { return mPSU[0]; }
    bool GetPSU2() const { return mPSU[1]; }

private:
    void Inform(UWORD method, bool present);

    cPSUStatusMonitorDriver* mDriver;
    bool mPSU[2] = {false, false};
    UBYTE mCountdown = COUNTDOWN;
};

class cPSUStatusMonitorDriver
{
public:
    cPSUStatusMonitorDriver();
    virtual ~cPSUStatusMonitorDriver();
    cPSUStatusMonitorDriver(cPSUStatusMonitorDriver const&) = delete;
    cPSUStatusMonitorDriver& operator=(cPSUStatusMonitorDriver const&) = delete;

    virtual void TickEvent() {}

    bool GetPSU1Present() const { return mPSU1Present; }
    bool GetPSU2Present() const { return mPSU2Present; }
    cPSUStatusMonitor* GetNetObject() const { return mNetObject; }

protected:
    bool mPSU1Present = false;
    bool mPSU2Present = false;
    cPSUStatusMonitor* mNetObject = nullptr;
};

// 64-channel unit: every 25th tick, PSU 1 = board input 21, PSU 2 = board input 22.
class cPSUStatusMonitorDriverBrindlet : public cPSUStatusMonitorDriver
{
public:
    static constexpr UBYTE TICKS_PER_READING = 25;
    explicit cPSUStatusMonitorDriverBrindlet(cHWGPIODriverBase* gpio);
    void TickEvent() override;

private:
    cHWGPIODriverBase* mGPIO;
    UBYTE mTickCounter = 0;
};

// 32/16-channel units: PSU 1 present, PSU 2 absent, fixed.
class cPSUStatusMonitorDriverTovemark : public cPSUStatusMonitorDriver
{
public:
    cPSUStatusMonitorDriverTovemark();
};

// "PLL Locked": the clock-source driver's PLL lock as a read-only switch.
class cPLLStatusDriver : public cSwitchBaseDriver
{
public:
    static constexpr char const* OBJECT_NAME = "PLL Locked";

    explicit cPLLStatusDriver(cClockSourceSelectorDriver* clockSource);
    ~cPLLStatusDriver() override;

    UBYTE ReadSwitch() override;
    void WriteSwitch(UBYTE value) override;
    UBYTE GetStoredValue() const { return mValue; }

private:
    cClockSourceSelectorDriver* mClockSource;
    UBYTE mValue = 1;
};

// The mix FPGA's high-speed link status LEDs: whether a card sits in I/O port B and whether
// an expansion module is fitted.
class cMixFPGAHSLinkStatusDriverBase
{
public:
    cMixFPGAHSLinkStatusDriverBase();
    virtual ~cMixFPGAHSLinkStatusDriverBase();
    cMixFPGAHSLinkStatusDriverBase(cMixFPGAHSLinkStatusDriverBase const&) = delete;
    cMixFPGAHSLinkStatusDriverBase& operator=(cMixFPGAHSLinkStatusDriverBase const&) = delete;

    virtual void TickEvent() {}
    void SetPortBPresence(bool present);
    void SetExpanderPresence(bool present);

    bool GetPortBPresent() const { return mPortBPresent; }
    bool GetExpanderPresent() const { return mExpanderPresent; }
    bool IsChanged() const { return mChanged; }

protected:
    bool mPortBPresent = false;
    bool mExpanderPresent = false;
    bool mChanged = false;
};

// 64-channel unit: the LED mask goes to system register 0x8000 of the mix FPGA over SPI.
class cMixFPGAHSLinkStatusDriver : public cMixFPGAHSLinkStatusDriverBase
{
public:
    static constexpr int STATUS_FRAME_LENGTH = 14;

    explicit cMixFPGAHSLinkStatusDriver(cSPIMasterBase* spi);
    void TickEvent() override;
    void SetLEDMask();
    void ReadStatus();
    // 1 + 4 × expander present + 8 × Port B present.
    UBYTE LEDValue() const;

private:
    cSPIMasterBase* mSPI;
    cSPIMasterBase::sSPIConfig mConfig;
};

// 32/16-channel units: Port B present + 2 × expander present in the first register word.
class cTovemarkMixFPGAHSLinkStatusDriver : public cMixFPGAHSLinkStatusDriverBase
{
public:
    static constexpr ULONG WINDOW_PHYSICAL_ADDRESS = 0x80100000;

    explicit cTovemarkMixFPGAHSLinkStatusDriver(cLinuxMemoryMapper& mapper);
    ~cTovemarkMixFPGAHSLinkStatusDriver() override;
    void TickEvent() override;
    bool IsMapped() const { return mRegisters != nullptr; }

protected:
    cLinuxMemoryMapper& mMapper;
    void* mWindow = nullptr;
    volatile ULONGLONG* mRegisters = nullptr;
    ULONG mWindowSize = 0;
};
