#pragma once
// The Mirobus option card: the unit's expander link on an Ethernet PHY in the I/O port slot.
// The driver programs the card's FPGA, reads the card's MAC address and writes the Ethernet
// headers the FPGA puts on the link's frames; from then on it watches the PHY's link state
// and speed every 50 hardware ticks and switches the link protocol to match the speed
// (100 Mbit/s Prellix, 1000 Mbit/s Felcorn; 10 Mbit/s is not used), telling the slot's
// expander-link driver of each switch and of a lost link.
//
// Card registers are reached on the card data select: a register write, a register read (a
// read-request byte, a count, the register, then the data), the MAC read and the PHY
// register read request. The card raises bit 3 of register 0x0800 when a PHY request is
// done; a card that never does is waited for a few reads only, counted as link down and
// logged once, so the tick goes on.

#include "UnitFirmware/Core/Mirobus/VezirProtocol.h"
#include "UnitFirmware/Core/PortBPlus/OptionCardDriverBase.h"
#include "UnitFirmware/Core/PortBPlus/OptionCardFPGAImage.h"

#include "TWNet/Core/TWNetTypes.h"

#include <atomic>
#include <mutex>

class cPortBPlusTavlexDriverBase;

class cMirobusOptionCardDriver : public cOptionCardDriverBase
{
public:
    static constexpr ULONG FPGA_IMAGE_SIZE = 465028;
    static constexpr ULONG FPGA_IMAGE_LATTICE_SIZE = 584690;
    static constexpr UBYTE PROGRAM_REGISTER = 0x3F;
    static constexpr UBYTE PROGRAM_REGISTER_MAC_READ = 0x7F;
    static constexpr UBYTE PROGRAM_REGISTER_RUN = 0xBF;
    static constexpr UWORD REGISTER_CLOCK_KHZ = 1000;
    static constexpr int TICKS_PER_POLL = 50;
    static constexpr int SETTLE_AFTER_PROGRAMMING_MS = 20;
    // Reads of the request-done bit before the card counts as not answering.
    static constexpr int MAX_READY_POLLS = 4;

    static constexpr UBYTE OP_WRITE_REGISTER = 0x01;
    static constexpr UBYTE OP_READ_REGISTER = 0x02;
    static constexpr UBYTE OP_READ_MAC = 0x03;
    static constexpr UWORD REGISTER_REQUEST_STATUS = 0x0800;
    static constexpr UBYTE REQUEST_DONE_BIT = 0x08;
    static constexpr UWORD REGISTER_PHY_DATA = 0x0404;
    static constexpr UBYTE PHY_STATUS_REGISTER = 17;
    static constexpr UBYTE PHY_LINK_UP_BIT = 0x08;
    static constexpr UWORD REGISTER_PROTOCOL = 0x1900;
    static constexpr UWORD REGISTER_FELCORN_ENABLE = 0x0200;

    static cOptionCardFPGAImage const& FPGAImage();
    static cOptionCardFPGAImage const& FPGAImageLattice();

    cMirobusOptionCardDriver(cSPIMasterBase* spi, ULONG programRegisterSelect, ULONG cardDataSelect, bool lattice);
    ~cMirobusOptionCardDriver() override;

    void SetupCard() override;
    void DoMoreSetup() override;
    void TickEvent() override;

    void SetupProgReg(UBYTE value);
    void ReadMAC();
    void SetEthernetHeaders();
    void SetMarquelinEthernetHeaders();
    void GetLocalStatus();
    void ChangeVezirProtocol();

    // The slot's expander-link driver gives itself to the card; the card tells it of protocol
    // changes and of a lost link.
    void SetTavlexDriver(cPortBPlusTavlexDriverBase* driver) { mTavlexDriver = driver; }
    cPortBPlusTavlexDriverBase* GetTavlexDriver() const { return mTavlexDriver; }
    bool IsLinkUp() const { return mLinkUp; }
    // True when a switch to the protocol is still to be made at the next poll.
    bool RequestVezirProtocolChange(eVezirProtocol protocol);
    eVezirProtocol GetRequestedProtocol() const;
    bool IsProtocolChangePending() const;

    unsigned long long GetMACAddress() const { return mMACAddress; }
    bool IsLattice() const { return mLattice; }

    // The register accesses of the card.
    void PHYMDIRequestRead(UBYTE phyRegister);
    void ReadLocalStatus(UWORD cardRegister, UBYTE count, UBYTE* buffer);
    void WriteRegisterValue(UWORD cardRegister, UBYTE value);

protected:
    // Where the card reaches the expander-link driver.
    virtual void TellLinkDriverProtocol(eVezirProtocol protocol);
    virtual void TellLinkDriverLinkDown();

private:
    void Transfer(UBYTE* bytes, ULONG length, bool writeOnly);
    void ReadRegister(UWORD cardRegister, UBYTE countField, UBYTE* buffer, UBYTE length);
    // Bounded wait for the request-done bit; false (logged once until the card answers
    // again) when it never comes.
    bool WaitForRequestDone();
    void LinkLost();

    ULONG mProgramRegisterSelect;
    bool mLattice;
    unsigned long long mMACAddress = 0;
    cPortBPlusTavlexDriverBase* mTavlexDriver = nullptr;
    int mTickCounter = 0;
    std::atomic<bool> mLinkUp{false};   // also asked by the link driver
    bool mNotReadyLogged = false;
    mutable std::recursive_mutex mProtocolMutex;
    eVezirProtocol mNewVezirProtocol = VEZIR_PROTOCOL_NONE;
    bool mProtocolChangePending = false;
};
