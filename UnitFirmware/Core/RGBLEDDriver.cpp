/*
 * Takes red, green and blue levels from network messages, keeps them in the net object and passes
 * them to a driver, which stores them and marks a change. The driver owns its net object, and the
 * net object calls back into the driver that made it. The USB variant sends the stored colour from
 * TickEvent, so several changes between two ticks cost one record; the front panel variant hands
 * each colour on at once.
 */
#include "UnitFirmware/Core/RGBLEDDriver.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

// The front panel draws the colour; without one the colour is only kept.
#include "UnitFirmware/Core/FrontPanel/FrontPanel.h"

cRGBLEDNetObject::cRGBLEDNetObject(cRGBLEDDriver* driver)
    : cNetObject("Front Panel RGB LED", NUMBER_OF_PARAMETERS), mDriver(driver)
{
    // This runs inside the cRGBLEDDriver constructor, so the virtual call lands in the base
    // version: black is stored and mChanged set, and no derived output is touched yet.
    if (mDriver)
        mDriver->SetRGBLED(0, 0, 0);
}

cRGBLEDNetObject::~cRGBLEDNetObject()
{
    Unregister();
}

void cRGBLEDNetObject::EntrypointMessage(cTWNetMessage& message)
{
    if (IsParameterMethod(message.mMethod)) {
        UWORD const parameter = message.mMethod - PARAMETER_BASE;
        bool const all = parameter == 3;
        if (!message.HasBytes(0, all ? 3 : 2)) {
            TRACE_ERR("RGB LED message too short, Method = %d, Length = %d", message.mMethod, message.GetLength());
            return;
        }
        if (all) {
            for (int i = 0; i < 3; ++i)
                mColour[i] = message.GetDataBufferUBYTE(i);
        } else {
            mColour[parameter] = static_cast<UBYTE>(message.GetDataBufferUWORD(0) & 0xFF);
        }
        if (mDriver)
            mDriver->SetRGBLED(mColour[0], mColour[1], mColour[2]);
        InformOtherObjects(message);
        return;
    }
    cNetObject::EntrypointMessage(message);
}

void cRGBLEDNetObject::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    // Parameters 0 to 2 are answered with one word each; parameter 3 and foreign methods go to the
    // base class.
    if (!IsParameterMethod(sourceMethod) || sourceMethod - PARAMETER_BASE > 2) {
        cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    mSystemMessage.mConnectionId = connectionId;
    mSystemMessage.mDestination = handle;
    mSystemMessage.mMethod = destinationMethod;
    mSystemMessage.SetLength(2);
    mSystemMessage.SetDataBufferUWORD(mColour[sourceMethod - PARAMETER_BASE], 0);
    SyscallSendMessage(mSystemMessage);
}

cRGBLEDDriver::cRGBLEDDriver()
{
    mNetObject = new cRGBLEDNetObject(this);
}

cRGBLEDDriver::~cRGBLEDDriver()
{
    delete mNetObject;
    mNetObject = nullptr;
}

void cRGBLEDDriver::TickEvent()
{
}

void cRGBLEDDriver::SetRGBLED(UBYTE red, UBYTE green, UBYTE blue)
{
    mRed = red;
    mGreen = green;
    mBlue = blue;
    mChanged = true;
}

cRGBLEDUSBDriver::cRGBLEDUSBDriver(FILE* file) : mFile(file)
{
    // The base constructor has left black marked as changed, so an open link gets a black record
    // here, before the first tick.
    if (mFile && mChanged) {
        mChanged = false;
        SendColour(mRed, mGreen, mBlue);
    }
}

cRGBLEDUSBDriver::~cRGBLEDUSBDriver()
{
    // No further tick will come, so black is written directly and the LED does not keep its last
    // colour.
    if (mFile)
        SendColour(0, 0, 0);
}

void cRGBLEDUSBDriver::TickEvent()
{
    if (mFile && mChanged) {
        mChanged = false;
        SendColour(mRed, mGreen, mBlue);
    }
}

void cRGBLEDUSBDriver::SendColour(UBYTE red, UBYTE green, UBYTE blue)
{
    UBYTE const record[6] = {0x00, 0x06, 0x0D, red, green, blue};
    if (std::fwrite(record, 1, sizeof(record), mFile) != sizeof(record))
        TRACE_ERR("Error Tx File");
    std::fflush(mFile);
}

cRGBLEDDriverTovemark::cRGBLEDDriverTovemark(cFrontPanel* frontPanel) : mFrontPanel(frontPanel)
{
}

cRGBLEDDriverTovemark::~cRGBLEDDriverTovemark() = default;

void cRGBLEDDriverTovemark::SetRGBLED(UBYTE red, UBYTE green, UBYTE blue)
{
    // The base call keeps the colour for the getters. The inherited TickEvent does nothing, so
    // mChanged stays set in this variant.
    cRGBLEDDriver::SetRGBLED(red, green, blue);
    if (mFrontPanel)
        mFrontPanel->SetRGBLED(red, green, blue);
}
