#pragma once
// The message a network object keeps for telling its links of a value of its own: sent from
// the object to itself on this host, so that every linked parameter hears it, without taking
// a pool message for each change.
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetMessage.h"

class cOwnValueMessage
{
public:
    explicit cOwnValueMessage(cNetObject& owner, UWORD size = 2) : mOwner(owner), mMessage(size) {}

    void InformWord(UWORD method, UWORD value)
    {
        Address(method, 2);
        mMessage.SetDataBufferUWORD(value, 0);
        mOwner.InformOtherObjects(mMessage);
    }
    void InformByte(UWORD method, UBYTE value)
    {
        Address(method, 1);
        mMessage.SetDataBufferUBYTE(value, 0);
        mOwner.InformOtherObjects(mMessage);
    }

private:
    void Address(UWORD method, UWORD length)
    {
        mMessage.mConnectionId = LOCAL_CONNECTION_ID;
        mMessage.mDestination = mOwner.GetHandle();
        mMessage.mSource = mOwner.GetHandle();
        mMessage.mMethod = method;
        mMessage.SetLength(length);
    }

    cNetObject& mOwner;
    cTWNetMessage mMessage;
};
