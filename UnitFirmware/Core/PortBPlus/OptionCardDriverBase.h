#pragma once
// What every option-card driver in the I/O port slot answers to the slot manager: set-up once
// the card is found, its network objects, its recall filter and the hardware tick. A driver
// that fails to bring its card up keeps a hardware-failure code (0 while the card is well),
// which the slot manager reports.
//
// The card's FPGA and registers sit behind the slot's card data select; the driver programs
// the FPGA through the card's program register on the slot's card-id select.

#include "UnitFirmware/Core/SPIMasterBase.h"

#include "TWNet/Core/TWNetTypes.h"

class cNetObject;
class cNonVolatileStorageManager;

class cOptionCardDriverBase
{
public:
    // The failure code of a card whose FPGA does not program.
    static constexpr ULONG HW_FAILURE_FPGA_PROGRAMMING = 4;
    // Every card takes the same programming sequence; only the image and the program-register
    // value differ.
    static constexpr UBYTE FPGA_PROGRAM_MASK = 0x01;
    static constexpr UBYTE FPGA_INIT_MASK = 0x80;
    static constexpr UBYTE FPGA_DONE_MASK = 0x40;
    static constexpr UWORD FPGA_IMAGE_CLOCK_KHZ = 16000;
    static constexpr UWORD CARD_CONTROL_CLOCK_KHZ = 3000;

    cOptionCardDriverBase(cSPIMasterBase* spi, ULONG cardDataSelect) : mSPI(spi), mCardDataSelect(cardDataSelect) {}
    virtual ~cOptionCardDriverBase() = default;
    cOptionCardDriverBase(cOptionCardDriverBase const&) = delete;
    cOptionCardDriverBase& operator=(cOptionCardDriverBase const&) = delete;

    virtual void SetupCard() {}
    virtual void DoMoreSetup() {}
    virtual void CreateNetObjects(cNonVolatileStorageManager& storage) { (void)storage; }
    virtual ULONG Reserved1() const { return 0; }
    virtual cNetObject* GetNetObject() const { return nullptr; }
    virtual void SetRecallFilter(bool protect) { (void)protect; }
    virtual void TickEvent() {}
    virtual ULONG Reserved2() const { return 0; }

    ULONG GetHardwareFailure() const { return mHardwareFailure; }
    cSPIMasterBase* GetSPIMaster() const { return mSPI; }
    ULONG GetCardDataSelect() const { return mCardDataSelect; }

protected:
    // Programs the card's FPGA with the image; true when the card reports it done. The
    // program-register select serves as the loader's control and status line.
    bool ProgramFPGA(ULONG programRegisterSelect, UBYTE const* image, ULONG size, UBYTE controlValue);
    // One byte written to the card's program register.
    void WriteProgramRegister(ULONG programRegisterSelect, UBYTE value);

    cSPIMasterBase* mSPI;
    ULONG mCardDataSelect;
    ULONG mHardwareFailure = 0;
};
