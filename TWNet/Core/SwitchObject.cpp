/*
 * Ties a driver's byte value to the network in both directions. A value message is written to the
 * driver and passed on to the linked objects, while a tick polls the driver and reports a value
 * that differs from the last one known. Both ways store into mLastValue, so a value that came by
 * message is not reported a second time by the next poll that reads it back. The driver half also
 * queues link commands for its own value parameter.
 */
#include "SwitchObject.h"

#include "RegistryRouter.h"
#include "Syscall.h"
#include "Trace.h"

// ---------------------------------------------------------------------------------------
// cSwitchBaseDriver

cSwitchBaseDriver::cSwitchBaseDriver(char const* name, bool scan)
{
    if (name)
        mAudioObject = new cSwitchObject(name, this, scan);
}

cSwitchBaseDriver::~cSwitchBaseDriver() { DestroyAudioObject(); }

cSwitchObject* cSwitchBaseDriver::GetSwitchObject() const { return static_cast<cSwitchObject*>(mAudioObject); }

void cSwitchBaseDriver::Link(char const* path, UWORD method, UBYTE remove, UBYTE sync, bool bidirect)
{
    // Without a name for its own end no link is queued.
    if (char const* own = AudioObjectNameForLink("Link"))
        QueueLink(path, method, own, VALUE_PARAMETER, sync != 0, remove != 0, bidirect);
}

void cSwitchBaseDriver::ReverseLink(char const* path, UWORD method, UBYTE remove, UBYTE sync, bool bidirect)
{
    if (char const* own = AudioObjectNameForLink("ReverseLink"))
        QueueLink(own, VALUE_PARAMETER, path, method, sync != 0, remove != 0, bidirect);
}

void cSwitchBaseDriver::WriteSwitchDelta(SWORD) {}

// ---------------------------------------------------------------------------------------
// cSwitchObject

cSwitchObject::cSwitchObject(char const* name, cSwitchBaseDriver* driver, bool scan)
    : cNetObject(name, 2, scan && driver->RoundsUntilPoll() == 0, false), mDriver(driver),
      mOnDemand(scan && driver->RoundsUntilPoll() != 0), mOwnValueMessage(1)
{
    // A driver that can wait between polls is kept off the regular scan (the base class gets scan
    // = false) and asks for its own ticks instead: the first one soon, the later ones from
    // ActionTick.
    if (mOnDemand && gRegistryRouter) {
        gRegistryRouter->TickObjectOnDemand(this);
        gRegistryRouter->TickObjectSoon(this);
    }
}

// Unregisters while this class's overrides and members still exist, so that no message or tick
// reaches a half-destroyed object.
cSwitchObject::~cSwitchObject() { Unregister(); }

void cSwitchObject::SetValue(UBYTE value)
{
    mDriver->WriteSwitch(value);
    // Stored so that the next poll reading this value back sees no change and stays silent.
    mLastValue = value;
}

void cSwitchObject::Poll()
{
    UBYTE value = mDriver->ReadSwitch();
    // The first poll only sets the value to compare with; the starting value is not reported as a
    // change.
    if (mFirstPoll) {
        mFirstPoll = false;
        mLastValue = value;
        return;
    }
    if (value == mLastValue)
        return;
    mLastValue = value;
    // Takes the form of a value message addressed to this object, the same that EntrypointMessage
    // hands to InformOtherObjects.
    mOwnValueMessage.mConnectionId = LOCAL_CONNECTION_ID;
    mOwnValueMessage.mDestination = GetHandle();
    mOwnValueMessage.mSource = GetHandle();
    mOwnValueMessage.mMethod = cSwitchBaseDriver::VALUE_PARAMETER;
    mOwnValueMessage.SetLength(1);
    mOwnValueMessage.SetDataBufferUBYTE(value, 0);
    InformOtherObjects(mOwnValueMessage);
}

void cSwitchObject::ActionTick()
{
    Poll();
    // An on-demand switch has to ask again after each poll, or its polling would end here.
    if (mOnDemand && gRegistryRouter)
        gRegistryRouter->TickObjectLater(this, mDriver->RoundsUntilPoll());
}

void cSwitchObject::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case cSwitchBaseDriver::VALUE_PARAMETER:
        if (!message.HasBytes(0, 1)) {
            TRACE_ERR("Switch \"%s\": value message without data", GetName());
            return;
        }
        mDriver->WriteSwitch(message.GetDataBufferUBYTE(0));
        mLastValue = message.GetDataBufferUBYTE(0);
        InformOtherObjects(message);
        return;
    case cSwitchBaseDriver::DELTA_PARAMETER:
        if (!message.HasBytes(0, 2)) {
            TRACE_ERR("Switch \"%s\": delta message too short, length %d", GetName(), message.GetLength());
            return;
        }
        // A step leaves mLastValue alone and informs nobody; if it changes what ReadSwitch
        // returns, the next poll reports it.
        mDriver->WriteSwitchDelta(message.GetDataBufferSWORD(0));
        return;
    default:
        cNetObject::EntrypointMessage(message);
        return;
    }
}

void cSwitchObject::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    if (sourceMethod != cSwitchBaseDriver::VALUE_PARAMETER) {
        cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    // Before the first poll mLastValue is just its initial 0, so the driver is read first to give
    // the new subscriber the real value.
    if (mFirstPoll)
        Poll();
    // Goes to the new subscriber alone, under the method it asked to be called with.
    mSystemMessage.mConnectionId = connectionId;
    mSystemMessage.mDestination = handle;
    mSystemMessage.mMethod = destinationMethod;
    mSystemMessage.SetLength(1);
    mSystemMessage.SetDataBufferUBYTE(mLastValue, 0);
    SyscallSendMessage(mSystemMessage);
}
