#pragma once
// A network object that finds another object by name (in this program, or "host/name" in
// another) and reports its (connection id, handle) in FoundObject.
#include "NetObject.h"
#include <cstddef>
#include <unordered_set>

struct sObjectHandleCacheItem {
    char name[MAX_PATH_LENGTH + 1] = {0};
    UWORD connectionId = INVALID_CONNECTION_ID;
    UWORD handle = INVALID_HANDLE;
};

struct sObjectHandleCacheHash {
    size_t operator()(sObjectHandleCacheItem const& item) const;
};
struct sObjectHandleCacheEqualsFunction {
    bool operator()(sObjectHandleCacheItem const& a, sObjectHandleCacheItem const& b) const;
};

class cObjectHandleCache
{
public:
    explicit cObjectHandleCache(UWORD maximumSize);
    void AddObjectToCache(char const* name, UWORD connectionId, UWORD handle);
    bool TryCacheFind(char const* name, UWORD& connectionId, UWORD& handle) const;
    void ClearObjectCache(UWORD connectionId);
    // Forgets one name (an object that has gone).
    void RemoveObjectFromCache(char const* name);
    size_t Size() const { return mItems.size(); }

private:
    UWORD mMaximumSize;
    std::unordered_set<sObjectHandleCacheItem, sObjectHandleCacheHash, sObjectHandleCacheEqualsFunction> mItems;
};

class cSeekObject : public cNetObject
{
public:
    cSeekObject(char const* name, int numberOfParameters, bool scan, UWORD cacheSize);
    ~cSeekObject() override;

    // False when a lookup was started; true (doing nothing) while one is pending.
    bool SeekObject(char const* name);
    void FindObject(char const* name);

    virtual void FoundObject(char const* name, UWORD connectionId, UWORD handle) = 0;
    virtual void ClearObjectCache(UWORD connectionId);
    virtual bool TryCacheFind(char const* name, UWORD& connectionId, UWORD& handle);
    virtual void AddObjectToCache(char const* name, UWORD connectionId, UWORD handle);
    void RemoveObjectFromCache(char const* name);

    void EntrypointMessage(cTWNetMessage& message) override;
    void ConnectionTerminated(UWORD connectionId, bool lostComms) override;

    bool IsLookupPending() const { return mLookupPending; }
    char const* PendingName() const { return mPendingName; }

protected:
    cObjectHandleCache* mHandleCache = nullptr;
    cTWNetMessage mSelfReplyMessage;
    char mPendingName[MAX_PATH_LENGTH + 1] = {0};
    bool mLookupPending = false;
    UWORD mCacheSize;
};

size_t strlcpy(char* destination, char const* source, unsigned int size);
size_t strlcat(char* destination, char const* source, unsigned int size);
