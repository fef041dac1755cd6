#pragma once
// The MADI option card (card id 42): two MADI links behind an FPGA that the unit programs at
// start-up. The unit writes one control message (receive mode, sync source, word-clock
// direction, redundancy and, per link, which line errors to ignore) and reads back a 16-bit
// status word per link in the same transfer: on the first hardware tick after a change and
// every 50 ticks in any case. "Port B MADI Mk2" holds the settings and publishes the status.
//
// Control bytes: per link, bits 4-5 the receive mode and bits 0-3 the ignore flags (symbol
// errors bit 3, parity bit 0, valid bit 1, active bit 2; a set bit ignores that error), bits
// 6-7 kept; the receive-mode byte (0x00 for 48 kHz, 0xF0 for both 96 kHz modes); general
// control with the sync source in bits 0-1, redundant bit 2, word-clock direction bit 5.

#include "UnitFirmware/Core/PortBPlus/OptionCardDriverBase.h"
#include "UnitFirmware/Core/PortBPlus/OptionCardFPGAImage.h"

#include "TWNet/Core/TWNetTypes.h"

#include <atomic>
#include <mutex>

class cPortBPlusMADINetObject;

enum eMADIRxMode : ULONG {
    MADI_RX_MODE_48K = 0,
    MADI_RX_MODE_96K_HIGH_SPEED = 1,
    MADI_RX_MODE_96K_SMUX = 2,
};

class cPortBPlusMADIMk2Driver : public cOptionCardDriverBase
{
public:
    static constexpr ULONG FPGA_IMAGE_SIZE = 2192012;
    static constexpr UBYTE PROGRAM_REGISTER = 0x7F;
    static constexpr UBYTE CONTROL_REGISTER_RUN = 0x81;
    static constexpr int TICKS_PER_TRANSFER = 50;
    static constexpr int NUMBER_OF_LINKS = 2;
    static constexpr UBYTE MAX_SYNC_SOURCE = 2;

    static constexpr UBYTE IGNORE_PARITY_BIT = 0x01;
    static constexpr UBYTE IGNORE_VALID_BIT = 0x02;
    static constexpr UBYTE IGNORE_ACTIVE_BIT = 0x04;
    static constexpr UBYTE IGNORE_SYMBOL_ERRORS_BIT = 0x08;
    static constexpr UBYTE RX_MODE_BITS = 0x30;
    static constexpr UBYTE SYNC_SOURCE_BITS = 0x03;
    static constexpr UBYTE REDUNDANT_BIT = 0x04;
    static constexpr UBYTE WORD_CLOCK_DIRECTION_BIT = 0x20;

    enum eControlByte { LINK1_CONTROL = 0, LINK2_CONTROL = 1, RX_MODE_CONTROL = 2, GENERAL_CONTROL = 3 };

    static cOptionCardFPGAImage const& FPGAImage();

    cPortBPlusMADIMk2Driver(cSPIMasterBase* spi, ULONG controlRegisterSelect, ULONG cardDataSelect);
    ~cPortBPlusMADIMk2Driver() override;

    void SetupCard() override;
    void CreateNetObjects(cNonVolatileStorageManager& storage) override;
    cNetObject* GetNetObject() const override;
    void SetRecallFilter(bool protect) override;
    void TickEvent() override;

    void SetControlReg(UBYTE value);
    void SendMADIControlMessage();
    void SetRxMode(ULONG mode);
    void SetSyncSource(UBYTE source);
    void SetWordClockDirection(bool on);
    void SetRedundant(bool on);
    void SetIgnores(UBYTE link, bool symbolErrors, bool parity, bool valid, bool active);

    // The last status word read from a link (0 for a link number beyond the two).
    UWORD GetStatusWord(UBYTE link) const { return link < NUMBER_OF_LINKS ? mStatus[link].load() : 0; }
    UBYTE GetControlByte(eControlByte which) const;
    bool IsChanged() const;
    cPortBPlusMADINetObject* GetMADINetObject() const { return mNetObject; }

private:
    ULONG mControlRegisterSelect;
    mutable std::recursive_mutex mMutex;
    bool mChanged = false;
    UBYTE mControl[4] = {};
    int mTickCounter = 0;
    std::atomic<UWORD> mStatus[NUMBER_OF_LINKS];
    cPortBPlusMADINetObject* mNetObject = nullptr;
};
