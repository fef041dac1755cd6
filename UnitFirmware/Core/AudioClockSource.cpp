/*
 * Keeps the chosen audio clock source in stored cells, passes it to the unit's hardware and
 * follows the PLL lock state. A network message changes the source in the selector, which hands it
 * to the virtual SetClkConfigByte of its driver; the regular TickEvent then sends what is pending
 * and polls the PLL. The driver owns the selector and the selector points back to it, so both
 * share one lifetime. Initialise has to follow the complete construction of the driver, because
 * only then does the stored source reach the derived override.
 */
#include "UnitFirmware/Core/AudioClockSource.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include "UnitFirmware/Core/StatusMonitors.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/ZynqClockControl.h"

#include <QIODevice>

// ---------------------------------------------------------------------------------------
// cClockSourceSelector

cClockSourceSelector::cClockSourceSelector(cClockSourceSelectorDriver* driver, cNonVolatileStorageManager* storage)
    : cNetObject(OBJECT_NAME, 1), mDriver(driver), mCells(storage, START_SENTINEL, END_SENTINEL, "Audio Clock Source")
{
    // This points into the cell itself, so a later assignment through mSource changes the cell and
    // this class needs no separate save step.
    mSource = reinterpret_cast<SLONG*>(mCells.Take(sizeof(SLONG)));
    bool const correct = mCells.Close();
    if (!mCells.InStore())
        TRACE_ERR("cClockSourceSelector - no non-volatile storage; the clock source is not kept across a restart");
    // A value that fails the check is not used: the internal clock is written first and the cells
    // are sealed afterwards.
    if (!correct) {
        *mSource = CLOCK_SOURCE_UNIT_INTERNAL;
        mCells.Seal();
    }
}

cClockSourceSelector::~cClockSourceSelector() { Unregister(); }

// This is not done in the constructor, because the selector is built while the driver's base
// constructor still runs and a virtual call would miss the derived class.
void cClockSourceSelector::Initialise()
{
    if (mDriver)
        mDriver->SetClkConfigByte(static_cast<eClockSource>(*mSource));
}

void cClockSourceSelector::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case PARAMETER_BASE:
        if (!message.HasBytes(0, 1)) {
            TRACE_ERR("cClockSourceSelector - clock source without data; ignored");
            return;
        }
        *mSource = message.GetDataBufferUBYTE(0);
        if (mDriver)
            mDriver->SetClkConfigByte(static_cast<eClockSource>(*mSource));
        // The others are informed even when the value did not change, unlike in SetStatus.
        InformOtherObjects(message);
        return;
    case M_ALL_SET_CURRENT_STORE: SetStatus(message); return;
    case M_ALL_GET_CURRENT_STORE: GetStatus(message); return;
    default: cNetObject::EntrypointMessage(message); return;
    }
}

// The status is a version byte followed by the source, so 1, 2 selects the Mirobus. Short data or
// another version leaves the source as it was.
void cClockSourceSelector::SetStatus(cTWNetMessage const& message)
{
    if (!message.HasBytes(0, 2)) {
        TRACE_ERR("cClockSourceSelector - status of %d bytes, 2 expected; ignored", message.GetLength());
        return;
    }
    if (message.GetDataBufferUBYTE(0) != STATUS_VERSION) {
        TRACE_ERR("cClockSourceSelector - Mismatch version numbers");
        return;
    }
    SLONG const source = message.GetDataBufferUBYTE(1);
    // Restoring the source already in use neither reprograms the hardware nor informs anyone.
    if (source == *mSource)
        return;
    *mSource = source;
    if (mDriver)
        mDriver->SetClkConfigByte(static_cast<eClockSource>(source));
    // The notification has the form of a one-byte parameter message, the same form
    // EntrypointMessage accepts.
    cTWNetMessage inform(1);
    inform.SetDataBufferUBYTE(static_cast<UBYTE>(source), 0);
    inform.mConnectionId = INVALID_CONNECTION_ID;
    inform.mDestination = INVALID_HANDLE;
    inform.mSource = INVALID_HANDLE;
    inform.mMethod = PARAMETER_BASE;
    InformOtherObjects(inform);
}

// The reply has the layout SetStatus reads, so it can be sent back later as a stored status. It
// goes to the sender of the request on the same connection.
void cClockSourceSelector::GetStatus(cTWNetMessage const& message)
{
    cTWNetMessage reply(2);
    reply.SetDataBufferUBYTE(STATUS_VERSION, 0);
    reply.SetDataBufferUBYTE(static_cast<UBYTE>(*mSource), 1);
    reply.mConnectionId = message.mConnectionId;
    reply.mDestination = message.mSource;
    reply.mSource = GetHandle();
    reply.mMethod = M_REPLY_OK;
    SyscallSendMessage(reply);
}

// A newly linked object gets the current source at once, through the method it named, and need not
// wait for the next change.
void cClockSourceSelector::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                           UWORD sourceMethod)
{
    if (sourceMethod != PARAMETER_BASE) {
        cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    cTWNetMessage m(1);
    m.SetDataBufferUBYTE(static_cast<UBYTE>(*mSource), 0);
    m.mConnectionId = connectionId;
    m.mDestination = handle;
    m.mSource = GetHandle();
    m.mMethod = destinationMethod;
    SyscallSendMessage(m);
}

// ---------------------------------------------------------------------------------------
// cClockSourceSelectorDriver

cClockSourceSelectorDriver::cClockSourceSelectorDriver(cNonVolatileStorageManager* storage)
    : mSelector(new cClockSourceSelector(this, storage))
{
    mPLLStatusDriver = new cPLLStatusDriver(this);
}

// The status driver goes first, in reverse order of creation, while the selector still exists.
cClockSourceSelectorDriver::~cClockSourceSelectorDriver()
{
    delete mPLLStatusDriver;
    mPLLStatusDriver = nullptr;
    delete mSelector;
    mSelector = nullptr;
}

void cClockSourceSelectorDriver::Initialise() { mSelector->Initialise(); }

// This only records the setting and leaves the sending to TickEvent. The internal clock counts as
// locked immediately; for an external one the last PLL state stands until the next poll.
void cClockSourceSelectorDriver::SetClkConfigByte(eClockSource source)
{
    switch (source) {
    case CLOCK_SOURCE_IO_PORT:
    case CLOCK_SOURCE_MIROBUS: mInternal = false; break;
    case CLOCK_SOURCE_UNIT_INTERNAL:
        mInternal = true;
        mPLLState = PLL_LOCKED;
        break;
    default:
        TRACE_ERR("Invalid eClockSource");
        mInternal = true;
        mPLLState = PLL_LOCKED;
        break;
    }
    mUpdatePending = true;
}

SLONG cClockSourceSelectorDriver::GetStageBoxClockSourceFromeClockSource(eClockSource source)
{
    switch (source) {
    case CLOCK_SOURCE_UNIT_INTERNAL:
    case CLOCK_SOURCE_IO_PORT:
    case CLOCK_SOURCE_MIROBUS: return source;
    default: TRACE_ERR("Invalid eClockSource"); return 0;
    }
}

// ---------------------------------------------------------------------------------------
// cClockSourceSelectorDriverBrindlet

cClockSourceSelectorDriverBrindlet::cClockSourceSelectorDriverBrindlet(cNonVolatileStorageManager* storage,
                                                                       QIODevice* deviceFile,
                                                                       cHWGPIODriverBase* gpio)
    : cClockSourceSelectorDriver(storage), mDeviceFile(deviceFile), mGPIO(gpio)
{
}

// The pins change at once, while the co-processor command waits for the next tick.
void cClockSourceSelectorDriverBrindlet::SetClkConfigByte(eClockSource source)
{
    cClockSourceSelectorDriver::SetClkConfigByte(source);
    bool const mirobus = source == CLOCK_SOURCE_MIROBUS;
    if (mGPIO) {
        mGPIO->SetGPOState(HW_GPIO_18, mirobus);
        mGPIO->SetGPOState(HW_GPIO_19, mirobus);
        mGPIO->SetGPOState(HW_GPIO_20, false);
    }
}

void cClockSourceSelectorDriverBrindlet::TickEvent()
{
    // A pending setting uses up the whole tick, so command and poll never share one. Several
    // changes between two ticks end in one command with the latest setting.
    if (mUpdatePending) {
        mUpdatePending = false;
        if (mDeviceFile) {
            // The last byte is 1 for the internal clock and 0 for both external ones; pins 18 and
            // 19 tell those two apart.
            char const message[4] = {0x00, 0x04, 0x10, static_cast<char>(mInternal ? 1 : 0)};
            if (mDeviceFile->write(message, sizeof message) != static_cast<qint64>(sizeof message))
                TRACE_ERR("Error Tx File");
        }
        return;
    }
    if (++mTickCounter < PLL_POLL_TICKS)
        return;
    mTickCounter = 0;
    // With the internal clock the lock pin is set without asking the co-processor.
    if (mInternal) {
        if (mGPIO)
            mGPIO->SetGPOState(HW_GPIO_17, true);
        return;
    }
    if (!mDeviceFile)
        return;
    char const query[3] = {0x00, 0x03, 0x0E};
    if (mDeviceFile->write(query, sizeof query) != static_cast<qint64>(sizeof query)) {
        TRACE_ERR("Error Tx File");
        return;
    }
    // If no byte arrives, the last known state stays and the pin follows it. The cast to UBYTE
    // keeps a byte of 0xFF at 255 instead of sign-extending it.
    char answer = 0;
    if (mDeviceFile->read(&answer, 1) == 1)
        mPLLState = static_cast<UBYTE>(answer);
    if (mGPIO)
        mGPIO->SetGPOState(HW_GPIO_17, mPLLState == PLL_LOCKED);
}

// ---------------------------------------------------------------------------------------
// cClockSourceSelectorDriverTovemark

cClockSourceSelectorDriverTovemark::cClockSourceSelectorDriverTovemark(cNonVolatileStorageManager* storage,
                                                                       cZynqClockControl* clockControl)
    : cClockSourceSelectorDriver(storage), mClockControl(clockControl)
{
}

// The register is true for the I/O port and false for the internal clock; a Mirobus request is
// logged and does not touch it.
void cClockSourceSelectorDriverTovemark::SetClkConfigByte(eClockSource source)
{
    cClockSourceSelectorDriver::SetClkConfigByte(source);
    switch (source) {
    case CLOCK_SOURCE_UNIT_INTERNAL:
    case CLOCK_SOURCE_IO_PORT:
        if (mClockControl)
            mClockControl->SetSyncFromPortB(source == CLOCK_SOURCE_IO_PORT);
        break;
    case CLOCK_SOURCE_MIROBUS: TRACE_NOTIF("Invalid clock source - Mirobus"); break;
    default: break;
    }
}

void cClockSourceSelectorDriverTovemark::TickEvent()
{
    // Nothing is sent for a new setting: the register was written at once.
    mUpdatePending = false;
    if (++mTickCounter < PLL_POLL_TICKS)
        return;
    mTickCounter = 0;
    // The status is read for the internal clock too. 0x80 gives PLL_LOCKED, 0x7F gives 0, and so
    // does a null clock control.
    UBYTE const status = mClockControl ? mClockControl->GetPLLStatus() : 0;
    mPLLState = (status & PLL_STATUS_LOCKED_BIT) ? PLL_LOCKED : 0;
}
