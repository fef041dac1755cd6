#pragma once
// For an object that needs the action tick only while something of its own runs over
// several ticks (a switching cycle, a filter transition): it joins the router's tick list
// when that starts and leaves it once that has ended, so that idle it costs the 20 ms round
// nothing. Used on the message-poll thread (or before the object is shared).
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"

class cTickWhileBusy
{
public:
    // The object is ticked from the next round on; nothing when it is ticked already.
    void Start(cNetObject& object)
    {
        if (mTicking || !gRegistryRouter || !object.IsRegistered())
            return;
        gRegistryRouter->AddObjectToScan(&object);
        mTicking = true;
    }
    // Off the tick list (from inside its own tick too: the round skips what has left).
    void Stop(cNetObject& object)
    {
        if (!mTicking)
            return;
        mTicking = false;
        if (gRegistryRouter)
            gRegistryRouter->RemoveObjectFromScan(&object);
    }
    bool IsTicking() const { return mTicking; }

private:
    bool mTicking = false;
};
