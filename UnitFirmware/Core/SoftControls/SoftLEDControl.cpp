/*
 * Common base of the soft LEDs: a network object that links its LED parameter to a parameter of
 * the LED's owner and sends one-byte LED values over it. The constructor queues the link, a new
 * subscriber is first sent the off value, and later values go out through InformLEDValue.
 */
#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"

cSoftLEDControl::cSoftLEDControl(char const* name, UWORD numberOfParameters, bool scan, char const* ledOwner,
                                 UWORD ledParameter)
    : cNetObject(name, numberOfParameters, scan)
{
    // Without a system builder or an owner name the object still exists, but queues no link.
    if (!gSystemBuilder || !ledOwner)
        return;
    sParameterLinkingCommand link(GetName(), LED_PARAMETER_METHOD, ledOwner, ledParameter, true);
    link.FailureCallback = LinkFailedCallback;
    gSystemBuilder->AddLinkCommandToList(link, false);
}

cSoftLEDControl::~cSoftLEDControl()
{
    Unregister();
}

UBYTE cSoftLEDControl::CurrentLEDValue() const
{
    return 0;
}

void cSoftLEDControl::LinkFailedCallback(sParameterLinkingCommand*) {}

void cSoftLEDControl::EntrypointMessage(cTWNetMessage& message)
{
    // 0x1001 belongs to the families that follow a state there; the others ignore it.
    if (message.mMethod == STATE_METHOD)
        return;
    cNetObject::EntrypointMessage(message);
}

void cSoftLEDControl::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    if (sourceMethod != LED_PARAMETER_METHOD) {
        cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    // The starting value is fixed here; CurrentLEDValue is not asked.
    SendLEDValueTo(connectionId, handle, destinationMethod, RGB_LED_OFF);
}

void cSoftLEDControl::SendLEDValueTo(UWORD connectionId, UWORD handle, UWORD method, UBYTE value)
{
    // This message object is a member used again for each send, so length, value and all
    // addressing fields are set every time.
    mSystemMessage.SetLength(1);
    mSystemMessage.SetDataBufferUBYTE(value, 0);
    mSystemMessage.mConnectionId = connectionId;
    mSystemMessage.mDestination = handle;
    mSystemMessage.mMethod = method;
    mSystemMessage.mSource = GetHandle();
    SyscallSendMessage(mSystemMessage);
}

// Passes the value on without storing it.
void cSoftLEDControl::InformLEDValue(UBYTE value)
{
    cTWNetMessage m(1);
    m.SetDataBufferUBYTE(value, 0);
    m.mMethod = LED_PARAMETER_METHOD;
    m.mConnectionId = INVALID_CONNECTION_ID;
    m.mSource = GetHandle();
    InformOtherObjects(m);
}
