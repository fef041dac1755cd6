/*
 * Runs one expander link over SPI from a periodic tick with two modes. Normal ticks let the device
 * manager send its messages; a requested status read takes the following tick, reads the PHY and
 * works out whether the link is up and with which protocol. Both link changes and outside requests
 * just record the protocol and set a pending flag, and the registers are written right after the
 * next status read. Link port 0 holds the link state for the whole driver.
 */
#include "UnitFirmware/Core/Mirobus/YKDriverBase.h"

#include "UnitFirmware/Core/Mirobus/TavlexNetObject.h"

#include "TWNet/Core/Trace.h"

cYKDriverBase::cYKDriverBase(cSPIMasterBase* spi, char const* name, cAudioCoreDM* audioCore,
                             cNonVolatileStorageManager& storage, uint64_t macAddress)
    : cTavlexDriverBase(spi, SPI_CS_11, name, audioCore, storage), mMacAddress(macAddress)
{
    // ChangeVezirProtocol sets the same windows for Prellix and Tavlex; Felcorn is the one that
    // moves them.
    SetWindows(0x1700, 0x1800);
    SetTavlexEthernetHeaders();
    SetMarquelinEthernetHeaders();
    EnableSandrift();
}

cYKDriverBase::~cYKDriverBase() = default;

void cYKDriverBase::Initialised()
{
    if (mDeviceManager)
        mDeviceManager->SetParent(this);
}

bool cYKDriverBase::IsFelcornLinkUp(UBYTE linkPort) const
{
    // One PHY: every link port of a hub is reached through link port 0.
    (void)linkPort;
    return mLinkUpFlags[0] && mProtocol == VEZIR_PROTOCOL_FELCORN;
}

bool cYKDriverBase::IsPrellixLinkUp() const { return mLinkUpFlags[0] && mProtocol == VEZIR_PROTOCOL_PRELLIX; }

// True means the change is still waiting to be applied, false that the protocol is already in
// force. mProtocol takes the new value at once, but the registers follow in the next status tick.
bool cYKDriverBase::RequestVezirProtocolChange(eVezirProtocol protocol)
{
    if (protocol != mProtocol) {
        mProtocol = protocol;
        mProtocolChangePending = true;
        return true;
    }
    return mProtocolChangePending;
}

void cYKDriverBase::TickEvent()
{
    switch (mSetupMode) {
    case SETUP_NORMAL:
        if (mDeviceManager) {
            bool more = mDeviceManager->SetupUSBMessageIfRequired(true);
            // The first call above counts as round 0, so a tick makes at most MAX_PUMP_ROUNDS
            // calls and stops early when the manager has no more to send.
            for (int round = 1; more && round < MAX_PUMP_ROUNDS; ++round)
                more = mDeviceManager->SetupUSBMessageIfRequired(false);
        }
        // Clearing the request and switching mode puts the status read in the next tick, apart
        // from this tick's messages.
        if (mLocalStatusRequested) {
            mLocalStatusRequested = false;
            mSetupMode = SETUP_READ_LOCAL_STATUS;
        }
        return;
    case SETUP_READ_LOCAL_STATUS:
        GetLocalStatus();
        // Tested after the read because GetLocalStatus may itself set the flag; a new link is then
        // configured in the same tick.
        if (mProtocolChangePending) {
            mProtocolChangePending = false;
            ChangeVezirProtocol();
        }
        mSetupMode = SETUP_NORMAL;
        return;
    default:
        TRACE_ERR("Unhandled mSetupMode %d", int(mSetupMode));
        return;
    }
}

void cYKDriverBase::ChangeVezirProtocol()
{
    switch (mProtocol) {
    case VEZIR_PROTOCOL_PRELLIX:
        WriteRegisterValue(MODE_REGISTER, 6);
        SetWindows(0x1700, 0x1800);
        if (mDeviceManager)
            mDeviceManager->SetHubMode(false);
        return;
    case VEZIR_PROTOCOL_TAVLEX:
        WriteRegisterValue(MODE_REGISTER, 2);
        SetWindows(0x1700, 0x1800);
        if (mDeviceManager)
            mDeviceManager->SetHubMode(false);
        return;
    case VEZIR_PROTOCOL_FELCORN:
        WriteRegisterValue(MODE_REGISTER, 3);
        // Felcorn is the hub case, with its own windows and hub mode on; the hub register is
        // written after both.
        SetWindows(0x0900, 0x0A00);
        if (mDeviceManager)
            mDeviceManager->SetHubMode(true);
        WriteRegisterValue(HUB_REGISTER, 1);
        return;
    default:
        TRACE_ERR("Unhandled mNewVezirProtocol %d", int(mProtocol));
        return;
    }
}

// Polls without a delay until bit 3 of the first status byte is set, at most READY_TRIES times. A
// timeout is traced once and not again until a poll has succeeded, so a dead link does not flood
// the trace.
bool cYKDriverBase::WaitForReady()
{
    for (int attempt = 0; attempt < READY_TRIES; ++attempt) {
        UBYTE status[3] = {};
        ReadLocalStatus(STATUS_ADDRESS, 3, status);
        if (status[0] & 0x08) {
            mReadyTimeOutLogged = false;
            return true;
        }
    }
    if (!mReadyTimeOutLogged) {
        TRACE_ERR("Expander link FPGA not ready after %d polls; link taken as down", READY_TRIES);
        mReadyTimeOutLogged = true;
    }
    return false;
}

void cYKDriverBase::LinkLost()
{
    // Acts on the change from up to down alone. GetLocalStatus can call this twice in one pass,
    // and the second call then does nothing.
    if (!mLinkUpFlags[0])
        return;
    mLinkUpFlags[0] = false;
    if (mDeviceManager)
        mDeviceManager->LinkDown();
    // The next link starts from Prellix; the pending flag has the registers follow.
    mProtocol = VEZIR_PROTOCOL_PRELLIX;
    mProtocolChangePending = true;
    if (mTavlexNetObject)
        mTavlexNetObject->TavlexLocalStatusChanged();
}

void cYKDriverBase::GetLocalStatus()
{
    PHYMDIRequestRead(PHY_STATUS_REGISTER);
    if (!WaitForReady()) {
        LinkLost();
        return;
    }
    UBYTE value[2] = {};
    ReadLocalStatus(PHY_VALUE_ADDRESS, 2, value);
    // The low byte comes first. Bytes 0x00, 0x48 give 0x4800: bit 11 is set, so the link is up,
    // and the top two bits are 1, which selects Prellix below.
    UWORD const v = UWORD(value[0] | (value[1] << 8));
    bool const wasUp = mLinkUpFlags[0];

    if ((v & (1u << 11)) == 0)
        LinkLost();
    else {
        switch ((v >> 14) & 0x3) {
        case 0:
            TRACE_DIAG("Ignoring 10Mbps Link");
            mLinkUpFlags[0] = false;
            break;
        case 1:
            // The protocol is picked when the link comes up and not on each read, so one chosen
            // later through RequestVezirProtocolChange stays.
            if (!wasUp) {
                mLinkUpFlags[0] = true;
                mProtocol = VEZIR_PROTOCOL_PRELLIX;
                mProtocolChangePending = true;
            }
            break;
        case 2:
            if (!wasUp) {
                mLinkUpFlags[0] = true;
                mProtocol = VEZIR_PROTOCOL_FELCORN;
                mProtocolChangePending = true;
            }
            break;
        default:
            break;
        }
        // LinkLost sends its own notification, so this covers just the changes made in the switch.
        if (wasUp != mLinkUpFlags[0] && mTavlexNetObject)
            mTavlexNetObject->TavlexLocalStatusChanged();
    }

    // Reached whether the link is up or down, but not when the first wait timed out.
    WriteRegisterValue(PHY_RELEASE_ADDRESS, 1);
    if (!WaitForReady())
        LinkLost();
}

void cYKDriverBase::PHYMDIRequestRead(UBYTE phyRegister)
{
    UBYTE const request[2] = {0x40, phyRegister};
    WriteBlock(PHY_REQUEST_ADDRESS, request, 2);
}

// Gives destination then source address with each group of four bytes reversed. Destination
// 11:22:33:44:55:66 and source AA:BB:CC:DD:EE:FF come out as 44 33 22 11, BB AA 66 55, FF EE DD
// CC.
void cYKDriverBase::HeaderAddressBytes(UBYTE out[12]) const
{
    auto d = [this](int i) { return UBYTE((mDestinationMac >> (8 * i)) & 0xFF); };
    auto s = [this](int i) { return UBYTE((mMacAddress >> (8 * i)) & 0xFF); };
    UBYTE const bytes[12] = {d(2), d(3), d(4), d(5), s(4), s(5), d(0), d(1), s(0), s(1), s(2), s(3)};
    for (int k = 0; k < 12; ++k)
        out[k] = bytes[k];
}

void cYKDriverBase::SetTavlexEthernetHeaders()
{
    UBYTE header[16] = {};
    HeaderAddressBytes(header);
    header[12] = 0x00;
    header[13] = 0x00;
    header[14] = 0xDD;
    header[15] = 0x00;
    WriteBlock(TAVLEX_HEADER_ADDRESS, header, sizeof header);
}

void cYKDriverBase::SetMarquelinEthernetHeaders()
{
    // Bytes 12, 13, 16 and 17 keep the zeros set here.
    UBYTE header[18] = {};
    HeaderAddressBytes(header);
    header[14] = 0xEE;
    header[15] = 0x04;
    WriteBlock(MARQUELIN_HEADER_ADDRESS, header, sizeof header);
}
