#pragma once
// "Audio Clock Source": where the unit takes its audio clock from (its own clock, the I/O
// port or the Mirobus expander link). The network object keeps the choice in non-volatile
// storage and hands it to the clock-source driver of the unit's family, which programs the
// hardware and watches the clock PLL. Without hardware only the stored choice and the
// reported lock state change.
#include "UnitFirmware/Core/HWGPIODriverBase.h"
#include "UnitFirmware/Core/StoredCells.h"
#include "TWNet/Core/NetObject.h"

class QIODevice;
class cNonVolatileStorageManager;
class cClockSourceSelectorDriver;
class cPLLStatusDriver;
class cZynqClockControl;

enum eClockSource : SLONG {
    CLOCK_SOURCE_UNIT_INTERNAL = 0,
    CLOCK_SOURCE_IO_PORT = 1,
    CLOCK_SOURCE_MIROBUS = 2,
};

class cClockSourceSelector : public cNetObject
{
public:
    static constexpr char const* OBJECT_NAME = "Audio Clock Source";
    static constexpr UWORD START_SENTINEL = 23097;   // 0x5A39
    static constexpr UWORD END_SENTINEL = 47885;     // 0xBB0D
    static constexpr UBYTE STATUS_VERSION = 1;

    // The three cells (sentinel, source, sentinel) are taken from storage in that order;
    // without a store the choice is kept in memory only.
    cClockSourceSelector(cClockSourceSelectorDriver* driver, cNonVolatileStorageManager* storage);
    ~cClockSourceSelector() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    // Hands the stored source to the driver.
    void Initialise();
    SLONG GetSource() const { return *mSource; }

private:
    void SetStatus(cTWNetMessage const& message);
    void GetStatus(cTWNetMessage const& message);

    cClockSourceSelectorDriver* mDriver;
    cStoredCells mCells;
    SLONG* mSource = nullptr;
};

class cClockSourceSelectorDriver
{
public:
    static constexpr ULONG PLL_LOCKED = 3;

    explicit cClockSourceSelectorDriver(cNonVolatileStorageManager* storage);
    virtual ~cClockSourceSelectorDriver();
    cClockSourceSelectorDriver(cClockSourceSelectorDriver const&) = delete;
    cClockSourceSelectorDriver& operator=(cClockSourceSelectorDriver const&) = delete;

    virtual void TickEvent() {}
    // The common part: source 1 or 2 selects an external clock, 0 the internal one (which
    // counts as locked); any other value is logged and taken as 0.
    virtual void SetClkConfigByte(eClockSource source);

    void Initialise();
    bool GetPLLLocked() const { return mPLLState == PLL_LOCKED; }
    static SLONG GetStageBoxClockSourceFromeClockSource(eClockSource source);

    cClockSourceSelector* GetSelector() const { return mSelector; }
    // The switch driver "PLL Locked" (null until the status monitors are part of the build).
    cPLLStatusDriver* GetPLLStatusDriver() const { return mPLLStatusDriver; }
    bool IsUpdatePending() const { return mUpdatePending; }
    bool IsInternal() const { return mInternal; }
    ULONG GetPLLState() const { return mPLLState; }

protected:
    bool mUpdatePending = false;
    bool mInternal = true;
    ULONG mPLLState = 0;
    cClockSourceSelector* mSelector;
    cPLLStatusDriver* mPLLStatusDriver = nullptr;
};

// 64-channel unit: commands to the USB co-processor and its port pins.
class cClockSourceSelectorDriverBrindlet : public cClockSourceSelectorDriver
{
public:
    static constexpr int PLL_POLL_TICKS = 25;

    // deviceFile may be null (no co-processor): nothing is sent or read.
    cClockSourceSelectorDriverBrindlet(cNonVolatileStorageManager* storage, QIODevice* deviceFile,
                                       cHWGPIODriverBase* gpio);

    void TickEvent() override;
    void SetClkConfigByte(eClockSource source) override;

private:
    QIODevice* mDeviceFile;
    cHWGPIODriverBase* mGPIO;
    UBYTE mTickCounter = 0;
};

// 32/16-channel units: the sync-from-Port-B register of the Zynq clock control and its PLL
// status register. The Mirobus link does not exist on these units.
class cClockSourceSelectorDriverTovemark : public cClockSourceSelectorDriver
{
public:
    static constexpr int PLL_POLL_TICKS = 25;
    static constexpr UBYTE PLL_STATUS_LOCKED_BIT = 0x80;

    cClockSourceSelectorDriverTovemark(cNonVolatileStorageManager* storage, cZynqClockControl* clockControl);

    void TickEvent() override;
    void SetClkConfigByte(eClockSource source) override;

private:
    cZynqClockControl* mClockControl;
    UBYTE mTickCounter = 0;
};
