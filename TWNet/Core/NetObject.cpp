/*
 * Keeps the links between network objects and sends parameter values along them. A link is
 * recorded on both sides: the informing object holds an inform entry for the subscriber, and the
 * subscriber counts that entry in its delete list, told by a system message. Values go out through
 * InformSubscribers, which readdresses one reused message for each entry. When an object goes,
 * Unregister uses both lists to have the other sides drop what they hold for it. The lists have no
 * lock of their own; the router holds its dispatch mutex while it delivers messages.
 */
#include "NetObject.h"
#include "SystemBuilder.h"
#include "RegistryRouter.h"
#include "Syscall.h"
#include "Trace.h"

#include <cstdint>
#include <unordered_set>

// The inform lists are made before the object registers, because from then on another thread may
// deliver a link request to it. With no parameters mInformLists stays null, which the methods that
// use it check for.
cNetObject::cNetObject(char const* name, UWORD numberOfParameters, bool scan, bool tock)
    : mNumberOfParameters(numberOfParameters)
{
    // Too large a count is only reported; IsParameterMethod turns down the methods above the
    // maximum.
    if (numberOfParameters > MAX_PARAMETERS)
        TRACE_ERR("%s - mNumberOfParameters  = 0x%X, exceeds maximum", name ? name : "", numberOfParameters);
    if (numberOfParameters)
        mInformLists = new sInformEntry*[numberOfParameters]();
    if (gRegistryRouter) {
        gRegistryRouter->RegisterNetworkObject(this, name);
        if (scan)
            gRegistryRouter->AddObjectToScan(this);
        if (tock)
            gRegistryRouter->AddObjectToTockScan(this);
        if (gSystemBuilder && name)
            gSystemBuilder->ObjectRegistered(name);
    } else {
        TRACE_ERR("No registry router for \"%s\"", name ? name : "");
    }
    // Set even when the router refused the name: the object may be on the scan lists all the same,
    // and Unregister takes it off them only while this is true.
    mRegistered = true;
}

// By now the derived parts are gone and virtual calls end in this class, so a message or tick
// arriving before Unregister would miss the overrides. That is why the most derived destructor has
// to unregister first.
cNetObject::~cNetObject()
{
    if (mRegistered) {
        TRACE_ERR("This object (%s) should have been unregistered by now", GetName());
        Unregister();
    }
    FreeInformLists();
}

// The name is not copied: it points into the router's name table, at the slot of this handle. The
// handle becomes the source of the system messages, by which receivers find their entries for this
// object.
void cNetObject::YourHandleIs(UWORD handle, char const* name)
{
    mHandle = handle;
    mSystemMessage.mSource = handle;
    mName = name;
}

// Leaves mInformLists null, so the destructor can call it again after Unregister.
void cNetObject::FreeInformLists()
{
    if (!mInformLists)
        return;
    for (UWORD p = 0; p < mNumberOfParameters; ++p) {
        sInformEntry* e = mInformLists[p];
        while (e) {
            sInformEntry* next = e->next;
            delete e;
            e = next;
        }
    }
    delete[] mInformLists;
    mInformLists = nullptr;
}

// Leaving the router comes first, so that it finds no object for messages still on their way here.
// The handle stays in mSystemMessage, so the farewells below still name this object. A repeated
// call finds the lists empty and sends nothing.
void cNetObject::Unregister()
{
    if (mRegistered) {
        if (gRegistryRouter)
            gRegistryRouter->UnRegisterNetworkObject(this);
        mRegistered = false;
        // The builder is a network object too and is not told of its own removal. The name can
        // still be read here, since the router leaves the slot's text in place until the handle is
        // given out again.
        if (gSystemBuilder && gSystemBuilder != this)
            gSystemBuilder->ObjectUnregistered(GetName());
    }
    // An informer that is told the object is gone drops every entry it has for it, its
    // delete-list entry among them (it may be a subscriber as well).
    auto key = [](UWORD connectionId, UWORD handle) { return (uint32_t(connectionId) << 16) | handle; };
    std::unordered_set<uint32_t> toldDeleted;
    while (mDeleteList) {
        sDeleteEntry* e = mDeleteList;
        mDeleteList = e->next;
        SendSystemMessage(e->connectionId, e->handle, M_OBJECT_DELETED);
        if (mInformLists)
            toldDeleted.insert(key(e->connectionId, e->handle));
        delete e;
    }
    // Each other subscriber counted this object once for every inform entry it has here (the
    // add to its delete list sent when it was linked). Undo exactly those counts, or a
    // retired object stays in its subscribers' delete lists for good: they grow with every
    // rebuild, and once the handle is given to a new object, the subscriber's own deletion
    // would tell that unrelated object it is gone. A remote subscriber is told over its
    // connection, as it was told of the add.
    if (mInformLists) {
        // One message goes out for each entry, not for each subscriber: one linked to two
        // parameters holds a count of 2 and needs both to reach 0.
        for (UWORD p = 0; p < mNumberOfParameters; ++p)
            for (sInformEntry* e = mInformLists[p]; e; e = e->next)
                if (toldDeleted.count(key(e->connectionId, e->handle)) == 0)
                    SendSystemMessage(e->connectionId, e->handle, M_OBJECT_REMOVE_FROM_DELETE_LIST);
    }
    FreeInformLists();
}

// Carries no data: the receiver needs only the method and the sender's connection and handle from
// the header.
void cNetObject::SendSystemMessage(UWORD connectionId, UWORD destination, UWORD method)
{
    mSystemMessage.mConnectionId = connectionId;
    mSystemMessage.mDestination = destination;
    mSystemMessage.mMethod = method;
    mSystemMessage.SetLength(0);
    SyscallSendMessage(mSystemMessage);
}

void cNetObject::ReplyFail(cTWNetMessage const& request)
{
    SendSystemMessage(request.mConnectionId, request.mSource, M_REPLY_FAIL);
}

// Derived classes take their own methods first and pass the rest here, as the multi controller
// does with all but its selection.
void cNetObject::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case M_OBJECT_ADD_TO_INFORM_LIST:
        AddObjectToInformList(message);
        break;
    case M_OBJECT_REMOVE_FROM_INFORM_LIST:
        RemoveObjectFromInformList(message);
        break;
    case M_OBJECT_ADD_TO_DELETE_LIST:
        AddObjectToDeleteList(message);
        break;
    case M_OBJECT_REMOVE_FROM_DELETE_LIST:
        DecrementDeleteListRefCount(message);
        break;
    case M_OBJECT_DELETED:
        ObjectDeleted(message);
        break;
    case M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE:
        TRACE_ERR("NYI - M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE for %s on %d", GetName(), message.mMethod);
        ReplyFail(message);
        break;
    case M_ALL_RELATIVE_UPDATE_CURRENT_STORE:
        TRACE_ERR("NYI - M_ALL_RELATIVE_UPDATE_CURRENT_STORE for %s on %d", GetName(), message.mMethod);
        ReplyFail(message);
        break;
    default:
        TRACE_ERR("Unknown Method: %d  Source: %d, ConnId: %d ObjectName: \"%s\", mHandle = %d", message.mMethod,
                  message.mSource, message.mConnectionId, GetName(), mHandle);
        break;
    }
}

void cNetObject::ActionTick() { TRACE_ERR("Object %s, scanned with no ActionTick?", GetName()); }

void cNetObject::ActionTock() { TRACE_ERR("Object %s, tock scanned with no ActionTock?", GetName()); }

// Sends nothing, because the other side is already gone. The link variable points at the pointer
// that leads to the current entry, so the head and later entries are unhooked alike; after a
// removal it stays put, as it already leads to the next entry.
void cNetObject::RemoveEntries(UWORD connectionId, UWORD handle, bool anyHandle)
{
    auto matches = [&](UWORD c, UWORD h) { return c == connectionId && (anyHandle || h == handle); };
    if (mInformLists) {
        for (UWORD p = 0; p < mNumberOfParameters; ++p) {
            sInformEntry** link = &mInformLists[p];
            while (*link) {
                if (matches((*link)->connectionId, (*link)->handle)) {
                    sInformEntry* dead = *link;
                    *link = dead->next;
                    delete dead;
                } else {
                    link = &(*link)->next;
                }
            }
        }
    }
    // The whole entry goes, whatever its count.
    sDeleteEntry** link = &mDeleteList;
    while (*link) {
        if (matches((*link)->connectionId, (*link)->handle)) {
            sDeleteEntry* dead = *link;
            *link = dead->next;
            delete dead;
        } else {
            link = &(*link)->next;
        }
    }
}

// The handle 0 is a filler, ignored because anyHandle is set.
void cNetObject::ConnectionTerminated(UWORD connectionId, bool) { RemoveEntries(connectionId, 0, true); }

// Reached when a new link asks for sync. An override has to send the current value to the new
// subscriber; this default only reports the call.
void cNetObject::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD, UWORD sourceMethod)
{
    TRACE_ERR("UpdateNewObject needs overloading to enable sync-up");
    TRACE_ERR("Object Name: \"%s\" SourceMethod: 0x%X, Destination Handle: 0x%X  ConnectionId: %d", GetName(),
              sourceMethod, handle, connectionId);
    if (sourceMethod >= PARAMETER_BASE)
        TRACE_ERR("PARAMETER_BASE Adjusted SourceMethod: %d,", sourceMethod - PARAMETER_BASE);
    else if (sourceMethod >= NON_PARAMETER_BASE)
        TRACE_ERR("NON_PARAMETER_BASE Adjusted SourceMethod: %d,", sourceMethod - NON_PARAMETER_BASE);
}

// The subscriber is named in the data, not by the message's source, so a third object can set up a
// link between two others. The data holds four words, at 0, 2, 4 and 6, then the datagram and sync
// flags at 8 and 9.
void cNetObject::AddObjectToInformList(cTWNetMessage const& message)
{
    if (!message.HasBytes(0, 10)) {
        TRACE_ERR("Add to inform list for \"%s\" with short message, length %d", GetName(), message.GetLength());
        return;
    }
    UWORD connectionId = message.GetDataBufferUWORD(0);
    UWORD handle = message.GetDataBufferUWORD(2);
    UWORD destinationMethod = message.GetDataBufferUWORD(4);
    UWORD sourceMethod = message.GetDataBufferUWORD(6);
    bool datagram = message.GetDataBufferUBYTE(8) != 0;
    bool sync = message.GetDataBufferUBYTE(9) != 0;

    if (!IsParameterMethod(sourceMethod) || !mInformLists) {
        TRACE_ERR("Add Parameter out of range Object Name: \"%s\" Parameter: %d, mNumberOfParameters: %d", GetName(),
                  static_cast<int>(sourceMethod) - PARAMETER_BASE, mNumberOfParameters);
        TRACE_ERR("ConnectionId: %d, Handle: %d, DestinationMethod: 0x%X, SourceMethod: 0x%X", connectionId, handle,
                  destinationMethod, sourceMethod);
        return;
    }
    sInformEntry*& head = mInformLists[sourceMethod - PARAMETER_BASE];
    // A repeated link is dropped without a second count or sync, keeping the subscriber's count
    // equal to its entries here. The datagram flag is not compared, so the first link's choice
    // stands.
    for (sInformEntry* e = head; e; e = e->next)
        if (e->connectionId == connectionId && e->handle == handle && e->destinationMethod == destinationMethod)
            return;
    head = new sInformEntry{connectionId, handle, destinationMethod, datagram, head};
    SendSystemMessage(connectionId, handle, M_OBJECT_ADD_TO_DELETE_LIST);
    if (sync)
        UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
}

// Matches the same fields that AddObjectToInformList compares. The two flags are not needed, so 8
// bytes will do.
void cNetObject::RemoveObjectFromInformList(cTWNetMessage const& message)
{
    if (!message.HasBytes(0, 8)) {
        TRACE_ERR("Remove from inform list for \"%s\" with short message, length %d", GetName(), message.GetLength());
        return;
    }
    UWORD connectionId = message.GetDataBufferUWORD(0);
    UWORD handle = message.GetDataBufferUWORD(2);
    UWORD destinationMethod = message.GetDataBufferUWORD(4);
    UWORD sourceMethod = message.GetDataBufferUWORD(6);
    if (!IsParameterMethod(sourceMethod) || !mInformLists) {
        TRACE_ERR("Remove Parameter out of range Object Name: \"%s\" Parameter: %d Adjusted: %d, mNumberOfParameters: %d",
                  GetName(), sourceMethod, static_cast<int>(sourceMethod) - PARAMETER_BASE, mNumberOfParameters);
        TRACE_ERR("ConnectionId: %d, Handle: %d, Method: %d", connectionId, handle, destinationMethod);
        return;
    }
    sInformEntry** link = &mInformLists[sourceMethod - PARAMETER_BASE];
    while (*link) {
        sInformEntry* e = *link;
        if (e->connectionId == connectionId && e->handle == handle && e->destinationMethod == destinationMethod) {
            *link = e->next;
            delete e;
            // Sent only when an entry was really removed, so an unknown link cannot lower the
            // subscriber's count.
            SendSystemMessage(connectionId, handle, M_OBJECT_REMOVE_FROM_DELETE_LIST);
            return;
        }
        link = &e->next;
    }
}

// Keeps one entry for each informer, with a count of its links: two linked parameters of the same
// informer give one entry with count 2. Unregister then tells that informer once.
void cNetObject::AddObjectToDeleteList(cTWNetMessage const& message)
{
    for (sDeleteEntry* e = mDeleteList; e; e = e->next) {
        if (e->connectionId == message.mConnectionId && e->handle == message.mSource) {
            ++e->refCount;
            return;
        }
    }
    mDeleteList = new sDeleteEntry{message.mConnectionId, message.mSource, 1, mDeleteList};
}

void cNetObject::DecrementDeleteListRefCount(cTWNetMessage const& message)
{
    sDeleteEntry** link = &mDeleteList;
    while (*link) {
        sDeleteEntry* e = *link;
        if (e->connectionId == message.mConnectionId && e->handle == message.mSource) {
            if (--e->refCount == 0) {
                *link = e->next;
                delete e;
            }
            // The entry may have been deleted just above, so the walk must not go on from it.
            return;
        }
        link = &e->next;
    }
}

// The handle may later be given to another object, which would receive this one's values if the
// entries stayed.
void cNetObject::ObjectDeleted(cTWNetMessage const& message)
{
    RemoveEntries(message.mConnectionId, message.mSource, false);
}

UWORD cNetObject::GetDeleteListRefCount(UWORD connectionId, UWORD handle) const
{
    for (sDeleteEntry* e = mDeleteList; e; e = e->next)
        if (e->connectionId == connectionId && e->handle == handle)
            return e->refCount;
    return 0;
}

size_t cNetObject::GetDeleteListLength() const
{
    size_t n = 0;
    for (sDeleteEntry* e = mDeleteList; e; e = e->next)
        ++n;
    return n;
}

UWORD cNetObject::GetNumberOfInformListItems(UWORD method)
{
    if (!IsParameterMethod(method) || !mInformLists) {
        TRACE_ERR("Parameter out of range Object Name: \"%s\" Parameter: %d", GetName(),
                  static_cast<int>(method) - PARAMETER_BASE);
        return 0;
    }
    UWORD n = 0;
    for (sInformEntry* e = mInformLists[method - PARAMETER_BASE]; e; e = e->next)
        ++n;
    return n;
}

// A value of the object's own is sent with its own handle as source, as cOwnValueMessage does, so
// no other subscriber is left out.
void cNetObject::InformOtherObjects(cTWNetMessage const& message)
{
    // Every subscriber of the parameter but the one the value came from.
    InformSubscribers(message, false);
}

void cNetObject::InformThisObject(cTWNetMessage const& message)
{
    // Only the sender of the message, when it subscribes to the parameter.
    InformSubscribers(message, true);
}

// The message's method picks the parameter here; each entry then supplies the method the
// subscriber knows it by, with the data unchanged.
void cNetObject::InformSubscribers(cTWNetMessage const& message, bool onlySender)
{
    if (!mInformLists || !IsParameterMethod(message.mMethod))
        return;
    sInformEntry* head = mInformLists[message.mMethod - PARAMETER_BASE];
    if (!head)
        return;
    // Kept aside because the loop rewrites the ids in mInformMessage, which a derived class could
    // itself have passed in.
    UWORD const fromConnection = message.mConnectionId;
    UWORD const fromSource = message.mSource;
    mInformMessage.CopyFrom(message);
    // Subscribers see this object as the sender. When two objects are linked both ways, each thus
    // skips the other on passing a value on, and it does not bounce between them.
    mInformMessage.mSource = mHandle;
    for (sInformEntry* e = head; e; e = e->next) {
        // Handles are unique only within one host, so the connection has to match as well.
        bool const isSender = e->handle == fromSource && e->connectionId == fromConnection;
        if (isSender != onlySender)
            continue;
        mInformMessage.mConnectionId = e->connectionId;
        mInformMessage.mDestination = e->handle;
        mInformMessage.mMethod = e->destinationMethod;
        if (e->datagram)
            SyscallSendDatagramMessage(mInformMessage);
        else
            SyscallSendMessage(mInformMessage);
    }
}
