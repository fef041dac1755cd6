#pragma once
// Board set-up: the network switch (configured over the USB co-processor on the 64-channel
// unit, one board signal on the 32/16-channel units), the Mirobus port's MAC address from
// the co-processor, and the frame buffer of the 32/16-channel units' 160 × 128 LCD. Without
// a co-processor link nothing is sent or read (the MAC address stays 0); without mapped
// windows the LCD controller does nothing.
#include "UnitFirmware/Core/UnitHardwareTypes.h"

#include <QRect>
#include <cstdio>

class cHWGPIODriverBase;
class cLinuxMemoryMapper;

class cEthernetSwitchSetup
{
public:
    cEthernetSwitchSetup();
    virtual ~cEthernetSwitchSetup();
    cEthernetSwitchSetup(cEthernetSwitchSetup const&) = delete;
    cEthernetSwitchSetup& operator=(cEthernetSwitchSetup const&) = delete;

    virtual void TickEvent() {}
    // Stores the state and marks it changed (the option-card drivers that share the switch).
    virtual void SetPortEnabledState(bool enabled);

    bool GetPortEnabled() const { return mPortEnabled; }
    bool IsChanged() const { return mChanged; }

protected:
    bool mPortEnabled = false;
    bool mChanged = false;
};

// 64-channel unit: the switch's SMI registers through the USB co-processor.
class cEthernetSwitchSetupBrindlet : public cEthernetSwitchSetup
{
public:
    static constexpr UWORD READ_COMMAND_BIT = 0x800;

    explicit cEthernetSwitchSetupBrindlet(FILE* usbFile);

    void TickEvent() override;
    UWORD ReadWriteGSwitchSMI(UWORD data, UWORD command);
    UWORD ReadWriteGSwitchSMIPhy(UWORD data, UWORD command);
    bool IsSetUp() const { return mSetUpDone; }

private:
    FILE* mFile;
    bool mSetUpDone = false;
};

// 32/16-channel units: the port enable is board signal 6, set at once.
class cEthernetSwitchSetupTovemark : public cEthernetSwitchSetup
{
public:
    explicit cEthernetSwitchSetupTovemark(cHWGPIODriverBase* gpio);
    void SetPortEnabledState(bool enabled) override;

private:
    cHWGPIODriverBase* mGPIO;
};

// Reads the Mirobus port's MAC address once, at construction.
class cMacAddressManager
{
public:
    explicit cMacAddressManager(FILE* usbFile);

    // 48 bits: the first byte received is the lowest.
    unsigned long long GetMACAddress() const { return mMACAddress; }
    // "%02X:%02X:..." from the sixth byte received to the first; empty before a reading.
    static void FormatMACAddress(UBYTE const bytes[6], char* text, int size);

private:
    unsigned long long mMACAddress = 0;
};

// The LCD frame buffer: 160 × 128 pixels, one 32-bit 0xAARRGGBB word per pixel, 256 words
// per row. Images are handed over as such words, row by row (QImage belongs to the GUI
// libraries, which the unit software does not use).
class cAXIToSPIVideoController
{
public:
    static constexpr ULONG REGISTERS_PHYSICAL_ADDRESS = 0x80140000;
    static constexpr ULONG REGISTERS_SIZE = 96;
    static constexpr ULONG FRAME_BUFFER_PHYSICAL_ADDRESS = 0x20400200;
    static constexpr ULONG FRAME_BUFFER_SIZE = 0x20000;
    static constexpr int WIDTH = 160;
    static constexpr int HEIGHT = 128;
    static constexpr int ROW_WORDS = 256;
    static constexpr int MAX_UPDATE_WAIT_MS = 100;
    enum eRegister : int {
        REG_ENABLE = 0,
        REG_UPDATE_PENDING = 1,
        REG_FRAME_BUFFER_ADDRESS = 3,
        REG_LEFT = 4,
        REG_RIGHT = 5,
        REG_TOP = 6,
        REG_BOTTOM = 7,
    };

    explicit cAXIToSPIVideoController(cLinuxMemoryMapper& mapper);
    virtual ~cAXIToSPIVideoController();
    cAXIToSPIVideoController(cAXIToSPIVideoController const&) = delete;
    cAXIToSPIVideoController& operator=(cAXIToSPIVideoController const&) = delete;

    // pixels: width × height words, row by row. rect: inclusive, within the screen.
    void UpdateScreen(ULONG const* pixels, int width, int height, QRect const& rect);
    bool IsMapped() const { return mRegisters != nullptr && mFrameBuffer != nullptr; }

protected:
    // Starts the controller on its windows (both must be set): frame buffer address,
    // cleared screen, enable.
    void StartController();

    cLinuxMemoryMapper& mMapper;
    void* mRegisterWindow = nullptr;
    void* mFrameBufferWindow = nullptr;
    volatile ULONGLONG* mRegisters = nullptr;
    volatile ULONG* mFrameBuffer = nullptr;
};
