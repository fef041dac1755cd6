/*
 * Finds the connection id and handle of a named object and remembers answers in a bounded set
 * keyed by name. SeekObject either posts itself a reply built from the cache or sends a find
 * request to the registry; both come back through EntrypointMessage and end in FoundObject.
 * mLookupPending is set from the request to the answer and admits one lookup at a time. Replies
 * carry no name, so mPendingName says which name an answer belongs to. The bounded string copy and
 * append used for the fixed-size name buffers are here as well.
 */
#include "SeekObject.h"
#include "RegistryRouter.h"
#include "Syscall.h"
#include "Trace.h"

#include <cstring>

size_t sObjectHandleCacheHash::operator()(sObjectHandleCacheItem const& item) const
{
    // Each step multiplies by 33 and adds the character, so "A" gives 5381 * 33 + 65 = 177638.
    // Characters are taken as signed, which keeps the hash the same whether plain char is signed
    // or not.
    uint64_t h = 5381;
    for (char const* p = item.name; *p; ++p)
        h = h * 33 + static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(*p)));
    return static_cast<size_t>(h);
}

bool sObjectHandleCacheEqualsFunction::operator()(sObjectHandleCacheItem const& a, sObjectHandleCacheItem const& b) const
{
    // Only the name makes the key, as in the hash; that is why a lookup item with just its name
    // filled in finds the stored one.
    return strcmp(a.name, b.name) == 0;
}

cObjectHandleCache::cObjectHandleCache(UWORD maximumSize) : mMaximumSize(maximumSize)
{
    mItems.max_load_factor(1.0f);
}

void cObjectHandleCache::AddObjectToCache(char const* name, UWORD connectionId, UWORD handle)
{
    // A full set is emptied as a whole instead of dropping one entry: with a maximum of 2, the
    // third add leaves one item.
    if (mItems.size() >= mMaximumSize)
        mItems.clear();
    sObjectHandleCacheItem item;
    strlcpy(item.name, name, sizeof(item.name));
    item.connectionId = connectionId;
    item.handle = handle;
    // An entry already stored under this name stays as it is; a new handle gets in only after the
    // name was removed or the set cleared.
    mItems.insert(item);
}

bool cObjectHandleCache::TryCacheFind(char const* name, UWORD& connectionId, UWORD& handle) const
{
    sObjectHandleCacheItem key;
    strlcpy(key.name, name, sizeof(key.name));
    auto it = mItems.find(key);
    if (it == mItems.end())
        return false;
    connectionId = it->connectionId;
    handle = it->handle;
    return true;
}

// The connection id is ignored: entries of every connection go, and are looked up again when next
// needed.
void cObjectHandleCache::ClearObjectCache(UWORD) { mItems.clear(); }

void cObjectHandleCache::RemoveObjectFromCache(char const* name)
{
    sObjectHandleCacheItem key;
    strlcpy(key.name, name, sizeof(key.name));
    mItems.erase(key);
}

cSeekObject::cSeekObject(char const* name, int numberOfParameters, bool scan, UWORD cacheSize)
    : cNetObject(name, static_cast<UWORD>(numberOfParameters), scan, false), mCacheSize(cacheSize)
{
    // With size 0 there is no cache: finds miss, and adds, removals and clears do nothing.
    if (cacheSize)
        mHandleCache = new cObjectHandleCache(cacheSize);
}

cSeekObject::~cSeekObject() { delete mHandleCache; }

bool cSeekObject::SeekObject(char const* name)
{
    if (mLookupPending)
        return true;
    // A name longer than MAX_PATH_LENGTH is cut here, and the cut name is what is looked up and
    // reported.
    strlcpy(mPendingName, name, sizeof(mPendingName));
    UWORD connectionId = INVALID_CONNECTION_ID;
    UWORD handle = INVALID_HANDLE;
    if (TryCacheFind(mPendingName, connectionId, handle)) {
        mSelfReplyMessage.mConnectionId = connectionId;
        mSelfReplyMessage.mDestination = mHandle;
        mSelfReplyMessage.mSource = 0;
        mSelfReplyMessage.mMethod = M_REPLY_OK;
        // Three bytes instead of the usual two mark an answer that came from the cache;
        // EntrypointMessage adds only two-byte replies to it. The handle is in bytes 0 and 1.
        mSelfReplyMessage.SetLength(3);
        mSelfReplyMessage.SetDataBufferUWORD(handle, 0);
        mSelfReplyMessage.SetDataBufferUBYTE(0, 2);
        // Set before the reply is posted, since EntrypointMessage drops a reply that finds no
        // lookup pending.
        mLookupPending = true;
        if (gRegistryRouter)
            gRegistryRouter->PostLocalMessage(mSelfReplyMessage);
        return false;
    }
    mLookupPending = true;
    FindObject(mPendingName);
    return false;
}

void cSeekObject::FindObject(char const* name)
{
    // The name is sent with its terminating zero, so "ab" makes a message of length 3. This does
    // not touch mLookupPending, so several requests can be sent in a row.
    size_t length = strnlen(name, MAX_PATH_LENGTH);
    mSystemMessage.mConnectionId = LOCAL_CONNECTION_ID;
    mSystemMessage.mDestination = REGISTRY_HANDLE;
    mSystemMessage.mMethod = M_REG_FIND_OBJECT;
    mSystemMessage.SetLength(static_cast<UWORD>(length + 1));
    memcpy(mSystemMessage.GetDataBuffer(), name, length);
    mSystemMessage.GetDataBuffer()[length] = 0;
    SyscallSendMessage(mSystemMessage);
}

void cSeekObject::ClearObjectCache(UWORD connectionId)
{
    if (mHandleCache)
        mHandleCache->ClearObjectCache(connectionId);
}

void cSeekObject::RemoveObjectFromCache(char const* name)
{
    if (mHandleCache)
        mHandleCache->RemoveObjectFromCache(name);
}

bool cSeekObject::TryCacheFind(char const* name, UWORD& connectionId, UWORD& handle)
{
    return mHandleCache && mHandleCache->TryCacheFind(name, connectionId, handle);
}

void cSeekObject::AddObjectToCache(char const* name, UWORD connectionId, UWORD handle)
{
    if (mHandleCache)
        mHandleCache->AddObjectToCache(name, connectionId, handle);
}

void cSeekObject::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod == M_REPLY_OK) {
        if (!mLookupPending)
            return;
        // A reply too short to hold a handle counts as "not found", so the lookup still ends in
        // FoundObject.
        if (!message.HasBytes(0, 2)) {
            TRACE_ERR("Find reply for \"%s\" without a handle, length %d", mPendingName, message.GetLength());
            mLookupPending = false;
            FoundObject(mPendingName, INVALID_CONNECTION_ID, INVALID_HANDLE);
            return;
        }
        // Cleared before FoundObject is called, so that FoundObject can start the next lookup with
        // SeekObject.
        mLookupPending = false;
        UWORD handle = message.GetDataBufferUWORD(0);
        if (mHandleCache && message.GetLength() == 2)
            AddObjectToCache(mPendingName, message.mConnectionId, handle);
        FoundObject(mPendingName, message.mConnectionId, handle);
        return;
    }
    if (message.mMethod == M_REPLY_FAIL) {
        if (!mLookupPending)
            return;
        mLookupPending = false;
        FoundObject(mPendingName, INVALID_CONNECTION_ID, INVALID_HANDLE);
        return;
    }
    cNetObject::EntrypointMessage(message);
}

void cSeekObject::ConnectionTerminated(UWORD connectionId, bool lostComms)
{
    cNetObject::ConnectionTerminated(connectionId, lostComms);
    ClearObjectCache(connectionId);
}

// Returns the full source length, so a result of size or more means the text was cut: "hello" into
// 4 bytes stores "hel" and returns 5. With size 0 nothing is written.
size_t strlcpy(char* destination, char const* source, unsigned int size)
{
    size_t length = strlen(source);
    if (size) {
        size_t n = length < size - 1 ? length : size - 1;
        memcpy(destination, source, n);
        destination[n] = 0;
    }
    return length;
}

size_t strlcat(char* destination, char const* source, unsigned int size)
{
    size_t have = strnlen(destination, size);
    size_t length = strlen(source);
    // No terminator within size: the destination is left untouched.
    if (have == size)
        return size + length;
    // One byte is kept for the terminator: "abcde" in 8 bytes has room for 2 more, so adding
    // "wxyz" gives "abcdewx" and returns 9.
    size_t room = size - have - 1;
    size_t n = length < room ? length : room;
    memcpy(destination + have, source, n);
    destination[have + n] = 0;
    return have + length;
}
