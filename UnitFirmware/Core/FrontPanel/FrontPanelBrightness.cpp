/*
 * Keeps three brightness levels as single bytes in stored cells and pushes them to the hardware,
 * the first through the clock control and the other two through the front-panel driver. A level
 * message writes its cell, applies it and is passed on to the linked objects; a status record
 * replaces all three levels at once and then announces each. The constructor has to take the cells
 * before anything else runs, because the other methods read and write the levels through those
 * pointers. In level messages a level is the high byte of a 16-bit word, while the status record
 * carries plain bytes.
 */
#include "UnitFirmware/Core/FrontPanel/FrontPanelBrightness.h"
#include "UnitFirmware/Core/StatusMethods.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

// The screen level is a register of the Zynq clock control, the LED and backlight levels
// belong to the front-panel driver; without either the level is kept and reported but
// reaches no hardware (as with nothing mapped).
#include "UnitFirmware/Core/TovemarkAndDunmole/ZynqClockControl.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanelDriver.h"

cFrontPanelBrightness::cFrontPanelBrightness(cZynqClockControl* clockControl, cFrontPanelDriver* frontPanel,
                                             cNonVolatileStorageManager& storage)
    : cNetObject("Unit Front Panel Brightness", NUMBER_OF_PARAMETERS), mClockControl(clockControl), mFrontPanel(frontPanel),
      mCells(&storage, START_SENTINEL, END_SENTINEL, "Unit Front Panel Brightness")
{
    mScreen = mCells.Take(1);
    mLEDs = mCells.Take(1);
    mBacklight = mCells.Take(1);
    // Close() comes after all three takes, and its result decides whether the stored bytes stand
    // or the defaults replace them.
    bool const valid = mCells.Close();
    if (!mCells.InStore())
        TRACE_ERR("No non-volatile storage for the front panel brightness");
    if (!valid) {
        *mScreen = DEFAULT_SCREEN;
        *mLEDs = DEFAULT_LEDS;
        *mBacklight = DEFAULT_BACKLIGHT;
        mCells.Seal();
    }
    // Runs on both paths, so the hardware gets the stored or default levels without waiting for a
    // message.
    ApplyLevels();
}

cFrontPanelBrightness::~cFrontPanelBrightness()
{
    Unregister();
}

// There is no range check: anything other than 0 or 1 gives the backlight cell, so callers must
// pass an index from 0 to 2.
UBYTE* cFrontPanelBrightness::Level(UWORD parameter) const
{
    switch (parameter) {
    case 0:
        return mScreen;
    case 1:
        return mLEDs;
    default:
        return mBacklight;
    }
}

void cFrontPanelBrightness::ApplyLevel(UWORD parameter)
{
    UBYTE const level = *Level(parameter);
    (void)level;
    switch (parameter) {
    case 0:
        if (mClockControl)
            mClockControl->SetScreenBrightness(level);
        break;
    case 1:
        if (mFrontPanel)
            mFrontPanel->SetLEDBrightness(level);
        break;
    default:
        if (mFrontPanel)
            mFrontPanel->SetBacklight(level);
        break;
    }
}

void cFrontPanelBrightness::ApplyLevels()
{
    for (UWORD p = 0; p < NUMBER_OF_PARAMETERS; ++p)
        ApplyLevel(p);
}

void cFrontPanelBrightness::InformLevel(UWORD parameter)
{
    cTWNetMessage m(2);
    m.mConnectionId = INVALID_CONNECTION_ID;
    m.mSource = INVALID_HANDLE;
    m.mMethod = static_cast<UWORD>(PARAMETER_BASE + parameter);
    // The level goes in the high byte with the low byte zero, so 128 is sent as 0x8000.
    m.SetDataBufferUWORD(static_cast<UWORD>(*Level(parameter) << 8), 0);
    InformOtherObjects(m);
}

void cFrontPanelBrightness::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case METHOD_SCREEN:
    case METHOD_LEDS:
    case METHOD_BACKLIGHT: {
        if (!message.HasBytes(0, 2)) {
            TRACE_ERR("Brightness message too short, Method = %d, Length = %d", message.mMethod, message.GetLength());
            return;
        }
        // The method number minus the base gives the level's index. Only the high byte of the word
        // is kept, so 0x80FF stores 128.
        UWORD const parameter = static_cast<UWORD>(message.mMethod - PARAMETER_BASE);
        *Level(parameter) = static_cast<UBYTE>(message.GetDataBufferUWORD(0) >> 8);
        ApplyLevel(parameter);
        // Passes on the received message itself, so linked objects see the sender's whole word,
        // including the low byte that is not stored.
        InformOtherObjects(message);
        return;
    }
    default:
        if (!RouteStatusMethod(this, message, &cFrontPanelBrightness::GetStatus, &cFrontPanelBrightness::SetStatus))
            cNetObject::EntrypointMessage(message);
    }
}

void cFrontPanelBrightness::SetStatus(cTWNetMessage& message, bool forced)
{
    // A forced record gets past recall protection; an unforced one is dropped silently while
    // protection is on.
    if (!forced && mRecallProtected)
        return;
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("Status message too short, Length = %d", message.GetLength());
        return;
    }
    UBYTE const version = message.GetDataBufferUBYTE(0);
    // The version is checked before the full length, so a short record of another version is
    // reported as a mismatch. No level changes until every check has passed.
    if (version != STATUS_VERSION) {
        TRACE_ERR("Version number mismatch, Version  = %d", version);
        return;
    }
    if (!message.HasBytes(0, 4)) {
        TRACE_ERR("Status message too short, Length = %d", message.GetLength());
        return;
    }
    *mScreen = message.GetDataBufferUBYTE(1);
    *mLEDs = message.GetDataBufferUBYTE(2);
    *mBacklight = message.GetDataBufferUBYTE(3);
    ApplyLevels();
    for (UWORD p = 0; p < NUMBER_OF_PARAMETERS; ++p)
        InformLevel(p);
}

void cFrontPanelBrightness::GetStatus(cTWNetMessage const& request)
{
    // The bytes are in the order SetStatus() reads them, so the reply's data can be sent back as a
    // status record.
    cTWNetMessage reply(4);
    reply.SetDataBufferUBYTE(STATUS_VERSION, 0);
    reply.SetDataBufferUBYTE(*mScreen, 1);
    reply.SetDataBufferUBYTE(*mLEDs, 2);
    reply.SetDataBufferUBYTE(*mBacklight, 3);
    reply.mConnectionId = request.mConnectionId;
    reply.mDestination = request.mSource;
    reply.mSource = GetHandle();
    reply.mMethod = M_REPLY_OK;
    SyscallSendMessage(reply);
}

void cFrontPanelBrightness::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                            UWORD sourceMethod)
{
    if (sourceMethod < METHOD_SCREEN || sourceMethod > METHOD_BACKLIGHT) {
        cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    // Only the newly linked object is told, on the method it asked for; sourceMethod picks the
    // level.
    mSystemMessage.mConnectionId = connectionId;
    mSystemMessage.mDestination = handle;
    mSystemMessage.mMethod = destinationMethod;
    mSystemMessage.SetLength(2);
    mSystemMessage.SetDataBufferUWORD(static_cast<UWORD>(*Level(sourceMethod - PARAMETER_BASE) << 8), 0);
    SyscallSendMessage(mSystemMessage);
}
