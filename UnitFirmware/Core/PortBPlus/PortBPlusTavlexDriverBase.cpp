/*
 * Joins the expander link's device manager to the Mirobus card driver that owns the PHY. Link
 * state and protocol requests are answered by the card driver, while its reports come back through
 * SetProtocol and LinkDown and are handed to the device manager. Either partner may be absent, so
 * the calls between them test the pointer first.
 */
#include "UnitFirmware/Core/PortBPlus/PortBPlusTavlexDriverBase.h"

#include "UnitFirmware/Core/PortBPlus/MirobusOptionCardDriver.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusManager.h"

#include "TWNet/Core/Trace.h"

cPortBPlusTavlexDriverBase::cPortBPlusTavlexDriverBase(cSPIMasterBase* spi, ULONG chipSelect, char const* name,
                                                       cAudioCoreDM* audioCore, cNonVolatileStorageManager& storage,
                                                       UBYTE socket, cPortBPlusManager* slotManager)
    : cTavlexDriverBase(spi, eSPIChipSelect(chipSelect), name, audioCore, storage), mSocket(socket)
{
    // These are the windows SetProtocol picks for FELCORN. They are set before attaching, so a
    // protocol reported during the attachment would not be overwritten.
    SetWindows(0x0900, 0x0A00);
    if (slotManager)
        AttachCardDriver(slotManager->GetCardDriver());
}

// The card driver goes with the slot manager, before this driver: it is not called here.
cPortBPlusTavlexDriverBase::~cPortBPlusTavlexDriverBase() = default;

void cPortBPlusTavlexDriverBase::AttachCardDriver(cOptionCardDriverBase* card)
{
    // The cast gives null for an empty slot or another kind of card, and the other methods take
    // that null as no link.
    mCardDriver = dynamic_cast<cMirobusOptionCardDriver*>(card);
    if (mCardDriver)
        mCardDriver->SetTavlexDriver(this);
}

void cPortBPlusTavlexDriverBase::Initialised()
{
    if (mDeviceManager)
        mDeviceManager->SetParent(this);
}

bool cPortBPlusTavlexDriverBase::RequestVezirProtocolChange(eVezirProtocol protocol)
{
    // This just passes the request on: mProtocol and the windows change when SetProtocol is
    // called.
    return mCardDriver != nullptr && mCardDriver->RequestVezirProtocolChange(protocol);
}

bool cPortBPlusTavlexDriverBase::IsLinkUp(UBYTE linkPort) const
{
    // The card has a single link, numbered 0; other port numbers read as down.
    return linkPort == 0 && mCardDriver != nullptr && mCardDriver->IsLinkUp();
}

void cPortBPlusTavlexDriverBase::TickEvent()
{
    if (mCardDriver == nullptr || mDeviceManager == nullptr)
        return;
    // The first call of a tick passes true and the follow-ups false. Pumping stops when nothing
    // more is pending or after 256 calls in all (one here, up to 255 in the loop), so a busy link
    // cannot hold the tick for ever.
    bool more = mDeviceManager->SetupUSBMessageIfRequired(true);
    for (int round = 1; more && round < MAX_PUMP_ROUNDS; ++round)
        more = mDeviceManager->SetupUSBMessageIfRequired(false);
}

void cPortBPlusTavlexDriverBase::SetProtocol(eVezirProtocol protocol)
{
    mProtocol = protocol;
    switch (protocol) {
    case VEZIR_PROTOCOL_TAVLEX:
    case VEZIR_PROTOCOL_PRELLIX:
        SetWindows(0x1700, 0x1800);
        if (mDeviceManager)
            mDeviceManager->SetHubMode(false);
        return;
    case VEZIR_PROTOCOL_FELCORN:
        SetWindows(0x0900, 0x0A00);
        if (mDeviceManager)
            mDeviceManager->SetHubMode(true);
        return;
    // The windows and hub mode stay as the last handled protocol left them.
    default:
        TRACE_ERR("Unhandled mNewVezirProtocol %d", int(protocol));
        return;
    }
}

void cPortBPlusTavlexDriverBase::LinkDown()
{
    if (mDeviceManager)
        mDeviceManager->LinkDown();
}
