/*
 * Drives the two-link MADI card over SPI: it loads the FPGA, keeps the four control bytes and
 * exchanges them for the links' status words. The methods that change a setting only edit mControl
 * under mMutex and mark it changed; TickEvent does the transfer under the same lock. Status
 * travels the other way through atomics, so GetStatusWord needs no lock. CreateNetObjects makes
 * the net object, whose constructor reads the status and pushes its stored settings into this
 * driver.
 */
#include "UnitFirmware/Core/PortBPlus/PortBPlusMADIMk2Driver.h"

#include "UnitFirmware/Core/PortBPlus/PortBPlusMADINetObject.h"

#include "TWNet/Core/Trace.h"

cOptionCardFPGAImage const& cPortBPlusMADIMk2Driver::FPGAImage()
{
    // Built on the first call and shared by later ones; the language initialises a function-local
    // static once even if threads race here.
    static cOptionCardFPGAImage const image(FPGA_IMAGE_SIZE, 2, 1);
    return image;
}

cPortBPlusMADIMk2Driver::cPortBPlusMADIMk2Driver(cSPIMasterBase* spi, ULONG controlRegisterSelect,
                                                 ULONG cardDataSelect)
    : cOptionCardDriverBase(spi, cardDataSelect), mControlRegisterSelect(controlRegisterSelect)
{
    // The net object's constructor can read the status before the first transfer, so both words
    // need a defined start value.
    mStatus[0] = 0;
    mStatus[1] = 0;
    WriteProgramRegister(mControlRegisterSelect, PROGRAM_REGISTER);
}

cPortBPlusMADIMk2Driver::~cPortBPlusMADIMk2Driver()
{
    // The net object keeps a raw pointer to this driver, so it is deleted here while the driver's
    // members still exist.
    delete mNetObject;
    mNetObject = nullptr;
}

void cPortBPlusMADIMk2Driver::SetupCard()
{
    cOptionCardFPGAImage const& image = FPGAImage();
    if (ProgramFPGA(mControlRegisterSelect, image.Data(), image.Size(), PROGRAM_REGISTER)) {
        SetControlReg(CONTROL_REGISTER_RUN);
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        // Makes the next tick send the control bytes at once instead of waiting for the count to
        // run out.
        mChanged = true;
        return;
    }
    TRACE_ERR("Port B Plus MADI Mk2 FPGA Programming failed");
    mHardwareFailure = HW_FAILURE_FPGA_PROGRAMMING;
}

void cPortBPlusMADIMk2Driver::SetControlReg(UBYTE value) { WriteProgramRegister(mControlRegisterSelect, value); }

void cPortBPlusMADIMk2Driver::CreateNetObjects(cNonVolatileStorageManager& storage)
{
    if (mNetObject == nullptr)
        mNetObject = new cPortBPlusMADINetObject("Port B MADI Mk2", this, storage);
}

cNetObject* cPortBPlusMADIMk2Driver::GetNetObject() const { return mNetObject; }

void cPortBPlusMADIMk2Driver::SetRecallFilter(bool protect)
{
    if (mNetObject)
        mNetObject->SetRecallFilter(protect);
}

void cPortBPlusMADIMk2Driver::TickEvent()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // The increment is evaluated first, so a tick counts even when a change is pending. Without
    // changes, ticks 1 to 49 return and the 50th transfers; a change sent at tick 10 restarts the
    // count, which puts the next routine transfer at tick 60.
    if (++mTickCounter < TICKS_PER_TRANSFER && !mChanged)
        return;
    mTickCounter = 0;
    SendMADIControlMessage();
    // Cleared under the lock the setters take, so a change cannot arrive between sending and
    // clearing and be lost.
    mChanged = false;
}

void cPortBPlusMADIMk2Driver::SendMADIControlMessage()
{
    if (mSPI == nullptr)
        return;
    // The transfer overwrites this buffer with the card's reply, so the control bytes are copied
    // into it rather than sent from mControl.
    UBYTE bytes[7] = {0x01, 0x00, 0x00, mControl[LINK1_CONTROL], mControl[LINK2_CONTROL], mControl[RX_MODE_CONTROL],
                      mControl[GENERAL_CONTROL]};
    cSPIMasterBase::sSPIConfig config;
    config.mClockKHz = CARD_CONTROL_CLOCK_KHZ;
    config.mChipSelect = static_cast<eSPIChipSelect>(mCardDataSelect);
    mSPI->SPITransaction(config, bytes, sizeof(bytes));
    // The high byte comes first: 0x0D followed by 0x40 gives the word 0x0D40.
    mStatus[0] = UWORD((bytes[2] << 8) | bytes[3]);
    mStatus[1] = UWORD((bytes[5] << 8) | bytes[6]);
}

void cPortBPlusMADIMk2Driver::SetRxMode(ULONG mode)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    UBYTE bits = 0;
    switch (mode) {
    case MADI_RX_MODE_48K: mControl[RX_MODE_CONTROL] = 0x00; break;
    case MADI_RX_MODE_96K_HIGH_SPEED:
        mControl[RX_MODE_CONTROL] = 0xF0;
        bits = 0x10;
        break;
    case MADI_RX_MODE_96K_SMUX:
        mControl[RX_MODE_CONTROL] = 0xF0;
        bits = 0x20;
        break;
    default: TRACE_ERR("Unknown MADIRxMode = %u", unsigned(mode)); break;
    }
    // Both links share one receive mode. Only its two bits are replaced and the ignore flags stay:
    // 0x05 in high-speed mode becomes 0x15.
    for (int link = LINK1_CONTROL; link <= LINK2_CONTROL; ++link)
        mControl[link] = UBYTE((mControl[link] & ~RX_MODE_BITS) | bits);
    mChanged = true;
}

void cPortBPlusMADIMk2Driver::SetSyncSource(UBYTE source)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // Values up to 2 fit the two-bit field, so the OR below cannot spill into the redundant bit.
    if (source > MAX_SYNC_SOURCE) {
        TRACE_ERR("Invalid Sync Source = %d", source);
        return;
    }
    mControl[GENERAL_CONTROL] = UBYTE((mControl[GENERAL_CONTROL] & ~SYNC_SOURCE_BITS) | source);
    mChanged = true;
}

void cPortBPlusMADIMk2Driver::SetWordClockDirection(bool on)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mControl[GENERAL_CONTROL] = UBYTE(on ? (mControl[GENERAL_CONTROL] | WORD_CLOCK_DIRECTION_BIT)
                                         : (mControl[GENERAL_CONTROL] & ~WORD_CLOCK_DIRECTION_BIT));
    mChanged = true;
}

void cPortBPlusMADIMk2Driver::SetRedundant(bool on)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mControl[GENERAL_CONTROL] =
        UBYTE(on ? (mControl[GENERAL_CONTROL] | REDUNDANT_BIT) : (mControl[GENERAL_CONTROL] & ~REDUNDANT_BIT));
    mChanged = true;
}

void cPortBPlusMADIMk2Driver::SetIgnores(UBYTE link, bool symbolErrors, bool parity, bool valid, bool active)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    int index = LINK1_CONTROL;
    if (link == 1) {
        index = LINK2_CONTROL;
    } else if (link != 0) {
        TRACE_ERR("Invalid Link Number = %d", link);
    }
    // Keeps the receive-mode bits and rebuilds all four ignore flags from the arguments: 0x1F with
    // only parity set becomes 0x11.
    UBYTE byte = UBYTE(mControl[index] & 0xF0);
    if (symbolErrors)
        byte |= IGNORE_SYMBOL_ERRORS_BIT;
    if (parity)
        byte |= IGNORE_PARITY_BIT;
    if (valid)
        byte |= IGNORE_VALID_BIT;
    if (active)
        byte |= IGNORE_ACTIVE_BIT;
    mControl[index] = byte;
    mChanged = true;
}

UBYTE cPortBPlusMADIMk2Driver::GetControlByte(eControlByte which) const
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mControl[which];
}

bool cPortBPlusMADIMk2Driver::IsChanged() const
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mChanged;
}
