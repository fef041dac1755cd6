/*
 * Converts between a step index and the table entry at that index, and keeps other network objects
 * informed of both. SetAndFlushLinearValueToNonLinearValue takes an index and looks up the table
 * value; SetAndFlushNonLinearValueToLinearValue does the reverse. The driver's setters send
 * nothing themselves: the network object's ActionTick compares the driver's two values with the
 * last ones it announced and sends the differences. Incoming value messages go through the same
 * conversions and mark the received side as already announced.
 */
#include "QtGUIComponents/TWNetDrivers/Widgets/NonLinearContCntrDriver.h"

#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

// Count() is used as the highest index itself, since GetControllerRangeUpper reads the table at
// it. Without a lookup both values and their limits are 0.
cNonLinearContCntrDriver::cNonLinearContCntrDriver(const char* name, const cNonLinearLookup* lookup)
    : mLookup(lookup)
    , mTableValue(lookup ? lookup->Table()[0] : 0)
    , mUpperLinear(lookup ? lookup->Count() : 0)
{
    if (name)
        mAudioObject = new cNonLinearContCntrNetObject(name, this, NUMBER_OF_PARAMETERS);
}

// The network object holds a plain pointer to this driver and reads it in ActionTick, so it is
// destroyed while the fields still exist.
cNonLinearContCntrDriver::~cNonLinearContCntrDriver() { DestroyAudioObject(); }

cNonLinearContCntrNetObject* cNonLinearContCntrDriver::GetNetObject() const
{
    return static_cast<cNonLinearContCntrNetObject*>(mAudioObject);
}

UWORD cNonLinearContCntrDriver::TableAt(UWORD index) const
{
    // Masked to 8 bits, so index 256 reads entry 0 instead of running past entry 255.
    return mLookup ? mLookup->Table()[index & 0xFF] : 0;
}

UWORD cNonLinearContCntrDriver::GetControllerRangeLower() const { return TableAt(0); }
UWORD cNonLinearContCntrDriver::GetControllerRangeUpper() const { return TableAt(mUpperLinear); }

void cNonLinearContCntrDriver::Link(const char* path, UWORD parameter, UBYTE remove, bool bidirect)
{
    if (const char* own = AudioObjectNameForLink("Link"))
        QueueLink(path, parameter, own, VALUE_PARAMETER, true, remove != 0, bidirect);
}

void cNonLinearContCntrDriver::ReverseLink(const char* path, UWORD parameter, UBYTE remove, bool bidirect)
{
    if (const char* own = AudioObjectNameForLink("ReverseLink"))
        QueueLink(own, VALUE_PARAMETER, path, parameter, true, remove != 0, bidirect);
}

UWORD cNonLinearContCntrDriver::RangeLimitLinearValue(UWORD value) const
{
    return LimitToRange(value, mLowerLinear, mUpperLinear);
}

UWORD cNonLinearContCntrDriver::LimitTableValue(UWORD value) const
{
    return LimitToRange(value, TableAt(0), TableAt(mUpperLinear));
}

// Moves the index only. With entries 0, 100, 400 and an upper index of 2, a value of 7 becomes 2,
// while the table value stays as it was until FlushLinearValueTodBValue(2) makes it 400.
void cNonLinearContCntrDriver::SetLinearValue(UWORD value)
{
    UWORD const linear = RangeLimitLinearValue(value);
    if (linear == mLinearValue)
        return;
    mLinearValue = linear;
    InternalValueChanged();
}

UWORD cNonLinearContCntrDriver::FlushLinearValueTodBValue(UWORD index)
{
    mTableValue = LimitTableValue(TableAt(index));
    return mTableValue;
}

void cNonLinearContCntrDriver::MoveToLinear(UWORD linear)
{
    UWORD const table = LimitTableValue(TableAt(linear));
    if (table != mTableValue)
        mTableValue = table;
    mLinearValue = linear;
    InternalValueChanged();
}

UWORD cNonLinearContCntrDriver::SetAndFlushLinearValueToNonLinearValue(UWORD value)
{
    UWORD const linear = RangeLimitLinearValue(value);
    // Setting the index already held does nothing, so a table value lying between two entries is
    // not pulled onto the entry.
    if (linear != mLinearValue)
        MoveToLinear(linear);
    return mLinearValue;
}

void cNonLinearContCntrDriver::SyncLinearValue(UWORD value) { SetAndFlushLinearValueToNonLinearValue(value); }

UWORD cNonLinearContCntrDriver::WritedBControllerValue(UWORD value)
{
    mTableValue = LimitTableValue(value);
    return mTableValue;
}

UWORD cNonLinearContCntrDriver::SetAndFlushNonLinearValueToLinearValue(UWORD value)
{
    // The order matters: the flush looks up mTableValue. The limited value is kept as it is rather
    // than replaced by a table entry, so 150 between entries 100 and 400 stays 150.
    WritedBControllerValue(value);
    FlushdBValueToLinearValue();
    return mTableValue;
}

void cNonLinearContCntrDriver::FlushdBValueToLinearValue()
{
    UWORD const index = mLookup ? mLookup->GetIndex(mTableValue) : 0;
    if (index == mLinearValue) {
        // Same step, but the value within it may have moved: the display follows.
        InternalValueChanged();
        return;
    }
    UWORD const linear = RangeLimitLinearValue(index);
    if (linear == mLinearValue)
        return;
    mLinearValue = linear;
    InternalValueChanged();
}

// ---------------------------------------------------------------------------------------

cNonLinearContCntrNetObject::cNonLinearContCntrNetObject(const char* name, cNonLinearContCntrDriver* driver,
                                                         UWORD numberOfParameters)
    : cNetObject(name, numberOfParameters, true, false)
    , mDriver(driver)
    , mOwnValue(*this)
{
}

cNonLinearContCntrNetObject::~cNonLinearContCntrNetObject() { Unregister(); }

// Sends the remembered value, not the driver's current one, so mLastTableValue has to be updated
// before the call.
void cNonLinearContCntrNetObject::InformObjectsOfNewControllerValue()
{
    mOwnValue.InformWord(cNonLinearContCntrDriver::VALUE_PARAMETER, mLastTableValue);
}

void cNonLinearContCntrNetObject::InformObjectsOfNewLinearValue()
{
    mOwnValue.InformWord(cNonLinearContCntrDriver::LINEAR_VALUE_PARAMETER, mLastLinearValue);
}

void cNonLinearContCntrNetObject::ActionTick()
{
    // Runs before the comparisons, so a change made by SyncControl goes out in the same tick,
    // except on the first.
    mDriver->SyncControl();
    if (mFirstTick) {
        // Only the starting point: the linear value is left at 0, so an index other than 0
        // goes out on the next tick.
        mFirstTick = 0;
        mLastTableValue = mDriver->GetTableValue();
        return;
    }
    // Only the state at the tick counts: going from 10 to 20 to 30 between two ticks sends 30
    // once, and going from 10 to 20 and back sends nothing.
    if (mDriver->GetTableValue() != mLastTableValue) {
        mLastTableValue = mDriver->GetTableValue();
        InformObjectsOfNewControllerValue();
    }
    if (mDriver->GetLinearValue() != mLastLinearValue) {
        mLastLinearValue = mDriver->GetLinearValue();
        InformObjectsOfNewLinearValue();
    }
}

bool cNonLinearContCntrNetObject::ContinuousControllerValue(cTWNetMessage* message)
{
    if (!message->HasBytes(0, 2)) {
        TRACE_ERR("Controller \"%s\": value message too short, length %d", GetName(), message->GetLength());
        return false;
    }
    // Only the table value is marked as announced below. If the index changed with it, a later
    // tick sends that at 0x1004.
    mDriver->SetAndFlushNonLinearValueToLinearValue(message->GetDataBufferUWORD(0));
    // What arrived is not sent back.
    mLastTableValue = mDriver->GetTableValue();
    return true;
}

bool cNonLinearContCntrNetObject::LinearContinuousControllerValue(cTWNetMessage* message)
{
    if (!message->HasBytes(0, 2)) {
        TRACE_ERR("Controller \"%s\": linear value message too short, length %d", GetName(),
                  message->GetLength());
        return false;
    }
    mDriver->SetAndFlushLinearValueToNonLinearValue(message->GetDataBufferUWORD(0));
    // Read back from the driver because the index may have been limited: with an upper index of 2,
    // a received 9 is remembered as 2, and the next tick does not send it again.
    mLastLinearValue = mDriver->GetLinearValue();
    return true;
}

void cNonLinearContCntrNetObject::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case cNonLinearContCntrDriver::VALUE_PARAMETER:
        // A message too short to hold the value stops here and is not passed on.
        if (ContinuousControllerValue(&message))
            InformOtherObjects(message);
        return;
    case cNonLinearContCntrDriver::TOUCHED_PARAMETER:
        TRACE_ERR("M_CONTINUOUS_CONTROLLER_TOUCHED - is read only");
        return;
    case cNonLinearContCntrDriver::RANGE_PARAMETER:
    case cNonLinearContCntrDriver::FADER_NULL_PARAMETER:
    case cNonLinearContCntrDriver::LINEAR_RANGE_PARAMETER:
        InformOtherObjects(message);
        return;
    case cNonLinearContCntrDriver::LINEAR_VALUE_PARAMETER:
        if (LinearContinuousControllerValue(&message))
            InformOtherObjects(message);
        return;
    default:
        cNetObject::EntrypointMessage(message);
        return;
    }
}

void cNonLinearContCntrNetObject::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                                  UWORD sourceMethod)
{
    switch (sourceMethod) {
    case cNonLinearContCntrDriver::VALUE_PARAMETER:
        mSystemMessage.SetLength(2);
        // The last announced value rather than the driver's current one; a change still waiting
        // follows from ActionTick.
        mSystemMessage.SetDataBufferUWORD(mLastTableValue, 0);
        break;
    case cNonLinearContCntrDriver::TOUCHED_PARAMETER:
        mSystemMessage.SetLength(1);
        mSystemMessage.SetDataBufferUBYTE(0, 0);
        break;
    case cNonLinearContCntrDriver::RANGE_PARAMETER:
        mSystemMessage.SetLength(5);
        mSystemMessage.SetDataBufferUWORD(mDriver->GetControllerRangeLower(), 0);
        mSystemMessage.SetDataBufferUWORD(mDriver->GetControllerRangeUpper(), 2);
        mSystemMessage.SetDataBufferUBYTE(0, 4);
        break;
    case cNonLinearContCntrDriver::LINEAR_VALUE_PARAMETER:
        mSystemMessage.SetLength(2);
        mSystemMessage.SetDataBufferUWORD(mLastLinearValue, 0);
        break;
    case cNonLinearContCntrDriver::LINEAR_RANGE_PARAMETER:
        mSystemMessage.SetLength(5);
        mSystemMessage.SetDataBufferUWORD(mDriver->GetLowerLinear(), 0);
        mSystemMessage.SetDataBufferUWORD(mDriver->GetUpperLinear(), 2);
        mSystemMessage.SetDataBufferUBYTE(0, 4);
        break;
    default:
        cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    mSystemMessage.mConnectionId = connectionId;
    mSystemMessage.mDestination = handle;
    // The receiver's own parameter number, which may differ from sourceMethod.
    mSystemMessage.mMethod = destinationMethod;
    SyscallSendMessage(mSystemMessage);
}
