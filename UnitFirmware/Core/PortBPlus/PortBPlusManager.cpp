/*
 * Brings up the option-card slot and owns the driver of the card found in it. The constructor does
 * the whole start-up in a fixed order: read the slot position, power the cards, enable LVDS, read
 * the card id, then create and set up the matching driver. Later calls are forwarded to that
 * driver and do nothing, or answer 0, when there is none. The discovery object is created in
 * either case and is given the card id.
 */
#include "UnitFirmware/Core/PortBPlus/PortBPlusManager.h"

#include "UnitFirmware/Core/HWGPIODriverBase.h"
#include "UnitFirmware/Core/PortBPlus/MirobusOptionCardDriver.h"
#include "UnitFirmware/Core/PortBPlus/OptionCardDiscoveryNetObject.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusDante.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusMADIMk2Driver.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusWaves3.h"
#include "UnitFirmware/Core/SPIMasterBase.h"

#include "TWNet/Core/Trace.h"

cPortBPlusManager::cPortBPlusManager(cHWGPIODriverBase* gpio, cSPIMasterBase* spi, ULONG backplaneSelect,
                                     ULONG cardIdSelect, ULONG cardDataSelect, cPortBSocketType* socketType,
                                     cEthernetSwitchSetup* ethernetSwitch)
    : mGPIO(gpio),
      mSPI(spi),
      mBackplaneSelect(backplaneSelect),
      mCardIdSelect(cardIdSelect),
      mCardDataSelect(cardDataSelect)
{
    // The card's outputs stay disabled until its driver has set it up.
    if (mGPIO)
        mGPIO->SetGPOState(HW_GPIO_3, false);
    // The order matters: the later backplane messages carry the slot position read here, and the
    // card id is read only after the power-up wait.
    ReadBackPlane();
    PowerCards();
    EnableLVDS();
    GetCardID();
    CardFound(socketType, ethernetSwitch);
}

cPortBPlusManager::~cPortBPlusManager()
{
    // Puts the line back to the opposite of the level PowerCards set, before the driver is
    // deleted.
    if (mGPIO)
        mGPIO->SetGPOState(HW_GPIO_4, true);
    delete mCardDriver;
    mCardDriver = nullptr;
    delete mDiscovery;
    mDiscovery = nullptr;
}

// The buffer serves both directions: unless writeOnly is set, the caller finds the reply in the
// bytes it passed. Without an SPI master the buffer keeps its contents, so callers preset it with
// values they can go on to use.
void cPortBPlusManager::Transfer(ULONG select, UBYTE* bytes, ULONG length, bool writeOnly, UWORD clockKHz)
{
    if (mSPI == nullptr)
        return;
    cSPIMasterBase::sSPIConfig config;
    config.mClockKHz = clockKHz;
    config.mWriteOnly = writeOnly;
    config.mChipSelect = static_cast<eSPIChipSelect>(select);
    mSPI->SPITransaction(config, bytes, length);
}

void cPortBPlusManager::ReadBackPlane()
{
    UBYTE bytes[2] = {0x70, 0xF0};
    Transfer(mBackplaneSelect, bytes, 2, false);
    // The mask and its complement split the reply's first byte into two members without losing a
    // bit.
    mBackplaneBits = UBYTE(bytes[0] & ~SLOT_POSITION_MASK);
    mSlotPosition = UBYTE(bytes[0] & SLOT_POSITION_MASK);
}

void cPortBPlusManager::PowerCards()
{
    if (mGPIO)
        mGPIO->SetGPOState(HW_GPIO_4, false);
    UBYTE bytes[2] = {0x70, UBYTE(mSlotPosition | 0xF0)};
    Transfer(mBackplaneSelect, bytes, 2, true);
    // The cards take their time to power up. The offline unit waits as well, so that its
    // start-up runs the same sequence and timing as a unit with a slot.
    Wait(POWER_UP_WAIT_MS);
}

void cPortBPlusManager::EnableLVDS()
{
    UBYTE bytes[2] = {UBYTE(mSlotPosition | 0x70), UBYTE(mSlotPosition | 0x60)};
    Transfer(mBackplaneSelect, bytes, 2, true);
}

void cPortBPlusManager::GetCardID()
{
    // Without an SPI master this stays 0, and so does the card id.
    UBYTE byte = 0x00;
    Transfer(mCardIdSelect, &byte, 1, false);
    mCardId = UBYTE(byte & CARD_ID_MASK);
}

void cPortBPlusManager::EnableOE()
{
    // Clears one bit and keeps the result in the member. The second byte sent is the same as in
    // EnableLVDS, so only the first can differ.
    mControlByte = UBYTE(mControlByte & ~0x10);
    UBYTE bytes[2] = {UBYTE(mControlByte | mSlotPosition), UBYTE(mSlotPosition | 0x60)};
    Transfer(mBackplaneSelect, bytes, 2, true);
}

void cPortBPlusManager::CardFound(cPortBSocketType* socketType, cEthernetSwitchSetup* ethernetSwitch)
{
    bool mirobus = false;
    switch (mCardId) {
    // These ids are recognised but get no driver, so the set-up below is skipped and just the
    // discovery object is made.
    case CARD_UNSUPPORTED_32:
    case CARD_UNSUPPORTED_34:
        TRACE_NOTIF("Card type not supported");
        break;
    case CARD_WAVES3_33:
    case CARD_WAVES3_35:
        mCardDriver = new cPortBPlusWaves3(mSPI, mCardIdSelect, mCardDataSelect, ethernetSwitch);
        break;
    case CARD_DANTE_36:
    case CARD_DANTE_37:
    case CARD_DANTE_38:
    case CARD_DANTE_39:
        // Four ids share this driver, so the id is passed along as well.
        mCardDriver = new cPortBPlusDante(mSPI, mCardIdSelect, mCardDataSelect, ethernetSwitch, socketType, mCardId);
        break;
    case CARD_MIROBUS:
        mCardDriver = new cMirobusOptionCardDriver(mSPI, mCardIdSelect, mCardDataSelect, false);
        mirobus = true;
        break;
    case CARD_MADI:
        mCardDriver = new cPortBPlusMADIMk2Driver(mSPI, mCardIdSelect, mCardDataSelect);
        break;
    default:
        break;
    }
    // The driver sets up its card first, then the backplane output enable and finally HW_GPIO_3
    // are switched, so the outputs stay off during an FPGA load.
    if (mCardDriver) {
        mCardDriver->SetupCard();
        EnableOE();
        if (mGPIO)
            mGPIO->SetGPOState(HW_GPIO_3, true);
        // This card has a second set-up step that runs once the outputs are enabled, so it cannot
        // be folded into SetupCard.
        if (mirobus)
            mCardDriver->DoMoreSetup();
    }
    mDiscovery = new cOptionCardDiscoveryNetObject("Option Card Discovery", mCardId);
}

// Kept apart from the constructor because the drivers need the storage manager here, which
// start-up does not receive.
void cPortBPlusManager::CreateNetObjects(cNonVolatileStorageManager& storage)
{
    if (mCardDriver)
        mCardDriver->CreateNetObjects(storage);
}

void cPortBPlusManager::SetRecallFilter(bool protect)
{
    if (mCardDriver)
        mCardDriver->SetRecallFilter(protect);
}

void cPortBPlusManager::TickEvent()
{
    if (mCardDriver)
        mCardDriver->TickEvent();
}

// An empty slot and an unsupported card both answer 0, the same as a driver with no failure to
// report.
ULONG cPortBPlusManager::GetHardwareFailure() const { return mCardDriver ? mCardDriver->GetHardwareFailure() : 0; }
