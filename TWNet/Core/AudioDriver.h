#pragma once
// Base of every driver that owns a network object: the driver holds or reaches a value on
// its side (a control, a widget, DSP code) and its network object carries the value to and
// from linked objects. Derived destructors delete the network object (DestroyAudioObject)
// before this destructor runs; one that is still there is reported and deleted here.
#include "TWNetTypes.h"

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

    // Queues one link command (DataGram off) with the system builder. Refused, and logged,
    // when there is no builder or a path is empty or too long.
    static void QueueLink(char const* sourcePath, UWORD sourceMethod, char const* destinationPath,
                          UWORD destinationMethod, bool sync, bool remove, bool bidirect);

protected:
    // The network object's registered name, or null (logged, naming the operation) when the
    // driver has no registered network object to link.
    char const* AudioObjectNameForLink(char const* operation) const;

    cNetObject* mAudioObject = nullptr;
};
