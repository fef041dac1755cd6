#pragma once
// Base of every addressable object: a unique name and handle in the registry router, a
// fixed number of numbered parameters, one inform list per parameter (who is told each new
// value) and a delete list (who informs this object).
#include "TWNetMessage.h"

#include <cstddef>

class cNetObject
{
public:
    cNetObject(char const* name, UWORD numberOfParameters, bool scan = false, bool tock = false);
    virtual ~cNetObject();
    cNetObject(cNetObject const&) = delete;
    cNetObject& operator=(cNetObject const&) = delete;

    virtual void EntrypointMessage(cTWNetMessage& message);
    virtual void ActionTick();
    virtual void ActionTock();
    virtual void ConnectionTerminated(UWORD connectionId, bool lostComms);
    virtual void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod);

    // Called by the most derived destructor before the object goes.
    void Unregister();
    void YourHandleIs(UWORD handle, char const* name);

    void InformOtherObjects(cTWNetMessage const& message);
    void InformThisObject(cTWNetMessage const& message);
    UWORD GetNumberOfInformListItems(UWORD method);
    // Whether anything subscribes to the parameter method: a value nobody takes need not be made.
    bool HasSubscribers(UWORD method) const
    {
        return mInformLists && IsParameterMethod(method) && mInformLists[method - PARAMETER_BASE];
    }

    void AddObjectToInformList(cTWNetMessage const& message);
    void RemoveObjectFromInformList(cTWNetMessage const& message);
    void AddObjectToDeleteList(cTWNetMessage const& message);
    void DecrementDeleteListRefCount(cTWNetMessage const& message);
    void ObjectDeleted(cTWNetMessage const& message);

    char const* GetName() const { return mName ? mName : ""; }
    bool HasName() const { return mName != nullptr; }
    UWORD GetHandle() const { return mHandle; }
    UWORD GetNumberOfParameters() const { return mNumberOfParameters; }
    bool IsRegistered() const { return mRegistered; }
    bool IsParameterMethod(UWORD method) const
    {
        return method >= PARAMETER_BASE && method - PARAMETER_BASE < mNumberOfParameters &&
               method - PARAMETER_BASE < MAX_PARAMETERS;
    }
    // Number of delete-list references held for the informer (connection id, handle); 0 when none.
    UWORD GetDeleteListRefCount(UWORD connectionId, UWORD handle) const;
    // Number of informers on the delete list (entries, not references).
    size_t GetDeleteListLength() const;

protected:
    // Sends from the system message (its source is the object's handle).
    void SendSystemMessage(UWORD connectionId, UWORD destination, UWORD method);
    void ReplyFail(cTWNetMessage const& request);

    struct sInformEntry {
        UWORD connectionId;
        UWORD handle;
        UWORD destinationMethod;
        bool datagram;
        sInformEntry* next;
    };
    struct sDeleteEntry {
        UWORD connectionId;
        UWORD handle;
        UWORD refCount;
        sDeleteEntry* next;
    };

    char const* mName = nullptr;
    sDeleteEntry* mDeleteList = nullptr;
    bool mRegistered = false;
    UWORD mNumberOfParameters;
    sInformEntry** mInformLists = nullptr;
    cTWNetMessage mInformMessage;
    UWORD mHandle = INVALID_HANDLE;
    cTWNetMessage mSystemMessage;

private:
    void FreeInformLists();
    // Sends the parameter message to the subscribers other than its sender, or only to its sender.
    void InformSubscribers(cTWNetMessage const& message, bool onlySender);
    // Drops every inform-list and delete-list entry of (connectionId, handle), or of the
    // whole connection when anyHandle is set.
    void RemoveEntries(UWORD connectionId, UWORD handle, bool anyHandle);
};
