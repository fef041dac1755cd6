#pragma once
// Base of every driver that owns a network object: the driver holds or reaches a value on
// its side (a control, a widget, DSP code) and its network object carries the value to and
// from linked objects. Derived destructors delete the network object (DestroyAudioObject)
// before this destructor runs; one that is still there is reported and deleted here.
class cNetObject;

class cAudioDriver
{
public:
    cAudioDriver() = default;
    virtual ~cAudioDriver();
    cAudioDriver(cAudioDriver const&) = delete;
    cAudioDriver& operator=(cAudioDriver const&) = delete;

    // Deletes the network object (which unregisters it) and forgets it.
    void DestroyAudioObject();
    cNetObject* GetAudioObject() const { return mAudioObject; }

protected:
    cNetObject* mAudioObject = nullptr;
};
