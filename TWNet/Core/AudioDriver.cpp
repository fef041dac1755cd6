#include "AudioDriver.h"

#include "NetObject.h"
#include "Trace.h"

cAudioDriver::~cAudioDriver()
{
    if (mAudioObject) {
        TRACE_ERR("ERROR - The audio object should have been destroyed by now");
        // Left registered, it would go on calling into the driver that is going away.
        DestroyAudioObject();
    }
}

void cAudioDriver::DestroyAudioObject()
{
    cNetObject* object = mAudioObject;
    mAudioObject = nullptr;
    delete object;
}
