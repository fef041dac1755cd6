/*
 * Programs an option card's FPGA over SPI, gives it Ethernet headers built from its own MAC
 * address, then polls its PHY so that the Vezir protocol follows the link. SetupCard loads the
 * image; DoMoreSetup needs it running, since it reads the MAC from the card before building the
 * headers. After that TickEvent does the work: GetLocalStatus turns link changes into protocol
 * requests, and ChangeVezirProtocol writes a pending request to the card and passes it to the link
 * driver. The requested protocol and its pending flag are shared under mProtocolMutex, so other
 * threads may request or query a protocol between ticks.
 */
#include "UnitFirmware/Core/PortBPlus/MirobusOptionCardDriver.h"

#include "UnitFirmware/Core/PortBPlus/PortBPlusTavlexDriverBase.h"

#include "TWNet/Core/Trace.h"

#include <cstring>

// The image object is built on the first call and shared by every driver instance afterwards.
cOptionCardFPGAImage const& cMirobusOptionCardDriver::FPGAImage()
{
    static cOptionCardFPGAImage const image(FPGA_IMAGE_SIZE, 2, 4);
    return image;
}

cOptionCardFPGAImage const& cMirobusOptionCardDriver::FPGAImageLattice()
{
    static cOptionCardFPGAImage const image(FPGA_IMAGE_LATTICE_SIZE, 3, 1);
    return image;
}

cMirobusOptionCardDriver::cMirobusOptionCardDriver(cSPIMasterBase* spi, ULONG programRegisterSelect,
                                                   ULONG cardDataSelect, bool lattice)
    : cOptionCardDriverBase(spi, cardDataSelect), mProgramRegisterSelect(programRegisterSelect), mLattice(lattice)
{
    SetupProgReg(PROGRAM_REGISTER);
}

cMirobusOptionCardDriver::~cMirobusOptionCardDriver() = default;

void cMirobusOptionCardDriver::SetupProgReg(UBYTE value) { WriteProgramRegister(mProgramRegisterSelect, value); }

// A failed load is reported through mHardwareFailure; the settling wait applies only after
// success.
void cMirobusOptionCardDriver::SetupCard()
{
    cOptionCardFPGAImage const& image = mLattice ? FPGAImageLattice() : FPGAImage();
    if (ProgramFPGA(mProgramRegisterSelect, image.Data(), image.Size(), PROGRAM_REGISTER)) {
        Wait(SETTLE_AFTER_PROGRAMMING_MS);
        return;
    }
    TRACE_ERR("FPGA Programming failed");
    mHardwareFailure = HW_FAILURE_FPGA_PROGRAMMING;
}

// The order matters: the card must be switched to MAC reading before ReadMAC, and both header
// writes take their bytes from mMACAddress.
void cMirobusOptionCardDriver::DoMoreSetup()
{
    SetupProgReg(PROGRAM_REGISTER_MAC_READ);
    ReadMAC();
    SetupProgReg(PROGRAM_REGISTER_RUN);
    SetEthernetHeaders();
    SetMarquelinEthernetHeaders();
}

// The buffer is sent and, unless writeOnly is set, overwritten with the answer. Without an SPI
// master it stays untouched, so the zero-filled read buffers here yield a MAC of 0 and a request
// that never finishes.
void cMirobusOptionCardDriver::Transfer(UBYTE* bytes, ULONG length, bool writeOnly)
{
    if (mSPI == nullptr)
        return;
    cSPIMasterBase::sSPIConfig config;
    config.mClockKHz = REGISTER_CLOCK_KHZ;
    config.mWriteOnly = writeOnly;
    config.mChipSelect = static_cast<eSPIChipSelect>(mCardDataSelect);
    mSPI->SPITransaction(config, bytes, length);
}

void cMirobusOptionCardDriver::ReadMAC()
{
    UBYTE bytes[9] = {OP_READ_MAC};
    Transfer(bytes, sizeof(bytes), false);
    if (bytes[6] == 0xFF && bytes[7] == 0xFF && bytes[8] == 0xFF)
        TRACE_ERR("MIROBUS MAC address not set");
    // The first address byte received becomes the lowest: bytes 3 to 8 holding 01 02 03 04 05 06
    // give 0x060504030201, so MACByte(m, 0) is 01. An address reported as not set is still stored.
    mMACAddress = 0;
    for (int k = 5; k >= 0; --k)
        mMACAddress = (mMACAddress << 8) | bytes[3 + k];
}

namespace {
UBYTE MACByte(unsigned long long mac, int k) { return UBYTE((mac >> (8 * k)) & 0xFF); }
} // namespace

void cMirobusOptionCardDriver::SetEthernetHeaders()
{
    unsigned long long const m = mMACAddress;
    UBYTE bytes[20] = {0x03, 0x0F, 0x00, 0x13, 0xFF, 0xFF, 0xFF, 0xFF, MACByte(m, 4), MACByte(m, 5),
                       0xFF, 0xFF, MACByte(m, 0), MACByte(m, 1), MACByte(m, 2), MACByte(m, 3), 0x00, 0x00, 0xDD, 0x00};
    Transfer(bytes, sizeof(bytes), true);
}

void cMirobusOptionCardDriver::SetMarquelinEthernetHeaders()
{
    unsigned long long const m = mMACAddress;
    UBYTE bytes[22] = {0x03, 0x11, 0x08, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, MACByte(m, 4), MACByte(m, 5), 0xFF,
                       0xFF, MACByte(m, 0), MACByte(m, 1), MACByte(m, 2), MACByte(m, 3), 0x00, 0x00, 0xEE, 0x04,
                       0x00, 0x00};
    Transfer(bytes, sizeof(bytes), true);
}

// Only starts the PHY read. The result may be fetched from REGISTER_PHY_DATA once
// WaitForRequestDone returns true.
void cMirobusOptionCardDriver::PHYMDIRequestRead(UBYTE phyRegister)
{
    UBYTE bytes[6] = {0x03, 0x01, 0x00, 0x04, 0x40, phyRegister};
    Transfer(bytes, sizeof(bytes), true);
}

void cMirobusOptionCardDriver::ReadRegister(UWORD cardRegister, UBYTE countField, UBYTE* buffer, UBYTE length)
{
    // Sized for the largest length a UBYTE can hold. The register number goes low byte first, and
    // the answer begins after the four header bytes.
    UBYTE bytes[4 + 255] = {OP_READ_REGISTER, countField, UBYTE(cardRegister & 0xFF), UBYTE(cardRegister >> 8)};
    Transfer(bytes, 4u + length, false);
    std::memcpy(buffer, bytes + 4, length);
}

void cMirobusOptionCardDriver::ReadLocalStatus(UWORD cardRegister, UBYTE count, UBYTE* buffer)
{
    if (count == 0)
        return;
    // The count field is one less than the bytes wanted, so 3 bytes send 2; a count of 0 would
    // wrap to 255, hence the early return.
    ReadRegister(cardRegister, UBYTE(count - 1), buffer, count);
}

void cMirobusOptionCardDriver::WriteRegisterValue(UWORD cardRegister, UBYTE value)
{
    UBYTE bytes[4] = {OP_WRITE_REGISTER, UBYTE(cardRegister & 0xFF), UBYTE(cardRegister >> 8), value};
    Transfer(bytes, sizeof(bytes), true);
}

// Polls a bounded number of times so that a stuck card cannot hang the tick. The error is logged
// once, and again only after a request has succeeded in between.
bool cMirobusOptionCardDriver::WaitForRequestDone()
{
    for (int k = 0; k < MAX_READY_POLLS; ++k) {
        UBYTE status[3] = {};
        ReadLocalStatus(REGISTER_REQUEST_STATUS, 3, status);
        if (status[0] & REQUEST_DONE_BIT) {
            mNotReadyLogged = false;
            return true;
        }
    }
    if (!mNotReadyLogged) {
        TRACE_ERR("MIROBUS card does not finish its PHY request; link taken as down");
        mNotReadyLogged = true;
    }
    return false;
}

// Acts only on the change from up to down, so repeated failed polls don't notify the link driver
// again.
void cMirobusOptionCardDriver::LinkLost()
{
    if (!mLinkUp)
        return;
    mLinkUp = false;
    TellLinkDriverLinkDown();
    RequestVezirProtocolChange(VEZIR_PROTOCOL_PRELLIX);
}

void cMirobusOptionCardDriver::GetLocalStatus()
{
    PHYMDIRequestRead(PHY_STATUS_REGISTER);
    if (!WaitForRequestDone()) {
        LinkLost();
        return;
    }
    // The card's link-status read carries a count field of 4 and answers two bytes.
    UBYTE data[2] = {};
    ReadRegister(REGISTER_PHY_DATA, 0x04, data, 2);
    UBYTE const s = data[1];
    if (s & PHY_LINK_UP_BIT) {
        // The top two bits select the speed: 0x40 to 0x7F gives 1, 0x80 to 0xBF gives 2. A
        // protocol is requested only when the link comes up, and value 3 changes nothing.
        switch (s >> 6) {
        case 0:
            TRACE_DIAG("Ignoring 10Mbps Link");
            mLinkUp = false;
            break;
        case 1:
            if (!mLinkUp) {
                mLinkUp = true;
                RequestVezirProtocolChange(VEZIR_PROTOCOL_PRELLIX);
            }
            break;
        case 2:
            if (!mLinkUp) {
                mLinkUp = true;
                RequestVezirProtocolChange(VEZIR_PROTOCOL_FELCORN);
            }
            break;
        default:
            break;
        }
    } else {
        LinkLost();
    }
    WriteRegisterValue(REGISTER_PHY_DATA, 1);
    WaitForRequestDone();
}

void cMirobusOptionCardDriver::ChangeVezirProtocol()
{
    // TickEvent already holds this mutex, which is why it must be recursive.
    std::lock_guard<std::recursive_mutex> lock(mProtocolMutex);
    switch (mNewVezirProtocol) {
    case VEZIR_PROTOCOL_FELCORN:
        WriteRegisterValue(REGISTER_PROTOCOL, 3);
        WriteRegisterValue(REGISTER_FELCORN_ENABLE, 1);
        break;
    case VEZIR_PROTOCOL_TAVLEX: WriteRegisterValue(REGISTER_PROTOCOL, 2); break;
    case VEZIR_PROTOCOL_PRELLIX: WriteRegisterValue(REGISTER_PROTOCOL, 6); break;
    default: TRACE_ERR("Unhandled mNewVezirProtocol %d", int(mNewVezirProtocol)); break;
    }
    TellLinkDriverProtocol(mNewVezirProtocol);
    mProtocolChangePending = false;
}

void cMirobusOptionCardDriver::TickEvent()
{
    if (++mTickCounter < TICKS_PER_POLL)
        return;
    mTickCounter = 0;
    GetLocalStatus();
    // Locked after the poll, so slow SPI polling doesn't block other threads; a change the poll
    // requested is applied in this same tick.
    std::lock_guard<std::recursive_mutex> lock(mProtocolMutex);
    if (mProtocolChangePending)
        ChangeVezirProtocol();
}

// Returns whether a change is waiting for the next poll. Asking for B and then again for A before
// that poll leaves the change pending, so A is simply written once more.
bool cMirobusOptionCardDriver::RequestVezirProtocolChange(eVezirProtocol protocol)
{
    std::lock_guard<std::recursive_mutex> lock(mProtocolMutex);
    if (protocol != mNewVezirProtocol) {
        mNewVezirProtocol = protocol;
        mProtocolChangePending = true;
        return true;
    }
    return mProtocolChangePending;
}

eVezirProtocol cMirobusOptionCardDriver::GetRequestedProtocol() const
{
    std::lock_guard<std::recursive_mutex> lock(mProtocolMutex);
    return mNewVezirProtocol;
}

bool cMirobusOptionCardDriver::IsProtocolChangePending() const
{
    std::lock_guard<std::recursive_mutex> lock(mProtocolMutex);
    return mProtocolChangePending;
}

void cMirobusOptionCardDriver::TellLinkDriverProtocol(eVezirProtocol protocol)
{
    if (mTavlexDriver)
        mTavlexDriver->SetProtocol(protocol);
}

void cMirobusOptionCardDriver::TellLinkDriverLinkDown()
{
    if (mTavlexDriver)
        mTavlexDriver->LinkDown();
}
