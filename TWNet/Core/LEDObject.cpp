/*
 * Connects an indicator driver to the network through one byte parameter. An incoming value goes
 * to the subscribers if it differs from the last one, then to the driver; a new subscriber is sent
 * the stored value.
 */
#include "LEDObject.h"

#include "Syscall.h"
#include "Trace.h"

cLEDBaseDriver::cLEDBaseDriver(char const* name)
{
    if (name)
        mAudioObject = new cLEDObject(name, this);
}

cLEDBaseDriver::~cLEDBaseDriver() { DestroyAudioObject(); }

cLEDObject* cLEDBaseDriver::GetLEDObject() const { return static_cast<cLEDObject*>(mAudioObject); }

cLEDObject::cLEDObject(char const* name, cLEDBaseDriver* driver) : cNetObject(name, 1, false, false), mDriver(driver) {}

// Unregisters while this is still a complete cLEDObject; in the base destructor virtual calls
// would no longer reach the overrides here.
cLEDObject::~cLEDObject() { Unregister(); }

void cLEDObject::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod != cLEDBaseDriver::VALUE_PARAMETER) {
        cNetObject::EntrypointMessage(message);
        return;
    }
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("LED \"%s\": value message without data", GetName());
        return;
    }
    UBYTE value = message.GetDataBufferUBYTE(0);
    // mLastValue starts at 0, so a first value of 0 reaches the driver but not the subscribers.
    if (value != mLastValue) {
        InformOtherObjects(message);
        mLastValue = value;
    }
    mDriver->WriteLed(value);
}

void cLEDObject::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    if (sourceMethod != cLEDBaseDriver::VALUE_PARAMETER) {
        TRACE_ERR("Method undefined at this level");
        return;
    }
    mSystemMessage.mConnectionId = connectionId;
    mSystemMessage.mDestination = handle;
    mSystemMessage.mMethod = destinationMethod;
    mSystemMessage.SetLength(1);
    mSystemMessage.SetDataBufferUBYTE(mLastValue, 0);
    SyscallSendMessage(mSystemMessage);
}
